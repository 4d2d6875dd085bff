// The printed trial balance: the body printer composes every line itself (the template gives
// the page header only): the column headings at the top of each page, one line per account
// with its debit and credit turnover and its balance, the month lines of the per-account
// monthly mode, and the class totals at the end. The monthly modes print the whole list once
// per month.
#include "reports/bodyprinter.h"
#include "reports/columntexts.h"
#include "reports/trialbalance.h"

#include "data/balances.h"
#include "data/storage/query.h"

namespace reports {

namespace {

QString font(int size, bool bold)
{
    return QStringLiteral("setfont=Arial;%1;%2").arg(size).arg(bold ? QStringLiteral("Bold") : QStringLiteral("Normal"));
}

// #YPOS# stands for the current height and stays in the instruction for the printer to fill in, so
// texts queued without a "#YPOS#=+n" between them share one line.
QString text(int x, const QString &align, const QString &value)
{
    return QStringLiteral("text=%1;#YPOS#;%2;%3").arg(x).arg(align, value);
}

} // namespace

// Walks the account query once per pass; a monthly mode makes one pass per slot up to the last
// month, the others a single one. The query supplies the accounts, their order and names, while
// the figures come from Accumulator, which must have been collected beforehand; without it the
// rows have no turnover. Lines are composed as instruction lists and sent band by band.
int TListBodyPrinter::printTrialBalance()
{
    const TFokonyviKivonatParameter &p = m_data.FokonyviKivonat;
    const bool wide = landscape();
    const bool graphic = m_printer.GraphicMode;
    const int listSize = wide ? 10 : 9;
    // Right edges of debit, credit and the two balance columns. The portrait 1280, and the 300 of
    // the name below, repeat constants of TrialBalanceNameRoom and have to change together with
    // them.
    const int xs[4] = {wide ? 1880 : 1280, wide ? 2230 : 1570, wide ? 2600 : 1850, wide ? 2920 : 2060};
    const int nameX = wide ? 400 : 300;
    const TListLanguages *own = m_printer.Languages;
    auto listText = [own](int n) { return own ? own->Translate(TListLanguages::Token(n)) : TListLanguages::Token(n); };
    auto commonText = [this](int n) { return m_common.Translate(TListLanguages::Token(n)); };
    const QString rule = QStringLiteral("line=20;#YPOS#;%1;#YPOS#;1").arg(ruleEnd());
    const TTrialBalancePeriod period = TrialBalancePeriod(p);
    const bool monthly = p.KIVONATMOD == 1 || p.KIVONATMOD == 2;
    // The lambdas below take the slot by reference, so raising it at the end of a pass moves the
    // headings and the period text along with the figures.
    int slot = period.periodIndex;
    QString current;   // the account being printed: its class decides where a zero balance goes

    auto amounts = [&](QStringList &lines, const TTurnover &t, const QString &account) {
        lines << TurnoverAndBalance(xs[0], xs[1], xs[2], xs[3], t.debit, t.credit, account);
    };
    auto heads = [&](QStringList &lines) {
        if (monthly) {
            // Up 80 and down 80 again: the month stands above the headings without moving them.
            lines << font(10, false) << QStringLiteral("#YPOS#=-80")
                  << text(1600, QStringLiteral("Left"), commonText(4) + u':') << font(10, true)
                  << text(1800, QStringLiteral("Left"), commonText(4 + slot)) << QStringLiteral("#YPOS#=+80");
        }
        lines << font(9, true);
        if (!graphic) lines << QStringLiteral("printercontrol=CR") << text(40, QStringLiteral("Left"), QStringLiteral("."));
        lines << text(wide ? 1920 : 1290, QStringLiteral("Left"), listText(19))
              << text(wide ? 2620 : 1830, QStringLiteral("Left"), listText(20)) << QStringLiteral("#YPOS#=+40")
              << text(40, QStringLiteral("Left"), listText(21)) << text(nameX, QStringLiteral("Left"), listText(22))
              << text(xs[0], QStringLiteral("Right"), listText(23)) << text(xs[1], QStringLiteral("Right"), listText(24))
              << text(xs[2], QStringLiteral("Right"), listText(23)) << text(xs[3], QStringLiteral("Right"), listText(24))
              << QStringLiteral("#YPOS#=+40") << rule;
        if (graphic) lines << QStringLiteral("#YPOS#=+15");
    };
    auto print = [&](const QStringList &lines) {
        m_printer.DetailBand = lines;
        m_printer.DetailValues.clear();
        m_printer.PrintDetail();
        // Counts bands rather than accounts. The headings are added while the count is 0, so the
        // first band of a page has to carry them.
        ++State.recordsOnPage;
    };
    auto periodHeader = [&] {
        QString year;
        if (monthly)
            year = commonText(3).replace(QStringLiteral("%d"), QString::number(p.EV)).replace(QStringLiteral("%s"), commonText(4 + slot));
        else
            year = commonText(2).replace(QStringLiteral("%d"), QString::number(p.EV));
        QStringList &values = m_printer.HeaderValues;
        // The previous pass left its own value here. Going backwards keeps the indexes still to be
        // visited right while entries are removed.
        for (int i = int(values.size()) - 1; i >= 0; --i)
            if (values[i].startsWith(QStringLiteral("#EVSZAM#="))) values.removeAt(i);
        values << QStringLiteral("#EVSZAM#=") + year;
    };
    auto cancelled = [&] { return Cancelled && Cancelled(); };

    // A cut name ends before the widest debit amount of the column begins: the widest of the
    // accounts' debits and of the grand totals over every page the list prints.
    const TTextRoom measure(graphic, m_printer.Document.MatrixRules);
    double nameRoom = TrialBalanceNameRoom(0);
    if (!wide && Accumulator) {
        Money largest, smallest;
        // A list without months measures its one slot; a monthly one looks ahead through its later
        // months, so names are cut alike on all pages.
        for (int s = slot; s <= (monthly ? std::max(slot, period.lastMonth) : slot); ++s) {
            TTrialBalanceTotals all;
            for (const TSzamlaGyujtoRecord &rec : Accumulator->Accounts()) {
                const TTurnover t = TrialBalanceRowTurnover(p, rec, s);
                largest = std::max(largest, t.debit);
                // Both start at zero. A negative debit is kept apart because its sign and digits
                // can print wider than the largest positive one, as -900000 beside 5000.
                smallest = std::min(smallest, t.debit);
                all.add(rec.SZAMLASZAM.trimmed(), t);
            }
            largest = std::max(largest, all.both().debit);
        }
        nameRoom = TrialBalanceNameRoom(
            std::max(TrialBalanceAmountWidth(largest, measure), TrialBalanceAmountWidth(smallest, measure)));
    }

    m_printer.Query = nullptr;
    m_printer.MemoryTable = nullptr;
    mvdata::Query *q = m_result.ListaQ.get();
    TTrialBalanceTotals totals;
    periodHeader();
    StartPage(false);
    for (;;) {
        // A missing query lists no account but still reaches the totals; cancelling is looked at
        // before each account.
        for (bool ok = q && q->first(); ok && q->hasCurrentRow() && !q->eof() && !cancelled(); ok = q->next()) {
            const QString account = q->value(QStringLiteral("SZAMLASZAM")).toString().trimmed();
            TSzamlaGyujtoRecord rec;
            if (Accumulator) Accumulator->GetAccount(account, rec);
            else rec.SZAMLASZAM = account;
            if (!TrialBalanceAccountListed(p, rec)) continue;
            const bool isClass = account.size() == 1;
            // Without the count test the first class would leave an empty page before it.
            if (p.SZAMLAOSZTALYONKENTUJLAP && !p.CSAKSZAMLAOSZTALYOK && isClass && State.recordsOnPage > 0)
                NewPage(false);
            QStringList lines;
            // Headings made for an account outside the range are dropped with `lines`; the count
            // stays 0, so the next account makes them again.
            if (State.recordsOnPage == 0) heads(lines);
            // Set before the range test, so the totals below are printed with the last account
            // that passed the turnover test, in range or not.
            current = account;
            if (TrialBalanceAccountInRange(p, account)) {
                const bool bold = isClass && !p.CSAKSZAMLAOSZTALYOK;
                lines << font(listSize, bold);
                // 25 units of indent per character after the first: "311" starts 50 to the right
                // of its class.
                lines << QStringLiteral("text=%1;#YPOS#;Left;%2").arg(State.headerX + 25 * (int(account.size()) - 1)).arg(account);
                // Read by position: the query has to keep the name in its second column.
                const QString name = q->value(1).toString();
                if (wide) {
                    lines << text(400, QStringLiteral("Left"), name);
                } else {
                    // The name is printed at 8 points, the size ShortenedAccountName measures in,
                    // then the list size is set back for the amounts.
                    lines << font(8, bold) << text(300, QStringLiteral("Left"), ShortenedAccountName(name, bold, nameRoom, measure))
                          << font(listSize, bold);
                }
                amounts(lines, TrialBalanceRowTurnover(p, rec, slot), account);
                lines << (graphic ? (wide ? QStringLiteral("#YPOS#=+42") : QStringLiteral("#YPOS#=+36")) : QStringLiteral("#YPOS#=+40"));
                print(lines);
                if (p.KIVONATMOD == 3) {
                    for (int month = 1; month <= 12; ++month) {
                        // The months of one account can run over the page end, where the heading
                        // check at the top of the account loop does not reach; the headings are
                        // printed at once as a band of their own.
                        if (BreakPageBelow(2720, 1850, true)) {
                            QStringList again;
                            heads(again);
                            print(again);
                        }
                        QStringList monthLines{wide ? font(10, false) : font(8, false),
                                               text(nameX, QStringLiteral("Left"), commonText(4 + month))};
                        // Reads the month's slot directly, as the row function gives the whole
                        // period in mode 3.
                        amounts(monthLines, AccountTurnover(rec, month), account);
                        monthLines << (graphic ? QStringLiteral("#YPOS#=+35") : QStringLiteral("#YPOS#=+40"));
                        if (month == 12) monthLines << QStringLiteral("#YPOS#=+40");
                        print(monthLines);
                    }
                }
            }
            if (m_printer.PagePosition() > (wide ? 1880 : 2750)) NewPage(false);
            if (isClass) totals.add(account, TrialBalanceRowTurnover(p, rec, slot));
        }
        if (cancelled()) break;

        // The totals under the last account.
        QStringList lines;
        if (p.ESZKOZFORRAS || p.MERLEGEREDMENY) {
            // Both blocks together need 320, so in portrait they move to a new page when the
            // position is past 2430.
            const int roomNeeded = (p.ESZKOZFORRAS ? 120 : 0) + (p.MERLEGEREDMENY ? 200 : 0);
            if (m_printer.PagePosition() > (wide ? 1880 : 2750) - roomNeeded) NewPage(false);
        }
        if (p.ESZKOZFORRAS) {
            lines << QStringLiteral("#YPOS#=+15") << rule << QStringLiteral("#YPOS#=+5")
                  << text(nameX, QStringLiteral("Left"), listText(25));
            amounts(lines, totals.assets, current);
            lines << QStringLiteral("#YPOS#=+40") << text(nameX, QStringLiteral("Left"), listText(26));
            amounts(lines, totals.liabilities, current);
            lines << QStringLiteral("#YPOS#=+40");
        }
        if (p.MERLEGEREDMENY) {
            if (!p.ESZKOZFORRAS) lines << QStringLiteral("#YPOS#=+15");
            lines << font(listSize, true);
            if (!p.ESZKOZFORRAS) lines << rule << QStringLiteral("#YPOS#=+5");
            lines << text(nameX, QStringLiteral("Left"), listText(27));
            amounts(lines, totals.balanceSheet, current);
            lines << QStringLiteral("#YPOS#=+40") << text(nameX, QStringLiteral("Left"), listText(28));
            amounts(lines, totals.profitLoss, current);
            const TTurnover both = totals.both();
            lines << QStringLiteral("#YPOS#=+40") << text(nameX, QStringLiteral("Left"), listText(29));
            amounts(lines, both, current);
            if (both.debit != both.credit && TrialBalanceWholeChart(p))
                lines << QStringLiteral("#YPOS#=+40") << text(500, QStringLiteral("Left"), listText(30));
            lines << QStringLiteral("#YPOS#=+40") << font(listSize, false);
        }
        if (!lines.isEmpty()) {
            if (m_printer.PagePosition() > (wide ? 1880 : 2750)) NewPage(false);
            print(lines);
        }
        if (!monthly || slot >= period.lastMonth) break;
        ++slot;
        totals = TTrialBalanceTotals();
        // The new month goes into the header values before NewPage starts the page that shows
        // them.
        periodHeader();
        NewPage(false);
    }
    m_printer.EndPage();
    // The counter ends one past the last page; the value returned is the last page itself.
    ++State.page;
    return State.page - 1;
}

} // namespace reports
