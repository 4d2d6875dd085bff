#include "periodend/statementroweditlogic.h"

#include "periodend/statementformula.h"
#include "shell/messagecatalogue.h"

namespace periodend {

namespace {

bool isOperandLetter(QChar c)
{
    const QChar u = c.toUpper();
    return u == u'$' || u == u'E' || u == u'K' || u == u'T';
}

}  // namespace

QVector<TRowComponentLine> RowComponentLines(const QString &Formula, const TBevallasDefinicioSorok &Rows,
                                             const std::function<QString(const QString &)> &AccountName)
{
    static const char *const signs[] = {"+", "-", "*", "/"};
    TBevallasDefinicioOsszetevok components;
    ParseFormula(Formula, components, false);
    QVector<TRowComponentLine> out;
    for (const TBevallasDefinicioOsszetevo &c : components) {
        if (c.Muvelet > MuveletOszt || c.Fajta == OperandusNincs) continue;
        TRowComponentLine line;
        line.Operator = QString::fromLatin1(signs[c.Muvelet]);
        const QChar letter = c.Fajta == OperandusTartozik ? u'T'
                           : c.Fajta == OperandusKovetel  ? u'K'
                           : c.Fajta == OperandusSor      ? u'$'
                                                          : u'E';
        line.Operand = letter + c.Operandus;
        if (c.Fajta == OperandusSor) {
            bool ok = false;
            const int code = c.Operandus.trimmed().toInt(&ok);
            const int i = ok ? FindDefinitionRow(Rows, code) : -1;
            if (i >= 0) line.Description = Rows[size_t(i)].FELIRAT1;
        } else if (AccountName) {
            line.Description = AccountName(c.Operandus.trimmed());
        }
        out.append(line);
    }
    return out;
}

TOperandAtCaret OperandAtCaret(const QString &Formula, int Caret)
{
    TOperandAtCaret out;
    const int caret = qBound(0, Caret, int(Formula.size()));
    out.Start = caret;
    if (Formula.isEmpty()) return out;
    int start = -1;
    for (int i = qMin(caret, int(Formula.size()) - 1); i >= 0; --i)
        if (isOperandLetter(Formula[i])) {
            start = i;
            break;
        }
    if (start < 0) start = 0;
    int next = -1;
    for (int i = qMax(caret, start + 1); i < Formula.size(); ++i)
        if (isOperandLetter(Formula[i])) {
            next = i;
            break;
        }
    int end = Formula.size();
    if (next >= 0) {
        end = next;
        // The next operand's sign stays with it.
        while (end > start + 1 && QStringLiteral("+-*/( ").contains(Formula[end - 1])) --end;
    }
    out.Start = start;
    out.Length = end - start;

    // The selected text cleaned: trimmed, everything before its letter and trailing signs and
    // brackets removed.
    QString text = Formula.mid(start, end - start).trimmed();
    int letter = -1;
    for (int i = 0; i < text.size(); ++i)
        if (isOperandLetter(text[i])) {
            letter = i;
            break;
        }
    if (letter > 0) text = text.mid(letter);
    while (text.size() > 1 && QStringLiteral("()*+-/").contains(text.back())) text.chop(1);
    text = text.trimmed();
    if (!text.isEmpty() && isOperandLetter(text[0])) {
        out.Letter = text[0].toUpper();
        out.Operand = text.mid(1).trimmed();
    } else {
        out.Operand = text;
    }
    return out;
}

TRowEditCheck CheckDefinitionRowEdit(const TBevallasDefinicioSor &Row, bool Conditional, const QString &ConditionText)
{
    if (Row.TIPUS != SorTipusSzamitott) return {};
    if (!IsValidFormula(Row.DEFINICIO)) return {mv::MessageCatalogue::text(7015), QStringLiteral("DefinicioEdit")};
    if (Conditional && !IsValidCondition(ConditionText))
        return {mv::MessageCatalogue::text(7015), QStringLiteral("FeltetelEdit")};
    return {};
}

}  // namespace periodend
