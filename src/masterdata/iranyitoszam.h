#pragma once
// Postal codes (common to every company; one code may stand for several places): the list
// (menu and picker), the edit dialog, the picker and the menu's launcher.
#include "data/records/masterrecords.h"
#include "masterdata/registerform.h"

class QLineEdit;

class TIranyitoSzamDlg : public TRegisterDialog {
    Q_OBJECT
public:
    TIranyitoSzamDlg(TIranyitoSzamRecord &rec, int mode, QWidget *parent = nullptr);

    void RecordToControls() override;
    void ControlsToRecord() override;
    reg::TFieldCheck CheckRecord() override;
    QWidget *FieldControl(int field) const override;

    QLineEdit *IranyitoszamView = nullptr;
    QLineEdit *HelysegView = nullptr;

private:
    TIranyitoSzamRecord &m_rec;
};

bool RunIranyitoSzamDlg(TIranyitoSzamRecord &rec, int mode, QWidget *parent = nullptr);

class TIranyitoSzamFM : public TRecordListForm<TIranyitoSzamok> {
    Q_OBJECT
public:
    explicit TIranyitoSzamFM(bool maintenance, QWidget *parent = nullptr);

    // The question 1104; refused while a partner or the company data has the code and place.
    void DeleteRecord() override;

protected:
    reg::TStoreRun storeRun(TIranyitoSzamok &record) override;
};

// The postal-code picker: the trimmed code is looked up (the table then stands on its first
// place). With WithList the list opens there (on the nearest code when it is unknown) and OK
// gives the chosen row's code; otherwise (also on Esc) the found code or the trimmed one. The
// table stands on the row found or chosen (after Esc again on the row found), so the caller
// reads its HELYSEG.
// `accepted` (when given) tells whether a row was chosen in the list.
QString SelectPostalCode(const QString &Code, bool WithList, QWidget *parent = nullptr, bool *accepted = nullptr);

// The place of the row the postal-code table stands on, when that row has the code (what a
// dialog writes beside a code SelectPostalCode gave back); empty otherwise.
QString PlaceOfPostalCode(const QString &Code);

void ShowPostalCodes(QWidget *parent);
