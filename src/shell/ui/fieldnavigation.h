#pragma once
// Keyboard-first field navigation shared by every form: Enter and Down move to the next field,
// Up to the previous one, and the key is consumed; in a radio group Left and Right choose the
// previous and next button (Space chooses the focused one). The fields follow the form's tab order, or
// a field order the form gives (then the move wraps around at the ends). A form adds its own
// keys (F2 pickers and the like) through OnKey, which sees each key first; keypad '*' puts
// today's date into a date field when the form asks for it.
#include <QList>
#include <QObject>

#include <functional>

class QKeyEvent;
class QRadioButton;
class QWidget;

// Moves the focus from `from` to the next (or previous) control of its window that takes the
// focus by Tab. False when there is none.
bool FocusNextControl(QWidget *from, bool forward);

// Chooses the next (or previous) enabled button of `button`'s radio group, going round at the
// ends, and gives it the focus. False when the group has no other button to choose.
bool ChooseInRadioGroup(QRadioButton *button, bool forward);

// For a form that moves through its fields by its own keys: Left and Right choose within each
// of its radio groups as in every other form, and no other key of the form changes.
void RadioGroupKeys(QWidget *form);

// A field that keypad '*' can set to today (the date edit). False when it cannot take it now.
class TodayField {
public:
    virtual ~TodayField() = default;
    virtual bool SetToday() = 0;
};

// A field that places its own caret when a form gives it the focus (the date field on its
// default part), where other edits get their whole text selected.
class OwnCaretField {
public:
    virtual ~OwnCaretField() = default;
    virtual void PlaceEntryCaret() = 0;
};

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
    // The fields in the order the keys move through, asked at each key with the field that has
    // it; the focus skips hidden and disabled ones and wraps at the ends. Unset: the window's
    // tab order.
    std::function<QList<QWidget *>(QWidget *current)> FieldOrder;
    // Enter and Return move on (a form whose Enter confirms turns this off).
    bool enterMoves = true;
    // Up and Down move (off for fields whose arrows choose within them, such as radio groups).
    bool arrowsMove = true;
    // Keypad '*' in a date field sets today.
    bool starSetsToday = false;

    // The navigation rule for one key of `field`: true when the key was consumed.
    bool keyDown(QWidget *field, QKeyEvent *e);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool move(QWidget *field, bool forward);
};
