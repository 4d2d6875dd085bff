#pragma once
// Answering a modal dialog that the code under test opens with exec(). Arm the answer before
// the call:
//
//     ModalAnswer answer = answerModal<TDevizaDlg>([](TDevizaDlg *dlg) { dlg->BTN_Store->click(); });
//     QCOMPARE(RunDevizaDlg(r, dmEdit, rkNone), int(mv::mrOk));
//
// The action runs once the dialog of that class is the active modal widget; a dialog the action
// leaves open is rejected. When no such dialog appears within the deadline the test fails and
// every modal widget that shows up later is rejected, so a test never hangs on a dialog. When
// the answer goes out of scope without its dialog having appeared, the test fails too.
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <functional>
#include <memory>
#include <source_location>

class ModalAnswer {
public:
    // Returns true when it took the widget as the expected dialog (and answered it).
    using Handler = std::function<bool(QWidget *)>;

    ModalAnswer(Handler handler, int deadlineMs, std::source_location where)
        : m_state(std::make_shared<State>()), m_where(where)
    {
        m_state->handler = std::move(handler);
        m_state->deadline = QDeadlineTimer(deadlineMs);
        m_state->timer.setInterval(5);
        std::weak_ptr<State> weak = m_state;
        QObject::connect(&m_state->timer, &QTimer::timeout, [weak, where] {
            if (auto state = weak.lock()) poll(*state, where);
        });
        m_state->timer.start();
    }
    ModalAnswer(ModalAnswer &&) = default;
    ~ModalAnswer()
    {
        if (!m_state) return;
        m_state->timer.stop();
        if (!m_state->seen && !m_state->failed && !QTest::currentTestFailed())
            QTest::qFail("the expected modal dialog was never shown", m_where.file_name(), int(m_where.line()));
    }

    // The dialog appeared and its action ran.
    bool seen() const { return m_state && m_state->seen; }

private:
    struct State {
        Handler handler;
        QDeadlineTimer deadline;
        QTimer timer;
        bool seen = false;
        bool failed = false;
        bool busy = false;
    };

    static void closeModal(QWidget *w)
    {
        if (!w || !w->isVisible()) return;
        if (auto *d = qobject_cast<QDialog *>(w))
            d->reject();
        else
            w->close();
    }

    static void poll(State &state, const std::source_location &where)
    {
        if (state.busy) return;   // the action is running its own event loop
        QPointer<QWidget> modal = QApplication::activeModalWidget();
        if (state.seen || state.failed) {
            // Past the answer: whatever else opens is unexpected and must not hang the test.
            if (state.failed) closeModal(modal);
            if (state.seen) state.timer.stop();
            return;
        }
        if (modal && modal->isVisible()) {
            state.busy = true;
            // Keys go to the active window; a dialog that never becomes active is still handed
            // to the handler, which fails on its own checks.
            (void)QTest::qWaitForWindowActive(modal.data(), 2000);
            const bool mine = state.handler(modal.data());
            state.busy = false;
            if (mine) {
                state.seen = true;
                closeModal(modal);
                state.timer.stop();
                return;
            }
        }
        if (state.deadline.hasExpired()) {
            state.failed = true;
            QTest::qFail("the expected modal dialog did not appear in time", where.file_name(), int(where.line()));
            closeModal(modal);
        }
    }

    std::shared_ptr<State> m_state;
    std::source_location m_where;
};

// Answers the next modal dialog of class D with `action`.
template <class D = QDialog, class Action>
[[nodiscard]] ModalAnswer answerModal(Action action, int deadlineMs = 10000,
                                      std::source_location where = std::source_location::current())
{
    return ModalAnswer(
        [action = std::move(action)](QWidget *w) mutable {
            D *dialog = dynamic_cast<D *>(w);
            if (!dialog) return false;
            action(dialog);
            return true;
        },
        deadlineMs, where);
}

// Rejects the next modal dialog of class D without doing anything in it.
template <class D = QDialog>
[[nodiscard]] ModalAnswer rejectModal(int deadlineMs = 10000, std::source_location where = std::source_location::current())
{
    return answerModal<D>([](D *) {}, deadlineMs, where);
}

// Every modal dialog that shows up while it lives is closed and its class named in `shown`, so
// that a dialog opened where a refusal should have come fails the check instead of hanging it.
class ModalCatcher {
public:
    ModalCatcher()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                shown << QString::fromLatin1(w->metaObject()->className());
                if (auto *d = qobject_cast<QDialog *>(w)) d->reject();
                else w->close();
            }
        });
        m_timer.start(10);
    }
    QStringList shown;

private:
    QTimer m_timer;
};
