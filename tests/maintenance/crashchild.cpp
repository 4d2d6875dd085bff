// The process the crash-consistency test kills. Started once per kind of work, it reads one
// line per round from standard input, the step to die at (0: none), and forks a child that
// installs an update or restores a program backup into a program folder. The child reports
// each file operation of the work ("step") and, given a step, kills itself with SIGKILL right
// after it, as a crash or power cut there would stop it; the test kills others from outside
// at random moments ("pid" names the child). After each round: "end killed" or "end <code>".
// Forking one started helper keeps a round to the cost of the work, not of a program start.
//
//   maintenance_crashchild update  <program folder> <archive>
//   maintenance_crashchild restore <program folder> <archive> <machine folder>
//   maintenance_crashchild datarestore <data root> <archive>      every company of a data backup
//   maintenance_crashchild datarestore-failing <data root> <archive>
//       the same, but the swap of the third company fails: right after Dat003 was set aside its
//       restored folder vanishes ("planted"), so the restore undoes the swap of the first two
//
// It also stands for a program whose start-up recovery is slow: "recover" runs the recovery of
// the folder, stops after its first file operation ("paused") until a line comes on standard
// input, and reports "recovered" when it is done (and then ends, letting the lock go).
//
//   maintenance_crashchild recover <program folder> <machine folder>
// (the machine folder: the user's own settings folder, whose machine settings file a journal of
// a program restore may name)
#include "maintenance/databackup.h"
#include "maintenance/programbackup.h"
#include "platform/scriptedinteraction.h"
#include "maintenance/updater.h"
#include "shell/appcontext.h"
#include "shell/filejournal.h"

#include <QCoreApplication>
#include <QDir>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <sys/wait.h>
#include <unistd.h>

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

QString g_root;
bool g_planted = false;

// The obstacle of a failing swap, planted once the third company's folder is set aside: its
// restored folder is taken away, so it cannot take the company's place.
void plantObstacle()
{
    if (g_planted || QFileInfo::exists(g_root + QStringLiteral("/Dat003"))) return;
    const QDir root(g_root);
    const QStringList aside = root.entryList({QStringLiteral(".Dat003.old-*")}, QDir::Dirs | QDir::Hidden);
    const QStringList restored = root.entryList({QStringLiteral(".Dat003.restore-*")}, QDir::Dirs | QDir::Hidden);
    if (aside.isEmpty() || restored.isEmpty()) return;
    for (const QString &name : restored) QDir(root.filePath(name)).removeRecursively();
    g_planted = true;
    std::fputs("planted\n", stdout);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == u"recover") {
        appContext().machineConfigFolder = args[3].endsWith(u'/') ? args[3] : args[3] + u'/';
        TFileSwitch::StepHook = [] {
            if (g_steps++ > 0) return;
            std::puts("paused");
            std::fflush(stdout);
            char go[8];
            if (!std::fgets(go, sizeof go, stdin)) {}
        };
        const bool repaired = RecoverInterruptedMaintenance(args[2]);
        std::printf("recovered %d\n", repaired ? 1 : 0);
        std::fflush(stdout);
        return 0;
    }
    if (args.size() < 4 || (args[1] == u"restore" && args.size() < 5)) return 2;
    const QString root = args[2];
    const QString archive = args[3];
    g_root = root;
    TFileSwitch::StepHook = args[1] == u"datarestore-failing" ? +[] {
        plantObstacle();
        step();
    } : step;
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
        std::fflush(stdout);
        const pid_t child = ::fork();
        if (child < 0) return 3;
        if (child == 0) {
            g_killAt = std::strtol(line, nullptr, 10);
            bool ok = false;
            if (args[1] == u"update") {
                int code = 0;
                std::unique_ptr<TUpdatePackage> package = OpenUpdateArchive(archive, &code);
                ok = package && InstallUpdatePackage(*package, root, QStringLiteral("Quorvel")).ok;
            } else if (args[1].startsWith(u"datarestore")) {
                // Nobody answers: a question or a failure would show in the result.
                mv::ScriptedInteraction seam;
                TProgramIdentity id;
                id.DataRoot = root + u'/';
                TDataBackup backup(id);
                ok = backup.ReadBackupInfo(archive) && backup.RestoreData(archive) == 0;
                // Where the utility has told the success: the restore's journal goes only now.
                if (ok) backup.FinishRestore();
            } else {
                TProgramIdentity id;
                id.DataRoot = root;
                id.MachineFolder = args[4] + u'/';
                ok = TProgramBackup(id).RestoreProgram(archive) == 0;
            }
            std::printf("done %ld\n", g_steps);
            std::fflush(stdout);
            ::_exit(ok ? 0 : 1);
        }
        std::printf("pid %ld\n", long(child));
        std::fflush(stdout);
        int status = 0;
        while (::waitpid(child, &status, 0) < 0) {}
        if (WIFSIGNALED(status)) std::printf("end killed\n");
        else std::printf("end %d\n", WEXITSTATUS(status));
        std::fflush(stdout);
    }
    return 0;
}
