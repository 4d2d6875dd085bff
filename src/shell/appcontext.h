#pragma once
// The program-wide state: data root, settings, logged-in user, open company and year rules.
// One instance is current; tests build a fresh one each (AppContextScope).
#include <QHash>
#include <QString>
#include <memory>

class TSetupData;
class TDGear;
class TEvAdatok;
class TCegAdatok;
class TNonVisualComponents;

struct AppContext {
    AppContext();
    ~AppContext();

    QString dataRootPath;            // the program folder, always ending in '/'
    // The open company's folder relative to the data root ("Dat001/"); empty when none is open.
    QString companyDataFolder;
    // Folder of the machine-local settings file; empty means the per-user config folder.
    QString machineConfigFolder;
    std::unique_ptr<TSetupData> setupData;
    // The settings texts as last loaded or saved ("Section/Key" -> text): a save writes only
    // what differs from them. The machine baseline holds only keys the machine file has.
    QHash<QString, QString> settingsBaseline;
    QHash<QString, QString> machineSettingsBaseline;
    QString currentUserName;         // at most 15 characters
    int userRightsLevel = 3;
    int cashDeskImportRequest = -1;
    bool cashDeskIsModule = false;
    bool suppressSaveSettings = false;  // the program-end save is skipped
    // PBKDF2 rounds of new password values; 0 means the users store's default. Tests lower it
    // so they run fast.
    int passwordHashRounds = 0;

    // Owned elsewhere (by the start-up code or the test that builds them); may be null.
    TDGear *dgear = nullptr;
    TEvAdatok *evAdatok = nullptr;
    TCegAdatok *companyData = nullptr;
    TNonVisualComponents *nonVisualComponents = nullptr;
};

// The current context (a default one exists from the start).
AppContext &appContext();
// Makes `ctx` current (not owned); nullptr returns to the default context. Returns the previous.
AppContext *setAppContext(AppContext *ctx);

// Installs a fresh context for a scope (tests) and restores the previous one afterwards.
// With a data root, the machine-local settings go to its "Machine/" subfolder, so a test never
// touches the real per-user config folder.
class AppContextScope {
public:
    explicit AppContextScope(const QString &dataRoot = QString());
    ~AppContextScope();
    AppContext &context() { return m_ctx; }
private:
    AppContext m_ctx;
    AppContext *m_previous;
};

// Well-known accessors.
const QString &DataRootPath();
void SetDataRootPath(const QString &path);   // adds the trailing '/'
TSetupData &SetupData();
QString &CurrentUserName();
int &UserRightsLevel();
// The open company's folder relative to the data root, ending in '/'; empty when none is open.
const QString &CompanyDataFolder();
// Sets it (cleaned, with a trailing '/'); a folder that would leave the data root (absolute,
// or with "..") is refused and clears it. Returns whether it was accepted.
bool SetCompanyDataFolder(const QString &relativeFolder);
// The folder of the machine-local settings, ending in '/'.
QString MachineConfigFolder();
