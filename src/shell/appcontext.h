#pragma once
// The program-wide state: data root, settings, logged-in user, open company and year rules.
// One instance is current; tests build a fresh one each (AppContextScope).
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
    std::unique_ptr<TSetupData> setupData;
    QString currentUserName;         // at most 15 characters
    int userRightsLevel = 3;
    int cashDeskImportRequest = -1;
    bool cashDeskIsModule = false;
    bool suppressSaveSettings = false;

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
