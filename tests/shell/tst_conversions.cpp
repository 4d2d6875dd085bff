#include "shell/appcontext.h"
#include "shell/conversions.h"
#include "shell/nametables.h"
#include "shell/settings.h"

#include <QtTest>

namespace {
Money units(qint64 u) { return Money::fromUnits(u); }
}

class TestConversions : public QObject {
    Q_OBJECT
private slots:
    void roundToForint_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<bool>("fits");
        QTest::newRow("0.49 down") << qint64(4900) << qint64(0) << true;
        QTest::newRow("0.4999 down") << qint64(4999) << qint64(0) << true;
        QTest::newRow("0.50 up") << qint64(5000) << qint64(10000) << true;
        QTest::newRow("12.49 down") << qint64(124900) << qint64(120000) << true;
        QTest::newRow("12.50 up") << qint64(125000) << qint64(130000) << true;
        QTest::newRow("-0.49 to zero") << qint64(-4900) << qint64(0) << true;
        QTest::newRow("-0.50 away") << qint64(-5000) << qint64(-10000) << true;
        QTest::newRow("-12.4999") << qint64(-124999) << qint64(-120000) << true;
        QTest::newRow("-12.50") << qint64(-125000) << qint64(-130000) << true;
        QTest::newRow("whole stays") << qint64(1000000) << qint64(1000000) << true;
        QTest::newRow("zero") << qint64(0) << qint64(0) << true;
        // The last whole forint of the range, and the amounts that would round beyond it.
        QTest::newRow("largest that fits") << qint64(9223372036854774999) << qint64(9223372036854770000) << true;
        QTest::newRow("largest amount") << std::numeric_limits<qint64>::max() << qint64(0) << false;
        QTest::newRow("half beyond the last forint") << qint64(9223372036854775000) << qint64(0) << false;
        QTest::newRow("smallest amount") << -std::numeric_limits<qint64>::max() << qint64(0) << false;
        QTest::newRow("smallest that fits") << qint64(-9223372036854774999) << qint64(-9223372036854770000) << true;
    }
    void roundToForint()
    {
        QFETCH(qint64, value);
        QFETCH(qint64, expected);
        QFETCH(bool, fits);
        bool ok = !fits;
        QCOMPARE(RoundToForint(units(value), &ok).units(), expected);
        QCOMPARE(ok, fits);
        QCOMPARE(RoundToForint(units(value)).units(), expected);
    }

    void formatAmount_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<bool>("withDecimals");
        QTest::addColumn<bool>("fourDecimals");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two decimals truncated") << qint64(12345678912) << true << false << "" << "1.234.567,89";
        QTest::newRow("four decimals") << qint64(12345678912) << true << true << "" << "1.234.567,8912";
        QTest::newRow("not rounded up") << qint64(99) << true << false << "" << "0,00";
        QTest::newRow("no decimals") << qint64(9990000) << false << false << "" << "999";
        QTest::newRow("negative grouped") << qint64(-10000000) << false << true << "" << "-1.000";
        QTest::newRow("negative half") << qint64(-5000) << true << false << "" << "-0,50";
        QTest::newRow("six digits") << qint64(1000000000) << false << false << "" << "100.000";
        QTest::newRow("suffix") << qint64(12500000) << true << false << " Ft" << "1.250,00 Ft";
        QTest::newRow("currency suffix") << qint64(-123456) << true << true << " EUR" << "-12,3456 EUR";
        QTest::newRow("largest negative") << std::numeric_limits<qint64>::min() << true << true << ""
                                          << "-922.337.203.685.477,5808";
    }
    void formatAmount()
    {
        QFETCH(qint64, value);
        QFETCH(bool, withDecimals);
        QFETCH(bool, fourDecimals);
        QFETCH(QString, suffix);
        QFETCH(QString, expected);
        AppContextScope scope;
        SetupData().DuplaTizedes = fourDecimals;
        QCOMPARE(FormatAmount(suffix, withDecimals, units(value)), expected);
    }

    void textToCurrency_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("dot thousands, comma decimal") << "1.234,56" << qint64(12345600);
        QTest::newRow("comma thousands, dot decimal") << "1,234.56" << qint64(12345600);
        QTest::newRow("letters dropped, minus") << "-12a3" << qint64(-1230000);
        QTest::newRow("minus at the end") << "250,5-" << qint64(-2505000);
        QTest::newRow("blanks and suffix") << " 1 234 567,5 Ft " << qint64(12345675000);
        QTest::newRow("repeated dots are grouping") << "1.000.000" << qint64(10000000000);
        QTest::newRow("repeated commas are grouping") << "2,500,000" << qint64(25000000000);
        QTest::newRow("grouped with decimals") << "-1.000.000,25" << qint64(-10000002500);
        QTest::newRow("fifth decimal rounds up") << "12,34565" << qint64(123457);
        QTest::newRow("fifth decimal rounds negative away") << "-0,00005" << qint64(-1);
        QTest::newRow("only fraction") << ",5" << qint64(5000);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("no digits") << "abc" << qint64(0);
        QTest::newRow("too large") << "99999999999999999999" << qint64(0);
    }
    void textToCurrency()
    {
        QFETCH(QString, text);
        QFETCH(qint64, expected);
        QCOMPARE(TextToCurrency(text).units(), expected);
    }

    void textToCurrencyReadsFormattedAmounts_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::newRow("million") << qint64(10000000000);
        QTest::newRow("negative with fraction") << qint64(-12345678900);
        QTest::newRow("small") << qint64(1200);
    }
    void textToCurrencyReadsFormattedAmounts()
    {
        QFETCH(qint64, value);
        for (bool withDecimals : {false, true}) {
            const Money shown = units(value);
            const QString text = FormatAmountWithDigits(QString(), withDecimals, shown, true);
            const Money expected = withDecimals ? shown : Money::fromInt(shown.wholePart());
            QCOMPARE(TextToCurrency(text), expected);
        }
    }

    void textToInteger_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("first 8 digits") << "123456789" << 12345678;
        QTest::newRow("minus inside") << "12-3" << -123;
        QTest::newRow("trimmed") << "  42 " << 42;
        QTest::newRow("letters") << "a1b2" << 12;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("no digits") << "-x" << 0;
    }
    void textToInteger()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(TextToInteger(text), expected);
    }

    void digitsToInteger_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("ok");
        QTest::newRow("mixed") << "12a3b" << 123 << true;
        QTest::newRow("no digits") << "abc" << 0 << true;
        QTest::newRow("only the first 20 characters") << "abcdefghijklmnopqrs12345" << 1 << true;
        QTest::newRow("beyond integer range") << "9999999999" << 0 << false;
        QTest::newRow("beyond 64 bits") << "12345678901234567890" << 0 << false;
    }
    void digitsToInteger()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QFETCH(bool, ok);
        bool gotOk = !ok;
        QCOMPARE(DigitsToInteger(text, &gotOk), expected);
        QCOMPARE(gotOk, ok);
    }

    void keepDigits()
    {
        QCOMPARE(KeepDigits(QStringLiteral(" 12a3b ")), QStringLiteral("123"));
        QVERIFY(IsAllDigits(QString()));
        QVERIFY(IsAllDigits(QStringLiteral("0123")));
        QVERIFY(!IsAllDigits(QStringLiteral("12 3")));
    }

    void textToFloat_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("comma") << "1,5" << 1.5;
        QTest::newRow("negative") << "-2.25" << -2.25;
        QTest::newRow("percent sign") << " 27 %" << 27.0;
        QTest::newRow("two points unreadable") << "1.234,5" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
    }
    void textToFloat()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        QCOMPARE(TextToFloat(text), expected);
    }

    void textToDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("yearLast");
        QTest::addColumn<QDate>("expected");
        const QDate march7(2005, 3, 7);
        QTest::newRow("dots") << "2005.03.07" << false << march7;
        QTest::newRow("dashes") << "2005-03-07" << false << march7;
        QTest::newRow("slashes, closing dot") << "2005/03/07." << false << march7;
        QTest::newRow("shown form with blanks") << "2005. 03. 07." << false << march7;
        QTest::newRow("year last") << "03.07.2005" << true << march7;
        QTest::newRow("one-digit month and day") << "2005.3.7" << false << QDate(2005, 1, 1);
        QTest::newRow("year only") << "2005" << false << QDate(2005, 1, 1);
        QTest::newRow("zero month and day") << "2005.00.00" << false << QDate(2005, 1, 1);
        QTest::newRow("short year") << "05.03.07" << false << QDate(1980, 3, 7);
        QTest::newRow("year below 1900") << "1850.06.15" << false << QDate(1900, 6, 15);
        QTest::newRow("impossible day") << "2005.02.30" << false << QDate(1980, 1, 1);
        QTest::newRow("leap day") << "2024.02.29" << false << QDate(2024, 2, 29);
        QTest::newRow("month 13") << "2005.13.01" << false << QDate(1980, 1, 1);
        QTest::newRow("empty") << "" << false << QDate(1980, 1, 1);
    }
    void textToDate()
    {
        QFETCH(QString, text);
        QFETCH(bool, yearLast);
        QFETCH(QDate, expected);
        QCOMPARE(TextToDate(text, yearLast), expected);
    }

    void daysInMonth_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("days");
        QTest::newRow("2000 leap") << 2000 << 2 << 29;
        QTest::newRow("1900 not leap") << 1900 << 2 << 28;
        QTest::newRow("2004 leap") << 2004 << 2 << 29;
        QTest::newRow("2005 February") << 2005 << 2 << 28;
        QTest::newRow("January") << 2005 << 1 << 31;
        QTest::newRow("April") << 2005 << 4 << 30;
        QTest::newRow("December") << 2005 << 12 << 31;
        QTest::newRow("month 13") << 2005 << 13 << 30;
    }
    void daysInMonth()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, days);
        QCOMPARE(DaysInMonth(year, month), days);
    }

    void dateTexts_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        const QDate d(2005, 3, 7);
        const QDateTime dt(d, QTime(9, 5, 3));
        QTest::newRow("digits") << DateToYyyymmdd(d) << "20050307";
        QTest::newRow("dotted") << DateToDottedText(d) << "2005.03.07.";
        QTest::newRow("sql") << DateToSqlText(d) << "03/07/2005";
        QTest::newRow("quoted sql") << DateToQuotedSql(d) << "'3/7/2005'";
        QTest::newRow("separator") << FormatDateWithSeparator(u'.', QStringLiteral("yyyy/ mm/ dd"), QDate(2004, 1, 31))
                                   << "2004. 01. 31.";
        QTest::newRow("separator dash, short parts")
            << FormatDateWithSeparator(u'-', QStringLiteral("yy/m/d"), d) << "05-3-7.";
        QTest::newRow("month name") << FormatDateWithSeparator(u'.', QStringLiteral("yyyy. mmmm d"), d)
                                    << "2005. Március 7.";
        QTest::newRow("date time with dot")
            << FormatDateTimeWithSeparators(u'.', u':', QStringLiteral("yyyy/mm/dd"), QStringLiteral("hh:nn:ss"), dt)
            << "2005.03.07. 09:05:03";
        QTest::newRow("date time with dash")
            << FormatDateTimeWithSeparators(u'-', u'.', QStringLiteral("yyyy/mm/dd"), QStringLiteral("hh:mm"), dt)
            << "2005-03-07 09.05";
    }
    void dateTexts()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    void wildcardToSqlLike_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first star only") << "AB*C*D?" << "AB%CD_";
        QTest::newRow("plain") << "Kft" << "Kft";
        QTest::newRow("typed percent is literal") << "50%*" << "50\\%%";
        QTest::newRow("typed underscore is literal") << "a_b?" << "a\\_b_";
        QTest::newRow("typed escape character") << "a\\b" << "a\\\\b";
    }
    void wildcardToSqlLike()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(WildcardToSqlLike(pattern), expected);
    }

    void textHelpers_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        QTest::newRow("before") << CopyBefore(QStringLiteral("kulcs=ertek=x"), u'=') << "kulcs";
        QTest::newRow("after") << CopyAfter(QStringLiteral("kulcs=ertek=x"), u'=') << "ertek=x";
        QTest::newRow("before missing") << CopyBefore(QStringLiteral("abc"), u'=') << "";
        QTest::newRow("after missing") << CopyAfter(QStringLiteral("abc"), u'=') << "";
        QTest::newRow("strip one slash") << StripTrailingBackslash(QStringLiteral(" /data/Dat001// ")) << "/data/Dat001/";
        QTest::newRow("strip backslash") << StripTrailingBackslash(QStringLiteral("C:\\Prog\\")) << "C:\\Prog";
        QTest::newRow("quotes doubled") << EscapeSqlQuotes(QStringLiteral("O'Neil 'Kft'")) << "O''Neil ''Kft''";
        QTest::newRow("pad zeros") << PadNumber(7, 3, u'0') << "007";
        QTest::newRow("pad longer number") << PadNumber(12345, 3, u'0') << "12345";
        QTest::newRow("base name") << ExtractFileBaseName(QStringLiteral("/a/b.c/file.tar.gz")) << "file";
        QTest::newRow("base name backslash") << ExtractFileBaseName(QStringLiteral("C:\\x\\Lista.lm")) << "Lista";
        QTest::newRow("hex byte") << ByteToHex(10) << "0A";
        QTest::newRow("bool text") << BoolToText(true) + BoolToText(false) << "10";
    }
    void textHelpers()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    void textToBool_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("one") << "1" << true;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("blank one") << " 1" << false;
        QTest::newRow("word") << "true" << false;
    }
    void textToBool()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(TextToBool(text), expected);
    }

    void hexTextToInteger()
    {
        QCOMPARE(HexTextToInteger(QStringLiteral(" ff ")), 255);
        QCOMPARE(HexTextToInteger(QStringLiteral("1A0")), 416);
        QCOMPARE(HexTextToInteger(QString()), 0);
    }

    void between_data()
    {
        QTest::addColumn<qint64>("b1");
        QTest::addColumn<qint64>("v");
        QTest::addColumn<qint64>("b2");
        QTest::addColumn<bool>("expected");
        QTest::newRow("inside") << qint64(0) << qint64(5) << qint64(10) << true;
        QTest::newRow("bounds reversed") << qint64(10) << qint64(5) << qint64(0) << true;
        QTest::newRow("on bound") << qint64(10) << qint64(10) << qint64(0) << true;
        QTest::newRow("below") << qint64(-1) << qint64(-2) << qint64(3) << false;
        QTest::newRow("above") << qint64(3) << qint64(4) << qint64(-1) << false;
    }
    void between()
    {
        QFETCH(qint64, b1);
        QFETCH(qint64, v);
        QFETCH(qint64, b2);
        QFETCH(bool, expected);
        QCOMPARE(IsAmountBetween(units(b1), units(v), units(b2)), expected);
    }

    void textBetweenUsesHungarianOrder()
    {
        // Plain character order puts "Á" after "B"; Hungarian order puts it between A and B.
        QVERIFY(IsTextBetween(QStringLiteral("A"), QStringLiteral("Ármin"), QStringLiteral("B")));
        QVERIFY(IsTextBetween(QStringLiteral("B"), QStringLiteral("Ármin"), QStringLiteral("A")));
        QVERIFY(!IsTextBetween(QStringLiteral("A"), QStringLiteral("Cecil"), QStringLiteral("B")));
    }

    void clampToRange()
    {
        QCOMPARE(ClampToRange(1980, 1970, 2199), 1980);
        QCOMPARE(ClampToRange(1980, 2300, 2199), 2199);
        QCOMPARE(ClampToRange(1980, 2005, 2199), 2005);
    }

    void charArrays()
    {
        char buf[6];
        std::memset(buf, 'x', sizeof buf);
        StringToCharArray(QStringLiteral("ABC"), buf, 5);
        QCOMPARE(QByteArray(buf, 6), QByteArray("ABC\0\0x", 6));   // zero-filled, nothing past count

        StringToCharArray(QStringLiteral("aőb"), buf, 2);            // "ő" takes two bytes
        QCOMPARE(QByteArray(buf, 2), QByteArray("a\0", 2));

        StringToCharArray(QStringLiteral("Kőbánya"), buf, 6);
        QCOMPARE(CharArrayToString(buf, 6), QStringLiteral("Kőbá"));

        const char withZero[4] = {'a', '\0', 'b', '\0'};
        QCOMPARE(CharArrayToString(withZero, 4).size(), 4);
    }

    void nameTables()
    {
        QCOMPARE(MonthName(1), QStringLiteral("Január"));
        QCOMPARE(MonthName(12), QStringLiteral("December"));
        QCOMPARE(MonthShortName(3), QStringLiteral("Márc."));
        QVERIFY(MonthName(13).isEmpty());
        QCOMPARE(JournalKindName(8), QStringLiteral("Kompenzáló"));
        QCOMPARE(AccountKindName(5), QStringLiteral("Fizetendő ÁFA"));
        QVERIFY(AccountKindName(9).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestConversions)
#include "tst_conversions.moc"
