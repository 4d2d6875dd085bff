#pragma once
// Work on the files of one folder through a handle of the folder, never through a path looked
// at first and used afterwards. A folder in the data root is reached from the root one folder
// at a time, each opened without following a link, so everything done through the handle
// (create, open, rename, remove, permissions) happens beneath the root whatever another user
// puts in the way meanwhile: a link planted in place of a folder stops the walk, a link or
// anything else at a file's name is refused by the open itself (no link followed, no wait on a
// pipe), and a rename or a remove acts on the entry in this folder, never on what a link leads
// to.
#include "platform/userfile.h"

#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <sys/types.h>

namespace mv {

class FolderHandle {
public:
    FolderHandle() = default;
    ~FolderHandle();
    FolderHandle(const FolderHandle &) = delete;
    FolderHandle &operator=(const FolderHandle &) = delete;

    // Opens `folder`. When it lies in the data root (setDataRootProvider), the folders below
    // the root are entered without following a link (the root itself may be reached through
    // one: where the program was put); with `create` a missing folder on the way is made.
    // Outside the root the folder is the user's own choice of place and is opened as given
    // (made with its parents when `create`). False with `error` naming the folder and what
    // stands there, and `stopped` (when given) saying what stood where the walk stopped:
    // Missing for a folder that does not exist, Folder for one that could not be opened,
    // otherwise what stands in place of the folder.
    bool open(const QString &folder, bool create, QString *error, EntryKind *stopped = nullptr);
    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    // The folder's path, without a trailing slash.
    QString path() const { return m_path; }
    QString filePath(const QString &name) const { return m_path + u'/' + name; }

    // What stands at `name` in the folder (a link is not followed).
    EntryKind kindOf(const QString &name) const;
    // Nothing, or a plain file: true. Otherwise false with `error` naming what stands there.
    bool replaceable(const QString &name, QString *error) const;

    // Creates the file `name`, which must not exist (nothing may stand there: a link, a pipe or
    // a file another user put there is refused), opened for reading and writing with `mode`.
    // -1 with `error` naming the file and what stands there.
    int createFile(const QString &name, mode_t mode, QString *error) const;
    // Opens the plain file `name` for reading (no link followed, no wait); -1 with `error`.
    int openFile(const QString &name, QString *error) const;
    // Whether the entry `name` is still the file open as `fd` (nothing was swapped in).
    bool stillNamed(const QString &name, int fd) const;
    // Gives the file open as `fd` the name `to` in the folder (which must be free), by the open
    // file itself, not by a name that may have been swapped meanwhile. False with `error` when
    // something stands at `to`; `unsupported` is set when the system cannot link an open file
    // (no /proc), and the caller renames its work name instead. A written file that has no
    // name left (whatever was put at its work name `workName` took its place) is refused with
    // `error` saying what stands at the work name now; renaming the work name would take that
    // in as the written file.
    bool linkOpenFile(int fd, const QString &to, QString *error, bool *unsupported, const QString &workName = QString()) const;
    // What stands now at `workName`, the work name of a written file that lost it meanwhile:
    // nothing, another file, or what else (a link, a pipe...), naming it. `standsAt`: where
    // what took its place was moved to since (the work name itself when empty).
    QString takenWorkText(const QString &workName, const QString &standsAt = QString()) const;
    // Renames the entry `from` to `to` within the folder (replacing a plain file at `to`).
    bool rename(const QString &from, const QString &to, QString *error) const;
    // Removes the entry `name` (a plain file, or a link as a link); nothing there is no error.
    bool remove(const QString &name, QString *error) const;
    // Opens `folder` as given, a link on the whole way followed (a folder outside the data root,
    // such as this user's private work folder); the names of files in it are still never followed.
    bool openAsGiven(const QString &folder, QString *error);
    // Whether `other` is open on this very folder (same device and inode).
    bool sameFolder(const FolderHandle &other) const;

    // Opens the folder `name` of `parent` as this handle, the entry itself (a link there is
    // refused, not followed); with `create` a missing one is made. False with `error`.
    bool openIn(const FolderHandle &parent, const QString &name, bool create, QString *error);
    // Makes the folder `name` with `mode` (less the file-creation mask); anything standing there
    // already, even a folder, refuses it: the new folder is this call's alone.
    bool makeFolder(const QString &name, mode_t mode, QString *error) const;
    // Removes the empty folder `name` (a link there is refused); nothing there is no error.
    bool removeFolder(const QString &name, QString *error) const;
    // Removes the folder `name` with everything in it, each entry through its own folder's
    // handle, a link inside removed as a link. A folder of the running user that may not be
    // entered or written is opened up for the removal. With `held` (a handle the caller opened
    // on the folder by openIn and checked) the entries emptied are those of that very folder,
    // and the name goes only while it still is that folder. Nothing there is no error.
    bool removeTree(const QString &name, QString *error, const FolderHandle *held = nullptr) const;
    // The entry `name` itself held open (a link as the link, nothing read or written through
    // it), so that what the caller proves of it (fstat) is what it then acts on; -1 when
    // nothing stands there. The caller closes it.
    int holdEntry(const QString &name) const;
    // Renames `from` to `to` only while `from` is the entry open as `held` (holdEntry, or a
    // folder opened by openIn), and keeps the new name only when it is that entry (without
    // `replace`, anything swapped in between is put back under `from`). Without `replace`
    // anything standing at `to` refuses the rename; with it a plain file or an empty folder
    // there is replaced. False with `error` naming what stood in the way.
    bool renameHeld(int held, const QString &from, const QString &to, QString *error, bool replace = false) const;
    // Removes the file or link `name` only while it is the entry open as `held`.
    bool removeHeld(int held, const QString &name, QString *error) const;
    // The entry `name` itself (a link not followed): false when nothing stands there.
    bool statOf(const QString &name, struct stat *st) const;
    // The names of the entries of this very folder (read from the handle, not by its path), in
    // order, without "." and "..". False with `error` naming the folder when it cannot be read.
    bool entryNames(QStringList *names, QString *error) const;
    // Opens the lock file `name` for reading and writing, made with `mode` when missing: no
    // link followed, no wait on a pipe, and only a plain file is handed back. -1 with `error`.
    int openLockFile(const QString &name, mode_t mode, QString *error) const;
    // Makes what was written into the folder (its entries) durable.
    bool sync() const;
    // Makes the file or folder `name` durable (a link or anything else there is not opened).
    bool syncEntry(const QString &name) const;
    // Whether the file `name` cannot be opened for writing now: a program running from it (the
    // system refuses that), no right to write it, or anything but a plain file there. Opened
    // without truncating, no link followed, no wait, and closed at once: nothing changes.
    bool writeRefused(const QString &name) const;

private:
    int m_fd = -1;
    QString m_path;
};

// Brings a finished file written elsewhere (a library that writes by name writes into a private
// folder of the program's) to `target`: copied into a new work file beside the target through
// the target folder's handle, synced, given `mode` and renamed over the target, which must be
// missing or a plain file. False with `error` naming the file and what stands in the way; then
// the target is as it was and no work file is left.
bool bringInFile(const QString &source, const QString &target, mode_t mode, QString *error);
// The same from a plain file already open as `source` (opened through its own folder's handle,
// FolderHandle::openFile), read from where it stands and left open.
bool bringInFile(int source, const QString &target, mode_t mode, QString *error);

// Work on one entry named by its path, through the handle of the folder it stands in (opened
// as FolderHandle::open opens it: beneath the data root no link is followed on the way). The
// entry's own name is acted on, never what a link standing there leads to. Each is false with
// `error` naming the path and why (in Hungarian); nothing is changed then.

// Renames `from` to `to`; their folders may differ (both on one file system). With `replace`
// an entry of the same kind at `to` is replaced (a file a file, an empty folder a folder);
// without it anything standing at `to` refuses the rename.
bool renamePath(const QString &from, const QString &to, QString *error, bool replace = true);
// Removes the file or link at `path` (a link as a link); a missing one is no error, a folder
// there is refused (removeFolderTree removes folders).
bool removePath(const QString &path, QString *error);
// Removes the folder at `path` with everything in it, each entry through the handle of its
// own folder: a link inside is removed as a link, never followed; a missing folder is no
// error. A link at `path` itself is removed as a link.
bool removeFolderTree(const QString &path, QString *error);
// Reads the plain file at `path` whole (at most MaxTextFileSize bytes), its folder reached as
// FolderHandle::open reaches it: beneath the data root no link is followed on the way, and a
// link, a pipe, a device or a folder at the file's own name is refused at once, by name.
bool readFileBeneathRoot(const QString &path, QByteArray *data, QString *error);
// Makes the folder `path` with the folders missing on its way (as FolderHandle::open with
// `create`); an existing folder is no error, anything else standing there is refused.
bool makeFolderPath(const QString &path, QString *error);
// Gives the file or folder at `path` the permission bits `mode`; a link, a pipe or a device
// there is refused, not followed.
bool setPathMode(const QString &path, mode_t mode, QString *error);

// Why nothing may be put at `path` where `kind` stands: a file already there, or what else
// stands in the place of a file ("A(z) … helyén … áll, nem fájl.").
QString occupiedText(const QString &path, EntryKind kind);

// The permissions a new file of the program gets (0666 less the file-creation mask).
mode_t newFileMode();

// Removes the empty folder at `path`; a missing one is no error, anything else there (a link,
// a file, a folder with entries) is refused and kept.
bool removeEmptyFolder(const QString &path, QString *error);
// Makes the file or folder at `path` durable (fsync), reached as FolderHandle::open reaches
// its folder; a link, a pipe or a device there is not opened. False when it could not be done.
bool syncPath(const QString &path);

// Makes a new folder of `mode` from `pattern`, a path whose name ends in "XXXXXX": those six
// are replaced by letters and digits so that the name is free (nothing standing anywhere is
// taken over), through the handle of the folder it is made in. Its path, or empty with `error`.
QString makeNewFolder(const QString &pattern, mode_t mode, QString *error);

// Opens the plain file `name` in `folder` for reading and writing (with `append` every write
// goes to its end, as a log's lines), made new with `mode` when nothing stands there: no link
// followed, no wait on a pipe, anything but a plain file refused. -1 with `error` naming the
// file and what stands there.
int openFileToWrite(const FolderHandle &folder, const QString &name, mode_t mode, QString *error, bool append = false);


} // namespace mv
