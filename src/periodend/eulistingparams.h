#pragma once
// The parameters of an EU listing (kinds 22 and 23) without widgets: the quarter a new listing
// starts with, the checks of the period, whether a period falls under the EU VAT rules, the
// submission folder kept in the program settings, and the parameter record filled from the
// dialog's choices.
#include "reports/listfilterlogic.h"
#include "reports/listparameters.h"

#include <QDate>
#include <QString>

namespace periodend {

// The quarter preset from today: the year at least 2004 (in 2004 not before May); January,
// November and December give the last quarter (of the previous year in January), February to
// April the first, May to July the second (from May 1 in 2004), August to October the third.
std::pair<QDate, QDate> EuListingDefaultPeriod(const QDate &today);

// Whether a period beginning on `from` falls under the EU VAT rules, by the company's VAT
// frequency (0 monthly, 1 quarterly, 2 yearly, 3 accelerated) and EU tax number.
bool EuVatRules(const QDate &from, int vatFrequency, bool hasEuTaxNumber);

// The first failing check of a listing period, on the field "DatumTol"; passes when sound.
reports::TFilterCheck CheckEuListingPeriod(const QDate &from, const QDate &to);

// The submission folder last used, from the program settings (empty: none chosen yet), and
// keeping a new one there.
QString EuSubmissionFolder();
bool SetEuSubmissionFolder(const QString &folder);

// The dialog's choices of an EU listing.
struct TEuListingChoices {
    QDate From, To;
    int DateKind = 0;      // 0 performance date, 1 VAT date
    int Order = 0;         // 0 voucher number, 1 VAT date, 2 performance date
    int ReturnType = 0;    // 0 informative, 1 final
    bool Transfer = false;
    QString Folder;
    bool Remarks = false;
};
// The listing's parameter record from the choices: the submission folder only when the
// transfer is asked for.
TAFAListaParameter EuListingParameters(const TEuListingChoices &c, int vatFrequency, bool hasEuTaxNumber);

} // namespace periodend
