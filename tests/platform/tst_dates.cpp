/*
 * Checks that dates survive the trip to database text and back, and that text holding no usable
 * date falls back to 1980-01-01, which counts as no date. QtTest runs dbText once for each row of
 * dbText_data; the clamping checks hold years to 1980..2199.
 */
#include "platform/dates.h"

#include <QtTest>

class TestDates : public QObject {
    Q_OBJECT
private slots:
    void dbText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("plain") << "2024-03-05" << QDate(2024, 3, 5);
        QTest::newRow("open end") << "2199-12-31" << QDate(2199, 12, 31);
        QTest::newRow("empty text") << "" << QDate(1980, 1, 1);
        // 2023 is no leap year: the day must not roll over to March 1.
        QTest::newRow("impossible day") << "2023-02-29" << QDate(1980, 1, 1);
        QTest::newRow("with time") << "2024-03-05T10:00" << QDate(1980, 1, 1);
        QTest::newRow("dotted") << "2024.03.05." << QDate(1980, 1, 1);
    }
    void dbText()
    {
        QFETCH(QString, text); QFETCH(QDate, date);
        QCOMPARE(mv::dateFromDbText(text), date);
        // Starts from the expected date, so the fallback rows check that 1980-01-01 itself
        // survives the round trip.
        QCOMPARE(mv::dateFromDbText(mv::dateToDbText(date)), date);
    }

    void invalidDateIsStoredAsEmptyDate()
    {
        QCOMPARE(mv::dateToDbText(QDate()), QString("1980-01-01"));
        QVERIFY(mv::isNullDate(QDate()));
        // A valid date before 1980 counts as null too.
        QVERIFY(mv::isNullDate(QDate(1979, 5, 1)));
        QVERIFY(mv::isNullDate(mv::nullDate()));
        QVERIFY(!mv::isNullDate(QDate(1980, 1, 2)));
    }

    void clamping()
    {
        QCOMPARE(mv::clampYear(1900), 1980);
        QCOMPARE(mv::clampYear(2024), 2024);
        QCOMPARE(mv::clampYear(2200), 2199);
        const QDate lo(2020, 1, 1), hi(2020, 12, 31);
        QCOMPARE(mv::clampDate(QDate(2019, 6, 1), hi, lo), lo);   // bounds in either order
        QCOMPARE(mv::clampDate(QDate(2021, 6, 1), lo, hi), hi);
        QCOMPARE(mv::clampDate(QDate(2020, 6, 1), lo, hi), QDate(2020, 6, 1));
        // An invalid date takes the lower bound.
        QCOMPARE(mv::clampDate(QDate(), lo, hi), lo);
        QCOMPARE(mv::clampToRecordRange(QDate(2300, 1, 1)), mv::openEndDate());
        QCOMPARE(mv::clampToRecordRange(QDate()), mv::nullDate());
    }
};

QTEST_APPLESS_MAIN(TestDates)
#include "tst_dates.moc"
