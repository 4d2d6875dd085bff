#pragma once
// Notes of the company (standard header texts of vouchers, two lines each, listed in
// Hungarian order of their texts): the list (menu and picker) with fast find as you type, the
// edit dialog, the picker and the menu's launcher.
#include "data/records/masterrecords.h"
#include "masterdata/registerform.h"

class QLineEdit;

class TMegjegyzesekDlg : public TRegisterDialog {
    Q_OBJECT
public:
    TMegjegyzesekDlg(TMegjegyzesRecord &rec, int mode, QWidget *parent = nullptr);

    void RecordToControls() override;
    // A note typed only into its second line becomes a one-line note.
    void ControlsToRecord() override;
    reg::TFieldCheck CheckRecord() override;
    QWidget *FieldControl(int field) const override;

    QLineEdit *Megjegyzes1View = nullptr;
    QLineEdit *Megjegyzes2View = nullptr;

private:
    TMegjegyzesRecord &m_rec;
};

bool RunMegjegyzesekDlg(TMegjegyzesRecord &rec, int mode, QWidget *parent = nullptr);

class TMegjegyzesekFM : public TRecordListForm<TMegjegyzesek> {
    Q_OBJECT
public:
    explicit TMegjegyzesekFM(bool maintenance, QWidget *parent = nullptr);

    void EditRecord() override;
    void DeleteRecord() override;
    // F10: the note in view mode (any logged-in user).
    void ViewRecord() override;
    // mrCancel on an empty list or a note deleted meanwhile (9002).
    void Select() override;

protected:
    reg::TStoreRun storeRun(TMegjegyzesek &record) override;

private:
    // The row check before edit, view, delete and select.
    bool noteStillThere();
};

// The note picker: OK reads the chosen note into Rec and gives true; otherwise Rec is cleared
// and the result is false.
bool SelectNote(TMegjegyzesRecord &Rec, QWidget *parent = nullptr);

void ShowNotes(QWidget *parent);
