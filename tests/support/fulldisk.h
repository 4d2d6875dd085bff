#pragma once
// A disk that takes no more bytes, for the tests of a failed write: while a FullDisk lives,
// every write SQLite makes to a database, its journal or its log fails as a full disk does
// (SQLITE_FULL), whichever connection makes it. Reads, locks and the shared-memory index go on
// as before, so a company opens as far as its first write and a store fails where the disk
// would fail it: a statement that needs a new page, or the commit that writes the log.
//
// The failing file system stands in front of the default one as the new default; a
// connection opened before the first FullDisk was made keeps the real one, so the scope is
// made before the company is opened. It stands over the program's own file layer, which is set
// up first, so that the journals and the log that layer opens itself fail as well. Header only.
#include "data/storage/sqlitefiles.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>

class FullDisk {
public:
    FullDisk()
    {
        install();
        full().store(true);
    }
    ~FullDisk() { full().store(false); }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    // Puts the failing file system in place (disarmed) ahead of the first company opening.
    static void install()
    {
        static const bool done = [] {
            mvdata::setUpSqlite();
            base() = sqlite3_vfs_find(nullptr);
            sqlite3_vfs &v = vfs();
            v = *base();
            v.zName = "mv-test-fulldisk";
            v.szOsFile = int(sizeof(File)) + base()->szOsFile;
            v.xOpen = &open;
            return sqlite3_vfs_register(&v, 1) == SQLITE_OK;
        }();
        (void)done;
    }

private:
    struct File {
        sqlite3_file header;   // our methods
        sqlite3_file *real;    // the real file, right behind this struct
    };

    static std::atomic<bool> &full()
    {
        static std::atomic<bool> flag{false};
        return flag;
    }
    static sqlite3_vfs *&base()
    {
        static sqlite3_vfs *b = nullptr;
        return b;
    }
    static sqlite3_vfs &vfs()
    {
        static sqlite3_vfs v;
        return v;
    }
    static sqlite3_file *real(sqlite3_file *f) { return reinterpret_cast<File *>(f)->real; }

    static int open(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
    {
        File *p = reinterpret_cast<File *>(file);
        std::memset(p, 0, sizeof(File));
        p->real = reinterpret_cast<sqlite3_file *>(p + 1);
        const int rc = base()->xOpen(base(), name, p->real, flags, outFlags);
        // The file counts as open for SQLite only when the real one is.
        p->header.pMethods = rc == SQLITE_OK && p->real->pMethods ? &methods() : nullptr;
        return rc;
    }

    static int close(sqlite3_file *f) { return real(f)->pMethods->xClose(real(f)); }
    static int read(sqlite3_file *f, void *buf, int n, sqlite3_int64 at) { return real(f)->pMethods->xRead(real(f), buf, n, at); }
    static int write(sqlite3_file *f, const void *buf, int n, sqlite3_int64 at)
    {
        if (full().load()) return SQLITE_FULL;
        return real(f)->pMethods->xWrite(real(f), buf, n, at);
    }
    static int truncate(sqlite3_file *f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); }
    static int sync(sqlite3_file *f, int flags) { return real(f)->pMethods->xSync(real(f), flags); }
    static int fileSize(sqlite3_file *f, sqlite3_int64 *size) { return real(f)->pMethods->xFileSize(real(f), size); }
    static int lock(sqlite3_file *f, int level) { return real(f)->pMethods->xLock(real(f), level); }
    static int unlock(sqlite3_file *f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
    static int checkReservedLock(sqlite3_file *f, int *out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
    static int fileControl(sqlite3_file *f, int op, void *arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
    static int sectorSize(sqlite3_file *f) { return real(f)->pMethods->xSectorSize(real(f)); }
    static int deviceCharacteristics(sqlite3_file *f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
    // A file without a shared-memory index (an older method table) refuses the log mode.
    static bool hasShm(sqlite3_file *f) { return real(f)->pMethods->iVersion >= 2 && real(f)->pMethods->xShmMap; }
    static int shmMap(sqlite3_file *f, int region, int size, int extend, void volatile **out)
    {
        if (!hasShm(f)) return SQLITE_IOERR;
        return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
    }
    static int shmLock(sqlite3_file *f, int offset, int n, int flags)
    {
        return hasShm(f) ? real(f)->pMethods->xShmLock(real(f), offset, n, flags) : SQLITE_IOERR;
    }
    static void shmBarrier(sqlite3_file *f)
    {
        if (hasShm(f)) real(f)->pMethods->xShmBarrier(real(f));
    }
    static int shmUnmap(sqlite3_file *f, int deleteFlag) { return hasShm(f) ? real(f)->pMethods->xShmUnmap(real(f), deleteFlag) : SQLITE_OK; }
    // No memory-mapped reads: every page comes through read().
    static int fetch(sqlite3_file *, sqlite3_int64, int, void **out)
    {
        *out = nullptr;
        return SQLITE_OK;
    }
    static int unfetch(sqlite3_file *, sqlite3_int64, void *) { return SQLITE_OK; }

    static const sqlite3_io_methods &methods()
    {
        static const sqlite3_io_methods m = {3,        &close,      &read,       &write,
                                             &truncate, &sync,       &fileSize,   &lock,
                                             &unlock,   &checkReservedLock, &fileControl, &sectorSize,
                                             &deviceCharacteristics, &shmMap, &shmLock, &shmBarrier,
                                             &shmUnmap, &fetch,      &unfetch};
        return m;
    }
};
