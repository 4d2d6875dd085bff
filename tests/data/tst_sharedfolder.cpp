// A company folder on a network share: the filesystem detection, the rollback journal and its
// switch, the refusal while another session has the company in WAL mode, the lock probe, the
// read-only opening where locks fail, and the machine setting that forces the rollback journal.
#include "companyfixture.h"
#include "generalvoucher.h"
#include "data/ledger.h"
#include "data/storage/sharedfolder.h"
#include "platform/inifile.h"
#include "platform/scriptedinteraction.h"
#include "shell/settings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

#include <cerrno>
#include <sys/stat.h>
#include <memory>
#include <set>

using namespace mvdata;

namespace {

// Statfs types as the kernel headers define them (linux/magic.h, fs/smb, fs/fuse).
constexpr quint64 Ext4 = 0xEF53, Tmpfs = 0x01021994, Xfs = 0x58465342, Nfs = 0x6969, Cifs = 0xFF534D42,
                  Smb2 = 0xFE534D42, NineP = 0x01021997, Ceph = 0x00C36400, Fuse = 0x65735546;

// Every folder under `root` lies on `mount`.
void mountUnder(const QString &root, const FolderMount &mount)
{
    const QString canonical = QFileInfo(root).canonicalFilePath();
    setFolderMountSeam([canonical, mount](const QString &folder) -> std::optional<FolderMount> {
        if (folder == canonical || folder.startsWith(canonical + u'/')) return mount;
        return std::nullopt;
    });
}

// The bytes of every file of a folder, by name.
QMap<QString, QByteArray> folderBytes(const QString &folder)
{
    QMap<QString, QByteArray> out;
    for (const QFileInfo &fi : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        QFile f(fi.absoluteFilePath());
        out.insert(fi.fileName(), f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
    }
    return out;
}

} // namespace

class TestSharedFolder : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<CompanyFixture> m_env;
    TDGear *m_gear = nullptr;

    QString path(const QString &rel) const { return m_env->root.filePath(rel); }
    QString journal(const QString &schemaName)
    {
        return m_gear->database().scalar(QStringLiteral("PRAGMA %1.journal_mode").arg(schemaName)).toString();
    }
    // Starts the second user's program on "Dat001/", its databases on the rollback journal or
    // left to its folder; its first answer is the caller's to read. With a shim log the program
    // runs as on a share whose locks fail (tests/data/nolockshim.cpp), its changes to the data
    // root counted into that file (those of the company's folder and the common tables').
    bool startOther(QProcess &other, bool rollback, const QString &shimLog = QString())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("MIROVAN_ROLLBACK_JOURNAL"));
        if (rollback) env.insert(QStringLiteral("MIROVAN_ROLLBACK_JOURNAL"), QStringLiteral("1"));
        if (!shimLog.isEmpty()) {
            env.insert(QStringLiteral("LD_PRELOAD"), QCoreApplication::applicationDirPath() + QStringLiteral("/data_nolockshim.so"));
            const QString root = QFileInfo(m_env->root.path()).canonicalFilePath();
            env.insert(QStringLiteral("MV_SHIM_FOLDER"), root);
            env.insert(QStringLiteral("MV_SHIM_WATCH"), root + QStringLiteral("/Dat001:") + root + QStringLiteral("/Dat000K"));
            env.insert(QStringLiteral("MV_SHIM_LOG"), shimLog);
            // A sanitized helper takes the shim ahead of its runtime.
            const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
            env.insert(QStringLiteral("ASAN_OPTIONS"),
                       (asan.isEmpty() ? QString() : asan + u':') + QStringLiteral("verify_asan_link_order=0"));
        }
        other.setProcessEnvironment(env);
        other.start(leaseHolderPath(), {m_env->root.path(), QStringLiteral("Dat001/")});
        return other.waitForStarted();
    }
    // This program's lock calls in the data root fail as on a share whose locks fail.
    void failLocks()
    {
        const QString root = QFileInfo(m_env->root.path()).absoluteFilePath();
        LockFile::setFailureSeam([root](const QString &lockPath) { return lockPath.startsWith(root) ? ENOLCK : 0; });
    }
    void shareTheRoot() { mountUnder(m_env->root.path(), FolderMount{Nfs, QStringLiteral("nfs4"), QStringLiteral("rw,vers=4.2,local_lock=none")}); }

private slots:
    void init()
    {
        m_env = std::make_unique<CompanyFixture>();
        QVERIFY2(m_env->ready(), qPrintable(m_env->error));
        m_gear = &m_env->gear;
    }
    void cleanup()
    {
        m_env.reset();
        setFolderMountSeam({});
        LockFile::setFailureSeam({});
        CompanyDatabase::setWriteWaitMs(30000);
    }


    void detection_data()
    {
        QTest::addColumn<quint64>("type");
        QTest::addColumn<QString>("fsName");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("network");
        QTest::addColumn<bool>("localLocks");
        QTest::newRow("ext4") << Ext4 << "ext4" << "rw,relatime" << "" << false;
        QTest::newRow("tmpfs") << Tmpfs << "tmpfs" << "rw" << "" << false;
        QTest::newRow("xfs") << Xfs << "xfs" << "rw" << "" << false;
        QTest::newRow("nfs4") << Nfs << "nfs4" << "rw,vers=4.2,local_lock=none" << "NFS" << false;
        QTest::newRow("nfs3 with lockd") << Nfs << "nfs" << "rw,vers=3,local_lock=none" << "NFS" << false;
        QTest::newRow("nfs3 nolock") << Nfs << "nfs" << "rw,vers=3,nolock" << "NFS" << true;
        QTest::newRow("nfs local_lock=posix") << Nfs << "nfs4" << "rw,local_lock=posix" << "NFS" << true;
        QTest::newRow("cifs") << Cifs << "cifs" << "rw,vers=3.1.1" << "CIFS" << false;
        QTest::newRow("cifs nobrl") << Cifs << "cifs" << "rw,nobrl" << "CIFS" << true;
        QTest::newRow("smb2") << Smb2 << "smb3" << "rw" << "SMB2" << false;
        QTest::newRow("9p") << NineP << "9p" << "rw,trans=virtio" << "9P" << false;
        QTest::newRow("ceph") << Ceph << "ceph" << "rw" << "Ceph" << false;
        QTest::newRow("sshfs") << Fuse << "fuse.sshfs" << "rw,user_id=0" << "FUSE" << true;
        QTest::newRow("glusterfs") << Fuse << "fuse.glusterfs" << "rw" << "FUSE" << false;
    }
    void detection()
    {
        QFETCH(quint64, type);
        QFETCH(QString, fsName);
        QFETCH(QString, options);
        QFETCH(QString, network);
        QFETCH(bool, localLocks);
        QCOMPARE(networkFilesystemName(type), network);
        const FolderMount mount{type, fsName, options};
        QCOMPARE(!localOnlyLocksReason(mount).isEmpty(), localLocks);
        // The seam feeds the folder's mount to the journal choice.
        mountUnder(m_env->root.path(), mount);
        QCOMPARE(folderMount(path("Dat001")).type, type);
        QCOMPARE(journalFor(path("Dat001")), network.isEmpty() ? JournalKind::Wal : JournalKind::Rollback);
        QCOMPARE(journalFor(QDir::rootPath() + QStringLiteral("proc")), JournalKind::Wal);   // not fed: the system's
    }

    // A company copied from a local disk with its log not yet folded back is switched on the
    // share: the log's rows are kept, and no log or index file is left.
    void shareSwitchesACopiedWalCompany()
    {
        QVERIFY(CreateCompanyFromTemplate(QStringLiteral("Dat002/")));
        {
            CompanyDatabase local;
            QVERIFY(local.open(path("Dat001/Mirovan.db"), QString()));
            QVERIFY(local.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")));
            QVERIFY(addRow(local, QStringLiteral("Koltsegviselok"), {{"KTSGVISELO", "NAPLOBAN"}}));
            QVERIFY(QFileInfo(path("Dat001/Mirovan.db-wal")).size() > 0);
            // Copied while the program runs: the file, its log and its index.
            for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
                QFile::remove(path("Dat002/Mirovan.db") + suffix);
                QVERIFY(QFile::copy(path("Dat001/Mirovan.db") + suffix, path("Dat002/Mirovan.db") + suffix));
            }
        }
        QCOMPARE(storedJournal(path("Dat002/Mirovan.db")), JournalKind::Wal);

        shareTheRoot();
        QVERIFY(m_gear->OpenCompany(QStringLiteral("Dat002/")));
        QVERIFY(m_env->seam.messages.isEmpty());
        QCOMPARE(journal(QStringLiteral("main")), QStringLiteral("delete"));
        QCOMPARE(journal(QStringLiteral("common")), QStringLiteral("delete"));
        QVERIFY(m_gear->DB_KtsgV.locate(QStringLiteral("KTSGVISELO"), {QStringLiteral("NAPLOBAN")}));
        for (const QString &file : {QStringLiteral("Dat002/Mirovan.db"), QStringLiteral("Dat000K/Common.db")})
            for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")})
                QVERIFY2(!QFile::exists(path(file) + suffix), qPrintable(file + suffix));
        // Stored with the rollback journal, and still so after closing.
        QVERIFY(addRow(m_gear->database(), QStringLiteral("Koltsegviselok"), {{"KTSGVISELO", "MEGOSZTVA"}}));
        m_gear->CloseCompany();
        QCOMPARE(storedJournal(path("Dat002/Mirovan.db")), JournalKind::Rollback);
        QCOMPARE(storedJournal(path("Dat000K/Common.db")), JournalKind::Rollback);

        // Back on a local disk with nobody else in, the log returns.
        setFolderMountSeam({});
        QVERIFY(m_gear->OpenCompany(QStringLiteral("Dat002/")));
        QCOMPARE(journal(QStringLiteral("main")), QStringLiteral("wal"));
        QCOMPARE(journal(QStringLiteral("common")), QStringLiteral("wal"));
        QVERIFY(m_gear->DB_KtsgV.locate(QStringLiteral("KTSGVISELO"), {QStringLiteral("MEGOSZTVA")}));
    }

    // Another program has the company in WAL mode (on the file server's own disk): from the
    // share it is refused by number, naming the folder, with nothing opened. Once that program
    // has left, the share switches it.
    void shareRefusedWhileAnotherHasItInWal()
    {
        QProcess other;
        QVERIFY2(startOther(other, false), qPrintable(other.errorString()));
        QCOMPARE(nextAnswer(other), QStringLiteral("OPEN"));

        shareTheRoot();
        QVERIFY(!m_gear->OpenCompany(QStringLiteral("Dat001/")));
        QVERIFY(!m_gear->isOpen());
        QVERIFY(!m_gear->database().isOpen());
        QCOMPARE(m_env->seam.messageNumbers(), QList<int>{9012});
        QVERIFY2(m_env->seam.messages.first().text.contains(QDir::toNativeSeparators(path("Dat001"))),
                 qPrintable(m_env->seam.messages.first().text));
        QCOMPARE(storedJournal(path("Dat001/Mirovan.db")), JournalKind::Wal);   // untouched

        other.write("quit\n");
        QVERIFY(other.waitForFinished());
        m_env->seam.clear();
        QVERIFY(m_gear->OpenCompany(QStringLiteral("Dat001/")));
        QCOMPARE(journal(QStringLiteral("main")), QStringLiteral("delete"));
        QVERIFY(m_env->seam.messages.isEmpty());
    }

    // The other way round a local program joins the share's sessions on their journal.
    void localProgramJoinsTheRollbackJournal()
    {
        QProcess other;
        QVERIFY2(startOther(other, true), qPrintable(other.errorString()));
        QCOMPARE(nextAnswer(other), QStringLiteral("OPEN"));
        QCOMPARE(storedJournal(path("Dat001/Mirovan.db")), JournalKind::Rollback);

        QVERIFY(m_gear->OpenCompany(QStringLiteral("Dat001/")));
        QCOMPARE(journal(QStringLiteral("main")), QStringLiteral("delete"));
        QCOMPARE(journal(QStringLiteral("common")), QStringLiteral("delete"));
        QVERIFY(m_env->seam.messages.isEmpty());
        other.write("voucher HUF 0\n");
        QCOMPARE(nextAnswer(other), QStringLiteral("WRITING"));
        QCOMPARE(nextAnswer(other), QStringLiteral("STORED"));
        QCOMPARE(m_gear->database().scalar(QStringLiteral("SELECT count(*) FROM BizonylatFej WHERE BIZONYSZAM='MASIK-1'")).toInt(), 1);
        other.write("quit\n");
        QVERIFY(other.waitForFinished());
    }

    // Where locks fail the company is read, never written; where they stay on this host it is
    // this program's alone; where they work it is shared without a word.
    void lockProbe_data()
    {
        QTest::addColumn<QString>("case_");
        QTest::newRow("locks work") << "work";
        QTest::newRow("fcntl fails with ENOLCK") << "enolck";
        QTest::newRow("nfs mounted nolock") << "nolock";
    }
    void lockProbe()
    {
        QFETCH(QString, case_);
        // The share's company runs with the rollback journal already.
        shareTheRoot();
        QVERIFY(m_gear->OpenCompany(QStringLiteral("Dat001/")));
        m_gear->CloseCompany();
        const QString root = QFileInfo(m_env->root.path()).absoluteFilePath();
        if (case_ == u"enolck")
            LockFile::setFailureSeam([root](const QString &lockPath) { return lockPath.startsWith(root) ? ENOLCK : 0; });
        if (case_ == u"nolock")
            mountUnder(m_env->root.path(), FolderMount{Nfs, QStringLiteral("nfs"), QStringLiteral("rw,vers=3,nolock")});

        QVERIFY(m_gear->OpenCompany(QStringLiteral("Dat001/")));
        const QString folder = QDir::toNativeSeparators(path("Dat001"));
        TDGear second;
        if (case_ == u"work") {
            QVERIFY(m_env->seam.messages.isEmpty());
            QVERIFY(!m_gear->isReadOnly() && !m_gear->isExclusive());
            QVERIFY(second.OpenCompany(QStringLiteral("Dat001/"), false));
        } else if (case_ == u"enolck") {
            QCOMPARE(m_env->seam.messageNumbers(), QList<int>{9013});
            QVERIFY(m_env->seam.messages.first().text.contains(folder));
            QVERIFY(m_env->seam.messages.first().text.contains(QStringLiteral("ENOLCK")));
            QVERIFY(m_gear->isReadOnly());
            QVERIFY(!addRow(m_gear->database(), QStringLiteral("Koltsegviselok"), {{"KTSGVISELO", "SEMMI"}}));
            QVERIFY(m_gear->DB_Naplok.recordCount() > 0);   // read all the same
            QCOMPARE(m_gear->database().scalar(QStringLiteral("SELECT count(*) FROM main.MvSession")).toInt(), 0);
        } else {
            QCOMPARE(m_env->seam.messageNumbers(), QList<int>{9014});
            QVERIFY(m_env->seam.messages.first().text.contains(folder));
            QVERIFY(m_env->seam.messages.first().text.contains(QStringLiteral("nolock")));
            QVERIFY(m_gear->isExclusive() && !m_gear->isReadOnly());
            QVERIFY(addRow(m_gear->database(), QStringLiteral("Koltsegviselok"), {{"KTSGVISELO", "EGYEDUL"}}));
            // Nobody else gets in, not even another session of this program.
            QVERIFY(!second.OpenCompany(QStringLiteral("Dat001/"), false));
        }
    }

    // On the folder the test itself runs in (a real share when TMPDIR points into one): the
    // company runs with the journal the detection chose, and a second program either works
    // beside this one (the share passes locks) or is kept out (they stay on this host).
    void companyOnTheTestFolder()
    {
        const FolderMount mount = folderMount(m_env->root.path());
        const QString network = networkFilesystemName(mount.type);
        const QString localLocks = localOnlyLocksReason(mount);
        qInfo("test folder: %s (statfs 0x%llx) %s%s", qPrintable(mount.fsName), mount.type,
              qPrintable(network.isEmpty() ? QStringLiteral("local") : QStringLiteral("network: ") + network),
              qPrintable(localLocks.isEmpty() ? QString() : QStringLiteral("; ") + localLocks));
        QVERIFY(m_gear->OpenCompany(QStringLiteral("Dat001/")));
        const bool rollback = !network.isEmpty() || rollbackJournalForced();
        QCOMPARE(journal(QStringLiteral("main")), rollback ? QStringLiteral("delete") : QStringLiteral("wal"));
        QCOMPARE(journal(QStringLiteral("common")), rollback ? QStringLiteral("delete") : QStringLiteral("wal"));

        QProcess other;
        QVERIFY2(startOther(other, rollbackJournalForced()), qPrintable(other.errorString()));
        if (!localLocks.isEmpty()) {
            QCOMPARE(m_env->seam.messageNumbers(), QList<int>{9014});
            QVERIFY(m_gear->isExclusive());
            QCOMPARE(nextAnswer(other), QStringLiteral("FAILED"));
            QVERIFY(other.waitForFinished());
            return;
        }
        QVERIFY(m_env->seam.messages.isEmpty());
        QCOMPARE(nextAnswer(other), QStringLiteral("OPEN"));
        // Both store at once: the other's write waits for this one's and nothing is lost.
        Transaction tx(m_gear->database());
        QVERIFY(tx.isActive());
        QVERIFY(addRow(m_gear->database(), QStringLiteral("Koltsegviselok"), {{"KTSGVISELO", "ITT"}}));
        other.write("voucher HUF 0\n");
        QVERIFY(tx.commit());
        QCOMPARE(nextAnswer(other), QStringLiteral("WRITING"));
        QCOMPARE(nextAnswer(other), QStringLiteral("STORED"));
        CompanyDatabase &db = m_gear->database();
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM BizonylatFej WHERE BIZONYSZAM='MASIK-1'")).toInt(), 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Koltsegviselok WHERE KTSGVISELO='ITT'")).toInt(), 1);
        other.write("quit\n");
        QVERIFY(other.waitForFinished());
    }

    // Where locks fail nothing of the company's folders is written, truncated or removed: the
    // company opens read-only, or, where no consistent read can be had without locks, the
    // opening is refused naming the folder and why. Either way the files stay as they were.
    void lockFailureOpenings_data()
    {
        QTest::addColumn<QString>("case_");
        QTest::addColumn<bool>("share");
        QTest::addColumn<int>("message");
        QTest::addColumn<QString>("reason");
        // Left in WAL mode by a program on a local disk, nobody in: read-only, not "another
        // workstation uses it in WAL mode" (9012) nor "unable to open database file" (9991).
        QTest::newRow("wal company on a share") << "closed" << true << 9013 << "ENOLCK";
        QTest::newRow("wal company on an unrecognised folder") << "closed" << false << 9013 << "ENOLCK";
        // A program on the server's own disk has it open in WAL mode: its log cannot be read.
        QTest::newRow("log of a program in wal mode") << "wal" << true << 9016 << "Mirovan.db-wal";
        // A write cut short left its journal: only a program with working locks may roll it back.
        QTest::newRow("journal of a cut write") << "journal" << true << 9016 << "Mirovan.db-journal";
    }
    void lockFailureOpenings()
    {
        QFETCH(QString, case_);
        QFETCH(bool, share);
        QFETCH(int, message);
        QFETCH(QString, reason);
        QProcess other;
        if (case_ == u"wal") {
            QVERIFY2(startOther(other, false), qPrintable(other.errorString()));
            QCOMPARE(nextAnswer(other), QStringLiteral("OPEN"));
            QVERIFY(QFileInfo::exists(path("Dat001/Mirovan.db-wal")));
        } else if (case_ == u"journal") {
            QVERIFY2(startOther(other, true), qPrintable(other.errorString()));
            QCOMPARE(nextAnswer(other), QStringLiteral("OPEN"));
            other.write("half HUF\n");
            QCOMPARE(nextAnswer(other), QStringLiteral("HALF"));
            other.kill();
            QVERIFY(other.waitForFinished());
            QVERIFY(QFileInfo::exists(path("Dat001/Mirovan.db-journal")));
            CompanyDatabase::setWriteWaitMs(300);
        }
        if (case_ == u"closed") {
            // Used before (its lock file made), left in WAL mode.
            QVERIFY(m_gear->OpenCompany(QStringLiteral("Dat001/")));
            QCOMPARE(journal(QStringLiteral("main")), QStringLiteral("wal"));
            m_gear->CloseCompany();
        }
        if (share) shareTheRoot();
        failLocks();
        const auto company = folderBytes(path("Dat001")), common = folderBytes(path("Dat000K"));

        const bool opened = m_gear->OpenCompany(QStringLiteral("Dat001/"));
        QCOMPARE(opened, message == 9013);
        QCOMPARE(m_env->seam.messageNumbers(), QList<int>{message});
        const QString text = m_env->seam.messages.first().text;
        QVERIFY2(text.contains(QDir::toNativeSeparators(path("Dat001"))) && text.contains(reason), qPrintable(text));
        if (opened) {
            QVERIFY(m_gear->isReadOnly());
            QVERIFY(m_gear->DB_Naplok.recordCount() > 0);
            m_gear->CloseCompany();
        }
        QCOMPARE(folderBytes(path("Dat001")).keys(), company.keys());
        QVERIFY(folderBytes(path("Dat001")) == company);
        QVERIFY(folderBytes(path("Dat000K")) == common);
        if (case_ == u"wal") {
            other.write("quit\n");
            QVERIFY(other.waitForFinished());
        }
    }

    // A store where locks fail says so, naming the folder (not "someone is changing it", 9005),
    // and nothing is stored.
    void storeWhereLocksFail_data()
    {
        QTest::addColumn<bool>("numbered");
        QTest::newRow("number typed") << false;
        QTest::newRow("number from the journal") << true;
    }
    void storeWhereLocksFail()
    {
        QFETCH(bool, numbered);
        // Used before on the share: its lock file is there, it runs with the rollback journal.
        shareTheRoot();
        QVERIFY(m_gear->OpenCompany(QStringLiteral("Dat001/")));
        m_gear->CloseCompany();
        failLocks();
        const auto company = folderBytes(path("Dat001"));
        QVERIFY(m_gear->OpenCompany(QStringLiteral("Dat001/")));
        const int before = m_gear->database().scalar(QStringLiteral("SELECT count(*) FROM BizonylatFej")).toInt();
        TBizonylat v(&m_gear->DB_BizFej, &m_gear->DB_BizAFA, &m_gear->DB_BizTetel);
        fillGeneralVoucher(v, numbered ? QString() : QStringLiteral("KEZI-1"), 100);
        QVERIFY(!(numbered ? SaveWithNextNumber(v) : v.Save()));
        QCOMPARE(m_env->seam.messageNumbers(), (QList<int>{9013, 9013}));
        const QString text = m_env->seam.messages.last().text;
        QVERIFY2(text.contains(QDir::toNativeSeparators(path("Dat001"))) && text.contains(QStringLiteral("ENOLCK")),
                 qPrintable(text));
        QCOMPARE(m_gear->database().scalar(QStringLiteral("SELECT count(*) FROM BizonylatFej")).toInt(), before);
        m_gear->CloseCompany();
        QVERIFY(folderBytes(path("Dat001")) == company);
    }

    // Two programs number vouchers on a share with working locks while three others open the
    // company again and again where locks fail: those never change a file of the data root,
    // and every voucher reported stored is there once, in an undamaged file.
    void readOnlyOpenersBesideWriters()
    {
        shareTheRoot();
        QVERIFY(m_gear->OpenCompany(QStringLiteral("Dat001/")));   // on the rollback journal
        CompanyDatabase &db = m_gear->database();
        const int before = db.scalar(QStringLiteral("SELECT count(*) FROM BizonylatFej")).toInt();
        m_gear->CloseCompany();
        setFolderMountSeam({});

        constexpr int Writers = 2, Each = 150, Openers = 3;
        QProcess writers[Writers];
        QByteArray written[Writers];
        for (QProcess &w : writers) {
            QVERIFY2(startOther(w, true), qPrintable(w.errorString()));
            QCOMPARE(nextAnswer(w), QStringLiteral("OPEN"));
        }
        for (QProcess &w : writers) w.write(QStringLiteral("number %1\n").arg(Each).toLocal8Bit());
        const auto writing = [&] {
            bool any = false;
            for (int i = 0; i < Writers; ++i) {
                writers[i].waitForReadyRead(0);
                written[i] += writers[i].readAll();
                any = any || !written[i].contains("DONE\n");
            }
            return any;
        };
        QTemporaryDir logs;   // outside the data root
        const QString shimLog = logs.filePath(QStringLiteral("shim.log"));
        int opened = 0, refused = 0;
        // An opening may wait up to the write wait (30 s) for a moment nobody writes.
        const auto firstAnswer = [](QProcess &p) {
            while (!p.canReadLine())
                if (!p.waitForReadyRead(60000)) return QStringLiteral("<no answer>");
            return QString::fromLocal8Bit(p.readLine()).trimmed();
        };
        // Rounds while the writers write, and one after them.
        for (bool more = true; more;) {
            more = writing();
            QProcess openers[Openers];
            for (QProcess &o : openers) QVERIFY2(startOther(o, true, shimLog), qPrintable(o.errorString()));
            for (QProcess &o : openers) {
                const QString first = firstAnswer(o);
                if (first == u"OPEN") {
                    o.write("messages\ncount\nquit\n");
                    QCOMPARE(nextAnswer(o), QStringLiteral("MESSAGES 9013"));
                    QVERIFY(nextAnswer(o).startsWith(QStringLiteral("COUNT ")));
                    ++opened;
                } else {
                    QCOMPARE(first, QStringLiteral("FAILED"));
                    QCOMPARE(nextAnswer(o), QStringLiteral("MESSAGES 9016"));
                    ++refused;
                }
                QVERIFY(o.waitForFinished());
            }
        }
        QStringList numbers;
        for (int i = 0; i < Writers; ++i) {
            while (!written[i].contains("DONE\n") && writers[i].waitForReadyRead(20000)) written[i] += writers[i].readAll();
            QVERIFY2(written[i].endsWith("DONE\n"), written[i].constData());
            for (const QByteArray &line : written[i].split('\n'))
                if (!line.isEmpty() && line != "DONE" && line != "REFUSED") numbers << QString::fromLatin1(line);
            writers[i].write("quit\n");
            QVERIFY(writers[i].waitForFinished());
        }
        qInfo("%d read-only openings, %d refused, %lld vouchers stored", opened, refused, qlonglong(numbers.size()));
        QVERIFY(opened > 0);

        // Not one write, truncation, removal or new file of theirs.
        QFile log(shimLog);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray counts = log.readAll();
        for (const QByteArray &line : counts.split('\n'))
            if (line.startsWith("writes "))
                QVERIFY2(line == "writes 0 removals 0 made 0", counts.constData());
        QCOMPARE(counts.count("writes "), opened + refused);

        QVERIFY(m_gear->OpenCompany(QStringLiteral("Dat001/")));
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA main.integrity_check")).toString(), QStringLiteral("ok"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM BizonylatFej")).toInt(), before + numbers.size());
        for (const QString &n : numbers)
            QVERIFY2(db.scalar(QStringLiteral("SELECT count(*) FROM BizonylatFej WHERE EV=2004 AND NAPLOJEL='VE' AND BIZONYSZAM=?"), {n})
                         .toInt() == 1,
                     qPrintable(n));
    }

    // A read-only opening's copies lie in the temp folder while its program runs. Those of a
    // program killed with SIGKILL are removed at the next start; those of a program that runs
    // (this one) are kept, and so is a folder whose lock file is not a plain file (never opened:
    // a pipe there would block).
    void staleCopiesRemovedAtStart()
    {
        QTemporaryDir temp;
        const QByteArray oldTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        const auto restore = qScopeGuard([&] {
            if (oldTemp.isEmpty()) qunsetenv("TMPDIR");
            else qputenv("TMPDIR", oldTemp);
        });
        const auto copyFolders = [&] {
            return QDir(temp.path()).entryList({QStringLiteral("mirovan-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
        };
        QTemporaryDir logs;
        QProcess other;
        QVERIFY2(startOther(other, true, logs.filePath(QStringLiteral("shim.log"))), qPrintable(other.errorString()));
        QCOMPARE(nextAnswer(other), QStringLiteral("OPEN"));
        const QStringList killed = copyFolders();
        QCOMPARE(killed.size(), 1);
        other.kill();
        QVERIFY(other.waitForFinished());

        failLocks();
        QVERIFY(m_gear->OpenCompany(QStringLiteral("Dat001/")));
        QVERIFY(m_gear->isReadOnly());
        QStringList live = copyFolders();
        live.removeAll(killed.first());
        QCOMPARE(live.size(), 1);
        const QString planted = temp.filePath(QStringLiteral("mirovan-cso123"));
        QVERIFY(QDir().mkpath(planted));
        QCOMPARE(::mkfifo(QFile::encodeName(planted + QStringLiteral("/.inuse")).constData(), 0600), 0);

        QCOMPARE(CompanyDatabase::removeStaleCopies(), 1);
        // The folder names are random, so the two are compared in name order.
        QStringList expected{planted.mid(planted.lastIndexOf(u'/') + 1), live.first()};
        expected.sort(Qt::CaseInsensitive);
        QStringList left = copyFolders();
        left.sort(Qt::CaseInsensitive);
        QCOMPARE(left, expected);
        QVERIFY(m_gear->DB_Naplok.recordCount() > 0);   // the live copies still read
        m_gear->CloseCompany();
        QVERIFY(!QFileInfo::exists(temp.filePath(live.first())));
    }

    // A temp folder without room for the copies: the opening is refused by 9007 naming the temp
    // folder and the room needed, and leaves nothing in it.
    void tooSmallTempFolderNamed_data()
    {
        QTest::addColumn<qint64>("room");
        QTest::addColumn<QString>("said");
        // Below a megabyte the room is said in whole kilobytes down: 262 144 bytes = 256 KB,
        // 1 023 bytes = 0 KB.
        QTest::newRow("100 KB") << qint64(100 * 1024) << "100 KB szabad";
        QTest::newRow("256 KB") << qint64(256 * 1024) << "256 KB szabad";
        QTest::newRow("under a kilobyte") << qint64(1023) << "0 KB szabad";
    }
    void tooSmallTempFolderNamed()
    {
        QFETCH(qint64, room);
        QFETCH(QString, said);
        QTemporaryDir temp;
        const QByteArray oldTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        CompanyDatabase::setTempRoomSeam([room](const QString &) { return room; });
        const auto restore = qScopeGuard([&] {
            CompanyDatabase::setTempRoomSeam({});
            if (oldTemp.isEmpty()) qunsetenv("TMPDIR");
            else qputenv("TMPDIR", oldTemp);
        });
        // What the copies need: the company and the common database, in whole megabytes up.
        const qint64 needed = QFileInfo(path("Dat001/Mirovan.db")).size() + QFileInfo(path("Dat000K/Common.db")).size();
        const QString neededText = QString::number((needed + (1 << 20) - 1) >> 20) + QStringLiteral(" MB");
        failLocks();
        QVERIFY(!m_gear->OpenCompany(QStringLiteral("Dat001/")));
        QVERIFY(m_env->seam.messageNumbers().contains(9007));
        QString text;
        for (const auto &m : m_env->seam.messages)
            if (m.text.contains(QDir::toNativeSeparators(temp.path()))) text = m.text;
        QVERIFY2(text.contains(neededText) && text.contains(said), qPrintable(text));
        QVERIFY(QDir(temp.path()).isEmpty());
    }

    // Another program settling the journal holds the company byte exclusively for a moment (a
    // look at a file another switched meanwhile, or its own switch). A session on its way in
    // that meets it waits while that program's switch byte is held, and opens once it lets go;
    // with no switch under way the byte taken means exclusive use, refused at once.
    void openingBesideAJournalSwitch_data()
    {
        QTest::addColumn<bool>("switching");
        QTest::newRow("a switch under way: waited for") << true;
        QTest::newRow("the company in exclusive use: refused") << false;
    }
    void openingBesideAJournalSwitch()
    {
        QFETCH(bool, switching);
        CompanyDatabase::setWriteWaitMs(5000);
        const QString lockPath = CompanyDatabase::lockPathOf(path("Dat001/Mirovan.db"));
        LockFile other;
        QVERIFY(other.open(lockPath));
        if (switching) QVERIFY(other.lock(LeaseRegistry::SwitchOffset, LockFile::Mode::Exclusive));
        QVERIFY(other.lock(LeaseRegistry::CompanyLockOffset, LockFile::Mode::Exclusive));
        // The other program lets go at the opening's sixth lock call on the file: after the lock
        // probe's three and the company byte refused and the switch byte seen taken, as the
        // opening asks for the company byte again.
        int calls = 0;
        bool released = false;
        LockFile::setFailureSeam([&](const QString &p) {
            if (released || p != lockPath || ++calls < 6 || !switching) return 0;
            released = true;
            other.close();
            return 0;
        });
        const bool opened = m_gear->OpenCompany(QStringLiteral("Dat001/"));
        LockFile::setFailureSeam({});
        QCOMPARE(opened, switching);
        QCOMPARE(released, switching);
        if (switching) {
            // The session holds the company byte shared, as every session does.
            LockFile probe;
            QVERIFY(probe.open(lockPath));
            QVERIFY(!probe.lock(LeaseRegistry::CompanyLockOffset, LockFile::Mode::Exclusive));
            QVERIFY(probe.lock(LeaseRegistry::CompanyLockOffset, LockFile::Mode::Shared));
        } else {
            // Refused without waiting: the byte asked for twice, the switch byte looked at twice.
            QVERIFY2(calls < 10, qPrintable(QString::number(calls)));
        }
    }

    // Five programs of a share open a company left in WAL mode at the same moment: the first
    // switches it to the rollback journal, the others wait for the switch and open.
    void programsOpeningAtOnceOnAShare()
    {
        constexpr int Programs = 5, Rounds = 6;
        for (int round = 0; round < Rounds; ++round) {
            // A program on a local disk leaves it in WAL mode.
            QVERIFY(m_gear->OpenCompany(QStringLiteral("Dat001/")));
            QCOMPARE(journal(QStringLiteral("main")), QStringLiteral("wal"));
            m_gear->CloseCompany();
            QProcess programs[Programs];
            for (QProcess &p : programs) QVERIFY2(startOther(p, true), qPrintable(p.errorString()));
            for (QProcess &p : programs) {
                const QString answer = nextAnswer(p);
                if (answer != u"OPEN") QFAIL(qPrintable(QStringLiteral("round %1: %2 %3").arg(round).arg(answer, nextAnswer(p))));
            }
            for (QProcess &p : programs) {
                p.write("quit\n");
                QVERIFY(p.waitForFinished());
            }
            QCOMPARE(storedJournal(path("Dat001/Mirovan.db")), JournalKind::Rollback);
            QCOMPARE(storedJournal(path("Dat000K/Common.db")), JournalKind::Rollback);
        }
    }

    // The machine file's setting puts a local folder on the rollback journal.
    void machineSettingForcesTheRollbackJournal()
    {
        QDir().mkpath(QFileInfo(MachineSettingsFilePath()).absolutePath());
        QFile f(MachineSettingsFilePath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Alap]\nHalozatiAdatok=1\n");
        f.close();
        LoadSettings();
        QVERIFY(SetupData().HalozatiAdatok);
        QCOMPARE(journalFor(path("Dat001")), JournalKind::Rollback);
        QVERIFY(m_gear->OpenCompany(QStringLiteral("Dat001/")));
        QCOMPARE(journal(QStringLiteral("main")), QStringLiteral("delete"));
        QCOMPARE(journal(QStringLiteral("common")), QStringLiteral("delete"));
        // A backup copy made here runs with the same journal.
        QVERIFY(m_gear->database().backupTo(path("Dat001/copy.db")));
        QCOMPARE(storedJournal(path("Dat001/copy.db")), JournalKind::Rollback);
        SaveSettings();
        QVERIFY(!IniFile(MachineSettingsFilePath()).readString(QStringLiteral("Alap"), QStringLiteral("HalozatiAdatok")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSharedFolder)
#include "tst_sharedfolder.moc"
