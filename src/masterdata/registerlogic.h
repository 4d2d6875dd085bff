#pragma once
// What every master-data register decides, without a window: the change notes, the year clamp
// of the per-year lists, the F12 search walk, the fast-find buffer and its Hungarian-order
// match, the snapshot of a register's rows the list grid shows, and the new / edit / clone /
// delete runs as functions over a register's own callbacks.
//
// A register builds on it like this (cost bearers):
//
//   TKoltsegViselok kv(&DGear()->DB_KtsgV);
//   reg::TStoreRun run;
//   run.table = &DGear()->DB_KtsgV;
//   run.record = &kv;
//   run.tag = "KTSGV";
//   run.keys = [&] { return QStringList{kv.rec.KTSGVISELO}; };
//   run.dialog = [&](int mode) { return RunKtsgViseloDlg(kv.rec, mode); };
//   run.duplicate = [&] { return kv-key-exists ? reg::TRefusal{2801} : reg::TRefusal{}; };
//   reg::RunNew(run);              // F3: the dialog loop with AutoUjTetel
//   reg::RunEdit(run);             // F4: rights, built-in refusal, lease (9001), dialog, write
//   reg::RunDelete(run, del);      // F8: rights, built-in refusal, question, usage refusal
//
// Every write is one transaction of the company database; its change note is sent only after
// the commit, so a refused or failed write leaves the register as it was and says nothing.
#include "data/storage/dataset.h"
#include "shell/rights.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class TStorageClass;
namespace mvdata { class Table; }

namespace reg {

// ---- change notes ------------------------------------------------------------------------

// "TAG VERB {k1|k2} <user>": the line a register sends through the event notifier after a
// stored change (verbs NEW, EDIT, DEL, KLON); user = CurrentUserName().
QString ChangeNote(const QString &tag, const QString &verb, const QStringList &keys);

// ---- year filter -------------------------------------------------------------------------

constexpr int FirstYear = 1980;
constexpr int LastYear = 2199;
// The year a per-year list shows: 1980 when lower, 2199 when higher.
int ClampYear(int year);
// The year a list starts with: the given one, or today's year when 0.
int StartYear(int year);

// ---- text search and fast find -----------------------------------------------------------

// Upper case as the search compares (locale-aware: "ő" -> "Ő").
QString SearchUpper(const QString &text);

// The F12 walk over `count` rows: starts at the row after `current` (the first row when that
// passes the end), and stops at the first row whose value, upper-cased, contains `upperText`;
// without a hit it ends on the last row. -1 only for an empty list.
int SearchWalk(int current, int count, const std::function<QString(int row)> &valueAt,
               const QString &upperText);

// Whether `value` begins with `prefix` in Hungarian dictionary order: case and the accents a
// Hungarian dictionary ignores (á=a, é=e, í=i, ó=o, ú=u) do not count, while ö/ő and ü/ű are
// letters of their own, and "cs", "sz", "zs"... count as the letters they are.
bool HuPrefixMatch(const QString &value, const QString &prefix);
// Compares two texts in Hungarian dictionary order (primary strength); <0, 0, >0.
int HuCompare(const QString &a, const QString &b);

// The first of `count` rows whose value begins with `prefix` (HuPrefixMatch); -1 when none.
int LocatePrefix(int count, const std::function<QString(int row)> &valueAt, const QString &prefix);

// The characters typed into a list grid to find a row (Backspace removes the last one).
class TFastFindBuffer {
public:
    // accepts: which characters count; maxLength: 0 for no limit.
    explicit TFastFindBuffer(std::function<bool(QChar)> accepts = {}, int maxLength = 0);

    bool accepts(QChar c) const;
    // Appends a character when it counts and the buffer has room; false otherwise.
    bool type(QChar c);
    // Removes the last character; false when the buffer was empty.
    bool backspace();
    void clear() { m_text.clear(); }
    const QString &text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }

    // The characters of the notes' fast find: digits, ASCII letters, blank , - . : ; _ and the
    // accented letters Á É Í Ó Ö Ő Ü Ű (both cases).
    static bool noteCharacter(QChar c);

private:
    std::function<bool(QChar)> m_accepts;
    int m_maxLength;
    QString m_text;
};

// ---- the rows a list shows ----------------------------------------------------------------

// One grid column: the dataset field, its title, its width in characters and alignment.
struct TColumn {
    TColumn() = default;
    TColumn(const QString &field, const QString &title, int widthChars = 10,
            Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter,
            std::function<QString(const QVariant &)> format = {})
        : field(field), title(title), widthChars(widthChars), alignment(alignment), format(std::move(format))
    {
    }
    QString field;
    QString title;
    int widthChars = 10;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // The shown text of a stored value (default: the value's text).
    std::function<QString(const QVariant &)> format;
};

// A read-only snapshot of a dataset's rows for a list grid: each row's bookmark and the texts
// of its columns, read in one walk of the dataset (its order and filter). The dataset is left
// on the row it stood on. Fast for some ten thousand rows; refilled after every change.
class TRegisterModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TRegisterModel(QObject *parent = nullptr);

    void setColumns(const QList<TColumn> &columns);
    const QList<TColumn> &columns() const { return m_columns; }
    // Reads every row of `data` (open) in its current order and filter.
    bool load(mvdata::DataSet &data);
    void clear();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    QString text(int row, int column) const;
    mvdata::Bookmark bookmarkAt(int row) const;
    // The row as it was read for the list (a null state for a row out of range).
    mvdata::RowState stateAt(int row) const;
    // The row of a bookmark; -1 when it is not listed.
    int rowOf(const mvdata::Bookmark &bookmark) const;

private:
    QList<TColumn> m_columns;
    QVector<mvdata::Bookmark> m_marks;
    QVector<mvdata::RowState> m_states;
    QVector<QStringList> m_texts;
};

// ---- new / edit / clone / delete ---------------------------------------------------------

// A refusal: a catalogue message number (0: none) with its detail text, or a free text shown
// as a warning when the number is 0 and the text is not empty.
struct TRefusal {
    int number = 0;
    QString detail;
    bool refused() const { return number != 0 || !detail.isEmpty(); }
};
// Shows a refusal (the message, or the text as a warning box).
void ShowRefusal(const TRefusal &refusal);

// The first failing store check of an edit dialog: a message number (0: all passed), its
// detail, and which of the register's fields it points at (the dialog focuses that control).
struct TFieldCheck {
    int message = 0;
    int field = -1;
    QString detail;
    bool failed() const { return message != 0; }
};

// What one register gives the runs. The record object works on `table` (the data module's
// table of the register) and the runs use its `rec` through the callbacks.
struct TStoreRun {
    // Which row of the rights table the runs ask (RequiredRightsLevel).
    TRegister rights = TRegister::General;
    mvdata::Table *table = nullptr;
    TStorageClass *record = nullptr;
    QString tag;                                    // change-note tag; empty: no notes
    std::function<QStringList()> keys;              // the key fields of the note
    // The edit dialog on the record in a mode (0 view, 1 edit, 2 new, or the register's own);
    // true when the user stored (the record holds the typed values).
    std::function<bool(int mode)> dialog;
    // Before the dialog of a new record: the record's initial values (default: Clear()).
    std::function<void()> clear;
    // On a new record after the dialog: an existing key (the register's "already exists").
    std::function<TRefusal()> duplicate;
    // After the dialog (new and edit): the register's further checks.
    std::function<TRefusal()> check;
    // Before edit and delete, on the read record: built-in rows and the like.
    std::function<TRefusal()> protect;
    // After each stored record.
    std::function<void()> stored;
    // The message of a unique key taken by another user between check and write (0: 9005).
    int keyTakenMessage = 0;
    // Shows 9001 when the row is leased by another user on edit.
    bool lockedMessage = true;
};

// The delete particulars: the Yes/No question (0: none) and what still uses the row.
struct TDeleteRun {
    int confirmMessage = 0;
    QString confirmDetail;
    // The row as the user was shown it (the list's row); null: the table's current row as it
    // stands when the run reads it.
    mvdata::RowState seen;
    // What the messages call the record: the register's name and how the list shows the row
    // (named so when it no longer stands as shown, and when the register has no key fields).
    QString what = QStringLiteral("Rekord");
    QString shown;
    // Asked after the question: the register's refusal message with what uses the row (the
    // usage functions' text as detail), or nothing.
    std::function<TRefusal()> inUse;
};

// Each run below first asks the rights table for its change of `run.rights` (9905 with the
// level's detail), then refuses a company open read-only (9013 naming the folder), both before
// the row is read.
// F3 / F5: the rights of a new row (verb KLON: of a copied row), then the dialog in `mode` (2
// by default) on a cleared record (F5: `prepare` fills it from the current row instead), the
// duplicate and further checks (a refusal shows its message and reopens the dialog with the
// typed values), the append and note `verb`; goes on with a cleared record while AutoUjTetel is
// on. Returns how many records were stored.
int RunNew(const TStoreRun &run, int mode = 2, const QString &verb = QStringLiteral("NEW"),
           const std::function<void()> &prepare = {});
// F4: the rights of a changed row, the current row read, `protect`, the row's lease (9001 when
// another user holds it), the dialog in mode 1 until it is cancelled or the checks pass, the row
// overwritten and EDIT sent. The lease is released in every case. True when the row was stored.
bool RunEdit(const TStoreRun &run, int mode = 1);
// F10: the current row read and shown in mode 0; nothing is stored.
void RunView(const TStoreRun &run);
// F8: the rights of a deleted row, the current row read, `protect`, the question, `inUse`, then
// the row deleted and DEL sent. True when it was deleted. The row is deleted only while it stands
// as `seen` (compared when read, and again inside the delete's write): a row deleted, changed, or
// deleted and made anew by another desk is left, and message 9005 names it and what the
// other desk did.
bool RunDelete(const TStoreRun &run, const TDeleteRun &del);

// Before the question about the row `seen` (the row as a list showed it; `table` stands on its
// row id): true when it no longer stands as seen (deleted, changed, or deleted and made
// anew), and then message 9005 has named it (`what`: `named`) and what another desk
// did, or the failed read has been told. False when it stands as seen.
bool ShownRowChanged(mvdata::Table &table, const mvdata::RowState &seen, const QString &what, const QString &named);

// Stores the record of `run`: appended (inPlace false) or over the row read (inPlace true) in
// one transaction with its note; a failure shows its message (a taken key: keyTakenMessage).
bool WriteRecord(const TStoreRun &run, bool inPlace, const QString &verb);

} // namespace reg
