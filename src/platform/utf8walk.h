#pragma once
// One reading of UTF-8 for every check of outside text that needs more than "whole or not".
#include <QByteArray>

#include <functional>

namespace mv {

// Reads `data` as UTF-8, giving every whole character beyond ASCII to `onCharacter`; returns
// the offset of the first byte that starts no whole character (-1: none). With `readOn` the
// walk goes on past such a byte to the end, else it stops there.
qsizetype walkUtf8(const QByteArray &data, const std::function<void(char32_t)> &onCharacter, bool readOn);

} // namespace mv
