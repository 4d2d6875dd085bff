#include "printing/xlsxexport.h"

#include "platform/folderhandle.h"
#include "platform/savefile.h"
#include "printing/xlsxfiles.h"
#include "shell/filehelpers.h"

#include <QDir>
#include <QHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <xlsxwriter.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

enum class Kind { Blank, Text, Number, Date, Formula };

// One cell of the row being written; it reaches the sheet when the row is done.
struct Cell {
    Kind kind = Kind::Blank;
    std::string text;   // text or formula, UTF-8
    double number = 0;
    QDate date;
    TXlsxStyle style = TXlsxStyle::Data;
    TXlsxAlign align = TXlsxAlign::Default;
    int numberFormat = 0;   // index into the workbook's format codes; 0 the general format
    int border = 0;         // 0 none, 1 thin, 2 medium (bottom)
    int mergeTo = -1;       // last column of a merged range that starts here
};

// What went wrong in the workbook library, in the user's words (its own, in English, for the
// failures a user cannot meet: those of the program's calls).
QString libraryErrorText(lxw_error e)
{
    switch (e) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED: return QStringLiteral("nincs elég memória.");
    case LXW_ERROR_CREATING_XLSX_FILE:
        return QStringLiteral("a fájl nem hozható létre (a mappa közben megszűnt, vagy nincs írási jog).");
    case LXW_ERROR_CREATING_TMPFILE: case LXW_ERROR_READING_TMPFILE:
        return QStringLiteral("a munkafájl nem írható vagy nem olvasható (megtelt a lemez?).");
    case LXW_ERROR_ZIP_FILE_OPERATION: case LXW_ERROR_ZIP_PARAMETER_ERROR: case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR: case LXW_ERROR_ZIP_FILE_ADD: case LXW_ERROR_ZIP_CLOSE:
        return QStringLiteral("a tömörített munkafüzet írása nem sikerült (megtelt a lemez?).");
    default: return QString::fromUtf8(lxw_strerror(e));
    }
}

QString moneyFormat(bool fourDecimals, const QString &currency)
{
    QString f = fourDecimals ? QStringLiteral("#,##0.0000") : QStringLiteral("#,##0.00");
    const QString c = currency.trimmed();
    if (!c.isEmpty()) f += QStringLiteral("\" ") + QString(c).remove(u'"') + u'"';
    return f;
}

} // namespace

// The cells are gathered row by row here; everything that reaches the workbook library (the
// finished rows, column widths, margins) is done in order on a writer thread of its own, so
// that formatting a row into the sheet's file goes on while the caller gathers the next rows
// (reading them from a query, for one). A sheet is added, and the workbook closed, once the
// writer has done everything before.
struct TXlsxWorkbook::Impl {
    ~Impl() { stopWriter(); }

    lxw_workbook *book = nullptr;
    lxw_worksheet *sheet = nullptr;
    // The workbook is written by the library, which opens its files by name, in a private folder
    // of the program's (outside the shared data root, only the user may enter it).
    QString privateFolder;
    QString tempName;
    // The private folder and all in it go (the workbook's own temporary files included).
    void dropPrivateFolder()
    {
        if (privateFolder.isEmpty()) return;
        DeleteDirectory(privateFolder, false, false);
        privateFolder.clear();
    }
    // The number format codes are numbered on the caller's side; the writer keeps a copy for
    // the cell formats it makes.
    QStringList codes{QString()};
    QHash<QString, int> codeIndex;
    int row = -1;
    std::vector<std::pair<int, Cell>> cells;   // the row being gathered, by column

    int code(const QString &numberFormat)
    {
        auto it = codeIndex.constFind(numberFormat);
        if (it != codeIndex.constEnd()) return *it;
        codes << numberFormat;
        codeIndex.insert(numberFormat, int(codes.size()) - 1);
        post([this, numberFormat] { writerCodes << numberFormat; });
        return int(codes.size()) - 1;
    }

    int textFormat()
    {
        if (textCode < 0) textCode = code(QStringLiteral("@"));
        return textCode;
    }
    int dateFormat()
    {
        if (dateCode < 0) dateCode = code(QStringLiteral("yyyy.mm.dd."));
        return dateCode;
    }
    // The money format of a currency, looked up once per currency and precision.
    int moneyCode(bool fourDecimals, const QString &currency)
    {
        if (currency.isEmpty()) {
            int &plain = fourDecimals ? plainMoney4 : plainMoney2;
            if (plain < 0) plain = code(moneyFormat(fourDecimals, currency));
            return plain;
        }
        const QString key = currency + (fourDecimals ? u'4' : u'2');
        auto it = moneyCodes.constFind(key);
        if (it != moneyCodes.constEnd()) return *it;
        const int c = code(moneyFormat(fourDecimals, currency));
        moneyCodes.insert(key, c);
        return c;
    }
    int textCode = -1, dateCode = -1, plainMoney2 = -1, plainMoney4 = -1;
    QHash<QString, int> moneyCodes;

    // A gathered row waiting to be handed to the writer.
    struct FinishedRow {
        lxw_worksheet *sheet;
        int row;
        bool titleSerif;
        std::vector<std::pair<int, Cell>> cells;
    };
    // Finished rows go to the writer in runs: one hand-over (a job, a lock) per run instead of
    // per row. A run the writer is done with comes back (`spareRuns`) and is filled again, its
    // rows' cell lists and all: gathering a row allocates nothing once the first runs are made.
    static constexpr size_t RowsPerJob = 64;
    static constexpr size_t RowCells = 8;
    using Run = std::vector<FinishedRow>;
    Run finished;
    size_t finishedCount = 0;   // the rows of `finished` in use; the others are spare
    std::vector<Run> spareRuns;

    // The gathered row is finished; the run of finished rows goes to the writer when full.
    void flush(bool titleSerif)
    {
        if (!sheet || row < 0 || cells.empty()) return;
        if (finishedCount == finished.size()) finished.emplace_back();
        FinishedRow &f = finished[finishedCount++];
        f.sheet = sheet;
        f.row = row;
        f.titleSerif = titleSerif;
        // The row's cells go with the run; the spare row's list is the next row's (a new one
        // gets room for a row's cells at once, not growing cell by cell).
        f.cells.swap(cells);
        cells.clear();
        if (cells.capacity() < RowCells) cells.reserve(RowCells);
        if (finishedCount >= RowsPerJob) handOver();
    }

    // Hands the finished rows to the writer.
    void handOver()
    {
        if (finishedCount == 0) return;
        Run run;
        run.swap(finished);   // `finished` is empty until a spare run is taken
        const size_t count = std::exchange(finishedCount, 0);
        enqueue([this, run = std::move(run), count]() mutable {
            for (size_t i = 0; i < count; ++i) writeRow(run[i].sheet, run[i].row, run[i].cells, run[i].titleSerif);
            std::lock_guard<std::mutex> guard(lock);
            spareRuns.push_back(std::move(run));
        });
    }

    // The cell of the current row; a later row flushes the current one; an earlier row cannot
    // be written any more (null).
    Cell *at(int r, int col, bool titleSerif)
    {
        if (!sheet || r < 0 || col < 0 || r < row || stopped) return nullptr;
        if (r > row) {
            if (asked()) return nullptr;
            flush(titleSerif);
            row = r;
        }
        for (auto &[c, cell] : cells)
            if (c == col) return &cell;
        cells.emplace_back(col, Cell());
        return &cells.back().second;
    }

    // ---- The writer's side ----

    // Cell formats are made once per look and reused.
    std::unordered_map<quint64, lxw_format *> formats;
    QStringList writerCodes{QString()};
    bool failed = false;
    QString error;

    // The last look of each column: a column's cells mostly share theirs.
    struct LastLook {
        quint64 key = ~quint64(0);
        lxw_format *format = nullptr;
    };
    std::vector<LastLook> lastLooks;

    lxw_format *format(const Cell &c, int col, bool titleSerif)
    {
        const bool merged = c.mergeTo >= 0;
        const quint64 key = quint64(c.style) | quint64(c.align) << 4 | quint64(c.border) << 8 | quint64(titleSerif) << 10
                            | quint64(merged) << 11 | quint64(c.numberFormat) << 12;
        if (size_t(col) >= lastLooks.size()) lastLooks.resize(size_t(col) + 1);
        LastLook &last = lastLooks[size_t(col)];
        if (last.key == key) return last.format;
        last.key = key;
        last.format = lookFormat(c, key, titleSerif);
        return last.format;
    }

    lxw_format *lookFormat(const Cell &c, quint64 key, bool titleSerif)
    {
        auto it = formats.find(key);
        if (it != formats.end()) return it->second;
        lxw_format *f = workbook_add_format(book);
        const bool title = c.style == TXlsxStyle::Title || c.style == TXlsxStyle::Subtitle;
        format_set_font_name(f, title && titleSerif ? "Times New Roman" : "Arial");
        format_set_font_size(f, c.style == TXlsxStyle::Title ? 14 : c.style == TXlsxStyle::Subtitle ? 12 : 10);
        if (c.style != TXlsxStyle::Data) format_set_bold(f);
        if (c.style == TXlsxStyle::Total) format_set_font_color(f, 0x0000FF);
        if (c.numberFormat > 0) format_set_num_format(f, writerCodes[c.numberFormat].toUtf8().constData());
        switch (title ? TXlsxAlign::Center : c.align) {
        case TXlsxAlign::Left: format_set_align(f, LXW_ALIGN_LEFT); break;
        case TXlsxAlign::Right: format_set_align(f, LXW_ALIGN_RIGHT); break;
        case TXlsxAlign::Center: format_set_align(f, LXW_ALIGN_CENTER); break;
        case TXlsxAlign::Default: break;
        }
        if (c.border) format_set_bottom(f, c.border == 2 ? LXW_BORDER_MEDIUM : LXW_BORDER_THIN);
        formats.emplace(key, f);
        return f;
    }

    void check(lxw_error e)
    {
        if (e != LXW_NO_ERROR && !failed) {
            failed = true;
            error = libraryErrorText(e);
        }
    }

    // A text as UTF-8 (made on the caller's side, so the writer only writes it).
    static std::string utf8Of(const QString &text)
    {
        std::string utf8;
        utf8.reserve(size_t(text.size()));
        const char16_t *p = reinterpret_cast<const char16_t *>(text.utf16()), *end = p + text.size();
        for (; p < end; ++p) {
            char32_t u = *p;
            if (u < 0x80) {
                utf8 += char(u);
                continue;
            }
            if (QChar::isHighSurrogate(u) && p + 1 < end && QChar::isLowSurrogate(p[1])) u = QChar::surrogateToUcs4(u, *++p);
            else if (QChar::isSurrogate(u)) u = 0xFFFD;   // a lone half: the replacement character
            else if (u == 0xFFFE || u == 0xFFFF) u = 0xFFFD;   // not a character: no XML reader takes it
            if (u < 0x800) {
                utf8 += char(0xC0 | (u >> 6));
            } else if (u < 0x10000) {
                utf8 += char(0xE0 | (u >> 12));
                utf8 += char(0x80 | ((u >> 6) & 0x3F));
            } else {
                utf8 += char(0xF0 | (u >> 18));
                utf8 += char(0x80 | ((u >> 12) & 0x3F));
                utf8 += char(0x80 | ((u >> 6) & 0x3F));
            }
            utf8 += char(0x80 | (u & 0x3F));
        }
        return utf8;
    }

    // A text cell's UTF-8. A text that looks like the file's own escape of a character
    // ("_x0041_" for "A") would be read back as that character: its underscore is escaped in
    // turn, so it reads back as typed. Most texts hold no underscore and go as they are.
    static std::string cellText(const QString &text)
    {
        if (!text.contains(u'_')) return utf8Of(text);
        static const QRegularExpression lookalike(QStringLiteral("_(?=[xX][0-9A-Fa-f]{4}_)"));
        return utf8Of(QString(text).replace(lookalike, QStringLiteral("_x005F_")));
    }

    void writeRow(lxw_worksheet *target, int rowNumber, const std::vector<std::pair<int, Cell>> &done, bool titleSerif)
    {
        const lxw_row_t r = lxw_row_t(rowNumber);
        for (const auto &[col, c] : done) {
            lxw_format *f = format(c, col, titleSerif);
            const lxw_col_t k = lxw_col_t(col);
            if (c.mergeTo > col) {
                check(worksheet_merge_range(target, r, k, r, lxw_col_t(c.mergeTo), c.text.c_str(), f));
                continue;
            }
            switch (c.kind) {
            case Kind::Blank: check(worksheet_write_blank(target, r, k, f)); break;
            case Kind::Text: check(worksheet_write_string(target, r, k, c.text.c_str(), f)); break;
            case Kind::Number: check(worksheet_write_number(target, r, k, c.number, f)); break;
            case Kind::Date: {
                lxw_datetime dt{c.date.year(), c.date.month(), c.date.day(), 0, 0, 0};
                check(worksheet_write_datetime(target, r, k, &dt, f));
                break;
            }
            case Kind::Formula:
                check(worksheet_write_formula_num(target, r, k, c.text.c_str(), f, c.number));
                break;
            }
        }
    }

    // ---- The hand-over ----

    // Jobs waiting for the writer; the caller waits while too many do (the rows in them are
    // the memory the workbook holds: at most about 4096 rows).
    static constexpr size_t MaxWaiting = 4096 / RowsPerJob;
    std::mutex lock;
    std::condition_variable jobsReady, roomFreed, writerIdle;
    std::vector<std::function<void()>> waiting;
    bool writing = false, stopping = false;
    std::atomic<bool> dropping{false};   // an abandoned book: the jobs still waiting are dropped
    std::thread writer;

    // The user's stop, asked at every row finished and while the book is written.
    std::function<bool()> ask;
    bool stopped = false;
    bool asked()
    {
        if (!stopped && ask && ask()) stopped = true;
        return stopped;
    }

    // Queues a job for the writer after the rows finished before it.
    void post(std::function<void()> job)
    {
        handOver();
        enqueue(std::move(job));
    }

    void enqueue(std::function<void()> job)
    {
        std::unique_lock<std::mutex> guard(lock);
        if (!writer.joinable()) writer = std::thread([this] { writerLoop(); });
        roomFreed.wait(guard, [this] { return waiting.size() < MaxWaiting; });
        waiting.push_back(std::move(job));
        if (waiting.size() == 1) jobsReady.notify_one();
        // The run handed over last left `finished` empty: a run the writer is done with
        // takes its place.
        if (finished.empty() && !spareRuns.empty()) {
            finished = std::move(spareRuns.back());
            spareRuns.pop_back();
        }
    }

    void writerLoop()
    {
        std::vector<std::function<void()>> batch;
        std::unique_lock<std::mutex> guard(lock);
        for (;;) {
            jobsReady.wait(guard, [this] { return !waiting.empty() || stopping; });
            if (waiting.empty()) return;
            batch.swap(waiting);
            writing = true;
            guard.unlock();
            roomFreed.notify_all();
            for (auto &job : batch) {
                if (dropping) break;
                job();
            }
            batch.clear();
            guard.lock();
            writing = false;
            if (waiting.empty()) writerIdle.notify_all();
        }
    }

    // Waits until the writer has done every job posted and every row finished so far; with the
    // user's stop, asking it every few milliseconds meanwhile (false once it says stop).
    bool drain()
    {
        handOver();
        std::unique_lock<std::mutex> guard(lock);
        const auto idle = [this] { return waiting.empty() && !writing; };
        if (!ask) {
            writerIdle.wait(guard, idle);
            return true;
        }
        while (!writerIdle.wait_for(guard, std::chrono::milliseconds(AskEveryMs), idle)) {
            guard.unlock();
            if (asked()) return false;
            guard.lock();
        }
        return true;
    }
    static constexpr int AskEveryMs = 20;

    // Ends the writer at once: the jobs still waiting are dropped.
    void dropWriter()
    {
        dropping = true;
        {
            std::lock_guard<std::mutex> guard(lock);
            waiting.clear();
        }
        roomFreed.notify_all();
        stopWriter();
    }

    void stopWriter()
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            if (!writer.joinable()) return;
            stopping = true;
        }
        jobsReady.notify_one();
        writer.join();
        stopping = false;
    }
};

TXlsxWorkbook::TXlsxWorkbook(const QString &fileName) : d(std::make_unique<Impl>()), m_target(fileName)
{
    const QFileInfo target(fileName);
    // The target's folder, reached as the final save will reach it: a link on the way is
    // refused before the work.
    mv::FolderHandle folder;
    if (!target.absoluteDir().exists()) {
        m_error = QStringLiteral("A mappa nem létezik: %1").arg(QDir::toNativeSeparators(target.absolutePath()));
        return;
    }
    if (!folder.open(target.absolutePath(), false, &m_error)) return;
    d->privateFolder = CreateTempSubfolder();
    if (d->privateFolder.isEmpty()) {
        m_error = QStringLiteral("A munkafüzet átmeneti mappája nem hozható létre.");
        return;
    }
    d->tempName = d->privateFolder + QStringLiteral("munkafuzet.xlsx");
    QString why;
    d->book = NewPrivateWorkbook(d->privateFolder, QStringLiteral("munkafuzet.xlsx"), &why);
    if (!d->book) {
        d->dropPrivateFolder();
        m_error = QStringLiteral("A munkafüzet nem hozható létre: %1 (%2)").arg(QDir::toNativeSeparators(fileName), why);
    }
}

TXlsxWorkbook::~TXlsxWorkbook() { Discard(); }

bool TXlsxWorkbook::IsOpen() const { return d->book != nullptr; }

bool TXlsxWorkbook::AddSheet(const QString &name)
{
    if (!d->book || d->stopped) return false;
    d->flush(TitleSerif);
    if (!d->drain()) return false;
    QString n = name.trimmed();
    for (const QChar c : {u'[', u']', u':', u'*', u'?', u'/', u'\\'}) n.replace(c, u'_');
    n = n.left(31);
    if (n.isEmpty()) n = QStringLiteral("Munka%1").arg(m_sheetCount + 1);
    // Excel refuses two sheets of one name: a number keeps them apart.
    QByteArray utf8 = n.toUtf8();
    for (int i = 2; workbook_get_worksheet_by_name(d->book, utf8.constData()); ++i)
        utf8 = (n.left(27) + QStringLiteral(" (%1)").arg(i)).toUtf8();
    lxw_worksheet *sheet = workbook_add_worksheet(d->book, utf8.constData());
    if (!sheet) return false;
    d->sheet = sheet;
    d->row = -1;
    ++m_sheetCount;
    return true;
}

bool TXlsxWorkbook::fits(int row, int col, const QString *text)
{
    if (!m_overflow.isEmpty()) return false;
    if (row >= MaxRows)
        m_overflow = QStringLiteral("A lista nem fér el egy Excel-munkalapon: egy munkalap legfeljebb 1 048 576 sort tarthat. "
                                    "Szűkítse a listát.");
    else if (col >= MaxColumns)
        m_overflow = QStringLiteral("A lista nem fér el egy Excel-munkalapon: egy munkalap legfeljebb 16 384 oszlopot tarthat.");
    else if (text && text->size() > MaxCellText)
        m_overflow = QStringLiteral("A(z) %1 cella szövege %2 karakter hosszú; egy Excel-cella legfeljebb 32 767 karaktert tarthat.")
                         .arg(CellAddress(row, col))
                         .arg(text->size());
    return m_overflow.isEmpty();
}


void TXlsxWorkbook::SetText(int row, int col, const QString &text, TXlsxStyle style, TXlsxAlign align)
{
    if (!fits(row, col, &text)) return;
    if (Cell *c = d->at(row, col, TitleSerif)) {
        *c = Cell{Kind::Text, Impl::cellText(text), 0, {}, style, align, d->textFormat()};
    }
}

void TXlsxWorkbook::SetInteger(int row, int col, qint64 value, TXlsxStyle style, TXlsxAlign align)
{
    if (!fits(row, col)) return;
    if (Cell *c = d->at(row, col, TitleSerif)) *c = Cell{Kind::Number, {}, double(value), {}, style, align, 0};
}

void TXlsxWorkbook::SetFloat(int row, int col, double value, TXlsxStyle style, TXlsxAlign align)
{
    if (!fits(row, col)) return;
    if (Cell *c = d->at(row, col, TitleSerif)) *c = Cell{Kind::Number, {}, value, {}, style, align, 0};
}

void TXlsxWorkbook::SetMoney(int row, int col, Money value, const QString &currency, TXlsxStyle style, TXlsxAlign align)
{
    if (!fits(row, col)) return;
    // A spreadsheet keeps numbers as binary floating point: the file holds the double nearest
    // to the amount in up to 16 digits (9 999 999 999.9999 as 9999999999.999901), which any
    // reader reads back as that same double, shown exactly in the amount's four decimals.
    if (Cell *c = d->at(row, col, TitleSerif))
        *c = Cell{Kind::Number, {}, double(value.units()) / double(Money::Scale), {}, style, align, d->moneyCode(FourDecimals, currency)};
}

void TXlsxWorkbook::SetDate(int row, int col, const QDate &date, TXlsxStyle style)
{
    if (!date.isValid() || !fits(row, col)) return;
    if (Cell *c = d->at(row, col, TitleSerif)) *c = Cell{Kind::Date, {}, 0, date, style, TXlsxAlign::Default, d->dateFormat()};
}

void TXlsxWorkbook::SetMoneyFormula(int row, int col, const QString &formula, Money result, const QString &currency,
                                    TXlsxStyle style)
{
    if (!fits(row, col)) return;
    if (Cell *c = d->at(row, col, TitleSerif))
        *c = Cell{Kind::Formula, Impl::utf8Of(formula), double(result.units()) / Money::Scale, {}, style, TXlsxAlign::Default,
                  d->moneyCode(FourDecimals, currency)};
}

void TXlsxWorkbook::MergeText(int row, int firstCol, int lastCol, const QString &text, TXlsxStyle style)
{
    if (!fits(row, std::max(firstCol, lastCol), &text)) return;
    if (Cell *c = d->at(row, firstCol, TitleSerif)) {
        *c = Cell{Kind::Text, Impl::cellText(text), 0, {}, style, TXlsxAlign::Default, 0};
        c->mergeTo = lastCol > firstCol ? lastCol : -1;
    }
}

void TXlsxWorkbook::BottomBorder(int row, int firstCol, int lastCol, bool medium)
{
    for (int col = firstCol; col <= lastCol; ++col)
        if (fits(row, col))
            if (Cell *c = d->at(row, col, TitleSerif)) c->border = medium ? 2 : 1;
}

void TXlsxWorkbook::SetColumnWidth(int col, double width)
{
    if (!d->sheet || col < 0 || !fits(0, col)) return;
    Impl *w = d.get();
    d->post([w, sheet = d->sheet, col, width] { w->check(worksheet_set_column(sheet, lxw_col_t(col), lxw_col_t(col), width, nullptr)); });
}

void TXlsxWorkbook::SetMargins(double left, double right)
{
    if (d->sheet) d->post([sheet = d->sheet, left, right] { worksheet_set_margins(sheet, left, right, -1, -1); });
}

namespace {

// The closings of abandoned books, which the library cannot cut short: each goes on in a thread
// of its own while the program carries on, and the program waits for them only at its end.
struct AbandonedClosings {
    std::mutex lock;
    std::vector<std::thread> threads;
    void add(std::thread t)
    {
        std::lock_guard<std::mutex> guard(lock);
        threads.push_back(std::move(t));
    }
    void waitAll()
    {
        std::vector<std::thread> all;
        {
            std::lock_guard<std::mutex> guard(lock);
            all.swap(threads);
        }
        for (std::thread &t : all) t.join();
    }
    ~AbandonedClosings() { waitAll(); }
};

AbandonedClosings &abandonedClosings()
{
    static AbandonedClosings closings;
    return closings;
}

// A closing under way: the library's result, and whether the caller gave it up (its file is
// then removed as soon as the library lets go of it).
struct Closing {
    ~Closing()
    {
        if (descriptor >= 0) ::close(descriptor);
    }
    std::mutex lock;
    std::condition_variable ended;
    bool done = false, abandoned = false;
    lxw_error result = LXW_NO_ERROR;
    QString dir;
    // The save's work file lent to the library, held until the library has let go of it.
    int descriptor = -1;
};

void closeBook(lxw_workbook *book, const std::shared_ptr<Closing> &closing, const std::function<void()> &begins)
{
    if (begins) begins();
    const lxw_error result = workbook_close(book);
    if (closing->descriptor >= 0) ::close(std::exchange(closing->descriptor, -1));
    std::lock_guard<std::mutex> guard(closing->lock);
    closing->result = result;
    closing->done = true;
    if (closing->abandoned) {
        // The book's file lies in its private folder, which goes with all in it.
        if (!closing->dir.isEmpty()) DeleteDirectory(closing->dir, false, false);
    }
    closing->ended.notify_all();
}

} // namespace

void TXlsxWorkbook::SetCancelled(std::function<bool()> cancelled) { d->ask = std::move(cancelled); }

bool TXlsxWorkbook::Stopped() const { return d->stopped; }

void TXlsxWorkbook::WaitForAbandoned() { abandonedClosings().waitAll(); }

std::function<void()> &TXlsxWorkbook::ClosingBegins()
{
    static std::function<void()> hook;
    return hook;
}

bool TXlsxWorkbook::Save()
{
    if (!d->book) {
        if (m_error.isEmpty()) m_error = QStringLiteral("A munkafüzet már le van zárva.");
        return false;
    }
    if (!m_overflow.isEmpty()) {
        Discard();
        m_error = m_overflow;
        return false;
    }
    const auto stopped = [this] {
        Discard();
        m_error = QStringLiteral("A munkafüzet írása megszakítva.");
        return false;
    };
    if (d->asked()) return stopped();
    d->flush(TitleSerif);
    if (m_sheetCount == 0) AddSheet(QString());
    if (!d->drain()) return stopped();
    // The workbook's file is the one save's work file beside the target, made new there through
    // the folder's handle now that the library is about to write it: a link, a pipe or a folder
    // at the target is refused by name before a byte is written. The library writes straight
    // into that open file by its descriptor's name, which leads to nothing else whatever is put
    // at the target meanwhile; nothing is copied.
    auto out = std::make_unique<mv::SaveFile>(m_target);
    out->setMode(mv::newFileMode());
    if (!out->open(QIODevice::WriteOnly)) {
        Discard();
        m_error = QStringLiteral("Az Excel-állomány nem menthető ide: %1 (%2)").arg(QDir::toNativeSeparators(m_target), out->errorString());
        return false;
    }
    auto closing = std::make_shared<Closing>();
    closing->dir = d->privateFolder;
    QByteArray lentName;
    closing->descriptor = out->lendDescriptor(&lentName);
    d->stopWriter();
    lxw_workbook *book = std::exchange(d->book, nullptr);
    d->sheet = nullptr;
    // Where the system lends no descriptor by name, the book is written in the private folder
    // and copied in below.
    if (closing->descriptor >= 0) AimWorkbookAt(book, lentName);
    else out.reset();
    lxw_error closed = LXW_NO_ERROR;
    if (!d->ask) {
        closeBook(book, closing, std::function<void()>());
        closed = closing->result;
    } else {
        // The library writes the file in one call that takes seconds for a large book: it runs
        // beside, and the stop is asked meanwhile. Stopped, the work file is dropped now; what
        // the library still writes goes into it under no name, and the private folder goes when
        // the library has let go of it.
        std::thread closer(closeBook, book, closing, ClosingBegins());
        std::unique_lock<std::mutex> guard(closing->lock);
        while (!closing->ended.wait_for(guard, std::chrono::milliseconds(Impl::AskEveryMs), [&] { return closing->done; })) {
            guard.unlock();
            const bool stop = d->asked();
            guard.lock();
            if (stop && !closing->done) {
                closing->abandoned = true;
                guard.unlock();
                // The closer removes the private folder when the library lets go of it.
                d->privateFolder.clear();
                abandonedClosings().add(std::move(closer));
                m_error = QStringLiteral("A munkafüzet írása megszakítva.");
                return false;
            }
        }
        closed = closing->result;
        guard.unlock();
        closer.join();
    }
    if (d->failed || closed != LXW_NO_ERROR) {
        m_error = QStringLiteral("Az Excel-állomány írása nem sikerült: %1").arg(d->failed ? d->error : libraryErrorText(closed));
        d->dropPrivateFolder();
        return false;
    }
    // Taken in by the one save: synced, and given the target's name in one step (readers see
    // the old file or the whole new one), with the permissions any new file of the program
    // gets. Written in the private folder, the book is first copied beside the target.
    QString why;
    bool saved = false;
    if (out) {
        saved = out->commit();
        if (!saved)
            why = out->error() == QFileDevice::RenameError
                      ? out->errorString()
                      : QStringLiteral("A(z) %1 nem írható: %2").arg(QDir::toNativeSeparators(m_target), out->errorString());
    } else {
        saved = mv::bringInFile(d->tempName, m_target, mv::newFileMode(), &why);
    }
    out.reset();
    d->dropPrivateFolder();
    if (!saved) {
        m_error = QStringLiteral("Az Excel-állomány nem menthető ide: %1 (%2)").arg(QDir::toNativeSeparators(m_target), why);
        return false;
    }
    return true;
}

void TXlsxWorkbook::Discard()
{
    if (d->book) {
        // libxlsxwriter has no way to drop a workbook: it must be closed to free it. The rows
        // still waiting are dropped, and the book is closed into the null device beside the
        // caller (a large book takes seconds), so no file of it is ever made.
        d->dropWriter();
        lxw_workbook *book = std::exchange(d->book, nullptr);
        d->sheet = nullptr;
        AimWorkbookAtNothing(book);
        auto closing = std::make_shared<Closing>();
        closing->abandoned = true;
        closing->dir = d->privateFolder;
        d->privateFolder.clear();
        abandonedClosings().add(std::thread(closeBook, book, closing, std::function<void()>()));
    }
    d->dropPrivateFolder();
}

QString TXlsxWorkbook::CellAddress(int row, int col)
{
    QString letters;
    for (int n = col + 1; n > 0; n = (n - 1) / 26) letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters + QString::number(row + 1);
}

QString TXlsxWorkbook::RangeAddress(int firstRow, int firstCol, int lastRow, int lastCol)
{
    return CellAddress(firstRow, firstCol) + u':' + CellAddress(lastRow, lastCol);
}
