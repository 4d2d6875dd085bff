#include "vouchers/bizonylatn1dlg.h"

#include "controls/dateedit.h"
#include "vouchers/afakep.h"
#include "vouchers/entryformparts.h"
#include "vouchers/kontirkep.h"
#include "vouchers/openinglogic.h"

using namespace vouchers;

TBizonylat_N1_Dlg::TBizonylat_N1_Dlg(TBizonylat &voucher, int mode, QWidget *parent)
    : TBizonylat_A_Dlg(voucher, 6, mode, InvoiceDialogKind::ItemisedOpening, parent)
{
}

bool TBizonylat_N1_Dlg::CollectAndCheck()
{
    // The self-assessed flag is worked out again at every store, from the VAT lines as they are now.
    VatFrame->StoreRows();
    TBizonylatFejRecord h = HeaderFromFields();
    if (MarkSelfAssessedAtStore(h, m_vatBuffer, EntryYearRules(), m_voucherYear)) m_voucher.SetHeader(h);
    CollectVoucher();
    bool lineRefused = false;
    const InvoiceCheck header =
        CheckItemisedOpeningHeader(m_voucher, [this, &lineRefused](bool) { return lineRefused = KontirFrame->CheckLines(false); });
    if (!header.passed()) {
        // A line refused by the posting panel has its focus already.
        if (!lineRefused) focusField(header.field);
        return false;
    }
    if (!CheckDateInVoucherYear(BizonylatKeltView, m_voucherYear)) return false;
    // A refusal here names no field: the focus stays where the store was asked.
    return CheckOpeningBeforeStore(OpeningDialog::Itemised, m_postingBuffer, VatFrame->GetCheckTotals().net, m_voucherYear);
}

bool RunItemisedOpeningDialog(TBizonylat &voucher, int mode, QWidget *parent)
{
    return RunEntryDialog<TBizonylat_N1_Dlg>(voucher, mode, parent);
}
