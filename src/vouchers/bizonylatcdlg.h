#pragma once
// The entry dialog of cash-desk vouchers ("  [  Könyvelési bizonylat - Pénztár  ]  "): the header
// with partner, direction ("Be" cash in, "Ki" cash out), notes and the journal's cash balance,
// the VAT-lines panel and the single-line posting panel. The posting lines are proposed from the
// VAT lines by the journal's templates; PgDn checks the voucher and writes header, VAT lines and
// posting lines into the voucher object, then closes with OK. Numbering and storing are the
// caller's.
#include "data/bizonylat.h"
#include "platform/interaction.h"
#include "vouchers/entryformparts.h"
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
class TVariantEdit;

class TBizonylat_C_Dlg : public QDialog, public TEntryPartnerHeader, public TAFAKepHost, public TKontirKepHost {
    Q_OBJECT
public:
    // `voucher` is the caller's (loaded, its journal set); mode 0 view, 1 edit, 2 new.
    TBizonylat_C_Dlg(TBizonylat &voucher, int mode, QWidget *parent = nullptr);
    ~TBizonylat_C_Dlg() override;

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
    // Double-click on the balance: the cash account's balance over the journal, this voucher left out.
    void ShowCashBalance();

    // Host operations of the two panels.
    int VoucherYear() const override { return m_voucherYear; }
    TNaploRecord JournalRecord() const override;
    TDevizaRecord CurrencyRecord() const override;
    QDate VoucherDate() const override;
    QDate VatDate() const override { return VoucherDate(); }
    QString InvoiceNumber() const override;
    bool IsCashDesk() const override { return true; }
    void FocusNextPanel() override { FocusItemFrame(); }
    void FocusPreviousPanel() override { FocusHeader(); }
    QString HeaderNumber() const override;
    bool HasPartner() const override;
    bool ProposePostings() override;
    Money RemainingNetAmount() const override;
    QString DefaultLineText() const override;
    void SwitchToCurrencyView() override { AC_DevNezetExecute(); }
    void FocusVatFrame() override;
    void StoreVoucher() override { AC_StoreExecute(); }
    void FocusItemFrame();
    void FocusHeader();

    bool CurrencyView() const { return m_currencyView; }
    Money CashBalance() const { return m_cashBalance; }

    TDateEdit *BizonylatKeltView = nullptr;
    TMaskedEdit *PenztarEgyenlegView = nullptr;
    TVariantEdit *IranyView = nullptr;
    QPushButton *BTN_Exit = nullptr;
    QPushButton *BTN_Store = nullptr;
    QPushButton *BTN_Esemenyek = nullptr;
    QPushButton *BTN_DevNezet = nullptr;
    QPushButton *SB_Szamologep = nullptr;
    TAFAKep *VatFrame = nullptr;
    TKontirKep_A *KontirFrame = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowVoucher();
    void PrepareMode();
    void ShowPartnerAndRate(bool ask);
    void CollectVoucher();
    bool CheckHeader();
    bool CheckTotals();
    bool headerKey(QWidget *field, QKeyEvent *e);
    void dateLeft();
    void partnerLeft(QWidget *field);
    void invoiceNumberLeft();
    void pickPartner(int order);
    void pickNote();
    void pickCurrency();
    void directionChanged();
    bool direction() const;
    void setDirection(bool incoming);

    TBizonylat &m_voucher;
    int m_mode;
    TAFAKepBuffer m_vatBuffer;
    TKontirBuffer m_postingBuffer;
    bool m_currencyView = false;
    int m_voucherYear = 0;
    Money m_cashBalance;
    bool m_shown = false;
    bool m_busy = false;
    TBiDirKeys *m_navigation = nullptr;
};

// Runs the cash-desk dialog modally on the voucher; true when it closed with OK (the voucher
// then holds the entry).
bool RunCashVoucherDialog(TBizonylat &voucher, int mode, QWidget *parent = nullptr);
