#pragma once
// The figure a benchmark prints of repeated runs: the middle one, which a pause of a loaded
// machine during one run does not move; and the sizes of a smoke run.
#include <QtGlobal>

#include <algorithm>
#include <cstdio>

// The middle of the values (the upper of the two middle ones of an even count), 0 when there
// are none.
template <typename List>
double median(List values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// A smoke run (MV_BENCH_SMOKE set, as the test suite runs every benchmark): the program shows
// that it still runs and measures, in seconds; its figures mean nothing then.
inline bool smokeRun() { return qEnvironmentVariableIsSet("MV_BENCH_SMOKE"); }
// A size the benchmark fixes itself: `smallest` in a smoke run.
inline int benchSize(int size, int smallest) { return smokeRun() ? smallest : size; }

// A wrong result found while measuring: said on stderr, and the benchmark ends with 1 at its end
// (benchWrong()), so that a smoke run fails.
inline bool &benchWrong()
{
    static bool wrong = false;
    return wrong;
}
template <typename... Args>
void reportWrong(const char *format, Args... args)
{
    std::fprintf(stderr, format, args...);
    benchWrong() = true;
}
