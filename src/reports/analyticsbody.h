#pragma once
// The printed body of the partner analytics, without widgets: kind 14 (customer/supplier open
// items: partner headings, the invoices with their settlements, invoice, partner and list
// totals, balances on the debit or credit side by the account's kind, and in aging mode one
// section per overdue group, each collected again) and kind 19 (subcontractor vouchers with
// partner and list totals). Page breaks go through the body printer's page routines.
#include "reports/bodyprinter.h"

#include <functional>
#include <memory>
#include <optional>

namespace reports {

class TAnalyticsBody {
public:
    TAnalyticsBody(TListaData &data, TListPrinter &printer, TListBodyPrinter &pages);

    // The collected partner table (when not in aging mode); not owned.
    TTolvarMemoryDataTable *Table = nullptr;
    // Kind 14 in aging mode: the partner table of an overdue group (1, 2, 3).
    std::function<std::unique_ptr<TTolvarMemoryDataTable>(int pass)> Collect;
    std::function<bool()> Cancelled;

    // One pass over the partners on the page already started; the last page is closed.
    void Print();

private:
    bool cancelled() const { return Cancelled && Cancelled(); }
    void put(const QStringList &lines);
    void rule(int width = 1);
    QString columnText(const QString &column, const QString &text) const;
    // A signed amount: zero or above under `positive`, below as its absolute value under `negative`.
    QString signedText(Money value, const QString &positive, const QString &negative,
                       const std::optional<QString> &currency) const;
    void partnerHeading(TTolvarMemoryDataTable &partners);
    void customerSupplierPass(TTolvarMemoryDataTable &partners, int pass);
    void customerSupplierPartner(TTolvarMemoryDataTable &partners);
    void subcontractorPass(TTolvarMemoryDataTable &partners);

    TListaData &m_data;
    TListPrinter &m_printer;
    TListBodyPrinter &m_pages;
    QStringList m_sums;   // the six sum columns of kind 14's list type
};

// The column layout a new analytics list starts with: kind 14 by its list type (1 items,
// 2 voucher balances, 3 partner balances), kind 19 its one layout; `letters` the balance
// letters' own voucher-balance layout (the original number, the due date and three sums).
TListaFormatum AnalyticsDefaultFormat(int kind, int type, bool letters = false);
// The designer's definition lines of the same list type: every column it offers, the shown
// ones marked, portrait.
QStringList AnalyticsColumnDefinition(int kind, int type, bool letters = false);
// The forint and currency column pairs the currency layout exchanges, in their order.
QList<std::pair<QString, QString>> CurrencyColumnPairs(int kind, int type);

// Whether a layout shows currency amounts: some column's field holds "DEV" and none holds
// only "HUF".
bool IsCurrencyLayout(const TListaFormatum &f);

} // namespace reports
