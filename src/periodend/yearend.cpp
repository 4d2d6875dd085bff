#include "periodend/yearend.h"

#include "data/balances.h"
#include "data/writeoperation.h"
#include "data/bizonylat.h"
#include "data/dgear.h"
#include "data/ledger.h"
#include "data/schema.h"
#include "data/storage/database.h"
#include "platform/dates.h"
#include "shell/conversions.h"

#include <algorithm>
#include <memory>

using mvdata::CompanyDatabase;

namespace periodend {

namespace {

QString tableSql(const char *name) { return CompanyDatabase::qualifiedName(*schema::table(QLatin1String(name))); }

CompanyDatabase *companyDb()
{
    TDGear *gear = DGear();
    return gear && gear->isOpen() ? &gear->database() : nullptr;
}

// The rows of a bound SELECT, each as its columns' texts.
QVector<QStringList> selectRows(CompanyDatabase &db, const QString &sql, const QVariantList &binds)
{
    QVector<QStringList> out;
    std::unique_ptr<mvdata::SqlStatement> st = db.ownStatement(sql);
    if (!st) return out;
    st->bindAll(binds);
    while (st->step() == 1) {
        QStringList row;
        for (int c = 0; c < st->columnCount(); ++c) row << st->column(c).toString();
        out << row;
    }
    return out;
}

// The closing vouchers of the step's numbers that stand already ("2025/Z/ZARAS_5" each).
QStringList takenClosingNumbers(CompanyDatabase &db, const TYearEndParams &p, const QStringList &suffixes)
{
    QVariantList binds{p.Year, p.Journal.trimmed().toUpper()};
    QStringList marks;
    for (const QString &s : suffixes) {
        binds << ClosingVoucherNumber(p.BaseNumber.trimmed(), s);
        marks << QStringLiteral("?");
    }
    const QString sql = QStringLiteral("SELECT NAPLOJEL, BIZONYSZAM FROM %1 WHERE EV=? AND NAPLOJEL=? AND BIZONYSZAM IN (%2) "
                                       "ORDER BY BIZONYSZAM")
                            .arg(tableSql("BizonylatFej"), marks.join(u','));
    QStringList out;
    for (const QStringList &r : selectRows(db, sql, binds)) out << VoucherKeyText(p.Year, r[0], r[1]);
    return out;
}

// The closing vouchers of the year under another base number that stand for the step (its
// suffixes), not reversed: "2025|Z|ZAR2_5 (2025.12.31., KATA)" each, the user who stored it
// when known.
QStringList standingClosings(CompanyDatabase &db, const TYearEndParams &p, const QStringList &suffixes)
{
    QVariantList binds{p.Year, QStringLiteral("Évzárás")};
    QStringList ends;
    for (const QString &s : suffixes) {
        ends << QStringLiteral("substr(BIZONYSZAM, -%1) = ?").arg(s.size());
        binds << s;
    }
    const QString sql = QStringLiteral("SELECT NAPLOJEL, BIZONYSZAM, BIZONYKELT, LASTUSER FROM %1 WHERE EV=? AND AUTOMATA=13 "
                                       "AND STORNO=0 AND MEGJEGYZ1=? AND (%2) ORDER BY NAPLOJEL, BIZONYSZAM")
                            .arg(tableSql("BizonylatFej"), ends.join(QStringLiteral(" OR ")));
    QStringList out;
    for (const QStringList &r : selectRows(db, sql, binds)) {
        const QString date = DateToDottedText(mv::dateFromDbText(r[2]));
        const QString user = r[3].trimmed();
        out << QStringLiteral("%1 (%2)").arg(VoucherKeyText(p.Year, r[0], r[1]),
                                             user.isEmpty() ? date : date + QStringLiteral(", ") + user);
    }
    return out;
}

bool closingNumberTaken(CompanyDatabase &db, const TYearEndParams &p, const QStringList &suffixes)
{
    return !takenClosingNumbers(db, p, suffixes).isEmpty();
}

TBizonylatFejRecord closingHeader(const TYearEndParams &p)
{
    TBizonylatFejRecord h;
    TBizonylatFejek::ClearRecord(h);
    h.EV = int16_t(p.Year);
    h.NAPLOJEL = p.Journal.trimmed().toUpper();
    h.BIZONYKELT = h.TELJESKELT = h.AFADATUM = h.FIZETHATAR = p.VoucherDate;
    h.MEGJEGYZ[0] = QStringLiteral("Évzárás");
    h.AUTOMATA = 13;
    return h;
}

// The accumulated totals of the year by performance date, as the closing sees them.
bool collect(const TYearEndParams &p, TGyujtoHalmozo &totals)
{
    totals.Clear();
    totals.Year = p.Year;
    totals.AccountFrom.clear();
    totals.AccountTo = QStringLiteral("99999999");
    totals.SetPeriod(p.PerformanceFrom, p.PerformanceTo);
    totals.VoucherDateFrom = YearEndMinDate();
    totals.VoucherDateTo = YearEndMaxDate();
    totals.IncludeOpening = totals.IncludeClosing = true;
    totals.OpeningClosingOnly = false;
    totals.Journal.clear();
    totals.Currency.clear();
    totals.CostBearerPattern = QStringLiteral("*");
    totals.StoreToTable = false;
    bool cancelled = false;
    return totals.Collect(1, cancelled);
}

// Stores one closing voucher of the lines inside the caller's write; false on a refusal.
bool storeVoucher(TBizonylat &voucher, const TYearEndParams &p, const QString &number, const QVector<TClosingLine> &lines,
                  TClosingRun &run)
{
    TBizonylatFejRecord h = closingHeader(p);
    h.BIZONYSZAM = number;
    voucher.Clear();
    voucher.SetHeader(h);
    TKontirBuffer buffer;
    for (const TClosingLine &l : lines) {
        TBizonylatTetelRecord line;
        TBizonylatTetelek::ClearRecord(line);
        line.EV = h.EV;
        line.NAPLOJEL = h.NAPLOJEL;
        line.BIZONYSZAM = number;
        line.SZOVEG = QStringLiteral("Évzárás");
        line.TARTOZIK = l.Debit;
        line.KOVETEL = l.Credit;
        line.FORINTOSSZ = line.DEVIZAOSSZ = line.DEVIZAOSZ2 = l.Amount;
        buffer.Add(line);
    }
    voucher.SetPostingLines(buffer);
    if (!voucher.Save()) {
        run.Write = voucher.LastWriteResult();
        run.RefusalMessage = voucher.LastRefusalMessage();
        run.Detail = voucher.LastRefusalDetail();
        return false;
    }
    run.Stored << number;
    return true;
}

// The header of every voucher of the suffixes.
QList<TBizonylatFejRecord> closingVouchers(const TYearEndParams &p, const QStringList &suffixes)
{
    QList<TBizonylatFejRecord> out;
    for (const QString &suffix : suffixes) {
        TBizonylatFejRecord h = closingHeader(p);
        h.BIZONYSZAM = ClosingVoucherNumber(p.BaseNumber, suffix);
        out << h;
    }
    return out;
}

// Runs a closing: the data check, then `post` inside one write; nothing stays on a failure.
TClosingRun runClosing(const TYearEndParams &p, const QStringList &suffixes, TFiledPeriodConsent *runConsent,
                       const std::function<bool(TBizonylat &, TClosingRun &)> &post)
{
    TClosingRun run;
    TDGear *gear = DGear();
    if (!gear || !gear->isOpen()) {
        run.Write.failure = TWriteFailure::NoTables;
        return run;
    }
    // A company open read-only, or a user whose level does not reach the closing: its refusal,
    // before the node flags are refreshed (which a read-only company would refuse, and the data
    // check would then blame the flags).
    if (TChangeRefusal refusal; RefuseCompanyChange(gear->database(), TDataChange::PostingRun, true, &refusal)) {
        if (refusal.readOnly()) {
            run.Write = refusal.write;
        } else {
            run.RefusalMessage = refusal.message;
            run.Detail = refusal.detail;
        }
        return run;
    }
    // The closing walks the chart by its node flags: a stale flag would close a node under its
    // own number and leave its sub-account's balance standing. Refreshed first; a flag that
    // could not be refreshed (a row in another user's edit) is refused by the data check.
    RefreshAccountNodeFlags(p.Year);
    run.Problems = YearEndDataProblems(p.Year);
    if (!run.Problems.isEmpty()) return run;
    CompanyDatabase &db = gear->database();
    // A year whose final VAT return is filed: one question before the write, No posts nothing.
    // The wizard's run asks on the vouchers of both its closings, so its second step is not
    // asked again about what its first one was.
    TFiledPeriodConsent own;
    TFiledPeriodConsent &filed = runConsent ? *runConsent : own;
    const int askedBefore = filed.QuestionsAsked();
    if (!filed.Confirm(db, runConsent ? YearEndRunVouchers(p) : closingVouchers(p, suffixes))) {
        run.Write.failure = TWriteFailure::FiledPeriod;
        if (filed.QuestionsAsked() == askedBefore) run.Detail = filed.Declined();
        return run;
    }
    db.beforeWrite();
    TWriteOperation op(db, TDataChange::PostingRun);
    if (!op.isActive()) {
        run.Write = op.failure();
        return run;
    }
    // The step's numbers were found free when the closing was asked for; another desk may have
    // closed the year under them since. Read again under the write lock: then nothing is posted.
    if (const QStringList taken = takenClosingNumbers(db, p, suffixes); !taken.isEmpty()) {
        run.RefusalMessage = 2025;
        run.Detail = QStringLiteral("(Közben rögzített záró bizonylat: %1)").arg(taken.join(QStringLiteral(", ")));
        return run;
    }
    TBizonylat voucher(&gear->DB_BizFej, &gear->DB_BizAFA, &gear->DB_BizTetel);
    voucher.SetQuiet(true);
    voucher.SetFiledPeriodConsent(&filed);
    if (!post(voucher, run) || (!run.Stored.isEmpty() && !op.commit())) {
        if (run.Write.ok()) run.Write.fail(db.lastError());
        op.rollback();
        run.Stored.clear();
        return run;
    }
    run.Done = !run.Stored.isEmpty();
    // Nothing left to close because a closing under another number (another desk's, or an
    // earlier one) already emptied the accounts: said, naming the vouchers that stand.
    if (!run.Done) {
        if (const QStringList standing = standingClosings(db, p, suffixes); !standing.isEmpty()) {
            run.RefusalMessage = 3153;
            run.Detail = QStringLiteral("(Záró bizonylat: %1)").arg(standing.join(QStringLiteral(", ")));
        }
    }
    return run;
}

} // namespace

QStringList ResultClosingSuffixes() { return {QStringLiteral("_5"), QStringLiteral("_8"), QStringLiteral("_9")}; }
QStringList BalanceClosingSuffixes()
{
    return {QStringLiteral("_1"), QStringLiteral("_2"), QStringLiteral("_3"), QStringLiteral("_4")};
}

QString ClosingVoucherNumber(const QString &base, const QString &suffix) { return (base.trimmed() + suffix).left(15); }

TYearEndCheck CheckClosingParameters(const TYearEndParams &p, int step)
{
    if (p.Year < 1980 || p.Year > 2050) return {QStringLiteral("Helytelen évszámot adott meg (1980-2050)."), TYearEndField::Year};
    TNaploRecord journal;
    const QString code = p.Journal.trimmed().toUpper();
    if (!code.isEmpty()) ReadJournalRecord(p.Year, code, journal);
    if (code.isEmpty() || journal.NAPLOJEL.trimmed().toUpper() != code || journal.KEPTIPUS != 7)
        return {QStringLiteral("Nem adta meg, vagy nem záró naplót adott meg."), TYearEndField::Journal};
    if (p.BaseNumber.trimmed().isEmpty()) return {QStringLiteral("Nem adta meg a bizonylatszámot."), TYearEndField::Number};
    const std::pair<QString, TYearEndField> accounts[] = {
        {p.BalanceResultAccount, TYearEndField::BalanceResultAccount},
        {p.ResultAccount, TYearEndField::ResultAccount},
        {p.ClosingBalanceAccount, TYearEndField::ClosingBalanceAccount},
    };
    TMemSzamlaTukor chart(p.Year, false);
    for (const auto &[account, field] : accounts) {
        TSzamlaTukorRecord rec;
        chart.FindAccount(account, p.Year, rec);
        if (account.trimmed().isEmpty() || rec.SZAMLASZAM.trimmed() != account.trimmed())
            return {QStringLiteral("Nem létező számlát adott meg!"), field};
    }
    for (const auto &[account, field] : accounts) {
        TSzamlaTukorRecord rec;
        chart.FindAccount(account, p.Year, rec);
        if (rec.CSOMOPONT) return {QStringLiteral("Csomóponti számlát nem adhat meg!"), field};
    }
    if (step == 3 || step == 6) {
        CompanyDatabase *db = companyDb();
        if (db && closingNumberTaken(*db, p, step == 3 ? ResultClosingSuffixes() : BalanceClosingSuffixes()))
            return {QStringLiteral("Létező bizonylatszámot adott meg (ezzel a bizonylatszámmal már létezik záró bizonylat)!"),
                    TYearEndField::Number};
    }
    return {};
}

void AddClosingLine(QVector<TClosingLine> &lines, const QString &account, const QString &counter, Money balance)
{
    if (balance.isZero()) return;
    if (balance > Money()) lines.push_back({counter, account, balance});
    else lines.push_back({account, counter, -balance});
}

void CloseAccountClass(QVector<TClosingLine> &lines, const QString &prefix, const QString &counter,
                       const TMemSzamlaTukor &chart, const TGyujtoHalmozo &totals)
{
    for (int digit = 0; digit <= 9; ++digit) {
        const QString account = (prefix + QString::number(digit)).left(8);
        TSzamlaTukorRecord rec;
        chart.FindAccount(account, chart.year(), rec);
        // An 8-character number cannot be walked further down: it is closed as it stands.
        if (rec.CSOMOPONT && rec.SZAMLASZAM.trimmed() == account && account.size() < 8) {
            CloseAccountClass(lines, account, counter, chart, totals);
            continue;
        }
        TSzamlaGyujtoRecord sums;
        totals.GetAccount(account, sums);
        AddClosingLine(lines, account, counter, sums.TARTOZIK[15] - sums.KOVETEL[15]);
    }
}

QStringList YearEndDataProblems(int year)
{
    QStringList out;
    CompanyDatabase *db = companyDb();
    if (!db) return out;
    // Lines whose debit or credit account the year's chart does not hold as a postable account.
    const QString lines = QStringLiteral(
        "SELECT t.NAPLOJEL, t.BIZONYSZAM, t.TARTOZIK, t.KOVETEL, "
        "  (SELECT CSOMOPONT FROM %2 s WHERE s.EV=t.EV AND s.SZAMLASZAM=trim(t.TARTOZIK)), "
        "  (SELECT CSOMOPONT FROM %2 s WHERE s.EV=t.EV AND s.SZAMLASZAM=trim(t.KOVETEL)) "
        "FROM %1 t JOIN %3 h ON h.EV=t.EV AND h.NAPLOJEL=t.NAPLOJEL AND h.BIZONYSZAM=t.BIZONYSZAM "
        "WHERE t.EV=? AND h.STORNO=0 AND (t.FORINTOSSZ<>0 OR t.DEVIZAOSSZ<>0) ORDER BY t.NAPLOJEL, t.BIZONYSZAM, t.TETELSORSZ")
                              .arg(tableSql("BizonylatTetelek"), tableSql("SzlaTukor"), tableSql("BizonylatFej"));
    for (const QStringList &r : selectRows(*db, lines, {year})) {
        const QString key = VoucherKeyText(year, r[0], r[1]);
        for (int side = 0; side < 2; ++side) {
            const QString account = r[2 + side].trimmed();
            const QString node = r[4 + side];
            const QString sideName = side == 0 ? QStringLiteral("tartozik") : QStringLiteral("követel");
            if (account.isEmpty()) out << QStringLiteral("%1: hiányzó %2 számla").arg(key, sideName);
            else if (node.isEmpty()) out << QStringLiteral("%1: nem létező %2 számla (%3)").arg(key, sideName, account);
            else if (node.toInt() != 0) out << QStringLiteral("%1: csomóponti %2 számla (%3)").arg(key, sideName, account);
        }
    }
    // Accounts whose node flag disagrees with the chart: a node without sub-accounts, or an
    // account with sub-accounts not marked as a node, is closed wrongly.
    const QString nodes = QStringLiteral(
        "SELECT s.SZAMLASZAM, s.CSOMOPONT, EXISTS (SELECT 1 FROM %1 c WHERE c.EV=s.EV AND c.SZAMLASZAM<>s.SZAMLASZAM "
        "AND substr(c.SZAMLASZAM, 1, length(s.SZAMLASZAM))=s.SZAMLASZAM) FROM %1 s WHERE s.EV=? AND s.SZAMLASZAM<>'' "
        "ORDER BY s.SZAMLASZAM").arg(tableSql("SzlaTukor"));
    for (const QStringList &r : selectRows(*db, nodes, {year}))
        if ((r[1].toInt() != 0) != (r[2].toInt() != 0))
            out << QStringLiteral("%1: a számla csomóponti jelölése hibás (számlatükör csomópont-ellenőrzés szükséges)").arg(r[0].trimmed());
    // Vouchers of the year that another user is changing: their figures are not final yet.
    mvdata::LeaseRegistry *leases = db->leases(QStringLiteral("main"));
    if (leases) {
        const QString table = schema::table(QStringLiteral("BizonylatFej"))->name;
        const QString heads = QStringLiteral("SELECT h.rowid, h.NAPLOJEL, h.BIZONYSZAM FROM %1 h JOIN main.MvLease l "
                                             "ON l.TBL=? AND l.RID=h.rowid WHERE h.EV=?")
                                  .arg(tableSql("BizonylatFej"));
        for (const QStringList &r : selectRows(*db, heads, {table, year}))
            if (leases->heldByOther(table, r[0].toLongLong()))
                out << QStringLiteral("%1: más felhasználó módosítja").arg(VoucherKeyText(year, r[1], r[2]));
    }
    return out;
}

QList<TBizonylatFejRecord> YearEndRunVouchers(const TYearEndParams &p)
{
    return closingVouchers(p, ResultClosingSuffixes() << QStringLiteral("_msze") << BalanceClosingSuffixes());
}

TClosingRun CloseResultAccounts(const TYearEndParams &p, TFiledPeriodConsent *consent)
{
    return runClosing(p, ResultClosingSuffixes() << QStringLiteral("_msze"), consent, [&](TBizonylat &voucher, TClosingRun &run) {
        TGyujtoHalmozo totals;
        if (!collect(p, totals)) return false;
        TMemSzamlaTukor chart(p.Year, false);
        for (const QString &suffix : ResultClosingSuffixes()) {
            QVector<TClosingLine> lines;
            CloseAccountClass(lines, suffix.mid(1), p.ResultAccount.trimmed(), chart, totals);
            if (!lines.isEmpty() && !storeVoucher(voucher, p, ClosingVoucherNumber(p.BaseNumber, suffix), lines, run))
                return false;
        }
        if (run.Stored.isEmpty()) return true;
        // Collected again with the closing vouchers: the result account now holds the result.
        if (!collect(p, totals)) return false;
        TSzamlaGyujtoRecord result;
        totals.GetAccount(p.ResultAccount, result);
        QVector<TClosingLine> lines;
        AddClosingLine(lines, p.ResultAccount.trimmed(), p.BalanceResultAccount.trimmed(),
                       result.TARTOZIK[15] - result.KOVETEL[15]);
        return lines.isEmpty()
               || storeVoucher(voucher, p, ClosingVoucherNumber(p.BaseNumber, QStringLiteral("_msze")), lines, run);
    });
}

TClosingRun CloseBalanceAccounts(const TYearEndParams &p, TFiledPeriodConsent *consent)
{
    return runClosing(p, BalanceClosingSuffixes(), consent, [&](TBizonylat &voucher, TClosingRun &run) {
        TGyujtoHalmozo totals;
        if (!collect(p, totals)) return false;
        TMemSzamlaTukor chart(p.Year, false);
        for (const QString &suffix : BalanceClosingSuffixes()) {
            QVector<TClosingLine> lines;
            CloseAccountClass(lines, suffix.mid(1), p.ClosingBalanceAccount.trimmed(), chart, totals);
            if (!lines.isEmpty() && !storeVoucher(voucher, p, ClosingVoucherNumber(p.BaseNumber, suffix), lines, run))
                return false;
        }
        return true;
    });
}

QStringList ClosingVoucherList(int year, const QString &journal)
{
    QStringList out;
    CompanyDatabase *db = companyDb();
    if (!db) return out;
    const QString sql = QStringLiteral("SELECT EV, NAPLOJEL, BIZONYSZAM FROM %1 WHERE EV=? AND NAPLOJEL=? ORDER BY BIZONYSZAM")
                            .arg(tableSql("BizonylatFej"));
    for (const QStringList &r : selectRows(*db, sql, {year, journal.trimmed().toUpper()})) out << r.join(u'\t');
    return out;
}

int WrapClosingStep(int step) { return step < 0 ? 6 : step > 6 ? 0 : step; }

int ClampClosingYear(int year) { return std::clamp(year, 1980, 2050); }

QDate MoveToYear(const QDate &date, int year)
{
    if (!date.isValid()) return date;
    const QDate moved(year, date.month(), date.day());
    return moved.isValid() ? moved : date;
}

} // namespace periodend
