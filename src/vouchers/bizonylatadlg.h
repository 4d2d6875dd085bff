#pragma once
// The entry dialog of customer and supplier invoices ("  [  Könyvelési bizonylat  -  Vevők /
// Szállítók ]  "): the invoice header with partner, the four dates, payment method and currency,
// the VAT-lines panel and the single-line posting panel. Entering the postings proposes them from
// the VAT lines by the journal's templates; PgDn writes header, VAT lines and posting lines into
// the voucher object, runs the header check and the store check and closes with OK when both
// pass. Numbering and storing are the caller's. What is decided lives in invoicelogic.h.
#include "vouchers/entrydialog.h"
#include "vouchers/invoicelogic.h"

class QLabel;
class TMaskedEdit;

class TBizonylat_A_Dlg : public TPartnerEntryDialog {
    Q_OBJECT
public:
    // `voucher` is the caller's (loaded, its journal set); `journalKind` 0 customer, 1 supplier;
    // mode 0 view, 1 edit, 2 new.
    TBizonylat_A_Dlg(TBizonylat &voucher, int journalKind, int mode, QWidget *parent = nullptr)
        : TBizonylat_A_Dlg(voucher, journalKind, mode, vouchers::InvoiceDialogKind::Invoice, parent) {}
    ~TBizonylat_A_Dlg() override;

    // Actions.
    void AC_StoreExecute() override;
    void BTN_NextSzlaSzamClick() override;

    // Host operations of the two panels.
    QDate VatDate() const override;
    bool ProposePostings() override;
    Money RemainingNetAmount() const override;
    QString DefaultLineText() const override;
    void FocusPostingFrame() { FocusNextPanel(); }

    TDateEdit *TeljesitesKelt = nullptr;
    TDateEdit *AFADatumView = nullptr;
    TDateEdit *FizetesHatarView = nullptr;
    TMaskedEdit *FizetesModView = nullptr;
    QLabel *FizetesModSzoveg = nullptr;

protected:
    // The dialogs with an invoice header share this one; `kind` decides the differences of the
    // itemised opening (field order, no proposal, partner checked at store, its store steps).
    TBizonylat_A_Dlg(TBizonylat &voucher, int journalKind, int mode, vouchers::InvoiceDialogKind kind, QWidget *parent);

    void showEvent(QShowEvent *e) override;

    // The store's steps after the dates were taken: the fields into the voucher and its checks
    // (messages shown, the focus on the refused field). True when the dialog may close with OK.
    virtual bool CollectAndCheck();
    // The voucher's header with the header fields' values.
    TBizonylatFejRecord HeaderFromFields() const;
    void CollectVoucher();
    void focusField(vouchers::InvoiceField field);

    const vouchers::InvoiceDialogKind m_kind;
    int m_journalKind;

private:
    void ShowVoucher();
    // The partner's name and address, the payment method's text and the rate line; in modes 1
    // and 2 the voucher takes the rate of the currency field (`ask`: the fulfilment day's rate,
    // a missing one asked for). A currency the voucher changes to is always asked for on that
    // day, whoever put it in the field (typed, picked, a partner's); without its rate (Esc at
    // the rate dialog) the field takes the old currency back and every figure stays: false then.
    bool RefreshPartnerAndRate(bool ask);
    bool pickOnOwnField(QWidget *field) override;
    void headerFieldLeft(QWidget *field) override;
    void partnerLeft(QWidget *field) override;
    void invoiceNumberLeft() override;
    void pickCurrency() override;
    void partnerPicked(const TPartnerRecord &p) override;
    // The partner's code, site, payment method and currency into the header and its fields.
    void takePartnerIntoHeader(const TPartnerRecord &p);
    void voucherDateLeft();
    void fulfilmentLeft();
    void currencyLeft();
    void pickPaymentMethod();
};

// Runs the invoice dialog modally on the voucher of a customer (0) or supplier (1) journal;
// true when it closed with OK (the voucher then holds the entry).
bool RunInvoiceVoucherDialog(TBizonylat &voucher, int journalKind, int mode, QWidget *parent = nullptr);
