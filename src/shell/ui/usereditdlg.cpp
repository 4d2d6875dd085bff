/*
 * Edits one user's record on a working copy. The constructor fills the name and level from the
 * given record and wires the keys, and showEvent picks the starting field. store() builds a new
 * record from the widgets, has it checked, and replaces the copy and closes the dialog only when
 * the check passes. RunUserDialog hands the copy back after that, so leaving the dialog keeps the
 * caller's record as it was.
 */
#include "shell/ui/usereditdlg.h"

#include "shell/ui/fieldnavigation.h"
#include "shell/ui/formhelpers.h"
#include "shell/messages.h"
#include "shell/ui/userfields.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TAuthenticFMDlg::TAuthenticFMDlg(const LoginRecord &record, int mode, bool levelEditable, QWidget *parent)
    : QDialog(parent), m_mode(mode), m_record(record)
{
    setWindowTitle(QStringLiteral("  [  Felhasználó adatai  ]  "));
    NoteView = new QLabel(this);
    NoteView->setWordWrap(true);
    NoteView->hide();
    UserIDView = NewUserNameEdit(this);
    UserIDView->setText(record.UserName);
    // Both password fields start empty, also when an existing user is changed: the record's
    // password is not copied into them.
    PassWordView = NewPasswordEdit(this);
    PassWord2View = NewPasswordEdit(this);

    JogosultsagView = new QGroupBox(QStringLiteral("-=[ Jogosultsági szint ]=-"), this);
    m_levelGroup = new QButtonGroup(this);
    auto *levels = new QVBoxLayout(JogosultsagView);
    for (int level = 0; level <= 3; ++level) {
        auto *b = new QRadioButton(u'&' + users::LevelText(level), JogosultsagView);
        // The button's id is the level itself, and its place in LevelButtons is the same number,
        // so store() can use checkedId() as the level without a table.
        m_levelGroup->addButton(b, level);
        levels->addWidget(b);
        LevelButtons << b;
    }
    // A level outside 0-3 checks no button. Level 7, for example, leaves checkedId() at -1, which
    // store() turns into LevelUnreadable.
    if (record.Level >= 0 && record.Level <= 3) LevelButtons[record.Level]->setChecked(true);
    // Disabling the group keeps its checked button, so store() still reads the record's level back
    // unchanged.
    JogosultsagView->setEnabled(levelEditable);

    BTN_Store = new QPushButton(QStringLiteral("Mentés  [PgDn]"), this);
    BTN_Exit = new QPushButton(QStringLiteral("Kilépés  [Esc]"), this);
    // In a QDialog an auto-default button would be clicked by Enter, which here has to move
    // between the fields.
    BTN_Store->setAutoDefault(false);
    BTN_Exit->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Felhasználó :"), UserIDView);
    form->addRow(QStringLiteral("Jelszó :"), PassWordView);
    form->addRow(QStringLiteral("Jelszó újra :"), PassWord2View);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BTN_Store);
    buttons->addWidget(BTN_Exit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(NoteView);
    layout->addLayout(form);
    layout->addWidget(JogosultsagView);
    layout->addLayout(buttons);

    // Enter and Down go to the next field, Up to the previous one. The level group counts as one
    // field; within it the arrows choose the level and Enter moves on.
    const auto order = [this](QWidget *current) {
        QList<QWidget *> list = fields();
        // fields() ends with the checked level button, but the focus may be on another one.
        // Putting that one last keeps the current widget in the list, so its neighbours can be
        // found.
        if (LevelButtons.contains(qobject_cast<QRadioButton *>(current))) list.last() = current;
        return list;
    };
    auto *keys = new TBiDirKeys(this);
    keys->FieldOrder = order;
    for (QWidget *w : {static_cast<QWidget *>(UserIDView), static_cast<QWidget *>(PassWordView),
                       static_cast<QWidget *>(PassWord2View)})
        keys->attach(w);
    // A second key object is needed because arrowsMove is set per object, and the text fields keep
    // the arrows for moving.
    auto *levelKeys = new TBiDirKeys(this);
    levelKeys->FieldOrder = order;
    levelKeys->arrowsMove = false;
    for (QRadioButton *b : LevelButtons) levelKeys->attach(b);
    BindStoreAndExitKeys(this, BTN_Store, [this] { store(); }, BTN_Exit);
    FitTitleBar(this, windowTitle());
}

void TAuthenticFMDlg::setNote(const QString &text)
{
    NoteView->setText(text);
    NoteView->setVisible(!text.isEmpty());
    // A wrapped note is as wide as the fields: it takes the lines it needs, not the title's width.
    adjustSize();
}

void TAuthenticFMDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    UserIDView->setReadOnly(m_mode == EditMode);
    (m_mode == EditMode ? PassWordView : UserIDView)->setFocus();
}

// The level group counts as one field: the focus goes to its chosen item (or its first).
QList<QWidget *> TAuthenticFMDlg::fields() const
{
    // With no level chosen the first button stands in. LevelButtons is never empty here, as the
    // constructor adds four.
    QWidget *level = m_levelGroup->checkedButton() ? m_levelGroup->checkedButton() : LevelButtons.first();
    return {UserIDView, PassWordView, PassWord2View, level};
}


QWidget *TAuthenticFMDlg::fieldOf(UserField field) const
{
    switch (field) {
    case UserField::Name: return UserIDView;
    case UserField::Password: return PassWordView;
    case UserField::Repetition: return PassWord2View;
    case UserField::None: break;
    }
    // No field belongs to the message; store() then leaves the focus alone.
    return nullptr;
}

void TAuthenticFMDlg::store()
{
    const int level = m_levelGroup->checkedId() >= 0 ? m_levelGroup->checkedId() : users::LevelUnreadable;
    const LoginRecord r = TypedUserRecord(UserIDView->text(), PassWordView->text(), level);
    const UserCheck check = CheckUserRecord(r, PassWord2View->text());
    if (check.message != 0) {
        // A refusal keeps the dialog open with everything typed, and the focus goes to the field
        // at fault after the message.
        ShowMessageNo(check.message);
        if (QWidget *f = fieldOf(check.field)) f->setFocus();
        return;
    }
    // Must come before accept(), since the caller reads record() once exec() returns.
    m_record = r;
    accept();
}

bool RunUserDialog(LoginRecord &record, int mode, bool levelEditable, QWidget *parent, const QString &note)
{
    TAuthenticFMDlg dlg(record, mode, levelEditable, parent);
    dlg.setNote(note);
    if (dlg.exec() != QDialog::Accepted) return false;
    record = dlg.record();
    return true;
}
