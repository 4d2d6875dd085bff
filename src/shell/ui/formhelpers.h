#pragma once
// Small helpers that forms share.
#include <QKeySequence>

#include <functional>

class QAbstractButton;
class QAction;
class QDialog;
class QLineEdit;
class QPushButton;
class QString;
class QWidget;

// Moves the window so that it sits in the middle of the available area of its screen.
void CenterOnScreen(QWidget *form);
// Makes the window at least as wide as its title bar needs for the whole of `title` (written
// in bold beside the window's icon and the frame's buttons), so the window manager need not
// cut the title; the window's own layout may ask for more.
void FitTitleBar(QWidget *window, const QString &title);
// The width the window's title bar needs for the whole of `title` (with the program's name the
// window system adds after it).
int TitleBarWidth(const QWidget *window, const QString &title);
// Gives the focus to the control when it is given and can take it (enabled, visible, focusable);
// an edit's text is then selected (the date field puts its caret on its default part instead).
// Returns whether the control got the focus.
bool FocusEdit(QWidget *control);
// Warning box captioned "Figyelmeztetés" with Text (shell/messages.h); then the focus goes to
// Control as FocusEdit gives it. Returns Value unchanged, so a check can
// `return WarnAndFocus(text, edit, false);`.
bool WarnAndFocus(const QString &Text, QWidget *Control, bool Value);

// A button of a form's button plate: it shows its key in the caption ("Kilépés  [Esc]"), is
// pressed by that key or the mouse, takes no focus from the fields and is never the default
// button that Enter would press.
QPushButton *KeyButton(QWidget *parent, const QString &caption, const char *name);

// A key of a form and its button (when given) run the same action; the key works from every
// field of the form.
QAction *BindFormKey(QWidget *form, const QKeySequence &key, QAbstractButton *button, std::function<void()> action);
// The store and exit keys every dialog has: PgDn and the store button run `store` (which
// decides whether the dialog closes); Esc and the exit button run `leave`, by default the
// dialog's reject (close without storing).
void BindStoreAndExitKeys(QDialog *dialog, QAbstractButton *storeButton, std::function<void()> store,
                          QAbstractButton *exitButton, std::function<void()> leave = {});

// Called by a form's destructor: cuts every signal of its children to the form's handlers. A
// field that loses the focus while the form closes tells that its edit ended, and by then the
// form's own part is gone, so none of its handlers may hear it.
void CutChildHandlers(QObject *form);

// Letters typed into the edit become capitals (journal codes and the like), the cursor kept.
void KeepUpperCase(QLineEdit *edit);
