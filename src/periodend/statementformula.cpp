#include "periodend/statementformula.h"

#include "data/balances.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>
#include <limits>

namespace periodend {

namespace {

using Wide = __int128;

// Held at the money range's ends (symmetric, ±MaxUnits); *Overflow tells that it had to be.
int64_t saturate(Wide v, bool *Overflow = nullptr)
{
    if (v > Wide(Money::MaxUnits)) {
        if (Overflow) *Overflow = true;
        return Money::MaxUnits;
    }
    if (v < -Wide(Money::MaxUnits)) {
        if (Overflow) *Overflow = true;
        return -Money::MaxUnits;
    }
    return int64_t(v);
}

// What a formula's evaluation found on the way.
struct Findings {
    bool *divisionByZero = nullptr;
    bool *overflow = nullptr;
};

// num / den rounded to a whole count, to nearest, ties to even (den != 0).
Wide divideRoundingEven(Wide num, Wide den)
{
    if (den < 0) {
        num = -num;
        den = -den;
    }
    Wide q = num / den;
    Wide r = num % den;
    Wide twice = (r < 0 ? -r : r) * 2;
    if (twice > den || (twice == den && q % 2 != 0)) q += num < 0 ? -1 : 1;
    return q;
}

// R combined with V by the operator, on raw ten-thousandths. A division by zero is left out:
// R stays, so the terms before it are not lost with it.
int64_t combine(int64_t R, uint8_t Op, int64_t V, const Findings &F)
{
    switch (Op) {
    case MuveletOsszead: return saturate(Wide(R) + V, F.overflow);
    case MuveletKivon: return saturate(Wide(R) - V, F.overflow);
    case MuveletSzoroz: return saturate(divideRoundingEven(Wide(R) * V, Money::Scale), F.overflow);
    case MuveletOszt:
        if (V == 0) {
            if (F.divisionByZero) *F.divisionByZero = true;
            return R;
        }
        return saturate(divideRoundingEven(Wide(R) * Money::Scale, V), F.overflow);
    default: return R;
    }
}

// The value of a component list, left to right. A bracket group is worked out on a stack of its
// own, so however deep the brackets of a formula nest, nothing recurses; a group left open runs
// to the end of the list and a closing bracket with no group open is passed over.
int64_t evaluateComponents(const TBevallasDefinicioOsszetevok &C, const Findings &F)
{
    struct Group {
        int64_t before;   // the value in front of the group
        uint8_t join;     // how the group's value joins it
    };
    std::vector<Group> open;
    int64_t R = 0;
    for (const TBevallasDefinicioOsszetevo &c : C) {
        if (c.Muvelet == MuveletNyito) {
            open.push_back({R, c.ZarojelMuvelet});
            R = 0;
        } else if (c.Muvelet == MuveletZaro) {
            if (open.empty()) continue;
            const Group g = open.back();
            open.pop_back();
            R = combine(g.before, g.join, R, F);
        } else {
            R = combine(R, c.Muvelet, c.Ertek.units(), F);
        }
    }
    while (!open.empty()) {
        const Group g = open.back();
        open.pop_back();
        R = combine(g.before, g.join, R, F);
    }
    return R;
}

bool isSign(QChar c)
{
    return c == u'+' || c == u'-' || c == u'*' || c == u'/';
}

uint8_t signOperator(QChar c)
{
    if (c == u'-') return MuveletKivon;
    if (c == u'*') return MuveletSzoroz;
    if (c == u'/') return MuveletOszt;
    return MuveletOsszead;
}

// Finishes a token into the list; false when it stays the current token (empty or a lone sign,
// which then prefixes the next token).
bool finishToken(QString &Token, TBevallasDefinicioOsszetevok &C, bool AllowNumbers)
{
    QString t = Token.trimmed().toUpper();
    if (t.isEmpty() || (t.size() == 1 && isSign(t[0]))) return false;
    Token.clear();
    if (t == QLatin1String("(")) {
        TBevallasDefinicioOsszetevo o;
        o.Muvelet = MuveletNyito;
        C.push_back(o);
        return true;
    }
    if (t == QLatin1String(")")) {
        TBevallasDefinicioOsszetevo o;
        o.Muvelet = MuveletZaro;
        C.push_back(o);
        return true;
    }
    uint8_t op = MuveletOsszead;
    if (isSign(t[0])) {
        op = signOperator(t[0]);
        t = t.mid(1);
    }
    t = t.trimmed();
    if (t.isEmpty()) return true;
    const QChar first = t[0];
    if (first == u'E' || first == u'T' || first == u'K' || first == u'$') {
        QString operand = t.mid(1).trimmed().left(10);
        if (operand.isEmpty()) return true;
        TBevallasDefinicioOsszetevo o;
        o.Muvelet = op;
        o.Fajta = first == u'E' ? OperandusEgyenleg
                : first == u'T' ? OperandusTartozik
                : first == u'K' ? OperandusKovetel
                                : OperandusSor;
        o.Operandus = operand;
        C.push_back(o);
        return true;
    }
    if (t == QLatin1String("(")) {
        TBevallasDefinicioOsszetevo o;
        o.Muvelet = MuveletNyito;
        o.ZarojelMuvelet = op;
        C.push_back(o);
        return true;
    }
    Money value;
    if (AllowNumbers && Money::parse(t, &value)) {
        TBevallasDefinicioOsszetevo o;
        o.Muvelet = op;
        o.Fajta = OperandusNincs;
        o.Operandus = t.left(10);
        o.Ertek = value;
        C.push_back(o);
    }
    return true;
}

bool isConstant(const TBevallasDefinicioOsszetevo &c)
{
    return c.Fajta == OperandusNincs && c.Muvelet != MuveletNyito && c.Muvelet != MuveletZaro;
}

// Brackets of a formula's text pair up: never more closing than opening, none left open.
bool textBracketsMatch(const QString &Text)
{
    int depth = 0;
    for (QChar c : Text) {
        if (c == u'(') ++depth;
        else if (c == u')' && --depth < 0) return false;
    }
    return depth == 0;
}

int countComparisons(const QString &Text)
{
    int n = 0;
    for (QChar c : Text)
        if (c == u'<' || c == u'=' || c == u'>') ++n;
    return n;
}

// The row code a $ operand names; a text that is not a number reads as 0.
int referencedCode(const QString &Operand)
{
    bool ok = false;
    int code = Operand.trimmed().toInt(&ok, 10);
    return ok ? code : 0;
}

QString rowName(int Code)
{
    return QStringLiteral("%1.").arg(Code);
}

TStatementProblem problem(TStatementProblem::Kind Kind, int RowCode, const QString &Operand, const QString &Message)
{
    TStatementProblem p;
    p.kind = Kind;
    p.RowCode = RowCode;
    p.Operand = Operand;
    p.Message = Message;
    return p;
}

TBevallasDefinicioOsszetevoSorok parseComputedRows(const TBevallasDefinicioSorok &Rows)
{
    TBevallasDefinicioOsszetevoSorok lists(Rows.size());
    for (size_t i = 0; i < Rows.size(); ++i)
        if (Rows[i].TIPUS == SorTipusSzamitott) ParseFormula(Rows[i].DEFINICIO, lists[i], false);
    return lists;
}

// The two sides of every computed row's condition (empty lists for a row without one).
std::vector<TStatementCondition> parseConditions(const TBevallasDefinicioSorok &Rows)
{
    std::vector<TStatementCondition> out(Rows.size());
    for (size_t i = 0; i < Rows.size(); ++i)
        if (Rows[i].TIPUS == SorTipusSzamitott) ParseCondition(Rows[i].FELTETEL, out[i]);
    return out;
}

// What a row refers to, for the checks: its formula and both sides of its condition.
TBevallasDefinicioOsszetevoSorok referenceLists(const TBevallasDefinicioSorok &Rows)
{
    TBevallasDefinicioOsszetevoSorok lists = parseComputedRows(Rows);
    const std::vector<TStatementCondition> conditions = parseConditions(Rows);
    for (size_t i = 0; i < Rows.size(); ++i) {
        for (const auto *side : {&conditions[i].Left, &conditions[i].Right})
            for (const TBevallasDefinicioOsszetevo &c : *side)
                if (c.Fajta == OperandusSor) lists[i].push_back(c);
    }
    return lists;
}

// The computed rows each computed row refers to, each once, in the order first named (input
// rows and others end a chain).
std::vector<QVector<int>> computedReferences(const TBevallasDefinicioSorok &Rows, const TDefinitionRowIndex &Index,
                                             const TBevallasDefinicioOsszetevoSorok &Lists)
{
    std::vector<QVector<int>> out(Rows.size());
    for (size_t i = 0; i < Rows.size(); ++i) {
        if (Rows[i].TIPUS != SorTipusSzamitott) continue;
        QSet<int> seen;
        for (const TBevallasDefinicioOsszetevo &c : Lists[i]) {
            if (c.Fajta != OperandusSor) continue;
            const int j = Index.find(referencedCode(c.Operandus));
            if (j >= 0 && Rows[j].TIPUS == SorTipusSzamitott && !seen.contains(j)) {
                seen.insert(j);
                out[i].append(j);
            }
        }
    }
    return out;
}

// Walks the reference graph depth first from every computed row in turn, on a stack of its own
// (a definition of any length, each row referring to the next, needs no deeper call stack).
// `backEdge` hears of a reference into the current path (`path` from the row referred to on),
// `finished` of each row once everything it refers to is finished: rows come out in an order in
// which every row follows the rows it refers to.
void walkReferences(const TBevallasDefinicioSorok &Rows, const std::vector<QVector<int>> &Refs,
                    const std::function<void(const int *path, qsizetype length)> &backEdge,
                    const std::function<void(int)> &finished)
{
    const int n = int(Rows.size());
    std::vector<uint8_t> state(size_t(n), 0);   // 0 unvisited, 1 on the path, 2 done
    std::vector<int> pathPos(size_t(n), -1);
    std::vector<int> path;
    struct Frame {
        int row;
        qsizetype next;
    };
    std::vector<Frame> stack;
    auto enter = [&](int i) {
        state[size_t(i)] = 1;
        pathPos[size_t(i)] = int(path.size());
        path.push_back(i);
        stack.push_back({i, 0});
    };
    for (int start = 0; start < n; ++start) {
        if (state[size_t(start)] != 0 || Rows[size_t(start)].TIPUS != SorTipusSzamitott) continue;
        enter(start);
        while (!stack.empty()) {
            const int row = stack.back().row;
            const QVector<int> &refs = Refs[size_t(row)];
            if (stack.back().next < refs.size()) {
                const int j = refs[stack.back().next++];
                if (state[size_t(j)] == 1) {
                    const int from = pathPos[size_t(j)];
                    if (backEdge) backEdge(path.data() + from, qsizetype(path.size()) - from);
                } else if (state[size_t(j)] == 0) {
                    enter(j);
                }
                continue;
            }
            stack.pop_back();
            path.pop_back();
            pathPos[size_t(row)] = -1;
            state[size_t(row)] = 2;
            if (finished) finished(row);
        }
    }
}

// At most this many circles are named: a definition with one is refused already, and a file
// made to hold ever more of them would otherwise fill the message list without end.
constexpr int MaxReportedCycles = 50;

// Every circle of references once for its set of rows, named in the order they refer.
void findCycles(const TBevallasDefinicioSorok &Rows, const std::vector<QVector<int>> &Refs, TStatementProblems &Out)
{
    QSet<QString> reported;
    walkReferences(Rows, Refs, [&](const int *path, qsizetype length) {
        if (reported.size() >= MaxReportedCycles) return;
        std::vector<int> sorted(path, path + length);
        std::sort(sorted.begin(), sorted.end());
        QString key;
        for (int k : sorted) key += QString::number(k) + u',';
        if (reported.contains(key)) return;
        reported.insert(key);
        QList<int> codes;
        QStringList names;
        for (qsizetype k = 0; k < length; ++k) {
            codes.append(Rows[size_t(path[k])].KOD);
            names << rowName(codes.last());
        }
        names << rowName(codes.first());
        TStatementProblem p = problem(TStatementProblem::Cycle, codes.first(), QString(),
                                      QStringLiteral("A sorok képletei körben hivatkoznak egymásra: %1 sor.")
                                          .arg(names.join(QStringLiteral(" → "))));
        p.CycleCodes = codes;
        Out.append(p);
    }, {});
}

}  // namespace

TGyujtoHalmozoBalances::TGyujtoHalmozoBalances(const TGyujtoHalmozo &Accumulator, QStringList ChartAccounts)
    : m_accumulator(Accumulator), m_chart(std::move(ChartAccounts))
{
}

bool TGyujtoHalmozoBalances::AccountTotals(const QString &Account, Money &Debit, Money &Credit) const
{
    const QString account = Account.trimmed().left(8);
    TSzamlaGyujtoRecord rec;
    m_accumulator.GetAccount(account, rec);
    Debit = rec.TARTOZIK[15];
    Credit = rec.KOVETEL[15];
    if (m_chart.isEmpty()) return true;
    for (const QString &a : m_chart)
        if (a.trimmed().startsWith(account)) return true;
    return false;
}

void ParseFormula(const QString &Text, TBevallasDefinicioOsszetevok &Components, bool AllowNumbers)
{
    Components.clear();
    const QString text = Text.trimmed().toUpper();
    QString token;
    for (QChar ch : text) {
        switch (ch.unicode()) {
        case '$': case '(': case ')': case '*': case '+': case '-': case '/': case 'E': case 'K': case 'T':
            finishToken(token, Components, AllowNumbers);
            break;
        default:
            break;
        }
        token += ch;
    }
    finishToken(token, Components, AllowNumbers);
}

bool BracketsMatch(const TBevallasDefinicioOsszetevok &Components)
{
    int depth = 0;
    for (const TBevallasDefinicioOsszetevo &c : Components) {
        if (c.Muvelet == MuveletNyito) ++depth;
        else if (c.Muvelet == MuveletZaro && --depth < 0) return false;
    }
    return depth == 0;
}

void EvaluateFormulaOperands(TBevallasDefinicioOsszetevok &Components, const TStatementBalances &Balances,
                             bool SignByAccountClass, QStringList *UnknownAccounts)
{
    for (TBevallasDefinicioOsszetevo &c : Components) {
        if (isConstant(c)) continue;
        c.Ertek = Money();
        if (c.Fajta != OperandusEgyenleg && c.Fajta != OperandusTartozik && c.Fajta != OperandusKovetel) continue;
        Money debit, credit;
        if (!Balances.AccountTotals(c.Operandus, debit, credit) && UnknownAccounts
            && !UnknownAccounts->contains(c.Operandus))
            UnknownAccounts->append(c.Operandus);
        if (c.Fajta == OperandusTartozik) {
            c.Ertek = debit;
        } else if (c.Fajta == OperandusKovetel) {
            c.Ertek = credit;
        } else {
            const QString account = c.Operandus.trimmed();
            bool creditSide = SignByAccountClass && (account.startsWith(u'4') || account.startsWith(u'9'));
            c.Ertek = creditSide ? credit - debit : debit - credit;
        }
    }
}

Money EvaluateFormula(const TBevallasDefinicioOsszetevok &Components, bool *DivisionByZero, bool *Overflow)
{
    return Money::fromUnits(evaluateComponents(Components, Findings{DivisionByZero, Overflow}));
}

bool IsValidFormula(const QString &Text)
{
    const QString t = Text.trimmed().toUpper();
    return t.isEmpty() || (countComparisons(t) == 0 && textBracketsMatch(t));
}

bool IsValidCondition(const QString &Text)
{
    const QString t = Text.trimmed().toUpper();
    return t.isEmpty() || countComparisons(t) == 1;
}

void ResetDefinitionRows(TBevallasDefinicioSorok &Rows)
{
    for (TBevallasDefinicioSor &row : Rows) {
        row.Beirt = Money();
        row.Szamitott = Money();
        row.Ezres = Money();
        row.Feltetel = true;
        row.NullavalOsztas = false;
    }
}

void ApplyInputRowValues(TBevallasDefinicio &Definition)
{
    for (TBevallasDefinicioSor &row : Definition.Sorok)
        if (row.TIPUS == SorTipusBeviteli) row.Szamitott = row.Beirt;
}

void RoundRowsToThousands(TBevallasDefinicioSorok &Rows)
{
    for (TBevallasDefinicioSor &row : Rows)
        row.Ezres = Money::fromUnits(saturate(divideRoundingEven(row.Szamitott.units(), 1000)));
}

bool ParseCondition(const QString &Text, TStatementCondition &Condition)
{
    Condition = TStatementCondition();
    const QString t = Text.trimmed().toUpper();
    if (t.isEmpty()) return true;
    if (!IsValidCondition(t)) return false;
    int at = -1;
    for (int i = 0; i < t.size() && at < 0; ++i)
        if (t[i] == u'<' || t[i] == u'>' || t[i] == u'=') at = i;
    const QString left = t.left(at), right = t.mid(at + 1);
    if (!textBracketsMatch(left) || !textBracketsMatch(right)) return false;
    ParseFormula(left, Condition.Left, true);
    ParseFormula(right, Condition.Right, true);
    Condition.Comparison = t[at];
    return true;
}

bool ConditionHolds(const TStatementCondition &Condition, bool *DivisionByZero, bool *Overflow)
{
    if (Condition.isEmpty()) return true;
    const Money l = EvaluateFormula(Condition.Left, DivisionByZero, Overflow);
    const Money r = EvaluateFormula(Condition.Right, DivisionByZero, Overflow);
    if (Condition.Comparison == u'<') return l < r;
    if (Condition.Comparison == u'>') return l > r;
    return l == r;
}

TStatementProblems CheckDefinitionFormulas(const TBevallasDefinicioSorok &Rows)
{
    TStatementProblems out;
    const TDefinitionRowIndex index(Rows);
    const TBevallasDefinicioOsszetevoSorok lists = parseComputedRows(Rows);
    const TBevallasDefinicioOsszetevoSorok references = referenceLists(Rows);
    for (size_t i = 0; i < Rows.size(); ++i) {
        const TBevallasDefinicioSor &row = Rows[i];
        if (row.TIPUS != SorTipusSzamitott) continue;
        if (!BracketsMatch(lists[i]) || !textBracketsMatch(row.DEFINICIO)) {
            QString where = row.FajlSor > 0 ? QStringLiteral(" (a definíciós állomány %1. sorától)").arg(row.FajlSor)
                                            : QString();
            out.append(problem(TStatementProblem::UnmatchedBracket, row.KOD, QString(),
                               QStringLiteral("A(z) %1 sor képletében a zárójelek nem párosak%2: %3")
                                   .arg(rowName(row.KOD), where, row.DEFINICIO)));
        }
        TStatementCondition condition;
        if (!ParseCondition(row.FELTETEL, condition))
            out.append(problem(TStatementProblem::InvalidCondition, row.KOD, QString(),
                               QStringLiteral("A(z) %1 sor feltétele hibás (két képlet és egy összehasonlító jel "
                                              "kell: <, > vagy =): %2")
                                   .arg(rowName(row.KOD), row.FELTETEL)));
        QSet<QString> named;
        for (const TBevallasDefinicioOsszetevo &c : references[i]) {
            if (c.Fajta != OperandusSor || named.contains(c.Operandus)) continue;
            if (index.find(referencedCode(c.Operandus)) < 0) {
                named.insert(c.Operandus);
                out.append(problem(TStatementProblem::UnknownRow, row.KOD, c.Operandus,
                                   QStringLiteral("A(z) %1 sor képlete nem létező sorra hivatkozik: $%2")
                                       .arg(rowName(row.KOD), c.Operandus)));
            }
        }
    }
    findCycles(Rows, computedReferences(Rows, index, references), out);
    return out;
}

bool ComputeStatement(TBevallasDefinicio &Definition, const TStatementBalances &Balances, TStatementProblems *Problems,
                      TBevallasDefinicioOsszetevoSorok *Components)
{
    TBevallasDefinicioSorok &rows = Definition.Sorok;
    TStatementProblems found = CheckDefinitionFormulas(rows);
    for (const TStatementProblem &p : found) {
        if (p.refuses()) {
            if (Problems) *Problems = found;
            return false;
        }
    }

    ApplyInputRowValues(Definition);
    TBevallasDefinicioOsszetevoSorok lists = parseComputedRows(rows);
    std::vector<TStatementCondition> conditions = parseConditions(rows);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].TIPUS != SorTipusSzamitott) continue;
        QStringList unknown;
        EvaluateFormulaOperands(lists[i], Balances, true, &unknown);
        EvaluateFormulaOperands(conditions[i].Left, Balances, true, &unknown);
        EvaluateFormulaOperands(conditions[i].Right, Balances, true, &unknown);
        for (const QString &account : unknown)
            found.append(problem(TStatementProblem::UnknownAccount, rows[i].KOD, account,
                                 QStringLiteral("A(z) %1 sor képletében szereplő %2 számla nincs a számlatükörben.")
                                     .arg(rowName(rows[i].KOD), account)));
    }

    // Each computed row once, after the rows it refers to (the check above ruled out circles).
    const TDefinitionRowIndex index(rows);
    const std::vector<QVector<int>> refs = computedReferences(rows, index, referenceLists(rows));
    walkReferences(rows, refs, {}, [&](int i) {
        for (auto *list : {&lists[size_t(i)], &conditions[size_t(i)].Left, &conditions[size_t(i)].Right}) {
            for (TBevallasDefinicioOsszetevo &c : *list) {
                if (c.Fajta != OperandusSor) continue;
                const int j = index.find(referencedCode(c.Operandus));
                if (j < 0) continue;
                const int type = rows[size_t(j)].TIPUS;
                c.Ertek = type == SorTipusBeviteli || type == SorTipusSzamitott ? rows[size_t(j)].Szamitott : Money();
            }
        }
        bool divisionByZero = false, overflow = false;
        TBevallasDefinicioSor &row = rows[size_t(i)];
        row.Szamitott = EvaluateFormula(lists[size_t(i)], &divisionByZero, &overflow);
        row.Feltetel = ConditionHolds(conditions[size_t(i)], &divisionByZero, &overflow);
        if (!row.Feltetel) row.Szamitott = Money();
        row.NullavalOsztas = divisionByZero;
        if (divisionByZero)
            found.append(problem(TStatementProblem::DivisionByZero, row.KOD, QString(),
                                 QStringLiteral("A(z) %1 sor képletében nullával való osztás van; "
                                                "az osztás kimaradt, a sor az előtte álló részeredményt mutatja.")
                                     .arg(rowName(row.KOD))));
        // A step held at the range's end may be worked on further (E91*E91/E91): the row shows
        // the range's end only when the last step left it there.
        const bool atRangeEnd = row.Szamitott.units() == Money::MaxUnits || row.Szamitott.units() == -Money::MaxUnits;
        if (overflow)
            found.append(problem(TStatementProblem::Overflow, row.KOD, QString(),
                                 atRangeEnd ? QStringLiteral("A(z) %1 sor képletének eredménye kívül esik a "
                                                             "±922 337 203 685 477,5807 tartományon; a sor a tartomány "
                                                             "szélét mutatja.")
                                                  .arg(rowName(row.KOD))
                                            : QStringLiteral("A(z) %1 sor képletének egy részeredménye kívül esik a "
                                                             "±922 337 203 685 477,5807 tartományon; a számítás a "
                                                             "tartomány szélével folytatódott, így a sor értéke nem a "
                                                             "képlet valódi eredménye.")
                                                  .arg(rowName(row.KOD))));
    });
    for (TBevallasDefinicioSor &row : rows)
        if (row.TIPUS != SorTipusSzamitott && row.TIPUS != SorTipusBeviteli) row.Szamitott = Money();
    RoundRowsToThousands(rows);
    if (Problems) *Problems = found;
    if (Components) *Components = std::move(lists);
    return true;
}

}  // namespace periodend
