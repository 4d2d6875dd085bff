/*
 * Drives real key clicks and focus changes through small forms to pin down how TBiDirKeys moves
 * between fields and how TEditColorizer paints them. Each test builds its own form, attaches the
 * helper to the fields and shows the form active before it touches the focus, since hasFocus()
 * holds only in an active window. The results are then read back from the widgets: who has the
 * focus, what is selected, which date or background colour they hold.
 */
#include "shell/ui/fieldnavigation.h"
#include "controls/dateedit.h"
#include "controls/editcolors.h"
#include "controls/maskededit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "showactive.h"

class TestBiDirKeys : public QObject {
    Q_OBJECT
private slots:
    void enterAndArrowsMoveBetweenFields()
    {
        // Qt's tab order follows the order of creation, so the chain is name, amount, disabled,
        // hidden, kind, flag. Moving a line here changes which field each key should reach.
        QWidget form;
        auto *name = new QLineEdit(&form);
        auto *amount = new TMaskedEdit(&form);
        amount->SetMask(QStringLiteral("999.999,99"));
        amount->SetAsCurrency(Money());
        auto *disabled = new QLineEdit(&form);
        disabled->setEnabled(false);
        auto *hidden = new QLineEdit(&form);
        hidden->hide();
        auto *kind = new QComboBox(&form);
        kind->addItems({QStringLiteral("Egyéb"), QStringLiteral("Vevő")});
        auto *flag = new QCheckBox(&form);
        TBiDirKeys keys;
        keys.attachAll(&form);
        QVERIFY(showActive(form));
        name->setFocus();
        QTest::keyClick(name, Qt::Key_Return);
        QVERIFY(amount->hasFocus());
        QCOMPARE(amount->selectedText(), QStringLiteral("0,00"));   // entered as by Tab
        // The keypad's Enter is a different key code from Return, so it is tried separately.
        QTest::keyClick(amount, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(kind->hasFocus());                                  // past the disabled and hidden ones
        QTest::keyClick(kind, Qt::Key_Down);
        QVERIFY(flag->hasFocus());
        QCOMPARE(kind->currentIndex(), 0);                          // Down moved on, not to the next item
        QTest::keyClick(flag, Qt::Key_Up);
        QVERIFY(kind->hasFocus());
        // Backwards the disabled and hidden fields are skipped too: from kind straight to amount.
        QTest::keyClick(kind, Qt::Key_Up);
        QVERIFY(amount->hasFocus());
        QTest::keyClick(amount, Qt::Key_Down, Qt::ControlModifier); // left to the field
        QVERIFY(amount->hasFocus());
    }

    void formKeysComeFirst()
    {
        QWidget form;
        auto *code = new QLineEdit(&form);
        auto *next = new QLineEdit(&form);
        TBiDirKeys keys;
        QStringList asked;
        // The form's handler is asked before the navigation and its result decides: true for F2
        // ends the key there, false for Return lets it go on to move the focus. Other keys are
        // turned down without being noted.
        keys.OnKey = [&](QWidget *field, QKeyEvent *e) {
            if (e->key() != Qt::Key_F2 && e->key() != Qt::Key_Return) return false;
            asked << field->objectName();
            return e->key() == Qt::Key_F2;
        };
        code->setObjectName(QStringLiteral("code"));
        // Only code is attached; next is still reached, so a target needs no attaching of its own.
        keys.attach(code);
        QVERIFY(showActive(form));
        code->setFocus();
        QTest::keyClick(code, Qt::Key_F2);
        QVERIFY(code->hasFocus());
        QTest::keyClick(code, Qt::Key_Return);
        QVERIFY(next->hasFocus());
        // One entry for each click: the handler hears a key once, although keyClick sends both a
        // press and a release.
        QCOMPARE(asked, (QStringList{QStringLiteral("code"), QStringLiteral("code")}));
    }

    void starPutsTodayIntoADateField()
    {
        QWidget form;
        auto *date = new TDateEdit(&form);
        // A fixed past date, so an untouched field and one set to today cannot be confused.
        date->SetAsDate(QDate(2004, 5, 6));
        TBiDirKeys keys;
        keys.attach(date);
        QVERIFY(showActive(form));
        date->setFocus();
        QTest::keyClick(date, Qt::Key_Asterisk, Qt::KeypadModifier);
        QCOMPARE(date->AsDate(), QDate(2004, 5, 6));               // only when the form asks for it
        // Switched on after attach and still obeyed, so the flag is read when the key arrives, not
        // when the field is attached.
        keys.starSetsToday = true;
        QTest::keyClick(date, Qt::Key_Asterisk, Qt::KeypadModifier);
        QCOMPARE(date->AsDate(), QDate::currentDate());
        QVERIFY(date->hasFocus());
    }

    void editColours()
    {
        QCOMPARE(FocusEditColor(), QColor(166, 202, 240));
        QWidget form;
        auto *required = new QLineEdit(&form);
        auto *optional = new TDateEdit(&form);
        auto *button = new QPushButton(&form);
        // Taken before the call, to show that SetEditColor leaves a widget that is not an edit
        // field as it was.
        const QColor buttonBase = button->palette().color(QPalette::Base);
        SetEditColor(button, Qt::red);
        QCOMPARE(button->palette().color(QPalette::Base), buttonBase);
        TEditColorizer colours;
        colours.attach(required, true);
        colours.attach(optional, false);
        // The required colour is there from attach on, before the form is shown or focused.
        QCOMPARE(required->palette().color(QPalette::Base), InfoEditColor());
        QVERIFY(showActive(form));
        required->setFocus();
        QCOMPARE(required->palette().color(QPalette::Base), FocusEditColor());
        // One move checks both sides: the field left goes back to its own colour and the one
        // entered takes the focus colour. The way back below shows that an optional field returns
        // to the window colour instead.
        optional->setFocus();
        QCOMPARE(required->palette().color(QPalette::Base), InfoEditColor());
        QCOMPARE(optional->palette().color(QPalette::Base), FocusEditColor());
        required->setFocus();
        QCOMPARE(optional->palette().color(QPalette::Base), WindowEditColor());
    }
};

QTEST_MAIN(TestBiDirKeys)
#include "tst_bidirkeys.moc"
