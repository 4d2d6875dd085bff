#include "controls/lineeditbase.h"

#include "platform/interaction.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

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

void TLineEditBase::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    // Coming back from another window is no new entry; the first focus of a window is.
    if (m_inField) return;
    m_inField = true;
    entryHandling(e);
    if (m_autoSelect && e->reason() != Qt::MouseFocusReason) selectAll();
    emit entered();
}

void TLineEditBase::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    if (!isFieldChange(e) || !m_inField) return;
    m_inField = false;
    exitHandling(e);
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
