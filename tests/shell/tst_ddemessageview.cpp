/*
 * Shows the log window, appends two lines, then checks that a refused close and a double click
 * have opposite effects on them.
 */
#include "shell/ui/ddemessageview.h"

#include <QPlainTextEdit>
#include <QtTest>

class TestDdeMessageView : public QObject {
    Q_OBJECT

private slots:
    // The log outlives its window: closing only minimises it; a double click clears it.
    void closeMinimisesDoubleClickClears()
    {
        TDDEMessageView view;
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.appendLine(QStringLiteral("Communication Opened on DDE port. [10:00:00]"));
        view.appendLine(QStringLiteral("Macro Requested : [OSTERLIN BIZONYLAT]"));
        QCOMPARE(view.lines().size(), 2);

        // close() returns false when the widget ignores the close event, so the window must still
        // count as visible while minimised.
        QVERIFY(!view.close());
        QVERIFY(view.isVisible());
        QVERIFY(view.isMinimized());
        QCOMPARE(view.lines().size(), 2);

        // The click goes to the viewport, the child that receives a text edit's mouse events.
        QTest::mouseDClick(view.MessageLines->viewport(), Qt::LeftButton);
        QCOMPARE(view.lines(), QStringList());
    }
};

QTEST_MAIN(TestDdeMessageView)
#include "tst_ddemessageview.moc"
