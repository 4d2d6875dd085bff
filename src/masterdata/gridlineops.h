#pragma once
// The line grid of a template dialog (an economic-event template, a transfer definition): the
// title row, the template's lines below it, the last line the empty one the user types into.
// One set of line operations, their grid keys and the tool row's buttons serves every such
// dialog; the dialog keeps what is its own (edit masks, pickers, reading the lines).
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>
#include <functional>

class QKeyEvent;
class QPushButton;
class QWidget;
class TRegisterDialog;
class TVariantGrid;

// The edit mask of an account cell: up to eight digits, none of them required (a shorter
// account is committed by Enter like a full one).
inline QString AccountCellMask()
{
    return QStringLiteral("00000000");
}

struct TGridLineSetup {
    const char *gridName = "";
    QStringList titles;                // one per column
    // The columns a cloned line leaves empty (the others are copied).
    QList<int> cloneLeavesEmpty;
    // Down on the last line appends a line only when one of these cells of it is filled.
    QList<int> countingColumns;
    // The cells of the line Down appends below `above`; an empty line when not set.
    std::function<QVariantList(const QStringList &above)> nextLine;
    // F2 on a line's cell in the editable modes: the cell's picker; true when the key is taken
    // (otherwise it opens the cell's editor).
    std::function<bool(int col, int row)> pickCell;
    // The search text is remembered as it was looked for (upper case) rather than as typed.
    bool rememberUpper = false;
    QString deleteCaption = QStringLiteral("Sor törlése  [F8]");
};

// A child of the dialog; it watches the grid's keys.
class TGridLineOps : public QObject {
public:
    // Makes the dialog's grid (its title row and one empty line).
    TGridLineOps(TRegisterDialog *dialog, TGridLineSetup setup);

    TVariantGrid *grid() const { return m_grid; }
    int columns() const { return int(m_setup.titles.size()); }
    QVariantList emptyLine() const;
    // Back to the title row and one empty line; AppendLine puts a line before the last row,
    // so the empty line stays last.
    void Reset();
    void AppendLine(const QVariantList &cells);
    QStringList line(int row) const;
    // The rows below the title as texts.
    QVector<QStringList> lines() const;
    // Leaving the name field (editable modes): an empty text cell of the first line takes it.
    void NameLeft(int textColumn, const QString &name);

    void InsertLine();   // Ctrl+Insert, F3: an empty line at the current one
    void CloneLine();    // Shift+Insert, F5: a copy of the current line above it
    void DeleteLine();   // Ctrl+Delete, F8: the current line; the only one is emptied
    // F12 (with more than one line): the remembered text looked for in the current column from
    // the line after the current one (from the first when on the last); the hit, or the last
    // line, becomes current.
    void SearchLine();
    // The line keys of the grid in the editable modes (Ctrl+Insert, Shift+Insert, Ctrl+Delete,
    // Down on the last line, F2); true when the key was taken.
    bool GridKey(QKeyEvent *e);

    // The tool row: `leading` on the left, then the four buttons, their keys bound on the
    // dialog (the three line actions only in the editable modes).
    QWidget *ToolRow(const QList<QWidget *> &leading);
    QPushButton *BTN_InsertLine = nullptr;
    QPushButton *BTN_CloneLine = nullptr;
    QPushButton *BTN_DeleteLine = nullptr;
    QPushButton *BTN_SearchLine = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool editable() const;
    void insertAtCurrent(const QVariantList &cells);

    TRegisterDialog *m_dialog;
    TGridLineSetup m_setup;
    TVariantGrid *m_grid;
    QString m_searchText;
};
