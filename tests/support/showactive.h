#pragma once
// Shows a widget and waits until it is the active window, so key events reach it.
#include <QWidget>
#include <QtTest>

inline bool showActive(QWidget &w)
{
    w.show();
    w.activateWindow();
    return QTest::qWaitForWindowActive(&w);
}
