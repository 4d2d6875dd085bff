/*
 * Carries out a period-end transfer: the lines of a definition and the balances of a period become
 * debit and credit postings, stored as one voucher together with a row in the register of runs.
 * The computing functions see the chart and the balances only through function objects, so they
 * need no database. PerformTransfer leads the work: it loads and checks the definition, collects
 * the balances, computes the postings and writes everything in one transaction. ConfirmTransfer
 * belongs before it, since it notes in the parameters which earlier runs the user accepted.
 * PerformTransfer compares that note with the register again under the write lock.
 */
#include "periodend/transferrun.h"

#include "data/balances.h"
#include "data/bizonylat.h"
#include "data/companyquery.h"
#include "data/dgear.h"
#include "data/ledger.h"
#include "data/storage/query.h"
#include "data/templates.h"
#include "data/writeoperation.h"
#include "platform/dates.h"
#include "shell/appcontext.h"
#include "shell/messages.h"
#include "shell/progress.h"

#include <memory>

namespace periodend {

namespace {

const QString Warning = QStringLiteral("Figyelmeztetés");

// The direction lies in which account is debit and which is credit, so the amount is stored
// without its sign. Callers pick the sides by the sign before they call.
TTransferPosting posting(const QString &debit, const QString &credit, Money amount, const QString &text)
{
    return TTransferPosting{debit, credit, amount.abs(), text};
}

// Clears one leaf account into the receiving account of the definition line.
void transferLeaf(const TAKodSorRecord &line, const QString &leaf, const TTransferBalance &balance,
                  QVector<TTransferPosting> &out)
{
    const Money amount = balance(leaf);
    const QString target = line.MIRE.trimmed();
    // A positive balance is a debit one. With 12,400 on the leaf the target is debited and the
    // leaf credited by 12,400, which brings the leaf to zero; a negative balance swaps the sides,
    // and zero posts nothing.
    if (amount > Money()) out << posting(target, leaf, amount, line.SZOVEG);
    else if (amount < Money()) out << posting(leaf, target, amount, line.SZOVEG);
    if (!line.KEREKITES) return;
    // The receiving account keeps only whole thousands; the rest goes to gain or loss.
    const Money difference = RoundToThousands(amount) - amount;
    // With 12,400 the rounded value is 12,000 and the difference -400: the loss account is debited
    // and the target credited by 400, leaving 12,000 there. With 12,600 the difference is +400, so
    // the target is debited up to 13,000 against the gain account.
    if (difference > Money()) out << posting(target, line.NYERESEG.trimmed(), difference, line.SZOVEG);
    else if (difference < Money()) out << posting(line.VESZTESEG.trimmed(), target, difference, line.SZOVEG);
}

// Walks down the account tree by adding one digit at a time, and clears each leaf it reaches. A
// number that is not in the chart ends its branch, so accounts below a missing level are not
// reached. Rounding is done per leaf: two leaves of 400 each round to 0, not together to 1,000.
void transferSubAccounts(const TAKodSorRecord &line, const QString &account, const TTransferChart &chart,
                         const TTransferBalance &balance, QVector<TTransferPosting> &out)
{
    if (!chart.exists(account)) return;
    if (!chart.isNode(account)) {
        transferLeaf(line, account, balance, out);
        return;
    }
    for (QChar digit = u'0'; digit <= u'9'; digit = QChar(digit.unicode() + 1))
        transferSubAccounts(line, account + digit, chart, balance, out);
}

// An account of a definition exists (an empty one counts as existing) and may be posted to.
QString accountProblem(const QString &account, const char *column, bool nodeChecked, const TTransferChart &chart,
                       int year)
{
    const QString a = account.trimmed();
    // An empty account is no problem here; CheckTransferDefinition itself refuses the empty ones
    // that a line cannot do without.
    if (a.isEmpty()) return {};
    // Hungarian puts "az" before a vowel; of the column names passed in, only "Átvez.szla." begins
    // with one.
    const QString article = QString::fromUtf8(column).startsWith(u'Á') ? QStringLiteral("az") : QStringLiteral("a");
    if (!chart.exists(a))
        return QStringLiteral("Az átvezetés felsorolása %1 \"%2\" oszlopban tartalmaz egy számlát (%3), mely ebben az évben (%4) nem létezik!")
            .arg(article, QString::fromUtf8(column), a).arg(year);
    if (nodeChecked && chart.isNode(a))
        return QStringLiteral("Az átvezetés felsorolása %1 \"%2\" oszlopban tartalmaz egy csomóponti számlát (%3)!")
            .arg(article, QString::fromUtf8(column), a);
    return {};
}

} // namespace

// Rounds halves away from zero. It works on the magnitude because integer division cuts towards
// zero: 1,499 + 500 = 1,999 gives 1,000, while 1,500 + 500 = 2,000 gives 2,000, and -1,500 gives
// -2,000.
Money RoundToThousands(Money amount)
{
    constexpr int64_t thousand = 1000 * Money::Scale;
    const int64_t u = amount.units();
    const int64_t whole = (u < 0 ? -u : u) + thousand / 2;
    const int64_t rounded = whole / thousand * thousand;
    return Money::fromUnits(u < 0 ? -rounded : rounded);
}

// Postings come out in the order of the lines. They are not fed back into the balances: if one
// line moves an amount to an account and a later line empties that account, the later line still
// sees the balance from before the run.
QVector<TTransferPosting> ComputeTransferLines(const QVector<TAKodSorRecord> &lines, const TTransferChart &chart,
                                               const TTransferBalance &balance)
{
    QVector<TTransferPosting> out;
    for (const TAKodSorRecord &line : lines) {
        const QString transferAccount = line.ATVSZAMLA.trimmed();
        if (transferAccount.isEmpty()) {
            transferSubAccounts(line, line.MIT.trimmed(), chart, balance, out);
            continue;
        }
        // The prefix total of MIT moves whole, without rounding.
        const Money amount = balance(line.MIT.trimmed());
        // Only the receiving and the transfer account are posted to, not the MIT accounts. A total
        // of 900 debits MIRE and credits the transfer account by 900; a total of zero posts
        // nothing.
        if (amount > Money()) out << posting(line.MIRE.trimmed(), transferAccount, amount, line.SZOVEG);
        else if (amount < Money()) out << posting(transferAccount, line.MIRE.trimmed(), amount, line.SZOVEG);
    }
    return out;
}

QDate LastTransferDate() { return mv::openEndDate(); }

// Months run from 0 to 13. In the two functions below 0 is the single day 1 January and 13 the
// single day 31 December; -2 becomes 0 and 20 becomes 13.
int ClampTransferMonth(int month) { return month < 0 ? 0 : month > 13 ? 13 : month; }

QDate TransferMonthStart(int year, int month)
{
    month = ClampTransferMonth(month);
    if (month == 0) return QDate(year, 1, 1);
    if (month == 13) return QDate(year, 12, 31);
    return QDate(year, month, 1);
}

QDate TransferMonthEnd(int year, int month)
{
    month = ClampTransferMonth(month);
    if (month == 0) return QDate(year, 1, 1);
    if (month == 13) return QDate(year, 12, 31);
    const QDate first(year, month, 1);
    // The length comes from the calendar, so February ends on the 29th in a leap year.
    return QDate(year, month, first.daysInMonth());
}

TTransferRefusal CheckTransferInput(const TTransferParams &p, const TNaploRecord &journal)
{
    const QString badDate = QStringLiteral("Helytelen dátumot adott meg!");
    if (p.FilterYear < FirstTransferYear || p.FilterYear > LastTransferDate().year())
        return {TTransferField::Year, badDate};
    if (p.Journal.trimmed().isEmpty()) return {TTransferField::Journal, QStringLiteral("Nem adta meg a naplójelet!")};
    // A journal with SORSZ_AUTO needs no number from the user, since PerformTransfer draws one
    // during the write.
    if (!journal.SORSZ_AUTO && p.Number.trimmed().isEmpty())
        return {TTransferField::Number, QStringLiteral("Nem adta meg a bizonylatszámot!")};
    if (!p.VoucherDate.isValid() || p.VoucherDate.year() < FirstTransferYear || p.VoucherDate > LastTransferDate())
        return {TTransferField::VoucherDate, badDate};
    // An empty NAPLOJEL in the record means that the journal was not found. This comes after the
    // date check because the message names the voucher's year.
    if (journal.NAPLOJEL.trimmed().isEmpty())
        return {TTransferField::Journal, QStringLiteral("A megadott napló (%1) ebben az évben (%2) nem létezik!")
                                             .arg(p.Journal.trimmed()).arg(p.VoucherDate.year())};
    return {};
}

TTransferChart TransferChartOfYear(int year)
{
    // Both functions hold the chart through a shared pointer, so it lives as long as any copy of
    // the returned object.
    auto chart = std::make_shared<TMemSzamlaTukor>(year, false);
    TTransferChart c;
    c.exists = [chart, year](const QString &a) {
        TSzamlaTukorRecord r;
        chart->FindAccount(a, year, r);
        // The record found must carry the very number asked for; an empty or a different one
        // counts as a missing account.
        return !r.SZAMLASZAM.isEmpty() && r.SZAMLASZAM.trimmed() == a.trimmed();
    };
    // Meaningful only for an account that exists; the callers here ask exists first.
    c.isNode = [chart, year](const QString &a) {
        TSzamlaTukorRecord r;
        chart->FindAccount(a, year, r);
        return r.CSOMOPONT;
    };
    return c;
}

// Returns the first problem met, line by line, or an empty string. MIT may be a node, because the
// transfer then covers the accounts below it; the other accounts are posted to directly and must
// be leaves.
QString CheckTransferDefinition(const QVector<TAKodSorRecord> &lines, const TTransferChart &chart, int filterYear)
{
    for (const TAKodSorRecord &l : lines) {
        QString problem = accountProblem(l.MIT, "Mit", false, chart, filterYear);
        if (problem.isEmpty()) problem = accountProblem(l.MIRE, "Mire", true, chart, filterYear);
        if (!l.KEREKITES) {
            if (problem.isEmpty()) problem = accountProblem(l.ATVSZAMLA, "Átvez.szla.", true, chart, filterYear);
        } else {
            if (problem.isEmpty()) problem = accountProblem(l.NYERESEG, "Nyereség", true, chart, filterYear);
            if (problem.isEmpty()) problem = accountProblem(l.VESZTESEG, "Veszteség", true, chart, filterYear);
        }
        // A line needs somewhere to put its amounts: a missing MIT or MIRE would post to nothing.
        if (problem.isEmpty() && (l.MIT.trimmed().isEmpty() || l.MIRE.trimmed().isEmpty()))
            problem = QStringLiteral("Az átvezetés felsorolásának egy sorából hiányzik a \"Mit\" vagy a \"Mire\" számla!");
        if (problem.isEmpty() && l.KEREKITES && (l.NYERESEG.trimmed().isEmpty() || l.VESZTESEG.trimmed().isEmpty()))
            problem = QStringLiteral("Az átvezetés felsorolásának egy kerekítő sorából hiányzik a nyereség vagy a veszteség számla!");
        if (!problem.isEmpty()) return problem;
    }
    return {};
}

// Both outputs are emptied at the start, so nothing of an earlier definition remains. True can
// still come with no lines, which the caller has to test for.
bool LoadTransferDefinition(const QString &code, TAKodFejRecord &header, QVector<TAKodSorRecord> &lines)
{
    TAKodFejek::ClearRecord(header);
    lines.clear();
    if (code.trimmed().isEmpty()) return false;
    if (!ReadFirstRow<TAKodFejek>(QStringLiteral("AKodFejek"), QStringLiteral("KOD=?"), {code.trimmed()}, header))
        return false;
    mvdata::CompanyDatabase *db = OpenCompanyDatabase();
    if (!db) return false;
    mvdata::Query q(db);
    // The order matters because the postings, and so the voucher's lines, follow it.
    q.setSql(QStringLiteral("SELECT * FROM %1 WHERE KOD=? ORDER BY rowid").arg(CompanyTableSql(QStringLiteral("AKodSorok"))),
             {code.trimmed()});
    if (!q.open()) return false;
    for (bool row = q.first(); row && !q.eof(); row = q.next()) {
        TAKodSorok line(&q);
        if (line.Read()) lines << line.rec;
    }
    return true;
}

bool TransferExistsForPeriod(const TTransferParams &p)
{
    TDGear *gear = DGear();
    if (!gear) return false;
    if (!gear->DB_Atvezetesek.isActive()) gear->DB_Atvezetesek.open();
    TAtvezetesek runs(&gear->DB_Atvezetesek);
    return runs.ExistsForPeriod(p.Code.trimmed(), p.FilterYear, p.PerformanceFrom, p.PerformanceTo);
}

// Each run is returned as "year|journal|number". ConfirmTransfer keeps these strings in SeenRuns
// and PerformTransfer compares them as text, so a change of format must reach both sides.
QStringList TransfersCoveringPeriod(const TTransferParams &p)
{
    QStringList out;
    mvdata::CompanyDatabase *db = OpenCompanyDatabase();
    if (!db) return out;
    // A stored period [TDATUM1, TDATUM2] shares a day with the run's, as TransferExistsForPeriod.
    mvdata::Query q(db);
    // The end of the new period is bound against TDATUM1 and its start against TDATUM2. A stored
    // January to March run matches a new one starting on 31 March, but not one starting on 1
    // April.
    q.setSql(QStringLiteral("SELECT EV, NAPLOJEL, BIZONYSZAM FROM %1 WHERE SZUROEV=? AND AKOD=? AND TDATUM1<=? AND TDATUM2>=? "
                            "ORDER BY KOD")
                 .arg(CompanyTableSql(QStringLiteral("Atvezetesek"))),
             {p.FilterYear, p.Code.trimmed(), mvdata::dateToSql(p.PerformanceTo), mvdata::dateToSql(p.PerformanceFrom)});
    if (!q.open()) return out;
    for (bool row = q.first(); row && !q.eof(); row = q.next())
        out << QStringLiteral("%1|%2|%3").arg(q.value(0).toInt()).arg(q.value(1).toString().trimmed(), q.value(2).toString().trimmed());
    return out;
}

// The runs a repeat question names: "(Bizonylat: 2026|VE|VE0004, ...)"; empty for none.
static QString TransferRunsDetail(const QStringList &runs)
{
    return runs.isEmpty() ? QString() : QStringLiteral("(Bizonylat: %1)").arg(runs.join(QStringLiteral(", ")));
}

bool ConfirmTransfer(TTransferParams &p, const TNaploRecord &journal)
{
    if (journal.KEPTIPUS != 4 && ShowMessageNo(2907) != 6) return false;
    if (TransferExistsForPeriod(p)) {
        // Read before the question, so that what the user accepts is the same list that goes into
        // SeenRuns. The parameters change only after the answer that lets the run go on.
        const QStringList seen = TransfersCoveringPeriod(p);
        if (ShowMessageNo(2908, TransferRunsDetail(seen)) != 6) return false;
        p.RepeatConfirmed = true;
        p.SeenRuns = seen;
    }
    return true;
}

// Outcome changes from its initial value only for "nothing to do" and for a stored voucher; every
// other return leaves it as it was. Collecting balances and asking questions stay outside the
// transaction, so the write lock is not held while the user thinks.
TTransferResult PerformTransfer(const TTransferParams &p)
{
    TTransferResult result;
    TDGear *gear = DGear();
    if (!gear || RefuseCompanyChange(TDataChange::PostingRun)) return result;

    TAKodFejRecord definition;
    QVector<TAKodSorRecord> lines;
    if (!LoadTransferDefinition(p.Code, definition, lines)) {
        ShowWarning(QStringLiteral("A kiválasztott átvezetés betöltése nem sikerült."), Warning);
        return result;
    }
    if (lines.isEmpty()) {
        ShowWarning(QStringLiteral("Az átvezetés nem sikerült, mert az átvezetés adatai időközben megváltoztak."), Warning);
        return result;
    }
    // Accounts deleted from the chart since the definition was written would post to nothing.
    const TTransferChart chart = TransferChartOfYear(p.VoucherDate.year());
    const QString problem = CheckTransferDefinition(lines, chart, p.FilterYear);
    if (!problem.isEmpty()) {
        ShowWarning(problem, Warning);
        return result;
    }

    TGyujtoHalmozo totals;
    totals.Year = p.FilterYear;
    totals.StoreToTable = false;
    totals.SetPeriod(p.PerformanceFrom, p.PerformanceTo);
    // The voucher date is left open at both ends; the performance period set above limits what is
    // collected.
    totals.VoucherDateFrom = mv::nullDate();
    totals.VoucherDateTo = LastTransferDate();
    totals.IncludeOpening = p.IncludeOpening();
    totals.IncludeClosing = p.IncludeClosing();
    // Reading the ledger shows the progress window; Esc there stops before anything is
    // written, so nothing is left half done.
    ShowProgress(QStringLiteral("Az átvezetendő egyenlegek számítása folyamatban..."), QStringLiteral("Folyamat"),
                 ProgressOptions{.showBar = true, .recreate = true});
    // Cleared before collecting, so that a cancel left over from an earlier progress window does
    // not stop this run.
    ProgressCancelFlag() = false;
    bool cancelled = false;
    const bool collected = totals.Collect(1, cancelled);
    CloseProgress();
    // Tested before the result of Collect, so a stop by the user gets its own message.
    if (cancelled) {
        ShowInfo(QStringLiteral("Az átvezetés megszakítva: nem készült bizonylat."), QStringLiteral("Információ"));
        return result;
    }
    if (!collected) return result;
    const TTransferBalance balance = [&totals](const QString &account) {
        TSzamlaGyujtoRecord r;
        totals.GetAccount(account, r);
        // Debit minus credit, the sign that ComputeTransferLines expects: positive for a debit
        // balance.
        return r.TARTOZIK[15] - r.KOVETEL[15];
    };
    result.Lines = ComputeTransferLines(lines, chart, balance);
    if (result.Lines.isEmpty()) {
        ShowInfo(QStringLiteral("A megadott paraméterekkel nincs az átvezetésnek megfelelően elvégzendő művelet (az adott "
                                "időszakban az átvezetésnél felsorolt számlák egyenlegei 0 értékűek)."),
                 QStringLiteral("Információ"));
        result.Outcome = TTransferOutcome::Nothing;
        return result;
    }

    TBizonylatFejRecord header;
    TBizonylatFejek::ClearRecord(header);
    header.EV = int16_t(p.VoucherDate.year());
    header.NAPLOJEL = p.Journal.trimmed().toUpper();
    header.BIZONYSZAM = p.Number.trimmed();
    // All four dates take the voucher date; the period of the transfer is kept only in the run's
    // own row.
    header.BIZONYKELT = header.TELJESKELT = header.AFADATUM = header.FIZETHATAR = p.VoucherDate;
    header.AUTOMATA = uint8_t(TransferAutomaticKind);
    header.MEGJEGYZ[0] = definition.SZOVEG;
    TKontirBuffer buffer;
    for (const TTransferPosting &l : result.Lines) {
        TBizonylatTetelRecord line;
        TBizonylatTetelek::ClearRecord(line);
        line.TARTOZIK = l.Debit;
        line.KOVETEL = l.Credit;
        line.FORINTOSSZ = line.DEVIZAOSSZ = line.DEVIZAOSZ2 = l.Amount;
        line.SZOVEG = l.Text;
        buffer.Add(line);
    }
    TNaploRecord journal;
    ReadJournalRecord(header.EV, header.NAPLOJEL, journal);

    if (!gear->DB_Atvezetesek.isActive()) gear->DB_Atvezetesek.open();
    TBizonylat voucher(&gear->DB_BizFej, &gear->DB_BizAFA, &gear->DB_BizTetel);
    voucher.SetQuiet(true);
    // A filed VAT return's period is asked about before the write; No stores nothing.
    TFiledPeriodConsent filed;
    voucher.SetFiledPeriodConsent(&filed);
    voucher.SetHeader(header);
    if (!voucher.ConfirmFiledPeriods()) return result;
    TWriteResult write;
    // Starts as a failure, so a path that does not reach a successful commit counts as failed.
    // Only the commit below replaces it with a clean result.
    write.failure = TWriteFailure::Database;
    bool repeated = false; // another run of the code covers the period, not accepted by the user
    QStringList covering;  // the recorded runs over the period, as read inside the write
    {
        mvdata::CompanyDatabase &db = gear->database();
        TWriteOperation op(db, TDataChange::PostingRun);
        if (!op.isActive()) write = op.failure();
        // The register looked at under the write lock, whatever was answered before: two desks
        // running one definition for one period at once both passed ConfirmTransfer (both
        // perhaps with a Yes to the same earlier run), and only the first may store unasked.
        if (op.isActive()) {
            covering = TransfersCoveringPeriod(p);
            // One run outside the accepted list is enough. If the user accepted "2026|VE|VE0004"
            // and "2026|VE|VE0005" has been stored since, the write is held back.
            for (const QString &run : std::as_const(covering))
                if (!p.RepeatConfirmed || !p.SeenRuns.contains(run)) repeated = true;
        }
        if (op.isActive() && !repeated) {
            TWriteResult numbering;
            // Drawn only after the repeat check, so a run that is held back uses up no number.
            if (journal.SORSZ_AUTO)
                TakeJournalSerialNumber(header.EV, header.NAPLOJEL, true, header.BIZONYSZAM, &numbering);
            if (header.BIZONYSZAM.trimmed().isEmpty()) {
                // The journal's reason: a missing journal (2101), a row in another user's
                // edit (9001), a failed write.
                write = numbering;
                // Numbering can report no error and still leave no number, as when the journal
                // does not number itself and none was entered.
                if (write.ok()) write.failure = TWriteFailure::NoNumber;
            } else {
                // Set a second time because the number may have been drawn after the first
                // SetHeader.
                voucher.SetHeader(header);
                voucher.SetPostingLines(buffer);
                if (voucher.SaveInEnclosingWrite(TPeriodLocks::Honour)) {
                    TAtvezetesek run(&gear->DB_Atvezetesek);
                    TAtvezetesek::ClearRecord(run.rec);
                    run.rec.DATUM = QDate::currentDate();
                    run.rec.USERNAME = CurrentUserName();
                    // The code, filter year and period saved here are what TransfersCoveringPeriod
                    // searches by, and year, journal and number form the text it returns. A later
                    // repeat is recognised only if they are filled.
                    run.rec.AKOD = definition.KOD;
                    run.rec.ASZOVEG = definition.SZOVEG;
                    run.rec.EV = header.EV;
                    run.rec.NAPLOJEL = header.NAPLOJEL;
                    run.rec.BIZONYSZAM = header.BIZONYSZAM;
                    run.rec.KELTDATUM = p.VoucherDate;
                    run.rec.SZUROEV = p.FilterYear;
                    run.rec.HONAP1 = p.MonthFrom;
                    run.rec.HONAP2 = p.MonthTo;
                    run.rec.TDATUM1 = p.PerformanceFrom;
                    run.rec.TDATUM2 = p.PerformanceTo;
                    run.rec.NYOMTATAS = p.Print;
                    run.rec.STORNO = false;
                    // The commit comes after both the voucher and this row are written, so neither
                    // is stored without the other.
                    if (!run.Write(false)) write.fail(gear->DB_Atvezetesek.lastError());
                    else if (!op.commit()) write.fail(db.lastError());
                    else write = TWriteResult();
                } else {
                    write = voucher.LastWriteResult();
                }
            }
        }
        // Also reached when a repeat was found, since write then still holds its initial failure.
        if (!write.ok()) op.rollback();
    }
    if (repeated) {
        // The question comes after the transaction has ended; the balances are collected anew,
        // since the other run's voucher has moved them.
        QStringList since;
        // The question names only the runs the user has not accepted yet, while SeenRuns below
        // receives the full list.
        for (const QString &run : std::as_const(covering))
            if (!p.RepeatConfirmed || !p.SeenRuns.contains(run)) since << run;
        if (ShowMessageNo(2908, TransferRunsDetail(since)) != 6) return result;
        TTransferParams again = p;
        again.RepeatConfirmed = true;
        again.SeenRuns = covering;
        // Starts again from loading the definition. If yet another run appears meanwhile, the
        // check under the lock finds it and asks again.
        return PerformTransfer(again);
    }
    if (!write.ok()) {
        ShowVoucherWriteFailure(voucher, write,
                                QStringLiteral(" (%1 | %2 | %3)").arg(header.EV).arg(header.NAPLOJEL, header.BIZONYSZAM));
        return result;
    }
    result.Outcome = TTransferOutcome::Stored;
    result.Year = header.EV;
    result.Journal = header.NAPLOJEL;
    result.Number = header.BIZONYSZAM;
    // The number drawn can differ from the one shown beforehand, for example VE0005 instead of
    // VE0004 when another voucher took it first; the user is told the final one.
    if (journal.SORSZ_AUTO && header.BIZONYSZAM != p.Number.trimmed() && !p.Number.trimmed().isEmpty())
        ShowInfo(QStringLiteral("Az előre jelzett helyett a következő bizonylatszámon került kiállításra az átvezetési bizonylat: ")
                     + header.BIZONYSZAM,
                 QStringLiteral("Információ"));
    return result;
}

// An empty code lists the runs of all definitions. Rows with STORNO set are left out, and a failed
// query gives an empty list.
QVector<TAtvezetesRecord> PerformedTransfers(const QString &code)
{
    QVector<TAtvezetesRecord> out;
    mvdata::CompanyDatabase *db = OpenCompanyDatabase();
    if (!db) return out;
    mvdata::Query q(db);
    QString where = QStringLiteral("STORNO=0");
    QVariantList binds;
    if (!code.trimmed().isEmpty()) {
        where += QStringLiteral(" AND AKOD=?");
        binds << code.trimmed();
    }
    q.setSql(QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY KOD, DATUM").arg(CompanyTableSql(QStringLiteral("Atvezetesek")), where),
             binds);
    if (!q.open()) return out;
    for (bool row = q.first(); row && !q.eof(); row = q.next()) {
        TAtvezetesek r(&q);
        if (r.Read()) out << r.rec;
    }
    return out;
}

} // namespace periodend
