/*
 * Makes changes to a company database as guarded units: the right to make the change is asked
 * first, then a transaction is opened or an enclosing one joined, and event notes are held back
 * until the commit. RunWrite puts this sequence around a caller's work and returns cursors to
 * their places when it fails. Failures travel as a TWriteResult, turned from a database error into
 * a failure kind, then into a message number and detail. The later functions ask the same refusal
 * question without writing. Nested writes on a thread share the level granted to the outermost
 * one, which gives it back when it ends.
 */
#include "data/writeoperation.h"

#include "data/companyquery.h"
#include "data/dgear.h"
#include "data/storage/table.h"

#include "shell/appcontext.h"
#include "shell/messagecatalogue.h"
#include "shell/messages.h"

#include <QDir>
#include <QFileInfo>

using namespace mvdata;

namespace {
TChangeRefusal changeRefusal(CompanyDatabase *db, int level);

// The level granted to the outermost write open on each database: the writes nested in it ask
// nothing more up to that level. A database is used on one thread.
std::map<const CompanyDatabase *, int> &grantedLevels()
{
    // Thread-local, so the map needs no lock. The key is the database's address, so an entry must
    // not outlive its write: release() erases it.
    thread_local std::map<const CompanyDatabase *, int> levels;
    return levels;
}
} // namespace

// A refused write returns before any transaction or note batch exists, so callers must ask
// isActive() before working and take the reason from failure().
TWriteOperation::TWriteOperation(CompanyDatabase &db, TWriteChange change, Nesting nesting)
    : m_db(db), m_refusal(std::make_unique<TChangeRefusal>())
{
    const auto granted = grantedLevels().find(&db);
    // An entry counts only while a transaction is open. With level 2 granted outside, a nested
    // write needing 1 or 2 is covered, while one needing 3 asks for itself.
    const bool covered = db.transactionDepth() > 0 && granted != grantedLevels().end() && change.level() <= granted->second;
    if (!covered) {
        *m_refusal = changeRefusal(&db, change.level());
        if (m_refusal->refused()) {
            m_refused = true;
            return;
        }
    }
    // A covered write takes the outer level rather than its own lower one: nested level 1 inside a
    // granted 3 gets 3, so alsoMakes() lets changes up to 3 through without asking.
    m_level = covered ? granted->second : change.level();
    // Joining needs an enclosing write; alone the write is a transaction of its own.
    if (nesting == Nesting::Savepoint || db.transactionDepth() == 0) m_tx.emplace(db);
    // Only the first write records its level. A nested write granted more keeps that in its own
    // m_level: with 1 outside and 2 granted inside, the next nested write needing 2 asks again.
    if (granted == grantedLevels().end() && isActive()) {
        grantedLevels()[&db] = change.level();
        m_outermost = true;
    }
    if (TNonVisualComponents *nv = appContext().nonVisualComponents)
        m_notes = std::make_unique<TNotifyInterface::NoteBatch>(nv->EventPath);
}

TWriteOperation::~TWriteOperation()
{
    // The notes go first (dropped), then the transaction rolls back if still open.
    m_notes.reset();
    // Does nothing when commit() or rollback() already gave the level back. An open m_tx is rolled
    // back by its own destructor, after this body.
    release();
}

void TWriteOperation::release()
{
    if (!m_outermost) return;
    grantedLevels().erase(&m_db);
    m_outermost = false;
}

namespace {
// A refused change as a write failure: the read-only opening's, or the level's (9905).
TWriteResult refusalAsFailure(const TChangeRefusal &refusal)
{
    // The read-only refusal already holds a complete write result. A rights refusal has only a
    // message and a text; the text is kept, and the number comes back later from the Rights kind.
    if (refusal.readOnly()) return refusal.write;
    TWriteResult result;
    result.failure = TWriteFailure::Rights;
    result.rightsDetail = refusal.detail;
    return result;
}
} // namespace

// A refusal is answered from the stored reply, since no transaction was begun. Otherwise the
// database's last error is read at the time of the call, so ask before using the database further.
TWriteResult TWriteOperation::failure() const
{
    if (m_refused) return refusalAsFailure(*m_refusal);
    TWriteResult result;
    result.fail(m_db.lastError());
    return result;
}

// Widens the running write to a further kind of change. On false, result holds the reason and the
// write stays open at its former level; the caller must give up the work, as by returning false to
// RunWrite.
bool TWriteOperation::alsoMakes(TWriteChange change, TWriteResult &result)
{
    if (!isActive()) {
        result = failure();
        return false;
    }
    if (change.level() <= m_level) return true;
    const TChangeRefusal refusal = changeRefusal(&m_db, change.level());
    if (refusal.refused()) {
        result = refusalAsFailure(refusal);
        return false;
    }
    m_level = change.level();
    return true;
}

void TWriteOperation::note(const QString &text)
{
    CastEventNote(text.left(TNotifyInterface::MaxNoteLength));
}

// The database commits before the notes, so that no note tells of a change that was not stored. A
// joined write has no m_tx: true then means only that its part is done, and the enclosing
// transaction still decides whether it lasts.
bool TWriteOperation::commit()
{
    if (!isActive() || (m_tx && !m_tx->commit())) {
        m_notes.reset();
        // A failed commit may leave the transaction open; the level is then kept until rollback()
        // or the destructor.
        if (m_tx && !m_tx->isActive()) release();
        return false;
    }
    if (m_tx) release();
    if (m_notes) m_notes->commit();
    m_notes.reset();
    return true;
}

// A joined write can undo nothing here and only drops its notes, so its failure must reach the
// enclosing write, which has to roll back.
void TWriteOperation::rollback()
{
    m_notes.reset();
    if (m_tx) m_tx->rollback();
    if (m_tx) release();
}

TWriteFailure WriteFailureOf(const DataError &error)
{
    switch (error.kind) {
    case DataErrorKind::None: return TWriteFailure::None;
    case DataErrorKind::Constraint: return TWriteFailure::KeyTaken;
    case DataErrorKind::RowLocked: return TWriteFailure::Locked;
    case DataErrorKind::NotOpen: return TWriteFailure::NoTables;
    case DataErrorKind::Busy: return TWriteFailure::Busy;
    case DataErrorKind::Io: return TWriteFailure::Io;
    case DataErrorKind::NoLocks: return TWriteFailure::NoLocks;
    // These three are one failure to the caller; the exact kind stays in TWriteResult::error,
    // where the changed-since texts find it.
    case DataErrorKind::RowGone:
    case DataErrorKind::RowRemade:
    case DataErrorKind::RowChanged: return TWriteFailure::Changed;
    default: return TWriteFailure::Database;
    }
}

void TWriteResult::fail(const DataError &e, bool keyWrite)
{
    error = e;
    failure = WriteFailureOf(e);
    // A constraint error means a taken key only when the caller says the write could collide on
    // one; otherwise it becomes Database, shown as 9005. None becomes Database too, so a result
    // passed here never reads as a success.
    if (failure == TWriteFailure::None || (failure == TWriteFailure::KeyTaken && !keyWrite)) failure = TWriteFailure::Database;
}

namespace {
// Any kind other than RowChanged and RowRemade is worded as a deletion, so pass only the kinds of
// a changed row.
QString changedSinceDetail(const QString &what, const QString &key, const QString &since, DataErrorKind how, const QString &outcome)
{
    const QString happened = how == DataErrorKind::RowChanged ? QStringLiteral("módosították")
                           : how == DataErrorKind::RowRemade  ? QStringLiteral("törölték, majd újra felvették")
                                                              : QStringLiteral("törölték");
    return QStringLiteral("(%1: %2 - %3 egy másik munkahelyen %4; %5.)").arg(what, key, since, happened, outcome);
}
} // namespace

QString ChangedSinceQuestionDetail(const QString &what, const QString &key, DataErrorKind how)
{
    return changedSinceDetail(what, key, QStringLiteral("a kérdés óta"), how, QStringLiteral("nem változott semmi"));
}

QString ChangedSinceListedDetail(const QString &what, const QString &key, DataErrorKind how)
{
    return changedSinceDetail(what, key, QStringLiteral("a lista olvasása óta"), how, QStringLiteral("nem történt semmi"));
}

QString ChangedSinceQuestionDetail(const QString &what, const QString &key, const TWriteResult &result)
{
    return ChangedSinceQuestionDetail(what, key, result.error.kind);
}

namespace {

// Where cursors stood before a write, so a rolled-back write can put them back (a cursor may
// otherwise stand on a row the rollback removed, or be left in insert state).
class CursorMarks {
public:
    // Null and closed tables are accepted and get a mark without a position.
    explicit CursorMarks(std::initializer_list<Table *> tables)
    {
        for (Table *t : tables) {
            Mark m{t, {}, false};
            if (t && t->isActive() && t->hasCurrentRow()) {
                m.bookmark = t->bookmark();
                m.had = true;
            }
            m_marks.push_back(m);
        }
    }
    void restore()
    {
        for (const Mark &m : m_marks) {
            if (!m.table || !m.table->isActive()) continue;
            // Cancelled first, so that nothing half entered is pending when the cursor moves.
            if (m.table->state() == DataSetState::Edit || m.table->state() == DataSetState::Insert) m.table->cancel();
            // Without a marked row, or when it can't be found again, the cursor goes to the first
            // row.
            if (!(m.had && m.table->gotoBookmark(m.bookmark))) m.table->first();
        }
    }

private:
    struct Mark {
        Table *table;
        Bookmark bookmark;
        bool had;
    };
    std::vector<Mark> m_marks;
};

} // namespace

// An ok result comes only after a successful commit. The work returns false to give up and may put
// its reason in result.
TWriteResult RunWrite(CompanyDatabase &db, TWriteChange change, Table *editTable, std::initializer_list<Table *> cursors,
                      const std::function<bool(TWriteOperation &, TWriteResult &)> &work, TWriteOperation::Nesting nesting)
{
    TWriteResult result;
    // Marked before the edit is cancelled and the work moves anything. The position of editTable
    // is restored only if it is listed among the cursors too.
    CursorMarks marks(cursors);
    const bool wasEditing = editTable && editTable->state() == DataSetState::Edit;
    {
        // The enclosing block ends the operation before the cursors are restored, so they are
        // placed on the rows left after its own rollback.
        TWriteOperation op(db, change, nesting);
        bool ok = op.isActive();
        if (!ok) result = op.failure();
        // The own lease goes with the rows it protects (a pending edit would otherwise be
        // posted); another user's lease refuses the delete inside this transaction.
        if (ok && wasEditing) editTable->cancel();
        if (ok) ok = work(op, result);
        if (ok && !op.commit()) {
            // Read before the rollback below, a further database call that could replace the last
            // error.
            result.fail(db.lastError());
            ok = false;
        }
        if (!ok) {
            op.rollback();
            // Work may return false without a reason; the result would then pass for a success.
            if (result.ok()) result.failure = TWriteFailure::Database;
        }
    }
    if (result.ok()) return result;
    marks.restore();
    // Takes the edit up again after the cancel; values typed before it do not come back.
    if (wasEditing) editTable->edit();
    return result;
}

// Zero means there is no message to show, and ShowWriteFailure then stays silent.
int WriteFailureMessageNo(TWriteFailure failure, int keyTakenMessage)
{
    switch (failure) {
    case TWriteFailure::None: return 0;
    case TWriteFailure::KeyTaken: return keyTakenMessage;
    case TWriteFailure::Locked: return 9001;
    case TWriteFailure::PeriodClosed: return 3151;
    case TWriteFailure::VoucherLocked: return 2014;
    case TWriteFailure::Busy: return 9011;
    case TWriteFailure::Io: return 9007;
    case TWriteFailure::NoLocks: return 9013;
    case TWriteFailure::NoNumber: return 2101;
    case TWriteFailure::Referenced: return 2027;
    case TWriteFailure::Rights: return 9905;
    case TWriteFailure::FiledPeriod: return 0;   // told in its own words, naming the return
    case TWriteFailure::Changed:
    case TWriteFailure::NoTables:
    case TWriteFailure::Database: return 9005;
    }
    return 9005;
}

void ShowWriteFailure(TWriteFailure failure, const QString &detail, int keyTakenMessage)
{
    if (const int number = WriteFailureMessageNo(failure, keyTakenMessage)) ShowMessageNo(number, detail);
}

QString TWriteFailureMessage::text() const
{
    const QString message = mv::MessageCatalogue::text(number);
    return detail.trimmed().isEmpty() ? message : message + u' ' + detail.trimmed();
}

TWriteFailureMessage WriteFailureMessage(const TWriteResult &result, const QString &refusalDetail, int keyTakenMessage)
{
    TWriteFailureMessage m;
    m.number = WriteFailureMessageNo(result.failure, keyTakenMessage);
    // The database's own failures say what the database said: for a disk, which folder.
    const bool technical = result.failure == TWriteFailure::Database || result.failure == TWriteFailure::NoTables
                           || result.failure == TWriteFailure::Io || result.failure == TWriteFailure::NoLocks;
    // Rights brings its own text, and technical failures prefer the database's: Io with the error
    // "disk full" gives 9007 and "(disk full)". Locked gives 9001 with refusalDetail, and NoNumber
    // gets no detail.
    if (result.failure == TWriteFailure::Rights) m.detail = result.rightsDetail;
    else if (technical && result.error.isError()) m.detail = QStringLiteral("(%1)").arg(result.error.text);
    else if (result.failure != TWriteFailure::NoNumber) m.detail = refusalDetail;
    return m;
}

void ShowWriteFailure(const TWriteResult &result, const QString &refusalDetail, int keyTakenMessage)
{
    const TWriteFailureMessage m = WriteFailureMessage(result, refusalDetail, keyTakenMessage);
    if (m.number != 0) ShowMessageNo(m.number, m.detail);
}

// A closed database gives false. The result is written only on a refusal, so the caller's earlier
// content otherwise stays.
bool RefuseReadOnlyCompany(CompanyDatabase &db, bool quiet, TWriteResult *result)
{
    if (!db.isOpen() || !db.isReadOnly()) return false;
    TWriteResult refused;
    refused.fail(db.readOnlyError());
    if (!quiet) ShowWriteFailure(refused);
    if (result) *result = refused;
    return true;
}

bool RefuseReadOnlyCompany(bool quiet, TWriteResult *result)
{
    CompanyDatabase *db = OpenCompanyDatabase();
    return db && RefuseReadOnlyCompany(*db, quiet, result);
}

namespace {
// The open company whose folder holds `path` (null when none is open or the path lies outside).
TDGear *companyHolding(const QString &path)
{
    TDGear *gear = DGear();
    if (!gear || !gear->isOpen()) return nullptr;
    const QString folder = QDir::cleanPath(QFileInfo(gear->CompanyPath()).absoluteFilePath());
    const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The added slash keeps out folders that merely begin alike: for /data/ceg1, /data/ceg1/a.db
    // matches but /data/ceg10/a.db does not. The folder itself counts as inside.
    return target == folder || target.startsWith(folder + u'/') ? gear : nullptr;
}
} // namespace

bool InReadOnlyCompanyFolder(const QString &path)
{
    TDGear *gear = companyHolding(path);
    return gear && gear->database().isReadOnly();
}

// A path outside the open company gives false and leaves *refusal untouched. Inside, *refusal
// receives the answer even when the change is not refused.
bool RefusedInCompanyFolder(const QString &path, TDataChange change, TChangeRefusal *refusal)
{
    TDGear *gear = companyHolding(path);
    if (!gear) return false;
    const TChangeRefusal found = CompanyChangeRefusal(gear->database(), change);
    if (refusal) *refusal = found;
    return found.refused();
}

QString TChangeRefusal::text() const
{
    // The member needs this-> because the local of the same name already hides it in its own
    // initializer.
    const QString message = mv::MessageCatalogue::text(this->message);
    return detail.trimmed().isEmpty() ? message : message + u' ' + detail.trimmed();
}

namespace {
// With a null database only the rights level is asked. The read-only question is put quietly,
// since showing the message is left to the callers.
TChangeRefusal changeRefusal(CompanyDatabase *db, int level)
{
    TChangeRefusal refusal;
    // The read-only opening first: nobody may change such a company, whatever his level.
    if (db && RefuseReadOnlyCompany(*db, true, &refusal.write)) {
        const TWriteFailureMessage m = WriteFailureMessage(refusal.write);
        refusal.message = m.number;
        refusal.detail = m.detail;
        return refusal;
    }
    const TRightsRefusal rights = RightsRefusal(level);
    refusal.message = rights.message;
    refusal.detail = rights.detail;
    return refusal;
}
} // namespace

TChangeRefusal CompanyChangeRefusal(CompanyDatabase &db, TDataChange change)
{
    return changeRefusal(&db, RequiredRightsLevel(change));
}

TChangeRefusal RegisterChangeRefusal(CompanyDatabase &db, TRegister reg, TRegisterChange change)
{
    return changeRefusal(&db, RequiredRightsLevel(reg, change));
}

TChangeRefusal CompanyChangeRefusal(TDataChange change)
{
    return changeRefusal(OpenCompanyDatabase(), RequiredRightsLevel(change));
}

namespace {
bool refuse(const TChangeRefusal &found, bool quiet, TChangeRefusal *refusal)
{
    // Filled before the message is shown and whatever the answer, so a quiet caller can show the
    // reason itself.
    if (refusal) *refusal = found;
    if (found.refused() && !quiet) ShowMessageNo(found.message, found.detail);
    return found.refused();
}
} // namespace

bool RefuseCompanyChange(CompanyDatabase &db, TDataChange change, bool quiet, TChangeRefusal *refusal)
{
    return refuse(CompanyChangeRefusal(db, change), quiet, refusal);
}

bool RefuseCompanyChange(TDataChange change, bool quiet, TChangeRefusal *refusal)
{
    return refuse(CompanyChangeRefusal(change), quiet, refusal);
}

bool RefuseRegisterChange(CompanyDatabase &db, TRegister reg, TRegisterChange change, bool quiet, TChangeRefusal *refusal)
{
    return refuse(RegisterChangeRefusal(db, reg, change), quiet, refusal);
}

// Asks about the company open at the moment of the call, so the answer does not carry over to
// another one.
TChangeRefusal RegisterChangeRefusal(TRegister reg, TRegisterChange change)
{
    return changeRefusal(OpenCompanyDatabase(), RequiredRightsLevel(reg, change));
}

bool RefuseRegisterChange(TRegister reg, TRegisterChange change, bool quiet, TChangeRefusal *refusal)
{
    return refuse(RegisterChangeRefusal(reg, change), quiet, refusal);
}
