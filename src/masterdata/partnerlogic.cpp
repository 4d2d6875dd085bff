/*
 * Checks, formats, stores, deletes and exports partner rows. Each store or delete asks for the
 * user's rights, then hands its work to a common runner that executes it in one write operation
 * and merges the outcome of the work with that of the write. Codes, site numbers and voucher use
 * are looked up inside that operation, because an answer obtained earlier could be outdated by
 * another user. The caller's record is changed only after a new partner or site has really been
 * stored.
 */
#include "masterdata/partnerlogic.h"

#include "data/writeoperation.h"
#include "data/cegadatok.h"
#include "data/companyquery.h"
#include "data/ledger.h"
#include "data/storage/query.h"
#include "data/storage/table.h"
#include "platform/textcut.h"
#include "masterdata/registerlogic.h"
#include "printing/tableexport.h"
#include "shell/appcontext.h"
#include "shell/rights.h"

namespace partners {

namespace {

mvdata::CompanyDatabase *databaseOf(mvdata::Table &table)
{
    return table.database();
}

// Only the code is compared, so a row of any site makes it taken. The code must be passed in its
// stored form.
bool codeInUse(mvdata::CompanyDatabase &db, const QString &code)
{
    bool ok = false;
    const QVariant n = db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE PARTNER=? LIMIT 1")
                                     .arg(CompanyTableSql(QStringLiteral("PartnerTorzs"))),
                                 {code}, &ok);
    return ok && n.isValid();
}

// The highest site of the code, -1 when the code has none.
int highestSite(mvdata::CompanyDatabase &db, const QString &code, bool *ok)
{
    const QVariant n = db.scalar(QStringLiteral("SELECT MAX(TELEPHELY) FROM %1 WHERE PARTNER=?")
                                     .arg(CompanyTableSql(QStringLiteral("PartnerTorzs"))),
                                 {code}, ok);
    // MAX over no rows yields NULL, not an empty result. Turning it into -1 lets callers add one
    // and arrive at site 0 for an unknown code.
    return n.isNull() ? -1 : n.toInt();
}

TStoreResult runStore(mvdata::Table &table, TRegisterChange change, const std::function<TStoreStatus(TWriteOperation &, TWriteResult &)> &work)
{
    TStoreResult out;
    mvdata::CompanyDatabase *db = databaseOf(table);
    if (!db) {
        out.write.failure = TWriteFailure::NoTables;
        return out;
    }
    // Stays Failed if the write is refused before the work is ever called.
    TStoreStatus status = TStoreStatus::Failed;
    out.write = RunWrite(*db, TWriteChange(TRegister::Partners, change), nullptr, {&table}, [&](TWriteOperation &op, TWriteResult &result) {
        status = work(op, result);
        // Anything but Stored makes the write end without a commit, so a work function can refuse
        // even after it has changed rows.
        return status == TStoreStatus::Stored;
    });
    // The write has the last word. If the work reported Stored but the write then failed, the
    // result is Failed; a refusal such as CodeTaken or InUse is kept, so the caller can tell the
    // reason.
    out.status = out.write.ok() ? TStoreStatus::Stored
                                : (status == TStoreStatus::Stored ? TStoreStatus::Failed : status);
    return out;
}

bool append(mvdata::Table &table, const TPartnerRecord &rec, TWriteResult &result)
{
    TPartner row(&table);
    row.rec = rec;
    // False appends a row; StoreEditedPartner passes true to overwrite the current one.
    if (row.Write(false)) return true;
    result.fail(table.lastError());
    return false;
}

// "PARTNER NEW {code|site} <user>".
QString ChangeNote(const QString &verb, const QString &code, int site)
{
    return reg::ChangeNote(QStringLiteral("PARTNER"), verb, {code, QString::number(site)});
}

// The rights a change of the partners needs; NoRights (9905 shown) when the user lacks them, or
// (9013 shown) when the company was opened read-only.
bool refusedRights(TRegisterChange change, TStoreResult &out)
{
    if (!RefuseRegisterChange(TRegister::Partners, change)) return false;
    out.status = TStoreStatus::NoRights;
    return true;
}

} // namespace

TPartnerCheck CheckPartnerRecord(const TPartnerRecord &rec, bool codeGivenLater)
{
    // Blanks alone count as empty. With both code and name missing the code is reported first, so
    // the focus goes to one field at a time.
    if (!codeGivenLater && rec.PARTNER.trimmed().isEmpty()) return {1402, TPartnerField::Code};
    if (rec.NEV.trimmed().isEmpty()) return {1403, TPartnerField::Name};
    return {};
}

QString NormalizedCode(const QString &code)
{
    // The cut comes last: trimming first keeps leading blanks from using up the width, and
    // upper-casing can lengthen a text ("ß" becomes "SS"). For example " ab12 " is stored as
    // "AB12".
    return mv::cutToWidth(code.trimmed().toUpper(), CodeWidth);
}

QString SiteText(int site)
{
    return QString::number(site).rightJustified(2, QLatin1Char('0'));
}

// Cuts by position, so the stored value must have no separators. Ten characters such as
// "1234567891" give "12345678-9-1"; anything past the eleventh is not shown.
QString TaxNumberText(const QString &stored)
{
    if (stored.size() < 10) return stored;
    return stored.left(8) + QLatin1Char('-') + stored.mid(8, 1) + QLatin1Char('-') + stored.mid(9, 2);
}

QString BankAccountText(const QString &stored)
{
    // Also cut by position, in groups of eight; characters past the 24th are not shown.
    if (stored.size() < 16) return stored;
    return stored.left(8) + QLatin1Char('-') + stored.mid(8, 8) + QLatin1Char('-') + stored.mid(16, 8);
}

TStoreResult StoreNewPartner(mvdata::Table &table, TPartnerRecord &rec, bool automaticCode)
{
    if (TStoreResult refused; refusedRights(TRegisterChange::NewRecord, refused)) return refused;
    // The work goes on a copy, so a refused or failed store leaves the caller's record as the user
    // entered it.
    TPartnerRecord toStore = rec;
    toStore.TELEPHELY = 0;
    // Normalized before the lookup, so that "ab1" is found taken when "AB1" is stored.
    if (!automaticCode) toStore.PARTNER = NormalizedCode(toStore.PARTNER);
    TStoreResult out = runStore(table, TRegisterChange::NewRecord, [&](TWriteOperation &op, TWriteResult &result) {
        mvdata::CompanyDatabase &db = *databaseOf(table);
        if (automaticCode) {
            // Inside the write transaction no other user can store a partner, so the code
            // found free here is still free when the row is appended.
            QString code;
            GetNextPartnerCode(code);
            const QString prefix = CompanyData().PartnerJel;
            // The counter is what follows the company's prefix. With prefix "P" and "P12" taken,
            // the number 12 becomes 13 and "P13" is tried next, until a code is free. A remainder
            // that is not a number reads as 0, and the loop does not start.
            qint64 number = code.mid(prefix.size()).toLongLong();
            while (codeInUse(db, code) && number > 0)
                code = mv::cutToWidth(prefix + QString::number(++number), CodeWidth);
            toStore.PARTNER = code;
        } else if (codeInUse(db, toStore.PARTNER)) {
            return TStoreStatus::CodeTaken;
        }
        if (!append(table, toStore, result)) return TStoreStatus::Failed;
        op.note(ChangeNote(QStringLiteral("NEW"), toStore.PARTNER, toStore.TELEPHELY));
        return TStoreStatus::Stored;
    });
    // Hands back the site 0 and the code as stored, whether normalized or given automatically.
    if (out.ok()) rec = toStore;
    return out;
}

// The number is only a forecast for display, as nothing reserves it; StoreNewSite counts again
// inside its transaction and may arrive at a higher one.
int NextSiteNumber(const QString &code)
{
    mvdata::CompanyDatabase *db = OpenCompanyDatabase();
    if (!db) return 0;
    bool ok = false;
    const int top = highestSite(*db, code, &ok);
    return top >= 255 ? -1 : top + 1;
}

TStoreResult StoreNewSite(mvdata::Table &table, TPartnerRecord &rec)
{
    if (TStoreResult refused; refusedRights(TRegisterChange::CloneRecord, refused)) return refused;
    TPartnerRecord toStore = rec;
    TStoreResult out = runStore(table, TRegisterChange::CloneRecord, [&](TWriteOperation &op, TWriteResult &result) {
        bool ok = false;
        const int top = highestSite(*databaseOf(table), toStore.PARTNER, &ok);
        // A failed query must not pass for "no site yet": both give -1, and the new row would then
        // ask for site 0.
        if (!ok) {
            result.fail(databaseOf(table)->lastError());
            return TStoreStatus::Failed;
        }
        // Tested before the cast, since 256 would wrap round to 0 in the one-byte site field.
        if (top >= 255) return TStoreStatus::NoFreeSite;
        toStore.TELEPHELY = uint8_t(top + 1);
        if (!append(table, toStore, result)) return TStoreStatus::Failed;
        op.note(ChangeNote(QStringLiteral("NEW"), toStore.PARTNER, toStore.TELEPHELY));
        return TStoreStatus::Stored;
    });
    if (out.ok()) rec = toStore;
    return out;
}

// The record is written as given, without normalizing the code, and the note names the code and
// site from it.
TStoreResult StoreEditedPartner(mvdata::Table &table, const TPartnerRecord &rec)
{
    if (TStoreResult refused; refusedRights(TRegisterChange::ChangeRecord, refused)) return refused;
    return runStore(table, TRegisterChange::ChangeRecord, [&](TWriteOperation &op, TWriteResult &result) {
        TPartner row(&table);
        row.rec = rec;
        if (!row.Write(true)) {
            result.fail(table.lastError());
            return TStoreStatus::Failed;
        }
        op.note(ChangeNote(QStringLiteral("EDIT"), rec.PARTNER, rec.TELEPHELY));
        return TStoreStatus::Stored;
    });
}

TStoreResult DeleteCurrentPartner(mvdata::Table &table, const mvdata::RowState &seen)
{
    if (TStoreResult refused; refusedRights(TRegisterChange::DeleteRecord, refused)) return refused;
    TPartner row(&table);
    // Read before the delete, because the use lookup and the note need the code and site after the
    // row is gone. An unreadable row ends as Failed with nothing written.
    if (!row.Read()) return {};
    QString use;
    TStoreResult out = runStore(table, TRegisterChange::DeleteRecord, [&](TWriteOperation &op, TWriteResult &result) {
        // The row goes only while it is the partner asked about, as it was seen; its use is
        // looked for under the same lock, by the code and site it had, and rolls the delete back.
        if (!table.remove(seen)) {
            result.fail(table.lastError());
            return TStoreStatus::Failed;
        }
        use = PartnerVoucherUse(row.rec.PARTNER, row.rec.TELEPHELY);
        // This refusal comes after the row was removed and depends on the runner not committing.
        if (!use.isEmpty()) return TStoreStatus::InUse;
        op.note(ChangeNote(QStringLiteral("DEL"), row.rec.PARTNER, row.rec.TELEPHELY));
        return TStoreStatus::Stored;
    });
    // The runner builds its own result and knows nothing of the voucher, so the text is carried
    // out of the work here.
    out.use = use;
    return out;
}

QString PartnerNamed(const QString &code, int site) { return QStringLiteral("%1  TH:%2").arg(code.trimmed()).arg(site); }

// The more specific reasons are tested first, since the last branch would take them as a general
// write failure. NoRights stays silent because its message was already shown when the rights were
// asked.
void ShowPartnerDeleteFailure(const TStoreResult &result, const QString &code, int site)
{
    if (result.status == TStoreStatus::InUse)
        ShowMessageNo(1405, QStringLiteral("( %1 )").arg(result.use));
    else if (result.write.failure == TWriteFailure::Changed)
        ShowMessageNo(9005, ChangedSinceQuestionDetail(QStringLiteral("Partner"),
                                                       PartnerNamed(code, site), result.write));
    else if (!result.ok() && result.status != TStoreStatus::NoRights)
        ShowWriteFailure(result.write.failure, QStringLiteral("(%1)").arg(result.write.error.text));
}

QString PartnerVoucherUse(const QString &code, int site)
{
    mvdata::CompanyDatabase *db = OpenCompanyDatabase();
    if (!db) return {};
    // The two voucher tables name their site column differently, so the column is a parameter. It
    // goes into the SQL text because a column name cannot be bound; code and site are bound as
    // values.
    auto first = [&](const QString &table, const QString &siteColumn) -> QString {
        mvdata::Query q(db);
        q.setSql(QStringLiteral("SELECT EV, NAPLOJEL, BIZONYSZAM FROM %1 WHERE PARTNER=? AND %2=? LIMIT 1")
                     .arg(CompanyTableSql(table), siteColumn),
                 {code, site});
        if (!q.open() || !q.hasCurrentRow()) return {};
        return QStringLiteral("%1 | %2 | %3")
            .arg(q.value(0).toString(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed());
    };
    // The posting lines are searched only when no header names the site.
    const QString header = first(QStringLiteral("BizonylatFej"), QStringLiteral("PART_TELEP"));
    return header.isEmpty() ? first(QStringLiteral("BizonylatTetelek"), QStringLiteral("TELEPHELY")) : header;
}

const QStringList &ExportFieldNames()
{
    // Built once and kept for the whole run, so the returned reference stays valid. A field
    // missing here is not exported.
    static const QStringList names = {
        QStringLiteral("PARTNER"),   QStringLiteral("TELEPHELY"),  QStringLiteral("NEV"),
        QStringLiteral("HOSSZUNEV"), QStringLiteral("ORSZAGKOD"),  QStringLiteral("SZEKIRSZ"),
        QStringLiteral("SZEKVAROS"), QStringLiteral("SZEKCIM"),    QStringLiteral("TELEPIRSZ"),
        QStringLiteral("TELEPVAROS"), QStringLiteral("TELEPCIM"),  QStringLiteral("ADOSZAM"),
        QStringLiteral("EUADOSZAM"), QStringLiteral("BANKSZLA"),   QStringLiteral("FIZETESMOD"),
        QStringLiteral("FIZETESIDO"), QStringLiteral("DEVIZANEM"), QStringLiteral("JELLEG"),
        QStringLiteral("TELEFON1"),  QStringLiteral("TELEFON2"),   QStringLiteral("EMAIL"),
        QStringLiteral("WEB"),       QStringLiteral("UGYVEZETO"),  QStringLiteral("KAPCSOLAT")};
    return names;
}

bool ExportPartners(mvdata::DataSet &rows, const QString &fileName, QString *error)
{
    TTableExport exporter;
    exporter.ExportType = texXML;
    exporter.ExportFile = fileName;
    exporter.XMLGlobalSection = QStringLiteral("RECORDDATA");
    exporter.XMLRecordSection = QStringLiteral("PARTNER_ADAT");
    exporter.Buffering = false;
    exporter.UpperCaseOnly = false;
    QString failure;
    // The handler writes to a local variable, so it is usable only until this function returns. If
    // several errors are reported, the last one remains.
    exporter.OnExportError = [&failure](const QString &message) { failure = message; };
    const bool ok = ExportDataSet(exporter, rows, ExportFieldNames());
    // The reported message takes precedence over the exporter's own text. On success *error is
    // left untouched, and a null pointer is allowed.
    if (!ok && error) *error = failure.isEmpty() ? exporter.ErrorText() : failure;
    return ok;
}

} // namespace partners
