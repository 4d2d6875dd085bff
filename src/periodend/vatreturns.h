#pragma once
// The finished VAT lists, without widgets: a confirmed VAT list is registered (one row of the
// company's register of finished lists per period) with a copy of its lines in the company's
// VAT lists folder, and, for a final list, its vouchers are closed in the same transaction as
// the register row. A finished list is printed again from its copy with the parameters it was
// made with; releasing a final list re-opens its vouchers, removes its register row and only
// then its copy.
#include "data/cegadatok.h"
#include "data/records/masterrecords.h"
#include "periodend/submissionfile.h"
#include "reports/vatlistrun.h"

#include <optional>

namespace mvdata { class CompanyDatabase; }

namespace periodend {

// The copy's file name for a period: "yymmdd-yymmdd" of its first and last day.
QString FinishedVatListFileName(const QDate &from, const QDate &to);
// The folder of the copies in the open company ("AFAListak/" of the company folder).
QString FinishedVatListFolder();
// The full path of a copy named in the register; empty when the name would lead out of the
// folder (a separator or a parent step in it).
QString FinishedVatListPath(const QString &fileName);

// The copy of a list's lines, written atomically (UTF-8, one line per VAT line, tab-separated)
// and read back, beneath the root with no link followed. Reading refuses a file that is not
// such a copy, and, given the digest its register row kept, one whose bytes differ from it.
bool SaveVatListRows(const QString &path, const QList<reports::TVatListRow> &rows, QString *error);
bool LoadVatListRows(const QString &path, QList<reports::TVatListRow> &rows, QString *error,
                     const QString &digest = QString());
// The SHA-256 (hexadecimal) of the bytes SaveVatListRows and SaveUnpaidInvoices write.
QString VatListDigest(const QList<reports::TVatListRow> &rows);
QString UnpaidInvoicesDigest(const QList<reports::TUnpaidInvoice> &invoices);

// The file beside a copy that keeps the unpaid supplier invoices a filed return listed
// ("250101-250331-kif.txt" beside "250101-250331.txt"), in the copy's format.
QString FiledUnpaidFileName(const QString &copyName);
bool SaveUnpaidInvoices(const QString &path, const QList<reports::TUnpaidInvoice> &invoices, QString *error);
bool LoadUnpaidInvoices(const QString &path, QList<reports::TUnpaidInvoice> &invoices, QString *error,
                        const QString &digest = QString());

// The register row of a list: its parameters, the submission date, today, the user, the
// copy's name, the amount carried forward and (in BEVOSSZ) the claim taken over from the
// previous return, as settled, so that a reprint shows what was filed.
TKeszAFAListaRecord FinishedVatListRecord(const TAFAListaParameter &p, qint64 carriedForward, qint64 carriedOver = 0);
// A reprint of a register row starts from its filed amounts: the deduction (BEVOSSZ), the
// refund (VISSZAIG), the claim carried in (ATVBE; never below the deduction filed) and carried
// forward (ATVKOV), and the unpaid supplier invoices it listed (KIFTAROL: their total and the
// file beside the copy, which must agree). A row written before the register kept the whole
// settlement (ELSZAMOL false) gives the deduction when not 0; a 0 there was not kept, and the
// deduction is worked out from the row's own carried claim (SettleOlderRegisterRow). False
// (error naming the file) when the kept unpaid invoices cannot be read.
// A row that collected unpaid supplier invoices before the register kept them lists none (their
// figure 0, never today's) and `notice` says so plainly, to be shown before the reprint.
bool TakeFiledSettlement(reports::TVatListRun &run, const TKeszAFAListaRecord &row, QString *error = nullptr,
                         QString *notice = nullptr);
// The parameters a finished list is printed again with (no submission folder).
TAFAListaParameter ParametersOfFinishedList(const TKeszAFAListaRecord &row);

// A reprint of the register row the user picked, made ready: the row is read again and must
// stand as it was seen (Changed otherwise, `error` naming what changed, the detail of 9005,
// nothing to print); its copy and kept list are read as filed (Failed, `error` naming the file)
// and its settlement taken as filed (TakeFiledSettlement). `notices` holds what the user is to
// be told before the figures: a list collected before the register kept it, and a chain of
// returns changed since this one was filed (the claim it took in no longer the one the return
// before it carries forward, or no return carrying it any more); the reprint still shows the
// figures as filed.
enum class TFiledReprint { Ready, Changed, Failed };
TFiledReprint PrepareFiledReprint(mvdata::CompanyDatabase &db, const TKeszAFAListaRecord &seen, reports::TVatListRun &run,
                                  QString *error, QStringList *notices = nullptr);
// What changed in the chain before a filed return since it was filed (empty when nothing did).
QString FiledChainNotice(mvdata::CompanyDatabase &db, const TKeszAFAListaRecord &row);

enum class TVatListFinish {
    Registered,      // registered (and for a final list its vouchers closed)
    NotConfirmed,    // the settlement was not confirmed: nothing written
    VoucherInEdit,   // another user has a voucher of the list in edit: nothing written
    FinalExists,     // the period has a final list whose replacement was not confirmed (one
                     // another desk stored since the question counts so): nothing written
    PrintedOnly,     // an informative list of a period with a final list: printed, not registered
    SubmissionRefused, // the submission file asked for cannot be made: nothing written
    NotAllowed,      // a final list refused before anything was read: the company is open
                     // read-only or the user's level does not reach it (shown)
    Failed           // ErrorText says why: nothing written
};
// The final register row of a VAT list period, if it has one.
std::optional<TKeszAFAListaRecord> FinalVatListOfPeriod(mvdata::CompanyDatabase &db, const QDate &from,
                                                        const QDate &to);
// What a final return of the period p misses in the chain the claim is carried along: the
// latest register row before it (the one its claim carried in comes from) ending earlier than
// the day before the period (the returns between are not filed: filed later, they would take
// that claim again) or informative (no return filed), and the final returns registered for later periods (they took their claim
// from what stood before this one, whatever this one carries forward). Empty when neither; the
// text is the question whether to go on.
QString VatReturnChainQuestion(mvdata::CompanyDatabase &db, const TAFAListaParameter &p);
// The question's detail naming a final row: its kind and submission date.
QString FinalVatListText(const TKeszAFAListaRecord &row);

// Whether two register rows are the same finished list (every column alike).
bool SameFinishedVatList(const TKeszAFAListaRecord &a, const TKeszAFAListaRecord &b);
// The columns of a register row that differ from the row as it was seen, each named with both
// values ("visszaigényelt adó: 359 ezer Ft helyett most 300 ezer Ft"; a kept file's checksum
// only as changed).
QStringList FinishedVatListChanges(const TKeszAFAListaRecord &seen, const TKeszAFAListaRecord &now);
// The detail of message 9005 (or of the question asked again) for a register row released or
// changed on another desk since the user was asked about it, ending with `outcome` ("nem
// változott semmi").
QString ChangedFinishedVatListText(const TKeszAFAListaRecord &seen, const std::optional<TKeszAFAListaRecord> &now,
                                   const QString &outcome);

// After a run: a confirmed list's register row (over the row of the same period, a new row
// otherwise) and, for a final list, the closing of its vouchers with the submission date, in
// one transaction; once that has committed, the copy of its lines. A final list of a period
// that already has one replaces it only with `replaceFinal` (the user said yes) and, when
// `replacing` names the row the user was asked about, only while that row stands: the vouchers
// the old one closed take the new submission date in the same transaction. The period's final
// row is read inside the write, so of two desks finishing one period one registers and the
// other gets FinalExists with the row that stands now in *standing (to be asked again). A
// final list's lines are read again inside the write too: a voucher of the period changed,
// deleted or added since the run gives Failed, nothing written, `error` naming the vouchers
// (the list is to be made again). An informative list of such a period writes nothing
// (PrintedOnly).
TVatListFinish FinishVatList(const TAFAListaParameter &p, const reports::TVatListRun &run,
                             mvdata::CompanyDatabase &db, QString *error, bool replaceFinal = false,
                             const std::optional<TKeszAFAListaRecord> &replacing = std::nullopt,
                             std::optional<TKeszAFAListaRecord> *standing = nullptr);

// The whole end of a run when the submission file may be asked for: the file is checked and
// built first (a missing folder, field map or identifier refuses everything, error says why),
// then the list is finished as above, and only a registered list writes the file (a write
// failure then is told in `written`).
TVatListFinish FinishVatListWithSubmission(const TAFAListaParameter &p, const reports::TVatListRun &run,
                                           mvdata::CompanyDatabase &db, const TCegAdatRecord &company,
                                           bool replaceFinal, QString *error, TSubmissionResult *written = nullptr,
                                           const QString &mapPath = QString(),
                                           const std::optional<TKeszAFAListaRecord> &replacing = std::nullopt,
                                           std::optional<TKeszAFAListaRecord> *standing = nullptr);

// The rows of the return summary (thousands) as the VAT return's submission file takes them:
// every row in code order, base and VAT (the file maps a row by its place in the list).
QVector<TVatReturnRow> SubmissionRows(const QList<reports::TAFASor> &rows);

// The register rows of a register kind (1 the VAT lists, 2 the 0460 and 3 the 0461 listings),
// ordered by their period.
QList<TKeszAFAListaRecord> FinishedVatLists(mvdata::CompanyDatabase &db, int kind);
// The display texts of the coded columns.
QString PeriodKindText(int value);
QString ReturnKindText(int value);
QString ReturnTypeText(int value);
QString ClaimSourceText(int value);

// NotAllowed: refused before anything was read (read-only, or the user's level; shown).
// Changed: the row is no longer as the user was asked about it (released or replaced on another
// desk meanwhile); nothing changed, `error` names the change as the detail of message 9005.
enum class TVatListRelease { Released, VoucherInEdit, Covered, Changed, NotAllowed, Failed };
// Another final VAT list, submitted on another day, whose period holds (by its own date kind) a
// voucher that releasing `row` would re-open: a final list that still stands lists that voucher,
// so the release must wait until that one is released. None for an informative row. (A final
// list of the same day closed those vouchers with its own date too: the release leaves them
// closed under it.)
std::optional<TKeszAFAListaRecord> CoveringFinalVatList(mvdata::CompanyDatabase &db, const TKeszAFAListaRecord &row);
// The refusal naming the covering final list.
QString CoveredReleaseText(const TKeszAFAListaRecord &row, const TKeszAFAListaRecord &covering);
// Releases a finished list: a final row re-opens the vouchers it closed (closed on its
// submission date, dated in its period by its date kind) and is deleted in the same
// transaction; an informative row is only deleted. Its copy is removed after its row. A
// voucher in another user's edit refuses the release before anything is changed, and so does
// a covering final list (Covered, `error` names it). `row` is the row the user was asked
// about: it is read again inside the write, and a row released or replaced meanwhile, or a
// covering list finished meanwhile, refuses the release with nothing changed.
TVatListRelease ReleaseFinishedVatList(mvdata::CompanyDatabase &db, const TKeszAFAListaRecord &row, QString *error);

} // namespace periodend
