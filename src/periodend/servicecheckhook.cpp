#include "periodend/servicecheckhook.h"

namespace periodend {

namespace {
TServiceCheckRunner &runner()
{
    static TServiceCheckRunner r;
    return r;
}
} // namespace

void SetServiceCheckRunner(TServiceCheckRunner r) { runner() = std::move(r); }

QStringList RunServiceCheck(int check) { return runner() ? runner()(check) : QStringList(); }

} // namespace periodend
