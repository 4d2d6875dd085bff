/*
 * Prints the rows of a statement from a memory table, with an optional breakdown under a row.
 * printStatement() walks the table and fills a TStatementLine; StatementLineValues() turns that
 * into "#NAME#=value" strings, which the printer gets as DetailValues. Switches set from the row's
 * flags go along with them, so values and switches both have to be in place before PrintDetail()
 * is called. The smaller functions decide single texts and touch no printer.
 */
#include "reports/statementbody.h"
#include "reports/bodyprinter.h"

#include "printing/memtable.h"


namespace reports {

namespace {

// Where a page is full before a line and after it (tenths of a millimetre).
constexpr int LineBreakBefore = 2680;
constexpr int LineBreakAfter = 2750;
// The widths the names may take beside the amount columns of the template.
constexpr double NameWidth = 1100;
constexpr double DetailNameWidth = 780;

QString field(TTolvarMemoryDataTable &t, const char *name)
{
    TTolvarMemoryFieldData *d = t.FieldDataByName(QLatin1String(name));
    return d ? d->GetAsString() : QString();
}

} // namespace

void FillStatementLanguages(TListLanguages &languages)
{
    // The three lists hold the same eleven texts in the same order; a text added to one belongs at
    // the same place in the others.
    const QStringList hu = {QStringLiteral("Devizanem:"), QStringLiteral("Költségviselő:"), QStringLiteral("Teljesítés:"),
                            QStringLiteral("Bizonylat kelte:"), QStringLiteral("Nyitóval"), QStringLiteral("Záróval"),
                            QStringLiteral("Részletezéssel"), QStringLiteral("Azonosító"),
                            QStringLiteral("A tétel megnevezése"), QStringLiteral("Összeg (%s)"),
                            QStringLiteral("Összeg ezerben (%s)")};
    const QStringList en = {QStringLiteral("Currency:"), QStringLiteral("Cost bearer:"), QStringLiteral("Performance:"),
                            QStringLiteral("Voucher date:"), QStringLiteral("With opening"), QStringLiteral("With closing"),
                            QStringLiteral("With breakdown"), QStringLiteral("Identifier"), QStringLiteral("Item"),
                            QStringLiteral("Amount (%s)"), QStringLiteral("Amount in thousands (%s)")};
    const QStringList de = {QStringLiteral("Währung:"), QStringLiteral("Kostenträger:"), QStringLiteral("Leistung:"),
                            QStringLiteral("Belegdatum:"), QStringLiteral("Mit Eröffnung"), QStringLiteral("Mit Abschluss"),
                            QStringLiteral("Mit Aufgliederung"), QStringLiteral("Kennung"), QStringLiteral("Bezeichnung"),
                            QStringLiteral("Betrag (%s)"), QStringLiteral("Betrag in Tausend (%s)")};
    const std::pair<const char *, const QStringList *> sets[] = {{"Magyar", &hu}, {"Angol", &en}, {"Német", &de}};
    for (const auto &[name, texts] : sets) {
        const int i = languages.AddLanguage(QString::fromUtf8(name));
        languages.LanguageAt(i)->Texts = *texts;
    }
    languages.CurrentLanguageIndex = 0;
}

// Lengthens the piece one character at a time until it reaches the limit, then puts the dots after
// it. At 10 units a character and a limit of 55, a text of 8 characters keeps 6 and gets "...",
// while one of 6 stays whole, because no shorter piece of it reaches the limit.
QString ShortenedToWidth(const QString &text, double points, bool bold, double limit, const TTextRoom &measure)
{
    if (measure.Width(text, points, bold) < limit) return text;
    for (int n = 1; n < text.size(); ++n)
        if (measure.Width(text.left(n), points, bold) >= limit) return text.left(n) + QStringLiteral("...");
    return text;
}

QString StatementIdentifierText(const QString &identifier)
{
    // "12" becomes "12.", "12." stays as it is, and a blank identifier gives no lone dot.
    if (identifier.trimmed().isEmpty()) return QString();
    return identifier.endsWith(u'.') ? identifier : identifier + u'.';
}

bool StatementAmountsShown(bool condition, const QString &identifier, int flags)
{
    return condition && (!identifier.isEmpty() || (flags & StatementAmountsWithoutIdentifier));
}

QStringList StatementLineValues(const TStatementLine &line)
{
    QStringList v;
    v << QStringLiteral("#P_KOD#=$") + QString::number(line.Code);
    v << QStringLiteral("#P_AZONOSITO#=") + StatementIdentifierText(line.Identifier);

    // A dot among the first nine characters splits off a leading mark: "A. Assets" gives "A." and
    // " Assets", the space staying with the second part. A later dot is taken as part of the name.
    const int dot = line.Name.left(9).indexOf(u'.');
    QString first = line.Name, second;
    if (dot >= 0) {
        first = line.Name.left(dot + 1);
        second = line.Name.mid(dot + 1);
    } else if (line.Flags & StatementNameInSecondField) {
        std::swap(first, second);
    }
    v << QStringLiteral("#P_MEGNEVEZES#=") + first << QStringLiteral("#P_MEGNEVEZES2#=") + second;

    // Both amount entries are sent in either case, with an empty value when amounts are not shown;
    // a false Condition empties them even for a line with an identifier.
    const bool amounts = StatementAmountsShown(line.Condition, line.Identifier, line.Flags);
    v << QStringLiteral("#P_OSSZEG#=") + (amounts ? line.Amount : QString())
      << QStringLiteral("#P_OSSZEGEZER#=") + (amounts ? line.Thousands : QString());
    return v;
}

int TListBodyPrinter::printStatement()
{
    TTolvarMemoryDataTable *t = MemoryTable;
    auto cancelled = [&] { return Cancelled && Cancelled(); };
    // The loop below steps through the rows itself and hands the values over in DetailValues, so
    // the printer is given no data source of its own.
    m_printer.Query = nullptr;
    m_printer.MemoryTable = nullptr;
    const bool breakdown = m_data.StatementParameters.RESZLETES;
    const TTextRoom room(m_printer.GraphicMode, m_printer.Document.MatrixRules);
    // Started outside the loop, so an empty or missing table still gets a page; `empty` is tested
    // first and keeps a null `t` from being used.
    StartPage(false);
    for (bool empty = !t || t->First(); !empty && !t->Eof(false) && !cancelled();) {
        TStatementLine line;
        line.Code = t->FieldDataByName(QStringLiteral("KOD"))->GetAsInteger();
        line.Identifier = field(*t, "AZONOSITO");
        line.Flags = t->FieldDataByName(QStringLiteral("JELLEMZOK"))->GetAsInteger();
        line.Name = ShortenedToWidth(field(*t, "MEGNEVEZES"), 9, line.Flags & StatementBold, NameWidth, room);
        line.Condition = t->FieldDataByName(QStringLiteral("FELTETEL"))->GetAsBoolean();
        line.Amount = field(*t, "S_OSSZEG");
        line.Thousands = field(*t, "S_OSSZEGEZER");
        m_printer.DetailValues = StatementLineValues(line);
        removeSwitch(QStringLiteral("BOLDOS"));
        if (line.Flags & StatementBold) setSwitch(QStringLiteral("BOLDOS"), true);
        setSwitch(QStringLiteral("URESSORUTANA"), line.Flags & StatementEmptyLineAfter);
        setSwitch(QStringLiteral("URESSORUTANA2"), line.Flags & StatementSecondEmptyLine);

        // At 2690 the line moves to a new page; at 2680 it is still printed here, and if it ends
        // beyond 2750 whatever follows starts on a new page.
        if (m_printer.PagePosition() > LineBreakBefore) NewPage(false);
        m_printer.PrintDetail();
        if (m_printer.PagePosition() > LineBreakAfter) NewPage(false);

        TTolvarMemoryDataTable *detail = breakdown ? t->DetailTableByName(QStringLiteral("RESZLETEZES")) : nullptr;
        if (detail && detail->RowCount() > 0) {
            for (bool none = detail->First(); !none && !detail->Eof(false) && !cancelled(); detail->Next()) {
                m_printer.DetailValues = {
                    QStringLiteral("#SUBAZONOSITO#=") + field(*detail, "DEFSORELEM"),
                    QStringLiteral("#SUBMEGNEVEZES#=")
                        + ShortenedToWidth(field(*detail, "DEFSORELEMNEV"), 8, false, DetailNameWidth, room),
                    QStringLiteral("#SUBERTEK#=") + field(*detail, "S_ERTEK")};
                m_printer.PrintSubDetail();
                if (m_printer.PagePosition() > LineBreakAfter) NewPage(false);
            }
            // A small gap under the breakdown of a row on a graphic page.
            if (m_printer.GraphicMode) m_printer.YPos += 20;
        }
        // Moves on before the page flag is tested, so a flag on the last row adds no empty page;
        // `line` still holds the row just printed.
        t->Next();
        if (!t->Eof(false) && (line.Flags & StatementNewPageAfter)) NewPage(false);
    }
    // A cancelled run comes here as well: its page is closed, and the last row's values and
    // switches are not left behind for what is printed next.
    m_printer.DetailValues.clear();
    for (const char *name : {"BOLDOS", "URESSORUTANA", "URESSORUTANA2"}) removeSwitch(QLatin1String(name));
    m_printer.EndPage();
    return State.page;
}

} // namespace reports
