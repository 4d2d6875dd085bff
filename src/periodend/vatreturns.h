#pragma once
// The finished VAT lists, without widgets: a confirmed VAT list is registered (one row of the
// company's register of finished lists per period) with a copy of its lines in the company's
// VAT lists folder, and, for a final list, its vouchers are closed in the same transaction as
// the register row. A finished list is printed again from its copy with the parameters it was
// made with; releasing a final list re-opens its vouchers, removes its register row and only
// then its copy.
#include "data/records/masterrecords.h"
#include "periodend/submissionfile.h"
#include "reports/vatlistrun.h"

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
// and read back. Reading refuses a file that is not such a copy.
bool SaveVatListRows(const QString &path, const QList<reports::TVatListRow> &rows, QString *error);
bool LoadVatListRows(const QString &path, QList<reports::TVatListRow> &rows, QString *error);

// The register row of a list: its parameters, the submission date, today, the user, the
// copy's name and the amount carried forward.
TKeszAFAListaRecord FinishedVatListRecord(const TAFAListaParameter &p, qint64 carriedForward);
// The parameters a finished list is printed again with (no submission folder).
TAFAListaParameter ParametersOfFinishedList(const TKeszAFAListaRecord &row);

enum class TVatListFinish {
    Registered,      // registered (and for a final list its vouchers closed)
    NotConfirmed,    // the settlement was not confirmed: nothing written
    VoucherInEdit,   // another user has a voucher of the list in edit: nothing written
    Failed           // ErrorText says why: nothing written
};
// After a run: a confirmed list's copy is written, then its register row (over the row of the
// same period, a new row otherwise) and, for a final list, the closing of its vouchers with
// the submission date, in one transaction.
TVatListFinish FinishVatList(const TAFAListaParameter &p, const reports::TVatListRun &run,
                             mvdata::CompanyDatabase &db, QString *error);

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

enum class TVatListRelease { Released, VoucherInEdit, Failed };
// Re-opens every voucher closed on the row's submission date, deletes the register row and
// then its copy. A voucher in another user's edit refuses the release before anything is
// changed.
TVatListRelease ReleaseFinishedVatList(mvdata::CompanyDatabase &db, const TKeszAFAListaRecord &row, QString *error);

} // namespace periodend
