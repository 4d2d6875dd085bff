#pragma once
// Running the VAT list from the program: the run under the progress window, the settlement
// dialog in its printing pass, then for a confirmed list its register row and copy (and for a
// final list the closing of its vouchers) and the preview. A finished list is printed again
// from its copy with the settlement dialog, never closing or registering anything.
#include "data/records/masterrecords.h"

class QWidget;
struct TListaData;

namespace periodend {

// The list of the parameters in `data` (kind and company texts from PrepareListData; the
// parameter dialog's RunVatListWithDialog fills them).
void RunVatList(TListaData &data, QWidget *parent);
// The finished list of the register row printed again from its copy.
void PrintSavedVatList(const TKeszAFAListaRecord &row, QWidget *parent);

} // namespace periodend
