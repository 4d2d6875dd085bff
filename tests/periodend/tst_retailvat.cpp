// Retail average VAT month table: purchase shares that add up to exactly 1, sales by class that
// add up to exactly the sales, the VAT in each class raised by the coefficient, the tobacco
// correction and the VAT due month by month.
#include "periodend/retailvat.h"

#include <QtTest>

using namespace periodend;

namespace {
Money Ft(qint64 forints) { return Money::fromInt(forints); }
// A share is held in Money's own units, ten-thousandths, so 10000 stands for 1 and 4565 for
// 0.4565.
Money Share(qint64 tenThousandths) { return Money::fromUnits(tenThousandths); }
// The argument order, low, middle, high, tobacco, is the one Amounts uses too; shares and amounts
// of a table row are compared class by class.
TRetailAmounts Shares(qint64 low, qint64 middle, qint64 high, qint64 tobacco)
{
    return {Share(low), Share(middle), Share(high), Share(tobacco)};
}
TRetailAmounts Amounts(qint64 low, qint64 middle, qint64 high, qint64 tobacco)
{
    return {Ft(low), Ft(middle), Ft(high), Ft(tobacco)};
}

// The rates of 2004.
TRetailVatInput Year2004()
{
    TRetailVatInput in;
    // The three rates stand in rising order, followed by the VAT type that marks tobacco. Tobacco
    // has no rate of its own here: the cases below expect its VAT at the high rate.
    in.Rates = {Ft(5), Ft(15), Ft(25), QStringLiteral("DOH")};
    return in;
}
} // namespace

// Declared at global scope because the macro must stand outside any namespace; the table cases
// pass both types through QTest columns, which hold their values as meta types.
Q_DECLARE_METATYPE(TRetailAmounts)
Q_DECLARE_METATYPE(TRetailVatInput)

class TestRetailVat : public QObject {
    Q_OBJECT

private slots:
    // QTest pairs a slot with the one of the same name ending in _data and runs it once per row,
    // so the two must be renamed together.
    void purchaseClass_data();
    void purchaseClass();
    void month_data();
    void month();
    void vatDueFollowsTheChange();
};

void TestRetailVat::purchaseClass_data()
{
    QTest::addColumn<QString>("vatType");
    QTest::addColumn<qint64>("rate");
    QTest::addColumn<int>("expected");
    QTest::newRow("low") << "A5" << qint64(5) << int(RetailLow);
    QTest::newRow("middle") << "A15" << qint64(15) << int(RetailMiddle);
    QTest::newRow("high") << "A25" << qint64(25) << int(RetailHigh);
    // The rate of 25 alone would give the high class, so this row fails if the rate is looked at
    // before the type.
    QTest::newRow("tobacco type wins over its rate") << "DOH" << qint64(25) << int(RetailTobacco);
    // 20 is none of 5, 15 and 25 and the type is not the tobacco one, hence -1 and no class.
    QTest::newRow("other rate not counted") << "A20" << qint64(20) << -1;
}

void TestRetailVat::purchaseClass()
{
    QFETCH(QString, vatType);
    QFETCH(qint64, rate);
    QFETCH(int, expected);
    QCOMPARE(RetailPurchaseClass(vatType, Ft(rate), Year2004().Rates), expected);
}

void TestRetailVat::month_data()
{
    QTest::addColumn<TRetailVatInput>("input");
    QTest::addColumn<TRetailAmounts>("shares");        // ten-thousandths
    QTest::addColumn<TRetailAmounts>("salesByClass");
    QTest::addColumn<TRetailAmounts>("vatByClass");
    QTest::addColumn<qint64>("tobaccoReduction");
    QTest::addColumn<qint64>("vatDue");

    TRetailVatInput example = Year2004();
    example.Purchases[0] = Amounts(105000, 0, 125000, 0);
    example.Sales[0] = Ft(230000);
    // 105 000 / 230 000 is 0.45652, kept as 0.4565; the high class gets the remaining 0.5435.
    // Sales of 230 000 x 0.4565 are 104 995, which leaves 125 005. Prices include VAT: 104 995 x 5
    // / 105 gives 5 000 and 125 005 x 25 / 125 gives 25 001.
    QTest::newRow("worked example") << example << Shares(4565, 0, 5435, 0)
                                    << Amounts(104995, 0, 125005, 0) << Amounts(5000, 0, 25001, 0)
                                    << qint64(0) << qint64(30001);

    TRetailVatInput thirds = Year2004();
    thirds.Purchases[0] = Amounts(100, 100, 100, 0);
    thirds.Sales[0] = Ft(1000);
    // Three shares of 0.3333 would leave 0.0001 over, and three sales of 333 would leave 1 forint;
    // the high class absorbs both. VAT is rounded in each class: 15.86 to 16, 43.43 to 43, 66.8 to
    // 67.
    QTest::newRow("high share takes the rest") << thirds << Shares(3333, 3333, 3334, 0)
                                               << Amounts(333, 333, 334, 0) << Amounts(16, 43, 67, 0)
                                               << qint64(0) << qint64(126);

    TRetailVatInput noPurchases = Year2004();
    noPurchases.Sales[0] = Ft(125000);
    // With nothing to divide by, the shares stay 0 and the sales still have to land in a class.
    // The tobacco reduction is 0 as well, so the full 125 000 x 25 / 125 is due.
    QTest::newRow("no purchases: all tobacco at the high rate") << noPurchases << Shares(0, 0, 0, 0)
                                                                << Amounts(0, 0, 0, 125000) << Amounts(0, 0, 0, 25000)
                                                                << qint64(0) << qint64(25000);

    TRetailVatInput tobacco = Year2004();
    tobacco.Purchases[0] = Amounts(0, 0, 100000, 25000);
    tobacco.Sales[0] = Ft(125000);
    // Tobacco is 25 000 of 125 000 bought, a ratio of 0.2. The reduction is 125 000 x 0.2 x 25 /
    // 125 = 5 000, exactly the VAT of the tobacco class.
    QTest::newRow("tobacco taken out again") << tobacco << Shares(0, 0, 8000, 2000)
                                             << Amounts(0, 0, 100000, 25000) << Amounts(0, 0, 20000, 5000)
                                             << qint64(5000) << qint64(20000);

    // With a ratio of 1 the reduction is 100 000 x 25 / 125 = 20 000, which cancels the VAT of
    // both classes although only half the sales were classed as tobacco.
    TRetailVatInput opening = Year2004();
    opening.OpeningStock = Amounts(0, 0, 50000, 0);
    opening.ClosingStock = Amounts(0, 0, 50000, 0);
    opening.Purchases[0] = Amounts(0, 0, 0, 50000);
    opening.Sales[0] = Ft(100000);
    // Shares from stock and purchases together; the closing stock is all high-rate goods, so the
    // goods sold are all tobacco: ratio 1.
    QTest::newRow("stocks enter shares and tobacco ratio") << opening << Shares(0, 0, 5000, 5000)
                                                           << Amounts(0, 0, 50000, 50000) << Amounts(0, 0, 10000, 10000)
                                                           << qint64(20000) << qint64(0);

    TRetailVatInput year2003;
    year2003.Rates = {Ft(0), Ft(12), Ft(25), QStringLiteral("DOH")};
    year2003.Purchases[0] = Amounts(1000, 0, 1000, 0);
    year2003.Sales[0] = Ft(2000);
    year2003.Coefficient = Money::fromUnits(5000);            // below 1: counts as 1
    // The low class takes half the sales and bears no VAT at rate 0. The high class gives 1 000 x
    // 25 / 125 = 200; a coefficient applied as 0.5 would give 100.
    QTest::newRow("zero rate, coefficient below 1") << year2003 << Shares(5000, 0, 5000, 0)
                                                    << Amounts(1000, 0, 1000, 0) << Amounts(0, 0, 200, 0)
                                                    << qint64(0) << qint64(200);

    TRetailVatInput coefficient = Year2004();
    coefficient.Purchases[0] = Amounts(0, 0, 100000, 0);
    coefficient.Sales[0] = Ft(125000);
    coefficient.Coefficient = Money::fromUnits(10150);
    // 125 000 x 25 / 125 is 25 000, raised by 1.015 to 25 375; the sales by class stay as they
    // were.
    QTest::newRow("coefficient 1.015") << coefficient << Shares(0, 0, 10000, 0)
                                       << Amounts(0, 0, 125000, 0) << Amounts(0, 0, 25375, 0)
                                       << qint64(0) << qint64(25375);

    // 1 032 x 0.2 x 1.015 = 209.496: half away from zero keeps 209 (adding 0.51 gave 210).
    TRetailVatInput fraction = coefficient;
    fraction.Sales[0] = Ft(1032);
    QTest::newRow("fraction 0.496 rounds down") << fraction << Shares(0, 0, 10000, 0)
                                                << Amounts(0, 0, 1032, 0) << Amounts(0, 0, 209, 0)
                                                << qint64(0) << qint64(209);
}

void TestRetailVat::month()
{
    QFETCH(TRetailVatInput, input);
    QFETCH(TRetailAmounts, shares);
    QFETCH(TRetailAmounts, salesByClass);
    QFETCH(TRetailAmounts, vatByClass);
    QFETCH(qint64, tobaccoReduction);
    QFETCH(qint64, vatDue);
    const TRetailVatTable t = ComputeRetailVat(input);
    QVERIFY(t.Ok);
    // The inputs count months from 0, while the table keeps row 0 for the opening stock and row 13
    // for the closing stock, so January is row 1.
    const TRetailVatRow &jan = t.Rows[1];
    QCOMPARE(jan.Shares, shares);
    QCOMPARE(jan.SalesByClass, salesByClass);
    QCOMPARE(jan.VatByClass, vatByClass);
    QCOMPARE(jan.TobaccoReduction, Ft(tobaccoReduction));
    QCOMPARE(jan.VatDue, Ft(vatDue));
    // No month comes before January, so the VAT shown and the VAT due are the same here; they part
    // only in later months.
    QCOMPARE(jan.VatShown, Ft(vatDue));
    QCOMPARE(t.Rows[0].Purchases, input.OpeningStock);
    QCOMPARE(t.Rows[13].Purchases, input.ClosingStock);
}

void TestRetailVat::vatDueFollowsTheChange()
{
    TRetailVatInput in = Year2004();
    in.Purchases[0] = Amounts(105000, 0, 125000, 0);
    in.Sales[0] = Ft(230000);
    // Index 2 is March, read back as row 3. February stays empty on purpose, to test a month
    // without activity between two active ones.
    in.Purchases[2] = Amounts(0, 0, 0, 20000);
    in.Sales[2] = Ft(50000);
    const TRetailVatTable t = ComputeRetailVat(in);
    QVERIFY(t.Ok);
    // February adds nothing: it owes nothing and shows what January showed.
    QCOMPARE(t.Rows[2].VatDue, Money());
    QCOMPARE(t.Rows[2].VatShown, Ft(30001));
    // March: year-to-date purchases 105 000 / 125 000 / 20 000, sales 280 000.
    const TRetailVatRow &mar = t.Rows[3];
    QCOMPARE(mar.Purchases, Amounts(105000, 0, 125000, 20000));
    QCOMPARE(mar.Shares, Shares(4200, 0, 5000, 800));
    QCOMPARE(mar.SalesByClass, Amounts(117600, 0, 140000, 22400));
    QCOMPARE(mar.VatByClass, Amounts(5600, 0, 28000, 4480));
    // 20 000 of the 250 000 purchased so far is 0.08; the reduction below is 280 000 x 0.08 x 25 /
    // 125 = 4 480.
    QCOMPARE(mar.TobaccoRatio, Share(800));
    QCOMPARE(mar.TobaccoReduction, Ft(4480));
    // The classes hold year-to-date VAT, so January's 30 001 comes off along with the reduction:
    // 38 080 - 30 001 - 4 480 = 3 599.
    QCOMPARE(mar.VatDue, Ft(5600 + 28000 + 4480 - 30001 - 4480));
    // The VAT shown is the running total after the reduction, 33 600, which equals January's 30
    // 001 plus the 3 599 due for March.
    QCOMPARE(mar.VatShown, Ft(5600 + 28000));
    // Later months without activity owe nothing more.
    QCOMPARE(t.Rows[12].VatShown, mar.VatShown);
    QCOMPARE(t.Rows[12].VatDue, Money());
}

// The calculation needs no window system, so the guiless main starts the test without one. The moc
// file is included because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestRetailVat)
#include "tst_retailvat.moc"
