#pragma once
// The transfer run: the balances a transfer definition names, collected over a filter period
// of one year, moved onto their receiving accounts with one general voucher (automatic kind
// 13), and the run recorded in the register of performed transfers. Voucher and register row
// are written in one transaction: either both are stored or neither.
//
// The line computation is a pure function of the definition lines, the chart and the
// balances, so it is tested without a company.
#include "data/records/masterrecords.h"
#include "data/records/voucherrecords.h"
#include "platform/money.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <functional>

namespace periodend {

// Automatic-voucher kind of a transfer voucher.
constexpr int TransferAutomaticKind = 13;

// One posting line the transfer makes.
struct TTransferPosting {
    QString Debit;
    QString Credit;
    Money Amount;        // always positive
    QString Text;
    bool operator==(const TTransferPosting &) const = default;
};

// What the computation asks of the chart of accounts: an account number exists (exactly), and
// is a node (groups sub-accounts).
struct TTransferChart {
    std::function<bool(const QString &)> exists;
    std::function<bool(const QString &)> isNode;
};
// Debit minus credit of an account and all accounts beginning with it, over the filter period.
using TTransferBalance = std::function<Money(const QString &)>;

// Rounded to whole thousands of forints, half away from zero (1 499 -> 1 000, 1 500 -> 2 000,
// -1 500 -> -2 000), exactly.
Money RoundToThousands(Money amount);

// The posting lines of the definition lines, in order. A line with a transfer account moves
// the prefix total of MIT between MIRE and the transfer account; a line without one walks MIT
// down to its leaf accounts (digit 0..9, depth first, one character per level) and clears each
// leaf into MIRE, optionally rounding MIRE's share to whole thousands with the difference on
// the gain or loss account.
QVector<TTransferPosting> ComputeTransferLines(const QVector<TAKodSorRecord> &lines, const TTransferChart &chart,
                                               const TTransferBalance &balance);

// The values of one run (the run dialog's fields).
struct TTransferParams {
    QString Code;              // the definition
    QString Text;
    int FilterYear = 0;        // the year whose postings are summed
    int MonthFrom = 1;         // 0 opening .. 13 closing of the year
    int MonthTo = 12;
    QDate PerformanceFrom;     // performance-date window
    QDate PerformanceTo;
    QDate VoucherDate;
    QString Journal;
    QString Number;            // ignored for a journal with automatic numbers
    bool Print = true;
    // The user has answered Yes to running again over a period a recorded transfer of this
    // code already covers (2908). Without it the run refuses such a period: the register is
    // looked at once more inside the write, so a transfer another desk stored after the
    // question still stops this one.
    bool RepeatConfirmed = false;
    // The recorded runs the Yes was given over ("EV|NAPLOJEL|BIZONYSZAM" of their vouchers):
    // a run recorded since (another desk's Yes) asks again inside the write.
    QStringList SeenRuns;
    bool IncludeOpening() const { return MonthFrom == 0 || MonthTo == 0; }
    bool IncludeClosing() const { return MonthFrom == 13 || MonthTo == 13; }
};

// A month of the run: 0 the opening of the year, 1..12 the months, 13 the closing; anything
// below 0 becomes 0, above 13 becomes 13.
int ClampTransferMonth(int month);
// The first and the last performance date of a month of the run (0: January 1, 13: December 31).
QDate TransferMonthStart(int year, int month);
QDate TransferMonthEnd(int year, int month);

// The field a refused input points at.
enum class TTransferField { None, Year, Journal, Number, VoucherDate };
struct TTransferRefusal {
    TTransferField Field = TTransferField::None;
    QString Message;
    bool ok() const { return Field == TTransferField::None && Message.isEmpty(); }
};

// The first year a run accepts, and the last date a voucher may carry.
constexpr int FirstTransferYear = 1981;
QDate LastTransferDate();

// The input checks of the run, in the dialog's order: filter year, journal, number (not for a
// journal with automatic numbers), voucher date. `journal` is the journal record of the typed
// code in the voucher date's year (empty NAPLOJEL when none).
TTransferRefusal CheckTransferInput(const TTransferParams &p, const TNaploRecord &journal);
// The chart of one year as the run needs it.
TTransferChart TransferChartOfYear(int year);
// The first definition line naming an account that does not exist in the chart (or a node
// where a posting account is needed), as the user is told; empty when every line fits.
QString CheckTransferDefinition(const QVector<TAKodSorRecord> &lines, const TTransferChart &chart, int filterYear);
// The definition of the code: its header and lines; false when it is not stored.
bool LoadTransferDefinition(const QString &code, TAKodFejRecord &header, QVector<TAKodSorRecord> &lines);

// The questions before a run: a journal that is not general (2907) and a transfer of this code
// already recorded for an overlapping period of the filter year (2908, reversed ones count).
// False when the user said No to either; a Yes to 2908 sets `p.RepeatConfirmed`.
bool ConfirmTransfer(TTransferParams &p, const TNaploRecord &journal);
bool TransferExistsForPeriod(const TTransferParams &p);
// The recorded runs of the code whose period overlaps the run's (reversed ones too), as
// "EV|NAPLOJEL|BIZONYSZAM" of their vouchers in the order they were recorded.
QStringList TransfersCoveringPeriod(const TTransferParams &p);

enum class TTransferOutcome {
    Stored,       // voucher and register row written
    Nothing,      // every balance zero: nothing written, the user told
    Refused       // refused (definition gone or broken, number taken, closed month, ...); told
};
struct TTransferResult {
    TTransferOutcome Outcome = TTransferOutcome::Refused;
    int Year = 0;
    QString Journal;
    QString Number;            // the number stored
    QVector<TTransferPosting> Lines;
};

// Computes and stores the transfer: reloads the definition (refused with a message when it is
// gone, left without lines, or names an account the voucher date's chart lacks), collects the
// balances of the filter period, and stores the voucher and its register row in one write. A
// closed month, a taken number (2025) or an empty automatic number store nothing. Its one
// question: when, inside the write, the register holds a transfer of the code for an
// overlapping period that the user has not accepted (none accepted without `RepeatConfirmed`,
// those in `SeenRuns` with it), typically one another desk stored since ConfirmTransfer,
// nothing is stored and 2908 is asked naming the runs recorded since; a Yes runs the whole
// transfer again from the balances as they stand now. ConfirmTransfer comes first.
TTransferResult PerformTransfer(const TTransferParams &p);

// The performed transfers of a code (every code when empty), reversed ones left out, in the
// order they were performed.
QVector<TAtvezetesRecord> PerformedTransfers(const QString &code);

} // namespace periodend
