#pragma once
// Opening files that lie in folders other people and programs can write to: the company
// folders, the saved lists, the report parameters, INI files, exchange files, documents and
// letters. Whatever stands there in place of the file (a pipe, a device, a folder, a socket, a
// link), the program neither waits on it nor reads through it: the open never blocks, what it
// found is checked on the open handle itself, and anything but a plain file is refused at once
// with a message that says what was found and where.
#include <QFile>
#include <QString>

#include <memory>

namespace mv {

class FolderHandle;

// What stands at a path, the entry itself (a link is not followed).
enum class EntryKind { Missing, File, Link, Folder, Fifo, Device, Socket, Other };

EntryKind entryKind(const QString &path);
// What a file of the mode `mode` (st_mode of a stat) is.
EntryKind entryKindOfMode(unsigned mode);
// The Hungarian noun for what was found ("mappa", "csővezeték (FIFO)", ...).
QString entryKindText(EntryKind kind);
// "A(z) <path> helyén <kind> áll, nem fájl."
QString notAFileText(const QString &path, EntryKind kind);
// "A(z) <path> helyén <kind> áll, nem mappa."
QString notAFolderText(const QString &path, EntryKind kind);

// What a file is read as; the opener bounds its size from it, so that a huge file put in its
// place is refused before a byte is read.
enum class UserFileKind {
    Streamed,   // read piece by piece (a copy, a hash, an archive's volumes): no bound to openUserFile
    Text,       // read whole (settings, lists, definitions, XML, journals, logs): MaxTextFileSize
    Program,    // a program file searched for its version block: MaxProgramFileSize
};
inline constexpr qint64 MaxTextFileSize = 32 * 1024 * 1024;
inline constexpr qint64 MaxProgramFileSize = 256 * 1024 * 1024;

struct UserFileOptions {
    // Sets the size bound where maxSize does not; readUserFile reads a Streamed file as Text.
    UserFileKind kind = UserFileKind::Streamed;
    // A link (even a dangling one) is refused rather than followed.
    bool refuseLinks = false;
    // A larger file is refused before a byte is read (0: the bound of `kind`).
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
// The whole content of the file so opened: never without a bound (MaxTextFileSize unless the
// options set another).
UserFileResult readUserFile(const QString &path, QByteArray *data, const UserFileOptions &options = {});

// Whether a write may replace what stands at `path`: nothing, or a plain file (a link only
// when links are not refused, and only one that leads to a plain file or nowhere). Otherwise
// false, and `error` says what is there.
bool replaceableEntry(const QString &path, bool refuseLinks, QString *error = nullptr, EntryKind *found = nullptr);

// The largest lock file taken: the program writes only its process number into one.
inline constexpr qint64 MaxLockFileSize = 4096;

// A lock file in a folder others write to (the data root, a company folder, the temporary
// folder), the one way the program takes one. It is held by an operating-system lock on the
// open file, which the system drops when the holder ends however it ends, so a lock left by a
// crashed program is free at once. Its folder is reached as every folder of the data root is
// (FolderHandle::open: beneath the root no link is followed on the way), and the file is opened
// in that folder's handle without following a link and without waiting (a pipe in its place
// never holds the program); it is taken only when the open handle is a plain file of at most
// MaxLockFileSize bytes, and its content is never read. Anything else in place of the file or
// of a folder on its way is refused at once, by name, and nothing is made through it. The file
// goes, from the folder it was taken in, when the lock is let go.
class UserLock {
public:
    enum class Error { None, Held, NotAPlainFile, TooLarge, CannotCreate };

    explicit UserLock(const QString &path = QString());
    ~UserLock();
    UserLock(const UserLock &) = delete;
    UserLock &operator=(const UserLock &) = delete;

    QString fileName() const { return m_path; }
    // Lets go of a lock held and names another lock file.
    void setFileName(const QString &path);
    // Takes the lock, trying again while another process holds it, for up to `timeoutMs`.
    bool tryLock(int timeoutMs = 0);
    void unlock();
    bool isLocked() const { return m_fd >= 0; }
    Error error() const { return m_error; }
    // Why the last tryLock failed, naming the lock file; empty after a success.
    QString errorString() const { return m_errorText; }

    // Whether a live process holds the lock at `path`, without taking it or making anything:
    // None when it is free or there is none (nor its folder); anything but a small plain file
    // in its place, or a folder on its way, is refused as by tryLock (`why` names it).
    static Error probe(const QString &path, QString *why = nullptr);

private:
    QString m_path;
    std::unique_ptr<FolderHandle> m_folder;   // the folder the lock was taken in, while held
    int m_fd = -1;
    Error m_error = Error::None;
    QString m_errorText;
};

// UserLock::tryLock with the refusal worded for the file the lock guards: false with `error`
// naming the lock file when something else stands in its place, or the file it guards
// (`lockedFile`) when another program holds the lock for longer than `timeoutMs`.
bool tryLockUserFile(UserLock &lock, const QString &lockPath, const QString &lockedFile, int timeoutMs,
                     QString *error = nullptr);

// The data root, whose folders a save never reaches through a link (the program's context sets
// it; without one only the file's own place is looked at).
void setDataRootProvider(QString (*provider)());
// The data root so provided; empty without a provider.
QString providedDataRoot();
// The data root, clean and absolute, when `path` (clean and absolute) is the root or lies
// beneath it; empty otherwise (no root provided, or the root is "/"). Beneath the root no file
// is read or written, and no folder entered, through a link.
QString dataRootHolding(const QString &path);

// Why a file may not be written at `path` now, empty when it may: a link (even a dangling one)
// or anything but a plain file in the file's place, or, when the file lies in the data root, a
// link or anything but a folder in place of one of the folders between the root and the file.
// The folders are walked from the root one by one without following a link (openat with
// O_NOFOLLOW), and the file's place is looked at in the last of them. The text names the path
// and what stands there.
QString savePlaceProblem(const QString &path);

} // namespace mv
