#pragma once
// Rich-text documents (the RTF files of the change log, the notes and the letter templates)
// read into and written from a QTextDocument. The subset kept: paragraphs and line breaks,
// tabs and tab stops, fonts, bold, italic, underline, font size, paragraph alignment,
// Windows-1250 and Unicode characters, PNG and JPEG pictures at their size (held in the
// document as "data:" addresses; written as PNG). Table cells are read as tab-separated
// paragraphs; other picture kinds, fields' instructions, headers and other destinations are
// skipped. A file the program writes reads back to the same document.
//
// Reading is bounded: nesting depth, control word and number lengths and the file size have
// limits, so a damaged or hostile file ends with an error text instead of a crash or a hang.
#include <QByteArray>
#include <QString>

class QTextDocument;

// True when the bytes begin like an RTF document ("{\rtf", blanks allowed in front).
bool LooksLikeRtf(const QByteArray &data);

// Fills `doc` (emptied first) with the document's text and formats. False when the data is
// not RTF or is damaged; `doc` then stays empty and `error` (when given) says why.
bool ReadRtfInto(const QByteArray &data, QTextDocument *doc, QString *error = nullptr);

// The document as RTF (Windows-1250 with \u escapes for other characters).
QByteArray WriteRtf(const QTextDocument &doc);

// Loads a notes file: RTF through the reader, anything else as plain text (UTF-8 or
// Windows-1250, detected). False (doc emptied, `error` set) when the file cannot be read or
// is damaged RTF.
bool LoadTextDocument(const QString &path, QTextDocument *doc, QString *error = nullptr);

// Writes the document as RTF to `path` atomically (the old file stays whole on a failure).
bool SaveRtfFile(const QTextDocument &doc, const QString &path, QString *error = nullptr);

// Limits of the reader.
constexpr int RtfMaxDepth = 200;
constexpr int RtfMaxWordLength = 32;
constexpr int RtfMaxDigits = 10;
constexpr qsizetype RtfMaxFileSize = 32 * 1024 * 1024;
// A document past these is refused as too large: a paragraph costs some 500 bytes of memory,
// a formatted run some 100, so the bounds keep a document under about 100 MB.
constexpr int RtfMaxParagraphs = 100000;
constexpr int RtfMaxRuns = 500000;
