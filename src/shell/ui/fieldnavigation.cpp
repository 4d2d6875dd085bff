#include "shell/ui/fieldnavigation.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QWidget>

bool FocusNextControl(QWidget *from, bool forward)
{
    if (!from) return false;
    QWidget *start = from;
    while (start->parentWidget() && start->parentWidget()->focusProxy() == start) start = start->parentWidget();
    QWidget *window = start->window();
    QWidget *w = start;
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

namespace {

// Moves through `fields` from `current`, skipping hidden and disabled ones, wrapping at the
// ends. False when `current` is not one of them (the key then belongs to someone else).
bool MoveInOrder(const QList<QWidget *> &fields, QWidget *current, int step)
{
    const qsizetype at = fields.indexOf(current);
    if (at < 0) return false;
    const qsizetype n = fields.size();
    for (qsizetype k = 1; k <= n; ++k) {
        QWidget *w = fields[((at + k * step) % n + n) % n];
        if (w && w->isVisible() && w->isEnabled()) {
            w->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true;
}

} // namespace

namespace {

// The radio group of a button: its button group, or else the buttons that exclude each other by
// sharing the parent; in the order they were made, which is the order the form lays them out.
QList<QAbstractButton *> radioGroupOf(QRadioButton *button)
{
    QList<QAbstractButton *> group;
    if (button->group()) {
        group = button->group()->buttons();
    } else if (button->autoExclusive() && button->parentWidget()) {
        const auto siblings = button->parentWidget()->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly);
        for (QRadioButton *b : siblings)
            if (b->autoExclusive() && !b->group()) group << b;
    }
    return group;
}

// Set while a choice moves the focus within a group, and while a field key (Enter, Up, Down)
// moves it, which walks a group button by button in the forms that list them as fields.
bool g_choosingInGroup = false;
bool g_fieldKeyMove = false;

// The widget that had the focus before the change now under way: the application tells the
// change only after the focus events, so at a FocusIn this still names the widget left.
QPointer<QWidget> &focusBefore()
{
    static QPointer<QWidget> widget;
    return widget;
}

void followFocusChanges()
{
    static bool following = false;
    if (following || !qApp) return;
    following = true;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget *, QWidget *now) { focusBefore() = now; });
}

// The focus that Tab or Shift+Tab brings into a radio group from another field lands on the
// group's chosen button, not on whichever end of the group the key came from: the field shows
// the choice, and Left and Right go on from it. False when the button is the right one.
bool enterAtChosenButton(QRadioButton *button, Qt::FocusReason reason)
{
    if (g_choosingInGroup || g_fieldKeyMove || button->isChecked()) return false;
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason) return false;
    const QList<QAbstractButton *> group = radioGroupOf(button);
    // A key moving within the group stays a move within it.
    if (group.contains(qobject_cast<QAbstractButton *>(focusBefore().data()))) return false;
    for (QAbstractButton *b : group) {
        if (b == button || !b->isChecked() || !b->isEnabled() || !b->isVisibleTo(button->window())) continue;
        b->setFocus(reason);
        return true;
    }
    return false;
}

} // namespace

bool ChooseInRadioGroup(QRadioButton *button, bool forward)
{
    if (!button) return false;
    const QList<QAbstractButton *> group = radioGroupOf(button);
    const qsizetype at = group.indexOf(button);
    const qsizetype n = group.size();
    if (at < 0 || n < 2) return false;
    for (qsizetype k = 1; k < n; ++k) {
        QAbstractButton *b = group[((at + (forward ? k : -k)) % n + n) % n];
        if (!b->isEnabled() || !b->isVisibleTo(button->window())) continue;
        g_choosingInGroup = true;
        b->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        g_choosingInGroup = false;
        // click() rather than setChecked(): the form hears the choice as it hears a mouse
        // click on it (its toggled and clicked handlers both run).
        if (!b->isChecked()) b->click();
        return true;
    }
    return false;
}

void RadioGroupKeys(QWidget *form)
{
    auto *keys = new TBiDirKeys(form);
    keys->enterMoves = false;
    keys->arrowsMove = false;
    for (QRadioButton *r : form->findChildren<QRadioButton *>()) keys->attach(r);
}

TBiDirKeys::TBiDirKeys(QObject *parent) : QObject(parent) {}

void TBiDirKeys::attach(QWidget *field)
{
    if (!field) return;
    field->installEventFilter(this);
    if (qobject_cast<QRadioButton *>(field)) followFocusChanges();
}

void TBiDirKeys::attachAll(QWidget *container)
{
    const auto widgets = container->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (w->parentWidget() && w->parentWidget()->focusProxy() == w) continue;   // inside a spin or combo box
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w)
            || qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w))
            attach(w);
    }
}

bool TBiDirKeys::move(QWidget *field, bool forward)
{
    g_fieldKeyMove = true;
    bool moved = true;
    if (FieldOrder) moved = MoveInOrder(FieldOrder(field), field, forward ? 1 : -1);
    else FocusNextControl(field, forward);
    g_fieldKeyMove = false;
    return moved;
}

bool TBiDirKeys::keyDown(QWidget *field, QKeyEvent *e)
{
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    if (auto *combo = qobject_cast<QComboBox *>(field); combo && combo->view() && combo->view()->isVisible())
        return false;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return enterMoves && move(field, true);
    case Qt::Key_Down:
        return arrowsMove && move(field, true);
    case Qt::Key_Up:
        return arrowsMove && move(field, false);
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Left and Right choose within a radio group (Up and Down stay the field keys); at
        // the ends of the group they go round. The key is consumed either way, so it never
        // wanders to a neighbouring control by its position on the screen.
        if (auto *radio = qobject_cast<QRadioButton *>(field)) {
            ChooseInRadioGroup(radio, e->key() == Qt::Key_Right);
            return true;
        }
        return false;
    case Qt::Key_Asterisk:
        if (starSetsToday && (e->modifiers() & Qt::KeypadModifier))
            if (auto *date = dynamic_cast<TodayField *>(field); date && date->SetToday()) return true;
        return false;
    default:
        return false;
    }
}

bool TBiDirKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (auto *radio = qobject_cast<QRadioButton *>(watched))
            enterAtChosenButton(radio, static_cast<QFocusEvent *>(event)->reason());
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto *field = qobject_cast<QWidget *>(watched);
    auto *e = static_cast<QKeyEvent *>(event);
    if (!field) return false;
    if (OnKey && OnKey(field, e)) return true;
    return keyDown(field, e);
}
