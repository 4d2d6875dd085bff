/*
 * Checks an edit field that passes each typed character through a filter, and whose Delete,
 * Backspace, arrow and first-click behaviour depends on a set of mode flags. The first two tests
 * call plain functions: the default filter, and the decision about the first click, which
 * remembers through a bool that it has already acted. The others drive the widget with simulated
 * keys, clicks and events. Where focus matters the window is shown and active before a key is
 * sent, since focus cannot move reliably otherwise.
 */
#include "controls/tolvarkeymaskededit.h"

#include <QApplication>
#include <QClipboard>
#include <QEnterEvent>
#include <QtTest>

#include "showactive.h"

// Lets the enum travel through the QVariant columns of the data table, which addColumn and QFETCH
// need.
Q_DECLARE_METATYPE(TolvarClickAction)

class TestTolvarKeyMaskedEdit : public QObject {
    Q_OBJECT
private slots:
    void defaultFilter()
    {
        QString passed;
        // A null QChar means the key is swallowed. Digits, the point and the control characters 27
        // and 8 come through; letters, comma, minus, blank and 13 do not.
        for (QChar c : QStringLiteral("12a,3-4 .x\x1b"))
            if (!TolvarDefaultKeyFilter(c).isNull()) passed += c;
        QCOMPARE(passed, QStringLiteral("1234.\x1b"));
        QVERIFY(!TolvarDefaultKeyFilter(QChar(8)).isNull());
        QVERIFY(TolvarDefaultKeyFilter(QChar(13)).isNull());
    }

    void firstClick_data()
    {
        QTest::addColumn<int>("modes");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<TolvarClickAction>("action");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<TolvarClickAction>("next");   // the plain click that follows
        const int all = tkmeomSelectAllMouseFocus, end = tkmeomJumpEndMouseFocus;
        const auto none = TolvarClickAction::None;
        // With both flags set, selecting everything takes precedence over jumping to the end.
        QTest::newRow("select all wins") << (all | end) << false << TolvarClickAction::SelectAll << true << none;
        QTest::newRow("jump to end") << end << false << TolvarClickAction::JumpEnd << true << none;
        QTest::newRow("no mode") << 0 << false << none << true << none;
        // A click that finds text already selected does nothing and leaves the flag false, so the
        // plain click after it still selects all.
        QTest::newRow("end of a drag") << all << true << none << false << TolvarClickAction::SelectAll;
    }
    void firstClick()
    {
        QFETCH(int, modes);
        QFETCH(bool, selected);
        QFETCH(TolvarClickAction, action);
        QFETCH(bool, handled);
        QFETCH(TolvarClickAction, next);
        // The same flag goes into both calls. Once the first has set it, the second must return
        // None.
        bool done = false;
        const auto m = TTolvarKeyMaskedEditOperationalModes::fromInt(modes);
        QCOMPARE(TolvarFirstClick(m, selected, &done), action);
        QCOMPARE(done, handled);
        QCOMPARE(TolvarFirstClick(m, false, &done), next);
    }

    // ---- the widget ----

    void typingIsFiltered()
    {
        QWidget w;
        auto *e = new TTolvarKeyMaskedEdit(&w);
        QVERIFY(showActive(w));
        e->setFocus();
        QTest::keyClicks(e, QStringLiteral("12a,3-4"));
        QCOMPARE(e->text(), QStringLiteral("1234"));
        e->clear();
        QTest::keyClicks(e, QStringLiteral("3.5"));
        QCOMPARE(e->text(), QStringLiteral("3.5"));
        QTest::keyClick(e, Qt::Key_Backspace);
        QCOMPARE(e->text(), QStringLiteral("3."));
        QGuiApplication::clipboard()->setText(QStringLiteral("x9"));
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);    // pasting is not filtered
        QCOMPARE(e->text(), QStringLiteral("3.x9"));
        // The text is now 3.x9, which is no whole number, and the result is -1.
        QCOMPARE(e->DefaultInteger(), -1);
    }

    void ownFilterReplacesTheDefault()
    {
        QWidget w;
        auto *e = new TTolvarKeyMaskedEdit(&w);
        // The key comes by reference, so the filter can change it as well as drop it. Typing
        // ab-1c8 gives A, B, nothing, 1, C, and then the 8 turned Backspace removes the C, leaving
        // AB1.
        e->OnKeyFilter = [](TTolvarKeyMaskedEdit *, QChar &key, Qt::KeyboardModifiers) {
            if (key.isLetter()) key = key.toUpper();
            else if (key == u'8') key = QChar(8);              // a Backspace of its own
            else if (!key.isDigit()) key = QChar();
        };
        QVERIFY(showActive(w));
        e->setFocus();
        QTest::keyClicks(e, QStringLiteral("ab-1c8"));
        QCOMPARE(e->text(), QStringLiteral("AB1"));
    }

    void emptyingModes()
    {
        QWidget w;
        auto *e = new TTolvarKeyMaskedEdit(&w);
        QVERIFY(showActive(w));
        e->setFocus();
        e->setText(QStringLiteral("1234"));
        // With the cursor after the 1, a plain Delete takes only the 2. Once the mode is set, the
        // same key empties the whole field.
        e->setCursorPosition(1);
        QTest::keyClick(e, Qt::Key_Delete);
        QCOMPARE(e->text(), QStringLiteral("134"));
        e->SetOperationalModes(tkmeomEmptyWithDelete);
        QTest::keyClick(e, Qt::Key_Delete);
        QCOMPARE(e->text(), QString());
        e->setText(QStringLiteral("1234"));
        QTest::keyClick(e, Qt::Key_Backspace);
        QCOMPARE(e->text(), QStringLiteral("123"));
        e->SetOperationalModes(tkmeomEmptyWithBackSpace);
        QTest::keyClick(e, Qt::Key_Backspace);
        QCOMPARE(e->text(), QString());
    }

    void upDownNavigation()
    {
        QWidget w;
        // Creation order makes the tab chain a, e, b, so Down from e must reach b and Up must
        // reach a.
        auto *a = new QLineEdit(&w);
        auto *e = new TTolvarKeyMaskedEdit(&w);
        auto *b = new QLineEdit(&w);
        QVERIFY(showActive(w));
        e->setFocus();
        QTest::keyClick(e, Qt::Key_Down);
        QVERIFY(e->hasFocus());                 // the mode is not set
        e->SetOperationalModes(tkmeomNavigateWithUpDownArrowKeys);
        QTest::keyClick(e, Qt::Key_Down);
        QVERIFY(b->hasFocus());
        e->setFocus();
        QTest::keyClick(e, Qt::Key_Up);
        QVERIFY(a->hasFocus());

        TTolvarKeyMaskedEdit alone;             // no parent: the keys act as in a plain edit
        alone.SetOperationalModes(tkmeomNavigateWithUpDownArrowKeys);
        alone.setText(QStringLiteral("12"));
        QVERIFY(showActive(alone));
        alone.setFocus();
        QTest::keyClick(&alone, Qt::Key_Down);
        QVERIFY(alone.hasFocus());
        QCOMPARE(alone.text(), QStringLiteral("12"));
    }

    void firstClickSelectsOnce()
    {
        QWidget w;
        auto *other = new QLineEdit(&w);
        auto *e = new TTolvarKeyMaskedEdit(&w);
        // No layout places the children, so both would otherwise sit in the top left corner.
        e->move(0, 40);
        e->setText(QStringLiteral("12345678"));
        e->SetOperationalModes(tkmeomSelectAllMouseFocus | tkmeomJumpEndMouseFocus);
        QVERIFY(showActive(w));
        other->setFocus();
        // The click lands near the left edge, far from the end of the text, so an ordinary click
        // would put the cursor near the start.
        QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(5, e->height() / 2));
        QCOMPARE(e->selectedText(), QStringLiteral("12345678"));
        QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(5, e->height() / 2));
        QVERIFY(!e->hasSelectedText());         // only the first click after entry
        // Losing focus arms the first click again.
        other->setFocus();
        e->SetOperationalModes(tkmeomJumpEndMouseFocus);
        QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(5, e->height() / 2));
        QCOMPARE(e->cursorPosition(), 8);
    }

    void mouseEnterAndLeave()
    {
        TTolvarKeyMaskedEdit e;
        QStringList seen;
        // A failed QCOMPARE returns from the lambda only, but then "enter" is not added and the
        // final comparison fails too.
        e.OnMouseEnter = [&](TTolvarKeyMaskedEdit *s) { QCOMPARE(s, &e); seen << QStringLiteral("enter"); };
        e.OnMouseLeave = [&](TTolvarKeyMaskedEdit *) { seen << QStringLiteral("leave"); };
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(&e, &enter);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&e, &leave);
        QCOMPARE(seen, (QStringList{QStringLiteral("enter"), QStringLiteral("leave")}));
    }
};

QTEST_MAIN(TestTolvarKeyMaskedEdit)
#include "tst_tolvarkeymaskededit.moc"
