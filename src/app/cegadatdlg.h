#pragma once
// The company data dialog: identity, addresses, registration data, tax and bank numbers and
// the company-level settings of the open company. It edits the record it is given in place;
// the caller saves it when the dialog closes with OK.
#include "app/cegadatrules.h"

#include <QDialog>

#include <array>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QTabWidget;
class TBiDirKeys;
class TDateEdit;
class TMaskedEdit;
struct TCegAdatRecord;

class TCegAdatDlg : public QDialog {
    Q_OBJECT
public:
    TCegAdatDlg(TCegAdatRecord &record, QWidget *parent = nullptr);

    virtual void LoadControls();
    // Copies the controls into the record. A typed date that is not a date stops it: the error
    // is said, the field's page shown and the focus left in it, and nothing is copied (false).
    virtual bool StoreControls();
    virtual void SetupPages();
    // PgDn: rights, then the checks; closes with OK when they pass.
    void AC_StoreExecute();
    void BTN_PostaCimGetClick();
    // Entering the postal page: offers once to copy the seat's address. False when a date
    // typed on another page was refused (the focus went back to it).
    bool Page_TelephelyEnter();

    QTabWidget *CegSetupPages = nullptr;
    // [F5] Alapadatok
    QLineEdit *CegNevView = nullptr;
    QLineEdit *CegNevHosszuView = nullptr;
    QLineEdit *CegIrszView = nullptr;
    QLineEdit *CegVarosView = nullptr;
    QLineEdit *CegCimView = nullptr;
    QLineEdit *CegTelefon1View = nullptr;
    QLineEdit *CegTelefon2View = nullptr;
    QLineEdit *CegEMailView = nullptr;
    TMaskedEdit *CegAdoszamView = nullptr;
    QLineEdit *CegEUAdoszamView = nullptr;
    std::array<QLineEdit *, 3> CegBankNevView{};
    std::array<TMaskedEdit *, 3> CegBankSzView{};
    TMaskedEdit *CegTBTorzsView = nullptr;
    TMaskedEdit *CegOnkormView = nullptr;
    TMaskedEdit *CegKSHView = nullptr;
    // [F6] Postázás
    QLineEdit *PostaNevView = nullptr;
    QLineEdit *PostaIrszView = nullptr;
    QLineEdit *PostaVarosView = nullptr;
    QLineEdit *PostaCimView = nullptr;
    QLineEdit *UgyvezetoView = nullptr;
    QLineEdit *UgyvezetoTelView = nullptr;
    QLineEdit *UgyintezoView = nullptr;
    QLineEdit *UgyintezoTelView = nullptr;
    // [F7] Alakulás adatai
    TDateEdit *CegAlakulasView = nullptr;
    TDateEdit *CegBejegyzesView = nullptr;
    TDateEdit *CegMegszunesView = nullptr;
    QLineEdit *CegJegyzekView = nullptr;
    std::array<QLineEdit *, 5> TeaorView{};
    QLineEdit *CegKamaraNevView = nullptr;
    QLineEdit *CegKamaraSzamView = nullptr;
    TDateEdit *EVAKezdetEdit = nullptr;
    TDateEdit *EVAVegeEdit = nullptr;
    // [F8] Beállítások
    QCheckBox *PartnerAutoView = nullptr;
    QLineEdit *PartnerJelView = nullptr;
    QCheckBox *FizikaiStornoView = nullptr;
    QCheckBox *KulkerValtozatView = nullptr;
    TMaskedEdit *FizetesiIdoView = nullptr;
    QButtonGroup *AFAGyakorisagView = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Takes the typed dates into their values; false at the first one refused (said, its page
    // shown, the focus in it).
    bool CommitDates();
    QWidget *fieldOf(cegadat::CegAdatField field) const;
    bool onFieldKey(QWidget *field, QKeyEvent *e);
    void postalCodeLookup(QLineEdit *codeField, QLineEdit *cityField);
    void pageChanged(int page);
    QWidget *buildBasicPage();
    QWidget *buildPostalPage();
    QWidget *buildRegistrationPage();
    QWidget *buildSettingsPage();

    TCegAdatRecord &m_rec;
    TBiDirKeys *m_keys = nullptr;
    bool m_askPostalCopy = true;
};
