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

TRightsRefusal RightsRefusal(int Level)
{
    const int current = UserRightsLevel();
    // An unknown level, asked for or held, is never taken as enough.
    if (isKnownLevel(Level) && isKnownLevel(current) && current >= Level) return {};
    return {9905, RightsRequirementText(Level)};
}

bool CheckUserRights(int Level)
{
    const TRightsRefusal refusal = RightsRefusal(Level);
    if (refusal.refused()) ShowMessageNo(refusal.message, refusal.detail);
    return !refusal.refused();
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
    // Where no level is prescribed, the nearest change by meaning: a run that posts vouchers
    // as a new voucher; a lock, release, unlock, bulk rewrite or delete as a delete.
    case TDataChange::CompanyData: return 2;
    case TDataChange::LockVouchers: return 2;
    case TDataChange::ConvertVatLines: return 2;
    case TDataChange::PostingRun: return 1;
    case TDataChange::FinishVatReturn: return 1;
    case TDataChange::ReleaseVatReturn: return 2;
    case TDataChange::ServiceRun: return 2;
    case TDataChange::DeleteData: return 2;
    case TDataChange::OpenYear: return 1;
    case TDataChange::DeleteOpening: return 3;
    case TDataChange::NewCompany: return 1;
    case TDataChange::ClearImportLog: return 2;
    case TDataChange::RememberedFile: return 0;
    }
    return 3;   // a change missing from the table asks for the most
}

bool CheckChangeRights(TDataChange change) { return CheckUserRights(RequiredRightsLevel(change)); }

int RequiredRightsLevel(TRegister reg, TRegisterChange change)
{
    switch (reg) {
    case TRegister::General:
    case TRegister::Currencies:
    case TRegister::Partners:
    case TRegister::ChartOfAccounts:
        switch (change) {
        case TRegisterChange::NewRecord:
        case TRegisterChange::ChangeRecord:
        case TRegisterChange::CloneRecord: return 1;
        case TRegisterChange::DeleteRecord: return 2;
        }
        break;
    case TRegister::EconomicEvents:
    case TRegister::Transfers:
        // A template or a transfer copied asks full rights, as its delete does.
        switch (change) {
        case TRegisterChange::NewRecord:
        case TRegisterChange::ChangeRecord: return 1;
        case TRegisterChange::CloneRecord:
        case TRegisterChange::DeleteRecord: return 2;
        }
        break;
    case TRegister::Documents:
        // Saving a document file, new or changed, asks full rights.
        return 2;
    }
    return 3;   // a change missing from the table asks for the most
}

bool CheckRegisterRights(TRegister reg, TRegisterChange change)
{
    return CheckUserRights(RequiredRightsLevel(reg, change));
}

TRightsRefusal RegisterRightsRefusal(TRegister reg, TRegisterChange change)
{
    return RightsRefusal(RequiredRightsLevel(reg, change));
}
