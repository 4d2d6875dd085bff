#pragma once
// The login: the login dialog, the login loop and the login of the main window.
#include "shell/users.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

// The login dialog: user name (upper case, at most 15) and password (shown as "*").
// Enter logs in, Esc cancels, Up and Down move between the two fields.
class TAuthenticationDlg : public QDialog {
    Q_OBJECT
public:
    explicit TAuthenticationDlg(const QString &userName, QWidget *parent = nullptr);

    // The name (trimmed, upper case, at most 15) and password (trimmed) of an accepted dialog.
    LoginRecord record() const { return m_record; }

    QLineEdit *UserIDView = nullptr;
    QLineEdit *PassWdView = nullptr;
    QPushButton *BTN_Login = nullptr;
    QPushButton *BTN_Exit = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void tryLogin();
    LoginRecord m_record;
};

// The line above the first administrator's fields: why the dialog comes, and what follows.
QString FirstAdministratorNote();

// The login loop's prompts as the program's dialogs.
LoginPrompts DialogLoginPrompts(QWidget *parent);

// The login loop (LoginUser in the user store) asked through the dialogs.
int LoginUser(LoginSession &session, QWidget *parent = nullptr);

// The login at start and from the menu: with `authenticate` the login loop, otherwise the OS
// user at the highest level. True when a user is logged in afterwards (false only when a login
// at start was cancelled: the program then ends).
bool PerformLogin(LoginSession &session, bool authenticate, QWidget *parent = nullptr);
