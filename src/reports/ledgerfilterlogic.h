#pragma once
// What the filter dialog of the journal list, the ledger card and the cost-bearer analytics
// decides, without widgets: the three modes, the defaults of the journal-list record, the
// month rule between the month fields and the performance dates, the checks before a list
// runs, and the saved parameter groups (one file per mode).
#include "reports/listfilterlogic.h"

#include <functional>

namespace reports {

// Mode 1 journal list (kind 9), 2 ledger card (kind 8), 3 cost-bearer analytics (kind 16).
int JournalFilterMode(int kind);
QString JournalFilterCaption(int mode);
// "NaploLista", "KonyvKarton", "MunkaszamAnalitika": the word of the mode's saved files.
QString JournalFilterFileWord(int mode);

// The record as the dialog opens: the year's performance dates, months 0 to 13 with the
// opening and closing journals, no account limits, positions 1-20.
void ResetJournalListParameters(TNaploListaParameter &p, int year);

// The month fields and the performance dates they drive. A month text is empty (open), a
// number 0-13 (0 the opening journals, 13 the closing ones) or what the user typed.
struct TMonthFields {
    QString month1, month2;
    QDate date1, date2;   // invalid: empty
    bool opening = false, closing = false;
};
// A month field left (`first`: the first one): a text that is no number or below 0 becomes 0,
// above 13 becomes 13; the other field follows when the range would run backwards; an empty
// field empties its date. Then the dates follow the months (1 January for 0, 31 December for
// 13, otherwise the first day of the first month and the last day of the last one) and the
// journal flags are set from months 0 and 13.
void MonthFieldLeft(TMonthFields &m, bool first, int year);
// A performance date typed by hand: each month field shows its date's month (empty for no
// date); the flags follow months 0 and 13 (a typed date clears them).
void MonthsFromDates(TMonthFields &m);
// The record's HONAP1/HONAP2 of the fields: 0 and 13 for a text that is no number, -1 when
// empty.
int MonthValue(const QString &text, int notNumber);

// The checks of the record before the list runs, each naming the field it focuses: the year,
// the date ranges, the account range, the cost-bearer range (each end must exist when given,
// `costBearerExists`), and in mode 3 the two character-position pairs of the job number.
TFilterCheck CheckJournalListParameters(int mode, const TNaploListaParameter &p,
                                        const std::function<bool(const QString &)> &costBearerExists = {});
QString CostBearerPositionMessage();
QString UnknownCostBearerMessage();

// Saved groups: the keys of the record in the dialog's order; KARTONSZAMLASZAMTIPUS in mode 2
// only, the positions, CSAKOSSZESENT and OSSZESENKELL in mode 3 only; dates as day numbers.
void WriteJournalListParameters(TParametersINIClass &ini, int mode, const TNaploListaParameter &p);
void ReadJournalListParameters(const TParametersINIClass &ini, int mode, TNaploListaParameter &p);

} // namespace reports
