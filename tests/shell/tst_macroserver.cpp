#include "platform/scriptedinteraction.h"
#include "shell/appcontext.h"
#include "shell/macroserver.h"

#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <functional>
#include <cstring>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Records what the macros asked the main window to do.
class RecordingActions : public MacroActions {
public:
    QStringList log;
    int imports = 0;
    QStringList edits;              // "year|journal|document"
    QList<quint64> raised;
    bool voucherExists = true;
    bool refuseImport = false;
    // Runs while the import runs, as a modal message's event loop does.
    std::function<void()> duringImport;

    void logDdeMessage(const QString &line) override { log << line; }
    bool showCashDeskImport() override
    {
        ++imports;
        if (duringImport) duringImport();
        return !refuseImport;
    }
    bool editVoucherByDocument(int year, const QString &journal, const QString &document) override
    {
        edits << QString::number(year) + u'|' + journal + u'|' + document;
        return voucherExists;
    }
    void bringWindowToFront(quint64 handle) override { raised << handle; }
};

// Binds a socket file and closes it without removing it, as a program that ended abruptly does.
bool leaveStaleSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, QFile::encodeName(path).constData(), sizeof addr.sun_path - 1);
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

// A client on a plain socket, so the test can tell when the server has read what it wrote:
// on a local socket the sender's queue holds the bytes until the peer takes them.
class RawClient {
public:
    explicit RawClient(const QString &path) : m_fd(::socket(AF_UNIX, SOCK_STREAM, 0))
    {
        sockaddr_un addr {};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, QFile::encodeName(path).constData(), sizeof addr.sun_path - 1);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    }
    ~RawClient() { ::close(m_fd); }
    bool connected() const { return m_connected; }
    bool write(const QByteArray &bytes) const
    {
        return ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }
    // Bytes written that the server has not read yet; -1 when that cannot be told.
    int unread() const
    {
        int pending = -1;
        return ::ioctl(m_fd, SIOCOUTQ, &pending) == 0 ? pending : -1;
    }
    void shutdownWriting() const { ::shutdown(m_fd, SHUT_WR); }

private:
    int m_fd;
    bool m_connected = false;
};

// A server listening in a temporary folder, with what it reports recorded.
struct ListeningServer {
    QTemporaryDir dir;
    AppContextScope scope;
    mv::ScriptedInteraction ui;
    RecordingActions actions;
    MacroServer server{&actions};
    QSignalSpy refused{&server, &MacroServer::connectionRefused};
    QSignalSpy executed{&server, &MacroServer::macroExecuted};

    bool listen() { return server.listen(dir.filePath(QStringLiteral("Mirovan"))); }
};

} // namespace

class TestMacroServer : public QObject {
    Q_OBJECT

private slots:
    void executeMacro_data()
    {
        QTest::addColumn<QString>("macro");
        QTest::addColumn<bool>("voucherExists");
        QTest::addColumn<int>("imports");
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QList<quint64>>("raised");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("importRequest");

        const QStringList none;
        const QList<quint64> noWindow;
        QTest::newRow("lower case runs the import")
            << "osterlin bizonylat" << true << 1 << none << noWindow << QString() << 1;
        QTest::newRow("storno") << "  OSTERLIN   STORNO " << true << 1 << none << noWindow << QString() << 1;
        QTest::newRow("key word alone is unknown")
            << "OSTERLIN" << true << 0 << none << noWindow << "Ismeretlen üzenet : OSTERLIN" << -1;
        QTest::newRow("unknown command only announces")
            << "OSTERLIN NYOMTAT" << true << 0 << none << noWindow << QString() << 1;
        QTest::newRow("show opens the voucher")
            << R"(osterlin show bizonylat EV="2024" NAPLOJEL="PT12" BIZSZAM="P-17")" << true << 1
            << QStringList{"2024|PT1|P-17"} << noWindow << QString() << 1;
        QTest::newRow("show with window handle")
            << R"(OSTERLIN SHOW BIZONYLAT WINDOWHANDLE="1A2B" BIZSZAM="17" NAPLOJEL="EVK" EV="2023")"
            << true << 1 << QStringList{"2023|EVK|17"} << QList<quint64>{0x1A2B} << QString() << 1;
        QTest::newRow("voucher not found raises nothing")
            << R"(OSTERLIN SHOW STORNO EV="2024" NAPLOJEL="PT1" BIZSZAM="9" WINDOWHANDLE="1A2B")"
            << false << 1 << QStringList{"2024|PT1|9"} << noWindow << QString() << 1;
        QTest::newRow("markup is plain text")
            << "<b>x</b>\x01" << true << 0 << none << noWindow << "Ismeretlen üzenet : <b>x</b>?" << -1;
    }

    void executeMacro()
    {
        QFETCH(QString, macro);
        QFETCH(bool, voucherExists);
        AppContextScope scope;
        mv::ScriptedInteraction ui;
        RecordingActions actions;
        actions.voucherExists = voucherExists;
        MacroServer server(&actions);
        server.ExecuteDdeMacro(macro);

        QTEST(actions.imports, "imports");
        QTEST(actions.edits, "edits");
        QTEST(actions.raised, "raised");
        QTEST(appContext().cashDeskImportRequest, "importRequest");
        QFETCH(QString, message);
        if (message.isEmpty()) {
            QVERIFY(ui.messages.isEmpty());
        } else {
            QCOMPARE(ui.messages.size(), 1);
            QCOMPARE(ui.messages.first().text, message);
        }
    }

    void macroValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("quoted") << R"(EV="2024" NAPLOJEL="PT1")" << "EV" << "2024";
        QTest::newRow("key word inside a value") << R"(NAPLOJEL="EVK" EV="2023")" << "ev" << "2023";
        QTest::newRow("longer word") << R"(EVX="1")" << "EV" << "";
        QTest::newRow("missing") << R"(NAPLOJEL="PT1")" << "EV" << "";
        QTest::newRow("blanks around") << R"(bizszam = " a 1 ")" << "BIZSZAM" << "A 1";
        QTest::newRow("unquoted takes the rest") << "EV=2024 X" << "EV" << "2024 X";
    }

    void macroValue()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QTEST(MacroServer::GetMacroValue(text, name, u'"'), "value");
    }

    void macroOverSocketRunsItsAction()
    {
        ListeningServer env;
        QVERIFY2(env.listen(), qPrintable(env.server.errorString()));

        QLocalSocket client;
        client.connectToServer(env.server.fullServerName());
        QVERIFY(client.waitForConnected(5000));
        // Two macros; the second one ends with the connection.
        client.write("OSTERLIN SHOW BIZONYLAT EV=\"2024\" NAPLOJEL=\"PT1\" BIZSZAM=\"5\"\r\nhello");
        client.disconnectFromServer();
        QTRY_COMPARE(env.executed.size(), 2);

        QCOMPARE(env.actions.imports, 1);
        QCOMPARE(env.actions.edits, QStringList{"2024|PT1|5"});
        QCOMPARE(env.ui.messages.size(), 1);
        QCOMPARE(env.ui.messages.first().text, QStringLiteral("Ismeretlen üzenet : hello"));
        QVERIFY(env.actions.log.contains(QStringLiteral(
            "Macro Requested : [OSTERLIN SHOW BIZONYLAT EV=\"2024\" NAPLOJEL=\"PT1\" BIZSZAM=\"5\"]")));
        QVERIFY(env.actions.log.contains(QStringLiteral("Macro Requested : [hello]")));
        QVERIFY(env.actions.log.first().startsWith(QStringLiteral("Communication Opened on DDE port. [")));
        QTRY_VERIFY(env.actions.log.filter(QStringLiteral("Communication Closed on DDE port. [")).size() == 1);
    }

    // Another copy of the program looks whether this one runs by connecting and leaving at
    // once: that is no conversation and leaves the log empty; the next client is served.
    void silentConnectionLeavesNoTrace()
    {
        ListeningServer env;
        QVERIFY2(env.listen(), qPrintable(env.server.errorString()));
        {
            QLocalSocket probe;
            probe.connectToServer(env.server.fullServerName());
            QVERIFY(probe.waitForConnected(5000));
            probe.abort();
        }
        QLocalSocket next;
        next.connectToServer(env.server.fullServerName());
        QVERIFY(next.waitForConnected(5000));
        next.write("OSTERLIN BIZONYLAT\n");
        next.disconnectFromServer();
        QTRY_COMPARE(env.actions.imports, 1);
        QTRY_VERIFY(env.actions.log.filter(QStringLiteral("Communication Closed on DDE port. [")).size() == 1);
        QCOMPARE(env.actions.log.filter(QStringLiteral("Communication Opened on DDE port. [")).size(), 1);
        QVERIFY(env.actions.log.first().startsWith(QStringLiteral("Communication Opened on DDE port. [")));
    }

    void overlongMacroIsRefused()
    {
        ListeningServer env;
        QVERIFY2(env.listen(), qPrintable(env.server.errorString()));

        QLocalSocket client;
        client.connectToServer(env.server.fullServerName());
        QVERIFY(client.waitForConnected(5000));
        client.write("OSTERLIN BIZONYLAT " + QByteArray(MacroServer::MaxMacroLength, 'A'));
        client.flush();
        QTRY_COMPARE(env.refused.size(), 1);
        QTRY_COMPARE(client.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(env.actions.imports, 0);
        QCOMPARE(env.executed.size(), 0);
        QCOMPARE(appContext().cashDeskImportRequest, -1);

        // The server goes on serving.
        QLocalSocket next;
        next.connectToServer(env.server.fullServerName());
        QVERIFY(next.waitForConnected(5000));
        next.write("OSTERLIN BIZONYLAT\n");
        QTRY_COMPARE(env.actions.imports, 1);
    }

    // The line end may come in a read of its own: "\r" with the line, "\n" after it.
    void lineEndInSeparateReads_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("runs");
        QTest::newRow("longest line") << MacroServer::MaxMacroLength << true;
        QTest::newRow("one byte longer") << MacroServer::MaxMacroLength + 1 << false;
    }
    void lineEndInSeparateReads()
    {
        QFETCH(int, length);
        QFETCH(bool, runs);
        ListeningServer env;
        QVERIFY2(env.listen(), qPrintable(env.server.errorString()));

        RawClient client(env.server.fullServerName());
        QVERIFY(client.connected());
        QByteArray line = "OSTERLIN BIZONYLAT ";
        line += QByteArray(length - line.size(), 'A');
        QVERIFY(client.write(line + '\r'));
        QTRY_COMPARE(client.unread(), 0);
        QCOMPARE(env.refused.size(), runs ? 0 : 1);
        if (runs) {
            QVERIFY(client.write("\n"));
            QTRY_COMPARE(env.executed.size(), 1);
            QCOMPARE(env.executed.first().first().toString().toUtf8(), line);
            // Nothing more runs when the connection ends.
            client.shutdownWriting();
            QTRY_VERIFY(env.actions.log.filter(QStringLiteral("Communication Closed on DDE port. [")).size() == 1);
        }
        QCOMPARE(env.executed.size(), runs ? 1 : 0);
        QCOMPARE(env.actions.imports, runs ? 1 : 0);
    }

    // The client sends a macro and leaves at once, while the macro's import is held in an event
    // loop of its own (the refusal's message, or a long import) until the server has seen the
    // client go and the socket's deletion could run. The socket must not be deleted under its
    // own signal: the macro runs after the signal returned. A refused import is the macro's only
    // refusal: the voucher is not opened to be refused again.
    void clientLeavesWhileMacroRuns_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QByteArray>("ending");
        QTest::newRow("refused, line ended") << true << QByteArray("\n");
        QTest::newRow("refused, ended by the connection") << true << QByteArray();
        QTest::newRow("long import, line ended") << false << QByteArray("\r\n");
        QTest::newRow("long import, ended by the connection") << false << QByteArray();
    }
    void clientLeavesWhileMacroRuns()
    {
        QFETCH(bool, refused);
        QFETCH(QByteArray, ending);
        ListeningServer env;
        QVERIFY2(env.listen(), qPrintable(env.server.errorString()));
        env.actions.refuseImport = refused;
        const auto closed = [&env] {
            return env.actions.log.filter(QStringLiteral("Communication Closed on DDE port. [")).size();
        };
        int round = 0;
        env.actions.duringImport = [&] {
            // Deferred deletions run inside this wait, as they do in a modal dialog's loop.
            (void)QTest::qWaitFor([&] { return closed() > round; }, 5000);
        };
        constexpr int Rounds = 40;
        for (round = 0; round < Rounds; ++round) {
            {
                RawClient client(env.server.fullServerName());
                QVERIFY(client.connected());
                QVERIFY(client.write("OSTERLIN SHOW BIZONYLAT EV=\"2024\" NAPLOJEL=\"PT1\" BIZSZAM=\"5\"" + ending));
            }   // gone at once
            QTRY_COMPARE(env.executed.size(), round + 1);
            QTRY_COMPARE(closed(), round + 1);
        }
        QCOMPARE(env.actions.imports, Rounds);
        QCOMPARE(env.actions.edits.size(), refused ? 0 : Rounds);
        QCOMPARE(env.refused.size(), 0);
        // Every connection's socket is gone once the event loop had its turn.
        QTRY_COMPARE(env.server.findChildren<QLocalSocket *>().size(), qsizetype(0));
    }

    void onlyTheSameUserCanConnect()
    {
        QTemporaryDir dir;
        // Let other users reach the folder, so only the socket's own permissions stand guard.
        QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFileDevice::ReadOther
                                              | QFileDevice::ExeOther);
        RecordingActions actions;
        MacroServer server(&actions);
        QVERIFY(server.listen(dir.filePath(QStringLiteral("Mirovan"))));
        const QString path = server.fullServerName();

        const QFileDevice::Permissions perms = QFileInfo(path).permissions();
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
            | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
            | QFileDevice::ExeOther;
        QVERIFY(perms & QFileDevice::WriteOwner);
        QVERIFY2(!(perms & others), qPrintable(QString::number(int(perms), 16)));

        if (::geteuid() != 0) QSKIP("connecting as a second user needs root to switch users");
        const QByteArray native = QFile::encodeName(path);
        const pid_t child = ::fork();
        if (child == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr {};
            addr.sun_family = AF_UNIX;
            std::strncpy(addr.sun_path, native.constData(), sizeof addr.sun_path - 1);
            if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0) ::_exit(1);
            ::_exit(errno == EACCES ? 0 : 2);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    void staleSocketIsReplacedLiveOneKept()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("Mirovan"));
        QVERIFY(leaveStaleSocket(name));
        RecordingActions actions;
        MacroServer first(&actions);
        QVERIFY2(first.listen(name), qPrintable(first.errorString()));
        QVERIFY(!first.servedByAnother());

        MacroServer second(&actions);
        QVERIFY(!second.listen(name));
        QVERIFY(second.servedByAnother());
        QVERIFY(first.isListening());
        QLocalSocket client;
        client.connectToServer(name);
        QVERIFY(client.waitForConnected(5000));
    }
};

QTEST_GUILESS_MAIN(TestMacroServer)
#include "tst_macroserver.moc"
