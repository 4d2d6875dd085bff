#pragma once
// Reading rich-text documents (the RTF files of the change log and the notes) into a
// QTextDocument. The reader knows the subset such documents use: paragraphs and line breaks,
// tabs, bold, italic, underline, font size, paragraph alignment, Windows-1250 and Unicode
// characters; pictures, fields' instructions, headers and other destinations are skipped.
#include <QByteArray>
#include <QString>

class QTextDocument;

// True when the bytes begin like an RTF document ("{\rtf", blanks allowed in front).
bool LooksLikeRtf(const QByteArray &data);
// Fills `doc` (emptied first) with the document's text and formats. False when the data is
// not RTF; `doc` then stays empty.
bool ReadRtfInto(const QByteArray &data, QTextDocument *doc);
// Loads a notes file: RTF through the reader, anything else as plain text (UTF-8 or
// Windows-1250, detected). False (doc emptied) when the file cannot be read.
bool LoadTextDocument(const QString &path, QTextDocument *doc);
