#pragma once
// The entry dialog of opening general vouchers and closing vouchers
// ("  [  Könyvelési bizonylat - Vegyes bizonylat (Nyitó / Záró) ]  "): a short header (number,
// date, original voucher number), the VAT-lines panel shown on F9 and the four-block posting
// panel. PgDn checks the voucher (header, lines, balance, customer or supplier opened together
// with VAT) and writes header, VAT lines and posting lines into the voucher object, then closes
// with OK; numbering and storing are the caller's.
#include "vouchers/entrydialog.h"
#include "vouchers/kontirframe.h"

#include <memory>

class TFrame_Kontir_NyitoV;

class TBizonylat_N2_Dlg : public TEntryDialog, public TEntryHeader, public TKontirFrameDialogHost {
    Q_OBJECT
public:
    // `voucher` is the caller's (loaded, its journal set); mode 0 view, 1 edit, 2 new.
    TBizonylat_N2_Dlg(TBizonylat &voucher, int mode, QWidget *parent = nullptr);
    ~TBizonylat_N2_Dlg() override;

    // Actions.
    void AC_StoreExecute();
    void AC_AFAViewExecute();
    void AC_EsemenyekExecute();
    void AC_DevNezetExecute();
    void AC_GetNextBizSzamExecute();
    void BTN_NextSzlaSzamClick();

    // Host operations of the panels.
    int VoucherYear() const override { return m_voucherYear; }
    TNaploRecord JournalRecord() const override { return voucherJournal(); }
    TDevizaRecord CurrencyRecord() const override { return voucherCurrencyOrForint(); }
    QDate VoucherDate() const override;
    QString HeaderNumber() const override;
    void SwitchToCurrencyView() override { AC_DevNezetExecute(); }
    void FocusPreviousPanel() override;
    void StoreVoucher() override { AC_StoreExecute(); }
    QString GetExternalNumber() const;
    void FocusHeader();
    void EnterPostingFrame();

    bool VatShown() const { return m_vatShown; }

    TDateEdit *BizonylatKeltView = nullptr;
    QPushButton *BTN_AFAView = nullptr;
    QPushButton *BTN_Calculator = nullptr;
    TFrame_Kontir_NyitoV *PostingFrame = nullptr;
    TAFAKep *VatFrame = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void ShowVoucher();
    void PrepareMode();
    void ArrangePanels();
    void CollectVoucher();
    bool CheckVoucher();
    void dateLeft();
    bool headerKey(QWidget *field, QKeyEvent *e);

    TKontirBuffer m_postingBuffer;
    TAFAKepBuffer m_vatBuffer;
    std::unique_ptr<TAFAKepHost> m_vatHost;
    bool m_vatShown = false;
    bool m_busy = false;
};

// Runs the opening general / closing dialog modally on the voucher of journal kind 5 or 7;
// true when it closed with OK (the voucher then holds the entry).
bool RunOpeningVoucherDialog(TBizonylat &voucher, int journalKind, int mode, QWidget *parent = nullptr);
