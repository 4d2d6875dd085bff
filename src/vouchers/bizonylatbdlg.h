#pragma once
// The entry dialog of bank statements ("  [  Könyvelési bizonylat - Bank  ]"), also used for
// compensation and general vouchers: the header, the two-line item panel and the VAT-lines
// panel. On PgDn it checks the voucher and writes header, VAT lines and posting lines into
// the voucher object, then closes with OK; numbering and storing are the caller's.
#include "vouchers/entrycheckslogic.h"
#include "vouchers/entrydialog.h"

class TBizonylatItemDlg : public TShortEntryDialog {
    Q_OBJECT
public:
    // `voucher` is the caller's (loaded, its journal set); mode 0 view, 1 edit, 2 new.
    TBizonylatItemDlg(vouchers::EntryKind kind, TBizonylat &voucher, int mode, QWidget *parent = nullptr);
    ~TBizonylatItemDlg() override;

    vouchers::EntryKind Kind() const { return m_kind; }

    // Actions.
    void AC_StoreExecute() override;
    void AC_TaxRowsExecute();
    void AC_EsemenyekExecute();
    void AC_DevNezetExecute() override;
    void SC_GetNextBizszamExecute();
    void BTN_NextSzlaSzamClick();

    // Host operations of the panels.
    TDevizaRecord CurrencyRecord() const override;
    Money OpeningBalance() const override;
    Money ClosingBalance() const override;
    QString StatementCurrency() const override;
    void DefaultLineAccounts(int line) override;
    void FocusPreviousPanel() override;
    void BalanceChanged(Money difference, const QString &text) override;
    QString GetInvoiceNumber() const;
    void FocusHeader();
    void FocusItemFrame();
    void FocusVatFrame();

    Money BalanceDifference() const { return m_balanceDifference; }
    bool VatPanelShown() const { return VatShown(); }

    QLineEdit *DevizaNemView = nullptr;      // none in the general dialog
    QLabel *ArfolyamView = nullptr;
    TMaskedEdit *BankNyitoView = nullptr;    // bank only
    TMaskedEdit *BankZaroView = nullptr;
    QLabel *BankEgyenlegView = nullptr;
    QPushButton *BTN_TaxRows = nullptr;
    TKontirFrame *ItemFrame = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void ShowVoucher();
    void PrepareMode();
    void EnterPostings() override { ItemFrame->FocusFirstField(); }
    void ShowRate(bool ask);
    void CollectVoucher();
    bool CheckHeader();
    bool CheckTotals();
    void dateLeft();
    bool headerKey(QWidget *field, int key);

    vouchers::EntryKind m_kind;
    Money m_balanceDifference;
};

class TBizonylat_B_Dlg : public TBizonylatItemDlg {
    Q_OBJECT
public:
    TBizonylat_B_Dlg(TBizonylat &voucher, int mode, QWidget *parent = nullptr)
        : TBizonylatItemDlg(vouchers::EntryKind::Bank, voucher, mode, parent)
    {
    }
};

class TBizonylat_K_Dlg : public TBizonylatItemDlg {
    Q_OBJECT
public:
    TBizonylat_K_Dlg(TBizonylat &voucher, int mode, QWidget *parent = nullptr)
        : TBizonylatItemDlg(vouchers::EntryKind::Compensation, voucher, mode, parent)
    {
    }
};

class TBizonylat_D_Dlg : public TBizonylatItemDlg {
    Q_OBJECT
public:
    TBizonylat_D_Dlg(TBizonylat &voucher, int mode, QWidget *parent = nullptr)
        : TBizonylatItemDlg(vouchers::EntryKind::General, voucher, mode, parent)
    {
    }
};

// Runs the entry dialog of a bank (journal kind 2), compensation (8) or general (4) voucher
// modally on the voucher; true when it closed with OK (the voucher then holds the entry).
bool RunBankVoucherDialog(TBizonylat &voucher, int journalKind, int mode, QWidget *parent = nullptr);
