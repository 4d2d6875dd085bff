#pragma once
// Running one list kind from the program: the parameters of the current year, the print run
// under the progress window, and the finished pages in the print preview. The filter dialogs
// come in front of this later; until then every kind runs with its defaults.
#include <QString>

class QWidget;
struct TListaData;

namespace reports {

// The saved-list index file of a kind's previews ("LMPartner.ini"...); empty for kinds
// without one.
QString SavedListIndexFile(int kind);

// Whether a company is open; says so when none is.
bool ListCompanyOpen();

// Runs list `kind` on the open company with the defaults of the current year and shows it in
// the print preview; a failed run says why, a cancelled one shows nothing.
void RunList(int kind, QWidget *parent);

// Runs a list whose parameters are already filled (kind and company texts from
// PrepareListData) and shows it in the print preview; a failed run says why.
void RunPreparedList(TListaData &data, QWidget *parent);

// The same into the preview (`toPreview`) or straight to the printer.
void PrintPreparedList(TListaData &data, bool toPreview, QWidget *parent);

} // namespace reports
