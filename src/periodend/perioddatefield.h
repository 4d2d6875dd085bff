#pragma once
// The date field of the period-end forms: any date from the empty date 1980-01-01 to the open
// end 2199-12-31.
class QWidget;
class TDateEdit;

namespace periodend {

TDateEdit *PeriodDateField(QWidget *parent, const char *objectName);

} // namespace periodend
