#pragma once
// The entry dialog of opening general vouchers and closing vouchers
// ("  [  Könyvelési bizonylat - Vegyes bizonylat (Nyitó / Záró) ]  "): a short header (number,
// date, original voucher number), the VAT-lines panel shown on F9 and the four-block posting
// panel. PgDn checks the voucher (header, lines, balance, customer or supplier opened together
// with VAT) and writes header, VAT lines and posting lines into the voucher object, then closes
// with OK; numbering and storing are the caller's.
#include "vouchers/entrydialog.h"

class TFrame_Kontir_NyitoV;

class TBizonylat_N2_Dlg : public TShortEntryDialog {
    Q_OBJECT
public:
    // `voucher` is the caller's (loaded, its journal set); mode 0 view, 1 edit, 2 new.
    TBizonylat_N2_Dlg(TBizonylat &voucher, int mode, QWidget *parent = nullptr);
    ~TBizonylat_N2_Dlg() override;

    // Actions.
    void AC_StoreExecute() override;
    void AC_AFAViewExecute();
    void AC_EsemenyekExecute();
    void AC_DevNezetExecute() override;
    void AC_GetNextBizSzamExecute();
    void BTN_NextSzlaSzamClick();

    // Host operations of the panels.
    TDevizaRecord CurrencyRecord() const override { return voucherCurrencyOrForint(); }
    void FocusPreviousPanel() override;
    QString GetExternalNumber() const;
    void FocusHeader();
    void EnterPostingFrame();

    QPushButton *BTN_AFAView = nullptr;
    TFrame_Kontir_NyitoV *PostingFrame = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void ShowVoucher();
    void PrepareMode();
    void EnterPostings() override { EnterPostingFrame(); }
    void CollectVoucher();
    bool CheckVoucher();
    void dateLeft();
    bool headerKey(QWidget *field, QKeyEvent *e);

    bool m_busy = false;
};

// Runs the opening general / closing dialog modally on the voucher of journal kind 5 or 7;
// true when it closed with OK (the voucher then holds the entry).
bool RunOpeningVoucherDialog(TBizonylat &voucher, int journalKind, int mode, QWidget *parent = nullptr);
