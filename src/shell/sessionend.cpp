#include "shell/sessionend.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QVariant>

#include <atomic>
#include <csignal>

#include <fcntl.h>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace sessionend {
namespace {

const int Signals[] = {SIGTERM, SIGHUP, SIGINT};

int g_pipe[2] = {-1, -1};
std::atomic<bool> g_requested{false};
// While the signals are held: a descriptor that becomes readable when one of them is pending
// (nothing is read from it, so the signal stays pending), and its watch.
int g_heldFd = -1;
QSocketNotifier *g_heldWatch = nullptr;

sigset_t signalSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int s : Signals) sigaddset(&set, s);
    return set;
}

// Runs in the signal's context: only what is safe there.
void onSignal(int)
{
    g_requested.store(true);
    const int saved = errno;
    const char byte = 1;
    if (::write(g_pipe[1], &byte, 1) < 0) {}
    errno = saved;
}

} // namespace

void HoldSessionEndSignals()
{
    // Threads started later inherit the mask, so no thread of the program takes the signal
    // while it is held.
    const sigset_t set = signalSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void CloseHeldMessagesOnSessionEnd()
{
    if (g_heldFd >= 0 || !QCoreApplication::instance()) return;
    const sigset_t set = signalSet();
    g_heldFd = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (g_heldFd < 0) return;
    g_heldWatch = new QSocketNotifier(g_heldFd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(g_heldWatch, &QSocketNotifier::activated, g_heldWatch, [] {
        // Only a message's loop (or the start-up's wait) runs while held: every loop ends, so the
        // message closes unanswered, and each one started afterwards ends at once. The work under
        // way does not wait on a loop and runs to its end; the start sees the pending signal.
        g_heldWatch->setEnabled(false);
        QCoreApplication::exit(0);
    });
}

void EndMessageLoopOnSessionEnd()
{
    if (g_heldFd >= 0) {
        delete g_heldWatch;
        g_heldWatch = nullptr;
        ::close(g_heldFd);
        g_heldFd = -1;
    }
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
    }
    if (g_pipe[0] >= 0 && QCoreApplication::instance()) {
        auto *notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
            char buffer[16];
            while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {}
            if (notifier->property("ending").toBool()) return;
            notifier->setProperty("ending", true);
            // Every loop ends, a modal dialog's as well (nobody is left to answer it), and so
            // does each loop that starts afterwards, the main loop too when the signal came
            // in a dialog before it.
            auto *again = new QTimer(notifier);
            QObject::connect(again, &QTimer::timeout, [] { QCoreApplication::exit(0); });
            again->start(0);
            QCoreApplication::exit(0);
        });
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int s : Signals) sigaction(s, &action, nullptr);
    }
    // A signal that came while held is delivered now, to the handler.
    const sigset_t set = signalSet();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

bool SessionEndRequested() { return g_requested.load(); }

bool SessionEndPending()
{
    if (g_requested.load()) return true;
    sigset_t pending;
    sigemptyset(&pending);
    if (sigpending(&pending) != 0) return false;
    for (int s : Signals)
        if (sigismember(&pending, s) == 1) return true;
    return false;
}

} // namespace sessionend
