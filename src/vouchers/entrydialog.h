#pragma once
// What the voucher entry dialogs have in common: TEntryDialog holds the voucher and the mode, the
// journal's year and the forint / currency view, leaves on Esc, runs the calculator on F7 and
// proposes the next numbers; TPartnerEntryDialog adds what the dialogs with a partner header, a
// VAT-lines panel and a single-line posting panel (invoices, cash desk, itemised openings) share.
#include "data/bizonylat.h"
#include "platform/interaction.h"
#include "vouchers/entryformparts.h"
#include "vouchers/kontirframe.h"
#include "vouchers/postinglogic.h"
#include "vouchers/vatlineslogic.h"

#include <QDialog>
#include <QLineEdit>

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

class QKeyEvent;
class QPushButton;
class TAFAKep;
class TBiDirKeys;
class TDateEdit;
class TEditColorizer;
class TKontirKep_A;

class TEntryDialog : public QDialog {
    Q_OBJECT
public:
    ~TEntryDialog() override;

    int Mode() const { return m_mode; }
    // mv::mrOk or mv::mrCancel once closed.
    int ModalResult() const { return isVisible() ? 0 : result() == QDialog::Accepted ? mv::mrOk : mv::mrCancel; }
    bool CurrencyView() const { return m_currencyView; }

    // Esc: closes at once when only viewing, else when the user agrees to leave without storing.
    void AC_ExitExecute();
    // F7: the calculator on the focused amount.
    void AC_CalculatorExecute();

    QPushButton *BTN_Exit = nullptr;
    QPushButton *BTN_Store = nullptr;
    QPushButton *BTN_Esemenyek = nullptr;
    QPushButton *BTN_DevNezet = nullptr;
    // The plate's buttons every dialog names alike.
    void takePlate(const EntryPlate &plate);

protected:
    // `voucher` is the caller's (loaded, its journal set); mode 0 view, 1 edit, 2 new.
    TEntryDialog(TBizonylat &voucher, int mode, QWidget *parent);

    TNaploRecord voucherJournal() const;
    TDevizaRecord voucherCurrency() const;
    // The voucher's rate record; a voucher without a currency is in forints.
    TDevizaRecord voucherCurrencyOrForint() const;
    // The VAT-lines panel shown or hidden (F9); once the dialog is visible the focus goes into
    // the VAT lines when shown, else `enterPostings` runs.
    void arrangeVatPanel(TAFAKep *vatFrame, bool shown, const std::function<void()> &enterPostings);
    // F2 or [+] on a number: nothing in view mode; else the journal's next voucher number
    // (`invoice` false) or original voucher number put into `field`, and the focus on `then`.
    void proposeNumber(bool invoice, QLineEdit *field, QWidget *then);
    // True only the first time the dialog is shown; it is then placed at the top of its screen.
    bool firstShow();
    // The store (PgDn): closes at once when only viewing; dates typed but not yet taken must be
    // dates; then `collectAndCheck` (the fields into the voucher and its checks, messages shown)
    // decides whether the dialog closes with OK.
    void storeAndClose(std::initializer_list<TDateEdit *> dates, const std::function<bool()> &collectAndCheck);

    TBizonylat &m_voucher;
    const int m_mode;
    int m_voucherYear = 0;
    bool m_currencyView = false;
    TBiDirKeys *m_navigation = nullptr;

private:
    bool m_shown = false;
};

// Runs an entry dialog modally; true when it closed with OK (the voucher then holds the entry).
template <class Dialog, class... Args>
bool RunEntryDialog(Args &&...args)
{
    Dialog dlg(std::forward<Args>(args)...);
    dlg.exec();
    return dlg.ModalResult() == mv::mrOk;
}

// The VAT-lines panel's view of a dialog that shows it on F9 (bank, compensation, general and
// opening vouchers): the VAT date is the voucher date, the invoice number the original number;
// `Next` enters the panel after the VAT lines, PgUp goes back to the header.
template <class Dialog, void (Dialog::*Next)()>
class TShownVatHost : public TAFAKepHost {
public:
    explicit TShownVatHost(Dialog *dlg) : m_dlg(dlg) {}
    int VoucherYear() const override { return m_dlg->VoucherYear(); }
    QDate VatDate() const override { return m_dlg->VoucherDate(); }
    QString InvoiceNumber() const override { return m_dlg->SzamlaSzamView->text().trimmed(); }
    TDevizaRecord CurrencyRecord() const override { return m_dlg->CurrencyRecord(); }
    TNaploRecord JournalRecord() const override { return m_dlg->JournalRecord(); }
    void FocusNextPanel() override { (m_dlg->*Next)(); }
    void FocusPreviousPanel() override { m_dlg->FocusHeader(); }

private:
    Dialog *m_dlg;
};

// The dialogs with the short header, a posting panel and the VAT-lines panel shown on F9 (bank,
// compensation, general, opening general and closing vouchers).
class TShortEntryDialog : public TEntryDialog, public TEntryHeader, public TKontirFrameDialogHost {
    Q_OBJECT
public:
    ~TShortEntryDialog() override;

    virtual void AC_StoreExecute() = 0;
    virtual void AC_DevNezetExecute() = 0;

    // Host operations of the panels.
    void SwitchToCurrencyView() override { AC_DevNezetExecute(); }
    void StoreVoucher() override { AC_StoreExecute(); }
    int VoucherYear() const override { return m_voucherYear; }
    TNaploRecord JournalRecord() const override { return voucherJournal(); }
    QDate VoucherDate() const override;
    QString HeaderNumber() const override;
    bool VatShown() const { return m_vatShown; }

    TDateEdit *BizonylatKeltView = nullptr;
    QPushButton *BTN_Calculator = nullptr;
    TAFAKep *VatFrame = nullptr;

protected:
    TShortEntryDialog(TBizonylat &voucher, int mode, QWidget *parent);

    // The VAT-lines panel on the voucher's VAT lines, shown when it has any; `host` is its view
    // of the dialog.
    void BuildVatPanel(std::unique_ptr<TAFAKepHost> host);
    // F9: the VAT-lines panel shown or hidden.
    void ToggleVatPanel();
    // The VAT-lines panel shown or hidden as it should be; once the dialog is visible the focus
    // goes into the VAT lines when shown, else into the posting panel.
    void ArrangePanels();
    virtual void EnterPostings() = 0;

    TKontirBuffer m_postingBuffer;
    TAFAKepBuffer m_vatBuffer;
    bool m_vatShown = false;

private:
    std::unique_ptr<TAFAKepHost> m_vatHost;
};

class TPartnerEntryDialog : public TEntryDialog, public TEntryPartnerHeader, public TAFAKepHost, public TKontirKepHost {
    Q_OBJECT
public:
    ~TPartnerEntryDialog() override;

    // Actions.
    virtual void AC_StoreExecute() = 0;
    void AC_EsemenyekExecute();
    void AC_DevNezetExecute();
    void AC_GetNextBizSzamExecute();

    // Host operations of the two panels.
    int VoucherYear() const override { return m_voucherYear; }
    TNaploRecord JournalRecord() const override { return voucherJournal(); }
    TDevizaRecord CurrencyRecord() const override { return voucherCurrency(); }
    QDate VoucherDate() const override;
    QString InvoiceNumber() const override;
    QString HeaderNumber() const override;
    bool HasPartner() const override;
    void FocusNextPanel() override;
    void FocusPreviousPanel() override { FocusHeader(); }
    void SwitchToCurrencyView() override { AC_DevNezetExecute(); }
    void FocusVatFrame() override;
    void StoreVoucher() override { AC_StoreExecute(); }
    void FocusHeader();

    TDateEdit *BizonylatKeltView = nullptr;
    QPushButton *SB_Szamologep = nullptr;
    TAFAKep *VatFrame = nullptr;
    TKontirKep_A *KontirFrame = nullptr;

protected:
    TPartnerEntryDialog(TBizonylat &voucher, int mode, QWidget *parent);

    // The VAT-lines panel, the posting panel (the itemised opening's where `openingPostings`)
    // and the button plate under the header, each panel on the voucher's lines.
    void BuildPanels(bool openingPostings);
    // The header fields in their Tab order on the Enter and arrow keys ("*" today, other keys by
    // headerKey), coloured (`required` yellow) and watched by the dialog for their leaving.
    // Returns the colouring for further fields.
    TEditColorizer *AttachHeaderFields(const QList<QWidget *> &fields, const std::function<bool(QWidget *)> &required);
    // A voucher shown: the fields of the header every such dialog has; a new voucher takes the
    // journal's VAT defaults.
    void ShowCommonHeader(const TBizonylatFejRecord &h, const TNaploRecord &journal);
    // The header's common fields into the voucher's header.
    void CommonHeaderInto(TBizonylatFejRecord &h) const;
    void PrepareMode();
    // The partner's name by the code and site in the fields.
    void ShowPartnerName();
    // The currency view switched on or off as the voucher's currency is foreign or forint.
    void followCurrency();

    // A key in a header field: F2 runs the field's picker (none in view mode); true when taken.
    virtual bool headerKey(QWidget *field, QKeyEvent *e);
    // F2 on a field only the dialog has; true when it was one.
    virtual bool pickOnOwnField(QWidget *field) { (void)field; return false; }
    // A header field left (not to a picker or another window).
    virtual void headerFieldLeft(QWidget *field);
    virtual void partnerLeft(QWidget *field) = 0;
    virtual void invoiceNumberLeft() = 0;
    virtual void pickCurrency() = 0;
    virtual void BTN_NextSzlaSzamClick() = 0;
    // A partner chosen in the picker is in the voucher and the partner fields; the dialog takes
    // what follows from it.
    virtual void partnerPicked(const TPartnerRecord &p) = 0;
    void pickPartner(int order);
    void pickNote();

    bool eventFilter(QObject *watched, QEvent *event) override;

    TAFAKepBuffer m_vatBuffer;
    TKontirBuffer m_postingBuffer;
    bool m_busy = false;
};
