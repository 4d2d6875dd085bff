// The maintenance utility's entry: the swap of its own program file when started for it, or
// one maintenance task of the product in the wizard window; the product is started again
// when the window closes.
#include "maintenance/advancedmediastream.h"
#include "maintenance/routines.h"
#include "maintenance/startup.h"
#include "maintenance/wizard.h"
#include "platform/fileversion.h"
#include "platform/folderhandle.h"
#include "shell/appcontext.h"
#include "shell/filehelpers.h"
#include "shell/filejournal.h"
#include "shell/messages.h"
#include "shell/sessionend.h"
#include "shell/ui/guiapplication.h"
#include "shell/ui/guiinteraction.h"
#include "shell/updatesignature.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

MV_DEFINE_VERSION_INFO(QuorvelVersionInfo, "Quorvel", "Tolvar Karbantartó Segédprogram");

int main(int argc, char **argv)
{
    // A session that ends while the start-up repairs the program folder waits for the repair.
    sessionend::HoldSessionEndSignals();
    // The utility works on the product's files: the per-user config folder is the product's.
    QCoreApplication::setApplicationName(QStringLiteral("Mirovan"));
    QCoreApplication::setApplicationVersion(ProgramVersionText());
    GuiApplication app(argc, argv);
    // Qt's own dialogs (files, printing, colours) in Hungarian.
    app.loadQtTranslations();
    QApplication::setApplicationDisplayName(QStringLiteral("Tolvar Karbantartó Segédprogram"));
    mv::GuiInteraction gui;
    // A session that ends while a start-up message waits closes it unanswered.
    sessionend::CloseHeldMessagesOnSessionEnd();
    // PgDn answers Yes in the utility's questions, as in the bookkeeping program's.
    gui.setPageDownAnswersYes(true);

    const QString programFile = QCoreApplication::applicationFilePath();
    const QString folder = QFileInfo(programFile).absolutePath() + u'/';
    const QStringList arguments = QCoreApplication::arguments().mid(1);

    if (IsSelfReplacementMode(arguments, programFile)) {
        // The swap is one rename; nothing here needs the signals held.
        sessionend::EndMessageLoopOnSessionEnd();
        if (RunSelfReplacement(folder, updatesig::BuiltInPublicKey()) == TSelfReplaceResult::StillInUse)
            ShowWarning(SelfReplacementInUseText(), QStringLiteral("Figyelmeztetés"));
        return 0;
    }

    // While the utility runs, its program file counts as in use, so the product leaves a
    // waiting update of the utility alone.
    ProgramInUseLock running(programFile);
    const QString copy = UtilityUpdateCopy(folder);
    mv::removePath(copy, nullptr);

    // The data root is the utility's folder; MIROVAN_DATA_ROOT names another one, as for the
    // bookkeeping program.
    QString dataRoot = folder;
    const QString fromEnv = qEnvironmentVariable("MIROVAN_DATA_ROOT").trimmed();
    if (!fromEnv.isEmpty()) dataRoot = QDir(fromEnv).absolutePath();
    SetDataRootPath(dataRoot);
    // An update or restore cut short by a crash is finished or undone before anything reads
    // the product's files; one another process is doing right now is waited for first.
    QString recoveryReport;
    const TStartRecovery recovery = RecoverBeforeStart(dataRoot, MaintenanceWaitLimitMs, &recoveryReport);
    // From here on the end of the session ends the wizard's message loop; work that is under
    // way (an update, a restore) runs to its end first, as it does not wait on the loop.
    sessionend::EndMessageLoopOnSessionEnd();
    if (sessionend::SessionEndRequested() || recovery == TStartRecovery::SessionEnded) return 0;
    if (recovery != TStartRecovery::Ready) return 1;
    // A restore of companies that a crash cut short was finished or undone: the user hears which.
    ShowRecoveryReport(recoveryReport);
    // The utility never rewrites the product's settings when it ends.
    appContext().suppressSaveSettings = true;

    const TUtilityStart start = PrepareUtilityStart(arguments, dataRoot);
    if (!start.ok) {
        ShowWarning(start.warning, QStringLiteral("Figyelmeztetés"));
        return 0;
    }
    // Downloads and update archives are kept in a private folder of this run; the folders of
    // runs that were killed go first.
    RemoveStaleTempWorkFolders(QStringLiteral("TolvarQuorvelTemp"));
    RemoveStaleTempWorkFolders(AmsTempFolderName);
    const QString tempFolder = CreateTempWorkFolder(QStringLiteral("TolvarQuorvelTemp"));
    if (tempFolder.isEmpty()) {
        ShowError(QStringLiteral("Nem hozható létre átmeneti könyvtár."), QStringLiteral("Hiba"));
        return 1;
    }
    mv::UserLock tempInUse(TempWorkFolderLock(tempFolder));
    tempInUse.tryLock(0);
    const int result = RunMaintenanceWizard(start, tempFolder);
    tempInUse.unlock();
    DeleteDirectory(tempFolder, true, false);

    // A session that ended leaves the waiting update of the utility for the next start.
    if (!sessionend::SessionEndRequested()) HandOverToUpdateCopy(folder, programFile);
    return result;
}
