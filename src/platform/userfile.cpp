#include "platform/userfile.h"
#include "platform/errnotext.h"
#include "platform/folderhandle.h"
#include "platform/username.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <algorithm>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mv {

namespace {

EntryKind kindOfMode(mode_t mode)
{
    if (S_ISREG(mode)) return EntryKind::File;
    if (S_ISLNK(mode)) return EntryKind::Link;
    if (S_ISDIR(mode)) return EntryKind::Folder;
    if (S_ISFIFO(mode)) return EntryKind::Fifo;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return EntryKind::Device;
    if (S_ISSOCK(mode)) return EntryKind::Socket;
    return EntryKind::Other;
}

QString shownPath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

UserFileResult refusedEntry(const QString &path, EntryKind kind)
{
    UserFileResult r;
    r.found = kind;
    r.error = notAFileText(path, kind);
    return r;
}

} // namespace

EntryKind entryKindOfMode(unsigned mode)
{
    return kindOfMode(mode_t(mode));
}

EntryKind entryKind(const QString &path)
{
    struct stat st;
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0) return EntryKind::Missing;
    return kindOfMode(st.st_mode);
}

QString entryKindText(EntryKind kind)
{
    switch (kind) {
    case EntryKind::Missing: return QStringLiteral("semmi");
    case EntryKind::File: return QStringLiteral("fájl");
    case EntryKind::Link: return QStringLiteral("hivatkozás");
    case EntryKind::Folder: return QStringLiteral("mappa");
    case EntryKind::Fifo: return QStringLiteral("csővezeték (FIFO)");
    case EntryKind::Device: return QStringLiteral("eszközfájl");
    case EntryKind::Socket: return QStringLiteral("socket");
    case EntryKind::Other: break;
    }
    return QStringLiteral("ismeretlen fájlfajta");
}

QString notAFileText(const QString &path, EntryKind kind)
{
    return QStringLiteral("A(z) %1 helyén %2 áll, nem fájl.").arg(shownPath(path), entryKindText(kind));
}

namespace {
// Why an open failed, in the program's language (the system's own text is English).
QString openErrorText(int err, EntryKind kind)
{
    switch (err) {
    case ENOENT: return kind == EntryKind::Link ? QStringLiteral("nem létező célra mutató hivatkozás áll a helyén")
                                                : QStringLiteral("nem található");
    case ELOOP: return QStringLiteral("a hivatkozások körbe mutatnak");
    case EACCES:
    case EPERM: return QStringLiteral("nincs hozzá jogosultság");
    case ENOTDIR: return QStringLiteral("az útvonal egy eleme nem mappa");
    case ENAMETOOLONG: return QStringLiteral("az útvonal túl hosszú");
    case EROFS: return QStringLiteral("csak olvasható fájlrendszeren van");
    case EMFILE:
    case ENFILE: return QStringLiteral("túl sok a megnyitott fájl");
    default: return QStringLiteral("rendszerhiba (%1)").arg(err);
    }
}
} // namespace

UserFileResult openUserFile(QFile &file, const QString &path, const UserFileOptions &options)
{
    if (file.isOpen()) file.close();
    file.setFileName(path);
    if (path.isEmpty()) {
        UserFileResult r;
        r.error = QStringLiteral("Nincs megadva fájlnév.");
        return r;
    }
    // O_NONBLOCK: opening a pipe or a device must not wait for its other end; O_NOCTTY: a
    // terminal is never taken as the program's own.
    int flags = (options.append ? O_WRONLY | O_APPEND | O_CREAT : options.readWrite ? O_RDWR : O_RDONLY) | O_NONBLOCK
                | O_NOCTTY | O_CLOEXEC;
    if (options.readWrite && options.create) flags |= O_CREAT;
    if (options.refuseLinks) flags |= O_NOFOLLOW;
    const int fd = ::open(QFile::encodeName(path).constData(), flags, 0666);
    if (fd < 0) {
        const int err = errno;
        // What stands there tells the refusal better than the error number (a link refused
        // by O_NOFOLLOW, a folder opened for writing, a socket).
        const EntryKind kind = entryKind(path);
        if (kind == EntryKind::Missing) {
            UserFileResult r;
            r.error = QStringLiteral("A(z) %1 nem található.").arg(shownPath(path));
            return r;
        }
        if (kind != EntryKind::File && (kind != EntryKind::Link || options.refuseLinks)) return refusedEntry(path, kind);
        UserFileResult r;
        r.found = kind;
        r.error = QStringLiteral("A(z) %1 nem nyitható meg: %2").arg(shownPath(path), openErrorText(err, kind));
        return r;
    }
    // Judged on the handle itself, so nothing put in the file's place meanwhile slips through.
    struct stat st;
    const bool statted = ::fstat(fd, &st) == 0;
    if (!statted || !S_ISREG(st.st_mode)) {
        const EntryKind kind = statted ? kindOfMode(st.st_mode) : EntryKind::Other;
        ::close(fd);
        return refusedEntry(path, kind);
    }
    UserFileResult r;
    r.found = EntryKind::File;
    const qint64 bound = options.maxSize > 0                             ? options.maxSize
                         : options.kind == UserFileKind::Text    ? MaxTextFileSize
                         : options.kind == UserFileKind::Program ? MaxProgramFileSize
                                                                 : 0;
    if (bound > 0 && st.st_size > bound) {
        ::close(fd);
        r.tooLarge = true;
        r.error = QStringLiteral("A(z) %1 túl nagy (%2 bájt), nem olvasható be.").arg(shownPath(path)).arg(qint64(st.st_size));
        return r;
    }
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl != -1) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    const QIODevice::OpenMode mode = options.append     ? QIODevice::WriteOnly | QIODevice::Append
                                     : options.readWrite ? QIODevice::ReadWrite
                                                         : QIODevice::ReadOnly;
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        r.error = QStringLiteral("A(z) %1 nem nyitható meg: %2").arg(shownPath(path), file.errorString());
        return r;
    }
    r.ok = true;
    return r;
}

UserFileResult readUserFile(const QString &path, QByteArray *data, const UserFileOptions &options)
{
    QFile file;
    UserFileOptions bounded = options;
    if (bounded.kind == UserFileKind::Streamed) bounded.kind = UserFileKind::Text;
    UserFileResult r = openUserFile(file, path, bounded);
    if (!r.ok) return r;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        r.ok = false;
        r.error = QStringLiteral("A(z) %1 nem olvasható: %2").arg(shownPath(path), file.errorString());
        return r;
    }
    if (data) *data = bytes;
    return r;
}

bool replaceableEntry(const QString &path, bool refuseLinks, QString *error, EntryKind *found)
{
    EntryKind kind = entryKind(path);
    if (kind == EntryKind::Link && !refuseLinks) {
        // Followed: what the link leads to counts (a dangling link leads nowhere, which a
        // write may create).
        struct stat st;
        kind = ::stat(QFile::encodeName(path).constData(), &st) == 0 ? kindOfMode(st.st_mode) : EntryKind::Missing;
    }
    if (found) *found = kind;
    if (kind == EntryKind::Missing || kind == EntryKind::File) return true;
    if (error) *error = notAFileText(path, kind);
    return false;
}

namespace {

// The lock file at `path`, its folder and its own name there.
QFileInfo lockFileInfo(const QString &path)
{
    return QFileInfo(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

// Opens the lock file at `path` as a lock may be taken on it: its folder walked as every folder
// of the data root is (no link followed on the way beneath the root) and held in `folder`, the
// file opened in that folder never following a link, never waiting, and only a plain file of at
// most MaxLockFileSize bytes. `create`: a missing file is made (for the holder; a probe makes
// nothing). -1 with `error` and `why` set otherwise; a missing file or folder for a probe is -1
// with Error::None.
int openLockFile(const QString &path, bool create, FolderHandle &folder, bool *writable,
                 UserLock::Error *error, QString *why)
{
    const QFileInfo info = lockFileInfo(path);
    const QString name = info.fileName();
    auto cannotCreate = [&](int err) {
        *error = UserLock::Error::CannotCreate;
        *why = QStringLiteral("A(z) %1 zárolófájl nem hozható létre: %2").arg(shownPath(path), systemErrorText(err));
        return -1;
    };
    EntryKind stopped = EntryKind::Missing;
    QString folderWhy;
    const bool opened = !path.isEmpty() && folder.open(info.absolutePath(), false, &folderWhy, &stopped);
    if (!opened) {
        if (stopped == EntryKind::Missing) {
            if (!create) {
                *error = UserLock::Error::None;
                return -1;
            }
            return cannotCreate(ENOENT);
        }
        // A link, a pipe or anything else in place of a folder on the way is named as such; a
        // folder that cannot be opened is named with why.
        *error = stopped == EntryKind::Folder ? UserLock::Error::CannotCreate : UserLock::Error::NotAPlainFile;
        *why = folderWhy;
        return -1;
    }
    const QByteArray native = QFile::encodeName(name);
    const int common = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = create ? ::openat(folder.fd(), native.constData(), O_RDWR | O_CREAT | common, 0644) : -1;
    *writable = fd >= 0;
    // A lock file another user made is still taken, read-only: the system lock needs no write.
    if (fd < 0) fd = ::openat(folder.fd(), native.constData(), O_RDONLY | common);
    if (fd < 0) {
        const int err = errno;
        const EntryKind kind = folder.kindOf(name);
        if (kind == EntryKind::Missing && !create) {
            *error = UserLock::Error::None;
            return -1;
        }
        if (kind != EntryKind::Missing && kind != EntryKind::File) {
            *error = UserLock::Error::NotAPlainFile;
            *why = notAFileText(path, kind);
            return -1;
        }
        // A file stands there that this user may not even read (another user's, mode 000):
        // named with its owner, who can take it away.
        struct stat st{};
        if (kind == EntryKind::File && ::fstatat(folder.fd(), native.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            *error = UserLock::Error::CannotCreate;
            *why = QStringLiteral("A(z) %1 zárolófájl nem nyitható meg (a fájl %2 felhasználóé): %3")
                       .arg(shownPath(path), userNameOf(st.st_uid), systemErrorText(err));
            return -1;
        }
        return cannotCreate(err);
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const EntryKind kind = ::fstat(fd, &st) == 0 ? kindOfMode(st.st_mode) : EntryKind::Other;
        ::close(fd);
        *error = UserLock::Error::NotAPlainFile;
        *why = notAFileText(path, kind);
        return -1;
    }
    if (st.st_size > MaxLockFileSize) {
        ::close(fd);
        *error = UserLock::Error::TooLarge;
        *why = QStringLiteral("A(z) %1 zárolófájl túl nagy (%2 bájt), nem zárolófájl.").arg(shownPath(path)).arg(qint64(st.st_size));
        return -1;
    }
    *error = UserLock::Error::None;
    return fd;
}

} // namespace

UserLock::UserLock(const QString &path) : m_path(path) {}

UserLock::~UserLock()
{
    unlock();
}

bool UserLock::tryLock(int timeoutMs)
{
    if (isLocked()) return true;
    m_error = Error::None;
    m_errorText.clear();
    if (m_path.isEmpty()) {
        m_error = Error::CannotCreate;
        m_errorText = QStringLiteral("Nincs megadva zárolófájl.");
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    auto folder = std::make_unique<FolderHandle>();
    const QString name = lockFileInfo(m_path).fileName();
    for (;;) {
        bool writable = false;
        const int fd = openLockFile(m_path, true, *folder, &writable, &m_error, &m_errorText);
        if (fd < 0) return false;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // Taken on a file that no longer bears the name (a holder that let go removed it,
            // and a new file may bear it now): again on the new one.
            if (folder->stillNamed(name, fd)) {
                // Who holds it, for a person looking at the folder; the lock itself is the flock.
                if (writable) {
                    const QByteArray owner = QByteArray::number(qint64(::getpid())) + '\n';
                    if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, owner.constData(), size_t(owner.size()), 0) < 0) {}
                }
                m_fd = fd;
                m_folder = std::move(folder);
                return true;
            }
            ::close(fd);
            continue;
        }
        const int err = errno;
        ::close(fd);
        if (err != EWOULDBLOCK) {
            m_error = Error::CannotCreate;
            m_errorText = QStringLiteral("A(z) %1 zárolófájl nem zárolható: %2")
                              .arg(shownPath(m_path), systemErrorText(err));
            return false;
        }
        const qint64 left = timeoutMs - waited.elapsed();
        if (left <= 0) {
            m_error = Error::Held;
            m_errorText = QStringLiteral("A(z) %1 zárolófájlt egy másik program tartja.").arg(shownPath(m_path));
            return false;
        }
        ::usleep(useconds_t(std::min<qint64>(left, 20) * 1000));
    }
}

void UserLock::setFileName(const QString &path)
{
    unlock();
    m_path = path;
}

void UserLock::unlock()
{
    if (m_fd < 0) return;
    // The name goes first, while the lock is still held: nobody takes the file meanwhile. It
    // goes from the folder the lock was taken in, and only while it is the file held.
    m_folder->removeHeld(m_fd, lockFileInfo(m_path).fileName(), nullptr);
    ::close(m_fd);
    m_fd = -1;
    m_folder.reset();
}

UserLock::Error UserLock::probe(const QString &path, QString *why)
{
    bool writable = false;
    Error error = Error::None;
    QString text;
    FolderHandle folder;
    const int fd = openLockFile(path, false, folder, &writable, &error, &text);
    if (why) *why = text;
    if (fd < 0) return error;
    const bool free = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
    const int err = errno;
    ::close(fd);
    if (free) return Error::None;
    if (err == EWOULDBLOCK) {
        if (why) *why = QStringLiteral("A(z) %1 zárolófájlt egy másik program tartja.").arg(shownPath(path));
        return Error::Held;
    }
    if (why) *why = QStringLiteral("A(z) %1 zárolófájl nem vizsgálható: %2").arg(shownPath(path), systemErrorText(err));
    return Error::CannotCreate;
}

bool tryLockUserFile(UserLock &lock, const QString &lockPath, const QString &lockedFile, int timeoutMs, QString *error)
{
    if (lock.fileName() != lockPath) lock.setFileName(lockPath);
    if (lock.tryLock(timeoutMs)) return true;
    if (error) {
        if (lock.error() == UserLock::Error::Held)
            *error = QStringLiteral("A(z) %1 fájlt egy másik program zárolja.").arg(shownPath(lockedFile));
        else
            *error = lock.errorString();
    }
    return false;
}

namespace {

QString (*g_dataRootProvider)() = nullptr;

// A descriptor of a folder, opened without waiting on whatever stands there.
int openFolder(int at, const QByteArray &name, bool followLink)
{
    return ::openat(at, name.constData(),
                    O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (followLink ? 0 : O_NOFOLLOW));
}

EntryKind kindAt(int at, const QByteArray &name)
{
    struct stat st;
    if (::fstatat(at, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::Missing;
    return kindOfMode(st.st_mode);
}

} // namespace

void setDataRootProvider(QString (*provider)())
{
    g_dataRootProvider = provider;
}

QString providedDataRoot()
{
    return g_dataRootProvider ? g_dataRootProvider() : QString();
}

QString dataRootHolding(const QString &path)
{
    const QString provided = providedDataRoot();
    if (provided.isEmpty()) return {};
    const QString root = QDir::cleanPath(QDir(provided).absolutePath());
    if (root == QStringLiteral("/") || (path != root && !path.startsWith(root + u'/'))) return {};
    return root;
}

QString notAFolderText(const QString &path, EntryKind kind)
{
    return QStringLiteral("A(z) %1 helyén %2 áll, nem mappa.").arg(shownPath(path), entryKindText(kind));
}

QString savePlaceProblem(const QString &path)
{
    if (path.isEmpty()) return QStringLiteral("Nincs megadva fájlnév.");
    const QString file = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const qsizetype slash = file.lastIndexOf(u'/');
    const QString folder = slash <= 0 ? QStringLiteral("/") : file.left(slash);
    const QString root = dataRootHolding(folder);
    const bool inRoot = !root.isEmpty();
    // The root itself may be reached through a link (where the program was put); below it
    // nothing is.
    int at = openFolder(AT_FDCWD, QFile::encodeName(inRoot ? root : folder), true);
    // A folder that cannot be opened is left to the write itself, which fails on it.
    if (at < 0) return {};
    if (inRoot && folder != root) {
        QString walked = root;
        for (const QString &step : folder.mid(root.size() + 1).split(u'/', Qt::SkipEmptyParts)) {
            walked += u'/' + step;
            const QByteArray name = QFile::encodeName(step);
            const int next = openFolder(at, name, false);
            if (next < 0) {
                const EntryKind kind = kindAt(at, name);
                ::close(at);
                return kind == EntryKind::Folder || kind == EntryKind::Missing ? QString() : notAFolderText(walked, kind);
            }
            ::close(at);
            at = next;
        }
    }
    const EntryKind kind = kindAt(at, QFile::encodeName(file.mid(slash + 1)));
    ::close(at);
    return kind == EntryKind::Missing || kind == EntryKind::File ? QString() : notAFileText(file, kind);
}

} // namespace mv
