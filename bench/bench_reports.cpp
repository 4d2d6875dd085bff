// Figures of the lists, one a line as "name value unit", each beside the same output made by
// the bare library underneath and the ratio. One section per figure; each builds the data it
// measures in a company of its own.
//
// Journal list:
//   journal_pages_per_s        the journal list of N posting lines (collected, counted, printed)
//                              and written as one PDF file, pages per second
//   bare_journal_pages_per_s   the same number of pages with the same number of text lines
//                              drawn with bare QPainter calls into a PDF file
//   journal_ratio              the first over the second
//   journal_collect_ms         the collection of the journal's table alone (before the run)
//   journal_list_ms, journal_pdf_ms   the time of the list (collection and both passes) and of
//                              writing its PDF file, within the first figure
// Arguments: the posting lines of the journal (100000); "--collect" after it stops after the
// collection figure (for profiling it alone).
#include "reports/ledgercollection.h"
#include "reports/listkinds.h"
#include "reports/listqueries.h"
#include "reports/listrun.h"
#include "data/storage/database.h"
#include "barestatement.h"
#include "benchcompany.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// ---- Journal list -------------------------------------------------------------------------

// N posting lines of journal VE in 2025, ten to a voucher, inserted in one transaction.
bool fillJournal(sqlite3 *db, int lines)
{
    BareStatement head(db, "INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM, SZAMLASZAM, BIZONYKELT, TELJESKELT, "
                           "AFADATUM, ROGZITES) VALUES (2025, 'VE', ?, ?, ?, ?, ?, ?)");
    BareStatement line(db, "INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, TARTOZIK, KOVETEL, "
                           "FORINTOSSZ, DEVIZANEM, SZOVEG) VALUES (2025, 'VE', ?, ?, ?, ?, ?, 'HUF', ?)");
    if (!head.isValid() || !line.isValid() || !bareExec(db, "BEGIN IMMEDIATE")) return false;
    char number[16], date[16], text[40];
    for (int i = 0; i < lines; ++i) {
        std::snprintf(number, sizeof number, "VE%07d", i / 10);
        if (i % 10 == 0) {
            std::snprintf(date, sizeof date, "2025-%02d-%02d", 1 + (i / 10) % 12, 1 + (i / 10) % 28);
            head.text(1, number);
            head.text(2, number);
            for (int d = 3; d <= 6; ++d) head.text(d, date);
            if (!head.run()) return false;
        }
        std::snprintf(text, sizeof text, "Árubeszerzés %d. számla", i % 977);
        line.text(1, number);
        line.integer(2, i % 10 + 1);
        line.text(3, i % 2 ? "521" : "454");
        line.text(4, i % 2 ? "454" : "384");
        line.integer(5, (1000LL + i % 977) * 10000);
        line.text(6, text);
        if (!line.run()) return false;
    }
    return bareExec(db, "COMMIT");
}

// The pages and text lines of a document drawn with bare QPainter calls into a PDF file.
double barePages(const QString &file, int pages, int textsPerPage)
{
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
    return pages / (t.nsecsElapsed() / 1e9);
}

bool journalSection(int lines, bool collectOnly)
{
    BenchCompany company;
    if (!company.open()) return false;
    mvdata::CompanyDatabase &db = company.gear.database();
    if (!fillJournal(db.handle(), lines)) {
        std::fprintf(stderr, "cannot fill the journal: %s\n", sqlite3_errmsg(db.handle()));
        return false;
    }
    QTemporaryDir dir;
    TListaData data;
    data.ListKind = reports::KindJournal;
    data.CompanyName = QStringLiteral("Bench Kft.");
    data.ListFormat = reports::LedgerDefaultFormat(reports::KindJournal);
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
    const double pagesPerSecond = run.Pages / (t.nsecsElapsed() / 1e9);
    qint64 texts = 0;
    for (int i = 0; i < run.Printer.Document.PageCount(); ++i)
        for (const QString &l : run.Printer.Document.Page(i))
            if (l.startsWith(QStringLiteral("text"))) ++texts;   // "text=" and "text = "
    const double bare = barePages(dir.filePath(QStringLiteral("bare.pdf")), run.Pages, int(texts / qMax(1, run.Pages)));
    std::printf("journal_pages %d pages\n", run.Pages);
    std::printf("journal_list_ms %.0f ms\n", runNs / 1e6);
    std::printf("journal_pdf_ms %.0f ms\n", (t.nsecsElapsed() - runNs) / 1e6);
    std::printf("journal_pages_per_s %.1f pages/s\n", pagesPerSecond);
    std::printf("bare_journal_pages_per_s %.1f pages/s\n", bare);
    std::printf("journal_ratio %.2f x\n", bare > 0 ? pagesPerSecond / bare : 0.0);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::max(10, std::atoi(argv[1])) : 100000;
    bool ok = journalSection(lines, argc > 2 && qstrcmp(argv[2], "--collect") == 0);
    return ok ? 0 : 1;
}
