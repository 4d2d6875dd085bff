#pragma once
// The filter dialog of the cash list and the cash report ("Pénztár lista paraméterezés",
// "Pénztárjelentés paraméterezés"): year, cash account range (the cash account of the year
// proposed), journal, voucher numbers (cash list only), dates, directions, amounts shown,
// order and options. What is checked is decided in cashlists.h.
#include "reports/listfilterdialogs.h"

namespace reports {

class TPenztarSzuresFM : public TListFilterDialog {
public:
    TPenztarSzuresFM(int kind, TPenztarListaParameter &p, QWidget *parent = nullptr);

    TMaskedEdit *EvszamEdit;
    QLineEdit *Szamlaszam1Edit, *Szamlaszam2Edit, *NaplojelEdit, *NaploNevEdit;
    QLineEdit *Bizszam1Edit, *Bizszam2Edit, *EBizszam1Edit, *EBizszam2Edit;
    TDateEdit *Datum1Edit, *Datum2Edit;
    QCheckBox *NegativbaCB, *EgyenlegCB, *SzovegsorokCB, *BevetelCB, *KiadasCB, *ForintCB, *ValutaCB, *OsszegzesselCB;
    QRadioButton *OrderRB[5];   // date + direction, date + external number, date + number, number, recording

protected:
    bool Store() override;
    bool Pick(QWidget *field) override;

private:
    void yearLeft();
    TPenztarListaParameter &m_p;
    int m_enteredYear = 0;
};

} // namespace reports
