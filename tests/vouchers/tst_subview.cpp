// The currency sub-dialog's logic: the conversion rate proposed by the rate mode and the
// line's direction, the journal amount per unit of the original currency, the store check.
#include "platform/scriptedinteraction.h"
#include "voucherfixture.h"
#include "vouchers/subviewlogic.h"

#include <QtTest>

using namespace vouchers;

class TestSubView : public QObject {
    Q_OBJECT
private slots:
    void proposedRateAndJournalAmount()
    {
        VoucherFixture f;
        QVERIFY(f.db().exec("INSERT INTO main.Devizak (DEVIZANEM, DEVIZANEV, MENNYISEG, VETELI, ELADASI, MNB, ERTEKELESI, DATUM) "
                            "VALUES ('USD', 'Dollár', 1, 3800000, 4000000, 3900000, 3850000, '2004-04-01'), "
                            "('JPY', 'Jen', 100, 3800000, 4000000, 390000000, 3850000, '2004-04-01')"));
        const QDate date(2004, 4, 15);
        QCOMPARE(ProposedConversionRate("USD", date, 0, false, "HUF"), Money::fromInt(400));
        QCOMPARE(ProposedConversionRate("USD", date, 0, true, "HUF"), Money::fromInt(380));
        QCOMPARE(ProposedConversionRate("usd", date, 1, false, ""), Money::fromInt(390));
        // Before the first rate nothing is proposed: a rate of 1.0000 taken with Enter would
        // convert dollars one to one.
        QCOMPARE(ProposedConversionRate("USD", QDate(2004, 3, 1), 1, false, "HUF"), Money());
        // In a euro journal a forint rate is no rate: forints at 1.0000 a euro, dollars at 390 euros.
        QCOMPARE(ProposedConversionRate("HUF", date, 0, true, "EUR"), Money());
        QCOMPARE(ProposedConversionRate("USD", date, 1, false, "eur"), Money());
        QCOMPARE(JournalAmountOf(Money::fromInt(1000), "USD", date, Money::fromInt(390)), Money::fromInt(390000));
        QCOMPARE(JournalAmountOf(Money::fromInt(1000), "JPY", date, Money::fromInt(39000)), Money::fromInt(390000));
    }

    void storeCheck_data()
    {
        QTest::addColumn<qint64>("original");
        QTest::addColumn<qint64>("journal");
        QTest::addColumn<int>("message");
        QTest::addColumn<int>("field");
        QTest::newRow("no original amount") << qint64(0) << qint64(5) << 2201 << int(SubViewField::OriginalAmount);
        QTest::newRow("no journal amount") << qint64(5) << qint64(0) << 2202 << int(SubViewField::JournalAmount);
        QTest::newRow("both given") << qint64(5) << qint64(7) << 0 << int(SubViewField::None);
    }
    void storeCheck()
    {
        QFETCH(qint64, original); QFETCH(qint64, journal); QFETCH(int, message); QFETCH(int, field);
        mv::ScriptedInteraction seam;
        TSubViewValues v{Money::fromInt(original), "EUR", Money::fromInt(journal), "HUF"};
        QCOMPARE(int(CheckSubViewValues(v)), field);
        QCOMPARE(seam.messageNumbers(), message ? QList<int>{message} : QList<int>{});
    }
};

QTEST_GUILESS_MAIN(TestSubView)
#include "tst_subview.moc"
