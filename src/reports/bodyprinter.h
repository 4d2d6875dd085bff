#pragma once
// The body of a printed list: the two passes (a counting pass for the page total, then the
// printing pass), the page routines with the keep-together rule, and the record handling of
// the register lists (chart of accounts, economic events, cost bearers, partners, currencies,
// VAT types and VAT rows) and of the voucher and bank lists. Widget-free: the pages are text
// in the list printer's document.
#include "reports/listengine.h"

#include "printing/listlanguages.h"
#include "printing/listprinter.h"
#include "data/storage/dataset.h"

#include <QHash>

#include <functional>

class TGyujtoHalmozo;

namespace reports {

// The page state of one print run, shared by the page routines and the body.
struct TPageState {
    int page = 1;
    int total = 0;
    bool countOnly = false;
    int recordsOnPage = 0;
    int recordStartY = 0;
    int recordStartPage = 0;
    int endOfPageY = 0;
    int headerX = 0;
    int headerY = 0;
    int repeats = 0;      // keep-together events of the run
};

// The common report texts in Hungarian, English and German, for the list printer's common
// languages (template tokens ##1001## onwards; the page number is text 1).
void FillCommonListLanguages(TListLanguages &languages);

// The text of a column value as the lists print it: amounts with thousands grouping, dates as
// "2004. 01. 31." (the empty date as nothing), other values as they are.
QString ListValueText(const QString &column, const QVariant &value);

class TListBodyPrinter {
public:
    TListBodyPrinter(TListaData &data, TListPrinter &printer, TListQueryResult &result, const TListLanguages &common);

    // One pass over the list; the number of pages completed.
    int PrintListBody(bool countOnly, bool clearFirst);
    // The counting pass and the printing pass; the pages of the document (0: nothing printed).
    int Run();

    void StartPage(bool keepTogether);
    void NewPage(bool keepTogether);
    bool BreakPageBelow(int portraitLimit, int landscapeLimit, bool keepTogether);

    TPageState State;
    // The collected result table of the kinds printed from one (the voucher register); not owned.
    TTolvarMemoryDataTable *MemoryTable = nullptr;
    // Asked at every record and line; once it says stop, the passes stop at the next one.
    std::function<bool()> Cancelled;
    // The text of a VAT-return row of a year (the VAT rows list), "!none!" when unknown.
    std::function<QString(int year, const QString &row)> VatRowText;
    // Kind 14 in aging mode: the partner table of an overdue group (1-3), collected for each.
    std::function<std::unique_ptr<TTolvarMemoryDataTable>(int pass)> CollectAnalytics;
    // The trial balance's account totals, collected before the passes; not owned.
    const TGyujtoHalmozo *Accumulator = nullptr;

private:
    bool room() const;
    bool landscape() const { return m_data.PageLayout == 4; }
    int ruleEnd() const { return landscape() ? 2949 : 2079; }
    // The rows of the lines query whose columns hold the key (a key text of keyOf's form);
    // eachColumn: a row belongs under each of its columns' values alone.
    const QVector<mvdata::Bookmark> &linesOf(const QStringList &columns, bool eachColumn, const QString &key);
    // The key of the current voucher or bank statement (year, journal, number).
    QString voucherKey() const;
    void printVoucherHead(bool withReversal);
    void printRecord();
    void chartOfAccounts();
    void economicEvents();
    void currencies();
    void vatRows();
    void vouchers();
    void bankStatement();
    void voucherRegister();
    // The ledger card, journal list and cost-bearer analytics from their collected table
    // (ledgerbodies.cpp); the last page closed.
    void ledgerBody();
    // The trial balance (trialbalancebody.cpp): the whole pass; the pages completed.
    int printTrialBalance();
    // The cash list and cash report (cashlistbody.cpp), from MemoryTable: the whole pass.
    int printCashDesk();
    // The statement (statementbody.cpp), from MemoryTable: the whole pass.
    int printStatement();
    // The count line under the last record of a register list.
    void registerSummary();
    void checkBankItemPage(bool force);
    void setSwitch(const QString &name, bool on);
    void removeSwitch(const QString &name);

    TListaData &m_data;
    TListPrinter &m_printer;
    TListQueryResult &m_result;
    const TListLanguages &m_common;
    TDataSetFieldSource m_main;
    TDataSetFieldSource m_items;
    QString m_previousCurrency;   // kind 5
    QChar m_pageClass;            // kind 1 with a new page per account class
    bool m_firstVatRow = true;    // kind 21
    QHash<QString, QVector<mvdata::Bookmark>> m_lineGroups;   // linesOf's rows by key
    bool m_lineGroupsRead = false;
};

} // namespace reports
