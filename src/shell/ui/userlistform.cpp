#include "shell/ui/userlistform.h"

#include "shell/appcontext.h"
#include "shell/messagecatalogue.h"
#include "shell/messages.h"
#include "shell/settings.h"
#include "shell/ui/formhelpers.h"
#include "shell/ui/usereditdlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

TAuthenticationFM::TAuthenticationFM(LoginSession &session, QWidget *parent)
    : QDialog(parent), m_session(session)
{
    setWindowTitle(QStringLiteral("  [  Felhasználók  ]  "));
    runUserDialog = [this](LoginRecord &record, int mode, bool levelEditable) {
        return RunUserDialog(record, mode, levelEditable, this);
    };

    UserGrid = new QTableWidget(0, 2, this);
    UserGrid->setHorizontalHeaderLabels({QStringLiteral("Felhasználó"), QStringLiteral("Jogosultságok")});
    UserGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    UserGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    UserGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    UserGrid->verticalHeader()->hide();
    UserGrid->horizontalHeader()->setStretchLastSection(true);
    // Wide enough for the longest name (15 wide letters) and the longest level text, with the
    // scroll bar shown; tall enough for a handful of users.
    const QFontMetrics cells(UserGrid->font());
    const QFontMetrics headers(UserGrid->horizontalHeader()->font());
    constexpr int CellPadding = 24;
    const int nameWidth = std::max(cells.horizontalAdvance(QString(users::MaxUserNameLength, u'W')),
                                   headers.horizontalAdvance(QStringLiteral("Felhasználó"))) + CellPadding;
    int levelWidth = headers.horizontalAdvance(QStringLiteral("Jogosultságok"));
    for (int level : {0, 1, 2, 3, users::LevelUnreadable})
        levelWidth = std::max(levelWidth, cells.horizontalAdvance(users::LevelText(level)));
    levelWidth += CellPadding;
    UserGrid->setColumnWidth(0, nameWidth);
    UserGrid->setColumnWidth(1, levelWidth);
    const int frame = 2 * UserGrid->frameWidth();
    UserGrid->setMinimumWidth(nameWidth + levelWidth + frame
                              + UserGrid->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    UserGrid->setMinimumHeight(UserGrid->horizontalHeader()->sizeHint().height()
                               + 8 * UserGrid->verticalHeader()->defaultSectionSize() + frame);

    BTN_New = new QPushButton(QStringLiteral("Új felhasználó  [F3]"), this);
    BTN_Edit = new QPushButton(QStringLiteral("Módosítás  [F4]"), this);
    BTN_Delete = new QPushButton(QStringLiteral("Törlés  [F8]"), this);
    BTN_Search = new QPushButton(QStringLiteral("Keresés  [F12]"), this);
    BTN_Exit = new QPushButton(QStringLiteral("Kilépés  [Esc]"), this);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {BTN_New, BTN_Edit, BTN_Delete, BTN_Search, BTN_Exit}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(UserGrid, 1);
    layout->addLayout(buttons);

    connect(BTN_New, &QPushButton::clicked, this, &TAuthenticationFM::NewUser);
    connect(BTN_Edit, &QPushButton::clicked, this, &TAuthenticationFM::EditUser);
    connect(BTN_Delete, &QPushButton::clicked, this, &TAuthenticationFM::DeleteUser);
    connect(BTN_Search, &QPushButton::clicked, this, &TAuthenticationFM::SearchUser);
    connect(BTN_Exit, &QPushButton::clicked, this, &QDialog::reject);
    FitTitleBar(this, windowTitle());
    FillList();
}

void TAuthenticationFM::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_F3: NewUser(); return;
        case Qt::Key_F4: EditUser(); return;
        case Qt::Key_F8: DeleteUser(); return;
        case Qt::Key_F12: SearchUser(); return;
        default: break;
        }
    }
    QDialog::keyPressEvent(event);
}

void TAuthenticationFM::FillList()
{
    const QString keep = currentName();
    const UserStore store;
    const QStringList names = store.userNames();
    // What each row shows is what its F4 and F8 are asked on.
    m_seen.clear();
    for (const QString &name : names) m_seen.insert(name, store.value(name));
    UserGrid->setRowCount(std::max<int>(1, int(names.size())));
    for (int c = 0; c < 2; ++c) UserGrid->setItem(0, c, new QTableWidgetItem);
    for (int r = 0; r < names.size(); ++r) {
        UserGrid->setItem(r, 0, new QTableWidgetItem(names[r]));
        UserGrid->setItem(r, 1, new QTableWidgetItem(users::LevelText(store.level(names[r]))));
    }
    selectRow(std::max<int>(0, int(names.indexOf(keep))));
}

QString TAuthenticationFM::currentName() const
{
    const int row = UserGrid->currentRow();
    const QTableWidgetItem *item = row >= 0 ? UserGrid->item(row, 0) : nullptr;
    return item ? item->text() : QString();
}

void TAuthenticationFM::selectRow(int row)
{
    const int column = std::max(0, UserGrid->currentColumn());
    UserGrid->setCurrentCell(row, column);
}

void TAuthenticationFM::reportWriteFailure(const UserStore &store)
{
    ShowError(QStringLiteral("A felhasználói adatok mentése nem sikerült!\n") + store.errorString(),
              mv::MessageCaption());
}

void TAuthenticationFM::NewUser()
{
    if (!m_session.isPasswordAdmin()) {
        ShowMessageNo(9905, QStringLiteral("(ADMIN)"));
        return;
    }
    LoginRecord record;
    while (runUserDialog(record, TAuthenticFMDlg::NewMode, true)) {
        UserStore store;
        if (store.contains(record.UserName)) {
            ShowMessageNo(9903);
            continue;   // the dialog again, with the same data
        }
        // No user of the name may stand in the store when it is written: one another desk
        // made meanwhile is never overwritten.
        const bool written = store.writeUser(record, QString());
        if (!written && store.changedMeanwhile()) {
            ShowMessageNo(9903);
            continue;
        }
        record.PassWord.clear();
        if (!written) {
            reportWriteFailure(store);
            break;
        }
        FillList();
        if (!SetupData().AutoUjTetel) break;
        record = LoginRecord();
    }
    FillList();
}

void TAuthenticationFM::EditUser()
{
    const int row = UserGrid->currentRow();
    const QString name = currentName();
    if (name.isEmpty()) return;
    const bool admin = m_session.isPasswordAdmin();
    if (!admin && !(m_session.isVerified() && name == CurrentUserName())) {
        ShowMessageNo(9905, QStringLiteral("(ADMIN, ") + name + u')');
        return;
    }
    LoginRecord record;
    record.UserName = name;
    record.Level = users::LevelOfText(UserGrid->item(row, 1) ? UserGrid->item(row, 1)->text() : QString());
    if (!runUserDialog(record, TAuthenticFMDlg::EditMode, admin)) return;
    record.UserName = name;   // the name cannot change here
    // The administrator's own entry keeps the lowest level: administering users is his task.
    if (name == users::AdminName) record.Level = 0;
    // Written only over the user as the list showed it.
    UserStore store;
    const bool written = store.writeUser(record, m_seen.value(name));
    record.PassWord.clear();
    if (!written && store.changedMeanwhile()) {
        ShowMessageNo(9005, store.errorString());
    } else if (!written) {
        reportWriteFailure(store);
    } else if (name == CurrentUserName()) {
        UserRightsLevel() = record.Level;
    }
    FillList();
}

void TAuthenticationFM::DeleteUser()
{
    if (!m_session.isPasswordAdmin()) {
        ShowMessageNo(9905, QStringLiteral("(ADMIN)"));
        return;
    }
    const QString name = currentName();
    if (name.isEmpty()) return;
    if (name == users::AdminName) {
        ShowMessageNo(9906, QStringLiteral("(ADMIN)"));
        return;
    }
    if (ShowMessageNo(9907, u'(' + name + u')') != mv::mrYes) return;
    // Deleted only while the user stands as the list showed it.
    UserStore store;
    if (!store.deleteUser(name, m_seen.value(name))) {
        if (store.changedMeanwhile()) ShowMessageNo(9005, store.errorString());
        else reportWriteFailure(store);
    }
    FillList();
}

void TAuthenticationFM::SearchUser()
{
    if (UserGrid->rowCount() <= 1) return;
    QString text;
    if (!ShowInputQuery(text, QStringLiteral("Felhasználó keresése"),
                        QStringLiteral("Adja meg a keresett szövegrészt :")))
        return;
    const int column = std::max(0, UserGrid->currentColumn());
    const int last = UserGrid->rowCount() - 1;
    const int current = UserGrid->currentRow();
    int row = (current < 0 || current >= last) ? 0 : current + 1;
    for (; row < last; ++row) {
        const QTableWidgetItem *item = UserGrid->item(row, column);
        if (item && item->text().contains(text, Qt::CaseInsensitive)) break;
    }
    UserGrid->setCurrentCell(row, column);
}

void ShowUserAdministration(LoginSession &session, QWidget *parent)
{
    auto *form = new TAuthenticationFM(session, parent);
    form->exec();
    delete form;
}
