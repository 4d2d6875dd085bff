#pragma once
// The printed statement (balance sheet, profit and loss): one line per statement row with its
// identifier, name and amounts, the breakdown lines of its formula when asked for, the bold,
// empty-line and new-page marks of the row's flags. The body itself is a member of the list
// body printer (statementbody.cpp); the values of one line are worked out here.
#include "printing/listlanguages.h"
#include "printing/textroom.h"

#include <QString>
#include <QStringList>

namespace reports {

// The statement's fixed texts (tokens ##0001## to ##0011##) in Hungarian, English and German.
void FillStatementLanguages(TListLanguages &languages);

// Row flags the statement list reads (JELLEMZOK).
enum : int {
    StatementBold = 1,
    StatementEmptyLineAfter = 8,
    StatementNewPageAfter = 16,
    StatementAmountsWithoutIdentifier = 32,
    StatementSecondEmptyLine = 64,
    StatementNameInSecondField = 128,
};

// The text cut where it first reaches `limit` tenths of a millimetre in Arial of `points`
// (bold or not; in character mode the printer's characters of that size), with "..." after the
// kept part; whole when it fits.
QString ShortenedToWidth(const QString &text, double points, bool bold, double limit,
                         const TTextRoom &measure = TTextRoom());

// A row's number as printed: with a closing dot, empty when it has none.
QString StatementIdentifierText(const QString &identifier);
// Whether a row prints its amounts: its condition holds and it has a number, or its flags ask
// for the amounts without one.
bool StatementAmountsShown(bool condition, const QString &identifier, int flags);

struct TStatementLine {
    int Code = 0;
    QString Identifier;
    QString Name;            // already shortened
    bool Condition = true;   // the row's condition held
    int Flags = 0;
    QString Amount, Thousands;
};
// The detail values of one statement line: #P_KOD#, #P_AZONOSITO# (with a final "."),
// #P_MEGNEVEZES# and #P_MEGNEVEZES2# (split after a "." among the first nine characters),
// #P_OSSZEG# and #P_OSSZEGEZER# (empty for a row whose condition failed or that has no
// identifier, unless its flags ask for them).
QStringList StatementLineValues(const TStatementLine &line);

} // namespace reports
