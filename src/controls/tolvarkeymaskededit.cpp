#include "controls/tolvarkeymaskededit.h"

#include "shell/ui/fieldnavigation.h"

#include <QKeyEvent>
#include <QMouseEvent>

TTolvarKeyMaskedEdit::TTolvarKeyMaskedEdit(QWidget *parent) : QLineEdit(parent) {}

void TTolvarKeyMaskedEdit::KeyFilter(QChar &key, Qt::KeyboardModifiers)
{
    key = TolvarDefaultKeyFilter(key);
}

void TTolvarKeyMaskedEdit::EmptyText()
{
    setText(QString());
}

void TTolvarKeyMaskedEdit::keyPressEvent(QKeyEvent *e)
{
    const int key = e->key();
    if (key == Qt::Key_Backspace && (m_modes & tkmeomEmptyWithBackSpace)) {
        EmptyText();
        e->accept();
        return;
    }
    if (key == Qt::Key_Delete && (m_modes & tkmeomEmptyWithDelete)) {
        EmptyText();
        e->accept();
        return;
    }
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && (m_modes & tkmeomNavigateWithUpDownArrowKeys)
        && parentWidget()) {
        FocusNextControl(this, key == Qt::Key_Down);
        e->accept();
        return;
    }

    // The character the key types, through the filter. Enter, Tab and Esc always go on to the
    // edit (and from there to the dialog); Backspace types when the filter lets it.
    QChar ch;
    if (key == Qt::Key_Backspace) ch = QChar(8);
    else if (e->text().size() == 1 && !(e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
             && e->text()[0] >= u' ' && e->text()[0] != QChar(0x7F))
        ch = e->text()[0];
    if (ch.isNull()) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    const QChar typed = ch;
    if (OnKeyFilter) OnKeyFilter(this, ch, e->modifiers());
    else KeyFilter(ch, e->modifiers());
    if (ch.isNull()) {
        e->accept();
        return;
    }
    if (ch == typed) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    QKeyEvent changed(e->type(), ch.unicode() == 8 ? int(Qt::Key_Backspace) : 0, e->modifiers(),
                      ch.unicode() == 8 ? QString() : QString(ch));
    QLineEdit::keyPressEvent(&changed);
}

void TTolvarKeyMaskedEdit::mouseReleaseEvent(QMouseEvent *e)
{
    QLineEdit::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton) return;
    switch (TolvarFirstClick(m_modes, hasSelectedText(), &m_firstClickDone)) {
    case TolvarClickAction::SelectAll: selectAll(); break;
    case TolvarClickAction::JumpEnd: setCursorPosition(int(text().size())); break;
    case TolvarClickAction::None: break;
    }
}

void TTolvarKeyMaskedEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    m_firstClickDone = false;
}

void TTolvarKeyMaskedEdit::enterEvent(QEnterEvent *e)
{
    QLineEdit::enterEvent(e);
    if (OnMouseEnter) OnMouseEnter(this);
}

void TTolvarKeyMaskedEdit::leaveEvent(QEvent *e)
{
    if (OnMouseLeave) OnMouseLeave(this);
    QLineEdit::leaveEvent(e);
}
