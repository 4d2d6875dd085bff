// The voucher browser keeps the voucher the user worked on: F4 opens the voucher under the
// cursor, PgDn through the panels stores it, and the next F4 opens that same voucher again, in a
// short list and in a long one held as a run of rows, in the order of numbers and in the order
// of recording. The keys go as the user presses them: through the window manager when the test
// runs under one.
#include "browserbooks.h"
#include "modaldialog.h"
#include "screenwatch.h"
#include "shell/settings.h"
#include "showactive.h"
#include "vouchers/bizonylatadlg.h"
#include "vouchers/bizonylatfm.h"

#include <QLineEdit>
#include <QTableView>
#include <QtTest>

using namespace vouchers;
using namespace browserbooks;

namespace {

QString currentId(const TBizonylatFM &form) { return form.current() ? id(*form.current()) : QString(); }

// F4 on the browser, then in the invoice dialog `inDialog`; `shown` is the number the dialog
// showed.
void editWithKeys(TBizonylatFM &form, const std::function<void(TBizonylat_A_Dlg *)> &inDialog, QString *shown)
{
    auto answer = answerModal<TBizonylat_A_Dlg>([&](TBizonylat_A_Dlg *dlg) {
        QTRY_VERIFY(dlg->isActiveWindow());
        *shown = dlg->BizonylatSzamView->text();
        inDialog(dlg);
    });
    // The window manager gives the browser back its activation when the dialog closes; the
    // offscreen platform has none to do it.
    if (!underWindowManager()) QVERIFY(activate(&form));
    QTRY_VERIFY(form.isActiveWindow());
    QCOMPARE(QApplication::focusWidget(), form.BizonylatGrid);
    QVERIFY(pressKeyAsUser(Qt::Key_F4, "F4"));
    QTRY_VERIFY_WITH_TIMEOUT(answer.seen(), 60000);
}

} // namespace

class TestBrowserEdit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void editedVoucherStaysCurrent_data()
    {
        QTest::addColumn<int>("count");   // invoices in the books
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("voucher");
        QTest::newRow("short list, by number") << 5 << 1 << "V0003";
        QTest::newRow("short list, by recording") << 5 << 0 << "V0003";
        QTest::newRow("long list, by number") << 150 << 1 << "V0075";
        QTest::newRow("long list, by recording") << 150 << 0 << "V0075";
    }
    void editedVoucherStaysCurrent()
    {
        QFETCH(int, count); QFETCH(int, order); QFETCH(QString, voucher);
        VoucherFixture f;
        QVERIFY(f.opened);
        QVERIFY(addRow(f.db(), QStringLiteral("PartnerTorzs"),
                       {{"PARTNER", "P1"}, {"TELEPHELY", 0}, {"NEV", "Alfa Kft."}, {"FIZETESMOD", 1}}));
        // Invoices of 1,250 (1,000 + 25 % VAT) to P1, recorded in the reverse order of their
        // numbers, so the two orders differ.
        for (int i = 1; i <= count; ++i) {
            const QDate d = QDate(2004, 5, 1).addDays(i % 28);
            const QDate recorded = QDate(2004, 12, 31).addDays(-i);
            QVERIFY(store(f, "V", QStringLiteral("V%1").arg(i, 4, 10, QLatin1Char('0')),
                          {{"3111", "911", 1000, "P1", "", ""}, {"3111", "467", 250, "P1", "", ""}},
                          [&](TBizonylatFejRecord &h) {
                              dates(d, d, recorded, QStringLiteral("SZ-%1").arg(i), 1250)(h);
                              h.FIZETHATAR = d;
                              h.FIZETESMOD = 1;
                              h.PARTNER = QStringLiteral("P1");
                          },
                          1250, 1000));
        }
        QVERIFY(SaveLastVoucher({2004, "V", voucher}));
        TBizonylatFM form(order);
        QVERIFY(showActive(form));
        QVERIFY(currentId(form).startsWith(voucher + u'/'));

        QString first, again;
        editWithKeys(form, [](TBizonylat_A_Dlg *dlg) {
            // Header to the VAT lines, to the postings, store: pressed at once, as a bookkeeper
            // does who knows the way.
            for (int i = 0; i < 3 && dlg->isVisible(); ++i) QVERIFY(pressKeyAsUser(Qt::Key_PageDown, "Next"));
            QTRY_VERIFY_WITH_TIMEOUT(!dlg->isVisible(), 30000);
            QCOMPARE(dlg->ModalResult(), int(mv::mrOk));
        }, &first);
        QCOMPARE(f.seam.messageNumbers(), QList<int>{});
        QCOMPARE(first, voucher);
        QTRY_VERIFY(currentId(form).startsWith(voucher + u'/'));

        editWithKeys(form, [](TBizonylat_A_Dlg *) {}, &again);
        QCOMPARE(again, voucher);
        QVERIFY(currentId(form).startsWith(voucher + u'/'));
    }
};

QTEST_MAIN(TestBrowserEdit)
#include "tst_browseredit.moc"
