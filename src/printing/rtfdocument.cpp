#include "printing/rtfdocument.h"
#include "platform/folderhandle.h"
#include "platform/savefile.h"
#include "platform/userfile.h"

#include "platform/codepage.h"
#include "printing/pagerenderer.h"
#include "printing/richtextpages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>
#include <QTextOption>

#include <cctype>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Tab stops are kept in twips in the file and in device-independent pixels (1/96 inch) in
// the document.
constexpr double TwipsPerPixel = 15.0;

// Where the bytes of a group go: Text into the document, FontTable into the name of the current
// font, Picture into the hex data, and Skip nowhere. An inner group inherits the value with the
// rest of the state, so everything nested in a skipped group is skipped too, except a \*\shppict
// group, which takes its parent's value.
enum class Destination { Text, Skip, FontTable, Picture };

// Properties with group scope. Opening a group copies the whole struct and closing it drops the
// copy, which is how RTF formatting returns to its earlier value without any "off" word. A
// property that must outlive its group belongs in the parser's own fields instead.
struct GroupState {
    Destination dest = Destination::Text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // Font size in half points, as \fs gives it: 24 is 12 points.
    int halfPoints = 24;
    int font = -1;              // \f number; -1: the document's default font
    int unicodeSkip = 1;        // bytes that stand for the fallback of a \u character
    Qt::Alignment align = Qt::AlignLeft;
    QList<QTextOption::Tab> tabs;
    // Type of the next \tx stop. RTF names the type before the position, so it has to wait here
    // between the two words.
    QTextOption::TabType nextTabType = QTextOption::LeftTab;
};

// Destinations whose content is not document text.
bool isSkippedDestination(const QByteArray &word)
{
    // Looked up only for the first word of a group; the same word further on does not start a
    // skip. A field's instruction (fldinst) is listed but its result is not, so the text the field
    // shows is kept. nonshppict is listed because it repeats the picture of a shppict group, which
    // would otherwise appear twice.
    static const char *const skipped[] = {
        "colortbl", "stylesheet", "info", "header", "footer", "headerl",
        "headerr", "headerf", "footerl", "footerr", "footerf", "fldinst", "object", "listtable",
        "listoverridetable", "rsidtbl", "generator", "themedata", "colorschememapping",
        "latentstyles", "datastore", "xmlnstbl", "filetbl", "revtbl", "pgdsctbl", "bkmkstart",
        "bkmkend", "footnote", "annotation", "nonshppict", "panose", "falt"};
    for (const char *s : skipped)
        if (word == s) return true;
    return false;
}

// One pass over one document; an object is used for a single run. The data must start with "{",
// which ReadRtfInto ensures by trimming, so the first step opens the document's own group and the
// base state below it is not popped by a stray "}".
class RtfParser {
public:
    RtfParser(const QByteArray &data, QTextDocument *doc) : m_data(data), m_cursor(doc) {}

    // False with the reason in `error` when the data is damaged.
    bool run(QString *error)
    {
        // One edit block for the whole document: the layout is told of the change once at the
        // end instead of laying the paragraph out again after every formatting run.
        m_cursor.beginEditBlock();
        // The edit block is closed on failure as well, so parse must report errors by its result
        // and leave no other way out. What it inserted before the error stays in the document
        // until ReadRtfInto clears it.
        const bool ok = parse(error);
        m_cursor.endEditBlock();
        return ok;
    }

private:
    bool parse(QString *error)
    {
        // A base state below the document's own group. It makes the stack size 2 inside the
        // outermost group and 1 again when that group closes, which is what the two size tests
        // below rely on.
        m_stack.push_back(GroupState{});
        bool rootClosed = false;
        while (m_pos < m_data.size() && m_error.isEmpty()) {
            const char c = m_data.at(m_pos);
            if (c == '{') {
                // Text gathered so far belongs to the outer group and has to go in before the
                // inner one can change the destination or the format.
                flush();
                // The base state counts towards the bound, so at most RtfMaxDepth - 1 groups can
                // be open.
                if (int(m_stack.size()) >= RtfMaxDepth) {
                    fail(QStringLiteral("túl mélyen egymásba ágyazott csoportok"));
                    break;
                }
                m_stack.push_back(m_stack.back());
                ++m_pos;
                // The next control word may name a destination. Line breaks leave the flag
                // standing, while an ordinary byte, a control word or a control symbol clears it.
                m_destinationStart = true;
            } else if (c == '}') {
                // The document's own group ends: its last paragraph keeps the properties in force.
                if (m_stack.size() == 2) {
                    // Must come before the group is popped, since blockFormat reads the alignment
                    // and tabs from the top of the stack.
                    flush();
                    m_cursor.setBlockFormat(blockFormat());
                }
                endGroup();
                ++m_pos;
                m_destinationStart = false;
                // The first group holds the whole document; anything after it is ignored.
                if (m_stack.size() == 1) {
                    rootClosed = true;
                    break;
                }
            } else if (c == '\\') {
                controlWord();
            } else if (c == ';' && state().dest == Destination::FontTable) {
                // A literal ";" ends a font's name; an escaped one (\'3b) belongs to it.
                flush();
                // Relies on the flush just before it: until then the last letters of the name are
                // still in m_bytes or m_text, not in m_fontName.
                finishFontName();
                ++m_pos;
            } else if (c == '\r' || c == '\n') {
                // Raw line breaks only wrap the file. Paragraphs come from \par and its like, or
                // from a backslash right before the line break.
                ++m_pos;
            } else if (c == '\0') {
                // Zero bytes are accepted only as \bin data, which controlWord steps over as a
                // block and so never reaches this test.
                fail(QStringLiteral("bináris adat a szövegben"));
            } else {
                m_destinationStart = false;
                addByte(c);
                ++m_pos;
            }
        }
        // The data ran out before the outermost group closed. An earlier error is kept, as it says
        // more about the cause.
        if (m_error.isEmpty() && !rootClosed) fail(QStringLiteral("a dokumentum csonka, hiányzik a vége"));
        if (!m_error.isEmpty()) {
            if (error) *error = m_error;
            return false;
        }
        flush();
        return true;
    }

    // The reference points into a vector, so it must not be held across the opening or closing of
    // a group.
    GroupState &state() { return m_stack.back(); }

    void fail(const QString &why)
    {
        // The first error wins and also ends the parse loop. The position is a byte offset into
        // the trimmed data, so white space in front of the document is not counted.
        if (m_error.isEmpty())
            m_error = QStringLiteral("Sérült RTF dokumentum (%1. bájt): %2.").arg(m_pos).arg(why);
    }

    // A document past the reader's size bounds is refused whole, not read in part.
    void tooLarge(const QString &what)
    {
        if (m_error.isEmpty()) m_error = QStringLiteral("Az RTF dokumentum túl nagy: %1.").arg(what);
    }

    void endGroup()
    {
        // Flushing first uses the closing group's own format and destination; after the pop the
        // same text would take the outer group's.
        flush();
        // The depth tests let only the group that began the entry or the picture finish it. A
        // nested group, such as an alternative font name or extra picture properties, closes
        // without effect.
        if (state().dest == Destination::FontTable && m_fontTableDepth == int(m_stack.size())) finishFontName();
        if (state().dest == Destination::Picture && m_picture.depth == int(m_stack.size())) finishPicture();
        m_stack.pop_back();
    }

    // A picture group's end: a PNG or JPEG picture goes into the text at its place and size
    // (its goal size in twips, scaled), its data held in the document itself. A kind the
    // subset does not draw (a metafile: a writer puts one beside the PNG for older readers) or
    // data that is no readable picture is left out.
    void finishPicture()
    {
        // Taking the picture out resets the field, so its depth is 0 again and no later group end
        // can match it.
        const Picture p = std::exchange(m_picture, Picture{});
        if (p.kind.isEmpty()) return;
        // Raw \bin data wins over hex digits when a group holds both.
        const QByteArray bytes = p.binary.isEmpty() ? QByteArray::fromHex(p.hex) : p.binary;
        const QImage image = PagePictureImage(bytes, false);
        if (image.isNull()) return;
        // Pictures and text runs share one counter, so the bound limits all the formatted pieces
        // of the document together.
        if (++m_runs > RtfMaxRuns) {
            tooLarge(QStringLiteral("több mint %1 formázott szövegrész").arg(RtfMaxRuns));
            return;
        }
        QTextImageFormat f;
        f.setName(QStringLiteral("data:image/%1;base64,").arg(QString::fromLatin1(p.kind)) + QString::fromLatin1(bytes.toBase64()));
        // Scales are percentages, and 0 stands for not given. Example: \picwgoal1440 with
        // \picscalex50 is 1440 / 15 = 96 pixels, halved to 48. Without a goal size the picture's
        // own pixel size is scaled instead.
        const qreal scaleX = p.scaleX > 0 ? p.scaleX / 100.0 : 1.0, scaleY = p.scaleY > 0 ? p.scaleY / 100.0 : 1.0;
        f.setWidth((p.goalWidth > 0 ? p.goalWidth / TwipsPerPixel : image.width()) * scaleX);
        f.setHeight((p.goalHeight > 0 ? p.goalHeight / TwipsPerPixel : image.height()) * scaleY);
        // Shown in the editor from the document itself.
        m_cursor.document()->addResource(QTextDocument::ImageResource, QUrl(f.name()), image);
        m_cursor.insertImage(f);
    }

    QTextCharFormat charFormat() const
    {
        const GroupState &s = m_stack.back();
        QTextCharFormat f;
        f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(s.italic);
        f.setFontUnderline(s.underline);
        f.setFontPointSize(qMax(1, s.halfPoints) / 2.0);
        // A number without an entry in the font table sets no family at all, so the run stays in
        // the document's default font. The writer depends on this: it declares \deff0 but never
        // defines a font 0.
        const int font = s.font >= 0 ? s.font : m_defaultFont;
        const auto it = m_fonts.constFind(font);
        if (it != m_fonts.constEnd() && !it->isEmpty()) f.setFontFamilies(QStringList{*it});
        return f;
    }

    QTextBlockFormat blockFormat() const
    {
        QTextBlockFormat f;
        f.setAlignment(m_stack.back().align);
        if (!m_stack.back().tabs.isEmpty()) f.setTabPositions(m_stack.back().tabs);
        return f;
    }

    void addByte(char c)
    {
        if (state().dest == Destination::Skip) return;
        if (state().dest == Destination::Picture) {
            // Keeps the hex digits only, so the line breaks and spaces between them do no harm.
            if (std::isxdigit(static_cast<unsigned char>(c))) m_picture.hex.append(c);
            return;
        }
        if (m_pendingSkip > 0) {
            --m_pendingSkip;
            return;
        }
        m_bytes.append(c);
    }

    void addText(const QString &text)
    {
        if (state().dest == Destination::Skip || state().dest == Destination::Picture || text.isEmpty()) return;
        // Bytes already waiting come before this text, so they must be decoded first or the
        // letters would change order.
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
        // Hands the waiting text to the current destination. Each change of character format must
        // call this first, because the text is inserted with the format in force now and not with
        // the one it was read under. Empty buffers cost nothing and are not counted as a run.
        flushBytes();
        if (m_text.isEmpty()) return;
        if (state().dest == Destination::FontTable) {
            m_fontName += m_text;
        } else if (state().dest == Destination::Text) {
            if (++m_runs > RtfMaxRuns) {
                tooLarge(QStringLiteral("több mint %1 formázott szövegrész").arg(RtfMaxRuns));
                m_text.clear();
                return;
            }
            m_cursor.insertText(m_text, charFormat());
        }
        m_text.clear();
    }

    // A font table entry ends at its literal ";" or at the end of its group.
    void finishFontName()
    {
        // -1 means no entry is open. In "{\f1 Arial;}" the ";" stores the name and sets -1, so the
        // closing brace that follows finds nothing to do.
        if (m_fontNumber < 0) return;
        const QString name = m_fontName.trimmed();
        // The first definition of a number is kept; a repeated one is ignored.
        if (!m_fonts.contains(m_fontNumber)) m_fonts.insert(m_fontNumber, name);
        m_fontNumber = -1;
        m_fontName.clear();
    }

    void newParagraph()
    {
        if (state().dest != Destination::Text) return;
        flush();
        // Paragraph ends are one fewer than paragraphs, so reaching the bound here would already
        // make one paragraph too many; hence >= where the run counter uses >.
        if (++m_paragraphs >= RtfMaxParagraphs) {
            tooLarge(QStringLiteral("több mint %1 bekezdés").arg(RtfMaxParagraphs));
            return;
        }
        // The paragraph's own properties are those in force at its end.
        m_cursor.setBlockFormat(blockFormat());
        // The new paragraph starts with the same properties, as RTF keeps them until \pard or
        // another word changes them.
        m_cursor.insertBlock(blockFormat(), charFormat());
    }

    void setAlignment(Qt::Alignment a)
    {
        // Alignment belongs to the paragraph and is applied at its end, so \qc anywhere before
        // \par centres the whole paragraph.
        flush();
        state().align = a;
    }

    void controlWord()
    {
        // Reads a backslash sequence: letters, an optional sign and digits, then one optional
        // space. "\fs24 x" gives the word fs, the parameter 24 and the text "x". The word and the
        // number are both bounded in length, so damaged data cannot make them grow without end.
        ++m_pos; // the backslash
        if (m_pos >= m_data.size()) {
            fail(QStringLiteral("a dokumentum csonka"));
            return;
        }
        const char c = m_data.at(m_pos);
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++m_pos;
            controlSymbol(c);
            return;
        }
        QByteArray word;
        while (m_pos < m_data.size() && std::isalpha(static_cast<unsigned char>(m_data.at(m_pos)))) {
            if (word.size() >= RtfMaxWordLength) {
                fail(QStringLiteral("túl hosszú vezérlőszó"));
                return;
            }
            word.append(m_data.at(m_pos++));
        }
        bool hasParam = false;
        qint64 param = 0;
        bool negative = false;
        if (m_pos < m_data.size() && m_data.at(m_pos) == '-') {
            negative = true;
            ++m_pos;
        }
        QByteArray digits;
        while (m_pos < m_data.size() && std::isdigit(static_cast<unsigned char>(m_data.at(m_pos)))) {
            if (digits.size() >= RtfMaxDigits) {
                fail(QStringLiteral("túl hosszú szám"));
                return;
            }
            digits.append(m_data.at(m_pos++));
        }
        if (!digits.isEmpty()) {
            hasParam = true;
            param = digits.toLongLong() * (negative ? -1 : 1);
        }
        // Only one space belongs to the word; a second one is text. For \bin this must be done
        // before the data is cut out, because the raw bytes begin right after it.
        if (m_pos < m_data.size() && m_data.at(m_pos) == ' ') ++m_pos; // the delimiter
        const bool atStart = m_destinationStart;
        m_destinationStart = false;
        // Handled with the full 64-bit value, before the parameter is narrowed for the other
        // words.
        if (word == "bin") {
            binary(hasParam ? param : 0);
            return;
        }
        // Parameters that do not fit a 32-bit number are meaningless to the subset.
        const int small = int(qBound(qint64(-2147483647), param, qint64(2147483647)));
        applyWord(word, hasParam, small, atStart);
    }

    // \binN: N raw bytes that are never text.
    void binary(qint64 count)
    {
        // Compared with the bytes left rather than by adding to m_pos, so a huge count cannot
        // overflow the sum.
        if (count < 0 || count > m_data.size() - m_pos) {
            fail(QStringLiteral("a bináris adat túlnyúlik a dokumentum végén"));
            return;
        }
        if (state().dest == Destination::Picture) m_picture.binary = m_data.mid(m_pos, count);
        m_pos += count;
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
                state().dest = Destination::Skip;
                // The word that names the destination follows; a picture's own group
                // (\*\shppict) is read.
                m_destinationStart = true;
                m_ignorable = true;
            }
            break;
        case '\'': {
            if (m_pos + 2 > m_data.size()) {
                fail(QStringLiteral("a dokumentum csonka"));
                break;
            }
            bool ok = false;
            const int v = m_data.mid(m_pos, 2).toInt(&ok, 16);
            m_pos += 2;
            if (ok) addByte(char(v));
            break;
        }
        case '\r': case '\n':
            newParagraph();
            break;
        default:
            break;
        }
    }

    void applyWord(const QByteArray &w, bool hasParam, int param, bool atStart)
    {
        // The mark left by \* is good for the next word only, whichever it is.
        const bool ignorable = std::exchange(m_ignorable, false);
        if (atStart && ignorable && w == "shppict" && m_stack.size() >= 2) {
            // \* has just set this group to Skip. Taking the parent's destination back makes the
            // \pict group inside readable, yet it stays skipped when the parent is skipped.
            state().dest = m_stack[m_stack.size() - 2].dest;
            return;
        }
        if (atStart && w == "pict" && state().dest != Destination::Skip && state().dest != Destination::Picture) {
            flush();
            // The text before the picture was flushed one step earlier, so the picture lands after
            // it.
            state().dest = Destination::Picture;
            m_picture = Picture{};
            m_picture.depth = int(m_stack.size());
            return;
        }
        if (state().dest == Destination::Picture) {
            if (w == "pngblip") m_picture.kind = "png";
            else if (w == "jpegblip") m_picture.kind = "jpeg";
            else if (w == "picwgoal" && hasParam) m_picture.goalWidth = qMax(0, param);
            else if (w == "pichgoal" && hasParam) m_picture.goalHeight = qMax(0, param);
            else if (w == "picscalex" && hasParam) m_picture.scaleX = qBound(0, param, 10000);
            else if (w == "picscaley" && hasParam) m_picture.scaleY = qBound(0, param, 10000);
            else if (w == "wmetafile" || w == "emfblip" || w == "macpict" || w == "dibitmap" || w == "wbitmap")
                m_picture.unsupported = true;
            // An unsupported kind keeps the picture out whatever order the words come in, since
            // finishPicture ignores a picture with an empty kind.
            if (m_picture.unsupported) m_picture.kind.clear();
            return;
        }
        if (atStart && isSkippedDestination(w)) {
            flush();
            state().dest = Destination::Skip;
            return;
        }
        if (atStart && w == "fonttbl") {
            flush();
            state().dest = Destination::FontTable;
            m_fontTableDepth = int(m_stack.size());
            return;
        }
        if (state().dest == Destination::FontTable) {
            // Inside the font table only the numbers and names of the fonts matter; a name may
            // hold characters outside the code page as \u escapes.
            if (w == "f" && hasParam) {
                // Closes the entry before this one, which covers tables that list their fonts
                // without a group for each.
                flush();
                finishFontName();
                m_fontNumber = param;
                m_fontName.clear();
                m_fontTableDepth = int(m_stack.size());
            } else if (w == "u" && hasParam) {
                addText(QString(QChar(char16_t(param < 0 ? param + 65536 : param))));
                m_pendingSkip = state().unicodeSkip;
            } else if (w == "uc" && hasParam) {
                state().unicodeSkip = qBound(0, param, 8);
            }
            return;
        }
        // Toggle words switch on when bare or with a non-zero number: \b and \b1 are on, \b0 is
        // off.
        const bool on = !hasParam || param != 0;
        if (w == "par" || w == "sect" || w == "page" || w == "row") {
            newParagraph();
        } else if (w == "line") {
            addText(QString(QChar::LineSeparator));
        } else if (w == "tab" || w == "cell") {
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
            // Values above 32767 are written as negative 16-bit numbers: -1279 + 65536 = 64257,
            // U+FB01. A character outside the 16-bit range comes as two such words, whose halves
            // meet in m_text because nothing between them flushes it.
            const char16_t ch = char16_t(param < 0 ? param + 65536 : param);
            addText(QString(QChar(ch)));
            // Returns early to keep the count just set; the reset at the end of the method would
            // clear it.
            m_pendingSkip = state().unicodeSkip;
            return;
        } else if (w == "ansicpg" && hasParam) {
            m_codePage = param;
        } else if (w == "deff" && hasParam) {
            m_defaultFont = param;
        } else if (w == "uc" && hasParam) {
            state().unicodeSkip = qBound(0, param, 8);
        } else if (w == "f" && hasParam) {
            flush();
            state().font = param;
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
            state().halfPoints = qBound(2, param, 3276);
        } else if (w == "plain") {
            flush();
            GroupState &s = state();
            s.bold = s.italic = s.underline = false;
            s.halfPoints = 24;
            s.font = -1;
        } else if (w == "pard") {
            flush();
            state().align = Qt::AlignLeft;
            state().tabs.clear();
            state().nextTabType = QTextOption::LeftTab;
        } else if (w == "ql") {
            setAlignment(Qt::AlignLeft);
        } else if (w == "qr") {
            setAlignment(Qt::AlignRight);
        } else if (w == "qc") {
            setAlignment(Qt::AlignHCenter);
        } else if (w == "qj") {
            setAlignment(Qt::AlignJustify);
        } else if (w == "tqr") {
            state().nextTabType = QTextOption::RightTab;
        } else if (w == "tqc") {
            state().nextTabType = QTextOption::CenterTab;
        } else if (w == "tx" && hasParam) {
            // Caps the list, which is copied with each group that opens. Example: \tqr\tx9000 puts
            // a right tab at 9000 / 15 = 600 pixels. The type falls back to left after each stop,
            // even one that was dropped.
            if (state().tabs.size() < 64)
                state().tabs.append(QTextOption::Tab(qMax(0, param) / TwipsPerPixel, state().nextTabType));
            state().nextTabType = QTextOption::LeftTab;
        }
        m_pendingSkip = 0;
    }

    // Held by reference: the caller's array must outlive the parser, as the local copy in
    // ReadRtfInto does.
    const QByteArray &m_data;
    QTextCursor m_cursor;
    std::vector<GroupState> m_stack;
    qsizetype m_pos = 0;
    QByteArray m_bytes;
    QString m_text;
    QString m_error;
    QMap<int, QString> m_fonts;
    int m_defaultFont = 0;
    int m_fontNumber = -1;
    // Stack size at which the open font entry ends: that of the table itself at first, then that
    // of the group where the last \f stood.
    int m_fontTableDepth = 0;
    QString m_fontName;
    int m_pendingSkip = 0;
    int m_paragraphs = 0;
    int m_runs = 0;
    int m_codePage = 1250;
    bool m_destinationStart = false;
    bool m_ignorable = false;   // a "\*" just opened the group
    // The picture group being read.
    struct Picture {
        int depth = 0;
        QByteArray kind;        // png or jpeg; empty: not drawn
        bool unsupported = false;
        QByteArray hex, binary;
        int goalWidth = 0, goalHeight = 0, scaleX = 0, scaleY = 0;
    } m_picture;
};

// ---- Writing --------------------------------------------------------------------------------

class RtfWriter {
public:
    explicit RtfWriter(const QTextDocument &doc) : m_doc(doc) {}

    // Builds the whole file in memory. The body comes first because writing its runs is what fills
    // m_fonts, while the font table has to stand before the body in the output.
    QByteArray run()
    {
        QByteArray body;
        for (QTextBlock block = m_doc.begin(); block.isValid(); block = block.next()) {
            paragraph(body, block.blockFormat());
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (!fragment.isValid()) continue;
                if (fragment.charFormat().isImageFormat()) {
                    // Equal pictures side by side form one fragment with one character for each,
                    // so the length is the number of pictures.
                    for (int i = 0; i < fragment.length(); ++i) picture(body, fragment.charFormat().toImageFormat());
                    continue;
                }
                run(body, fragment.charFormat(), fragment.text());
            }
            // The last paragraph gets no \par, which would read back as an extra empty one; the
            // reader applies its properties when the document's group closes.
            if (block.next().isValid()) body += "\\par\n";
        }
        QByteArray out = "{\\rtf1\\ansi\\ansicpg1250\\deff0\\uc1{\\fonttbl";
        for (int i = 0; i < m_fonts.size(); ++i)
            out += "{\\f" + QByteArray::number(i + 1) + "\\fnil\\fcharset238 " + text(m_fonts.at(i), true) + ";}";
        out += "}\n" + body + "}\n";
        return out;
    }

private:
    int fontNumber(const QString &family)
    {
        // Numbers follow the order of first use. The table loop in run() must count in the same
        // way, index plus one.
        qsizetype i = m_fonts.indexOf(family);
        if (i < 0) {
            m_fonts.append(family);
            i = m_fonts.size() - 1;
        }
        // Fonts count from 1: the default font 0 is none, so runs without a font stay so.
        return int(i) + 1;
    }

    void paragraph(QByteArray &out, const QTextBlockFormat &f)
    {
        // Clears the properties carried over from the paragraph before, so only those that differ
        // from a plain left-aligned paragraph need a word.
        out += "\\pard";
        const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignHCenter) out += "\\qc";
        else if (a & Qt::AlignRight) out += "\\qr";
        else if (a & Qt::AlignJustify) out += "\\qj";
        for (const QTextOption::Tab &tab : f.tabPositions()) {
            // The type has to precede its \tx. Other tab types are written without one and read
            // back as left tabs.
            if (tab.type == QTextOption::RightTab) out += "\\tqr";
            else if (tab.type == QTextOption::CenterTab) out += "\\tqc";
            out += "\\tx" + QByteArray::number(qlonglong(std::llround(tab.position * TwipsPerPixel)));
        }
        out += ' ';
    }

    // A picture the document holds, as PNG data at its size (pixels of 1/96 inch, in twips); one
    // it only names (a file, an address) is not written: nothing is read for it.
    void picture(QByteArray &out, const QTextImageFormat &f)
    {
        const QImage image = DocumentPicture(m_doc, f.name());
        if (image.isNull()) return;
        const QByteArray png = PictureAsPng(image);
        if (png.isEmpty()) return;
        const QSizeF size = DocumentPictureSize(f, image.size());
        const qreal w = size.width(), h = size.height();
        out += "{\\pict\\pngblip\\picw" + QByteArray::number(image.width()) + "\\pich" + QByteArray::number(image.height())
               + "\\picwgoal" + QByteArray::number(qlonglong(std::llround(w * TwipsPerPixel))) + "\\pichgoal"
               + QByteArray::number(qlonglong(std::llround(h * TwipsPerPixel))) + "\n";
        const QByteArray hex = png.toHex();
        // 128 digits, or 64 bytes, to a line; the reader passes over the line breaks.
        for (qsizetype i = 0; i < hex.size(); i += 128) out += hex.mid(i, 128) + '\n';
        out += "}";
    }

    void run(QByteArray &out, const QTextCharFormat &f, const QString &s)
    {
        // A run without a font of its own names none, and reads back the same way.
        const QString family = f.fontFamilies().toStringList().value(0);
        // A format without a size of its own gives 0, and a default font set in pixels gives -1,
        // hence the two fallbacks. \fs holds whole half points: 11 points is written as 22.
        double points = f.fontPointSize();
        if (points <= 0) points = m_doc.defaultFont().pointSizeF();
        if (points <= 0) points = 12;
        // A group for each run confines its formatting, so nothing has to be switched off
        // afterwards.
        out += '{';
        if (!family.isEmpty()) out += "\\f" + QByteArray::number(fontNumber(family));
        out += "\\fs" + QByteArray::number(qlonglong(std::llround(points * 2)));
        if (f.fontWeight() >= QFont::DemiBold) out += "\\b";
        if (f.fontItalic()) out += "\\i";
        if (f.fontUnderline()) out += "\\ul";
        // The space ends the last control word and is eaten by the reader, so a text that starts
        // with a space of its own keeps it.
        out += ' ' + text(s) + "}";
    }

    // Text with the RTF escapes: the Central European code page where it holds the character,
    // \u for everything else.
    static QByteArray text(const QString &s, bool fontName = false)
    {
        QByteArray out;
        for (const QChar c : s) {
            const char16_t u = c.unicode();
            if (fontName && u == ';') {
                out += "\\'3b";   // a literal ";" would end the name
            } else if (u == '\\' || u == '{' || u == '}') {
                out += '\\';
                out += char(u);
            } else if (u == '\t') {
                out += "\\tab ";
            } else if (u == QChar::LineSeparator || u == '\n') {
                out += "\\line ";
            } else if (u == 0x00A0) {
                out += "\\~";
            } else if (u >= 0x20 && u < 0x7F) {
                out += char(u);
            } else if (u < 0x20) {
                // Other control characters have no place in the text.
            } else {
                bool lossless = false;
                const QByteArray b = mv::encodeText(QString(c), mv::TextCodec::Windows1250, &lossless);
                if (lossless && b.size() == 1 && uchar(b.at(0)) >= 0x80) {
                    out += "\\'" + QByteArray::number(uchar(b.at(0)), 16).rightJustified(2, '0');
                } else {
                    // The cast gives the signed 16-bit form that the reader turns back: 64257 is
                    // written as -1279.
                    out += "\\u" + QByteArray::number(int(qint16(u))) + '?';
                }
            }
        }
        return out;
    }

    const QTextDocument &m_doc;
    QStringList m_fonts;
};

} // namespace

bool LooksLikeRtf(const QByteArray &data)
{
    // Judges by content alone; white space before the opening brace is allowed.
    return data.trimmed().startsWith("{\\rtf");
}

bool ReadRtfInto(const QByteArray &data, QTextDocument *doc, QString *error)
{
    // The document is emptied before any check, so its former content is lost even when the data
    // is refused.
    doc->clear();
    if (!LooksLikeRtf(data)) {
        if (error) *error = QStringLiteral("A dokumentum nem RTF formátumú.");
        return false;
    }
    if (data.size() > RtfMaxFileSize) {
        if (error) *error = QStringLiteral("Az RTF dokumentum túl nagy.");
        return false;
    }
    // Trimmed so that the parser's first byte is the opening brace. The copy also has to live
    // until the run ends, as the parser only refers to it.
    const QByteArray body = data.trimmed();
    // A freshly read document has nothing to undo; recording its build would double its memory.
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    const bool ok = RtfParser(body, doc).run(error);
    // A damaged document leaves nothing behind, rather than the part read before the error.
    if (!ok) doc->clear();
    doc->setUndoRedoEnabled(undo);
    return ok;
}

QByteArray WriteRtf(const QTextDocument &doc)
{
    return RtfWriter(doc).run();
}

bool LoadTextDocument(const QString &path, QTextDocument *doc, QString *error)
{
    doc->clear();
    QByteArray data;
    mv::UserFileOptions options;
    options.maxSize = RtfMaxFileSize;
    const mv::UserFileResult read = mv::readUserFile(path, &data, options);
    if (!read.ok) {
        if (error)
            *error = read.tooLarge ? QStringLiteral("%1: az állomány túl nagy.").arg(QDir::toNativeSeparators(path))
                                   : read.error;
        return false;
    }
    // The content decides, not the file's extension. Data that starts as RTF but turns out damaged
    // is reported as an error and is not shown as plain text.
    if (LooksLikeRtf(data)) return ReadRtfInto(data, doc, error);
    doc->setPlainText(mv::decodeDetected(data));
    return true;
}

bool SaveRtfFile(const QTextDocument &doc, const QString &path, QString *error)
{
    if (QString why; !mv::makeFolderPath(QFileInfo(path).absolutePath(), &why)) {
        if (error) *error = why;
        return false;
    }
    mv::SaveFile out(path);
    // The steps run in order and stop at the first failure, so the document is turned into RTF
    // only once the file is open, and commit is reached only after the write was accepted.
    if (!out.open(QIODevice::WriteOnly) || out.write(WriteRtf(doc)) < 0 || !out.commit()) {
        if (error) *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), out.errorString());
        return false;
    }
    return true;
}
