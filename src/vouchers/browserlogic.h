#pragma once
// The voucher maintenance browser without widgets: one row per posting line of the open
// company's vouchers with its header and journal kind, in one of eleven orders, narrowed to
// the partner or cost bearer of a row, or to one voucher a caller names; rows read by pages
// (keyset: the rows after or before a row in the order, walked on the order's index), never
// the whole table, and the run of rows the grid holds around where the user stands; the open and
// settled amounts and the partner's name and address of a row; the cell texts of the grid; the
// searches that move the list (a voucher, a field value, an open or settled amount); and what its keys decide: record, view, edit, storno and delete through the
// voucher operations, where the list stands afterwards, and printing, which comes later.
//
// Every condition is structured and bound: a voucher number, partner code or cost bearer with
// an apostrophe, "%" or "_" in it matches itself and nothing else.
#include "data/records/voucherrecords.h"
#include "data/storage/filter.h"
#include "platform/money.h"
#include "vouchers/vouchersearchlogic.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class TMemSzamlaTukor;
class TVoucherOperations;
namespace mvdata { class Table; }

namespace vouchers {

// ---- orders, filters and columns ------------------------------------------------------------

constexpr int BrowserOrderCount = 11;
// Any order outside 1..10 is the recording order 0.
int BrowserOrderIndex(int order);
QString BrowserOrderLabel(int order);
// The filters: 0 every voucher, 1 the partner of a row, 2 its cost bearer.
enum class BrowserFilter { All = 0, Partner = 1, CostBearer = 2 };
QString BrowserFilterLabel(BrowserFilter filter);
// The order dialog's radio items (its first filter item is capitalised).
QStringList BrowserOrderDialogItems();
QStringList BrowserFilterDialogItems();

// One posting line with its voucher's header, the journal kind and the computed fields.
struct BrowserRow {
    TBizonylatFejRecord header;
    TBizonylatTetelRecord line;
    int journalKind = 0;
    Money settled;             // KIEGYENLITES: what other vouchers settled (invoices, itemised openings)
    Money open;                // NYITOTT: FIZETENDO - KIEGYENLITES
    QString partnerName;       // of the line's partner and site
    QString partnerAddress;
    int position = 0;          // 1-based place in a filtered list, whose order is taken once (0: by its keys)
    qint64 lineId = 0;         // the posting line's row id, the last key of every order

    VoucherKey key() const { return {header.EV, header.NAPLOJEL, header.BIZONYSZAM}; }
};

// The grid's columns in their order, each with its field name and title.
struct BrowserColumn {
    const char *field;
    const char *title;         // UTF-8
    bool amount = false;       // right-aligned
};
const QList<BrowserColumn> &BrowserColumns();
// The text a cell shows: dates dotted, amounts formatted, directions, pending marks and kinds
// as words. `field` is a column's field name (or one of the header panel's fields).
QString BrowserCellText(const BrowserRow &row, const QString &field);
// The detail panel a row shows: 0 invoices and itemised openings, 1 bank, 2 cash desk, 3 others.
int BrowserDetailPanel(int journalKind);

// A caller's narrowing to one voucher (the year closing and the transfers list); an empty
// journal narrows nothing.
struct BrowserScope {
    int year = 0;
    QString journal, number;
};

// ---- the list ---------------------------------------------------------------------------------

class TVoucherBrowser {
public:
    explicit TVoucherBrowser(int order = 1, const BrowserScope &scope = {});
    ~TVoucherBrowser();
    TVoucherBrowser(const TVoucherBrowser &) = delete;
    TVoucherBrowser &operator=(const TVoucherBrowser &) = delete;

    int Order() const { return m_order; }
    BrowserFilter Filter() const { return m_filter; }
    QString OrderLabel() const { return BrowserOrderLabel(m_order); }
    QString FilterLabel() const { return BrowserFilterLabel(m_filter); }

    // A new order and filter; the filter takes its value from `current`, the row that was
    // current when it was chosen (a row without partner or cost bearer filters nothing).
    void SetOrderAndFilter(int order, BrowserFilter filter, const BrowserRow *current);
    // Drops the filter (the voucher search looks at every row).
    void ClearFilter() { SetOrderAndFilter(m_order, BrowserFilter::All, nullptr); }

    // Pages in the list's order: the first / last n rows, the n rows after / before a row.
    // Without a filter they walk the order's index from the row on; a filtered list takes its
    // order once (one sort of the lines it keeps) and walks that.
    QList<BrowserRow> First(int n);
    QList<BrowserRow> Last(int n);
    QList<BrowserRow> After(const BrowserRow &row, int n);
    QList<BrowserRow> Before(const BrowserRow &row, int n);
    // Rows in the list (one pass over the lines: the browser itself never counts).
    int Count();
    // Forgets what was read (the taken order, the settled amounts and partner names), so the
    // next pages show the data as it now stands.
    void Reread();

    // The first row of the voucher (or of that line when `lineNo` is given); none when the
    // list does not hold it.
    std::optional<BrowserRow> Locate(const VoucherKey &key, int lineNo = -1);
    // The first row in the order that meets the condition (fields of the header and line).
    std::optional<BrowserRow> LocateWhere(const mvdata::Filter &condition);

    // The voucher search dialog's criterion as the list's locate: the partner (which then
    // becomes the list's filter), a voucher (journal and number without regard to case), an
    // original number, cost bearer, debit or credit account, a net or gross amount, a date;
    // the open and settled amounts are looked for from `current` on. Message 2023 and no row
    // when nothing is found.
    std::optional<BrowserRow> Search(const TVoucherSearchCriteria &criteria, const BrowserRow *current);
    // Where the list stands after the voucher of `row` is deleted: the first row of the voucher
    // that follows it, else the last row before it; none when it was the only voucher.
    std::optional<BrowserRow> RowAfterVoucher(const BrowserRow &row);

    // Ctrl+Delete freezes the list: operations still run, the list is neither read again nor
    // moved until it is pressed again.
    bool Frozen() const { return m_frozen; }
    void ToggleFrozen() { m_frozen = !m_frozen; }

private:
    // `fewRows`: the keyset condition picks a few rows (one voucher's lines), which are sorted
    // rather than found by walking the order.
    QList<BrowserRow> read(const mvdata::Filter &extra, const QString &keyset, const QVariantList &keyBinds, bool backward,
                           int n, bool fewRows = false);
    mvdata::Filter conditions() const;
    mvdata::Filter filterCondition() const;
    QStringList orderColumns() const;
    QString keysetAfter(const BrowserRow &row, bool before, QVariantList &binds) const;
    void complete(BrowserRow &row);
    // Whether the list's order is taken once into a work table (a filtered list); builds it
    // when it is not there.
    bool ordered() const { return !filterCondition().isEmpty(); }
    bool ensureOrder();
    void dropOrder();

    int m_order = 1;
    BrowserFilter m_filter = BrowserFilter::All;
    QString m_filterPartner, m_filterCostBearer;
    int m_filterSite = 0;
    BrowserScope m_scope;
    bool m_frozen = false;
    std::unique_ptr<TMemSzamlaTukor> m_chart;
    QHash<QString, Money> m_settled;          // by voucher key
    QHash<QString, QStringList> m_partners;   // name and address by partner and site
    QString m_orderTable;                     // the work table of the taken order, per list
    bool m_orderBuilt = false;
};

// ---- the rows the grid holds -------------------------------------------------------------------

// A run of the list around where the user stands: the row opened on with a page before and after
// it, grown a page at a time as the grid nears either end of the run and cut back at the far end
// once it grows long. The list is never counted or read whole, so the grid's scroll bar spans
// the run; walking with the keys reaches every row of the list in order.
class TBrowserPages {
public:
    explicit TBrowserPages(TVoucherBrowser &browser, int pageRows = 64, int maxRows = 1024)
        : m_browser(browser), m_pageRows(pageRows), m_maxRows(maxRows) {}

    int pageRows() const { return m_pageRows; }
    int maxRows() const { return m_maxRows; }

    // The run around the row (the first rows when there is none); the row's index in it.
    int OpenAt(const std::optional<BrowserRow> &row);
    // The list's first / last rows; the index of that row (-1 on an empty list).
    int OpenFirst();
    int OpenLast();

    int count() const { return int(m_rows.size()); }
    // The row at an index of the run; null outside it.
    const BrowserRow *row(int index) const { return index >= 0 && index < m_rows.size() ? &m_rows[index] : nullptr; }
    // The text of a cell of the grid's columns.
    QString text(int index, int column) const;
    // Whether the run reaches the first / last row of the list.
    bool reachesStart() const { return m_start; }
    bool reachesEnd() const { return m_end; }
    // The index of a row's line in the run; -1 when it is not there.
    int indexOf(const BrowserRow &row) const;

    // The page before the run's first row / after its last (empty at the list's end), then
    // added to the run: read and add are apart so a model can announce the rows in between.
    QList<BrowserRow> ReadBefore();
    QList<BrowserRow> ReadAfter();
    void AddBefore(const QList<BrowserRow> &rows);
    void AddAfter(const QList<BrowserRow> &rows);
    // Rows to cut from the far end once the run is longer than maxRows (0 when it is not).
    int Excess() const { return qMax(0, count() - m_maxRows); }
    void DropFront(int n);
    void DropBack(int n);

    // Ctrl+F12's walk in a column (a field of the grid's columns): from the row after `index`
    // (the list's first row when `index` is its last), the first row whose text, upper-cased,
    // holds `upperText`; without one the list's last row. Rows past the run are read by pages
    // without being kept. None on an empty list.
    std::optional<BrowserRow> FindText(int index, const QString &field, const QString &upperText);

private:
    TVoucherBrowser &m_browser;
    int m_pageRows, m_maxRows;
    QList<BrowserRow> m_rows;
    bool m_start = true, m_end = true;
};

// ---- what the keys decide -------------------------------------------------------------------

// Why the storno of a voucher may not change or the voucher may not be deleted (`remove`), as
// the detail of message 2027 naming both vouchers; empty when it may. Reversing or deleting a
// voucher that any live voucher's line refers to (whatever its account or amount) would leave
// that voucher referring to nothing; taking back the reversal of a voucher whose lines refer to
// a reversed or deleted voucher would do the same (VoucherReferenceConflict). Read from the
// stored vouchers, so it holds whatever the list showed; the write asks it again.
QString SettlementConflict(int year, const QString &journal, const QString &number, bool remove);
// Whether the voucher of a row may be reversed, have its reversal taken back, or be deleted
// (`remove`): a locked voucher never (2015; 2034 when deleting), one caught by SettlementConflict never (2027 with
// its detail), tested in that order; the message is shown.
bool MayReverseOrDelete(const BrowserRow &row, bool remove);
// Puts the header cursor on the row's voucher; message 9002 when it is gone.
bool PositionHeader(mvdata::Table &headers, const BrowserRow &row);

// The operations of the keys, each with its rights and questions; true when the voucher data
// changed (the list is then read again and stands on `stay`).
bool BrowserRecordNew(TVoucherOperations &ops, VoucherKey *stored);                        // F3
// Whether the voucher of a listed row still stands as the list read it (header and line); false
// when it changed, went or was stored anew, or cannot be read.
bool BrowserRowStandsAsListed(const BrowserRow &row);
bool BrowserView(TVoucherOperations &ops, mvdata::Table &headers, const BrowserRow &row);  // F10
bool BrowserEdit(TVoucherOperations &ops, mvdata::Table &headers, const BrowserRow &row);  // F4
bool BrowserReverse(TVoucherOperations &ops, mvdata::Table &headers, const BrowserRow &row);  // F8 (toggles)
// Ctrl+F8: nothing unless the company allows physical deletes.
bool BrowserDelete(TVoucherOperations &ops, mvdata::Table &headers, const BrowserRow &row);

} // namespace vouchers
