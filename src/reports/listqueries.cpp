#include "reports/listqueries.h"

#include "reports/listkinds.h"

#include <QRegularExpression>
#include <QStringList>

namespace reports {

namespace {

QString T(const char *name) { return Table(name); }
QString acc(int account) { return QString::number(account); }

// ---- Shared conditions --------------------------------------------------------------------

// A journal code: compared exactly, or as a pattern when it holds "*".
void addJournalCode(TSqlText &q, const QString &column, const QString &code)
{
    if (code.isEmpty()) return;
    q.t(" AND ");
    if (code.contains(u'*')) q += BuildFilterCondition(column, code, 0);
    else q.t(column).t("=").v(code);
}

// "(from AND to)" over one column, each bound only when given; empty when neither is.
TSqlText textRange(const QString &column, const QString &from, const QString &to)
{
    TSqlText q;
    if (from.isEmpty() && to.isEmpty()) return q;
    q.t("(");
    if (!from.isEmpty()) q.t(column).t(">=").v(from);
    if (!from.isEmpty() && !to.isEmpty()) q.t(" AND ");
    if (!to.isEmpty()) q.t(column).t("<=").v(to);
    q.t(")");
    return q;
}

TSqlText dateRange(const QString &column, const QDate &from, const QDate &to)
{
    TSqlText q;
    const bool f = DateGiven(from), t = DateGiven(to);
    if (!f && !t) return q;
    q.t("(");
    if (f) q.t(column).t(">=").d(from);
    if (f && t) q.t(" AND ");
    if (t) q.t(column).t("<=").d(to);
    q.t(")");
    return q;
}

// " AND column>=from" / " AND column<=to" for the bounds given.
void addDateBounds(TSqlText &q, const QString &column, const QDate &from, const QDate &to)
{
    if (DateGiven(from)) q.t(" AND ").t(column).t(">=").d(from);
    if (DateGiven(to)) q.t(" AND ").t(column).t("<=").d(to);
}

// The conditions of the voucher-filter head on the header alias `b` ("B."). The voucher date
// range is always applied when asked for; a bound not given leaves that end open.
// `ordered`: the list reads the year in its journal order (the voucher lists): the date bounds
// are checked row by row (a unary plus keeps them off the date index), so the rows come from
// the index of the order, the first at once and each asking the stop, instead of the whole
// year sorted before the first.
void addVoucherFilter(TSqlText &q, const TBizonylatSzuroFej &h, const QString &b, bool withDates, bool ordered = false)
{
    q.t(" AND ").t(b + "EV=").v(h.EV);
    if (withDates) {
        const QString date = (ordered ? QStringLiteral("+") : QString()) + b + QStringLiteral("BIZONYKELT");
        q.t(" AND ").t(date + ">=").d(DateGiven(h.BDATUM1) ? h.BDATUM1 : mv::nullDate());
        q.t(" AND ").t(date + "<=").d(DateGiven(h.BDATUM2) ? h.BDATUM2 : mv::openEndDate());
    }
    addJournalCode(q, b + "NAPLOJEL", h.NAPLOJEL);
    const TSqlText number = textRange(b + "BIZONYSZAM", h.BIZSZAM1, h.BIZSZAM2);
    if (!number.isEmpty()) q.t(" AND ") += number;
    const TSqlText external = textRange(b + "SZAMLASZAM", h.EBIZSZAM1, h.EBIZSZAM2);
    if (!external.isEmpty()) q.t(" AND ") += external;
}

// The opening and closing journals against the performance date range (ledger card, journal
// list, analytics): the boxes take those journals in whatever their dates, and the month range
// 0-0 (13-13) with the box alone selects only them; a date range without the boxes leaves them
// out.
void addJournalKindCondition(TSqlText &q, const QDate &d1, const QDate &d2, bool opening, bool closing,
                             int month1, int month2, const QString &b, const QString &n)
{
    const TSqlText dates = dateRange(b + "TELJESKELT", d1, d2);
    if (opening || closing) {
        TSqlText any;
        const bool withDates = (opening && !(month1 == 0 && month2 == 0)) || (closing && !(month1 == 13 && month2 == 13));
        if (withDates && !dates.isEmpty()) any += dates;
        if (opening) {
            if (!any.isEmpty()) any.t(" OR ");
            any.t("(" + n + "KEPTIPUS=5 OR " + n + "KEPTIPUS=6)");
        }
        if (closing) {
            if (!any.isEmpty()) any.t(" OR ");
            any.t("(" + n + "KEPTIPUS=7)");
        }
        q.t(" AND (") += any;
        q.t(")");
    } else if (!dates.isEmpty()) {
        q.t(" AND (") += dates;
        q.t(" AND (NOT (" + n + "KEPTIPUS IN (5,6,7))))");
    }
}

// Debit or credit account of the posting line within the range (bounds -1 = open); the
// bounds compare as text, so "311" also admits "3111".
void addPostingAccounts(TSqlText &q, int a, int b, const QString &bt)
{
    if (a >= 0 && b >= 0)
        q.t(" AND ((" + bt + "TARTOZIK>=").v(acc(a)).t(" AND " + bt + "TARTOZIK<=").v(acc(b))
            .t(") OR (" + bt + "KOVETEL>=").v(acc(a)).t(" AND " + bt + "KOVETEL<=").v(acc(b)).t("))");
    else if (a >= 0)
        q.t(" AND ((" + bt + "TARTOZIK>=").v(acc(a)).t(") OR (" + bt + "KOVETEL>=").v(acc(a)).t("))");
    else if (b >= 0)
        q.t(" AND ((" + bt + "TARTOZIK<=").v(acc(b)).t(") OR (" + bt + "KOVETEL<=").v(acc(b)).t("))");
}

// Steps shared by the ledger card, the journal list and the cost-bearer analytics: journal,
// voucher numbers, journal kinds, recording and voucher dates.
void addJournalListFilter(TSqlText &q, const TNaploListaParameter &p)
{
    addJournalCode(q, "B.NAPLOJEL", p.NAPLOJEL);
    if (!p.BIZSZAM1.isEmpty()) q.t(" AND ") += BuildFilterCondition("B.BIZONYSZAM", p.BIZSZAM1, 1);
    if (!p.BIZSZAM2.isEmpty()) q.t(" AND ") += BuildFilterCondition("B.BIZONYSZAM", p.BIZSZAM2, 2);
    addJournalKindCondition(q, p.TDATUM1, p.TDATUM2, p.NYITONAPLO, p.ZARONAPLO, p.HONAP1, p.HONAP2, "B.", "N.");
    addDateBounds(q, "B.ROGZITES", p.RDATUM1, p.RDATUM2);
    addDateBounds(q, "B.BIZONYKELT", p.KDATUM1, p.KDATUM2);
}

void addCostBearerRange(TSqlText &q, const TNaploListaParameter &p)
{
    if (!p.MUNKASZAM1.isEmpty()) q.t(" AND BT.KTSGVISELO>=").v(p.MUNKASZAM1);
    if (!p.MUNKASZAM2.isEmpty()) q.t(" AND BT.KTSGVISELO<=").v(p.MUNKASZAM2);
}

// The partner of the posting line: a picked partner by its code and site (site 0 is every
// partner's first site, a site like any other), a typed name by the name (a prefix for the
// ledger card, the exact name otherwise).
void addLinePartner(TSqlText &q, const TNaploListaParameter &p, bool namePrefix)
{
    if (!p.PARTNERKOD.isEmpty()) {
        q.t(" AND BT.PARTNER=").v(p.PARTNERKOD).t(" AND BT.TELEPHELY=").v(p.PARTNERTH);
    } else if (!p.PARTNERNEV.isEmpty()) {
        q.t(" AND ");
        if (namePrefix) q += LikePrefix("P.NEV", p.PARTNERNEV);
        else q.t("P.NEV=").v(p.PARTNERNEV);
    }
}

// ---- Kinds 1-5: master data ---------------------------------------------------------------

void chartOfAccounts(const TSzamlatukorParameter &p, TListQueries &out)
{
    TSqlText &q = out.Main;
    q.t("SELECT SZAMLASZAM, SZAMLANEV, SZLANEV_2, SZLANEV_3, KONTJELLEG, KTSGV_KELL, PARTN_KELL FROM ")
        .t(T("SzlaTukor")).t("\nWHERE EV=").v(p.EV);
    if (p.SZAMLASZAM1 >= 0) q.t(" AND SZAMLASZAM>=").v(acc(p.SZAMLASZAM1));
    if (p.SZAMLASZAM2 >= 0) q.t(" AND SZAMLASZAM<=").v(acc(p.SZAMLASZAM2));
    q.t(" ORDER BY SZAMLASZAM");
}

void economicEvents(const TEsemenyParameter &p, TListQueries &out)
{
    QList<TSqlText> conds;
    if (!p.GKOD1.isEmpty()) conds << TSqlText().t("MV_UPPER(GKOD)>=").v(p.GKOD1.toUpper());
    if (!p.GKOD2.isEmpty()) conds << TSqlText().t("MV_UPPER(GKOD)<=").v(p.GKOD2.toUpper());
    if (!p.SZOVEG.isEmpty()) conds << LikePattern("SZOVEG", p.SZOVEG + u'*');
    TSqlText &q = out.Main;
    q.t("SELECT GKOD, SZOVEG, CSOMOPONT FROM ").t(T("GKodFejek"));
    for (int i = 0; i < conds.size(); ++i) {
        q.t(i == 0 ? " WHERE " : " AND ");
        q += conds[i];
    }
    q.t(" ORDER BY GKOD");
    out.Lista2.t("SELECT GKOD, TETELSORSZ, TARTOZIK, KOVETEL, SZOVEG AS TETELSZOVEG, KTSGVISELO FROM ")
        .t(T("GKodSorok")).t(" ORDER BY GKOD, TETELSORSZ");
}

void costBearers(const TKoltsegviseloParameter &p, TListQueries &out)
{
    TSqlText &q = out.Main;
    q.t("SELECT KTSGVISELO, SZOVEG FROM ").t(T("Koltsegviselok"));
    if (!p.KOLTSEGVISELO.isEmpty()) q.t("\nWHERE ") += LikePattern("KTSGVISELO", p.KOLTSEGVISELO);
    if (!p.SZOVEG.isEmpty()) {
        q.t(p.KOLTSEGVISELO.isEmpty() ? "\nWHERE " : " AND ");
        q += LikePattern("SZOVEG", p.SZOVEG + u'*');
    }
    q.t(" ORDER BY KTSGVISELO");
}

void partners(const TPartnerParameter &p, TListQueries &out)
{
    TSqlText &q = out.Main;
    // Every partner once: its payment method and partner type are looked up, and a partner
    // whose code is missing from those registers is still listed (with an empty text).
    q.t("SELECT P.PARTNER, P.TELEPHELY, P.NEV, P.ORSZAGKOD, P.SZEKIRSZ, P.SZEKVAROS, "
        "P.SZEKCIM, P.TELEPIRSZ, P.TELEPVAROS, P.TELEPCIM, P.ADOSZAM, P.BANKSZLA, "
        "P.FIZETESMOD, COALESCE(F.SZOVEG, '') AS FIZETESMODSZOVEG, P.FIZETESIDO, P.DEVIZANEM, "
        "P.JELLEG, COALESCE(J.SZOVEG, '') AS JELLEGSZOVEG, P.TELEFON1, P.TELEFON2, P.EMAIL, "
        "P.WEB, P.UGYVEZETO, P.KAPCSOLAT, P.EUADOSZAM\n");
    q.t("FROM ").t(T("PartnerTorzs")).t(" AS P LEFT JOIN ").t(T("FizetesModok"))
        .t(" AS F ON F.FIZETESMOD=P.FIZETESMOD LEFT JOIN ").t(T("PartnerJelleg"))
        .t(" AS J ON J.JELLEG=P.JELLEG\nWHERE 1=1");
    if (!p.PARTNERKOD.isEmpty()) q.t(" AND ") += LikePattern("P.PARTNER", p.PARTNERKOD + u'*');
    if (!p.NEV.isEmpty()) q.t(" AND ") += LikePattern("P.NEV", p.NEV + u'*');
    if (p.JELLEG >= 0) q.t(" AND P.JELLEG=").v(p.JELLEG);
    if (p.FIZIDO >= 0) q.t(" AND P.FIZETESIDO=").v(p.FIZIDO);
    if (p.FIZMOD >= 0) q.t(" AND P.FIZETESMOD=").v(p.FIZMOD);
    if (p.TOBBTH)
        q.t(" AND ((SELECT COUNT(P2.TELEPHELY) FROM ").t(T("PartnerTorzs")).t(" AS P2 WHERE P2.PARTNER=P.PARTNER)>1)");
    q.t(p.SORREND == 1 ? " ORDER BY P.PARTNER, P.TELEPHELY" : " ORDER BY P.NEV COLLATE HU, P.PARTNER, P.TELEPHELY");
}

void currencies(const TDevizaParameter &p, TListQueries &out)
{
    TSqlText &q = out.Main;
    q.t("SELECT DEVIZANEM, DEVIZANEV, MENNYISEG, DATUM, ELADASI, VETELI, MNB, ERTEKELESI FROM ").t(T("Devizak"));
    if (!p.DEVIZANEM.isEmpty()) q.t("\nWHERE ") += LikePattern("DEVIZANEM", p.DEVIZANEM);
    if (DateGiven(p.DATUM1) || DateGiven(p.DATUM2)) {
        q.t(p.DEVIZANEM.isEmpty() ? "\nWHERE " : " AND ");
        if (DateGiven(p.DATUM1)) q.t("DATUM>=").d(p.DATUM1);
        if (DateGiven(p.DATUM1) && DateGiven(p.DATUM2)) q.t(" AND ");
        if (DateGiven(p.DATUM2)) q.t("DATUM<=").d(p.DATUM2);
    }
    q.t(" ORDER BY DEVIZANEM ASC, DATUM DESC");
}

// ---- Kinds 6-9: vouchers, bank vouchers, ledger card, journal list ------------------------

void vouchers(const TBizonylatListaParameter &p, TListQueries &out)
{
    TSqlText &q = out.Main;
    q.t("SELECT B.EV, B.NAPLOJEL, N.NAPLONEV, B.BIZONYSZAM, B.SZAMLASZAM, B.BIZONYKELT, "
        "B.TELJESKELT, B.DEVIZANEM, B.IRANY, B.STORNO\n");
    q.t("FROM ").t(T("BizonylatFej")).t(" AS B, ").t(T("Naplok")).t(" AS N\n");
    q.t("WHERE B.NAPLOJEL=N.NAPLOJEL AND B.EV=N.EV");
    addVoucherFilter(q, p, "B.", true, true);
    static const char *orders[] = {"B.EV, B.NAPLOJEL, B.BIZONYKELT, B.BIZONYSZAM", "B.EV, B.NAPLOJEL, B.BIZONYSZAM",
                                   "B.EV, B.NAPLOJEL, B.SZAMLASZAM"};
    q.t("\nORDER BY ").t(orders[p.SORREND >= 0 && p.SORREND <= 2 ? p.SORREND : 0]);
    out.Lista2.t("SELECT B.EV, B.BIZONYSZAM, B.NAPLOJEL, B.TETELSORSZ, B.KAPCSEV, B.KAPCSNAPLO, "
                 "B.KAPCSBIZSZ, B.TARTOZIK, B.KOVETEL, B.FORINTOSSZ, B.DEVIZAOSSZ, "
                 "B.SZOVEG, B.KTSGVISELO, B.PARTNER, P.NEV AS PARTNERNEV, B.TELEPHELY FROM ")
        .t(T("BizonylatTetelek")).t(" AS B LEFT JOIN ").t(T("PartnerTorzs"))
        .t(" AS P ON P.PARTNER=B.PARTNER AND P.TELEPHELY=B.TELEPHELY ORDER BY B.EV, B.NAPLOJEL, B.BIZONYSZAM, B.TETELSORSZ");
    out.PageLayout = p.FEKVOA4 ? 4 : 1;
}

void bankVouchers(const TBankListaParameter &p, TListQueries &out)
{
    TSqlText &q = out.Main;
    q.t("SELECT B.EV, B.NAPLOJEL, N.NAPLONEV, B.BIZONYSZAM, B.SZAMLASZAM, B.BIZONYKELT, "
        "B.EGYEN_NYIT, B.EGYEN_ZAR, B.DEVIZANEM\n");
    q.t("FROM ").t(T("BizonylatFej")).t(" AS B, ").t(T("Naplok")).t(" AS N\n");
    q.t("WHERE B.STORNO=0 AND B.NAPLOJEL=N.NAPLOJEL AND B.EV=N.EV AND N.KEPTIPUS=2");
    if (p.FUGGOK)
        q.t(" AND EXISTS (SELECT 1 FROM ").t(T("BizonylatTetelek"))
            .t(" AS X WHERE X.EV=B.EV AND X.NAPLOJEL=B.NAPLOJEL AND X.BIZONYSZAM=B.BIZONYSZAM AND X.FUGGOTETEL<>0)");
    addVoucherFilter(q, p, "B.", true, true);
    q.t("\nORDER BY ").t(p.SORREND == 1 ? "B.EV, B.NAPLOJEL, B.BIZONYSZAM" : "B.EV, B.NAPLOJEL, B.BIZONYKELT, B.BIZONYSZAM");
    out.Lista2.t("SELECT B.EV, B.BIZONYSZAM, B.NAPLOJEL, B.TETELSORSZ, B.KAPCSEV, B.KAPCSNAPLO, "
                 "B.KAPCSBIZSZ, B.TARTOZIK, B.KOVETEL, B.FORINTOSSZ, B.DEVIZAOSSZ, "
                 "B.IRANY, B.SZOVEG, B.KTSGVISELO, B.PARTNER, P.NEV AS PARTNERNEV, "
                 "B.TELEPHELY, B.FUGGOTETEL FROM ")
        .t(T("BizonylatTetelek")).t(" AS B LEFT JOIN ").t(T("PartnerTorzs"))
        .t(" AS P ON P.PARTNER=B.PARTNER AND P.TELEPHELY=B.TELEPHELY");
    if (p.FUGGOK) out.Lista2.t(" WHERE B.FUGGOTETEL<>0");
    out.Lista2.t(" ORDER BY B.EV, B.NAPLOJEL, B.BIZONYSZAM, B.TETELSORSZ");
    out.PageLayout = p.FEKVOA4 ? 4 : 1;
}

// The card's values: the select term and its result column's name.
struct CardValue {
    const char *term;
    const char *name;
};
constexpr CardValue CardValues[] = {
    {"S.SZAMLASZAM AS FOKSZLASZ", "FOKSZLASZ"}, {"S.SZAMLANEV", "SZAMLANEV"}, {"B.EV", "EV"},
    {"BT.NAPLOJEL AS NAPLOJEL", "NAPLOJEL"}, {"BT.BIZONYSZAM AS BIZONYSZAM", "BIZONYSZAM"}, {"B.SZAMLASZAM", "SZAMLASZAM"},
    {"B.BIZONYKELT", "BIZONYKELT"}, {"B.TELJESKELT", "TELJESKELT"}, {"BT.PARTNER", "PARTNER"},
    {"P.NEV AS PARTNERNEV", "PARTNERNEV"}, {"BT.TELEPHELY", "TELEPHELY"}, {"BT.TARTOZIK", "TARTOZIK"},
    {"BT.KOVETEL", "KOVETEL"}, {"BT.FORINTOSSZ", "FORINTOSSZ"}, {"B.ROGZITES", "ROGZITES"},
    {"BT.DEVIZAOSSZ", "DEVIZAOSSZ"}, {"BT.DEVIZANEM", "DEVIZANEM"}, {"BT.SZOVEG", "SZOVEG"},
    {"BT.KTSGVISELO", "KTSGVISELO"}, {"N.KEPTIPUS", "KEPTIPUS"}, {"BT.KAPCSEV", "KAPCSEV"},
    {"BT.KAPCSNAPLO", "KAPCSNAPLO"}, {"BT.KAPCSBIZSZ", "KAPCSBIZSZ"}, {"BT.TETELSORSZ AS TETELSORSZ", "TETELSORSZ"}};

// `values`: the result columns the reader needs (empty: every one); the account, the line's
// key and the order's own keys are always given.
void ledgerCard(const TNaploListaParameter &p, TListQueries &out, const QStringList &values = {})
{
    // A posting line stands on the card of its debit account and on that of its credit
    // account (a line whose both sides are one account stands once, on the debit side), and
    // an account's opening-journal lines come first on its card. The query has an arm for each
    // side and, within a side, one for the opening journals' lines and one for the others.
    // Each arm walks the chart in account order and reaches an account's lines through the
    // side's index (year, account, journal, voucher, line), so in the default order every arm
    // gives its rows already ordered and SQLite only merges the four: the first rows arrive
    // at once and nothing is sorted. The other orders sort each account's own lines, not the
    // year's. The joins are written in that order (CROSS JOIN keeps it). The account is
    // compared as "+S.SZAMLASZAM" so that an account range on the chart is not carried over
    // onto the line's account column, which would turn the index's account lookup into a
    // range scan of every account below the bound for every account of the chart.
    TSqlText from;
    from.t("FROM ").t(T("SzlaTukor")).t(" AS S CROSS JOIN ").t(T("BizonylatTetelek")).t(" AS BT CROSS JOIN ")
        .t(T("BizonylatFej")).t(" AS B CROSS JOIN ").t(T("Naplok")).t(" AS N LEFT JOIN ").t(T("PartnerTorzs"))
        .t(" AS P ON P.PARTNER=BT.PARTNER AND P.TELEPHELY=BT.TELEPHELY\n");
    from.t("WHERE B.EV=BT.EV AND B.NAPLOJEL=BT.NAPLOJEL AND B.BIZONYSZAM=BT.BIZONYSZAM AND B.STORNO=0"
           " AND B.EV=N.EV AND B.NAPLOJEL=N.NAPLOJEL AND BT.EV=S.EV"
           " AND B.EV=").v(p.EV).t(" AND S.EV=").v(p.EV);
    addJournalListFilter(from, p);
    addLinePartner(from, p, true);
    addCostBearerRange(from, p);
    const int a = p.SZAMLASZAM1, b = p.SZAMLASZAM2;
    if (p.KARTONSZAMLASZAMTIPUS == 0) {
        if (a >= 0 && b >= 0) from.t(" AND (S.SZAMLASZAM>=").v(acc(a)).t(" AND S.SZAMLASZAM<=").v(acc(b)).t(")");
        else if (a >= 0) from.t(" AND (S.SZAMLASZAM>=").v(acc(a)).t(")");
        else if (b >= 0) from.t(" AND (S.SZAMLASZAM<=").v(acc(b)).t(")");
    } else {
        addPostingAccounts(from, a, b, "BT.");
    }
    const int order = p.RENDEZETTSEG >= 0 && p.RENDEZETTSEG <= 5 ? p.RENDEZETTSEG : 0;
    // The order's own keys (besides the account and the line's key) are given whatever is asked.
    static const QStringList orderKeys[] = {{},
                                            {QStringLiteral("SZAMLASZAM")},
                                            {QStringLiteral("PARTNERNEV"), QStringLiteral("TELEPHELY")},
                                            {QStringLiteral("ROGZITES")},
                                            {QStringLiteral("TELJESKELT")},
                                            {QStringLiteral("BIZONYKELT")}};
    static const QStringList lineKey{QStringLiteral("FOKSZLASZ"), QStringLiteral("NAPLOJEL"), QStringLiteral("BIZONYSZAM"),
                                     QStringLiteral("TETELSORSZ")};
    QByteArray select = "SELECT ";
    for (const CardValue &v : CardValues) {
        const QLatin1String name(v.name);
        if (values.isEmpty() || values.contains(name) || orderKeys[order].contains(name) || lineKey.contains(name))
            select.append(v.term).append(", ");
    }
    TSqlText &q = out.Main;
    for (const char *side : {" AND BT.TARTOZIK=+S.SZAMLASZAM", " AND BT.KOVETEL=+S.SZAMLASZAM AND BT.TARTOZIK<>S.SZAMLASZAM"}) {
        for (const bool opening : {true, false}) {
            if (!q.isEmpty()) q.t("\nUNION ALL\n");
            // The values the card's lines are made of (the sides' amounts and the balance are
            // worked out from the line's amount while it is read), and the order's keys: the
            // line's journal, voucher and line number are the ones its index orders by.
            q.t(select.constData()).t(opening ? "1" : "0").t(" AS NYITOSOR\n");
            q += from;
            q.t(side);
            q.t(opening ? " AND BT.NAPLOJEL IN (" : " AND BT.NAPLOJEL NOT IN (");
            q.t("SELECT NAPLOJEL FROM ").t(T("Naplok")).t(" WHERE EV=").v(p.EV).t(" AND KEPTIPUS IN (5,6))");
        }
    }
    // Ordered by partner, the lines are grouped under the partners first. (The terms name the
    // first arm's result columns.)
    static const char *orders[] = {
        "FOKSZLASZ, NYITOSOR DESC, NAPLOJEL, BIZONYSZAM, TETELSORSZ",
        "FOKSZLASZ, NYITOSOR DESC, NAPLOJEL, B.SZAMLASZAM, TETELSORSZ",
        "FOKSZLASZ, PARTNERNEV, BT.TELEPHELY, NAPLOJEL, BIZONYSZAM, TETELSORSZ",
        "FOKSZLASZ, NYITOSOR DESC, B.ROGZITES, BIZONYSZAM, TETELSORSZ",
        "FOKSZLASZ, NYITOSOR DESC, B.TELJESKELT, BIZONYSZAM, TETELSORSZ",
        "FOKSZLASZ, NYITOSOR DESC, B.BIZONYKELT, BIZONYSZAM, TETELSORSZ"};
    q.t("\nORDER BY ").t(orders[order]);
}

void journalList(const TNaploListaParameter &p, TListQueries &out)
{
    TSqlText &q = out.Main;
    q.t("SELECT B.EV, B.NAPLOJEL, N.NAPLONEV, B.BIZONYSZAM, B.SZAMLASZAM, B.BIZONYKELT, B.TELJESKELT, "
        "BT.PARTNER, P.NEV AS PARTNERNEV, BT.TELEPHELY, BT.TARTOZIK, BT.KOVETEL, BT.FORINTOSSZ, "
        "BT.FORINTOSSZ AS HUFT, BT.FORINTOSSZ AS HUFK, BT.DEVIZAOSSZ AS DEVT, BT.DEVIZAOSSZ AS DEVK, "
        "BT.DEVIZAOSSZ, BT.DEVIZANEM, BT.SZOVEG, BT.KTSGVISELO, BT.IRANY, "
        "BT.KAPCSEV, BT.KAPCSNAPLO, BT.KAPCSBIZSZ, B.ROGZITES, BT.TETELSORSZ\n");
    q.t("FROM ").t(T("BizonylatFej")).t(" AS B, ").t(T("BizonylatTetelek")).t(" AS BT LEFT JOIN ")
        .t(T("PartnerTorzs")).t(" AS P ON P.PARTNER=BT.PARTNER AND P.TELEPHELY=BT.TELEPHELY, ")
        .t(T("Naplok")).t(" AS N\n");
    q.t("WHERE B.EV=BT.EV AND B.NAPLOJEL=BT.NAPLOJEL AND B.BIZONYSZAM=BT.BIZONYSZAM AND N.NAPLOJEL=B.NAPLOJEL"
        " AND N.EV=B.EV AND B.STORNO=0 AND B.EV=").v(p.EV);
    addJournalListFilter(q, p);
    addCostBearerRange(q, p);
    addLinePartner(q, p, false);
    addPostingAccounts(q, p.SZAMLASZAM1, p.SZAMLASZAM2, "BT.");
    static const char *orders[] = {
        "B.NAPLOJEL, B.BIZONYSZAM, BT.TETELSORSZ", "B.NAPLOJEL, B.SZAMLASZAM, BT.TETELSORSZ",
        "B.NAPLOJEL, P.NEV, B.BIZONYSZAM, BT.TETELSORSZ", "B.NAPLOJEL, B.ROGZITES, B.BIZONYSZAM, BT.TETELSORSZ",
        "B.NAPLOJEL, B.TELJESKELT, B.BIZONYSZAM, BT.TETELSORSZ", "B.NAPLOJEL, B.BIZONYKELT, B.BIZONYSZAM, BT.TETELSORSZ"};
    q.t("\nORDER BY ").t(orders[p.RENDEZETTSEG >= 0 && p.RENDEZETTSEG <= 5 ? p.RENDEZETTSEG : 0]);
}

// ---- Kinds 10 and 11: cash desk ---------------------------------------------------------

// The cash account of the head on the line alias T: a range of debit or credit accounts,
// or one account when only one bound is given.
// Where the lines are joined to their vouchers the account columns are compared as
// "+T.TARTOZIK", so that they take no part in the choice of an index: offered the account
// indexes for the OR, SQLite looks up every cash line of the year once for each voucher it
// joins, and a cash list of 20,000 vouchers took minutes. Without them each voucher reaches its
// own lines by its key, and the account test filters those lines. `byAccount` leaves the
// indexes to a statement that reads the cash lines alone (joined to no voucher), which they
// find directly.
void addCashAccount(TSqlText &q, const TBizonylatSzuroFej &h, bool byAccount = false)
{
    const int a = h.SZAMLASZAM1, b = h.SZAMLASZAM2;
    const QString debit = byAccount ? QStringLiteral("T.TARTOZIK") : QStringLiteral("+T.TARTOZIK");
    const QString credit = byAccount ? QStringLiteral("T.KOVETEL") : QStringLiteral("+T.KOVETEL");
    if (a >= 0 && b >= 0)
        q.t(" AND (((" + debit + ">=").v(acc(a)).t(") AND (" + debit + "<=").v(acc(b))
            .t(")) OR ((" + credit + ">=").v(acc(a)).t(") AND (" + credit + "<=").v(acc(b)).t(")))");
    else if (b >= 0 || a >= 0) {
        const QString one = acc(b >= 0 ? b : a);
        q.t(" AND ((" + debit + "=").v(one).t(") OR (" + credit + "=").v(one).t("))");
    }
}

// The side the cash account stands on in a line (alias T), as the list's print reads it: 1
// debited (a receipt), 0 credited (a payment), NULL neither. The cash account is the one asked
// for, or without one an account of the cash kind in the year's chart.
void addCashSide(TSqlText &q, const TPenztarListaParameter &p)
{
    const auto isCash = [&](const char *column) {
        const int a = p.SZAMLASZAM1, b = p.SZAMLASZAM2;
        if (a >= 0 && b >= 0) q.t("(").t(column).t(">=").v(acc(a)).t(" AND ").t(column).t("<=").v(acc(b)).t(")");
        else if (a >= 0 || b >= 0) q.t("(").t(column).t("=").v(acc(b >= 0 ? b : a)).t(")");
        else
            q.t("EXISTS (SELECT 1 FROM ").t(T("SzlaTukor")).t(" AS S WHERE S.EV=").v(p.EV).t(" AND S.SZAMLASZAM=").t(column)
                .t(" AND S.KONTJELLEG=3)");
    };
    q.t("CASE WHEN ");
    isCash("T.TARTOZIK");
    q.t(" THEN 1 WHEN ");
    isCash("T.KOVETEL");
    q.t(" THEN 0 END");
}

void addDirections(TSqlText &q, int irany)
{
    if (irany == 3 || irany == 0) return;
    if (irany & 1) q.t(" AND B.IRANY=1");
    if (irany & 2) q.t(" AND B.IRANY=0");
}

// Postings on the opening and closing balance accounts are never cash movements: by the
// first three characters of the account (cash list), or the whole account (cash report).
const char *const BalanceAccountsByPrefix =
    " AND (substr(T.TARTOZIK, 1, 3)<>'492') AND (substr(T.KOVETEL, 1, 3)<>'492')"
    " AND (substr(T.TARTOZIK, 1, 3)<>'491') AND (substr(T.KOVETEL, 1, 3)<>'491')";
const char *const BalanceAccountsWhole =
    " AND (T.TARTOZIK<>'492') AND (T.KOVETEL<>'492') AND (T.TARTOZIK<>'491') AND (T.KOVETEL<>'491')";

// Both balance queries give the lines themselves: the caller signs each by the side the cash
// account stands on, as the list signs its own lines.
void cashOpening(const TPenztarListaParameter &p, TListQueries &out)
{
    TSqlText &q = out.CashOpening;
    // The opening journals first (CROSS JOIN keeps that order), then their lines by the
    // voucher key: only the opening lines are read, however many lines the year has.
    q.t("SELECT T.TARTOZIK, T.KOVETEL, T.FORINTOSSZ, T.DEVIZAOSSZ FROM ")
        .t(T("Naplok")).t(" AS N CROSS JOIN ").t(T("BizonylatTetelek")).t(" AS T\n");
    // The opening journals have codes of their own: the cash journal the list is asked for
    // never matches them, so it does not narrow the opening balance (the account does).
    q.t("WHERE T.EV=").v(p.EV).t(" AND T.NAPLOJEL=N.NAPLOJEL AND T.EV=N.EV AND (N.KEPTIPUS=5 OR N.KEPTIPUS=6)");
    addCashAccount(q, p);
}

void cashPrior(const TPenztarListaParameter &p, TListQueries &out, bool cashList)
{
    TSqlText &q = out.CashPrior;
    q.t("SELECT T.TARTOZIK, T.KOVETEL, T.FORINTOSSZ, T.DEVIZAOSSZ FROM ").t(T("BizonylatTetelek")).t(" AS T, ")
        .t(T("BizonylatFej")).t(" AS B\n");
    q.t("WHERE T.EV=B.EV AND T.NAPLOJEL=B.NAPLOJEL AND B.BIZONYSZAM=T.BIZONYSZAM AND B.STORNO=0");
    q.t(cashList ? BalanceAccountsByPrefix : BalanceAccountsWhole);
    addVoucherFilter(q, p, "B.", false);
    q.t(" AND B.BIZONYKELT<").d(DateGiven(p.BDATUM1) ? p.BDATUM1 : mv::nullDate());
    addCashAccount(q, p);
    addDirections(q, p.IRANY);
}

void cashList(const TPenztarListaParameter &p, TListQueries &out)
{
    TSqlText &q = out.Main;
    // A line's direction is the side its cash account stands on (the line's own flag is kept
    // by bank lines only).
    q.t("SELECT B.BIZONYSZAM, B.SZAMLASZAM, B.BIZONYKELT, T.PARTNER, B.IRANY, T.TELEPHELY, P.NEV, T.TARTOZIK, "
        "T.KOVETEL, T.TETELSORSZ, T.FORINTOSSZ, T.DEVIZAOSSZ, T.SZOVEG, B.DEVIZANEM, ");
    addCashSide(q, p);
    q.t(" AS TetelIrany, B.ROGZITES\n");
    q.t("FROM ").t(T("BizonylatFej")).t(" AS B, ").t(T("BizonylatTetelek")).t(" AS T LEFT JOIN ")
        .t(T("PartnerTorzs")).t(" AS P ON T.PARTNER=P.PARTNER AND T.TELEPHELY=P.TELEPHELY\n");
    q.t("WHERE B.NAPLOJEL=T.NAPLOJEL AND B.EV=T.EV AND B.STORNO=0 AND B.BIZONYSZAM=T.BIZONYSZAM");
    q.t(BalanceAccountsByPrefix);
    addVoucherFilter(q, p, "B.", true);
    addCashAccount(q, p);
    addDirections(q, p.IRANY);
    static const char *orders[] = {
        "B.BIZONYKELT, B.IRANY DESC, B.BIZONYSZAM, T.TETELSORSZ", "B.BIZONYKELT, B.SZAMLASZAM, T.TETELSORSZ",
        "B.BIZONYKELT, B.BIZONYSZAM, T.TETELSORSZ", "B.BIZONYSZAM, T.TETELSORSZ",
        "B.ROGZITES, B.BIZONYSZAM, T.TETELSORSZ"};
    q.t("\nORDER BY ").t(orders[p.SORREND >= 0 && p.SORREND <= 4 ? p.SORREND : 0]);
    cashPrior(p, out, true);
    cashOpening(p, out);
    out.PageLayout = p.FEKVOA4 ? 4 : 1;
}

// The cash lines of a voucher (alias T), whatever its journal: a bank voucher moving money into
// the cash desk is a cash receipt as much as a cash-desk voucher is.
void addCashVoucherLines(TSqlText &q, const TPenztarListaParameter &p, bool byAccount)
{
    q.t(BalanceAccountsWhole);
    q.t(" AND T.EV=").v(p.EV);
    addCashAccount(q, p, byAccount);
}

void cashReport(const TPenztarListaParameter &p, TListQueries &out)
{
    TSqlText &q = out.Main;
    q.t("SELECT B.EV, B.NAPLOJEL, B.BIZONYSZAM, B.SZAMLASZAM, B.BIZONYKELT, B.DEVIZANEM, B.IRANY, B.AFABRUTTO, "
        "B.PARTNER, B.PART_TELEP, P.NEV, B.MEGJEGYZ1, B.ROGZITES\n");
    q.t("FROM ").t(T("BizonylatFej")).t(" AS B LEFT JOIN ").t(T("PartnerTorzs"))
        .t(" AS P ON P.PARTNER=B.PARTNER AND P.TELEPHELY=B.PART_TELEP\n");
    q.t("WHERE B.STORNO=0");
    addVoucherFilter(q, p, "B.", true);
    addDirections(q, p.IRANY);
    // Only the vouchers that have a cash line (the rows of the voucher query below).
    q.t(" AND EXISTS (SELECT 1 FROM ").t(T("BizonylatTetelek")).t(" AS T, ").t(T("Naplok"))
        .t(" AS N WHERE T.EV=B.EV AND T.NAPLOJEL=B.NAPLOJEL AND T.BIZONYSZAM=B.BIZONYSZAM"
           " AND N.EV=T.EV AND N.NAPLOJEL=T.NAPLOJEL");
    addCashVoucherLines(q, p, false);
    q.t(")");
    static const char *orders[] = {"B.BIZONYKELT, B.IRANY DESC, B.BIZONYSZAM", "B.BIZONYKELT, B.SZAMLASZAM",
                                   "B.BIZONYKELT, B.BIZONYSZAM", "B.BIZONYSZAM", "B.ROGZITES, B.BIZONYSZAM"};
    q.t("\nORDER BY ").t(orders[p.SORREND >= 0 && p.SORREND <= 4 ? p.SORREND : 0]);

    TSqlText &v = out.Lista3;
    v.t("SELECT DISTINCT T.EV, T.NAPLOJEL, T.BIZONYSZAM, N.NAPLONEV\nFROM ").t(T("BizonylatTetelek"))
        .t(" AS T, ").t(T("Naplok")).t(" AS N\nWHERE N.EV=T.EV AND N.NAPLOJEL=T.NAPLOJEL");
    addCashVoucherLines(v, p, true);
    v.t("\nORDER BY T.EV, T.NAPLOJEL, T.BIZONYSZAM");

    TSqlText &l = out.Lista2;
    l.t("SELECT T.EV, T.NAPLOJEL, T.BIZONYSZAM, T.TETELSORSZ, T.TARTOZIK, T.KOVETEL, T.FORINTOSSZ, T.DEVIZAOSSZ, "
        "T.DEVIZANEM FROM ").t(T("BizonylatTetelek")).t(" AS T WHERE T.EV=").v(p.EV);
    if (!p.NAPLOJEL.isEmpty()) l.t(" AND T.NAPLOJEL=").v(p.NAPLOJEL);
    l.t("\nORDER BY T.NAPLOJEL, T.BIZONYSZAM, T.TETELSORSZ DESC");

    cashPrior(p, out, false);
    cashOpening(p, out);
    out.PageLayout = p.FEKVOA4 ? 4 : 1;
}

// ---- Kinds 12 and 13 ------------------------------------------------------------------------

void voucherRegister(const TEgyeztetBizonylatParameter &p, TListQueries &out)
{
    // The register's orders: the first column of each, and the whole order (vouchers of one value
    // follow in their key's order). 5 (by journal and number) is the key's own.
    struct Order {
        const char *first, *terms;
    };
    static const Order orders[] = {{"ROGZITES", "B.ROGZITES, B.EV, B.NAPLOJEL, B.BIZONYSZAM"},
                                   {"LASTDATUM", "B.LASTDATUM, B.EV, B.NAPLOJEL, B.BIZONYSZAM"},
                                   {"TELJESKELT", "B.TELJESKELT, B.EV, B.NAPLOJEL, B.BIZONYSZAM"},
                                   {"BIZONYKELT", "B.BIZONYKELT, B.EV, B.NAPLOJEL, B.BIZONYSZAM"},
                                   {"EV", "B.EV, B.NAPLOJEL, B.BIZONYSZAM"},
                                   {"BIZONYSZAM", "B.BIZONYSZAM, B.EV, B.NAPLOJEL"},
                                   {"SZAMLASZAM", "B.SZAMLASZAM, B.EV, B.NAPLOJEL, B.BIZONYSZAM"}};
    const Order &order = orders[(p.SORREND >= 1 && p.SORREND <= 7 ? p.SORREND : 5) - 1];
    // A year's vouchers come in every order but the modification date's from an index of the
    // year and that order (the key's order for every year too): the rows are read from it as
    // they come, the first screen at once. The date ranges are then checked row by row (a unary
    // plus keeps them off their own indexes), except the one the order's index itself walks:
    // offered the performance date's index for the year's range, SQLite took it and sorted the
    // whole year, with every voucher's sums, before the first row.
    const bool walksIndex = (p.EV > 0 && qstrcmp(order.first, "LASTDATUM") != 0) || qstrcmp(order.first, "EV") == 0;
    TSqlText where;
    where.t("WHERE 1=1");
    if (p.EV > 0) where.t(" AND B.EV=").v(p.EV);
    addJournalCode(where, "B.NAPLOJEL", p.NAPLOJEL);
    if (!p.BIZSZAM1.isEmpty()) where.t(" AND ") += BuildFilterCondition("B.BIZONYSZAM", p.BIZSZAM1, 3);
    if (!p.BIZSZAM2.isEmpty()) where.t(" AND ") += BuildFilterCondition("B.BIZONYSZAM", p.BIZSZAM2, 4);
    auto dates = [&](const char *column, const QDate &from, const QDate &to) {
        const bool rowByRow = walksIndex && qstrcmp(order.first, column) != 0;
        addDateBounds(where, (rowByRow ? QStringLiteral("+B.") : QStringLiteral("B.")) + QLatin1String(column), from, to);
    };
    dates("TELJESKELT", p.TDATUM1, p.TDATUM2);
    dates("ROGZITES", p.RDATUM1, p.RDATUM2);
    dates("LASTDATUM", p.MDATUM1, p.MDATUM2);
    if (!(p.KEZIBIZONYLAT && p.AUTOBIZONYLAT)) where.t(p.AUTOBIZONYLAT ? " AND B.AUTOMATA<>0" : " AND B.AUTOMATA=0");
    if (p.STORNOK == 0) where.t(" AND B.STORNO=0");
    else if (p.STORNOK == 1) where.t(" AND B.STORNO=1");

    TSqlText &q = out.Main;
    // One row per voucher, with the currency amounts of its VAT lines summed (0 without any)
    // and the name of its partner (the first row of a partner stored twice). The sums and the
    // name are read for each voucher as it comes, never for the whole year before the first.
    const QString vat = T("BizonylatAFAK");
    auto vatSum = [&](const char *column) {
        return QStringLiteral("(SELECT COALESCE(SUM(BA.%1), 0) FROM %2 AS BA WHERE BA.EV=B.EV AND BA.NAPLOJEL=B.NAPLOJEL "
                              "AND BA.BIZONYSZAM=B.BIZONYSZAM) AS %1")
            .arg(QLatin1String(column), vat);
    };
    q.t("SELECT B.EV, B.NAPLOJEL, B.BIZONYSZAM, B.SZAMLASZAM, B.BIZONYKELT, B.TELJESKELT, "
        "COALESCE(P.NEV, '') AS NEV, COALESCE(P.PARTNER, '') AS PARTNER, B.PART_TELEP AS TELEPHELY, "
        "B.DEVIZANEM, B.STORNO, B.AUTOMATA, B.AFABRUTTO, B.AFANETTO, B.AFAOSSZEG, ")
        .t(vatSum("DEVBRUTTO") + QStringLiteral(", ") + vatSum("DEVNETTO") + QStringLiteral(", ") + vatSum("DEVAFAOSSZ"))
        .t(", B.FIZETHATAR, B.AFADATUM, B.ROGZITES, B.LASTDATUM, B.MEGJEGYZ1, B.MEGJEGYZ2, B.LEZARAS, B.STATUSZ, "
           "B.LASTUSER\n");
    if (walksIndex) {
        q.t("FROM ").t(T("BizonylatFej")).t(" AS B");
    } else {
        // No index serves the order: the vouchers' row ids alone are sorted (the whole selection
        // read before the first row, a short sort of small keys), and each voucher is read with
        // its sums in that order. SQLite sorts the selected rows with every value of their result
        // otherwise, each voucher's sums worked out before the sort. The LIMIT keeps the inner
        // order (a subquery's ORDER BY without one is dropped); CROSS JOIN keeps it outermost.
        q.t("FROM (SELECT B.rowid AS RID FROM ").t(T("BizonylatFej")).t(" AS B ");
        q += where;
        q.t(" ORDER BY ").t(order.terms).t(" LIMIT -1) AS K CROSS JOIN ").t(T("BizonylatFej")).t(" AS B ON B.rowid=K.RID");
    }
    q.t(" LEFT JOIN ").t(T("PartnerTorzs"))
        .t(" AS P ON P.rowid=(SELECT P1.rowid FROM ").t(T("PartnerTorzs"))
        .t(" AS P1 WHERE P1.PARTNER=B.PARTNER AND P1.TELEPHELY=B.PART_TELEP ORDER BY P1.rowid LIMIT 1)\n");
    if (walksIndex) {
        q += where;
        q.t("\nORDER BY ").t(order.terms);
    }
    out.Lista2.t("SELECT NAPLOJEL, NAPLONEV FROM ").t(T("Naplok")).t(" WHERE EV=").v(p.EV).t(" ORDER BY NAPLOJEL");
}

void trialBalance(const TFokonyviKivonatParameter &p, TListQueries &out)
{
    static const char *names[] = {"SZAMLANEV", "SZLANEV_2", "SZLANEV_3"};
    TSqlText &q = out.Main;
    q.t("SELECT SZAMLASZAM, ")
        .t(names[p.SZAMLATUKORMEGNEVEZES >= 0 && p.SZAMLATUKORMEGNEVEZES <= 2 ? p.SZAMLATUKORMEGNEVEZES : 0])
        .t(", CSOMOPONT\nFROM ").t(T("SzlaTukor")).t("\nWHERE EV=").v(p.EV);
    if (p.CSAKSZAMLAOSZTALYOK)
        q.t(" AND SZAMLASZAM IN ('0', '1', '2', '3', '4', '5', '6', '7', '8', '9')");
    q.t("\nORDER BY SZAMLASZAM");
    out.PageLayout = p.FEKVOA4 ? 4 : 1;
}

// ---- Kinds 14 and 19: partner analytics -------------------------------------------------

// The conditions every item of the analytics meets, on the given aliases of the posting line,
// the header and the journal (the settlements query repeats them on a second set).
void addAnalyticsConditions(TSqlText &q, const TVSZAnalitikaParameter &p, bool subcontractor, const QString &bt,
                            const QString &b, const QString &n)
{
    q.t(" AND " + b + "EV=").v(p.EV).t(" AND " + bt + "EV=").v(p.EV).t(" AND " + n + "EV=").v(p.EV);
    const QString a = acc(p.SZAMLASZAM_A);
    if (p.SZAMLASZAM_A >= 0) {
        if (subcontractor) {
            q.t(" AND ((");
            q += LikePrefix(bt + "TARTOZIK", a);
            q.t(") OR (");
            q += LikePrefix(bt + "KOVETEL", a);
            q.t("))");
        } else {
            // Every account that begins with A, up to eight characters.
            const QString z = a + QString(qMax(0, 8 - int(a.size())), u'9');
            q.t(" AND ((" + bt + "TARTOZIK>=").v(a).t(" AND " + bt + "TARTOZIK<=").v(z)
                .t(") OR (" + bt + "KOVETEL>=").v(a).t(" AND " + bt + "KOVETEL<=").v(z).t("))");
        }
    }
    addJournalKindCondition(q, p.TDATUM1, p.TDATUM2, p.NYITONAPLO, p.ZARONAPLO, p.HONAP1, p.HONAP2, b, n);
    addDateBounds(q, b + "FIZETHATAR", p.EDATUM1, p.EDATUM2);
    addDateBounds(q, b + "BIZONYKELT", p.KDATUM1, p.KDATUM2);
    if (!subcontractor && p.FIZETESMOD >= 0) q.t(" AND " + b + "FIZETESMOD=").v(p.FIZETESMOD);
}

bool hasPartnerFilter(const TVSZAnalitikaParameter &p)
{
    return !p.PARTNERKOD.isEmpty() || !p.PARTNERNEV.trimmed().isEmpty();
}

void addAnalyticsPartner(TSqlText &q, const TVSZAnalitikaParameter &p)
{
    if (!p.PARTNERKOD.isEmpty()) {
        q.t(" AND P.PARTNER=").v(p.PARTNERKOD).t(" AND P.TELEPHELY=").v(p.PARTNERTH);
    } else if (!p.PARTNERNEV.trimmed().isEmpty()) {
        QString name = p.PARTNERNEV.trimmed();
        if (!name.contains(u'*')) name += u'*';
        q.t(" AND ") += BuildFilterCondition("P.NEV", name, 0);
    }
}

// W0 (without partner) and W (with it) of the analytics selects.
TSqlText analyticsWhere(const TVSZAnalitikaParameter &p, bool subcontractor, bool withPartner)
{
    TSqlText q;
    q.t("WHERE BT.EV=B.EV AND BT.NAPLOJEL=B.NAPLOJEL AND BT.BIZONYSZAM=B.BIZONYSZAM AND B.STORNO=0"
        " AND B.NAPLOJEL=N.NAPLOJEL AND B.EV=N.EV"
        // The bank and cash-desk lines that settle another voucher are not items: the
        // settlement queries bring them.
        " AND (NOT (((N.KEPTIPUS IN (0, 1, 4, 5, 6, 7)) OR (BT.KAPCSBIZSZ<>'')) AND (N.KEPTIPUS IN (2, 3))))");
    addAnalyticsConditions(q, p, subcontractor, "BT.", "B.", "N.");
    if (withPartner) addAnalyticsPartner(q, p);
    return q;
}

QString analyticsOrder(const TVSZAnalitikaParameter &p, bool subcontractor)
{
    static const char *keys[] = {", BIZONYSZAM", ", SZAMLASZAM", ", ROGZITES", ", TELJESKELT", ", FIZETHATAR", ", BIZONYKELT"};
    const int r = p.RENDEZETTSEG >= 0 && p.RENDEZETTSEG <= 5 ? p.RENDEZETTSEG : 0;
    QString order = QStringLiteral("ORDER BY PARTNERNEV, PARTNERKOD, TELEPHELY") + QString::fromUtf8(keys[r]);
    if (subcontractor)
        order += r == 0 ? QStringLiteral(", EV, NAPLOJEL, TETELSORSZ") : QStringLiteral(", EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ");
    return order;
}

const char *const AnalyticsCommonColumns =
    "SELECT B.EV, B.NAPLOJEL, B.BIZONYSZAM, B.SZAMLASZAM, BT.TARTOZIK, BT.KOVETEL, "
    "B.BIZONYKELT, B.TELJESKELT, B.FIZETHATAR, B.ROGZITES, BT.DEVIZANEM, BT.FORINTOSSZ, "
    "BT.DEVIZAOSSZ, BT.DEVIZAOSZ2, BT.DEVIZANEM2, BT.KAPCSBIZSZ, ";

void settlementQueries(const TVSZAnalitikaParameter &p, bool subcontractor, int listMode, TListQueries &out)
{
    // Only live vouchers settle: a reversed payment pays nothing, in either list.
    const char *live = " AND B.STORNO=0";
    out.Lista2.t("SELECT B.EV, B.NAPLOJEL, B.BIZONYSZAM, B.BIZONYKELT, B.SZAMLASZAM, B.TELJESKELT, "
                 "BT.KAPCSEV, BT.KAPCSNAPLO, BT.KAPCSBIZSZ, BT.TARTOZIK, BT.KOVETEL, BT.FORINTOSSZ, "
                 "BT.DEVIZAOSSZ, BT.DEVIZANEM, BT.DEVIZAOSZ2, BT.DEVIZANEM2, B.MEGJEGYZ1\nFROM ")
        .t(T("BizonylatFej")).t(" AS B, ").t(T("BizonylatTetelek")).t(" AS BT\n")
        .t("WHERE B.EV=BT.EV AND B.NAPLOJEL=BT.NAPLOJEL AND B.BIZONYSZAM=BT.BIZONYSZAM").t(live)
        .t(" AND BT.KAPCSBIZSZ<>'' AND BT.KAPCSEV<>0 AND BT.KAPCSNAPLO<>''");
    out.Lista3.t("SELECT B.EV, B.NAPLOJEL, B.BIZONYSZAM, B.TELJESKELT, BT.FORINTOSSZ, BT.DEVIZAOSSZ, BT.DEVIZANEM, "
                 "BT.DEVIZAOSZ2, BT.DEVIZANEM2, BT.TARTOZIK, BT.KOVETEL, BT.PARTNER, BT.TELEPHELY, BT.KAPCSEV, "
                 "BT.KAPCSNAPLO, BT.KAPCSBIZSZ, BT.SZOVEG\nFROM ")
        .t(T("BizonylatFej")).t(" AS B, ").t(T("BizonylatTetelek")).t(" AS BT\n")
        .t("WHERE B.EV=BT.EV AND B.NAPLOJEL=BT.NAPLOJEL AND B.BIZONYSZAM=BT.BIZONYSZAM").t(live)
        .t(!subcontractor && listMode == 2 ? "\nORDER BY B.TELJESKELT, B.EV, B.NAPLOJEL, B.BIZONYSZAM"
                                           : "\nORDER BY B.EV, B.NAPLOJEL, B.BIZONYSZAM");
    if (subcontractor) return;

    // Settlements of the period (bank, cash-desk, general and compensation lines) whose settled
    // voucher has no line within the selection: a voucher that is reversed or deleted has none,
    // so a payment that stays live on it is listed as its own item and the partner's balance
    // stays that of the ledger.
    TSqlText &q = out.Lista4;
    q.t("SELECT * FROM (\nSELECT B.EV, B.NAPLOJEL, B.BIZONYSZAM, B.SZAMLASZAM, BT.TARTOZIK, BT.KOVETEL, B.TELJESKELT, B.BIZONYKELT, "
        "B.FIZETHATAR, B.ROGZITES, BT.DEVIZANEM, BT.FORINTOSSZ, BT.DEVIZAOSSZ, BT.DEVIZAOSZ2, "
        "BT.DEVIZANEM2, BT.KAPCSBIZSZ, P.PARTNER AS PARTNERKOD, P.TELEPHELY, P.NEV AS PARTNERNEV, "
        "P.SZEKIRSZ, P.SZEKVAROS, P.SZEKCIM, P.TELEPIRSZ, P.TELEPVAROS, P.TELEPCIM, P.TELEFON1, "
        "P.TELEFON2, N.KEPTIPUS, N.NAPLONEV, B.PARTNER AS PKOD2, B.PART_TELEP AS PTELEP2, B.FIZETESMOD, "
        "BT.KAPCSEV, BT.KAPCSNAPLO, 2 AS TIPUSBIGYO, B.MEGJEGYZ1 FROM ")
        .t(T("BizonylatFej")).t(" AS B, ").t(T("BizonylatTetelek")).t(" AS BT LEFT JOIN ").t(T("PartnerTorzs"))
        .t(" AS P ON P.PARTNER=BT.PARTNER AND P.TELEPHELY=BT.TELEPHELY, ").t(T("Naplok")).t(" AS N ")
        .t("WHERE BT.KAPCSBIZSZ<>'' AND BT.KAPCSEV<>0 AND BT.KAPCSNAPLO<>'' AND B.EV=BT.EV AND "
           "B.NAPLOJEL=BT.NAPLOJEL AND B.BIZONYSZAM=BT.BIZONYSZAM AND N.NAPLOJEL=B.NAPLOJEL AND N.EV=B.EV AND B.STORNO=0 "
           "AND (N.KEPTIPUS IN (2, 3, 4, 8))");
    addAnalyticsConditions(q, p, false, "BT.", "B.", "N.");
    addAnalyticsPartner(q, p);
    q.t(" AND ((SELECT COUNT(BT2.EV) FROM ").t(T("BizonylatTetelek")).t(" AS BT2, ").t(T("BizonylatFej"))
        .t(" AS B2, ").t(T("Naplok")).t(" AS N2 ")
        .t("WHERE BT2.EV=BT.KAPCSEV AND BT2.NAPLOJEL=BT.KAPCSNAPLO AND BT2.BIZONYSZAM=BT.KAPCSBIZSZ "
           "AND B2.EV=BT2.EV AND B2.NAPLOJEL=BT2.NAPLOJEL AND B2.BIZONYSZAM=BT2.BIZONYSZAM "
           "AND N2.NAPLOJEL=B2.NAPLOJEL AND N2.EV=B2.EV AND B2.STORNO=0");
    addAnalyticsConditions(q, p, false, "BT2.", "B2.", "N2.");
    addAnalyticsPartner(q, p);
    q.t(")=0)\n) ORDER BY PARTNERNEV, PARTNERKOD, TELEPHELY, KAPCSEV, KAPCSNAPLO, KAPCSBIZSZ, EV, NAPLOJEL")
        .t(analyticsOrder(p, false).mid(QStringLiteral("ORDER BY PARTNERNEV, PARTNERKOD, TELEPHELY").size()));
}

void partnerAnalytics(const TVSZAnalitikaParameter &p, bool subcontractor, int listMode, TListQueries &out)
{
    // The three selects are one UNION ordered by its result columns.
    TSqlText &q = out.Main;
    q.t("SELECT * FROM (\n");
    const char *taxColumns = subcontractor ? "P.ADOSZAM, P.EUADOSZAM, " : "";
    // Part A: the partner is in the header (customer, supplier, cash-desk, itemised opening).
    q.t(AnalyticsCommonColumns)
        .t("P.PARTNER AS PARTNERKOD, P.TELEPHELY, P.NEV AS PARTNERNEV, P.SZEKIRSZ, P.SZEKVAROS, P.SZEKCIM, "
           "P.TELEPIRSZ, P.TELEPVAROS, P.TELEPCIM, P.TELEFON1, P.TELEFON2, ")
        .t(taxColumns)
        .t(subcontractor ? "N.KEPTIPUS, N.NAPLONEV, B.PARTNER AS PKOD2, B.PART_TELEP AS PTELEP2, BT.TETELSORSZ, "
                           "B.MEGJEGYZ1, 0 AS TIPUSBIGYO\n"
                         : "N.KEPTIPUS, N.NAPLONEV, B.PARTNER AS PKOD2, B.PART_TELEP AS PTELEP2, 0 AS TIPUSBIGYO, "
                           "B.MEGJEGYZ1\n")
        .t("FROM ").t(T("BizonylatTetelek")).t(" AS BT, ").t(T("Naplok")).t(" AS N, ").t(T("BizonylatFej"))
        .t(" AS B LEFT JOIN ").t(T("PartnerTorzs")).t(" AS P ON B.PARTNER=P.PARTNER AND B.PART_TELEP=P.TELEPHELY\n");
    q += analyticsWhere(p, subcontractor, true);
    q.t(" AND (N.KEPTIPUS IN (0, 1, 3, 6))\nUNION ALL\n");
    // Part B: lines without partner in the journals that keep it on the line; left out when
    // the list is for one partner.
    if (!hasPartnerFilter(p)) {
        q.t(AnalyticsCommonColumns)
            .t("'' AS PARTNERKOD, 0 AS TELEPHELY, '' AS PARTNERNEV, '' AS SZEKIRSZ, '' AS SZEKVAROS, '' AS SZEKCIM, "
               "'' AS TELEPIRSZ, '' AS TELEPVAROS, '' AS TELEPCIM, '' AS TELEFON1, '' AS TELEFON2, ")
            .t(subcontractor ? "'' AS ADOSZAM, '' AS EUADOSZAM, " : "")
            .t(subcontractor ? "N.KEPTIPUS, N.NAPLONEV, BT.PARTNER AS PKOD2, BT.TELEPHELY AS PTELEP2, BT.TETELSORSZ, "
                               "B.MEGJEGYZ1, 1 AS TIPUSBIGYO\n"
                             : "N.KEPTIPUS, N.NAPLONEV, B.PARTNER AS PKOD2, B.PART_TELEP AS PTELEP2, 1 AS TIPUSBIGYO, "
                               "B.MEGJEGYZ1\n")
            .t("FROM ").t(T("BizonylatTetelek")).t(" AS BT, ").t(T("Naplok")).t(" AS N, ").t(T("BizonylatFej"))
            .t(" AS B\n");
        q += analyticsWhere(p, subcontractor, false);
        q.t(" AND BT.PARTNER='' AND BT.TELEPHELY=0 AND (N.KEPTIPUS IN (4, 5, 7, 2))\nUNION ALL\n");
    }
    // Part C: the partner is on the line (general, opening, closing, bank).
    q.t(AnalyticsCommonColumns)
        .t("BT.PARTNER AS PARTNERKOD, BT.TELEPHELY AS TELEPHELY, P.NEV AS PARTNERNEV, P.SZEKIRSZ AS SZEKIRSZ, "
           "P.SZEKVAROS AS SZEKVAROS, P.SZEKCIM AS SZEKCIM, P.TELEPIRSZ AS TELEPIRSZ, P.TELEPVAROS AS TELEPVAROS, "
           "P.TELEPCIM AS TELEPCIM, P.TELEFON1 AS TELEFON1, P.TELEFON2 AS TELEFON2, ")
        .t(taxColumns)
        .t(subcontractor ? "N.KEPTIPUS, N.NAPLONEV, BT.PARTNER AS PKOD2, BT.TELEPHELY AS PTELEP2, BT.TETELSORSZ, "
                           "B.MEGJEGYZ1, 1 AS TIPUSBIGYO\n"
                         : "N.KEPTIPUS, N.NAPLONEV, B.PARTNER AS PKOD2, B.PART_TELEP AS PTELEP2, 1 AS TIPUSBIGYO, "
                           "B.MEGJEGYZ1\n");
    if (subcontractor) {
        q.t("FROM ").t(T("BizonylatTetelek")).t(" AS BT, ").t(T("Naplok")).t(" AS N, ").t(T("BizonylatFej"))
            .t(" AS B, ").t(T("PartnerTorzs")).t(" AS P\n");
        q += analyticsWhere(p, subcontractor, true);
        q.t(" AND BT.PARTNER=P.PARTNER AND BT.TELEPHELY=P.TELEPHELY");
    } else {
        q.t("FROM ").t(T("BizonylatTetelek")).t(" AS BT LEFT JOIN ").t(T("PartnerTorzs"))
            .t(" AS P ON BT.PARTNER=P.PARTNER AND BT.TELEPHELY=P.TELEPHELY, ").t(T("Naplok")).t(" AS N, ")
            .t(T("BizonylatFej")).t(" AS B\n");
        q += analyticsWhere(p, subcontractor, true);
    }
    q.t(" AND (N.KEPTIPUS IN (4, 5, 7, 2))\n)\n").t(analyticsOrder(p, subcontractor));
    settlementQueries(p, subcontractor, listMode, out);
}

// ---- Kinds 15, 16, 20-23 --------------------------------------------------------------------

void vatList(const TAFAListaParameter &p, TListQueries &out)
{
    TSqlText &q = out.Main;
    q.t("SELECT BA.EV, BA.NAPLOJEL, BA.BIZONYSZAM, BA.SZAMLASZAM, BA.TELJESKELT, BA.AFADATUM, "
        "BA.AFA_SZAZ, BA.NETTO, BA.AFAOSSZEG, BA.BRUTTO, BA.AFABEVSOR1, BA.AFABEVSOR2, "
        "BA.AFABEVSOR3, BA.AFABEVSOR4, N.KEPTIPUS, BF.MEGJEGYZ1, BF.MEGJEGYZ2, P.NEV, BA.AFATIPUS FROM ")
        .t(T("BizonylatAFAK")).t(" AS BA, ").t(T("BizonylatFej")).t(" AS BF LEFT JOIN ").t(T("PartnerTorzs"))
        // The partner of the voucher by code and site: a partner with several sites gives
        // each line once.
        .t(" AS P ON BF.PARTNER=P.PARTNER AND BF.PART_TELEP=P.TELEPHELY LEFT JOIN ").t(T("Naplok"))
        .t(" AS N ON (BA.EV=N.EV) AND (BA.NAPLOJEL=N.NAPLOJEL) ")
        .t("WHERE (N.KEPTIPUS<>5) AND (N.KEPTIPUS<>6) AND (N.KEPTIPUS<>7) AND "
           "(BF.STORNO=0) AND (BA.EV=BF.EV) AND (BA.NAPLOJEL=BF.NAPLOJEL) AND (BA.BIZONYSZAM=BF.BIZONYSZAM)");
    addJournalCode(q, "BA.NAPLOJEL", p.NAPLOJEL);
    const char *col = p.ISZAKTIP != 0 ? "BA.AFADATUM" : "BA.TELJESKELT";
    q.t(" AND (").t(col).t(">=").d(p.ISZAK_TOL).t(" AND ").t(col).t("<=").d(p.ISZAK_IG).t(")");
    q.t(" AND (BA.AFABEVSOR1<>'' OR BA.AFABEVSOR2<>'' OR BA.AFABEVSOR3<>'' OR BA.AFABEVSOR4<>'')");
}

void costBearerAnalytics(const TNaploListaParameter &p, TListQueries &out)
{
    TSqlText &q = out.Main;
    q.t("SELECT BT.KTSGVISELO, B.EV, B.NAPLOJEL, K.SZOVEG AS KOLTSGVNEV, B.BIZONYSZAM, B.SZAMLASZAM, B.BIZONYKELT, "
        "B.TELJESKELT, BT.PARTNER, P.NEV AS PARTNERNEV, P.TELEPHELY, BT.TARTOZIK, BT.KOVETEL, BT.FORINTOSSZ, "
        "BT.DEVIZAOSSZ, BT.DEVIZANEM, BT.SZOVEG, BT.KAPCSEV, BT.KAPCSNAPLO, BT.KAPCSBIZSZ, B.ROGZITES\n");
    q.t("FROM ").t(T("BizonylatFej")).t(" AS B, ").t(T("BizonylatTetelek")).t(" AS BT LEFT JOIN ")
        .t(T("Koltsegviselok")).t(" AS K ON K.KTSGVISELO=BT.KTSGVISELO LEFT JOIN ").t(T("PartnerTorzs"))
        .t(" AS P ON P.PARTNER=BT.PARTNER AND P.TELEPHELY=BT.TELEPHELY, ").t(T("Naplok")).t(" AS N\n");
    q.t("WHERE B.EV=BT.EV AND B.NAPLOJEL=BT.NAPLOJEL AND B.BIZONYSZAM=BT.BIZONYSZAM AND B.STORNO=0"
        " AND B.EV=N.EV AND B.NAPLOJEL=N.NAPLOJEL AND B.EV=").v(p.EV);
    addJournalListFilter(q, p);
    // The partner listed is the posting line's, so the filter compares the line's partner.
    addLinePartner(q, p, false);
    addCostBearerRange(q, p);
    if (!p.URESEKETIS) q.t(" AND BT.KTSGVISELO<>''");
    addPostingAccounts(q, p.SZAMLASZAM1, p.SZAMLASZAM2, "BT.");
    static const char *orders[] = {"B.BIZONYSZAM", "B.SZAMLASZAM", "P.NEV, P.PARTNER, P.TELEPHELY", "B.ROGZITES",
                                   "B.TELJESKELT", "B.BIZONYKELT"};
    q.t("\nORDER BY BT.KTSGVISELO, ").t(orders[p.RENDEZETTSEG >= 0 && p.RENDEZETTSEG <= 5 ? p.RENDEZETTSEG : 0]);
}

void addVatTypeEra(TSqlText &q, int afa2004)
{
    if (afa2004 == 0) q.t(" AND AFATIPUS>=100 AND AFATIPUS<300");
    else if (afa2004 == 1) q.t(" AND AFATIPUS>=500 AND AFATIPUS<700");
}

void vatTypes(const TAFATipusParameter &p, TListQueries &out)
{
    TSqlText &q = out.Main;
    q.t("SELECT EV, AFATIPUS, SZOVEG, BEVSOR1, BEVSOR2, BEVSOR3, BEVSOR4, AFASZAZ\nFROM ").t(T("AFATipusok"))
        .t("\nWHERE EV=").v(p.EV);
    if (p.TIPUS1 != 0) q.t(" AND AFATIPUS>=").v(p.TIPUS1);
    if (p.TIPUS2 != 0) q.t(" AND AFATIPUS<=").v(p.TIPUS2);
    addVatTypeEra(q, p.AFA2004);
    q.t(" ORDER BY EV, AFATIPUS");
}

void vatRows(const TAFATipusParameter &p, TListQueries &out)
{
    TSqlText &q = out.Main;
    for (int i = 1; i <= 4; ++i) {
        const QString col = QStringLiteral("BEVSOR%1").arg(i);
        if (i > 1) q.t("\nUNION\n");
        q.t("SELECT EV, " + col + " AS BEVSOR FROM ").t(T("AFATipusok")).t(" WHERE EV=").v(p.EV);
        addVatTypeEra(q, p.AFA2004);
        q.t(" AND " + col + "<>''");
    }
    q.t(" ORDER BY EV, BEVSOR");
    out.Lista2.t("SELECT EV, AFATIPUS, SZOVEG, BEVSOR1, BEVSOR2, BEVSOR3, BEVSOR4, AFASZAZ FROM ").t(T("AFATipusok"))
        .t("\nWHERE EV=").v(p.EV);
    addVatTypeEra(out.Lista2, p.AFA2004);
    out.Lista2.t("\nORDER BY EV, AFATIPUS");
}

void euReturn(const TAFAListaParameter &p, int row, TListQueries &out)
{
    // A year whose rules name no rows for the listing selects nothing; the listing's run
    // refuses such a year before it gets here.
    const QStringList codes = EuRowSetOfYear(row, p.EV).all();
    auto in = [&](TSqlText &q) {
        q.t("(");
        for (int i = 0; i < codes.size(); ++i) {
            if (i) q.t(", ");
            q.v(codes[i]);
        }
        q.t(")");
    };
    TSqlText &q = out.Main;
    q.t("SELECT B.EV, B.NAPLOJEL, B.BIZONYSZAM, B.SZAMLASZAM, B.TELJESKELT, B.AFADATUM, B.MEGJEGYZ1, "
        "BA.AFABEVSOR1, BA.AFABEVSOR2, BA.AFABEVSOR3, BA.AFABEVSOR4, BA.NETTO, BA.TETELSORSZ\nFROM ")
        .t(T("BizonylatFej")).t(" AS B, ").t(T("BizonylatAFAK")).t(" AS BA\n")
        .t("WHERE B.EV=BA.EV AND B.NAPLOJEL=BA.NAPLOJEL AND B.BIZONYSZAM=BA.BIZONYSZAM AND B.STORNO=0 AND (");
    if (codes.isEmpty()) q.t("0=1");
    for (int i = 1; i <= 4 && !codes.isEmpty(); ++i) {
        if (i > 1) q.t(" OR ");
        q.t(QStringLiteral("BA.AFABEVSOR%1 IN ").arg(i));
        in(q);
    }
    q.t(") AND B.EV=").v(p.EV);
    if (p.ISZAKTIP == 0) q.t(" AND B.TELJESKELT>=").d(p.ISZAK_TOL).t(" AND B.TELJESKELT<=").d(p.ISZAK_IG);
    else if (p.ISZAKTIP == 1) q.t(" AND B.AFADATUM>=").d(p.ISZAK_TOL).t(" AND B.AFADATUM<=").d(p.ISZAK_IG);
    q.t(p.SORREND == 1 ? "\nORDER BY B.AFADATUM" : p.SORREND == 2 ? "\nORDER BY B.TELJESKELT"
                                                                : "\nORDER BY B.EV, B.NAPLOJEL, B.BIZONYSZAM");
    out.Lista2.t("SELECT BT.EV, BT.NAPLOJEL, BT.BIZONYSZAM, BT.PARTNER, BT.TELEPHELY, P.NEV, P.EUADOSZAM, "
                 "P.SZEKIRSZ, P.SZEKVAROS, P.SZEKCIM\nFROM ")
        .t(T("BizonylatTetelek")).t(" AS BT, ").t(T("PartnerTorzs")).t(" AS P\n")
        .t("WHERE P.PARTNER=BT.PARTNER AND P.TELEPHELY=BT.TELEPHELY AND BT.EV=").v(p.EV)
        .t("\nORDER BY P.NEV, BT.PARTNER, BT.TELEPHELY, BT.EV, BT.NAPLOJEL, BT.BIZONYSZAM");
}

} // namespace

namespace {

QStringList codesOf(const QString &value)
{
    static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
    return value.split(separators, Qt::SkipEmptyParts);
}

} // namespace

TEuRowSet EuRowSetOfKeys(int listing, const TAFASorokRec &keys)
{
    TEuRowSet set;
    set.Ordinary = codesOf(listing == 1 ? keys.EU0461 : keys.EU0460);
    set.Intermediary = codesOf(listing == 1 ? keys.EU0461K : keys.EU0460K);
    return set;
}

TEuRowSet EuRowSetOfYear(int listing, int year)
{
    TAFASorokRec keys;
    TEvAdatok rules;
    rules.LoadVatRows(year, true, keys);
    return EuRowSetOfKeys(listing, keys);
}

TSqlText LedgerCardQuery(const TNaploListaParameter &p, const QStringList &values)
{
    TListQueries out;
    ledgerCard(p, out, values);
    return out.Main;
}

TListQueries BuildListQueries(const TListaData &data)
{
    TListQueries out;
    switch (data.ListKind) {
    case KindChartOfAccounts: chartOfAccounts(data.Szamlatukor, out); break;
    case KindEconomicEvents: economicEvents(data.Esemeny, out); break;
    case KindCostBearers: costBearers(data.Koltsegviselo, out); break;
    case KindPartners: partners(data.Partner, out); break;
    case KindCurrencies: currencies(data.Deviza, out); break;
    case KindVouchers: vouchers(data.BizonylatLista, out); break;
    case KindBankVouchers: bankVouchers(data.BankLista, out); break;
    case KindLedgerCard: ledgerCard(data.Karton, out); break;
    case KindJournal: journalList(data.Naplo, out); break;
    case KindCashList: cashList(data.Penztar, out); break;
    case KindCashReport: cashReport(data.Penztar, out); break;
    case KindVoucherRegister: voucherRegister(data.EgyeztetBizonylat, out); break;
    case KindTrialBalance: trialBalance(data.FokonyviKivonat, out); break;
    case KindPartnerAnalytics: partnerAnalytics(data.VSZAnalitika, false, data.ListMode, out); break;
    case KindVatList: vatList(data.AFALista, out); break;
    case KindCostBearerAnalytics: costBearerAnalytics(data.KtsgvAnalitika, out); break;
    case KindSubcontractorAnalytics: partnerAnalytics(data.VSZAnalitika, true, data.ListMode, out); break;
    case KindVatTypes: vatTypes(data.AFATipus, out); break;
    case KindVatRows: vatRows(data.AFATipus, out); break;
    case KindEuSales: euReturn(data.AFALista, 0, out); break;
    case KindEuPurchases: euReturn(data.AFALista, 1, out); break;
    default: break;
    }
    return out;
}

} // namespace reports
