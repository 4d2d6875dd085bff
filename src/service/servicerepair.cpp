#include "service/servicerepair.h"

#include "data/bizonylat.h"
#include "data/dgear.h"
#include "data/ledger.h"
#include "data/writeoperation.h"
#include "service/checksinternal.h"
#include "service/servicelog.h"
#include "shell/messages.h"

#include <QFile>
#include <QHash>
#include <QMap>
#include <QSqlRecord>

#include <algorithm>

using namespace mvdata;
using namespace service::detail;

namespace service {

TRepairWriter::TRepairWriter(TDGear &Gear) : m_gear(Gear) {}
TRepairWriter::~TRepairWriter() = default;

TLogger &TRepairWriter::serviceLog()
{
    if (m_log) return *m_log;
    if (!m_ownLog) {
        m_ownLog = std::make_unique<TLogger>();
        SetupServiceLog(*m_ownLog, m_gear.CompanyPath(), m_gear.CompanyNumber());
    }
    return *m_ownLog;
}

bool TRepairWriter::inClosedMonth(int year, const QString &journal, const QString &number)
{
    QSqlQuery q = selectRows(m_gear.database(),
                             QStringLiteral("SELECT h.BIZONYKELT, h.TELJESKELT, coalesce(n.KEPTIPUS, 0) FROM main.BizonylatFej h "
                                            "LEFT JOIN main.Naplok n ON n.EV=h.EV AND n.NAPLOJEL=h.NAPLOJEL "
                                            "WHERE h.EV=? AND h.NAPLOJEL=? AND h.BIZONYSZAM=?"),
                             {year, journal, number});
    if (!q.next()) return false;
    TBizonylatFejRecord header;
    header.BIZONYKELT = dateFromSql(q.value(0));
    header.TELJESKELT = dateFromSql(q.value(1));
    return IsMonthClosed(m_gear.DataFolder(), PeriodLockedDate(header, q.value(2).toInt()));
}

namespace {

// Two values read from the database are the same when both are NULL or neither is and their
// texts agree (the type SQLite hands back may differ between an integer and its text).
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    return a.toString() == b.toString();
}

bool sameValues(const QVariantList &a, const QVariantList &b)
{
    if (a.size() != b.size()) return false;
    for (int i = 0; i < a.size(); ++i)
        if (!sameValue(a[i], b[i])) return false;
    return true;
}

QString seenSql(const TRowChange &c)
{
    return QStringLiteral("SELECT %1 FROM main.%2 WHERE rowid=?").arg(c.seenColumns.join(u','), c.table);
}

// Whether the change's row and source still hold what the run saw.
bool stillAsSeen(CompanyDatabase &db, const TRowChange &c)
{
    if (!c.seenColumns.isEmpty()) {
        if (!sameValues(FirstRow(db, seenSql(c), {c.rowId}), c.seenValues)) return false;
    } else {
        // Nothing of the row named: at least the row must still be there.
        if (FirstRow(db, QStringLiteral("SELECT 1 FROM main.%1 WHERE rowid=?").arg(c.table), {c.rowId}).isEmpty()) return false;
    }
    return !c.source || sameValues(c.source(), c.sourceSeen);
}

} // namespace

std::function<void()> RepairBeforeWriteHook;

QVariantList FirstRow(CompanyDatabase &Db, const QString &Sql, const QVariantList &Binds)
{
    QVariantList row;
    QSqlQuery q = selectRows(Db, Sql, Binds);
    if (!q.isActive() || !q.next()) return row;
    for (int i = 0; i < q.record().count(); ++i) row << q.value(i);
    return row;
}

void SeeWholeRow(CompanyDatabase &Db, TRowChange &Change)
{
    Change.seenColumns = {QStringLiteral("*")};
    Change.seenValues = FirstRow(Db, seenSql(Change), {Change.rowId});
}

void SeeSource(TRowChange &Change, std::function<QVariantList()> Source)
{
    Change.source = std::move(Source);
    Change.sourceSeen = Change.source();
}

QVariantList VoucherRowsMark(CompanyDatabase &Db, const QString &Table, const QVariant &Year, const QVariant &Journal,
                             const QVariant &Number)
{
    QSqlQuery q = selectRows(Db, QStringLiteral("SELECT rowid, * FROM main.%1 WHERE EV=? AND NAPLOJEL=? AND BIZONYSZAM=? ORDER BY rowid").arg(Table),
                             {Year, Journal, Number});
    QVariantList mark;
    if (!q.isActive()) return mark;
    const int columns = q.record().count();
    while (q.next())
        for (int i = 0; i < columns; ++i) mark << q.value(i);
    return mark;
}

QString ChangedSinceText(const QStringList &Rows)
{
    constexpr int named = 5;
    QString list = Rows.mid(0, named).join(QStringLiteral(", "));
    if (Rows.size() > named) list += QStringLiteral(" és további %1 sor").arg(Rows.size() - named);
    return QStringLiteral("A futás kérdése óta másik munkahelyen megváltozott: %1. A futás az új adatokkal újra indítható.").arg(list);
}

bool TRepairWriter::apply(const QList<TRowChange> &Changes, const QString &Title, QString *Failure)
{
    if (Changes.isEmpty()) return true;
    CompanyDatabase &db = m_gear.database();
    auto fail = [&](const QString &where, const QString &why) {
        if (Failure) *Failure = where.isEmpty() ? why : QStringLiteral("(%1) %2").arg(where, why);
        return false;
    };
    // A company open read-only, or a user below the service's level, is refused before its
    // service log is touched.
    if (TChangeRefusal refused; RefuseCompanyChange(db, TDataChange::ServiceRun, false, &refused))
        return fail(QString(), refused.text());
    LeaseRegistry *leases = db.leases(QStringLiteral("main"));
    QHash<QString, bool> closed;   // voucher key -> dated in a closed month
    QList<TBizonylatFejRecord> touched;   // the stored vouchers the repair changes
    for (const TRowChange &c : Changes) {
        if (leases && leases->heldByOther(c.table, c.rowId))
            return fail(c.where, QStringLiteral("A módosítani kívánt rekordot más használja!"));
        const QString key = VoucherKeyText(c.year, c.journal, c.number);
        if (!c.journal.isEmpty() && !closed.contains(key)) {
            closed.insert(key, inClosedMonth(c.year, c.journal, c.number));
            TBizonylatFejRecord header;
            ReadVoucherHeader(c.year, c.journal, c.number, header);
            if (!header.BIZONYSZAM.isEmpty()) touched << header;
        }
    }
    // Vouchers of a filed VAT return's period are changed only after one question naming the
    // returns; No changes nothing and writes no log line.
    TFiledPeriodConsent filed;
    if (!filed.Confirm(db, touched)) return fail(QString(), filed.Declined());
    // The log line must be writable before anything changes: a repair nobody can trace is
    // not made.
    TLogger &log = serviceLog();
    if (!log.CanWrite()) return fail(QString(), QStringLiteral("A szervizlog nem írható: %1").arg(log.LastError()));
    if (RepairBeforeWriteHook) RepairBeforeWriteHook();
    // The service log gets one line per table, year and journal with the count of rows (the
    // result window lists every row): its size follows the journals, not the vouchers.
    struct Kind { int rows = 0, closedRows = 0; };
    QMap<QString, Kind> kinds;
    qsizetype removed = 0;
    for (const TRowChange &c : Changes) {
        if (c.remove) ++removed;
        const QString kind = (c.remove ? QStringLiteral("törölve ") : QStringLiteral("javítva ")) + c.table + u' '
                             + QString::number(c.year) + (c.journal.isEmpty() ? QString() : u'|' + c.journal);
        Kind &k = kinds[kind];
        ++k.rows;
        if (closed.value(VoucherKeyText(c.year, c.journal, c.number))) ++k.closedRows;
    }
    {
        // The write asks the service's change again: the level lowered, or the company reopened
        // read-only, while the run asked its questions, refuses it as the first question would.
        TWriteOperation tx(db, TDataChange::ServiceRun);
        if (tx.refusal().refused()) {
            ShowMessageNo(tx.refusal().message, tx.refusal().detail);
            return fail(QString(), tx.refusal().text());
        }
        if (!tx.isActive()) return fail(QString(), db.lastError().text);
        // What the run decided from is read again under the write lock: another desk may have
        // changed or removed it since the run read it (and asked its question).
        QStringList changed;
        for (const TRowChange &c : Changes)
            if (!stillAsSeen(db, c)) changed << c.table + u' ' + c.where;
        if (!changed.isEmpty()) {
            changed.removeDuplicates();
            tx.rollback();
            const QString text = ChangedSinceText(changed);
            ShowMessageNo(9005, QStringLiteral("Semmi sem változott. ") + text);
            return fail(QString(), text);
        }
        // A return filed on another desk since the question stops the repair too.
        for (const TBizonylatFejRecord &h : std::as_const(touched))
            if (const QString why = filed.RefusalFor(db, h); !why.isEmpty()) {
                tx.rollback();
                ShowWarning(why, QStringLiteral("Benyújtott áfa-bevallás"));
                return fail(QString(), why);
            }
        for (const TRowChange &c : Changes) {
            QSqlQuery q(db.connection());
            if (c.remove) {
                q.prepare(QStringLiteral("DELETE FROM main.%1 WHERE rowid=?").arg(c.table));
            } else {
                QStringList sets;
                for (const QString &col : c.columns) sets << col + QStringLiteral("=?");
                q.prepare(QStringLiteral("UPDATE main.%1 SET %2 WHERE rowid=?").arg(c.table, sets.join(u',')));
                for (const QVariant &v : c.values) q.addBindValue(v);
            }
            q.addBindValue(c.rowId);
            db.countStatement();
            if (!q.exec()) return fail(c.where, db.errorOf(q).text);
        }
        // The repair's lines are written before its commit, each flushed as it is written: the
        // program stopped at any moment leaves no committed repair without its line. Lines of a
        // repair that the program did not live to confirm ("…megtörtént" missing) name one that
        // may or may not have been committed; a line that cannot be written stops the repair.
        QStringList intent;
        intent << QStringLiteral("%1: %2 rekord javítása, %3 törlése következik").arg(Title).arg(Changes.size() - removed).arg(removed);
        for (auto it = kinds.cbegin(); it != kinds.cend(); ++it) {
            QString line = Title + QStringLiteral(": ") + it.key() + QStringLiteral(": %1 rekord").arg(it->rows);
            if (it->closedRows > 0)
                line += QStringLiteral("  (ebből %1 lezárt hónapban, szervizjavítás felülírással)").arg(it->closedRows);
            intent << line;
        }
        for (const QString &line : intent)
            if (!log.Log(line)) return fail(QString(), QStringLiteral("A szervizlog nem írható: %1").arg(log.LastError()));
        if (!tx.commit()) {
            const QString why = db.lastError().text;
            log.Log(Title + QStringLiteral(": a javítás nem sikerült, semmi sem változott"));
            return fail(QString(), why);
        }
    }
    log.Log(Title + QStringLiteral(": a javítás megtörtént"));
    return true;
}

} // namespace service
