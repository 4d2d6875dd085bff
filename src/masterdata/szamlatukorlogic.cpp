/*
 * Keeps the chart of accounts a complete tree per year: the parents of 123 are 12 and 1, found by
 * cutting digits from the end. CSOMOPONT marks an account that has longer ones below it, and
 * UpdateNodeFlags brings it up to date after a store or a deletion. The writing functions share
 * one path: ask for the right, open a write operation, do the work, and set ok only after the
 * commit. Their results tell a refusal, a held row and a database error apart, so the caller can
 * choose the message.
 */
#include "masterdata/szamlatukorlogic.h"
#include "masterdata/usage.h"

#include "data/companyquery.h"
#include "data/schema.h"
#include "data/storage/database.h"
#include "data/storage/table.h"
#include "data/writeoperation.h"
#include "shell/appcontext.h"
#include "shell/nametables.h"
#include "shell/rights.h"

using namespace mvdata;

namespace szamlatukor {

namespace {

// The bare name is what the leases and the column lookup take; SQL text uses chartSql instead.
const QString kChart = QStringLiteral("SzlaTukor");

QString chartSql() { return CompanyTableSql(kChart); }

// CopyChartToYear spells these limits out in its error text, so both must change together.
bool yearInRange(int year) { return year >= 1980 && year <= 2199; }

// The chart row of (year, number): its row id and node flag; rowId 0 when absent.
struct ChartRow {
    qint64 rowId = 0;
    bool node = false;
};

// A failed query and an absent account both give rowId 0; only ok tells them apart. Callers that
// pass nullptr treat a failure as absent.
ChartRow findRow(CompanyDatabase &db, int year, const QString &number, bool *ok)
{
    ChartRow row;
    SqlStatement *st = db.statement(QStringLiteral("SELECT rowid, CSOMOPONT FROM %1 WHERE EV=? AND SZAMLASZAM=?").arg(chartSql()));
    if (!st) {
        if (ok) *ok = false;
        return row;
    }
    st->reset();
    st->bindInteger(0, year);
    st->bindText(1, number);
    // 1 means a row was found, 0 none, and a negative value a failure.
    const int r = st->step();
    if (r == 1) {
        row.rowId = st->columnInt(0);
        row.node = st->columnInt(1) != 0;
    }
    // Ends the read once the columns are taken, so the statement does not stay open on the row.
    st->reset();
    if (ok) *ok = r >= 0;
    return row;
}

QString noteText(const QString &verb, const QString &number)
{
    return QStringLiteral("SZLATUKOR %1 {%2} <%3>").arg(verb, number, CurrentUserName());
}

} // namespace

reg::TFieldCheck CheckAccountRecord(const TSzamlaTukorRecord &rec)
{
    if (!yearInRange(rec.EV)) return {1502, int(AccountField::Year), {}};
    if (rec.SZAMLASZAM.trimmed().isEmpty()) return {1503, int(AccountField::Number), {}};
    if (rec.SZAMLANEV.trimmed().isEmpty()) return {1504, int(AccountField::Name), {}};
    return {};
}

// " 123456789 " becomes "12345678". Lookups and stored keys must both go through this cut, or the
// same account would not be found again.
QString AccountProbe(const QString &typed)
{
    return typed.trimmed().left(MaxAccountLength);
}

bool AccountExists(CompanyDatabase &db, int year, const QString &number)
{
    return findRow(db, year, number, nullptr).rowId != 0;
}

// For 12 the comparison leaves out 12 itself, 121 passes both tests, and 13 is greater but fails
// the prefix test.
bool HasSubAccount(CompanyDatabase &db, int year, const QString &number)
{
    // The sub-accounts follow the account in key order, so the first longer number with the
    // same beginning is enough; compared as binary text like the key.
    const QVariant found = db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE EV=? AND SZAMLASZAM>? AND substr(SZAMLASZAM,1,?)=? LIMIT 1")
                                         .arg(chartSql()),
                                     {year, number, int(number.size()), number});
    return found.isValid() && !found.isNull();
}

QString MissingPrefix(CompanyDatabase &db, int year, const QString &number)
{
    const QString n = AccountProbe(number);
    // Goes from the longest parent down: for 1234 it tries 123, 12 and 1 and returns the first one
    // missing. A one-digit account has no parent and gives an empty result.
    for (int len = int(n.size()) - 1; len >= 1; --len)
        if (!AccountExists(db, year, n.left(len))) return n.left(len);
    return {};
}

// With 12 in the chart but not 123, the number 1234 is refused with 1505; 123 has to be stored
// first.
reg::TFieldCheck CheckNewAccount(CompanyDatabase &db, const TSzamlaTukorRecord &rec)
{
    const QString n = AccountProbe(rec.SZAMLASZAM);
    if (AccountExists(db, rec.EV, n)) return {1501, int(AccountField::Number), {}};
    if (!MissingPrefix(db, rec.EV, n).isEmpty())
        return {1505, int(AccountField::Number), QStringLiteral("(Hibás számlaszám-bontás!)")};
    return {};
}

// Walks from the account up through its parents. After 123 is stored below an unflagged 12, 123
// stays as it is, 12 gets the flag, and the walk stops at 1 if that is flagged already. After 121
// is deleted it starts at 12 and clears the flag there if nothing is left below.
bool UpdateNodeFlags(CompanyDatabase &db, int year, const QString &number, bool *lockedRow)
{
    LeaseRegistry *leases = db.leases(QStringLiteral("main"));
    const QString update = QStringLiteral("UPDATE %1 SET CSOMOPONT=? WHERE rowid=?").arg(chartSql());
    bool first = true;
    const QString n = AccountProbe(number);
    for (int len = int(n.size()); len >= 1; --len) {
        const QString prefix = n.left(len);
        bool ok = true;
        const ChartRow row = findRow(db, year, prefix, &ok);
        if (!ok) return false;
        // An absent account does not count as the first one, so the clearing test applies to the
        // longest account that exists.
        if (!row.rowId) continue;
        bool want = row.node;
        if (first) {
            first = false;
            // Only this first account can lose its flag; the ones above it still have it below
            // them.
            if (row.node && !HasSubAccount(db, year, prefix)) want = false;
        } else if (row.node) {
            break;   // its own parents already carry the flag
        } else {
            want = true;
        }
        if (want == row.node) continue;
        // A row in another user's edit is not touched. lockedRow lets the caller tell this false
        // from a database error.
        if (leases && leases->heldByOther(kChart, row.rowId)) {
            if (lockedRow) *lockedRow = true;
            return false;
        }
        if (!db.exec(update, {want ? 1 : 0, row.rowId})) return false;
    }
    return true;
}

TSzamlaTukorWriter::TSzamlaTukorWriter(DataSet *dataSet) : TSzamlaTukrok(dataSet) {}

// A write in place goes straight to the base class. Otherwise the number is cut first, because the
// flag lookup and the parents' update both work from it.
bool TSzamlaTukorWriter::Write(bool inPlace)
{
    m_lockedParent = false;
    if (inPlace) return TSzamlaTukrok::Write(true);
    CompanyDatabase *db = dataSet() ? dataSet()->database() : nullptr;
    if (!db) return false;
    rec.SZAMLASZAM = AccountProbe(rec.SZAMLASZAM);
    rec.CSOMOPONT = HasSubAccount(*db, rec.EV, rec.SZAMLASZAM);
    if (!TSzamlaTukrok::Write(false)) return false;
    // A held parent still counts as success and is reported through lockedParent; a database error
    // while updating flags fails the write.
    return UpdateNodeFlags(*db, rec.EV, rec.SZAMLASZAM, &m_lockedParent) || m_lockedParent;
}

namespace {
// A write refused since the call asked its question (the level lowered, the company reopened
// read-only meanwhile): told as the question tells it, and counted as refused.
bool refusedSinceAsked(const TWriteOperation &op, bool &refused)
{
    if (op.isActive() || !op.refusal().refused()) return false;
    ShowWriteFailure(op.failure());
    refused = true;
    return true;
}
} // namespace

// Does not run CheckAccountRecord or CheckNewAccount; the caller has to do that first.
ChartWrite StoreNewAccount(CompanyDatabase &db, const TSzamlaTukorRecord &rec)
{
    ChartWrite result;
    if (RefuseRegisterChange(db, TRegister::ChartOfAccounts, TRegisterChange::NewRecord)) {
        result.refused = true;
        return result;
    }
    TWriteOperation op(db, TWriteChange(TRegister::ChartOfAccounts, TRegisterChange::NewRecord));
    if (refusedSinceAsked(op, result.refused)) return result;
    Table chart(&db, kChart);
    if (!op.isActive() || !chart.open()) {
        result.error = op.isActive() ? chart.errorText() : db.lastError().text;
        return result;
    }
    TSzamlaTukorWriter record(&chart);
    record.rec = rec;
    if (!record.Write(false)) {
        // The chart has no error of its own when the flag update failed, since that runs directly
        // on the database; the error is then taken from there.
        result.error = chart.lastError().isError() ? chart.errorText() : db.lastError().text;
        return result;
    }
    result.lockedRow = record.lockedParent();
    // Uses the number as Write cut it, not as the caller passed it.
    op.note(noteText(QStringLiteral("NEW"), record.rec.SZAMLASZAM));
    if (!op.commit()) {
        result.error = db.lastError().text;
        return result;
    }
    result.ok = true;
    return result;
}

// Deletes first and looks for uses and parents afterwards, all within one operation. Each return
// before the commit leaves ok false.
ChartWrite DeleteAccount(CompanyDatabase &db, int year, const QString &number, const mvdata::RowState &seen)
{
    ChartWrite result;
    if (RefuseRegisterChange(db, TRegister::ChartOfAccounts, TRegisterChange::DeleteRecord)) {
        result.refused = true;
        return result;
    }
    TWriteOperation op(db, TWriteChange(TRegister::ChartOfAccounts, TRegisterChange::DeleteRecord));
    if (refusedSinceAsked(op, result.refused)) return result;
    Table chart(&db, kChart);
    if (!op.isActive() || !chart.open()) {
        result.error = op.isActive() ? chart.errorText() : db.lastError().text;
        return result;
    }
    // The account of the key goes only while it is the row the user was asked about, as seen
    // (compared under the write lock); another user's edit of it refuses it.
    if (chart.deleteWhere(Filter::eq(QStringLiteral("EV"), year) && Filter::eq(QStringLiteral("SZAMLASZAM"), number), {seen}) < 0) {
        TWriteResult failed;
        failed.fail(chart.lastError());
        // A row changed since the question, a row held by another user and any other error go into
        // separate fields, because DeleteRecord words them differently.
        if (failed.failure == TWriteFailure::Changed)
            result.changed = ChangedSinceQuestionDetail(QStringLiteral("Számlatükör"), QStringLiteral("%1 | %2").arg(year).arg(number), failed);
        else if (failed.failure == TWriteFailure::Locked)
            result.lockedRow = true;
        else
            result.error = chart.errorText();
        return result;
    }
    result.use = usage::AccountUse(year, number);
    // An account in use returns here before the commit, so the deletion above is not completed.
    if (!result.use.isEmpty()) return result;
    // For 121 the update starts at 12; a one-digit account has no parent to update. A held parent
    // does not stop the deletion: lockedRow is then set together with ok.
    if (number.size() > 1 && !UpdateNodeFlags(db, year, number.chopped(1), &result.lockedRow) && !result.lockedRow) {
        result.error = db.lastError().text;
        return result;
    }
    op.note(noteText(QStringLiteral("DEL"), number));
    if (!op.commit()) {
        result.error = db.lastError().text;
        return result;
    }
    result.ok = true;
    return result;
}

// With charts for 2019 and 2021 it proposes 2022, whichever is shown. MAX over an empty table is
// null, and the shown year plus one is used instead.
int ProposedNewYear(CompanyDatabase &db, int shownYear)
{
    bool ok = false;
    const QVariant max = db.scalar(QStringLiteral("SELECT MAX(EV) FROM %1").arg(chartSql()), {}, &ok);
    if (!ok || !max.isValid() || max.isNull()) return shownYear + 1;
    return max.toInt() + 1;
}

bool ChartYearExists(CompanyDatabase &db, int year)
{
    const QVariant found = db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE EV=? LIMIT 1").arg(chartSql()), {year});
    return found.isValid() && !found.isNull();
}

// Copies one year's accounts in a single insert. Node flags come along unchanged and stay right,
// because the whole tree is copied.
ChartCopy CopyChartToYear(CompanyDatabase &db, int fromYear, int toYear)
{
    ChartCopy result;
    if (RefuseRegisterChange(db, TRegister::ChartOfAccounts, TRegisterChange::CloneRecord)) {
        result.refused = true;
        return result;
    }
    if (!yearInRange(toYear)) {
        result.error = QStringLiteral("year %1 outside 1980..2199").arg(toYear);
        return result;
    }
    const QStringList columns = db.columnsOf(QStringLiteral("main"), kChart);
    if (columns.isEmpty()) {
        result.error = db.lastError().text;
        return result;
    }
    // Every column copied as it is, the year replaced.
    QStringList selected;
    // The columns EV,SZAMLASZAM become "?,SZAMLASZAM", in the same order as the insert list.
    // Reading them from the database means a new column is copied without a change here.
    for (const QString &c : columns)
        selected << (c == u"EV" ? QStringLiteral("?") : c);
    TWriteOperation op(db, TWriteChange(TRegister::ChartOfAccounts, TRegisterChange::CloneRecord));
    if (refusedSinceAsked(op, result.refused)) return result;
    if (!op.isActive()) {
        result.error = db.lastError().text;
        return result;
    }
    // Tested inside the transaction, so a second user copying at the same time cannot mix in.
    if (ChartYearExists(db, toYear)) {
        result.yearTaken = true;
        return result;
    }
    Query insert(&db);
    // The values are bound in the order of the question marks: the one in the select list comes
    // first, so the target year precedes the source year.
    insert.setSql(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %1 WHERE EV=? ORDER BY SZAMLASZAM")
                      .arg(chartSql(), columns.join(u','), selected.join(u',')),
                  {toYear, fromYear});
    if (!insert.execute()) {
        result.error = insert.errorText();
        return result;
    }
    result.rows = insert.rowsAffected();
    if (!op.commit()) {
        result.error = db.lastError().text;
        // The insert had counted its rows, but without the commit none of them stay.
        result.rows = 0;
        return result;
    }
    result.ok = true;
    return result;
}

int AccountKindOfLetter(QChar letter)
{
    static const QString letters = QStringLiteral("VSPBFLA");
    // "s" gives 2. An unknown letter is found at -1 and so gives 0, the kind KindColumnText shows
    // as blank.
    return int(letters.indexOf(letter.toUpper())) + 1;
}

QString KindColumnText(int kind)
{
    if (kind == 0) return {};
    const QString name = AccountKindName(kind);
    return name.isEmpty() ? QStringLiteral("*** Ismeretlen ***") : name;
}

QString IndentedAccountNumber(const QString &number)
{
    const QString n = number.trimmed();
    // Two spaces for each digit after the first: 1 gets none, 12 two, 121 four. Empty text would
    // give -2 and is raised to 0.
    return QString(qMax(0, 2 * int(n.size()) - 2), u' ') + n;
}

// Decides whether the typed number is taken at once or where the list opens. An existing account
// that may not be accepted at once keeps its full number as the position.
AccountProbeResult AccountPickerProbe(CompanyDatabase &db, int year, const QString &typed, bool acceptExact)
{
    AccountProbeResult result;
    QString probe = AccountProbe(typed);
    const bool exists = !probe.isEmpty() && AccountExists(db, year, probe);
    if (exists && acceptExact) {
        result.acceptAtOnce = true;
        result.positionKey = probe;
        return result;
    }
    // Typed 1239 with only 1 and 12 in the chart is cut to 123 and then 12, where the list opens.
    // It ends empty when not even the first digit exists.
    while (!exists && !probe.isEmpty() && !AccountExists(db, year, probe))
        probe.chop(1);
    // Year 0 stands for the current year in the list but not in the lookups here, so the cut is
    // undone and the list searches for the number as typed.
    if (year == 0) probe = AccountProbe(typed);
    result.positionKey = probe;
    return result;
}

} // namespace szamlatukor
