#pragma once
// Journals of each year: the list (menu and picker), the journal dialog with its kind pages and
// posting templates, the journal picker and the menu's launcher. What they decide lives in
// naplologic.h.
#include "data/records/masterrecords.h"
#include "masterdata/registerform.h"

#include <QSet>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;

class TNaplokDlg : public TRegisterDialog {
    Q_OBJECT
public:
    TNaplokDlg(TNaploRecord &rec, int mode, QWidget *parent = nullptr);

    void RecordToControls() override;
    void ControlsToRecord() override;
    void ApplyMode() override;
    // The names of the bank and cash-desk currencies beside their codes.
    virtual void ShowCurrencyNames();
    reg::TFieldCheck CheckRecord() override;
    QWidget *FieldControl(int field) const override;
    bool PickField(QWidget *field) override;

    QLineEdit *EvView = nullptr;
    QLineEdit *NaploJelView = nullptr;
    QLineEdit *NaploNevView = nullptr;
    QCheckBox *SorszamAutomataView = nullptr;
    QLineEdit *SorszamJelView = nullptr;
    QLineEdit *SorszamView = nullptr;
    QCheckBox *PartnerKellView = nullptr;
    std::array<QRadioButton *, 3> DevizaModView{};
    QLineEdit *AFAAlapSzazalekView = nullptr;
    QLineEdit *AFATipusView = nullptr;
    QLabel *TipusSzovegView = nullptr;
    QCheckBox *AFAOroklodesView = nullptr;
    std::array<QLineEdit *, 4> AFASorView{};   // AFASor1View..AFASor4View
    QTabWidget *KontirPages = nullptr;
    // The first and second kind of the pages that hold two ("&Vevő napló" / "&Szállító napló",
    // "&Vegyes napló" / "&Kompenzáló napló", "&Vegyes nyitó napló" / "&Tételes ...").
    QRadioButton *VevoNaploView = nullptr, *SzallitoNaploView = nullptr;
    QRadioButton *VegyesNaploView = nullptr, *KompenzaloNaploView = nullptr;
    QRadioButton *VegyesNyitoView = nullptr, *TetelesNyitoView = nullptr;
    QLineEdit *DevizaNem1View = nullptr, *DevizaNem2View = nullptr;
    QLabel *DevizaNev1View = nullptr, *DevizaNev2View = nullptr;
    QCheckBox *AFAOsszesitett1View = nullptr, *AFAOsszesitett2View = nullptr;

    // One template line of a page: the record's template it shows and its edits (null where
    // the page does not show that part).
    struct TemplateLine {
        int slot = 0;   // 0 the VAT line, 1..5 the template lines
        QLineEdit *debit = nullptr;
        QLineEdit *credit = nullptr;
        QLineEdit *text = nullptr;
    };
    // The lines of each kind page (empty for the pages without templates).
    std::array<QList<TemplateLine>, 6> pageLines;

private:
    QLineEdit *accountEdit(const QString &name);
    TemplateLine templateLine(int slot, const QString &debitName, const QString &creditName, const QString &textName);
    void buildPages();
    void evaluateVatType(bool force);
    void applyVatType(const TAFATipusRecord &type);

    TNaploRecord &m_rec;
    QSet<QLineEdit *> m_accountFields;
};

// The dialog run modally on the record; true when the user stored.
bool RunNaplokDlg(TNaploRecord &rec, int mode, QWidget *parent = nullptr);

class TNaplokFM : public TRegisterListForm {
    Q_OBJECT
public:
    // year 0: the current year.
    TNaplokFM(bool maintenance, int year, QWidget *parent = nullptr);

    void NewRecord() override;
    void EditRecord() override;
    void CloneRecord() override;
    void DeleteRecord() override;
    void ViewRecord() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_codeColumnChosen = false;
};

// The journal picker: the journal (Year, Code) is looked up (else the year's first journal,
// else the code in any year, else the last journal); without Accept, or when nothing was found,
// the list of the year opens and the chosen journal is read. Rec receives the journal read last,
// or a cleared record (empty code: nothing chosen).
void SelectJournal(bool Accept, int Year, const QString &Code, TNaploRecord &Rec, QWidget *parent = nullptr);

// The menu's launcher: the journals of the current year.
void ShowJournals(QWidget *parent);
