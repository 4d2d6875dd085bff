// The service dialog and its launcher: exclusive mode, rights, the check runner and its
// result window.
#include "companyfixture.h"
#include "modaldialog.h"
#include "service/servicedialog.h"
#include "service/servicetextwindow.h"
#include "shell/conversions.h"
#include "shell/progress.h"
#include "showactive.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace mvdata;
using namespace service;

// Drives the service dialog and its launcher against a company that init() opens afresh for each
// test. Some tests go through OpenServiceModule or ShowServiceDialog, which deal with rights and
// the switch to exclusive use; the others build a TExclusiveServiceDlg directly on m_env->gear and
// take the exclusive lock themselves where they need it. Messages end up as numbers in the
// fixture's seam, so a test compares that list, and it queues an answer there before the key that
// raises a question.
class TestServiceDialog : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<CompanyFixture> m_env;

private slots:
    void init()
    {
        // If a check in init() fails, QtTest skips the test function, so the tests may take an
        // open company for granted.
        m_env = std::make_unique<CompanyFixture>();
        QVERIFY2(m_env->ready(), qPrintable(m_env->error));
        QVERIFY(m_env->open());
    }
    void cleanup()
    {
        // Result windows outlive the dialog call that made them, so they are deleted here while
        // the fixture still exists. topLevelWidgets() returns its list by value, so deleting a
        // window does not disturb the loop.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TSimpleTextChild *>(w)) delete w;
        m_env.reset();
    }

    void refusedWhileAnotherUserHasTheCompanyOpen()
    {
        // A second CompanyDatabase on the same two files plays the other user. It is a local of
        // the test, so its lease lasts until the checks at the end have run.
        CompanyDatabase other;
        QVERIFY(other.open(m_env->root.filePath(QStringLiteral("Dat001/Mirovan.db")), m_env->root.filePath(QStringLiteral("Dat000K/Common.db"))));
        QVERIFY(other.leases(QStringLiteral("main"))->start(QStringLiteral("MASIK"), true));
        // The last argument is the wait in milliseconds; 0 makes the refusal come without waiting
        // for the other user to leave.
        OpenServiceModule(false, nullptr, 0);
        QCOMPARE(m_env->seam.messageNumbers(), QList<int>{9004});
        // The company stays usable in shared mode.
        QVERIFY(m_env->gear.isOpen());
        QVERIFY(!m_env->gear.isExclusive());
    }

    // While another user keeps the company, the wait for exclusive use (two waits of WaitMs)
    // shows the progress window saying what it waits for, and Esc there ends it at once: no
    // 9004 after the user's own choice, the company shared as before.
    void waitForExclusiveUseShowsItsWindowAndStopsOnEsc()
    {
        CompanyDatabase other;
        QVERIFY(other.open(m_env->root.filePath(QStringLiteral("Dat001/Mirovan.db")), m_env->root.filePath(QStringLiteral("Dat000K/Common.db"))));
        QVERIFY(other.leases(QStringLiteral("main"))->start(QStringLiteral("MASIK"), true));
        QString shown;
        // The timer has to be armed before OpenServiceModule, which does not return until the wait
        // is over; the lambda runs only if the wait keeps processing events. If no window is up
        // after 200 ms it leaves shown empty, and the check on the text then fails.
        QTimer::singleShot(200, [&shown] {
            TProgressForm *window = ProgressForm();
            if (!window || !window->isVisible()) return;
            shown = window->ProgressLabel.text();
            window->keyPressed(Qt::Key_Escape);
        });
        // Without Esc obeyed this would wait 2 x 20 s and then say 9004.
        OpenServiceModule(false, nullptr, 20000);
        QVERIFY2(shown.contains(QStringLiteral("kizárólagos használatára")), qPrintable(shown));
        QVERIFY(m_env->seam.messageNumbers().isEmpty());
        // Either outcome is accepted once the wait has ended: the progress window is gone, or it
        // exists but is hidden.
        QVERIFY(!ProgressForm() || !ProgressForm()->isVisible());
        QVERIFY(m_env->gear.isOpen());
        QVERIFY(!m_env->gear.isExclusive());
    }

    void refusedWithoutFullRights()
    {
        // UserRightsLevel() returns a reference, so the assignment sets the level the launcher
        // will see. Nobody else holds the company here, so the refusal is the one for rights,
        // 9905, and not 9004.
        UserRightsLevel() = 1;
        OpenServiceModule(true, nullptr, 0);
        QCOMPARE(m_env->seam.messageNumbers(), QList<int>{9905});
        QVERIFY(!m_env->gear.isExclusive());
    }

    void opensExclusiveOnTheCheckPageAndReopensShared()
    {
        int page = -1;
        bool exclusive = false;
        // The launcher owns the dialog, so what is to be checked is copied into locals while the
        // dialog is up. If the callback never ran, page would stay -1 and exclusive false, and the
        // checks below would fail.
        ModalAnswer answer = answerModal<TExclusiveServiceDlg>([&](TExclusiveServiceDlg *dlg) {
            page = dlg->pages()->currentIndex();
            exclusive = m_env->gear.isExclusive();
            dlg->reject();
        });
        ShowServiceDialog(1);
        QCOMPARE(page, int(TExclusiveServiceDlg::Page_ErrorCheck));
        QVERIFY(exclusive);
        QVERIFY(m_env->gear.isOpen());
        QVERIFY(!m_env->gear.isExclusive());
    }

    void reorganisationNeedsTheExclusiveLock()
    {
        // The dialog works on the same gear as the test, so it sees the change to exclusive mode
        // without being rebuilt. The message list keeps the order of the calls: 9802 belongs to
        // the shared one, 9801 to the one under the lock.
        TExclusiveServiceDlg dlg(m_env->gear, true, false, nullptr);
        dlg.ReIndex();   // shared: refused
        QVERIFY(m_env->gear.OpenExclusive(0));
        dlg.ReIndex();
        QCOMPARE(m_env->seam.messageNumbers(), (QList<int>{9802, 9801}));
    }

    void accountReplacementFromThePage()
    {
        // One voucher line debits 311, and 3119 is put into the chart of the same year, so it can
        // be accepted as the new account later on.
        QVERIFY(m_env->gear.database().exec(QStringLiteral(
            "INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, TARTOZIK, KOVETEL) VALUES (2030, 'V', 'B1', 1, '311', '911')")));
        QVERIFY(m_env->gear.database().exec(QStringLiteral(
            "INSERT INTO main.SzlaTukor (EV, SZAMLASZAM) VALUES (2030, '311'), (2030, '3119')")));
        QVERIFY(m_env->gear.OpenExclusive(0));
        TExclusiveServiceDlg dlg(m_env->gear, false, false, nullptr);
        QVERIFY(showActive(dlg));
        // F6 away from the page only shows it.
        QTest::keyClick(&dlg, Qt::Key_F6);
        QCOMPARE(dlg.pages()->currentIndex(), int(TExclusiveServiceDlg::Page_KontirszamCsere));
        dlg.yearEdit()->setText(QStringLiteral("2030"));
        dlg.accountEdit()->setText(QStringLiteral("311"));
        // The year and the account are the filter of the list, so both are filled in before
        // loading; the one row expected is the line inserted above.
        dlg.LoadAccountGrid();
        QCOMPARE(dlg.accountGrid()->rowCount(), 1);
        // Reads the database again on each call, so the checks see what was really stored and not
        // what the grid shows.
        auto stored = [&] {
            return m_env->gear.database().scalar(QStringLiteral("SELECT TARTOZIK FROM main.BizonylatTetelek WHERE BIZONYSZAM='B1'")).toString();
        };
        // A new account missing from the chart: 6007, nothing replaced.
        dlg.newAccountEdit()->setText(QStringLiteral("999"));
        QTest::keyClick(&dlg, Qt::Key_F6);
        QCOMPARE(m_env->seam.messageNumbers(), QList<int>{6007});
        QCOMPARE(stored(), QStringLiteral("311"));
        // Confirmed: the line gets the new account and the result window lists it.
        dlg.newAccountEdit()->setText(QStringLiteral("3119"));
        // The answer must be queued before F6, because question 9704 is raised and answered while
        // the key is being handled.
        m_env->seam.messageAnswers << 6;
        QTest::keyClick(&dlg, Qt::Key_F6);
        // The numbers pile up over the whole test, so the 6007 of the first attempt still stands
        // before 9704.
        QCOMPARE(m_env->seam.messageNumbers(), (QList<int>{6007, 9704}));
        QCOMPARE(stored(), QStringLiteral("3119"));
        QVERIFY(dlg.lastResultWindow());
        QCOMPARE(dlg.lastResultWindow()->windowTitle(), QStringLiteral("A kontírszámok cseréjének eredménye"));
        // The result line is built from year, journal, voucher number and line number of the
        // replaced row.
        QVERIFY(dlg.lastResultWindow()->lines().contains(QStringLiteral("2030 / V / B1 / 1")));
    }

    void checkRunnerWritesIntoTheDaysResultWindow()
    {
        QVERIFY(m_env->gear.OpenExclusive(0));
        TExclusiveServiceDlg dlg(m_env->gear, false, false, nullptr);
        // Qt matches shortcuts only in the active window, so the dialog is shown and activated
        // before the first key is sent.
        QVERIFY(showActive(dlg));
        QCOMPARE(dlg.pages()->currentIndex(), int(TExclusiveServiceDlg::Page_SysInfo));
        // F9 away from the check page only switches to it.
        QTest::keyClick(&dlg, Qt::Key_F9);
        QCOMPARE(dlg.pages()->currentIndex(), int(TExclusiveServiceDlg::Page_ErrorCheck));
        QVERIFY(!dlg.lastResultWindow());
        // The first check and the rate check, whose parameter dialog is cancelled.
        dlg.jobList()->item(0)->setCheckState(Qt::Checked);
        dlg.jobList()->item(RateCheckIndex)->setCheckState(Qt::Checked);
        int asked = 0;
        // The comma expression counts the call and then returns false, which stands for Cancel.
        // Replacing AskRateParams also keeps a real modal dialog from stopping the run.
        dlg.AskRateParams = [&](TRateCheckParams &) { return ++asked, false; };
        QTest::keyClick(&dlg, Qt::Key_F9);
        TSimpleTextChild *window = dlg.lastResultWindow();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("A ") + DateToDottedText(QDate::currentDate()) + QStringLiteral(" napi hibaszűrés eredménye"));
        QCOMPARE(asked, 1);
        const QStringList lines = window->lines();
        // value(1) gives an empty string when the list is too short, so the check fails cleanly
        // where an index would go out of range. The comparison ends at the bracket and leaves what
        // follows it open.
        QVERIFY(lines.value(1).startsWith(QStringLiteral("Hibakeresés: Árva bizonylatok keresése (")));
        QVERIFY(lines.contains(QStringLiteral("  Nem volt árva bizonylat!")));
        // A check cancelled at its parameters leaves no trace in the result, while the other
        // ticked check still reports.
        QVERIFY(!lines.join(u'\n').contains(QStringLiteral("árfolyam")));
        QVERIFY(dlg.isEnabled());
    }
};

// QTEST_MAIN supplies the QApplication that the widgets and topLevelWidgets() need.
QTEST_MAIN(TestServiceDialog)
#include "tst_servicedialog.moc"
