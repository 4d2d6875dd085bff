#pragma once
// What decides in the partner register, without widgets: the dialog's checks, the texts the
// list shows, the stores of new partners and new sites (the code or site number taken inside
// the transaction that stores the row, so two users never get the same one), the edit and
// delete writes with their change notes, what keeps a partner from being deleted, and the
// partner XML export.
#include "data/records/masterrecords.h"
#include "data/writeoperation.h"

#include <QString>
#include <QStringList>

namespace mvdata { class DataSet; class Table; }

namespace partners {

inline constexpr int CodeWidth = 15;
// The code field's text while the code is still to be given by the program.
inline const QString AutomaticCodeText = QStringLiteral("Automatikus");

// Dialog modes: view, edit, new partner, new site of the partner.
enum TPartnerMode { pmView = 0, pmEdit = 1, pmNew = 2, pmNewSite = 3 };

enum class TPartnerField { None, Code, Name };

struct TPartnerCheck {
    int message = 0;   // catalogue number; 0 when the record may be stored
    TPartnerField field = TPartnerField::None;
};

// The checks of the dialog's store in their order: an empty code (1402; not asked while a
// new partner's code is still to be given automatically), an empty name (1403).
TPartnerCheck CheckPartnerRecord(const TPartnerRecord &rec, bool codeGivenLater);

// A code as it is stored: trimmed, upper case, at most 15 characters.
QString NormalizedCode(const QString &code);
// The site number as the list and dialog show it: two digits ("00", "07"); three above 99.
QString SiteText(int site);
// The tax number "12345678-9-12" when it has at least 10 characters, else as stored.
QString TaxNumberText(const QString &stored);
// The bank account "12345678-12345678-12345678" when it has at least 16 characters.
QString BankAccountText(const QString &stored);

// How a store of a partner row ended.
// NoRights: the user's rights do not reach the change (9905 shown; nothing read or written).
enum class TStoreStatus { Stored, CodeTaken, NoFreeSite, InUse, Failed, NoRights };
struct TStoreResult {
    TStoreStatus status = TStoreStatus::Failed;
    TWriteResult write;   // why a Failed store was refused
    QString use;          // InUse: the voucher that names the partner site (PartnerVoucherUse)
    bool ok() const { return status == TStoreStatus::Stored; }
};

// Each store and delete below first asks the rights table for its change of the partners (a
// new site asks for a copied row).
// Appends a new partner (site 0) through the cursor `table` in one transaction. With
// automatic codes the code is the next free automatic code, taken inside that transaction
// (rec.PARTNER receives it); otherwise a code any row already carries is refused (CodeTaken).
// The note "PARTNER NEW" is sent after the commit.
TStoreResult StoreNewPartner(mvdata::Table &table, TPartnerRecord &rec, bool automaticCode);
// The site number a new site of the code gets: one above its highest site (0 for an unknown
// code); -1 when site 255 is taken.
int NextSiteNumber(const QString &code);
// Appends a new site of rec.PARTNER with the next free site number, taken inside the
// transaction (rec.TELEPHELY receives it); NoFreeSite when site 255 is taken.
TStoreResult StoreNewSite(mvdata::Table &table, TPartnerRecord &rec);
// Overwrites the row `table` holds in edit state with rec and sends "PARTNER EDIT".
TStoreResult StoreEditedPartner(mvdata::Table &table, const TPartnerRecord &rec);
// Deletes the partner row `seen` (the row as the user was asked about it; `table` stands on its
// row id) and sends "PARTNER DEL", only while it stands as seen: a partner deleted, changed or
// replaced under its row id by another desk meanwhile is left (Failed with the write's Changed;
// ShowPartnerDeleteFailure names it). A voucher that names the site refuses it (InUse), looked
// for under the write lock so one stored meanwhile by another user is seen.
TStoreResult DeleteCurrentPartner(mvdata::Table &table, const mvdata::RowState &seen);
// How the messages name a partner site: "code  TH:site".
QString PartnerNamed(const QString &code, int site);
// Tells why a delete of the partner `seen` (code and site as seen) was not made.
void ShowPartnerDeleteFailure(const TStoreResult &result, const QString &code, int site);

// The first voucher that names the partner site, as "year | journal | number": a voucher
// header first, then a posting line; empty when none does.
QString PartnerVoucherUse(const QString &code, int site);

// The 24 fields of a partner row the XML export carries, in their order.
const QStringList &ExportFieldNames();
// Writes every row of `rows` (partner rows, from its first) as one PARTNER_ADAT element of a
// RECORDDATA file in the Central European code page the partners' programs read. An empty
// register gives a valid file without elements. False with *error when the file could not
// be written (then no file of that name is left behind, an older one stays as it was); the
// cursor's position is kept in every case.
bool ExportPartners(mvdata::DataSet &rows, const QString &fileName, QString *error = nullptr);

} // namespace partners
