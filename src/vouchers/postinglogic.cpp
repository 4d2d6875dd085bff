/*
 * Turns rows entered in the single-line posting panel into posting lines, proposes such lines from
 * the VAT lines, and totals them by account kind. The panel logic works on a buffer owned by its
 * dialog and asks the host for the journal, rate, year, partner and offers. A row passes through
 * StoreRow, which converts currency amounts, and CheckLines looks at the whole buffer before a
 * store. m_forint keeps one entry for each buffer line, so an insert, clear or append in the
 * buffer is repeated there.
 */
#include "vouchers/postinglogic.h"
#include "vouchers/voucherbasics.h"

#include "data/balances.h"
#include "data/evadatok.h"
#include "shell/conversions.h"
#include "shell/messages.h"
#include "vouchers/invoicelogic.h"
#include "vouchers/vatlineslogic.h"

namespace vouchers {

namespace {

// Looks at accounts and the two main amounts only. A line holding just a text or a cost bearer is
// blank here and can be overwritten by a proposal, while IsLineBlank counts a cost bearer as use.
bool blankForProposal(const TBizonylatTetelRecord &l)
{
    return l.TARTOZIK.trimmed().isEmpty() && l.KOVETEL.trimmed().isEmpty() && l.FORINTOSSZ.isZero() && l.DEVIZAOSSZ.isZero();
}

} // namespace

// Books each line twice, its debit account with plus and its credit account with minus. A line of
// 1000 from an ordinary account (credit) to the cash desk (debit) gives cash +1000 and other
// -1000. Kind 5 has its sign turned, so 270 credited to payable VAT and 270 debited to deductible
// VAT both raise vat by 270.
PostedAmounts PostedTotals(const TKontirBuffer &lines, int year)
{
    PostedAmounts t;
    TMemSzamlaTukor chart(year, true);
    auto add = [&](const QString &account, Money amount, int sign) {
        // A one-sided line counts only on the side that has an account.
        if (account.trimmed().isEmpty()) return;
        TSzamlaTukorRecord rec;
        chart.FindAccount(account, year, rec);
        switch (rec.KONTJELLEG) {
        case 3: t.cash += amount * sign; break;
        case 5: t.vat -= amount * sign; break;
        case 6: t.vat += amount * sign; break;
        default: t.other += amount * sign; break;
        }
    };
    for (const TBizonylatTetelRecord &l : lines.lines()) {
        add(l.TARTOZIK, l.FORINTOSSZ, 1);
        add(l.KOVETEL, l.FORINTOSSZ, -1);
    }
    return t;
}

Money RemainingNetAmount(const TKontirBuffer &lines, int year, Money vatNet)
{
    // Without a net the answer is known, so the chart need not be loaded.
    if (vatNet.isZero()) return Money();
    // The signs are dropped because the direction of the voucher decides them: a net of 1000 with
    // other at -600 leaves 400.
    return (vatNet.abs() - PostedTotals(lines, year).other.abs()).abs();
}

QString DefaultLineText(const TBizonylatFejRecord &header)
{
    // The outer trim removes the three separating spaces when one of the notes is empty.
    return (header.MEGJEGYZ[0].trimmed() + QStringLiteral("   ") + header.MEGJEGYZ[1].trimmed()).trimmed().left(50);
}

// Walks back from the end over blank lines and stops below the last used one. With used, blank,
// used, blank, blank the line goes to index 3; the gap at index 1 is left alone, which keeps
// proposed lines in their order.
bool PlaceProposedLine(TKontirBuffer &lines, const TBizonylatTetelRecord &line)
{
    if (line.FORINTOSSZ.isZero()) return false;
    int at = lines.Count();
    while (at > 0 && blankForProposal(lines.Get(at - 1))) --at;
    if (at < lines.Count()) lines.Put(at, line);
    else lines.Add(line);
    return true;
}

bool ProposeCashPostings(const TAFAKepBuffer &vatLines, TKontirBuffer &postings, TBizonylatFejRecord &header,
                         const TNaploRecord &journal, TEvAdatok &rules, int year, const QDate &vatDate, bool *headerChanged)
{
    // Cash in books on TETEL4, TETEL5 and the VAT template; cash out on TETEL1-3. The journal's
    // currency, foreign VAT parts in whole units.
    const bool in = header.IRANY;
    // The templates are pointers into the caller's journal record, which has to stay alive until
    // ProposeVatPostings returns.
    VatProposalTemplates t;
    t.net[0] = &journal.SABLON[in ? 4 : 1];
    t.net[1] = &journal.SABLON[in ? 5 : 2];
    t.vat = &journal.SABLON[in ? 0 : 3];
    t.selfAssessedNet = &journal.SABLON[1];
    t.vatSummed = journal.AFAOSSZES;
    t.currency = journal.DEVIZANEM;
    t.foreignWholeUnits = true;
    return ProposeVatPostings(vatLines, postings, header, t, rules, year, vatDate, headerChanged);
}

// ---- TKontirKepLogic --------------------------------------------------------------------------

TKontirKepLogic::TKontirKepLogic(TKontirBuffer *buffer, TKontirKepHost *host, int mode, bool asksProposals)
    : m_buffer(buffer), m_host(host), m_mode(mode), m_proposalPending(asksProposals)
{
    while (m_buffer->Count() < 5) m_buffer->Add(EmptyVoucherLine());
    // Collected after the padding, so the follower starts with as many entries as the buffer has
    // lines.
    QVector<Money> foreign;
    for (const TBizonylatTetelRecord &l : m_buffer->lines()) {
        foreign.append(l.DEVIZAOSSZ);
        // Lines already there (a voucher being edited, or a new one back after a refused
        // store or cloned) were proposed or typed once: proposing again would book them twice.
        if (!l.FORINTOSSZ.isZero() || !l.TARTOZIK.trimmed().isEmpty() || !l.KOVETEL.trimmed().isEmpty() || !l.DEVIZAOSSZ.isZero())
            m_proposalPending = false;
    }
    m_forint.Reset(foreign);
}

void TKontirKepLogic::KeepForints()
{
    QVector<Money> foreign;
    for (const TBizonylatTetelRecord &l : m_buffer->lines()) foreign.append(l.DEVIZAOSSZ);
    m_forint.Reset(foreign);
}

// The text is not tested: a line with nothing but a text is blank, so MoveRow may offer it an
// amount and InsertRow does nothing on it.
bool TKontirKepLogic::IsLineBlank(int index) const
{
    const TBizonylatTetelRecord l = line(index);
    return l.TARTOZIK.trimmed().isEmpty() && l.KOVETEL.trimmed().isEmpty() && l.KTSGVISELO.trimmed().isEmpty()
           && l.KAPCSNAPLO.trimmed().isEmpty() && l.KAPCSBIZSZ.trimmed().isEmpty() && l.FORINTOSSZ.isZero()
           && l.DEVIZAOSSZ.isZero() && l.KAPCSEV == 0;
}

// The host's answer becomes the new flag: true means nothing was placed and the next row entered
// asks again, false ends the asking.
void TKontirKepLogic::RowEntered()
{
    if (m_proposalPending && m_host) m_proposalPending = m_host->ProposePostings();
}

bool TKontirKepLogic::StoreRow(int index, TBizonylatTetelRecord row, bool amountTyped)
{
    // View mode reports success, so the caller sees no missing rate.
    if (m_mode == 0 || index < 0) return true;
    const TNaploRecord journal = m_host ? m_host->JournalRecord() : TNaploRecord();
    const TDevizaRecord rate = m_host ? m_host->CurrencyRecord() : TDevizaRecord();
    row.EV = int16_t(m_host ? m_host->VoucherYear() : CurrentYear());
    row.NAPLOJEL = journal.NAPLOJEL;
    for (QString *text : {&row.TARTOZIK, &row.KOVETEL, &row.SZOVEG, &row.KTSGVISELO, &row.KAPCSNAPLO, &row.KAPCSBIZSZ})
        *text = text->trimmed();
    row.DEVIZANEM = rate.DEVIZANEM.trimmed().isEmpty() ? QStringLiteral("HUF") : rate.DEVIZANEM.trimmed();
    if (amountTyped && !m_currencyView) m_forint.MarkTyped(index);
    // The held line must be read before Put replaces it, since the follower compares the new row
    // with what was stored.
    const TBizonylatTetelRecord held = line(index);
    m_forint.Adopt(index, held.DEVIZAOSSZ, held.FORINTOSSZ);
    bool rated = true;
    if (m_forint.NeedsConversion(index, row.DEVIZAOSSZ, row.FORINTOSSZ)) {
        // This panel takes the selling rate for "+" lines: the other way round from the item
        // panels. A forint line converts at 1: an amount the currency sub-dialog put there.
        const bool huf = row.DEVIZANEM == u"HUF";
        const Money r = huf ? Money::fromInt(1) : RateByMode(rate, journal.DEVIZAMOD, !row.IRANY);
        Money forint;
        if (!r.isZero() && ConvertToForint(row.DEVIZAOSSZ, r, huf ? 1 : rate.MENNYISEG, &forint)) {
            row.FORINTOSSZ = forint;
            m_forint.NoteConverted(index, row.DEVIZAOSSZ);
        } else {
            rated = false;
            // A typed forint amount survives a missing rate; a converted one is dropped, as it
            // would belong to another rate or amount.
            if (!m_forint.IsTyped(index)) row.FORINTOSSZ = Money();
        }
    }
    // Runs after the conversion, so on a forint line the forint amount wins: 500 changed to 700
    // gives 700 in both fields.
    if (row.DEVIZANEM == u"HUF") row.DEVIZAOSSZ = row.FORINTOSSZ;
    // A second currency that is already complete is kept; only a missing one is filled from the
    // first.
    if (row.DEVIZANEM2.trimmed().isEmpty() || row.DEVIZAOSZ2.isZero()) {
        row.DEVIZAOSZ2 = row.DEVIZAOSSZ;
        row.DEVIZANEM2 = row.DEVIZANEM;
    }
    m_buffer->Put(index, row);
    m_forint.Saw(index, row.FORINTOSSZ);
    return rated;
}

void TKontirKepLogic::MoveRow(int delta)
{
    if (delta == 0) return;
    const int count = m_buffer->Count();
    if (MoveRowWindow(m_topLine, m_currentRow, 5, delta, count, IsLineBlank(count - 1))) {
        m_buffer->Add(EmptyVoucherLine());
        m_forint.Resize(m_buffer->Count());
    }
    const int current = CurrentLine();
    if (m_mode != 0 && m_host && IsLineBlank(current)) {
        const Money offered = m_host->RemainingNetAmount();
        const TBizonylatTetelRecord above = line(current - 1);
        // Asking for an account on the line above keeps the same remainder from being offered on
        // one blank line after another. The first line has none above and needs no such test.
        if (!offered.isZero() && (current == 0 || !above.TARTOZIK.trimmed().isEmpty() || !above.KOVETEL.trimmed().isEmpty())) {
            TBizonylatTetelRecord l = line(current);
            l.FORINTOSSZ = offered;
            m_buffer->Put(current, l);
        }
    }
}

bool TKontirKepLogic::InsertRow(bool clone)
{
    if (m_mode == 0) return false;
    const int at = CurrentLine();
    if (IsLineBlank(at)) return false;
    TBizonylatTetelRecord added = EmptyVoucherLine();
    if (clone) {
        added = line(at);
        added.FORINTOSSZ = added.DEVIZAOSSZ = added.DEVIZAOSZ2 = Money();
    }
    // The new line takes the current index and the old one moves down, so the current row now
    // stands on the new line.
    m_buffer->Insert(added, at);
    m_forint.Insert(at);
    return true;
}

void TKontirKepLogic::DeleteRow()
{
    if (m_mode == 0) return;
    m_buffer->Put(CurrentLine(), EmptyVoucherLine());
    m_forint.Clear(CurrentLine());
}

void TKontirKepLogic::AccountLeft(int index)
{
    TBizonylatTetelRecord l = line(index);
    const bool hasAccount = !l.TARTOZIK.trimmed().isEmpty() || !l.KOVETEL.trimmed().isEmpty();
    const Money amount = m_currencyView ? l.DEVIZAOSSZ : l.FORINTOSSZ;
    // Only a positive amount in the view being shown brings the default text; a text already there
    // is never replaced.
    if (!hasAccount || amount <= Money() || !l.SZOVEG.trimmed().isEmpty() || !m_host) return;
    l.SZOVEG = m_host->DefaultLineText().left(50);
    m_buffer->Put(index, l);
}

LineFault TKontirKepLogic::CheckLines(bool silent)
{
    if (m_buffer->Count() == 0) return LineFault{0, 0, QString(), ItemField::Amount};
    const int year = m_host ? m_host->VoucherYear() : CurrentYear();
    for (int i = 0; i < m_buffer->Count(); ++i) {
        const TBizonylatTetelRecord l = line(i);
        // Cleared lines stay in place, so the line number in a fault still fits the panel.
        // Accounts and text without any amount are lost here.
        if (l.FORINTOSSZ.isZero() && l.DEVIZAOSSZ.isZero() && l.DEVIZAOSZ2.isZero()) {
            m_buffer->Put(i, EmptyVoucherLine());
            m_forint.Clear(i);
            continue;
        }
        const bool noAccount = l.TARTOZIK.trimmed().isEmpty() && l.KOVETEL.trimmed().isEmpty();
        if (noAccount && l.FORINTOSSZ.isZero() && l.DEVIZAOSSZ.isZero()) continue;
        LineFault f;
        if (noAccount) {
            f = LineFault{i, 6003, QString(), ItemField::Debit};
        } else {
            const LineAccounts accounts = ReadLineAccounts(year, l);
            // The day the voucher's rate was sought for: the rate record names it, also one that
            // stands for a rate nobody gave.
            f = CheckLineAccounts(l, accounts, m_host ? m_host->CurrencyRecord().DATUM : QDate());
            f.line = i;
            // The partner is asked for only when the accounts have passed, so an account fault is
            // reported first.
            if (f.message == 0 && accounts.partnerRequired() && !(m_host && m_host->HasPartner()))
                f = LineFault{i, 2005, QStringLiteral("( A használt főkönyvi számlához kötelező partnert megadni! )"), ItemField::Debit};
        }
        if (f.message == 0) continue;
        if (!silent) ShowMessageNo(f.message, f.detail);
        // The first fault ends the check; lines after it are neither checked nor cleared.
        return f;
    }
    return {};
}

} // namespace vouchers
