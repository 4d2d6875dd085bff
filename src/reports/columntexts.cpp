/*
 * Composes the page-description lines that put texts, rules and sums under the user's columns, and
 * decides whether a sum may carry one currency code. Positions are read from the list format at
 * call time, so a column the user removed yields an empty string instead of a line. ColumnSum asks
 * TableCurrency for its currency, and that runs the rows through a TCurrencyTotal with zero
 * amounts, which keeps the rule on mixed currencies in one class. #YPOS# stays in the lines as a
 * placeholder, since nothing here sets a vertical position.
 */
#include "reports/columntexts.h"

#include "printing/memtable.h"
#include "shell/conversions.h"

namespace reports {

namespace {

QString alignText(quint8 align)
{
    return align == TListaOszlop::AlignRight ? QStringLiteral("Right") : align == TListaOszlop::AlignCenter ? QStringLiteral("Center")
                                                                                                       : QStringLiteral("Left");
}

QString amountLine(int x, const QString &align, Money amount, const QString &suffix = QString())
{
    return QStringLiteral("text=%1;#YPOS#;%2;%3").arg(x).arg(align, FormatAmount(suffix, true, amount));
}

} // namespace

QString ColumnText(const TListaFormatum &format, int index, const QString &text)
{
    if (index < 0 || index >= format.Columns.size()) return QString();
    const TListaOszlop &c = format.Columns[index];
    // The two-string arg fills %2 and %3 in one pass, so a "%1" inside the text is printed as it
    // stands; chained single calls would substitute into it.
    return QStringLiteral("text=%1;#YPOS#;%2;%3").arg(c.PrintPosition).arg(alignText(c.Align), text);
}

QString ColumnRule(const TListaFormatum &format, const QString &fieldName)
{
    const int i = format.ColumnIndex(fieldName);
    if (i < 0) return QString();
    const TListaOszlop &c = format.Columns[i];
    // PrintPosition is the column's left edge, right edge or middle depending on Align, and Width
    // counts for 10 units a step. At position 500 and width 12 the rule runs 500 to 620 when left
    // aligned, 380 to 500 when right aligned and 440 to 560 when centred.
    int x1 = c.PrintPosition;
    if (c.Align == TListaOszlop::AlignRight) x1 = c.PrintPosition - c.Width * 10;
    else if (c.Align == TListaOszlop::AlignCenter) x1 = c.PrintPosition - c.Width * 5;
    return QStringLiteral("line=%1;#YPOS#;%2;#YPOS#;1").arg(x1).arg(x1 + c.Width * 10);
}

QStringList TurnoverAndBalance(int debitX, int creditX, int balanceDebitX, int balanceCreditX, Money debit,
                               Money credit, const QString &account)
{
    const QString right = QStringLiteral("Right");
    QStringList lines{amountLine(debitX, right, debit), amountLine(creditX, right, credit)};
    const Money balance = debit - credit;
    int x = 0;
    // Debit 300 and credit 500 give -200, which is printed as 200 at balanceCreditX: the side
    // shows the sign. A zero balance without an account number leaves x at 0 and gets no line.
    if (balance > Money()) x = balanceDebitX;
    else if (balance < Money()) x = balanceCreditX;
    else if (!account.isEmpty()) {
        const QChar cls = account.at(0);
        if (QStringLiteral("12358").contains(cls)) x = balanceDebitX;
        else if (cls == u'4' || cls == u'9') x = balanceCreditX;
    }
    if (x != 0) lines << amountLine(x, right, balance < Money() ? Money() - balance : balance);
    return lines;
}

QString ColumnSum(const TListaFormatum &format, TTolvarMemoryDataTable &table, const QString &columnName,
                  const QString &fieldName, const QString &currencyField, bool negate, bool useTotal)
{
    const int column = format.ColumnIndex(columnName);
    TTolvarMemoryFieldData *field = table.FieldIndex(fieldName) >= 0 ? table.FieldDataByName(fieldName) : nullptr;
    if (column < 0 || !field) return QString();
    QString suffix;
    // A table without the currency column still prints its amount, only without a suffix; rows of
    // differing currencies blank the whole text.
    if (!currencyField.isEmpty() && table.FieldIndex(currencyField) >= 0) {
        const std::optional<QString> currency = TableCurrency(table, currencyField);
        if (!currency) return QString();
        suffix = CurrencySuffix(*currency);
    }
    // Without useTotal this reads the current record, which is why TableCurrency has to put the
    // record back where it found it.
    Money amount = useTotal ? field->GetCurrencyTotal() : field->GetAsCurrency();
    if (negate) amount = Money() - amount;
    const TListaOszlop &c = format.Columns[column];
    return amountLine(c.PrintPosition, alignText(c.Align), amount, suffix);
}

std::optional<QString> TableCurrency(TTolvarMemoryDataTable &table, const QString &currencyField)
{
    TTolvarMemoryFieldData *currency = table.FieldIndex(currencyField) >= 0 ? table.FieldDataByName(currencyField) : nullptr;
    TTolvarMemoryFieldData *shown =
        table.FieldIndex(QStringLiteral("MEGJELENITHETO")) >= 0 ? table.FieldDataByName(QStringLiteral("MEGJELENITHETO")) : nullptr;
    TTolvarMemoryFieldData *uniform =
        table.FieldIndex(QStringLiteral("DEVEGYSEGES")) >= 0 ? table.FieldDataByName(QStringLiteral("DEVEGYSEGES")) : nullptr;
    if (!currency) return std::nullopt;
    const int keep = table.RecNo();
    TCurrencyTotal total;
    // Single() ends the walk at the first mix, as no later row can undo it.
    for (int row = 0; row < table.RowCount() && total.Single(); ++row) {
        table.SetRecNo(row);
        if (shown && !shown->GetAsBoolean()) continue;
        // The empty optional marks the total as mixed, whatever code the row itself carries.
        if (uniform && !uniform->GetAsBoolean()) total.Add(Money(), std::optional<QString>());
        else total.Add(Money(), currency->GetAsString());
    }
    if (keep >= 0 && keep < table.RowCount()) table.SetRecNo(keep);
    return total.Currency();
}

QString CurrencySuffix(const QString &code)
{
    const QString c = code.trimmed();
    return c.isEmpty() ? QString() : u' ' + c;
}

QString CurrencyTotalText(Money amount, const std::optional<QString> &currency)
{
    return currency ? FormatAmount(CurrencySuffix(*currency), true, amount) : QString();
}

void TCurrencyTotal::Add(Money amount, const QString &currency)
{
    const QString code = currency.trimmed();
    // m_any keeps the first code from being compared with the initial empty one. After that an
    // empty code next to "HUF" counts as a second currency.
    if (m_any && code != m_code) m_mixed = true;
    m_code = code;
    m_any = true;
    m_sum += amount;
}

void TCurrencyTotal::Add(Money amount, const std::optional<QString> &currency)
{
    if (!currency) {
        m_mixed = true;
        return;
    }
    Add(amount, *currency);
}

TTrialBalancePeriod TrialBalancePeriod(const TFokonyviKivonatParameter &p)
{
    TTrialBalancePeriod out;
    out.lastMonth = p.TDATUM2.isValid() ? p.TDATUM2.month() : 12;
    // A monthly mode without a valid TDATUM1 also falls back to 15; a March date gives 3 in modes
    // 1 and 2.
    out.periodIndex = (p.KIVONATMOD == 1 || p.KIVONATMOD == 2) && p.TDATUM1.isValid() ? p.TDATUM1.month() : 15;
    return out;
}

void SetYearHeader(QStringList &headerValues, const QString &yearPattern, int year)
{
    // Walked from the end so that removeAt does not shift entries still to be looked at. The new
    // year entry goes last: the pattern "%d." with 2024 gives "#EVSZAM#=2024.".
    for (int i = int(headerValues.size()) - 1; i >= 0; --i)
        if (headerValues[i].startsWith(QStringLiteral("#EVSZAM#="))) headerValues.removeAt(i);
    headerValues << QStringLiteral("#EVSZAM#=") + QString(yearPattern).replace(QStringLiteral("%d"), QString::number(year));
}

} // namespace reports
