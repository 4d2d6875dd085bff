#include "service/xmlwrapper.h"

#include "platform/codepage.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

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

private:
    const QStringList &m_lines;
    qsizetype m_pos = 0;
};

class FileSource : public TXMLWrapper::LineSource {
public:
    FileSource(const QString &fileName, qint64 maxLine) : m_file(fileName), m_maxLine(maxLine) {}

    bool open()
    {
        if (!m_file.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("Az adatcsere-állomány nem nyitható meg: %1").arg(m_file.errorString());
            return false;
        }
        // One streaming pass decides the encoding without holding the file.
        QStringDecoder utf8(QStringDecoder::Utf8);
        QByteArray head = m_file.peek(3);
        m_bom = mv::hasUtf8Bom(head);
        while (!m_file.atEnd()) {
            const QByteArray chunk = m_file.read(1 << 16);
            if (chunk.isEmpty()) {
                error = QStringLiteral("Az adatcsere-állomány olvasása nem sikerült: %1").arg(m_file.errorString());
                return false;
            }
            const QString decoded = utf8.decode(chunk);   // decoding happens on conversion
            if (utf8.hasError()) break;
        }
        m_utf8 = !utf8.hasError();
        if (!m_file.seek(0)) {
            error = QStringLiteral("Az adatcsere-állomány olvasása nem sikerült: %1").arg(m_file.errorString());
            return false;
        }
        if (m_bom) m_file.read(3);
        return true;
    }

    bool next(QString &line) override
    {
        if (m_file.atEnd()) return false;
        QByteArray bytes = m_file.readLine(m_maxLine + 2);
        ++m_lineNo;
        if (bytes.isEmpty() && !m_file.atEnd()) {
            error = QStringLiteral("Az adatcsere-állomány olvasása nem sikerült: %1").arg(m_file.errorString());
            return false;
        }
        const bool ended = bytes.endsWith('\n');
        if (ended) bytes.chop(1);
        if (bytes.endsWith('\r')) bytes.chop(1);
        if (bytes.size() > m_maxLine || (!ended && !m_file.atEnd())) {
            error = QStringLiteral("Az adatcsere-állomány %1. sora túl hosszú (legfeljebb %2 bájt lehet), "
                                   "az állomány nem adatcsere-állomány vagy sérült.")
                        .arg(m_lineNo)
                        .arg(m_maxLine);
            return false;
        }
        line = m_utf8 ? QString::fromUtf8(bytes) : mv::decodeText(bytes, mv::TextCodec::Windows1250);
        return true;
    }

private:
    QFile m_file;
    qint64 m_maxLine;
    qint64 m_lineNo = 0;
    bool m_utf8 = true;
    bool m_bom = false;
};

} // namespace

TXMLWrapper::~TXMLWrapper()
{
    if (OnDestroy) OnDestroy();
    Clear();
}

QString TXMLWrapper::NormalizeLine(const QString &Line)
{
    QString s = trimLine(Line);
    bool outside = true;
    qsizetype i = 0;
    while (i < s.size() - 1) {
        const QChar c = s.at(i);
        if (c == u'"') {
            outside = !outside;
            i += 2;
        } else if (c == u' ' && outside && s.at(i + 1) == u' ') {
            s.remove(i, 1);
        } else {
            ++i;
        }
    }
    return s;
}

QString TXMLWrapper::compareText(const QString &text) const
{
    return CaseSensitive ? text : upperSameLength(text);
}

void TXMLWrapper::parseLine(const QString &line)
{
    if (m_records.isEmpty()) return;
    QStringList &record = m_records.last();
    QString rest = NormalizeLine(line);
    while (rest.size() > 3) {
        qsizetype length = rest.size();
        const qsizetype quote = rest.indexOf(u'"');
        if (quote >= 0) {
            const qsizetype closing = rest.indexOf(u'"', quote + 1);
            if (closing >= 0) length = closing + 1;
        }
        const QString token = rest.left(length);
        rest.remove(0, length);
        if (rest.startsWith(u' ')) rest.remove(0, 1);
        const QChar first = token.at(0);
        if (first == u'{' || first == u'}') continue;
        if (StripTags && (first == u'<' || first == u'>')) continue;
        record.append(token);
    }
}

bool TXMLWrapper::load(LineSource &source, const QString &tagName)
{
    const QString tag = compareText(trimLine(tagName));
    const QString opening = QStringLiteral("<") + tag;
    const QString closing = QStringLiteral("</") + tag;
    QString line;
    while (source.next(line)) {
        line = trimLine(line);
        const qsizetype at = compareText(line).indexOf(opening);
        if (at < 0) continue;
        // Fields may stand inside the opening tag itself.
        m_records.append(QStringList());
        parseLine(line.mid(at + opening.size(), 10000));
        while (source.next(line)) {
            line = trimLine(line);
            if (compareText(line).contains(closing)) break;
            parseLine(line);
        }
        if (!source.error.isEmpty()) break;
    }
    if (!source.error.isEmpty()) {
        Clear();
        m_error = source.error;
        return false;
    }
    return true;
}

bool TXMLWrapper::LoadFile(const QString &FileName, const QString &TagName)
{
    Clear();
    m_error.clear();
    const QFileInfo info(FileName);
    if (!info.exists() || !info.isFile()) {
        m_error = QStringLiteral("A megadott állomány nem található! (%1)").arg(FileName);
        return false;
    }
    if (info.size() > MaxFileSize) {
        m_error = QStringLiteral("Az adatcsere-állomány túl nagy: %1 MB (legfeljebb %2 MB olvasható be). (%3)")
                      .arg(info.size() / (1024 * 1024))
                      .arg(MaxFileSize / (1024 * 1024))
                      .arg(FileName);
        return false;
    }
    FileSource source(FileName, MaxLineLength);
    if (!source.open()) {
        m_error = source.error;
        return false;
    }
    return load(source, TagName);
}

bool TXMLWrapper::LoadLines(const QStringList &Lines, const QString &TagName)
{
    Clear();
    m_error.clear();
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
