#pragma once
// The economic-event register: the list of event templates (menu and the posting frames'
// picker), the dialog of one template with its line grid, the picker and the menu's launcher.
// What decides lives in gazdesemenylogic.h; the template itself is TGKodBuffer (data/templates.h).
#include "data/templates.h"
#include "masterdata/gridlineops.h"
#include "masterdata/registerform.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TVariantGrid;

class TGazdEsemenyDlg : public TRegisterDialog {
    Q_OBJECT
public:
    // The buffer is the caller's; on OK it holds the edited header and lines.
    TGazdEsemenyDlg(TGKodBuffer &buffer, int mode, QWidget *parent = nullptr);

    void RecordToControls() override;
    void ControlsToRecord() override;
    void ApplyMode() override;
    reg::TFieldCheck CheckRecord() override;
    QWidget *FieldControl(int field) const override;

    // The grid's line actions, keys and tool buttons (insert F3, clone F5, delete F8, search
    // F12); its rows below the title as texts (debit, credit, text, cost bearer).
    TGridLineOps &lines() { return *m_lines; }

    QLineEdit *EsemenyKodView = nullptr;
    QLineEdit *EsemenyNevView = nullptr;
    QLabel *EredetiView = nullptr;
    QLabel *CsomopontView = nullptr;
    TVariantGrid *GazdEsemenySorGrid = nullptr;
    QCheckBox *SzovegMasolasView = nullptr;
    QCheckBox *KtsgvMasolasView = nullptr;

private:
    void nameLeft();

    TGKodBuffer &m_buffer;
    TGridLineOps *m_lines = nullptr;
};

// The dialog run modally on the buffer; true when the user stored.
bool RunGazdEsemenyDlg(TGKodBuffer &buffer, int mode, QWidget *parent = nullptr);

class TGazdEsemenyFM : public TRegisterListForm {
    Q_OBJECT
public:
    // positionOn: the code the list opens on (exact; the table stays where it was otherwise).
    TGazdEsemenyFM(bool maintenance, const QString &positionOn, QWidget *parent = nullptr);

    void NewRecord() override;
    void EditRecord() override;
    void CloneRecord() override;
    void DeleteRecord() override;
    void ViewRecord() override;

protected:
    // The typed code: an event whose code equals it.
    int fastFindRow(const QString &buffer) const override;

private:
    // The dialog in mode 2 on the buffer until it is cancelled or stored as a new template.
    bool newLoop(TGKodBuffer &buffer, const QString &verb);
};

// The event picker: the list opens on Code; OK puts the chosen event's code into Code and
// returns true; otherwise Code is emptied and the result is false.
bool SelectEconomicEvent(QString &Code, QWidget *parent = nullptr);

// The menu's launcher.
void ShowEconomicEvents(QWidget *parent);
