#include "periodend/exchangedifference.h"
#include "periodend/settingstexts.h"

#include "data/balances.h"
#include "data/bizonylat.h"
#include "data/companyquery.h"
#include "data/dgear.h"
#include "data/ledger.h"
#include "data/storage/database.h"
#include "data/storage/query.h"
#include "platform/inifile.h"
#include "shell/conversions.h"
#include "shell/messages.h"
#include "shell/progress.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>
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

// Realised differences: every settlement in the period of a foreign-currency voucher.
void collectRealised(const TExchangeRequest &rq, TMemSzamlaTukor &chart, QVector<TBizonylatTetelRecord> &out,
                     int &skipped, QStringList &leftOut)
{
    mvdata::CompanyDatabase *db = OpenCompanyDatabase();
    if (!db) return;
    const TExchangeSettings s = normalized(rq.Settings);
    // The difference vouchers themselves link to the invoices too; they are no settlements.
    mvdata::Query q(db);
    q.setSql(QStringLiteral(
                 "SELECT T.* FROM %1 T JOIN %2 F ON F.EV=T.EV AND F.NAPLOJEL=T.NAPLOJEL AND F.BIZONYSZAM=T.BIZONYSZAM "
                 "WHERE F.STORNO=0 AND F.AUTOMATA<>? AND F.TELJESKELT BETWEEN ? AND ? AND T.KAPCSBIZSZ<>'' AND T.DEVIZANEM2<>'HUF' "
                 "ORDER BY F.TELJESKELT, F.EV, F.NAPLOJEL, F.BIZONYSZAM, T.TETELSORSZ")
                 .arg(CompanyTableSql(QStringLiteral("BizonylatTetelek")), CompanyTableSql(QStringLiteral("BizonylatFej"))),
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

// What stored difference vouchers posted for the settlement or open amount of a line, as the
// change of the partner account (debit +, credit -), and how many lines they have for it. A
// realised line is known by its invoice link and the settling voucher's key in its text; a
// year-end line (no text) by its invoice link on a difference voucher of the same period end.
struct PostedAmount {
    Money amount;
    qint64 lines = 0;
};
PostedAmount postedFor(mvdata::CompanyDatabase *db, const TExchangeRequest &rq, const TBizonylatTetelRecord &line,
                       const QString &partner)
{
    const QString sql = QStringLiteral(
        "SELECT COALESCE(SUM(CASE WHEN T.TARTOZIK=? THEN T.FORINTOSSZ WHEN T.KOVETEL=? THEN -T.FORINTOSSZ ELSE 0 END), 0), "
        "COUNT(*) FROM %1 T JOIN %2 F ON F.EV=T.EV AND F.NAPLOJEL=T.NAPLOJEL AND F.BIZONYSZAM=T.BIZONYSZAM "
        "WHERE F.AUTOMATA=? AND F.STORNO=0 AND T.KAPCSEV=? AND T.KAPCSNAPLO=? AND T.KAPCSBIZSZ=? AND T.SZOVEG=? %3")
        .arg(CompanyTableSql(QStringLiteral("BizonylatTetelek")), CompanyTableSql(QStringLiteral("BizonylatFej")),
             rq.YearEnd ? QStringLiteral("AND (F.BIZONYKELT=? OR F.MEGJEGYZ2 LIKE ?)") : QString());
    // An empty text is bound as "", never as NULL (which equals nothing).
    QVariantList values{partner, partner, ExchangeDifferenceAutomaticKind, line.KAPCSEV, line.KAPCSNAPLO, line.KAPCSBIZSZ,
                        line.SZOVEG.isNull() ? QStringLiteral("") : line.SZOVEG};
    if (rq.YearEnd) values << mvdata::dateToSql(rq.To) << QStringLiteral("%- ") + rq.To.toString(PeriodTextFormat);
    PostedAmount posted;
    std::unique_ptr<mvdata::SqlStatement> st = db->ownStatement(sql);
    if (!st) return posted;
    st->bindAll(values);
    if (st->step() == 1) {
        posted.amount = Money::fromUnits(st->columnInt(0));
        posted.lines = st->columnInt(1);
    }
    return posted;
}

} // namespace

namespace {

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

// Whether a stored difference voucher belongs to the run: a realised one computed for a period
// inside the run's period, a year-end one for the same period end.
bool postedByRunOf(const TExchangeRequest &rq, const TBizonylatFejRecord &h)
{
    QDate from, to;
    const bool known = recordedPeriod(h, &from, &to);
    if (rq.YearEnd) return (known && to == rq.To) || h.BIZONYKELT == rq.To;
    if (!known) from = to = h.BIZONYKELT;
    return from >= rq.From && to <= rq.To;
}

// Difference lines earlier runs of the request's period posted for settlements the run no longer
// finds (a settling voucher deleted or reversed, a payment moved out of the period or no longer
// linked to the invoice; for the valuation an invoice reversed, deleted or settled in full):
// one line of zero amount for each such settlement, so that reconciling it takes back what was
// posted. `seen` holds the settlements the run computed or left out.
QVector<TBizonylatTetelRecord> settlementsGone(const TExchangeRequest &rq, const QSet<QString> &seen,
                                              const std::function<QString(const TBizonylatTetelRecord &)> &partnerOf,
                                              const QString &gainAccount)
{
    QVector<TBizonylatTetelRecord> gone;
    mvdata::CompanyDatabase *db = OpenCompanyDatabase();
    if (!db || !rq.From.isValid()) return gone;
    mvdata::Query q(db);
    q.setSql(QStringLiteral("SELECT * FROM %1 WHERE EV=? AND AUTOMATA=? AND STORNO=0 ORDER BY EV, NAPLOJEL, BIZONYSZAM")
                 .arg(CompanyTableSql(QStringLiteral("BizonylatFej"))),
             {rq.From.year(), ExchangeDifferenceAutomaticKind});
    if (!q.open()) return gone;
    QVector<TBizonylatFejRecord> vouchers;
    for (bool row = q.first(); row && !q.eof(); row = q.next()) {
        TBizonylatFejek r(&q);
        if (r.Read() && postedByRunOf(rq, r.rec)) vouchers << r.rec;
    }
    QSet<QString> added;
    for (const TBizonylatFejRecord &v : vouchers) {
        TKontirBuffer posted;
        posted.Load(v.EV, v.NAPLOJEL, v.BIZONYSZAM);
        for (const TBizonylatTetelRecord &l : posted.lines()) {
            // A realised line names its settling voucher in its text, a year-end line has none.
            if (l.KAPCSBIZSZ.trimmed().isEmpty() || l.SZOVEG.trimmed().isEmpty() != rq.YearEnd) continue;
            const QString key = settlementKey(l);
            if (seen.contains(key) || added.contains(key)) continue;
            added.insert(key);
            TBizonylatTetelRecord zero = l;
            zero.TARTOZIK = partnerOf(l);
            zero.KOVETEL = gainAccount;
            zero.FORINTOSSZ = Money();
            zero.DEVIZAOSSZ = zero.DEVIZAOSZ2 = Money();
            gone << zero;
        }
    }
    return gone;
}

} // namespace

int ReconcilePostedDifferences(const TExchangeRequest &request, QVector<TBizonylatTetelRecord> &lines,
                               const QStringList &leftOut)
{
    mvdata::CompanyDatabase *db = OpenCompanyDatabase();
    const TExchangeSettings s = normalized(request.Settings);
    // A gain line debits the partner and credits the gain account, a loss line debits the loss
    // account and credits the partner: its partner account, and its amount as the partner's.
    auto partnerOf = [&s](const TBizonylatTetelRecord &l) {
        return (l.TARTOZIK.trimmed() == s.LossAccount ? l.KOVETEL : l.TARTOZIK).trimmed();
    };
    auto signedAmount = [&](const TBizonylatTetelRecord &l) {
        return l.TARTOZIK.trimmed() == partnerOf(l) ? l.FORINTOSSZ : -l.FORINTOSSZ;
    };
    // The lines of one settlement (one invoice and one settling voucher; one invoice and period
    // end for the valuation), in the order they were collected.
    QHash<QString, QVector<int>> groups;
    QStringList order;
    for (int i = 0; i < lines.size(); ++i) {
        const QString k = settlementKey(lines[i]);
        if (!groups.contains(k)) order << k;
        groups[k] << i;
    }
    // What was posted for a settlement the run no longer finds is no longer due.
    QSet<QString> seen(leftOut.cbegin(), leftOut.cend());
    for (const QString &k : order) seen.insert(k);
    QSet<QString> gone;
    for (const TBizonylatTetelRecord &l : settlementsGone(request, seen, partnerOf, s.GainAccount)) {
        const QString k = settlementKey(l);
        gone.insert(k);
        order << k;
        groups[k] << int(lines.size());
        lines << l;
    }
    int posted = 0;
    QVector<TBizonylatTetelRecord> out;
    for (const QString &k : order) {
        const QVector<int> &members = groups[k];
        const TBizonylatTetelRecord &first = lines[members.first()];
        const QString partner = partnerOf(first);
        const PostedAmount earlier = db ? postedFor(db, request, first, partner) : PostedAmount();
        if (earlier.lines == 0) {
            for (int i : members)
                if (!lines[i].FORINTOSSZ.isZero()) out << lines[i];
            continue;
        }
        // A settlement gone whose postings already cancel out asks for nothing.
        if (gone.contains(k) && earlier.amount.isZero()) continue;
        // Posted before: only what the settlement's difference is now beyond what was posted
        // (a settlement line added to the voucher since, a corrected amount, a payment deleted
        // or reversed) is posted again.
        ++posted;
        Money due;
        for (int i : members) due += signedAmount(lines[i]);
        const Money rest = due - earlier.amount;
        if (rest.isZero()) continue;
        TBizonylatTetelRecord l = first;
        const bool gained = rest > Money();
        l.TARTOZIK = gained ? partner : s.LossAccount;
        l.KOVETEL = gained ? s.GainAccount : partner;
        l.FORINTOSSZ = rest.abs();
        out << l;
    }
    lines = out;
    return posted;
}

QString ExchangeSettingsPath(const QString &companyPath) { return companyPath + QStringLiteral("ArfolyamKulonbozet.ini"); }

TExchangeSettings LoadExchangeSettings(const QString &companyPath)
{
    const IniFile ini(ExchangeSettingsPath(companyPath));
    TExchangeSettings s;
    TSettingsTextReader read(ini);
    settingsFields(read, s);
    return normalized(s);
}

bool SaveExchangeSettings(const QString &companyPath, const TExchangeSettings &settings)
{
    TExchangeSettings s = normalized(settings);
    IniFile ini(ExchangeSettingsPath(companyPath));
    TSettingsTextWriter write(ini);
    settingsFields(write, s);
    return ini.save();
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
    if (!gear) return result;
    const TExchangeSettings s = normalized(request.Settings);
    const int year = request.From.year();

    QString missing;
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
    bool stored = false;
    if (automaticNumber(request.Number) || (journal.SORSZ_AUTO && request.Number.trimmed().isEmpty())) {
        voucher.SetHeader(header);
        voucher.SetPostingLines(buffer);
        // The counter is taken and the voucher stored under one write.
        stored = SaveWithNextNumber(voucher, &header.BIZONYSZAM);
    } else {
        header.BIZONYSZAM = request.Number.trimmed().left(15);
        voucher.SetHeader(header);
        voucher.SetPostingLines(buffer);
        // A taken number is refused here with 2025, as a closed month with 3151.
        stored = voucher.Save(TPeriodLocks::Honour);
    }
    if (!stored) return result;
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
