// The voucher browser keeps the voucher the user worked on: F4 opens the voucher under the
// cursor, PgDn through the panels stores it, and the next F4 opens that same voucher again, in a
// short list and in a long one held as a run of rows, in the order of numbers and in the order
// of recording, for an invoice (three panels) and for the vouchers of one panel less (general,
// compensation), through which the hand still presses Page Down three times. The keys go as the
// user presses them: through the window manager when the test runs under one, where the
// Page Down pressed after the store reaches the program only once the dialog has closed.
#include "browserbooks.h"
#include "modaldialog.h"
#include "screenwatch.h"
#include "shell/settings.h"
#include "shell/ui/guiapplication.h"
#include "shell/ui/typeahead.h"
#include "showactive.h"
#include "vouchers/bizonylatadlg.h"
#include "vouchers/bizonylatfm.h"
#include "vouchers/entrydialog.h"

#include <QLineEdit>
#include <QProcess>
#include <QTableView>
#include <QtTest>

using namespace vouchers;
using namespace browserbooks;

namespace {

QString currentId(const TBizonylatFM &form) { return form.current() ? id(*form.current()) : QString(); }

// F4 on the browser, then in the entry dialog `inDialog`; `shown` is the number the dialog
// showed.
void editWithKeys(TBizonylatFM &form, const std::function<void(TEntryDialog *)> &inDialog, QString *shown)
{
    auto answer = answerModal<TEntryDialog>([&](TEntryDialog *dlg) {
        QTRY_VERIFY(dlg->isActiveWindow());
        *shown = dlg->findChild<QLineEdit *>(QStringLiteral("BizonylatSzamView"))->text();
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
        QTest::addColumn<QString>("journal");
        QTest::addColumn<int>("count");   // vouchers in the books
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("voucher");
        QTest::newRow("short list, by number") << "V" << 5 << 1 << "V0003";
        QTest::newRow("short list, by recording") << "V" << 5 << 0 << "V0003";
        QTest::newRow("long list, by number") << "V" << 150 << 1 << "V0075";
        QTest::newRow("long list, by recording") << "V" << 150 << 0 << "V0075";
        QTest::newRow("general, short list") << "VE" << 5 << 1 << "VE0003";
        QTest::newRow("general, long list by recording") << "VE" << 150 << 0 << "VE0075";
        QTest::newRow("compensation, short list") << "K" << 5 << 1 << "K0003";
    }
    void editedVoucherStaysCurrent()
    {
        QFETCH(QString, journal); QFETCH(int, count); QFETCH(int, order); QFETCH(QString, voucher);
        VoucherFixture f;
        QVERIFY(f.opened);
        QVERIFY(addRow(f.db(), QStringLiteral("PartnerTorzs"),
                       {{"PARTNER", "P1"}, {"TELEPHELY", 0}, {"NEV", "Alfa Kft."}, {"FIZETESMOD", 1}}));
        // Invoices of 1,250 (1,000 + 25 % VAT) to P1, general vouchers of 1,000 (bank to
        // revenue) and compensations of 1,000 between P1's accounts, recorded in the reverse
        // order of their numbers, so the two orders differ.
        const bool invoice = journal == u"V";
        const QList<Line> lines = invoice ? QList<Line>{{"3111", "911", 1000, "P1", "", ""}, {"3111", "467", 250, "P1", "", ""}}
                                  : journal == u"K" ? QList<Line>{{"4541", "3111", 1000, "P1", "", ""}}
                                                    : QList<Line>{{"384", "911", 1000, "", "", ""}};
        for (int i = 1; i <= count; ++i) {
            const QDate d = QDate(2004, 5, 1).addDays(i % 28);
            const QDate recorded = QDate(2004, 12, 31).addDays(-i);
            QVERIFY(store(f, journal, journal + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), lines,
                          [&](TBizonylatFejRecord &h) {
                              dates(d, d, recorded, QStringLiteral("SZ-%1").arg(i), invoice ? 1250 : 0)(h);
                              if (!invoice) return;
                              h.FIZETHATAR = d;
                              h.FIZETESMOD = 1;
                              h.PARTNER = QStringLiteral("P1");
                          },
                          invoice ? 1250 : 0, invoice ? 1000 : 0));
        }
        QVERIFY(SaveLastVoucher({2004, journal, voucher}));
        TBizonylatFM form(order);
        QVERIFY(showActive(form));
        QVERIFY(currentId(form).startsWith(voucher + u'/'));

        QString first, again;
        // The hand's presses, one run in a bookkeeper's rhythm (150 ms apart), outlive the dialog:
        // the press after the store reaches the program once the dialog has closed and the
        // list has found the voucher again.
        QProcess hand;
        editWithKeys(form, [&hand](TEntryDialog *dlg) {
            // Header to the VAT lines, to the postings, store: pressed at once, as a bookkeeper
            // does who knows the way (a voucher without VAT lines is stored one press earlier).
            if (underWindowManager()) {
                hand.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("150"),
                                                       QStringLiteral("Next"), QStringLiteral("Next"), QStringLiteral("Next")});
                QVERIFY(hand.waitForStarted());
            } else {
                for (int i = 0; i < 3 && dlg->isVisible(); ++i) QVERIFY(pressKeyAsUser(Qt::Key_PageDown, "Next"));
            }
            QTRY_VERIFY_WITH_TIMEOUT(!dlg->isVisible(), 30000);
            QCOMPARE(dlg->ModalResult(), int(mv::mrOk));
        }, &first);
        if (underWindowManager()) {
            QTRY_VERIFY_WITH_TIMEOUT(hand.state() == QProcess::NotRunning, 30000);
            QCOMPARE(hand.exitCode(), 0);
        }
        QCOMPARE(f.seam.messageNumbers(), QList<int>{});
        QCOMPARE(first, voucher);
        // Every key the hand pressed has been handled.
        mv::TypeAhead::settleInput(30000);
        QTRY_VERIFY(currentId(form).startsWith(voucher + u'/'));

        editWithKeys(form, [](TEntryDialog *) {}, &again);
        QCOMPARE(again, voucher);
        QVERIFY(currentId(form).startsWith(voucher + u'/'));
    }
};

// The program's own application object: the keys pressed by hand pass through it as in the
// program.
int main(int argc, char **argv)
{
    GuiApplication app(argc, argv);
    TestBrowserEdit test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_browseredit.moc"
