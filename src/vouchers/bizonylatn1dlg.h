#pragma once
// The entry dialog of itemised customer/supplier opening vouchers ("  [  Könyvelési bizonylat  -
// Vegyes bizonylat (Nyitó) ]  "): every such voucher opens one invoice of a partner still open
// at the start of the year. It is the invoice dialog with these differences: the payment deadline
// follows the voucher date, the posting panel proposes nothing, leaving the fulfilment date takes
// its rate in edit mode too, the partner is checked only at store, and the store marks a
// self-assessed set at every store and runs the opening checks (balance, customer or supplier
// opened together with VAT, a supplier opened without VAT lines). What is decided lives in
// openinglogic.h.
#include "vouchers/bizonylatadlg.h"

class TBizonylat_N1_Dlg : public TBizonylat_A_Dlg {
    Q_OBJECT
public:
    // `voucher` is the caller's (loaded, its journal set); mode 0 view, 1 edit, 2 new.
    TBizonylat_N1_Dlg(TBizonylat &voucher, int mode, QWidget *parent = nullptr);

protected:
    bool CollectAndCheck() override;
};

// Runs the itemised opening dialog modally; true when it closed with OK (the voucher then holds
// the entry).
bool RunItemisedOpeningDialog(TBizonylat &voucher, int mode, QWidget *parent = nullptr);
