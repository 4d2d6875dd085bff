#pragma once
// The progress window and the please-wait window of long operations.
//
// Long operations run on the GUI thread. They show the single progress window with
// ShowProgress, drive its bar themselves, poll ProgressCancelled between steps (which lets
// pending events run, so the window repaints and Esc is seen) and close it with CloseProgress.
// The state lives here, free of widgets, so the data layer and the tests drive it without a
// display; once the GUI is installed (mv::GuiInteraction) each window state gets a real window
// that mirrors it.
#include <QElapsedTimer>
#include <QString>

#include <memory>

class TProgressForm;

namespace mv {

// A window that shows a progress state; refresh() is called after every change.
class ProgressView {
public:
    virtual ~ProgressView() = default;
    virtual void refresh() = 0;
};

// Makes the windows for the states; without one the states stay headless.
class ProgressViewFactory {
public:
    virtual ~ProgressViewFactory() = default;
    virtual std::unique_ptr<ProgressView> createProgressView(TProgressForm &form) = 0;
    virtual std::unique_ptr<ProgressView> createWaitView() = 0;
};

// Installs `factory` (not owned; nullptr: headless) and returns the previous one.
ProgressViewFactory *setProgressViewFactory(ProgressViewFactory *factory);

} // namespace mv

// One bar of the progress window. The position stays within minimum..maximum.
class TProgressBarState {
public:
    explicit TProgressBarState(TProgressForm &owner) : m_owner(owner) {}
    TProgressBarState(const TProgressBarState &) = delete;
    TProgressBarState &operator=(const TProgressBarState &) = delete;

    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    int position() const { return m_position; }
    bool isVisible() const { return m_visible; }
    void setMinimum(int value);
    void setMaximum(int value);
    void setPosition(int value);
    void stepBy(int delta = 1);
    void setVisible(bool visible);

private:
    TProgressForm &m_owner;
    int m_minimum = 0;
    int m_maximum = 100;
    int m_position = 0;
    bool m_visible = false;
};

// A text line of the progress window.
class TProgressLabelState {
public:
    explicit TProgressLabelState(TProgressForm &owner) : m_owner(owner) {}
    TProgressLabelState(const TProgressLabelState &) = delete;
    TProgressLabelState &operator=(const TProgressLabelState &) = delete;

    QString text() const { return m_text; }
    bool isVisible() const { return m_visible; }
    void setText(const QString &text);
    void setVisible(bool visible);

private:
    TProgressForm &m_owner;
    QString m_text;
    bool m_visible = false;
};

// The progress window: caption, the operation's text, an optional animation, the main bar and
// a second level (FirstProgressLabel, SecondProgressLabel, SecondProgressBar) that callers may
// show for two-level progress. Esc asks the running operation to stop.
class TProgressForm {
public:
    TProgressForm();
    ~TProgressForm();
    TProgressForm(const TProgressForm &) = delete;
    TProgressForm &operator=(const TProgressForm &) = delete;

    QString caption() const { return m_caption; }
    bool isAnimated() const { return m_animated; }
    int aviKind() const { return m_aviKind; }
    bool isVisible() const { return m_visible; }
    // Esc was pressed since the window was last shown.
    bool cancelled() const { return m_cancelled; }

    TProgressLabelState ProgressLabel;
    TProgressBarState ProgressBar;
    TProgressLabelState FirstProgressLabel;
    TProgressLabelState SecondProgressLabel;
    TProgressBarState SecondProgressBar;

    void setCaption(const QString &caption);
    void setAnimation(bool animate, int aviKind);
    // Shows the window; a hidden window clears its cancelled flag and ProgressCancelFlag.
    void show();
    // A key pressed in the window; Esc sets the cancelled flag and ProgressCancelFlag.
    // Returns whether the key was used.
    bool keyPressed(int key);
    // Hides the window; a later ShowProgress shows it again with the flags cleared.
    void close();

    // Tells the window that the state changed (the parts call it themselves).
    void changed();

private:
    QString m_caption;
    bool m_animated = false;
    int m_aviKind = 0;
    bool m_visible = false;
    bool m_cancelled = false;
    std::unique_ptr<mv::ProgressView> m_view;
};

// The progress window while one exists, else nullptr.
TProgressForm *ProgressForm();

// Shows or updates the progress window: Recreate replaces an existing window, otherwise an
// existing one is reused. Caption is its title, Text its label; the second-level parts are
// hidden; the animation runs exactly when Animate (AviKind names it); the bar is visible exactly
// when ShowBar and starts at 0 when it was hidden. The window is not modal; pending events run
// before the call returns. Showing a hidden window clears its cancelled flag and
// ProgressCancelFlag.
void ShowProgress(const QString &Text, const QString &Caption, bool Animate = false,
                  bool ShowBar = false, int AviKind = 0, bool Recreate = false);

// The same with named options, so a call reads without counting positions:
//     ShowProgress(text, caption, {.showBar = true, .recreate = true});
struct ProgressOptions {
    bool animate = false;
    bool showBar = false;
    int aviKind = 0;
    bool recreate = false;
};
void ShowProgress(const QString &Text, const QString &Caption, const ProgressOptions &Options);

// Frees the progress window (the animation stops); ProgressCancelFlag keeps its value.
void CloseProgress();

// Set by Esc in the progress window; long loops poll it and stop. The caller of a long
// operation clears it before starting; it keeps its value after the window is freed.
bool &ProgressCancelFlag();

// Lets pending events run, then tells whether Esc was pressed in the progress window
// (ProgressCancelFlag when there is no window).
bool ProgressCancelled();

// The longest while between two looks at a window a long loop stops on: Esc is seen within it,
// and a loop that asks at every step is not slowed by handling the window's events each time.
constexpr int StopLookEveryMs = 25;

// ProgressCancelled for a loop that asks at every step (every block, every row): the window is
// looked at by the first question and then at most every StopLookEveryMs; between looks the
// answer is no.
class TProgressStopAsk {
public:
    bool operator()()
    {
        if (m_sinceLook.isValid() && m_sinceLook.elapsed() < StopLookEveryMs) return false;
        m_sinceLook.start();
        return ProgressCancelled();
    }

private:
    QElapsedTimer m_sinceLook;
};

// What the please-wait window takes from the keyboard: nothing (a wait that cannot be cut
// short; typing waits for its end), or Esc, which stops the work it shows: that work asks
// WaitWindowCancelled between its steps.
enum class WaitKeys { None, EscStops };

// Opens (true) or closes (false) the please-wait window. Opening replaces an open one and
// returns once the window is drawn; closing when none is open does nothing.
void ShowWaitWindow(bool Open, WaitKeys Keys = WaitKeys::None);
// Whether Esc was pressed in a please-wait window opened with WaitKeys::EscStops. It looks at
// the window (lets pending events run, the user's keys among them; the window is the one that
// takes input meanwhile) once a short while has passed since the last look, so a loop may ask
// at every row. False for a window that takes no keys, and with no window open.
bool WaitWindowCancelled();
// The please-wait window's key: true when it takes it (Esc in a window that stops).
bool WaitWindowKeyPressed(int key);
// Whether the open please-wait window stops on Esc (its view asks).
bool WaitWindowStopsOnEsc();
// Lets the windows repaint during a wait that cannot be cut short (the please-wait window's):
// every pending event runs except the user's keys and clicks, which wait for the next full
// round and so never reach a window behind the wait.
void LetWindowsPaint();
bool IsWaitWindowOpen();
// The text of the please-wait window.
QString WaitWindowText();
// Its second line: typing goes on after the wait (keys pressed meanwhile are not taken), or,
// in a window that stops, the key that stops it.
QString WaitWindowKeysText(WaitKeys keys = WaitKeys::None);
