#include "shell/notifier.h"

#include "shell/appcontext.h"
#include "shell/programfiles.h"
#include "platform/userfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <exception>

namespace {

constexpr int BufferSize = 256;
// The buffer handed to a plug-in sits at the start of a larger zeroed block, so a plug-in that
// writes a little past its 256 bytes spoils only slack, not the caller's stack.
constexpr int BlockSize = 1024;
using Block = std::array<unsigned char, BlockSize>;

// Length byte followed by the UTF-8 bytes of `text`, cut at a character boundary to 255 bytes.
void fillBuffer(Block &block, const QString &text)
{
    block.fill(0);
    const QByteArray utf8 = text.toUtf8();
    int n = std::min<int>(utf8.size(), TNotifyInterface::MaxNoteLength);
    // Do not end inside a multi-byte character: back off over continuation bytes.
    if (n < utf8.size())
        while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
    block[0] = static_cast<unsigned char>(n);
    std::memcpy(block.data() + 1, utf8.constData(), size_t(n));
}

QString readBuffer(const Block &block)
{
    const int n = block[0];
    return QString::fromUtf8(reinterpret_cast<const char *>(block.data() + 1), n);
}

// Plug-ins are code run inside the program: a file, or a folder holding it, that anybody but
// the program's user (or root) owns or may write could have been replaced, and is not trusted.
QString untrustedEntry(const QString &path, bool folder, const TNotifyInterface::OwnerLookup &ownerOf)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("%1 nem olvasható").arg(QDir::toNativeSeparators(path));
    if (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))
        return QStringLiteral("%1 nem %2").arg(QDir::toNativeSeparators(path),
                                                folder ? QStringLiteral("könyvtár") : QStringLiteral("közönséges fájl"));
    const uint owner = ownerOf ? ownerOf(path) : uint(st.st_uid);
    if (owner != 0 && owner != uint(::geteuid()))
        return QStringLiteral("%1 más felhasználóé (%2)").arg(QDir::toNativeSeparators(path)).arg(owner);
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return QStringLiteral("%1 a csoport vagy más felhasználók által is írható").arg(QDir::toNativeSeparators(path));
    return {};
}

} // namespace

QString TNotifyInterface::untrustedReason(const QString &fileName) const
{
    // The file as it really is (links resolved) and the folder it really lies in, and the
    // folder the link lies in, are all held to the same rules.
    const QFileInfo given(fileName);
    const QString target = given.canonicalFilePath();
    if (target.isEmpty()) return QStringLiteral("%1 nem található").arg(QDir::toNativeSeparators(fileName));
    QStringList folders{QFileInfo(target).absolutePath()};
    const QString givenFolder = QFileInfo(given.absolutePath()).canonicalFilePath();
    if (!givenFolder.isEmpty() && !folders.contains(givenFolder)) folders << givenFolder;
    for (const QString &folder : folders)
        if (QString why = untrustedEntry(folder, true, OwnerOf); !why.isEmpty()) return why;
    return untrustedEntry(target, false, OwnerOf);
}

struct TNotifyInterface::Client {
    QString fileName;
    QString clientName;
    std::unique_ptr<QLibrary> module;
    NotifyFn getInformation = nullptr;
    NotifyFn notifyMessage = nullptr;

    void release()
    {
        getInformation = nullptr;
        notifyMessage = nullptr;
        if (module) {
            if (module->isLoaded()) module->unload();
            module.reset();
        }
        fileName.clear();
        clientName.clear();
    }
};

TNotifyInterface::TNotifyInterface() = default;

TNotifyInterface::~TNotifyInterface()
{
    if (OnDestroy) OnDestroy();
    ReleaseClients();
}

void TNotifyInterface::refuse(const QString &message)
{
    m_refused << message;
    qWarning("%s", qPrintable(message));
    if (OnRefused) OnRefused(message);
}

void TNotifyInterface::error(int code)
{
    if (OnError) OnError(code);
}

bool TNotifyInterface::callPlugin(NotifyFn fn, unsigned char *buffer)
{
    try {
        fn(buffer);
        return true;
    } catch (...) {
        // A plug-in's failure must not reach the operation that sent the note.
        return false;
    }
}

bool TNotifyInterface::AddDLLClient(const QString &fileName) { return LoadDLLClient(fileName); }

bool TNotifyInterface::LoadDLLClient(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (const QString why = untrustedReason(fileName); !why.isEmpty()) {
        refuse(QStringLiteral("A(z) %1 bővítmény nem töltődött be: %2.").arg(QDir::toNativeSeparators(fileName), why));
        error(LoadFailed);
        return false;
    }
    // What was checked is what is loaded: the link's target, not the name that may be turned
    // to another file meanwhile.
    auto lib = std::make_unique<QLibrary>(info.canonicalFilePath());
    // A trusted file that does not load, or lacks the plug-in's entry points, is named in the
    // log as a refused one is: otherwise the plug-in would be missing without a word.
    if (!lib->load()) {
        refuse(QStringLiteral("A(z) %1 bővítmény nem töltődött be: %2.").arg(QDir::toNativeSeparators(fileName), lib->errorString()));
        error(LoadFailed);
        return false;
    }
    auto getInfo = reinterpret_cast<NotifyFn>(lib->resolve("GetInformation"));
    auto notify = reinterpret_cast<NotifyFn>(lib->resolve("NotifyMessage"));
    if (!getInfo || !notify) {
        lib->unload();
        refuse(QStringLiteral("A(z) %1 bővítmény nem töltődött be: hiányzik belőle a(z) %2 belépési pont.")
                   .arg(QDir::toNativeSeparators(fileName),
                        getInfo ? QStringLiteral("NotifyMessage") : QStringLiteral("GetInformation")));
        error(ExportMissing);
        return false;
    }
    auto client = std::make_unique<Client>();
    client->fileName = info.absoluteFilePath().left(MaxNoteLength);
    client->module = std::move(lib);
    client->getInformation = getInfo;
    client->notifyMessage = notify;

    Block block;
    block.fill(0);
    if (callPlugin(getInfo, block.data())) client->clientName = readBuffer(block);
    m_clients.push_back(std::move(client));
    return true;
}

void TNotifyInterface::ReleaseClients() { SetClientCount(0); }

void TNotifyInterface::CastMessage(const QString &note)
{
    if (m_batchDepth > 0) {
        m_heldNotes.push_back(note);
        return;
    }
    deliver(note);
}

void TNotifyInterface::deliver(const QString &note)
{
    // A client list that a plug-in's call changed is read afresh at every step.
    for (int i = 0; i < ClientCount(); ++i) NotifyClient(i, note);
}

void TNotifyInterface::NotifyClient(int index, const QString &note)
{
    if (index < 0 || index >= ClientCount()) {
        error(IndexOutOfRange);
        return;
    }
    Client &c = *m_clients[size_t(index)];
    if (!c.module || !c.notifyMessage) return;
    Block block;
    fillBuffer(block, note);
    callPlugin(c.notifyMessage, block.data());
}

QString TNotifyInterface::GetClientName(int index)
{
    if (index < 0 || index >= ClientCount()) {
        error(IndexOutOfRange);
        return {};
    }
    return m_clients[size_t(index)]->clientName;
}

QString TNotifyInterface::GetClientFile(int index)
{
    if (index < 0 || index >= ClientCount()) {
        error(IndexOutOfRange);
        return {};
    }
    return m_clients[size_t(index)]->fileName;
}

void TNotifyInterface::SetClientCount(int count)
{
    count = std::max(count, 0);
    while (ClientCount() > count) {
        ReleaseClient(ClientCount() - 1);
        m_clients.pop_back();
    }
    while (ClientCount() < count) m_clients.push_back(std::make_unique<Client>());
}

void TNotifyInterface::ReleaseClient(int index)
{
    if (index < 0 || index >= ClientCount()) return;
    m_clients[size_t(index)]->release();
}

void TNotifyInterface::LoadFolder(const QString &folder)
{
    const QDir dir(folder);
    if (dir.exists()) {
        // Every entry named as a plug-in is looked at: one that is no file (a link leading
        // nowhere, a folder, a pipe) gets its line in the log rather than being passed over.
        const QStringList names = dir.entryList({QStringLiteral("*.so")},
                                                QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &name : names) {
            const QString path = dir.filePath(name);
            const QFileInfo info(path);
            if (info.isSymLink() && !info.exists()) {
                refuse(QStringLiteral("A(z) %1 bővítmény nem töltődött be: nem létező célra mutató hivatkozás.")
                           .arg(QDir::toNativeSeparators(path)));
                error(LoadFailed);
            } else if (!info.isFile()) {
                refuse(QStringLiteral("A(z) %1 bővítmény nem töltődött be: nem fájl (%2).")
                           .arg(QDir::toNativeSeparators(path), mv::entryKindText(mv::entryKind(path))));
                error(LoadFailed);
            } else {
                AddDLLClient(path);
            }
        }
    }
    if (OnCreate) OnCreate();
}

// ---- Held-back notes ----------------------------------------------------------------------

TNotifyInterface::NoteBatch::NoteBatch(TNotifyInterface &notifier)
    : m_notifier(notifier), m_start(notifier.m_heldNotes.size()), m_outer(notifier.m_batchDepth == 0)
{
    ++m_notifier.m_batchDepth;
}

void TNotifyInterface::NoteBatch::commit()
{
    if (m_done) return;
    m_done = true;
    --m_notifier.m_batchDepth;
    if (!m_outer) return;   // the enclosing batch decides
    std::vector<QString> notes;
    notes.swap(m_notifier.m_heldNotes);
    for (const QString &note : notes) m_notifier.deliver(note);
}

TNotifyInterface::NoteBatch::~NoteBatch()
{
    if (m_done) return;
    --m_notifier.m_batchDepth;
    if (m_notifier.m_heldNotes.size() > m_start) m_notifier.m_heldNotes.resize(m_start);
}

// ---- Program-wide components ---------------------------------------------------------------

TNonVisualComponents::TNonVisualComponents() : TNonVisualComponents(DataRootPath() + progfiles::PluginFolder) {}

TNonVisualComponents::TNonVisualComponents(const QString &pluginFolder)
{
    if (!appContext().nonVisualComponents) appContext().nonVisualComponents = this;
    EventPathCreate(pluginFolder);
}

TNonVisualComponents::~TNonVisualComponents()
{
    if (appContext().nonVisualComponents == this) appContext().nonVisualComponents = nullptr;
}

void TNonVisualComponents::EventPathCreate(const QString &pluginFolder)
{
    if (pluginFolder.isEmpty()) {
        if (EventPath.OnCreate) EventPath.OnCreate();
        return;
    }
    EventPath.LoadFolder(pluginFolder);
}

void CastEventNote(const QString &note)
{
    if (TNonVisualComponents *nv = appContext().nonVisualComponents) nv->EventPath.CastMessage(note);
}
