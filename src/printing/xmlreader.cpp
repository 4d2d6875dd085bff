/*
 * Turns the bytes of an XML file into two parallel lists, the tags and their attributes, and
 * converts attribute texts into dates, booleans and money. The load methods all end in
 * LoadFromData, whose tokenize settles the encoding from the declaration and then makes one pass
 * over the bytes, checking the nesting as it goes. Any refusal goes through fail, which empties
 * both lists, so a caller sees either a complete file or none. After a load, FindElement moves the
 * current tag, and AttributeValue and Attributes read from it.
 */
#include "printing/xmlreader.h"
#include "platform/userfile.h"

#include "platform/codepage.h"
#include "platform/money.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The cast matters: where char is signed, bytes from 128 up are negative and accented letters
// would count as blanks. Control characters do count as blanks.
bool isBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// The code page of the file's bytes from its declaration. Files of older versions declare
// ISO-8859-1 over Windows Central European bytes, so that declaration reads as the latter.
bool codecOfDeclaration(const QString &header, mv::TextCodec *codec, bool *declared)
{
    static const QRegularExpression re(QStringLiteral("encoding\\s*=\\s*[\"']([^\"']*)[\"']"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(header);
    *declared = m.hasMatch();
    // A declaration without an encoding is no failure; the codec is left alone and the caller
    // decides from the bytes.
    if (!m.hasMatch()) return true;
    const QString name = m.captured(1).trimmed().toLower();
    if (name == QLatin1String("utf-8") || name == QLatin1String("utf8")) {
        *codec = mv::TextCodec::Utf8;
        return true;
    }
    if (name == QLatin1String("windows-1250") || name == QLatin1String("cp1250")
        || name == QLatin1String("iso-8859-1") || name == QLatin1String("latin1")) {
        *codec = mv::TextCodec::Windows1250;
        return true;
    }
    // An encoding outside the two lists is refused rather than read with a guessed code page.
    return false;
}

// "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" and character references decoded; an "&" that
// begins none of them is kept as it stands (older files wrote it bare).
QString decodeEntities(const QString &text)
{
    if (!text.contains(QLatin1Char('&'))) return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const qsizetype semi = c == QLatin1Char('&') ? text.indexOf(QLatin1Char(';'), i + 1) : -1;
        // A semicolon more than 10 places after the "&" belongs to ordinary text. The longest
        // usual reference, "&#x10FFFF;", has it 9 places on.
        if (semi < 0 || semi - i > 10) {
            out += c;
            continue;
        }
        const QStringView name = QStringView(text).mid(i + 1, semi - i - 1);
        QString repl;
        if (name == u"amp") repl = QStringLiteral("&");
        else if (name == u"lt") repl = QStringLiteral("<");
        else if (name == u"gt") repl = QStringLiteral(">");
        else if (name == u"quot") repl = QStringLiteral("\"");
        else if (name == u"apos") repl = QStringLiteral("'");
        else if (name.startsWith(u'#')) {
            bool ok = false;
            const uint cp = name.size() > 1 && (name[1] == u'x' || name[1] == u'X') ? name.mid(2).toUInt(&ok, 16)
                                                                                  : name.mid(1).toUInt(&ok, 10);
            // QChar::fromUcs4, not QString::fromUcs4: the latter takes a leading U+FEFF for a
            // byte-order mark and drops it, and "&#65279;" would stay undecoded.
            if (ok && cp > 0 && cp <= 0x10FFFF && !QChar::isSurrogate(cp)) repl = QStringView(QChar::fromUcs4(cp)).toString();
        }
        // An unknown name or an invalid number adds just the "&", and the scan goes on with the
        // next character, so "&foo;" comes out unchanged.
        if (repl.isEmpty()) {
            out += c;
            continue;
        }
        out += repl;
        // Continues after the semicolon, so decoded text is not decoded again: "&amp;lt;" gives
        // "&lt;", not "<".
        i = semi;
    }
    return out;
}

} // namespace

// Drops everything read so far and returns the code it was given, so that callers can fail and
// return in one statement. HeaderString and RequiredDocType are kept.
int TSmallXML::fail(int code, const QString &detail)
{
    m_buffer.clear();
    m_tags.clear();
    m_attributes.clear();
    m_current = -1;
    DocType.clear();
    m_error = detail.isEmpty() ? XMLErrorText(code) : XMLErrorText(code) + QStringLiteral(" (") + detail + QLatin1Char(')');
    return code;
}

int TSmallXML::LoadFromFile(const QString &fileName, bool readOnly)
{
    if (!QFileInfo::exists(fileName)) {
        // fail sets the general text first; the next line overwrites it with the one that carries
        // the file name, so the order of the two matters.
        fail(-2);
        m_error = XMLErrorText(xecCannotOpen).replace(QLatin1String("%s"), fileName);
        return -2;
    }
    QByteArray data;
    mv::UserFileOptions options;
    options.readWrite = !readOnly;
    const mv::UserFileResult read = mv::readUserFile(fileName, &data, options);
    // When the path does lead to a file, the failure is reported as a read error (-4); anything
    // else found there is an open error (-3).
    if (!read.ok) return fail(read.found == mv::EntryKind::File ? -4 : -3, read.error);
    return LoadFromData(data);
}

int TSmallXML::LoadFromStream(QIODevice *stream)
{
    if (!stream) return fail(-1);
    // A sequential device cannot seek, so it is read from where it stands; for other devices a
    // failed seek is a read error.
    if (!stream->seek(0) && !stream->isSequential()) return fail(-4);
    return LoadFromData(stream->readAll());
}

int TSmallXML::LoadFromData(const QByteArray &data)
{
    m_buffer = data;
    m_tags.clear();
    m_attributes.clear();
    DocType.clear();
    m_error.clear();
    const int rc = tokenize();
    if (rc != 0) return rc;
    // The first successful load of this object makes tag 0, the declaration, current; later ones
    // leave no tag current. A FindElement from the current tag finds the same element either way,
    // since the declaration is not a start tag, but GetCurrentTag differs.
    m_current = m_loadedBefore ? -1 : 0;
    m_loadedBefore = true;
    return 0;
}

int TSmallXML::tokenize()
{
    const QByteArray &b = m_buffer;
    const qsizetype n = b.size();
    if (b.trimmed().isEmpty()) return fail(xecEmpty);

    // The line number in the error text is the count of line feeds before the offset plus one: an
    // offset after two line feeds gives "3. sor".
    auto lineAt = [&b](qsizetype pos) { return QString::number(b.left(pos).count('\n') + 1) + QStringLiteral(". sor"); };
    auto damaged = [&](qsizetype pos) { return fail(xecParseError, lineAt(pos)); };
    // No declaration or no element: not an XML file of the program at all.
    auto notXml = [this] {
        // The result stays -16 while the text shown is the one for a non-standard file, so m_error
        // is replaced after fail has set it.
        fail(-16);
        m_error = XMLErrorText(xecNotStandard);
        return -16;
    };

    // The declaration: the first "<?xml" and the "?>" after it.
    const qsizetype declStart = b.indexOf("<?xml") >= 0 ? b.indexOf("<?xml")
                                                        : QByteArray(b).toLower().indexOf("<?xml");
    const qsizetype declEnd = declStart < 0 ? -1 : b.indexOf("?>", declStart + 5);
    if (declStart < 0 || declEnd < 0) return notXml();
    HeaderString = QString::fromLatin1(b.mid(declStart + 5, declEnd - declStart - 5)).trimmed();
    mv::TextCodec codec = mv::TextCodec::Utf8;
    bool declared = false;
    if (!codecOfDeclaration(HeaderString, &codec, &declared)) return fail(xecNotStandard, HeaderString);
    // Without a declared encoding the bytes decide: valid UTF-8 is read as such, anything else as
    // Windows-1250. Pure ASCII reads the same in both.
    if (!declared) codec = mv::isValidUtf8(b) ? mv::TextCodec::Utf8 : mv::TextCodec::Windows1250;
    // A file read as UTF-8 must be valid throughout; otherwise it is refused instead of loading
    // with replacement characters.
    if (codec == mv::TextCodec::Utf8 && !mv::isValidUtf8(b)) return damaged(declStart);
    // A single-byte code page is decoded once: each byte stays one character at its offset.
    QString whole;
    if (codec != mv::TextCodec::Utf8) {
        whole = mv::decodeText(b, codec);
        // The offsets below count bytes. If the decoded text has another length they would point
        // at the wrong characters, so it is dropped and each piece is decoded by itself.
        if (whole.size() != n) whole.clear();
    }
    auto text = [&](qsizetype from, qsizetype count) {
        if (codec == mv::TextCodec::Utf8) return QString::fromUtf8(b.constData() + from, count);
        return whole.isEmpty() ? mv::decodeText(b.mid(from, count), codec) : whole.mid(from, count);
    };

    // Each entry in m_tags gets one in m_attributes, empty here and for end tags, because
    // AttributeValue uses the same index for both.
    m_tags.append({TSmallXMLTag::Declaration, QString(), declStart, declEnd + 2 - declStart, -1});
    m_attributes.emplaceBack();

    QVector<int> open;   // indexes of the start tags not closed yet
    bool rootSeen = false;
    qsizetype pos = declEnd + 2;
    while (pos < n) {
        const qsizetype lt = b.indexOf('<', pos);
        if (lt < 0) break;
        if (b.mid(lt, 4) == "<!--" || b.mid(lt, 9) == "<![CDATA[" || b.mid(lt, 2) == "<?") {
            // The second character marks a processing instruction; otherwise the third tells a
            // comment ("-") from a CDATA section ("["). What they hold is skipped, so a "<" inside
            // them starts no tag.
            const QByteArray closing = b.at(lt + 1) == '?' ? QByteArray("?>") : b.at(lt + 2) == '-' ? QByteArray("-->") : QByteArray("]]>");
            const qsizetype end = b.indexOf(closing, lt + 2);
            if (end < 0) return damaged(lt);
            pos = end + closing.size();
            continue;
        }
        // The tag runs to the next ">" outside quotes.
        qsizetype gt = -1;
        char quote = 0;
        for (qsizetype i = lt + 1; i < n; ++i) {
            const char c = b.at(i);
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                gt = i;
                break;
            } else if (c == '<') {
                // A "<" outside quotes means the tag before it was never closed; gt stays -1 and
                // the file is refused as damaged.
                break;
            }
        }
        if (gt < 0) return damaged(lt);
        pos = gt + 1;
        const QByteArray inner = b.mid(lt + 1, gt - lt - 1);
        if (inner.startsWith('!')) {
            // Only a DOCTYPE before the root is allowed.
            if (!inner.toUpper().startsWith("!DOCTYPE") || rootSeen) return damaged(lt);
            // The 8 skips "!DOCTYPE", and only the first word after it is kept: "!DOCTYPE abc
            // SYSTEM" gives "abc".
            DocType = QString::fromLatin1(inner.mid(8).trimmed().split(' ').value(0)).trimmed();
            continue;
        }
        if (inner.startsWith('/')) {
            const QString name = text(lt + 2, gt - lt - 2).trimmed();
            // An end tag must close the innermost open element; names are compared without regard
            // to case.
            if (open.isEmpty() || m_tags[open.last()].Name.compare(name, Qt::CaseInsensitive) != 0)
                return damaged(lt);
            // The start tag leaves the open list before the level is taken, so both tags of an
            // element get the same level: with a root and one child open, the child's end tag gets
            // 1, as its start tag did. The name is copied from the start tag, in its spelling.
            const int startIndex = open.takeLast();
            m_tags.append({TSmallXMLTag::EndTag, m_tags[startIndex].Name, lt, gt + 1 - lt, int(open.size())});
            m_attributes.emplaceBack();
            continue;
        }
        if (open.isEmpty() && rootSeen) return damaged(lt);   // a second root element
        const bool selfClosing = inner.endsWith('/');
        // The closing slash is kept out of the attribute scan. A self-closing element yields a
        // start tag only and never enters the open list.
        const qsizetype innerEnd = inner.size() - (selfClosing ? 1 : 0);
        qsizetype p = 0;
        while (p < innerEnd && !isBlank(inner.at(p))) ++p;
        const QString name = text(lt + 1, p);
        if (name.isEmpty() || name.contains(QLatin1Char('"')) || name.contains(QLatin1Char('='))
            || name.contains(QLatin1Char('\'')))
            return damaged(lt);
        QVector<std::pair<QString, QString>> attrs;
        // Each round reads one name, "=" and quoted value, with blanks allowed around the "=". An
        // unquoted value or a name without a value makes the whole file damaged.
        for (;;) {
            while (p < innerEnd && isBlank(inner.at(p))) ++p;
            if (p >= innerEnd) break;
            const qsizetype nameStart = p;
            while (p < innerEnd && !isBlank(inner.at(p)) && inner.at(p) != '=') ++p;
            const qsizetype nameEnd = p;
            while (p < innerEnd && isBlank(inner.at(p))) ++p;
            if (nameEnd == nameStart || p >= innerEnd || inner.at(p) != '=') return damaged(lt);
            ++p;
            while (p < innerEnd && isBlank(inner.at(p))) ++p;
            if (p >= innerEnd || (inner.at(p) != '"' && inner.at(p) != '\'')) return damaged(lt);
            const char q = inner.at(p++);
            const qsizetype valueEnd = inner.indexOf(q, p);
            // The bound refuses a closing quote found at or after the end of the attribute part.
            if (valueEnd < 0 || valueEnd >= innerEnd) return damaged(lt);
            const QString attrName = text(lt + 1 + nameStart, nameEnd - nameStart);
            if (attrName.contains(QLatin1Char('"')) || attrName.contains(QLatin1Char('\''))) return damaged(lt);
            // Offsets in inner are one past "<", hence lt + 1. Entities are decoded after the
            // quotes have been found, so "&quot;" cannot end a value.
            attrs.append({attrName, decodeEntities(text(lt + 1 + p, valueEnd - p))});
            p = valueEnd + 1;
            // A value must be followed by a blank or the end of the tag: a="1"b="2" is refused.
            if (p < innerEnd && !isBlank(inner.at(p))) return damaged(lt);
        }
        rootSeen = true;
        m_tags.append({TSmallXMLTag::StartTag, name, lt, gt + 1 - lt, int(open.size())});
        m_attributes.append(attrs);
        // Pushed after the level was stored, so the outermost element has level 0 and its children
        // 1.
        if (!selfClosing) open.append(m_tags.size() - 1);
    }
    if (!open.isEmpty()) return damaged(n);
    // Only the declaration was stored, so there is no element in the file.
    if (m_tags.size() < 2) return notXml();
    // The kind is checked last, so a damaged file of another kind is reported as damaged. A file
    // without a DOCTYPE also fails here when one is required.
    if (!RequiredDocType.isEmpty() && DocType.compare(RequiredDocType, Qt::CaseInsensitive) != 0)
        return fail(xecNotStandard, DocType);
    return 0;
}

int TSmallXML::FindElement(const QString &name, bool fromCurrent)
{
    // With no current tag (-1) the search from the current one starts at index 0.
    for (int i = fromCurrent ? m_current + 1 : 0; i < m_tags.size(); ++i) {
        if (m_tags[i].Kind == TSmallXMLTag::StartTag && m_tags[i].Name.compare(name, Qt::CaseInsensitive) == 0) {
            m_current = i;
            return i;
        }
    }
    return -1;
}

QString TSmallXML::AttributeValue(const QString &name) const
{
    if (m_current < 0 || m_current >= m_attributes.size()) return QString();
    // When a name occurs twice in the tag, the first value wins.
    for (const auto &a : m_attributes[m_current])
        if (a.first == name) return a.second;
    return QString();
}

QVector<std::pair<QString, QString>> TSmallXML::Attributes() const
{
    return m_current >= 0 && m_current < m_attributes.size() ? m_attributes[m_current]
                                                            : QVector<std::pair<QString, QString>>();
}

void TSmallXML::SetCurrentTag(int index)
{
    if (index >= 0 && index < m_tags.size()) m_current = index;
}

const TSmallXMLTag *TSmallXML::GetCurrentTag() const
{
    return m_current >= 0 && m_current < m_tags.size() ? &m_tags[m_current] : nullptr;
}

// ---- value texts ----------------------------------------------------------------------------

QDate XMLStrToDate(const QString &text)
{
    // The year needs four digits and must be followed by a blank or the end: "03/15/2024 10:20"
    // gives 15 March 2024. A month of 13 matches the pattern, but QDate then yields an invalid
    // date.
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})(\\s|$)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) return QDate();
    return QDate(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
}

bool XMLStrToBool(const QString &text)
{
    const QString t = text.trimmed().toUpper();
    return t == QLatin1String("1") || t == QLatin1String("IGEN") || t == QLatin1String("YES");
}

Money XMLStrToCurrency(const QString &text)
{
    // Read exactly from the digits: sign, digits with one ".", an optional exponent.
    static const QRegularExpression re(QStringLiteral("^\\s*([-+]?)(\\d*)(?:\\.(\\d*))?(?:[eE]([-+]?\\d{1,4}))?\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty())) return Money();
    // Works on the digit text, not on a double, so no binary rounding gets in. For "12.34567" the
    // digits are "1234567" and the point falls at 2 + 0 + 4 = 6, which leaves 123456 units and the
    // rest "7"; rounded up, that is 123457 units, or 12.3457.
    QString digits = m.captured(2) + m.captured(3);
    // Position of the decimal point in `digits`, moved by the exponent and by the four decimals.
    qsizetype point = m.captured(2).size() + m.captured(4).toInt() + 4;
    // A large negative exponent moves the point before the first digit: "1.5E-7" gives 1 - 7 + 4 =
    // -2, so the digits become "0015", all of them rest, and the result is 0.
    if (point < 0) {
        digits.prepend(QString(-point, QLatin1Char('0')));
        point = 0;
    }
    // Missing decimals are filled up: "5" has its point at 5 and becomes "50000", the units of
    // 5.0000.
    if (point > digits.size()) digits.append(QString(point - digits.size(), QLatin1Char('0')));
    QString whole = digits.left(point);
    const QString rest = digits.mid(point);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0'))) whole.remove(0, 1);
    // A qint64 has at most 19 digits. Longer numbers are refused here, and 19-digit ones too large
    // for it fail in toLongLong; both give 0.
    if (whole.size() > 19) return Money();
    bool ok = false;
    qint64 units = whole.isEmpty() ? 0 : whole.toLongLong(&ok);
    if (!whole.isEmpty() && !ok) return Money();
    // Halves to even.
    if (!rest.isEmpty() && rest[0] >= QLatin1Char('5')) {
        // An exact half is a "5" followed by nothing but zeros. "0.00005" stays at 0 units because
        // 0 is even, while "0.00015" goes from 1 to 2 units.
        const bool exactHalf = rest[0] == QLatin1Char('5') && rest.mid(1).count(QLatin1Char('0')) == rest.size() - 1;
        if (!exactHalf || (units % 2) != 0) {
            if (units == Money::MaxUnits) return Money();
            ++units;
        }
    }
    // The sign is applied after rounding, so a negative amount rounds like its positive
    // counterpart.
    return Money::fromUnits(m.captured(1) == QLatin1String("-") ? -units : units);
}
