#pragma once
// The parameter dialog of the VAT list ("ÁFA kimutatás"): the period and its date kind, the
// submission date, the unpaid supplier invoices and their range, normal or self-revision,
// informative or final, the order of the lines, the transfer to the form-filling program with
// its folder, the partner names and remarks, and a journal. PgDn fills the list's parameter
// record; Esc leaves it. What is checked and filled lives in vatreturnsparams.h.
#include "reports/listfilterdialogs.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class TDateEdit;

namespace periodend {

class TVatListParamsForm : public reports::TListFilterDialog {
public:
    TVatListParamsForm(TAFAListaParameter &p, int vatFrequency, bool hasEuTaxNumber, const QString &taxNumber,
                       const QDate &today, QWidget *parent = nullptr);

    TDateEdit *DatumTol = nullptr, *DatumIg = nullptr, *BenyujtDat = nullptr, *SzgyTol = nullptr, *SzgyIg = nullptr;
    QRadioButton *TeljesitesRB = nullptr, *AfaDatumRB = nullptr;
    QRadioButton *NormalRB = nullptr, *OnrevizioRB = nullptr;
    QRadioButton *TajekoztatoRB = nullptr, *VeglegesRB = nullptr;
    QRadioButton *BizonylatszamRB = nullptr, *AfaDatumSorrendRB = nullptr, *TeljesitesSorrendRB = nullptr;
    QCheckBox *SzgyujtCB = nullptr, *AtadasCB = nullptr, *PartnerCB = nullptr, *MegjegyzesCB = nullptr;
    QLineEdit *UtvonalEdit = nullptr, *NaploJel = nullptr, *NaploNev = nullptr;

protected:
    bool Store() override;
    // F2 on the journal code: the journals of the period's year.
    bool Pick(QWidget *field) override;

private:
    TAFAListaParameter &m_p;
    int m_frequency;
    bool m_hasEuTaxNumber;
};

// Shows the dialog for the open company and runs the VAT list with what the user chose.
void RunVatListWithDialog(QWidget *parent);

} // namespace periodend
