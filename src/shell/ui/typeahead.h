#pragma once
// Keys a bookkeeper types without looking, kept where they were typed for around the dialogs
// that come and go between them.
//
// Two rules, applied to the keys that come from the window system (a key pressed by hand):
//
// - A key pressed while a modal dialog stood on the screen is that dialog's. When the dialog
//   closes before the key is handled (a store that ends the dialog one panel earlier than the
//   hand expected), the key is dropped rather than handed to the window behind it: the extra
//   Page Down of a shorter voucher never moves the list the voucher was opened from. The key
//   that closed the dialog, pressed again within 0.4 s, counts as pressed while it stood (no
//   hand sees a dialog close that fast), unless another key was pressed or another dialog shown
//   in between: an Enter answering the next message box is always that box's.
// - A dialog that opens while a field is being left (the exit of a field raising a warning, a
//   refusal or a picker) takes only the keys pressed once the hand could see it: more than a fifth
//   of a second after it had the keyboard (the window system's times of both). The keys typed
//   ahead of it, queued for the form, sent to the form before the dialog had the keyboard (the
//   application would drop them, the form being blocked by the dialog: they are caught before it
//   sees them) or given to the dialog's window in that fifth of a second, are held and, once the
//   dialog has closed and the exit is done, typed in the order pressed into the field that has the
//   focus then. When the focus stands in the field that was left (the dialog refused it), they are
//   dropped: nothing typed for the next field lands in the refused one. The first of them an Enter,
//   and the dialog a message box, that Enter is the box's answer, typed blind by a bookkeeper who
//   expected it: the box takes it once it has the keyboard, and the keys after it go on.
// - The window the window system gives a key to (or the held keys go on into) has the keyboard:
//   where the application has not heard so (the keyboard handed back to a form as a box answered
//   blind leaves, the window manager taking the activation away while the keys still come), it
//   is made the active window before the key is handled, and the window manager is asked to
//   agree. A field the keys move to is then entered as in an active window (the postings'
//   proposal is made on entering their panel) instead of being given the focus unannounced.
//
// A field is left when it loses the focus to another field, or by a key that moves between
// fields (Enter, Tab, the arrows up and down). The keeper works inside the application object's
// event delivery, so every form, dialog and field shares it.
#include <QtGlobal>

#include <functional>

class QEvent;
class QObject;
class QWidget;

namespace mv {

class TypeAhead {
public:
    // Delivers `event` to `receiver` through `deliver` (the application's own delivery),
    // holding, dropping or replaying keys by the rules above. Called by the application object
    // for every event.
    static bool notify(QObject *receiver, QEvent *event, const std::function<bool()> &deliver);

    // Said by a field whose exit refuses what was typed and takes the focus back later (once
    // the focus change has finished): the keys typed ahead for the next field are taken from
    // it and dropped when the field has the focus again.
    static void fieldRefused(QWidget *field);

    // Keys typed ahead are held for a field: its dialog stands, or the keys wait for the form
    // to have the keyboard back, to be typed on or dropped.
    static bool keysHeld();

    // A key pressed now is the standing dialog's own: the hand could have seen it (it has had the
    // keyboard more than a fifth of a second), or no dialog of a field's exit stands.
    static bool dialogTakesKeys();

    // The window system's input produced until now has reached the program's event queue and
    // been handled. False where the window system offers no way to know (then the events
    // already queued have been handled).
    static bool settleInput(int deadlineMs);
};

} // namespace mv
