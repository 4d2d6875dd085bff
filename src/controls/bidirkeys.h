#pragma once
// Keyboard-first field navigation shared by every form: Enter and Down move to the next
// control in tab order, Up to the previous one, and the key is consumed. A form adds its own
// keys (F2 pickers and the like) through OnKey, which sees each key first; the numeric keypad's
// '*' puts today's date into a date field when the form asks for it.
#include <QObject>
#include <functional>

class QKeyEvent;
class QWidget;

// Moves the focus from `from` to the next (or previous) control of its window that takes the
// focus by Tab. False when there is none.
bool FocusNextControl(QWidget *from, bool forward);

// The navigation rule for one key of `field`: true when the key was consumed.
bool BiDirKeyDown(QWidget *field, QKeyEvent *e, bool starSetsToday = false);

class TBiDirKeys : public QObject {
    Q_OBJECT
public:
    explicit TBiDirKeys(QObject *parent = nullptr);

    // Handles the keys of this field.
    void attach(QWidget *field);
    // Handles the keys of every input control inside `container` (edits, combo boxes, spin
    // boxes, check and radio boxes; not buttons, lists or multi-line editors).
    void attachAll(QWidget *container);

    // The form's own keys, asked first; true consumes the key.
    std::function<bool(QWidget *field, QKeyEvent *e)> OnKey;
    // Keypad '*' in a date field sets today.
    bool starSetsToday = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
