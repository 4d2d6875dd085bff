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
};

// The level a change needs (0-3).
int RequiredRightsLevel(TDataChange change);
// CheckUserRights with the level the change needs.
bool CheckChangeRights(TDataChange change);
