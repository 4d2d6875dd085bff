#pragma once
// The entry dialog of customer and supplier invoices ("  [  Könyvelési bizonylat  -  Vevők /
// Szállítók ]  "): the invoice header with partner, the four dates, payment method and currency,
// the VAT-lines panel and the single-line posting panel. Entering the postings proposes them from
// the VAT lines by the journal's templates; PgDn writes header, VAT lines and posting lines into
// the voucher object, runs the header check and the store check and closes with OK when both
// pass. Numbering and storing are the caller's. What is decided lives in invoicelogic.h.
#include "data/bizonylat.h"
#include "platform/interaction.h"
#include "vouchers/entryformparts.h"
#include "vouchers/invoicelogic.h"
#include "vouchers/postinglogic.h"
#include "vouchers/vatlineslogic.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TAFAKep;
class TBiDirKeys;
class TDateEdit;
class TKontirKep_A;
class TMaskedEdit;

class TBizonylat_A_Dlg : public QDialog, public TEntryPartnerHeader, public TAFAKepHost, public TKontirKepHost {
    Q_OBJECT
public:
    // `voucher` is the caller's (loaded, its journal set); `journalKind` 0 customer, 1 supplier;
    // mode 0 view, 1 edit, 2 new.
    TBizonylat_A_Dlg(TBizonylat &voucher, int journalKind, int mode, QWidget *parent = nullptr)
        : TBizonylat_A_Dlg(voucher, journalKind, mode, vouchers::InvoiceDialogKind::Invoice, parent) {}
    ~TBizonylat_A_Dlg() override;

    int Mode() const { return m_mode; }
    // mv::mrOk or mv::mrCancel once closed.
    int ModalResult() const { return isVisible() ? 0 : result() == QDialog::Accepted ? mv::mrOk : mv::mrCancel; }

    // Actions.
    void AC_StoreExecute();
    void AC_ExitExecute();
    void AC_EsemenyekExecute();
    void AC_CalculatorExecute();
    void AC_DevNezetExecute();
    void AC_GetNextBizSzamExecute();
    void BTN_NextSzlaSzamClick();

    // Host operations of the two panels.
    int VoucherYear() const override { return m_voucherYear; }
    TNaploRecord JournalRecord() const override;
    TDevizaRecord CurrencyRecord() const override;
    QDate VoucherDate() const override;
    QDate VatDate() const override;
    QString InvoiceNumber() const override;
    void FocusNextPanel() override { FocusPostingFrame(); }
    void FocusPreviousPanel() override { FocusHeader(); }
    QString HeaderNumber() const override;
    bool HasPartner() const override;
    bool ProposePostings() override;
    Money RemainingNetAmount() const override;
    QString DefaultLineText() const override;
    void SwitchToCurrencyView() override { AC_DevNezetExecute(); }
    void FocusVatFrame() override;
    void StoreVoucher() override { AC_StoreExecute(); }
    void FocusPostingFrame();
    void FocusHeader();

    bool CurrencyView() const { return m_currencyView; }

    TDateEdit *BizonylatKeltView = nullptr;
    TDateEdit *TeljesitesKelt = nullptr;
    TDateEdit *AFADatumView = nullptr;
    TDateEdit *FizetesHatarView = nullptr;
    TMaskedEdit *FizetesModView = nullptr;
    QLabel *FizetesModSzoveg = nullptr;
    QPushButton *BTN_Exit = nullptr;
    QPushButton *BTN_Store = nullptr;
    QPushButton *BTN_Esemenyek = nullptr;
    QPushButton *BTN_DevNezet = nullptr;
    QPushButton *SB_Szamologep = nullptr;
    TAFAKep *VatFrame = nullptr;
    TKontirKep_A *KontirFrame = nullptr;

protected:
    // The dialogs with an invoice header share this one; `kind` decides the differences of the
    // itemised opening (field order, no proposal, partner checked at store, its store steps).
    TBizonylat_A_Dlg(TBizonylat &voucher, int journalKind, int mode, vouchers::InvoiceDialogKind kind, QWidget *parent);

    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The store's steps after the dates were taken: the fields into the voucher and its checks
    // (messages shown, the focus on the refused field). True when the dialog may close with OK.
    virtual bool CollectAndCheck();
    // The voucher's header with the header fields' values.
    TBizonylatFejRecord HeaderFromFields() const;
    void CollectVoucher();
    void focusField(vouchers::InvoiceField field);

    TBizonylat &m_voucher;
    const vouchers::InvoiceDialogKind m_kind;
    int m_journalKind;
    int m_mode;
    TAFAKepBuffer m_vatBuffer;
    TKontirBuffer m_postingBuffer;
    int m_voucherYear = 0;

private:
    void ShowVoucher();
    void PrepareMode();
    void RefreshPartnerAndRate(bool ask);
    bool headerKey(QWidget *field, QKeyEvent *e);
    void voucherDateLeft();
    void fulfilmentLeft();
    void currencyLeft();
    void partnerLeft(QWidget *field);
    void invoiceNumberLeft();
    void pickPartner(int order);
    void pickPaymentMethod();
    void pickNote();
    void pickCurrency();
    void followCurrency();

    bool m_currencyView = false;
    bool m_shown = false;
    bool m_busy = false;
    TBiDirKeys *m_navigation = nullptr;
};

// Runs the invoice dialog modally on the voucher of a customer (0) or supplier (1) journal;
// true when it closed with OK (the voucher then holds the entry).
bool RunInvoiceVoucherDialog(TBizonylat &voucher, int journalKind, int mode, QWidget *parent = nullptr);
