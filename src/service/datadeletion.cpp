#include "service/datadeletion.h"
#include "platform/folderhandle.h"
#include "platform/savefile.h"
#include "platform/userfile.h"

#include "data/dgear.h"
#include "data/filedreturns.h"
#include "data/unfinishedbackups.h"
#include "data/writeoperation.h"
#include "service/checksinternal.h"
#include "service/servicelog.h"
#include "shell/appcontext.h"
#include "shell/messages.h"
#include "shell/filehelpers.h"
#include "shell/rights.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QSqlRecord>

#include <unistd.h>

using namespace mvdata;

namespace service {

QStringList CompanyCategoryTitles()
{
    return {QStringLiteral("Cégadatok"),        QStringLiteral("Partnerek"),        QStringLiteral("Partner jellegek"),
            QStringLiteral("ÁFA típusok"),      QStringLiteral("Költségviselők"),   QStringLiteral("Megjegyzések"),
            QStringLiteral("Gazdasági események"), QStringLiteral("Számlatükör"), QStringLiteral("Könyvelési adatok"),
            QStringLiteral("Pénztár modul adatai")};
}

QStringList CommonCategoryTitles()
{
    return {QStringLiteral("Helységek"), QStringLiteral("Országok"), QStringLiteral("Fizetési módok")};
}

QStringList CompanyCategoryTables(int Category)
{
    switch (Category) {
    case 1: return {QStringLiteral("PartnerTorzs")};
    case 2: return {QStringLiteral("PartnerJelleg")};
    case 3: return {QStringLiteral("AFATipusok")};
    case 4: return {QStringLiteral("Koltsegviselok")};
    case 5: return {QStringLiteral("Megjegyzesek")};
    case 6: return {QStringLiteral("GKodFejek"), QStringLiteral("GKodSorok")};
    case 7: return {QStringLiteral("SzlaTukor")};
    // The EU conversion's record of a voucher's lines goes with the vouchers: left behind, it
    // would be taken for the record of a later voucher stored under the same key.
    case 8: return {QStringLiteral("BizonylatFej"), QStringLiteral("BizonylatTetelek"), QStringLiteral("BizonylatAFAK"),
                    QStringLiteral("EUKonvSorok"), QStringLiteral("Naplok"), QStringLiteral("KeszAFAListak"),
                    QStringLiteral("Atvezetesek")};
    default: return {};
    }
}

QStringList CommonCategoryTables(int Category)
{
    switch (Category) {
    case 0: return {QStringLiteral("Helysegek")};
    case 1: return {QStringLiteral("Orszagok")};
    case 2: return {QStringLiteral("FizetesModok")};
    default: return {};
    }
}

QString BackupBesideDatabase(TDGear &Gear, const QString &SchemaName, QString *Error, const std::function<void()> &BetweenSteps)
{
    CompanyDatabase &db = Gear.database();
    const QString source = SchemaName == u"common" ? db.commonPath() : db.companyPath();
    const QFileInfo fi(source);
    const QString target = fi.absoluteDir().filePath(fi.completeBaseName() + QStringLiteral("-mentes-")
                                                     + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmsszzz")) + QStringLiteral(".db"));
    auto fail = [Error](const QString &why) {
        if (Error) *Error = why;
        return QString();
    };
    if (mv::entryKind(target) != mv::EntryKind::Missing) return fail(QDir::toNativeSeparators(target));
    // Written under a name of its own, held by its lock while it is written, and named a
    // backup only when whole: a copy cut short is never taken for a backup, and the next
    // opening of the company removes it.
    const QString unfinished = UnfinishedBackupPath(target);
    mv::UserLock lock(UnfinishedBackupLockPath(unfinished));
    if (!lock.tryLock(0)) return fail(lock.errorString().isEmpty() ? QDir::toNativeSeparators(lock.fileName()) : lock.errorString());
    if (!db.backupTo(unfinished, SchemaName, BetweenSteps)) return fail(db.lastError().text);
    bool whole = false;
    {
        // On the disk before it takes its name.
        QFile copy;
        mv::UserFileOptions plain;
        plain.refuseLinks = true;
        whole = mv::openUserFile(copy, unfinished, plain).ok && ::fsync(copy.handle()) == 0;
    }
    // Named through the folder's handle, never over anything that came to stand at the name.
    QString why;
    if (!whole || !mv::renamePath(unfinished, target, &why, false)) {
        mv::removePath(unfinished, nullptr);
        return fail(why.isEmpty() ? QDir::toNativeSeparators(target) : why);
    }
    return target;
}

namespace {

const QString TemplateSchema = QStringLiteral("svc_tpl");

// Replaces the rows of each table by the template's (a table the template lacks is emptied),
// inside the caller's transaction.
bool restoreTables(CompanyDatabase &db, const QString &schemaName, const QStringList &tables, bool haveTemplate, QString *failure)
{
    for (const QString &table : tables) {
        if (db.columnsOf(schemaName, table).isEmpty()) continue;   // the table does not exist here
        if (!db.exec(QStringLiteral("DELETE FROM %1.%2").arg(schemaName, table))) {
            *failure = table + QStringLiteral(": ") + db.lastError().text;
            return false;
        }
        if (!haveTemplate) continue;
        const QStringList own = db.columnsOf(schemaName, table);
        const QStringList tpl = db.columnsOf(TemplateSchema, table);
        QStringList shared;
        for (const QString &c : own)
            if (tpl.contains(c)) shared << c;
        if (shared.isEmpty()) continue;
        const QString cols = shared.join(u',');
        if (!db.exec(QStringLiteral("INSERT INTO %1.%2 (%3) SELECT %3 FROM %4.%2").arg(schemaName, table, cols, TemplateSchema))) {
            *failure = table + QStringLiteral(": ") + db.lastError().text;
            return false;
        }
    }
    return true;
}

} // namespace

std::function<void()> DataDeletionAfterBackupHook;

namespace {

// What a deletion removes, as it stands: one hash over the rows of a table it replaces (empty
// for a table this database lacks). A change to one of them after the backup would be lost
// with the deletion and be in no backup; a change elsewhere (another desk's session or lease,
// a table the deletion keeps) loses nothing and does not stop it.
QByteArray tableMark(CompanyDatabase &db, const QString &schema, const QString &table)
{
    if (db.columnsOf(schema, table).isEmpty()) return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QSqlQuery q = detail::selectRows(db, QStringLiteral("SELECT * FROM %1.%2 ORDER BY rowid").arg(schema, table));
    if (!q.isActive()) return QByteArrayLiteral("?");   // unreadable: never equal to a later reading
    const int columns = q.record().count();
    while (q.next()) {
        for (int i = 0; i < columns; ++i) {
            const QVariant v = q.value(i);
            hash.addData(v.isNull() ? QByteArrayView("N") : QByteArrayView("V"));
            hash.addData(v.toByteArray());
            hash.addData(QByteArrayView("\x1f"));
        }
        hash.addData(QByteArrayView("\x1e"));
    }
    return hash.result();
}

// The marks of the tables ("main.X", "common.Y") and of the company data file.
using TDeletionMarks = QMap<QString, QByteArray>;

TDeletionMarks deletionMarks(TDGear &Gear, const QStringList &companyTables, const QStringList &commonTables, bool companyData)
{
    TDeletionMarks marks;
    CompanyDatabase &db = Gear.database();
    for (const QString &t : companyTables) marks.insert(t, tableMark(db, QStringLiteral("main"), t));
    for (const QString &t : commonTables) marks.insert(QStringLiteral("common.") + t, tableMark(db, QStringLiteral("common"), t));
    if (companyData) {
        // Read as every outside file is (nothing but a plain file, bounded); what stands there
        // instead, or its absence, is the mark.
        QByteArray bytes;
        mv::UserFileOptions options;
        options.kind = mv::UserFileKind::Text;
        options.refuseLinks = true;
        const mv::UserFileResult read = mv::readUserFile(Gear.CompanyPath() + QStringLiteral("CegAdatok.cfg"), &bytes, options);
        marks.insert(QStringLiteral("CegAdatok.cfg"), read.ok ? QCryptographicHash::hash(bytes, QCryptographicHash::Sha1)
                                                              : QByteArray("unread: ") + read.error.toUtf8());
    }
    return marks;
}

// The names whose marks differ.
QStringList changedSince(const TDeletionMarks &before, const TDeletionMarks &now)
{
    QStringList changed;
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (now.value(it.key()) != it.value()) changed << it.key();
    return changed;
}

} // namespace

TDeletionResult RunDataDeletion(TDGear &Gear, const TDeletionRequest &Request)
{
    TDeletionResult result;
    if (Request.mode == TDeletionMode::None) return result;
    if (!Gear.isOpen()) {
        result.failure = QStringLiteral("Nincs megnyitott cég.");
        return result;
    }
    // Not even the backups are written into the folder of a company open read-only.
    if (RefuseCompanyChange(Gear.database(), TDataChange::DeleteData)) return result;
    if (ShowMessageNo(9993) != 6) return result;

    QStringList companyTables, commonTables;
    bool companyData = false;
    if (Request.mode == TDeletionMode::Permanent) {
        if (Request.economicEvents) companyTables << QStringLiteral("GKodSorok") << QStringLiteral("GKodFejek");
    } else {
        const bool full = Request.mode == TDeletionMode::Full;
        for (int c = 0; c < CompanyCategoryTitles().size(); ++c) {
            if (!full && !Request.companyCategories.contains(c)) continue;
            if (c == 0) companyData = true;
            companyTables << CompanyCategoryTables(c);
        }
        if (full) companyTables << QStringLiteral("Devizak");
        else
            for (int c : Request.commonCategories) commonTables << CommonCategoryTables(c);
    }
    if (companyTables.isEmpty() && commonTables.isEmpty() && !companyData) return result;

    // The vouchers and the register of filed returns deleted: every filed final VAT return's
    // books change. Asked as every writer of a filed period asks (the returns by period and
    // submission date, No the default) before anything is written, the backups included; No
    // changes nothing.
    const bool changesFiled = companyTables.contains(QStringLiteral("BizonylatFej")) || companyTables.contains(QStringLiteral("KeszAFAListak"));
    QList<TFiledReturn> filedAsked;
    if (changesFiled) {
        TFiledPeriodConsent filed;
        if (!ReadFiledReturns(Gear.database(), filedAsked)
            || !filed.ConfirmSpan(Gear.database(), QDate(1, 1, 1), QDate(9999, 12, 31))) {
            if (filed.QuestionsAsked() == 0) result.failure = filed.Declined();
            return result;
        }
    }

    const QString root = DataRootPath();
    const QString templateDb = root + QStringLiteral("Alap/") + dbfiles::CompanyDatabase;
    const QString templateCommon = root + QStringLiteral("Alap/") + dbfiles::CommonDatabase;
    const QString templateCfg = root + QStringLiteral("Alap/CegAdatok.cfg");
    const bool permanent = Request.mode == TDeletionMode::Permanent;

    // What the templates give must be readable before anything is touched.
    QByteArray cfgBytes;
    if (companyData) {
        if (!mv::readUserFile(templateCfg, &cfgBytes).ok) {
            result.failure = QStringLiteral("(Cég adatkönyvtár!) ") + templateCfg;
            return result;
        }
    }
    if (!permanent && !companyTables.isEmpty() && !QFileInfo::exists(templateDb)) {
        result.failure = QStringLiteral("(Cég adatkönyvtár!) ") + templateDb;
        return result;
    }
    if (!commonTables.isEmpty() && !QFileInfo::exists(templateCommon)) {
        result.failure = QStringLiteral("(Program közös adatkönyvtár!) ") + templateCommon;
        return result;
    }

    // The backups come first. What another desk commits to the tables after they were taken
    // would be lost with the deletion and be in no backup: the change reads them again inside
    // its write.
    const TDeletionMarks marks = deletionMarks(Gear, companyTables, commonTables, companyData);
    QString error;
    if (!companyTables.isEmpty() || companyData) {
        const QString b = BackupBesideDatabase(Gear, QStringLiteral("main"), &error);
        if (b.isEmpty()) {
            result.failure = QStringLiteral("A biztonsági mentés nem sikerült: ") + error;
            return result;
        }
        result.backups << b;
        if (companyData) {
            const QString cfg = Gear.CompanyPath() + QStringLiteral("CegAdatok.cfg");
            const QString copy = b.left(b.size() - 3) + QStringLiteral("-CegAdatok.cfg");
            if (QFileInfo::exists(cfg) && !CopyFileTo(cfg, copy, false)) {
                result.failure = QStringLiteral("A biztonsági mentés nem sikerült: ") + copy;
                return result;
            }
            if (QFileInfo::exists(copy)) result.backups << copy;
        }
    }
    if (!commonTables.isEmpty()) {
        const QString b = BackupBesideDatabase(Gear, QStringLiteral("common"), &error);
        if (b.isEmpty()) {
            result.failure = QStringLiteral("A biztonsági mentés nem sikerült: ") + error;
            return result;
        }
        result.backups << b;
    }

    if (DataDeletionAfterBackupHook) DataDeletionAfterBackupHook();
    CompanyDatabase &db = Gear.database();
    for (mvdata::Table *t : Gear.tables())
        if (t->isActive()) t->checkBrowseMode();
    // The company data file is written beside its place and put there only after the commit.
    std::unique_ptr<mv::SaveFile> cfg;
    if (companyData) {
        cfg = std::make_unique<mv::SaveFile>(Gear.CompanyPath() + QStringLiteral("CegAdatok.cfg"));
        if (!cfg->open(QIODevice::WriteOnly) || cfg->write(cfgBytes) != cfgBytes.size()) {
            result.failure = QStringLiteral("(Cég adatkönyvtár!) ") + cfg->fileName();
            return result;
        }
    }
    bool attachedCompany = false, attachedCommon = false;
    auto detach = [&] {
        if (attachedCompany || attachedCommon) db.exec(QStringLiteral("DETACH DATABASE ") + TemplateSchema);
    };
    bool ok = true;
    // The templates are attached before the transaction (attaching inside one is refused).
    if (!permanent && !companyTables.isEmpty()) {
        attachedCompany = db.exec(QStringLiteral("ATTACH DATABASE ? AS ") + TemplateSchema, {templateDb});
        ok = attachedCompany;
    }
    const QString commonSchema = QStringLiteral("svc_tplk");
    if (ok && !commonTables.isEmpty()) {
        attachedCommon = db.exec(QStringLiteral("ATTACH DATABASE ? AS ") + commonSchema, {templateCommon});
        ok = attachedCommon;
    }
    if (!ok) {
        result.failure = db.lastError().text;
        detach();
        if (attachedCommon) db.exec(QStringLiteral("DETACH DATABASE ") + commonSchema);
        return result;
    }
    {
        // The write asks the deletion's change again: the level lowered, or the company reopened
        // read-only, since the question refuses it here, nothing deleted.
        TWriteOperation tx(db, TDataChange::DeleteData);
        QString failure;
        ok = tx.isActive();
        if (tx.refusal().refused()) failure = tx.refusal().text();
        if (ok) {
            if (const QStringList changed = changedSince(marks, deletionMarks(Gear, companyTables, commonTables, companyData));
                !changed.isEmpty()) {
                ok = false;
                failure = QStringLiteral("A cég adatai (%1) a biztonsági mentés óta egy másik munkahelyen megváltoztak, így a "
                                         "mentés nem tartalmazná a változásokat: a törlés nem történt meg. Indítsa újra a "
                                         "törlést.")
                              .arg(changed.join(QStringLiteral(", ")));
            }
        }
        // A return filed on another desk since the question was not asked about: nothing deleted.
        if (ok && changesFiled) {
            QList<TFiledReturn> now;
            QStringList unasked;
            if (!ReadFiledReturns(db, now)) unasked << QStringLiteral("az áfa-bevallások nyilvántartása nem olvasható");
            for (const TFiledReturn &r : std::as_const(now))
                if (!filedAsked.contains(r)) unasked << r.Text();
            if (!unasked.isEmpty()) {
                ok = false;
                failure = QStringLiteral("A törlés olyan végleges áfa-bevallást is érintene, amelyről nem volt kérdés (%1); "
                                         "semmi sem változott. Indítsa újra a törlést.")
                              .arg(unasked.join(QStringLiteral("; ")));
            }
        }
        if (ok) ok = restoreTables(db, QStringLiteral("main"), companyTables, !permanent, &failure);
        if (ok && !commonTables.isEmpty()) {
            for (const QString &table : commonTables) {
                if (db.columnsOf(QStringLiteral("common"), table).isEmpty()) continue;
                const QString cols = db.columnsOf(QStringLiteral("common"), table).join(u',');
                ok = db.exec(QStringLiteral("DELETE FROM common.%1").arg(table))
                     && db.exec(QStringLiteral("INSERT INTO common.%1 (%2) SELECT %2 FROM %3.%1").arg(table, cols, commonSchema));
                if (!ok) {
                    failure = table + QStringLiteral(": ") + db.lastError().text;
                    break;
                }
            }
        }
        if (ok) ok = tx.commit();
        if (!ok) result.failure = failure.isEmpty() ? db.lastError().text : failure;
    }
    detach();
    if (attachedCommon) db.exec(QStringLiteral("DETACH DATABASE ") + commonSchema);
    if (!ok) return result;
    if (cfg && !cfg->commit()) {
        result.failure = QStringLiteral("(Cég adatkönyvtár!) ") + cfg->fileName();
        return result;
    }
    result.done = true;
    Gear.LoadCompanyData();
    for (mvdata::Table *t : Gear.tables())
        if (t->isActive()) t->open();
    TLogger log;
    SetupServiceLog(log, Gear.CompanyPath(), Gear.CompanyNumber());
    log.Log(QStringLiteral("Adatok törlése (%1 tábla), mentés: %2").arg((companyTables + commonTables).join(u',')).arg(result.backups.join(u',')));
    return result;
}

} // namespace service
