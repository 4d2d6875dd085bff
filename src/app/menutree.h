#pragma once
// The main window's menu as a table: every item with its name, caption, place in the tree,
// the launcher it runs and whether that launcher is available in this build. The window builds
// its menu bar from this table and dispatches by it.
#include <QKeySequence>
#include <QList>
#include <QString>

enum class Launcher {
    None,               // a submenu, or an item that does nothing
    // Vouchers
    VoucherEntry, VoucherMaintenance, PeriodLock, RetailAverageVat, VatApportionment,
    ExchangeRateDifference, Transfers, VoucherImport /* tag: source 1-4 */, YearOpening, YearClosing,
    // Lists
    ListOfKind /* tag: list kind, sub: letter option */, SavedLists, FinishedVatLists /* tag 1-3 */,
    EuConvert,
    // Company master data
    CompanyData, ChartOfAccounts, Journals, EconomicEvents, CostBearers, Currencies, VatTypes,
    Partners, PartnerTypes, Notes, CompanyNoteFile /* argument: file in the company's notes */,
    // Program master data
    Users, EnvironmentSetup, PrinterSetup, ExportOptions, PaymentMethods, CountryCodes, PostalCodes,
    // Technical
    CompanyList, Login, ServiceDialog /* tag: mode */, MaintenanceUtility /* tag: operation */,
    // Information and help
    ProgramInformation, CommonNoteFile /* argument: file in the common notes */, Documentation,
    ChangeLog, ReadOnlyDocument /* argument: file under the data root */
};

struct MenuEntry {
    QString name;        // KLM_... for a top menu, KLS_... (or the item's own name) below it
    QString caption;
    QString parent;      // name of the enclosing menu; empty for a top menu
    Launcher launcher = Launcher::None;
    int tag = 0;
    int sub = 0;
    QString argument;
    bool enabled = true; // false: the launcher's subsystem is not part of this build (or never was)
    bool visible = true;
    QKeySequence shortcut;
};

// The whole menu in menu order (a submenu's items follow it).
const QList<MenuEntry> &MainMenuTable();
// The entry of that name, or nullptr.
const MenuEntry *FindMenuEntry(const QString &name);
// The top menu (KLM_...) an entry belongs to.
QString TopMenuOf(const QString &name);

// The title a top menu shows in the menu bar: its caption with the first letter as its Alt
// accelerator ("&Bizonylatok"); an item below a top menu keeps its caption as it is, since the
// quick menu links items by caption.
QString MenuBarTitle(const MenuEntry &entry);
// The key F10 is the menu bar's: it opens the first top menu, from which the arrows go on.
inline constexpr Qt::Key MenuBarKey = Qt::Key_F10;

// The list menu opens the report engine for list kinds 1-17 and 19-23; 18 and 0 open nothing.
bool IsOpenableListKind(int kind);

// Whether a launcher works on the open company's data (its books, registers, lists or folder);
// with no company open the main window says so (8104) instead of starting it.
bool LauncherNeedsCompany(Launcher launcher);
