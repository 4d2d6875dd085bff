// Data deletion and restoration of the initial state: rights, backup first, one transaction.
#include "servicecompany.h"
#include "periodend/euconvert.h"
#include "service/datadeletion.h"
#include "service/datadeletiondialog.h"
#include "shell/appcontext.h"

#include <QDir>
#include <QListWidget>
#include <QRadioButton>
#include <QtTest>

#include <memory>

using namespace mvdata;
using namespace service;

class TestServiceDeletion : public QObject, private ServiceCompany {
    Q_OBJECT
private:
    qint64 number(const QString &query) { return db().scalar(query).toLongLong(); }
    QStringList backups() const
    {
        return QDir(m_env->root.filePath(QStringLiteral("Dat001"))).entryList({QStringLiteral("Mirovan-mentes-*.db")});
    }

private slots:
    void init()
    {
        openCompany();
        if (QTest::currentTestFailed()) return;
        sql({"INSERT INTO main.PartnerTorzs (PARTNER, NEV) VALUES ('SAJAT1', 'Saját partner')",
             "INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM) VALUES (2030, 'V01', 'B1')"});
    }
    void cleanup() { m_env.reset(); }

    void refusedWithoutFullRights()
    {
        UserRightsLevel() = 1;
        const TDeletionResult r = RunDataDeletion(m_env->gear, {TDeletionMode::Full, {}, {}, false});
        QVERIFY(!r.done);
        QCOMPARE(m_env->seam.messageNumbers(), QList<int>{9905});
        QVERIFY(backups().isEmpty());
        QCOMPARE(number("SELECT count(*) FROM main.BizonylatFej"), 1);
    }

    void answeringNoChangesNothing()
    {
        m_env->seam.messageAnswers << 7;
        const TDeletionResult r = RunDataDeletion(m_env->gear, {TDeletionMode::Full, {}, {}, false});
        QVERIFY(!r.done);
        QCOMPARE(m_env->seam.messageNumbers(), QList<int>{9993});
        QVERIFY(backups().isEmpty());
        QCOMPARE(number("SELECT count(*) FROM main.BizonylatFej"), 1);
    }

    void customRestoreTakesTheTemplateAfterABackup()
    {
        m_env->seam.messageAnswers << 6;
        const qint64 templatePartners = number("SELECT count(*) FROM main.PartnerTorzs") - 1;
        const TDeletionResult r = RunDataDeletion(m_env->gear, {TDeletionMode::Custom, {1}, {}, false});
        QVERIFY2(r.done, qPrintable(r.failure));
        QCOMPARE(number("SELECT count(*) FROM main.PartnerTorzs WHERE PARTNER='SAJAT1'"), 0);
        QCOMPARE(number("SELECT count(*) FROM main.PartnerTorzs"), templatePartners);
        // Only the checked group: the vouchers stay.
        QCOMPARE(number("SELECT count(*) FROM main.BizonylatFej"), 1);
        // The backup holds the data as it was before.
        QCOMPARE(backups().size(), 1);
        CompanyDatabase copy;
        QVERIFY(copy.open(m_env->root.filePath(QStringLiteral("Dat001/") + backups().first()), QString()));
        QCOMPARE(copy.scalar(QStringLiteral("SELECT count(*) FROM main.PartnerTorzs WHERE PARTNER='SAJAT1'")).toInt(), 1);
    }

    void fullDeletionEmptiesTheBooks()
    {
        m_env->seam.messageAnswers << 6;
        const TDeletionResult r = RunDataDeletion(m_env->gear, {TDeletionMode::Full, {}, {}, false});
        QVERIFY2(r.done, qPrintable(r.failure));
        QCOMPARE(number("SELECT count(*) FROM main.BizonylatFej"), 0);
        QCOMPARE(number("SELECT count(*) FROM main.PartnerTorzs WHERE PARTNER='SAJAT1'"), 0);
        QVERIFY(!backups().isEmpty());
    }

    // The EU conversion recorded voucher VE/D1 of 2004 (101 / 02 converted to 501 / 03); the
    // books are deleted, and a new D1 is entered under the same key in the new numbering
    // (501 / 03). A record left behind would make the conversion back take that line for a
    // converted one and turn it to 101 / 02; with the record gone the line stays as entered.
    void deletedBooksTakeTheConversionRecordAlong_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("the books group") << int(TDeletionMode::Custom);
        QTest::newRow("full deletion") << int(TDeletionMode::Full);
    }
    void deletedBooksTakeTheConversionRecordAlong()
    {
        QFETCH(int, mode);
        sql({"INSERT INTO main.EUKonvSorok (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, AFATIPUS, AFABEVSOR1, UJAFATIPUS, UJBEVSOR1) "
             "VALUES (2004, 'VE', 'D1', 1, 101, '02', 501, '03')"});
        m_env->seam.messageAnswers << 6;
        const TDeletionResult r = RunDataDeletion(m_env->gear, {TDeletionMode(mode), {8}, {}, false});
        QVERIFY2(r.done, qPrintable(r.failure));
        QCOMPARE(number("SELECT count(*) FROM main.EUKonvSorok"), 0);

        sql({"INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM, BIZONYKELT, TELJESKELT, AFADATUM) "
             "VALUES (2004, 'VE', 'D1', '2004-03-10', '2004-03-10', '2004-03-10')",
             "INSERT INTO main.BizonylatAFAK (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, TELJESKELT, AFADATUM, AFATIPUS, AFABEVSOR1, "
             "AFA_SZAZ) VALUES (2004, 'VE', 'D1', 1, '2004-03-10', '2004-03-10', 501, '03', 250000)"});
        const periodend::TEuConvertRun back = periodend::ConvertVatLines(db(), true, QDate(2026, 12, 15), false, QDate(2004, 5, 1));
        QVERIFY2(back.Written, qPrintable(back.Error));
        QCOMPARE(back.Count, 0);
        QCOMPARE(number("SELECT AFATIPUS FROM main.BizonylatAFAK WHERE BIZONYSZAM='D1'"), 501);
    }

    void aTemplateThatCannotBeReadDeletesNothing()
    {
        QVERIFY(QFile::remove(m_env->root.filePath(QStringLiteral("Alap/CegAdatok.cfg"))));
        m_env->seam.messageAnswers << 6;
        const TDeletionResult r = RunDataDeletion(m_env->gear, {TDeletionMode::Custom, {0, 1, 8}, {}, false});
        QVERIFY(!r.done);
        QVERIFY(r.failure.startsWith(QStringLiteral("(Cég adatkönyvtár!)")));
        QCOMPARE(number("SELECT count(*) FROM main.PartnerTorzs WHERE PARTNER='SAJAT1'"), 1);
        QCOMPARE(number("SELECT count(*) FROM main.BizonylatFej"), 1);
    }

    void permanentDeletionEmptiesTheEconomicEvents()
    {
        sql({"INSERT INTO main.GKodFejek (GKOD) VALUES ('E1')", "INSERT INTO main.GKodSorok (GKOD) VALUES ('E1')"});
        m_env->seam.messageAnswers << 6;
        const TDeletionResult r = RunDataDeletion(m_env->gear, {TDeletionMode::Permanent, {}, {}, true});
        QVERIFY2(r.done, qPrintable(r.failure));
        QCOMPARE(number("SELECT count(*) FROM main.GKodFejek"), 0);
        QCOMPARE(number("SELECT count(*) FROM main.GKodSorok"), 0);
        QCOMPARE(backups().size(), 1);
    }
    void theDialogRunsTheCheckedGroupsAndSaysHowItEnded()
    {
        {
            // "Nincs törlés": F8 only closes the dialog.
            TExclusiveAdatTorlesDlg dlg(m_env->gear);
            dlg.Delete();
            QVERIFY(m_env->seam.messageNumbers().isEmpty());
        }
        TExclusiveAdatTorlesDlg dlg(m_env->gear);
        dlg.modeButton(TDeletionMode::Custom)->setChecked(true);
        dlg.companyList()->item(1)->setCheckState(Qt::Checked);
        // The cash-desk group cannot be chosen while the cash desk is no module of the program.
        dlg.companyList()->item(9)->setCheckState(Qt::Checked);
        QCOMPARE(dlg.request().companyCategories, QList<int>{1});
        m_env->seam.messageAnswers << 6;
        dlg.Delete();
        QCOMPARE(m_env->seam.messageNumbers(), (QList<int>{9993, 9702}));
        QCOMPARE(number("SELECT count(*) FROM main.PartnerTorzs WHERE PARTNER='SAJAT1'"), 0);
        QCOMPARE(dlg.result().backups.size(), 1);
    }
};


QTEST_MAIN(TestServiceDeletion)
#include "tst_servicedeletion.moc"
