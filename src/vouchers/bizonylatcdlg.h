#pragma once
// The entry dialog of cash-desk vouchers ("  [  Könyvelési bizonylat - Pénztár  ]  "): the header
// with partner, direction ("Be" cash in, "Ki" cash out), notes and the journal's cash balance,
// the VAT-lines panel and the single-line posting panel. The posting lines are proposed from the
// VAT lines by the journal's templates; PgDn checks the voucher and writes header, VAT lines and
// posting lines into the voucher object, then closes with OK. Numbering and storing are the
// caller's.
#include "vouchers/entrydialog.h"

class TMaskedEdit;
class TVariantEdit;

class TBizonylat_C_Dlg : public TPartnerEntryDialog {
    Q_OBJECT
public:
    // `voucher` is the caller's (loaded, its journal set); mode 0 view, 1 edit, 2 new.
    TBizonylat_C_Dlg(TBizonylat &voucher, int mode, QWidget *parent = nullptr);
    ~TBizonylat_C_Dlg() override;

    // Actions.
    void AC_StoreExecute() override;
    void BTN_NextSzlaSzamClick() override;
    // Double-click on the balance: the cash account's balance over the journal, this voucher left out.
    void ShowCashBalance();

    // Host operations of the two panels.
    QDate VatDate() const override { return VoucherDate(); }
    bool IsCashDesk() const override { return true; }
    bool ProposePostings() override;
    Money RemainingNetAmount() const override;
    QString DefaultLineText() const override;
    void FocusItemFrame() { FocusNextPanel(); }

    Money CashBalance() const { return m_cashBalance; }

    TMaskedEdit *PenztarEgyenlegView = nullptr;
    TVariantEdit *IranyView = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowVoucher();
    void ShowPartnerAndRate(bool ask);
    void CollectVoucher();
    bool CheckHeader();
    bool CheckTotals();
    bool headerKey(QWidget *field, QKeyEvent *e) override;
    void headerFieldLeft(QWidget *field) override;
    void partnerLeft(QWidget *field) override;
    void invoiceNumberLeft() override;
    void pickCurrency() override;
    void partnerPicked(const TPartnerRecord &p) override;
    void dateLeft();
    void directionChanged();
    bool direction() const;
    void setDirection(bool incoming);

    Money m_cashBalance;
};

// Runs the cash-desk dialog modally on the voucher; true when it closed with OK (the voucher
// then holds the entry).
bool RunCashVoucherDialog(TBizonylat &voucher, int mode, QWidget *parent = nullptr);
