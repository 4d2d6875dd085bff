#pragma once
// What the two-line item panels of the bank, compensation and general vouchers decide, without
// widgets: the store of an item into its posting line (exchange rate, forint conversion,
// currencies), the bank side of a line from the journal's templates, the proposals taken from
// a picked original voucher, the line check before a store with the bank rule, the overpayment
// warning of a referenced voucher, a partner's balance within the voucher, and the remaining
// bank balance or running balance.
//
// The panels hold the widgets and reach their dialog through TKontirFrameHost.
#include "data/bizonylat.h"
#include "data/records/masterrecords.h"
#include "platform/money.h"
#include "shell/devizarecord.h"
#include "vouchers/amountlogic.h"

#include <QDate>
#include <QString>

#include <utility>

// What a posting panel asks of the dialog that hosts it.
class TKontirFrameHost {
public:
    virtual ~TKontirFrameHost() = default;
    virtual int VoucherYear() const = 0;
    virtual TNaploRecord JournalRecord() const = 0;
    virtual TDevizaRecord CurrencyRecord() const = 0;
    virtual QDate VoucherDate() const = 0;
    // The key shown in the header (the voucher being edited, left out of settlement sums).
    virtual int HeaderYear() const { return VoucherYear(); }
    virtual QString HeaderJournal() const { return JournalRecord().NAPLOJEL; }
    virtual QString HeaderNumber() const { return QString(); }
    // The header names a partner (single-line panels).
    virtual bool HasPartner() const { return false; }
    // Bank statement: the opening and closing balances and the statement's currency.
    virtual Money OpeningBalance() const { return Money(); }
    virtual Money ClosingBalance() const { return Money(); }
    virtual QString StatementCurrency() const { return QStringLiteral("HUF"); }
};

namespace vouchers {

// The three two-line panels.
enum class ItemFrameKind { Bank, Compensation, General };

// Fields of an item the focus can be put on.
enum class ItemField { Direction, Year, Journal, Number, Amount, Rate, Currency, Debit, Credit, CostBearer, Text, PartnerCode };

// A line refused by the line check: the message shown, its detail, and where the focus goes.
struct LineFault {
    int line = -1;         // -1: no fault
    int message = 0;
    QString detail;
    ItemField field = ItemField::Debit;
    bool isFault() const { return line >= 0 || message != 0; }
};

// The account name line under the panel for a typed account of the year.
QString AccountNameText(int year, const QString &account);

// The fields of the debit and credit accounts a line check reads.
struct LineAccounts {
    TSzamlaTukorRecord debit, credit;
    bool costBearerRequired() const { return debit.KTSGV_KELL || credit.KTSGV_KELL; }
    bool partnerRequired() const { return debit.PARTN_KELL || credit.PARTN_KELL; }
};
LineAccounts ReadLineAccounts(int year, const TBizonylatTetelRecord &line);

// What every posting panel's line check tests of a line's accounts, in this order: the amount
// (2041), a required cost bearer (6004), an unknown or node debit account (6007, 6008), the
// same of the credit account; and before all of them a currency line whose forint amount could
// not be formed for want of a rate (9102, naming the currency and `rateDay`, the day the rate
// was sought for). No fault: message 0.
LineFault CheckLineAccounts(const TBizonylatTetelRecord &line, const LineAccounts &accounts, const QDate &rateDay);
// The detail of 9102: the currency whose rate is missing and the day it was sought for (the
// currency alone where the day is not known).
QString MissingRateDetail(const QString &currency, const QDate &day);

// Message 9102 (a currency without a rate up to the voucher date) told once for one store of a
// panel's rows: the rows stored one after another and the line check of the voucher's store
// that follows them would each tell it again.
class TMissingRateNotice {
public:
    // The panel's rows are about to be stored.
    void BeginStore() { m_shown = false; }
    // A row found no rate: 9102 with the detail, unless this store has told it already.
    void Tell(const QString &detail);
    // For the line check: whether the rows' store told it; forgotten afterwards, so the next
    // check tells it again.
    bool TakeTold() { return std::exchange(m_shown, false); }

private:
    bool m_shown = false;
};

class TKontirItemLogic {
public:
    // The buffer is the host's (padded to four lines); mode 0 view, 1 edit, 2 new; `currency`
    // the journal's currency (new lines carry it), empty for the general panel.
    TKontirItemLogic(ItemFrameKind kind, TKontirBuffer *buffer, TKontirFrameHost *host, int mode, const QString &currency);

    ItemFrameKind Kind() const { return m_kind; }
    TKontirBuffer &Buffer() { return *m_buffer; }
    int Mode() const { return m_mode; }
    bool CurrencyView() const { return m_currencyView; }
    // The journal's currency the lines are kept in (empty for the general frame's own lines).
    const QString &JournalCurrency() const { return m_currency; }
    void SetCurrencyView(bool value) { m_currencyView = value; }
    int TopLine() const { return m_topLine; }
    int CurrentRow() const { return m_currentRow; }
    void SetCurrentRow(int row) { m_currentRow = qBound(1, row, 4); }
    int CurrentLine() const { return m_topLine + m_currentRow - 1; }

    // A cleared line of this panel (the journal's currency on both currency fields).
    TBizonylatTetelRecord ClearedLine() const;
    bool IsLineBlank(int line) const;

    // The item as the user left it goes into its posting line: year and journal of the voucher,
    // the forint amount from the currency amount when it has none or when the currency amount
    // changed and the forint amount was not typed, "HUF" lines in step, the original amount.
    // `item` holds the screen's fields over the stored line; `amountTyped` says whether the
    // amount field was typed in this store. False when a currency line found no rate: message
    // 9102 is shown (once for the rows stored since BeginRowsStore) and its forint amount stays
    // as it was (the line check refuses it without telling it again).
    bool StoreItem(int line, TBizonylatTetelRecord item, bool amountTyped);
    // The panel's rows are about to be stored one after another.
    void BeginRowsStore() { m_rateNotice.BeginStore(); }
    // The rate an item proposes on entering its first field (the rate field keeps a rate other
    // than 0 and 1.0000).
    Money ProposedRate(bool incoming, Money present) const;
    // A rate of 0 typed into a bank or compensation item's rate field is refused with a warning
    // naming the field: the rate the line had comes back, or else the one proposed for its
    // direction. Returns the rate the field keeps.
    Money RateLeft(int line, Money typed, const QString &currency, bool incoming) const;

    // Moves the current item (+1 / -1); a cleared line is appended below a used last line.
    void MoveRow(int delta);
    // Ins / Ctrl+Ins before the current line (nothing on a blank line); Ctrl+Del clears it.
    bool InsertRow(bool clone);
    void DeleteRow();
    // Del in an amount field: the three amounts of the line become 0.
    void ClearAmounts(int line);

    // The bank dialog's templates on an empty bank side and text: a "+" line debits TETEL2_T
    // with TETEL2_TEX, a "-" line credits TETEL1_K with TETEL1_TEX.
    static void DefaultLineAccounts(TBizonylatTetelRecord &line, const TNaploRecord &journal);

    // What picking a referenced original voucher proposes for line `line` (its key, the open
    // amount when the amount is 0, the counter account, the partner). Returns whether the
    // original voucher is kept in another currency than this voucher (the currency sub-dialog
    // then opens with the open amount as its original amount).
    bool ApplyReferencedVoucher(int line, const TBizonylatFejRecord &chosen, bool incoming);

    // The line check before a store; with `silent` no message or question. The bank rule's
    // question 2203 answered Yes marks the line pending (FUGGOTETEL 2) and goes on.
    LineFault CheckLines(bool silent);

    // The overpayment warning of the referenced voucher of a line (message 2002); true when
    // it was shown.
    bool CheckReference(int line);
    // The partner's balance within the voucher (message 2028's detail); empty for no code.
    QString PartnerBalanceText(const QString &code, int site) const;

    // Bank: closing minus opening balance, less the "+" lines, plus the "-" lines. `shown`
    // holds the items as they stand on the screen, typed but not yet stored: their amount (in
    // the view's currency) and direction count in place of their lines'.
    struct ShownItem {
        int line = -1;
        Money amount;
        bool incoming = true;
    };
    Money BalanceDifference(const QVector<ShownItem> &shown = {}) const;
    // Compensation: debit lines minus credit lines, as "K  " / "T  " text (empty at 0).
    QString RunningBalanceText() const;

private:
    TBizonylatTetelRecord line(int index) const { return m_buffer->Get(index); }
    LineFault fault(int index, int message, ItemField field, const QString &detail = QString()) const;
    LineFault bankRule(int index, const LineAccounts &accounts, bool silent);

    ItemFrameKind m_kind;
    TKontirBuffer *m_buffer;
    TKontirFrameHost *m_host;
    int m_mode;
    QString m_currency;
    bool m_currencyView = false;
    int m_topLine = 0;
    int m_currentRow = 1;
    TForintFollower m_forint;
    TMissingRateNotice m_rateNotice;
};

} // namespace vouchers
