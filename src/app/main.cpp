// The Mirovan program's entry: settings, the engine settings adjusted while the data modules
// come up, the main window, the message loop.
#include "app/keldormain.h"
#include "data/storage/database.h"
#include "platform/fileversion.h"
#include "shell/appcontext.h"
#include "shell/filejournal.h"
#include "shell/messages.h"
#include "shell/ui/guiapplication.h"
#include "shell/ui/guiinteraction.h"
#include "shell/sessionend.h"
#include "shell/settings.h"
#include "shell/startup.h"

#include <QDir>

#include <cstdio>
#include <memory>

MV_DEFINE_VERSION_INFO(MirovanVersionInfo, "Mirovan", "Mirovan - Kettős könyvviteli program");

namespace {

// The data root is the folder of the program file; MIROVAN_DATA_ROOT names another one
// (a development build, a second data set).
QString startupDataRoot()
{
    const QString fromEnv = qEnvironmentVariable("MIROVAN_DATA_ROOT");
    if (!fromEnv.trimmed().isEmpty()) return QDir(fromEnv.trimmed()).absolutePath();
    return QCoreApplication::applicationDirPath();
}

} // namespace

int main(int argc, char **argv)
{
    // A session that ends while the start-up repairs the program folder waits for the repair.
    sessionend::HoldSessionEndSignals();
    // The per-user config folder is named after the program; set before anything asks for it.
    QCoreApplication::setApplicationName(QStringLiteral("Mirovan"));
    QCoreApplication::setApplicationVersion(ProgramVersionText());
    GuiApplication app(argc, argv);
    // Qt's own dialogs (files, printing, colours) in Hungarian.
    app.loadQtTranslations();

    // Every message box, question and chooser of the program is a real dialog from here on,
    // and the progress windows are drawn (the wait below shows one).
    mv::GuiInteraction gui;
    // A session that ends while a start-up message waits closes it unanswered.
    sessionend::CloseHeldMessagesOnSessionEnd();

    // What the settings module does before the start-up proper.
    SetDataRootPath(startupDataRoot());
    // An update or restore cut short by a crash is finished or undone before any file of the
    // program is read; one that another process is doing right now (or another program's own
    // recovery) is waited for first. A start that gave up ends here, with nothing read or written.
    QString recoveryReport;
    const TStartRecovery recovery = RecoverBeforeStart(DataRootPath(), MaintenanceWaitLimitMs, &recoveryReport);
    // From here on the end of the session ends the message loop, and the program closes the
    // company and saves its settings as when the user leaves it.
    sessionend::EndMessageLoopOnSessionEnd();
    if (sessionend::SessionEndRequested() || recovery == TStartRecovery::SessionEnded) return 0;
    if (recovery != TStartRecovery::Ready) return 1;
    // A restore of companies that a crash cut short was finished or undone: the user hears which.
    ShowRecoveryReport(recoveryReport);
    // Settings that cannot be read are said before anything else: the program goes on with
    // the defaults (and asks for the login wherever users exist).
    if (QString error; !LoadSettings(&error))
        ShowMessageNo(9007, QStringLiteral("A beállítások nem olvashatók be, a program az alapértékekkel indul.\n") + error);
    // Copies of read-only openings that a program killed earlier left in the temp folder.
    mvdata::CompanyDatabase::removeStaleCopies();

    std::unique_ptr<TKeldorMain> mainWindow;

    StartupSequence startup;
    startup.initApplication = [&] {
        // Qt shows a hint for ten seconds by default, the pause the program wants.
        // The main window's handler replaces the default one once the main window class exists.
        app.setExceptionHandler(&GuiApplication::showException);
    };
    startup.createModules = [&] {
        // The program-wide data modules (non-visual components with the plug-ins, company data,
        // year rules) are created here, in that order, before the main window.

        // ---- The main window: the one place that constructs it. ----
        mainWindow = std::make_unique<TKeldorMain>();
        mainWindow->setWindowTitle(ApplicationTitle);
        // Part of the main window's creation: a waiting update of the maintenance utility.
        ReplaceUtilityFromUpdate();
        // ---- end of the main window's construction ----
    };
    startup.runMessageLoop = [&] { return RunMainWindow(*mainWindow); };

    int result = 1;
    try {
        result = startup.run();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "Mirovan: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Mirovan: start-up failed\n");
    }
    mainWindow.reset();
    SaveSettingsAtExit();
    return result;
}
