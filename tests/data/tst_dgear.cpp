// The company data module: opening and closing companies, the table checks and their
// messages, exclusive mode and packing, the company record and month locks, and the upgrades.
#include "companyfixture.h"
#include "fulldisk.h"
#include "plantedentries.h"

#include <QTemporaryDir>
#include "data/cegadatok.h"
#include "data/evadatok.h"
#include "data/storage/leases.h"
#include "data/storage/query.h"
#include "data/upgrade.h"
#include "platform/inifile.h"
#include "platform/userfile.h"
#include "platform/scriptedinteraction.h"
#include "shell/settings.h"
#include "shell/users.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

#include <memory>

using namespace mvdata;

namespace {

// Runs SQL on a company database file while no data module has it open.
bool onFile(const QString &path, const QStringList &sql)
{
    CompanyDatabase db;
    if (!db.open(path, QString())) return false;
    for (const QString &s : sql)
        if (!db.exec(s)) return false;
    return true;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestDGear : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<CompanyFixture> m_env;
    TestDataRoot *m_root = nullptr;
    mv::ScriptedInteraction *m_ui = nullptr;
    TDGear *m_gear = nullptr;

    QString path(const QString &rel) const { return m_root->filePath(rel); }
    QList<int> shown() const { return m_ui->messageNumbers(); }
    QStringList texts() const
    {
        QStringList out;
        for (const mv::MessageRequest &m : m_ui->messages) out << m.text;
        return out;
    }
    QString storedVersion() { return upgrade::storedDataVersion(m_gear->database()); }

private slots:
    // The failing disk stands in front of every company opened from here on.
    void initTestCase() { FullDisk::install(); }
    void init()
    {
        m_env = std::make_unique<CompanyFixture>();
        QVERIFY2(m_env->ready(), qPrintable(m_env->error));
        m_root = &m_env->root;
        m_ui = &m_env->seam;
        m_gear = &m_env->gear;
    }
    void cleanup() { m_env.reset(); }

    void companyFromTemplateOpensClosesReopens()
    {
        QString error;
        QVERIFY2(CreateCompanyFromTemplate(QStringLiteral("Dat002/"), &error), qPrintable(error));
        QVERIFY(!CreateCompanyFromTemplate(QStringLiteral("Dat002/"), &error));   // never over a company
        QVERIFY(!CreateCompanyFromTemplate(QStringLiteral("../Dat003/"), &error));
        QVERIFY(QFile::exists(path("Dat002/CegAdatok.cfg")));

        QVERIFY(m_gear->OpenCompany(QStringLiteral("Dat002//")));
        QCOMPARE(m_gear->DataFolder(), QStringLiteral("Dat002/"));
        QCOMPARE(CurrentCompanyNumber(), 2);
        QCOMPARE(SetupData().Utolso, 2);
        QCOMPARE(CompanyDataFolder(), QStringLiteral("Dat002/"));
        for (Table *t : m_gear->tables()) QVERIFY2(t->isActive(), qPrintable(t->tableName()));
        QVERIFY(m_gear->DB_Naplok.recordCount() > 0);   // the template's journals came along
        QVERIFY(m_gear->DB_Orszagok.recordCount() > 0); // common tables attached
        QVERIFY(shown().isEmpty());
        QVERIFY(addRow(m_gear->database(), QStringLiteral("Koltsegviselok"), {{"KTSGVISELO", "K1"}, {"SZOVEG", "Iroda"}}));

        m_gear->CloseCompany();
        QVERIFY(!m_gear->isOpen());
        for (Table *t : m_gear->tables()) QVERIFY(!t->isActive());
        QVERIFY(m_gear->OpenCompany(QStringLiteral("Dat002/")));
        QVERIFY(m_gear->DB_KtsgV.locate(QStringLiteral("KTSGVISELO"), {QStringLiteral("K1")}));
        QCOMPARE(m_gear->DB_KtsgV.value(QStringLiteral("SZOVEG")).toString(), QStringLiteral("Iroda"));
        QCOMPARE(m_gear->database().scalar(QStringLiteral("SELECT count(*) FROM main.MvSession")).toInt(), 1);
    }

    void masterOnlyOpensTheSixMasterTables()
    {
        QVERIFY(m_gear->OpenCompany(QStringLiteral("Dat001/"), true, true));
        QStringList open;
        for (Table *t : m_gear->tables())
            if (t->isActive()) open << t->tableName();
        QCOMPARE(open, QStringList({"PartnerTorzs", "Orszagok", "Devizak", "PartnerJelleg", "Helysegek", "FizetesModok"}));
    }

    // A database's journal, WAL or WAL index that is not a plain file (a pipe would hold SQLite's
    // check for a hot journal for ever): the company does not open, the message names the file
    // and what stands there, and neither folder changes.
    void companionFileNotAFileRefusesTheOpening_data()
    {
        QTest::addColumn<QString>("companion");
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QString>("found");
        // The lock files too: a pipe or a device there was locked as one, a folder opened the
        // company read-only as if the share kept no locks.
        // And the databases themselves: what stands in their place is named, not taken for a
        // missing file.
        for (const char *companion : {"Dat001/Mirovan.db-journal", "Dat001/Mirovan.db-wal", "Dat000K/Common.db-journal",
                                      "Dat000K/Common.db-shm", "Dat001/Mirovan.lock", "Dat000K/Common.lock",
                                      "Dat001/Mirovan.db", "Dat000K/Common.db"})
            for (const auto &[planted, found] : {std::pair{"fifo", "csővezeték (FIFO)"}, std::pair{"folder", "mappa"},
                                                 std::pair{"zerolink", "hivatkozás"}, std::pair{"device", "eszközfájl"}})
                QTest::addRow("%s, %s", companion, planted) << companion << planted << QString::fromUtf8(found);
    }
    void companionFileNotAFileRefusesTheOpening()
    {
        QFETCH(QString, companion);
        QFETCH(QString, planted);
        QFETCH(QString, found);
        QFile::remove(path(companion));   // the lock files stand from the fixture's opening
        QVERIFY_PLANTED(path(companion), planted);
        FifoWatchdog watchdog({path(companion)});
        const auto company = plantedTree(path("Dat001")), common = plantedTree(path("Dat000K"));
        QVERIFY(!m_gear->OpenCompany(QStringLiteral("Dat001/")));
        QVERIFY(!watchdog.fired());
        QVERIFY(!m_gear->isOpen());
        QCOMPARE(shown(), QList<int>{9007});
        QVERIFY2(texts().first().contains(mv::notAFileText(path(companion), mv::entryKind(path(companion)))),
                 qPrintable(texts().first()));
        QVERIFY(texts().first().contains(found));
        QCOMPARE(plantedTree(path("Dat001")), company);
        QCOMPARE(plantedTree(path("Dat000K")), common);
    }

    // A database is opened only as a plain file of its own folder: a link in place of the
    // company's or the common database, or of the company folder, leading to a database
    // elsewhere (with a pipe as the journal beside it, which held the opening for ever) is
    // refused by name, and nothing is made or changed where it leads (no journal, log or index
    // beside the target).
    void databaseLinkRefusedByName_data()
    {
        QTest::addColumn<QString>("linked");   // what is moved outside and linked to from its place
        QTest::addColumn<bool>("folder");
        QTest::newRow("company database") << "Dat001/Mirovan.db" << false;
        QTest::newRow("common database") << "Dat000K/Common.db" << false;
        QTest::newRow("company folder") << "Dat001" << true;
    }
    void databaseLinkRefusedByName()
    {
        QFETCH(QString, linked);
        QFETCH(bool, folder);
        QTemporaryDir outside;
        const QString moved = outside.filePath(QFileInfo(linked).fileName());
        QVERIFY(QDir().rename(path(linked), moved));
        QVERIFY(QFile::link(moved, path(linked)));
        const QString journal = (folder ? moved + QStringLiteral("/Mirovan.db") : moved) + QStringLiteral("-journal");
        QVERIFY(plantEntry(journal, QStringLiteral("fifo")));
        FifoWatchdog watchdog({journal});
        const auto before = plantedTree(outside.path());
        QVERIFY(!m_gear->OpenCompany(QStringLiteral("Dat001/")));
        QVERIFY(!watchdog.fired());
        QVERIFY(!m_gear->isOpen());
        QCOMPARE(shown(), QList<int>{9007});
        const QString named = folder ? mv::notAFolderText(path(linked), mv::EntryKind::Link)
                                     : mv::notAFileText(path(linked), mv::EntryKind::Link);
        QVERIFY2(texts().first().contains(named), qPrintable(texts().first()));
        QCOMPARE(plantedTree(outside.path()), before);
    }

    // The settings files of the data root with a link in their place (to a file elsewhere that
    // holds what another user of the root would like read): neither read nor written through.
    // The load says the link by name (the start hands it back, the company, the last voucher
    // and the VAT rates say it with 9007, the user store is unreadable and names it, so nobody
    // logs in against another user's store); a save of a settings file is refused naming it
    // (the last voucher's save hands back no text); the file it leads to keeps its bytes.
    void settingsFilesRefuseALink_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("settings") << "MirovanConfig.cfg";
        QTest::newRow("company data") << "Dat001/CegAdatok.cfg";
        QTest::newRow("last vouchers") << "Dat001/UserConfig.ini";
        QTest::newRow("user store") << "MirovanBindery.cfg";
        QTest::newRow("VAT rates") << "Dat000K/AFAKulcsok.txt";
    }
    void settingsFilesRefuseALink()
    {
        QFETCH(QString, file);
        QTemporaryDir outside;
        const QString target = outside.filePath(QStringLiteral("target.cfg"));
        if (QFileInfo::exists(path(file))) {
            QVERIFY(QFile::copy(path(file), target));
            QVERIFY(QFile::remove(path(file)));
        } else {
            QVERIFY(writeTestFile(target, "[Alap]\nUtolso=1\n[USERS]\nADMIN=0\n"));
        }
        QVERIFY(QFile::link(target, path(file)));
        const QByteArray before = fileBytes(target);
        const QString refusal = mv::notAFileText(path(file), mv::EntryKind::Link);
        QString said, saved;
        if (file == QLatin1String("MirovanConfig.cfg")) {
            QVERIFY(!LoadSettings(&said));
            SetupData().Utolso = SetupData().Utolso + 1;
            QVERIFY(!SaveSettings(&saved));
        } else if (file == QLatin1String("MirovanBindery.cfg")) {
            UserStore store(path(file));
            QCOMPARE(store.state(), UserStore::State::Unreadable);
            said = saved = store.errorString();
        } else if (file.endsWith(QLatin1String("AFAKulcsok.txt"))) {
            TEvAdatok rules;
            rules.LoadRateTable();
            QCOMPARE(shown(), QList<int>{9007});
            said = texts().join(u'\n');
        } else if (file.endsWith(QLatin1String("UserConfig.ini"))) {
            QVERIFY(m_gear->OpenCompany(QStringLiteral("Dat001/")));
            m_ui->clear();
            LoadLastVoucher();
            QCOMPARE(shown(), QList<int>{9007});
            said = texts().join(u'\n');
            // The save hands back no text: the target's bytes below show it kept.
            QVERIFY(!SaveLastVoucher(LastVoucherKey{2004, QStringLiteral("V"), QStringLiteral("V1")}));
        } else {
            TCegAdatok data(path(QStringLiteral("Dat001")));
            QVERIFY(!data.Load());
            QCOMPARE(shown(), QList<int>{9007});
            said = texts().join(u'\n');
            data.Rec.Nev = QStringLiteral("Másik Kft.");
            QVERIFY(!data.Save(TDataChange::CompanyData));
            saved = data.SaveError();
        }
        QVERIFY2(said.contains(refusal), qPrintable(said));
        if (!saved.isEmpty() || file.endsWith(QLatin1String(".cfg"))) QVERIFY2(saved.contains(refusal), qPrintable(saved));
        QCOMPARE(fileBytes(target), before);
        QVERIFY(QFileInfo(path(file)).isSymLink());
    }

    // A link in a lock file's place that leads nowhere: the opening refuses it by name and does
    // not create the file it leads to (before, the lock file's opening made it).
    void lockFileLinkIsNotFollowed()
    {
        const QString lock = path("Dat001/Mirovan.lock"), target = path("elsewhere.lock");
        QFile::remove(lock);
        QVERIFY(QFile::link(target, lock));
        QVERIFY(!m_gear->OpenCompany(QStringLiteral("Dat001/")));
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(shown(), QList<int>{9007});
        QVERIFY2(texts().first().contains(mv::notAFileText(lock, mv::EntryKind::Link)), qPrintable(texts().first()));

        // Reached past the opening's check (a link placed after it), the lock file's own opening
        // still neither follows it nor creates its target.
        mvdata::LockFile file;
        QVERIFY(!file.open(lock));
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(!file.open(path("Dat000K")));
        // A link in place of a folder on the lock file's way is not passed through either: the
        // lock file is neither made nor locked where it leads.
        QTemporaryDir elsewhere;
        QVERIFY(QFile::link(elsewhere.path(), path("Dat001/Zarak")));
        QVERIFY(!file.open(path("Dat001/Zarak/Mirovan.lock")));
        QVERIFY(QDir(elsewhere.path()).isEmpty());
    }

    // The settings and company files read at the start and with the company, with a pipe, a
    // folder or an endless device or a link to one in their place: read at once, said with the file and
    // what stands there (before, the company opened nameless without a word), left as they are.
    void plantedSettingsFilesAreSaid_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("planted");
        for (const char *file : {"MirovanConfig.cfg", "Dat001/CegAdatok.cfg", "Dat001/UserConfig.ini", "Dat000K/AFAKulcsok.txt"})
            for (const QString &planted : plantedKinds())
                QTest::addRow("%s, %s", file, qPrintable(planted)) << file << planted;
    }
    void plantedSettingsFilesAreSaid()
    {
        QFETCH(QString, file);
        QFETCH(QString, planted);
        QFile::remove(path(file));
        QVERIFY_PLANTED(path(file), planted);
        FifoWatchdog watchdog({path(file)});
        const QString kind = plantedKind(path(file));
        // The settings loader hands its failure back (the program's start says it, 9007); the
        // others say it themselves.
        QString said;
        if (file == QLatin1String("MirovanConfig.cfg")) {
            QVERIFY(!LoadSettings(&said));
        } else {
            if (file.endsWith(QLatin1String("UserConfig.ini"))) {
                QVERIFY(m_gear->OpenCompany(QStringLiteral("Dat001/")));
                m_ui->clear();
                LoadLastVoucher();
            } else if (file.endsWith(QLatin1String("AFAKulcsok.txt"))) {
                TEvAdatok rules;
                rules.LoadRateTable();
            } else {
                m_gear->OpenCompany(QStringLiteral("Dat001/"));
            }
            QVERIFY(shown().contains(9007));
            said = texts().join(u'\n');
        }
        QVERIFY(!watchdog.fired());
        // A link is said as the link it is, never followed to what it leads to.
        QVERIFY2(said.contains(mv::notAFileText(path(file), mv::entryKind(path(file)))), qPrintable(said));
        QCOMPARE(plantedKind(path(file)), kind);
    }

    void missingFolderFailsSilently()
    {
        QVERIFY(m_gear->OpenCompany(QStringLiteral("Dat001/")));
        QVERIFY(!m_gear->OpenCompany(QStringLiteral("Dat009/")));
        QVERIFY(shown().isEmpty());
        QCOMPARE(m_gear->DataFolder(), QStringLiteral("Dat001/"));
        QVERIFY(!m_gear->isOpen());
    }

    void missingTablesGive9991Each_data()
    {
        QTest::addColumn<QStringList>("dropped");
        QTest::newRow("one") << QStringList{"BizonylatFej"};
        QTest::newRow("two") << QStringList{"Naplok", "GKodSorok"};
    }
    void missingTablesGive9991Each()
    {
        QFETCH(QStringList, dropped);
        QVERIFY(m_gear->OpenCompany(QStringLiteral("Dat001/")));
        m_gear->CloseCompany();
        QStringList sql;
        for (const QString &t : dropped) sql << QStringLiteral("DROP TABLE %1").arg(t);
        QVERIFY(onFile(path("Dat001/Mirovan.db"), sql));
        m_ui->clear();
        QVERIFY(!m_gear->OpenCompany(QStringLiteral("Dat001/")));
        QCOMPARE(shown(), QList<int>(dropped.size(), 9991));
        for (int i = 0; i < dropped.size(); ++i) QVERIFY2(texts()[i].contains(dropped[i]), qPrintable(texts()[i]));
        QVERIFY(!m_gear->isOpen());
        for (Table *t : m_gear->tables()) QVERIFY(!t->isActive());
        QCOMPARE(m_gear->DataFolder(), QStringLiteral("Dat001/"));   // the previous company's folder
    }

    // A full disk fails the opening at its first write (the session's registration): the user
    // is told so by 9007 naming the company's folder, not by the message of missing data, and
    // the callers' 9991 stays away; the company opens again once the disk takes bytes again.
    void fullDiskIsToldWithTheFolder()
    {
        {
            FullDisk full;
            QVERIFY(!m_gear->OpenCompany(QStringLiteral("Dat001/")));
            m_gear->ShowOpenFailure(QStringLiteral("(Dat001/)"));
        }
        QCOMPARE(shown(), QList<int>{9007});
        const QString folder = QDir::toNativeSeparators(QFileInfo(path("Dat001/Mirovan.db")).absolutePath());
        QVERIFY2(texts().first().contains(folder), qPrintable(texts().first()));
        QVERIFY(!m_gear->isOpen());

        // Any other failed opening is still told by 9991.
        m_ui->clear();
        QVERIFY(!m_gear->OpenCompany(QStringLiteral("Dat009/")));
        m_gear->ShowOpenFailure(QStringLiteral("(Dat009/)"));
        QCOMPARE(shown(), QList<int>{9991});

        m_ui->clear();
        QVERIFY(m_gear->OpenCompany(QStringLiteral("Dat001/")));
        QVERIFY(shown().isEmpty());
        QCOMPARE(m_gear->database().scalar(QStringLiteral("SELECT count(*) FROM main.MvSession")).toInt(), 1);
    }

    void damagedOrMissingDatabaseFile_data()
    {
        QTest::addColumn<QByteArray>("content");   // empty: no file at all
        QTest::newRow("not a database") << QByteArray(8192, 'x');
        QTest::newRow("missing") << QByteArray();
    }
    void damagedOrMissingDatabaseFile()
    {
        QFETCH(QByteArray, content);
        QDir().mkpath(path("Dat004"));
        if (!content.isEmpty()) {
            QFile f(path("Dat004/Mirovan.db"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        QVERIFY(!m_gear->OpenCompany(QStringLiteral("Dat004/")));
        QCOMPARE(shown(), QList<int>{9991});
        QVERIFY(texts().first().contains(QStringLiteral("Dat004/Mirovan.db")));
        QVERIFY(!m_gear->isOpen());
        // Nothing was written into the folder.
        QCOMPARE(fileBytes(path("Dat004/Mirovan.db")), content);
        QVERIFY(!QFile::exists(path("Dat004/Mirovan.db-wal")));
    }

    void lateTablesComeFromTheTemplate()
    {
        QVERIFY(onFile(path("Dat001/Mirovan.db"), {QStringLiteral("DROP TABLE AlapKamatok")}));
        const int rates = [&] {
            CompanyDatabase t;
            t.open(path("Alap/Mirovan.db"), QString());
            return t.scalar(QStringLiteral("SELECT count(*) FROM AlapKamatok")).toInt();
        }();
        QVERIFY(m_gear->OpenCompany(QStringLiteral("Dat001/")));
        QVERIFY(shown().isEmpty());
        QCOMPARE(m_gear->database().scalar(QStringLiteral("SELECT count(*) FROM main.AlapKamatok")).toInt(), rates);

        // Without a template the open goes on after 9992.
        m_gear->CloseCompany();
        QVERIFY(onFile(path("Dat001/Mirovan.db"), {QStringLiteral("DROP TABLE AlapKamatok")}));
        QVERIFY(QFile::remove(path("Alap/Mirovan.db")));
        QVERIFY(m_gear->OpenCompany(QStringLiteral("Dat001/")));
        QCOMPARE(shown(), QList<int>{9992});
    }

    // The earlier templates' wrong base rates are corrected where the company still holds them
    // as shipped, each by the data step of its version; a rate the user changed, and a row the
    // user added on a decision's day, stay. Expected by hand from the central bank's decisions:
    // v1.9.9.: 2005-01-18 9.25 is 2005-01-25 9.00, 2005-08-23 is 6.25, 2008-02-26 7.75 goes,
    // 2008-03-25 8.00 is 2008-04-01; 2005-07-19 6.75 and 2026-02-25 6.25 are added, 2008-12-09
    // is the user's 10.25 already. v2.0.0.: the rise to 6.25 decided on 19 June 2006 took effect
    // on 20 June, the cut to 7.75 decided on 25 June 2007 on 26 June; a 2007-06-25 row of the
    // user's own rate (7.50) is no shipped row and stays.
    void baseRatesCorrected_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("v1.9.9.") << "v1.9.9."
                                 << QStringList{"2005-01-18 92500", "2005-02-22 82500", "2005-03-29 77000", "2005-08-23 67500",
                                                "2008-02-26 77500", "2008-03-25 80000", "2008-12-09 102500"}
                                 << QStringList{"2005-01-25 90000", "2005-02-22 82500", "2005-03-29 77000", "2005-07-19 67500",
                                                "2005-08-23 62500", "2008-04-01 80000", "2008-12-09 102500", "2026-02-25 62500"};
        QTest::newRow("v2.0.0.") << "v2.0.0."
                                 << QStringList{"2005-09-20 60000", "2006-06-13 62500", "2006-07-25 67500", "2007-06-25 77500"}
                                 << QStringList{"2005-09-20 60000", "2006-06-20 62500", "2006-07-25 67500", "2007-06-26 77500"};
        QTest::newRow("v2.0.0. the user's own rows") << "v2.0.0."
                                 << QStringList{"2006-06-13 61000", "2006-06-20 62500", "2007-06-25 75000"}
                                 << QStringList{"2006-06-13 61000", "2006-06-20 62500", "2007-06-25 75000"};
        QTest::newRow("v2.0.0. right day already there") << "v2.0.0."
                                 << QStringList{"2006-06-13 62500", "2006-06-20 62000"}
                                 << QStringList{"2006-06-20 62000"};
        QTest::newRow("v2.0.0. leaves the earlier version's rows") << "v2.0.0."
                                 << QStringList{"2005-01-18 92500"} << QStringList{"2005-01-18 92500"};
    }
    void baseRatesCorrected()
    {
        QFETCH(QString, version);
        QFETCH(QStringList, before);
        QFETCH(QStringList, expected);
        QVERIFY(m_gear->OpenCompany(QStringLiteral("Dat001/")));
        CompanyDatabase &db = m_gear->database();
        QVERIFY(db.exec(QStringLiteral("DELETE FROM main.AlapKamatok")));
        for (const QString &row : before)
            QVERIFY(db.exec(QStringLiteral("INSERT INTO main.AlapKamatok (IDOPONT, ALAPKAMAT) VALUES (?, ?)"),
                            {row.section(u' ', 0, 0), row.section(u' ', 1).toLongLong()}));
        auto rows = [&db] {
            QStringList out;
            Query q(&db);
            q.setSql(QStringLiteral("SELECT IDOPONT, ALAPKAMAT FROM main.AlapKamatok ORDER BY IDOPONT"));
            if (q.open())
                for (q.first(); q.hasCurrentRow() && !q.eof(); q.next())
                    out << q.value(0).toString() + u' ' + q.value(1).toString();
            return out;
        };
        QVERIFY(upgrade::correctBaseRates(db, version));
        QCOMPARE(rows(), expected);
        // Run again, nothing moves.
        QVERIFY(upgrade::correctBaseRates(db, version));
        QCOMPARE(rows(), expected);
    }

    // A company of v1.9.9. holding the rows as the earlier template shipped them is corrected
    // when it is opened, and records the program's data version.
    void baseRatesCorrectedOnOpening()
    {
        QVERIFY(onFile(path("Dat001/Mirovan.db"),
                       {QStringLiteral("UPDATE AlapKamatok SET IDOPONT='2006-06-13' WHERE IDOPONT='2006-06-20'"),
                        QStringLiteral("UPDATE AlapKamatok SET IDOPONT='2007-06-25' WHERE IDOPONT='2007-06-26'"),
                        QStringLiteral("UPDATE MvInfo SET VALUE='v1.9.9.' WHERE KEY='AdatVerzio'")}));
        QVERIFY(m_gear->OpenCompany(QStringLiteral("Dat001/")));
        CompanyDatabase &db = m_gear->database();
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM main.AlapKamatok WHERE IDOPONT IN ('2006-06-13', '2007-06-25')")).toInt(), 0);
        QCOMPARE(db.scalar(QStringLiteral("SELECT ALAPKAMAT FROM main.AlapKamatok WHERE IDOPONT='2006-06-20'")).toLongLong(), 62500);
        QCOMPARE(db.scalar(QStringLiteral("SELECT ALAPKAMAT FROM main.AlapKamatok WHERE IDOPONT='2007-06-26'")).toLongLong(), 77500);
        QCOMPARE(upgrade::storedDataVersion(db), QStringLiteral("v2.0.0."));
    }

    void exclusiveModeAgainstAnotherProcess()
    {
        QVERIFY(m_gear->OpenCompany(QStringLiteral("Dat001/")));
        QVERIFY(!m_gear->PackTables());   // shared mode does not pack

        QProcess other;
        other.start(leaseHolderPath(), {m_root->path(), QStringLiteral("Dat001/")});
        QVERIFY2(other.waitForStarted(), qPrintable(other.errorString()));
        QCOMPARE(nextAnswer(other), QStringLiteral("OPEN"));
        QVERIFY(!m_gear->OpenExclusive(0));
        QVERIFY(!m_gear->isExclusive());
        other.write("exclusive\n");
        QCOMPARE(nextAnswer(other), QStringLiteral("REFUSED"));   // nor the other way round
        other.write("quit\n");
        QVERIFY(other.waitForFinished());

        QVERIFY(m_gear->OpenExclusive(0));
        QVERIFY(addRow(m_gear->database(), QStringLiteral("Koltsegviselok"), {{"KTSGVISELO", "X"}}));
        QVERIFY(m_gear->PackTables());
        QVERIFY(m_gear->DB_KtsgV.locate(QStringLiteral("KTSGVISELO"), {QStringLiteral("X")}));

        // While exclusive, nobody else gets in.
        QProcess late;
        late.start(leaseHolderPath(), {m_root->path(), QStringLiteral("Dat001/")});
        QVERIFY(late.waitForStarted());
        QCOMPARE(nextAnswer(late), QStringLiteral("FAILED"));
        late.waitForFinished();
        // Opening again returns to shared mode.
        QVERIFY(m_gear->OpenCompany(QStringLiteral("Dat001/")));
        QVERIFY(!m_gear->isExclusive());
    }

    void exclusiveAgainstASecondSessionOfThisProcess()
    {
        QVERIFY(m_gear->OpenCompany(QStringLiteral("Dat001/")));
        TDGear second;
        QVERIFY(second.OpenCompany(QStringLiteral("Dat001/"), false));
        QVERIFY(!m_gear->OpenExclusive(1));
        second.CloseCompany();
        QVERIFY(m_gear->OpenExclusive(1));
    }

    void newerDataOpensReadOnly_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("data version") << "UPDATE MvInfo SET VALUE='v2.0.1.' WHERE KEY='AdatVerzio'";
        QTest::newRow("structure") << "PRAGMA user_version = 99";
    }
    void newerDataOpensReadOnly()
    {
        QFETCH(QString, sql);
        QVERIFY(onFile(path("Dat001/Mirovan.db"), {sql}));
        const QByteArray cfg = fileBytes(path("Dat001/CegAdatok.cfg"));
        QVERIFY2(m_gear->OpenCompany(QStringLiteral("Dat001/")), qPrintable(m_gear->lastOpenError()));
        QCOMPARE(shown(), QList<int>{9994});
        QVERIFY(m_gear->isReadOnly());
        Table &t = m_gear->DB_KtsgV;
        QVERIFY(!t.append());
        // Refused as the read-only opening (9013), naming the folder and why in Hungarian.
        QCOMPARE(t.lastError().kind, DataErrorKind::NoLocks);
        QVERIFY2(t.lastError().text.contains(QStringLiteral("Dat001")) && t.lastError().text.contains(QStringLiteral("újabb")),
                 qPrintable(t.lastError().text));
        QVERIFY(!m_gear->database().exec(QStringLiteral("DELETE FROM main.Naplok")));
        QVERIFY(!m_gear->FixVatReturnRowCodes(nullptr, nullptr));
        // The connection's own work table still takes the accumulator's rows.
        Table &work = m_gear->DB_SzlaGyujto;
        QVERIFY(work.append());
        QVERIFY(work.setValue(QStringLiteral("SZAMLASZAM"), QStringLiteral("311")));
        QVERIFY2(work.post(), qPrintable(work.errorText()));
        QCOMPARE(work.recordCount(), 1);
        QVERIFY(m_gear->database().begin());
        QVERIFY(!m_gear->database().exec(QStringLiteral("UPDATE main.Naplok SET NAPLONEV='x'")));
        QVERIFY(m_gear->database().exec(QStringLiteral("DELETE FROM temp.SzlaGyujto")));
        QVERIFY(m_gear->database().commit());
        QCOMPARE(fileBytes(path("Dat001/CegAdatok.cfg")), cfg);
        m_gear->CloseCompany();
        // Nothing was upgraded or recorded.
        CompanyDatabase db;
        QVERIFY(db.open(path("Dat001/Mirovan.db"), QString()));
        QVERIFY(db.scalar(QStringLiteral("SELECT count(*) FROM MvInfo WHERE VALUE='v2.0.1.'")).toInt()
                    + (db.scalar(QStringLiteral("PRAGMA user_version")).toInt() == 99 ? 1 : 0)
                == 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM MvSession")).toInt(), 0);
    }

    void upgradeFromOlderStructureAndData_data()
    {
        QTest::addColumn<int>("level");
        QTest::newRow("full rights") << 3;
        // The opening's steps are the opening's, whoever opens: no change of the user's.
        QTest::newRow("listing only") << 0;
    }
    // A company of the first structure and an old data version: the structure gets its new
    // columns and index, the data steps mend what they are for.
    void upgradeFromOlderStructureAndData()
    {
        QFETCH(int, level);
        UserRightsLevel() = level;
        const auto fullAgain = qScopeGuard([] { UserRightsLevel() = 3; });
        QDir().mkpath(path("Dat005"));
        QString error;
        QVERIFY2(upgrade::createDatabase(path("Dat005/Mirovan.db"), schema::Location::Company, 1, &error), qPrintable(error));
        QVERIFY(onFile(path("Dat005/Mirovan.db"),
                       {QStringLiteral("INSERT INTO PartnerTorzs (PARTNER, NEV) VALUES ('P1', 'Régi Kft')"),
                        QStringLiteral("INSERT INTO BizonylatAFAK (EV, NAPLOJEL, BIZONYSZAM, AFABEVSOR1, AFABEVSOR2) "
                                       "VALUES (2004, 'V01', 'B1', ' 5', '7 ')"),
                        QStringLiteral("INSERT INTO Naplok (EV, NAPLOJEL, AFA_SOR2) VALUES (2004, 'V01', '7 ')"),
                        QStringLiteral("INSERT INTO SzlaTukor (EV, SZAMLASZAM, KONTJELLEG) VALUES (2004, '31', 0), "
                                       "(2004, '311', 1), (2004, '911', 0)"),
                        QStringLiteral("INSERT INTO BizonylatFej (EV, NAPLOJEL, BIZONYSZAM) VALUES (2004, 'V01', 'B1')"),
                        QStringLiteral("INSERT INTO BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, TARTOZIK, KOVETEL, "
                                       "FORINTOSSZ, DEVIZANEM) VALUES (2004, 'V01', 'B1', 1, '311', '911', 12500000, '')"),
                        QStringLiteral("UPDATE MvInfo SET VALUE='v1.0.1.' WHERE KEY='AdatVerzio'"),
                        QStringLiteral("UPDATE MvInfo SET VALUE='0' WHERE KEY='AdatBuild'")}));
        QVERIFY2(m_gear->OpenCompany(QStringLiteral("Dat005/")), qPrintable(m_gear->lastOpenError()));
        QVERIFY2(shown().isEmpty(), qPrintable(texts().join(u'|')));
        CompanyDatabase &db = m_gear->database();
        QCOMPARE(upgrade::schemaVersion(db, QStringLiteral("main")), upgrade::latestSchemaVersion(schema::Location::Company));
        QCOMPARE(db.scalar(QStringLiteral("SELECT ADOAZON || '|' || OSTERMELOI || '|' || NEV FROM main.PartnerTorzs")).toString(),
                 QStringLiteral("||Régi Kft"));
        QVERIFY(db.columnsOf(QStringLiteral("main"), QStringLiteral("KeszAFAListak")).contains(QStringLiteral("AZONOSITO")));
        QVERIFY(db.scalar(QStringLiteral("SELECT sql FROM main.sqlite_master WHERE name='GKodSorok_GKOD'"))
                    .toString().contains(QStringLiteral("TETELSORSZ")));
        QCOMPARE(db.scalar(QStringLiteral("SELECT AFABEVSOR1 || AFABEVSOR2 FROM main.BizonylatAFAK")).toString(),
                 QStringLiteral("057 "));   // a digit and a blank stays in VAT lines
        QCOMPARE(db.scalar(QStringLiteral("SELECT AFA_SOR2 FROM main.Naplok WHERE NAPLOJEL='V01'")).toString(),
                 QStringLiteral("07"));
        // Payable amount from the customer account, node flag of the class account, forint
        // amounts of a line without a currency.
        QCOMPARE(db.scalar(QStringLiteral("SELECT FIZETENDO FROM main.BizonylatFej")).toLongLong(), 12500000);
        QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(SZAMLASZAM || ':' || CSOMOPONT, ' ') FROM main.SzlaTukor")).toString(),
                 QStringLiteral("31:1 311:0 911:0"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT DEVIZANEM || DEVIZAOSSZ || DEVIZANEM2 || DEVIZAOSZ2 FROM main.BizonylatTetelek")).toString(),
                 QStringLiteral("HUF12500000HUF12500000"));
        QCOMPARE(storedVersion(), ProgramDataVersion());
        IniFile cfg(path("Dat005/CegAdatok.cfg"));
        QCOMPARE(cfg.readString(QStringLiteral("Karbantartas"), QStringLiteral("AdatVerzio")), ProgramDataVersion());
        QCOMPARE(cfg.readInteger(QStringLiteral("Karbantartas"), QStringLiteral("AdatBuild")), ProgramBuild());
        QCOMPARE(SetupData().MentesTipus, 0);   // the first step resets the backup type
    }

    // A step that cannot finish (a row it must change is in edit by another user) keeps
    // the version where it was, changes nothing, and runs again at the next opening.
    void failingStepLeavesTheVersionUnraised()
    {
        QVERIFY(onFile(path("Dat001/Mirovan.db"),
                       {QStringLiteral("INSERT INTO BizonylatAFAK (EV, NAPLOJEL, BIZONYSZAM, AFABEVSOR1) VALUES (2004, 'V01', 'B1', '5')"),
                        QStringLiteral("UPDATE MvInfo SET VALUE='v1.0.1.' WHERE KEY='AdatVerzio'")}));
        TDGear other;
        QVERIFY(other.OpenCompany(QStringLiteral("Dat001/"), false));
        QVERIFY(other.DB_BizAFA.first() && other.DB_BizAFA.edit());

        QVERIFY(m_gear->OpenCompany(QStringLiteral("Dat001/")));
        QCOMPARE(shown(), QList<int>{9001});
        QCOMPARE(texts().first().contains(QStringLiteral("(Bizonylatok)")), true);
        QCOMPARE(storedVersion(), QStringLiteral("v1.0.1."));
        QCOMPARE(m_gear->database().scalar(QStringLiteral("SELECT AFABEVSOR1 FROM main.BizonylatAFAK")).toString(),
                 QStringLiteral("5"));

        other.DB_BizAFA.cancel();
        m_ui->clear();
        QVERIFY(m_gear->OpenCompany(QStringLiteral("Dat001/")));
        QVERIFY(shown().isEmpty());
        QCOMPARE(storedVersion(), ProgramDataVersion());
        QCOMPARE(m_gear->database().scalar(QStringLiteral("SELECT AFABEVSOR1 FROM main.BizonylatAFAK")).toString(),
                 QStringLiteral("05"));
    }

    // Which data steps run for a stored version: "at or below" for the first five, "below"
    // for the rest, the VAT type 612 step again for an older build; each step that runs
    // raises the version the next one sees.
    void dataStepsDueForStoredVersion_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("build");
        QTest::addColumn<QList<int>>("steps");
        const QList<int> all{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
        QTest::newRow("v1.0.1.") << "v1.0.1." << 0 << all;
        QTest::newRow("v1.0.2. at step 1") << "v1.0.2." << 0 << all;
        QTest::newRow("v1.0.3.") << "v1.0.3." << 0 << all.mid(1);
        QTest::newRow("v1.0.5. again step 2") << "v1.0.5." << 0 << all.mid(1);
        QTest::newRow("v1.1.1.") << "v1.1.1." << 0 << all.mid(2);
        QTest::newRow("v1.1.2. recorded by step 3") << "v1.1.2." << 0 << all.mid(3);
        QTest::newRow("v1.3.0.") << "v1.3.0." << 0 << all.mid(3);
        QTest::newRow("v1.3.5. past step 4") << "v1.3.5." << 0 << all.mid(4);
        QTest::newRow("v1.4.0. recorded by step 4") << "v1.4.0." << 0 << all.mid(4);
        QTest::newRow("v1.5.0. recorded by step 5") << "v1.5.0." << 0 << all.mid(5);
        QTest::newRow("v1.6.9.") << "v1.6.9." << 0 << all.mid(5);
        QTest::newRow("v1.7.0. only below step 6") << "v1.7.0." << 0 << all.mid(6);
        QTest::newRow("v1.8.5.") << "v1.8.5." << 0 << all.mid(7);
        QTest::newRow("v1.9.1. older build") << "v1.9.1." << 11 << all.mid(7);
        QTest::newRow("v1.9.1. same build") << "v1.9.1." << 12 << all.mid(8);
        QTest::newRow("v1.9.1. newer build") << "v1.9.1." << 13 << all.mid(8);
        QTest::newRow("v1.9.5.") << "v1.9.5." << 12 << all.mid(9);
        QTest::newRow("v1.9.6.") << "v1.9.6." << 0 << all.mid(10);
        QTest::newRow("v1.9.7.") << "v1.9.7." << 0 << all.mid(11);
        QTest::newRow("v1.9.8.") << "v1.9.8." << 0 << all.mid(12);
        QTest::newRow("v1.9.9.") << "v1.9.9." << 0 << all.mid(13);
        QTest::newRow("current") << "v2.0.0." << 0 << QList<int>{};
        QTest::newRow("newer data") << "v2.0.1." << 0 << QList<int>{};
    }
    void dataStepsDueForStoredVersion()
    {
        QFETCH(QString, stored); QFETCH(int, build); QFETCH(QList<int>, steps);
        QCOMPARE(upgrade::dueDataSteps(stored, build, 12), steps);
    }

    // A step that fails for another reason than a row in edit: the opening fails with a
    // message, nothing of the step is kept and its version is not recorded.
    void stepFailingOtherwiseFailsTheOpening()
    {
        const QStringList refuse{QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF FIZETENDO ON BizonylatFej "
                                                "BEGIN SELECT RAISE(ABORT, 'refused'); END")};
        QVERIFY(onFile(path("Dat001/Mirovan.db"),
                       QStringList{QStringLiteral("INSERT INTO BizonylatFej (EV, NAPLOJEL, BIZONYSZAM) VALUES (2004, 'V', 'B1')"),
                                   QStringLiteral("INSERT INTO BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, TARTOZIK, "
                                                  "KOVETEL, FORINTOSSZ) VALUES (2004, 'V', 'B1', 1, '311', '911', 12500000)"),
                                   QStringLiteral("UPDATE MvInfo SET VALUE='v1.0.4.' WHERE KEY='AdatVerzio'")}
                           + refuse));
        QVERIFY(!m_gear->OpenCompany(QStringLiteral("Dat001/")));
        QCOMPARE(shown(), QList<int>{9991});
        QVERIFY(texts().first().contains(QStringLiteral("v1.0.5.")));
        QVERIFY(!m_gear->isOpen());
        QVERIFY(!m_gear->lastOpenError().isEmpty());
        {
            CompanyDatabase db;
            QVERIFY(db.open(path("Dat001/Mirovan.db"), QString()));
            QCOMPARE(db.scalar(QStringLiteral("SELECT VALUE FROM MvInfo WHERE KEY='AdatVerzio'")).toString(),
                     QStringLiteral("v1.0.4."));
            QCOMPARE(db.scalar(QStringLiteral("SELECT FIZETENDO FROM BizonylatFej")).toLongLong(), 0LL);
        }
        QVERIFY(onFile(path("Dat001/Mirovan.db"), {QStringLiteral("DROP TRIGGER refuse")}));
        m_ui->clear();
        QVERIFY(m_gear->OpenCompany(QStringLiteral("Dat001/")));
        QVERIFY(shown().isEmpty());
        QCOMPARE(storedVersion(), ProgramDataVersion());
        QCOMPARE(m_gear->database().scalar(QStringLiteral("SELECT FIZETENDO FROM main.BizonylatFej")).toLongLong(), 12500000LL);
    }

    void companyRecordDefaultsAndRoundTrip()
    {
        QDir().mkpath(path("Dat006"));
        TCegAdatok fresh(path("Dat006"));
        QVERIFY(fresh.Load());
        QCOMPARE(fresh.Rec.Megszunes, QDate(2199, 12, 31));
        QCOMPARE(fresh.Rec.PartnerJel, QStringLiteral("PARTNER"));
        QCOMPARE(fresh.Rec.FizetesiIdo, 8);
        QVERIFY(fresh.Rec.PartnerAutomata);
        QCOMPARE(fresh.Rec.AdatVerzio, ProgramDataVersion());

        fresh.Rec.Nev = QString(40, u'N');          // cut to 30
        fresh.Rec.EMail = QStringLiteral("iroda@pelda.hu");
        fresh.Rec.Alakulas = QDate(2001, 2, 3);
        fresh.Rec.Bank[2] = QStringLiteral("Bank3");
        QVERIFY(fresh.Save(TDataChange::CompanyData));
        // Another user changes another key meanwhile; a save of ours keeps it.
        {
            IniFile ini(path("Dat006/CegAdatok.cfg"));
            ini.writeString(QStringLiteral("Szamok"), QStringLiteral("AdoSzam"), QStringLiteral("12345678212"));
            QVERIFY(ini.save());
        }
        fresh.Rec.Telefon1 = QStringLiteral("06-1-234");
        QVERIFY(fresh.Save(TDataChange::CompanyData));

        TCegAdatok back(path("Dat006/"));
        QVERIFY(back.Load());
        QCOMPARE(back.Rec.Nev, QString(30, u'N'));
        QCOMPARE(back.Rec.EMail, QStringLiteral("iroda@pelda.hu"));
        QCOMPARE(back.Rec.Alakulas, QDate(2001, 2, 3));
        QCOMPARE(back.Rec.Bank[2], QStringLiteral("Bank3"));
        QCOMPARE(back.Rec.AdoSzam, QStringLiteral("12345678212"));
        QCOMPARE(back.Rec.Telefon1, QStringLiteral("06-1-234"));
        IniFile raw(path("Dat006/CegAdatok.cfg"));
        QCOMPARE(raw.readString(QStringLiteral("ALAPADAT"), QStringLiteral("EMAIL")), QStringLiteral("iroda@pelda.hu"));
        TCegAdatok shortRead(path("Dat006"));
        QVERIFY(shortRead.Load(true));
        QCOMPARE(shortRead.Rec.AdoSzam, QStringLiteral("12345678212"));
        QVERIFY(shortRead.Rec.EMail.isEmpty());

        // A key ours changes that another desk saved meanwhile: nothing written, the key named.
        {
            IniFile ini(path("Dat006/CegAdatok.cfg"));
            ini.writeString(QStringLiteral("AlapAdat"), QStringLiteral("Telefon1"), QStringLiteral("06-1-999"));
            QVERIFY(ini.save());
        }
        fresh.Rec.Telefon1 = QStringLiteral("06-1-555");
        fresh.Rec.EMail = QStringLiteral("uj@pelda.hu");
        const QByteArray before = fileBytes(path("Dat006/CegAdatok.cfg"));
        QVERIFY(!fresh.Save(TDataChange::CompanyData));
        QCOMPARE(fresh.ChangedMeanwhile(), QStringList{QStringLiteral("[AlapAdat] Telefon1")});
        QCOMPARE(fileBytes(path("Dat006/CegAdatok.cfg")), before);

        // The save asks its change itself: below the level it writes nothing and hands the
        // refusal back unshown.
        TCegAdatok limited(path("Dat006"));
        QVERIFY(limited.Load());
        limited.Rec.EMail = QStringLiteral("korlatozott@pelda.hu");
        UserRightsLevel() = 1;
        QVERIFY(!limited.Save(TDataChange::CompanyData));
        QCOMPARE(limited.Refusal().message, 9905);
        QCOMPARE(fileBytes(path("Dat006/CegAdatok.cfg")), before);
        QVERIFY(shown().isEmpty());
    }

    void monthLocks_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("closedCount");
        QTest::newRow("all twelve") << "XXXXXXXXXXXX" << 12;
        QTest::newRow("two") << "XX" << 2;
        QTest::newRow("lower case") << "x.x" << 2;
        QTest::newRow("none") << "" << 0;
    }
    void monthLocks()
    {
        QFETCH(QString, stored);
        QFETCH(int, closedCount);
        IniFile ini(path("Dat001/CegAdatok.cfg"));
        ini.writeString(QStringLiteral("ZARLAT"), QStringLiteral("2004"), stored);
        QVERIFY(ini.save());
        TIdoszakZarasok locks(QStringLiteral("Dat001/"));
        QVERIFY(locks.Load(2004));
        int n = 0;
        for (int m = 1; m <= 12; ++m) n += locks.IsClosed(m) ? 1 : 0;
        QCOMPARE(n, closedCount);
        QCOMPARE(locks.IsClosed(1), closedCount > 0);
    }

    void monthLocksOfTwoUsersAreBothKept()
    {
        TIdoszakZarasok first(QStringLiteral("Dat001/"));
        TIdoszakZarasok second(QStringLiteral("Dat001/"));
        QVERIFY(first.Save(TDataChange::LockVouchers));   // no year loaded: writes nothing
        QVERIFY(!IniFile(path("Dat001/CegAdatok.cfg")).valueExists(QStringLiteral("ZARLAT"), QStringLiteral("9999")));
        QVERIFY(first.Load(2004) && second.Load(2004));
        first.SetMonth(2, true);
        second.SetMonth(3, true);
        QVERIFY(first.Save(TDataChange::LockVouchers));
        QVERIFY(second.Save(TDataChange::LockVouchers));
        QCOMPARE(IniFile(path("Dat001/CegAdatok.cfg")).readString(QStringLiteral("ZARLAT"), QStringLiteral("2004")),
                 QStringLiteral(".XX........."));
        // Opening a month again is a change of its own; the other user's month stays closed.
        first.SetMonth(2, false);
        QVERIFY(first.Save(TDataChange::LockVouchers));
        QCOMPARE(IniFile(path("Dat001/CegAdatok.cfg")).readString(QStringLiteral("ZARLAT"), QStringLiteral("2004")),
                 QStringLiteral("..X........."));
        QVERIFY(first.IsClosed(3));
    }
};

QTEST_GUILESS_MAIN(TestDGear)
#include "tst_dgear.moc"
