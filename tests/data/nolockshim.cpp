// A share whose byte locks fail, for one helper program: loaded with LD_PRELOAD, it makes every
// fcntl lock call on a file under the folder named by MV_SHIM_FOLDER fail with ENOLCK (the
// program's lock probe and SQLite's own locks alike), and it counts every change the program
// makes under the folders named by MV_SHIM_WATCH (separated by ':'): writes and truncations of
// a file, removals and renames, files and folders made.
// At exit the counts are appended to the file named by MV_SHIM_LOG as one line:
//   writes <n> removals <n> made <n>
// followed by the paths changed, one per line with a leading blank.
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include "preloadpaths.h"

namespace {

using preload::fullPath;
using preload::pathOfFd;
using preload::real;
using preload::startsWithFolder;

std::atomic<long> g_writes{0}, g_removals{0}, g_made{0};
std::mutex g_pathsLock;
std::string g_paths;

const char *shimFolder()
{
    static const char *folder = std::getenv("MV_SHIM_FOLDER");
    return folder && *folder ? folder : nullptr;
}

// Whether a path lies where locks fail.
bool isUnder(const std::string &path)
{
    const char *folder = shimFolder();
    return folder && startsWithFolder(path, folder, std::strlen(folder));
}

// Whether a path lies in a folder whose changes are counted.
bool isWatched(const std::string &path)
{
    static const char *watched = std::getenv("MV_SHIM_WATCH");
    if (!watched) return false;
    for (const char *p = watched; *p;) {
        const char *end = std::strchr(p, ':');
        const size_t n = end ? size_t(end - p) : std::strlen(p);
        if (startsWithFolder(path, p, n)) return true;
        if (!end) break;
        p = end + 1;
    }
    return false;
}

void note(std::atomic<long> &counter, const std::string &path)
{
    ++counter;
    std::lock_guard<std::mutex> hold(g_pathsLock);
    g_paths += ' ' + path + '\n';
}

bool noteIfUnder(std::atomic<long> &counter, const std::string &path)
{
    if (!isWatched(path)) return false;
    note(counter, path);
    return true;
}

bool isLockCommand(int cmd)
{
    return cmd == F_GETLK || cmd == F_SETLK || cmd == F_SETLKW || cmd == F_OFD_GETLK || cmd == F_OFD_SETLK
           || cmd == F_OFD_SETLKW;
}

// An open that makes a file or empties one counts as a change.
void noteOpen(int dirFd, const char *path, int flags)
{
    if (!(flags & (O_CREAT | O_TRUNC))) return;
    const std::string full = fullPath(dirFd, path);
    if (!isWatched(full)) return;
    struct stat st;
    const bool exists = ::stat(full.c_str(), &st) == 0;
    if (!exists && (flags & O_CREAT)) note(g_made, full);
    else if (exists && (flags & O_TRUNC) && st.st_size > 0) note(g_writes, full);
}

using FcntlCall = int (*)(int, int, ...);
using OpenCall = int (*)(const char *, int, ...);
using OpenAtCall = int (*)(int, const char *, int, ...);

// A lock call on a file where locks fail fails; any other call goes on with its argument.
int fcntlThrough(FcntlCall next, int fd, int cmd, va_list ap)
{
    void *arg = va_arg(ap, void *);
    if (isLockCommand(cmd) && isUnder(pathOfFd(fd))) {
        errno = ENOLCK;
        return -1;
    }
    return next(fd, cmd, arg);
}

// An open, counted when it makes or empties a file; `dir` is the directory argument of the
// *at calls.
template <typename Next, typename... Dir>
int openNoted(Next next, int dirFd, const char *path, int flags, va_list ap, Dir... dir)
{
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(ap, int)) : 0;
    noteOpen(dirFd, path, flags);
    return next(dir..., path, flags, mode);
}

__attribute__((destructor)) void writeLog()
{
    const char *log = std::getenv("MV_SHIM_LOG");
    if (!log || !*log) return;
    std::FILE *f = std::fopen(log, "a");
    if (!f) return;
    std::fprintf(f, "writes %ld removals %ld made %ld\n%s", g_writes.load(), g_removals.load(), g_made.load(),
                 g_paths.c_str());
    std::fclose(f);
}

} // namespace

extern "C" {

int fcntl(int fd, int cmd, ...)
{
    static const auto next = real<FcntlCall>("fcntl");
    va_list ap;
    va_start(ap, cmd);
    const int result = fcntlThrough(next, fd, cmd, ap);
    va_end(ap);
    return result;
}

int fcntl64(int fd, int cmd, ...)
{
    static const auto next = real<FcntlCall>("fcntl64");
    va_list ap;
    va_start(ap, cmd);
    const int result = fcntlThrough(next, fd, cmd, ap);
    va_end(ap);
    return result;
}

ssize_t write(int fd, const void *buf, size_t n)
{
    noteIfUnder(g_writes, pathOfFd(fd));
    static const auto next = real<ssize_t (*)(int, const void *, size_t)>("write");
    return next(fd, buf, n);
}

ssize_t pwrite(int fd, const void *buf, size_t n, off_t at)
{
    noteIfUnder(g_writes, pathOfFd(fd));
    static const auto next = real<ssize_t (*)(int, const void *, size_t, off_t)>("pwrite");
    return next(fd, buf, n, at);
}

ssize_t pwrite64(int fd, const void *buf, size_t n, off64_t at)
{
    noteIfUnder(g_writes, pathOfFd(fd));
    static const auto next = real<ssize_t (*)(int, const void *, size_t, off64_t)>("pwrite64");
    return next(fd, buf, n, at);
}

ssize_t writev(int fd, const struct iovec *iov, int count)
{
    noteIfUnder(g_writes, pathOfFd(fd));
    static const auto next = real<ssize_t (*)(int, const struct iovec *, int)>("writev");
    return next(fd, iov, count);
}

int ftruncate(int fd, off_t length)
{
    noteIfUnder(g_writes, pathOfFd(fd));
    static const auto next = real<int (*)(int, off_t)>("ftruncate");
    return next(fd, length);
}

int ftruncate64(int fd, off64_t length)
{
    noteIfUnder(g_writes, pathOfFd(fd));
    static const auto next = real<int (*)(int, off64_t)>("ftruncate64");
    return next(fd, length);
}

int truncate(const char *path, off_t length)
{
    noteIfUnder(g_writes, fullPath(AT_FDCWD, path));
    static const auto next = real<int (*)(const char *, off_t)>("truncate");
    return next(path, length);
}

int unlink(const char *path)
{
    noteIfUnder(g_removals, fullPath(AT_FDCWD, path));
    static const auto next = real<int (*)(const char *)>("unlink");
    return next(path);
}

int unlinkat(int dirFd, const char *path, int flags)
{
    noteIfUnder(g_removals, fullPath(dirFd, path));
    static const auto next = real<int (*)(int, const char *, int)>("unlinkat");
    return next(dirFd, path, flags);
}

int rmdir(const char *path)
{
    noteIfUnder(g_removals, fullPath(AT_FDCWD, path));
    static const auto next = real<int (*)(const char *)>("rmdir");
    return next(path);
}

int rename(const char *from, const char *to)
{
    if (!noteIfUnder(g_removals, fullPath(AT_FDCWD, from))) noteIfUnder(g_writes, fullPath(AT_FDCWD, to));
    static const auto next = real<int (*)(const char *, const char *)>("rename");
    return next(from, to);
}

int renameat(int fromDir, const char *from, int toDir, const char *to)
{
    if (!noteIfUnder(g_removals, fullPath(fromDir, from))) noteIfUnder(g_writes, fullPath(toDir, to));
    static const auto next = real<int (*)(int, const char *, int, const char *)>("renameat");
    return next(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned flags)
{
    if (!noteIfUnder(g_removals, fullPath(fromDir, from))) noteIfUnder(g_writes, fullPath(toDir, to));
    static const auto next = real<int (*)(int, const char *, int, const char *, unsigned)>("renameat2");
    return next(fromDir, from, toDir, to, flags);
}

int mkdir(const char *path, mode_t mode)
{
    struct stat st;
    const std::string full = fullPath(AT_FDCWD, path);
    if (::stat(full.c_str(), &st) != 0) noteIfUnder(g_made, full);
    static const auto next = real<int (*)(const char *, mode_t)>("mkdir");
    return next(path, mode);
}

int open(const char *path, int flags, ...)
{
    static const auto next = real<OpenCall>("open");
    va_list ap;
    va_start(ap, flags);
    const int fd = openNoted(next, AT_FDCWD, path, flags, ap);
    va_end(ap);
    return fd;
}

int open64(const char *path, int flags, ...)
{
    static const auto next = real<OpenCall>("open64");
    va_list ap;
    va_start(ap, flags);
    const int fd = openNoted(next, AT_FDCWD, path, flags, ap);
    va_end(ap);
    return fd;
}

int openat(int dirFd, const char *path, int flags, ...)
{
    static const auto next = real<OpenAtCall>("openat");
    va_list ap;
    va_start(ap, flags);
    const int fd = openNoted(next, dirFd, path, flags, ap, dirFd);
    va_end(ap);
    return fd;
}

int openat64(int dirFd, const char *path, int flags, ...)
{
    static const auto next = real<OpenAtCall>("openat64");
    va_list ap;
    va_start(ap, flags);
    const int fd = openNoted(next, dirFd, path, flags, ap, dirFd);
    va_end(ap);
    return fd;
}

} // extern "C"
