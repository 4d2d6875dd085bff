#pragma once
// The parameters of a VAT list (kind 15) without widgets: the period a new list starts with by
// the company's VAT frequency, the checks of the period, and the parameter record filled from
// the dialog's choices.
#include "reports/listfilterlogic.h"
#include "reports/listparameters.h"

#include <utility>

namespace periodend {

// The period preset from today: monthly filers (0 and 3) the previous month, quarterly (1) the
// previous quarter, yearly (2) the current year.
std::pair<QDate, QDate> VatListDefaultPeriod(const QDate &today, int vatFrequency);

// The first failing check of a VAT list period, on the field "DatumTol": both dates in one year;
// a quarterly filer with an EU tax number lists April 2004 apart from the months after it.
reports::TFilterCheck CheckVatListPeriod(const QDate &from, const QDate &to, int vatFrequency, bool hasEuTaxNumber);

// The dialog's choices of a VAT list.
struct TVatListChoices {
    QDate From, To;
    int DateKind = 0;          // 0 performance date, 1 VAT date
    QDate Submitted;
    bool CollectUnpaid = false;
    QDate UnpaidFrom;
    int ReturnKind = 0;        // 0 normal, 1 self-revision
    int ReturnType = 0;        // 0 informative, 1 final with VAT closing
    int Order = 0;             // 0 voucher number, 1 VAT date, 2 performance date
    bool Transfer = false;
    QString Folder;
    bool PartnerName = false, Remarks = false;
    QString Journal, JournalName;
};
// The record from the choices: the unpaid invoices up to the period's end, the submission
// folder only when the transfer is asked for.
TAFAListaParameter VatListParameters(const TVatListChoices &c, int vatFrequency, bool hasEuTaxNumber);

// A final list closes every voucher of its period; one restricted to a journal would leave the
// period half closed and its release ambiguous, so it is refused (field "NaploJel").
reports::TFilterCheck CheckFinalVatListJournal(int returnType, const QString &journal);

} // namespace periodend
