#pragma once
// The user dialog: name, password twice and rights level of one user.
// PgDn stores, Esc leaves, Enter and Down go to the next field, Up to the previous one.
#include "shell/users.h"

#include <QDialog>
#include <QList>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TAuthenticFMDlg : public QDialog {
    Q_OBJECT
public:
    // Mode 1 changes an existing user (the name is read-only, the focus starts on the
    // password); mode 2 enters a new one. Without `levelEditable` the level cannot be changed.
    enum Mode { EditMode = 1, NewMode = 2 };
    TAuthenticFMDlg(const LoginRecord &record, int mode, bool levelEditable, QWidget *parent = nullptr);

    // The record of a stored dialog: name (trimmed, upper case, blanks as "_", at most 15),
    // password (trimmed) and level (the chosen item 0-3, 7 when none is chosen).
    LoginRecord record() const { return m_record; }
    // A line above the fields saying why the dialog is shown (hidden while empty).
    void setNote(const QString &text);

    QLabel *NoteView = nullptr;
    QLineEdit *UserIDView = nullptr;
    QLineEdit *PassWordView = nullptr;
    QLineEdit *PassWord2View = nullptr;
    QGroupBox *JogosultsagView = nullptr;
    QList<QRadioButton *> LevelButtons;
    QPushButton *BTN_Store = nullptr;
    QPushButton *BTN_Exit = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void store();
    QList<QWidget *> fields() const;
    QWidget *fieldOf(UserField field) const;

    int m_mode;
    QButtonGroup *m_levelGroup = nullptr;
    LoginRecord m_record;
};

// Shows the dialog modally on `record`, with `note` above the fields when given; true, with the
// record filled, when it was stored.
bool RunUserDialog(LoginRecord &record, int mode, bool levelEditable, QWidget *parent = nullptr,
                   const QString &note = QString());
