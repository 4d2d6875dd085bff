#include "reports/letters.h"
#include "reports/columntexts.h"
#include "platform/folderhandle.h"

#include "printing/documentprinter.h"
#include "printing/memtable.h"
#include "printing/richtextpages.h"
#include "printing/savedlists.h"
#include "printing/rtfdocument.h"
#include "shell/appcontext.h"
#include "shell/conversions.h"
#include "shell/programfiles.h"
#include "shell/progress.h"

#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

namespace reports {

namespace {

using namespace lateinterest;

const QString ItemsField = QStringLiteral("BIZONYLATOK");
const QString SettlementsField = QStringLiteral("KIEGYENLITESEK");
const QString ShownField = QStringLiteral("MEGJELENITHETO");
const QString DataPlaceholder = QStringLiteral("#adatok#");

QString text(TTolvarMemoryDataTable &t, const QString &field)
{
    TTolvarMemoryFieldData *f = t.FieldDataByName(field);
    return f ? f->GetAsString() : QString();
}

bool shown(TTolvarMemoryDataTable &t)
{
    TTolvarMemoryFieldData *f = t.FieldDataByName(ShownField);
    return f && f->GetAsBoolean();
}

// A date field of the analytics; invalid when it holds no date.
QDate date(TTolvarMemoryDataTable &t, const QString &field)
{
    TTolvarMemoryFieldData *f = t.FieldDataByName(field);
    if (!f || f->GetAsDateTime() == 0) return QDate();
    return f->GetAsDate();
}

Money money(TTolvarMemoryDataTable &t, const QString &field)
{
    TTolvarMemoryFieldData *f = t.FieldDataByName(field);
    return f ? f->GetAsCurrency() : Money();
}

// An amount of a letter in forints and fillér: rounded half away from zero to the fillér, not
// cut, so that 280,5753 reads 280,58.
QString amount(Money m)
{
    return FormatAmountWithDigits(QString(), true, m.rounded(2), false);
}

// Millimetres of a list column as pixels of a 96 dpi page.
double pixelsOfMm(double mm)
{
    return std::round(96.0 / 25.4 * mm);
}

// The money field a column's total comes from: the column's own field when it is money,
// otherwise the money field the text column "S_..." shows; null when there is none.
TTolvarMemoryFieldData *totalField(TTolvarMemoryDataTable &items, const QString &column)
{
    for (const QString &name : {column, column.startsWith(QStringLiteral("S_")) ? column.mid(2) : QString()}) {
        if (name.isEmpty()) continue;
        const TTolvarMemoryField *f = items.FieldByName(name);
        if (f && f->FieldType == MemoryFieldType::Currency) return items.FieldDataByName(name);
    }
    return nullptr;
}

TLetterBlock balanceBlock(const TLetterSource &source, int row)
{
    TLetterBlock block;
    TTolvarMemoryDataTable &table = *source.table;
    table.SetRecNo(row);
    if (source.summaryLevel != 2) {
        block.plain = text(table, QStringLiteral("S_HUFE"));
        return block;
    }
    const QList<TListaOszlop> &columns = source.format.Columns;
    for (const TListaOszlop &c : columns) block.columns.append({pixelsOfMm(c.Width), c.Align});
    TLetterLine title;
    title.title = true;
    for (const TListaOszlop &c : columns) title.cells << c.Caption;
    block.lines << title;

    TTolvarMemoryDataTable *items = table.DetailTableByName(ItemsField);
    QVector<Money> totals(columns.size());
    QVector<bool> hasTotal(columns.size());
    for (int i = 0; items && i < items->RowCount(); ++i) {
        items->SetRecNo(i);
        if (!shown(*items)) continue;
        TLetterLine line;
        for (int col = 0; col < columns.size(); ++col) {
            line.cells << text(*items, columns[col].FieldName);
            if (TTolvarMemoryFieldData *f = totalField(*items, columns[col].FieldName)) {
                totals[col] += f->GetAsCurrency();
                hasTotal[col] = true;
            }
        }
        block.lines << line;
    }
    block.lines << TLetterLine{};
    // The totals stand under their columns; "Összesen:" in the last text column before the
    // first total, so that it pushes no total out of its column. When the first column is
    // already a total, the label stands in that column before the amount: the column is
    // measured with both, so the line keeps to one line and the amount to its column.
    TLetterLine sum;
    int label = -1;
    // A currency column's total stands, with its code, only over items of one currency.
    const std::optional<QString> currency = items ? TableCurrency(*items) : std::optional<QString>(QString());
    for (int col = 0; col < columns.size(); ++col) {
        const bool foreign = columns[col].FieldName.contains(QLatin1String("DEV"), Qt::CaseInsensitive);
        if (!hasTotal[col]) sum.cells << QString();
        else if (!foreign) sum.cells << amount(totals[col]);
        else sum.cells << (currency ? FormatAmountWithDigits(CurrencySuffix(*currency), true, totals[col].rounded(2), false) : QString());
        if (label == col - 1 && !hasTotal[col]) label = col;
    }
    const QString caption = QStringLiteral("Összesen:");
    if (label >= 0) sum.cells[label] = caption;
    else if (!sum.cells.isEmpty()) sum.cells[0] = sum.cells[0].isEmpty() ? caption : caption + u' ' + sum.cells[0];
    else sum.cells << caption;
    block.lines << sum;
    return block;
}

TLetterBlock interestBlock(const TLetterSource &source, int row)
{
    TLetterBlock block;
    static const int widths[7] = {75, 75, 130, 40, 60, 80, 10};
    static const int aligns[7] = {TListaOszlop::AlignLeft,  TListaOszlop::AlignRight, TListaOszlop::AlignLeft,
                                  TListaOszlop::AlignRight, TListaOszlop::AlignRight, TListaOszlop::AlignRight,
                                  TListaOszlop::AlignLeft};
    for (int i = 0; i < 7; ++i) block.columns.append({double(widths[i]), aligns[i]});
    block.rightInset = 10;
    TLetterLine title;
    title.title = true;
    title.cells = QStringList{QStringLiteral("Bizonylat"), QStringLiteral("Összeg"), QStringLiteral("Késés"), QString(),
                              QStringLiteral("Kamat%"), QStringLiteral("Kamat összeg"), QString()};
    block.lines << title;
    Money total;
    for (const TLateItem &item : LateItemsOf(*source.table, row)) {
        if (!ItemIsLate(item, source.settings)) continue;
        for (const TInterestLine &p : ComputeItemInterest(item, source.rates, source.settings, &total)) {
            TLetterLine line;
            line.cells = QStringList{p.voucher, amount(p.base), DottedDate(p.from) + QStringLiteral(" - ") + DottedDate(p.to),
                                     QStringLiteral("%1 nap").arg(p.days), RateText(p.rate), amount(p.interest),
                                     p.outstanding ? QStringLiteral("H") : QString()};
            block.lines << line;
        }
    }
    block.lines << TLetterLine{};
    TLetterLine sum;
    // The total is the exact sum of the periods' interest, rounded once: not the sum of the
    // rounded lines.
    sum.cells = QStringList{QString(), QString(), QString(), QString(), QStringLiteral("Összesen:"), amount(total)};
    block.lines << sum;
    block.totalInterest = total;
    return block;
}

// The data block in place of the selection, one paragraph a line, in the selection's font.
void insertBlock(QTextCursor &c, const TLetterBlock &block)
{
    const QTextCharFormat base = c.charFormat();
    c.removeSelectedText();
    if (!block.plain.isNull() || block.lines.isEmpty()) {
        c.insertText(block.plain, base);
        return;
    }
    const QList<QTextOption::Tab> tabs = LetterTabStops(block, base.font());
    bool first = c.atBlockStart();
    for (const TLetterLine &line : block.lines) {
        if (!first) c.insertBlock();
        first = false;
        QTextBlockFormat bf = c.blockFormat();
        bf.setAlignment(Qt::AlignLeft);
        bf.setTabPositions(tabs);
        c.setBlockFormat(bf);
        QTextCharFormat cf = base;
        if (line.title) {
            cf.setFontWeight(QFont::Bold);
            cf.setFontUnderline(true);
        }
        QString t;
        for (int i = 0; i < line.cells.size(); ++i) {
            if (i > 0 || line.leadingTab) t += u'\t';
            t += line.cells[i];
        }
        if (!t.isEmpty()) c.insertText(t, cf);
    }
    if (!c.atBlockEnd()) c.insertBlock();
}

void replaceAll(QTextDocument &doc, const QString &placeholder, const QString &value)
{
    QTextCursor c(&doc);
    for (;;) {
        c = doc.find(placeholder, c);
        if (c.isNull()) break;
        const QTextCharFormat f = c.charFormat();
        c.insertText(value, f);
    }
}

bool hasAddress(TTolvarMemoryDataTable &t)
{
    return !text(t, QStringLiteral("SZEKVAROS")).trimmed().isEmpty() && !text(t, QStringLiteral("SZEKCIM")).trimmed().isEmpty();
}

} // namespace

QString LetterTemplatePattern(int kind)
{
    return kind == LetterLateInterest ? QStringLiteral("keskam*.rtf") : QStringLiteral("ekfelsz*.rtf");
}

QStringList LetterTemplateNames(const QString &folder, int kind)
{
    return QDir(folder).entryList({LetterTemplatePattern(kind)}, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

QString LetterTemplatePath(const QString &folder, const QString &name)
{
    return TSavedLists::ListFilePath(folder, name);
}

QString LetterTemplatesFolder()
{
    return DataRootPath() + progfiles::LetterTemplatesFolder;
}

const QStringList &LetterPlaceholders()
{
    static const QStringList names{QStringLiteral("#nev#"),   QStringLiteral("#irszam#"), QStringLiteral("#telepul#"),
                                   QStringLiteral("#cim#"),   QStringLiteral("#datum#"),  DataPlaceholder};
    return names;
}

QStringList UnknownPlaceholders(const QString &text)
{
    static const QRegularExpression mark(QStringLiteral("#[\\p{L}\\p{N}_]{1,40}#"));
    QStringList unknown;
    for (auto it = mark.globalMatch(text); it.hasNext();) {
        const QString m = it.next().captured(0);
        if (!LetterPlaceholders().contains(m.toLower()) && !unknown.contains(m)) unknown << m;
    }
    return unknown;
}

QVector<TLateItem> LateItemsOf(TTolvarMemoryDataTable &table, int row)
{
    QVector<TLateItem> out;
    table.SetRecNo(row);
    TTolvarMemoryDataTable *items = table.DetailTableByName(ItemsField);
    for (int i = 0; items && i < items->RowCount(); ++i) {
        items->SetRecNo(i);
        if (!shown(*items)) continue;
        TLateItem item;
        item.voucher = text(*items, QStringLiteral("BIZONYSZAM"));
        item.due = date(*items, QStringLiteral("FIZETHATAR"));
        item.settled = date(*items, QStringLiteral("KIEGYDATUM"));
        item.amount = money(*items, QStringLiteral("HUFT"));
        TTolvarMemoryDataTable *settlements = items->DetailTableByName(SettlementsField);
        for (int s = 0; settlements && s < settlements->RowCount(); ++s) {
            settlements->SetRecNo(s);
            item.settlements.append({date(*settlements, QStringLiteral("KIEGYDATUM")),
                                     money(*settlements, QStringLiteral("HUFK")), money(*settlements, QStringLiteral("HUFE"))});
        }
        out << item;
    }
    return out;
}

QVector<int> LetterPartnerRows(const TLetterSource &source)
{
    QVector<int> rows;
    if (!source.table) return rows;
    for (int row = 0; row < source.table->RowCount(); ++row) {
        source.table->SetRecNo(row);
        if (!shown(*source.table)) continue;
        if (source.kind == LetterLateInterest) {
            bool late = false;
            for (const TLateItem &item : LateItemsOf(*source.table, row))
                if ((late = ItemIsLate(item, source.settings))) break;
            if (!late) continue;
        }
        rows << row;
    }
    return rows;
}

TLetterBlock LetterDataBlock(const TLetterSource &source, int row)
{
    return source.kind == LetterLateInterest ? interestBlock(source, row) : balanceBlock(source, row);
}

QList<QTextOption::Tab> LetterTabStops(const TLetterBlock &block, const QFont &font)
{
    // Measured on a 96 dpi device, the unit of tab positions.
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(3780);
    device.setDotsPerMeterY(3780);
    QFont bold = font;
    bold.setBold(true);
    bold.setUnderline(true);
    const QFontMetricsF regular(font, &device), titles(bold, &device);
    QVector<double> widths;
    for (const TLetterColumn &c : block.columns) widths << c.width;
    for (const TLetterLine &line : block.lines)
        for (int i = 0; i < line.cells.size() && i < widths.size(); ++i) {
            const double text = (line.title ? titles : regular).horizontalAdvance(line.cells[i]);
            widths[i] = qMax(widths[i], std::ceil(text) + 8);
        }
    QList<QTextOption::Tab> tabs;
    double before = 0;
    for (int i = 0; i < block.columns.size(); ++i) {
        switch (block.columns[i].align) {
        case TListaOszlop::AlignRight:
            tabs.append(QTextOption::Tab(before + widths[i] - block.rightInset, QTextOption::RightTab));
            break;
        case TListaOszlop::AlignCenter:
            tabs.append(QTextOption::Tab(before + widths[i] / 2, QTextOption::CenterTab));
            break;
        default:
            tabs.append(QTextOption::Tab(i == 0 ? 5 : before, QTextOption::LeftTab));
            break;
        }
        before += widths[i];
    }
    return tabs;
}

bool LoadLetterTemplate(const QString &path, QTextDocument &doc, QString *error)
{
    QString why;
    if (!LoadTextDocument(path, &doc, &why)) {
        if (error) *error = QStringLiteral("A levélsablon nem olvasható: %1").arg(why);
        return false;
    }
    const QStringList unknown = UnknownPlaceholders(doc.toPlainText());
    if (!unknown.isEmpty()) {
        if (error)
            *error = QStringLiteral("A levélsablon ismeretlen helyettesítő jelet tartalmaz: %1\n"
                                    "Használható jelek: %2")
                         .arg(unknown.join(QStringLiteral(", ")), LetterPlaceholders().join(QStringLiteral(", ")));
        return false;
    }
    return true;
}

TLetter BuildLetter(const TLetterSource &source, const QTextDocument &templ, int row)
{
    TLetter letter;
    letter.row = row;
    TTolvarMemoryDataTable &table = *source.table;
    if (row < 0 || row >= table.RowCount()) {
        letter.partner = QStringLiteral("%1. partnersor").arg(row + 1);
        letter.error = QStringLiteral("nincs ilyen partnersor");
        return letter;
    }
    table.SetRecNo(row);
    letter.partner = text(table, QStringLiteral("PARTNERNEV")).trimmed();
    // A row without a name is named by its code; the items booked without a partner have
    // neither, and nobody to write to.
    if (letter.partner.isEmpty()) letter.partner = text(table, QStringLiteral("PARTNERKOD")).trimmed();
    if (letter.partner.isEmpty()) {
        letter.partner = QStringLiteral("Partner nélküli tételek");
        letter.error = QStringLiteral("a tételeknek nincs partnere, levél nem készült");
        return letter;
    }
    if (!hasAddress(table)) {
        letter.error = QStringLiteral("a partnernek nincs megadva a székhelye címe, levél nem készült");
        return letter;
    }
    const QString values[] = {text(table, QStringLiteral("PARTNERNEV")), text(table, QStringLiteral("SZEKIRSZ")),
                              text(table, QStringLiteral("SZEKVAROS")), text(table, QStringLiteral("SZEKCIM")),
                              DateToDottedText(source.today.isValid() ? source.today : QDate::currentDate())};
    const TLetterBlock block = LetterDataBlock(source, row);
    auto doc = std::shared_ptr<QTextDocument>(templ.clone());
    for (int i = 0; i < 5; ++i) replaceAll(*doc, LetterPlaceholders().at(i), values[i]);
    QTextCursor c = doc->find(DataPlaceholder);
    if (!c.isNull()) insertBlock(c, block);
    letter.document = doc;
    return letter;
}

int RunLetterSteps(const QString &what, int count, const std::function<bool(int)> &each)
{
    ProgressCancelFlag() = false;
    int stoppedAt = -1;
    for (int i = 0; i < count; ++i) {
        // Shown again before each letter: a long letter's own printing shows the window for its
        // pages and closes it.
        ShowProgress(QStringLiteral("%1\n%2 / %3").arg(what).arg(i + 1).arg(count), QStringLiteral("Levelek"),
                     {.showBar = true});
        ProgressForm()->ProgressBar.setMaximum(count);
        ProgressForm()->ProgressBar.setPosition(i);
        if (ProgressCancelled()) {
            stoppedAt = i;
            break;
        }
        if (!each(i)) break;
    }
    CloseProgress();
    return stoppedAt;
}

bool BuildLetters(const TLetterSource &source, const QString &templatePath, const QVector<int> &rows,
                  QVector<TLetter> &letters, QString *error)
{
    letters.clear();
    QTextDocument templ;
    if (!LoadLetterTemplate(templatePath, templ, error)) return false;
    QVector<TLetter> made;
    const int stopped = RunLetterSteps(QStringLiteral("Levelek összeállítása..."), int(rows.size()), [&](int i) {
        made << BuildLetter(source, templ, rows[i]);
        return true;
    });
    if (stopped >= 0) {
        if (error)
            *error = QStringLiteral("A levelek összeállítása megszakítva (%1 / %2 levél után), levél nem készült.")
                         .arg(stopped)
                         .arg(rows.size());
        return false;
    }
    letters = made;
    return true;
}

bool AppendLetterPages(TDocumentPages &pages, const QVector<TLetter> &letters, const std::function<bool()> &stop)
{
    // Letters print with margins of 1.5 cm left and right, 2 cm top and bottom.
    const TRichTextMargins margins{150, 200, 150, 200};
    for (const TLetter &l : letters)
        if (l.document && AppendRichTextPages(pages, *l.document, margins, plA4, stop) < 0) return false;
    return true;
}

QString LetterFileName(const QString &partner, int row)
{
    QString name;
    for (const QChar c : partner.trimmed().left(60))
        name += c.isLetterOrNumber() || c == u' ' || c == u'-' || c == u'.' ? c : QChar(u'_');
    name = name.trimmed();
    if (name.isEmpty()) name = QStringLiteral("partner");
    return QStringLiteral("%1_%2.pdf").arg(row + 1, 3, 10, QLatin1Char('0')).arg(name);
}

static QString LettersStoppedText(const QString &partner, int unwritten)
{
    return QStringLiteral("%1: a mentés megszakítva, ez és a további levelek nem készültek el (%2 levél)").arg(partner).arg(unwritten);
}

QStringList WriteLetterPdfs(const QVector<TLetter> &letters, const QString &folder, QStringList *failures)
{
    QStringList written;
    mv::makeFolderPath(folder, nullptr);
    QVector<const TLetter *> made;
    for (const TLetter &l : letters)
        if (l.document) made << &l;
    bool stoppedWithin = false;
    const int stopped = RunLetterSteps(QStringLiteral("Levelek mentése..."), int(made.size()), [&](int i) {
        const TLetter &l = *made[i];
        TDocumentPages pages;
        pages.SetDocumentName(QStringLiteral("Mirovan - Levelek..."));
        // A long letter's layout asks the window too.
        TProgressStopAsk stop;
        const bool laidOut = AppendLetterPages(pages, {l}, [&stop] { return stop(); });
        const QString path = QDir(folder).filePath(LetterFileName(l.partner, l.row));
        QString why;
        const TPrintOutcome outcome = laidOut ? WriteDocumentPdf(pages, path, &why) : TPrintOutcome::Cancelled;
        if (outcome == TPrintOutcome::Printed) {
            written << path;
        } else if (outcome == TPrintOutcome::Cancelled) {
            // Stopped within the letter: its file is not left, and no further letter is written.
            if (failures) *failures << LettersStoppedText(l.partner, int(made.size()) - i);
            stoppedWithin = true;
            return false;
        } else if (failures) {
            *failures << QStringLiteral("%1: %2").arg(l.partner, why.isEmpty() ? QStringLiteral("a PDF nem írható") : why);
        }
        return true;
    });
    if (stopped >= 0 && !stoppedWithin && failures) *failures << LettersStoppedText(made[stopped]->partner, int(made.size()) - stopped);
    return written;
}

} // namespace reports
