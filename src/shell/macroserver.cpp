#include "shell/macroserver.h"

#include "platform/interaction.h"
#include "shell/appcontext.h"
#include "shell/conversions.h"
#include "shell/programfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTime>

#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString KeyWord = QStringLiteral("OSTERLIN");

QString timeText()
{
    // The system's long time format without the time zone.
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.remove(u't');
    return QLocale::system().toString(QTime::currentTime(), format.trimmed());
}

// True when the process at the other end runs as the same OS user as this one.
bool peerIsSameUser(QLocalSocket *socket)
{
    const qintptr fd = socket->socketDescriptor();
    if (fd < 0) return false;
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == ::geteuid();
}

// Position of `name` as a key word in `text`: at the start of a word, not running on into a
// longer word, and outside quoted values. -1 when it does not occur.
qsizetype findKeyWord(const QString &text, const QString &name, QChar quote)
{
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == quote) {
            quoted = !quoted;
            continue;
        }
        if (quoted || (i > 0 && !text[i - 1].isSpace())) continue;
        if (QStringView(text).mid(i).startsWith(name)) {
            const qsizetype end = i + name.size();
            if (end == text.size() || !text[end].isLetterOrNumber()) return i;
        }
    }
    return -1;
}

// The macro as it may be shown: control characters of a garbled macro become "?".
QString displayable(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c.category() == QChar::Other_Control) c = u'?';
    return out;
}

} // namespace

MacroServer::MacroServer(MacroActions *actions, QObject *parent)
    : QObject(parent), m_actions(actions), m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &MacroServer::onNewConnection);
}

MacroServer::~MacroServer() = default;

QString MacroServer::defaultServerName()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (program.isEmpty()) program = QStringLiteral("Mirovan");
    return folder + u'/' + program;
}

bool MacroServer::listen(const QString &name)
{
    // The socket file is put in place by renaming, which would silently take the name from a
    // running instance: look first. A file nobody answers on was left by a program that ended.
    const QString full = name.contains(u'/') ? name : QDir::tempPath() + u'/' + name;
    m_servedByAnother = false;
    if (QFileInfo::exists(full)) {
        QLocalSocket probe;
        probe.connectToServer(full);
        if (probe.waitForConnected(500)) {
            probe.abort();
            m_listenError = QStringLiteral("Another running program serves ") + full;
            m_servedByAnother = true;
            return false;
        }
        QLocalServer::removeServer(full);
    }
    m_listenError.clear();
    return m_server->listen(full);
}

void MacroServer::close() { m_server->close(); }
bool MacroServer::isListening() const { return m_server->isListening(); }
QString MacroServer::fullServerName() const { return m_server->fullServerName(); }
QString MacroServer::errorString() const
{
    return m_listenError.isEmpty() ? m_server->errorString() : m_listenError;
}

void MacroServer::log(const QString &line)
{
    if (m_actions) m_actions->logDdeMessage(line);
}

void MacroServer::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (!peerIsSameUser(socket)) {
            refuse(socket, QStringLiteral("another user"));
            continue;
        }
        m_buffers.insert(socket, QByteArray());
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { onDisconnected(socket); });
        onReadyRead(socket);   // data may have come with the connection
    }
}

void MacroServer::refuse(QLocalSocket *socket, const QString &reason)
{
    m_buffers.remove(socket);
    m_talking.remove(socket);
    socket->disconnect(this);
    log(QStringLiteral("Communication refused on DDE port (") + reason + QStringLiteral("). [")
        + timeText() + u']');
    socket->abort();
    socket->deleteLater();
    emit connectionRefused(reason);
}

void MacroServer::onReadyRead(QLocalSocket *socket)
{
    auto it = m_buffers.find(socket);
    if (it == m_buffers.end()) return;
    const QByteArray data = socket->readAll();
    if (data.isEmpty()) return;
    noteTalking(socket);
    it->append(data);
    QList<QByteArray> lines;
    qsizetype nl;
    while ((nl = it->indexOf('\n')) >= 0) {
        QByteArray line = it->left(nl);
        it->remove(0, nl + 1);
        if (line.endsWith('\r')) line.chop(1);
        if (line.size() > MaxMacroLength) {
            refuse(socket, QStringLiteral("macro too long"));
            return;
        }
        lines << line;
    }
    // The rest waits for its line end; a "\r" at its end may belong to a "\n" still to come.
    if (it->size() - (it->endsWith('\r') ? 1 : 0) > MaxMacroLength) {
        refuse(socket, QStringLiteral("macro too long"));
        return;
    }
    for (const QByteArray &line : lines) enqueue(line);
    scheduleQueue();
}

void MacroServer::onDisconnected(QLocalSocket *socket)
{
    auto it = m_buffers.find(socket);
    if (it == m_buffers.end()) return;
    QByteArray rest = *it + socket->readAll();
    m_buffers.erase(it);
    socket->deleteLater();
    if (!rest.isEmpty()) noteTalking(socket);
    if (!m_talking.remove(socket)) return;   // connected and left without a word
    if (rest.endsWith('\r')) rest.chop(1);
    if (rest.size() > MaxMacroLength) {
        log(QStringLiteral("Communication refused on DDE port (macro too long). [") + timeText() + u']');
        emit connectionRefused(QStringLiteral("macro too long"));
    } else if (!rest.trimmed().isEmpty()) {
        enqueue(rest);
        scheduleQueue();
    }
    log(QStringLiteral("Communication Closed on DDE port. [") + timeText() + u']');
}

void MacroServer::noteTalking(QLocalSocket *socket)
{
    if (m_talking.contains(socket)) return;
    m_talking.insert(socket);
    log(QStringLiteral("Communication Opened on DDE port. [") + timeText() + u']');
}

void MacroServer::enqueue(const QByteArray &line)
{
    if (line.trimmed().isEmpty()) return;
    m_queue.enqueue(QString::fromUtf8(line));
}

// A macro never runs inside a socket's own signal: it may open a modal dialog, whose event loop
// may see the client leave and delete the socket, and the signal would then return into a
// deleted object. The queue runs from the event loop once the signal has returned.
void MacroServer::scheduleQueue()
{
    if (m_scheduled || m_queue.isEmpty()) return;
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &MacroServer::runQueue, Qt::QueuedConnection);
}

// Macros run one at a time: one may open modal dialogs, and the macros that arrive meanwhile
// wait their turn instead of running inside it.
void MacroServer::runQueue()
{
    m_scheduled = false;
    if (m_running) return;
    m_running = true;
    while (!m_queue.isEmpty()) {
        const QString macro = m_queue.dequeue();
        log(QStringLiteral("Macro Requested : [") + macro + u']');
        ExecuteDdeMacro(macro);
        emit macroExecuted(macro);
    }
    m_running = false;
}

QString MacroServer::SplitFirstWord(QString &text)
{
    const qsizetype blank = text.indexOf(u' ');
    if (blank < 0) return {};
    const QString word = text.left(blank).trimmed();
    text = text.mid(blank + 1).trimmed();
    return word;
}

QString MacroServer::GetMacroValue(const QString &text, const QString &name, QChar quote)
{
    const QString s = text.trimmed().toUpper();
    const QString n = name.trimmed().toUpper();
    if (n.isEmpty()) return {};
    const qsizetype pos = findKeyWord(s, n, quote);
    if (pos < 0) return {};
    QString rest = s.mid(pos + n.size()).trimmed();
    if (rest.startsWith(u'=')) rest = rest.mid(1).trimmed();
    if (rest.startsWith(quote)) {
        rest = rest.mid(1);
        const qsizetype close = rest.indexOf(quote);
        if (close >= 0) rest.truncate(close);
    }
    return rest.trimmed();
}

void MacroServer::ExecuteDdeMacro(const QString &text)
{
    QString s = text.trimmed().toUpper();
    QString word = SplitFirstWord(s);
    if (word != KeyWord) {
        mv::MessageRequest request;
        request.caption = progfiles::ProgramTitle;
        request.text = QStringLiteral("Ismeretlen üzenet : ") + displayable(text);
        request.buttons = mv::BtnOk;
        mv::interaction().showMessage(request);
        return;
    }
    appContext().cashDeskImportRequest = 1;

    // The command word may also be the macro's last word.
    auto nextWord = [&s] {
        QString w = SplitFirstWord(s);
        if (w.isEmpty()) std::swap(w, s);
        return w;
    };
    word = nextWord();
    const bool show = word == QLatin1String("SHOW");
    if (show) word = nextWord();
    if (word != QLatin1String("BIZONYLAT") && word != QLatin1String("STORNO")) return;

    // A refused import was told to the user; opening the voucher would only say it again.
    const bool imported = !m_actions || m_actions->showCashDeskImport();
    QCoreApplication::processEvents();
    if (!show || !m_actions || !imported) return;

    const QChar quote = u'"';
    const int year = TextToInteger(GetMacroValue(s, QStringLiteral("EV"), quote));
    const QString journal = GetMacroValue(s, QStringLiteral("NAPLOJEL"), quote).left(3);
    const QString document = GetMacroValue(s, QStringLiteral("BIZSZAM"), quote);
    const QString handleText = GetMacroValue(s, QStringLiteral("WINDOWHANDLE"), quote);
    bool handleOk = false;
    const quint64 handle = handleText.toULongLong(&handleOk, 16);

    if (m_actions->editVoucherByDocument(year, journal, document) && handleOk && handle != 0)
        m_actions->bringWindowToFront(handle);
}
