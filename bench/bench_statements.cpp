// Figures of a statement definition as long as a hostile file makes it, one a line as
// "name value unit": a definition of N rows, each row's formula referring to the next row (the
// last one to an account), read from its file text and computed, at 1x, 2x and 4x the size, so
// the growth shows linear; beside it the bare work underneath over the same text (the text cut
// into lines and each "key=value" pair put into a hash), and the ratio.
//
//   statement_rows_<N>_load_ms      the definition read from its text (N rows)
//   statement_rows_<N>_compute_ms   its checks (references, circles) and its computation
//   bare_statement_rows_<N>_ms      the same text split into lines and pairs, each pair hashed
//   statement_rows_<N>_ratio        load and compute over the bare figure
//   statement_ms_per_1000_rows_<N>  load and compute per thousand rows: steady when linear
//   statement_cpu_ms_per_1000_rows_<N>  the same over the processor time the thread spent,
//                                   steadier than the clock on a loaded machine
//
// Argument: the smallest number of rows (10000).
#include "periodend/statementdefinition.h"
#include "periodend/statementformula.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

class NoBalances : public periodend::TStatementBalances {
public:
    bool AccountTotals(const QString &, Money &Debit, Money &Credit) const override
    {
        Debit = Money::fromInt(50);
        Credit = Money();
        return true;
    }
};

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

QByteArray chainDefinition(int rows)
{
    QByteArray file = "[ALAPADATOK]\nKOD=9\nNYELVEK=MAGYAR\n";
    for (int code = 1; code <= rows; ++code) {
        const QByteArray formula = code < rows ? "$" + QByteArray::number(code + 1) : QByteArray("E1");
        file += "[SOR" + QByteArray::number(code) + "]\nNYKOD=9\nKOD=" + QByteArray::number(code)
                + "\nFELIRAT1=Sor " + QByteArray::number(code) + "\nDEFINICIO=" + formula + "\nTIPUS=0\n";
    }
    return file;
}

double bareMs(const QByteArray &text)
{
    QElapsedTimer t;
    t.start();
    QHash<QByteArray, QByteArray> pairs;
    QByteArray section;
    for (const QByteArray &line : text.split('\n')) {
        if (line.startsWith('[')) {
            section = line;
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (eq > 0) pairs.insert(section + line.left(eq), line.mid(eq + 1));
    }
    const double ms = t.nsecsElapsed() / 1e6;
    return pairs.isEmpty() ? 0 : ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int base = argc > 1 ? std::max(100, std::atoi(argv[1])) : 10000;
    for (const int rows : {base, base * 2, base * 4}) {
        const QByteArray text = chainDefinition(rows);
        periodend::TBevallasDefinicio def;
        periodend::TDefinitionFileError error;
        QElapsedTimer t;
        t.start();
        const double cpuStart = threadCpuMs();
        if (!periodend::LoadDefinitionData(text, def, &error)) {
            std::fprintf(stderr, "definition not read: %s\n", qPrintable(error.Message));
            return 1;
        }
        const double loadMs = t.nsecsElapsed() / 1e6;
        t.restart();
        NoBalances balances;
        if (!periodend::ComputeStatement(def, balances) || def.Sorok.front().Szamitott != Money::fromInt(50)) {
            std::fprintf(stderr, "definition not computed\n");
            return 1;
        }
        const double computeMs = t.nsecsElapsed() / 1e6;
        const double cpuMs = threadCpuMs() - cpuStart;
        const double bare = bareMs(text);
        std::printf("statement_rows_%d_load_ms %.1f ms\n", rows, loadMs);
        std::printf("statement_rows_%d_compute_ms %.1f ms\n", rows, computeMs);
        std::printf("bare_statement_rows_%d_ms %.1f ms\n", rows, bare);
        std::printf("statement_rows_%d_ratio %.1f x\n", rows, bare > 0 ? (loadMs + computeMs) / bare : 0.0);
        std::printf("statement_ms_per_1000_rows_%d %.2f ms\n", rows, (loadMs + computeMs) * 1000.0 / rows);
        std::printf("statement_cpu_ms_per_1000_rows_%d %.2f ms\n", rows, cpuMs * 1000.0 / rows);
    }
    return 0;
}
