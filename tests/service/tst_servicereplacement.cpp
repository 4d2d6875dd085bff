// Account-number and VAT-type replacement over the rows a page lists.
#include "servicecompany.h"
#include "service/replacement.h"

#include <QtTest>

#include <memory>

using namespace mvdata;
using namespace service;

// Tests replacement as the two steps a page makes of it: a Load call lists rows by a filter into a
// grid, and a Replace call then changes the rows of that grid and writes a report. init() refills
// the voucher lines with five fixed rows for each test, and the expected strings give the rows in
// the order they were inserted. Refused replacements are checked by reading the tables again.
class TestServiceReplacement : public QObject, private ServiceCompany {
    Q_OBJECT
private:
    QString text(const QString &query) { return db().scalar(query).toString(); }
    // Puts debit/credit of each line into one string in insert order, so one comparison also
    // covers the lines that must not change. After init() it reads "3811/911 911/38199 381/381
    // 3X1/911 381/911".
    QString accounts()
    {
        return text("SELECT group_concat(v, ' ') FROM (SELECT TARTOZIK || '/' || KOVETEL AS v FROM main.BizonylatTetelek ORDER BY rowid)");
    }

private slots:
    void init()
    {
        openCompany();
        // A failed check inside openCompany() returns only from that call, so init() has to ask
        // before it runs SQL on a company that may not be open.
        if (QTest::currentTestFailed()) return;
        // The fixture's own rows are removed first, so the results depend on these alone. Account
        // 38 is marked with CSOMOPONT 1. The lines hold 381 itself, longer accounts that begin
        // with it on the debit and on the credit side, 3X1 for the wildcard cases, and a 381 in
        // 2029 that the filter on 2030 must leave out.
        sql({"DELETE FROM main.BizonylatTetelek", "DELETE FROM main.BizonylatAFAK", "DELETE FROM main.SzlaTukor WHERE EV=2030",
             "DELETE FROM main.AFATipusok WHERE EV IN (2030, 2031)",
             "INSERT INTO main.SzlaTukor (EV, SZAMLASZAM, CSOMOPONT) VALUES (2030, '38', 1), (2030, '381', 0), (2030, '384', 0)",
             "INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, TARTOZIK, KOVETEL) VALUES "
             "(2030, 'V01', 'B1', 1, '3811', '911'), (2030, 'V01', 'B1', 2, '911', '38199'), (2030, 'V01', 'B2', 1, '381', '381'), "
             "(2030, 'V02', 'B3', 1, '3X1', '911'), (2029, 'V01', 'B1', 1, '381', '911')"});
    }
    void cleanup() { m_env.reset(); }

    void gridRowsOfTheFilter_data()
    {
        // Scope 0 wants the account itself, scope 1 also accounts beginning with it: 381 finds
        // only B2/1 in the first case, and 3811 and 38199 as well in the second. The debit and
        // credit flags say which sides are looked at.
        QTest::addColumn<QString>("account");
        QTest::addColumn<int>("scope");
        QTest::addColumn<bool>("debit");
        QTest::addColumn<bool>("credit");
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QStringList>("numbers");   // BIZONYSZAM/TETELSORSZ of the rows
        QTest::newRow("exact, both sides") << "381" << 0 << true << true << "" << QStringList{"B2/1"};
        QTest::newRow("prefix, both sides") << "381" << 1 << true << true << "" << QStringList{"B1/1", "B1/2", "B2/1"};
        QTest::newRow("prefix, credit only") << "381" << 1 << false << true << "" << QStringList{"B1/2", "B2/1"};
        // Taken as a LIKE pattern, 3_1 would match 3X1 as well as 381, so any row listed here
        // would mean that the text was not escaped.
        QTest::newRow("underscore is no wildcard") << "3_1" << 1 << true << true << "" << QStringList{};
        QTest::newRow("percent is no wildcard") << "%" << 1 << true << true << "" << QStringList{};
        // An empty account sets no condition on the account, so the journal alone picks the line.
        QTest::newRow("journal") << "" << 0 << true << true << "V02" << QStringList{"B3/1"};
        // Pasted into the SQL text, this value would make the condition true for other journals;
        // taken as a plain value it matches none.
        QTest::newRow("quote in journal") << "" << 0 << true << true << "V' OR '1'='1" << QStringList{};
    }
    void gridRowsOfTheFilter()
    {
        QFETCH(QString, account);
        QFETCH(int, scope);
        QFETCH(bool, debit);
        QFETCH(bool, credit);
        QFETCH(QString, journal);
        QFETCH(QStringList, numbers);
        TAccountFilter f{2030, journal, account, debit, credit, scope};
        const TReplaceGrid grid = LoadAccountGrid(m_env->gear, f);
        QStringList got;
        // Cells are found by column name, so the test does not depend on the order of the grid's
        // columns.
        for (const QVariantList &r : grid.rows)
            got << r[grid.column("BIZONYSZAM")].toString() + u'/' + r[grid.column("TETELSORSZ")].toString();
        QCOMPARE(got, numbers);
        // The ten columns are there even when the filter finds no row.
        QCOMPARE(grid.columns.size(), 10);
    }

    void prefixScopeReplacesTheWholeAccountOnBothSides()
    {
        // Only the debit side is filtered, yet a listed line has both sides replaced.
        const TReplaceGrid grid = LoadAccountGrid(m_env->gear, {2030, QString(), QStringLiteral("381"), true, false, 1});
        TLinesReport report;
        QVERIFY(ReplaceAccounts(m_env->gear, grid, QStringLiteral("381"), QStringLiteral("384"), 1, report));
        // The debit filter lists B1/1 and B2/1. In the first, 3811 becomes 384 as a whole, not
        // 3841; in the second both sides change. B1/2 keeps its credit 38199 because its debit 911
        // did not get it listed, and the 2029 line is of another year.
        QCOMPARE(accounts(), QStringLiteral("384/911 911/38199 384/384 3X1/911 381/911"));
        QVERIFY(report.lines.contains(QStringLiteral("2030 / V01 / B2 / 1")));
        // The closing message is the last but one entry, with one more line after it.
        QCOMPARE(report.lines.at(report.lines.size() - 2), QStringLiteral("Kontírszámok cseréje befejeződött."));
    }

    void replacementToTheSameOrNoAccountChangesNothing()
    {
        // The grid lists three lines, so the refusals below are not due to an empty list, and an
        // unwanted write would show in accounts().
        const TReplaceGrid grid = LoadAccountGrid(m_env->gear, {2030, QString(), QStringLiteral("381"), true, true, 1});
        const QString before = accounts();
        TLinesReport report;
        QVERIFY(!ReplaceAccounts(m_env->gear, grid, QStringLiteral("381"), QStringLiteral("381"), 1, report));
        QVERIFY(!ReplaceAccounts(m_env->gear, grid, QStringLiteral("381"), QString(), 1, report));
        QCOMPARE(accounts(), before);
    }

    void newAccountValidation()
    {
        // The result is 0 or the number of the message to show: 999 is not in the chart, 38 is
        // there but has CSOMOPONT 1, and 384 belongs to the chart of 2030 and not to that of 2031.
        QCOMPARE(ValidateNewAccount(2030, QStringLiteral("384")), 0);
        QCOMPARE(ValidateNewAccount(2030, QStringLiteral("999")), 6007);
        QCOMPARE(ValidateNewAccount(2030, QStringLiteral("38")), 6008);
        QCOMPARE(ValidateNewAccount(2031, QStringLiteral("384")), 6007);
    }

    void vatTypesTakeTheNewTypesReturnRows()
    {
        // Type 102 exists only in 2030 and 103 only in 2031. AFABEVSOR2 is left out of the insert,
        // and the final query counts on it being an empty string: in SQL, joining a NULL would
        // make the whole text of that line NULL, and group_concat would drop it.
        sql({"INSERT INTO main.AFATipusok (EV, AFATIPUS, BEVSOR1, BEVSOR2) VALUES (2030, 101, '02', '03'), (2030, 102, '05', '06'), "
             "(2031, 103, '07', '08')",
             "INSERT INTO main.BizonylatAFAK (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, TELJESKELT, AFATIPUS, AFABEVSOR1, AFA_SZAZ, NETTO) VALUES "
             "(2030, 'V01', 'B1', 1, '2030-12-20', 101, '02', 270000, 1000), (2031, 'V01', 'B9', 1, '2031-01-05', 101, '02', 270000, 1000), "
             "(2030, 'V01', 'B1', 2, '2030-12-21', 103, '09', 0, 0)"});
        // The dates run over the turn of the year, so the two lines of type 101 come from
        // different years, while the line of type 103 is filtered out.
        const TReplaceGrid grid = LoadVatTypeGrid(m_env->gear, {QDate(2030, 12, 1), QDate(2031, 1, 31), QString(), 101});
        QCOMPARE(grid.rows.size(), 2);
        TLinesReport report;
        // A type of another year does not exist in the year of the first listed line.
        QVERIFY(!ReplaceVatTypes(m_env->gear, grid, 101, 103, report));
        // The refusal must come before any write, so no listed line may have changed.
        QCOMPARE(text("SELECT group_concat(AFATIPUS) FROM (SELECT AFATIPUS FROM main.BizonylatAFAK ORDER BY rowid)"), QStringLiteral("101,101,103"));
        QVERIFY(ReplaceVatTypes(m_env->gear, grid, 101, 102, report));
        // Both years get the rows of the type as the first listed line's year defines it; the
        // rate and the amounts stay.
        QCOMPARE(text("SELECT group_concat(v, ' ') FROM (SELECT AFATIPUS || ':' || AFABEVSOR1 || AFABEVSOR2 || ':' || AFA_SZAZ || ':' || NETTO "
                      "AS v FROM main.BizonylatAFAK ORDER BY rowid)"),
                 QStringLiteral("102:0506:270000:1000 102:0506:270000:1000 103:09:0:0"));
    }
};

QTEST_MAIN(TestServiceReplacement)
#include "tst_servicereplacement.moc"
