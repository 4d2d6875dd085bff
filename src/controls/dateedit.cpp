#include "controls/dateedit.h"
#include "shell/ui/typeahead.h"

#include "controls/maskededit.h"
#include "platform/interaction.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>

TDateEdit::TDateEdit(QWidget *parent) : TLineEditBase(parent)
{
    SetAutoSelect(false);
    setMaxLength(10);
    UpdateDateText();
}

void TDateEdit::boundsMoved(bool moved)
{
    if (!moved) return;
    UpdateDateText();
    if (OnDateOutOfBounds) OnDateOutOfBounds();
}

bool TDateEdit::SetToday()
{
    if (isReadOnly()) return false;
    SetAsDate(QDate::currentDate());
    return true;
}

void TDateEdit::SetAsDate(const QDate &value)
{
    const bool moved = m_logic.SetAsDate(value);
    UpdateDateText();
    boundsMoved(moved);
}

void TDateEdit::SetMinDate(const QDate &value)
{
    boundsMoved(m_logic.SetMinDate(value));
}

void TDateEdit::SetMaxDate(const QDate &value)
{
    boundsMoved(m_logic.SetMaxDate(value));
}

void TDateEdit::SetDefaultPos(TdeDefaultPos pos)
{
    m_logic.defaultPos = pos;
    if (hasFocus()) selectDefaultPart();
}

void TDateEdit::SetSeparator(QChar separator)
{
    m_logic.separator = separator;
    UpdateDateText();
}

void TDateEdit::UpdateDateText()
{
    const bool hadFocus = hasFocus();
    const int caret = cursorPosition();
    setText(m_logic.Text());
    setModified(false);
    if (hadFocus) setCursorPosition(caret);
}

void TDateEdit::selectDefaultPart()
{
    setSelection(m_logic.DefaultCaret(), 1);
}

QSize TDateEdit::sizeHint() const
{
    QSize s = TLineEditBase::sizeHint();
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    const QMargins m = textMargins();
    const int w = fontMetrics().horizontalAdvance(QStringLiteral("0000.00.00")) + m.left() + m.right() + 12;
    s.setWidth(style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(w, s.height()), this).width());
    return s;
}

QSize TDateEdit::minimumSizeHint() const
{
    return sizeHint();
}

bool TDateEdit::validateTyped(int *pos)
{
    bool clamped = false;
    if (!m_logic.Validate(text(), pos, &clamped)) return false;
    UpdateDateText();
    boundsMoved(clamped);
    return true;
}

void TDateEdit::reportInvalid()
{
    if (OnDateInvalid) {
        OnDateInvalid();
        return;
    }
    // A form that set no words of its own still says what is wrong, never an empty box.
    mv::MessageRequest r;
    r.caption = DateErrorTitle.isEmpty() ? QStringLiteral("Hibaüzenet") : DateErrorTitle;
    r.text = DateErrorMessage.isEmpty() ? QStringLiteral("Hibás dátumot adott meg!") : DateErrorMessage;
    r.buttons = mv::BtnOk;
    r.icon = mv::MsgIcon::Error;
    mv::interaction().showMessage(r);
}

bool TDateEdit::CommitEdit()
{
    if (!isModified()) return true;
    int pos = 0;
    if (validateTyped(&pos)) return true;
    setFocus(Qt::OtherFocusReason);
    setSelection(pos, 1);
    reportInvalid();
    return false;
}

void TDateEdit::entryHandling(QFocusEvent *)
{
    bool changed = false;
    const bool moved = m_logic.Enter(&changed);
    if (changed) UpdateDateText();
    boundsMoved(moved);
    if (!isModified()) UpdateDateText();
    selectDefaultPart();
}

bool TDateEdit::exitHandling(QFocusEvent *)
{
    if (!isModified()) return true;
    int pos = 0;
    if (validateTyped(&pos)) return true;
    // The typed text is kept; the focus comes back once the focus change has finished. The
    // keys typed ahead for the next field are not typed there.
    mv::TypeAhead::fieldRefused(this);
    QPointer<TDateEdit> self(this);
    QTimer::singleShot(0, this, [self, pos] {
        // A form that closed meanwhile (cancelled) has nothing to correct.
        if (!self || !self->isVisible()) return;
        self->setFocus(Qt::OtherFocusReason);
        self->setSelection(pos, 1);
        self->reportInvalid();
    });
    return false;
}

bool TDateEdit::shapeChar(EditState &st, QChar c)
{
    if (m_logic.TypeChar(st, c)) return true;
    mv::interaction().beep();
    return true;
}

bool TDateEdit::shapeDelete(EditState &st)
{
    m_logic.Delete(st);
    return true;
}

bool TDateEdit::shapePaste(EditState &st, const QString &text)
{
    if (!m_logic.Paste(st, text)) refusePaste(QStringLiteral("dátum"), text);
    return true;
}

void TDateEdit::keyPressEvent(QKeyEvent *e)
{
    if (handleEditingShortcut(e)) return;
    const int key = e->key();
    if (!isReadOnly() && (key == Qt::Key_Backspace || key == Qt::Key_Delete)) {
        EditState st = editState();
        if (key == Qt::Key_Backspace ? m_logic.Backspace(st) : m_logic.Delete(st)) applyEditState(st);
        e->accept();
        return;
    }
    const QChar ch = TypedChar(e);
    if (!ch.isNull()) {
        if (!isReadOnly()) {
            EditState st = editState();
            shapeChar(st, ch);
            applyEditState(st);
        }
        e->accept();
        return;
    }
    TLineEditBase::keyPressEvent(e);
}
