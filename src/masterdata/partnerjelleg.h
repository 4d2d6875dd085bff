#pragma once
// Partner types of the company (built-in rows are listed and chosen but neither edited nor
// deleted): the list (menu and picker), the edit dialog, the picker, the text lookup and the
// menu's launcher.
#include "data/records/masterrecords.h"
#include "masterdata/registerform.h"

class QLineEdit;

class TPartnerJellegDlg : public TRegisterDialog {
    Q_OBJECT
public:
    TPartnerJellegDlg(TPartnerJellegRecord &rec, int mode, QWidget *parent = nullptr);

    void RecordToControls() override;
    void ControlsToRecord() override;
    reg::TFieldCheck CheckRecord() override;
    QWidget *FieldControl(int field) const override;

    QLineEdit *JellegKodView = nullptr;
    QLineEdit *JellegSzovegView = nullptr;

private:
    TPartnerJellegRecord &m_rec;
};

bool RunPartnerJellegDlg(TPartnerJellegRecord &rec, int mode, QWidget *parent = nullptr);

class TPartnerJellegFM : public TRecordListForm<TPartnerJellegek> {
    Q_OBJECT
public:
    explicit TPartnerJellegFM(bool maintenance, QWidget *parent = nullptr);

    // Built-in rows 1704; the question 1705; refused while partners have the type.
    void DeleteRecord() override;

protected:
    reg::TStoreRun storeRun(TPartnerJellegek &record) override;
};

// The partner-type picker: the table is located on the code (its first row when absent).
// Without Force a known code comes back at once; otherwise the list opens and OK gives the
// chosen code, cancel the given one.
int SelectPartnerType(int Code, bool Force, QWidget *parent = nullptr);
// The text of a partner type, empty when the code is unknown (the table then goes to its first
// row).
QString GetPartnerTypeText(int Code);

void ShowPartnerTypes(QWidget *parent);
