/*
 * Takes a list from its bare kind to open result sets, and computes the figures the bank and cash
 * lists need around them. PrepareListData resets the shared TListaData, BuildKindQueries turns
 * that data into SQL, and RunListQuery opens the result sets, which TListQueryResult then owns.
 * Preparing must come before building, because it puts the page layout back to 1 and would
 * overwrite the builder's choice. BankListHasContent moves the cursors of queries its caller has
 * already opened, while ComputeCashOpening runs short-lived queries of its own from the built SQL.
 */
#include "reports/listengine.h"

#include "reports/listkinds.h"
#include "data/cegadatok.h"
#include "data/storage/database.h"
#include "data/storage/query.h"

#include <QHash>

namespace reports {

namespace {

// The parts joined, each followed by its separator, the last separator dropped.
QString joinParts(const QList<std::pair<QString, const char *>> &parts)
{
    QString out;
    for (const auto &[text, separator] : parts)
        if (!text.trimmed().isEmpty()) out += text.trimmed() + QString::fromUtf8(separator);
    // Every separator passed in is two characters long, so this removes exactly the last one; a
    // separator of another length would break it. "1011", "Pécs" and a blank street give "1011.
    // Pécs, " and then "1011. Pécs". With all parts blank there is nothing to cut.
    out.chop(2);
    return out;
}

bool openQuery(mvdata::CompanyDatabase &db, const TSqlText &sql, std::unique_ptr<mvdata::Query> &q, QString &error,
               bool &stopped, const std::function<bool()> &stop)
{
    // A kind without this auxiliary query counts as success and leaves `q` null, so test the
    // pointer before using it.
    if (sql.isEmpty()) return true;
    q = std::make_unique<mvdata::Query>(&db);
    q->setSql(sql.sql, sql.binds);
    if (stop) q->setStopCheck(stop);
    if (q->open()) return true;
    // A stop also makes open() fail; it is told apart here so that it is not reported as a
    // database error.
    stopped = q->stopped();
    if (!stopped) error = q->errorText();
    return false;
}

} // namespace

QString CompanyAddress(const TCegAdatRecord &c)
{
    // Both the postal street and the postal name are required; with either one blank the seat
    // address is used whole, never a mixture of the two.
    if (!c.PostaCim.trimmed().isEmpty() && !c.PostaNev.trimmed().isEmpty())
        return joinParts({{c.PostaNev, ". "}, {c.PostaIrsz, ". "}, {c.PostaVaros, ", "}, {c.PostaCim, ", "}});
    return joinParts({{c.Irsz, ". "}, {c.Varos, ", "}, {c.Cim, ", "}});
}

void PrepareListData(TListaData &d, int kind, const TCegAdatRecord &company)
{
    d.ListKind = kind;
    d.SearchText.clear();
    d.MadeDateText.clear();
    d.StatementRun = false;
    d.CompanyName = company.Nev;
    d.CompanyTaxNumber = company.AdoSzam;
    d.CompanyEuTaxNumber = company.EUAdoSzam;
    d.CompanyAddress = CompanyAddress(company);
    // Only a default: BuildKindQueries replaces it when the builder names a layout.
    d.PageLayout = 1;
    d.VoucherPrint = false;
}

QString ListCaption(int kind, const QString &companyName)
{
    return QStringLiteral("  [ ") + ListKindInfo(kind).Title + QStringLiteral(" ]  -  ") + companyName;
}

QString InitialGridColumn(const TListaData &d)
{
    switch (d.ListKind) {
    case KindChartOfAccounts: return QStringLiteral("SZAMLASZAM");
    case KindEconomicEvents: return QStringLiteral("GKOD");
    case KindCostBearers: return QStringLiteral("KTSGVISELO");
    // Any SORREND other than 1 opens the partner list on NEV.
    case KindPartners: return d.Partner.SORREND == 1 ? QStringLiteral("PARTNER") : QStringLiteral("NEV");
    case KindCurrencies: return QStringLiteral("DEVIZANEM");
    case KindVouchers:
    case KindBankVouchers: return QStringLiteral("EV");
    case KindCashList:
    case KindCashReport: return QStringLiteral("BIZONYSZAM");
    case KindVatTypes: return QStringLiteral("AFATIPUS");
    default: return QString();
    }
}

bool BuildKindQueries(TListaData &d, TListQueries &sql, QString &error)
{
    sql = BuildListQueries(d);
    if (sql.Main.isEmpty()) {
        error = QStringLiteral("A listának nincs lekérdezése.");
        return false;
    }
    // Zero means the builder has no preference, so the layout already in `d` stays.
    if (sql.PageLayout != 0) d.PageLayout = sql.PageLayout;
    return true;
}

bool RunListQuery(TListaData &d, mvdata::CompanyDatabase &db, TListQueryResult &out, const std::function<bool()> &stop)
{
    out = TListQueryResult();
    if (!BuildKindQueries(d, out.sql, out.error)) return false;
    bool stopped = false;
    // The && chain ends at the first failure, so later queries are not opened and `error` keeps
    // the text of the one that failed.
    const bool ok = openQuery(db, out.sql.Main, out.ListaQ, out.error, stopped, stop)
                    && openQuery(db, out.sql.Lista2, out.Lista2Q, out.error, stopped, stop)
                    && openQuery(db, out.sql.Lista3, out.Lista3Q, out.error, stopped, stop)
                    && openQuery(db, out.sql.Lista4, out.Lista4Q, out.error, stopped, stop);
    if (!ok) {
        // Copied out first, because resetting `out` to close the result sets also clears its error
        // text.
        const QString error = out.error;
        out = TListQueryResult();
        out.error = error;
        out.stopped = stopped;
        return false;
    }
    // ListaQ cannot be null here: BuildKindQueries has already refused an empty main query.
    out.ListaQ->first();
    return true;
}

bool BankListHasContent(const TBankListaParameter &p, mvdata::Query &statements, mvdata::Query &items)
{
    // Returns before either cursor is moved.
    if (!p.EGYENLEGELTERES) return true;
    // The movement of each statement: incoming items added, outgoing ones taken off.
    QHash<QString, Money> movement;
    // The three fields identify a statement. The \x1f between them keeps neighbouring values
    // apart: without it "1" + "23" and "12" + "3" would give the same key.
    auto key = [](const mvdata::Query &q) {
        return q.value(QStringLiteral("EV")).toString() + u'\x1f' + q.value(QStringLiteral("NAPLOJEL")).toString() + u'\x1f'
               + q.value(QStringLiteral("BIZONYSZAM")).toString();
    };
    for (bool ok = items.first(); ok && !items.eof(); ok = items.next()) {
        const Money amount = Money::fromUnits(items.value(QStringLiteral("FORINTOSSZ")).toLongLong());
        Money &m = movement[key(items)];
        m = items.value(QStringLiteral("IRANY")).toInt() != 0 ? m + amount : m - amount;
    }
    bool differs = false;
    for (bool ok = statements.first(); ok && !statements.eof() && !differs; ok = statements.next()) {
        const Money opening = Money::fromUnits(statements.value(QStringLiteral("EGYEN_NYIT")).toLongLong());
        const Money closing = Money::fromUnits(statements.value(QStringLiteral("EGYEN_ZAR")).toLongLong());
        // A statement without items gets a default Money, so its closing must equal its opening.
        // Opening 1000, 500 in and 200 out give 1300; a closing of 1300 is no difference, while
        // 1250 ends the loop with true.
        differs = opening + movement.value(key(statements)) != closing;
    }
    // Puts the main rows back on the first one for whoever reads them next; `items` is left where
    // its loop ended.
    statements.first();
    return differs;
}

TCashOpening ComputeCashOpening(const TPenztarListaParameter &p, const TListQueries &sql, mvdata::CompanyDatabase &db,
                                const QString &firstVoucherCurrency, bool foreignPart,
                                const std::function<bool(const QString &)> &isCash)
{
    TCashOpening out;
    out.currency = firstVoucherCurrency;
    // The journal is asked only when no voucher supplied a currency; if that lookup finds no row,
    // the currency stays empty.
    if (out.currency.isEmpty() && !p.NAPLOJEL.isEmpty()) {
        mvdata::Query journal(&db);
        TSqlText q;
        q.t("SELECT DEVIZANEM FROM ").t(Table("Naplok")).t(" WHERE EV=").v(p.EV).t(" AND NAPLOJEL=").v(p.NAPLOJEL);
        journal.setSql(q.sql, q.binds);
        if (journal.open() && journal.hasCurrentRow()) out.currency = journal.value(QStringLiteral("DEVIZANEM")).toString();
    }
    const QString column = foreignPart ? QStringLiteral("DEVIZAOSSZ") : QStringLiteral("FORINTOSSZ");
    // The opening journals' lines and the movements before the period, each signed by the side
    // the cash account stands on: a debit is money in, a credit money out, whatever the
    // voucher's direction says.
    for (const TSqlText *text : {&sql.CashOpening, &sql.CashPrior}) {
        if (text->isEmpty()) continue;
        mvdata::Query lines(&db);
        lines.setSql(text->sql, text->binds);
        if (!lines.open()) continue;
        for (bool ok = lines.first(); ok && !lines.eof(); ok = lines.next()) {
            const Money amount = Money::fromUnits(lines.value(column).toLongLong());
            // A 500 line debiting a cash account and a 200 line crediting one leave an opening of
            // 300.
            if (isCash(lines.value(QStringLiteral("TARTOZIK")).toString())) out.opening += amount;
            else if (isCash(lines.value(QStringLiteral("KOVETEL")).toString())) out.opening -= amount;
        }
    }
    return out;
}

} // namespace reports
