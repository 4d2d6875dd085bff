#include "vouchers/invoicelogic.h"
#include "vouchers/voucherbasics.h"

#include "data/balances.h"
#include "data/companyquery.h"
#include "data/evadatok.h"
#include "data/ledger.h"
#include "platform/dates.h"
#include "shell/conversions.h"
#include "shell/messages.h"
#include "vouchers/amountlogic.h"
#include "vouchers/entrycheckslogic.h"
#include "vouchers/postinglogic.h"

#include <optional>

namespace vouchers {

namespace {

constexpr int KindCustomer = 1;
constexpr int KindSupplier = 2;

bool noDate(const QDate &d) { return !d.isValid() || mv::isNullDate(d); }


InvoiceCheck refuse(bool silent, int message, InvoiceField field, const QString &detail = QString())
{
    if (!silent) ShowMessageNo(message, detail);
    return InvoiceCheck{message, field};
}

// A refusal the catalogue has no message for: a plain warning with the program's own text.
InvoiceCheck warn(bool silent, const QString &text, InvoiceField field)
{
    if (!silent) ShowWarning(text, QStringLiteral("Figyelmeztetés"));
    return InvoiceCheck{0, field};
}

bool hasCodeIn(const TBizonylatAFARecord &l, const QString &list)
{
    for (const QString &c : l.AFABEVSOR)
        if (VatRowLists::Belongs(c, list)) return true;
    return false;
}

bool hasCode(const TBizonylatAFARecord &l, const QString &code)
{
    if (code.isEmpty()) return false;
    for (const QString &c : l.AFABEVSOR)
        if (c.trimmed() == code) return true;
    return false;
}

// The accounts and text of a template, debit and credit exchanged for a credit note.
void bookOn(TBizonylatTetelRecord &l, const TNaploSablon &t, bool exchanged)
{
    l.TARTOZIK = exchanged ? t.K : t.T;
    l.KOVETEL = exchanged ? t.T : t.K;
    l.SZOVEG = t.TEX;
}

void setAmounts(TBizonylatTetelRecord &l, Money forint, Money foreign)
{
    l.FORINTOSSZ = forint.abs();
    l.DEVIZAOSSZ = l.DEVIZAOSZ2 = foreign.abs();
}

} // namespace

// ---- field defaults and display lines ---------------------------------------------------------

QDate DeadlineAfterVoucherDate(const TBizonylatFejRecord &header, const TPartnerRecord &partner)
{
    if (!noDate(header.FIZETHATAR) || noDate(header.BIZONYKELT)) return header.FIZETHATAR;
    return header.BIZONYKELT.addDays(partner.FIZETESIDO);
}

bool VatDateFollowsFulfilment(TBizonylatFejRecord &header, int mode)
{
    if (mode != 2 || !noDate(header.AFADATUM) || noDate(header.TELJESKELT)) return false;
    header.AFADATUM = header.TELJESKELT;
    return true;
}

void TakePartner(TBizonylatFejRecord &header, const TPartnerRecord &partner)
{
    header.PARTNER = partner.PARTNER;
    header.PART_TELEP = partner.TELEPHELY;
    header.FIZETESMOD = partner.FIZETESMOD;
    if (!partner.DEVIZANEM.trimmed().isEmpty()) header.DEVIZANEM = partner.DEVIZANEM.trimmed().toUpper();
}

bool InvoiceRateRecord(const TBizonylatFejRecord &header, int devizaMod, bool prompt, TDevizaRecord &rate)
{
    const QString currency = header.DEVIZANEM.trimmed().isEmpty() ? QStringLiteral("HUF") : header.DEVIZANEM.trimmed();
    const bool found = prompt ? RequireExchangeRate(currency, rate, devizaMod, header.TELJESKELT)
                              : GetRateValidOn(currency, rate, header.TELJESKELT);
    if (!found) rate = NoRateRecord(currency, header.TELJESKELT);
    return found;
}

QString InvoiceRateText(const TDevizaRecord &rate, int devizaMod)
{
    const QString code = rate.DEVIZANEM.trimmed().isEmpty() ? QStringLiteral("HUF") : rate.DEVIZANEM.trimmed();
    return QStringLiteral("( Árfolyam : ") + FormatAmount(u' ' + code, true, RateByMode(rate, devizaMod, true))
           + QStringLiteral(" )");
}

QString PartnerAddressText(const TPartnerRecord &partner)
{
    return partner.SZEKIRSZ + u' ' + partner.SZEKVAROS + QStringLiteral("  ") + partner.SZEKCIM;
}

bool PaymentMethodExists(int code)
{
    TFizetesModRecord rec;
    return ReadFirstRow<TFizetesModok>(QStringLiteral("FizetesModok"), QStringLiteral("FIZETESMOD=?"), {code}, rec);
}

// ---- warnings when a field is left -------------------------------------------------------------

int InvoiceNumberLeft(InvoiceDialogKind kind, int mode, const TBizonylatFejRecord &header, const QString &storedNumber)
{
    const QString number = header.SZAMLASZAM.trimmed();
    if (number.isEmpty()) return 0;
    if (kind == InvoiceDialogKind::Invoice ? (mode != 1 && mode != 2) : mode != 2) return 0;
    const QString except = kind == InvoiceDialogKind::Invoice && mode == 1 ? storedNumber.trimmed() : QString();
    if (!IsInvoiceNumberTaken(number, header.EV, header.NAPLOJEL.trimmed(), except)) return 0;
    ShowMessageNo(2011);
    return 2011;
}

int FulfilmentLeft(int mode, const TBizonylatFejRecord &header, int journalKind)
{
    if (mode != 1 && mode != 2) return 0;
    const TMonthLockRefusal locked = PeriodLockRefusal(header, journalKind);
    if (locked) ShowMessageNo(locked.message, locked.detail);
    return locked.month;
}

// ---- the store ----------------------------------------------------------------------------------

VatSideNets NetsByReturnSide(const TAFAKepBuffer &vatLines, const VatRowLists &rows)
{
    VatSideNets n;
    for (const TBizonylatAFARecord &l : vatLines.lines()) {
        if (hasCodeIn(l, rows.payableRows)) {
            n.payable += l.NETTO;
            n.payableForeign += l.DEVNETTO;
        }
        if (hasCodeIn(l, rows.deductibleRows)) {
            n.deductible += l.NETTO;
            n.deductibleForeign += l.DEVNETTO;
        }
    }
    return n;
}

namespace {

// A currency code as one currency is named: the forint under any of its codes as HUF.
QString invoiceCurrencyCode(const QString &c) { return IsHufCode(c) ? QStringLiteral("HUF") : c.trimmed().toUpper(); }

} // namespace

bool IsCurrencyChange(const QString &from, const QString &to) { return invoiceCurrencyCode(from) != invoiceCurrencyCode(to); }

QList<bool> PostingsBookingVat(const TKontirBuffer &postings, int year)
{
    TMemSzamlaTukor chart(year, true);
    const auto vat = [&chart](const QString &account) { return chart.IsOfKind(account, 5) || chart.IsOfKind(account, 6); };
    QList<bool> booking;
    for (const TBizonylatTetelRecord &l : postings.lines()) booking << (vat(l.TARTOZIK) || vat(l.KOVETEL));
    return booking;
}

bool CurrencyAmountsFollowForints(TAFAKepBuffer &vatLines, TKontirBuffer &postings, const QString &from,
                                  const TDevizaRecord &rate, int devizaMod, const QList<bool> &bookingVat)
{
    const auto code = invoiceCurrencyCode;
    const QString to = code(rate.DEVIZANEM);
    if (!IsCurrencyChange(from, rate.DEVIZANEM)) return false;
    const bool huf = to == u"HUF";
    // One rate for every line of the invoice: the one the VAT lines convert at.
    const Money used = RateByMode(rate, devizaMod, true);
    if (!huf && (used <= Money() || rate.MENNYISEG <= 0)) return false;
    const auto foreignOf = [&](Money forint) {
        if (huf) return forint;
        // Rounded once, straight to the cent (counted in cents, then scaled back).
        const Money cents = forint.mulDiv(int64_t(rate.MENNYISEG) * 100, used.units());
        return Money::fromUnits(cents.units() * (Money::Scale / 100));
    };

    // The currency amount each forint amount of the VAT lines stands for: a line's gross, net
    // and VAT, and the lines' totals of each. A posting that books one of them takes it, as a
    // fresh proposal from these lines would, so the payable is the lines' gross to the cent.
    QList<std::pair<Money, Money>> stated;
    Money gross, net, vat, foreignGross, foreignNet, foreignVat;
    for (int i = 0; i < vatLines.Count(); ++i) {
        TBizonylatAFARecord l = vatLines.Get(i);
        l.DEVBRUTTO = foreignOf(l.BRUTTO);
        l.DEVNETTO = foreignOf(l.NETTO);
        l.DEVAFAOSSZ = l.DEVBRUTTO - l.DEVNETTO;
        vatLines.Put(i, l);
        stated << std::pair{l.NETTO, l.DEVNETTO} << std::pair{l.AFAOSSZEG, l.DEVAFAOSSZ} << std::pair{l.BRUTTO, l.DEVBRUTTO};
        gross += l.BRUTTO;
        net += l.NETTO;
        vat += l.AFAOSSZEG;
        foreignGross += l.DEVBRUTTO;
        foreignNet += l.DEVNETTO;
        foreignVat += l.DEVAFAOSSZ;
    }
    stated << std::pair{net, foreignNet} << std::pair{vat, foreignVat} << std::pair{gross, foreignGross};
    // The currency amount of the stated figure a forint amount books, if it books one.
    // A figure of the same sign first (the net taken off a final invoice is not the VAT of
    // as many forints on another line), then one of the other sign (a posting's sides swapped).
    const auto statedForeign = [&](Money forint) -> std::optional<Money> {
        for (const auto &[f, foreign] : stated)
            if (!f.isZero() && f == forint) return foreign;
        for (const auto &[f, foreign] : stated)
            if (!f.isZero() && f == -forint) return -foreign;
        return std::nullopt;
    };

    // Each posting's currency amount: the stated figure it books; postings that book one figure
    // between them (a net posted on several lines) take currency amounts that add up to that
    // figure's, each converted and the last taking the rest; any other is converted alone.
    QList<Money> foreign(postings.Count());
    QList<int> run;   // postings booking no figure alone, in order, since the last share
    for (int i = 0; i < postings.Count(); ++i) {
        const Money forint = postings.Get(i).FORINTOSSZ;
        if (const std::optional<Money> own = statedForeign(forint)) {
            foreign[i] = *own;
            continue;
        }
        foreign[i] = foreignOf(forint);
        run << i;
        // The longest tail of the run whose forints together book a stated figure shares it.
        Money sum;
        for (int k : std::as_const(run)) sum += postings.Get(k).FORINTOSSZ;
        for (int start = 0; start + 1 < run.size(); ++start) {
            if (const std::optional<Money> shared = statedForeign(sum)) {
                Money others;
                for (int k = start; k + 1 < run.size(); ++k) others += foreign[run[k]];
                foreign[i] = *shared - others;
                run.clear();
                break;
            }
            sum -= postings.Get(run[start]).FORINTOSSZ;
        }
    }

    // Postings that book the lines' gross between them take its currency amount between them,
    // whatever the matching above made of them (a part of a split net equal in forints to
    // another line's figure takes that figure's amount): each cent the total misses goes to
    // the posting whose amount stands farthest from its own conversion that way, the last of
    // equals (the one taking the rest), among the postings of the net where the VAT postings
    // are known (a net part equal in forints to the VAT stands as far off as the VAT posting).
    Money forintSum, foreignSum;
    for (int i = 0; i < postings.Count(); ++i) {
        forintSum += postings.Get(i).FORINTOSSZ;
        foreignSum += foreign[i];
    }
    // (A credit note's postings booked with their sides swapped add up to the gross's opposite.)
    const int side = forintSum == gross ? 1 : forintSum == -gross ? -1 : 0;
    if (!huf && !gross.isZero() && side != 0 && postings.Count() > 0) {
        const Money cent = Money::fromUnits(Money::Scale / 100);
        const auto booksVat = [&bookingVat](int i) { return i < bookingVat.size() && bookingVat[i]; };
        bool anyNet = false;
        for (int i = 0; i < postings.Count(); ++i) anyNet = anyNet || !booksVat(i);
        for (Money missing = foreignGross * side - foreignSum; !missing.isZero();) {
            const bool up = missing > Money();
            int best = -1;
            Money bestGap;
            for (int i = 0; i < postings.Count(); ++i) {
                if (anyNet && booksVat(i)) continue;
                const Money exact = postings.Get(i).FORINTOSSZ.mulDiv(int64_t(rate.MENNYISEG) * Money::Scale, used.units());
                const Money gap = up ? exact - foreign[i] : foreign[i] - exact;
                if (best < 0 || gap >= bestGap) {
                    best = i;
                    bestGap = gap;
                }
            }
            foreign[best] += up ? cent : -cent;
            missing -= up ? cent : -cent;
        }
    }

    for (int i = 0; i < postings.Count(); ++i) {
        TBizonylatTetelRecord l = postings.Get(i);
        const bool ownOriginal = code(l.DEVIZANEM2) == code(l.DEVIZANEM) && l.DEVIZAOSZ2 == l.DEVIZAOSSZ;
        l.DEVIZAOSSZ = foreign[i];
        l.DEVIZANEM = to;
        if (ownOriginal) {
            l.DEVIZAOSZ2 = l.DEVIZAOSSZ;
            l.DEVIZANEM2 = to;
        }
        postings.Put(i, l);
    }
    return true;
}

bool ApplySelfAssessedFlag(TBizonylatFejRecord &header, bool selfAssessed)
{
    if (selfAssessed) {
        header.STATUSZ = int16_t(header.STATUSZ | voucherstatus::SelfAssessed);
        header.AFABRUTTO = header.AFANETTO = header.AFAOSSZEG = Money();
        return true;
    }
    if (!(header.STATUSZ & voucherstatus::SelfAssessed)) return false;
    header.STATUSZ = int16_t(header.STATUSZ & ~voucherstatus::SelfAssessed);
    return true;
}

void CollectInvoiceVoucher(InvoiceDialogKind kind, TBizonylatFejRecord &header, TKontirBuffer &postings, int journalKind,
                           int year)
{
    Money payable, net, vat;
    ComputePostingTotals(payable, net, vat, &postings, year, true, nullptr, false, QString(), 0);
    header.FIZETENDO = payable;
    const bool selfAssessed = header.STATUSZ & voucherstatus::SelfAssessed;
    bool supplier = kind == InvoiceDialogKind::Invoice && selfAssessed && journalKind == 1;
    const QString partner = header.PARTNER.trimmed();
    if (!partner.isEmpty()) {
        TMemSzamlaTukor chart(year, true);
        for (int i = 0; i < postings.Count(); ++i) {
            TBizonylatTetelRecord l = postings.Get(i);
            l.PARTNER = partner;
            l.TELEPHELY = header.PART_TELEP;
            postings.Put(i, l);
            if (kind == InvoiceDialogKind::ItemisedOpening && selfAssessed
                && (chart.IsOfKind(l.TARTOZIK, KindSupplier) || chart.IsOfKind(l.KOVETEL, KindSupplier)))
                supplier = true;
        }
    }
    if (supplier) header.STATUSZ = int16_t(header.STATUSZ | voucherstatus::SelfAssessedSupplier);
    else header.STATUSZ = int16_t(header.STATUSZ & ~voucherstatus::SelfAssessedSupplier);
}

InvoiceCheck CheckInvoiceHeader(const TBizonylat &voucher, int journalKind, const LineCheck &lines, bool silent)
{
    const TBizonylatFejRecord &h = voucher.header();
    if (h.BIZONYSZAM.trimmed().size() < 3) return refuse(silent, 2003, InvoiceField::Number);
    if (noDate(h.BIZONYKELT)) return refuse(silent, 2004, InvoiceField::VoucherDate);
    // The books of a closed month stay as they are: refused here, not only warned about when
    // the fulfilment date is left.
    if (const TMonthLockRefusal locked = PeriodLockRefusal(h, journalKind))
        return refuse(silent, locked.message, InvoiceField::Fulfilment, locked.detail);
    if (journalKind == 1 && !noDate(h.TELJESKELT) && h.TELJESKELT > h.AFADATUM)
        return refuse(silent, 2033, InvoiceField::VatDate, QStringLiteral("(Nem lehet a teljesítés dátumánál korábbi nap.)"));
    if (!noDate(h.FIZETHATAR) && h.FIZETHATAR < h.BIZONYKELT)
        return warn(silent, QStringLiteral("A fizetési határidő nem lehet korábbi a bizonylat kelténél!"), InvoiceField::Deadline);
    if (!PaymentMethodExists(h.FIZETESMOD))
        return warn(silent, QStringLiteral("A megadott fizetési mód (%1) nem szerepel a nyilvántartásban!").arg(h.FIZETESMOD),
                    InvoiceField::PaymentMethod);
    if (h.PARTNER.trimmed().isEmpty()) return refuse(silent, 2005, InvoiceField::PartnerName);
    QString name;
    GetPartnerName(h.PARTNER.trimmed(), h.PART_TELEP, name);
    if (name.isEmpty()) return refuse(silent, 2006, InvoiceField::PartnerCode);
    if (voucher.postingLines().Count() == 0) return refuse(silent, 2007, InvoiceField::Postings);
    if (lines && lines(true)) return InvoiceCheck{0, InvoiceField::Postings};
    return {};
}

InvoiceCheck CheckInvoiceBeforeStore(const TBizonylat &voucher, int journalKind, const VatCheckTotals &vatTotals,
                                     TEvAdatok &rules, int year)
{
    const TBizonylatFejRecord &h = voucher.header();
    const TKontirBuffer &postings = voucher.postingLines();
    InvoiceCheck result;
    auto refused = [&](int message) {
        if (result.passed()) result = InvoiceCheck{message, InvoiceField::Postings};
    };
    auto yes = [](int message, const QString &detail = QString()) { return ShowMessageNo(message, detail) == 6; };

    // 1. Debit against credit.
    if (postings.Count() > 0) {
        const DebitCredit s = PostingSides(postings);
        if (s.debit.isZero() && s.credit.isZero()) {
            ShowMessageNo(2029);
            refused(2029);
        } else if (s.debit != s.credit) {
            ShowMessageNo(6005, QStringLiteral("( Tartozik összeg= %1\n      Követel összeg= %2").arg(FtText(s.debit), FtText(s.credit)));
            refused(6005);
        }
    }
    // 2. Whether the VAT lines name rows that need a partner with an EU tax number.
    bool needsEuNumber = false;
    if (voucher.vatLines().Count() > 0) {
        TAFASorokRec rows;
        rules.LoadVatRows(year, rules.IsEuVatRegime(h.AFADATUM), rows);
        for (const TBizonylatAFARecord &l : voucher.vatLines().lines())
            needsEuNumber = needsEuNumber || hasCodeIn(l, rows.EUPARTNER);
    }
    // 3. An account of the other side's kind.
    if (result.passed() && (journalKind == 0 || journalKind == 1)) {
        const QString account = FindAccountOfKind(postings, journalKind == 1 ? KindCustomer : KindSupplier, year);
        if (!account.isEmpty()) {
            const QString detail = journalKind == 1 ? QStringLiteral("(Vevő jellegű főkönyvi számla szállító naplóban : %1)")
                                                    : QStringLiteral("(Szállító jellegű főkönyvi számla vevő naplóban : %1)");
            if (!yes(2049, detail.arg(account))) refused(2049);
        }
    }
    // 4. The EU tax number of the partner.
    if (result.passed() && needsEuNumber) {
        TPartnerRecord partner;
        ReadPartnerRecord(h.PARTNER.trimmed(), h.PART_TELEP, partner);
        if (partner.EUADOSZAM.trimmed().isEmpty() && !yes(2032)) result = InvoiceCheck{2032, InvoiceField::PartnerCode};
    }
    // 5. The VAT lines against the postings, absolute values, only the first mismatch.
    if (result.passed()) {
        const KindTotals posted = SumPostingsByKind(postings, year);
        int message = 0;
        Money lineAmount, postedAmount;
        if (!vatTotals.gross.isZero() && vatTotals.flag == 0 && posted.payable.abs() != vatTotals.gross.abs()) {
            message = 2043;
            lineAmount = vatTotals.gross;
            postedAmount = posted.payable;
        } else if (!vatTotals.net.isZero() && posted.net.abs() != vatTotals.net.abs()) {
            message = 2044;
            lineAmount = vatTotals.net;
            postedAmount = posted.net;
        } else if (!vatTotals.vat.isZero() && posted.vat.abs() != vatTotals.vat.abs()) {
            message = 2045;
            lineAmount = vatTotals.vat;
            postedAmount = posted.vat;
        }
        if (message && !yes(message, QStringLiteral("( %1 <> %2 )").arg(FtText(lineAmount.abs()), FtText(postedAmount.abs()))))
            refused(message);
    }
    return result;
}

// ---- totals and the posting proposal ------------------------------------------------------------

KindTotals SumPostingsByKind(const TKontirBuffer &postings, int year)
{
    KindTotals t;
    ComputePostingTotals(t.payable, t.net, t.vat, &postings, year, false, nullptr, false, QString(), 0);
    return t;
}

QString FindAccountOfKind(const TKontirBuffer &postings, int kind, int year)
{
    TMemSzamlaTukor chart(year, true);
    for (const TBizonylatTetelRecord &l : postings.lines()) {
        if (chart.IsOfKind(l.KOVETEL, kind)) return l.KOVETEL.trimmed().left(8);
        if (chart.IsOfKind(l.TARTOZIK, kind)) return l.TARTOZIK.trimmed().left(8);
    }
    return QString();
}

Money NetDifference(const TKontirBuffer &postings, int year, Money vatNet)
{
    if (vatNet.isZero()) return Money();
    return (vatNet.abs() - SumPostingsByKind(postings, year).net.abs()).abs();
}

bool ProposeVatPostings(const TAFAKepBuffer &vatLines, TKontirBuffer &postings, TBizonylatFejRecord &header,
                        const VatProposalTemplates &templates, TEvAdatok &rules, int year, const QDate &vatDate,
                        bool *headerChanged)
{
    bool added = false;
    bool selfAssessed = false;
    auto add = [&](const TBizonylatTetelRecord &l) { added = PlaceProposedLine(postings, l) || added; };
    bool anyNet = false;
    for (const TBizonylatAFARecord &l : vatLines.lines()) anyNet = anyNet || !l.NETTO.isZero();

    if (vatLines.Count() > 0) {
        const VatRowLists rows = LoadVatRowLists(rules, year, vatDate);
        const VatSideNets nets = NetsByReturnSide(vatLines, rows);
        selfAssessed = nets.selfAssessed();
        Money vatTotal;
        for (const TBizonylatAFARecord &l : vatLines.lines()) vatTotal += l.AFAOSSZEG;
        const bool negative = vatTotal < Money();
        const bool wholeUnits = templates.foreignWholeUnits;

        // A cleared line in the proposal's currency, booked on the template (none: no accounts).
        auto lineOn = [&](const TNaploSablon *t, Money forint, Money foreign) {
            TBizonylatTetelRecord l = EmptyVoucherLine();
            l.DEVIZANEM = l.DEVIZANEM2 = templates.currency;
            if (t) bookOn(l, *t, negative);
            setAmounts(l, forint, foreign);
            return l;
        };
        // The partly deductible VAT's rest: the VAT line without its VAT-side account.
        auto addRest = [&](Money rest, Money foreignRest) {
            if (rest.isZero()) return;
            TBizonylatTetelRecord l = lineOn(templates.vat, rest, foreignRest);
            (negative ? l.KOVETEL : l.TARTOZIK).clear();
            l.SZOVEG = QStringLiteral("Telefondíj");
            add(l);
        };

        if (anyNet) {
            Money vat, foreignVat, rest, foreignRest;
            Money onceVat, onceForeignVat;   // of lines that carry both sides of a self-assessed set
            for (int i = 0; i < vatLines.Count(); ++i) {
                const TBizonylatAFARecord v = vatLines.Get(i);
                if (v.NETTO.isZero()) continue;
                if (hasCode(v, rows.partialDeductionRow)) {
                    // 70 % of the VAT is deductible, in whole forints; the rest goes on its own line.
                    const Money part = RoundToForint(v.AFAOSSZEG.mulDiv(7, 10));
                    Money foreignPart = v.DEVAFAOSSZ.mulDiv(7, 10);
                    if (wholeUnits) foreignPart = RoundToForint(foreignPart);
                    vat += part;
                    foreignVat += foreignPart;
                    rest += v.AFAOSSZEG - part;
                    foreignRest += v.DEVAFAOSSZ - foreignPart;
                } else {
                    vat += v.AFAOSSZEG;
                    foreignVat += v.DEVAFAOSSZ;
                    if (rows.CarriesBothSides(v)) {
                        onceVat += v.AFAOSSZEG;
                        onceForeignVat += v.DEVAFAOSSZ;
                    }
                }
                const TNaploSablon *netTemplate = i < int(templates.net.size()) ? templates.net[size_t(i)] : nullptr;
                if (!selfAssessed) add(lineOn(netTemplate, v.NETTO, v.DEVNETTO));
                if (!templates.vatSummed) {
                    if (!selfAssessed) add(lineOn(templates.vat, vat, foreignVat));
                    vat = foreignVat = Money();
                    addRest(rest, foreignRest);
                    rest = foreignRest = Money();
                }
            }
            if (templates.vatSummed) {
                if (selfAssessed) {
                    add(lineOn(templates.selfAssessedNet, nets.deductible, nets.deductibleForeign));
                    // The payable and the deductible VAT are one amount: a line of one side
                    // states it a second time on the other side's line.
                    vat = SelfAssessedAmount(onceVat, vat - onceVat, true);
                    foreignVat = SelfAssessedAmount(onceForeignVat, foreignVat - onceForeignVat, wholeUnits);
                }
                TBizonylatTetelRecord l = lineOn(templates.vat, vat, foreignVat);
                if (selfAssessed) {
                    // Both sides are the user's to complete: the payable and the deductible VAT.
                    l.TARTOZIK.clear();
                    l.KOVETEL.clear();
                    add(l);
                }
                add(l);
                addRest(rest, foreignRest);
            }
            while (postings.Count() < 5) postings.Add(EmptyVoucherLine());
        }
    }
    const bool changed = ApplySelfAssessedFlag(header, selfAssessed);
    if (headerChanged) *headerChanged = changed;
    return !added;
}

bool ProposeInvoicePostings(const TAFAKepBuffer &vatLines, TKontirBuffer &postings, TBizonylatFejRecord &header,
                            const TNaploRecord &journal, TEvAdatok &rules, int year, bool *headerChanged)
{
    // The first five VAT lines' nets on TETEL1..TETEL5, the VAT on K_AFA, in the voucher's currency.
    VatProposalTemplates t;
    for (size_t i = 0; i < t.net.size(); ++i) t.net[i] = &journal.SABLON[i + 1];
    t.vat = &journal.SABLON[0];
    t.selfAssessedNet = &journal.SABLON[1];
    t.vatSummed = journal.AFAOSSZES;
    t.currency = header.DEVIZANEM.trimmed().isEmpty() ? QStringLiteral("HUF") : header.DEVIZANEM.trimmed();
    return ProposeVatPostings(vatLines, postings, header, t, rules, year, header.AFADATUM, headerChanged);
}

} // namespace vouchers
