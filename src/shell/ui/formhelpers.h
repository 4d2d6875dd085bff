#pragma once
// Small helpers that forms share.
class QString;
class QWidget;

// Moves the window so that it sits in the middle of the available area of its screen.
void CenterOnScreen(QWidget *form);
// Gives the focus to the control when it is given and can take it (enabled, visible, focusable);
// an edit's text is then selected. Returns whether the control got the focus.
bool FocusEdit(QWidget *control);
// Warning box captioned "Figyelmeztetés" with Text (shell/messages.h); then the focus goes to
// Control as FocusEdit gives it. Returns Value unchanged, so a check can
// `return WarnAndFocus(text, edit, false);`.
bool WarnAndFocus(const QString &Text, QWidget *Control, bool Value);
