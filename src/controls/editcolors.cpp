#include "controls/editcolors.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPalette>
#include <QVariant>

namespace {
const char *const kRequiredProperty = "mvRequiredField";
}

QColor FocusEditColor()
{
    return QColor(166, 202, 240);
}

QColor InfoEditColor()
{
    return QApplication::palette().color(QPalette::ToolTipBase);
}

QColor WindowEditColor()
{
    return QApplication::palette().color(QPalette::Base);
}

void SetEditColor(QWidget *control, const QColor &color)
{
    auto *edit = qobject_cast<QLineEdit *>(control);
    if (!edit) return;
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base, color);
    edit->setPalette(pal);
}

TEditColorizer::TEditColorizer(QObject *parent) : QObject(parent) {}

void TEditColorizer::attach(QWidget *field, bool required)
{
    if (!field) return;
    field->setProperty(kRequiredProperty, required);
    SetEditColor(field, field->hasFocus() ? FocusEditColor() : required ? InfoEditColor() : WindowEditColor());
    field->installEventFilter(this);
}

bool TEditColorizer::eventFilter(QObject *watched, QEvent *event)
{
    auto *field = qobject_cast<QWidget *>(watched);
    if (!field) return false;
    if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut) return false;
    const auto reason = static_cast<QFocusEvent *>(event)->reason();
    // A window switch or a pop-up does not leave the field.
    if (event->type() == QEvent::FocusOut && (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason))
        return false;
    if (event->type() == QEvent::FocusIn) {
        SetEditColor(field, FocusEditColor());
    } else {
        SetEditColor(field, field->property(kRequiredProperty).toBool() ? InfoEditColor() : WindowEditColor());
    }
    return false;
}
