#pragma once
// The trial balance ("főkönyvi kivonat"), without widgets: its header texts in three
// languages, the defaults of its parameters, the month and date rules of its filter, the
// account accumulator set up from the parameters, the name shortening of the portrait page
// and the figures of one pass (account rows and class totals) that both the printed list and
// the workbook export use.
#include "reports/listparameters.h"

#include "platform/money.h"
#include "printing/textroom.h"

#include <QStringList>

class TGyujtoHalmozo;
class TListLanguages;
struct TSzamlaGyujtoRecord;

namespace reports {

// The trial balance's own texts: "Magyar", "Angol" and "Német", 33 lines each (token n is
// line n - 1: "##0001##" is the title, "##0019##" "Forgalom", "##0031##" "Hónap").
void FillTrialBalanceLanguages(TListLanguages &languages);
// Line `line` (0-based) of language `language` (0 Hungarian, 1 English, 2 German).
QString TrialBalanceText(int language, int line);

// The defaults of a new trial balance of `year`: the whole year by performance date, the
// voucher dates from 1990-01-01 to the end of the following year (a year's vouchers may be
// dated until its books are closed), forints, the opening and closing journals, only
// accounts with turnover, the balance-sheet / profit-and-loss totals; the months untouched.
void ResetTrialBalanceParameters(TFokonyviKivonatParameter &p, int year);
// The default voucher dates of `year`'s lists: from 1990-01-01 (a voucher of the year may be
// dated in the year before) to the end of the following year (a year's vouchers may be dated
// until its books are closed). The trial balance and the statements share them, so both take
// the same vouchers.
QDate DefaultVoucherDateStart();
QDate DefaultVoucherDateEnd(int year);

// The currency filter of the account accumulator for a list's currency field: forints ("HUF",
// "FT") mean every line at its forint amount, whatever the currency it was booked in; another
// code the lines of that currency at their currency amounts.
QString AccumulatorCurrency(const QString &code);

// The month fields of the filter and what they decide. A month typed is read as a number
// (text that is not one counts as -1) and kept within 0 (the opening journal) .. 13 (the
// closing journal); 15 and every higher number become 13.
int ClampTrialBalanceMonth(const QString &text);

struct TTrialBalanceMonths {
    QString from = QStringLiteral("0"), to = QStringLiteral("13");   // the two month fields
    bool opening = true, closing = true;                              // the journal boxes
    QDate start, end;                                                 // performance dates
};
// The month rule, run when a month field is left (`leftFrom`: the first one): the field is
// clamped, a range running backwards is aligned on the field just left, the journal boxes
// follow months 0 and 13, and the dates become the first day of the from-month (1 January
// for 0, 31 December for 13) and the last day of the to-month within their own years.
void ApplyMonthRule(TTrialBalanceMonths &m, bool leftFrom);
// A performance date changed by hand: the month fields follow the dates' months (0 / 13
// when the journal box is ticked and the date is in January / December); the dates stay.
void MonthsFromDates(TTrialBalanceMonths &m);
// A journal box ticked or cleared: ticking the opening box sets the from-month to 0,
// clearing it sets the start date's month (the same for the closing box, the to-month and
// 13); then the month rule for that field.
void ToggleJournalBox(TTrialBalanceMonths &m, bool openingBox, bool ticked);

// Before a trial balance is printed: its texts in the chosen heading language, and the account
// totals read from the posting lines once (the progress window's Esc stops the walk; false
// then, or when the lines cannot be read).
void PrepareTrialBalanceTexts(const TFokonyviKivonatParameter &p, TListLanguages &languages);
bool CollectTrialBalance(const TFokonyviKivonatParameter &p, TGyujtoHalmozo &acc, bool &cancelled);

// The accumulator's filters from the parameters: year, account range, performance and voucher
// dates, cost bearer, currency, journal, the opening and closing journals. The monthly rolling
// mode collects from 1 January whatever month its first page shows, as its rows run from there.
void SetupTrialBalanceAccumulator(TGyujtoHalmozo &acc, const TFokonyviKivonatParameter &p);

// The width of an amount as a portrait line prints it (Arial 9, bold as the totals, or in
// character mode the printer's characters of that size), in tenths of a millimetre.
double TrialBalanceAmountWidth(Money amount, const TTextRoom &measure = TTextRoom());
// The room of the account name on a portrait line: from the name's x (300) to a small gap
// before the widest debit amount of the column begins (debit amounts stand right-aligned at
// 1280), in tenths of a millimetre.
double TrialBalanceNameRoom(double widestDebit);
// The account name of a portrait line (Arial 8, bold for a class, or in character mode the
// printer's characters of that size): whole when it fits in `room`, otherwise its longest
// beginning that fits there together with "...".
QString ShortenedAccountName(const QString &name, bool bold, double room, const TTextRoom &measure = TTextRoom());

// Turnover of one period slot: debit and credit.
struct TTurnover {
    Money debit, credit;
    Money balance() const { return debit - credit; }
    TTurnover &operator+=(const TTurnover &o)
    {
        debit += o.debit;
        credit += o.credit;
        return *this;
    }
};
TTurnover AccountTurnover(const TSzamlaGyujtoRecord &rec, int slot);
// The turnover an account row shows on the page or sheet of `month`: the month's own in the
// monthly breakdown (KIVONATMOD 1), January (with the opening journal when it is taken) to
// `month` in the monthly rolling mode (2), the whole period otherwise. The class totals of a
// page add up these same figures, so each total is the sum of the rows above it.
TTurnover TrialBalanceRowTurnover(const TFokonyviKivonatParameter &p, const TSzamlaGyujtoRecord &rec, int month);

// The class totals of a pass, added to by the one-character accounts.
struct TTrialBalanceTotals {
    TTurnover assets;        // classes 1-3
    TTurnover liabilities;   // class 4
    TTurnover balanceSheet;  // classes 1-4
    TTurnover profitLoss;    // classes 5, 8 and 9
    TTurnover both() const
    {
        TTurnover t = balanceSheet;
        t += profitLoss;
        return t;
    }
    void add(const QString &classAccount, const TTurnover &t);
};

// Whether an account row is listed at all: it has turnover in the whole period, or every
// account is asked for.
bool TrialBalanceAccountListed(const TFokonyviKivonatParameter &p, const TSzamlaGyujtoRecord &rec);
// Whether the account lies in the account range (text comparison, an empty end open).
bool TrialBalanceAccountInRange(const TFokonyviKivonatParameter &p, const QString &account);
// Whether the range covers the whole chart (so an imbalance is an error worth printing).
bool TrialBalanceWholeChart(const TFokonyviKivonatParameter &p);

} // namespace reports
