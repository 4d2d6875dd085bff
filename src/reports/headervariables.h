#pragma once
// The header values (#NAME#=value) and section switches (#NAME#=1) a list template is filled
// with once per print run: the company, the date the list was made and the description of
// the filter that produced it. Widget-free: the run copies them into its list printer.
#include "reports/listparameters.h"

#include <QDateTime>
#include <QStringList>

#include <functional>

namespace reports {

// What the header needs besides the engine's state: settings, the print mode and texts that
// come from the company or from the list's language.
struct THeaderContext {
    bool KulkerValtozat = false;   // foreign-currency bookkeeping
    int Datumozo = 0;              // 0 today, 1 no date, 2 the fixed list date
    QDate ListaDatum;
    QDateTime Now;
    bool GraphicMode = true;
    QString TradeRegisterNumber;   // kind 17
    // Kinds 14 and 19: the analytic account's name and kind (empty and 0 when not in the chart).
    QString AnalyticsAccountName;
    int AnalyticsAccountKind = 0;
    // A text of the list's language by its code ("##0009##"): the trial-balance and statement
    // headings. Without it the code itself is printed.
    std::function<QString(const QString &)> ListText;
    QString YearPattern = QStringLiteral("%d. év");   // common text 2 of the list's language
    QString StatementTitle;        // kind 17: the statement's title in its language
};

struct THeaderVariables {
    QStringList HeaderValues;
    QStringList SectionSwitches;
    int PageLayout = 1;            // the engine's page layout after the header (kinds 13, 17 set it)
};

// The date as the lists print it: "2004. 01. 31.".
QString ListDateText(const QDate &date);

// The header values and switches of the run, common part first, then the part of the kind.
THeaderVariables FillHeaderVariables(const TListaData &data, const THeaderContext &context);

// The filter part of the journal-type kinds 8, 9 and 16.
void FillFilterVariables(int kind, const TNaploListaParameter &p, int pageLayout, THeaderVariables &out);

} // namespace reports
