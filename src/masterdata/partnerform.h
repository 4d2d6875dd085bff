#pragma once
// The partner register: the list of partner sites (menu, and the partner picker of the voucher
// dialogs and report filters), the dialog of one site in two pages, the picker and the menu's
// launcher. What decides lives in partnerlogic.h.
#include "data/records/masterrecords.h"
#include "masterdata/partnerlogic.h"
#include "masterdata/registerform.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;

class TPartnerDlg : public TRegisterDialog {
    Q_OBJECT
public:
    // Modes as partners::TPartnerMode; automaticCode: a new partner's code is given when stored.
    TPartnerDlg(TPartnerRecord &rec, int mode, bool automaticCode, QWidget *parent = nullptr);

    void RecordToControls() override;
    void ControlsToRecord() override;
    void ApplyMode() override;
    reg::TFieldCheck CheckRecord() override;
    QWidget *FieldControl(int field) const override;
    bool PickField(QWidget *field) override;

    // F6: the other page; its first field takes the focus.
    void SwitchPage();

    QTabWidget *Pages = nullptr;
    QLineEdit *PartnerKodView = nullptr;
    QLabel *TelephelyView = nullptr;
    QLineEdit *PartnerNevView = nullptr;
    QLineEdit *PartnerHosszuView = nullptr;
    QLineEdit *OrszagKodView = nullptr;
    QLineEdit *PartnerJellegView = nullptr;
    QLabel *JellegSzovegView = nullptr;
    QLineEdit *SzekhelyIrszView = nullptr;
    QLineEdit *SzekhelyVarosView = nullptr;
    QLineEdit *SzekhelyCimView = nullptr;
    QLineEdit *TelephelyIrszView = nullptr;
    QLineEdit *TelephelyVarosView = nullptr;
    QLineEdit *TelephelyCimView = nullptr;
    QLineEdit *UgyvezetoView = nullptr;
    QLineEdit *KapcsolatView = nullptr;
    QLineEdit *Telefon1View = nullptr;
    QLineEdit *Telefon2View = nullptr;
    QLineEdit *EMailView = nullptr;
    QLineEdit *WebView = nullptr;
    QLineEdit *AdoszamView = nullptr;
    QLineEdit *EUAdoszamView = nullptr;
    QLineEdit *BankSzlaView = nullptr;
    QLineEdit *FizetesiModView = nullptr;
    QLabel *FizetesModSzovegView = nullptr;
    QLineEdit *FizetesIdoView = nullptr;
    QLineEdit *ElszamolasiDevizaView = nullptr;
    QLineEdit *AdoazonositoView = nullptr;
    QLineEdit *OstermeloiIgSzView = nullptr;

private:
    void pickPostalCode(QLineEdit *code, QLineEdit *city);
    void showCodeText(QLineEdit *code, QLabel *label, bool paymentMethod);
    void checkCurrency();
    QList<QLineEdit *> edits() const;

    TPartnerRecord &m_rec;
    bool m_automatic;
};

// The dialog run modally on the record; true when the user stored.
bool RunPartnerDlg(TPartnerRecord &rec, int mode, bool automaticCode, QWidget *parent = nullptr);

class TPartnerFM : public TRegisterListForm {
    Q_OBJECT
public:
    // positionOn: the row to open on (by code and site, else by the beginning of the name);
    // order 0 by code, 1 by name; allowDelete enables F8; maintenanceMode: opened from the menu.
    TPartnerFM(QWidget *parent, const TPartnerRecord *positionOn, int order, bool allowDelete, bool maintenanceMode);

    int order() const { return m_order; }
    // "Partnerkód szerint" (0) or "Név szerint" (1): the list read again in that order.
    void applyOrder(int order);

    void NewRecord() override;
    void EditRecord() override;
    void CloneRecord() override;   // F5: a new site of the partner
    void DeleteRecord() override;
    void ViewRecord() override;
    void ExportList() override;
    void Select() override;

    QGroupBox *SorrendView = nullptr;
    QRadioButton *KodSorrendView = nullptr;
    QRadioButton *NevSorrendView = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool automaticCodes() const;
    void standOnPartner(const QString &code, int site);

    int m_order;
    bool m_maintenanceMode;
    TPartnerRecord m_position;
    bool m_hasPosition = false;
    bool m_positioned = false;
    QString m_startBuffer;   // the name the list opened on: the fast find goes on from it
};

// The partner picker: the list without maintenance, in Order, positioned on Rec. True with the
// chosen row in Rec; false with Rec cleared (ORSZAGKOD "HU", DEVIZANEM "HUF").
bool SelectPartner(TPartnerRecord &Rec, int Order, QWidget *parent = nullptr);

// The menu's launcher: the list by name, with delete.
void ShowPartners(QWidget *parent);
