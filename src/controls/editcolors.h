#pragma once
// Colours of data-entry fields: the field that holds the focus is painted light blue; a left
// field returns to the information colour (required fields) or the window colour.
#include <QColor>
#include <QObject>

class QWidget;

QColor FocusEditColor();    // red 166, green 202, blue 240
QColor InfoEditColor();     // the tooltip background of the desktop
QColor WindowEditColor();   // the ordinary edit background

// Sets the background of an edit (any of the program's one-line edits); other controls are left
// unchanged.
void SetEditColor(QWidget *control, const QColor &color);

// Paints a field in the focus colour while it has the focus and in the info or window colour
// afterwards.
class TEditColorizer : public QObject {
    Q_OBJECT
public:
    explicit TEditColorizer(QObject *parent = nullptr);
    // `required`: left in the info colour, else the window colour. The field starts in it.
    void attach(QWidget *field, bool required);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
