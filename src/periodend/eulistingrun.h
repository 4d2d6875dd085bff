#pragma once
// An EU listing from its parameters to the finished return: the period's VAT lines and voucher
// heads queried, the listing built and shown in the editor, the submission file written when a
// folder is given, the listing printed into the preview, registered among the finished returns
// and saved; and a saved listing printed again.
#include "periodend/eulistingprint.h"

#include "data/records/masterrecords.h"

#include <optional>

class QWidget;
namespace mvdata { class CompanyDatabase; }

namespace periodend {

// The header context of a listing print from the program settings.
reports::THeaderContext EuListingHeaderContext();
// The list date text a saved listing keeps: the creation date the header shows, "-" when it
// shows none.
QString EuListDateText(const TListaData &data, const reports::THeaderContext &context);
// What a saved listing carries besides its tables, from the run's state.
TEuListingHeader EuListingHeaderOf(const TListaData &data, const reports::THeaderContext &context);

// What stands of a period's saved listing of one form (EuSales, EuPurchases): its register
// row, if it has one, and a hash of its file (empty when there is none). Two saves of one day
// by one user leave alike rows; their files differ (each carries the moment it was made).
struct TEuReturnMark {
    std::optional<TKeszAFAListaRecord> row;
    QByteArray file;
};
TEuReturnMark EuReturnOfPeriod(mvdata::CompanyDatabase &db, int which, const QDate &from, const QDate &to);

// The listing saved into the company's VAT lists folder and registered (over the register row
// of the same period and form, a new row otherwise; one transaction). `asked` is that row as
// it stood when the run began (none when there was none): it is read again inside the write,
// and when another desk stored or changed it since, nothing is written and `error` names the
// row that stands now. The listing's vouchers are read again there too: one deleted, reversed,
// added or changed since gives false, nothing written, `error` naming the vouchers. False with
// `error` as well when the file could not be written or a
// row's partner has no community tax number (nothing is written then); `registered` tells
// whether the register row was written.
bool SaveEuReturn(mvdata::CompanyDatabase &db, const TListaData &data, const TEuListing &listing,
                  const reports::THeaderContext &context, const TEuReturnMark &asked,
                  bool *registered, QString *error);

// The vouchers ("2025/V/V0003") whose lines of the listing (row, partner, amount) differ between
// two readings of the period, each once; empty when they agree.
QStringList EuListingChangedVouchers(const TEuListing &before, const TEuListing &now);

// Runs list kind 22 or 23 whose parameters are filled (PrepareListData and the AFALista record).
// A listing with a row whose partner has no community tax number is refused (the message names
// the partners) before the editor opens: nothing is accepted, printed, registered or written.
// Once the editor is left the vouchers are read again; a listing whose vouchers changed
// meanwhile is refused the same way, naming them.
void RunEuListing(TListaData &data, QWidget *parent);
// Prints a saved listing again into the preview (kind 22 or 23); a missing or damaged file
// says so and prints nothing.
void PrintSavedEuReturn(const QString &fileName, int kind, QWidget *parent);

} // namespace periodend
