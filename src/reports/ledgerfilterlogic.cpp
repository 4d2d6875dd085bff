#include "reports/ledgerfilterlogic.h"

#include "reports/listkinds.h"
#include "platform/dates.h"
#include "printing/reportparams.h"

namespace reports {

int JournalFilterMode(int kind)
{
    return kind == KindLedgerCard ? 2 : kind == KindCostBearerAnalytics ? 3 : 1;
}

QString JournalFilterCaption(int mode)
{
    switch (mode) {
    case 2: return QStringLiteral("Könyvelési karton paraméterezés");
    case 3: return QStringLiteral("Költségviselő analitika paraméterezés");
    default: return QStringLiteral("Naplólista paraméterezés");
    }
}

QString JournalFilterFileWord(int mode)
{
    switch (mode) {
    case 2: return QStringLiteral("KonyvKarton");
    case 3: return QStringLiteral("MunkaszamAnalitika");
    default: return QStringLiteral("NaploLista");
    }
}

void ResetJournalListParameters(TNaploListaParameter &p, int year)
{
    p = TNaploListaParameter();
    p.EV = mv::clampYear(year);
    p.TDATUM1 = YearStart(p.EV);
    p.TDATUM2 = YearEnd(p.EV);
    p.NYITONAPLO = p.ZARONAPLO = true;
    p.HONAP1 = 0;
    p.HONAP2 = 13;
}

int MonthValue(const QString &text, int notNumber)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return -1;
    bool ok = false;
    const int v = t.toInt(&ok);
    return ok ? v : notNumber;
}

void MonthsFromDates(TMonthFields &m)
{
    m.month1 = m.date1.isValid() ? QString::number(m.date1.month()) : QString();
    m.month2 = m.date2.isValid() ? QString::number(m.date2.month()) : QString();
    m.opening = m.month1 == u"0" || m.month2 == u"0";
    m.closing = m.month1 == u"13" || m.month2 == u"13";
}

void MonthFieldLeft(TMonthFields &m, bool first, int year)
{
    QString &left = first ? m.month1 : m.month2;
    const QString &other = first ? m.month2 : m.month1;
    if (!left.trimmed().isEmpty()) {
        bool ok = false;
        const int v = left.trimmed().toInt(&ok);
        left = !ok || v < 0 ? QStringLiteral("0") : v > 13 ? QStringLiteral("13") : QString::number(v);
        if (!other.trimmed().isEmpty()) {
            const int from = MonthValue(m.month1, 0), to = MonthValue(m.month2, 13);
            if (to < from) {
                if (first) m.month2 = QString::number(from);
                else m.month1 = QString::number(to);
            }
        }
    } else {
        // An emptied month leaves that end of the performance range open.
        (first ? m.date1 : m.date2) = QDate();
    }
    year = mv::clampYear(year);
    m.opening = m.closing = false;
    auto follow = [&](const QString &text, QDate &date, bool start) {
        const int month = MonthValue(text, start ? 0 : 13);
        if (month < 0) return;
        if (month == 0) {
            m.opening = true;
            date = QDate(year, 1, 1);
        } else if (month == 13) {
            m.closing = true;
            date = QDate(year, 12, 31);
        } else {
            const QDate firstDay(year, month, 1);
            date = start ? firstDay : firstDay.addDays(firstDay.daysInMonth() - 1);
        }
    };
    follow(m.month1, m.date1, true);
    follow(m.month2, m.date2, false);
}

QString CostBearerPositionMessage() { return QStringLiteral("Helytelen munkaszám-pozíciót adott meg!"); }
QString UnknownCostBearerMessage() { return QStringLiteral("Nincs ilyen költségviselő!"); }

TFilterCheck CheckJournalListParameters(int mode, const TNaploListaParameter &p,
                                        const std::function<bool(const QString &)> &costBearerExists)
{
    const TFilterCheck checks[] = {
        CheckYear(p.EV, QStringLiteral("EvszamEdit")),
        CheckDateRange(p.TDATUM1, p.TDATUM2, QStringLiteral("TDatum1Edit")),
        CheckDateRange(p.RDATUM1, p.RDATUM2, QStringLiteral("RDatum1Edit")),
        CheckDateRange(p.KDATUM1, p.KDATUM2, QStringLiteral("KDatum1Edit")),
        CheckTextRange(p.BIZSZAM1, p.BIZSZAM2, QStringLiteral("Bizszam1Edit")),
        CheckAccountRange(p.SZAMLASZAM1, p.SZAMLASZAM2, QStringLiteral("Szamlaszam1Edit")),
        CheckTextRange(p.MUNKASZAM1, p.MUNKASZAM2, QStringLiteral("Koltsegviselo1Edit")),
    };
    for (const TFilterCheck &c : checks)
        if (!c.ok()) return c;
    if (costBearerExists) {
        if (!p.MUNKASZAM1.trimmed().isEmpty() && !costBearerExists(p.MUNKASZAM1.trimmed()))
            return {UnknownCostBearerMessage(), QStringLiteral("Koltsegviselo1Edit")};
        if (!p.MUNKASZAM2.trimmed().isEmpty() && !costBearerExists(p.MUNKASZAM2.trimmed()))
            return {UnknownCostBearerMessage(), QStringLiteral("Koltsegviselo2Edit")};
    }
    if (mode == 3) {
        auto pair = [](int a, int b) { return 1 <= a && a <= b && b <= 20; };
        if (!pair(p.MUNKASZAMINDEX1, p.MUNKASZAMINDEX2)) return {CostBearerPositionMessage(), QStringLiteral("Munkaszamindex1Edit")};
        if (!pair(p.MUNKASZAMINDEX3, p.MUNKASZAMINDEX4)) return {CostBearerPositionMessage(), QStringLiteral("Munkaszamindex3Edit")};
    }
    return {};
}

void WriteJournalListParameters(TParametersINIClass &ini, int mode, const TNaploListaParameter &p)
{
    const TSavedGroupWriter saved(ini);
    saved.number("EV", p.EV);
    saved.text("NAPLOJEL", p.NAPLOJEL);
    saved.text("NAPLONEV", p.NAPLONEV);
    saved.text("BIZSZAM1", p.BIZSZAM1);
    saved.text("BIZSZAM2", p.BIZSZAM2);
    saved.date("TDATUM1", p.TDATUM1);
    saved.date("TDATUM2", p.TDATUM2);
    saved.date("RDATUM1", p.RDATUM1);
    saved.date("RDATUM2", p.RDATUM2);
    saved.date("KDATUM1", p.KDATUM1);
    saved.date("KDATUM2", p.KDATUM2);
    saved.text("PARTNERNEV", p.PARTNERNEV);
    saved.text("PARTNERKOD", p.PARTNERKOD);
    saved.number("PARTNERTH", p.PARTNERTH);
    saved.text("MUNKASZAM1", p.MUNKASZAM1);
    saved.text("MUNKASZAM2", p.MUNKASZAM2);
    saved.optionalNumber("SZAMLASZAM1", p.SZAMLASZAM1);
    saved.optionalNumber("SZAMLASZAM2", p.SZAMLASZAM2);
    saved.on("CSAKOSSZESENEK", p.CSAKOSSZESENEK);
    saved.on("UJLAP", p.UJLAP);
    if (mode == 2) saved.number("KARTONSZAMLASZAMTIPUS", p.KARTONSZAMLASZAMTIPUS);
    saved.number("RENDEZETTSEG", p.RENDEZETTSEG);
    if (mode == 3) {
        saved.number("MUNKASZAMINDEX1", p.MUNKASZAMINDEX1);
        saved.number("MUNKASZAMINDEX2", p.MUNKASZAMINDEX2);
        saved.number("MUNKASZAMINDEX3", p.MUNKASZAMINDEX3);
        saved.number("MUNKASZAMINDEX4", p.MUNKASZAMINDEX4);
        saved.on("CSAKOSSZESENT", p.CSAKOSSZESENT);
        saved.on("OSSZESENKELL", p.OSSZESENKELL);
    }
    saved.on("ZARONAPLO", p.ZARONAPLO);
    saved.on("NYITONAPLO", p.NYITONAPLO);
    saved.optionalNumber("HONAP1", p.HONAP1);
    saved.optionalNumber("HONAP2", p.HONAP2);
}

void ReadJournalListParameters(const TParametersINIClass &ini, int mode, TNaploListaParameter &p)
{
    const TSavedGroupReader saved(ini);
    p.EV = mv::clampYear(saved.number("EV", p.EV));
    p.NAPLOJEL = saved.text("NAPLOJEL").left(3);
    p.NAPLONEV = saved.text("NAPLONEV").left(48);
    p.BIZSZAM1 = saved.text("BIZSZAM1").left(30);
    p.BIZSZAM2 = saved.text("BIZSZAM2").left(30);
    p.TDATUM1 = saved.date("TDATUM1");
    p.TDATUM2 = saved.date("TDATUM2");
    p.RDATUM1 = saved.date("RDATUM1");
    p.RDATUM2 = saved.date("RDATUM2");
    p.KDATUM1 = saved.date("KDATUM1");
    p.KDATUM2 = saved.date("KDATUM2");
    p.PARTNERNEV = saved.text("PARTNERNEV");
    p.PARTNERKOD = saved.text("PARTNERKOD").left(15);
    p.PARTNERTH = saved.number("PARTNERTH", 0);
    p.MUNKASZAM1 = saved.text("MUNKASZAM1");
    p.MUNKASZAM2 = saved.text("MUNKASZAM2");
    p.SZAMLASZAM1 = NumberOrNone(saved.text("SZAMLASZAM1"));
    p.SZAMLASZAM2 = NumberOrNone(saved.text("SZAMLASZAM2"));
    p.CSAKOSSZESENEK = saved.on("CSAKOSSZESENEK");
    p.UJLAP = saved.on("UJLAP");
    if (mode == 2) p.KARTONSZAMLASZAMTIPUS = saved.number("KARTONSZAMLASZAMTIPUS", 0) == 1 ? 1 : 0;
    const int order = saved.number("RENDEZETTSEG", p.RENDEZETTSEG);
    if (order >= 0 && order <= 5) p.RENDEZETTSEG = order;
    if (mode == 3) {
        p.MUNKASZAMINDEX1 = saved.number("MUNKASZAMINDEX1", 1);
        p.MUNKASZAMINDEX2 = saved.number("MUNKASZAMINDEX2", 20);
        p.MUNKASZAMINDEX3 = saved.number("MUNKASZAMINDEX3", 1);
        p.MUNKASZAMINDEX4 = saved.number("MUNKASZAMINDEX4", 20);
        p.CSAKOSSZESENT = saved.on("CSAKOSSZESENT");
        p.OSSZESENKELL = saved.on("OSSZESENKELL");
    }
    p.ZARONAPLO = saved.on("ZARONAPLO");
    p.NYITONAPLO = saved.on("NYITONAPLO");
    p.HONAP1 = MonthValue(ini.ReadValue(QStringLiteral("HONAP1"), QStringLiteral("0"), QStringLiteral("0")), 0);
    p.HONAP2 = MonthValue(ini.ReadValue(QStringLiteral("HONAP2"), QStringLiteral("13"), QStringLiteral("13")), 13);
}

} // namespace reports
