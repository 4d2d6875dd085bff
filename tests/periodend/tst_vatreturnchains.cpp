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

// The reprint of a register row from its copy, PgDn alone in the dialog.
struct Reprint {
    QList<qint64> figures;
    qint64 unpaidVat = -1;
    QString error, notice;
};

Reprint reprintRow(VoucherFixture &f, const TKeszAFAListaRecord &row)
{
    Reprint out;
    TListaData data;
    data.ListKind = KindVatList;
    data.AFALista = ParametersOfFinishedList(row);
    TVatListRun reprint(data, f.db());
    reprint.ShowProgressWindow = false;
    if (!LoadVatListRows(FinishedVatListPath(row.FILENEV), reprint.Rows, &out.error, row.MASKIV)) return out;
    reprint.UseSavedRows = true;
    if (!TakeFiledSettlement(reprint, row, &out.error, &out.notice)) return out;
    reprint.Settle = [&](TVatSettlementAmounts &a, const TVatListState &state) {
        DialogUse pgDn;
        return useDialog(a, state, row.SZGYUJT, pgDn, f.seam);
    };
    if (reprint.Run() != TListRunOutcome::Printed) {
        out.error = reprint.ErrorText.isEmpty() ? QStringLiteral("a reprint not printed") : reprint.ErrorText;
        return out;
    }
    out.figures = returnFigures(reprint.State);
    out.unpaidVat = reprint.State.UnpaidVat;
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

            TListaData data;
            data.ListKind = KindVatList;
            data.AFALista = periodParameters(p, collect, p.to.addDays(20));
            TVatListRun run(data, f.db());
            run.ShowProgressWindow = false;
            DialogUse use;
            use.deduction = typed;
            use.refund = refundAsked.value_or(0);
            run.Settle = [&](TVatSettlementAmounts &a, const TVatListState &state) {
                return useDialog(a, state, collect, use, f.seam);
            };
            QVERIFY2(run.Run() == TListRunOutcome::Printed, qPrintable(at + u' ' + run.ErrorText));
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

            TAFAListaParameter params = data.AFALista;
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
        TListaData data;
        data.ListKind = KindVatList;
        data.AFALista = periodParameters(q1, collect, QDate(2025, 4, 20));
        TVatListRun r(data, f.db());
        r.ShowProgressWindow = false;
        use.deduction = typed;
        use.refund = refund;
        r.Settle = [&](TVatSettlementAmounts &a, const TVatListState &state) { return useDialog(a, state, collect, use, f.seam); };
        if (r.Run() != TListRunOutcome::Printed) return QList<qint64>{};
        if (FinishVatList(data.AFALista, r, f.db(), &error) != TVatListFinish::Registered) return QList<qint64>{};
        return returnFigures(r.State);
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
    QVERIFY(vatfixture::store(f));
    const Period q1{vatfixture::QuarterFrom, vatfixture::QuarterTo};
    QVERIFY(registerEarlier(f, {QDate(2024, 10, 1), QDate(2024, 12, 31)}, 379));
    const Invoice sz0001{QStringLiteral("SZ"), QStringLiteral("SZ0001"), QDate(2025, 1, 15), 60000};
    QVERIFY(storePayment(f, sz0001, QStringLiteral("BP001"), QDate(2025, 4, 5), 76200));
    TListaData data;
    data.ListKind = KindVatList;
    data.AFALista = periodParameters(q1, true, QDate(2025, 4, 20));
    TVatListRun r(data, f.db());
    r.ShowProgressWindow = false;
    DialogUse use;
    use.deduction = 379;
    use.refund = 359;
    r.Settle = [&](TVatSettlementAmounts &a, const TVatListState &state) { return useDialog(a, state, true, use, f.seam); };
    QCOMPARE(r.Run(), TListRunOutcome::Printed);
    QString error;
    QCOMPARE(FinishVatList(data.AFALista, r, f.db(), &error), TVatListFinish::Registered);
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
    TListaData data;
    data.ListKind = KindVatList;
    data.AFALista = periodParameters(q1, true, QDate(2025, 4, 20));
    TVatListRun r(data, f.db());
    r.ShowProgressWindow = false;
    DialogUse use;
    use.deduction = 0;
    r.Settle = [&](TVatSettlementAmounts &a, const TVatListState &state) { return useDialog(a, state, true, use, f.seam); };
    QCOMPARE(r.Run(), TListRunOutcome::Printed);
    QString error;
    QCOMPARE(FinishVatList(data.AFALista, r, f.db(), &error), TVatListFinish::Failed);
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
    QTest::newRow("363 -> 100") << true << qint64(363) << qint64(100) << QStringLiteral("363 ezer Ft helyett most 100");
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
    TListaData data;
    data.ListKind = KindVatList;
    data.AFALista = periodParameters(q1, false, QDate(2025, 4, 20));
    TVatListRun b(data, f.db());
    b.ShowProgressWindow = false;
    DialogUse use;
    use.deduction = typed;
    use.refund = 0;
    b.Settle = [&](TVatSettlementAmounts &a, const TVatListState &state) { return useDialog(a, state, false, use, f.seam); };
    QCOMPARE(b.Run(), TListRunOutcome::Printed);
    QCOMPARE(returnFigures(b.State), earlier ? (QList<qint64>{363, 0, 0, 347}) : (QList<qint64>{500, 0, 0, 484}));
    // Desk A, meanwhile.
    if (earlier)
        QVERIFY(f.db().exec(QStringLiteral("UPDATE main.KeszAFAListak SET ATVKOV=? WHERE ISZAK_TOL=?"),
                            {filedMeanwhile, mv::dateToDbText(q4.from)}));
    else
        QVERIFY(registerEarlier(f, q4, filedMeanwhile));
    QString error;
    QCOMPARE(FinishVatList(data.AFALista, b, f.db(), &error), TVatListFinish::Failed);
    QVERIFY2(error.contains(said), qPrintable(error));
    QVERIFY(!registerRowOf(f, q1.from));
    QCOMPARE(f.db().scalar(QStringLiteral("SELECT count(*) FROM main.BizonylatFej WHERE AFAZARAS<>'1980-01-01'")).toLongLong(),
             qint64(0));
    QVERIFY(!QFile::exists(FinishedVatListPath(FinishedVatListFileName(q1.from, q1.to))));
    // Made again, against the claim that stands now: 100 deducts 16 and carries 84; a carried
    // 0 leaves nothing to deduct, so 16 is paid.
    TVatListRun again(data, f.db());
    again.ShowProgressWindow = false;
    DialogUse pgDn;
    pgDn.deduction = filedMeanwhile;
    pgDn.refund = 0;
    again.Settle = [&](TVatSettlementAmounts &a, const TVatListState &state) { return useDialog(a, state, false, pgDn, f.seam); };
    QCOMPARE(again.Run(), TListRunOutcome::Printed);
    QCOMPARE(FinishVatList(data.AFALista, again, f.db(), &error), TVatListFinish::Registered);
    QCOMPARE(returnFigures(again.State), filedMeanwhile ? (QList<qint64>{100, 0, 0, 84}) : (QList<qint64>{0, 16, 0, 0}));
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

QTEST_MAIN(TestVatReturnChains)
#include "tst_vatreturnchains.moc"
