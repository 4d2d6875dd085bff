#include "vouchers/entrycheckslogic.h"
#include "vouchers/voucherbasics.h"

#include "data/ledger.h"
#include "platform/dates.h"
#include "shell/appcontext.h"
#include "shell/conversions.h"
#include "shell/messages.h"

namespace vouchers {

namespace {


EntryCheck refuse(int message, EntryFocus focus, const QString &detail = QString())
{
    ShowMessageNo(message, detail);
    return EntryCheck{message, focus};
}

} // namespace

bool EntryKindOfJournal(int journalKind, EntryKind *kind)
{
    switch (journalKind) {
    case 2: *kind = EntryKind::Bank; return true;
    case 3: *kind = EntryKind::CashDesk; return true;
    case 4: *kind = EntryKind::General; return true;
    case 8: *kind = EntryKind::Compensation; return true;
    default: return false;
    }
}

TMonthLockRefusal PeriodLockRefusal(const TBizonylatFejRecord &header, int journalKind)
{
    const QDate date = PeriodLockedDate(header, journalKind);
    if (!date.isValid() || mv::isNullDate(date)) return {};
    return MonthLockRefusal(CompanyDataFolder(), date);
}

EntryCheck CheckEntryHeader(EntryKind kind, const TBizonylatFejRecord &header, const TNaploRecord &journal)
{
    if (header.BIZONYSZAM.trimmed().size() < 3) return refuse(2003, EntryFocus::Number);
    if (!header.BIZONYKELT.isValid() || mv::isNullDate(header.BIZONYKELT)) return refuse(2004, EntryFocus::Date);
    // The books of a closed month stay as they are: the store is refused here, where the user
    // can still change the date, not only warned about when the date is left.
    if (const TMonthLockRefusal locked = PeriodLockRefusal(header, journal.KEPTIPUS))
        return refuse(locked.message, EntryFocus::Date, locked.detail);
    if (kind == EntryKind::CashDesk) {
        const QString partner = header.PARTNER.trimmed();
        if (journal.PART_KELL && partner.isEmpty())
            return refuse(2005, EntryFocus::PartnerCode,
                          QStringLiteral("(Ehhez a naplóhoz kötelező partnert kapcsolni! - (%1) )").arg(header.NAPLOJEL.trimmed()));
        if (!partner.isEmpty()) {
            QString name;
            GetPartnerName(partner, header.PART_TELEP, name);
            if (name.isEmpty()) return refuse(2006, EntryFocus::PartnerCode);
        }
    }
    return {};
}

DebitCredit PostingSides(const TKontirBuffer &lines)
{
    DebitCredit s;
    for (const TBizonylatTetelRecord &l : lines.lines()) {
        if (!l.TARTOZIK.trimmed().isEmpty()) s.debit += l.FORINTOSSZ;
        if (!l.KOVETEL.trimmed().isEmpty()) s.credit += l.FORINTOSSZ;
    }
    return s;
}

bool CheckEntryTotals(EntryKind kind, const EntryTotals &t, const TKontirBuffer &lines, EntryFocus *focus)
{
    EntryFocus dummy;
    if (!focus) focus = &dummy;
    *focus = EntryFocus::None;
    bool ok = true;

    // 1. The VAT of the VAT lines against the VAT posted.
    if (!t.vatVat.isZero() && t.vatVat.abs() != t.postedVat.abs()) {
        const QString detail = QStringLiteral("( %1 <> %2 )").arg(FtText(t.vatVat.abs()), FtText(t.postedVat.abs()));
        if (ShowMessageNo(2045, detail) != 6) {
            *focus = kind == EntryKind::CashDesk ? EntryFocus::FirstAmount : EntryFocus::Items;
            // The bank dialog stops here; the others still tell what else is wrong.
            if (kind == EntryKind::Bank) return false;
            ok = false;
        }
    }
    // 2. The cash desk: the gross of the VAT lines against the cash posted.
    if (kind == EntryKind::CashDesk && !t.vatGross.isZero() && !t.halved && t.vatGross.abs() != t.postedCash.abs()) {
        const QString detail = QStringLiteral("( %1 <> %2 )").arg(FtText(t.vatGross.abs()), FtText(t.postedCash.abs()));
        if (ShowMessageNo(2043, detail) != 6) {
            *focus = EntryFocus::FirstAmount;
            ok = false;
        }
    }
    // 3. Debit against credit.
    bool balanced = true;
    if (lines.Count() > 0) {
        const DebitCredit s = PostingSides(lines);
        if (s.debit.isZero() && s.credit.isZero()) {
            if (kind == EntryKind::Bank) {
                balanced = ShowMessageNo(2030) == 6;
            } else {
                ShowMessageNo(2029);
                balanced = false;
            }
        } else if (s.debit != s.credit) {
            QString detail = QStringLiteral("( Tartozik összeg= %1\n      Követel összeg= %2").arg(FtText(s.debit), FtText(s.credit));
            if (kind == EntryKind::Compensation) detail += QStringLiteral(" )");
            ShowMessageNo(6005, detail);
            balanced = false;
        }
        if (!balanced && *focus == EntryFocus::None) *focus = EntryFocus::Items;
    }
    ok = ok && balanced;
    // 4. The bank statement: what is left of it, asked even after unbalanced lines.
    if (kind == EntryKind::Bank && !t.balanceDifference.isZero()) {
        const bool goOn = ShowMessageNo(2204, QStringLiteral("( %1 különbség! )").arg(FtText(t.balanceDifference))) == 6;
        if (!goOn && *focus == EntryFocus::None) *focus = EntryFocus::Items;
        ok = ok && goOn;
    }
    return ok;
}

} // namespace vouchers
