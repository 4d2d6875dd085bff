#pragma once
// Payment methods (common to every company; built-in rows are listed and chosen but neither
// edited nor deleted): the list (menu and picker), the edit dialog, the picker, the text
// lookup and the menu's launcher.
#include "data/records/masterrecords.h"
#include "masterdata/registerform.h"

class QLineEdit;

class TFizetesModDlg : public TRegisterDialog {
    Q_OBJECT
public:
    TFizetesModDlg(TFizetesModRecord &rec, int mode, QWidget *parent = nullptr);

    void RecordToControls() override;
    void ControlsToRecord() override;
    reg::TFieldCheck CheckRecord() override;
    QWidget *FieldControl(int field) const override;

    QLineEdit *KodView = nullptr;
    QLineEdit *SzovegView = nullptr;

private:
    TFizetesModRecord &m_rec;
};

bool RunFizetesModDlg(TFizetesModRecord &rec, int mode, QWidget *parent = nullptr);

class TFizetesModFM : public TRecordListForm<TFizetesModok> {
    Q_OBJECT
public:
    explicit TFizetesModFM(bool maintenance, QWidget *parent = nullptr);

    // Built-in rows 1604; the question 1603; refused while vouchers or partners use the code.
    void DeleteRecord() override;

protected:
    reg::TStoreRun storeRun(TFizetesModok &record) override;
};

// The payment-method picker: the table is located on the code (its first row when absent).
// Without Force a known code comes back at once; otherwise the list opens and OK gives the
// chosen code, cancel the given one.
int SelectPaymentMethod(int Code, bool Force, QWidget *parent = nullptr);
// The text of a payment method, empty when the code is unknown; the table is left on its first
// row.
QString GetPaymentMethodText(int Code);

void ShowPaymentMethods(QWidget *parent);
