#pragma once
// "  [  Bizonylatok karbantartása  ]  ": the voucher maintenance browser, one grid row per
// posting line, from which every voucher operation starts (new, view, edit, logical storno,
// delete), with the order and filter dialog, the voucher search, the related lines, the text
// search and the freeze of the list. The deciding part is TVoucherBrowser and the key
// operations of browserlogic.h; the grid holds a run of rows around where the user stands
// (TBrowserPages), grown as the grid nears either end of it.
#include "vouchers/browserlogic.h"

#include <QDialog>

#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableView;
class TBizKarbantartoKeresoDlg;
class TListModel;
namespace mvdata { class Table; }

// "  [  Bizonylatok sorrendje  ]  ": the order (eleven) and the filter (three) of the list.
class TBizonylatSorrendDlg : public QDialog {
    Q_OBJECT
public:
    TBizonylatSorrendDlg(int order, int filter, QWidget *parent = nullptr);

    int Order() const;
    int Filter() const;

    QRadioButton *OrderButtons[vouchers::BrowserOrderCount] = {};
    QRadioButton *FilterButtons[3] = {};
    QPushButton *BTN_Store = nullptr;
    QPushButton *BTN_Exit = nullptr;
};

class TBizonylatFM : public QDialog {
    Q_OBJECT
public:
    explicit TBizonylatFM(int order = 1, const vouchers::BrowserScope &scope = {}, QWidget *parent = nullptr);
    ~TBizonylatFM() override;

    vouchers::TVoucherBrowser &browser() { return m_browser; }
    const vouchers::TBrowserPages &pages() const { return m_pages; }
    // The grid's current row and its line; -1 / null on an empty list.
    int currentRow() const;
    const vouchers::BrowserRow *current() const;
    void selectRow(int row);

    // The list read again and put on the voucher (and line, when given); on the first row
    // when it is no longer there. Nothing while the list is frozen.
    void RefreshAndLocate(const vouchers::VoucherKey &key, int lineNo = -1);
    // Ctrl+Home / Ctrl+End: the list's first / last row.
    void GoFirst();
    void GoLast();

    // The actions of the keys.
    void NewVouchers();   // F3
    void Edit();          // F4
    void View();          // F10
    void SoftStorno();    // F8
    void Storno();        // Ctrl+F8
    void OrderFilter();   // F5
    void Print();         // F2
    void Related();       // F7
    void Search();        // F12
    void TextSearch();    // Ctrl+F12
    void ToggleFreeze();  // Ctrl+Delete

    QTableView *BizonylatGrid = nullptr;
    QLabel *EvView = nullptr, *NaplojelView = nullptr, *BizonylatszamView = nullptr, *BizonylatKeltView = nullptr,
           *RogzitesView = nullptr, *PartnerNevView = nullptr, *PartnerCimView = nullptr, *SzamlaSzamView = nullptr,
           *KepTipusView = nullptr;
    QGroupBox *DetailGroups[4] = {};   // invoices and itemised openings, bank, cash desk, others
    QLabel *DetailViews[4] = {};
    QLabel *BruttoView = nullptr, *NettoView = nullptr, *AfaView = nullptr;
    QLabel *StornoIndicator = nullptr, *LockedIndicator = nullptr, *AFALockIndicator = nullptr, *LED = nullptr;
    QLabel *OrderLabel = nullptr, *FilterLabel = nullptr;
    QPushButton *BTN_New = nullptr, *BTN_Edit = nullptr, *BTN_View = nullptr, *BTN_SoftDelete = nullptr,
                *BTN_Storno = nullptr, *BTN_Order = nullptr, *BTN_Print = nullptr, *BTN_Related = nullptr,
                *BTN_Search = nullptr, *BTN_TextSearch = nullptr, *BTN_Exit = nullptr;

private:
    // Runs a voucher operation on the current row (copied into `row`); true when the data changed.
    using VoucherOperation = std::function<bool(TVoucherOperations &, mvdata::Table &, const vouchers::BrowserRow &)>;
    bool operate(const VoucherOperation &operation, vouchers::BrowserRow *row);
    // The grid shows the run read afresh, standing on its row `index`.
    void showRun(int index);
    // Stands on the row (read afresh around it); on the first row when it is gone.
    void standOn(const std::optional<vouchers::BrowserRow> &row);
    // Grows the run when the grid nears one of its ends, and cuts its far end when it is long.
    void keepRowsAhead();
    void showRowState();
    void afterAction();
    void rereadUnlessAsListed(const vouchers::BrowserRow &row);

    vouchers::TVoucherBrowser m_browser;
    vouchers::TBrowserPages m_pages;
    TListModel *m_list = nullptr;
    std::unique_ptr<mvdata::Table> m_headers;   // the header cursor the operations work on
    TBizKarbantartoKeresoDlg *m_searchDialog = nullptr;
    QString m_searchText;
    bool m_growing = false;
};

// The menu's "Bizonylatok karbantartása": the browser in voucher-number order, run and freed.
void ShowVoucherBrowser(QWidget *parent = nullptr);

// Printing the current voucher (F2) is done by the lists, which the browser cannot reach: the
// program sets this hook once. Without one the key says printing is not available and prints nothing.
using TVoucherPrintHook = std::function<void(int year, const QString &journal, const QString &number, QWidget *parent)>;
void SetVoucherPrintHook(TVoucherPrintHook hook);
