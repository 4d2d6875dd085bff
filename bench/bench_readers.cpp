// Readers of files and texts that come from outside, each timed at two sizes (1x and 4x) so
// that growth shows: a reader that stays linear takes about four times as long at 4x, and the
// `<name>_growth` line prints that ratio (4.0 is linear; quadratic would be 16). Beside each
// reader the same input is walked by the bare library underneath (Qt's file and text calls,
// the standard sort) at the same size, with its own growth (`<name>_bare_growth`: what
// memory and caches alone make of 4x), and `<name>_ratio` is ours over that floor at 4x.
// Each figure is the median of five runs. Figures: `name value unit`, one a line.
//   saved_list_load      a saved list of 250 / 1,000 pages (62 lines each) loaded by key;
//                        bare: the file read, decoded and cut into lines
//   matrix_page          one page of 25,000 / 100,000 text and line items made a raw
//                        character-mode job; bare: std::stable_sort of the items by place
//   group_menu           saved parameters of 12,500 / 50,000 groups: the menu opened, one
//                        group saved and deleted; bare: the file read and its "[" lines listed
//   ini_sections         IniFile::sections() of the same file, read once; bare: the hash of
//                        case-folded header names alone
//   bracket_expression   a replacement's value with 50,000 / 200,000 nested brackets;
//                        bare: one walk counting the brackets
//   page_replace         one page of 8,000 / 32,000 REPLACE lines (a mark each, every fourth
//                        FIRST) and as many text lines (each holding one mark) made ready to
//                        draw; bare: each text line's one mark replaced by QString::replace,
//                        knowing which it is
#include "printing/matrixprinter.h"
#include "printing/pagescript.h"
#include "printing/reportparams.h"
#include "printing/savedlists.h"
#include "printing/userdocument.h"
#include "platform/inifile.h"
#include "benchstats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

double timeMs(const std::function<void()> &work)
{
    QList<double> runs;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        work();
        runs << t.nsecsElapsed() / 1e6;
    }
    return median(runs);
}

// Times `ours` and `bare` at the sizes `small` and 4 x `small` and prints the figures.
void measure(const char *name, int small, const std::function<std::function<void()>(int size)> &ours,
             const std::function<std::function<void()>(int size)> &bare)
{
    double oursSmall = 0, oursLarge = 0, bareSmall = 0, bareLarge = 0;
    // A smoke run: a fiftieth of the sizes.
    if (smokeRun()) small = std::max(1, small / 50);
    for (const int size : {small, 4 * small}) {
        const double o = timeMs(ours(size));
        const double b = timeMs(bare(size));
        std::printf("%s_%d_ms %.2f ms\n", name, size, o);
        std::printf("%s_%d_bare_ms %.2f ms\n", name, size, b);
        (size == small ? oursSmall : oursLarge) = o;
        (size == small ? bareSmall : bareLarge) = b;
    }
    std::printf("%s_growth %.2f x\n", name, oursLarge / std::max(oursSmall, 1e-3));
    std::printf("%s_bare_growth %.2f x\n", name, bareLarge / std::max(bareSmall, 1e-3));
    std::printf("%s_ratio %.2f x\n", name, oursLarge / std::max(bareLarge, 1e-3));
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

QStringList ledgerPage(int page)
{
    QStringList lines{QStringLiteral("setfont=Arial;8;Normal"), QStringLiteral("text=2058;130;Right;%1. lap").arg(page + 1)};
    for (int row = 0; row < 60; ++row)
        lines << QStringLiteral("text=%1;%2;Left;Árubeszerzés %3. számla").arg(20 + row % 7 * 300).arg(240 + row * 42).arg(page * 60 + row);
    return lines;
}

// A page of `count` items at scattered places, every eighth a line, with many shared places.
QStringList scatteredPage(int count)
{
    QStringList lines{QStringLiteral("setfont=Courier;12;Normal")};
    for (int i = 0; i < count; ++i) {
        const int y = (i * 7919) % 2900, x = (i * 104729) % 2000;
        if (i % 8 == 0)
            lines << QStringLiteral("line=%1;%2;%3;%2;1").arg(x).arg(y).arg(x + 50);
        else
            lines << QStringLiteral("text=%1;%2;Left;t").arg(x).arg(y);
    }
    return lines;
}

// The mark REPLACE line `i` puts its value in for.
QString pageMark(int i) { return QStringLiteral("#MEZO%1#").arg(i); }

// A page of `count` REPLACE lines, then `count` text lines, text line i holding the mark of
// REPLACE line (i * 7919) % count; a FIRST line is spent on the first text line of its mark.
QStringList replacePage(int count)
{
    QStringList lines{QStringLiteral("setfont=Arial;8;Normal")};
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("replace=%1;%2;Érték %3").arg(i % 4 == 0 ? "first" : "all", pageMark(i)).arg(i);
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("text=%1;%2;Left;%3 Ft").arg(20 + i % 7 * 300).arg(240 + i % 60 * 42).arg(pageMark(int((qint64(i) * 7919) % count)));
    return lines;
}

QByteArray groupsFile(int groups)
{
    QByteArray bytes;
    for (int g = 0; g < groups; ++g)
        bytes += "[Csoport " + QByteArray::number(g) + "]\r\nDatumTol=2026.01.01.\r\nDatumIg=2026.12.31.\r\n";
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;

    measure("saved_list_load", 250, [&](int pages) {
        const QString index = dir.filePath(QStringLiteral("LMNaploLista%1.ini").arg(pages));
        TDocumentPages doc;
        for (int p = 0; p < pages; ++p)
            doc.AddPage(ledgerPage(p));
        TSavedLists lists(index);
        lists.SetDocument(&doc);
        lists.SaveAs(QStringLiteral("Havi"));
        return [index, pages] {
            TDocumentPages loaded;
            QString error;
            if (!TSavedLists::LoadList(index, QStringLiteral("Havi"), loaded, &error) || loaded.PageCount() != pages)
                reportWrong("the list did not load: %s\n", qPrintable(error));
        };
    }, [&](int pages) {
        const QString file = dir.filePath(QStringLiteral("LMNaploLista") + QString::number(pages) + QStringLiteral("000.lst"));
        return [file] {
            const QStringList lines = QString::fromUtf8(readAll(file)).split(QStringLiteral("\r\n"));
            if (lines.size() < 2)
                reportWrong("no list file\n");
        };
    });

    measure("matrix_page", 25000, [](int items) {
        auto doc = std::make_shared<TDocumentPages>();
        doc->AddPage(scatteredPage(items));
        return [doc] {
            if (MatrixJobBytes(*doc).isEmpty())
                reportWrong("no job\n");
        };
    }, [](int items) {
        const QList<TPrintSor> read = ReadMatrixItems(scatteredPage(items), DefaultMatrixRules);
        return [read] {
            QList<TPrintSor> sorted = read;
            std::stable_sort(sorted.begin(), sorted.end(), [](const TPrintSor &a, const TPrintSor &b) {
                return a.y < b.y || (a.y == b.y && a.x < b.x);
            });
        };
    });

    measure("group_menu", 12500, [&](int groups) {
        const QString path = dir.filePath(QStringLiteral("params%1.ini").arg(groups));
        writeAll(path, groupsFile(groups));
        return [path, groups] {
            TParametersGroupMenu menu(path);
            if (menu.MenuEntries().size() != groups)
                reportWrong("groups misread\n");
            menu.OnBeforeSave = [&menu] { menu.WriteValue(QStringLiteral("DatumTol"), QStringLiteral("2026.02.01.")); };
            const QString saved = menu.SaveAsNew(QStringLiteral("Új csoport"), false);
            menu.DeleteGroup(saved);
        };
    }, [&](int groups) {
        const QString path = dir.filePath(QStringLiteral("params%1.ini").arg(groups));
        return [path] {
            QStringList headers;
            for (const QString &line : QString::fromUtf8(readAll(path)).split(QStringLiteral("\r\n")))
                if (line.startsWith(u'['))
                    headers << line;
            if (headers.isEmpty())
                reportWrong("no groups\n");
        };
    });

    measure("ini_sections", 12500, [&](int groups) {
        auto ini = std::make_shared<IniFile>();
        ini->loadFromData(groupsFile(groups));
        return [ini, groups] {
            if (ini->sections().size() != groups)
                reportWrong("sections misread\n");
        };
    }, [&](int groups) {
        auto names = std::make_shared<QStringList>();
        for (int g = 0; g < groups; ++g)
            *names << QStringLiteral("Csoport %1").arg(g);
        return [names] {
            QSet<QString> seen;
            for (const QString &n : *names)
                seen.insert(n.toCaseFolded());
        };
    });

    measure("bracket_expression", 50000, [](int depth) {
        const QString text = QString(depth, u'(') + QStringLiteral("1+2") + QString(depth, u')');
        return [text] {
            if (TESzDokumentum::EvaluateExpression(text) != QLatin1String("3,00"))
                reportWrong("wrong value\n");
        };
    }, [](int depth) {
        const QString text = QString(depth, u'(') + QStringLiteral("1+2") + QString(depth, u')');
        return [text] {
            qsizetype balance = 0;
            for (const QChar c : text)
                balance += c == u'(' ? 1 : c == u')' ? -1 : 0;
            if (balance != 0)
                reportWrong("unbalanced\n");
        };
    });

    measure("page_replace", 8000, [](int count) {
        const QStringList page = replacePage(count);
        return [page, count] {
            const QStringList work = ApplyReplaceCommands(page);
            if (!work.last().contains(QStringLiteral("Érték")) || work.size() != 2 * count + 1)
                reportWrong("marks not replaced\n");
        };
    }, [](int count) {
        const QStringList page = replacePage(count);
        return [page, count] {
            QStringList work = page;
            for (int i = 0; i < count; ++i) {
                const int mark = int((qint64(i) * 7919) % count);
                work[count + 1 + i].replace(pageMark(mark), QStringLiteral("Érték %1").arg(mark));
            }
            if (!work.last().contains(QStringLiteral("Érték")))
                reportWrong("marks not replaced\n");
        };
    });
    return benchWrong() ? 1 : 0;
}
