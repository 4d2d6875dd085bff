#pragma once
// Common ground of the program's own one-line edits: reading and applying an EditState, an
// `entered`/`exited` pair of signals that fire after the control's own focus handling, and, for
// controls that shape their text themselves, one route for every way text can arrive (typing,
// pasting, cutting, the middle mouse button, input methods, the context menu), so the shape can
// never be broken from outside.
#include "controls/editstate.h"

#include <QLineEdit>
#include <QValidator>

// Turns everything typed or pasted into an edit to upper (or lower) case.
class TCharCaseValidator : public QValidator {
    Q_OBJECT
public:
    TCharCaseValidator(bool upper, QObject *parent) : QValidator(parent), m_upper(upper) {}
    State validate(QString &input, int &) const override
    {
        input = m_upper ? input.toUpper() : input.toLower();
        return Acceptable;
    }

private:
    bool m_upper;
};

class TLineEditBase : public QLineEdit {
    Q_OBJECT
public:
    explicit TLineEditBase(QWidget *parent = nullptr);

    EditState editState() const;
    // Puts the state into the control; a changed text marks the control modified and is
    // signalled as edited (textEdited).
    void applyEditState(const EditState &st);

    // Select the whole text when the control is entered by keyboard or code (not by mouse).
    bool AutoSelect() const { return m_autoSelect; }
    void SetAutoSelect(bool on) { m_autoSelect = on; }

    // Takes the typed text into the control's value now, while the field keeps the focus. False
    // when the text was refused: the control has said why and kept the text for correcting.
    // The control calls it itself before anyone can read the value: before `editingFinished`
    // (Enter, leaving the field), before a shortcut of the form runs, and before a click
    // elsewhere in the program is delivered.
    virtual bool CommitTyped() { return true; }

    // What the user calls this field: its accessible name, else the caption of its label.
    QString FieldCaption() const;

signals:
    void entered();   // after the control's own entry handling
    void exited();    // after the control's own exit handling (checks of typed text included)

protected:
    // True while the control shapes its text itself; the hooks below then get every change.
    virtual bool shapesInput() const { return false; }
    // A typed character; the state is applied afterwards. False lets the plain edit insert it.
    virtual bool shapeChar(EditState &, QChar) { return false; }
    // Delete (also cut and the menu's delete) on the state; false: the plain edit deletes.
    virtual bool shapeDelete(EditState &) { return false; }
    // A pasted text; false: the plain edit pastes.
    virtual bool shapePaste(EditState &, const QString &) { return false; }

    // For a shaping control: clipboard keys go through the hooks and the plain edit's own
    // editing shortcuts (undo, delete word or line) are swallowed. True when the event was
    // one of them.
    bool handleEditingShortcut(QKeyEvent *e);
    void pasteText(const QString &text);
    void cutSelection();
    // A pasted text the control cannot take: says so, naming the field and the text.
    void refusePaste(const QString &what, const QString &text);

    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dropEvent(QDropEvent *e) override;

    // Runs when the field is left, before `editingFinished` and `exited` are signalled; controls
    // take typed text into the value here. False: the text was refused (the control says why
    // once the focus change has finished), and `editingFinished` is not signalled.
    virtual bool exitHandling(QFocusEvent *) { return true; }
    // Runs before `entered` is signalled.
    virtual void entryHandling(QFocusEvent *) {}

    // A focus change that the user or the form made (not a window switch or a pop-up).
    static bool isFieldChange(const QFocusEvent *e);

private:
    bool m_autoSelect = true;
    bool m_inField = false;   // entered and not yet left (a window switch does not leave)
};
