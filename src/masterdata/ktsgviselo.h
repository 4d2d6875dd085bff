#pragma once
// Cost bearers of the company: the list (menu and picker), the edit dialog, the picker and
// the menu's launcher.
#include "data/records/masterrecords.h"
#include "masterdata/registerform.h"

class QLineEdit;

class TKtsgViseloDlg : public TRegisterDialog {
    Q_OBJECT
public:
    TKtsgViseloDlg(TKoltsegViseloRecord &rec, int mode, QWidget *parent = nullptr);

    void RecordToControls() override;
    void ControlsToRecord() override;
    reg::TFieldCheck CheckRecord() override;
    QWidget *FieldControl(int field) const override;

    QLineEdit *KtsgViseloView = nullptr;
    QLineEdit *SzovegView = nullptr;

private:
    TKoltsegViseloRecord &m_rec;
};

// The dialog run modally on the record; true when the user stored.
bool RunKtsgViseloDlg(TKoltsegViseloRecord &rec, int mode, QWidget *parent = nullptr);

class TKtsgViseloFM : public TRecordListForm<TKoltsegViselok> {
    Q_OBJECT
public:
    explicit TKtsgViseloFM(bool maintenance, QWidget *parent = nullptr);

    void DeleteRecord() override;

protected:
    reg::TStoreRun storeRun(TKoltsegViselok &record) override;
};

// The cost-bearer picker: the code (cut to 20) is looked up and the list opens in every case;
// OK gives the chosen code, cancel the given code when it exists and an empty text when not.
QString SelectCostBearer(const QString &Code, QWidget *parent = nullptr);

// The menu's launcher.
void ShowCostBearers(QWidget *parent);
