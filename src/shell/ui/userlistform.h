#pragma once
// The user list: every user of the store with his rights level; new (F3), change (F4),
// delete (F8), search (F12), leave (Esc). Creating, deleting and changing other users is the
// administrator's (ADMIN logged in with his password); any other user who logged in with a
// password may change his own password.
#include "shell/users.h"

#include <QDialog>
#include <QHash>

#include <functional>

class QPushButton;
class QTableWidget;

class TAuthenticationFM : public QDialog {
    Q_OBJECT
public:
    // `session` is the main window's and must outlive the form.
    explicit TAuthenticationFM(LoginSession &session, QWidget *parent = nullptr);

    // Shows the user dialog for a record; replaced by tests. Default: RunUserDialog.
    std::function<bool(LoginRecord &record, int mode, bool levelEditable)> runUserDialog;

    void NewUser();
    void EditUser();
    void DeleteUser();
    void SearchUser();
    // Reads the store and refills the list (the first row always exists).
    void FillList();

    QTableWidget *UserGrid = nullptr;
    QPushButton *BTN_New = nullptr;
    QPushButton *BTN_Edit = nullptr;
    QPushButton *BTN_Delete = nullptr;
    QPushButton *BTN_Search = nullptr;
    QPushButton *BTN_Exit = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString currentName() const;
    void selectRow(int row);
    void reportWriteFailure(const UserStore &store);

    LoginSession &m_session;
    // Each listed user's stored value as the list read it.
    QHash<QString, QString> m_seen;
};

// The menu's launcher: shows the user list modally and frees it afterwards.
void ShowUserAdministration(LoginSession &session, QWidget *parent = nullptr);
