// The ledger card, the journal list and the cost-bearer analytics on a fixture company whose
// figures are worked out here by hand: the collected lines in their order with their running
// balances, the totals and balances, and the printed pages (rows read back from the document
// by their y, so a total and its amounts are checked on one printed line).
#include "reports/ledgercollection.h"
#include "reports/listkinds.h"
#include "reports/listqueries.h"
#include "reports/listrun.h"
#include "shell/conversions.h"
#include "companyfixture.h"
#include "reportfixture.h"

#include <QMap>
#include <sqlite3.h>
#include <QtTest>

using namespace reports;

namespace {

QString amount(qint64 forint, const char *suffix = "")
{
    return FormatAmount(QString::fromUtf8(suffix), true, Money::fromInt(forint));
}

TBizonylatTetelRecord partnerLine(const QString &debit, const QString &credit, qint64 forint, const char *partner)
{
    TBizonylatTetelRecord l = postingLine(debit, credit, forint);
    l.PARTNER = QString::fromLatin1(partner);
    return l;
}

TBizonylatTetelRecord bearerLine(const QString &debit, const QString &credit, qint64 forint, const char *bearer)
{
    TBizonylatTetelRecord l = postingLine(debit, credit, forint);
    l.KTSGVISELO = QString::fromLatin1(bearer);
    return l;
}

// The x, y, alignment and text of a page line that prints a text ("text = x; y; align; text",
// blanks around the parts allowed); empty for other lines.
QStringList textParts(const QString &line)
{
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0 || line.left(eq).trimmed() != u"text") return {};
    QStringList parts = line.mid(eq + 1).split(u';');
    if (parts.size() < 4) return {};
    const QString text = parts.mid(3).join(u';').trimmed();
    parts = parts.mid(0, 3);
    for (QString &p : parts) p = p.trimmed();
    return parts << text;
}

// The printed rows of a page: the texts of one y joined by a blank, left to right, top down.
QStringList pageRows(const TDocumentPages &doc, int page)
{
    QMap<int, QMap<int, QString>> rows;
    for (const QString &line : doc.Page(page)) {
        const QStringList parts = textParts(line);
        if (parts.isEmpty() || parts[3].isEmpty()) continue;
        QMap<int, QString> &row = rows[parts[1].toInt()];
        int x = parts[0].toInt();
        while (row.contains(x)) ++x;
        row.insert(x, parts.mid(3).join(u';'));
    }
    QStringList out;
    for (const auto &row : std::as_const(rows)) out << QStringList(row.values()).join(u' ');
    return out;
}

// The x of the printed text `text` on a page; -1 when it is not there.
int xOf(const TDocumentPages &doc, int page, const QString &rowStart, const QString &text)
{
    QList<QStringList> texts;
    for (const QString &line : doc.Page(page))
        if (const QStringList parts = textParts(line); !parts.isEmpty()) texts << parts;
    for (const QStringList &t : texts)
        if (t[3] == text)
            for (const QStringList &start : texts)
                if (start[3] == rowStart && start[1] == t[1]) return t[0].toInt();
    return -1;
}

struct Collected {
    std::unique_ptr<TTolvarMemoryDataTable> table;
    QString error;
};

Collected collect(VoucherFixture &f, TListaData &d)
{
    Collected c;
    c.table = CollectLedgerList(d, BuildListQueries(d).Main, f.db(), {}, &c.error);
    return c;
}

QString str(TTolvarMemoryDataTable &t, const char *field) { return t.FieldDataByName(QString::fromLatin1(field))->GetAsString(); }
int forint(TTolvarMemoryDataTable &t, const char *field)
{
    return int(t.FieldDataByName(QString::fromLatin1(field))->GetAsCurrency().units() / 10000);
}

// The card of one account collected into `c`: its lines; null unless the card holds that
// account alone.
TTolvarMemoryDataTable *cardOf(VoucherFixture &f, int account, Collected &c)
{
    TListaData d = listOf(KindLedgerCard);
    d.Karton.SZAMLASZAM1 = d.Karton.SZAMLASZAM2 = account;
    c = collect(f, d);
    if (!c.table || c.table->RowCount() != 1) return nullptr;
    c.table->First();
    if (str(*c.table, "SZAMLASZAM") != QString::number(account)) return nullptr;
    return c.table->DetailTableByName(QStringLiteral("BIZONYLATTETELEK"));
}

// A card's lines as "number contra debit credit balance", in forints.
QStringList cardLines(TTolvarMemoryDataTable &lines)
{
    QStringList got;
    for (lines.First(); !lines.Eof(false); lines.Next())
        got << QStringLiteral("%1 %2 %3 %4 %5").arg(str(lines, "BIZONYSZAM"), str(lines, "ELLENSZAMLA"))
                   .arg(forint(lines, "HUFT")).arg(forint(lines, "HUFK")).arg(forint(lines, "HUFE"));
    return got;
}

} // namespace

class TestLedgerLists : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_f.reset(); }

    void cardLinesAndRunningBalance();
    void cardLineOnOneAccountsBothSides();
    void cardEveryOrderRuns_data();
    void cardEveryOrderRuns();
    void cardReadsEachAccountsLinesByIndex_data();
    void cardReadsEachAccountsLinesByIndex();
    void cardByPartner();
    void cardByPartnerTotalsOnly();
    void cardCurrencies_data();
    void cardCurrencies();
    void cardPrintedTotals();
    void cardNewPagePerAccount();
    void journalLinesAndTotals();
    void journalRowsSpanPages();
    void costBearerGroupsAndSummary();
    void costBearerSides();
    void linesNotBold_data();
    void linesNotBold();

private:
    std::unique_ptr<VoucherFixture> m_f;
};

// The fixture year 2025, worked out by hand:
//   NY1  01-01  384 / 491  10 000 (opening)        NY2 06-30  311 / 491  700 (opening, dated late)
//   VE1  02-01  521 / 384   1 200; 521 / 454 300 (Alfa)
//   VE2  01-15  384 / 311   5 000
//   B1   03-10  454 / 384     300 (Alfa)           VE3 04-01  521 / 454  800 (Béta)
void TestLedgerLists::init()
{
    m_f = std::make_unique<VoucherFixture>();
    VoucherFixture &f = *m_f;
    QVERIFY(f.opened);
    QVERIFY(addRow(f.db(), QStringLiteral("PartnerTorzs"), {{"PARTNER", "P1"}, {"NEV", "Alfa Bt."}}));
    QVERIFY(addRow(f.db(), QStringLiteral("PartnerTorzs"), {{"PARTNER", "P2"}, {"NEV", "Béta Kft."}}));
    QVERIFY(storeVoucher(f, {"NY", "NY1", QDate(2025, 1, 1), {postingLine("384", "491", 10000)}}));
    QVERIFY(storeVoucher(f, {"NY", "NY2", QDate(2025, 6, 30), {postingLine("311", "491", 700)}}));
    QVERIFY(storeVoucher(f, {"VE", "VE1", QDate(2025, 2, 1), {postingLine("521", "384", 1200), partnerLine("521", "454", 300, "P1")}}));
    QVERIFY(storeVoucher(f, {"VE", "VE2", QDate(2025, 1, 15), {postingLine("384", "311", 5000)}}));
    QVERIFY(storeVoucher(f, {"B", "B1", QDate(2025, 3, 10), {partnerLine("454", "384", 300, "P1")}}));
    QVERIFY(storeVoucher(f, {"VE", "VE3", QDate(2025, 4, 1), {partnerLine("521", "454", 800, "P2")}}));
}

// Account 384: the opening line first, then B1, VE1, VE2 (journal, number); the balance runs
// 10 000, 9 700, 8 500, 13 500.
void TestLedgerLists::cardLinesAndRunningBalance()
{
    Collected c;
    TTolvarMemoryDataTable *lines = cardOf(*m_f, 384, c);
    QVERIFY2(lines, qPrintable(c.error));
    TTolvarMemoryDataTable &t = *c.table;
    const QStringList expected{"NY1 491 10000 0 10000", "B1 454 0 300 9700", "VE1 521 0 1200 8500", "VE2 311 5000 0 13500"};
    QCOMPARE(cardLines(*lines), expected);
    QCOMPARE(forint(t, "SUMHUFT"), 15000);
    QCOMPARE(forint(t, "SUMHUFK"), 1500);
    QCOMPARE(forint(t, "SUMHUFE"), 13500);
    lines->Last();
    QCOMPARE(str(*lines, "S_HUFE"), amount(13500));
}

// A line booked 311 to 311 stands once on the card of 311, on the debit side. Account 311:
// the opening line NY2 first (debit 700, contra 491), then VE2 (credit 5 000, contra 384) and
// VE4 (debit 400, contra 311): the balance runs 700, 700 - 5 000 = -4 300, -4 300 + 400 = -3 900;
// debits 700 + 400 = 1 100, credits 5 000.
void TestLedgerLists::cardLineOnOneAccountsBothSides()
{
    QVERIFY(storeVoucher(*m_f, {"VE", "VE4", QDate(2025, 5, 1), {postingLine("311", "311", 400)}}));
    Collected c;
    TTolvarMemoryDataTable *lines = cardOf(*m_f, 311, c);
    QVERIFY2(lines, qPrintable(c.error));
    TTolvarMemoryDataTable &t = *c.table;
    const QStringList expected{"NY2 491 700 0 700", "VE2 384 0 5000 -4300", "VE4 311 400 0 -3900"};
    QCOMPARE(cardLines(*lines), expected);
    QCOMPARE(forint(t, "SUMHUFT"), 1100);
    QCOMPARE(forint(t, "SUMHUFK"), 5000);
    QCOMPARE(forint(t, "SUMHUFE"), -3900);
}

// Every order of the card runs and gives the same accounts: 311, 384, 454, 491 and 521 (each
// line on the card of both of its accounts).
void TestLedgerLists::cardEveryOrderRuns_data()
{
    QTest::addColumn<int>("order");
    for (int order = 0; order <= 5; ++order) QTest::newRow(qPrintable(QString::number(order))) << order;
}

void TestLedgerLists::cardEveryOrderRuns()
{
    QFETCH(int, order);
    TListaData d = listOf(KindLedgerCard);
    d.Karton.RENDEZETTSEG = order;
    Collected c = collect(*m_f, d);
    QVERIFY2(c.table, qPrintable(c.error));
    QStringList accounts;
    for (c.table->First(); !c.table->Eof(false); c.table->Next()) accounts << str(*c.table, "SZAMLASZAM");
    QCOMPARE(accounts, QStringList({"311", "384", "454", "491", "521"}));
}

// How SQLite runs the card's query. Every arm must reach an account's lines by looking the
// account up in its side's index: with a range of accounts set, SQLite could otherwise carry
// the range over from the chart onto the line's account and scan, for every account of the
// chart, the lines of every account below the bound (a card of the year of a company with a
// few hundred accounts read its lines a few hundred times). In the default order the index
// gives each arm's lines in the card's order, so nothing is sorted before the first line.
void TestLedgerLists::cardReadsEachAccountsLinesByIndex_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("sorted");
    QTest::newRow("every account") << 0 << -1 << -1 << false;
    QTest::newRow("accounts up to 454") << 0 << -1 << 454 << false;
    QTest::newRow("accounts 384-521") << 0 << 384 << 521 << false;
    QTest::newRow("by voucher date, up to 454") << 5 << -1 << 454 << true;
}

void TestLedgerLists::cardReadsEachAccountsLinesByIndex()
{
    QFETCH(int, order);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, sorted);
    TListaData d = listOf(KindLedgerCard);
    d.Karton.RENDEZETTSEG = order;
    d.Karton.SZAMLASZAM1 = from;
    d.Karton.SZAMLASZAM2 = to;
    const TSqlText q = BuildListQueries(d).Main;
    auto plan = m_f->db().ownStatement(QStringLiteral("EXPLAIN QUERY PLAN ") + q.sql);
    QVERIFY(plan && plan->isValid());
    plan->bindAll(q.binds);
    QStringList lineSearches;
    bool sorts = false;
    while (plan->step() == 1) {
        const QString step = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(plan->handle(), 3)));
        if (step.startsWith(QLatin1String("SEARCH BT "))) lineSearches << step;
        if (step.contains(QLatin1String("TEMP B-TREE"))) sorts = true;
    }
    plan->reset();
    // Two sides, each with its opening-journal lines and the others.
    QCOMPARE(lineSearches.size(), 4);
    for (const QString &search : std::as_const(lineSearches))
        QVERIFY2(search.contains(QLatin1String("(EV=? AND TARTOZIK=?")) || search.contains(QLatin1String("(EV=? AND KOVETEL=?")),
                 qPrintable(search));
    QCOMPARE(sorts, sorted);
}

// Account 454 by partner: Alfa's two lines (credit 300, debit 300) leave the account at 0,
// Béta's credit 800 takes it to -800; Béta's own lines start their balance at 0.
void TestLedgerLists::cardByPartner()
{
    TListaData d = listOf(KindLedgerCard);
    d.Karton.SZAMLASZAM1 = d.Karton.SZAMLASZAM2 = 454;
    d.Karton.RENDEZETTSEG = 2;
    Collected c = collect(*m_f, d);
    QVERIFY2(c.table, qPrintable(c.error));
    TTolvarMemoryDataTable &t = *c.table;
    t.First();
    TTolvarMemoryDataTable *partners = t.DetailTableByName(QStringLiteral("PARTNEREK"));
    QVERIFY(partners);
    QCOMPARE(partners->RowCount(), 2);
    partners->First();
    QCOMPARE(str(*partners, "PARTNERNEV"), QStringLiteral("Alfa Bt."));
    QCOMPARE(forint(*partners, "HUFE"), 0);
    QCOMPARE(partners->DetailTableByName(QStringLiteral("BIZONYLATTETELEK"))->RowCount(), 2);
    partners->Next();
    QCOMPARE(str(*partners, "PARTNERKOD"), QStringLiteral("P2"));
    QCOMPARE(forint(*partners, "HUFE"), -800);
    TTolvarMemoryDataTable *lines = partners->DetailTableByName(QStringLiteral("BIZONYLATTETELEK"));
    lines->First();
    QCOMPARE(forint(*lines, "HUFE"), -800);
    QCOMPARE(forint(t, "SUMHUFT"), 300);
    QCOMPARE(forint(t, "SUMHUFK"), 1100);
    QCOMPARE(forint(t, "SUMHUFE"), -800);
}

// By partner with totals only: each partner prints its heading and one total line carrying its
// balance in the balance column; no line rows and no "Egyenleg:" line anywhere.
void TestLedgerLists::cardByPartnerTotalsOnly()
{
    TListaData d = listOf(KindLedgerCard);
    d.Karton.SZAMLASZAM1 = d.Karton.SZAMLASZAM2 = 454;
    d.Karton.RENDEZETTSEG = 2;
    d.Karton.CSAKOSSZESENEK = true;
    TListRun run(d, m_f->db());
    run.ShowProgressWindow = false;
    QCOMPARE(int(run.Run()), int(TListRunOutcome::Printed));
    const QStringList rows = pageRows(run.Printer.Document, 0);
    const QString all = rows.join(u'\n');
    const QStringList expected{"454 Szállítók (áruszállítás és szolgáltatás kötelezettségei)", "P1 Alfa Bt.",
                               QStringLiteral("Összesen: %1 %1 %2").arg(amount(300), amount(0)), "P2 Béta Kft.",
                               QStringLiteral("Összesen: %1 %2 %3").arg(amount(0), amount(800), amount(-800)),
                               QStringLiteral("Összesen: %1 %2 %3").arg(amount(300), amount(1100), amount(-800))};
    QCOMPARE(rows.mid(rows.indexOf(expected.first()), expected.size()), expected);
    QVERIFY2(!all.contains(QStringLiteral("Egyenleg:")) && !all.contains(QStringLiteral("2025 VE")), qPrintable(all));
}

// An account whose lines are in one currency carries it; one whose lines mix currencies
// carries none (never an arbitrary code), and its printed total shows no foreign sums.
void TestLedgerLists::cardCurrencies_data()
{
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("currency");
    QTest::newRow("one currency") << "EUR" << "EUR";
    QTest::newRow("mixed") << "USD" << "";
}

void TestLedgerLists::cardCurrencies()
{
    QFETCH(QString, second);
    QFETCH(QString, currency);
    QVERIFY(storeVoucher(*m_f, {"BD", "D1", QDate(2025, 5, 2), {postingLine("386", "491", 4000, "EUR", 10),
                                                                  postingLine("386", "491", 8000, second, 20)}}));
    TListaData d = listOf(KindLedgerCard);
    d.Karton.SZAMLASZAM1 = d.Karton.SZAMLASZAM2 = 386;
    d.ListFormat = LedgerDefaultFormat(KindLedgerCard, false);
    Collected c = collect(*m_f, d);
    QVERIFY2(c.table, qPrintable(c.error));
    c.table->First();
    QCOMPARE(str(*c.table, "SUMDEVIZANEM"), currency);
    QCOMPARE(forint(*c.table, "SUMDEVT"), 30);

    TListRun run(d, m_f->db());
    run.ShowProgressWindow = false;
    QCOMPARE(int(run.Run()), int(TListRunOutcome::Printed));
    const QString total = pageRows(run.Printer.Document, 0).filter(QStringLiteral("Összesen:")).value(0);
    QVERIFY2(total.contains(amount(12000)), qPrintable(total));
    QCOMPARE(total.contains(amount(30, " EUR")), !currency.isEmpty());
    QVERIFY2(!total.contains(amount(30)) || !currency.isEmpty(), qPrintable(total));
}

// The printed card of 384 (debit balance) and 311 (credit balance 4 300 = 5 000 - 700): the
// total line, and the balance once, on the side it falls to.
void TestLedgerLists::cardPrintedTotals()
{
    TListaData d = listOf(KindLedgerCard);
    d.Karton.SZAMLASZAM1 = 311;
    d.Karton.SZAMLASZAM2 = 384;
    TListRun run(d, m_f->db());
    run.ShowProgressWindow = false;
    QCOMPARE(int(run.Run()), int(TListRunOutcome::Printed));
    QVERIFY2(run.Printer.UnresolvedVariables.isEmpty(), qPrintable(run.Printer.UnresolvedVariables.join(u' ')));
    QCOMPARE(run.Pages, 1);
    const QStringList rows = pageRows(run.Printer.Document, 0);
    const QString all = rows.join(u'\n');
    QVERIFY2(rows.contains(QStringLiteral("311 Belföldi követelések (vevők)")), qPrintable(all));
    QVERIFY2(rows.contains(QStringLiteral("Összesen: %1 %2").arg(amount(700), amount(5000))), qPrintable(all));
    QVERIFY2(rows.contains(QStringLiteral("Egyenleg: %1").arg(amount(4300))), qPrintable(all));
    QVERIFY2(rows.contains(QStringLiteral("Összesen: %1 %2").arg(amount(15000), amount(1500))), qPrintable(all));
    QVERIFY2(rows.contains(QStringLiteral("Egyenleg: %1").arg(amount(13500))), qPrintable(all));
    // The opening line of 311 dated in June comes before VE2 of January.
    const int opening = all.indexOf(QStringLiteral("2025 NY NY2"));
    QVERIFY2(opening >= 0 && opening < all.indexOf(QStringLiteral("2025 VE VE2")), qPrintable(all));
    // A credit balance stands in the credit column, a debit one in the debit column.
    const TListaFormatum &format = d.ListFormat;
    const int credit = format.Columns[format.ColumnIndex(QStringLiteral("S_HUFK"))].PrintPosition;
    const int debit = format.Columns[format.ColumnIndex(QStringLiteral("S_HUFT"))].PrintPosition;
    QCOMPARE(xOf(run.Printer.Document, 0, QStringLiteral("Egyenleg:"), amount(4300)), credit);
    QCOMPARE(xOf(run.Printer.Document, 0, QStringLiteral("Egyenleg:"), amount(13500)), debit);
}

// A new page per account: three accounts on three pages, and no empty page before the first.
void TestLedgerLists::cardNewPagePerAccount()
{
    TListaData d = listOf(KindLedgerCard);
    d.Karton.SZAMLASZAM1 = 311;
    d.Karton.SZAMLASZAM2 = 454;
    d.Karton.UJLAP = true;
    TListRun run(d, m_f->db());
    run.ShowProgressWindow = false;
    QCOMPARE(int(run.Run()), int(TListRunOutcome::Printed));
    QCOMPARE(run.Pages, 3);
    QVERIFY(pageRows(run.Printer.Document, 0).join(u'\n').contains(QStringLiteral("1/3. lap")));
    QVERIFY(pageRows(run.Printer.Document, 0).contains(QStringLiteral("311 Belföldi követelések (vevők)")));
    QVERIFY(pageRows(run.Printer.Document, 2).join(u'\n').startsWith(QStringLiteral("Próba Kft.")));
    QVERIFY(pageRows(run.Printer.Document, 2).filter(QStringLiteral("454 Szállítók")).size() == 1);
}

// Journal VE: four lines, 7 300 on each side; journal K with a line without a debit account:
// its credit total exceeds the debit, so the balance stands on the credit side.
void TestLedgerLists::journalLinesAndTotals()
{
    QVERIFY(storeVoucher(*m_f, {"K", "K1", QDate(2025, 7, 1), {postingLine("", "454", 50)}}));
    TListaData d = listOf(KindJournal);
    Collected c = collect(*m_f, d);
    QVERIFY2(c.table, qPrintable(c.error));
    TTolvarMemoryDataTable &t = *c.table;
    QStringList journals;
    for (t.First(); !t.Eof(false); t.Next()) journals << str(t, "NAPLOJEL");
    QCOMPARE(journals, (QStringList{"B", "K", "NY", "VE"}));
    t.SetRecNo(1);
    QCOMPARE(str(t, "S_HUFKE"), amount(50, " Ft"));
    QCOMPARE(str(t, "S_HUFTE"), QString());
    TTolvarMemoryDataTable *k = t.DetailTableByName(QStringLiteral("NAPLODATA"));
    k->First();
    QCOMPARE(str(*k, "HUFT"), QString());
    QCOMPARE(str(*k, "HUFK"), amount(50, " Ft"));
    t.SetRecNo(3);
    QCOMPARE(str(t, "S_HUFTS"), amount(7300, " Ft"));
    QCOMPARE(str(t, "S_HUFKS"), amount(7300, " Ft"));
    QCOMPARE(str(t, "S_HUFTE"), amount(0, " Ft"));

    TListRun run(d, m_f->db());
    run.ShowProgressWindow = false;
    QCOMPARE(int(run.Run()), int(TListRunOutcome::Printed));
    const QStringList rows = pageRows(run.Printer.Document, 0);
    const QString all = rows.join(u'\n');
    QVERIFY2(rows.contains(QStringLiteral("Napló: VE - Vegyes")), qPrintable(all));
    QVERIFY2(rows.contains(QStringLiteral("VE1 2025. 02. 01. 521 384 %1 %1").arg(amount(1200, " Ft"))), qPrintable(all));
    QVERIFY2(rows.contains(QStringLiteral("Összesen: %1 %1").arg(amount(7300, " Ft"))), qPrintable(all));
    QVERIFY2(rows.contains(QStringLiteral("Egyenleg: %1").arg(amount(50, " Ft"))), qPrintable(all));
}

// A journal of 90 lines runs onto a second page, which repeats its heading with the
// continuation note; the page numbers count both pages.
void TestLedgerLists::journalRowsSpanPages()
{
    QList<TBizonylatTetelRecord> lines;
    for (int i = 1; i <= 90; ++i) lines << postingLine("521", "454", i);
    QVERIFY(storeVoucher(*m_f, {"Z", "Z1", QDate(2025, 12, 31), lines}));
    TListaData d = listOf(KindJournal);
    d.Naplo.NAPLOJEL = QStringLiteral("Z");
    TListRun run(d, m_f->db());
    run.ShowProgressWindow = false;
    QCOMPARE(int(run.Run()), int(TListRunOutcome::Printed));
    QCOMPARE(run.Pages, 2);
    const QStringList second = pageRows(run.Printer.Document, 1);
    const QString all = second.join(u'\n');
    QVERIFY2(all.contains(QStringLiteral("2/2. lap")), qPrintable(all));
    QVERIFY2(second.contains(QStringLiteral("Napló: Z - Zárás (folytatás az előző oldalról)")), qPrintable(all));
    QVERIFY2(second.contains(QStringLiteral("Összesen: %1 %1").arg(amount(90 * 91 / 2, " Ft"))), qPrintable(all));
}

// Cost bearers K100 and K101 share the window "K1" (positions 1-2) and become one group
// "K1..." without a name; K200 is a group of its own. The summary window (position 1) puts all
// three in "K...", and the grand total follows.
void TestLedgerLists::costBearerGroupsAndSummary()
{
    QVERIFY(addRow(m_f->db(), QStringLiteral("Koltsegviselok"), {{"KTSGVISELO", "K200"}, {"SZOVEG", "Raktár"}}));
    QVERIFY(storeVoucher(*m_f, {"VE", "KV1", QDate(2025, 8, 1), {bearerLine("521", "454", 100, "K100"),
                                                                   bearerLine("521", "454", 20, "K101"),
                                                                   bearerLine("521", "454", 3, "K200")}}));
    TListaData d = listOf(KindCostBearerAnalytics);
    TNaploListaParameter &p = d.KtsgvAnalitika;
    p.MUNKASZAMINDEX1 = 1;
    p.MUNKASZAMINDEX2 = 2;
    p.MUNKASZAMINDEX3 = 1;
    p.MUNKASZAMINDEX4 = 1;
    p.OSSZESENKELL = true;
    p.SZAMLASZAM1 = 500;
    p.SZAMLASZAM2 = 599;
    Collected c = collect(*m_f, d);
    QVERIFY2(c.table, qPrintable(c.error));
    TTolvarMemoryDataTable &t = *c.table;
    QStringList groups;
    for (t.First(); !t.Eof(false); t.Next())
        groups << QStringLiteral("%1|%2|%3|%4").arg(str(t, "KTSGVISELO"), str(t, "KOLTSEGVISELOSZOVEG"), str(t, "OSSZESITES"))
                      .arg(forint(t, "HUFT"));
    QCOMPARE(groups, (QStringList{"K1...||0|120", "K200|Raktár|0|3", "K...||1|123"}));

    TListRun run(d, m_f->db());
    run.ShowProgressWindow = false;
    QCOMPARE(int(run.Run()), int(TListRunOutcome::Printed));
    const QStringList rows = pageRows(run.Printer.Document, 0);
    const QString all = rows.join(u'\n');
    QVERIFY2(rows.contains(QStringLiteral("K200 - Raktár")), qPrintable(all));
    QVERIFY2(rows.contains(QStringLiteral("Összesen: %1 %2").arg(amount(120, " Ft"), amount(0, " Ft"))), qPrintable(all));
    QVERIFY2(rows.contains(QStringLiteral("K... %1 %2").arg(amount(123, " Ft"), amount(0, " Ft"))), qPrintable(all));
    QVERIFY2(rows.contains(QStringLiteral("Végösszesen: %1 %2").arg(amount(123, " Ft"), amount(0, " Ft"))), qPrintable(all));
    QVERIFY2(rows.contains(QStringLiteral("Egyenleg: %1").arg(amount(123, " Ft"))), qPrintable(all));
    QVERIFY(all.indexOf(QStringLiteral("K200 - Raktár")) < all.indexOf(QStringLiteral("K... ")));
}

// The side of a cost-bearer line is decided by its debit account against the account range,
// compared as text; without a range both sides keep the amount.
void TestLedgerLists::costBearerSides()
{
    QVERIFY(storeVoucher(*m_f, {"VE", "KV2", QDate(2025, 8, 2), {bearerLine("521", "454", 100, "K1"),
                                                                   bearerLine("384", "521", 40, "K1")}}));
    TListaData d = listOf(KindCostBearerAnalytics);
    d.KtsgvAnalitika.SZAMLASZAM1 = 500;
    Collected c = collect(*m_f, d);
    QVERIFY2(c.table, qPrintable(c.error));
    c.table->First();
    QCOMPARE(forint(*c.table, "HUFT"), 100);
    QCOMPARE(forint(*c.table, "HUFK"), 40);
    QCOMPARE(str(*c.table, "S_HUFTE"), amount(60, " Ft"));
    TTolvarMemoryDataTable *lines = c.table->DetailTableByName(QStringLiteral("KOLTSEGVISELODATA"));
    for (lines->First(); !lines->Eof(false); lines->Next())
        if (str(*lines, "TARTOZIK") == u"384") {
            QCOMPARE(str(*lines, "S_HUFT"), QString());
            QCOMPARE(forint(*lines, "HUFK"), 40);
        }
    lines->Last();
    QCOMPARE(forint(*lines, "HUFE"), 60);

    d.KtsgvAnalitika.SZAMLASZAM1 = -1;
    c = collect(*m_f, d);
    c.table->First();
    QCOMPARE(forint(*c.table, "HUFT"), 140);
    QCOMPARE(forint(*c.table, "HUFK"), 140);
}

// The lines of a card or journal print in the template's plain line font, after a bold heading
// or total as much as on the first page: the font in force at each voucher number is plain.
void TestLedgerLists::linesNotBold_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("ledger card") << int(KindLedgerCard);
    QTest::newRow("journal") << int(KindJournal);
}

void TestLedgerLists::linesNotBold()
{
    QFETCH(int, kind);
    TListaData d = listOf(kind);
    TListRun run(d, m_f->db());
    run.ShowProgressWindow = false;
    QCOMPARE(int(run.Run()), int(TListRunOutcome::Printed));
    int numbers = 0;
    for (int page = 0; page < run.Printer.Document.PageCount(); ++page) {
        QString font;
        for (const QString &line : run.Printer.Document.Page(page)) {
            if (line.startsWith(QStringLiteral("setfont="))) font = line;
            const QStringList parts = textParts(line);
            if (parts.isEmpty() || !QStringList{"VE1", "VE2", "VE3", "B1", "NY1"}.contains(parts[3])) continue;
            ++numbers;
            QVERIFY2(font.endsWith(QStringLiteral(";Normal")), qPrintable(parts[3] + u' ' + font));
        }
    }
    QVERIFY(numbers >= 5);
}

QTEST_MAIN(TestLedgerLists)
#include "tst_ledgerlists.moc"
