#include "shell/filejournal.h"

#include "platform/folderhandle.h"
#include "platform/savefile.h"
#include "platform/userfile.h"
#include "shell/messages.h"
#include "shell/progress.h"
#include "shell/sessionend.h"
#include "shell/programfiles.h"
#include "shell/settings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray JournalHeader = "MIROVAN-FILEJOURNAL 1";

// What a target was when the work began.
enum class Kind { Created, Replaced, Removed };

struct Entry {
    Kind kind = Kind::Created;
    QString path;
    // Recorded when the switch begins: what proves the staged file (the new content the work
    // wrote) and the file that stood at the target (which the work sets aside), so that the
    // recovery moves and removes only those, never a file put at either name since.
    QByteArray stagedProof;
    QByteArray originalProof;
};

struct Journal {
    bool switching = false;
    bool withoutProof = false;   // an entry written without its proofs (by an older program)
    QStringList folders;     // made by the work, parents first
    QList<Entry> entries;
};

bool exists(const QString &path) { return QFileInfo(path).exists() || QFileInfo(path).isSymLink(); }

// Device, inode and owner of the entry at `path` itself (a link not followed); empty when
// nothing stands there. A file or folder the work made or set aside keeps these while it exists,
// whatever its name, and nothing else can have them at the same time.
QByteArray statProof(const struct stat &st)
{
    return QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino)) + ':'
           + QByteArray::number(quint64(st.st_uid));
}

QByteArray entryProof(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return statProof(st);
}

// The same of an entry held open.
QByteArray heldProof(int fd)
{
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0) return {};
    return statProof(st);
}

// The mark a data restore puts into each folder it restored, holding a random token that only
// the restore's journal (owner-only) also holds: device and inode alone would prove a folder
// made again in the place of one removed, which may be given the same numbers.
const QString RestoreMarkName = QStringLiteral(".visszatoltes.jel");

bool ownPlainFile(const QString &path);

// Whether the folder `folder` holds the restore's mark with `token`.
bool markHolds(const QString &folder, const QByteArray &token)
{
    const QString mark = folder + u'/' + RestoreMarkName;
    QByteArray bytes;
    mv::UserFileOptions options;
    options.refuseLinks = true;
    options.maxSize = 256;
    return !token.isEmpty() && ownPlainFile(mark) && mv::readUserFile(mark, &bytes, options).ok && bytes == token;
}

// Whether the folder held as `folder` holds the restore's mark with `token`: a plain file of the
// running user, read through the folder's handle.
bool markHoldsIn(const mv::FolderHandle &folder, const QByteArray &token)
{
    if (token.isEmpty()) return false;
    const int fd = folder.openFile(RestoreMarkName, nullptr);
    if (fd < 0) return false;
    struct stat st;
    QByteArray bytes(257, '\0');
    const bool own = ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && st.st_size <= 256;
    const ssize_t got = own ? ::read(fd, bytes.data(), size_t(bytes.size())) : -1;
    ::close(fd);
    return got >= 0 && bytes.left(got) == token;
}

// Whether the folder held as `folder` is still the one recorded (as proven() below); with
// `markMayBeGone` its device, inode and owner suffice.
bool heldProves(const mv::FolderHandle &folder, const QByteArray &proof, bool markMayBeGone = false)
{
    if (proof.isEmpty() || !folder.isOpen()) return false;
    const int slash = proof.indexOf('/');
    if (heldProof(folder.fd()) != (slash < 0 ? proof : proof.left(slash))) return false;
    return slash < 0 || markMayBeGone || markHoldsIn(folder, proof.mid(slash + 1));
}

// Opens the folder `name` of `root` as `held` (no link followed) when it is still the folder
// recorded: what is then done to it through `held` is done to the folder proved.
bool openProved(const mv::FolderHandle &root, const QString &name, const QByteArray &proof, mv::FolderHandle &held,
                bool markMayBeGone = false)
{
    return !name.isEmpty() && held.openIn(root, name, false, nullptr) && heldProves(held, proof, markMayBeGone);
}

// A file the work made or set aside at `path`, held open through its folder's handle: acted on
// only while the entry proved bears its name.
class HeldFile {
public:
    explicit HeldFile(const QString &path) : m_name(QFileInfo(path).fileName())
    {
        if (m_folder.open(QFileInfo(path).absolutePath(), false, nullptr)) m_fd = m_folder.holdEntry(m_name);
    }
    ~HeldFile()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;
    // Still the file recorded: a plain file (what the work writes and sets aside) of the device,
    // inode and owner recorded; a link or pipe given the freed inode number proves nothing.
    bool proves(const QByteArray &proof) const
    {
        struct stat st;
        return !proof.isEmpty() && m_fd >= 0 && ::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode) && statProof(st) == proof;
    }
    // A plain file of the running user (see ownPlainFile).
    bool ownPlain() const
    {
        struct stat st;
        return m_fd >= 0 && ::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
    }
    bool remove() const { return m_folder.removeHeld(m_fd, m_name, nullptr); }
    // Renamed to `to` in the same folder.
    bool renameTo(const QString &to, bool replace) const
    {
        return m_folder.renameHeld(m_fd, m_name, QFileInfo(to).fileName(), nullptr, replace);
    }

private:
    mv::FolderHandle m_folder;
    QString m_name;
    int m_fd = -1;
};

// Whether the entry at `path` is still the one recorded: its device, inode and owner, and for a
// restored folder ("<dev:ino:uid>/<token>") the mark with the token inside it.
bool proven(const QString &path, const QByteArray &proof)
{
    if (proof.isEmpty()) return false;
    const int slash = proof.indexOf('/');
    if (slash < 0) return entryProof(path) == proof;
    return entryProof(path) == proof.left(slash) && markHolds(path, proof.mid(slash + 1));
}

// The same without the mark: a restored folder moved in, whose mark goes once the swap is done.
bool provenMarkGone(const QString &path, const QByteArray &proof)
{
    return !proof.isEmpty() && entryProof(path) == proof.left(proof.indexOf('/'));
}

void syncFolders(const QList<Entry> &entries)
{
    QSet<QString> done;
    for (const Entry &e : entries) {
        const QString folder = QFileInfo(e.path).absolutePath();
        if (done.contains(folder)) continue;
        done.insert(folder);
        mv::syncPath(folder);
    }
}

QString staged(const QString &p) { return TFileSwitch::StagedName(p); }

// A journal is readable and writable by its writer alone: what it names and what proves it are
// nobody else's to read or change.
bool writeOwnerOnly(const QString &path, const QByteArray &text)
{
    mv::SaveFile out(path);
    out.setMode(S_IRUSR | S_IWUSR);
    return out.open(QIODevice::WriteOnly) && out.write(text) == text.size() && out.commit();
}

// A plain file of the running user at `path` (the entry itself, a link not followed): the only
// kind of file a recovery removes that the work itself made (a staged file, a cut write, a
// created target), since anything the work made is its user's.
bool ownPlainFile(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

void removeOwnFile(const QString &path)
{
    const HeldFile file(path);
    if (file.ownPlain()) file.remove();
}
QString aside(const QString &p) { return TFileSwitch::AsideName(p); }

bool writeJournal(const QString &folder, const Journal &j)
{
    QByteArray text = JournalHeader + '\n';
    text += j.switching ? "STATE switching\n" : "STATE staging\n";
    for (const QString &f : j.folders) text += "FOLDER " + f.toUtf8() + '\n';
    for (const Entry &e : j.entries) {
        const char *kind = e.kind == Kind::Created ? "NEW " : e.kind == Kind::Replaced ? "REPLACE " : "REMOVE ";
        text += kind + e.path.toUtf8();
        if (j.switching) text += '\t' + e.stagedProof + '\t' + e.originalProof;
        text += '\n';
    }
    text += "END\n";
    if (!writeOwnerOnly(TFileSwitch::JournalName(folder), text)) return false;
    mv::syncPath(folder);
    TFileSwitch::Step();
    return true;
}

// The journal lists program files by path: a few megabytes at the very most.
constexpr qint64 MaxJournalSize = 16 * 1024 * 1024;

QString refusedJournalText(const QString &journal, const QString &why)
{
    return QStringLiteral("A(z) %1 naplót a program nem követi, mert %2. A naplót és mindent, amit megnevez, "
                          "változatlanul hagy.")
        .arg(QDir::toNativeSeparators(journal), why);
}

QString userText(uid_t uid)
{
    const struct passwd *pw = ::getpwuid(uid);
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(uid);
}

// Reads a journal as only its own program leaves one: a plain file (never a pipe, a device or a
// link, which the program never writes there, so nothing planted in its place blocks the start
// or reads without end), of the running user, which nobody else may write. A journal of
// another user, or one others could have changed, may name anything and prove anything: it is
// not followed. `refusal`: for a journal that is there and not read, what to tell.
bool readOwnJournal(const QString &file, qint64 maxSize, QByteArray *bytes, QString *refusal)
{
    QFile f;
    mv::UserFileOptions options;
    options.kind = mv::UserFileKind::Text;
    options.refuseLinks = true;
    options.maxSize = maxSize;
    const mv::UserFileResult opened = mv::openUserFile(f, file, options);
    if (!opened.ok) {
        if (refusal && opened.found != mv::EntryKind::Missing) *refusal = opened.error;
        return false;
    }
    struct stat st;
    QString why;
    if (::fstat(f.handle(), &st) != 0) why = QStringLiteral("nem olvasható");
    else if (st.st_uid != ::geteuid())
        why = QStringLiteral("nem ez a felhasználó (%1) írta, hanem %2").arg(userText(::geteuid()), userText(st.st_uid));
    else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        why = QStringLiteral("más felhasználók is írhatják, így bárki megváltoztathatta");
    if (why.isEmpty()) {
        *bytes = f.readAll();
        if (f.error() == QFileDevice::NoError) return true;
        why = QStringLiteral("nem olvasható (%1)").arg(f.errorString());
    }
    if (refusal) *refusal = refusedJournalText(file, why);
    return false;
}

// False when the journal is not whole (it is written in one piece, so that never happens
// short of a damaged disk) or not ours. Only a plain file is read (never a pipe, a device or
// a link, which the program never writes there), so nothing planted in its place blocks the
// start or reads without end. `refusal`: for a journal that is there and not read, what to
// tell (what stands there, or that it is not this program's journal).
bool readJournal(const QString &file, Journal &j, QString *refusal = nullptr)
{
    QByteArray bytes;
    if (!readOwnJournal(file, MaxJournalSize, &bytes, refusal)) return false;
    auto notOurs = [&] {
        if (refusal) *refusal = refusedJournalText(file, QStringLiteral("nem e program naplója (sérült vagy idegen)"));
        return false;
    };
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.size() < 3 || lines.first() != JournalHeader) return notOurs();
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray &l = lines[i];
        if (l.isEmpty()) continue;
        if (l == "END") return true;
        const int blank = l.indexOf(' ');
        if (blank < 0) return notOurs();
        const QByteArray word = l.left(blank);
        const QList<QByteArray> fields = l.mid(blank + 1).split('\t');
        const QString value = QString::fromUtf8(fields.first());
        auto entry = [&](Kind kind) {
            Entry e{kind, value};
            if (fields.size() == 3) {
                e.stagedProof = fields[1];
                e.originalProof = fields[2];
            }
            j.entries << e;
            if (fields.size() == 1) j.withoutProof = true;
            return fields.size() == 1 || fields.size() == 3;
        };
        if (word == "STATE") j.switching = value == u"switching";
        else if (word == "FOLDER") j.folders << value;
        else if (word == "NEW") { if (!entry(Kind::Created)) return notOurs(); }
        else if (word == "REPLACE") { if (!entry(Kind::Replaced)) return notOurs(); }
        else if (word == "REMOVE") { if (!entry(Kind::Removed)) return notOurs(); }
        else return notOurs();
    }
    return notOurs();
}

// A file is written without a name and takes a work name beside its target only for the moment
// of taking it in; a kill in that moment leaves the work file, which nothing else would ever
// remove. Recovery runs under the maintenance lock, so no update or restore of this root is
// writing there; a save of another program caught at that moment loses its work file and says
// so, leaving its target as it was. Only this user's own plain files go.
// Earlier versions wrote under a temporary name beside the target ("<name>.XXXXXX"), which a
// kill left the same way.
void removeCutWrites(const QString &path)
{
    static const QRegularExpression suffix(QStringLiteral("^\\.[A-Za-z0-9]{6}$"));
    const QFileInfo target(path);
    const QString base = target.fileName();
    const QFileInfoList list = QDir(target.absolutePath()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &f : list) {
        const QString name = f.fileName();
        const bool earlier = name.size() == base.size() + 7 && name.startsWith(base) && suffix.match(name.mid(base.size())).hasMatch();
        if (earlier || mv::isSaveWorkName(name)) removeOwnFile(f.absoluteFilePath());
    }
}

// What stands at `path` itself (a link not followed); errno kept for a missing entry.
bool entryStat(const QString &path, struct stat *st)
{
    return ::lstat(QFile::encodeName(path).constData(), st) == 0;
}

QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

QString notAFolderText(const QString &path)
{
    return QStringLiteral("a(z) %1 helyén %2 áll, nem mappa").arg(shown(path), mv::entryKindText(mv::entryKind(path)));
}

// Why `path`, named by a journal, may not be acted on; empty when it may. It must be written as
// the program writes it (absolute, no "." or ".." part) and lie below the data root with only
// real folders between the root and it: a link on the way would carry a rename or a removal
// out of the root.
QString outsideRootReason(const QString &root, const QString &path)
{
    const QString base = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
    if (!QDir::isAbsolutePath(path) || QDir::cleanPath(path) != path || !path.startsWith(base + u'/')
        || path.size() == base.size() + 1)
        return QStringLiteral("a(z) %1 nem az adatkönyvtárban (%2) van").arg(shown(path), shown(base));
    const QStringList parts = path.mid(base.size() + 1).split(u'/');
    QString at = base;
    for (int i = 0; i + 1 < parts.size(); ++i) {
        at += u'/' + parts[i];
        struct stat st;
        if (!entryStat(at, &st)) break;   // missing: nothing below it either
        if (S_ISLNK(st.st_mode)) return QStringLiteral("a(z) %1 útjában hivatkozás (%2) áll").arg(shown(path), shown(at));
        if (!S_ISDIR(st.st_mode)) return notAFolderText(at);
    }
    return {};
}

// Empty when nothing or a plain file stands at `path`, otherwise what does.
QString notAPlainFile(const QString &path)
{
    const mv::EntryKind kind = mv::entryKind(path);
    if (kind == mv::EntryKind::Missing || kind == mv::EntryKind::File) return {};
    return QStringLiteral("a(z) %1 helyén %2 áll, nem fájl").arg(shown(path), mv::entryKindText(kind));
}

// Why the machine settings file `path`, outside the data root, may not be replaced by a
// recovery; empty when it may. It must be this user's own settings file (the one his programs
// read, MachineSettingsFilePath), in a folder of the running user that nobody else may write,
// reached with no link on the way, and the file, its staged and its set-aside name each
// missing or a plain file of the running user. Anywhere else a file of that name is someone
// else's, or a file of his that no settings are read from, and a journal that names it is not
// followed.
QString ownSettingsPlaceRefusal(const QString &path)
{
    if (QDir::cleanPath(path) != QDir::cleanPath(QFileInfo(MachineSettingsFilePath()).absoluteFilePath()))
        return QStringLiteral("a(z) %1 nem e felhasználó gépi beállításfájlja (az: %2)")
            .arg(shown(path), shown(QDir::cleanPath(MachineSettingsFilePath())));
    const QString folder = QFileInfo(path).absolutePath();
    struct stat st;
    if (!entryStat(folder, &st) || !S_ISDIR(st.st_mode)) return notAFolderText(folder);
    if (st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return QStringLiteral("a(z) %1 nem e felhasználó saját beállításmappája (tulajdonosa %2%3)")
            .arg(shown(folder), userText(st.st_uid),
                 (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 ? QStringLiteral(", mások is írhatják") : QString());
    if (QFileInfo(folder).canonicalFilePath() != folder)
        return QStringLiteral("a(z) %1 útjában hivatkozás áll").arg(shown(path));
    for (const QString &p : {path, staged(path), aside(path)})
        if (exists(p) && !ownPlainFile(p))
            return mv::entryKind(p) == mv::EntryKind::File
                       ? QStringLiteral("a(z) %1 nem e felhasználó fájlja").arg(shown(p))
                       : QStringLiteral("a(z) %1 helyén %2 áll, nem fájl").arg(shown(p), mv::entryKindText(mv::entryKind(p)));
    return {};
}

// Why the journal may not be followed; empty when it may. It is followed only as the program
// writes it: every path below the data root, each target named once and none another's staged
// or set-aside name, every folder it made one on the way to a target, and each target, staged
// file and set-aside file a plain file where one stands. The one target outside the root is a
// machine settings file, which a program restore replaces in its user's settings folder (the
// folder of whoever ran it): only replaced or created, never removed, and only through the
// staged and set-aside names beside it, which nobody but that user can put there.
QString journalRefusal(const QString &root, const Journal &j)
{
    // Once the switch has begun the work moves files: only files it can prove are its own.
    if (j.switching && j.withoutProof)
        return QStringLiteral("a bejegyzései nem igazolják, hogy a megnevezett fájlokat e munka írta vagy tette félre "
                              "(régebbi programváltozat naplója)");
    QSet<QString> targets;
    QStringList written;   // targets that get new content, for the folders made on their way
    for (const Entry &e : j.entries) {
        if (targets.contains(e.path)) return QStringLiteral("a(z) %1 kétszer szerepel benne").arg(shown(e.path));
        targets.insert(e.path);
        if (e.kind != Kind::Removed) written << e.path;
        const bool machineFile = e.kind != Kind::Removed && QDir::isAbsolutePath(e.path)
                                 && QDir::cleanPath(e.path) == e.path
                                 && QFileInfo(e.path).fileName() == progfiles::MachineSettingsFile
                                 && !e.path.startsWith(QDir::cleanPath(QFileInfo(root).absoluteFilePath()) + u'/');
        if (machineFile) {
            if (const QString why = ownSettingsPlaceRefusal(e.path); !why.isEmpty()) return why;
            continue;
        }
        const QString why = outsideRootReason(root, e.path);
        if (!why.isEmpty()) return why;
    }
    for (const QString &path : std::as_const(targets))
        if (targets.contains(staged(path)) || targets.contains(aside(path)))
            return QStringLiteral("a(z) %1 egy másik cél átmeneti neve").arg(shown(path));
    for (const QString &folder : j.folders) {
        const bool onTheWay = std::any_of(written.cbegin(), written.cend(),
                                          [&](const QString &t) { return t.startsWith(folder + u'/'); });
        if (!onTheWay || targets.contains(folder))
            return QStringLiteral("a(z) %1 mappa nem egy cél útján van").arg(shown(folder));
        if (const QString why = outsideRootReason(root, folder); !why.isEmpty()) return why;
        struct stat st;
        if (entryStat(folder, &st) && !S_ISDIR(st.st_mode))
            return notAFolderText(folder);
    }
    for (const Entry &e : j.entries)
        for (const QString &p : {e.path, staged(e.path), aside(e.path)})
            if (const QString why = notAPlainFile(p); !why.isEmpty()) return why;
    return {};
}

// Every target as it was: staged files removed, set-aside files back, created ones gone.
// Before the switch began nothing but the staged files was made (begin() clears the staged
// and set-aside names before the journal is written): a target or a set-aside name found then
// is someone else's, and stays. Once it began, only what the journal proves is moved: a
// created target that is still the staged file moved in, a set-aside file that is still the
// file that stood at its target.
void rollBack(const Journal &j)
{
    for (auto it = j.entries.crbegin(); it != j.entries.crend(); ++it) {
        const Entry &e = *it;
        removeCutWrites(staged(e.path));
        removeOwnFile(staged(e.path));
        if (!j.switching) continue;
        if (e.kind == Kind::Created) {
            if (const HeldFile made(e.path); made.proves(e.stagedProof)) made.remove();
            continue;
        }
        if (const HeldFile original(aside(e.path)); original.proves(e.originalProof)) original.renameTo(e.path, true);
    }
    syncFolders(j.entries);
    for (auto it = j.folders.crbegin(); it != j.folders.crend(); ++it) mv::removeEmptyFolder(*it, nullptr);
}

// Every target switched to its new state; the set-aside files stay until the set is durable.
// False with `why` naming what stood in the way.
bool rollForward(const Journal &j, QString *why = nullptr)
{
    // A file at a target that is not the one recorded there, or a staged name holding anything
    // but the staged file, is someone else's: the switch stops (and is undone) rather than
    // moving it.
    auto notOurs = [&](const QString &path) {
        if (why) *why = QStringLiteral("a(z) %1 helyén már nem az a fájl áll, amelyet a csere írt vagy félretesz").arg(shown(path));
        return false;
    };
    auto setAside = [&](const Entry &e) {
        if (!exists(e.path)) return true;   // set aside already, or never there
        const HeldFile original(e.path);
        if (!original.proves(e.originalProof)) return notOurs(e.path);
        if (exists(aside(e.path)) || !original.renameTo(aside(e.path), false)) return notOurs(aside(e.path));
        return true;
    };
    for (const Entry &e : j.entries) {
        if (e.kind == Kind::Removed) {
            if (!setAside(e)) return false;
            TFileSwitch::Step();
            continue;
        }
        if (!exists(staged(e.path))) continue;   // switched already
        const HeldFile made(staged(e.path));
        if (!made.proves(e.stagedProof)) return notOurs(staged(e.path));
        if (e.kind == Kind::Replaced && !setAside(e)) return false;
        TFileSwitch::Step();
        if (!made.renameTo(e.path, true)) return notOurs(staged(e.path));
        TFileSwitch::Step();
    }
    return true;
}

void dropAside(const Journal &j)
{
    syncFolders(j.entries);
    for (const Entry &e : j.entries) {
        if (e.kind == Kind::Created) continue;
        if (const HeldFile original(aside(e.path)); original.proves(e.originalProof)) original.remove();
        TFileSwitch::Step();
    }
}

void removeJournal(const QString &folder)
{
    mv::removePath(TFileSwitch::JournalName(folder), nullptr);
    mv::syncPath(folder);
}

// A folder the restore made for its work: the running user's own, which nobody else may enter.
bool ownWorkFolder(const mv::FolderHandle &folder)
{
    struct stat st;
    return folder.isOpen() && ::fstat(folder.fd(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
           && (st.st_mode & 077) == 0;
}

// The work folders of a data restore cut short before its swap (".DatNNN.restore-*"). The
// restore makes each for its user alone, so only such folders of the running user go. A
// set-aside company folder (".DatNNN.old-*") is moved or removed only through the journal that
// proves it: without one it may be anybody's, and stays.
bool settleRestoreFolders(const QString &root)
{
    static const QRegularExpression pattern(QStringLiteral("^\\.Dat\\d{3}\\.restore-\\w{6}$"));
    mv::FolderHandle rootFolder;
    if (!rootFolder.open(root, false, nullptr)) return false;
    const QStringList list = QDir(root).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    bool repaired = false;
    for (const QString &name : list) {
        if (!pattern.match(name).hasMatch()) continue;
        // Judged and removed as the folder held open: nothing swapped in meanwhile is touched.
        mv::FolderHandle work;
        if (!work.openIn(rootFolder, name, false, nullptr) || !ownWorkFolder(work)) continue;
        rootFolder.removeTree(name, nullptr, &work);
        repaired = true;
    }
    if (repaired) rootFolder.sync();
    return repaired;
}

// ---- The folder swap of a data restore ----

// Version 2 records what proves each folder; a journal of version 1 is read only to say that
// it is not followed (unless it names no folder at all).
const QByteArray FolderJournalHeader = "MIROVAN-FOLDERJOURNAL 2";
const QByteArray FolderJournalHeaderV1 = "MIROVAN-FOLDERJOURNAL 1";

struct FolderJournal {
    // "staging": nothing moved yet; "switching": finish the swap; "undoing": put every folder
    // back; "done": the whole set is in place, the previous folders may be left to remove, and
    // the restore had not yet told its result
    QByteArray state;
    QList<TFolderSwap::Entry> entries;
};

bool existsEntry(const QString &root, const QString &name) { return !name.isEmpty() && exists(QDir(root).filePath(name)); }

// Every file and folder below the folder held as `folder` made durable, so a restored folder is
// whole on the disk before the journal lets a later start finish its swap. Walked by handles:
// a link inside is not followed.
void syncTree(const mv::FolderHandle &folder)
{
    const QStringList names = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const mv::EntryKind kind = folder.kindOf(name);
        if (kind == mv::EntryKind::Folder) {
            mv::FolderHandle sub;
            if (sub.openIn(folder, name, false, nullptr)) syncTree(sub);
        } else if (kind == mv::EntryKind::File) {
            folder.syncEntry(name);
        }
    }
    folder.sync();
}

bool writeFolderJournal(const QString &root, const FolderJournal &j)
{
    QByteArray text = FolderJournalHeader + '\n' + "STATE " + j.state + '\n';
    for (const TFolderSwap::Entry &e : j.entries)
        text += "SWAP " + e.target.toUtf8() + '\t' + e.restored.toUtf8() + '\t' + e.aside.toUtf8() + '\t'
                + e.restoredProof + '\t' + e.companyProof + '\n';
    text += "END\n";
    if (!writeOwnerOnly(TFolderSwap::JournalName(root), text)) return false;
    mv::syncPath(root);
    TFileSwitch::Step();
    return true;
}

// A journal entry names folders of the data root only, and only those of its own company,
// under the names the restore gives them (".Dat001.restore-XXXXXX", ".Dat001.old-XXXXXX").
bool validEntry(const TFolderSwap::Entry &e)
{
    static const QRegularExpression company(QStringLiteral("^Dat\\d{3}$"));
    static const QRegularExpression work(QStringLiteral("^\\.(Dat\\d{3})\\.(restore|old)-\\w{6}$"));
    if (!company.match(e.target).hasMatch()) return false;
    auto named = [&](const QString &name, QLatin1StringView kind) {
        const QRegularExpressionMatch m = work.match(name);
        return m.hasMatch() && m.captured(1) == e.target && m.captured(2) == kind;
    };
    return named(e.restored, QLatin1StringView("restore")) && (e.aside.isEmpty() || named(e.aside, QLatin1StringView("old")));
}

// Why the swap of `entries` may not be followed; empty when it may. Each company folder, its
// restored folder and its previous folder, where one stands, must be a real folder (a link in
// its place would carry the swap's removals and renames out of the data root), and each must
// still be the folder the journal recorded when the swap began: the restored folder the one
// the restore made (for its user alone), the previous folder the company folder it set aside,
// the company folder one of the two. A folder put at any of these names since (whoever made
// it, whatever its rights) proves nothing, and the journal is not followed. A done swap has
// moved every restored folder in: its company folder is the restored one and its work name is
// free.
QString folderJournalRefusal(const QString &root, const QList<TFolderSwap::Entry> &entries, bool done = false,
                             bool undoing = false)
{
    QSet<QString> companies;
    for (const TFolderSwap::Entry &e : entries) {
        if (!validEntry(e)) return QStringLiteral("a(z) %1 bejegyzés nem a visszatöltés által adott neveket viseli").arg(e.target);
        if (companies.contains(e.target)) return QStringLiteral("a(z) %1 kétszer szerepel benne").arg(e.target);
        companies.insert(e.target);
        if (!e.restoredProof.contains('/') || e.aside.isEmpty() != e.companyProof.isEmpty())
            return QStringLiteral("a(z) %1 bejegyzése nem igazolja, hogy a mappáit a visszatöltés készítette vagy tette "
                                  "félre (régebbi programváltozat naplója)")
                .arg(e.target);
        const QString target = QDir(root).filePath(e.target);
        if (done && !exists(target))
            return QStringLiteral("a(z) %1 cég könyvtára hiányzik, pedig a csere befejeződött").arg(e.target);
        if (done && existsEntry(root, e.restored))
            return QStringLiteral("a(z) %1 mappa még áll, pedig a csere befejeződött")
                .arg(shown(QDir(root).filePath(e.restored)));
        for (const QString &name : {e.target, e.restored, e.aside}) {
            if (name.isEmpty()) continue;
            const QString path = QDir(root).filePath(name);
            struct stat st;
            if (!entryStat(path, &st)) continue;
            if (!S_ISDIR(st.st_mode)) return notAFolderText(path);
            // A restored folder whose removal an undo began may have lost its mark first: while
            // undoing, it is still proved by the device, inode and owner recorded when the restore
            // made it.
            const bool recorded = name == e.restored ? proven(path, e.restoredProof)
                                                           || (undoing && provenMarkGone(path, e.restoredProof))
                                  : name == e.aside  ? proven(path, e.companyProof)
                                  : done             ? provenMarkGone(path, e.restoredProof)
                                                     : proven(path, e.restoredProof) || proven(path, e.companyProof);
            if (!recorded)
                return QStringLiteral("a(z) %1 mappát nem a visszatöltés készítette vagy tette félre (%2 mappája)")
                    .arg(shown(path), userText(st.st_uid));
            if (name == e.restored && (st.st_mode & 077) != 0)
                return QStringLiteral("a(z) %1 mappát mások is elérhetik, a visszatöltés nem így készíti").arg(shown(path));
        }
    }
    return {};
}

// False when the journal is not there, not whole or not ours: then it is not acted on.
// `refusal`: for a journal that is there and not followed, what to tell.
bool readFolderJournal(const QString &root, FolderJournal &j, QString *refusal = nullptr)
{
    const QString file = TFolderSwap::JournalName(root);
    QByteArray data;
    if (!readOwnJournal(file, 1 << 20, &data, refusal)) return false;
    auto refuse = [&](const QString &why) {
        if (refusal) *refusal = refusedJournalText(file, why);
        return false;
    };
    const QString notOurs = QStringLiteral("nem e program naplója (sérült vagy idegen)");
    const QList<QByteArray> lines = data.split('\n');
    if (lines.size() < 3 || (lines.first() != FolderJournalHeader && lines.first() != FolderJournalHeaderV1))
        return refuse(notOurs);
    const int fields = lines.first() == FolderJournalHeader ? 5 : 3;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray &l = lines[i];
        if (l == "END") {
            if (j.state != "staging" && j.state != "switching" && j.state != "undoing" && j.state != "done")
                return refuse(notOurs);
            const QString why = folderJournalRefusal(root, j.entries, j.state == "done", j.state == "undoing");
            return why.isEmpty() || refuse(why);
        }
        if (l.startsWith("STATE ")) {
            j.state = l.mid(6);
            continue;
        }
        if (!l.startsWith("SWAP ")) return refuse(notOurs);
        const QList<QByteArray> parts = l.mid(5).split('\t');
        if (parts.size() != fields) return refuse(notOurs);
        TFolderSwap::Entry e{QString::fromUtf8(parts[0]), QString::fromUtf8(parts[1]), QString::fromUtf8(parts[2])};
        if (fields == 5) {
            e.restoredProof = parts[3];
            e.companyProof = parts[4];
        }
        j.entries << e;
    }
    return refuse(notOurs);
}

// Every company folder of the set swapped for its restored folder; idempotent, so a start
// after a crash in the middle goes on where it stopped. A restored folder still under its work
// name has not moved yet (its rename is one step): its company folder is then the previous one.
// A restored folder no longer under its work name is in place only where its company folder
// stands and the previous one was set aside: one that vanished before it moved in (with the
// company folder set aside, or not yet) fails the swap, which is then undone, rather than
// counting a company as restored that is not, or dropping the only copy of one.
bool swapForward(const QString &root, const QList<TFolderSwap::Entry> &entries)
{
    // Each rename only of the folder recorded at its name, held open while it is proved and
    // renamed: anything else there stops the swap.
    mv::FolderHandle rootFolder;
    if (!rootFolder.open(root, false, nullptr)) return false;
    auto is = [&](const QString &name, const QByteArray &proof) { return proven(QDir(root).filePath(name), proof); };
    for (const TFolderSwap::Entry &e : entries) {
        if (!existsEntry(root, e.restored)) {
            if (is(e.target, e.restoredProof) && (e.aside.isEmpty() || is(e.aside, e.companyProof))) continue;
            return false;
        }
        mv::FolderHandle restored;
        if (!openProved(rootFolder, e.restored, e.restoredProof, restored)) return false;
        if (!e.aside.isEmpty() && existsEntry(root, e.target) && !existsEntry(root, e.aside)) {
            mv::FolderHandle company;
            if (!openProved(rootFolder, e.target, e.companyProof, company)
                || !rootFolder.renameHeld(company.fd(), e.target, e.aside, nullptr))
                return false;
            TFileSwitch::Step();
        }
        if (!rootFolder.renameHeld(restored.fd(), e.restored, e.target, nullptr)) return false;
        TFileSwitch::Step();
    }
    rootFolder.sync();
    return true;
}

// Every company folder of the set as it was: a restored folder in place goes back under its
// work name, the previous folder comes back; then the restored folders go. False when a
// previous folder could not come back (something else stands at its place): then nothing more
// is removed and the journal stays, so no company's only copy is ever lost.
bool swapBack(const QString &root, const QList<TFolderSwap::Entry> &entries)
{
    mv::FolderHandle rootFolder;
    if (!rootFolder.open(root, false, nullptr)) return false;
    bool ok = true;
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        const TFolderSwap::Entry &e = *it;
        // The restored folder in the company's place goes back under its work name.
        if (mv::FolderHandle restored; !existsEntry(root, e.restored) && openProved(rootFolder, e.target, e.restoredProof, restored)) {
            if (!rootFolder.renameHeld(restored.fd(), e.target, e.restored, nullptr)) continue;
            TFileSwitch::Step();
        }
        if (existsEntry(root, e.aside)) {
            mv::FolderHandle company;
            if (existsEntry(root, e.target) || !openProved(rootFolder, e.aside, e.companyProof, company)
                || !rootFolder.renameHeld(company.fd(), e.aside, e.target, nullptr))
                ok = false;
            else
                TFileSwitch::Step();
        }
    }
    rootFolder.sync();
    if (!ok) return false;
    for (const TFolderSwap::Entry &e : entries) {
        // A removal cut short may have taken the mark first: the folder is then still proved by
        // its device, inode and owner, recorded when the restore made it.
        mv::FolderHandle restored;
        if (openProved(rootFolder, e.restored, e.restoredProof, restored, true))
            rootFolder.removeTree(e.restored, nullptr, &restored);
        TFileSwitch::Step();
    }
    return true;
}

// Writes the restore's mark with a new random token into the restored folder held as `folder`;
// the token, or empty when the mark cannot be made.
QByteArray writeRestoreMark(const mv::FolderHandle &folder)
{
    const QByteArray token = QByteArray::number(QRandomGenerator::system()->generate64(), 16)
                             + QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    const int fd = folder.createFile(RestoreMarkName, 0600, nullptr);
    if (fd < 0) return {};
    const bool written = ::write(fd, token.constData(), size_t(token.size())) == token.size() && ::fsync(fd) == 0;
    ::close(fd);
    return written ? token : QByteArray();
}

// The swap is done: each restored folder, now a company folder, loses the restore's mark.
void removeRestoreMarks(const QString &root, const QList<TFolderSwap::Entry> &entries)
{
    mv::FolderHandle rootFolder;
    if (!rootFolder.open(root, false, nullptr)) return;
    for (const TFolderSwap::Entry &e : entries) {
        mv::FolderHandle company;
        if (openProved(rootFolder, e.target, e.restoredProof, company)) company.remove(RestoreMarkName, nullptr);
    }
}

void dropPreviousFolders(const QString &root, const QList<TFolderSwap::Entry> &entries)
{
    mv::FolderHandle rootFolder;
    if (!rootFolder.open(root, false, nullptr)) return;
    for (const TFolderSwap::Entry &e : entries) {
        if (e.aside.isEmpty()) continue;
        mv::FolderHandle previous;
        if (openProved(rootFolder, e.aside, e.companyProof, previous)) rootFolder.removeTree(e.aside, nullptr, &previous);
        TFileSwitch::Step();
    }
}

void removeFolderJournal(const QString &root)
{
    mv::removePath(TFolderSwap::JournalName(root), nullptr);
    mv::syncPath(root);
}

QString folderList(const QList<TFolderSwap::Entry> &entries)
{
    QStringList names;
    for (const TFolderSwap::Entry &e : entries) names << e.target;
    return names.join(QStringLiteral(", "));
}

// A data restore that a crash cut short in its swap: finished when the swap had begun, undone
// when it was being undone (or cannot be finished). What was done, for the user.
QString recoverFolderSwap(const QString &root, bool *told = nullptr)
{
    FolderJournal j;
    // A journal whose writing a kill cut short: the one before it (if any) still holds.
    removeCutWrites(TFolderSwap::JournalName(root));
    if (!exists(TFolderSwap::JournalName(root))) return {};
    QString refusal;
    if (!readFolderJournal(root, j, &refusal)) {
        // Written whole or not at all: a journal that does not read, or names anything but the
        // restore's own folders in the data root, is not ours to follow. It is said and left,
        // and with it every folder it names.
        if (!refusal.isEmpty()) {
            ShowMessageNo(9007, refusal);
            if (told) *told = true;
        }
        return {};
    }
    const QString folder = QDir::toNativeSeparators(QDir(root).absolutePath());
    if (j.state == "done") {
        // Killed after the swap, before the restore told its result: the user has not heard
        // that the companies now hold the restored data.
        removeRestoreMarks(root, j.entries);
        dropPreviousFolders(root, j.entries);
        mv::syncPath(root);
        removeFolderJournal(root);
        return QStringLiteral("A(z) %1 adatkönyvtárban az adatvisszatöltést a program befejezte, mielőtt leállt: a(z) "
                              "%2 cég a mentésből visszatöltött adatokkal folytatódik.")
            .arg(folder, folderList(j.entries));
    }
    if (j.state == "staging") {
        // Cut short before any folder moved: the restored folders go (settleRestoreFolders).
        removeFolderJournal(root);
        return QStringLiteral("A(z) %1 adatkönyvtárban egy adatvisszatöltés megszakadt, mielőtt bármely cég adatait "
                              "lecserélte volna: minden cég a visszatöltés előtti adataival folytatódik.")
            .arg(folder);
    }
    if (j.state == "switching" && swapForward(root, j.entries)) {
        // The whole set is in place: the journal, marked done, outlives the previous folders it
        // proves (a crash while they are removed leaves it, and the next start removes the rest);
        // a "switching" journal must not, since it would count on them.
        j.state = "done";
        if (!writeFolderJournal(root, j)) removeFolderJournal(root);
        removeRestoreMarks(root, j.entries);
        dropPreviousFolders(root, j.entries);
        removeFolderJournal(root);
        return QStringLiteral("A(z) %1 adatkönyvtárban megszakadt adatvisszatöltést a program befejezte: a(z) %2 cég "
                              "a mentésből visszatöltött adatokkal folytatódik.")
            .arg(folder, folderList(j.entries));
    }
    if (j.state != "undoing") {
        j.state = "undoing";
        writeFolderJournal(root, j);
    }
    if (!swapBack(root, j.entries))
        return QStringLiteral("A(z) %1 adatkönyvtárban megszakadt adatvisszatöltés nem vonható vissza: a(z) %2 cég "
                              "korábbi könyvtára nem tehető vissza a helyére, mert ott már egy másik könyvtár áll. A "
                              "korábbi könyvtárak (.DatNNN.old-…) megmaradnak; a program a következő indításkor újra "
                              "megpróbálja.")
            .arg(folder, folderList(j.entries));
    removeFolderJournal(root);
    return QStringLiteral("A(z) %1 adatkönyvtárban megszakadt adatvisszatöltést a program visszavonta: a(z) %2 cég "
                          "a visszatöltés előtti adataival folytatódik.")
        .arg(folder, folderList(j.entries));
}

} // namespace

QString TFolderSwap::JournalName(const QString &dataRoot)
{
    return QDir(dataRoot).filePath(QStringLiteral(".adatcsere.journal"));
}

TFolderSwap::~TFolderSwap()
{
    if (m_begun || m_done) removeFolderJournal(m_root);
}

void TFolderSwap::finish()
{
    if (m_done) removeFolderJournal(m_root);
    m_done = false;
}

bool TFolderSwap::begin(QString *error)
{
    if (!writeFolderJournal(m_root, FolderJournal{"staging", {}})) {
        if (error) *error = QStringLiteral("a napló nem írható: ") + JournalName(m_root);
        return false;
    }
    m_begun = true;
    return true;
}

bool TFolderSwap::run(const QList<Entry> &entries, QString *error)
{
    FolderJournal j{"switching", entries};
    // What proves each folder, recorded before the first moves: the restored folder made for
    // this user alone, and the company folder that goes aside.
    mv::FolderHandle rootFolder;
    if (!rootFolder.open(m_root, false, error)) return false;
    for (Entry &e : j.entries) {
        mv::FolderHandle restored;
        const bool own = restored.openIn(rootFolder, e.restored, false, nullptr) && ownWorkFolder(restored);
        const QByteArray token = own ? writeRestoreMark(restored) : QByteArray();
        e.restoredProof = token.isEmpty() ? QByteArray() : heldProof(restored.fd()) + '/' + token;
        e.companyProof = e.aside.isEmpty() ? QByteArray() : entryProof(QDir(m_root).filePath(e.target));
    }
    for (const Entry &e : std::as_const(j.entries)) {
        if (!folderJournalRefusal(m_root, {e}).isEmpty() || !existsEntry(m_root, e.restored)
            || existsEntry(m_root, e.aside) || (e.aside.isEmpty() == existsEntry(m_root, e.target))) {
            if (error) *error = QStringLiteral("A(z) %1 könyvtár nem cserélhető").arg(QDir(m_root).filePath(e.target));
            return false;
        }
        mv::FolderHandle restored;
        if (restored.openIn(rootFolder, e.restored, false, nullptr)) syncTree(restored);
    }
    if (!writeFolderJournal(m_root, j)) {
        if (error) *error = QStringLiteral("a napló nem írható: ") + JournalName(m_root);
        return false;
    }
    // The journal now speaks for the swap: it goes when the swap or its undo is done.
    m_begun = false;
    if (!swapForward(m_root, j.entries)) {
        if (error) *error = QStringLiteral("A cégek könyvtárai nem cserélhetők (%1)").arg(folderList(entries));
        j.state = "undoing";
        writeFolderJournal(m_root, j);
        // A previous folder that cannot come back keeps the journal: the next start tries again.
        if (swapBack(m_root, j.entries)) removeFolderJournal(m_root);
        return false;
    }
    // The whole set is in place: from here on a crash leaves it so, and the journal, marked
    // done, lets the next start say so until the restore has told its result (finish()).
    j.state = "done";
    if (!writeFolderJournal(m_root, j)) {
        // Not marked: the "switching" journal would finish a swap already done, so it goes.
        removeFolderJournal(m_root);
        TFileSwitch::Step();
    } else {
        m_done = true;
    }
    removeRestoreMarks(m_root, j.entries);
    dropPreviousFolders(m_root, j.entries);
    rootFolder.sync();
    return true;
}

void (*TFileSwitch::StepHook)() = nullptr;

void TFileSwitch::Step()
{
    if (StepHook) StepHook();
}

QString TMaintenanceLock::FileName(const QString &dataRoot)
{
    return QDir(dataRoot).filePath(QStringLiteral(".maintenance.lock"));
}

TMaintenanceLock::TMaintenanceLock(const QString &dataRoot) : m_path(FileName(dataRoot)), m_lock(m_path)
{
    // Never waited for here: a holder is waited on by the caller, with its window taking Esc.
    if (m_lock.tryLock(0)) {
        m_writable = ::access(QFile::encodeName(QFileInfo(m_path).absolutePath()).constData(), W_OK) == 0;
        return;
    }
    m_busy = m_lock.error() == mv::UserLock::Error::Held;
}

QString TMaintenanceLock::refusalText() const
{
    if (lockedForWriting()) return QString();
    if (m_busy) return MaintenanceBusyText + QStringLiteral(" (A karbantartási zárat egy másik folyamat tartja: %1)")
                                                 .arg(QDir::toNativeSeparators(m_path));
    // Something other than the lock file in its place (a folder, a link, a pipe, a file this
    // user may not open) is said as such: the folder's write right is not what stands in the way.
    if (!blockedText().isEmpty()) return m_lock.errorString() + QStringLiteral(" A művelet nem végezhető el.");
    return QStringLiteral("Nincs írási joga a(z) %1 könyvtárhoz, ezért a művelet nem végezhető el.")
        .arg(QDir::toNativeSeparators(QFileInfo(m_path).absolutePath()));
}

QString TMaintenanceLock::blockedText() const
{
    if (m_lock.error() == mv::UserLock::Error::NotAPlainFile || m_lock.error() == mv::UserLock::Error::TooLarge)
        return m_lock.errorString();
    // A lock file that stands but cannot be opened (another user's, that this user may not
    // read) holds up the work as much; a folder where none can be made holds up nobody's.
    if (m_lock.error() == mv::UserLock::Error::CannotCreate && mv::entryKind(m_path) != mv::EntryKind::Missing)
        return m_lock.errorString();
    return QString();
}

TMaintenanceLock::~TMaintenanceLock() = default;   // the lock file goes with the lock

QString TFileSwitch::JournalName(const QString &journalFolder)
{
    return QDir(journalFolder).filePath(QStringLiteral(".filecsere.journal"));
}

TFileSwitch::TFileSwitch(const QString &journalFolder) : m_folder(journalFolder) {}

TFileSwitch::~TFileSwitch()
{
    if (m_open) rollback();
}

bool TFileSwitch::begin(const QList<Target> &targets, QString *error)
{
    auto refuse = [&](const QString &why) {
        if (error) *error = why;
        return false;
    };
    m_targets.clear();
    m_madeFolders.clear();
    QSet<QString> seen;
    Journal j;
    for (const Target &t : targets) {
        const QString path = QDir::cleanPath(QFileInfo(t.path).absoluteFilePath());
        if (seen.contains(path)) continue;
        if (path.contains(u'\n') || path.contains(u'\r') || path.contains(u'\t')) return refuse(QStringLiteral("érvénytelen fájlnév: ") + path);
        // Only a plain file is replaced or removed: a link, a folder or a pipe standing where
        // the file should be is refused at once, by name, before anything is written.
        if (const mv::EntryKind kind = mv::entryKind(path); kind != mv::EntryKind::Missing && kind != mv::EntryKind::File)
            return refuse(mv::notAFileText(path, kind));
        seen.insert(path);
        m_targets << Target{path, t.remove};
        j.entries << Entry{t.remove ? Kind::Removed : exists(path) ? Kind::Replaced : Kind::Created, path};
    }
    for (const QString &path : std::as_const(seen))
        if (seen.contains(staged(path)) || seen.contains(aside(path)))
            return refuse(QStringLiteral("ütköző fájlnevek: ") + path);
    // A staged or set-aside file of an earlier run would be taken for this run's.
    for (const Target &t : std::as_const(m_targets)) {
        mv::removePath(staged(t.path), nullptr);
        mv::removePath(aside(t.path), nullptr);
    }
    // The folders that the new files need, parents first. The machine settings file's folder
    // lies outside the data root (the settings folder of whoever runs the restore): a journal
    // may only make folders in the root, so that folder is made here, before the journal, and
    // stays even when the work is undone (an empty settings folder of the user's own changes
    // nothing).
    const QString root = QDir::cleanPath(QFileInfo(m_folder).absoluteFilePath());
    for (const Target &t : std::as_const(m_targets)) {
        if (t.remove) continue;
        const QString folder = QFileInfo(t.path).absolutePath();
        if (QFileInfo(t.path).fileName() == progfiles::MachineSettingsFile && !folder.startsWith(root + u'/')
            && folder != root && !mv::makeFolderPath(folder, nullptr))
            return refuse(QStringLiteral("a mappa nem hozható létre: ") + folder);
    }
    for (const Target &t : std::as_const(m_targets)) {
        if (t.remove) continue;
        QStringList missing;
        QString folder = QFileInfo(t.path).absolutePath();
        while (!QFileInfo::exists(folder)) {
            missing.prepend(folder);
            const QString parent = QFileInfo(folder).absolutePath();
            if (parent == folder) break;
            folder = parent;
        }
        for (const QString &m : missing)
            if (!j.folders.contains(m)) j.folders << m;
    }
    if (!writeJournal(m_folder, j)) return refuse(QStringLiteral("a napló nem írható: ") + JournalName(m_folder));
    m_open = true;
    for (const QString &f : std::as_const(j.folders)) {
        mv::FolderHandle parent;
        QString why;
        if (!parent.open(QFileInfo(f).absolutePath(), false, &why) || !parent.makeFolder(QFileInfo(f).fileName(), 0777, &why)) {
            rollback();
            return refuse(QStringLiteral("a mappa nem hozható létre: ") + why);
        }
        m_madeFolders << f;
        Step();
    }
    return true;
}

bool TFileSwitch::commit(QString *error)
{
    Journal j;
    if (!m_open || !readJournal(JournalName(m_folder), j)) {
        if (error) *error = QStringLiteral("a napló nem olvasható");
        rollback();
        return false;
    }
    // Every new file whole on the disk before the first target moves.
    for (const Entry &e : std::as_const(j.entries)) {
        if (e.kind == Kind::Removed) continue;
        if (!QFileInfo::exists(staged(e.path))) {
            if (error) *error = QStringLiteral("hiányzó átmeneti fájl: ") + staged(e.path);
            rollback();
            return false;
        }
        // Only what the work wrote there is switched in: a link, a pipe or another user's file
        // put at the staged name since is refused by name.
        if (!HeldFile(staged(e.path)).ownPlain()) {
            if (error)
                *error = mv::entryKind(staged(e.path)) == mv::EntryKind::File
                             ? QStringLiteral("a(z) %1 nem e felhasználó fájlja").arg(shown(staged(e.path)))
                             : mv::notAFileText(staged(e.path), mv::entryKind(staged(e.path)));
            rollback();
            return false;
        }
        mv::syncPath(staged(e.path));
    }
    syncFolders(j.entries);
    for (Entry &e : j.entries) {
        if (e.kind != Kind::Removed) e.stagedProof = entryProof(staged(e.path));
        if (e.kind != Kind::Created) e.originalProof = entryProof(e.path);
    }
    j.switching = true;
    if (!writeJournal(m_folder, j)) {
        if (error) *error = QStringLiteral("a napló nem írható: ") + JournalName(m_folder);
        rollback();
        return false;
    }
    if (QString why; !rollForward(j, &why)) {
        if (error) *error = QStringLiteral("a fájlok nem cserélhetők: ") + why;
        rollback();
        return false;
    }
    dropAside(j);
    removeJournal(m_folder);
    m_open = false;
    return true;
}

void TFileSwitch::rollback()
{
    Journal j;
    if (!readJournal(JournalName(m_folder), j)) {
        // The journal was never written: nothing was staged.
        m_open = false;
        return;
    }
    rollBack(j);
    removeJournal(m_folder);
    m_open = false;
}

namespace {

// The recovery proper; the caller holds the maintenance lock.
bool recoverHoldingTheLock(const QString &dataRoot, QString *report)
{
    bool refused = false;
    const QString told = recoverFolderSwap(dataRoot, &refused);
    if (report) *report = told;
    // The session ended while the message about a refused journal waited: nothing more is begun.
    if (refused && sessionend::SessionEndPending()) return false;
    const QString journalFile = TFileSwitch::JournalName(dataRoot);
    // A journal whose writing a kill cut short: the journal before it (if any) still holds.
    removeCutWrites(journalFile);
    bool repaired = false;
    if (exists(journalFile)) {
        Journal j;
        QString refusal;
        // Followed only where it acts inside the data root on what the work made: anything
        // else in its place (a pipe, a link, a huge file, a journal someone else wrote) is said
        // and left, so that the start neither waits on it nor touches what it names.
        if (readJournal(journalFile, j, &refusal)) {
            if (const QString why = journalRefusal(dataRoot, j); !why.isEmpty())
                refusal = refusedJournalText(journalFile, why);
        } else if (refusal.isEmpty()) {
            refusal = refusedJournalText(journalFile, QStringLiteral("nem olvasható"));
        }
        if (!refusal.isEmpty()) {
            ShowMessageNo(9007, refusal);
            // The session ended while the message waited: nothing more is begun.
            if (sessionend::SessionEndPending()) return false;
            return !exists(TFolderSwap::JournalName(dataRoot)) && settleRestoreFolders(dataRoot);
        }
        // Once the switch had begun every staged file was whole: finish it. Before that,
        // the old set is still in place: undo the staging.
        for (const Entry &e : j.entries) removeCutWrites(e.path);
        if (j.switching && rollForward(j)) dropAside(j);
        else rollBack(j);
        removeJournal(dataRoot);
        repaired = true;
    }
    // While a swap could not be undone its previous folders are the companies' only copies.
    if (exists(TFolderSwap::JournalName(dataRoot))) return true;
    return settleRestoreFolders(dataRoot) || repaired || !told.isEmpty();
}

// Lets the wait window paint and take its keys for about `ms` milliseconds.
void pauseWithEvents(int ms)
{
    if (!QCoreApplication::instance()) {
        QThread::msleep(ms);
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QString shownFolder(const QString &dataRoot) { return QDir::toNativeSeparators(QDir(dataRoot).absolutePath()); }

// The interrupted work of the data root that only a recovery under the maintenance lock settles:
// the journals of a file switch and of a folder swap, and the folders a data restore leaves.
QStringList interruptedWork(const QString &dataRoot)
{
    static const QRegularExpression restoreFolder(QStringLiteral("^\\.Dat\\d{3}\\.(restore|old)-\\w{6}$"));
    QStringList found;
    for (const QString &journal : {TFileSwitch::JournalName(dataRoot), TFolderSwap::JournalName(dataRoot)})
        if (exists(journal)) found << shown(journal);
    const QStringList names = QDir(dataRoot).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names)
        if (restoreFolder.match(name).hasMatch()) found << shown(QDir(dataRoot).filePath(name));
    return found;
}

// What a start says when `blocked` (naming the lock file and what stands there) keeps the
// maintenance lock from being taken.
QString lockBlockedText(const QString &dataRoot, const QString &blocked)
{
    const QStringList waiting = interruptedWork(dataRoot);
    const QString consequence =
        waiting.isEmpty()
            ? QStringLiteral("Amíg ott áll, frissítés és visszatöltés nem végezhető.")
            : QStringLiteral("Egy félbemaradt frissítés vagy visszatöltés rendezése erre vár, addig nem történik meg "
                             "(%1); a hiányzó vagy félbemaradt adatok addig nem érhetők el.")
                  .arg(waiting.join(QStringLiteral(", ")));
    return QStringLiteral("A karbantartás zárolófájlja (%1) nem zárolható: %2 Távolítsa el onnan, majd indítsa el a "
                          "programot újra. %3")
        .arg(shown(TMaintenanceLock::FileName(dataRoot)), blocked, consequence);
}

} // namespace

bool RecoverInterruptedMaintenance(const QString &dataRoot, QString *report)
{
    if (report) report->clear();
    if (dataRoot.trimmed().isEmpty() || !QFileInfo(dataRoot).isDir()) return false;
    TMaintenanceLock lock(dataRoot);
    if (!lock.locked()) return false;   // an update or restore is at work right now
    return recoverHoldingTheLock(dataRoot, report);
}

void ShowRecoveryReport(const QString &report)
{
    if (!report.isEmpty()) ShowWarning(report, QStringLiteral("Figyelmeztetés"));
}

TStartRecovery RecoverBeforeStart(const QString &dataRoot, int waitLimitMs, QString *report)
{
    if (report) report->clear();
    if (dataRoot.trimmed().isEmpty() || !QFileInfo(dataRoot).isDir()) return TStartRecovery::Ready;
    const QString folder = shownFolder(dataRoot);
    QElapsedTimer waited;
    waited.start();
    bool windowShown = false;
    auto stop = [&](TStartRecovery why) {
        if (windowShown) CloseProgress();
        if (why == TStartRecovery::Cancelled)
            ShowWarning(QStringLiteral("A program indítása megszakadt: a(z) %1 adatkönyvtárban egy másik karbantartási "
                                       "művelet (frissítés vagy visszatöltés) folyamatban van.\nIndítsa el a programot "
                                       "újra, amikor az befejeződött.")
                            .arg(folder),
                        QStringLiteral("Figyelmeztetés"));
        else if (why == TStartRecovery::TimedOut)
            ShowError(QStringLiteral("A(z) %1 adatkönyvtárban folyó karbantartási művelet (frissítés vagy visszatöltés) "
                                     "%2 perc alatt sem fejeződött be, ezért a program nem indul el.\nEllenőrizze, fut-e "
                                     "még a karbantartó segédprogram, majd indítsa el a programot újra.")
                          .arg(folder)
                          .arg((waitLimitMs + 59999) / 60000),
                      QStringLiteral("Hiba"));
        return why;
    };
    for (;;) {
        {
            TMaintenanceLock lock(dataRoot);
            if (lock.locked() || !lock.busy()) {
                if (windowShown) CloseProgress();
                // A folder where no lock can be taken cannot be worked on by anyone either; where
                // something planted in the lock file's place keeps it from being taken, that is
                // said with the work it holds up.
                if (lock.locked()) recoverHoldingTheLock(dataRoot, report);
                else if (const QString blocked = lock.blockedText(); !blocked.isEmpty())
                    ShowMessageNo(9007, lockBlockedText(dataRoot, blocked));
                // A session that ended meanwhile (in a message of the recovery) ends the start.
                return sessionend::SessionEndPending() ? TStartRecovery::SessionEnded : TStartRecovery::Ready;
            }
        }
        // The session ends: nothing was touched, nothing needs finishing.
        if (sessionend::SessionEndPending()) return stop(TStartRecovery::SessionEnded);
        if (!windowShown) {
            ShowProgress(QStringLiteral("A(z) %1 adatkönyvtárban egy másik karbantartási művelet (frissítés vagy "
                                        "visszatöltés) folyamatban van, a program megvárja a végét.\nKilépés: Esc")
                             .arg(folder),
                         QStringLiteral("Várakozás..."), {.animate = true});
            windowShown = true;
        }
        if (ProgressCancelled()) return stop(TStartRecovery::Cancelled);
        if (waited.elapsed() >= waitLimitMs) return stop(TStartRecovery::TimedOut);
        pauseWithEvents(int(std::min<qint64>(100, std::max<qint64>(1, waitLimitMs - waited.elapsed()))));
    }
}

QString RestoreWorkFolderPattern(const QString &folderName)
{
    return u'.' + folderName + QStringLiteral(".restore-XXXXXX");
}

QString RestoreAsideFolderPattern(const QString &folderName)
{
    return u'.' + folderName + QStringLiteral(".old-XXXXXX");
}
