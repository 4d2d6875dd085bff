// The check runner, the repair writer and the checks of orphans, master references and
// partner assignment.
#include "service/checks.h"

#include "data/bizonylat.h"
#include "data/dgear.h"
#include "data/ledger.h"
#include "data/writeoperation.h"
#include "service/checksinternal.h"
#include "service/servicelog.h"
#include "shell/appcontext.h"
#include "shell/conversions.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <iterator>

using namespace mvdata;
using namespace service::detail;

namespace service {

QStringList CheckTitles()
{
    return {QStringLiteral("01. Árva bizonylatok keresése"),
            QStringLiteral("02. Árva tételsorok keresése"),
            QStringLiteral("03. Partneradatok hozzárendelése a tételekhez"),
            QStringLiteral("04. Partnerhivatkozások ellenőrzése"),
            QStringLiteral("05. Devizahivatkozások ellenőrzése"),
            QStringLiteral("06. Számlatükör: csomópont-ellenőrzés"),
            QStringLiteral("07. Kontírszámok helyességének vizsgálata"),
            QStringLiteral("08. ÁFA típusok ellenőrzése, javítása"),
            QStringLiteral("09. Fizetendő összegek újraszámítása"),
            QStringLiteral("10. ÁFA adatok és könyvelés összehasonlítása"),
            QStringLiteral("11. ÁFA sorok ellenőrzése"),
            QStringLiteral("12. Partneradatok hozzárendelése a bizonylatfejhez"),
            QStringLiteral("13. Hivatkozott bizonylatok ellenőrzése"),
            QStringLiteral("14. Körkörös hivatkozások keresése"),
            QStringLiteral("15. Devizás bizonylatok ellenőrzése"),
            QStringLiteral("16. Devizás bizonylatok árfolyam ellenőrzése")};
}

QList<int> CheckPassOrder() { return {0, 1, 5, 6, 11, 12, 13, 2, 3, 4, 14, RateCheckIndex, 10, 7, 8, 9}; }

bool ParseListedVoucher(const QString &Line, int &Year, QString &Journal, QString &Number)
{
    const QStringList parts = Line.trimmed().split(u'\t');
    bool ok = false;
    Year = parts.value(0).trimmed().toInt(&ok);
    if (!ok || Year <= 0) return false;
    Journal = parts.value(1).trimmed();
    Number = parts.value(2).trimmed();
    return !Journal.isEmpty() && !Number.isEmpty();
}

TServiceChecks::TServiceChecks(TDGear &Gear) : m_gear(Gear), m_writer(Gear) {}
TServiceChecks::~TServiceChecks() = default;

bool TServiceChecks::RunCheck(int Index, TCheckReport &Report)
{
    m_cancelled = false;
    // Checks without a window of their own run under the please-wait window: one statement
    // each, they cannot stop halfway, so there is no Esc.
    static constexpr int quiet[] = {0, 1, 3, 4, 11};
    const bool wait = std::find(std::begin(quiet), std::end(quiet), Index) != std::end(quiet);
    if (wait) ShowWaitWindow(true);
    const bool ok = runOne(Index, Report);
    if (wait) ShowWaitWindow(false);
    return ok;
}

bool TServiceChecks::runOne(int Index, TCheckReport &Report)
{
    switch (Index) {
    case 0: return CheckOrphanVouchers(Report);
    case 1: return CheckOrphanLines(Report);
    case 2: return AssignPartnersToLines(Report);
    case 3: return CheckPartnerReferences(Report);
    case 4: return CheckCurrencyReferences(Report);
    case 5: return RebuildChartNodes(Report);
    case 6: return CheckAccountNumbers(Report);
    case 7: return FixVatReturnRowCodes(Report);
    case 8: return RecomputePayableAmounts(Report);
    case 9: return CompareVatWithPostings(Report);
    case 10: return CheckVatLines(Report);
    case 11: return AssignPartnersToHeaders(Report);
    case 12: return CheckReferencedVouchers(Report);
    case 13: return FindCircularReferences(Report);
    case 14: return CheckForeignCurrencyVouchers(Report);
    default: return false;
    }
}

QString TServiceChecks::titleLine(const QString &title) const
{
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    return title + QStringLiteral(" (") + DateToDottedText(now.date()) + QStringLiteral(" @ ")
           + now.time().toString(QStringLiteral("hh:mm")) + QStringLiteral(").");
}

void TServiceChecks::startTitle(TCheckReport &Report, const QString &title) const
{
    Report.addLine(QString());
    Report.addLine(titleLine(title));
    Report.addLine(QString());
}

void TServiceChecks::showList(const TVoucherList &list)
{
    if (m_listHandler) m_listHandler(list);
}

void TServiceChecks::endWithList(TCheckReport &Report, const TVoucherList &list, const QStringList &closing)
{
    if (!list.lines.isEmpty()) showList(list);
    else
        for (const QString &l : closing) Report.addLine(l);
}

TLogger &TServiceChecks::serviceLog() { return m_writer.serviceLog(); }

bool TServiceChecks::applyChanges(const QList<RowChange> &Changes, const QString &Title, QString *Failure)
{
    return m_writer.apply(Changes, Title, Failure);
}

namespace {

// A finding whose repair mark is added only when the repair was committed.
struct Finding {
    QString text;
    QString repairedSuffix;
};

void writeFindings(TCheckReport &Report, const QList<Finding> &findings, bool committed)
{
    for (const Finding &f : findings) Report.addLine(f.text + (committed ? f.repairedSuffix : QString()));
}

const QString NoVoucher = QStringLiteral(
    "NOT EXISTS (SELECT 1 FROM main.BizonylatFej h WHERE h.EV=x.EV AND h.NAPLOJEL=x.NAPLOJEL AND h.BIZONYSZAM=x.BIZONYSZAM)");

const QString OrphanVoucher = QStringLiteral(
    "(trim(x.NAPLOJEL)='' OR trim(x.BIZONYSZAM)='' "
    "OR (NOT EXISTS (SELECT 1 FROM main.BizonylatAFAK a WHERE a.EV=x.EV AND a.NAPLOJEL=x.NAPLOJEL AND a.BIZONYSZAM=x.BIZONYSZAM) "
    "AND NOT EXISTS (SELECT 1 FROM main.BizonylatTetelek t WHERE t.EV=x.EV AND t.NAPLOJEL=x.NAPLOJEL AND t.BIZONYSZAM=x.BIZONYSZAM)))");

} // namespace

// The row of a change still meets the condition (on alias x) it was found by.
void TServiceChecks::seeStillFound(RowChange &Change, const QString &Table, const QString &Condition, const QVariantList &Binds)
{
    CompanyDatabase &db = m_gear.database();
    const QString sql = QStringLiteral("SELECT x.* FROM main.%1 x WHERE x.rowid=? AND (%2)").arg(Table, Condition);
    const QVariantList binds = QVariantList{Change.rowId} + Binds;
    SeeSource(Change, [&db, sql, binds] { return FirstRow(db, sql, binds); });
}

// ---------------------------------------------------------------------------------------
// Check 1: headers without any line.

bool TServiceChecks::CheckOrphanVouchers(TCheckReport &Report)
{
    startTitle(Report, QStringLiteral("Hibakeresés: Árva bizonylatok keresése"));
    QSqlQuery q = selectRows(m_gear.database(), QStringLiteral("SELECT x.rowid, x.EV, x.NAPLOJEL, x.BIZONYSZAM FROM main.BizonylatFej x WHERE ")
                                                    + OrphanVoucher + QStringLiteral(" ORDER BY x.rowid"));
    QList<Finding> findings;
    QList<RowChange> changes;
    while (q.next()) {
        findings << Finding{QStringLiteral("Árva bizonylat:   ")
                                + keyFields(q.value(1), q.value(2), q.value(3), QStringLiteral("  "), QStringLiteral("Bizonlatszám")),
                            QString()};
        if (m_options.deleteOrphans) {
            RowChange change{QStringLiteral("BizonylatFej"), q.value(0).toLongLong(), {}, {}, true,
                             pipeKey(q.value(1), q.value(2), q.value(3)), q.value(1).toInt(), q.value(2).toString(),
                             q.value(3).toString()};
            // Still an orphan inside the write: a line another desk added since keeps it.
            seeStillFound(change, QStringLiteral("BizonylatFej"), OrphanVoucher);
            changes << change;
        }
    }
    QString failure;
    const bool ok = applyChanges(changes, QStringLiteral("Árva bizonylat"), &failure);
    writeFindings(Report, findings, ok);
    if (!ok) reportFailureLine(Report, failure);
    if (findings.isEmpty()) {
        Report.addLine(QStringLiteral("  Nem volt árva bizonylat!"));
        Report.addLine(QString());
    }
    return ok;
}

// ---------------------------------------------------------------------------------------
// Check 2: posting and VAT lines without their header.

bool TServiceChecks::CheckOrphanLines(TCheckReport &Report)
{
    const QString suffix = m_options.deleteOrphans ? QStringLiteral("   -> Törölve!") : QString();
    struct Pass { QString table, label; QString where; };
    const Pass passes[] = {
        {QStringLiteral("BizonylatTetelek"), QStringLiteral("  Árva tételsor:   "),
         QStringLiteral("trim(x.NAPLOJEL)='' OR trim(x.BIZONYSZAM)='' OR ") + NoVoucher},
        {QStringLiteral("BizonylatAFAK"), QStringLiteral("  Árva ÁFA-sor:   "), NoVoucher},
    };
    QList<Finding> found[2];
    QList<RowChange> changes;
    for (int p = 0; p < 2; ++p) {
        QSqlQuery q = selectRows(m_gear.database(), QStringLiteral("SELECT x.rowid, x.EV, x.NAPLOJEL, x.BIZONYSZAM FROM main.%1 x WHERE %2 ORDER BY x.rowid")
                                                        .arg(passes[p].table, passes[p].where));
        while (q.next()) {
            found[p] << Finding{passes[p].label + keyFields(q.value(1), q.value(2), q.value(3), QStringLiteral("  "), QStringLiteral("Bizonlatszám")),
                                suffix};
            if (m_options.deleteOrphans) {
                RowChange change{passes[p].table, q.value(0).toLongLong(), {}, {}, true, pipeKey(q.value(1), q.value(2), q.value(3)),
                                 q.value(1).toInt(), QString(), QString()};
                // Still without its header inside the write: a header another desk stored since keeps it.
                seeStillFound(change, passes[p].table, passes[p].where);
                changes << change;
            }
        }
    }
    QString failure;
    const bool ok = applyChanges(changes, QStringLiteral("Árva sor"), &failure);

    startTitle(Report, QStringLiteral("Hibakeresés: Árva tételsorok keresése"));
    writeFindings(Report, found[0], ok);
    if (found[0].isEmpty()) {
        Report.addLine(QStringLiteral("  Nem volt árva tételsor!"));
        Report.addLine(QString());
    }
    startTitle(Report, QStringLiteral("Hibakeresés: Árva ÁFA-sorok keresése"));
    writeFindings(Report, found[1], ok);
    if (found[1].isEmpty()) {
        Report.addLine(QStringLiteral("  Nem volt árva ÁFA-sor!"));
        Report.addLine(QString());
        Report.addLine(QString());
    }
    if (!ok) reportFailureLine(Report, failure);
    return ok;
}

// ---------------------------------------------------------------------------------------
// Check 3: the partner of the referenced voucher onto the posting line. Only a partner the
// register holds is copied: a referenced header without a partner has lost it (check 12 gives
// it back from its own lines), and one whose partner the register lacks names nobody; in
// both cases the settlement line keeps its own rather than being spoiled.

bool TServiceChecks::AssignPartnersToLines(TCheckReport &Report)
{
    startTitle(Report, QStringLiteral("Hibakeresés: Partneradatok hozzárendelése a tételekhez"));
    ShowWaitWindow(true);
    LeaseRegistry *leases = m_gear.database().leases(QStringLiteral("main"));
    QSqlQuery q = selectRows(m_gear.database(), QStringLiteral(
        "SELECT t.rowid, t.EV, t.NAPLOJEL, t.BIZONYSZAM, h.PARTNER, h.PART_TELEP, t.TETELSORSZ, t.PARTNER, t.TELEPHELY FROM main.BizonylatTetelek t "
        "JOIN main.BizonylatFej h ON h.EV=t.KAPCSEV AND h.NAPLOJEL=t.KAPCSNAPLO AND h.BIZONYSZAM=t.KAPCSBIZSZ "
        "WHERE trim(t.KAPCSBIZSZ)<>'' AND trim(h.PARTNER)<>'' AND t.PARTNER<>h.PARTNER "
        "AND EXISTS (SELECT 1 FROM main.PartnerTorzs p WHERE p.PARTNER=h.PARTNER AND p.TELEPHELY=h.PART_TELEP) ORDER BY t.rowid"));
    // A line found is written only if, inside the write, its referenced header still names
    // that partner: the header's partner is part of what the check read.
    const QString SettlementPartnerDiffers = QStringLiteral(
        "EXISTS (SELECT 1 FROM main.BizonylatFej h WHERE h.EV=x.KAPCSEV AND h.NAPLOJEL=x.KAPCSNAPLO AND h.BIZONYSZAM=x.KAPCSBIZSZ "
        "AND h.PARTNER=? AND h.PART_TELEP=?)");
    QList<Finding> findings;
    QStringList locked;
    QList<RowChange> changes;
    while (q.next()) {
        const qint64 rowId = q.value(0).toLongLong();
        const QString key = keyFields(q.value(1), q.value(2), q.value(3), QStringLiteral("  "), QStringLiteral("Bizonlatszám"));
        // A line another user is editing is left as it is, and said.
        if (leases && leases->heldByOther(QStringLiteral("BizonylatTetelek"), rowId)) {
            locked << QStringLiteral("  Tétel nem módosítható:  ") + key + QStringLiteral("  Tételsorszám=") + q.value(6).toString();
            continue;
        }
        findings << Finding{key, QString()};
        RowChange change{QStringLiteral("BizonylatTetelek"), rowId, {QStringLiteral("PARTNER"), QStringLiteral("TELEPHELY")},
                         {q.value(4), q.value(5)}, false, pipeKey(q.value(1), q.value(2), q.value(3)), q.value(1).toInt(),
                         q.value(2).toString(), q.value(3).toString()};
        // The line's partner as found, and the referenced header's partner it takes, are read
        // again inside the write.
        change.seenColumns = change.columns;
        change.seenValues = {q.value(7), q.value(8)};
        seeStillFound(change, QStringLiteral("BizonylatTetelek"), SettlementPartnerDiffers, {q.value(4), q.value(5)});
        changes << change;
    }
    ShowWaitWindow(false);
    QString failure;
    const bool ok = applyChanges(changes, QStringLiteral("Partnerhozzárendelés"), &failure);
    // Done only when committed; otherwise what was found is listed as found.
    const QString done = ok ? QStringLiteral("  Partnerhozzárendelés történt:  ") : QStringLiteral("  Partnerhozzárendelés szükséges:  ");
    for (const Finding &f : findings) Report.addLine(done + f.text);
    for (const QString &l : locked) Report.addLine(l);
    if (!ok) reportFailureLine(Report, failure);
    else if (findings.isEmpty() && locked.isEmpty()) {
        Report.addLine(QStringLiteral("  Nem volt szükség partner-hozzárendelésre!"));
        Report.addLine(QString());
    }
    return ok;
}

// ---------------------------------------------------------------------------------------
// Check 4: partners that the vouchers name but the register lacks.

bool TServiceChecks::CheckPartnerReferences(TCheckReport &Report)
{
    startTitle(Report, QStringLiteral("Hibakeresés: Partnerhivatkozások ellenőrzése"));
    CompanyDatabase &db = m_gear.database();
    int found = 0;
    const QString head = QStringLiteral("  Nem létező partnerre hivatkozik :   ");
    QSqlQuery h = selectRows(db, QStringLiteral(
        "SELECT x.EV, x.NAPLOJEL, x.BIZONYSZAM FROM main.BizonylatFej x WHERE trim(x.PARTNER)<>'' AND NOT EXISTS "
        "(SELECT 1 FROM main.PartnerTorzs p WHERE p.PARTNER=x.PARTNER AND p.TELEPHELY=x.PART_TELEP) ORDER BY x.rowid"));
    while (h.next()) {
        Report.addLine(head + keyFields(h.value(0), h.value(1), h.value(2), QStringLiteral("   ")) + QStringLiteral("  (Bizonylat fejadatok)"));
        ++found;
    }
    QSqlQuery t = selectRows(db, QStringLiteral(
        "SELECT x.EV, x.NAPLOJEL, x.BIZONYSZAM, x.TETELSORSZ FROM main.BizonylatTetelek x WHERE trim(x.PARTNER)<>'' AND NOT EXISTS "
        "(SELECT 1 FROM main.PartnerTorzs p WHERE p.PARTNER=x.PARTNER AND p.TELEPHELY=x.TELEPHELY) ORDER BY x.rowid"));
    while (t.next()) {
        Report.addLine(head + keyFields(t.value(0), t.value(1), t.value(2), QStringLiteral("   ")) + QStringLiteral("   Tételsorszám=")
                       + t.value(3).toString());
        ++found;
    }
    if (found == 0) {
        Report.addLine(QStringLiteral("Nem volt hibás partnerhivatkozás!"));
        Report.addLine(QString());
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Check 5: currencies that headers, lines or journals name but the currency table lacks.

bool TServiceChecks::CheckCurrencyReferences(TCheckReport &Report)
{
    startTitle(Report, QStringLiteral("Hibakeresés: Devizahivatkozások ellenőrzése"));
    CompanyDatabase &db = m_gear.database();
    const QString missing = QStringLiteral(" NOT EXISTS (SELECT 1 FROM main.Devizak d WHERE d.DEVIZANEM=x.DEVIZANEM) ORDER BY x.rowid");
    const QString head = QStringLiteral("  Nem létező devizanemre hivatkozik :   ");
    int found = 0;
    for (const auto &[table, tail] : {std::pair{QStringLiteral("BizonylatFej"), QStringLiteral("  (Bizonylat fejadatok)")},
                                      std::pair{QStringLiteral("BizonylatTetelek"), QStringLiteral("  (Bizonylat tételadatok)")}}) {
        QSqlQuery q = selectRows(db, QStringLiteral("SELECT x.EV, x.NAPLOJEL, x.BIZONYSZAM FROM main.%1 x WHERE").arg(table) + missing);
        while (q.next()) {
            Report.addLine(head + keyFields(q.value(0), q.value(1), q.value(2), QStringLiteral("   ")) + tail);
            ++found;
        }
    }
    QSqlQuery n = selectRows(db, QStringLiteral("SELECT x.EV, x.NAPLOJEL FROM main.Naplok x WHERE") + missing);
    while (n.next()) {
        Report.addLine(head + QStringLiteral("Év=") + n.value(0).toString() + QStringLiteral("   Naplójel=") + n.value(1).toString()
                       + QStringLiteral(" (Napló)"));
        ++found;
    }
    if (found == 0) {
        Report.addLine(QStringLiteral("Nem volt hibás devizanem-hivatkozás!"));
        Report.addLine(QString());
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Check 6: the node flags of the chart of accounts, year by year.

bool TServiceChecks::RebuildChartNodes(TCheckReport &Report)
{
    startTitle(Report, QStringLiteral("Ellenőrzés: Főkönyvi számlák csomópont helyreállítása"));
    QSqlQuery q = selectRows(m_gear.database(), QStringLiteral("SELECT DISTINCT EV FROM main.SzlaTukor ORDER BY EV"));
    QList<int> years;
    while (q.next()) years << q.value(0).toInt();
    bool ok = true;
    if (!years.isEmpty()) {
        ShowWaitWindow(true);
        for (int year : years) {
            TWriteResult failure;
            if (!RefreshAccountNodeFlags(year, nullptr, &failure)) {
                ok = false;
                // Why, when the write says it: refused (the level, a read-only opening) or failed.
                const QString why = failure.ok() ? QString() : u' ' + WriteFailureMessage(failure).text();
                reportFailureLine(Report, QStringLiteral("(%1. év számlatükre)%2").arg(year).arg(why));
            }
            ProgressCancelled();   // lets the window repaint between years
        }
        ShowWaitWindow(false);
    }
    // A year that could not be mended is not called finished.
    if (ok) {
        Report.addLine(QStringLiteral("A számlatükör ellenőrzése és javítása befejeződött!"));
        Report.addLine(QString());
    }
    return ok;
}

// ---------------------------------------------------------------------------------------
// Check 12: a header without partner takes the partner of its first line that has one the
// register holds (a line naming a missing partner is passed over as a line without one is).

bool TServiceChecks::AssignPartnersToHeaders(TCheckReport &Report)
{
    static const QString FirstLinePartner = QStringLiteral(
        "SELECT t.PARTNER, t.TELEPHELY FROM main.BizonylatTetelek t WHERE t.EV=? AND t.NAPLOJEL=? AND t.BIZONYSZAM=? "
        "AND trim(t.PARTNER)<>'' AND EXISTS (SELECT 1 FROM main.PartnerTorzs p WHERE p.PARTNER=t.PARTNER AND p.TELEPHELY=t.TELEPHELY) "
        "ORDER BY t.rowid LIMIT 1");
    startTitle(Report, QStringLiteral("Hibakeresés: Partneradatok hozzárendelése a bizonylatfejhez"));
    CompanyDatabase &db = m_gear.database();
    LeaseRegistry *leases = db.leases(QStringLiteral("main"));
    QSqlQuery q = selectRows(db, QStringLiteral(
        "SELECT t.EV, t.NAPLOJEL, t.BIZONYSZAM, t.PARTNER, t.TELEPHELY, h.rowid, h.PARTNER FROM main.BizonylatTetelek t "
        "LEFT JOIN main.BizonylatFej h ON h.EV=t.EV AND h.NAPLOJEL=t.NAPLOJEL AND h.BIZONYSZAM=t.BIZONYSZAM "
        "WHERE trim(t.PARTNER)<>'' AND EXISTS (SELECT 1 FROM main.PartnerTorzs p WHERE p.PARTNER=t.PARTNER AND p.TELEPHELY=t.TELEPHELY) "
        "ORDER BY t.rowid"));
    QSet<qint64> handled;   // headers already given a partner (or refused)
    QStringList found;
    QStringList refused;
    QList<RowChange> changes;
    while (q.next()) {
        if (q.value(5).isNull() || !q.value(6).toString().trimmed().isEmpty()) continue;
        const qint64 header = q.value(5).toLongLong();
        if (handled.contains(header)) continue;
        handled.insert(header);
        const QString key = pipeKey(q.value(0), q.value(1), q.value(2));
        if (leases && leases->heldByOther(QStringLiteral("BizonylatFej"), header)) {
            refused << QStringLiteral("  Bizonylat nem módosítható: ") + key;
            continue;
        }
        found << key;
        RowChange change{QStringLiteral("BizonylatFej"), header, {QStringLiteral("PARTNER"), QStringLiteral("PART_TELEP")},
                         {q.value(3), q.value(4)}, false, key, q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()};
        // Inside the write the header must still be without a partner, and its first line with
        // a registered partner must still name the one it takes.
        change.seenColumns = {QStringLiteral("PARTNER")};
        change.seenValues = {q.value(6)};
        const QVariantList voucher{q.value(0), q.value(1), q.value(2)};
        SeeSource(change, [&db, voucher] { return FirstRow(db, FirstLinePartner, voucher); });
        changes << change;
    }
    QString failure;
    const bool ok = applyChanges(changes, QStringLiteral("Partnerhozzárendelés"), &failure);
    const QString done = ok ? QStringLiteral("  Partnerhozzárendelés történt: ") : QStringLiteral("  Partnerhozzárendelés szükséges: ");
    for (const QString &key : found) Report.addLine(done + key);
    for (const QString &r : refused) Report.addLine(r);
    if (!ok) reportFailureLine(Report, failure);
    else if (found.isEmpty() && refused.isEmpty()) {
        Report.addLine(QStringLiteral("  Nem volt szükség partner-hozzárendelésre!"));
        Report.addLine(QString());
    }
    return ok;
}

// ---------------------------------------------------------------------------------------
// Checks 8 and 15 are repairs of the data module.

QString TServiceChecks::repairRefusalText() const
{
    // The data module's repairs ask the service's change quietly: a refusal (the level lowered,
    // the company reopened read-only since the service was let in) is named after the failure.
    const TChangeRefusal refusal = CompanyChangeRefusal(m_gear.database(), TDataChange::ServiceRun);
    return refusal.refused() ? u' ' + refusal.text() : QString();
}

namespace {

// The start line of a data-module repair, written once the repair goes on past its filed-period
// question (before it writes, so a repair that ends the program midway is on record); a run
// refused at the question writes none. A line that cannot be written stops the repair.
std::function<QString()> startLine(TLogger &log, const QString &line, bool &started)
{
    return [&log, line, &started]() -> QString {
        started = log.Log(line);
        return started ? QString() : QStringLiteral("A szervizlog nem írható: %1").arg(log.LastError());
    };
}

} // namespace

bool TServiceChecks::FixVatReturnRowCodes(TCheckReport &Report)
{
    // The data module commits these repairs itself: their line goes into the service log
    // before they start, so a repair that ends the program midway is still on record.
    // (A company open read-only is refused by the data module, with nothing written here.)
    const bool writes = !RefuseReadOnlyCompany(m_gear.database(), true);
    TLogger &log = serviceLog();
    if (writes && !log.CanWrite()) {
        reportFailureLine(Report, QStringLiteral("A szervizlog nem írható: %1").arg(log.LastError()));
        return false;
    }
    QStringList lines;
    TFiledPeriodConsent filed;
    bool started = false;
    if (writes) filed.OnGoingOn = startLine(log, QStringLiteral("ÁFA bevallás sorok ellenőrzése, javítása indul"), started);
    const bool ok = m_gear.FixVatReturnRowCodes(&lines, &filed);
    for (const QString &l : lines) Report.addLine(l);
    if (!ok) reportFailureLine(Report, QStringLiteral("(ÁFA bevallás sorok)") + repairRefusalText());
    if (started)
        log.Log(ok ? QStringLiteral("ÁFA bevallás sorok ellenőrzése lefutott") : QStringLiteral("ÁFA bevallás sorok javítása nem sikerült, semmi sem változott"));
    return ok;
}

bool TServiceChecks::CheckForeignCurrencyVouchers(TCheckReport &Report)
{
    const bool repair = m_options.repairForeignCurrency;
    const bool writes = repair && !RefuseReadOnlyCompany(m_gear.database(), true);
    TLogger &log = serviceLog();
    if (writes && !log.CanWrite()) {
        reportFailureLine(Report, QStringLiteral("A szervizlog nem írható: %1").arg(log.LastError()));
        return false;
    }
    QStringList lines;
    TFiledPeriodConsent filed;
    bool started = false;
    if (writes) filed.OnGoingOn = startLine(log, QStringLiteral("Devizás bizonylatok javítása indul"), started);
    const bool ok = m_gear.CheckForeignCurrencyVouchers(&lines, repair, &filed);
    for (const QString &l : lines) Report.addLine(l);
    if (!ok) reportFailureLine(Report, QStringLiteral("(Devizás bizonylatok)") + repairRefusalText());
    // A check that found nothing to repair asked nothing: its run is recorded whole.
    if (writes && ok && !started) started = log.Log(QStringLiteral("Devizás bizonylatok javítása indul"));
    if (started)
        log.Log(ok ? QStringLiteral("Devizás bizonylatok javítása lefutott")
                   : QStringLiteral("Devizás bizonylatok javítása nem történt meg, semmi sem változott"));
    return ok;
}

} // namespace service
