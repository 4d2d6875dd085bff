/*
 * Loads the posting or VAT lines that match a page's filter into a grid of names and values, and
 * later writes a new account or VAT type into lines of such a grid. The grid ties the two halves
 * together: a replacement takes keys, years and old values from it and asks the database only for
 * each rowid. It gathers its TRowChange entries first and hands them to TRepairWriter as one list,
 * unless the loop was cancelled or a row had gone. The report's row lines wait for that write, so
 * a refused or failed run lists none.
 */
#include "service/replacement.h"

#include "data/balances.h"
#include "data/dgear.h"
#include "data/writeoperation.h"
#include "data/evadatok.h"
#include "service/checksinternal.h"
#include "service/servicerepair.h"
#include "shell/appcontext.h"
#include "shell/conversions.h"
#include "shell/messages.h"

#include <QDateTime>
#include <QSqlRecord>

using namespace mvdata;
using namespace service::detail;

namespace service {

namespace {

// Runs the select and copies the whole result into memory. Column names are upper-cased because
// TReplaceGrid::column compares case-sensitively and its callers ask in capitals. The names are
// taken before the first row is fetched, so a query without hits still gives a grid with columns.
TReplaceGrid loadGrid(TDGear &Gear, const QString &sql, const QVariantList &binds)
{
    TReplaceGrid grid;
    QSqlQuery q = selectRows(Gear.database(), sql, binds);
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) grid.columns << rec.fieldName(i).toUpper();
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < rec.count(); ++i) row << q.value(i);
        // Values stand in the order of the select, so row[i] belongs to columns[i]; the
        // replacements index rows on that basis.
        grid.rows << row;
    }
    return grid;
}

// The clock is read once for both parts, so a call at midnight can't pair the old date with the
// new time.
QString nowText()
{
    const QDateTime now = QDateTime::currentDateTime();
    return DateToDottedText(now.date()) + u' ' + now.time().toString(QStringLiteral("hh:mm"));
}

// Sets the closing text off with an empty line on each side. ReplaceVatTypes also calls it
// directly when its grid is empty.
void closingLines(TCheckReport &Report, const QString &text)
{
    Report.addLine(QString());
    Report.addLine(text);
    Report.addLine(QString());
}

// Writes a replacement's changes in one transaction; the report lists the rows only once
// they are committed.
bool finishReplacement(TDGear &Gear, TLogger *Log, const QList<TRowChange> &changes, const QStringList &lines, bool cancelled,
                       const QString &logTitle, const QString &closing, TCheckReport &Report)
{
    // A cancelled loop leaves a partial list in `changes`. Returning before the writer is created
    // drops it, so the rows gathered up to the cancel are not written.
    if (cancelled) {
        reportFailureLine(Report, QStringLiteral("a cserét a felhasználó megszakította."));
        return false;
    }
    TRepairWriter writer(Gear);
    writer.setServiceLog(Log);
    QString failure;
    if (!writer.apply(changes, logTitle, &failure)) {
        reportFailureLine(Report, failure);
        return false;
    }
    // The callers add one key to `lines` for each entry of `changes`, in the same order, so this
    // lists the rows written.
    for (const QString &l : lines) Report.addLine(l);
    closingLines(Report, closing);
    return true;
}

// Rows of the grid the user confirmed that are gone from the books: nothing is replaced, and
// the user is told which (the page loads its rows again and offers the replacement anew).
bool refusedGone(const QStringList &gone, TCheckReport &Report)
{
    // True means the caller has to stop: the user and the report have already been told. An empty
    // list lets the replacement go on.
    if (gone.isEmpty()) return false;
    const QString text = ChangedSinceText(gone);
    ShowMessageNo(9005, QStringLiteral("Semmi sem változott. ") + text);
    reportFailureLine(Report, text);
    return true;
}

} // namespace

// Text and binds grow side by side, because the "?" marks are filled by position. Year 2024,
// journal "V", account "311", scope 1 and both sides give "(substr(BT.KOVETEL, 1, ?)=? OR
// substr(BT.TARTOZIK, 1, ?)=?)" after the year and journal tests, with the binds 2024, V, 3, 311,
// 3, 311.
TReplaceGrid LoadAccountGrid(TDGear &Gear, const TAccountFilter &Filter)
{
    // The outer join keeps posting lines whose partner isn't in PartnerTorzs; coalesce gives those
    // an empty name instead of null.
    QString sql = QStringLiteral(
        "SELECT BT.EV, BT.NAPLOJEL, BT.BIZONYSZAM, BT.TARTOZIK, BT.KOVETEL, BT.SZOVEG, BT.PARTNER, BT.TELEPHELY, BT.TETELSORSZ, "
        "coalesce(P.NEV, '') AS NEV FROM main.BizonylatTetelek BT LEFT OUTER JOIN main.PartnerTorzs P "
        "ON P.PARTNER=BT.PARTNER AND P.TELEPHELY=BT.TELEPHELY WHERE BT.EV=?");
    QVariantList binds{Filter.year};
    const QString journal = Filter.journal.trimmed();
    if (!journal.isEmpty()) {
        sql += QStringLiteral(" AND BT.NAPLOJEL=?");
        binds << journal;
    }
    const QString account = Filter.account.trimmed();
    if (!account.isEmpty()) {
        // A sub-account begins with the account's characters, compared as they are.
        const QString test = Filter.scope == 1 ? QStringLiteral("substr(BT.%1, 1, ?)=?") : QStringLiteral("BT.%1=?");
        // Besides returning the condition, this appends its binds, so it must be called in the
        // order in which the conditions are joined. With scope 1 the length comes before the
        // account.
        auto side = [&](const QString &column) {
            if (Filter.scope == 1) binds << int(account.size());
            binds << account;
            return test.arg(column);
        };
        QStringList sides;
        if (Filter.credit) sides << side(QStringLiteral("KOVETEL"));
        if (Filter.debit) sides << side(QStringLiteral("TARTOZIK"));
        // With neither side asked for, the account doesn't narrow the rows at all; the dialog
        // keeps one of its two boxes checked.
        if (!sides.isEmpty()) sql += QStringLiteral(" AND (") + sides.join(QStringLiteral(" OR ")) + u')';
    }
    return loadGrid(Gear, sql + QStringLiteral(" ORDER BY BT.EV, BT.NAPLOJEL, BT.BIZONYSZAM, BT.TETELSORSZ"), binds);
}

// Both ends of the date range are included. Text and binds are extended together here too, since
// the binds are positional.
TReplaceGrid LoadVatTypeGrid(TDGear &Gear, const TVatTypeFilter &Filter)
{
    QString sql = QStringLiteral(
        "SELECT EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, TELJESKELT, AFATIPUS, AFABEVSOR1, AFABEVSOR2, AFABEVSOR3, AFABEVSOR4, AFA_SZAZ "
        "FROM main.BizonylatAFAK WHERE TELJESKELT>=? AND TELJESKELT<=?");
    QVariantList binds{dateToSql(Filter.from), dateToSql(Filter.to)};
    const QString journal = Filter.journal.trimmed();
    if (!journal.isEmpty()) {
        sql += QStringLiteral(" AND NAPLOJEL=?");
        binds << journal;
    }
    // Type 0 sets no condition, so the grid may mix types; ReplaceVatTypes therefore tests the
    // type of each row again.
    if (Filter.oldType != 0) {
        sql += QStringLiteral(" AND AFATIPUS=?");
        binds << Filter.oldType;
    }
    return loadGrid(Gear, sql + QStringLiteral(" ORDER BY EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ"), binds);
}

// An empty SZAMLASZAM after the search counts as not found. That is tested first, because
// CSOMOPONT tells something only about an account that was found.
int ValidateNewAccount(int Year, const QString &Account)
{
    TMemSzamlaTukor chart(Year, false);
    TSzamlaTukorRecord rec;
    chart.FindAccount(Account, Year, rec);
    if (rec.SZAMLASZAM.isEmpty()) return 6007;
    return rec.CSOMOPONT ? 6008 : 0;
}

// Each side of a row is decided on its own: with 311 --> 312, a line with debit 311 and credit 911
// becomes 312 and 911. With scope 1 a debit of 3111 also becomes plain 312, as the whole account
// is replaced and not only its beginning.
bool ReplaceAccounts(TDGear &Gear, const TReplaceGrid &Grid, const QString &Old, const QString &New, int Scope,
                     TCheckReport &Report, TLogger *Log)
{
    if (RefuseCompanyChange(Gear.database(), TDataChange::ServiceRun)) return false;
    // Both accounts are cut to eight characters before they are compared, so two that differ only
    // from the ninth on count as equal and are refused below.
    const QString oldAccount = Old.trimmed().left(8), newAccount = New.trimmed().left(8);
    Report.addLine(QString());
    Report.addLine(QStringLiteral("Kontírszámok cseréje (") + nowText() + QStringLiteral("): ") + oldAccount + QStringLiteral(" --> ") + newAccount);
    Report.addLine(QString());
    // An empty old account must not get further: with scope 1 every account begins with the empty
    // text and would be replaced.
    if (oldAccount.isEmpty() || newAccount.isEmpty() || oldAccount == newAccount) {
        reportFailureLine(Report, QStringLiteral("a régi és az új kontírszám nem lehet üres vagy azonos."));
        return false;
    }
    auto replaced = [&](const QString &account) {
        return Scope == 1 ? account.startsWith(oldAccount) : account == oldAccount;
    };
    QList<TRowChange> changes;
    QStringList lines, gone;
    bool cancelled = false;
    {
        // The block ends the progress object before refusedGone can show its message and before
        // the write starts.
        CheckProgress progress(QStringLiteral("Kontírszámok cseréje folyamatban..."), int(Grid.rows.size()));
        // Positions are looked up once by name. A missing column would give -1, so the grid has to
        // hold these six, as LoadAccountGrid's does.
        const int ev = Grid.column(QStringLiteral("EV")), nj = Grid.column(QStringLiteral("NAPLOJEL")),
                  bsz = Grid.column(QStringLiteral("BIZONYSZAM")), no = Grid.column(QStringLiteral("TETELSORSZ")),
                  td = Grid.column(QStringLiteral("TARTOZIK")), kv = Grid.column(QStringLiteral("KOVETEL"));
        for (const QVariantList &row : Grid.rows) {
            if (progress.step()) {
                cancelled = true;
                break;
            }
            // The replacement is decided from the row as the grid showed it; the write reads the
            // row again and stores nothing if another desk changed it since.
            const QString debit = row[td].toString(), credit = row[kv].toString();
            if (!replaced(debit) && !replaced(credit)) continue;
            const QString key = row[ev].toString() + QStringLiteral(" / ") + row[nj].toString() + QStringLiteral(" / ")
                                + row[bsz].toString() + QStringLiteral(" / ") + row[no].toString();
            QSqlQuery q = selectRows(Gear.database(), QStringLiteral("SELECT rowid FROM main.BizonylatTetelek "
                                                                     "WHERE EV=? AND NAPLOJEL=? AND BIZONYSZAM=? AND TETELSORSZ=?"),
                                     {row[ev], row[nj], row[bsz], row[no]});
            // The loop goes on after a missing row so that the user gets the full list, although
            // one such row already prevents the write.
            if (!q.next()) {
                gone << QStringLiteral("BizonylatTetelek ") + key;
                continue;
            }
            // Both columns are written each time; a side that isn't replaced gets the value the
            // grid showed.
            TRowChange change{QStringLiteral("BizonylatTetelek"), q.value(0).toLongLong(),
                              {QStringLiteral("TARTOZIK"), QStringLiteral("KOVETEL")},
                              {replaced(debit) ? newAccount : debit, replaced(credit) ? newAccount : credit}, false, key,
                              row[ev].toInt(), row[nj].toString(), row[bsz].toString()};
            // The old values of both sides go along, also of the one that stays: as both columns
            // are written, another desk's change to either would be overwritten.
            change.seenColumns = change.columns;
            change.seenValues = {row[td], row[kv]};
            changes << change;
            lines << key;
        }
    }
    // After a cancel the list of missing rows is incomplete, so the interruption is reported
    // instead.
    if (!cancelled && refusedGone(gone, Report)) return false;
    return finishReplacement(Gear, Log, changes, lines, cancelled,
                             QStringLiteral("Kontírszám csere ") + oldAccount + QStringLiteral(" --> ") + newAccount,
                             QStringLiteral("Kontírszámok cseréje befejeződött."), Report);
}

// The new type and its four BEVSOR values are read once, for the year of the first row, and given
// to each matching row. LoadVatTypeGrid sorts by EV, so that is the earliest year of its grid.
bool ReplaceVatTypes(TDGear &Gear, const TReplaceGrid &Grid, int OldType, int NewType, TCheckReport &Report, TLogger *Log)
{
    if (RefuseCompanyChange(Gear.database(), TDataChange::ServiceRun)) return false;
    Report.addLine(QString());
    Report.addLine(QStringLiteral("ÁFA típusok cseréje (") + nowText() + QStringLiteral("): ") + QString::number(OldType) + QStringLiteral(" --> ")
                   + QString::number(NewType));
    Report.addLine(QString());
    const int ev = Grid.column(QStringLiteral("EV")), nj = Grid.column(QStringLiteral("NAPLOJEL")),
              bsz = Grid.column(QStringLiteral("BIZONYSZAM")), no = Grid.column(QStringLiteral("TETELSORSZ")),
              type = Grid.column(QStringLiteral("AFATIPUS"));
    // An empty grid counts as done. This has to come before the year is taken from the first row.
    if (Grid.rows.isEmpty()) {
        closingLines(Report, QStringLiteral("ÁFA típusok cseréje befejeződött."));
        return true;
    }
    // `own` only keeps a local object alive when the application has none to share; `rules` points
    // to whichever is used.
    std::unique_ptr<TEvAdatok> own;
    TEvAdatok *rules = appContext().evAdatok;
    if (!rules) {
        own = std::make_unique<TEvAdatok>();
        rules = own.get();
    }
    const int year = Grid.rows.first()[ev].toInt();
    if (OldType == NewType || !rules->VatTypeExists(year, NewType)) {
        reportFailureLine(Report, QStringLiteral("az új ÁFA típus (%1) nem létezik a(z) %2. évben, vagy azonos a régivel.").arg(NewType).arg(year));
        return false;
    }
    TAFATipusRecord newType;
    rules->ReadVatType(year, NewType, newType);
    QList<TRowChange> changes;
    QStringList lines, gone;
    bool cancelled = false;
    {
        CheckProgress progress(QStringLiteral("ÁFA típusok cseréje folyamatban..."), int(Grid.rows.size()));
        for (const QVariantList &row : Grid.rows) {
            if (row[type].toInt() == OldType) {
                const QString key = row[ev].toString() + QStringLiteral(" / ") + row[nj].toString() + QStringLiteral(" / ")
                                    + row[bsz].toString() + QStringLiteral(" / ") + row[no].toString();
                QSqlQuery q = selectRows(Gear.database(), QStringLiteral("SELECT rowid FROM main.BizonylatAFAK "
                                                                         "WHERE EV=? AND NAPLOJEL=? AND BIZONYSZAM=? AND TETELSORSZ=?"),
                                         {row[ev], row[nj], row[bsz], row[no]});
                if (q.next()) {
                    TRowChange change{QStringLiteral("BizonylatAFAK"), q.value(0).toLongLong(),
                                      {QStringLiteral("AFATIPUS"), QStringLiteral("AFABEVSOR1"), QStringLiteral("AFABEVSOR2"),
                                       QStringLiteral("AFABEVSOR3"), QStringLiteral("AFABEVSOR4")},
                                      {NewType, newType.BEVSOR[0], newType.BEVSOR[1], newType.BEVSOR[2], newType.BEVSOR[3]}, false, key,
                                      row[ev].toInt(), row[nj].toString(), row[bsz].toString()};
                    // The type the grid showed is read again inside the write.
                    change.seenColumns = {QStringLiteral("AFATIPUS")};
                    change.seenValues = {row[type]};
                    changes << change;
                    lines << key;
                } else {
                    gone << QStringLiteral("BizonylatAFAK ") + key;
                }
            }
            // The step comes after the row's work and also counts rows of other types, so the
            // progress covers the whole grid.
            if (progress.step()) {
                cancelled = true;
                break;
            }
        }
    }
    if (!cancelled && refusedGone(gone, Report)) return false;
    return finishReplacement(Gear, Log, changes, lines, cancelled, QStringLiteral("ÁFA típus csere %1 --> %2").arg(OldType).arg(NewType),
                             QStringLiteral("ÁFA típusok cseréje befejeződött."), Report);
}

} // namespace service
