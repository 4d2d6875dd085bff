#include "data/storage/sqlitefiles.h"

#include "platform/folderhandle.h"
#include "platform/userfile.h"
#include "platform/username.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mvdata {

namespace {

// SQLite's own default layer, under the program's.
sqlite3_vfs *g_base = nullptr;
sqlite3_vfs g_checked{};
// Where, in a database file's memory, the program keeps its name: past SQLite's own record.
std::size_t g_nameOffset = 0;

thread_local QString t_refusal;

void refuse(const char *name, mv::EntryKind kind)
{
    t_refusal = mv::notAFileText(QFile::decodeName(name), kind);
}

// What stands at `name`, the entry itself; Missing when nothing (or nothing that can be seen).
mv::EntryKind kindAt(const char *name, struct stat *st)
{
    if (::lstat(name, st) != 0) return mv::EntryKind::Missing;
    return mv::entryKindOfMode(st->st_mode);
}

// Opens the file `name` through the handle of its folder, reached as every folder of the data
// root is (no link followed on the way), never following a link at the name itself and never
// waiting on a pipe: whatever another user puts in place of the file or of a folder on its way
// is met as what it is, not as what it leads to. -1 with errno; a folder that could not be
// reached leaves its refusal (naming it and what stands there) for the user's error.
int openBeneath(const char *name, int flags, mode_t mode)
{
    const QString path = QFile::decodeName(name);
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString folder = slash > 0 ? path.left(slash) : slash == 0 ? QStringLiteral("/") : QDir::currentPath();
    const QByteArray base = QFile::encodeName(path.mid(slash + 1));
    mv::FolderHandle handle;
    QString why;
    if (base.isEmpty() || !handle.open(folder, false, &why)) {
        const int error = errno;
        if (!why.isEmpty()) t_refusal = why;
        errno = error ? error : ENOENT;
        return -1;
    }
    int fd;
    do fd = ::openat(handle.fd(), base.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// What the refused open of `name` met there, when it was something else than a plain file
// (a link, a pipe, a folder, a device): the refusal kept for the user's error.
void refuseWhatStands(const char *name)
{
    const int error = errno;
    struct stat st{};
    const mv::EntryKind kind = kindAt(name, &st);
    if (kind != mv::EntryKind::Missing && kind != mv::EntryKind::File) refuse(name, kind);
    errno = error;
}

// The file descriptor the layer's last open made anew (O_EXCL) on this thread, -1 when that open
// found the file standing. SQLite gives a file the database's mode and, run as the superuser,
// its owner right after opening it: only a file made by that very open is given, since one that
// stood before may be held open by whoever made it, who would keep writing through his handle.
thread_local int t_madeFd = -1;

// Opens `name` as openBeneath does; with O_CREAT the file is made with O_EXCL where it does not
// stand yet and `*made` tells whether this open made it.
int openOrMake(const char *name, int flags, mode_t mode, bool *made)
{
    *made = false;
    if (!(flags & O_CREAT) || (flags & O_EXCL)) {
        const int fd = openBeneath(name, flags, mode);
        *made = fd >= 0 && (flags & O_CREAT);
        return fd;
    }
    // Made, or opened as it stands; a file removed between the two is tried again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        int fd = openBeneath(name, flags | O_EXCL, mode);
        if (fd >= 0) {
            *made = true;
            return fd;
        }
        if (errno != EEXIST) return -1;
        fd = openBeneath(name, flags & ~O_CREAT, mode);
        if (fd >= 0 || errno != ENOENT) return fd;
    }
    errno = EEXIST;
    return -1;
}

// The database a companion `name` (its journal, log or log index) belongs to: the name without
// the suffix SQLite gives it.
QByteArray databaseOfCompanion(const char *name, const char *suffix)
{
    const QByteArray text(name);
    return text.endsWith(suffix) ? text.chopped(qsizetype(std::strlen(suffix))) : QByteArray();
}

bool mayUseCompanion(const struct stat &companion, const char *databaseName);
void refuseCompanionOf(const char *name, const struct stat &companion, const char *databaseName);

// Set while SQLite's own layer opens a database file: its name may end as a companion's does.
thread_local bool t_openingDatabase = false;

// The open SQLite's own layer makes of the database file, the log's index and the folders it
// syncs: through openBeneath, a plain file (or, read-only, a folder) taken, anything else
// refused. The system's null device is what SQLite opens in place of a standard handle, and
// its random source is what it seeds its random numbers from: both are the system's own.
// The log's index is taken only as a log is (mayUseCompanion).
int checkedSystemOpen(const char *name, int flags, int mode)
{
    t_madeFd = -1;
    if (std::strcmp(name, "/dev/null") == 0) return openBeneath(name, flags, mode_t(mode));
    if (std::strcmp(name, "/dev/urandom") == 0 && (flags & O_ACCMODE) == O_RDONLY && !(flags & O_CREAT)) {
        const int fd = ::open(name, O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
        struct stat st{};
        if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode)) return fd;
        if (fd >= 0) ::close(fd);
        errno = ENODEV;
        return -1;
    }
    const bool index = !t_openingDatabase && !databaseOfCompanion(name, "-shm").isEmpty();
    // The folder opened to sync a new file's name: SQLite goes on when it cannot be, so its
    // refusal is nobody's reason and is not kept.
    const bool folderSync = !t_openingDatabase && !index && (flags & O_ACCMODE) == O_RDONLY && !(flags & O_CREAT);
    bool made = false;
    int fd = openOrMake(name, flags, mode_t(mode), &made);
    if (fd < 0) {
        if (!folderSync && (errno == ELOOP || errno == ENXIO || errno == EISDIR || errno == ENODEV || errno == ENOTDIR))
            refuseWhatStands(name);
        return -1;
    }
    struct stat st{};
    const bool fine = ::fstat(fd, &st) == 0
                      && (S_ISREG(st.st_mode) || (S_ISDIR(st.st_mode) && (flags & O_ACCMODE) == O_RDONLY));
    if (!fine) {
        if (!folderSync) refuse(name, mv::entryKindOfMode(st.st_mode));
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    if (index && !made && !mayUseCompanion(st, databaseOfCompanion(name, "-shm").constData())) {
        refuseCompanionOf(name, st, databaseOfCompanion(name, "-shm").constData());
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status != -1) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    if (made) t_madeFd = fd;
    return fd;
}

// SQLite's change of a file's mode or owner, done only on the file the open just before made.
int checkedSystemFchmod(int fd, mode_t mode)
{
    return fd == t_madeFd ? ::fchmod(fd, mode) : 0;
}
int checkedSystemFchown(int fd, uid_t uid, gid_t gid)
{
    return fd == t_madeFd ? ::fchown(fd, uid, gid) : 0;
}

// The database whose super-journal `name` is, as SQLite names one ("<database>-mj" and hex
// digits, beside it); empty when the name is not of that form.
QByteArray databaseOfSuperJournal(const char *name)
{
    const QByteArray text(name);
    const qsizetype mark = text.lastIndexOf("-mj");
    if (mark <= 0 || mark + 3 == text.size() || text.indexOf('/', mark) >= 0) return {};
    for (qsizetype i = mark + 3; i < text.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return {};
    return text.left(mark);
}

// Whether `name` is one of the files SQLite itself makes and removes: a database's journal,
// log, log index or super-journal, or one of its temporary files.
bool sqliteOwnName(const char *name)
{
    const QByteArray text(name);
    const QByteArray base = text.mid(text.lastIndexOf('/') + 1);
    return base.endsWith("-journal") || base.endsWith("-wal") || base.endsWith("-shm") || base.startsWith("etilqs_")
           || !databaseOfSuperJournal(name).isEmpty();
}

// SQLite's removal of a journal: the entry in its own folder, reached with no link followed,
// and only a file of a name SQLite gives its own files. A journal left in a folder other users
// write to names the super-journal that is removed once the journal was played back; naming
// any other file there would have it removed.
int checkedSystemUnlink(const char *name)
{
    if (!sqliteOwnName(name)) {
        errno = EACCES;
        return -1;
    }
    const QString path = QFile::decodeName(name);
    QString why;
    if (mv::removePath(path, &why)) return 0;
    struct stat st{};
    const bool stands = ::lstat(name, &st) == 0;
    errno = stands ? EACCES : ENOENT;
    // A rollback journal that cannot go fails the write it ends (the log's removal at the close
    // SQLite lets pass): said by name and owner, as another user's journal in a sticky folder is.
    if (stands && !why.isEmpty() && QByteArray(name).endsWith("-journal"))
        t_refusal = QStringLiteral("%1 (a fájl %2 felhasználóé)").arg(why, mv::userNameOf(st.st_uid));
    return -1;
}

// The full name of a database as given (absolute, "." and ".." taken as written), with no link
// resolved: a link at the database's name or in place of its folder is then opened as itself
// (and refused) rather than followed to another user's database, and the journals are named
// beside the name the program gave.
int checkedFullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    const QString given = QFile::decodeName(name);
    const QByteArray full = QFile::encodeName(QDir::cleanPath(QDir::isAbsolutePath(given) ? given : QDir::current().absoluteFilePath(given)));
    if (full.size() >= size) return SQLITE_CANTOPEN;
    std::memcpy(out, full.constData(), size_t(full.size()) + 1);
    return SQLITE_OK;
}

// ---- The journals and the log: plain files the layer opens and serves itself ----------------

struct PlainFile {
    sqlite3_file base;
    int fd;
    const char *name;   // SQLite keeps it valid until the file is closed
    bool syncFolder;    // made by this open: its folder is synced with the file's first sync
};

PlainFile *plain(sqlite3_file *file) { return reinterpret_cast<PlainFile *>(file); }

int plainClose(sqlite3_file *file)
{
    PlainFile *p = plain(file);
    if (p->fd >= 0) ::close(p->fd);
    p->fd = -1;
    return SQLITE_OK;
}

int plainRead(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    char *out = static_cast<char *>(buffer);
    int got = 0;
    while (got < amount) {
        const ssize_t n = ::pread(plain(file)->fd, out + got, size_t(amount - got), off_t(offset + got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return SQLITE_IOERR_READ;
        }
        if (n == 0) break;
        got += int(n);
    }
    if (got == amount) return SQLITE_OK;
    // SQLite reads past a journal's end on purpose and wants zeros there.
    std::memset(out + got, 0, size_t(amount - got));
    return SQLITE_IOERR_SHORT_READ;
}

int plainWrite(sqlite3_file *file, const void *buffer, int amount, sqlite3_int64 offset)
{
    const char *in = static_cast<const char *>(buffer);
    int put = 0;
    while (put < amount) {
        const ssize_t n = ::pwrite(plain(file)->fd, in + put, size_t(amount - put), off_t(offset + put));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno == ENOSPC || errno == EDQUOT ? SQLITE_FULL : SQLITE_IOERR_WRITE;
        }
        if (n == 0) return SQLITE_FULL;
        put += int(n);
    }
    return SQLITE_OK;
}

int plainTruncate(sqlite3_file *file, sqlite3_int64 size)
{
    int rc;
    do rc = ::ftruncate(plain(file)->fd, off_t(size));
    while (rc != 0 && errno == EINTR);
    return rc == 0 ? SQLITE_OK : SQLITE_IOERR_TRUNCATE;
}

int plainSync(sqlite3_file *file, int flags)
{
    PlainFile *p = plain(file);
    const int rc = (flags & SQLITE_SYNC_DATAONLY) ? ::fdatasync(p->fd) : ::fsync(p->fd);
    if (rc != 0) return SQLITE_IOERR_FSYNC;
    if (p->syncFolder) {
        // A new journal's name must survive a power cut as its content does.
        p->syncFolder = false;
        QString folder = QFile::decodeName(p->name);
        const qsizetype slash = folder.lastIndexOf(u'/');
        folder.truncate(slash > 0 ? slash : 1);
        mv::syncPath(folder);
    }
    return SQLITE_OK;
}

int plainFileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    struct stat st{};
    if (::fstat(plain(file)->fd, &st) != 0) return SQLITE_IOERR_FSTAT;
    *size = sqlite3_int64(st.st_size);
    return SQLITE_OK;
}

// SQLite locks the database file, never its journals or its log.
int plainLock(sqlite3_file *, int) { return SQLITE_OK; }
int plainCheckReservedLock(sqlite3_file *, int *result)
{
    *result = 0;
    return SQLITE_OK;
}
int plainFileControl(sqlite3_file *, int, void *) { return SQLITE_NOTFOUND; }
int plainSectorSize(sqlite3_file *) { return 4096; }
// Nothing assumed of the device: SQLite then writes in the safest way.
int plainDeviceCharacteristics(sqlite3_file *) { return 0; }

const sqlite3_io_methods g_plainMethods = {
    1,
    plainClose,
    plainRead,
    plainWrite,
    plainTruncate,
    plainSync,
    plainFileSize,
    plainLock,
    plainLock,
    plainCheckReservedLock,
    plainFileControl,
    plainSectorSize,
    plainDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// The permissions and owner SQLite gives a new journal or log: those of its database, so that
// every user who may write the database may also roll back what another left.
void creationModeOf(const char *name, int flags, mode_t *mode, uid_t *uid, gid_t *gid)
{
    *mode = 0644;
    *uid = ::geteuid();
    *gid = ::getegid();
    if (!(flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL))) return;
    struct stat st{};
    const char *database = sqlite3_filename_database(name);
    if (database && ::stat(database, &st) == 0) {
        *mode = st.st_mode & 0777;
        *uid = st.st_uid;
        *gid = st.st_gid;
    }
}

// Whether the user `uid` belongs to the group `gid`, as his primary group or one he is listed
// in. A user the system does not know belongs to no group: the question fails closed.
bool memberOfGroup(uid_t uid, gid_t gid)
{
    struct passwd entry{};
    struct passwd *found = nullptr;
    QByteArray buffer(16384, '\0');
    if (::getpwuid_r(uid, &entry, buffer.data(), size_t(buffer.size()), &found) != 0 || !found || !found->pw_name)
        return false;
    if (found->pw_gid == gid) return true;
    int count = 64;
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::vector<gid_t> groups(static_cast<size_t>(count));
        const int wanted = count;
        if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) >= 0) {
            groups.resize(size_t(count));
            return std::find(groups.begin(), groups.end(), gid) != groups.end();
        }
        if (count <= wanted) count = wanted * 4;
    }
    return false;
}

// Whether the user `uid` may write the database `database` (its lstat): its owner, a member of
// its group where the group may write it, anyone where everybody may. Only such a user's
// journal or log is as good as a write of his, so only his is written back into the database.
bool mayWriteDatabase(uid_t uid, const struct stat &database)
{
    if (uid == database.st_uid) return true;
    if (database.st_mode & S_IWOTH) return true;
    return (database.st_mode & S_IWGRP) && memberOfGroup(uid, database.st_gid);
}

// Whether a journal, log or log index `companion` (its fstat) that this open did not make may be
// used for the database `databaseName`: only one of the running user or of a user who may write
// the database, empty or not. Whatever another user's holds is written back into the database,
// and an empty one he keeps open he writes into through his own handle while the program's
// connection fills it; a database that cannot be looked at takes only the running user's.
// Whether a companion may be written by someone its owner's right does not cover: a second
// name (a file of the database's owner that another user linked in, which he may still write
// through his own name) or every user's write where the database is not everyone's to write.
bool companionOpenToOthers(const struct stat &companion, const char *databaseName)
{
    if (companion.st_nlink != 1) return true;
    if (!(companion.st_mode & S_IWOTH)) return false;
    struct stat database{};
    return !(databaseName && ::lstat(databaseName, &database) == 0 && S_ISREG(database.st_mode) && (database.st_mode & S_IWOTH));
}

bool mayUseCompanion(const struct stat &companion, const char *databaseName)
{
    if (companionOpenToOthers(companion, databaseName)) return false;
    if (companion.st_uid == ::geteuid()) return true;
    struct stat database{};
    return databaseName && ::lstat(databaseName, &database) == 0 && S_ISREG(database.st_mode)
           && mayWriteDatabase(companion.st_uid, database);
}

// The refusal of a file at a companion's name `name` that mayUseCompanion refused: another
// user's, naming him, or one others may write, saying how.
void refuseCompanionOf(const char *name, const struct stat &companion, const char *databaseName)
{
    const QByteArray text(name);
    const QString what = text.endsWith("-shm") ? QStringLiteral("a naplójának indexe") : QStringLiteral("a naplója");
    const QString file = QDir::toNativeSeparators(QFile::decodeName(name));
    if (companionOpenToOthers(companion, databaseName)) {
        const QString how = companion.st_nlink != 1
                                ? QStringLiteral("más néven is elérhető (%1 neve van)").arg(companion.st_nlink)
                                : QStringLiteral("bármely felhasználó írhatja");
        t_refusal = QStringLiteral("A(z) %1 az adatbázis mellett %2 helyén áll, de %3 (tulajdonosa: %4): a program nem "
                                   "használja, és belőle semmit sem ír az adatbázisba.")
                        .arg(file, what, how, mv::userNameOf(companion.st_uid));
        return;
    }
    t_refusal = QStringLiteral("A(z) %1 az adatbázis mellett %2 helyén áll, de olyan felhasználóé (%3), aki az "
                               "adatbázist nem írhatja: a program nem használja, és belőle semmit sem ír az adatbázisba.")
                    .arg(file, what, mv::userNameOf(companion.st_uid));
}

int openPlain(const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    PlainFile *p = plain(file);
    p->base.pMethods = nullptr;
    p->fd = -1;
    p->name = name;
    p->syncFolder = false;
    // A super-journal is the one SQLite makes beside a database, named after it: a journal
    // someone else left may name any file as its super-journal, which SQLite reads and removes.
    if (flags & SQLITE_OPEN_SUPER_JOURNAL) {
        struct stat database{};
        const QByteArray of = databaseOfSuperJournal(name);
        if (of.isEmpty() || kindAt(of.constData(), &database) != mv::EntryKind::File) {
            t_refusal = QStringLiteral("A(z) %1 fájlt egy félbemaradt írás naplója közös naplóként nevezi meg, de az nem "
                                       "az adatbázis mellett a program által készített közös napló; a program nem nyitja meg.")
                            .arg(QDir::toNativeSeparators(QFile::decodeName(name)));
            return SQLITE_CANTOPEN;
        }
    }
    // Looked at first, so that a device is never even opened; the open below follows no link
    // and does not wait, and the open file is judged again.
    struct stat st{};
    if (const mv::EntryKind kind = kindAt(name, &st); kind != mv::EntryKind::Missing && kind != mv::EntryKind::File) {
        refuse(name, kind);
        return SQLITE_CANTOPEN;
    }
    const bool create = flags & SQLITE_OPEN_CREATE;
    const bool companion = flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL);
    bool readWrite = flags & SQLITE_OPEN_READWRITE;
    mode_t mode;
    uid_t uid;
    gid_t gid;
    creationModeOf(name, flags, &mode, &uid, &gid);
    const int common = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int openFlags = common | (readWrite ? O_RDWR : O_RDONLY);
    if (create) openFlags |= O_CREAT;
    if (flags & SQLITE_OPEN_EXCLUSIVE) openFlags |= O_EXCL;
    bool made = false;
    int fd = openOrMake(name, openFlags, mode, &made);
    if (fd < 0 && readWrite && (errno == EACCES || errno == EPERM || errno == EROFS)) {
        const int error = errno;
        const bool missing = kindAt(name, &st) == mv::EntryKind::Missing;
        // As SQLite's own layer: a journal that cannot be made in the folder makes the database
        // read-only; an existing one that cannot be written is read.
        if (create && missing && error == EACCES) return SQLITE_READONLY_DIRECTORY;
        readWrite = false;
        fd = openBeneath(name, common | O_RDONLY, 0);
    }
    if (fd < 0) {
        const int error = errno;
        const mv::EntryKind kind = kindAt(name, &st);
        if ((error == ELOOP || error == ENXIO || error == EISDIR || error == ENODEV || error == ENOTDIR)
            && kind != mv::EntryKind::Missing && kind != mv::EntryKind::File)
            refuse(name, kind);
        return SQLITE_CANTOPEN;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        refuse(name, mv::entryKindOfMode(st.st_mode));
        ::close(fd);
        return SQLITE_CANTOPEN;
    }
    // A journal or log this open did not make, with content or without, is used only when it is
    // of a user who may write the database. Another user of a folder others write to could
    // otherwise put what he likes into a database he may only read: a journal left with his
    // pages is written back, and an empty one he made and keeps open takes the pages the
    // connection writes there, and his beside them.
    if (companion && !made && !mayUseCompanion(st, sqlite3_filename_database(name))) {
        refuseCompanionOf(name, st, sqlite3_filename_database(name));
        ::close(fd);
        return SQLITE_CANTOPEN;
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status != -1) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    // Never one of the standard handles: a stray message written to it would land in the journal.
    if (fd <= STDERR_FILENO) {
        const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        ::close(fd);
        if (moved < 0) return SQLITE_CANTOPEN;
        fd = moved;
    }
    // Only a file this open made is given the database's owner, group and mode: one that stood
    // before may be held open by whoever made it.
    if (made && readWrite) {
        if (::geteuid() == 0 && (st.st_uid != uid || st.st_gid != gid) && ::fchown(fd, uid, gid) != 0) {}
        // A new journal takes the maker's group (or a setgid folder's), not the database's: it
        // is given the database's group, and where that cannot be done, no group rights, or a
        // group that may not write the database could write what is played back into it.
        if (companion && ::fstat(fd, &st) == 0 && st.st_gid != gid && ::fchown(fd, uid_t(-1), gid) != 0)
            mode &= ~mode_t(S_IRWXG);
        if ((st.st_mode & 0777) != mode) ::fchmod(fd, mode);
        p->syncFolder = true;
    }
    p->fd = fd;
    p->base.pMethods = &g_plainMethods;
    if (outFlags) *outFlags = readWrite ? flags : (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    return SQLITE_OK;
}

// ---- The database file: SQLite's own, looked at around its open ----------------------------

// SQLite's methods of a database file with the index's open checked first. SQLite opens the
// index (the "-shm" beside the database) itself, by name, when it first maps it.
struct CheckedMethods {
    const sqlite3_io_methods *original;
    sqlite3_io_methods methods;
};
std::mutex g_methodsMutex;
CheckedMethods g_methods[8];
int g_methodsCount = 0;

const char *databaseNameOf(sqlite3_file *file)
{
    return *reinterpret_cast<const char **>(reinterpret_cast<char *>(file) + g_nameOffset);
}

int checkedShmMap(sqlite3_file *file, int region, int size, int extend, void volatile **out)
{
    const QByteArray index = QByteArray(databaseNameOf(file)) + "-shm";
    struct stat st{};
    if (const mv::EntryKind kind = kindAt(index.constData(), &st); kind != mv::EntryKind::Missing && kind != mv::EntryKind::File) {
        refuse(index.constData(), kind);
        *out = nullptr;
        return SQLITE_IOERR_SHMOPEN;
    }
    const auto *checked = reinterpret_cast<const CheckedMethods *>(reinterpret_cast<const char *>(file->pMethods)
                                                                  - offsetof(CheckedMethods, methods));
    return checked->original->xShmMap(file, region, size, extend, out);
}

const sqlite3_io_methods *checkedMethodsOf(const sqlite3_io_methods *original)
{
    if (!original || original->iVersion < 2 || !original->xShmMap) return original;
    std::lock_guard<std::mutex> lock(g_methodsMutex);
    for (int i = 0; i < g_methodsCount; ++i)
        if (g_methods[i].original == original) return &g_methods[i].methods;
    // SQLite's layer has a handful of method tables; one never seen before beyond these keeps
    // its own (its index is still opened without following a link).
    if (g_methodsCount == int(std::size(g_methods))) return original;
    CheckedMethods &m = g_methods[g_methodsCount++];
    m.original = original;
    m.methods = *original;
    m.methods.xShmMap = checkedShmMap;
    return &m.methods;
}

int openDatabase(const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    struct stat before;
    const mv::EntryKind kind = kindAt(name, &before);
    if (kind != mv::EntryKind::Missing && kind != mv::EntryKind::File) {
        file->pMethods = nullptr;
        refuse(name, kind);
        return SQLITE_CANTOPEN;
    }
    t_openingDatabase = true;
    const int rc = g_base->xOpen(g_base, name, file, flags, outFlags);
    t_openingDatabase = false;
    if (rc != SQLITE_OK) return rc;
    // The same file still bears the name: nothing was swapped in between the look and the open.
    struct stat after;
    const mv::EntryKind now = kindAt(name, &after);
    if (now != mv::EntryKind::File
        || (kind == mv::EntryKind::File && (after.st_dev != before.st_dev || after.st_ino != before.st_ino))) {
        file->pMethods->xClose(file);
        file->pMethods = nullptr;
        refuse(name, now == mv::EntryKind::File ? mv::EntryKind::Other : now);
        return SQLITE_CANTOPEN;
    }
    *reinterpret_cast<const char **>(reinterpret_cast<char *>(file) + g_nameOffset) = name;
    file->pMethods = checkedMethodsOf(file->pMethods);
    return SQLITE_OK;
}

int checkedOpen(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    // Files without a name or removed at their close are SQLite's own temporary files, made in
    // the private temporary folder.
    if (name && !(flags & SQLITE_OPEN_DELETEONCLOSE)) {
        if (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL | SQLITE_OPEN_SUPER_JOURNAL))
            return openPlain(name, file, flags, outFlags);
        if (flags & SQLITE_OPEN_MAIN_DB) return openDatabase(name, file, flags, outFlags);
    }
    return g_base->xOpen(g_base, name, file, flags, outFlags);
}

} // namespace

void setUpSqlite()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Process-wide settings, refused once SQLite runs. A connection is only ever used by the
        // thread that opened it, as Qt's database connections require, so SQLite need not lock
        // each connection and statement on every call ("multi-thread" mode); and it need not
        // count its memory under a lock on every allocation. Together they take about a fifth
        // off reading a query's rows.
        sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        if (sqlite3_initialize() != SQLITE_OK) return;
        g_base = sqlite3_vfs_find(nullptr);
        if (!g_base) return;
        // Everything but the open is SQLite's own: its functions get a layer identical to
        // theirs in all they read (its data, the longest path).
        g_checked = *g_base;
        g_checked.pNext = nullptr;
        g_checked.zName = "mirovan-checked";
        constexpr std::size_t align = alignof(const char *);
        g_nameOffset = (std::size_t(g_base->szOsFile) + align - 1) / align * align;
        g_checked.szOsFile = int(std::max(g_nameOffset + sizeof(const char *), sizeof(PlainFile)));
        g_checked.xOpen = checkedOpen;
        g_checked.xFullPathname = checkedFullPathname;
        // The files SQLite's own layer opens and removes by name (the database, the log's index,
        // the folders it syncs, a journal it removes) go through the same walk.
        if (g_base->iVersion >= 3 && g_base->xSetSystemCall) {
            g_base->xSetSystemCall(g_base, "open", reinterpret_cast<sqlite3_syscall_ptr>(&checkedSystemOpen));
            g_base->xSetSystemCall(g_base, "unlink", reinterpret_cast<sqlite3_syscall_ptr>(&checkedSystemUnlink));
            g_base->xSetSystemCall(g_base, "fchmod", reinterpret_cast<sqlite3_syscall_ptr>(&checkedSystemFchmod));
            g_base->xSetSystemCall(g_base, "fchown", reinterpret_cast<sqlite3_syscall_ptr>(&checkedSystemFchown));
        }
        sqlite3_vfs_register(&g_checked, 1);
    });
}

int openSqliteFile(const QString &path, sqlite3 **db, int flags)
{
    setUpSqlite();
    return sqlite3_open_v2(QFile::encodeName(path).constData(), db, flags, nullptr);
}

void nameSqliteDatabase(QSqlDatabase &db, const QString &name)
{
    setUpSqlite();
    db.setDatabaseName(name);
}

QString takeSqliteFileRefusal()
{
    QString refusal;
    refusal.swap(t_refusal);
    return refusal;
}

} // namespace mvdata
