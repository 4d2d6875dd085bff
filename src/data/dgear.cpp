#include "data/dgear.h"
#include "platform/folderhandle.h"
#include "platform/userfile.h"
#include "platform/errnotext.h"
#include "data/unfinishedbackups.h"
#include "data/cegadatok.h"
#include "data/evadatok.h"
#include "data/schema.h"
#include "data/upgrade.h"
#include "shell/appcontext.h"
#include "shell/filehelpers.h"
#include "shell/messagecatalogue.h"
#include "shell/messages.h"
#include "shell/notifier.h"
#include "shell/settings.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>
#include <QUrl>

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

using namespace mvdata;

namespace {

void sendNote(const QString &note) { CastEventNote(note.left(255)); }

QString normaliseFolder(QString folder)
{
    folder.replace(u'\\', u'/');
    folder += u'/';
    while (folder.contains(QStringLiteral("//"))) folder.replace(QStringLiteral("//"), QStringLiteral("/"));
    return folder;
}

// A folder given from outside must stay under the data root.
bool staysUnderRoot(const QString &folder)
{
    if (QDir::isAbsolutePath(folder)) return false;
    const QString clean = QDir::cleanPath(folder);
    return !(clean == u".." || clean.startsWith(QStringLiteral("../")));
}

} // namespace

TDGear::TDGear()
    : DB_Partnerek(&m_db, QStringLiteral("PartnerTorzs")),
      DB_Orszagok(&m_db, QStringLiteral("Orszagok")),
      DB_Devizak(&m_db, QStringLiteral("Devizak")),
      DB_PartnerJelleg(&m_db, QStringLiteral("PartnerJelleg")),
      DB_Helysegek(&m_db, QStringLiteral("Helysegek")),
      DB_Naplok(&m_db, QStringLiteral("Naplok")),
      DB_SzlaTukor(&m_db, QStringLiteral("SzlaTukor")),
      DB_SzlaGyujto(&m_db, QStringLiteral("SzlaGyujto")),
      DB_FizetesModok(&m_db, QStringLiteral("FizetesModok")),
      DB_AFATipus(&m_db, QStringLiteral("AFATipusok")),
      DB_BizFej(&m_db, QStringLiteral("BizonylatFej")),
      DB_BizAFA(&m_db, QStringLiteral("BizonylatAFAK")),
      DB_BizTetel(&m_db, QStringLiteral("BizonylatTetelek")),
      DB_Megjegyz(&m_db, QStringLiteral("Megjegyzesek")),
      DB_GKodFej(&m_db, QStringLiteral("GKodFejek")),
      DB_GKodSor(&m_db, QStringLiteral("GKodSorok")),
      DB_KtsgV(&m_db, QStringLiteral("Koltsegviselok")),
      DB_KeszAFAListak(&m_db, QStringLiteral("KeszAFAListak")),
      DB_AKodFej(&m_db, QStringLiteral("AKodFejek")),
      DB_AKodSor(&m_db, QStringLiteral("AKodSorok")),
      DB_Atvezetesek(&m_db, QStringLiteral("Atvezetesek")),
      KontirszamCsereQ(&m_db),
      AFATipusCsereQ(&m_db)
{
}

TDGear::~TDGear()
{
    CloseCompany();
    if (appContext().dgear == this) appContext().dgear = nullptr;
}

QList<TDGear::TableSlot> TDGear::tableSlots()
{
    // Module order; `master` marks the six tables MasterOnly opens.
    return {
        {&DB_Partnerek, "PARTNER", true},      {&DB_Orszagok, "ORSZAGKOD", true},
        {&DB_Devizak, "DEVIZANEM", true},      {&DB_PartnerJelleg, "JELLEGKOD", true},
        {&DB_Helysegek, "IRSZAM", true},       {&DB_Naplok, "EVNAPLO", false},
        {&DB_SzlaTukor, "EVSZAMLA", false},    {&DB_SzlaGyujto, "EVSZAMLA", false},
        {&DB_FizetesModok, "FIZETESMOD", true}, {&DB_AFATipus, "AFATIPUSOK", false},
        {&DB_BizFej, "BIZONYLAT", false},      {&DB_BizAFA, "BIZONYLAT", false},
        {&DB_BizTetel, "BIZONYLAT", false},    {&DB_Megjegyz, "", false},
        {&DB_GKodFej, "GKOD", false},          {&DB_GKodSor, "GKOD", false},
        {&DB_KtsgV, "KTSGVISELO", false},      {&DB_KeszAFAListak, "", false},
        {&DB_AKodFej, "KOD", false},           {&DB_AKodSor, "KOD", false},
        {&DB_Atvezetesek, "", false},
    };
}

QList<Table *> TDGear::tables()
{
    QList<Table *> out;
    for (const TableSlot &s : tableSlots()) out << s.table;
    return out;
}

QString TDGear::CompanyPath() const { return DataRootPath() + m_dataFolder; }

int TDGear::CompanyNumber() const
{
    if (!m_open) return 0;
    QString digits;
    for (QChar c : m_dataFolder)
        if (c.isDigit()) digits += c;
    return digits.toInt();
}

bool TDGear::isReadOnly() const { return m_db.isReadOnly(); }

void TDGear::failOpen(const QString &reason)
{
    m_lastOpenError = reason;
    sendNote(QStringLiteral("Exception on open database \"%1\": %2").arg(m_openingPath, reason));
}

void TDGear::failOpen(const DataError &error)
{
    if (error.kind == DataErrorKind::Io) {
        // A full disk or a lost share: the user is told where, not that the data is missing.
        m_openFailedOnDisk = true;
        tellOpenFailure(9007, QStringLiteral("(%1)").arg(error.text));
    }
    failOpen(error.text);
}

void TDGear::ShowOpenFailure(const QString &detail) const
{
    if (!m_openFailedOnDisk) ShowMessageNo(9991, detail);
}

void TDGear::tellOpenFailure(int messageNo, const QString &detail)
{
    m_openFailureTold = true;
    ShowMessageNo(messageNo, detail);
}

bool TDGear::openCompanyTable(Table &table, const QString &tag, bool soFar)
{
    const schema::Table *def = table.definition();
    QString error;
    if (!def) {
        error = QStringLiteral("unknown table");
    } else if (!tag.isEmpty() && !table.setIndexName(tag)) {
        error = table.errorText();
    } else if (!table.open()) {
        error = table.lastError().kind == DataErrorKind::NotOpen ? QStringLiteral("1000") : table.errorText();
    }
    if (error.isEmpty()) return soFar;
    const QString file = m_openingFolder + (def && def->location == schema::Location::Common
                                               ? dbfiles::CommonDatabase
                                               : dbfiles::CompanyDatabase)
                         + QStringLiteral(" ") + table.tableName();
    tellOpenFailure(9991, QStringLiteral("(Állomány : %1   [E:%2])").arg(file, error));
    sendNote(QStringLiteral("DGEAR OPEN {%1} <%2>").arg(file, CurrentUserName()));
    return false;
}

bool TDGear::OpenCompany(const QString &Folder, bool RunUpgrades, bool MasterOnly)
{
    CloseCompany();
    m_lastOpenError.clear();
    m_openFailedOnDisk = false;
    m_openFailureTold = false;
    const QString folder = normaliseFolder(Folder);
    m_openingPath = DataRootPath() + Folder;
    if (!staysUnderRoot(folder)) {
        failOpen(QStringLiteral("the folder lies outside the data root"));
        return false;
    }
    const QString companyDir = DataRootPath() + folder;
    if (!QFileInfo(companyDir).isDir()) {
        m_lastOpenError = QStringLiteral("no such company folder");
        return false;
    }
    m_openingFolder = folder;
    const QString companyFile = companyDir + dbfiles::CompanyDatabase;
    const QString commonFolder = QStringLiteral("Dat000K/");
    const QString commonFile = DataRootPath() + commonFolder + dbfiles::CommonDatabase;

    // The database files themselves.
    for (const auto &[path, shown] : {std::pair{companyFile, folder + dbfiles::CompanyDatabase},
                                      std::pair{commonFile, commonFolder + dbfiles::CommonDatabase}}) {
        if (!QFileInfo(path).isFile()) {
            // Missing: 9991 as for any missing file of the company. Something else in the
            // file's place (a folder, a pipe, a device, a link) is named as what stands there.
            if (const mv::EntryKind kind = mv::entryKind(path); kind != mv::EntryKind::Missing)
                tellOpenFailure(9007, u'(' + mv::notAFileText(path, kind) + u')');
            else
                tellOpenFailure(9991, QStringLiteral("(Állomány : %1   [E:1000])").arg(shown));
            sendNote(QStringLiteral("DGEAR OPEN {%1} <%2>").arg(shown, CurrentUserName()));
            m_lastOpenError = QStringLiteral("missing file %1").arg(shown);
            return false;
        }
    }
    if (!m_db.open(companyFile, commonFile)) {
        const QString reason = m_db.lastError().text;
        if (m_db.lastError().kind == DataErrorKind::OtherJournal)
            tellOpenFailure(9012, QStringLiteral("(Könyvtár : %1   [%2])").arg(QDir::toNativeSeparators(companyDir), reason));
        else if (m_db.lastError().kind == DataErrorKind::NoLocks)
            tellOpenFailure(9016, QStringLiteral("(Könyvtár : %1   [%2])").arg(QDir::toNativeSeparators(companyDir), reason));
        else if (m_db.lastError().kind != DataErrorKind::Io)
            tellOpenFailure(9991, QStringLiteral("(Állomány : %1   [E:%2])").arg(folder + dbfiles::CompanyDatabase, reason));
        failOpen(m_db.lastError());
        return false;
    }
    if (!openDatabase(folder)) {
        m_db.close();
        return false;
    }

    bool ok = true;
    for (const TableSlot &s : tableSlots()) {
        if (MasterOnly && !s.master) continue;
        ok = openCompanyTable(*s.table, QString::fromLatin1(s.indexTag), ok);
    }
    if (!ok) {
        m_lastOpenError = QStringLiteral("a table could not be opened");
        CloseCompany();
        return false;
    }

    const QString previousFolder = m_dataFolder;
    m_dataFolder = folder;
    m_open = true;
    SetCompanyDataFolder(folder);
    LoadCompanyData();
    SetupData().Utolso = CompanyNumber();
    SaveSettingsOrSay();
    sendNote(QStringLiteral("EVENTLOG SETPATH ") + DataRootPath() + m_dataFolder);
    if (RunUpgrades && !m_db.isReadOnly() && !UpgradeDataVersion()) {
        // Half-upgraded data is not worked on; the steps that did not finish run again at
        // the next opening.
        const QString reason = m_lastOpenError;
        CloseCompany();
        m_dataFolder = previousFolder;
        failOpen(reason);
        return false;
    }
    // Backup copies a stopped data deletion left unfinished beside the databases go (a
    // read-only opening writes nothing, so it leaves them).
    if (!m_db.isReadOnly()) {
        RemoveUnfinishedBackups(companyDir);
        RemoveUnfinishedBackups(DataRootPath() + commonFolder);
    }
    return true;
}

// Everything between opening the file and opening the cursors: foreign or newer files,
// the session and its shared company lock, the late-added tables, the structure upgrade
// and the column check.
bool TDGear::openDatabase(const QString &folder)
{
    const QString shownFile = folder + dbfiles::CompanyDatabase;
    bool ok = false;
    const int appId = m_db.scalar(QStringLiteral("PRAGMA main.application_id"), {}, &ok).toInt();
    if (!ok && m_db.lastError().kind == DataErrorKind::Io) {
        failOpen(m_db.lastError());
        return false;
    }
    if (!ok || !TOpeningChecks::OwnApplicationId(appId)) {
        const QString reason = ok ? QStringLiteral("not a company database") : m_db.lastError().text;
        tellOpenFailure(9991, QStringLiteral("(Állomány : %1   [E:%2])").arg(shownFile, reason));
        failOpen(reason);
        return false;
    }
    // Where the folder's locks fail, no session can be told from another: the company is
    // read, never written. Where they stay on this host, it is this program's alone.
    const LockCheck locks = m_db.lockCheck();
    const QString shownFolder = QDir::toNativeSeparators(DataRootPath() + folder);
    LeaseRegistry *mainLeases = m_db.leases(QStringLiteral("main"));
    LeaseRegistry *commonLeases = m_db.leases(QStringLiteral("common"));
    if (locks.result == LockCheck::ReadOnly) {
        m_db.setReadOnly(true);
        ShowMessageNo(9013, QStringLiteral("(Könyvtár : %1   [%2])").arg(shownFolder, locks.reason));
        sendNote(QStringLiteral("DGEAR ZAROLAS {%1: %2} <%3>").arg(shownFolder, locks.reason, CurrentUserName()));
    } else {
        if (!mainLeases || !mainLeases->start(CurrentUserName(), true)) {
            failOpen(m_db.lastError());
            return false;
        }
        if (!commonLeases || !commonLeases->start(CurrentUserName())) {
            failOpen(m_db.lastError());
            return false;
        }
        if (locks.result == LockCheck::ExclusiveOnly) {
            if (!CompanyDatabase::takeCompanyLock(mainLeases->lockFile(), LockFile::Mode::Exclusive)) {
                ShowMessageNo(9004, QStringLiteral("(Könyvtár : %1   [%2])").arg(shownFolder, locks.reason));
                failOpen(QStringLiteral("the company is in use and its folder keeps locks on this host"));
                return false;
            }
            m_exclusive = true;
            ShowMessageNo(9014, QStringLiteral("(Könyvtár : %1   [%2])").arg(shownFolder, locks.reason));
            sendNote(QStringLiteral("DGEAR ZAROLAS {%1: %2} <%3>").arg(shownFolder, locks.reason, CurrentUserName()));
        }
    }

    // Work tables live per connection.
    for (const schema::Table *t : schema::tablesAt(schema::Location::Temp))
        for (const QString &sql : schema::createTableSql(*t, QStringLiteral("temp")))
            if (!m_db.exec(sql)) {
                failOpen(m_db.lastError());
                return false;
            }

    // A structure newer than this program: read-only, nothing is changed.
    TOpeningChecks checks(m_db, false);
    if (checks.newerStructure()) {
        sendNote(QStringLiteral("DGEAR VERZIO {P:%1  D:%2} <%3>")
                     .arg(mv::ProgramVersionText(), QStringLiteral("?"), CurrentUserName()));
        ShowMessageNo(9994, QStringLiteral("( Az adatok bármilyen módosítása NEM ajánlott, problémát okozhat! )"));
        m_db.setReadOnly(true, QStringLiteral("az adatbázis szerkezete újabb, mint amit a program ismer"));
    }

    if (!m_db.isReadOnly()) {
        for (const QString &late : TOpeningChecks::LateTables()) ensureLateTable(late);
    }

    // Missing tables are reported one by one before anything else is done.
    bool tablesOk = true;
    for (const schema::Table *def : checks.missingTables()) {
        const QString file = (def->location == schema::Location::Common ? QStringLiteral("Dat000K/") + dbfiles::CommonDatabase
                                                                         : shownFile)
                             + QStringLiteral(" ") + def->name;
        tellOpenFailure(9991, QStringLiteral("(Állomány : %1   [E:1000])").arg(file));
        sendNote(QStringLiteral("DGEAR OPEN {%1} <%2>").arg(file, CurrentUserName()));
        tablesOk = false;
    }
    if (!tablesOk) {
        m_lastOpenError = QStringLiteral("missing tables");
        return false;
    }

    if (!m_db.isReadOnly()) {
        const int before = upgrade::schemaVersion(m_db, QStringLiteral("main")) + upgrade::schemaVersion(m_db, QStringLiteral("common"));
        if (!UpgradeStructure()) return false;
        if (before != upgrade::schemaVersion(m_db, QStringLiteral("main")) + upgrade::schemaVersion(m_db, QStringLiteral("common")))
            checks.forget();
    }

    // Every column the program reads must be there (an older structure opened without its
    // upgrade, or a damaged file).
    const auto [def, column] = checks.firstMissingColumn();
    if (def) {
        tellOpenFailure(9991, QStringLiteral("(Állomány : %1 %2   [E:%3])").arg(shownFile, def->name, column));
        failOpen(QStringLiteral("column %1 missing in %2").arg(column, def->name));
        return false;
    }

    return true;
}

TOpeningChecks::TOpeningChecks(CompanyDatabase &db, bool companyOnly) : m_db(db), m_companyOnly(companyOnly)
{
    for (const QString &name : TableFileNames()) {
        const schema::Table *t = schema::table(name);
        if (!t || t->location == schema::Location::Temp) continue;
        if (companyOnly && t->location != schema::Location::Company) continue;
        m_tables << t;
    }
}

bool TOpeningChecks::OwnApplicationId(int applicationId) { return applicationId == 0 || applicationId == upgrade::ApplicationId; }

const QStringList &TOpeningChecks::LateTables()
{
    static const QStringList late = {QStringLiteral("AlapKamatok"), QStringLiteral("Atvezetesek")};
    return late;
}

bool TOpeningChecks::newerStructure()
{
    return upgrade::schemaVersion(m_db, QStringLiteral("main")) > upgrade::latestSchemaVersion(schema::Location::Company)
           || (!m_companyOnly
               && upgrade::schemaVersion(m_db, QStringLiteral("common")) > upgrade::latestSchemaVersion(schema::Location::Common));
}

const QStringList *TOpeningChecks::columnsOf(const schema::Table &t)
{
    const QString sn = CompanyDatabase::schemaNameOf(t);
    if (!m_stored.contains(sn)) m_stored.insert(sn, m_db.tableColumns(sn));
    auto it = m_stored[sn].constFind(t.name.toUpper());
    return it == m_stored[sn].constEnd() ? nullptr : &it.value();
}

QList<const schema::Table *> TOpeningChecks::missingTables()
{
    QList<const schema::Table *> out;
    for (const schema::Table *t : std::as_const(m_tables))
        if (!columnsOf(*t)) out << t;
    return out;
}

std::pair<const schema::Table *, QString> TOpeningChecks::firstMissingColumn(bool lateTablesMade)
{
    for (const schema::Table *t : std::as_const(m_tables)) {
        const QStringList *have = columnsOf(*t);
        if (!have && lateTablesMade && LateTables().contains(t->name)) continue;
        for (const schema::Field &f : t->fields)
            if (!have || !have->contains(f.name)) return {t, f.name};
    }
    return {nullptr, QString()};
}

bool CheckCompanyDatabaseOpens(const QString &path, const QString &companyDataVersion, QString *why)
{
    const QString file = QFileInfo(path).fileName();
    CompanyDatabase db;
    if (!db.openOrCreate(path)) {
        *why = QStringLiteral("a cég adatbázisa (%1) nem nyitható meg: %2").arg(file, db.lastError().text);
        return false;
    }
    auto refuse = [&](const QString &text) {
        *why = text;
        db.close();
        return false;
    };
    bool ok = false;
    const int appId = db.scalar(QStringLiteral("PRAGMA main.application_id"), {}, &ok).toInt();
    if (!ok || !TOpeningChecks::OwnApplicationId(appId))
        return refuse(QStringLiteral("a(z) %1 nem a program cégadatbázisa").arg(file));
    TOpeningChecks checks(db, true);
    // Newer structure or data: the program would only read the company, never work in it.
    if (checks.newerStructure())
        return refuse(QStringLiteral("a cég adatbázisa (%1) a program újabb változatával készült (szerkezet: %2)")
                          .arg(file)
                          .arg(upgrade::schemaVersion(db, QStringLiteral("main"))));
    QString version = upgrade::storedDataVersion(db);
    if (version.isEmpty()) version = companyDataVersion;
    if (upgrade::compareDataVersions(version, ProgramDataVersion()) > 0)
        return refuse(QStringLiteral("a cég adatai (%1) a program újabb változatával készültek (adatverzió: %2)").arg(file, version));
    for (const schema::Table *t : checks.missingTables())
        if (!TOpeningChecks::LateTables().contains(t->name))
            return refuse(QStringLiteral("a cég adatbázisából (%1) hiányzik a(z) %2 tábla").arg(file, t->name));
    // The structure upgrade of the opening, tried and rolled back: the file stays as it was.
    QString error;
    Transaction tx(db);
    if (!tx.isActive()) return refuse(QStringLiteral("a cég adatbázisa (%1) nem vizsgálható: %2").arg(file, db.lastError().text));
    if (!upgrade::migrate(db, QStringLiteral("main"), schema::Location::Company, -1, &error)) {
        tx.rollback();
        return refuse(QStringLiteral("a cég adatbázisának (%1) szerkezete nem frissíthető: %2").arg(file, error));
    }
    checks.forget();
    const auto [table, column] = checks.firstMissingColumn(true);
    tx.rollback();
    if (table) return refuse(QStringLiteral("a cég adatbázisából (%1) hiányzik a(z) %2 tábla %3 mezője").arg(file, table->name, column));
    db.close();
    return true;
}

bool TDGear::ensureLateTable(const QString &tableName)
{
    const schema::Table *def = schema::table(tableName);
    if (!def || m_db.tableExists(*def)) return true;
    const QString templatePath = DataRootPath() + QStringLiteral("Alap/") + dbfiles::CompanyDatabase;
    bool copied = false;
    if (attachTemplate()) {
        bool ok = false;
        const int n = m_db.scalar(QStringLiteral("SELECT count(*) FROM tpl.sqlite_master WHERE type='table' AND name=?"),
                                  {def->name}, &ok).toInt();
        if (ok && n > 0) {
            const QStringList templateColumns = m_db.columnsOf(QStringLiteral("tpl"), def->name);
            QStringList cols;
            for (const schema::Field &f : def->fields)
                if (templateColumns.contains(f.name)) cols << f.name;
            Transaction tx(m_db);
            bool good = tx.isActive();
            for (const QString &sql : schema::createTableSql(*def, QStringLiteral("main")))
                good = good && m_db.exec(sql);
            good = good && m_db.exec(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM tpl.%1")
                                         .arg(def->name, cols.join(u',')));
            copied = good && tx.commit();
        }
        detachTemplate();
    }
    if (!copied) ShowMessageNo(9992, QStringLiteral("(%1)").arg(def->name));
    Q_UNUSED(templatePath);
    return copied;
}

bool TDGear::attachTemplate()
{
    if (m_templateAttached > 0) {
        ++m_templateAttached;
        return true;
    }
    const QString path = DataRootPath() + QStringLiteral("Alap/") + dbfiles::CompanyDatabase;
    if (!QFileInfo(path).isFile() || m_db.transactionDepth() > 0) return false;
    const QString uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded)
                        + QStringLiteral("?mode=ro");
    if (!m_db.exec(QStringLiteral("ATTACH DATABASE ? AS tpl"), {uri})) return false;
    bool ok = false;
    m_db.scalar(QStringLiteral("SELECT count(*) FROM tpl.sqlite_master"), {}, &ok);
    if (!ok) {
        m_db.exec(QStringLiteral("DETACH DATABASE tpl"));
        return false;
    }
    m_templateAttached = 1;
    return true;
}

void TDGear::detachTemplate()
{
    if (m_templateAttached <= 0) return;
    if (--m_templateAttached == 0) m_db.exec(QStringLiteral("DETACH DATABASE tpl"));
}

void TDGear::CloseCompany()
{
    for (const TableSlot &s : tableSlots())
        if (s.table->isActive()) s.table->close();
    KontirszamCsereQ.close();
    AFATipusCsereQ.close();
    if (m_templateAttached > 0) {
        m_templateAttached = 1;
        detachTemplate();
    }
    m_db.close();
    if (m_open) SetCompanyDataFolder(QString());
    m_open = false;
    m_exclusive = false;
}

void TDGear::LoadCompanyData()
{
    if (!m_companyData) m_companyData = std::make_unique<TCegAdatok>(CompanyPath());
    else *m_companyData = TCegAdatok(CompanyPath());
    m_companyData->Load(false);
    appContext().companyData = m_companyData.get();
    if (TEvAdatok *ev = appContext().evAdatok)
        ev->SetCompanyVatRules(m_companyData->Rec.EUAdoSzam, m_companyData->Rec.AFAGyakorisag);
}

bool TDGear::OpenExclusive(int WaitMs, const std::function<bool()> &Stop)
{
    // A company open read-only has no working locks to take: refused at once, not after the waits.
    if (!m_open || m_db.isReadOnly()) return false;
    LeaseRegistry *leases = m_db.leases(QStringLiteral("main"));
    if (!leases) return false;
    constexpr int tries = 3;
    for (int pass = 0; pass < tries; ++pass) {
        if (leases->lockFile().lock(LeaseRegistry::CompanyLockOffset, LockFile::Mode::Exclusive)) {
            m_exclusive = true;
            // Sessions of processes that died may still be registered; they hold nothing.
            leases->clearDeadSessions();
            return true;
        }
        if (pass == tries - 1) break;
        // The wait is cut into short steps so the caller's window repaints and Esc is seen.
        const QDeadlineTimer until(qMax(0, WaitMs));
        while (!until.hasExpired()) {
            if (Stop && Stop()) return false;
            QThread::msleep(ulong(qMin<qint64>(50, until.remainingTime())));
        }
    }
    return false;
}

bool TDGear::PackTables()
{
    if (!m_open || !m_exclusive) return false;
    int failures = 0;
    for (const TableSlot &s : tableSlots())
        if (s.table->isActive()) s.table->checkBrowseMode();
    for (const QString &schemaName : {QStringLiteral("main"), QStringLiteral("common")}) {
        bool ok = false;
        const QString r = m_db.scalar(QStringLiteral("PRAGMA %1.integrity_check").arg(schemaName), {}, &ok).toString();
        if (!ok || r != u"ok") ++failures;
    }
    for (const TableSlot &s : tableSlots()) {
        const schema::Table *def = s.table->definition();
        if (!def || def->location == schema::Location::Temp || !m_db.tableExists(*def)) continue;
        if (!m_db.exec(QStringLiteral("REINDEX ") + CompanyDatabase::qualifiedName(*def))) ++failures;
    }
    // Compacting rewrites the file (the row ids stay: every stored table keeps them as its row
    // identity); every cursor starts again from its first row.
    if (LeaseRegistry *l = m_db.leases(QStringLiteral("main"))) l->releaseAll();
    if (!m_db.exec(QStringLiteral("VACUUM main"))) ++failures;
    m_db.exec(QStringLiteral("PRAGMA main.wal_checkpoint(TRUNCATE)"));
    for (const TableSlot &s : tableSlots())
        if (s.table->isActive()) s.table->open();
    return failures == 0;
}

void TDGear::CloneTable(Table &Dest, const Table &Source) { Dest.cloneFrom(Source); }

TDGear *DGear() { return appContext().dgear; }

int CurrentCompanyNumber()
{
    TDGear *g = DGear();
    return g ? g->CompanyNumber() : 0;
}

QStringList TableFileNames()
{
    return {QStringLiteral("PartnerTorzs"), QStringLiteral("Orszagok"), QStringLiteral("Devizak"),
            QStringLiteral("PartnerJelleg"), QStringLiteral("Helysegek"), QStringLiteral("Naplok"),
            QStringLiteral("SzlaTukor"), QStringLiteral("SzlaGyujto"), QStringLiteral("FizetesModok"),
            QStringLiteral("AFATipusok"), QStringLiteral("BizonylatFej"), QStringLiteral("BizonylatAFAK"),
            QStringLiteral("BizonylatTetelek"), QStringLiteral("Megjegyzesek"), QStringLiteral("GKodFejek"),
            QStringLiteral("GKodSorok"), QStringLiteral("Koltsegviselok"), QStringLiteral("KeszAFAListak"),
            QStringLiteral("AKodFejek"), QStringLiteral("AKodSorok"), QStringLiteral("Atvezetesek")};
}

namespace {

// Builds a company from the template in `target` (a full path ending in "/"). The database is
// copied under a passing name and put in place last, so a folder holds Mirovan.db only once its
// company data and database are whole. Undoing removes only what this call made: the folder
// when it made it (madeDir), and the files it copied.
bool buildCompanyFromTemplate(const QString &target, bool madeDir, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error) *error = why;
        return false;
    };
    const QString templateDir = DataRootPath() + QStringLiteral("Alap/");
    const QString database = target + dbfiles::CompanyDatabase;
    const QString staged = target + QStringLiteral("keszulo-") + QString::number(QCoreApplication::applicationPid())
                           + QStringLiteral(".db");
    QStringList created;
    auto undo = [&](const QString &why) {
        for (const QString &f : created) mv::removePath(f, nullptr);
        if (madeDir) mv::removeEmptyFolder(target, nullptr);
        return fail(why);
    };
    if (!QFileInfo(templateDir + dbfiles::CompanyDatabase).isFile()) return undo(QStringLiteral("the template company is missing"));
    {
        CompanyDatabase source;
        if (!source.open(templateDir + dbfiles::CompanyDatabase, QString())) return undo(source.lastError().text);
        created << staged;
        if (!source.backupTo(staged)) return undo(source.lastError().text);
    }
    // The template's other files (company data, notes); never its lock or journal files.
    const QFileInfoList files = QDir(templateDir).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo &fi : files) {
        const QString name = fi.fileName();
        // The template's copy of the common tables belongs to the template folder alone.
        if (name.startsWith(QFileInfo(dbfiles::CompanyDatabase).completeBaseName() + u'.')
            || name.startsWith(QFileInfo(dbfiles::CommonDatabase).completeBaseName() + u'.') || name.endsWith(QStringLiteral(".lock")))
            continue;
        if (QFileInfo::exists(target + name)) continue;
        // Only a plain file of the template is copied (nothing put in its place is read), and a
        // copy that failed left nothing (nor touched a file another program put there).
        if (!CopyFileTo(fi.absoluteFilePath(), target + name, false)) return undo(QStringLiteral("cannot copy %1").arg(name));
        created << target + name;
    }
    // Put in place without replacing: a company another program finished here first stays its
    // own. Through the folder's handle, so nothing standing at either name is followed.
    QString why;
    if (mv::renamePath(staged, database, &why, false)) return true;
    return undo(mv::entryKind(database) != mv::EntryKind::Missing ? QStringLiteral("the folder already holds a company") : why);
}

} // namespace

bool CreateCompanyFromTemplate(const QString &Folder, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error) *error = why;
        return false;
    };
    const QString folder = normaliseFolder(Folder);
    if (!staysUnderRoot(folder)) return fail(QStringLiteral("the folder lies outside the data root"));
    const QString target = DataRootPath() + folder;
    if (QFileInfo::exists(target + dbfiles::CompanyDatabase)) return fail(QStringLiteral("the folder already holds a company"));
    const bool madeDir = !QFileInfo(target).isDir();
    QString why;
    if (!mv::makeFolderPath(target, &why)) return fail(why);
    return buildCompanyFromTemplate(target, madeDir, error);
}

namespace {

const QString CreationMark = QStringLiteral("keszulo-ceg.jel");
const QString StagingPrefix = QStringLiteral(".keszulo-ceg-");

QString g_machineName;

QString machineName() { return g_machineName.isEmpty() ? QSysInfo::machineHostName() : g_machineName; }

// This run of the machine: a process number means a process only within it.
QByteArray bootId()
{
    static const QByteArray id = [] {
        QByteArray bytes;
        mv::UserFileOptions options;
        options.maxSize = 128;
        mv::readUserFile(QStringLiteral("/proc/sys/kernel/random/boot_id"), &bytes, options);
        return bytes.trimmed();
    }();
    return id;
}

// A short tag of `text` for a folder name (letters and digits only, whatever the host is called).
QString nameTag(const QByteArray &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex().left(8));
}

QString machineTag() { return nameTag(machineName().toUtf8()); }
QString bootTag() { return nameTag(bootId()); }

// The mark of a creation under way in its folder: made new and held locked by the creating
// program for as long as it works, so a mark nobody holds is one a killed program left. The
// folder is held by a handle: the mark stays the one in this folder when the folder is renamed.
class CreationMarkLock {
public:
    ~CreationMarkLock() { release(); }
    // Made in the folder `name` of `root`.
    bool create(const mv::FolderHandle &root, const QString &name, QString *error)
    {
        if (!m_folder.openIn(root, name, false, error)) return false;
        // Locked under another name first, so nobody finds the mark before it is held.
        const QString held = CreationMark + QStringLiteral(".uj");
        m_fd = m_folder.createFile(held, 0600, error);
        if (m_fd < 0) return false;
        if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if (error) *error = QStringLiteral("%1: %2").arg(m_folder.filePath(held), mv::systemErrorText(errno));
            m_folder.remove(held, nullptr);
            release();
            return false;
        }
        // Who works here, for whoever looks: the process, the machine and its run. Written only
        // once the lock is held: an empty mark nobody holds may be one whose program has not yet
        // taken its lock, and the clean-up leaves it to the machine that made it.
        const QByteArray who = QByteArray::number(QCoreApplication::applicationPid()) + '\n' + machineName().toUtf8()
                               + '\n' + bootId() + '\n';
        (void)!::write(m_fd, who.constData(), size_t(who.size()));
        if (!m_folder.rename(held, CreationMark, error)) {
            m_folder.remove(held, nullptr);
            release();
            return false;
        }
        return true;
    }
    // An existing mark in `folder`, locked when no live program holds it.
    bool takeLeft(const QString &folder, const QString &name = CreationMark)
    {
        if (!m_folder.open(folder, false, nullptr)) return false;
        m_name = name;
        m_fd = m_folder.openFile(name, nullptr);
        if (m_fd < 0) return false;
        if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            release();
            return false;
        }
        return true;
    }
    // The folder of the mark, by its handle.
    const mv::FolderHandle &folder() const { return m_folder; }
    // Whether the mark held says who made it (written once its maker held the lock).
    bool written() const
    {
        struct stat st {};
        return m_fd >= 0 && ::fstat(m_fd, &st) == 0 && st.st_size > 0;
    }
    // The mark removed (the creation finished or undone), then the lock let go.
    void remove()
    {
        if (m_fd >= 0) m_folder.remove(m_name, nullptr);
        release();
    }
    void release()
    {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }

private:
    mv::FolderHandle m_folder;
    QString m_name = CreationMark;
    int m_fd = -1;
};

// Removes what an unfinished creation left in `folder`: only plain files (the mark, the staged
// database and its journals, the template's files), then the folder. False, with everything
// kept, when anything else stands in it. Each entry goes through the folder's handle.
bool removeUnfinishedFolder(const QString &folder)
{
    mv::FolderHandle handle;
    if (!handle.open(folder, false, nullptr)) return false;
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names)
        if (handle.kindOf(name) != mv::EntryKind::File) return false;
    for (const QString &name : names)
        if (name != CreationMark) handle.remove(name, nullptr);
    handle.remove(CreationMark, nullptr);
    return mv::removeEmptyFolder(folder, nullptr);
}

// Whether the staging folder `name` ("<prefix><pid>-<n>-<machine>-<boot>"), holding no mark,
// was left by a creation of this machine that no longer runs: made in an earlier run of the
// machine, or by a process number that is not alive now. The folder of another machine (on a
// data root several workstations share) says nothing about its process here, and one without
// the machine in its name (an older program's) may be anybody's: both stay.
bool deadCreationOfThisMachine(const QString &name)
{
    const QStringList parts = name.mid(StagingPrefix.size()).split(u'-');
    if (parts.size() != 4 || parts[2] != machineTag()) return false;
    if (parts[3] != bootTag()) return true;
    const qint64 pid = parts[0].toLongLong();
    return pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

} // namespace

void SetMachineNameForCreations(const QString &name) { g_machineName = name; }

QString CompanyCreationStagingName(qint64 pid, int serial)
{
    return StagingPrefix + QString::number(pid) + u'-' + QString::number(serial) + u'-' + machineTag() + u'-' + bootTag();
}

int FinishUnfinishedCompanyCreations()
{
    const QString root = DataRootPath();
    if (root.isEmpty()) return 0;
    static const QRegularExpression companyName(QStringLiteral("^Dat\\d{3}$"));
    int handled = 0;
    const QFileInfoList entries = QDir(root).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo &fi : entries) {
        const QString name = fi.fileName();
        const bool company = companyName.match(name).hasMatch();
        if (!company && !name.startsWith(StagingPrefix)) continue;
        const QString folder = fi.absoluteFilePath() + u'/';
        // Only a folder holding a creation's mark that no live program holds is touched.
        CreationMarkLock mark;
        if (!company && !QFileInfo::exists(folder + CreationMark)) {
            // A staging folder is never a company: killed before its mark was in place, it holds
            // the mark being made (held while it is) or nothing, when the program named in the
            // folder's name is gone.
            const QString beingMade = CreationMark + QStringLiteral(".uj");
            if (QFileInfo::exists(folder + beingMade)) {
                if (!mark.takeLeft(folder, beingMade)) continue;
                // Still empty: its program may be about to lock it, on this machine or another;
                // only this machine can tell that the program is gone.
                const bool written = mark.written();
                mark.release();
                if (!written && !deadCreationOfThisMachine(name)) continue;
            } else if (!deadCreationOfThisMachine(name)) {
                continue;
            }
            if (removeUnfinishedFolder(folder)) ++handled;
            continue;
        }
        if (!mark.takeLeft(folder)) continue;
        const QFileInfo database(folder + dbfiles::CompanyDatabase);
        if (company && database.isFile() && !database.isSymLink()) {
            // The database is put in place last and whole: only the staging leftovers and the
            // mark remain to be cleared.
            for (const QString &f : QDir(folder).entryList({QStringLiteral("keszulo-*.db*")}, QDir::Files | QDir::Hidden))
                if (mark.folder().kindOf(f) == mv::EntryKind::File) mark.folder().remove(f, nullptr);
            mark.remove();
            ++handled;
            continue;
        }
        mark.release();
        if (removeUnfinishedFolder(folder)) ++handled;
    }
    return handled;
}

NewCompanyFolder CreateCompanyInNewFolder(const QString &Folder, QString *error)
{
    const QString folder = normaliseFolder(Folder);
    if (!staysUnderRoot(folder)) {
        if (error) *error = QStringLiteral("the folder lies outside the data root");
        return NewCompanyFolder::Failed;
    }
    const QString target = DataRootPath() + folder;
    auto failed = [&](const QString &why) {
        if (error) *error = why;
        return NewCompanyFolder::Failed;
    };
    // The folder comes into being with the creation's mark in it (made in a staging folder and
    // renamed without replacing): a program killed at any moment leaves a marked folder, which
    // the next start or creation finishes or removes. The rename succeeds for one program only:
    // the folder, and with it the company number, is this program's from here on.
    static int serial = 0;
    const QString stagingName = CompanyCreationStagingName(QCoreApplication::applicationPid(), ++serial);
    const QString staging = DataRootPath() + stagingName;
    mv::FolderHandle root;
    QString why;
    if (!root.open(DataRootPath(), false, &why) || !root.makeFolder(stagingName, 0777, &why)) return failed(why);
    CreationMarkLock mark;
    if (!mark.create(root, stagingName, &why)) {
        mark.remove();
        mv::removeEmptyFolder(staging, nullptr);
        return failed(why);
    }
    if (!mv::renamePath(staging, target.endsWith(u'/') ? target.chopped(1) : target, &why, false)) {
        mark.remove();
        mv::removeEmptyFolder(staging, nullptr);
        if (mv::entryKind(target.endsWith(u'/') ? target.chopped(1) : target) != mv::EntryKind::Missing)
            return NewCompanyFolder::Taken;
        return failed(why);
    }
    if (!buildCompanyFromTemplate(target, false, error)) {
        mark.remove();
        mv::removeEmptyFolder(target, nullptr);
        return NewCompanyFolder::Failed;
    }
    mark.remove();
    return NewCompanyFolder::Created;
}
