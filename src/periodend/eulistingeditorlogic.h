#pragma once
// What the EU listing editor decides, without widgets: a working copy of the listing rows that
// the user corrects (the thousands column only), rounds and restores; the totals shown under
// the grid; the rows handed back only when the listing is accepted.
#include "periodend/eulisting.h"

namespace periodend {

// "12,345 ezer": whole thousands grouped by blanks, then " ezer".
QString EuThousandsText(Money thousands);

class TEuListingEditorLogic {
public:
    // The listing being edited; the working copy starts as its rows.
    void Setup(int which, const QVector<TEuReturnRow> &rows);
    // Back to the rows the editor was opened with.
    void Restore();
    // Row `index`'s thousands from a typed text, rounded to a whole number (a half to the even
    // one); a text that is not a number changes nothing. False when nothing changed.
    bool SetThousands(int index, const QString &text);
    // The thousands column rounded so that its total meets the rounded forint total (as far as
    // the rows allow); the difference left.
    qint64 Round();

    int Which() const { return m_which; }
    const QVector<TEuReturnRow> &Rows() const { return m_rows; }
    Money TotalAmount() const { return EuTotalAmount(m_rows); }
    Money TotalThousands() const { return EuTotalThousands(m_rows); }
    // The forint total in thousands, a half to the even thousand.
    Money RoundedAmountThousands() const { return ThousandsHalfEven(TotalAmount()); }

private:
    int m_which = EuSales;
    QVector<TEuReturnRow> m_original, m_rows;
};

} // namespace periodend
