#pragma once
// The service's consistency checks as the period-end functions run them (the year-end data
// check runs the check of the posting accounts, the VAT-code conversion the check of the VAT
// lines). The service folder comes after this one, so the program installs the runner at
// start-up; without one the period-end functions run without the service's check.
#include <QStringList>

#include <functional>

namespace periodend {

// Check numbers of the service's list (0-based).
constexpr int ServiceCheckPostingAccounts = 6;
constexpr int ServiceCheckVatLines = 10;

// Runs one check and returns its report lines.
using TServiceCheckRunner = std::function<QStringList(int check)>;
void SetServiceCheckRunner(TServiceCheckRunner runner);
// The report lines of the check; empty without a runner.
QStringList RunServiceCheck(int check);

} // namespace periodend
