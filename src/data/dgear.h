#pragma once
// The company data module: opens a company's database (with the common tables), holds one
// cursor for each of the company's tables shared by every form and record class, runs the
// upgrades at every opening, switches to exclusive mode for the service functions, packs the
// tables, and runs the data repairs.
//
// Files: DataRootPath() + "DatNNN/Mirovan.db" (the company), "Dat000K/Common.db" (common
// tables, attached as "common"), "Alap/Mirovan.db" (the template company). Each database has
// a lock file beside it (Mirovan.lock / Common.lock) that ties sessions, row leases and
// exclusive mode to live processes.
#include "data/storage/database.h"
#include "data/storage/table.h"
#include "data/storage/query.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class TCegAdatok;
class TFiledPeriodConsent;

namespace dbfiles {
inline const QString CompanyDatabase = QStringLiteral("Mirovan.db");
inline const QString CompanyLock = QStringLiteral("Mirovan.lock");
inline const QString CommonDatabase = QStringLiteral("Common.db");
inline const QString CommonLock = QStringLiteral("Common.lock");
}

class TDGear {
public:
    TDGear();
    ~TDGear();
    TDGear(const TDGear &) = delete;
    TDGear &operator=(const TDGear &) = delete;

    // Opens the company in Folder (relative to the data root, "Dat001/"; a doubled or
    // missing trailing separator is normalised). Closes the open company first. True when
    // every table asked for is open. MasterOnly opens only the six master tables.
    // A missing folder gives false silently; a missing table gives message 9991 for each; a
    // damaged or foreign database file gives 9991 with the file and the reason; a company
    // whose data is newer than the program gives 9994 and is opened read-only; a disk or share
    // that fails the opening (a full disk) gives 9007 naming the company folder.
    // A failed open leaves no company open and DataFolder() unchanged.
    bool OpenCompany(const QString &Folder, bool RunUpgrades = true, bool MasterOnly = false);
    void CloseCompany();
    bool isOpen() const { return m_open; }

    // The open company's folder relative to the data root, with one trailing "/" ("Dat001/");
    // "./" before the first successful open.
    QString DataFolder() const { return m_dataFolder; }
    // DataRootPath() + DataFolder().
    QString CompanyPath() const;
    // The number in the folder name (1 for "Dat001/"), 0 when none is open.
    int CompanyNumber() const;

    // Newer data than the program: every write is refused.
    bool isReadOnly() const;

    // Re-reads CegAdatok.cfg of the open company into CompanyData().
    void LoadCompanyData();

    // Takes the company exclusively: up to three tries, WaitMs apart. False while another
    // session (another process, or another open in this one) has the company open, and at once
    // for a company open read-only. Between tries Stop (when given) is asked every 50 ms; true
    // from it ends the wait at once (false). Opening the company again returns to shared mode.
    bool OpenExclusive(int WaitMs, const std::function<bool()> &Stop = {});
    bool isExclusive() const { return m_exclusive; }

    // Checks the integrity of the databases, rebuilds every table's indexes and compacts
    // the company database. Needs exclusive mode; true when every step succeeded.
    bool PackTables();

    // Dest becomes a second cursor on Source's table and index (not opened).
    static void CloneTable(mvdata::Table &Dest, const mvdata::Table &Source);

    // Upgrades run by OpenCompany (RunUpgrades): schema migrations, then the data-version
    // steps. Each returns false when the opening must fail: a migration or a data step
    // failed (message 9991 with the step's version and the reason; the version the failed
    // step would have reached is not recorded). A data step that meets a row in edit by
    // another user is rolled back with message 9001 and tried again at the next opening;
    // the company then stays open.
    bool UpgradeStructure();
    bool UpgradeDataVersion();

    // Data repairs. Each runs in its own transaction (nested in the caller's, when there is
    // one) and returns false when it changed nothing because it failed: a row it had to
    // change is in edit by another user (message 9001), or the database refused a write.
    // A Log receives the report of the service functions when given.
    // The VAT-return row codes made two characters everywhere. `Filed` asks, before the write,
    // about the vouchers of filed final VAT returns whose VAT lines it would change (one
    // question, No changes nothing) and refuses inside the write a return filed since; null
    // only for the data upgrade, which converts an old company's codes as they were always read.
    bool FixVatReturnRowCodes(QStringList *Log, TFiledPeriodConsent *Filed);
    // The posting lines of foreign-currency invoices whose second currency is forint (Repair:
    // given their own currency). `Filed` asks first about the vouchers of filed final VAT
    // returns it would repair, as FixVatReturnRowCodes does; null only for the data upgrade.
    bool CheckForeignCurrencyVouchers(QStringList *Log, bool Repair, TFiledPeriodConsent *Filed);
    bool CopyTemplateVatTypes2004();
    bool AddVatTypes632And633();
    bool AddTemplateVatType(int Code);
    bool CopyLinkedVoucherPartners();
    bool RecomputeSelfAssessedFlags();

    mvdata::CompanyDatabase &database() { return m_db; }
    // Why the last OpenCompany failed (also sent as an event note).
    QString lastOpenError() const { return m_lastOpenError; }
    // After a failed OpenCompany: message 9991 with `detail`, unless the disk or the share
    // failed the opening, which OpenCompany has told already (9007 with the company folder).
    void ShowOpenFailure(const QString &detail) const;
    // Whether the last failed OpenCompany told its failure itself (the file at fault, the disk).
    bool OpenFailureTold() const { return m_openFailureTold; }

    // The tables of the company, in the module's order.
    mvdata::Table DB_Partnerek;
    mvdata::Table DB_Orszagok;
    mvdata::Table DB_Devizak;
    mvdata::Table DB_PartnerJelleg;
    mvdata::Table DB_Helysegek;
    mvdata::Table DB_Naplok;
    mvdata::Table DB_SzlaTukor;
    mvdata::Table DB_SzlaGyujto;
    mvdata::Table DB_FizetesModok;
    mvdata::Table DB_AFATipus;
    mvdata::Table DB_BizFej;
    mvdata::Table DB_BizAFA;
    mvdata::Table DB_BizTetel;
    mvdata::Table DB_Megjegyz;
    mvdata::Table DB_GKodFej;
    mvdata::Table DB_GKodSor;
    mvdata::Table DB_KtsgV;
    mvdata::Table DB_KeszAFAListak;
    mvdata::Table DB_AKodFej;
    mvdata::Table DB_AKodSor;
    mvdata::Table DB_Atvezetesek;

    // Free queries of the service functions (account-number and VAT-type replacement).
    mvdata::Query KontirszamCsereQ;
    mvdata::Query AFATipusCsereQ;

    // Every table cursor above, in that order.
    QList<mvdata::Table *> tables();

private:
    struct TableSlot { mvdata::Table *table; const char *indexTag; bool master; };
    QList<TableSlot> tableSlots();
    bool openCompanyTable(mvdata::Table &table, const QString &tag, bool soFar);
    bool ensureLateTable(const QString &tableName);
    bool openDatabase(const QString &folder);
    void failOpen(const QString &reason);
    // failOpen for a database error; a failed disk is told by 9007 with the company folder.
    void failOpen(const mvdata::DataError &error);
    // The template company attached read-only as "tpl" (outside transactions; counted).
    bool attachTemplate();
    void detachTemplate();
    // Live rows among `rowIds` of a company table that another session holds in edit
    // state; the first one's row id, or 0.
    qint64 firstLeasedRow(const QString &tableName, const QList<qint64> &rowIds);
    // Runs one repair in its own transaction; a locked-row message and the repair's notes
    // wait until the transaction has ended (no dialog while the database is held). The
    // service's change is asked first, except inside a data-version step of the opening, which
    // every user who opens the company runs.
    bool runRepair(const std::function<bool()> &work);
    void queueNote(const QString &note);
    void finishDeferred(bool committed);
    // The work of data-version step `number` (see upgrade::dataSteps), inside its transaction.
    bool runDataStep(int number);
    // The data-version steps that are not repairs of their own.
    bool recomputePayableAmounts();
    bool setVatTypeRates2004();
    bool refreshAccountNodeFlags();
    bool fixPostingLineCurrencies();
    bool fixVatType612();
    bool refreshNoteTemplates();
    bool proposeLeafAccounts();
    // Updates rows of a company table by row id (values in column order), in the caller's
    // transaction; false when one is leased by another session (9001 with the detail the
    // callback gives for that row) or a write fails.
    bool updateRows(const QString &tableName, const QStringList &columns,
                    const QList<QPair<qint64, QVariantList>> &rows,
                    const std::function<QString(qint64 rowId)> &lockedDetail);

    mvdata::CompanyDatabase m_db;
    std::unique_ptr<TCegAdatok> m_companyData;
    QString m_dataFolder = QStringLiteral("./");
    QString m_openingFolder;
    QString m_openingPath;
    int m_templateAttached = 0;
    QString m_lockedDetail;          // 9001 to show once the transaction has ended
    QStringList m_pendingNotes;      // notes of uncommitted work
    bool m_open = false;
    bool m_inDataStep = false;         // a data-version step of the opening runs (its repairs are the opening's)
    bool m_exclusive = false;
    QString m_lastOpenError;
    bool m_openFailedOnDisk = false;   // the last opening failed on the disk, 9007 told
    bool m_openFailureTold = false;    // the last opening told its failure itself
    void tellOpenFailure(int messageNo, const QString &detail);
};

// The self-assessed flags of a voucher header after the repair: the STATUSZ it should carry,
// or nothing when it stays as stored. A supplier invoice or itemised opening (journal kinds 1
// and 6) is self-assessed when the nets of its VAT lines on payable and on deductible return
// rows are equal and not zero (SelfAssessed); an itemised opening that is also posts to a
// supplier account (PostsToSupplier) carries 0x2000 besides 0x4000. A header is rewritten when
// it is self-assessed and lacks 0x4000 (or, posting to a supplier, 0x2000), or when it is not
// and carries either flag; the other bits are kept.
std::optional<qint64> RecomputedSelfAssessedStatus(qint64 Stored, int JournalKind, bool SelfAssessed, bool PostsToSupplier);

// Removes saved-list files that no list-kind INI of the company's "ListaMentesek/" folder
// names any more (companyFolder: the company's full path, ending in "/").
void CleanSavedLists(const QString &companyFolder);
void CleanSavedListFolder(const QString &Folder, const QString &IniName);

// Makes a new company in Folder (relative to the data root, "Dat002/") from the template
// company "Alap/": its database copied with the online backup API, its other files copied.
// False (nothing left behind that this call made) when the folder already holds a company or a
// copy fails.
bool CreateCompanyFromTemplate(const QString &Folder, QString *error = nullptr);

// The same in a folder that must not exist yet: the folder is made only if it did not exist,
// so of several programs creating a company in one folder at once exactly one gets it (Taken
// for the others: they take another number). Created only when the company data and the
// database are whole; Failed leaves nothing of what this call made.
// The folder appears with the creation's mark in it, held by the creating program until the
// company is whole.
enum class NewCompanyFolder { Created, Taken, Failed };
NewCompanyFolder CreateCompanyInNewFolder(const QString &Folder, QString *error = nullptr);
// What creations killed half-way left in the data root: a company folder (or staging folder)
// holding a creation's mark no live program holds. One whose database was put in place is
// finished (the mark and staging leftovers removed); any other is removed when it holds only
// plain files. A folder without the mark, or a creation still under way, is never touched.
// Returns how many were finished or removed.
// A folder where a creation is made before its mark is in place ("keszulo-ceg-..." hidden
// beside the companies) names the process, the machine and the machine's run, so that on a
// data root several workstations share only this machine's dead creations are removed.
int FinishUnfinishedCompanyCreations();
// The staging folder name of creation `serial` of process `pid` on this machine.
QString CompanyCreationStagingName(qint64 pid, int serial);
// The machine name the creations' marks and folders give (empty: the host name); a test sets
// another to stand for a second workstation on the same data root.
void SetMachineNameForCreations(const QString &name);

// The structure checks of a company's opening, shared by the opening and by whoever must know
// beforehand whether the program will open a company database (a restore, before the database
// replaces a company): the tables the module opens are there, every column the program reads is
// there once the structure upgrade ran, and the recorded structure is not newer than the
// program's (such a company is only read). The stored columns are read once.
class TOpeningChecks {
public:
    // companyOnly: the company database alone, without the common tables attached.
    TOpeningChecks(mvdata::CompanyDatabase &db, bool companyOnly);
    // An application id the opening accepts (the program's own, or none yet).
    static bool OwnApplicationId(int applicationId);
    // Tables the opening makes itself, from the template company, when a company lacks them.
    static const QStringList &LateTables();
    // The tables the opening opens, in the module's order.
    const QList<const schema::Table *> &tables() const { return m_tables; }
    bool newerStructure();
    // The tables of tables() the database lacks.
    QList<const schema::Table *> missingTables();
    // The first column the program reads that its table lacks ({nullptr, ""} when none); a
    // table missing altogether counts by its first column, unless it is a late table and
    // `lateTablesMade` (the opening would make it).
    std::pair<const schema::Table *, QString> firstMissingColumn(bool lateTablesMade = false);
    // The structure changed (an upgrade ran): the columns are read again.
    void forget() { m_stored.clear(); }

private:
    const QStringList *columnsOf(const schema::Table &table);
    mvdata::CompanyDatabase &m_db;
    bool m_companyOnly;
    QList<const schema::Table *> m_tables;
    QHash<QString, QHash<QString, QStringList>> m_stored;   // schema -> table -> columns
};

// Whether this program would open the company database file for work, found without changing
// it: a database of this program, neither its structure nor its data version (the database's,
// else `companyDataVersion` from the company data file) newer than the program's, the tables
// the opening needs there, and after the structure upgrade the opening would run (tried, then
// rolled back) every column the program reads. False with the reason in Hungarian, naming the
// table or column.
bool CheckCompanyDatabaseOpens(const QString &path, const QString &companyDataVersion, QString *why);

// The data module of the current application context (nullptr when none was made).
TDGear *DGear();
// The number of the open company (the digits of its folder name), 0 when none.
int CurrentCompanyNumber();
// The company table names in the module's order (the base of every company file path).
QStringList TableFileNames();
