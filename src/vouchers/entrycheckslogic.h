#pragma once
// The store checks of the bank, compensation, general and cash-desk entry dialogs, without
// widgets: the header (number, date, a closed month, the partner of a cash voucher) and the
// totals (VAT lines against the postings, debit against credit, the bank statement's balance),
// each with the dialog's message in the dialog's order and the field the focus goes to.
#include "data/bizonylat.h"
#include "data/records/masterrecords.h"
#include "platform/money.h"

#include <QString>

namespace vouchers {

// The entry dialogs these checks serve.
enum class EntryKind { Bank, Compensation, General, CashDesk };

// Where the focus goes after a refused check.
enum class EntryFocus { None, Number, Date, PartnerCode, Items, FirstAmount };

struct EntryCheck {
    int message = 0;      // the message of the refusal, 0 when the check passed
    EntryFocus focus = EntryFocus::None;
    bool passed() const { return message == 0; }
};

// The entry dialog kind of a journal kind (KEPTIPUS): 2 bank, 3 cash desk, 4 general,
// 8 compensation; false for the other kinds (the invoice and opening dialogs).
bool EntryKindOfJournal(int journalKind, EntryKind *kind);

// Why the open company's period locks refuse the voucher, judged by the date they test for it
// (MonthLockRefusal: its closed month, or the locks' file that cannot be read); none when open.
TMonthLockRefusal PeriodLockRefusal(const TBizonylatFejRecord &header, int journalKind);

// The header checks, stopping at the first failure (message shown): number shorter than 3
// characters (2003), no date (2004), a date in a closed month (3151, "( n. hónap )"); the cash
// desk also a required partner missing (2005) or unknown (2006). The panel's line check runs
// after these in the dialog.
EntryCheck CheckEntryHeader(EntryKind kind, const TBizonylatFejRecord &header, const TNaploRecord &journal);

// Debit and credit totals of posting lines: a line counts its forint amount on each side it
// has an account on.
struct DebitCredit {
    Money debit, credit;
};
DebitCredit PostingSides(const TKontirBuffer &lines);

// The amounts the totals check compares.
struct EntryTotals {
    Money vatGross, vatNet, vatVat;   // of the VAT lines (forints)
    bool halved = false;              // the VAT lines are a self-assessed pair
    Money postedVat;                  // VAT of the posting lines
    Money postedCash;                 // cash-desk amount of the posting lines (cash desk)
    Money balanceDifference;          // what is left of the statement (bank)
};

// The totals check of the dialog kind, asking and telling in the dialog's order: VAT lines
// against the posted VAT (2045), the cash desk's gross against the cash posted (2043), lines
// without amounts (2030 bank, 2029 others), debit against credit (6005), the bank statement's
// balance (2204). True when the voucher may be stored.
bool CheckEntryTotals(EntryKind kind, const EntryTotals &totals, const TKontirBuffer &lines, EntryFocus *focus = nullptr);

} // namespace vouchers
