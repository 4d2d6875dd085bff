#include "service/servicerepair.h"

#include "data/bizonylat.h"
#include "data/dgear.h"
#include "data/writeoperation.h"
#include "service/checksinternal.h"
#include "service/servicelog.h"

#include <QFile>
#include <QHash>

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
        if (!tx.commit()) return fail(QString(), db.lastError().text);
    }
    // The summary first, each line flushed as it is written: should the program stop while the
    // row lines are written, the committed repair is still on record.
    const qsizetype removed = std::count_if(Changes.begin(), Changes.end(), [](const TRowChange &c) { return c.remove; });
    log.Log(QStringLiteral("%1: %2 rekord javítva, %3 törölve").arg(Title).arg(Changes.size() - removed).arg(removed));
    for (const TRowChange &c : Changes) {
        QString line = Title + QStringLiteral(": ") + (c.remove ? QStringLiteral("törölve ") : QStringLiteral("javítva "))
                       + c.table + u' ' + c.where;
        if (closed.value(VoucherKeyText(c.year, c.journal, c.number)))
            line += QStringLiteral("  (lezárt hónap, szervizjavítás felülírással)");
        log.Log(line);
    }
    return true;
}

} // namespace service
