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

// The text in the code page, at most `width` bytes. A character the code page lacks is spelled
// by its code ("U+03A9" for Ω), so that the line reads back saying what it said rather than "?";
// the text is cut before a spelling that would not fit whole.
QByteArray codePageText(const QString &text, int width)
{
    bool lossless = false;
    const QByteArray whole = mv::encodeText(text, mv::TextCodec::Windows1250, &lossless);
    if (lossless) return whole.left(width);   // one byte a character
    QByteArray out;
    for (const char32_t c : text.toUcs4()) {
        QByteArray bytes = mv::encodeText(QString::fromUcs4(&c, 1), mv::TextCodec::Windows1250, &lossless);
        if (!lossless) bytes = "U+" + QByteArray::number(uint(c), 16).toUpper().rightJustified(4, '0');
        if (out.size() + bytes.size() > width) break;
        out += bytes;
    }
    return out;
}

// A length byte followed by `width` bytes of text (the unused tail zero).
void putShortString(QByteArray &record, int offset, int width, const QString &text)
{
    const QByteArray bytes = codePageText(text, width);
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

QByteArray EncodeImportLogRecord(const TImportLogLine &line)
{
    QByteArray record(ImportLogRecordSize, '\0');
    putShortString(record, 0, KeyWidth, line.key);
    putShortString(record, 1 + KeyWidth, DateWidth, line.date);
    putShortString(record, 2 + KeyWidth + DateWidth, MessageWidth, line.message);
    return record;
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
        lines.append(DecodeImportLogRecord(record));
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
    for (const TImportLogLine &line : lines)
        if (!file.Append(EncodeImportLogRecord(line))) break;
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
