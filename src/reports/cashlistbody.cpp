// The printed cash list and cash report, from the collected result table: the forint part
// and the foreign-currency part as chosen, each with the running balance on its lines and the
// cash summary under its last voucher.
#include "reports/bodyprinter.h"
#include "reports/cashlists.h"
#include "reports/columntexts.h"
#include "reports/listkinds.h"

#include "printing/memtable.h"
#include "shell/conversions.h"

namespace reports {

namespace {

Money cur(TTolvarMemoryDataTable &t, const char *field) { return t.FieldDataByName(QLatin1String(field))->GetAsCurrency(); }
QString str(TTolvarMemoryDataTable &t, const char *field) { return t.FieldDataByName(QLatin1String(field))->GetAsString(); }

} // namespace

// Walks the collected table once for each chosen part, forint first and then foreign currency.
// Both parts read the same rows and differ in the columns they take. Amounts and running balances
// come ready from the table, while the summary is built here as the rows pass. A null table still
// gets its page and its summary block.
int TListBodyPrinter::printCashDesk()
{
    TTolvarMemoryDataTable *t = MemoryTable;
    const TPenztarListaParameter &p = m_data.Penztar;
    const bool list = m_data.ListKind == KindCashList;
    const bool wide = landscape();
    auto cancelled = [&] { return Cancelled && Cancelled(); };
    // The table is lent to the printer as its field source in place of a query, and the pointer is
    // cleared again before the method returns.
    m_printer.Query = nullptr;
    m_printer.MemoryTable = t;
    // The one currency every voucher carries, or empty when they differ.
    const QString currency = t ? TableCurrency(*t).value_or(QString()) : QString();

    bool firstPart = true;
    for (const bool foreign : {false, true}) {
        // PENZNEM works as a bit mask: 1 asks for the forint part, 2 for the foreign part, 3 for
        // both, the second then starting on a new page.
        if (!(p.PENZNEM & (foreign ? 2 : 1))) continue;
        if (!firstPart) NewPage(false);
        else StartPage(false);
        firstPart = false;
        TCashSummary summary;
        const QString suffix = foreign ? u' ' + currency : QStringLiteral(" Ft");
        // Foreign amounts can be summed only when one currency runs through the whole table.
        // Otherwise the balances stay blank and the summary gets a text in place of its sums.
        const bool summable = !foreign || !currency.isEmpty();
        auto amount = [&](Money m) { return FormatAmount(suffix, true, m); };
        auto values = [&](TTolvarMemoryDataTable &row, Money in, Money out, Money balance, bool balanceShown) {
            QStringList v{QStringLiteral("#BIZONYKELT#=") + str(*t, "BIZONYKELT"), QStringLiteral("#BIZONYSZAM#=") + str(*t, "BIZONYSZAM"),
                          QStringLiteral("#SZAMLASZAM#=") + str(*t, "SZAMLASZAM"), QStringLiteral("#NEV#=") + str(*t, "NEV")};
            // Receipt and payment carry the voucher's own currency. The balance runs across
            // vouchers, so it takes the suffix of the whole part.
            const QString code = foreign ? u' ' + str(*t, "DEVIZANEM").trimmed() : QStringLiteral(" Ft");
            v << QStringLiteral("#SZOVEG#=") + str(row, "SZOVEG")
              << QStringLiteral("#BEVETELOSSZEG#=") + FormatAmount(code, true, in)
              << QStringLiteral("#KIADASOSSZEG#=") + FormatAmount(code, true, out)
              << QStringLiteral("#EGYENLEGOSSZEG#=") + (balanceShown ? amount(balance) : QString());
            return v;
        };
        auto breakPage = [&] {
            if (m_printer.PagePosition() > (wide ? 1810 : 2680)) NewPage(true);
        };
        if (t) {
            for (bool empty = t->First(); !empty && !t->Eof(false) && !cancelled(); t->Next()) {
                breakPage();
                if (list) {
                    TTolvarMemoryDataTable *lines = t->DetailTableByName(QStringLiteral("BIZONYLATDATA"));
                    if (lines) {
                        for (bool none = lines->First(); !none && !lines->Eof(false) && !cancelled(); lines->Next()) {
                            const Money in = cur(*lines, foreign ? "DEVBEVETEL" : "HUFBEVETEL");
                            const Money out = cur(*lines, foreign ? "DEVKIADAS" : "HUFKIADAS");
                            const Money balance = cur(*lines, foreign ? "DEVIZAEGYENLEG" : "FORINTEGYENLEG");
                            // The balance carried in is worked back from the first line: a balance
                            // of 1,200 after a receipt of 200 gives an opening of 1,000.
                            if (t->RecNo() == 0 && lines->RecNo() == 0) summary.opening = balance - (in - out);
                            summary.receipts += in;
                            summary.payments += out;
                            m_printer.DetailValues = values(*lines, in, out, balance, summable);
                            m_printer.DetailValues << QStringLiteral("#TARTOZIK#=") + str(*lines, "TARTOZIK")
                                                   << QStringLiteral("#KOVETEL#=") + str(*lines, "KOVETEL");
                            // Only the lines where the cash goes below zero, when asked; every line counts.
                            if (!p.NEGATIVEGYENLEG || balance.isNegative()) {
                                m_printer.MarkLine();
                                m_printer.PrintDetail();
                                ++State.recordsOnPage;
                            }
                            // Tested after each line as well, so that a voucher with many lines
                            // can continue on the next page.
                            breakPage();
                        }
                    }
                } else {
                    const Money in = cur(*t, foreign ? "DEVBEVETEL" : "HUFBEVETEL");
                    const Money out = cur(*t, foreign ? "DEVKIADAS" : "HUFKIADAS");
                    const Money balance = cur(*t, foreign ? "DEVEGYENLEG" : "HUFEGYENLEG");
                    if (t->RecNo() == 0) summary.opening = balance - (in - out);
                    summary.receipts += in;
                    summary.payments += out;
                    m_printer.DetailValues = values(*t, in, out, balance, summable);
                    m_printer.DetailValues.replace(4, QStringLiteral("#SZOVEG#=") + str(*t, "SZOVEG"));
                    m_printer.MarkLine();
                    m_printer.PrintDetail();
                    ++State.recordsOnPage;
                }
            }
            // A voucher holds 1 in just one of these two columns, so the totals are the numbers of
            // receipt and payment vouchers. In the list they also count vouchers whose lines the
            // negative-balance choice left out.
            summary.receiptVouchers = t->FieldDataByName(QStringLiteral("BMELLEKLET"))->GetIntegerTotal();
            summary.paymentVouchers = t->FieldDataByName(QStringLiteral("KMELLEKLET"))->GetIntegerTotal();
        }
        // A stop leaves out the summary, whose sums would be partial, but the open page is still
        // closed below.
        if (cancelled()) break;
        // The summary needs more room than a line, so its limits are lower. At 1700 on a landscape
        // list page another line would still fit, but the summary moves to a new page.
        if (m_printer.PagePosition() > (list ? (wide ? 1650 : 2520) : (wide ? 1400 : 2270))) NewPage(true);
        m_printer.DetailValues = CashSummaryValues(summary, suffix, summable);
        m_printer.PrintSummary();
        m_printer.DetailValues.clear();
        m_printer.YPos += 100;
    }
    // With neither currency chosen no page has been started yet, so one is opened here for EndPage
    // to close.
    if (firstPart) StartPage(false);
    m_printer.EndPage();
    ++State.page;
    m_printer.MemoryTable = nullptr;
    // State.page now stands one past the last closed page: a pass that began at 1 and filled one
    // page returns 1.
    return State.page - 1;
}

} // namespace reports
