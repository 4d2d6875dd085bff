#pragma once
// Moving the focus between the fields of a form with the keyboard: Enter and Down go to the
// next field, Up to the previous one (the forms decide which of these keys they use).
#include <QList>

class QKeyEvent;
class QWidget;

// Moves the focus from `current` by `step` (+1 next, -1 previous) through `fields`, skipping
// fields that are hidden or disabled, wrapping around at the ends. False when `current` is not
// one of the fields (the key then belongs to someone else).
bool MoveFieldFocus(const QList<QWidget *> &fields, QWidget *current, int step);

// The step a key stands for: +1 for Down (and for Enter/Return when `enterMoves`), -1 for Up,
// 0 for any other key.
int FieldStepOfKey(const QKeyEvent *event, bool enterMoves);
