#pragma once
// The marks of the item selection frame, without widgets: one byte per record number of the
// host's rows (1..N), all unmarked when prepared, flipped one at a time or all at once. Without
// a prepared map every record counts as unmarked and nothing can be marked.
#include <QByteArray>
#include <QList>
#include <QString>

namespace reports {

class TMarkMap {
public:
    // A fresh map for `records` rows, every one unmarked (replaces an earlier map).
    void Prepare(int records);
    void Release();
    bool Prepared() const { return m_prepared; }

    // Flips the mark of record `recNo` (1-based); nothing without a map or outside it.
    void Toggle(int recNo);
    // 1 marks every record, 0 clears every mark, -1 flips each; nothing without a map.
    void SetAll(int mode);
    bool IsMarked(int recNo) const;
    // The marked record numbers in order.
    QList<int> Marked() const;

    // The mark column's text: "Jelölt" for a marked record, "-" otherwise.
    QString Text(int recNo) const;

private:
    QByteArray m_bytes;
    int m_records = 0;
    bool m_prepared = false;
};

} // namespace reports
