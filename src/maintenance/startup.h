#pragma once
// The maintenance utility's start: its command line, the product it serves, the settings it
// reads from the product's files, the program it starts again when it closes, and the swap of
// its own program file when an update left a new one ("Quorvel.upd").
//
// The product table holds only the bookkeeping program: the sibling programs of the family
// are not part of this system, so their product numbers are refused like any wrong argument.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

struct TProductInfo {
    int number = 0;
    QString programFile;        // in the utility's folder
    QString settingsFile;       // in the utility's folder
    QString updateInfoFile;     // the update server's answer, saved under this name
    QString updateArchiveFile;  // the downloaded update archive
    QString key;                // section of the update information, PROGRAMAZONOSITO of archives
    QString identifier;         // written into and checked in backups
    QString displayName;
    QString versionSection;     // where the settings file holds the installed version
    QString versionKey;
};

// The row of a product number; null when the utility does not serve it.
const TProductInfo *FindProduct(int number);
// What the utility holds before the product is known: the bookkeeping program.
const TProductInfo &DefaultProduct();

enum TOperation : int {
    OpNone = 0,
    OpDataBackup = 1,
    OpDataRestore = 2,
    OpUpdate = 3,
    OpProgramBackup = 4,
    OpProgramRestore = 5,
    OpCompanySwitch = 6,
    OpAutoBackup = 7
};

struct TCommandLine {
    int productNo = 0;          // 0: not given or not a digit 1-8
    int operation = OpNone;
    QString operationText;      // the operation argument as given (trimmed)
    QString extraArgument;      // only read when product and operation are known
    QString scriptName;         // operation 7: the automatic backup script
};

// The arguments after the program name: "P<digit>" (either case), the operation ("1"-"6", or
// "A<script>"), an optional extra argument. Without a "P" argument the first one is the
// operation and the product stays 0.
TCommandLine ParseCommandLine(const QStringList &arguments);

// The settings the utility reads from the product's settings file.
struct TUtilitySettings {
    QString dataRoot;               // the utility's folder, ends in '/'
    QString backupFolder;           // "Mentes/" of the data root, or [Alap] MentesKonyvtar
    QString primaryBackupPath;      // [Extra] ElsoMentes
    QString secondaryBackupPath;    // [Extra] MasodMentes
    int backupNameStamp = 1;        // [Extra] MentesTipus: 1 date, 2 date and time in names
    QString installedVersion;       // the product's version key, trimmed
    // The update server's folder ([Frissites] Cim); the utility asks it for
    // "currentupdate.php" and fetches the archives it names. Only HTTPS addresses are used.
    QString updateBaseAddress;
    bool companyDataPresent = false;
};

// What the start decided: the command line, the product and its settings; or the warning
// with which the utility ends (ok false).
struct TUtilityStart {
    bool ok = false;
    QString warning;
    TCommandLine command;
    const TProductInfo *product = &DefaultProduct();
    TUtilitySettings settings;
};

inline const QString WrongParametersText = QStringLiteral("Helytelen paraméterezés!");
QString MissingProgramFileText(const QString &fileName);

// The start of the wizard: parses `arguments`, checks them and reads the product's settings
// from `dataRoot` (the utility's folder). Creates the backup folder "Mentes" when missing.
// A script name without a folder is looked for in `dataRoot`.
TUtilityStart PrepareUtilityStart(const QStringList &arguments, const QString &dataRoot);

// The program the utility starts when its window closes after `operation` (the wizard may
// have changed it): the product's program after operations 1-5, nothing after a company
// switch or an automatic backup. Empty when nothing is to be started.
QString ProgramToRestart(const TUtilityStart &start, int operation);

// The utility's copy that performs the swap of its own program file after it ends.
QString UtilityUpdateCopy(const QString &folder);   // folder + "QuorvelUpdate"

// Whether the utility was started to swap in its own update: the only argument "1", or no
// argument when the program file is the copy "QuorvelUpdate" and "Quorvel.upd" waits in its
// folder.
bool IsSelfReplacementMode(const QStringList &arguments, const QString &programFilePath);

// The swap of the self-replacement mode. Waits (up to `tries` tests, `pause` between them)
// until "Quorvel" of `folder` is no longer in use, then puts "Quorvel.upd" in its place when
// its signature verifies against `publicKey` (see ReplaceUtilityFromUpdate).
enum class TSelfReplaceResult { NoUpdate, Replaced, StillInUse, NotReplaced };
TSelfReplaceResult RunSelfReplacement(const QString &folder, const QByteArray &publicKey, int tries = 200,
                                      const std::function<void()> &pause = {});
// The message when the utility stayed in use.
QString SelfReplacementInUseText();

// At the utility's end: when "Quorvel.upd" waits beside it, copies the utility's own program
// file to "QuorvelUpdate" and starts that copy with the argument "1". True when started.
bool HandOverToUpdateCopy(const QString &folder, const QString &ownProgramFile);
