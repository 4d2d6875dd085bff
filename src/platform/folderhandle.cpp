/*
 * Works on files and folders through open folder descriptors, naming one entry at a time, so that
 * below the data root a link in the way is refused instead of followed. A FolderHandle reaches its
 * folder by walking down from the root (open) or by one step from another handle (openIn); its
 * methods then act on entries relative to m_fd. The path functions open the parent folder in this
 * way and pass the last name on. m_path feeds messages and returned paths; once the folder is
 * open, entries are not reached through it. Failures give false, -1 or an empty text, with a
 * message for the user in `error` where one was passed.
 */
#include "platform/folderhandle.h"

#include "platform/errnotext.h"
#include "platform/savefile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <dirent.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mv {

namespace {

QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

// Opens `name` relative to the folder `at` (AT_FDCWD for a full path); -1 with errno on failure.
// O_DIRECTORY refuses anything but a folder. O_NOFOLLOW covers the last step only and links
// earlier in a path would still be followed, which is why the walk below the data root passes
// single names.
int openFolderAt(int at, const QByteArray &name, bool followLink)
{
    int fd;
    // A signal can break off the open with EINTR; it is repeated so that callers do not take that
    // for a failure.
    do fd = ::openat(at, name.constData(),
                     O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (followLink ? 0 : O_NOFOLLOW));
    while (fd < 0 && errno == EINTR);
    return fd;
}

// The kind of the entry itself, so a link is told as a link. Every failure of the look gives
// Missing, not just an absent entry. The call may change errno, so callers save theirs first.
EntryKind kindAt(int at, const QByteArray &name)
{
    struct stat st;
    if (::fstatat(at, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::Missing;
    return entryKindOfMode(st.st_mode);
}

// What stands at `path` when a link there and on its way is followed: what it leads to
// (Missing for nothing, as for a link leading nowhere).
EntryKind followedKind(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? entryKindOfMode(st.st_mode) : EntryKind::Missing;
}

// A name of this folder only: no separator, not "." or "..".
bool plainName(const QString &name)
{
    // A slash would let one *at call walk several steps, and ".." would leave the folder;
    // O_NOFOLLOW stops neither.
    return !name.isEmpty() && !name.contains(u'/') && name != QStringLiteral(".") && name != QStringLiteral("..");
}

QString badName(const QString &name) { return QStringLiteral("Érvénytelen fájlnév: %1").arg(name); }

// Opens the plain file `name` of the folder `at` with `flags` (and `mode` when it is made): no
// link followed, no wait on a pipe or a device, and anything but a plain file refused on the
// handle itself. -1 with `error` naming `path` and what stands there (errno: EINVAL for
// something else in the file's place).
int openPlainAt(int at, const QString &name, const QString &path, int flags, mode_t mode, QString *error)
{
    if (!plainName(name)) {
        if (error) *error = badName(name);
        return -1;
    }
    const QByteArray native = QFile::encodeName(name);
    int fd;
    do fd = ::openat(at, native.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    struct stat st;
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        if (error) *error = notAFileText(path, entryKindOfMode(st.st_mode));
        errno = EINVAL;
        return -1;
    }
    if (fd < 0) {
        // Taken before kindAt, whose own call may overwrite it, and put back below for the caller.
        const int err = errno;
        // A link or a folder opened for writing fails with an errno that says little to a user;
        // the kind of the entry gives the better text.
        const EntryKind kind = kindAt(at, native);
        if (error)
            *error = kind != EntryKind::Missing && kind != EntryKind::File
                         ? notAFileText(path, kind)
                         : QStringLiteral("A(z) %1 nem nyitható meg: %2").arg(shown(path), systemErrorText(err));
        errno = err;
        return -1;
    }
    // The descriptor still carries O_NONBLOCK here; openFile and openFileToWrite clear it
    // afterwards.
    return fd;
}

} // namespace

FolderHandle::~FolderHandle()
{
    if (m_fd >= 0) ::close(m_fd);
}

// A folder held before is let go first, even when this open fails. Below a data root each step is
// opened from the one above it without following links: for root /data and folder /data/a/b that
// is /data, then a, then b. The root itself and a folder outside any root are opened by their full
// path, links included. `stopped` receives the kind found where the open ended, so it is set only
// on failure.
bool FolderHandle::open(const QString &folder, bool create, QString *error, EntryKind *stopped)
{
    if (m_fd >= 0) ::close(m_fd);
    // Set at once, so that a failure further down leaves the handle closed and the destructor does
    // not close the old number a second time.
    m_fd = -1;
    const QString dir = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    m_path = dir;
    const QString root = dataRootHolding(dir);
    const bool inRoot = !root.isEmpty();
    // mkpath goes through links, so it serves only folders outside the data root. Its result is
    // not needed: the open that follows fails when the folder is not there. A data root that does
    // not exist is not made.
    if (!inRoot && create) QDir().mkpath(dir);
    int at = openFolderAt(AT_FDCWD, QFile::encodeName(inRoot ? root : dir), true);
    if (at < 0) {
        // Saved before the lookups below, which make system calls of their own.
        const int err = errno;
        const EntryKind kind = entryKind(inRoot ? root : dir);
        // The root or a folder outside it may be reached through a link.
        if (stopped) *stopped = followedKind(inRoot ? root : dir);
        if (error)
            *error = kind != EntryKind::Missing && kind != EntryKind::Folder && kind != EntryKind::Link
                         ? notAFolderText(inRoot ? root : dir, kind)
                         : QStringLiteral("A(z) %1 mappa nem nyitható meg: %2").arg(shown(inRoot ? root : dir), systemErrorText(err));
        return false;
    }
    // When the folder is the root itself there is no step to walk and `at` is already the result.
    if (inRoot && dir != root) {
        QString walked = root;
        // Skips the root and the slash after it: root /data has 5 characters, so mid(6) of
        // /data/a/b is "a/b" and the steps are a and b.
        for (const QString &step : dir.mid(root.size() + 1).split(u'/', Qt::SkipEmptyParts)) {
            walked += u'/' + step;
            const QByteArray name = QFile::encodeName(step);
            int next = openFolderAt(at, name, false);
            if (next < 0 && errno == ENOENT && create) {
                // EEXIST means that something took the name since the failed open, perhaps another
                // process making the same folder. The second open decides whether it is a folder
                // that can be used.
                if (::mkdirat(at, name.constData(), 0777) == 0 || errno == EEXIST) next = openFolderAt(at, name, false);
            }
            if (next < 0) {
                const int err = errno;
                const EntryKind kind = kindAt(at, name);
                ::close(at);
                if (stopped) *stopped = kind;
                if (error)
                    *error = kind != EntryKind::Missing && kind != EntryKind::Folder
                                 ? notAFolderText(walked, kind)
                                 : QStringLiteral("A(z) %1 mappa nem nyitható meg: %2").arg(shown(walked), systemErrorText(err));
                return false;
            }
            ::close(at);
            // One descriptor is held at a time: the upper folder is closed as soon as the next
            // step is open.
            at = next;
        }
    }
    m_fd = at;
    return true;
}

// Missing also stands for a closed handle and for a name that is not plain, so callers cannot tell
// these from an absent entry.
EntryKind FolderHandle::kindOf(const QString &name) const
{
    if (m_fd < 0 || !plainName(name)) return EntryKind::Missing;
    return kindAt(m_fd, QFile::encodeName(name));
}

// True when nothing or a plain file bears the name, that is when a rename onto it would destroy no
// folder, link or device. The answer holds for the moment of the look only.
bool FolderHandle::replaceable(const QString &name, QString *error) const
{
    const EntryKind kind = kindOf(name);
    if (kind == EntryKind::Missing || kind == EntryKind::File) return true;
    if (error) *error = notAFileText(filePath(name), kind);
    return false;
}

// O_EXCL makes the call fail when anything bears the name, even a link leading nowhere, so a
// descriptor returned is always that of a new, empty file. The caller owns it and has to close it.
int FolderHandle::createFile(const QString &name, mode_t mode, QString *error) const
{
    if (!plainName(name)) {
        if (error) *error = badName(name);
        return -1;
    }
    const QByteArray native = QFile::encodeName(name);
    int fd;
    do fd = ::openat(m_fd, native.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int err = errno;
        const EntryKind kind = kindAt(m_fd, native);
        if (error) {
            if (err == EEXIST || (kind != EntryKind::Missing && kind != EntryKind::File))
                *error = occupiedText(filePath(name), kind);
            else
                *error = QStringLiteral("A(z) %1 nem hozható létre: %2").arg(shown(filePath(name)), systemErrorText(err));
        }
        return -1;
    }
    // O_NONBLOCK was wanted for the open alone; it is cleared so that the caller gets an ordinary
    // descriptor.
    const int status = ::fcntl(fd, F_GETFL);
    if (status != -1) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    // The mode exactly, whatever the file-creation mask.
    ::fchmod(fd, mode);
    return fd;
}

// The descriptor is for reading and belongs to the caller. Only a plain file gets this far;
// openPlainAt refuses everything else and sets the message.
int FolderHandle::openFile(const QString &name, QString *error) const
{
    const int fd = openPlainAt(m_fd, name, filePath(name), O_RDONLY, 0, error);
    if (fd < 0) return -1;
    const int status = ::fcntl(fd, F_GETFL);
    if (status != -1) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

// Device and inode together identify a file, so equal pairs mean that the name still leads to what
// `fd` holds. Works for O_PATH descriptors from holdEntry too. False also when the name is gone.
bool FolderHandle::stillNamed(const QString &name, int fd) const
{
    struct stat held, named;
    return plainName(name) && ::fstat(fd, &held) == 0
           && ::fstatat(m_fd, QFile::encodeName(name).constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
           && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Gives the open file the name `to` as a hard link, so an entry already there is never replaced.
// Two kinds of failure must be told apart: with `unsupported` false the save has to stop and
// `error` says why; with it true linking does not work here, no message is set, and the caller may
// rename the work name instead. `unsupported` must not be null.
bool FolderHandle::linkOpenFile(int fd, const QString &to, QString *error, bool *unsupported, const QString &workName) const
{
    *unsupported = false;
    if (!plainName(to)) {
        if (error) *error = badName(to);
        return false;
    }
    // The process's own entry for the open file leads to its inode whatever bears its name now.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    // AT_SYMLINK_FOLLOW is needed because the /proc entry is a link; without it linkat would try
    // to link that link and not the open file.
    if (::linkat(AT_FDCWD, self.constData(), m_fd, QFile::encodeName(to).constData(), AT_SYMLINK_FOLLOW) == 0) return true;
    const int err = errno;
    if (err == EEXIST) {
        const EntryKind kind = kindOf(to);
        if (error) *error = occupiedText(filePath(to), kind);
        return false;
    }
    struct stat entry;
    // linkat gives ENOENT both when there is no /proc and when the open file has lost its last
    // name. The lstat of the process entry separates the two: if it succeeds, /proc is there.
    if (err == ENOENT && ::lstat(self.constData(), &entry) == 0) {
        // The open file is there but has no name left: whatever was put at its work name took
        // its place. Renaming the work name now would take that in as the written file.
        if (error)
            *error = workName.isEmpty()
                         ? QStringLiteral("A(z) %1 megírt tartalma a mentés közben eltűnt a helyéről.").arg(shown(filePath(to)))
                         : takenWorkText(workName);
        return false;
    }
    // No /proc, or a file system that links no files (some shares): the work name is renamed.
    *unsupported = true;
    return false;
}

// The text names `workName`, while the look is made at `standsAt` when that is given, for an entry
// that has since been moved to another name.
QString FolderHandle::takenWorkText(const QString &workName, const QString &standsAt) const
{
    const EntryKind kind = kindOf(standsAt.isEmpty() ? workName : standsAt);
    const QString path = shown(filePath(workName));
    if (kind == EntryKind::Missing) return QStringLiteral("A(z) %1 a mentés közben eltűnt.").arg(path);
    if (kind == EntryKind::File) return QStringLiteral("A(z) %1 helyére a mentés közben egy másik fájl került.").arg(path);
    return notAFileText(filePath(workName), kind);
}

// Both names belong to this folder, so nothing can be moved out of it. A file at `to` is replaced
// in one step; replaceable is the look to make beforehand where that matters.
bool FolderHandle::rename(const QString &from, const QString &to, QString *error) const
{
    if (!plainName(from) || !plainName(to)) {
        if (error) *error = badName(plainName(from) ? to : from);
        return false;
    }
    if (::renameat(m_fd, QFile::encodeName(from).constData(), m_fd, QFile::encodeName(to).constData()) == 0) return true;
    if (error)
        *error = QStringLiteral("A(z) %1 nem nevezhető át (%2): %3").arg(shown(filePath(from)), to, systemErrorText(errno));
    return false;
}

// A name already gone counts as removed, so a removal can be repeated. A link is removed itself
// and its target stays; a folder is refused, as unlinkat takes one only with AT_REMOVEDIR.
bool FolderHandle::remove(const QString &name, QString *error) const
{
    if (!plainName(name)) {
        if (error) *error = badName(name);
        return false;
    }
    if (::unlinkat(m_fd, QFile::encodeName(name).constData(), 0) == 0 || errno == ENOENT) return true;
    if (error) {
        // Saved before kindOf, which may change errno.
        const int err = errno;
        const EntryKind kind = kindOf(name);
        *error = kind == EntryKind::Folder ? notAFileText(filePath(name), kind)
                                           : QStringLiteral("A(z) %1 nem törölhető: %2").arg(shown(filePath(name)), systemErrorText(err));
    }
    return false;
}

// Unlike open this does not walk from the data root: the whole path is opened in one call, links
// followed, and nothing is made. A failure leaves the handle closed, since m_fd then holds -1.
bool FolderHandle::openAsGiven(const QString &folder, QString *error)
{
    if (m_fd >= 0) ::close(m_fd);
    m_path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    m_fd = openFolderAt(AT_FDCWD, QFile::encodeName(m_path), true);
    if (m_fd >= 0) return true;
    const int err = errno;
    const EntryKind kind = entryKind(m_path);
    if (error)
        *error = kind != EntryKind::Missing && kind != EntryKind::Folder && kind != EntryKind::Link
                     ? notAFolderText(m_path, kind)
                     : QStringLiteral("A(z) %1 mappa nem nyitható meg: %2").arg(shown(m_path), systemErrorText(err));
    return false;
}

// Compares device and inode, so two different paths to one folder count as the same. False when
// either handle is closed.
bool FolderHandle::sameFolder(const FolderHandle &other) const
{
    struct stat a, b;
    return m_fd >= 0 && other.m_fd >= 0 && ::fstat(m_fd, &a) == 0 && ::fstat(other.m_fd, &b) == 0 && a.st_dev == b.st_dev
           && a.st_ino == b.st_ino;
}

namespace {

// The folder `path` stands in, opened as a handle, and the entry's own name in it.
bool openParent(const QString &path, FolderHandle &folder, QString *name, QString *error)
{
    // cleanPath resolves "." and ".." as text before the split: /data/a/../b.txt gives the folder
    // /data and the name b.txt. The path "/" leaves an empty name and is refused.
    const QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    *name = info.fileName();
    if (!plainName(*name)) {
        if (error) *error = badName(path);
        return false;
    }
    return folder.open(info.absolutePath(), false, error);
}

// openParent for a removal: a folder missing on the way leaves nothing to remove (`gone`, no
// error); anything else in the way is the error.
bool openParentToRemove(const QString &path, FolderHandle &folder, QString *name, QString *error, bool *gone)
{
    // Kept apart from `error`, so that a parent that is missing, which the callers report as
    // success, leaves no message behind.
    QString why;
    if (openParent(path, folder, name, &why)) return true;
    *gone = entryKind(QFileInfo(path).absolutePath()) == EntryKind::Missing;
    if (!*gone && error) *error = why;
    return false;
}

// Opens the folder `name` of `at` for emptying it: a folder of the running user that may not
// be read, entered or written is opened up first (its entries could not go otherwise), through
// a handle on the entry itself, never through a link.
int openFolderToEmpty(int at, const QByteArray &name)
{
    struct stat st;
    // Only folders of the running user lacking one of the owner's three rights are changed, and
    // the other bits are kept: 0555 becomes 0755.
    if (::fstatat(at, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
        && (st.st_mode & S_IRWXU) != S_IRWXU) {
        // O_PATH needs no read right on the folder, which may be just what is lacking. fchmod does
        // not accept such a descriptor, so the mode is set through its /proc entry.
        const int entry = ::openat(at, name.constData(), O_PATH | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC);
        if (entry >= 0) {
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(entry);
            ::chmod(self.constData(), (st.st_mode & 07777) | S_IRWXU);
            ::close(entry);
        }
    }
    return openFolderAt(at, name, false);
}

// Empties the folder open as `fd` (taken over and closed here) and everything below it, each
// entry through its own folder's handle. errno of the first failure, 0 when all went.
int emptyFolder(int fd)
{
    // From here the listing owns `fd`: closedir closes it, and until then it still serves the *at
    // calls below. When fdopendir fails, the descriptor has to be closed by hand.
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        const int err = errno;
        ::close(fd);
        return err;
    }
    int failed = 0;
    while (dirent *e = ::readdir(dir)) {
        const char *n = e->d_name;
        if (std::strcmp(n, ".") == 0 || std::strcmp(n, "..") == 0) continue;
        struct stat st;
        // An entry gone since it was listed needs no removal. One that could not be looked at but
        // is still there makes the later removal of this folder fail, as it is not empty.
        if (::fstatat(fd, n, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        // Depth first, because a folder must be empty before AT_REMOVEDIR takes it. Every level
        // keeps its descriptor open while the levels below are emptied.
        if (S_ISDIR(st.st_mode)) {
            const int sub = openFolderToEmpty(fd, QByteArray(n));
            int err = sub < 0 ? errno : emptyFolder(sub);
            if (err == 0 && ::unlinkat(fd, n, AT_REMOVEDIR) != 0) err = errno;
            // Only the first failure is kept and the loop goes on, so one stubborn entry does not
            // stop the others from being removed.
            if (err != 0 && failed == 0) failed = err;
        } else if (::unlinkat(fd, n, 0) != 0 && errno != ENOENT && failed == 0) {
            failed = errno;
        }
    }
    ::closedir(dir);
    return failed;
}

} // namespace

// The two parents are opened as separate handles, so an entry can move between folders. Nothing is
// copied: a move to another file system fails with the system's error.
bool renamePath(const QString &from, const QString &to, QString *error, bool replace)
{
    FolderHandle source, target;
    QString fromName, toName;
    if (!openParent(from, source, &fromName, error) || !openParent(to, target, &toName, error)) return false;
    const QByteArray a = QFile::encodeName(fromName), b = QFile::encodeName(toName);
    int rc;
    if (replace) {
        rc = ::renameat(source.fd(), a.constData(), target.fd(), b.constData());
    } else {
        // Nothing at `to` is replaced, not even for a moment: the check and the rename are one.
        rc = int(::syscall(SYS_renameat2, source.fd(), a.constData(), target.fd(), b.constData(), 1u /* RENAME_NOREPLACE */));
        if (rc != 0 && errno == EINVAL) {
            // A file system without that flag: a hard link is made new, then the old name goes.
            // Only files link; a folder is renamed after a look at its target.
            if (::linkat(source.fd(), a.constData(), target.fd(), b.constData(), 0) == 0) {
                // For a moment the file bears both names. If the old one cannot be removed both
                // remain, and the call reports a failure.
                rc = ::unlinkat(source.fd(), a.constData(), 0);
            } else if (errno == EPERM && target.kindOf(toName) == EntryKind::Missing) {
                // linkat answers EPERM for folders and on file systems without hard links. Here
                // the look at the target and the rename are two separate steps.
                rc = ::renameat(source.fd(), a.constData(), target.fd(), b.constData());
            } else {
                rc = -1;
            }
        }
    }
    if (rc == 0) return true;
    const int err = errno;
    if (error) {
        const EntryKind there = target.kindOf(toName);
        // These errors tell that something at `to` is in the way, such as a folder with contents,
        // so the text speaks of that entry and not of the system error.
        if (err == EEXIST || err == ENOTEMPTY || (err == EISDIR && there != EntryKind::Missing) || err == ENOTDIR)
            *error = occupiedText(to, there);
        else
            *error = QStringLiteral("A(z) %1 nem nevezhető át (%2): %3").arg(shown(from), shown(to), systemErrorText(err));
    }
    return false;
}

// True as well when the entry or its parent folder is not there, so it can be called again after a
// success. A folder at `path` is refused.
bool removePath(const QString &path, QString *error)
{
    FolderHandle folder;
    QString name;
    bool gone = false;
    if (!openParentToRemove(path, folder, &name, error, &gone)) return gone;
    return folder.remove(name, error);
}

// Removes the folder with everything below it. Anything else at `path` is removed as a single
// entry, so for a link the tree it leads to stays.
bool removeFolderTree(const QString &path, QString *error)
{
    FolderHandle folder;
    QString name;
    bool gone = false;
    if (!openParentToRemove(path, folder, &name, error, &gone)) return gone;
    return folder.removeTree(name, error);
}

// Reads a whole plain file; one above MaxTextFileSize is refused, not cut off. A link at the file
// itself is refused wherever it stands, and below the data root so is one on the way. `data` is
// set only on success and may be null.
bool readFileBeneathRoot(const QString &path, QByteArray *data, QString *error)
{
    FolderHandle folder;
    QString name;
    if (!openParent(path, folder, &name, error)) return false;
    const int fd = folder.openFile(name, error);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_size > MaxTextFileSize) {
        ::close(fd);
        if (error) *error = QStringLiteral("A(z) %1 túl nagy, nem olvasható be.").arg(shown(path));
        return false;
    }
    QFile file;
    // Once this succeeds `file` owns the descriptor and closes it on each return below; until then
    // it has to be closed by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (error) *error = QStringLiteral("A(z) %1 nem olvasható: %2").arg(shown(path), file.errorString());
        return false;
    }
    // Never more than the bound, even from a file that grows while it is read.
    const QByteArray bytes = file.read(MaxTextFileSize + 1);
    // One byte above the bound was asked for, so a longer result shows that there was more: a file
    // of exactly MaxTextFileSize bytes passes, one byte more fails.
    if (file.error() != QFileDevice::NoError || bytes.size() > MaxTextFileSize) {
        if (error) *error = QStringLiteral("A(z) %1 nem olvasható: %2").arg(shown(path), file.errorString());
        return false;
    }
    if (data) *data = bytes;
    return true;
}

// Uses the walk of FolderHandle::open with `create`; the handle closes on return and the folders
// stay. Folders that already exist count as success.
bool makeFolderPath(const QString &path, QString *error)
{
    FolderHandle folder;
    return folder.open(path, true, error);
}

// Works on plain files and folders only. A link is not followed to its target but refused by the
// check of the kind.
bool setPathMode(const QString &path, mode_t mode, QString *error)
{
    FolderHandle folder;
    QString name;
    if (!openParent(path, folder, &name, error)) return false;
    int fd;
    // O_PATH needs no right on the entry itself, so even a file of mode 0 can be given a new one.
    do fd = ::openat(folder.fd(), QFile::encodeName(name).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (error) *error = QStringLiteral("A(z) %1 nem érhető el: %2").arg(shown(path), systemErrorText(errno));
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
        const EntryKind kind = entryKindOfMode(st.st_mode);
        ::close(fd);
        if (error) *error = notAFileText(path, kind);
        return false;
    }
    // The handle holds the entry itself; its process entry names it whatever bears the name now.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    const bool ok = ::chmod(self.constData(), mode) == 0;
    // Saved before close, which may overwrite it.
    const int err = errno;
    ::close(fd);
    if (!ok && error) *error = QStringLiteral("A(z) %1 jogosultságai nem állíthatók be: %2").arg(shown(path), systemErrorText(err));
    return ok;
}

QString occupiedText(const QString &path, EntryKind kind)
{
    return kind == EntryKind::File ? QStringLiteral("A(z) %1 helyén már áll egy fájl.").arg(shown(path)) : notAFileText(path, kind);
}

// The mode a new file would get by default: 0666 without the mask's bits, so 0644 for mask 022 and
// 0600 for 077.
mode_t newFileMode()
{
    // Read from /proc without changing it (umask() would change it for a moment, for every
    // thread); 022 when it cannot be read.
    mode_t mask = 022;
    QByteArray status;
    if (readUserFile(QStringLiteral("/proc/self/status"), &status).ok)
        for (const QByteArray &line : status.split('\n'))
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // mid(6) drops "Umask:" and the rest is read as octal: "0022" gives 18, which is
                // 022.
                const int m = line.mid(6).trimmed().toInt(&ok, 8);
                if (ok) mask = mode_t(m);
            }
    return 0666 & ~mask;
}

namespace {

// Copies what `in` holds from its start into a new file at `target` (bringInFile).
bool bringInFrom(QFile &in, const QString &target, mode_t mode, QString *error)
{
    SaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error) *error = out.errorString();
        return false;
    }
    QString why;
    // Copies in blocks of 1 << 20 = 1048576 bytes, so a large file is never held whole in memory.
    // The first trouble fills `why` and ends the loop.
    while (why.isEmpty() && !in.atEnd()) {
        const QByteArray block = in.read(1 << 20);
        // An empty block without an error is simply the end of the data: writing it gives 0, which
        // equals its size.
        if (block.isEmpty() && in.error() != QFileDevice::NoError) why = in.errorString();
        else if (out.write(block) != block.size()) why = out.errorString();
    }
    // The code below relies on commit failing after this, so that a half-copied file does not
    // become the target and both kinds of failure leave by one path.
    if (!why.isEmpty()) out.cancelWriting();
    out.setMode(mode);
    if (out.commit()) return true;
    // `why` comes first because it holds the original cause; commit's own error counts only when
    // the copying went well.
    if (error)
        *error = !why.isEmpty() ? QStringLiteral("A(z) %1 nem írható: %2").arg(shown(target), why)
                 : out.error() == QFileDevice::RenameError ? out.errorString()
                                                           : QStringLiteral("A(z) %1 nem írható: %2").arg(shown(target), out.errorString());
    return false;
}

} // namespace

// The source is opened first, so one that is refused, such as a link, leaves the target untouched.
bool bringInFile(const QString &source, const QString &target, mode_t mode, QString *error)
{
    QFile in;
    UserFileOptions options;
    options.refuseLinks = true;
    if (const UserFileResult r = openUserFile(in, source, options); !r.ok) {
        if (error) *error = r.error;
        return false;
    }
    return bringInFrom(in, target, mode, error);
}

bool bringInFile(int source, const QString &target, mode_t mode, QString *error)
{
    QFile in;
    // DontCloseHandle leaves `source` open; it stays the caller's to close.
    if (!in.open(source, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        if (error) *error = QStringLiteral("A(z) %1 nem írható: %2").arg(shown(target), in.errorString());
        return false;
    }
    return bringInFrom(in, target, mode, error);
}

// One step of the walk in open: takes the single folder `name` of `parent`, refusing a link. What
// this handle held is closed before `parent` is used, so `parent` must be a different handle.
bool FolderHandle::openIn(const FolderHandle &parent, const QString &name, bool create, QString *error)
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_path = parent.filePath(name);
    if (!plainName(name)) {
        if (error) *error = badName(name);
        return false;
    }
    const QByteArray native = QFile::encodeName(name);
    int fd = openFolderAt(parent.fd(), native, false);
    if (fd < 0 && errno == ENOENT && create) {
        // As in open: if something took the name in the meantime, the second open decides whether
        // it will do.
        if (::mkdirat(parent.fd(), native.constData(), 0777) == 0 || errno == EEXIST) fd = openFolderAt(parent.fd(), native, false);
    }
    if (fd < 0) {
        const int err = errno;
        const EntryKind kind = kindAt(parent.fd(), native);
        if (error)
            *error = kind != EntryKind::Missing && kind != EntryKind::Folder
                         ? notAFolderText(m_path, kind)
                         : QStringLiteral("A(z) %1 mappa nem nyitható meg: %2").arg(shown(m_path), systemErrorText(err));
        return false;
    }
    m_fd = fd;
    return true;
}

// Unlike openIn with `create`, a folder that already exists is a failure here. The file-creation
// mask applies to `mode`: 0777 under 022 gives 0755.
bool FolderHandle::makeFolder(const QString &name, mode_t mode, QString *error) const
{
    if (!plainName(name)) {
        if (error) *error = badName(name);
        return false;
    }
    const QByteArray native = QFile::encodeName(name);
    if (::mkdirat(m_fd, native.constData(), mode) == 0) return true;
    const int err = errno;
    if (error) {
        const EntryKind kind = kindAt(m_fd, native);
        *error = err == EEXIST && kind == EntryKind::Folder
                     ? QStringLiteral("A(z) %1 mappa már létezik.").arg(shown(filePath(name)))
                 : err == EEXIST ? notAFolderText(filePath(name), kind)
                                 : QStringLiteral("A(z) %1 mappa nem hozható létre: %2").arg(shown(filePath(name)), systemErrorText(err));
    }
    return false;
}

// Takes an empty folder only; one with contents fails and stays whole. A name already gone counts
// as removed.
bool FolderHandle::removeFolder(const QString &name, QString *error) const
{
    if (!plainName(name)) {
        if (error) *error = badName(name);
        return false;
    }
    const QByteArray native = QFile::encodeName(name);
    if (::unlinkat(m_fd, native.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT) return true;
    const int err = errno;
    if (error) {
        const EntryKind kind = kindAt(m_fd, native);
        *error = kind != EntryKind::Folder && kind != EntryKind::Missing
                     ? notAFolderText(filePath(name), kind)
                     : QStringLiteral("A(z) %1 mappa nem törölhető: %2").arg(shown(filePath(name)), systemErrorText(err));
    }
    return false;
}

// Removes `name` with all below it; something that is not a folder goes as a single entry. With
// `held`, an open handle on the folder meant, nothing is touched unless the name still leads to
// that very folder. The contents go first, so a failure can leave the folder partly emptied.
bool FolderHandle::removeTree(const QString &name, QString *error, const FolderHandle *held) const
{
    if (!plainName(name)) {
        if (error) *error = badName(name);
        return false;
    }
    const QByteArray native = QFile::encodeName(name);
    const EntryKind kind = kindOf(name);
    if (kind == EntryKind::Missing) return true;
    if (held) {
        // Only the folder held, and only while it bears the name.
        if (!held->isOpen() || !stillNamed(name, held->fd())) {
            if (error) *error = QStringLiteral("A(z) %1 helyén már nem a törlendő mappa áll.").arg(shown(filePath(name)));
            return false;
        }
    } else if (kind != EntryKind::Folder) {
        return remove(name, error);
    }
    int fd;
    if (held) {
        struct stat st;
        // The same opening up as in openFolderToEmpty, but the held handle is an ordinary
        // descriptor, so fchmod can be used directly.
        if (::fstat(held->fd(), &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & S_IRWXU) != S_IRWXU)
            ::fchmod(held->fd(), (st.st_mode & 07777) | S_IRWXU);
        // Opening "." gives a second descriptor on the held folder with a position of its own.
        // emptyFolder closes that one, and `held` stays open for the check that follows.
        fd = openFolderAt(held->fd(), QByteArrayLiteral("."), false);
    } else {
        fd = openFolderToEmpty(m_fd, native);
    }
    int err = fd < 0 ? errno : emptyFolder(fd);
    // Emptying can take long, so the name is looked at once more before it is removed; ESTALE
    // stands for a name that no longer leads to the held folder.
    if (err == 0 && held && !stillNamed(name, held->fd())) err = ESTALE;
    if (err == 0 && ::unlinkat(m_fd, native.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT) err = errno;
    if (err == 0) return true;
    if (error) *error = QStringLiteral("A(z) %1 mappa nem törölhető: %2").arg(shown(filePath(name)), systemErrorText(err));
    return false;
}

// O_PATH holds an entry of any kind, a link as itself, without reading it. While the descriptor is
// open the inode cannot be given to a new file, which is what makes the comparison in stillNamed
// reliable. The caller closes it; -1 on failure.
int FolderHandle::holdEntry(const QString &name) const
{
    if (m_fd < 0 || !plainName(name)) return -1;
    int fd;
    do fd = ::openat(m_fd, QFile::encodeName(name).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Renames the entry `held` stands for (see holdEntry) and nothing else. The system call goes by
// name, so the entry is compared before the rename under `from` and again afterwards under `to`.
// With `replace` false something already at `to` is a failure.
bool FolderHandle::renameHeld(int held, const QString &from, const QString &to, QString *error, bool replace) const
{
    if (!plainName(from) || !plainName(to)) {
        if (error) *error = badName(plainName(from) ? to : from);
        return false;
    }
    auto notHeld = [&] {
        if (error) *error = QStringLiteral("A(z) %1 helyén már nem az áthelyezendő elem áll.").arg(shown(filePath(from)));
        return false;
    };
    if (held < 0 || !stillNamed(from, held)) return notHeld();
    const QByteArray a = QFile::encodeName(from), b = QFile::encodeName(to);
    int rc;
    if (replace) {
        rc = ::renameat(m_fd, a.constData(), m_fd, b.constData());
    } else {
        rc = int(::syscall(SYS_renameat2, m_fd, a.constData(), m_fd, b.constData(), 1u /* RENAME_NOREPLACE */));
        if (rc != 0 && errno == EINVAL) {
            // A file system without that flag: renamed after a look at the new name.
            if (kindOf(to) == EntryKind::Missing) rc = ::renameat(m_fd, a.constData(), m_fd, b.constData());
            else errno = EEXIST;
        }
    }
    if (rc != 0) {
        const int err = errno;
        if (error) {
            const EntryKind there = kindOf(to);
            *error = err == EEXIST || err == ENOTEMPTY || err == EISDIR || err == ENOTDIR
                         ? occupiedText(filePath(to), there)
                         : QStringLiteral("A(z) %1 nem nevezhető át (%2): %3").arg(shown(filePath(from)), to, systemErrorText(err));
        }
        return false;
    }
    // Only this second look shows that the entry moved was the one held.
    if (stillNamed(to, held)) return true;
    // Something was swapped in for the entry between the look and the rename: it goes back.
    ::syscall(SYS_renameat2, m_fd, b.constData(), m_fd, a.constData(), 1u);
    // A failure for the caller whether or not the move back worked. The flag 1 keeps that move
    // from replacing something that has since appeared at the old name.
    return notHeld();
}

// Removes the name only while it leads to the held entry. Folders are not taken, as remove refuses
// them; removeTree has its own `held` for those.
bool FolderHandle::removeHeld(int held, const QString &name, QString *error) const
{
    if (held < 0 || !stillNamed(name, held)) {
        if (error) *error = QStringLiteral("A(z) %1 helyén már nem a törlendő elem áll.").arg(shown(filePath(name)));
        return false;
    }
    return remove(name, error);
}

// Tells of a link itself, not of its target. `st` is to be read only when the result is true.
bool FolderHandle::statOf(const QString &name, struct stat *st) const
{
    return m_fd >= 0 && plainName(name) && ::fstatat(m_fd, QFile::encodeName(name).constData(), st, AT_SYMLINK_NOFOLLOW) == 0;
}

// Lists every name but "." and "..", hidden ones included, in sorted order. On false the list must
// not be used: it may hold the part read before the error.
bool FolderHandle::entryNames(QStringList *names, QString *error) const
{
    names->clear();
    // A descriptor of its own: the listing moves its position, and it is closed with the listing.
    const int fd = m_fd < 0 ? -1 : openFolderAt(m_fd, QByteArrayLiteral("."), false);
    DIR *dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        const int err = errno;
        if (fd >= 0) ::close(fd);
        if (error) *error = QStringLiteral("A(z) %1 mappa nem olvasható: %2").arg(shown(m_path), systemErrorText(err));
        return false;
    }
    // readdir returns null both at the end and on an error, and only errno tells them apart, so it
    // is cleared before each call.
    errno = 0;
    while (const dirent *e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) *names << QFile::decodeName(e->d_name);
        errno = 0;
    }
    const int err = errno;
    ::closedir(dir);
    if (err != 0) {
        if (error) *error = QStringLiteral("A(z) %1 mappa nem olvasható: %2").arg(shown(m_path), systemErrorText(err));
        return false;
    }
    names->sort();
    return true;
}

// Opens the file that is there or makes it, without emptying it, so that processes using the same
// name meet at the same file. The lock itself is not taken here.
int FolderHandle::openLockFile(const QString &name, mode_t mode, QString *error) const
{
    return openPlainAt(m_fd, name, filePath(name), O_RDWR | O_CREAT, mode, error);
}

// Brings the folder's own entries to disk, the names made, renamed or removed in it; the contents
// of its files need their own fsync.
bool FolderHandle::sync() const { return m_fd >= 0 && ::fsync(m_fd) == 0; }

bool FolderHandle::syncEntry(const QString &name) const
{
    if (m_fd < 0 || !plainName(name)) return false;
    int fd;
    // fsync does not work on an O_PATH descriptor, so the entry is opened for reading; one that
    // may not be read gives false.
    do fd = ::openat(m_fd, QFile::encodeName(name).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    struct stat st;
    const bool ok = ::fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) && ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Tries a real open for writing instead of judging by the mode bits, so a read-only file system
// counts too. Nothing is written or cut off. A closed handle, an absent entry and anything but a
// plain file count as refused.
bool FolderHandle::writeRefused(const QString &name) const
{
    if (m_fd < 0 || !plainName(name)) return true;
    int fd;
    do fd = ::openat(m_fd, QFile::encodeName(name).constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return true;
    struct stat st;
    const bool plain = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return !plain;
}

// `pattern` must end in XXXXXX, which is replaced by random characters: /tmp/workXXXXXX may become
// /tmp/workQ7d0kZ. mkdirat never takes an existing entry, so the path returned is that of a new
// folder; empty on failure.
QString makeNewFolder(const QString &pattern, mode_t mode, QString *error)
{
    FolderHandle folder;
    QString name;
    if (!openParent(pattern, folder, &name, error)) return {};
    if (!name.endsWith(QStringLiteral("XXXXXX"))) {
        if (error) *error = badName(pattern);
        return {};
    }
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    int err = EEXIST;
    // Only a name already taken is worth another try; any other error ends the loop. `err` starts
    // as EEXIST so that the first round runs.
    for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
        QString tried = name.chopped(6);
        // `letters` has 26 + 26 + 10 = 62 characters, so the index runs from 0 to 61 and does not
        // reach the closing zero.
        for (int i = 0; i < 6; ++i) tried += QLatin1Char(letters[QRandomGenerator::global()->bounded(62)]);
        if (::mkdirat(folder.fd(), QFile::encodeName(tried).constData(), mode) == 0) {
            // The mode exactly, whatever the file-creation mask: the new entry is a folder
            // (mkdirat follows nothing), reached by its handle.
            const int fd = openFolderAt(folder.fd(), QFile::encodeName(tried), false);
            if (fd >= 0) {
                ::fchmod(fd, mode);
                ::close(fd);
            }
            return folder.filePath(tried);
        }
        err = errno;
    }
    if (error)
        *error = QStringLiteral("A(z) %1 mappában nem hozható létre átmeneti könyvtár: %2").arg(shown(folder.path()), systemErrorText(err));
    return {};
}

// An existing file keeps its contents: without `append` writing starts over them at position 0,
// with it each write goes to the end. `mode` counts only for a file made here and, unlike in
// createFile, the file-creation mask applies to it. The caller closes the descriptor.
int openFileToWrite(const FolderHandle &folder, const QString &name, mode_t mode, QString *error, bool append)
{
    const int fd = openPlainAt(folder.fd(), name, folder.filePath(name), O_RDWR | O_CREAT | (append ? O_APPEND : 0), mode, error);
    if (fd < 0) return -1;
    const int status = ::fcntl(fd, F_GETFL);
    if (status != -1) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

// True also when the folder or its parent is not there; a folder with contents is left whole and
// gives false.
bool removeEmptyFolder(const QString &path, QString *error)
{
    FolderHandle folder;
    QString name;
    bool gone = false;
    if (!openParentToRemove(path, folder, &name, error, &gone)) return gone;
    return folder.removeFolder(name, error);
}

// Tried as a folder first. A file makes that open fail and is then synced through its parent's
// handle; `folder` can be used again because open lets go of what it held.
bool syncPath(const QString &path)
{
    FolderHandle folder;
    if (folder.open(path, false, nullptr)) return folder.sync();
    QString name;
    return openParent(path, folder, &name, nullptr) && folder.syncEntry(name);
}

} // namespace mv
