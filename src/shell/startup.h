#pragma once
// The main program's start-up: the database-engine settings it adjusts for the time the data
// modules come up, the order of the start-up steps, and the completion of the maintenance
// utility's self-update.
#include "platform/keystore.h"

#include <QByteArray>
#include <QString>

#include <functional>

// The application's title (task switcher, main window).
inline const QString ApplicationTitle = QStringLiteral("Mirovan - Kettős könyvviteli program");

// Engine settings in the key store. Readers give their defaults when the key is missing (or,
// for the numbers, when the text is not a number); writers do nothing when it is missing.
namespace enginekeys {
inline const QString SystemInit = QStringLiteral("Software\\Borland\\Database Engine\\Settings\\SYSTEM\\INIT");
inline const QString DbaseInit = QStringLiteral("Software\\Borland\\Database Engine\\Settings\\DRIVERS\\DBASE\\INIT");
inline const QString DbaseTableCreate = QStringLiteral("Software\\Borland\\Database Engine\\Settings\\DRIVERS\\DBASE\\TABLE CREATE");
inline const QString MaxFileHandles = QStringLiteral("MAXFILEHANDLES");
inline const QString LangDriver = QStringLiteral("LANGDRIVER");
inline const QString Level = QStringLiteral("LEVEL");
}

int ReadBdeMaxFileHandles(const KeyStore &store = KeyStore());          // default 128
void WriteBdeMaxFileHandles(int value, const KeyStore &store = KeyStore());
QString ReadBdeLangDriver(const KeyStore &store = KeyStore());          // trimmed, upper case
void WriteBdeLangDriver(const QString &value, const KeyStore &store = KeyStore());
int ReadBdeTableLevel(const KeyStore &store = KeyStore());              // default 7
void WriteBdeTableLevel(int value, const KeyStore &store = KeyStore());

// The start-up order. The engine settings are adjusted before `initApplication` and
// `createModules` run and restored after them (language driver and table level at once,
// the file handles after the message loop), also when a step throws; the exception then
// leaves run() and the message loop does not run.
class StartupSequence {
public:
    explicit StartupSequence(const KeyStore &store = KeyStore());

    // Set up the application object: title, exception handler.
    std::function<void()> initApplication;
    // Create the data modules and the main window.
    std::function<void()> createModules;
    // Run the message loop; its result is run()'s result.
    std::function<int()> runMessageLoop;

    int run();

    // The engine settings as found at start.
    int SavedMaxFileHandles = 128;
    QString SavedLangDriver;            // at most 80 characters
    int SavedTableLevel = 7;

private:
    void restoreDriverAndLevel();
    void restoreMaxFileHandles();
    KeyStore m_store;
};

// The maintenance utility's files in the program folder: the program, its waiting update (with
// its signature file, updatesig::SignatureFileOf), and the previous version kept after a swap.
namespace utilityfiles {
QString program(const QString &folder);
QString update(const QString &folder);
QString previous(const QString &folder);
}

// Puts a waiting update of the maintenance utility in place: only when the update is newer
// than the utility (or the utility is missing), its signature verifies against the release key
// (`publicKey`; the built-in one unless given), and the utility is not in use. The utility is
// kept as the previous version; when the update cannot be moved into place, the utility gets
// its own name back. Never throws, shows nothing; true when the
// update was put in place. `folder` is the program folder.
bool ReplaceUtilityFromUpdate(const QString &folder);
bool ReplaceUtilityFromUpdate(const QString &folder, const QByteArray &publicKey);
// The same in the folder of the running program file.
bool ReplaceUtilityFromUpdate();
