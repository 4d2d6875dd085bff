/*
 * Prints the collected analytics by walking partners, under them their vouchers and, in the
 * itemised mode, the settlements of each voucher. At each level the row is chosen with SetRecNo
 * and the table handed to the printer as MemoryTable before PrintDetail, so those three steps must
 * keep their order. Headings, rules and totals are built here as printer command lines and go out
 * through put, with page-break checks ahead of the blocks. The second half is independent of
 * printing: column tables describe what each list type offers, and the default layouts and column
 * definitions are derived from them.
 */
#include "reports/analyticsbody.h"

#include "reports/columntexts.h"
#include "reports/listkinds.h"
#include "printing/memtable.h"
#include "shell/conversions.h"

#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace reports {

namespace {

// Looks a column up by name; the value read from it later is that of the table's current row.
// shown and total allow for a missing column, the other callers dereference the result at once, so
// the columns they name must exist in the table.
TTolvarMemoryFieldData *field(TTolvarMemoryDataTable &t, const char *name)
{
    return t.FieldDataByName(QString::fromLatin1(name));
}

// Judges the current row, so SetRecNo must come first. A table without the visibility column hides
// nothing.
bool shown(TTolvarMemoryDataTable &t)
{
    TTolvarMemoryFieldData *f = field(t, "MEGJELENITHETO");
    return !f || f->GetAsBoolean();
}

// The column's total, or a zero amount when the table has no such column.
Money total(TTolvarMemoryDataTable &t, const char *name)
{
    TTolvarMemoryFieldData *f = field(t, name);
    return f ? f->GetCurrencyTotal() : Money();
}

} // namespace

TAnalyticsBody::TAnalyticsBody(TListaData &data, TListPrinter &printer, TListBodyPrinter &pages)
    : m_data(data), m_printer(printer), m_pages(pages)
{
    // The layout columns that receive the totals. The order is fixed: 0 to 2 are forint debit,
    // credit and balance, 3 to 5 the same in currency. The loops over six amounts rely on it, both
    // for pairing with their source columns and for the test i >= 3 that marks a currency amount.
    // The voucher list (type 2) names its columns differently from the other types.
    if (data.VSZAnalitika.TIPUS == 2)
        m_sums = {"S_SUMHUFT", "S_SUMHUFK", "S_SUMHUFE", "S_SUMDEVT", "S_SUMDEVK", "S_SUMDEVE"};
    else
        m_sums = {"S_HUFT", "S_HUFK", "S_HUFE", "S_DEVT", "S_DEVK", "S_DEVE"};
}

void TAnalyticsBody::put(const QStringList &lines)
{
    // Empty entries are dropped, so the text helpers can answer an empty string for an amount that
    // is not to be printed and callers need not test for it.
    QStringList out;
    for (const QString &l : lines)
        if (!l.isEmpty()) out << l;
    m_printer.ResolveLines(out, {});
}

void TAnalyticsBody::rule(int width)
{
    // The right end of the line depends on the page layout. In graphic mode the position moves 5
    // before and 5 after the line, 10 in all; otherwise it stays where it was. With layout 4 and
    // width 3 the line command is "line=20;#YPOS#;2949;#YPOS#;3".
    const int end = m_data.PageLayout == 4 ? 2949 : 2079;
    QStringList lines;
    if (m_printer.GraphicMode) lines << QStringLiteral("#YPOS#=+5");
    lines << QStringLiteral("line=20;#YPOS#;%1;#YPOS#;%2").arg(end).arg(width);
    if (m_printer.GraphicMode) lines << QStringLiteral("#YPOS#=+5");
    put(lines);
}

QString TAnalyticsBody::columnText(const QString &column, const QString &text) const
{
    // The column is found by its field name in the current list format, so a total follows its
    // column when the layout is rearranged.
    return ColumnText(m_data.ListFormat, m_data.ListFormat.ColumnIndex(column), text);
}

// Shows the sign of a balance by the column it stands in, not by a minus: -500 with S_HUFT as
// positive and S_HUFK as negative prints 500 under S_HUFK. Zero goes to the positive column.
// Forint callers pass QString(), which is a present value and so is not suppressed like a missing
// currency.
QString TAnalyticsBody::signedText(Money value, const QString &positive, const QString &negative,
                                   const std::optional<QString> &currency) const
{
    // A currency balance over rows of two currencies is no amount: it is left out.
    if (!currency) return QString();
    return value.isNegative() ? columnText(negative, CurrencyTotalText(value.abs(), currency))
                              : columnText(positive, CurrencyTotalText(value, currency));
}

void TAnalyticsBody::partnerHeading(TTolvarMemoryDataTable &p)
{
    // Everything is read from the current row of p. The texts share one #YPOS#, so they stand on
    // one line until the closing step moves the position by 40.
    const QString code = field(p, "PARTNERKOD")->GetAsString();
    QStringList lines;
    if (m_printer.GraphicMode) lines << QStringLiteral("#YPOS#=+5");
    lines << QStringLiteral("setfont=Times New Roman;10;Bold");
    // The row without a partner code collects the vouchers that have no partner; it gets a fixed
    // title and none of the partner fields are read.
    if (code.isEmpty()) {
        lines << QStringLiteral("text=40;#YPOS#;Left;Partner nélküli tételek");
    } else {
        const QString site = field(p, "TELEPHELY")->GetAsString();
        const QString name = field(p, "PARTNERNEV")->GetAsString();
        // This kind also prints ADOSZAM after the code, which pushes site and name from 400 and
        // 540 to 600 and 740.
        if (m_data.ListKind == KindSubcontractorAnalytics) {
            lines << QStringLiteral("text=40;#YPOS#;Left;") + code
                  << QStringLiteral("text=300;#YPOS#;Left;") + field(p, "ADOSZAM")->GetAsString()
                  << QStringLiteral("text=600;#YPOS#;Left; /TH: ") + site
                  << QStringLiteral("text=740;#YPOS#;Left;") + name;
        } else {
            lines << QStringLiteral("text=40;#YPOS#;Left;") + code << QStringLiteral("text=400;#YPOS#;Left; /TH: ") + site
                  << QStringLiteral("text=540;#YPOS#;Left;") + name;
        }
        // Each part brings its own separator, so a missing one leaves no stray mark: zip 1234,
        // town Pécs and street "Fő u. 1" give "1234. Pécs, Fő u. 1", without the zip "Pécs, Fő u.
        // 1". When all three are empty no address line is added.
        QString address;
        const QString zip = field(p, "SZEKIRSZ")->GetAsString().trimmed();
        const QString town = field(p, "SZEKVAROS")->GetAsString().trimmed();
        if (!zip.isEmpty()) address += zip + QStringLiteral(". ");
        if (!town.isEmpty()) address += town + QStringLiteral(", ");
        address += field(p, "SZEKCIM")->GetAsString().trimmed();
        if (!address.isEmpty()) lines << QStringLiteral("text=1120;#YPOS#;Left;") + address;
    }
    lines << QStringLiteral("#YPOS#=+40");
    put(lines);
}

void TAnalyticsBody::Print()
{
    // The rows come from memory tables here, so the printer's query source is switched off before
    // anything is printed.
    m_printer.Query = nullptr;
    m_printer.UseQuery = false;
    const TVSZAnalitikaParameter &p = m_data.VSZAnalitika;
    // Aging mode collects its tables during printing, one for each overdue group, and does not use
    // Table. Without the Collect callback the list falls back to the table collected beforehand.
    if (m_data.ListKind == KindPartnerAnalytics && p.MORATORIUMOS && Collect) {
        for (int pass = 1; pass <= 3 && !cancelled(); ++pass) {
            std::unique_ptr<TTolvarMemoryDataTable> partners = Collect(pass);
            // A pass that yields no table leaves out its section together with the heading.
            if (!partners) continue;
            m_pages.BreakPageBelow(2650, 1780, true);
            // Passes count from 1 and the array from 0: pass 2 prints MORATORIUM2, limits[1], in
            // its heading.
            const int limits[3] = {p.MORATORIUM1, p.MORATORIUM2, p.MORATORIUM3};
            // The middle of the rule drawn by rule(), which starts at 20: (20 + end) / 2 is the
            // same as end / 2 + 10. Integer division gives 1484 for layout 4 and 1049 otherwise.
            const int centre = (m_data.PageLayout == 4 ? 2949 : 2079) / 2 + 10;
            put({QStringLiteral("#YPOS#=+30"), QStringLiteral("setfont=Times New Roman;10;Bold"),
                 QStringLiteral("text=%1;#YPOS#;Center;%2 napon túli esedékességű, kiegyenlítetlen bizonylatok. "
                                "Viszonyítási dátum: %3")
                     .arg(centre)
                     .arg(limits[pass - 1])
                     .arg(FormatDateWithSeparator(u'.', QStringLiteral("yyyy/ mm/ dd"), p.MORATORIUMDATUM)),
                 QStringLiteral("#YPOS#=+70")});
            m_pages.BreakPageBelow(2710, 1840, true);
            customerSupplierPass(*partners, pass);
            // The pass's table is freed at the end of this iteration, so the printer must not keep
            // pointing to it. The pass itself clears the pointer only when it reaches the list
            // total, not when it is cancelled.
            m_printer.MemoryTable = nullptr;
        }
    } else if (Table) {
        // Pass 0 turns off the overdue group filter.
        if (m_data.ListKind == KindSubcontractorAnalytics) subcontractorPass(*Table);
        else customerSupplierPass(*Table, 0);
    }
    // Covers the passes that were cancelled and returned with one of their tables still set.
    m_printer.MemoryTable = nullptr;
    m_pages.NewPage(true);
}

// ---- Kind 14 ----------------------------------------------------------------------------------

void TAnalyticsBody::customerSupplierPass(TTolvarMemoryDataTable &partners, int pass)
{
    // In mode 3 each partner is a single detail line of the partner table; in the other modes
    // customerSupplierPartner prints its vouchers. The totals after the loop are shared by all
    // modes.
    const int mode = m_data.VSZAnalitika.TIPUS;
    // The row number cannot tell whether this is the first partner printed, since rows may be
    // filtered out before it; the flag keeps the break check between printed partners only.
    bool anyPrinted = false;
    for (int row = 0; row < partners.RowCount() && !cancelled(); ++row) {
        partners.SetRecNo(row);
        // Only the partners shown, and in an overdue section those with vouchers of its group.
        if (!shown(partners)) continue;
        // The field is a bit set of the groups the partner has vouchers in: passes 1, 2 and 3 test
        // the values 1, 2 and 4. A partner with 5 is printed in the first and third sections and
        // skipped in the second.
        if (pass > 0 && !(field(partners, "MORATORIUMCSOPORT")->GetAsInteger() & (1 << (pass - 1)))) continue;
        if (anyPrinted) m_pages.BreakPageBelow(2720, 1860, true);
        anyPrinted = true;
        // Set after the break check above, so that it records the page on which the partner really
        // begins.
        m_pages.State.recordStartPage = m_pages.State.page;
        if (mode == 3) {
            m_printer.MemoryTable = &partners;
            m_printer.PrintDetail();
        } else {
            customerSupplierPartner(partners);
        }
        ++m_pages.State.recordsOnPage;
    }
    // A cancelled list gets no total, because the total would cover partners that were not
    // printed.
    if (cancelled()) return;

    // The list total.
    m_pages.BreakPageBelow(2620, 1760, true);
    rule(3);
    // Empty when the rows do not share one currency; the currency totals are then left out, and
    // *currency may be read only after that test.
    const std::optional<QString> currency = TableCurrency(partners);
    QStringList lines{QStringLiteral("setfont=Times New Roman;10;Normal"), QStringLiteral("text=40;#YPOS#;Left;Összesen:"),
                      QStringLiteral("setfont=Times New Roman;10;Bold")};
    // Source columns of the partner table, in the order of m_sums.
    const char *amounts[6] = {"HUFT", "HUFK", "HUFE", "DEVT", "DEVK", "DEVE"};
    for (int i = 0; i < 6; ++i) {
        if (i >= 3 && !currency) continue;
        lines << columnText(m_sums[i], FormatAmount(i >= 3 ? CurrencySuffix(*currency) : QString(), true, total(partners, amounts[i])));
    }
    // The layout of type 1 offers no balance column, so the balance takes a line of its own under
    // debit or credit. It is debit minus credit for every account kind: 300 debit and 500 credit
    // give -200, printed as 200 under credit.
    if (mode == 1) {
        lines << QStringLiteral("#YPOS#=+40") << QStringLiteral("setfont=Times New Roman;10;Normal")
              << QStringLiteral("text=40;#YPOS#;Left;Egyenleg:") << QStringLiteral("setfont=Times New Roman;10;Bold")
              << signedText(total(partners, "HUFT") - total(partners, "HUFK"), m_sums[0], m_sums[1], QString())
              << signedText(total(partners, "DEVT") - total(partners, "DEVK"), m_sums[3], m_sums[4], currency);
    }
    // The part of the total without a partner.
    for (int row = 0; row < partners.RowCount(); ++row) {
        // Moves the current row of the partner table again; the totals above have already been
        // turned into text. The visibility and group tests repeat those of the printing loop, so
        // the line appears only when the row belonged to this section.
        partners.SetRecNo(row);
        if (!field(partners, "PARTNERKOD")->GetAsString().isEmpty() || !shown(partners)) continue;
        if (pass > 0 && !(field(partners, "MORATORIUMCSOPORT")->GetAsInteger() & (1 << (pass - 1)))) continue;
        TTolvarMemoryDataTable *vouchers = partners.DetailTableByName(QStringLiteral("BIZONYLATOK"));
        if (!vouchers) break;
        // Taken from these vouchers alone: they may share one currency and show currency sums even
        // when the whole list does not.
        const std::optional<QString> own = TableCurrency(*vouchers);
        lines << QStringLiteral("#YPOS#=+40") << QStringLiteral("setfont=Times New Roman;10;Normal")
              << QStringLiteral("text=40;#YPOS#;Left;Ebből partner nélküli bizonylatok:");
        const char *sums[6] = {"SUMHUFT", "SUMHUFK", "SUMHUFE", "SUMDEVT", "SUMDEVK", "SUMDEVE"};
        for (int i = 0; i < 6; ++i) {
            if (i >= 3 && !own) continue;
            lines << columnText(m_sums[i], FormatAmount(i >= 3 ? CurrencySuffix(*own) : QString(), true, total(*vouchers, sums[i])));
        }
        // The first matching row is the only one used.
        break;
    }
    lines << QStringLiteral("#YPOS#=+%1").arg(m_printer.GraphicMode ? 50 : 40);
    m_printer.MemoryTable = nullptr;
    put(lines);
}

void TAnalyticsBody::customerSupplierPartner(TTolvarMemoryDataTable &partners)
{
    // Prints one partner from the current row: heading, vouchers, then the partner's total. Mode 1
    // adds to each voucher its settlements and a total with balance; the other mode that gets here
    // prints one line per voucher.
    const int mode = m_data.VSZAnalitika.TIPUS;
    // The collection writes the account kind into the parameters, so this is meaningful only after
    // the table has been collected.
    const bool supplier = m_data.VSZAnalitika.SZAMLAJELLEG == 2;
    m_pages.BreakPageBelow(2640, 1780, true);
    partnerHeading(partners);
    TTolvarMemoryDataTable *vouchers = partners.DetailTableByName(QStringLiteral("BIZONYLATOK"));
    // Without a voucher table the partner consists of its heading alone, with no total.
    if (!vouchers) return;
    for (int v = 0; v < vouchers->RowCount() && !cancelled(); ++v) {
        vouchers->SetRecNo(v);
        if (!shown(*vouchers)) continue;
        m_printer.MemoryTable = vouchers;
        if (mode != 1) {
            m_printer.PrintDetail();
            m_pages.BreakPageBelow(2680, 1820, true);
            continue;
        }
        // The limits here are lower than those after a printed line, which leaves more room for
        // the start of an invoice.
        m_pages.BreakPageBelow(2600, 1740, true);
        m_printer.PrintDetail();
        m_pages.BreakPageBelow(2680, 1820, true);
        // The detail table belongs to the voucher row selected above. It replaces the vouchers as
        // the printer's table only while its own lines are printed.
        if (TTolvarMemoryDataTable *settlements = vouchers->DetailTableByName(QStringLiteral("KIEGYENLITESEK"))) {
            m_printer.MemoryTable = settlements;
            for (int s = 0; s < settlements->RowCount() && !cancelled(); ++s) {
                settlements->SetRecNo(s);
                m_printer.PrintDetail();
                m_pages.BreakPageBelow(2680, 1820, true);
            }
        }
        // Back to the voucher table before the invoice's totals, which are read from the voucher
        // row.
        m_printer.MemoryTable = vouchers;
        // The invoice's totals and balance; its currency when its settlements share it.
        const QString currency = field(*vouchers, "DEVEGYSEGES")->GetAsBoolean()
                                     ? field(*vouchers, "DEVIZANEM")->GetAsString().trimmed() : QString();
        // When false, no currency amount is printed and the currency text above stays unused.
        const bool withForeign = field(*vouchers, "DEVEGYSEGES")->GetAsBoolean();
        auto amount = [&](const char *name) { return field(*vouchers, name)->GetAsCurrency(); };
        QStringList lines;
        if (m_printer.GraphicMode) lines << QStringLiteral("#YPOS#=+2");
        // Draws the sum lines over the debit and credit columns only; indexes 2 and 5 are the
        // balances, which this mode's layout does not offer.
        for (int i : {0, 1, 3, 4}) lines << ColumnRule(m_data.ListFormat, m_sums[i]);
        if (m_printer.GraphicMode) lines << QStringLiteral("#YPOS#=+2");
        lines << QStringLiteral("setfont=Times New Roman;10;Normal") << QStringLiteral("text=40;#YPOS#;Left;Számla összesen:")
              << columnText(m_sums[0], FormatAmount(QString(), true, amount("SUMHUFT")))
              << columnText(m_sums[1], FormatAmount(QString(), true, amount("SUMHUFK")));
        if (withForeign)
            lines << columnText(m_sums[3], FormatAmount(CurrencySuffix(currency), true, amount("SUMDEVT")))
                  << columnText(m_sums[4], FormatAmount(CurrencySuffix(currency), true, amount("SUMDEVK")));
        lines << QStringLiteral("#YPOS#=+40") << QStringLiteral("text=40;#YPOS#;Left;Számla egyenlege:");
        // A supplier's balance is owed by us: the credit side when it is zero or above.
        const QString &up = supplier ? m_sums[1] : m_sums[0];
        // The two sides swap for a supplier because its SUMHUFE is credit minus debit. With 1000
        // credit and 400 debit the balance is +600 and goes to the credit column; a customer with
        // 1000 debit and 400 credit also has +600, and it goes to the debit column.
        const QString &down = supplier ? m_sums[0] : m_sums[1];
        const QString &devUp = supplier ? m_sums[4] : m_sums[3];
        const QString &devDown = supplier ? m_sums[3] : m_sums[4];
        lines << signedText(amount("SUMHUFE"), up, down, QString());
        if (withForeign) lines << signedText(amount("SUMDEVE"), devUp, devDown, currency);
        lines << QStringLiteral("#YPOS#=+%1").arg(m_printer.GraphicMode ? 60 : 40);
        put(lines);
    }

    // The partner's total.
    m_pages.BreakPageBelow(2600, 1740, true);
    rule();
    // Tested over all vouchers of the partner: each invoice may have shown its own currency above
    // and the partner still have no common one.
    const std::optional<QString> currency = TableCurrency(*vouchers);
    QStringList lines{QStringLiteral("setfont=Times New Roman;10;Normal"), QStringLiteral("text=40;#YPOS#;Left;Partner összesen:")};
    const char *sums[6] = {"SUMHUFT", "SUMHUFK", "SUMHUFE", "SUMDEVT", "SUMDEVK", "SUMDEVE"};
    for (int i = 0; i < 6; ++i) {
        if (i >= 3 && !currency) continue;
        lines << columnText(m_sums[i], FormatAmount(i >= 3 ? CurrencySuffix(*currency) : QString(), true, total(*vouchers, sums[i])));
    }
    // Computed as debit minus credit, so no swap for suppliers is needed here: 400 debit and 1000
    // credit give -600, printed as 600 under credit, the same side as on the invoice line.
    if (mode == 1) {
        lines << QStringLiteral("#YPOS#=+40") << QStringLiteral("text=40;#YPOS#;Left;Partner egyenleg:")
              << signedText(total(*vouchers, "SUMHUFT") - total(*vouchers, "SUMHUFK"), m_sums[0], m_sums[1], QString())
              << signedText(total(*vouchers, "SUMDEVT") - total(*vouchers, "SUMDEVK"), m_sums[3], m_sums[4], currency);
    }
    lines << QStringLiteral("#YPOS#=+%1").arg(m_printer.GraphicMode ? 60 : 80);
    m_printer.MemoryTable = nullptr;
    put(lines);
}

// ---- Kind 19 ----------------------------------------------------------------------------------

void TAnalyticsBody::subcontractorPass(TTolvarMemoryDataTable &partners)
{
    // The two arrays run in parallel. Each name is both the source column of the totals and, with
    // S_ in front, the layout column they are printed in.
    static const char *forint[4] = {"NETTO", "BRUTTO", "KIEGYENLITETT", "EGYENLEG"};
    static const char *foreign[4] = {"DEVNETTO", "DEVBRUTTO", "DEVKIEGYENLITETT", "DEVEGYENLEG"};
    // Serves the partner totals. The list total does not use it, because its currency has to be
    // worked out from the voucher tables of all partners.
    auto totals = [&](TTolvarMemoryDataTable &t, QStringList &lines) {
        const std::optional<QString> currency = TableCurrency(t);
        for (int i = 0; i < 4; ++i) {
            lines << columnText(QStringLiteral("S_") + QString::fromLatin1(forint[i]),
                                FormatAmount(QString(), true, total(t, forint[i])));
            if (currency)
                lines << columnText(QStringLiteral("S_") + QString::fromLatin1(foreign[i]),
                                    FormatAmount(CurrencySuffix(*currency), true, total(t, foreign[i])));
        }
    };
    for (int row = 0; row < partners.RowCount() && !cancelled(); ++row) {
        partners.SetRecNo(row);
        // No row is filtered out in this kind, so the row number is enough to recognise the first
        // partner.
        if (row > 0) m_pages.BreakPageBelow(2720, 1860, true);
        m_pages.State.recordStartPage = m_pages.State.page;
        m_pages.BreakPageBelow(2640, 1780, true);
        partnerHeading(partners);
        TTolvarMemoryDataTable *vouchers = partners.DetailTableByName(QStringLiteral("BIZONYLATOK"));
        // Such a partner gets its heading only and is not counted in recordsOnPage.
        if (!vouchers) continue;
        m_printer.MemoryTable = vouchers;
        for (int v = 0; v < vouchers->RowCount() && !cancelled(); ++v) {
            vouchers->SetRecNo(v);
            m_pages.BreakPageBelow(2600, 1740, true);
            m_printer.PrintDetail();
            m_pages.BreakPageBelow(2680, 1820, true);
        }
        m_pages.BreakPageBelow(2600, 1740, true);
        rule();
        QStringList lines{QStringLiteral("setfont=Times New Roman;10;Normal"),
                          QStringLiteral("text=40;#YPOS#;Left;Partner összesen:")};
        totals(*vouchers, lines);
        lines << QStringLiteral("#YPOS#=+%1").arg(m_printer.GraphicMode ? 60 : 80);
        // The totals are finished texts that belong to no voucher row, so the table is detached
        // first.
        m_printer.MemoryTable = nullptr;
        put(lines);
        ++m_pages.State.recordsOnPage;
    }
    // As in the other kind, a cancelled list ends without a total.
    if (cancelled()) return;
    m_pages.BreakPageBelow(2620, 1760, true);
    rule(3);
    QStringList lines{QStringLiteral("setfont=Times New Roman;10;Normal"), QStringLiteral("text=40;#YPOS#;Left;Összesen:"),
                      QStringLiteral("setfont=Times New Roman;10;Bold")};
    // The list's currency: one only when every partner's vouchers share it.
    TCurrencyTotal listCurrency;
    // Stops as soon as a second currency has turned up, since later partners cannot bring back a
    // common one.
    for (int row = 0; row < partners.RowCount() && listCurrency.Single(); ++row) {
        partners.SetRecNo(row);
        TTolvarMemoryDataTable *vouchers = partners.DetailTableByName(QStringLiteral("BIZONYLATOK"));
        // Only the currency matters here, hence the zero amount. Partners with EUR, EUR and USD
        // vouchers leave no common currency, and the currency totals below are omitted.
        listCurrency.Add(Money(), vouchers ? TableCurrency(*vouchers) : std::nullopt);
    }
    const std::optional<QString> currency = listCurrency.Currency();
    for (int i = 0; i < 4; ++i) {
        lines << columnText(QStringLiteral("S_") + QString::fromLatin1(forint[i]),
                            FormatAmount(QString(), true, total(partners, forint[i])));
        if (currency)
            lines << columnText(QStringLiteral("S_") + QString::fromLatin1(foreign[i]),
                                CurrencyTotalText(total(partners, foreign[i]), currency));
    }
    lines << QStringLiteral("#YPOS#=+%1").arg(m_printer.GraphicMode ? 50 : 40);
    put(lines);
}

// ---- Default layouts --------------------------------------------------------------------------

namespace {

// One column on offer. The texts are string literals: field names are plain Latin-1, captions hold
// accented letters and must be read as UTF-8.
struct OfferedColumn {
    // Identifies the column within its list type and is not its position: SZAMLASZAM is 16 in both
    // voucher tables, though it stands fourth in one and first in the other. Reordering rows must
    // leave these numbers with their fields.
    int fieldNo;
    const char *field;
    const char *caption;
    int width;
    bool right;
    // Whether the column is in the default layout; a hidden one is still listed in the column
    // definition.
    bool visible;
};

// Every column a list type offers, in the designer's order, with the ones shown at first.
std::span<const OfferedColumn> offeredColumns(int kind, int type, bool letters)
{
    // Type 1, vouchers with their settlements: debit and credit columns but no balance, which the
    // body prints on separate lines.
    static const OfferedColumn items[] = {
        {1, "EV", "Év", 7, false, true}, {2, "NAPLOJEL", "Napló", 9, false, true},
        {3, "BIZONYSZAM", "Bizonylatszám", 20, false, true}, {15, "SZAMLASZAM", "Eredeti biz.sz.", 22, false, true},
        {4, "S_TELJESKELT", "Teljesítés", 16, false, true}, {5, "S_FIZETHATAR", "Fiz.határidő", 16, false, true},
        {6, "S_KIEGYDATUM", "Kiegyenlítés", 16, false, true}, {7, "TELJESKELT", "Teljesítés d.", 19, false, false},
        {8, "FIZETHATAR", "Fiz.határidő d.", 19, false, false}, {9, "KIEGYDATUM", "Kiegy.d.", 19, false, false},
        {10, "S_HUFT", "Tartozik összeg (Ft.)", 34, true, true}, {11, "S_HUFK", "Követel összeg (Ft.)", 34, true, true},
        {12, "S_DEVT", "Tartozik dev.össz.", 34, true, false}, {13, "S_DEVK", "Követel dev.össz.", 34, true, false},
        {14, "TULIKIEGYDATUM", "Időszakon túli kiegy.", 34, true, false}, {16, "MEGJEGYZES", "Megjegyzés", 50, false, false}};
    // The voucher list, used for each type other than 1 and 3. Its sums carry the S_SUM names that
    // the constructor picks for type 2.
    static const OfferedColumn vouchers[] = {
        {1, "EV", "Év", 7, false, true}, {2, "NAPLOJEL", "Napló", 9, false, true},
        {3, "BIZONYSZAM", "Bizonylatszám", 25, false, true}, {16, "SZAMLASZAM", "Eredeti biz.szám", 25, false, false},
        {4, "S_TELJESKELT", "Teljesítés", 16, false, true}, {5, "S_FIZETHATAR", "Fiz.hat.idő", 16, false, true},
        {6, "TELJESKELT", "Teljesítés d.", 19, false, false}, {7, "FIZETHATAR", "Fiz.határidő", 19, false, false},
        {8, "S_SUMHUFT", "Tartozik összeg (Ft.)", 34, true, true}, {9, "S_SUMHUFK", "Követel összeg (Ft.)", 34, true, true},
        {10, "S_SUMHUFE", "Egyenleg összeg (Ft.)", 34, true, true}, {11, "S_SUMDEVT", "Tartozik dev.össz.", 34, true, false},
        {12, "S_SUMDEVK", "Követel dev.össz.", 34, true, false}, {13, "S_SUMDEVE", "Egyenleg.dev.össz.", 34, true, false},
        {14, "KIEGYDATUM", "Kiegyenlítés", 19, false, false}, {15, "TULIKIEGYDATUM", "Időszakon túli kiegy.", 34, true, false},
        {17, "MEGJEGYZES", "Megjegyzés", 50, false, false}};
    // Type 3, one line per partner, with the partner's own data and its totals.
    static const OfferedColumn partners[] = {
        {1, "PARTNERNEV", "Név", 45, false, true}, {2, "PARTNERKOD", "Partnerkód", 30, false, true},
        {3, "TELEPHELY", "TH", 7, false, true}, {4, "SZEKIRSZ", "Székh.irsz.", 17, false, false},
        {5, "SZEKVAROS", "Székh.város", 22, false, false}, {6, "SZEKCIM", "Székh.cím", 34, false, false},
        {7, "TELEPIRSZ", "Teleph.irsz.", 17, false, false}, {8, "TELEPVAROS", "Teleph.város", 22, false, false},
        {9, "TELEPCIM", "Teleph.cím", 34, false, false}, {10, "TELEFON1", "Telefon1", 34, false, false},
        {11, "TELEFON2", "Telefon2", 34, false, false}, {12, "S_HUFT", "Tartozik összeg (Ft.)", 34, true, true},
        {13, "S_HUFK", "Követel összeg (Ft.)", 34, true, true}, {14, "S_HUFE", "Egyenleg összeg (Ft.)", 34, true, true},
        {15, "S_DEVT", "Tartozik dev.össz.", 34, true, false}, {16, "S_DEVK", "Követel dev.össz.", 34, true, false},
        {17, "S_DEVE", "Egyenleg.dev.össz.", 34, true, false}};
    // The letters' voucher balances: the original number, due date and the three forint sums.
    static const OfferedColumn letterVouchers[] = {
        {16, "SZAMLASZAM", "Bizonylatszám", 25, false, true}, {5, "S_FIZETHATAR", "Fiz.hat.idő", 15, false, true},
        {8, "S_SUMHUFT", "Tartozás", 25, true, true}, {9, "S_SUMHUFK", "Kiegyenlítés", 25, true, true},
        {10, "S_SUMHUFE", "Egyenleg", 25, true, true}, {1, "EV", "Év", 7, false, false},
        {2, "NAPLOJEL", "Napló", 9, false, false}, {3, "BIZONYSZAM", "Bizonylatszám", 25, false, false},
        {4, "S_TELJESKELT", "Teljesítés", 25, false, false}, {6, "TELJESKELT", "Teljesítés d.", 19, false, false},
        {7, "FIZETHATAR", "Fiz.határidő", 19, false, false}, {11, "S_SUMDEVT", "Tartozik dev.össz.", 34, true, false},
        {12, "S_SUMDEVK", "Követel dev.össz.", 34, true, false}, {13, "S_SUMDEVE", "Egyenleg.dev.össz.", 34, true, false},
        {14, "KIEGYDATUM", "Kiegyenlítés", 25, false, false}, {15, "TULIKIEGYDATUM", "Időszakon túli kiegy.", 34, true, false}};
    static const OfferedColumn subcontractor[] = {
        {1, "EV", "Év", 7, false, false}, {2, "NAPLOJEL", "Napló", 9, false, false},
        {3, "BIZONYSZAM", "Bizonylatszám", 20, false, true}, {4, "SZAMLASZAM", "Eredeti biz.sz.", 22, false, true},
        {5, "S_TELJESKELT", "Teljesítés", 16, false, true}, {6, "S_FIZETHATAR", "Fiz.határidő", 16, false, false},
        {7, "S_KIEGYDATUM", "Kiegyenlítés", 16, false, false}, {8, "TELJESKELT", "Teljesítés d.", 19, false, false},
        {9, "FIZETHATAR", "Fiz.határidő d.", 19, false, false}, {10, "KIEGYDATUM", "Kiegy.d.", 19, false, false},
        {11, "S_NETTO", "Nettó összeg (Ft.)", 31, true, true}, {12, "S_BRUTTO", "Teljes összeg (Ft.)", 31, true, true},
        {13, "S_KIEGYENLITETT", "Kiegyenlített (Ft.)", 31, true, true}, {14, "S_EGYENLEG", "Egyenleg (Ft.)", 31, true, true},
        {15, "S_DEVNETTO", "Nettó dev.össz.", 31, true, false}, {16, "S_DEVBRUTTO", "Teljes dev.össz.", 31, true, false},
        {17, "S_DEVKIEGYENLITETT", "Kiegyenlített dev.össz.", 31, true, false},
        {18, "S_DEVEGYENLEG", "Egyenleg dev.össz.", 31, true, false}, {19, "MEGJEGYZES", "Megjegyzés", 50, false, false}};
    // The kind is tested first, so for subcontractors type and letters have no effect. The letters
    // variant matters only for the voucher list. The arrays are static, so the returned span stays
    // valid.
    if (kind == KindSubcontractorAnalytics) return subcontractor;
    if (type == 1) return items;
    if (type == 3) return partners;
    // The two arrays differ in length and so in type; the explicit spans give the conditional a
    // common type.
    return letters ? std::span<const OfferedColumn>(letterVouchers) : std::span<const OfferedColumn>(vouchers);
}

} // namespace

// Describes every offered column, hidden ones included, one line each, and closes with the
// LAPHELYZET line. The first line of type 1 reads FIELDNO="1" FIELD="EV" CAPTION="Év" WIDTH="7"
// ALIGN="0" LINE="1" VISIBLE="1".
QStringList AnalyticsColumnDefinition(int kind, int type, bool letters)
{
    QStringList lines;
    // A quote inside a value is doubled so that it does not end the value: a"b becomes "a""b".
    const auto quoted = [](const QString &v) { return u'"' + QString(v).replace(u'"', QStringLiteral("\"\"")) + u'"'; };
    // All six values go into a single arg call, which replaces them in one step, so a percent sign
    // with a digit in a caption would not be taken for a placeholder.
    for (const OfferedColumn &o : offeredColumns(kind, type, letters))
        lines << QStringLiteral("FIELDNO=%1 FIELD=%2 CAPTION=%3 WIDTH=%4 ALIGN=%5 LINE=\"1\" VISIBLE=%6")
                     .arg(quoted(QString::number(o.fieldNo)), quoted(QString::fromLatin1(o.field)),
                          quoted(QString::fromUtf8(o.caption)), quoted(QString::number(o.width)),
                          quoted(o.right ? QStringLiteral("1") : QStringLiteral("0")),
                          quoted(o.visible ? QStringLiteral("1") : QStringLiteral("0")));
    lines << QStringLiteral("LAPHELYZET=\"0\"");
    return lines;
}

// Built from the same tables as the column definition, keeping their order but only the columns
// visible at first. The letters' voucher list thus starts with five columns, numbered 16, 5, 8, 9
// and 10.
TListaFormatum AnalyticsDefaultFormat(int kind, int type, bool letters)
{
    TListaFormatum f;
    f.Orientation = 0;
    for (const OfferedColumn &o : offeredColumns(kind, type, letters)) {
        if (!o.visible) continue;
        TListaOszlop c;
        c.FieldNo = o.fieldNo;
        c.FieldName = QString::fromLatin1(o.field);
        c.Caption = QString::fromUtf8(o.caption);
        c.Width = o.width;
        c.Align = o.right ? TListaOszlop::AlignRight : TListaOszlop::AlignLeft;
        f.Columns << c;
    }
    return f;
}

// Pairs each forint column with its currency counterpart, forint first. The choice by kind and
// type follows offeredColumns, and the names must match the fields there; type 1 has no balance
// pair because it offers no balance column.
QList<std::pair<QString, QString>> CurrencyColumnPairs(int kind, int type)
{
    using Pairs = std::vector<std::pair<const char *, const char *>>;
    const Pairs pairs = kind == KindSubcontractorAnalytics
                            ? Pairs{{"S_BRUTTO", "S_DEVBRUTTO"}, {"S_NETTO", "S_DEVNETTO"},
                                    {"S_KIEGYENLITETT", "S_DEVKIEGYENLITETT"}, {"S_EGYENLEG", "S_DEVEGYENLEG"}}
                        : type == 1 ? Pairs{{"S_HUFT", "S_DEVT"}, {"S_HUFK", "S_DEVK"}}
                        : type == 3 ? Pairs{{"S_HUFT", "S_DEVT"}, {"S_HUFK", "S_DEVK"}, {"S_HUFE", "S_DEVE"}}
                                    : Pairs{{"S_SUMHUFT", "S_SUMDEVT"}, {"S_SUMHUFK", "S_SUMDEVK"}, {"S_SUMHUFE", "S_SUMDEVE"}};
    QList<std::pair<QString, QString>> out;
    for (const auto &[forint, currency] : pairs) out.append({QString::fromLatin1(forint), QString::fromLatin1(currency)});
    return out;
}

// True only for a layout that has a DEV column and no HUF column. One HUF column decides at once:
// S_DEVT alone gives true, S_DEVT with S_HUFT false, and a layout with neither, or with no
// columns, also false.
bool IsCurrencyLayout(const TListaFormatum &f)
{
    bool currency = false;
    for (const TListaOszlop &c : f.Columns) {
        if (c.FieldName.contains(QStringLiteral("DEV"))) currency = true;
        else if (c.FieldName.contains(QStringLiteral("HUF"))) return false;
    }
    return currency;
}

} // namespace reports
