#pragma once
// One connection to an open company: the company database as "main", the common tables
// attached as "common". Several processes may have the same company open: the databases run
// in WAL mode with a busy timeout, and every write is a short transaction. On a network share
// (or where the machine setting asks for it) they run with the rollback journal instead, which
// the processes of several hosts can share (see sharedfolder.h).
//
// Every SQL value is bound; table and column names come only from the program's table list.
#include "data/storage/leases.h"

#include <functional>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QHash>
#include <QObject>
#include <QDate>
#include <QVector>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace schema { struct Table; enum class Location; }
class QTemporaryDir;
namespace mv { class UserLock; }
struct sqlite3;
struct sqlite3_stmt;
typedef long long sqlite3_int64;

namespace mvdata {

// One stored value of a row, typed as SQLite holds it (no QVariant per field on the hot
// paths): an integer, a real, a text, bytes (kept as Latin-1 text) or NULL.
struct Cell {
    enum Kind : quint8 { Null, Integer, Real, Text, Blob };
    QString text;
    union {
        qint64 integer = 0;
        double real;
    };
    Kind kind = Null;

    Cell() = default;
    static Cell ofText(const QString &t)
    {
        Cell c;
        c.kind = Text;
        c.text = t.isNull() ? QStringLiteral("") : t;
        return c;
    }
    static Cell ofInteger(qint64 v)
    {
        Cell c;
        c.kind = Integer;
        c.integer = v;
        return c;
    }
    static Cell ofReal(double v)
    {
        Cell c;
        c.kind = Real;
        c.real = v;
        return c;
    }
    // A value already in stored form (see Filter::sqlValue).
    static Cell fromVariant(const QVariant &value);
    QVariant toVariant() const;
    // The value read as a number or a text, the way SQLite converts between them.
    qint64 toInteger() const;
    double toReal() const;
    QString toText() const;
};

// The texts of the row read last, by column: a text that repeats in the next row shares them.
struct TextCache {
    std::vector<std::string> bytes;   // keep their capacity from row to row
    QVector<QString> values;
    void resize(int n)
    {
        if (values.size() == n) return;
        values.resize(n);
        bytes.resize(size_t(n));
    }
    // The text of column c from its UTF-8 bytes.
    const QString &text(int c, const char *p, int len);
};

// A fresh id for a column layout of a dataset (record classes resolve their columns once per id).
quint64 NextLayoutId();

// The result columns of a statement as a dataset names them: the upper-case names, their
// positions by name and the layout's id, made once per statement and shared by every dataset
// that reads its rows (a lookup run once per stored voucher resolves nothing again).
struct ColumnLayout {
    QStringList names;
    QHash<QString, int> index;   // upper-case name -> position
    quint64 id = 0;
    std::vector<std::string> raw;   // the names as SQLite gives them, to notice a re-prepare
};

// A statement prepared directly on the connection's SQLite handle: the cursors' block reads
// and the record writes run through it, without a QVariant round trip per value in the
// driver. The SQL text is the same portable text the rest of the layer uses.
class SqlStatement {
public:
    SqlStatement(sqlite3 *db, sqlite3_stmt *stmt);
    ~SqlStatement();
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;

    // Ready for another run. Values stay bound until bound again (every run binds every
    // position, so nothing is cleared).
    void reset();
    // False for a text without a statement (blank or only a comment).
    bool isValid() const { return m_stmt != nullptr; }
    // True while stepped and not yet reset (a caller further up is walking its rows).
    bool isBusy() const;
    sqlite3_stmt *handle() const { return m_stmt; }
    // Binds a value in stored form (0-based position). Texts go to SQLite as UTF-8, from a
    // buffer of the position that is reused run after run.
    void bind(int index, const QVariant &value);
    void bind(int index, const Cell &value);
    void bindText(int index, QStringView text);
    void bindInteger(int index, qint64 value);
    void bindAll(const QVariantList &values, int from = 0);
    // One step: 1 a row, 0 done, -1 an error (errorCode / errorText).
    int step();
    // A whole statement without rows: reset, bind, step; true when it ran.
    bool run(const QVariantList &values);
    int columnCount() const;
    QVariant column(int index) const;
    qint64 columnInt(int index) const;
    Cell cell(int index) const;
    // Columns [from, from + n) into out. A text equal to the same column of the row read
    // before (cache) shares its string instead of making a new one.
    void readRow(int from, int n, Cell *out, TextCache *cache) const;
    // A text column as a string, shared with the same column of the row before when equal.
    QString text(int index, TextCache &cache, int slot) const;
    qint64 lastInsertRowId() const;
    // The layout of the result columns, made again only when they changed (a schema change
    // re-prepares the statement, and "SELECT *" may then name other columns).
    const ColumnLayout &columnLayout();
    int changes() const;
    int errorCode() const;
    QString errorText() const;

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt;
    std::vector<std::string> m_texts;   // UTF-8 of the bound texts, by position
    // The cell bound last at each position by bind(Cell) (Null kind with m_boundKnown false:
    // bound another way, or not yet): a row written after a row of the same table mostly
    // repeats its values (empty texts, zeros, the key), and SQLite keeps a binding across
    // resets, so a position already holding the value is not bound again.
    std::vector<Cell> m_bound;
    std::vector<bool> m_boundKnown;
    void forgetBound(int index)
    {
        if (size_t(index) < m_boundKnown.size()) m_boundKnown[size_t(index)] = false;
    }
    ColumnLayout m_layout;
};

// The current row of a cursor read in place from the statement it walks with (see
// Table::liveRow): positions are the dataset's field positions.
class LiveRow {
public:
    int type(int field) const;   // SQLITE_INTEGER, SQLITE_TEXT, ...
    qint64 integer(int field) const;
    QString text(int field) const;
    QDate date(int field) const;   // invalid when the text is not a date
    Cell cell(int field) const;

private:
    friend class Table;
    SqlStatement *m_statement = nullptr;
    mutable TextCache m_cache;
};

// A cursor that may keep a statement stepped on its current row between calls. Such a
// statement holds the connection's read snapshot: before a write transaction, when the
// connection closes, and when control returns to the event loop, the database parks every
// one (the cursor keeps its current row in memory and goes on from its key later).
class LiveCursor {
public:
    // drop: the statement is finalized too (the connection closes or its rules change).
    virtual void park(bool drop) = 0;

protected:
    ~LiveCursor() = default;
};

// What went wrong in the data layer, for callers that decide on the kind of failure.
enum class DataErrorKind {
    None,
    NotOpen,        // the dataset or the database is not open
    NotEditing,     // a field was set or a row posted outside edit or insert state
    NoCurrentRow,   // the dataset has no rows
    RowLocked,      // another live session holds the row's lease
    RowGone,        // the row was deleted by someone else
    RowChanged,     // the row is stored with other values than it was read with
    RowRemade,      // the row was deleted by someone else and a record of the same key stored
                    // anew, a row of another identity (row id) than the one read
    Constraint,     // a unique key (for example the voucher key) would be stored twice
    Busy,           // the database stayed locked by another process beyond the busy timeout
    ReadOnly,       // a write refused as read-only by the database or the file system
    NoLocks,        // a write refused because the company was opened read-only (its folder's
                    // locks fail, or its data is newer than the program), or no consistent copy
                    // could be read without locks; the text names the folder and why
    OtherJournal,   // another session has the database in the journal mode this folder cannot use
    Io,             // the disk or the share failed a read or write of the file (I/O error, full
                    // disk, a file gone); the text names the company folder
    UnknownField,   // a column name that the table does not have
    Sql             // any other database error
};

struct DataError {
    DataErrorKind kind = DataErrorKind::None;
    QString text;
    bool isError() const { return kind != DataErrorKind::None; }
};

class CompanyDatabase {
public:
    CompanyDatabase();
    ~CompanyDatabase();
    CompanyDatabase(const CompanyDatabase &) = delete;
    CompanyDatabase &operator=(const CompanyDatabase &) = delete;

    // Opens the company database file (never creates it) and, when commonPath is not empty,
    // attaches the common database as "common". The Hungarian collation "HU" and the
    // functions MV_UPPER, MV_LEFT and the program's own LIKE are registered on the connection. False with lastError() when a file
    // is missing or is not a database.
    // The company's folder decides the journal: a database in WAL mode is switched to the
    // rollback journal on a share (its log checkpointed first) and back on a local disk, but
    // only while no other session has it; while another has it in WAL mode a share refuses it
    // (DataErrorKind::OtherJournal). A program switching it at this moment is waited for (up to
    // the write wait), and the database is then opened in the journal it left.
    // Where locks fail (lockCheck() ReadOnly) the files of the folder are never written, nor
    // even opened by SQLite: a private copy of each database is taken while nobody writes it (no
    // journal or log beside it, and the file unchanged from before the copy to after it) and
    // read instead, the data as it stood at opening. Where no such copy can be had within the
    // write wait (a log of a program that keeps it in WAL mode, a journal that stays), the
    // opening is refused (DataErrorKind::NoLocks) and nothing of the folder is touched.
    bool open(const QString &companyPath, const QString &commonPath);
    // Opens or creates a database file alone (template building, new databases).
    bool openOrCreate(const QString &path);
    // How the locks of the open databases' folders behave (the weaker of the two folders).
    const LockCheck &lockCheck() const { return m_lockCheck; }
    // The lock file beside a database file ("Mirovan.lock" beside "Mirovan.db").
    static QString lockPathOf(const QString &databasePath);
    // SQLite opens a database's companion files (its rollback journal, its WAL and the WAL's
    // index) as it finds them: a pipe there holds the opening in the check for a hot journal,
    // a device or a folder would be read or written as the database's own. The program's lock
    // file beside it is held to the same rule: a link there would be followed and its target
    // created. The database file itself must be a plain file (or missing, for a new one) reached
    // through no link from the data root: SQLite would follow the link and make its companions
    // beside the target. Empty when each is missing or a plain file; otherwise the text that
    // says what stands where.
    static QString companionFileProblem(const QString &databasePath);
    void close();
    bool isOpen() const;

    QString companyPath() const { return m_companyPath; }
    QString commonPath() const { return m_commonPath; }
    bool hasCommon() const { return !m_commonPath.isEmpty(); }
    QSqlDatabase connection() const;
    // The SQLite handle under the connection (statements, functions and the backup API that
    // QtSql does not offer); nullptr when closed.
    sqlite3 *handle() const;
    QString connectionName() const { return m_connectionName; }

    // A company whose data is newer than the program is opened read-only: every write of
    // the layer is refused with DataErrorKind::NoLocks, whose text names the folder and why
    // (`why`, or the reason the folder's locks fail).
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly, const QString &why = QString());
    // The error of a write refused because the company is read-only: the folder and why.
    DataError readOnlyError() const;

    // The schema name that holds a table of the program's list: "main" or "common"
    // ("temp" for work tables).
    static QString schemaNameOf(const schema::Table &table);
    // "main.BizonylatFej", "common.Orszagok".
    static QString qualifiedName(const schema::Table &table);
    // Whether the table exists in its database.
    bool tableExists(const schema::Table &table);
    // Every table of a database with its column names (upper case), by table name (upper
    // case); one query for all.
    QHash<QString, QStringList> tableColumns(const QString &schemaName);
    // The record's column names of an existing table (upper case), in their stored order: the
    // row identity (schema::RowIdentityColumn) is none of them, so a copy by these columns gives
    // every row it makes a row id of its own.
    QStringList columnsOf(const QString &schemaName, const QString &tableName);

    // Runs one statement with bound values. False with lastError().
    bool exec(const QString &sql, const QVariantList &binds = {});
    // The first column of the first row, or an invalid value (ok false on an error).
    QVariant scalar(const QString &sql, const QVariantList &binds = {}, bool *ok = nullptr);
    // A prepared statement kept for the connection's lifetime (reused by the cursors and
    // record writes). The returned query is reset; bind and exec it, then finish() it.
    QSqlQuery &prepared(const QString &sql, bool *ok = nullptr);

    // A statement on the SQLite handle, prepared once per connection and kept; reset before
    // use. nullptr (lastError) when it does not prepare.
    SqlStatement *statement(const QString &sql);
    // Changes at every open and close: statements taken before are gone.
    quint64 generation() const { return m_generation; }
    // The error of a failed statement.
    DataError errorOf(const SqlStatement &statement) const;
    // A statement of the caller's own, not shared with other cursors (nullptr with lastError
    // when it does not prepare); it must be deleted before the connection closes (see
    // LiveCursor::park).
    std::unique_ptr<SqlStatement> ownStatement(const QString &sql);

    // The change epoch of a table (its name in any case): it changes whenever a row of it may
    // have changed on this connection (a row of it written, any transaction or savepoint
    // rolled back), so a cursor's row read before is read again. The counter lives as long as
    // this object.
    const quint64 *changeCounter(const QString &tableName);
    // What tells whether the company's own tables (main) were written since: the commits of
    // every other connection (SQLite's data version of main) and every row this connection
    // changed in any table. Two marks alike, both taken outside a transaction or the second
    // inside a write, mean that no row of main changed in between; a null mark (not open, or
    // taken inside a transaction, whose own changes may still be rolled back) proves nothing.
    struct ChangeMark {
        const sqlite3 *connection = nullptr;
        quint64 generation = 0;
        qint64 dataVersion = 0, ownChanges = 0;
        bool isNull() const { return !connection; }
        bool operator==(const ChangeMark &) const = default;
    };
    // The mark of now; `outsideTransaction` asks for one only while no transaction is open
    // (a read the mark is to vouch for sees committed rows only).
    ChangeMark changeMark(bool outsideTransaction);
    // Cursors holding a statement of their own register while they hold it.
    void addLiveCursor(LiveCursor *cursor);
    void removeLiveCursor(LiveCursor *cursor);
    // A cursor left its statement stepped: it is parked when control returns to the event
    // loop at the latest.
    void noteLive();
    // Parks every registered cursor (drop: finalizes their statements).
    void parkLiveCursors(bool drop);
    // Before a write outside a transaction: cursors of this connection let go of their read
    // snapshot, so the write starts on the newest data.
    void beforeWrite()
    {
        if (m_depth == 0 && !m_liveCursors.empty()) parkLiveCursors(false);
    }

    // Transactions nest: the outermost is BEGIN IMMEDIATE ... COMMIT, inner ones savepoints.
    // Prefer the Transaction guard below.
    bool begin();
    bool commit();
    void rollback();
    int transactionDepth() const { return m_depth; }
    // The outermost transaction open now, unique in the process (0 outside one): what a write
    // reads of a table stays as read until the transaction ends or the table's change epoch
    // moves (no other connection writes while it is open).
    quint64 transactionSerial() const { return m_depth > 0 ? m_transactionSerial : 0; }

    // Row leases and sessions of the company database ("main") and of the common tables.
    LeaseRegistry *leases(const QString &schemaName);

    DataError lastError() const { return m_error; }
    void setError(DataErrorKind kind, const QString &text);
    void clearError() { m_error = {}; }
    // Classifies a failed query's error (busy, constraint, read-only, other).
    DataError errorOf(const QSqlQuery &query) const;
    DataError ioError(const QString &text) const;

    // Counts the statements run through exec/scalar/prepared since the connection opened
    // (benchmarks and diagnostics).
    qint64 statementCount() const { return m_statements; }
    void countStatement() { ++m_statements; }

    // Copies a database of the connection ("main" or "common") into a new file with the
    // online backup API (safe while others use it). False when the target exists.
    // The copy is taken in steps from one read of the source, so it is the database as it stood
    // when the copy began, whatever others store meanwhile; windows repaint between the steps
    // (and `betweenSteps` runs there, for tests).
    bool backupTo(const QString &targetPath, const QString &schemaName = QStringLiteral("main"),
                  const std::function<void()> &betweenSteps = {});

    // The directory of the database files.
    QString companyFolder() const;

    // How long a write transaction waits for another user's write to end before it is
    // refused as busy (process-wide; 30 s unless set).
    static int writeWaitMs();
    static void setWriteWaitMs(int ms);

    // Takes the company byte of a lock file (LeaseRegistry::CompanyLockOffset) in `mode`. A
    // program settling the journal holds it exclusively for a moment: while its switch byte is
    // held the taking waits (a wait window after a second, up to writeWaitMs()). False at once
    // when another holds the byte with no switch under way (a session, or the company in
    // exclusive use), and when the wait ends.
    static bool takeCompanyLock(LockFile &lock, LockFile::Mode mode);

    // The private copies of a read-only opening lie in a folder "mirovan-XXXXXX" of the temp
    // folder, held by the lock file ".inuse" in it while the program that made them runs.
    // Removes this user's copy folders whose program has ended without removing them (killed,
    // crashed); folders of other users, of running programs, and anything that is not a plain
    // folder with a plain lock file of this user are left alone. Returns how many were removed.
    static int removeStaleCopies();
    // What the temp folder has room for (bytes; negative when unknown): a seam for the tests
    // of a temp folder too small for the copies. Empty restores the real probe.
    using RoomProbe = std::function<qint64(const QString &folder)>;
    static void setTempRoomSeam(RoomProbe probe);

private:
    // How the connection reaches its file: as it is, made when missing, or as a private copy
    // that nothing changes (read without locks, its journal and log never looked for).
    enum class Access { ReadWrite, Create, Copy };
    bool openConnection(const QString &path, Access access);
    // Puts a database file into the journal its folder needs, before any connection of this
    // program reads it (a reader in WAL mode would keep the switch of another program out).
    bool settleJournal(const QString &path);
    // The journal the connection runs a database with ("main", "common") after the settling:
    // a share never runs on in WAL mode.
    bool checkJournal(const QString &schemaName, const QString &path);
    // The opening where locks fail: private copies of the databases, read only.
    bool openCopies(const QString &companyPath, const QString &commonPath);
    // Attaches the common database (its path or its private copy) and sets its sessions up.
    bool attachCommon(const QString &uri, const QString &commonPath);
    LockCheck m_lockCheck;
    std::unique_ptr<QTemporaryDir> m_copies;   // the private copies, while open
    std::unique_ptr<mv::UserLock> m_copiesInUse;  // held while the copies live (removeStaleCopies)
    // Which file each database opened for writing is (its device and inode at the opening): a
    // folder moved, renamed or removed under the open company leaves the connection on a file
    // that is no longer at the company's path, where a write would be lost. Every write
    // transaction looks at its begin and before its commit, and is refused (DataErrorKind::Io,
    // the folder named) when a file is not in place.
    struct FileIdentity {
        QString path;
        quint64 device = 0;
        quint64 inode = 0;
    };
    std::vector<FileIdentity> m_identities;
    void recordIdentity(const QString &path);
    bool filesInPlace();
    // BEGIN IMMEDIATE, waiting for the write lock up to writeWaitMs().
    bool beginWrite();
    bool execWaitingForWrite(const QString &sql);
    // exec() through a statement kept prepared for the connection (the savepoints of nested
    // transactions too: their names repeat with the depth), or prepared for this run only.
    bool execKept(const QString &sql, const QVariantList &binds = {});
    bool execOnce(const QString &sql, const QVariantList &binds = {});
    // After a write: a whole table emptied without the update hook marks every table changed.
    void noteChanges();
    bool m_waitingForWrite = false;
    bool configure();
    bool registerCollation();

    QString m_connectionName;
    sqlite3 *m_handle = nullptr;
    QString m_companyPath;
    QString m_commonPath;
    bool m_readOnly = false;
    QString m_readOnlyWhy;   // why the company was opened read-only, as the user is told
    int m_depth = 0;
    quint64 m_transactionSerial = 0;
    bool m_rollbackOnly = false;
    DataError m_error;
    qint64 m_statements = 0;
    std::unordered_map<std::string, std::unique_ptr<QSqlQuery>> m_prepared;
    QHash<QString, SqlStatement *> m_cachedStatements;
    quint64 m_generation = 0;
    void dropStatements();
    // Change epochs by upper-case table name (elements keep their addresses), the table the
    // update hook met last, and the rows it has met.
    std::unordered_map<std::string, quint64> m_tableChanges;
    std::string m_lastHookTable;
    quint64 *m_lastHookCounter = nullptr;
    qint64 m_hookedRows = 0, m_hookedRowsSeen = 0;
    void changedEverywhere();
    static void onRollback(void *self);
    static void onUpdate(void *self, int, const char *, const char *, sqlite3_int64);
    qint64 m_changesSeen = 0;   // SQLite's count of rows written, when exec() last looked
    std::vector<LiveCursor *> m_liveCursors;
    bool m_parkPending = false;
    std::unique_ptr<QObject> m_parkContext;   // the pending park dies with the database
    std::unique_ptr<LeaseRegistry> m_mainLeases;
    std::unique_ptr<LeaseRegistry> m_commonLeases;
};

// One write transaction (nested ones become savepoints). Rolls back unless committed.
class Transaction {
public:
    explicit Transaction(CompanyDatabase &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    // False when the transaction could not begin (busy, read-only, closed).
    bool isActive() const { return m_active; }
    bool commit();
    void rollback();

private:
    CompanyDatabase &m_db;
    bool m_active = false;
};

// Database values of the column kinds: dates are 'YYYY-MM-DD' text, money is an integer of
// ten-thousandths, Booleans are 0/1.
QString dateToSql(const class QDate &date);
QDate dateFromSql(const QVariant &value);
QDate dateFromText(QStringView text);

} // namespace mvdata
