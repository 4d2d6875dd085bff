#include "controls/maskededit.h"
#include "shell/conversions.h"
#include "platform/scriptedinteraction.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QtTest>

Q_DECLARE_METATYPE(MaskedValueKind)

namespace {
const QString kAmount2 = QStringLiteral("999.999.999.999,99");

Money money(const char *text)
{
    Money m;
    if (!Money::parse(QString::fromLatin1(text), &m)) qFatal("bad money literal %s", text);
    return m;
}

// Keys of a typing script: '<' Backspace, '>' Delete, '~' the keypad minus, anything else typed.
void typeScript(const MaskedEditKeys &keys, EditState &st, const QString &script)
{
    for (QChar c : script) {
        if (c == u'<') {
            keys.keyPress(st, QChar(u'\b'));
        } else if (c == u'>') {
            keys.deleteKey(st);
        } else if (c == u'~') {
            if (!keys.keypadMinus(st)) keys.keyPress(st, QChar(u'-'));
        } else {
            keys.keyPress(st, c);
        }
    }
}
} // namespace

class TestMaskedEdit : public QObject {
    Q_OBJECT
private slots:
    void parseAmountText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("units");
        QTest::addColumn<int>("integer");
        QTest::newRow("grouped") << "1.234,5678" << qint64(12345678) << 1234;
        QTest::newRow("negative cut toward zero") << "-1.234,5678" << qint64(-12345678) << -1234;
        QTest::newRow("fifth decimal ignored") << "0,123456" << qint64(1234) << 0;
        QTest::newRow("two minus signs") << "--5" << qint64(50000) << 5;
        QTest::newRow("minus anywhere") << "12-,5" << qint64(-125000) << -12;
        QTest::newRow("letters skipped") << "a1b2" << qint64(120000) << 12;
        QTest::newRow("empty") << "" << qint64(0) << 0;
    }
    void parseAmountText()
    {
        QFETCH(QString, text);
        QFETCH(qint64, units);
        QFETCH(int, integer);
        QCOMPARE(ParseAmountText(text).units(), units);
        TMaskedEdit e;
        e.SetMask(kAmount2);
        e.setText(text);
        QCOMPARE(e.GetAsCurrency().units(), units);
        QCOMPARE(e.GetAsInteger(), integer);
    }
    void parseSaturatesInsteadOfWrapping()
    {
        const Money m = ParseAmountText(QStringLiteral("99999999999999999999999,99"));
        QVERIFY(m.units() > 0);
        QCOMPARE(m.units(), std::numeric_limits<int64_t>::max());
    }

    void formatByMask_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<Money>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << kAmount2 << Money() << "0,00";
        QTest::newRow("grouped") << kAmount2 << money("1234567.5") << "1.234.567,50";
        QTest::newRow("negative small") << kAmount2 << money("-123") << "-123,00";
        QTest::newRow("minus not before separator") << kAmount2 << money("-1234") << "-1.234,00";
        QTest::newRow("minus moves onto separator") << kAmount2 << money("-123456") << "-123.456,00";
        QTest::newRow("year") << "9999" << money("2024") << "2024";
        QTest::newRow("percent") << "99,99" << money("25") << "25,00";
        QTest::newRow("rounds half away") << "999,99" << money("1.005") << "1,01";
        QTest::newRow("four decimals") << "999.999.999.999,9999" << money("0.0001") << "0,0001";
        QTest::newRow("plus pattern") << "+999" << money("12") << "12";
        QTest::newRow("too wide keeps all digits") << "99,99" << money("123.45") << "123,45";
        QTest::newRow("too wide negative") << "99,99" << money("-123.45") << "-123,45";
        QTest::newRow("too wide grouped") << "999.999" << money("1234567") << "1234.567";
    }
    void formatByMask()
    {
        QFETCH(QString, mask);
        QFETCH(Money, value);
        QFETCH(QString, text);
        QCOMPARE(FormatAmountByMask(mask, value), text);
        // What is shown reads back as the same amount (to the pattern's decimals).
        QCOMPARE(ParseAmountText(text), value.rounded(CharsAfterComma(mask)));
    }

    void formatTextByMask()
    {
        QCOMPARE(FormatTextByMask(QStringLiteral("381") + QString(8, u' '), QStringLiteral("99999999")),
                 QStringLiteral("381     "));
        QCOMPARE(FormatTextByMask(QStringLiteral("12345678"), QStringLiteral("999-999")), QStringLiteral("123-456"));
        QCOMPARE(FormatTextByMask(QStringLiteral("ABCDEF"), QStringLiteral("xx;xx")), QStringLiteral("AB"));
        QCOMPARE(FormatTextByMask(QStringLiteral("1"), QStringLiteral("99-9")), QStringLiteral("1-"));
        QCOMPARE(TextAtPlaceholders(QStringLiteral("123-456"), QStringLiteral("999-999")), QStringLiteral("123456"));
    }

    void typing_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<MaskedValueKind>("kind");
        QTest::addColumn<bool>("minus");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("selection");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("expectedCaret");
        const auto C = MaskedValueKind::Currency;
        const auto I = MaskedValueKind::Integer;
        const auto S = MaskedValueKind::String;
        QTest::newRow("digits before the comma") << kAmount2 << C << false << "0,00" << 1 << 0 << "123" << "123,00" << 3;
        QTest::newRow("digit behind the comma") << kAmount2 << C << false << "12,00" << 3 << 0 << "5" << "12,50" << 4;
        QTest::newRow("fraction keeps its width") << kAmount2 << C << false << "12,50" << 5 << 0 << "7" << "12,50" << 5;
        QTest::newRow("thousands separator appears") << kAmount2 << C << false << "999,00" << 3 << 0 << "9" << "9.999,00" << 5;
        // A full field refuses a further digit: dropping the leading one would make another amount.
        QTest::newRow("full field refuses a digit") << kAmount2 << C << false << "123.456.789.012,00" << 15 << 0 << "5"
                                                    << "123.456.789.012,00" << 15;
        QTest::newRow("full field fraction") << kAmount2 << C << false << "123.456.789.012,00" << 16 << 0 << "7"
                                             << "123.456.789.012,70" << 17;
        QTest::newRow("backspace behind comma") << kAmount2 << C << false << "12,00" << 3 << 0 << "<" << "12,00" << 3;
        QTest::newRow("delete before comma") << kAmount2 << C << false << "12,00" << 2 << 0 << ">" << "12,00" << 2;
        QTest::newRow("backspace whole part") << kAmount2 << C << false << "1.234,00" << 5 << 0 << "<" << "123,00" << 3;
        QTest::newRow("backspace fraction") << kAmount2 << C << false << "12,50" << 4 << 0 << "<" << "12,00" << 3;
        QTest::newRow("backspace at start") << kAmount2 << C << false << "12,00" << 0 << 0 << "<" << "12,00" << 0;
        QTest::newRow("delete whole part") << kAmount2 << C << false << "123,00" << 0 << 0 << ">" << "23,00" << 0;
        QTest::newRow("delete fraction") << kAmount2 << C << false << "12,50" << 3 << 0 << ">" << "12,00" << 3;
        QTest::newRow("backspace selection") << kAmount2 << C << false << "1.234,00" << 0 << 3 << "<" << "34,00" << 0;
        QTest::newRow("comma jumps behind it") << kAmount2 << C << false << "123,00" << 0 << 0 << "," << "123,00" << 4;
        QTest::newRow("digit replaces selection") << kAmount2 << C << false << "1.234,00" << 0 << 8 << "7" << "7,00" << 1;
        QTest::newRow("letter swallowed") << kAmount2 << C << false << "12,00" << 2 << 0 << "a;x " << "12,00" << 2;
        QTest::newRow("minus toggles") << kAmount2 << C << true << "12,00" << 2 << 0 << "-" << "-12,00" << 3;
        QTest::newRow("minus toggles back") << kAmount2 << C << true << "-12,00" << 3 << 0 << "-" << "12,00" << 2;
        QTest::newRow("minus refused") << kAmount2 << C << false << "12,00" << 2 << 0 << "-~" << "12,00" << 2;
        QTest::newRow("keypad minus on zero") << kAmount2 << C << true << "0,00" << 0 << 0 << "~5" << "-5,00" << 2;
        // A minus over the whole amount selected starts a new one, as a digit over it does.
        QTest::newRow("minus over a selected amount") << kAmount2 << C << true << "18,00" << 0 << 5 << "-5" << "-5,00" << 2;
        QTest::newRow("minus over a selected negative") << kAmount2 << C << true << "-18,00" << 0 << 6 << "-5" << "-5,00" << 2;
        QTest::newRow("minus over a selected fraction") << kAmount2 << C << true << "0,94" << 0 << 4 << "-100,01" << "-100,01" << 7;
        QTest::newRow("plus pattern has no minus") << "+999" << I << true << "12" << 2 << 0 << "-" << "12" << 2;
        QTest::newRow("minus refused in a full field") << "9999" << I << true << "1234" << 2 << 0 << "-" << "1234" << 2;
        QTest::newRow("year backspace") << "9999" << I << false << "2024" << 4 << 0 << "<" << "202" << 3;
        QTest::newRow("year full refuses a digit") << "9999" << I << false << "2024" << 4 << 0 << "5" << "2024" << 4;
        QTest::newRow("account letter refused") << "99999999" << S << false << "12      " << 2 << 0 << "a" << "12      " << 2;
        QTest::newRow("account digits overwrite") << "99999999" << S << false << "        " << 0 << 0 << "381"
                                                  << "381     " << 3;
        QTest::newRow("account delete shifts left") << "99999999" << S << false << "38112345" << 2 << 0 << ">"
                                                    << "3812345 " << 2;
        QTest::newRow("account backspace") << "99999999" << S << false << "38112345" << 3 << 0 << "<" << "3812345 " << 2;
        QTest::newRow("code skips literal") << "999-999" << S << false << "123-456" << 3 << 0 << "7" << "123-756" << 5;
        QTest::newRow("literal never moves") << "999-999" << S << false << "123-456" << 4 << 0 << "<" << "12 -456" << 2;
        QTest::newRow("selection blanked") << "999-999" << S << false << "123-456" << 1 << 5 << "9" << "19 -  6" << 2;
        QTest::newRow("letters position") << "AA99" << S << false << "    " << 0 << 0 << "1xY2" << "xY2 " << 3;
    }
    void typing()
    {
        QFETCH(QString, mask);
        QFETCH(MaskedValueKind, kind);
        QFETCH(bool, minus);
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(int, selection);
        QFETCH(QString, keys);
        QFETCH(QString, expected);
        QFETCH(int, expectedCaret);
        MaskedEditKeys k;
        k.mask = mask;
        k.valueKind = kind;
        k.negativeEnable = minus;
        EditState st{text, caret, selection};
        typeScript(k, st, keys);
        QCOMPARE(st.text, expected);
        QCOMPARE(st.selStart, expectedCaret);
        QCOMPARE(st.selLength, 0);
    }

    void plainModeLeavesKeysToTheEdit()
    {
        MaskedEditKeys k;
        k.mask = kAmount2;           // a pattern, but no value given yet
        EditState st{QStringLiteral("abc"), 3, 0};
        QVERIFY(!k.keyPress(st, QChar(u'x')));
        QVERIFY(!k.deleteKey(st));
        k.valueKind = MaskedValueKind::Integer;
        QVERIFY(!k.deleteKey(st));   // an integer field deletes plainly
        k.valueKind = MaskedValueKind::Currency;
        k.readOnly = true;
        QVERIFY(!k.keyPress(st, QChar(u'5')));
        QCOMPARE(st.text, QStringLiteral("abc"));
    }

    void keyPressHookSeesAndChangesKeys()
    {
        MaskedEditKeys k;
        k.mask = kAmount2;
        k.valueKind = MaskedValueKind::Currency;
        EditState st{QStringLiteral("0,00"), 1, 0};
        QString seen;
        auto hook = [&](QChar &c) {
            seen += c;
            if (c == u'x') c = u'7';
            if (c == u'y') c = QChar();
        };
        k.keyPress(st, u'-', hook);     // no minus allowed: dropped before the hook
        k.keyPress(st, u'x', hook);
        k.keyPress(st, u'y', hook);
        QCOMPARE(seen, QStringLiteral("xy"));
        QCOMPARE(st.text, QStringLiteral("7,00"));
    }

    void paste_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<bool>("minus");
        QTest::addColumn<QString>("clip");
        QTest::addColumn<QString>("expected");   // empty: refused
        QTest::newRow("grouped amount") << kAmount2 << false << " 1.234.567,89 " << "1.234.567,89";
        QTest::newRow("blank groups") << kAmount2 << false << "1 234 567,8" << "1.234.567,80";
        QTest::newRow("decimal point") << kAmount2 << false << "12.5" << "12,50";
        QTest::newRow("dot groups") << kAmount2 << false << "1.234" << "1.234,00";
        QTest::newRow("several commas") << kAmount2 << false << "1,234,567.89" << "";
        QTest::newRow("letters") << kAmount2 << false << "12 Ft" << "";
        QTest::newRow("negative") << kAmount2 << true << "-12,5" << "-12,50";
        QTest::newRow("negative refused") << kAmount2 << false << "-12,5" << "";
        QTest::newRow("more decimals than shown") << kAmount2 << false << "1,239" << "";
        QTest::newRow("too long") << kAmount2 << false << "1234567890123456" << "";
        // Twelve whole digits fill the field; a thirteenth is refused whole, not cut to twelve.
        QTest::newRow("twelve digits") << kAmount2 << false << "123456789012" << "123.456.789.012,00";
        QTest::newRow("thirteen digits") << kAmount2 << false << "1234567890123" << "";
        QTest::newRow("empty") << kAmount2 << false << "  " << "";
        const QString wide = QStringLiteral("9.999.999.999.999.999,9999");
        QTest::newRow("largest amount") << wide << true << "922337203685477,5807" << "922.337.203.685.477,5807";
        QTest::newRow("beyond the largest amount") << wide << true << "922337203685477,9999" << "";
    }
    void paste()
    {
        QFETCH(QString, mask);
        QFETCH(bool, minus);
        QFETCH(QString, clip);
        QFETCH(QString, expected);
        MaskedEditKeys k;
        k.mask = mask;
        k.negativeEnable = minus;
        k.valueKind = MaskedValueKind::Currency;
        EditState st{QStringLiteral("5,00"), 0, 0};
        bool refused = false;
        QVERIFY(k.paste(st, clip, &refused));
        QCOMPARE(refused, expected.isEmpty());
        QCOMPARE(st.text, expected.isEmpty() ? QStringLiteral("5,00") : expected);
    }

    // ---- the widget ----

    void widgetTypesAmountsLikeACalculator()
    {
        QWidget w;
        auto *before = new QLineEdit(&w);
        auto *e = new TMaskedEdit(&w);
        e->SetMask(kAmount2);
        e->SetAlignment(Qt::AlignRight);
        e->SetAsCurrency(Money());
        QCOMPARE(e->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(e->hasFocus());
        QCOMPARE(e->selectedText(), QStringLiteral("0,00"));     // entered by keyboard: all selected
        QCOMPARE(e->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        QTest::keyClicks(e, QStringLiteral("1234,5"));
        QCOMPARE(e->text(), QStringLiteral("1.234,50"));
        QCOMPARE(e->GetAsCurrency(), money("1234.5"));
        QTest::keyClick(e, Qt::Key_Backspace);                 // behind the 5: the fraction loses it
        QCOMPARE(e->text(), QStringLiteral("1.234,00"));
        QTest::keyClick(e, Qt::Key_Home);
        QTest::keyClick(e, Qt::Key_Delete);
        QCOMPARE(e->text(), QStringLiteral("234,00"));
        QTest::keyClick(e, Qt::Key_Minus, Qt::KeypadModifier); // no minus in this field
        QCOMPARE(e->text(), QStringLiteral("234,00"));
        e->clearFocus();
        QCOMPARE(e->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    }

    void widgetKeypadMinusReplacesTheZero()
    {
        QWidget w;
        auto *e = new TMaskedEdit(&w);
        e->SetMask(kAmount2);
        e->SetNegativeEnable(true);
        e->SetAsCurrency(Money());
        w.show();
        e->setFocus();
        e->setCursorPosition(0);
        QTest::keyClick(e, Qt::Key_Minus, Qt::KeypadModifier);
        QTest::keyClick(e, Qt::Key_5);
        QCOMPARE(e->text(), QStringLiteral("-5,00"));
        QCOMPARE(e->GetAsCurrency(), money("-5"));
    }

    // Fifteen digits typed into a twelve-digit amount: the first twelve stand, each digit more
    // is refused with a beep (never the leading ones dropped: 123456789012345 is not 456.789.012.345).
    void widgetRefusesADigitTooMany()
    {
        mv::ScriptedInteraction seam;
        QWidget w;
        auto *e = new TMaskedEdit(&w);
        e->SetMask(kAmount2);
        e->SetAsCurrency(Money());
        w.show();
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, QStringLiteral("123456789012345"));
        QCOMPARE(e->text(), QStringLiteral("123.456.789.012,00"));
        QCOMPARE(seam.beeps, 3);
    }

    // A decimal typed behind the last one the field keeps is no silent loss: 0,0001 typed into
    // a rate field of two decimals is refused with a message naming the field and the decimals
    // it keeps (the field shows 0,00, which the rate check would only call zero); a trailing 0
    // changes nothing and is taken quietly.
    void widgetRefusesADecimalTooMany_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("messages");
        QTest::newRow("a fourth decimal") << "0,0001" << "0,00" << 1;
        QTest::newRow("a third decimal") << "1,255" << "1,25" << 1;
        QTest::newRow("a trailing zero") << "1,500" << "1,50" << 0;
        QTest::newRow("two decimals") << "1,25" << "1,25" << 0;
    }
    void widgetRefusesADecimalTooMany()
    {
        QFETCH(QString, typed); QFETCH(QString, shown); QFETCH(int, messages);
        mv::ScriptedInteraction seam;
        QWidget w;
        auto *label = new QLabel(QStringLiteral("Árfolyam :"), &w);
        auto *e = new TMaskedEdit(&w);
        label->setBuddy(e);
        e->SetMask(kAmount2);
        e->SetAsCurrency(Money());
        w.show();
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, typed);
        QCOMPARE(e->text(), shown);
        QCOMPARE(seam.messages.size(), messages);
        QCOMPARE(seam.beeps, 0);
        if (messages) {
            const QString text = seam.messages[0].text;
            QVERIFY2(text.startsWith(QStringLiteral("Árfolyam")) && text.contains(QStringLiteral("több tizedesjegyet"))
                         && text.contains(QStringLiteral("(2)")),
                     qPrintable(text));
        }
    }

    void widgetPasteAndCutKeepTheShape()
    {
        mv::ScriptedInteraction seam;
        QWidget w;
        auto *e = new TMaskedEdit(&w);
        e->SetMask(kAmount2);
        e->SetAsCurrency(money("5"));
        w.show();
        e->setFocus();
        QGuiApplication::clipboard()->setText(QStringLiteral("1.234.567,89"));
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(e->text(), QStringLiteral("1.234.567,89"));
        QGuiApplication::clipboard()->setText(QStringLiteral("1,2,3"));
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(e->text(), QStringLiteral("1.234.567,89"));    // refused, with a message
        QCOMPARE(seam.messages.size(), 1);
        QVERIFY2(seam.messages[0].text.contains(QStringLiteral("„1,2,3”")), qPrintable(seam.messages[0].text));
        e->setSelection(0, 6);
        QTest::keyClick(e, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1.234."));
        QCOMPARE(e->text(), QStringLiteral("567,89"));
        QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);    // no undo into a broken shape
        QCOMPARE(e->text(), QStringLiteral("567,89"));
    }

    // What the program shows of an amount (FormatAmount, with or without decimals) reads back
    // as the same amount when it is typed or pasted into an amount field of any pattern:
    // "1.000" is a thousand, "1.000.000" a million.
    void shownAmountsReadBack_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<Money>("value");
        const QStringList masks{QStringLiteral("999.999.999.999,9999"), QStringLiteral("999.999.999.999,99"),
                                QStringLiteral("999.999.999,9999"), QStringLiteral("99.999.999.999,9999"),
                                QStringLiteral("99999999999999"), QStringLiteral("+99999")};
        const QList<Money> values{money("1000"), money("1000000"), money("1234567.5"), money("-1000"),
                                  money("999"), money("0.25"), money("12000.0001"), money("-0.5")};
        for (const QString &mask : masks) {
            const bool decimals = mask.contains(u',');
            const bool four = mask.endsWith(QStringLiteral("9999")) && decimals;
            const bool negatives = !mask.startsWith(u'+');
            for (const Money &v : values) {
                // Only what the field can hold: its decimals, its sign, its digits.
                const Money held = v.rounded(decimals ? (four ? 4 : 2) : 0);
                if (held != v || (v.isNegative() && !negatives) || FormatByMask(mask, v).size() > mask.size()) continue;
                const QString shown = FormatAmountWithDigits(QString(), decimals, v, four);
                QTest::addRow("%s %s", qPrintable(mask), qPrintable(shown)) << mask << shown << v;
            }
        }
    }

    void shownAmountsReadBack()
    {
        QFETCH(QString, mask);
        QFETCH(QString, shown);
        QFETCH(Money, value);
        mv::ScriptedInteraction seam;
        QWidget w;
        auto *e = new TMaskedEdit(&w);
        e->SetMask(mask);
        e->SetNegativeEnable(true);
        e->SetAsCurrency(Money());
        w.show();
        e->setFocus();

        e->selectAll();
        QTest::keyClicks(e, shown);
        QCOMPARE(e->GetAsCurrency(), value);

        e->SetAsCurrency(money("7"));
        e->selectAll();
        QGuiApplication::clipboard()->setText(shown);
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(seam.beeps, 0);
        QCOMPARE(e->GetAsCurrency(), value);
    }

    void widgetCodeField()
    {
        QWidget w;
        auto *e = new TMaskedEdit(&w);
        e->SetMask(QStringLiteral("99999999"));
        e->SetAsString(QStringLiteral("381"));
        QCOMPARE(e->text(), QStringLiteral("381     "));
        QCOMPARE(e->EditMode(), MaskedMode::Pattern);
        w.show();
        e->setFocus(Qt::MouseFocusReason);
        e->setCursorPosition(3);
        QTest::keyClicks(e, QStringLiteral("1a2"));
        QCOMPARE(e->GetAsString(), QStringLiteral("38112   "));
        e->setCursorPosition(0);
        QTest::keyClick(e, Qt::Key_Delete);
        QCOMPARE(e->text(), QStringLiteral("8112    "));
    }

    void widgetIntegerAndPlainFields()
    {
        QWidget w;
        auto *year = new TMaskedEdit(&w);
        year->SetMask(QStringLiteral("9999"));
        year->SetAsInteger(2024);
        QCOMPARE(year->text(), QStringLiteral("2024"));
        auto *plain = new TMaskedEdit(&w);
        plain->SetMask(kAmount2);      // never given a value: a plain edit
        w.show();
        plain->setFocus();
        QTest::keyClicks(plain, QStringLiteral("abc-1"));
        QCOMPARE(plain->text(), QStringLiteral("abc1"));       // a minus needs NegativeEnable even here
        year->setFocus();
        year->setCursorPosition(2);
        QTest::keyClick(year, Qt::Key_Delete);                 // plain deletion, no reformat
        QCOMPARE(year->text(), QStringLiteral("204"));
        QCOMPARE(year->GetAsInteger(), 204);
    }

    void formHooksSeeKeysFirst()
    {
        QWidget w;
        auto *e = new TMaskedEdit(&w);
        e->SetMask(kAmount2);
        e->SetAsCurrency(Money());
        int downs = 0;
        e->OnKeyDown = [&](int &key, Qt::KeyboardModifiers) {
            if (key == Qt::Key_Delete) { key = 0; ++downs; }
        };
        e->OnKeyPress = [](QChar &c) { if (c == u'+') c = QChar(); };
        w.show();
        e->setFocus();
        e->setCursorPosition(0);
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClick(e, Qt::Key_Plus);
        QCOMPARE(downs, 1);
        QCOMPARE(e->text(), QStringLiteral("0,00"));
    }
};

QTEST_MAIN(TestMaskedEdit)
#include "tst_maskededit.moc"
