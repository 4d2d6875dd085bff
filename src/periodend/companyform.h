#pragma once
// A period-end form opened from the menu: modal, centred, over the open company; without an
// open company nothing is shown (the menu item is not reachable then).
#include "data/dgear.h"
#include "shell/ui/formhelpers.h"

class QWidget;

namespace periodend {

template <class Form>
void ExecCompanyForm(QWidget *parent)
{
    TDGear *gear = DGear();
    if (!gear || !gear->isOpen()) return;
    Form form(parent);
    CenterOnScreen(&form);
    form.exec();
}

} // namespace periodend
