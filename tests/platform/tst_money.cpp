/*
 * Checks a fixed-point amount held as a qint64 count of ten-thousandths, so 1234,5 is 12345000
 * units. The data tables drive parsing, scaling by a fraction and rounding to fewer decimals, with
 * most of the weight on the ends of the range. The last test multiplies two amounts and prints the
 * result as text.
 */
#include "platform/money.h"
#include <QtTest>

class TestMoney : public QObject {
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("units");
        QTest::newRow("comma") << "1234,5" << true << qint64(12345000);
        QTest::newRow("dot negative") << "-0.0001" << true << qint64(-1);
        QTest::newRow("blanks") << " 1 000,25 " << true << qint64(10002500);
        // A fifth decimal has no unit to hold it, and the text is refused rather than rounded.
        QTest::newRow("five decimals") << "1,23456" << false << qint64(0);
        QTest::newRow("two separators") << "1,2.3" << false << qint64(0);
        QTest::newRow("letters") << "12a" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
        const qint64 max = std::numeric_limits<qint64>::max();
        QTest::newRow("largest") << "922337203685477,5807" << true << max;
        // The range is symmetric: the lowest amount is -max, so the row below ending in 5808 is
        // refused though a qint64 could hold it.
        QTest::newRow("smallest") << "-922337203685477,5807" << true << -max;
        QTest::newRow("one above largest") << "922337203685477,5808" << false << qint64(0);
        QTest::newRow("above largest, decimals") << "922337203685477,9999" << false << qint64(0);
        QTest::newRow("one below smallest") << "-922337203685477,5808" << false << qint64(0);
        // 922337203685478 times 10000 is 9223372036854780000, already past max before any
        // decimals.
        QTest::newRow("whole part too large") << "922337203685478" << false << qint64(0);
        QTest::newRow("int64 digits") << "9223372036854775807" << false << qint64(0);
    }
    void parse()
    {
        QFETCH(QString, text); QFETCH(bool, ok); QFETCH(qint64, units);
        Money m;
        QCOMPARE(Money::parse(text, &m), ok);
        // Units are compared only after a successful parse; the zeros in the refused rows are
        // fillers.
        if (ok) QCOMPARE(m.units(), units);
    }
    void mulDivRoundsHalfAwayFromZero_data()
    {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<qint64>("num");
        QTest::addColumn<qint64>("den");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("27% of 100 Ft") << qint64(1000000) << qint64(27) << qint64(100) << qint64(270000);
        // 5 * 1 / 10 is 0.5 and goes to 1; the next rows take -0.5 to -1 and 0.4 to 0.
        QTest::newRow("half up") << qint64(5) << qint64(1) << qint64(10) << qint64(1);
        QTest::newRow("half down negative") << qint64(-5) << qint64(1) << qint64(10) << qint64(-1);
        QTest::newRow("below half") << qint64(4) << qint64(1) << qint64(10) << qint64(0);
        // The product, 2.7e19, exceeds a qint64 while the quotient, 6.75e18, fits, so the
        // intermediate needs a wider range.
        QTest::newRow("huge no overflow") << qint64(9000000000000000000) << qint64(3) << qint64(4) << qint64(6750000000000000000);
    }
    void mulDivRoundsHalfAwayFromZero()
    {
        QFETCH(qint64, units); QFETCH(qint64, num); QFETCH(qint64, den); QFETCH(qint64, expected);
        QCOMPARE(Money::fromUnits(units).mulDiv(num, den).units(), expected);
    }
    void roundingAtTheEdgeOfTheRange_data()
    {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<qint64>("rounded");   // what rounded() gives
        const qint64 max = std::numeric_limits<qint64>::max();
        QTest::newRow("largest, four decimals") << max << 4 << true << max;
        // A forint is 10000 units and the remainder 5807 is over half, but rounding up would give
        // 9223372036854780000, past max. tryRounded() refuses; rounded() falls back to the
        // multiple nearer zero.
        QTest::newRow("largest to forints") << max << 0 << false << qint64(9223372036854770000);
        QTest::newRow("smallest to forints") << -max << 0 << false << qint64(-9223372036854770000);
        QTest::newRow("largest to three decimals") << max << 3 << false << qint64(9223372036854775800);
        // Fits although three decimals do not: the remainder 7 of 100 rounds down, while 7 of 10
        // would round up past max.
        QTest::newRow("largest to two decimals") << max << 2 << true << qint64(9223372036854775800);
        QTest::newRow("below half of the last forint") << qint64(9223372036854774999) << 0 << true
                                                      << qint64(9223372036854770000);
    }
    void roundingAtTheEdgeOfTheRange()
    {
        QFETCH(qint64, units); QFETCH(int, decimals); QFETCH(bool, fits); QFETCH(qint64, rounded);
        // 7 is a marker that shows a refused tryRounded() leaves its output untouched.
        Money out = Money::fromUnits(7);
        QCOMPARE(Money::fromUnits(units).tryRounded(decimals, &out), fits);
        QCOMPARE(out.units(), fits ? rounded : qint64(7));
        QCOMPARE(Money::fromUnits(units).rounded(decimals).units(), rounded);
    }
    void rateTimesAmount()
    {
        // 123.45 EUR at 389.1234 HUF/EUR = 48037.2837... HUF
        Money eur = Money::fromUnits(1234500), rate = Money::fromUnits(3891234);
        // 1234500 * 3891234 carries the scale twice, so one factor of 10000 is divided out:
        // 480372837.3 becomes 480372837.
        QCOMPARE(eur.mul(rate).units(), qint64(480372837));
        QCOMPARE(eur.mul(rate).toPlainString(2), QStringLiteral("48037.28"));
        QCOMPARE(Money::fromUnits(-5000).toPlainString(0), QStringLiteral("-1"));
        // -0.4999 rounds to zero and prints without a minus sign.
        QCOMPARE(Money::fromUnits(-4999).toPlainString(0), QStringLiteral("0"));
    }
};

QTEST_APPLESS_MAIN(TestMoney)
#include "tst_money.moc"
