// The utility's update and restores in a process of their own, for the tests that run them over
// a data root that refuses (a read-only folder, a full disk: tests/maintenance/diskshim.cpp
// preloaded). Each runs the wizard's own steps: the update flow from the archive on disk to its
// installation, the data restore of every company of a backup, the program restore. Every
// message the user would see is printed, one line each ("message <text>", line breaks shown as
// "|"), then "result <n>": 0 when the work was done.
//
//   maintenance_quorvelchild update <data root> <archive> <temp folder> <public key, hex>
//   maintenance_quorvelchild datarestore <data root> <archive>
//   maintenance_quorvelchild programrestore <data root> <archive> <machine folder>
//   maintenance_quorvelchild extract <folder> <archive>        every entry of a backup archive,
//                                                               its error as the one message
//   maintenance_quorvelchild inisave <folder> <settings file>  a key of the file changed and
//                                                               saved, its error as the message
#include "maintenance/databackup.h"
#include "maintenance/mediastream.h"
#include "maintenance/programbackup.h"
#include "maintenance/startup.h"
#include "maintenance/wizardlogic.h"
#include "platform/inifile.h"
#include "platform/scriptedinteraction.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) return 2;
    const QString op = args[1];
    QString root = args[2];
    if (!root.endsWith(u'/')) root += u'/';
    const QString archive = args[3];
    // Nobody answers: every question takes its default button.
    mv::ScriptedInteraction seam;
    int result = -1;
    QStringList said;   // what the steps said, after the messages they showed
    if (op == u"update" && args.size() == 6) {
        const TUtilityStart start = PrepareUtilityStart({QStringLiteral("P1"), QStringLiteral("3")}, root);
        if (!start.ok) return 3;
        TUpdateFlow flow(start, args[4]);
        flow.publicKey = QByteArray::fromHex(args[5].toLatin1());
        if (flow.Locate(SourceFile, archive)) result = flow.Install() == TUpdateFlow::Installed ? 0 : 1;
    } else if (op == u"datarestore") {
        const TUtilityStart start = PrepareUtilityStart({QStringLiteral("P1"), QStringLiteral("2")}, root);
        if (!start.ok) return 3;
        TDataBackup backup(ProgramIdentityOf(start));
        if (backup.ReadBackupInfo(archive)) result = backup.RestoreData(archive);
    } else if (op == u"programrestore" && args.size() == 5) {
        const TUtilityStart start = PrepareUtilityStart({QStringLiteral("P1"), QStringLiteral("5")}, root);
        if (!start.ok) return 3;
        TProgramIdentity id = ProgramIdentityOf(start);
        id.MachineFolder = args[4].endsWith(u'/') ? args[4] : args[4] + u'/';
        TProgramBackup backup(id);
        if (backup.ReadProgramBackupInfo(archive)) result = backup.RestoreProgram(archive);
    } else if (op == u"extract") {
        TMediaStream ms;
        ms.setFileName(archive);
        ms.setReadOnly(true);
        ms.Open();
        if (ms.Active() && ms.ExtractAll(root, -1)) result = 0;
        else said << MediaErrorMessage(ms.ErrorCode()) + QStringLiteral(" (%1)").arg(ms.ErrorDetail());
    } else if (op == u"inisave") {
        IniFile ini;
        ini.load(archive);
        ini.writeString(QStringLiteral("AlapAdat"), QStringLiteral("Nev"), QStringLiteral("Új név Kft."));
        if (ini.save()) result = 0;
        else said << ini.errorString();
    } else {
        return 2;
    }
    QStringList shown;
    for (const mv::MessageRequest &m : std::as_const(seam.messages)) shown << m.text;
    shown += said;
    for (QString text : std::as_const(shown)) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("|")).replace(u'\n', u'|').replace(u'\r', u'|');
        std::printf("message %s\n", text.toUtf8().constData());
    }
    std::printf("result %d\n", result);
    std::fflush(stdout);
    return 0;
}
