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

// How the login loop asks the user; the program shows dialogs, tests answer directly.
struct LoginPrompts {
    // Asks name and password, the name pre-filled from the record; false when cancelled.
    std::function<bool(LoginRecord &)> askLogin;
    // Asks the password of the first administrator (the user dialog for ADMIN); false when
    // cancelled.
    std::function<bool(LoginRecord &)> askFirstAdmin;
};
LoginPrompts DialogLoginPrompts(QWidget *parent);

// The login loop: asks until a name and password match a user of the store (no message for a
// wrong one) or the user cancels. With no store yet it first creates ADMIN with the password
// the user chooses, and logs him in. A store that exists but cannot be read or is not whole
// refuses the login at once with 9908 naming the file, and is left as it is. Applies the result with ApplyLoginResult and returns the
// level 0-3, or 9 when cancelled.
int LoginUser(LoginSession &session, const LoginPrompts &prompts);
int LoginUser(LoginSession &session, QWidget *parent = nullptr);

// The login at start and from the menu: with `authenticate` the login loop, otherwise the OS
// user at the highest level. True when a user is logged in afterwards (false only when a login
// at start was cancelled: the program then ends).
bool PerformLogin(LoginSession &session, bool authenticate, QWidget *parent = nullptr);
