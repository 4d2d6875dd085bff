#pragma once
// User documents (".ESz" files): simple reports the user writes himself. A document has a
// name, a version, the date of its last save, a read-only flag, free comment lines and its
// own lines. Directives in the lines pull account totals from the ledger, compute with
// amounts and replace markers; the evaluated lines are laid out into a TDocumentPages that
// the editor previews. No widgets here: the editor shows the problems and the pages.
//
// Directives (anywhere in a line, any case; each runs from its word to the next "]"):
//   #GYUJTOHALMOZAS [from ; to <; kind>]  accumulate the postings of the date range
//   #EGYENLEG [account <; T|K|E ; slot>]  the debit / credit total / balance of an account
//   #SZAMOL [expression]                  the value of an amount expression
//   #CSERE [what ; expression]            every "what" of every line replaced by the value
//   #UJLAP  a new page   #CIM  the page title   #PRINT  a page-description line as it stands
// A line beginning with ";" is a comment and is not printed.
#include "data/balances.h"
#include "printing/pagedocument.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// Limits of what a document file gives back.
constexpr int ESzMaxComments = 100;
constexpr int ESzMaxLines = 4000;
// Bounds of the evaluated text: a replacement that would make a line or the whole document
// longer is refused with message 8401.
constexpr int ESzMaxLineLength = 65536;
constexpr int ESzMaxTextLength = 4 * 1024 * 1024;
// The lowest position of a text line on a page (lines are 40 apart from 500; the footer's rule
// stands at 2700): 55 lines to a page.
constexpr int ESzLastLineY = 2660;

// One problem met while evaluating: a catalogue message and its detail text.
struct TESzProblem {
    int MessageNo = 0;
    QString Detail;
    bool operator==(const TESzProblem &) const = default;
};

class TESzDokumentum {
public:
    TESzDokumentum() { Clear(); }

    QString Name;
    QString Version;
    QDate Modified;
    bool ReadOnly = false;
    QStringList Comments;
    QStringList Lines;
    TGyujtoHalmozo Accumulator;

    // Empty name, version "0.0.0.0", modified 1980-01-01, no comment, no lines, no totals;
    // the read-only flag stays as it is.
    void Clear();

    // Clears the document, then reads the file. False when the file is missing, cannot be read
    // or is not a document file (no [Fejlec] section, or binary content); *error (when given)
    // then says which. Reading a numbered section stops at its first missing key; at most 100
    // comment lines and 4000 document lines are read.
    // `bytes`, when given, receives the file as it was read.
    bool LoadFromFile(const QString &FileName, QString *error = nullptr, QByteArray *bytes = nullptr);
    // A document file is a few pages of text: a larger file, or anything but a plain file in
    // its place (a pipe, a device, a folder), is refused unread.
    static constexpr qint64 MaxFileSize = 16 * 1024 * 1024;
    // Writes the whole document, with today as its modified date, atomically: the old file
    // stays as it was until the new one is complete. False with *error when it cannot.
    bool SaveToFile(const QString &FileName, QString *error = nullptr);

    // Evaluates the directives of Lines on top of the totals the accumulator holds (Clear
    // empties them) and returns the evaluated lines; the problems met are appended to
    // *problems. Lines itself is not changed.
    QStringList Evaluate(QList<TESzProblem> *problems);
    // The pages of evaluated lines under the document's name as title.
    TDocumentPages LayOut(const QStringList &EvaluatedLines) const;

    // An amount expression of "+", "-", "*", "/" (multiplication and division first, from the
    // left), as FormatAmount shows it; "0" for an empty one, division by zero gives 0. A result
    // outside the money range gives an empty text and *InRange false.
    static QString Calculate(const QString &Expression, bool *InRange = nullptr);
    // The same after dropping every character but digits, "," and the operators, with
    // parenthesised groups evaluated innermost first.
    static QString EvaluateExpression(const QString &Expression, bool *InRange = nullptr);

private:
    void accumulate(QString &line, int lineNo, QList<TESzProblem> *problems);
    void balance(QString &line, int lineNo, QList<TESzProblem> *problems) const;
    void calculateDirective(QString &line, int lineNo, QList<TESzProblem> *problems) const;
};

// The path of a document file `FileName` (relative to Folder, or absolute) when it lies inside
// Folder or one of its subfolders; an empty text for anything that leads out of it.
QString UserDocumentPath(const QString &Folder, const QString &FileName);
// The folder of the user documents: the data root's "ESzDokumentumok".
QString UserDocumentFolder();
