#pragma once
// The figure a benchmark prints of repeated runs: the middle one, which a pause of a loaded
// machine during one run does not move.
#include <algorithm>

// The middle of the values (the upper of the two middle ones of an even count), 0 when there
// are none.
template <typename List>
double median(List values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}
