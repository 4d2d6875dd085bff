#include "periodend/perioddatefield.h"

#include "controls/dateedit.h"
#include "platform/dates.h"

namespace periodend {

TDateEdit *PeriodDateField(QWidget *parent, const char *objectName)
{
    auto *d = new TDateEdit(parent);
    d->setObjectName(QLatin1String(objectName));
    d->SetMinDate(mv::nullDate());
    d->SetMaxDate(mv::openEndDate());
    return d;
}

} // namespace periodend
