/*
 * Keeps one mark byte per record, indexed by the record number itself; Prepare() must come first,
 * as marking does nothing without it.
 */
#include "reports/selectionlogic.h"

namespace reports {

void TMarkMap::Prepare(int records)
{
    m_records = qMax(0, records);
    // Record numbers run from 1; the spare bytes keep every number of the rows inside the map.
    m_bytes = QByteArray(m_records + 9, '\0');
    m_prepared = true;
}

void TMarkMap::Release()
{
    m_bytes.clear();
    m_records = 0;
    m_prepared = false;
}

void TMarkMap::Toggle(int recNo)
{
    if (!m_prepared || recNo < 0 || recNo >= m_bytes.size()) return;
    m_bytes[recNo] = char(m_bytes[recNo] ^ 1);
}

void TMarkMap::SetAll(int mode)
{
    if (!m_prepared) return;
    for (int i = 0; i < m_bytes.size(); ++i)
        m_bytes[i] = mode == 1 ? char(1) : mode == 0 ? char(0) : char(m_bytes[i] ^ 1);
}

bool TMarkMap::IsMarked(int recNo) const
{
    // The upper limit is m_records, not the map's size: for 3 records the map has 12 bytes and
    // SetAll(1) fills them all, yet only records 1 to 3 count as marked.
    return m_prepared && recNo >= 1 && recNo <= m_records && (m_bytes[recNo] & 1);
}

QList<int> TMarkMap::Marked() const
{
    QList<int> out;
    for (int r = 1; r <= m_records; ++r)
        if (IsMarked(r)) out << r;
    return out;
}

QString TMarkMap::Text(int recNo) const
{
    return IsMarked(recNo) ? QStringLiteral("Jelölt") : QStringLiteral("-");
}

} // namespace reports
