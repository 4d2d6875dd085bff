#pragma once
// One write of the books (a voucher store, a template store, a bulk correction): a transaction
// of the company database and the event notes the write sends. The notes are held back until
// the transaction commits, so plug-ins never hear of a change that was rolled back; a write
// nested in an enclosing one (a savepoint) sends its notes when the enclosing write commits.
//
// Messages about a failed write are shown after the transaction has ended, never while the
// database is held.
#include "data/storage/database.h"
#include "shell/notifier.h"
#include "shell/rights.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>
#include <map>
#include <optional>

namespace mvdata { class Table; }

// What a write of the books changes: a change of the company's data, or of a register's row.
// Every write says it, so none can be opened without the question of the level it needs (from
// the one rights table) and of the read-only opening.
class TWriteChange {
public:
    TWriteChange(TDataChange change) : m_level(RequiredRightsLevel(change)) {}
    TWriteChange(TRegister reg, TRegisterChange change) : m_level(RequiredRightsLevel(reg, change)) {}
    int level() const { return m_level; }

private:
    int m_level;
};

struct TChangeRefusal;
struct TWriteResult;

class TWriteOperation {
public:
    // How a write nested in an enclosing one keeps its own rows.
    enum class Nesting {
        Savepoint,       // a savepoint: a failure undoes only this write's rows
        JoinEnclosing    // no savepoint (which copies every page the write touches): the write
                         // must leave nothing behind when it fails, or the enclosing write must
                         // roll back whole; a failed statement undoes itself in any case
    };
    // Asks the question of `change` first (the read-only opening, then the user's level): a
    // refused change begins no transaction and keeps its refusal (refusal(), failure()). A write
    // nested in an enclosing write asks nothing when the enclosing write's change needed at
    // least the level this one needs; one that needs more is asked.
    TWriteOperation(mvdata::CompanyDatabase &db, TWriteChange change, Nesting nesting = Nesting::Savepoint);
    // Rolls back unless committed; held notes are dropped.
    ~TWriteOperation();
    TWriteOperation(const TWriteOperation &) = delete;
    TWriteOperation &operator=(const TWriteOperation &) = delete;

    // False when the change was refused or the transaction could not begin (database busy,
    // read-only, closed).
    bool isActive() const
    {
        if (m_refused) return false;
        return m_tx ? m_tx->isActive() : m_db.transactionDepth() > 0;
    }
    // The refusal of the change (message 0 when granted).
    const TChangeRefusal &refusal() const { return *m_refusal; }
    // Asks, inside the active write, the question of a further change the write turns out to
    // make once it has read what it changes (an edit that reverses the voucher it replaces, a
    // run's replacement of a voucher it did not make): nothing when the level this write holds
    // (its change's, or the enclosing write's) covers it; otherwise the user's level is asked.
    // False, with the refusal (9905 with the level) in `result`, when refused: the write then
    // stores nothing.
    bool alsoMakes(TWriteChange change, TWriteResult &result);
    // Why the write is not active, as a write failure: the refused change (9905 with the level,
    // 9013 naming the folder), else the database's last error.
    TWriteResult failure() const;
    // Queues an event note (cut to the notifier's 255 characters).
    void note(const QString &text);
    // Commits, then sends the queued notes in order. False (everything rolled back, no note
    // sent) when the commit failed.
    bool commit();
    void rollback();

private:
    void release();

    mvdata::CompanyDatabase &m_db;
    std::optional<mvdata::Transaction> m_tx;   // none when joined to the enclosing write
    std::unique_ptr<TNotifyInterface::NoteBatch> m_notes;
    std::unique_ptr<TChangeRefusal> m_refusal;
    bool m_refused = false;
    int m_level = 0;            // the level this write holds: its change's, or the enclosing write's
    bool m_outermost = false;   // this write granted the change the writes nested in it rely on
};

// Why a write of the books failed, as far as the user is told.
enum class TWriteFailure {
    None,
    NoTables,      // a table the write needs was not given or is not open
    KeyTaken,      // the key (a voucher key, a template code) is already stored
    Locked,        // another user has one of the rows in edit
    PeriodClosed,  // the voucher's date lies in a month closed in the period locks
    VoucherLocked, // the voucher carries a lock date (changing or deleting it is refused)
    Busy,          // other users kept the database written beyond the write wait
    Io,            // the disk or the share failed the write (lost connection, full disk)
    NoLocks,       // the company was opened read-only: its folder's locks fail, or its data is newer
    NoNumber,      // no automatic number could be formed (the journal is missing)
    FiledPeriod,   // the voucher falls in a period whose final VAT return is filed, not accepted
    Referenced,    // a live voucher would be left referring to a reversed or deleted one (2027)
    Changed,       // the row is no longer as the user saw it when asked (another desk changed it)
    Rights,        // the user's level is below the level the change needs (9905, the level in rightsDetail)
    Database       // any other refusal of the database (read-only, a refused statement)
};

// The failure kind of a data-layer error.
TWriteFailure WriteFailureOf(const mvdata::DataError &error);

// How a write ended.
struct TWriteResult {
    TWriteFailure failure = TWriteFailure::None;
    mvdata::DataError error;
    QString rightsDetail;   // the level's requirement of a Rights refusal
    bool ok() const { return failure == TWriteFailure::None; }
    // Records a refusal of the database. A constraint counts as a taken key only on the write
    // that carries the key (keyWrite); elsewhere it is a refusal like any other.
    void fail(const mvdata::DataError &e, bool keyWrite = false);
};

// Runs `work` as one write of the books: in its own transaction (a savepoint inside an
// enclosing one), its notes sent after the commit. The edit state of editTable (a row this
// program leased with BeginEdit and is about to replace) is given up inside the transaction;
// when the write fails everything is rolled back, the cursors are put back where they stood
// and the edit state (with its lease) is taken again.
// With Nesting::JoinEnclosing inside an enclosing write, no savepoint is taken (see there).
// The write asks the question of `change` (see TWriteOperation): a refused one runs no work and
// hands the refusal back.
TWriteResult RunWrite(mvdata::CompanyDatabase &db, TWriteChange change, mvdata::Table *editTable,
                      std::initializer_list<mvdata::Table *> cursors,
                      const std::function<bool(TWriteOperation &, TWriteResult &)> &work,
                      TWriteOperation::Nesting nesting = TWriteOperation::Nesting::Savepoint);
// The message number of a failure: 2025 for a taken voucher number, 9001 for a row in edit by
// another user, 9905 for a level below the change's, 3151 for a closed month, 2014 for a locked voucher, 9011 for a database other
// users kept busy, 9007 for a disk or share that failed the write, 9013 for a company opened
// read-only (its folder's locks fail, or its data is newer; the detail names the folder and why), 2101 for a number that could not
// be formed, 9005 for any other refusal; 0 for none. KeyTaken of a non-voucher key gives
// `keyTakenMessage` instead of 2025 when given.
int WriteFailureMessageNo(TWriteFailure failure, int keyTakenMessage = 2025);
// Shows the message of a failure (WriteFailureMessageNo) with `detail`.
void ShowWriteFailure(TWriteFailure failure, const QString &detail = QString(), int keyTakenMessage = 2025);

// The detail of message 9005 for a write refused because what it was asked on is no longer so
// (Changed): "(<what>: <key> - a kérdés óta egy másik munkahelyen <what happened>; nem
// változott semmi.)", the record named as the user was asked about it. What happened is told
// by `how`: "módosították" (RowChanged), "törölték, majd újra felvették" (RowRemade: deleted
// and stored anew under its key), else "törölték".
QString ChangedSinceQuestionDetail(const QString &what, const QString &key, mvdata::DataErrorKind how);
// The same for a refused row write, told by the kind of its error.
QString ChangedSinceQuestionDetail(const QString &what, const QString &key, const TWriteResult &result);
// The detail of message 9002 (gone) or 9005 (changed) for a record picked, edited or viewed
// that no longer stands as the list showed it: "(<what>: <key> - a lista olvasása óta egy
// másik munkahelyen <what happened>; nem történt semmi.)", what happened as above.
QString ChangedSinceListedDetail(const QString &what, const QString &key, mvdata::DataErrorKind how);

// How a failed write is told: its message number and detail. A failure of the database itself
// (a failed disk, whose reason names the company folder, or any other refusal) carries the
// database's reason in brackets; a refusal the user can put right carries `refusalDetail`
// (the voucher key, the journal).
struct TWriteFailureMessage {
    int number = 0;
    QString detail;
    // The catalogue text followed by the detail, as a log line says it.
    QString text() const;
};
TWriteFailureMessage WriteFailureMessage(const TWriteResult &result, const QString &refusalDetail = QString(),
                                         int keyTakenMessage = 2025);
// Shows WriteFailureMessage(result, ...): every store path tells a failed write through here.
void ShowWriteFailure(const TWriteResult &result, const QString &refusalDetail = QString(), int keyTakenMessage = 2025);

// The one check every change of an open company makes first, before it reads or writes
// anything of the company's data or of the files in its folder: true when the company was
// opened read-only (its folder's locks fail, or its data is newer than the program), and then,
// unless quiet, the refusal is shown at once: 9013 naming the folder and why it is read-only.
// `result`, when given, receives the refusal. False (nothing shown) for a writable company and
// when no company is open.
bool RefuseReadOnlyCompany(mvdata::CompanyDatabase &db, bool quiet = false, TWriteResult *result = nullptr);
// The same for the company open in the application context.
bool RefuseReadOnlyCompany(bool quiet = false, TWriteResult *result = nullptr);
// Whether `path` lies in the folder of an open company that is read-only: what is only
// remembered there for the user (a folder made ahead, the last list) is skipped without a word.
bool InReadOnlyCompanyFolder(const QString &path);

// The one question every change of the open company's data asks first, before it reads or
// writes anything of the books, the registers or the files in the company's folder: the
// read-only state of the opening (9013 naming the folder and why) and then the logged-in
// user's level against the level the change needs (9905 with the level's detail, from the one
// table RequiredRightsLevel). At most one refusal. `write` carries the read-only refusal as a
// write failure for the calls that hand write failures back.
struct TChangeRefusal {
    int message = 0;
    QString detail;
    TWriteResult write;
    bool refused() const { return message != 0; }
    bool readOnly() const { return message != 0 && !write.ok(); }
    // The catalogue text followed by the detail, as a log line or a result window says it.
    QString text() const;
};
TChangeRefusal CompanyChangeRefusal(mvdata::CompanyDatabase &db, TDataChange change);
// The same for the company open in the application context (rights alone when none is open).
TChangeRefusal CompanyChangeRefusal(TDataChange change);
// Asks CompanyChangeRefusal and, unless quiet, shows the refusal at once. True when refused;
// `refusal`, when given, receives it.
bool RefuseCompanyChange(mvdata::CompanyDatabase &db, TDataChange change, bool quiet = false,
                         TChangeRefusal *refusal = nullptr);
bool RefuseCompanyChange(TDataChange change, bool quiet = false, TChangeRefusal *refusal = nullptr);
// The same question for a change of a register's row (the level from the register's table).
TChangeRefusal RegisterChangeRefusal(mvdata::CompanyDatabase &db, TRegister reg, TRegisterChange change);
bool RefuseRegisterChange(mvdata::CompanyDatabase &db, TRegister reg, TRegisterChange change, bool quiet = false,
                          TChangeRefusal *refusal = nullptr);
// The same for the company open in the application context (rights alone when none is open).
TChangeRefusal RegisterChangeRefusal(TRegister reg, TRegisterChange change);
bool RefuseRegisterChange(TRegister reg, TRegisterChange change, bool quiet = false, TChangeRefusal *refusal = nullptr);
// The question of a save, remove, rename or folder made at `path` that makes `change`: when the
// path lies in the open company's folder, CompanyChangeRefusal(change) (the read-only opening,
// then the user's level); nothing is refused elsewhere. Not shown: the refusal goes into
// *refusal when given, for the caller that tells it.
bool RefusedInCompanyFolder(const QString &path, TDataChange change, TChangeRefusal *refusal = nullptr);
