// The checks of amounts and VAT: payable amounts, VAT data against the postings and the VAT
// lines' amounts, rates and return-row codes.
#include "service/checks.h"

#include "data/balances.h"
#include "data/bizonylat.h"
#include "data/dgear.h"
#include "data/evadatok.h"
#include "data/ledger.h"
#include "data/writeoperation.h"
#include "service/checksinternal.h"
#include "service/servicelog.h"
#include "shell/appcontext.h"
#include "shell/conversions.h"
#include "shell/messages.h"

#include <QHash>
#include <QMap>

using namespace mvdata;
using namespace service::detail;

namespace service {

namespace {
// Shared by the two checks here that write to the database. The comparison of check 10 writes
// nothing, so it ends a cancelled run without this line.
const QString CancelledLine = QStringLiteral("  A vizsgálat megszakítva: a javítások nem történtek meg.");
}

Money DeriveVatRate(Money Net, Money Gross, Money Vat, const QList<Money> &YearRates)
{
    // 99 is the value for "no rate fits". The VAT-line check uses the same number for its noRate,
    // so the two must stay equal.
    const Money none = Money::fromInt(99);
    // A line without VAT is decided here and never reaches the year's rates. Net 1000 and gross
    // 1000 gives 0, while net 1000 and gross 1270 gives 99, because the difference is then
    // unexplained. Net 0 with gross 500 gives 99 as well.
    if (Vat.isZero())
        return (Net.isZero() && Gross.isZero()) || (!Net.isZero() && Gross == Net) ? Money() : none;
    // A net of 0 with VAT has no rate to derive.
    if (Net.isZero()) return none;
    // The product is taken in 128 bits so that the multiplication by 100 cannot overflow a large
    // amount. The scale of the two amounts cancels out, leaving a whole percentage: VAT 270 on net
    // 1000 gives 27, and VAT 265 gives 26.
    const __int128 whole = (__int128(Vat.units()) * 100) / Net.units();   // truncated toward zero
    // The sign is dropped, so a line with VAT and net of opposite signs is matched like any other.
    const Money r = Money::fromInt(int64_t(whole < 0 ? -whole : whole));
    // Both ends of the range count: a quotient of 26, 27 or 28 fits a rate of 27. The first
    // fitting rate in list order is returned, so the caller's order decides when two rates lie
    // close together.
    for (const Money &rate : YearRates)
        if (rate - Money::fromInt(1) <= r && r <= rate + Money::fromInt(1)) return rate;
    return none;
}

// ---------------------------------------------------------------------------------------
// Check 9: the payable amount of every voucher from its postings.

bool TServiceChecks::RecomputePayableAmounts(TCheckReport &Report)
{
    // Works in two phases: the loop recomputes each voucher's amount and gathers the changes, then
    // applyChanges writes them together. Nothing is stored while the loop runs, which is what lets
    // a cancel leave the data as it was.
    startTitle(Report, QStringLiteral("Újraszámítás: Fizetendő összegek újraszámítása"));
    CompanyDatabase &db = m_gear.database();
    // May be null, in which case no voucher counts as held by another user.
    LeaseRegistry *leases = db.leases(QStringLiteral("main"));
    // Counts the same rows as the query below without its own filter, so the progress has one step
    // per header.
    const int headers = db.scalar(QStringLiteral("SELECT count(*) FROM main.BizonylatFej")).toInt();
    // One chart serves the whole run; EnsureYear is called before each computation because the
    // vouchers come in rowid order and the year can change from one to the next.
    TMemSzamlaTukor chart(0, true);
    QList<RowChange> changes;
    // Both wordings are collected side by side because the outcome of the write is not known until
    // the loop is over.
    QStringList findings, found;   // what the report says when the repair was made / was not
    QStringList locked;
    {
        // The progress and the query live in this block, so both are gone before the messages and
        // the write that follow it.
        CheckProgress progress(QStringLiteral("Fizetendő összegek ellenőrzése folyamatban..."), headers);
        QSqlQuery q = selectRows(db, QStringLiteral("SELECT rowid, EV, NAPLOJEL, BIZONYSZAM, FIZETENDO FROM main.BizonylatFej ORDER BY rowid"));
        while (q.next()) {
            const int year = q.value(1).toInt();
            const QString journal = q.value(2).toString(), number = q.value(3).toString();
            TKontirBuffer lines;
            // A voucher whose lines do not load is passed over and keeps its stored amount; the
            // VAT comparison below reports such a voucher instead.
            if (lines.Load(db, year, journal, number)) {
                Money payable, net, vat;
                chart.EnsureYear(year);
                // The call fills three totals, but this check uses only the payable one.
                ComputePostingTotals(payable, net, vat, &lines, year, true, &chart, false, QString(), 0);
                const Money stored = money(q.value(4));
                const QString key = pipeKey(q.value(1), q.value(2), q.value(3));
                if (payable != stored) {
                    // Only a voucher whose amount differs is tested for a lease, so one being
                    // edited with a correct amount is not mentioned.
                    if (leases && leases->heldByOther(QStringLiteral("BizonylatFej"), q.value(0).toLongLong())) {
                        locked << QStringLiteral("(Bizonylat: ") + key + u')';
                    } else {
                        findings << QStringLiteral("  Fizetendő összeg módosítva ") + key + QStringLiteral(" bizonylatban (régi fiz.: ")
                                        + FormatAmount(QStringLiteral(" Ft"), true, stored);
                        found << QStringLiteral("  Fizetendő összeg eltér ") + key + QStringLiteral(" bizonylatban (fiz.: ")
                                     + FormatAmount(QStringLiteral(" Ft"), true, stored) + QStringLiteral(", számított: ")
                                     + FormatAmount(QStringLiteral(" Ft"), true, payable) + u')';
                        // The new amount is stored as the raw units of Money, the same form in
                        // which the column is read.
                        RowChange change{QStringLiteral("BizonylatFej"), q.value(0).toLongLong(), {QStringLiteral("FIZETENDO")},
                                         {qint64(payable.units())}, false, key, year, journal, number};
                        // The stored amount and the voucher's lines it was worked out from are
                        // read again inside the write.
                        change.seenColumns = change.columns;
                        change.seenValues = {q.value(4)};
                        const QVariant y = q.value(1), j = q.value(2), n = q.value(3);
                        // The key values are captured as copies because the query has moved on by
                        // the time the function is called. The database is captured by reference
                        // and outlives the changes.
                        SeeSource(change, [&db, y, j, n] { return VoucherRowsMark(db, QStringLiteral("BizonylatTetelek"), y, j, n); });
                        changes << change;
                    }
                }
            }
            // Stepped after the row is handled and for skipped rows too, so the count keeps pace
            // with the headers.
            if (progress.step()) {
                m_cancelled = true;
                break;
            }
        }
    }
    // A voucher another user is editing keeps its amount; the others are written. A cancelled
    // run writes nothing.
    for (const QString &detail : locked) ShowMessageNo(9001, detail);
    // Must come before applyChanges: the list is incomplete after a cancel, and none of it may be
    // written.
    if (m_cancelled) {
        Report.addLine(CancelledLine);
        return false;
    }
    QString failure;
    const bool ok = applyChanges(changes, QStringLiteral("Fizetendő összeg"), &failure);
    // What was changed, or (the repair failed) what was found; a voucher another user held is
    // listed as found too. Only a pass that wrote everything it found says it is done.
    for (const QString &f : ok ? findings : found) Report.addLine(f);
    for (const QString &detail : locked) Report.addLine(QStringLiteral("  Bizonylat nem módosítható ") + detail);
    if (!ok) {
        // The rows found are already listed above, in the wording that claims no change; the
        // reason follows them, and the closing lines are left out.
        reportFailureLine(Report, failure);
        return false;
    }
    Report.addLine(QString());
    Report.addLine(QStringLiteral("A fizetendő összegek újraszámítása megtörtént!"));
    Report.addLine(QString());
    return true;
}

// ---------------------------------------------------------------------------------------
// Check 10: the VAT totals of the headers against what the postings give.

bool TServiceChecks::CompareVatWithPostings(TCheckReport &Report)
{
    startTitle(Report, QStringLiteral("Ellenőrzés: Áfa adatok és könyvelés összehasonlítása"));
    CompanyDatabase &db = m_gear.database();
    const int headers = db.scalar(QStringLiteral("SELECT count(*) FROM main.BizonylatFej")).toInt();
    TMemSzamlaTukor chart(0, true);
    TVoucherList list{QStringLiteral("Ellenőrizendő bizonylatok"), 60, {}};
    {
        CheckProgress progress(QStringLiteral("Az ÁFA adatok és a könyvelés összehasonlítása folyamatban..."), headers);
        // A journal missing from Naplok gives the type -1, which the loop skips. Cancelled
        // vouchers (STORNO other than 0) are left out here, as they are not counted out of the
        // progress total.
        QSqlQuery q = selectRows(db, QStringLiteral(
            "SELECT h.EV, h.NAPLOJEL, h.BIZONYSZAM, h.AFABRUTTO, h.AFAOSSZEG, coalesce(n.KEPTIPUS, -1), "
            "EXISTS (SELECT 1 FROM main.BizonylatAFAK a WHERE a.EV=h.EV AND a.NAPLOJEL=h.NAPLOJEL AND a.BIZONYSZAM=h.BIZONYSZAM "
            "AND '90' IN (a.AFABEVSOR1, a.AFABEVSOR2, a.AFABEVSOR3, a.AFABEVSOR4)), h.STATUSZ "
            "FROM main.BizonylatFej h LEFT JOIN main.Naplok n ON n.EV=h.EV AND n.NAPLOJEL=h.NAPLOJEL "
            "WHERE h.STORNO=0 ORDER BY h.rowid"));
        while (q.next()) {
            const int year = q.value(0).toInt();
            const int kind = q.value(5).toInt();
            // A voucher is left out when one of its VAT lines carries the code 90, when its status
            // has this bit set, or when its journal type is not 0, 1 or 3. It still takes a
            // progress step.
            const bool skipped = q.value(6).toBool() || (q.value(7).toInt() & 0x4000) || (kind != 0 && kind != 1 && kind != 3);
            if (!skipped) {
                TKontirBuffer lines;
                QString text;
                // A voucher that cannot be loaded has no totals to compare, so the load error
                // itself becomes its finding.
                if (!lines.Load(db, year, q.value(1).toString(), q.value(2).toString())) {
                    text = QStringLiteral("Betöltési hiba");
                } else {
                    Money payable, net, vat;
                    chart.EnsureYear(year);
                    // Unlike the payable-amount check, this call tells the function whether the
                    // journal is of type 3, and both the payable and the VAT total are used.
                    ComputePostingTotals(payable, net, vat, &lines, year, false, &chart, kind == 3, QString(), 0);
                    const Money gross = money(q.value(3)), storedVat = money(q.value(4));
                    // Amounts are compared without their sign: a stored -1270 agrees with a
                    // computed 1270. The text still shows both with their signs.
                    if (gross.abs() != payable.abs())
                        text = QStringLiteral("Bruttó forintösszeg: ") + FormatAmount(QString(), true, gross) + QStringLiteral(" helyett ")
                               + FormatAmount(QString(), true, payable);
                    if (storedVat.abs() != vat.abs()) {
                        // The two differences share one line, so a voucher is listed once even
                        // when both amounts are off.
                        if (!text.isEmpty()) text += QStringLiteral(", ");
                        text += QStringLiteral("ÁFA forintösszeg: ") + FormatAmount(QString(), true, storedVat) + QStringLiteral(" helyett ")
                                + FormatAmount(QString(), true, vat);
                    }
                }
                if (!text.isEmpty()) {
                    // Written at once, not gathered, so the lines found before a cancel remain in
                    // the report.
                    Report.addLine(QStringLiteral("  Ellenőrizendő bizonylat:  ") + keyFields(q.value(0), q.value(1), q.value(2), QStringLiteral("   "))
                                   + QStringLiteral("  (") + text + u')');
                    // Year, journal and number must stay the first three tab-separated fields,
                    // since the voucher is opened from them.
                    list.lines << q.value(0).toString().trimmed() + u'\t' + q.value(1).toString().trimmed() + u'\t'
                                      + q.value(2).toString().trimmed() + u'\t' + text.trimmed();
                }
            }
            if (progress.step()) {
                m_cancelled = true;
                break;
            }
        }
    }
    // A cancelled run shows no voucher list and no closing lines, as neither would cover all
    // vouchers.
    if (m_cancelled) return false;
    endWithList(Report, list, {QString(), QStringLiteral("Az ÁFA adatok és a könyvelés összehasonlítása megtörtént!"), QString()});
    return true;
}

// ---------------------------------------------------------------------------------------
// Check 11: each VAT line's amounts against its rate, and its return-row codes.

bool TServiceChecks::CheckVatLines(TCheckReport &Report)
{
    const QString title = QStringLiteral("Hibakeresés: ÁFA sorok ellenőrzése");
    startTitle(Report, title);
    // A company open read-only gets no service-log lines either.
    TLogger silent;
    // Bound by reference to one of two existing loggers, so silent has to be declared first and
    // live as long as log.
    TLogger &log = RefuseReadOnlyCompany(m_gear.database(), true) ? silent : serviceLog();
    log.Log(QString());
    log.Log(titleLine(title));
    log.Log(QStringLiteral("Felhasználó: ") + CurrentUserName());
    log.Log(QString(49, u'-'));

    CompanyDatabase &db = m_gear.database();
    std::unique_ptr<TEvAdatok> ownYearRules;
    // The application's own year rules are preferred; without them an object made here serves the
    // run and is released at its end.
    TEvAdatok *yearRules = appContext().evAdatok;
    if (!yearRules) {
        ownYearRules = std::make_unique<TEvAdatok>();
        yearRules = ownYearRules.get();
    }
    // Filled only when a correction is attempted, once for each year met, so the rates are not
    // looked up again for every faulty line.
    QHash<int, QList<Money>> ratesOfYear;
    const Money noRate = Money::fromInt(99);
    const Money one = Money::fromInt(1);

    // The lines are held back until the write is over, because only then is it known whether the
    // suffix for a correction may be added. corrected means that a change was planned, not that it
    // was stored.
    struct Listed { QString text; QString logLine; bool corrected = false; };
    QList<Listed> listed;
    QList<RowChange> changes;
    TVoucherList list{QStringLiteral("Hibás ÁFA-sorú bizonylatok"), 40, {}};
    const int lines = db.scalar(QStringLiteral("SELECT count(*) FROM main.BizonylatAFAK")).toInt();
    {
        CheckProgress progress(QStringLiteral("Az ÁFA sorok ellenőrzése folyamatban..."), lines);
        // The condition excludes lines whose header is cancelled, not lines without a header: an
        // orphaned VAT line is still checked.
        QSqlQuery q = selectRows(db, QStringLiteral(
            "SELECT a.rowid, a.EV, a.NAPLOJEL, a.BIZONYSZAM, a.TETELSORSZ, a.AFA_SZAZ, a.NETTO, a.BRUTTO, a.AFAOSSZEG, "
            "a.AFABEVSOR1, a.AFABEVSOR2, a.AFABEVSOR3, a.AFABEVSOR4 FROM main.BizonylatAFAK a "
            "WHERE NOT EXISTS (SELECT 1 FROM main.BizonylatFej h WHERE h.EV=a.EV AND h.NAPLOJEL=a.NAPLOJEL "
            "AND h.BIZONYSZAM=a.BIZONYSZAM AND h.STORNO<>0) ORDER BY a.rowid"));
        while (q.next()) {
            const int year = q.value(1).toInt();
            const QString key = pipeKey(q.value(1), q.value(2), q.value(3));
            const QString head = QStringLiteral("  Bizonylat: ") + key;
            const Money rate = money(q.value(5)), net = money(q.value(6)), gross = money(q.value(7)), vat = money(q.value(8));
            // Keeps the report text and the list to open in step. The new entry has no log line
            // and no correction; the rate branch sets both afterwards through listed.last().
            auto addListed = [&](const QString &text, const QString &line) {
                listed << Listed{line, QString(), false};
                list.lines << q.value(1).toString() + u'\t' + q.value(2).toString() + u'\t' + q.value(3).toString() + QStringLiteral("\t\t") + text;
            };
            bool isListed = false;
            // A line with the rate 99 has nothing to compute the VAT from, so its amounts are not
            // judged, but its codes below are.
            if (rate != noRate) {
                // The rate is a percentage in Money units, hence the divisor of 100 times the
                // scale: net 1000 at 27 gives 270. A difference of up to 1 is accepted, so VAT 271
                // passes and 272 is listed.
                const Money diff = (net.mulDiv(rate.units(), 100 * Money::Scale) - vat).abs();
                if (diff > one) {
                    bool corrected = false;
                    if (m_options.fixVatRates) {
                        if (!ratesOfYear.contains(year))
                            ratesOfYear.insert(year, {yearRules->GetVatRate(year, u'S'), yearRules->GetVatRate(year, u'M'),
                                                      yearRules->GetVatRate(year, u'L')});
                        // With net 1000, gross 1270, VAT 270 and a stored rate of 5, the expected
                        // VAT is 50; if 27 is among the year's rates, it is derived and replaces
                        // the 5. With a stored 27 and VAT 275, the derived rate is again 27 and
                        // nothing is changed.
                        const Money newRate = DeriveVatRate(net, gross, vat, ratesOfYear.value(year));
                        // A derived rate equal to the stored one mends nothing (the amount is
                        // off for another reason): the line is listed as found, not as repaired.
                        if (newRate != noRate && newRate != rate) {
                            corrected = true;
                            RowChange change{QStringLiteral("BizonylatAFAK"), q.value(0).toLongLong(), {QStringLiteral("AFA_SZAZ")},
                                             {qint64(newRate.units())}, false, key + QStringLiteral(" T:") + q.value(4).toString(), year,
                                             q.value(2).toString(), q.value(3).toString()};
                            // The rate is derived from the line's amounts: all read again inside the write.
                            change.seenColumns = {QStringLiteral("AFA_SZAZ"), QStringLiteral("NETTO"), QStringLiteral("BRUTTO"),
                                                  QStringLiteral("AFAOSSZEG")};
                            // The order must match seenColumns above: rate, net, gross, VAT.
                            change.seenValues = {q.value(5), q.value(6), q.value(7), q.value(8)};
                            changes << change;
                        }
                    }
                    addListed(QStringLiteral("eltérő ÁFA összeg"),
                              head + QStringLiteral(" Tétel:") + q.value(4).toString() + QStringLiteral("      eltérő ÁFA összeg!"));
                    // Year and journal form the key the log totals are grouped by. Findings of the
                    // other kinds leave it empty and stay out of the log.
                    listed.last().logLine = u' ' + q.value(1).toString() + u'|' + q.value(2).toString();
                    listed.last().corrected = corrected;
                    isListed = true;
                } else if ((gross - (net + vat)).abs() > one) {
                    // Reached only when the VAT fits its rate, so a line gets one finding about
                    // its amounts, and that is the VAT difference if both are off.
                    addListed(QStringLiteral("Bruttó <> (Nettó + ÁFA összeg)"), head + QStringLiteral("      Bruttó <> (Nettó + ÁFA összeg)"));
                    isListed = true;
                }
            }
            QStringList codes;
            // Columns 9 to 12 of the query are the four return-row codes; the indices depend on
            // the order of the SELECT.
            for (int i = 9; i <= 12; ++i) codes << q.value(i).toString();
            if (!isListed && codes.contains(QStringLiteral("99"))) {
                addListed(QStringLiteral("hibás ÁFA-sor"), head + QStringLiteral("      hibás ÁFA-sor"));
                isListed = true;
            }
            if (!isListed) {
                // A code fails when it is a single character or does not begin with a digit: "5"
                // and "A1" fail, "05" passes. An empty code passes, as a line need not fill all
                // four.
                const bool badCode = std::any_of(codes.cbegin(), codes.cend(), [](const QString &c) {
                    return c.size() == 1 || (c.size() >= 2 && !c.at(0).isDigit());
                });
                if (badCode)
                    addListed(QStringLiteral("hibás ÁFA-sor (nincs bevezető nulla)"),
                              head + QStringLiteral("      hibás ÁFA-sor (nincs bevezető nulla)"));
            }
            if (progress.step()) {
                m_cancelled = true;
                break;
            }
        }
    }
    // The rate corrections are written together (none when the check was cancelled).
    QString failure;
    // After a cancel, the short circuit keeps applyChanges from being called at all. ok is then
    // true although nothing was written, which is why committed tests the cancel as well.
    const bool ok = m_cancelled || applyChanges(changes, QStringLiteral("ÁFA kulcs"), &failure);
    const bool committed = ok && !m_cancelled && !changes.isEmpty();
    const QString suffix = QStringLiteral("   Javítás történt!");
    // The report lists every line; the log keeps one line per journal of a year (lines whose
    // VAT does not match their rate, and how many of them were corrected), so that its size
    // follows the journals, not the vouchers.
    QMap<QString, QPair<int, int>> perJournal;
    // Also runs after a cancel or a failed write, so what was found is still reported and logged,
    // without the mark of a correction.
    for (const Listed &l : listed) {
        const bool fixed = l.corrected && committed;
        if (!l.logLine.isEmpty()) {
            // A missing key starts at 0 and 0. The first number counts the lines found, the second
            // those whose correction was committed.
            QPair<int, int> &n = perJournal[l.logLine];
            ++n.first;
            if (fixed) ++n.second;
        }
        Report.addLine(l.text + (fixed ? suffix : QString()));
    }
    for (auto it = perJournal.cbegin(); it != perJournal.cend(); ++it)
        log.Log(it.key() + QStringLiteral(": %1 sor eltérő ÁFA összeggel").arg(it->first)
                + (it->second > 0 ? QStringLiteral("   Javítás történt: %1 sor").arg(it->second) : QString()));
    if (!ok) reportFailureLine(Report, failure);
    if (m_cancelled) {
        // Said only when corrections were waiting to be written; a run that merely looked has none
        // to call off.
        if (!changes.isEmpty()) Report.addLine(CancelledLine);
        return false;
    }
    // The list is shown after a failed write too, so the vouchers can still be opened; the failure
    // reaches the caller through the return value.
    endWithList(Report, list, {QStringLiteral("  Nem volt hibás ÁFA sor a bizonylatok között!"), QString()});
    return ok;
}

} // namespace service
