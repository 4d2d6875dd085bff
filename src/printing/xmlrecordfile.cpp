/*
 * Collects typed records in memory and writes them as one XML text. TXMLArray holds the record
 * kinds, each with its own field definitions and rows, and two parallel lists that keep the order
 * in which records of different kinds were appended. Fields are defined first, ResetData then
 * fixes the columns, and after that each AppendRecord is followed by SetFieldValue calls for the
 * new row. DocumentText walks the records in that order, turning values into text with ValueText
 * and XMLEscape, and SaveToFile encodes the result and writes it.
 */
#include "printing/xmlrecordfile.h"

#include "platform/money.h"
#include "platform/savefile.h"
#include "platform/userfile.h"


#include <cmath>

// The "%s" and "%d" in these texts are filled in by the callers with a plain replace. A code
// without a text gives an empty string.
QString XMLErrorText(int code)
{
    switch (code) {
    case xecCannotOpen: return QStringLiteral("A fájl nem megnyitható: %s");
    case xecNoMemory: return QStringLiteral("Kevés a memória");
    case xecOpenError: return QStringLiteral("Fájl megnyitási hiba");
    case xecReadError: return QStringLiteral("Fájl olvasási hiba");
    case xecBadDataSet: return QStringLiteral("Hibás dataset");
    case xecTooManyRecords: return QStringLiteral("Túl sok rekord (%d)");
    case xecEmpty: return QStringLiteral("Az XML üres");
    case xecParseError: return QStringLiteral("XML értelmezési hiba");
    case xecFieldDefError: return QStringLiteral("Hiba az XML meződefinícióknál");
    case xecSaveError: return QStringLiteral("Fájl mentési hiba");
    case xecAppendError: return QStringLiteral("Hiba új rekord hozzáadásakor");
    case xecBadParameter: return QStringLiteral("Hibás paraméter");
    case xecNotStandard: return QStringLiteral("XML fájl hiba (nem szabványos XML fájl)");
    case xecWriteError: return QStringLiteral("Fájl írási hiba");
    case xecNoRecordKind: return QStringLiteral("Nincs definiált rekordazonosító");
    case xecRecordKindNotFound: return QStringLiteral("A rekordazonosító nem található");
    default: break;
    }
    return QString();
}

EXMLDataError::EXMLDataError(int code) : EXMLDataError(code, XMLErrorText(code)) {}

// The text is kept twice: as UTF-8 for what() and as a QString.
EXMLDataError::EXMLDataError(int code, const QString &text)
    : std::runtime_error(text.toStdString()), m_code(code), m_message(text)
{
}

// ---- field definitions and rows -------------------------------------------------------------

namespace {

// The size a field gets when its definition gives none, in bytes for the fixed types. For a text
// it is 256, although SetValue keeps at most 255 characters.
int sizeOfType(int dataType)
{
    switch (dataType) {
    case xftString: return 256;
    case xftSmallint: case xftWord: return 2;
    case xftInteger: case xftDate: case xftTime: return 4;
    case xftBoolean: return 1;
    case xftFloat: case xftCurrency: case xftDateTime: return 8;
    default: return 0;
    }
}

QString typeName(int dataType)
{
    switch (dataType) {
    case xftString: return QStringLiteral("string");
    case xftSmallint: return QStringLiteral("smallint");
    case xftInteger: return QStringLiteral("integer");
    case xftBoolean: return QStringLiteral("boolean");
    case xftFloat: return QStringLiteral("float");
    case xftDate: return QStringLiteral("date");
    case xftTime: return QStringLiteral("time");
    case xftDateTime: return QStringLiteral("datetime");
    default: return QStringLiteral("unknown");
    }
}

QString yesNo(bool b) { return b ? QStringLiteral("IGEN") : QStringLiteral("NEM"); }

// Up to 15 significant digits, no trailing zeros; scientific (1E20, 1.5E-7) when more than 15
// digits stand before the point or the magnitude is below 0.00001.
QString floatText(double v)
{
    // Infinities and NaN have no text in the file and are written as 0, as is negative zero.
    if (v == 0 || !std::isfinite(v)) return QStringLiteral("0");
    // One digit before the point and 14 after it make the 15 significant digits. 1234.5 gives
    // "1.23450000000000e+03", that is the digits "12345" and the exponent 3, and comes out as
    // "1234.5".
    QString e = QString::number(std::fabs(v), 'e', 14);   // d.dddddddddddddde+XX
    const int ePos = e.indexOf(QLatin1Char('e'));
    const int exponent = e.mid(ePos + 1).toInt();
    QString digits = e.left(ePos).remove(QLatin1Char('.'));
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0'))) digits.chop(1);
    QString out;
    // An exponent of 15 means 16 digits before the point, so 1E15 is already scientific. At the
    // other end 0.00001 (exponent -5) is still written out, and 0.000001 becomes "1E-6".
    if (exponent >= 15 || exponent < -5) {
        out = digits.left(1);
        if (digits.size() > 1) out += QLatin1Char('.') + digits.mid(1);
        out += QLatin1Char('E') + QString::number(exponent);
    } else if (exponent < 0) {
        // 0.00025 has the digits "25" and the exponent -4, so three zeros go between the point and
        // the digits.
        out = QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
    } else {
        // No decimals are left when the digits end before the point; the zeros trimmed above are
        // put back: 1200 has the digits "12" and the exponent 3, so two are added.
        if (digits.size() <= exponent + 1) {
            out = digits + QString(exponent + 1 - digits.size(), QLatin1Char('0'));
        } else {
            out = digits.left(exponent + 1) + QLatin1Char('.') + digits.mid(exponent + 1);
        }
    }
    return v < 0 ? QLatin1Char('-') + out : out;
}

QString moneyText(Money m)
{
    // Relies on the four decimals being there: the trimming stops at the point, so "100.0000"
    // becomes "100." and then "100", and the zeros of the whole part stay. "12.5000" becomes
    // "12.5".
    QString s = m.toPlainString(4);
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

QString dateText(const QDate &d) { return d.toString(QStringLiteral("MM/dd/yyyy")); }
QString timeText(const QTime &t) { return t.toString(QStringLiteral("HH:mm:ss")); }

} // namespace

int TXMLFieldDefs::Add(const QString &name, int dataType, int size)
{
    TXMLFieldDef d;
    // A size of 0 means the default of the type.
    d.FieldSize = size != 0 ? size : sizeOfType(dataType);
    d.FieldIndex = m_defs.size();
    d.DataType = dataType;
    d.Name = name;
    d.DisplayLabel = name;
    m_defs.append(d);
    return d.FieldIndex;
}

// Takes the column count from the field definitions as they stand. Rows appended later have that
// many cells, and SetValue ignores a field added afterwards until the next reset, so define the
// fields before calling this.
void TXMLRecordToken::ResetData()
{
    m_rows.clear();
    m_columns = FieldDefs.Count();
    CurrentRow = 0;
}

QVariant TXMLRecordToken::Value(int row, int field) const
{
    // The row's own length is checked, not the current column count. A position outside gives an
    // invalid value, which is written like a null.
    if (row < 0 || row >= m_rows.size() || field < 0 || field >= m_rows[row].size()) return {};
    return m_rows[row][field];
}

int TXMLRecordToken::AppendRow()
{
    // The new cells are invalid variants, so a field that is not set afterwards counts as null
    // when the record is written.
    m_rows.append(QVector<QVariant>(m_columns));
    CurrentRow = m_rows.size() - 1;
    return CurrentRow;
}

void TXMLRecordToken::SetValue(int row, int field, const QVariant &value)
{
    if (row < 0 || row >= m_rows.size() || field < 0 || field >= m_columns) return;
    QVariant v = value;
    const TXMLFieldDef &def = FieldDefs[field];
    // A null passes through untouched; converted to a text, it could no longer be told from an
    // empty one when the flat form writes its size.
    if (def.DataType == xftString && v.isValid() && !v.isNull()) {
        // A text longer than its field is cut to the field's size (at most 255 characters).
        const int limit = qMin(def.FieldSize > 0 ? def.FieldSize : 255, 255);
        v = v.toString().left(limit);
    }
    m_rows[row][field] = v;
}

// ---- the array ------------------------------------------------------------------------------

TXMLArray::TXMLArray() : CreatedAt(QDateTime::currentDateTime()) {}

void TXMLArray::Clear()
{
    // The kinds go first, so ResetData has only the record lists left to empty.
    m_kinds.clear();
    m_currentKind = -1;
    ResetData();
}

// The new kind becomes the current one, and its index is its position in the order of adding;
// AppendRecord takes that index. Its columns are fixed only by a later ResetData, once its fields
// are defined.
void TXMLArray::AddRecordKind(const QString &name)
{
    auto kind = std::make_shared<TXMLRecordToken>(name);
    kind->RowCapacity = MaxRecordCount;
    m_kinds.append(kind);
    m_currentKind = m_kinds.size() - 1;
}

TXMLRecordToken *TXMLArray::RecordKind(int index) const
{
    return index >= 0 && index < m_kinds.size() ? m_kinds[index].get() : nullptr;
}

void TXMLArray::ResetData()
{
    // The rows and the two record lists must be emptied together, because m_recordRow holds row
    // indexes into the kinds.
    for (auto &k : m_kinds) k->ResetData();
    m_recordKind.clear();
    m_recordRow.clear();
    m_currentRecord = 0;
}

void TXMLArray::SetMetadataFlags(bool fieldDefs, bool indexDefs, bool recordData, bool changes)
{
    m_fieldDefs = fieldDefs;
    m_indexDefs = indexDefs;
    m_recordData = recordData;
    m_changes = changes;
}

int TXMLArray::AppendRecord(int kind)
{
    // All the checks come before anything is appended, so a throw leaves the records as they were.
    if (m_kinds.isEmpty()) throw EXMLDataError(xecNoRecordKind);
    if (kind < 0 || kind >= m_kinds.size()) throw EXMLDataError(xecRecordKindNotFound);
    if (RecordCount() >= MaxRecordCount)
        throw EXMLDataError(xecTooManyRecords, XMLErrorText(xecTooManyRecords).replace(
                                                   QLatin1String("%d"), QString::number(MaxRecordCount)));
    m_currentKind = kind;
    const int row = m_kinds[kind]->AppendRow();
    // Entry r of the two lists says which kind record r has and which row of that kind holds it.
    // Records of the kinds 0, 1, 0 give the kinds 0, 1, 0 and the rows 0, 0, 1. RecordKind
    // pointers stay usable for filling the row, since AppendRow made it the kind's current one.
    m_recordKind.append(kind);
    m_recordRow.append(row);
    m_currentRecord = m_recordKind.size() - 1;
    return m_currentRecord;
}

void TXMLArray::SetFieldValue(int index, const QVariant &value)
{
    // Writes into the current row of the current kind, which right after AppendRecord is the new
    // record. Without a current kind the value is dropped.
    TXMLRecordToken *kind = RecordKind(m_currentKind);
    if (kind) kind->SetValue(kind->CurrentRow, index, value);
}

QString TXMLArray::ValueText(int dataType, const QVariant &value)
{
    if (!value.isValid() || value.isNull()) return QString();
    switch (dataType) {
    case xftString: return value.toString();
    case xftSmallint: case xftInteger: return QString::number(value.toLongLong());
    case xftBoolean: return yesNo(value.toBool());
    case xftFloat:
        // Money and whole numbers in a float field are written from their own digits. Through a
        // double, a long integer could lose digits or turn scientific.
        if (value.metaType() == QMetaType::fromType<Money>())
            return moneyText(value.value<Money>());
        if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
            return QString::number(value.toLongLong());
        return floatText(value.toDouble());
    case xftDate:
        return dateText(value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate());
    case xftTime:
        return timeText(value.typeId() == QMetaType::QDateTime ? value.toDateTime().time() : value.toTime());
    case xftDateTime: {
        // A plain date counts as midnight, and midnight is written without a time: 3 May 2024
        // gives "05/03/2024", and at 14:30 "05/03/2024 14:30:00".
        const QDateTime dt = value.typeId() == QMetaType::QDate ? QDateTime(value.toDate(), QTime(0, 0))
                                                                : value.toDateTime();
        QString s = dateText(dt.date());
        if (dt.time() != QTime(0, 0)) s += QLatin1Char(' ') + timeText(dt.time());
        return s;
    }
    default: return QString();
    }
}

// Builds the text line by line in the fixed order of declaration, DOCTYPE, data packet, metadata
// and records; the flags choose the optional parts, while the records depend on SetMetadataFlags.
// Writing the records moves the current kind and each kind's current row, so a SetFieldValue
// afterwards goes to the last record written.
QString TXMLArray::DocumentText(int flags)
{
    QStringList lines;
    auto announce = [this](TXMLOperation op, int n) { if (OnXMLOperation) OnXMLOperation(op, n); };
    auto attr = [](const QString &v) { return XMLEscape(v); };

    announce(TXMLOperation::xmloCreateHeader, 0);
    lines << QStringLiteral("<?xml version=\"%1\" encoding=\"%2\"?>")
                 .arg(QString::number(XMLFileVersion / 10.0, 'f', 1), mv::codecName(XMLFileCodec));
    if (flags & xsfDocType) lines << QStringLiteral("<!DOCTYPE %1>").arg(DocType);
    if (flags & xsfDataPacket) {
        // This is the time the array was constructed unless CreatedAt was set since, not the time
        // of saving.
        const QDate d = CreatedAt.date();
        const QTime t = CreatedAt.time();
        lines << QStringLiteral("<datapacket version=\"%1\" destination=\"\" day=\"%2\" month=\"%3\" year=\"%4\" "
                                "hour=\"%5\" min=\"%6\" sec=\"%7\" msec=\"%8\">")
                     .arg(QString::number(DataPacketVersion / 1000.0, 'f', 4))
                     .arg(d.day()).arg(d.month()).arg(d.year())
                     .arg(t.hour()).arg(t.minute()).arg(t.second()).arg(t.msec());
    }
    if (flags & xsfMetadata) {
        announce(TXMLOperation::xmloCreateMetaData, 0);
        lines << QStringLiteral("<metadata fielddefs=\"%1\" indexdefs=\"%2\" recorddata=\"%3\" changes=\"%4\">")
                     .arg(yesNo(m_fieldDefs), yesNo(m_indexDefs), yesNo(m_recordData), yesNo(m_changes));
        // The metadata describes one kind, the current one. It has to be read before the record
        // loop below, which changes m_currentKind.
        const TXMLRecordToken *kind = RecordKind(m_currentKind);
        if (m_fieldDefs) {
            const int n = kind ? kind->FieldDefs.Count() : 0;
            lines << QStringLiteral("<fielddefs count=\"%1\">").arg(n);
            for (int i = 0; i < n; ++i) {
                const TXMLFieldDef &d = kind->FieldDefs[i];
                lines << QStringLiteral("<fielddef name=\"%1\" fieldkind=\"data\" datatype=\"%2\" fieldsize=\"%3\" "
                                        "displaylabel=\"%4\" editmask=\"\" displaywidth=\"%5\" fieldindex=\"%6\" "
                                        "required=\"%7\" readonly=\"%8\"/>")
                             .arg(attr(d.Name), typeName(d.DataType)).arg(d.FieldSize)
                             .arg(attr(d.DisplayLabel)).arg(d.DisplayWidth).arg(d.FieldIndex)
                             .arg(yesNo(d.Required), yesNo(d.ReadOnly));
            }
        } else {
            lines << QStringLiteral("<fielddefs count=\"0\">");
        }
        lines << QStringLiteral("</fielddefs>") << QStringLiteral("<indexdefs count=\"0\">")
              << QStringLiteral("</indexdefs>") << QStringLiteral("</metadata>");
    }
    if (m_recordData) {
        // The flat form wraps each record in RecordSection and gives each field its own element;
        // the other form makes the kind's name the element and the fields its attributes.
        const bool flat = flags & xsfFlatRows;
        lines << (flat ? QStringLiteral("<%1 count=\"%2\">").arg(GlobalSection).arg(RecordCount())
                       : QStringLiteral("<%1>").arg(GlobalSection));
        for (int r = 0; r < RecordCount(); ++r) {
            announce(TXMLOperation::xmloAddRecord, r);
            // The record's kind and row are looked up through the two lists, so records of
            // different kinds come out in the order they were appended.
            m_currentKind = m_recordKind[r];
            TXMLRecordToken &kind = *m_kinds[m_currentKind];
            kind.CurrentRow = m_recordRow[r];
            if (flat) lines << QStringLiteral("<%1>").arg(RecordSection);
            QString start = QLatin1Char('<') + kind.Name;
            for (int f = 0; f < kind.FieldDefs.Count(); ++f) {
                const TXMLFieldDef &d = kind.FieldDefs[f];
                const QVariant v = kind.Value(kind.CurrentRow, f);
                const QString text = ValueText(d.DataType, v);
                if (flat) {
                    const bool isNull = !v.isValid() || v.isNull();
                    // The size tells a null (-1) from an empty text (0), as both have an empty
                    // value. It counts the characters before escaping: "a&b" has size 3. Numbers
                    // and booleans that are not null carry no size.
                    const bool sized = isNull || d.DataType == xftString || d.DataType == xftDate
                                       || d.DataType == xftTime || d.DataType == xftDateTime;
                    if (sized)
                        lines << QStringLiteral("<field name=\"%1\" size=\"%2\" value=\"%3\"/>")
                                     .arg(attr(d.Name), isNull ? QStringLiteral("-1") : QString::number(text.size()),
                                          attr(text));
                    else
                        lines << QStringLiteral("<field name=\"%1\" value=\"%2\"/>").arg(attr(d.Name), attr(text));
                } else if (WriteEmptyStringFields || !text.isEmpty()) {
                    // An empty text is left out unless WriteEmptyStringFields is set.
                    // TSmallXML::AttributeValue returns an empty text for both.
                    start += QLatin1Char(' ') + d.Name + QStringLiteral("=\"") + attr(text) + QLatin1Char('"');
                }
            }
            if (flat) {
                lines << QStringLiteral("</%1>").arg(RecordSection);
            } else {
                lines << start + QLatin1Char('>') << QStringLiteral("</%1>").arg(kind.Name);
            }
        }
        lines << QStringLiteral("</%1>").arg(GlobalSection);
    }
    if (flags & xsfDataPacket) lines << QStringLiteral("</datapacket>");
    // Lines are joined with CR LF, and the last one ends with it too.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

int TXMLArray::SaveToFile(const QString &fileName, int flags)
{
    // The whole document is built and encoded before the target is opened, so an exception up to
    // that point does not touch the file.
    const QByteArray bytes = XMLEncode(DocumentText(flags), XMLFileCodec);
    mv::SaveFile file(fileName);
    // A short write counts as a failure just like a failed open or commit; the writing is then
    // cancelled and one code is returned for all three.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        file.cancelWriting();
        return xecSaveError;
    }
    return 0;
}

// ---- escaping and encoding ------------------------------------------------------------------

QString XMLEscape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&apos;"); break;
        // Tab, line feed and carriage return are written as references because an XML parser turns
        // the bare characters in an attribute value into spaces.
        case '\t': out += QLatin1String("&#9;"); break;
        case '\n': out += QLatin1String("&#10;"); break;
        case '\r': out += QLatin1String("&#13;"); break;
        default:
            // The remaining control characters are dropped, since XML 1.0 does not allow them even
            // as references.
            if (c.unicode() >= 32) out += c;
        }
    }
    return out;
}

// Most texts fit the code page and need one pass. Otherwise each character is tried alone, and
// those that do not fit become decimal references, which decodeEntities of the reader turns back
// in attribute values.
QByteArray XMLEncode(const QString &text, mv::TextCodec codec)
{
    bool lossless = true;
    QByteArray bytes = mv::encodeText(text, codec, &lossless);
    if (lossless) return bytes;
    // Some characters are missing from the code page: write those as character references.
    QString referenced;
    referenced.reserve(text.size());
    // Goes by code points, so a surrogate pair becomes one reference: U+1F600 gives "&#128512;",
    // where two halves would be invalid.
    const auto ucs4 = text.toUcs4();
    for (char32_t cp : ucs4) {
        // QChar::fromUcs4 keeps U+FEFF, which QString::fromUcs4 drops as a byte-order mark.
        const QString one = QStringView(QChar::fromUcs4(cp)).toString();
        bool ok = true;
        mv::encodeText(one, codec, &ok);
        referenced += ok ? one : QStringLiteral("&#%1;").arg(quint32(cp));
    }
    // The text now holds only characters that encoded alone, and ASCII references.
    return mv::encodeText(referenced, codec);
}
