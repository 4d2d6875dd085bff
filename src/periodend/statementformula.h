#pragma once
// Row formulas of the statement definitions and the computation of a statement.
//
// A formula is a sequence of terms joined by "+", "-", "*" and "/", evaluated strictly left to
// right (no precedence), with brackets: E<account> the account's balance (debit minus credit;
// for accounts of classes 4 and 9 credit minus debit in a statement), T<account> its debit
// total, K<account> its credit total, $<row code> another row's value. An account number
// covers every account beginning with it. The first term's operator applies to 0, so "*E311"
// is 0; numeric constants are dropped from row formulas ("E311*2" is E311).
//
// A computed row may carry a condition, two formulas joined by one of "<", ">", "=" (numeric
// constants allowed on either side, as in "$12 > 0"). A row whose condition does not hold
// counts 0 (for the rows referring to it too) and its condition flag is cleared, so the list
// prints no amount for it.
//
// Every step works on exact ten-thousandths and rounds to a whole count, to nearest, ties to
// even. A division by zero gives 0 and marks the row. A formula with unmatched brackets, or
// rows that refer to each other in a circle, are refused with the rows named; an account that
// is not in the chart or a reference to a row that does not exist is reported and counts 0.
#include "periodend/statementdefinition.h"
#include "platform/money.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <vector>

class TGyujtoHalmozo;

namespace periodend {

// Component operators and operand kinds.
enum : uint8_t {
    MuveletOsszead = 0,   // "+"
    MuveletKivon = 1,     // "-"
    MuveletSzoroz = 2,    // "*"
    MuveletOszt = 3,      // "/"
    MuveletNyito = 4,     // opening bracket
    MuveletZaro = 5,      // closing bracket
};
enum : uint8_t {
    OperandusEgyenleg = 0,  // E: balance
    OperandusTartozik = 1,  // T: debit total
    OperandusKovetel = 2,   // K: credit total
    OperandusSor = 3,       // $: row reference
    OperandusNincs = 4,     // brackets, and numeric constants where numbers are allowed
};

struct TBevallasDefinicioOsszetevo {
    uint8_t Muvelet = MuveletOsszead;
    uint8_t Fajta = OperandusNincs;
    uint8_t ZarojelMuvelet = MuveletOsszead;  // an opening bracket: how its group joins in
    QString Operandus;                        // 10: account number or row code, no letter
    Money Ertek;
};
using TBevallasDefinicioOsszetevok = std::vector<TBevallasDefinicioOsszetevo>;
using TBevallasDefinicioOsszetevoSorok = std::vector<TBevallasDefinicioOsszetevok>;

// The debit and credit totals a statement is computed over.
class TStatementBalances {
public:
    virtual ~TStatementBalances() = default;
    // The totals of every account beginning with `Account` (zeros when none was posted).
    // False when no account of the chart begins with it: the operand names no account.
    virtual bool AccountTotals(const QString &Account, Money &Debit, Money &Credit) const = 0;
};

// The totals the posting accumulator collected (all months), checked against the account
// numbers of the chart when `ChartAccounts` is not empty.
class TGyujtoHalmozoBalances : public TStatementBalances {
public:
    explicit TGyujtoHalmozoBalances(const TGyujtoHalmozo &Accumulator, QStringList ChartAccounts = {});
    bool AccountTotals(const QString &Account, Money &Debit, Money &Credit) const override;

private:
    const TGyujtoHalmozo &m_accumulator;
    QStringList m_chart;
};

// What a check or a computation found; the row is named by its code.
struct TStatementProblem {
    enum Kind {
        UnmatchedBracket,   // refused
        Cycle,              // refused; CycleCodes lists the rows of the circle in order
        UnknownRow,         // counts 0
        UnknownAccount,     // counts 0
        DivisionByZero,     // that step is left out (the value before it stands), the row is marked
        InvalidCondition,   // refused: the condition is not two formulas and one comparison
        Overflow,           // a step's result beyond the money range, held at the range's end
    };
    Kind kind = UnmatchedBracket;
    int RowCode = 0;
    QString Operand;          // the account or row code concerned
    QList<int> CycleCodes;
    QString Message;

    // Unmatched brackets and cycles stop a statement; the others are warnings.
    bool refuses() const { return kind == UnmatchedBracket || kind == Cycle || kind == InvalidCondition; }
};
using TStatementProblems = QVector<TStatementProblem>;

// Builds the component list of a formula (see the file comment). With AllowNumbers a numeric
// constant becomes a component of kind OperandusNincs holding its value.
void ParseFormula(const QString &Text, TBevallasDefinicioOsszetevok &Components, bool AllowNumbers);

// True when the opening and closing brackets of the list pair up.
bool BracketsMatch(const TBevallasDefinicioOsszetevok &Components);

// Fills the values of the account operands (E, T, K) from the balances; every other component
// gets 0 (constants keep their value). With SignByAccountClass an E operand of an account
// beginning with 4 or 9 is credit minus debit. The operands that name no account are added to
// `UnknownAccounts` when given.
void EvaluateFormulaOperands(TBevallasDefinicioOsszetevok &Components, const TStatementBalances &Balances,
                             bool SignByAccountClass, QStringList *UnknownAccounts = nullptr);

// The value of a component list, left to right; 0 for an empty list. A division by zero is left
// out (the running value stays what it was before it: a sum divided by an empty account keeps
// the sum, it does not drop to 0) and sets *DivisionByZero; a step whose result lies beyond the
// money range is held at the range's end and sets *Overflow.
Money EvaluateFormula(const TBevallasDefinicioOsszetevok &Components, bool *DivisionByZero = nullptr,
                      bool *Overflow = nullptr);

// Syntax checks of the row editor: a formula has no comparison sign and its brackets pair up;
// a condition is empty or two formulas joined by exactly one of "<", ">", "=".
bool IsValidFormula(const QString &Text);
bool IsValidCondition(const QString &Text);

// A row condition: the two formulas and the comparison between them ('<', '>', '='; a null
// character for an empty condition).
struct TStatementCondition {
    TBevallasDefinicioOsszetevok Left, Right;
    QChar Comparison;
    bool isEmpty() const { return Comparison.isNull(); }
};
// Parses a condition (numeric constants allowed); false, with an empty condition, when the
// text is not empty and not a valid condition.
bool ParseCondition(const QString &Text, TStatementCondition &Condition);
// Whether the condition holds for its sides' resolved values (an empty one always holds).
bool ConditionHolds(const TStatementCondition &Condition, bool *DivisionByZero = nullptr, bool *Overflow = nullptr);

// The bulk steps of a statement computation.
void ResetDefinitionRows(TBevallasDefinicioSorok &Rows);
void ApplyInputRowValues(TBevallasDefinicio &Definition);
void RoundRowsToThousands(TBevallasDefinicioSorok &Rows);

// The refusals of a definition before anything is computed: computed rows with unmatched
// brackets, row references that run in a circle (each circle once, its rows named), and
// references to rows that do not exist (warnings); conditions are checked the same way and one
// that is not two formulas joined by one comparison is refused.
TStatementProblems CheckDefinitionFormulas(const TBevallasDefinicioSorok &Rows);

// Computes every row of the definition over the balances: input rows take their entered
// amounts, computed rows their formula's value (a row referred to by several others is
// computed once), then the conditions and the thousands values. False, with nothing computed,
// when the check above refuses the definition. `Problems` receives the refusals or warnings;
// `Components`, when given, every row's formula components with their resolved values (an
// empty list for a row that is not computed), for the statement's detail lines.
bool ComputeStatement(TBevallasDefinicio &Definition, const TStatementBalances &Balances,
                      TStatementProblems *Problems = nullptr,
                      TBevallasDefinicioOsszetevoSorok *Components = nullptr);

}  // namespace periodend
