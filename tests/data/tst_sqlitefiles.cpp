// SQLite's companion files (rollback journal, log, the log's index) opened through the
// program's file layer: whatever another user puts at their names while a connection is open
// is refused by name at the next write, never waited on, never written through.
#include "data/storage/sqlitefiles.h"
#include "platform/userfile.h"
#include "plantedentries.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

using namespace mvdata;

namespace {

// A raw connection, closed with its scope.
struct Connection {
    sqlite3 *h = nullptr;
    explicit Connection(const QString &path)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_busy_timeout(h, 2000);
    }
    ~Connection() { sqlite3_close(h); }
    int exec(const char *sql) { return sqlite3_exec(h, sql, nullptr, nullptr, nullptr); }
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(h)); }
};

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString userName(uid_t uid)
{
    const passwd *pw = ::getpwuid(uid);
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(uid);
}

// The groups `pw` belongs to.
QList<gid_t> groupsOf(const passwd *pw)
{
    int count = 256;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    if (::getgrouplist(pw->pw_name, pw->pw_gid, groups.data(), &count) < 0) return {};
    return QList<gid_t>(groups.begin(), groups.begin() + count);
}

// Three users of the system besides the superuser for the roles of a shared company: the
// database's owner, a member of its group (the group is his own), and another user outside
// that group.
struct Users {
    bool found = false;
    uid_t databaseOwner = 0, member = 0, other = 0;
    gid_t group = 0;
};
Users pickUsers()
{
    struct Candidate {
        uid_t uid;
        gid_t gid;
        QList<gid_t> groups;
    };
    QList<Candidate> all;
    ::setpwent();
    while (const passwd *pw = ::getpwent())
        if (pw->pw_uid != 0 && pw->pw_gid != 0) all.append({pw->pw_uid, pw->pw_gid, groupsOf(pw)});
    ::endpwent();
    for (const Candidate &member : all)
        for (const Candidate &owner : all) {
            if (owner.uid == member.uid) continue;
            for (const Candidate &other : all)
                if (other.uid != owner.uid && other.uid != member.uid && !other.groups.contains(member.gid))
                    return {true, owner.uid, member.uid, other.uid, member.gid};
        }
    return {};
}

// A hot rollback journal holding the page 2 (the first table's root page) of the database
// `copy`, for a database of `databaseSize` bytes: magic, one record, checksum seed 0, the
// database's pages, sector 512, page size 4096, padded to the sector; the record is the page
// number, the page and its checksum (the seed plus every 200th byte counted down from offset
// 3896). Empty when the copy cannot be read.
QByteArray hotJournalOf(const QString &copy, qint64 databaseSize)
{
    auto be32 = [](quint32 v) {
        const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(bytes, 4);
    };
    QFile f(copy);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(4096)) return {};
    const QByteArray page = f.read(4096);
    if (page.size() != 4096) return {};
    quint32 sum = 0;
    for (int i = 4096 - 200; i > 0; i -= 200) sum += quint8(page[i]);
    QByteArray journal = QByteArray("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8) + be32(1) + be32(0)
                         + be32(quint32(databaseSize / 4096)) + be32(512) + be32(4096);
    journal.append(QByteArray(512 - journal.size(), '\0'));
    return journal + be32(2) + page + be32(sum);
}

} // namespace

class TestSqliteFiles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { setUpSqlite(); }

    // Each companion in the journal mode that uses it: the rollback journal is made afresh at
    // every write, so the connection that is open meets what was planted; the log and its index
    // stay open with the first connection, so a second one (another program) meets it.
    void plantedCompanionRefusedByName_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QString>("found");
        const QList<std::pair<QByteArray, QString>> companions{
            {"DELETE", QStringLiteral("-journal")}, {"WAL", QStringLiteral("-wal")}, {"WAL", QStringLiteral("-shm")}};
        const QList<std::pair<QString, QString>> kinds{{QStringLiteral("fifo"), QStringLiteral("csővezeték (FIFO)")},
                                                       {QStringLiteral("link"), QStringLiteral("hivatkozás")},
                                                       {QStringLiteral("folder"), QStringLiteral("mappa")}};
        for (const auto &[mode, suffix] : companions)
            for (const auto &[planted, found] : kinds)
                QTest::addRow("%s %s %s", mode.constData(), qPrintable(suffix), qPrintable(planted))
                    << mode << suffix << planted << found;
    }
    void plantedCompanionRefusedByName()
    {
        QFETCH(QByteArray, mode);
        QFETCH(QString, suffix);
        QFETCH(QString, planted);
        QFETCH(QString, found);
        QTemporaryDir root, elsewhere;
        const QString db = root.filePath(QStringLiteral("Mirovan.db"));
        const QString companion = db + suffix;
        // Another user's file, which a link at the companion's name leads to.
        const QString theirs = elsewhere.filePath(QStringLiteral("theirs.txt"));
        {
            QFile f(theirs);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("their own");
        }
        Connection first(db);
        QCOMPARE(first.exec(QByteArray("PRAGMA journal_mode=" + mode + "; CREATE TABLE t(x); INSERT INTO t VALUES(1)").constData()),
                 SQLITE_OK);
        takeSqliteFileRefusal();
        // The log and the index exist while the first connection is open: taken away first.
        ::unlink(QFile::encodeName(companion).constData());
        if (planted == QLatin1String("link"))
            QVERIFY(QFile::link(theirs, companion));
        else
            QVERIFY_PLANTED(companion, planted);
        // Should a pipe be opened after all, the watchdog frees the opener and the test fails on it.
        FifoWatchdog watchdog({companion});
        int rc;
        QString error;
        if (mode == "DELETE") {
            rc = first.exec("INSERT INTO t VALUES(2)");
            error = first.error();
        } else {
            Connection second(db);
            rc = second.exec("INSERT INTO t VALUES(2)");
            error = second.error();
        }
        QVERIFY2(!watchdog.fired(), "SQLite waited on the pipe until the watchdog opened its other end");
        QVERIFY2(rc != SQLITE_OK, qPrintable(error));
        // "A(z) <the companion> helyén <what stands there> áll, nem fájl."
        QCOMPARE(takeSqliteFileRefusal(), QStringLiteral("A(z) %1 helyén %2 áll, nem fájl.").arg(companion, found));
        // What was planted is left as it was, and nothing reached the other user's folder.
        QCOMPARE(plantedKind(companion), planted);
        QCOMPARE(plantedTree(elsewhere.path()), (QMap<QString, QByteArray>{{QStringLiteral("theirs.txt"), "their own"}}));
    }

    // Once the entry is gone the same connection writes again: the refusal held nothing.
    void writesAgainOnceThePlantIsGone()
    {
        QTemporaryDir root;
        const QString db = root.filePath(QStringLiteral("Mirovan.db"));
        Connection c(db);
        QCOMPARE(c.exec("PRAGMA journal_mode=DELETE; CREATE TABLE t(x)"), SQLITE_OK);
        QVERIFY(plantEntry(db + QStringLiteral("-journal"), QStringLiteral("fifo")));
        QVERIFY(c.exec("INSERT INTO t VALUES(1)") != SQLITE_OK);
        QVERIFY(!takeSqliteFileRefusal().isEmpty());
        QVERIFY(QFile::remove(db + QStringLiteral("-journal")));
        QCOMPARE(c.exec("INSERT INTO t VALUES(2)"), SQLITE_OK);
        sqlite3_stmt *st = nullptr;
        QCOMPARE(sqlite3_prepare_v2(c.h, "SELECT group_concat(x) FROM t", -1, &st, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_step(st), SQLITE_ROW);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))), QByteArray("2"));
        sqlite3_finalize(st);
        // The journal the layer made is gone with the commit, as SQLite's own would be.
        QCOMPARE(plantedKind(db + QStringLiteral("-journal")), QString());
        QCOMPARE(takeSqliteFileRefusal(), QString());
    }

    // A pipe at the database's own name is refused before SQLite opens it (a read-only opening
    // would wait on it in open()).
    void pipeAtTheDatabaseRefused()
    {
        QTemporaryDir root;
        const QString db = root.filePath(QStringLiteral("Mirovan.db"));
        QVERIFY(plantEntry(db, QStringLiteral("fifo")));
        FifoWatchdog watchdog({db});
        sqlite3 *h = nullptr;
        const int rc = sqlite3_open_v2(QFile::encodeName(db).constData(), &h, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_close(h);
        QVERIFY(!watchdog.fired());
        QCOMPARE(rc, SQLITE_CANTOPEN);
        QCOMPARE(takeSqliteFileRefusal(), mv::notAFileText(db, mv::EntryKind::Fifo));
    }

    // A write over the company's database and an attached one in rollback mode makes its
    // super-journal beside the database and removes it: the layer lets SQLite's own through.
    void writeOverTwoDatabasesCommits()
    {
        QTemporaryDir root;
        const QString db = root.filePath(QStringLiteral("Mirovan.db"));
        Connection c(db);
        const QByteArray attach = "ATTACH '" + QFile::encodeName(root.filePath(QStringLiteral("common.db"))) + "' AS common";
        QCOMPARE(c.exec("PRAGMA journal_mode=DELETE; CREATE TABLE t(x)"), SQLITE_OK);
        QCOMPARE(c.exec(attach.constData()), SQLITE_OK);
        QCOMPARE(c.exec("PRAGMA common.journal_mode=DELETE; CREATE TABLE common.u(y)"), SQLITE_OK);
        QCOMPARE(c.exec("BEGIN; INSERT INTO t VALUES(1); INSERT INTO common.u VALUES(2); COMMIT"), SQLITE_OK);
        QCOMPARE(QDir(root.path()).entryList(QDir::Files, QDir::Name), (QStringList{"Mirovan.db", "common.db"}));
        QCOMPARE(takeSqliteFileRefusal(), QString());
    }

    // Another user of the company folder leaves a journal of an unfinished write naming another
    // user's file as its super-journal (the journal several databases' write shares, which
    // SQLite reads and removes once the journal is played back): that file is neither opened
    // nor removed, and the read that met the journal is refused naming it.
    void plantedJournalNamingAnotherFileAsSuperJournal()
    {
        QTemporaryDir root, elsewhere;
        const QString db = root.filePath(QStringLiteral("Mirovan.db"));
        const QString theirs = elsewhere.filePath(QStringLiteral("theirs.txt"));
        {
            QFile f(theirs);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("their own\n");
        }
        {
            Connection c(db);
            QCOMPARE(c.exec("PRAGMA journal_mode=DELETE; CREATE TABLE t(x); INSERT INTO t VALUES(1)"), SQLITE_OK);
        }
        const quint32 pageSize = 4096, sector = 512;
        const quint32 pages = quint32(QFileInfo(db).size() / pageSize);
        auto be32 = [](quint32 v) {
            const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
            return QByteArray(bytes, 4);
        };
        const QByteArray magic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
        // The journal's header: no page records, the database's size, the sector and page size,
        // padded to the sector; then the super-journal's record SQLite reads from the end: the
        // page number it is kept under (2^30 / page size + 1), the name, its length, the sum of
        // its bytes and the magic again.
        QByteArray journal = magic + be32(0) + be32(0) + be32(pages) + be32(sector) + be32(pageSize);
        journal.append(QByteArray(int(sector) - journal.size(), '\0'));
        const QByteArray name = QFile::encodeName(theirs);
        quint32 sum = 0;
        for (const char ch : name) sum += quint8(ch);
        journal += be32(0x40000000u / pageSize + 1) + name + be32(quint32(name.size())) + be32(sum) + magic;
        QFile j(db + QStringLiteral("-journal"));
        QVERIFY(j.open(QIODevice::WriteOnly));
        QCOMPARE(j.write(journal), journal.size());
        j.close();
        takeSqliteFileRefusal();

        Connection c(db);
        QVERIFY(c.exec("SELECT count(*) FROM t") != SQLITE_OK);
        QVERIFY2(takeSqliteFileRefusal().contains(theirs), qPrintable(c.error()));
        QCOMPARE(plantedTree(elsewhere.path()), (QMap<QString, QByteArray>{{QStringLiteral("theirs.txt"), "their own\n"}}));
    }

    // A hot rollback journal or a log left beside the database is written back into it only
    // when its owner may write the database: the running user, the database's owner, a member
    // of its group where the group may write it, anybody where everybody may. Each planted
    // file is made by that user's way in: the company copied, the copy changed (its row 1
    // becomes 424242), and the journal or log of the copy put beside the company. Where the
    // planter may not write the database, the reading is refused naming the file and its
    // owner, and the company and the plant stay byte for byte; where he may, his change is
    // what the company now reads (as his own write would be).
    void journalPlayedBackOnlyFromAUserWhoMayWriteTheDatabase_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("owner");   // "running", "database owner", "group member", "another user"
        QTest::addColumn<bool>("wal");
        QTest::addColumn<bool>("playedBack");
        // Who may write a database of each mode, worked from its bits: the owner always (and
        // the running user, the superuser here, whose own journal is his own write); the group
        // from 664 and 660; everybody from 666.
        const QList<std::pair<int, QStringList>> writers{
            {0644, {"running", "database owner"}},
            {0664, {"running", "database owner", "group member"}},
            {0660, {"running", "database owner", "group member"}},
            {0666, {"running", "database owner", "group member", "another user"}}};
        for (const auto &[mode, may] : writers)
            for (const char *owner : {"running", "database owner", "group member", "another user"})
                for (const bool wal : {false, true})
                    QTest::addRow("%o, %s, %s", mode, owner, wal ? "log" : "rollback journal")
                        << mode << QString::fromLatin1(owner) << wal << may.contains(QLatin1String(owner));
    }
    void journalPlayedBackOnlyFromAUserWhoMayWriteTheDatabase()
    {
        QFETCH(int, mode);
        QFETCH(QString, owner);
        QFETCH(bool, wal);
        QFETCH(bool, playedBack);
        if (::geteuid() != 0) QSKIP("giving the files to other users needs the superuser");
        const Users users = pickUsers();
        if (!users.found) QSKIP("the system lists no three users for the roles");
        const uid_t planter = owner == u"running" ? ::geteuid()
                              : owner == u"database owner" ? users.databaseOwner
                              : owner == u"group member"   ? users.member
                                                           : users.other;
        QTemporaryDir root, theirs;
        const QString db = root.filePath(QStringLiteral("Mirovan.db"));
        const QString copy = theirs.filePath(QStringLiteral("Mirovan.db"));
        const QByteArray journalMode = wal ? "WAL" : "DELETE";
        {
            Connection c(db);
            QCOMPARE(c.exec("PRAGMA journal_mode=" + journalMode + "; CREATE TABLE t(x); INSERT INTO t VALUES(1)"), SQLITE_OK);
        }
        QVERIFY(QFile::copy(db, copy));
        const QString plant = db + (wal ? QStringLiteral("-wal") : QStringLiteral("-journal"));
        if (wal) {
            // The copy's log, taken while its connection is open (closing would fold it in).
            Connection c(copy);
            QCOMPARE(c.exec("UPDATE t SET x = 424242"), SQLITE_OK);
            QVERIFY(QFile::copy(copy + QStringLiteral("-wal"), plant));
        } else {
            {
                Connection c(copy);
                QCOMPARE(c.exec("UPDATE t SET x = 424242"), SQLITE_OK);
            }
            const QByteArray journal = hotJournalOf(copy, QFileInfo(db).size());
            QVERIFY(!journal.isEmpty());
            QFile j(plant);
            QVERIFY(j.open(QIODevice::WriteOnly));
            QCOMPARE(j.write(journal), journal.size());
        }
        const QByteArray dbPath = QFile::encodeName(db), plantPath = QFile::encodeName(plant);
        QCOMPARE(::chown(dbPath.constData(), users.databaseOwner, users.group), 0);
        QCOMPARE(::chmod(dbPath.constData(), mode_t(mode)), 0);
        QCOMPARE(::chown(plantPath.constData(), planter, planter == ::geteuid() ? ::getegid() : users.group), 0);
        // A folder every user may write, as a shared data root is.
        QCOMPARE(::chmod(QFile::encodeName(root.path()).constData(), 0777), 0);
        const QByteArray companyBefore = fileBytes(db), plantBefore = fileBytes(plant);
        takeSqliteFileRefusal();

        sqlite3 *h = nullptr;
        QCOMPARE(sqlite3_open_v2(dbPath.constData(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        sqlite3_stmt *st = nullptr;
        int rc = sqlite3_prepare_v2(h, "SELECT x FROM t", -1, &st, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(st);
        const qint64 value = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        const QString error = QString::fromUtf8(sqlite3_errmsg(h));
        sqlite3_finalize(st);
        sqlite3_close(h);
        const QString refusal = takeSqliteFileRefusal();
        if (playedBack) {
            QVERIFY2(rc == SQLITE_ROW, qPrintable(error + u' ' + refusal));
            QCOMPARE(value, qint64(424242));
            return;
        }
        QVERIFY2(rc != SQLITE_ROW, qPrintable(QString::number(value)));
        QVERIFY2(refusal.contains(plant) && refusal.contains(userName(planter)), qPrintable(refusal));
        QCOMPARE(fileBytes(db), companyBefore);
        QCOMPARE(fileBytes(plant), plantBefore);
    }

    // The state before anything is written: another user makes the journal, the log or the
    // log's index empty in advance and keeps it open, to write his own pages through his
    // handle once the program's connection has taken it. Each row: the company's database or
    // the common tables attached to it, each companion in the mode that uses it, the file made
    // by another user (read-write or read-only), by the database's owner or by a member of its
    // group (as SQLite makes it, 664; the owner's also every user's to write, 666), in a folder every user may write (777) or a sticky one (1777), the program run as
    // the superuser or as the group member. The database is 664 of its owner and group, so the
    // owner and the member may write it and the other user may not (as the rule above). A file
    // of a user who may write the database is taken, and left his (never given away); any other
    // is refused naming it and him, at the write and again at the next start, and the
    // database's rows stay the hand figures: 1, 2 and 3, summing to 6 (10 with the program's
    // row 4 where the file was taken).
    void emptyCompanionMadeInAdvance_data()
    {
        QTest::addColumn<bool>("common");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("planter");   // "another user", "database owner", "group member"
        QTest::addColumn<int>("plantedMode");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<bool>("asRoot");
        for (const bool common : {false, true})
            for (const char *suffix : {"-journal", "-wal", "-shm"})
                for (const auto &[planter, plantedMode] : QList<std::pair<const char *, int>>{
                         {"another user", 0666}, {"another user", 0644}, {"database owner", 0664}, {"group member", 0664},
                         {"database owner", 0666}})
                    for (const int folderMode : {0777, 01777})
                        for (const bool asRoot : {true, false})
                            QTest::addRow("%s%s, %s %o, folder %o, %s", common ? "Common.db" : "Mirovan.db", suffix, planter,
                                          plantedMode, folderMode, asRoot ? "as root" : "as the member")
                                << common << QString::fromLatin1(suffix) << QString::fromLatin1(planter) << plantedMode
                                << folderMode << asRoot;
    }
    void emptyCompanionMadeInAdvance()
    {
        QFETCH(bool, common);
        QFETCH(QString, suffix);
        QFETCH(QString, planter);
        QFETCH(int, plantedMode);
        QFETCH(int, folderMode);
        QFETCH(bool, asRoot);
        if (::geteuid() != 0) QSKIP("playing other users needs the superuser");
        const Users users = pickUsers();
        if (!users.found) QSKIP("the system lists no three users for the roles");
        const passwd *memberPw = ::getpwuid(users.member);
        QVERIFY(memberPw);
        const bool wal = suffix != u"-journal";
        const uid_t plantUid = planter == u"another user" ? users.other
                               : planter == u"database owner" ? users.databaseOwner
                                                              : users.member;
        const uid_t runner = asRoot ? 0 : users.member;
        // Who may write the 664 database: its owner and its group's member (and the runner); a
        // file every user may write is nobody's to vouch for, whoever owns it.
        const bool taken = (plantUid == runner || plantUid == users.databaseOwner || plantUid == users.member)
                           && !(plantedMode & 0002);

        QTemporaryDir root, theirs;
        const QString company = root.filePath(QStringLiteral("Mirovan.db"));
        const QString commonDb = root.filePath(QStringLiteral("Common.db"));
        const QString db = common ? commonDb : company;
        const QString plant = db + suffix;
        const QByteArray journalMode = wal ? "WAL" : "DELETE";
        for (const QString &path : {company, commonDb}) {
            Connection c(path);
            QCOMPARE(c.exec("PRAGMA journal_mode=" + journalMode + "; CREATE TABLE t(x); INSERT INTO t VALUES(1),(2),(3)"),
                     SQLITE_OK);
        }
        // His pages: those of a copy whose row 1 became 424242, as a log or a hot journal.
        QByteArray his;
        if (suffix == u"-shm") {
            his = QByteArray(32768, '\xff');
        } else {
            const QString copy = theirs.filePath(QStringLiteral("copy.db"));
            QVERIFY(QFile::copy(db, copy));
            Connection c(copy);
            if (wal) {
                QCOMPARE(c.exec("UPDATE t SET x = 424242 WHERE x = 1"), SQLITE_OK);
                his = fileBytes(copy + QStringLiteral("-wal"));
            } else {
                QCOMPARE(c.exec("UPDATE t SET x = 424242 WHERE x = 1"), SQLITE_OK);
                his = hotJournalOf(copy, QFileInfo(db).size());
            }
            QVERIFY(!his.isEmpty());
        }
        for (const QString &path : {company, commonDb}) {
            const QByteArray native = QFile::encodeName(path);
            QCOMPARE(::chown(native.constData(), users.databaseOwner, users.group), 0);
            QCOMPARE(::chmod(native.constData(), 0664), 0);
        }
        QCOMPARE(::chmod(QFile::encodeName(root.path()).constData(), mode_t(folderMode)), 0);
        const QByteArray before = fileBytes(db);
        takeSqliteFileRefusal();
        // Where the file is taken its maker may write the database anyway: he writes nothing.
        const QByteArray hisWrite = taken ? QByteArray() : his;

        // The planter: makes the file empty, keeps it open, writes his pages when told.
        int ready[2], go[2];
        QCOMPARE(::pipe(ready), 0);
        QCOMPARE(::pipe(go), 0);
        const QByteArray plantPath = QFile::encodeName(plant);
        const pid_t planterPid = ::fork();
        if (planterPid == 0) {
            ::close(ready[0]);
            ::close(go[1]);
            const passwd *pw = ::getpwuid(plantUid);
            // The owner's and the member's files are of the database's group, as a shared
            // company folder's files are; the other user's of his own.
            const gid_t gid = planter != u"another user" ? users.group : pw ? pw->pw_gid : gid_t(plantUid);
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(plantUid) != 0) ::_exit(2);
            ::umask(0);
            const int fd = ::open(plantPath.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(plantedMode));
            if (fd < 0) ::_exit(3);
            if (::write(ready[1], "r", 1) != 1) ::_exit(4);
            char order = 0;
            while (::read(go[0], &order, 1) == 1 && order == 'w') {
                if (::pwrite(fd, hisWrite.constData(), size_t(hisWrite.size()), 0) != hisWrite.size()) ::_exit(5);
                ::fsync(fd);
                if (::write(ready[1], "w", 1) != 1) ::_exit(4);
            }
            ::_exit(0);
        }
        QVERIFY(planterPid > 0);
        ::close(ready[1]);
        ::close(go[0]);
        char answer = 0;
        QCOMPARE(::read(ready[0], &answer, 1), ssize_t(1));

        // The program's connection, in a process of the runner's: its write, his pages written
        // through his handle, a read and the close. What it met comes back through a pipe.
        int report[2];
        QCOMPARE(::pipe(report), 0);
        const QByteArray companyPath = QFile::encodeName(company), commonPath = QFile::encodeName(commonDb);
        const pid_t runnerPid = ::fork();
        if (runnerPid == 0) {
            ::close(report[0]);
            if (!asRoot) {
                const gid_t group = users.group;
                if (::setgroups(1, &group) != 0 || ::setgid(memberPw->pw_gid) != 0 || ::setuid(users.member) != 0) ::_exit(2);
            }
            sqlite3 *h = nullptr;
            QStringList lines;
            int rc = sqlite3_open_v2(companyPath.constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
            if (rc == SQLITE_OK)
                rc = sqlite3_exec(h, ("ATTACH '" + commonPath + "' AS common").constData(), nullptr, nullptr, nullptr);
            if (rc == SQLITE_OK)
                rc = sqlite3_exec(h, common ? "INSERT INTO common.t VALUES(4)" : "INSERT INTO main.t VALUES(4)", nullptr,
                                  nullptr, nullptr);
            lines << QString::number(rc) << takeSqliteFileRefusal().replace(u'\n', u' ');
            // Whose the companion is while the connection holds it (a journal is gone by now).
            struct stat st{};
            lines << QString::number(::stat(plantPath.constData(), &st) == 0 ? qint64(st.st_uid) : -1);
            // He writes his pages where the program's connection may be writing.
            char done = 0;
            if (::write(go[1], "w", 1) != 1 || ::read(ready[0], &done, 1) != 1) ::_exit(4);
            sqlite3_stmt *q = nullptr;
            qint64 sum = -1;
            if (sqlite3_prepare_v2(h, common ? "SELECT sum(x) FROM common.t" : "SELECT sum(x) FROM main.t", -1, &q, nullptr)
                    == SQLITE_OK
                && sqlite3_step(q) == SQLITE_ROW)
                sum = sqlite3_column_int64(q, 0);
            sqlite3_finalize(q);
            sqlite3_close(h);
            lines << QString::number(sum);
            const QByteArray out = lines.join(u'\n').toUtf8();
            if (::write(report[1], out.constData(), size_t(out.size())) != out.size()) ::_exit(4);
            ::_exit(0);
        }
        QVERIFY(runnerPid > 0);
        ::close(report[1]);
        QByteArray got;
        char buffer[4096];
        for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) got.append(buffer, int(n));
        ::close(report[0]);
        int status = 0;
        QCOMPARE(::waitpid(runnerPid, &status, 0), runnerPid);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ::close(go[1]);
        QCOMPARE(::waitpid(planterPid, &status, 0), planterPid);
        ::close(ready[0]);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const QStringList lines = QString::fromUtf8(got).split(u'\n');
        QCOMPARE(lines.size(), 4);
        const int rc = lines[0].toInt();
        const QString refusal = lines[1];
        const qint64 heldBy = lines[2].toLongLong(), sum = lines[3].toLongLong();

        // The database file alone, as it stands after the close (no log or journal read).
        const auto rowsOnFile = [&] {
            sqlite3 *h = nullptr;
            qint64 total = -1;
            const QByteArray uri = "file:" + QFile::encodeName(db) + "?immutable=1";
            if (sqlite3_open_v2(uri.constData(), &h, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
                sqlite3_stmt *q = nullptr;
                if (sqlite3_prepare_v2(h, "SELECT sum(x) FROM t", -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
                    total = sqlite3_column_int64(q, 0);
                sqlite3_finalize(q);
            }
            sqlite3_close(h);
            return total;
        };
        // A sticky folder keeps the member from removing the owner's journal at the commit:
        // the write fails, the journal named with its owner; the next opening rolls it back.
        if (taken && !wal && folderMode == 01777 && runner != 0 && plantUid != runner) {
            QVERIFY(rc != SQLITE_OK);
            QVERIFY2(refusal.contains(plant) && refusal.contains(userName(plantUid)), qPrintable(refusal));
            Connection again(company);
            if (common) QCOMPARE(again.exec("ATTACH '" + commonPath + "' AS common"), SQLITE_OK);
            sqlite3_stmt *q = nullptr;
            QCOMPARE(sqlite3_prepare_v2(again.h, common ? "SELECT sum(x) FROM common.t" : "SELECT sum(x) FROM main.t", -1, &q,
                                        nullptr),
                     SQLITE_OK);
            const int stepped = sqlite3_step(q);
            const qint64 after = stepped == SQLITE_ROW ? sqlite3_column_int64(q, 0) : -1;
            sqlite3_finalize(q);
            QCOMPARE(after, qint64(6));
            return;
        }
        if (taken) {
            QVERIFY2(rc == SQLITE_OK, qPrintable(refusal));
            QCOMPARE(sum, qint64(10));
            // Left his: the program gave nobody's file away.
            if (heldBy >= 0) QCOMPARE(uid_t(heldBy), plantUid);
            return;
        }
        QVERIFY2(rc != SQLITE_OK, qPrintable(QString::number(sum)));
        QVERIFY2(refusal.contains(plant) && refusal.contains(userName(plantUid)), qPrintable(refusal));
        QVERIFY(sum == -1 || sum == 6);
        QCOMPARE(rowsOnFile(), qint64(6));
        QCOMPARE(fileBytes(db), before);
        // The next start meets his file, now holding his pages: refused again, by name.
        Connection again(company);
        const QByteArray read = common ? "ATTACH '" + commonPath + "' AS common; SELECT sum(x) FROM common.t"
                                       : QByteArray("SELECT sum(x) FROM main.t");
        QVERIFY(again.exec(read.constData()) != SQLITE_OK);
        const QString second = takeSqliteFileRefusal();
        QVERIFY2(second.contains(plant) && second.contains(userName(plantUid)), qPrintable(second));
        QCOMPARE(fileBytes(db), before);
        QCOMPARE(rowsOnFile(), qint64(6));
    }

    // A user who is not the superuser makes a journal or log: it takes his primary group (or a
    // setgid folder's), not the database's, and with the database's mode 664 every member of
    // that other group could write into it what the next opening writes back as his. The new
    // journal is given the database's group, or no group rights when that cannot be done.
    void newJournalWritableOnlyByTheDatabaseGroup_data()
    {
        QTest::addColumn<bool>("wal");
        QTest::newRow("rollback journal") << false;
        QTest::newRow("log") << true;
    }
    void newJournalWritableOnlyByTheDatabaseGroup()
    {
        QFETCH(bool, wal);
        if (::geteuid() != 0) QSKIP("becoming another user needs the superuser");
        const Users users = pickUsers();
        if (!users.found) QSKIP("the system lists no three users for the roles");
        const passwd *otherPw = ::getpwuid(users.other);
        QVERIFY(otherPw);
        // The writer's primary group is the other user's; the database's group is among his
        // supplementary groups, as for a bookkeeper in a shared group "users" and a company group.
        const gid_t primary = otherPw->pw_gid, databaseGroup = users.group;
        QVERIFY(primary != databaseGroup);
        QTemporaryDir root;
        QCOMPARE(::chmod(QFile::encodeName(root.path()).constData(), 0777), 0);
        const QString db = root.filePath(QStringLiteral("Mirovan.db"));
        {
            Connection c(db);
            QCOMPARE(c.exec(wal ? "PRAGMA journal_mode=WAL; CREATE TABLE t(x)" : "CREATE TABLE t(x)"), SQLITE_OK);
        }
        const QByteArray dbPath = QFile::encodeName(db);
        QCOMPARE(::chown(dbPath.constData(), users.member, databaseGroup), 0);
        QCOMPARE(::chmod(dbPath.constData(), 0664), 0);
        const QByteArray companion = QFile::encodeName(db + (wal ? QStringLiteral("-wal") : QStringLiteral("-journal")));
        const pid_t child = ::fork();
        if (child == 0) {
            if (::setgroups(1, &databaseGroup) != 0 || ::setgid(primary) != 0 || ::setuid(users.member) != 0) ::_exit(2);
            sqlite3 *h = nullptr;
            if (sqlite3_open_v2(dbPath.constData(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) ::_exit(3);
            if (sqlite3_exec(h, "BEGIN; INSERT INTO t VALUES(1)", nullptr, nullptr, nullptr) != SQLITE_OK) ::_exit(4);
            struct stat st{};
            if (::stat(companion.constData(), &st) != 0) ::_exit(5);
            // Written by the database's group, or by no group at all.
            ::_exit(st.st_gid == databaseGroup || !(st.st_mode & S_IWGRP) ? 0 : 1);
        }
        QVERIFY(child > 0);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    // A link at the database's own name, or in place of its folder, leads to another user's
    // database: the link is refused as what stands there, not resolved to the database it leads
    // to (whose journal would then be made, written and removed beside it), and nothing of the
    // other user's folder changes.
    void linkToAnotherDatabaseRefused_data()
    {
        QTest::addColumn<bool>("folderLink");
        QTest::addRow("link at the database") << false;
        QTest::addRow("link in place of its folder") << true;
    }
    void linkToAnotherDatabaseRefused()
    {
        QFETCH(bool, folderLink);
        QTemporaryDir root, elsewhere;
        // The folder is a company folder of the data root, whose folders are walked to.
        static QString dataRoot;
        dataRoot = root.path();
        mv::setDataRootProvider([] { return dataRoot; });
        const QString theirs = elsewhere.filePath(QStringLiteral("Mirovan.db"));
        {
            Connection c(theirs);
            QCOMPARE(c.exec("CREATE TABLE t(x); INSERT INTO t VALUES('theirs')"), SQLITE_OK);
        }
        QFile original(theirs);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray before = original.readAll();
        original.close();
        takeSqliteFileRefusal();
        const QString folder = root.filePath(QStringLiteral("Dat001"));
        if (folderLink)
            QVERIFY(QFile::link(elsewhere.path(), folder));
        else
            QVERIFY(QDir().mkdir(folder) && QFile::link(theirs, folder + QStringLiteral("/Mirovan.db")));
        const QString db = folder + QStringLiteral("/Mirovan.db");
        const QString link = folderLink ? folder : db;
        sqlite3 *h = nullptr;
        int rc = sqlite3_open_v2(QFile::encodeName(db).constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_exec(h, "INSERT INTO t VALUES('ours')", nullptr, nullptr, nullptr);
        sqlite3_close(h);
        QVERIFY(rc != SQLITE_OK);
        const QString refusal = takeSqliteFileRefusal();
        QVERIFY2(refusal.contains(link) && refusal.contains(QStringLiteral("hivatkozás")), qPrintable(refusal));
        mv::setDataRootProvider(nullptr);
        QCOMPARE(plantedTree(elsewhere.path()), (QMap<QString, QByteArray>{{QStringLiteral("Mirovan.db"), before}}));
    }
};

QTEST_GUILESS_MAIN(TestSqliteFiles)
#include "tst_sqlitefiles.moc"
