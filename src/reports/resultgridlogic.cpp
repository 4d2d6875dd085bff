/*
 * Turns stored result values into what the result grid shows and exports, without touching a
 * widget. The set-up tables describe the columns of a kind, GridColumnsFor fits them to the fields
 * a result really has, and ReadGridRows copies the dataset's rows. For a cell, GridContextOf gives
 * the list's part of the context, GridRowContext adds the currencies of the row, and GridCellText
 * or GridExportValue then applies the column's text rule, its number format or its stored type, in
 * that order. Amounts stay integer money units until they are formatted. The one state kept
 * between calls is the table of stored types, built on first use.
 */
#include "reports/resultgridlogic.h"

#include "reports/listkinds.h"
#include "reports/listparameters.h"
#include "data/schema.h"
#include "data/storage/dataset.h"
#include "masterdata/partnerlogic.h"
#include "masterdata/szamlatukorlogic.h"
#include "shell/conversions.h"

#include <QHash>

namespace reports {

namespace {

using F = TGridFormat;
using T = TGridText;
using A = TGridAlign;

// Builds one set-up entry. The field name is read as Latin-1 and the caption as UTF-8, so accented
// letters belong in captions only. A column that needs just an alignment still has to spell out
// the text rule and format before it.
TGridColumn col(const char *field, const char *caption, int width, T text = T::AsStored, F format = F::None,
                A align = A::Own)
{
    TGridColumn c;
    c.field = QString::fromLatin1(field);
    c.caption = QString::fromUtf8(caption);
    c.width = width;
    c.text = text;
    c.format = format;
    c.align = align;
    return c;
}

// A hidden column must still be listed: a result field without any set-up gets a default column,
// which is visible, so leaving the entry out would show the field under its raw name.
TGridColumn hidden(const char *field, const char *caption, int width, T text = T::AsStored)
{
    TGridColumn c = col(field, caption, width, text);
    c.visible = false;
    return c;
}

// The detail lines of vouchers and of bank vouchers share this set-up; `kind` changes only the
// width of the line number and whether the two bank columns are added.
QList<TGridColumn> voucherItemColumns(int kind)
{
    QList<TGridColumn> c = {hidden("EV", "EV", 7), hidden("BIZONYSZAM", "BIZONYSZAM", 17), hidden("NAPLOJEL", "NAPLOJEL", 8),
                            hidden("TETELSORSZ", "TETELSORSZ", kind == KindBankVouchers ? 7 : 10),
                            // The linked voucher's key, titled as the voucher browser titles it: a
                            // file holding the record's own key beside it tells the two apart.
                            col("KAPCSEV", "K. év", 7), col("KAPCSNAPLO", "K. napló", 8),
                            col("KAPCSBIZSZ", "Kapcs. bizonylat", 17),
                            col("TARTOZIK", "Tartozik", 12), col("KOVETEL", "Követel", 12),
                            col("FORINTOSSZ", "Forintösszeg", 16, T::Amount, F::UpToFour),
                            col("DEVIZAOSSZ", "Devizaösszeg", 16, T::Amount, F::UpToFour),
                            col("SZOVEG", "Megjegyzés", 50), col("KTSGVISELO", "Költségviselő", 20),
                            col("PARTNER", "Partnerkód", 28), col("PARTNERNEV", "Partnernév", 40), col("TELEPHELY", "TH", 7)};
    // In a voucher result these two fields, should it hold them, have no set-up and so appear
    // under their own names, the direction as its stored value and not as a sign.
    if (kind == KindBankVouchers)
        c << col("IRANY", "Irány", 10, T::Sign) << col("FUGGOTETEL", "Függő", 10);
    return c;
}

// The order of the entries does not decide the order in the grid, which follows the result's
// fields; an entry whose field the result lacks is ignored. Changing a width, caption or rule here
// is therefore enough, while moving an entry has no effect.
QList<TGridColumn> mainColumns(int kind)
{
    switch (kind) {
    case KindChartOfAccounts:
        return {col("SZAMLASZAM", "Számlaszám", 14, T::IndentedAccount), col("SZAMLANEV", "Számla megnevezése (szövege)", 60),
                col("SZLANEV_2", "Számla 2. megnevezése", 50), col("SZLANEV_3", "Számla 3. megnevezése", 50),
                col("KONTJELLEG", "Jelleg", 14, T::AccountKind, F::None, A::Centre),
                col("KTSGV_KELL", "Költségviselő kötelező", 18, T::YesNo, F::None, A::Centre),
                col("PARTN_KELL", "Partner kötelező", 14, T::YesNo, F::None, A::Centre)};
    case KindEconomicEvents:
        return {col("GKOD", "Eseménykód", 16), col("SZOVEG", "Esemény szövege", 50), hidden("CSOMOPONT", "CSOMOPONT", 10)};
    case KindCostBearers:
        return {col("KTSGVISELO", "Költségviselő", 24), col("SZOVEG", "Szöveg, megjegyzés", 60)};
    case KindPartners:
        // Payment method and partner character come twice under the same caption: the field
        // holding the code is hidden and the one holding its text is shown. Making the code
        // visible would give two columns that the caption cannot tell apart.
        return {col("PARTNER", "Partnerkód", 18), col("TELEPHELY", "Telephelykód", 12), col("NEV", "Név", 24),
                hidden("ORSZAGKOD", "Országkód", 5), col("SZEKIRSZ", "Székhely irsz.", 10),
                col("SZEKVAROS", "Székhely város", 16), col("SZEKCIM", "Székhely cím", 20),
                col("TELEPIRSZ", "Telephely irsz.", 10), col("TELEPVAROS", "Telephely város", 16),
                col("TELEPCIM", "Telephely cím", 20), col("ADOSZAM", "Adószám", 13, T::TaxNumber),
                col("BANKSZLA", "Bankszámlaszám", 20), hidden("FIZETESMOD", "Fizetési mód", 14),
                col("FIZETESMODSZOVEG", "Fizetési mód", 20), col("FIZETESIDO", "Fizetési idő", 14, T::AsStored, F::Days),
                col("DEVIZANEM", "Devizanem", 12), hidden("JELLEG", "Jelleg", 20), col("JELLEGSZOVEG", "Jelleg", 20),
                col("TELEFON1", "Telefon1", 30), col("TELEFON2", "Telefon2", 30), col("EMAIL", "E-mail", 30),
                col("WEB", "WEB", 30), col("UGYVEZETO", "Ügyvezető", 20), col("KAPCSOLAT", "Kapcsolattartó", 20)};
    case KindCurrencies:
        return {col("DEVIZANEM", "Deviza", 10), col("DEVIZANEV", "Deviza neve", 16),
                col("MENNYISEG", "Átv. menny.", 10, T::AsStored, F::Whole), col("DATUM", "Érvényesség kezdete", 14),
                col("ELADASI", "Eladási árf.", 10, T::AsStored, F::TwoDecimals),
                col("VETELI", "Vételi árf.", 10, T::AsStored, F::TwoDecimals),
                col("MNB", "MNB árf.", 10, T::AsStored, F::TwoDecimals),
                col("ERTEKELESI", "Értékelési árf.", 10, T::AsStored, F::TwoDecimals)};
    case KindVouchers:
        return {col("EV", "Év", 7), col("NAPLOJEL", "Naplójel", 8), col("NAPLONEV", "Napló megnevezése", 24),
                col("BIZONYSZAM", "Bizonylatszám", 17), col("SZAMLASZAM", "Számlaszám", 17),
                col("BIZONYKELT", "Bizonylat kelte", 12), col("TELJESKELT", "Teljesítés", 12), col("DEVIZANEM", "Devizanem", 9),
                hidden("IRANY", "Irány", 10), col("STORNO", "Stornó", 10, T::YesNo)};
    case KindBankVouchers:
        return {col("EV", "Év", 7), col("NAPLOJEL", "Naplójel", 8), col("NAPLONEV", "Napló megnevezése", 24),
                col("BIZONYSZAM", "Bizonylatszám", 17), col("SZAMLASZAM", "Számlaszám", 17),
                col("BIZONYKELT", "Bizonylat kelte", 10), hidden("DEVIZANEM", "Devizanem", 10),
                col("EGYEN_NYIT", "Nyitó egyenleg", 16, T::PlainAmount), col("EGYEN_ZAR", "Záró egyenleg", 16, T::PlainAmount)};
    case KindCashList:
        // IRANY and TetelIrany share a caption and a text rule, but only the latter is shown. The
        // mixed case of the name is harmless, as fields are matched without regard to case.
        return {col("BIZONYSZAM", "Bizonylatszám", 17), col("SZAMLASZAM", "Eredeti biz.sz.", 17),
                col("BIZONYKELT", "Bizonylat kelte", 10), col("PARTNER", "Partnerkód", 20), col("NEV", "Partnernév", 30),
                hidden("IRANY", "Irány", 10, T::ReceiptPayment), col("TELEPHELY", "TH", 8), col("TARTOZIK", "Tartozik", 8),
                col("KOVETEL", "Követel", 8), col("FORINTOSSZ", "Forint összeg", 12, T::AsStored, F::UpToFourForint),
                col("DEVIZAOSSZ", "Valuta összeg", 12, T::AsStored, F::UpToFourCurrency),
                col("DEVIZANEM", "Devizanem", 10), col("SZOVEG", "Szöveg", 20), col("TetelIrany", "Irány", 10, T::ReceiptPayment),
                hidden("TARTOZIKJelleg", "TARTOZIKJelleg", 10), hidden("KOVETELJelleg", "KOVETELJelleg", 10),
                hidden("TETELSORSZ", "TETELSORSZ", 10), hidden("ROGZITES", "ROGZITES", 10)};
    case KindCashReport:
        return {hidden("EV", "Év", 7), hidden("NAPLOJEL", "Naplójel", 8), col("BIZONYSZAM", "Bizonylatszám", 17),
                col("SZAMLASZAM", "Eredeti biz.sz.", 17), col("BIZONYKELT", "Bizonylat kelte", 10),
                col("DEVIZANEM", "Devizanem", 10), col("IRANY", "Irány", 10, T::ReceiptPayment),
                col("PARTNER", "Partnerkód", 20), col("NEV", "Partnernév", 30), col("PART_TELEP", "TH", 8),
                col("AFABRUTTO", "Összeg", 12, T::AsStored, F::UpToFourCurrency), col("MEGJEGYZ1", "Megjegyzés", 50),
                hidden("ROGZITES", "ROGZITES", 10)};
    case KindVoucherRegister:
        // The forint amounts and the currency amounts take different text rules: T::Amount adds "
        // Ft" for this kind, T::CurrencyAmount the currency code of the row. Both rules finish the
        // text themselves, so the format beside them does not reach the cell.
        return {col("EV", "Év", 7), col("NAPLOJEL", "Naplójel", 8), col("NAPLONEV", "Napló megnevezése", 24),
                col("BIZONYSZAM", "Bizonylatszám", 17), col("SZAMLASZAM", "Eredeti biz.sz.", 17),
                col("BIZONYKELT", "Bizonylat kelte", 10), col("TELJESKELT", "Teljesítés kelte", 10),
                col("NEV", "Partnernév", 30), hidden("PARTNER", "Partnerkód", 20), hidden("TELEPHELY", "TH", 8),
                col("DEVIZANEM", "Devizanem", 10), col("STORNO", "Stornó", 10, T::Reversal),
                hidden("AUTOMATA", "Bizonylat jellege", 10, T::ManualGenerated),
                col("AFABRUTTO", "Bruttó", 12, T::Amount, F::UpToFourForint),
                col("AFANETTO", "Nettó", 12, T::Amount, F::UpToFourForint),
                col("AFAOSSZEG", "ÁFA összeg", 12, T::Amount, F::UpToFourForint),
                col("DEVBRUTTO", "Devizás bruttó", 12, T::CurrencyAmount, F::UpToFourCurrency),
                col("DEVNETTO", "Devizás nettó", 12, T::CurrencyAmount, F::UpToFourCurrency),
                col("DEVAFAOSSZ", "Devizás ÁFA összeg", 12, T::CurrencyAmount, F::UpToFourCurrency),
                hidden("FIZETHATAR", "Fizetési határidő", 10), hidden("AFADATUM", "ÁFA dátum", 10),
                hidden("ROGZITES", "Rögzítési dátum", 10), hidden("LASTDATUM", "Utolsó módosítás", 10),
                hidden("MEGJEGYZ1", "Megjegyzés 1.", 10), hidden("MEGJEGYZ2", "Megjegyzés 2.", 10),
                col("LEZARAS", "Lezárás dátuma", 10), hidden("STATUSZ", "Státusz", 10),
                hidden("LASTUSER", "Utolsó módosító", 10)};
    case KindVatTypes:
        return {hidden("EV", "Év", 7), col("AFATIPUS", "ÁFA típus", 8, T::AsStored, F::None, A::Right),
                col("SZOVEG", "ÁFA típus megnevezése (szövege)", 40), col("BEVSOR1", "1.", 2, T::AsStored, F::None, A::Centre),
                col("BEVSOR2", "2.", 2, T::AsStored, F::None, A::Centre), col("BEVSOR3", "3.", 2, T::AsStored, F::None, A::Centre),
                col("BEVSOR4", "4.", 2, T::AsStored, F::None, A::Centre),
                col("AFASZAZ", "ÁFA százalék", 11, T::AsStored, F::Percent, A::Right)};
    // A kind without a set-up is no error: GridColumnsFor then gives each field a default column.
    default:
        return {};
    }
}

// Only kinds whose records have lines return something here; the voucher kinds share one table,
// which picks its variant by the kind.
QList<TGridColumn> detailColumns(int kind)
{
    switch (kind) {
    case KindEconomicEvents:
        return {col("TARTOZIK", "Tartozik", 12), col("KOVETEL", "Követel", 12), col("TETELSZOVEG", "Tétel szövege", 50),
                col("KTSGVISELO", "Költségviselő", 30)};
    case KindVouchers:
    case KindBankVouchers:
        return voucherItemColumns(kind);
    default:
        return {};
    }
}

// The stored type of a column by its name, from the program's table list (money, dates and
// flags are shown by their type where the set-up gives no rule).
schema::FieldType storedType(const QString &field)
{
    // Built once, on the first call, and shared by all later ones. When several tables hold a
    // field of the same name, the first table in the list decides its type, so the order of the
    // tables matters if their types differ.
    static const QHash<QString, schema::FieldType> types = [] {
        QHash<QString, schema::FieldType> h;
        for (const schema::Table &t : schema::tables())
            for (const schema::Field &f : t.fields)
                if (!h.contains(f.name)) h.insert(f.name, f.type);
        return h;
    }();
    // The asked name is put in upper case while the keys are stored as the schema spells them. A
    // computed or renamed field that no table knows counts as String and is shown unchanged.
    return types.value(field.toUpper(), schema::FieldType::String);
}

// The stored number is a count of money units, not a decimal number: with four decimals, 12345000
// stands for 1234,5. A null or unreadable value becomes zero, so a caller that must tell the two
// apart has to test for null first.
Money moneyOf(const QVariant &v)
{
    return Money::fromUnits(v.toLongLong());
}

// Expects bare digits: a minus sign would be counted as a digit, and "-123" would become "-.123".
// Callers therefore add the sign afterwards.
QString groupDigits(QString digits)
{
    // Working from the right keeps the positions still to come valid after each insertion:
    // "1234567" gets its first dot at 4, giving "1234.567", then at 1, giving "1.234.567".
    for (int i = int(digits.size()) - 3; i > 0; i -= 3) digits.insert(i, u'.');
    return digits;
}

// Takes a real date or an ISO text. Text that is no date is returned as it stands, so an odd
// stored value stays visible.
QString dateText(const QVariant &v)
{
    const QDate d = v.typeId() == QMetaType::QDate ? v.toDate() : QDate::fromString(v.toString(), Qt::ISODate);
    if (!d.isValid()) return v.toString();
    // 1 January 1980 stands for "no date" and shows as an empty cell; GridExportValue treats the
    // same day alike, and the two must stay in step.
    if (d == QDate(1980, 1, 1)) return {};
    return DateToDottedText(d);
}

} // namespace

schema::FieldType StoredFieldType(const QString &field) { return storedType(field); }

QList<TGridColumn> GridColumnSetup(int kind, bool detail)
{
    return detail ? detailColumns(kind) : mainColumns(kind);
}

// Returns exactly one column for each field name and in the same order, so a column's index is
// also the index of its value in a row read with the same fields.
QList<TGridColumn> GridColumnsFor(int kind, const QStringList &fieldNames, bool detail)
{
    const QList<TGridColumn> setup = GridColumnSetup(kind, detail);
    QList<TGridColumn> out;
    for (const QString &name : fieldNames) {
        auto it = std::find_if(setup.begin(), setup.end(),
                               [&](const TGridColumn &c) { return c.field.compare(name, Qt::CaseInsensitive) == 0; });
        if (it != setup.end()) {
            out << *it;
            // The match ignores case, so the result's own spelling replaces that of the set-up.
            out.last().field = name;
        } else {
            // The defaults give a visible column ten characters wide, whose text is then chosen by
            // the stored type of the field name.
            TGridColumn c;
            c.field = name;
            c.caption = name;
            out << c;
        }
    }
    return out;
}

// Searches from the front without regard to case, so of two fields with the same name the first is
// found.
int TGridRows::fieldIndex(const QString &name) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant TGridRows::value(int row, const QString &name) const
{
    const int c = fieldIndex(name);
    // A row or field that does not exist gives an invalid value. GridRowContext and
    // GridResultEmpty rely on this when they ask for row 0 or for a field the result may lack.
    if (row < 0 || row >= rows.size() || c < 0) return {};
    return rows[row].value(c);
}

// Moves the dataset's cursor through the whole result and leaves it on the first row; the position
// it had before is not restored.
TGridRows ReadGridRows(mvdata::DataSet &data)
{
    TGridRows out;
    // The names are taken before the active test, so a dataset that is not open still passes on
    // whatever field names it reports, with no rows.
    out.fields = data.fieldNames();
    if (!data.isActive()) return out;
    for (bool ok = data.first(); ok && !data.eof(); ok = data.next()) {
        if (!data.hasCurrentRow()) break;
        // Every row gets as many values as there are fields, which is what lets cells be reached
        // by column index.
        QVector<QVariant> row(out.fields.size());
        for (int i = 0; i < row.size(); ++i) row[i] = data.value(i);
        out.rows << row;
    }
    data.first();
    return out;
}

QString FormatMoneyDigits(Money value, int decimals, int optional)
{
    const int shown = decimals + optional;
    // Rounding comes before the digits are cut, otherwise the cut would simply drop the rest:
    // 1,999 with two decimals becomes 2,00, the carry reaching the whole part.
    const Money r = value.rounded(qBound(0, shown, 4));
    // The digits are made from the absolute value, because division and remainder of a negative
    // number would each bring their own minus sign.
    const int64_t units = r.units() < 0 ? -r.units() : r.units();
    // Padding keeps the leading zeros of the fraction: 0,05 is 500 units, and without "0500" it
    // would read as 0,5. The loop then drops trailing zeros down to the fixed digits: 1234,5 with
    // 2 fixed and 2 optional goes "5000", "500", "50" and ends as "1.234,50"; with 0 and 4 it ends
    // as "1.234,5".
    QString fraction = QString::number(units % Money::Scale).rightJustified(4, u'0').left(shown);
    while (fraction.size() > decimals && fraction.endsWith(u'0')) fraction.chop(1);
    QString text = groupDigits(QString::number(units / Money::Scale));
    if (!fraction.isEmpty()) text += u',' + fraction;
    // The sign comes from the rounded value, so -0,004 with two decimals gives "0,00" without a
    // minus.
    return (r.isNegative() ? QStringLiteral("-") : QString()) + text;
}

QString GridCellText(const TGridColumn &c, const QVariant &value, const TGridContext &ctx)
{
    // A text rule other than AsStored returns from this switch, so neither the column's format nor
    // the null test below applies to it. A null flag thus reads "Nem", and a null amount goes to
    // FormatAmount as zero.
    switch (c.text) {
    case T::IndentedAccount: return szamlatukor::IndentedAccountNumber(value.toString());
    case T::AccountKind: return szamlatukor::KindColumnText(value.toInt());
    case T::YesNo: return value.toLongLong() != 0 ? QStringLiteral("Igen") : QStringLiteral("Nem");
    case T::TaxNumber: return partners::TaxNumberText(value.toString());
    case T::Sign: return value.toLongLong() != 0 ? QStringLiteral("+") : QStringLiteral("-");
    // A line that moves no cash has no direction.
    case T::ReceiptPayment:
        // Null has to be caught here, as the conversion would turn it into 0, which reads
        // "Kiadás".
        if (value.isNull()) return {};
        return value.toLongLong() != 0 ? QStringLiteral("Bevétel") : QStringLiteral("Kiadás");
    case T::Reversal: return value.toLongLong() != 0 ? QStringLiteral("Stornó") : QString();
    case T::ManualGenerated: return value.toLongLong() != 0 ? QStringLiteral("Automata") : QStringLiteral("Kézi");
    case T::PlainAmount: return FormatAmount(QString(), true, moneyOf(value));
    case T::CurrencyAmount: return FormatAmount(u' ' + ctx.rowCurrency, true, moneyOf(value));
    case T::Amount: {
        // Only the journal blanks its hidden totals, the debit and the credit pair separately; in
        // any other kind the two flags have no effect on the text.
        if (ctx.kind == KindJournal) {
            const QString f = c.field.toUpper();
            if (ctx.hideDebitTotals && (f == u"HUFT" || f == u"DEVT")) return {};
            if (ctx.hideCreditTotals && (f == u"HUFK" || f == u"DEVK")) return {};
        }
        return FormatAmount(ctx.kind == KindVoucherRegister ? QStringLiteral(" Ft") : QString(), true, moneyOf(value));
    }
    case T::AsStored: break;
    }

    // From here on a missing value is an empty cell; without this test the number formats would
    // show it as zero.
    if (!value.isValid() || value.isNull()) return {};
    switch (c.format) {
    case F::Days: return QString::number(value.toLongLong()) + QStringLiteral(" nap");
    // A plain integer, not money units. The sign is set apart from the digits for the grouping:
    // -1234567 gives "-1.234.567".
    case F::Whole: return (value.toLongLong() < 0 ? QStringLiteral("-") : QString()) + groupDigits(QString::number(qAbs(value.toLongLong())));
    case F::TwoDecimals: return FormatMoneyDigits(moneyOf(value), 2, 0);
    case F::UpToFour: return FormatMoneyDigits(moneyOf(value), 0, 4);
    // The currency is that of the first row, whichever row is shown, unlike T::CurrencyAmount
    // above, which takes the row's own.
    case F::UpToFourCurrency: return FormatMoneyDigits(moneyOf(value), 2, 2) + u' ' + ctx.firstRowCurrency;
    case F::UpToFourForint: return FormatMoneyDigits(moneyOf(value), 0, 4) + QStringLiteral(" Ft");
    // The percentage is stored in money units as well: 270000 shows as "27%", 275000 as "27,5%".
    case F::Percent: return FormatMoneyDigits(moneyOf(value), 0, 2) + u'%';
    case F::None: break;
    }
    // With neither rule nor format the field's name decides, by way of the schema: money, dates
    // and flags get their usual look and the rest its stored text.
    switch (storedType(c.field)) {
    case schema::FieldType::Money: return FormatAmount(QString(), true, moneyOf(value));
    case schema::FieldType::Date: return dateText(value);
    case schema::FieldType::Boolean: return value.toLongLong() != 0 ? QStringLiteral("Igen") : QStringLiteral("Nem");
    default: return value.toString();
    }
}

// Both currencies are left empty here; GridRowContext has to fill them before a cell with a
// currency is formatted.
TGridContext GridContextOf(const ::TListaData &data)
{
    TGridContext context;
    context.kind = data.ListKind;
    context.hideDebitTotals = data.HideDebitTotals;
    context.hideCreditTotals = data.HideCreditTotals;
    return context;
}

// The list's context is taken by value, so a caller can keep one and derive each row's from it.
// Without a DEVIZANEM field both codes are empty.
TGridContext GridRowContext(TGridContext list, const TGridRows &rows, int row)
{
    list.rowCurrency = rows.value(row, QStringLiteral("DEVIZANEM")).toString();
    list.firstRowCurrency = rows.value(0, QStringLiteral("DEVIZANEM")).toString();
    return list;
}

QVariant GridExportValue(const TGridColumn &c, const QVariant &value, const TGridContext &ctx, bool plain)
{
    // Whether the column is an amount is settled first, because amounts leave as Money values in
    // both modes. Days and whole numbers do not count as amounts: a payment term of 30 is exported
    // as the text "30 nap", or as the stored 30 when `plain`.
    bool amount = false;
    switch (c.text) {
    case T::PlainAmount: case T::CurrencyAmount: case T::Amount: amount = true; break;
    case T::AsStored:
        switch (c.format) {
        case F::TwoDecimals: case F::UpToFour: case F::UpToFourCurrency: case F::UpToFourForint: case F::Percent:
            amount = true;
            break;
        case F::None: amount = storedType(c.field) == schema::FieldType::Money; break;
        default: break;
        }
        break;
    default: break;
    }
    if (amount) {
        // A missing amount stays empty in the export and does not become zero, which a sum over
        // the column could not tell from a real one.
        if (!value.isValid() || value.isNull()) return QVariant();
        return QVariant::fromValue(moneyOf(value));
    }
    if (!plain) return GridCellText(c, value, ctx);
    if (storedType(c.field) == schema::FieldType::Date) {
        const QDate d = value.typeId() == QMetaType::QDate ? value.toDate() : QDate::fromString(value.toString(), Qt::ISODate);
        // An invalid date and the "no date" day both give an empty value, so the file never holds
        // 1 January 1980 as if it were real.
        return d.isValid() && d != QDate(1980, 1, 1) ? QVariant(d) : QVariant();
    }
    if (storedType(c.field) == schema::FieldType::Boolean) return value.toLongLong() != 0;
    return value;
}

bool GridResultEmpty(int kind, const TGridRows &rows)
{
    if (rows.rows.isEmpty()) return true;
    // A null year converts to 0, and so does a missing EV field; a single register row therefore
    // counts as a result only with a year above zero.
    return kind == KindVoucherRegister && rows.rows.size() <= 1 && rows.value(0, QStringLiteral("EV")).toInt() <= 0;
}

bool GridMayPrint(int kind, const TGridRows &rows)
{
    return kind == KindCashReport || !GridResultEmpty(kind, rows);
}

bool GridHasWorkbook(int kind) { return kind == KindCashList || kind == KindCashReport; }

bool GridMayExport(int kind, const TGridRows &rows)
{
    // Only the voucher register can be refused; the other kinds may be exported even without a
    // row.
    return kind != KindVoucherRegister || !GridResultEmpty(kind, rows);
}

// For the VAT types with all their fields the visible widths add up to 67, so a "0" eight pixels
// wide gives 67 * 8 + 76 = 612. Hidden columns take no room.
int GridFormWidth(const QList<TGridColumn> &columns, int zeroWidth)
{
    int chars = 0;
    for (const TGridColumn &c : columns)
        if (c.visible) chars += c.width;
    return chars * zeroWidth + 76;
}

} // namespace reports
