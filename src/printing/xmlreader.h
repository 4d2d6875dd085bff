#pragma once
// A small reader of the program's XML record files (xmlrecordfile.h): the whole file is read,
// cut into a flat list of tags, and start tags are found by name with their attribute values.
// Element text is not kept.
//
// A file is either read whole or refused: a damaged file (a tag or value left open, end tags
// that do not match, elements left open), a file that is not XML, or one of another kind than
// the caller expects gives a result code below 0 with its text and no tags at all.
#include "printing/xmlrecordfile.h"

#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <QVector>

#include <utility>

class Money;

struct TSmallXMLTag {
    enum : quint8 { Declaration = 1, StartTag = 2, EndTag = 3 };
    quint8 Kind = 0;
    QString Name;          // without "/" for an end tag; empty for the declaration
    qsizetype Start = 0;   // offset of "<" in the buffer
    qsizetype Length = 0;  // bytes from "<" through ">"
    int Level = 0;         // -1 for the declaration, 0 for the outermost tags
};

class TSmallXML {
public:
    // The DOCTYPE of the file after a load (empty when it has none).
    QString DocType;
    // The inner text of the file's XML declaration after a load.
    QString HeaderString = QStringLiteral("version=\"1.0\" encoding=\"ISO-8859-1\"");
    // When not empty, a file whose DOCTYPE differs is refused as foreign (-13).
    QString RequiredDocType;

    // 0 when loaded; -2 no such file, -3 cannot be opened, -4 read error, -7 empty,
    // -8 damaged, -13 not an XML record file of the expected kind, -16 no declaration or no tag.
    int LoadFromFile(const QString &fileName, bool readOnly = true);
    int LoadFromStream(QIODevice *stream);
    int LoadFromData(const QByteArray &data);
    // The text of the last load's failure (empty after a successful load).
    QString ErrorText() const { return m_error; }

    // Index of the first start tag named `name` (any case), from tag 0 or after the current tag;
    // it becomes current. -1 when there is none (the current tag is unchanged).
    int FindElement(const QString &name, bool fromCurrent);
    // Value of attribute `name` (case matters) of the current tag, entities decoded; empty when
    // absent or when no tag is current.
    QString AttributeValue(const QString &name) const;
    // The attributes of the current tag in file order.
    QVector<std::pair<QString, QString>> Attributes() const;

    void SetCurrentTag(int index);
    const TSmallXMLTag *GetCurrentTag() const;
    int CurrentTag() const { return m_current; }
    int TagCount() const { return m_tags.size(); }
    TSmallXMLTag Tags(int index) const { return m_tags.value(index); }
    QByteArray GetText(qsizetype start, qsizetype count) const { return m_buffer.mid(start, count); }

private:
    int fail(int code, const QString &detail = QString());
    int tokenize();

    QByteArray m_buffer;
    QVector<TSmallXMLTag> m_tags;
    QVector<QVector<std::pair<QString, QString>>> m_attributes;   // per tag
    int m_current = -1;
    bool m_loadedBefore = false;
    QString m_error;
};

// A date written "mm/dd/yyyy" (a time after it is ignored); an invalid date when the text is
// empty or not a date.
QDate XMLStrToDate(const QString &text);
// True for "1", "IGEN" or "YES" (trimmed, any case).
bool XMLStrToBool(const QString &text);
// Money of a text with "." as decimal point, rounded to four decimals half to even; 0 when the
// text is empty or not a number.
Money XMLStrToCurrency(const QString &text);
