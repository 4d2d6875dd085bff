#pragma once
// Partner letters without widgets: the letter templates of the "Levelek" folder (balance
// confirmation and dunning letters "ekfelsz*.rtf", late-interest letters "keskam*.rtf"), the
// partners of the customer/supplier analytics a letter run may go to, and each letter built
// from its template with the placeholders filled from the partner's row and its items:
//   #nev#, #irszam#, #telepul#, #cim# - the partner's name and seat address,
//   #datum#                            - today's date,
//   #adatok#                           - the data block: the partner's items with their totals
//                                        (balance letters) or the interest periods of its late
//                                        items with the total interest (late-interest letters).
// A template with any other "#...#" mark is refused before a letter is made; a partner without
// a seat address gets no letter and is named; a failure with one partner is said and the others
// go on.
#include "masterdata/lateinterestlogic.h"
#include "printing/listformat.h"
#include "printing/pagedocument.h"

#include <QDate>
#include <QFont>
#include <QTextOption>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class QTextDocument;
class TTolvarMemoryDataTable;

namespace reports {

enum TLetterKind { LetterBalance = 0, LetterLateInterest = 1 };

// "ekfelsz*.rtf" for balance letters, "keskam*.rtf" for late-interest letters.
QString LetterTemplatePattern(int kind);
// The templates of `kind` in `folder`, in name order.
QStringList LetterTemplateNames(const QString &folder, int kind);
// `folder` + `name` when the name is a bare file name that stays inside the folder; empty
// otherwise.
QString LetterTemplatePath(const QString &folder, const QString &name);
// The templates folder of the data root.
QString LetterTemplatesFolder();

// The placeholders a template may hold, in lower case.
const QStringList &LetterPlaceholders();
// Every "#...#" mark of the text that is not a placeholder (any letter case), once each.
QStringList UnknownPlaceholders(const QString &text);

// What a letter run needs besides the template: the analytics' partner table, its list layout
// and type (kind 0), and for late-interest letters the rates and the settings.
struct TLetterSource {
    TTolvarMemoryDataTable *table = nullptr;
    int kind = LetterBalance;
    int summaryLevel = 2;            // the analytics' list type (TIPUS)
    TListaFormatum format;           // the columns of the data block (kind 0)
    lateinterest::TBaseRateList rates;
    lateinterest::TLateInterestSettings settings;
    QDate today;
};

// The partner rows a letter may go to: every shown row; for late-interest letters only those
// with at least one late item.
QVector<int> LetterPartnerRows(const TLetterSource &source);

// The partner's late items of its shown item rows.
QVector<lateinterest::TLateItem> LateItemsOf(TTolvarMemoryDataTable &table, int row);

// One line of the data block: its cells, each placed at a tab stop of the block.
struct TLetterLine {
    QStringList cells;
    bool title = false;              // bold and underlined
    bool leadingTab = true;          // the first cell also follows a tab
};
// A column of the data block: its least width (1/96 inch) and its TListaOszlop alignment.
struct TLetterColumn {
    double width = 0;
    int align = 0;
};
// The data block of a letter: its lines and the columns they share.
struct TLetterBlock {
    QVector<TLetterLine> lines;
    QVector<TLetterColumn> columns;
    double rightInset = 0;                  // right-aligned texts end this much inside their column
    QString plain;                          // instead of lines: a single text
    Money totalInterest;
};
TLetterBlock LetterDataBlock(const TLetterSource &source, int row);
// The tab stops of the block's lines in `font` (1/96 inch): each column as wide as its least
// width or its widest text (title texts bold), so that no text pushes the next column on; a
// left-aligned text starts at its column's left edge (the first at 5), a right-aligned one ends
// at its right edge less the inset, a centred one is centred.
QList<QTextOption::Tab> LetterTabStops(const TLetterBlock &block, const QFont &font);

// One letter made of the template for partner row `row` of the table, or why none was made.
struct TLetter {
    int row = -1;
    QString partner;                           // who the letter is to: the name, else the code, else what the row is

    std::shared_ptr<QTextDocument> document;   // null when the letter failed
    QString error;
};

// Reads the template, refusing an unreadable one or one with unknown placeholders (`error`
// says which).
bool LoadLetterTemplate(const QString &path, QTextDocument &doc, QString *error);
// Fills a copy of the template for partner row `row`. A partner without a seat address gets no
// letter (the letter's error says so).
TLetter BuildLetter(const TLetterSource &source, const QTextDocument &templ, int row);

// The letter run: the template loaded once, a letter for each row. False with `error` when the
// template is refused (then no letter is made).
// The run shows the progress window; Esc there stops it: false with `error` saying so, and no
// letter is kept.
bool BuildLetters(const TLetterSource &source, const QString &templatePath, const QVector<int> &rows,
                  QVector<TLetter> &letters, QString *error);

// The letters of a run one after the other under the progress window (`what`, then "n / count"),
// Esc asked before each: `each(i)` for i = 0 .. count - 1 until it answers false. The number of
// letters begun before Esc stopped the run (it stopped before letter `result`), or -1 when the
// run went to its end or `each` ended it.
int RunLetterSteps(const QString &what, int count, const std::function<bool(int)> &each);

// The letters made as page documents, each letter starting on a new page; the failed ones are
// left out. False when `stop` (asked at every paragraph) answered true: the pages are then
// not to be used.
bool AppendLetterPages(TDocumentPages &pages, const QVector<TLetter> &letters, const std::function<bool()> &stop = {});

// Each letter as its own PDF file in `folder`, named after the partner (characters that cannot
// stand in a file name replaced); a letter that cannot be written is named in `failures` and the
// others are still written; a stop (Esc in the progress window, between two letters or within
// one) leaves the letter being written unwritten, writes no further one and is named too (the
// letters left unwritten counted). The files written.
QStringList WriteLetterPdfs(const QVector<TLetter> &letters, const QString &folder, QStringList *failures);

// The file name a partner's letter gets.
QString LetterFileName(const QString &partner, int row);

} // namespace reports
