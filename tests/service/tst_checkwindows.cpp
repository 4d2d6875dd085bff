// The service checks as the user runs them (F9 on the check page of the modal service dialog,
// one check ticked) on a year of some thousand vouchers: each shows its window drawn on the
// screen while it works (the long ones the progress window, the others the please-wait
// window; the rate check one progress window per pass), and Esc pressed as the user presses it
// stops a long check that may stop, and no other.
#include "service/checks.h"
#include "service/servicedialog.h"
#include "service/servicetextwindow.h"
#include "shell/progress.h"
#include "shell/ui/progresswindows.h"
#include "reportfixture.h"
#include "screenwatch.h"
#include "showactive.h"
#include "modaldialog.h"

#include <QListWidget>
#include <QPointer>

#include <algorithm>
#include <QtTest>

using namespace service;

class TestCheckWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void eachCheckShowsItsWindow_data();
    void eachCheckShowsItsWindow();
    void escStopsOnlyTheChecksThatMayStop_data();
    void escStopsOnlyTheChecksThatMayStop();
    void theReportIsInFrontAfterTheRunAndAfterTheDialog();

private:
    std::unique_ptr<VoucherFixture> m_company;
    mv::ProgressWindowFactory m_windows;
    mv::ProgressViewFactory *m_previous = nullptr;
    // Runs check `index` from the dialog by keys; the result window's lines.
    QStringList runCheck(int index, ScreenWatch &watch);
};

void TestCheckWindows::initTestCase()
{
    m_company = std::make_unique<VoucherFixture>();
    QVERIFY(m_company->opened);
    QVERIFY(storeVoucher(*m_company, {"VE", "VE1", QDate(2025, 2, 1), {postingLine("521", "454", 1270)}}));
    mvdata::CompanyDatabase &db = m_company->db();
    // One VAT line of 1000 + 270 (27 %) under each voucher.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO main.BizonylatAFAK (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, AFATIPUS, AFA_SZAZ, "
                                   "NETTO, AFAOSSZEG, BRUTTO) VALUES (2025, 'VE', 'VE1', 1, 1, 270000, 10000000, 2700000, 12700000)")));
    // Posted on two leaf accounts of the year's chart, so the account check finds nothing.
    QVERIFY(db.exec(QStringLiteral("UPDATE main.BizonylatTetelek SET TARTOZIK = '59991', KOVETEL = '49991'")));
    QVERIFY(db.exec(QStringLiteral("INSERT INTO main.SzlaTukor (EV, SZAMLASZAM, CSOMOPONT) VALUES (2025, '59991', 0), (2025, '49991', 0)")));
    QVERIFY(copyVoucherRows(db, QStringLiteral("VE1"), 1200));
    m_previous = mv::setProgressViewFactory(&m_windows);
}

void TestCheckWindows::cleanupTestCase()
{
    mv::setProgressViewFactory(m_previous);
    m_company.reset();
}

QStringList TestCheckWindows::runCheck(int index, ScreenWatch &watch)
{
    TExclusiveServiceDlg dialog(m_company->gear, true, true);
    dialog.AskRateParams = [](TRateCheckParams &p) {
        p.Year = 2025;
        p.Journal = QStringLiteral("VE");
        return true;
    };
    dialog.ShowVoucherList = [](const TVoucherList &) {};
    dialog.setWindowModality(Qt::ApplicationModal);   // as the menu runs it
    dialog.show();
    if (!showActive(dialog)) return {QStringLiteral("not active")};
    dialog.SelectAll(false);
    dialog.jobList()->item(index)->setCheckState(Qt::Checked);
    QTest::keyClick(&dialog, Qt::Key_F9);   // to the check page
    if (dialog.jobList()->item(index)->checkState() != Qt::Checked) return {};
    QTest::keyClick(&dialog, Qt::Key_F9);
    Q_UNUSED(watch);
    QStringList lines = dialog.lastResultWindow() ? dialog.lastResultWindow()->lines() : QStringList();
    delete dialog.lastResultWindow();
    return lines;
}

void TestCheckWindows::eachCheckShowsItsWindow_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("windows");   // the windows seen, in order
    const QString wait = QStringLiteral("WaitWindow"), progress = QStringLiteral("ProgressForm");
    // Checks 1-6, 12 and 13 run under the please-wait window, 7, 9, 10, 11, 14 and 15 under the
    // progress window, 8 its three passes under one progress window, 16 one per pass.
    QTest::newRow("01") << 0 << QStringList{wait};
    QTest::newRow("02") << 1 << QStringList{wait};
    QTest::newRow("03") << 2 << QStringList{wait};
    QTest::newRow("04") << 3 << QStringList{wait};
    QTest::newRow("05") << 4 << QStringList{wait};
    QTest::newRow("06") << 5 << QStringList{wait};
    QTest::newRow("07") << 6 << QStringList{progress};
    QTest::newRow("08") << 7 << QStringList{progress};
    QTest::newRow("09") << 8 << QStringList{progress};
    QTest::newRow("10") << 9 << QStringList{progress};
    QTest::newRow("11") << 10 << QStringList{progress};
    QTest::newRow("12") << 11 << QStringList{wait};
    QTest::newRow("13") << 12 << QStringList{wait};
    QTest::newRow("14") << 13 << QStringList{progress};
    QTest::newRow("15") << 14 << QStringList{progress};
    QTest::newRow("16") << 15 << QStringList{progress, progress, progress};
}

void TestCheckWindows::eachCheckShowsItsWindow()
{
    QFETCH(int, index);
    QFETCH(QStringList, windows);
    ScreenWatch watch;
    const QStringList lines = runCheck(index, watch);
    QVERIFY2(!lines.isEmpty(), "the check wrote nothing");
    QStringList seen;
    QStringList shares;
    for (const ScreenWatch::Seen &s : watch.seen) {
        seen << s.window;
        shares << QString::number(s.drawn, 'f', 2);
        QVERIFY2(s.drawn > 0.9, qPrintable(s.window + u' ' + s.text + u' ' + shares.join(u',')));
    }
    if (index == 15) {
        // One window per pass, each with its own text.
        QStringList texts;
        for (const ScreenWatch::Seen &s : watch.seen) texts << s.text;
        QCOMPARE(texts, (QStringList{QStringLiteral("Bizonylat tételek ellenőrzése..."), QStringLiteral("Bizonylat áfák ellenőrzése..."),
                                     QStringLiteral("Bizonylat fej ellenőrzése...")}));
    }
    QCOMPARE(seen, windows);
}

void TestCheckWindows::escStopsOnlyTheChecksThatMayStop_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("closing");   // how the last line of a check that ran to its end ends
    QTest::addColumn<bool>("stops");
    QTest::newRow("07 stops") << 6 << QStringLiteral("Nem volt csomóponti számlára, vagy nem létező számlára könyvelés!") << true;
    QTest::newRow("09 stops") << 8 << QStringLiteral("A fizetendő összegek újraszámítása megtörtént!") << true;
    QTest::newRow("10 stops") << 9 << QStringLiteral("Az ÁFA adatok és a könyvelés összehasonlítása megtörtént!") << true;
    QTest::newRow("11 stops") << 10 << QStringLiteral("  Nem volt hibás ÁFA sor a bizonylatok között!") << true;
    QTest::newRow("14 stops") << 13 << QStringLiteral("A körkörös hivatkozások keresése megtörtént!") << true;
    QTest::newRow("08 goes on") << 7 << QStringLiteral("  Nem volt szükség javításra.") << false;
    QTest::newRow("16 goes on") << 15 << QStringLiteral("db helytelen rekord a bizonylat fejben!") << false;
}

void TestCheckWindows::escStopsOnlyTheChecksThatMayStop()
{
    QFETCH(int, index);
    QFETCH(QString, closing);
    QFETCH(bool, stops);
    auto closed = [&closing](const QStringList &lines) {
        return std::any_of(lines.begin(), lines.end(), [&closing](const QString &l) { return l.endsWith(closing); });
    };
    {
        // Left alone, the check runs to its end on this company.
        ScreenWatch watch;
        QVERIFY(closed(runCheck(index, watch)));
    }
    ScreenWatch watch;
    bool pressed = false;
    watch.onFirstDrawn = [&](QWidget *window) {
        QCOMPARE(window->objectName(), QStringLiteral("ProgressForm"));
        QVERIFY(pressKeyAsUser(Qt::Key_Escape, "Escape", window));
        pressed = true;
    };
    const QStringList lines = runCheck(index, watch);
    QVERIFY2(pressed, "Esc was never pressed: no progress window was seen drawn");
    // Stopped: the check's closing line is missing; gone on: it is there.
    QCOMPARE(closed(lines), !stops);
}

// F9 by keys from the menu's service dialog over the main window: when the run ends the report
// is the active window (in front of the dialog that keeps the company, taking the keys), and
// once the dialog is left it is still there, now the main window's, and active again.
void TestCheckWindows::theReportIsInFrontAfterTheRunAndAfterTheDialog()
{
    QWidget mainWindow;
    mainWindow.setWindowTitle(QStringLiteral("Mirovan"));
    mainWindow.resize(900, 600);
    QVERIFY(showActive(mainWindow));
    QPointer<TSimpleTextChild> report;
    bool frontAfterRun = false;
    ModalAnswer answer = answerModal<TExclusiveServiceDlg>([&](TExclusiveServiceDlg *dlg) {
        if (!settle(dlg)) return;
        dlg->SelectAll(false);
        dlg->jobList()->item(0)->setCheckState(Qt::Checked);
        QTest::keyClick(dlg, Qt::Key_F9);
        report = dlg->lastResultWindow();
        frontAfterRun = report && QTest::qWaitFor([&] { return QApplication::activeWindow() == report; }, 5000);
        // The user goes back to the dialog and leaves it, the report still open.
        if (settle(dlg)) dlg->reject();
    });
    OpenServiceModule(true, &mainWindow, 0);
    QVERIFY(report);
    QVERIFY2(frontAfterRun, qPrintable(QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle() : QStringLiteral("none")));
    QVERIFY(report->lines().contains(QStringLiteral("  Nem volt árva bizonylat!")));
    QCOMPARE(report->parentWidget(), &mainWindow);
    QVERIFY(report->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(report.data()));
    delete report;
}

QTEST_MAIN(TestCheckWindows)
#include "tst_checkwindows.moc"
