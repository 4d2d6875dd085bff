#pragma once
// What a user sees of the progress and please-wait windows while an operation runs, and keys
// pressed as a user presses them.
//
// ScreenWatch looks at the screen at every round of events while it lives (the operations run
// on the GUI thread and let events run while they work): whenever a progress or please-wait
// window stands exposed, it grabs the screen where the window is and compares it with what the
// window paints itself. Under a window manager (the X platform) the grab is the X server's
// picture, so a window mapped but never drawn (showing the grey owner behind it) does not pass.
// On the offscreen platform the screen is the windows' own pictures, and only what a window
// shows is compared.
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtTest>

#include <functional>

#include "showactive.h"

inline bool underWindowManager() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// The share (0..1) of the window's client area where the screen shows the pixels the window
// paints itself; 0 when it is not on the screen or paints one colour only.
inline double drawnShare(QWidget *w)
{
    if (!w || !w->isVisible() || !w->windowHandle() || !w->windowHandle()->isExposed()) return 0;
    const QImage own = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage shown = own;
    if (underWindowManager()) {
        const QPoint at = w->mapToGlobal(QPoint(0, 0));
        shown = w->screen()->grabWindow(0, at.x(), at.y(), w->width(), w->height()).toImage().convertToFormat(QImage::Format_RGB32);
    }
    if (shown.size() != own.size() || own.isNull()) return 0;
    qint64 same = 0;
    bool uniform = true;
    const QRgb first = own.pixel(0, 0);
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x) {
            const QRgb a = own.pixel(x, y), b = shown.pixel(x, y);
            if (a != first) uniform = false;
            if (qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b)) <= 24) ++same;
        }
    return uniform ? 0 : double(same) / double(own.width() * own.height());
}

// The window that has the X server's input focus (its id in decimal), empty when the server
// cannot be asked.
inline QString xFocusWindow()
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")});
    if (!xdotool.waitForFinished(60000) || xdotool.exitStatus() != QProcess::NormalExit || xdotool.exitCode() != 0)
        return QString();
    return QString::fromLatin1(xdotool.readAllStandardOutput()).trimmed();
}

// Presses a key as the user does at the window in front of him (`at`'s window; without one, the
// program's active window): through the X server (xdotool), or, without a window manager, to
// the program's focused widget. The X server hands the key to the window with its input focus,
// which the window manager moves there in its own time, on a busy machine well after the
// program may count the window as active (a progress window drawn, the window behind a closed
// one): a key pressed before then goes elsewhere and is lost. So the key goes out once the X
// focus is on that window; false when it never comes within a deadline a far slower machine
// meets.
inline bool pressKeyAsUser(Qt::Key key, const char *xName, QWidget *at = nullptr)
{
    if (underWindowManager()) {
        QWidget *window = at ? at->window() : QApplication::activeWindow();
        if (!window) return false;
        const QString id = QString::number(window->winId());
        for (QDeadlineTimer deadline(ActivationDeadlineMs); xFocusWindow() != id;) {
            if (deadline.hasExpired()) return false;
            QTest::qWait(10);
        }
        return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QLatin1String(xName)}) == 0;
    }
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    if (!target) return false;
    QTest::keyClick(target, key);
    return true;
}

class ScreenWatch {
public:
    struct Seen {
        QString window;   // "ProgressForm" or "WaitWindow"
        QString text;     // the progress window's label
        double drawn;     // the best share seen while it stood
        double kept = 1;  // the lowest share seen after it was first drawn
        int looks = 0;    // the looks after it was first drawn
    };
    QList<Seen> seen;
    // Called once, the first time a window is seen drawn; the watch checks every round.
    std::function<void(QWidget *window)> onFirstDrawn;

    ScreenWatch()
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
        m_timer.start();
    }
    // The best share seen for the windows whose name is `window`.
    double best(const QString &window) const
    {
        double b = 0;
        for (const Seen &s : seen)
            if (s.window == window) b = qMax(b, s.drawn);
        return b;
    }

private:
    void look()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            const QString name = w->objectName();
            if ((name != u"ProgressForm" && name != u"WaitWindow") || !w->isVisible()) continue;
            if (m_busy) return;
            m_busy = true;
            const double share = drawnShare(w);
            const QString text = name == u"ProgressForm" ? w->findChild<QWidget *>(QStringLiteral("ProgressLabel"))->property("text").toString()
                                                         : QString();
            // One entry per window; its text is the first one it showed (a window whose text
            // counts on is the same window).
            if (w != m_last || seen.isEmpty()) {
                seen << Seen{name, text, share};
            } else {
                Seen &s = seen.last();
                if (s.drawn > 0.9) {
                    s.kept = qMin(s.kept, share);
                    ++s.looks;
                }
                s.drawn = qMax(s.drawn, share);
            }
            m_last = w;
            if (share > 0.9 && onFirstDrawn) {
                auto call = std::move(onFirstDrawn);
                onFirstDrawn = nullptr;
                call(w);
            }
            m_busy = false;
        }
    }
    QTimer m_timer;
    QPointer<QWidget> m_last;
    bool m_busy = false;
};
