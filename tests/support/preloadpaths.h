#pragma once
// Paths as a preloaded test shim sees them: the file behind a descriptor, a name resolved
// against a directory descriptor, whether a path lies in a folder, and the next definition of
// a call the shim stands in front of. Header only, for modules loaded with LD_PRELOAD (no Qt).
#include <climits>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace preload {

// Whether `path` is the folder (its first `n` characters) or lies below it.
inline bool startsWithFolder(const std::string &path, const char *folder, size_t n)
{
    return n > 0 && path.compare(0, n, folder, n) == 0 && (path.size() == n || folder[n - 1] == '/' || path[n] == '/');
}

// The path the system reports for an open descriptor (empty when it has none).
inline std::string pathOfFd(int fd)
{
    char link[64], target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    return n > 0 ? std::string(target, size_t(n)) : std::string();
}

// A path as the system resolves it against a directory descriptor (AT_FDCWD: the working one),
// with "." and ".." taken out, so that a relative or roundabout name is judged by its place.
inline std::string fullPath(int dirFd, const char *path)
{
    if (!path) return {};
    std::string joined;
    if (path[0] == '/') {
        joined = path;
    } else {
        std::string base;
        if (dirFd == AT_FDCWD) {
            char cwd[PATH_MAX];
            if (::getcwd(cwd, sizeof cwd)) base = cwd;
        } else {
            base = pathOfFd(dirFd);
        }
        joined = base + '/' + path;
    }
    std::string out;
    size_t at = 0;
    while (at < joined.size()) {
        size_t end = joined.find('/', at);
        if (end == std::string::npos) end = joined.size();
        const std::string part = joined.substr(at, end - at);
        if (part == "..") {
            const size_t slash = out.rfind('/');
            out.erase(slash == std::string::npos ? 0 : slash);
        } else if (!part.empty() && part != ".") {
            out += '/' + part;
        }
        at = end + 1;
    }
    return out.empty() ? std::string("/") : out;
}

// The definition of `name` the shim stands in front of.
template <typename F>
F real(const char *name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace preload
