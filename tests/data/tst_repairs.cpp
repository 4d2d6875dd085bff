// The data repairs, each on a small set of rows.
#include "companyfixture.h"
#include "data/cegadatok.h"
#include "data/filedreturns.h"
#include "filedreturn.h"
#include "platform/inifile.h"
#include "platform/scriptedinteraction.h"
#include "shell/progress.h"

#include <QFile>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace mvdata;

// Runs the repairs of a company's data on hand-made rows and checks both the rows and the messages
// they leave. Before a test, init() builds a new fixture and opens its company; the test then
// seeds faults by plain SQL, calls a repair on m_gear and reads the outcome back through text()
// and number(). The repairs report into a QStringList, and questions go to the scripted
// interaction, which is given its answers beforehand. Some tests call free functions instead, such
// as the flag rule, the reader of filed returns and the cleaning of saved lists.
class TestRepairs : public QObject {
    Q_OBJECT
private:
    // Owns the fixture. The three raw pointers below point into it, so they are valid only from
    // init() until cleanup().
    std::unique_ptr<CompanyFixture> m_env;
    TestDataRoot *m_root = nullptr;
    mv::ScriptedInteraction *m_ui = nullptr;
    TDGear *m_gear = nullptr;

    // Asks the gear at each call and keeps no reference, because vatTypes632And633() closes and
    // reopens the company in the middle of a test.
    CompanyDatabase &db() { return m_gear->database(); }
    // Runs the statements in order and stops at the first that fails, showing its text and the
    // database's error. The check returns from this helper only: the calling test is marked failed
    // but runs on to its next line.
    void sql(const QStringList &statements)
    {
        for (const QString &s : statements) QVERIFY2(db().exec(s), qPrintable(s + u' ' + db().lastError().text));
    }
    // A null value reads as an empty string here and as 0 in number(), so a test that expects one
    // of those cannot tell it from a missing value.
    QString text(const QString &query) { return db().scalar(query).toString(); }
    qint64 number(const QString &query) { return db().scalar(query).toLongLong(); }

private slots:
    // QtTest calls this before each test function, and again for each row of a data-driven one, so
    // no row sees what another has changed.
    void init()
    {
        m_env = std::make_unique<CompanyFixture>();
        // The pointers are taken only from a fixture that reports itself ready. If this check
        // fails, QtTest does not enter the test function.
        QVERIFY2(m_env->ready(), qPrintable(m_env->error));
        m_root = &m_env->root;
        m_ui = &m_env->seam;
        m_gear = &m_env->gear;
        QVERIFY(m_gear->OpenCompany(QStringLiteral("Dat001/")));
    }
    // Destroys the fixture and leaves the three raw pointers dangling until the next init() sets
    // them again.
    void cleanup() { m_env.reset(); }

    // Seeds one row in each of three tables with one-character row codes and checks which become
    // two characters, what the log counts, and that a second run changes nothing.
    void vatReturnRowCodesGetTwoCharacters()
    {
        // The journals and VAT types are emptied first, so the counts in the log come from the
        // rows seeded here alone.
        sql({"DELETE FROM main.Naplok", "DELETE FROM main.AFATipusok",
             "INSERT INTO main.BizonylatAFAK (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, AFABEVSOR1, AFABEVSOR2, AFABEVSOR3) "
             "VALUES (2004, 'V01', 'B1', 1, ' 5', '7 ', '5')",
             "INSERT INTO main.Naplok (EV, NAPLOJEL, AFA_SOR1, AFA_SOR2) VALUES (2004, 'V01', '3', '7 ')",
             "INSERT INTO main.AFATipusok (EV, AFATIPUS, BEVSOR1, BEVSOR2, BEVSOR3) VALUES (2004, 501, '1', '12', ' 2')"});
        QStringList log;
        QVERIFY(m_gear->FixVatReturnRowCodes(&log, nullptr));
        // A leading blank and a bare digit both become a leading zero: ' 5' and '5' turn into
        // '05'. On a voucher '7 ' stays as it is, while the journal's '7 ' below becomes '07'.
        QCOMPARE(text("SELECT AFABEVSOR1 || '|' || AFABEVSOR2 || '|' || AFABEVSOR3 FROM main.BizonylatAFAK"),
                 QStringLiteral("05|7 |05"));
        QCOMPARE(text("SELECT AFA_SOR1 || '|' || AFA_SOR2 FROM main.Naplok"), QStringLiteral("03|07"));
        QCOMPARE(text("SELECT BEVSOR1 || '|' || BEVSOR2 || '|' || BEVSOR3 FROM main.AFATipusok"), QStringLiteral("01|12|02"));
        // Each of the three tables adds four lines to the log, which puts the result lines at 2, 6
        // and 10. The number in them counts changed codes, not rows: the single VAT type row gives
        // 2, as '1' and ' 2' change and '12' does not.
        QCOMPARE(log.size(), 12);
        QVERIFY(log[1].startsWith(QStringLiteral("Hibakeresés: ÁFA bevallás sorok ellenőrzés a bizonylatokban (")));
        QCOMPARE(log[2], QStringLiteral("  Javitva: 2db ÁFA sor."));
        QCOMPARE(log[6], QStringLiteral("  Javitva: 2db napló beállítás."));
        QCOMPARE(log[10], QStringLiteral("  Javitva: 2db ÁFA típus beállítás."));
        // On the repaired rows the three sections each report that nothing was needed; the
        // voucher's remaining '7 ' does not count as a fault.
        log.clear();
        QVERIFY(m_gear->FixVatReturnRowCodes(&log, nullptr));
        QCOMPARE(log.filter(QStringLiteral("Nem volt szükség javításra.")).size(), 3);
    }

    // The service's repairs of a voucher's lines (the VAT lines' row codes, which decide where
    // the VAT list counts them, and the second currency of a foreign-currency invoice's posting
    // lines) in a quarter whose final return is filed (Q1 2004, submitted 20 April) ask once,
    // naming the return, No the default; No changes no row at all (nor a journal's codes) and
    // reports the refusal; a voucher of April alone is repaired without a question.
    void repairsOfAFiledQuarterAskFirst_data()
    {
        QTest::addColumn<bool>("rowCodes");   // else the foreign-currency repair
        QTest::addColumn<QString>("fulfilment");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("repaired");
        // Two repairs times three cases give six rows. The columns asked and repaired are separate
        // because the April case is repaired without a question.
        for (const bool rowCodes : {true, false}) {
            const char *name = rowCodes ? "row codes" : "second currency";
            QTest::addRow("%s, filed quarter, No", name) << rowCodes << QStringLiteral("2004-03-15") << int(mv::mrNo) << true << false;
            QTest::addRow("%s, filed quarter, Yes", name) << rowCodes << QStringLiteral("2004-03-15") << int(mv::mrYes) << true << true;
            // The answer is No although no question is expected: a repair that asked here and
            // obeyed would fail both expectations.
            QTest::addRow("%s, April, not filed", name) << rowCodes << QStringLiteral("2004-04-02") << int(mv::mrNo) << false << true;
        }
    }
    // Seeds the faults of both repairs on voucher B1 whichever is under test, files the first
    // quarter, runs the chosen repair and compares its result, the question and the rows.
    void repairsOfAFiledQuarterAskFirst()
    {
        QFETCH(bool, rowCodes);
        QFETCH(QString, fulfilment);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, repaired);
        // The fixture's own V01 journal of 2004 goes first, so the one inserted at the end is the
        // only one with that key. A single arg() call fills the three '%1' marks, giving the
        // voucher the same issue, fulfilment and VAT date.
        sql({"DELETE FROM main.Naplok WHERE EV=2004 AND NAPLOJEL='V01'",
             QStringLiteral("INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM, BIZONYKELT, TELJESKELT, AFADATUM, DEVIZANEM) "
                            "VALUES (2004, 'V01', 'B1', '%1', '%1', '%1', 'EUR')").arg(fulfilment),
             "INSERT INTO main.BizonylatAFAK (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, AFABEVSOR1) VALUES (2004, 'V01', 'B1', 1, '5')",
             "INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, TARTOZIK, KOVETEL, DEVIZANEM, DEVIZAOSSZ, "
             "DEVIZANEM2, DEVIZAOSZ2) VALUES (2004, 'V01', 'B1', 1, '311', '911', 'EUR', 1000000, 'HUF', 2500000000)",
             "INSERT INTO main.Naplok (EV, NAPLOJEL, KEPTIPUS, AFA_SOR1) VALUES (2004, 'V01', 0, '3')"});
        QVERIFY(FileFinalVatReturn(db(), QDate(2004, 1, 1), QDate(2004, 3, 31), QDate(2004, 4, 20)));
        // Queued before the repair runs, since the question is answered inside the call. In the
        // April case it stays unused.
        m_ui->messageAnswers << answer;
        TFiledPeriodConsent filed;
        QStringList log;
        // The return value tells whether the repair went through, so a refusal gives false. The
        // true passed to the currency check asks it to repair and not merely to list.
        QCOMPARE(rowCodes ? m_gear->FixVatReturnRowCodes(&log, &filed) : m_gear->CheckForeignCurrencyVouchers(&log, true, &filed),
                 repaired);
        const QList<mv::MessageRequest> questions = FiledPeriodQuestions(*m_ui);
        QCOMPARE(questions.size(), asked ? 1 : 0);
        if (asked) {
            QVERIFY2(questions[0].text.contains(QStringLiteral("2004.01.01. - 2004.03.31., benyújtva: 2004.04.20.")),
                     qPrintable(questions[0].text));
            QCOMPARE(questions[0].defaultResult, int(mv::mrNo));
        }
        if (rowCodes) {
            // The journal row has no date of its own, yet it shares the voucher's fate: after a No
            // both '5' and '3' stay, after a Yes they are '05' and '03'.
            QCOMPARE(text("SELECT AFABEVSOR1 FROM main.BizonylatAFAK WHERE BIZONYSZAM='B1'"),
                     repaired ? QStringLiteral("05") : QStringLiteral("5"));
            QCOMPARE(text("SELECT AFA_SOR1 FROM main.Naplok WHERE EV=2004 AND NAPLOJEL='V01'"),
                     repaired ? QStringLiteral("03") : QStringLiteral("3"));
        } else {
            // The line's own currency and amount as its second: EUR 100.0000 (1,000,000 units).
            QCOMPARE(text("SELECT DEVIZANEM2 || ':' || DEVIZAOSZ2 FROM main.BizonylatTetelek WHERE BIZONYSZAM='B1'"),
                     repaired ? QStringLiteral("EUR:1000000") : QStringLiteral("HUF:2500000000"));
        }
        // After a refusal the log must name the period and the day of filing, the same text that
        // the question showed.
        if (!repaired)
            QVERIFY2(log.join(u'\n').contains(QStringLiteral("2004.01.01. - 2004.03.31., benyújtva: 2004.04.20.")),
                     qPrintable(log.join(u'\n')));
    }

    // A register row counts as a filed final return by its form code however the register
    // padded it (older registers keep fixed-width codes); an EU listing's row files no period.
    void filedReturnsByTheirFormCode_data()
    {
        QTest::addColumn<QVariant>("code");
        QTest::addColumn<bool>("files");
        QTest::newRow("0465") << QVariant(QStringLiteral("0465")) << true;
        QTest::newRow("0465 padded") << QVariant(QStringLiteral("0465      ")) << true;
        QTest::newRow("blank padded") << QVariant(QStringLiteral("   ")) << true;
        QTest::newRow("empty") << QVariant(QStringLiteral("")) << true;
        // Padded in front, where the 0465 row is padded behind: the listing must still be
        // recognised by its code.
        QTest::newRow("EU sales 0461 padded") << QVariant(QStringLiteral(" 0461")) << false;
        QTest::newRow("EU purchases 0460") << QVariant(QStringLiteral("0460")) << false;
    }
    void filedReturnsByTheirFormCode()
    {
        QFETCH(QVariant, code);
        QFETCH(bool, files);
        // Empties the register, so the number of returns read below depends on the one inserted
        // row.
        sql({"DELETE FROM main.KeszAFAListak"});
        // The code is bound as a parameter and not written into the statement, so its blanks reach
        // the column unchanged.
        QVERIFY(db().exec(QStringLiteral("INSERT INTO main.KeszAFAListak (ISZAKTIP, ISZAK_TOL, ISZAK_IG, BEVTIP, BENYUJTDAT, "
                                         "AZONOSITO, FILENEV) VALUES (0, '2004-01-01', '2004-03-31', 1, '2004-04-20', ?, 'x.dbf')"),
                          {code}));
        QList<TFiledReturn> returns;
        QVERIFY(ReadFiledReturns(db(), returns));
        QCOMPARE(returns.size(), files ? 1 : 0);
        if (files) QCOMPARE(returns[0].To, QDate(2004, 3, 31));
    }

    // Takes the currency check through listing, a cancelled repair, a finished repair and a run
    // with nothing left to do, on the same three lines.
    void foreignCurrencyVouchers()
    {
        sql({"INSERT INTO main.Naplok (EV, NAPLOJEL, KEPTIPUS) VALUES (2004, 'VEV', 0), (2004, 'BAN', 2)",
             "INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM, DEVIZANEM) VALUES (2004, 'VEV', 'V1', 'EUR'), "
             "(2004, 'BAN', 'B1', 'EUR')",
             "INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, TARTOZIK, KOVETEL, DEVIZANEM, "
             "DEVIZAOSSZ, DEVIZANEM2, DEVIZAOSZ2) VALUES "
             "(2004, 'VEV', 'V1', 1, '311', '911', 'EUR', 1000000, 'huf', 2500000000), "
             "(2004, 'VEV', 'V1', 2, '311', '467', 'EUR', 200000, 'EUR', 1), "
             "(2004, 'BAN', 'B1', 1, '384', '311', 'EUR', 1000000, 'HUF', 2500000000)"});
        QStringList log;
        // With false the check only lists. An entry is tab-separated: year, journal, voucher, line
        // number and the two accounts.
        QVERIFY(m_gear->CheckForeignCurrencyVouchers(&log, false, nullptr));
        QCOMPARE(log.last(), QStringLiteral("2004\tVEV\tV1\t1\t311\t911"));
        // The two are V1's first line and the bank line. V1's second line is not counted, as its
        // currencies agree and only its amount is wrong.
        QCOMPARE(number("SELECT count(*) FROM main.BizonylatTetelek WHERE DEVIZANEM2<>DEVIZANEM"), 2);

        // Esc in the progress window while the lines are collected: nothing is repaired.
        log.clear();
        // A zero timer fires once events are next processed, which happens inside the repair
        // below, while its window is up. The key therefore has to be scheduled before the call.
        QTimer::singleShot(0, [] {
            if (TProgressForm *form = ProgressForm()) form->keyPressed(Qt::Key_Escape);
        });
        // A cancelled run returns false and leaves the log empty, and the count below is still 2.
        QVERIFY(!m_gear->CheckForeignCurrencyVouchers(&log, true, nullptr));
        QVERIFY(log.isEmpty());
        QCOMPARE(number("SELECT count(*) FROM main.BizonylatTetelek WHERE DEVIZANEM2<>DEVIZANEM"), 2);
        QVERIFY(!ProgressForm() || !ProgressForm()->isVisible());

        QVERIFY(m_gear->CheckForeignCurrencyVouchers(&log, true, nullptr));
        QCOMPARE(log.last(), QStringLiteral("A hibás devizás bizonylatok javítása megtörtént!"));
        // Every line of the listed voucher, none of the bank voucher.
        QCOMPARE(text("SELECT group_concat(DEVIZANEM2 || ':' || DEVIZAOSZ2, ' ') FROM (SELECT * FROM main.BizonylatTetelek "
                      "WHERE NAPLOJEL='VEV' ORDER BY TETELSORSZ)"),
                 QStringLiteral("EUR:1000000 EUR:200000"));
        // The bank line keeps HUF, so the last run below still meets a line whose currencies
        // differ. It must end with the message that the check is done, not that a repair was made.
        QCOMPARE(text("SELECT DEVIZANEM2 FROM main.BizonylatTetelek WHERE NAPLOJEL='BAN'"), QStringLiteral("HUF"));
        log.clear();
        QVERIFY(m_gear->CheckForeignCurrencyVouchers(&log, true, nullptr));
        QCOMPARE(log.last(), QStringLiteral("A devizás bizonylatok ellenőrzése megtörtént!"));
    }

    // Sets up three differences from the template: types from 503 up are missing, 502 has another
    // text, and so has 101. The copy must add the first, overwrite the second and leave the third
    // alone.
    void vatTypesFromTheTemplate()
    {
        sql({"DELETE FROM main.AFATipusok WHERE EV=2004 AND AFATIPUS>=503",
             "UPDATE main.AFATipusok SET SZOVEG='régi' WHERE EV=2004 AND AFATIPUS=502",
             "UPDATE main.AFATipusok SET SZOVEG='saját' WHERE EV=2004 AND AFATIPUS=101"});
        // Counted after the deletion and over all years. The exact sum further down shows that 502
        // was changed in place and that no other row was added.
        const qint64 before = number("SELECT count(*) FROM main.AFATipusok");
        QVERIFY(m_gear->CopyTemplateVatTypes2004());
        CompanyDatabase tpl;
        QVERIFY(tpl.open(m_root->filePath(QStringLiteral("Alap/Mirovan.db")), QString()));
        const qint64 templateCount = tpl.scalar(QStringLiteral("SELECT count(*) FROM AFATipusok WHERE EV=2004 AND AFATIPUS>=503")).toLongLong();
        // Without this, a template lacking these types would let the count comparison pass with
        // nothing copied.
        QVERIFY(templateCount > 0);
        QCOMPARE(number("SELECT count(*) FROM main.AFATipusok"), before + templateCount);
        QCOMPARE(text("SELECT SZOVEG FROM main.AFATipusok WHERE EV=2004 AND AFATIPUS=502"),
                 tpl.scalar(QStringLiteral("SELECT SZOVEG FROM AFATipusok WHERE EV=2004 AND AFATIPUS=502")).toString());
        QCOMPARE(text("SELECT SZOVEG FROM main.AFATipusok WHERE EV=2004 AND AFATIPUS=101"), QStringLiteral("saját"));
    }

    // Arranges that 632 is missing from the company altogether while 633 exists in 1999, and then
    // checks that only 632 is added.
    void vatTypes632And633()
    {
        // Only a code the company lacks in every year, and only from a single template row.
        m_gear->CloseCompany();
        {
            CompanyDatabase tpl;
            QVERIFY(tpl.open(m_root->filePath(QStringLiteral("Alap/Mirovan.db")), QString()));
            // Removes the other years, so that at most the 2004 row of each code is left to copy
            // from.
            QVERIFY(tpl.exec(QStringLiteral("DELETE FROM AFATipusok WHERE AFATIPUS IN (632, 633) AND EV<>2004")));
        }
        QVERIFY(m_gear->OpenCompany(QStringLiteral("Dat001/")));
        sql({"DELETE FROM main.AFATipusok WHERE AFATIPUS IN (632, 633)",
             "INSERT INTO main.AFATipusok (EV, AFATIPUS, SZOVEG) VALUES (1999, 633, 'saját')"});
        QVERIFY(m_gear->AddVatTypes632And633());
        // group_concat would show a second year after a comma, so this also proves that exactly
        // one row was added. For 633 the company's own 1999 row is enough to keep the 2004 one
        // out.
        QCOMPARE(text("SELECT group_concat(EV) FROM main.AFATipusok WHERE AFATIPUS=632"), QStringLiteral("2004"));
        QCOMPARE(text("SELECT group_concat(EV) FROM main.AFATipusok WHERE AFATIPUS=633"), QStringLiteral("1999"));
    }

    void partnersOfSettlingLines()
    {
        // V2 has lost its partner: the line settling it keeps its own, as does the line whose
        // settled voucher is missing and the line that settles nothing.
        sql({"INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM, PARTNER, PART_TELEP) VALUES (2004, 'VEV', 'V1', 'P1', 2), "
             "(2004, 'VEV', 'V2', '', 0)",
             "INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, KAPCSEV, KAPCSNAPLO, KAPCSBIZSZ, "
             "PARTNER, TELEPHELY) VALUES "
             "(2004, 'BAN', 'B1', 1, 2004, 'VEV', 'V1', 'P9', 0), "
             "(2004, 'BAN', 'B1', 2, 2004, 'VEV', 'NINCS', 'P9', 3), "
             "(2004, 'BAN', 'B1', 3, 0, '', '', 'P7', 1), "
             "(2004, 'BAN', 'B1', 4, 2004, 'VEV', 'V2', 'P2', 5)"});
        QVERIFY(m_gear->CopyLinkedVoucherPartners());
        QCOMPARE(text("SELECT group_concat(PARTNER || '/' || TELEPHELY, ' ') FROM (SELECT * FROM main.BizonylatTetelek "
                      "ORDER BY TETELSORSZ)"),
                 QStringLiteral("P1/2 P9/3 P7/1 P2/5"));
    }

    // Recomputes the marks in STATUSZ from whole vouchers: 16384 (0x4000) for self-assessed, 8192
    // (0x2000) for a supplier, and 24576 for both together.
    void selfAssessedFlags()
    {
        // These settings are changed before the recomputation, which has to see the EU rules in
        // force from May.
        CompanyData().EUAdoSzam.clear();
        CompanyData().AFAGyakorisag = 0;   // the EU rules from 2004-05-01
        // REPLACE is used for account 454 because the fixture's chart may already hold it. Net
        // amounts have four implied decimals, so 10000000 stands for 1000.
        sql({"INSERT INTO main.Naplok (EV, NAPLOJEL, KEPTIPUS) VALUES (2004, 'SZA', 1), (2004, 'NYI', 6), (2004, 'VEG', 4)",
             "INSERT OR REPLACE INTO main.SzlaTukor (EV, SZAMLASZAM, KONTJELLEG) VALUES (2004, '454', 2)",
             // self-assessed: 1000 net on a payable row (05) and on a deductible row (22)
             "INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM, AFADATUM, STATUSZ) VALUES "
             "(2004, 'SZA', 'S1', '2004-06-01', 0), (2004, 'SZA', 'S2', '2004-06-01', 16384), "
             "(2004, 'SZA', 'S3', '2004-03-01', 16384), (2004, 'NYI', 'N1', '2004-06-01', 0), "
             "(2004, 'VEG', 'G1', '2004-06-01', 24576)",
             "INSERT INTO main.BizonylatAFAK (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, AFABEVSOR1, NETTO) VALUES "
             "(2004, 'SZA', 'S1', 1, '05', 10000000), (2004, 'SZA', 'S1', 2, '22', 10000000), "
             "(2004, 'SZA', 'S2', 1, '05', 10000000), "
             "(2004, 'NYI', 'N1', 1, '05', 5000000), (2004, 'NYI', 'N1', 2, '22', 5000000)",
             "INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, TARTOZIK, KOVETEL) VALUES "
             "(2004, 'NYI', 'N1', 1, '161', '454')"});
        QVERIFY(m_gear->RecomputeSelfAssessedFlags());
        // S1 has both rows and gains the mark; S2 has only row 05 and loses it; S3 is dated before
        // May and keeps its own. N1, an opening voucher posted to 454, gets both marks, and G1, in
        // a journal of kind 4, loses both.
        QCOMPARE(text("SELECT group_concat(BIZONYSZAM || ':' || STATUSZ, ' ') FROM (SELECT * FROM main.BizonylatFej "
                      "WHERE BIZONYSZAM IN ('S1','S2','S3','N1','G1') ORDER BY BIZONYSZAM)"),
                 QStringLiteral("G1:0 N1:24576 S1:16384 S2:0 S3:16384"));
    }

    // The flag rule alone: which headers are rewritten and to what.
    void selfAssessedFlagRule_data()
    {
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("self");
        QTest::addColumn<bool>("supplier");
        QTest::addColumn<qint64>("result");   // -1: left as stored
        // Only the two mark bits may change: 0x8001 with 0x4000 added is 0xC001, and below 0x6001
        // without both marks is 0x0001.
        QTest::newRow("supplier invoice becomes self-assessed") << 0x8001LL << 1 << true << false << 0xC001LL;
        QTest::newRow("already marked") << 0x4000LL << 1 << true << false << -1LL;
        QTest::newRow("invoice never gets the supplier mark") << 0x4000LL << 1 << true << true << -1LL;
        QTest::newRow("no longer self-assessed") << 0x6001LL << 1 << false << false << 0x0001LL;
        QTest::newRow("opening to a supplier") << 0x4000LL << 6 << true << true << 0x6000LL;
        // The supplier mark already stored survives although supplier is false, so on an opening
        // that is still self-assessed it is never taken away by this rule.
        QTest::newRow("opening, supplier mark kept") << 0x6000LL << 6 << true << false << -1LL;
        QTest::newRow("other kind loses both") << 0x2000LL << 4 << true << true << 0LL;
        QTest::newRow("other kind unmarked") << 0x0010LL << 0 << true << false << -1LL;
        // The word may be stored as a signed 16-bit number, and then the result must be signed
        // too: -32768 (0x8000) with the mark becomes -16384 (0xC000), not 49152.
        QTest::newRow("signed word stays signed") << qint64(qint16(0x8000)) << 1 << true << false << qint64(qint16(0xC000));
        QTest::newRow("signed word loses the flag") << qint64(qint16(0xC000)) << 6 << false << false << qint64(qint16(0x8000));
    }
    void selfAssessedFlagRule()
    {
        QFETCH(qint64, stored); QFETCH(int, kind); QFETCH(bool, self); QFETCH(bool, supplier); QFETCH(qint64, result);
        // An empty result means the header need not be written, and it is mapped to -1 for the
        // comparison. As a signed word -1 would be 0xFFFF, a status that no row here expects.
        QCOMPARE(RecomputedSelfAssessedStatus(stored, kind, self, supplier).value_or(-1), result);
    }

    // Fills a folder with five empty list files and an index that names one of them, then checks
    // which files the cleaning leaves.
    void savedListsNoIndexNames()
    {
        const QString folder = m_root->filePath(QStringLiteral("Dat001/ListaMentesek/"));
        QDir().mkpath(folder);
        IniFile ini(folder + QStringLiteral("LMPartner.ini"));
        // The index has the name in lower case while the file is LMPartner1.lst, so the file
        // survives only if names are compared without regard to case.
        ini.writeString(QStringLiteral("Lista1"), QStringLiteral("FILENEV"), QStringLiteral("lmpartner1.lst"));
        ini.writeString(QStringLiteral("Lista2"), QStringLiteral("CIM"), QStringLiteral("no file"));
        // The index has to be on disk before the cleaning, which is given only the company's
        // folder.
        QVERIFY(ini.save());
        for (const char *f : {"LMPartner1.lst", "LMPartner2.lst", "LMPartnerX.lst", "LMPartnerRO.lst", "LMDevizak5.lst"}) {
            QFile file(folder + QString::fromLatin1(f));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // Not named in the index either, but write-protected, and therefore expected to stay.
        QFile::setPermissions(folder + QStringLiteral("LMPartnerRO.lst"), QFileDevice::ReadOwner);
        CleanSavedLists(m_root->filePath(QStringLiteral("Dat001/")));
        QStringList left = QDir(folder).entryList({QStringLiteral("*.lst")}, QDir::Files, QDir::Name);
        // LMPartner2 and LMPartnerX are gone. LMDevizak5 stays: the only index written here
        // belongs to the LMPartner lists.
        QCOMPARE(left, QStringList({"LMDevizak5.lst", "LMPartner1.lst", "LMPartnerRO.lst"}));
    }
};

// Starts a QCoreApplication without a GUI. Its event handling is what lets the timer in
// foreignCurrencyVouchers() fire.
QTEST_GUILESS_MAIN(TestRepairs)
#include "tst_repairs.moc"
