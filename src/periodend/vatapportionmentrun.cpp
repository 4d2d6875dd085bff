#include "periodend/vatapportionmentrun.h"

#include "periodend/settingstexts.h"
#include "periodend/vatapportionmentposting.h"

#include "data/balances.h"
#include "data/bizonylat.h"
#include "data/cegadatok.h"
#include "data/dgear.h"
#include "data/evadatok.h"
#include "data/storage/filter.h"
#include "data/writeoperation.h"
#include "platform/dates.h"
#include "platform/inifile.h"
#include "reports/reportsql.h"
#include "shell/appcontext.h"
#include "shell/conversions.h"
#include "shell/settings.h"

#include <QLocale>
#include <QSqlQuery>

#include <functional>
#include <memory>

namespace periodend {

namespace {

constexpr int ApportionAutomatic = 11;

const QString kAranyositas = QStringLiteral("ARANYOSITAS");
const QString kAfa = QStringLiteral("AFA");
const QString kKonyveles = QStringLiteral("KONYVELES");

// One visitor over the settings' keys, for reading and writing alike.
template <class V> void settingsFields(V &v, TApportionSettings &s)
{
    v(kAranyositas, QStringLiteral("AFASBevetelek"), s.TaxableAccounts);
    v(kAranyositas, QStringLiteral("MentesBevetelek"), s.ExemptAccounts);
    v(kAfa, QStringLiteral("Koltseg"), s.CostVatAccount);
    v(kAfa, QStringLiteral("Beruhazas"), s.InvestmentVatAccount);
    v(kAfa, QStringLiteral("Raforditas"), s.ExpenseAccount);
    v(kAfa, QStringLiteral("Keszlet"), s.StockAccount);
    v(kKonyveles, QStringLiteral("NaploJel"), s.Journal);
    v(kKonyveles, QStringLiteral("BizonylatSzam"), s.Prefix);
    v(kKonyveles, QStringLiteral("KtsgViselo"), s.CostBearer);
    v(kKonyveles, QStringLiteral("RafordSzoveg"), s.ExpenseText);
    v(kKonyveles, QStringLiteral("KeszletSzoveg"), s.StockText);
}

// "NOT (journal = J AND number LIKE P%)": everything but this run's own vouchers of the year.
reports::TSqlText NotOwnVoucher(const QString &journal, const QString &prefix)
{
    reports::TSqlText q;
    q.t("NOT (FEJ.NAPLOJEL = ").v(journal).t(" AND ");
    q += reports::LikePrefix(QStringLiteral("FEJ.BIZONYSZAM"), prefix);
    q.t(")");
    return q;
}

// Sums of the account turnovers by month, the apportionment vouchers left out. The company's
// account accumulator table is refilled with them, as by every other collection of turnovers.
bool ReadTurnovers(int year, const TApportionSettings &s, TApportionRun &run)
{
    TGyujtoHalmozo acc;
    acc.Year = year;
    acc.SetPeriod(QDate(year, 1, 1), QDate(year, 12, 31));
    acc.StoreToTable = true;
    acc.ExcludedAutomatic = ApportionAutomatic;
    bool cancelled = false;
    if (!acc.Collect(2, cancelled)) return false;
    // credit - debit (revenue) or debit - credit (VAT) of an account in month m.
    auto turnover = [&](const QString &account, int m, bool creditSide) {
        if (account.trimmed().isEmpty()) return Money();
        TSzamlaGyujtoRecord rec;
        acc.GetAccount(account, rec);
        const Money net = rec.KOVETEL[size_t(m)] - rec.TARTOZIK[size_t(m)];
        return creditSide ? net : -net;
    };
    const QStringList taxable = SplitAccountList(s.TaxableAccounts);
    const QStringList exempt = SplitAccountList(s.ExemptAccounts);
    for (int m = 1; m <= 12; ++m) {
        TApportionInput &in = run.Months[size_t(m - 1)];
        for (const QString &a : taxable) in.TaxableRevenue += turnover(a, m, true);
        for (const QString &a : exempt) in.ExemptRevenue += turnover(a, m, true);
        in.CostVat = turnover(s.CostVatAccount, m, false);
        in.InvestmentVat = turnover(s.InvestmentVatAccount, m, false);
    }
    return true;
}

// The VAT bases: nets of the year's VAT lines that carry the apportionment's first row (the
// investment base when they carry the second too), by the month of their performance date;
// reversed vouchers and this run's own vouchers left out.
bool ReadVatBases(int year, const TApportionSettings &s, const TEvAdatok &rules, TApportionRun &run, bool *ruleMissing)
{
    reports::TSqlText q;
    q.t("SELECT AFA.TELJESKELT, AFA.AFABEVSOR1, AFA.AFABEVSOR2, AFA.AFABEVSOR3, AFA.AFABEVSOR4, AFA.NETTO FROM ")
        .t(reports::Table("BizonylatFej")).t(" FEJ JOIN ").t(reports::Table("BizonylatAFAK"))
        .t(" AFA ON AFA.EV = FEJ.EV AND AFA.NAPLOJEL = FEJ.NAPLOJEL AND AFA.BIZONYSZAM = FEJ.BIZONYSZAM")
        .t(" WHERE FEJ.STORNO = 0 AND FEJ.EV = ").v(year)
        .t(" AND AFA.TELJESKELT BETWEEN ").d(QDate(year, 1, 1)).t(" AND ").d(QDate(year, 12, 31)).t(" AND ");
    q += NotOwnVoucher(s.Journal, s.Prefix);
    q.t(" ORDER BY AFA.TELJESKELT, FEJ.EV, FEJ.NAPLOJEL, FEJ.BIZONYSZAM");
    return ForEachCompanyRow(q, [&](const QSqlQuery &row) {
        const QDate date = mv::dateFromDbText(row.value(0).toString());
        if (!date.isValid()) return;
        const auto rule = SpecialVatRules().Find(year, rules.IsEuVatRegime(date));
        if (!rule) {
            *ruleMissing = true;
            return;
        }
        bool first = false, second = false;
        for (int i = 1; i <= 4; ++i) {
            const QString r = row.value(i).toString().trimmed();
            if (r.isEmpty()) continue;
            first = first || r == rule->ApportionRow1;
            second = second || r == rule->ApportionRow2;
        }
        if (!first) return;
        const Money net = Money::fromUnits(row.value(5).toLongLong());
        TApportionInput &in = run.Months[size_t(date.month() - 1)];
        (second ? in.InvestmentVatBase : in.CostVatBase) += net;
    });
}

// What the month vouchers stored before the run book.
bool ReadStoredVouchers(int year, const TApportionSettings &s, const TEvAdatok &rules, TApportionRun &run, bool *ruleMissing)
{
    mvdata::CompanyDatabase &db = DGear()->database();
    for (int m = 1; m <= 12; ++m) {
        const QString number = ApportionVoucherNumber(s.Prefix, m);
        TKontirBuffer posting;
        TAFAKepBuffer vat;
        if (!posting.Load(db, year, s.Journal, number) || !vat.Load(db, year, s.Journal, number)) return false;
        if (posting.Count() == 0 && vat.Count() == 0) continue;
        const auto rule = SpecialVatRules().Find(year, rules.IsEuVatRegime(QDate(year, m, 1)));
        if (!rule) {
            *ruleMissing = true;
            return true;
        }
        run.Stored[size_t(m - 1)] = BookedOfVoucher(posting.lines(), vat.lines(), s.ExpenseAccount, s.StockAccount,
                                                    rule->ApportionRow1, rule->ApportionRow2);
    }
    return true;
}

// The voucher of a posted month.
void BuildMonthVoucher(TBizonylat &v, int year, int month, const TApportionSettings &s, const TApportionPosting &post,
                       const TSpecialVatRule &rule)
{
    v.Clear();
    TBizonylatFejRecord h;
    TBizonylatFejek::ClearRecord(h);
    h.EV = int16_t(year);
    h.NAPLOJEL = s.Journal;
    h.BIZONYSZAM = ApportionVoucherNumber(s.Prefix, month);
    h.BIZONYKELT = h.TELJESKELT = h.AFADATUM = h.FIZETHATAR = LastDayOfMonth(year, month);
    h.MEGJEGYZ[0] = QStringLiteral("ÁFA arányosítás könyvelése a %1. hónapra").arg(month);
    h.LEZARAS = QDate::currentDate();
    h.AUTOMATA = ApportionAutomatic;

    TKontirBuffer posting;
    TAFAKepBuffer vat;
    // One posting line per kind: a positive amount debits the expense (stock) account and
    // credits the VAT account; its VAT line lowers the deductible VAT by the same amount.
    auto addLine = [&](bool present, Money amount, const QString &target, const QString &vatAccount, const QString &text,
                       bool vatPresent, Money vatAmount, Money net, int type, bool second) {
        if (!present) return;
        TBizonylatTetelRecord line;
        TBizonylatTetelek::ClearRecord(line);
        line.TARTOZIK = amount.isNegative() ? vatAccount : target;
        line.KOVETEL = amount.isNegative() ? target : vatAccount;
        line.FORINTOSSZ = line.DEVIZAOSSZ = line.DEVIZAOSZ2 = amount.abs();
        line.KTSGVISELO = s.CostBearer;
        line.SZOVEG = text;
        posting.Add(line);
        if (!vatPresent) return;
        TBizonylatAFARecord v;
        TBizonylatAFAk::ClearRecord(v);
        v.TELJESKELT = h.TELJESKELT;
        v.AFADATUM = h.AFADATUM;
        v.AFA_SZAZ = Money::fromInt(99);
        v.AFATIPUS = int16_t(type);
        v.AFABEVSOR[0] = rule.ApportionRow1;
        if (second) v.AFABEVSOR[1] = rule.ApportionRow2;
        v.AFAOSSZEG = v.DEVAFAOSSZ = vatAmount;
        v.NETTO = v.DEVNETTO = net;
        v.BRUTTO = v.DEVBRUTTO = net + vatAmount;
        vat.Add(v);
    };
    addLine(post.HasExpenseLine, post.ExpenseAmount, s.ExpenseAccount, s.CostVatAccount, s.ExpenseText,
            post.HasCostVatLine, post.CostVat, post.CostNet, rule.ApportionType1, false);
    addLine(post.HasStockLine, post.StockAmount, s.StockAccount, s.InvestmentVatAccount, s.StockText,
            post.HasInvestmentVatLine, post.InvestmentVat, post.InvestmentNet, rule.ApportionType2, true);
    v.SetHeader(h);
    v.SetPostingLines(posting);
    v.SetVatLines(vat);
}

TApportionSettings NormalizedSettings(const TApportionSettings &in)
{
    TApportionSettings s = in;
    s.TaxableAccounts = MergeAccountList(s.TaxableAccounts, QString());
    s.ExemptAccounts = MergeAccountList(s.ExemptAccounts, QString());
    for (QString *t : {&s.CostVatAccount, &s.InvestmentVatAccount, &s.ExpenseAccount, &s.StockAccount, &s.CostBearer,
                       &s.ExpenseText, &s.StockText})
        *t = t->trimmed();
    s.Journal = s.Journal.trimmed().toUpper();
    s.Prefix = s.Prefix.trimmed().toUpper();
    return s;
}

} // namespace

QString ApportionSettingsPath(const QString &companyPath) { return companyPath + QStringLiteral("AFAAranyositas.ini"); }

TApportionSettings LoadApportionSettings(const QString &companyPath, QString *error)
{
    IniFile ini;
    LoadSettingsFile(ini, ApportionSettingsPath(companyPath), error);
    TApportionSettings s;
    TSettingsTextReader read(ini);
    settingsFields(read, s);
    return s;
}

bool SaveApportionSettings(const QString &companyPath, TDataChange change, const TApportionSettings &settings, QString *error)
{
    IniFile ini;
    LoadSettingsFile(ini, ApportionSettingsPath(companyPath), nullptr);
    TApportionSettings s = settings;
    TSettingsTextWriter write(ini);
    settingsFields(write, s);
    return SaveSettingsFile(ini, change, error);
}

TApportionCheck CheckApportionRequest(const TApportionRequest &request)
{
    const TApportionSettings s = NormalizedSettings(request.Settings);
    if (!request.From.isValid() || !request.To.isValid()) return {9101, QString(), TApportionField::DateFrom};
    if (request.From.year() != request.To.year()) return {3101, QString(), TApportionField::DateFrom};
    if (s.Journal.isEmpty()) return {1204, QString(), TApportionField::Journal};
    if (s.Prefix.isEmpty()) return {1831, QString(), TApportionField::Prefix};
    if (!s.CostVatAccount.isEmpty() && s.CostVatAccount == s.InvestmentVatAccount)
        return {0, QStringLiteral("A megosztandó költségek és beruházások ÁFA-jának számlája nem lehet azonos!"),
                TApportionField::InvestmentVat};
    if (!s.ExpenseAccount.isEmpty() && s.ExpenseAccount == s.StockAccount)
        return {0, QStringLiteral("A ráfordításként és a készletre vezetett ÁFA számlája nem lehet azonos!"),
                TApportionField::Stock};
    return {};
}

bool ApportionSettingsEditable(int year, const QString &journal, const QString &prefix)
{
    return !PrefixVouchersExist(year, journal, prefix);
}

bool ApportionFieldsLocked(int year, const TApportionSettings &shown)
{
    const TApportionSettings s = NormalizedSettings(shown);
    if (ApportionSettingsEditable(year, s.Journal, s.Prefix)) return false;
    return CheckApportionRequest({QDate(year, 1, 1), QDate(year, 12, 31), s}).ok();
}

QString ApportionVoucherNumber(const QString &prefix, int month)
{
    return prefix.trimmed().toUpper() + PadNumber(month, 2, u'0');
}

TApportionRunResult PrepareApportionment(const TApportionRequest &request)
{
    TApportionRunResult result;
    result.Settings = NormalizedSettings(request.Settings);
    const TApportionSettings &s = result.Settings;
    if (!BeginSpecialVatRun(result, [&] { return CheckApportionRequest(request); }, request.From, request.To)) return result;
    const int year = result.Year;
    const TEvAdatok &rules = CompanyYearRules();
    // Marked before anything is read: a change from here on is found by the write.
    if (!ReadSpecialVatSourceMark(year, result.Sources)) {
        RefuseWithDatabaseError(result);
        return result;
    }

    TApportionRun run;
    run.FirstMonth = result.FirstMonth;
    run.LastMonth = result.LastMonth;
    run.ExpenseAccountsFilled = !s.ExpenseAccount.isEmpty() && !s.CostVatAccount.isEmpty();
    run.StockAccountsFilled = !s.StockAccount.isEmpty() && !s.InvestmentVatAccount.isEmpty();
    bool ruleMissing = false;
    if (!ReadTurnovers(year, s, run) || !ReadVatBases(year, s, rules, run, &ruleMissing)
        || !ReadStoredVouchers(year, s, rules, run, &ruleMissing)) {
        RefuseWithDatabaseError(result);
        return result;
    }
    // The rules of every month posted are needed for its VAT lines.
    for (int m = result.FirstMonth; m <= result.LastMonth && !ruleMissing; ++m)
        ruleMissing = !SpecialVatRules().Find(year, rules.IsEuVatRegime(QDate(year, m, 1)));
    if (ruleMissing) {
        result.Detail = QStringLiteral("A(z) %1. évre nincsenek ÁFA-arányosítási szabályok.").arg(year);
        return result;
    }

    result.Figures = ComputeApportionment(run);
    if (!result.Figures.Ok) {
        result.Refuse(9005);
        return result;
    }
    // No revenue at all on the listed accounts: nothing to apportion by (rather than posting
    // every shared VAT amount as non-deductible because of a wrong list).
    const TApportionMonth &last = result.Figures.Months[size_t(result.LastMonth - 1)];
    if (last.NoRevenue) {
        result.Refuse(1832);
        return result;
    }
    result.ReadyToStore = true;
    return result;
}

void StoreApportionment(TApportionRunResult &result)
{
    if (!result.ReadyToStore) return;
    const int year = result.Year;
    const TApportionSettings &s = result.Settings;
    const TEvAdatok &rules = CompanyYearRules();
    result.TakeWrite(ReplaceMonthVouchers(
        year, s.Journal, s.Prefix, result.FirstMonth, result.LastMonth, QStringLiteral("AFAARANYOSITAS"), ApportionAutomatic,
        [&](int m, TBizonylat &voucher) {
            const TApportionPosting &post = result.Figures.Months[size_t(m - 1)].Posting;
            if (!post.StoresVoucher()) return false;
            const auto rule = SpecialVatRules().Find(year, rules.IsEuVatRegime(LastDayOfMonth(year, m)));
            BuildMonthVoucher(voucher, year, m, s, post, *rule);
            return true;
        },
        &result.Sources));
}

TApportionRunResult RunApportionment(const TApportionRequest &request)
{
    TApportionRunResult result = PrepareApportionment(request);
    StoreApportionment(result);
    return result;
}

// ---- Derivation page ----------------------------------------------------------------------

namespace {

QString Ft(Money value) { return FormatAmount(QStringLiteral(" Ft"), true, value); }

} // namespace

void AddApportionPages(const TApportionRunResult &run, const TApportionPageContext &context, TDocumentPages &document)
{
    for (int m = run.FirstMonth; m <= run.LastMonth; ++m) document.AddPage(ApportionDerivationPage(run, m, context));
}

QStringList ApportionDerivationPage(const TApportionRunResult &run, int month, const TApportionPageContext &context)
{
    const TApportionMonth &m = run.Figures.Months[size_t(std::clamp(month, 1, 12) - 1)];
    const TApportionSettings &s = run.Settings;
    QStringList p = DerivationPageHead(
        QStringLiteral("ÁFA arányosítás levezetése"), run.Year, month, context.CompanyName, context.TaxNumber,
        QStringLiteral("Arányosítás beállítások:"),
        {{QStringLiteral("ÁFA köteles bevételek számlái:"), s.TaxableAccounts},
         {QStringLiteral("Tárgyi mentes bevételek számlái:"), s.ExemptAccounts},
         {QStringLiteral("Megosztandó költség ÁFA-ja számla:"), s.CostVatAccount},
         {QStringLiteral("Megosztandó beruházások ÁFA-ja számla:"), s.InvestmentVatAccount},
         {QStringLiteral("Nem lev. ÁFA ráfordításként elszámolva:"), s.ExpenseAccount},
         {QStringLiteral("Nem lev. ÁFA készletre vezetve:"), s.StockAccount}});
    p << QStringLiteral("Line=  20; 700;2080;700;1;") << QStringLiteral("setfont=Times New Roman;10;Normal");

    struct Row { int y; const char *label; const char *formula; const char *tag; QString value; };
    const QString ratio = FormatAmountWithDigits(QString(), true, m.Ratio, true);
    const QList<Row> rows = {
        {800, "Év eleje óta göngyölt ÁFA köteles bevételek:", "", "( 1)", Ft(m.TaxableRevenue)},
        {850, "Év eleje óta göngyölt tárgyi mentes bevételek:", "", "( 2)", Ft(m.ExemptRevenue)},
        {900, "Év eleje óta göngyölt megosztandó költségek ÁFA-ja:", "", "( 3)", Ft(m.CostVat)},
        {950, "Év eleje óta göngyölt megosztandó beruházások ÁFA-ja:", "", "( 4)", Ft(m.InvestmentVat)},
        {1000, "Arányosítási szorzó:", "{(1) / (1)+(2)}", "( 5)", ratio},
        {1100, "Év eleje óta göngyölt levonható költségek ÁFA-ja:", "{(3) * (5)}", "( 6)", Ft(m.DeductibleCost)},
        {1150, "Év eleje óta göngyölt levonható beruházások ÁFA-ja:", "{(4) * (5)}", "( 7)", Ft(m.DeductibleInvestment)},
        {1200, "Év eleje óta göngyölt ráfordításként elszámolandó összeg:", "{(3) - (6)}", "( 8)", Ft(m.NonDeductibleCost)},
        {1250, "Év eleje óta göngyölt készletre vezetendő összeg:", "{(4) - (7)}", "( 9)", Ft(m.NonDeductibleInvestment)},
        {1350, "Év eleje óta már ráfordításként elszámolt összeg:", "", "(10)", Ft(m.BookedCost)},
        {1400, "Év eleje óta már készletre vezetett összeg:", "", "(11)", Ft(m.BookedInvestment)},
        {1500, "Tárgyhavi ráfordításként elszámolandó összeg:", "{(8) - (10)}", "(12)", Ft(m.ExpenseToPost)},
        {1550, "Tárgyhavi készletre vezetendő összeg:", "{(9) - (11)}", "(13)", Ft(m.StockToPost)}};
    for (const Row &r : rows) {
        p << PageTextLine(40, r.y, "Left", QString::fromUtf8(r.label));
        if (*r.formula) p << PageTextLine(1100, r.y, "Left", QString::fromUtf8(r.formula));
        p << PageTextLine(1400, r.y, "Right", QString::fromUtf8(r.tag)) << PageTextLine(1900, r.y, "Right", r.value);
        if (r.y == 1000) p << QStringLiteral("line=  20;1050;2080;1050;1;");
        if (r.y == 1400) p << QStringLiteral("line=  20;1450;2080;1450;1;");
    }
    p << DerivationPageFoot(context.MadeOn);
    return p;
}

} // namespace periodend
