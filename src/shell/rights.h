#pragma once
// Rights check of the operations: 0 any valid user (listing), 1 limited, 2 full, 3 full with
// audit. An operation calls CheckUserRights with the level it needs before it starts.
#include <QString>

// True when the current user's rights level (UserRightsLevel(), shell/appcontext.h) reaches
// Level. Otherwise shows message 9905 with the requirement of the level as its detail and
// returns false. Only the levels 0-3 exist: a request for any other level is refused, and so is
// every request while the current level itself lies outside 0-3.
bool CheckUserRights(int Level);

// The detail shown with 9905 for a level, such as "( Legalább "Korlátozott jog" szükséges! )";
// empty for a level outside 0-3.
QString RightsRequirementText(int Level);

// The changes of the books that a rights level guards. The level each needs is kept in one
// table (RequiredRightsLevel); the engine call that makes the change asks CheckChangeRights
// before it reads or writes anything, so every way in (menu, shortcut, a list's dialog, the
// macro socket, an import) is refused alike, with 9905 and the level's detail.
enum class TDataChange {
    ViewVoucher,     // show a voucher in its entry dialog
    NewVoucher,      // record a new voucher
    EditVoucher,     // change a stored voucher (a level-1 user only his own)
    ReverseVoucher,  // storno mark set or cleared
    DeleteVoucher,   // physical delete
    ImportFile,      // an exchange file taken over: cash-desk and invoicing vouchers, rates, the
                     // company data of another installation
    // The changes of a whole company below are asked through RefuseCompanyChange
    // (data/writeoperation.h), which asks the read-only state of the opening too.
    CompanyData,     // the company's data file (CegAdatok.cfg): its data and settings
    LockVouchers,    // voucher lock dates set or cleared, the month locks applied
    ConvertVatLines, // the VAT lines of stored vouchers rewritten in bulk (EU conversion)
    PostingRun,      // a run that posts vouchers: transfers, exchange differences, apportionment,
                     // retail VAT, the year-end closing, the EU listings' final run
    FinishVatReturn, // a final VAT return registered and its vouchers VAT-closed
    ReleaseVatReturn,// a filed return released: its row and copy deleted, its vouchers re-opened
    ServiceRun,      // the service's checks with their repairs, replacements and corrections
    DeleteData,      // data deletion
    OpenYear,        // the opening of a year taken over from the previous one
    DeleteOpening,   // the opening of a year deleted
    NewCompany,      // a company created in the data root (no company of its own to ask about)
    ClearImportLog,  // the import log of the company emptied
    RememberedFile,  // a file or folder only remembered for the user in the company's folder:
                     // the last list and the saved lists' index, a list's parameters, a folder
                     // made ahead for the file chooser (any level; never in a company opened
                     // read-only, skipped there without a word)
};

// The level a change needs (0-3).
int RequiredRightsLevel(TDataChange change);
// CheckUserRights with the level the change needs.
bool CheckChangeRights(TDataChange change);

// A refusal of the rights, not yet shown: 9905 with the level's requirement as its detail, or
// message 0 when the current user reaches the level. For the calls that hand their refusals
// back to the window that shows them.
struct TRightsRefusal {
    int message = 0;
    QString detail;
    bool refused() const { return message != 0; }
};
TRightsRefusal RightsRefusal(int Level);

// The registers (master data) whose changes a rights level guards. The registers built on the
// common list runs ask alike (General); a register that asks otherwise has a row of its own.
enum class TRegister {
    General,          // VAT types, journals, cost bearers, countries, notes and the like
    Currencies,       // currencies and their rates
    Partners,         // partners and their sites
    EconomicEvents,   // the templates of economic events
    ChartOfAccounts,  // accounts, and a year's chart copied to a new year
    Documents,        // the user documents' files
    Transfers,        // the transfer definitions
};
enum class TRegisterChange {
    NewRecord,     // a new row: a currency or a rate, a partner, an account...
    ChangeRecord,  // a stored row rewritten; a document file saved
    CloneRecord,   // a new row made from a stored one: a partner's site, an event's copy, a
                   // journal's copy, a year's chart of accounts
    DeleteRecord,  // a row (a currency with all its rates) deleted
};

// The level a change of a register needs (0-3). The engine call that stores, changes or
// deletes the register's row asks it (CheckRegisterRights, or RegisterRightsRefusal where the
// refusal is handed back) before it reads or writes anything; a form may ask it before it opens
// its dialog, so nobody types a record in vain.
int RequiredRightsLevel(TRegister reg, TRegisterChange change);
// CheckUserRights with the level the register's change needs.
bool CheckRegisterRights(TRegister reg, TRegisterChange change);
// RightsRefusal with the level the register's change needs.
TRightsRefusal RegisterRightsRefusal(TRegister reg, TRegisterChange change);
