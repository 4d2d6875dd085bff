#include "periodend/eulistingrun.h"
#include "platform/folderhandle.h"

#include "periodend/eulistingeditor.h"
#include "periodend/submissionfile.h"
#include "periodend/vatreturns.h"

#include "data/cegadatok.h"
#include "data/dgear.h"
#include "data/records/masterrecords.h"
#include "data/storage/database.h"
#include "data/storage/query.h"
#include "data/storage/table.h"
#include "data/writeoperation.h"
#include "platform/dates.h"
#include "platform/fileversion.h"
#include "printing/previewform.h"
#include "reports/bodyprinter.h"
#include "periodend/exchangedifference.h"
#include "reports/listengine.h"
#include "reports/listkinds.h"
#include "reports/listlauncher.h"
#include "shell/appcontext.h"
#include "shell/messages.h"
#include "shell/programfiles.h"
#include "shell/settings.h"

#include "platform/userfile.h"

#include <QCryptographicHash>
#include <QDir>

namespace periodend {

namespace {

int whichOf(int kind) { return kind == reports::KindEuPurchases ? EuPurchases : EuSales; }

QString valueOf(const QStringList &values, const QString &name)
{
    const QString key = u'#' + name + QStringLiteral("#=");
    for (const QString &v : values)
        if (v.startsWith(key)) return v.mid(key.size());
    return QString();
}

// The listing printed and shown in the preview; false when the print was stopped.
bool printToPreview(const TEuListing &listing, const TListaData &data, const reports::THeaderContext &context,
                    QWidget *parent, const std::function<bool()> &afterPrint)
{
    TListPrinter printer;
    TListLanguages common;
    reports::FillCommonListLanguages(common);
    printer.CommonLanguages = &common;
    TEuListingPrint print(listing, printer, common);
    if (print.Run(data, context) == 0) return false;
    if (afterPrint && !afterPrint()) return false;
    TDGear *gear = DGear();
    const QString index = reports::SavedListIndexFile(data.ListKind);
    TPreviewForm preview(parent);
    if (preview.PrepareDocument(&printer.Document, gear && !index.isEmpty()
                                                       ? gear->CompanyPath() + progfiles::SavedListsFolder + index
                                                       : QString()))
        preview.exec();
    return true;
}

} // namespace

reports::THeaderContext EuListingHeaderContext()
{
    reports::THeaderContext c;
    const TSetupData &s = SetupData();
    c.Datumozo = s.Datumozo;
    c.ListaDatum = s.ListaDatum;
    c.GraphicMode = !s.Karakteres;
    c.Now = QDateTime::currentDateTime();
    return c;
}

QString EuListDateText(const TListaData &data, const reports::THeaderContext &context)
{
    const reports::THeaderVariables v = reports::FillHeaderVariables(data, context);
    if (!v.SectionSwitches.contains(QStringLiteral("#VANKESZULT#=1"))) return QStringLiteral("-");
    return valueOf(v.HeaderValues, QStringLiteral("KESZULTDATUM"));
}

TEuListingHeader EuListingHeaderOf(const TListaData &data, const reports::THeaderContext &context)
{
    TEuListingHeader h;
    h.Version = ProgramVersionText().left(14);
    h.DataVersion = ProgramDataVersion();
    h.Now = context.Now.isValid() ? context.Now : QDateTime::currentDateTime();
    h.ListDateText = EuListDateText(data, context);
    EuListingHeaderFields(h, data, [](auto &header, const auto &field) { header = field; });
    return h;
}

TEuReturnMark EuReturnOfPeriod(mvdata::CompanyDatabase &db, int which, const QDate &from, const QDate &to)
{
    TEuReturnMark mark;
    mvdata::Query q(&db);
    q.setSql(QStringLiteral("SELECT * FROM main.KeszAFAListak WHERE ISZAK_TOL=? AND ISZAK_IG=? AND AZONOSITO=? "
                            "ORDER BY rowid LIMIT 1"),
             {mv::dateToDbText(from), mv::dateToDbText(to), EuFormId(which)});
    if (q.open() && q.hasCurrentRow() && !q.eof()) {
        TKeszAFAListak record(&q);
        if (record.Read()) mark.row = record.rec;
    }
    const QString path = FinishedVatListPath(EuListingFileName(which, from, to));
    QByteArray bytes;
    mv::UserFileOptions options;
    options.kind = mv::UserFileKind::Text;
    options.refuseLinks = true;
    if (!path.isEmpty() && mv::entryKind(path) != mv::EntryKind::Missing) {
        const mv::UserFileResult read = mv::readUserFile(path, &bytes, options);
        // A file that cannot be read is marked by why, so a change of it still shows.
        mark.file = read.ok ? QCryptographicHash::hash(bytes, QCryptographicHash::Sha256) : read.error.toUtf8();
    }
    return mark;
}

bool SaveEuReturn(mvdata::CompanyDatabase &db, const TListaData &data, const TEuListing &listing,
                  const reports::THeaderContext &context, const TEuReturnMark &asked,
                  bool *registered, QString *error)
{
    if (registered) *registered = false;
    // The return's file and its register row are the company's: asked before anything is written.
    if (TChangeRefusal refused; RefuseCompanyChange(db, TDataChange::FinishVatReturn, true, &refused)) {
        if (error) *error = refused.text();
        return false;
    }
    if (const QString refusal = EuTaxNumberRefusal(listing); !refusal.isEmpty()) {
        if (error) *error = refusal;
        return false;
    }
    const TAFAListaParameter &p = data.AFALista;
    const QString name = EuListingFileName(listing.Which, p.ISZAK_TOL, p.ISZAK_IG);
    const QString path = FinishedVatListPath(name);
    if (path.isEmpty()) {
        if (error) *error = QStringLiteral("Nincs megnyitott cég.");
        return false;
    }

    TWriteOperation op(db, TDataChange::FinishVatReturn);
    if (!op.isActive()) {
        if (error) *error = WriteFailureMessage(op.failure()).text();
        return false;
    }
    // The period's row is read again under the write lock: another desk may have saved the
    // same listing since this run began, and its file and row are not written over unseen.
    const TEuReturnMark now = EuReturnOfPeriod(db, listing.Which, p.ISZAK_TOL, p.ISZAK_IG);
    const std::optional<TKeszAFAListaRecord> &standing = now.row;
    if (standing.has_value() != asked.row.has_value() || (standing && !SameFinishedVatList(*standing, *asked.row))
        || now.file != asked.file) {
        if (error) {
            *error = standing ? QStringLiteral("A(z) %1 nyomtatvány %2 – %3 időszakra szóló kimutatását közben egy másik "
                                               "munkahely mentette (%4, %5, %6). A kimutatás nem mentődött; készítse el újra.")
                                    .arg(standing->AZONOSITO, standing->ISZAK_TOL.toString(QStringLiteral("yyyy.MM.dd.")),
                                         standing->ISZAK_IG.toString(QStringLiteral("yyyy.MM.dd.")), standing->FILENEV,
                                         standing->GEPDAT.toString(QStringLiteral("yyyy.MM.dd.")), standing->FELHASZN)
                              : QStringLiteral("A(z) %1 nyomtatvány %2 – %3 időszakra szóló kimutatásának nyilvántartási sorát "
                                               "közben egy másik munkahely törölte (%4). A kimutatás nem mentődött; készítse "
                                               "el újra.")
                                    .arg(EuFormId(listing.Which), p.ISZAK_TOL.toString(QStringLiteral("yyyy.MM.dd.")),
                                         p.ISZAK_IG.toString(QStringLiteral("yyyy.MM.dd.")), name);
        }
        return false;
    }
    // The listing's vouchers are read again under the write lock as well: a voucher deleted,
    // reversed, added or changed on another desk since they were read is not filed unseen.
    {
        TListaData again = data;
        reports::TListQueryResult result;
        TEuListing now;
        const bool read = reports::RunListQuery(again, db, result) && result.ListaQ && result.Lista2Q
                          && (BuildEuListing(listing.Which, EuRowSet(listing.Which, p.EV), *result.ListaQ, *result.Lista2Q, now),
                              true);
        const QStringList changed = read ? EuListingChangedVouchers(listing, now) : QStringList();
        if (!read || !changed.isEmpty()) {
            if (error)
                *error = read ? QStringLiteral("A kimutatás bizonylatai az elkészítése óta egy másik munkahelyen megváltoztak (%1). "
                                               "A kimutatás nem mentődött; készítse el újra.")
                                    .arg(changed.join(QStringLiteral(", ")))
                              : QStringLiteral("A kimutatás bizonylatai nem olvashatók újra (%1); a kimutatás nem mentődött.")
                                    .arg(result.error);
            return false;
        }
    }
    if (QString why; !mv::makeFolderPath(QFileInfo(path).absolutePath(), &why)) {
        if (error) *error = why;
        return false;
    }
    if (!SaveEuListingFile(path, EuListingHeaderOf(data, context), listing, error)) return false;

    // The register row of the same period and form is written over.
    mvdata::Table table(&db, QStringLiteral("KeszAFAListak"));
    TKeszAFAListak record(&table);
    record.rec = FinishedVatListRecord(p, 0);
    record.rec.FILENEV = name;
    record.rec.AZONOSITO = EuFormId(listing.Which);
    bool ok = table.open();
    if (ok && table.locate(QStringLiteral("ISZAK_TOL;ISZAK_IG;AZONOSITO"),
                           {mv::dateToDbText(p.ISZAK_TOL), mv::dateToDbText(p.ISZAK_IG), record.rec.AZONOSITO}))
        ok = table.edit() && record.Write(true);
    else if (ok)
        ok = record.Write(false);
    ok = ok && op.commit();
    if (registered) *registered = ok;
    return true;
}

namespace {

// What the vouchers of a listing give: each VAT line's voucher, row and forint amount.
QStringList listingVoucherLines(const TEuListing &listing)
{
    QStringList out;
    for (const TEuVoucherRow &v : listing.Vouchers)
        out << QStringLiteral("%1/%2/%3 %4 %5 %6")
                   .arg(v.EV)
                   .arg(v.NAPLOJEL, v.BIZONYLATSZAM, v.PARTNER, v.AFASOR)
                   .arg(v.OSSZEG.units());
    return out;
}

} // namespace

QStringList EuListingChangedVouchers(const TEuListing &before, const TEuListing &now)
{
    return ChangedLineKeys(listingVoucherLines(before), listingVoucherLines(now));
}

void RunEuListing(TListaData &data, QWidget *parent)
{
    if (!reports::ListCompanyOpen()) return;
    TDGear *gear = DGear();
    mvdata::CompanyDatabase &db = gear->database();
    const int which = whichOf(data.ListKind);
    // The listing takes the rows the year's rules give to intra-community trade; a year that
    // names none cannot be listed.
    const TEuRowSet set = EuRowSet(which, data.AFALista.EV);
    if (set.isEmpty()) {
        ShowMessageNo(7041, QStringLiteral("(%1, %2)").arg(EuFormId(which)).arg(data.AFALista.EV));
        return;
    }
    reports::TListQueryResult result;
    if (!reports::RunListQuery(data, db, result) || !result.Lista2Q) {
        ShowError(result.error, QStringLiteral("Listák"));
        return;
    }
    TEuListing listing;
    const bool built = BuildEuListing(which, set, *result.ListaQ, *result.Lista2Q, listing);
    result = {};
    if (!listing.VouchersWithoutPartner.isEmpty())
        ShowWarning(QStringLiteral("Az alábbi bizonylatoknak nincs partnere, a kimutatásban nem szerepelnek: %1")
                        .arg(listing.VouchersWithoutPartner.join(QStringLiteral(", "))),
                    QStringLiteral("Figyelmeztetés"));
    if (!built) {
        ShowMessageNo(7008);
        return;
    }
    // A row without the partner's community tax number cannot be declared: the listing is
    // refused before it is edited, accepted, printed, registered or written for submission.
    if (const QString refusal = EuTaxNumberRefusal(listing); !refusal.isEmpty()) {
        ShowError(refusal, QStringLiteral("Hiba"));
        return;
    }

    // The period's register row as it stands before the editor: the save writes over it only
    // while it still stands so.
    const TEuReturnMark asked = EuReturnOfPeriod(db, which, data.AFALista.ISZAK_TOL, data.AFALista.ISZAK_IG);
    const bool accepted = EditEuListing(listing, parent);
    // The vouchers are read again once the editor is left: a voucher deleted, reversed, added
    // or changed meanwhile (by another desk, or from the editor's own voucher window) stops
    // the listing before anything is filed, printed or registered.
    {
        reports::TListQueryResult again;
        TEuListing now;
        const bool read = reports::RunListQuery(data, db, again) && again.Lista2Q
                          && (BuildEuListing(which, set, *again.ListaQ, *again.Lista2Q, now), true);
        const QStringList changed = read ? EuListingChangedVouchers(listing, now) : QStringList();
        if (!read || !changed.isEmpty()) {
            ShowError(read ? QStringLiteral("A kimutatás bizonylatai a szerkesztés óta megváltoztak (%1). A kimutatást "
                                            "készítse el újra; átadó állomány és mentés nem készült.")
                                 .arg(changed.join(QStringLiteral(", ")))
                           : QStringLiteral("A kimutatás bizonylatai nem olvashatók újra (%1); átadó állomány és mentés "
                                            "nem készült.")
                                 .arg(again.error),
                      QStringLiteral("Hiba"));
            return;
        }
    }
    // The form-filling program's file follows the editor's rows even when the print is left.
    if (SubmissionAsked(data.AFALista)) {
        const TSubmissionResult r = WriteEuListingSubmission(listing.Rows, which, set, data.AFALista, CompanyData());
        if (!r.Written) ShowWarning(r.Error, QStringLiteral("Figyelmeztetés"));
    }
    if (!accepted) return;

    const reports::THeaderContext context = EuListingHeaderContext();
    printToPreview(listing, data, context, parent, [&] {
        bool registered = false;
        QString error;
        if (!SaveEuReturn(db, data, listing, context, asked, &registered, &error))
            ShowWarning(QStringLiteral("A kimutatás mentése nem sikerült. %1").arg(error), QStringLiteral("Figyelmeztetés"));
        else if (!registered)
            ShowWarning(QStringLiteral("A kimutatás mentése nem sikerült."), QStringLiteral("Figyelmeztetés"));
        return true;
    });
}

void PrintSavedEuReturn(const QString &fileName, int kind, QWidget *parent)
{
    TEuListingHeader header;
    TEuListing listing;
    QString error;
    if (!LoadEuListingFile(fileName, header, listing, &error)) {
        ShowWarning(QStringLiteral("Az adatokat tartalmazó állomány hiányzik (%1)").arg(QDir::toNativeSeparators(fileName)),
                    QStringLiteral("Figyelmeztetés"));
        return;
    }
    listing.Which = whichOf(kind);
    listing.RowSet = EuRowSet(listing.Which, header.Year);
    if (listing.Partners.isEmpty() || listing.Vouchers.isEmpty() || listing.Rows.isEmpty()) return;
    const TListaData data = EuListingData(listing.Which, header);
    printToPreview(listing, data, EuListingHeaderContext(), parent, {});
}

} // namespace periodend
