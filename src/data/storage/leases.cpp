/*
 * Keeps two sessions from editing one row by pairing rows in the database with byte locks on a
 * file. A row in MvSession says that a session was registered, the lock on its byte says that it
 * still lives, and MvLease ties a table row to such a session. start takes the lock before it
 * commits the registration, and stop deletes the rows before it lets the lock go. acquire,
 * heldByOther and the clearing of dead sessions ask isSessionAlive what a registration is worth.
 * checkLocks tries out whether such locks work at all for a given file.
 */
#include "data/storage/leases.h"
#include "platform/folderhandle.h"
#include "platform/errnotext.h"
#include "data/storage/database.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QSqlQuery>

#include "data/storage/sharedfolder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mvdata {

// ---------------------------------------------------------------------------------------
// LockFile

LockFile::~LockFile() { close(); }

bool LockFile::open(const QString &path)
{
    close();
    // Made and opened through the handle of its folder (made when missing), never through a
    // link: a link planted in the shared folder would have its target created and locked. A
    // pipe in its place does not hold the opening (the file is never read); only a plain file
    // is kept, judged on the handle itself (anything else: EINVAL, what the callers hand on as
    // why the locks do not work).
    mv::FolderHandle folder;
    const QFileInfo info(path);
    if (!folder.open(info.absolutePath(), true, nullptr)) return false;
    const int fd = folder.openLockFile(info.fileName(), 0666, nullptr);
    if (fd < 0) return false;
    m_fd = fd;
    m_path = path;
    return true;
}

void LockFile::close()
{
    if (m_fd >= 0) ::close(m_fd);   // drops every lock of this open
    m_fd = -1;
}

namespace {
LockFile::FailureSeam &failureSeam()
{
    static LockFile::FailureSeam seam;
    return seam;
}
} // namespace

void LockFile::setFailureSeam(FailureSeam seam) { failureSeam() = std::move(seam); }

// The error number is stored on failure and not cleared by success. lastErrno therefore says
// something about a call only when that call failed, or when none on this object has failed
// before, which is what checkLocks counts on.
bool LockFile::control(int command, void *fl) const
{
    if (failureSeam())
        if (const int fed = failureSeam()(m_path)) {
            m_errno = fed;
            return false;
        }
    if (::fcntl(m_fd, command, static_cast<struct flock *>(fl)) == 0) return true;
    m_errno = errno;
    return false;
}

// Locks a single byte, which need not exist in the file, so nothing has to be written to it. The
// lock belongs to this open, not to the process; a second call on the same byte with another mode
// converts the lock held.
bool LockFile::lock(qint64 offset, Mode mode)
{
    if (m_fd < 0) return false;
    struct flock fl = {};
    fl.l_type = mode == Mode::Unlock ? F_UNLCK : (mode == Mode::Shared ? F_RDLCK : F_WRLCK);
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = 1;
    // The F_OFD_ commands refuse a struct whose l_pid is not 0.
    fl.l_pid = 0;
    return control(F_OFD_SETLK, &fl);
}

// Asks the system which lock would stand in the way of the probe, without taking one. An Exclusive
// probe meets shared and exclusive holders, a Shared probe only exclusive ones, and locks of this
// same open do not count. A failed call also gives false; lastErrno tells the two apart.
bool LockFile::isLockedByOther(qint64 offset, Mode probe) const
{
    if (m_fd < 0) return false;
    struct flock fl = {};
    fl.l_type = probe == Mode::Shared ? F_RDLCK : F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = 1;
    fl.l_pid = 0;
    if (!control(F_OFD_GETLK, &fl)) return false;
    return fl.l_type != F_UNLCK;
}

// With from at 16 this covers the session bytes and passes over the company, probe and switch
// bytes at 0, 8 and 9.
bool LockFile::isAnyLockedByOther(qint64 from) const
{
    if (m_fd < 0) return false;
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = from;
    fl.l_len = 0;   // to the end of the file and beyond
    fl.l_pid = 0;
    if (!control(F_OFD_GETLK, &fl)) return false;
    return fl.l_type != F_UNLCK;
}

LockCheck checkLocks(const QString &lockPath)
{
    auto failed = [&](int err) {
        return LockCheck{LockCheck::ReadOnly,
                         QStringLiteral("a zárolás nem működik: %1").arg(mv::systemErrorText(err))};
    };
    LockFile one, two;
    // Two opens in one process stand in for two programs: locks of this kind conflict between
    // opens, so the second must see what the first holds.
    if (!one.open(lockPath) || !two.open(lockPath)) return failed(errno);
    const qint64 at = LeaseRegistry::ProbeOffset;
    if (one.lock(at, LockFile::Mode::Exclusive)) {
        // Through the second open the byte must show as taken.
        const bool seen = two.isLockedByOther(at);
        // This is the first lock call made on two, so a number other than 0 means the probe itself
        // failed, and 0 that it worked but saw no lock.
        const int err = two.lastErrno();
        one.lock(at, LockFile::Mode::Unlock);
        if (!seen) {
            if (err != 0) return failed(err);
            return LockCheck{LockCheck::ReadOnly,
                             QStringLiteral("a zárolás nem működik: egy zárolás nem látszik a másik megnyitáson át")};
        }
    } else if (one.lastErrno() != EAGAIN && one.lastErrno() != EACCES) {
        return failed(one.lastErrno());
    }
    // (A conflict means another program probes at this moment: its lock was seen.)
    const QString local = localOnlyLocksReason(folderMount(QFileInfo(lockPath).absolutePath()));
    if (!local.isEmpty()) return LockCheck{LockCheck::ExclusiveOnly, local};
    return LockCheck{};
}

// ---------------------------------------------------------------------------------------
// LeaseRegistry

LeaseRegistry::LeaseRegistry(CompanyDatabase *db, const QString &schemaName, const QString &lockFilePath)
    : m_db(db), m_schema(schemaName), m_lockPath(lockFilePath)
{
}

LeaseRegistry::~LeaseRegistry() { stop(); }

// Both keys matter to the other methods. AUTOINCREMENT keeps SQLite from giving out a deleted ID
// again, so an old lease cannot pass for one of a newer session. The key (TBL, RID) allows one
// lease for a row, on which the INSERT OR IGNORE in acquire depends.
QStringList LeaseRegistry::createSql(const QString &schemaName)
{
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1.MvSession (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "PID INTEGER NOT NULL, HOST TEXT NOT NULL, USERNAME TEXT NOT NULL, STARTED TEXT NOT NULL)")
            .arg(schemaName),
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1.MvLease (TBL TEXT NOT NULL, RID INTEGER NOT NULL, "
                       "SESSION INTEGER NOT NULL, TAKEN TEXT NOT NULL, PRIMARY KEY (TBL, RID)) WITHOUT ROWID")
            .arg(schemaName),
    };
}

// m_lock carries both the company lock and the session byte, so closing it on a failed path gives
// back whatever was taken. m_sessionId stays 0 until the registration is committed, so a failed
// start leaves the registry not started.
bool LeaseRegistry::start(const QString &userName, bool holdCompanyLock)
{
    stop();
    if (!m_lock.open(m_lockPath)) {
        m_db->setError(DataErrorKind::Sql, QStringLiteral("cannot open the lock file %1").arg(m_lockPath));
        return false;
    }
    if (holdCompanyLock && !CompanyDatabase::takeCompanyLock(m_lock, LockFile::Mode::Shared)) {
        m_db->setError(DataErrorKind::Busy, QStringLiteral("the company is in exclusive use"));
        m_lock.close();
        return false;
    }
    bool ok = false;
    QVariant n = m_db->scalar(
        QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE name IN ('MvSession','MvLease')").arg(m_schema), {},
        &ok);
    if (!ok) {
        m_lock.close();
        return false;
    }
    if (n.toInt() < 2) {
        Transaction tx(*m_db);
        if (!tx.isActive()) { m_lock.close(); return false; }
        for (const QString &sql : createSql(m_schema))
            if (!m_db->exec(sql)) { m_lock.close(); return false; }
        if (!tx.commit()) { m_lock.close(); return false; }
    }
    // The lock byte is taken before the registration becomes visible, so no other process
    // ever sees this session registered without its lock.
    Transaction tx(*m_db);
    if (!tx.isActive()) { m_lock.close(); return false; }
    if (!m_db->exec(QStringLiteral("INSERT INTO %1.MvSession (PID, HOST, USERNAME, STARTED) VALUES (?, ?, ?, ?)")
                        .arg(m_schema),
                    {qint64(::getpid()), QSysInfo::machineHostName(), userName,
                     QDateTime::currentDateTime().toString(Qt::ISODate)})) {
        m_lock.close();
        return false;
    }
    // The ID decides which byte to lock: ID 5 has byte 21. last_insert_rowid() is kept for each
    // connection, so inserts of other processes do not disturb it.
    qint64 id = m_db->scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
    if (id <= 0 || !m_lock.lock(sessionOffset(id), LockFile::Mode::Exclusive)) {
        m_db->setError(DataErrorKind::Sql, QStringLiteral("cannot take the session lock"));
        m_lock.close();
        return false;
    }
    if (!tx.commit()) {
        m_lock.close();
        return false;
    }
    m_sessionId = id;
    // Must come after m_sessionId is set: a session's lock is not seen through its own open, so
    // this session would count as dead and be deleted.
    clearDeadSessions();
    return true;
}

// The rows go before the lock, so a registration is not left visible without its lock while they
// are being deleted. If they cannot be deleted they stay behind unlocked, for a later
// clearDeadSessions to remove. The destructor runs this too, so the database object must outlive a
// started registry.
void LeaseRegistry::stop()
{
    if (m_sessionId > 0 && m_db->isOpen()) {
        Transaction tx(*m_db);
        if (tx.isActive()) {
            m_db->exec(QStringLiteral("DELETE FROM %1.MvLease WHERE SESSION=?").arg(m_schema), {m_sessionId});
            m_db->exec(QStringLiteral("DELETE FROM %1.MvSession WHERE ID=?").arg(m_schema), {m_sessionId});
            tx.commit();
        }
    }
    m_sessionId = 0;
    m_lock.close();
}

bool LeaseRegistry::isSessionAlive(qint64 sessionId) const
{
    if (sessionId == m_sessionId) return true;
    return m_lock.isLockedByOther(sessionOffset(sessionId));
}

int LeaseRegistry::clearDeadSessions()
{
    QList<qint64> dead;
    {
        bool ok = false;
        QSqlQuery &q = m_db->prepared(QStringLiteral("SELECT ID FROM %1.MvSession").arg(m_schema), &ok);
        if (!ok || !q.exec()) return 0;
        while (q.next()) {
            qint64 id = q.value(0).toLongLong();
            if (!isSessionAlive(id)) dead << id;
        }
        // The IDs are gathered and the read is finished before the write begins, so the deletes do
        // not run under an open query on the same table.
        q.finish();
    }
    if (dead.isEmpty()) return 0;
    Transaction tx(*m_db);
    if (!tx.isActive()) return 0;
    for (qint64 id : dead) {
        // Checked again under the write lock: the session may have been cleared meanwhile.
        m_db->exec(QStringLiteral("DELETE FROM %1.MvLease WHERE SESSION=?").arg(m_schema), {id});
        m_db->exec(QStringLiteral("DELETE FROM %1.MvSession WHERE ID=?").arg(m_schema), {id});
    }
    return tx.commit() ? int(dead.size()) : 0;
}

int LeaseRegistry::otherLiveSessions()
{
    int n = 0;
    bool ok = false;
    QSqlQuery &q = m_db->prepared(QStringLiteral("SELECT ID FROM %1.MvSession").arg(m_schema), &ok);
    if (!ok || !q.exec()) return 0;
    while (q.next()) {
        qint64 id = q.value(0).toLongLong();
        if (id != m_sessionId && isSessionAlive(id)) ++n;
    }
    q.finish();
    return n;
}

// The insert decides: it goes in when the row has no lease and is ignored when it has one. In the
// second case the holder is looked up: this session succeeds, another live one refuses, and a dead
// one loses the lease to this session. It all runs in one transaction, committed only on the paths
// that succeed.
bool LeaseRegistry::acquire(const QString &table, qint64 rowId)
{
    // (A company read where locks fail has no session: it is read-only first of all.)
    if (m_db->isReadOnly()) {
        const DataError refused = m_db->readOnlyError();
        m_db->setError(refused.kind, refused.text);
        return false;
    }
    if (m_sessionId <= 0) {
        m_db->setError(DataErrorKind::NotOpen, QStringLiteral("no session"));
        return false;
    }
    Transaction tx(*m_db);
    if (!tx.isActive()) return false;
    const QString now = QDateTime::currentDateTime().toString(Qt::ISODate);
    bool ok = false;
    QSqlQuery &ins = m_db->prepared(
        QStringLiteral("INSERT OR IGNORE INTO %1.MvLease (TBL, RID, SESSION, TAKEN) VALUES (?, ?, ?, ?)").arg(m_schema),
        &ok);
    if (!ok) return false;
    ins.bindValue(0, table);
    ins.bindValue(1, rowId);
    ins.bindValue(2, m_sessionId);
    ins.bindValue(3, now);
    m_db->countStatement();
    if (!ins.exec()) {
        m_db->setError(m_db->errorOf(ins).kind, m_db->errorOf(ins).text);
        return false;
    }
    // Read before finish(), as a query no longer active gives -1 here.
    int inserted = ins.numRowsAffected();
    ins.finish();
    if (inserted == 1) return tx.commit();

    QVariant holder = m_db->scalar(
        QStringLiteral("SELECT SESSION FROM %1.MvLease WHERE TBL=? AND RID=?").arg(m_schema), {table, rowId}, &ok);
    if (!ok) return false;
    qint64 session = holder.toLongLong();
    if (session == m_sessionId) return tx.commit();
    if (isSessionAlive(session)) {
        m_db->setError(DataErrorKind::RowLocked, QStringLiteral("the row is being edited by another user"));
        return false;
    }
    // The holder's process is gone: its session and leases are cleared, this lease taken over.
    if (!m_db->exec(QStringLiteral("DELETE FROM %1.MvLease WHERE SESSION=? AND NOT (TBL=? AND RID=?)").arg(m_schema),
                    {session, table, rowId})
        || !m_db->exec(QStringLiteral("DELETE FROM %1.MvSession WHERE ID=?").arg(m_schema), {session})
        || !m_db->exec(QStringLiteral("UPDATE %1.MvLease SET SESSION=?, TAKEN=? WHERE TBL=? AND RID=?").arg(m_schema),
                       {m_sessionId, now, table, rowId}))
        return false;
    // If dead session 5 held rows 1 and 2 and row 1 was asked for, the lease on 2 and session 5
    // are now deleted, and the lease on 1 names this session.
    return tx.commit();
}

// The SESSION condition keeps this from deleting a lease another session holds on the row;
// releasing a row that is not held changes nothing.
void LeaseRegistry::release(const QString &table, qint64 rowId)
{
    if (m_sessionId <= 0 || !m_db->isOpen()) return;
    bool ok = false;
    QSqlQuery &del = m_db->prepared(
        QStringLiteral("DELETE FROM %1.MvLease WHERE TBL=? AND RID=? AND SESSION=?").arg(m_schema), &ok);
    if (!ok) return;
    del.bindValue(0, table);
    del.bindValue(1, rowId);
    del.bindValue(2, m_sessionId);
    m_db->countStatement();
    del.exec();
    del.finish();
}

void LeaseRegistry::releaseAll()
{
    if (m_sessionId <= 0 || !m_db->isOpen()) return;
    m_db->exec(QStringLiteral("DELETE FROM %1.MvLease WHERE SESSION=?").arg(m_schema), {m_sessionId});
}

bool LeaseRegistry::heldByOther(const QString &table, qint64 rowId)
{
    // Asked on every numbered store: one statement kept prepared.
    SqlStatement *st = m_db->statement(QStringLiteral("SELECT SESSION FROM %1.MvLease WHERE TBL=? AND RID=?").arg(m_schema));
    if (!st) return false;
    st->reset();
    st->bindText(0, table);
    st->bindInteger(1, rowId);
    const bool found = st->step() == 1;
    const qint64 session = found ? st->columnInt(0) : 0;
    // The session number is read out before this, as the reset ends the row. Resetting now rather
    // than at the next question keeps the statement from holding its read open.
    st->reset();
    // This session is ruled out by its number, because isSessionAlive answers true for it.
    return found && session != m_sessionId && isSessionAlive(session);
}

} // namespace mvdata
