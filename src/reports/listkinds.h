#pragma once
// The list kinds of the report engine: one fixed row per kind with its titles, template file
// and the base name of its saved files, and what the stages of a run do for it.
#include <QString>

namespace reports {

// The list kinds, numbered as the menus and the saved lists number them.
enum ListKind : int {
    KindUnknown = 0,           // saved lists only
    KindChartOfAccounts = 1,
    KindEconomicEvents = 2,
    KindCostBearers = 3,
    KindPartners = 4,
    KindCurrencies = 5,
    KindVouchers = 6,
    KindBankVouchers = 7,
    KindLedgerCard = 8,
    KindJournal = 9,
    KindCashList = 10,
    KindCashReport = 11,
    KindVoucherRegister = 12,
    KindTrialBalance = 13,
    KindPartnerAnalytics = 14,
    KindVatList = 15,
    KindCostBearerAnalytics = 16,
    KindStatement = 17,
    KindShopAverageVat = 18,   // a row of the table, nothing more: no dialog, record or query
    KindSubcontractorAnalytics = 19,
    KindVatTypes = 20,
    KindVatRows = 21,
    KindEuSales = 22,
    KindEuPurchases = 23
};

inline constexpr int ListKindCount = 24;

struct TListKindInfo {
    QString Title;       // at most 45
    QString ShortTitle;  // at most 30; the document title
    QString Template;    // file in the "Listak" folder of the program folder
    QString BaseName;    // base name of saved and exported files
};

// The row of a kind; kinds outside 0..23 give the row of kind 0.
const TListKindInfo &ListKindInfo(int kind);

// The kinds whose result is browsed in the engine's own grid.
bool IsGridKind(int kind);
// The kinds whose queries run while the list is prepared (the others collect when made).
bool QueriesOnPrepare(int kind);
// The kinds with a column designer on their filter dialog.
bool HasColumnDesigner(int kind);
// The kinds that have an SQL builder (every kind but 0, 17 and 18).
bool HasListQuery(int kind);

} // namespace reports
