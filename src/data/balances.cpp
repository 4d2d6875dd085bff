#include "data/balances.h"

#include "data/companyquery.h"
#include "data/dgear.h"
#include "data/schema.h"
#include "data/storage/query.h"
#include "data/storage/table.h"
#include "data/writeoperation.h"
#include "shell/conversions.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include <algorithm>

using namespace mvdata;

namespace {

CompanyDatabase *companyDb() { return OpenCompanyDatabase(); }
QString tableSql(const QString &name) { return CompanyTableSql(name); }

// The posting lines "t" with the header "h" of each; a line whose header is missing reads it
// as cleared (not reversed, empty dates).
QString linesWithHeaders()
{
    return QStringLiteral("%1 t LEFT JOIN %2 h ON h.EV=t.EV AND h.NAPLOJEL=t.NAPLOJEL AND h.BIZONYSZAM=t.BIZONYSZAM")
        .arg(tableSql(QStringLiteral("BizonylatTetelek")), tableSql(QStringLiteral("BizonylatFej")));
}

QString headerDate(const char *column)
{
    return QStringLiteral("COALESCE(h.%1, '1980-01-01')").arg(QLatin1String(column));
}

// Rows of the posting-line table walked per step of a collection.
constexpr qint64 kRowsPerStep = 131072;

} // namespace

// ---- one account's balance ---------------------------------------------------------------------

void TSzamlaEgyenleg::Reset()
{
    VoucherDateFrom = PerformanceDateFrom = VatDateFrom = mv::nullDate();
    VoucherDateTo = PerformanceDateTo = VatDateTo = mv::openEndDate();
    Journal.clear();
}

Money TSzamlaEgyenleg::GetBalance(int Year, const QString &Account, const QString &ExceptNumber)
{
    CompanyDatabase *db = companyDb();
    if (!db) return Money();
    const bool prefix = Account.contains(u'*');
    QString account = Account;
    account.replace(QStringLiteral("*"), QStringLiteral("        "));
    account = account.trimmed().left(8);

    // Stored account numbers compare without trailing blanks.
    const QString match = prefix ? QStringLiteral("substr(rtrim(t.%1), 1, ?)=?") : QStringLiteral("rtrim(t.%1)=?");
    QVariantList accountBinds = prefix ? QVariantList{qint64(account.size()), account} : QVariantList{account};
    const QString debit = match.arg(QStringLiteral("TARTOZIK"));
    const QString credit = match.arg(QStringLiteral("KOVETEL"));

    QString sql = QStringLiteral("SELECT COALESCE(SUM(CASE WHEN %1 THEN t.FORINTOSSZ ELSE 0 END), 0) - "
                                 "COALESCE(SUM(CASE WHEN %2 THEN t.FORINTOSSZ ELSE 0 END), 0) FROM %3")
                      .arg(debit, credit, linesWithHeaders());
    QVariantList binds = accountBinds + accountBinds;
    sql += QStringLiteral(" WHERE t.EV=? AND COALESCE(h.STORNO, 0)=0");
    binds << Year;
    if (!Journal.isEmpty()) {
        sql += QStringLiteral(" AND t.NAPLOJEL=?");
        binds << Journal;
    }
    sql += QStringLiteral(" AND %1 BETWEEN ? AND ? AND %2 BETWEEN ? AND ? AND %3 BETWEEN ? AND ?")
               .arg(headerDate("BIZONYKELT"), headerDate("TELJESKELT"), headerDate("AFADATUM"));
    binds << dateToSql(VoucherDateFrom) << dateToSql(VoucherDateTo) << dateToSql(PerformanceDateFrom)
          << dateToSql(PerformanceDateTo) << dateToSql(VatDateFrom) << dateToSql(VatDateTo);
    if (!ExceptNumber.isEmpty()) {
        sql += QStringLiteral(" AND t.NAPLOJEL=? AND t.BIZONYSZAM<>?");
        binds << Journal << ExceptNumber;
    }
    sql += QStringLiteral(" AND (%1 OR %2)").arg(debit, credit);
    binds += accountBinds + accountBinds;
    bool ok = false;
    const QVariant v = db->scalar(sql, binds, &ok);
    return ok ? Money::fromUnits(v.toLongLong()) : Money();
}

// ---- the accumulator -----------------------------------------------------------------------------

TGyujtoHalmozo::TGyujtoHalmozo() { m_accounts.reserve(64); }

void TGyujtoHalmozo::SetAccountFrom(const QString &Account)
{
    if (Account > AccountTo) {
        AccountFrom = AccountTo;
        AccountTo = Account;
    } else {
        AccountFrom = Account;
    }
}

void TGyujtoHalmozo::SetAccountTo(const QString &Account)
{
    if (Account < AccountFrom) {
        AccountTo = AccountFrom;
        AccountFrom = Account;
    } else {
        AccountTo = Account;
    }
}

void TGyujtoHalmozo::SetCurrency(const QString &Code) { Currency = Code.trimmed().toUpper().left(3); }

void TGyujtoHalmozo::SetPeriod(const QDate &DateA, const QDate &DateB)
{
    PerformanceDateFrom = qMin(DateA, DateB);
    PerformanceDateTo = qMax(DateA, DateB);
}

void TGyujtoHalmozo::Clear()
{
    m_accounts.clear();
    m_index.clear();
}

void TGyujtoHalmozo::SetCount(int Count)
{
    Count = qMax(0, Count);
    const int old = int(m_accounts.size());
    if (Count < old) {
        for (int i = Count; i < old; ++i) m_index.remove(m_accounts[i].SZAMLASZAM);
        m_accounts.resize(Count);
        return;
    }
    // The array grows 64 records at a time.
    if (Count > m_accounts.capacity()) m_accounts.reserve((Count + 63) / 64 * 64);
    for (int i = old; i < Count; ++i) {
        TSzamlaGyujtoRecord rec;
        TSzamlaGyujtok::ClearRecord(rec);
        rec.EV = int16_t(Year);
        m_accounts.append(rec);
    }
}

void TGyujtoHalmozo::AddToAccount(const QString &Account, int Month, Money Debit, Money Credit)
{
    if (Month < 0 || Month >= 16) return;
    // The account and every prefix of it, each trimmed (account 4541 also feeds 454, 45 and 4).
    QString account = Account.trimmed().left(8);
    for (; !account.isEmpty(); account = account.chopped(1).trimmed()) {
        auto it = m_index.constFind(account);
        int at;
        if (it == m_index.constEnd()) {
            at = Count();
            SetCount(at + 1);
            m_accounts[at].SZAMLASZAM = account;
            m_index.insert(account, at);
        } else {
            at = it.value();
        }
        TSzamlaGyujtoRecord &rec = m_accounts[at];
        rec.TARTOZIK[Month] += Debit;
        rec.KOVETEL[Month] += Credit;
        rec.TARTOZIK[15] += Debit;
        rec.KOVETEL[15] += Credit;
    }
}

void TGyujtoHalmozo::GetAccount(const QString &Account, TSzamlaGyujtoRecord &Rec) const
{
    const QString account = Account.trimmed().left(8);
    auto it = m_index.constFind(account);
    if (it != m_index.constEnd()) {
        Rec = m_accounts[it.value()];
        return;
    }
    TSzamlaGyujtok::ClearRecord(Rec);
    Rec.EV = int16_t(Year);
    Rec.SZAMLASZAM = account;
}

bool TGyujtoHalmozo::Collect(int DateKind, bool &Cancelled)
{
    CompanyDatabase *db = companyDb();
    if (!db) return false;
    const QString lines = tableSql(QStringLiteral("BizonylatTetelek"));

    // A line of a missing journal is of kind 0. The lines are summed by the database per debit account, credit account and month; the
    // account range and the prefixes are applied to those sums.
    const bool foreign = !Currency.isEmpty() && Currency != u"FT" && Currency != u"HUF";
    const char *dateColumn = DateKind == 0 ? "BIZONYKELT" : DateKind == 2 ? "AFADATUM" : "TELJESKELT";
    const QString kind = QStringLiteral("COALESCE(n.KEPTIPUS, 0)");
    QString sql = QStringLiteral("SELECT t.TARTOZIK, t.KOVETEL, CASE WHEN %1 IN (5, 6) THEN 1 WHEN %1 = 7 THEN 12 "
                                 "ELSE CAST(substr(%2, 6, 2) AS INTEGER) END, SUM(t.%3) FROM %4")
                      .arg(kind, headerDate(dateColumn), foreign ? QStringLiteral("DEVIZAOSZ2") : QStringLiteral("FORINTOSSZ"),
                           linesWithHeaders());
    sql += QStringLiteral(" LEFT JOIN %1 n ON n.EV=t.EV AND n.NAPLOJEL=t.NAPLOJEL").arg(tableSql(QStringLiteral("Naplok")));
    sql += QStringLiteral(" WHERE t.rowid BETWEEN ? AND ? AND COALESCE(h.STORNO, 0)=0");
    QVariantList binds;
    if (Year != 9999) {
        sql += QStringLiteral(" AND t.EV=?");
        binds << Year;
    }
    if (ExcludedAutomatic != -1) {
        sql += QStringLiteral(" AND COALESCE(h.AUTOMATA, 0)<>?");
        binds << ExcludedAutomatic;
    }
    // Opening journals only with IncludeOpening, closing ones only with IncludeClosing, both
    // whatever their dates; the others within the date ranges unless only those two count.
    QStringList kinds;
    if (IncludeOpening) kinds << QStringLiteral("%1 IN (5, 6)").arg(kind);
    if (IncludeClosing) kinds << QStringLiteral("%1 = 7").arg(kind);
    if (!OpeningClosingOnly) {
        kinds << QStringLiteral("(%1 NOT IN (5, 6, 7) AND %2 BETWEEN ? AND ? AND %3 BETWEEN ? AND ?)")
                     .arg(kind, headerDate("TELJESKELT"), headerDate("BIZONYKELT"));
        binds << dateToSql(PerformanceDateFrom) << dateToSql(PerformanceDateTo) << dateToSql(VoucherDateFrom)
              << dateToSql(VoucherDateTo);
    }
    sql += kinds.isEmpty() ? QStringLiteral(" AND 0") : QStringLiteral(" AND (") + kinds.join(QStringLiteral(" OR ")) + u')';
    if (!Currency.isEmpty()) {
        sql += QStringLiteral(" AND t.DEVIZANEM=?");
        binds << Currency;
    }
    const QString pattern = CostBearerPattern.trimmed();
    if (!pattern.isEmpty() && pattern != u"*") {
        QString low = pattern, high = pattern;
        low.replace(QStringLiteral("*"), QString(25, u' '));
        high.replace(QStringLiteral("*"), QString(25, u'Z'));
        sql += QStringLiteral(" AND (MV_UPPER(trim(t.KTSGVISELO)) COLLATE HU) BETWEEN ? AND ?");
        binds << low.trimmed().toUpper().left(20) << high.trimmed().toUpper().left(20);
    }
    if (!Journal.isEmpty() && Journal != u"*") {
        sql += QStringLiteral(" AND t.NAPLOJEL=?");
        binds << Journal.trimmed().toUpper();
    }
    sql += QStringLiteral(" GROUP BY 1, 2, 3");

    bool ok = false;
    const qint64 firstRow = db->scalar(QStringLiteral("SELECT COALESCE(MIN(rowid), 0) FROM %1").arg(lines), {}, &ok).toLongLong();
    if (!ok) return false;
    const qint64 lastRow = db->scalar(QStringLiteral("SELECT COALESCE(MAX(rowid), -1) FROM %1").arg(lines), {}, &ok).toLongLong();
    if (!ok) return false;

    // The run works on a copy: a cancelled or failed run leaves the totals as they were.
    const QVector<TSzamlaGyujtoRecord> savedAccounts = m_accounts;
    const QHash<QString, int> savedIndex = m_index;
    auto undo = [&] {
        m_accounts = savedAccounts;
        m_index = savedIndex;
        return false;
    };
    QHash<QString, bool> inRange;
    auto accountInRange = [&](const QString &account) {
        auto it = inRange.constFind(account);
        if (it != inRange.constEnd()) return it.value();
        return inRange.insert(account, IsTextBetween(AccountFrom, account, AccountTo)).value();
    };
    QSqlQuery q(db->connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) return false;
    for (qint64 from = firstRow; from <= lastRow; from += kRowsPerStep) {
        if (QCoreApplication::instance()) QCoreApplication::processEvents();
        if (Cancelled) return undo();
        q.bindValue(0, from);
        q.bindValue(1, from + kRowsPerStep - 1);
        for (int i = 0; i < binds.size(); ++i) q.bindValue(i + 2, binds[i]);
        db->countStatement();
        if (!q.exec()) return undo();
        while (q.next()) {
            const QString debit = q.value(0).toString();
            const QString credit = q.value(1).toString();
            const int month = q.value(2).toInt();
            const Money amount = Money::fromUnits(q.value(3).toLongLong());
            if (accountInRange(debit)) AddToAccount(debit, month, amount, Money());
            if (accountInRange(credit)) AddToAccount(credit, month, Money(), amount);
        }
        q.finish();
    }
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
    if (Cancelled) return undo();
    if (StoreToTable && !replaceTable(true)) return undo();
    return true;
}

bool TGyujtoHalmozo::ClearTable() { return replaceTable(false); }

bool TGyujtoHalmozo::WriteTable()
{
    TDGear *gear = DGear();
    if (!gear || !gear->isOpen() || !gear->DB_SzlaGyujto.isActive()) return false;
    bool ok;
    {
        TWriteOperation op(gear->database());
        TSzamlaGyujtok record(&gear->DB_SzlaGyujto);
        ok = op.isActive();
        for (const TSzamlaGyujtoRecord &rec : std::as_const(m_accounts)) {
            if (!ok) break;
            record.rec = rec;
            ok = record.Write(false);
        }
        ok = ok && op.commit();
    }
    if (!ok) gear->DB_SzlaGyujto.first();
    return ok;
}

bool TGyujtoHalmozo::replaceTable(bool write)
{
    TDGear *gear = DGear();
    if (!gear || !gear->isOpen() || !gear->DB_SzlaGyujto.isActive()) return false;
    TWriteOperation op(gear->database());
    if (!op.isActive() || gear->DB_SzlaGyujto.deleteWhere(Filter()) < 0) return false;
    if (write && !WriteTable()) return false;
    return op.commit();
}

// ---- the chart of accounts in memory ---------------------------------------------------------------

TMemSzamlaTukor::TMemSzamlaTukor(int Year, bool KindOnly) : m_year(Year), m_kindOnly(KindOnly) { Load(Year); }

void TMemSzamlaTukor::Load(int Year)
{
    m_year = Year;
    m_accounts.clear();
    CompanyDatabase *db = companyDb();
    if (!db) return;
    QStringList conditions;
    QVariantList binds;
    if (Year != 0) {
        conditions << QStringLiteral("EV=?");
        binds << Year;
    }
    if (m_kindOnly) conditions << QStringLiteral("KONTJELLEG<>0");
    Query q(db);
    q.setSql(QStringLiteral("SELECT * FROM %1%2 ORDER BY EV, SZAMLASZAM")
                 .arg(tableSql(QStringLiteral("SzlaTukor")),
                      conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "))),
             binds);
    if (!q.open()) return;
    m_accounts.reserve(q.recordCount());
    TSzamlaTukrok record(&q);
    for (bool more = q.hasCurrentRow(); more; more = q.next()) {
        if (!record.Read()) TSzamlaTukrok::ClearRecord(record.rec);
        m_accounts.append(record.rec);
    }
}

void TMemSzamlaTukor::EnsureYear(int Year)
{
    if (m_year != 0 && m_year != Year) Load(Year);
}

void TMemSzamlaTukor::FindAccount(const QString &Account, int Year, TSzamlaTukorRecord &Rec) const
{
    const QString account = Account.trimmed().left(8);
    if (Year != 0) {
        auto it = std::lower_bound(m_accounts.cbegin(), m_accounts.cend(), std::pair{Year, account},
                                   [](const TSzamlaTukorRecord &r, const std::pair<int, QString> &key) {
                                       return r.EV != key.first ? r.EV < key.first : r.SZAMLASZAM < key.second;
                                   });
        if (it != m_accounts.cend() && it->EV == Year && it->SZAMLASZAM == account) {
            Rec = *it;
            return;
        }
    } else {
        for (auto it = m_accounts.crbegin(); it != m_accounts.crend(); ++it) {
            if (it->SZAMLASZAM == account) {
                Rec = *it;
                return;
            }
        }
    }
    TSzamlaTukrok::ClearRecord(Rec);
}

bool TMemSzamlaTukor::IsOfKind(const QString &Account, int Kind) const
{
    TSzamlaTukorRecord rec;
    FindAccount(Account, 0, rec);
    return rec.KONTJELLEG == Kind;
}

bool TMemSzamlaTukor::HasSubAccounts(const QString &Account, int Year) const
{
    if (Account.isEmpty()) return false;
    for (const TSzamlaTukorRecord &r : m_accounts) {
        if (Year != 0 && r.EV != Year) continue;
        if (r.SZAMLASZAM != Account && r.SZAMLASZAM.startsWith(Account)) return true;
    }
    return false;
}
