#pragma once
// The two forms every master-data register is made of, and the shape of its pickers.
//
// TRegisterListForm: the register's rows in a read-only grid with the button plate on the
// right (no tab stops, the keys on the captions) and the keys F3 new, F4 edit, F5 clone,
// F8 delete, F10 view, F11 export, F12 search, Enter select, Esc exit bound once for the whole
// form. A register derives from it, sets its captions and columns in its constructor and
// overrides the action hooks it has (usually with the runs of registerlogic.h):
//
//   TKtsgViseloFM::TKtsgViseloFM(bool maintenance, QWidget *parent)
//       : TRegisterListForm(DGear()->DB_KtsgV, maintenance, parent)
//   {
//       setCaptions("  [  Költségviselők karbantartása  ]  ", "Új ktsg.viselő  [F3]",
//                   "Költségviselő keresése");
//       setColumns({{"KTSGVISELO", "Költségviselő", 20}, {"SZOVEG", "Szöveg, megjegyzés", 50}});
//       BTN_Delete->setEnabled(maintenance);
//   }
//   void TKtsgViseloFM::NewRecord() { ...reg::RunNew(run)...; refresh(); }
//
// The grid shows a snapshot read through a second cursor on the register's table (its index
// order, the year filter); the data module's table itself is the "current row" that records,
// pickers and callers read: positionTable() puts it on the grid's row before every action, and
// after exec() with mrOk it stands on the chosen row. The list opens on the row the table
// stands on. Tests show() the form and drive it with keys; launchers exec() it.
//
// TRegisterDialog: the edit dialog of one record in a mode (0 view, 1 edit, 2 new, more where
// a register adds some) with "Mentés  [PgDn]" and "Kilépés  [Esc]", the view indicator,
// Enter/Down/Up moving between fields, F2 asking the register's picker of the focused field,
// and the store check that names the field to focus. Mode 0 locks the dialog: only the exit
// button takes the focus and PgDn closes it as cancelled.
//
// Pickers: RunPicker opens a list without the maintenance flag and says whether a row was
// chosen; the register's Select... function does its lookup around it (see each register).
#include "masterdata/registerlogic.h"

#include "data/storage/table.h"

#include <QDialog>
// The forms' public controls, so a register's form and its tests use them directly.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <functional>
#include <memory>

class QFormLayout;
class TBiDirKeys;

class TRegisterListForm : public QDialog {
    Q_OBJECT
public:
    // table: the data module's table of the register. maintenance: opened from the menu (the
    // pickers open the list without it).
    TRegisterListForm(mvdata::Table &table, bool maintenance, QWidget *parent = nullptr);
    ~TRegisterListForm() override;

    // ---- set up by the register's constructor
    // The form caption, the new button's caption (empty hides F3) and the F12 prompt's title.
    void setCaptions(const QString &formCaption, const QString &newCaption, const QString &searchCaption);
    void setColumns(const QList<reg::TColumn> &columns);
    // The grid's order: an index of the table (default: the table's own order); a list already
    // shown is read again in it.
    void setIndexName(const QString &tag);
    // Shows F5 with this caption ("Napló klón  [F5]").
    void setCloneCaption(const QString &caption);
    // Shows F10 ("Részletek  [F10]") and F11 with the given caption.
    void showViewButton();
    void setExportCaption(const QString &caption);
    // The year edit above the grid ("2024" ". évi" registerName); lists of one year only.
    void enableYearFilter(int year, const QString &registerName);
    // Typed characters find rows (see fastFindRow); accepts: which characters count.
    void enableFastFind(std::function<bool(QChar)> accepts, int maxLength = 0);
    // Enter on an empty list closes with mrOk too (registers that always select).
    void setSelectWhenEmpty(bool on) { m_selectWhenEmpty = on; }

    // ---- state
    bool maintenance() const { return m_maintenance; }
    mvdata::Table &table() { return m_table; }
    int year() const { return m_year; }
    void setYear(int year);
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text) { m_searchText = text; }
    QString fastFindText() const;
    // Starts the fast-find buffer with a text (a picker opened on a typed name), shown in the
    // status line as if it had been typed.
    void startFastFind(const QString &text);
    bool isListEmpty() const;
    int currentRow() const;
    int rowCount() const;
    // Text of a cell as the grid shows it.
    QString cellText(int row, int column) const;
    reg::TRegisterModel *model() const { return m_model; }

    // Puts the data module's table on the grid's current row; false when the list is empty or
    // the row is gone (deleted by another user meanwhile).
    bool positionTable();
    // positionTable() before an action on the current row: false on an empty list, and, when
    // the row is gone, message 9002 (with goneDetail) and the list read again.
    bool standOnCurrent(const QString &goneDetail = QString());
    // The delete particulars of the grid's current row: the row as the list showed it (what a
    // delete compares with the row stored when it is asked and when it writes), the list's
    // caption and the row's first column naming it.
    reg::TDeleteRun shownRowDelete() const;
    // Reads the rows again, standing on the row the data module's table stands on (after a
    // store, the stored row), else on the same line as before; the grid takes the focus.
    void refresh();
    // A picker's start when its key was not found: the first row whose text in `column` is not
    // below `key` (the last row when every one is).
    void setStartNearest(int column, const QString &key);
    // Makes a row current (clamped); -1 leaves it.
    void selectRow(int row);
    // Stands on the listed row of the table's bookmark; false when it is not listed.
    bool selectBookmark(const mvdata::Bookmark &bookmark);

    // ---- the actions (keys and buttons call these)
    virtual void NewRecord() {}
    virtual void EditRecord() {}
    virtual void CloneRecord() {}
    virtual void DeleteRecord() {}
    virtual void ViewRecord() {}
    virtual void ExportList() {}
    // F12: the common search on the grid's current column (nothing on an empty list).
    virtual void Search();
    // Enter: mrOk with the table on the chosen row; on an empty list mrCancel (or mrOk when
    // setSelectWhenEmpty).
    virtual void Select();

    QTableView *Grid = nullptr;
    QLabel *StatusView = nullptr;
    QLineEdit *EvFilterView = nullptr;
    QPushButton *BTN_New = nullptr;
    QPushButton *BTN_Edit = nullptr;
    QPushButton *BTN_Clone = nullptr;
    QPushButton *BTN_Delete = nullptr;
    QPushButton *BTN_View = nullptr;
    QPushButton *BTN_Export = nullptr;
    QPushButton *BTN_Search = nullptr;
    QPushButton *BTN_Select = nullptr;
    QPushButton *BTN_Exit = nullptr;

protected:
    // The rows shown (default: EV = year when the year filter is on).
    virtual mvdata::Filter listFilter() const;
    // The row a fast-find buffer finds (default: the first row of the current column that
    // begins with it in Hungarian order); -1 when none.
    virtual int fastFindRow(const QString &buffer) const;
    // The year edit was left with a new year (already clamped and applied).
    virtual void yearChanged() {}
    // Once, before the first show: the grid filled, positioned on the table's row.
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reload(int fallbackRow);
    void applyYear();
    void fitColumns();
    void fitToScreen();
    bool fastFindKey(QKeyEvent *event);
    void showFastFind();

    mvdata::Table &m_table;
    std::unique_ptr<mvdata::Table> m_cursor;   // the grid's own cursor on the table
    QString m_indexTag;
    bool m_indexSet = false;
    reg::TRegisterModel *m_model = nullptr;
    QLabel *m_yearLabel = nullptr;
    QString m_searchCaption;
    QString m_searchText;
    std::unique_ptr<reg::TFastFindBuffer> m_fastFind;
    int m_nearestColumn = -1;
    QString m_nearestKey;
    bool m_maintenance;
    bool m_yearFilter = false;
    int m_year = 0;
    bool m_selectWhenEmpty = false;
    bool m_loaded = false;
};

// The list of a register whose record class R (masterrecords.h) works on the list's table: F3
// and F4 run the common new and edit runs with the register's particulars (storeRun), F8 the
// delete run with the register's question and use test (deleteWith), each on the current row
// and followed by the list read again.
template <class R>
class TRecordListForm : public TRegisterListForm {
public:
    using TRegisterListForm::TRegisterListForm;

    void NewRecord() override
    {
        R record(&table());
        reg::RunNew(storeRun(record));
        refresh();
    }
    void EditRecord() override
    {
        if (!standOnCurrent()) return;
        R record(&table());
        reg::RunEdit(storeRun(record));
        refresh();
    }

protected:
    // The register's particulars for a record object on the table.
    virtual reg::TStoreRun storeRun(R &record) = 0;
    // The delete run: the question `confirmMessage`, then `inUse` on the read record.
    void deleteWith(int confirmMessage, const std::function<reg::TRefusal(const R &)> &inUse)
    {
        if (!standOnCurrent()) return;
        R record(&table());
        reg::TDeleteRun del = shownRowDelete();
        del.confirmMessage = confirmMessage;
        if (inUse) del.inUse = [&] { return inUse(record); };
        reg::RunDelete(storeRun(record), del);
        refresh();
    }
};

// A refusal from a usage text: the register's message with the use as its detail, or (number
// 0) a warning that starts with `lead`; nothing when the text is empty. The message is given
// only for the kind of use it speaks of (a use text beginning with `subject`, when given, such
// as "bizonylat:"); any other use is told as such, and a look-up that failed says that the uses
// could not be read, never that something uses the row.
reg::TRefusal UseRefusal(const QString &use, int number, const QString &lead = QString(), const QString &subject = QString());

class TRegisterDialog : public QDialog {
    Q_OBJECT
public:
    TRegisterDialog(int mode, const QString &caption, QWidget *parent = nullptr);
    ~TRegisterDialog() override;

    int mode() const { return m_mode; }

    // ---- set up by the register's constructor
    // Adds a labelled field in tab order; returns the control.
    template <class W> W *addField(const QString &label, W *control)
    {
        addFieldRow(label, control);
        return control;
    }
    // A line edit of at most `width` characters, sized for them.
    QLineEdit *addLineEdit(const QString &label, const char *objectName, int width);
    // A number edit of at most `digits` digits.
    QLineEdit *addNumberEdit(const QString &label, const char *objectName, int digits);
    // The fields made read-only in mode 1 (the key).
    void setKeyFields(const QList<QWidget *> &fields) { m_keyFields = fields; }
    // Call at the end of the register's constructor: RecordToControls runs, keys are attached.
    void initialize();

    // ---- the register's part
    virtual void RecordToControls() = 0;
    virtual void ControlsToRecord() = 0;
    // Read-only state and first focus by mode (default: see the header comment).
    virtual void ApplyMode();
    // The store checks on the record (after ControlsToRecord).
    virtual reg::TFieldCheck CheckRecord() { return {}; }
    // The control of a field a check names.
    virtual QWidget *FieldControl(int field) const { Q_UNUSED(field); return nullptr; }
    // F2 on a field: true when the field has a picker (the value is then written into it).
    virtual bool PickField(QWidget *field) { Q_UNUSED(field); return false; }

    // PgDn: mode 0 closes as cancelled; otherwise ControlsToRecord and the checks; the first
    // failing one shows its message and focuses its field, else the dialog closes with mrOk.
    void Store();

    QLabel *ViewIndicator = nullptr;
    QPushButton *BTN_Store = nullptr;
    QPushButton *BTN_Exit = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    // The editable controls in tab order.
    QList<QWidget *> fields() const { return m_fields; }

private:
    void addFieldRow(const QString &label, QWidget *control);
    void lockForView();

    int m_mode;
    QFormLayout *m_form = nullptr;
    QList<QWidget *> m_fields;
    QList<QWidget *> m_keyFields;
    TBiDirKeys *m_keys = nullptr;
    bool m_applied = false;
};

// Trims a control's text and cuts it to a width (what ControlsToRecord stores).
QString FieldText(const QLineEdit *edit, int width);
// The number typed into a number edit (0 when empty).
int FieldNumber(const QLineEdit *edit);

// Runs a list made without the maintenance flag as a picker, opened on the row its table
// stands on (or, with a column, the nearest row to `key` when `found` is false). True when the
// user chose a row (the table then stands on it).
bool RunPicker(TRegisterListForm &list, bool found = true, int column = -1, const QString &key = QString());

// Runs a list from the menu (the maintenance flag set) and frees it.
template <class Form> void RunRegister(QWidget *parent)
{
    Form form(true, parent);
    form.exec();
}
