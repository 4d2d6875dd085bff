// The exchange-rate check of the foreign-currency vouchers of one journal and year: posting
// lines, VAT lines and headers recomputed from the stored rates, optionally corrected.
#include "service/checks.h"

#include "data/dgear.h"
#include "service/checksinternal.h"
#include "shell/conversions.h"

using namespace mvdata;
using namespace service::detail;

namespace service {

namespace {

QString amount(Money m) { return FormatAmountWithDigits(QString(), true, m, false); }

// Appended to a finding's second line only after applyChanges has succeeded, so the report does
// not call a row corrected before it is written.
const QString Repaired = QStringLiteral("     !Javítva!");
// Takes the place of the computed amount and the difference when the rate came out as exactly one,
// because such a rate is not used to judge or correct a row.
const QString Dashes = QStringLiteral("Számított: ---------------     Eltérés: ---------------");

// "   Könyvelésben: <stored>    Számított: <computed>     Eltérés: <difference>"
QString comparisonLine(Money stored, Money computed, bool showComputed)
{
    // The difference is stored minus computed, so a positive figure means the books hold too much:
    // 25 100 stored against 25 000 computed shows 100.
    return QStringLiteral("   Könyvelésben: ") + amount(stored) + QStringLiteral("    ")
           + (showComputed ? QStringLiteral("Számított: ") + amount(computed) + QStringLiteral("     Eltérés: ") + amount(stored - computed)
                           : Dashes);
}

QString keyLine(const QVariant &ev, const QVariant &journal, const QVariant &number)
{
    return ev.toString() + QStringLiteral("    ") + journal.toString() + QStringLiteral("    ") + number.toString();
}

} // namespace

// Finds the rate in two lookups: the journal's DEVIZAMOD selects the rate column, then the
// currency's latest row up to Date supplies the value. An unknown journal, no rate row that early,
// an unknown mode or a zero unit all return an empty Money. Only the zero unit also sets NoUnit,
// which lets checkRatePass report that case and pass over the others.
Money TServiceChecks::GetCheckRate(int Year, const QString &Journal, const QString &Currency, const QDate &Date, bool *NoUnit)
{
    if (NoUnit) *NoUnit = false;
    CompanyDatabase &db = m_gear.database();
    QSqlQuery j = selectRows(db, QStringLiteral("SELECT DEVIZAMOD FROM main.Naplok WHERE EV=? AND upper(NAPLOJEL)=upper(?)"), {Year, Journal});
    if (!j.next()) return Money();
    const int mode = j.value(0).toInt();
    // The newest row not later than Date wins, so days without a rate use the previous one: with
    // rows for 1 and 5 March, a date of 4 March takes the row of 1 March.
    QSqlQuery r = selectRows(db, QStringLiteral("SELECT VETELI, ELADASI, MNB, ERTEKELESI, MENNYISEG FROM main.Devizak "
                                                "WHERE DEVIZANEM=? AND DATUM<=? ORDER BY DATUM DESC LIMIT 1"),
                             {Currency, dateToSql(Date)});
    if (!r.next()) return Money();
    // A NULL quantity also reads as 0 here and takes the same path as a stored zero.
    const int unit = r.value(4).toInt();
    // A rate row without a unit gives no per-unit rate: the record is skipped (and reported).
    if (unit == 0) {
        if (NoUnit) *NoUnit = true;
        return Money();
    }
    // A stored rate of exactly one is treated as not filled in. Mode 0 then falls back from VETELI
    // to ELADASI, while modes 1 and 2 give no rate at all.
    const Money one = Money::fromInt(1);
    Money rate;
    switch (mode) {
    case 0: rate = money(r.value(0)) == one ? money(r.value(1)) : money(r.value(0)); break;
    case 1: rate = money(r.value(2)) == one ? Money() : money(r.value(2)); break;
    case 2: rate = money(r.value(3)) == one ? Money() : money(r.value(3)); break;
    default: return Money();
    }
    // The stored rate is for MENNYISEG units of the currency, so it is brought down to one unit:
    // 250 for 100 units becomes 2.5.
    return rate.mulDiv(1, unit);
}

// One pass over posting or VAT lines: each row's columns are rowid, EV, NAPLOJEL, BIZONYSZAM,
// TETELSORSZ, currency, foreign amount, stored forint amount, rate date and (VAT lines) the
// foreign gross; Repair gives the columns and values a wrong row is corrected to.
struct TServiceChecks::RatePass {
    // Both statements are bound with the year and then the journal, so each needs exactly two
    // placeholders in that order. The column order of sql is fixed too, because checkRatePass
    // reads the columns by index.
    QString table, sql, countSql, progressText, logTitle;
    // Called only for rows that will be corrected, while the query still stands on that row. The
    // two returned lists are parallel: the first value belongs to the first column.
    std::function<QPair<QStringList, QVariantList>(const QSqlQuery &row, Money rate, Money computed)> repair;
};

// Reads all rows first, then writes the corrections in one applyChanges call, and only then fills
// the report, since the repaired mark depends on the outcome of the write. The result counts the
// rows whose amount is wrong, corrected or not, but leaves out rows that could not be computed.
int TServiceChecks::checkRatePass(TCheckReport &Report, const TRateCheckParams &Params, const RatePass &Pass)
{
    CompanyDatabase &db = m_gear.database();
    const Money one = Money::fromInt(1);
    // These lists run parallel with fixable: each finding must append to all three, or the report
    // loop below would pair a line with another row's data.
    QStringList first, second;
    QList<bool> fixable;
    QList<RowChange> changes;
    {
        // The inner block ends the row walk and closes the progress window before applyChanges
        // starts to write.
        QSqlQuery q = selectRows(db, Pass.sql, {Params.Year, Params.Journal});
        CheckProgress progress(Pass.progressText, db.scalar(Pass.countSql, {Params.Year, Params.Journal}).toInt());
        while (q.next()) {
            progress.step();
            bool noUnit = false;
            const Money rate = GetCheckRate(Params.Year, Params.Journal, q.value(5).toString(), dateFromSql(q.value(8)), &noUnit);
            // Without a unit there is nothing to compare, so the row gets one explanatory line.
            // The empty second entry is the marker by which the report loop leaves it out of the
            // count.
            if (noUnit) {
                first << keyLine(q.value(1), q.value(2), q.value(3)) + QStringLiteral("     Árfolyam: ") + q.value(5).toString()
                             + QStringLiteral(" árfolyama egység (mennyiség) nélkül, nem számítható!");
                second << QString();
                fixable << false;
                continue;
            }
            // No usable rate was found, so the row is passed over without a report line.
            if (rate.isZero()) continue;
            const Money computed = money(q.value(6)).mul(rate), stored = money(q.value(7));
            // A difference of up to and including one forint is accepted as rounding. For 100 at a
            // rate of 250.5 the computed amount is 25 050: a stored 25 051 passes, 25 052 is
            // reported.
            if ((stored - computed).abs() <= one) continue;
            first << keyLine(q.value(1), q.value(2), q.value(3)) + QStringLiteral("     Árfolyam: ") + FormatAmountWithDigits(QString(), true, rate, true);
            second << comparisonLine(stored, computed, rate != one);
            // A row whose rate is exactly one is still reported, with dashes, but is never
            // corrected.
            const bool fix = Params.Repair && rate != one;
            fixable << fix;
            if (fix) {
                const auto [columns, values] = Pass.repair(q, rate, computed);
                // The text built here identifies the line in the form "2004|V01|B1 T:3", the
                // number after T: being TETELSORSZ.
                RowChange change{Pass.table, q.value(0).toLongLong(), columns, values, false,
                                 pipeKey(q.value(1), q.value(2), q.value(3)) + QStringLiteral(" T:") + q.value(4).toString(),
                                 q.value(1).toInt(), q.value(2).toString(), q.value(3).toString()};
                // The line and the rate it was recomputed with are read again inside the write.
                SeeWholeRow(db, change);
                // Copied out of the row because the lambda keeps them after the query has moved on
                // and gone out of scope.
                const QString currency = q.value(5).toString();
                const QDate day = dateFromSql(q.value(8));
                SeeSource(change, [this, Params, currency, day] {
                    // The rate's raw units serve as the mark of the source: a different number on
                    // the second reading means the rate has changed since the row was computed.
                    return QVariantList{qint64(GetCheckRate(Params.Year, Params.Journal, currency, day).units())};
                });
                changes << change;
            }
        }
    }
    QString failure;
    // With Repair off the change list is empty and every fixable entry is false, so no row gets
    // the repaired mark.
    const bool ok = applyChanges(changes, Pass.logTitle, &failure);
    int wrong = 0;
    for (int i = 0; i < first.size(); ++i) {
        Report.addLine(first[i]);
        if (second[i].isEmpty()) continue;   // a row that could not be computed
        Report.addLine(second[i] + (ok && fixable[i] ? Repaired : QString()));
        ++wrong;
    }
    if (!ok) {
        reportFailureLine(Report, failure);
        // Only remembered here. The later passes still run, and RunRateCheck turns the flag into
        // its result at the end.
        m_rateRepairFailed = true;
    }
    return wrong;
}

// Recomputes FORINTOSSZ as DEVIZAOSSZ times the rate. The currency comes from the posting line
// itself, the rate date from its voucher header, and a correction touches FORINTOSSZ alone.
int TServiceChecks::CheckRateOfLines(TCheckReport &Report, const TRateCheckParams &Params)
{
    // The constant 0 at the end of the select list keeps the column layout of RatePass, as posting
    // lines have no foreign gross. Lines with a NULL currency drop out together with HUF and FT,
    // since a comparison with NULL is not true in SQL.
    RatePass pass{QStringLiteral("BizonylatTetelek"),
                  QStringLiteral("SELECT BT.rowid, BT.EV, BT.NAPLOJEL, BT.BIZONYSZAM, BT.TETELSORSZ, BT.DEVIZANEM, BT.DEVIZAOSSZ, BT.FORINTOSSZ, "
                                 "BF.TELJESKELT, 0 FROM main.BizonylatTetelek BT JOIN main.BizonylatFej BF ON BT.EV=BF.EV "
                                 "AND BT.NAPLOJEL=BF.NAPLOJEL AND BT.BIZONYSZAM=BF.BIZONYSZAM "
                                 "WHERE BT.EV=? AND BT.NAPLOJEL=? AND BT.DEVIZANEM<>'HUF' AND BT.DEVIZANEM<>'FT' ORDER BY BT.rowid"),
                  QStringLiteral("SELECT count(*) FROM main.BizonylatTetelek WHERE EV=? AND NAPLOJEL=?"),
                  QStringLiteral("Bizonylat tételek ellenőrzése..."), QStringLiteral("Árfolyam (tétel)"),
                  [](const QSqlQuery &, Money, Money computed) {
                      return QPair<QStringList, QVariantList>{{QStringLiteral("FORINTOSSZ")}, {qint64(computed.units())}};
                  }};
    return checkRatePass(Report, Params, pass);
}

// Here the currency comes from the header and the rate date from the VAT line. The net amount
// decides whether a line is wrong; a correction then rewrites net, gross and VAT together.
int TServiceChecks::CheckRateOfVatLines(TCheckReport &Report, const TRateCheckParams &Params)
{
    RatePass pass{QStringLiteral("BizonylatAFAK"),
                  QStringLiteral("SELECT BA.rowid, BA.EV, BA.NAPLOJEL, BA.BIZONYSZAM, BA.TETELSORSZ, BF.DEVIZANEM, BA.DEVNETTO, BA.NETTO, "
                                 "BA.TELJESKELT, BA.DEVBRUTTO FROM main.BizonylatAFAK BA JOIN main.BizonylatFej BF ON BA.EV=BF.EV "
                                 "AND BA.NAPLOJEL=BF.NAPLOJEL AND BA.BIZONYSZAM=BF.BIZONYSZAM "
                                 "WHERE BA.EV=? AND BA.NAPLOJEL=? AND BF.DEVIZANEM<>'HUF' AND BF.DEVIZANEM<>'FT' ORDER BY BA.rowid"),
                  QStringLiteral("SELECT count(*) FROM main.BizonylatAFAK WHERE EV=? AND NAPLOJEL=?"),
                  QStringLiteral("Bizonylat áfák ellenőrzése..."), QStringLiteral("Árfolyam (áfa)"),
                  [](const QSqlQuery &row, Money rate, Money net) {
                      // VAT is taken as gross minus net rather than converted by itself, so the
                      // three amounts add up exactly. Foreign 100 net and 127 gross at 250 give 25
                      // 000, 31 750 and 6 750.
                      const Money gross = money(row.value(9)).mul(rate);
                      return QPair<QStringList, QVariantList>{
                          {QStringLiteral("NETTO"), QStringLiteral("BRUTTO"), QStringLiteral("AFAOSSZEG")},
                          {qint64(net.units()), qint64(gross.units()), qint64((gross - net).units())}};
                  }};
    return checkRatePass(Report, Params, pass);
}

// Uses no rate: the header totals are compared with the sums of the voucher's stored VAT lines. It
// therefore has to run after CheckRateOfVatLines, so that it sees the corrected lines.
int TServiceChecks::CheckRateOfHeaders(TCheckReport &Report, const TRateCheckParams &Params)
{
    CompanyDatabase &db = m_gear.database();
    const Money one = Money::fromInt(1);
    QStringList first, second;
    QList<RowChange> changes;
    {
        // The left join with coalesce keeps headers that have no VAT line and gives them sums of
        // 0, so their totals are checked as well. Grouping by rowid yields one row per header.
        QSqlQuery q = selectRows(db, QStringLiteral(
            "SELECT h.rowid, h.EV, h.NAPLOJEL, h.BIZONYSZAM, h.AFANETTO, h.AFABRUTTO, h.AFAOSSZEG, "
            "coalesce(sum(a.NETTO), 0), coalesce(sum(a.BRUTTO), 0), coalesce(sum(a.AFAOSSZEG), 0) FROM main.BizonylatFej h "
            "LEFT JOIN main.BizonylatAFAK a ON a.EV=h.EV AND a.NAPLOJEL=h.NAPLOJEL AND a.BIZONYSZAM=h.BIZONYSZAM "
            "WHERE h.EV=? AND h.NAPLOJEL=? AND h.DEVIZANEM<>'HUF' AND h.DEVIZANEM<>'FT' GROUP BY h.rowid ORDER BY h.rowid"),
            {Params.Year, Params.Journal});
        CheckProgress progress(QStringLiteral("Bizonylat fej ellenőrzése..."),
                               db.scalar(QStringLiteral("SELECT count(*) FROM main.BizonylatFej")).toInt());
        while (q.next()) {
            progress.step();
            // Each total is tested separately with a tolerance of one. A header net of 1 000 over
            // lines of 998 is reported; over lines of 1 002 it is not.
            const Money net = money(q.value(4)), gross = money(q.value(5)), vat = money(q.value(6));
            const Money netSum = money(q.value(7)), grossSum = money(q.value(8)), vatSum = money(q.value(9));
            // Only header totals above the sums of the lines are reported.
            if (!(net - netSum > one || gross - grossSum > one || vat - vatSum > one)) continue;
            first << keyLine(q.value(1), q.value(2), q.value(3));
            second << comparisonLine(net, netSum, true);
            if (Params.Repair) {
                RowChange change{QStringLiteral("BizonylatFej"), q.value(0).toLongLong(),
                                 {QStringLiteral("AFANETTO"), QStringLiteral("AFABRUTTO"), QStringLiteral("AFAOSSZEG")},
                                 {qint64(netSum.units()), qint64(grossSum.units()), qint64(vatSum.units())}, false,
                                 pipeKey(q.value(1), q.value(2), q.value(3)), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString()};
                // The header's totals and the VAT lines they are summed from are read again inside the write.
                change.seenColumns = change.columns;
                // Must stay in the order of change.columns, because the two lists are matched by
                // position.
                change.seenValues = {q.value(4), q.value(5), q.value(6)};
                const QVariant y = q.value(1), j = q.value(2), n = q.value(3);
                SeeSource(change, [&db, y, j, n] { return VoucherRowsMark(db, QStringLiteral("BizonylatAFAK"), y, j, n); });
                changes << change;
            }
        }
    }
    QString failure;
    const bool ok = applyChanges(changes, QStringLiteral("Árfolyam (fej)"), &failure);
    for (int i = 0; i < first.size(); ++i) {
        Report.addLine(first[i]);
        // No fixable list is needed here: with Repair on, every reported header has a change, so
        // one test covers all rows.
        Report.addLine(second[i] + (ok && Params.Repair ? Repaired : QString()));
    }
    if (!ok) {
        reportFailureLine(Report, failure);
        m_rateRepairFailed = true;
    }
    return int(first.size());
}

// Runs the three passes in a fixed order, with the headers last because they are summed from the
// VAT lines. A failed repair does not stop the passes after it, but makes the result false. Wrong
// records that were merely found do not.
bool TServiceChecks::RunRateCheck(TCheckReport &Report, const TRateCheckParams &Params)
{
    m_cancelled = false;
    // The passes only ever set this flag, so it has to be cleared before the first one, or an
    // earlier failure would carry over into this run.
    m_rateRepairFailed = false;
    auto line = [&](const QString &text) {
        Report.addLine(text);
        Report.addLine(QString());
    };
    line(QStringLiteral("Devizás bizonylatok árfolyam-ellenőrzése..."));
    line(QStringLiteral("Bizonylat tételek ellenőrzése/javítása..."));
    // The pass runs while the argument is being built, so its findings enter the report before the
    // line with their count.
    line(QString::number(CheckRateOfLines(Report, Params)) + QStringLiteral("db helytelen rekord a tételekben!"));
    line(QStringLiteral("Bizonylat áfák ellenőrzése/javítása..."));
    line(QString::number(CheckRateOfVatLines(Report, Params)) + QStringLiteral("db helytelen rekord az áfákban!"));
    line(QStringLiteral("Bizonylat fej ellenőrzése/javítása..."));
    Report.addLine(QString::number(CheckRateOfHeaders(Report, Params)) + QStringLiteral("db helytelen rekord a bizonylat fejben!"));
    // A pass whose repair failed wrote nothing of it: the run is not called done.
    return !m_rateRepairFailed;
}

} // namespace service
