#pragma once
// The login names of the system's users, for the messages that name whose a file is.
#include <QString>

#include <sys/types.h>

namespace mv {

// The login name of the user `uid`, his number when the system knows no name for him.
QString userNameOf(uid_t uid);

} // namespace mv
