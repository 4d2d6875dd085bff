#pragma once
// What the main window decides, apart from its widgets: which company it opens at start,
// the state of the cash-desk button, whether the what's-new panel shows, the status line's
// texts, the quick-menu settings, how the sibling programs and the maintenance utility are
// started, and the text an escaped exception is reported with.
#include <QString>
#include <QStringList>

class QObject;
class TDGear;
class TSetupData;

namespace mainwindow {

// The program version text shown in the status line and kept in the settings ("v1.9.6.").
QString VersionText();

// "Dat" + the last three digits of (lastCompany + 1000) + "/": 5 gives "Dat005/".
QString RememberedCompanyFolder(int lastCompany);

enum class StartupCompany {
    Remembered,   // the last company is open
    First,        // Dat001 is open (no last company, or it failed with message 9991)
    None          // Dat001 failed too (message 9991): the program ends
};
// Opens the company at start: the remembered one when lastCompany > 0, else (or when that
// fails, after message 9991 naming its folder) "Dat001/"; when that fails too, message 9991
// naming "Dat001/". The folders are named with the data root: "(/data/root/Dat001/)".
StartupCompany OpenStartupCompany(TDGear &gear, int lastCompany);

// The program's exit status when the start-up found no company to open.
inline constexpr int NoCompanyExitStatus = 2;

// File names of the sibling programs (in their own folders beside the program folder) and the
// settings file of the cash-desk program in the program folder.
inline const QString CashDeskProgram = QStringLiteral("Osterlin");
inline const QString FixedAssetProgram = QStringLiteral("Valcroft");
inline const QString InvoicingProgram = QStringLiteral("Trennick");
inline const QString CashDeskSettingsFile = QStringLiteral("Cegek.cfg");

struct CashDeskButton {
    QString caption = QStringLiteral("Pénztár");
    bool isModule = false;
};
// "Pénztár (modul)" and module mode when the cash-desk program lies in the program folder and
// its Cegek.cfg there has [PROGRAM] MODULOS = "1"; "Pénztár" otherwise.
CashDeskButton ReadCashDeskButton(const QString &programFolder);
// True when the cash-desk program is installed as a module of this program.
bool CashDeskIsInstalledAsModule(const QString &programFolder);

// The what's-new panel shows when [PROGRAM] VALTOZASOKVER of the settings file differs from
// the version text, unless [PROGRAM] VALTOZASOKTILTAS is set.
bool WhatsNewPanelVisible(const QString &settingsFile);
// After the change log was shown: the version text as seen, the panel allowed again.
bool MarkChangeLogSeen(const QString &settingsFile);

// Status line panel 2: "  " + name + "    ( " + folder + " )".
QString CompanyStatusText(const QString &companyName, const QString &dataFolder);

// The non-empty quick-menu captions of the settings, in order.
QStringList QuickMenuCaptions(const TSetupData &setup);
// The first ten captions into the settings' entries 1, 2, ...; the rest emptied.
void StoreQuickMenuCaptions(TSetupData &setup, const QStringList &captions);

struct ProgramLaunch {
    QString file;              // the name reported when the start fails
    QString program;           // full path of the program file
    QString workingFolder;
};
enum class SiblingProgram { CashDesk, FixedAssets, Invoicing };
// Where a sibling program is started from: the cash-desk program from the folder above the
// program folder (from the program folder itself when it is installed there as a module), the
// other two from their own folders beside the program folder.
ProgramLaunch SiblingProgramLaunch(SiblingProgram which, const QString &programFolder, bool cashDeskIsModule);

// Arguments of the maintenance utility for an operation: "P1" and the operation number.
QStringList MaintenanceUtilityArguments(int operation);

// The text an exception that escaped an event handler is reported with:
// class + " | " + object name + " ~~ " + message (without the name part when the object has
// no name).
QString ExceptionReportText(const QObject *sender, const QString &message);
// The event note of it: "Exception : " + the text, cut to 255 characters.
QString ExceptionNote(const QString &reportText);

} // namespace mainwindow
