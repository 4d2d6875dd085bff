#pragma once
// Printing vouchers right after they were made (or from the voucher browser): one voucher or a
// list of voucher numbers of one journal, printed as the accounting-voucher list with its
// lines, shown in the print preview.
#include "reports/listengine.h"

#include <QStringList>

#include <memory>

class QWidget;
class TSetupData;

namespace reports {

// The numbers of a comma-separated list, in order and as they stand (a blank after a comma
// stays part of the next number); an empty piece at the end adds nothing.
QStringList VoucherNumberList(const QString &numbers);

// The list data and the opened result sets of the vouchers `numbers` of `journal` in `year`
// (heads in number order, lines in line order). False with `result.error` when a query
// cannot run.
bool PrepareVoucherPrint(TListaData &data, TListQueryResult &result, mvdata::CompanyDatabase &db, int year,
                         const QString &journal, const QStringList &numbers);

class TListRun;

// The vouchers' print made as every list is made: the printer settings `setup` applied
// (character printing and its code page, the printer and margins, the list date), the
// vouchers read and the pages run, with no progress window. Null when the vouchers cannot be
// read or the run fails; `data` must outlive the run.
std::unique_ptr<TListRun> RunVoucherPrint(TListaData &data, mvdata::CompanyDatabase &db, const TSetupData &setup,
                                          int year, const QString &journal, const QStringList &numbers);

// Prints one voucher / the vouchers of a number list into the print preview. A failure
// prints nothing and says nothing (the caller's work is done; the print is a courtesy), and
// the caller's window is usable again afterwards.
void PrintVoucher(int year, const QString &journal, const QString &number, QWidget *parent);
void PrintVouchers(int year, const QString &journal, const QString &numberList, QWidget *parent);

} // namespace reports
