// The process the crash-consistency test kills: installs an update or restores a program
// backup into a program folder. Each file operation of the work is reported on standard output
// ("step"), and with a step number given the process kills itself with SIGKILL right after that
// step, as a crash or power cut there would stop it.
//
//   maintenance_crashchild update  <program folder> <archive> <kill step, 0: never>
//   maintenance_crashchild restore <program folder> <archive> <kill step> <machine folder>
#include "maintenance/programbackup.h"
#include "maintenance/updater.h"
#include "shell/filejournal.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

namespace {
long g_killAt = 0;
long g_steps = 0;

void step()
{
    ++g_steps;
    std::fputs("step\n", stdout);
    std::fflush(stdout);
    if (g_killAt > 0 && g_steps >= g_killAt) std::raise(SIGKILL);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) return 2;
    const QString root = args[2];
    const QString archive = args[3];
    g_killAt = args[4].toLong();
    TFileSwitch::StepHook = step;
    bool ok = false;
    if (args[1] == u"update") {
        int code = 0;
        std::unique_ptr<TUpdatePackage> package = OpenUpdateArchive(archive, &code);
        ok = package && InstallUpdatePackage(*package, root, QStringLiteral("Quorvel")).ok;
    } else if (args[1] == u"restore" && args.size() > 5) {
        TProgramIdentity id;
        id.DataRoot = root;
        id.MachineFolder = args[5];
        ok = TProgramBackup(id).RestoreProgram(archive) == 0;
    }
    std::printf("done %ld\n", g_steps);
    return ok ? 0 : 1;
}
