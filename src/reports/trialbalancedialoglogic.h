#pragma once
// The trial balance filter's saved parameter groups ("ParamFokonyviKivonat.ini"), without
// widgets: the keys in the dialog's order, dates as day numbers, an account as a number (-1
// when blank), the flags as "1" / "0", the month fields as they stand.
#include "reports/listparameters.h"

class TParametersINIClass;

namespace reports {

QString TrialBalanceParameterFile();
void WriteTrialBalanceParameters(TParametersINIClass &ini, const TFokonyviKivonatParameter &p);
// Missing keys: texts empty, dates none, accounts blank, the radio groups their first button,
// both journals ticked, the other boxes clear, months 0 and 13. An account is restored only
// for a value 0 or above.
void ReadTrialBalanceParameters(const TParametersINIClass &ini, TFokonyviKivonatParameter &p);

} // namespace reports
