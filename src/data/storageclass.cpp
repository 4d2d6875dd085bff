#include "data/storageclass.h"
#include "platform/textcut.h"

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
    // A row gone meanwhile, or whose row id holds another record now, leaves the cursor where it is.
    if (m_hasSavedBookmark && m_dataSet && !m_dataSet->gotoBookmark(m_savedBookmark)) m_hasSavedBookmark = false;
}

void TStorageClass::Flush()
{
    if (!m_dataSet || !m_dataSet->isActive()) return;
    // Only a table this object changed a row of is read again (the row it stands on stays);
    // after appends alone the cursor already holds the rows as they were stored.
    if (m_modified && m_rewrote && m_dataSet->isTable()) {
        m_dataSet->checkBrowseMode();
        m_dataSet->refresh();
    }
}

bool TStorageClass::resolveColumns()
{
    const QStringList &names = columnNames();
    if (m_resolvedFor == m_dataSet && m_layoutFor == m_dataSet->layoutId() && m_positions.size() == names.size())
        return true;
    // Record objects come and go by the thousand (one per stored voucher); the positions of a
    // column list in a dataset layout are looked up by name once and then shared.
    struct Resolved {
        QStringList names;   // the list resolved (another list may later live at its address)
        QVector<int> positions;
    };
    static QHash<QPair<const void *, quint64>, Resolved> shared;
    const QPair<const void *, quint64> key{&names, m_dataSet->layoutId()};
    auto it = shared.constFind(key);
    if (it == shared.constEnd() || it->names != names) {
        QVector<int> pos(names.size());
        for (int i = 0; i < names.size(); ++i) {
            pos[i] = m_dataSet->fieldIndex(names[i]);
            if (pos[i] < 0) {
                m_positions.clear();
                m_resolvedFor = nullptr;
                return false;
            }
        }
        if (shared.size() > 4096) shared.clear();   // layouts of datasets long gone
        it = shared.insert(key, Resolved{names, pos});
    }
    m_positions = it->positions;
    m_resolvedFor = m_dataSet;
    m_layoutFor = m_dataSet->layoutId();
    return true;
}

bool TStorageClass::beginRead()
{
    m_live = nullptr;
    if (!m_dataSet || !m_dataSet->isActive() || !m_dataSet->hasCurrentRow()) return false;
    if (!resolveColumns()) return false;
    // A row the dataset's statement still holds is read from there, field by field.
    m_live = m_dataSet->liveRow();
    return true;
}

QString TStorageClass::getStr(int column, int width) const
{
    QString s = getText(column);
    if (s.size() > width) s = mv::cutToWidth(s, width);
    return s;
}

QString TStorageClass::getText(int column) const
{
    if (m_live) return m_live->text(m_positions[column]);
    const Cell &c = m_dataSet->cell(m_positions[column]);
    return c.kind == Cell::Text ? c.text : c.toText();
}

qint64 TStorageClass::getInt(int column) const
{
    if (m_live) return m_live->integer(m_positions[column]);
    const Cell &c = m_dataSet->cell(m_positions[column]);
    return c.kind == Cell::Integer ? c.integer : c.toInteger();
}

Money TStorageClass::getMoney(int column) const { return Money::fromUnits(getInt(column)); }

QDate TStorageClass::getDate(int column) const
{
    if (m_live) return m_live->date(m_positions[column]);
    const Cell &c = m_dataSet->cell(m_positions[column]);
    return c.kind == Cell::Text ? dateFromText(c.text) : QDate();
}

bool TStorageClass::getBool(int column) const { return getInt(column) != 0; }

double TStorageClass::getReal(int column) const
{
    if (m_live) return m_live->cell(m_positions[column]).toReal();
    return m_dataSet->cell(m_positions[column]).toReal();
}

bool TStorageClass::beginWrite(bool inPlace)
{
    m_live = nullptr;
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
    setText(column, value.size() > width ? mv::cutToWidth(value, width) : value);
}

void TStorageClass::setText(int column, const QString &value) { m_dataSet->setCell(m_positions[column], Cell::ofText(value)); }

void TStorageClass::setInt(int column, qint64 value) { m_dataSet->setCell(m_positions[column], Cell::ofInteger(value)); }

void TStorageClass::setMoney(int column, Money value) { setInt(column, value.units()); }

void TStorageClass::setDate(int column, const QDate &value)
{
    m_dataSet->setCell(m_positions[column], Cell::ofText(dateToSql(value)));
}

void TStorageClass::setBool(int column, bool value) { setInt(column, value ? 1 : 0); }

void TStorageClass::setReal(int column, double value) { m_dataSet->setCell(m_positions[column], Cell::ofReal(value)); }

bool TStorageClass::endWrite(bool setModified)
{
    const bool inPlace = m_dataSet->state() == DataSetState::Edit;
    if (!m_dataSet->post()) return false;
    if (setModified) m_modified = true;
    if (inPlace) m_rewrote = true;
    return true;
}
