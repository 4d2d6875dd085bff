// How soon an export of a large list stops after Esc, phase by phase, in every format. The rows:
// a collected table of N rows (a voucher number, a text, two accounts, an amount). Each export
// is run once unstopped, every question of the stop timed and put to its phase:
//   text formats (csv, xml, html): gathering the rows from the table, writing them, putting the
//   file together after the last row; the workbook (xlsx): writing the rows, writing the file out
//   (the library's closing);
// then once more per phase with Esc "pressed" halfway through that phase (the phase's half
// length after its first question). The unstopped export runs twice, the second one timed, so
// the figures are of a warm run. One line per figure:
//   export_<format>_ms                       the unstopped export
//   export_<format>_<phase>_ms               how long the phase took
//   export_<format>_<phase>_max_gap_ms       the longest while in the phase without a question:
//                                            the most an Esc there waits to be seen
//   export_<format>_<phase>_esc_to_stop_ms   Esc in the middle of the phase to the export's
//                                            return (stopped, no file)
// Argument: the rows (80000).
#include "reports/listexport.h"
#include "reports/listkinds.h"
#include "printing/memtable.h"
#include "printing/xlsxexport.h"
#include "benchstats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace reports;

namespace {

void fillTable(TTolvarMemoryDataTable &t, int rows)
{
    t.AddField(QStringLiteral("BIZONYSZAM"), QStringLiteral("Bizonylatszám"), MemoryFieldType::String);
    t.AddField(QStringLiteral("SZOVEG"), QStringLiteral("Szöveg"), MemoryFieldType::String);
    t.AddField(QStringLiteral("TARTOZIK"), QStringLiteral("Tartozik"), MemoryFieldType::String);
    t.AddField(QStringLiteral("KOVETEL"), QStringLiteral("Követel"), MemoryFieldType::String);
    t.AddField(QStringLiteral("FORINTOSSZ"), QStringLiteral("Összeg"), MemoryFieldType::Currency);
    t.Prepare();
    for (int i = 0; i < rows; ++i) {
        t.Append();
        t.FieldData(0)->SetAsString(QStringLiteral("VE%1").arg(i, 7, 10, QLatin1Char('0')));
        t.FieldData(1)->SetAsString(QStringLiteral("Árubeszerzés %1. számla").arg(i % 977));
        t.FieldData(2)->SetAsString(i % 2 ? QStringLiteral("521") : QStringLiteral("454"));
        t.FieldData(3)->SetAsString(i % 2 ? QStringLiteral("454") : QStringLiteral("384"));
        t.FieldData(4)->SetAsCurrency(Money::fromInt(1000 + i % 5000));
    }
}

// One export: the phase each question falls in is told by `phaseOf` (called at the question).
struct Timed {
    std::vector<std::string> phases;              // in order
    std::map<std::string, double> startMs, endMs, maxGapMs;
    double totalMs = 0;
};

// Runs `run` (true: the export finished) with a stop that answers true from `escAfter` ms
// after the first question of phase `escIn` on (`escIn` empty: never); the questions timed
// into `timed`; the ms from the Esc to the return (from the start when there was no Esc).
double runExport(const std::function<bool(const std::function<bool()> &)> &run, const std::function<std::string()> &phaseOf,
                 const std::string &escIn, double escAfter, Timed *timed, bool *finished)
{
    QElapsedTimer clock;
    double last = 0;
    double escAt = -1;
    std::string current;
    auto question = [&] {
        const double now = clock.nsecsElapsed() / 1e6;
        const std::string phase = phaseOf();
        if (escAt < 0 && phase == escIn) escAt = now + escAfter;
        if (timed) {
            if (phase != current) {
                if (!current.empty()) timed->endMs[current] = last;
                current = phase;
                timed->phases.push_back(phase);
                timed->startMs[phase] = last;
            }
            double &gap = timed->maxGapMs[phase];
            gap = std::max(gap, now - last);
        }
        last = now;
        return escAt >= 0 && now >= escAt;
    };
    clock.start();
    *finished = run(question);
    const double total = clock.nsecsElapsed() / 1e6;
    if (timed && !current.empty()) {
        // The while after the last question belongs to the last phase too.
        timed->endMs[current] = total;
        double &gap = timed->maxGapMs[current];
        gap = std::max(gap, total - last);
        timed->totalMs = total;
    }
    return escAt >= 0 ? total - escAt : total;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(10, std::atoi(argv[1])) : benchSize(80000, 300);
    TTolvarMemoryDataTable table;
    fillTable(table, rows);
    QTemporaryDir dir;

    for (const auto &[kind, name] : {std::pair{int(ekCSV), "csv"}, {int(ekXML), "xml"}, {int(ekHTML), "html"}, {int(ekExcel), "xlsx"}}) {
        const QString file = dir.filePath(QStringLiteral("lista.") + QLatin1String(name));
        TExportOptions o;
        o.Kind = kind;
        // The phase of a question: of the text formats by its number (a question for every row
        // gathered, then one for every row written), of the workbook by whether it is being saved.
        int asked = 0;
        bool saving = false;
        auto phaseOf = [&]() -> std::string {
            ++asked;
            if (kind == ekExcel) return saving ? "closing" : "writing";
            return asked <= rows ? "gathering" : asked <= 2 * rows ? "writing" : "finishing";
        };
        auto run = [&](const std::function<bool()> &cancelled) {
            asked = 0;
            saving = false;
            QString error;
            if (kind != ekExcel) return ExportResultTable(table, o, file, &error, cancelled);
            TXlsxWorkbook book(file);
            book.SetCancelled(cancelled);
            WriteTableWorkbook(book, KindVouchers, table, o);
            saving = true;
            return !book.Stopped() && !cancelled() && book.Save();
        };
        Timed timed;
        bool finished = false;
        runExport(run, phaseOf, std::string(), 0, nullptr, &finished);
        QFile::remove(file);
        runExport(run, phaseOf, std::string(), 0, &timed, &finished);
        if (!finished || !QFile::exists(file)) {
            reportWrong("the %s export failed\n", name);
            continue;
        }
        QFile::remove(file);
        std::printf("export_%s_ms %.1f ms\n", name, timed.totalMs);
        for (const std::string &phase : timed.phases) {
            const double start = timed.startMs[phase], end = timed.endMs[phase];
            std::printf("export_%s_%s_ms %.1f ms\n", name, phase.c_str(), end - start);
            std::printf("export_%s_%s_max_gap_ms %.2f ms\n", name, phase.c_str(), timed.maxGapMs[phase]);
            bool whole = false;
            const double escToStop = runExport(run, phaseOf, phase, (end - start) / 2, nullptr, &whole);
            TXlsxWorkbook::WaitForAbandoned();
            // An Esc after the phase's last question (this run went faster than the timed one)
            // lets the export end whole: said, not a fault.
            if (whole) std::fprintf(stderr, "the %s export ended whole: the Esc in its %s came after its last question\n", name, phase.c_str());
            else if (QFile::exists(file)) reportWrong("the stopped %s export left its file\n", name);
            QFile::remove(file);
            std::printf("export_%s_%s_esc_to_stop_ms %.2f ms\n", name, phase.c_str(), std::max(0.0, escToStop));
        }
    }
    std::fflush(stdout);
    return benchWrong() ? 1 : 0;
}
