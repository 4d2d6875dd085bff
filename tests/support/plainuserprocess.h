#pragma once
// A piece of a test run in a process of its own as a plain user, for a test run as the
// superuser that plays another user of a shared folder: the process gives up the superuser's
// rights for the user's (its id for user and group, no further groups), does its work and hands
// back what it found through a pipe; the test process keeps its rights.
#include <QByteArray>
#include <QString>

#include <functional>

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// What `work` returned in a process of the user `uid`; empty with `failed` saying why when the
// process could not be made, could not become the user, or did not end normally.
inline QByteArray runAsPlainUser(uid_t uid, const std::function<QByteArray()> &work, QString *failed)
{
    int fds[2];
    if (::pipe(fds) != 0) {
        *failed = QStringLiteral("no pipe");
        return {};
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        *failed = QStringLiteral("no process");
        return {};
    }
    if (child == 0) {
        ::close(fds[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid_t(uid)) != 0 || ::setuid(uid) != 0) ::_exit(2);
        const QByteArray out = work();
        ::_exit(::write(fds[1], out.constData(), size_t(out.size())) == out.size() ? 0 : 3);
    }
    ::close(fds[1]);
    QByteArray got;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) got.append(buffer, int(n));
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {}
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *failed = QStringLiteral("the plain user's process ended with status %1").arg(status);
        return {};
    }
    return got;
}
