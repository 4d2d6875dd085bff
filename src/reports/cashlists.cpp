/*
 * Collects the cash list and the cash report into memory tables, and supplies the account checks
 * and summary texts that go with them. Both collections start from the same pair: a test that
 * tells which accounts are cash, and the balance carried in, computed with that test. They then
 * walk the query results, sort each posting line into receipt or payment by its cash side, and let
 * running columns build the balances. The list nests a line table under each voucher, while the
 * report keeps one row per voucher. Currency balances that mix currencies are blanked at the end,
 * once all rows are known.
 */
#include "reports/cashlists.h"

#include "reports/columntexts.h"
#include "reports/headervariables.h"
#include "data/balances.h"
#include "data/storage/query.h"
#include "shell/conversions.h"

#include <QHash>

namespace reports {

namespace {

// One column of a result table. A running column accumulates over the rows, so reading it gives
// the balance up to that row; a column that is not visible still holds values the code reads.
struct CashColumn {
    const char *name;
    quint8 type;
    const char *label;
    bool running;
    bool visible;
};

// Prepare comes after the last column, so a table must get its full column set in one call. Labels
// are read as UTF-8 for their accented letters, names as Latin-1.
void addColumns(TTolvarMemoryDataTable &t, std::initializer_list<CashColumn> columns)
{
    for (const CashColumn &c : columns) {
        t.AddField(QString::fromLatin1(c.name), QString::fromUtf8(c.label), c.type, c.running);
        t.FieldByName(QString::fromLatin1(c.name))->Visible = c.visible;
    }
    t.Prepare();
}

constexpr quint8 Str = MemoryFieldType::String, Int = MemoryFieldType::Integer, Cur = MemoryFieldType::Currency,
                 Bool = MemoryFieldType::Boolean, Tab = MemoryFieldType::Table;

// The running currency balance of vouchers in two currencies (or with no currency) is no
// amount: it is left empty in the exports as in the print. `flag` is the tables' hidden column
// that says so, `balances` the running balances of the table and of its nested lines.
void blankMixedCurrencyBalances(TTolvarMemoryDataTable &t, const char *flag, const char *balance,
                                const char *nested = nullptr, const char *nestedBalance = nullptr)
{
    // One common currency makes the balances meaningful, so nothing is blanked. An empty currency
    // text counts the same as differing currencies.
    if (t.RowCount() == 0 || !TableCurrency(t).value_or(QString()).isEmpty()) return;
    auto mark = [flag](TTolvarMemoryDataTable &table, const char *field) {
        // The field is told which column decides its blanking, and that column is then set to true
        // in each row. The amounts themselves stay in the table.
        const int at = table.FieldIndex(QLatin1String(flag));
        table.FieldByName(QLatin1String(field))->BlankWhen = at;
        for (int row = 0; row < table.RowCount(); ++row) {
            table.SetRecNo(row);
            table.FieldData(at)->SetAsBoolean(true);
        }
    };
    // The nested table belongs to the current row, so the outer table has to be moved to each
    // voucher before its lines can be marked. Without a nested name this loop does not run.
    for (int row = 0; nested && row < t.RowCount(); ++row) {
        t.SetRecNo(row);
        if (TTolvarMemoryDataTable *lines = t.DetailTableByName(QLatin1String(nested)); lines && lines->FieldCount() > 0)
            mark(*lines, nestedBalance);
    }
    mark(t, balance);
    // Marking leaves the cursor on the last row, so it is put back on the first.
    t.SetRecNo(0);
}

QString dateText(const QVariant &v)
{
    const QDate d = mv::dateFromDbText(v.toString());
    return mv::isNullDate(d) ? QString() : ListDateText(d);
}

// Amounts arrive from the query as whole integer units and are never passed through floating
// point. A null column gives zero.
Money money(const mvdata::Query &q, const char *column) { return Money::fromUnits(q.value(QLatin1String(column)).toLongLong()); }

QString text(const mvdata::Query &q, const char *column) { return q.value(QLatin1String(column)).toString(); }

// Pass texts as QString: a plain character literal would choose the bool overload, because a
// pointer converts to bool before it converts to a class.
void set(TTolvarMemoryDataTable &t, const char *field, const QString &v) { t.FieldDataByName(QLatin1String(field))->SetAsString(v); }
void set(TTolvarMemoryDataTable &t, const char *field, Money v) { t.FieldDataByName(QLatin1String(field))->SetAsCurrency(v); }
void set(TTolvarMemoryDataTable &t, const char *field, int v) { t.FieldDataByName(QLatin1String(field))->SetAsInteger(v); }
void set(TTolvarMemoryDataTable &t, const char *field, bool v) { t.FieldDataByName(QLatin1String(field))->SetAsBoolean(v); }
Money currency(TTolvarMemoryDataTable &t, const char *field) { return t.FieldDataByName(QLatin1String(field))->GetAsCurrency(); }

// Which accounts a cash list counts as its cash desk: the accounts of the filter (a range, or
// the one account given), else every cash-kind account of the year's chart. The same test signs
// the list's lines, the report's vouchers and the balance carried in.
class CashAccounts {
public:
    // A negative account number means not given. With 3811 and -1 both limits become "3811", so
    // one account is a range of one. With neither given the limits stay empty and the chart
    // decides.
    explicit CashAccounts(const TPenztarListaParameter &p) : m_chart(p.EV, false)
    {
        const int a = p.SZAMLASZAM1, b = p.SZAMLASZAM2;
        if (a >= 0 && b >= 0) {
            m_from = QString::number(a);
            m_to = QString::number(b);
        } else if (a >= 0 || b >= 0) {
            m_from = m_to = QString::number(b >= 0 ? b : a);
        }
    }
    bool operator()(const QString &account) const
    {
        const QString a = account.trimmed();
        if (a.isEmpty()) return false;
        // In text order the range 381 to 382 takes in 3811, since "381" < "3811" < "382". The
        // single account 381 does not, as both limits are then "381".
        if (!m_from.isEmpty()) return a >= m_from && a <= m_to;   // text order, as the queries compare
        return m_chart.IsOfKind(a, 3);
    }

private:
    TMemSzamlaTukor m_chart;
    QString m_from, m_to;
};

// The opening is computed twice, first in forint and then in foreign currency, with the same
// account test that later signs the lines. A different test would make the opening and the
// movements disagree.
TCashCarry carriedIn(const TPenztarListaParameter &p, const TListQueries &sql, mvdata::CompanyDatabase &db,
                     const CashAccounts &isCash)
{
    return {ComputeCashOpening(p, sql, db, QStringLiteral("-"), false, isCash).opening,
            ComputeCashOpening(p, sql, db, QStringLiteral("-"), true, isCash).opening};
}

// What both collections start from: the cash accounts and the balance carried in.
struct CashRun {
    // Must stay declared before carry: members are initialized in declaration order, and the carry
    // is computed with these accounts.
    CashAccounts accounts;
    TCashCarry carry;
    CashRun(const TPenztarListaParameter &p, const TListQueries &sql, mvdata::CompanyDatabase &db)
        : accounts(p), carry(carriedIn(p, sql, db, accounts))
    {
    }
    bool isCash(const QString &account) const { return accounts(account); }
};

const QString Receipt = QStringLiteral("Bevétel");
const QString Payment = QStringLiteral("Kiadás");

} // namespace

// Gives the carried balance without collecting a list. The account test is built for this one
// call, which loads the year's chart again.
TCashCarry CashCarriedIn(const TPenztarListaParameter &p, const TListQueries &sql, mvdata::CompanyDatabase &db)
{
    return carriedIn(p, sql, db, CashAccounts(p));
}

// Turns a flat query, one row per posting line with the voucher's data repeated, into vouchers
// with nested line tables. The rows of a voucher must follow each other, because a change of
// BIZONYSZAM is what closes it.
std::unique_ptr<TTolvarMemoryDataTable> CollectCashList(const TListaData &data, TListQueryResult &result,
                                                        mvdata::CompanyDatabase &db, const std::function<bool()> &cancelled)
{
    auto table = std::make_unique<TTolvarMemoryDataTable>();
    TTolvarMemoryDataTable &v = *table;
    addColumns(v, {{"BIZONYSZAM", Str, "Bizonylatszám", false, true},
                   {"SZAMLASZAM", Str, "Eredeti biz.sz.", false, true},
                   {"BIZONYKELT", Str, "Bizonylat kelte", false, true},
                   {"PARTNER", Str, "Partnerkód", false, true},
                   {"NEV", Str, "Partnernév", false, true},
                   {"TELEPHELY", Int, "TH", false, true},
                   {"IRANY", Str, "Irány", false, true},
                   {"DEVIZANEM", Str, "Devizanem", false, true},
                   {"BMELLEKLET", Int, "", true, false},
                   {"KMELLEKLET", Int, "", true, false},
                   {"BIZONYLATDATA", Tab, "", false, true},
                   {"FORINTEGYENLEG", Cur, "Forint egyenleg", false, false},
                   {"DEVIZAEGYENLEG", Cur, "Valuta egyenleg", false, false},
                   {"DEVKEVERT", Bool, "", false, false}});
    mvdata::Query *q = result.ListaQ.get();
    // The columns are already in place, so without a query the caller gets an empty table with its
    // full structure.
    if (!q) return table;
    CashRun run(data.Penztar, result.sql, db);
    TCashCarry &carry = run.carry;
    auto isCash = [&run](const QString &account) { return run.isCash(account); };

    TTolvarMemoryDataTable *structure = nullptr;   // the first voucher's line table
    int vouchers = 0;
    bool ok = q->first();
    // There is no step to the next row here: the inner loop moves the query past the voucher's
    // last line, which is the first line of the next voucher.
    while (ok && q->hasCurrentRow() && !q->eof()) {
        // Asked only between vouchers, so a stop leaves each voucher in the table complete with
        // its lines and balances.
        if (cancelled && cancelled()) break;
        const QString number = text(*q, "BIZONYSZAM");
        v.Append();
        set(v, "BIZONYSZAM", number);
        set(v, "SZAMLASZAM", text(*q, "SZAMLASZAM"));
        set(v, "BIZONYKELT", dateText(q->value(QStringLiteral("BIZONYKELT"))));
        set(v, "PARTNER", text(*q, "PARTNER"));
        set(v, "NEV", text(*q, "NEV"));
        set(v, "TELEPHELY", q->value(QStringLiteral("TELEPHELY")).toInt());
        set(v, "DEVIZANEM", text(*q, "DEVIZANEM"));
        const bool flaggedReceipt = q->value(QStringLiteral("IRANY")).toInt() != 0;
        Money cashIn, cashOut;
        TTolvarMemoryDataTable &lines = *v.DetailTableByName(QStringLiteral("BIZONYLATDATA"));
        // Only the first voucher's line table defines the columns. The later ones share that
        // structure, which therefore has to stay alive inside the outer table.
        if (!structure) {
            addColumns(lines, {{"TARTOZIK", Str, "Tartozik", false, true},
                               {"KOVETEL", Str, "Követel", false, true},
                               {"FORINTOSSZ", Cur, "Forint összeg", false, true},
                               {"DEVIZAOSSZ", Cur, "Valuta összeg", false, true},
                               {"SZOVEG", Str, "Szöveg", false, true},
                               {"TARTOZIKJelleg", Int, "T jelleg", false, false},
                               {"KOVETELJelleg", Int, "K jelleg", false, false},
                               {"IRANY", Bool, "Irány", false, false},
                               {"IRANYSzoveg", Str, "Irány", false, true},
                               {"HUFBEVETEL", Cur, "Bevétel", false, true},
                               {"HUFKIADAS", Cur, "Kiadás", false, true},
                               {"DEVBEVETEL", Cur, "Dev.bevétel", false, true},
                               {"DEVKIADAS", Cur, "Dev.kiadás", false, true},
                               {"FORINTEGYENLEG", Cur, "Forint egyenleg", true, true},
                               {"DEVIZAEGYENLEG", Cur, "Valuta egyenleg", true, true},
                               {"DEVKEVERT", Bool, "", false, false}});
            structure = &lines;
        } else {
            lines.ShareStructure(structure);
        }
        // The carry is set first and the movement after it, relying on a running column to add up
        // what it is given. With 1,000 carried in and a receipt of 500 the first line shows 1,500.
        // A line that touches no cash account adds zero and repeats the balance before it.
        for (bool first = true; ok && q->hasCurrentRow() && !q->eof() && text(*q, "BIZONYSZAM") == number; ok = q->next()) {
            lines.Append();
            // The first line brings the carried balance into the running columns.
            set(lines, "FORINTEGYENLEG", first ? carry.forint : Money());
            set(lines, "DEVIZAEGYENLEG", first ? carry.currency : Money());
            first = false;
            const QString debit = text(*q, "TARTOZIK"), credit = text(*q, "KOVETEL");
            const Money forint = money(*q, "FORINTOSSZ"), foreign = money(*q, "DEVIZAOSSZ");
            set(lines, "TARTOZIK", debit);
            set(lines, "KOVETEL", credit);
            set(lines, "FORINTOSSZ", forint);
            set(lines, "DEVIZAOSSZ", foreign);
            set(lines, "SZOVEG", text(*q, "SZOVEG"));
            if (isCash(debit)) {
                set(lines, "IRANYSzoveg", Receipt);
                set(lines, "IRANY", true);
                set(lines, "HUFBEVETEL", forint);
                set(lines, "DEVBEVETEL", foreign);
                set(lines, "FORINTEGYENLEG", forint);
                set(lines, "DEVIZAEGYENLEG", foreign);
                cashIn += forint;
            } else if (isCash(credit)) {
                set(lines, "IRANYSzoveg", Payment);
                set(lines, "IRANY", false);
                set(lines, "HUFKIADAS", forint);
                set(lines, "DEVKIADAS", foreign);
                set(lines, "FORINTEGYENLEG", -forint);
                set(lines, "DEVIZAEGYENLEG", -foreign);
                cashOut += forint;
            }
        }
        // The direction is settled only now, because it depends on the sums of all the voucher's
        // lines. The 1 set below makes the column totals count vouchers.
        const bool receipt = VoucherIsReceipt(cashIn, cashOut, flaggedReceipt);
        set(v, "IRANY", receipt ? Receipt : Payment);
        set(v, receipt ? "BMELLEKLET" : "KMELLEKLET", 1);
        // Each voucher has its own line table whose running columns start from nothing, so the
        // balance after the last line is handed on to the next voucher. At least one line exists
        // here, since the row that opened the voucher is also its first line.
        carry = {currency(lines, "FORINTEGYENLEG"), currency(lines, "DEVIZAEGYENLEG")};
        set(v, "FORINTEGYENLEG", carry.forint);
        set(v, "DEVIZAEGYENLEG", carry.currency);
        ++vouchers;
    }
    v.DisplayableCount = vouchers;
    // Has to wait until all vouchers are in, as only the whole table shows whether the currencies
    // differ.
    blankMixedCurrencyBalances(v, "DEVKEVERT", "DEVIZAEGYENLEG", "BIZONYLATDATA", "DEVIZAEGYENLEG");
    return table;
}

// Builds one row per voucher from two queries: the vouchers themselves and their posting lines,
// which are grouped in memory first so that no query is needed for each voucher.
std::unique_ptr<TTolvarMemoryDataTable> CollectCashReport(const TListaData &data, TListQueryResult &result,
                                                          mvdata::CompanyDatabase &db, const std::function<bool()> &cancelled)
{
    auto table = std::make_unique<TTolvarMemoryDataTable>();
    TTolvarMemoryDataTable &r = *table;
    addColumns(r, {{"NAPLOJEL", Str, "Naplójel", false, true},
                   {"NAPLONEV", Str, "Naplónév", false, true},
                   {"BIZONYSZAM", Str, "Bizonylatszám", false, true},
                   {"SZAMLASZAM", Str, "Eredeti biz.sz.", false, true},
                   {"BIZONYKELT", Str, "Bizonylat kelte", false, true},
                   {"PARTNER", Str, "Partnerkód", false, true},
                   {"NEV", Str, "Partnernév", false, true},
                   {"TELEPHELY", Int, "TH", false, true},
                   {"SZOVEG", Str, "Szöveg", false, true},
                   {"IRANY", Bool, "Irány", false, true},
                   {"IRANYSZOVEG", Str, "Irány", false, true},
                   {"DEVIZANEM", Str, "Devizanem", false, true},
                   {"HUFBEVETEL", Cur, "Bevétel", false, true},
                   {"HUFKIADAS", Cur, "Kiadás", false, true},
                   {"DEVBEVETEL", Cur, "Dev.bevétel", false, true},
                   {"DEVKIADAS", Cur, "Dev.kiadás", false, true},
                   {"HUFEGYENLEG", Cur, "Egyenleg", true, true},
                   {"DEVEGYENLEG", Cur, "Dev.egyenleg", true, true},
                   {"BMELLEKLET", Int, "", true, true},
                   {"KMELLEKLET", Int, "", true, true},
                   {"DEVKEVERT", Bool, "", false, false}});
    mvdata::Query *q = result.ListaQ.get();
    if (!q) return table;
    CashRun run(data.Penztar, result.sql, db);
    TCashCarry &carry = run.carry;
    auto isCash = [&run](const QString &account) { return run.isCash(account); };

    // The posting lines of the year by voucher, read once.
    struct Line {
        QString debit, credit;
        Money forint, foreign;
    };
    QHash<QString, QList<Line>> linesOf;
    // The zero character keeps the two parts apart: without it journal "A" with number "12" and
    // journal "A1" with number "2" would share one key.
    auto key = [](const QString &journal, const QString &number) { return journal + QChar(0) + number; };
    // Without the line query the vouchers are still listed, with zero amounts and the direction
    // taken from their flag.
    if (mvdata::Query *l = result.Lista2Q.get())
        for (bool ok = l->first(); ok && l->hasCurrentRow() && !l->eof() && !(cancelled && cancelled()); ok = l->next())
            linesOf[key(text(*l, "NAPLOJEL"), text(*l, "BIZONYSZAM"))]
                << Line{text(*l, "TARTOZIK"), text(*l, "KOVETEL"), money(*l, "FORINTOSSZ"), money(*l, "DEVIZAOSSZ")};

    int rows = 0;
    for (bool ok = q->first(); ok && q->hasCurrentRow() && !q->eof(); ok = q->next()) {
        if (cancelled && cancelled()) break;
        r.Append();
        const QString journal = text(*q, "NAPLOJEL"), number = text(*q, "BIZONYSZAM");
        set(r, "NAPLOJEL", journal);
        set(r, "BIZONYSZAM", number);
        set(r, "SZAMLASZAM", text(*q, "SZAMLASZAM"));
        set(r, "BIZONYKELT", dateText(q->value(QStringLiteral("BIZONYKELT"))));
        set(r, "PARTNER", text(*q, "PARTNER"));
        set(r, "NEV", text(*q, "NEV"));
        set(r, "TELEPHELY", q->value(QStringLiteral("PART_TELEP")).toInt());
        set(r, "SZOVEG", text(*q, "MEGJEGYZ1"));
        set(r, "DEVIZANEM", text(*q, "DEVIZANEM"));
        // Only the first row brings the carried balance into the running columns.
        set(r, "HUFEGYENLEG", carry.forint);
        set(r, "DEVEGYENLEG", carry.currency);
        // All rows share one running column here, so the carry is cleared after its first use.
        // Unlike in the list, handing it on would add it again at each voucher.
        carry = {};
        Money inForint, outForint, inForeign, outForeign;
        // A voucher with no posting lines gets an empty list and keeps its row with zero amounts.
        // With receipts of 300 and payments of 100 both columns are filled and the balance rises
        // by 200.
        for (const Line &l : linesOf.value(key(journal, number))) {
            if (isCash(l.debit)) {
                inForint += l.forint;
                inForeign += l.foreign;
            } else if (isCash(l.credit)) {
                outForint += l.forint;
                outForeign += l.foreign;
            }
        }
        const bool receipt = VoucherIsReceipt(inForint, outForint, q->value(QStringLiteral("IRANY")).toInt() != 0);
        set(r, "IRANY", receipt);
        set(r, "IRANYSZOVEG", receipt ? Receipt : Payment);
        set(r, receipt ? "BMELLEKLET" : "KMELLEKLET", 1);
        set(r, "HUFBEVETEL", inForint);
        set(r, "HUFKIADAS", outForint);
        set(r, "DEVBEVETEL", inForeign);
        set(r, "DEVKIADAS", outForeign);
        set(r, "HUFEGYENLEG", inForint - outForint);
        set(r, "DEVEGYENLEG", inForeign - outForeign);
        ++rows;
    }
    r.DisplayableCount = rows;
    blankMixedCurrencyBalances(r, "DEVKEVERT", "DEVEGYENLEG");
    return table;
}

// The larger cash side decides: 500 in and 200 out is a receipt, whatever the flag says. The flag
// counts only when the sides are equal, which includes a voucher with no cash movement at all.
bool VoucherIsReceipt(Money cashIn, Money cashOut, bool flaggedReceipt)
{
    if (cashIn != cashOut) return cashIn > cashOut;
    return flaggedReceipt;
}

// Takes the first of the two accounts that the year's chart holds, 3811 before 381, and returns an
// empty text when it has neither.
QString DefaultCashAccount(int year)
{
    const TMemSzamlaTukor chart(year, false);
    for (const char *account : {"3811", "381"}) {
        // A fresh record for each try, so that an empty account number after the search means this
        // account was not found.
        TSzamlaTukorRecord rec;
        chart.FindAccount(QLatin1String(account), year, rec);
        if (!rec.SZAMLASZAM.trimmed().isEmpty()) return QLatin1String(account);
    }
    return QString();
}

// Returns an empty text when the filter is acceptable, else the message to show. The field is
// written on each path, so the pointer must not be null: 0 goes with the missing journal or
// accounts, 1 or 2 with the account refused, -1 with success.
QString CheckCashFilter(int year, const QString &journal, const QString &account1, const QString &account2, int *field)
{
    const QString a1 = account1.trimmed(), a2 = account2.trimmed();
    // Without a journal both accounts are required: 3811 alone is refused with field 0, but passes
    // this test once a journal is given.
    if (!(!a1.isEmpty() && !a2.isEmpty()) && journal.trimmed().isEmpty()) {
        *field = 0;
        return QStringLiteral("Kötelező megadnia naplót vagy főkönyvi számlaszámot!");
    }
    const TMemSzamlaTukor chart(year, false);
    const QString accounts[2] = {a1, a2};
    // Only the accounts entered are checked for the cash kind, not those lying between them. The
    // first one refused ends the check.
    for (int i = 0; i < 2; ++i)
        if (!accounts[i].isEmpty() && !chart.IsOfKind(accounts[i], 3)) {
            *field = i + 1;
            return QStringLiteral("Csak pénztár jellegű számlaszámot választhat!");
        }
    *field = -1;
    return QString();
}

// Gives the values of the summary block as name and text pairs. When the amounts cannot be summed
// all five carry the same notice, while the voucher counts are still shown, since they do not
// depend on a currency.
QStringList CashSummaryValues(const TCashSummary &s, const QString &suffix, bool summable)
{
    static const char *names[] = {"#IDOSZAKNYITO#=", "#IDOSZAKFORGALOM#=", "#IDOSZAKZARO#=", "#SUMBEVETEL#=", "#SUMKIADAS#="};
    // Matched to the names above by position, so the two arrays and the loop limit of 5 have to
    // change together.
    const Money values[] = {s.opening, s.turnover(), s.closing(), s.receipts, s.payments};
    QStringList out;
    for (int i = 0; i < 5; ++i)
        out << QString::fromLatin1(names[i]) + (summable ? FormatAmount(suffix, true, values[i]) : QStringLiteral("Nem összesíthető"));
    out << QStringLiteral("#BMELLEKLET#=%1 db.").arg(s.receiptVouchers) << QStringLiteral("#KMELLEKLET#=%1 db.").arg(s.paymentVouchers);
    return out;
}

} // namespace reports
