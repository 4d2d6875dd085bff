#pragma once
// The chart of accounts: the list (menu and picker), the account dialog, the account pickers
// every account field calls, and the menu's launcher. What they decide lives in
// szamlatukorlogic.h.
#include "data/records/masterrecords.h"
#include "masterdata/registerform.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class TSzamlaTukorDlg : public TRegisterDialog {
    Q_OBJECT
public:
    TSzamlaTukorDlg(TSzamlaTukorRecord &rec, int mode, QWidget *parent = nullptr);

    void RecordToControls() override;
    void ControlsToRecord() override;
    reg::TFieldCheck CheckRecord() override;
    QWidget *FieldControl(int field) const override;
    bool PickField(QWidget *field) override;

    QLineEdit *EvView = nullptr;
    QLineEdit *SzamlaSzamView = nullptr;
    QLineEdit *SzamlaNevView = nullptr;
    QLineEdit *SzamlaNev2View = nullptr;
    QLineEdit *SzamlaNev3View = nullptr;
    QComboBox *JellegView = nullptr;
    QCheckBox *KoltsegViseloView = nullptr;
    QCheckBox *PartnerKellView = nullptr;
    QLabel *CsomopontView = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TSzamlaTukorRecord &m_rec;
};

// The dialog run modally on the record; true when the user stored.
bool RunSzamlaTukorDlg(TSzamlaTukorRecord &rec, int mode, QWidget *parent = nullptr);

class TSzamlaTukorFM : public TRegisterListForm {
    Q_OBJECT
public:
    // year 0: the current year. positionKey: the account the list opens on (its first eight
    // characters; the first account beginning with them).
    TSzamlaTukorFM(int year, bool maintenance, const QString &positionKey = QString(), QWidget *parent = nullptr);

    void NewRecord() override;
    void EditRecord() override;
    void CloneRecord() override;     // F5: the chart of the shown year copied into a new year
    void DeleteRecord() override;
    void ViewRecord() override;
    // Enter in the grid of the menu's list goes on to the year; a picker's list chooses.
    void Select() override;
    // Opened by a picker (even one that allows maintenance): Enter chooses.
    void setChooser(bool on) { m_chooser = on; }

protected:
    int fastFindRow(const QString &buffer) const override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_positionKey;
    bool m_positioned = false;
    bool m_chooser = false;
};

// The account field picker: an existing account is returned at once when AcceptExact is set;
// otherwise the list opens on the typed number or its longest existing prefix. Returns the
// chosen account, or Typed unchanged when the list is cancelled.
QString SelectAccount(int Year, const QString &Typed, bool AcceptExact, QWidget *parent = nullptr);
// Loads Rec from the chart when its (EV, SZAMLASZAM) exists; when Force is set or nothing was
// found the list of Rec's year opens (maintenance flag ListMaintenance) and the chosen account
// is loaded. True when a record was loaded.
bool SelectAccountRecord(TSzamlaTukorRecord &Rec, bool Force, bool ListMaintenance, QWidget *parent = nullptr);

// Lets an edit take only text matching a pattern ("[0-9]{0,8}") of at most maxLength characters
// (the numeric and coded fields of the chart, VAT-type and journal dialogs).
void AcceptOnly(QLineEdit *edit, const QString &pattern, int maxLength);

// The menu's launcher: the chart of the current year.
void ShowChartOfAccounts(QWidget *parent);
