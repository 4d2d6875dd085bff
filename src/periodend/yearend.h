#pragma once
// Closing a bookkeeping year: the checks of the closing parameters, the check of the year's
// data, and the closing vouchers.
//
// The result closing empties the result accounts of classes 5, 8 and 9 against the result
// account (vouchers "_5", "_8", "_9") and carries the result account's balance to the
// balance-sheet result account ("_msze"); the balance closing empties the balance-sheet
// accounts of classes 1 to 4 against the closing-balance account ("_1" ... "_4"). Each closing
// posts all its vouchers through the voucher object in one transaction: either every voucher
// of the step is in the books or none is.
#include "data/records/masterrecords.h"
#include "data/records/voucherrecords.h"
#include "data/writeoperation.h"
#include "platform/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class TFiledPeriodConsent;
class TGyujtoHalmozo;
class TMemSzamlaTukor;

namespace periodend {

struct TYearEndParams {
    int Year = 0;
    QDate PerformanceFrom, PerformanceTo;   // the postings the closing takes into account
    QString Journal;                        // the closing journal (kind 7)
    QString BaseNumber;                     // the vouchers get it with a suffix
    QDate VoucherDate;
    QString BalanceResultAccount = QStringLiteral("419");
    QString ResultAccount = QStringLiteral("493");
    QString ClosingBalanceAccount = QStringLiteral("492");
};

// The field a refused check puts the focus on.
enum class TYearEndField { None, Year, Journal, Number, BalanceResultAccount, ResultAccount, ClosingBalanceAccount };

struct TYearEndCheck {
    QString Message;
    TYearEndField Field = TYearEndField::None;
    bool ok() const { return Message.isEmpty(); }
};

// Widest range of the wizard's dates.
inline QDate YearEndMinDate() { return QDate(1980, 1, 1); }
inline QDate YearEndMaxDate() { return QDate(2199, 12, 31); }

// The checks before a step (0-6) runs, in the order the wizard reports them; steps 3 and 6
// also refuse a base number whose closing vouchers already exist.
TYearEndCheck CheckClosingParameters(const TYearEndParams &p, int step);

// The suffixes of the closing vouchers.
QStringList ResultClosingSuffixes();    // "_5", "_8", "_9"
QStringList BalanceClosingSuffixes();   // "_1" ... "_4"
// Base number and suffix, cut to the voucher number's 15 characters.
QString ClosingVoucherNumber(const QString &base, const QString &suffix);

// One closing posting line.
struct TClosingLine {
    QString Debit, Credit;
    Money Amount;
    bool operator==(const TClosingLine &) const = default;
};

// The line that empties an account of balance B (debit minus credit) against Counter: a debit
// balance is credited, a credit balance debited; nothing for 0.
void AddClosingLine(QVector<TClosingLine> &lines, const QString &account, const QString &counter, Money balance);
// The lines that empty every account under Prefix: the digits 0-9 after it in turn, a node
// account of the chart walked down further, any other number (also one the chart lacks)
// closed with its accumulated total.
void CloseAccountClass(QVector<TClosingLine> &lines, const QString &prefix, const QString &counter,
                       const TMemSzamlaTukor &chart, const TGyujtoHalmozo &totals);

// What keeps the year from being closed: posting lines with an account missing, unknown in the
// year's chart or a node (the trial balance would not balance), accounts whose node flag
// disagrees with the chart, and vouchers of the year that another user has in edit. One line each; empty when the data is fit to close.
QStringList YearEndDataProblems(int year);

// The outcome of a closing step.
struct TClosingRun {
    bool Done = false;                 // at least one voucher stored
    QStringList Stored;                // the numbers stored, in order
    QStringList Problems;              // the data check refused the closing (nothing stored)
    TWriteResult Write;                // the write failed (nothing stored), and why
    int RefusalMessage = 0;            // a period lock's refusal, with its detail
    QString Detail;
};

// The closing vouchers both closings of a run would write (header only, each number): every
// filed VAT return they fall in is named in the run's one question.
QList<TBizonylatFejRecord> YearEndRunVouchers(const TYearEndParams &p);

// Both closings refresh the year's node flags before the data check. A closing asks the
// filed-period question before it writes: with `consent` (the wizard's run) on the vouchers of
// both closings, so one answer serves both steps; without one on its own vouchers. The write
// itself refuses a return the consent did not accept (one filed meanwhile on another desk).
// Step 3: the result closing and the carrying of the result.
TClosingRun CloseResultAccounts(const TYearEndParams &p, TFiledPeriodConsent *consent = nullptr);
// Step 6: the balance closing.
TClosingRun CloseBalanceAccounts(const TYearEndParams &p, TFiledPeriodConsent *consent = nullptr);

// The closing vouchers of the year's journal: "EV\tNAPLOJEL\tBIZONYSZAM" each.
QStringList ClosingVoucherList(int year, const QString &journal);

// The wizard's handling of its fields and steps.
int WrapClosingStep(int step);          // below 0 the last step, above 6 the first
int ClampClosingYear(int year);         // into 1980-2050
// The same month and day in Year (29 February stays as it was when Year lacks it).
QDate MoveToYear(const QDate &date, int year);

} // namespace periodend
