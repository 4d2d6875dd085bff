#pragma once
// What the definition-row editor decides, without widgets: the component lines of a formula
// with the names of the accounts and rows they refer to, the operand standing at the caret
// (which the account and row pickers replace), and the check before a row is saved.
#include "periodend/statementdefinition.h"

#include <QVector>

#include <functional>

namespace periodend {

struct TRowComponentLine {
    QString Operator;      // "+", "-", "*", "/"
    QString Operand;       // the letter and the operand: "E311", "$12"
    QString Description;   // the account's name or the row's Hungarian caption
};
// One line per operand of the formula (brackets left out). `AccountName` gives the name of an
// account number (empty for an unknown one).
QVector<TRowComponentLine> RowComponentLines(const QString &Formula, const TBevallasDefinicioSorok &Rows,
                                             const std::function<QString(const QString &)> &AccountName);

// The operand at the caret of a formula: the span the pickers replace, its operand letter
// ('E', 'T', 'K', '$' or a null character) and the text after the letter, cleaned of signs
// and brackets.
struct TOperandAtCaret {
    int Start = 0;
    int Length = 0;
    QChar Letter;
    QString Operand;
};
// The span starts at the last operand letter up to and including the character after the
// caret and runs up to the character in front of the next operand letter (normally its sign)
// or the end of the text. An empty formula gives an empty span at the caret.
TOperandAtCaret OperandAtCaret(const QString &Formula, int Caret);

// The check before a row is saved: a computed row's formula passes IsValidFormula and, when the
// condition box is ticked, its condition IsValidCondition. Empty when the row may be saved;
// otherwise message 7015 and the field to focus ("DefinicioEdit" or "FeltetelEdit").
struct TRowEditCheck {
    QString Message;
    QString Field;
    bool ok() const { return Message.isEmpty(); }
};
TRowEditCheck CheckDefinitionRowEdit(const TBevallasDefinicioSor &Row, bool Conditional, const QString &ConditionText);

}  // namespace periodend
