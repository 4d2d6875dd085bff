#include "service/xmlwrapper.h"
#include "platform/userfile.h"

#include "platform/codepage.h"
#include "platform/utf8walk.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>

#include <sys/stat.h>

namespace {

bool isBlankOrControl(QChar c) { return c.unicode() <= 32; }

// Trims blanks and control characters at both ends (what the exchange files' writers pad with).
QString trimLine(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isBlankOrControl(s.at(b))) ++b;
    while (e > b && isBlankOrControl(s.at(e - 1))) --e;
    return s.mid(b, e - b);
}

// Whether the field token is NAME=" followed by a value without its closing quote.
bool fieldUnclosed(const QString &line)
{
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0 || eq + 1 >= line.size() || line.at(eq + 1) != u'"') return false;
    return line.size() < eq + 3 || line.back() != u'"';
}

// The first element a line opens (not a declaration, a comment or a closing tag): its name and
// where the tag ends; false when the line opens none. `selfClosed` tells <NAME ... />.
bool firstOpenedTag(QByteArrayView line, QByteArray &name, qsizetype &after, bool &selfClosed)
{
    for (qsizetype i = line.indexOf('<'); i >= 0 && i + 1 < line.size(); i = line.indexOf('<', i + 1)) {
        const char c = line.at(i + 1);
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_')) continue;
        qsizetype e = i + 1;
        while (e < line.size() && line.at(e) != ' ' && line.at(e) != '\t' && line.at(e) != '>' && line.at(e) != '/') ++e;
        name = line.sliced(i + 1, e - i - 1).toByteArray();
        const qsizetype close = line.indexOf('>', e);
        after = close < 0 ? line.size() : close + 1;
        selfClosed = close > 0 && line.at(close - 1) == '/';
        return true;
    }
    return false;
}

// Upper case character by character, so that positions found in the copy hold in the original.
QString upperSameLength(const QString &s)
{
    QString u(s);
    for (QChar &c : u) c = c.toUpper();
    return u;
}

} // namespace

// Where LoadFile and LoadLines take their lines from.
class TXMLWrapper::LineSource {
public:
    virtual ~LineSource() = default;
    // False at the end or after a failure (error() then tells).
    virtual bool next(QString &line) = 0;
    // The bytes (or lines) taken so far.
    virtual qint64 position() const = 0;
    // The lines taken so far: the last one taken is this line (from 1).
    virtual qint64 lineNumber() const = 0;
    QString error;
};

namespace {

class ListSource : public TXMLWrapper::LineSource {
public:
    explicit ListSource(const QStringList &lines) : m_lines(lines) {}
    bool next(QString &line) override
    {
        if (m_pos >= m_lines.size()) return false;
        line = m_lines.at(m_pos++);
        return true;
    }
    qint64 position() const override { return m_pos; }
    qint64 lineNumber() const override { return m_pos; }

private:
    const QStringList &m_lines;
    qsizetype m_pos = 0;
};

// What a whole UTF-8 character of a file without a byte-order mark tells of the file's reading.
// Only what Hungarian text writes decides: every other character (a neighbour language's letter,
// Greek, Cyrillic, Hebrew, Arabic, Armenian, CJK text) is text in one reading and may be text in
// the other, so it decides nothing.
enum class CharKind {
    // A letter á-ű, Á-Ű, a dash, a quote, "…" or "€" in UTF-8, whose bytes in Windows-1250 are a
    // pair no text holds ("Ă©" for é, "Ĺ‘" for ő, "â€“" for a dash, "â‚¬" for €): the file is UTF-8.
    Utf8,
    // A Hungarian letter of the code page followed by signs Hungarian text writes after a letter
    // ("ó – ", "í–"), which UTF-8 reads as a code no character has: the file is Windows-1250.
    // (Where UTF-8 reads such a pair as a character, even a Latin letter of an African or a
    // phonetic alphabet or a combining mark, "É…" for Ʌ, "É”" for ɔ, it decides nothing.)
    Windows1250,
    // Decides nothing.
    Neutral
};

// The code page's bytes of the signs Hungarian text writes right after a letter: "€", "…", the
// closing quotes ’ “ ”, the dashes – —, the no-break space.
bool signAfterLetter(uchar b)
{
    return b == 0x80 || b == 0x85 || b == 0x92 || b == 0x93 || b == 0x94 || b == 0x96 || b == 0x97 || b == 0xA0;
}

// The code page's bytes of the Hungarian letters that can lead a UTF-8 character: É Í Ó Ő Ö Ú
// Ű Ü (two bytes), á é í (three), ó (four). (Á, ö, ő, ú, ü, ű never lead one.)
bool hungarianLead1250(uchar b)
{
    switch (b) {
    case 0xC9: case 0xCD: case 0xD3: case 0xD5: case 0xD6: case 0xDA: case 0xDB: case 0xDC:
    case 0xE1: case 0xE9: case 0xED: case 0xF3: return true;
    default: return false;
    }
}

CharKind utf8CharKind(char32_t c)
{
    // The character's bytes (whole UTF-8, so at least two here).
    uchar bytes[4];
    int length;
    if (c < 0x800) {
        bytes[0] = uchar(0xC0 | (c >> 6));
        length = 2;
    } else if (c < 0x10000) {
        bytes[0] = uchar(0xE0 | (c >> 12));
        length = 3;
    } else {
        bytes[0] = uchar(0xF0 | (c >> 18));
        length = 4;
    }
    for (int k = 1; k < length; ++k) bytes[k] = uchar(0x80 | ((c >> (6 * (length - 1 - k))) & 0x3F));
    bool signs = true;
    for (int k = 1; k < length; ++k) signs = signs && signAfterLetter(bytes[k]);

    switch (c) {
    case u'á': case u'é': case u'í': case u'ó': case u'ö': case u'ő': case u'ú': case u'ü': case u'ű':
    case u'Á': case u'É': case u'Í': case u'Ó': case u'Ö': case u'Ő': case u'Ú': case u'Ü': case u'Ű':
    case u'–': case u'—': case u'‘': case u'’': case u'‚': case u'“': case u'”': case u'„': case u'…': case u'€':
        // Ó and Ö are "Ă“" and "Ă–" in the code page: a Romanian capital before a quote or a
        // dash, which text may hold.
        return length == 2 && signs ? CharKind::Neutral : CharKind::Utf8;
    default: break;
    }
    if (!hungarianLead1250(bytes[0]) || !signs) return CharKind::Neutral;
    // Any character, of whatever script, is text as UTF-8 too.
    return QChar::category(c) == QChar::Other_NotAssigned ? CharKind::Windows1250 : CharKind::Neutral;
}

// What one pass over a file's bytes (past a byte-order mark) tells of its text. Lines are
// counted as the reader counts them; a place is a line and the byte's place in it (from 1).
struct TextScan {
    struct Place {
        qint64 line = 0;   // 0: none found
        qint64 column = 0;
        uchar byte = 0;
        explicit operator bool() const { return line > 0; }
    };
    qint64 firstNonAsciiLine = 0;    // the first line the two readings could differ in
    qint64 firstNonAsciiStart = 0;   // that line's offset in the file
    Place badUtf8;                   // the first byte that starts no whole UTF-8 character
    Place lacking1250;               // the first byte Windows-1250 leaves unassigned (81, 83, 88, 90, 98)
    qint64 utf8Line = 0;             // the first whole UTF-8 character of kind Utf8
    qint64 windows1250Line = 0;      // the first whole UTF-8 character of kind Windows1250
};

// The file's lines through one reusable buffer: the bytes are read in blocks, each line is cut
// out of the block and decoded on its own, so memory stays at a block and the longest line.
// The reading is decided once, when the file is opened, from the whole file's bytes.
class FileSource : public TXMLWrapper::LineSource {
public:
    FileSource(const QString &fileName, qint64 maxLine, qint64 maxFile, const TXMLWrapper::ReadingChoice &chosen)
        : m_file(fileName), m_maxLine(maxLine), m_maxFile(maxFile), m_chosen(chosen)
    {
    }

    // The reading taken, and for a file refused because it reads two ways, its first line that
    // differs in both readings.
    TXMLWrapper::TextReading reading = TXMLWrapper::TextReading::Undecided;
    TXMLWrapper::TwoWayLine twoWays;
    // The opened file as it stood when it was opened (invalid before), and whether the reading
    // chosen for a file was refused because that file is not this one.
    TXMLWrapper::FileStamp stamp;
    bool choiceOutdated = false;

    bool open()
    {
        // What stands in the file's place is judged on the open handle: a pipe or a device
        // is refused at once rather than waited on, and the size is the opened file's own. A
        // link is not followed: on the shared root it may lead anywhere another user chose.
        const QString fileName = m_file.fileName();
        mv::UserFileOptions options;
        options.maxSize = m_maxFile;
        options.refuseLinks = true;
        const mv::UserFileResult opened = mv::openUserFile(m_file, fileName, options);
        if (opened.found == mv::EntryKind::Missing) {
            error = QStringLiteral("A megadott állomány nem található! (%1)").arg(fileName);
            return false;
        }
        if (opened.tooLarge) {
            error = QStringLiteral("Az adatcsere-állomány túl nagy: %1 MB (legfeljebb %2 MB olvasható be). (%3)")
                        .arg(QFileInfo(fileName).size() / (1024 * 1024))
                        .arg(m_maxFile / (1024 * 1024))
                        .arg(fileName);
            return false;
        }
        if (!opened.ok) {
            error = QStringLiteral("Az adatcsere-állomány nem nyitható meg: %1").arg(opened.error);
            return false;
        }
        stamp = TXMLWrapper::StampOf(m_file.handle());
        const QByteArray head = m_file.peek(4);
        if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")) {
            error = QStringLiteral("Az adatcsere-állomány UTF-16 kódolású, így nem olvasható be; "
                                   "UTF-8 vagy Windows-1250 kódolásban kell elkészíteni. (%1)")
                        .arg(fileName);
            return false;
        }
        m_marked = mv::hasUtf8Bom(head);
        if (m_marked) m_file.skip(3);
        TextScan scan;
        if (!scanText(scan)) return false;
        return decide(scan, m_marked);
    }

    bool next(QString &line) override
    {
        QByteArrayView bytes;
        if (!nextBytes(bytes)) return false;
        return decode(bytes, line);
    }

    // The next line's bytes (without its line end), valid until the next call; false at the end
    // of the file or when the line cannot be a line of an exchange file (error tells why).
    bool nextBytes(QByteArrayView &out)
    {
        qsizetype end = -1;
        for (;;) {
            end = m_buffer.indexOf('\n', m_scan);
            if (end >= 0 || m_eof) break;
            m_scan = m_buffer.size();
            if (m_scan - m_pos > m_maxLine + 1) return tooLong();   // + 1: a CR before the LF
            // Keep the unread tail only, then append the next block.
            if (m_pos > 0) {
                m_buffer.remove(0, m_pos);
                m_scan -= m_pos;
                m_pos = 0;
            }
            const qsizetype had = m_buffer.size();
            m_buffer.resize(had + BlockSize);
            const qint64 got = m_file.read(m_buffer.data() + had, BlockSize);
            if (got < 0) {
                error = QStringLiteral("Az adatcsere-állomány olvasása nem sikerült: %1").arg(m_file.errorString());
                return false;
            }
            m_buffer.resize(had + qsizetype(got));
            if (got == 0) m_eof = true;
        }
        if (end < 0 && m_pos >= m_buffer.size()) return false;   // the end of the file
        const qsizetype stop = end < 0 ? m_buffer.size() : end;
        qsizetype length = stop - m_pos;
        const char *bytes = m_buffer.constData() + m_pos;
        if (length > 0 && bytes[length - 1] == '\r') --length;
        if (length > m_maxLine) return tooLong();
        ++m_lineNo;
        m_pos = m_scan = end < 0 ? m_buffer.size() : end + 1;
        if (std::memchr(bytes, 0, size_t(length))) {
            error = QStringLiteral("Az adatcsere-állomány %1. sorában 0 értékű bájt áll: az állomány nem szöveges "
                                   "(például UTF-16 kódolású vagy sérült), így nem olvasható be.")
                        .arg(m_lineNo);
            return false;
        }
        // A carriage return with text after it on the line is a line end this reader does not
        // cut at (a file whose lines end in CR alone): read on, its lines would run together and
        // a record's fields be taken from the wrong places.
        qsizetype content = length;
        while (content > 0 && (bytes[content - 1] == '\r' || bytes[content - 1] == ' ' || bytes[content - 1] == '\t')) --content;
        if (std::memchr(bytes, '\r', size_t(content))) {
            error = QStringLiteral("Az adatcsere-állomány %1. sorának közepén sorvégjel (CR) áll: az állomány sorai nem "
                                   "tagolhatók biztosan (például csak CR sorvégjelet használ), így nem olvasható be.")
                        .arg(m_lineNo);
            return false;
        }
        out = QByteArrayView(bytes, length);
        return true;
    }

    qint64 position() const override { return m_file.pos() - (m_buffer.size() - m_pos); }
    int handle() const { return m_file.handle(); }
    qint64 lineNumber() const override { return m_lineNo; }

    // False (error says which line) for a line that the file's reading cannot decode: the file
    // changed since it was opened, or a line a reader was handed outside the scan.
    bool decode(QByteArrayView bytes, QString &line)
    {
        bool ascii = true;
        for (char c : bytes)
            if (uchar(c) >= 0x80) {
                ascii = false;
                break;
            }
        // Plain ASCII reads the same in both encodings.
        if (ascii) {
            line = QString::fromLatin1(bytes);
            return true;
        }
        if (reading == TXMLWrapper::TextReading::Utf8) {
            const qsizetype bad = mv::firstInvalidUtf8(bytes.toByteArray());
            if (bad >= 0) return refuseLine(notUtf8Text({m_lineNo, bad + 1, uchar(bytes[bad])}, m_marked));
            m_utf8.resetState();
            line = m_utf8.decode(bytes);
            return true;
        }
        if (reading != TXMLWrapper::TextReading::Windows1250) {
            // A byte above 127 where the file held none when it was opened.
            error = QStringLiteral("Az adatcsere-állomány %1. sora a beolvasás közben megváltozott, így nem olvasható be.")
                        .arg(m_lineNo);
            return false;
        }
        line = mv::decodeText(bytes.toByteArray(), mv::TextCodec::Windows1250);
        // The code page leaves five bytes unassigned (81, 83, 88, 90, 98): the converter gives a
        // control character or a substitute for them. One byte gives one character, so the
        // character's place is the byte's.
        qsizetype bad = line.size() == bytes.size() ? -1 : 0;
        for (qsizetype i = 0; bad < 0 && i < line.size(); ++i)
            if (uchar(bytes[i]) >= 0x80
                && (line.at(i) == QChar(0xFFFD) || line.at(i) == QChar(0x1A)
                    || (line.at(i).unicode() >= 0x80 && line.at(i).unicode() <= 0x9F)))
                bad = i;
        if (bad >= 0) return refuseLine(lacking1250Text({m_lineNo, bad + 1, uchar(bytes[bad])}));
        return true;
    }

private:
    static constexpr qsizetype BlockSize = 1 << 16;
    // The longest text of a line a question about two readings shows.
    static constexpr qsizetype ShownLength = 160;

    bool refuseLine(const QString &why)
    {
        error = why;
        return false;
    }

    bool tooLong()
    {
        error = QStringLiteral("Az adatcsere-állomány %1. sora túl hosszú (legfeljebb %2 bájt lehet), "
                               "az állomány nem adatcsere-állomány vagy sérült.")
                    .arg(m_lineNo + 1)
                    .arg(m_maxLine);
        return false;
    }

    static QString byteText(uchar byte) { return QStringLiteral("%1").arg(uint(byte), 2, 16, QLatin1Char('0')).toUpper() + u'h'; }

    static QString lacking1250Text(const TextScan::Place &at)
    {
        return QStringLiteral("Az adatcsere-állomány %1. sora nem olvasható: a %2. bájtja (%3) sem UTF-8, sem "
                              "Windows-1250 kódolású szövegben nem állhat.")
            .arg(at.line)
            .arg(at.column)
            .arg(byteText(at.byte));
    }

    // A byte UTF-8 does not allow in a file read as UTF-8; `marked` says the file's byte-order
    // mark is why it is read so.
    static QString notUtf8Text(const TextScan::Place &at, bool marked)
    {
        return (marked ? QStringLiteral("Az adatcsere-állomány UTF-8 kódolású (bájtsorrend-jellel kezdődik), de a %1. sora nem "
                                        "olvasható: a %2. bájtja (%3) UTF-8 kódolású szövegben nem állhat.")
                       : QStringLiteral("Az adatcsere-állomány %1. sora nem olvasható: a %2. bájtja (%3) UTF-8 kódolású "
                                        "szövegben nem állhat."))
            .arg(at.line)
            .arg(at.column)
            .arg(byteText(at.byte));
    }

    // One pass over the rest of the file's lines (then back to where it began): where UTF-8
    // breaks, where a byte Windows-1250 lacks stands, and what kinds of character UTF-8 reads.
    // A line no exchange file holds (too long, a zero byte) refuses the file here already.
    bool scanText(TextScan &scan)
    {
        const qint64 start = m_file.pos();
        // Most files are plain ASCII: a pass over the blocks tells it without cutting lines.
        bool nonAscii = false;
        QByteArray block(BlockSize, Qt::Uninitialized);
        for (qint64 got; !nonAscii && (got = m_file.read(block.data(), BlockSize)) > 0;)
            nonAscii = std::any_of(block.constData(), block.constData() + got, [](char c) { return uchar(c) >= 0x80; });
        if (!m_file.seek(start)) {
            error = QStringLiteral("Az adatcsere-állomány olvasása nem sikerült: %1").arg(m_file.errorString());
            return false;
        }
        if (!nonAscii) return true;
        QByteArrayView bytes;
        while (nextBytes(bytes)) {
            qsizetype first = 0;
            while (first < bytes.size() && uchar(bytes[first]) < 0x80) ++first;
            if (first == bytes.size()) continue;
            if (!scan.firstNonAsciiLine) {
                scan.firstNonAsciiLine = m_lineNo;
                scan.firstNonAsciiStart = position() - (m_pos - (bytes.constData() - m_buffer.constData()));
            }
            for (qsizetype i = first; !scan.lacking1250 && i < bytes.size(); ++i)
                if (const uchar b = uchar(bytes[i]); b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98)
                    scan.lacking1250 = {m_lineNo, i + 1, b};
            // Also a line that is no UTF-8 as a whole is looked at: UTF-8 text beside a byte UTF-8
            // does not allow, on one line or on two, garbles one of them in either reading.
            if (scan.badUtf8 && scan.utf8Line) continue;
            const QByteArray line = QByteArray::fromRawData(bytes.constData(), bytes.size());
            const qsizetype bad = mv::walkUtf8(
                line,
                [&](char32_t c) {
                    const CharKind kind = utf8CharKind(c);
                    if (kind == CharKind::Utf8 && !scan.utf8Line) scan.utf8Line = m_lineNo;
                    if (kind == CharKind::Windows1250 && !scan.windows1250Line) scan.windows1250Line = m_lineNo;
                },
                true);
            if (bad >= 0 && !scan.badUtf8) scan.badUtf8 = {m_lineNo, bad + 1, uchar(bytes[bad])};
        }
        if (!error.isEmpty()) return false;
        m_buffer.clear();
        m_pos = m_scan = 0;
        m_eof = false;
        m_lineNo = 0;
        if (!m_file.seek(start)) {
            error = QStringLiteral("Az adatcsere-állomány olvasása nem sikerült: %1").arg(m_file.errorString());
            return false;
        }
        return true;
    }

    // The reading of the whole file, decided by what cannot be wrong: a byte-order mark means
    // UTF-8; a file that is no UTF-8 is Windows-1250 unless it also holds UTF-8 text; one that is
    // both is read as the reading only Hungarian text shows (CharKind), or as the user chose for
    // this very file (m_chosen) when neither is shown or both are. False (error saying which line
    // and why) when no reading is sure.
    bool decide(const TextScan &scan, bool marked)
    {
        using R = TXMLWrapper::TextReading;
        if (marked) {
            if (scan.badUtf8) return refuseLine(notUtf8Text(scan.badUtf8, true));
            reading = R::Utf8;
            return true;
        }
        if (!scan.firstNonAsciiLine) return true;   // plain ASCII reads the same either way
        if (scan.badUtf8) {
            // UTF-8 text beside a byte UTF-8 does not allow: one reading garbles the first,
            // the other the second.
            if (scan.utf8Line)
                return refuseLine(QStringLiteral("Az adatcsere-állomány kétféle kódolást kever: a %1. sora UTF-8 kódolású "
                                                 "szöveg, de a %2. sorának %3. bájtja (%4) UTF-8 kódolású szövegben nem "
                                                 "állhat, így az állomány egyik kódolás szerint sem olvasható be biztosan.")
                                      .arg(scan.utf8Line)
                                      .arg(scan.badUtf8.line)
                                      .arg(scan.badUtf8.column)
                                      .arg(byteText(scan.badUtf8.byte)));
            if (scan.lacking1250) return refuseLine(lacking1250Text(scan.lacking1250));
            reading = R::Windows1250;
            return true;
        }
        if (scan.lacking1250 || (scan.utf8Line && !scan.windows1250Line)) {
            reading = R::Utf8;
            return true;
        }
        if (scan.windows1250Line && !scan.utf8Line) {
            reading = R::Windows1250;
            return true;
        }
        if (m_chosen.reading != R::Undecided) {
            if (m_chosen.file == stamp) {
                reading = m_chosen.reading;
                return true;
            }
            // The user chose for the file asked about; the one at the name now is another.
            choiceOutdated = true;
            error = QStringLiteral("Az adatcsere-állomány a kódolásáról feltett kérdés óta megváltozott, így a választás "
                                   "nem vonatkozik rá, és nem került beolvasásra.");
            return false;
        }
        if (!readTwoWays(scan)) return false;
        error = QStringLiteral("Az adatcsere-állomány %1. sora kétféleképpen olvasható (UTF-8 kódolással: „%2”, Windows-1250 "
                               "kódolással: „%3”), és nem dönthető el biztosan, melyik az állomány kódolása.")
                    .arg(twoWays.line)
                    .arg(twoWays.utf8, twoWays.windows1250);
        return false;
    }

    // The first line the two readings differ in, in both readings.
    bool readTwoWays(const TextScan &scan)
    {
        const qint64 start = m_file.pos();
        QByteArray bytes;
        if (!m_file.seek(scan.firstNonAsciiStart) || (bytes = m_file.read(qMin<qint64>(m_maxLine, 1 << 20))).isNull()
            || !m_file.seek(start)) {
            error = QStringLiteral("Az adatcsere-állomány olvasása nem sikerült: %1").arg(m_file.errorString());
            return false;
        }
        if (const qsizetype end = bytes.indexOf('\n'); end >= 0) bytes.truncate(end);
        if (bytes.endsWith('\r')) bytes.chop(1);
        const auto shown = [](QString text) {
            text = text.trimmed();
            return text.size() > ShownLength ? text.left(ShownLength) + QStringLiteral("…") : text;
        };
        twoWays.line = scan.firstNonAsciiLine;
        twoWays.utf8 = shown(QString::fromUtf8(bytes));
        twoWays.windows1250 = shown(mv::decodeText(bytes, mv::TextCodec::Windows1250));
        return true;
    }

    QFile m_file;
    qint64 m_maxLine;
    qint64 m_maxFile;
    TXMLWrapper::ReadingChoice m_chosen;
    bool m_marked = false;   // the file begins with a UTF-8 byte-order mark
    qint64 m_lineNo = 0;
    QByteArray m_buffer;
    qsizetype m_pos = 0;    // where the next line begins
    qsizetype m_scan = 0;   // where the search for its end goes on
    bool m_eof = false;
    QStringDecoder m_utf8{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
};

} // namespace

TXMLWrapper::FileStamp TXMLWrapper::StampOf(int fd)
{
    struct stat st;
    FileStamp stamp;
    if (fd < 0 || ::fstat(fd, &st) != 0) return stamp;
    stamp.device = quint64(st.st_dev);
    stamp.inode = quint64(st.st_ino);
    stamp.size = qint64(st.st_size);
    stamp.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return stamp;
}

TXMLWrapper::~TXMLWrapper()
{
    if (OnDestroy) OnDestroy();
    Clear();
}

QString TXMLWrapper::NormalizeLine(const QString &Line)
{
    // One pass, copying what stays: a blank outside quotes that another blank follows is left
    // out; a quote toggles the state and takes the character after it unexamined.
    const QString s = trimLine(Line);
    const qsizetype n = s.size();
    const QChar *in = s.constData();
    QString out(n, Qt::Uninitialized);
    QChar *o = out.data();
    qsizetype k = 0;
    bool outside = true;
    qsizetype i = 0;
    while (i < n - 1) {
        const QChar c = in[i];
        if (c == u'"') {
            outside = !outside;
            o[k++] = c;
            o[k++] = in[i + 1];
            i += 2;
        } else if (c == u' ' && outside && in[i + 1] == u' ') {
            ++i;
        } else {
            o[k++] = c;
            ++i;
        }
    }
    if (i < n) o[k++] = in[i];
    out.truncate(k);
    return out;
}

QString TXMLWrapper::compareText(const QString &text) const
{
    return CaseSensitive ? text : upperSameLength(text);
}

void TXMLWrapper::parseLine(const QString &line, qint64 lineNo)
{
    if (m_records.isEmpty()) return;
    QStringList &record = m_records.last();
    QVector<qint64> &lines = m_tokenLines.last();
    const QString rest = NormalizeLine(line);
    const qsizetype n = rest.size();
    qsizetype pos = 0;
    // Tokens are cut off by position: a remainder of three characters or fewer is no field.
    while (n - pos > 3) {
        qsizetype end = n;
        const qsizetype quote = rest.indexOf(u'"', pos);
        if (quote >= 0) {
            const qsizetype closing = rest.indexOf(u'"', quote + 1);
            if (closing >= 0) end = closing + 1;
        }
        const QChar first = rest.at(pos);
        const qsizetype from = pos;
        pos = end;
        if (pos < n && rest.at(pos) == u' ') ++pos;
        if (first == u'{' || first == u'}') continue;
        if (StripTags && (first == u'<' || first == u'>')) continue;
        record.append(rest.mid(from, end - from));
        lines.append(lineNo);
    }
}

bool TXMLWrapper::stopAsked()
{
    if (!m_stopped && Stop) m_stopped = Stop();
    return m_stopped;
}

bool TXMLWrapper::endStopped()
{
    Clear();
    m_error = QStringLiteral("Az állomány olvasását a felhasználó megszakította.");
    return false;
}

bool TXMLWrapper::load(LineSource &source, const QString &tagName, const std::function<bool(bool)> *each)
{
    m_unclosed = false;
    m_stopped = false;
    const QString tag = compareText(trimLine(tagName));
    const QString opening = QStringLiteral("<") + tag;
    const QString closing = QStringLiteral("</") + tag;
    const Qt::CaseSensitivity cs = CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    QString line;
    bool stopped = false;
    while (!stopped && source.next(line)) {
        if (stopAsked()) return endStopped();
        // Most lines of a pass belong to other tags: a line without "<" cannot open a record.
        if (!line.contains(u'<')) continue;
        line = trimLine(line);
        const qsizetype at = line.indexOf(opening, 0, cs);
        if (at < 0) continue;
        // Fields may stand inside the opening tag itself.
        if (each) Clear();
        m_records.append(QStringList());
        m_recordLines.append(source.lineNumber());
        m_tokenLines.append(QVector<qint64>());
        parseLine(line.mid(at + opening.size(), 10000), source.lineNumber());
        bool closed = false;
        while (source.next(line)) {
            if (stopAsked()) return endStopped();
            if (line.contains(closing, cs)) {
                closed = true;
                break;
            }
            parseLine(line, source.lineNumber());
        }
        if (!source.error.isEmpty()) break;
        m_unclosed = !closed;
        if (each) stopped = !(*each)(closed);
    }
    if (each) Clear();
    if (!source.error.isEmpty()) {
        Clear();
        m_error = source.error;
        return false;
    }
    return true;
}

bool TXMLWrapper::openFile(const QString &fileName, std::unique_ptr<LineSource> &source)
{
    auto file = std::make_unique<FileSource>(fileName, MaxLineLength, MaxFileSize, ChosenReading);
    const bool opened = file->open();
    m_textReading = file->reading;
    m_twoWays = file->twoWays;
    m_choiceOutdated = file->choiceOutdated;
    m_stamp = file->stamp;
    if (!opened) {
        m_error = file->error;
        return false;
    }
    source = std::move(file);
    return true;
}

bool TXMLWrapper::LoadFile(const QString &FileName, const QString &TagName)
{
    Clear();
    m_error.clear();
    m_unclosed = false;
    std::unique_ptr<LineSource> source;
    return openFile(FileName, source) && load(*source, TagName);
}

bool TXMLWrapper::ForEachRecord(const QString &FileName, const QString &TagName, const std::function<bool(bool closed)> &record)
{
    Clear();
    m_error.clear();
    m_unclosed = false;
    std::unique_ptr<LineSource> source;
    if (!openFile(FileName, source)) return false;
    m_reading = source.get();
    const bool ok = load(*source, TagName, &record);
    m_reading = nullptr;
    return ok;
}

bool TXMLWrapper::CheckFile(const QString &FileName)
{
    Clear();
    m_error.clear();
    m_unclosed = false;
    m_endMissing = false;
    m_noElement = false;
    m_stopped = false;
    std::unique_ptr<LineSource> source;
    if (!openFile(FileName, source)) return false;
    auto &file = static_cast<FileSource &>(*source);
    // The outermost element: found on the first line that opens one, then looked for closing.
    QByteArray closing;
    bool rootFound = false, rootClosed = false;
    QByteArrayView bytes;
    const auto closes = [&](QByteArrayView text) {
        if (!text.contains('<')) return false;
        return CaseSensitive ? text.contains(closing) : text.toByteArray().toUpper().contains(closing);
    };
    QString text;
    while (file.nextBytes(bytes)) {
        if (stopAsked()) return endStopped();
        // Every line decoded: a line its reading cannot decode refuses the file now, before a run
        // stores the records ahead of it.
        if (!file.decode(bytes, text)) break;
        if (rootClosed || !bytes.contains('<')) continue;
        if (rootFound) {
            rootClosed = closes(bytes);
            continue;
        }
        QByteArray name;
        qsizetype after = 0;
        bool selfClosed = false, opened = false;
        // A tag that closes itself holds nothing: the outermost element is a later one.
        while ((opened = firstOpenedTag(bytes, name, after, selfClosed)) && selfClosed) bytes = bytes.sliced(after);
        if (!opened) continue;
        rootFound = true;
        closing = "</" + (CaseSensitive ? name : name.toUpper());
        rootClosed = closes(bytes.sliced(after));
    }
    if (!file.error.isEmpty()) {
        m_error = file.error;
        return false;
    }
    m_endMissing = rootFound && !rootClosed;
    m_noElement = !rootFound;
    return true;
}

qint64 TXMLWrapper::FilePosition() const
{
    return m_reading ? m_reading->position() : 0;
}

bool TXMLWrapper::LoadLines(const QStringList &Lines, const QString &TagName)
{
    Clear();
    m_error.clear();
    m_unclosed = false;
    if (Lines.isEmpty()) return false;
    ListSource source(Lines);
    return load(source, TagName);
}

void TXMLWrapper::SetRecordLines(const QStringList &Lines)
{
    Clear();
    m_records.append(Lines);
    m_recordLines.append(0);
    m_tokenLines.append(QVector<qint64>(Lines.size(), 0));
}

void TXMLWrapper::Clear()
{
    while (!m_records.isEmpty()) m_records.removeLast();
    m_recordLines.clear();
    m_tokenLines.clear();
}

void TXMLWrapper::ProcessRecord(int Index)
{
    m_current = Index;
    if (OnProcessStart) OnProcessStart();
    if (OnFieldProcess && Index >= 0 && Index < RecordCount()) {
        // A copy: a handler may load other records into this reader.
        const QStringList lines = m_records.at(Index);
        for (const QString &line : lines) {
            if (fieldUnclosed(line)) continue;
            const qsizetype eq = line.indexOf(u'=');
            const QString name = eq < 0 ? QString() : compareText(line.left(eq));
            const qsizetype from = eq + 2;
            const qsizetype count = line.size() - eq - 3;
            OnFieldProcess(name, count > 0 ? line.mid(from, count) : QString());
        }
    }
    if (OnProcessEnd) OnProcessEnd();
    m_current = -1;
}

void TXMLWrapper::GetRecordLines(QStringList &Lines, int Index) const
{
    Lines.clear();
    if (Index >= 0 && Index < RecordCount()) Lines = m_records.at(Index);
}

QString TXMLWrapper::UnclosedFieldOf(const QStringList &Lines)
{
    for (const QString &line : Lines)
        if (fieldUnclosed(line)) return line.left(line.indexOf(u'=')).trimmed().toUpper();
    return QString();
}

QString TXMLWrapper::UnclosedField(int Index) const
{
    return Index >= 0 && Index < RecordCount() ? UnclosedFieldOf(m_records.at(Index)) : QString();
}

QString RecordDamage(const TXMLWrapper &reader, int Index, bool closed)
{
    if (!closed) return QStringLiteral("Az adatcsere-állomány csonka, az utolsó tétele hiányos!");
    const QString field = reader.UnclosedField(Index);
    if (!field.isEmpty())
        return QStringLiteral("Az adatcsere-állomány sérült: a tétel %1 mezőjének értéke nincs lezárva, a tétel hiányos!").arg(field);
    return QString();
}

bool CutXMLBlock(QStringList *Lines, QStringList *Block, const QString &TagName)
{
    if (!Lines || !Block) return false;
    Block->clear();
    const QString tag = upperSameLength(trimLine(TagName));
    const QString opening = QStringLiteral("<") + tag;
    const QString closing = QStringLiteral("</") + tag + QStringLiteral(">");
    qsizetype i = 0;
    while (i < Lines->size()) {
        const qsizetype at = upperSameLength(Lines->at(i)).indexOf(opening);
        if (at < 0) {
            ++i;
            continue;
        }
        Block->append(Lines->at(i).mid(at));
        const QString before = trimLine(Lines->at(i).left(at));
        if (before.isEmpty()) {
            Lines->removeAt(i);
        } else {
            (*Lines)[i] = before;
            ++i;
        }
        // The block closes on a later line; what follows its closing tag is looked at again.
        while (i < Lines->size()) {
            const QString line = Lines->at(i);
            const qsizetype end = upperSameLength(line).indexOf(closing);
            if (end < 0) {
                Block->append(line);
                Lines->removeAt(i);
                continue;
            }
            Block->append(line.left(end + closing.size()));
            const QString after = line.mid(end + closing.size());
            if (trimLine(after).isEmpty())
                Lines->removeAt(i);
            else
                (*Lines)[i] = after;
            break;
        }
    }
    return !Block->isEmpty();
}
