/*
 * Groups the rows of the Devizak table into one line per currency, and adds, rewrites and deletes
 * those rows. Each store and delete takes the same path: the rights refusal, then run(), which
 * carries out the work in one transaction and turns its outcome into a TCurrencyResult. Tests that
 * must hold at the moment of writing sit inside that work, so a refusal there also undoes what was
 * already written. Deletes and picks compare the stored rows with what the user was shown, so the
 * caller has to read that state before it asks its question.
 */
#include "masterdata/devizalogic.h"

#include "data/companyquery.h"
#include "data/dgear.h"
#include "data/records/masterrecords.h"
#include "data/storage/query.h"
#include "data/storage/table.h"
#include "data/writeoperation.h"
#include "masterdata/usage.h"
#include "shell/conversions.h"
#include "shell/rights.h"

namespace currencies {

namespace {

QString tableSql() { return CompanyTableSql(QStringLiteral("Devizak")); }

// Only the condition text is put into the SQL; the values travel as binds, in the order of the
// question marks.
bool hasRow(mvdata::CompanyDatabase &db, const QString &where, const QVariantList &binds)
{
    bool ok = false;
    const QVariant v = db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1").arg(tableSql(), where), binds, &ok);
    return ok && v.isValid();
}

// The result of a write that failed in the database or on another user's row.
TCurrencyResult writeFailure(const TWriteResult &write, const QString &code)
{
    // These two kinds bring their own message number and detail, so they leave before the
    // 9001/9005 mapping below.
    if (write.failure == TWriteFailure::Rights || write.failure == TWriteFailure::NoLocks) {
        const TWriteFailureMessage m = WriteFailureMessage(write);
        return {m.number, m.detail, QString()};
    }
    if (write.failure == TWriteFailure::Changed)
        return {9005, ChangedSinceQuestionDetail(QStringLiteral("Deviza"), code, write), QString()};
    TCurrencyResult r;
    // A row held by another user gives 9001 with the name passed in, such as "(EUR)"; the
    // remaining failures give 9005 with the database's own error text.
    r.message = write.failure == TWriteFailure::Locked ? 9001 : 9005;
    r.detail = write.failure == TWriteFailure::Locked ? QStringLiteral("(%1)").arg(code)
                                                      : QStringLiteral("(%1)").arg(write.error.text);
    return r;
}

// Runs the work in one transaction; a refusal the work sets in `refusal` rolls it back.
TCurrencyResult run(mvdata::CompanyDatabase &db, TRegisterChange change, mvdata::Table *cursor, const QString &code,
                    const std::function<bool(TWriteResult &, TCurrencyResult &)> &work)
{
    // Kept outside the work so that the reason outlives the rollback.
    TCurrencyResult refusal;
    const TWriteResult write = RunWrite(db, TWriteChange(TRegister::Currencies, change), nullptr, {cursor},
                                        [&](TWriteOperation &, TWriteResult &result) {
        return work(result, refusal);
    });
    // A refusing work returns false without filling `result`, so the refusal is looked at first;
    // the write's own outcome would not carry its message.
    if (!refusal.ok()) return refusal;
    if (!write.ok()) return writeFailure(write, code);
    return {};
}

// The test runs in the same transaction as the insert, so a row it did not find cannot be slipped
// in by another desk before this one is written.
TCurrencyResult appendRow(const TDevizaRecord &rec, const std::function<TCurrencyResult(mvdata::CompanyDatabase &)> &test)
{
    mvdata::CompanyDatabase *db = OpenCompanyDatabase();
    if (!db) return {9005, QString(), QString()};
    mvdata::Table table(db, QStringLiteral("Devizak"));
    if (!table.open()) return {9005, QStringLiteral("(%1)").arg(table.errorText()), QString()};
    return run(*db, TRegisterChange::NewRecord, &table, rec.DEVIZANEM, [&](TWriteResult &result, TCurrencyResult &refusal) {
        refusal = test(*db);
        if (!refusal.ok()) return false;
        TDevizak row(&table);
        row.rec = rec;
        // False adds the row; the edits further down pass true to rewrite an existing one.
        if (row.Write(false)) return true;
        result.fail(table.lastError(), true);
        return false;
    });
}

// The rights refusal of a change of the currencies, handed back like any other refusal.
TCurrencyResult rightsRefusal(TRegisterChange change)
{
    // A company open read-only is refused first (9013 naming the folder), then the level.
    const TChangeRefusal r = RegisterChangeRefusal(TRegister::Currencies, change);
    return {r.message, r.detail, QString()};
}

TCurrencyResult dateTaken(const QDate &date)
{
    return {1311, QStringLiteral("(%1)").arg(DateToDottedText(date)), QString()};
}

// The refusal has number 0 and only a text, which still makes ok() false. An empty use means the
// currency is free to go.
TCurrencyResult inUse(const QString &code)
{
    const QString use = usage::CurrencyUse(code);
    if (use.isEmpty()) return {};
    return {0, QString(), QStringLiteral("A(z) %1 deviza nem törölhető, mert használatban van: %2").arg(code, use)};
}

} // namespace

QVector<TCurrencyLine> CurrencyLines()
{
    QVector<TCurrencyLine> lines;
    mvdata::CompanyDatabase *db = OpenCompanyDatabase();
    if (!db) return lines;
    mvdata::Query q(db);
    // The order carries the grouping below: rows of one code come together, and the newest date
    // comes first.
    q.setSql(QStringLiteral("SELECT rowid AS SORAZON, * FROM %1 ORDER BY DEVIZANEM, DATUM DESC").arg(tableSql()));
    if (!q.open()) return lines;
    TDevizak row(&q);
    for (bool more = q.hasCurrentRow(); more && !q.eof(); more = q.next()) {
        if (!row.Read()) break;
        // A line opens at the first row of a code and so takes the newest date. Rows EUR 10 March,
        // EUR 1 March, USD 5 March give two lines, EUR dated 10 March with two row ids and USD
        // with one.
        if (lines.isEmpty() || lines.last().code != row.rec.DEVIZANEM)
            lines.append({row.rec.DEVIZANEM, row.rec.DEVIZANEV, row.rec.DATUM, {}});
        // Runs for the row that opened the line too, so rowIds covers the whole currency;
        // LineStandsAsListed needs that.
        lines.last().rowIds.append(q.value(QStringLiteral("SORAZON")).toLongLong());
    }
    return lines;
}

TCurrencyResult LineStandsAsListed(const TCurrencyLine &shown)
{
    // The currency's newest row now, as the list reads its line.
    mvdata::CompanyDatabase *db = OpenCompanyDatabase();
    if (!db) return {9005, QString(), QString()};
    mvdata::Query q(db);
    q.setSql(QStringLiteral("SELECT rowid AS SORAZON, * FROM %1 WHERE DEVIZANEM=? ORDER BY DATUM DESC").arg(tableSql()), {shown.code});
    if (!q.open()) return {9005, QStringLiteral("(%1)").arg(q.errorText()), QString()};
    const QString named = shown.code.trimmed();
    // Holds the newest row from the single Read() below; the later walk through the query moves on
    // without reading into it again.
    TDevizak row(&q);
    if (!q.hasCurrentRow() || !row.Read()) return {9002, ChangedSinceListedDetail(QStringLiteral("Deviza"), named, mvdata::DataErrorKind::RowGone), QString()};
    // None of the rows listed stands (a row id is never given twice): the currency was deleted
    // and made anew under its code, whatever its rows hold now.
    bool kept = false;
    // One surviving row id is enough to prove it is the same currency, so the walk stops at the
    // first match. Rates deleted or added beside it do not count here.
    for (bool more = true; more && !kept && !q.eof(); more = q.next())
        kept = shown.rowIds.contains(q.value(QStringLiteral("SORAZON")).toLongLong());
    if (!kept) return {9002, ChangedSinceListedDetail(QStringLiteral("Deviza"), named, mvdata::DataErrorKind::RowRemade), QString()};
    // Only what the line shows is compared: an older rate added meanwhile passes, a newer one
    // moves the date and gives 9005.
    if (row.rec.DEVIZANEV != shown.name || row.rec.DATUM != shown.date)
        return {9005, ChangedSinceListedDetail(QStringLiteral("Deviza"), named, mvdata::DataErrorKind::RowChanged), QString()};
    return {};
}

int PositionLine(const QVector<TCurrencyLine> &lines, const QString &positionCode)
{
    if (lines.isEmpty()) return -1;
    const QString code = positionCode.trimmed().toUpper();
    if (code.isEmpty() || lines.size() == 1) return 0;
    // With EUR, HUF, USD the code "u" becomes "U" and gives 1, because HUF is met before EUR is
    // tried; "E" falls through to 0 and "XX" to the last line, 2.
    for (int i = 1; i < lines.size(); ++i)
        if (lines[i].code.contains(code)) return i;
    if (lines[0].code.contains(code)) return 0;
    return int(lines.size()) - 1;
}

bool ProposeNewRate(const QString &code, TDevizaRecord &rec)
{
    // Cleared before the lookup, so the caller gets no leftovers when the currency has no row.
    TDevizak::ClearRecord(rec);
    TDevizaRecord found;
    if (!ReadFirstRow<TDevizak>(QStringLiteral("Devizak"), QStringLiteral("DEVIZANEM=?"), {code.trimmed()}, found,
                                QStringLiteral("DATUM DESC")))
        return false;
    // Only what belongs to the currency is taken from its newest row. The rates stay as
    // ClearRecord left them, so the old rate is not offered as the new one.
    rec.DEVIZANEM = found.DEVIZANEM;
    rec.DEVIZANEV = found.DEVIZANEV;
    rec.MENNYISEG = found.MENNYISEG;
    // If the currency already has a rate for today, StoreNewRate refuses this date with 1311 until
    // the user changes it.
    rec.DATUM = QDate::currentDate();
    return true;
}

TCurrencyResult StoreNewCurrency(const TDevizaRecord &rec)
{
    if (TCurrencyResult refused = rightsRefusal(TRegisterChange::NewRecord); !refused.ok()) return refused;
    return appendRow(rec, [&](mvdata::CompanyDatabase &db) -> TCurrencyResult {
        // A row of the code on any date refuses; a further date for an existing currency goes
        // through StoreNewRate.
        if (hasRow(db, QStringLiteral("DEVIZANEM=?"), {rec.DEVIZANEM})) return {1308, QString(), QString()};
        return {};
    });
}

TCurrencyResult StoreNewRate(const TDevizaRecord &rec)
{
    if (TCurrencyResult refused = rightsRefusal(TRegisterChange::NewRecord); !refused.ok()) return refused;
    return appendRow(rec, [&](mvdata::CompanyDatabase &db) -> TCurrencyResult {
        if (hasRow(db, QStringLiteral("DEVIZANEM=? AND DATUM=?"), {rec.DEVIZANEM, rec.DATUM})) return dateTaken(rec.DATUM);
        return {};
    });
}

TCurrencyResult StoreEditedRate(mvdata::Table &table, const TDevizaRecord &before, const TDevizaRecord &rec)
{
    if (TCurrencyResult refused = rightsRefusal(TRegisterChange::ChangeRecord); !refused.ok()) return refused;
    mvdata::CompanyDatabase *db = table.database();
    if (!db) return {9005, QString(), QString()};
    // Without a change of name or quantity the edit stays on its one row and the other rows are
    // not touched.
    const bool spread = rec.DEVIZANEV != before.DEVIZANEV || rec.MENNYISEG != before.MENNYISEG;
    // The edited row by its row id inside this one write (its key may be what the edit changes).
    const qint64 edited = table.bookmark().rowId;
    return run(*db, TRegisterChange::ChangeRecord, &table, rec.DEVIZANEM, [&](TWriteResult &result, TCurrencyResult &refusal) {
        // The date is tested only when it moves. With an unchanged date the edited row would find
        // itself and every such edit would be refused.
        if (rec.DATUM != before.DATUM
            && hasRow(*db, QStringLiteral("DEVIZANEM=? AND DATUM=?"), {rec.DEVIZANEM, rec.DATUM})) {
            refusal = dateTaken(rec.DATUM);
            return false;
        }
        TDevizak row(&table);
        row.rec = rec;
        if (!row.Write(true)) {
            result.fail(table.lastError(), true);
            return false;
        }
        if (!spread) return true;
        // The name and quantity belong to the currency: every other row of it follows.
        mvdata::Table others(db, QStringLiteral("Devizak"));
        // A second cursor walks the currency's rows, so `table` is not moved off the edited one.
        others.setFilter(mvdata::Filter::eq(QStringLiteral("DEVIZANEM"), rec.DEVIZANEM));
        others.setFiltered(true);
        if (!others.open()) {
            result.fail(others.lastError());
            return false;
        }
        for (bool more = others.hasCurrentRow(); more && !others.eof(); more = others.next()) {
            // This row already has the new values from the write above.
            if (others.bookmark().rowId == edited) continue;
            TDevizak other(&others);
            // Each row is read in full before its edit, so its own date and rates are written back
            // unchanged. A row that cannot be edited fails the whole work, and the rows already
            // rewritten are rolled back with it.
            if (!other.Read() || !other.BeginEdit()) {
                result.fail(others.lastError());
                return false;
            }
            other.rec.DEVIZANEV = rec.DEVIZANEV;
            other.rec.MENNYISEG = rec.MENNYISEG;
            if (!other.Write(true)) {
                result.fail(others.lastError());
                return false;
            }
        }
        return true;
    });
}

// The list is empty both when the code has no row and when the table could not be opened.
QList<mvdata::RowState> CurrencyState(const QString &code)
{
    QList<mvdata::RowState> rows;
    mvdata::CompanyDatabase *db = OpenCompanyDatabase();
    if (!db) return rows;
    mvdata::Table table(db, QStringLiteral("Devizak"));
    if (table.open()) table.statesWhere(mvdata::Filter::eq(QStringLiteral("DEVIZANEM"), code), rows);
    return rows;
}

TCurrencyResult DeleteCurrency(const QString &code, const QList<mvdata::RowState> &seen)
{
    if (TCurrencyResult refused = rightsRefusal(TRegisterChange::DeleteRecord); !refused.ok()) return refused;
    mvdata::CompanyDatabase *db = OpenCompanyDatabase();
    if (!db) return {9005, QString(), QString()};
    mvdata::Table table(db, QStringLiteral("Devizak"));
    if (!table.open()) return {9005, QStringLiteral("(%1)").arg(table.errorText()), QString()};
    return run(*db, TRegisterChange::DeleteRecord, &table, code, [&](TWriteResult &result, TCurrencyResult &refusal) {
        // Under the write lock: a voucher stored meanwhile by another user is seen, and the
        // currency's rows must stand as they did when the user was asked.
        refusal = inUse(code);
        if (!refusal.ok()) return false;
        // A negative result is the failure; zero or more counts as done.
        if (table.deleteWhere(mvdata::Filter::eq(QStringLiteral("DEVIZANEM"), code), seen) >= 0) return true;
        result.fail(table.lastError());
        return false;
    });
}

namespace {
// The rate as seen (the row id may hold another rate by now): its currency code and how the
// messages name it ("EUR 2025.03.10."); false when `seen` is no rate row of the table.
bool seenRate(const mvdata::Table &table, const mvdata::RowState &seen, QString &code, QString &named)
{
    // The values of a seen row are found by the table's field positions, so a state too short to
    // hold both fields is turned down before it is indexed.
    const int codeAt = table.fieldIndex(QStringLiteral("DEVIZANEM")), dateAt = table.fieldIndex(QStringLiteral("DATUM"));
    if (seen.isNull() || codeAt < 0 || dateAt < 0 || codeAt >= seen.values.size() || dateAt >= seen.values.size()) return false;
    code = seen.values[codeAt].toText();
    named = QStringLiteral("%1 %2").arg(code.trimmed(), QDate::fromString(seen.values[dateAt].toText(), Qt::ISODate)
                                                            .toString(QStringLiteral("yyyy.MM.dd.")));
    return true;
}
} // namespace

// Puts the failed comparison through writeFailure, so the user reads the same message before the
// question as DeleteRate would give after it.
TCurrencyResult RateStandsAsSeen(mvdata::Table &table, const mvdata::RowState &seen)
{
    QString code, named;
    if (!seenRate(table, seen, code, named)) return {9005, QString(), QString()};
    if (table.standsAs(seen) == mvdata::DataErrorKind::None) return {};
    TWriteResult now;
    now.fail(table.lastError());
    return writeFailure(now, named);
}

TCurrencyResult DeleteRate(mvdata::Table &table, const mvdata::RowState &seen, bool *currencyGone)
{
    // Set first, so every early return leaves it false.
    if (currencyGone) *currencyGone = false;
    if (TCurrencyResult refused = rightsRefusal(TRegisterChange::DeleteRecord); !refused.ok()) return refused;
    QString code, named;
    if (!seenRate(table, seen, code, named)) return {9005, QString(), QString()};
    mvdata::CompanyDatabase *db = table.database();
    TCurrencyResult r = run(*db, TRegisterChange::DeleteRecord, &table, named, [&](TWriteResult &result, TCurrencyResult &refusal) {
        // The row goes first because the test below asks whether any row is left. If a partner
        // uses EUR and this was its only rate, none is left, inUse refuses, and the rollback
        // brings the rate back.
        if (!table.remove(seen)) {
            result.fail(table.lastError());
            return false;
        }
        // The last rate takes the currency with it: its uses are tested under the write lock.
        if (!hasRow(*db, QStringLiteral("DEVIZANEM=?"), {code})) {
            refusal = inUse(code);
            if (!refusal.ok()) return false;
        }
        return true;
    });
    // Asked again after the transaction has ended, and only on success; a refused delete leaves
    // the currency in place.
    if (r.ok() && currencyGone) *currencyGone = !hasRow(*db, QStringLiteral("DEVIZANEM=?"), {code});
    return r;
}

} // namespace currencies
