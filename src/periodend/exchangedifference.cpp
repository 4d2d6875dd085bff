#include "periodend/exchangedifference.h"
#include "periodend/settingstexts.h"

#include "data/balances.h"
#include "data/bizonylat.h"
#include "data/companyquery.h"
#include "data/dgear.h"
#include "data/ledger.h"
#include "data/storage/database.h"
#include "data/storage/query.h"
#include "data/writeoperation.h"
#include "platform/inifile.h"
#include "shell/conversions.h"
#include "shell/messages.h"
#include "shell/progress.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <memory>

namespace periodend {

namespace {

const QString Section = QStringLiteral("PARAMETEREK");
// Dates in a difference voucher's note and in the messages.
const QString PeriodTextFormat = QStringLiteral("yyyy.MM.dd.");

TExchangeSettings normalized(TExchangeSettings s)
{
    s.Journal = s.Journal.trimmed().toUpper();
    s.GainAccount = s.GainAccount.trimmed();
    s.LossAccount = s.LossAccount.trimmed();
    s.CostBearer = s.CostBearer.trimmed();
    return s;
}

template <class V> void settingsFields(V &v, TExchangeSettings &s)
{
    v(Section, QStringLiteral("NaploJel"), s.Journal);
    v(Section, QStringLiteral("ArfNyerSzla"), s.GainAccount);
    v(Section, QStringLiteral("ArfVesztSzla"), s.LossAccount);
    v(Section, QStringLiteral("KoltsegViselo"), s.CostBearer);
}

bool automaticNumber(const QString &number) { return number.trimmed().toUpper() == u"AUTOMATIKUS"; }

// A posting line of a difference, linked to the invoice it belongs to.
TBizonylatTetelRecord differenceLine(const QString &debit, const QString &credit, Money amount,
                                     const TBizonylatFejRecord &invoice, const QString &costBearer)
{
    TBizonylatTetelRecord l;
    TBizonylatTetelek::ClearRecord(l);
    l.TARTOZIK = debit;
    l.KOVETEL = credit;
    l.FORINTOSSZ = amount.abs();
    l.DEVIZANEM = l.DEVIZANEM2 = invoice.DEVIZANEM;
    l.KAPCSEV = invoice.EV;
    l.KAPCSNAPLO = invoice.NAPLOJEL;
    l.KAPCSBIZSZ = invoice.BIZONYSZAM;
    l.KTSGVISELO = costBearer;
    l.PARTNER = invoice.PARTNER;
    l.TELEPHELY = invoice.PART_TELEP;
    return l;
}

// One settlement's difference lines (a realised one: the invoice and the settling voucher named
// in the text; a year-end one: the invoice, with no text), as earlier runs are compared by it.
QString settlementKey(int invoiceYear, const QString &invoiceJournal, const QString &invoiceNumber, const QString &text)
{
    return QStringLiteral("%1|%2|%3|%4").arg(invoiceYear).arg(invoiceJournal.trimmed(), invoiceNumber.trimmed(), text);
}
QString settlementKey(const TBizonylatTetelRecord &l) { return settlementKey(l.KAPCSEV, l.KAPCSNAPLO, l.KAPCSBIZSZ, l.SZOVEG); }

int kindOf(TMemSzamlaTukor &chart, const QString &account, int year)
{
    TSzamlaTukorRecord r;
    chart.FindAccount(account, year, r);
    return r.SZAMLASZAM.isEmpty() ? 0 : int(r.KONTJELLEG);
}

// The lines a realised run takes as settlements (T a posting line, F its header): lines of a
// voucher not reversed settling another voucher in a currency. The difference vouchers link to
// the invoices too; they are no settlements (bound: their automatic kind).
const QString RealisedSettlementLines = QStringLiteral(
    "FROM %1 T JOIN %2 F ON F.EV=T.EV AND F.NAPLOJEL=T.NAPLOJEL AND F.BIZONYSZAM=T.BIZONYSZAM "
    "WHERE F.STORNO=0 AND F.AUTOMATA<>? AND T.KAPCSBIZSZ<>'' AND T.DEVIZANEM2<>'HUF'");

// Realised differences: every settlement in the period of a foreign-currency voucher.
void collectRealised(const TExchangeRequest &rq, TMemSzamlaTukor &chart, QVector<TBizonylatTetelRecord> &out,
                     int &skipped, QStringList &leftOut)
{
    mvdata::CompanyDatabase *db = OpenCompanyDatabase();
    if (!db) return;
    const TExchangeSettings s = normalized(rq.Settings);
    mvdata::Query q(db);
    q.setSql(QStringLiteral("SELECT T.* ") + RealisedSettlementLines.arg(CompanyTableSql(QStringLiteral("BizonylatTetelek")),
                                                                         CompanyTableSql(QStringLiteral("BizonylatFej")))
                 + QStringLiteral(" AND F.TELJESKELT BETWEEN ? AND ? ORDER BY F.TELJESKELT, F.EV, F.NAPLOJEL, F.BIZONYSZAM, T.TETELSORSZ"),
             {ExchangeDifferenceAutomaticKind, rq.From, rq.To});
    if (!q.open()) return;
    QVector<TBizonylatTetelRecord> settlements;
    for (bool row = q.first(); row && !q.eof(); row = q.next()) {
        TBizonylatTetelek r(&q);
        if (r.Read()) settlements << r.rec;
    }
    int done = 0;
    for (const TBizonylatTetelRecord &line : settlements) {
        if (++done % 50 == 0) ProgressCancelled();   // lets the program repaint; the run is not stopped
        TBizonylatFejRecord invoice;
        ReadVoucherHeader(line.KAPCSEV, line.KAPCSNAPLO, line.KAPCSBIZSZ, invoice);
        if (invoice.BIZONYSZAM.isEmpty()) continue;
        TKontirBuffer invoiceLines;
        invoiceLines.Load(invoice.EV, invoice.NAPLOJEL, invoice.BIZONYSZAM);
        Money forint, foreign, net, vat;
        ComputePostingTotals(forint, net, vat, &invoiceLines, invoice.EV, false, &chart, false, QString(), 0);
        ComputePostingTotals(foreign, net, vat, &invoiceLines, invoice.EV, true, &chart, false, QString(), 0);

        QString partner;
        TPartnerKind kind = TPartnerKind::Supplier;
        bool turn = false;
        const int journalKind = GetJournalKind(line.EV, line.NAPLOJEL);
        const bool turningJournal = journalKind == 0 || journalKind == 1 || journalKind == 6;
        const int debitKind = kindOf(chart, line.TARTOZIK, invoice.EV);
        const int creditKind = kindOf(chart, line.KOVETEL, invoice.EV);
        if (debitKind == 1) {
            partner = line.TARTOZIK;
            kind = TPartnerKind::Customer;
        } else if (debitKind == 2) {
            partner = line.TARTOZIK;
            turn = turningJournal;
        } else if (creditKind == 1) {
            partner = line.KOVETEL;
            kind = TPartnerKind::Customer;
            turn = turningJournal;
        } else if (creditKind == 2) {
            partner = line.KOVETEL;
        }
        Money d;
        const QString text =
            QStringLiteral("Árf. különbözet (%1|%2|%3)").arg(line.EV).arg(line.NAPLOJEL.trimmed(), line.BIZONYSZAM.trimmed()).left(50);
        // Without a foreign total there is no part to take, and without a partner account no
        // side to post: such a settlement is left out rather than posted to nothing (and what
        // an earlier run posted for it stays as it is).
        if (partner.trimmed().isEmpty() || !RealisedDifference(forint, foreign, line.DEVIZAOSZ2, line.FORINTOSSZ, &d)) {
            ++skipped;
            leftOut << settlementKey(invoice.EV, invoice.NAPLOJEL, invoice.BIZONYSZAM, text);
            continue;
        }
        if (turn) d = -d;
        // A zero difference is kept (as a line of zero amount) until what was posted for the
        // settlement is known: a difference posted earlier may no longer be due.
        QString debit, credit;
        RealisedLineAccounts(kind, d, partner.trimmed(), s.GainAccount, s.LossAccount, &debit, &credit);
        TBizonylatTetelRecord l = differenceLine(debit, credit, d, invoice, s.CostBearer);
        l.SZOVEG = text;
        out << l;
    }
}

// Year-end valuation: the amount of every foreign-currency voucher still open at the period end.
bool collectValuation(const TExchangeRequest &rq, TMemSzamlaTukor &chart, QVector<TBizonylatTetelRecord> &out,
                      int &skipped, QStringList &leftOut, QString *missing)
{
    mvdata::CompanyDatabase *db = OpenCompanyDatabase();
    if (!db) return true;
    const TExchangeSettings s = normalized(rq.Settings);
    const QString heads = CompanyTableSql(QStringLiteral("BizonylatFej"));
    const QString items = CompanyTableSql(QStringLiteral("BizonylatTetelek"));
    // Vouchers performed after the valuation date were not open on it.
    mvdata::Query q(db);
    q.setSql(QStringLiteral("SELECT * FROM %1 WHERE STORNO=0 AND FIZETENDO<>0 AND DEVIZANEM<>'HUF' AND TELJESKELT<=? "
                            "ORDER BY TELJESKELT, EV, NAPLOJEL, BIZONYSZAM").arg(heads),
             {rq.To});
    if (!q.open()) return true;
    QVector<TBizonylatFejRecord> vouchers;
    for (bool row = q.first(); row && !q.eof(); row = q.next()) {
        TBizonylatFejek r(&q);
        if (r.Read()) vouchers << r.rec;
    }
    const QString settledSql = QStringLiteral(
        "SELECT COALESCE(SUM(T.DEVIZAOSZ2), 0) FROM %1 T JOIN %2 F ON F.EV=T.EV AND F.NAPLOJEL=T.NAPLOJEL AND F.BIZONYSZAM=T.BIZONYSZAM "
        "WHERE F.STORNO=0 AND F.TELJESKELT<=? AND T.KAPCSEV=? AND T.KAPCSNAPLO=? AND T.KAPCSBIZSZ=? AND T.DEVIZANEM2=?").arg(items, heads);
    int done = 0;
    for (const TBizonylatFejRecord &v : vouchers) {
        if (++done % 50 == 0) ProgressCancelled();   // lets the program repaint; the run is not stopped
        const Money settled = Money::fromUnits(db->scalar(settledSql, {rq.To, v.EV, v.NAPLOJEL, v.BIZONYSZAM, v.DEVIZANEM}).toLongLong());
        const Money open = v.FIZETENDO.abs() - settled;
        if (open.isZero()) continue;
        TDevizaRecord endRate, invoiceRate;
        if (!RequireExchangeRate(v.DEVIZANEM, endRate, 2, rq.To)) {
            if (missing) *missing = QStringLiteral("%1 (%2)").arg(v.DEVIZANEM.trimmed(), rq.To.toString(PeriodTextFormat));
            return false;
        }
        if (!RequireExchangeRate(v.DEVIZANEM, invoiceRate, 2, v.BIZONYKELT)) {
            if (missing) *missing = QStringLiteral("%1 (%2)").arg(v.DEVIZANEM.trimmed(), v.BIZONYKELT.toString(PeriodTextFormat));
            return false;
        }
        const Money d = ValuationDifference(open, endRate.MENNYISEG, endRate.ERTEKELESI, invoiceRate.ERTEKELESI);
        // The partner account: the first customer or supplier account of the voucher's lines.
        TKontirBuffer lines;
        lines.Load(v.EV, v.NAPLOJEL, v.BIZONYSZAM);
        QString partner;
        bool onDebit = false;
        for (const TBizonylatTetelRecord &l : lines.lines()) {
            const int dk = kindOf(chart, l.TARTOZIK, rq.From.year());
            if (dk == 1 || dk == 2) { partner = l.TARTOZIK.trimmed(); onDebit = true; break; }
            const int ck = kindOf(chart, l.KOVETEL, rq.From.year());
            if (ck == 1 || ck == 2) { partner = l.KOVETEL.trimmed(); onDebit = false; break; }
        }
        if (partner.isEmpty()) {
            ++skipped;
            leftOut << settlementKey(v.EV, v.NAPLOJEL, v.BIZONYSZAM, QString());
            continue;
        }
        QString debit, credit;
        ValuationLineAccounts(onDebit, d, partner, s.GainAccount, s.LossAccount, &debit, &credit);
        TBizonylatTetelRecord l = differenceLine(debit, credit, d, v, s.CostBearer);
        l.ARFOLYAM = endRate.ERTEKELESI;
        out << l;
    }
    return true;
}

// What stands for one settlement: the amount on each account (debit +, credit -), the accounts
// in the order they were first named.
class AccountAmounts {
public:
    void add(const QString &account, Money amount)
    {
        const QString a = account.trimmed();
        for (auto &e : m_entries)
            if (e.first == a) {
                e.second += amount;
                return;
            }
        m_entries.append({a, amount});
    }
    // A posting line moves its amount from the credit account to the debit account.
    void post(const TBizonylatTetelRecord &l, int sign)
    {
        add(l.TARTOZIK, sign > 0 ? l.FORINTOSSZ : -l.FORINTOSSZ);
        add(l.KOVETEL, sign > 0 ? -l.FORINTOSSZ : l.FORINTOSSZ);
    }
    bool isZero() const
    {
        return std::all_of(m_entries.cbegin(), m_entries.cend(), [](const auto &e) { return e.second.isZero(); });
    }
    // Lines that post these amounts: every debit paired with the credits in order.
    QVector<TBizonylatTetelRecord> lines(const TBizonylatTetelRecord &pattern) const
    {
        QVector<QPair<QString, Money>> debits, credits;
        for (const auto &e : m_entries) {
            if (e.second > Money()) debits << e;
            else if (e.second < Money()) credits << qMakePair(e.first, -e.second);
        }
        QVector<TBizonylatTetelRecord> out;
        for (int d = 0, c = 0; d < debits.size() && c < credits.size();) {
            const Money amount = std::min(debits[d].second, credits[c].second);
            TBizonylatTetelRecord l = pattern;
            l.TARTOZIK = debits[d].first;
            l.KOVETEL = credits[c].first;
            l.FORINTOSSZ = amount;
            l.DEVIZAOSSZ = l.DEVIZAOSZ2 = Money();
            out << l;
            if ((debits[d].second -= amount).isZero()) ++d;
            if ((credits[c].second -= amount).isZero()) ++c;
        }
        return out;
    }

private:
    QVector<QPair<QString, Money>> m_entries;
};

// The lines stored difference vouchers hold for the settlement or open amount of a line, on
// whatever accounts they stand and whichever run posted them. A realised line is known by its
// invoice link and the settling voucher's key in its text; a year-end line (no text) by its
// invoice link on a difference voucher of the same period end.
QVector<TBizonylatTetelRecord> postedFor(mvdata::CompanyDatabase *db, const TExchangeRequest &rq,
                                         const TBizonylatTetelRecord &line)
{
    QVector<TBizonylatTetelRecord> posted;
    // An empty text is bound as "", never as NULL (which equals nothing).
    QVariantList values{ExchangeDifferenceAutomaticKind, line.KAPCSEV, line.KAPCSNAPLO, line.KAPCSBIZSZ,
                        line.SZOVEG.isNull() ? QStringLiteral("") : line.SZOVEG};
    if (rq.YearEnd) values << mvdata::dateToSql(rq.To) << QStringLiteral("%- ") + rq.To.toString(PeriodTextFormat);
    mvdata::Query q(db);
    q.setSql(QStringLiteral("SELECT T.* FROM %1 T JOIN %2 F ON F.EV=T.EV AND F.NAPLOJEL=T.NAPLOJEL AND F.BIZONYSZAM=T.BIZONYSZAM "
                            "WHERE F.AUTOMATA=? AND F.STORNO=0 AND T.KAPCSEV=? AND T.KAPCSNAPLO=? AND T.KAPCSBIZSZ=? AND T.SZOVEG=? %3 "
                            "ORDER BY F.EV, F.NAPLOJEL, F.BIZONYSZAM, T.TETELSORSZ")
                 .arg(CompanyTableSql(QStringLiteral("BizonylatTetelek")), CompanyTableSql(QStringLiteral("BizonylatFej")),
                      rq.YearEnd ? QStringLiteral("AND (F.BIZONYKELT=? OR F.MEGJEGYZ2 LIKE ?)") : QString()),
             values);
    if (!q.open()) return posted;
    for (bool row = q.first(); row && !q.eof(); row = q.next()) {
        TBizonylatTetelek r(&q);
        if (r.Read()) posted << r.rec;
    }
    return posted;
}

// The period a difference voucher was computed for, as its second note records it
// ("Időszak: 2025.05.01. - 2025.05.31."); false when the note holds no such period.
bool recordedPeriod(const TBizonylatFejRecord &h, QDate *from, QDate *to)
{
    const QString note = h.MEGJEGYZ[1].trimmed();
    const QString prefix = QStringLiteral("Időszak: ");
    if (!note.startsWith(prefix)) return false;
    const QStringList dates = note.mid(prefix.size()).split(QStringLiteral(" - "));
    if (dates.size() != 2) return false;
    *from = QDate::fromString(dates[0].trimmed(), PeriodTextFormat);
    *to = QDate::fromString(dates[1].trimmed(), PeriodTextFormat);
    return from->isValid() && to->isValid();
}

// Whether what a stored difference voucher posted lies in the run's period: a realised one
// computed for a period that meets the run's, a year-end one for the same period end.
bool postedInPeriodOf(const TExchangeRequest &rq, const TBizonylatFejRecord &h)
{
    QDate from, to;
    const bool known = recordedPeriod(h, &from, &to);
    if (rq.YearEnd) return (known && to == rq.To) || h.BIZONYKELT == rq.To;
    if (!known) from = to = h.BIZONYKELT;
    return from <= rq.To && to >= rq.From;
}

// Whether the settlement a realised difference line names still exists anywhere: its settling
// voucher (named in the line's text) holds a settlement line of the invoice as a run would take
// it, whatever its date. One that does belongs to the run of the period it lies in now.
bool settlementExists(mvdata::CompanyDatabase *db, const TBizonylatTetelRecord &posted)
{
    const QString text = posted.SZOVEG.trimmed();
    const qsizetype open = text.lastIndexOf(u'('), close = text.lastIndexOf(u')');
    if (open < 0 || close < open) return false;
    const QStringList key = text.mid(open + 1, close - open - 1).split(u'|');
    if (key.size() != 3) return false;
    const QString heads = CompanyTableSql(QStringLiteral("BizonylatFej"));
    const QString sql = QStringLiteral("SELECT COUNT(*) ") + RealisedSettlementLines.arg(CompanyTableSql(QStringLiteral("BizonylatTetelek")), heads)
                        + QStringLiteral(" AND F.EV=? AND F.NAPLOJEL=? AND F.BIZONYSZAM=? AND T.KAPCSEV=? AND T.KAPCSNAPLO=? AND T.KAPCSBIZSZ=? "
                                         "AND EXISTS (SELECT 1 FROM %1 I WHERE I.EV=T.KAPCSEV AND I.NAPLOJEL=T.KAPCSNAPLO "
                                         "AND I.BIZONYSZAM=T.KAPCSBIZSZ)").arg(heads);
    return db->scalar(sql, {ExchangeDifferenceAutomaticKind, key[0].trimmed().toInt(), key[1].trimmed(), key[2].trimmed(),
                            posted.KAPCSEV, posted.KAPCSNAPLO, posted.KAPCSBIZSZ})
               .toLongLong() > 0;
}

// The settlements the run owns beyond those it computed or left out (`seen`): those gone
// whose earlier posting lies in the run's period. A realised settlement is gone when its
// settling voucher no longer settles the invoice anywhere (deleted, reversed, the link or the
// currency removed, the invoice deleted); one moved into another period is that period's run's.
// A year-end settlement is gone when its invoice is no longer open at the period end. Returns
// one posted line of each, as the pattern of its key.
QVector<TBizonylatTetelRecord> settlementsGone(mvdata::CompanyDatabase *db, const TExchangeRequest &rq, const QSet<QString> &seen)
{
    QVector<TBizonylatTetelRecord> gone;
    if (!db || !rq.From.isValid()) return gone;
    mvdata::Query q(db);
    q.setSql(QStringLiteral("SELECT * FROM %1 WHERE EV=? AND AUTOMATA=? AND STORNO=0 ORDER BY EV, NAPLOJEL, BIZONYSZAM")
                 .arg(CompanyTableSql(QStringLiteral("BizonylatFej"))),
             {rq.From.year(), ExchangeDifferenceAutomaticKind});
    if (!q.open()) return gone;
    QVector<TBizonylatFejRecord> vouchers;
    for (bool row = q.first(); row && !q.eof(); row = q.next()) {
        TBizonylatFejek r(&q);
        if (r.Read() && postedInPeriodOf(rq, r.rec)) vouchers << r.rec;
    }
    QSet<QString> looked;
    for (const TBizonylatFejRecord &v : vouchers) {
        TKontirBuffer posted;
        posted.Load(v.EV, v.NAPLOJEL, v.BIZONYSZAM);
        for (const TBizonylatTetelRecord &l : posted.lines()) {
            // A realised line names its settling voucher in its text, a year-end line has none.
            if (l.KAPCSBIZSZ.trimmed().isEmpty() || l.SZOVEG.trimmed().isEmpty() != rq.YearEnd) continue;
            const QString key = settlementKey(l);
            if (seen.contains(key) || looked.contains(key)) continue;
            looked.insert(key);
            if (!rq.YearEnd && settlementExists(db, l)) continue;
            gone << l;
        }
    }
    return gone;
}

// Adds the rows of a query to a mark: the first three columns name the voucher a row belongs
// to, the rest are what the run read of it.
void addToMark(mvdata::CompanyDatabase *db, TExchangeSourceMark &mark, const QString &sql, const QVariantList &binds)
{
    mvdata::Query q(db);
    q.setSql(sql, binds);
    if (!q.open()) {
        // A mark that cannot be read never equals one that was: the run starts over.
        mark[QStringLiteral("?")] += QStringLiteral("?");
        return;
    }
    const int columns = q.fieldCount();
    for (bool row = q.first(); row && !q.eof(); row = q.next()) {
        const QString key = QStringLiteral("%1|%2|%3").arg(q.value(0).toInt()).arg(q.value(1).toString().trimmed(),
                                                                                    q.value(2).toString().trimmed());
        QStringList fields;
        for (int i = 3; i < columns; ++i) fields << q.value(i).toString();
        mark[key] += fields.join(u'\x1f') + u'\x1e';
    }
}

} // namespace

TExchangeSourceMark ExchangeSourceMark(const TExchangeRequest &rq)
{
    TExchangeSourceMark mark;
    mvdata::CompanyDatabase *db = OpenCompanyDatabase();
    if (!db || !rq.From.isValid() || !rq.To.isValid()) return mark;
    const QString heads = CompanyTableSql(QStringLiteral("BizonylatFej"));
    const QString items = CompanyTableSql(QStringLiteral("BizonylatTetelek"));
    const QString lineFields = QStringLiteral("T.TETELSORSZ, T.TARTOZIK, T.KOVETEL, T.FORINTOSSZ, T.DEVIZAOSSZ, T.DEVIZANEM, "
                                              "T.DEVIZAOSZ2, T.DEVIZANEM2, T.KAPCSEV, T.KAPCSNAPLO, T.KAPCSBIZSZ");
    if (!rq.YearEnd) {
        // The settlements of the period, and every line of the invoices they settle.
        const QString settling = RealisedSettlementLines.arg(items, heads) + QStringLiteral(" AND F.TELJESKELT BETWEEN ? AND ?");
        addToMark(db, mark,
                  QStringLiteral("SELECT T.EV, T.NAPLOJEL, T.BIZONYSZAM, F.TELJESKELT, ") + lineFields + u' ' + settling
                      + QStringLiteral(" ORDER BY T.EV, T.NAPLOJEL, T.BIZONYSZAM, T.TETELSORSZ"),
                  {ExchangeDifferenceAutomaticKind, rq.From, rq.To});
        addToMark(db, mark,
                  QStringLiteral("SELECT T.EV, T.NAPLOJEL, T.BIZONYSZAM, H.STORNO, H.DEVIZANEM, ") + lineFields
                      + QStringLiteral(" FROM %1 T JOIN %2 H ON H.EV=T.EV AND H.NAPLOJEL=T.NAPLOJEL AND H.BIZONYSZAM=T.BIZONYSZAM "
                                       "WHERE EXISTS (SELECT 1 ").arg(items, heads)
                      + settling
                      + QStringLiteral(" AND T.KAPCSEV=H.EV AND T.KAPCSNAPLO=H.NAPLOJEL AND T.KAPCSBIZSZ=H.BIZONYSZAM) "
                                       "ORDER BY T.EV, T.NAPLOJEL, T.BIZONYSZAM, T.TETELSORSZ"),
                  {ExchangeDifferenceAutomaticKind, rq.From, rq.To});
        return mark;
    }
    // The foreign-currency vouchers that may be open at the period end with their lines, the
    // settlements performed by then, and the valuation rates.
    addToMark(db, mark,
              QStringLiteral("SELECT T.EV, T.NAPLOJEL, T.BIZONYSZAM, H.FIZETENDO, H.DEVIZANEM, H.BIZONYKELT, H.TELJESKELT, ")
                  + lineFields
                  + QStringLiteral(" FROM %1 T JOIN %2 H ON H.EV=T.EV AND H.NAPLOJEL=T.NAPLOJEL AND H.BIZONYSZAM=T.BIZONYSZAM "
                                   "WHERE H.STORNO=0 AND H.FIZETENDO<>0 AND H.DEVIZANEM<>'HUF' AND H.TELJESKELT<=? "
                                   "ORDER BY T.EV, T.NAPLOJEL, T.BIZONYSZAM, T.TETELSORSZ").arg(items, heads),
              {rq.To});
    addToMark(db, mark,
              QStringLiteral("SELECT T.EV, T.NAPLOJEL, T.BIZONYSZAM, F.TELJESKELT, ") + lineFields
                  + QStringLiteral(" FROM %1 T JOIN %2 F ON F.EV=T.EV AND F.NAPLOJEL=T.NAPLOJEL AND F.BIZONYSZAM=T.BIZONYSZAM "
                                   "WHERE F.STORNO=0 AND F.TELJESKELT<=? AND T.KAPCSBIZSZ<>'' AND T.DEVIZANEM2<>'HUF' "
                                   "ORDER BY T.EV, T.NAPLOJEL, T.BIZONYSZAM, T.TETELSORSZ").arg(items, heads),
              {rq.To});
    addToMark(db, mark,
              QStringLiteral("SELECT 0, 'Árfolyam', DEVIZANEM, DATUM, ERTEKELESI, MENNYISEG FROM %1 ORDER BY DEVIZANEM, DATUM")
                  .arg(CompanyTableSql(QStringLiteral("Devizak"))),
              {});
    return mark;
}

QStringList ChangedExchangeSources(const TExchangeSourceMark &before, const TExchangeSourceMark &now)
{
    QStringList out;
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (now.value(it.key()) != it.value()) out << it.key();
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (!before.contains(it.key())) out << it.key();
    std::sort(out.begin(), out.end());
    return out;
}

QStringList ChangedLineKeys(const QStringList &before, const QStringList &now)
{
    QHash<QString, int> count;   // each line: +1 for each in the first reading, -1 in the second
    for (const QString &line : before) ++count[line];
    for (const QString &line : now) --count[line];
    QStringList out;
    for (auto it = count.cbegin(); it != count.cend(); ++it)
        if (it.value() != 0) out << it.key().section(u' ', 0, 0);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

int ReconcilePostedDifferences(const TExchangeRequest &request, QVector<TBizonylatTetelRecord> &lines,
                               const QStringList &leftOut)
{
    mvdata::CompanyDatabase *db = OpenCompanyDatabase();
    const TExchangeSettings s = normalized(request.Settings);
    // The lines due now for each settlement (one invoice and one settling voucher; one invoice
    // and period end for the valuation), in the order they were collected.
    QHash<QString, QVector<TBizonylatTetelRecord>> due;
    QVector<TBizonylatTetelRecord> patterns;   // the first line of each settlement
    for (const TBizonylatTetelRecord &l : lines) {
        const QString k = settlementKey(l);
        if (!due.contains(k)) patterns << l;
        due[k] << l;
    }
    // A settlement gone is due nothing; a settlement left out keeps what stands for it.
    QSet<QString> seen(leftOut.cbegin(), leftOut.cend());
    for (const TBizonylatTetelRecord &l : patterns) seen.insert(settlementKey(l));
    patterns += settlementsGone(db, request, seen);

    // One rule for every settlement the run owns: what stands posted for it, on whatever
    // accounts, is brought to what is due now on today's accounts.
    int posted = 0;
    QVector<TBizonylatTetelRecord> out;
    for (TBizonylatTetelRecord pattern : patterns) {
        const QVector<TBizonylatTetelRecord> earlier = db ? postedFor(db, request, pattern) : QVector<TBizonylatTetelRecord>();
        AccountAmounts change;
        for (const TBizonylatTetelRecord &l : due.value(settlementKey(pattern))) change.post(l, +1);
        AccountAmounts standing;
        for (const TBizonylatTetelRecord &l : earlier) {
            change.post(l, -1);
            standing.post(l, +1);
        }
        // A settlement gone whose postings already cancel out asks for nothing.
        if (!earlier.isEmpty() && !(standing.isZero() && !due.contains(settlementKey(pattern)))) ++posted;
        pattern.KTSGVISELO = s.CostBearer;
        out += change.lines(pattern);
    }
    lines = out;
    return posted;
}

QString ExchangeSettingsPath(const QString &companyPath) { return companyPath + QStringLiteral("ArfolyamKulonbozet.ini"); }

TExchangeSettings LoadExchangeSettings(const QString &companyPath, QString *error)
{
    IniFile ini;
    LoadSettingsFile(ini, ExchangeSettingsPath(companyPath), error);
    TExchangeSettings s;
    TSettingsTextReader read(ini);
    settingsFields(read, s);
    return normalized(s);
}

bool SaveExchangeSettings(const QString &companyPath, TDataChange change, const TExchangeSettings &settings, QString *error)
{
    // Remembered for the user in the company's folder: never in one opened read-only.
    if (InReadOnlyCompanyFolder(ExchangeSettingsPath(companyPath))) return false;
    TExchangeSettings s = normalized(settings);
    IniFile ini;
    LoadSettingsFile(ini, ExchangeSettingsPath(companyPath), nullptr);
    TSettingsTextWriter write(ini);
    settingsFields(write, s);
    return SaveSettingsFile(ini, change, error);
}

bool RealisedDifference(Money invoiceForint, Money invoiceForeign, Money settledForeign, Money settledForint,
                        Money *difference)
{
    if (invoiceForeign.isZero()) return false;
    const Money part = invoiceForint.mulDiv(settledForeign.abs().units(), invoiceForeign.abs().units());
    *difference = RoundToForint(part >= Money() ? part - settledForint : part + settledForint);
    return true;
}

Money ValuationDifference(Money open, int quantity, Money endRate, Money invoiceRate)
{
    const int64_t units = quantity == 0 ? 1 : quantity;
    // open x rate difference / quantity, both factors exact: one rounding at the end.
    return RoundToForint(open.mulDiv((endRate - invoiceRate).units(), Money::Scale * units));
}

namespace {
// A gain debits the partner and credits the gain account; a loss debits the loss account.
void differenceAccounts(bool gained, const QString &partner, const QString &gain, const QString &loss, QString *debit,
                        QString *credit)
{
    *debit = gained ? partner : loss;
    *credit = gained ? gain : partner;
}
} // namespace

void RealisedLineAccounts(TPartnerKind kind, Money difference, const QString &partner, const QString &gain,
                          const QString &loss, QString *debit, QString *credit)
{
    const bool gained = (kind == TPartnerKind::Customer && difference < Money())
                        || (kind == TPartnerKind::Supplier && difference > Money());
    differenceAccounts(gained, partner, gain, loss, debit, credit);
}

void ValuationLineAccounts(bool partnerOnDebitSide, Money difference, const QString &partner, const QString &gain,
                           const QString &loss, QString *debit, QString *credit)
{
    // A claim grows in forints with a rising rate (a gain), a debt too (a loss).
    differenceAccounts(partnerOnDebitSide == (difference > Money()), partner, gain, loss, debit, credit);
}

QString AutomaticNumberText() { return QStringLiteral("Automatikus"); }

TExchangeCheck CheckExchangeRequest(const TExchangeRequest &request)
{
    const TExchangeSettings s = normalized(request.Settings);
    if (s.Journal.isEmpty()) return {1204, {}, TExchangeField::Journal};
    if (request.Number.trimmed().isEmpty()) return {2003, {}, TExchangeField::Number};
    if (!request.From.isValid() || !request.To.isValid() || request.From.year() != request.To.year())
        return {3101, {}, TExchangeField::From};
    const int year = request.From.year();
    const auto account = [year](const QString &a, TExchangeField field) -> TExchangeCheck {
        if (a.isEmpty()) return {1503, {}, field};
        TSzamlaTukorRecord r;
        ReadAccountRecord(year, a, r);
        if (r.SZAMLASZAM.trimmed() != a) return {6007, {}, field};
        return {};
    };
    TExchangeCheck c = account(s.GainAccount, TExchangeField::GainAccount);
    if (c.ok()) c = account(s.LossAccount, TExchangeField::LossAccount);
    if (!c.ok()) return c;
    TNaploRecord journal;
    ReadJournalRecord(year, s.Journal, journal);
    if (journal.NAPLOJEL.isEmpty())
        return {0, QStringLiteral("A megadott napló (%1) ebben az évben (%2) nem létezik!").arg(s.Journal).arg(year),
                TExchangeField::Journal};
    return {};
}

bool ExchangeNumberTaken(const TExchangeRequest &request)
{
    if (automaticNumber(request.Number) || request.Number.trimmed().isEmpty() || !request.From.isValid()) return false;
    TBizonylatFejRecord h;
    ReadVoucherHeader(request.From.year(), normalized(request.Settings).Journal, request.Number.trimmed(), h);
    return !h.BIZONYSZAM.isEmpty();
}

bool CollectExchangeDifferences(const TExchangeRequest &request, QVector<TBizonylatTetelRecord> &lines, int *skipped,
                                QString *missing, QStringList *leftOut)
{
    lines.clear();
    int left = 0;
    QStringList keys;
    TMemSzamlaTukor chart(0, true);
    bool ok = true;
    if (request.YearEnd) ok = collectValuation(request, chart, lines, left, keys, missing);
    else collectRealised(request, chart, lines, left, keys);
    if (skipped) *skipped = left;
    if (leftOut) *leftOut = keys;
    return ok;
}

TExchangeResult PostExchangeDifferences(const TExchangeRequest &request)
{
    TExchangeResult result;
    TDGear *gear = DGear();
    // A company open read-only, or a user whose level does not reach the run, is refused
    // before anything is computed or asked.
    if (!gear || RefuseCompanyChange(gear->database(), TDataChange::PostingRun)) return result;
    const TExchangeSettings s = normalized(request.Settings);
    const int year = request.From.year();

    QString missing;
    // The difference vouchers standing when the differences are computed: checked again under
    // the write lock (below).
    const QStringList standing = EarlierExchangeVouchers(year);
    // What the differences are computed from, checked again under the write lock too: a
    // settlement, an invoice or a rate changed on another desk meanwhile stores nothing.
    const TExchangeSourceMark sources = ExchangeSourceMark(request);
    // The please-wait window while the ledger is read; it is closed before any question.
    ShowWaitWindow(true);
    QStringList leftOut;
    const bool collected = CollectExchangeDifferences(request, result.Lines, &result.Skipped, &missing, &leftOut);
    if (collected) result.AlreadyPosted = ReconcilePostedDifferences(request, result.Lines, leftOut);
    ShowWaitWindow(false);
    if (!collected) {
        ShowWarning(QStringLiteral("Hiányzik a deviza értékelési árfolyama: %1. Az árfolyam-különbözet nem könyvelhető.").arg(missing),
                    QStringLiteral("Figyelmeztetés"));
        return result;
    }
    // A second run over a period whose differences are (partly) posted: the user decides first,
    // and only the differences not yet posted are stored.
    if (result.AlreadyPosted > 0 && ShowMessageNo(1864) != 6) {
        result.Outcome = TExchangeOutcome::Declined;
        return result;
    }
    // Settlements of an invoice without a foreign amount, or without a customer or supplier
    // account, have no difference to post; the user hears how many were left out.
    if (result.Skipped > 0)
        ShowWarning(QStringLiteral("%1 tétel kimaradt az árfolyam-különbözet számításából: a kiegyenlített bizonylatnak nincs "
                                   "devizaösszege, vagy nincs vevő- vagy szállítószámlája.").arg(result.Skipped),
                    QStringLiteral("Figyelmeztetés"));
    // Every difference zero: no voucher of nothing.
    if (result.Lines.isEmpty()) {
        ShowMessageNo(1862);
        result.Outcome = TExchangeOutcome::Nothing;
        return result;
    }

    TNaploRecord journal;
    ReadJournalRecord(year, s.Journal, journal);
    TBizonylatFejRecord header;
    TBizonylatFejek::ClearRecord(header);
    header.EV = int16_t(year);
    header.NAPLOJEL = s.Journal;
    header.BIZONYKELT = header.TELJESKELT = header.AFADATUM = header.FIZETHATAR = request.VoucherDate;
    header.DEVIZANEM = QStringLiteral("HUF");
    header.MEGJEGYZ[0] = QStringLiteral("Árfolyam-különbözet automatikus könyvelése");
    header.MEGJEGYZ[1] = QStringLiteral("Időszak: %1 - %2")
                           .arg(request.From.toString(PeriodTextFormat), request.To.toString(PeriodTextFormat))
                           .left(140);
    header.AUTOMATA = uint8_t(ExchangeDifferenceAutomaticKind);
    TKontirBuffer buffer;
    for (const TBizonylatTetelRecord &l : result.Lines) buffer.Add(l);

    TBizonylat voucher(&gear->DB_BizFej, &gear->DB_BizAFA, &gear->DB_BizTetel);
    // Failures are said once the write has ended, never while the database is held.
    voucher.SetQuiet(true);
    const bool numbered = automaticNumber(request.Number) || (journal.SORSZ_AUTO && request.Number.trimmed().isEmpty());
    if (!numbered) header.BIZONYSZAM = request.Number.trimmed().left(15);
    voucher.SetHeader(header);
    voucher.SetPostingLines(buffer);
    // A filed VAT return's period is asked about before the write; No stores nothing.
    TFiledPeriodConsent filed;
    voucher.SetFiledPeriodConsent(&filed);
    if (!voucher.ConfirmFiledPeriods()) {
        result.Outcome = TExchangeOutcome::Declined;
        return result;
    }
    TWriteResult write;
    bool changed = false;
    QStringList changedSources;   // the vouchers (or rates) changed since the computation
    {
        mvdata::CompanyDatabase &db = gear->database();
        TWriteOperation op(db, TDataChange::PostingRun);
        if (!op.isActive()) write = op.failure();
        // Another desk's run of these differences, stored since they were computed, already
        // posted them: under the write lock the difference vouchers must be those computed
        // against, or the run starts over (computed and asked anew), naming the vouchers
        // stored or removed meanwhile.
        else if (const QStringList now = EarlierExchangeVouchers(year); now != standing) {
            changed = true;
            for (const QString &key : now)
                if (!standing.contains(key)) changedSources << key;
            for (const QString &key : standing)
                if (!now.contains(key)) changedSources << key;
        } else if (const QStringList moved = ChangedExchangeSources(sources, ExchangeSourceMark(request)); !moved.isEmpty()) {
            changed = true;
            changedSources = moved;
        } else {
            // The counter is taken and the voucher stored under this write; a taken number is
            // refused with 2025, a closed month with 3151.
            const bool stored = numbered ? SaveWithNextNumber(voucher, &header.BIZONYSZAM, &write)
                                         : voucher.Save(TPeriodLocks::Honour);
            if (!numbered) write = voucher.LastWriteResult();
            if (stored && !op.commit()) write.fail(db.lastError());
        }
        if (changed || !write.ok()) op.rollback();
    }
    if (changed) {
        // Said once the write has ended; the run then computes and asks anew.
        if (!changedSources.isEmpty())
            ShowWarning(QStringLiteral("A különbözet számítása óta másik munkahelyen megváltozott: %1. Nem került könyvelésre semmi; "
                                       "a különbözet számítása újra indul.")
                            .arg(changedSources.join(QStringLiteral(", "))),
                        QStringLiteral("Figyelmeztetés"));
        return PostExchangeDifferences(request);
    }
    if (!write.ok()) {
        const QString detail = !numbered ? QStringLiteral("(Bizonylat: %1)").arg(VoucherKeyText(year, s.Journal, header.BIZONYSZAM))
                               : write.failure == TWriteFailure::Locked ? QStringLiteral("(Napló: %1|%2)").arg(year).arg(s.Journal)
                                                                        : QString();
        ShowVoucherWriteFailure(voucher, write, detail);
        return result;
    }
    result.Outcome = TExchangeOutcome::Stored;
    result.Year = year;
    result.Journal = s.Journal;
    result.Number = header.BIZONYSZAM;
    ShowMessageNo(1861);
    return result;
}

QStringList EarlierExchangeVouchers(int year)
{
    QStringList out;
    mvdata::CompanyDatabase *db = OpenCompanyDatabase();
    if (!db) return out;
    mvdata::Query q(db);
    q.setSql(QStringLiteral("SELECT * FROM %1 WHERE EV=? AND AUTOMATA=? AND STORNO=0 ORDER BY EV, BIZONYKELT, NAPLOJEL, BIZONYSZAM")
                 .arg(CompanyTableSql(QStringLiteral("BizonylatFej"))),
             {year, ExchangeDifferenceAutomaticKind});
    if (!q.open()) return out;
    for (bool row = q.first(); row && !q.eof(); row = q.next()) {
        TBizonylatFejek r(&q);
        if (r.Read()) out << QStringLiteral("%1|%2|%3").arg(r.rec.EV).arg(r.rec.NAPLOJEL.trimmed(), r.rec.BIZONYSZAM.trimmed());
    }
    return out;
}

} // namespace periodend
