#pragma once
// The printed VAT list, without widgets: the lines grouped by return section and row with
// their totals and breakdowns, the corrections, the totals page with the VAT payable, the VAT
// return summary and the page of unpaid supplier invoices. The pages are page-description
// lines handed to the list printer a band at a time; a page breaks where a row printed past its
// foot, read from the page as it prints.
#include "reports/vatlistlogic.h"

#include <QStringList>

#include <functional>
#include <optional>

namespace reports {

// The line under the return summary's title: its row codes are the program's own numbering
// (one scheme since 2004; later years use the last EU row set), not the rows of the tax
// authority's current form.
QString VatReturnNumberingNote();

// Where the list's lines go.
struct TVatListPages {
    // Prints the collected lines on the current page.
    std::function<void(const QStringList &band)> PrintBand;
    // Ends the page and starts the next one with its header.
    std::function<void()> NewPage;
    // Where the next row prints on the page, what was handed over printed (the list printer's
    // PagePosition). Without it the pages never break.
    std::function<int()> Position;
    // The page's title ("#CIM#") changes for the pages that follow.
    std::function<void(const QString &title)> SetTitle;
};

// What the counting pass leaves for the printing pass, and what the run ends with.
struct TVatListState {
    qint64 VatPayableAmount = 0;         // thousands, from the totals page
    qint64 DohalapAmount = 0, AosszAmount = 0, TadomertAmount = 0;
    QList<TUnpaidInvoice> Unpaid;        // collected before the counting pass (SZGYUJT)
    qint64 UnpaidNet = 0, UnpaidVat = 0, UnpaidGross = 0;
    qint64 LastCarried = 0;              // thousands, the deduction the settlement starts from
    // Thousands, the claim carried in by the previous list; none when no earlier list is
    // registered (only then may a typed deduction state the claim).
    std::optional<qint64> CarriedIn;
    // ... and the return it came from, as the register gave it when the list was made (none for
    // a reprint, which takes its claim as filed).
    std::optional<TCarriedClaim> CarriedFrom;
    TVatSettlementAmounts Settlement{};
    bool SettlementAccepted = false;
    QList<TAFASor> ReturnRows;           // the summary rows of the printing pass, in thousands
    // A reprint of a filed return: the claim it carried forward, as filed (thousands); the
    // settlement shows it instead of what the reprint works out.
    std::optional<qint64> FiledCarriedForward;
    // ... and the refund it claimed, as filed (thousands).
    std::optional<qint64> FiledRefund;
    // A register row written before the register kept the deduction: the deduction and the
    // refund are worked out from the claim carried in and the row's own carried claim.
    bool FiledDeductionUnknown = false;
};

class TVatListBody {
public:
    TVatListBody(const TAFAListaParameter &p, const TVatReturnDefinition &def, TVatListPages pages,
                 TVatListState &state);

    bool GraphicMode = true;
    // Asked in the printing pass with the computed amounts, which the user may change; true
    // when the settlement is confirmed.
    std::function<bool(TVatSettlementAmounts &amounts)> Settle;
    // Asked before every line taken and every line printed; true stops the pass.
    std::function<bool()> Cancelled;

    // One pass over the lines of the period: nothing is printed when the year's return has no
    // list rows. False when the pass was stopped.
    bool Pass(const QList<TVatListRow> &rows, bool countOnly);

    // What the last pass collected and computed.
    QList<TAFAListaTetel> Main, Corrections;
    QList<TVatUnplacedLine> Unplaced;
    QList<TVegOsszesenSor> Groups;
    QList<TAFASor> RowTotals;
    qint64 CorrectionNet = 0, CorrectionVat = 0;
    qint64 PayableForints = 0;

    // The row text as the list prints it.
    static QString AmountText(qint64 forints) { return QString::number(forints); }

private:
    void add(const QString &line);
    void move(int dy);
    void flush();
    void startSectionPage();
    void text(int x, const QString &align, const QString &value);
    void amounts(qint64 net, qint64 vat, qint64 gross);
    void bold(bool on);
    void columnHeadings();
    // The column headings of a line: dates, numbers and the rate, base, VAT and gross columns.
    void headingTexts(const std::array<int, 4> &amountColumns);
    // The fields of a VAT line or of an unpaid invoice's line, in the normal font.
    template <class Line> void lineFields(const Line &l);
    // Whether the pass is to stop (asked once more only while it goes on).
    bool stopped();
    // The line taken into Main (and Corrections) as read; the pass sorts them once all are in.
    void collect(const TVatListRow &row);
    void printGroup(qsizetype &pos);
    void printRowLines(qsizetype &pos, const QString &row, TVegOsszesenSor *section);
    void printCorrections();
    void printTotalsPage();
    void printReturnSummary(bool countOnly);
    void printUnpaidInvoices(bool countOnly);

    const TAFAListaParameter &m_p;
    const TVatReturnDefinition &m_def;
    TVatListPages m_pages;
    TVatListState &m_state;
    QStringList m_band;
    // A move from a row printed lower than this starts a new page (tenths of a millimetre).
    static constexpr int PageFoot = 2700;
    bool m_pageEmpty = false;   // nothing but moves since the last page break
    bool m_stopped = false;
};

} // namespace reports
