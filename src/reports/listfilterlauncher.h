#pragma once
// Running a list kind from the menu with its filter dialog: the dialog fills the kind's
// parameters, then the list runs into the print preview. Kinds without a dialog yet run with
// the defaults of the current year.
class QWidget;

namespace reports {

void RunListWithFilter(int kind, QWidget *parent);

} // namespace reports
