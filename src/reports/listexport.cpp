#include "reports/listexport.h"

#include "reports/analytics.h"

#include "reports/cashlists.h"
#include "reports/columntexts.h"
#include "reports/ledgercollection.h"
#include "reports/statementbody.h"
#include "reports/listkinds.h"
#include "reports/listrun.h"
#include "reports/resultcollector.h"
#include "reports/resultgridlogic.h"
#include "reports/trialbalance.h"
#include "data/balances.h"
#include "data/cegadatok.h"
#include "data/schema.h"
#include "data/storage/query.h"
#include "printing/listlanguages.h"
#include "printing/memtable.h"
#include "printing/tableexport.h"
#include "printing/tablevalues.h"
#include "printing/xlsxexport.h"
#include "shell/messagecatalogue.h"
#include "shell/settings.h"

#include <QFile>
#include <QHash>
#include <QSet>

namespace reports {

namespace {

// One column of a flattened result table: the table level it comes from and the field.
struct FlatColumn {
    int level;          // 0 the outer table, 1 its nested table, ...
    int field;          // field index in that level's table
    QString name, label;
    quint8 type;
    int blankWhen = -1; // the field whose True leaves the cell empty
    QString table;      // the nested-table field the level hangs from (empty for the outer table)
};

// The visible fields of a table and, at their place, of its nested tables (their structure
// taken from the first row that has one).
void flatten(TTolvarMemoryDataTable &t, int level, QList<FlatColumn> &out, const QString &table = QString())
{
    for (int i = 0; i < t.FieldCount(); ++i) {
        const TTolvarMemoryField *f = t.GetField(i);
        if (f->FieldType == MemoryFieldType::Table) {
            for (int row = 0; row < t.RowCount(); ++row) {
                t.SetRecNo(row);
                TTolvarMemoryDataTable *d = t.DetailTable(i);
                if (d && d->FieldCount() > 0) {
                    flatten(*d, level + 1, out, f->Name);
                    break;
                }
            }
            continue;
        }
        if (f->Visible)
            out << FlatColumn{level, i, f->Name, f->DisplayLabel.isEmpty() ? f->Name : f->DisplayLabel, f->FieldType, f->BlankWhen,
                              table};
    }
}

// The column titles of a flattened table (XML: the field names), each once: a nested level's
// field titled as an outer one (a journal's code beside its lines' journal code) is told apart
// by what its level holds, "Naplójel (tétel)" / NAPLOJEL_TETEL. A file read by its header, and
// an XML record (where a name twice is not well-formed), take each value from its own column.
QStringList distinctTitles(const QList<FlatColumn> &columns, bool xml)
{
    static const QHash<QString, std::pair<const char *, const char *>> levels{
        {"BIZONYLATTETELEK", {"tétel", "TETEL"}},  {"NAPLODATA", {"tétel", "TETEL"}},
        {"KOLTSEGVISELODATA", {"tétel", "TETEL"}}, {"PARTNEREK", {"partner", "PARTNER"}},
        {"BIZONYLATOK", {"bizonylat", "BIZONYLAT"}}, {"KIEGYENLITESEK", {"kiegyenlítés", "KIEGYENLITES"}}};
    QStringList titles;
    QSet<QString> taken;
    for (const FlatColumn &c : columns) {
        QString title = xml ? c.name : c.label;
        if (taken.contains(title.toUpper()) && c.level > 0) {
            const auto known = levels.constFind(c.table.toUpper());
            const QString word = known != levels.constEnd() ? QString::fromUtf8(xml ? known->second : known->first)
                                                            : (xml ? c.table.toUpper() : c.table.toLower());
            title = xml ? title + u'_' + word : title + QStringLiteral(" (") + word + u')';
        }
        // Still taken (the same title twice within one level): numbered.
        for (int n = 2; taken.contains(title.toUpper()); ++n)
            title = (xml ? c.name + u'_' : c.label + u' ') + QString::number(n);
        taken.insert(title.toUpper());
        titles << title;
    }
    return titles;
}

// The index of the first nested-table field of a table, -1 without one.
int nestedField(const TTolvarMemoryDataTable &t)
{
    for (int i = 0; i < t.FieldCount(); ++i)
        if (t.GetField(i)->FieldType == MemoryFieldType::Table) return i;
    return -1;
}

// Walks the rows as an odometer: one call per innermost row (a row without nested rows is
// one too), with the table of every level on its row.
void walk(TTolvarMemoryDataTable &t, QList<TTolvarMemoryDataTable *> &levels, const std::function<bool()> &row)
{
    levels << &t;
    const int nested = nestedField(t);
    for (int r = 0; r < t.RowCount(); ++r) {
        t.SetRecNo(r);
        TTolvarMemoryDataTable *d = nested >= 0 ? t.DetailTable(nested) : nullptr;
        if (d && d->RowCount() > 0) walk(*d, levels, row);
        else if (!row()) break;
    }
    levels.removeLast();
}

QVariant typedValue(TTolvarMemoryDataTable *t, const FlatColumn &c)
{
    if (!t) return QVariant();
    TTolvarMemoryFieldData *d = t->FieldData(c.field);
    if (!d) return QVariant();
    if (c.blankWhen >= 0) {
        if (TTolvarMemoryFieldData *blank = t->FieldData(c.blankWhen); blank && blank->GetAsBoolean()) return QVariant();
    }
    switch (c.type) {
    case MemoryFieldType::Integer: return d->GetAsInteger();
    case MemoryFieldType::Boolean: return d->GetAsBoolean();
    case MemoryFieldType::Float: return d->GetAsFloat();
    case MemoryFieldType::Currency: return QVariant::fromValue(d->GetAsCurrency());
    // A date not given (0) is an empty cell, not the zero day.
    case MemoryFieldType::DateTime: return d->GetAsDateTime() == 0 ? QVariant() : QVariant(d->GetAsDate());
    default: return d->GetAsString();
    }
}

// A flat table column's width: amounts 16, dates 12 (one more than "2025.01.31."), others
// their caption's length with room, at least 10.
double columnWidth(const FlatColumn &c)
{
    if (c.type == MemoryFieldType::Currency) return 16;
    const int caption = std::max(10, int(c.label.size()) + 2);
    return c.type == MemoryFieldType::DateTime ? std::max(12, caption) : caption;
}

void writeValue(TXlsxWorkbook &book, int row, int col, const QVariant &v, quint8 type)
{
    // A cell the list leaves blank stays empty.
    if (!v.isValid()) return;
    switch (type) {
    case MemoryFieldType::Integer: book.SetInteger(row, col, v.toLongLong()); break;
    case MemoryFieldType::Boolean: break;   // left empty, as the lists leave them
    case MemoryFieldType::Float: book.SetFloat(row, col, v.toDouble()); break;
    case MemoryFieldType::Currency: book.SetMoney(row, col, v.value<Money>()); break;
    case MemoryFieldType::DateTime: book.SetDate(row, col, v.toDate()); break;
    default: book.SetText(row, col, v.toString()); break;
    }
}

// Title, company name and tax number above the header; the header's row. With a subtitle the
// rows below move down by one.
int titleBlock(TXlsxWorkbook &book, const QString &title, const QString &subtitle, int lastCol, const TExportOptions &o)
{
    int row = 0;
    book.MergeText(row++, 0, lastCol, title, TXlsxStyle::Title);
    if (!subtitle.isEmpty()) book.MergeText(row++, 0, lastCol, subtitle, TXlsxStyle::Subtitle);
    book.MergeText(row++, 0, 1, o.CompanyName, TXlsxStyle::Data);
    book.MergeText(row++, 0, 1, o.CompanyTaxNumber, TXlsxStyle::Data);
    return row + 1;
}

QString sheetName(int kind) { return ListKindInfo(kind).Title.trimmed() + QStringLiteral(" export"); }

// The year line under a title in the heading language (0 Hungarian, 1 English, 2 German).
QString yearText(int language, int year)
{
    static const char *pattern[3] = {"%1. év", "Year %1", "Jahr %1"};
    return QString::fromUtf8(pattern[std::clamp(language, 0, 2)]).arg(year);
}

void headerRow(TXlsxWorkbook &book, int row, const QStringList &titles)
{
    for (int c = 0; c < titles.size(); ++c) book.SetText(row, c, titles[c], TXlsxStyle::Header);
    book.BottomBorder(row, 0, std::max(0, int(titles.size()) - 1));
}

// A money amount on the debit or credit side of the balance columns E / F.
void balanceCells(TXlsxWorkbook &book, int row, const TTurnover &t, TXlsxStyle style, bool zeroShown)
{
    const Money b = t.balance();
    if (b.isZero() && !zeroShown) return;
    if (b >= Money()) book.SetMoney(row, 4, b, QStringLiteral("Ft"), style);
    else book.SetMoney(row, 5, -b, QStringLiteral("Ft"), style);
}

// Millimetres per character of Excel's column width: the width of a digit in Arial 10 (7
// pixels at 96 per inch) with the 1.3 allowance the list layouts are measured with.
constexpr double ColumnUnitMm = 7.0 / 96.0 * 25.4 * 1.3;

TXlsxAlign formatAlign(quint8 align)
{
    switch (align) {
    case 1: return TXlsxAlign::Right;
    case 2: return TXlsxAlign::Center;
    default: return TXlsxAlign::Left;
    }
}

// A list-format column of the ledger workbook: the field of the line table that stands for it
// (by its ColumnIndex), and its place among the debit / credit amount columns.
struct LedgerColumn {
    int field = -1;
    quint8 type = MemoryFieldType::String;
    bool summed = false;
    int side = 0;       // 1 debit, 2 credit: filled only on the posting's side of the account
    bool foreign = false;   // a currency amount: summed only over lines of one currency
    int text = -1;          // the field of the amount's printed text, where the lines have one
};

bool saveOrSay(TXlsxWorkbook &book, QString *error)
{
    if (book.Save()) return true;
    if (error) *error = book.ErrorText();
    return false;
}

} // namespace

bool KindHasWorkbook(int listKind)
{
    return listKind != KindPartnerAnalytics && listKind != KindCostBearerAnalytics && listKind != KindSubcontractorAnalytics;
}

TExportOptions DefaultExportOptions(int listKind, const TSetupData &settings)
{
    TExportOptions o;
    switch (settings.XTipus) {
    case 1: o.Kind = ekXML; break;
    case 2: o.Kind = ekHTML; break;
    case 3: o.Kind = KindHasWorkbook(listKind) ? ekExcel : ekCSV; break;
    default: o.Kind = ekCSV; break;
    }
    o.Separator = settings.CSVElvalaszto.trimmed().isEmpty() ? QStringLiteral(";") : settings.CSVElvalaszto;
    o.BlockRows = std::max(0, settings.MaxSorok);
    o.UpperCase = settings.Nagybetus;
    if (!settings.XMLGlobal.trimmed().isEmpty()) o.XmlGlobal = settings.XMLGlobal.trimmed();
    if (!settings.XMLRecord.trimmed().isEmpty()) o.XmlRecord = settings.XMLRecord.trimmed();
    o.FourDecimals = settings.DuplaTizedes;
    return o;
}

bool LedgerWorkbookRefused(const TListaData &data)
{
    return data.ListKind == KindLedgerCard && data.Karton.RENDEZETTSEG == 2;
}

QString ExportFileName(int listKind, int exportKind)
{
    static const char *ext[] = {".csv", ".xml", ".htm", ".xlsx"};
    return ListKindInfo(listKind).BaseName + QLatin1String(ext[exportKind >= 0 && exportKind <= 3 ? exportKind : 0]);
}

QString ExportFileFilter(int exportKind)
{
    switch (exportKind) {
    case ekXML: return QStringLiteral("XML állományok (*.xml)");
    case ekHTML: return QStringLiteral("HTML állományok (*.htm)");
    case ekExcel: return QStringLiteral("Excel állományok (*.xlsx)");
    default: return QStringLiteral("CSV állományok (*.csv)");
    }
}

namespace {

// The text exporter with the options' type, separator, section names, case and blocks.
void setUp(TTableExport &exporter, const TExportOptions &o, const QString &file)
{
    exporter.ExportFile = file;
    exporter.ExportType = o.Kind == ekXML ? texXML : o.Kind == ekHTML ? texHTML : texCSV;
    exporter.CSVSeparator = o.Separator.trimmed().isEmpty() ? QStringLiteral(";") : o.Separator.trimmed();
    exporter.XMLGlobalSection = o.XmlGlobal.trimmed();
    exporter.XMLRecordSection = o.XmlRecord.trimmed();
    exporter.UpperCaseOnly = o.UpperCase;
    exporter.BlockRows = o.BlockRows;
    exporter.Encoding = mv::TextCodec::Utf8;
}

// Runs the export; a failure's text goes to `error`, a stop's (`stopped` set by the rows'
// handler) is ExportStoppedText.
bool exportOrSay(TTableExport &exporter, QString *error, const bool &stopped = false)
{
    QString failure;
    exporter.OnExportError = [&failure](const QString &message) { failure = message; };
    if (exporter.Execute()) return true;
    if (error) *error = stopped ? ExportStoppedText() : failure.isEmpty() ? exporter.ErrorText() : failure;
    return false;
}

// Writes rows gathered beforehand; the stop is asked at every row written and while the file
// is put together, and ends the export without a file.
bool exportGatheredRows(TTableExport &exporter, const QList<QVariantList> &rows, const std::function<bool()> &cancelled,
                        QString *error)
{
    bool stopped = false;
    exporter.Cancelled = [&] { return stopped || (cancelled && cancelled() && (stopped = true)); };
    int next = 0;
    exporter.OnGetRow = [&](QVariantList &row, bool &isLast, QString *) {
        // A stop ends the export without a file.
        if (cancelled && cancelled()) return !(stopped = true);
        row = next < rows.size() ? rows[next] : QVariantList();
        ++next;
        isLast = next >= rows.size();
        return true;
    };
    return exportOrSay(exporter, error, stopped);
}

// The workbook saved, unless the export was stopped meanwhile: then the book is discarded with
// its temporary file (the destructor), and nothing under the chosen name changes.
bool saveUnlessStopped(TXlsxWorkbook &book, const std::function<bool()> &cancelled, QString *error)
{
    // The book asks the stop while the rows go in and while it is written out.
    book.SetCancelled(cancelled);
    if (book.Stopped() || (cancelled && cancelled())) {
        book.Discard();
        if (error) *error = ExportStoppedText();
        return false;
    }
    if (saveOrSay(book, error)) return true;
    if (book.Stopped() && error) *error = ExportStoppedText();
    return false;
}

} // namespace

QString ExportStoppedText() { return QStringLiteral("Az exportálás megszakítva: a fájl nem készült el."); }

bool ExportResultTable(TTolvarMemoryDataTable &table, const TExportOptions &o, const QString &file, QString *error,
                       const std::function<bool()> &cancelled)
{
    QList<FlatColumn> columns;
    flatten(table, 0, columns);
    TTableExport exporter;
    setUp(exporter, o, file);
    for (const QString &title : distinctTitles(columns, o.Kind == ekXML)) exporter.FieldNames << title;
    // The rows are gathered first: the exporter asks for them one by one. The stop is asked at
    // every row gathered, every row written and while the file is put together.
    bool stopped = false;
    const auto stop = [&] { return stopped || (cancelled && cancelled() && (stopped = true)); };
    QList<QVariantList> rows;
    QList<TTolvarMemoryDataTable *> levels;
    walk(table, levels, [&] {
        if (stop()) return false;
        QVariantList r;
        for (const FlatColumn &c : columns) r << typedValue(levels.value(c.level), c);
        rows << r;
        return true;
    });
    if (stopped) {
        if (error) *error = ExportStoppedText();
        return false;
    }
    return exportGatheredRows(exporter, rows, cancelled, error);
}

bool ExportGridRows(const TGridRows &rows, const QList<TGridColumn> &columns, const TGridContext &context,
                    const TExportOptions &o, const QString &file, QString *error, const std::function<bool()> &cancelled)
{
    const bool plain = o.Kind == ekXML;
    QList<int> shown;
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].visible) shown << c;
    QList<int> fieldOf;
    for (int c : shown) fieldOf << rows.fieldIndex(columns[c].field);
    TTableExport exporter;
    setUp(exporter, o, file);
    for (int c : shown) exporter.FieldNames << (plain ? columns[c].field : columns[c].caption);
    int next = 0;
    bool stopped = false;
    exporter.Cancelled = [&] { return stopped || (cancelled && cancelled() && (stopped = true)); };
    exporter.OnGetRow = [&](QVariantList &fields, bool &isLast, QString *) {
        fields.clear();
        // A stop ends the export without a file: a file of the rows read so far would look
        // whole and hold part of the list.
        if (cancelled && cancelled()) return !(stopped = true);
        if (next < rows.rows.size()) {
            const TGridContext ctx = GridRowContext(context, rows, next);
            for (int i = 0; i < shown.size(); ++i)
                fields << GridExportValue(columns[shown[i]], rows.rows[next].value(fieldOf[i]), ctx, plain);
            ++next;
        }
        isLast = next >= rows.rows.size();
        return true;
    };
    return exportOrSay(exporter, error, stopped);
}

bool WriteTrialBalanceWorkbook(TXlsxWorkbook &book, const TListaData &data, const TGyujtoHalmozo &totals,
                               mvdata::Query &accounts, const TExportOptions &o)
{
    const TFokonyviKivonatParameter &p = data.FokonyviKivonat;
    TListLanguages texts;
    PrepareTrialBalanceTexts(p, texts);
    auto text = [&texts](int n) { return texts.Translate(TListLanguages::Token(n)); };
    // The month names and the year patterns of the common texts, in the heading language.
    static const char *months[3][12] = {
        {"január", "február", "március", "április", "május", "június", "július", "augusztus", "szeptember", "október", "november", "december"},
        {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November", "December"},
        {"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober", "November", "Dezember"}};
    static const char *monthPattern[3] = {"%1. év, %2 hónap", "Year: %1, month: %2", "Jahr: %1, Monat: %2"};
    const int language = p.FEJLECNYELV >= 0 && p.FEJLECNYELV <= 2 ? p.FEJLECNYELV : 0;
    auto monthName = [&](int m) { return QString::fromUtf8(months[language][std::clamp(m, 1, 12) - 1]); };

    const bool monthly = p.KIVONATMOD == 1 || p.KIVONATMOD == 2;
    const int firstMonth = p.TDATUM1.isValid() ? p.TDATUM1.month() : 1;
    const int lastMonth = p.TDATUM2.isValid() ? p.TDATUM2.month() : 12;
    book.TitleSerif = true;
    // The monthly modes: the last month's sheet first, then back to the first month.
    QList<int> sheetMonths{15};
    if (monthly) {
        sheetMonths.clear();
        for (int m = lastMonth; m >= firstMonth; --m) sheetMonths << m;
    }
    for (const int month : std::as_const(sheetMonths)) {
        if (!book.AddSheet(monthly ? monthName(month) : sheetName(KindTrialBalance))) return false;
        book.SetMargins(0.393700787401575, 0.393700787401575);
        const QString subtitle = monthly ? QString::fromUtf8(monthPattern[language]).arg(p.EV).arg(monthName(month))
                                         : yearText(language, p.EV);
        int row = titleBlock(book, ListKindInfo(KindTrialBalance).ShortTitle, subtitle, 5, o);
        headerRow(book, row, {text(21), text(22), text(23) + u' ' + text(19), text(24) + u' ' + text(19),
                              text(23) + u' ' + text(20), text(24) + u' ' + text(20)});
        book.SetColumnWidth(0, 8);
        book.SetColumnWidth(1, 50);
        for (int c = 2; c <= 5; ++c) book.SetColumnWidth(c, 16);
        ++row;
        TTrialBalanceTotals classTotals;
        for (bool ok = accounts.first(); ok && accounts.hasCurrentRow() && !accounts.eof(); ok = accounts.next()) {
            const QString account = accounts.value(QStringLiteral("SZAMLASZAM")).toString().trimmed();
            TSzamlaGyujtoRecord rec;
            totals.GetAccount(account, rec);
            if (!TrialBalanceAccountListed(p, rec) || !TrialBalanceAccountInRange(p, account)) continue;
            if (p.CSAKSZAMLAOSZTALYOK && account.size() != 1) continue;
            const bool isClass = account.size() == 1;
            const TXlsxStyle style = isClass ? TXlsxStyle::Bold : TXlsxStyle::Data;
            const TTurnover t = TrialBalanceRowTurnover(p, rec, month);
            book.SetText(row, 0, account, style);
            book.SetText(row, 1, accounts.value(1).toString(), style);
            book.SetMoney(row, 2, t.debit, QStringLiteral("Ft"), style);
            book.SetMoney(row, 3, t.credit, QStringLiteral("Ft"), style);
            balanceCells(book, row, t, style, true);
            ++row;
            if (isClass) classTotals.add(account, t);
            if (p.KIVONATMOD == 3)
                for (int m = 1; m <= 12; ++m) {
                    const TTurnover mt = AccountTurnover(rec, m);
                    book.SetText(row, 1, monthName(m));
                    book.SetMoney(row, 2, mt.debit, QStringLiteral("Ft"));
                    book.SetMoney(row, 3, mt.credit, QStringLiteral("Ft"));
                    balanceCells(book, row, mt, TXlsxStyle::Data, true);
                    ++row;
                }
        }
        ++row;
        auto totalRow = [&](int label, const TTurnover &t, TXlsxStyle style) {
            book.SetText(row, 1, text(label), style);
            book.SetMoney(row, 2, t.debit, QStringLiteral("Ft"), style);
            book.SetMoney(row, 3, t.credit, QStringLiteral("Ft"), style);
            balanceCells(book, row, t, style, false);
            ++row;
        };
        if (p.ESZKOZFORRAS) {
            totalRow(25, classTotals.assets, TXlsxStyle::Data);
            totalRow(26, classTotals.liabilities, TXlsxStyle::Data);
        }
        if (p.MERLEGEREDMENY) {
            totalRow(27, classTotals.balanceSheet, TXlsxStyle::Bold);
            totalRow(28, classTotals.profitLoss, TXlsxStyle::Bold);
            totalRow(29, classTotals.both(), TXlsxStyle::Bold);
        }
    }
    return true;
}

void WriteCashWorkbook(TXlsxWorkbook &book, int kind, TTolvarMemoryDataTable &table, const TExportOptions &o)
{
    QList<FlatColumn> all;
    flatten(table, 0, all);
    static const QStringList forintOnly{"FORINTEGYENLEG", "FORINTOSSZ", "HUFEGYENLEG", "HUFKIADAS", "HUFBEVETEL"};
    static const QStringList currencyOnly{"DEVIZAEGYENLEG", "DEVIZAOSSZ", "DEVIZANEM", "DEVKIADAS", "DEVEGYENLEG", "DEVBEVETEL"};
    static const QStringList summed{"DEVIZAOSSZ", "DEVKIADAS", "DEVBEVETEL", "FORINTOSSZ", "HUFKIADAS", "HUFBEVETEL"};
    // The currency sums stand only over vouchers of one currency, as the printed list's.
    const bool oneCurrency = !TableCurrency(table).value_or(QString()).isEmpty();
    for (const bool foreign : {true, false}) {
        QList<FlatColumn> columns;
        for (const FlatColumn &c : all)
            if (!(foreign ? forintOnly : currencyOnly).contains(c.name, Qt::CaseInsensitive)) columns << c;
        book.AddSheet(foreign ? QStringLiteral("Valutás pénztár-export") : QStringLiteral("Forintos pénztár-export"));
        book.SetMargins(0.393700787401575, 0.393700787401575);
        const int lastCol = std::max(1, int(columns.size()) - 1);
        int row = titleBlock(book, ListKindInfo(kind).ShortTitle, QString(), lastCol, o);
        QStringList titles;
        int receipts = -1, payments = -1, balance = -1;
        for (int c = 0; c < columns.size(); ++c) {
            titles << columns[c].label;
            const QString n = columns[c].name.toUpper();
            if (n == u"DEVBEVETEL" || n == u"HUFBEVETEL") receipts = c;
            if (n == u"DEVKIADAS" || n == u"HUFKIADAS") payments = c;
            if (n == u"FORINTEGYENLEG" || n == u"DEVIZAEGYENLEG" || n == u"DEVEGYENLEG" || n == u"HUFEGYENLEG") balance = c;
            book.SetColumnWidth(c, columnWidth(columns[c]));
        }
        headerRow(book, row++, titles);
        const int firstData = row;
        QList<TTolvarMemoryDataTable *> levels;
        QVector<Money> sums(columns.size());
        walk(table, levels, [&] {
            for (int c = 0; c < columns.size(); ++c) {
                // The running currency balance over vouchers of two currencies is no amount.
                if (foreign && !oneCurrency && c == balance) continue;
                const QVariant v = typedValue(levels.value(columns[c].level), columns[c]);
                writeValue(book, row, c, v, columns[c].type);
                if (columns[c].type == MemoryFieldType::Currency) sums[c] += v.value<Money>();
            }
            ++row;
            return true;
        });
        const int lastData = row - 1;
        book.BottomBorder(lastData, 0, lastCol);
        if (foreign && !oneCurrency) continue;
        for (int c = 0; c < columns.size(); ++c)
            if (summed.contains(columns[c].name, Qt::CaseInsensitive) && lastData >= firstData)
                book.SetMoneyFormula(row, c, QStringLiteral("=SUM(%1)").arg(TXlsxWorkbook::RangeAddress(firstData, c, lastData, c)),
                                     sums[c]);
        if (receipts >= 0 && payments >= 0 && balance >= 0)
            book.SetMoneyFormula(row, balance, u'=' + TXlsxWorkbook::CellAddress(row, receipts) + u'-' + TXlsxWorkbook::CellAddress(row, payments),
                                 sums[receipts] - sums[payments]);
    }
}

namespace {

// The ledger card / journal sheet in the list's own layout, written an account (journal) at a
// time and a line at a time; the lines' values come from the collected table or straight from
// the card's query.
class LedgerSheet {
public:
    LedgerSheet(TXlsxWorkbook &book, int kind, const TListaFormatum &format)
        : m_book(book), m_card(kind == KindLedgerCard), m_kind(kind), m_format(format), m_count(int(format.Columns.size())),
          m_lastCol(std::max(1, m_count + 1)), m_sums(m_count)
    {
        static const QStringList cardSums{"S_HUFOSSZEG", "S_HUFT", "S_HUFK", "S_DEVOSSZEG", "S_DEVT", "S_DEVK"};
        static const QStringList journalSums{"FORINTOSSZ", "HUFT", "HUFK", "DEVIZAOSSZ", "DEVT", "DEVK"};
        const QStringList &sums = m_card ? cardSums : journalSums;
        const QString debitName = m_card ? QStringLiteral("S_HUFT") : QStringLiteral("HUFT");
        const QString creditName = m_card ? QStringLiteral("S_HUFK") : QStringLiteral("HUFK");
        const QString foreignDebitName = m_card ? QStringLiteral("S_DEVT") : QStringLiteral("DEVT");
        const QString foreignCreditName = m_card ? QStringLiteral("S_DEVK") : QStringLiteral("DEVK");
        columns.resize(m_count);
        for (int i = 0; i < m_count; ++i) {
            const QString name = format.Columns[i].FieldName.toUpper();
            columns[i].summed = sums.contains(name);
            columns[i].foreign = name.contains(QLatin1String("DEV"));
            if (name == debitName) m_debitCol = i;
            if (name == creditName) m_creditCol = i;
            if (name == foreignDebitName) m_foreignDebitCol = i;
            if (name == foreignCreditName) m_foreignCreditCol = i;
            if (m_card && (name == u"S_HUFT" || name == u"S_DEVT")) columns[i].side = 1;
            if (m_card && (name == u"S_HUFK" || name == u"S_DEVK")) columns[i].side = 2;
        }
    }

    // The columns' fields and types, set by the lines' source before `begin`.
    QList<LedgerColumn> columns;

    // The sheet, its title rows, the header and the column widths.
    void begin(const TExportOptions &o)
    {
        m_book.AddSheet(sheetName(m_kind));
        m_book.SetMargins(0.393700787401575, 0.393700787401575);
        m_row = titleBlock(m_book, ListKindInfo(m_kind).ShortTitle, QString(), m_lastCol, o);
        m_titles = m_card ? QStringList{QStringLiteral("Számlaszám"), QStringLiteral("Számla megnevezése")}
                          : QStringList{QStringLiteral("Naplójel"), QStringLiteral("Napló megnevezése")};
        for (const TListaOszlop &c : m_format.Columns) m_titles << c.Caption;
        m_book.SetColumnWidth(0, 13 / ColumnUnitMm);
        m_book.SetColumnWidth(1, 30 / ColumnUnitMm);
        headerRow(m_book, m_row++, m_titles);
        // The layout's widths, each at least one character wider than the longest value of
        // its kind: a date "2025.01.31." 11 characters, a year 4.
        for (int i = 0; i < m_count; ++i) {
            double width = m_format.Columns[i].Width / ColumnUnitMm;
            if (columns[i].type == MemoryFieldType::DateTime) width = std::max(width, 12.0);
            if (m_format.Columns[i].FieldName.compare(QLatin1String("EV"), Qt::CaseInsensitive) == 0) width = std::max(width, 5.0);
            m_book.SetColumnWidth(i + 2, width);
            m_align << formatAlign(m_format.Columns[i].Align);
        }
    }

    // The next account (journal): the header again after an empty row, then its code and name
    // on its first line.
    void group(const QString &code, const QString &name)
    {
        if (m_groups++ > 0) {
            ++m_row;
            headerRow(m_book, m_row++, m_titles);
        }
        m_firstData = m_row;
        m_book.SetText(m_row, 0, code);
        m_book.SetText(m_row, 1, name);
        m_sums.fill(Money());
        m_currency = TCurrencyTotal();
    }

    // The currency of the line in hand: the group's currency sums stand only while it is one.
    void lineCurrency(const QString &code) { m_currency.Add(Money(), code); }

    // Whether column i is filled on a line: it has a field and, for the card's debit (credit)
    // amounts, the line stands on that side of the account.
    bool filled(int i, bool onDebit, bool onCredit) const
    {
        const LedgerColumn &c = columns[i];
        return c.field >= 0 && !(c.side == 1 && !onDebit) && !(c.side == 2 && !onCredit);
    }
    void text(int i, const QString &v) { m_book.SetText(m_row, i + 2, v, TXlsxStyle::Data, m_align[i]); }
    void integer(int i, qint64 v) { m_book.SetInteger(m_row, i + 2, v, TXlsxStyle::Data, m_align[i]); }
    void floating(int i, double v) { m_book.SetFloat(m_row, i + 2, v, TXlsxStyle::Data, m_align[i]); }
    void money(int i, Money v)
    {
        m_book.SetMoney(m_row, i + 2, v, QString(), TXlsxStyle::Data, m_align[i]);
        m_sums[i] += v;
    }
    void date(int i, const QDate &v) { m_book.SetDate(m_row, i + 2, v); }
    void nextLine() { ++m_row; }

    // Under the group's lines the SUM of its amount columns, and under them its balance on the
    // side it stands (`debitSide`: the forint / foreign balance is zero or a debit).
    void endGroup(bool debitSide, bool foreignDebitSide)
    {
        if (m_row == m_firstData) ++m_row;   // the account row alone
        const int lastData = m_row - 1;
        m_book.BottomBorder(lastData, 0, m_lastCol);
        for (int i = 0; i < m_count; ++i)
            if (columns[i].summed && (!columns[i].foreign || m_currency.Single()))
                m_book.SetMoneyFormula(m_row, i + 2,
                                       QStringLiteral("=SUM(%1)").arg(TXlsxWorkbook::RangeAddress(m_firstData, i + 2, lastData, i + 2)),
                                       m_sums[i]);
        const int totals = m_row++;
        auto balance = [&](int debit, int credit, bool onDebit) {
            if (debit < 0 || credit < 0) return false;
            m_book.SetMoneyFormula(m_row, (onDebit ? debit : credit) + 2,
                                   QStringLiteral("=ABS(%1-%2)").arg(TXlsxWorkbook::CellAddress(totals, debit + 2),
                                                                     TXlsxWorkbook::CellAddress(totals, credit + 2)),
                                   (m_sums[debit] - m_sums[credit]).abs());
            return true;
        };
        const bool forintBalance = balance(m_debitCol, m_creditCol, debitSide);
        const bool foreignBalance = m_currency.Single() && balance(m_foreignDebitCol, m_foreignCreditCol, foreignDebitSide);
        if (forintBalance || foreignBalance) ++m_row;
    }

private:
    TXlsxWorkbook &m_book;
    bool m_card;
    int m_kind;
    const TListaFormatum &m_format;
    int m_count, m_lastCol;
    int m_debitCol = -1, m_creditCol = -1, m_foreignDebitCol = -1, m_foreignCreditCol = -1;
    QStringList m_titles;
    QList<TXlsxAlign> m_align;
    QVector<Money> m_sums;
    TCurrencyTotal m_currency;
    int m_row = 0, m_firstData = 0, m_groups = 0;
};

} // namespace

void WriteLedgerWorkbook(TXlsxWorkbook &book, int kind, TTolvarMemoryDataTable &table, const TListaFormatum &format,
                         const TExportOptions &o)
{
    const bool card = kind == KindLedgerCard;
    const QString nested = card ? QStringLiteral("BIZONYLATTETELEK") : QStringLiteral("NAPLODATA");
    LedgerSheet sheet(book, kind, format);
    const int count = int(format.Columns.size());
    // The columns' fields, from the line table of the first group that has one.
    for (int r = 0; r < table.RowCount(); ++r) {
        table.SetRecNo(r);
        TTolvarMemoryDataTable *lines = table.DetailTableByName(nested);
        if (!lines || lines->FieldCount() == 0) continue;
        for (int f = 0; f < lines->FieldCount(); ++f) {
            const TTolvarMemoryField *field = lines->GetField(f);
            const int i = field->ColumnIndex;
            if (i >= 0 && i < count && sheet.columns[i].field < 0) {
                sheet.columns[i].field = f;
                sheet.columns[i].type = field->FieldType;
            }
        }
        // An amount shown through its text ("S_DEVE") is blank where the list prints no text.
        for (int i = 0; i < count; ++i) {
            const int text = lines->FieldIndex(format.Columns[i].FieldName);
            if (text >= 0 && text != sheet.columns[i].field && lines->GetField(text)->FieldType == MemoryFieldType::String)
                sheet.columns[i].text = text;
        }
        break;
    }
    sheet.begin(o);

    for (int r = 0; r < table.RowCount() && !book.Stopped(); ++r) {
        table.SetRecNo(r);
        const QString account = table.FieldDataByName(card ? QStringLiteral("SZAMLASZAM") : QStringLiteral("NAPLOJEL"))->GetAsString();
        sheet.group(account, table.FieldDataByName(card ? QStringLiteral("SZAMLANEV") : QStringLiteral("NAPLONEV"))->GetAsString());
        // The card ordered by partner keeps its lines under the partners: the account row only.
        if (TTolvarMemoryDataTable *lines = table.DetailTableByName(nested)) {
            const int debitField = card ? lines->FieldIndex(QStringLiteral("TARTOZIK")) : -1;
            const int creditField = card ? lines->FieldIndex(QStringLiteral("KOVETEL")) : -1;
            const int currencyField = lines->FieldIndex(QStringLiteral("DEVIZANEM"));
            for (int l = 0; l < lines->RowCount() && !book.Stopped(); ++l) {
                lines->SetRecNo(l);
                const bool onDebit = debitField >= 0 && lines->FieldData(debitField)->GetAsString() == account;
                const bool onCredit = !onDebit && creditField >= 0 && lines->FieldData(creditField)->GetAsString() == account;
                if (currencyField >= 0) sheet.lineCurrency(lines->FieldData(currencyField)->GetAsString());
                for (int i = 0; i < count; ++i) {
                    if (!sheet.filled(i, onDebit, onCredit)) continue;
                    const int text = sheet.columns[i].text;
                    if (sheet.columns[i].type == MemoryFieldType::Currency && text >= 0
                        && lines->FieldData(text)->GetAsString().trimmed().isEmpty())
                        continue;
                    TTolvarMemoryFieldData *v = lines->FieldData(sheet.columns[i].field);
                    switch (sheet.columns[i].type) {
                    case MemoryFieldType::Integer: sheet.integer(i, v->GetAsInteger()); break;
                    case MemoryFieldType::Boolean: break;
                    case MemoryFieldType::Float: sheet.floating(i, v->GetAsFloat()); break;
                    case MemoryFieldType::Currency: sheet.money(i, v->GetAsCurrency()); break;
                    // A line without the date (day 0) leaves its cell empty.
                    case MemoryFieldType::DateTime: sheet.date(i, v->GetAsDateTime() != 0 ? v->GetAsDate() : QDate()); break;
                    default: sheet.text(i, v->GetAsString()); break;
                    }
                }
                sheet.nextLine();
            }
        }
        const auto debitSide = [&](const char *field) { return table.FieldDataByName(QLatin1String(field))->GetAsCurrency() >= Money(); };
        sheet.endGroup(debitSide(card ? "SUMHUFE" : "HUFE"), debitSide(card ? "SUMDEVE" : "DEVE"));
    }
}

bool WriteLedgerCardWorkbook(TXlsxWorkbook &book, const TListaData &data, mvdata::CompanyDatabase &db,
                             const TExportOptions &o, const std::function<bool()> &cancelled, QString *error)
{
    const TListaFormatum &format = data.ListFormat;
    LedgerSheet sheet(book, KindLedgerCard, format);
    const int count = int(format.Columns.size());
    // A column shows the card's line value tagged with its field name; of two columns of one
    // name the first.
    for (int i = 0; i < count; ++i)
        if (format.ColumnIndex(format.Columns[i].FieldName) == i)
            sheet.columns[i].field = TLedgerCardStream::LineField(format.Columns[i].FieldName, &sheet.columns[i].type);
    QList<int> fields;
    for (const LedgerColumn &c : sheet.columns)
        if (c.field >= 0) fields << c.field;
    // The running currency balance (the line value of the layout's "S_DEVE").
    const int deveField = TLedgerCardStream::LineField(QStringLiteral("S_DEVE"), nullptr);
    // SQLite reads only the values the sheet shows.
    TLedgerCardStream card(LedgerCardQuery(data.Karton, TLedgerCardStream::QueryValues(fields)), db, fields);
    auto fail = [error](const QString &text) {
        if (error) *error = text;
        return false;
    };
    if (!card.ErrorText().isEmpty()) return fail(card.ErrorText());
    sheet.begin(o);
    while (card.NextAccount()) {
        if (cancelled && cancelled()) return fail(ExportStoppedText());
        sheet.group(card.Account(), card.AccountName());
        while (card.NextLine()) {
            const bool onDebit = card.OnDebit(), onCredit = card.OnCredit();
            sheet.lineCurrency(card.Currency());
            for (int i = 0; i < count; ++i) {
                if (!sheet.filled(i, onDebit, onCredit)) continue;
                const int f = sheet.columns[i].field;
                // The running currency balance over lines of two currencies is no amount.
                if (f == deveField && !card.ForeignBalanceKnown()) continue;
                switch (sheet.columns[i].type) {
                case MemoryFieldType::Integer: sheet.integer(i, card.Integer(f)); break;
                case MemoryFieldType::Currency: sheet.money(i, card.Amount(f)); break;
                case MemoryFieldType::DateTime: sheet.date(i, card.Date(f)); break;
                default: sheet.text(i, card.Text(f)); break;
                }
            }
            sheet.nextLine();
        }
        sheet.endGroup(card.ForintBalance() >= Money(), card.ForeignBalance() >= Money());
    }
    if (!card.ErrorText().isEmpty()) return fail(card.ErrorText());
    return true;
}

void WriteTableWorkbook(TXlsxWorkbook &book, int kind, TTolvarMemoryDataTable &table, const TExportOptions &o)
{
    QList<FlatColumn> columns;
    flatten(table, 0, columns);
    book.AddSheet(sheetName(kind));
    book.SetMargins(0.393700787401575, 0.393700787401575);
    const int lastCol = std::max(1, int(columns.size()) - 1);
    int row = titleBlock(book, ListKindInfo(kind).ShortTitle, QString(), lastCol, o);
    const QStringList titles = distinctTitles(columns, false);
    for (int c = 0; c < columns.size(); ++c)
        book.SetColumnWidth(c, columnWidth(columns[c]));
    headerRow(book, row++, titles);
    // Every group of the outer table (an account, a journal) with the sums of its amounts.
    const int nested = nestedField(table);
    QList<TTolvarMemoryDataTable *> levels;
    for (int r = 0; r < table.RowCount(); ++r) {
        table.SetRecNo(r);
        const int firstData = row;
        TTolvarMemoryDataTable *d = nested >= 0 ? table.DetailTable(nested) : nullptr;
        QVector<Money> sums(columns.size());
        auto line = [&] {
            for (int c = 0; c < columns.size(); ++c) {
                TTolvarMemoryDataTable *t = columns[c].level == 0 ? &table : levels.value(columns[c].level - 1);
                const QVariant v = typedValue(t, columns[c]);
                writeValue(book, row, c, v, columns[c].type);
                if (columns[c].type == MemoryFieldType::Currency) sums[c] += v.value<Money>();
            }
            ++row;
            return !book.Stopped();
        };
        if (book.Stopped()) return;
        if (d && d->RowCount() > 0) walk(*d, levels, line);
        else line();
        if (nested < 0) continue;
        const int lastData = row - 1;
        book.BottomBorder(lastData, 0, lastCol);
        // The group's currency amounts are summed only over lines of one currency.
        const bool oneCurrency = !d || d->RowCount() == 0 || TableCurrency(*d).has_value();
        for (int c = 0; c < columns.size(); ++c)
            if (columns[c].level > 0 && columns[c].type == MemoryFieldType::Currency
                && (oneCurrency || !columns[c].name.contains(QLatin1String("DEV"), Qt::CaseInsensitive)))
                book.SetMoneyFormula(row, c, QStringLiteral("=SUM(%1)").arg(TXlsxWorkbook::RangeAddress(firstData, c, lastData, c)),
                                     sums[c]);
        row += 2;
    }
}

// A statement as it is printed: the statement's title and its year over the company rows; its
// rows in order with their number, caption, amount and amount in whole thousands (a half to
// the even one, as the print shows them); bold where the row is marked bold; no amounts on a
// row whose condition failed; with the breakdown, the components of each row under it; the
// empty rows and the line under a row that its marks ask for.
void WriteStatementWorkbook(TXlsxWorkbook &book, TTolvarMemoryDataTable &table, const TStatementParameters &p,
                            const QString &title, const TExportOptions &o)
{
    book.AddSheet(sheetName(KindStatement));
    book.SetMargins(0.393700787401575, 0.393700787401575);
    const int language = p.NYELV >= 1 && p.NYELV <= 3 ? p.NYELV - 1 : 0;
    int row = titleBlock(book, title.trimmed().isEmpty() ? ListKindInfo(KindStatement).ShortTitle : title.trimmed(),
                         yearText(language, p.EV), 3, o);
    auto label = [&table](const char *name) {
        const TTolvarMemoryField *f = table.FieldByName(QLatin1String(name));
        return f ? f->DisplayLabel : QString();
    };
    const QString currency = p.DEVIZANEM.trimmed().left(3);
    headerRow(book, row++, {label("AZONOSITO"), label("MEGNEVEZES"), QStringLiteral("Összeg (%1)").arg(currency),
                            QStringLiteral("Összeg (ezer %1)").arg(currency)});
    book.SetColumnWidth(0, 8);
    book.SetColumnWidth(1, 50);
    book.SetColumnWidth(2, 16);
    book.SetColumnWidth(3, 14);
    auto field = [](TTolvarMemoryDataTable &t, const char *name) { return t.FieldDataByName(QLatin1String(name)); };
    const bool breakdown = p.RESZLETES && table.FieldByName(QStringLiteral("RESZLETEZES"));
    for (int r = 0; r < table.RowCount(); ++r) {
        table.SetRecNo(r);
        const int flags = field(table, "JELLEMZOK")->GetAsInteger();
        const QString identifier = field(table, "AZONOSITO")->GetAsString().trimmed();
        const TXlsxStyle style = (flags & StatementBold) ? TXlsxStyle::Bold : TXlsxStyle::Data;
        book.SetText(row, 0, StatementIdentifierText(identifier), style, TXlsxAlign::Right);
        book.SetText(row, 1, field(table, "MEGNEVEZES")->GetAsString(), style);
        if (StatementAmountsShown(field(table, "FELTETEL")->GetAsBoolean(), identifier, flags)) {
            book.SetMoney(row, 2, field(table, "OSSZEG")->GetAsCurrency(), QString(), style);
            book.SetInteger(row, 3, mvtable::MoneyRoundHalfEven(field(table, "OSSZEGEZER")->GetAsCurrency()), style);
        }
        ++row;
        TTolvarMemoryDataTable *detail = breakdown ? table.DetailTableByName(QStringLiteral("RESZLETEZES")) : nullptr;
        for (int d = 0; detail && d < detail->RowCount(); ++d) {
            detail->SetRecNo(d);
            book.SetText(row, 1, field(*detail, "DEFSORELEM")->GetAsString() + QStringLiteral(". ")
                                     + field(*detail, "DEFSORELEMNEV")->GetAsString());
            book.SetMoney(row, 2, field(*detail, "ERTEK")->GetAsCurrency());
            book.SetMoney(row, 3, field(*detail, "ERTEKEZER")->GetAsCurrency());
            ++row;
        }
        const int lastWritten = row - 1;
        if (flags & StatementEmptyLineAfter) ++row;
        if (flags & StatementSecondEmptyLine) ++row;
        if (flags & StatementNewPageAfter) {
            book.BottomBorder(lastWritten, 0, 3, false);
            row += 2;
        }
    }
}

// ---- The lists printed straight from their query, and the voucher register ------------------

namespace {

// The fields a master-data or voucher list's workbook shows, in order: the main query's, then
// (events, vouchers, bank statements) those of each record's lines to their right.
struct QueryWorkbookFields {
    QStringList master, lines;
    QStringList key;   // the fields that tie a line to its record
};

QueryWorkbookFields queryWorkbookFields(int kind)
{
    const QStringList voucherKey{QStringLiteral("EV"), QStringLiteral("NAPLOJEL"), QStringLiteral("BIZONYSZAM")};
    auto names = [](std::initializer_list<const char *> list) {
        QStringList out;
        for (const char *n : list) out << QLatin1String(n);
        return out;
    };
    switch (kind) {
    case KindChartOfAccounts:
        return {names({"SZAMLASZAM", "SZAMLANEV", "SZLANEV_2", "SZLANEV_3", "KONTJELLEG", "KTSGV_KELL", "PARTN_KELL"}), {}, {}};
    case KindEconomicEvents:
        return {names({"GKOD", "SZOVEG"}), names({"TARTOZIK", "KOVETEL", "TETELSZOVEG", "KTSGVISELO"}), names({"GKOD"})};
    case KindCostBearers: return {names({"KTSGVISELO", "SZOVEG"}), {}, {}};
    case KindCurrencies:
        return {names({"DEVIZANEM", "DEVIZANEV", "MENNYISEG", "DATUM", "VETELI", "ELADASI", "MNB", "ERTEKELESI"}), {}, {}};
    case KindVouchers:
        return {names({"EV", "NAPLOJEL", "NAPLONEV", "BIZONYSZAM", "SZAMLASZAM", "BIZONYKELT", "TELJESKELT", "DEVIZANEM", "STORNO"}),
                names({"KAPCSEV", "KAPCSNAPLO", "KAPCSBIZSZ", "TARTOZIK", "KOVETEL", "FORINTOSSZ", "DEVIZAOSSZ", "SZOVEG",
                       "KTSGVISELO", "PARTNER", "PARTNERNEV", "TELEPHELY"}),
                voucherKey};
    case KindBankVouchers:
        return {names({"EV", "NAPLOJEL", "NAPLONEV", "BIZONYSZAM", "SZAMLASZAM", "BIZONYKELT", "EGYEN_NYIT", "EGYEN_ZAR", "DEVIZANEM"}),
                names({"KAPCSEV", "KAPCSNAPLO", "KAPCSBIZSZ", "TARTOZIK", "KOVETEL", "FORINTOSSZ", "DEVIZAOSSZ", "IRANY", "SZOVEG",
                       "KTSGVISELO", "PARTNER", "PARTNERNEV", "TELEPHELY", "FUGGOTETEL"}),
                voucherKey};
    case KindVatTypes:
        return {names({"AFATIPUS", "SZOVEG", "BEVSOR1", "BEVSOR2", "BEVSOR3", "BEVSOR4", "AFASZAZ"}), {}, {}};
    default: return {};
    }
}

// One column of a query list's sheet: how the grid shows the field (caption, alignment, the text
// of a stored value), where the query holds it (-1: the query has no such field, the column
// stays empty) and whether it is a line's field.
struct QueryWorkbookColumn {
    TGridColumn grid;
    int field = -1;
    bool line = false;
    TXlsxAlign align = TXlsxAlign::Default;
};

TXlsxAlign gridAlign(TGridAlign a)
{
    switch (a) {
    case TGridAlign::Right: return TXlsxAlign::Right;
    case TGridAlign::Centre: return TXlsxAlign::Center;
    default: return TXlsxAlign::Default;
    }
}

// A stored value in its type: amounts as numbers with the money format, dates as dates (none
// for the empty date), whole numbers as numbers, flags and texts as the text the list shows
// them with (an account number as stored: indented it would match no other list's account).
void writeQueryCell(TXlsxWorkbook &book, int row, int col, const QueryWorkbookColumn &c, const QVariant &value,
                    const TGridContext &context)
{
    const QVariant typed = GridExportValue(c.grid, value, context, true);
    if (!typed.isValid() || typed.isNull()) return;
    if (typed.metaType() == QMetaType::fromType<Money>()) {
        book.SetMoney(row, col, typed.value<Money>(), QString(), TXlsxStyle::Data, c.align);
        return;
    }
    switch (typed.typeId()) {
    case QMetaType::QDate: book.SetDate(row, col, typed.toDate()); break;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        book.SetInteger(row, col, typed.toLongLong(), TXlsxStyle::Data, c.align);
        break;
    case QMetaType::Double: book.SetFloat(row, col, typed.toDouble(), TXlsxStyle::Data, c.align); break;
    default:
        book.SetText(row, col, c.grid.text == TGridText::IndentedAccount ? value.toString() : GridCellText(c.grid, value, context),
                     TXlsxStyle::Data, c.align);
        break;
    }
}

// A query list's column width in Excel's characters: the grid's width, measured as the list
// layouts are; at least what a date, an amount or a year needs to be shown whole (a number
// too wide for its column shows as "####").
double queryColumnWidth(const QueryWorkbookColumn &c)
{
    double width = c.grid.width * 1.3 / ColumnUnitMm;
    switch (StoredFieldType(c.grid.field)) {
    case schema::FieldType::Date: return std::max(width, 12.0);
    case schema::FieldType::Money: return std::max(width, 16.0);
    case schema::FieldType::Int16: case schema::FieldType::Int32: return std::max(width, 6.0);
    default: return width;
    }
}

// The sheet of a list kind: its title over the company rows, the header of `titles`; the row
// the data starts on.
int beginListSheet(TXlsxWorkbook &book, int kind, const QStringList &titles, const TExportOptions &o)
{
    book.AddSheet(sheetName(kind));
    book.SetMargins(0.393700787401575, 0.393700787401575);
    const int row = titleBlock(book, ListKindInfo(kind).ShortTitle, QString(), std::max(1, int(titles.size()) - 1), o);
    headerRow(book, row, titles);
    return row + 1;
}

// A workbook asked of a list that has none: refused with the reason.
bool refuseWorkbook(QString *error)
{
    if (error) *error = QStringLiteral("Ennek a listának nincs Excel-exportja.");
    return false;
}

// A stop asked at a record: the book is to be discarded.
bool stoppedHere(const std::function<bool()> &cancelled, QString *error)
{
    if (!(cancelled && cancelled())) return false;
    if (error) *error = ExportStoppedText();
    return true;
}

// The columns of a list printed from its query: the master fields, then (events, vouchers,
// bank statements) the lines' fields. `masterIndex` and `lineIndex` tell where a field stands
// in the main and the lines' result (-1: not there; the column stays empty and is headed by
// its name); without `linesRead` no lines were read and their columns keep their captions.
// `text` leaves out the lines' currency amount where the company keeps no foreign trade (the
// text export's rule; the workbook keeps it).
QList<QueryWorkbookColumn> queryListColumns(int kind, const std::function<int(const QString &)> &masterIndex,
                                            const std::function<int(const QString &)> &lineIndex, bool linesRead, bool text)
{
    const QueryWorkbookFields fields = queryWorkbookFields(kind);
    QList<QueryWorkbookColumn> columns;
    auto add = [&](const QString &name, bool line) {
        QueryWorkbookColumn c;
        c.grid = GridColumnsFor(kind, {name}, line).value(0);
        c.field = line ? lineIndex(name) : masterIndex(name);
        c.line = line;
        c.align = gridAlign(c.grid.align);
        if ((c.field < 0 && (!line || linesRead)) || c.grid.caption.isEmpty()) c.grid.caption = name;
        if (c.grid.field.isEmpty()) c.grid.field = name;
        columns << c;
    };
    for (const QString &name : fields.master) add(name, false);
    const bool foreignTrade = CompanyData().KulkerValtozat;
    for (const QString &name : fields.lines)
        if (!(text && !foreignTrade && name == u"DEVIZAOSSZ")) add(name, true);
    return columns;
}

// Whether a kind's records have lines in the lists printed from their query, and whether this
// list shows them (the bank list without its item lines leaves their columns empty).
bool queryListShowsLines(const TListaData &data)
{
    return !queryWorkbookFields(data.ListKind).lines.isEmpty()
           && !(data.ListKind == KindBankVouchers && !data.BankLista.TETELSOROK);
}

// The lines of the listed records (`listed`: their keys), read once from the lines' result
// (which holds every record's lines) and kept by their record's key in the lines' order: the
// values of the line columns. False when `cancelled` answered true (asked at every line).
bool readRecordLines(int kind, mvdata::Query &lines, const QSet<QString> &listed, const QList<QueryWorkbookColumn> &columns,
                     QHash<QString, QList<QVariantList>> &out, const std::function<bool()> &cancelled, QString *error)
{
    const QStringList key = queryWorkbookFields(kind).key;
    QList<int> keyFields;
    for (const QString &f : key) keyFields << lines.fieldIndex(f);
    for (bool ok = lines.first(); ok && lines.hasCurrentRow() && !lines.eof(); ok = lines.next()) {
        if (stoppedHere(cancelled, error)) return false;
        QString recordKey;
        for (int f : keyFields) recordKey += lines.value(f).toString() + u'\x1f';
        if (!listed.contains(recordKey)) continue;
        QVariantList values;
        for (const QueryWorkbookColumn &c : columns)
            if (c.line) values << (c.field >= 0 ? lines.value(c.field) : QVariant());
        out[recordKey] << values;
    }
    return true;
}

// Walks the rows of a list printed from its query as its workbook and its text files give
// them: each record (a row of `records`) with its lines, one row per line; a record without
// lines, or every record of a list that shows none, gives one row without line values.
// `row(record, line, first)` gets the line's values (null for none) and whether the row is the
// record's first; it answers false to end the walk early. False when `cancelled` answered true
// (asked at every line read and every record) or the lines could not be read.
bool walkQueryListRows(const TListaData &data, const TGridRows &records, mvdata::Query *lines,
                       const QList<QueryWorkbookColumn> &columns, const std::function<bool()> &cancelled, QString *error,
                       const std::function<bool(int record, const QVariantList *line, bool first)> &row)
{
    const int kind = data.ListKind;
    const auto keyOf = [&](int r) {
        QString key;
        for (const QString &f : queryWorkbookFields(kind).key) key += records.value(r, f).toString() + u'\x1f';
        return key;
    };
    const bool withLines = lines && queryListShowsLines(data);
    QHash<QString, QList<QVariantList>> byRecord;
    if (withLines) {
        QSet<QString> listed;
        for (int r = 0; r < records.rows.size(); ++r) listed.insert(keyOf(r));
        if (!readRecordLines(kind, *lines, listed, columns, byRecord, cancelled, error)) return false;
    }
    for (int r = 0; r < records.rows.size(); ++r) {
        if (stoppedHere(cancelled, error)) return false;
        const QList<QVariantList> own = withLines ? byRecord.value(keyOf(r)) : QList<QVariantList>();
        if (own.isEmpty()) {
            if (!row(r, nullptr, true)) return true;
            continue;
        }
        for (int l = 0; l < own.size(); ++l)
            if (!row(r, &own[l], l == 0)) return true;
    }
    return true;
}

// The workbook of `file` written by `write` and saved, unless it failed or the export was
// stopped: nothing is left under the name then.
bool writeWorkbookFile(const QString &file, const TExportOptions &o, QString *error, const std::function<bool()> &cancelled,
                       const std::function<bool(TXlsxWorkbook &)> &write)
{
    TXlsxWorkbook book(file);
    book.FourDecimals = o.FourDecimals;
    if (!book.IsOpen()) {
        if (error) *error = book.ErrorText();
        return false;
    }
    if (!write(book)) {
        book.Discard();
        return false;
    }
    return saveUnlessStopped(book, cancelled, error);
}

} // namespace

bool QueryListHasWorkbook(int kind)
{
    return kind == KindPartners || !queryWorkbookFields(kind).master.isEmpty();
}

bool CompanyRowsWorkbook(int kind)
{
    return kind == KindVatList || kind == KindShopAverageVat || kind == KindVatRows || kind == KindEuSales || kind == KindEuPurchases;
}

bool WriteQueryListWorkbook(TXlsxWorkbook &book, const TListaData &data, TListQueryResult &result, const TExportOptions &o,
                            const std::function<bool()> &cancelled, QString *error)
{
    const int kind = data.ListKind;
    mvdata::Query *main = result.ListaQ.get();
    if (!main) {
        if (error) *error = QStringLiteral("A listának nincs lekérdezése.");
        return false;
    }
    // The partner list shows the columns the user laid out; the others their fixed fields.
    const TListaFormatum format = data.ListFormat.Columns.isEmpty() ? DefaultListFormat(kind) : data.ListFormat;
    const auto masterIndex = [main](const QString &name) { return main->fieldIndex(name); };
    const auto lineIndex = [&result](const QString &name) { return result.Lista2Q ? result.Lista2Q->fieldIndex(name) : -1; };
    QList<QueryWorkbookColumn> columns;
    if (kind == KindPartners) {
        for (const TListaOszlop &f : format.Columns) {
            QueryWorkbookColumn c;
            c.grid = GridColumnsFor(kind, {f.FieldName}).value(0);
            c.field = main->fieldIndex(f.FieldName);
            c.grid.caption = f.Caption;
            c.align = formatAlign(f.Align);
            columns << c;
        }
    } else {
        columns = queryListColumns(kind, masterIndex, lineIndex, result.Lista2Q != nullptr, false);
    }
    QStringList titles;
    for (const QueryWorkbookColumn &c : columns) titles << c.grid.caption;
    int row = beginListSheet(book, kind, titles, o);
    for (int c = 0; c < columns.size(); ++c)
        book.SetColumnWidth(c, kind == KindPartners ? format.Columns[c].Width / ColumnUnitMm : queryColumnWidth(columns[c]));

    // Each record's lines to the right of its fields, one sheet row each; the record's values
    // stand on the first of them only.
    const TGridRows records = ReadGridRows(*main);
    const TGridContext list = GridContextOf(data);
    return walkQueryListRows(data, records, result.Lista2Q.get(), columns, cancelled, error,
                             [&](int record, const QVariantList *line, bool first) {
        // Past what a sheet holds: the saving says so; the rest need not be written.
        if (book.Overflowed()) return false;
        TGridContext context = list;
        context.rowCurrency = records.value(record, QStringLiteral("DEVIZANEM")).toString();
        int at = 0;
        for (int c = 0; c < columns.size(); ++c) {
            const QueryWorkbookColumn &column = columns[c];
            if (column.line) {
                if (line) writeQueryCell(book, row, c, column, line->at(at), context);
                ++at;
            } else if (first && column.field >= 0) {
                writeQueryCell(book, row, c, column, records.rows[record].value(column.field), context);
            }
        }
        ++row;
        return true;
    });
}

bool QueryListHasLines(int kind)
{
    return !queryWorkbookFields(kind).lines.isEmpty();
}

bool ExportQueryListText(const TListaData &data, const TGridRows &records, mvdata::Query *lines, const TExportOptions &o,
                         const QString &file, QString *error, const std::function<bool()> &cancelled)
{
    const int kind = data.ListKind;
    const bool plain = o.Kind == ekXML;
    const QList<QueryWorkbookColumn> columns = queryListColumns(
        kind, [&records](const QString &name) { return records.fieldIndex(name); },
        [lines](const QString &name) { return lines ? lines->fieldIndex(name) : -1; }, lines != nullptr, true);
    TTableExport exporter;
    setUp(exporter, o, file);
    for (const QueryWorkbookColumn &c : columns) exporter.FieldNames << (plain ? c.grid.field : c.grid.caption);
    // The rows are gathered first, as the workbook walks them, but every row carries its
    // record's values before its line's.
    QList<QVariantList> rows;
    const TGridContext list = GridContextOf(data);
    QString failure;
    const bool walked = walkQueryListRows(data, records, lines, columns, cancelled, &failure,
                                          [&](int record, const QVariantList *line, bool) {
        const TGridContext context = GridRowContext(list, records, record);
        QVariantList row;
        int at = 0;
        for (const QueryWorkbookColumn &c : columns) {
            if (c.line) {
                row << (line ? GridExportValue(c.grid, line->at(at), context, plain) : QVariant());
                ++at;
            } else {
                row << (c.field >= 0 ? GridExportValue(c.grid, records.rows[record].value(c.field), context, plain) : QVariant());
            }
        }
        rows << row;
        return true;
    });
    if (!walked) {
        if (error) *error = failure;
        return false;
    }
    return exportGatheredRows(exporter, rows, cancelled, error);
}

bool ExportGridList(const TListaData &data, const TGridRows &rows, const QList<TGridColumn> &columns,
                    mvdata::CompanyDatabase &db, const TExportOptions &o, const QString &file, QString *error,
                    const std::function<bool()> &cancelled)
{
    if (!QueryListHasLines(data.ListKind))
        return ExportGridRows(rows, columns, GridContextOf(data), o, file, error, cancelled);
    // The grid holds the records; their lines are read now, from the kind's own lines query.
    std::unique_ptr<mvdata::Query> lines;
    if (queryListShowsLines(data)) {
        const TSqlText sql = BuildListQueries(data).Lista2;
        lines = std::make_unique<mvdata::Query>(&db);
        lines->setSql(sql.sql, sql.binds);
        if (cancelled) lines->setStopCheck(cancelled);
        if (!lines->open()) {
            if (error) *error = lines->stopped() ? ExportStoppedText() : lines->errorText();
            return false;
        }
    }
    return ExportQueryListText(data, rows, lines.get(), o, file, error, cancelled);
}

bool WriteVoucherRegisterWorkbook(TXlsxWorkbook &book, TTolvarMemoryDataTable &table, const TListaFormatum &format,
                                  const TExportOptions &o, const std::function<bool()> &cancelled, QString *error)
{
    const int count = int(format.Columns.size());
    // Each column's field: the one the collection tagged with the column's place. An amount
    // column shows the amount as a number, not the text the print shows it as.
    QVector<int> fieldOf(count, -1);
    for (int f = 0; f < table.FieldCount(); ++f) {
        const TTolvarMemoryField *field = table.GetField(f);
        const int i = field->ColumnIndex;
        if (i < 0 || i >= count || fieldOf[i] >= 0) continue;
        int shown = f;
        if (field->Name.startsWith(QLatin1String("S_"))) {
            const int amount = table.FieldIndex(field->Name.mid(2));
            if (amount >= 0 && table.GetField(amount)->FieldType == MemoryFieldType::Currency) shown = amount;
        }
        fieldOf[i] = shown;
    }
    QStringList titles;
    for (const TListaOszlop &c : format.Columns) titles << c.Caption;
    int row = beginListSheet(book, KindVoucherRegister, titles, o);
    for (int c = 0; c < count; ++c) {
        double width = format.Columns[c].Width / ColumnUnitMm;
        if (fieldOf[c] >= 0 && table.GetField(fieldOf[c])->FieldType == MemoryFieldType::DateTime) width = std::max(width, 12.0);
        book.SetColumnWidth(c, width);
    }
    for (int r = 0; r < table.RowCount(); ++r, ++row) {
        if (stoppedHere(cancelled, error)) return false;
        if (book.Overflowed()) break;
        table.SetRecNo(r);
        for (int c = 0; c < count; ++c) {
            if (fieldOf[c] < 0) continue;
            TTolvarMemoryFieldData *v = table.FieldData(fieldOf[c]);
            const TXlsxAlign align = formatAlign(format.Columns[c].Align);
            switch (table.GetField(fieldOf[c])->FieldType) {
            case MemoryFieldType::Integer: book.SetInteger(row, c, v->GetAsInteger(), TXlsxStyle::Data, align); break;
            case MemoryFieldType::Boolean: break;
            case MemoryFieldType::Float: book.SetFloat(row, c, v->GetAsFloat(), TXlsxStyle::Data, align); break;
            case MemoryFieldType::Currency: book.SetMoney(row, c, v->GetAsCurrency(), QString(), TXlsxStyle::Data, align); break;
            case MemoryFieldType::DateTime:
                if (v->GetAsDateTime() != 0) book.SetDate(row, c, v->GetAsDate());
                break;
            default: book.SetText(row, c, v->GetAsString(), TXlsxStyle::Data, align); break;
            }
        }
    }
    return true;
}

void WriteCompanyRowsWorkbook(TXlsxWorkbook &book, int kind, const TExportOptions &o)
{
    book.AddSheet(sheetName(kind));
    book.SetMargins(0.393700787401575, 0.393700787401575);
    book.MergeText(1, 0, 1, o.CompanyName, TXlsxStyle::Data);
    book.MergeText(2, 0, 1, o.CompanyTaxNumber, TXlsxStyle::Data);
}

bool ExportList(TListaData &data, mvdata::CompanyDatabase &db, const TExportOptions &o, const QString &file,
                QString *error, const std::function<bool()> &cancelled, TTolvarMemoryDataTable *collected)
{
    const int kind = data.ListKind;
    if (collected) {
        if (o.Kind != ekExcel) return ExportResultTable(*collected, o, file, error, cancelled);
        TXlsxWorkbook book(file);
        book.FourDecimals = o.FourDecimals;
        book.SetCancelled(cancelled);
        if (!book.IsOpen()) {
            if (error) *error = book.ErrorText();
            return false;
        }
        if (kind == KindStatement) WriteStatementWorkbook(book, *collected, data.StatementParameters, data.StatementTitle, o);
        else WriteTableWorkbook(book, kind, *collected, o);
        return saveUnlessStopped(book, cancelled, error);
    }
    // A kind without a workbook is not offered one; asked for all the same, it says so.
    if (o.Kind == ekExcel && !KindHasWorkbook(kind)) return refuseWorkbook(error);
    // The VAT list, the shop average VAT, the VAT rows and the EU listings: the company rows only.
    if (o.Kind == ekExcel && CompanyRowsWorkbook(kind))
        return writeWorkbookFile(file, o, error, cancelled, [&](TXlsxWorkbook &book) {
            WriteCompanyRowsWorkbook(book, kind, o);
            return true;
        });
    if (o.Kind == ekExcel && LedgerWorkbookRefused(data)) {
        if (error) *error = mv::MessageCatalogue::text(7019);
        return false;
    }
    if (o.Kind == ekExcel && kind == KindLedgerCard) {
        // The card's lines go from the query into the sheet as they are read.
        TXlsxWorkbook book(file);
        book.FourDecimals = o.FourDecimals;
        book.SetCancelled(cancelled);
        if (!book.IsOpen()) {
            if (error) *error = book.ErrorText();
            return false;
        }
        return WriteLedgerCardWorkbook(book, data, db, o, cancelled, error) && saveUnlessStopped(book, cancelled, error);
    }
    TListQueryResult result;
    std::unique_ptr<TTolvarMemoryDataTable> table;
    if (IsLedgerListKind(kind)) {
        result.sql = BuildListQueries(data);
        table = CollectLedgerList(data, result.sql.Main, db, cancelled, error);
        if (!table) return false;
    } else {
        if (!RunListQuery(data, db, result, cancelled)) {
            if (error) *error = result.stopped ? ExportStoppedText() : result.error;
            return false;
        }
        if (kind == KindVoucherRegister && o.Kind == ekExcel) {
            // The register's columns are the layout's: the default one until the user made his own.
            if (data.ListFormat.Columns.isEmpty()) data.ListFormat = DefaultListFormat(kind);
            table = CollectVoucherList(data, result, db, cancelled);
        }
        else if (kind == KindCashList) table = CollectCashList(data, result, db, cancelled);
        else if (kind == KindCashReport) table = CollectCashReport(data, result, db, cancelled);
        else if (kind == KindPartnerAnalytics || kind == KindSubcontractorAnalytics) {
            // The analytics' rows as the list shows them.
            const auto partners = kind == KindPartnerAnalytics
                                      ? CollectCustomerSupplierAnalytics(data, result, db, 0, cancelled)
                                      : CollectSubcontractorAnalytics(data, result, db, cancelled);
            if (partners) table = AnalyticsExportTable(*partners, data);
        }
    }
    if (cancelled && cancelled()) {
        if (error) *error = ExportStoppedText();
        return false;
    }

    if (kind == KindTrialBalance) {
        TGyujtoHalmozo totals;
        bool stopped = false;
        if (!CollectTrialBalance(data.FokonyviKivonat, totals, stopped) || stopped) {
            if (error) *error = stopped ? ExportStoppedText() : QStringLiteral("A könyvelési tételek nem olvashatók.");
            return false;
        }
        if (o.Kind == ekExcel) {
            TXlsxWorkbook book(file);
            book.FourDecimals = o.FourDecimals;
            book.SetCancelled(cancelled);
        book.SetCancelled(cancelled);
            if (!book.IsOpen()) {
                if (error) *error = book.ErrorText();
                return false;
            }
            WriteTrialBalanceWorkbook(book, data, totals, *result.ListaQ, o);
            return saveUnlessStopped(book, cancelled, error);
        }
        // As text: one row per listed account with its turnover and balance.
        TTolvarMemoryDataTable rows;
        for (const auto &[name, label] : {std::pair{"SZAMLASZAM", "Számlaszám"}, {"MEGNEVEZES", "Megnevezés"}})
            rows.AddField(QLatin1String(name), QString::fromUtf8(label), MemoryFieldType::String);
        for (const auto &[name, label] : {std::pair{"TARTOZIK", "Tartozik forgalom"}, {"KOVETEL", "Követel forgalom"},
                                          {"TEGYENLEG", "Tartozik egyenleg"}, {"KEGYENLEG", "Követel egyenleg"}})
            rows.AddField(QLatin1String(name), QString::fromUtf8(label), MemoryFieldType::Currency);
        rows.Prepare();
        const TFokonyviKivonatParameter &p = data.FokonyviKivonat;
        mvdata::Query &q = *result.ListaQ;
        for (bool ok = q.first(); ok && q.hasCurrentRow() && !q.eof(); ok = q.next()) {
            const QString account = q.value(QStringLiteral("SZAMLASZAM")).toString().trimmed();
            TSzamlaGyujtoRecord rec;
            totals.GetAccount(account, rec);
            if (!TrialBalanceAccountListed(p, rec) || !TrialBalanceAccountInRange(p, account)) continue;
            const TTurnover t = AccountTurnover(rec, 15);
            rows.Append();
            rows.FieldData(0)->SetAsString(account);
            rows.FieldData(1)->SetAsString(q.value(1).toString());
            rows.FieldData(2)->SetAsCurrency(t.debit);
            rows.FieldData(3)->SetAsCurrency(t.credit);
            rows.FieldData(t.balance() >= Money() ? 4 : 5)->SetAsCurrency(t.balance().abs());
        }
        return ExportResultTable(rows, o, file, error, cancelled);
    }

    if (!table) {
        // A list printed straight from its query: its rows as they come.
        if (o.Kind == ekExcel) {
            if (!QueryListHasWorkbook(kind)) return refuseWorkbook(error);
            return writeWorkbookFile(file, o, error, cancelled, [&](TXlsxWorkbook &book) {
                return WriteQueryListWorkbook(book, data, result, o, cancelled, error);
            });
        }
        // The columns and cells as the list's grid shows them (amounts as numbers); each
        // record of the events, vouchers and bank statements once per line, with the line.
        const TGridRows rows = ReadGridRows(*result.ListaQ);
        if (QueryListHasLines(kind)) return ExportQueryListText(data, rows, result.Lista2Q.get(), o, file, error, cancelled);
        return ExportGridRows(rows, GridColumnsFor(kind, rows.fields), GridContextOf(data), o, file, error, cancelled);
    }
    if (o.Kind != ekExcel) return ExportResultTable(*table, o, file, error, cancelled);
    if (kind == KindVoucherRegister)
        return writeWorkbookFile(file, o, error, cancelled, [&](TXlsxWorkbook &book) {
            return WriteVoucherRegisterWorkbook(book, *table, data.ListFormat, o, cancelled, error);
        });
    TXlsxWorkbook book(file);
    book.FourDecimals = o.FourDecimals;
    book.SetCancelled(cancelled);
    if (!book.IsOpen()) {
        if (error) *error = book.ErrorText();
        return false;
    }
    if (kind == KindCashList || kind == KindCashReport) WriteCashWorkbook(book, kind, *table, o);
    else if (kind == KindLedgerCard || kind == KindJournal) WriteLedgerWorkbook(book, kind, *table, data.ListFormat, o);
    else WriteTableWorkbook(book, kind, *table, o);
    return saveUnlessStopped(book, cancelled, error);
}

} // namespace reports
