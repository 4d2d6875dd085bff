/*
 * Holds the rules of the posting-line panels (general, bank and compensation) apart from their
 * widgets. StoreItem completes an edited line, works out its forint amount and puts it into the
 * voucher buffer, which the object shares with its owner through a pointer. m_forint keeps a state
 * for each line beside that buffer, so whatever adds, inserts or clears a line there must do the
 * same in m_forint. CheckLines later walks the buffer and relies on StoreItem having left a line
 * without a usable rate at zero forints. Journal, date, year and currency come from the host, with
 * fallbacks where there is none.
 */
#include "vouchers/itemlineslogic.h"
#include "vouchers/voucherbasics.h"

#include "data/cegadatok.h"
#include "data/ledger.h"
#include "shell/conversions.h"
#include "shell/messages.h"

namespace vouchers {

namespace {

// Account kinds as KONTJELLEG holds them; the search for the party account and the bank rule
// compare against these.
constexpr int KindCustomer = 1;
constexpr int KindSupplier = 2;
constexpr int KindBank = 4;


// The amount of a line that a settlement sum counts.
Money settlementShare(const TBizonylatTetelRecord &l)
{
    // Both accounts are read from the chart of the line's own year, and the share is taken of the
    // original amount DEVIZAOSZ2, not of the forint amount.
    TSzamlaTukorRecord debit, credit;
    ReadAccountRecord(l.EV, l.TARTOZIK, debit);
    ReadAccountRecord(l.EV, l.KOVETEL, credit);
    return SettlementShare(debit.KONTJELLEG, credit.KONTJELLEG, l.DEVIZAOSZ2);
}

// Only the line's side is trimmed and put in upper case here, so the caller must pass journal and
// number already in that form, as CheckReference does.
bool refersTo(const TBizonylatTetelRecord &l, int year, const QString &journal, const QString &number)
{
    return l.KAPCSEV == year && l.KAPCSNAPLO.trimmed().toUpper() == journal && l.KAPCSBIZSZ.trimmed().toUpper() == number;
}

} // namespace

QString AccountNameText(int year, const QString &account)
{
    // The lookup and both error texts use at most the first 8 characters of what was typed.
    const QString a = account.trimmed().left(8);
    if (a.isEmpty()) return QString();
    TSzamlaTukorRecord rec;
    ReadAccountRecord(year, a, rec);
    // An account the chart does not have is recognised by the record coming back without an
    // account number; CheckLineAccounts uses the same test.
    if (rec.SZAMLASZAM.isEmpty()) return QStringLiteral("*  %1  *  <-  Ismeretlen számlaszám!").arg(a);
    if (rec.CSOMOPONT) return QStringLiteral("*  %1  *  <- Csomópontra nem könyvelhet!").arg(a);
    return a + QStringLiteral("  ") + rec.SZAMLANEV;
}

// Neither lookup is checked here: an empty or unknown account leaves a record without SZAMLASZAM,
// which CheckLineAccounts tells apart by looking at the line's own text as well.
LineAccounts ReadLineAccounts(int year, const TBizonylatTetelRecord &line)
{
    LineAccounts a;
    ReadAccountRecord(year, line.TARTOZIK.trimmed(), a.debit);
    ReadAccountRecord(year, line.KOVETEL.trimmed(), a.credit);
    return a;
}

// However many lines lack a rate, the message appears once while m_shown is set. CheckLines asks
// the same notice through TakeTold so as not to repeat it.
void TMissingRateNotice::Tell(const QString &detail)
{
    if (!m_shown) ShowMessageNo(9102, detail);
    m_shown = true;
}

QString MissingRateDetail(const QString &currency, const QDate &day)
{
    // Without a valid day only the currency is named, since there is no date to print.
    if (!day.isValid()) return QStringLiteral("( %1 )").arg(currency.trimmed());
    return QStringLiteral("( Dev:%1  Dátum:%2 )").arg(currency.trimmed(), DateToDottedText(day));
}

// The first fault found wins, so the order of the branches decides the message. The missing rate
// must precede the zero amount because such a line has zero forints too: 100 EUR with 0 forints
// gives 9102, while 0 EUR with 0 forints gives 2041.
LineFault CheckLineAccounts(const TBizonylatTetelRecord &line, const LineAccounts &accounts, const QDate &rateDay)
{
    LineFault f;
    const QString debit = line.TARTOZIK.trimmed(), credit = line.KOVETEL.trimmed();
    if (!IsHufCode(line.DEVIZANEM) && line.FORINTOSSZ.isZero() && !line.DEVIZAOSSZ.isZero()) {
        // A currency amount that found no rate has no forint amount: it is never stored at a
        // made-up rate.
        f.message = 9102;
        f.detail = MissingRateDetail(line.DEVIZANEM, rateDay);
        f.field = ItemField::Amount;
    } else if (line.FORINTOSSZ.isZero()) {
        f.message = 2041;
        f.field = ItemField::Amount;
    } else if (accounts.costBearerRequired() && line.KTSGVISELO.trimmed().isEmpty()) {
        f.message = 6004;
        f.field = ItemField::CostBearer;
    } else if (!debit.isEmpty() && accounts.debit.SZAMLASZAM.isEmpty()) {
        // The line's index is not known here, hence -1; CheckLines fills it in before reporting.
        // An empty side is no fault in this function, as CheckLines has already refused a line
        // with both sides empty.
        f = {-1, 6007, QStringLiteral("( Tartozik : %1 )").arg(debit), ItemField::Debit};
    } else if (!debit.isEmpty() && accounts.debit.CSOMOPONT) {
        f = {-1, 6008, QStringLiteral("( Tartozik : %1 )").arg(debit), ItemField::Debit};
    } else if (!credit.isEmpty() && accounts.credit.SZAMLASZAM.isEmpty()) {
        f = {-1, 6007, QStringLiteral("( Követel : %1 )").arg(credit), ItemField::Credit};
    } else if (!credit.isEmpty() && accounts.credit.CSOMOPONT) {
        f = {-1, 6008, QStringLiteral("( Követel : %1 )").arg(credit), ItemField::Credit};
    }
    return f;
}

// ---- TKontirItemLogic -------------------------------------------------------------------------

TKontirItemLogic::TKontirItemLogic(ItemFrameKind kind, TKontirBuffer *buffer, TKontirFrameHost *host, int mode,
                                   const QString &currency)
    : m_kind(kind), m_buffer(buffer), m_host(host), m_mode(mode),
      m_currency(kind == ItemFrameKind::General ? QString() : currency.left(3))
{
    while (m_buffer->Count() < 4) m_buffer->Add(ClearedLine());
    // m_forint starts with the currency amount of each line in the buffer, including the blank
    // ones just added, so its indexes match the buffer's from the beginning.
    QVector<Money> foreign;
    for (const TBizonylatTetelRecord &l : m_buffer->lines()) foreign.append(l.DEVIZAOSSZ);
    m_forint.Reset(foreign);
}

// The general panel has no m_currency, so its new lines keep the currency EmptyVoucherLine gives;
// the other panels' new lines carry the panel's currency in both currency fields.
TBizonylatTetelRecord TKontirItemLogic::ClearedLine() const
{
    TBizonylatTetelRecord l = EmptyVoucherLine();
    if (!m_currency.trimmed().isEmpty()) l.DEVIZANEM = l.DEVIZANEM2 = m_currency;
    return l;
}

// Partner, text and the original amount DEVIZAOSZ2 do not count, so a line holding only these is
// still blank. In mode 0 the answer is true for any index.
bool TKontirItemLogic::IsLineBlank(int index) const
{
    if (m_mode == 0) return true;
    const TBizonylatTetelRecord l = line(index);
    return l.FUGGOTETEL == 0 && l.TARTOZIK.trimmed().isEmpty() && l.KOVETEL.trimmed().isEmpty() && l.FORINTOSSZ.isZero()
           && l.DEVIZAOSSZ.isZero();
}

// The line is put into the buffer even when its conversion fails; false only tells that no forint
// amount could be worked out. Mode 0 and a negative index store nothing and return true.
bool TKontirItemLogic::StoreItem(int index, TBizonylatTetelRecord item, bool amountTyped)
{
    if (m_mode == 0 || index < 0) return true;
    const TNaploRecord journal = m_host ? m_host->JournalRecord() : TNaploRecord();
    const QDate date = m_host ? m_host->VoucherDate() : QDate::currentDate();
    const bool incoming = line(index).IRANY;   // the direction before this store decides the rate
    item.EV = int16_t(m_host ? m_host->VoucherYear() : CurrentYear());
    item.NAPLOJEL = journal.NAPLOJEL;
    item.KAPCSNAPLO = item.KAPCSNAPLO.trimmed().toUpper();
    for (QString *text : {&item.KAPCSBIZSZ, &item.TARTOZIK, &item.KOVETEL, &item.SZOVEG, &item.KTSGVISELO, &item.PARTNER})
        *text = text->trimmed();
    item.DEVIZANEM = item.DEVIZANEM.trimmed().toUpper();
    if (item.DEVIZANEM.isEmpty()) item.DEVIZANEM = QStringLiteral("HUF");
    // An amount typed in the forint view is marked as the user's own, which keeps it below when no
    // rate is found. In the currency view the typed figure is the currency amount, so no mark is
    // set.
    if (amountTyped && !m_currencyView) m_forint.MarkTyped(index);

    // m_forint must see the amounts still in the buffer before it is asked whether to convert, so
    // this comes before Put overwrites them.
    const TBizonylatTetelRecord held = line(index);
    m_forint.Adopt(index, held.DEVIZAOSSZ, held.FORINTOSSZ);

    bool rated = true;
    const bool huf = item.DEVIZANEM == u"HUF";
    if (m_forint.NeedsConversion(index, item.DEVIZAOSSZ, item.FORINTOSSZ)) {
        Money rate;
        int unit = 1;
        if (huf) {
            // A forint line's own rate record is 1: an amount the currency sub-dialog put into
            // the journal's currency becomes the line's forint amount.
            rate = Money::fromInt(1);
        } else if (m_kind == ItemFrameKind::General) {
            // The line's own rate; the unit comes from the currency's rate record of the date.
            TDevizaRecord rec;
            rated = RequireExchangeRate(item.DEVIZANEM, rec, journal.DEVIZAMOD, date);
            if (!rated) m_rateNotice.Tell(MissingRateDetail(item.DEVIZANEM, date));
            rate = item.ARFOLYAM;
            unit = rec.MENNYISEG;
        } else {
            TDevizaRecord rec;
            // These panels convert at the rate of the journal's currency, not of the line's own
            // DEVIZANEM, and ignore the line's ARFOLYAM.
            rated = GetRateValidOn(journal.DEVIZANEM, rec, date);
            if (!rated) m_rateNotice.Tell(MissingRateDetail(journal.DEVIZANEM, date));
            // The compensation panel takes the other side's rate of the bank panel.
            const bool buying = m_kind == ItemFrameKind::Bank ? incoming : !incoming;
            rate = RateByMode(rec, journal.DEVIZAMOD, buying);
            unit = rec.MENNYISEG;
        }
        Money forint;
        if (rated && ConvertToForint(item.DEVIZAOSSZ, rate, unit, &forint)) {
            item.FORINTOSSZ = forint;
            m_forint.NoteConverted(index, item.DEVIZAOSSZ);
        } else {
            // No forint amount of a stale or made-up rate: the line check refuses it.
            rated = false;
            // A forint amount the user typed survives the failure; any other becomes zero, and
            // that zero is what makes CheckLineAccounts answer 9102.
            if (!m_forint.IsTyped(index)) item.FORINTOSSZ = Money();
        }
    }
    // This has to follow the conversion. A forint line arriving with currency amount 500 and
    // forint amount 0 is first converted at rate 1 to 500 forints; copying earlier would have
    // replaced the 500 with 0.
    if (huf) item.DEVIZAOSSZ = item.FORINTOSSZ;
    // The original amount and its currency stay separate only outside the general panel, with
    // KulkerValtozat set and an original amount present. Otherwise they repeat the line's currency
    // amount, so they cannot go stale after an edit.
    const bool keepOriginal = m_kind != ItemFrameKind::General && CompanyData().KulkerValtozat && !item.DEVIZAOSZ2.isZero();
    if (!keepOriginal) {
        item.DEVIZAOSZ2 = item.DEVIZAOSSZ;
        item.DEVIZANEM2 = item.DEVIZANEM;
    }
    m_buffer->Put(index, item);
    m_forint.Saw(index, item.FORINTOSSZ);
    return rated;
}

// A rate of 0 or 1 counts as not yet given and is replaced by the host's rate for the direction;
// anything else is taken as the user's and stays. Without a host there is nothing to propose from.
Money TKontirItemLogic::ProposedRate(bool incoming, Money present) const
{
    if (!present.isZero() && present != Money::fromInt(1)) return present;
    if (!m_host) return present;
    return RateByMode(m_host->CurrencyRecord(), m_host->JournalRecord().DEVIZAMOD, incoming);
}

// A zero rate is accepted only for forints. For another currency the user is warned and gets back
// the rate stored in the line, or the proposed one if that is zero too or the index is out of
// range.
Money TKontirItemLogic::RateLeft(int index, Money typed, const QString &currency, bool incoming) const
{
    if (!typed.isZero() || IsHufCode(currency)) return typed;
    ShowWarning(QStringLiteral("Az árfolyam nem lehet 0!\n( Árfolyam )"), QStringLiteral("Figyelmeztetés"));
    const Money before = index >= 0 && index < m_buffer->Count() ? line(index).ARFOLYAM : Money();
    return before.isZero() ? ProposedRate(incoming, Money()) : before;
}

void TKontirItemLogic::MoveRow(int delta)
{
    if (delta == 0) return;
    const int count = m_buffer->Count();
    // MoveRowWindow works on a window of 4 rows, the number of lines the constructor guarantees,
    // and its true result asks for a further line. m_forint is resized with the buffer to keep the
    // indexes paired.
    if (MoveRowWindow(m_topLine, m_currentRow, 4, delta, count, IsLineBlank(count - 1))) {
        m_buffer->Add(ClearedLine());
        m_forint.Resize(m_buffer->Count());
    }
}

bool TKontirItemLogic::InsertRow(bool clone)
{
    if (m_mode == 0) return false;
    // The new line goes in at the current line's index, and a blank current line refuses the
    // insertion, so repeated calls do not pile up empty lines.
    const int at = CurrentLine();
    if (IsLineBlank(at)) return false;
    // A blank line takes the journal's currency like every other new line of the panel: a
    // forint line inside a currency statement would drop the amount typed in the currency view.
    TBizonylatTetelRecord added = ClearedLine();
    if (clone) {
        // A clone keeps accounts, partner, text and reference but none of the three amounts, so no
        // sum is booked twice by copying.
        added = line(at);
        added.FORINTOSSZ = added.DEVIZAOSSZ = added.DEVIZAOSZ2 = Money();
    }
    m_buffer->Insert(added, at);
    m_forint.Insert(at);
    return true;
}

void TKontirItemLogic::DeleteRow()
{
    if (m_mode == 0) return;
    // The line is emptied in place rather than removed: the count and the other lines' indexes do
    // not change.
    m_buffer->Put(CurrentLine(), ClearedLine());
    m_forint.Clear(CurrentLine());
}

void TKontirItemLogic::ClearAmounts(int index)
{
    TBizonylatTetelRecord l = line(index);
    l.FORINTOSSZ = l.DEVIZAOSSZ = l.DEVIZAOSZ2 = Money();
    m_buffer->Put(index, l);
    m_forint.Clear(index);
}

// Incoming lines get their debit account from TETEL2, outgoing ones their credit account from
// TETEL1. Account and text are filled separately and only where empty, so what the user entered is
// kept.
void TKontirItemLogic::DefaultLineAccounts(TBizonylatTetelRecord &l, const TNaploRecord &journal)
{
    const TNaploSablon &in = journal.SABLON[2];    // TETEL2
    const TNaploSablon &out = journal.SABLON[1];   // TETEL1
    if (l.IRANY) {
        if (l.TARTOZIK.trimmed().isEmpty()) l.TARTOZIK = in.T;
        if (l.SZOVEG.trimmed().isEmpty()) l.SZOVEG = in.TEX;
    } else {
        if (l.KOVETEL.trimmed().isEmpty()) l.KOVETEL = out.K;
        if (l.SZOVEG.trimmed().isEmpty()) l.SZOVEG = out.TEX;
    }
}

// Writes straight to the buffer without converting anything. True means the voucher's open amount
// is in another currency than the host's; it then belongs in DEVIZAOSZ2, and the line's own amount
// and currency stay as they were.
bool TKontirItemLogic::ApplyReferencedVoucher(int index, const TBizonylatFejRecord &chosen, bool incoming)
{
    TBizonylatTetelRecord l = line(index);
    l.KAPCSEV = chosen.EV;
    l.KAPCSNAPLO = chosen.NAPLOJEL;
    l.KAPCSBIZSZ = chosen.BIZONYSZAM;
    Money settled;
    QString settledCurrency;
    SumLinkedSettlements(chosen.EV, chosen.NAPLOJEL, chosen.BIZONYSZAM, settled, settledCurrency, nullptr, 0, QString(), QString());
    const Money payable = GetPayableAmount(chosen.EV, chosen.NAPLOJEL, chosen.BIZONYSZAM);
    // The reference points at the amount the current view shows, so the proposal below lands in
    // the field the user is looking at.
    Money &amount = m_currencyView ? l.DEVIZAOSSZ : l.FORINTOSSZ;
    bool otherCurrency = false;

    if (m_kind == ItemFrameKind::General) {
        // The sign is kept here, while the other panels take the absolute value: with 100 payable
        // and 120 settled the general panel proposes -20, the bank panel 20.
        if (amount.isZero()) amount = payable - settled;
    } else {
        // With nothing settled there is no settlement currency to go by, so the chosen voucher's
        // own currency stands in.
        if (settled.isZero()) settledCurrency = chosen.DEVIZANEM;
        const Money open = (payable - settled).abs();
        const QString voucherCurrency = m_host ? m_host->CurrencyRecord().DEVIZANEM.trimmed() : QStringLiteral("HUF");
        if (settledCurrency.trimmed() != voucherCurrency) {
            otherCurrency = true;
            // An original amount already entered is not overwritten, but the method still returns
            // true.
            if (l.DEVIZAOSZ2.isZero()) {
                l.DEVIZAOSZ2 = open;
                l.DEVIZANEM2 = settledCurrency;
            }
        } else {
            if (amount.isZero()) amount = open;
            l.DEVIZANEM = settledCurrency;
        }
        if (m_kind == ItemFrameKind::Bank) {
            TBizonylatTetelRecord first;
            ReadPostingLine(chosen.EV, chosen.NAPLOJEL, chosen.BIZONYSZAM, 1, first);
            // A payment clears the account on the opposite side: money coming in credits the
            // account that the voucher's first line debited, and money going out debits the one it
            // credited.
            if (incoming) l.KOVETEL = first.TARTOZIK;
            else l.TARTOZIK = first.KOVETEL;
        } else {
            // The first line of the original that posts a customer or supplier account.
            TKontirBuffer lines;
            lines.Load(chosen.EV, chosen.NAPLOJEL, chosen.BIZONYSZAM);
            for (const TBizonylatTetelRecord &o : lines.lines()) {
                const LineAccounts a = ReadLineAccounts(chosen.EV, o);
                const bool debitParty = a.debit.KONTJELLEG == KindCustomer || a.debit.KONTJELLEG == KindSupplier;
                const bool creditParty = a.credit.KONTJELLEG == KindCustomer || a.credit.KONTJELLEG == KindSupplier;
                // Lines without a party account are passed over, and the first one that has any
                // ends the search. If none has, the line's accounts stay unchanged.
                if (!debitParty && !creditParty) continue;
                if (debitParty) l.TARTOZIK = o.TARTOZIK;
                if (creditParty) l.KOVETEL = o.KOVETEL;
                break;
            }
        }
    }
    l.PARTNER = chosen.PARTNER;
    // A site means something only together with a partner, so it is 0 when the voucher has none.
    l.TELEPHELY = chosen.PARTNER.isEmpty() ? 0 : chosen.PART_TELEP;
    m_buffer->Put(index, l);
    return otherCurrency;
}

LineFault TKontirItemLogic::fault(int index, int message, ItemField field, const QString &detail) const
{
    return LineFault{index, message, detail, field};
}

// Incoming lines need the bank account on the debit side and outgoing ones on the credit side;
// that case passes without a question. For anything else the user may confirm, which marks the
// line with FUGGOTETEL 2 in the buffer. Silent never asks, so it returns the fault.
LineFault TKontirItemLogic::bankRule(int index, const LineAccounts &accounts, bool silent)
{
    const TBizonylatTetelRecord l = line(index);
    const bool debitBank = accounts.debit.KONTJELLEG == KindBank;
    const bool creditBank = accounts.credit.KONTJELLEG == KindBank;
    QString detail;
    ItemField field = ItemField::Debit;
    if (debitBank && creditBank) {
        detail = QStringLiteral("(A tartozik és a követel számla is BANK jellegű!)");
    } else if (creditBank) {
        if (!l.IRANY) return {};
        detail = QStringLiteral("(+ irányú tételhez a tartozik oldalon BANK jellegű számlaszám szükséges!)");
    } else if (debitBank) {
        if (l.IRANY) return {};
        detail = QStringLiteral("(- irányú tételhez a követel oldalon BANK jellegű számlaszám szükséges!)");
        field = ItemField::Credit;
    } else {
        detail = QStringLiteral("(Sem a tartozik, sem a követel számla nem BANK jellegű!)");
    }
    if (!silent && ShowMessageNo(2203, detail) == 6) {
        TBizonylatTetelRecord confirmed = l;
        confirmed.FUGGOTETEL = 2;
        m_buffer->Put(index, confirmed);
        return {};
    }
    // Answered No, or not asked when silent: a fault whose message was already shown.
    return fault(index, 2203, field, detail);
}

// Ends at the first fault, and may change the buffer on the way: lines without amounts are reset,
// and a confirmed bank question marks its line. Silent suppresses messages, not these resets.
LineFault TKontirItemLogic::CheckLines(bool silent)
{
    // Taken once before the loop: if StoreItem has already told the user of a missing rate, report
    // returns the 9102 fault without showing it again.
    const bool rateTold = m_rateNotice.TakeTold();
    if (m_buffer->Count() == 0) return fault(0, 0, ItemField::Amount);
    const bool partnerByJournal = m_host && m_host->JournalRecord().PART_KELL;
    const int year = m_host ? m_host->VoucherYear() : CurrentYear();
    auto report = [&](LineFault f) {
        if (!silent && !(f.message == 9102 && rateTold)) ShowMessageNo(f.message, f.detail);
        return f;
    };
    for (int i = 0; i < m_buffer->Count(); ++i) {
        TBizonylatTetelRecord l = line(i);
        // With all three amounts zero the whole line is reset, its accounts, text and partner
        // included, and then skipped. A buffer of only such lines therefore passes.
        if (l.FORINTOSSZ.isZero() && l.DEVIZAOSSZ.isZero() && l.DEVIZAOSZ2.isZero()) {
            m_buffer->Put(i, ClearedLine());
            m_forint.Clear(i);
            continue;
        }
        const QString debit = l.TARTOZIK.trimmed(), credit = l.KOVETEL.trimmed();
        if (debit.isEmpty() && credit.isEmpty() && l.FORINTOSSZ.isZero() && IsHufCode(l.DEVIZANEM)) continue;
        const LineAccounts accounts = ReadLineAccounts(year, l);
        const QString partner = l.PARTNER.trimmed();

        // A bank line's partner must match the referenced voucher even when it is empty; a
        // compensation line is compared only when it names a partner.
        if (m_kind != ItemFrameKind::General && (m_kind == ItemFrameKind::Bank || !partner.isEmpty())) {
            const QString refJournal = l.KAPCSNAPLO.trimmed(), refNumber = l.KAPCSBIZSZ.trimmed();
            // Only a complete reference is looked up: a year from 1980 to 2199 with both journal
            // and number given.
            if (l.KAPCSEV >= 1980 && l.KAPCSEV <= 2199 && !refJournal.isEmpty() && !refNumber.isEmpty()) {
                TBizonylatFejRecord ref;
                ReadVoucherHeader(l.KAPCSEV, refJournal, refNumber, ref);
                if (l.PARTNER.trimmed() != ref.PARTNER.trimmed() || l.TELEPHELY != ref.PART_TELEP)
                    return report(fault(i, 2047, ItemField::PartnerCode));
            }
        }
        if (m_kind != ItemFrameKind::General && partnerByJournal && partner.isEmpty())
            return report(fault(i, 2046, ItemField::PartnerCode));
        if (debit.isEmpty() && credit.isEmpty()) return report(fault(i, 6003, ItemField::Debit));
        LineFault f = CheckLineAccounts(l, accounts, m_host ? m_host->VoucherDate() : QDate::currentDate());
        // The partner's existence is checked before the accounts' (after the amount and the
        // cost bearer).
        const bool beforePartner = f.message == 9102 || f.message == 2041 || f.message == 6004;
        // A line with a zero amount and an unknown partner is refused with 2041, but one with an
        // unknown account and an unknown partner gets 2006 first.
        if (f.message != 0 && beforePartner) {
            f.line = i;
            return report(f);
        }
        if (!partner.isEmpty()) {
            QString name;
            GetPartnerName(partner, l.TELEPHELY, name);
            // A partner is taken as unknown when the name stays empty.
            if (name.isEmpty()) return report(fault(i, 2006, ItemField::PartnerCode));
        }
        if (f.message != 0) {
            f.line = i;
            return report(f);
        }
        if (accounts.partnerRequired() && partner.isEmpty())
            return report(fault(i, 2005, ItemField::PartnerCode, QStringLiteral("( A használt főkönyvi számlához kötelező partnert megadni! )")));
        if (m_kind == ItemFrameKind::Bank) {
            const LineFault rule = bankRule(i, accounts, silent);
            // Returned without report because bankRule has already shown its own message;
            // reporting it would show 2203 twice.
            if (rule.isFault()) return rule;
        }
    }
    return {};
}

// Warns when the referenced voucher would be overpaid, and returns true only then. With 1000
// payable, 700 settled elsewhere and 400 on lines of this panel the sum is 1100, and the message
// names an excess of 100. An incomplete reference returns false.
bool TKontirItemLogic::CheckReference(int index)
{
    const TBizonylatTetelRecord l = line(index);
    const int year = l.KAPCSEV;
    const QString journal = l.KAPCSNAPLO.trimmed().toUpper(), number = l.KAPCSBIZSZ.trimmed().toUpper();
    if (year == 0 || journal.isEmpty() || number.isEmpty()) return false;
    Money sum;
    QString currency;
    // The open voucher's own keys go along with the query because its lines are counted from the
    // buffer below, where they may already differ from what is stored.
    if (m_host)
        SumLinkedSettlements(year, journal, number, sum, currency, nullptr, m_host->HeaderYear(), m_host->HeaderJournal(),
                             m_host->HeaderNumber());
    else
        SumLinkedSettlements(year, journal, number, sum, currency, nullptr, 0, QString(), QString());
    for (const TBizonylatTetelRecord &other : m_buffer->lines())
        if (refersTo(other, year, journal, number)) sum += settlementShare(other);
    TBizonylatFejRecord header;
    ReadVoucherHeader(year, journal, number, header);
    // Amounts are compared only in the same currency, and a sum exactly equal to the payable is no
    // excess.
    if (currency.trimmed() != header.DEVIZANEM.trimmed() || sum <= header.FIZETENDO) return false;
    ShowMessageNo(2002, QStringLiteral("(%1)\nEllenőrizze a hivatkozott bizonylatot!")
                            .arg(FormatAmount(QStringLiteral(" Ft"), true, (sum - header.FIZETENDO).abs())));
    return true;
}

// Counts only the lines now in the buffer with this partner and site, incoming as plus and
// outgoing as minus; nothing is read from stored vouchers. A forint balance ends after the forint
// amount.
QString TKontirItemLogic::PartnerBalanceText(const QString &code, int site) const
{
    const QString c = code.trimmed();
    if (c.isEmpty()) return QString();
    Money forint, foreign, original;
    QString cur = QStringLiteral("HUF"), cur2 = QStringLiteral("HUF");
    for (const TBizonylatTetelRecord &l : m_buffer->lines()) {
        if (l.PARTNER.trimmed() != c || l.TELEPHELY != site) continue;
        const int sign = l.IRANY ? 1 : -1;
        forint += l.FORINTOSSZ * sign;
        foreign += l.DEVIZAOSSZ * sign;
        original += l.DEVIZAOSZ2 * sign;
        cur = l.DEVIZANEM.trimmed();
        cur2 = l.DEVIZANEM2.trimmed();
    }
    QString name;
    GetPartnerName(c, site, name);
    QString text = name.trimmed() + QStringLiteral(" : ") + FormatAmount(QStringLiteral(" Ft"), true, forint);
    if (IsHufCode(cur)) return text + u'.';
    text += QStringLiteral(" (") + FormatAmount(u' ' + cur, true, foreign);
    if (cur2 == cur) text += QStringLiteral("  |  ") + FormatAmount(u' ' + cur2, true, original);
    return text + QStringLiteral(").");
}

// What is still missing between the statement's movement and its lines; 0 means they agree.
// Opening 100 and closing 150 with 80 in and 30 out gives 50 - 80 + 30 = 0. In mode 0 the lines
// are left out.
Money TKontirItemLogic::BalanceDifference(const QVector<ShownItem> &shown) const
{
    if (!m_host) return Money();
    Money diff = m_host->ClosingBalance() - m_host->OpeningBalance();
    if (m_mode == 0) return diff;
    const bool huf = IsHufCode(m_host->StatementCurrency());
    // A typed amount is the statement's when the view shows the statement's currency.
    const bool viewIsStatements = huf != m_currencyView;
    for (int i = 0; i < m_buffer->Count(); ++i) {
        const TBizonylatTetelRecord l = m_buffer->Get(i);
        Money amount = huf ? l.FORINTOSSZ : l.DEVIZAOSSZ;
        bool incoming = l.IRANY;
        // Rows on screen may hold edits not yet stored. Their direction always replaces the
        // buffer's, their amount only when the view shows the statement's currency, as it would
        // otherwise mix two currencies.
        for (const ShownItem &s : shown) {
            if (s.line != i) continue;
            if (viewIsStatements) amount = s.amount;
            incoming = s.incoming;
        }
        if (incoming) diff -= amount;
        else diff += amount;
    }
    return diff;
}

// Debits count as plus and credits as minus, so a line with both accounts cancels out. The letter
// names the side that is short: 1000 debited against 600 credited gives K with 400. A balanced
// voucher gives an empty text.
QString TKontirItemLogic::RunningBalanceText() const
{
    Money sum;
    for (const TBizonylatTetelRecord &l : m_buffer->lines()) {
        const Money amount = m_currencyView ? l.DEVIZAOSSZ : l.FORINTOSSZ;
        if (!l.TARTOZIK.trimmed().isEmpty()) sum += amount;
        if (!l.KOVETEL.trimmed().isEmpty()) sum -= amount;
    }
    const QString cur = m_currencyView && m_host ? m_host->CurrencyRecord().DEVIZANEM.trimmed() : QStringLiteral("HUF");
    if (sum.isZero()) return QString();
    return (sum.isNegative() ? QStringLiteral("T  ") : QStringLiteral("K  ")) + FormatAmount(u' ' + cur, true, sum.abs());
}

} // namespace vouchers
