#include "shell/ui/logindlg.h"

#include "shell/appcontext.h"
#include "shell/ui/fieldnavigation.h"
#include "shell/ui/formhelpers.h"
#include "shell/filehelpers.h"
#include "shell/messagecatalogue.h"
#include "shell/messages.h"
#include "shell/ui/usereditdlg.h"
#include "shell/ui/userfields.h"

#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TAuthenticationDlg::TAuthenticationDlg(const QString &userName, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(mv::MessageCaption());
    UserIDView = NewUserNameEdit(this);
    UserIDView->setText(userName.toUpper().left(users::MaxUserNameLength));
    PassWdView = NewPasswordEdit(this);
    BTN_Login = new QPushButton(QStringLiteral("Belépés  [Enter]"), this);
    BTN_Exit = new QPushButton(QStringLiteral("Kilépés  [Esc]"), this);
    BTN_Login->setDefault(true);
    BTN_Exit->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Felhasználó :"), UserIDView);
    form->addRow(QStringLiteral("Jelszó :"), PassWdView);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BTN_Login);
    buttons->addWidget(BTN_Exit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // Up and Down move between the two fields; Enter logs in.
    auto *keys = new TBiDirKeys(this);
    keys->enterMoves = false;
    keys->FieldOrder = [this](QWidget *) { return QList<QWidget *>{UserIDView, PassWdView}; };
    keys->attach(UserIDView);
    keys->attach(PassWdView);
    connect(BTN_Login, &QPushButton::clicked, this, &TAuthenticationDlg::tryLogin);
    BindFormKey(this, QKeySequence(Qt::Key_Escape), BTN_Exit, [this] { reject(); });
    FitTitleBar(this, windowTitle());
}

void TAuthenticationDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    (UserIDView->text().isEmpty() ? UserIDView : PassWdView)->setFocus();
}


void TAuthenticationDlg::tryLogin()
{
    LoginRecord r;
    r.UserName = UserIDView->text().trimmed().toUpper().left(users::MaxUserNameLength);
    r.PassWord = PassWdView->text().trimmed();
    if (r.UserName.isEmpty()) {
        ShowMessageNo(9901);
        UserIDView->setFocus();
        return;
    }
    if (r.PassWord.isEmpty()) {
        ShowMessageNo(9902);
        PassWdView->setFocus();
        return;
    }
    m_record = r;
    accept();
}

QString FirstAdministratorNote()
{
    return QStringLiteral("Még nincs egyetlen felhasználó sem. Adja meg a rendszergazda (ADMIN) jelszavát: "
                          "ő vehet fel további felhasználókat. Ezután a program minden indításkor kéri "
                          "a nevet és a jelszót.");
}

LoginPrompts DialogLoginPrompts(QWidget *parent)
{
    LoginPrompts p;
    p.askLogin = [parent](LoginRecord &record) {
        TAuthenticationDlg dlg(record.UserName, parent);
        if (dlg.exec() != QDialog::Accepted) return false;
        record = dlg.record();
        return true;
    };
    p.askFirstAdmin = [parent](LoginRecord &record) {
        return RunUserDialog(record, TAuthenticFMDlg::EditMode, false, parent, FirstAdministratorNote());
    };
    return p;
}

int LoginUser(LoginSession &session, QWidget *parent)
{
    return LoginUser(session, DialogLoginPrompts(parent));
}

bool PerformLogin(LoginSession &session, bool authenticate, QWidget *parent)
{
    if (!authenticate) {
        LoginOperatingSystemUser(session);
        return true;
    }
    LoginUser(session, parent);
    return !CurrentUserName().isEmpty();
}
