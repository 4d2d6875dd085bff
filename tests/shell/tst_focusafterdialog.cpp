// A field the form leaves while a message box has the keyboard (a refusal showing its box and
// then putting the focus where the fault is) is told it was left once the form has the keyboard
// back, before the field the focus went to hears of it: its leave runs as when the form had the
// keyboard all along. Only a window manager takes the keyboard from the form for the box, so
// the test runs under one.
#include "modaldialog.h"
#include "okmessage.h"
#include "screenwatch.h"
#include "shell/ui/guiapplication.h"
#include "shell/ui/guiinteraction.h"
#include "shell/ui/usermessagebox.h"
#include "showactive.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

namespace {

// The focus changes of the fields it watches: "a left", "b entered", or "a lost the window" when
// another window took the keyboard.
struct FocusLog : QObject {
    QStringList seen;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::FocusIn && e->type() != QEvent::FocusOut) return false;
        const bool window = static_cast<QFocusEvent *>(e)->reason() == Qt::ActiveWindowFocusReason;
        const QString name = o->objectName();
        if (e->type() == QEvent::FocusIn) seen << name + QStringLiteral(" entered");
        else seen << name + (window ? QStringLiteral(" lost the window") : QStringLiteral(" left"));
        return false;
    }
};

} // namespace

class TestFocusAfterDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!underWindowManager()) QSKIP("only a window manager takes the keyboard for a message box (the _openbox run)");
    }

    // The box answered by Enter pressed by hand; `moveTo` is where the form puts the focus after
    // it (empty: the focus stays in the field).
    void fieldLeftWhileABoxHadTheKeyboard_data()
    {
        QTest::addColumn<QString>("moveTo");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("focus moved") << "b" << QStringList{"a lost the window", "a left", "b entered"};
        QTest::newRow("focus kept") << "" << QStringList{"a lost the window", "a entered"};
    }
    void fieldLeftWhileABoxHadTheKeyboard()
    {
        QFETCH(QString, moveTo); QFETCH(QStringList, expected);
        mv::GuiInteraction gui;
        QWidget w;
        auto *a = new QLineEdit(&w);
        auto *b = new QLineEdit(&w);
        a->setObjectName(QStringLiteral("a"));
        b->setObjectName(QStringLiteral("b"));
        b->move(0, 40);
        QVERIFY(showActive(w));
        a->setFocus();
        QTRY_VERIFY(a->hasFocus());
        FocusLog log;
        a->installEventFilter(&log);
        b->installEventFilter(&log);

        ModalAnswer answer = answerModal<TUserMessageBox>(
            [](TUserMessageBox *box) {
                QTRY_VERIFY_WITH_TIMEOUT(box->isActiveWindow(), 60000);
                QVERIFY(pressKeyAsUser(Qt::Key_Return, "Return"));
                QTRY_VERIFY_WITH_TIMEOUT(!box->isVisible(), 60000);
            },
            60000);
        QTimer::singleShot(0, &w, [&] {
            showOkMessage(QStringLiteral("Hibaüzenet"), QStringLiteral("A mező hibás!"), mv::MsgIcon::Error);
            if (!moveTo.isEmpty()) w.findChild<QLineEdit *>(moveTo)->setFocus(Qt::OtherFocusReason);
        });
        QTRY_VERIFY_WITH_TIMEOUT(answer.seen(), 60000);
        QWidget *focus = moveTo.isEmpty() ? a : b;
        QTRY_VERIFY_WITH_TIMEOUT(focus->hasFocus(), 60000);
        QCOMPARE(log.seen, expected);
    }
};

// The program's own application object: the focus changes pass through it as in the program.
int main(int argc, char **argv)
{
    GuiApplication app(argc, argv);
    TestFocusAfterDialog test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_focusafterdialog.moc"
