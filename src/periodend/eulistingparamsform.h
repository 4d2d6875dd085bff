#pragma once
// The parameter dialog of the EU listings (kinds 22 and 23): the period, its date kind, the
// order of the analytic part, informative or final, the transfer to the form-filling program
// with its folder, and the remarks. PgDn fills the listing's parameter record; Esc leaves it.
// What is checked and filled lives in eulistingparams.h.
#include "periodend/eulistingparams.h"
#include "reports/listfilterdialogs.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class TDateEdit;

namespace periodend {

class TAFAKimutatForm : public reports::TListFilterDialog {
public:
    TAFAKimutatForm(int kind, TAFAListaParameter &p, int vatFrequency, bool hasEuTaxNumber,
                    const QString &taxNumber, const QDate &today, QWidget *parent = nullptr);

    TDateEdit *DatumTol = nullptr, *DatumIg = nullptr;
    QRadioButton *TeljesitesRB = nullptr, *AfaDatumRB = nullptr;
    QRadioButton *BizonylatszamRB = nullptr, *AfaDatumSorrendRB = nullptr, *TeljesitesSorrendRB = nullptr;
    QRadioButton *TajekoztatoRB = nullptr, *VeglegesRB = nullptr;
    QCheckBox *AtadasCB = nullptr, *MegjegyzesCB = nullptr;
    QLineEdit *UtvonalEdit = nullptr;

protected:
    bool Store() override;

private:
    TAFAListaParameter &m_p;
    int m_frequency;
    bool m_hasEuTaxNumber;
};

// Shows the parameter dialog of kind 22 or 23 for the open company and runs the listing with
// what the user chose.
void RunEuListingWithDialog(int kind, QWidget *parent);

} // namespace periodend
