// Data repairs of the company data module, and the data-version steps that are not repairs
// of their own. Every routine works in one transaction and changes rows with set-based SQL;
// rows that another user holds in edit state stop the routine before anything is kept.
#include "data/bizonylat.h"
#include "data/cegadatok.h"
#include "data/dgear.h"
#include "data/writeoperation.h"
#include "data/evadatok.h"
#include "data/filedreturns.h"
#include "data/records/voucherrecords.h"
#include "data/schema.h"
#include "platform/inifile.h"
#include "platform/savefile.h"
#include "platform/userfile.h"
#include "platform/folderhandle.h"
#include "shell/appcontext.h"
#include "shell/messages.h"
#include "shell/notifier.h"
#include "shell/progress.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <memory>
#include <optional>

using namespace mvdata;

namespace {

QString stamp()
{
    // The clock is read once and both parts come from that one reading, so a report written around
    // midnight cannot pair the old day with the new time.
    const QDateTime now = QDateTime::currentDateTime();
    return now.date().toString(QStringLiteral("yyyy.MM.dd.")) + QStringLiteral(" @ ") + now.time().toString(QStringLiteral("hh:mm"));
}

QString voucherDetail(const QString &prefix, const QVariant &ev, const QVariant &journal, const QVariant &number)
{
    // Builds the text that names a locked row: prefix "Bizonylat: ", year 2004, journal V and
    // number 12 give "(Bizonylat: 2004|V|12)". All four values go in with one arg call, so a
    // percent sign inside a voucher number is not taken for another placeholder.
    return QStringLiteral("(%1%2|%3|%4)").arg(prefix, ev.toString(), journal.toString(), number.toString());
}

} // namespace

// ---------------------------------------------------------------------------------------
// Infrastructure

void TDGear::queueNote(const QString &note) { m_pendingNotes << note.left(255); }

// Settles what a repair left for after its transaction: the queued event notes and the message
// about a locked row. runRepair calls it once its own Transaction object is gone, so no message
// window opens while the outermost write transaction is still held.
void TDGear::finishDeferred(bool committed)
{
    // A repair nested in another one leaves notes and lock detail in place here; the outermost
    // runRepair, at depth 0, handles them. Without this test an inner step would announce changes
    // that the outer transaction may still undo.
    if (m_db.transactionDepth() > 0) return;
    // The list is emptied whether or not the work was committed, so the notes of a failed run are
    // dropped and cannot turn up after a later successful one.
    const QStringList notes = std::exchange(m_pendingNotes, {});
    if (committed)
        for (const QString &n : notes) CastEventNote(n);
    // Taken and cleared in one step, so one lock gives one message. The detail is set by the code
    // that found the lease, such as updateRows, and stays empty when a repair fails for another
    // reason.
    const QString detail = std::exchange(m_lockedDetail, {});
    if (!detail.isEmpty()) ShowMessageNo(9001, detail);
}

// Common frame of the repairs: runs the work inside a transaction, commits only when it returns
// true, then settles the deferred notes and messages. Work that returns false must leave its
// reason in m_db's error or in m_lockedDetail, because the caller gets nothing but false.
bool TDGear::runRepair(const std::function<bool()> &work)
{
    // Inside a data-version step the company-change check is skipped; otherwise a refusal ends the
    // run before a transaction is opened.
    if (!m_open || (!m_inDataStep && RefuseCompanyChange(m_db, TDataChange::ServiceRun, true))) return false;
    bool ok = false;
    {
        // The inner block ends the transaction object's life before finishDeferred looks at the
        // depth. Were it still alive there, the depth would not be back to 0 and the notes and the
        // lock message would stay queued.
        Transaction tx(m_db);
        ok = tx.isActive() && work();
        // A failed commit counts as a failed repair, so the result is true only when the changes
        // are really stored.
        if (ok) ok = tx.commit();
    }
    finishDeferred(ok);
    return ok;
}

// Finds the first of the given rows, in the caller's order, that another living session holds in
// edit state. 0 means that no such row was found, which is why callers can use the result directly
// as a condition.
qint64 TDGear::firstLeasedRow(const QString &tableName, const QList<qint64> &rowIds)
{
    // Without a lease registry, or with no rows to check, there is nothing to compare and the
    // answer is 0.
    LeaseRegistry *leases = m_db.leases(QStringLiteral("main"));
    if (!leases || rowIds.isEmpty()) return 0;
    QHash<qint64, qint64> held;   // row -> session
    QSqlQuery q(m_db.connection());
    q.prepare(QStringLiteral("SELECT RID, SESSION FROM main.MvLease WHERE TBL=?"));
    q.addBindValue(tableName);
    if (!q.exec()) return 0;
    while (q.next()) held.insert(q.value(0).toLongLong(), q.value(1).toLongLong());
    // The table's leases are loaded once and looked up by row id, so checking thousands of rows
    // costs one query. With no lease on the table the walk over the ids is skipped.
    if (held.isEmpty()) return 0;
    for (qint64 id : rowIds) {
        auto it = held.constFind(id);
        // A lease counts only when it belongs to a different session and that session is still
        // alive. The user's own open row does not stop the repair, and neither does a lease left
        // behind by a session that has ended.
        if (it != held.constEnd() && it.value() != leases->sessionId() && leases->isSessionAlive(it.value())) return id;
    }
    return 0;
}

// Writes new values to rows picked by rowid, the same columns for each row. Every value list must
// hold one value per column, in column order. It has to run inside runRepair, which undoes the
// rows already written when a later one fails and shows the lock detail stored here.
bool TDGear::updateRows(const QString &tableName, const QStringList &columns, const QList<QPair<qint64, QVariantList>> &rows,
                        const std::function<QString(qint64)> &lockedDetail)
{
    if (rows.isEmpty()) return true;
    QList<qint64> ids;
    ids.reserve(rows.size());
    for (const auto &r : rows) ids << r.first;
    // All rows are checked before the first one is written, so a single foreign lease stops the
    // whole set. The callback turns the locked row id into text the user can recognise;
    // finishDeferred shows it later.
    if (qint64 locked = firstLeasedRow(tableName, ids)) {
        m_lockedDetail = lockedDetail(locked);
        m_db.setError(DataErrorKind::RowLocked, QStringLiteral("a row is being edited by another user"));
        return false;
    }
    QStringList sets;
    for (const QString &c : columns) sets << c + QStringLiteral("=?");
    bool ok = false;
    // Columns PARTNER and TELEPHELY give "SET PARTNER=?,TELEPHELY=? WHERE rowid=?". Table and
    // column names are pasted into the text because SQL cannot bind them, so they must come from
    // the code and not from user input.
    QSqlQuery &q = m_db.prepared(QStringLiteral("UPDATE main.%1 SET %2 WHERE rowid=?").arg(tableName, sets.join(u',')), &ok);
    if (!ok) return false;
    for (const auto &r : rows) {
        int i = 0;
        for (const QVariant &v : r.second) q.bindValue(i++, v);
        // After the loop i equals the number of columns, which is the position of the rowid
        // parameter: with two columns the values take 0 and 1 and the id takes 2. A value list of
        // the wrong length would put the id in the wrong place.
        q.bindValue(i, r.first);
        m_db.countStatement();
        if (!q.exec()) {
            m_db.setError(m_db.errorOf(q).kind, m_db.errorOf(q).text);
            return false;
        }
    }
    q.finish();
    return true;
}

// ---------------------------------------------------------------------------------------
// VAT-return row codes: two characters everywhere.

namespace {
// A VAT-return row code with its two characters: " 5" and "5" become "05"; journals and VAT
// types (trim) also lose their blanks first. `count` grows by one for each code fixed.
QString twoCharacterRowCode(const QString &code, bool trim, int &count)
{
    // With trim, " 5" first becomes "5" and then "05". Without trim, a two-character code is
    // padded only when the blank comes first: " 5" gives "05", while "5 ", two blanks and an empty
    // code come back unchanged.
    QString fixed = trim ? code.trimmed() : code;
    if (fixed.size() == 1) {
        fixed = u'0' + fixed;
        ++count;
    } else if (!trim && fixed.size() == 2 && fixed[0] == u' ' && fixed[1] != u' ') {
        fixed = u'0' + fixed.mid(1);
        ++count;
    }
    return fixed;
}

// The VAT lines' codes with the voucher each belongs to (its key and both dates, by which the
// filed returns are told).
const char *const kVatLineCodesSql =
    "SELECT BA.rowid, BA.AFABEVSOR1, BA.AFABEVSOR2, BA.AFABEVSOR3, BA.AFABEVSOR4, BA.EV, BA.NAPLOJEL, BA.BIZONYSZAM, "
    "BF.TELJESKELT, BF.AFADATUM FROM main.BizonylatAFAK BA LEFT JOIN main.BizonylatFej BF "
    "ON BF.EV=BA.EV AND BF.NAPLOJEL=BA.NAPLOJEL AND BF.BIZONYSZAM=BA.BIZONYSZAM";

// The voucher whose key and dates (performance, VAT) a query row holds from column `first` on.
TBizonylatFejRecord repairedVoucher(const QSqlQuery &q, int first)
{
    // Only the key and the two dates are filled; the other header fields keep their defaults, so
    // the record must not be written back. The query has to supply EV, NAPLOJEL, BIZONYSZAM,
    // TELJESKELT and AFADATUM side by side: from column 5 in the VAT line query, from column 6 in
    // the currency check.
    TBizonylatFejRecord h;
    h.EV = int16_t(q.value(first).toInt());
    h.NAPLOJEL = q.value(first + 1).toString();
    h.BIZONYSZAM = q.value(first + 2).toString();
    h.TELJESKELT = mv::dateFromDbText(q.value(first + 3).toString());
    h.AFADATUM = mv::dateFromDbText(q.value(first + 4).toString());
    return h;
}
} // namespace

// Works in two rounds. The first only reads, to find the vouchers whose codes would change, and
// asks about them; the second reads again inside the transaction and writes. Without Filed both
// the question and the later register check are left out. The log gets the full report only on
// success, otherwise at most the refusal.
bool TDGear::FixVatReturnRowCodes(QStringList *Log, TFiledPeriodConsent *Filed)
{
    struct Pass {
        QString table, prefix, title, countText, lockDetail;
        bool trim;   // journals and VAT types trim first; VAT lines pad only " c"
    };
    // The three passes share one transaction: a locked journal found in the second pass also
    // undoes the VAT lines fixed in the first.
    const QList<Pass> passes = {
        {QStringLiteral("BizonylatAFAK"), QStringLiteral("AFABEVSOR"),
         QStringLiteral("Hibakeresés: ÁFA bevallás sorok ellenőrzés a bizonylatokban (%1)."), QStringLiteral("db ÁFA sor."),
         QStringLiteral("(Bizonylatok)"), false},
        {QStringLiteral("Naplok"), QStringLiteral("AFA_SOR"),
         QStringLiteral("Hibakeresés: ÁFA bevallás sorok ellenőrzés a naplókban (%1). "), QStringLiteral("db napló beállítás."),
         QStringLiteral("(Naplók)"), true},
        {QStringLiteral("AFATipusok"), QStringLiteral("BEVSOR"),
         QStringLiteral("Hibakeresés: ÁFA bevallás sorok ellenőrzés az ÁFA típusokban (%1). "),
         QStringLiteral("db ÁFA típus beállítás."), QStringLiteral("(ÁFA típusok)"), true},
    };
    // A VAT line's row code decides where the VAT list counts it: fixing codes of a voucher of a
    // period whose final VAT return is filed changes that return's figures, so the vouchers are
    // named in one question first (before the write); No changes nothing.
    if (Filed && m_open && !RefuseCompanyChange(m_db, TDataChange::ServiceRun, true)) {
        QList<TBizonylatFejRecord> touched;
        QSqlQuery q(m_db.connection());
        q.setForwardOnly(true);
        if (q.exec(QString::fromLatin1(kVatLineCodesSql))) {
            while (q.next()) {
                int unused = 0;
                bool changes = false;
                for (int i = 1; i <= 4; ++i) changes = changes || twoCharacterRowCode(q.value(i).toString(), false, unused) != q.value(i).toString();
                // Column 8 is the header's TELJESKELT, which the LEFT JOIN leaves NULL for a VAT
                // line without a header. Such a line has no voucher dates to test against the
                // filed periods, so it is not part of the question, though its codes are still
                // fixed below.
                if (changes && !q.value(8).isNull()) touched << repairedVoucher(q, 5);
            }
        }
        q.finish();
        if (!Filed->Confirm(m_db, touched)) {
            if (Log) *Log << QString() << Filed->Declined();
            return false;
        }
    }
    QStringList report;
    // Set inside the transaction but shown only after runRepair has returned, so the warning
    // window does not keep the database locked.
    QString filedRefusal;
    ShowProgress(QStringLiteral("ÁFA-sorok ellenőrzés folyamatban..."), QStringLiteral("Folyamat"),
                 ProgressOptions{.showBar = true});
    const bool ok = runRepair([&] {
        for (const Pass &p : passes) {
            const bool vatLines = p.table == QLatin1String("BizonylatAFAK");
            QStringList cols;
            for (int i = 1; i <= 4; ++i) cols << p.prefix + QString::number(i);
            report << QString() << p.title.arg(stamp());
            TProgressForm *progress = ProgressForm();
            if (progress) {
                progress->ProgressBar.setMaximum(m_db.scalar(QStringLiteral("SELECT count(*) FROM main.%1").arg(p.table)).toInt());
                progress->ProgressBar.setPosition(0);
            }
            QSqlQuery q(m_db.connection());
            // The VAT lines use the longer query because their voucher key and dates are needed in
            // columns 5 to 9. Both queries put the rowid in column 0 and the four codes in columns
            // 1 to 4, so the loop below serves all three tables.
            if (!q.exec(vatLines ? QString::fromLatin1(kVatLineCodesSql)
                                 : QStringLiteral("SELECT rowid, %1 FROM main.%2").arg(cols.join(u','), p.table))) {
                m_db.setError(m_db.errorOf(q).kind, m_db.errorOf(q).text);
                return false;
            }
            int count = 0;
            QList<QPair<qint64, QVariantList>> changes;
            while (q.next()) {
                QVariantList values;
                bool changed = false;
                for (int i = 0; i < 4; ++i) {
                    const QString code = q.value(i + 1).toString();
                    const QString fixed = twoCharacterRowCode(code, p.trim, count);
                    changed = changed || fixed != code;
                    // All four codes are kept, the unchanged ones too, because the UPDATE sets all
                    // four columns of a row at once.
                    values << fixed;
                }
                // The register read again under the write: a return filed on another desk since
                // the question stops the repair, naming it.
                if (changed && vatLines && Filed && !q.value(8).isNull()) {
                    filedRefusal = Filed->RefusalFor(m_db, repairedVoucher(q, 5));
                    if (!filedRefusal.isEmpty()) {
                        filedRefusal += QStringLiteral(" (Bizonylat: %1)")
                                            .arg(VoucherKeyText(q.value(5).toInt(), q.value(6).toString(), q.value(7).toString()));
                        return false;
                    }
                }
                if (changed) changes.append({q.value(0).toLongLong(), values});
                if (progress) progress->ProgressBar.stepBy();
            }
            // The read is finished before the same table is updated, so the scan cannot meet rows
            // it has just changed.
            q.finish();
            if (!updateRows(p.table, cols, changes, [&](qint64) { return p.lockDetail; })) return false;
            report << (count == 0 ? QStringLiteral("  Nem volt szükség javításra.")
                                  : QStringLiteral("  Javitva: %1%2").arg(count).arg(p.countText))
                   << QString();
        }
        return true;
    });
    CloseProgress();
    // The refusal text is also the sign of why the run failed: when it is set the user gets this
    // warning, while a locked row has already been reported by finishDeferred.
    if (!filedRefusal.isEmpty()) {
        ShowWarning(filedRefusal, QStringLiteral("Benyújtott áfa-bevallás"));
        if (Log) *Log << QString() << filedRefusal;
        return false;
    }
    if (ok && Log) *Log << report;
    return ok;
}

// ---------------------------------------------------------------------------------------
// Posting lines of foreign-currency vouchers whose second currency is forint.

bool TDGear::CheckForeignCurrencyVouchers(QStringList *Log, bool Repair, TFiledPeriodConsent *Filed)
{
    // The same gate as in runRepair, needed here as well because the search below runs before
    // runRepair is reached, and in check-only mode runRepair is never called.
    if (!m_open || (!m_inDataStep && RefuseCompanyChange(m_db, TDataChange::ServiceRun, true))) return false;
    QStringList report;
    report << QString() << QStringLiteral("Ellenőrzés: devizás bizonylatok ellenőrzése (%1).").arg(stamp());

    // Collecting runs outside any write transaction: the progress window lets events run
    // between rows, and the user may cancel it, which ends the check with nothing repaired.
    const QString select = QStringLiteral(
        "SELECT BT.EV, BT.NAPLOJEL, BT.BIZONYSZAM, BT.TETELSORSZ, BT.TARTOZIK, BT.KOVETEL, B.EV, B.NAPLOJEL, B.BIZONYSZAM, "
        "B.TELJESKELT, B.AFADATUM "
        "FROM main.BizonylatTetelek BT "
        "JOIN main.BizonylatFej B ON BT.EV=B.EV AND BT.NAPLOJEL=B.NAPLOJEL AND BT.BIZONYSZAM=B.BIZONYSZAM "
        "JOIN main.Naplok N ON N.EV=B.EV AND N.NAPLOJEL=B.NAPLOJEL "
        "WHERE BT.DEVIZANEM=B.DEVIZANEM AND MV_UPPER(BT.DEVIZANEM2)=? AND BT.DEVIZANEM2<>BT.DEVIZANEM "
        "AND N.KEPTIPUS IN (0, 6, 1)");
    // The query picks lines in their voucher's own currency whose second currency is forint: a EUR
    // line with HUF beside it is listed, a HUF line with HUF is not. It is counted first only to
    // give the progress bar its length.
    const int total = m_db.scalar(QStringLiteral("SELECT count(*) FROM (%1)").arg(select), {QStringLiteral("HUF")}).toInt();
    // Cleared before the window opens, since a cancel left from an earlier run would end this one
    // at its first poll.
    ProgressCancelFlag() = false;
    ShowProgress(QStringLiteral("A devizás bizonylatok ellenőrzése folyamatban..."), QStringLiteral("Folyamat"),
                 ProgressOptions{.showBar = true});
    if (TProgressForm *form = ProgressForm()) {
        form->ProgressBar.setMaximum(total);
        form->ProgressBar.setPosition(0);
    }
    // Journal and number are kept exactly as stored, blanks included, because they are bound again
    // in the WHERE clauses of the repair; only the log lines show them trimmed.
    struct Key { QVariant ev; QString journal, number; TBizonylatFejRecord dates; };
    QList<Key> vouchers;
    QStringList lines;
    bool cancelled = false;
    {
        QSqlQuery q(m_db.connection());
        q.setForwardOnly(true);
        q.prepare(select + QStringLiteral(" ORDER BY BT.EV, BT.NAPLOJEL, BT.BIZONYSZAM, BT.TETELSORSZ"));
        q.addBindValue(QStringLiteral("HUF"));
        if (!q.exec()) {
            m_db.setError(m_db.errorOf(q).kind, m_db.errorOf(q).text);
            CloseProgress();
            return false;
        }
        QSet<QString> seen;
        int row = 0;
        while (q.next()) {
            lines << QStringList{q.value(0).toString(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed(),
                                 q.value(3).toString(), q.value(4).toString(), q.value(5).toString()}
                         .join(u'\t');
            const QString k = q.value(0).toString() + u'|' + q.value(1).toString() + u'|' + q.value(2).toString();
            // A voucher with three wrong lines gives three log lines but one entry in the list, so
            // it is asked about, checked and repaired once.
            if (!seen.contains(k)) {
                seen.insert(k);
                vouchers.append({q.value(0), q.value(1).toString(), q.value(2).toString(), repairedVoucher(q, 6)});
            }
            ++row;
            if (TProgressForm *form = ProgressForm()) form->ProgressBar.setPosition(row);
            // Short lists poll for a cancel at each row, longer ones at every tenth: with 30 hits
            // each row is tested, with 500 hits rows 10, 20, 30 and so on.
            if ((total < 50 || row % 10 == 0) && ProgressCancelled()) {
                cancelled = true;
                break;
            }
        }
    }
    // A cancelled search returns false and leaves the log untouched, so a partial list is never
    // taken for a complete check.
    if (cancelled) {
        CloseProgress();
        return false;
    }
    if (lines.isEmpty()) {
        CloseProgress();
        report << QString() << QStringLiteral("A devizás bizonylatok ellenőrzése megtörtént!");
        if (Log) *Log << report;
        return true;
    }
    report << lines;
    // Check-only mode returns true even when wrong lines were found; the caller learns of them
    // from the log alone.
    if (!Repair) {
        CloseProgress();
        if (Log) *Log << report;
        return true;
    }
    // The progress window is closed before the question is asked and a new one is opened for the
    // repair.
    CloseProgress();
    // The repaired lines are the books of their vouchers: those of a period whose final VAT
    // return is filed are named in one question first (No changes nothing).
    if (Filed) {
        QList<TBizonylatFejRecord> touched;
        for (const Key &k : std::as_const(vouchers)) touched << k.dates;
        if (!Filed->Confirm(m_db, touched)) {
            if (Log) *Log << report << QString() << Filed->Declined();
            return false;
        }
    }
    ShowProgress(QStringLiteral("A hibás devizás bizonylatok javítása folyamatban..."), QStringLiteral("Folyamat"));
    QString filedRefusal;
    // Every line of each listed voucher takes its own currency as its second currency.
    const bool ok = runRepair([&] {
        // The register read again under the write: a return filed on another desk since the
        // question stops the repair, naming it.
        if (Filed)
            for (const Key &k : std::as_const(vouchers))
                if (const QString why = Filed->RefusalFor(m_db, k.dates); !why.isEmpty()) {
                    filedRefusal = why + QStringLiteral(" (Bizonylat: %1)").arg(VoucherKeyText(k.ev.toInt(), k.journal, k.number));
                    return false;
                }
        // Collects all lines of the listed vouchers, not only the wrong ones found by the search,
        // because the UPDATE below touches them all and a lease on any of them has to stop it.
        QList<qint64> ids;
        for (const Key &k : vouchers) {
            QSqlQuery r(m_db.connection());
            r.prepare(QStringLiteral("SELECT rowid FROM main.BizonylatTetelek WHERE EV=? AND NAPLOJEL=? AND BIZONYSZAM=?"));
            r.addBindValue(k.ev);
            r.addBindValue(k.journal);
            r.addBindValue(k.number);
            if (!r.exec()) return false;
            while (r.next()) ids << r.value(0).toLongLong();
        }
        if (qint64 locked = firstLeasedRow(QStringLiteral("BizonylatTetelek"), ids)) {
            // The id list does not remember which voucher a line came from, so the key is read
            // back by rowid for the lock message.
            QVariantList key = {m_db.scalar(QStringLiteral("SELECT EV FROM main.BizonylatTetelek WHERE rowid=?"), {locked}),
                                m_db.scalar(QStringLiteral("SELECT NAPLOJEL FROM main.BizonylatTetelek WHERE rowid=?"), {locked}),
                                m_db.scalar(QStringLiteral("SELECT BIZONYSZAM FROM main.BizonylatTetelek WHERE rowid=?"), {locked})};
            m_lockedDetail = voucherDetail(QStringLiteral("Bizonylat: "), key[0], key[1], key[2]);
            m_db.setError(DataErrorKind::RowLocked, QStringLiteral("a row is being edited by another user"));
            return false;
        }
        // The amount is copied together with the currency name; a EUR line of 100 with a forint
        // second amount of 25000 ends as EUR 100 in both pairs. Copying the name alone would leave
        // 25000 labelled as EUR.
        for (const Key &k : vouchers)
            if (!m_db.exec(QStringLiteral("UPDATE main.BizonylatTetelek SET DEVIZANEM2=DEVIZANEM, DEVIZAOSZ2=DEVIZAOSSZ "
                                          "WHERE EV=? AND NAPLOJEL=? AND BIZONYSZAM=?"),
                           {k.ev, k.journal, k.number}))
                return false;
        return true;
    });
    CloseProgress();
    if (!filedRefusal.isEmpty()) {
        ShowWarning(filedRefusal, QStringLiteral("Benyújtott áfa-bevallás"));
        if (Log) *Log << report << QString() << filedRefusal;
        return false;
    }
    if (!ok) return false;
    report << QString() << QStringLiteral("A hibás devizás bizonylatok javítása megtörtént!");
    if (Log) *Log << report;
    return true;
}

// ---------------------------------------------------------------------------------------
// VAT types from the template company.

bool TDGear::CopyTemplateVatTypes2004()
{
    // The template is attached before the transaction starts and detached after it has ended, on
    // success and on failure alike. If it cannot be attached the routine stops before changing
    // anything.
    if (!attachTemplate()) {
        m_db.setError(DataErrorKind::NotOpen, QStringLiteral("the template company is not available"));
        return false;
    }
    const schema::Table *def = schema::table(QStringLiteral("AFATipusok"));
    QStringList cols, sets;
    // The column lists come from the schema, so a field added to AFATipusok there is copied as
    // well. For a field named NEV the two lists get "NEV" and "NEV=T.NEV".
    for (const schema::Field &f : def->fields) {
        cols << f.name;
        sets << QStringLiteral("%1=T.%1").arg(f.name);
    }
    const bool ok = runRepair([&] {
        bool good = false;
        // The copy starts at the template's 2004 type 501; without it there is nothing to copy.
        const int start = m_db.scalar(QStringLiteral("SELECT count(*) FROM tpl.AFATipusok WHERE EV=2004 AND AFATIPUS=501"),
                                      {}, &good).toInt();
        // A failed count also reads as 0, so the success flag is tested first; otherwise an SQL
        // error would pass for a template with nothing to copy.
        if (!good) return false;
        if (start == 0) return true;
        // Only rows present in both companies are checked for leases, since these are the ones the
        // UPDATE overwrites. Rows to be inserted do not exist here yet, so nobody can be editing
        // them.
        QList<qint64> ids;
        QSqlQuery q(m_db.connection());
        if (!q.exec(QStringLiteral("SELECT C.rowid FROM main.AFATipusok C JOIN tpl.AFATipusok T "
                                   "ON T.EV=C.EV AND T.AFATIPUS=C.AFATIPUS WHERE T.EV=2004 AND T.AFATIPUS>=501")))
            return false;
        while (q.next()) ids << q.value(0).toLongLong();
        q.finish();
        if (firstLeasedRow(def->name, ids)) {
            m_lockedDetail = QStringLiteral("(ÁFA típusok)");
            m_db.setError(DataErrorKind::RowLocked, QStringLiteral("a row is being edited by another user"));
            return false;
        }
        // Existing types are overwritten with the template's values, then the missing ones are
        // added. NOT EXISTS keeps the INSERT off the year and type pairs the UPDATE has just
        // handled, so running the routine twice adds no duplicates.
        return m_db.exec(QStringLiteral("UPDATE main.AFATipusok AS C SET %1 FROM tpl.AFATipusok AS T "
                                        "WHERE T.EV=C.EV AND T.AFATIPUS=C.AFATIPUS AND T.EV=2004 AND T.AFATIPUS>=501")
                             .arg(sets.join(u',')))
               && m_db.exec(QStringLiteral("INSERT INTO main.AFATipusok (%1) SELECT %1 FROM tpl.AFATipusok T "
                                           "WHERE T.EV=2004 AND T.AFATIPUS>=501 AND NOT EXISTS "
                                           "(SELECT 1 FROM main.AFATipusok C WHERE C.EV=T.EV AND C.AFATIPUS=T.AFATIPUS) "
                                           "ORDER BY T.EV, T.AFATIPUS")
                                .arg(cols.join(u',')));
    });
    detachTemplate();
    return ok;
}

// Copies one VAT type from the template unless the company already has that code in some year.
// True means only that nothing failed: it is also the answer when the type was already there, or
// when the template has none or several rows with the code.
bool TDGear::AddTemplateVatType(int Code)
{
    if (!attachTemplate()) {
        m_db.setError(DataErrorKind::NotOpen, QStringLiteral("the template company is not available"));
        return false;
    }
    const schema::Table *def = schema::table(QStringLiteral("AFATipusok"));
    QStringList cols;
    for (const schema::Field &f : def->fields) cols << f.name;
    const bool ok = runRepair([&] {
        bool good = false;
        if (m_db.scalar(QStringLiteral("SELECT count(*) FROM main.AFATipusok WHERE AFATIPUS=?"), {Code}, &good).toInt() > 0)
            return good;
        // Only an unambiguous template row is taken.
        if (m_db.scalar(QStringLiteral("SELECT count(*) FROM tpl.AFATipusok WHERE AFATIPUS=?"), {Code}, &good).toInt() != 1)
            return good;
        // The count above has proved that exactly one template row carries this code, so the
        // SELECT adds a single row, with the template's year.
        return m_db.exec(QStringLiteral("INSERT INTO main.AFATipusok (%1) SELECT %1 FROM tpl.AFATipusok WHERE AFATIPUS=?")
                             .arg(cols.join(u',')),
                         {Code});
    });
    detachTemplate();
    return ok;
}

// Adds both types or neither. Each inner call runs its own runRepair inside this outer one, so the
// depth test in finishDeferred holds back messages until the outer transaction is done, and a
// failure on 633 also drops 632.
bool TDGear::AddVatTypes632And633()
{
    if (!attachTemplate()) {
        m_db.setError(DataErrorKind::NotOpen, QStringLiteral("the template company is not available"));
        return false;
    }
    const bool ok = runRepair([this] { return AddTemplateVatType(632) && AddTemplateVatType(633); });
    detachTemplate();
    return ok;
}

// ---------------------------------------------------------------------------------------
// Partners of posting lines that settle another voucher: those of the settled voucher. A line
// whose settled voucher is missing or has no partner keeps its own: an empty partner is never
// copied over one that is set.

bool TDGear::CopyLinkedVoucherPartners()
{
    // The wait window is closed after runRepair on success and failure alike, so no path of the
    // work may skip the closing call.
    ShowWaitWindow(true);
    const bool ok = runRepair([this] {
        QSqlQuery q(m_db.connection());
        if (!q.exec(QStringLiteral(
                "SELECT T.rowid, B.PARTNER, B.PART_TELEP, T.EV, T.NAPLOJEL, T.BIZONYSZAM "
                "FROM main.BizonylatTetelek T JOIN main.BizonylatFej B "
                "ON B.EV=T.KAPCSEV AND B.NAPLOJEL=T.KAPCSNAPLO AND B.BIZONYSZAM=T.KAPCSBIZSZ "
                "WHERE trim(T.KAPCSBIZSZ)<>'' AND trim(B.PARTNER)<>'' AND T.PARTNER<>B.PARTNER"))) {
            m_db.setError(m_db.errorOf(q).kind, m_db.errorOf(q).text);
            return false;
        }
        // Partner and site are written as a pair, because a site number has meaning only together
        // with its partner. The query selects by a differing partner, so a line that already has
        // the right partner is left out.
        QList<QPair<qint64, QVariantList>> rows;
        // The voucher behind each row id is remembered while the query is open; updateRows asks
        // for it only if that row turns out to be locked.
        QHash<qint64, QString> details;
        while (q.next()) {
            rows.append({q.value(0).toLongLong(), {q.value(1), q.value(2)}});
            details.insert(q.value(0).toLongLong(),
                           voucherDetail(QStringLiteral("Bizonylat tétel: "), q.value(3), q.value(4), q.value(5)));
        }
        q.finish();
        return updateRows(QStringLiteral("BizonylatTetelek"), {QStringLiteral("PARTNER"), QStringLiteral("TELEPHELY")}, rows,
                          [&](qint64 id) { return details.value(id); });
    });
    ShowWaitWindow(false);
    return ok;
}

// ---------------------------------------------------------------------------------------
// Self-assessed VAT flags of the voucher headers.

std::optional<qint64> RecomputedSelfAssessedStatus(qint64 Stored, int JournalKind, bool SelfAssessed, bool PostsToSupplier)
{
    using namespace voucherstatus;
    // Only supplier invoices and itemised openings can be self-assessed; only openings carry
    // the supplier mark.
    const bool invoiceLike = JournalKind == 1 || JournalKind == 6;
    const bool self = invoiceLike && SelfAssessed;
    const bool supplier = self && JournalKind == 6 && PostsToSupplier;
    // Only the low 16 bits are examined, so the signed value -32768 and the unsigned 32768 both
    // become 0x8000 and are judged alike.
    const int bits = int(Stored & 0xffff);
    const bool rewrite = self ? (!(bits & voucherstatus::SelfAssessed) || (supplier && !(bits & SelfAssessedSupplier)))
                              : (bits & (voucherstatus::SelfAssessed | SelfAssessedSupplier)) != 0;
    // An empty result tells the caller to leave the row alone, which keeps correct headers out of
    // both the lease check and the write.
    if (!rewrite) return std::nullopt;
    // Only the two self-assessment bits are replaced; EuVatRules and the rest stay as they were.
    // For an opening (kind 6) stored as -32768 that is self-assessed and posts to a supplier,
    // 0x8000 becomes 0xE000, or 57344, which is returned as -8192 because the stored value was
    // negative.
    const int newBits = (bits & ~(voucherstatus::SelfAssessed | SelfAssessedSupplier)) | (self ? voucherstatus::SelfAssessed : 0)
                        | (supplier ? SelfAssessedSupplier : 0);
    // The flags are a 16-bit word; a value stored signed stays signed.
    return Stored < 0 ? qint64(qint16(newBits)) : qint64(newBits);
}

// Recomputes the self-assessment bits of the headers under the EU VAT rules. VAT lines decide
// whether a voucher is self-assessed, posting lines whether it touches a supplier account, and
// RecomputedSelfAssessedStatus turns the two answers into a new status or none.
bool TDGear::RecomputeSelfAssessedFlags()
{
    // Holds the year rules only when the application has none loaded. It is declared outside the
    // work so that the raw pointer stays valid until runRepair returns.
    std::unique_ptr<TEvAdatok> ownRules;
    TEvAdatok *rules = appContext().evAdatok;
    if (!rules) {
        ownRules = std::make_unique<TEvAdatok>();
        rules = ownRules.get();
    }
    const TCegAdatRecord &company = CompanyData();
    // Must come before the work, which asks the same object for the EU regime and for the VAT row
    // tree; the company's tax number and VAT frequency have to be set by then.
    rules->SetCompanyVatRules(company.EUAdoSzam, company.AFAGyakorisag);

    return runRepair([&] {
        // Supplier accounts and journal kinds are loaded once into memory, keyed by year and code,
        // because the same account or journal can differ from year to year.
        QSet<QString> supplierAccounts;   // "EV|account"
        QHash<QString, int> journalKinds; // "EV|journal"
        {
            QSqlQuery q(m_db.connection());
            if (!q.exec(QStringLiteral("SELECT EV, trim(SZAMLASZAM) FROM main.SzlaTukor WHERE KONTJELLEG=2"))) return false;
            while (q.next()) supplierAccounts.insert(q.value(0).toString() + u'|' + q.value(1).toString());
            if (!q.exec(QStringLiteral("SELECT EV, NAPLOJEL, KEPTIPUS FROM main.Naplok"))) return false;
            while (q.next()) journalKinds.insert(q.value(0).toString() + u'|' + q.value(1).toString(), q.value(2).toInt());
        }
        // Loading a VAT row tree is done once per year and the two lists are kept, so a thousand
        // vouchers of one year need a single load.
        QHash<int, std::pair<QString, QString>> rowSets;   // year -> (FIZ, LEV) of the EU rows
        auto rowSetOf = [&](int year) {
            auto it = rowSets.constFind(year);
            if (it != rowSets.constEnd()) return it.value();
            VatRowTree tree;
            TAFASorokRec rec;
            rules->LoadVatRowTree(&tree, year, QString(), true, rec);
            return rowSets.insert(year, {rec.FIZ, rec.LEV}).value();
        };
        auto occursIn = [](const QString &list, const QStringList &codes) {
            // Blank codes are skipped because an empty string is contained in every text; an
            // unused code slot would otherwise count the line on both sides.
            for (const QString &c : codes)
                if (!c.trimmed().isEmpty() && list.contains(c)) return true;
            return false;
        };
        // Both line queries are prepared once and bound again for each voucher. Each use ends with
        // finish, so the statement is free for the next key.
        QSqlQuery vat(m_db.connection());
        vat.prepare(QStringLiteral("SELECT AFABEVSOR1, AFABEVSOR2, AFABEVSOR3, AFABEVSOR4, NETTO FROM main.BizonylatAFAK "
                                   "WHERE EV=? AND NAPLOJEL=? AND BIZONYSZAM=?"));
        QSqlQuery posts(m_db.connection());
        posts.prepare(QStringLiteral("SELECT EV, trim(TARTOZIK), trim(KOVETEL) FROM main.BizonylatTetelek "
                                     "WHERE EV=? AND NAPLOJEL=? AND BIZONYSZAM=?"));
        auto bindKey = [](QSqlQuery &q, int year, const QVariant &journal, const QVariant &number) {
            q.bindValue(0, year);
            q.bindValue(1, journal);
            q.bindValue(2, number);
            return q.exec();
        };
        // Payable and deductible nets of the VAT lines equal and not zero.
        auto selfAssessed = [&](int year, const QVariant &journal, const QVariant &number, bool *ok) {
            qint64 payable = 0, deductible = 0;
            const auto [fiz, lev] = rowSetOf(year);
            *ok = bindKey(vat, year, journal, number);
            while (*ok && vat.next()) {
                const QStringList codes{vat.value(0).toString(), vat.value(1).toString(), vat.value(2).toString(),
                                        vat.value(3).toString()};
                // A line can count on both sides. One line of net 1000 whose codes occur in both
                // lists gives 1000 and 1000, so the voucher is self-assessed; lines of 1000 and
                // -1000 add up to 0 and the voucher is not.
                if (occursIn(fiz, codes)) payable += vat.value(4).toLongLong();
                if (occursIn(lev, codes)) deductible += vat.value(4).toLongLong();
            }
            vat.finish();
            return payable != 0 && payable == deductible;
        };
        auto postsToSupplier = [&](int year, const QVariant &journal, const QVariant &number, bool *ok) {
            bool supplier = false;
            *ok = bindKey(posts, year, journal, number);
            while (*ok && !supplier && posts.next()) {
                // The year of the posting line is part of the lookup, so an account counts only if
                // it is a supplier account in that year's chart. The loop stops at the first hit
                // on either side.
                const QString y = posts.value(0).toString() + u'|';
                supplier = supplierAccounts.contains(y + posts.value(1).toString())
                           || supplierAccounts.contains(y + posts.value(2).toString());
            }
            posts.finish();
            return supplier;
        };

        QSqlQuery heads(m_db.connection());
        if (!heads.exec(QStringLiteral("SELECT rowid, EV, NAPLOJEL, BIZONYSZAM, AFADATUM, STATUSZ FROM main.BizonylatFej")))
            return false;
        QList<QPair<qint64, QVariantList>> rows;
        QHash<qint64, QString> details;
        while (heads.next()) {
            // Vouchers whose VAT date is outside the EU regime are passed over entirely, so their
            // stored bits are neither set nor cleared.
            if (!rules->IsEuVatRegime(dateFromSql(heads.value(4)))) continue;
            const int year = heads.value(1).toInt();
            const QVariant journal = heads.value(2), number = heads.value(3);
            // A voucher whose journal is not in Naplok gets kind 0. It then counts as not
            // self-assessed, and marks it still carries are removed.
            const int kind = journalKinds.value(QString::number(year) + u'|' + journal.toString(), 0);
            bool ok = true, self = false, supplier = false;
            // The costly line queries run only where their answer matters: VAT lines for kinds 1
            // and 6, posting lines only for a self-assessed voucher of kind 6. A failed query ends
            // the repair instead of being read as "not self-assessed".
            if (kind == 1 || kind == 6) self = selfAssessed(year, journal, number, &ok);
            if (ok && self && kind == 6) supplier = postsToSupplier(year, journal, number, &ok);
            if (!ok) return false;
            const auto status = RecomputedSelfAssessedStatus(heads.value(5).toLongLong(), kind, self, supplier);
            if (!status) continue;
            const qint64 id = heads.value(0).toLongLong();
            rows.append({id, {*status}});
            details.insert(id, voucherDetail(QStringLiteral("Bizonylat: "), year, journal, number));
        }
        heads.finish();
        return updateRows(QStringLiteral("BizonylatFej"), {QStringLiteral("STATUSZ")}, rows,
                          [&](qint64 id) { return details.value(id); });
    });
}

// ---------------------------------------------------------------------------------------
// Data-version steps.

bool TDGear::recomputePayableAmounts()
{
    return runRepair([this] {
        // The payable total of a voucher by the account kinds of its posting lines' year:
        // customer accounts count with the sign of the side, supplier accounts against it.
        QSqlQuery q(m_db.connection());
        if (!q.exec(QStringLiteral(
                "SELECT H.rowid, H.EV, H.NAPLOJEL, H.BIZONYSZAM, H.FIZETENDO, COALESCE((SELECT SUM("
                "  CASE D.KONTJELLEG WHEN 1 THEN T.FORINTOSSZ WHEN 2 THEN -T.FORINTOSSZ ELSE 0 END + "
                "  CASE C.KONTJELLEG WHEN 1 THEN -T.FORINTOSSZ WHEN 2 THEN T.FORINTOSSZ ELSE 0 END) "
                "  FROM main.BizonylatTetelek T "
                "  LEFT JOIN main.SzlaTukor D ON D.EV=T.EV AND trim(D.SZAMLASZAM)=trim(T.TARTOZIK) AND trim(T.TARTOZIK)<>'' "
                "  LEFT JOIN main.SzlaTukor C ON C.EV=T.EV AND trim(C.SZAMLASZAM)=trim(T.KOVETEL) AND trim(T.KOVETEL)<>'' "
                "  WHERE T.EV=H.EV AND T.NAPLOJEL=H.NAPLOJEL AND T.BIZONYSZAM=H.BIZONYSZAM), 0) "
                "FROM main.BizonylatFej H"))) {
            m_db.setError(m_db.errorOf(q).kind, m_db.errorOf(q).text);
            return false;
        }
        QList<QPair<qint64, QVariantList>> rows;
        QHash<qint64, QString> details;
        while (q.next()) {
            // Headers that already hold the computed amount are dropped here, so they are not
            // written and someone editing one of them does not block the step.
            if (q.value(4).toLongLong() == q.value(5).toLongLong()) continue;
            const qint64 id = q.value(0).toLongLong();
            rows.append({id, {q.value(5).toLongLong()}});
            details.insert(id, voucherDetail(QStringLiteral("Bizonylat: "), q.value(1), q.value(2), q.value(3)));
        }
        q.finish();
        return updateRows(QStringLiteral("BizonylatFej"), {QStringLiteral("FIZETENDO")}, rows,
                          [&](qint64 id) { return details.value(id); });
    });
}

// Sets the rate of types 110 and 211 in the 2004 rows only; the same codes in other years are not
// touched. The value is fixed, so repeating the step gives the same result.
bool TDGear::setVatTypeRates2004()
{
    return runRepair([this] {
        QList<QPair<qint64, QVariantList>> rows;
        QSqlQuery q(m_db.connection());
        if (!q.exec(QStringLiteral("SELECT rowid FROM main.AFATipusok WHERE EV=2004 AND AFATIPUS IN (110, 211)"))) return false;
        while (q.next()) rows.append({q.value(0).toLongLong(), {qint64(99) * 10000}});
        q.finish();
        return updateRows(QStringLiteral("AFATipusok"), {QStringLiteral("AFASZAZ")}, rows,
                          [](qint64) { return QStringLiteral("(ÁFA típusok)"); });
    });
}

bool TDGear::refreshAccountNodeFlags()
{
    return runRepair([this] {
        // An account is a node when another account of its year begins with it.
        QSqlQuery q(m_db.connection());
        // With accounts 311 and 3111 in one year, 311 is a node and 3111 is a leaf unless
        // something longer starts with it. The prefix is compared with substr, so a % or _ in an
        // account number has no special meaning as it would with LIKE. The empty account is
        // excluded, since every number begins with it.
        if (!q.exec(QStringLiteral(
                "SELECT S.rowid, S.EV, S.SZAMLASZAM, S.CSOMOPONT, "
                "  (S.SZAMLASZAM<>'' AND EXISTS (SELECT 1 FROM main.SzlaTukor X WHERE X.EV=S.EV "
                "   AND X.SZAMLASZAM<>S.SZAMLASZAM AND substr(X.SZAMLASZAM, 1, length(S.SZAMLASZAM))=S.SZAMLASZAM)) "
                "FROM main.SzlaTukor S")))
            return false;
        QList<QPair<qint64, QVariantList>> rows;
        QStringList notes;
        while (q.next()) {
            const bool node = q.value(4).toLongLong() != 0;
            // The stored flag is reduced to zero or not zero before the comparison, so any
            // non-zero value counts as a node and is left as it is.
            if ((q.value(3).toLongLong() != 0) == node) continue;
            rows.append({q.value(0).toLongLong(), {node ? 1 : 0}});
            notes << QStringLiteral("SZLATUKOR EDIT {%1|%2} <%3>").arg(q.value(1).toString(), q.value(2).toString(), CurrentUserName());
        }
        q.finish();
        if (!updateRows(QStringLiteral("SzlaTukor"), {QStringLiteral("CSOMOPONT")}, rows,
                        [](qint64) { return QStringLiteral("(Számlatükör)"); }))
            return false;
        // Notes are queued only after all flags are written, and finishDeferred casts them after
        // the commit, so the event log does not mention changes that were rolled back.
        for (const QString &n : notes) queueNote(n);
        return true;
    });
}

bool TDGear::fixPostingLineCurrencies()
{
    return runRepair([this] {
        // Forint lines carry their forint amount as currency amount; outside bank journals
        // the second currency follows the first.
        QSqlQuery q(m_db.connection());
        // The LEFT JOIN keeps lines whose journal is missing; COALESCE gives them kind 0, so they
        // are treated like lines outside bank journals.
        if (!q.exec(QStringLiteral(
                "SELECT T.rowid, T.EV, T.NAPLOJEL, T.BIZONYSZAM, T.TETELSORSZ, T.DEVIZANEM, T.DEVIZAOSSZ, T.DEVIZANEM2, "
                "T.DEVIZAOSZ2, T.FORINTOSSZ, COALESCE(N.KEPTIPUS, 0) FROM main.BizonylatTetelek T "
                "LEFT JOIN main.Naplok N ON N.EV=T.EV AND N.NAPLOJEL=T.NAPLOJEL")))
            return false;
        QList<QPair<qint64, QVariantList>> rows;
        QHash<qint64, QString> details;
        while (q.next()) {
            QString cur = q.value(5).toString(), cur2 = q.value(7).toString();
            qint64 amount = q.value(6).toLongLong(), amount2 = q.value(8).toLongLong();
            bool write = false;
            // A blank currency counts as forint and is written out as HUF. This block must come
            // first, because the next one compares the second amount with the amount corrected
            // here.
            if (cur.trimmed().isEmpty() || cur.trimmed() == u"HUF") {
                cur = QStringLiteral("HUF");
                amount = q.value(9).toLongLong();
                write = true;
            }
            // Differing amounts trigger this, and then name and amount are copied together. A HUF
            // line with FORINTOSSZ 1000 and both currency amounts 0 first gets amount 1000, then 0
            // differs from 1000 and the second pair becomes HUF 1000. In a journal of kind 2 the
            // second pair stays as stored.
            if (q.value(10).toInt() != 2 && amount2 != amount) {
                amount2 = amount;
                cur2 = cur;
                write = true;
            }
            if (!write) continue;
            const qint64 id = q.value(0).toLongLong();
            // The order of these four values must match the column list passed to updateRows
            // below, which binds them by position.
            rows.append({id, {cur, amount, cur2, amount2}});
            details.insert(id, QStringLiteral("(Bizonylat tétel: %1|%2|%3 Tétel:%4)")
                                   .arg(q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                                        q.value(4).toString()));
        }
        q.finish();
        return updateRows(QStringLiteral("BizonylatTetelek"),
                          {QStringLiteral("DEVIZANEM"), QStringLiteral("DEVIZAOSSZ"), QStringLiteral("DEVIZANEM2"),
                           QStringLiteral("DEVIZAOSZ2")},
                          rows, [&](qint64 id) { return details.value(id); });
    });
}

// Replaces row code 84 with 40 in the first slot of VAT type 612, in every year that has it. A row
// holding any other code is left alone, so a second run finds nothing to do.
bool TDGear::fixVatType612()
{
    return runRepair([this] {
        QList<QPair<qint64, QVariantList>> rows;
        QSqlQuery q(m_db.connection());
        if (!q.exec(QStringLiteral("SELECT rowid FROM main.AFATipusok WHERE AFATIPUS=612 AND BEVSOR1='84'"))) return false;
        while (q.next()) rows.append({q.value(0).toLongLong(), {QStringLiteral("40")}});
        q.finish();
        return updateRows(QStringLiteral("AFATipusok"), {QStringLiteral("BEVSOR1")}, rows,
                          [](qint64) { return QStringLiteral("(ÁFA típusok)"); });
    });
}

bool TDGear::proposeLeafAccounts()
{
    // Earlier templates proposed the node accounts 311 and 814 in these slots, which no
    // voucher can store. A slot still holding the shipped value gets the leaf the template
    // now proposes, when that year's chart has it as a leaf and the old one as a node there;
    // a value the user changed is kept.
    struct Fix {
        const char *table, *key, *column, *from, *to;
        // Besides being bound as TETELSORSZ, the value selects which of the two queries is used,
        // so a fix for an event line must never carry 0.
        int line;   // event line number; 0 for a journal
    };
    static const Fix fixes[] = {
        {"Naplok", "V", "K_AFA_T", "311", "3111", 0},   {"Naplok", "V", "TETEL1_T", "311", "3111", 0},
        {"Naplok", "V", "TETEL2_T", "311", "3111", 0},  {"Naplok", "NYV", "TETEL1_T", "311", "3111", 0},
        {"Naplok", "K", "TETEL1_K", "311", "3111", 0},  {"GKodSorok", "201", "TARTOZIK", "311", "3111", 1},
        {"GKodSorok", "201", "TARTOZIK", "311", "3111", 2}, {"GKodSorok", "202", "TARTOZIK", "814", "8142", 1},
    };
    return runRepair([this] {
        // The fixes run one after another in a single transaction; a locked row in a later one
        // undoes those before it. A slot already changed no longer holds the old account, so
        // repeating the step skips it.
        for (const Fix &f : fixes) {
            const QString column = QString::fromLatin1(f.column);
            const bool journal = f.line == 0;
            // Journals: node and leaf in the row's own year; events serve every year, so the
            // old account is a node somewhere and the new one is a leaf and a node nowhere.
            const QString sql = journal
                ? QStringLiteral("SELECT R.rowid FROM main.Naplok R WHERE trim(R.NAPLOJEL)=? AND trim(R.%1)=? "
                                 "AND EXISTS (SELECT 1 FROM main.SzlaTukor S WHERE S.EV=R.EV AND S.SZAMLASZAM=? AND S.CSOMOPONT<>0) "
                                 "AND EXISTS (SELECT 1 FROM main.SzlaTukor S WHERE S.EV=R.EV AND S.SZAMLASZAM=? AND S.CSOMOPONT=0)")
                      .arg(column)
                : QStringLiteral("SELECT R.rowid FROM main.GKodSorok R WHERE trim(R.GKOD)=? AND trim(R.%1)=? "
                                 "AND EXISTS (SELECT 1 FROM main.SzlaTukor S WHERE S.SZAMLASZAM=? AND S.CSOMOPONT<>0) "
                                 "AND EXISTS (SELECT 1 FROM main.SzlaTukor S WHERE S.SZAMLASZAM=?) "
                                 "AND NOT EXISTS (SELECT 1 FROM main.SzlaTukor S WHERE S.SZAMLASZAM=? AND S.CSOMOPONT<>0) "
                                 "AND R.TETELSORSZ=?")
                      .arg(column);
            const QString from = QString::fromLatin1(f.from), to = QString::fromLatin1(f.to);
            QSqlQuery q(m_db.connection());
            q.prepare(sql);
            // The values follow the question marks of the chosen query: key, old value in the
            // slot, old account as node, new account as leaf. The event query asks for the new
            // account twice, that it exists and that it is nowhere a node, and ends with the line
            // number.
            q.addBindValue(QString::fromLatin1(f.key));
            q.addBindValue(from);
            q.addBindValue(from);
            q.addBindValue(to);
            if (!journal) {
                q.addBindValue(to);
                q.addBindValue(f.line);
            }
            if (!q.exec()) {
                m_db.setError(DataErrorKind::Sql, q.lastError().text());
                return false;
            }
            QList<QPair<qint64, QVariantList>> rows;
            while (q.next()) rows.append({q.value(0).toLongLong(), {to}});
            q.finish();
            const QString detail = journal ? QStringLiteral("(Naplók)") : QStringLiteral("(Gazdasági események)");
            if (!updateRows(QString::fromLatin1(f.table), {column}, rows, [detail](qint64) { return detail; })) return false;
        }
        return true;
    });
}

// Works on files and not in a database transaction. Each note is saved by itself, so a failure on
// the second leaves the first already refreshed; running the step again simply writes both anew.
bool TDGear::refreshNoteTemplates()
{
    // A company that keeps these notes gets the template's current text.
    for (const QString &name : {QStringLiteral("UzemanyagArak.rtf"), QStringLiteral("JegybankiKamatok.rtf")}) {
        const QString source = DataRootPath() + QStringLiteral("Alap/") + name;
        const QString target = CompanyPath() + QStringLiteral("Jegyzetek/") + name;
        // Both files must exist. A company that does not have the note is not given one, and a
        // missing template leaves the company's text as it is.
        if (!QFileInfo(source).isFile() || !QFileInfo(target).isFile()) continue;
        QFile in;
        mv::SaveFile out(target);
        mv::UserFileOptions whole;
        whole.kind = mv::UserFileKind::Text;   // read whole
        if (!mv::openUserFile(in, source, whole).ok || !out.open(QIODevice::WriteOnly) || out.write(in.readAll()) < 0
            || !out.commit()) {
            m_db.setError(DataErrorKind::Sql, QStringLiteral("%1: %2").arg(target, out.errorString()));
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Saved lists no list-kind file names any more.

void CleanSavedListFolder(const QString &Folder, const QString &IniName)
{
    // If the index cannot be loaded nothing is deleted, because without it no list file can be
    // told apart from an abandoned one. Folder must end with a separator, since the file name is
    // appended directly.
    IniFile ini;
    if (!ini.load(Folder + IniName)) return;
    QStringList names;
    for (const QString &section : ini.sections()) {
        const QString n = ini.readString(section, QStringLiteral("FILENEV"));
        if (!n.isEmpty()) names << n;
    }
    // An index that names no file keeps every file.
    if (names.isEmpty()) return;
    // The index name without its extension starts the pattern: LMPartner.ini looks at
    // LMPartner*.lst.
    const QString base = QFileInfo(IniName).completeBaseName();
    const QFileInfoList entries =
        QDir(Folder).entryInfoList({base + QStringLiteral("*.lst")}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &fi : entries) {
        // Hidden files, files the owner may not write and symbolic links are kept even when the
        // index does not name them.
        if (fi.fileName().startsWith(u'.') || fi.isHidden() || !(fi.permissions() & QFileDevice::WriteOwner) || fi.isSymLink())
            continue;
        bool named = false;
        // An entry may hold a bare name or a path with either kind of slash, so the whole entry
        // and its last part are both compared, ignoring case: "C:\Lists\LMPartner1.lst" keeps
        // lmpartner1.lst.
        for (const QString &n : names)
            if (n.compare(fi.fileName(), Qt::CaseInsensitive) == 0
                || QFileInfo(QString(n).replace(u'\\', u'/')).fileName().compare(fi.fileName(), Qt::CaseInsensitive) == 0) {
                named = true;
                break;
            }
        if (named) continue;
        // The note is cast at once and not queued, as there is no transaction that could undo the
        // deletion. A file that could not be removed leaves no note and does not stop the loop.
        if (mv::removePath(fi.absoluteFilePath(), nullptr))
            CastEventNote(QStringLiteral("Delete ListaMentes file \"%1\" from \"%2\" path.").arg(fi.fileName(), Folder).left(255));
    }
}

// Cleans the company's saved lists, one index file after another. A company without the
// ListaMentesek folder has nothing to clean, and an index that is missing or cannot be read is
// passed over by CleanSavedListFolder.
void CleanSavedLists(const QString &companyFolder)
{
    static const char *const files[] = {
        "LMFokonyviKivonat.ini", "LMNaploLista.ini", "LMKonyvKarton.ini", "LMVSZAnalitika.ini",
        "LMMunkaszamAnalitika.ini", "LMNyomtatvany.ini", "LMPartner.ini", "LMEgyenlegkozlo.ini",
        "LMSzamlatukor.ini", "LMGazdEsemenyek.ini", "LMKoltsegviselok.ini", "LMDevizak.ini",
        "LMVegyesek.ini", "LMBankok.ini", "LMPenztar.ini", "LMPenztarjelentes.ini",
        "LMBizonylatok.ini", "LMAFALista.ini", "LMBoltiAFALista.ini", "LMAlvallalkozoAnalitika.ini",
        "LMAFATipusok.ini", "LMInverzAFATipusok.ini", "LMBevallas0460.ini", "LMBevallas0461.ini"};
    const QString folder = companyFolder + QStringLiteral("ListaMentesek/");
    if (!QFileInfo(folder).isDir()) return;
    for (const char *f : files) CleanSavedListFolder(folder, QString::fromLatin1(f));
}
