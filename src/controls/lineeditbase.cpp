#include "controls/lineeditbase.h"

#include "platform/interaction.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QSignalBlocker>

namespace {

// A key whose refusal a field said when the key was offered to the form's shortcuts: its key
// press that follows is spent (one field has the keyboard at a time).
struct SpentKey {
    QPointer<QObject> field;
    int key = 0;
};
SpentKey g_spentKey;

// A key that may run a form's action while the field has the focus (storing, picking,
// searching): the typed value is taken first. Escape only leaves, and help reads nothing.
bool mayRunFormAction(const QKeyEvent *k)
{
    const int key = k->key();
    switch (key) {
    case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_Meta: case Qt::Key_AltGr:
    case Qt::Key_Escape: case Qt::Key_F1:
        return false;
    case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_PageUp: case Qt::Key_PageDown:
        return true;
    default:
        break;
    }
    if (key >= Qt::Key_F2 && key <= Qt::Key_F35) return true;
    return k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

QString captionText(const QLabel *label)
{
    QString t = label->text();
    t.remove(u'&');
    const qsizetype bracket = t.indexOf(u'[');
    if (bracket > 0) t.truncate(bracket);
    t = t.trimmed();
    while (t.endsWith(u':')) t.chop(1);
    return t.trimmed();
}

// The label left of `field` in the layout that holds it (a form row, a grid row, a line).
QLabel *labelBeside(const QWidget *field, const QLayout *layout)
{
    if (!layout) return nullptr;
    if (auto *form = qobject_cast<const QFormLayout *>(layout))
        if (auto *l = qobject_cast<QLabel *>(form->labelForField(const_cast<QWidget *>(field)))) return l;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        const bool holds = item->widget() == field || (item->layout() && item->layout()->indexOf(const_cast<QWidget *>(field)) >= 0);
        if (!holds) {
            if (QLabel *inner = labelBeside(field, item->layout())) return inner;
            continue;
        }
        if (auto *grid = qobject_cast<const QGridLayout *>(layout)) {
            int row = 0, col = 0, rs = 0, cs = 0;
            grid->getItemPosition(i, &row, &col, &rs, &cs);
            for (int c = col - 1; c >= 0; --c)
                if (QLayoutItem *left = grid->itemAtPosition(row, c))
                    if (auto *l = qobject_cast<QLabel *>(left->widget())) return l;
        }
        if (item->layout()) {
            // The field sits in a line of its own: the nearest label before it on that line.
            const QLayout *line = item->layout();
            for (int j = line->indexOf(const_cast<QWidget *>(field)) - 1; j >= 0; --j)
                if (auto *l = qobject_cast<QLabel *>(line->itemAt(j)->widget())) return l;
        }
        for (int j = i - 1; j >= 0; --j)
            if (auto *l = qobject_cast<QLabel *>(layout->itemAt(j)->widget())) return l;
        return nullptr;
    }
    return nullptr;
}

} // namespace

TLineEditBase::TLineEditBase(QWidget *parent) : QLineEdit(parent) {}

EditState TLineEditBase::editState() const
{
    EditState st;
    st.text = text();
    if (hasSelectedText()) {
        st.selStart = selectionStart();
        st.selLength = int(selectedText().size());
    } else {
        st.selStart = cursorPosition();
    }
    return st;
}

void TLineEditBase::applyEditState(const EditState &st)
{
    if (st.text != text()) {
        setText(st.text);
        setModified(true);
        // What the user typed, pasted or cut is an edit, as in the plain edit.
        emit textEdited(st.text);
    }
    if (st.selLength > 0) setSelection(st.selStart, st.selLength);
    else setCursorPosition(st.selStart);
}

bool TLineEditBase::isFieldChange(const QFocusEvent *e)
{
    return e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason;
}

bool TLineEditBase::handleEditingShortcut(QKeyEvent *e)
{
    if (!shapesInput()) return false;
    if (e->matches(QKeySequence::Paste)) {
        if (!isReadOnly()) pasteText(QGuiApplication::clipboard()->text());
        e->accept();
        return true;
    }
    if (e->matches(QKeySequence::Cut)) {
        if (!isReadOnly()) cutSelection();
        e->accept();
        return true;
    }
    if (e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo)
        || e->matches(QKeySequence::DeleteEndOfLine) || e->matches(QKeySequence::DeleteStartOfWord)
        || e->matches(QKeySequence::DeleteEndOfWord) || e->matches(QKeySequence::DeleteCompleteLine)) {
        e->accept();
        return true;
    }
    return false;
}

void TLineEditBase::pasteText(const QString &clip)
{
    EditState st = editState();
    if (shapePaste(st, clip)) applyEditState(st);
    else insert(clip);
}

void TLineEditBase::cutSelection()
{
    if (!hasSelectedText()) return;
    if (echoMode() == QLineEdit::Normal) QGuiApplication::clipboard()->setText(selectedText());
    EditState st = editState();
    if (shapeDelete(st)) applyEditState(st);
    else del();
}

void TLineEditBase::refusePaste(const QString &what, const QString &text)
{
    const QString caption = FieldCaption();
    QString shown = text.simplified();
    if (shown.size() > 40) shown = shown.left(40) + QStringLiteral("…");
    mv::MessageRequest r;
    r.caption = QStringLiteral("Hibaüzenet");
    r.text = caption.isEmpty()
        ? QStringLiteral("A beillesztett szöveg („%1”) nem %2, a mező nem változott.").arg(shown, what)
        : QStringLiteral("%1: a beillesztett szöveg („%2”) nem %3, a mező nem változott.").arg(caption, shown, what);
    r.buttons = mv::BtnOk;
    r.icon = mv::MsgIcon::Error;
    mv::interaction().showMessage(r);
}

QString TLineEditBase::FieldCaption() const
{
    if (!accessibleName().isEmpty()) return accessibleName();
    const QWidget *win = window();
    for (const QLabel *l : win->findChildren<QLabel *>())
        if (l->buddy() == this) return captionText(l);
    for (const QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (const QLabel *l = labelBeside(this, w->layout())) return captionText(l);
        if (w == win) break;
    }
    return QString();
}

bool TLineEditBase::event(QEvent *e)
{
    if (e->type() != QEvent::ShortcutOverride) return QLineEdit::event(e);
    const bool handled = QLineEdit::event(e);
    auto *k = static_cast<QKeyEvent *>(e);
    // A key the edit does not keep for itself may run a form's action: the action reads the
    // typed value. A refused text keeps the key from the action, and the refusal said is all
    // the key does: Enter neither moves to the next field (the field's key handlers would see
    // it first) nor says the refusal twice.
    if (!k->isAccepted() && !isReadOnly() && mayRunFormAction(k) && !CommitTyped()) {
        k->accept();
        g_spentKey = {this, k->key()};
    }
    return handled;
}

bool TLineEditBase::eventFilter(QObject *watched, QEvent *e)
{
    // Watching the whole program while in the field, this sees the key before the field's own
    // key handlers do.
    if (e->type() == QEvent::KeyPress && watched == this && g_spentKey.field == this) {
        const bool spent = static_cast<QKeyEvent *>(e)->key() == g_spentKey.key;
        g_spentKey = {};
        if (spent) return true;
    }
    // While the field has the focus, a click anywhere else (a button that takes no focus, a
    // list, another field) first takes the typed value; a refused text keeps the click back.
    if (e->type() == QEvent::MouseButtonPress && isModified() && !isReadOnly()) {
        auto *w = qobject_cast<QWidget *>(watched);
        if (w && w != this && !isAncestorOf(w) && !CommitTyped()) return true;
    }
    return QLineEdit::eventFilter(watched, e);
}

void TLineEditBase::keyPressEvent(QKeyEvent *e)
{
    // Enter signals the end of the edit: the value is taken before it is heard.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !isReadOnly() && !CommitTyped()) {
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TLineEditBase::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    // Coming back from another window is no new entry; the first focus of a window is.
    if (m_inField) return;
    m_inField = true;
    qApp->installEventFilter(this);
    entryHandling(e);
    if (m_autoSelect && e->reason() != Qt::MouseFocusReason) selectAll();
    emit entered();
}

void TLineEditBase::focusOutEvent(QFocusEvent *e)
{
    if (!isFieldChange(e) || !m_inField) {
        // Another window or a pop-up took the focus: the field is not left, and nobody is told
        // that the edit ended (its text may not be the value yet).
        const QSignalBlocker quiet(this);
        QLineEdit::focusOutEvent(e);
        return;
    }
    m_inField = false;
    qApp->removeEventFilter(this);
    // The typed text becomes the value before `editingFinished` is heard; a refused text is
    // no finished edit.
    if (exitHandling(e)) {
        QLineEdit::focusOutEvent(e);
    } else {
        const QSignalBlocker quiet(this);
        QLineEdit::focusOutEvent(e);
    }
    emit exited();
}

void TLineEditBase::contextMenuEvent(QContextMenuEvent *e)
{
    if (!shapesInput()) {
        QLineEdit::contextMenuEvent(e);
        return;
    }
    // Our own menu, so every action goes through the shaping hooks.
    QMenu menu(this);
    const bool editable = !isReadOnly();
    const bool selected = hasSelectedText();
    QAction *cut = menu.addAction(tr("Kivágás"));
    cut->setEnabled(editable && selected);
    QAction *copyAct = menu.addAction(tr("Másolás"));
    copyAct->setEnabled(selected);
    QAction *pasteAct = menu.addAction(tr("Beillesztés"));
    pasteAct->setEnabled(editable && !QGuiApplication::clipboard()->text().isEmpty());
    QAction *delAct = menu.addAction(tr("Törlés"));
    delAct->setEnabled(editable && selected);
    menu.addSeparator();
    QAction *all = menu.addAction(tr("Az összes kijelölése"));
    QAction *chosen = menu.exec(e->globalPos());
    if (chosen == cut) cutSelection();
    else if (chosen == copyAct) copy();
    else if (chosen == pasteAct) pasteText(QGuiApplication::clipboard()->text());
    else if (chosen == delAct) {
        EditState st = editState();
        if (shapeDelete(st)) applyEditState(st);
    } else if (chosen == all) selectAll();
}

void TLineEditBase::mouseReleaseEvent(QMouseEvent *e)
{
    if (shapesInput() && e->button() == Qt::MiddleButton) {
        const QClipboard *cb = QGuiApplication::clipboard();
        if (!isReadOnly() && cb->supportsSelection()) pasteText(cb->text(QClipboard::Selection));
        e->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(e);
}

void TLineEditBase::inputMethodEvent(QInputMethodEvent *e)
{
    if (!shapesInput()) {
        QLineEdit::inputMethodEvent(e);
        return;
    }
    if (isReadOnly()) { e->ignore(); return; }
    EditState st = editState();
    bool changed = false;
    for (QChar c : e->commitString())
        changed = shapeChar(st, c) || changed;
    if (changed) applyEditState(st);
    e->accept();
}

void TLineEditBase::dragEnterEvent(QDragEnterEvent *e)
{
    if (shapesInput()) { e->ignore(); return; }
    QLineEdit::dragEnterEvent(e);
}

void TLineEditBase::dropEvent(QDropEvent *e)
{
    if (shapesInput()) { e->ignore(); return; }
    QLineEdit::dropEvent(e);
}
