#pragma once
// Data backup and restore of companies, on the backup archive (mediastream.h).
//
// A backup holds a descriptor (section markers of groups 1-6, values of who, when, which
// program and which companies, the program's settings files) and every file of each chosen
// company folder in group 5 + its position. The company database goes in as a consistent copy
// made with SQLite's online backup API (other users may have the company open meanwhile), never
// as a copy of a file being written; its write-ahead log, shared memory and lock files stay
// out. The user store with its password hashes is never put into a backup. Backup files are
// readable by their owner only.
//
// A restore reads and checks the whole archive first, then extracts every company it restores
// into a temporary folder beside its target and verifies each (its company data file, database
// integrity and the company's tables); only when all of them passed are they swapped in for the
// company folders by renames. Any failure or cancel, at whichever company, leaves every folder
// as it was; files of an old folder the backup does not hold are kept.
//
// API summary
//   TProgramIdentity id; id.DataRoot = ...;       what 10.101 read of the product
//   TDataBackup b(id);
//   b.BackupList = {...}; b.SingleCompany = ...; b.CompanyListTexts = {...};
//   b.BackupData(file)          0 / -1 (b.LastError())
//   b.ReadBackupInfo(file)      true: b.Info and b.RestoreList filled (warnings shown otherwise)
//   b.RestoreList = checked;    b.RestoreData(file)  0 / -1 failure / -2 declined or cancelled
//   b.FinishRestore()           after the success was told
//   RunAutomaticBackup(id, scriptPath)   operation 7 (the script is read as data, never run)
//   ScanInstalledCompanies(dataRoot), CompanyListText(...), ReadLastCompany(id),
//   FirstFreeCompanyNumber(dataRoot), MediaErrorMessage(code)
//   Entry helpers shared with the program backup: ReadValue, AddValueEntry, AddFileEntry,
//   AddFolderEntries.
#include "maintenance/mediastream.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TFolderSwap;
class TMaintenanceLock;

// What the utility knows of the product whose data it saves (Part of the start-up).
struct TProgramIdentity {
    QString DataRoot;                 // the program folder, ending in '/'
    QString Identifier = QStringLiteral("Mirovan");
    QString DisplayName = QStringLiteral("Tolvar kettős könyvviteli program");
    QString InstalledVersion;
    QString MachineFolder;            // what "{win}" stands for; empty: GetWindowsFolder()
    bool CashDeskModule = false;      // the cash-desk program is installed as a module
    int BackupNameStamp = 1;          // [EXTRA] MENTESTIPUS: 1 date, 2 date and time

    QString machineFolder() const;
};

// One company of a backup or a restore.
struct TCegInfo {
    QString Nev;
    QString AdoSzam;
    int CegSorszam = 0;   // company number (folder "Dat" + three digits)
    int Pozicio = 0;      // position in the backup (1 ...), its files in group Pozicio + 5
};

// A company folder found under the data root.
struct TInstalledCompany {
    int Number = 0;
    QString Folder;       // "Dat001"
    QString Name;         // trimmed
    QString TaxNumber;    // trimmed, as stored
    QString ListText;     // "[Dat001] name  (Adószám: 12345678-1-12)"
};

// What ReadBackupInfo found.
struct TBackupInfo {
    QString DateTime;     // DATUM + " " + IDO
    bool SingleCompany = true;
    int CompanyCount = 0;
    QStringList ListTexts;   // "[001] name (Adószám: tax)" per company of the backup
};

// "Dat" + the number as three digits.
QString CompanyFolderName(int number);
// The list text of a company: "[" + folder + "] " + name + "  (Adószám: " + tax as
// 12345678-1-12 + ")", or "!  Nincs név megadva  !" for an empty name.
QString CompanyListText(const QString &folder, const QString &name, const QString &taxNumber);
// Company folders 1-999 whose company data loads, stopping 10 numbers after the last one found.
QList<TInstalledCompany> ScanInstalledCompanies(const QString &dataRoot);
// The first number from 1 whose folder does not exist and that `taken` does not hold; -1 when
// all 999 are taken.
int FirstFreeCompanyNumber(const QString &dataRoot, const QSet<int> &taken = {});
// The last used company: [Alap] UtolsoCeg of the machine settings file, else [Alap] Utolso of
// the program settings file; 0 when none is recorded.
int ReadLastCompany(const TProgramIdentity &program);

// A file's tag in an archive: its extension with the dot (".cfg"); empty without one.
QString ArchiveFileTag(const QString &fileName);
// Whether the file is an SQLite database (by its header).
bool IsSqliteDatabaseFile(const QString &path);
// Lock files and a database's journal, log and shared-memory files: never backed up.
bool IsSessionFile(const QString &fileName);

// Opens an existing archive for reading (never creates one); false with the message.
bool OpenArchiveForReading(TMediaStream &ms, const QString &fileName, QString *error);

// Opens a backup chosen for a restore and checks it: readable whole (every record, size and
// name), of this format (MENTESVER), of this product (PROGRAMAZONOSITO) and of `kind` ("DATA":
// a missing kind is accepted; "PROGRAM": it must be there). Shows the refusal and keeps its text
// in `lastError`; false when refused.
bool OpenBackupForRestore(TMediaStream &ms, const QString &fileName, const TProgramIdentity &program,
                          const QString &kind, QString *lastError);

// "1" in group 1 of a backup that lists its files: a data backup's "FAJLOK<n>" in group 4 holds
// the entry names of company n's group, a program backup's "FAJLOK" in its program group the
// entry names of that group, one a line. (Older backups list none, and hold neither value.)
inline const QString ValueTag = QStringLiteral("VALUE");   // the tag of a value entry
inline const QString FileListsValue = QStringLiteral("FAJLJEGYZEK");
inline const QString FileListValue = QStringLiteral("FAJLOK");

// Checks that every entry of the backup opened as `ms` (of `kind`, "DATA" or "PROGRAM") is one
// the backup defines and a restore reads: each section marker of the kind once, under its group;
// values only of the names the kind writes, in their groups; files only in the groups that hold
// files (a data backup's settings files by name, each company's files in its own group), tagged
// by their extension; each value once; files in the order of their groups, as they are written.
// A backup holding the list mark or any list must hold the mark "1" and every list, and then
// exactly the files listed. Anything else (a record whose group, kind, name or tag was changed)
// would be passed over while the restore said it had finished: false with `error` naming the
// archive and the record. The cursor returns to record 0.
bool CheckBackupLayout(TMediaStream &ms, const QString &kind, QString *error);

// The message of an archive error code: the operation's prefix followed by the code
// ("Írási hiba: 512"); empty for 0.
QString MediaErrorMessage(int code);

// Values and files of a descriptor (Tag "VALUE" for values; a file's Tag is its extension with
// its dot).
QString ReadValue(TMediaStream &ms, const QString &name, qint32 group, bool *found = nullptr);
bool AddValueEntry(TMediaStream &ms, const QString &text, const QString &name, const QString &tag, qint32 group);
// Adds a file as a compressed entry. A SQLite database is copied through the online backup API
// first, so a database other users are writing goes in consistent.
bool AddFileEntry(TMediaStream &ms, const QString &fileName, const QString &entryName, const QString &tag,
                  qint32 group, QString *error = nullptr);
// Every plain file of `folder` and its subfolders (hidden files, links and the database's
// journal, shared-memory and lock files excepted), named relative to `baseFolder` with "\"
// between parts. The entry names added are appended to `added` when given.
bool AddFolderEntries(TMediaStream &ms, const QString &folder, const QString &baseFolder, qint32 group,
                      QString *error = nullptr, QStringList *added = nullptr);

// Writes a new archive through `writer` into a private file beside `fileName`; only when it is
// whole, the previous archive becomes ".oldmxs"/".oldmxi" and the new one takes its name
// (owner-only permissions). 0 only when the archive's two names hold the files this call wrote;
// a work name that another file took meanwhile refuses the backup naming it (the previous
// archive keeps its names then). 0, or -1 with `error`.
int WriteBackupFile(const QString &fileName, const std::function<bool(TMediaStream &)> &writer, QString *error);
// The values of groups 1 and 2 of a descriptor: MENTESVER, EGYCEGES (when `companies` is not
// empty), DATUM, IDO, USERNAME, COMPUTERNAME, MENTESTIPUS `kind`; PROGRAMAZONOSITO,
// PROGRAMNEV, PROGRAMVER.
bool AddBackupInfoValues(TMediaStream &ms, const TProgramIdentity &program, const QString &kind, const QString &companies);

class TDataBackup {
public:
    explicit TDataBackup(const TProgramIdentity &program);
    ~TDataBackup();

    // Backup.
    QList<TCegInfo> BackupList;
    bool SingleCompany = true;
    // Folder name ("Dat001") and list text of every company of the backup page, for
    // "CegekListaja.ini"; empty: every installed company.
    QList<QPair<QString, QString>> CompanyListTexts;
    int BackupData(const QString &fileName);

    // Restore.
    bool ReadBackupInfo(const QString &fileName);
    TBackupInfo Info;
    QList<TCegInfo> RestoreList;
    int RestoreData(const QString &fileName);
    // To be called once the user was told that the restore succeeded (also done by the next
    // RestoreData and the destructor): until then the restore keeps the maintenance lock and its
    // journal, so a start after a kill in between says that the restore had finished.
    void FinishRestore();
    // Companies the last restore created, by number.
    QList<TCegInfo> CreatedCompanies;
    // The installed company that alone holds this tax number; -1 when none or several do, or
    // the tax number is empty.
    int FindCompanyByTaxNumber(const QString &taxNumber) const;

    QString LastError() const { return m_lastError; }

    // Told at each step of a company's restore with its temporary folder ("extracted",
    // "verified"); the progress window's Esc is looked at right after each.
    std::function<void(const QString &step, const QString &folder)> OnRestoreStep;

private:
    // A company made ready for the swap: its restored folder, verified, and its lock.
    struct TStagedCompany;
    using StagedList = std::vector<std::unique_ptr<TStagedCompany>>;

    bool writeBackupArchive(TMediaStream &ms);
    // The companies the backup's descriptor lists (CEGEKSZAMA, CEGNEVn, ADOSZAMn, CEGSORSZAMn).
    static QList<TCegInfo> readBackupCompanies(TMediaStream &ms);
    // The installed folder a company of a multi-company backup goes back into, 0 for a new one:
    // the folder that alone holds its tax number when no other company of the backup has that
    // number; else (no tax number, or one several hold) its own number's folder when that holds
    // the same company (name and tax number). `claimed`: folders taken by this restore already.
    static int existingTargetOf(const TCegInfo &company, const QList<TCegInfo> &backup,
                                const QList<TInstalledCompany> &installed, const QSet<int> &claimed);
    // Extracts and verifies a company beside its target folder. 0 when staged, -1 refused, -2
    // stopped or declined, RestoreBeside when the target holds another company (another name
    // or year of books) and the user chose to keep it: the company is to go into a new folder.
    static constexpr int RestoreBeside = -3;
    int stageCompany(TMediaStream &ms, const TCegInfo &company, int target, bool checkTax, bool newFolder,
                     StagedList &staged);
    int swapIn(TFolderSwap &swap, StagedList &staged);

    TProgramIdentity m_program;
    QString m_lastError;
    // Of a restore that succeeded and has not yet been told (FinishRestore); the swap goes first.
    std::unique_ptr<TMaintenanceLock> m_restoreLock;
    std::unique_ptr<TFolderSwap> m_doneSwap;
};

// Operation 7: the backup described by the script file [AUTOMATAMENTES] (CEGSORSZAM, UTVONAL,
// FILENEV, OKMESSAGE). The script is read as data only. 0 on success, -1 otherwise (its
// message shown).
int RunAutomaticBackup(const TProgramIdentity &program, const QString &scriptPath);
