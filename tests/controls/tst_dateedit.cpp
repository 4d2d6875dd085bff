#include "controls/dateedit.h"
#include "platform/scriptedinteraction.h"

#include <QApplication>
#include <QClipboard>
#include <QtTest>

#include "showactive.h"

class TestDateEdit : public QObject {
    Q_OBJECT
private slots:
    void emptyDates()
    {
        DateEditLogic d;
        d.SetAsDate(QDate(1980, 1, 1));
        QCOMPARE(d.Text(), QStringLiteral("0000.00.00"));
        d.SetAsDate(QDate(2004, 5, 6));
        QCOMPARE(d.Text(), QStringLiteral("2004.05.06"));
        d.separator = u'-';
        QCOMPARE(d.Text(), QStringLiteral("2004-05-06"));
    }

    void enteringAnEmptyFieldOffersTheDefaultYear()
    {
        DateEditLogic d;
        d.SetDefaultYear(2004);
        d.SetAsDate(QDate(1980, 1, 1));
        bool changed = false;
        d.Enter(&changed);
        QVERIFY(changed);
        QCOMPARE(d.AsDate(), QDate(2004, 1, 1));
        QCOMPARE(d.DefaultCaret(), 0);

        // Only exactly 1980-01-01 is replaced: an earlier date stays and still shows empty.
        DateEditLogic early;
        early.SetMinDate(QDate(1900, 1, 1));
        early.SetAsDate(QDate(1975, 5, 5));
        early.Enter(&changed);
        QVERIFY(!changed);
        QCOMPARE(early.AsDate(), QDate(1975, 5, 5));
        QCOMPARE(early.Text(), QStringLiteral("0000.00.00"));
    }

    void defaultYear_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("expected");
        QTest::newRow("too early") << 1979 << QDate::currentDate().year();
        QTest::newRow("too late") << 2500 << 2199;
        QTest::newRow("kept") << 2004 << 2004;
        QTest::newRow("first") << 1980 << 1980;
    }
    void defaultYear()
    {
        QFETCH(int, year);
        QFETCH(int, expected);
        DateEditLogic d;
        d.SetDefaultYear(year);
        QCOMPARE(d.DefaultYear(), expected);
    }

    void bounds()
    {
        DateEditLogic d;
        QVERIFY(!d.SetAsDate(QDate(2199, 12, 31)));
        QVERIFY(d.SetAsDate(QDate(2250, 1, 1)));
        QCOMPARE(d.AsDate(), QDate(2199, 12, 31));
        d.SetMaxDate(QDate(2020, 12, 31));
        QCOMPARE(d.AsDate(), QDate(2020, 12, 31));
        QVERIFY(d.SetAsDate(QDate(2021, 1, 5)));
        QCOMPARE(d.AsDate(), QDate(2020, 12, 31));
        QVERIFY(d.SetAsDate(QDate(1970, 1, 1)));
        QCOMPARE(d.AsDate(), QDate(1980, 1, 1));
    }

    void validate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("pos");
        QTest::addColumn<QDate>("value");
        const QDate old(2010, 10, 10);
        QTest::newRow("good") << "2004.05.06" << true << 8 << QDate(2004, 5, 6);
        QTest::newRow("leap day") << "2024.02.29" << true << 8 << QDate(2024, 2, 29);
        QTest::newRow("no such day") << "2004.02.30" << false << 8 << old;
        QTest::newRow("not a leap year") << "2023.02.29" << false << 8 << old;
        QTest::newRow("month 13") << "2004.13.01" << false << 5 << old;
        QTest::newRow("month 0") << "2004.00.10" << false << 5 << old;
        QTest::newRow("day 32") << "2004.01.32" << false << 8 << old;
        QTest::newRow("year too late") << "2200.01.01" << false << 0 << old;
        QTest::newRow("empty") << "0000.00.00" << false << 0 << old;
        QTest::newRow("not a number") << "20a4.01.01" << false << 0 << old;
        QTest::newRow("short") << "2004.01" << false << 8 << old;
        QTest::newRow("1899 is clamped") << "1899.05.05" << true << 8 << QDate(1980, 1, 1);
    }
    void validate()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, pos);
        QFETCH(QDate, value);
        DateEditLogic d;
        d.SetAsDate(QDate(2010, 10, 10));
        int p = -1;
        QCOMPARE(d.Validate(text, &p), ok);
        QCOMPARE(p, pos);
        QCOMPARE(d.AsDate(), value);
    }

    void typing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("selection");
        QTest::addColumn<QString>("keys");     // '<' Backspace, '>' Delete
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("expectedCaret");
        QTest::newRow("whole date") << "0000.00.00" << 0 << 1 << "20040506" << "2004.05.06" << 10;
        QTest::newRow("month only") << "2004.05.06" << 5 << 1 << "11" << "2004.11.06" << 8;
        QTest::newRow("letters refused") << "2004.05.06" << 5 << 1 << "a/." << "2004.05.06" << 5;
        QTest::newRow("typing on a separator") << "2004.05.06" << 4 << 0 << "1" << "2004.15.06" << 6;
        QTest::newRow("full field refuses") << "2004.05.06" << 10 << 0 << "7" << "2004.05.06" << 10;
        QTest::newRow("backspace over separator") << "2004.05.06" << 5 << 0 << "<" << "2000.05.06" << 3;
        QTest::newRow("backspace at start") << "2004.05.06" << 0 << 0 << "<" << "2004.05.06" << 0;
        QTest::newRow("delete on separator") << "2004.05.06" << 7 << 0 << ">" << "2004.05.06" << 7;
        QTest::newRow("delete") << "2004.05.06" << 6 << 0 << ">" << "2004.00.06" << 6;
        QTest::newRow("selection emptied") << "2004.05.06" << 2 << 6 << "<" << "2000.00.06" << 2;
        // Month and day typed on the month; eight digits typed on the month or the day run past
        // the day's end and are laid out again from the year: the whole date replaced.
        QTest::newRow("month and day") << "2026.05.06" << 5 << 1 << "1103" << "2026.11.03" << 10;
        QTest::newRow("eight digits on the month") << "2026.05.06" << 5 << 1 << "20041103" << "2004.11.03" << 10;
        QTest::newRow("eight digits on the day") << "2026.05.06" << 8 << 1 << "20041103" << "2004.11.03" << 10;
        // Five digits: the year and the month's first digit, the rest empty (refused on leaving).
        QTest::newRow("five digits on the month") << "2026.05.06" << 5 << 1 << "20041" << "2004.10.00" << 6;
        QTest::newRow("a ninth digit refused") << "2026.05.06" << 5 << 1 << "200411035" << "2004.11.03" << 10;
        // A run that began in the year fills the field and stops there.
        QTest::newRow("run from the year") << "2026.05.06" << 2 << 1 << "0411031" << "2004.11.03" << 10;
    }
    void typing()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(int, selection);
        QFETCH(QString, keys);
        QFETCH(QString, expected);
        QFETCH(int, expectedCaret);
        DateEditLogic d;
        EditState st{text, caret, selection};
        for (QChar c : keys) {
            if (c == u'<') d.Backspace(st);
            else if (c == u'>') d.Delete(st);
            else d.TypeChar(st, c);
        }
        QCOMPARE(st.text, expected);
        QCOMPARE(st.selStart, expectedCaret);
    }

    void paste_data()
    {
        QTest::addColumn<QString>("clip");
        QTest::addColumn<QString>("expected");   // empty: refused
        QTest::newRow("dotted") << "2004.05.06." << "2004.05.06";
        QTest::newRow("short parts") << " 2004-5-6 " << "2004.05.06";
        QTest::newRow("eight digits") << "20040506" << "2004.05.06";
        QTest::newRow("year last") << "5/6/2004" << "";
        QTest::newRow("text") << "tegnap" << "";
        QTest::newRow("too many digits") << "2004.05.066" << "";
    }
    void paste()
    {
        QFETCH(QString, clip);
        QFETCH(QString, expected);
        DateEditLogic d;
        EditState st{QStringLiteral("2010.10.10"), 0, 0};
        QCOMPARE(d.Paste(st, clip), !expected.isEmpty());
        QCOMPARE(st.text, expected.isEmpty() ? QStringLiteral("2010.10.10") : expected);
    }

    // ---- the widget ----

    void enteringSelectsTheDefaultPart()
    {
        QWidget w;
        auto *before = new QLineEdit(&w);
        auto *e = new TDateEdit(&w);
        e->SetDefaultYear(2004);
        e->SetAsDate(QDate(1980, 1, 1));
        QCOMPARE(e->text(), QStringLiteral("0000.00.00"));
        QVERIFY(showActive(w));
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(e->hasFocus());
        QCOMPARE(e->text(), QStringLiteral("2004.01.01"));
        QCOMPARE(e->AsDate(), QDate(2004, 1, 1));
        QCOMPARE(e->selectionStart(), 0);
        QCOMPARE(e->selectedText(), QStringLiteral("2"));
        before->setFocus();
        e->SetDefaultPos(dpDay);
        e->setFocus(Qt::TabFocusReason);
        QCOMPARE(e->selectionStart(), 8);
    }

    void typedDateTakenOnLeaving()
    {
        QWidget w;
        auto *e = new TDateEdit(&w);
        auto *after = new QLineEdit(&w);
        e->SetAsDate(QDate(2010, 10, 10));
        QVERIFY(showActive(w));
        e->setFocus();
        e->setCursorPosition(0);
        QTest::keyClicks(e, QStringLiteral("20040506"));
        QCOMPARE(e->text(), QStringLiteral("2004.05.06"));
        QCOMPARE(e->AsDate(), QDate(2010, 10, 10));       // not before leaving
        QTest::keyClick(e, Qt::Key_Tab);
        QVERIFY(after->hasFocus());
        QCOMPARE(e->AsDate(), QDate(2004, 5, 6));
    }

    void impossibleDateKeepsFocusAndValue()
    {
        mv::ScriptedInteraction seam;
        QWidget w;
        auto *e = new TDateEdit(&w);
        auto *after = new QLineEdit(&w);
        e->DateErrorTitle = QStringLiteral("Hibaüzenet");
        e->DateErrorMessage = QStringLiteral("Hibás dátumot adott meg!");
        e->SetAsDate(QDate(2010, 10, 10));
        QVERIFY(showActive(w));
        e->setFocus();
        e->setCursorPosition(0);
        QTest::keyClicks(e, QStringLiteral("20040230"));
        QTest::keyClick(e, Qt::Key_Tab);
        QCoreApplication::processEvents();
        QVERIFY(e->hasFocus());
        QVERIFY(!after->hasFocus());
        QCOMPARE(e->selectionStart(), 8);
        QCOMPARE(e->AsDate(), QDate(2010, 10, 10));
        QCOMPARE(e->text(), QStringLiteral("2004.02.30"));   // the typing stays for correcting
        QCOMPARE(seam.messages.size(), 1);
        QCOMPARE(seam.messages[0].caption, QStringLiteral("Hibaüzenet"));
        QCOMPARE(seam.messages[0].text, QStringLiteral("Hibás dátumot adott meg!"));
        QCOMPARE(seam.messages[0].icon, mv::MsgIcon::Error);
    }

    void invalidHandlerReplacesTheBoxAndCommitReports()
    {
        mv::ScriptedInteraction seam;
        QWidget w;
        auto *e = new TDateEdit(&w);
        int invalid = 0;
        e->OnDateInvalid = [&] { ++invalid; };
        e->SetAsDate(QDate(2010, 10, 10));
        QVERIFY(showActive(w));
        e->setFocus();
        e->setCursorPosition(5);
        QTest::keyClicks(e, QStringLiteral("13"));
        QVERIFY(!e->CommitEdit());
        QCOMPARE(invalid, 1);
        QCOMPARE(seam.messages.size(), 0);
        QCOMPARE(e->selectionStart(), 5);
        e->setCursorPosition(5);
        QTest::keyClicks(e, QStringLiteral("12"));
        QVERIFY(e->CommitEdit());
        QCOMPARE(e->AsDate(), QDate(2010, 12, 10));
    }

    void clampedDateRaisesOutOfBounds()
    {
        QWidget w;
        auto *e = new TDateEdit(&w);
        e->SetMaxDate(QDate(2020, 12, 31));
        int outOfBounds = 0;
        e->OnDateOutOfBounds = [&] { ++outOfBounds; };
        e->SetAsDate(QDate(2021, 1, 5));
        QCOMPARE(e->AsDate(), QDate(2020, 12, 31));
        QCOMPARE(outOfBounds, 1);
        QVERIFY(showActive(w));
        e->setFocus();
        e->setCursorPosition(0);
        QTest::keyClicks(e, QStringLiteral("1899"));
        QVERIFY(e->CommitEdit());
        QCOMPARE(e->AsDate(), QDate(1980, 1, 1));
        QCOMPARE(e->text(), QStringLiteral("0000.00.00"));
        QCOMPARE(outOfBounds, 2);
    }

    void pasteGoesThroughThePattern()
    {
        mv::ScriptedInteraction seam;
        QWidget w;
        auto *e = new TDateEdit(&w);
        e->SetAsDate(QDate(2010, 10, 10));
        QVERIFY(showActive(w));
        e->setFocus();
        QGuiApplication::clipboard()->setText(QStringLiteral("2004-5-6"));
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(e->text(), QStringLiteral("2004.05.06"));
        QGuiApplication::clipboard()->setText(QStringLiteral("holnap"));
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(e->text(), QStringLiteral("2004.05.06"));
        // Refused aloud, naming the text, and the field kept what it had.
        QCOMPARE(seam.messages.size(), 1);
        QVERIFY2(seam.messages[0].text.contains(QStringLiteral("„holnap”")), qPrintable(seam.messages[0].text));
        QVERIFY(seam.messages[0].text.contains(QStringLiteral("nem dátum")));
        e->selectAll();
        QTest::keyClick(e, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(e->text(), QStringLiteral("0000.00.00"));
    }
};

QTEST_MAIN(TestDateEdit)
#include "tst_dateedit.moc"
