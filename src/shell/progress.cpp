/*
 * Keeps the state of the progress and please-wait windows in file-level variables and mirrors it
 * to views made by an optional factory. Setters of the bars and labels store a value and call the
 * form's changed(), which refreshes the view if there is one. Esc travels the other way: a key
 * handler sets a flag, and the working loop finds it when its poll lets pending events run. The
 * poll is therefore what makes cancelling work while the loop holds the thread.
 */
#include "shell/progress.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>

namespace {

mv::ProgressViewFactory *g_factory = nullptr;
std::unique_ptr<TProgressForm> g_progressForm;
bool g_cancelFlag = false;
// Kept apart from g_waitView, because without a factory a wait is open with no view.
bool g_waitOpen = false;
WaitKeys g_waitKeys = WaitKeys::None;
bool g_waitCancelled = false;
// Started when the wait opens and again at each look, so it measures the time since the last one.
QElapsedTimer g_waitSinceLook;
std::unique_ptr<mv::ProgressView> g_waitView;

void processPendingEvents()
{
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

bool onGuiThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

namespace mv {

ProgressViewFactory *setProgressViewFactory(ProgressViewFactory *factory)
{
    ProgressViewFactory *old = g_factory;
    // Only windows created later use the new factory; views that exist already stay.
    g_factory = factory;
    return old;
}

} // namespace mv

// ---- Bars and labels -------------------------------------------------------------------

void TProgressBarState::setMinimum(int value)
{
    m_minimum = value;
    // A minimum above the maximum pushes the maximum up: 0..100 with a minimum of 150 becomes
    // 150..150, position 150. std::clamp needs ordered bounds, so this comes before it.
    m_maximum = std::max(m_maximum, value);
    m_position = std::clamp(m_position, m_minimum, m_maximum);
    m_owner.changed();
}

void TProgressBarState::setMaximum(int value)
{
    m_maximum = value;
    m_minimum = std::min(m_minimum, value);
    m_position = std::clamp(m_position, m_minimum, m_maximum);
    m_owner.changed();
}

void TProgressBarState::setPosition(int value)
{
    m_position = std::clamp(value, m_minimum, m_maximum);
    m_owner.changed();
}

void TProgressBarState::stepBy(int delta)
{
    // Widened so a step near the integer limits cannot overflow.
    const qint64 target = qint64(m_position) + delta;
    // At position 95 of 0..100 a step of 10 has the target 105 and stops at 100.
    setPosition(int(std::clamp<qint64>(target, m_minimum, m_maximum)));
}

void TProgressBarState::setVisible(bool visible)
{
    m_visible = visible;
    m_owner.changed();
}

void TProgressLabelState::setText(const QString &text)
{
    m_text = text;
    m_owner.changed();
}

void TProgressLabelState::setVisible(bool visible)
{
    m_visible = visible;
    m_owner.changed();
}

// ---- The progress window ---------------------------------------------------------------

TProgressForm::TProgressForm()
    : ProgressLabel(*this), ProgressBar(*this), FirstProgressLabel(*this),
      SecondProgressLabel(*this), SecondProgressBar(*this)
{
    ProgressLabel.setVisible(true);
    // Comes last, when all parts are built and the factory can read them; the setVisible call
    // above finds no view to refresh.
    if (g_factory) m_view = g_factory->createProgressView(*this);
}

TProgressForm::~TProgressForm()
{
    // The view goes first: it must not be asked to refresh from half-destroyed parts.
    m_view.reset();
}

void TProgressForm::changed()
{
    if (m_view) m_view->refresh();
}

void TProgressForm::setCaption(const QString &caption)
{
    m_caption = caption;
    changed();
}

void TProgressForm::setAnimation(bool animate, int aviKind)
{
    m_animated = animate;
    m_aviKind = aviKind;
    changed();
}

void TProgressForm::show()
{
    // Only the change from hidden to visible clears the flags, so updating the text of a visible
    // window does not lose an Esc already pressed.
    if (!m_visible) {
        m_visible = true;
        m_cancelled = false;
        g_cancelFlag = false;
    }
    changed();
}

void TProgressForm::close()
{
    m_visible = false;
    changed();
}

bool TProgressForm::keyPressed(int key)
{
    if (key != Qt::Key_Escape) return false;
    m_cancelled = true;
    g_cancelFlag = true;
    return true;
}

TProgressForm *ProgressForm() { return g_progressForm.get(); }

void ShowProgress(const QString &Text, const QString &Caption, bool Animate, bool ShowBar,
                  int AviKind, bool Recreate)
{
    // A fresh form starts hidden, so show() below also clears an earlier cancel.
    if (Recreate) g_progressForm.reset();
    if (!g_progressForm) g_progressForm = std::make_unique<TProgressForm>();
    TProgressForm &form = *g_progressForm;

    form.SecondProgressBar.setVisible(false);
    form.SecondProgressLabel.setVisible(false);
    form.FirstProgressLabel.setVisible(false);
    form.setCaption(Caption);
    form.ProgressLabel.setText(Text);
    form.ProgressLabel.setVisible(true);
    form.setAnimation(Animate, AviKind);
    // Must run before the bar is made visible, since a bar already showing keeps its position.
    // setPosition clamps, so a reused bar with a minimum of 10 starts at 10.
    if (ShowBar && !form.ProgressBar.isVisible()) form.ProgressBar.setPosition(0);
    form.ProgressBar.setVisible(ShowBar);
    form.show();
    processPendingEvents();
}

void ShowProgress(const QString &Text, const QString &Caption, const ProgressOptions &Options)
{
    ShowProgress(Text, Caption, Options.animate, Options.showBar, Options.aviKind, Options.recreate);
}

void CloseProgress() { g_progressForm.reset(); }

bool &ProgressCancelFlag() { return g_cancelFlag; }

bool ProgressCancelled()
{
    // Events run first because they may deliver the Esc, or free the form; the pointer is tested
    // only afterwards.
    processPendingEvents();
    if (g_progressForm) return g_progressForm->cancelled();
    return g_cancelFlag;
}

// ---- The please-wait window ------------------------------------------------------------

void ShowWaitWindow(bool Open, WaitKeys Keys)
{
    // Runs for opening as well as closing, so a second open starts from a clean state with its own
    // keys.
    if (g_waitOpen) {
        g_waitView.reset();
        g_waitOpen = false;
        g_waitKeys = WaitKeys::None;
    }
    if (!Open) return;
    g_waitOpen = true;
    g_waitKeys = Keys;
    g_waitCancelled = false;
    g_waitSinceLook.start();
    if (g_factory) g_waitView = g_factory->createWaitView();
    if (g_waitView) g_waitView->refresh();
    // A wait that takes no input: keys and clicks wait for the window behind it. One that
    // stops takes its keys at its looks.
    LetWindowsPaint();
}

bool IsWaitWindowOpen() { return g_waitOpen; }

bool WaitWindowStopsOnEsc() { return g_waitOpen && g_waitKeys == WaitKeys::EscStops; }

bool WaitWindowKeyPressed(int key)
{
    if (!WaitWindowStopsOnEsc() || key != Qt::Key_Escape) return false;
    g_waitCancelled = true;
    return true;
}

bool WaitWindowCancelled()
{
    // Also covers a closed wait, so a cancel left over from an earlier one is not reported.
    if (!WaitWindowStopsOnEsc()) return false;
    // Once Esc is seen no more events are run. Before that, a loop asking every 5 ms looks at
    // about every fifth question.
    if (!g_waitCancelled && g_waitSinceLook.elapsed() >= StopLookEveryMs && onGuiThread()) {
        // Restarted before the events run, so a question asked from inside one of them does not at
        // once start another round.
        g_waitSinceLook.start();
        processPendingEvents();
    }
    return g_waitCancelled;
}

void LetWindowsPaint()
{
    // Does nothing on another thread or without an application object.
    if (onGuiThread()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString WaitWindowText()
{
    return QStringLiteral("Az adatok feldolgozása folyamatban! Kérem, várjon!");
}

QString WaitWindowKeysText(WaitKeys keys)
{
    if (keys == WaitKeys::EscStops) return QStringLiteral("Megszakítás: Esc");
    return QStringLiteral("A gépelést a várakozás után folytassa!");
}
