#include "shell/ui/fieldnavigation.h"

#include <QKeyEvent>
#include <QWidget>

bool MoveFieldFocus(const QList<QWidget *> &fields, QWidget *current, int step)
{
    const qsizetype at = fields.indexOf(current);
    if (at < 0 || step == 0) return false;
    const qsizetype n = fields.size();
    for (qsizetype k = 1; k <= n; ++k) {
        QWidget *w = fields[((at + k * step) % n + n) % n];
        if (w->isVisible() && w->isEnabled()) {
            w->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true;
}

int FieldStepOfKey(const QKeyEvent *event, bool enterMoves)
{
    if (event->modifiers() & ~(Qt::KeypadModifier)) return 0;
    switch (event->key()) {
    case Qt::Key_Down: return 1;
    case Qt::Key_Up: return -1;
    case Qt::Key_Return:
    case Qt::Key_Enter: return enterMoves ? 1 : 0;
    default: return 0;
    }
}
