#pragma once
// What the single-line posting panel (cash desk, invoices, itemised openings) and the cash-desk
// dialog decide, without widgets: the store of a row into its posting line, the line check
// before a store, moves with the remaining net amount offered for a new line, the posting
// proposal from the VAT lines by the journal's templates, and the posted totals by account
// kind that the cash desk's checks compare.
#include "data/bizonylat.h"
#include "data/records/masterrecords.h"
#include "platform/money.h"
#include "vouchers/amountlogic.h"
#include "vouchers/itemlineslogic.h"

#include <QDate>
#include <QString>

class TEvAdatok;

// What the single-line panel asks of its dialog beyond the posting panels' common needs.
class TKontirKepHost : public TKontirFrameHost {
public:
    // Proposes posting lines from the VAT lines; true while nothing could be proposed.
    virtual bool ProposePostings() { return true; }
    // The net amount offered for a new line.
    virtual Money RemainingNetAmount() const { return Money(); }
    // The text a line without one gets.
    virtual QString DefaultLineText() const { return QString(); }
    // The dialog's forint/currency switch (F3), the VAT panel (PgUp) and the store (PgDn).
    virtual void SwitchToCurrencyView() {}
    virtual void FocusVatFrame() {}
    virtual void StoreVoucher() {}
};

namespace vouchers {

// Posted amounts of posting lines by the kinds of their accounts in the year's chart: cash
// desk (kind 3), VAT (5 payable, 6 deductible) and everything else, debit sides positive.
struct PostedAmounts {
    Money cash, other, vat;
};
PostedAmounts PostedTotals(const TKontirBuffer &lines, int year);
// The net amount still to post: 0 without a VAT net, else | |net| - |posted other| |.
Money RemainingNetAmount(const TKontirBuffer &lines, int year, Money vatNet);
// The header's two notes as one line text (at most 50 characters).
QString DefaultLineText(const TBizonylatFejRecord &header);

// A proposed line goes onto the first of the trailing blank lines, or is appended; a line
// without a forint amount is not placed. True when placed.
bool PlaceProposedLine(TKontirBuffer &lines, const TBizonylatTetelRecord &line);

// The cash desk's posting proposal from the VAT lines (ProposeVatPostings of invoicelogic.h):
// the first two nets and the VAT on the direction's templates, in the journal's currency with
// foreign VAT parts in whole units. True when no line was placed. `headerChanged` tells whether the header must be
// written back.
bool ProposeCashPostings(const TAFAKepBuffer &vatLines, TKontirBuffer &postings, TBizonylatFejRecord &header,
                         const TNaploRecord &journal, TEvAdatok &rules, int year, const QDate &vatDate, bool *headerChanged);

class TKontirKepLogic {
public:
    // The buffer is the host's (padded to five lines); mode 0 view, 1 edit, 2 new.
    TKontirKepLogic(TKontirBuffer *buffer, TKontirKepHost *host, int mode, bool asksProposals = true);

    TKontirBuffer &Buffer() { return *m_buffer; }
    int Mode() const { return m_mode; }
    bool CurrencyView() const { return m_currencyView; }
    void SetCurrencyView(bool value) { m_currencyView = value; }
    int TopLine() const { return m_topLine; }
    int CurrentRow() const { return m_currentRow; }
    void SetCurrentRow(int row) { m_currentRow = qBound(1, row, 5); }
    int CurrentLine() const { return m_topLine + m_currentRow - 1; }
    bool ProposalPending() const { return m_proposalPending; }

    // The lines' forint amounts stand for their currency amounts as the buffer holds them now
    // (the voucher's currency changed under them): nothing is converted again.
    void KeepForints();

    bool IsLineBlank(int line) const;
    // Entering a row asks the host for a proposal until it reports one.
    void RowEntered();
    // The row as the user left it goes into its posting line (see the item panels); false
    // when a currency amount found no rate and has no forint amount.
    bool StoreRow(int line, TBizonylatTetelRecord row, bool amountTyped);
    // Moves the current row (+1 / -1): a used last line gets a cleared one below it, and a
    // blank line under a line with an account is offered the remaining net amount.
    void MoveRow(int delta);
    // Ins / Ctrl+Ins before the current line (a copy without amounts with clone; nothing on a
    // blank line); Ctrl+Del empties the current line, which stays.
    bool InsertRow(bool clone);
    void DeleteRow();
    // A line with an account, an amount and no text takes the host's default text.
    void AccountLeft(int line);

    // The line check before a store: unknown and node accounts, amounts, cost bearers and a
    // partner the accounts need; with `silent` no message.
    LineFault CheckLines(bool silent);

private:
    TBizonylatTetelRecord line(int index) const { return m_buffer->Get(index); }

    TKontirBuffer *m_buffer;
    TKontirKepHost *m_host;
    int m_mode;
    bool m_currencyView = false;
    bool m_proposalPending = true;
    int m_topLine = 0;
    int m_currentRow = 1;
    TForintFollower m_forint;
};

} // namespace vouchers
