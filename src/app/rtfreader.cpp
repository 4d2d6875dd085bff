/*
 * Turns RTF bytes into formatted text in one pass, without building a tree. The parser keeps a
 * stack of group states: "{" copies the top and "}" drops it, so formats and the skip mark end
 * with their group. Characters gather first as raw bytes, then as decoded text, and reach the
 * document through a cursor when a format, group or paragraph changes. The format is read from the
 * top of the stack at that moment, so text must be flushed before the state is altered.
 * LoadTextDocument falls back to plain text when the data is not RTF.
 */
#include "app/rtfreader.h"

#include "platform/codepage.h"

#include <QFile>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <cctype>
#include <vector>

namespace {

// Copied whole at "{", so a field added here is inherited by nested groups and restored at "}".
// \plain resets it too, unless it is kept there by hand.
struct GroupState {
    bool skip = false;          // inside a destination whose text is not shown
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // In the unit of \fs: 24 is 12 point.
    int halfPoints = 24;
    int unicodeSkip = 1;        // bytes that stand for the fallback of a \u character
    Qt::Alignment align = Qt::AlignLeft;
};

// Destinations whose content is not document text.
bool isSkippedDestination(const QByteArray &word)
{
    // Consulted only for a word that opens a group. The instruction of a field (fldinst) is listed
    // but its result group is not, so the result text is still shown.
    static const char *const skipped[] = {
        "fonttbl", "colortbl", "stylesheet", "info", "pict", "header", "footer", "headerl",
        "headerr", "headerf", "footerl", "footerr", "footerf", "fldinst", "object", "listtable",
        "listoverridetable", "rsidtbl", "generator", "themedata", "colorschememapping",
        "latentstyles", "datastore", "xmlnstbl", "filetbl", "revtbl", "pgdsctbl", "bkmkstart",
        "bkmkend", "footnote", "annotation", "nonshppict"};
    for (const char *s : skipped)
        if (word == s) return true;
    return false;
}

class RtfParser {
public:
    RtfParser(const QByteArray &data, QTextDocument *doc) : m_data(data), m_cursor(doc) {}

    void run()
    {
        // The bottom entry is the state outside every group. state() needs it to exist, which is
        // why a surplus "}" does not pop it.
        m_stack.push_back(GroupState{});
        m_cursor.setBlockFormat(blockFormat());
        while (m_pos < m_data.size()) {
            const char c = m_data.at(m_pos);
            if (c == '{') {
                // Text before the brace still belongs to the outer format; at "}" the same flush
                // applies the inner format before it is dropped.
                flush();
                m_stack.push_back(m_stack.back());
                ++m_pos;
                m_destinationStart = true;
            } else if (c == '}') {
                flush();
                if (m_stack.size() > 1) m_stack.pop_back();
                ++m_pos;
                m_destinationStart = false;
            } else if (c == '\\') {
                controlWord();
            } else if (c == '\r' || c == '\n') {
                // Raw line ends are not content. They leave m_destinationStart alone, so a
                // destination word may follow its "{" on the next line.
                ++m_pos;
            } else {
                m_destinationStart = false;
                addByte(c);
                ++m_pos;
            }
        }
        flush();
    }

private:
    GroupState &state() { return m_stack.back(); }

    QTextCharFormat charFormat() const
    {
        const GroupState &s = m_stack.back();
        QTextCharFormat f;
        f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(s.italic);
        f.setFontUnderline(s.underline);
        // \fs25 gives 12.5 point; zero or a negative size ends up as 0.5.
        f.setFontPointSize(qMax(1, s.halfPoints) / 2.0);
        return f;
    }

    QTextBlockFormat blockFormat() const
    {
        QTextBlockFormat f;
        f.setAlignment(m_stack.back().align);
        return f;
    }

    void addByte(char c)
    {
        if (state().skip) return;
        // A fallback byte counts once whether it is plain or written as \'hh, because both arrive
        // here.
        if (m_pendingSkip > 0) {
            --m_pendingSkip;
            return;
        }
        m_bytes.append(c);
    }

    void addText(const QString &text)
    {
        if (state().skip || text.isEmpty()) return;
        // The pending bytes stand earlier in the document, so they are decoded into m_text first
        // to keep the order.
        flushBytes();
        m_text += text;
    }

    void flushBytes()
    {
        if (m_bytes.isEmpty()) return;
        // Hungarian documents are written in the Central European code page; others are read
        // as Latin-1, which covers the Western code page's letters.
        m_text += m_codePage == 1250 ? mv::decodeText(m_bytes, mv::TextCodec::Windows1250) : QString::fromLatin1(m_bytes);
        m_bytes.clear();
    }

    void flush()
    {
        flushBytes();
        if (m_text.isEmpty()) return;
        m_cursor.insertText(m_text, charFormat());
        m_text.clear();
    }

    void newParagraph()
    {
        if (state().skip) return;
        flush();
        // The new paragraph takes over the alignment and character format of the current group.
        m_cursor.insertBlock(blockFormat(), charFormat());
    }

    // Aligns the whole paragraph the cursor is in, including text already inserted there;
    // newParagraph reads the same state for the paragraphs that follow.
    void setAlignment(Qt::Alignment a)
    {
        flush();
        state().align = a;
        m_cursor.setBlockFormat(blockFormat());
    }

    // Reads a name, an optional signed number and a delimiter, starting at the backslash. "\fs28
    // Text" gives the word "fs" with 28 and leaves "Text" for run().
    void controlWord()
    {
        ++m_pos; // the backslash
        if (m_pos >= m_data.size()) return;
        const char c = m_data.at(m_pos);
        // The cast matters: bytes from 0x80 up can be negative as char, which isalpha does not
        // accept.
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++m_pos;
            controlSymbol(c);
            return;
        }
        QByteArray word;
        while (m_pos < m_data.size() && std::isalpha(static_cast<unsigned char>(m_data.at(m_pos))))
            word.append(m_data.at(m_pos++));
        bool hasParam = false;
        int param = 0;
        bool negative = false;
        if (m_pos < m_data.size() && m_data.at(m_pos) == '-') {
            negative = true;
            ++m_pos;
        }
        QByteArray digits;
        while (m_pos < m_data.size() && std::isdigit(static_cast<unsigned char>(m_data.at(m_pos))) && digits.size() < 10)
            digits.append(m_data.at(m_pos++));
        if (!digits.isEmpty()) {
            hasParam = true;
            param = digits.toInt() * (negative ? -1 : 1);
        }
        // Just one blank belongs to the word; a second one is text.
        if (m_pos < m_data.size() && m_data.at(m_pos) == ' ') ++m_pos; // the delimiter
        // Read and cleared before the dispatch, so only the first word or symbol after "{" can
        // open a destination.
        const bool atStart = m_destinationStart;
        m_destinationStart = false;
        applyWord(word, hasParam, param, atStart);
    }

    void controlSymbol(char c)
    {
        const bool atStart = m_destinationStart;
        m_destinationStart = false;
        switch (c) {
        case '\\': case '{': case '}':
            addByte(c);
            break;
        case '~':
            addText(QString(QChar(0x00A0)));
            break;
        case '-':
            break; // optional hyphen
        case '_':
            addText(QStringLiteral("-"));
            break;
        case '*':
            // An ignorable destination: its text is never shown.
            if (atStart) {
                flush();
                state().skip = true;
            }
            break;
        // \'f5 becomes the byte 0xF5, which is "ő" in Windows-1250. It joins the neighbouring
        // bytes and is decoded with them. Two characters that are not hexadecimal are consumed
        // without giving a byte.
        case '\'': {
            if (m_pos + 2 <= m_data.size()) {
                bool ok = false;
                const int v = m_data.mid(m_pos, 2).toInt(&ok, 16);
                m_pos += 2;
                if (ok) addByte(char(v));
            }
            break;
        }
        // A backslash before a line end acts like \par. With CR LF the remaining LF is then
        // ignored by run().
        case '\r': case '\n':
            newParagraph();
            break;
        default:
            break;
        }
    }

    void applyWord(const QByteArray &w, bool hasParam, int param, bool atStart)
    {
        if (atStart && isSkippedDestination(w)) {
            flush();
            state().skip = true;
            return;
        }
        // \b and \b1 switch a format on, \b0 switches it off.
        const bool on = !hasParam || param != 0;
        if (w == "par" || w == "sect") {
            newParagraph();
        } else if (w == "line") {
            addText(QString(QChar::LineSeparator));
        } else if (w == "tab") {
            addText(QStringLiteral("\t"));
        } else if (w == "emdash") {
            addText(QString(QChar(0x2014)));
        } else if (w == "endash") {
            addText(QString(QChar(0x2013)));
        } else if (w == "bullet") {
            addText(QString(QChar(0x2022)));
        } else if (w == "lquote") {
            addText(QString(QChar(0x2018)));
        } else if (w == "rquote") {
            addText(QString(QChar(0x2019)));
        } else if (w == "ldblquote") {
            addText(QString(QChar(0x201C)));
        } else if (w == "rdblquote") {
            addText(QString(QChar(0x201D)));
        } else if (w == "u" && hasParam) {
            const char16_t ch = char16_t(param < 0 ? param + 65536 : param);
            addText(QString(QChar(ch)));
            m_pendingSkip = state().unicodeSkip;
            // Leaves early, as the reset at the end would cancel the skip just set.
            return;
        } else if (w == "ansicpg" && hasParam) {
            m_codePage = param;
        } else if (w == "uc" && hasParam) {
            state().unicodeSkip = qMax(0, param);
        } else if (w == "b") {
            flush();
            state().bold = on;
        } else if (w == "i") {
            flush();
            state().italic = on;
        } else if (w == "ul") {
            flush();
            state().underline = on;
        } else if (w == "ulnone") {
            flush();
            state().underline = false;
        } else if (w == "fs" && hasParam) {
            flush();
            state().halfPoints = param;
        } else if (w == "plain") {
            flush();
            // Resets just the character formats, the size back to 12 point. Losing the skip mark
            // here would let the text of a hidden destination through.
            const GroupState keep = state();
            state() = GroupState{};
            state().skip = keep.skip;
            state().unicodeSkip = keep.unicodeSkip;
            state().align = keep.align;
        } else if (w == "pard") {
            setAlignment(Qt::AlignLeft);
        } else if (w == "ql") {
            setAlignment(Qt::AlignLeft);
        } else if (w == "qr") {
            setAlignment(Qt::AlignRight);
        } else if (w == "qc") {
            setAlignment(Qt::AlignHCenter);
        } else if (w == "qj") {
            setAlignment(Qt::AlignJustify);
        }
        // A control word that gets here ends a pending fallback, so the text after it is not
        // swallowed.
        m_pendingSkip = 0;
    }

    // A reference, not a copy: the caller's array must outlive the parser.
    const QByteArray &m_data;
    QTextCursor m_cursor;
    std::vector<GroupState> m_stack;
    qsizetype m_pos = 0;
    // Undecoded bytes that come after the text in m_text.
    QByteArray m_bytes;
    QString m_text;
    int m_pendingSkip = 0;
    // In force until \ansicpg names another code page.
    int m_codePage = 1250;
    bool m_destinationStart = false;
};

} // namespace

bool LooksLikeRtf(const QByteArray &data)
{
    return data.trimmed().startsWith("{\\rtf");
}

bool ReadRtfInto(const QByteArray &data, QTextDocument *doc)
{
    doc->clear();
    if (!LooksLikeRtf(data)) return false;
    // Trimmed so that blanks around the outer braces do not become text. It needs a name because
    // the parser refers to it while running.
    const QByteArray body = data.trimmed();
    RtfParser(body, doc).run();
    return true;
}

bool LoadTextDocument(const QString &path, QTextDocument *doc)
{
    doc->clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray data = f.readAll();
    if (ReadRtfInto(data, doc)) return true;
    doc->setPlainText(mv::decodeDetected(data));
    return true;
}
