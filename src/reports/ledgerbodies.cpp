// The bodies of the ledger card, the journal list and the cost-bearer analytics: one group
// per account, journal or cost bearer from the collected table, its heading, its lines through
// the template's detail band, its total and balance. Headings, totals and rules are blocks of
// page lines printed in place of the detail band; the pages break here, between rows.
#include "reports/bodyprinter.h"

#include "reports/columntexts.h"
#include "reports/listkinds.h"
#include "printing/memtable.h"
#include "shell/conversions.h"

namespace reports {

namespace {

const QString Bold = QStringLiteral("setfont=Times New Roman;10;Bold");
const QString Normal = QStringLiteral("setfont=Times New Roman;10;Normal");
// The font of the lines themselves, as the templates of these lists set it before their detail
// band: every block of the body's own ends on it, so a bold heading or total never carries
// over into the lines that follow.
const QString LineFont = QStringLiteral("setfont=Times New Roman;9;Normal");

// The text is filled in last, so a percent sign in an account or partner name is not taken for a
// place marker. #YPOS# stays in the line, which is why blocks can move down with "#YPOS#=+40"
// between texts.
QString textAt(int x, const QString &text) { return QStringLiteral("text=%1;#YPOS#;Left;%2").arg(x).arg(text); }

// Walks the collected table with t and prints one group per row. Each group begins with
// beginRecord, which resets the printer; block then prints headings and totals, and printLines
// sends the detail table's rows through the template's band. The cursor of t stays on the group's
// row until the group is finished, so a heading can be built again after a page break in the
// middle of its lines. Page and record counters live in b.State, shared with the body printer.
class LedgerBody {
public:
    // Keeps references only, so the body printer, data, printer and table must outlive the object;
    // ledgerBody uses it as a temporary within one statement.
    LedgerBody(TListBodyPrinter &body, const TListaData &data, TListPrinter &printer, TTolvarMemoryDataTable &table)
        : b(body), d(data), p(printer), t(table), f(data.ListFormat)
    {
    }

    // A list kind other than these three prints nothing. The printer's table pointer is cleared at
    // the end so that it does not go on pointing at a detail table of the last group.
    void run()
    {
        switch (d.ListKind) {
        case KindLedgerCard: cards(); break;
        case KindJournal: journals(); break;
        case KindCostBearerAnalytics: costBearers(); break;
        default: break;
        }
        p.MemoryTable = nullptr;
    }

private:
    bool graphic() const { return p.GraphicMode; }
    // Layout 4 is the wide page: rules reach x 2949 instead of 2079, and the vertical limits are
    // smaller, for example 1860 instead of 2730.
    bool landscape() const { return d.PageLayout == 4; }
    // A position exactly on the limit still fits: with the portrait limit 2730, a break comes at
    // 2731, not at 2730.
    bool beyond(int portrait, int landscapeLimit) const { return p.PagePosition() > (landscape() ? landscapeLimit : portrait); }
    // Does not tell whether it broke the page. A caller that has to repeat a heading on the new
    // page tests beyond itself, as journals does.
    void breakBeyond(int portrait, int landscapeLimit)
    {
        if (beyond(portrait, landscapeLimit)) b.NewPage(true);
    }
    // The callback is optional; without one the run is never cancelled.
    bool cancelled() const { return b.Cancelled && b.Cancelled(); }
    // Spans the page from x 20 at the current height. The grand total of the cost bearers asks for
    // width 2, the group totals keep 1.
    QString rule(int width = 1) const
    {
        return QStringLiteral("line=20;#YPOS#;%1;#YPOS#;%2").arg(landscape() ? 2949 : 2079).arg(width);
    }
    QString continuation() const
    {
        return QStringLiteral("text=%1;#YPOS#;Right;(folytatás az előző oldalról)").arg(landscape() ? 2949 : 2079);
    }
    bool hasColumn(const char *name) const { return f.ColumnIndex(QString::fromLatin1(name)) >= 0; }

    // Prints `lines` in place of the detail band.
    void block(const QStringList &lines)
    {
        // The table pointer and the template's band are both put back, because block is also
        // called from the afterRow step of printLines, whose next PrintDetail needs them again.
        // Outside printLines the saved pointer is null after beginRecord, and stays so.
        TTolvarMemoryDataTable *source = p.MemoryTable;
        p.MemoryTable = nullptr;
        const QStringList saved = p.DetailBand;
        p.DetailBand = lines;
        p.DetailBand << LineFont;
        p.PrintDetail();
        p.DetailBand = saved;
        p.MemoryTable = source;
    }
    // An amount under the list-format column `column`; nothing when the column is missing.
    void under(QStringList &lines, const char *column, Money amount, const QString &suffix = QString()) const
    {
        const QString text = ColumnText(f, f.ColumnIndex(QString::fromLatin1(column)), FormatAmount(suffix, true, amount));
        if (!text.isEmpty()) lines << text;
    }
    // A balance once: zero or positive under the debit column, else its absolute value under the credit column.
    void balance(QStringList &lines, const char *debit, const char *credit, Money amount, const QString &suffix = QString()) const
    {
        // With debits of 300 and credits of 500 the amount is -200, so 200 is printed under the
        // credit column. Zero counts as a debit balance and is printed too.
        if (amount >= Money()) under(lines, debit, amount, suffix);
        else under(lines, credit, Money() - amount, suffix);
    }
    // A formatted total of the table's current row under the list-format column of its field.
    void fieldText(QStringList &lines, TTolvarMemoryDataTable &table, const char *field) const
    {
        // The position comes from the column index stored in the table's field, not from a search
        // of the list format by name as in under. A total field such as S_HUFTS can therefore be
        // placed without a format column of that name. A field the table lacks is skipped.
        const TTolvarMemoryField *column = table.FieldByName(QString::fromLatin1(field));
        TTolvarMemoryFieldData *data = table.FieldDataByName(QString::fromLatin1(field));
        if (!column || !data) return;
        const QString text = ColumnText(f, column->ColumnIndex, data->GetAsString());
        if (!text.isEmpty()) lines << text;
    }
    void fieldTexts(QStringList &lines, TTolvarMemoryDataTable &table, std::initializer_list<const char *> fields) const
    {
        for (const char *field : fields) fieldText(lines, table, field);
    }
    static QString text(TTolvarMemoryDataTable &table, const char *field)
    {
        TTolvarMemoryFieldData *data = table.FieldDataByName(QString::fromLatin1(field));
        return data ? data->GetAsString() : QString();
    }
    static Money amount(TTolvarMemoryDataTable &table, const char *field)
    {
        TTolvarMemoryFieldData *data = table.FieldDataByName(QString::fromLatin1(field));
        return data ? data->GetAsCurrency() : Money();
    }
    // Takes the total kept for the field, where amount reads the value of the current row.
    // cardPartners calls it after printLines has already moved the cursor of the lines.
    static Money total(TTolvarMemoryDataTable &table, const char *field)
    {
        TTolvarMemoryFieldData *data = table.FieldDataByName(QString::fromLatin1(field));
        return data ? data->GetCurrencyTotal() : Money();
    }
    // Whether every line of the table has the same currency, with " <code>" in suffix.
    static bool sameCurrency(TTolvarMemoryDataTable &lines, QString *suffix)
    {
        // An empty table has no currency to name, so it counts as not uniform and its foreign
        // totals are left out. The suffix is written only when the answer is true; callers start
        // with an empty one.
        if (lines.RowCount() == 0) return false;
        const std::optional<QString> currency = TableCurrency(lines);
        if (currency && suffix) *suffix = CurrencySuffix(*currency);
        return currency.has_value();
    }

    // Has to run before the first block of a group: it notes where the group starts and drops the
    // values, query and table left from the previous one, so that the heading is printed with no
    // table attached.
    void beginRecord()
    {
        b.State.recordStartY = p.YPos;
        b.State.recordStartPage = b.State.page;
        p.MarkLine();
        p.DetailValues.clear();
        p.Query = nullptr;
        p.MemoryTable = nullptr;
    }
    // Every row of `lines` through the detail band; `afterRow` decides the page after each.
    // A group may hold most of the list, so the run is asked at every line.
    template <class AfterRow>
    void printLines(TTolvarMemoryDataTable &lines, AfterRow afterRow)
    {
        // The afterRow step runs after the last row as well, so a break there repeats the heading
        // above the total that follows. On cancel the loop stops between two rows, and the pointer
        // is cleared either way.
        p.MemoryTable = &lines;
        lines.First();
        while (!lines.Eof(false) && !cancelled()) {
            p.PrintDetail();
            afterRow();
            lines.Next();
        }
        p.MemoryTable = nullptr;
    }

    // ---- Ledger card -----------------------------------------------------------------------

    QStringList accountHeading(bool continued) const
    {
        // Reads the current row of t, which does not move while the account's lines are printed.
        // The continuation note shares the heading's height, since the step of 40 comes last, and
        // is set in the normal font.
        QStringList l{Bold};
        if (graphic()) l << QStringLiteral("#YPOS#=+10");
        l << textAt(100, text(t, "SZAMLASZAM")) << textAt(240, text(t, "SZAMLANEV"));
        if (continued) l << Normal << continuation();
        l << QStringLiteral("#YPOS#=+40");
        return l;
    }
    QStringList partnerHeading(TTolvarMemoryDataTable &partners) const
    {
        QStringList l{Normal};
        if (graphic()) l << QStringLiteral("#YPOS#=+10");
        l << textAt(40, text(partners, "PARTNERKOD")) << textAt(420, text(partners, "PARTNERNEV")) << QStringLiteral("#YPOS#=+40");
        return l;
    }

    // Prints the partners of the account t stands on: heading, lines unless only totals are asked
    // for, then total and balance. The account's own total is left to cards.
    void cardPartners(TTolvarMemoryDataTable &partners)
    {
        const TNaploListaParameter &o = d.Karton;
        partners.First();
        while (!partners.Eof(false) && !cancelled()) {
            // A partner may start only down to 2620, while lines go on to 2710. The heading takes
            // at most 50 of those 90 units, so a line can still follow it on the same portrait
            // page.
            b.BreakPageBelow(2620, 1800, true);
            p.MarkLine();
            block(partnerHeading(partners));
            TTolvarMemoryDataTable *lines = partners.DetailTableByName(QStringLiteral("BIZONYLATTETELEK"));
            if (lines && !o.CSAKOSSZESENEK)
                printLines(*lines, [&] {
                    // The break happens first and both headings follow in their normal order,
                    // account and then partner, so the lines on the new page can still be told
                    // apart.
                    if (b.BreakPageBelow(2710, 1840, true)) {
                        block(accountHeading(true));
                        block(partnerHeading(partners));
                    }
                });
            // The total block needs more height than a line: in graphic mode 5 for the gap, 40
            // down to the balance and 50 after it, 95 in all.
            b.BreakPageBelow(2650, 1800, true);
            QStringList l;
            if (graphic()) l << QStringLiteral("#YPOS#=+5");
            l << Normal << textAt(40, QStringLiteral("Összesen:"));
            QString suffix;
            const bool uniform = lines && sameCurrency(*lines, &suffix);
            Money hufT, hufK, devT, devK;
            // The sums come from the detail table even when its lines were not printed, so a
            // totals-only list shows the same figures as the full one.
            if (lines) {
                hufT = total(*lines, "HUFT");
                hufK = total(*lines, "HUFK");
                devT = total(*lines, "DEVT");
                devK = total(*lines, "DEVK");
                under(l, "S_HUFT", hufT);
                under(l, "S_HUFK", hufK);
                under(l, "S_HUFOSSZEG", total(*lines, "HUFOSSZEG"));
                // Foreign sums of lines in several currencies mean nothing: they are left out.
                if (uniform) {
                    under(l, "S_DEVT", devT, suffix);
                    under(l, "S_DEVK", devK, suffix);
                    under(l, "S_DEVOSSZEG", total(*lines, "DEVOSSZEG"), suffix);
                }
            }
            if (graphic())
                for (const char *c : {"S_HUFT", "S_HUFK", "S_DEVT", "S_DEVK"}) {
                    const QString r = ColumnRule(f, QString::fromLatin1(c));
                    if (!r.isEmpty()) l << r;
                }
            // With debits of 300 and credits of 500, a totals-only list that has a balance column
            // shows -200 there, on the total's own line. Otherwise the balance gets a line of its
            // own, 40 lower, as 200 under the credit column.
            if (o.CSAKOSSZESENEK && (hasColumn("S_HUFE") || hasColumn("S_DEVE"))) {
                under(l, "S_HUFE", hufT - hufK);
                if (uniform) under(l, "S_DEVE", devT - devK, suffix);
            } else {
                l << QStringLiteral("#YPOS#=+40") << textAt(40, QStringLiteral("Egyenleg:"));
                balance(l, "S_HUFT", "S_HUFK", hufT - hufK);
                if (uniform) balance(l, "S_DEVT", "S_DEVK", devT - devK, suffix);
            }
            l << (graphic() ? QStringLiteral("#YPOS#=+50") : QStringLiteral("#YPOS#=+40"));
            block(l);
            partners.Next();
        }
        b.BreakPageBelow(2750, 1880, true);
    }

    // Prints one account per row of t. An account is divided by partners when its row has a
    // PARTNEREK table, else its lines hang directly on it; the closing total comes from the row's
    // own sums in both cases.
    void cards()
    {
        const TNaploListaParameter &o = d.Karton;
        // The page on which the previous account ended; 0 until one has been printed.
        int lastGroupPage = 0;
        t.First();
        while (!t.Eof(false) && !cancelled()) {
            beginRecord();
            // With UJLAP a new page is needed only if the previous account ended on the current
            // one; if the page has changed since, another break would leave an empty page. The two
            // conditions share one call, so they never cause two breaks.
            if (beyond(2610, 1740) || (o.UJLAP && lastGroupPage == b.State.page)) b.NewPage(true);
            block(accountHeading(false));
            if (TTolvarMemoryDataTable *partners = t.DetailTableByName(QStringLiteral("PARTNEREK"))) {
                cardPartners(*partners);
            } else if (TTolvarMemoryDataTable *lines = t.DetailTableByName(QStringLiteral("BIZONYLATTETELEK"));
                       lines && !o.CSAKOSSZESENEK) {
                printLines(*lines, [&] {
                    if (b.BreakPageBelow(2730, 1860, true)) block(accountHeading(true));
                });
            }
            b.BreakPageBelow(2650, 1780, true);
            // The account's currency is empty when its lines mix currencies: its foreign
            // totals and balance are then left out.
            const QString currency = text(t, "SUMDEVIZANEM");
            const QString suffix = currency.isEmpty() ? QString() : u' ' + currency;
            QStringList l;
            if (graphic()) l << QStringLiteral("#YPOS#=+5");
            l << rule();
            if (graphic()) l << QStringLiteral("#YPOS#=+5");
            l << Normal << textAt(100, QStringLiteral("Összesen:")) << Bold;
            under(l, "S_HUFT", amount(t, "SUMHUFT"));
            under(l, "S_HUFK", amount(t, "SUMHUFK"));
            // The sum of both sides, not their difference: debits of 300 and credits of 500 give
            // 800 here, while the balance is read from SUMHUFE.
            under(l, "S_HUFOSSZEG", amount(t, "SUMHUFT") + amount(t, "SUMHUFK"));
            if (!currency.isEmpty()) {
                under(l, "S_DEVT", amount(t, "SUMDEVT"), suffix);
                under(l, "S_DEVK", amount(t, "SUMDEVK"), suffix);
                under(l, "S_DEVOSSZEG", amount(t, "SUMDEVT") + amount(t, "SUMDEVK"), suffix);
            }
            // A balance is shown only if the list has both the debit and the credit column of at
            // least one of the two currencies; with one side alone only the totals are printed.
            if ((hasColumn("S_HUFT") && hasColumn("S_HUFK")) || (hasColumn("S_DEVT") && hasColumn("S_DEVK"))) {
                if (o.CSAKOSSZESENEK && (hasColumn("S_HUFE") || hasColumn("S_DEVE"))) {
                    under(l, "S_HUFE", amount(t, "SUMHUFE"));
                    if (!currency.isEmpty()) under(l, "S_DEVE", amount(t, "SUMDEVE"), suffix);
                } else {
                    l << QStringLiteral("#YPOS#=+40") << Normal << textAt(100, QStringLiteral("Egyenleg:")) << Bold;
                    balance(l, "S_HUFT", "S_HUFK", amount(t, "SUMHUFE"));
                    if (!currency.isEmpty()) balance(l, "S_DEVT", "S_DEVK", amount(t, "SUMDEVE"), suffix);
                }
            }
            l << (graphic() ? QStringLiteral("#YPOS#=+50") : QStringLiteral("#YPOS#=+80"));
            block(l);
            // Taken after the total block, so it names the page the account ended on, not the one
            // it started on.
            lastGroupPage = b.State.page;
            t.Next();
            ++b.State.recordsOnPage;
        }
    }

    // ---- Journal list ----------------------------------------------------------------------

    QStringList journalHeading(bool continued) const
    {
        QStringList l{Bold};
        if (graphic()) l << QStringLiteral("#YPOS#=+10");
        l << textAt(40, QStringLiteral("Napló: ") + text(t, "NAPLOJEL") + QStringLiteral(" - ") + text(t, "NAPLONEV"));
        if (continued) l << Normal << continuation();
        l << QStringLiteral("#YPOS#=+40");
        return l;
    }

    // Follows the same course as cards, but the totals and balances are fields of the journal's
    // row, placed as the table gives them, and not computed here.
    void journals()
    {
        int lastGroupPage = 0;
        t.First();
        while (!t.Eof(false) && !cancelled()) {
            beginRecord();
            if (beyond(2680, 1810) || (d.Naplo.UJLAP && lastGroupPage == b.State.page)) b.NewPage(true);
            block(journalHeading(false));
            TTolvarMemoryDataTable *lines = t.DetailTableByName(QStringLiteral("NAPLODATA"));
            // A journal without a lines table still gets its heading and total.
            if (lines)
                printLines(*lines, [&] {
                    if (beyond(2730, 1860)) {
                        b.NewPage(true);
                        block(journalHeading(true));
                    }
                });
            breakBeyond(2680, 1800);
            QStringList l;
            if (graphic()) l << QStringLiteral("#YPOS#=+5");
            l << rule();
            if (graphic()) l << QStringLiteral("#YPOS#=+5");
            l << Bold << textAt(40, QStringLiteral("Összesen:"));
            fieldTexts(l, t, {"S_HUFTS", "S_HUFKS", "S_DEVTS", "S_DEVKS"});
            // The balance line appears for a list with both forint columns, or with both foreign
            // columns when all lines of the journal are of one currency. No suffix is asked for,
            // because only the yes or no matters here.
            if ((hasColumn("HUFT") && hasColumn("HUFK")) || (hasColumn("DEVT") && hasColumn("DEVK") && lines && sameCurrency(*lines, nullptr))) {
                l << QStringLiteral("#YPOS#=+40") << textAt(40, QStringLiteral("Egyenleg:"));
                fieldTexts(l, t, {"S_HUFTE", "S_HUFKE", "S_DEVTE", "S_DEVKE"});
            }
            l << (graphic() ? QStringLiteral("#YPOS#=+60") : QStringLiteral("#YPOS#=+80"));
            block(l);
            lastGroupPage = b.State.page;
            t.Next();
            ++b.State.recordsOnPage;
            // Not done after the last journal: ledgerBody ends the list with its own NewPage, and
            // a break here as well would add an empty page.
            if (!t.Eof(false)) breakBeyond(2750, 1880);
        }
    }

    // ---- Cost-bearer analytics -------------------------------------------------------------

    void costBearerHeading(QStringList &l) const
    {
        // Adds to the caller's lines instead of returning a block, so that the caller can choose
        // the font before it and put totals on the same line after it.
        l << textAt(40, text(t, "KTSGVISELO"));
        const QString name = text(t, "KOLTSEGVISELOSZOVEG");
        if (!name.isEmpty()) l << textAt(320, QStringLiteral("- ") + name);
    }

    // In the totals-only form the amounts stand on the heading's line and the group ends after the
    // page check. In the full form they follow the lines in a block of their own, with the balance
    // below.
    void costBearerGroup()
    {
        const TNaploListaParameter &o = d.KtsgvAnalitika;
        QStringList l;
        if (graphic()) l << QStringLiteral("#YPOS#=+10");
        l << Bold;
        costBearerHeading(l);
        if (o.CSAKOSSZESENT) fieldTexts(l, t, {"S_HUFTS", "S_HUFKS", "S_DEVTS", "S_DEVKS"});
        l << QStringLiteral("#YPOS#=+40");
        block(l);
        TTolvarMemoryDataTable *lines = t.DetailTableByName(QStringLiteral("KOLTSEGVISELODATA"));
        if (lines && !o.CSAKOSSZESENT) printLines(*lines, [&] { breakBeyond(2730, 1860); });
        breakBeyond(2680, 1800);
        if (o.CSAKOSSZESENT) return;
        // The list can be reused because block has already copied and printed the heading's lines.
        l.clear();
        if (graphic()) l << QStringLiteral("#YPOS#=+5");
        l << rule();
        if (graphic()) l << QStringLiteral("#YPOS#=+5");
        l << Bold << textAt(40, QStringLiteral("Összesen:"));
        fieldTexts(l, t, {"S_HUFTS", "S_HUFKS", "S_DEVTS", "S_DEVKS"});
        if ((hasColumn("S_HUFT") && hasColumn("S_HUFK"))
            || (hasColumn("S_DEVT") && hasColumn("S_DEVK") && lines && sameCurrency(*lines, nullptr))) {
            l << QStringLiteral("#YPOS#=+40") << textAt(40, QStringLiteral("Egyenleg:"));
            fieldTexts(l, t, {"S_HUFTE", "S_HUFKE", "S_DEVTE", "S_DEVKE"});
        }
        l << (graphic() ? QStringLiteral("#YPOS#=+60") : QStringLiteral("#YPOS#=+80"));
        block(l);
    }

    // Goes through the table twice. The first pass prints the rows not marked OSSZESITES as full
    // groups; the second, made only with OSSZESENKELL, prints the marked rows as one line each and
    // adds them up for the grand total.
    void costBearers()
    {
        const TNaploListaParameter &o = d.KtsgvAnalitika;
        Money hufT, hufK;
        // The summary rows' currency totals add up only while they are of one currency.
        TCurrencyTotal devT, devK;
        bool anySummary = false;
        for (int phase = 1; phase <= (o.OSSZESENKELL ? 2 : 1); ++phase) {
            if (phase == 2) block({graphic() ? QStringLiteral("#YPOS#=+60") : QStringLiteral("#YPOS#=+40")});
            t.First();
            while (!t.Eof(false) && !cancelled()) {
                const bool summary = t.FieldDataByName(QStringLiteral("OSSZESITES"))->GetAsBoolean();
                // A row of the other pass is skipped before beginRecord, so it neither moves the
                // record start nor counts as a record on the page. The cursor must be moved before
                // continue, or the loop would stay on this row.
                if (summary != (phase == 2)) {
                    t.Next();
                    continue;
                }
                beginRecord();
                breakBeyond(2680, 1810);
                if (phase == 1) {
                    costBearerGroup();
                } else {
                    QStringList l;
                    if (graphic()) l << QStringLiteral("#YPOS#=+10");
                    l << Normal;
                    costBearerHeading(l);
                    fieldTexts(l, t, {"S_HUFTS", "S_HUFKS", "S_DEVTS", "S_DEVKS"});
                    l << QStringLiteral("#YPOS#=+40");
                    block(l);
                    hufT += amount(t, "HUFT");
                    hufK += amount(t, "HUFK");
                    TTolvarMemoryDataTable *lines = t.DetailTableByName(QStringLiteral("KOLTSEGVISELODATA"));
                    // A row without lines, or with lines in several currencies, passes on no
                    // currency. Both foreign sums get the same one, which is why asking devT alone
                    // is enough when the grand total is printed.
                    const std::optional<QString> currency =
                        lines && lines->RowCount() > 0 ? TableCurrency(*lines) : std::optional<QString>();
                    devT.Add(amount(t, "DEVT"), currency);
                    devK.Add(amount(t, "DEVK"), currency);
                    anySummary = true;
                }
                breakBeyond(2730, 1860);
                t.Next();
                ++b.State.recordsOnPage;
            }
        }
        // Without the second pass, or without marked rows, there is nothing to total. After a
        // cancel the sums may cover only part of the rows, so they are not printed.
        if (!anySummary || cancelled()) return;
        breakBeyond(2650, 1780);
        // The grand totals go under the columns the summary rows' totals went under.
        auto columnOf = [&](const char *field) {
            const TTolvarMemoryField *c = t.FieldByName(QString::fromLatin1(field));
            return c ? c->ColumnIndex : -1;
        };
        // Like under, but the column is found through the table's field; a field the table lacks
        // gives index -1, and an empty result adds no line.
        auto put = [&](QStringList &l, const char *field, Money m, const QString &suffix) {
            const QString line = ColumnText(f, columnOf(field), FormatAmount(suffix, true, m));
            if (!line.isEmpty()) l << line;
        };
        const QString ft = QStringLiteral(" Ft");
        QStringList l;
        if (graphic()) l << QStringLiteral("#YPOS#=+10");
        l << rule(2);
        if (graphic()) l << QStringLiteral("#YPOS#=+10");
        l << Bold << textAt(40, QStringLiteral("Végösszesen:"));
        put(l, "S_HUFTS", hufT, ft);
        put(l, "S_HUFKS", hufK, ft);
        const std::optional<QString> currency = devT.Currency();
        const QString suffix = currency ? CurrencySuffix(*currency) : QString();
        if (currency) {
            put(l, "S_DEVTS", devT.Amount(), suffix);
            put(l, "S_DEVKS", devK.Amount(), suffix);
        }
        l << QStringLiteral("#YPOS#=+40") << textAt(40, QStringLiteral("Egyenleg:"));
        // Summary rows of 300 and 200 in debit and 100 and 700 in credit give 500 and 800, so
        // forint is -300 and 300 is printed under the credit total. The foreign difference is used
        // only when there is a common currency.
        const Money forint = hufT - hufK, foreign = devT.Amount() - devK.Amount();
        if (forint >= Money()) put(l, "S_HUFTS", forint, ft);
        else put(l, "S_HUFKS", Money() - forint, ft);
        if (currency) {
            if (foreign >= Money()) put(l, "S_DEVTS", foreign, suffix);
            else put(l, "S_DEVKS", Money() - foreign, suffix);
        }
        l << QStringLiteral("#YPOS#=+40");
        block(l);
    }

    TListBodyPrinter &b;
    const TListaData &d;
    TListPrinter &p;
    TTolvarMemoryDataTable &t;
    const TListaFormatum &f;
};

} // namespace

// An empty or absent table prints nothing and ends no page. Otherwise the query is detached first,
// since the rows come from the table, and the last page is ended after the groups, also when the
// run was cancelled.
void TListBodyPrinter::ledgerBody()
{
    if (!MemoryTable || MemoryTable->RowCount() == 0) return;
    m_printer.Query = nullptr;
    LedgerBody(*this, m_data, m_printer, *MemoryTable).run();
    NewPage(true);
}

} // namespace reports
