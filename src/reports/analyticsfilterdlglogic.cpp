/*
 * Fills, checks, saves and loads the one parameter record that the customer/supplier,
 * subcontractor and late-interest lists run from. ResetAnalyticsParameters and
 * LateInterestListParameters build it afresh, ReadAnalyticsParameters loads a saved group into it,
 * and CheckAnalyticsParameters judges the result. The kind decides which fields are touched: the
 * ones meant for kind 14 are neither saved nor loaded for kind 19. Nothing is kept between calls;
 * the account checks ask the database, and SwapCurrencyColumns works on the list design it is
 * handed.
 */
#include "reports/analyticsfilterdlglogic.h"

#include "reports/analytics.h"
#include "reports/analyticsbody.h"
#include "reports/ledgerfilterlogic.h"
#include "reports/listkinds.h"
#include "reports/reportsql.h"
#include "data/storage/database.h"
#include "masterdata/lateinterest.h"
#include "platform/dates.h"
#include "printing/listdesign.h"
#include "printing/reportparams.h"

namespace reports {

// Assigning a fresh record first drops whatever an earlier use left, so fields not named here,
// such as MORATORIUMOS and the other date ranges, hold the record's own defaults.
void ResetAnalyticsParameters(TVSZAnalitikaParameter &p, int kind, int year, const QDate &today)
{
    p = TVSZAnalitikaParameter();
    p.EV = year;
    p.TDATUM1 = YearStart(year);
    p.TDATUM2 = YearEnd(year);
    p.NYITONAPLO = p.ZARONAPLO = true;
    p.HONAP1 = 0;
    p.HONAP2 = 13;
    p.RENDEZETTSEG = 0;
    if (kind == KindPartnerAnalytics) {
        p.CSAKKIEGYENLITETLEN = true;
        p.MORATORIUM1 = 90;
        p.MORATORIUM2 = 180;
        p.MORATORIUM3 = 365;
        p.MORATORIUMDATUM = today;
        p.TIPUS = 2;
    }
}

// Works one way: it can clear MORATORIUMOS but does not set it again when CSAKKIEGYENLITETLEN
// comes back on.
void ApplyOpenItemsRule(TVSZAnalitikaParameter &p)
{
    if (!p.CSAKKIEGYENLITETLEN) p.MORATORIUMOS = false;
}

// Stops at the first failure, so the order here decides which message the user sees; an empty
// result means the record passed.
TFilterCheck CheckAnalyticsParameters(int kind, const TVSZAnalitikaParameter &p)
{
    TFilterCheck c = CheckYear(p.EV, QStringLiteral("EvszamEdit"));
    if (!c.ok()) return c;
    const struct {
        QDate from, to;
        const char *field;
    } ranges[] = {{p.TDATUM1, p.TDATUM2, "TDatum1Edit"}, {p.EDATUM1, p.EDATUM2, "EDatum1Edit"},
                  {p.KiEDATUM1, p.KiEDATUM2, "KiEDatum1Edit"}, {p.KDATUM1, p.KDATUM2, "KDatum1Edit"}};
    for (const auto &r : ranges) {
        c = CheckDateRange(r.from, r.to, QString::fromLatin1(r.field));
        if (!c.ok()) return c;
    }
    if (kind == KindPartnerAnalytics && p.MORATORIUMOS) {
        // The limits must rise strictly: 90, 180, 365 passes, while 90, 90, 365 fails on the
        // second limit and 0, 180, 365 on the first. With MORATORIUMOS off they are not looked at,
        // so zeros may stay in the record.
        if (p.MORATORIUM1 < 1 || p.MORATORIUM2 <= p.MORATORIUM1 || p.MORATORIUM3 <= p.MORATORIUM2)
            return {QStringLiteral("A késedelmi napok határai növekvő sorrendben, legalább 1 naptól adhatók meg!"),
                    QStringLiteral("Moratorium1Edit")};
        if (!DateGiven(p.MORATORIUMDATUM))
            return {QStringLiteral("A viszonyítási dátumot meg kell adni!"), QStringLiteral("MoratoriumDatumEdit")};
    }
    return {};
}

TSubcontractorAccount CheckSubcontractorAccount(mvdata::CompanyDatabase &db, int year, int account)
{
    bool ok = false;
    const QVariant kind = db.scalar(QStringLiteral("SELECT KONTJELLEG FROM %1 WHERE EV=? AND SZAMLASZAM=?").arg(Table("SzlaTukor")),
                                    {year, QString::number(account)}, &ok);
    // A failed query, an account the chart lacks and an account with a NULL kind all end as
    // Missing; OtherKind needs a kind that was really read.
    if (!ok || !kind.isValid() || kind.isNull()) return TSubcontractorAccount::Missing;
    return kind.toInt() == 8 ? TSubcontractorAccount::Ok : TSubcontractorAccount::OtherKind;
}

// The text is trimmed and cut to eight characters before the look-up, so 311 with blanks around it
// is still found.
bool IsCustomerOrSupplierAccount(mvdata::CompanyDatabase &db, int year, const QString &account)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE EV=? AND SZAMLASZAM=? AND KONTJELLEG IN (1, 2)")
                         .arg(Table("SzlaTukor")),
                     {year, account.trimmed().left(8)})
               .toInt()
           > 0;
}

QString AnalyticsParameterFile(int kind, bool letters)
{
    return ParameterFileName(kind == KindSubcontractorAnalytics ? QStringLiteral("AlvallalkozoAnalitika")
                             : letters                          ? QStringLiteral("Egyenlegkozlo")
                                                                : QStringLiteral("VSZAnalitika"));
}

QString AnalyticsLayoutWord(int kind, int type, bool letters)
{
    if (kind == KindSubcontractorAnalytics) return QStringLiteral("AlvallalkozoAnalitika");
    return (letters ? QStringLiteral("Egyenlegkozlo") : QStringLiteral("VSZAnalitika")) + QString::number(type);
}

int LayoutWidthSum(const TListaFormatum &format)
{
    int sum = 0;
    for (const TListaOszlop &c : format.Columns) sum += c.Width;
    return sum;
}

// Works pair by pair without undoing: when a later pair fails, the pairs before it stay exchanged.
bool SwapCurrencyColumns(TListDesign &design, int kind, int type, bool toCurrency)
{
    for (const auto &[forint, currency] : CurrencyColumnPairs(kind, type)) {
        const QString &from = toCurrency ? forint : currency;
        const QString &to = toCurrency ? currency : forint;
        // Place and width are read while the old column is still shown; hiding it comes last, once
        // the new column has taken both over.
        const int at = design.VisibleFieldIndex(from);
        if (at < 0) return false;
        const int width = design.FieldWidth(from);
        if (design.VisibleFieldIndex(to) < 0) design.ShowField(to);
        design.SwapFieldPosition(to, at);
        design.SetFieldWidth(to, width);
        design.HideField(from);
    }
    return true;
}

void WriteAnalyticsParameters(TParametersINIClass &ini, int kind, const TVSZAnalitikaParameter &p, bool currencyLayout)
{
    const bool customers = kind == KindPartnerAnalytics;
    const TSavedGroupWriter saved(ini);
    saved.number("EV", p.EV);
    if (customers) {
        saved.optionalNumber("SZAMLASZAM_A", p.SZAMLASZAM_A);
        saved.optionalNumber("SZAMLASZAM_B", p.SZAMLASZAM_B);
    } else {
        saved.optionalNumber("SZAMLASZAM", p.SZAMLASZAM_A);
    }
    saved.text("PARTNERNEV", p.PARTNERNEV);
    saved.text("PARTNERKOD", p.PARTNERKOD);
    saved.number("PARTNERTH", p.PARTNERTH);
    if (customers) {
        saved.number("TIPUS", p.TIPUS);
        saved.on("MORATORIUMOS", p.MORATORIUMOS);
    }
    saved.date("TDATUM1", p.TDATUM1);
    saved.date("TDATUM2", p.TDATUM2);
    saved.date("EDATUM1", p.EDATUM1);
    saved.date("EDATUM2", p.EDATUM2);
    saved.date("KiEDATUM1", p.KiEDATUM1);
    saved.date("KiEDATUM2", p.KiEDATUM2);
    saved.date("KDATUM1", p.KDATUM1);
    saved.date("KDATUM2", p.KDATUM2);
    if (customers) saved.on("CSAKKIEGYENLITETLEN", p.CSAKKIEGYENLITETLEN);
    saved.number("RENDEZETTSEG", p.RENDEZETTSEG);
    if (customers) {
        saved.number("MORATORIUM1", p.MORATORIUM1);
        saved.number("MORATORIUM2", p.MORATORIUM2);
        saved.number("MORATORIUM3", p.MORATORIUM3);
        saved.date("MORATORIUMDATUM", p.MORATORIUMDATUM);
        // Amounts go out as whole ten-thousandths, so 12.5 is saved as 125000 and Money::fromUnits
        // restores it without rounding.
        saved.number("OSSZEG1", p.OSSZEG1.units());
        saved.number("OSSZEG2", p.OSSZEG2.units());
        saved.number("OSSZEG3", p.OSSZEG3.units());
        saved.number("OSSZEG4", p.OSSZEG4.units());
    }
    saved.on("ZARONAPLO", p.ZARONAPLO);
    saved.on("NYITONAPLO", p.NYITONAPLO);
    saved.optionalNumber("HONAP1", p.HONAP1);
    saved.optionalNumber("HONAP2", p.HONAP2);
    saved.on("DEVIZASFORMATUM", currencyLayout);
    if (customers) saved.number("FIZETESMOD", p.FIZETESMOD);
}

// Loads over the record it is given instead of resetting it: for kind 19 the customer fields keep
// their earlier values, and a group without EV keeps the record's year, clamped.
void ReadAnalyticsParameters(const TParametersINIClass &ini, int kind, TVSZAnalitikaParameter &p)
{
    const bool customers = kind == KindPartnerAnalytics;
    const TSavedGroupReader saved(ini);
    // A missing key or text that is not a whole number ends as 0.
    auto amount = [&](const char *key) { return Money::fromUnits(ini.ReadValue(QLatin1String(key), QStringLiteral("0"), QStringLiteral("0")).trimmed().toLongLong()); };
    p.EV = mv::clampYear(saved.number("EV", p.EV));
    p.SZAMLASZAM_A = NumberOrNone(saved.text(customers ? "SZAMLASZAM_A" : "SZAMLASZAM"));
    if (customers) p.SZAMLASZAM_B = NumberOrNone(saved.text("SZAMLASZAM_B"));
    p.PARTNERNEV = saved.text("PARTNERNEV");
    p.PARTNERKOD = saved.text("PARTNERKOD").left(15);
    p.PARTNERTH = saved.number("PARTNERTH", 0);
    if (customers) {
        const int type = saved.number("TIPUS", 2);
        // A type outside 1 to 3 falls back to 2, so a saved 7 loads as 2.
        p.TIPUS = type >= 1 && type <= 3 ? type : 2;
        p.MORATORIUMOS = saved.on("MORATORIUMOS", false);
    }
    p.TDATUM1 = saved.date("TDATUM1");
    p.TDATUM2 = saved.date("TDATUM2");
    p.EDATUM1 = saved.date("EDATUM1");
    p.EDATUM2 = saved.date("EDATUM2");
    p.KiEDATUM1 = saved.date("KiEDATUM1");
    p.KiEDATUM2 = saved.date("KiEDATUM2");
    p.KDATUM1 = saved.date("KDATUM1");
    p.KDATUM2 = saved.date("KDATUM2");
    if (customers) p.CSAKKIEGYENLITETLEN = saved.on("CSAKKIEGYENLITETLEN", true);
    const int order = saved.number("RENDEZETTSEG", 0);
    p.RENDEZETTSEG = order >= 0 && order <= 5 ? order : 0;
    if (customers) {
        // Missing limits become 0, not the 90, 180 and 365 of a fresh record;
        // CheckAnalyticsParameters then refuses them if MORATORIUMOS is on.
        p.MORATORIUM1 = saved.number("MORATORIUM1", 0);
        p.MORATORIUM2 = saved.number("MORATORIUM2", 0);
        p.MORATORIUM3 = saved.number("MORATORIUM3", 0);
        p.MORATORIUMDATUM = saved.date("MORATORIUMDATUM");
        p.OSSZEG1 = amount("OSSZEG1");
        p.OSSZEG2 = amount("OSSZEG2");
        p.OSSZEG3 = amount("OSSZEG3");
        p.OSSZEG4 = amount("OSSZEG4");
        p.FIZETESMOD = saved.number("FIZETESMOD", -1);
        // Has to follow the reading of both flags: a group saved with MORATORIUMOS on and
        // CSAKKIEGYENLITETLEN off is brought into line here.
        ApplyOpenItemsRule(p);
    }
    // Without a saved value the journals are off, whereas ResetAnalyticsParameters turns them on.
    p.ZARONAPLO = saved.on("ZARONAPLO", false);
    p.NYITONAPLO = saved.on("NYITONAPLO", false);
    p.HONAP1 = MonthValue(readText(ini, QStringLiteral("HONAP1"), QStringLiteral("0")), 0);
    p.HONAP2 = MonthValue(readText(ini, QStringLiteral("HONAP2"), QStringLiteral("13")), 13);
}

// Replaces the caller's record completely, so nothing set in it earlier reaches the late-interest
// list.
void LateInterestListParameters(const TLateInterestRequest &r, TVSZAnalitikaParameter &p)
{
    p = TVSZAnalitikaParameter();
    p.EV = r.year;
    p.TDATUM1 = r.performance1;
    p.TDATUM2 = r.performance2;
    p.EDATUM1 = r.due1;
    p.EDATUM2 = r.due2;
    p.KiEDATUM1 = r.settled1;
    p.KiEDATUM2 = r.settled2;
    p.SZAMLASZAM_A = 311;
    p.SZAMLASZAM_B = -1;
    p.TIPUS = 2;
    // Settled items stay in, since the request brings a range of settlement dates too.
    p.CSAKKIEGYENLITETLEN = false;
    p.MORATORIUM1 = p.MORATORIUM2 = p.MORATORIUM3 = 0;
    // The months are left open with -1, not with the 0 and 13 of the dialogs' fresh record.
    p.HONAP1 = p.HONAP2 = -1;
}

} // namespace reports
