/*
 * Prints a list's body twice: Run makes one pass that counts the pages, then a second that prints
 * with the total known. PrintListBody picks the routine for the list kind; registers, vouchers and
 * bank statements share its loop over the master query, where printRecord handles one row. Detail
 * lines come from a second query, grouped once by linesOf and walked with TLineWalk. The routines
 * share State and the printer's Query, DetailValues and SectionSwitches, so these have to be set
 * again after a repeated head. NewPage, through StartPage, may move the master query back.
 */
#include "reports/bodyprinter.h"

#include "reports/analyticsbody.h"

#include "reports/headervariables.h"
#include "reports/listkinds.h"
#include "data/schema.h"
#include "data/storage/filter.h"
#include "data/storage/query.h"
#include "printing/memtable.h"
#include "shell/conversions.h"

namespace reports {

namespace {

// The index is the position in which FillCommonListLanguages adds the languages: 0 Hungarian, 1
// English, 2 German; other numbers get Hungarian.
const QStringList &months(int language)
{
    static const QStringList hu{"január", "február", "március", "április", "május", "június", "július", "augusztus",
                                "szeptember", "október", "november", "december"};
    static const QStringList en{"January", "February", "March", "April", "May", "June", "July", "August", "September",
                                "October", "November", "December"};
    static const QStringList de{"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September",
                                "Oktober", "November", "Dezember"};
    return language == 1 ? en : language == 2 ? de : hu;
}

// The type of a column by its name in the program's table list (the first table that has it).
schema::FieldType columnType(const QString &column)
{
    for (const schema::Table &t : schema::tables())
        if (const schema::Field *f = t.field(column)) return f->type;
    return schema::FieldType::String;
}

// An empty account gives a null character, so such accounts form one class of their own when pages
// break by class.
QChar firstChar(const QString &text) { return text.isEmpty() ? QChar() : text.at(0); }

// The columns that tie a voucher's or a bank statement's lines to their head.
const QStringList &voucherKeyColumns()
{
    static const QStringList columns{QStringLiteral("EV"), QStringLiteral("NAPLOJEL"), QStringLiteral("BIZONYSZAM")};
    return columns;
}

// The values of some columns of the current row as one key text.
QString keyOf(const mvdata::DataSet &row, const QStringList &columns)
{
    QString key;
    for (const QString &c : columns) {
        key += row.value(c).toString();
        // The separator follows the last value too; without it the values 1, 23 and 12, 3 would
        // make the same key. linesOf and vatRows build their one-column keys in the same form.
        key += u'\x1f';
    }
    return key;
}

// Stands a query on each row of a group in turn. A group may be long, so the run is asked at
// every row: once it is to stop, the walk ends.
class TLineWalk {
public:
    // Holds references, so the query, the rows and the stop function must outlive the walk.
    // Standing on the first row here lets a caller read as soon as more() is true.
    TLineWalk(mvdata::Query &query, const QVector<mvdata::Bookmark> &rows, const std::function<bool()> &stop)
        : m_query(query), m_rows(rows), m_stop(stop)
    {
        stand();
    }
    bool more() const { return m_at < m_rows.size(); }
    void next()
    {
        ++m_at;
        if (m_stop && m_stop()) m_at = m_rows.size();
        stand();
    }

private:
    void stand()
    {
        // The query's own rows: a row it does not hold ends the walk.
        if (more() && !m_query.gotoBookmark(m_rows[m_at])) m_at = m_rows.size();
    }
    mvdata::Query &m_query;
    const QVector<mvdata::Bookmark> &m_rows;
    const std::function<bool()> &m_stop;
    qsizetype m_at = 0;
};

} // namespace

// Replaces whatever languages were there. The texts are asked for by number, so their layout is
// fixed: 1 to 4 head, 5 to 16 months, 17 to 24 tail.
void FillCommonListLanguages(TListLanguages &languages)
{
    struct Texts {
        const char *name;
        QStringList head;   // texts 1-4
        QStringList tail;   // texts 17-24
    };
    const Texts all[] = {
        {"Magyar", {"%d/%d. lap", "%d. év", "%d. év, %s hónap", "Hónap"},
         {"Cégnév:", "Adószám:", "", "", "Készült:", "Szűrőadatok", "Devizanem", "Cégjegyzékszám:"}},
        {"Angol", {"Page %d/%d.", "Year %d", "Year: %d, month: %s", "Month"},
         {"Company name:", "Tax ID number:", "", "", "Date:", "Parameters:", "Foreign currency", "Trade register number:"}},
        {"Német", {"Seite %d/%d.", "Jahr %d", "Jahr: %d, Monat: %s", "Monat"},
         {"Firmenname:", "Steuernummer:", "", "", "Datum:", "Filterdaten", "Devise", "Handelsregisternummer:"}},
    };
    while (languages.LanguageCount() > 0) languages.DeleteLanguage(0);
    for (int i = 0; i < 3; ++i) {
        TListLanguages::Language *l = languages.LanguageAt(languages.AddLanguage(QString::fromUtf8(all[i].name)));
        // 4 + 12 + 8 gives 24 texts: "január" is 5, "december" 16 and "Cégnév:" 17. A text added
        // to the head would shift the months and the tail.
        l->Texts = all[i].head + months(i) + all[i].tail;
    }
    languages.CurrentLanguageIndex = 0;
}

// The column's name decides, not the stored value: money is held as whole units and would
// otherwise print as a bare integer, and a null date prints as nothing.
QString ListValueText(const QString &column, const QVariant &value)
{
    switch (columnType(column)) {
    case schema::FieldType::Money:
        return FormatAmount(QString(), true, Money::fromUnits(value.toLongLong()));
    case schema::FieldType::Date: {
        const QDate d = mv::dateFromDbText(value.toString());
        return mv::isNullDate(d) ? QString() : ListDateText(d);
    }
    default:
        return value.toString();
    }
}

// Both printing sources get a formatter that turns a field index into its name and goes through
// ListValueText. The formatters keep plain pointers to the queries, so the result has to outlive
// the printer; the second query may be absent.
TListBodyPrinter::TListBodyPrinter(TListaData &data, TListPrinter &printer, TListQueryResult &result,
                                   const TListLanguages &common)
    : m_data(data), m_printer(printer), m_result(result), m_common(common), m_main(result.ListaQ.get()),
      m_items(result.Lista2Q.get())
{
    auto format = [](const mvdata::DataSet *set) {
        return [set](int index, const QVariant &value) { return ListValueText(set->fieldNames().value(index), value); };
    };
    if (result.ListaQ) m_main.Format = format(result.ListaQ.get());
    if (result.Lista2Q) m_items.Format = format(result.Lista2Q.get());
}

// ---- Page routines ------------------------------------------------------------------------

void TListBodyPrinter::StartPage(bool keepTogether)
{
    // The order is fixed: counter, page number, header, then the keep-together rule, which may
    // move the master query back to the previous record.
    State.recordsOnPage = 0;
    // The old page number goes first, or the header values would gain one entry a page. Counting
    // down keeps the indexes right during removal.
    for (int i = int(m_printer.HeaderValues.size()) - 1; i >= 0; --i)
        if (m_printer.HeaderValues[i].startsWith(QStringLiteral("#LAPSZAM#="))) m_printer.HeaderValues.removeAt(i);
    QString number = m_common.Translate(TListLanguages::Token(1));
    // Each replace takes the first %d left, so the page goes in before the total: page 3 of 12
    // turns "%d/%d. lap" into "3/12. lap". In the counting pass the total is not known yet.
    number.replace(number.indexOf(QStringLiteral("%d")), 2, QString::number(State.page));
    number.replace(number.indexOf(QStringLiteral("%d")), 2, QString::number(State.total));
    m_printer.HeaderValues << QStringLiteral("#LAPSZAM#=") + number;
    m_printer.PrintHeader();
    State.headerX = m_printer.XPos;
    State.headerY = m_printer.YPos;

    // A record begun near the foot of the page just ended is printed again, whole, here. Only
    // the query lists can step back; the rule stops after ten events, leaving the record where
    // it was, so a record taller than a page is never taken back without end and no line is
    // removed that would not be printed again.
    const int pageHeight = landscape() ? 2100 : 2970;
    mvdata::Query *q = m_printer.MemoryTable ? nullptr : m_result.ListaQ.get();
    // Applies if the record began on the page just ended and that page ran beyond 2820 in portrait
    // or 1950 in landscape, the height less 150. Under a memory table the query is null, which
    // switches the rule off.
    if (keepTogether && m_printer.PageFeedMonitoring && State.page - State.recordStartPage == 1
        && State.endOfPageY > pageHeight - 150 && q && State.repeats < 10) {
        if (q->eof()) {
            q->prior();
            q->next();
        } else {
            // PrintListBody has already moved on to the next record, so one step back reaches the
            // record just printed.
            q->prior();
        }
        ++State.repeats;
        // The counting pass steps back too, so that its page count includes the repeat, but its
        // document is thrown away and needs no trimming.
        if (!State.countOnly) m_printer.TruncatePage(State.recordStartPage);
    }
}

void TListBodyPrinter::NewPage(bool keepTogether)
{
    // Where the page ends, as it prints: the keep-together rule reads it.
    State.endOfPageY = m_printer.PagePosition();
    m_printer.EndPage();
    ++State.page;
    StartPage(keepTogether);
}

// A layout other than 1 (portrait) or 4 (landscape) does not break here. With a portrait limit of
// 2700, position 2700 still stays on the page and 2701 breaks. The result tells the caller that a
// head may have to be repeated.
bool TListBodyPrinter::BreakPageBelow(int portraitLimit, int landscapeLimit, bool keepTogether)
{
    const int y = m_printer.PagePosition();
    const bool over = (m_data.PageLayout == 1 && y > portraitLimit) || (m_data.PageLayout == 4 && y > landscapeLimit);
    if (over) NewPage(keepTogether);
    return over;
}

// ---- Passes -------------------------------------------------------------------------------

bool TListBodyPrinter::room() const
{
    // Outside graphic mode a positive MatrixMaxDetailCount caps the records on a page; the
    // position limit below holds in both modes.
    if (!m_printer.GraphicMode && m_printer.MatrixMaxDetailCount > 0 && State.recordsOnPage >= m_printer.MatrixMaxDetailCount)
        return false;
    return m_printer.PagePosition() < (landscape() ? 1880 : 2750);
}

// Prints one whole pass and returns its page count. A branch that ends with NewPage has already
// opened one page more, so three printed pages leave State.page at 4 and the result is 3.
int TListBodyPrinter::PrintListBody(bool countOnly, bool clearFirst)
{
    if (clearFirst) m_printer.Document.Clear();
    State.countOnly = countOnly;
    State.page = 1;
    State.endOfPageY = 0;
    m_printer.Query = &m_main;
    m_printer.UseQuery = true;
    m_printer.MemoryTable = nullptr;
    // Both are reset for each pass; left over from the counting pass, they would change the first
    // currency or VAT heading of the printed one.
    m_previousCurrency.clear();
    m_firstVatRow = true;
    if (m_data.ListKind == KindTrialBalance || m_data.ListKind == KindCashList || m_data.ListKind == KindCashReport) {
        const int pages = m_data.ListKind == KindTrialBalance ? printTrialBalance() : printCashDesk();
        State.countOnly = false;
        if (countOnly) m_printer.Document.Clear();
        return pages;
    }
    if (m_data.ListKind == KindStatement) {
        const int pages = printStatement();
        State.countOnly = false;
        if (countOnly) m_printer.Document.Clear();
        return pages;
    }
    StartPage(false);
    if (m_data.ListKind == KindVoucherRegister) {
        voucherRegister();
        State.countOnly = false;
        const int pages = State.page - 1;
        if (countOnly) m_printer.Document.Clear();
        return pages;
    }
    if (m_data.ListKind == KindPartnerAnalytics || m_data.ListKind == KindSubcontractorAnalytics) {
        TAnalyticsBody analytics(m_data, m_printer, *this);
        analytics.Table = MemoryTable;
        analytics.Collect = CollectAnalytics;
        analytics.Cancelled = Cancelled;
        analytics.Print();
        State.countOnly = false;
        const int pages = State.page - 1;
        if (countOnly) m_printer.Document.Clear();
        return pages;
    }
    if (m_data.ListKind == KindLedgerCard || m_data.ListKind == KindJournal || m_data.ListKind == KindCostBearerAnalytics) {
        ledgerBody();
        State.countOnly = false;
        const int pages = State.page - 1;
        if (countOnly) m_printer.Document.Clear();
        return pages;
    }
    mvdata::Query *q = m_result.ListaQ.get();
    if (q) q->first();
    const bool classPages = m_data.ListKind == KindChartOfAccounts && m_data.Szamlatukor.SZAMLAOSZTALYONKENTUJLAP;
    auto account = [&] { return q->value(QStringLiteral("SZAMLASZAM")).toString().trimmed(); };
    auto cancelled = [&] { return Cancelled && Cancelled(); };
    auto more = [&] { return q && q->hasCurrentRow() && !q->eof() && !cancelled(); };
    while (more()) {
        m_pageClass = classPages ? firstChar(account()) : QChar();
        // With a page for each account class the first character decides: after 161 and 191,
        // account 211 ends the inner loop and starts a new page.
        while (more() && room() && (!classPages || firstChar(account()) == m_pageClass)) {
            // The start is noted before the record's first line prints, because the keep-together
            // rule in StartPage needs the start page to take the record back.
            State.recordStartY = m_printer.YPos;
            State.recordStartPage = State.page;
            m_printer.MarkLine();
            m_printer.DetailValues.clear();
            printRecord();
            q->next();
            ++State.recordsOnPage;
        }
        // NewPage below may step back to the last record; more() is then true again, and the
        // record and its summary are printed once more on the new page.
        if (!more() && !cancelled()) registerSummary();
        // Vouchers, and bank statements with lines and UJLAP, end their own pages; another break
        // here would leave an empty page after them.
        if (m_data.ListKind != KindVouchers && !(m_data.ListKind == KindBankVouchers && m_data.BankLista.TETELSOROK && m_data.BankLista.UJLAP))
            NewPage(true);
    }
    // A voucher list closes every voucher's page itself.
    State.countOnly = false;
    const int pages = State.page - 1;
    if (countOnly) m_printer.Document.Clear();
    return pages;
}

// State is reset once, before the counting pass, so the total found there is still in place for
// the second. A run cancelled while counting returns 0 and prints nothing.
int TListBodyPrinter::Run()
{
    State = TPageState();
    State.total = PrintListBody(true, true);
    if (Cancelled && Cancelled()) return 0;
    return PrintListBody(false, true);
}

void TListBodyPrinter::printRecord()
{
    switch (m_data.ListKind) {
    case KindChartOfAccounts: chartOfAccounts(); break;
    case KindEconomicEvents: economicEvents(); break;
    case KindCurrencies: currencies(); break;
    case KindVatRows: vatRows(); break;
    case KindVouchers: vouchers(); break;
    case KindBankVouchers: bankStatement(); break;
    case KindVatTypes:
        m_printer.UseQuery = true;
        m_printer.Query = &m_main;
        m_printer.PrintDetail();
        break;
    default: m_printer.PrintDetail(); break;   // cost bearers, partners: the row as it is
    }
}

// Puts the record count under the registers named here; vouchers and bank statements print their
// own sums.
void TListBodyPrinter::registerSummary()
{
    switch (m_data.ListKind) {
    case KindChartOfAccounts: case KindEconomicEvents: case KindCostBearers: case KindPartners:
    case KindCurrencies: case KindVatTypes: case KindVatRows:
        break;
    default:
        return;
    }
    if (m_printer.SummaryBand.isEmpty()) return;
    // The summary moves to a new page by itself; passing false keeps StartPage from taking the
    // last record back as well.
    if (m_printer.PagePosition() > (landscape() ? 1850 : 2700)) NewPage(false);
    m_printer.Query = &m_main;
    m_printer.DetailValues = {QStringLiteral("#TETELSZAM#=") + QString::number(m_result.ListaQ->recordCount())};
    m_printer.PrintSummary();
    m_printer.DetailValues.clear();
}

// Removing first keeps one entry a name. A switch that is off is written with the value 0, while
// removeSwitch leaves no entry at all.
void TListBodyPrinter::setSwitch(const QString &name, bool on)
{
    removeSwitch(name);
    m_printer.SectionSwitches << u'#' + name + (on ? QStringLiteral("#=1") : QStringLiteral("#=0"));
}

void TListBodyPrinter::removeSwitch(const QString &name)
{
    // The closing "#=" makes the match exact: removing FUGGOTETEL does not touch FUGGOTETEL2.
    const QString prefix = u'#' + name + QStringLiteral("#=");
    for (int i = int(m_printer.SectionSwitches.size()) - 1; i >= 0; --i)
        if (m_printer.SectionSwitches[i].startsWith(prefix)) m_printer.SectionSwitches.removeAt(i);
}

// ---- Registers ------------------------------------------------------------------------------

void TListBodyPrinter::chartOfAccounts()
{
    const mvdata::Query &q = *m_result.ListaQ;
    const TSzamlatukorParameter &p = m_data.Szamlatukor;
    // The chosen names fill the keys from the first without gaps: with MEGNEVEZES2 alone,
    // SZLANEV_2 goes out as #MEGNEVEZES#. With none chosen SZLANEV_3 stands in, so there is a name
    // value in any case.
    QStringList names;
    if (p.MEGNEVEZES1) names << q.value(QStringLiteral("SZAMLANEV")).toString();
    if (p.MEGNEVEZES2) names << q.value(QStringLiteral("SZLANEV_2")).toString();
    if (p.MEGNEVEZES3) names << q.value(QStringLiteral("SZLANEV_3")).toString();
    if (names.isEmpty()) names << q.value(QStringLiteral("SZLANEV_3")).toString();
    static const char *keys[] = {"#MEGNEVEZES#=", "#MEGNEVEZES2#=", "#MEGNEVEZES3#="};
    for (int i = 0; i < names.size(); ++i) m_printer.DetailValues << QString::fromLatin1(keys[i]) + names[i];
    const QString account = q.value(QStringLiteral("SZAMLASZAM")).toString().trimmed();
    // Indents by the number's length, 25 units for each character after the first: 3 prints at the
    // header's edge, 311 at 50 to its right.
    m_printer.XPos = State.headerX + 25 * qMax(0, int(account.size()) - 1);
    m_printer.DetailValues << QStringLiteral("#SZAMLASZAMX#=") + account;
    m_printer.PrintDetail();
}

void TListBodyPrinter::economicEvents()
{
    const mvdata::Query &head = *m_result.ListaQ;
    m_printer.Query = &m_main;
    BreakPageBelow(2700, 0, true);
    const bool node = head.value(QStringLiteral("CSOMOPONT")).toInt() != 0;
    if (m_printer.GraphicMode) m_printer.DetailValues << (node ? QStringLiteral("#CSILLAG#=*") : QStringLiteral("#CSILLAG#="));
    else setSwitch(QStringLiteral("VANCSILLAG"), node);
    m_printer.PrintDetail();
    m_printer.DetailValues.clear();
    mvdata::Query *lines = m_result.Lista2Q.get();
    if (!lines) return;
    m_printer.Query = &m_items;
    static const QStringList key{QStringLiteral("GKOD")};
    TLineWalk walk(*lines, linesOf(key, false, keyOf(head, key)), Cancelled);
    while (walk.more()) {
        while (walk.more() && m_printer.PagePosition() < 2750) {
            m_printer.PrintSubDetail();
            walk.next();
        }
        // A new page is opened just when lines remain, so a group ending at the foot leaves no
        // empty page.
        if (walk.more()) NewPage(true);
    }
    m_printer.Query = &m_main;
}

// Shows the currency where it changes: EUR, EUR, USD prints as EUR, blank, USD.
void TListBodyPrinter::currencies()
{
    const QString currency = m_result.ListaQ->value(QStringLiteral("DEVIZANEM")).toString();
    m_printer.DetailValues << QStringLiteral("#FDEVIZANEM#=") + (currency != m_previousCurrency ? currency : QString());
    m_printer.PrintDetail();
    m_previousCurrency = currency;
}

void TListBodyPrinter::vatRows()
{
    mvdata::Query *types = m_result.Lista2Q.get();
    if (!types) return;
    const mvdata::Query &row = *m_result.ListaQ;
    m_printer.UseQuery = true;
    m_printer.UseDataSet = false;
    m_printer.Query = &m_items;
    if (m_printer.PagePosition() > 2650) NewPage(false);
    const QString code = row.value(QStringLiteral("BEVSOR")).toString();
    const int year = row.value(QStringLiteral("EV")).toInt();
    // The VAT types that name the row in any of their four row columns.
    static const QStringList columns{QStringLiteral("BEVSOR1"), QStringLiteral("BEVSOR2"), QStringLiteral("BEVSOR3"),
                                     QStringLiteral("BEVSOR4")};
    TLineWalk walk(*types, linesOf(columns, true, code + u'\x1f'), Cancelled);
    // The heading prints inside the walk, so a row that no VAT type names prints nothing, and the
    // heading is repeated after a page break.
    bool headingDue = true;
    while (walk.more()) {
        if (m_printer.PagePosition() > 2740) {
            NewPage(false);
            headingDue = true;
        }
        if (headingDue) {
            const QString text = VatRowText ? VatRowText(year, code) : QString();
            // The first four characters of the row's text are left out, and the type's own two
            // fields are given as empty for the heading.
            m_printer.DetailValues = {QStringLiteral("#BEVSOR#=") + code, QStringLiteral("#SZOVEG#=") + text.mid(4),
                                      QStringLiteral("#AFATIPUS#="), QStringLiteral("#AFASZAZ#=")};
            if (!m_firstVatRow) setSwitch(QStringLiteral("HALFLINEFEED"), true);
            setSwitch(QStringLiteral("SZOVEGKIEMELES"), true);
            m_printer.PrintDetail();
            removeSwitch(QStringLiteral("HALFLINEFEED"));
            removeSwitch(QStringLiteral("SZOVEGKIEMELES"));
            headingDue = false;
        }
        const Money percent = Money::fromUnits(types->value(QStringLiteral("AFASZAZ")).toLongLong());
        m_printer.DetailValues = {QStringLiteral("#AFASZAZ#=") + FormatAmountWithDigits(QStringLiteral("%"), true, percent, false),
                                  QStringLiteral("#BEVSOR#=")};
        m_printer.PrintDetail();
        walk.next();
    }
    m_firstVatRow = false;
    m_printer.DetailValues.clear();
}

// ---- Vouchers and bank statements ---------------------------------------------------------

const QVector<mvdata::Bookmark> &TListBodyPrinter::linesOf(const QStringList &columns, bool eachColumn, const QString &key)
{
    // The lines query is walked once, the first time a master row asks; each master row then
    // reaches its own lines directly instead of filtering the whole result again, so a list
    // takes time in proportion to its size. Lines keep the query's order within their group.
    if (!m_lineGroupsRead) {
        // The first call fixes the grouping: the columns and eachColumn of later calls are not
        // looked at. This works while a printer serves one list kind, whose routines pass the same
        // columns; the groups then serve both passes.
        m_lineGroupsRead = true;
        if (mvdata::Query *lines = m_result.Lista2Q.get()) {
            lines->clearFilter();
            for (bool ok = lines->first(); ok && !lines->eof() && !(Cancelled && Cancelled()); ok = lines->next()) {
                if (!eachColumn) {
                    m_lineGroups[keyOf(*lines, columns)].append(lines->bookmark());
                    continue;
                }
                // A line listed under each distinct value of its columns, once.
                QStringList seen;
                // A type with 12, 12, 15 and an empty text in its four columns is filed once under
                // 12, once under 15 and once under the empty value.
                for (const QString &c : columns) {
                    const QString value = lines->value(c).toString();
                    if (seen.contains(value)) continue;
                    seen << value;
                    m_lineGroups[value + u'\x1f'].append(lines->bookmark());
                }
            }
        }
    }
    static const QVector<mvdata::Bookmark> none;
    const auto it = m_lineGroups.constFind(key);
    return it == m_lineGroups.constEnd() ? none : *it;
}

QString TListBodyPrinter::voucherKey() const { return keyOf(*m_result.ListaQ, voucherKeyColumns()); }

// Leaves the printer on the master query with the head's values set, so callers go back to the
// lines query and clear DetailValues before printing lines.
void TListBodyPrinter::printVoucherHead(bool withReversal)
{
    const mvdata::Query &head = *m_result.ListaQ;
    m_printer.Query = &m_main;
    m_printer.DetailValues = {QStringLiteral("#FNAPLOJELNEV#=") + head.value(QStringLiteral("NAPLOJEL")).toString()
                              + QStringLiteral("  -  ") + head.value(QStringLiteral("NAPLONEV")).toString()};
    if (withReversal) {
        // The whole switch list is put back, so the reversal mark applies to the head alone.
        const QStringList saved = m_printer.SectionSwitches;
        setSwitch(QStringLiteral("STORNOBIZONYLAT"), head.value(QStringLiteral("STORNO")).toInt() != 0);
        m_printer.PrintDetail();
        m_printer.SectionSwitches = saved;
    } else {
        m_printer.PrintDetail();
    }
}

void TListBodyPrinter::vouchers()
{
    printVoucherHead(true);
    Money total;
    if (mvdata::Query *items = m_result.Lista2Q.get()) {
        m_printer.Query = &m_items;
        m_printer.DetailValues.clear();
        TLineWalk walk(*items, linesOf(voucherKeyColumns(), false, voucherKey()), Cancelled);
        while (walk.more()) {
            while (walk.more() && m_printer.PagePosition() < 2750) {
                m_printer.PrintSubDetail();
                // Added as the line prints, so the total runs on across page breaks.
                total += Money::fromUnits(items->value(QStringLiteral("FORINTOSSZ")).toLongLong());
                walk.next();
            }
            if (walk.more()) {
                NewPage(false);
                printVoucherHead(true);
                m_printer.Query = &m_items;
                m_printer.DetailValues.clear();
            }
        }
    }
    // The voucher's total under its lines, on the same page as the last of them.
    m_printer.Query = &m_main;
    if (!m_printer.SummaryBand.isEmpty()) {
        if (m_printer.PagePosition() > 2750) {
            NewPage(false);
            printVoucherHead(true);
        }
        m_printer.DetailValues = {QStringLiteral("#BIZOSSZEG#=") + FormatAmount(QString(), true, total)};
        m_printer.PrintSummary();
        m_printer.DetailValues.clear();
    }
    NewPage(false);
}

void TListBodyPrinter::voucherRegister()
{
    TTolvarMemoryDataTable *t = MemoryTable;
    // No page is closed here, so PrintListBody returns 0 for an empty register.
    if (!t || t->RowCount() == 0) return;
    m_printer.Query = nullptr;
    // Also turns the keep-together rule off, so NewPage(true) cannot step a query back here.
    m_printer.MemoryTable = t;
    t->First();
    while (!t->Eof(false) && !(Cancelled && Cancelled())) {
        State.recordStartY = m_printer.YPos;
        State.recordStartPage = State.page;
        m_printer.MarkLine();
        m_printer.DetailValues.clear();
        m_printer.PrintDetail();
        if (m_printer.PagePosition() > (landscape() ? 1850 : 2720)) NewPage(true);
        t->Next();
        ++State.recordsOnPage;
    }
    if (m_data.EgyeztetBizonylat.OSSZESITES && !(Cancelled && Cancelled())) {
        if (m_printer.PagePosition() > (landscape() ? 1930 : 2600)) NewPage(true);
        int automatic = 0, manual = 0, pending = 0;
        Money net, vat, gross;
        TTolvarMemoryFieldData *kind = t->FieldDataByName(QStringLiteral("AUTOMATA"));
        TTolvarMemoryFieldData *count = t->FieldDataByName(QStringLiteral("FUGGOCOUNT"));
        TTolvarMemoryFieldData *netField = t->FieldDataByName(QStringLiteral("AFANETTO"));
        TTolvarMemoryFieldData *vatField = t->FieldDataByName(QStringLiteral("AFAOSSZEG"));
        TTolvarMemoryFieldData *grossField = t->FieldDataByName(QStringLiteral("AFABRUTTO"));
        // Goes over the rows afresh, since a field reads the record SetRecNo stands on. Pending
        // overlaps the other two: ten rows with six automatic, four manual and three pending give
        // a total of 10, not 13.
        for (int row = 0; row < t->RowCount(); ++row) {
            t->SetRecNo(row);
            if (count->GetAsInteger() > 0) ++pending;
            if (kind->GetAsInteger() >= 1) ++automatic;
            else ++manual;
            net += netField->GetAsCurrency();
            vat += vatField->GetAsCurrency();
            gross += grossField->GetAsCurrency();
        }
        m_printer.DetailValues = {QStringLiteral("#AUTOBIZCOUNT#=%1 db.").arg(automatic),
                                  QStringLiteral("#KEZIBIZCOUNT#=%1 db.").arg(manual),
                                  QStringLiteral("#FUGGOBIZCOUNT#=%1 db.").arg(pending),
                                  QStringLiteral("#OSSZBIZCOUNT#=%1 db.").arg(t->RowCount()),
                                  QStringLiteral("#OSSZ_NETTO#=") + FormatAmount(QString(), true, net),
                                  QStringLiteral("#OSSZ_AFA#=") + FormatAmount(QString(), true, vat),
                                  QStringLiteral("#OSSZ_BRUTTO#=") + FormatAmount(QString(), true, gross)};
        m_printer.PrintSummary();
    }
    NewPage(true);
    m_printer.MemoryTable = nullptr;
}

// The force flag is for a caller that has just broken the page itself. After a break the head is
// repeated and the printer returned to the lines; without one nothing changes.
void TListBodyPrinter::checkBankItemPage(bool force)
{
    if (force || BreakPageBelow(2700, 1840, true)) {
        m_printer.DetailValues.clear();
        printVoucherHead(false);
        m_printer.Query = &m_items;
        m_printer.DetailValues.clear();
    }
}

void TListBodyPrinter::bankStatement()
{
    const TBankListaParameter &p = m_data.BankLista;
    const mvdata::Query &head = *m_result.ListaQ;
    mvdata::Query *items = m_result.Lista2Q.get();
    // With monitoring off StartPage does not step the master query back, which would shift it
    // while this statement's lines are being printed.
    m_printer.PageFeedMonitoring = false;
    m_printer.Query = &m_main;
    const Money opening = Money::fromUnits(head.value(QStringLiteral("EGYEN_NYIT")).toLongLong());
    const Money closing = Money::fromUnits(head.value(QStringLiteral("EGYEN_ZAR")).toLongLong());
    // Works the balance out without printing: a non-zero IRANY adds, zero subtracts, so 1000 with
    // 200 in and 50 out gives 1150. It moves the lines query, and the printing walk below starts
    // again from the first line.
    auto computed = [&] {
        Money balance = opening;
        if (!items) return balance;
        for (TLineWalk walk(*items, linesOf(voucherKeyColumns(), false, voucherKey()), Cancelled); walk.more(); walk.next()) {
            const Money amount = Money::fromUnits(items->value(QStringLiteral("FORINTOSSZ")).toLongLong());
            balance = items->value(QStringLiteral("IRANY")).toInt() != 0 ? balance + amount : balance - amount;
        }
        return balance;
    };
    if (p.EGYENLEGELTERES && computed() == closing) return;
    printVoucherHead(false);
    if (!p.TETELSOROK || !items) return;

    m_printer.Query = &m_items;
    m_printer.DetailValues.clear();
    Money balance = opening;
    TLineWalk walk(*items, linesOf(voucherKeyColumns(), false, voucherKey()), Cancelled);
    while (walk.more()) {
        checkBankItemPage(false);
        setSwitch(QStringLiteral("FUGGOTETEL2"), items->value(QStringLiteral("FUGGOTETEL")).toInt() != 0);
        const Money amount = Money::fromUnits(items->value(QStringLiteral("FORINTOSSZ")).toLongLong());
        balance = items->value(QStringLiteral("IRANY")).toInt() != 0 ? balance + amount : balance - amount;
        m_printer.PrintSubDetail();
        checkBankItemPage(false);
        walk.next();
        removeSwitch(QStringLiteral("FUGGOTETEL2"));
    }
    // The lower limits leave room for the summary. The page is already broken here, so the head is
    // repeated with force.
    if (BreakPageBelow(2390, 1520, true)) checkBankItemPage(true);
    m_printer.Query = &m_main;
    checkBankItemPage(false);
    // checkBankItemPage may have put the printer on the lines query, and the summary prints from
    // the master.
    m_printer.Query = &m_main;
    m_printer.DetailValues = {QStringLiteral("#SZAMOLTEGYENLEG#=") + FormatAmount(QString(), true, balance)};
    // The switch stays on after a statement that does not balance, so it is cleared before the
    // next comparison.
    removeSwitch(QStringLiteral("EGYENLEGHIBA"));
    if (closing != balance) setSwitch(QStringLiteral("EGYENLEGHIBA"), true);
    m_printer.PrintSummary();
    if (p.UJLAP) NewPage(false);
    else m_printer.YPos += 100;
    BreakPageBelow(2700, 1800, true);
}

} // namespace reports
