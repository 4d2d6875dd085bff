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
