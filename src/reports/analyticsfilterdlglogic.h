#pragma once
// What the filter dialogs of the customer/supplier analytics (kind 14) and the subcontractor
// analytics (kind 19) decide, without widgets: the record as the dialogs open, the checks
// before a list runs, the subcontractor account rule, and the parameters a late-interest run
// hands to the analytics.
#include "reports/listfilterlogic.h"

class TListDesign;
struct TListaFormatum;
namespace mvdata { class CompanyDatabase; }
struct TLateInterestRequest;

namespace reports {

// Kind 14: the year's performance dates, only open items, overdue limits 90, 180 and 365 days
// at `today`, voucher balances, months 0 to 13 with the opening and closing journals. Kind
// 19 the same without the kind-14 fields.
void ResetAnalyticsParameters(TVSZAnalitikaParameter &p, int kind, int year, const QDate &today);

// Overdue groups are collected only over open items: without "only open items" the overdue
// collection is off.
void ApplyOpenItemsRule(TVSZAnalitikaParameter &p);

// The checks, each naming the field it focuses: the year, the date ranges, the overdue limits
// (each at least 1 day, rising) and the reference date when overdue groups are collected.
// The account is checked by the dialog (a catalogue message).
TFilterCheck CheckAnalyticsParameters(int kind, const TVSZAnalitikaParameter &p);

// The subcontractor account: whether the year's chart has it and whether it is of the
// subcontractor kind (8).
enum class TSubcontractorAccount { Ok, Missing, OtherKind };
TSubcontractorAccount CheckSubcontractorAccount(mvdata::CompanyDatabase &db, int year, int account);

// Whether the account is one of the year's customer (1) or supplier (2) accounts, the only ones
// the customer/supplier analytics is made of.
bool IsCustomerOrSupplierAccount(mvdata::CompanyDatabase &db, int year, const QString &account);

// The column layouts of a list type are saved in Form<word>.ini of the parameters folder:
// "VSZAnalitika1".."VSZAnalitika3" for the analytics' three list types, "Egyenlegkozlo2" and
// "Egyenlegkozlo3" for the letters' two, "AlvallalkozoAnalitika" for kind 19's one.
QString AnalyticsLayoutWord(int kind, int type, bool letters);

// The balance letters print their data block across the letter's width: the widths of the
// shown columns may add up to at most this much.
constexpr int LetterLayoutWidth = 185;
int LayoutWidthSum(const TListaFormatum &format);

// The currency layout ("Devizás formátumú lista") in the designer: each forint column of the
// list type, pair by pair, gives its place and width to its currency column, which is shown,
// and is hidden (or back, `toCurrency` false). The chain stops at the first pair whose column
// to replace is not shown; true when every pair was exchanged.
bool SwapCurrencyColumns(TListDesign &design, int kind, int type, bool toCurrency);

// Saved groups: "ParamVSZAnalitika.ini" (kind 14; "ParamEgyenlegkozlo.ini" for the letters) and "ParamAlvallalkozoAnalitika.ini"
// (kind 19); the keys of the record in the dialog's order, the account under SZAMLASZAM_A
// (kind 19: SZAMLASZAM), dates as day numbers, amounts as ten-thousandths; DEVIZASFORMATUM
// records whether the currency layout was on (it is not read back: a loaded group starts in
// forints).
QString AnalyticsParameterFile(int kind, bool letters = false);
void WriteAnalyticsParameters(TParametersINIClass &ini, int kind, const TVSZAnalitikaParameter &p,
                              bool currencyLayout = false);
void ReadAnalyticsParameters(const TParametersINIClass &ini, int kind, TVSZAnalitikaParameter &p);

// A late-interest run's list: the customer accounts (311 and below), voucher balances, the
// year and the three date ranges; everything else open.
void LateInterestListParameters(const TLateInterestRequest &request, TVSZAnalitikaParameter &p);

} // namespace reports
