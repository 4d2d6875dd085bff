#include "controls/gridcells.h"

#include "controls/varianttext.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

bool IsMoneyVariant(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<Money>();
}

VariantGridData::VariantGridData(int cols, int rows)
{
    ResizeCells(cols, rows);
}

void VariantGridData::ResizeCells(int cols, int rows)
{
    cols = qMax(0, cols);
    rows = qMax(0, rows);
    m_cells.resize(cols);
    for (auto &col : m_cells) col.resize(rows);
    m_cols = cols;
    m_rows = rows;
    m_fixedCols = qMin(m_fixedCols, qMax(0, cols - 1));
    m_fixedRows = qMin(m_fixedRows, qMax(0, rows - 1));
}

void VariantGridData::SetFixedCols(int n)
{
    m_fixedCols = qBound(0, n, qMax(0, m_cols - 1));
}

void VariantGridData::SetFixedRows(int n)
{
    m_fixedRows = qBound(0, n, qMax(0, m_rows - 1));
}

QVariant VariantGridData::GetCell(int col, int row) const
{
    if (col < 0 || col >= m_cols || row < 0 || row >= m_rows) return QVariant();
    return m_cells[col][row];
}

void VariantGridData::SetCell(int col, int row, const QVariant &value)
{
    if (col < 0 || col >= m_cols || row < 0 || row >= m_rows) return;
    m_cells[col][row] = value;
}

void VariantGridData::SetRow(int row, const QVariant &values)
{
    if (values.metaType() == QMetaType::fromType<QVariantList>()) {
        const QVariantList list = values.toList();
        for (int i = 0; i < list.size(); ++i) SetCell(i, row, list[i]);
    } else {
        SetCell(0, row, values);
    }
}

void VariantGridData::AddRow(const QVariant &values)
{
    ResizeCells(m_cols, m_rows + 1);
    SetRow(m_rows - 1, values);
}

void VariantGridData::InsertRow(int row, const QVariant &values)
{
    const int oldRows = m_rows;
    ResizeCells(m_cols, m_rows + 1);
    row = qBound(0, row, oldRows);
    for (auto &col : m_cells) {
        for (int r = m_rows - 1; r > row; --r) col[r] = col[r - 1];
        col[row] = QVariant();
    }
    SetRow(row, values);
}

bool VariantGridData::DeleteRow(int row)
{
    if (row <= 0 || row >= m_rows || row < m_fixedRows || m_cols == 0) return false;
    for (auto &col : m_cells) col.remove(row);
    m_rows -= 1;
    m_fixedRows = qMin(m_fixedRows, qMax(0, m_rows - 1));
    return true;
}

bool VariantGridData::DeleteColumn(int col)
{
    if (col <= 0 || col >= m_cols || col < m_fixedCols || m_rows == 0) return false;
    m_cells.remove(col);
    m_cols -= 1;
    m_fixedCols = qMin(m_fixedCols, qMax(0, m_cols - 1));
    return true;
}

QString VariantGridData::FormatNumber(double value) const
{
    if (!std::isfinite(value)) return FloatToShortText(value);
    const double whole = std::trunc(value);
    QString head = QString::number(std::fabs(whole), 'f', 0);
    if (value < 0) head.prepend(u'-');
    head = GroupThousands(head);
    if (decimals <= 0) return head;
    // The fraction as written with at most 15 significant digits, cut to `decimals` digits.
    const double absValue = std::fabs(value);
    const int wholeDigits = std::fabs(whole) < 1 ? 0 : int(std::floor(std::log10(std::fabs(whole)))) + 1;
    const int places = qBound(0, 15 - wholeDigits, 15);
    QString full = QString::number(absValue - std::trunc(absValue), 'f', places);
    QString frac = full.mid(full.indexOf(u'.') + 1);
    if (full.indexOf(u'.') < 0 || full.startsWith(u'1')) frac.clear();
    while (frac.endsWith(u'0')) frac.chop(1);
    frac = frac.left(decimals);
    while (frac.size() < decimals) frac += u'0';
    return head + u',' + frac;
}

QString VariantGridData::FormatMoney(Money value) const
{
    const int64_t u = value.units();
    const uint64_t mag = u < 0 ? uint64_t(0) - uint64_t(u) : uint64_t(u);
    QString head = QString::number(mag / uint64_t(Money::Scale));
    if (u < 0) head.prepend(u'-');
    head = GroupThousands(head);
    if (decimals <= 0) return head;
    QString frac = QString::number(mag % uint64_t(Money::Scale)).rightJustified(4, u'0').left(decimals);
    while (frac.size() < decimals) frac += u'0';
    return head + u',' + frac;
}

VariantGridData::Display VariantGridData::ValueDisplay(const QVariant &v) const
{
    if (IsMoneyVariant(v)) return {FormatMoney(v.value<Money>()), Qt::AlignRight};
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        return {QString(), Qt::AlignLeft};
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::UChar: case QMetaType::SChar:
        return {thousandSeparators ? FormatNumber(v.toDouble()) : QString::number(v.toLongLong()), Qt::AlignRight};
    case QMetaType::Float: case QMetaType::Double:
        return {thousandSeparators ? FormatNumber(v.toDouble()) : FloatToShortText(v.toDouble()), Qt::AlignRight};
    case QMetaType::QDate:
        return {v.toDate().toString(QStringLiteral("yyyy.MM.dd.")), Qt::AlignHCenter};
    case QMetaType::QDateTime:
        return {v.toDateTime().toString(QStringLiteral("yyyy.MM.dd. hh:mm:ss")), Qt::AlignHCenter};
    case QMetaType::QString:
        return {v.toString(), Qt::AlignLeft};
    case QMetaType::Bool:
        return {booleanTexts[v.toBool() ? 1 : 0], Qt::AlignHCenter};
    default:
        return {v.toString(), Qt::AlignLeft};
    }
}

VariantGridData::Display VariantGridData::CellDisplay(int col, int row) const
{
    return ValueDisplay(GetCell(col, row));
}
