/*
 * Checks the conversions between text and typed values, and the edit field built on them. The free
 * functions are tested from tables: text to date, text to value and back. The widget tests then
 * follow a value through its life: a setter fixes the type and the text, typing changes only the
 * text, and leaving the field or calling a getter converts the text into the value. A failed
 * conversion raises an event. Decimal commas, dates in year, month, day order and two configurable
 * boolean texts run through all of it.
 */
#include "controls/variantedit.h"

#include <QtTest>

#include "showactive.h"

class TestVariantEdit : public QObject {
    Q_OBJECT
private slots:
    void textToDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");      // invalid: cannot be composed
        // The day is cut to the length of its month, and 2004 is a leap year, hence the 29th.
        QTest::newRow("last day of February") << "2004.2.30" << QDate(2004, 2, 29);
        // A year of fewer than four digits is not completed from its digits: 04 gives 2000, the
        // same year as empty text.
        QTest::newRow("year needs four digits") << "04.05.06" << QDate(2000, 5, 6);
        QTest::newRow("month and day kept in range") << "2004/13/00" << QDate(2004, 12, 1);
        // Years are held between 1900 and 2199, while month and day stay as typed.
        QTest::newRow("year too early") << "1850.01.01" << QDate(1900, 1, 1);
        QTest::newRow("year too late") << "2350.06.15" << QDate(2199, 6, 15);
        QTest::newRow("missing parts") << "2004" << QDate(2004, 1, 1);
        QTest::newRow("blanks and dots") << "  2004. 05. 06. " << QDate(2004, 5, 6);
        QTest::newRow("empty") << "" << QDate(2000, 1, 1);
        QTest::newRow("huge day") << "2004.04.99999999999" << QDate(2004, 4, 30);
        // 29 February exists in 1896 but not in 1900, where the year limit moves it. The day is
        // not cut a second time, so there is no date.
        QTest::newRow("leap day moved to 1900") << "1896.02.29" << QDate();
    }
    void textToDate()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        const auto d = VariantTextToDate(text);
        // An invalid QDate in the table stands for an empty optional, so one column covers both
        // outcomes.
        QCOMPARE(d.has_value(), date.isValid());
        if (d) QCOMPARE(*d, date);
    }

    void dateToText()
    {
        QCOMPARE(VariantDateToText(QDate(2004, 5, 6)), QStringLiteral("2004.05.06."));
        QCOMPARE(VariantDateToText(QDate(1850, 5, 6)), QStringLiteral("1900.05.06."));
    }

    void textToValue_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("integer") << int(vtInteger) << " 42 " << true << QVariant(42);
        QTest::newRow("integer with letter") << int(vtInteger) << "12a" << false << QVariant(7);
        QTest::newRow("float comma") << int(vtFloat) << "12,5" << true << QVariant(12.5);
        QTest::newRow("float point") << int(vtFloat) << "12.5" << true << QVariant(12.5);
        // Comma and point are each accepted as the decimal sign, but not both in one number.
        QTest::newRow("float two separators") << int(vtFloat) << "1,2.5" << false << QVariant(7);
        QTest::newRow("float infinity") << int(vtFloat) << "inf" << false << QVariant(7);
        // Blanks around the text and the case of letters do not matter when it is compared with
        // the text for true.
        QTest::newRow("boolean true") << int(vtBoolean) << " be " << true << QVariant(true);
        // Text other than the one for true counts as false and is still a success, so a boolean
        // conversion does not fail here.
        QTest::newRow("boolean other") << int(vtBoolean) << "igen" << true << QVariant(false);
        QTest::newRow("date") << int(vtDateTime) << "2004.2.30" << true << QVariant(QDate(2004, 2, 29));
    }
    void textToValue()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QVariant, value);
        const QString texts[2] = {QStringLiteral("Ki"), QStringLiteral("Be")};
        // The rows that fail expect this 7 back, which proves that a failed conversion leaves the
        // target untouched.
        QVariant v = 7;
        QCOMPARE(VariantTextToValue(TVariantType(type), text, texts, &v), ok);
        QCOMPARE(v, value);
    }

    void valueToText()
    {
        const QString texts[2] = {QStringLiteral("Ki"), QStringLiteral("Be")};
        QCOMPARE(VariantValueToText(vtFloat, 12.5, texts), QStringLiteral("12,5"));
        QCOMPARE(VariantValueToText(vtFloat, 3.0, texts), QStringLiteral("3"));
        QCOMPARE(VariantValueToText(vtInteger, -17, texts), QStringLiteral("-17"));
        QCOMPARE(VariantValueToText(vtBoolean, true, texts), QStringLiteral("Be"));
        QCOMPARE(VariantValueToText(vtDateTime, QDate(2004, 5, 6), texts), QStringLiteral("2004.05.06."));
    }

    // ---- the widget ----

    void booleanField()
    {
        QWidget w;
        auto *e = new TVariantEdit(&w);
        auto *after = new QLineEdit(&w);
        e->SetBooleanText(0, QStringLiteral("Ki"));
        e->SetBooleanText(1, QStringLiteral("Be"));
        e->SetAsBoolean(false);
        QCOMPARE(e->text(), QStringLiteral("Ki"));
        QCOMPARE(e->Alignment(), Qt::AlignHCenter);
        QVERIFY(showActive(w));
        // Arriving by Tab selects the whole text, so the typed letters replace Ki instead of being
        // added to it.
        e->setFocus(Qt::TabFocusReason);
        QCOMPARE(e->selectedText(), QStringLiteral("Ki"));
        QTest::keyClicks(e, QStringLiteral("be"));
        // Leaving the field converts the text and writes it back in its configured form, be
        // becoming Be.
        QTest::keyClick(e, Qt::Key_Tab);
        QVERIFY(after->hasFocus());
        QCOMPARE(e->text(), QStringLiteral("Be"));
        QVERIFY(e->GetAsBoolean());
        e->selectAll();
        // The focus is elsewhere now, so no leaving can convert this text. The getter does it,
        // finds no match for Be, and rewrites the field as Ki.
        e->insert(QStringLiteral("akármi"));
        QVERIFY(!e->GetAsBoolean());
        QCOMPARE(e->text(), QStringLiteral("Ki"));
    }

    void badIntegerShowsThePreviousValue()
    {
        QWidget w;
        auto *e = new TVariantEdit(&w);
        auto *after = new QLineEdit(&w);
        int errors = 0;
        e->OnConversionError = [&] { ++errors; };
        e->SetAsInteger(100);
        QCOMPARE(e->Alignment(), Qt::AlignRight);
        QVERIFY(showActive(w));
        e->setFocus(Qt::TabFocusReason);
        // The typed text replaces the selected 100. It fails to convert when Tab leaves the field,
        // so the event fires once and the last good value returns.
        QTest::keyClicks(e, QStringLiteral("12a"));
        QTest::keyClick(e, Qt::Key_Tab);
        QVERIFY(after->hasFocus());
        QCOMPARE(errors, 1);
        QCOMPARE(e->text(), QStringLiteral("100"));
        QCOMPARE(e->GetAsInteger(), 100);
        e->setText(QStringLiteral("-250"));
        QCOMPARE(e->GetAsInteger(), -250);    // the getter takes typing not yet converted
        QCOMPARE(errors, 1);
    }

    void stringValueAsIntegerIsAConversionError()
    {
        TVariantEdit e;
        int errors = 0;
        e.OnConversionError = [&] { ++errors; };
        // The value here is a string, not an integer field with bad typing. Asking for it as an
        // integer yields 0 and reports the error.
        e.SetAsString(QStringLiteral("abc"));
        QCOMPARE(e.GetAsInteger(), 0);
        QCOMPARE(errors, 1);
    }

    void floatFieldAndThousands()
    {
        QWidget w;
        auto *e = new TVariantEdit(&w);
        auto *other = new QLineEdit(&w);
        // Setting a float fixes the type, so the later text is converted as a number with a
        // decimal comma.
        e->SetAsFloat(0);
        e->SetThousandSeparator(true);
        QVERIFY(showActive(w));
        e->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(e, QStringLiteral("1234567,89"));
        other->setFocus(Qt::TabFocusReason);
        QCOMPARE(e->Value().toDouble(), 1234567.89);
        QCOMPARE(e->text(), QStringLiteral("1234567,89"));
        // The display form groups the digits and cuts the fraction without rounding: 1234567,89
        // shows as 1 234 567, not 1 234 568. The editable text keeps its decimals and has no
        // grouping.
        QCOMPARE(e->DisplayText(), QStringLiteral("1 234 567"));
        e->SetAsFloat(-1234.5);
        QCOMPARE(e->DisplayText(), QStringLiteral("-1 234"));
    }

    void changeEventSeesTheValue()
    {
        TVariantEdit e;
        e.SetAsInteger(5);
        QList<QVariant> seen;
        // The event comes before the new text is converted. The field already reads 6, but the
        // value handed over is still 5.
        e.OnChange = [&](TVariantEdit *sender, QVariant &value) {
            QCOMPARE(sender, &e);
            seen << value;
        };
        e.setText(QStringLiteral("6"));
        QCOMPARE(seen, QList<QVariant>{QVariant(5)});
    }

    void limitsAndInitialType()
    {
        TVariantEdit e;
        // 255 is the upper limit, and the inherited maxLength must agree with the field's own.
        e.SetMaxLength(300);
        QCOMPARE(e.MaxLength(), 255);
        QCOMPARE(e.maxLength(), 255);
        e.SetMaxLength(4);
        e.setText(QStringLiteral("123456"));
        QCOMPARE(e.text(), QStringLiteral("1234"));
        // Choosing a type also resets the value to that type's starting point: 0 for an integer,
        // today for a date.
        e.SetInitialType(vtInteger);
        QCOMPARE(e.ValueType(), vtInteger);
        QCOMPARE(e.text(), QStringLiteral("0"));
        e.SetInitialType(vtDateTime);
        QCOMPARE(e.Value().toDate(), QDate::currentDate());
        e.SetCharCase(TVariantEdit::ecUpperCase);
        // Turns the date field back into an empty string field, so that letters can be typed. The
        // limit of 4 set above still leaves room for three.
        e.SetAsString(QString());
        e.setFocus();
        QTest::keyClicks(&e, QStringLiteral("huf"));
        QCOMPARE(e.text(), QStringLiteral("HUF"));
    }
};

QTEST_MAIN(TestVariantEdit)
#include "tst_variantedit.moc"
