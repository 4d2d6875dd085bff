#include "service/xmlwrapper.h"
#include "platform/userfile.h"

#include "platform/codepage.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cstring>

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

private:
    const QStringList &m_lines;
    qsizetype m_pos = 0;
};

// The file's lines through one reusable buffer: the bytes are read in blocks, each line is cut
// out of the block and decoded on its own, so memory stays at a block and the longest line.
class FileSource : public TXMLWrapper::LineSource {
public:
    FileSource(const QString &fileName, qint64 maxLine, qint64 maxFile)
        : m_file(fileName), m_maxLine(maxLine), m_maxFile(maxFile)
    {
    }

    bool open()
    {
        // What stands in the file's place is judged on the open handle: a pipe or a device
        // is refused at once rather than waited on, and the size is the opened file's own.
        const QString fileName = m_file.fileName();
        mv::UserFileOptions options;
        options.maxSize = m_maxFile;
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
        const QByteArray head = m_file.peek(4);
        if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")) {
            error = QStringLiteral("Az adatcsere-állomány UTF-16 kódolású, így nem olvasható be; "
                                   "UTF-8 vagy Windows-1250 kódolásban kell elkészíteni. (%1)")
                        .arg(fileName);
            return false;
        }
        if (mv::hasUtf8Bom(head)) {
            m_file.skip(3);
            m_encoding = Encoding::Utf8;
            return true;
        }
        return decideEncoding();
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
        out = QByteArrayView(bytes, length);
        return true;
    }

    qint64 position() const override { return m_file.pos() - (m_buffer.size() - m_pos); }

private:
    enum class Encoding { Undecided, Utf8, Windows1250 };
    static constexpr qsizetype BlockSize = 1 << 16;

    bool tooLong()
    {
        error = QStringLiteral("Az adatcsere-állomány %1. sora túl hosszú (legfeljebb %2 bájt lehet), "
                               "az állomány nem adatcsere-állomány vagy sérült.")
                    .arg(m_lineNo + 1)
                    .arg(m_maxLine);
        return false;
    }

    // A character a Hungarian exchange file written in UTF-8 holds: Latin letters with their
    // accents, the no-break space and Latin-1 signs, and the typographic punctuation (dashes,
    // quotes), currency, letter-like and mathematical signs. A Windows-1250 file read as UTF-8 gives others: an accented
    // capital before a dash, a quote or a no-break space makes an Armenian, Hebrew or Arabic
    // letter or a control character.
    static bool writtenInUtf8(char16_t c)
    {
        return (c >= 0xA0 && c <= 0x24F) || (c >= 0x2000 && c <= 0x206F) || (c >= 0x20A0 && c <= 0x22FF)
            || c == 0xFEFF;
    }

    // The code page of the whole file, decided once before the first line is read: UTF-8 when
    // every byte sequence is UTF-8 and reads as text such a file holds, else Windows-1250. A line
    // that happens to be valid UTF-8 in a Windows-1250 file is read as Windows-1250 like the rest.
    bool decideEncoding()
    {
        const qint64 start = m_file.pos();
        QStringDecoder utf8(QStringDecoder::Utf8);
        QByteArray block;
        bool nonAscii = false, utf8Text = true;
        for (;;) {
            block.resize(BlockSize);
            const qint64 got = m_file.read(block.data(), BlockSize);
            if (got < 0) {
                error = QStringLiteral("Az adatcsere-állomány olvasása nem sikerült: %1").arg(m_file.errorString());
                return false;
            }
            if (got == 0) break;
            block.resize(qsizetype(got));
            if (!nonAscii)
                for (char c : std::as_const(block))
                    if (uchar(c) >= 0x80) {
                        nonAscii = true;
                        break;
                    }
            if (!nonAscii) continue;
            const QString text = utf8.decode(block);
            if (utf8.hasError()) {
                utf8Text = false;
                break;
            }
            for (QChar c : text)
                if (c.unicode() >= 0x80 && !c.isSurrogate() && !writtenInUtf8(c.unicode())) {
                    utf8Text = false;
                    break;
                }
            if (!utf8Text) break;
        }
        m_encoding = !nonAscii ? Encoding::Undecided : utf8Text ? Encoding::Utf8 : Encoding::Windows1250;
        if (!m_file.seek(start)) {
            error = QStringLiteral("Az adatcsere-állomány olvasása nem sikerült: %1").arg(m_file.errorString());
            return false;
        }
        return true;
    }

    // False (error says which line) for a byte that no Windows-1250 text holds.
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
        if (m_encoding == Encoding::Utf8) {
            m_utf8.resetState();
            line = m_utf8.decode(bytes);
            return true;
        }
        line = mv::decodeText(bytes.toByteArray(), mv::TextCodec::Windows1250);
        // The code page leaves five bytes unassigned (81, 83, 88, 90, 98): a file holding one
        // is neither of the two encodings (the converter gives a control character or a
        // substitute for it), and no text is guessed in its place. One byte gives
        // one character, so the character's place is the byte's.
        qsizetype bad = line.size() == bytes.size() ? -1 : 0;
        for (qsizetype i = 0; bad < 0 && i < line.size(); ++i)
            if (uchar(bytes[i]) >= 0x80
                && (line.at(i) == QChar(0xFFFD) || line.at(i) == QChar(0x1A)
                    || (line.at(i).unicode() >= 0x80 && line.at(i).unicode() <= 0x9F)))
                bad = i;
        if (bad >= 0) {
            error = QStringLiteral("Az adatcsere-állomány %1. sora nem olvasható: a %2. bájtja (%3h) sem UTF-8, sem "
                                   "Windows-1250 kódolású szövegben nem állhat.")
                        .arg(m_lineNo)
                        .arg(bad + 1)
                        .arg(uchar(bytes[bad]), 2, 16, QLatin1Char('0'));
            return false;
        }
        return true;
    }

    QFile m_file;
    qint64 m_maxLine;
    qint64 m_maxFile;
    qint64 m_lineNo = 0;
    QByteArray m_buffer;
    qsizetype m_pos = 0;    // where the next line begins
    qsizetype m_scan = 0;   // where the search for its end goes on
    bool m_eof = false;
    Encoding m_encoding = Encoding::Undecided;
    QStringDecoder m_utf8{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
};

} // namespace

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

void TXMLWrapper::parseLine(const QString &line)
{
    if (m_records.isEmpty()) return;
    QStringList &record = m_records.last();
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
    }
}

bool TXMLWrapper::load(LineSource &source, const QString &tagName, const std::function<bool(bool)> *each)
{
    m_unclosed = false;
    const QString tag = compareText(trimLine(tagName));
    const QString opening = QStringLiteral("<") + tag;
    const QString closing = QStringLiteral("</") + tag;
    const Qt::CaseSensitivity cs = CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    QString line;
    bool stopped = false;
    while (!stopped && source.next(line)) {
        // Most lines of a pass belong to other tags: a line without "<" cannot open a record.
        if (!line.contains(u'<')) continue;
        line = trimLine(line);
        const qsizetype at = line.indexOf(opening, 0, cs);
        if (at < 0) continue;
        // Fields may stand inside the opening tag itself.
        if (each) m_records.clear();
        m_records.append(QStringList());
        parseLine(line.mid(at + opening.size(), 10000));
        bool closed = false;
        while (source.next(line)) {
            if (line.contains(closing, cs)) {
                closed = true;
                break;
            }
            parseLine(line);
        }
        if (!source.error.isEmpty()) break;
        m_unclosed = !closed;
        if (each) stopped = !(*each)(closed);
    }
    if (each) m_records.clear();
    if (!source.error.isEmpty()) {
        Clear();
        m_error = source.error;
        return false;
    }
    return true;
}

bool TXMLWrapper::openFile(const QString &fileName, std::unique_ptr<LineSource> &source)
{
    auto file = std::make_unique<FileSource>(fileName, MaxLineLength, MaxFileSize);
    if (!file->open()) {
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
    while (file.nextBytes(bytes)) {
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
}

void TXMLWrapper::Clear()
{
    while (!m_records.isEmpty()) m_records.removeLast();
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
