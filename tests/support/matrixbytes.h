#pragma once
// Reads a raw matrix-printer job back as an Epson ESC/P printer would print it: the head moves
// by the width of a character of the current pitch and mode (10 or 12 characters an inch,
// condensed 17.14 or 20, double width twice as wide), a carriage return takes it to the left
// edge, a line feed to the next line, a form feed to the next page. Every character that is not
// a blank leaves a glyph; a glyph put where another already stands on the same line is an
// overprint. Only the controls the program sends are known: anything else is said as unknown,
// so a test never reads bytes it does not understand.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace matrixbytes {

struct Glyph {
    double from = 0, to = 0;   // mm from the left edge
    char byte = 0;
};

struct PrintedJob {
    // page -> line -> the glyphs in the order printed
    QMap<int, QMap<int, QList<Glyph>>> pages;
    // page -> line -> the underlined blanks (a horizontal line of the page)
    QMap<int, QMap<int, QList<Glyph>>> underlines;
    QStringList overprints;   // "page P line L: 'x' over 'y' at N mm"
    QStringList unknown;      // bytes the reader does not know

    // The glyphs of a line left to right, a blank where a gap of more than half a character
    // stands between two (the printer's own bytes: accented letters in its code page).
    QString lineText(int page, int line) const
    {
        QList<Glyph> glyphs = pages.value(page).value(line);
        std::stable_sort(glyphs.begin(), glyphs.end(), [](const Glyph &a, const Glyph &b) { return a.from < b.from; });
        QString out;
        double end = -1;
        for (const Glyph &g : glyphs) {
            if (end >= 0 && g.from - end > (g.to - g.from) / 2) out += u' ';
            out += QChar::fromLatin1(g.byte);
            end = g.to;
        }
        return out;
    }
    // The line of the page whose text holds `text`, or -1.
    int lineOf(int page, const QString &text) const
    {
        const QMap<int, QList<Glyph>> lines = pages.value(page);
        for (auto it = lines.cbegin(); it != lines.cend(); ++it)
            if (lineText(page, it.key()).contains(text)) return it.key();
        return -1;
    }
};

inline PrintedJob read(const QByteArray &job)
{
    PrintedJob out;
    bool condensed = false, doubleWidth = false, twelve = false, underline = false;
    double x = 0;
    int line = 0, page = 0;
    const auto width = [&] {
        double w = condensed ? (twelve ? 25.4 / 20 : 25.4 / 17.14) : (twelve ? 25.4 / 12 : 25.4 / 10);
        return doubleWidth ? 2 * w : w;
    };
    for (qsizetype i = 0; i < job.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(job.at(i));
        if (c == 0x1B) {
            const char n = i + 1 < job.size() ? job.at(i + 1) : 0;
            const unsigned char arg = i + 2 < job.size() ? static_cast<unsigned char>(job.at(i + 2)) : 0;
            switch (n) {
            case 'P': twelve = false; i += 1; break;
            case 'M': twelve = true; i += 1; break;
            case 'W': doubleWidth = arg == 1; i += 2; break;
            case '-': underline = arg == 1; i += 2; break;
            case 'p': case 'w': case '3': i += 2; break;
            case 'E': case 'F': case 'G': case 'H': case '4': case '5': i += 1; break;
            default: out.unknown << QStringLiteral("ESC %1 at %2").arg(int(n)).arg(i); i += 1; break;
            }
            continue;
        }
        switch (c) {
        case 0x0F: condensed = true; continue;
        case 0x12: condensed = false; continue;
        case 0x0D: x = 0; continue;
        case 0x0A: ++line; continue;
        case 0x0C: ++page; line = 0; x = 0; continue;
        case 0x00: continue;
        default: break;
        }
        if (c < 32) {
            out.unknown << QStringLiteral("byte %1 at %2").arg(int(c)).arg(i);
            continue;
        }
        const double w = width();
        if (c == ' ' && underline) out.underlines[page][line].append({x, x + w, ' '});
        if (c != ' ') {
            QList<Glyph> &glyphs = out.pages[page][line];
            // A few tenths of a millimetre of the head's rounding are no overprint.
            for (const Glyph &g : std::as_const(glyphs))
                if (x < g.to - 0.3 && g.from < x + w - 0.3) {
                    out.overprints << QStringLiteral("page %1 line %2: '%3' over '%4' at %5 mm")
                                          .arg(page).arg(line).arg(QChar::fromLatin1(char(c))).arg(QChar::fromLatin1(g.byte))
                                          .arg(x, 0, 'f', 1);
                    break;
                }
            glyphs.append({x, x + w, char(c)});
        }
        x += w;
    }
    return out;
}

} // namespace matrixbytes
