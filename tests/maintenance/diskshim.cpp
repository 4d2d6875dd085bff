// A read-only data root and a disk that fills, for one helper program even when the tests run
// as root (whom permissions refuse nothing) and no real disk can be filled. Loaded with
// LD_PRELOAD:
//   MV_SHIM_READONLY=<folder>  every change under the folder fails with EROFS, as on a folder
//                              mounted read-only: an open for writing, creating or emptying,
//                              made folders, removals, renames, links, mode changes, and
//                              access(W_OK) says no; reading goes on.
//   MV_SHIM_FULL=<folder>      the files under the folder take MV_SHIM_ROOM bytes in all
//   MV_SHIM_ROOM=<bytes>       (counted over every write of the process); the write that
//                              reaches the limit writes what fits, the next fails with ENOSPC,
//                              and the folder's disk reports only the room left.
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include "preloadpaths.h"

namespace {

std::atomic<long long> g_used{0};

const char *envFolder(const char *name)
{
    const char *folder = std::getenv(name);
    return folder && *folder ? folder : nullptr;
}

bool under(const std::string &path, const char *folder)
{
    return folder && preload::startsWithFolder(path, folder, std::strlen(folder));
}

using preload::fullPath;
using preload::pathOfFd;
using preload::real;

bool readOnly(const std::string &path) { return under(path, envFolder("MV_SHIM_READONLY")); }
bool readOnlyAt(int dirFd, const char *path) { return readOnly(fullPath(dirFd, path)); }

long long room()
{
    static const long long bytes = [] {
        const char *v = std::getenv("MV_SHIM_ROOM");
        return v ? std::atoll(v) : 0LL;
    }();
    return bytes;
}

bool onFullDisk(const std::string &path) { return under(path, envFolder("MV_SHIM_FULL")); }

// Whether a path lies on the disk of the full folder as far as its free space goes: in it, or
// a folder above it (the mount point a free-space query asks about).
bool sharesFullDisk(const std::string &path)
{
    const char *folder = envFolder("MV_SHIM_FULL");
    return folder && (onFullDisk(path) || under(folder, path.c_str()));
}

// How much of `n` bytes to the file `fd` the disk takes: all of it off the full disk; on it,
// what is left of the room (0 with ENOSPC set when nothing is).
size_t takes(int fd, size_t n)
{
    if (n == 0 || !onFullDisk(pathOfFd(fd))) return n;
    long long used = g_used.load();
    while (true) {
        const long long left = room() - used;
        if (left <= 0) {
            errno = ENOSPC;
            return 0;
        }
        const size_t granted = size_t(left) < n ? size_t(left) : n;
        if (g_used.compare_exchange_weak(used, used + (long long)granted)) return granted;
    }
}

bool changes(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0 || (flags & O_TMPFILE) == O_TMPFILE; }

template <typename Next, typename... Dir>
int openChecked(Next next, int dirFd, const char *path, int flags, va_list ap, Dir... dir)
{
    const mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(ap, int)) : 0;
    if (changes(flags) && readOnlyAt(dirFd, path)) {
        errno = EROFS;
        return -1;
    }
    return next(dir..., path, flags, mode);
}

int refused()
{
    errno = EROFS;
    return -1;
}

// The unit of the block counts.
long long unitOf(const struct statfs &st) { return (long long)st.f_bsize; }
long long unitOf(const struct statfs64 &st) { return (long long)st.f_bsize; }
long long unitOf(const struct statvfs &st) { return (long long)(st.f_frsize ? st.f_frsize : st.f_bsize); }
long long unitOf(const struct statvfs64 &st) { return (long long)(st.f_frsize ? st.f_frsize : st.f_bsize); }

// The free space of the full disk is what is left of its room.
template <typename Stat>
void shrink(const char *path, Stat *st)
{
    const long long unit = unitOf(*st);
    if (!sharesFullDisk(fullPath(AT_FDCWD, path)) || unit <= 0) return;
    const long long left = room() - g_used.load();
    const auto blocks = decltype(st->f_bavail)(left > 0 ? left / unit : 0);
    st->f_bavail = blocks;
    st->f_bfree = blocks;
}

} // namespace

extern "C" {

int open(const char *path, int flags, ...)
{
    static const auto next = real<int (*)(const char *, int, ...)>("open");
    va_list ap;
    va_start(ap, flags);
    const int fd = openChecked(next, AT_FDCWD, path, flags, ap);
    va_end(ap);
    return fd;
}

int open64(const char *path, int flags, ...)
{
    static const auto next = real<int (*)(const char *, int, ...)>("open64");
    va_list ap;
    va_start(ap, flags);
    const int fd = openChecked(next, AT_FDCWD, path, flags, ap);
    va_end(ap);
    return fd;
}

int openat(int dirFd, const char *path, int flags, ...)
{
    static const auto next = real<int (*)(int, const char *, int, ...)>("openat");
    va_list ap;
    va_start(ap, flags);
    const int fd = openChecked(next, dirFd, path, flags, ap, dirFd);
    va_end(ap);
    return fd;
}

int openat64(int dirFd, const char *path, int flags, ...)
{
    static const auto next = real<int (*)(int, const char *, int, ...)>("openat64");
    va_list ap;
    va_start(ap, flags);
    const int fd = openChecked(next, dirFd, path, flags, ap, dirFd);
    va_end(ap);
    return fd;
}

int creat(const char *path, mode_t mode)
{
    if (readOnlyAt(AT_FDCWD, path)) return refused();
    static const auto next = real<int (*)(const char *, mode_t)>("creat");
    return next(path, mode);
}

int access(const char *path, int how)
{
    if ((how & W_OK) && readOnlyAt(AT_FDCWD, path)) return refused();
    static const auto next = real<int (*)(const char *, int)>("access");
    return next(path, how);
}

int faccessat(int dirFd, const char *path, int how, int flags)
{
    if ((how & W_OK) && readOnlyAt(dirFd, path)) return refused();
    static const auto next = real<int (*)(int, const char *, int, int)>("faccessat");
    return next(dirFd, path, how, flags);
}

int euidaccess(const char *path, int how)
{
    if ((how & W_OK) && readOnlyAt(AT_FDCWD, path)) return refused();
    static const auto next = real<int (*)(const char *, int)>("euidaccess");
    return next(path, how);
}

int mkdir(const char *path, mode_t mode)
{
    if (readOnlyAt(AT_FDCWD, path)) return refused();
    static const auto next = real<int (*)(const char *, mode_t)>("mkdir");
    return next(path, mode);
}

int mkdirat(int dirFd, const char *path, mode_t mode)
{
    if (readOnlyAt(dirFd, path)) return refused();
    static const auto next = real<int (*)(int, const char *, mode_t)>("mkdirat");
    return next(dirFd, path, mode);
}

char *mkdtemp(char *pattern)
{
    if (readOnlyAt(AT_FDCWD, pattern)) {
        errno = EROFS;
        return nullptr;
    }
    static const auto next = real<char *(*)(char *)>("mkdtemp");
    return next(pattern);
}

int rmdir(const char *path)
{
    if (readOnlyAt(AT_FDCWD, path)) return refused();
    static const auto next = real<int (*)(const char *)>("rmdir");
    return next(path);
}

int unlink(const char *path)
{
    if (readOnlyAt(AT_FDCWD, path)) return refused();
    static const auto next = real<int (*)(const char *)>("unlink");
    return next(path);
}

int unlinkat(int dirFd, const char *path, int flags)
{
    if (readOnlyAt(dirFd, path)) return refused();
    static const auto next = real<int (*)(int, const char *, int)>("unlinkat");
    return next(dirFd, path, flags);
}

int remove(const char *path)
{
    if (readOnlyAt(AT_FDCWD, path)) return refused();
    static const auto next = real<int (*)(const char *)>("remove");
    return next(path);
}

int rename(const char *from, const char *to)
{
    if (readOnlyAt(AT_FDCWD, from) || readOnlyAt(AT_FDCWD, to)) return refused();
    static const auto next = real<int (*)(const char *, const char *)>("rename");
    return next(from, to);
}

int renameat(int fromDir, const char *from, int toDir, const char *to)
{
    if (readOnlyAt(fromDir, from) || readOnlyAt(toDir, to)) return refused();
    static const auto next = real<int (*)(int, const char *, int, const char *)>("renameat");
    return next(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned flags)
{
    if (readOnlyAt(fromDir, from) || readOnlyAt(toDir, to)) return refused();
    static const auto next = real<int (*)(int, const char *, int, const char *, unsigned)>("renameat2");
    return next(fromDir, from, toDir, to, flags);
}

int link(const char *from, const char *to)
{
    if (readOnlyAt(AT_FDCWD, to)) return refused();
    static const auto next = real<int (*)(const char *, const char *)>("link");
    return next(from, to);
}

int linkat(int fromDir, const char *from, int toDir, const char *to, int flags)
{
    if (readOnlyAt(toDir, to)) return refused();
    static const auto next = real<int (*)(int, const char *, int, const char *, int)>("linkat");
    return next(fromDir, from, toDir, to, flags);
}

int symlink(const char *target, const char *path)
{
    if (readOnlyAt(AT_FDCWD, path)) return refused();
    static const auto next = real<int (*)(const char *, const char *)>("symlink");
    return next(target, path);
}

int chmod(const char *path, mode_t mode)
{
    if (readOnlyAt(AT_FDCWD, path)) return refused();
    static const auto next = real<int (*)(const char *, mode_t)>("chmod");
    return next(path, mode);
}

int fchmod(int fd, mode_t mode)
{
    if (readOnly(pathOfFd(fd))) return refused();
    static const auto next = real<int (*)(int, mode_t)>("fchmod");
    return next(fd, mode);
}

int truncate(const char *path, off_t length)
{
    if (readOnlyAt(AT_FDCWD, path)) return refused();
    static const auto next = real<int (*)(const char *, off_t)>("truncate");
    return next(path, length);
}

ssize_t write(int fd, const void *buf, size_t n)
{
    static const auto next = real<ssize_t (*)(int, const void *, size_t)>("write");
    const size_t granted = takes(fd, n);
    if (n > 0 && granted == 0) return -1;
    return next(fd, buf, granted);
}

ssize_t pwrite(int fd, const void *buf, size_t n, off_t at)
{
    static const auto next = real<ssize_t (*)(int, const void *, size_t, off_t)>("pwrite");
    const size_t granted = takes(fd, n);
    if (n > 0 && granted == 0) return -1;
    return next(fd, buf, granted, at);
}

ssize_t pwrite64(int fd, const void *buf, size_t n, off64_t at)
{
    static const auto next = real<ssize_t (*)(int, const void *, size_t, off64_t)>("pwrite64");
    const size_t granted = takes(fd, n);
    if (n > 0 && granted == 0) return -1;
    return next(fd, buf, granted, at);
}

// A gathered write on the full disk goes out as one write of what fits.
ssize_t writev(int fd, const struct iovec *iov, int count)
{
    static const auto next = real<ssize_t (*)(int, const struct iovec *, int)>("writev");
    if (count <= 0 || !onFullDisk(pathOfFd(fd))) return next(fd, iov, count);
    std::string all;
    for (int i = 0; i < count; ++i) all.append(static_cast<const char *>(iov[i].iov_base), iov[i].iov_len);
    return write(fd, all.data(), all.size());
}

int statfs(const char *path, struct statfs *st)
{
    static const auto next = real<int (*)(const char *, struct statfs *)>("statfs");
    const int rc = next(path, st);
    if (rc == 0) shrink(path, st);
    return rc;
}

int statfs64(const char *path, struct statfs64 *st)
{
    static const auto next = real<int (*)(const char *, struct statfs64 *)>("statfs64");
    const int rc = next(path, st);
    if (rc == 0) shrink(path, st);
    return rc;
}

int statvfs(const char *path, struct statvfs *st)
{
    static const auto next = real<int (*)(const char *, struct statvfs *)>("statvfs");
    const int rc = next(path, st);
    if (rc == 0) shrink(path, st);
    return rc;
}

int statvfs64(const char *path, struct statvfs64 *st)
{
    static const auto next = real<int (*)(const char *, struct statvfs64 *)>("statvfs64");
    const int rc = next(path, st);
    if (rc == 0) shrink(path, st);
    return rc;
}

} // extern "C"
