#pragma once
// The program's XML record files: typed records of named kinds collected in memory and written
// as one XML text file, one start tag per record with its values as attributes (the statement
// submission file and the saved EU listings). TSmallXML (xmlreader.h) reads them back.
//
// The bytes are the Windows Central European code page the peer programs read, and the file
// declares exactly that encoding; every value is escaped, so a quote, "<" or "&" in a name
// comes back unchanged.
#include "platform/codepage.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <stdexcept>

// Error codes of the XML record files and their texts.
enum XMLErrorCode : int {
    xecCannotOpen = -1, xecNoMemory = -2, xecOpenError = -3, xecReadError = -4, xecBadDataSet = -5,
    xecTooManyRecords = -6, xecEmpty = -7, xecParseError = -8, xecFieldDefError = -9,
    xecSaveError = -10, xecAppendError = -11, xecBadParameter = -12, xecNotStandard = -13,
    xecWriteError = -14, xecNoRecordKind = -15, xecRecordKindNotFound = -16
};
// The text of a code ("Fájl mentési hiba" for -10); "%s"/"%d" left in place.
QString XMLErrorText(int code);

class EXMLDataError : public std::runtime_error {
public:
    explicit EXMLDataError(int code);
    EXMLDataError(int code, const QString &text);
    int ErrorCode() const { return m_code; }
    QString Message() const { return m_message; }

private:
    int m_code;
    QString m_message;
};

// Field type codes of a record kind.
enum XMLFieldType : int {
    xftString = 1, xftSmallint = 2, xftInteger = 3, xftWord = 4, xftBoolean = 5, xftFloat = 6,
    xftCurrency = 7, xftDate = 9, xftTime = 10, xftDateTime = 11
};

struct TXMLFieldDef {
    int FieldSize = 0;
    int FieldIndex = 0;
    int DataType = xftString;
    QString Name;
    QString DisplayLabel;
    int DisplayWidth = 10;
    bool Required = false;
    bool ReadOnly = false;
};

class TXMLFieldDefs {
public:
    // Appends a definition (size from the type when `size` is 0) and returns its index.
    int Add(const QString &name, int dataType, int size = 0);
    void Clear() { m_defs.clear(); }
    int Count() const { return m_defs.size(); }
    const TXMLFieldDef &operator[](int i) const { return m_defs[i]; }

private:
    QVector<TXMLFieldDef> m_defs;
};

// One record kind: its element name, field definitions and the values of its rows.
class TXMLRecordToken {
public:
    explicit TXMLRecordToken(const QString &name) : Name(name) {}
    QString Name;
    TXMLFieldDefs FieldDefs;
    int RowCapacity = 1000;
    int RowCount() const { return m_rows.size(); }
    int CurrentRow = 0;
    // Drops the rows and takes the current field definitions as the columns of new rows.
    void ResetData();
    int ColumnCount() const { return m_columns; }
    // Value of a row's field; an invalid QVariant for null.
    QVariant Value(int row, int field) const;

private:
    friend class TXMLArray;
    int AppendRow();
    void SetValue(int row, int field, const QVariant &value);
    int m_columns = 0;
    QVector<QVector<QVariant>> m_rows;
};

// Building steps announced while a file is written.
enum class TXMLOperation { xmloCreateHeader, xmloCreateMetaData, xmloAddRecord,
                           xmloReadHeader, xmloReadMetaData, xmloPrepareFields, xmloGetRecord };

enum TXMLSaveFlag : int {
    xsfDataPacket = 0x01, xsfMetadata = 0x02, xsfFlatRows = 0x04, xsfDateFormat = 0x08, xsfDocType = 0x10
};

class TXMLArray {
public:
    TXMLArray();

    int XMLFileVersion = 10;        // tenths: 1.0
    int DataPacketVersion = 2000;   // thousandths: 2.0000
    int MaxRecordCount = 1000;
    QString GlobalSection = QStringLiteral("recorddata");
    QString RecordSection = QStringLiteral("row");
    QString DocType = QStringLiteral("GENERAL");
    bool WriteEmptyStringFields = true;
    std::function<void(TXMLOperation, int)> OnXMLOperation;
    QDateTime CreatedAt;

    void Clear();
    void AddRecordKind(const QString &name);
    int RecordKindCount() const { return m_kinds.size(); }
    TXMLRecordToken *RecordKind(int index) const;
    int CurrentKind() const { return m_currentKind; }
    void ResetData();
    void SetMetadataFlags(bool fieldDefs, bool indexDefs, bool recordData, bool changes);

    int RecordCount() const { return m_recordKind.size(); }
    int CurrentRecord() const { return m_currentRecord; }
    // Adds a record of kind `kind` and makes its row current; throws EXMLDataError -15 (no kind),
    // -16 (no such kind) or -6 (MaxRecordCount reached, nothing added).
    int AppendRecord(int kind);
    // Stores a value into field `index` of the current record: null, integers, double, Money,
    // QDate/QTime/QDateTime, bool or text.
    void SetFieldValue(int index, const QVariant &value);

    // The whole document as text (lines joined by CR LF, the last one included).
    QString DocumentText(int flags);
    // Writes the document atomically; 0 on success, -10 when anything fails (the file is then
    // left as it was).
    int SaveToFile(const QString &fileName, int flags);

    // Text of a value of a field type as it stands in the document (before escaping).
    static QString ValueText(int dataType, const QVariant &value);

private:
    QVector<std::shared_ptr<TXMLRecordToken>> m_kinds;
    int m_currentKind = -1;
    int m_currentRecord = 0;
    QVector<int> m_recordKind;
    QVector<int> m_recordRow;
    bool m_fieldDefs = false, m_indexDefs = false, m_recordData = false, m_changes = false;
};

// ---- shared by every XML and HTML text the program writes ----------------------------------

// `text` with "&", "<", ">", '"' and "'" replaced by their entities, and control characters
// other than tab, CR and LF dropped (XML cannot carry them).
QString XMLEscape(const QString &text);
// `text` in the code page; characters the code page lacks become character references, so
// nothing is lost.
QByteArray XMLEncode(const QString &text, mv::TextCodec codec);
// The encoding a peer reads from the program's XML files.
constexpr mv::TextCodec XMLFileCodec = mv::TextCodec::Windows1250;
