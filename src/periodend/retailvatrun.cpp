/*
 * Computes the average VAT on retail sales for a year and turns the months of a run into vouchers
 * and printable pages. PrepareRetailVat normalizes and checks the request, sums the year's
 * purchases and sales by month and has ComputeRetailVat build the table. StoreRetailVat then
 * writes the monthly vouchers, but only from a result marked ReadyToStore, and the page functions
 * take their figures from that same result. Arrays of four run in the order low, middle, high rate
 * and tobacco in the settings, the table and the pages. In the table, rows 1 to 12 are the months
 * with running totals, row 0 carries the opening stock and row 13 the closing stock.
 */
#include "periodend/retailvatrun.h"

#include "periodend/settingstexts.h"
#include "periodend/vatapportionment.h"
#include "periodend/vatapportionmentposting.h"
#include "periodend/vatapportionmentrules.h"

#include "data/bizonylat.h"
#include "data/cegadatok.h"
#include "data/dgear.h"
#include "data/evadatok.h"
#include "data/ledger.h"
#include "platform/dates.h"
#include "platform/inifile.h"
#include "shell/appcontext.h"
#include "shell/conversions.h"
#include "shell/nametables.h"
#include "shell/settings.h"

#include <QSqlQuery>

namespace periodend {

namespace {

// Goes both into AUTOMATA of the voucher header and into the ReplaceMonthVouchers call in
// StoreRetailVat, so the two places have to keep using the same value.
constexpr int RetailAutomatic = 12;
const QString kKonyveles = QStringLiteral("KONYVELES");
// The position in this array is the class index of the stock arrays, so reordering the keys would
// load saved stocks into the wrong class.
const char *const kStockKeys[4] = {"AlapAFAs", "KozepAFAs", "MagasAFAs", "Dohany"};

// The text keys of the KONYVELES section with their fields, for reading and writing alike.
template <class V> void textFields(V &v, TRetailVatSettings &s)
{
    // `v` is either the settings reader, which fills the field behind the reference, or the
    // writer, which stores it. One list for both directions keeps the keys from drifting apart; a
    // renamed key would no longer find the value in files saved earlier.
    v(kKonyveles, QStringLiteral("BeszBolti"), s.ShopPurchaseAccount);
    v(kKonyveles, QStringLiteral("BeszDohany"), s.TobaccoPurchaseAccount);
    v(kKonyveles, QStringLiteral("EladBolti"), s.ShopSalesAccount);
    v(kKonyveles, QStringLiteral("EladDohany"), s.TobaccoSalesAccount);
    v(kKonyveles, QStringLiteral("FizAFA"), s.VatPayableAccount);
    v(kKonyveles, QStringLiteral("NaploJel"), s.Journal);
    v(kKonyveles, QStringLiteral("BizSzam"), s.Prefix);
    v(kKonyveles, QStringLiteral("KtsgViselo"), s.CostBearer);
    v(kKonyveles, QStringLiteral("FizAFASzoveg"), s.Text);
}

// Brings the settings to the form the checks, queries and vouchers rely on: texts trimmed, journal
// and prefix also in upper case, and a coefficient of at least 1. A coefficient of 0.85 becomes 1,
// while 1.12 stays as it is. Works on a copy, so the caller's settings keep what was typed.
TRetailVatSettings NormalizedSettings(const TRetailVatSettings &in)
{
    TRetailVatSettings s = in;
    for (QString *t : {&s.ShopPurchaseAccount, &s.TobaccoPurchaseAccount, &s.ShopSalesAccount, &s.TobaccoSalesAccount,
                       &s.VatPayableAccount, &s.CostBearer, &s.Text})
        *t = t->trimmed();
    s.Journal = s.Journal.trimmed().toUpper();
    s.Prefix = s.Prefix.trimmed().toUpper();
    if (s.Coefficient < Money::fromInt(1)) s.Coefficient = Money::fromInt(1);
    return s;
}

// The vouchers of the year not reversed whose posting lines touch one of the two accounts
// (or an account beginning with one of them); `row` gets each of their VAT lines with the
// voucher's year and performance date.
reports::TSqlText VatLinesOfVouchersOn(int year, const QString &account1, const QString &account2)
{
    // The posting lines are tested with EXISTS instead of a join, because a voucher with three
    // matching posting lines would otherwise return each of its VAT lines three times and triple
    // the gross sums. The join to the VAT lines is an inner one, so a voucher without any yields
    // no row.
    reports::TSqlText q;
    q.t("SELECT FEJ.EV, FEJ.TELJESKELT, AFA.AFATIPUS, AFA.AFA_SZAZ, AFA.BRUTTO FROM ").t(reports::Table("BizonylatFej"))
        .t(" FEJ JOIN ").t(reports::Table("BizonylatAFAK"))
        .t(" AFA ON AFA.EV = FEJ.EV AND AFA.NAPLOJEL = FEJ.NAPLOJEL AND AFA.BIZONYSZAM = FEJ.BIZONYSZAM")
        .t(" WHERE FEJ.STORNO = 0 AND FEJ.TELJESKELT BETWEEN ").d(QDate(year, 1, 1)).t(" AND ").d(QDate(year, 12, 31))
        .t(" AND EXISTS (SELECT 1 FROM ").t(reports::Table("BizonylatTetelek"))
        .t(" TETEL WHERE TETEL.EV = FEJ.EV AND TETEL.NAPLOJEL = FEJ.NAPLOJEL AND TETEL.BIZONYSZAM = FEJ.BIZONYSZAM AND (");
    // Builds four conditions joined by OR, each of the two accounts against both TARTOZIK and
    // KOVETEL; `first` keeps the OR away from the opening parenthesis. The first parenthesis
    // appended after the loop closes this group and the second closes the EXISTS.
    bool first = true;
    for (const char *side : {"TETEL.TARTOZIK", "TETEL.KOVETEL"})
        for (const QString &account : {account1, account2}) {
            if (!first) q.t(" OR ");
            first = false;
            q += reports::LikePrefix(QString::fromLatin1(side), account);
        }
    q.t(")) ORDER BY FEJ.EV, FEJ.NAPLOJEL, FEJ.BIZONYSZAM");
    return q;
}

// The purchase vouchers of the period, not reversed, with the gross amounts by class of their
// VAT lines whose own performance date lies in the period.
bool ReadDetails(const QDate &from, const QDate &to, const TRetailVatSettings &s, const TEvAdatok &rules,
                 TRetailVatRunResult &result)
{
    reports::TSqlText q;
    // The date limit on the VAT lines stands in the join condition, not in WHERE. With the LEFT
    // JOIN this keeps a voucher whose VAT lines all fall outside the period, as one row with null
    // VAT columns; in WHERE the same limit would drop that voucher from the list.
    q.t("SELECT FEJ.EV, FEJ.NAPLOJEL, FEJ.BIZONYSZAM, FEJ.SZAMLASZAM, FEJ.TELJESKELT, AFA.EV, AFA.AFATIPUS, AFA.AFA_SZAZ, AFA.BRUTTO FROM ")
        .t(reports::Table("BizonylatFej")).t(" FEJ LEFT JOIN ").t(reports::Table("BizonylatAFAK"))
        .t(" AFA ON AFA.EV = FEJ.EV AND AFA.NAPLOJEL = FEJ.NAPLOJEL AND AFA.BIZONYSZAM = FEJ.BIZONYSZAM AND AFA.TELJESKELT BETWEEN ")
        .d(from).t(" AND ").d(to).t(" WHERE FEJ.STORNO = 0 AND FEJ.TELJESKELT BETWEEN ").d(from).t(" AND ").d(to)
        .t(" AND EXISTS (SELECT 1 FROM ").t(reports::Table("BizonylatTetelek"))
        .t(" TETEL WHERE TETEL.EV = FEJ.EV AND TETEL.NAPLOJEL = FEJ.NAPLOJEL AND TETEL.BIZONYSZAM = FEJ.BIZONYSZAM AND (");
    bool first = true;
    for (const char *side : {"TETEL.TARTOZIK", "TETEL.KOVETEL"})
        for (const QString &account : {s.ShopPurchaseAccount, s.TobaccoPurchaseAccount}) {
            if (!first) q.t(" OR ");
            first = false;
            q += reports::LikePrefix(QString::fromLatin1(side), account);
        }
    q.t(")) ORDER BY FEJ.EV, FEJ.NAPLOJEL, FEJ.BIZONYSZAM");
    return ForEachCompanyRow(q, [&](const QSqlQuery &row) {
        const int year = row.value(0).toInt();
        const QString journal = row.value(1).toString(), number = row.value(2).toString();
        QVector<TRetailVatDetailRow> &rows = result.Details;
        // Starts a new detail row when year, journal or number differs from the last one appended.
        // Comparing with the last row alone is enough because the query is ordered by these three
        // columns; without that order a voucher could appear several times. A voucher with three
        // VAT lines returns three rows here and ends up as one detail row.
        if (rows.isEmpty() || rows.last().Year != year || rows.last().Journal != journal || rows.last().Number != number) {
            TRetailVatDetailRow r;
            r.Year = year;
            r.Journal = journal;
            r.Number = number;
            r.ExternalNumber = row.value(3).toString();
            r.Performance = mv::dateFromDbText(row.value(4).toString());
            rows.append(r);
        }
        if (row.value(5).isNull()) return;   // a voucher without VAT lines in the period
        TRetailVatDetailRow &r = rows.last();
        const int lineYear = row.value(5).toInt();
        // The regime is looked up for the first day of the voucher's performance month, as
        // PrepareRetailVat does for the purchases, so that a VAT line gets the same tobacco type
        // in the list and in the computation. The rates themselves go by the year of the VAT line.
        const QDate month(r.Performance.year(), r.Performance.month(), 1);
        const auto rule = SpecialVatRules().Find(lineYear, rules.IsEuVatRegime(month));
        TRetailVatRates rates{rules.GetVatRate(lineYear, u'S'), rules.GetVatRate(lineYear, u'M'), rules.GetVatRate(lineYear, u'L'),
                              rule ? QString::number(rule->TobaccoType) : QString()};
        // The database holds rates and amounts as whole numbers in Money's own units, hence
        // fromUnits without any scaling. A negative class means the line belongs to none of the
        // four columns, and its gross amount is left out.
        const int cls = RetailPurchaseClass(row.value(6).toString(), Money::fromUnits(row.value(7).toLongLong()), rates);
        if (cls >= 0) r.Gross[size_t(cls)] += Money::fromUnits(row.value(8).toLongLong());
    });
}

QString Ft(Money value) { return FormatAmount(QStringLiteral(" Ft"), true, value); }
QString Share(Money value) { return FormatAmountWithDigits(QString(), true, value, true); }
QString RateLabel(Money rate) { return FormatAmount(QStringLiteral("%"), true, rate) + QStringLiteral(" ÁFA :"); }
Money Sum(const TRetailAmounts &a) { return a[0] + a[1] + a[2] + a[3]; }

} // namespace

// The file name is appended directly, so companyPath has to end with its separator already.
QString RetailVatSettingsPath(const QString &companyPath) { return companyPath + QStringLiteral("BoltiAranyositas.ini"); }

// A missing or blank amount falls back to a default: zero for the stocks, and the initial value of
// TRetailVatSettings for the coefficient and the agricultural VAT. A load problem is reported only
// through `error`; the function still returns settings, so the caller has to look at `error` to
// tell the cases apart. The values come back as stored, since trimming and the lower limit of the
// coefficient are applied later by NormalizedSettings.
TRetailVatSettings LoadRetailVatSettings(const QString &companyPath, QString *error)
{
    IniFile ini;
    LoadSettingsFile(ini, RetailVatSettingsPath(companyPath), error);
    TRetailVatSettings s;
    TSettingsTextReader text(ini);
    textFields(text, s);
    auto amount = [&](const char *section, const char *key, Money def) {
        const QString t = ini.readString(QLatin1String(section), QLatin1String(key));
        return t.trimmed().isEmpty() ? def : TextToCurrency(t);
    };
    for (int c = 0; c < 4; ++c) {
        s.OpeningStock[size_t(c)] = amount("NYITOKESZLET", kStockKeys[c], Money());
        s.ClosingStock[size_t(c)] = amount("ZAROKESZLET", kStockKeys[c], Money());
    }
    s.Coefficient = amount("SZAMITAS", "Koefficiens", s.Coefficient);
    s.AgriculturalVat = amount("SZAMITAS", "MgKompAFA", s.AgriculturalVat);
    return s;
}

// Loads the present file first and then overwrites its own keys, so that other entries in it are
// carried along into the save. The settings are written as given, without normalizing them.
bool SaveRetailVatSettings(const QString &companyPath, TDataChange change, const TRetailVatSettings &s, QString *error)
{
    IniFile ini;
    LoadSettingsFile(ini, RetailVatSettingsPath(companyPath), nullptr);
    // textFields takes its fields by non-const reference because the reader fills them, so the
    // writer needs a modifiable copy of the const settings.
    TRetailVatSettings copy = s;
    TSettingsTextWriter text(ini);
    textFields(text, copy);
    for (int c = 0; c < 4; ++c) {
        ini.writeString(QStringLiteral("NYITOKESZLET"), QLatin1String(kStockKeys[c]), FormatAmount(QString(), true, s.OpeningStock[size_t(c)]));
        ini.writeString(QStringLiteral("ZAROKESZLET"), QLatin1String(kStockKeys[c]), FormatAmount(QString(), true, s.ClosingStock[size_t(c)]));
    }
    ini.writeString(QStringLiteral("SZAMITAS"), QStringLiteral("Koefficiens"), Share(s.Coefficient));
    ini.writeString(QStringLiteral("SZAMITAS"), QStringLiteral("MgKompAFA"), FormatAmount(QString(), true, s.AgriculturalVat));
    return SaveSettingsFile(ini, change, error);
}

// Returns the first failure as message number, detail text and the field concerned; an empty
// result means the request passed. Because it normalizes first, an account of blanks only counts
// as missing. Cost bearer and line text may stay empty. The order of the two dates is not checked
// here, since PrepareRetailVat has already swapped them if needed.
TRetailVatCheck CheckRetailVatRequest(const TRetailVatRequest &request)
{
    const TRetailVatSettings s = NormalizedSettings(request.Settings);
    if (!request.From.isValid() || !request.To.isValid()) return {9101, QString(), TRetailVatField::DateFrom};
    // The entries hold references to the strings of `s`, so `s` must outlive this array. The order
    // of the entries decides which missing account is reported first.
    const struct { const QString &account; const char *detail; TRetailVatField field; } accounts[] = {
        {s.ShopPurchaseAccount, "(Bolti árubeszerzés számla)", TRetailVatField::ShopPurchase},
        {s.TobaccoPurchaseAccount, "(Adójegyes dohányáru árubeszerzés számla)", TRetailVatField::TobaccoPurchase},
        {s.ShopSalesAccount, "(Bolti értékesítés számla)", TRetailVatField::ShopSales},
        {s.TobaccoSalesAccount, "(Adójegyes dohányáru értékesítés számla)", TRetailVatField::TobaccoSales},
        {s.VatPayableAccount, "(Fizetendő ÁFA számla)", TRetailVatField::VatPayable}};
    for (const auto &a : accounts)
        if (a.account.isEmpty()) return {1851, QString::fromUtf8(a.detail), a.field};
    if (s.Journal.isEmpty()) return {1204, QString(), TRetailVatField::Journal};
    if (s.Prefix.isEmpty()) return {1831, QString(), TRetailVatField::Prefix};
    // Stocks, rates and running totals belong to one year, so a period from December to January is
    // refused and has to be run as two.
    if (request.From.year() != request.To.year()) return {3101, QString(), TRetailVatField::DateFrom};
    return {};
}

// Turns the question round: the settings are open as long as the year has no voucher under this
// journal and prefix. Both are passed on as given, without the trimming and upper-casing of
// NormalizedSettings.
bool RetailVatSettingsEditable(int year, const QString &journal, const QString &prefix)
{
    return !PrefixVouchersExist(year, journal, prefix);
}

// Does everything up to the write and stores nothing itself. Each early return leaves ReadyToStore
// unset, so StoreRetailVat does nothing with such a result. The steps depend on their order: the
// check supplies the year and months, the source mark has to precede the reads, and the table
// needs the complete sums.
TRetailVatRunResult PrepareRetailVat(const TRetailVatRequest &in)
{
    TRetailVatRequest request = in;
    // Dates entered the wrong way round are exchanged, so 31 March to 1 January runs as January to
    // March. Invalid dates are left alone for the check to report.
    if (request.To.isValid() && request.From.isValid() && request.To < request.From) std::swap(request.From, request.To);
    TRetailVatRunResult result;
    result.Settings = NormalizedSettings(request.Settings);
    const TRetailVatSettings &s = result.Settings;
    if (!BeginSpecialVatRun(result, [&] { return CheckRetailVatRequest(request); }, request.From, request.To)) return result;
    const int year = result.Year;
    const TEvAdatok &rules = CompanyYearRules();
    // Marked before anything is read: a change from here on is found by the write.
    if (!ReadSpecialVatSourceMark(year, result.Sources)) {
        RefuseWithDatabaseError(result);
        return result;
    }
    // Each month of the run needs a rule, as the regime may differ between months of one year. The
    // run ends here with the reason in Detail, before anything is computed; StoreRetailVat later
    // takes the VAT type of its vouchers from such a rule.
    for (int m = result.FirstMonth; m <= result.LastMonth; ++m) {
        if (!SpecialVatRules().Find(year, rules.IsEuVatRegime(QDate(year, m, 1)))) {
            result.Detail = QStringLiteral("A(z) %1. évre nincsenek bolti átlag ÁFA szabályok.").arg(year);
            return result;
        }
    }
    TRetailVatInput input;
    input.Rates.Low = rules.GetVatRate(year, u'S');
    input.Rates.Middle = rules.GetVatRate(year, u'M');
    input.Rates.High = rules.GetVatRate(year, u'L');
    input.OpeningStock = s.OpeningStock;
    input.ClosingStock = s.ClosingStock;
    input.Coefficient = s.Coefficient;
    result.Rates = input.Rates;

    // Purchases by class and sales, each in the month of its voucher's performance date.
    bool anyPurchase = false;
    // Reads the whole year, not only the months of the run, because each month's figures build on
    // those before it. Purchases and Sales are indexed from 0, the table rows from 1: a voucher
    // performed on 15 March goes into Purchases[2] and shows up in row 3. anyPurchase is set
    // before the date and class tests, so a VAT line that fits no class still counts as a purchase
    // found.
    const bool purchasesRead = ForEachCompanyRow(
        VatLinesOfVouchersOn(year, s.ShopPurchaseAccount, s.TobaccoPurchaseAccount), [&](const QSqlQuery &row) {
            anyPurchase = true;
            const QDate date = mv::dateFromDbText(row.value(1).toString());
            if (!date.isValid() || date.year() != year) return;
            const auto rule = SpecialVatRules().Find(row.value(0).toInt(), rules.IsEuVatRegime(QDate(year, date.month(), 1)));
            TRetailVatRates rates = input.Rates;
            rates.TobaccoVatType = rule ? QString::number(rule->TobaccoType) : QString();
            const int cls = RetailPurchaseClass(row.value(2).toString(), Money::fromUnits(row.value(3).toLongLong()), rates);
            if (cls >= 0) input.Purchases[size_t(date.month() - 1)][size_t(cls)] += Money::fromUnits(row.value(4).toLongLong());
        });
    // Sales are summed by month only, without looking at the rate of the VAT line; the split into
    // classes appears later, in SalesByClass of the table.
    const bool salesRead = ForEachCompanyRow(
        VatLinesOfVouchersOn(year, s.ShopSalesAccount, s.TobaccoSalesAccount), [&](const QSqlQuery &row) {
            const QDate date = mv::dateFromDbText(row.value(1).toString());
            if (date.isValid() && date.year() == year) input.Sales[size_t(date.month() - 1)] += Money::fromUnits(row.value(4).toLongLong());
        });
    // Tested before anyPurchase, since a failed read also leaves that flag false and would
    // otherwise be reported as a year without purchases.
    if (!purchasesRead || !salesRead) {
        RefuseWithDatabaseError(result);
        return result;
    }
    if (!anyPurchase) {
        result.Refuse(1852);
        return result;
    }
    result.Table = ComputeRetailVat(input);
    if (!result.Table.Ok) {
        result.Refuse(9005);
        return result;
    }
    result.Detailed = request.Detailed;
    if (request.Detailed && !ReadDetails(request.From, request.To, s, rules, result)) {
        RefuseWithDatabaseError(result);
        return result;
    }

    TSzamlaTukorRecord sales;
    ReadAccountRecord(year, s.ShopSalesAccount, sales);
    // The record's number must equal the configured account and must not be a node of the chart of
    // accounts. The queries match accounts by prefix, so a shorter number can work for reading and
    // still be unusable for posting.
    result.SalesAccountPostable = sales.SZAMLASZAM.trimmed() == s.ShopSalesAccount && !sales.CSOMOPONT;
    if (!result.SalesAccountPostable) {
        // Posted is set here although no voucher is written. ReadyToStore stays false, so the
        // computed table remains available for the pages, and these print a note that automatic
        // posting is not possible.
        result.Posted = true;
        return result;
    }
    result.ReadyToStore = true;
    return result;
}

// Hands ReplaceMonthVouchers a callback that fills the voucher of one month, and passes on the
// source mark taken by PrepareRetailVat, which ties the write to the data the table was computed
// from. A result that is not ready is left untouched.
void StoreRetailVat(TRetailVatRunResult &result)
{
    if (!result.ReadyToStore) return;
    const int year = result.Year;
    const TRetailVatSettings &s = result.Settings;
    const TEvAdatok &rules = CompanyYearRules();
    result.TakeWrite(ReplaceMonthVouchers(
        year, s.Journal, s.Prefix, result.FirstMonth, result.LastMonth, QStringLiteral("BOLTIARANY"), RetailAutomatic,
        [&](int m, TBizonylat &voucher) {
            const Money due = result.Table.Rows[size_t(m)].VatDue;
            // A month with nothing due returns false and leaves the voucher unfilled.
            if (due.isZero()) return false;
            const QDate last = LastDayOfMonth(year, m);
            TBizonylatFejRecord h;
            TBizonylatFejek::ClearRecord(h);
            h.EV = int16_t(year);
            h.NAPLOJEL = s.Journal;
            // The number is the prefix with the month in two digits, so prefix BA gives BA03 for
            // March. The month is therefore part of the voucher's identity within year and
            // journal.
            h.BIZONYSZAM = s.Prefix + PadNumber(m, 2, u'0');
            h.BIZONYKELT = h.TELJESKELT = h.AFADATUM = h.FIZETHATAR = h.LEZARAS = last;
            h.AUTOMATA = RetailAutomatic;
            TKontirBuffer posting;
            TBizonylatTetelRecord line;
            TBizonylatTetelek::ClearRecord(line);
            // Posting lines carry positive amounts, so the sign decides the sides. With 12 000
            // due, the sales account goes to TARTOZIK and the VAT payable account to KOVETEL; with
            // -3 000 the accounts change places and the line shows 3 000.
            line.TARTOZIK = due.isNegative() ? s.VatPayableAccount : s.ShopSalesAccount;
            line.KOVETEL = due.isNegative() ? s.ShopSalesAccount : s.VatPayableAccount;
            line.FORINTOSSZ = line.DEVIZAOSSZ = line.DEVIZAOSZ2 = due.abs();
            line.KTSGVISELO = s.CostBearer;
            line.SZOVEG = s.Text;
            posting.Add(line);
            TAFAKepBuffer vat;
            TBizonylatAFARecord v;
            TBizonylatAFAk::ClearRecord(v);
            v.TELJESKELT = h.TELJESKELT;
            v.AFADATUM = h.AFADATUM;
            v.AFA_SZAZ = Money::fromInt(99);
            const auto rule = SpecialVatRules().Find(year, rules.IsEuVatRegime(last));
            TAFATipusRecord type;
            rules.ReadVatType(year, rule->ShopAverageType, type);
            v.AFATIPUS = int16_t(rule->ShopAverageType);
            v.AFABEVSOR = type.BEVSOR;
            // Unlike the posting line, the VAT line keeps the sign, so a month with -3 000 due
            // stores -3 000 here.
            v.AFAOSSZEG = v.DEVAFAOSSZ = due;
            vat.Add(v);
            voucher.SetHeader(h);
            voucher.SetPostingLines(posting);
            voucher.SetVatLines(vat);
            return true;
        },
        &result.Sources));
}

// Computes and stores in one call. A refused or unpostable result passes through StoreRetailVat
// unchanged, so the caller reads the outcome from the returned result in every case.
TRetailVatRunResult RunRetailVat(const TRetailVatRequest &request)
{
    TRetailVatRunResult result = PrepareRetailVat(request);
    StoreRetailVat(result);
    return result;
}

// ---- Derivation page ----------------------------------------------------------------------

TRetailVatPageContext RetailVatPageContextOfCompany()
{
    TRetailVatPageContext c;
    // Assigns only the base class part, leaving the member that the retail context adds to be set
    // on the next line.
    static_cast<TSpecialVatPageContext &>(c) = SpecialVatPageContextOfCompany();
    c.TextLayout = SetupData().Karakteres;
    return c;
}

// Builds the page as a list of drawing commands, where a font command applies to the texts after
// it, so the order of the lines matters. The month is limited to 1 to 12, which keeps the row
// before it within the table: for January that is row 0 with the opening stock.
QStringList RetailVatDerivationPage(const TRetailVatRunResult &run, int month, const TRetailVatPageContext &context)
{
    const int m = std::clamp(month, 1, 12);
    const TRetailVatRow &row = run.Table.Rows[size_t(m)];
    const TRetailVatRow &prev = run.Table.Rows[size_t(m - 1)];
    const TRetailVatRow &opening = run.Table.Rows[0];
    const TRetailVatRow &closing = run.Table.Rows[13];
    const TRetailVatSettings &s = run.Settings;
    const bool text = context.TextLayout;
    // Picks between the two layouts: the first value is the position on the graphic page, the
    // second the one on the text page.
    auto y = [text](int graphic, int raw) { return text ? raw : graphic; };
    // The position is padded to four characters and used for both ends, so 730 gives "line=  20;
    // 730;2080; 730;1;".
    auto line = [](int yy) { return QStringLiteral("line=  20;%1;2080;%1;1;").arg(yy, 4); };

    QStringList p = DerivationPageHead(
        QStringLiteral("Bolti átlag ÁFA számítás levezetése"), run.Year, m, context.CompanyName, context.TaxNumber,
        QStringLiteral("Számítás beállítások:"),
        {{QStringLiteral("Bolti árubeszerzés fők. számlaszáma:"), s.ShopPurchaseAccount},
         {QStringLiteral("Adójegyes dohányáru fők. számlaszáma:"), s.TobaccoPurchaseAccount},
         {QStringLiteral("Bolti értékesítés fők. számlaszáma:"), s.ShopSalesAccount},
         {QStringLiteral("Adójegyes dohányáru fők. számlaszáma:"), s.TobaccoSalesAccount},
         {QStringLiteral("Fizetendő ÁFA fők. számlaszáma:"), s.VatPayableAccount}});
    // Drops trailing zeros and then a bare decimal point, and shows a decimal comma: 1.1500
    // becomes 1,15 and 1.0000 becomes 1. The point has to go after the zeros, because only then is
    // it the last character.
    QString coefficient = s.Coefficient.toPlainString(4);
    while (coefficient.endsWith(u'0')) coefficient.chop(1);
    if (coefficient.endsWith(u'.')) coefficient.chop(1);
    p << PageTextLine(1000, 600, "Left", QStringLiteral("Árrésmódosító koefficiens : ") + coefficient.replace(u'.', u','))
      << QStringLiteral("Line=  20; 650;2080;650;1;") << QStringLiteral("setfont=Times New Roman;10;Normal");

    const QString labels[4] = {RateLabel(run.Rates.Low), RateLabel(run.Rates.Middle), RateLabel(run.Rates.High),
                               QStringLiteral("Adójegyes:")};
    // A block of four class rows: labels at x 280, values at the given columns.
    auto classRows = [&](const int (&ys)[4]) {
        for (int c = 0; c < 4; ++c) p << PageTextLine(280, ys[c], "Right", labels[c]);
    };
    // Prints four class values at one x position. A totalY of 0 means no total line, and `shares`
    // switches from amounts in Ft to the share format.
    auto column = [&](int x, const int (&ys)[4], const TRetailAmounts &values, int totalY, bool shares = false) {
        for (int c = 0; c < 4; ++c) p << PageTextLine(x, ys[c], "Right", shares ? Share(values[size_t(c)]) : Ft(values[size_t(c)]));
        if (totalY > 0) p << PageTextLine(x, totalY, "Right", Ft(Sum(values)));
    };

    // Stock.
    const int stockY[4] = {y(740, 740), y(790, 780), y(840, 820), y(890, 860)};
    p << line(y(730, 740)) << PageTextLine(600, y(680, 700), "Right", QStringLiteral("Nyitó készlet adatok"));
    classRows(stockY);
    column(600, stockY, opening.Purchases, 0);
    // The closing stock belongs to the end of the year, so only the December page shows it.
    if (m == 12) {
        p << PageTextLine(1150, y(680, 700), "Right", QStringLiteral("Záró készlet adatok"));
        column(1150, stockY, closing.Purchases, 0);
    }

    // Purchases.
    const int buyY[4] = {y(1020, 1060), y(1070, 1100), y(1120, 1140), y(1170, 1180)};
    const int buyTotal = y(1240, 1220), buyHead = y(960, 1020);
    p << line(y(1010, 1060));
    classRows(buyY);
    p << line(y(1220, 1220)) << PageTextLine(280, buyTotal, "Right", QStringLiteral("Összesen:"));
    // The rows hold running totals, so the month's own purchases are the difference from the row
    // before. With 300 000 up to February and 420 000 up to March, March shows 120 000. For
    // January the previous row is the opening stock, which is why that column then gets a
    // different heading.
    TRetailAmounts monthly{};
    for (int c = 0; c < 4; ++c) monthly[size_t(c)] = row.Purchases[size_t(c)] - prev.Purchases[size_t(c)];
    p << PageTextLine(600, buyHead, "Right", m == 1 ? QStringLiteral("Évnyitó adatok") : QStringLiteral("Előző időszak beszerzései"));
    column(600, buyY, prev.Purchases, buyTotal);
    p << PageTextLine(1050, buyHead, "Right", QStringLiteral("Tárgyhavi beszerzések"));
    column(1050, buyY, monthly, buyTotal);
    p << PageTextLine(1500, buyHead, "Right", QStringLiteral("Göngyölt beszerzések"));
    column(1500, buyY, row.Purchases, buyTotal);
    p << PageTextLine(1950, buyHead, "Right", QStringLiteral("Részarány"));
    column(1950, buyY, row.Shares, 0, true);

    // Sales.
    const int saleHead = y(1350, 1380), saleY = y(1420, 1420);
    p << PageTextLine(600, saleHead, "Right", QStringLiteral("Előző időszak értékesítései"))
      << PageTextLine(1050, saleHead, "Right", QStringLiteral("Tárgyhavi értékesítések"))
      << PageTextLine(1500, saleHead, "Right", QStringLiteral("Göngyölt értékesítések")) << line(y(1400, 1420))
      << PageTextLine(600, saleY, "Right", Ft(prev.Sales)) << PageTextLine(1050, saleY, "Right", Ft(row.Sales - prev.Sales))
      << PageTextLine(1500, saleY, "Right", Ft(row.Sales));

    // Sales and VAT by class.
    const int splitY[4] = {y(1570, 1560), y(1620, 1600), y(1670, 1640), y(1720, 1680)};
    const int splitTotal = y(1790, 1720), splitHead = y(1500, 1520);
    p << line(y(1550, 1560));
    classRows(splitY);
    p << line(y(1770, 1720)) << PageTextLine(280, splitTotal, "Right", QStringLiteral("Összesen:"));
    p << PageTextLine(600, splitHead, "Right", QStringLiteral("Göngyölt értékesítés megosztása"));
    column(600, splitY, row.SalesByClass, splitTotal);
    p << PageTextLine(1050, splitHead, "Right", QStringLiteral("Értékesítés ÁFA (koeff. korr.)"));
    column(1050, splitY, row.VatByClass, splitTotal);

    // The tobacco correction factor.
    p << PageTextLine(40, 1900, "Left", QStringLiteral("Adójegyes beszerzések miatti korrekciós tényező levezetése"));
    // Both branches print the same formula as a fraction. The graphic layout centres the remaining
    // factors beside the fraction line, while the text layout puts the two parts in parentheses
    // and continues on the upper row. The font is underlined for the result alone and set back
    // afterwards, as the totals below would inherit it.
    if (!text) {
        p << PageTextLine(100, 1960, "Left", QStringLiteral("Adój. nyitó készl. + Adój. beszerzés - Adój. záró készlet"))
          << QStringLiteral("Line=  80;2010; 900;2010;1;")
          << PageTextLine(100, 2030, "Left", QStringLiteral("Bolti nyitó készlet + Bolti beszerzés - Bolti záró készlet"))
          << PageTextLine(950, 1985, "Left", QStringLiteral("* Bolti bevétel * (ÁFA tartalom % / 100) = "))
          << QStringLiteral("setfont=Times New Roman;10;UnderLine") << PageTextLine(1600, 1985, "Left", Share(row.TobaccoRatio))
          << QStringLiteral("setfont=Times New Roman;10;Normal");
    } else {
        p << PageTextLine(100, 1960, "Left", QStringLiteral("(Adój. nyitó készl. + Adój. beszerzés - Adój. záró készlet)"))
          << QStringLiteral("Line=  80;2000;1000;2000;1")
          << PageTextLine(100, 2000, "Left", QStringLiteral("(Bolti nyitó készlet + Bolti beszerzés - Bolti záró készlet)"))
          << QStringLiteral("text= 1020;1960;Left;* Bolti bevétel * (ÁFA tartalom % / 100) = ")
          << QStringLiteral("setfont=Times New Roman;10;UnderLine") << PageTextLine(1680, 1960, "Left", Share(row.TobaccoRatio))
          << QStringLiteral("setfont=Times New Roman;10;Normal");
    }

    // Totals.
    const QList<QPair<QString, Money>> totals = {{QStringLiteral("Összes göngyölt ÁFA:"), Sum(row.VatByClass)},
                                                 {QStringLiteral("Eddig kimutatott ÁFA:"), prev.VatShown},
                                                 {QStringLiteral("Adójegyes besz. miatt ÁFA csökkenés:"), row.TobaccoReduction},
                                                 {QStringLiteral("Tárgyhavi fizetendő ÁFA:"), row.VatDue}};
    // The four lines start at 2150 and end at 2300 in steps of 50 on the graphic page; on the text
    // page they run from 2140 to 2260 in steps of 40.
    int ty = y(2150, 2140);
    for (const auto &[label, value] : totals) {
        p << PageTextLine(40, ty, "Left", label) << PageTextLine(1000, ty, "Right", Ft(value));
        ty += text ? 40 : 50;
    }
    if (!run.SalesAccountPostable)
        p << PageTextLine(40, 2500, "Left", QStringLiteral("Hibás vagy csomóponti főkönyvi szám miatt automatikusan nem könyvelhető!"));
    p << DerivationPageFoot(context.MadeOn);
    return p;
}

// Each month contributes its derivation page, followed by its own voucher list if details were
// requested. The list gets a fresh printer per month, so its pages can be copied over completely
// without repeating those of earlier months.
void AddRetailVatPages(const TRetailVatRunResult &run, const TRetailVatPageContext &context, TDocumentPages &document)
{
    for (int m = run.FirstMonth; m <= run.LastMonth; ++m) {
        document.AddPage(RetailVatDerivationPage(run, m, context));
        if (!run.Detailed) continue;
        TListPrinter printer;
        printer.SetGraphicMode(!context.TextLayout);
        PrintRetailVatDetails(run, m, context, printer);
        for (int i = 0; i < printer.Document.PageCount(); ++i) document.AddPage(printer.Document.Page(i));
    }
}

// Fills a template whose detail band is printed once per voucher and whose summary band closes the
// list. run.Details covers the whole period, so the month is picked out here. A month without
// vouchers still gets a page with the heading and zero totals.
void PrintRetailVatDetails(const TRetailVatRunResult &run, int month, const TRetailVatPageContext &context,
                           TListPrinter &printer)
{
    auto percent = [](Money rate) { return FormatAmount(QStringLiteral("%"), false, rate); };
    QStringList t;
    t << QStringLiteral("setfont=Times New Roman;14;Bold")
      << (context.TextLayout ? QStringLiteral("text=1050;60;Center;Bolti átlag ÁFA számítás részletezés")
                             : QStringLiteral("text=1050;70;Center;Bolti átlag ÁFA számítás részletezés"))
      << QStringLiteral("text=1050;140;Center;%1. %2 hónapra").arg(run.Year).arg(MonthName(month))
      << QStringLiteral("setfont=Arial;10;Normal") << QStringLiteral("text=40;220;Left;Cégnév:")
      << QStringLiteral("text=250;220;Left;") + context.CompanyName << QStringLiteral("text=40;260;Left;Adószám:")
      << QStringLiteral("text=250;260;Left;") + TaxNumberText(context.TaxNumber);
    t << DerivationPageFoot(context.MadeOn);
    t << QStringLiteral("setfont=Arial;9;Bold") << QStringLiteral("text=40;380;Left;Év") << QStringLiteral("text=140;380;Left;Napló")
      << QStringLiteral("text=250;380;Left;Biz.szám") << QStringLiteral("text=460;380;Left;E.biz.szám")
      << QStringLiteral("text=680;380;Left;Teljesítés") << QStringLiteral("text=1160;380;Right;") + percent(run.Rates.Low)
      << QStringLiteral("text=1460;380;Right;") + percent(run.Rates.Middle)
      << QStringLiteral("text=1760;380;Right;") + percent(run.Rates.High) << QStringLiteral("text=2059;380;Right;Adójegyes")
      << QStringLiteral("line=40;420;2059;420;1") << QStringLiteral("setfont=Arial;9;Normal") << QStringLiteral("#YPOS#=420");
    // Used in both the detail and the summary band, so the totals stand exactly under the columns
    // they add up; `values` supplies the same four placeholders for a voucher and for the total.
    const QStringList amounts = {QStringLiteral("text=1160;#YPOS#;Right;#OSSZEG1#"), QStringLiteral("text=1460;#YPOS#;Right;#OSSZEG2#"),
                                 QStringLiteral("text=1760;#YPOS#;Right;#OSSZEG3#"), QStringLiteral("text=2059;#YPOS#;Right;#OSSZEG4#")};
    t << QStringLiteral("#DETAILBAND#") << QStringLiteral("text=40;#YPOS#;Left;#EV#") << QStringLiteral("text=140;#YPOS#;Left;#NAPLOJEL#")
      << QStringLiteral("text=250;#YPOS#;Left;#BIZONYSZAM#") << QStringLiteral("text=460;#YPOS#;Left;#SZAMLASZAM#")
      << QStringLiteral("text=680;#YPOS#;Left;#TELJESKELT#") << amounts << QStringLiteral("#YPOS#=+40") << QStringLiteral("#/DETAILBAND#");
    t << QStringLiteral("#SUMMARYBAND#") << QStringLiteral("setfont=Arial;9;Bold") << QStringLiteral("line=40;#YPOS#;2059;#YPOS#;1")
      << QStringLiteral("text=40;#YPOS#;Left;Összesen:") << amounts << QStringLiteral("#YPOS#=+40") << QStringLiteral("#/SUMMARYBAND#");
    printer.LoadTemplate(t);

    auto values = [](const TRetailAmounts &a) {
        QStringList v;
        for (int c = 0; c < 4; ++c) v << QStringLiteral("#OSSZEG%1#=").arg(c + 1) + Ft(a[size_t(c)]);
        return v;
    };
    // Kept outside the page handling, so the total covers all pages of the month and not just the
    // last one.
    TRetailAmounts total{};
    printer.PrintHeader();
    for (const TRetailVatDetailRow &r : run.Details) {
        if (r.Performance.year() == run.Year && r.Performance.month() == month) {
            printer.DetailValues = QStringList{QStringLiteral("#EV#=%1").arg(r.Year), QStringLiteral("#NAPLOJEL#=") + r.Journal,
                                               QStringLiteral("#BIZONYSZAM#=") + r.Number,
                                               QStringLiteral("#SZAMLASZAM#=") + r.ExternalNumber,
                                               QStringLiteral("#TELJESKELT#=") + DateToDottedText(r.Performance)}
                                   + values(r.Gross);
            printer.PrintDetail();
            for (int c = 0; c < 4; ++c) total[size_t(c)] += r.Gross[size_t(c)];
        }
        // The break comes after a row has been printed. Counting from 420 in steps of 40, the 59th
        // row ends at 2780 and stays within the limit, while the 60th ends at 2820 and closes the
        // page.
        if (printer.PagePosition() > 2780) {
            printer.EndPage();
            printer.PrintHeader();
        }
    }
    // The limit is lower than for the rows, to leave room for the totals; past it they move to a
    // new page under a repeated heading.
    if (printer.PagePosition() > 2640) {
        printer.EndPage();
        printer.PrintHeader();
    }
    printer.DetailValues = values(total);
    printer.PrintSummary();
    printer.EndPage();
}

} // namespace periodend
