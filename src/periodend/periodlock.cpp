#include "periodend/periodlock.h"

#include "data/bizonylat.h"
#include "data/cegadatok.h"
#include "data/schema.h"
#include "data/storage/database.h"
#include "data/writeoperation.h"
#include "platform/dates.h"
#include "shell/appcontext.h"

#include <QVector>

#include <functional>
#include <memory>

using mvdata::CompanyDatabase;

namespace periodend {

namespace {

const schema::Table &headerTable() { return *schema::table(QStringLiteral("BizonylatFej")); }

QString dateColumn(TLockDateKind kind)
{
    switch (kind) {
    case TLockDateKind::VatDate: return QStringLiteral("AFADATUM");
    case TLockDateKind::RecordedDate: return QStringLiteral("ROGZITES");
    case TLockDateKind::VoucherDate: break;
    }
    return QStringLiteral("BIZONYKELT");
}

struct Candidate {
    qint64 rowId = 0;
    int year = 0;
    QString journal, number;
    QDate lockDate;   // the new LEZARAS
};

// One change of lock dates: the candidates chosen inside the write transaction by `choose`
// (a bound SELECT of rowid, EV, NAPLOJEL, BIZONYSZAM and the columns `pick` reads), refused
// whole when another user has one in edit, otherwise written row by row and noted.
// `beforeCommit` runs last inside the transaction (false rolls everything back).
TLockOutcome changeLocks(CompanyDatabase &db, const QString &select, const QVariantList &binds,
                         const std::function<bool(mvdata::SqlStatement &, Candidate &)> &pick,
                         const std::function<bool()> &beforeCommit = {})
{
    TLockOutcome out;
    db.beforeWrite();
    TWriteOperation op(db, TDataChange::LockVouchers);
    if (op.refusal().refused()) {
        // Refused since the question (the level, a read-only opening): told as the question is.
        ShowWriteFailure(op.failure());
        out.Refused = true;
        return out;
    }
    if (!op.isActive()) {
        out.Error = db.lastError().text;
        return out;
    }
    QVector<Candidate> changes;
    {
        std::unique_ptr<mvdata::SqlStatement> st = db.ownStatement(select);
        if (!st) {
            out.Error = db.lastError().text;
            return out;
        }
        st->bindAll(binds);
        int rc;
        while ((rc = st->step()) == 1) {
            Candidate c;
            c.rowId = st->columnInt(0);
            c.year = int(st->columnInt(1));
            c.journal = st->column(2).toString();
            c.number = st->column(3).toString();
            if (pick(*st, c)) changes.push_back(c);
        }
        if (rc < 0) {
            out.Error = st->errorText();
            return out;
        }
    }
    mvdata::LeaseRegistry *leases = db.leases(QStringLiteral("main"));
    const QString table = headerTable().name;
    for (const Candidate &c : changes)
        if (leases && leases->heldByOther(table, c.rowId)) out.HeldByOthers << VoucherKeyText(c.year, c.journal, c.number);
    if (!out.HeldByOthers.isEmpty()) return out;   // rolled back: nothing half set

    const QString update = QStringLiteral("UPDATE %1 SET LEZARAS=? WHERE rowid=?").arg(CompanyDatabase::qualifiedName(headerTable()));
    const QString user = CurrentUserName();
    for (const Candidate &c : changes) {
        if (!db.exec(update, {mvdata::dateToSql(c.lockDate), c.rowId})) {
            out.Error = db.lastError().text;
            return out;
        }
        const bool locking = c.lockDate != mv::nullDate();
        op.note(QStringLiteral("%1 {%2} <%3>")
                    .arg(locking ? QStringLiteral("BIZ LOCK") : QStringLiteral("BIZ UNLOCK"),
                         VoucherKeyText(c.year, c.journal, c.number), user));
    }
    if (beforeCommit && !beforeCommit()) {
        out.Error = QStringLiteral("write refused");
        return out;
    }
    if (!op.commit()) {
        out.Error = db.lastError().text;
        return out;
    }
    out.Written = true;
    out.Changed = int(changes.size());
    return out;
}

// The question every change of the locks asks first (shown when refused).
bool refused(CompanyDatabase &db, TLockOutcome &out)
{
    out.Refused = RefuseCompanyChange(db, TDataChange::LockVouchers);
    return out.Refused;
}

QString selectHeaders(const QString &extraColumns, const QString &where)
{
    return QStringLiteral("SELECT rowid, EV, NAPLOJEL, BIZONYSZAM%1 FROM %2 WHERE %3 ORDER BY EV, NAPLOJEL, BIZONYSZAM")
        .arg(extraColumns, CompanyDatabase::qualifiedName(headerTable()), where);
}

} // namespace

TLockOutcome LockVouchers(CompanyDatabase &db, const TVoucherLockRange &range)
{
    if (TLockOutcome out; refused(db, out)) return out;
    QDate from = range.From, to = range.To;
    if (from > to) std::swap(from, to);
    QString where = QStringLiteral("LEZARAS=? AND %1 BETWEEN ? AND ?").arg(dateColumn(range.Kind));
    QVariantList binds{mvdata::dateToSql(mv::nullDate()), mvdata::dateToSql(from), mvdata::dateToSql(to)};
    const QString journal = range.Journal.trimmed().toUpper();
    if (!journal.isEmpty()) {
        where += range.AllButJournal ? QStringLiteral(" AND NAPLOJEL<>?") : QStringLiteral(" AND NAPLOJEL=?");
        binds << journal;
    }
    const QDate lockDate = range.LockDate.isValid() && range.LockDate != mv::nullDate() ? range.LockDate : QDate::currentDate();
    return changeLocks(db, selectHeaders(QString(), where), binds, [&](mvdata::SqlStatement &, Candidate &c) {
        c.lockDate = lockDate;
        return true;
    });
}

TLockOutcome UnlockVouchers(CompanyDatabase &db, const QDate &from, TLockDateKind kind)
{
    if (TLockOutcome out; refused(db, out)) return out;
    const QString where = QStringLiteral("LEZARAS<>? AND %1>=?").arg(dateColumn(kind));
    return changeLocks(db, selectHeaders(QString(), where), {mvdata::dateToSql(mv::nullDate()), mvdata::dateToSql(from)},
                       [](mvdata::SqlStatement &, Candidate &c) {
                           c.lockDate = mv::nullDate();
                           return true;
                       });
}

QString MonthNamesText(const QList<int> &months)
{
    static const char *const names[] = {"január", "február", "március", "április", "május", "június",
                                        "július", "augusztus", "szeptember", "október", "november", "december"};
    QStringList out;
    for (int m : months)
        if (m >= 1 && m <= 12) out << QString::fromUtf8(names[m - 1]);
    return out.join(QStringLiteral(", "));
}

TLockOutcome ApplyMonthLocks(CompanyDatabase &db, const QString &folder, int year, const std::array<bool, 12> &closed,
                             const QDate &today, const std::optional<std::array<bool, 12>> &shown)
{
    if (TLockOutcome out; refused(db, out)) return out;
    TIdoszakZarasok locks(folder);
    if (!locks.Load(year)) {
        TLockOutcome out;
        out.Error = locks.ErrorText();
        out.FileFailed = true;
        return out;
    }
    locks.Rec.Year = year;
    for (int m = 1; m <= 12; ++m) locks.SetMonth(m, closed[size_t(m - 1)]);
    const QString nullText = mvdata::dateToSql(mv::nullDate());
    const auto pick = [&](mvdata::SqlStatement &st, Candidate &c) {
        const QDate performed = mvdata::dateFromSql(st.column(4));
        const bool locked = st.column(5).toString() != nullText;
        const bool monthClosed = performed.isValid() && closed[size_t(performed.month() - 1)];
        if (monthClosed == locked) return false;
        c.lockDate = monthClosed ? today : mv::nullDate();
        return true;
    };
    // The flags are written last inside the transaction: a refused file rolls the vouchers back.
    // They are read again there first: another desk's change since they were shown (its own
    // write is serialised with this one) is not undone unseen.
    // A file that cannot be read or written is said by name, never taken for another desk's change.
    QList<int> changed;
    QString fileError;
    TLockOutcome out = changeLocks(
        db, selectHeaders(QStringLiteral(", TELJESKELT, LEZARAS"), QStringLiteral("EV=?")), {year}, pick, [&] {
            if (shown) {
                TIdoszakZarasok now(folder);
                if (!now.Load(year)) {
                    fileError = now.ErrorText();
                    return false;
                }
                for (int m = 1; m <= 12; ++m)
                    if (now.IsClosed(m) != (*shown)[size_t(m - 1)]) changed << m;
                if (!changed.isEmpty()) return false;
            }
            if (locks.Save(TDataChange::LockVouchers)) return true;
            fileError = locks.ErrorText();
            return false;
        });
    if (!fileError.isEmpty() && !out.Written) {
        out.Error = fileError;
        out.FileFailed = true;
    }
    if (!changed.isEmpty()) {
        out.ChangedMonths = changed;
        out.Error = QStringLiteral("A(z) %1. év hónapzárásai közben egy másik munkahelyen megváltoztak (%2); a zárások "
                                   "nem módosultak.")
                        .arg(year)
                        .arg(MonthNamesText(changed));
    }
    return out;
}

TLockRangeDefault DefaultLockRange(CompanyDatabase &db, int currentYear)
{
    TLockRangeDefault d{QDate(currentYear, 1, 1), QDate(currentYear, 12, 31)};
    std::unique_ptr<mvdata::SqlStatement> st =
        db.ownStatement(QStringLiteral("SELECT min(BIZONYKELT), max(BIZONYKELT) FROM %1 WHERE STORNO=0")
                            .arg(CompanyDatabase::qualifiedName(headerTable())));
    if (st && st->step() == 1) {
        const QDate lo = mvdata::dateFromSql(st->column(0)), hi = mvdata::dateFromSql(st->column(1));
        if (lo.isValid() && lo != mv::nullDate()) d.From = lo;
        if (hi.isValid() && hi != mv::nullDate()) d.To = hi;
    }
    return d;
}

} // namespace periodend
