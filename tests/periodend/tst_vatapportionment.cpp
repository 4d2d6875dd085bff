// VAT apportionment figures: the account lists, the proportion cut to four decimals, the
// deductible part in whole forints, and the year's month records with the vouchers they post,
// each month reading back the voucher of the month before.
#include "periodend/vatapportionment.h"

#include <QtTest>

using namespace periodend;

namespace {
Money Ft(qint64 forints) { return Money::fromInt(forints); }
Money Ratio(qint64 tenThousandths) { return Money::fromUnits(tenThousandths); }

// January's figures of the worked example: ratio 0.87659 cut to 0.8765, shared cost VAT 1 000.
TApportionInput January(qint64 costVat = 1000, qint64 costBase = 10000)
{
    TApportionInput in;
    in.TaxableRevenue = Ft(87659);
    in.ExemptRevenue = Ft(12341);
    in.CostVat = Ft(costVat);
    in.CostVatBase = Ft(costBase);
    return in;
}
TBizonylatTetelRecord Posting(const char *debit, const char *credit, qint64 forints)
{
    TBizonylatTetelRecord line;
    line.TARTOZIK = QString::fromLatin1(debit);
    line.KOVETEL = QString::fromLatin1(credit);
    line.FORINTOSSZ = Ft(forints);
    return line;
}

TBizonylatAFARecord VatLine(std::array<QString, 4> rows, qint64 net)
{
    TBizonylatAFARecord line;
    line.AFABEVSOR = rows;
    line.NETTO = Ft(net);
    return line;
}
} // namespace

class TestVatApportionment : public QObject {
    Q_OBJECT

private slots:
    void accountLists_data();
    void accountLists();
    void ratio_data();
    void ratio();
    void deductiblePart_data();
    void deductiblePart();
    void firstMonthPosting();
    void laterMonthReadsPostedVoucher();
    void storedVoucherBeforeRun();
    void moreExpensedThanDue();
    void periodWithoutRevenue();
    void monthWithNothingToPost();
    void missingAccountsLeaveAmountForLater();
    void bookedOfStoredVoucher();
};

void TestVatApportionment::accountLists_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("arg");
    QTest::addColumn<QString>("expected");
    QTest::newRow("sorted, once, no blanks") << "normalize" << " 912, 911,93,911 " << "" << "911,912,93";
    QTest::newRow("prefix before longer numbers") << "normalize" << "92,911,9,91" << "" << "9,91,911,92";
    QTest::newRow("one character stays") << "normalize" << " 9 " << "" << "9";
    QTest::newRow("empty items dropped") << "normalize" << "911,,93," << "" << "911,93";
    QTest::newRow("merge strips and sorts") << "merge" << "91a1, 9" << " 9x12" << "9,911,912";
    QTest::newRow("merge into empty list") << "merge" << "" << "93" << "93";
    QTest::newRow("merge known account") << "merge" << "911" << "911" << "911";
    QTest::newRow("merge nothing") << "merge" << "93,911" << "" << "911,93";
    QTest::newRow("last item") << "last" << "911, 93 " << "9" << "93";
    QTest::newRow("last item empty") << "last" << "911," << "9" << "9";
    QTest::newRow("no list") << "last" << "" << "9" << "9";
    QTest::newRow("single item") << "last" << "912" << "9" << "912";
}

void TestVatApportionment::accountLists()
{
    QFETCH(QString, op);
    QFETCH(QString, text);
    QFETCH(QString, arg);
    QFETCH(QString, expected);
    const QString got = op == "normalize" ? NormalizeAccountList(text)
                      : op == "merge"     ? MergeAccountList(text, arg)
                                          : LastAccountOfList(text, arg);
    QCOMPARE(got, expected);
}

void TestVatApportionment::ratio_data()
{
    QTest::addColumn<qint64>("taxable");
    QTest::addColumn<qint64>("exempt");
    QTest::addColumn<bool>("defined");
    QTest::addColumn<qint64>("ratio");   // ten-thousandths
    QTest::newRow("0.87659 cut to 0.8765") << qint64(87659) << qint64(12341) << true << qint64(8765);
    QTest::newRow("2/3 cut, not rounded") << qint64(2) << qint64(1) << true << qint64(6666);
    QTest::newRow("only taxable") << qint64(500) << qint64(0) << true << qint64(10000);
    QTest::newRow("only exempt") << qint64(0) << qint64(500) << true << qint64(0);
    QTest::newRow("negative taxable cut toward zero") << qint64(-1) << qint64(4) << true << qint64(-3333);
    QTest::newRow("no revenue") << qint64(0) << qint64(0) << false << qint64(0);
    QTest::newRow("revenue cancelling out") << qint64(100) << qint64(-100) << false << qint64(0);
}

void TestVatApportionment::ratio()
{
    QFETCH(qint64, taxable);
    QFETCH(qint64, exempt);
    QFETCH(bool, defined);
    QFETCH(qint64, ratio);
    const auto got = ApportionRatio(Ft(taxable), Ft(exempt));
    QCOMPARE(got.has_value(), defined);
    if (defined) QCOMPARE(got->units(), ratio);
}

void TestVatApportionment::deductiblePart_data()
{
    QTest::addColumn<qint64>("ratio");      // ten-thousandths
    QTest::addColumn<qint64>("amount");     // ten-thousandths
    QTest::addColumn<qint64>("expected");   // forints
    QTest::newRow("876.5 -> 877") << qint64(8765) << qint64(1000'0000) << qint64(877);
    QTest::newRow("-876.5 -> -877") << qint64(8765) << qint64(-1000'0000) << qint64(-877);
    // The old rounding added 0.51 and would give 1 here.
    QTest::newRow("0.49 -> 0") << qint64(4900) << qint64(1'0000) << qint64(0);
    QTest::newRow("499.95 -> 500") << qint64(3333) << qint64(1500'0000) << qint64(500);
    // 0.5 x 0.0001 is half a ten-thousandth: half to even gives 0, never a forint.
    QTest::newRow("half ten-thousandth") << qint64(5000) << qint64(1) << qint64(0);
    QTest::newRow("ratio 0") << qint64(0) << qint64(1000'0000) << qint64(0);
}

void TestVatApportionment::deductiblePart()
{
    QFETCH(qint64, ratio);
    QFETCH(qint64, amount);
    QFETCH(qint64, expected);
    const auto got = DeductiblePart(Ratio(ratio), Money::fromUnits(amount));
    QVERIFY(got);
    QCOMPARE(*got, Ft(expected));
}

void TestVatApportionment::firstMonthPosting()
{
    TApportionRun run;
    run.Months[0] = January();
    run.Months[0].InvestmentVat = Ft(2000);
    run.Months[0].InvestmentVatBase = Ft(8000);
    run.FirstMonth = run.LastMonth = 1;
    const TApportionResult r = ComputeApportionment(run);
    QVERIFY(r.Ok);
    const TApportionMonth &m = r.Months[0];
    QCOMPARE(m.Ratio, Ratio(8765));
    QVERIFY(!m.NoRevenue);
    QCOMPARE(m.DeductibleCost, Ft(877));
    QCOMPARE(m.NonDeductibleCost, Ft(123));
    QCOMPARE(m.DeductibleInvestment, Ft(1753));
    QCOMPARE(m.NonDeductibleInvestment, Ft(247));
    QCOMPARE(m.ExpenseToPost, Ft(123));
    QCOMPARE(m.StockToPost, Ft(247));
    QVERIFY(m.Posted);
    const TApportionPosting &p = m.Posting;
    QVERIFY(p.StoresVoucher());
    QVERIFY(p.HasExpenseLine && p.HasStockLine && p.HasCostVatLine && p.HasInvestmentVatLine);
    QCOMPARE(p.CostVat, Ft(-123));
    QCOMPARE(p.CostNet, Ft(-1235));                           // 0.1235 x 10 000
    QCOMPARE(p.InvestmentVat, Ft(-247));
    QCOMPARE(p.InvestmentNet, Ft(-988));                      // 0.1235 x 8 000
    // Months outside the run are computed but not posted.
    QVERIFY(!r.Months[1].Posted);
}

void TestVatApportionment::laterMonthReadsPostedVoucher()
{
    TApportionRun run;
    run.Months[0] = January();
    TApportionInput feb;
    feb.CostVat = Ft(1000);
    feb.CostVatBase = Ft(10000);
    run.Months[1] = feb;
    // A stored February voucher is replaced, so its figures must not count.
    run.Stored[0] = {Ft(999), Ft(0), Ft(-9999), Ft(0)};
    run.FirstMonth = 1;
    run.LastMonth = 2;
    const TApportionResult r = ComputeApportionment(run);
    QVERIFY(r.Ok);
    const TApportionMonth &m = r.Months[1];
    QCOMPARE(m.CostVat, Ft(2000));
    QCOMPARE(m.Ratio, Ratio(8765));                          // revenue unchanged year to date
    QCOMPARE(m.DeductibleCost, Ft(1753));
    QCOMPARE(m.NonDeductibleCost, Ft(247));
    QCOMPARE(m.BookedCost, Ft(123));
    QCOMPARE(m.BookedCostBase, Ft(-1235));
    QCOMPARE(m.ExpenseToPost, Ft(124));
    QCOMPARE(m.Posting.CostNet, Ft(-1235));                   // -2 470 less the -1 235 booked
}

void TestVatApportionment::storedVoucherBeforeRun()
{
    TApportionRun run;
    run.Months[0] = January();
    run.Months[1].CostVat = Ft(1000);
    run.Months[1].CostVatBase = Ft(10000);
    run.Stored[0] = {Ft(100), Ft(0), Ft(-1000), Ft(0)};
    run.FirstMonth = run.LastMonth = 2;
    const TApportionResult r = ComputeApportionment(run);
    QVERIFY(r.Ok);
    QVERIFY(!r.Months[0].Posted);
    const TApportionMonth &m = r.Months[1];
    QCOMPARE(m.BookedCost, Ft(100));
    QCOMPARE(m.ExpenseToPost, Ft(147));
    QCOMPARE(m.Posting.CostNet, Ft(-1470));
}

void TestVatApportionment::moreExpensedThanDue()
{
    TApportionRun run;
    run.Months[0] = January();
    run.Months[1] = {};
    run.Stored[0] = {Ft(300), Ft(0), Ft(-3000), Ft(0)};
    run.FirstMonth = run.LastMonth = 2;
    const TApportionResult r = ComputeApportionment(run);
    QVERIFY(r.Ok);
    const TApportionPosting &p = r.Months[1].Posting;
    QCOMPARE(p.ExpenseAmount, Ft(-177));                      // the line runs the other way
    QCOMPARE(p.CostVat, Ft(177));                             // a positive VAT correction
    // The year's net is -1 235 (0.1235 x 10 000, a lowering correction); -3 000 is booked.
    QCOMPARE(p.CostNet, Ft(3000 - 1235));
    QVERIFY(p.HasExpenseLine && p.HasCostVatLine);
}

void TestVatApportionment::periodWithoutRevenue()
{
    TApportionRun run;
    run.Months[0].CostVat = Ft(1000);
    run.Months[0].CostVatBase = Ft(10000);
    run.FirstMonth = run.LastMonth = 1;
    const TApportionResult r = ComputeApportionment(run);
    QVERIFY(r.Ok);
    const TApportionMonth &m = r.Months[0];
    QVERIFY(m.NoRevenue);
    QCOMPARE(m.Ratio, Money());
    QCOMPARE(m.DeductibleCost, Money());
    QCOMPARE(m.ExpenseToPost, Ft(1000));                      // all shared VAT non-deductible
    QCOMPARE(m.Posting.CostNet, Ft(-10000));
}

void TestVatApportionment::monthWithNothingToPost()
{
    TApportionRun run;
    run.Months[0] = January(0, 0);
    run.Stored[0] = {Ft(50), Ft(0), Ft(-500), Ft(0)};         // replaced by nothing
    run.Months[1] = January(1000, 10000);
    run.FirstMonth = 1;
    run.LastMonth = 2;
    const TApportionResult r = ComputeApportionment(run);
    QVERIFY(r.Ok);
    const TApportionPosting &jan = r.Months[0].Posting;
    QVERIFY(!jan.StoresVoucher());
    QVERIFY(!jan.HasExpenseLine && !jan.HasCostVatLine);
    QCOMPARE(r.Months[1].BookedCost, Money());
    QCOMPARE(r.Months[1].BookedCostBase, Money());
    QCOMPARE(r.Months[1].ExpenseToPost, Ft(123));
}

void TestVatApportionment::missingAccountsLeaveAmountForLater()
{
    TApportionRun run;
    run.Months[0] = January();
    run.Months[1] = January(0, 0);
    run.Months[1].TaxableRevenue = run.Months[1].ExemptRevenue = Money();
    run.ExpenseAccountsFilled = false;
    run.FirstMonth = 1;
    run.LastMonth = 2;
    const TApportionResult r = ComputeApportionment(run);
    QVERIFY(r.Ok);
    QVERIFY(!r.Months[0].Posting.HasExpenseLine);
    QVERIFY(!r.Months[0].Posting.HasCostVatLine);
    // Nothing was booked in January, so February is still due the whole amount.
    QCOMPARE(r.Months[1].ExpenseToPost, Ft(123));
}

void TestVatApportionment::bookedOfStoredVoucher()
{
    // An expense line, a stock line run backwards, a line on other accounts; a cost VAT line,
    // an investment VAT line and one of another return row.
    const QVector<TBizonylatTetelRecord> postings = {Posting("8691", "466", 123), Posting("466 ", "2110", 40),
                                                     Posting("384", "911", 999)};
    const QVector<TBizonylatAFARecord> vat = {VatLine({"41", "", "", ""}, -1235), VatLine({"", "42", "41", ""}, 400),
                                              VatLine({"42", "", "", ""}, 77)};
    const TApportionBooked b = BookedOfVoucher(postings, vat, " 8691", "2110", "41", "42");
    QCOMPARE(b.Expensed, Ft(123));
    QCOMPARE(b.Stocked, Ft(-40));
    QCOMPARE(b.CostBase, Ft(-1235));
    QCOMPARE(b.InvestmentBase, Ft(400));
    // Empty accounts and row codes match the empty fields of the lines nowhere.
    const TApportionBooked none = BookedOfVoucher(postings, vat, "", "", "", "");
    QCOMPARE(none.Expensed, Money());
    QCOMPARE(none.Stocked, Money());
    QCOMPARE(none.CostBase, Money());
    QCOMPARE(none.InvestmentBase, Money());
}

QTEST_GUILESS_MAIN(TestVatApportionment)
#include "tst_vatapportionment.moc"
