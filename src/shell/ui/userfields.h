#pragma once
// The edits the login and user dialogs share: a user name typed in upper case and a password
// shown as "*".
class QLineEdit;
class QWidget;

// At most 15 characters, turned to upper case as typed; the characters a user name may not
// hold cannot be typed.
QLineEdit *NewUserNameEdit(QWidget *parent);
// At most users::MaxPasswordLength characters, each shown as "*".
QLineEdit *NewPasswordEdit(QWidget *parent);
