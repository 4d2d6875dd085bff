#pragma once
// Opening files that lie in folders other people and programs can write to: the company
// folders, the saved lists, the report parameters, INI files, exchange files, documents and
// letters. Whatever stands there in place of the file (a pipe, a device, a folder, a socket, a
// link), the program neither waits on it nor reads through it: the open never blocks, what it
// found is checked on the open handle itself, and anything but a plain file is refused at once
// with a message that says what was found and where.
#include <QFile>
#include <QString>

class QLockFile;
class QSaveFile;

namespace mv {

// What stands at a path, the entry itself (a link is not followed).
enum class EntryKind { Missing, File, Link, Folder, Fifo, Device, Socket, Other };

EntryKind entryKind(const QString &path);
// The Hungarian noun for what was found ("mappa", "csővezeték (FIFO)", ...).
QString entryKindText(EntryKind kind);
// "A(z) <path> helyén <kind> áll, nem fájl."
QString notAFileText(const QString &path, EntryKind kind);
// "A(z) <path> helyén <kind> áll, nem mappa."
QString notAFolderText(const QString &path, EntryKind kind);

struct UserFileOptions {
    // A link (even a dangling one) is refused rather than followed.
    bool refuseLinks = false;
    // A larger file is refused before a byte is read (0: no limit).
    qint64 maxSize = 0;
    // Opened for reading and writing (the file must exist).
    bool readWrite = false;
    // With readWrite: a missing file is created.
    bool create = false;
    // Opened for appending, a missing file created (a log): a pipe without a reader, a
    // folder or a device there is refused as for reading.
    bool append = false;
};

struct UserFileResult {
    bool ok = false;
    // What stood there: File also for a plain file that could not be opened or is too large.
    EntryKind found = EntryKind::Missing;
    bool tooLarge = false;
    QString error;  // names the path
};

// Opens `path` into `file` (read-only unless asked): the open does not wait on a pipe or a
// device, and only a plain file is handed back, its handle set to blocking reads again.
UserFileResult openUserFile(QFile &file, const QString &path, const UserFileOptions &options = {});
// The whole content of the file so opened.
UserFileResult readUserFile(const QString &path, QByteArray *data, const UserFileOptions &options = {});

// Whether a write may replace what stands at `path`: nothing, or a plain file (a link only
// when links are not refused, and only one that leads to a plain file or nowhere). Otherwise
// false, and `error` says what is there.
bool replaceableEntry(const QString &path, bool refuseLinks, QString *error = nullptr, EntryKind *found = nullptr);

// QLockFile::tryLock for a lock file in a shared folder: a lock file that is anything but a
// plain file (a pipe would block the lock's staleness check forever) is refused at once.
// False with `error` naming the lock file, or the file it guards (`lockedFile`) when another
// program holds the lock for longer than `timeoutMs`.
bool tryLockUserFile(QLockFile &lock, const QString &lockPath, const QString &lockedFile, int timeoutMs,
                     QString *error = nullptr);

// The data root, whose folders a save never reaches through a link (the program's context sets
// it; without one only the file's own place is looked at).
void setDataRootProvider(QString (*provider)());

// Whether a save may pass through folders that are links: only the saved lists' folder may be
// one (kept elsewhere on purpose); every other folder between the data root and the file is a
// real folder of the root.
enum class SaveFolders { Real, MayBeLinked };

// Why a file may not be written at `path` now, empty when it may: a link (even a dangling one)
// or anything but a plain file in the file's place, or, when the file lies in the data root, a
// link or anything but a folder in place of one of the folders between the root and the file.
// The folders are walked from the root one by one without following a link (openat with
// O_NOFOLLOW), and the file's place is looked at in the last of them. The text names the path
// and what stands there.
QString savePlaceProblem(const QString &path, SaveFolders folders = SaveFolders::Real);

// Opens `out` (its file name set) for writing after savePlaceProblem found nothing in the way:
// QSaveFile itself follows a link to its target and makes its temporary copy there. False with
// out.errorString() naming what stands in the way, or the open's own error.
bool openSaveFile(QSaveFile &out, SaveFolders folders = SaveFolders::Real);

// Takes a file written through QSaveFile in only when every byte of it reached the disk and
// nothing stands in its way now. Qt's own commit() takes the file in even when writing out its
// last buffered bytes fails (a full disk), leaving a short or empty file under the name; here
// that write is checked first, and a failed one leaves the file uncommitted (dropped with
// `out`), its error and errno kept for the caller's message. Then the place is looked at again
// (savePlaceProblem): a link swapped in for the file or a folder on its way since the open
// drops the copy, out.errorString() naming it, and nothing is written through it.
bool commitSaveFile(QSaveFile &out, SaveFolders folders = SaveFolders::Real);

} // namespace mv
