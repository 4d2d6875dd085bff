#pragma once
// Field widths count characters the way SQLite's length() and substr() count them: code
// points. A text cut to its width never splits a character (no half of a surrogate pair is
// ever stored) nor a character made of several code points (a letter with its accent, an
// emoji sequence): the cut falls back to the start of that character.
#include <QString>

namespace mv {

// The number of code points of the text.
qsizetype codePointCount(QStringView text);
// The first n code points of the text (MV_LEFT(text, n) in SQL).
QString cutToCodePoints(const QString &text, qsizetype n);
// The text cut to at most `width` code points, on a character boundary.
QString cutToWidth(const QString &text, qsizetype width);

} // namespace mv
