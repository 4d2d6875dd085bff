/*
 * Checks a currency rate record and returns the first problem found, either a refusal or a
 * question. Required fields are tested before the rate warning, so a question is raised just for a
 * record with no refusal left.
 */
#include "shell/devizarecord.h"

namespace {
// Leaves question false and detail empty, which marks the result as a refusal.
TDevizaCheck refusal(int message, TDevizaField field)
{
    TDevizaCheck c;
    c.message = message;
    c.field = field;
    return c;
}
} // namespace

TDevizaCheck CheckDevizaRecord(const TDevizaRecord &r, int rateKind)
{
    if (r.DEVIZANEM.trimmed().isEmpty()) return refusal(1301, TDevizaField::Code);
    if (r.DEVIZANEV.trimmed().isEmpty()) return refusal(1302, TDevizaField::Name);
    if (r.MENNYISEG == 0) return refusal(1303, TDevizaField::Quantity);
    if (r.VETELI.isZero()) return refusal(1304, TDevizaField::Buying);
    if (r.ELADASI.isZero()) return refusal(1305, TDevizaField::Selling);
    if (r.ERTEKELESI.isZero()) return refusal(1306, TDevizaField::Valuation);
    if (r.MNB.isZero()) return refusal(1307, TDevizaField::Middle);

    const Money one = Money::fromInt(1);
    switch (rateKind) {
    case rkBuySell:
        // One rate at 1 is enough, and the result points at the buying field even when it is the
        // selling rate.
        if (r.VETELI == one || r.ELADASI == one)
            return {1313, TDevizaField::Buying, true, QStringLiteral("(Vételi / eladási árfolyam)")};
        break;
    case rkMiddle:
        if (r.MNB == one) return {1313, TDevizaField::Middle, true, QStringLiteral("(Közép (MNB) árfolyam)")};
        break;
    case rkValuation:
        if (r.ERTEKELESI == one)
            return {1313, TDevizaField::Valuation, true, QStringLiteral("(Értékelési árfolyam)")};
        break;
    // rkNone lands here: no rate is needed, so none is questioned.
    default:
        break;
    }
    return {};
}
