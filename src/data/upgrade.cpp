#include "data/upgrade.h"
#include "data/cegadatok.h"
#include "data/dgear.h"
#include "data/schema.h"
#include "data/storage/database.h"
#include "data/storage/sqlitefiles.h"
#include "platform/userfile.h"
#include "shell/appcontext.h"
#include "shell/messagecatalogue.h"
#include "shell/messages.h"
#include "shell/notifier.h"
#include "shell/settings.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QUuid>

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
        if (t->name == u"AlapKamatok" || t->name == u"Atvezetesek" || t->name == u"EUKonvSorok") continue;
        schema::Table old = *t;
        QStringList drop;
        if (t->name == u"PartnerTorzs") drop = {QStringLiteral("ADOAZON"), QStringLiteral("OSTERMELOI")};
        if (t->name == u"KeszAFAListak")
            drop = {QStringLiteral("AZONOSITO"), QStringLiteral("VISSZAIG"), QStringLiteral("ATVBE"), QStringLiteral("ELSZAMOL"),
                    QStringLiteral("KIFIZETLEN"), QStringLiteral("KIFTAROL"), QStringLiteral("MASKIV"),
                    QStringLiteral("KIFKIV"), QStringLiteral("ATVFORRAS"), QStringLiteral("ATVTOL"),
                    QStringLiteral("ATVIG")};
        for (const QString &d : drop) old.fields.removeAt(old.fieldIndex(d));
        if (t->name == u"GKodSorok")
            for (schema::Index &ix : old.indexes)
                if (ix.tag == u"GKOD") ix.fields = {QStringLiteral("GKOD")};
        sql << schema::createTableSql(old, schemaName, false);
    }
    return sql;
}

// Gives a stored table its row identity (schema::RowIdentityColumn): the table made anew with
// the column, every row copied under the row id it had and every value as it stood, the indexes
// as they were. A table that has it, or that this database lacks, is left as it is. Inside the
// caller's transaction; what it cannot read as the program made it fails, naming the table.
bool giveRowIdentity(CompanyDatabase &db, const QString &sn, const schema::Table &def)
{
    const QString identity = QString::fromUtf16(schema::RowIdentityColumn);
    const auto refuse = [&](const QString &why) {
        db.setError(DataErrorKind::Sql, QStringLiteral("%1.%2: %3").arg(sn, def.name, why));
        return false;
    };
    bool ok = false;
    const int tables = db.scalar(QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE type='table' AND name=?").arg(sn),
                                 {def.name}, &ok).toInt();
    if (!ok) return false;
    if (tables == 0) return true;
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?, ?) ORDER BY cid"));
    q.addBindValue(def.name);
    q.addBindValue(sn);
    if (!q.exec()) return refuse(q.lastError().text());
    QStringList names, definitions;
    while (q.next()) {
        const QString name = q.value(0).toString().toUpper();
        const QString type = q.value(1).toString().toUpper();
        if (name == identity) return true;
        // Only the columns the program's own list names, of the types it makes, are written
        // back into the table's new statement.
        if (!def.field(name)) return refuse(QStringLiteral("column %1 is not the program's own").arg(name));
        if (q.value(4).toInt() != 0) return refuse(QStringLiteral("column %1 is a key of its own").arg(name));
        if (type != u"TEXT" && type != u"INTEGER" && type != u"REAL")
            return refuse(QStringLiteral("column %1 is of type %2").arg(name, type));
        QString column = name + u' ' + type;
        if (q.value(2).toInt()) column += QStringLiteral(" NOT NULL");
        if (!q.value(3).isNull()) column += QStringLiteral(" DEFAULT ") + q.value(3).toString();
        names << name;
        definitions << column;
    }
    q.finish();
    if (names.isEmpty()) return refuse(QStringLiteral("no columns read"));
    // The indexes as stored (the program's orders and the partial reference indexes), made
    // again in this schema once the table stands under its name.
    QStringList indexes;
    q.prepare(QStringLiteral("SELECT sql FROM %1.sqlite_master WHERE type='index' AND tbl_name=? AND sql IS NOT NULL").arg(sn));
    q.addBindValue(def.name);
    if (!q.exec()) return refuse(q.lastError().text());
    static const QRegularExpression head(QStringLiteral("^(CREATE\\s+(?:UNIQUE\\s+)?INDEX\\s+)([A-Za-z0-9_]+)(\\s+ON\\s)"),
                                         QRegularExpression::CaseInsensitiveOption);
    while (q.next()) {
        QString sql = q.value(0).toString();
        const QRegularExpressionMatch m = head.match(sql);
        if (!m.hasMatch()) return refuse(QStringLiteral("an index reads otherwise than the program makes it"));
        indexes << sql.replace(m.capturedStart(2), m.capturedLength(2), sn + u'.' + m.captured(2));
    }
    q.finish();
    const QString made = QStringLiteral("MvRowIdentity_") + def.name;
    const QString cols = names.join(u',');
    definitions << schema::rowIdentityDefinition();
    if (!db.exec(QStringLiteral("CREATE TABLE %1.%2 (%3)").arg(sn, made, definitions.join(QStringLiteral(", "))))
        || !db.exec(QStringLiteral("INSERT INTO %1.%2 (%3, %4) SELECT %3, rowid FROM %1.%5 ORDER BY rowid")
                        .arg(sn, made, cols, identity, def.name))
        || !db.exec(QStringLiteral("DROP TABLE %1.%2").arg(sn, def.name))
        || !db.exec(QStringLiteral("ALTER TABLE %1.%2 RENAME TO %3").arg(sn, made, def.name)))
        return false;
    return execAll(db, indexes);
}

// Every stored table of the location keeps its row ids for good (see schema::RowIdentityColumn).
bool giveRowIdentities(CompanyDatabase &db, const QString &sn, schema::Location location)
{
    for (const schema::Table *t : schema::tablesAt(location))
        if (!giveRowIdentity(db, sn, *t)) return false;
    return true;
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
                 if (const schema::Table *t = schema::table(n)) sql << schema::createTableSql(*t, sn, false);
             return execAll(db, sql);
         }},
        {6, [](CompanyDatabase &db, const QString &sn) {
             // The voucher headers' journal-and-date index (the indexes already there stay).
             const schema::Table *t = schema::table(QStringLiteral("BizonylatFej"));
             return t && execAll(db, schema::createIndexSql(*t, sn));
         }},
        {7, [](CompanyDatabase &db, const QString &sn) {
             // The voucher browser's orders on the headers and the lines (the indexes already
             // there stay).
             const schema::Table *headers = schema::table(QStringLiteral("BizonylatFej"));
             const schema::Table *lines = schema::table(QStringLiteral("BizonylatTetelek"));
             return headers && lines && execAll(db, schema::createIndexSql(*headers, sn))
                    && execAll(db, schema::createIndexSql(*lines, sn));
         }},
        {8, [](CompanyDatabase &db, const QString &sn) {
             // The record of the VAT lines the EU VAT-code conversion changed.
             const schema::Table *t = schema::table(QStringLiteral("EUKonvSorok"));
             return t && execAll(db, schema::createTableSql(*t, sn, false));
         }},
        {9, [](CompanyDatabase &db, const QString &sn) {
             // The voucher lists' journal-and-date order on the headers (the indexes already
             // there stay).
             const schema::Table *t = schema::table(QStringLiteral("BizonylatFej"));
             return t && execAll(db, schema::createIndexSql(*t, sn));
         }},
        {10, [](CompanyDatabase &db, const QString &sn) {
             // The finished VAT lists keep the whole settlement as filed, so a reprint shows it.
             return addMissingColumns(db, sn, QStringLiteral("KeszAFAListak"),
                                      {QStringLiteral("VISSZAIG"), QStringLiteral("ATVBE"), QStringLiteral("ELSZAMOL")});
         }},
        {11, [](CompanyDatabase &db, const QString &sn) {
             // The voucher references as the settled-voucher rule compares them: a store, a
             // reversal or a delete looks up what its lines name, never the whole year. And the
             // headers by year and number, the reconciliation list's order (the indexes
             // already there stay).
             const schema::Table *t = schema::table(QStringLiteral("BizonylatFej"));
             return t && execAll(db, schema::referenceIndexSql(sn)) && execAll(db, schema::createIndexSql(*t, sn));
         }},
        {12, [](CompanyDatabase &db, const QString &sn) {
             // The finished VAT lists keep the unpaid supplier invoices a return settled with, so
             // a reprint never takes today's.
             return addMissingColumns(db, sn, QStringLiteral("KeszAFAListak"),
                                      {QStringLiteral("KIFIZETLEN"), QStringLiteral("KIFTAROL")});
         }},
        {13, [](CompanyDatabase &db, const QString &sn) {
             // ... and what their copy and that list were when written, so a reprint takes only
             // the very files its return was filed with.
             return addMissingColumns(db, sn, QStringLiteral("KeszAFAListak"),
                                      {QStringLiteral("MASKIV"), QStringLiteral("KIFKIV")});
         }},
        {14, [](CompanyDatabase &db, const QString &sn) {
             // ... and where the claim a return took in came from (an earlier return, or typed
             // as its own), so a reprint tells a changed chain even when the two were equal.
             return addMissingColumns(db, sn, QStringLiteral("KeszAFAListak"), {QStringLiteral("ATVFORRAS")});
         }},
        {15, [](CompanyDatabase &db, const QString &sn) {
             // A return that kept its settlement took its claim from an earlier return whenever
             // one stood in the register when it was filed. A return before it that stands now
             // and was registered on an earlier day (a day known) stood then (a release removes the row, and a
             // filing again dates it anew), so those rows are marked; the rest stay unknown: a
             // return before it registered the same day, or since released, tells nothing sure.
             return db.exec(QStringLiteral("UPDATE %1.KeszAFAListak SET ATVFORRAS=1 WHERE COALESCE(ATVFORRAS, 0)=0 AND ELSZAMOL "
                                           "AND TRIM(AZONOSITO) IN ('', '0465') AND EXISTS (SELECT 1 FROM "
                                           "%1.KeszAFAListak e WHERE e.ISZAK_IG<KeszAFAListak.ISZAK_TOL AND "
                                           "TRIM(e.AZONOSITO) IN ('', '0465') AND e.GEPDAT>? AND e.GEPDAT<KeszAFAListak.GEPDAT)")
                                .arg(sn),
                            {mv::dateToDbText(mv::nullDate())});
         }},
        {16, [](CompanyDatabase &db, const QString &sn) {
             // ... and the period of the return it came from, so a reprint tells a chain whose
             // return was released while an older one carries the same figure. Older rows keep
             // the empty date: what stood before them then is not known.
             return addMissingColumns(db, sn, QStringLiteral("KeszAFAListak"),
                                      {QStringLiteral("ATVTOL"), QStringLiteral("ATVIG")});
         }},
        {17, [](CompanyDatabase &db, const QString &sn) {
             // A row id names one record for its whole life: a record deleted and stored anew
             // (under its key, on the highest row) is told from one changed where it stood.
             return giveRowIdentities(db, sn, schema::Location::Company);
         }},
    };
    return list;
}

const QList<Migration> &commonMigrations()
{
    static const QList<Migration> list = {
        {1, [](CompanyDatabase &db, const QString &sn) {
             QStringList sql;
             for (const schema::Table *t : schema::tablesAt(schema::Location::Common)) sql << schema::createTableSql(*t, sn, false);
             return execAll(db, sql) && execAll(db, LeaseRegistry::createSql(sn))
                    && db.exec(QStringLiteral("PRAGMA %1.application_id = %2").arg(sn).arg(ApplicationId));
         }},
        {2, [](CompanyDatabase &db, const QString &sn) { return giveRowIdentities(db, sn, schema::Location::Common); }},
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

int compareDataVersions(const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseSensitive); }

const QList<DataStep> &dataSteps()
{
    using N = DataStep::Note;
    static const QList<DataStep> steps = {
        {1, QStringLiteral("v1.0.2."), true, false, QStringLiteral("v1.0.2."), N::BeforeWork, {}},
        {2, QStringLiteral("v1.0.5."), true, false, QStringLiteral("v1.0.5."), N::None, {}},
        {3, QStringLiteral("v1.1.1."), true, false, QStringLiteral("v1.1.2."), N::AfterWork, {}},
        {4, QStringLiteral("v1.3.0."), true, false, QStringLiteral("v1.4.0."), N::AfterWork, {}},
        {5, QStringLiteral("v1.4.0."), true, false, QStringLiteral("v1.5.0."), N::AfterWork, {}},
        {6, QStringLiteral("v1.7.0."), false, false, QStringLiteral("v1.7.0."), N::AfterWork, {}},
        {7, QStringLiteral("v1.8.5."), false, false, QStringLiteral("v1.8.5."), N::AfterWork, {}},
        {8, QStringLiteral("v1.9.1."), false, true, QStringLiteral("v1.9.1."), N::AfterWork,
         QStringLiteral(" 612-es ÁFA típus 84 --> 40")},
        {9, QStringLiteral("v1.9.5."), false, false, QStringLiteral("v1.9.5."), N::AfterWork,
         QStringLiteral(" jegybanki alapkamatok és üzemanyagárak rtf frissítés")},
        {10, QStringLiteral("v1.9.6."), false, false, QStringLiteral("v1.9.6."), N::AfterWork,
         QStringLiteral(" CorrectIncorrectBizonylatDevizak")},
        {11, QStringLiteral("v1.9.7."), false, false, QStringLiteral("v1.9.7."), N::AfterWork,
         QStringLiteral(" irányítószámok és országok")},
        {12, QStringLiteral("v1.9.8."), false, false, QStringLiteral("v1.9.8."), N::AfterWork,
         QStringLiteral(" jegybanki alapkamatok")},
        {13, QStringLiteral("v1.9.9."), false, false, QStringLiteral("v1.9.9."), N::AfterWork,
         QStringLiteral(" jegybanki alapkamatok javítása; naplók és gazdasági események: csomóponti számlák helyett alszámlák")},
        {14, QStringLiteral("v2.0.0."), false, false, QStringLiteral("v2.0.0."), N::AfterWork,
         QStringLiteral(" jegybanki alapkamatok javítása (2006, 2007)")},
    };
    return steps;
}

namespace {

// A base-rate row of an earlier template that does not match the central bank's decisions: a
// row still holding the wrong date and rate takes the right one (or goes, when no such
// decision was made).
struct BaseRateFix {
    const char *wrongDay;
    qint64 wrongRate;      // ten-thousandths of a percent
    const char *rightDay;  // nullptr: no decision on that day
    qint64 rightRate;
};
struct BaseRateCorrection {
    QList<BaseRateFix> fixes;
    QList<std::pair<const char *, qint64>> missing;   // decisions the earlier template lacked
};

// What each correcting data version changes, by the version it records.
const QHash<QString, BaseRateCorrection> &baseRateCorrections()
{
    static const QHash<QString, BaseRateCorrection> corrections{
        {QStringLiteral("v1.9.9."),
         {{{"2005-01-18", 92500, "2005-01-25", 90000},
           {"2005-03-29", 77500, "2005-03-30", 77500},
           {"2005-08-23", 67500, "2005-08-23", 62500},
           {"2008-02-26", 77500, nullptr, 0},
           {"2008-03-25", 80000, "2008-04-01", 80000}},
          {{"2005-07-19", 67500}, {"2008-12-09", 105000}, {"2026-02-25", 62500}}}},
        // The rise of 19 June 2006 took effect on 20 June, the cut of 25 June 2007 on 26 June.
        {QStringLiteral("v2.0.0."),
         {{{"2006-06-13", 62500, "2006-06-20", 62500}, {"2007-06-25", 77500, "2007-06-26", 77500}}, {}}},
    };
    return corrections;
}

} // namespace

bool correctBaseRates(CompanyDatabase &db, const QString &version)
{
    // A row the user entered or changed is left alone.
    const auto found = baseRateCorrections().constFind(version);
    if (found == baseRateCorrections().constEnd()) return true;
    auto addUnlessDated = [&db](const char *day, qint64 rate) {
        return db.exec(QStringLiteral("INSERT INTO main.AlapKamatok (IDOPONT, ALAPKAMAT) SELECT ?, ? WHERE NOT EXISTS "
                                      "(SELECT 1 FROM main.AlapKamatok WHERE IDOPONT=?)"),
                       {QString::fromLatin1(day), rate, QString::fromLatin1(day)});
    };
    for (const BaseRateFix &f : found->fixes) {
        const QString wrong = QString::fromLatin1(f.wrongDay);
        const bool held = db.scalar(QStringLiteral("SELECT count(*) FROM main.AlapKamatok WHERE IDOPONT=? AND ALAPKAMAT=?"),
                                    {wrong, f.wrongRate}).toInt() > 0;
        if (!held) continue;
        if (!db.exec(QStringLiteral("DELETE FROM main.AlapKamatok WHERE IDOPONT=? AND ALAPKAMAT=?"), {wrong, f.wrongRate}))
            return false;
        if (f.rightDay && !addUnlessDated(f.rightDay, f.rightRate)) return false;
    }
    for (const auto &[day, rate] : found->missing)
        if (!addUnlessDated(day, rate)) return false;
    return true;
}

bool dataStepDue(const DataStep &step, const QString &stored, int storedBuild, int programBuild)
{
    const int c = compareDataVersions(stored, step.dueUpTo);
    if (c < 0) return true;
    if (c > 0) return false;
    return step.alsoWhenEqual || (step.againForOlderBuild && storedBuild < programBuild);
}

QList<int> dueDataSteps(QString stored, int storedBuild, int programBuild)
{
    QList<int> due;
    for (const DataStep &step : dataSteps()) {
        if (!dataStepDue(step, stored, storedBuild, programBuild)) continue;
        due << step.number;
        stored = step.reaches;
    }
    return due;
}

namespace {

// Writes the company file where it may be written. Something standing in its place (a link
// that would be written through, a pipe) is said with 9007 naming it; a folder that may not
// be written (a company open read-only) is left without a word, as before.
void saveCompanyFile(TCegAdatok &data)
{
    if (data.SaveDataVersion()) return;
    if (const QString problem = mv::savePlaceProblem(data.filePath()); !problem.isEmpty())
        ShowMessageNo(9007, u'(' + problem + u')');
}

// The rows of a table of the shipped common database, opened read-only for the reading.
bool readShippedRows(const QString &path, const QString &sql, QList<QPair<QString, QString>> *rows, QString *error)
{
    // The file lies in the data root: a link in its place, or a pipe as its journal (which would
    // hold SQLite's check for a hot journal for ever), is refused by name before SQLite opens it.
    if (const QString problem = CompanyDatabase::companionFileProblem(path); !problem.isEmpty()) {
        if (error) *error = problem;
        return false;
    }
    const QString name = QStringLiteral("mv_shipped_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        mvdata::nameSqliteDatabase(db, path);
        if (db.open()) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            ok = q.exec(sql);
            while (ok && q.next())
                rows->append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed()});
            if (!ok && error) *error = QStringLiteral("%1: %2").arg(path, q.lastError().text());
        } else if (error) {
            *error = QStringLiteral("%1: %2").arg(path, db.lastError().text());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace

bool fillCommonReferenceRows(CompanyDatabase &db, const QString &shippedPath, QString *error)
{
    if (!db.hasCommon() || !QFileInfo(shippedPath).isFile()) return true;
    QList<QPair<QString, QString>> countries, places;
    if (!readShippedRows(shippedPath, QStringLiteral("SELECT ORSZAGKOD, ORSZAG FROM Orszagok ORDER BY rowid"), &countries, error)
        || !readShippedRows(shippedPath, QStringLiteral("SELECT IRSZ, HELYSEG FROM Helysegek ORDER BY rowid"), &places, error))
        return false;
    const auto failed = [&]() {
        if (error) *error = db.lastError().text;
        return false;
    };

    QSet<QString> haveCountries;
    {
        QSqlQuery q(db.connection());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT ORSZAGKOD FROM common.Orszagok"))) return failed();
        while (q.next()) haveCountries.insert(q.value(0).toString().trimmed());
    }
    for (const auto &[code, name] : countries) {
        if (code.isEmpty() || haveCountries.contains(code)) continue;
        if (!db.exec(QStringLiteral("INSERT INTO common.Orszagok (ORSZAGKOD, ORSZAG) VALUES (?, ?)"), {code, name}))
            return failed();
        haveCountries.insert(code);
    }

    QHash<QString, QSet<QString>> havePlaces;   // code -> places the table holds
    {
        QSqlQuery q(db.connection());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT IRSZ, HELYSEG FROM common.Helysegek"))) return failed();
        while (q.next()) havePlaces[q.value(0).toString().trimmed()].insert(q.value(1).toString().trimmed());
    }
    QHash<QString, QSet<QString>> shipped;
    for (const auto &[code, place] : places) shipped[code].insert(place);
    for (const auto &[code, place] : places) {
        const QSet<QString> &have = havePlaces[code];
        if (have.contains(place)) continue;
        // A place of the user's own under this code: the code is the user's to keep.
        if (!shipped.value(code).contains(have)) continue;
        if (!db.exec(QStringLiteral("INSERT INTO common.Helysegek (IRSZ, HELYSEG) VALUES (?, ?)"), {code, place}))
            return failed();
        havePlaces[code].insert(place);
    }
    return true;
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

} // namespace

bool TDGear::runDataStep(int number)
{
    // The steps convert an old company's data as the program always read it: no filed return's
    // figures change, so nothing is asked about them.
    switch (number) {
    case 1: SetupData().MentesTipus = 0; return FixVatReturnRowCodes(nullptr, nullptr);
    case 2: return recomputePayableAmounts();
    case 3: return setVatTypeRates2004();
    case 4: return refreshAccountNodeFlags();
    case 5: return fixPostingLineCurrencies();
    case 6: return FixVatReturnRowCodes(nullptr, nullptr) && CopyTemplateVatTypes2004() && CopyLinkedVoucherPartners();
    case 7: return AddVatTypes632And633();
    case 8: return fixVatType612();
    case 9: return refreshNoteTemplates();
    case 10: return CheckForeignCurrencyVouchers(nullptr, true, nullptr) && RecomputeSelfAssessedFlags();
    case 11: {
        QString error;
        if (upgrade::fillCommonReferenceRows(m_db, DataRootPath() + QStringLiteral("Alap/") + dbfiles::CommonDatabase, &error))
            return true;
        m_db.setError(DataErrorKind::Sql, error);
        return false;
    }
    case 12:
        // The base rates the template has and the company lacks (by date); a rate the user
        // entered or changed is kept.
        return !m_db.scalar(QStringLiteral("SELECT count(*) FROM tpl.sqlite_master WHERE type='table' AND name='AlapKamatok'")).toInt()
               || m_db.exec(QStringLiteral("INSERT INTO main.AlapKamatok (IDOPONT, ALAPKAMAT) SELECT T.IDOPONT, T.ALAPKAMAT "
                                           "FROM tpl.AlapKamatok AS T WHERE T.IDOPONT NOT IN (SELECT IDOPONT FROM main.AlapKamatok)"));
    case 13: return upgrade::correctBaseRates(m_db, QStringLiteral("v1.9.9.")) && proposeLeafAccounts();
    case 14: return upgrade::correctBaseRates(m_db, QStringLiteral("v2.0.0."));
    default: return false;
    }
}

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
            upgrade::saveCompanyFile(*m_companyData);
        }
        return true;
    }
    if (upgrade::compareDataVersions(stored, program) > 0) {
        note(versionNote(stored));
        ShowMessageNo(9994, QStringLiteral("( Az adatok bármilyen módosítása NEM ajánlott, problémát okozhat! )"));
        // Newer data stays as it is: this program must not change it.
        m_db.setReadOnly(true, QStringLiteral("a cég adatai a program újabb változatával készültek"));
        return true;
    }

    // The template company is attached once for the steps that copy from it.
    const bool templateAttached = attachTemplate();
    bool allOk = true;
    QString fatal;   // why a step failed other than on a row in edit by another user
    for (const upgrade::DataStep &s : upgrade::dataSteps()) {
        if (!upgrade::dataStepDue(s, stored, storedBuild, ProgramBuild())) continue;
        if (s.note == upgrade::DataStep::Note::BeforeWork) note(versionNote(stored));
        bool ok;
        bool lockedRow = false;
        QString reason;
        {
            // A whole step with the version it reaches is one transaction: its rows are
            // committed together, and a failed step leaves nothing behind.
            Transaction tx(m_db);
            m_inDataStep = true;
            ok = tx.isActive() && runDataStep(s.number) && upgrade::storeDataVersion(m_db, s.reaches, storedBuild);
            m_inDataStep = false;
            if (ok) ok = tx.commit();
            if (!ok) {
                lockedRow = !m_lockedDetail.isEmpty() || m_db.lastError().kind == DataErrorKind::RowLocked;
                reason = m_db.lastError().text;
            }
        }
        finishDeferred(ok);
        if (!ok) {
            note(QStringLiteral("Hiba történt a verzióupdate során: %1").arg(reason));
            allOk = false;
            // A row in edit by another user: the step runs again at the next opening.
            if (!lockedRow) fatal = QStringLiteral("(Adatverzió frissítése: %1   [E:%2])").arg(s.reaches, reason);
            break;
        }
        stored = s.reaches;
        company.AdatVerzio = stored;
        if (s.note == upgrade::DataStep::Note::AfterWork) note(versionNote(stored) + s.noteSuffix);
    }
    if (templateAttached) detachTemplate();

    if (allOk) {
        Transaction tx(m_db);
        if (!tx.isActive() || !upgrade::storeDataVersion(m_db, program, ProgramBuild()) || !tx.commit()) {
            fatal = QStringLiteral("(Adatverzió frissítése: %1   [E:%2])").arg(program, m_db.lastError().text);
        } else {
            company.AdatVerzio = program;
            company.AdatBuild = ProgramBuild();
        }
    }
    // The company file mirrors what the database recorded.
    upgrade::saveCompanyFile(*m_companyData);
    if (!fatal.isEmpty()) {
        // Half-upgraded data is not worked on: the opening fails.
        ShowMessageNo(9991, fatal);
        m_lastOpenError = fatal;
        return false;
    }
    return true;
}
