#pragma once
// The consistency checks of the service module: orphans, master references, partner
// assignment, amounts and VAT, account numbers, voucher references and exchange rates.
//
// Every check writes its report through one interface (TCheckReport), a line at a time, and
// holds no widgets: the service dialog, the year-end wizard and the tests run the same code.
// A check that repairs gathers what it will change first and then writes it in one
// transaction; the report marks a row repaired only after the commit (otherwise it lists the row
// as found), and the service log receives the repair's lines before the commit and its
// confirmation after it. A repair that meets a problem rolls back whole and says where.
#include "platform/money.h"
#include "service/servicerepair.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>

class TDGear;
class TLogger;

namespace service {

// Where a check writes its report.
class TCheckReport {
public:
    virtual ~TCheckReport() = default;
    virtual void addLine(const QString &line) = 0;
};

// A report kept as a list of lines.
class TLinesReport : public TCheckReport {
public:
    void addLine(const QString &line) override { lines << line; }
    QStringList lines;
};

// The automatic corrections of the check page; all off unless the user checks them.
struct TCheckOptions {
    bool deleteOrphans = false;            // checks 1 and 2
    bool fixVatRates = false;              // check 11
    bool removeBrokenReferences = false;   // check 13
    bool fixCircularReferences = false;    // check 14
    bool repairForeignCurrency = false;    // check 15
};

// The vouchers a check lists for the user to open: a caption, the tab width and one line per
// voucher (year, journal code and voucher number first, separated by tabs).
struct TVoucherList {
    QString caption;
    int tabWidth = 40;
    QStringList lines;
};

// The parameters of the exchange-rate check.
struct TRateCheckParams {
    int Year = 0;
    QString Journal;
    bool Repair = false;
};

// The items of the check list, in order (index = check index).
QStringList CheckTitles();
// The number of checks RunCheck handles (0..14); the last item needs parameters.
constexpr int RunnableCheckCount = 15;
constexpr int RateCheckIndex = 15;

// The order one F9 pass runs the checked items in (indices of CheckTitles). Checks whose
// repairs feed others run first, so one pass leaves every row right: orphans are gone before
// anything reads them, node flags are fresh before the account numbers are judged, headers
// take their partner from their own lines (12) before settlement lines take the partner of
// the header they settle (3), references are mended (13, 14) before partners follow them, and
// foreign-currency lines and their rates (15, 16) and VAT rates (11) are repaired before the payable amounts and
// the VAT totals are worked out from them.
QList<int> CheckPassOrder();

// The parts of a listed voucher line: year, journal code and number; false unless the year is
// a whole number above 0 and both texts are non-empty.
bool ParseListedVoucher(const QString &Line, int &Year, QString &Journal, QString &Number);

// The new VAT rate derived from a VAT line whose VAT amount does not match its rate: the year's
// rate (classes S, M, L) within one percent of VAT / net, or for a line without VAT 0 when the
// net equals the gross (or both are 0); 99 when none fits, also for a net of 0 with VAT.
Money DeriveVatRate(Money Net, Money Gross, Money Vat, const QList<Money> &YearRates);

class TServiceChecks {
public:
    explicit TServiceChecks(TDGear &Gear);
    ~TServiceChecks();

    void setOptions(const TCheckOptions &Options) { m_options = Options; }
    const TCheckOptions &options() const { return m_options; }
    // The list of vouchers a check found (the dialog shows it; none set: nothing shown).
    void setVoucherListHandler(std::function<void(const TVoucherList &)> Handler) { m_listHandler = std::move(Handler); }
    // The service log the repairs and the VAT-line check write into (none: the company's
    // "Szerviz.log" through a logger of this object).
    void setServiceLog(TLogger *Log) { m_writer.setServiceLog(Log); }
    // Fixes the moment the report titles show (tests).
    void setClock(std::function<QDateTime()> Clock) { m_clock = std::move(Clock); }

    // Runs check Index (0..14) and writes its report; false for any other index (nothing
    // written), for a cancelled check and for a repair that failed.
    bool RunCheck(int Index, TCheckReport &Report);
    // Whether the last check run stopped on the user's cancel.
    bool wasCancelled() const { return m_cancelled; }

    bool CheckOrphanVouchers(TCheckReport &Report);
    bool CheckOrphanLines(TCheckReport &Report);
    bool AssignPartnersToLines(TCheckReport &Report);
    bool CheckPartnerReferences(TCheckReport &Report);
    bool CheckCurrencyReferences(TCheckReport &Report);
    bool RebuildChartNodes(TCheckReport &Report);
    bool CheckAccountNumbers(TCheckReport &Report);
    bool FixVatReturnRowCodes(TCheckReport &Report);
    bool RecomputePayableAmounts(TCheckReport &Report);
    bool CompareVatWithPostings(TCheckReport &Report);
    bool CheckVatLines(TCheckReport &Report);
    bool AssignPartnersToHeaders(TCheckReport &Report);
    bool CheckReferencedVouchers(TCheckReport &Report);
    bool FindCircularReferences(TCheckReport &Report);
    bool CheckForeignCurrencyVouchers(TCheckReport &Report);

    // The exchange-rate check of one journal and year (three passes); false when the repair of
    // a pass failed (that pass wrote nothing).
    bool RunRateCheck(TCheckReport &Report, const TRateCheckParams &Params);
    // The rate of one unit of Currency for the journal's rate column on Date; 0 when none.
    // A rate row without a unit (MENNYISEG 0) gives 0 with *NoUnit set.
    Money GetCheckRate(int Year, const QString &Journal, const QString &Currency, const QDate &Date, bool *NoUnit = nullptr);
    int CheckRateOfLines(TCheckReport &Report, const TRateCheckParams &Params);
    int CheckRateOfVatLines(TCheckReport &Report, const TRateCheckParams &Params);
    int CheckRateOfHeaders(TCheckReport &Report, const TRateCheckParams &Params);

    using RowChange = TRowChange;
    // Writes a repair's changes (see TRepairWriter::apply).
    bool applyChanges(const QList<RowChange> &Changes, const QString &Title, QString *Failure);

private:
    // " " and the refusal of the service's change now (nothing when it is granted).
    QString repairRefusalText() const;
    bool runOne(int Index, TCheckReport &Report);
    // Keeps, as what the change was decided from, that its row still meets Condition (on the
    // alias x, with Binds after the rowid) inside the write.
    void seeStillFound(RowChange &Change, const QString &Table, const QString &Condition, const QVariantList &Binds = {});
    struct RatePass;
    int checkRatePass(TCheckReport &Report, const TRateCheckParams &Params, const RatePass &Pass);
    QString titleLine(const QString &title) const;
    void startTitle(TCheckReport &Report, const QString &title) const;
    void showList(const TVoucherList &list);
    // A check that lists vouchers ends with the list, or with its closing lines when it found none.
    void endWithList(TCheckReport &Report, const TVoucherList &list, const QStringList &closing);
    TLogger &serviceLog();

    TDGear &m_gear;
    TCheckOptions m_options;
    std::function<void(const TVoucherList &)> m_listHandler;
    std::function<QDateTime()> m_clock;
    TRepairWriter m_writer;
    bool m_cancelled = false;
    bool m_rateRepairFailed = false;
};

} // namespace service
