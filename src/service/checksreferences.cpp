// The checks of the postings' account numbers and of the references between vouchers.
#include "service/checks.h"

#include "data/balances.h"
#include "data/dgear.h"
#include "service/checksinternal.h"
#include "shell/appcontext.h"
#include "shell/messages.h"
#include "shell/notifier.h"

#include <QHash>
#include <QSet>

using namespace mvdata;
using namespace service::detail;

namespace service {

// ---------------------------------------------------------------------------------------
// Check 7: postings to accounts missing from the year's chart or to node accounts.

bool TServiceChecks::CheckAccountNumbers(TCheckReport &Report)
{
    // Walks the vouchers in rowid order and looks up both accounts of each posting line in the
    // chart of the voucher's year. The first bad line gives the voucher its single finding, which
    // goes both to the report and to the list shown at the end. The result is false only when the
    // user stopped the check.
    startTitle(Report, QStringLiteral("Hibakeresés: Kontírszámok helyességének vizsgálata"));
    CompanyDatabase &db = m_gear.database();
    const int headers = db.scalar(QStringLiteral("SELECT count(*) FROM main.BizonylatFej")).toInt();
    std::unique_ptr<TMemSzamlaTukor> chart;
    TVoucherList list{QStringLiteral("Helytelen kontírozású bizonylatok"), 40, {}};
    {
        CheckProgress progress(QStringLiteral("Kontírszámok vizsgálata folyamatban..."), headers);
        QSqlQuery h = selectRows(db, QStringLiteral("SELECT EV, NAPLOJEL, BIZONYSZAM FROM main.BizonylatFej ORDER BY rowid"));
        while (h.next()) {
            const int year = h.value(0).toInt();
            // The chart is kept while consecutive vouchers share a year and is rebuilt when the
            // year changes, which saves loading it for each voucher.
            if (!chart || chart->year() != year) chart = std::make_unique<TMemSzamlaTukor>(year, false);
            // Ordering by line number makes the reported accounts those of the voucher's
            // lowest-numbered bad line.
            QSqlQuery t = selectRows(db, QStringLiteral("SELECT TARTOZIK, KOVETEL FROM main.BizonylatTetelek WHERE EV=? AND NAPLOJEL=? "
                                                        "AND BIZONYSZAM=? ORDER BY TETELSORSZ, rowid"),
                                     {h.value(0), h.value(1), h.value(2)});
            auto state = [&](const QString &account) {   // 0 fine or empty, 1 missing, 2 node
                // A blank side is acceptable, so a line that fills only the debit or only the
                // credit account is not reported for the other.
                if (account.trimmed().isEmpty()) return 0;
                TSzamlaTukorRecord rec;
                chart->FindAccount(account, year, rec);
                // An account that is not in the chart is recognised by the record still having no
                // account number after the lookup.
                if (rec.SZAMLASZAM.isEmpty()) return 1;
                return rec.CSOMOPONT ? 2 : 0;
            };
            while (t.next()) {
                const QString debit = t.value(0).toString(), credit = t.value(1).toString();
                const int d = state(debit), c = state(credit);
                QString what;
                // A missing account outranks a node account: if the debit is a node and the credit
                // does not exist, the line is reported as missing.
                if (d == 1 || c == 1) what = QStringLiteral("  Nem létező számlaszámra hivatkozik :   ");
                else if (d == 2 || c == 2) what = QStringLiteral("  Csomóponti számlára hivatkozik :   ");
                if (what.isEmpty()) continue;
                Report.addLine(what + keyFields(h.value(0), h.value(1), h.value(2), QStringLiteral("   ")) + QStringLiteral("  (Bizonylat tételadatok)"));
                // The fields are separated by tabs, and the double tab leaves an empty column
                // between the voucher number and the debit account.
                list.lines << h.value(0).toString() + u'\t' + h.value(1).toString() + u'\t' + h.value(2).toString() + QStringLiteral("\t\t")
                                  + debit + u'\t' + credit;
                break;   // one finding per voucher
            }
            // The step comes after the voucher has been examined, so its finding is kept even if
            // the user stops at this point.
            if (progress.step()) {
                m_cancelled = true;
                break;
            }
        }
    }
    // A stopped check returns before the closing list and text, since it cannot say that the
    // remaining vouchers are in order. Findings already added stay in the report.
    if (m_cancelled) return false;
    endWithList(Report, list, {QStringLiteral("Nem volt csomóponti számlára, vagy nem létező számlára könyvelés!"), QString()});
    return true;
}

// ---------------------------------------------------------------------------------------
// Check 13: references to vouchers that do not exist.

bool TServiceChecks::CheckReferencedVouchers(TCheckReport &Report)
{
    // Collects all broken references first, then clears them in one applyChanges call if the
    // option asks for it, and writes the report last. The result tells whether the write
    // succeeded, not whether broken references were found.
    CompanyDatabase &db = m_gear.database();
    // Without posting lines there is nothing to check, so the report does not even get a title.
    if (db.scalar(QStringLiteral("SELECT count(*) FROM main.BizonylatTetelek")).toInt() == 0) return true;
    startTitle(Report, QStringLiteral("Ellenőrzés: Hivatkozott bizonylatok ellenőrzése"));
    ShowWaitWindow(true);
    LeaseRegistry *leases = db.leases(QStringLiteral("main"));
    // A line counts as referring to a voucher only if both journal and number are filled in; blank
    // or NULL ones drop out. It is broken when no header has the same year, journal and number.
    QSqlQuery q = selectRows(db, QStringLiteral(
        "SELECT t.rowid, t.EV, t.NAPLOJEL, t.BIZONYSZAM, t.TETELSORSZ, t.KAPCSEV, t.KAPCSNAPLO, t.KAPCSBIZSZ FROM main.BizonylatTetelek t "
        "WHERE trim(t.KAPCSNAPLO)<>'' AND trim(t.KAPCSBIZSZ)<>'' AND NOT EXISTS (SELECT 1 FROM main.BizonylatFej h "
        "WHERE h.EV=t.KAPCSEV AND h.NAPLOJEL=t.KAPCSNAPLO AND h.BIZONYSZAM=t.KAPCSBIZSZ) ORDER BY t.rowid"));
    // Holds a finding until the outcome of the write is known. The repaired field only says that a
    // change was queued; it counts together with ok.
    struct Broken { QString text; bool repaired; QString note; };
    QList<Broken> broken;
    QList<RowChange> changes;
    QStringList locked;
    while (q.next()) {
        const QString key = pipeKey(q.value(1), q.value(2), q.value(3));
        Broken b{QStringLiteral("  Hibás hivatkozás : ") + key + QStringLiteral("   Hivatkozik: ") + pipeKey(q.value(5), q.value(6), q.value(7)) + u'.',
                 false, QString()};
        // With the option off, the broken references are only reported.
        if (m_options.removeBrokenReferences) {
            // A line held by another user is left out of the changes and named in a message later;
            // it still appears in the report, without the repaired mark. When there is no lease
            // registry, no line counts as held.
            if (leases && leases->heldByOther(QStringLiteral("BizonylatTetelek"), q.value(0).toLongLong())) {
                locked << QStringLiteral("( ") + key + QStringLiteral(" )");
            } else {
                b.repaired = true;
                // Only prepared here, and sent after a successful write so that no event announces
                // an edit that did not happen. It reads like "BIZ TETEL EDIT {2004|V01|B1}  T:3
                // HSZ  <user>".
                b.note = QStringLiteral("BIZ TETEL EDIT {") + key + QStringLiteral("}  T:") + q.value(4).toString() + QStringLiteral(" HSZ  <")
                         + CurrentUserName() + u'>';
                // The three parts of the reference are cleared together, with the year set to 0,
                // so that no half reference remains.
                RowChange change{QStringLiteral("BizonylatTetelek"), q.value(0).toLongLong(),
                                 {QStringLiteral("KAPCSEV"), QStringLiteral("KAPCSNAPLO"), QStringLiteral("KAPCSBIZSZ")},
                                 {0, QString(""), QString("")}, false, key + QStringLiteral(" T:") + q.value(4).toString(),
                                 q.value(1).toInt(), q.value(2).toString(), q.value(3).toString()};
                // Inside the write the line must still name that voucher, and the voucher must
                // still be missing: one another desk stored since keeps its references.
                change.seenColumns = change.columns;
                change.seenValues = {q.value(5), q.value(6), q.value(7)};
                // A copy of the values, because the lambda outlives the current position of the
                // query.
                const QVariantList referenced{q.value(5), q.value(6), q.value(7)};
                SeeSource(change, [&db, referenced] {
                    return FirstRow(db, QStringLiteral("SELECT 1 FROM main.BizonylatFej WHERE EV=? AND NAPLOJEL=? AND BIZONYSZAM=?"), referenced);
                });
                changes << change;
            }
        }
        broken << b;
    }
    // The wait window is closed before the messages about held lines appear.
    ShowWaitWindow(false);
    for (const QString &detail : locked) ShowMessageNo(9001, detail);
    QString failure;
    const bool ok = applyChanges(changes, QStringLiteral("Hibás bizonylathivatkozás"), &failure);
    for (const Broken &b : broken) {
        // All changes go through one call, so a failure takes the mark from every line, not just
        // from the one that caused it.
        Report.addLine(b.text + (ok && b.repaired ? QStringLiteral("   Javítva!") : QString()));
        if (ok && b.repaired) CastEventNote(b.note);
    }
    if (!ok) reportFailureLine(Report, failure);
    if (broken.isEmpty()) Report.addLine(QStringLiteral("Nem volt hibás bizonylathivatkozás!"));
    Report.addLine(QString());
    return ok;
}

// ---------------------------------------------------------------------------------------
// Check 14: vouchers referencing each other; the repair clears the earlier one's reference.

bool TServiceChecks::FindCircularReferences(TCheckReport &Report)
{
    // Loads all lines and headers into memory, lists the vouchers that are referenced back, and
    // with the option on clears one side of each such pair. Detection looks at the first line of
    // the referenced voucher, while the repair looks at all of its lines. The result is false when
    // the user stopped it or the write failed.
    startTitle(Report, QStringLiteral("Ellenőrzés: körkörös hivatkozások keresése"));
    CompanyDatabase &db = m_gear.database();
    using Key = QString;
    // The zero character keeps the parts apart: without a separator, journal V1 with number 23 and
    // journal V12 with number 3 would give the same key.
    auto keyOf = [](const QVariant &ev, const QVariant &journal, const QVariant &number) {
        return ev.toString() + QChar(0) + journal.toString() + QChar(0) + number.toString();
    };
    // The first posting line of every voucher (in key and line order) and its reference.
    QHash<Key, Key> firstLineRef;
    // Every line's reference, and what the repair needs of each line.
    struct Line { qint64 rowId; int lineNo; int refYear; QString refJournal, refNumber; };
    QHash<Key, QList<Line>> linesOf;
    {
        // The order matters: the loop keeps the first line it meets for each voucher, which is the
        // one with the lowest line number only because of this sorting.
        QSqlQuery t = selectRows(db, QStringLiteral("SELECT rowid, EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, KAPCSEV, KAPCSNAPLO, KAPCSBIZSZ "
                                                    "FROM main.BizonylatTetelek ORDER BY EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, rowid"));
        while (t.next()) {
            const Key k = keyOf(t.value(1), t.value(2), t.value(3));
            const Key ref = keyOf(t.value(5), t.value(6), t.value(7));
            if (!firstLineRef.contains(k)) firstLineRef.insert(k, ref);
            linesOf[k] << Line{t.value(0).toLongLong(), t.value(4).toInt(), t.value(5).toInt(), t.value(6).toString(), t.value(7).toString()};
        }
    }
    struct Voucher { int year; QString journal, number; QDate date; Key key; };
    QList<Voucher> vouchers;
    // Lets the repair find the date of a referenced voucher by key. An unknown key gives a null
    // date, which sorts before every real one.
    QHash<Key, QDate> dateOf;
    {
        QSqlQuery h = selectRows(db, QStringLiteral("SELECT EV, NAPLOJEL, BIZONYSZAM, BIZONYKELT FROM main.BizonylatFej ORDER BY rowid"));
        while (h.next()) {
            const Key k = keyOf(h.value(0), h.value(1), h.value(2));
            vouchers << Voucher{h.value(0).toInt(), h.value(1).toString(), h.value(2).toString(), dateFromSql(h.value(3)), k};
            dateOf.insert(k, vouchers.last().date);
        }
    }
    // Year, journal and number must all be filled in. A reference cleared by a repair has year 0
    // and so no longer counts.
    auto complete = [](const Line &l) { return l.refYear != 0 && !l.refJournal.trimmed().isEmpty() && !l.refNumber.trimmed().isEmpty(); };
    QList<Voucher> listed;
    {
        CheckProgress progress(QStringLiteral("A körkörös hivatkozások keresése folyamatban..."), int(vouchers.size()));
        int counter = 0;
        for (const Voucher &v : vouchers) {
            // Any line of this voucher may carry the reference. A header without lines yields an
            // empty list and is passed over.
            for (const Line &l : linesOf.value(v.key)) {
                if (!complete(l)) continue;
                const Key r = keyOf(l.refYear, l.refJournal, l.refNumber);
                auto it = firstLineRef.constFind(r);
                if (it == firstLineRef.constEnd()) continue;   // the referenced voucher has no line
                // Example: B1 has a line naming B2, and the first line of B2 names B1, so B1 is
                // listed. B2 is listed on its own turn if the first line of B1 names B2.
                if (it.value() == v.key) {
                    listed << v;
                    Report.addLine(QStringLiteral("  Ellenőrizendő bizonylat:  ") + keyFields(v.year, v.journal, v.number, QStringLiteral("   "))
                                   + QStringLiteral("  (") + u')');
                    // One match is enough; going on could list the same voucher twice.
                    break;
                }
            }
            ++counter;
            // Below 50 vouchers the label changes at each one, otherwise at every tenth, so with
            // 120 vouchers it shows 10, 20, 30 and so on.
            if (TProgressForm *f = ProgressForm(); f && (vouchers.size() < 50 || counter % 10 == 0))
                f->ProgressLabel.setText(QStringLiteral("%1/%2\nA körkörös hivatkozások keresése folyamatban...").arg(counter).arg(vouchers.size()));
            if (progress.step()) {
                m_cancelled = true;
                break;
            }
        }
    }
    // Neither the list nor the closing text follows a stopped search; vouchers found so far remain
    // in the report.
    if (m_cancelled) return false;
    if (listed.isEmpty()) {
        Report.addLine(QString());
        Report.addLine(QStringLiteral("A körkörös hivatkozások keresése megtörtént!"));
        Report.addLine(QString());
        return true;
    }
    TVoucherList list{QStringLiteral("Ellenőrizendő bizonylatok - %1 db. bizonylat").arg(listed.size()), 60, {}};
    for (const Voucher &v : listed) list.lines << QString::number(v.year) + u'\t' + v.journal + u'\t' + v.number + u'\t';
    showList(list);
    // Without the repair option the work ends with the list on screen, which counts as a completed
    // check.
    if (!m_options.fixCircularReferences) return true;

    // Of two vouchers referencing each other, the earlier one (by date, then by the lower
    // number) loses its reference; its lines are rewritten in place.
    QList<RowChange> changes;
    {
        CheckProgress progress(QStringLiteral("A körkörös hivatkozások javítása folyamatban..."), int(listed.size()));
        for (const Voucher &v : listed) {
            for (const Line &l : linesOf.value(v.key)) {
                if (!complete(l)) continue;
                const Key r = keyOf(l.refYear, l.refJournal, l.refNumber);
                bool referencedBack = false;
                // One line of the referenced voucher that names this voucher in all three parts is
                // enough.
                for (const Line &back : linesOf.value(r))
                    if (back.refYear == v.year && back.refJournal == v.journal && back.refNumber == v.number) referencedBack = true;
                if (!referencedBack) continue;
                const QDate rDate = dateOf.value(r);
                // With B1 dated 3 March and B2 dated 5 March, B1 loses its reference. On equal
                // dates the numbers are compared as text. Both tests are strict, so they cannot
                // hold from both sides and a pair never loses both references.
                const bool clear = rDate > v.date || (rDate == v.date && v.number < l.refNumber);
                if (clear) {
                    RowChange change{QStringLiteral("BizonylatTetelek"), l.rowId,
                                     {QStringLiteral("KAPCSEV"), QStringLiteral("KAPCSNAPLO"), QStringLiteral("KAPCSBIZSZ")},
                                     {0, QString(""), QString("")}, false,
                                     pipeKey(v.year, v.journal, v.number) + QStringLiteral(" T:") + QString::number(l.lineNo), v.year,
                                     v.journal, v.number};
                    // The line's reference, and the lines of the voucher it names that point
                    // back, are read again inside the write.
                    change.seenColumns = change.columns;
                    // Same order as the columns above, with the values as they were loaded at the
                    // start of the check.
                    change.seenValues = {l.refYear, l.refJournal, l.refNumber};
                    // Copied by value, since the loop variable is gone by the time the lambda is
                    // called again.
                    const QVariant y = l.refYear, j = l.refJournal, n = l.refNumber;
                    SeeSource(change, [&db, y, j, n] { return VoucherRowsMark(db, QStringLiteral("BizonylatTetelek"), y, j, n); });
                    changes << change;
                }
            }
            // Changes are only collected in this loop, so stopping here leaves the stored data
            // untouched.
            if (progress.step()) {
                m_cancelled = true;
                return false;
            }
        }
    }
    QString failure;
    // Runs after the progress window has closed and writes all collected changes in one call.
    if (!applyChanges(changes, QStringLiteral("Körkörös hivatkozás"), &failure)) {
        reportFailureLine(Report, failure);
        return false;
    }
    return true;
}

} // namespace service
