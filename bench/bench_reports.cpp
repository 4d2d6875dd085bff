// Figures of the lists, one a line as "name value unit", each beside the same output made by
// the bare library underneath and the ratio. One section per figure; each builds the data it
// measures in a company of its own.
//
// Journal list:
//   journal_pages_per_s        the journal list of N posting lines (collected and printed)
//                              and written as one PDF file, pages per second
//   bare_journal_pages_per_s   the same number of pages with the same number of text lines
//                              drawn with bare QPainter calls into a PDF file
//   journal_ratio              the first over the second
//   journal_collect_ms         the collection of the journal's table alone (before the run)
//   journal_list_ms, journal_pdf_ms   the time of the list (collection and printing) and of
//                              writing its PDF file, within the first figure
//   journal_cpu_pages_per_s, bare_journal_cpu_pages_per_s, journal_cpu_ratio   the same two
//                              figures and their ratio over the processor time the thread spent,
//                              steadier than the clock on a loaded machine
//   journal_list_again_ms      the list made once more as the first time (the caches warm)
//   journal_list_asking_ms     then the same list with the progress window up (its state, no
//                              window drawn): every line read and printed asks whether Esc was
//                              pressed, as a run from the menu does
//   journal_asking_ratio       the second over the first: what asking at every line costs
//   journal_list_again_cpu_ms, journal_list_asking_cpu_ms, journal_asking_cpu_ratio   the same
//                              over the processor time, steadier on a loaded machine
//
// Trial balance:
//   trial_balance_1m_ms        a year's trial balance over ten times the journal's lines
//                              (1,000,000 by default): from the filter's OK to the first preview
//                              page (the parameters, the one walk over the lines, both passes)
//   bare_trial_balance_ms      the debit and credit totals per account and month over the same
//                              lines as one SQLite aggregate per side (C API)
//   trial_balance_ratio        the first over the second
//
// Excel export:
//   xlsx_rows_per_s            the ledger card of the journal's lines written from its query as
//                              an .xlsx workbook, posting lines per second
//   xlsx_sheet_rows            the card lines the workbook holds: every posting line stands on
//                              the card of its debit and of its credit account, so twice the lines
//   bare_xlsx_rows_per_s       the same card lines (the default columns' eight cells with the
//                              same values, read from the card's query beforehand, in the
//                              export's cell formats) written with bare libxlsxwriter calls, in
//                              posting lines per second; the file is not synced
//   bare_xlsx_synced_rows_per_s   the same with the bare file synced to the disk after its close
//                              (as the export's save syncs its file before it takes its name)
//   xlsx_ratio                 the first over the synced bare figure, like with like (both files
//                              on the disk): the middle of three, each of an export and the bare
//                              writing run right after it (xlsx_ratio_runs)
//   xlsx_ratio_unsynced_bare   the first over the bare figure without the sync (the middle of
//                              three, xlsx_ratio_unsynced_bare_runs)
//   xlsx_export_ms             the time of the first figure (the middle of the three)
//   xlsx_cpu_ms, bare_xlsx_cpu_ms, xlsx_cpu_ratio   the processor time of the export (every
//                              thread of it: the card's query, the rows handed over, the writing)
//                              and of the bare writing, and the second over the first, steadier
//                              than the clock on a loaded machine; it is the clock's ratio there
//                              when the process gets one processor's share, whatever its threads
//   bare_xlsx_sync_ms          what the bare file's sync took (the middle of the three)
//   xlsx_rss_before_mb, xlsx_peak_rss_mb, xlsx_peak_rss_growth_mb   the process's resident
//                              memory before one more export and its peak during it, and the
//                              difference: what the export holds beside the data, which stays
//                              the same for a larger card (the rows are written as they are read)
//   xlsx_collect_ms, xlsx_collected_export_ms   the card collected into its table first, and
//                              that table written as the same workbook: the way before the
//                              card's lines went from the query into the sheet
//   bare_ledger_query_ms       the ledger card's own query over the same lines as the export
//                              runs it (the values its columns show), stepped with the bare
//                              SQLite C API and every column read: what the export cannot go
//                              below with that query
//   bare_ledger_query_rows     the rows that query gives
//   xlsx_query_share           the query's time over the export's
//
// Voucher list:
//   voucher_list_1k_ms, voucher_list_10k_ms, voucher_list_30k_ms   the voucher list (kind 6) of
//                              1,000, 10,000 and 30,000 vouchers of two lines each, from its
//                              queries to the finished pages (both passes); linear: each figure
//                              near its size ratio times the one before
//   bare_voucher_list_<n>k_ms  the list's two statements stepped through with the C API
//   voucher_list_<n>k_ratio    the first over the second
//   voucher_list_<n>k_first_row_ms, bare_voucher_list_<n>k_first_row_ms   the list's main
//                              statement until its first row, through the query layer and with
//                              the C API (also at 140,000 vouchers): what Esc waits for at most
//
// VAT list:
//   vat_list_4k_ms, vat_list_16k_ms   the VAT list of a quarter of 4,000 and 16,000 invoices of
//                              one VAT line each (both passes, from the query to the finished
//                              pages); linear: the second near four times the first
//   bare_vat_list_<n>k_ms      the list's statement stepped through with the C API
//   vat_list_<n>k_ratio        the first over the second
//
// Reconciliation voucher list in its grid (kind 12, from the filter's OK):
//   register_grid_<n>k_first_screen_ms   until the grid stands drawn on its first screen, the
//                              rest not yet read (100,000 vouchers, a third of them with a VAT
//                              line in a currency, ordered by voucher number as by default)
//   register_grid_<n>k_full_ms  until the grid holds every row
//   register_grid_<n>k_first_screen_share   the first over the second
//   register_grid_<n>k_whole_first_ms   the way before: every row read, then the grid shown
//   bare_register_<n>k_first_screen_ms, bare_register_<n>k_full_ms   the same statement
//                              stepped with the C API and every column read, for the first
//                              screen's rows and for all rows
//   register_grid_<n>k_first_screen_ratio, register_grid_<n>k_full_ratio   ours over bare
//
// Arguments: the posting lines of the journal (100000); then "--collect" stops after the
// journal's collection figure (for profiling it alone), or "journal", "trial", "xlsx",
// "vouchers", "vat" or "register" runs that section alone. With MV_BENCH_PAGES=<file> in the environment the journal's page lines
// are written to that file, for telling that a change to the printing left every page as it was,
// and its PDF file is kept beside it (the same name with ".pdf" added).
#include "reports/gridfill.h"
#include "reports/ledgercollection.h"
#include "reports/listengine.h"
#include "reports/listkinds.h"
#include "reports/listqueries.h"
#include "reports/listexport.h"
#include "reports/listrun.h"
#include "reports/resultgrid.h"
#include "reports/trialbalance.h"
#include "reports/vatlistrun.h"
#include "data/cegadatok.h"
#include "data/storage/database.h"
#include "data/storage/query.h"
#include "printing/memtable.h"
#include "printing/xlsxexport.h"
#include "barestatement.h"
#include "benchcompany.h"
#include "benchstats.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <xlsxwriter.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

namespace {

// ---- Journal list -------------------------------------------------------------------------

// N posting lines of journal VE in 2025, `perVoucher` to a voucher (the last one may hold
// fewer), inserted in one transaction: by turns 454/384 and 521/454, the amount and text
// varying with the line.
bool fillLines(sqlite3 *db, int lines, int perVoucher)
{
    BareStatement head(db, "INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM, SZAMLASZAM, BIZONYKELT, TELJESKELT, "
                           "AFADATUM, ROGZITES) VALUES (2025, 'VE', ?, ?, ?, ?, ?, ?)");
    BareStatement line(db, "INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, TARTOZIK, KOVETEL, "
                           "FORINTOSSZ, DEVIZANEM, SZOVEG) VALUES (2025, 'VE', ?, ?, ?, ?, ?, 'HUF', ?)");
    if (!head.isValid() || !line.isValid() || !bareExec(db, "BEGIN IMMEDIATE")) return false;
    char number[16], date[16], text[40];
    for (int i = 0; i < lines; ++i) {
        const int voucher = i / perVoucher, within = i % perVoucher;
        std::snprintf(number, sizeof number, "VE%07d", voucher);
        if (within == 0) {
            std::snprintf(date, sizeof date, "2025-%02d-%02d", 1 + voucher % 12, 1 + voucher % 28);
            head.text(1, number);
            head.text(2, number);
            for (int d = 3; d <= 6; ++d) head.text(d, date);
            if (!head.run()) return false;
        }
        std::snprintf(text, sizeof text, "Árubeszerzés %d. számla", i % 977);
        line.text(1, number);
        line.integer(2, within + 1);
        line.text(3, within % 2 ? "521" : "454");
        line.text(4, within % 2 ? "454" : "384");
        line.integer(5, (1000LL + i % 977) * 10000);
        line.text(6, text);
        if (!line.run()) return false;
    }
    return bareExec(db, "COMMIT");
}

// The bench company open with N journal lines in it.
bool openFilled(BenchCompany &company, int lines)
{
    if (!company.open()) return false;
    if (fillLines(company.gear.database().handle(), lines, 10)) return true;
    std::fprintf(stderr, "cannot fill the journal: %s\n", sqlite3_errmsg(company.gear.database().handle()));
    return false;
}

// The processor time this thread has spent, in milliseconds.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The pages and text lines of a document drawn with bare QPainter calls into a PDF file, pages
// per second; *cpuPagesPerSecond over the thread's processor time.
double barePages(const QString &file, int pages, int textsPerPage, double *cpuPagesPerSecond)
{
    const double cpuStart = threadCpuMs();
    QElapsedTimer t;
    t.start();
    QPdfWriter pdf(file);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setResolution(254);   // tenths of a millimetre
    QPainter p(&pdf);
    const QFont font(QStringLiteral("Liberation Serif"), 9);
    p.setFont(font);
    for (int page = 0; page < pages; ++page) {
        if (page > 0) pdf.newPage();
        for (int i = 0; i < textsPerPage; ++i) {
            const int row = i / 7, column = i % 7;
            p.drawText(QPointF(40 + column * 290, 300 + row * 40),
                       QStringLiteral("%1 %2,00").arg(page * 1000 + i).arg(i % 100, 2, 10, QLatin1Char('0')));
        }
    }
    p.end();
    *cpuPagesPerSecond = pages / ((threadCpuMs() - cpuStart) / 1e3);
    return pages / (t.nsecsElapsed() / 1e9);
}

// A ledger list of the bench company with its default columns.
TListaData ledgerListData(int kind)
{
    TListaData data;
    data.ListKind = kind;
    data.CompanyName = QStringLiteral("Bench Kft.");
    data.ListFormat = reports::LedgerDefaultFormat(kind);
    return data;
}

bool journalSection(int lines, bool collectOnly)
{
    BenchCompany company;
    if (!openFilled(company, lines)) return false;
    mvdata::CompanyDatabase &db = company.gear.database();
    QTemporaryDir dir;
    TListaData data = ledgerListData(reports::KindJournal);
    data.Naplo.EV = 2025;
    QElapsedTimer t;
    t.start();
    {
        QString error;
        const auto table = reports::CollectLedgerList(data, reports::BuildListQueries(data).Main, db, {}, &error);
        std::printf("journal_collect_ms %.0f ms\n", t.nsecsElapsed() / 1e6);
        if (collectOnly) return true;
    }
    t.restart();
    const double cpuStart = threadCpuMs();
    reports::TListRun run(data, db);
    run.ShowProgressWindow = false;
    if (run.Run() != reports::TListRunOutcome::Printed) {
        std::fprintf(stderr, "journal list failed: %s\n", qPrintable(run.ErrorText));
        return false;
    }
    const qint64 runNs = t.nsecsElapsed();
    QString error;
    if (reports::WriteListPdf(run, dir.filePath(QStringLiteral("naplo.pdf")), &error) != TPrintOutcome::Printed) {
        std::fprintf(stderr, "journal PDF failed: %s\n", qPrintable(error));
        return false;
    }
    const qint64 allNs = t.nsecsElapsed();
    const double cpuMs = threadCpuMs() - cpuStart;
    if (const QString pagesFile = qEnvironmentVariable("MV_BENCH_PAGES"); !pagesFile.isEmpty()) {
        QFile out(pagesFile);
        if (out.open(QIODevice::WriteOnly)) {
            const TDocumentPages &document = run.Printer.Document;
            for (int i = 0; i < document.PageCount(); ++i)
                out.write((QStringLiteral("-- page %1\n").arg(i + 1) + document.Page(i).join(u'\n') + u'\n').toUtf8());
        }
        QFile::remove(pagesFile + QStringLiteral(".pdf"));
        QFile::copy(dir.filePath(QStringLiteral("naplo.pdf")), pagesFile + QStringLiteral(".pdf"));
    }
    const double pagesPerSecond = run.Pages / (allNs / 1e9);
    qint64 texts = 0;
    for (int i = 0; i < run.Printer.Document.PageCount(); ++i)
        for (const QString &l : run.Printer.Document.Page(i))
            if (l.startsWith(QStringLiteral("text"))) ++texts;   // "text=" and "text = "
    double bareCpu = 0;
    const double bare = barePages(dir.filePath(QStringLiteral("bare.pdf")), run.Pages, int(texts / qMax(1, run.Pages)), &bareCpu);
    const double cpuPagesPerSecond = run.Pages / (cpuMs / 1e3);
    std::printf("journal_pages %d pages\n", run.Pages);
    std::printf("journal_list_ms %.0f ms\n", runNs / 1e6);
    std::printf("journal_pdf_ms %.0f ms\n", (allNs - runNs) / 1e6);
    std::printf("journal_pages_per_s %.1f pages/s\n", pagesPerSecond);
    std::printf("bare_journal_pages_per_s %.1f pages/s\n", bare);
    std::printf("journal_ratio %.2f x\n", bare > 0 ? pagesPerSecond / bare : 0.0);
    std::printf("journal_cpu_pages_per_s %.1f pages/s\n", cpuPagesPerSecond);
    std::printf("bare_journal_cpu_pages_per_s %.1f pages/s\n", bareCpu);
    std::printf("journal_cpu_ratio %.2f x\n", bareCpu > 0 ? cpuPagesPerSecond / bareCpu : 0.0);

    // The list again as above, then asking at every line as under the progress window of a run
    // from the menu; wall and processor time of each.
    auto timedRun = [&](bool progressWindow, double *wallMs, double *cpuMs) {
        reports::TListRun again(data, db);
        again.ShowProgressWindow = progressWindow;
        const double cpu0 = threadCpuMs();
        t.restart();
        const bool ok = again.Run() == reports::TListRunOutcome::Printed && again.Pages == run.Pages;
        *wallMs = t.nsecsElapsed() / 1e6;
        *cpuMs = threadCpuMs() - cpu0;
        if (!ok) std::fprintf(stderr, "journal list made again failed: %s\n", qPrintable(again.ErrorText));
        return ok;
    };
    double againMs = 0, againCpuMs = 0, askingMs = 0, askingCpuMs = 0;
    if (!timedRun(false, &againMs, &againCpuMs) || !timedRun(true, &askingMs, &askingCpuMs)) return false;
    // Both times over the clock ("") or the processor ("_cpu"), and their ratio.
    auto print = [](const char *over, double again, double asking) {
        std::printf("journal_list_again%s_ms %.0f ms\n", over, again);
        std::printf("journal_list_asking%s_ms %.0f ms\n", over, asking);
        std::printf("journal_asking%s_ratio %.2f x\n", over, again > 0 ? asking / again : 0.0);
    };
    print("", againMs, askingMs);
    print("_cpu", againCpuMs, askingCpuMs);
    return true;
}

// ---- Trial balance --------------------------------------------------------------------------

// The debit and credit totals of every account and month over the lines, with the bare C API:
// the aggregate SQLite computes in one statement per side.
double bareTrialBalanceMs(sqlite3 *db, long long *accounts)
{
    QElapsedTimer t;
    t.start();
    *accounts = 0;
    for (const char *side : {"TARTOZIK", "KOVETEL"}) {
        const QByteArray sql = QByteArray("SELECT T.") + side + ", substr(B.TELJESKELT, 6, 2), SUM(T.FORINTOSSZ) "
                               "FROM main.BizonylatTetelek AS T JOIN main.BizonylatFej AS B ON B.EV=T.EV AND "
                               "B.NAPLOJEL=T.NAPLOJEL AND B.BIZONYSZAM=T.BIZONYSZAM WHERE T.EV=2025 GROUP BY 1, 2";
        BareStatement st(db, sql.constData());
        if (!st.isValid()) return -1;
        while (sqlite3_step(st.get()) == SQLITE_ROW) ++*accounts;
    }
    return t.nsecsElapsed() / 1e6;
}

bool trialBalanceSection(int lines)
{
    BenchCompany company;
    if (!openFilled(company, lines)) return false;
    mvdata::CompanyDatabase &db = company.gear.database();
    // Filter OK to the first preview page: the parameters, the query, the one walk over the
    // lines, both passes.
    QElapsedTimer t;
    t.start();
    TListaData data;
    data.ListKind = reports::KindTrialBalance;
    data.CompanyName = QStringLiteral("Bench Kft.");
    reports::ResetTrialBalanceParameters(data.FokonyviKivonat, 2025);
    reports::TListRun run(data, db);
    run.ShowProgressWindow = false;
    if (run.Run() != reports::TListRunOutcome::Printed || run.Printer.Document.PageCount() == 0) {
        std::fprintf(stderr, "trial balance failed: %s\n", qPrintable(run.ErrorText));
        return false;
    }
    const double ms = t.nsecsElapsed() / 1e6;
    long long groups = 0;
    const double bare = bareTrialBalanceMs(db.handle(), &groups);
    std::printf("trial_balance_lines %d lines\n", lines);
    std::printf("trial_balance_1m_ms %.0f ms\n", ms);
    std::printf("bare_trial_balance_ms %.0f ms\n", bare);
    std::printf("trial_balance_ratio %.2f x\n", bare > 0 ? ms / bare : 0.0);
    return true;
}

// ---- Excel export -----------------------------------------------------------------------------

// The values of one card line as the default columns show them: year, journal, number,
// original number, performance date, contra account, the amount on the account's side (debit
// column 8, credit 9) and the account's balance after it.
struct BareCardLine {
    int year = 0;
    std::string journal, number, original, contra;
    lxw_datetime date{};
    int amountColumn = 8;
    double amount = 0, balance = 0;
};

// Binds the query's values to the bare statement; `texts` keeps the bound texts alive.
void bindBare(BareStatement &st, const reports::TSqlText &q, QList<QByteArray> &texts)
{
    for (int i = 0; i < q.binds.size(); ++i) {
        const QVariant &v = q.binds[i];
        if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
            st.integer(i + 1, v.toLongLong());
        } else {
            texts << v.toString().toUtf8();
            st.text(i + 1, texts.last().constData());
        }
    }
}

// The card's lines read from its query with the C API, each with its side and running
// balance worked out here: the rows the export writes, for writing them again with bare
// library calls (the reading is not timed).
std::vector<BareCardLine> bareCardLines(sqlite3 *db, const reports::TSqlText &q)
{
    std::vector<BareCardLine> out;
    const QByteArray sql = q.sql.toUtf8();
    BareStatement st(db, sql.constData());
    if (!st.isValid()) return out;
    QList<QByteArray> texts;
    bindBare(st, q, texts);
    sqlite3_stmt *h = st.get();
    auto column = [h](const char *name) {
        for (int c = 0; c < sqlite3_column_count(h); ++c)
            if (std::strcmp(sqlite3_column_name(h, c), name) == 0) return c;
        return -1;
    };
    const int account = column("FOKSZLASZ"), year = column("EV"), journal = column("NAPLOJEL"),
              number = column("BIZONYSZAM"), original = column("SZAMLASZAM"), date = column("TELJESKELT"),
              debit = column("TARTOZIK"), credit = column("KOVETEL"), amount = column("FORINTOSSZ");
    auto text = [h](int c) { return std::string(reinterpret_cast<const char *>(sqlite3_column_text(h, c))); };
    std::string current;
    double balance = 0;
    while (sqlite3_step(h) == SQLITE_ROW) {
        BareCardLine l;
        const std::string a = text(account);
        if (a != current) {
            current = a;
            balance = 0;
        }
        const bool onDebit = text(debit) == a;
        l.year = sqlite3_column_int(h, year);
        l.journal = text(journal);
        l.number = text(number);
        l.original = text(original);
        l.contra = text(onDebit ? credit : debit);
        int y = 0, m = 0, d = 0;
        std::sscanf(text(date).c_str(), "%d-%d-%d", &y, &m, &d);
        l.date = lxw_datetime{y, m, d, 0, 0, 0};
        l.amountColumn = onDebit ? 8 : 9;
        l.amount = double(sqlite3_column_int64(h, amount)) / 10000;
        balance += onDebit ? l.amount : -l.amount;
        l.balance = balance;
        out.push_back(std::move(l));
    }
    return out;
}

// The card's lines written with bare libxlsxwriter calls, in the cell formats the export gives
// them (Arial 10, texts as text, aligned as the columns): seconds; in `syncSeconds` the time the
// finished file then takes to reach the disk.
double bareXlsxSeconds(const QString &file, const std::vector<BareCardLine> &lines, double *syncSeconds)
{
    QElapsedTimer t;
    t.start();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray name = QFile::encodeName(file);
    lxw_workbook *book = workbook_new_opt(name.constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Bare");
    auto format = [book](const char *numberFormat, uint8_t align) {
        lxw_format *f = workbook_add_format(book);
        format_set_font_name(f, "Arial");
        format_set_font_size(f, 10);
        if (numberFormat) format_set_num_format(f, numberFormat);
        format_set_align(f, align);
        return f;
    };
    lxw_format *text = format("@", LXW_ALIGN_LEFT);
    lxw_format *year = format(nullptr, LXW_ALIGN_LEFT);
    lxw_format *date = format("yyyy.mm.dd.", LXW_ALIGN_NONE);
    lxw_format *money = format("#,##0.00", LXW_ALIGN_RIGHT);
    lxw_row_t row = 0;
    for (const BareCardLine &l : lines) {
        worksheet_write_number(sheet, row, 2, l.year, year);
        worksheet_write_string(sheet, row, 3, l.journal.c_str(), text);
        worksheet_write_string(sheet, row, 4, l.number.c_str(), text);
        worksheet_write_string(sheet, row, 5, l.original.c_str(), text);
        lxw_datetime dt = l.date;
        worksheet_write_datetime(sheet, row, 6, &dt, date);
        worksheet_write_string(sheet, row, 7, l.contra.c_str(), text);
        worksheet_write_number(sheet, row, lxw_col_t(l.amountColumn), l.amount, money);
        worksheet_write_number(sheet, row, 10, l.balance, money);
        ++row;
    }
    workbook_close(book);
    const double seconds = t.nsecsElapsed() / 1e9;
    t.restart();
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    *syncSeconds = t.nsecsElapsed() / 1e9;
    return seconds;
}

// The process's resident memory now and its peak since the peak was last cleared, in MB.
double residentMb(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(int(std::strlen(key))).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}

// Starts the peak of the resident memory again from what is resident now.
void clearPeakResident()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly)) refs.write("5");
}

// The ledger card's query stepped to its end with the bare C API, every column of every row
// read as the collection reads it (text or number).
double bareLedgerQueryMs(sqlite3 *db, const reports::TSqlText &q, long long *rows)
{
    QElapsedTimer t;
    t.start();
    const QByteArray sql = q.sql.toUtf8();
    BareStatement st(db, sql.constData());
    if (!st.isValid()) return -1;
    QList<QByteArray> texts;
    bindBare(st, q, texts);
    *rows = 0;
    const int columns = sqlite3_column_count(st.get());
    long long bytes = 0;
    while (sqlite3_step(st.get()) == SQLITE_ROW) {
        ++*rows;
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(st.get(), c) == SQLITE_INTEGER) bytes += sqlite3_column_int64(st.get(), c) & 1;
            else {
                (void)sqlite3_column_text(st.get(), c);
                bytes += sqlite3_column_bytes(st.get(), c);
            }
        }
    }
    return bytes >= 0 ? t.nsecsElapsed() / 1e6 : -1;
}

bool xlsxSection(int lines)
{
    BenchCompany company;
    if (!openFilled(company, lines)) return false;
    mvdata::CompanyDatabase &db = company.gear.database();
    QTemporaryDir dir;
    TListaData data = ledgerListData(reports::KindLedgerCard);
    data.Karton.EV = 2025;
    reports::TExportOptions options;
    options.Kind = reports::ekExcel;
    // The collection alone, for telling the two stages apart.
    {
        QElapsedTimer c;
        c.start();
        QString error;
        auto table = reports::CollectLedgerList(data, reports::BuildListQueries(data).Main, db, {}, &error);
        std::printf("xlsx_collect_ms %.0f ms\n", c.nsecsElapsed() / 1e6);
        // The same workbook from the collected table, the way the journal is still written.
        TXlsxWorkbook book(dir.filePath(QStringLiteral("gyujtott.xlsx")));
        if (table) reports::WriteLedgerWorkbook(book, reports::KindLedgerCard, *table, data.ListFormat, options);
        if (!book.Save()) return false;
        std::printf("xlsx_collected_export_ms %.0f ms\n", c.nsecsElapsed() / 1e6);
    }
    const std::vector<BareCardLine> cardLines = bareCardLines(db.handle(), reports::BuildListQueries(data).Main);
    // The export and the bare writing by turns, three times each: the machine's speed drifts
    // between runs, so each ratio is of an export and the bare writing right after it, and the
    // figures are the middle ones.
    std::vector<double> exportMs, bareSeconds, syncSeconds, ratios, unsyncedRatios, exportCpu, bareCpu;
    const auto processCpuMs = [] {
        timespec ts{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
    };
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        double cpu = processCpuMs();
        QString error;
        if (!reports::ExportList(data, db, options, dir.filePath(QStringLiteral("karton.xlsx")), &error)) {
            std::fprintf(stderr, "ledger card export failed: %s\n", qPrintable(error));
            return false;
        }
        exportMs.push_back(t.nsecsElapsed() / 1e6);
        exportCpu.push_back(processCpuMs() - cpu);
        double sync = 0;
        cpu = processCpuMs();
        bareSeconds.push_back(bareXlsxSeconds(dir.filePath(QStringLiteral("bare.xlsx")), cardLines, &sync));
        bareCpu.push_back(processCpuMs() - cpu);
        syncSeconds.push_back(sync);
        ratios.push_back((bareSeconds.back() + sync) * 1e3 / exportMs.back());
        unsyncedRatios.push_back(bareSeconds.back() * 1e3 / exportMs.back());
        QFile::remove(dir.filePath(QStringLiteral("bare.xlsx")));
    }
    const double ms = median(exportMs);
    // The memory one more export takes beside what the process holds already (the company, the
    // bare side's lines read beforehand).
    QFile::remove(dir.filePath(QStringLiteral("karton.xlsx")));
    // The heap's free pages go back to the system first, so that what the export takes shows.
    ::malloc_trim(0);
    const double before = residentMb("VmRSS:");
    clearPeakResident();
    {
        QString error;
        if (!reports::ExportList(data, db, options, dir.filePath(QStringLiteral("karton.xlsx")), &error)) return false;
    }
    const double peak = residentMb("VmHWM:");
    // The query the export runs: the card's values its columns show.
    QList<int> fields;
    for (const TListaOszlop &c : data.ListFormat.Columns) {
        const int f = reports::TLedgerCardStream::LineField(c.FieldName, nullptr);
        if (f >= 0) fields << f;
    }
    long long queryRows = 0;
    const double bareQuery = bareLedgerQueryMs(
        db.handle(), reports::LedgerCardQuery(data.Karton, reports::TLedgerCardStream::QueryValues(fields)), &queryRows);
    std::printf("xlsx_rows %d rows\n", lines);
    std::printf("xlsx_sheet_rows %d rows\n", int(cardLines.size()));
    std::printf("xlsx_rows_per_s %.0f rows/s\n", lines / (ms / 1e3));
    std::printf("bare_xlsx_rows_per_s %.0f rows/s\n", lines / median(bareSeconds));
    std::vector<double> synced;
    for (size_t i = 0; i < bareSeconds.size(); ++i) synced.push_back(bareSeconds[i] + syncSeconds[i]);
    std::printf("bare_xlsx_synced_rows_per_s %.0f rows/s\n", lines / median(synced));
    std::printf("xlsx_ratio %.2f x\n", median(ratios));
    std::printf("xlsx_ratio_runs %.2f %.2f %.2f x\n", ratios[0], ratios[1], ratios[2]);
    std::printf("xlsx_ratio_unsynced_bare %.2f x\n", median(unsyncedRatios));
    std::printf("xlsx_ratio_unsynced_bare_runs %.2f %.2f %.2f x\n", unsyncedRatios[0], unsyncedRatios[1], unsyncedRatios[2]);
    std::printf("xlsx_export_ms %.0f ms\n", ms);
    std::printf("xlsx_cpu_ms %.0f ms\n", median(exportCpu));
    std::printf("bare_xlsx_cpu_ms %.0f ms\n", median(bareCpu));
    std::printf("xlsx_cpu_ratio %.2f x\n", median(bareCpu) / median(exportCpu));
    std::printf("bare_xlsx_sync_ms %.1f ms\n", median(syncSeconds) * 1e3);
    std::printf("xlsx_rss_before_mb %.1f MB\n", before);
    std::printf("xlsx_peak_rss_mb %.1f MB\n", peak);
    std::printf("xlsx_peak_rss_growth_mb %.1f MB\n", peak - before);
    std::printf("bare_ledger_query_rows %lld rows\n", queryRows);
    std::printf("bare_ledger_query_ms %.0f ms\n", bareQuery);
    std::printf("xlsx_query_share %.2f x\n", ms > 0 ? bareQuery / ms : 0.0);
    return true;
}

// ---- Voucher list ------------------------------------------------------------------------------

// A list's statements stepped through with the bare C API (the main one and its lines', when it
// has them).
double bareVoucherListMs(sqlite3 *db, const reports::TListQueries &sql, long long *rows)
{
    QElapsedTimer t;
    t.start();
    *rows = 0;
    for (const reports::TSqlText *text : {&sql.Main, &sql.Lista2}) {
        if (text->sql.isEmpty()) continue;
        BareStatement st(db, text->sql.toUtf8().constData());
        if (!st.isValid()) return -1;
        int i = 1;
        for (const QVariant &v : text->binds) {
            if (v.typeId() == QMetaType::QString) sqlite3_bind_text(st.get(), i, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
            else sqlite3_bind_int64(st.get(), i, v.toLongLong());
            ++i;
        }
        while (sqlite3_step(st.get()) == SQLITE_ROW) ++*rows;
    }
    return t.nsecsElapsed() / 1e6;
}

// A list of `data` run from its queries to its finished pages, beside the bare stepping of its
// statements: <name>_<k>k_pages, <name>_<k>k_ms, bare_<name>_<k>k_ms and <name>_<k>k_ratio.
template <class Run>
bool sizedListFigures(const char *name, int k, TListaData &data, mvdata::CompanyDatabase &db)
{
    QElapsedTimer t;
    t.start();
    Run run(data, db);
    run.ShowProgressWindow = false;
    if (run.Run() != reports::TListRunOutcome::Printed) {
        std::fprintf(stderr, "%s failed: %s\n", name, qPrintable(run.ErrorText));
        return false;
    }
    const double ms = t.nsecsElapsed() / 1e6;
    long long rows = 0;
    const double bare = bareVoucherListMs(db.handle(), reports::BuildListQueries(data), &rows);
    std::printf("%s_%dk_pages %d pages\n", name, k, run.Pages);
    std::printf("%s_%dk_ms %.0f ms\n", name, k, ms);
    std::printf("bare_%s_%dk_ms %.0f ms\n", name, k, bare);
    std::printf("%s_%dk_ratio %.2f x\n", name, k, bare > 0 ? ms / bare : 0.0);
    return true;
}

// The voucher list (a page per voucher, its lines under its head) over 1,000, 10,000 and
// 30,000 vouchers: each voucher's lines are reached directly, so the time grows with the
// size. Beside each, the bare stepping of the same two statements.
// The voucher list's main statement as the grid's reading meets an Esc pressed at once: opened
// through the query layer until the stop is first asked (within the statement's work, or at its
// first row), then stopped, beside the same statement prepared and stepped to its first row with
// the C API: voucher_list_<k>k_first_row_ms and bare_voucher_list_<k>k_first_row_ms. The first
// is what an Esc waits for at most; the second what a statement that sorts the year first pays
// before its first row (one that walks the order's index answers at once).
bool firstRowFigures(int k, TListaData &data, mvdata::CompanyDatabase &db)
{
    const reports::TSqlText main = reports::BuildListQueries(data).Main;
    double ours = 1e18, bare = 1e18;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        mvdata::Query q(&db);
        q.setSql(main.sql, main.binds);
        q.setStopCheck([] { return true; });
        if (q.open() || !q.stopped()) {
            std::fprintf(stderr, "the voucher list had no first row to stop at\n");
            return false;
        }
        ours = std::min(ours, t.nsecsElapsed() / 1e6);
        t.restart();
        BareStatement st(db.handle(), main.sql.toUtf8().constData());
        if (!st.isValid()) return false;
        int i = 1;
        for (const QVariant &v : main.binds) {
            if (v.typeId() == QMetaType::QString) sqlite3_bind_text(st.get(), i, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
            else sqlite3_bind_int64(st.get(), i, v.toLongLong());
            ++i;
        }
        if (sqlite3_step(st.get()) != SQLITE_ROW) return false;
        bare = std::min(bare, t.nsecsElapsed() / 1e6);
    }
    std::printf("voucher_list_%dk_first_row_ms %.2f ms\n", k, ours);
    std::printf("bare_voucher_list_%dk_first_row_ms %.2f ms\n", k, bare);
    return true;
}

bool voucherListSection()
{
    // 140,000 vouchers: the first row alone (the whole list would print for minutes).
    for (const int vouchers : smokeRun() ? QList<int>{1000} : QList<int>{1000, 10000, 30000, 140000}) {
        BenchCompany company;
        if (!company.open()) return false;
        mvdata::CompanyDatabase &db = company.gear.database();
        if (!fillLines(db.handle(), vouchers * 2, 2)) {
            std::fprintf(stderr, "cannot fill the vouchers: %s\n", sqlite3_errmsg(db.handle()));
            return false;
        }
        TListaData data;
        data.ListKind = reports::KindVouchers;
        data.CompanyName = QStringLiteral("Bench Kft.");
        data.BizonylatLista.EV = 2025;
        if (vouchers < 100000 && !sizedListFigures<reports::TListRun>("voucher_list", vouchers / 1000, data, db)) return false;
        if (!firstRowFigures(vouchers / 1000, data, db)) return false;
    }
    return true;
}

// ---- VAT list ----------------------------------------------------------------------------------

// N invoices of the first quarter of 2025 in journal V, one VAT line each (a domestic sale at
// 27 % on return row 05), their numbers not in the order they are stored.
bool fillVatLines(sqlite3 *db, int lines)
{
    BareStatement head(db, "INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM, SZAMLASZAM, BIZONYKELT, TELJESKELT, "
                           "AFADATUM, ROGZITES) VALUES (2025, 'V', ?, ?, ?, ?, ?, ?)");
    BareStatement vat(db, "INSERT INTO main.BizonylatAFAK (EV, NAPLOJEL, BIZONYSZAM, SZAMLASZAM, TETELSORSZ, TELJESKELT, "
                          "AFADATUM, AFATIPUS, AFABEVSOR1, AFA_SZAZ, NETTO, AFAOSSZEG, BRUTTO) "
                          "VALUES (2025, 'V', ?, ?, 1, ?, ?, 501, '05', 270000, ?, ?, ?)");
    if (!head.isValid() || !vat.isValid() || !bareExec(db, "BEGIN IMMEDIATE")) return false;
    char number[16], date[16];
    for (int i = 0; i < lines; ++i) {
        std::snprintf(number, sizeof number, "V%07d", int((i * 7919LL) % lines));
        std::snprintf(date, sizeof date, "2025-%02d-%02d", 1 + i % 3, 1 + i % 28);
        head.text(1, number);
        head.text(2, number);
        for (int d = 3; d <= 6; ++d) head.text(d, date);
        const long long net = (10000LL + i % 977) * 10000, tax = net * 27 / 100;
        vat.text(1, number);
        vat.text(2, number);
        vat.text(3, date);
        vat.text(4, date);
        vat.integer(5, net);
        vat.integer(6, tax);
        vat.integer(7, net + tax);
        if (!head.run() || !vat.run()) return false;
    }
    return bareExec(db, "COMMIT");
}

bool vatListSection()
{
    for (const int lines : smokeRun() ? QList<int>{1000} : QList<int>{4000, 16000}) {
        BenchCompany company;
        if (!company.open()) return false;
        mvdata::CompanyDatabase &db = company.gear.database();
        if (!fillVatLines(db.handle(), lines)) {
            std::fprintf(stderr, "cannot fill the VAT lines: %s\n", sqlite3_errmsg(db.handle()));
            return false;
        }
        TListaData data;
        data.ListKind = reports::KindVatList;
        data.CompanyName = QStringLiteral("Bench Kft.");
        TAFAListaParameter &p = data.AFALista;
        p.EV = 2025;
        p.EU2004 = true;
        p.ISZAK_TOL = QDate(2025, 1, 1);
        p.ISZAK_IG = QDate(2025, 3, 31);
        p.BENYUJTDAT = QDate(2025, 4, 20);
        if (!sizedListFigures<reports::TVatListRun>("vat_list", lines / 1000, data, db)) return false;
    }
    return true;
}

// ---- Reconciliation voucher list in its grid -----------------------------------------------

// N vouchers of 2025 in three journals, numbered out of the order they are stored in, each with
// one of 500 partners; every third with a VAT line in euro (net 100, VAT 27).
bool fillRegister(sqlite3 *db, int vouchers)
{
    BareStatement partner(db, "INSERT INTO main.PartnerTorzs (PARTNER, TELEPHELY, NEV) VALUES (?, 0, ?)");
    BareStatement head(db, "INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM, SZAMLASZAM, BIZONYKELT, TELJESKELT, "
                           "AFADATUM, ROGZITES, LASTDATUM, PARTNER, DEVIZANEM, AFABRUTTO, AFANETTO, AFAOSSZEG, LASTUSER) "
                           "VALUES (2025, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'BENCH')");
    BareStatement vat(db, "INSERT INTO main.BizonylatAFAK (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, TELJESKELT, AFADATUM, "
                          "AFATIPUS, NETTO, AFAOSSZEG, BRUTTO, DEVNETTO, DEVAFAOSSZ, DEVBRUTTO) "
                          "VALUES (2025, ?, ?, 1, ?, ?, 501, ?, ?, ?, 1000000, 270000, 1270000)");
    if (!partner.isValid() || !head.isValid() || !vat.isValid() || !bareExec(db, "BEGIN IMMEDIATE")) return false;
    char code[16], name[32], number[16], invoice[16], date[16];
    for (int p = 0; p < 500; ++p) {
        std::snprintf(code, sizeof code, "P%03d", p);
        std::snprintf(name, sizeof name, "Partner %03d Kft.", (p * 37) % 500);
        partner.text(1, code);
        partner.text(2, name);
        if (!partner.run()) return false;
    }
    static const char *const journals[] = {"V", "K", "VE"};
    for (int i = 0; i < vouchers; ++i) {
        const char *journal = journals[i % 3];
        std::snprintf(number, sizeof number, "%07d", int((i * 7919LL) % vouchers));
        std::snprintf(invoice, sizeof invoice, "SZ-%d", i);
        std::snprintf(date, sizeof date, "2025-%02d-%02d", 1 + i % 12, 1 + i % 28);
        std::snprintf(code, sizeof code, "P%03d", i % 500);
        const bool euro = i % 3 == 0;
        const long long net = (10000LL + i % 977) * 10000, tax = net * 27 / 100;
        int c = 0;
        head.text(++c, journal), head.text(++c, number), head.text(++c, invoice);
        for (int d = 0; d < 5; ++d) head.text(++c, date);
        head.text(++c, code), head.text(++c, euro ? "EUR" : "HUF");
        head.integer(++c, net + tax), head.integer(++c, net), head.integer(++c, tax);
        if (!head.run()) return false;
        if (!euro) continue;
        c = 0;
        vat.text(++c, journal), vat.text(++c, number), vat.text(++c, date), vat.text(++c, date);
        vat.integer(++c, net), vat.integer(++c, tax), vat.integer(++c, net + tax);
        if (!vat.run()) return false;
    }
    return bareExec(db, "COMMIT");
}

// The statement stepped with the C API, every column read as the grid reads it (numbers as
// numbers, texts as UTF-8), until `rows` rows (all when negative); the time in milliseconds.
double bareRegisterMs(sqlite3 *db, const reports::TSqlText &sql, int rows, long long *read)
{
    QElapsedTimer t;
    t.start();
    BareStatement st(db, sql.sql.toUtf8().constData());
    if (!st.isValid()) return -1;
    int i = 1;
    for (const QVariant &v : sql.binds) {
        if (v.typeId() == QMetaType::QString) sqlite3_bind_text(st.get(), i, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
        else sqlite3_bind_int64(st.get(), i, v.toLongLong());
        ++i;
    }
    long long n = 0, sum = 0;
    const int columns = sqlite3_column_count(st.get());
    while ((rows < 0 || n < rows) && sqlite3_step(st.get()) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(st.get(), c) == SQLITE_TEXT) sum += sqlite3_column_bytes(st.get(), c);
            else sum += sqlite3_column_int64(st.get(), c);
        }
        ++n;
    }
    if (read) *read = n;
    return sum == 0 && n > 0 ? -1 : t.nsecsElapsed() / 1e6;
}

bool registerSection()
{
    const int vouchers = benchSize(100000, 2000);
    const int k = vouchers / 1000;
    BenchCompany company;
    if (!company.open()) return false;
    mvdata::CompanyDatabase &db = company.gear.database();
    if (!fillRegister(db.handle(), vouchers)) {
        std::fprintf(stderr, "cannot fill the vouchers: %s\n", sqlite3_errmsg(db.handle()));
        return false;
    }
    TListaData data;
    reports::PrepareListData(data, reports::KindVoucherRegister, CompanyData());
    data.EgyeztetBizonylat.EV = 2025;
    const reports::TSqlText main = reports::BuildListQueries(data).Main;
    const int screen = reports::TListaFM::FirstScreenRows();

    QList<double> first, full, before, bareFirst, bareFull;
    for (int run = 0; run < 3; ++run) {
        // From the filter's OK: the grid as the user gets it, left once it holds every row.
        QElapsedTimer t;
        t.start();
        double firstMs = -1, fullMs = -1;
        qsizetype rows = 0, shownFirst = 0;
        reports::ShowListGrid(data, nullptr, [&](reports::TListaFM &form) {
            firstMs = t.nsecsElapsed() / 1e6;
            shownFirst = form.ShownRows();
            auto finished = [&form, &fullMs, &rows, &t] {
                fullMs = t.nsecsElapsed() / 1e6;
                rows = form.Rows().rows.size();
                form.reject();
            };
            if (!form.Filling()) finished();
            else QObject::connect(&form, &reports::TListaFM::fillFinished, &form, finished);
        });
        if (firstMs < 0 || fullMs < 0 || rows != vouchers || shownFirst != qMin(screen, vouchers)) {
            std::fprintf(stderr, "the grid showed %lld of %d rows (%lld on its first screen)\n", (long long)rows, vouchers,
                         (long long)shownFirst);
            return false;
        }
        first << firstMs;
        full << fullMs;

        // The way before: every row read into the query, then into the grid's rows, then the
        // grid drawn.
        t.restart();
        {
            reports::TListQueryResult result;
            if (!reports::RunListQuery(data, db, result)) return false;
            reports::TListaFM form(data, reports::ReadGridRows(*result.ListaQ));
            result = reports::TListQueryResult();
            form.show();
            form.ListaGrid->viewport()->repaint();
        }
        before << t.nsecsElapsed() / 1e6;

        long long read = 0;
        bareFirst << bareRegisterMs(db.handle(), main, screen, &read);
        bareFull << bareRegisterMs(db.handle(), main, -1, &read);
        if (read != vouchers) {
            std::fprintf(stderr, "the bare statement read %lld of %d rows\n", read, vouchers);
            return false;
        }
    }
    std::printf("register_grid_%dk_first_screen_rows %d rows\n", k, screen);
    std::printf("register_grid_%dk_first_screen_ms %.1f ms\n", k, median(first));
    std::printf("register_grid_%dk_full_ms %.1f ms\n", k, median(full));
    std::printf("register_grid_%dk_first_screen_share %.3f x\n", k, median(first) / median(full));
    std::printf("register_grid_%dk_whole_first_ms %.1f ms\n", k, median(before));
    std::printf("bare_register_%dk_first_screen_ms %.1f ms\n", k, median(bareFirst));
    std::printf("bare_register_%dk_full_ms %.1f ms\n", k, median(bareFull));
    std::printf("register_grid_%dk_first_screen_ratio %.2f x\n", k, median(first) / median(bareFirst));
    std::printf("register_grid_%dk_full_ratio %.2f x\n", k, median(full) / median(bareFull));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // The grid section opens its window: on the offscreen platform unless a display is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::max(10, std::atoi(argv[1])) : 100000;
    const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    const bool collectOnly = only == "--collect";
    auto runs = [&only, collectOnly](const char *section) { return only.isEmpty() || collectOnly || only == section; };
    bool ok = true;
    if (runs("journal")) ok = journalSection(lines, collectOnly);
    if (collectOnly) return ok ? 0 : 1;
    // The trial balance over ten times the journal's lines (1,000,000 by default), the Excel
    // export over the ledger card of the journal's number of lines.
    if (runs("trial")) ok = trialBalanceSection(lines * 10) && ok;
    if (runs("xlsx")) ok = xlsxSection(lines) && ok;
    if (runs("vouchers")) ok = voucherListSection() && ok;
    if (runs("vat")) ok = vatListSection() && ok;
    if (runs("register")) ok = registerSection() && ok;
    return ok ? 0 : 1;
}
