#include "platform/textcut.h"

#include <QTextBoundaryFinder>

namespace mv {

qsizetype codePointCount(QStringView text)
{
    qsizetype n = text.size();
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text[i].isHighSurrogate() && text[i + 1].isLowSurrogate()) {
            --n;
            ++i;
        }
    return n;
}

namespace {
// The UTF-16 position just after n code points.
qsizetype endOfCodePoints(const QString &text, qsizetype n)
{
    qsizetype end = 0;
    for (qsizetype points = 0; end < text.size() && points < n; ++points)
        end += (text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate()) ? 2 : 1;
    return end;
}
} // namespace

QString cutToCodePoints(const QString &text, qsizetype n)
{
    if (text.size() <= n) return text;
    return text.left(endOfCodePoints(text, qMax<qsizetype>(0, n)));
}

QString cutToWidth(const QString &text, qsizetype width)
{
    if (width <= 0) return QStringLiteral("");
    if (text.size() <= width) return text;   // UTF-16 units are never fewer than code points
    qsizetype end = endOfCodePoints(text, width);
    if (end >= text.size()) return text;
    // Back to the start of the character the cut would split.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.setPosition(end);
    if (!graphemes.isAtBoundary()) end = qMax<qsizetype>(0, graphemes.toPreviousBoundary());
    return text.left(end);
}

} // namespace mv
