/*
 * Keeps the VAT lines of a voucher consistent while they are edited. Free functions work out
 * gross, net and VAT from the field just left; TAFAKepLogic applies them to the line buffer, in
 * forints or in the voucher's currency depending on the view. Beside the buffer it holds, for each
 * line, marks of the fields the user typed and a record of which currency gross was last
 * converted, and these lists must stay in step with the buffer when lines are added or inserted.
 * Further methods move the three-row window, apply VAT types, check rates and invoice numbers, and
 * sum the lines.
 */
#include "vouchers/vatlineslogic.h"

#include "data/evadatok.h"
#include "shell/conversions.h"
#include "shell/messages.h"

namespace vouchers {

namespace {

const Money Rate99 = Money::fromInt(99);
const Money RateMinus1 = Money::fromInt(-1);
// One whole unit in both views: one forint, or one unit of the voucher's currency.
const Money Tolerance = Money::fromInt(1);

bool allRowCodesEmpty(const TBizonylatAFARecord &l)
{
    for (const QString &c : l.AFABEVSOR)
        if (!c.trimmed().isEmpty()) return false;
    return true;
}

bool hasCodeIn(const TBizonylatAFARecord &l, const QString &list)
{
    for (const QString &c : l.AFABEVSOR)
        if (VatRowLists::Belongs(c, list)) return true;
    return false;
}

void zeroAmounts(TBizonylatAFARecord &l)
{
    l.BRUTTO = l.NETTO = l.AFAOSSZEG = Money();
    l.DEVBRUTTO = l.DEVNETTO = l.DEVAFAOSSZ = Money();
}

} // namespace

bool IsVatComputedRate(Money ratePercent) { return ratePercent != Rate99 && ratePercent != RateMinus1; }

// Both limits are included: with 270 computed, a present 271 stays, while 272 is replaced by 270.
Money KeepWithinTolerance(Money present, Money computed)
{
    return (present >= computed - Tolerance && present <= computed + Tolerance) ? present : computed;
}

namespace {

// A typed value is kept within the tolerance; a field nobody typed shows what is computed.
Money typedOrComputed(unsigned typed, unsigned field, Money present, Money computed)
{
    return (typed & field) ? KeepWithinTolerance(present, computed) : computed;
}

} // namespace

// The gross is fixed and the net gives way. At 27 percent a gross of 1270 makes VAT 270 and net
// 1000; with a typed VAT of 271 the VAT stays and the net becomes 999.
VatAmounts GrossLeft(VatAmounts t, Money rate, bool currencyView, unsigned typed)
{
    if (!currencyView) {
        t.gross = RoundToForint(t.gross);
        t.vat = RoundToForint(t.vat);
    }
    Money net = NetOfGross(t.gross, rate);
    // Rounded before the subtraction, so the VAT of a forint line is a whole number too and the
    // three amounts add up exactly.
    if (!currencyView) net = RoundToForint(net);
    t.vat = typedOrComputed(typed, VatTyped, t.vat, t.gross - net);
    t.net = t.gross - t.vat;
    return t;
}

// The net is fixed and the gross gives way: 1000 at 27 percent makes VAT 270 and gross 1270, or
// gross 1269 when a VAT of 269 was typed.
VatAmounts NetLeft(VatAmounts t, Money rate, bool currencyView, unsigned typed)
{
    const Money net = currencyView ? t.net : RoundToForint(t.net);
    Money vat = VatOfNet(net, rate);
    if (!currencyView) vat = RoundToForint(vat);
    // The net just left is the user's: the VAT follows it (a typed one kept within the
    // tolerance) and the gross is the two together.
    t.net = net;
    t.vat = typedOrComputed(typed, VatTyped, t.vat, vat);
    t.gross = t.net + t.vat;
    return t;
}

// The VAT alone does not say which other amount to keep, so the cases go from the most to the
// least known: a forint line already filled, a zero rate, a typed net, and last a gross derived
// from the VAT.
VatAmounts VatLeft(VatAmounts t, Money rate, bool currencyView, unsigned typed)
{
    if (!currencyView) {
        t.vat = RoundToForint(t.vat);
        // A forint line that has its gross or net already only gets its VAT rounded.
        if (!t.gross.isZero() || !t.net.isZero()) return t;
    }
    // At a zero rate there is no VAT to derive a gross from, so the VAT entered is dropped and the
    // net equals the gross.
    if (rate.isZero()) {
        t.vat = Money();
        t.net = t.gross;
        return t;
    }
    // A typed net this VAT belongs to (within the tolerance) stays, the gross being the two.
    if ((typed & NetTyped) && !(typed & GrossTyped)) {
        // With a typed net of 1000 at 27 percent the VAT should be 270; an entered 271 is near
        // enough, so the gross becomes 1271 and the net is not touched.
        Money ownVat = VatOfNet(t.net, rate);
        if (!currencyView) ownVat = RoundToForint(ownVat);
        if (KeepWithinTolerance(t.vat, ownVat) == t.vat) {
            t.gross = t.net + t.vat;
            return t;
        }
    }
    // No typed net fits, so the gross comes from the VAT: 270 at 27 percent gives gross 1270 and
    // net 1000. A typed gross within the tolerance is kept.
    Money gross = GrossOfVat(t.vat, rate);
    if (!currencyView) gross = RoundToForint(gross);
    t.gross = typedOrComputed(typed, GrossTyped, t.gross, gross);
    t.net = t.gross - t.vat;
    return t;
}

// Swaps a default VAT type for its EU counterpart. A type that is not one of the year's two
// defaults is returned as it is; should both defaults share a code, the non-sales one decides,
// being tried first.
int EuReplacedVatType(const TEvAdatok &rules, int year, bool euRegime, int typed)
{
    if (!euRegime) return typed;
    for (bool sales : {false, true})
        if (typed == rules.DefaultVatTypeCode(year, sales, false, false)) return rules.DefaultVatTypeCode(year, sales, true, false);
    return typed;
}

// Gives one-character codes a leading zero: "4" becomes "04", while "12" and an empty code come
// back only trimmed.
QString PadRowCode(const QString &code)
{
    const QString c = code.trimmed();
    return c.size() == 1 ? QStringLiteral("0") + c : c;
}

bool VatRowLists::Belongs(const QString &code, const QString &list)
{
    const QString c = code.trimmed();
    // The empty code has to be ruled out first, since QString::contains finds an empty string in
    // every list.
    return !c.isEmpty() && list.contains(c);
}

bool VatRowLists::CarriesBothSides(const TBizonylatAFARecord &l) const
{
    return hasCodeIn(l, payableRows) && hasCodeIn(l, deductibleRows);
}

// Adds half of what was entered twice to what was entered once. In whole units the half is cut,
// not rounded: 100 once and 401 twice give 100 + 200 = 300.
Money SelfAssessedAmount(Money once, Money twice, bool wholeUnits)
{
    return once + (wholeUnits ? Money::fromInt(twice.wholePart() / 2) : Money::fromUnits(twice.units() / 2));
}

VatRowLists LoadVatRowLists(TEvAdatok &rules, int year, const QDate &vatDate)
{
    TAFASorokRec rec;
    // The regime follows the VAT date while the lists are those of the given year, so the two
    // arguments may fall in different years.
    rules.LoadVatRows(year, rules.IsEuVatRegime(vatDate), rec);
    VatRowLists l;
    l.mainRows = rec.F;
    l.highRows = rec.AFA_L;
    l.middleRows = rec.AFA_M;
    l.lowRows = rec.AFA_S;
    l.payableRows = rec.FIZ;
    l.deductibleRows = rec.LEV;
    rules.GetPartialDeductionRow(year, l.partialDeductionRow);
    return l;
}

// ---- TAFAKepLogic -----------------------------------------------------------------------------

TAFAKepLogic::TAFAKepLogic(TAFAKepBuffer *buffer, TAFAKepHost *host, int editable, bool inheritVat)
    : m_buffer(buffer), m_host(host), m_editable(editable), m_inheritVat(inheritVat)
{
    TBizonylatAFARecord cleared;
    clearedLine(cleared);
    while (m_buffer->Count() < 3) m_buffer->Add(cleared);
    KeepForints();
}

// Rebuilds the typed marks and the conversion record from the buffer alone, so marks gathered
// while editing are lost. It belongs after the buffer got its content from elsewhere.
void TAFAKepLogic::KeepForints()
{
    QVector<Money> foreign;
    m_typed.clear();
    for (const TBizonylatAFARecord &l : m_buffer->lines()) {
        foreign.append(l.DEVBRUTTO);
        // The amounts a voucher holds are the user's, as typed once; a zero is a field nobody
        // typed, and so is a VAT that is what the line's rate makes of its gross or its net (to
        // the forint, or the cent of a currency): the panel worked it, and works it again when
        // the gross or net is typed anew.
        const auto given = [&](Money gross, Money net, Money vat, int decimals) {
            bool worked = vat.isZero();
            if (!worked && IsVatComputedRate(l.AFA_SZAZ)) {
                const Money shown = vat.rounded(decimals);
                // Either way of working the VAT is enough. At 27 percent, gross 1270, net 1000 and
                // VAT 270 mark gross and net as typed but not the VAT; a VAT of 271 matches
                // neither result and is marked too.
                worked = (gross - NetOfGross(gross, l.AFA_SZAZ).rounded(decimals)).rounded(decimals) == shown
                         || VatOfNet(net, l.AFA_SZAZ).rounded(decimals) == shown;
            }
            return (gross.isZero() ? 0u : unsigned(GrossTyped)) | (net.isZero() ? 0u : unsigned(NetTyped))
                   | (worked ? 0u : unsigned(VatTyped));
        };
        m_typed.append({given(l.BRUTTO, l.NETTO, l.AFAOSSZEG, 0), given(l.DEVBRUTTO, l.DEVNETTO, l.DEVAFAOSSZ, 2)});
    }
    m_forint.Reset(foreign);
}

void TAFAKepLogic::clearedLine(TBizonylatAFARecord &rec) const { TBizonylatAFAk::ClearRecord(rec); }

VatAmounts TAFAKepLogic::Amounts(int index) const
{
    const TBizonylatAFARecord l = line(index);
    return m_currencyView ? VatAmounts{l.DEVBRUTTO, l.DEVNETTO, l.DEVAFAOSSZ} : VatAmounts{l.BRUTTO, l.NETTO, l.AFAOSSZEG};
}

// Grows the marks to the buffer's length on demand, so the index must lie within the buffer. The
// reference does not survive a later resize or insert.
unsigned &TAFAKepLogic::typedIn(int index)
{
    if (m_typed.size() < m_buffer->Count()) m_typed.resize(m_buffer->Count());
    return m_currencyView ? m_typed[index].currency : m_typed[index].forint;
}

void TAFAKepLogic::MarkAmountsTyped(int index, unsigned fields)
{
    if (index < 0 || index >= m_buffer->Count()) return;
    typedIn(index) |= fields;
}

void TAFAKepLogic::SetAmounts(int index, const VatAmounts &a)
{
    if (index < 0 || index >= m_buffer->Count()) return;
    TBizonylatAFARecord l = line(index);
    if (m_currencyView) {
        l.DEVBRUTTO = a.gross;
        l.DEVNETTO = a.net;
        l.DEVAFAOSSZ = a.vat;
    } else {
        // Compared before the amounts are overwritten: only a real change counts as typed forints,
        // so writing the same values back leaves the conversion record as it was.
        if (a != VatAmounts{l.BRUTTO, l.NETTO, l.AFAOSSZEG}) m_forint.MarkTyped(index);
        l.BRUTTO = a.gross;
        l.NETTO = a.net;
        l.AFAOSSZEG = a.vat;
    }
    put(index, l);
}

// The function passed in does the arithmetic and also tells which field was left. Read-only
// panels, indexes outside the buffer and the rates 99 and -1 are passed over, the last because
// nothing is computed from them.
void TAFAKepLogic::amountLeft(int index, VatAmounts (*left)(VatAmounts, Money, bool, unsigned))
{
    if (!m_editable || index < 0 || index >= m_buffer->Count()) return;
    const Money rate = line(index).AFA_SZAZ;
    if (!IsVatComputedRate(rate)) return;
    // Passing through a field nobody typed changes nothing: its value is what the others gave it.
    const unsigned field = left == GrossLeft ? GrossTyped : left == NetLeft ? NetTyped : VatTyped;
    if (!(typedIn(index) & field)) return;
    // The amounts are kept from before the computation, as the comparison below finds out from
    // them which fields it moved.
    const VatAmounts held = Amounts(index);
    const VatAmounts worked = left(held, rate, m_currencyView, typedIn(index));
    SetAmounts(index, worked);
    // A field the computation set holds no typed value any more; the one left keeps its mark.
    unsigned &typed = typedIn(index);
    if (worked.gross != held.gross && left != GrossLeft) typed &= ~unsigned(GrossTyped);
    if (worked.net != held.net && left != NetLeft) typed &= ~unsigned(NetTyped);
    if (worked.vat != held.vat && left != VatLeft) typed &= ~unsigned(VatTyped);
}

void TAFAKepLogic::GrossFieldLeft(int index) { amountLeft(index, GrossLeft); }
void TAFAKepLogic::NetFieldLeft(int index) { amountLeft(index, NetLeft); }
void TAFAKepLogic::VatFieldLeft(int index) { amountLeft(index, VatLeft); }

// True means the forints are usable, whether converted now or not in need of it. False means a
// read-only panel, an index outside the buffer, no rate, or a conversion that failed; the line is
// then left as it was.
bool TAFAKepLogic::ConvertLineToForint(int index)
{
    if (!m_editable || index < 0 || index >= m_buffer->Count()) return false;
    TBizonylatAFARecord l = line(index);
    if (!m_forint.NeedsConversion(index, l.DEVBRUTTO, l.BRUTTO)) return true;
    const TDevizaRecord rate = m_host ? m_host->CurrencyRecord() : TDevizaRecord();
    const int mode = m_host ? m_host->JournalRecord().DEVIZAMOD : 2;
    const Money used = RateByMode(rate, mode, true);
    // Without a rate (0) nothing is converted: the line keeps no forints, and its check refuses it.
    if (used <= Money()) return false;
    Money gross, net;
    if (!ConvertToForint(l.DEVBRUTTO, used, rate.MENNYISEG, &gross)) return false;
    if (!IsVatComputedRate(l.AFA_SZAZ)) {
        // A line that carries its rate (99, -1) has its net and VAT as typed, nothing computed
        // from a rate: its net is converted as its gross is, the VAT is what is left.
        if (!ConvertToForint(l.DEVNETTO, used, rate.MENNYISEG, &net)) return false;
    } else {
        // Only the gross is converted and the net is derived from it. A gross of 10 at 400 forints
        // a unit gives 4000, at 27 percent net 3150 and VAT 850, so the rounding ends up in the
        // VAT.
        net = l.AFA_SZAZ.isZero() ? gross : RoundToForint(NetOfGross(gross, l.AFA_SZAZ));
    }
    l.BRUTTO = gross;
    l.NETTO = net;
    l.AFAOSSZEG = l.BRUTTO - l.NETTO;
    put(index, l);
    // Remembers the currency gross these forints were made from, for NeedsConversion to compare
    // with next time.
    m_forint.NoteConverted(index, l.DEVBRUTTO);
    return true;
}

// The results are ignored on purpose of the loop: a line that cannot be converted does not keep
// the following ones from it.
void TAFAKepLogic::ConvertAllToForint()
{
    for (int i = 0; i < m_buffer->Count(); ++i) ConvertLineToForint(i);
}

void TAFAKepLogic::SetCurrencyView(bool value)
{
    // Done before the switch and in both directions, so the forint amounts are up to date when
    // they come into view, as far as there is a rate.
    ConvertAllToForint();
    m_currencyView = value;
}

// Looks at the forint amounts and the invoice number; a line with just a VAT type, rate or row
// codes still counts as empty.
bool TAFAKepLogic::IsLineEmpty(int index) const
{
    const TBizonylatAFARecord l = line(index);
    return l.BRUTTO.isZero() && l.NETTO.isZero() && l.AFAOSSZEG.isZero() && l.SZAMLASZAM.trimmed().isEmpty();
}

void TAFAKepLogic::MoveRow(int delta)
{
    // Comes before the emptiness test below, which sees forints only: a last line typed in
    // currency would otherwise pass for empty.
    ConvertLineToForint(CurrentLine());
    const int count = m_buffer->Count();
    if (MoveRowWindow(m_topIndex, m_currentRow, 3, delta, count, IsLineEmpty(count - 1))) {
        TBizonylatAFARecord added;
        if (m_inheritVat) {
            // The new line takes over everything of the last one but its amounts, so VAT type,
            // rate, row codes and invoice number carry on.
            added = line(count - 1);
            zeroAmounts(added);
        } else {
            clearedLine(added);
        }
        m_buffer->Add(added);
        // Both side lists grow with the buffer, so that an index means the same line in all three.
        m_forint.Resize(m_buffer->Count());
        m_typed.resize(m_buffer->Count());
    }
}

// Refused on an empty current line, which can be filled in directly. With `clone` the new line
// copies the current one without its amounts; either way it starts with no typed marks.
bool TAFAKepLogic::InsertRow(bool clone)
{
    if (!m_editable) return false;
    const int at = CurrentLine();
    if (IsLineEmpty(at)) return false;
    TBizonylatAFARecord added;
    if (clone) {
        added = line(at);
        zeroAmounts(added);
    } else {
        clearedLine(added);
    }
    m_buffer->Insert(added, at);
    m_forint.Insert(at);
    if (at <= m_typed.size()) m_typed.insert(at, TypedFields{});
    return true;
}

// Blanks the line in place and does not remove it, so the line count stays at three or more and
// the indexes of the other lines hold.
void TAFAKepLogic::DeleteRow()
{
    if (!m_editable) return;
    TBizonylatAFARecord cleared;
    clearedLine(cleared);
    m_buffer->Put(CurrentLine(), cleared);
    m_forint.Clear(CurrentLine());
    if (CurrentLine() < m_typed.size()) m_typed[CurrentLine()] = TypedFields{};
}

// The type code is always set. Row codes and rate come along only when forced or when the line has
// neither, so values set by hand survive a change of type.
void TAFAKepLogic::ApplyVatType(int index, const TAFATipusRecord &type, bool force)
{
    TBizonylatAFARecord l = line(index);
    l.AFATIPUS = type.AFATIPUS;
    if (force || (allRowCodesEmpty(l) && l.AFA_SZAZ.isZero())) {
        for (int i = 0; i < 4; ++i) l.AFABEVSOR[i] = type.BEVSOR[i];
        l.AFA_SZAZ = type.AFASZAZ;
    }
    put(index, l);
}

// A line with any forint amount keeps its type, rate and row codes.
void TAFAKepLogic::ApplyVatTypeToEmptyLines(const TAFATipusRecord &type)
{
    for (int i = 0; i < m_buffer->Count(); ++i) {
        TBizonylatAFARecord l = line(i);
        if (!(l.BRUTTO.isZero() && l.NETTO.isZero() && l.AFAOSSZEG.isZero())) continue;
        l.AFATIPUS = type.AFATIPUS;
        l.AFA_SZAZ = type.AFASZAZ;
        for (int k = 0; k < 4; ++k) l.AFABEVSOR[k] = type.BEVSOR[k];
        put(i, l);
    }
}

// Without a host the current year and today's date stand in for the voucher's.
VatRowLists TAFAKepLogic::lists(TEvAdatok &rules) const
{
    const int year = m_host ? m_host->VoucherYear() : CurrentYear();
    const QDate date = m_host ? m_host->VatDate() : QDate::currentDate();
    return LoadVatRowLists(rules, year, date);
}

// Returns the mismatches for the caller to show and changes no rate on their account. A line at 99
// is left out altogether.
QList<VatRateMismatch> TAFAKepLogic::RateFieldLeft(int index, TEvAdatok &rules)
{
    QList<VatRateMismatch> found;
    const TBizonylatAFARecord current = line(index);
    if (current.AFA_SZAZ == Rate99) return found;
    // Clears the rate of each visible line that has no row code, not just of the one left.
    for (int i = m_topIndex; i < m_topIndex + 3 && i < m_buffer->Count(); ++i) {
        TBizonylatAFARecord l = line(i);
        if (allRowCodesEmpty(l) && !l.AFA_SZAZ.isZero()) {
            l.AFA_SZAZ = Money();
            put(i, l);
        }
    }
    // Read again, because the loop above may have set this line's rate to zero.
    const TBizonylatAFARecord l = line(index);
    const VatRowLists rows = lists(rules);
    QString mainCode;
    for (const QString &c : l.AFABEVSOR)
        if (VatRowLists::Belongs(c, rows.mainRows)) {
            mainCode = c.trimmed();
            // Only the first main row is compared with the rates; HasSeveralMainRows tells whether
            // a line has more than one.
            break;
        }
    if (mainCode.isEmpty()) return found;
    const QDate date = m_host ? m_host->VatDate() : QDate::currentDate();
    const struct { QChar cls; const QString *list; } classes[] = {
        {u'L', &rows.highRows}, {u'M', &rows.middleRows}, {u'S', &rows.lowRows}};
    for (const auto &c : classes) {
        if (!VatRowLists::Belongs(mainCode, *c.list)) continue;
        if (l.AFA_SZAZ == rules.GetVatRateOn(date, c.cls)) continue;
        found.append({mainCode, c.cls,
                      mainCode + QStringLiteral(". bevallási sorhoz nem ") + FormatAmount(QStringLiteral("%"), true, l.AFA_SZAZ)
                          + QStringLiteral(" tartozik!")});
    }
    return found;
}

bool TAFAKepLogic::HasSeveralMainRows(int index, TEvAdatok &rules) const
{
    const VatRowLists rows = lists(rules);
    int n = 0;
    for (const QString &c : line(index).AFABEVSOR)
        if (VatRowLists::Belongs(c, rows.mainRows)) ++n;
    return n > 1;
}

// Returns 0 when the number is acceptable, or 2042 after showing that message. A blank number on a
// line with a gross or net is first filled from the header and so passes; a cash desk may carry
// numbers that differ from it.
int TAFAKepLogic::CheckOriginalNumber(int index)
{
    if (!m_editable || !m_host) return 0;
    const QString headerNumber = m_host->InvoiceNumber().trimmed();
    TBizonylatAFARecord l = line(index);
    const VatAmounts a = Amounts(index);
    if (!headerNumber.isEmpty() && l.SZAMLASZAM.trimmed().isEmpty() && (!a.gross.isZero() || !a.net.isZero())) {
        l.SZAMLASZAM = headerNumber;
        put(index, l);
    }
    const QString own = l.SZAMLASZAM.trimmed();
    if (own.isEmpty() || own == headerNumber || m_host->IsCashDesk()) return 0;
    ShowMessageNo(2042, QStringLiteral("(Bizonylatfejben: %1)").arg(headerNumber));
    return 2042;
}

// Sums the amounts of the current view, unlike GetCheckTotals, which works in forints whatever the
// view.
VatAmounts TAFAKepLogic::Totals() const
{
    VatAmounts t;
    for (int i = 0; i < m_buffer->Count(); ++i) {
        const VatAmounts a = Amounts(i);
        t.gross += a.gross;
        t.net += a.net;
        t.vat += a.vat;
    }
    return t;
}

VatCheckTotals TAFAKepLogic::GetCheckTotals(TEvAdatok &rules) const
{
    VatCheckTotals t;
    const VatRowLists rows = lists(rules);
    bool partial = false;
    Money payableGross, deductibleGross, onceGross, onceNet;
    for (const TBizonylatAFARecord &l : m_buffer->lines()) {
        t.gross += l.BRUTTO;
        t.net += l.NETTO;
        t.vat += l.AFAOSSZEG;
        // Such a line stands for both sides by itself, so it is kept apart from the halving below.
        if (rows.CarriesBothSides(l)) {
            onceGross += l.BRUTTO;
            onceNet += l.NETTO;
        }
        if (!rows.partialDeductionRow.isEmpty()) {
            const QString joined = QStringList(l.AFABEVSOR.begin(), l.AFABEVSOR.end()).join(u',');
            // A match at the very start does not count.
            if (joined.indexOf(rows.partialDeductionRow, 1) > 0) partial = true;
        }
        // A line with codes on both sides adds to both sums, so it cannot upset their equality.
        if (hasCodeIn(l, rows.payableRows)) payableGross += l.BRUTTO;
        if (hasCodeIn(l, rows.deductibleRows)) deductibleGross += l.BRUTTO;
    }
    if (partial) t.net = t.vat = Money();
    // Equal, non-zero sums on both sides mean self-assessment, where a supply stands on two lines.
    // Lines of 1000 payable and 1000 deductible plus one of 500 carrying both total 2500; 500
    // counts once and the other 2000 is halved, giving 1500. The VAT is set to zero, as the two
    // sides offset each other.
    if (!payableGross.isZero() && payableGross == deductibleGross) {
        t.gross = SelfAssessedAmount(onceGross, t.gross - onceGross, true);
        t.net = SelfAssessedAmount(onceNet, t.net - onceNet, true);
        t.vat = Money();
        t.flag = 1;
    }
    return t;
}

} // namespace vouchers
