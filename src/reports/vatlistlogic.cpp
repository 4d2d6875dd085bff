/*
 * Reads the VAT lines of a period, places them under rows of the year's return, sorts and totals
 * them, and works out what is payable, refundable or carried forward. The row sets loaded with the
 * return's definition steer nearly every step: classification, subtotals, ordering and rounding
 * all test a row code against them. Line and row totals are gathered in whole forints; summing the
 * return rows turns them into thousands, and the rounding differences are balanced only after
 * that, on rows already in return order. The settlement works in thousands throughout. Separate
 * functions read the register of earlier returns, collect unpaid supplier invoices, and set or
 * move the closing date on voucher heads within one write operation.
 */
#include "reports/vatlistlogic.h"

#include "reports/reportsql.h"
#include "controls/calculator.h"
#include "data/bizonylat.h"
#include "data/dgear.h"
#include "data/ledger.h"
#include "data/storage/database.h"
#include "data/storage/query.h"
#include "data/writeoperation.h"
#include "printing/tablevalues.h"
#include "shell/conversions.h"

#include <QSqlQuery>

#include <QHash>

#include <algorithm>
#include <climits>
#include <tuple>
#include <vector>

namespace reports {

namespace {

QString text(const mvdata::Query &q, const char *column) { return q.value(QString::fromLatin1(column)).toString(); }
Money money(const mvdata::Query &q, const char *column)
{
    return Money::fromUnits(q.value(QString::fromLatin1(column)).toLongLong());
}
QDate date(const mvdata::Query &q, const char *column) { return mv::dateFromDbText(text(q, column)); }

} // namespace

// Expects a query that is already open. When Cancelled answers true the result is false and out
// keeps the rows read so far, so a caller must not take it for the whole period.
bool ReadVatListRows(mvdata::Query &q, QList<TVatListRow> &out, const std::function<bool()> &Cancelled)
{
    out.clear();
    for (q.first(); q.hasCurrentRow() && !q.eof(); q.next()) {
        if (Cancelled && Cancelled()) return false;
        TVatListRow r;
        r.EV = q.value(QStringLiteral("EV")).toInt();
        r.NAPLOJEL = text(q, "NAPLOJEL");
        r.BIZONYSZAM = text(q, "BIZONYSZAM");
        r.SZAMLASZAM = text(q, "SZAMLASZAM");
        r.NEV = text(q, "NEV");
        r.MEGJEGYZ1 = text(q, "MEGJEGYZ1");
        r.MEGJEGYZ2 = text(q, "MEGJEGYZ2");
        r.TELJESKELT = date(q, "TELJESKELT");
        r.AFADATUM = date(q, "AFADATUM");
        r.AFA_SZAZ = money(q, "AFA_SZAZ");
        r.NETTO = money(q, "NETTO");
        r.AFAOSSZEG = money(q, "AFAOSSZEG");
        r.BRUTTO = money(q, "BRUTTO");
        static const char *rows[] = {"AFABEVSOR1", "AFABEVSOR2", "AFABEVSOR3", "AFABEVSOR4"};
        // Trimmed because the codes are later looked up as substrings of the row sets: padding
        // would make a code miss, and a blank column has to become empty for InRowSet to refuse
        // it.
        for (int i = 0; i < 4; ++i) r.AFABEVSOR[size_t(i)] = text(q, rows[i]).trimmed();
        r.AFATIPUS = q.value(QStringLiteral("AFATIPUS")).toInt();
        out.append(r);
    }
    return true;
}

// ---- The year's return rows ------------------------------------------------------------------

QString TVatReturnDefinition::RowText(const QString &code) const
{
    for (const TVatReturnNode &n : Nodes)
        if (n.Key == code) return n.Text;
    return QStringLiteral("!none!");
}

// A section's own node has an empty Section, so asking for it by its code gives the same "!none!"
// as an unknown code.
QString TVatReturnDefinition::SectionText(const QString &code) const
{
    for (const TVatReturnNode &n : Nodes)
        if (n.Key == code) return n.Section.isEmpty() ? QStringLiteral("!none!") : n.Section;
    return QStringLiteral("!none!");
}

bool TVatReturnDefinition::HasListRows() const
{
    return !Keys.F.trimmed().isEmpty() || !Keys.B.trimmed().isEmpty() || !Keys.O.trimmed().isEmpty();
}

TVatReturnDefinition LoadVatReturnDefinition(int Year, bool Eu)
{
    TVatReturnDefinition def;
    TEvAdatok rules;
    rules.LoadVatRows(Year, Eu, def.Keys);
    // Without a tree the definition still carries its Keys, so lines can be classified, but
    // RowText and SectionText then answer "!none!" for every code.
    const VatRowTree *tree = rules.HiddenVatTree();
    if (!tree) return def;
    // Below the row set's own node: its sections and their rows, in the order of the file.
    for (VatRowNode *n = tree->first(); n; n = VatRowTree::nextPreOrder(n, *tree)) {
        if (!n->parent) continue;
        TVatReturnNode node;
        node.Text = n->text;
        node.Key = n->key();
        // Only nodes at least two levels below the root get a Section. One directly under the root
        // keeps it empty, and OrderVatReturnRows recognises the sections by exactly that.
        if (n->parent->parent) node.Section = n->parent->text;
        def.Nodes.append(node);
    }
    return def;
}

bool InRowSet(const QString &set, const QString &code)
{
    // A substring test, so the codes must be written so that none occurs inside another: "1" would
    // be found in a set holding "12". The check for empty is needed because contains() is true for
    // an empty string.
    return !code.isEmpty() && set.contains(code);
}

// ---- Lines --------------------------------------------------------------------------------------

qint64 WholeForints(Money amount) { return mvtable::MoneyRoundHalfEven(amount); }

qint64 ThirtyPercent(qint64 forints) { return MulDivHalfEven(forints, 3, 10).value_or(0); }

namespace {

// One row of several: the only one, or the first that the percentage's row text holds.
QString pickByPercent(const QStringList &candidates, qint64 percent, const TAFASorokRec &keys)
{
    // A single candidate wins whatever its rate. With several, AFASZAZ and SOROKSZAZ are read as
    // parallel lists: a rate found at index 2 of the first takes the first candidate that occurs
    // in the row text at index 2 of the second. A negative or unlisted rate, or no match, gives an
    // empty string.
    if (candidates.size() == 1) return candidates.first();
    const int at = keys.AFASZAZ.indexOf(int(percent));
    if (percent >= 0 && at >= 0 && at < keys.SOROKSZAZ.size())
        for (const QString &c : candidates)
            if (keys.SOROKSZAZ[at].contains(c)) return c;
    return QString();
}

} // namespace

// Tries the rules from the most specific to the least: a payable and deductible pair, then one row
// among all the "F" candidates, then a lone deductible row, then a "K" row. False means that no
// rule placed the line; the outputs are cleared first, so main is then empty and nothing is left
// from an earlier call.
bool ClassifyVatLine(const std::array<QString, 4> &rows, qint64 percent, const TAFASorokRec &keys, QString &main,
                     bool &secondList, std::array<QString, 3> &breakdown, QString *deductible)
{
    main.clear();
    secondList = false;
    breakdown = {};
    if (deductible) deductible->clear();
    QStringList candidates, payable, deductibleRows;
    for (const QString &r : rows)
        if (InRowSet(keys.F, r)) {
            candidates << r;
            if (InRowSet(keys.FIZ, r)) payable << r;
            else if (InRowSet(keys.LEV, r)) deductibleRows << r;
        }
    // A line with rows on both sides counts twice: main takes the payable row and deductible the
    // other one. Both must be settled by the rate; if either stays open, neither is used and the
    // choice falls to the combined candidates below.
    if (!payable.isEmpty() && !deductibleRows.isEmpty()) {
        const QString out = pickByPercent(payable, percent, keys), in = pickByPercent(deductibleRows, percent, keys);
        if (!out.isEmpty() && !in.isEmpty()) {
            main = out;
            if (deductible) *deductible = in;
        }
    }
    if (main.isEmpty() && !candidates.isEmpty()) main = pickByPercent(candidates, percent, keys);
    // A purchase that carries one deductible row beside rows that only mark it (a shared
    // investment: the apportionment's deductible and non-deductible rows, whatever its rate,
    // and the run's correction of it at rate 99) is listed under its deductible row, where the
    // apportionment's corrections land too.
    if (main.isEmpty() && payable.isEmpty() && deductibleRows.size() == 1) main = deductibleRows.first();
    if (main.isEmpty())
        for (const QString &r : rows)
            if (InRowSet(keys.K, r)) {
                // The loop has no break, so with several "K" rows the last one in column order
                // becomes the main row.
                main = r;
                secondList = true;
            }
    if (main.isEmpty()) return false;
    // The breakdown rows are packed to the front in column order, so unused places stay empty at
    // the end. There is room for three of the four columns, hence the bound on n.
    size_t n = 0;
    for (const QString &r : rows)
        if (n < breakdown.size() && InRowSet(keys.B, r)) breakdown[n++] = r;
    return true;
}

QString VatUnplacedLineText(const TVatUnplacedLine &l)
{
    QStringList rows;
    for (const QString &r : l.Rows)
        if (!r.isEmpty()) rows << r;
    const QString type = l.AFATIPUS ? QStringLiteral("%1-as áfatípus").arg(l.AFATIPUS) : QStringLiteral("áfatípus nélkül");
    return QStringLiteral("%1/%2 (%3) %4, %5 %, bevallási sorai: %6; alap %7, áfa %8")
        .arg(l.NAPLOJEL, l.BIZONYSZAM)
        .arg(l.EV)
        .arg(type)
        .arg(l.AFA_SZAZ)
        .arg(rows.join(QStringLiteral(", ")))
        .arg(l.NETTO)
        .arg(l.AFAOSSZEG);
}

QString VatUnplacedWarning(const QList<TVatUnplacedLine> &lines)
{
    // An empty text means there is nothing to warn about, so a caller can test the result instead
    // of the list.
    if (lines.isEmpty()) return QString();
    QStringList out{QStringLiteral("Az alábbi áfa-tételek a bevallás egyetlen sorába sem kerülnek (az áfatípus bevallási "
                                   "sorai nem a lista sorai, vagy a kulcs alapján nem dönthető el a sor), így sem az "
                                   "áfa listán, sem a bevallásban nem szerepelnek:")};
    for (const TVatUnplacedLine &l : lines) out << VatUnplacedLineText(l);
    return out.join(u'\n');
}

// Order 0 sorts by voucher number within the row, 1 by AFADATUM and 2 by TELJESKELT; any other
// value sorts by row alone. Codes and numbers compare as UTF-8 bytes, not as numbers, so voucher
// "10" comes before "9".
void SortVatLines(QList<TAFAListaTetel> &list, int order)
{
    // The keys are made once per line, not at every comparison.
    struct Key {
        QByteArray row, number;
        QDate date;
        qsizetype at;
    };
    std::vector<Key> keys;
    keys.reserve(size_t(list.size()));
    // Taken from the last line read to the first, so that a stable sort puts the later of lines
    // that sort alike first.
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        const TAFAListaTetel &l = list[i];
        keys.push_back({l.MainRow.toUtf8(), order == 0 ? l.BIZONYSZAM.toUtf8() : QByteArray(),
                        order == 1 ? l.AFADATUM : order == 2 ? l.TELJESKELT : QDate(), i});
    }
    std::stable_sort(keys.begin(), keys.end(), [order](const Key &a, const Key &b) {
        if (a.row != b.row) return a.row < b.row;
        if (order == 0) return a.number < b.number;
        if (order == 1 || order == 2) return a.date < b.date;
        return false;
    });
    QList<TAFAListaTetel> sorted;
    sorted.reserve(list.size());
    // Each key holds a different original index, so every line is moved out exactly once; list is
    // a husk until it is replaced on the next step.
    for (const Key &k : keys) sorted.append(std::move(list[k.at]));
    list = std::move(sorted);
}

// Rows stay in the order they first turned up, unlike in AddRowTotal, which keeps its list sorted.
void AddBreakdownTotal(QList<TBreakdownTotal> &list, const QString &row, qint64 net, qint64 vat, qint64 gross)
{
    for (TBreakdownTotal &t : list)
        if (t.Row == row) {
            t.Net += net;
            t.Vat += vat;
            t.Gross += gross;
            return;
        }
    list.append({row, net, vat, gross});
}

void AddRowTotal(QList<TAFASor> &list, const QString &section, const QString &row, qint64 net, qint64 vat)
{
    const QByteArray code = row.toUtf8();
    // Finds the insertion place by byte order, which relies on the list having been built only
    // through this function. With "01" and "05" present, "03" stops at index 1 and is inserted
    // between them.
    qsizetype i = 0;
    while (i < list.size() && list[i].Row.toUtf8() < code) ++i;
    // A row is identified by its code alone: when it exists already, the section passed in is
    // ignored and the first one stays.
    if (i < list.size() && list[i].Row == row) {
        list[i].Net += net;
        list[i].Vat += vat;
        return;
    }
    list.insert(i, {section, row, net, vat});
}

// ---- Totals -------------------------------------------------------------------------------------

qint64 VatRoundingDifference(qint64 vat)
{
    // The difference is taken on the magnitude, so both signs read alike: 1600 rounds to 2
    // thousand and gives 400, -1600 gives 400 as well, and 1400 gives -400.
    const qint64 thousands = RoundToThousands(vat);
    return vat >= 0 ? 1000 * thousands - vat : vat - 1000 * thousands;
}

qint64 VatPayable(const TVegOsszesenSor *output, const TVegOsszesenSor *input, qint64 correctionVat, bool inThousands)
{
    const qint64 out = output ? output->Vat : 0;
    // The correction belongs to the input side and counts only when an input section exists;
    // without one, correctionVat is left out.
    const qint64 in = input ? input->Vat + correctionVat : 0;
    if (!output && !input) return 0;
    // Each side is rounded before subtracting, as the printed totals are. Output 1600 and input
    // 1400 give 2 - 1 = 1 thousand, although the exact difference of 200 would round to 0.
    if (inThousands) return (output ? RoundToThousands(out) : 0) - (input ? RoundToThousands(in) : 0);
    return out - in;
}

void SumVatReturnRows(QList<TAFASor> &rows, const TAFASorokRec &keys)
{
    // A subtotal adds the "F:" rows of its own section, wherever their codes stand: the
    // apportioned rows of the EU row sets are numbered above their section's total.
    for (TAFASor &o : rows) {
        // Only rows in "O" that are not also in "F" are subtotals. A row in both sets keeps its
        // own collected amount, and is itself added into its section's subtotal.
        if (InRowSet(keys.F, o.Row) || !InRowSet(keys.O, o.Row)) continue;
        qint64 net = 0, vat = 0;
        for (const TAFASor &r : std::as_const(rows))
            if (r.Section == o.Section && InRowSet(keys.F, r.Row)) {
                net += r.Net;
                vat += r.Vat;
            }
        o.Net = net;
        o.Vat = vat;
    }
    // Rounding waits until all subtotals are summed in forints. Two rows of 1400 become 1 and 1
    // while their subtotal of 2800 becomes 3, a gap that BalanceVatReturnRounding closes. Rows in
    // "E" keep their forints. A second call would round the thousands again.
    for (TAFASor &r : rows)
        if (!InRowSet(keys.E, r.Row)) {
            r.Net = RoundToThousands(r.Net);
            r.Vat = RoundToThousands(r.Vat);
        }
}

void OrderVatReturnRows(QList<TAFASor> &rows, const TVatReturnDefinition &def, const TAFASorokRec &keys)
{
    // Sections in the order of the return; within one its rows by code and its subtotals last;
    // rows the return does not know at the end.
    QHash<QString, int> sectionAt;
    // The map's size at insertion serves as the section's rank, so the first section gets 0. A
    // repeated section text keeps its first rank.
    for (const TVatReturnNode &n : def.Nodes)
        if (n.Section.isEmpty() && !sectionAt.contains(n.Text)) sectionAt.insert(n.Text, int(sectionAt.size()));
    auto key = [&](const TAFASor &r) {
        // INT_MAX puts rows of an unknown section behind all known ones. Next in the key, false
        // sorts before true, which sends subtotals to the end of their section.
        const int at = sectionAt.value(r.Section, INT_MAX);
        const bool subtotal = InRowSet(keys.O, r.Row) && !InRowSet(keys.F, r.Row);
        return std::make_tuple(at, subtotal, r.Row.toUtf8());
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const TAFASor &a, const TAFASor &b) { return key(a) < key(b); });
}

// Makes the rounded rows add up to their rounded subtotals by shifting single thousands between
// them. It needs amounts already rounded by SumVatReturnRows and each subtotal standing after its
// own rows, as OrderVatReturnRows leaves them, because sections are found by position alone.
void BalanceVatReturnRounding(QList<TAFASor> &rows, const TAFASorokRec &keys)
{
    auto subtotal = [&](qsizetype i) { return InRowSet(keys.O, rows[i].Row) && !InRowSet(keys.F, rows[i].Row); };
    qsizetype o1 = -1, o2 = -1;
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (subtotal(i)) {
            if (o1 < 0) o1 = i;
            else {
                o2 = i;
                break;
            }
        }
    // Only the first two subtotals are balanced; with fewer than two, nothing is changed, not even
    // the section that has one.
    if (o1 < 0 || o2 < 0) return;
    qsizetype start2 = o1 + 1;
    while (start2 < o2 && !InRowSet(keys.F, rows[start2].Row)) ++start2;

    // One unit goes to one row at a time, in turn, so that no single row takes the whole
    // difference. Rows 1 and 1 under a subtotal of 3 give d = -1, and the first becomes 2. The
    // member pointer lets the same code serve Net and Vat.
    auto balance = [&](qsizetype from, qsizetype to, qint64 TAFASor::*amount, qint64 target) {
        if (from >= to) return;
        qint64 sum = 0;
        for (qsizetype i = from; i < to; ++i)
            if (InRowSet(keys.F, rows[i].Row)) sum += rows[i].*amount;
        const qint64 d = sum - target;
        qsizetype next = from;
        for (qint64 k = 0; k < (d < 0 ? -d : d); ++k) {
            qsizetype p = next;
            int wraps = 0;
            // Rows at zero or below are passed over, so an empty row does not gain an amount. The
            // search may start mid-range, so it takes two wraps to prove that no row is positive;
            // it then stops at the first row, which takes the unit.
            while (rows[p].*amount <= 0) {
                if (++p >= to) {
                    p = from;
                    if (++wraps >= 2) break;
                }
            }
            rows[p].*amount += d > 0 ? -1 : 1;
            next = p + 1 >= to ? from : p + 1;
        }
    };
    balance(0, o1, &TAFASor::Net, rows[o1].Net);
    balance(0, o1, &TAFASor::Vat, rows[o1].Vat);
    balance(start2, o2, &TAFASor::Net, rows[o2].Net);
    balance(start2, o2, &TAFASor::Vat, rows[o2].Vat);
}

// With 5000 carried in and 1000 payable, a[2] is -4000 and nothing is to be paid. If 500 of unpaid
// VAT is held back and a[5] reaches the limit, a[6] is 3500 refunded and a[7] is 500 carried
// forward. a[6] and a[7] are written only when a[2] is negative, so the array should come in
// zeroed.
void ComputeVatCarryOver(TVatSettlementAmounts &a, const TVatCarryOverInput &in)
{
    a[0] = in.LastCarried;
    a[1] = in.PayableThousands;
    a[2] = a[1] - a[0];
    a[3] = a[2] > 0 ? a[2] : 0;
    // Stored as a negative number of thousands, and only when there is a claim to reduce; the code
    // below therefore takes its absolute value.
    a[4] = a[2] < 0 && in.UnpaidCollected ? -RoundToThousands(in.UnpaidVatForints) : 0;
    a[5] = in.Aossz + MulDivHalfEven(in.Dohalap, 80, 100).value_or(0) - in.Tadomert;
    if (a[2] < 0) {
        const qint64 due = -a[2];
        // The limit is in thousands and inclusive. Below it nothing is refunded and the whole
        // claim is carried forward.
        if (a[5] >= 4000) {
            const qint64 v = due - (a[4] < 0 ? -a[4] : a[4]);
            a[6] = v > 0 ? v : 0;
            a[7] = due - a[6];
        } else {
            a[6] = 0;
            a[7] = due;
        }
    }
}

// Takes the latest registered period that ended strictly before periodFrom, so a return for the
// same period is never its own predecessor. A query that does not open gives none, just like a
// register without an earlier row.
std::optional<TCarriedClaim> LastCarriedClaim(mvdata::CompanyDatabase &db, const QDate &periodFrom)
{
    mvdata::Query q(&db);
    q.setSql(QStringLiteral("SELECT ATVKOV, ISZAK_TOL, ISZAK_IG FROM %1 WHERE ISZAK_IG<? AND TRIM(AZONOSITO) IN ('', '0465') "
                            "ORDER BY ISZAK_IG DESC LIMIT 1")
                 .arg(Table("KeszAFAListak")),
             {mv::dateToDbText(periodFrom)});
    if (!q.open() || !q.hasCurrentRow() || q.eof()) return std::nullopt;
    TCarriedClaim claim;
    // Values are read by position, so the order of the SELECT columns must stay in step with these
    // indexes.
    claim.Amount = q.value(0).toLongLong();
    claim.From = mv::dateFromDbText(q.value(1).toString());
    claim.To = mv::dateFromDbText(q.value(2).toString());
    return claim;
}

std::optional<qint64> LastCarriedVat(mvdata::CompanyDatabase &db, const QDate &periodFrom)
{
    const std::optional<TCarriedClaim> claim = LastCarriedClaim(db, periodFrom);
    // A claim of 0 and no claim stay distinct: the first means an earlier return exists that
    // carried nothing forward.
    return claim ? std::optional<qint64>(claim->Amount) : std::nullopt;
}

// Works backwards from the filed carried claim to the deduction and refund. a[1] must already hold
// the tax; a[5] is not touched.
void SettleOlderRegisterRow(TVatSettlementAmounts &a, std::optional<qint64> claimIn, qint64 carriedForward)
{
    const qint64 tax = a[1];
    qint64 deduction = 0;
    if (claimIn) {
        // What of the claim carried in is gone: deducted from the tax or refunded.
        const qint64 used = *claimIn - carriedForward;
        // With a claim of 1000, tax of 2000 and 400 carried forward, 600 was used, less than the
        // tax, so 600 is the deduction. With tax of 300 and 500 carried forward, 500 was used,
        // more than the tax; the whole 1000 is then deducted, a[2] is -700 and a[6] shows 200
        // refunded.
        deduction = tax > 0 && used < tax ? std::max<qint64>(used, 0) : *claimIn;
    } else if (tax > 0 && carriedForward > 0) {
        // No earlier return: a claim carried forward above a tax to pay was stated by the
        // deduction, which then covered the tax and the claim.
        deduction = tax + carriedForward;
    }
    a[0] = deduction;
    a[2] = tax - deduction;
    a[3] = a[2] > 0 ? a[2] : 0;
    a[7] = carriedForward;
    a[6] = a[2] < 0 ? std::max<qint64>(-a[2] - carriedForward, 0) : 0;
    if (a[2] >= 0) a[4] = 0;
}

// Gives one entry per VAT line, not per invoice, so an invoice with two rates appears twice. On a
// failed query out is empty and the database's message goes to error when the caller passed one.
bool CollectUnpaidSupplierInvoices(const TAFAListaParameter &p, mvdata::CompanyDatabase &db, QList<TUnpaidInvoice> &out,
                                   QString *error)
{
    out.clear();
    TSqlText q;
    // The line number keeps two equal lines of one invoice apart.
    q.t("SELECT DISTINCT BA.EV, BA.NAPLOJEL, BA.BIZONYSZAM, BA.TETELSORSZ, BA.SZAMLASZAM, BA.TELJESKELT, BA.AFADATUM, "
        "BA.AFA_SZAZ, BA.NETTO, BA.AFAOSSZEG, BA.BRUTTO, BF.STATUSZ, BF.FIZETENDO FROM ")
        .t(Table("BizonylatAFAK")).t(" AS BA, ").t(Table("Naplok")).t(" AS N, ").t(Table("BizonylatTetelek"))
        .t(" AS BT, ").t(Table("BizonylatFej")).t(" AS BF, ").t(Table("SzlaTukor")).t(" AS SZT WHERE ");
    const char *col = p.ISZAKTIP == 1 ? "BA.AFADATUM" : "BA.TELJESKELT";
    q.t("(").t(col).t(">=").d(p.SZGY_TOL).t(" AND ").t(col).t("<=").d(p.SZGY_IG).t(") AND ");
    q.t("BA.EV=N.EV AND BA.NAPLOJEL=N.NAPLOJEL AND BA.EV=BT.EV AND BA.NAPLOJEL=BT.NAPLOJEL AND "
        "BA.BIZONYSZAM=BT.BIZONYSZAM AND BA.EV=BF.EV AND BA.NAPLOJEL=BF.NAPLOJEL AND BA.BIZONYSZAM=BF.BIZONYSZAM AND "
        "SZT.EV=BA.EV AND (BT.TARTOZIK=SZT.SZAMLASZAM OR BT.KOVETEL=SZT.SZAMLASZAM) AND "
        "(N.KEPTIPUS=1 OR (N.KEPTIPUS=6 AND SZT.KONTJELLEG=2)) "
        "ORDER BY BA.EV, BA.NAPLOJEL, BA.BIZONYSZAM, BA.TETELSORSZ");
    mvdata::Query query(&db);
    query.setSql(q.sql, q.binds);
    if (!query.open()) {
        if (error) *error = query.lastError().text;
        return false;
    }
    for (query.first(); query.hasCurrentRow() && !query.eof(); query.next()) {
        if (query.value(QStringLiteral("STATUSZ")).toInt() & 0x2000) continue;
        TUnpaidInvoice u;
        u.EV = query.value(QStringLiteral("EV")).toInt();
        u.NAPLOJEL = text(query, "NAPLOJEL");
        u.BIZONYSZAM = text(query, "BIZONYSZAM");
        Money settled;
        QString currency;
        SumLinkedSettlements(u.EV, u.NAPLOJEL, u.BIZONYSZAM, settled, currency, nullptr, 0, QString(), QString());
        // What is still owed decides, per voucher: with 1000 due and 400 settled the invoice
        // stays, and its line amounts are listed in full, not reduced by the part paid. Settled or
        // overpaid invoices drop out.
        if (!(money(query, "FIZETENDO") - settled > Money())) continue;
        u.SZAMLASZAM = text(query, "SZAMLASZAM");
        u.TELJESKELT = date(query, "TELJESKELT");
        u.AFADATUM = date(query, "AFADATUM");
        u.AFA_SZAZ = WholeForints(money(query, "AFA_SZAZ"));
        u.NETTO = WholeForints(money(query, "NETTO"));
        u.AFAOSSZEG = WholeForints(money(query, "AFAOSSZEG"));
        u.BRUTTO = WholeForints(money(query, "BRUTTO"));
        out.append(u);
    }
    return true;
}

// A voucher can have several VAT lines but only one head to stamp, so each key is kept once, in
// the order of the list.
QList<TVatVoucherKey> ListedVouchers(const QList<TVatListRow> &rows)
{
    QList<TVatVoucherKey> out;
    for (const TVatListRow &r : rows) {
        const TVatVoucherKey key{r.EV, r.NAPLOJEL, r.BIZONYSZAM};
        if (!out.contains(key)) out.append(key);
    }
    return out;
}

namespace {

// The VAT closing date of voucher heads (by rowid), inside the caller's write.
bool stampClosing(mvdata::CompanyDatabase &db, const QList<qint64> &rows, const QDate &date)
{
    const QString closing = mv::dateToDbText(date);
    // The first failed update ends the loop, and the callers then return without committing.
    for (qint64 row : rows)
        if (!db.exec(QStringLiteral("UPDATE %1 SET AFAZARAS=? WHERE rowid=?").arg(Table("BizonylatFej")), {closing, row}))
            return false;
    return true;
}

// The open company's voucher heads show the closings just written.
void refreshVoucherHeads()
{
    if (TDGear *gear = DGear(); gear && gear->isOpen() && gear->DB_BizFej.isActive()) gear->DB_BizFej.refresh();
}

} // namespace

TVatClosingResult CloseVatVouchers(mvdata::CompanyDatabase &db, const QList<TVatVoucherKey> &vouchers,
                                   const QDate &closingDate, QString *locked)
{
    const QString heads = Table("BizonylatFej");
    // The null date's text is how a head says it has not been closed yet.
    const QString empty = mv::dateToDbText(mv::nullDate());
    TVatClosingResult result = TVatClosingResult::Failed;
    {
        TWriteOperation op(db, TDataChange::FinishVatReturn);
        if (!op.isActive()) return TVatClosingResult::Failed;
        mvdata::LeaseRegistry *leases = db.leases(QStringLiteral("main"));
        // All heads are checked before any is stamped, so a voucher held by someone else stops the
        // closing before the first update, and its key is handed back in locked.
        QList<qint64> open;
        for (const TVatVoucherKey &k : vouchers) {
            QSqlQuery q(db.connection());
            q.prepare(QStringLiteral("SELECT rowid, AFAZARAS FROM %1 WHERE EV=? AND NAPLOJEL=? AND BIZONYSZAM=?").arg(heads));
            q.addBindValue(k.EV);
            q.addBindValue(k.NAPLOJEL);
            q.addBindValue(k.BIZONYSZAM);
            if (!q.exec()) return TVatClosingResult::Failed;
            // A voucher no longer there is not marked; the line was listed all the same.
            if (!q.next()) continue;
            const qint64 row = q.value(0).toLongLong();
            // A head closed earlier keeps its date; closing the same list again does not move it.
            if (q.value(1).toString() != empty) continue;
            if (leases && leases->heldByOther(QStringLiteral("BizonylatFej"), row)) {
                if (locked) *locked = VoucherKeyText(k.EV, k.NAPLOJEL, k.BIZONYSZAM);
                return TVatClosingResult::Locked;
            }
            open.append(row);
        }
        if (!stampClosing(db, open, closingDate)) return TVatClosingResult::Failed;
        if (op.commit()) result = TVatClosingResult::Closed;
    }
    // Runs after the block has ended the write operation, so the refresh reads the final state.
    refreshVoucherHeads();
    return result;
}

// Moves the closing date of vouchers stamped on closedOn that have a line in the period, or
// reopens them when newDate is invalid. A voucher that also has a line in one of the kept periods
// is left alone, since that period still accounts for its closing.
TVatClosingResult RestampVatClosing(mvdata::CompanyDatabase &db, int dateKind, const QDate &from, const QDate &to,
                                    const QDate &closedOn, const QDate &newDate, QString *locked,
                                    const QList<TVatPeriod> &kept)
{
    const QString heads = Table("BizonylatFej");
    auto columnOf = [](int kind) { return QLatin1String(kind == 1 ? "AFADATUM" : "TELJESKELT"); };
    auto lineIn = [&](int kind) {
        return QStringLiteral("(SELECT 1 FROM %1 AS BA WHERE BA.EV=B.EV AND BA.NAPLOJEL=B.NAPLOJEL AND "
                              "BA.BIZONYSZAM=B.BIZONYSZAM AND BA.%2>=? AND BA.%2<=?)")
            .arg(Table("BizonylatAFAK"), columnOf(kind));
    };
    TVatClosingResult result = TVatClosingResult::Failed;
    {
        TWriteOperation op(db, TDataChange::FinishVatReturn);
        if (!op.isActive()) return TVatClosingResult::Failed;
        QString sql = QStringLiteral("SELECT B.rowid, B.EV, B.NAPLOJEL, B.BIZONYSZAM FROM %1 AS B WHERE B.AFAZARAS=? AND EXISTS %2")
                          .arg(heads, lineIn(dateKind));
        // Every condition adds two placeholders, so the values bound below must follow the same
        // order: closing date, the period, then each kept period's from and to.
        for (const TVatPeriod &k : kept) sql += QStringLiteral(" AND NOT EXISTS ") + lineIn(k.dateKind);
        QSqlQuery q(db.connection());
        q.prepare(sql);
        q.addBindValue(mv::dateToDbText(closedOn));
        q.addBindValue(mv::dateToDbText(from));
        q.addBindValue(mv::dateToDbText(to));
        for (const TVatPeriod &k : kept) {
            q.addBindValue(mv::dateToDbText(k.from));
            q.addBindValue(mv::dateToDbText(k.to));
        }
        if (!q.exec()) return TVatClosingResult::Failed;
        mvdata::LeaseRegistry *leases = db.leases(QStringLiteral("main"));
        QList<qint64> rows;
        // The rows are gathered first and updated afterwards, so a lock found on the last one
        // still leaves all of them unstamped.
        while (q.next()) {
            const qint64 row = q.value(0).toLongLong();
            if (leases && leases->heldByOther(QStringLiteral("BizonylatFej"), row)) {
                if (locked) *locked = VoucherKeyText(q.value(1).toInt(), q.value(2).toString(), q.value(3).toString());
                return TVatClosingResult::Locked;
            }
            rows.append(row);
        }
        if (!stampClosing(db, rows, newDate.isValid() ? newDate : mv::nullDate())) return TVatClosingResult::Failed;
        if (op.commit()) result = TVatClosingResult::Closed;
    }
    refreshVoucherHeads();
    return result;
}

} // namespace reports
