#include "service/importlog.h"

#include "platform/codepage.h"
#include "printing/fixedrecordfile.h"
#include "shell/conversions.h"

#include <QDir>
#include <QFileInfo>

namespace service {

namespace {

constexpr int KeyWidth = 20;
constexpr int DateWidth = 20;
constexpr int MessageWidth = 255;

// A message longer than its field goes on in the next record: the record it breaks off in
// ends with this mark ("…"), and the record it goes on in begins with it, with the same key and
// date. Loading joins them back, so no message is cut short.
constexpr char ContinuedMark = '\x85';
const QChar ContinuedChar(0x2026);

// Each character of `text` in the code page: one byte, or the spelling of its code ("U+03A9"
// for Ω) where the code page lacks it, so that the line reads back saying what it said rather
// than "?". A spelling is one piece and never cut apart.
QList<QByteArray> codePageCharacters(const QString &text)
{
    QList<QByteArray> out;
    bool whole = false;
    const QByteArray bytes = mv::encodeText(text, mv::TextCodec::Windows1250, &whole);
    if (whole) {   // one byte a character
        for (const char b : bytes) out << QByteArray(1, b);
        return out;
    }
    for (const char32_t c : text.toUcs4()) {
        bool lossless = false;
        QByteArray bytes = mv::encodeText(QString::fromUcs4(&c, 1), mv::TextCodec::Windows1250, &lossless);
        if (!lossless) bytes = "U+" + QByteArray::number(uint(c), 16).toUpper().rightJustified(4, '0');
        out << bytes;
    }
    return out;
}

// The text in the code page, at most `width` bytes: cut between characters (the key and the
// date, which the field's width bounds).
QByteArray codePageText(const QString &text, int width)
{
    QByteArray out;
    for (const QByteArray &c : codePageCharacters(text)) {
        if (out.size() + c.size() > width) break;
        out += c;
    }
    return out;
}

// The message in pieces of at most MessageWidth bytes, each cut between characters, every
// piece but the last ending with the mark and every piece but the first beginning with it.
QList<QByteArray> messagePieces(const QString &text)
{
    bool lossless = false;
    const QByteArray whole = mv::encodeText(text, mv::TextCodec::Windows1250, &lossless);
    if (lossless && whole.size() <= MessageWidth) return {whole};   // the usual line, in one record
    const QList<QByteArray> chars = codePageCharacters(text);
    qsizetype left = 0;
    for (const QByteArray &c : chars) left += c.size();
    QList<QByteArray> pieces{QByteArray()};
    for (const QByteArray &c : chars) {
        QByteArray &piece = pieces.last();
        // The rest fits whole, or this character still leaves room for the mark.
        if (piece.size() + left > MessageWidth && piece.size() + c.size() + 1 > MessageWidth) {
            piece += ContinuedMark;
            pieces << QByteArray(1, ContinuedMark);
        }
        pieces.last() += c;
        left -= c.size();
    }
    return pieces;
}

// A length byte followed by the text (the rest of the field stays zero).
void putShortString(QByteArray &record, int offset, const QByteArray &bytes)
{
    record[offset] = char(quint8(bytes.size()));
    for (int i = 0; i < bytes.size(); ++i) record[offset + 1 + i] = bytes.at(i);
}

QString getShortString(const QByteArray &record, int offset, int width)
{
    if (offset >= record.size()) return QString();
    const int length = qMin<int>(quint8(record.at(offset)), width);
    return mv::decodeText(record.mid(offset + 1, length), mv::TextCodec::Windows1250);
}

// Names the file and, where the opening found it, what stands in its place.
QString fileError(const QString &fileName, const TPlainDB &file)
{
    const QString text = QStringLiteral("A hivatkozott állomány írása/olvasása hibába ütközött! (%1)").arg(fileName);
    return file.ErrorString().isEmpty() ? text : text + u' ' + file.ErrorString();
}

} // namespace

void TImportLog::AddLogLine(const QString &message, const QString &key, const QString &date, const QDateTime &now)
{
    TImportLogLine line;
    line.key = key.isEmpty() ? now.time().toString(QStringLiteral("hh:mm:ss")) : key;
    line.date = date.isEmpty() ? DateToDottedText(now.date()) : date;
    line.message = message;
    // A cleared log holds one empty line, which the first new line takes.
    if (lines.size() == 1 && lines.first().message.trimmed().isEmpty())
        lines.first() = line;
    else
        lines.append(line);
}

void TImportLog::ClearLog()
{
    lines = {TImportLogLine{}};
}

QString ImportLogFileName(const QString &companyPath)
{
    return QDir(companyPath).filePath(QStringLiteral("ImportLog.pdb"));
}

QList<QByteArray> EncodeImportLogRecords(const TImportLogLine &line)
{
    QList<QByteArray> records;
    const QByteArray key = codePageText(line.key, KeyWidth), date = codePageText(line.date, DateWidth);
    for (const QByteArray &piece : messagePieces(line.message)) {
        QByteArray record(ImportLogRecordSize, '\0');
        putShortString(record, 0, key);
        putShortString(record, 1 + KeyWidth, date);
        putShortString(record, 2 + KeyWidth + DateWidth, piece);
        records << record;
    }
    return records;
}

TImportLogLine DecodeImportLogRecord(const QByteArray &record)
{
    return {getShortString(record, 0, KeyWidth), getShortString(record, 1 + KeyWidth, DateWidth),
            getShortString(record, 2 + KeyWidth + DateWidth, MessageWidth)};
}

bool LoadImportLog(const QString &fileName, QVector<TImportLogLine> &lines, QString *error)
{
    lines.clear();
    if (!QFileInfo::exists(fileName)) return true;
    TPlainDB file;
    bool failed = false;
    file.OnError = [&] { failed = true; };
    file.SetDataManifest(TPlainDB::pdbPersistentFile);
    file.SetDataName(fileName);
    file.ReadOnly = true;
    file.AutoCreate = false;
    if (!file.Open(ImportLogRecordSize)) {
        if (error) *error = fileError(fileName, file);
        return false;
    }
    file.StickyPointer = false;
    const int count = file.GetRecordCount();
    QByteArray record;
    for (int i = 0; i < count && !failed; ++i) {
        if (!file.Read(record)) break;
        TImportLogLine line = DecodeImportLogRecord(record);
        // A message that went on in this record is joined back to the line it broke off in.
        if (!lines.isEmpty()) {
            TImportLogLine &last = lines.last();
            if (last.message.endsWith(ContinuedChar) && line.message.startsWith(ContinuedChar) && line.key == last.key
                && line.date == last.date) {
                last.message.chop(1);
                last.message += QStringView(line.message).mid(1);
                continue;
            }
        }
        lines.append(line);
    }
    file.Close();
    if (failed) {
        lines.clear();
        if (error) *error = fileError(fileName, file);
        return false;
    }
    return true;
}

bool SaveImportLog(const QString &fileName, TDataChange change, const QVector<TImportLogLine> &lines, QString *error,
                   TChangeRefusal *refusal)
{
    if (RefuseCompanyChange(change, true, refusal)) return false;
    TPlainDB file;
    bool failed = false;
    file.OnError = [&] { failed = true; };
    file.SetDataManifest(TPlainDB::pdbPersistentFile);
    file.SetDataName(fileName);
    if (!file.OpenRewrite(ImportLogRecordSize)) {
        if (error) *error = fileError(fileName, file);
        return false;
    }
    bool appended = true;
    for (qsizetype i = 0; appended && i < lines.size(); ++i)
        for (const QByteArray &record : EncodeImportLogRecords(lines[i]))
            if (!(appended = file.Append(record))) break;
    if (failed) {
        file.CancelRewrite();
        if (error) *error = fileError(fileName, file);
        return false;
    }
    file.Close();
    if (failed) {
        if (error) *error = fileError(fileName, file);
        return false;
    }
    return true;
}

bool IsEmptyLogLine(const TImportLogLine &line)
{
    return line.key.trimmed().isEmpty() && line.date.trimmed().isEmpty() && line.message.trimmed().isEmpty();
}

bool AppendImportLog(const QString &fileName, TDataChange change, const QVector<TImportLogLine> &lines,
                     QVector<TImportLogLine> *merged, QString *error)
{
    QVector<TImportLogLine> all;
    if (!LoadImportLog(fileName, all, error)) return false;
    all.removeIf(IsEmptyLogLine);
    const bool write = !lines.isEmpty();
    all += lines;
    if (write && !SaveImportLog(fileName, change, all, error)) return false;
    if (merged) *merged = std::move(all);
    return true;
}

} // namespace service
