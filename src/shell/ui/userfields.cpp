/*
 * Builds the line edits for user names and passwords, so that the limits on what can be typed are
 * set in one place.
 */
#include "shell/ui/userfields.h"

#include "shell/users.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

QLineEdit *NewUserNameEdit(QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setMaxLength(users::MaxUserNameLength);
    // Escaped because the characters go inside a bracket class, where one like "]" would end it
    // early.
    const QString forbidden = QRegularExpression::escape(users::ForbiddenNameCharacters);
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[^%1\\x00-\\x1f\\x7f]*").arg(forbidden)), edit));
    // textEdited comes only from the user's edits, so the setText below does not call this again.
    // setText also moves the cursor to the end: typing "b" inside "AC" gives "AbC" with the cursor
    // at 2, and it is put back there after "ABC" is set.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const QString upper = text.toUpper();
        if (upper == text) return;
        const int pos = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(pos);
    });
    return edit;
}

QLineEdit *NewPasswordEdit(QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setMaxLength(users::MaxPasswordLength);
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    return edit;
}
