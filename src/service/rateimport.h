// Exchange rates taken over from an exchange file: each "ARFOLYAM" record becomes a new rate
// row of its currency. A record dated before 1980 or for a currency and day already stored is
// refused with a log line; the others are stored, all in one transaction.
#pragma once
#include "service/importlog.h"
#include "service/xmlwrapper.h"
#include "shell/devizarecord.h"

#include <QString>

namespace mvdata { class CompanyDatabase; class Table; }

namespace service {

class TNumberFields;

inline const QString RateRecordTag = QStringLiteral("ARFOLYAM");

// One field of a rate record of the exchange file into the record (started by
// TDevizak::ClearRecord): PENZNEM the currency (upper-cased, 3 characters, "FT" is "HUF"),
// DATUM the date (year first), MENNY the unit, FT the selling and FT_V the buying rate.
// Other names are ignored. A rate or unit holding a letter or too large for its field, or a
// currency code longer than three, is noted in `numbers` (when given): the record is refused.
void FillRateField(TDevizaRecord &rec, const QString &name, const QString &value, TNumberFields *numbers = nullptr);

enum class TRateOutcome { Stored, Refused, Failed };

// Stores one imported rate through `table` (the open Devizak table) inside the caller's write.
// A new day of a known currency takes the currency's name, unit and central-bank and
// valuation rates from its first row, with the imported buying and selling rates and date.
// A refusal or a failure of the database (this record's row undone) is logged with the
// currency and the date; neither stops the caller's other records.
TRateOutcome ImportExchangeRate(mvdata::CompanyDatabase &db, mvdata::Table &table, const TDevizaRecord &rec,
                                TImportLog &log);

struct TRateImportRun {
    bool read = false;   // the file could be read (otherwise its reason is logged)
    int found = 0;       // rate records in the file
    int stored = 0;      // rate rows stored
};

// Every rate record of the exchange file into the open company, in one transaction. `reading`
// is the reading the user chose for a file that reads two ways (the run's read-through asked).
TRateImportRun ImportExchangeRateFile(const QString &path, TImportLog &log,
                                      const TXMLWrapper::ReadingChoice &reading = {});

} // namespace service
