/*
 * Turns settings, folder names and installed files into the decisions and texts the main window
 * needs, without touching a widget. The functions keep no state of their own: each works from its
 * arguments, the settings file it opens, or the data root and program version. Only
 * OpenStartupCompany acts on the program, opening a company through the gear it is given. The
 * what's-new functions form a pair over the same two keys: one decides whether the panel shows,
 * the other records that the changes were read.
 */
#include "app/mainwindowlogic.h"

#include "data/dgear.h"
#include "platform/inifile.h"
#include "shell/appcontext.h"
#include "shell/messagecatalogue.h"
#include "shell/messages.h"
#include "shell/programfiles.h"
#include "shell/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>

namespace mainwindow {

namespace {
const QString ProgramSection = QStringLiteral("PROGRAM");
const QString SeenVersionKey = QStringLiteral("VALTOZASOKVER");
const QString PanelOffKey = QStringLiteral("VALTOZASOKTILTAS");
const QString FirstCompanyFolder = QStringLiteral("Dat001/");

// Lets file names be appended directly. An empty folder becomes "/", so callers pass a real path.
QString withSlash(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}
} // namespace

QString VersionText() { return mv::ProgramVersionText(); }

QString RememberedCompanyFolder(int lastCompany)
{
    // Adding 1000 keeps the leading zeros: 42 gives 1042, then "042". The sum is 64-bit so that a
    // huge number cannot overflow; above 999 only the last three digits count.
    return QStringLiteral("Dat") + QString::number(qint64(lastCompany) + 1000).right(3) + u'/';
}

// The detail of message 9991 at start: the company folder as the user finds it on disk, so a
// data root without companies says where it was looked for.
static QString MissingCompanyDetail(const QString &folder) { return u'(' + DataRootPath() + folder + u')'; }

StartupCompany OpenStartupCompany(TDGear &gear, int lastCompany)
{
    if (lastCompany > 0) {
        const QString folder = RememberedCompanyFolder(lastCompany);
        if (gear.OpenCompany(folder, true, false)) return StartupCompany::Remembered;
        // Shown before the fallback, so the user learns that the remembered company failed even
        // when Dat001 then opens.
        gear.ShowOpenFailure(MissingCompanyDetail(folder));
    }
    if (gear.OpenCompany(FirstCompanyFolder, true, false)) return StartupCompany::First;
    gear.ShowOpenFailure(MissingCompanyDetail(FirstCompanyFolder));
    return StartupCompany::None;
}

bool CashDeskIsInstalledAsModule(const QString &programFolder)
{
    const QString folder = withSlash(programFolder);
    if (!QFileInfo(folder + CashDeskProgram).isFile()) return false;
    IniFile cfg(folder + CashDeskSettingsFile);
    return cfg.readString(ProgramSection, QStringLiteral("MODULOS"), QStringLiteral("0")) == u"1";
}

CashDeskButton ReadCashDeskButton(const QString &programFolder)
{
    CashDeskButton b;
    if (CashDeskIsInstalledAsModule(programFolder)) {
        b.caption = QStringLiteral("Pénztár (modul)");
        b.isModule = true;
    }
    return b;
}

bool WhatsNewPanelVisible(const QString &settingsFile)
{
    IniFile cfg(settingsFile);
    // A matching version hides the panel whatever the off key says; the off key matters only for a
    // version not yet seen.
    if (cfg.readString(ProgramSection, SeenVersionKey) == VersionText()) return false;
    return !cfg.readBool(ProgramSection, PanelOffKey, false);
}

bool MarkChangeLogSeen(const QString &settingsFile)
{
    IniFile cfg(settingsFile);
    cfg.writeString(ProgramSection, SeenVersionKey, VersionText());
    // Clearing the off key lets the panel return with the next version; for this one the stored
    // version keeps it hidden.
    cfg.writeBool(ProgramSection, PanelOffKey, false);
    // Only these two keys reach the file; whatever another program saved meanwhile stays.
    return cfg.saveChangedKeys();
}

QString CompanyStatusText(const QString &companyName, const QString &dataFolder)
{
    return QStringLiteral("  ") + companyName + QStringLiteral("    ( ") + dataFolder + QStringLiteral(" )");
}

QStringList QuickMenuCaptions(const TSetupData &setup)
{
    QStringList out;
    for (const QString &c : setup.QM)
        if (!c.isEmpty()) out.append(c);
    return out;
}

void StoreQuickMenuCaptions(TSetupData &setup, const QStringList &captions)
{
    // Runs over the settings' entries, not the captions, so surplus captions are dropped and a
    // shorter list blanks the old remainder.
    for (int i = 0; i < int(setup.QM.size()); ++i) setup.QM[i] = i < captions.size() ? captions.at(i) : QString();
}

ProgramLaunch SiblingProgramLaunch(SiblingProgram which, const QString &programFolder, bool cashDeskIsModule)
{
    const QString folder = withSlash(QDir::cleanPath(programFolder));
    const QString parent = withSlash(QDir::cleanPath(folder + QStringLiteral("..")));
    ProgramLaunch l;
    switch (which) {
    case SiblingProgram::CashDesk:
        l.file = CashDeskProgram;
        // The file is checked again here: if the module has gone since the flag was read, the
        // parent folder is used.
        l.workingFolder = cashDeskIsModule && QFileInfo(folder + CashDeskProgram).isFile() ? folder : parent;
        break;
    case SiblingProgram::FixedAssets:
        l.file = FixedAssetProgram;
        l.workingFolder = parent + progfiles::FixedAssetProgramFolder;
        break;
    case SiblingProgram::Invoicing:
        l.file = InvoicingProgram;
        l.workingFolder = parent + progfiles::InvoicingProgramFolder;
        break;
    }
    // Plain concatenation, so each working folder above has to end in a slash.
    l.program = l.workingFolder + l.file;
    return l;
}

QStringList MaintenanceUtilityArguments(int operation)
{
    return {QStringLiteral("P1"), QString::number(operation)};
}

QString ExceptionReportText(const QObject *sender, const QString &message)
{
    QString who = sender ? QString::fromLatin1(sender->metaObject()->className()) : QStringLiteral("QApplication");
    if (sender && !sender->objectName().isEmpty()) who += QStringLiteral(" | ") + sender->objectName();
    return who + QStringLiteral(" ~~ ") + message;
}

QString ExceptionNote(const QString &reportText)
{
    // The cut includes the 12-character prefix, which leaves 243 characters for the report.
    return (QStringLiteral("Exception : ") + reportText).left(255);
}

} // namespace mainwindow
