/*
 * Lists voucher lines, each joined to its voucher header and its journal, in pages rather than as
 * a whole. TVoucherBrowser turns the order, scope and filter into SQL and reads on from a given
 * row by comparing that row's key values. TBrowserPages holds a contiguous window of those rows
 * for the grid and knows whether it touches either end of the list. Settled amounts, partner texts
 * and the filtered order are kept between reads, so Reread must follow a change to the vouchers.
 * The closing functions check that a listed row still stands in the database before
 * TVoucherOperations works on it.
 */
#include "vouchers/browserlogic.h"
#include "data/storage/statementstop.h"

#include "data/balances.h"
#include "data/cegadatok.h"
#include "data/companyquery.h"
#include "data/dgear.h"
#include "data/ledger.h"
#include "data/storage/table.h"
#include "masterdata/registerlogic.h"
#include "platform/dates.h"
#include "shell/appcontext.h"
#include "shell/conversions.h"
#include "shell/messagecatalogue.h"
#include "shell/messages.h"
#include "shell/nametables.h"
#include "shell/progress.h"
#include "data/writeoperation.h"
#include "shell/rights.h"
#include "vouchers/voucheroperationslogic.h"

#include <QSqlQuery>

namespace vouchers {

namespace {

// The columns the list reads, in the order the row is filled from.
const char *const SelectList =
    "FEJ.EV, FEJ.NAPLOJEL, FEJ.BIZONYSZAM, FEJ.SZAMLASZAM, FEJ.BIZONYKELT, FEJ.TELJESKELT, FEJ.AFADATUM, "
    "FEJ.FIZETHATAR, FEJ.IRANY, FEJ.FIZETESMOD, FEJ.DEVIZANEM, FEJ.MEGJEGYZ1, FEJ.MEGJEGYZ2, FEJ.EGYEN_NYIT, "
    "FEJ.EGYEN_ZAR, FEJ.FIZETENDO, FEJ.AFABRUTTO, FEJ.AFANETTO, FEJ.AFAOSSZEG, FEJ.LEZARAS, FEJ.AFAZARAS, FEJ.STORNO, "
    "FEJ.ROGZITES, FEJ.PARTNER, FEJ.PART_TELEP, FEJ.STATUSZ, TETEL.KAPCSEV, TETEL.KAPCSNAPLO, TETEL.KAPCSBIZSZ, "
    "TETEL.TETELSORSZ, TETEL.TARTOZIK, TETEL.KOVETEL, TETEL.FORINTOSSZ, TETEL.DEVIZAOSSZ, TETEL.DEVIZANEM, "
    "TETEL.DEVIZAOSZ2, TETEL.DEVIZANEM2, TETEL.ARFOLYAM, TETEL.SZOVEG, TETEL.KTSGVISELO, TETEL.IRANY, TETEL.PARTNER, "
    "TETEL.TELEPHELY, TETEL.FUGGOTETEL, NAPLO.KEPTIPUS, TETEL.rowid";

// The columns conditions may name (the filter's field names are these texts).
const QStringList &conditionColumns()
{
    // The names come from SelectList itself, so a column added there can be used in conditions at
    // once. The count of this list, 46 names, is also the index at which read() finds ORD.POS
    // behind the regular columns 0 to 45. A comma inside an expression in SelectList would break
    // both uses.
    static const QStringList columns = [] {
        QStringList c;
        for (const QString &part : QString::fromLatin1(SelectList).split(u','))
            c << part.trimmed();
        return c;
    }();
    return columns;
}

// The columns of an order as the list walks it. Every order ends with the line's key and its
// row id, so a row's place in any order is unique. An order by a line field names the lines'
// own key columns (equal to the header's by the join), so the lines' index of that order walks
// it; an order by a header field walks the headers' index and each voucher's lines by their key.
struct OrderKeys {
    QStringList columns;   // the whole key, the line's row id last
    int ranged = 0;        // the leading columns an index walks from a row on
};

// Gives the key columns of an order. Each column named here needs its branch in sortValue, because
// keysetAfter binds a value for every one of them. A column without a branch would bind null, and
// a comparison that has to reach that null holds for no row.
const OrderKeys &orderKeysOf(int order)
{
    static const QList<OrderKeys> orders = [] {
        const QStringList lineTail{"TETEL.NAPLOJEL", "TETEL.BIZONYSZAM", "TETEL.TETELSORSZ", "TETEL.rowid"};
        const QStringList headerTail{"FEJ.NAPLOJEL", "FEJ.BIZONYSZAM", "TETEL.TETELSORSZ", "TETEL.rowid"};
        auto byHeader = [&](const char *field) {
            // Four of the six columns are ranged: year, the order's field, journal and number,
            // which are all header columns. The line number and row id belong to the lines' table,
            // so no headers' index can bound them.
            return OrderKeys{QStringList{"FEJ.EV", QString::fromLatin1(field)} + headerTail, 4};
        };
        auto byLine = [&](QStringList fields) {
            const QStringList cols = QStringList{"TETEL.EV"} + fields + lineTail;
            // Only the row id stays out of the range. With no extra field the five columns give 4,
            // and with partner and site the seven columns give 6.
            return OrderKeys{cols, int(cols.size()) - 1};
        };
        // The position in this list is the order number, and BrowserOrderDialogItems uses the same
        // positions. Order 3 is the one by partner and site, and item 3 there is "Partner". An
        // order put in here has to go into that list at the same place and into the limit of
        // BrowserOrderIndex.
        QList<OrderKeys> o;
        o << byHeader("FEJ.ROGZITES");
        o << byLine({});
        o << byHeader("FEJ.SZAMLASZAM");
        o << byLine({"TETEL.PARTNER", "TETEL.TELEPHELY"});
        o << byLine({"TETEL.KTSGVISELO"});
        o << byLine({"TETEL.TARTOZIK"});
        o << byLine({"TETEL.KOVETEL"});
        o << byHeader("FEJ.AFABRUTTO") << byHeader("FEJ.AFANETTO") << byHeader("FEJ.BIZONYKELT")
          << byHeader("FEJ.TELJESKELT");
        return o;
    }();
    // BrowserOrderIndex turns every number outside 1 to 10 into 0, so the index stays within the
    // eleven entries, and an unknown order such as 11 falls back to the order of ROGZITES.
    return orders[BrowserOrderIndex(order)];
}

// Joins a voucher's key into one text for the m_settled cache, for example 2024|V|12.
QString keyText(const VoucherKey &k) { return QString::number(k.year) + u'|' + k.journal + u'|' + k.number; }

// The journal kinds for which complete() works out a settled and an open amount. Search and
// BrowserDetailPanel rely on the same test, so a kind added here changes the amounts, the search
// by computed amount and the panel together.
bool hasOpenAmount(int journalKind) { return journalKind == 0 || journalKind == 1 || journalKind == 6; }

QString amountText(Money m) { return FormatAmount(QString(), true, m); }

// A row's value of an order column, as the database holds it.
QVariant sortValue(const BrowserRow &r, const QString &column)
{
    // The values must compare as the stored columns do, so dates go through dateToSql and amounts
    // are given as whole units. The line's year, journal and number are taken from the header, to
    // which the join makes them equal.
    const TBizonylatFejRecord &h = r.header;
    const TBizonylatTetelRecord &l = r.line;
    if (column == u"FEJ.EV" || column == u"TETEL.EV") return int(h.EV);
    if (column == u"TETEL.NAPLOJEL") return h.NAPLOJEL;
    if (column == u"TETEL.BIZONYSZAM") return h.BIZONYSZAM;
    if (column == u"TETEL.rowid") return r.lineId;
    if (column == u"FEJ.ROGZITES") return mvdata::dateToSql(h.ROGZITES);
    if (column == u"FEJ.NAPLOJEL") return h.NAPLOJEL;
    if (column == u"FEJ.BIZONYSZAM") return h.BIZONYSZAM;
    if (column == u"FEJ.SZAMLASZAM") return h.SZAMLASZAM;
    if (column == u"FEJ.AFABRUTTO") return qlonglong(h.AFABRUTTO.units());
    if (column == u"FEJ.AFANETTO") return qlonglong(h.AFANETTO.units());
    if (column == u"FEJ.BIZONYKELT") return mvdata::dateToSql(h.BIZONYKELT);
    if (column == u"FEJ.TELJESKELT") return mvdata::dateToSql(h.TELJESKELT);
    if (column == u"TETEL.TETELSORSZ") return int(l.TETELSORSZ);
    if (column == u"TETEL.PARTNER") return l.PARTNER;
    if (column == u"TETEL.TELEPHELY") return int(l.TELEPHELY);
    if (column == u"TETEL.KTSGVISELO") return l.KTSGVISELO;
    if (column == u"TETEL.TARTOZIK") return l.TARTOZIK;
    if (column == u"TETEL.KOVETEL") return l.KOVETEL;
    return QVariant();
}

BrowserRow rowOf(const QSqlQuery &q)
{
    // Columns are read by position: each helper takes the next one and moves i on, so the
    // statements below must follow SelectList exactly. One left out or swapped shifts all the
    // values after it without an error. Both records are cleared first, so members that are not
    // read are the same in any two rows, which the comparison in rowAsListed needs.
    BrowserRow r;
    TBizonylatFejek::ClearRecord(r.header);
    TBizonylatTetelek::ClearRecord(r.line);
    TBizonylatFejRecord &h = r.header;
    TBizonylatTetelRecord &l = r.line;
    int i = 0;
    auto text = [&] { return q.value(i++).toString(); };
    auto number = [&] { return q.value(i++).toInt(); };
    auto money = [&] { return Money::fromUnits(q.value(i++).toLongLong()); };
    auto date = [&] { return mvdata::dateFromSql(q.value(i++)); };
    h.EV = int16_t(number());
    h.NAPLOJEL = text();
    h.BIZONYSZAM = text();
    h.SZAMLASZAM = text();
    h.BIZONYKELT = date();
    h.TELJESKELT = date();
    h.AFADATUM = date();
    h.FIZETHATAR = date();
    h.IRANY = number() != 0;
    h.FIZETESMOD = uint8_t(number());
    h.DEVIZANEM = text();
    h.MEGJEGYZ[0] = text();
    h.MEGJEGYZ[1] = text();
    h.EGYEN_NYIT = money();
    h.EGYEN_ZAR = money();
    h.FIZETENDO = money();
    h.AFABRUTTO = money();
    h.AFANETTO = money();
    h.AFAOSSZEG = money();
    h.LEZARAS = date();
    h.AFAZARAS = date();
    h.STORNO = number() != 0;
    h.ROGZITES = date();
    h.PARTNER = text();
    h.PART_TELEP = uint8_t(number());
    h.STATUSZ = int16_t(number());
    // The line's own key columns are not in SelectList. The join makes them equal to the header's,
    // so they are copied from there and use up no column.
    l.EV = h.EV;
    l.NAPLOJEL = h.NAPLOJEL;
    l.BIZONYSZAM = h.BIZONYSZAM;
    l.KAPCSEV = int16_t(number());
    l.KAPCSNAPLO = text();
    l.KAPCSBIZSZ = text();
    l.TETELSORSZ = int16_t(number());
    l.TARTOZIK = text();
    l.KOVETEL = text();
    l.FORINTOSSZ = money();
    l.DEVIZAOSSZ = money();
    l.DEVIZANEM = text();
    l.DEVIZAOSZ2 = money();
    l.DEVIZANEM2 = text();
    l.ARFOLYAM = money();
    l.SZOVEG = text();
    l.KTSGVISELO = text();
    l.IRANY = number() != 0;
    l.PARTNER = text();
    l.TELEPHELY = uint8_t(number());
    l.FUGGOTETEL = uint8_t(number());
    // KEPTIPUS comes from the journal of the voucher's year. The row id that follows is what
    // identifies the line later, in indexOf and in rowAsListed.
    r.journalKind = number();
    r.lineId = q.value(i++).toLongLong();
    return r;
}

// The joins are inner ones: a voucher without lines, or one whose journal has no row for its year,
// does not appear in the list. A voucher with three lines gives three rows.
QString fromTables()
{
    return QStringLiteral(" FROM %1 FEJ JOIN %2 TETEL ON FEJ.EV=TETEL.EV AND FEJ.NAPLOJEL=TETEL.NAPLOJEL AND "
                          "FEJ.BIZONYSZAM=TETEL.BIZONYSZAM JOIN %3 NAPLO ON FEJ.EV=NAPLO.EV AND FEJ.NAPLOJEL=NAPLO.NAPLOJEL")
        .arg(CompanyTableSql(QStringLiteral("BizonylatFej")), CompanyTableSql(QStringLiteral("BizonylatTetelek")),
             CompanyTableSql(QStringLiteral("Naplok")));
}

// The WHERE clause of a structured condition; only the list's own columns may be named.
QString whereOf(const mvdata::Filter &condition, QVariantList &binds, bool *ok)
{
    *ok = true;
    // An empty condition still gives a clause that holds for every row, so that read() can add "
    // AND " and its keyset without asking whether anything stands before it.
    if (condition.isEmpty()) return QStringLiteral("1=1");
    return condition.toSql(binds, ok, [](const QString &field) {
        return conditionColumns().contains(field) ? field : QString();
    });
}

mvdata::Filter eq(const char *column, const QVariant &value) { return mvdata::Filter::eq(QString::fromLatin1(column), value); }

} // namespace

// ---- orders, filters and columns ------------------------------------------------------------

int BrowserOrderIndex(int order) { return order >= 1 && order <= 10 ? order : 0; }

QString BrowserOrderLabel(int order) { return BrowserOrderDialogItems().at(BrowserOrderIndex(order)); }

QString BrowserFilterLabel(BrowserFilter filter)
{
    switch (filter) {
    case BrowserFilter::Partner: return QStringLiteral("Partner");
    case BrowserFilter::CostBearer: return QStringLiteral("Költségviselő");
    default: return QStringLiteral("<minden bizonylat>");
    }
}

// The positions are the order numbers of orderKeysOf, and BrowserOrderLabel picks its text from
// here by that number. Moving an item would show one order's name over another order's rows.
QStringList BrowserOrderDialogItems()
{
    return {QStringLiteral("<Rögzítési sorrend>"), QStringLiteral("Bizonylatszám"), QStringLiteral("Eredeti bizonylatszám"),
            QStringLiteral("Partner"), QStringLiteral("Költségviselő"), QStringLiteral("Tartozik"), QStringLiteral("Követel"),
            QStringLiteral("Bruttó összeg"), QStringLiteral("Nettó összeg"), QStringLiteral("Bizonylat kelte"),
            QStringLiteral("Teljesítés napja")};
}

QStringList BrowserFilterDialogItems()
{
    return {QStringLiteral("<Minden bizonylat>"), QStringLiteral("Partner"), QStringLiteral("Költségviselő")};
}

const QList<BrowserColumn> &BrowserColumns()
{
    // The first text of a column is the field name that BrowserCellText looks up. The line's
    // currency goes by TETEL_DEV, since DEVIZANEM means the header's currency there. KIEGYENLITES
    // and NYITOTT are no database columns but the amounts complete() works out. The third value is
    // set on just those columns whose text is a money amount.
    static const QList<BrowserColumn> columns{
        {"KAPCSEV", "K. év"},          {"KAPCSNAPLO", "K. napló"},
        {"KAPCSBIZSZ", "Kapcs. bizonylat"}, {"TARTOZIK", "Tartozik"},
        {"KOVETEL", "Követel"},         {"FORINTOSSZ", "Forint összeg", true},
        {"SZOVEG", "Szöveg (tételsor megjegyzés)"}, {"KTSGVISELO", "Költségviselő"},
        {"DEVIZAOSSZ", "Deviza összeg", true}, {"TETEL_DEV", "Deviza"},
        {"IRANY", "Ir."},               {"SZAMLASZAM", "Eredeti bizonylatszám"},
        {"BIZONYKELT", "Biz. kelt"},    {"TELJESKELT", "Teljesítés"},
        {"AFADATUM", "Áfa dátum"},      {"FIZETHATAR", "Fiz. határ"},
        {"LEZARAS", "Lezárva"},         {"ROGZITES", "Rögzítve"},
        {"ARFOLYAM", "Árfolyam", true}, {"PARTNER", "Partnerkód"},
        {"TELEPHELY", "Th."},           {"PARTNERNEV", "Partner neve"},
        {"FUGGOTETEL", "Függő"},        {"EV", "Év"},
        {"NAPLOJEL", "Napló"},          {"BIZONYSZAM", "Bizonylatszám"},
        {"KIEGYENLITES", "Kiegyenlítés", true}, {"NYITOTT", "Nyitott összeg", true}};
    return columns;
}

QString BrowserCellText(const BrowserRow &r, const QString &field)
{
    // The field is looked for among the texts, then the header's dates, then the header's amounts,
    // and last in the single cases below. A name found in none of them gives an empty text rather
    // than an error, so a misspelt column shows as blank cells.
    const TBizonylatFejRecord &h = r.header;
    const TBizonylatTetelRecord &l = r.line;
    static const QHash<QString, std::function<QString(const BrowserRow &)>> texts{
        {"KAPCSEV", [](const BrowserRow &r) { return r.line.KAPCSEV ? QString::number(r.line.KAPCSEV) : QString(); }},
        {"KAPCSNAPLO", [](const BrowserRow &r) { return r.line.KAPCSNAPLO; }},
        {"KAPCSBIZSZ", [](const BrowserRow &r) { return r.line.KAPCSBIZSZ; }},
        {"TARTOZIK", [](const BrowserRow &r) { return r.line.TARTOZIK; }},
        {"KOVETEL", [](const BrowserRow &r) { return r.line.KOVETEL; }},
        {"SZOVEG", [](const BrowserRow &r) { return r.line.SZOVEG; }},
        {"KTSGVISELO", [](const BrowserRow &r) { return r.line.KTSGVISELO; }},
        {"TETEL_DEV", [](const BrowserRow &r) { return r.line.DEVIZANEM; }},
        {"DEVIZANEM2", [](const BrowserRow &r) { return r.line.DEVIZANEM2; }},
        {"PARTNER", [](const BrowserRow &r) { return r.line.PARTNER; }},
        {"TELEPHELY", [](const BrowserRow &r) { return QString::number(r.line.TELEPHELY); }},
        {"PARTNERNEV", [](const BrowserRow &r) { return r.partnerName; }},
        {"PARTNERCIM", [](const BrowserRow &r) { return r.partnerAddress; }},
        {"SZAMLASZAM", [](const BrowserRow &r) { return r.header.SZAMLASZAM; }},
        {"EV", [](const BrowserRow &r) { return QString::number(r.header.EV); }},
        {"NAPLOJEL", [](const BrowserRow &r) { return r.header.NAPLOJEL; }},
        {"BIZONYSZAM", [](const BrowserRow &r) { return r.header.BIZONYSZAM; }},
        {"DEVIZANEM", [](const BrowserRow &r) { return r.header.DEVIZANEM; }},
        {"MEGJEGYZ1", [](const BrowserRow &r) { return r.header.MEGJEGYZ[0]; }},
        {"MEGJEGYZ2", [](const BrowserRow &r) { return r.header.MEGJEGYZ[1]; }},
        {"FIZETESMOD", [](const BrowserRow &r) { return QString::number(r.header.FIZETESMOD); }},
    };
    if (const auto it = texts.constFind(field); it != texts.constEnd()) return (*it)(r);

    // Dates and header amounts are held as pointers to members, so one formatting line serves each
    // group and a new header date needs just an entry here.
    static const QHash<QString, QDate TBizonylatFejRecord::*> dates{
        {"BIZONYKELT", &TBizonylatFejRecord::BIZONYKELT}, {"TELJESKELT", &TBizonylatFejRecord::TELJESKELT},
        {"AFADATUM", &TBizonylatFejRecord::AFADATUM},     {"FIZETHATAR", &TBizonylatFejRecord::FIZETHATAR},
        {"LEZARAS", &TBizonylatFejRecord::LEZARAS},       {"ROGZITES", &TBizonylatFejRecord::ROGZITES}};
    if (const auto it = dates.constFind(field); it != dates.constEnd()) {
        // A voucher never locked has the empty date: its "Lezárva" stays blank.
        if (field == u"LEZARAS" && mv::isNullDate(h.LEZARAS)) return QString();
        return DateToDottedText(h.*(*it));
    }

    static const QHash<QString, Money TBizonylatFejRecord::*> headerAmounts{
        {"EGYEN_NYIT", &TBizonylatFejRecord::EGYEN_NYIT}, {"EGYEN_ZAR", &TBizonylatFejRecord::EGYEN_ZAR},
        {"FIZETENDO", &TBizonylatFejRecord::FIZETENDO},   {"AFABRUTTO", &TBizonylatFejRecord::AFABRUTTO},
        {"AFANETTO", &TBizonylatFejRecord::AFANETTO},     {"AFAOSSZEG", &TBizonylatFejRecord::AFAOSSZEG}};
    if (const auto it = headerAmounts.constFind(field); it != headerAmounts.constEnd()) return amountText(h.*(*it));

    if (field == u"FORINTOSSZ") return amountText(l.FORINTOSSZ);
    if (field == u"DEVIZAOSSZ") return amountText(l.DEVIZAOSSZ);
    if (field == u"DEVIZAOSZ2") return amountText(l.DEVIZAOSZ2);
    if (field == u"ARFOLYAM") return amountText(l.ARFOLYAM);
    if (field == u"KIEGYENLITES") return amountText(r.settled);
    if (field == u"NYITOTT") return amountText(r.open);
    // IRANY is the direction of the line, shown as a sign. The voucher's own direction goes by
    // BIZ_IRANY and is shown as a word, so the two names must not be exchanged.
    if (field == u"IRANY") return l.IRANY ? QStringLiteral("+") : QStringLiteral("-");
    if (field == u"BIZ_IRANY") return h.IRANY ? QStringLiteral("Be") : QStringLiteral("Ki");
    if (field == u"FUGGOTETEL")
        return l.FUGGOTETEL == 1 ? QStringLiteral("Függő (F)") : l.FUGGOTETEL == 2 ? QStringLiteral("Függő (A)") : QString();
    if (field == u"KEPTIPUS") {
        const QStringList &names = JournalKindNames();
        // The kind comes from the database, so it is checked against both the range 0 to 8 and the
        // length of the name list before it is used as an index. Anything else gets the text for
        // an unknown kind.
        if (r.journalKind < 0 || r.journalKind > 8 || r.journalKind >= names.size())
            return QStringLiteral("* ismeretlen bizonylattípus *");
        return names.at(r.journalKind) + QStringLiteral(" bizonylat");
    }
    return QString();
}

// Gives the index of the detail panel for a journal kind. Kinds 0, 1 and 6 share panel 0, kind 2
// has panel 1, kind 3 has panel 2, and any other kind, an unknown one included, gets panel 3.
int BrowserDetailPanel(int journalKind)
{
    if (hasOpenAmount(journalKind)) return 0;
    if (journalKind == 2) return 1;
    if (journalKind == 3) return 2;
    return 3;
}

// ---- the list ---------------------------------------------------------------------------------

TVoucherBrowser::TVoucherBrowser(int order, const BrowserScope &scope)
    : m_order(BrowserOrderIndex(order)), m_scope(scope), m_chart(std::make_unique<TMemSzamlaTukor>(0, true))
{
    // The counter gives each browser a temporary table name of its own, BrowserOrder1,
    // BrowserOrder2 and so on, so two lists open at once do not replace each other's order. Only
    // the name is made here; ensureOrder creates the table when it is first needed.
    static int lists = 0;
    m_orderTable = QStringLiteral("temp.BrowserOrder%1").arg(++lists);
}

TVoucherBrowser::~TVoucherBrowser() { dropOrder(); }

void TVoucherBrowser::dropOrder()
{
    // When the company database cannot be had, the flag is cleared all the same, and the next
    // ensureOrder starts from nothing.
    if (m_orderBuilt)
        if (mvdata::CompanyDatabase *db = OpenCompanyDatabase()) db->exec(QStringLiteral("DROP TABLE IF EXISTS ") + m_orderTable);
    m_orderBuilt = false;
}

bool TVoucherBrowser::ensureOrder()
{
    if (m_orderBuilt) return true;
    mvdata::CompanyDatabase *db = OpenCompanyDatabase();
    if (!db) return false;
    QVariantList binds;
    bool ok = false;
    const QString where = whereOf(conditions(), binds, &ok);
    if (!ok) return false;
    // The filtered lines in the list's order, numbered by their place: one sort of the few
    // lines the filter keeps, however far the user pages afterwards.
    m_orderBuilt = db->exec(QStringLiteral("DROP TABLE IF EXISTS ") + m_orderTable)
                   && db->exec(QStringLiteral("CREATE TABLE %1 (POS INTEGER PRIMARY KEY, LINE INTEGER NOT NULL)").arg(m_orderTable))
                   && db->exec(QStringLiteral("INSERT INTO %1 (LINE) SELECT TETEL.rowid").arg(m_orderTable) + fromTables()
                                   + QStringLiteral(" WHERE ") + where + QStringLiteral(" ORDER BY ")
                                   + orderColumns().join(u','),
                               binds);
    // The flag is set only if all three statements succeeded. After a failure part of the work may
    // remain, which the DROP at the start of the next attempt removes.
    return m_orderBuilt;
}

void TVoucherBrowser::SetOrderAndFilter(int order, BrowserFilter filter, const BrowserRow *current)
{
    // Partner, site and cost bearer are all taken from the current row, whichever filter is
    // chosen; filterCondition picks the one it needs. Without a current row they stay empty, and
    // the list is then not narrowed even though a filter is set.
    m_order = BrowserOrderIndex(order);
    m_filter = filter;
    m_filterPartner.clear();
    m_filterCostBearer.clear();
    m_filterSite = 0;
    if (current) {
        m_filterPartner = current->line.PARTNER;
        m_filterSite = current->line.TELEPHELY;
        m_filterCostBearer = current->line.KTSGVISELO;
    }
    // The order table was built for the former order and conditions, so it has to go. Without
    // this, read() would keep walking the old places.
    Reread();
}

void TVoucherBrowser::Reread()
{
    // The settled amounts and partner names are read afresh after every voucher operation.
    m_settled.clear();
    m_partners.clear();
    dropOrder();
}

mvdata::Filter TVoucherBrowser::filterCondition() const
{
    // A partner is matched together with its site, so the lines of the same partner's other sites
    // are left out.
    mvdata::Filter f;
    // A filter whose row had no partner (cost bearer) leaves the list whole.
    if (m_filter == BrowserFilter::Partner && !m_filterPartner.trimmed().isEmpty())
        f &= eq("TETEL.PARTNER", m_filterPartner) && eq("TETEL.TELEPHELY", m_filterSite);
    if (m_filter == BrowserFilter::CostBearer && !m_filterCostBearer.trimmed().isEmpty())
        f &= eq("TETEL.KTSGVISELO", m_filterCostBearer);
    return f;
}

mvdata::Filter TVoucherBrowser::conditions() const
{
    // The scope counts from the journal inwards: without a journal neither year nor number limits
    // the list, and the number narrows it just within a given year and journal.
    mvdata::Filter f;
    if (!m_scope.journal.isEmpty()) {
        f &= eq("FEJ.EV", m_scope.year) && eq("FEJ.NAPLOJEL", m_scope.journal);
        if (!m_scope.number.isEmpty()) f &= eq("FEJ.BIZONYSZAM", m_scope.number);
    }
    return f && filterCondition();
}

QStringList TVoucherBrowser::orderColumns() const { return orderKeysOf(m_order).columns; }

// Gives the SQL condition for the rows after a row, or before it, and appends its values to binds
// in the sequence of the question marks. The caller must therefore place this text behind
// everything whose values are in binds already.
QString TVoucherBrowser::keysetAfter(const BrowserRow &row, bool before, QVariantList &binds) const
{
    if (ordered()) {
        // In a taken order the place alone decides. The row must have been read from the present
        // order table, since a position from an earlier one points to another place.
        binds << row.position;
        return before ? QStringLiteral("ORD.POS < ?") : QStringLiteral("ORD.POS > ?");
    }
    // The leading columns bound the index walk (the row's own voucher or line included); the
    // whole key then leaves out the row itself and the lines before it.
    const OrderKeys &keys = orderKeysOf(m_order);
    QVariantList values;
    QStringList marks;
    for (const QString &c : keys.columns) {
        values << sortValue(row, c);
        marks << QStringLiteral("?");
    }
    binds << values.mid(0, keys.ranged) << values;
    return QStringLiteral("(%1) %2= (%3) AND (%4) %2 (%5)")
        .arg(keys.columns.mid(0, keys.ranged).join(u','), before ? QStringLiteral("<") : QStringLiteral(">"),
             marks.mid(0, keys.ranged).join(u','), keys.columns.join(u','), marks.join(u','));
}

QList<BrowserRow> TVoucherBrowser::read(const mvdata::Filter &extra, const QString &keyset, const QVariantList &keyBinds,
                                        bool backward, int n, bool fewRows)
{
    // An empty result can mean that no row fits, but also that there is no database, that a
    // condition was refused or that the query failed. The caller cannot tell these apart.
    QList<BrowserRow> rows;
    mvdata::CompanyDatabase *db = OpenCompanyDatabase();
    if (!db || n <= 0) return rows;
    // In a taken order the rows come through the order table, which must exist before the query
    // names it. It holds the scope and filter, so just the extra condition is added to the query.
    const bool taken = ordered();
    if (taken && !ensureOrder()) return rows;
    QVariantList binds;
    bool ok = false;
    // A taken order holds the list's conditions already.
    QString where = whereOf(taken ? extra : conditions() && extra, binds, &ok);
    if (!ok) return rows;
    if (!keyset.isEmpty()) {
        where += QStringLiteral(" AND ") + keyset;
        // Values are bound by position. Those of the WHERE clause come first, then those of the
        // keyset, and the limit last, just as their question marks stand in the statement.
        binds << keyBinds;
    }
    QString from = fromTables();
    QStringList order = orderColumns();
    if (taken) {
        // The taken order leads: its places are walked and each line joined to it.
        from = QStringLiteral(" FROM %1 ORD CROSS JOIN %2 TETEL ON TETEL.rowid=ORD.LINE CROSS JOIN %3 FEJ ON "
                              "FEJ.EV=TETEL.EV AND FEJ.NAPLOJEL=TETEL.NAPLOJEL AND FEJ.BIZONYSZAM=TETEL.BIZONYSZAM "
                              "CROSS JOIN %4 NAPLO ON FEJ.EV=NAPLO.EV AND FEJ.NAPLOJEL=NAPLO.NAPLOJEL")
                   .arg(m_orderTable, CompanyTableSql(QStringLiteral("BizonylatTetelek")),
                        CompanyTableSql(QStringLiteral("BizonylatFej")), CompanyTableSql(QStringLiteral("Naplok")));
        // SQLite does not reorder tables joined with CROSS JOIN, so ORD stays the outer table and
        // its rows come by POS without another sort. The fewRows case is not needed here.
        order = QStringList{QStringLiteral("ORD.POS")};
    } else if (fewRows) {
        // The condition picks a few rows (one voucher's lines by their row ids): they are sorted
        // rather than the order's index walked until they come (a unary plus keeps a column's
        // collation but no index serves it).
        for (QString &c : order) c.prepend(u'+');
    }
    // DESC is added to each column, because in SQL it applies only to the column it follows. One
    // put at the end would turn the row id alone.
    if (backward)
        for (QString &c : order) c += QStringLiteral(" DESC");
    QSqlQuery q(db->connection());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT ") + QString::fromLatin1(SelectList) + (taken ? QStringLiteral(", ORD.POS") : QString())
              + from + QStringLiteral(" WHERE ") + where + QStringLiteral(" ORDER BY ") + order.join(u',')
              + QStringLiteral(" LIMIT ?"));
    for (const QVariant &v : std::as_const(binds)) q.addBindValue(v);
    q.addBindValue(n);
    if (!q.exec()) return rows;
    while (q.next()) {
        BrowserRow r = rowOf(q);
        // ORD.POS is selected behind the regular columns, so its index is their count. It is what
        // After and Before continue from in a taken order.
        if (taken) r.position = q.value(conditionColumns().size()).toInt();
        complete(r);
        // A backward read meets the row nearest the starting point first. Putting each one in
        // front brings the page back into the list's order, so callers get every page the same way
        // round.
        if (backward) rows.prepend(r);
        else rows.append(r);
    }
    return rows;
}

// Fills in what the query does not deliver: the settled and open amounts and the partner's name
// and address. Both are looked up once and kept in m_settled and m_partners until Reread clears
// them, so a voucher with ten lines has its settlements summed once.
void TVoucherBrowser::complete(BrowserRow &r)
{
    if (hasOpenAmount(r.journalKind)) {
        const QString key = keyText(r.key());
        auto it = m_settled.constFind(key);
        if (it == m_settled.constEnd()) {
            Money sum;
            QString currency;
            SumLinkedSettlements(r.header.EV, r.header.NAPLOJEL, r.header.BIZONYSZAM, sum, currency, m_chart.get(), 0,
                                 QString(), QString());
            it = m_settled.insert(key, sum);
        }
        r.settled = *it;
        // A payable amount of 1000 with 400 settled leaves 600 open. The settled sum belongs to
        // the voucher, so all its lines show the same two amounts.
        r.open = r.header.FIZETENDO - r.settled;
    }
    if (!r.line.PARTNER.isEmpty()) {
        const QString key = r.line.PARTNER + u'|' + QString::number(r.line.TELEPHELY);
        auto it = m_partners.constFind(key);
        if (it == m_partners.constEnd()) {
            TPartnerRecord p;
            ReadPartnerRecord(r.line.PARTNER, r.line.TELEPHELY, p);
            QStringList texts{QString(), QString()};
            // A partner that cannot be found keeps two empty texts, and these are cached too, so
            // that it is not looked up again for each of its lines.
            if (!p.PARTNER.isEmpty()) {
                texts[0] = p.NEV.trimmed().left(30);
                texts[1] = (p.ORSZAGKOD + u' ' + p.SZEKIRSZ + QStringLiteral(", ") + p.SZEKVAROS + u' ' + p.SZEKCIM)
                               .trimmed()
                               .left(84);
            }
            it = m_partners.insert(key, texts);
        }
        r.partnerName = it->at(0);
        r.partnerAddress = it->at(1);
    }
}

QList<BrowserRow> TVoucherBrowser::First(int n) { return read({}, QString(), {}, false, n); }

QList<BrowserRow> TVoucherBrowser::Last(int n) { return read({}, QString(), {}, true, n); }

// Just the row's key values, or its place in a taken order, are compared. The row itself need not
// be in the database any more for the list to go on from where it stood.
QList<BrowserRow> TVoucherBrowser::After(const BrowserRow &row, int n)
{
    QVariantList binds;
    const QString keyset = keysetAfter(row, false, binds);
    return read({}, keyset, binds, false, n);
}

QList<BrowserRow> TVoucherBrowser::Before(const BrowserRow &row, int n)
{
    QVariantList binds;
    const QString keyset = keysetAfter(row, true, binds);
    return read({}, keyset, binds, true, n);
}

// Counts lines, not vouchers. In a taken order it counts the order table, building it if need be,
// so the number agrees with the places After and Before walk. A failure gives 0, the same as an
// empty list.
int TVoucherBrowser::Count()
{
    mvdata::CompanyDatabase *db = OpenCompanyDatabase();
    if (!db) return 0;
    if (ordered()) {
        if (!ensureOrder()) return 0;
        return db->scalar(QStringLiteral("SELECT count(*) FROM ") + m_orderTable).toInt();
    }
    QVariantList binds;
    bool ok = false;
    const QString where = whereOf(conditions(), binds, &ok);
    if (!ok) return 0;
    return db->scalar(QStringLiteral("SELECT count(*)") + fromTables() + QStringLiteral(" WHERE ") + where, binds).toInt();
}

// The condition is added to the list's own scope and filter, and the result is the first fitting
// row in the present order, not simply the first one stored.
std::optional<BrowserRow> TVoucherBrowser::LocateWhere(const mvdata::Filter &condition)
{
    const QList<BrowserRow> rows = read(condition, QString(), {}, false, 1);
    if (rows.isEmpty()) return std::nullopt;
    return rows.constFirst();
}

std::optional<BrowserRow> TVoucherBrowser::Locate(const VoucherKey &key, int lineNo)
{
    // The voucher's lines by their key, then the first of them in the list's order.
    QVariantList binds{key.year, key.journal, key.number};
    QString lines = QStringLiteral("TETEL.rowid IN (SELECT rowid FROM %1 WHERE EV=? AND NAPLOJEL=? AND BIZONYSZAM=?")
                        .arg(CompanyTableSql(QStringLiteral("BizonylatTetelek")));
    // A negative line number takes whichever line of the voucher comes first in the list's order,
    // and 0 or above asks for exactly that line. The scope and filter still apply, so a voucher
    // outside them is not found even if it exists.
    if (lineNo >= 0) {
        lines += QStringLiteral(" AND TETELSORSZ=?");
        binds << lineNo;
    }
    // The finished SQL goes in through the keyset argument, as a row id subquery is not a
    // condition on one of the list's columns. The last argument asks for the few rows to be sorted
    // instead of an index being walked until they come.
    const QList<BrowserRow> rows = read({}, lines + u')', binds, false, 1, true);
    if (rows.isEmpty()) return std::nullopt;
    return rows.constFirst();
}

std::optional<BrowserRow> TVoucherBrowser::Search(const TVoucherSearchCriteria &given, const BrowserRow *current)
{
    TVoucherSearchCriteria c = given;
    c.Normalize();
    ClearFilter();
    std::optional<BrowserRow> found;
    using mvdata::Filter;
    using mvdata::FilterOp;
    // Each case leaves its row in found, and leaving a case without one leads to message 2023 at
    // the end. The one exception is a search stopped by the user, which returns from inside its
    // case.
    switch (c.kind) {
    case VoucherSearchKind::Partner:
        found = LocateWhere(eq("TETEL.PARTNER", c.partner.trimmed()) && eq("TETEL.TELEPHELY", c.site));
        // The partner found becomes the list's filter.
        if (found) SetOrderAndFilter(m_order, BrowserFilter::Partner, &*found);
        break;
    case VoucherSearchKind::Voucher: {
        // The year alone would match the first line of that year and pass for a find, so a journal
        // or a number is required.
        if (c.journal.isEmpty() && c.number.isEmpty()) break;
        Filter f = eq("FEJ.EV", c.year);
        // Journal and number are compared without regard to case, so v typed for the journal finds
        // V.
        if (!c.journal.isEmpty()) f &= Filter::where(QStringLiteral("FEJ.NAPLOJEL"), FilterOp::EqNoCase, c.journal);
        if (!c.number.isEmpty()) f &= Filter::where(QStringLiteral("FEJ.BIZONYSZAM"), FilterOp::EqNoCase, c.number);
        found = LocateWhere(f);
        break;
    }
    case VoucherSearchKind::InvoiceNumber: found = LocateWhere(eq("FEJ.SZAMLASZAM", c.invoiceNumber)); break;
    case VoucherSearchKind::CostBearer: found = LocateWhere(eq("TETEL.KTSGVISELO", c.costBearer)); break;
    case VoucherSearchKind::DebitAccount: found = LocateWhere(eq("TETEL.TARTOZIK", c.account.trimmed())); break;
    case VoucherSearchKind::CreditAccount: found = LocateWhere(eq("TETEL.KOVETEL", c.account.trimmed())); break;
    case VoucherSearchKind::Amount:
        // Net and gross amounts are header columns and are compared directly, as whole units. The
        // settled and open amounts are stored nowhere and need the longer way below.
        if (c.amountBasis == AmountBasis::Net || c.amountBasis == AmountBasis::Gross) {
            found = LocateWhere(eq(c.amountBasis == AmountBasis::Net ? "FEJ.AFANETTO" : "FEJ.AFABRUTTO",
                                   qlonglong(c.amount.units())));
        } else {
            // Computed amounts: the current row, then the first row after it whose voucher's
            // settled (open) amount is the one sought, found by one query that sums each
            // voucher's settling lines; under the wait window, which Esc stops.
            const bool settled = c.amountBasis == AmountBasis::Settled;
            // The keyset further down leaves the current row out, so that row has to be tested by
            // itself. Searching again for the same amount from a row that fits therefore stays on
            // it.
            if (current) {
                BrowserRow r = *current;
                complete(r);
                if (hasOpenAmount(r.journalKind) && (settled ? r.settled : r.open) == c.amount) found = r;
            }
            if (!found) {
                const TSqlCondition condition = VoucherSearchCondition(c);
                QVariantList binds = condition.binds;
                // The brackets keep the condition together, so that the keyset added behind it
                // applies to all of it. The condition's values are in binds first and keysetAfter
                // appends its own, in the sequence of the text.
                QString where = u'(' + condition.where + u')';
                if (current) where += QStringLiteral(" AND ") + keysetAfter(*current, false, binds);
                ShowWaitWindow(true, WaitKeys::EscStops);
                QList<BrowserRow> rows;
                if (mvdata::CompanyDatabase *db = OpenCompanyDatabase()) {
                    // The one query works for seconds on a large year before its first row: the
                    // window is looked at within it, and Esc interrupts it there.
                    mvdata::StopWithinStatements stop(*db, [] { return WaitWindowCancelled(); });
                    rows = read({}, where, binds, false, 1);
                }
                // An interrupted read also comes back empty, so the stop has to be asked for
                // separately. Otherwise it would be reported as a search that found nothing.
                const bool stopped = WaitWindowCancelled();
                ShowWaitWindow(false);
                // Stopped: back where the search began, with nothing to say about a find.
                if (stopped) return std::nullopt;
                if (!rows.isEmpty()) found = rows.constFirst();
            }
        }
        break;
    case VoucherSearchKind::Date: {
        // The date basis is used as the index, so its values must stand in the sequence of these
        // four columns. A fifth basis would need its column here, or the index would run past the
        // array.
        static const char *const columns[] = {"FEJ.BIZONYKELT", "FEJ.TELJESKELT", "FEJ.FIZETHATAR", "FEJ.AFADATUM"};
        found = LocateWhere(eq(columns[int(c.dateBasis)], mvdata::dateToSql(c.date)));
        break;
    }
    }
    if (!found) ShowMessageNo(2023);
    return found;
}

// Finds the nearest row of another voucher, so that there is a row to go to once this voucher
// leaves the list. In an order by account or partner the voucher's lines may lie apart, so more of
// them can follow the row returned. No value comes back when the list holds just this voucher.
std::optional<BrowserRow> TVoucherBrowser::RowAfterVoucher(const BrowserRow &row)
{
    const VoucherKey key = row.key();
    auto otherVoucher = [&](const QList<BrowserRow> &rows) -> std::optional<BrowserRow> {
        for (const BrowserRow &r : rows)
            if (!(r.key() == key)) return r;
        return std::nullopt;
    };
    // Forward past the voucher's own rows, else back to the row before them.
    for (QList<BrowserRow> page = After(row, 64); !page.isEmpty(); page = After(page.constLast(), 256))
        if (const auto r = otherVoucher(page)) return r;
    for (QList<BrowserRow> page = Before(row, 64); !page.isEmpty(); page = Before(page.constFirst(), 256)) {
        std::reverse(page.begin(), page.end());
        if (const auto r = otherVoucher(page)) return r;
    }
    return std::nullopt;
}

// ---- the rows the grid holds -------------------------------------------------------------------

int TBrowserPages::OpenAt(const std::optional<BrowserRow> &row)
{
    // Builds the window around the given row, which is put in as it was passed and not read again.
    // The result is its index: with 20 rows found before it, it stands at index 20.
    if (!row) return OpenFirst();
    const QList<BrowserRow> before = m_browser.Before(*row, m_pageRows);
    const QList<BrowserRow> after = m_browser.After(*row, m_pageRows);
    m_rows = before;
    m_rows.append(*row);
    m_rows.append(after);
    // Fewer rows than a full page prove that the end was reached. If exactly a page is left the
    // flag stays false, and the next ReadBefore gets nothing and sets it then.
    m_start = before.size() < m_pageRows;
    m_end = after.size() < m_pageRows;
    return int(before.size());
}

int TBrowserPages::OpenFirst()
{
    m_rows = m_browser.First(m_pageRows);
    m_start = true;
    m_end = m_rows.size() < m_pageRows;
    // An empty list gives -1, as OpenLast does through count() - 1, so callers must be ready for
    // having no row.
    return m_rows.isEmpty() ? -1 : 0;
}

int TBrowserPages::OpenLast()
{
    m_rows = m_browser.Last(m_pageRows);
    m_start = m_rows.size() < m_pageRows;
    m_end = true;
    return count() - 1;
}

QString TBrowserPages::text(int index, int column) const
{
    // An index without a row gives an empty text. The column is not checked and must be a valid
    // index into BrowserColumns.
    const BrowserRow *r = row(index);
    return r ? BrowserCellText(*r, QString::fromLatin1(BrowserColumns().at(column).field)) : QString();
}

int TBrowserPages::indexOf(const BrowserRow &row) const
{
    // Rows are matched by the line's row id, so a row from another read is found as well, even
    // when its amounts or texts differ. It gives -1 when the row is outside the window, though it
    // may still be in the list.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].lineId == row.lineId) return i;
    return -1;
}

QList<BrowserRow> TBrowserPages::ReadBefore()
{
    // Reads the page before the window but leaves the window as it is. The caller has to hand the
    // result to AddBefore, or the next call reads the same rows again. An empty window has no row
    // to read on from and gives nothing.
    if (m_start || m_rows.isEmpty()) return {};
    const QList<BrowserRow> rows = m_browser.Before(m_rows.constFirst(), m_pageRows);
    m_start = rows.size() < m_pageRows;
    return rows;
}

QList<BrowserRow> TBrowserPages::ReadAfter()
{
    // The counterpart of ReadBefore at the other end: AddAfter has to follow, and once a short
    // page has shown the end of the list no more queries are made.
    if (m_end || m_rows.isEmpty()) return {};
    const QList<BrowserRow> rows = m_browser.After(m_rows.constLast(), m_pageRows);
    m_end = rows.size() < m_pageRows;
    return rows;
}

void TBrowserPages::AddBefore(const QList<BrowserRow> &rows) { m_rows = rows + m_rows; }

void TBrowserPages::AddAfter(const QList<BrowserRow> &rows) { m_rows.append(rows); }

void TBrowserPages::DropFront(int n)
{
    // The number is held between 0 and the window's size. Nothing dropped must leave m_start
    // alone, or a window at the start of the list would forget that it is there.
    n = qBound(0, n, count());
    if (n == 0) return;
    m_rows.remove(0, n);
    // The dropped rows still exist in the list, so its start is no longer in the window and
    // ReadBefore may fetch them back. If all rows are dropped there is nothing left to read on
    // from, and the window must be opened anew.
    m_start = false;
}

void TBrowserPages::DropBack(int n)
{
    n = qBound(0, n, count());
    if (n == 0) return;
    m_rows.remove(count() - n, n);
    m_end = false;
}

std::optional<BrowserRow> TBrowserPages::FindText(int index, const QString &field, const QString &upperText)
{
    // The search looks in the cell's text as it is shown, so dates and amounts are found in their
    // formatted form. upperText must already be in the form SearchUpper gives, since only the
    // cell's side is converted here. An empty text is contained in every cell and so gives the
    // next row.
    if (m_rows.isEmpty()) return std::nullopt;
    auto holds = [&](const BrowserRow &r) { return reg::SearchUpper(BrowserCellText(r, field)).contains(upperText); };
    // Past the list's last row the walk starts again at its first.
    QList<BrowserRow> page;
    if (index >= count() - 1 && m_end) {
        page = m_browser.First(m_pageRows);
    } else {
        index = qBound(0, index, count() - 1);
        // The walk begins with the row after the index and uses the rows at hand first. If the
        // index is the window's last row but not the list's, the next page is read instead.
        page = m_rows.mid(index + 1);
        if (page.isEmpty()) page = m_browser.After(m_rows.constLast(), m_pageRows);
    }
    std::optional<BrowserRow> last;
    while (!page.isEmpty()) {
        for (const BrowserRow &r : std::as_const(page))
            if (holds(r)) return r;
        last = page.constLast();
        // These pages are only looked through and do not enter the window, so a hit can lie
        // outside it; indexOf then gives -1.
        page = m_browser.After(*last, m_pageRows * 4);
    }
    // Without a hit the last row walked is returned, which is the end of the list. A result is
    // thus no proof of a match, and a further search from that row starts again at the first one.
    return last;
}

// ---- what the keys decide -------------------------------------------------------------------

namespace {

QString voucherName(int year, const QString &journal, const QString &number)
{
    return QStringLiteral("%1/%2/%3").arg(year).arg(journal.trimmed(), number.trimmed());
}

} // namespace

// Gives an empty text when nothing speaks against the operation, otherwise the text
// MayReverseOrDelete shows in message 2027. When the check cannot be made, the voucher's own name
// in brackets, such as (2024/V/12), serves as the conflict.
QString SettlementConflict(int year, const QString &journal, const QString &number, bool remove)
{
    const QString self = voucherName(year, journal, number);
    // A check it cannot make refuses.
    mvdata::CompanyDatabase *db = OpenCompanyDatabase();
    if (!db) return QStringLiteral("(%1)").arg(self);
    bool ok = false;
    const QVariant storno = db->scalar(QStringLiteral("SELECT STORNO FROM %1 WHERE EV=? AND NAPLOJEL=? AND BIZONYSZAM=?")
                                           .arg(CompanyTableSql(QStringLiteral("BizonylatFej"))),
                                       {year, journal, number}, &ok);
    if (!ok) return QStringLiteral("(%1)").arg(self);
    // A voucher that is gone changes nothing here; the caller says it is gone.
    if (!storno.isValid() || storno.isNull()) return QString();
    // Reversing or deleting ends the voucher; taking a reversal back makes it live again. The
    // write asks the same again inside its transaction.
    return VoucherReferenceConflict(*db, year, journal, number, remove || storno.toInt() == 0);
}

bool MayReverseOrDelete(const BrowserRow &row, bool remove)
{
    // A voucher with a real lock date can be neither deleted nor reversed; each of the two has its
    // own message. This is tested first, as it needs no query.
    if (!mv::isNullDate(row.header.LEZARAS) && row.header.LEZARAS.isValid()) {
        ShowMessageNo(remove ? 2034 : 2015);
        return false;
    }
    // The present STORNO is read afresh inside. For a voucher that is already reversed and not
    // being deleted, the question is whether it may become live again.
    const QString conflict = SettlementConflict(row.header.EV, row.header.NAPLOJEL, row.header.BIZONYSZAM, remove);
    if (!conflict.isEmpty()) {
        ShowMessageNo(2027, conflict);
        return false;
    }
    return true;
}

namespace {

// Whether the list's row stands as the list read it: its posting line (by its row id) with its
// voucher's header, every column the row shows. RowGone when the voucher went, RowRemade when
// its number names a voucher stored anew (the line's row id gone or holding another voucher's
// line), RowChanged when the header or the line changed; false when it could not be read.
bool rowAsListed(const BrowserRow &row, mvdata::DataErrorKind *how)
{
    mvdata::CompanyDatabase *db = OpenCompanyDatabase();
    if (!db) return false;
    QSqlQuery q(db->connection());
    q.setForwardOnly(true);
    // The same column list is read as for the list itself, so rowOf can fill the row and the two
    // can be compared member by member. The query starts from the line's row id, which picks at
    // most one row.
    q.prepare(QStringLiteral("SELECT ") + QString::fromLatin1(SelectList)
              + QStringLiteral(" FROM %1 TETEL CROSS JOIN %2 FEJ ON FEJ.EV=TETEL.EV AND FEJ.NAPLOJEL=TETEL.NAPLOJEL AND "
                               "FEJ.BIZONYSZAM=TETEL.BIZONYSZAM CROSS JOIN %3 NAPLO ON FEJ.EV=NAPLO.EV AND "
                               "FEJ.NAPLOJEL=NAPLO.NAPLOJEL WHERE TETEL.rowid=?")
                    .arg(CompanyTableSql(QStringLiteral("BizonylatTetelek")), CompanyTableSql(QStringLiteral("BizonylatFej")),
                         CompanyTableSql(QStringLiteral("Naplok"))));
    q.addBindValue(row.lineId);
    if (!q.exec()) return false;
    *how = mvdata::DataErrorKind::None;
    if (q.next()) {
        const BrowserRow now = rowOf(q);
        // SQLite can give the row id of a deleted line to a new one, so the voucher's key is
        // compared along with the contents. The settled amount and the partner texts are not
        // compared, as they belong to neither record.
        if (now.key() == row.key() && now.header == row.header && now.line == row.line) return true;
        if (now.key() == row.key()) {
            *how = mvdata::DataErrorKind::RowChanged;
            return true;
        }
    }
    // The line is gone, or its row id holds another voucher's line: the voucher went, or its
    // number names one stored anew.
    QSqlQuery k(db->connection());
    k.prepare(QStringLiteral("SELECT count(*) FROM %1 WHERE EV=? AND NAPLOJEL=? AND BIZONYSZAM=?")
                  .arg(CompanyTableSql(QStringLiteral("BizonylatFej"))));
    k.addBindValue(int(row.header.EV));
    k.addBindValue(row.header.NAPLOJEL);
    k.addBindValue(row.header.BIZONYSZAM);
    // False means that the question could not be answered. The caller must not read `how` then as
    // saying that the row is unchanged.
    if (!k.exec() || !k.next()) return false;
    *how = k.value(0).toInt() > 0 ? mvdata::DataErrorKind::RowRemade : mvdata::DataErrorKind::RowGone;
    return true;
}

} // namespace

// On success `headers` stands on the voucher's own row, which is what the operations called
// afterwards work on. On failure the user has had the message already, so callers just return.
bool PositionHeader(mvdata::Table &headers, const BrowserRow &row)
{
    // A row id alone names nothing: the row is worked on only while it stands as the list showed it.
    mvdata::DataErrorKind how = mvdata::DataErrorKind::None;
    const QString named = VoucherKeyText(row.header.EV, row.header.NAPLOJEL, row.header.BIZONYSZAM);
    // A row without a line id cannot be compared with the database, so it is looked up by its key
    // alone.
    if (row.lineId > 0) {
        if (!rowAsListed(row, &how)) {
            ShowMessageNo(9002, QStringLiteral("(Bizonylat: %1)").arg(named));
            return false;
        }
        if (how != mvdata::DataErrorKind::None) {
            // A changed voucher gets message 9005. One that is gone or was stored anew under the
            // same number gets 9002, because it is no longer the voucher the user chose.
            ShowMessageNo(how == mvdata::DataErrorKind::RowChanged ? 9005 : 9002,
                          ChangedSinceListedDetail(QStringLiteral("Bizonylat"), named, how));
            return false;
        }
    }
    if ((headers.isActive() || headers.open())
        && headers.locate(QStringLiteral("EV;NAPLOJEL;BIZONYSZAM"),
                          {int(row.header.EV), row.header.NAPLOJEL, row.header.BIZONYSZAM}))
        return true;
    ShowMessageNo(9002, ChangedSinceListedDetail(QStringLiteral("Bizonylat"), named, mvdata::DataErrorKind::RowGone));
    return false;
}

bool BrowserRowStandsAsListed(const BrowserRow &row)
{
    // The same test as in PositionHeader, but without a message and without moving a table. A row
    // that could not be read counts as not standing.
    mvdata::DataErrorKind how = mvdata::DataErrorKind::None;
    return rowAsListed(row, &how) && how == mvdata::DataErrorKind::None;
}

bool BrowserRecordNew(TVoucherOperations &ops, VoucherKey *stored)
{
    if (!ops.RecordNewVouchers()) return false;
    if (stored) {
        // The key is taken from the header table's current row after the recording. If DGear()
        // gives nothing, `stored` keeps its former value although the result is true.
        if (TDGear *gear = DGear()) {
            const mvdata::Table &h = gear->DB_BizFej;
            *stored = {h.value(QStringLiteral("EV")).toInt(), h.value(QStringLiteral("NAPLOJEL")).toString(),
                       h.value(QStringLiteral("BIZONYSZAM")).toString()};
        }
    }
    return true;
}

bool BrowserView(TVoucherOperations &ops, mvdata::Table &headers, const BrowserRow &row)
{
    // The result is false even after the voucher was shown, since viewing changes nothing in the
    // list.
    if (!PositionHeader(headers, row)) return false;
    ops.ViewVoucher(headers);
    return false;
}

bool BrowserEdit(TVoucherOperations &ops, mvdata::Table &headers, const BrowserRow &row)
{
    if (!PositionHeader(headers, row)) return false;
    return ops.EditVoucher(headers);
}

bool BrowserReverse(TVoucherOperations &ops, mvdata::Table &headers, const BrowserRow &row)
{
    // Asked before the question too, so a refused user is not asked to confirm.
    if (!MayReverseOrDelete(row, false) || RefuseCompanyChange(TDataChange::ReverseVoucher) || !PositionHeader(headers, row))
        return false;
    // The voucher as it stands when the question is asked: the reversal compares it in its write.
    const QList<mvdata::RowState> seen = TVoucherOperations::VoucherState(headers);
    // Any answer but 6 leaves the voucher as it is. The state was taken before the question
    // because others can change the voucher while it waits for an answer.
    if (ShowMessageNo(2012) != 6) return false;
    // The STORNO value the list showed goes along, so the operation knows from which state the
    // user meant to switch.
    return ops.StornoOrDeleteVoucher(headers, true, row.header.STORNO, seen);
}

bool BrowserDelete(TVoucherOperations &ops, mvdata::Table &headers, const BrowserRow &row)
{
    // Where the company's settings do not allow physical deletion, nothing happens and no message
    // is given.
    if (!CompanyData().FizikaiTorles) return false;
    // The tests run from left to right and stop at the first refusal, so the user sees one reason
    // at most. PositionHeader comes last, because the state taken next is read from the row it
    // finds.
    if (!MayReverseOrDelete(row, true) || RefuseCompanyChange(TDataChange::DeleteVoucher) || !PositionHeader(headers, row))
        return false;
    // The voucher as it stands when the question is asked: the delete compares it in its write.
    const QList<mvdata::RowState> seen = TVoucherOperations::VoucherState(headers);
    if (ShowMessageNo(2013) != 6) return false;
    // A delete has no reversal state to compare, so none is passed; the state in `seen` guards it
    // instead.
    return ops.StornoOrDeleteVoucher(headers, false, std::nullopt, seen);
}

} // namespace vouchers
