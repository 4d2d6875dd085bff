#include "reports/analyticsfilterdlglogic.h"

#include "reports/analytics.h"
#include "reports/listkinds.h"
#include "reports/reportsql.h"
#include "data/storage/database.h"
#include "masterdata/lateinterest.h"
#include "platform/dates.h"

namespace reports {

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

void ApplyOpenItemsRule(TVSZAnalitikaParameter &p)
{
    if (!p.CSAKKIEGYENLITETLEN) p.MORATORIUMOS = false;
}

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
    if (!ok || !kind.isValid() || kind.isNull()) return TSubcontractorAccount::Missing;
    return kind.toInt() == 8 ? TSubcontractorAccount::Ok : TSubcontractorAccount::OtherKind;
}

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
    p.CSAKKIEGYENLITETLEN = false;
    p.MORATORIUM1 = p.MORATORIUM2 = p.MORATORIUM3 = 0;
    p.HONAP1 = p.HONAP2 = -1;
}

} // namespace reports
