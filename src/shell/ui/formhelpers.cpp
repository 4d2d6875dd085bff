#include "shell/ui/formhelpers.h"

#include <QPushButton>

#include "shell/messages.h"
#include "shell/ui/fieldnavigation.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QWidget>

int TitleBarWidth(const QWidget *window, const QString &title)
{
    // What a title bar takes beside its caption: the window's icon, the frame's buttons and margins.
    constexpr int TitleBarRoom = 140;
    QFont titleFont = window->font();
    titleFont.setBold(true);
    // The window system shows the program's name after a title that does not hold it already.
    QString shown = title;
    const QString program = QGuiApplication::applicationDisplayName();
    if (!program.isEmpty() && !shown.contains(program)) shown += QStringLiteral(" \u2014 ") + program;
    return QFontMetrics(titleFont).horizontalAdvance(shown) + TitleBarRoom;
}

void FitTitleBar(QWidget *window, const QString &title)
{
    window->setMinimumWidth(qMax(window->minimumSizeHint().width(), TitleBarWidth(window, title)));
}

void CenterOnScreen(QWidget *form)
{
    if (!form) return;
    QScreen *screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // A form not yet shown and never sized has no layout size yet: take it first, or the form
    // would be placed by a default size and open off centre.
    if (!form->isVisible() && !form->testAttribute(Qt::WA_Resized)) form->adjustSize();
    const QRect area = screen->availableGeometry();
    const QSize size = form->frameGeometry().size();
    form->move(area.x() + (area.width() - size.width()) / 2,
               area.y() + (area.height() - size.height()) / 2);
}

bool FocusEdit(QWidget *control)
{
    if (!control || !control->isEnabled() || !control->isVisible()
        || control->focusPolicy() == Qt::NoFocus)
        return false;
    control->setFocus(Qt::OtherFocusReason);
    if (auto *own = dynamic_cast<OwnCaretField *>(control)) own->PlaceEntryCaret();
    else if (auto *edit = qobject_cast<QLineEdit *>(control)) edit->selectAll();
    else if (auto *spin = qobject_cast<QAbstractSpinBox *>(control)) spin->selectAll();
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(control)) plain->selectAll();
    else if (auto *rich = qobject_cast<QTextEdit *>(control)) rich->selectAll();
    return true;
}

bool WarnAndFocus(const QString &Text, QWidget *Control, bool Value)
{
    ShowWarning(Text, QStringLiteral("Figyelmeztetés"));
    FocusEdit(Control);
    return Value;
}

void CutChildHandlers(QObject *form)
{
    for (QObject *child : form->findChildren<QObject *>()) child->disconnect(form);
}

QAction *BindFormKey(QWidget *form, const QKeySequence &key, QAbstractButton *button, std::function<void()> action)
{
    auto *a = new QAction(form);
    a->setShortcut(key);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    form->addAction(a);
    QObject::connect(a, &QAction::triggered, form, action);
    if (button) QObject::connect(button, &QAbstractButton::clicked, form, action);
    return a;
}

void BindStoreAndExitKeys(QDialog *dialog, QAbstractButton *storeButton, std::function<void()> store,
                          QAbstractButton *exitButton, std::function<void()> leave)
{
    if (!leave) leave = [dialog] { dialog->reject(); };
    BindFormKey(dialog, QKeySequence(Qt::Key_PageDown), storeButton, std::move(store));
    BindFormKey(dialog, QKeySequence(Qt::Key_Escape), exitButton, std::move(leave));
}

QPushButton *KeyButton(QWidget *parent, const QString &caption, const char *name)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    return b;
}

void KeepUpperCase(QLineEdit *edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const int at = edit->cursorPosition();
        edit->setText(text.toUpper());
        edit->setCursorPosition(at);
    });
}
