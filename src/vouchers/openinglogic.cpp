/*
 * Checks an opening voucher before it is stored and runs the panel that shows its posting lines a
 * few blocks at a time. The header checks stop at the first failure, having told it, and return
 * the field to go to; the last check before the store compares the posting totals and asks about
 * doubtful account kinds. The panel logic is a window over the shared line buffer: the top index
 * and the current block give the current line, and blocks are read from and written back to the
 * buffer by line index. A missing rate told while writing a block is remembered, so that the line
 * check does not tell it again.
 */
#include "vouchers/openinglogic.h"
#include "vouchers/voucherbasics.h"

#include "data/balances.h"
#include "data/evadatok.h"
#include "data/ledger.h"
#include "platform/dates.h"
#include "shell/conversions.h"
#include "shell/messages.h"
#include "vouchers/amountlogic.h"
#include "vouchers/entrycheckslogic.h"
#include "vouchers/entrydialogslogic.h"
#include "vouchers/vatlineslogic.h"

namespace vouchers {

namespace {

bool noDate(const QDate &d) { return !d.isValid() || mv::isNullDate(d); }


InvoiceCheck refuse(int message, InvoiceField field, const QString &detail = QString())
{
    ShowMessageNo(message, detail);
    return InvoiceCheck{message, field};
}


// The number, date and closed-month tests both opening dialogs begin with.
InvoiceCheck checkNumberAndDate(const TBizonylatFejRecord &h, int journalKind, InvoiceField dateField)
{
    // The number is measured without its outer blanks, so " 12 " counts as 2 characters and is
    // refused.
    if (h.BIZONYSZAM.trimmed().size() < 3) return refuse(2003, InvoiceField::Number);
    if (noDate(h.BIZONYKELT)) return refuse(2004, InvoiceField::VoucherDate);
    // The books of a closed month stay as they are: refused at store as well as warned about
    // when the date is left.
    if (const TMonthLockRefusal locked = PeriodLockRefusal(h, journalKind))
        return refuse(locked.message, dateField, locked.detail);
    return {};
}

} // namespace

// ---- store steps of the opening dialogs ------------------------------------------------------

bool MarkSelfAssessedAtStore(TBizonylatFejRecord &header, const TAFAKepBuffer &vatLines, TEvAdatok &rules, int year)
{
    // Without VAT lines the rules are not loaded and the header is given false, so the flag is
    // applied on either path.
    bool selfAssessed = false;
    if (vatLines.Count() > 0)
        selfAssessed = NetsByReturnSide(vatLines, LoadVatRowLists(rules, year, header.AFADATUM)).selfAssessed();
    return ApplySelfAssessedFlag(header, selfAssessed);
}

// Runs from header to lines: number and dates, partner given, partner known, at least one posting
// line, then the caller's line check. `lines` may be empty and returns true for a fault; that
// fault comes back with message 0, as nothing is told here.
InvoiceCheck CheckItemisedOpeningHeader(const TBizonylat &voucher, const LineCheck &lines)
{
    const TBizonylatFejRecord &h = voucher.header();
    if (InvoiceCheck c = checkNumberAndDate(h, 6, InvoiceField::Fulfilment); !c.passed()) return c;
    const QString partner = h.PARTNER.trimmed();
    if (partner.isEmpty()) return refuse(2005, InvoiceField::PartnerName);
    QString name;
    GetPartnerName(partner, h.PART_TELEP, name);
    if (name.isEmpty())
        return refuse(2006, InvoiceField::PartnerCode, QStringLiteral("( Partner : %1  <> \"%2\" )").arg(partner, name));
    if (voucher.postingLines().Count() == 0) return refuse(2007, InvoiceField::Postings);
    if (lines && lines(false)) return InvoiceCheck{0, InvoiceField::Postings};
    return {};
}

void CollectGeneralOpeningHeader(TBizonylatFejRecord &header)
{
    // Trimming comes before the cut, so leading blanks do not use up the room of the field.
    header.NAPLOJEL = header.NAPLOJEL.trimmed().left(3);
    header.BIZONYSZAM = header.BIZONYSZAM.trimmed().left(15);
    header.SZAMLASZAM = header.SZAMLASZAM.trimmed().left(25);
    // This dialog works with one date: fulfilment, VAT and payment dates all take the voucher
    // date, overwriting what they held.
    header.TELJESKELT = header.AFADATUM = header.FIZETHATAR = header.BIZONYKELT;
}

InvoiceCheck CheckGeneralOpeningHeader(const TBizonylat &voucher, int journalKind, const LineCheck &lines)
{
    if (InvoiceCheck c = checkNumberAndDate(voucher.header(), journalKind, InvoiceField::VoucherDate); !c.passed()) return c;
    if (lines && lines(false)) return InvoiceCheck{0, InvoiceField::Postings};
    return {};
}

bool CheckOpeningBeforeStore(OpeningDialog dialog, const TKontirBuffer &postings, Money vatNet, int year)
{
    // An itemised opening may have no postings and then skips the totals; a general one must have
    // them. Debit 1000 against credit 900 is refused with 6005, and zero on both sides with 2029.
    if (dialog == OpeningDialog::General || postings.Count() > 0) {
        const DebitCredit s = PostingSides(postings);
        if (s.debit.isZero() && s.credit.isZero()) {
            ShowMessageNo(2029);
            return false;
        }
        if (s.debit != s.credit) {
            ShowMessageNo(6005, QStringLiteral("( Tartozik összeg= %1\n      Követel összeg= %2").arg(FtText(s.debit), FtText(s.credit)));
            return false;
        }
    }
    bool customer = false, supplier = false, vatOpening = false;
    TMemSzamlaTukor chart(year, true);
    for (const TBizonylatTetelRecord &l : postings.lines()) {
        for (const QString &account : {l.TARTOZIK, l.KOVETEL}) {
            // A fresh record for each account, so that one account's kind cannot carry over to the
            // next.
            TSzamlaTukorRecord rec;
            chart.FindAccount(account, year, rec);
            customer = customer || rec.KONTJELLEG == 1;
            supplier = supplier || rec.KONTJELLEG == 2;
            vatOpening = vatOpening || (rec.KONTJELLEG >= 5 && rec.KONTJELLEG <= 7);
        }
    }
    // The two questions are independent: an answer of 6 to the first goes on to the second, any
    // other answer stops the store. A supplier account (kind 2) together with one of kind 5 asks
    // 2081, and in an itemised opening whose VAT net is zero 2082 follows.
    if ((customer || supplier) && vatOpening && ShowMessageNo(2081) != 6) return false;
    if (dialog == OpeningDialog::Itemised && supplier && vatNet.isZero() && ShowMessageNo(2082) != 6) return false;
    return true;
}

// ---- the four-block posting panel -------------------------------------------------------------

TKontirNyitoLogic::TKontirNyitoLogic(TKontirBuffer *buffer, TKontirFrameHost *host, int mode)
    : m_buffer(buffer), m_host(host), m_mode(mode)
{
    while (m_buffer->Count() < Blocks) m_buffer->Add(EmptyVoucherLine());
}

OpeningBlock TKontirNyitoLogic::LineToBlock(int index) const
{
    const TBizonylatTetelRecord l = line(index);
    OpeningBlock b;
    // The view decides which amount the block shows; BlockToLine must run under the same view, or
    // the figure would land in the other amount.
    b.amount = m_currencyView ? l.DEVIZAOSSZ : l.FORINTOSSZ;
    b.rate = l.ARFOLYAM;
    b.currency = l.DEVIZANEM;
    b.debit = l.TARTOZIK;
    b.credit = l.KOVETEL;
    b.costBearer = l.KTSGVISELO;
    b.text = l.SZOVEG;
    b.partner = l.PARTNER;
    b.site = l.TELEPHELY;
    b.pending = l.FUGGOTETEL != 0;
    return b;
}

// Starts from the stored line, so what the block does not carry, such as the amount of the other
// view, survives. False only when the exchange rate is missing, and even then the line is stored.
// In mode 0 or for an index outside the buffer nothing is written and the result is true.
bool TKontirNyitoLogic::BlockToLine(int index, const OpeningBlock &b)
{
    if (m_mode == 0 || index < 0 || index >= m_buffer->Count()) return true;
    TBizonylatTetelRecord l = line(index);
    const TNaploRecord journal = m_host ? m_host->JournalRecord() : TNaploRecord();
    l.EV = int16_t(m_host ? m_host->VoucherYear() : CurrentYear());
    l.NAPLOJEL = journal.NAPLOJEL;
    l.TARTOZIK = b.debit.trimmed().left(8);
    l.KOVETEL = b.credit.trimmed().left(8);
    (m_currencyView ? l.DEVIZAOSSZ : l.FORINTOSSZ) = b.amount;
    l.DEVIZANEM = b.currency.trimmed().toUpper().left(3);
    l.ARFOLYAM = b.rate;
    l.SZOVEG = b.text.trimmed().left(50);
    l.KTSGVISELO = b.costBearer.trimmed().left(20);
    l.PARTNER = b.partner.trimmed().left(15);
    // Bounded before the cast: 300 would wrap to 44 in a byte, here it becomes 99.
    l.TELEPHELY = uint8_t(qBound(0, b.site, 99));
    l.FUGGOTETEL = b.pending ? 1 : 0;
    bool rated = true;
    // Forint is worked out only while it is zero; an amount already there is kept. A rate of
    // exactly 1 is not converted.
    if (l.FORINTOSSZ.isZero() && !l.DEVIZAOSSZ.isZero() && l.ARFOLYAM != Money::fromInt(1) && !IsHufCode(l.DEVIZANEM)) {
        // The line's own rate converts; the currency's rate record of the voucher date gives
        // the unit the rate refers to.
        const QDate date = m_host ? m_host->VoucherDate() : QDate();
        TDevizaRecord rate;
        Money forint;
        if (!RequireExchangeRate(l.DEVIZANEM, rate, journal.DEVIZAMOD, date)) {
            m_rateNotice.Tell(MissingRateDetail(l.DEVIZANEM, date));
            rated = false;
        } else if (ConvertToForint(l.DEVIZAOSSZ, l.ARFOLYAM, rate.MENNYISEG, &forint)) {
            l.FORINTOSSZ = forint;
        }
    }
    if (l.DEVIZANEM.isEmpty()) l.DEVIZANEM = QStringLiteral("HUF");
    // A forint line carries one amount throughout: 500 forint gives 500 in the currency amount
    // and, below, in the second one.
    if (l.DEVIZANEM == u"HUF") l.DEVIZAOSSZ = l.FORINTOSSZ;
    // The second pair must follow the first: CheckLines looks at this amount too before it takes a
    // line as having none.
    l.DEVIZAOSZ2 = l.DEVIZAOSSZ;
    l.DEVIZANEM2 = l.DEVIZANEM;
    m_buffer->Put(index, l);
    return rated;
}

// Text, partner and cost bearer do not count: a line holding only these is still empty. In mode 0
// each line passes as empty, which also keeps InsertRow from working.
bool TKontirNyitoLogic::IsLineEmpty(int index) const
{
    if (m_mode == 0) return true;
    const TBizonylatTetelRecord l = line(index);
    return l.FUGGOTETEL == 0 && l.TARTOZIK.trimmed().isEmpty() && l.KOVETEL.trimmed().isEmpty() && l.FORINTOSSZ.isZero()
           && l.DEVIZAOSSZ.isZero();
}

void TKontirNyitoLogic::MoveBlock(int delta)
{
    const int count = m_buffer->Count();
    // The helper moves the top index and current block itself, and returns true when a further
    // line is needed at the end.
    if (MoveRowWindow(m_topIndex, m_currentBlock, Blocks, delta, count, IsLineEmpty(count - 1)))
        m_buffer->Add(EmptyVoucherLine());
}

int TKontirNyitoLogic::FocusLine(int index)
{
    index = qBound(0, index, m_buffer->Count() - 1);
    // Each move from an edge block scrolls the window by one line.
    while (index < m_topIndex) {
        m_currentBlock = 1;
        MoveBlock(-1);
    }
    // Scrolls until the line stands above the last block, keeping the next line in sight. With
    // four blocks, top 0 and index 5, the top goes to 3 and the line to block 3.
    while (index >= m_topIndex + Blocks - 1) {
        const int before = m_topIndex;
        m_currentBlock = Blocks;
        MoveBlock(+1);
        // The window may refuse to move at the end of the buffer; without this the loop would not
        // end, and the line then stays in the last block.
        if (m_topIndex == before) break;
    }
    m_currentBlock = qBound(1, index - m_topIndex + 1, Blocks);
    return m_currentBlock;
}

bool TKontirNyitoLogic::InsertRow(bool clone)
{
    const int current = CurrentLine();
    // A new line is refused while the current one is empty, so empty lines do not pile up.
    if (m_mode == 0 || IsLineEmpty(current)) return false;
    TBizonylatTetelRecord l = EmptyVoucherLine();
    if (clone) {
        l = line(current);
        // A copy keeps accounts, texts and partner but no amount, in any of the three places, so
        // it cannot change the totals unnoticed.
        l.FORINTOSSZ = l.DEVIZAOSSZ = l.DEVIZAOSZ2 = Money();
    }
    m_buffer->Insert(l, current);
    FocusLine(current + 1);
    return true;
}

// Empties the line in place: the count stays and the lines below do not move up, so the window
// needs no adjusting. Only a line with an amount asks first; accounts or text alone are cleared
// without a question.
bool TKontirNyitoLogic::DeleteRow()
{
    if (m_mode == 0) return false;
    const TBizonylatTetelRecord l = line(CurrentLine());
    if (!l.FORINTOSSZ.isZero() || !l.DEVIZAOSSZ.isZero()) {
        const QString what = QStringLiteral("%1 / %2   %3   %4")
                                 .arg(l.TARTOZIK.trimmed(), l.KOVETEL.trimmed(), FtText(l.FORINTOSSZ), l.SZOVEG.trimmed())
                                 .trimmed();
        if (AskYesNo(QStringLiteral("A sor tartalma törlődik:\n%1\nTörli?").arg(what), AskDefaultNo,
                     QStringLiteral("Sor tartalmának törlése"))
            != 6)
            return false;
    }
    m_buffer->Put(CurrentLine(), EmptyVoucherLine());
    return true;
}

void TKontirNyitoLogic::ApplyEconomicEvent(const QList<TGKodSorRecord> &templateLines)
{
    if (m_mode != 0 && !templateLines.isEmpty()) ApplyEconomicEventLines(*m_buffer, CurrentLine(), templateLines);
}

// Returns the first fault and makes its line current, even when `silent`; the lines after it are
// not looked at. A default LineFault means none was found.
LineFault TKontirNyitoLogic::CheckLines(bool silent)
{
    const bool rateTold = m_rateNotice.TakeTold();
    const int year = m_host ? m_host->VoucherYear() : CurrentYear();
    for (int i = 0; i < m_buffer->Count(); ++i) {
        const TBizonylatTetelRecord l = line(i);
        // A line without any amount is wiped, even if accounts or text were filled in, so a check
        // can change the buffer.
        if (l.FORINTOSSZ.isZero() && l.DEVIZAOSSZ.isZero() && l.DEVIZAOSZ2.isZero()) {
            m_buffer->Put(i, EmptyVoucherLine());
            continue;
        }
        const bool hasAccount = !l.TARTOZIK.trimmed().isEmpty() || !l.KOVETEL.trimmed().isEmpty();
        if (!hasAccount && l.FORINTOSSZ.isZero()) continue;
        LineFault f;
        if (!hasAccount) {
            f = LineFault{i, 6003, QString(), ItemField::Debit};
        } else {
            const LineAccounts accounts = ReadLineAccounts(year, l);
            f = CheckLineAccounts(l, accounts, m_host ? m_host->VoucherDate() : QDate());
            f.line = i;
            const QString partner = l.PARTNER.trimmed();
            // An unknown partner is told after the amount and cost bearer, before the accounts.
            if ((f.message == 0 || f.message == 6007 || f.message == 6008) && !partner.isEmpty()) {
                QString name;
                GetPartnerName(partner, l.TELEPHELY, name);
                if (name.isEmpty()) f = LineFault{i, 2006, QString(), ItemField::PartnerCode};
            }
            if (f.message == 0 && accounts.partnerRequired() && partner.isEmpty())
                f = LineFault{i, 2005, QStringLiteral("( A használt főkönyvi számlához kötelező partnert megadni! )"),
                              ItemField::PartnerCode};
        }
        if (f.message == 0) continue;
        // 9102 stays untold when BlockToLine has already told the missing rate, but it is still
        // returned as the fault.
        if (!silent && !(f.message == 9102 && rateTold)) ShowMessageNo(f.message, f.detail);
        FocusLine(i);
        return f;
    }
    return {};
}

} // namespace vouchers
