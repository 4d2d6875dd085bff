// Chains of final VAT returns against a model of the settlement written here from its rules: a
// claim carried in is deducted from the tax (never more than was carried; only with no earlier
// return does the typed deduction state the claim), a negative tax adds to the claim, the
// refund is at most what the unpaid supplier invoices leave of the tax to settle back, and what
// is left is carried forward. Each chain's returns are filed one after the other (monthly or
// quarterly), with vouchers added, changed and deleted between them, in filed periods and in
// later ones; every return's rows 40/80/81/82, its submission file and its register row, and
// the reprint of each at the end, must equal the model's figures. Then the histories a filed
// return must survive: an earlier return that carried 0, a payment deleted after filing, a
// register row of the older structure.
#include "data/schema.h"
#include "data/upgrade.h"
#include "periodend/vatreturns.h"
#include "periodend/vatsettlementform.h"
#include "controls/maskededit.h"
#include "reports/listkinds.h"
#include "reports/reportsql.h"
#include "vatfixture.h"

#include <QFile>
#include <QLabel>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

#include <sys/stat.h>

using namespace periodend;
using namespace reports;

namespace {

// ---- The books of a chain, as the model knows them ------------------------------------------

struct Invoice {
    QString journal, number;   // "V" sale (VAT type 501, row 05), "SZ" purchase (601, row 20)
    QDate date;
    qint64 net = 0;            // whole forints; the VAT is 27 % of it, exact
    qint64 paid = 0;           // the payment linked to a purchase (0: none)
    QString payment;           // its bank voucher's number
    int paymentYear = 0;
    bool anchor = false;       // the sale that keeps its period listed: never deleted
    qint64 vat() const { return net * 27 / 100; }
    qint64 gross() const { return net + vat(); }
    bool sale() const { return journal == QLatin1String("V"); }
    bool unpaid() const { return !sale() && paid < gross(); }
};

struct Period {
    QDate from, to;
};

// Thousands, halves away from zero: how the return rounds each side of the tax.
qint64 thousands(qint64 forints)
{
    const qint64 q = forints / 1000, r = forints % 1000;
    return r >= 500 ? q + 1 : r <= -500 ? q - 1 : q;
}

// The invoice written as the program stores it (a change replaces the stored one).
bool storeInvoice(VoucherFixture &f, const Invoice &in, bool replacing)
{
    const bool sale = in.sale();
    const vatfixture::Voucher v{in.journal, in.number, in.date, sale ? QStringLiteral("VEVO1") : QStringLiteral("SZALL1"), 0,
                                {{sale ? 501 : 601, {sale ? QStringLiteral("05") : QStringLiteral("20")}, 27, in.net, in.vat()}},
                                in.gross(), 0, in.number};
    return vatfixture::storeVouchers(f, {v}, replacing);
}

// A bank voucher paying `amount` of a purchase, linked to it.
bool storePayment(VoucherFixture &f, const Invoice &in, const QString &number, const QDate &date, qint64 amount)
{
    TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
    TBizonylatFejRecord h;
    TBizonylatFejek::ClearRecord(h);
    h.EV = int16_t(date.year());
    h.NAPLOJEL = QStringLiteral("B");
    h.BIZONYSZAM = number;
    h.BIZONYKELT = h.TELJESKELT = h.AFADATUM = date;
    TKontirBuffer items;
    TBizonylatTetelRecord pay = postingLine("4541", "384", amount);
    pay.PARTNER = QStringLiteral("SZALL1");
    pay.KAPCSEV = int16_t(in.date.year());
    pay.KAPCSNAPLO = in.journal;
    pay.KAPCSBIZSZ = in.number;
    pay.DEVIZAOSZ2 = Money::fromInt(amount);
    pay.DEVIZANEM2 = QStringLiteral("HUF");
    items.Add(pay);
    h.SOROK_KONT = int16_t(items.Count());
    v.SetHeader(h);
    v.SetPostingLines(items);
    v.SetVatLines(TAFAKepBuffer());
    return v.Save(TPeriodLocks::Override);
}

bool deleteVoucher(VoucherFixture &f, int year, const QString &journal, const QString &number)
{
    TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
    return v.Delete(year, journal, number, TPeriodLocks::Override);
}

// ---- The settlement model ------------------------------------------------------------------

struct Figures {
    qint64 deduction = 0, toPay = 0, refund = 0, carried = 0;   // rows 40, 80, 81, 82
    QList<qint64> rows() const { return {deduction, toPay, refund, carried}; }
};

// The return of a period with tax `tax` (thousands), the claim carried in (none: no earlier
// return), the unpaid invoices' VAT (thousands, 0 when not collected), the deduction and the
// refund the user typed (the deduction already within what was carried).
Figures settleModel(qint64 tax, std::optional<qint64> carriedIn, qint64 unpaid, qint64 deduction, qint64 refundAsked)
{
    Figures out;
    out.deduction = deduction;
    // With no earlier return the deduction typed is the claim the company states.
    qint64 claim = carriedIn ? *carriedIn : deduction;
    // The deduction covers the tax first; the tax left is paid.
    const qint64 covered = std::min(deduction, std::max<qint64>(tax, 0));
    out.toPay = std::max<qint64>(tax, 0) - covered;
    claim -= covered;
    // A negative tax is a claim of its own.
    if (tax < 0) claim += -tax;
    // What is to be settled back (the deduction beyond the tax) may be refunded, less the VAT of
    // the supplier invoices still unpaid.
    const qint64 settleBack = deduction - tax;
    const qint64 refundable = settleBack > 0 ? std::max<qint64>(settleBack - unpaid, 0) : 0;
    out.refund = std::clamp<qint64>(refundAsked, 0, refundable);
    out.carried = std::max<qint64>(claim - out.refund, 0);
    return out;
}

// The return rows 40 (deduction), 80 (to pay), 81 (refund) and 82 (carried forward).
QList<qint64> returnFigures(const TVatListState &state)
{
    QMap<QString, qint64> vat;
    for (const TAFASor &row : state.ReturnRows) vat[row.Row] = row.Vat;
    return {vat.value("40"), vat.value("80"), vat.value("81"), vat.value("82")};
}

// The settlement dialog as the user works it: the deduction typed (and, when refused, the
// claim carried in typed instead), the refund typed while nothing is to pay, then PgDn. Without
// a typed deduction (a reprint) PgDn alone. What the dialog said is kept.
struct DialogUse {
    std::optional<qint64> deduction, refund;
    QStringList said;
    bool warning = false;
};

bool useDialog(TVatSettlementAmounts &a, const TVatListState &state, bool collected, DialogUse &use,
               mv::ScriptedInteraction &seam)
{
    TAFAElszamolForm form;
    form.SetSettlement(a);
    form.SetCarriedIn(state.CarriedIn);
    form.ShowNegativeTaxWarning(collected);
    form.SetUnpaidSupplierInvoices(UnpaidThousands(state.UnpaidVat));
    form.ShowValues();
    const qsizetype before = seam.messages.size();
    if (use.deduction) {
        form.Edits[0]->SetAsInteger(int(*use.deduction));
        if (!form.Recompute() && state.CarriedIn) {
            form.Edits[0]->SetAsInteger(int(*state.CarriedIn));
            form.Recompute();
        }
    }
    if (use.refund && form.Edits[6]->isEnabled()) {
        form.Edits[6]->SetAsInteger(int(*use.refund));
        form.Recompute();
    }
    const bool ok = form.Recompute();
    for (qsizetype i = before; i < seam.messages.size(); ++i) use.said << seam.messages[i].text;
    use.warning = !form.WarningLabel->isHidden();
    a = form.Settlement().Amounts;
    return ok;
}

// The submission file's value of a return row (the file numbers the rows by their place in
// code order; a row of 0 is not written).
qint64 submittedValue(const QStringList &lines, const QList<TAFASor> &rows, const QString &code)
{
    const QVector<TVatReturnRow> ordered = SubmissionRows(rows);
    for (qsizetype n = 0; n < ordered.size(); ++n)
        if (ordered[n].Code == code) {
            const QString key = QStringLiteral("D%1=").arg(n + 1);
            for (const QString &l : lines)
                if (l.startsWith(key)) return l.mid(key.size()).toLongLong();
            return 0;
        }
    return -1;
}

// A field map for the submission file giving every row's VAT a field "D<place>".
QString writeFieldMap(const QString &folder)
{
    QString text = QStringLiteral("[2004EU]\nNyAzon=0465A\nAdoSzam=0465A006\nBenyujtDat=0465A018\nSorok=120\n");
    for (int n = 1; n <= 120; ++n) text += QStringLiteral("B%1=0\nD%1=D%1\n").arg(n);
    const QString path = folder + QStringLiteral("/AbevAtad.ini");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return QString();
    f.write(text.toUtf8());
    return path;
}

TAFAListaParameter periodParameters(const Period &period, bool collect, const QDate &submitted)
{
    TAFAListaParameter p = vatfixture::quarter();
    p.EV = period.from.year();
    p.ISZAK_TOL = period.from;
    p.ISZAK_IG = period.to;
    p.SZGYUJT = collect;
    p.SZGY_TOL = period.from;
    p.SZGY_IG = period.to;
    p.BEVTIP = 1;
    p.BENYUJTDAT = submitted;
    return p;
}

TListaData listData(const TAFAListaParameter &p)
{
    TListaData data;
    data.ListKind = KindVatList;
    data.AFALista = p;
    return data;
}

// The VAT list of `p` run as the user runs it, without the progress window: the settlement
// dialog worked as `use` says (the deduction and refund typed; neither: PgDn alone, as on a
// reprint). Made first, run by go(), so a reprint readies its rows and filed figures between.
struct ListRun {
    ListRun(VoucherFixture &f, const TAFAListaParameter &p, std::optional<qint64> deduction = std::nullopt,
            std::optional<qint64> refund = std::nullopt)
        : data(listData(p)), run(data, f.db())
    {
        use.deduction = deduction;
        use.refund = refund;
        run.ShowProgressWindow = false;
        run.Settle = [this, &f](TVatSettlementAmounts &a, const TVatListState &state) {
            return useDialog(a, state, data.AFALista.SZGYUJT, use, f.seam);
        };
    }
    TListRunOutcome go() { return run.Run(); }
    // Filed as the program files it after the run (the period's final list replaced only when
    // `replacing` names it).
    TVatListFinish finish(VoucherFixture &f, QString &error, const std::optional<TKeszAFAListaRecord> &replacing = std::nullopt,
                          std::optional<TKeszAFAListaRecord> *standing = nullptr)
    {
        return FinishVatList(data.AFALista, run, f.db(), &error, replacing.has_value(), replacing, standing);
    }

    TListaData data;
    TVatListRun run;
    DialogUse use;
};

// The reprint of a register row as the register window makes it, PgDn alone in the dialog.
struct Reprint {
    TFiledReprint ready = TFiledReprint::Failed;
    QList<qint64> figures;
    qint64 unpaidVat = -1;
    QString error, notice;
};

Reprint reprintRow(VoucherFixture &f, const TKeszAFAListaRecord &row)
{
    Reprint out;
    ListRun reprint(f, ParametersOfFinishedList(row));
    QStringList notices;
    out.ready = PrepareFiledReprint(f.db(), row, reprint.run, &out.error, &notices);
    out.notice = notices.join(u'\n');
    if (out.ready != TFiledReprint::Ready) return out;
    if (reprint.go() != TListRunOutcome::Printed) {
        out.error = reprint.run.ErrorText.isEmpty() ? QStringLiteral("a reprint not printed") : reprint.run.ErrorText;
        return out;
    }
    out.figures = returnFigures(reprint.run.State);
    out.unpaidVat = reprint.run.State.UnpaidVat;
    return out;
}

std::optional<TKeszAFAListaRecord> registerRowOf(VoucherFixture &f, const QDate &from)
{
    for (const TKeszAFAListaRecord &row : FinishedVatLists(f.db(), 1))
        if (row.ISZAK_TOL == from && row.BEVTIP == 1) return row;
    return std::nullopt;
}

// An earlier return registered as filed before the chain, carrying `carried` forward.
bool registerEarlier(VoucherFixture &f, const Period &period, qint64 carried)
{
    mvdata::Table table(&f.db(), QStringLiteral("KeszAFAListak"));
    if (!table.open()) return false;
    TKeszAFAListak record(&table);
    TAFAListaParameter p = periodParameters(period, false, period.to.addDays(20));
    record.rec = FinishedVatListRecord(p, carried);
    return record.Write(false);
}

// The quarter's books after Q4 2024 was filed carrying 379 thousand forward, with SZ0001 paid
// in April.
bool storeQ1AfterQ4Carrying379(VoucherFixture &f)
{
    const Invoice sz0001{QStringLiteral("SZ"), QStringLiteral("SZ0001"), QDate(2025, 1, 15), 60000};
    return vatfixture::store(f) && registerEarlier(f, {QDate(2024, 10, 1), QDate(2024, 12, 31)}, 379)
           && storePayment(f, sz0001, QStringLiteral("BP001"), QDate(2025, 4, 5), 76200);
}

constexpr quint32 ChainSeed = 78031;
constexpr int Chains = 10;

} // namespace

class TestVatReturnChains : public QObject {
    Q_OBJECT

private slots:
    void chainsAgreeWithTheModel();
    void filedHistories_data();
    void filedHistories();
    void plantedCopies_data();
    void plantedCopies();
    void plantedBeforeFiling_data();
    void plantedBeforeFiling();
    void claimChangedOnAnotherDesk_data();
    void claimChangedOnAnotherDesk();
    void returnsOutOfOrder_data();
    void returnsOutOfOrder();
    void rowChangedOnAnotherDesk_data();
    void rowChangedOnAnotherDesk();
    void chainChangedBeforeAReprint_data();
    void chainChangedBeforeAReprint();
    void olderRowsLearnTheirClaimsSource_data();
    void olderRowsLearnTheirClaimsSource();
};

// Each chain: 2-6 returns, monthly or quarterly, starting after no return, one that carried 0
// or one that carried a claim; each return collects the unpaid supplier invoices or not, asks a
// refund or not, and types a deduction of 0, below, equal to or above what was carried in. Between
// returns vouchers are added, changed and deleted (sales, purchases, payments) in filed periods
// and in later ones; the filed-period question is answered Yes.
void TestVatReturnChains::chainsAgreeWithTheModel()
{
    qInfo("random seed %u (fixed; a failure names its chain and return)", ChainSeed);
    QRandomGenerator random(ChainSeed);
    for (int chain = 0; chain < Chains; ++chain) {
        VoucherFixture f;
        QVERIFY(f.opened);
        for (const vatfixture::Partner &p : vatfixture::partners())
            QVERIFY(addRow(f.db(), QStringLiteral("PartnerTorzs"),
                           {{"PARTNER", p.code}, {"TELEPHELY", p.site}, {"NEV", p.name}, {"EUADOSZAM", p.euTaxNumber},
                            {"ORSZAGKOD", p.country}}));
        const bool monthly = random.bounded(2) == 0;
        const int returns = 2 + int(random.bounded(5));
        QList<Period> periods;
        QDate from = monthly ? QDate(2025, 1 + int(random.bounded(7)), 1) : QDate(2025, 1, 1);
        for (int i = 0; i < returns; ++i) {
            const QDate next = from.addMonths(monthly ? 1 : 3);
            periods << Period{from, next.addDays(-1)};
            from = next;
        }
        const QString where = QStringLiteral("chain %1 (%2, %3 returns)").arg(chain).arg(monthly ? "monthly" : "quarterly").arg(returns);

        // The claim before the chain: no earlier return, one that carried 0, one with a claim.
        std::optional<qint64> carried;
        switch (random.bounded(3)) {
        case 0: break;
        case 1: carried = 0; break;
        default: carried = 1 + random.bounded(900); break;
        }
        if (carried) {
            const QDate start = periods.first().from;
            QVERIFY(registerEarlier(f, {start.addMonths(monthly ? -1 : -3), start.addDays(-1)}, *carried));
        }

        QList<Invoice> books;
        int numbers = 0;
        auto randomDay = [&](const Period &p) { return p.from.addDays(random.bounded(int(p.from.daysTo(p.to)) + 1)); };
        auto newInvoice = [&](const Period &p, bool sale, bool anchor = false) {
            Invoice in;
            in.journal = sale ? QStringLiteral("V") : QStringLiteral("SZ");
            in.number = QStringLiteral("%1%2").arg(sale ? "VX" : "SX").arg(++numbers, 4, 10, QLatin1Char('0'));
            in.date = randomDay(p);
            // Multiples of 100 Ft keep the 27 % exact; up to 3 million the thousands move.
            in.net = 100 * (1 + qint64(random.bounded(30000)));
            in.anchor = anchor;
            return in;
        };
        // The filed-period question, when it comes, is answered Yes.
        auto answeringYes = [&](auto write) {
            f.seam.messageAnswers.clear();
            f.seam.messageAnswers.enqueue(6);
            const bool ok = write();
            f.seam.messageAnswers.clear();
            return ok;
        };
        auto pay = [&](Invoice &in, const Period &when, qint64 amount) {
            in.payment = QStringLiteral("BX%1").arg(++numbers, 4, 10, QLatin1Char('0'));
            in.paid = amount;
            const QDate day = randomDay(when);
            in.paymentYear = day.year();
            return answeringYes([&] { return storePayment(f, in, in.payment, day, amount); });
        };
        for (const Period &p : periods) {
            Invoice anchor = newInvoice(p, true, true);
            QVERIFY(storeInvoice(f, anchor, false));
            books << anchor;
            for (int k = int(random.bounded(4)); k > 0; --k) {
                Invoice in = newInvoice(p, random.bounded(3) != 0 ? false : true);
                QVERIFY(storeInvoice(f, in, false));
                books << in;
                if (!in.sale() && random.bounded(2) == 0) QVERIFY2(pay(books.last(), p, in.gross()), qPrintable(where));
            }
        }
        // Vouchers added, changed and deleted after a return was filed, anywhere in the chain.
        auto changeBooks = [&]() {
            for (int k = int(random.bounded(4)); k > 0; --k) {
                const Period &p = periods[qsizetype(random.bounded(int(periods.size())))];
                const int kind = int(random.bounded(5));
                if (kind == 0) {
                    Invoice in = newInvoice(p, random.bounded(2) == 0);
                    if (!answeringYes([&] { return storeInvoice(f, in, false); })) return false;
                    books << in;
                } else if (kind == 1) {
                    Invoice &in = books[qsizetype(random.bounded(int(books.size())))];
                    in.net = 100 * (1 + qint64(random.bounded(30000)));
                    if (!answeringYes([&] { return storeInvoice(f, in, true); })) return false;
                } else if (kind == 2) {
                    // A payment deleted: its invoice is unpaid again.
                    for (Invoice &in : books)
                        if (!in.payment.isEmpty()) {
                            if (!answeringYes([&] { return deleteVoucher(f, in.paymentYear, QStringLiteral("B"), in.payment); }))
                                return false;
                            in.payment.clear();
                            in.paid = 0;
                            break;
                        }
                } else if (kind == 3) {
                    for (Invoice &in : books)
                        if (in.unpaid() && in.payment.isEmpty()) {
                            if (!pay(in, p, in.gross())) return false;
                            break;
                        }
                } else {
                    // An invoice deleted (one no payment refers to, and never a period's anchor).
                    for (qsizetype i = 0; i < books.size(); ++i)
                        if (!books[i].anchor && books[i].payment.isEmpty()) {
                            const Invoice gone = books[i];
                            if (!answeringYes([&] { return deleteVoucher(f, gone.date.year(), gone.journal, gone.number); }))
                                return false;
                            books.removeAt(i);
                            break;
                        }
                }
            }
            return true;
        };

        QTemporaryDir out;
        const QString map = writeFieldMap(out.path());
        QVERIFY(!map.isEmpty());
        TCegAdatRecord company;
        company.AdoSzam = QStringLiteral("12345678-2-42");
        company.AFAGyakorisag = monthly ? 0 : 1;
        struct Filed {
            Figures figures;
            qint64 unpaidVat = 0;
        };
        QList<Filed> filed;
        for (int r = 0; r < returns; ++r) {
            const Period &p = periods[r];
            const QString at = where + QStringLiteral(", return %1 (%2)").arg(r + 1).arg(p.from.toString(Qt::ISODate));
            const bool collect = random.bounded(2) == 0;
            // The deduction: 0, below, equal to or above what was carried in; with no earlier
            // return, 0 or a claim stated.
            qint64 typed = 0;
            const qint64 in = carried.value_or(0);
            switch (random.bounded(4)) {
            case 0: typed = 0; break;
            case 1: typed = in > 1 ? 1 + random.bounded(int(in - 1)) : 0; break;
            case 2: typed = in; break;
            default: typed = in + 1 + random.bounded(400); break;
            }
            const std::optional<qint64> refundAsked =
                random.bounded(2) == 0 ? std::optional<qint64>() : std::optional<qint64>(random.bounded(1200));

            // The model's tax and unpaid invoices from the books as they stand now.
            qint64 output = 0, input = 0, unpaidVat = 0;
            for (const Invoice &i : std::as_const(books)) {
                if (i.date < p.from || i.date > p.to) continue;
                (i.sale() ? output : input) += i.vat();
                if (i.unpaid()) unpaidVat += i.vat();
            }
            const qint64 tax = thousands(output) - thousands(input);
            const qint64 deduction = carried && typed > *carried ? *carried : typed;
            const qint64 unpaid = collect && tax - deduction < 0 ? thousands(unpaidVat) : 0;
            const Figures model = settleModel(tax, carried, collect ? thousands(unpaidVat) : 0, deduction, refundAsked.value_or(0));

            ListRun list(f, periodParameters(p, collect, p.to.addDays(20)), typed, refundAsked.value_or(0));
            const TVatListRun &run = list.run;
            const DialogUse &use = list.use;
            QVERIFY2(list.go() == TListRunOutcome::Printed, qPrintable(at + u' ' + run.ErrorText));
            QVERIFY2(run.State.Settlement[1] == tax, qPrintable(at + QStringLiteral(": tax %1, model %2").arg(run.State.Settlement[1]).arg(tax)));
            QVERIFY2(run.State.Settlement[4] == -unpaid, qPrintable(at));
            // A deduction above a claim carried in is refused, naming the most it may be.
            const bool refused = carried && typed > *carried;
            QVERIFY2(use.said.size() == (refused ? 1 : 0), qPrintable(at + u' ' + use.said.join(u'|')));
            if (refused)
                QVERIFY2(use.said.first().contains(QStringLiteral("legfeljebb %1 lehet").arg(*carried)), qPrintable(at));
            QVERIFY2(use.warning == (tax - deduction < 0 && !collect), qPrintable(at));
            const QList<qint64> got = returnFigures(run.State);
            QVERIFY2(got == model.rows(),
                     qPrintable(at + QStringLiteral(": tax %1, in %2, unpaid %3, typed %4, refund %5: got %6, model %7")
                                         .arg(tax)
                                         .arg(carried ? QString::number(*carried) : QStringLiteral("none"))
                                         .arg(thousands(unpaidVat))
                                         .arg(typed)
                                         .arg(refundAsked.value_or(0))
                                         .arg(QString::number(got[0]) + u'/' + QString::number(got[1]) + u'/'
                                              + QString::number(got[2]) + u'/' + QString::number(got[3]))
                                         .arg(QString::number(model.deduction) + u'/' + QString::number(model.toPay) + u'/'
                                              + QString::number(model.refund) + u'/' + QString::number(model.carried))));

            TAFAListaParameter params = list.data.AFALista;
            params.ATADAS = true;
            params.ATADASUTVONAL = out.path();
            QString error;
            TSubmissionResult written;
            QVERIFY2(FinishVatListWithSubmission(params, run, f.db(), company, false, &error, &written, map)
                         == TVatListFinish::Registered,
                     qPrintable(at + u' ' + error));
            QVERIFY2(written.Written, qPrintable(written.Error));
            QFile file(written.FileName);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
            QList<qint64> submitted;
            for (const char *code : {"40", "80", "81", "82"})
                submitted << submittedValue(lines, run.State.ReturnRows, QString::fromLatin1(code));
            QVERIFY2(submitted == model.rows(), qPrintable(at + QStringLiteral(": submission file")));

            const std::optional<TKeszAFAListaRecord> row = registerRowOf(f, p.from);
            QVERIFY(row);
            QVERIFY2((QList<qint64>{row->BEVOSSZ, row->ATVBE, row->VISSZAIG, row->ATVKOV, row->KIFIZETLEN})
                         == (QList<qint64>{model.deduction, carried.value_or(model.deduction), model.refund, model.carried,
                                           collect ? thousands(unpaidVat) : 0}),
                     qPrintable(at + QStringLiteral(": register row")));
            filed << Filed{model, collect ? unpaidVat : 0};
            carried = model.carried;
            QVERIFY2(changeBooks(), qPrintable(at + QStringLiteral(": a change of the books")));
        }

        // Reprinted at the end, whatever happened in the books since: as filed.
        for (int r = 0; r < returns; ++r) {
            const QString at = where + QStringLiteral(", reprint of return %1").arg(r + 1);
            const std::optional<TKeszAFAListaRecord> row = registerRowOf(f, periods[r].from);
            QVERIFY(row);
            const Reprint again = reprintRow(f, *row);
            QVERIFY2(again.error.isEmpty(), qPrintable(at + u' ' + again.error));
            QVERIFY2(again.figures == filed[r].figures.rows(), qPrintable(at));
            QVERIFY2(again.unpaidVat == filed[r].unpaidVat, qPrintable(at));
        }
    }
}

// The three histories, each worked by hand on the fixture's quarter (16 thousand of tax: 16 200
// + ... as the VAT list's tests work it) or on one purchase of its own:
// - "earlier return carried 0": Q4 2024 carried 0 forward; 50 typed as deduction is refused
//   ("legfeljebb 0 lehet"), nothing registered; 0 typed files 0 / 16 / 0 / 0.
// - "payment deleted after filing": Q1 collects its unpaid supplier invoices (SZ0001 16 200 and
//   SZ0003 4 000 of VAT; SZ0001 paid by an April payment): unpaid 4 thousand; 379 carried in
//   and deducted against 16: 363 to settle back, 363 - 4 = 359 refundable and asked; 363 - 359
//   = 4 carried. The April payment deleted, the reprint still shows 379 / 0 / 359 / 4 and lists
//   4 000 Ft of unpaid VAT (today's books would give 20 thousand unpaid, 343 refundable).
// - "older register row": Q4 2024 carried 363; Q1 deducted nothing and paid its 16: filed
//   0 / 16 / 0 / 363. Its row as the older register kept it (deduction, refund and claim in
//   0, no whole-settlement mark) reprints 0 / 16 / 0 / 363: 363 in and 363 carried forward,
//   so nothing was deducted.
void TestVatReturnChains::filedHistories_data()
{
    QTest::addColumn<int>("history");
    QTest::newRow("earlier return carried 0") << 0;
    QTest::newRow("payment deleted after filing") << 1;
    QTest::newRow("older register row") << 2;
    QTest::newRow("collected before the register kept the list") << 3;
}

void TestVatReturnChains::filedHistories()
{
    QFETCH(int, history);
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(vatfixture::store(f));
    const Period q4{QDate(2024, 10, 1), QDate(2024, 12, 31)};
    const Period q1{vatfixture::QuarterFrom, vatfixture::QuarterTo};
    QVERIFY(registerEarlier(f, q4, history == 0 ? 0 : history == 1 || history == 3 ? 379 : 363));
    const bool collect = history == 1 || history == 3;
    if (collect) {
        const Invoice sz0001{QStringLiteral("SZ"), QStringLiteral("SZ0001"), QDate(2025, 1, 15), 60000};
        QVERIFY(storePayment(f, sz0001, QStringLiteral("BP001"), QDate(2025, 4, 5), 76200));
    }
    auto run = [&](qint64 typed, std::optional<qint64> refund, DialogUse &use, QString &error) {
        ListRun r(f, periodParameters(q1, collect, QDate(2025, 4, 20)), typed, refund);
        const bool filed = r.go() == TListRunOutcome::Printed && r.finish(f, error) == TVatListFinish::Registered;
        use = r.use;
        return filed ? returnFigures(r.run.State) : QList<qint64>{};
    };
    DialogUse use;
    QString error;
    if (history == 0) {
        QCOMPARE(run(50, std::nullopt, use, error), (QList<qint64>{0, 16, 0, 0}));
        QCOMPARE(use.said.size(), qsizetype(1));
        QVERIFY2(use.said.first().contains(QStringLiteral("legfeljebb 0 lehet")), qPrintable(use.said.first()));
        const TKeszAFAListaRecord row = *registerRowOf(f, q1.from);
        QCOMPARE((QList<qint64>{row.BEVOSSZ, row.ATVBE, row.VISSZAIG, row.ATVKOV}), (QList<qint64>{0, 0, 0, 0}));
        QCOMPARE(reprintRow(f, row).figures, (QList<qint64>{0, 16, 0, 0}));
        return;
    }
    if (history == 1) {
        QCOMPARE(run(379, 359, use, error), (QList<qint64>{379, 0, 359, 4}));
        // April is not filed: the payment goes without a question.
        QVERIFY(deleteVoucher(f, 2025, QStringLiteral("B"), QStringLiteral("BP001")));
        QCOMPARE(f.seam.messages.size(), qsizetype(0));
        const Reprint again = reprintRow(f, *registerRowOf(f, q1.from));
        QVERIFY2(again.error.isEmpty(), qPrintable(again.error));
        QCOMPARE(again.figures, (QList<qint64>{379, 0, 359, 4}));
        QCOMPARE(again.unpaidVat, qint64(4000));
        // The kept list goes with its return when that is released.
        const TKeszAFAListaRecord row = *registerRowOf(f, q1.from);
        const QString kept = FinishedVatListPath(FiledUnpaidFileName(row.FILENEV));
        QVERIFY(QFile::exists(kept));
        // A kept list that no longer gives the row's total is refused by name, nothing printed.
        QVERIFY(SaveUnpaidInvoices(kept, {}, &error));
        const Reprint damaged = reprintRow(f, row);
        QVERIFY2(damaged.error.contains(FiledUnpaidFileName(row.FILENEV)), qPrintable(damaged.error));
        QVERIFY(damaged.figures.isEmpty());
        QCOMPARE(ReleaseFinishedVatList(f.db(), row, &error), TVatListRelease::Released);
        QVERIFY(!QFile::exists(kept));
        QVERIFY(!QFile::exists(FinishedVatListPath(row.FILENEV)));
        return;
    }
    if (history == 3) {
        QCOMPARE(run(379, 359, use, error), (QList<qint64>{379, 0, 359, 4}));
        QVERIFY(deleteVoucher(f, 2025, QStringLiteral("B"), QStringLiteral("BP001")));
        // The row as the register kept it before the list: no list, no total, no digests.
        QVERIFY(f.db().exec(QStringLiteral("UPDATE main.KeszAFAListak SET KIFTAROL=0, KIFIZETLEN=0, MASKIV='', KIFKIV='' "
                                           "WHERE ISZAK_TOL=?"),
                            {mv::dateToDbText(q1.from)}));
        // Today's books give 20 thousand unpaid (SZ0001's payment is gone): that would cap the
        // refund at 363 - 20 = 343. The reprint keeps the filed 359 / 4 and lists no invoices,
        // saying plainly that the ones collected then are not known.
        const Reprint again = reprintRow(f, *registerRowOf(f, q1.from));
        QVERIFY2(again.error.isEmpty(), qPrintable(again.error));
        QCOMPARE(again.figures, (QList<qint64>{379, 0, 359, 4}));
        QCOMPARE(again.unpaidVat, qint64(0));
        QVERIFY2(again.notice.contains(QStringLiteral("nem ismertek")), qPrintable(again.notice));
        return;
    }
    QCOMPARE(run(0, std::nullopt, use, error), (QList<qint64>{0, 16, 0, 363}));
    QVERIFY(reprintRow(f, *registerRowOf(f, q1.from)).notice.isEmpty());
    // The columns' defaults, as the upgrade adds them to a row of the older register.
    QVERIFY(f.db().exec(QStringLiteral("UPDATE main.KeszAFAListak SET BEVOSSZ=0, VISSZAIG=0, ATVBE=0, ELSZAMOL=0, KIFTAROL=0 "
                                       "WHERE ISZAK_TOL=?"),
                        {mv::dateToDbText(q1.from)}));
    QCOMPARE(reprintRow(f, *registerRowOf(f, q1.from)).figures, (QList<qint64>{0, 16, 0, 363}));
}

// What another user may leave in the company's VAT lists folder in place of a filed return's
// copy or of its kept unpaid supplier invoices: the reprint refuses it by name and prints
// nothing. Q1 filed as in "payment deleted after filing" (379 / 0 / 359 / 4; the kept list
// holds SZ0003's lines, 4 000 Ft of VAT). The edits keep each file well formed and its VAT in the
// same thousands (4 000 -> 4 400 Ft; a VAT line's net +1 Ft), so only the bytes tell them.
void TestVatReturnChains::plantedCopies_data()
{
    QTest::addColumn<bool>("keptList");   // the unpaid invoices' list, or the copy of the lines
    QTest::addColumn<QString>("plant");
    for (bool kept : {false, true})
        for (const char *plant : {"link to the same bytes", "fifo", "cut at a line", "edited within its thousands",
                                  "folder missing", "folder a link"})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(kept ? "kept list" : "copy", plant))) << kept << QString::fromLatin1(plant);
}

void TestVatReturnChains::plantedCopies()
{
    QFETCH(bool, keptList);
    QFETCH(QString, plant);
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(storeQ1AfterQ4Carrying379(f));
    const Period q1{vatfixture::QuarterFrom, vatfixture::QuarterTo};
    ListRun r(f, periodParameters(q1, true, QDate(2025, 4, 20)), 379, 359);
    QCOMPARE(r.go(), TListRunOutcome::Printed);
    QString error;
    QCOMPARE(r.finish(f, error), TVatListFinish::Registered);
    const TKeszAFAListaRecord row = *registerRowOf(f, q1.from);
    QCOMPARE(reprintRow(f, row).figures, (QList<qint64>{379, 0, 359, 4}));

    const QString name = keptList ? FiledUnpaidFileName(row.FILENEV) : row.FILENEV.trimmed();
    const QString path = FinishedVatListPath(name);
    const QString folder = FinishedVatListFolder();
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const QString moved = elsewhere.filePath(QStringLiteral("AFAListak"));
    if (plant == QLatin1String("link to the same bytes")) {
        QVERIFY(QFile::copy(path, elsewhere.filePath(name)));
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::link(elsewhere.filePath(name), path));
    } else if (plant == QLatin1String("fifo")) {
        QVERIFY(QFile::remove(path));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (plant == QLatin1String("cut at a line")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        // The last line goes (the kept list's one invoice, the copy's last VAT line).
        bytes.chop(1);
        bytes = bytes.left(bytes.lastIndexOf('\n') + 1);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    } else if (plant == QLatin1String("edited within its thousands")) {
        if (keptList) {
            QList<TUnpaidInvoice> kept;
            QVERIFY(LoadUnpaidInvoices(path, kept, &error));
            QVERIFY(!kept.isEmpty());
            kept[0].AFAOSSZEG += 400;
            kept[0].BRUTTO += 400;
            QVERIFY(SaveUnpaidInvoices(path, kept, &error));
        } else {
            QList<TVatListRow> lines;
            QVERIFY(LoadVatListRows(path, lines, &error));
            lines.last().NETTO += Money::fromInt(1);
            QVERIFY(SaveVatListRows(path, lines, &error));
        }
    } else if (plant == QLatin1String("folder missing")) {
        QVERIFY(QDir(folder).rename(folder, moved));
    } else {
        QVERIFY(QDir(folder).rename(folder, moved));
        QVERIFY(QFile::link(moved, QDir::cleanPath(folder)));
    }
    const Reprint again = reprintRow(f, row);
    QVERIFY2(again.figures.isEmpty(), qPrintable(plant));
    QVERIFY2(again.error.contains(plant.startsWith(QLatin1String("folder")) ? QStringLiteral("AFAListak") : name),
             qPrintable(again.error));
}

// A pipe or a folder standing where the copy or the kept list is to be written: the return is
// refused naming the place before anything is written (no register row, no voucher closed),
// never registered and then told as failed.
void TestVatReturnChains::plantedBeforeFiling_data()
{
    QTest::addColumn<bool>("keptList");
    QTest::addColumn<bool>("fifo");
    for (bool kept : {false, true})
        for (bool fifo : {true, false})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(kept ? "kept list" : "copy", fifo ? "fifo" : "folder")))
                << kept << fifo;
}

void TestVatReturnChains::plantedBeforeFiling()
{
    QFETCH(bool, keptList);
    QFETCH(bool, fifo);
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(vatfixture::store(f));
    const Period q1{vatfixture::QuarterFrom, vatfixture::QuarterTo};
    const QString copy = FinishedVatListFileName(q1.from, q1.to);
    const QString name = keptList ? FiledUnpaidFileName(copy) : copy;
    QVERIFY(QDir().mkpath(FinishedVatListFolder()));
    const QString path = FinishedVatListPath(name);
    if (fifo)
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(QDir().mkpath(path));
    ListRun r(f, periodParameters(q1, true, QDate(2025, 4, 20)), 0);
    QCOMPARE(r.go(), TListRunOutcome::Printed);
    QString error;
    QCOMPARE(r.finish(f, error), TVatListFinish::Failed);
    QVERIFY2(error.contains(name), qPrintable(error));
    QVERIFY(!registerRowOf(f, q1.from));
    QCOMPARE(f.db().scalar(QStringLiteral("SELECT count(*) FROM main.BizonylatFej WHERE AFAZARAS<>'1980-01-01'")).toLongLong(),
             qint64(0));
}

// Two desks, one the return before the other's: desk B runs its return against the claim
// carried in that it reads then; desk A files (or replaces) the return before it meanwhile.
// B's settlement was made against a claim that is no longer the one carried in, so B files
// nothing and says so, naming both figures; made again, it takes A's.
// "none -> 0": no earlier return, B states a claim of 500 by typing it (to pay 0, 484
// carried); A files Q4 carrying 0. "363 -> 100": Q4 carried 363, B deducts 363 (16 of tax,
// 347 carried); A replaces Q4 carrying 100.
void TestVatReturnChains::claimChangedOnAnotherDesk_data()
{
    QTest::addColumn<bool>("earlier");
    QTest::addColumn<qint64>("typed");
    QTest::addColumn<qint64>("filedMeanwhile");
    QTest::addColumn<QString>("said");
    QTest::newRow("none -> 0") << false << qint64(500) << qint64(0) << QStringLiteral("nincs korábbi bevallás helyett most 0");
    QTest::newRow("363 -> 100") << true << qint64(363) << qint64(100)
                                << QStringLiteral("363 ezer Ft a(z) 2024.10.01. - 2024.12.31. időszak bevallásából helyett most "
                                                  "100 ezer Ft");
    // Q4 released meanwhile, Q3 before it carrying as much (-1): the same figure from another
    // return.
    QTest::newRow("Q4 released, Q3 carrying 363")
        << true << qint64(363) << qint64(-1)
        << QStringLiteral("363 ezer Ft a(z) 2024.10.01. - 2024.12.31. időszak bevallásából helyett most 363 ezer Ft a(z) "
                          "2024.07.01. - 2024.09.30. időszak bevallásából");
}

void TestVatReturnChains::claimChangedOnAnotherDesk()
{
    QFETCH(bool, earlier);
    QFETCH(qint64, typed);
    QFETCH(qint64, filedMeanwhile);
    QFETCH(QString, said);
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(vatfixture::store(f));
    const Period q4{QDate(2024, 10, 1), QDate(2024, 12, 31)};
    const Period q1{vatfixture::QuarterFrom, vatfixture::QuarterTo};
    if (earlier) QVERIFY(registerEarlier(f, q4, 363));
    const TAFAListaParameter p = periodParameters(q1, false, QDate(2025, 4, 20));
    ListRun b(f, p, typed, 0);
    QCOMPARE(b.go(), TListRunOutcome::Printed);
    QCOMPARE(returnFigures(b.run.State), earlier ? (QList<qint64>{363, 0, 0, 347}) : (QList<qint64>{500, 0, 0, 484}));
    // Desk A, meanwhile.
    if (filedMeanwhile < 0) {
        QVERIFY(registerEarlier(f, {QDate(2024, 7, 1), QDate(2024, 9, 30)}, 363));
        QVERIFY(f.db().exec(QStringLiteral("DELETE FROM main.KeszAFAListak WHERE ISZAK_TOL=?"), {mv::dateToDbText(q4.from)}));
        filedMeanwhile = 363;
    } else if (earlier)
        QVERIFY(f.db().exec(QStringLiteral("UPDATE main.KeszAFAListak SET ATVKOV=? WHERE ISZAK_TOL=?"),
                            {filedMeanwhile, mv::dateToDbText(q4.from)}));
    else
        QVERIFY(registerEarlier(f, q4, filedMeanwhile));
    QString error;
    QCOMPARE(b.finish(f, error), TVatListFinish::Failed);
    QVERIFY2(error.contains(said), qPrintable(error));
    QVERIFY(!registerRowOf(f, q1.from));
    QCOMPARE(f.db().scalar(QStringLiteral("SELECT count(*) FROM main.BizonylatFej WHERE AFAZARAS<>'1980-01-01'")).toLongLong(),
             qint64(0));
    QVERIFY(!QFile::exists(FinishedVatListPath(FinishedVatListFileName(q1.from, q1.to))));
    // Made again, against the claim that stands now: 100 deducts 16 and carries 84, 363 carries
    // 347; a carried 0 leaves nothing to deduct, so 16 is paid.
    ListRun again(f, p, filedMeanwhile, 0);
    QCOMPARE(again.go(), TListRunOutcome::Printed);
    QCOMPARE(again.finish(f, error), TVatListFinish::Registered);
    QCOMPARE(returnFigures(again.run.State), filedMeanwhile == 363 ? (QList<qint64>{363, 0, 0, 347})
                                             : filedMeanwhile   ? (QList<qint64>{100, 0, 0, 84})
                                                                : (QList<qint64>{0, 16, 0, 0}));
}

// Returns filed out of the order of their periods: with Q4 2024 carrying 363 and Q1 2025 not
// filed, a Q2 return would deduct the 363 and a Q1 return made afterwards would deduct it
// again. Before the run the user is asked, naming the periods; a return in order is not.
void TestVatReturnChains::returnsOutOfOrder_data()
{
    // First days of the quarters filed (final; a day 2 stands for day 1 of an informative list).
    QTest::addColumn<QList<QDate>>("filed");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<int>("months");
    QTest::addColumn<QStringList>("named");         // empty: no question
    QTest::newRow("no earlier return") << QList<QDate>{} << QDate(2025, 4, 1) << 3 << QStringList{};
    QTest::newRow("the quarter before") << QList<QDate>{QDate(2025, 1, 1)} << QDate(2025, 4, 1) << 3 << QStringList{};
    QTest::newRow("a month after a quarter") << QList<QDate>{QDate(2025, 1, 1)} << QDate(2025, 4, 1) << 1 << QStringList{};
    QTest::newRow("a quarter skipped") << QList<QDate>{QDate(2024, 10, 1)} << QDate(2025, 4, 1) << 3
                                       << QStringList{"2024.10.01. - 2024.12.31.", "2025.01.01. - 2025.03.31. időszakra nincs"};
    QTest::newRow("a later quarter filed") << QList<QDate>{QDate(2024, 10, 1), QDate(2025, 4, 1)} << QDate(2025, 1, 1) << 3
                                           << QStringList{"2025.04.01. - 2025.06.30. (Normál végleges lista"};
    QTest::newRow("the quarter before informative") << QList<QDate>{QDate(2025, 1, 2)} << QDate(2025, 4, 1) << 3
                                                    << QStringList{"2025.01.01. - 2025.03.31.) listája tájékoztató"};
    QTest::newRow("both") << QList<QDate>{QDate(2024, 7, 1), QDate(2025, 7, 1)} << QDate(2025, 1, 1) << 3
                          << QStringList{"2024.10.01. - 2024.12.31. időszakra nincs", "2025.07.01. - 2025.09.30."};
}

void TestVatReturnChains::returnsOutOfOrder()
{
    QFETCH(QList<QDate>, filed);
    QFETCH(QDate, from);
    QFETCH(int, months);
    QFETCH(QStringList, named);
    VoucherFixture f;
    QVERIFY(f.opened);
    for (const QDate &d : filed) {
        const QDate first(d.year(), d.month(), 1);
        QVERIFY(registerEarlier(f, {first, first.addMonths(3).addDays(-1)}, 363));
        if (d.day() == 2)
            QVERIFY(f.db().exec(QStringLiteral("UPDATE main.KeszAFAListak SET BEVTIP=0 WHERE ISZAK_TOL=?"),
                                {mv::dateToDbText(first)}));
    }
    const QString question = VatReturnChainQuestion(f.db(), periodParameters({from, from.addMonths(months).addDays(-1)}, false,
                                                                             from.addMonths(months).addDays(20)));
    QCOMPARE(question.isEmpty(), named.isEmpty());
    for (const QString &n : named) QVERIFY2(question.contains(n), qPrintable(question));
}

// The register row a release, a replacement or a reprint was decided on is read again when it
// is done, and every column of it must stand as the user saw it: another desk filing the return
// again with other figures or other kept files meanwhile stops it, nothing written, and the
// message names the column with both values. Q1 filed as in "payment deleted after filing"
// (379 carried in and deducted against 16: 363 to settle back, 4 unpaid, 359 refunded, 4
// carried; both files kept with their checksums). Each row changes one column on desk B, so it
// proves that column is compared on its own (a filing anew can leave every older column alike:
// 379 carried in with 300 refunded and 400 with 321 refunded both carry 379 - 16 - 300 =
// 400 - 16 - 321 = 63 forward): the refund, the claim carried in, the unpaid invoices' VAT, a
// copy or kept list of other bytes, a row of the older register. "released": the reprint of a
// row released on desk B meanwhile.
void TestVatReturnChains::rowChangedOnAnotherDesk_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("said");
    QTest::addColumn<int>("action");   // 0 release, 1 replacement, 2 reprint
    const struct {
        const char *column;
        QVariant value;
        const char *said;
    } changes[] = {
        {"VISSZAIG", 300, "visszaigényelt adó: 359 ezer Ft helyett most 300 ezer Ft"},
        {"ATVBE", 400, "előző bevallásból áthozott követelés: 379 ezer Ft helyett most 400 ezer Ft"},
        {"KIFIZETLEN", 20, "kifizetetlen szállítói számlák áfája: 4 ezer Ft helyett most 20 ezer Ft"},
        {"MASKIV", QString(64, u'a'), "az ÁFA lista mentett másolata más"},
        {"KIFKIV", QString(64, u'b'), "a kifizetetlen szállítói számlák mentett listája más"},
        {"ELSZAMOL", 0, "az elszámolás megőrzése: igen helyett most nem"},
        {"KIFTAROL", 0, "a kifizetetlen szállítói számlák megőrzése: igen helyett most nem"},
    };
    const char *actions[] = {"release", "replacement", "reprint"};
    for (const auto &c : changes)
        for (int a = 0; a < 3; ++a)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(c.column), QLatin1String(actions[a]))))
                << QString::fromLatin1(c.column) << c.value << QString::fromUtf8(c.said) << a;
    QTest::newRow("released, reprint") << QString() << QVariant() << QStringLiteral("feloldották; nem készült újranyomtatás")
                                       << 2;
}

void TestVatReturnChains::rowChangedOnAnotherDesk()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QString, said);
    QFETCH(int, action);
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(storeQ1AfterQ4Carrying379(f));
    const Period q1{vatfixture::QuarterFrom, vatfixture::QuarterTo};
    const TAFAListaParameter p = periodParameters(q1, true, QDate(2025, 4, 20));
    QString error;
    {
        ListRun filing(f, p, 379, 359);
        QCOMPARE(filing.go(), TListRunOutcome::Printed);
        QCOMPARE(filing.finish(f, error), TVatListFinish::Registered);
        QCOMPARE(returnFigures(filing.run.State), (QList<qint64>{379, 0, 359, 4}));
    }
    // The row as the register window shows it, and the question asked on it.
    const TKeszAFAListaRecord seen = *registerRowOf(f, q1.from);
    const QString copy = FinishedVatListPath(seen.FILENEV), kept = FinishedVatListPath(FiledUnpaidFileName(seen.FILENEV));
    // Desk B, meanwhile.
    if (column.isEmpty())
        QCOMPARE(ReleaseFinishedVatList(f.db(), seen, &error), TVatListRelease::Released);
    else
        QVERIFY(f.db().exec(QStringLiteral("UPDATE main.KeszAFAListak SET %1=? WHERE ISZAK_TOL=?").arg(column),
                            {value, mv::dateToDbText(q1.from)}));
    const QList<TKeszAFAListaRecord> registerThen = FinishedVatLists(f.db(), 1);
    auto fileBytes = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray copyThen = fileBytes(copy), keptThen = fileBytes(kept);
    auto closed = [&] {
        return f.db().scalar(QStringLiteral("SELECT group_concat(BIZONYSZAM || '=' || AFAZARAS) FROM (SELECT BIZONYSZAM, "
                                            "AFAZARAS FROM main.BizonylatFej ORDER BY EV, NAPLOJEL, BIZONYSZAM)"))
            .toString();
    };
    const QString closedThen = closed();

    // Desk A goes on with the row it saw.
    error.clear();
    if (action == 0) {
        QCOMPARE(ReleaseFinishedVatList(f.db(), seen, &error), TVatListRelease::Changed);
        QVERIFY2(error.contains(QStringLiteral("nem változott semmi")), qPrintable(error));
    } else if (action == 1) {
        ListRun again(f, p, 379, 359);
        QCOMPARE(again.go(), TListRunOutcome::Printed);
        std::optional<TKeszAFAListaRecord> standing;
        QCOMPARE(again.finish(f, error, seen, &standing), TVatListFinish::FinalExists);
        // Asked again about the row that stands now.
        QVERIFY(standing);
        QCOMPARE(*standing, registerThen.last());
    } else {
        const Reprint reprint = reprintRow(f, seen);
        QCOMPARE(reprint.ready, TFiledReprint::Changed);
        QVERIFY(reprint.figures.isEmpty());
        error = reprint.error;
    }
    QVERIFY2(error.contains(said), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("2025.01.01. - 2025.03.31.")), qPrintable(error));
    // Nothing written: the register, the closings and the kept files as desk B left them.
    QCOMPARE(FinishedVatLists(f.db(), 1), registerThen);
    QCOMPARE(closed(), closedThen);
    QCOMPARE(fileBytes(copy), copyThen);
    QCOMPARE(fileBytes(kept), keptThen);
}

// A return released while a later one rests on it is released without a question; the later
// one's reprint still shows its figures as filed and says when the claim it took in is no
// longer the one the return before it carries forward. By hand: Q4 2024 carries 379; Q1 (16
// of tax) deducts it: 16 - 379 = -363, nothing refunded, 363 carried; Q2 (V0004's 2 700 Ft:
// 3 of tax) deducts 3: to pay 0, 363 - 3 = 360 carried (rows 3 / 0 / 0 / 360, 363 taken in).
// Q1 filed again with 100 refunded carries 363 - 100 = 263. A row of the older register kept
// no deduction and works it out from what the return before carries now: its reprint warns
// when that return was registered after it (its figures are that rule's, not asserted here).
void TestVatReturnChains::chainChangedBeforeAReprint_data()
{
    QTest::addColumn<int>("history");
    QTest::addColumn<bool>("olderRow");   // Q2's row as the older register kept it
    QTest::addColumn<QStringList>("said"); // empty: no notice
    QTest::addColumn<bool>("reprintQ1");   // Q1 reprinted instead of Q2
    QTest::newRow("nothing changed") << 0 << false << QStringList{} << false;
    // Q2 names the return its claim came from, as its row keeps it.
    const QString fromQ1 = QStringLiteral("a(z) 2025.01.01. - 2025.03.31. időszak bevallásából áthozott 363 ezer Ft követeléssel");
    const QString fromQ4 = QStringLiteral("a(z) 2024.10.01. - 2024.12.31. időszak bevallásából áthozott 379 ezer Ft követeléssel");
    QTest::newRow("Q1 released") << 1 << false
                                 << QStringList{fromQ1, "a(z) 2024.10.01. - 2024.12.31. időszaké (Normál végleges lista",
                                                "most 379 ezer Ft"} << false;
    QTest::newRow("Q1 filed again carrying 263") << 2 << false << QStringList{fromQ1, "most 263 ezer Ft"} << false;
    QTest::newRow("Q1 filed again as before") << 3 << false << QStringList{} << false;
    QTest::newRow("every return before released") << 4 << false
                                                  << QStringList{fromQ1, "most nincs előző bevallás"} << false;
    QTest::newRow("older row, nothing changed") << 0 << true << QStringList{} << false;
    QTest::newRow("older row, Q1 filed again afterwards") << 2 << true
                                                          << QStringList{"nem őrizte meg a levonást", "most 263 ezer Ft",
                                                                         "eltérhet a benyújtottól"} << false;
    // Q1 deducted exactly the 379 it took in from Q4: the two figures alone cannot tell it from a
    // first return that typed its own claim, so only the kept source says that Q4's release
    // changed its chain. Filed with Q4 released first, Q1 is such a first return: nothing to say.
    QTest::newRow("Q1 after Q4 released") << 5 << false << QStringList{fromQ4, "most nincs előző bevallás"} << true;
    // Q3 2024 before Q4 carries the same 379: the figure alone would find nothing changed, the
    // return it came from does.
    QTest::newRow("Q1 after Q4 released, Q3 carrying as much")
        << 8 << false << QStringList{fromQ4, "a(z) 2024.07.01. - 2024.09.30. időszaké", "most 379 ezer Ft"} << true;
    // ... and Q4 filed again carrying as much: the same return, the same claim.
    QTest::newRow("Q1 after Q4 filed again as before") << 9 << false << QStringList{} << true;
    QTest::newRow("Q1 a first return, Q4 released before it") << 6 << false << QStringList{} << true;
    // ... and Q4 filed again afterwards, carrying 250: Q1's claim was typed, never carried in.
    QTest::newRow("Q1 a first return, Q4 filed again after it") << 7 << false
                                                                << QStringList{"első bevallásként megadott 379 ezer Ft követeléssel",
                                                                               "most 250 ezer Ft"}
                                                                << true;
    QTest::newRow("Q2 after Q4 released") << 5 << false << QStringList{} << false;
}

void TestVatReturnChains::chainChangedBeforeAReprint()
{
    QFETCH(int, history);
    QFETCH(bool, olderRow);
    QFETCH(QStringList, said);
    QFETCH(bool, reprintQ1);
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(vatfixture::store(f));
    const Period q4{QDate(2024, 10, 1), QDate(2024, 12, 31)};
    const Period q1{vatfixture::QuarterFrom, vatfixture::QuarterTo};
    const Period q2{QDate(2025, 4, 1), QDate(2025, 6, 30)};
    if (history >= 8) QVERIFY(registerEarlier(f, {QDate(2024, 7, 1), QDate(2024, 9, 30)}, 379));
    QVERIFY(registerEarlier(f, q4, 379));
    QString error;
    auto file = [&](const Period &period, const QDate &submitted, qint64 deduction, qint64 refund) {
        ListRun r(f, periodParameters(period, false, submitted), deduction, refund);
        if (r.go() != TListRunOutcome::Printed || r.finish(f, error) != TVatListFinish::Registered) return QList<qint64>{};
        return returnFigures(r.run.State);
    };
    if (history == 6 || history == 7)
        QCOMPARE(ReleaseFinishedVatList(f.db(), *registerRowOf(f, q4.from), &error), TVatListRelease::Released);
    // Without Q4 the 379 deducted is Q1's own claim: the same figures.
    QCOMPARE(file(q1, QDate(2025, 4, 20), 379, 0), (QList<qint64>{379, 0, 0, 363}));
    QCOMPARE(file(q2, QDate(2025, 7, 20), 3, 0), (QList<qint64>{3, 0, 0, 360}));
    QCOMPARE(registerRowOf(f, q2.from)->ATVBE, 363);
    if (olderRow) {
        // Registered on their submission days, Q2's row without its settlement.
        QVERIFY(f.db().exec(QStringLiteral("UPDATE main.KeszAFAListak SET GEPDAT=BENYUJTDAT WHERE ISZAK_TOL>=?"),
                            {mv::dateToDbText(q1.from)}));
        QVERIFY(f.db().exec(QStringLiteral("UPDATE main.KeszAFAListak SET BEVOSSZ=0, VISSZAIG=0, ATVBE=0, ELSZAMOL=0 "
                                           "WHERE ISZAK_TOL=?"),
                            {mv::dateToDbText(q2.from)}));
    }
    if (history == 5 || history >= 8)
        QCOMPARE(ReleaseFinishedVatList(f.db(), *registerRowOf(f, q4.from), &error), TVatListRelease::Released);
    if (history == 7) QVERIFY(registerEarlier(f, q4, 250));
    if (history == 9) QVERIFY(registerEarlier(f, q4, 379));
    if (history >= 1 && history <= 4) {
        // Released with no question about Q2.
        QCOMPARE(ReleaseFinishedVatList(f.db(), *registerRowOf(f, q1.from), &error), TVatListRelease::Released);
        if (history == 2) QCOMPARE(file(q1, QDate(2025, 8, 5), 379, 100), (QList<qint64>{379, 0, 100, 263}));
        if (history == 3) QCOMPARE(file(q1, QDate(2025, 8, 5), 379, 0), (QList<qint64>{379, 0, 0, 363}));
        if (history == 4)
            QCOMPARE(ReleaseFinishedVatList(f.db(), *registerRowOf(f, q4.from), &error), TVatListRelease::Released);
    }
    const Reprint again = reprintRow(f, *registerRowOf(f, reprintQ1 ? q1.from : q2.from));
    QVERIFY2(again.error.isEmpty(), qPrintable(again.error));
    QCOMPARE(again.ready, TFiledReprint::Ready);
    if (!olderRow) QCOMPARE(again.figures, reprintQ1 ? (QList<qint64>{379, 0, 0, 363}) : (QList<qint64>{3, 0, 0, 360}));
    QCOMPARE(again.notice.isEmpty(), said.isEmpty());
    for (const QString &s : said) QVERIFY2(again.notice.contains(s), qPrintable(again.notice));
}

// Rows filed before the register kept where a claim came from: the upgrade marks a row that
// kept its settlement as taking its claim from an earlier return only when a return before it
// stands that was registered on an earlier day (it stood when the row was filed); a return
// before it registered the same day or later, one of another kind, or none, leaves it unknown.
void TestVatReturnChains::olderRowsLearnTheirClaimsSource_data()
{
    QTest::addColumn<QString>("beforeRegistered");   // empty: no return before it
    QTest::addColumn<QString>("beforeKind");         // AZONOSITO of the return before
    QTest::addColumn<bool>("settled");               // the row kept its settlement
    QTest::addColumn<int>("source");
    QTest::newRow("registered the day before") << "2025-04-19" << "" << true << int(ClaimFromEarlierReturn);
    QTest::newRow("0465, a month before") << "2025-03-20" << "0465" << true << int(ClaimFromEarlierReturn);
    QTest::newRow("registered the same day") << "2025-04-20" << "" << true << 0;
    QTest::newRow("registered afterwards") << "2025-05-02" << "" << true << 0;
    QTest::newRow("no return before") << "" << "" << true << 0;
    QTest::newRow("only a 0460 before") << "2025-04-19" << "0460" << true << 0;
    QTest::newRow("its day not known") << "1980-01-01" << "" << true << 0;
    QTest::newRow("no settlement kept") << "2025-04-19" << "" << false << 0;
}

void TestVatReturnChains::olderRowsLearnTheirClaimsSource()
{
    QFETCH(QString, beforeRegistered);
    QFETCH(QString, beforeKind);
    QFETCH(bool, settled);
    QFETCH(int, source);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Mirovan.db"));
    QString error;
    QVERIFY2(upgrade::createDatabase(path, schema::Location::Company, 14, &error), qPrintable(error));
    mvdata::CompanyDatabase db;
    QVERIFY(db.openOrCreate(path));
    const QString insert = QStringLiteral("INSERT INTO main.KeszAFAListak (ISZAK_TOL, ISZAK_IG, AZONOSITO, GEPDAT, ELSZAMOL, "
                                          "ATVBE, BEVOSSZ, ATVKOV, ATVFORRAS) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0)");
    // Q1 deducted exactly the 379 it took in; Q4 before it carried 379.
    QVERIFY(db.exec(insert, {"2025-01-01", "2025-03-31", "", "2025-04-20", settled ? 1 : 0, 379, 379, 0}));
    if (!beforeRegistered.isEmpty())
        QVERIFY(db.exec(insert, {"2024-10-01", "2024-12-31", beforeKind, beforeRegistered, 1, 0, 0, 379}));
    QVERIFY2(upgrade::migrate(db, QStringLiteral("main"), schema::Location::Company, -1, &error), qPrintable(error));
    QCOMPARE(db.scalar(QStringLiteral("SELECT ATVFORRAS FROM main.KeszAFAListak WHERE ISZAK_TOL='2025-01-01'")).toInt(), source);
    // The return before is never marked: nothing stood before it.
    if (!beforeRegistered.isEmpty())
        QCOMPARE(db.scalar(QStringLiteral("SELECT ATVFORRAS FROM main.KeszAFAListak WHERE ISZAK_TOL='2024-10-01'")).toInt(), 0);
    db.close();
}

QTEST_MAIN(TestVatReturnChains)
#include "tst_vatreturnchains.moc"
