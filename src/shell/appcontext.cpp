/*
 * Keeps track of the current AppContext and routes the accessors through it. Each accessor looks
 * the context up anew, so a switch takes effect at the next call, while a reference fetched
 * earlier still points into the old context. Folder paths leave here ending in '/', ready for a
 * name to be appended.
 */
#include "shell/appcontext.h"
#include "shell/settings.h"
#include "platform/inifile.h"
#include "platform/userfile.h"

#include <QDir>
#include <QStandardPaths>

AppContext::AppContext() : setupData(std::make_unique<TSetupData>()) {}
// Defined here because freeing setupData needs the complete TSetupData, which the header only
// declares.
AppContext::~AppContext() = default;

namespace {
AppContext &defaultContext()
{
    // Built at first use, so it is ready even for a call made during static initialization.
    static AppContext ctx;
    return ctx;
}
AppContext *g_current = nullptr;
// Every save checks the folders between the data root and its file: the root is the current
// context's, whichever that is when the save is made.
const bool g_rootForSaves = (mv::setDataRootProvider([] { return DataRootPath(); }), true);
} // namespace

AppContext &appContext() { return g_current ? *g_current : defaultContext(); }

AppContext *setAppContext(AppContext *ctx)
{
    // May be null, meaning the default context; handing it back later restores exactly that.
    AppContext *old = g_current;
    g_current = ctx;
    return old;
}

AppContextScope::AppContextScope(const QString &dataRoot) : m_previous(setAppContext(&m_ctx))
{
    if (!dataRoot.isEmpty()) {
        // The scope's context is already current here, so the root lands in it and not in the
        // previous one.
        SetDataRootPath(dataRoot);
        m_ctx.machineConfigFolder = DataRootPath() + QStringLiteral("Machine/");
    }
}

// Scopes must end in reverse order of their creation, or a destroyed context could become current
// again.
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

const QString &CompanyDataFolder() { return appContext().companyDataFolder; }

bool SetCompanyDataFolder(const QString &relativeFolder)
{
    QString f = relativeFolder.trimmed();
    // Done before the checks, so "..\Dat001" is caught as "../Dat001".
    f.replace(u'\\', u'/');
    if (f.isEmpty()) {
        appContext().companyDataFolder.clear();
        IniFile::setFolderNeverMade(QString());
        return true;
    }
    f = QDir::cleanPath(f);
    // Judged after cleaning: "Dat001/../../x" has become "../x" and is refused, "Dat001/../Dat002"
    // is plain "Dat002" and passes. "." would be the data root itself.
    if (QDir::isAbsolutePath(f) || f == u".." || f.startsWith(u"../") || f == u".") {
        appContext().companyDataFolder.clear();
        IniFile::setFolderNeverMade(QString());
        return false;
    }
    if (!f.endsWith(u'/')) f += u'/';
    appContext().companyDataFolder = f;
    // The company's settings files are written into its folder, never the folder itself.
    IniFile::setFolderNeverMade(DataRootPath() + f);
    return true;
}

QString MachineConfigFolder()
{
    QString f = appContext().machineConfigFolder;
    if (f.isEmpty()) f = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (!f.endsWith(u'/')) f += u'/';
    return f;
}
