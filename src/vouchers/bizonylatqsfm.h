#pragma once
// The original-voucher quick search: the posting panels open it with F2 in a line's reference
// fields to pick the voucher the line settles or refers to. It lists every stored,
// non-reversed voucher outside the bank journals with its open amount, in one of five list
// types (two of them only the invoices still open) and one of three narrowings chosen with F5,
// with key searches by year, journal and number or by the original number, and a partner
// search. The deciding part is TOriginalVoucherSearch (vouchersearchlogic.h); the form holds
// the keys.
#include "data/records/voucherrecords.h"
#include "vouchers/vouchersearchlogic.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class TBiDirKeys;
class TListModel;
class TPartnerSearchField;
class TMaskedEdit;

// F5: the list type and narrowing of the quick search.
class TBizonylatQSOrderDlg : public QDialog {
    Q_OBJECT
public:
    TBizonylatQSOrderDlg(int narrowing, int listType, QWidget *parent = nullptr);

    int ListType() const;
    int Narrowing() const;

    QRadioButton *ListTypeButtons[5] = {};
    QRadioButton *NarrowingButtons[4] = {};
    QPushButton *BTN_Store = nullptr;
    QPushButton *BTN_Exit = nullptr;
};

class TBizonylatQSFM : public QDialog {
    Q_OBJECT
public:
    // position: the voucher the list opens on (year 0: the first row, the partner field first).
    explicit TBizonylatQSFM(const TBizonylatFejRecord &position, QWidget *parent = nullptr);
    ~TBizonylatQSFM() override;

    const vouchers::TOriginalVoucherSearch &search() const { return m_search; }
    // The grid's current row; -1 on an empty list.
    int currentRow() const;
    void selectRow(int row);
    // The row chosen with Enter (valid after the form closed with OK).
    const vouchers::OriginalVoucherRow &chosen() const { return m_chosen; }

    // The actions of the keys.
    void Order();        // F5
    void ViewCurrent();  // F10
    void Search();       // F12
    void Select();       // Enter in the grid

    QTableView *BizonylatGrid = nullptr;
    QLabel *ListaTipusView = nullptr;
    QLabel *FilterTipusView = nullptr;
    QLabel *PartnerNevView = nullptr;
    QLabel *PartnerCimView = nullptr;
    QLineEdit *PartnerView = nullptr;
    TMaskedEdit *EvView = nullptr;
    QLineEdit *NaplojelView = nullptr;
    QLineEdit *BizonylatSzamView = nullptr;
    QLineEdit *SzamlaSzamView = nullptr;
    QPushButton *BTN_View = nullptr;
    QPushButton *BTN_Search = nullptr;
    QPushButton *BTN_Select = nullptr;
    QPushButton *BTN_Exit = nullptr;
    QPushButton *BTN_Order = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuilt(int row);
    void updateLabels();
    void showPartnerOfRow();
    bool fieldKey(QWidget *field, QKeyEvent *e);
    bool partnerKey(QKeyEvent *e);
    void keySearch(QWidget *field);
    void dropNarrowing();

    vouchers::TOriginalVoucherSearch m_search;
    TListModel *m_model = nullptr;
    TBiDirKeys *m_keys = nullptr;
    TBizonylatFejRecord m_position;
    vouchers::OriginalVoucherRow m_chosen;
    std::unique_ptr<TPartnerSearchField> m_partner;
    QString m_searchText;
    QWidget *m_firstFocus = nullptr;
    bool m_shown = false;
};

// The picker of the posting panels: the quick search opened on header's key. On a choice the
// chosen voucher's stored header row is put into `header` and the result is true; a voucher
// deleted meanwhile gives message 9005, `header` cleared and false; cancel leaves `header` as
// it was and gives false.
bool SelectOriginalVoucher(TBizonylatFejRecord &header, QWidget *parent = nullptr);
