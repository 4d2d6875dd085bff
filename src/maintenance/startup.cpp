/*
 * Decides from the arguments what a run of the utility does, and carries out the two-process swap
 * of its own program file. PrepareUtilityStart parses, looks up the product and reads its
 * settings, leaving at the first failed check with a warning and ok still false, so ok has to be
 * asked before the settings are relied on. For the swap, HandOverToUpdateCopy starts a copy of the
 * program with "1", IsSelfReplacementMode recognises that start, and RunSelfReplacement waits
 * until the original is free. Without a waiting update file neither the hand-over nor the swap
 * does anything.
 */
#include "maintenance/startup.h"

#include "maintenance/routines.h"
#include "platform/folderhandle.h"
#include "platform/inifile.h"
#include "shell/filehelpers.h"
#include "shell/programfiles.h"
#include "shell/startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {

// Filled by position, so a row follows the field order of TProductInfo. The first row must exist:
// DefaultProduct returns it without a check.
const TProductInfo Products[] = {
    {1, QStringLiteral("Mirovan"), progfiles::SettingsFile, QStringLiteral("mirovanupdate.ini"),
     QStringLiteral("mirovanupdate.ams"), QStringLiteral("MIROVAN"), QStringLiteral("Mirovan"),
     QStringLiteral("Tolvar kettős könyvviteli program"), QStringLiteral("Alap"), QStringLiteral("Verzio")},
};

} // namespace

const TProductInfo *FindProduct(int number)
{
    for (const TProductInfo &p : Products)
        if (p.number == number) return &p;
    // Product number 0, left by the parser when no usable digit was given, ends here too, as no
    // row has it.
    return nullptr;
}

const TProductInfo &DefaultProduct() { return Products[0]; }

// Walks the trimmed arguments with `at` as the next one to read. "p1", "3", "x" gives product 1,
// operation 3 and extra argument "x"; "3" alone gives operation 3 with product 0.
TCommandLine ParseCommandLine(const QStringList &arguments)
{
    TCommandLine c;
    QStringList args;
    for (const QString &a : arguments) args << a.trimmed();
    int at = 0;
    // A leading "P" argument is used up even when its digit is refused: "P9" leaves the product 0,
    // yet the operation is still looked for in the second argument.
    if (!args.isEmpty() && args[0].size() >= 1 && args[0][0].toUpper() == u'P') {
        const QString p = args[0];
        if (p.size() >= 2 && p[1] >= u'1' && p[1] <= u'8') c.productNo = p[1].digitValue();
        at = 1;
    }
    if (at < args.size()) {
        const QString op = args[at];
        c.operationText = op;
        // Exactly one digit counts: "12" leaves OpNone, though operationText keeps it.
        if (op.size() == 1 && op[0] >= u'1' && op[0] <= u'6') {
            c.operation = op[0].digitValue();
        } else if (op.size() >= 2 && op[0].toUpper() == u'A') {
            c.operation = OpAutoBackup;
            c.scriptName = op.mid(1).trimmed();
        }
    }
    if (c.productNo != 0 && c.operation != OpNone && at + 1 < args.size()) c.extraArgument = args[at + 1];
    return c;
}

QString MissingProgramFileText(const QString &fileName)
{
    return QStringLiteral("Egy, a program/frissítés indításához szükséges program hiányzik (%1)").arg(fileName);
}

TUtilityStart PrepareUtilityStart(const QStringList &arguments, const QString &dataRoot)
{
    TUtilityStart s;
    s.command = ParseCommandLine(arguments);
    s.settings.dataRoot = TypedFolder(dataRoot);
    // A usable value from the start; it is replaced below only by a folder that could be made or
    // already exists.
    s.settings.backupFolder = s.settings.dataRoot;
    const TUtilitySettings &st = s.settings;

    const TProductInfo *product = FindProduct(s.command.productNo);
    bool scriptMissing = false;
    if (s.command.operation == OpAutoBackup) {
        const QFileInfo script(QDir(st.dataRoot).filePath(s.command.scriptName));
        // The empty name is asked separately, because filePath would then give the data folder
        // itself. A script found is stored with its absolute path, so it no longer depends on the
        // current folder.
        scriptMissing = s.command.scriptName.isEmpty() || !script.isFile();
        if (!scriptMissing) s.command.scriptName = script.absoluteFilePath();
    }
    if (!product || s.command.operation == OpNone || scriptMissing) {
        s.warning = WrongParametersText;
        return s;
    }
    s.product = product;

    const QString settingsPath = st.dataRoot + product->settingsFile;
    if (!QFileInfo(settingsPath).isFile()) {
        s.warning = MissingProgramFileText(product->settingsFile);
        return s;
    }
    IniFile ini(settingsPath);
    TUtilitySettings &w = s.settings;
    w.companyDataPresent = true;
    if (mv::makeFolderPath(w.dataRoot + progfiles::BackupFolder, nullptr)) w.backupFolder = w.dataRoot + progfiles::BackupFolder;
    const QString chosen = ini.readString(QStringLiteral("Alap"), QStringLiteral("MentesKonyvtar")).trimmed();
    // A chosen folder that does not exist is passed over, and the backup folder set before stays.
    if (!chosen.isEmpty() && QFileInfo(chosen).isDir()) w.backupFolder = TypedFolder(chosen);
    w.installedVersion = ini.readString(product->versionSection, product->versionKey).trimmed();
    w.primaryBackupPath = ini.readString(QStringLiteral("Extra"), QStringLiteral("ElsoMentes")).trimmed();
    w.secondaryBackupPath = ini.readString(QStringLiteral("Extra"), QStringLiteral("MasodMentes")).trimmed();
    w.backupNameStamp = ini.readInteger(QStringLiteral("Extra"), QStringLiteral("MentesTipus"), 1);
    w.updateBaseAddress = ini.readString(QStringLiteral("Frissites"), QStringLiteral("Cim")).trimmed();
    s.ok = true;
    return s;
}

QString ProgramToRestart(const TUtilityStart &start, int operation)
{
    // Relies on the operations 1 to 5 standing side by side in TOperation; a new value between
    // them would restart the program as well.
    if (!start.ok || operation < OpDataBackup || operation > OpProgramRestore) return QString();
    return start.settings.dataRoot + start.product->programFile;
}

QString UtilityUpdateCopy(const QString &folder)
{
    return QDir(folder).filePath(progfiles::MaintenanceProgram + QStringLiteral("Update"));
}

bool IsSelfReplacementMode(const QStringList &arguments, const QString &programFilePath)
{
    // Does not clash with the data backup, also "1": without a "P" argument the product stays 0
    // and PrepareUtilityStart refuses it.
    if (arguments.size() == 1 && arguments[0].trimmed() == u"1") return true;
    if (!arguments.isEmpty()) return false;
    const QFileInfo self(programFilePath);
    return self.completeBaseName().toUpper() == (progfiles::MaintenanceProgram + QStringLiteral("Update")).toUpper()
        && QFileInfo::exists(utilityfiles::update(self.absolutePath()));
}

QString SelfReplacementInUseText()
{
    return QStringLiteral("A Quorvel segédprogram frissítése nem történt meg, mert a fájl használatban van.\r\n"
                          "Zárja be az összes programot, és indítsa el QuorvelUpdate.exe programot, majd zárja be.");
}

TSelfReplaceResult RunSelfReplacement(const QString &folder, const QByteArray &publicKey, int tries,
                                      const std::function<void()> &pause)
{
    if (!QFileInfo::exists(utilityfiles::update(folder))) return TSelfReplaceResult::NoUpdate;
    const QString program = utilityfiles::program(folder);
    // Starts as true, so with no tries at all the answer is StillInUse and nothing is replaced.
    bool inUse = true;
    for (int i = 0; i < tries; ++i) {
        inUse = IsFileInUse(program);
        if (!inUse) break;
        // With the default 200 tries and no `pause` given, the wait lasts about 200 * 50 ms = 10
        // seconds.
        if (pause) pause();
        else QThread::msleep(50);
    }
    if (inUse) return TSelfReplaceResult::StillInUse;
    return ReplaceUtilityFromUpdate(folder, publicKey) ? TSelfReplaceResult::Replaced : TSelfReplaceResult::NotReplaced;
}

bool HandOverToUpdateCopy(const QString &folder, const QString &ownProgramFile)
{
    if (!QFileInfo::exists(utilityfiles::update(folder))) return false;
    const QString copy = UtilityUpdateCopy(folder);
    // The copy is brought in through its folder's handle, executable as the program is.
    if (!mv::removePath(copy, nullptr) || !mv::bringInFile(ownProgramFile, copy, ModeBitsOf(ownProgramFile), nullptr)) return false;
    // The lone "1" is what IsSelfReplacementMode looks for in the started copy.
    return RunProgramFile(copy, QStringLiteral("1")) >= 0;
}
