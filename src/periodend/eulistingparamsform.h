#pragma once
// The parameter dialog of the EU listings (kinds 22 and 23): the period, its date kind, the
// order of the analytic part, informative or final, the transfer to the form-filling program
// with its folder, and the remarks. PgDn fills the listing's parameter record; Esc leaves it.
// What is checked and filled lives in eulistingparams.h.
#include "periodend/eulistingparams.h"
#include "reports/listfilterdialogs.h"

class QCheckBox;
class QGridLayout;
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

// The two rows the return dialogs share, from grid row `row` of `body`: the transfer to the
// form-filling program (its box names the file written) and the folder, the last transfer's
// folder proposed and the box ticked when there is one; the folder is open only while ticked.
void AddSubmissionRows(QWidget *dialog, QGridLayout *body, int row, const QString &fileName, QCheckBox *&transfer,
                       QLineEdit *&folder);

// Shows the parameter dialog of kind 22 or 23 for the open company and runs the listing with
// what the user chose.
void RunEuListingWithDialog(int kind, QWidget *parent);

} // namespace periodend
