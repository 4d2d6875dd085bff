#include "shell/programfiles.h"

#include <QStringList>

namespace progfiles {

QString VersionText()
{
    const QStringList parts = QStringLiteral(MV_VERSION_TEXT).split(u'.');
    return u'v' + parts.mid(0, 3).join(u'.') + u'.';
}

} // namespace progfiles
