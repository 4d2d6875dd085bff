// Esc once a list's printing has begun. A timer presses Esc in the progress window as soon as
// the run has made its first pages (the collection, when the kind has one, is over by then);
// every kind returns cancelled within moments, whichever loop it is in, and keeps no page for
// a preview. The year is large enough that printing it whole takes seconds (the journal of its
// 80,000 lines about two seconds here, the voucher list far longer): a stop that came only at the end of
// a group or of the run would come far too late. The lists only read the year, so one company
// serves every case.
#include "reports/analytics.h"
#include "reports/listkinds.h"
#include "reports/listrun.h"
#include "reports/trialbalance.h"
#include "reports/vatlistrun.h"
#include "shell/progress.h"
#include "reportfixture.h"
#include "vatfixture.h"

#include <QTimer>
#include <QtTest>

#include <memory>

using namespace reports;

namespace {

// A year of journal VE: `copies` vouchers of ten posting lines, five 521/454 and five 454/384.
bool fillYear(VoucherFixture &f, int copies)
{
    ListVoucher v{"VE", "VE1", QDate(2025, 3, 1), {}};
    for (int i = 0; i < 10; ++i)
        v.lines << (i % 2 ? postingLine("454", "384", 1000 + i) : postingLine("521", "454", 2000 + i));
    return storeVoucher(f, v) && copyVoucherRows(f.db(), QStringLiteral("VE1"), copies);
}

// Presses Esc in the progress window (the state the window shows) the first time `begun` holds
// at a round of events; the run lets events run while it works.
class EscOnceBegun {
public:
    explicit EscOnceBegun(std::function<bool()> begun) : m_begun(std::move(begun))
    {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            TProgressForm *window = ProgressForm();
            if (m_pressed || !window || !m_begun()) return;
            m_barWhenPressed = {window->ProgressBar.position(), window->ProgressBar.maximum()};
            window->keyPressed(Qt::Key_Escape);
            m_pressed = true;
        });
        m_timer.start();
    }
    bool pressed() const { return m_pressed; }
    // The bar's position and maximum when Esc was pressed.
    QPair<int, int> barWhenPressed() const { return m_barWhenPressed; }

private:
    std::function<bool()> m_begun;
    QTimer m_timer;
    bool m_pressed = false;
    QPair<int, int> m_barWhenPressed;
};

// The run stopped by Esc pressed once it had pages: cancelled, nothing kept.
template <class Run>
void checkStoppedOncePrinting(Run &run)
{
    EscOnceBegun esc([&run] { return run.Printer.Document.PageCount() > 0; });
    const TListRunOutcome outcome = run.Run();
    QVERIFY2(esc.pressed(), "the run made no page while it let events run");
    QCOMPARE(int(outcome), int(TListRunOutcome::Cancelled));
    QCOMPARE(run.Printer.Document.PageCount(), 0);
    QVERIFY(ProgressCancelFlag());
}

// Customer invoices of one partner on account 311 (a line 311/911 each): the first stored, then
// `copies` copies of it.
bool fillInvoices(VoucherFixture &f, int copies)
{
    TBizonylatTetelRecord line = postingLine("311", "911", 1000);
    line.PARTNER = QStringLiteral("VEVO1");
    return storeVoucher(f, {"V", "V1", QDate(2025, 3, 1), {line}}) && copyVoucherRows(f.db(), QStringLiteral("V1"), copies);
}

// The customer analytics of account 311 over the whole of 2025, voucher by voucher.
TListaData customerAnalytics()
{
    TListaData d;
    d.ListKind = KindPartnerAnalytics;
    d.CompanyName = QStringLiteral("Próba Kft.");
    TVSZAnalitikaParameter &p = d.VSZAnalitika;
    wholeYear(p);
    p.SZAMLASZAM_A = 311;
    p.TIPUS = 2;
    p.MORATORIUMDATUM = QDate(2025, 12, 31);
    return d;
}

} // namespace

class TestListCancel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_year = std::make_unique<VoucherFixture>();
        QVERIFY(m_year->opened);
        QVERIFY(fillYear(*m_year, 8000));
    }
    void cleanupTestCase() { m_year.reset(); }
    void escOncePrinting_data();
    void escOncePrinting();
    void escInVatListOncePrinting();
    void barFillsAgainWhilePrinting();
    void escWhileRowsRead_data();
    void escWhileRowsRead();
    void escWhileAnalyticsRowsCopied();

private:
    std::unique_ptr<VoucherFixture> m_year;
};

void TestListCancel::escOncePrinting_data()
{
    QTest::addColumn<int>("kind");
    // Printed in one pass, one group each: the whole year is one journal, and the card is
    // asked for account 521 alone.
    QTest::newRow("journal") << int(KindJournal);
    QTest::newRow("ledger card") << int(KindLedgerCard);
    // A page of accounts after the walk over the lines: the Esc comes in its last moments.
    QTest::newRow("trial balance") << int(KindTrialBalance);
    // Both passes over the vouchers with their lines, a page each.
    QTest::newRow("voucher list") << int(KindVouchers);
    QTest::newRow("voucher register") << int(KindVoucherRegister);
}

void TestListCancel::escOncePrinting()
{
    QFETCH(int, kind);
    TListaData d = listOf(kind);
    d.Karton.SZAMLASZAM1 = d.Karton.SZAMLASZAM2 = 521;
    d.BizonylatLista.EV = 2025;
    d.EgyeztetBizonylat.EV = 2025;
    if (kind == KindTrialBalance) ResetTrialBalanceParameters(d.FokonyviKivonat, 2025);
    TListRun run(d, m_year->db());
    checkStoppedOncePrinting(run);
}

// The VAT list of the quarter with thousands of invoices more: Esc while its passes print.
void TestListCancel::escInVatListOncePrinting()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(vatfixture::store(f));
    QVERIFY(copyVoucherRows(f.db(), QStringLiteral("V0001"), 3000));
    TListaData d;
    d.ListKind = KindVatList;
    d.CompanyName = QStringLiteral("Próba Kft.");
    d.AFALista = vatfixture::quarter();
    TVatListRun run(d, f.db());
    checkStoppedOncePrinting(run);
}

// The bar shows the printing as a phase of its own: while the lines are collected it moves on
// and starts again, never full, then it starts from empty once more and fills through the
// pages, so it does not stand full while the printing goes on.
void TestListCancel::barFillsAgainWhilePrinting()
{
    TListaData d = listOf(KindJournal);
    TListRun run(d, m_year->db());
    QList<QPair<int, int>> collecting, printing;   // position, maximum
    QTimer look;
    look.setInterval(1);
    QObject::connect(&look, &QTimer::timeout, [&] {
        TProgressForm *window = ProgressForm();
        if (!window) return;
        const QPair<int, int> bar{window->ProgressBar.position(), window->ProgressBar.maximum()};
        (run.Printer.Document.PageCount() > 0 ? printing : collecting) << bar;
    });
    look.start();
    QCOMPARE(int(run.Run()), int(TListRunOutcome::Printed));
    look.stop();
    QVERIFY(!collecting.isEmpty());
    QVERIFY(printing.size() >= 3);
    bool moved = false;
    for (const auto &bar : std::as_const(collecting)) {
        QVERIFY2(bar.first < bar.second, qPrintable(QStringLiteral("%1 of %2").arg(bar.first).arg(bar.second)));
        moved = moved || bar.first > 0;
    }
    QVERIFY(moved);
    // One journal of 8001 vouchers (the first and its 8000 copies) of ten lines: a step for each
    // of the 80,010 lines and one for the journal.
    const int steps = printing.first().second;
    QCOMPARE(steps, 80011);
    QVERIFY2(printing.first().first < steps / 2, qPrintable(QString::number(printing.first().first)));
    for (qsizetype i = 1; i < printing.size(); ++i) QVERIFY(printing[i].first >= printing[i - 1].first);
    QVERIFY(printing.last().first > printing.first().first);
}

void TestListCancel::escWhileRowsRead_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("voucher list") << int(KindVouchers);
    QTest::newRow("customer analytics") << int(KindPartnerAnalytics);
}

// Esc at the first question of the run, which comes while the rows of the year are read into
// memory (80,000 lines of the voucher list take about a second on a large year): the reading
// stops there, and the run keeps no result set. Before, the question came only once every row
// of every result set had been read.
void TestListCancel::escWhileRowsRead()
{
    QFETCH(int, kind);
    VoucherFixture invoices;
    TListaData d;
    mvdata::CompanyDatabase *db = &m_year->db();
    if (kind == KindPartnerAnalytics) {
        QVERIFY(invoices.opened);
        QVERIFY(fillInvoices(invoices, 2000));
        db = &invoices.db();
        d = customerAnalytics();
    } else {
        d = listOf(kind);
        d.BizonylatLista.EV = 2025;
    }
    TListRun run(d, *db);
    run.ShowProgressWindow = false;
    int asked = 0;
    run.Cancelled = [&asked] {
        ++asked;
        return true;
    };
    QCOMPARE(int(run.Run()), int(TListRunOutcome::Cancelled));
    QCOMPARE(asked, 1);
    QVERIFY(!run.Result.ListaQ);
    QVERIFY(run.ErrorText.isEmpty());
    QCOMPARE(run.Printer.Document.PageCount(), 0);
    // The rows are all there when nobody presses Esc.
    TListRun whole(d, *db);
    whole.ShowProgressWindow = false;
    QCOMPARE(int(whole.Run()), int(TListRunOutcome::Printed));
}

// The analytics copies its four result sets into its own rows before it lists a partner:
// asked at every row copied, an Esc halfway through the first stops it with no partner listed.
// Before, the copying went on to the end, and the first question came in the listing, which
// by the same question had listed partners already.
void TestListCancel::escWhileAnalyticsRowsCopied()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    // Partners of their own: the first invoice's copies are given a partner each below.
    QVERIFY(fillInvoices(f, 400));
    for (const char *table : {"BizonylatTetelek", "BizonylatFej"})
        QVERIFY(f.db().exec(QStringLiteral("UPDATE main.%1 SET PARTNER='P' || BIZONYSZAM WHERE EV=2025").arg(QLatin1String(table))));
    QVERIFY(f.db().exec(QStringLiteral("INSERT INTO main.PartnerTorzs (PARTNER, TELEPHELY, NEV) "
                                       "SELECT PARTNER, 0, 'Vevő ' || PARTNER FROM main.BizonylatFej WHERE EV=2025")));
    TListaData d = customerAnalytics();
    TListQueryResult result;
    QVERIFY2(RunListQuery(d, f.db(), result), qPrintable(result.error));
    const int rows = result.ListaQ->recordCount();
    QVERIFY2(rows > 100, qPrintable(QString::number(rows)));
    int asked = 0;
    const auto table = CollectCustomerSupplierAnalytics(d, result, f.db(), 0, [&] { return ++asked >= rows / 2; });
    QVERIFY(table);
    QCOMPARE(table->RowCount(), 0);
    // Without Esc every partner is listed: the 401 invoices, each of its own partner.
    TListQueryResult again;
    QVERIFY(RunListQuery(d, f.db(), again));
    const auto all = CollectCustomerSupplierAnalytics(d, again, f.db(), 0, [] { return false; });
    QVERIFY(all);
    QCOMPARE(all->RowCount(), 401);
}

QTEST_MAIN(TestListCancel)
#include "tst_listcancel.moc"
