#pragma once
// VAT types of each year: the list (menu and picker), the VAT-type dialog, the VAT-return row
// chooser, the pickers and the menu's launcher. What they decide lives in afatipuslogic.h.
#include "data/records/masterrecords.h"
#include "masterdata/afatipuslogic.h"
#include "masterdata/registerform.h"

#include <array>

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

class TAFATipusDlg : public TRegisterDialog {
    Q_OBJECT
public:
    TAFATipusDlg(TAFATipusRecord &rec, int mode, QWidget *parent = nullptr);

    void RecordToControls() override;
    void ControlsToRecord() override;
    reg::TFieldCheck CheckRecord() override;
    QWidget *FieldControl(int field) const override;
    bool PickField(QWidget *field) override;

    QLineEdit *EvView = nullptr;
    QLineEdit *AFATipusView = nullptr;
    QLineEdit *SzovegView = nullptr;
    std::array<QLineEdit *, 4> BevSorView{};   // BevSor1View..BevSor4View
    QLineEdit *AFASzazalekView = nullptr;

private:
    TAFATipusRecord &m_rec;
};

// The dialog run modally on the record; true when the user stored.
bool RunAFATipusDlg(TAFATipusRecord &rec, int mode, QWidget *parent = nullptr);

class TAFATipusFM : public TRegisterListForm {
    Q_OBJECT
public:
    // year below 1980: the current year. euRegime: only the types from 500 up.
    TAFATipusFM(bool maintenance, bool euRegime, int year, QWidget *parent = nullptr);

    void NewRecord() override;
    void EditRecord() override;
    void DeleteRecord() override;
    void ViewRecord() override;

protected:
    mvdata::Filter listFilter() const override;
    int fastFindRow(const QString &buffer) const override;

private:
    bool m_euRegime;
};

// The chooser of a VAT-return row among the year's rows (the EU rows with euRows): only a row
// without sub-rows can be chosen.
class TAFASorValasztoDlg : public QDialog {
    Q_OBJECT
public:
    TAFASorValasztoDlg(int year, const QString &currentCode, bool euRows, QWidget *parent = nullptr);

    // The code of the chosen row: the first two characters of its trimmed text.
    QString chosenCode() const;
    // Enter: a group opens or closes; a row closes the dialog as chosen.
    void Select();
    // F12: the first row of the whole tree whose text holds the search text.
    void Search();
    void expandAll(bool expand);

    QTreeWidget *TipusSelectTree = nullptr;

private:
    QString m_searchText;
};

// The VAT-type picker: the type (Year, Code) is looked up (not in EU regime below 500); when
// Force is set or it is not found the list opens; Rec receives the row found or chosen (after a
// cancelled list the row of the look-up). True when a type was found or chosen.
bool SelectVatType(TAFATipusRecord &Rec, int Year, bool EuRegime, int Code, bool Force, QWidget *parent = nullptr);
// The VAT-return row picker: on a choice Code becomes the chosen row's code and the result is
// true; on cancel Code stays as it was.
bool SelectVatReturnRow(int Year, QString &Code, bool EuRows, QWidget *parent = nullptr);

// The menu's launcher: the VAT types of the current year.
void ShowVatTypes(QWidget *parent);
