#pragma once
// What the opening and closing vouchers decide, without widgets.
//
// The itemised customer/supplier opening (journal kind 6) has the invoice header (see
// invoicelogic.h for its field rules) and the single-line posting panel without proposals
// (TKontirKepLogic with proposals off); here are its store steps: the self-assessed flag worked
// out at every store, its header check with the partner checked at store time, and its store
// check (balance, customer or supplier opened together with VAT, a supplier opened without VAT
// lines).
//
// The opening general and closing vouchers (kinds 5 and 7) have a short header and the
// four-block posting panel; a new one takes the journal's templates like the general voucher
// (ApplyNewVoucherDefaults). Here are the panel's line store (currency amounts converted at the
// line's own rate), its scrolling, inserts and line check, and the dialog's store steps.
#include "data/bizonylat.h"
#include "data/records/masterrecords.h"
#include "platform/money.h"
#include "vouchers/invoicelogic.h"
#include "vouchers/itemlineslogic.h"

#include <QList>
#include <QString>

class TEvAdatok;

namespace vouchers {

// ---- store steps of the opening dialogs ------------------------------------------------------

// The itemised opening's first store step: the VAT lines' payable nets against their deductible
// nets decide the self-assessed flag (set with the VAT totals zeroed, or cleared). True when
// the header must be written back.
bool MarkSelfAssessedAtStore(TBizonylatFejRecord &header, const TAFAKepBuffer &vatLines, TEvAdatok &rules, int year);

// The itemised opening's header check (messages shown), first failure ends it: number shorter
// than 3 (2003), no voucher date (2004), a fulfilment date in a closed month (3151), no partner
// (2005), a partner the register does not know (2006 with the code in its detail), no posting
// line (2007), then the panel's line check.
InvoiceCheck CheckItemisedOpeningHeader(const TBizonylat &voucher, const LineCheck &lines);

// What the opening general and closing dialog writes: the header's texts trimmed and cut, and
// the fulfilment date, VAT date and payment deadline all equal to the voucher date.
void CollectGeneralOpeningHeader(TBizonylatFejRecord &header);
// Its header check (messages shown): number shorter than 3 (2003), no date (2004), a date in a
// closed month (3151), then the panel's line check.
InvoiceCheck CheckGeneralOpeningHeader(const TBizonylat &voucher, int journalKind, const LineCheck &lines);

// The store check of both opening dialogs: lines without amounts (2029) or debit against credit
// (6005); customer or supplier accounts together with VAT accounts (question 2081); for the
// itemised opening a supplier account while the VAT lines carry no net amount (question 2082).
// `vatNet` is the VAT lines' net total. True when the voucher may be stored.
enum class OpeningDialog { Itemised, General };
bool CheckOpeningBeforeStore(OpeningDialog dialog, const TKontirBuffer &postings, Money vatNet, int year);

// ---- the four-block posting panel of the opening general and closing vouchers -----------------

// What a block shows, as the user left it.
struct OpeningBlock {
    Money amount;        // the forint amount, or the currency amount in the currency view
    Money rate;
    QString currency, debit, credit, costBearer, text, partner;
    int site = 0;
    bool pending = false;
};

class TKontirNyitoLogic {
public:
    static constexpr int Blocks = 4;

    // The buffer is the dialog's (padded to four lines here); mode 0 view, 1 edit, 2 new.
    TKontirNyitoLogic(TKontirBuffer *buffer, TKontirFrameHost *host, int mode);

    TKontirBuffer &Buffer() { return *m_buffer; }
    int Mode() const { return m_mode; }
    bool CurrencyView() const { return m_currencyView; }
    void SetCurrencyView(bool value) { m_currencyView = value; }
    int TopIndex() const { return m_topIndex; }
    int CurrentBlock() const { return m_currentBlock; }
    void SetCurrentBlock(int block) { m_currentBlock = qBound(1, block, Blocks); }
    int CurrentLine() const { return m_topIndex + m_currentBlock - 1; }

    // The line as a block shows it, and a block's fields back into its line: year and journal
    // of the voucher, a currency amount without forints converted at the line's rate for the
    // currency's unit on the voucher date, "HUF" lines in step. False when no rate record of
    // the currency could be had (message 9102): the forint amount then stays 0 and the line
    // check refuses the line; told once for the blocks stored since BeginBlocksStore, and not
    // again by the line check that follows. Nothing is stored in view mode.
    OpeningBlock LineToBlock(int line) const;
    bool BlockToLine(int line, const OpeningBlock &block);
    // The panel's blocks are about to be stored one after another.
    void BeginBlocksStore() { m_rateNotice.BeginStore(); }

    // In view mode every line counts as empty.
    bool IsLineEmpty(int line) const;
    // Moves the current block (+1 / -1, 0 only settles the window): never scrolls past one
    // trailing empty line, appends a line below a used last one.
    void MoveBlock(int delta);
    // Scrolls until the line is in view; returns its block.
    int FocusLine(int line);

    // Ins / Ctrl+Ins before the current line (nothing on an empty one; a clone has no amounts);
    // Ctrl+Del clears the current line. Nothing in view mode.
    bool InsertRow(bool clone);
    // Ctrl+Del empties the current line, which stays. A line with an amount is emptied only
    // when the user says Yes to the question naming what goes (default No): a clone inserted
    // above leaves the focus on the line it was made of. False when nothing was emptied.
    bool DeleteRow();
    // An economic event's template lines from the current line on (amounts untouched).
    void ApplyEconomicEvent(const QList<TGKodSorRecord> &templateLines);

    // Every line checked from the first; lines without amounts cleared. The first fault is
    // returned (its message shown unless silent) and scrolled into view.
    LineFault CheckLines(bool silent);

private:
    TBizonylatTetelRecord line(int index) const { return m_buffer->Get(index); }

    TKontirBuffer *m_buffer;
    TKontirFrameHost *m_host;
    int m_mode;
    bool m_currencyView = false;
    int m_topIndex = 0;
    int m_currentBlock = 1;
    TMissingRateNotice m_rateNotice;
};

} // namespace vouchers
