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
