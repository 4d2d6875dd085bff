#include "data/storageclass.h"

using namespace mvdata;

TStorageClass::TStorageClass(DataSet *dataSet) : m_dataSet(dataSet) {}

TStorageClass::~TStorageClass()
{
    TStorageClass::Flush();
    m_dataSet = nullptr;
}

bool TStorageClass::BeginEdit()
{
    if (!m_dataSet) return false;
    if (m_dataSet->state() == DataSetState::Edit) m_dataSet->cancel();
    return m_dataSet->edit();
}

void TStorageClass::CancelEdit()
{
    if (m_dataSet && m_dataSet->state() == DataSetState::Edit) m_dataSet->cancel();
}

void TStorageClass::SavePosition()
{
    m_hasSavedBookmark = false;
    if (m_dataSet && m_dataSet->isActive() && m_dataSet->hasCurrentRow()) {
        m_savedBookmark = m_dataSet->bookmark();
        m_hasSavedBookmark = true;
    }
}

void TStorageClass::RestorePosition()
{
    if (m_hasSavedBookmark && m_dataSet && m_dataSet->bookmarkValid(m_savedBookmark))
        m_dataSet->gotoBookmark(m_savedBookmark);
}

void TStorageClass::Flush()
{
    if (!m_dataSet || !m_dataSet->isActive()) return;
    // Only a table this object wrote through is read again; the row it stands on stays.
    if (m_modified && m_dataSet->isTable()) {
        m_dataSet->checkBrowseMode();
        m_dataSet->refresh();
    }
}

bool TStorageClass::resolveColumns()
{
    const QStringList &names = columnNames();
    if (m_resolvedFor == m_dataSet && m_layoutFor == m_dataSet->layoutId() && m_positions.size() == names.size())
        return true;
    QVector<int> pos(names.size());
    for (int i = 0; i < names.size(); ++i) {
        pos[i] = m_dataSet->fieldIndex(names[i]);
        if (pos[i] < 0) {
            m_positions.clear();
            m_resolvedFor = nullptr;
            return false;
        }
    }
    m_positions = std::move(pos);
    m_resolvedFor = m_dataSet;
    m_layoutFor = m_dataSet->layoutId();
    return true;
}

bool TStorageClass::beginRead()
{
    if (!m_dataSet || !m_dataSet->isActive() || !m_dataSet->hasCurrentRow()) return false;
    return resolveColumns();
}

QString TStorageClass::getStr(int column, int width) const
{
    const QVariant &v = m_dataSet->value(m_positions[column]);
    QString s = v.typeId() == QMetaType::QString ? v.toString() : v.toString();
    if (s.size() > width) s.truncate(width);
    return s;
}

QString TStorageClass::getText(int column) const { return m_dataSet->value(m_positions[column]).toString(); }

qint64 TStorageClass::getInt(int column) const { return m_dataSet->value(m_positions[column]).toLongLong(); }

Money TStorageClass::getMoney(int column) const
{
    return Money::fromUnits(m_dataSet->value(m_positions[column]).toLongLong());
}

QDate TStorageClass::getDate(int column) const { return dateFromSql(m_dataSet->value(m_positions[column])); }

bool TStorageClass::getBool(int column) const { return m_dataSet->value(m_positions[column]).toLongLong() != 0; }

double TStorageClass::getReal(int column) const { return m_dataSet->value(m_positions[column]).toDouble(); }

bool TStorageClass::beginWrite(bool inPlace)
{
    if (!m_dataSet || !m_dataSet->isActive()) return false;
    if (!resolveColumns()) return false;
    if (inPlace) {
        if (m_dataSet->state() == DataSetState::Edit || m_dataSet->state() == DataSetState::Insert) return true;
        // Without BeginEdit the first column already fails (NotEditing on the dataset).
        if (!m_positions.isEmpty()) m_dataSet->setValue(m_positions[0], m_dataSet->value(m_positions[0]));
        return false;
    }
    return m_dataSet->append();
}

void TStorageClass::setStr(int column, const QString &value, int width)
{
    setText(column, value.size() > width ? value.left(width) : value);
}

void TStorageClass::setText(int column, const QString &value)
{
    m_dataSet->setStoredValue(m_positions[column], value.isNull() ? QStringLiteral("") : value);
}

void TStorageClass::setInt(int column, qint64 value) { m_dataSet->setStoredValue(m_positions[column], qlonglong(value)); }

void TStorageClass::setMoney(int column, Money value) { m_dataSet->setStoredValue(m_positions[column], qlonglong(value.units())); }

void TStorageClass::setDate(int column, const QDate &value) { m_dataSet->setStoredValue(m_positions[column], dateToSql(value)); }

void TStorageClass::setBool(int column, bool value) { m_dataSet->setStoredValue(m_positions[column], qlonglong(value ? 1 : 0)); }

void TStorageClass::setReal(int column, double value) { m_dataSet->setStoredValue(m_positions[column], value); }

bool TStorageClass::endWrite(bool setModified)
{
    if (!m_dataSet->post()) return false;
    if (setModified) m_modified = true;
    return true;
}
