#include "platform/userfile.h"

#include <QDir>
#include <QLockFile>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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
    if (options.maxSize > 0 && st.st_size > options.maxSize) {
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
    UserFileResult r = openUserFile(file, path, options);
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

bool tryLockUserFile(QLockFile &lock, const QString &lockPath, const QString &lockedFile, int timeoutMs, QString *error)
{
    // The lock checks a lock file it finds for staleness by reading it: a pipe there would
    // never answer. Only a plain file (or none) is a lock file.
    if (!replaceableEntry(lockPath, true, error)) return false;
    if (lock.tryLock(timeoutMs)) return true;
    if (error) {
        if (lock.error() == QLockFile::LockFailedError)
            *error = QStringLiteral("A(z) %1 fájlt egy másik program zárolja.").arg(shownPath(lockedFile));
        else
            *error = QStringLiteral("A(z) %1 zárolófájlja nem hozható létre.").arg(shownPath(lockedFile));
    }
    return false;
}

bool commitSaveFile(QSaveFile &out)
{
    return out.flush() && out.commit();
}

} // namespace mv
