// A program's start while another process holds the maintenance lock (an update, a restore, or
// another program's recovery): the wait window shows until the lock is free, and only then is
// the folder recovered; Esc, the time limit and a session's end stop the wait with the folder
// untouched.
#include "platform/scriptedinteraction.h"
#include "shell/filejournal.h"
#include "shell/progress.h"
#include "shell/sessionend.h"
#include "shell/ui/progresswindows.h"
#include "testfiles.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <functional>
#include <memory>

#include <sys/wait.h>
#include <unistd.h>

namespace {

QWidget *progressWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("ProgressForm") && w->isVisible()) return w;
    return nullptr;
}

// Runs `tick` every few milliseconds while the code under test waits, until it returns true.
class Ticker {
public:
    explicit Ticker(std::function<bool()> tick)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, tick] {
            if (tick()) m_timer.stop();
        });
        m_timer.start(5);
    }

private:
    QTimer m_timer;
};

} // namespace

class TestStartWait : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
    std::unique_ptr<mv::ScriptedInteraction> m_seam;
    mv::ProgressWindowFactory m_windows;
    mv::ProgressViewFactory *m_previousWindows = nullptr;

    // A switch that a kill cut short after it had begun: "a" is to be replaced by its staged
    // new content.
    void leaveAnInterruptedSwitch()
    {
        QVERIFY(writeTestFile(m_root + "a", "old a"));
        QVERIFY(writeTestFile(m_root + "a.tmp", "new a"));
        QVERIFY(writeTestFile(TFileSwitch::JournalName(m_root),
                              ("MIROVAN-FILEJOURNAL 1\nSTATE switching\nREPLACE " + m_root + "a\t").toUtf8()
                                  + entryProofOf(m_root + "a.tmp") + '\t' + entryProofOf(m_root + "a") + "\nEND\n"));
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_root = m_dir->path() + u'/';
        m_seam = std::make_unique<mv::ScriptedInteraction>();
        m_previousWindows = mv::setProgressViewFactory(&m_windows);
        ProgressCancelFlag() = false;
    }

    void cleanup()
    {
        CloseProgress();
        mv::setProgressViewFactory(m_previousWindows);
        m_seam.reset();
        m_dir.reset();
    }

    void waitsForTheHolderThenRecovers()
    {
        leaveAnInterruptedSwitch();
        auto holder = std::make_unique<TMaintenanceLock>(m_root);
        QVERIFY(holder->locked());
        bool sawWindow = false;
        QString shownText;
        QMap<QString, QByteArray> duringTheWait;
        Ticker ticker([&] {
            QWidget *window = progressWindow();
            if (!window) return false;
            sawWindow = true;
            shownText = ProgressForm()->ProgressLabel.text();
            duringTheWait = fileTree(m_root);
            holder.reset();   // the holder is done
            return true;
        });
        QCOMPARE(RecoverBeforeStart(m_root), TStartRecovery::Ready);
        QVERIFY(sawWindow);
        QVERIFY2(shownText.contains(QDir::toNativeSeparators(m_dir->path())), qPrintable(shownText));
        // Nothing was recovered while the other process held the lock.
        QCOMPARE(duringTheWait.value(QStringLiteral("a")), QByteArray("old a"));
        QCOMPARE(duringTheWait.value(QStringLiteral("a.tmp")), QByteArray("new a"));
        QVERIFY(duringTheWait.contains(QStringLiteral(".filecsere.journal")));
        // Afterwards the switch is finished, the window gone, and nothing was said.
        QCOMPARE(fileTree(m_root), (QMap<QString, QByteArray>{{"a", "new a"}}));
        QVERIFY(!progressWindow());
        QVERIFY(m_seam->messages.isEmpty());
    }

    // The wait window is as wide as its title needs, with the program's name the window system
    // shows after it: Quorvel's "Várakozás... — Tolvar Karbantartó Segédprogram" is not cut.
    void theWaitWindowFitsItsTitle()
    {
        const QString program = QGuiApplication::applicationDisplayName();
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Tolvar Karbantartó Segédprogram"));
        auto holder = std::make_unique<TMaintenanceLock>(m_root);
        QVERIFY(holder->locked());
        int width = 0;
        QString title;
        QFont bold;
        Ticker ticker([&] {
            QWidget *window = progressWindow();
            if (!window) return false;
            width = window->width();
            title = window->windowTitle();
            bold = window->font();
            holder.reset();
            return true;
        });
        QCOMPARE(RecoverBeforeStart(m_root), TStartRecovery::Ready);
        QGuiApplication::setApplicationDisplayName(program);
        QCOMPARE(title, QStringLiteral("Várakozás..."));
        bold.setBold(true);
        // The whole title in bold, and room beside it for the icon and the frame's three buttons
        // (at least 100 pixels).
        const int needed = QFontMetrics(bold).horizontalAdvance(QStringLiteral("Várakozás... \u2014 Tolvar Karbantartó Segédprogram")) + 100;
        QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
    }

    void escOrTheLimitEndTheWait_data()
    {
        QTest::addColumn<bool>("esc");
        QTest::addColumn<int>("limitMs");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        QTest::newRow("Esc in the wait window") << true << MaintenanceWaitLimitMs << int(TStartRecovery::Cancelled)
                                                << QStringLiteral("A program indítása megszakadt");
        // A limit of a fifth of a second is told as the minute it rounds up to.
        QTest::newRow("the holder outlasts the limit") << false << 200 << int(TStartRecovery::TimedOut)
                                                       << QStringLiteral("1 perc alatt sem fejeződött be");
    }

    void escOrTheLimitEndTheWait()
    {
        QFETCH(bool, esc);
        QFETCH(int, limitMs);
        QFETCH(int, result);
        QFETCH(QString, message);
        leaveAnInterruptedSwitch();
        TMaintenanceLock holder(m_root);
        QVERIFY(holder.locked());
        const auto before = fileTree(m_root);
        Ticker ticker([&] {
            QWidget *window = progressWindow();
            if (!window || !esc) return false;
            QTest::keyClick(window, Qt::Key_Escape);
            return true;
        });
        QCOMPARE(int(RecoverBeforeStart(m_root, limitMs)), result);
        QCOMPARE(fileTree(m_root), before);
        QVERIFY(!progressWindow());
        QCOMPARE(m_seam->messages.size(), 1);
        const QString text = m_seam->messages[0].text;
        QVERIFY2(text.contains(message), qPrintable(text));
        QVERIFY2(text.contains(QDir::toNativeSeparators(m_dir->path())), qPrintable(text));
    }

    // A lock file nobody can take (here a link, which the lock never follows) means nobody
    // can be at work on the folder: the start goes on without a wait, and says what stands in
    // the lock file's place (9007 naming it), since no update, restore or recovery can run.
    void noWaitWhereNoLockCanBeTaken()
    {
        QVERIFY(writeTestFile(m_root + "elsewhere", ""));
        QVERIFY(QFile::link(m_root + "elsewhere", TMaintenanceLock::FileName(m_root)));
        QVERIFY(!TMaintenanceLock(m_root).busy());
        // A maintenance run refused there names what stands in the lock file's place, not the
        // folder's write right.
        const QString refusal = TMaintenanceLock(m_root).refusalText();
        QVERIFY2(refusal.contains(QStringLiteral("helyén hivatkozás áll")) && !refusal.contains(QStringLiteral("írási jog")),
                 qPrintable(refusal));
        // Waiting would run into the limit and give up.
        QCOMPARE(RecoverBeforeStart(m_root, 2000), TStartRecovery::Ready);
        QCOMPARE(m_seam->messageNumbers(), QList<int>{9007});
        const QString text = m_seam->messages.first().text;
        QVERIFY2(text.contains(TMaintenanceLock::FileName(m_root)) && text.contains(QStringLiteral("hivatkozás")), qPrintable(text));
    }

    // The session ends while the start waits (the signal held as at every start): the wait
    // ends at once, quietly, with the folder untouched.
    void sessionEndStopsTheWait()
    {
        leaveAnInterruptedSwitch();
        TMaintenanceLock holder(m_root);
        QVERIFY(holder.locked());
        const auto before = fileTree(m_root);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            sessionend::HoldSessionEndSignals();
            ::kill(::getpid(), SIGTERM);
            const TStartRecovery r = RecoverBeforeStart(m_root);
            ::_exit(r == TStartRecovery::SessionEnded && m_seam->messages.isEmpty() ? 7 : 1);
        }
        int status = 0;
        while (::waitpid(child, &status, 0) < 0) {}
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 7, "the wait went on, or the end was told");
        QCOMPARE(fileTree(m_root), before);
    }
};

QTEST_MAIN(TestStartWait)
#include "tst_startwait.moc"
