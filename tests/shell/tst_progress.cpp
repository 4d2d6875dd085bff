// The progress and please-wait windows: the state callers drive without a display, Esc and the
// cancel flag that long loops poll, and the windows that mirror the state once the GUI is on.
#include "shell/progress.h"
#include "shell/ui/progresswindows.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

QWidget *topLevel(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name) return w;
    return nullptr;
}

// Installs the real windows for one test.
class WindowsOn {
public:
    WindowsOn() { m_previous = mv::setProgressViewFactory(&m_factory); }
    ~WindowsOn()
    {
        CloseProgress();
        ShowWaitWindow(false);
        mv::setProgressViewFactory(m_previous);
    }

private:
    mv::ProgressWindowFactory m_factory;
    mv::ProgressViewFactory *m_previous = nullptr;
};

} // namespace

class TestProgress : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void showSetsTextCaptionAndParts();
    void reuseKeepsBarPosition();
    void recreateGivesFreshWindow();
    void barKeepsPositionInRange();
    void escCancelsUntilNextShow();
    void loopStopsOnEsc();
    void escInTheWindow();
    void windowMirrorsState();
    void longTextShownWhole_data();
    void longTextShownWhole();
    void waitWindow();
    void escInTheWaitWindow_data();
    void escInTheWaitWindow();
};

void TestProgress::init()
{
    CloseProgress();
    ProgressCancelFlag() = false;
}

void TestProgress::cleanup()
{
    CloseProgress();
    ShowWaitWindow(false);
}

void TestProgress::showSetsTextCaptionAndParts()
{
    QVERIFY(!ProgressForm());
    ShowProgress(u"Újraindexelés..."_s, u"Szerviz"_s, true, false, 3);
    TProgressForm *form = ProgressForm();
    QVERIFY(form);
    QVERIFY(form->isVisible());
    QCOMPARE(form->caption(), u"Szerviz"_s);
    QCOMPARE(form->ProgressLabel.text(), u"Újraindexelés..."_s);
    QVERIFY(form->isAnimated());
    QCOMPARE(form->aviKind(), 3);
    QVERIFY(!form->ProgressBar.isVisible());

    // Second-level parts a caller showed are hidden again by the next call.
    form->FirstProgressLabel.setVisible(true);
    form->SecondProgressBar.setVisible(true);
    form->SecondProgressLabel.setVisible(true);
    ShowProgress(u"Tételek"_s, u"Szerviz"_s, false, true);
    QCOMPARE(ProgressForm(), form);
    QVERIFY(!form->FirstProgressLabel.isVisible());
    QVERIFY(!form->SecondProgressBar.isVisible());
    QVERIFY(!form->SecondProgressLabel.isVisible());
    QVERIFY(!form->isAnimated());
    QVERIFY(form->ProgressBar.isVisible());

    CloseProgress();
    QVERIFY(!ProgressForm());
}

void TestProgress::reuseKeepsBarPosition()
{
    ShowProgress(u"a"_s, u"c"_s, false, true);
    ProgressForm()->ProgressBar.setMaximum(50);
    ProgressForm()->ProgressBar.setPosition(20);
    // Bar already visible: its position stays.
    ShowProgress(u"b"_s, u"c2"_s, false, true);
    QCOMPARE(ProgressForm()->ProgressBar.position(), 20);
    QCOMPARE(ProgressForm()->ProgressLabel.text(), u"b"_s);
    QCOMPARE(ProgressForm()->caption(), u"c2"_s);
    // Hidden, then shown again: back to 0.
    ShowProgress(u"b"_s, u"c"_s, false, false);
    QCOMPARE(ProgressForm()->ProgressBar.position(), 20);
    ShowProgress(u"b"_s, u"c"_s, false, true);
    QCOMPARE(ProgressForm()->ProgressBar.position(), 0);
}

void TestProgress::recreateGivesFreshWindow()
{
    ShowProgress(u"a"_s, u"c"_s, false, true);
    ProgressForm()->ProgressBar.setMaximum(10);
    ProgressForm()->ProgressBar.setPosition(7);
    ProgressForm()->FirstProgressLabel.setText(u"first level"_s);
    ShowProgress(u"b"_s, u"c"_s, {.showBar = true, .recreate = true});
    QCOMPARE(ProgressForm()->FirstProgressLabel.text(), QString());
    QVERIFY(ProgressForm()->ProgressBar.isVisible());
    QCOMPARE(ProgressForm()->ProgressBar.position(), 0);
    QCOMPARE(ProgressForm()->ProgressBar.maximum(), 100);
}

void TestProgress::barKeepsPositionInRange()
{
    ShowProgress(u"a"_s, u"c"_s, false, true);
    TProgressBarState &bar = ProgressForm()->ProgressBar;
    bar.setMaximum(5);
    bar.setPosition(9);
    QCOMPARE(bar.position(), 5);
    bar.stepBy(-1); // the report engine takes a record back
    QCOMPARE(bar.position(), 4);
    bar.setPosition(-3);
    QCOMPARE(bar.position(), 0);
    bar.setPosition(5);
    bar.setMaximum(2);
    QCOMPARE(bar.position(), 2);
    bar.setPosition(2);
    bar.stepBy(std::numeric_limits<int>::max());
    QCOMPARE(bar.position(), 2);
}

void TestProgress::escCancelsUntilNextShow()
{
    ShowProgress(u"a"_s, u"c"_s);
    QVERIFY(!ProgressCancelled());
    QVERIFY(!ProgressForm()->keyPressed(Qt::Key_Return));
    QVERIFY(!ProgressCancelled());
    QVERIFY(ProgressForm()->keyPressed(Qt::Key_Escape));
    QVERIFY(ProgressCancelled());
    QVERIFY(ProgressCancelFlag());

    // Updating the visible window does not clear the request.
    ShowProgress(u"b"_s, u"c"_s);
    QVERIFY(ProgressCancelled());

    // After the window is freed the last Esc state stays until the next window is shown.
    CloseProgress();
    QVERIFY(ProgressCancelled());
    ShowProgress(u"c"_s, u"c"_s);
    QVERIFY(!ProgressCancelled());
    QVERIFY(!ProgressCancelFlag());

    // A closed (hidden) window shown again starts uncancelled too.
    ProgressForm()->keyPressed(Qt::Key_Escape);
    ProgressForm()->close();
    QVERIFY(!ProgressForm()->isVisible());
    ShowProgress(u"d"_s, u"c"_s);
    QVERIFY(!ProgressCancelled());
}

void TestProgress::loopStopsOnEsc()
{
    WindowsOn windows;
    ShowProgress(u"Feldolgozás"_s, u"Lista"_s, false, true);
    QWidget *window = topLevel(u"ProgressForm"_s);
    QVERIFY(window);
    ProgressForm()->ProgressBar.setMaximum(1000);

    // The user presses Esc while record 5 is processed; the event is only delivered when the
    // loop lets pending events run, which ProgressCancelled does.
    int stoppedAt = -1;
    for (int record = 0; record < 1000; ++record) {
        ProgressForm()->ProgressBar.setPosition(record);
        if (record == 5)
            QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape,
                                                              Qt::NoModifier));
        if (ProgressCancelled()) {
            stoppedAt = record;
            break;
        }
    }
    QCOMPARE(stoppedAt, 5);
    QVERIFY(ProgressCancelFlag());
}

void TestProgress::escInTheWindow()
{
    WindowsOn windows;
    ShowProgress(u"a"_s, u"c"_s);
    QWidget *window = topLevel(u"ProgressForm"_s);
    QVERIFY(window);
    QTest::keyClick(window, Qt::Key_Space);
    QVERIFY(!ProgressCancelFlag());
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(ProgressCancelFlag());
    QVERIFY(ProgressForm()->cancelled());
}

void TestProgress::windowMirrorsState()
{
    WindowsOn windows;
    ShowProgress(u"Számlák"_s, u"Ellenőrzés"_s, false, true);
    auto *window = qobject_cast<mv::ProgressFormWindow *>(topLevel(u"ProgressForm"_s));
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), u"Ellenőrzés"_s);
    QCOMPARE(window->label()->text(), u"Számlák"_s);
    QVERIFY(!window->bar()->isHidden());
    QVERIFY(window->animation()->isHidden());
    ProgressForm()->ProgressBar.setMaximum(40);
    ProgressForm()->ProgressBar.setPosition(12);
    QCOMPARE(window->bar()->maximum(), 40);
    QCOMPARE(window->bar()->value(), 12);

    ShowProgress(u"Várjon"_s, u"Ellenőrzés"_s, true, false, 1);
    QVERIFY(!window->animation()->isHidden());
    QVERIFY(window->animation()->isRunning());
    QVERIFY(window->bar()->isHidden());
    QCOMPARE(window->height(), 133);
    ShowProgress(u"Várjon"_s, u"Ellenőrzés"_s, false, false);
    QCOMPARE(window->height(), 85);

    ProgressForm()->close();
    QVERIFY(!window->isVisible());
    CloseProgress();
    QVERIFY(!topLevel(u"ProgressForm"_s));
}

// A text of several lines, one of them wrapped at the window's width, gets the height it needs
// (the label is centred, so a short one cuts the first line off at the top).
void TestProgress::longTextShownWhole_data()
{
    QTest::addColumn<bool>("bar");
    QTest::addColumn<bool>("animated");
    QTest::newRow("with the bar") << true << false;
    QTest::newRow("text alone") << false << false;
    QTest::newRow("animated") << false << true;
}

void TestProgress::longTextShownWhole()
{
    QFETCH(bool, bar);
    QFETCH(bool, animated);
    WindowsOn windows;
    // The window is as wide as its title with the program's name after it: the program's own.
    const QString program = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(u"Mirovan"_s);
    ShowProgress(u"120/1200\nA körkörös hivatkozások keresése folyamatban..."_s, u"Folyamat"_s, animated, bar);
    QGuiApplication::setApplicationDisplayName(program);
    auto *window = qobject_cast<mv::ProgressFormWindow *>(topLevel(u"ProgressForm"_s));
    QVERIFY(window);
    QLabel *label = window->label();
    QVERIFY(label->heightForWidth(label->width()) > 3 * label->fontMetrics().lineSpacing() - 2);   // three lines
    QVERIFY2(label->height() >= label->heightForWidth(label->width()),
             qPrintable(u"%1 < %2"_s.arg(label->height()).arg(label->heightForWidth(label->width()))));
    QVERIFY(window->rect().contains(label->geometry()));
    CloseProgress();
}

void TestProgress::waitWindow()
{
    // Closing when none is open does nothing.
    ShowWaitWindow(false);
    QVERIFY(!IsWaitWindowOpen());

    // Headless: only the state.
    ShowWaitWindow(true);
    QVERIFY(IsWaitWindowOpen());
    QVERIFY(!topLevel(u"WaitWindow"_s));
    ShowWaitWindow(false);
    QVERIFY(!IsWaitWindowOpen());

    WindowsOn windows;
    ShowWaitWindow(true);
    QWidget *window = topLevel(u"WaitWindow"_s);
    QVERIFY(window);
    QVERIFY(window->isVisible());
    auto *text = window->findChild<QLabel *>(u"WaitText"_s);
    QVERIFY(text);
    QCOMPARE(text->text(), u"Az adatok feldolgozása folyamatban! Kérem, várjon!"_s);
    // It says that typing waits, and both lines are drawn whole.
    auto *keys = window->findChild<QLabel *>(u"WaitKeys"_s);
    QVERIFY(keys && keys->isVisible());
    QCOMPARE(keys->text(), u"A gépelést a várakozás után folytassa!"_s);
    for (QLabel *line : {text, keys})
        QVERIFY2(line->height() >= line->heightForWidth(line->width()) && window->rect().contains(line->geometry()),
                 qPrintable(line->objectName()));
    ShowWaitWindow(true); // replaces the open one
    const QWidgetList all = QApplication::topLevelWidgets();
    QCOMPARE(std::count_if(all.begin(), all.end(),
                           [](QWidget *w) { return w->objectName() == u"WaitWindow"_s; }),
             1);
    ShowWaitWindow(false);
    QVERIFY(!topLevel(u"WaitWindow"_s));
}

// A please-wait window that stops takes the keyboard and its Esc, which a loop asking at every
// step hears within a second; one that cannot be cut short takes no key and the loop never
// hears of a stop. A window opened again starts unstopped.
void TestProgress::escInTheWaitWindow_data()
{
    QTest::addColumn<bool>("stops");
    QTest::addColumn<QString>("keysLine");
    QTest::newRow("stops on Esc") << true << u"Megszakítás: Esc"_s;
    QTest::newRow("cannot be cut short") << false << u"A gépelést a várakozás után folytassa!"_s;
}

void TestProgress::escInTheWaitWindow()
{
    QFETCH(bool, stops);
    QFETCH(QString, keysLine);
    WindowsOn windows;
    const WaitKeys keys = stops ? WaitKeys::EscStops : WaitKeys::None;
    ShowWaitWindow(true, keys);
    QWidget *window = topLevel(u"WaitWindow"_s);
    QVERIFY(window);
    QCOMPARE(window->findChild<QLabel *>(u"WaitKeys"_s)->text(), keysLine);
    if (stops) QVERIFY(QTest::qWaitForWindowActive(window, 5000));
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    bool cancelled = false;
    if (stops) {
        // Seen at one of the window's looks: waited for with a deadline a far slower machine meets.
        QDeadlineTimer deadline(120000);
        while (!deadline.hasExpired() && !(cancelled = WaitWindowCancelled())) {}
    } else {
        // The key delivered to the window, which takes none.
        QCoreApplication::processEvents();
        cancelled = WaitWindowCancelled();
    }
    QCOMPARE(cancelled, stops);
    ShowWaitWindow(true, keys);
    QVERIFY(!WaitWindowCancelled());
    ShowWaitWindow(false);
    QVERIFY(!WaitWindowCancelled());
}

QTEST_MAIN(TestProgress)
#include "tst_progress.moc"
