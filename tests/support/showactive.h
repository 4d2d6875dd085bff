#pragma once
// Shows a widget and waits until it is the active window, so key events reach it. The waits end
// as soon as the window is active; their deadline is one a far slower (busy) machine meets.
#include <QApplication>
#include <QDeadlineTimer>
#include <QWidget>
#include <QtTest>

constexpr int ActivationDeadlineMs = 60000;

inline bool showActive(QWidget &w)
{
    w.show();
    w.activateWindow();
    return QTest::qWaitForWindowActive(&w, ActivationDeadlineMs);
}

// Makes a window active before keys are sent to it: the keys' shortcuts are those of the
// active window, so a dialog still waiting for its activation would hand them to its owner.
inline bool activate(QWidget *window)
{
    // Asking an active window again would leave a request behind that could take the
    // activation back from a dialog opened next.
    if (!window->isActiveWindow()) window->activateWindow();
    const bool active = QTest::qWaitForWindowActive(window, ActivationDeadlineMs);
    // Activation changes still queued (the window system's answer to a closed dialog) are
    // settled before the keys go out.
    QCoreApplication::processEvents();
    return active && window->isActiveWindow();
}

// A dialog opened by a list action made active and kept so: the list (or, under a window
// manager, the window a closed menu belonged to) may take the activation back while the dialog
// settles, and the dialog's keys work only while it is active. Asked again until it stays
// active.
inline bool settle(QWidget *dialog)
{
    QDeadlineTimer deadline(ActivationDeadlineMs);
    do {
        if (QApplication::activeWindow() != dialog) (void)activate(dialog);
        // Activation changes still queued arrive before the answer.
        QCoreApplication::processEvents();
        if (QApplication::activeWindow() == dialog) return true;
    } while (!deadline.hasExpired());
    return false;
}
