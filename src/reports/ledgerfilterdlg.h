#pragma once
// The filter dialog of the journal list (mode 1), the ledger card (mode 2) and the cost-bearer
// analytics (mode 3): year, months, journal, voucher numbers, order, cost bearers, accounts,
// the three date ranges and the partner; the ledger card's account-number kind and "only
// totals"; the analytics' job-number positions; saved parameter groups per mode on F9. What is
// decided lives in ledgerfilterlogic.h.
#include "reports/ledgerfilterlogic.h"
#include "reports/listfilterdialogs.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TDateEdit;
class TMaskedEdit;
class TParametersPopupMenuClass;

namespace reports {

class TMonthRangeFields;
class TPartnerField;

class TNaploSzuresFM : public TListFilterDialog {
public:
    TNaploSzuresFM(int kind, TNaploListaParameter &p, QWidget *parent = nullptr);
    ~TNaploSzuresFM() override;

    int Mode() const { return m_mode; }
    TMaskedEdit *EvszamEdit;
    QLineEdit *HonapEdit1, *HonapEdit2;
    QLineEdit *NaplojelEdit, *NaploNevEdit, *Bizszam1Edit, *Bizszam2Edit;
    QLineEdit *Koltsegviselo1Edit, *Koltsegviselo2Edit, *Szamlaszam1Edit, *Szamlaszam2Edit;
    QComboBox *SzamlaszamTipusCombo;
    TDateEdit *TDatum1Edit, *TDatum2Edit, *RDatum1Edit, *RDatum2Edit, *KDatum1Edit, *KDatum2Edit;
    QLineEdit *PartnerEdit;
    QCheckBox *CsakOsszesenekCB, *UjlapCB;
    QRadioButton *OrderRB[6];
    QGroupBox *EgyebekBox;
    QLineEdit *MunkaszamIndexEdit[4];
    QCheckBox *CsakOsszesentCB, *OsszesenGyujtesCB, *UresekCB;
    QPushButton *ParameterekSB;
    QPushButton *BTN_Export;
    // F11: the checks run on the dialog's values and, when they pass, these values are handed
    // over for the export; the dialog stays open.
    std::function<void(const TNaploListaParameter &)> OnExport;

    // The controls as a record, and a record into the controls.
    TNaploListaParameter FillParameters() const;
    void ShowParameters(const TNaploListaParameter &p);

protected:
    bool Store() override;
    bool Pick(QWidget *field) override;

private:
    void yearLeft();
    void grandTotalRule();

    TNaploListaParameter &m_p;
    int m_mode;
    int m_enteredYear = 0;
    std::unique_ptr<TPartnerField> m_partner;
    std::unique_ptr<TMonthRangeFields> m_months;   // with the opening and closing journals the months set
};

} // namespace reports
