// Figures of page rendering, one a line as "name value unit", each beside the same drawing
// done with bare QPainter calls (no page-description language, fonts made once) and the ratio:
//   render_pages_per_s     dense ledger-layout pages written to one PDF file
//   render_ratio           ours over bare in pages per second (1.00: as fast as bare QPainter)
//   preview_first_page_ms  the preview window prepared on a document and painted once
//   preview_ratio          ours over bare in milliseconds (1.00: as fast as bare QPainter)
// Each figure is the median of five runs, ours and bare in turn. Then the times of hostile
// inputs at three sizes (see hostileInputSection), and of a long list filled in character mode
// (see listFillSection).
// Argument: the number of pages (1000), then "--preview N" measures the preview alone N times
// (for profiling it). With "--show ZOOM" it prints nothing and shows the
// preview window on a two-page ledger at that zoom instead, for looking at it; with
// "--pdf FILE" it writes that ledger as a PDF file; "--show-user-document" previews a user
// document of 4,000 lines.
#include "printing/documentprinter.h"
#include "printing/listprinter.h"
#include "printing/userdocument.h"
#include "printing/pagerenderer.h"
#include "printing/previewform.h"
#include "benchstats.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int RowsPerPage = 62;
constexpr int RowHeight = 42;
constexpr int FirstRowY = 240;

struct Cell {
    int x;
    const char *align;
};
// Date, journal, voucher, text, account, debit, credit, balance.
constexpr Cell Columns[] = {{20, "Left"}, {240, "Left"}, {340, "Left"}, {620, "Left"},
                            {1180, "Left"}, {1560, "Right"}, {1820, "Right"}, {2079, "Right"}};

QString cellText(int page, int row, int column)
{
    const int n = page * RowsPerPage + row;
    switch (column) {
    case 0: return QStringLiteral("2004. %1. %2.").arg(1 + n % 12, 2, 10, QLatin1Char('0')).arg(1 + n % 28, 2, 10, QLatin1Char('0'));
    case 1: return QStringLiteral("VE");
    case 2: return QStringLiteral("2004/%1").arg(n, 7, 10, QLatin1Char('0'));
    case 3: return QStringLiteral("Árubeszerzés %1. számla").arg(n % 977);
    case 4: return QStringLiteral("%1").arg(311 + n % 600);
    default: return QStringLiteral("%1 %2,00").arg(1 + n % 900).arg(n % 1000, 3, 10, QLatin1Char('0'));
    }
}

QStringList ledgerPage(int page, int pages)
{
    QStringList lines;
    lines << QStringLiteral("setfont=Times New Roman;14;Bold")
          << QStringLiteral("text=1050;60;Center;Főkönyvi karton")
          << QStringLiteral("setfont=Arial;8;Normal")
          << QStringLiteral("text=2058;130;Right;%1/%2. lap").arg(page + 1).arg(pages)
          << QStringLiteral("Line = 20; 200; 2079; 200; 3");
    for (int row = 0; row < RowsPerPage; ++row) {
        const int y = FirstRowY + row * RowHeight;
        for (int c = 0; c < 8; ++c)
            lines << QStringLiteral("text=%1;%2;%3;%4").arg(Columns[c].x).arg(y).arg(QLatin1String(Columns[c].align), cellText(page, row, c));
        lines << QStringLiteral("line=20;%1;2079;%1;1").arg(y + RowHeight - 4);
    }
    return lines;
}

QFont unitFont(const QString &family, int points, bool bold)
{
    QFont f(family);
    f.setPixelSize(FontUnitsOfPoints(points));
    f.setBold(bold);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// The same page drawn with bare QPainter calls.
void bareLedgerPage(QPainter &p, int page, int pages, const QFont &title, const QFont &body)
{
    const QFontMetricsF tm(title);
    const QFontMetricsF bm(body);
    p.setFont(title);
    const QString head = QStringLiteral("Főkönyvi karton");
    p.drawText(QPointF(1050 - tm.horizontalAdvance(head) / 2, 60 + tm.ascent()), head);
    p.setFont(body);
    const QString number = QStringLiteral("%1/%2. lap").arg(page + 1).arg(pages);
    p.drawText(QPointF(2058 - bm.horizontalAdvance(number), 130 + bm.ascent()), number);
    p.setPen(QPen(Qt::black, 3));
    p.drawLine(20, 200, 2079, 200);
    p.setPen(QPen(Qt::black, 1));
    for (int row = 0; row < RowsPerPage; ++row) {
        const int y = FirstRowY + row * RowHeight;
        for (int c = 0; c < 8; ++c) {
            const QString t = cellText(page, row, c);
            const qreal x = Columns[c].align[0] == 'R' ? Columns[c].x - bm.horizontalAdvance(t) : Columns[c].x;
            p.drawText(QPointF(x, y + bm.ascent()), t);
        }
        p.drawLine(20, y + RowHeight - 4, 2079, y + RowHeight - 4);
    }
}

void print(const char *name, double value, const char *unit)
{
    std::printf("%s %.1f %s\n", name, value, unit);
}

// Inputs built to make a reader slow, at 1x, 2x and 4x their size: the time of each, beside a
// plain walk over the same text (QString::count of one character, the floor any reader pays),
// and the growth from one size to the next (2.0 is linear).
//   calc_<n>k_ms            a user document's calculation of n thousand "1+" terms
//   unclosed_markers_<n>k_ms  a list template of n thousand markers without closing lines
void hostileInputSection()
{
    double previous = 0;
    // A smoke run: a fortieth of the terms and markers (the figures keep their names).
    const int per = smokeRun() ? 25 : 1000;
    for (const int k : {40, 80, 160}) {
        const QString expression = QStringLiteral("1+").repeated(k * per) + u'1';
        QElapsedTimer t;
        t.start();
        const QString value = TESzDokumentum::Calculate(expression);
        const double ms = t.nsecsElapsed() / 1e6;
        t.restart();
        const qsizetype plus = expression.count(u'+');
        const double floorMs = t.nsecsElapsed() / 1e6;
        if (value.isEmpty() || plus == 0) reportWrong("calculation failed\n");
        std::printf("calc_%dk_ms %.1f ms\n", k, ms);
        std::printf("calc_%dk_bare_walk_ms %.2f ms\n", k, floorMs);
        if (previous > 0) std::printf("calc_%dk_growth %.2f x\n", k, ms / previous);
        previous = ms;
    }
    previous = 0;
    for (const int k : {10, 20, 40}) {
        QStringList lines;
        for (int i = 0; i < k * per; ++i) lines << QStringLiteral("#M%1#").arg(i);
        TListPrinter printer;
        QElapsedTimer t;
        t.start();
        printer.ResolveLines(lines, {});
        const double ms = t.nsecsElapsed() / 1e6;
        t.restart();
        qsizetype hashes = 0;
        for (const QString &l : lines) hashes += l.count(u'#');
        const double floorMs = t.nsecsElapsed() / 1e6;
        if (printer.UnresolvedVariables.size() != k * per || hashes == 0) reportWrong("markers misread\n");
        std::printf("unclosed_markers_%dk_ms %.1f ms\n", k, ms);
        std::printf("unclosed_markers_%dk_bare_walk_ms %.2f ms\n", k, floorMs);
        if (previous > 0) std::printf("unclosed_markers_%dk_growth %.2f x\n", k, ms / previous);
        previous = ms;
    }
}

// A list of rows 3.5 mm apart, nine texts a row, filled page by page as a list body fills it,
// asking where the next row prints before each row: in character mode PagePosition lays the
// page's rows out as the matrix printer will; on a graphic page it is YPos, the same fill
// without that work. At three sizes:
//   list_fill_<n>_pages_character_ms   n pages filled in character mode
//   list_fill_<n>_pages_graphic_ms     the same list on graphic pages
//   list_fill_<n>_pages_ratio          the first over the second
//   list_fill_<n>_pages_growth         the character time over the one at half the pages (2.0
//                                      is linear: each page's lines are read once)
void listFillSection()
{
    QStringList templ{QStringLiteral("setfont=Times New Roman;12;Bold"), QStringLiteral("text=40;100;Left;Minta Kft."),
                      QStringLiteral("setfont=Times New Roman;9;Normal"), QStringLiteral("#YPOS#=200"),
                      QStringLiteral("#DETAILBAND#")};
    QStringList values;
    const int xs[9] = {40, 240, 480, 700, 1200, 1330, 1640, 1850, 2058};
    for (int c = 0; c < 9; ++c) {
        templ << QStringLiteral("text=%1;#YPOS#;%2;#C%3#").arg(xs[c]).arg(QLatin1String(c < 6 ? "Left" : "Right")).arg(c);
        values << QStringLiteral("#C%1#=%2").arg(c).arg(c < 6 ? QStringLiteral("Szöveg %1").arg(c) : QStringLiteral("1 234,00 Ft"));
    }
    templ << QStringLiteral("#YPOS#=+35") << QStringLiteral("#/DETAILBAND#");
    const auto fill = [&](bool character, int pages) {
        TListPrinter lp;
        lp.LoadTemplate(templ);
        lp.SetGraphicMode(!character);
        lp.Document.SetMargins(10, 15, 10, 15);
        lp.DetailValues = values;
        QElapsedTimer t;
        t.start();
        lp.PrintHeader();
        for (;;) {
            if (lp.PagePosition() > 2680) {
                lp.EndPage();
                if (lp.Document.PageCount() >= pages) break;
                lp.PrintHeader();
            }
            lp.PrintDetail();
        }
        return t.nsecsElapsed() / 1e6;
    };
    double previous = 0;
    const int base = smokeRun() ? 10 : 250;
    for (const int pages : {base, 2 * base, 4 * base}) {
        QList<double> character, graphic;
        for (int run = 0; run < 3; ++run) {
            character << fill(true, pages);
            graphic << fill(false, pages);
        }
        const double c = median(character), g = median(graphic);
        std::printf("list_fill_%d_pages_character_ms %.1f ms\n", pages, c);
        std::printf("list_fill_%d_pages_graphic_ms %.1f ms\n", pages, g);
        std::printf("list_fill_%d_pages_ratio %.2f x\n", pages, g > 0 ? c / g : 0.0);
        if (previous > 0) std::printf("list_fill_%d_pages_growth %.2f x\n", pages, c / previous);
        previous = c;
    }
}

// The preview's first page, prepared on the document and painted once as the user first sees
// it, beside the same page drawn with bare QPainter calls at the preview's size: both in ms.
// Whichever runs first after other work meets its cold memory (pages the system took back, cold
// caches) for both; with `bareFirst` the bare drawing takes that place, so that runs taken in
// both orders give each side the cold place equally often.
std::pair<double, double> previewFigures(TDocumentPages &doc, int pages, bool bareFirst = false)
{
    const auto timed = [](const auto &work) {
        QElapsedTimer t;
        t.start();
        work();
        return t.nsecsElapsed() / 1e6;
    };
    const auto preview = [&] {
        TPreviewForm form;
        form.PrepareDocument(&doc, QString());
        form.show();
        const QImage shot = form.grab().toImage();
        Q_UNUSED(shot);
    };
    const auto bare = [&] {
        const QSize size(771, 1090);  // the page at zoom 100
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size.width() / 2100.0, size.height() / 2970.0);
        bareLedgerPage(painter, 0, pages, unitFont(QStringLiteral("Liberation Serif"), 14, true),
                       unitFont(QStringLiteral("Liberation Sans"), 8, false));
    };
    if (bareFirst) {
        const double bareMs = timed(bare);
        return {timed(preview), bareMs};
    }
    const double oursMs = timed(preview);
    return {oursMs, timed(bare)};
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--show-user-document") {
        // A user document of 4,000 lines laid out and previewed, for looking at its pages.
        TESzDokumentum user;
        user.Name = QStringLiteral("Saját kimutatás");
        for (int i = 1; i <= 4000; ++i)
            user.Lines << QStringLiteral("%1. sor: #SZAMOL [ %1*1000 ] Ft").arg(i);
        static TDocumentPages laid;
        laid = user.LayOut(user.Evaluate(nullptr));
        TPreviewForm form;
        form.PrepareDocument(&laid, QString());
        form.show();
        return app.exec();
    }
    if (argc > 2 && (QByteArray(argv[1]) == "--show" || QByteArray(argv[1]) == "--pdf")) {
        TDocumentPages two;
        two.SetDocumentName(QStringLiteral("Főkönyvi karton"));
        two.AddPage(ledgerPage(0, 2));
        two.AddPage(ledgerPage(1, 2).mid(0, 5 + 9 * 20));
        if (QByteArray(argv[1]) == "--pdf")
            return WriteDocumentPdf(two, QString::fromLocal8Bit(argv[2])) == TPrintOutcome::Printed ? 0 : 1;
        TPreviewForm form;
        form.PrepareDocument(&two, QString());
        form.SetZoom(QByteArray(argv[2]).toInt());
        form.show();
        return app.exec();
    }
    const int pages = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;
    QTemporaryDir dir;

    TDocumentPages doc;
    for (int p = 0; p < pages; ++p)
        doc.AddPage(ledgerPage(p, pages));
    if (argc > 3 && QByteArray(argv[2]) == "--preview") {
        // The preview figures alone, that many times (for profiling them).
        QList<double> previews, barePreviews, previewRatios;
        for (int run = 0; run < QByteArray(argv[3]).toInt(); ++run) {
            const auto [preview, barePreview] = previewFigures(doc, pages);
            previews << preview;
            barePreviews << barePreview;
            previewRatios << preview / barePreview;
        }
        print("preview_first_page_ms", median(previews), "ms");
        print("preview_first_page_ms_bare_qpainter", median(barePreviews), "ms");
        std::printf("preview_ratio %.2f x\n", median(previewRatios));
        return 0;
    }

    // One run's ratio moves more between runs than the gap to the aim, so each figure is the
    // median of Runs runs, ours and bare taken in turn so that both meet the same load.
    constexpr int Runs = 6;
    QList<double> ours, bare, renderRatios, previews, barePreviews;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer t;
        t.start();
        if (WriteDocumentPdf(doc, dir.filePath(QStringLiteral("doc.pdf"))) != TPrintOutcome::Printed) {
            std::fprintf(stderr, "the PDF could not be written\n");
            return 1;
        }
        ours << pages / (t.nsecsElapsed() / 1e9);

        t.restart();
        {
            QPdfWriter writer(dir.filePath(QStringLiteral("bare.pdf")));
            writer.setResolution(254);
            writer.setPageLayout(PrintPageLayout(plA4));
            QPainter painter(&writer);
            const QFont title = unitFont(QStringLiteral("Liberation Serif"), 14, true);
            const QFont body = unitFont(QStringLiteral("Liberation Sans"), 8, false);
            for (int p = 0; p < pages; ++p) {
                if (p > 0)
                    writer.newPage();
                bareLedgerPage(painter, p, pages, title, body);
            }
        }
        bare << pages / (t.nsecsElapsed() / 1e9);
        renderRatios << ours.last() / bare.last();

        // Every other run the bare drawing comes first after the PDF work (see previewFigures).
        const auto [preview, barePreview] = previewFigures(doc, pages, run % 2 == 1);
        previews << preview;
        barePreviews << barePreview;
    }
    print("render_pages_per_s", median(ours), "pages/s");
    print("render_pages_per_s_bare_qpainter", median(bare), "pages/s");
    std::printf("render_ratio %.2f x\n", median(renderRatios));
    print("preview_first_page_ms", median(previews), "ms");
    print("preview_first_page_ms_bare_qpainter", median(barePreviews), "ms");
    // Each side's median over runs where it came first as often as second: a run's own ratio
    // mostly says which of the two met the cold memory.
    std::printf("preview_ratio %.2f x\n", median(previews) / median(barePreviews));

    hostileInputSection();
    listFillSection();
    return benchWrong() ? 1 : 0;
}
