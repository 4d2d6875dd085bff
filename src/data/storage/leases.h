#pragma once
// Sessions and row leases of one database (the company database or the common tables).
//
// Every process that opens a company registers a session in the database and holds a lock
// on a byte of the database's lock file for as long as the session lives; the operating
// system drops that lock when the process ends, however it ends. A row in edit state is
// leased to the session in the lease table, which every other process sees. A lease whose
// session no longer holds its lock byte belongs to a dead process and is cleared.
//
// Byte 0 of the company's lock file is the company lock: every open session holds it
// shared; exclusive mode takes it exclusively.
#include <QString>
#include <QtGlobal>

#include <functional>

class QSqlDatabase;

namespace mvdata {

class CompanyDatabase;

// A lock file with open-file-description byte locks (released by the system when the
// process dies; independent between two opens in the same process).
class LockFile {
public:
    LockFile() = default;
    ~LockFile();
    LockFile(const LockFile &) = delete;
    LockFile &operator=(const LockFile &) = delete;

    bool open(const QString &path);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    QString path() const { return m_path; }

    enum class Mode { Unlock, Shared, Exclusive };
    // Non-blocking: false when another holder conflicts (lastErrno() EAGAIN or EACCES) or the
    // system cannot lock (ENOLCK and the like).
    bool lock(qint64 offset, Mode mode);
    // Whether some other open of the file holds a lock on that byte.
    bool isLockedByOther(qint64 offset, Mode probe = Mode::Exclusive) const;
    // Whether some other open of the file holds a lock on any of its bytes from `from` on.
    bool isAnyLockedByOther(qint64 from = 0) const;
    // The error number of the last failed lock call.
    int lastErrno() const { return m_errno; }

    // Tests make the lock calls on a lock file fail with an error number (ENOLCK) here; 0
    // lets the call through. An empty function removes it.
    using FailureSeam = std::function<int(const QString &lockPath)>;
    static void setFailureSeam(FailureSeam seam);

private:
    // One fcntl lock call on the file (fl: a struct flock), through the failure seam.
    bool control(int command, void *fl) const;
    int m_fd = -1;
    QString m_path;
    mutable int m_errno = 0;
};

// Whether the byte locks of a lock file keep the sessions of several workstations apart.
struct LockCheck {
    enum Result {
        Shared,          // a lock taken through one open is seen through another
        ExclusiveOnly,   // locks work, but only on this host: the company is for this program alone
        ReadOnly         // locks fail: nothing can be kept apart, nothing is written
    };
    Result result = Shared;
    QString reason;   // for the two others: why, in the user's words
};
// Probes the lock file (made when missing) with two opens of it and reads the mount's options.
LockCheck checkLocks(const QString &lockPath);

class LeaseRegistry {
public:
    // schemaName: "main" or "common"; lockFilePath: the database's lock file.
    LeaseRegistry(CompanyDatabase *db, const QString &schemaName, const QString &lockFilePath);
    ~LeaseRegistry();

    // Creates the session and lease tables when missing, registers this session and takes
    // its lock byte; clears sessions and leases of dead processes. With holdCompanyLock the
    // company lock is taken shared first (false when a session holds it exclusively).
    bool start(const QString &userName, bool holdCompanyLock = false);
    // Releases this session's leases and registration.
    void stop();
    bool isStarted() const { return m_sessionId > 0; }
    qint64 sessionId() const { return m_sessionId; }
    LockFile &lockFile() { return m_lock; }

    // Takes the lease of a row for this session. False (with the database's error set to
    // RowLocked) when a live session of another process or connection holds it; a lease of
    // a dead session is taken over. Taking a lease this session already holds succeeds.
    bool acquire(const QString &table, qint64 rowId);
    void release(const QString &table, qint64 rowId);
    // Drops every lease of this session.
    void releaseAll();
    // Whether another live session holds a lease on the row.
    bool heldByOther(const QString &table, qint64 rowId);
    // Removes sessions (and their leases) whose process is gone. Returns how many.
    int clearDeadSessions();
    // Whether a registered session is alive (this session counts as alive).
    bool isSessionAlive(qint64 sessionId) const;
    // The number of live sessions other than this one.
    int otherLiveSessions();

    // SQL of the two tables, created with CREATE TABLE IF NOT EXISTS.
    static QStringList createSql(const QString &schemaName);

    // Lock byte of a session in the lock file.
    static qint64 sessionOffset(qint64 sessionId) { return 16 + sessionId; }
    static constexpr qint64 CompanyLockOffset = 0;
    // The byte the lock probe takes for a moment.
    static constexpr qint64 ProbeOffset = 8;
    // The byte a program settling the journal mode holds for as long as it holds the company
    // byte exclusively (taken before it, let go after it): a session on its way in that finds
    // the company byte taken while this one is held waits, as the holder only looks or switches.
    static constexpr qint64 SwitchOffset = 9;

private:
    CompanyDatabase *m_db;
    QString m_schema;
    QString m_lockPath;
    LockFile m_lock;
    qint64 m_sessionId = 0;
};

} // namespace mvdata
