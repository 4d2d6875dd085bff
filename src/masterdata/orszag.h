#pragma once
// Countries (common to every company): the list (menu and picker), the edit dialog, the picker
// and the menu's launcher.
#include "data/records/masterrecords.h"
#include "masterdata/registerform.h"

class QLineEdit;

class TOrszagkodDlg : public TRegisterDialog {
    Q_OBJECT
public:
    TOrszagkodDlg(TOrszagRecord &rec, int mode, QWidget *parent = nullptr);

    void RecordToControls() override;
    // The code in upper case.
    void ControlsToRecord() override;
    reg::TFieldCheck CheckRecord() override;
    QWidget *FieldControl(int field) const override;

    QLineEdit *OrszagKodView = nullptr;
    QLineEdit *OrszagNevView = nullptr;

private:
    TOrszagRecord &m_rec;
};

bool RunOrszagkodDlg(TOrszagRecord &rec, int mode, QWidget *parent = nullptr);

class TOrszagKodFM : public TRecordListForm<TOrszagok> {
    Q_OBJECT
public:
    explicit TOrszagKodFM(bool maintenance, QWidget *parent = nullptr);

    // Only with the maintenance flag: the question 1004, then 1005 while a partner of any
    // company has the country.
    void DeleteRecord() override;

protected:
    reg::TStoreRun storeRun(TOrszagok &record) override;
};

// The country picker: the list opens in every case on the code (the first row for an empty
// code); OK gives the chosen code, cancel the given one; cut to 3 characters.
QString SelectCountry(const QString &Code, QWidget *parent = nullptr);

void ShowCountries(QWidget *parent);
