// Data deletion and restoration of the initial state: rights, backup first, one transaction.
#include "servicecompany.h"
#include "filedreturn.h"
#include "periodend/euconvert.h"
#include "service/datadeletion.h"
#include "service/datadeletiondialog.h"
#include "service/importrun.h"
#include "platform/userfile.h"
#include "plantedentries.h"
#include "testfiles.h"
#include "shell/appcontext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>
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

    // The books deleted (their group, or everything) over two filed quarters of 2030 (Q1
    // submitted 20 April, Q2 20 July): after 9993 the filed-period question names both returns,
    // No the default. No leaves the whole data root as it was, byte for byte (no backup either);
    // Yes deletes the vouchers and the register. A group that keeps the books asks nothing.
    void filedReturnsAskedBeforeTheBooksGo_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("answer");
        QTest::newRow("the books group, No") << int(TDeletionMode::Custom) << int(mv::mrNo);
        QTest::newRow("full deletion, No") << int(TDeletionMode::Full) << int(mv::mrNo);
        QTest::newRow("the books group, Yes") << int(TDeletionMode::Custom) << int(mv::mrYes);
        QTest::newRow("full deletion, Yes") << int(TDeletionMode::Full) << int(mv::mrYes);
    }
    void filedReturnsAskedBeforeTheBooksGo()
    {
        QFETCH(int, mode);
        QFETCH(int, answer);
        QVERIFY(FileFinalVatReturn(db(), QDate(2030, 1, 1), QDate(2030, 3, 31), QDate(2030, 4, 20)));
        QVERIFY(FileFinalVatReturn(db(), QDate(2030, 4, 1), QDate(2030, 6, 30), QDate(2030, 7, 20), true));
        const QMap<QString, QByteArray> before = CompanyFolderHashes(m_env->root.path());
        m_env->seam.messageAnswers << 6 << answer;
        const TDeletionResult r = RunDataDeletion(m_env->gear, {TDeletionMode(mode), {8}, {}, false});
        const QList<mv::MessageRequest> asked = FiledPeriodQuestions(m_env->seam);
        QCOMPARE(asked.size(), qsizetype(1));
        QCOMPARE(asked[0].defaultResult, int(mv::mrNo));
        for (const char *filed : {"2030.01.01. - 2030.03.31., benyújtva: 2030.04.20.", "2030.04.01. - 2030.06.30., benyújtva: 2030.07.20."})
            QVERIFY2(asked[0].text.contains(QString::fromUtf8(filed)), qPrintable(asked[0].text));
        if (answer == int(mv::mrNo)) {
            QVERIFY(!r.done);
            QVERIFY(r.failure.isEmpty());
            QCOMPARE(CompanyFolderHashes(m_env->root.path()), before);
            return;
        }
        QVERIFY2(r.done, qPrintable(r.failure));
        QCOMPARE(number("SELECT count(*) FROM main.BizonylatFej"), 0);
        QCOMPARE(number("SELECT count(*) FROM main.KeszAFAListak"), 0);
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

    // A backup copy is named a backup only once it is whole. Followed through a copy of more
    // than one step: between the steps (where the program may be stopped) the folder holds the
    // unfinished copy and its lock, and nothing named like a backup. The state a stop there
    // leaves (the copy, its lock freed) is then laid back, and the next opening of the company
    // removes that copy, and nothing else: not a backup, not a name only like the unfinished
    // ones, not a copy another program is writing now.
    // Another desk stores a partner after this desk's backup was taken: the deletion would
    // remove it with no copy of it anywhere, so nothing is deleted and the run says why; run
    // again, the new backup holds it and the deletion goes through.
    void aChangeAfterTheBackupStopsTheDeletion()
    {
        const QString path = m_env->root.filePath(QStringLiteral("Dat001/")) + dbfiles::CompanyDatabase;
        DataDeletionAfterBackupHook = [&] {
            CompanyDatabase other;
            QVERIFY(other.open(path, QString()));
            QVERIFY(other.exec(QStringLiteral("INSERT INTO main.PartnerTorzs (PARTNER, NEV) VALUES ('MASIK1', 'Másik asztal')")));
        };
        m_env->seam.messageAnswers << 6;
        const TDeletionResult refused = RunDataDeletion(m_env->gear, {TDeletionMode::Custom, {1}, {}, false});
        DataDeletionAfterBackupHook = nullptr;
        QVERIFY(!refused.done);
        QVERIFY2(refused.failure.contains(QStringLiteral("másik munkahelyen megváltoztak")), qPrintable(refused.failure));
        QCOMPARE(number("SELECT count(*) FROM main.PartnerTorzs WHERE PARTNER IN ('SAJAT1', 'MASIK1')"), 2);

        m_env->seam.messageAnswers << 6;
        const TDeletionResult r = RunDataDeletion(m_env->gear, {TDeletionMode::Custom, {1}, {}, false});
        QVERIFY2(r.done, qPrintable(r.failure));
        QCOMPARE(number("SELECT count(*) FROM main.PartnerTorzs WHERE PARTNER IN ('SAJAT1', 'MASIK1')"), 0);
        CompanyDatabase copy;
        QVERIFY(copy.open(r.backups.first(), QString()));
        QCOMPARE(copy.scalar(QStringLiteral("SELECT count(*) FROM main.PartnerTorzs WHERE PARTNER='MASIK1'")).toInt(), 1);
    }

    void aBackupCutShortIsNeverNamedABackup()
    {
        const QString folder = m_env->root.filePath(QStringLiteral("Dat001"));
        // One and a half copy steps (1024 pages each) of ballast, so the copy stops in between.
        const qint64 page = number("PRAGMA main.page_size");
        sql({"CREATE TABLE main.Ballast (x BLOB)", QStringLiteral("INSERT INTO main.Ballast VALUES (zeroblob(%1))").arg(page * 1536)});
        QStringList midway;
        QString cutName;
        QByteArray cut;
        QString error;
        const QString made = BackupBesideDatabase(m_env->gear, QStringLiteral("main"), &error, [&] {
            midway = QDir(folder).entryList({QStringLiteral("*-mentes-*")}, QDir::Files);
            const QStringList unfinished = QDir(folder).entryList({QStringLiteral("*.felkesz")}, QDir::Files);
            if (unfinished.size() != 1 || !cutName.isEmpty()) return;
            cutName = unfinished.first();
            QFile f(QDir(folder).filePath(cutName));
            if (f.open(QIODevice::ReadOnly)) cut = f.readAll();
        });
        QVERIFY2(!made.isEmpty(), qPrintable(error));
        QVERIFY(!cutName.isEmpty());
        QVERIFY(cutName.endsWith(QStringLiteral(".felkesz")));
        // Midway: the unfinished copy, its lock and the engine's journal of it, nothing else.
        QVERIFY(midway.contains(cutName));
        QVERIFY(midway.contains(cutName + QStringLiteral(".lock")));
        for (const QString &name : midway) QVERIFY2(name.startsWith(cutName), qPrintable(name));
        // Whole: under its name, nothing else left.
        QCOMPARE(backups(), QStringList{QFileInfo(made).fileName()});
        QCOMPARE(QDir(folder).entryList({QStringLiteral("*.felkesz*")}, QDir::Files), QStringList());

        // As the stopped program left it.
        const auto put = [&](const QString &name, const QByteArray &bytes) {
            QFile f(QDir(folder).filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        put(cutName, cut);
        put(cutName + QStringLiteral("-journal"), "journal");
        put(QStringLiteral("jegyzet-mentes-nem.felkesz"), "kept");
        // Another program writing its copy now (its lock held).
        const QString busy = QStringLiteral("Mirovan-mentes-20300101-101010101.felkesz");
        put(busy, "busy");
        QLockFile writer(QDir(folder).filePath(busy + QStringLiteral(".lock")));
        QVERIFY(writer.tryLock(0));
        m_env->gear.CloseCompany();
        QVERIFY(m_env->open());
        QCOMPARE(QDir(folder).entryList({QStringLiteral("*.felkesz*")}, QDir::Files),
                 (QStringList{"jegyzet-mentes-nem.felkesz", busy, busy + QStringLiteral(".lock")}));
        QCOMPARE(backups(), QStringList{QFileInfo(made).fileName()});
    }

    // A copy that cannot be given its name (something already stands there when it is whole:
    // a folder, a pipe, a link to another user's file) fails whole, naming the place and what
    // stands there: no unfinished copy, lock or backup file is left, what was put there stays,
    // and the other user's file keeps its bytes.
    void aBackupThatCannotBeNamedLeavesNothing_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<int>("found");
        QTest::newRow("folder") << "folder" << int(mv::EntryKind::Folder);
        QTest::newRow("pipe") << "fifo" << int(mv::EntryKind::Fifo);
        QTest::newRow("link to another user's file") << "link" << int(mv::EntryKind::Link);
    }
    void aBackupThatCannotBeNamedLeavesNothing()
    {
        QFETCH(QString, planted);
        QFETCH(int, found);
        const QString folder = m_env->root.filePath(QStringLiteral("Dat001"));
        QTemporaryDir theirs;
        const QString theirFile = theirs.filePath(QStringLiteral("theirs.db"));
        QVERIFY(writeTestFile(theirFile, "their own"));
        const qint64 page = number("PRAGMA main.page_size");
        sql({"CREATE TABLE main.Ballast (x BLOB)", QStringLiteral("INSERT INTO main.Ballast VALUES (zeroblob(%1))").arg(page * 1536)});
        QString error;
        QString blocked;
        const QString made = BackupBesideDatabase(m_env->gear, QStringLiteral("main"), &error, [&] {
            const QStringList unfinished = QDir(folder).entryList({QStringLiteral("*.felkesz")}, QDir::Files);
            if (unfinished.size() != 1 || !blocked.isEmpty()) return;
            blocked = unfinished.first().chopped(8) + QStringLiteral(".db");
            const QString at = QDir(folder).filePath(blocked);
            if (planted == u"link") QFile::link(theirFile, at);
            else plantEntry(at, planted);
        });
        QVERIFY(made.isEmpty());
        QVERIFY(!blocked.isEmpty());
        QCOMPARE(error, mv::notAFileText(QDir(folder).filePath(blocked), mv::EntryKind(found)));
        QCOMPARE(plantedKind(QDir(folder).filePath(blocked)), planted);
        QCOMPARE(QDir(folder).entryList({QStringLiteral("*.felkesz*")}, QDir::AllEntries | QDir::System), QStringList());
        QCOMPARE(plantedTree(theirs.path()), (QMap<QString, QByteArray>{{QStringLiteral("theirs.db"), "their own"}}));
    }

    // The exchange file archived into the archive folder beside it: a link planted for that
    // folder (to another user's folder) is refused by name, and the file stays where it was.
    void archivingIntoALinkedFolderIsRefused()
    {
        QTemporaryDir theirs;
        const QString folder = m_env->root.filePath(QStringLiteral("Dat001/Import"));
        QVERIFY(writeTestFile(folder + QStringLiteral("/penztar.txt"), "exchange"));
        QVERIFY(QFile::link(theirs.path(), folder + u'/' + ArchiveFolderName));
        QString error;
        QCOMPARE(ArchiveExchangeFile(folder + QStringLiteral("/penztar.txt"), &error), QString());
        QVERIFY2(error.contains(mv::notAFolderText(folder + u'/' + ArchiveFolderName, mv::EntryKind::Link)), qPrintable(error));
        QCOMPARE(readTestFile(folder + QStringLiteral("/penztar.txt")), QByteArray("exchange"));
        QCOMPARE(plantedTree(theirs.path()), (QMap<QString, QByteArray>{}));
        // A real archive folder takes it.
        QVERIFY(QFile::remove(folder + u'/' + ArchiveFolderName));
        const QString archived = ArchiveExchangeFile(folder + QStringLiteral("/penztar.txt"), &error);
        QVERIFY2(!archived.isEmpty(), qPrintable(error));
        QCOMPARE(readTestFile(archived), QByteArray("exchange"));
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/penztar.txt")));
    }
};


QTEST_MAIN(TestServiceDeletion)
#include "tst_servicedeletion.moc"
