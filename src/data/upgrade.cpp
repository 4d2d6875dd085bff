#include "data/upgrade.h"
#include "data/cegadatok.h"
#include "data/dgear.h"
#include "data/schema.h"
#include "data/storage/database.h"
#include "shell/appcontext.h"
#include "shell/messagecatalogue.h"
#include "shell/messages.h"
#include "shell/notifier.h"
#include "shell/settings.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <functional>

using namespace mvdata;

namespace upgrade {

namespace {

using Steps = std::function<bool(CompanyDatabase &, const QString &schemaName)>;

struct Migration {
    int number;
    Steps run;
};

bool execAll(CompanyDatabase &db, const QStringList &sql)
{
    for (const QString &s : sql)
        if (!db.exec(s)) return false;
    return true;
}

QStringList infoTableSql(const QString &schemaName)
{
    return {QStringLiteral("CREATE TABLE IF NOT EXISTS %1.MvInfo (KEY TEXT PRIMARY KEY, VALUE TEXT NOT NULL)")
                .arg(schemaName)};
}

// Adds the columns of the current table list that the stored table lacks.
bool addMissingColumns(CompanyDatabase &db, const QString &schemaName, const QString &tableName, const QStringList &names)
{
    const schema::Table *def = schema::table(tableName);
    if (!def) return false;
    const QStringList have = db.columnsOf(schemaName, def->name);
    for (const QString &n : names) {
        const schema::Field *f = def->field(n);
        if (!f) return false;
        if (have.contains(f->name)) continue;
        if (!db.exec(QStringLiteral("ALTER TABLE %1.%2 ADD COLUMN %3").arg(schemaName, def->name, schema::columnDefinition(*f))))
            return false;
    }
    return true;
}

// The tables as the first structure had them: the partner table without ADOAZON and
// OSTERMELOI, the prepared VAT lists without AZONOSITO, the event-template lines indexed by
// their code alone, and no base-rate or transfer register yet.
QStringList baselineCompanySql(const QString &schemaName)
{
    QStringList sql;
    for (const schema::Table *t : schema::tablesAt(schema::Location::Company)) {
        if (t->name == u"AlapKamatok" || t->name == u"Atvezetesek") continue;
        schema::Table old = *t;
        QStringList drop;
        if (t->name == u"PartnerTorzs") drop = {QStringLiteral("ADOAZON"), QStringLiteral("OSTERMELOI")};
        if (t->name == u"KeszAFAListak") drop = {QStringLiteral("AZONOSITO")};
        for (const QString &d : drop) old.fields.removeAt(old.fieldIndex(d));
        if (t->name == u"GKodSorok")
            for (schema::Index &ix : old.indexes)
                if (ix.tag == u"GKOD") ix.fields = {QStringLiteral("GKOD")};
        sql << schema::createTableSql(old, schemaName);
    }
    return sql;
}

const QList<Migration> &companyMigrations()
{
    static const QList<Migration> list = {
        {1, [](CompanyDatabase &db, const QString &sn) {
             return execAll(db, baselineCompanySql(sn)) && execAll(db, infoTableSql(sn))
                    && execAll(db, LeaseRegistry::createSql(sn))
                    && db.exec(QStringLiteral("PRAGMA %1.application_id = %2").arg(sn).arg(ApplicationId));
         }},
        {2, [](CompanyDatabase &db, const QString &sn) {
             return addMissingColumns(db, sn, QStringLiteral("KeszAFAListak"), {QStringLiteral("AZONOSITO")});
         }},
        {3, [](CompanyDatabase &db, const QString &sn) {
             return addMissingColumns(db, sn, QStringLiteral("PartnerTorzs"),
                                      {QStringLiteral("ADOAZON"), QStringLiteral("OSTERMELOI")});
         }},
        {4, [](CompanyDatabase &db, const QString &sn) {
             // The event-template lines are ordered by code and line number.
             const schema::Table *t = schema::table(QStringLiteral("GKodSorok"));
             const schema::Index *ix = t ? t->index(QStringLiteral("GKOD")) : nullptr;
             if (!ix) return false;
             return db.exec(QStringLiteral("DROP INDEX IF EXISTS %1.%2").arg(sn, schema::indexSqlName(*t, *ix)))
                    && execAll(db, schema::createIndexSql(*t, sn));
         }},
        {5, [](CompanyDatabase &db, const QString &sn) {
             QStringList sql;
             for (const QString &n : {QStringLiteral("AlapKamatok"), QStringLiteral("Atvezetesek")})
                 if (const schema::Table *t = schema::table(n)) sql << schema::createTableSql(*t, sn);
             return execAll(db, sql);
         }},
    };
    return list;
}

const QList<Migration> &commonMigrations()
{
    static const QList<Migration> list = {
        {1, [](CompanyDatabase &db, const QString &sn) {
             QStringList sql;
             for (const schema::Table *t : schema::tablesAt(schema::Location::Common)) sql << schema::createTableSql(*t, sn);
             return execAll(db, sql) && execAll(db, LeaseRegistry::createSql(sn))
                    && db.exec(QStringLiteral("PRAGMA %1.application_id = %2").arg(sn).arg(ApplicationId));
         }},
    };
    return list;
}

const QList<Migration> &migrationsOf(schema::Location location)
{
    static const QList<Migration> none;
    switch (location) {
    case schema::Location::Company: return companyMigrations();
    case schema::Location::Common: return commonMigrations();
    default: return none;
    }
}

} // namespace

int latestSchemaVersion(schema::Location location)
{
    const QList<Migration> &m = migrationsOf(location);
    return m.isEmpty() ? 0 : m.last().number;
}

int schemaVersion(CompanyDatabase &db, const QString &schemaName)
{
    return db.scalar(QStringLiteral("PRAGMA %1.user_version").arg(schemaName)).toInt();
}

bool migrate(CompanyDatabase &db, const QString &schemaName, schema::Location location, int upTo, QString *error)
{
    const int have = schemaVersion(db, schemaName);
    for (const Migration &m : migrationsOf(location)) {
        if (m.number <= have) continue;
        if (upTo >= 0 && m.number > upTo) break;
        Transaction tx(db);
        bool ok = tx.isActive() && m.run(db, schemaName)
                  && db.exec(QStringLiteral("PRAGMA %1.user_version = %2").arg(schemaName).arg(m.number));
        if (ok) ok = tx.commit();
        if (!ok) {
            if (error) *error = QStringLiteral("migration %1: %2").arg(m.number).arg(db.lastError().text);
            return false;
        }
    }
    return true;
}

bool createDatabase(const QString &path, schema::Location location, int upTo, QString *error)
{
    CompanyDatabase db;
    if (!db.openOrCreate(path)) {
        if (error) *error = db.lastError().text;
        return false;
    }
    const bool ok = migrate(db, QStringLiteral("main"), location, upTo, error);
    if (ok && location == schema::Location::Company && (upTo < 0 || upTo >= 1)) {
        // A new company records the program's data version at once.
        Transaction tx(db);
        if (!tx.isActive() || !storeDataVersion(db, ProgramDataVersion(), ProgramBuild()) || !tx.commit()) {
            if (error) *error = db.lastError().text;
            return false;
        }
    }
    db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    return ok;
}

QString storedDataVersion(CompanyDatabase &db, int *build)
{
    bool ok = false;
    const int n = db.scalar(QStringLiteral("SELECT count(*) FROM main.sqlite_master WHERE name='MvInfo'"), {}, &ok).toInt();
    if (!ok || n == 0) {
        if (build) *build = 0;
        return QString();
    }
    if (build) *build = db.scalar(QStringLiteral("SELECT VALUE FROM main.MvInfo WHERE KEY='AdatBuild'")).toInt();
    return db.scalar(QStringLiteral("SELECT VALUE FROM main.MvInfo WHERE KEY='AdatVerzio'")).toString();
}

bool storeDataVersion(CompanyDatabase &db, const QString &version, int build)
{
    return execAll(db, infoTableSql(QStringLiteral("main")))
           && db.exec(QStringLiteral("INSERT OR REPLACE INTO main.MvInfo (KEY, VALUE) VALUES ('AdatVerzio', ?)"), {version})
           && db.exec(QStringLiteral("INSERT OR REPLACE INTO main.MvInfo (KEY, VALUE) VALUES ('AdatBuild', ?)"),
                      {QString::number(build)});
}

} // namespace upgrade

// ---------------------------------------------------------------------------------------

bool TDGear::UpgradeStructure()
{
    QString error;
    if (!upgrade::migrate(m_db, QStringLiteral("main"), schema::Location::Company, -1, &error)
        || (m_db.hasCommon() && !upgrade::migrate(m_db, QStringLiteral("common"), schema::Location::Common, -1, &error))) {
        failOpen(error);
        return false;
    }
    return true;
}

namespace {

void note(const QString &text) { CastEventNote(text.left(255)); }

QString versionNote(const QString &stored)
{
    return QStringLiteral("DGEAR VERZIO {P:%1  D:%2} <%3>").arg(mv::ProgramVersionText(), stored, CurrentUserName());
}

// Ordinal, character by character, as the stored versions have always been compared.
int compareVersions(const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseSensitive); }

} // namespace

bool TDGear::UpgradeDataVersion()
{
    if (!m_open) return false;
    CleanSavedLists(DataRootPath() + m_dataFolder);

    TCegAdatRecord &company = m_companyData->Rec;
    int storedBuild = 0;
    QString stored = upgrade::storedDataVersion(m_db, &storedBuild);
    if (stored.isEmpty()) {
        // The database has not recorded a version yet: the company file's counts.
        stored = company.AdatVerzio;
        storedBuild = company.AdatBuild;
    }
    const QString program = ProgramDataVersion();
    if (stored == program && storedBuild == ProgramBuild()) {
        // Nothing to do; the company file only learns what the database recorded.
        if (company.AdatVerzio != program || company.AdatBuild != storedBuild) {
            company.AdatVerzio = program;
            company.AdatBuild = storedBuild;
            m_companyData->Save();
        }
        return true;
    }
    if (compareVersions(stored, program) > 0) {
        note(versionNote(stored));
        ShowMessageNo(9994, QStringLiteral("( Az adatok bármilyen módosítása NEM ajánlott, problémát okozhat! )"));
        // Newer data stays as it is: this program must not change it.
        m_db.setReadOnly(true);
        return true;
    }

    struct Step {
        QString version;       // stored afterwards
        bool atOrBelow;        // else: below
        QString noteSuffix;    // empty: a plain note; "-" no note
        std::function<bool()> work;
    };
    const QList<Step> steps = {
        {QStringLiteral("v1.0.2."), true, QStringLiteral("!before"), [this] {
             SetupData().MentesTipus = 0;
             return FixVatReturnRowCodes(nullptr);
         }},
        {QStringLiteral("v1.0.5."), true, QStringLiteral("-"), [this] { return recomputePayableAmounts(); }},
        {QStringLiteral("v1.1.2."), true, QString(), [this] { return setVatTypeRates2004(); }},
        {QStringLiteral("v1.4.0."), true, QString(), [this] { return refreshAccountNodeFlags(); }},
        {QStringLiteral("v1.5.0."), true, QString(), [this] { return fixPostingLineCurrencies(); }},
        {QStringLiteral("v1.7.0."), false, QString(), [this] {
             return FixVatReturnRowCodes(nullptr) && CopyTemplateVatTypes2004() && CopyLinkedVoucherPartners();
         }},
        {QStringLiteral("v1.8.5."), false, QString(), [this] { return AddVatTypes632And633(); }},
        {QStringLiteral("v1.9.1."), false, QStringLiteral(" 612-es ÁFA típus 84 --> 40"), [this] { return fixVatType612(); }},
        {QStringLiteral("v1.9.5."), false, QStringLiteral(" jegybanki alapkamatok és üzemanyagárak rtf frissítés"),
         [this] { return refreshNoteTemplates(); }},
        {QStringLiteral("v1.9.6."), false, QStringLiteral(" CorrectIncorrectBizonylatDevizak"), [this] {
             return CheckForeignCurrencyVouchers(nullptr, true) && RecomputeSelfAssessedFlags();
         }},
    };

    // The template company is attached once for the steps that copy from it.
    const bool templateAttached = attachTemplate();
    bool allOk = true;
    for (int i = 0; i < steps.size(); ++i) {
        const Step &s = steps[i];
        const int c = compareVersions(stored, s.version);
        bool due = s.atOrBelow ? c <= 0 : c < 0;
        // The VAT type 612 step also runs again for a data version recorded by an older build.
        if (i == 7 && c == 0 && storedBuild < ProgramBuild()) due = true;
        if (!due) continue;

        if (s.noteSuffix == u"!before") note(versionNote(stored));
        bool ok;
        {
            Transaction tx(m_db);
            ok = tx.isActive() && s.work() && upgrade::storeDataVersion(m_db, s.version, storedBuild);
            if (ok) ok = tx.commit();
        }
        finishDeferred(ok);
        if (!ok) {
            note(QStringLiteral("Hiba történt a verzióupdate során: %1").arg(m_db.lastError().text));
            allOk = false;
            break;
        }
        stored = s.version;
        company.AdatVerzio = stored;
        if (s.noteSuffix.isEmpty())
            note(versionNote(stored));
        else if (s.noteSuffix != u"-" && s.noteSuffix != u"!before")
            note(versionNote(stored) + s.noteSuffix);
    }
    if (templateAttached) detachTemplate();

    if (allOk) {
        Transaction tx(m_db);
        if (!tx.isActive() || !upgrade::storeDataVersion(m_db, program, ProgramBuild()) || !tx.commit()) allOk = false;
        else {
            company.AdatVerzio = program;
            company.AdatBuild = ProgramBuild();
        }
    }
    // The company file mirrors what the database recorded.
    m_companyData->Save();
    return allOk;
}
