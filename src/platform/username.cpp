/*
 * Looks a user up through the reentrant getpwuid_r, whose strings live in a local buffer until
 * fromLocal8Bit copies them out.
 */
#include "platform/username.h"

#include <QByteArray>

#include <pwd.h>

namespace mv {

QString userNameOf(uid_t uid)
{
    struct passwd entry{};
    struct passwd *found = nullptr;
    QByteArray buffer(16384, '\0');
    if (::getpwuid_r(uid, &entry, buffer.data(), size_t(buffer.size()), &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}

} // namespace mv
