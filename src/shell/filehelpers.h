#pragma once
// File and system helpers shared by the programs: copying, "in use" tests, private temporary
// folders, folder clean-up and the login name.
#include "platform/userfile.h"
#include <QString>

#include <memory>

// Copies `source` to `dest` when `overwrite` is set or `dest` does not exist. The copy is
// written beside `dest` and put in place only when complete, and takes the source's
// permissions. True also when nothing was copied because `dest` exists; false on any error.
bool CopyFileTo(const QString &source, const QString &dest, bool overwrite);

// Whether another program is using `fileName`. False when the file does not exist. True when:
// - the file cannot be opened for writing (a program file that is running cannot, and neither
//   can a file the user may not change), or
// - a live process holds the file's in-use lock (InUseLockPath), which a program holds on its
//   own program file for as long as it runs (ProgramInUseLock).
bool IsFileInUse(const QString &fileName);

// The lock file that marks `fileName` as in use: the same name with ".lock" appended.
QString InUseLockPath(const QString &fileName);

// Held by a running program on its own program file, so that IsFileInUse reports the file
// in use (the main program then leaves a waiting update of the maintenance utility alone).
// A lock left by a crashed process counts as free.
class ProgramInUseLock {
public:
    explicit ProgramInUseLock(const QString &programFile);
    bool isLocked() const { return m_locked; }
private:
    mv::UserLock m_lock;
    bool m_locked = false;
};

// A new private folder (only the user may enter it, name not predictable) under `parent`,
// created with missing parents; its path ends in '/'. Empty when it cannot be created.
QString CreateRandomSubfolder(const QString &parent);
// The same under the system's temporary folder.
QString CreateTempSubfolder();
// The same under the program's own folder in the system's temporary folder ("Mirovan/"):
// the private working folder of one database session.
QString CreatePrivateTempFolder();

// Deletes the plain files of `path` (hidden ones stay); with `recursive` also the plain files of
// each subfolder and then that subfolder when it is empty (deeper levels are not entered).
// Symbolic links are removed as links, never followed. The result is true when `keepFolder`
// is set, otherwise whether `path` itself could be removed. An empty path or the file system
// root gives false.
bool DeleteDirectory(const QString &path, bool recursive, bool keepFolder);

// The operating-system login name of the user running the program (at most 100 characters).
QString GetWindowsUserName();

// The SHA-256 of a file's contents as lower-case hex; empty when it cannot be read.
QString FileSha256(const QString &fileName);
