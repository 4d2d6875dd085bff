// The RTF reader over growing documents: one paragraph of alternating bold and italic runs, and
// many short paragraphs, each at 1x, 2x and 4x. Beside each, the same document built directly
// with Qt's text cursor (the bare library underneath: the same inserts in one edit block) and
// the ratio. Linear growth shows as a time that doubles with the size. Figures: `name value unit`.
#include "printing/rtfdocument.h"
#include "benchstats.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdio>

namespace {

void print(const QByteArray &name, double value, const char *unit) { std::printf("%s %.1f %s\n", name.constData(), value, unit); }

// Runs in one paragraph ("{\b x}{\i y}...") or paragraphs of one word each.
QByteArray document(int count, bool paragraphs)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f1 Liberation Sans;}}\\f1 ";
    rtf.reserve(count * 8 + 64);
    for (int i = 0; i < count; ++i) {
        if (paragraphs) rtf += "sor\\par ";
        else rtf += i % 2 ? "{\\b x}" : "{\\i y}";
    }
    rtf += '}';
    return rtf;
}

double readMs(const QByteArray &rtf)
{
    QTextDocument doc;
    QElapsedTimer t;
    t.start();
    QString error;
    if (!ReadRtfInto(rtf, &doc, &error)) reportWrong("%s\n", qPrintable(error));
    return t.nsecsElapsed() / 1e6;
}

double bareMs(int count, bool paragraphs)
{
    QTextDocument doc;
    doc.setUndoRedoEnabled(false);
    QElapsedTimer t;
    t.start();
    QTextCursor c(&doc);
    c.beginEditBlock();
    QTextCharFormat bold, italic;
    bold.setFontWeight(QFont::Bold);
    bold.setFontFamilies({QStringLiteral("Liberation Sans")});
    italic.setFontItalic(true);
    italic.setFontFamilies({QStringLiteral("Liberation Sans")});
    for (int i = 0; i < count; ++i) {
        if (paragraphs) {
            c.insertText(QStringLiteral("sor"), italic);
            c.insertBlock();
        } else {
            c.insertText(i % 2 ? QStringLiteral("x") : QStringLiteral("y"), i % 2 ? bold : italic);
        }
    }
    c.endEditBlock();
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    for (const bool paragraphs : {false, true}) {
        const int base = benchSize(paragraphs ? 20000 : 16000, paragraphs ? 500 : 400);
        const QByteArray kind = paragraphs ? "rtf_paragraphs_" : "rtf_runs_";
        for (const int factor : {1, 2, 4}) {
            const int count = base * factor;
            const double ours = readMs(document(count, paragraphs));
            const double bare = bareMs(count, paragraphs);
            const QByteArray name = kind + QByteArray::number(count);
            print(name + "_read", ours, "ms");
            print(name + "_bare_cursor", bare, "ms");
            print(name + "_ratio", bare > 0 ? ours / bare : 0, "x");
        }
    }
    return benchWrong() ? 1 : 0;
}
