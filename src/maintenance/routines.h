#pragma once
// Small routines of the maintenance utility: safe file names for backups, the Hungarian
// accent folding, private work folders, version values, starting programs, and the one check
// every archive entry name passes before anything is written for it.
//
// API summary
//   QString MakeSafeFileName(text, addDate, addTime, mode, now = current time)
//   QChar   FoldHungarianAccent(ch)
//   QString WithSlash(folder)                 the folder ending in '/' (an empty one stays empty)
//   QString TypedFolder(text)                 a folder the user typed or a setting holds: trimmed,
//                                             ending in one '/' (a blank one empty)
//   QString RestoreHint()                     the advice shown after a failed restore
//   QString CreateTempWorkFolder(name)        private folder under the temp folder, ends in '/'
//   bool    RemoveFolderFiles(folder)         plain files deleted, then the folder if empty
//   QString ReadVersionInfoValue(file, key)   one value of a program file's version block
//   qint64  RunProgramFile(file, parameters)  started detached; its process id, -1 on failure
//   QString GetComputerNameText()             the machine's host name
//   QString GetWindowsFolder()                the machine-local settings folder, ends in '/'
//   bool    ArchiveEntryTarget(name, root, machineFolder, &target, &error)
//                                             where an archive entry may be written, or why not
#include <QChar>
#include <QDateTime>
#include <QString>

#include <sys/types.h>

// Mode of MakeSafeFileName: what becomes of the Hungarian accented letters.
enum SafeNameMode {
    SafeNameKeepAccents = 0,   // kept as they are
    SafeNameDropAccents = 1,   // dropped
    SafeNameFoldAccents = 2,   // replaced by their plain letter
    SafeNameAsIs = 3           // the text only trimmed, every character kept
};

// A file name made of `text`: blanks removed, only ASCII letters, digits, "_" and (by `mode`)
// the Hungarian accented letters kept; "_yyyymmdd" appended with `addDate`, "_hhnn" with
// `addTime`, taken from `now` (the current time when invalid).
QString MakeSafeFileName(const QString &text, bool addDate, bool addTime, int mode,
                         const QDateTime &now = QDateTime());

// `folder` ending in '/'; an empty folder stays empty.
QString WithSlash(const QString &folder);
// A folder the user typed or a setting holds: trimmed, its trailing slashes made one ("/"
// stays "/"); a blank one empty.
QString TypedFolder(const QString &text);
// The advice a failed restore or backup analysis ends with.
QString RestoreHint();

// The plain letter of a Hungarian accented letter (Á -> A, ő -> o, ...); any other character
// unchanged.
QChar FoldHungarianAccent(QChar ch);
// Whether `ch` is one of the Hungarian accented letters FoldHungarianAccent changes.
bool IsHungarianAccent(QChar ch);

// A new work folder of this user under the system's temporary folder, its name beginning with
// `name` and ending in a random part (only the user may enter it, so no other local user can
// plant files or links in it). The path ends in '/'; empty when it cannot be made.
QString CreateTempWorkFolder(const QString &name);

// The lock a run holds in its work folder while it uses it (mv::UserLock, freed by its death).
QString TempWorkFolderLock(const QString &folder);
// Removes this user's work folders of `name` (made by CreateTempWorkFolder) that a run killed
// before its end left behind: a folder whose lock a live run holds stays, and so does a
// folder without a lock younger than ten minutes (its run may be about to take it).
void RemoveStaleTempWorkFolders(const QString &name);

// Deletes the plain files of `folder` (hidden ones and subfolders stay), then removes the
// folder, which succeeds only when it is then empty. Whether the folder was removed; false for
// an empty path and the file system root.
bool RemoveFolderFiles(const QString &folder);

// The read, write and run bits of the entry at `path` (a link itself, not followed): what a
// copy of a file keeps, or a replaced folder takes back; never a setuid, setgid or sticky bit.
// A new file's when nothing can be looked at.
mode_t ModeBitsOf(const QString &path);

// The value named `key` (compared without case) of the version block of `fileName`; empty when
// the file, the block or the key is missing.
QString ReadVersionInfoValue(const QString &fileName, const QString &key);

// Starts `fileName` detached with `parameters` (split at blanks) in its own folder. Its
// process id, or -1 when the file does not exist or cannot be started.
qint64 RunProgramFile(const QString &fileName, const QString &parameters);

// The computer's host name; empty when it cannot be read.
QString GetComputerNameText();
// The folder of the machine-local settings (what the "{win}" marker of archives stands for),
// with one trailing '/'.
QString GetWindowsFolder();

// The one machine-local file an archive may name with the "{win}" marker.
QString MachineSettingsEntryName();   // "{win}\MirovanGepConfig.cfg"

// Where the archive entry `name` is written when extracted under `root` (a folder path
// ending in '/'). Names use "\" or "/" between parts. Refused (false, `error` says why):
// an empty name, an absolute name, a drive letter, a part that is "..", a control character,
// or a target outside `root`. A name with the "{win}" marker (any case) is accepted only as
// the machine settings file and then targets `machineFolder` + "MirovanGepConfig.cfg".
bool ArchiveEntryTarget(const QString &name, const QString &root, const QString &machineFolder,
                        QString *target, QString *error = nullptr);
// The entry name normalised to "/" separators (no check).
QString NormalizedEntryName(const QString &name);
