#include "shell/appcontext.h"
#include "shell/settings.h"

#include <QDir>

AppContext::AppContext() : setupData(std::make_unique<TSetupData>()) {}
AppContext::~AppContext() = default;

namespace {
AppContext &defaultContext()
{
    static AppContext ctx;
    return ctx;
}
AppContext *g_current = nullptr;
} // namespace

AppContext &appContext() { return g_current ? *g_current : defaultContext(); }

AppContext *setAppContext(AppContext *ctx)
{
    AppContext *old = g_current;
    g_current = ctx;
    return old;
}

AppContextScope::AppContextScope(const QString &dataRoot) : m_previous(setAppContext(&m_ctx))
{
    if (!dataRoot.isEmpty()) SetDataRootPath(dataRoot);
}

AppContextScope::~AppContextScope() { setAppContext(m_previous); }

const QString &DataRootPath() { return appContext().dataRootPath; }

void SetDataRootPath(const QString &path)
{
    QString p = QDir::cleanPath(QDir(path).absolutePath());
    if (!p.endsWith(u'/')) p += u'/';
    appContext().dataRootPath = p;
}

TSetupData &SetupData() { return *appContext().setupData; }
QString &CurrentUserName() { return appContext().currentUserName; }
int &UserRightsLevel() { return appContext().userRightsLevel; }
