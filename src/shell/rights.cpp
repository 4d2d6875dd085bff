#include "shell/rights.h"

#include "shell/appcontext.h"
#include "shell/messages.h"

namespace {

constexpr int kLowestLevel = 0;
constexpr int kHighestLevel = 3;

bool isKnownLevel(int level) { return level >= kLowestLevel && level <= kHighestLevel; }

} // namespace

QString RightsRequirementText(int Level)
{
    switch (Level) {
    case 0: return QStringLiteral("( Érvényes felhasználói jogosultság szükséges! )");
    case 1: return QStringLiteral("( Legalább \"Korlátozott jog\" szükséges! )");
    case 2: return QStringLiteral("( Legalább \"Teljes elérési jog\" szükséges! )");
    case 3: return QStringLiteral("( \"Teljes +ellenőrzés jog\" szükséges! )");
    default: return {};
    }
}

bool CheckUserRights(int Level)
{
    const int current = UserRightsLevel();
    // An unknown level, asked for or held, is never taken as enough.
    if (isKnownLevel(Level) && isKnownLevel(current) && current >= Level) return true;
    ShowMessageNo(9905, RightsRequirementText(Level));
    return false;
}

int RequiredRightsLevel(TDataChange change)
{
    switch (change) {
    case TDataChange::ViewVoucher: return 0;
    case TDataChange::NewVoucher: return 1;
    case TDataChange::EditVoucher: return 1;
    case TDataChange::ReverseVoucher: return 2;
    case TDataChange::DeleteVoucher: return 2;
    case TDataChange::ImportFile: return 1;
    }
    return 3;   // a change missing from the table asks for the most
}

bool CheckChangeRights(TDataChange change) { return CheckUserRights(RequiredRightsLevel(change)); }
