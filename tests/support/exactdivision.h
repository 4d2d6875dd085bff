#pragma once
// Exact division for the models tests write from the rules of rounding: integers of any scale
// (ten-thousandths, whole forints), worked in 128 bits so a product of two amounts never
// overflows.
#include <QtGlobal>

// num / den rounded half away from zero.
inline qint64 divAway(__int128 num, __int128 den)
{
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const __int128 magnitude = num < 0 ? -num : num;
    __int128 q = magnitude / den;
    if ((magnitude % den) * 2 >= den) ++q;
    return qint64(num < 0 ? -q : q);
}
