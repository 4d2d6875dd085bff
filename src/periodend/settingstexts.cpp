#include "periodend/settingstexts.h"

#include "shell/messages.h"

namespace periodend {

void ShowSettingsFileProblem(const QString &problem)
{
    if (!problem.isEmpty()) ShowMessageNo(9007, u'(' + problem + u')');
}

} // namespace periodend
