#pragma once
// The entry dialog of opening general vouchers and closing vouchers
// ("  [  Könyvelési bizonylat - Vegyes bizonylat (Nyitó / Záró) ]  "): a short header (number,
// date, original voucher number), the VAT-lines panel shown on F9 and the four-block posting
// panel. PgDn checks the voucher (header, lines, balance, customer or supplier opened together
// with VAT) and writes header, VAT lines and posting lines into the voucher object, then closes
// with OK; numbering and storing are the caller's.
#include "data/bizonylat.h"
#include "platform/interaction.h"
#include "vouchers/kontirframe.h"
#include "vouchers/vatlineslogic.h"

#include <QDialog>

#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TAFAKep;
class TBiDirKeys;
class TDateEdit;
class TFrame_Kontir_NyitoV;
class TMaskedEdit;

class TBizonylat_N2_Dlg : public QDialog, public TKontirFrameDialogHost {
    Q_OBJECT
public:
    // `voucher` is the caller's (loaded, its journal set); mode 0 view, 1 edit, 2 new.
    TBizonylat_N2_Dlg(TBizonylat &voucher, int mode, QWidget *parent = nullptr);
    ~TBizonylat_N2_Dlg() override;

    int Mode() const { return m_mode; }
    // mv::mrOk or mv::mrCancel once closed.
    int ModalResult() const { return isVisible() ? 0 : result() == QDialog::Accepted ? mv::mrOk : mv::mrCancel; }

    // Actions.
    void AC_StoreExecute();
    void AC_ExitExecute();
    void AC_AFAViewExecute();
    void AC_EsemenyekExecute();
    void AC_DevNezetExecute();
    void AC_CalculatorExecute();
    void AC_GetNextBizSzamExecute();
    void BTN_NextSzlaSzamClick();

    // Host operations of the panels.
    int VoucherYear() const override { return m_voucherYear; }
    TNaploRecord JournalRecord() const override;
    TDevizaRecord CurrencyRecord() const override;
    QDate VoucherDate() const override;
    QString HeaderNumber() const override;
    void SwitchToCurrencyView() override { AC_DevNezetExecute(); }
    void FocusPreviousPanel() override;
    void StoreVoucher() override { AC_StoreExecute(); }
    QString GetExternalNumber() const;
    void FocusHeader();
    void EnterPostingFrame();

    bool VatShown() const { return m_vatShown; }
    bool CurrencyView() const { return m_currencyView; }

    QGroupBox *HeaderGroup = nullptr;
    TMaskedEdit *EvView = nullptr;
    QLineEdit *NaploJelView = nullptr;
    QLabel *NaploSzovegView = nullptr;
    QLineEdit *BizonylatSzamView = nullptr;
    QPushButton *BTN_NextBizSzam = nullptr;
    TDateEdit *BizonylatKeltView = nullptr;
    QLineEdit *SzamlaSzamView = nullptr;
    QPushButton *BTN_NextSzlaSzam = nullptr;
    QLabel *ViewIndicator = nullptr;
    QLabel *StornoIndicator = nullptr;
    QLabel *DevizaWarning = nullptr;
    QPushButton *BTN_Exit = nullptr;
    QPushButton *BTN_Store = nullptr;
    QPushButton *BTN_AFAView = nullptr;
    QPushButton *BTN_Esemenyek = nullptr;
    QPushButton *BTN_DevNezet = nullptr;
    QPushButton *BTN_Calculator = nullptr;
    TFrame_Kontir_NyitoV *PostingFrame = nullptr;
    TAFAKep *VatFrame = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    class VatHost;
    void ShowVoucher();
    void PrepareMode();
    void ArrangePanels();
    void CollectVoucher();
    bool CheckVoucher();
    void dateLeft();
    bool headerKey(QWidget *field, QKeyEvent *e);

    TBizonylat &m_voucher;
    int m_mode;
    TKontirBuffer m_postingBuffer;
    TAFAKepBuffer m_vatBuffer;
    std::unique_ptr<VatHost> m_vatHost;
    bool m_vatShown = false;
    bool m_currencyView = false;
    int m_voucherYear = 0;
    bool m_shown = false;
    bool m_busy = false;
    TBiDirKeys *m_navigation = nullptr;
};

// Runs the opening general / closing dialog modally on the voucher of journal kind 5 or 7;
// true when it closed with OK (the voucher then holds the entry).
bool RunOpeningVoucherDialog(TBizonylat &voucher, int journalKind, int mode, QWidget *parent = nullptr);
