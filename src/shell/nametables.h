#pragma once
// Fixed name lists of the program; the index is the stored code.
#include <QString>
#include <QStringList>

// Account kinds (KONTJELLEG 0-8 of the chart of accounts): "Egyéb", "Vevő", ... "Alvállalkozó".
const QStringList &AccountKindNames();
// Journal kinds 0-8: "Vevő", "Szállító", "Bank", ... "Kompenzáló".
const QStringList &JournalKindNames();
// The twelve months, index 0 = January.
const QStringList &MonthNames();
const QStringList &MonthShortNames();

// One entry by its code; empty for a code outside the list.
QString AccountKindName(int kind);
QString JournalKindName(int kind);
// month 1-12
QString MonthName(int month);
QString MonthShortName(int month);
