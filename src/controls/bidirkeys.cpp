/*
 * Moves the focus between fields with Enter, Down and Up. TBiDirKeys is an event filter on the
 * attached fields: a key press goes first to the OnKey hook, then to BiDirKeyDown, which uses
 * FocusNextControl to walk Qt's focus chain. A key reported as handled never reaches the field.
 */
#include "controls/bidirkeys.h"

#include "controls/dateedit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>

bool FocusNextControl(QWidget *from, bool forward)
{
    if (!from) return false;
    // Climbs from an inner widget to the composite that names it as focus proxy, so the walk
    // starts from the whole control.
    QWidget *start = from;
    while (start->parentWidget() && start->parentWidget()->focusProxy() == start) start = start->parentWidget();
    QWidget *window = start->window();
    QWidget *w = start;
    // The focus chain is a ring: coming back to the start means there is no other field to go to.
    for (int guard = 0; guard < 10000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == start) return false;
        if (start->isAncestorOf(w)) continue;
        if (w->parentWidget() && w->parentWidget()->focusProxy() == w) continue;
        if (w->window() != window) continue;
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(window)) continue;
        w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return false;
}

bool BiDirKeyDown(QWidget *field, QKeyEvent *e, bool starSetsToday)
{
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    // While the drop-down list is open, the keys belong to it.
    if (auto *combo = qobject_cast<QComboBox *>(field); combo && combo->view() && combo->view()->isVisible())
        return false;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        // Handled even if the focus could not move, so Down never steps a spin box or combo box.
        FocusNextControl(field, true);
        return true;
    case Qt::Key_Up:
        FocusNextControl(field, false);
        return true;
    case Qt::Key_Asterisk:
        // Only the keypad's star sets today; the other one is left to the field.
        if (starSetsToday && (e->modifiers() & Qt::KeypadModifier)) {
            if (auto *date = qobject_cast<TDateEdit *>(field); date && !date->isReadOnly()) {
                date->SetAsDate(QDate::currentDate());
                return true;
            }
        }
        return false;
    default:
        return false;
    }
}

TBiDirKeys::TBiDirKeys(QObject *parent) : QObject(parent) {}

void TBiDirKeys::attach(QWidget *field)
{
    if (field) field->installEventFilter(this);
}

void TBiDirKeys::attachAll(QWidget *container)
{
    // Finds the widgets that exist now; later ones need attach.
    const auto widgets = container->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (w->parentWidget() && w->parentWidget()->focusProxy() == w) continue;   // inside a spin or combo box
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w)
            || qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w))
            attach(w);
    }
}

bool TBiDirKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress) return false;
    auto *field = qobject_cast<QWidget *>(watched);
    auto *e = static_cast<QKeyEvent *>(event);
    if (!field) return false;
    if (OnKey && OnKey(field, e)) return true;
    return BiDirKeyDown(field, e, starSetsToday);
}
