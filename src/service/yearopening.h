// Opening a company's first year from the exchange files of the predecessor bookkeeping
// program and of the sibling program: each step is a run of the native XML import (the first
// one replacing the templates and the chart of accounts), and every voucher those runs stored
// is an automatic opening voucher that can be deleted again as a whole.
#pragma once
#include "service/importlog.h"
#include "service/nativeimport.h"

#include <QString>

#include <functional>

namespace service {

// The steps of the year opening that import a file.
enum class TYearOpeningStep {
    PredecessorTakeOver,   // journals, chart of accounts, templates, cost bearers ("Átvétel")
    PredecessorOpening,    // customer and supplier invoices, their partners, further openings
    SiblingOpening         // the sibling program's cost bearers, partners and vouchers
};

// Whether the step replaces the company's templates and chart instead of adding to them.
bool YearOpeningTakeOver(TYearOpeningStep step);

// The native exchange file: "Feladas.xml" of the import folder when it is there, otherwise one
// the user picks (asked again after a name that does not exist, message 9006). Empty when the
// user cancels.
QString FindNativeExchangeFile();

// One native import of a file with its ending: after a run that stored every record the file
// is moved into the archive folder beside it; otherwise it stays where it was and the log says
// so. archivedTo receives the new path (empty when kept). `stop` (may be empty) is asked between
// records: true ends the run with nothing stored (TNativeImportOptions::stop).
TNativeImportRun RunNativeImportFile(const QString &path, bool takeOver, TImportLog &log, QString *archivedTo = nullptr,
                                     std::function<bool()> stop = {});

struct TOpeningDeletion {
    bool confirmed = false;   // the rights sufficed and the user said yes
    bool deleted = false;     // the opening vouchers are gone
    int count = 0;            // how many were deleted
};

// "Nyitás törlése": needs full rights with audit (level 3, message 9905 otherwise) and the
// user's yes to message 8201; then every automatic opening voucher (and nothing else) is
// deleted in one transaction and message 8202 confirms it.
TOpeningDeletion DeleteOpeningVouchers();

} // namespace service
