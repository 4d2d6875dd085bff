#pragma once
// What the VAT list decides, without widgets: the VAT lines of the period classified by the
// rows of the year's VAT return, the totals of the rows and sections, the VAT payable, the
// return's rows summed, rounded to thousands and balanced, the settlement amounts carried
// over, the unpaid supplier invoices, and the closing of the listed vouchers after the user
// has confirmed the settlement (one transaction; nothing is marked before that).
#include "reports/listparameters.h"

#include "data/evadatok.h"
#include "platform/money.h"

#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace mvdata { class CompanyDatabase; class Query; }

namespace reports {

// One VAT line of the period as the VAT list query gives it (or the saved copy of a finished
// list).
struct TVatListRow {
    int EV = 0;
    QString NAPLOJEL, BIZONYSZAM, SZAMLASZAM, NEV, MEGJEGYZ1, MEGJEGYZ2;
    QDate TELJESKELT, AFADATUM;
    Money AFA_SZAZ, NETTO, AFAOSSZEG, BRUTTO;
    std::array<QString, 4> AFABEVSOR;
    int AFATIPUS = 0;      // the VAT type (0 on the saved copy of a finished list, which keeps none)
};

// The rows of the open VAT list query, from its first row; Cancelled (may be empty) is asked
// before every row and stops the reading (false).
bool ReadVatListRows(mvdata::Query &q, QList<TVatListRow> &out, const std::function<bool()> &Cancelled = {});

// The year's VAT return: the key sets and every node of its row tree in walking order.
struct TVatReturnNode {
    QString Text;          // "05. Belföldi értékesítés 27%-os kulccsal" or a section "A. Fizetendő adó"
    QString Key;           // the text up to the first "."
    QString Section;       // the parent's text (empty for a section)
};
struct TVatReturnDefinition {
    TAFASorokRec Keys;
    QList<TVatReturnNode> Nodes;

    // "!none!" when the row is unknown, as the row tree answers.
    QString RowText(const QString &code) const;
    QString SectionText(const QString &code) const;
    // Whether the year has the row sets the list is made of (F:, B: or O:).
    bool HasListRows() const;
};
// The rows of Year (the EU row set when Eu) from the VAT-return row file.
TVatReturnDefinition LoadVatReturnDefinition(int Year, bool Eu);

// A code belongs to a set when the set's text holds it.
bool InRowSet(const QString &set, const QString &code);

// One listed VAT line: the row's texts and its amounts in whole forints.
struct TAFAListaTetel {
    int EV = 0;
    QString NAPLOJEL, BIZONYSZAM, SZAMLASZAM, NEV, MEGJEGYZ1, MEGJEGYZ2;
    QDate TELJESKELT, AFADATUM;
    qint64 AFA_SZAZ = 0, NETTO = 0, AFAOSSZEG = 0, BRUTTO = 0;
    QString MainRow;
    bool SecondList = false;
    std::array<QString, 3> Breakdown;
};

// Money rounded to whole forints, halves to the even forint.
qint64 WholeForints(Money amount);
// 30 % of an amount in forints, halves to the even forint.
qint64 ThirtyPercent(qint64 forints);

// The main row of a line and its breakdown rows: the "F:" rows of its VAT type, one chosen by
// the line's percentage when there are several; without one the last "K:" row (SecondList
// set); the first three "B:" rows as breakdown. False when the line has no main row.
// A line whose "F:" rows hold both a payable ("FIZ:") and a deductible ("LEV:") row carries
// self-assessed tax (an intra-community acquisition, a reverse-charge purchase): it counts
// under both, so `main` is its payable row and `deductible` (when asked for) its deductible
// row, each chosen by the percentage when there are several; the pair nets to zero.
// A line with several "F:" rows, no payable one and exactly one deductible ("LEV:") one, whose
// percentage decides none of them (a shared investment's purchase and its apportionment
// correction carry both apportionment rows), is listed under that deductible row.
bool ClassifyVatLine(const std::array<QString, 4> &rows, qint64 percent, const TAFASorokRec &keys, QString &main,
                     bool &secondList, std::array<QString, 3> &breakdown, QString *deductible = nullptr);

// A VAT line of the period that lands in no row of the return: its type's rows are outside the
// list's row sets, or they do not decide one row for its rate. Named before the list is
// printed, finished or written to a file, never dropped in silence.
struct TVatUnplacedLine {
    int EV = 0;
    QString NAPLOJEL, BIZONYSZAM;
    int AFATIPUS = 0;
    qint64 AFA_SZAZ = 0, NETTO = 0, AFAOSSZEG = 0;
    std::array<QString, 4> Rows;
};
// "SZ/SZ0009 (2025) 608-as áfatípus, 27 %, bevallási sorai: 90; alap 150000, áfa 40500".
QString VatUnplacedLineText(const TVatUnplacedLine &l);
// The warning over the lines, in Hungarian; empty when there is none.
QString VatUnplacedWarning(const QList<TVatUnplacedLine> &lines);

// The lines of a pass, taken in the order they were read, put in the order of their main row
// (by its code's bytes) and, within the row, by `order` (0 voucher number, 1 VAT date,
// 2 performance date; another value: none); of lines that sort alike, the one read later
// comes first. One sort, so a quarter of many thousand lines takes no longer than it reads.
void SortVatLines(QList<TAFAListaTetel> &list, int order);

struct TBreakdownTotal {
    QString Row;
    qint64 Net = 0, Vat = 0, Gross = 0;
};
// Adds to the entry of the row, appending it the first time the row occurs.
void AddBreakdownTotal(QList<TBreakdownTotal> &list, const QString &row, qint64 net, qint64 vat, qint64 gross);

// One printed section of the line part.
struct TVegOsszesenSor {
    QString Text;
    qint64 Net = 0, Vat = 0;
    QList<TBreakdownTotal> Breakdown;
};

// One row total of the VAT return.
struct TAFASor {
    QString Section;
    QString Row;
    qint64 Net = 0, Vat = 0;
};
// Adds to the total of the row, keeping the list in ascending order of the code.
void AddRowTotal(QList<TAFASor> &list, const QString &section, const QString &row, qint64 net, qint64 vat);

// The rounding of a VAT amount to thousands as the totals page prints it.
qint64 VatRoundingDifference(qint64 vat);

// The VAT of the period from the output section (A), the input section (B, may be null each)
// and the correction of the deductible VAT; in thousands each side rounded on its own.
qint64 VatPayable(const TVegOsszesenSor *output, const TVegOsszesenSor *input, qint64 correctionVat, bool inThousands);

// Each subtotal row ("O:") receives the sum of the "F:" rows of its section, whatever their
// codes; then every row not under "E:" is rounded to thousands.
void SumVatReturnRows(QList<TAFASor> &rows, const TAFASorokRec &keys);
// The rows in the order the return prints them: section by section as the return lists its
// sections, within a section by code with its subtotal last, so that each section prints in one
// place and the rounding of a section is balanced against its own total.
void OrderVatReturnRows(QList<TAFASor> &rows, const TVatReturnDefinition &def, const TAFASorokRec &keys);
// The rounded "F:" rows before the first subtotal and between the first "F:" row after it and
// the second subtotal are made to add up to their subtotal, one thousand at a time.
void BalanceVatReturnRounding(QList<TAFASor> &rows, const TAFASorokRec &keys);

// The eight settlement amounts in thousands: 0 carried over from the previous list, 1 VAT of
// the period, 2 difference, 3 to pay, 4 VAT of unpaid supplier invoices, 5 refund base,
// 6 refund claimed, 7 carried forward.
using TVatSettlementAmounts = std::array<qint64, 8>;

struct TVatCarryOverInput {
    qint64 LastCarried = 0;        // thousands
    qint64 PayableThousands = 0;
    qint64 UnpaidVatForints = 0;
    bool UnpaidCollected = false;
    qint64 Aossz = 0, Dohalap = 0, Tadomert = 0;   // net amounts of the summary, thousands
};
void ComputeVatCarryOver(TVatSettlementAmounts &amounts, const TVatCarryOverInput &in);

// The claim a return carries forward (thousands) and the period of that return.
struct TCarriedClaim {
    qint64 Amount = 0;
    QDate From, To;
    bool operator==(const TCarriedClaim &) const = default;
};
// The claim carried forward by the latest finished VAT list (or 0465 return) that ends before
// `periodFrom`, with its period; none without one (an earlier return that carried 0 carried 0:
// its claim is known).
std::optional<TCarriedClaim> LastCarriedClaim(mvdata::CompanyDatabase &db, const QDate &periodFrom);
// Its amount alone.
std::optional<qint64> LastCarriedVat(mvdata::CompanyDatabase &db, const QDate &periodFrom);

// The settlement of a register row written before the register kept the deduction (it holds 0
// there), from what it does keep: the claim carried in (the earlier return's, none without one),
// the tax of the period (amount 1, from the row's copy) and the claim it carried forward. The
// deduction is the whole claim carried in unless the row's own carried claim shows that less of
// it was used against a tax to pay (then what was used); the refund is what the claim lost
// beyond the deduction and what was carried forward. Fills amounts 0, 2, 3, 6 and 7 (amount 4,
// the unpaid invoices, stays as given).
void SettleOlderRegisterRow(TVatSettlementAmounts &amounts, std::optional<qint64> claimIn, qint64 carriedForward);

// An unpaid supplier invoice's VAT line.
struct TUnpaidInvoice {
    int EV = 0;
    QString NAPLOJEL, BIZONYSZAM, SZAMLASZAM;
    QDate TELJESKELT, AFADATUM;
    qint64 AFA_SZAZ = 0, NETTO = 0, AFAOSSZEG = 0, BRUTTO = 0;
};
// The VAT lines of the supplier invoices of the collection range that are not paid in full
// and not self-assessed. False with `error` when the query fails.
bool CollectUnpaidSupplierInvoices(const TAFAListaParameter &p, mvdata::CompanyDatabase &db, QList<TUnpaidInvoice> &out,
                                   QString *error);

// A voucher of the list.
struct TVatVoucherKey {
    int EV = 0;
    QString NAPLOJEL, BIZONYSZAM;
    bool operator==(const TVatVoucherKey &) const = default;
};
// The vouchers of the lines, each once, in the order of their first line.
QList<TVatVoucherKey> ListedVouchers(const QList<TVatListRow> &rows);

enum class TVatClosingResult { Closed, Locked, Failed };
// Closes the VAT of the vouchers with `closingDate`, in one transaction: a voucher already
// closed keeps its closing (a later list never takes over an earlier closing), a voucher
// another user has in edit refuses the whole closing (its key in *locked), and a failure
// leaves every voucher as it was.
TVatClosingResult CloseVatVouchers(mvdata::CompanyDatabase &db, const QList<TVatVoucherKey> &vouchers,
                                   const QDate &closingDate, QString *locked = nullptr);

// The vouchers a finished return closed are those whose closing date is its submission date
// and that have a VAT line whose date of the return's kind (0 performance, 1 VAT date) lies in
// its period. They get `newDate` as closing date (the empty date re-opens them), in one
// transaction; a voucher another user has in edit refuses the whole change (its key in
// *locked), and a failure leaves every voucher as it was. A voucher with a VAT line in one of
// the `kept` periods (each by its own date kind) keeps its closing.
struct TVatPeriod {
    int dateKind = 0;
    QDate from, to;
};
TVatClosingResult RestampVatClosing(mvdata::CompanyDatabase &db, int dateKind, const QDate &from, const QDate &to,
                                    const QDate &closedOn, const QDate &newDate, QString *locked = nullptr,
                                    const QList<TVatPeriod> &kept = {});

} // namespace reports
