#include "service/servicerepair.h"

#include "data/bizonylat.h"
#include "data/dgear.h"
#include "data/writeoperation.h"
#include "service/checksinternal.h"
#include "service/servicelog.h"

#include <QFile>
#include <QHash>
#include <QMap>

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
    // The log line must be writable before anything changes: a repair nobody can trace is
    // not made.
    TLogger &log = serviceLog();
    if (!log.CanWrite()) return fail(QString(), QStringLiteral("A szervizlog nem írható: %1").arg(log.LastError()));
    LeaseRegistry *leases = db.leases(QStringLiteral("main"));
    QHash<QString, bool> closed;   // voucher key -> dated in a closed month
    for (const TRowChange &c : Changes) {
        if (leases && leases->heldByOther(c.table, c.rowId))
            return fail(c.where, QStringLiteral("A módosítani kívánt rekordot más használja!"));
        const QString key = VoucherKeyText(c.year, c.journal, c.number);
        if (!c.journal.isEmpty() && !closed.contains(key)) closed.insert(key, inClosedMonth(c.year, c.journal, c.number));
    }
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
        Transaction tx(db);
        if (!tx.isActive()) return fail(QString(), db.lastError().text);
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
