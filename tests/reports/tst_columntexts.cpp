// Lines placed under the list-format columns: texts and rules by the column's alignment, the
// amount lines of a trial-balance row, column totals of a memory table with their currency,
// the year header of a trial-balance pass and the VAT list's row totals.
#include "reports/columntexts.h"
#include "printing/memtable.h"
#include "shell/conversions.h"
#include "testdataroot.h"
#include "shell/appcontext.h"

#include <QtTest>

using namespace reports;

namespace {

// Three columns, one for each alignment, at indexes 0 to 2. The expected strings below are worked
// out from these widths and positions, so changing a number here breaks them.
TListaFormatum format()
{
    TListaFormatum f;
    TListaOszlop left;
    left.FieldName = QStringLiteral("NEV");
    left.Width = 40;
    left.PrintPosition = 100;
    TListaOszlop right;
    right.FieldName = QStringLiteral("OSSZEG");
    right.Width = 30;
    right.Align = TListaOszlop::AlignRight;
    right.PrintPosition = 1000;
    // The copy keeps width 30 and position 1000, so the centred column differs from the
    // right-aligned one in name and alignment only.
    TListaOszlop centre = right;
    centre.FieldName = QStringLiteral("DEVIZANEM");
    centre.Align = TListaOszlop::AlignCenter;
    f.Columns = {left, right, centre};
    return f;
}

// Expected amounts go through the same formatter as the lists, so these tests check value, side
// and position, not the number format itself. A currency suffix brings its own leading blank.
QString amount(qint64 whole, const QString &suffix = QString()) { return FormatAmount(suffix, true, Money::fromInt(whole)); }

} // namespace

class TestColumnTexts : public QObject {
    Q_OBJECT

private slots:
    // The scope is built on the path of m_root. Members are destroyed in reverse order, so m_root
    // has to stay declared before m_scope to outlive it.
    void initTestCase() { m_scope = std::make_unique<AppContextScope>(m_root.path()); }
    void columnTextAndRule();
    void turnoverAndBalance_data();
    void turnoverAndBalance();
    void columnSum_data();
    void columnSum();
    void trialBalancePeriod();

private:
    TestDataRoot m_root;
    std::unique_ptr<AppContextScope> m_scope;
};

void TestColumnTexts::columnTextAndRule()
{
    const TListaFormatum f = format();
    QCOMPARE(ColumnText(f, 0, QStringLiteral("Minta")), QStringLiteral("text=100;#YPOS#;Left;Minta"));
    QCOMPARE(ColumnText(f, 1, QStringLiteral("5")), QStringLiteral("text=1000;#YPOS#;Right;5"));
    // Indexes just outside 0 to 2 on either side give an empty string, not a line.
    QCOMPARE(ColumnText(f, -1, QStringLiteral("x")), QString());
    QCOMPARE(ColumnText(f, 3, QStringLiteral("x")), QString());
    // A rule spans ten units per unit of width, placed by alignment: left runs from 100 to 100 +
    // 400, right from 1000 - 300 to 1000, centre 150 to each side of 1000.
    QCOMPARE(ColumnRule(f, QStringLiteral("NEV")), QStringLiteral("line=100;#YPOS#;500;#YPOS#;1"));
    QCOMPARE(ColumnRule(f, QStringLiteral("OSSZEG")), QStringLiteral("line=700;#YPOS#;1000;#YPOS#;1"));
    QCOMPARE(ColumnRule(f, QStringLiteral("DEVIZANEM")), QStringLiteral("line=850;#YPOS#;1150;#YPOS#;1"));
    QCOMPARE(ColumnRule(f, QStringLiteral("TORLES")), QString());
}

void TestColumnTexts::turnoverAndBalance_data()
{
    QTest::addColumn<qint64>("debit");
    QTest::addColumn<qint64>("credit");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("balanceLine");   // empty: no third line
    // A non-zero balance goes to the larger side whatever the account: 311 gets 250 - 100 = 150 in
    // the credit position 1800, and 454 gets 200 in the debit position 1600.
    QTest::newRow("credit balance") << qint64(100) << qint64(250) << "311" << "text=1800;#YPOS#;Right;" + amount(150);
    QTest::newRow("debit balance") << qint64(300) << qint64(100) << "454" << "text=1600;#YPOS#;Right;" + amount(200);
    // With equal turnovers the account decides: 454 prints its zero on the credit side, 311 on the
    // debit side, while 611 and an empty account get no balance line.
    QTest::newRow("zero on a liability") << qint64(500) << qint64(500) << "454" << "text=1800;#YPOS#;Right;" + amount(0);
    QTest::newRow("zero on an asset") << qint64(500) << qint64(500) << "311" << "text=1600;#YPOS#;Right;" + amount(0);
    QTest::newRow("zero on a cost") << qint64(500) << qint64(500) << "611" << "";
    QTest::newRow("zero without account") << qint64(0) << qint64(0) << "" << "";
}

void TestColumnTexts::turnoverAndBalance()
{
    QFETCH(qint64, debit);
    QFETCH(qint64, credit);
    QFETCH(QString, account);
    QFETCH(QString, balanceLine);
    const QStringList lines = TurnoverAndBalance(1200, 1400, 1600, 1800, Money::fromInt(debit), Money::fromInt(credit), account);
    QCOMPARE(lines.value(0), "text=1200;#YPOS#;Right;" + amount(debit));
    QCOMPARE(lines.value(1), "text=1400;#YPOS#;Right;" + amount(credit));
    // value(2) yields an empty string when there is no third line, so the size check below is what
    // tells a missing line from an empty one.
    QCOMPARE(lines.value(2), balanceLine);
    QCOMPARE(lines.size(), balanceLine.isEmpty() ? 2 : 3);
}

void TestColumnTexts::columnSum_data()
{
    QTest::addColumn<QStringList>("currencies");
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("negate");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one currency") << QStringList{"EUR", "EUR"} << "OSSZEG" << false << "text=1000;#YPOS#;Right;" + amount(30, " EUR");
    QTest::newRow("negated") << QStringList{"EUR", "EUR"} << "OSSZEG" << true << "text=1000;#YPOS#;Right;" + amount(-30, " EUR");
    // Here 10 EUR and 20 USD have no common currency, so no total is expected, not even one
    // without a code.
    QTest::newRow("two currencies") << QStringList{"EUR", "USD"} << "OSSZEG" << false << "";
    QTest::newRow("column removed") << QStringList{"EUR", "EUR"} << "HIANYZO" << false << "";
}

void TestColumnTexts::columnSum()
{
    QFETCH(QStringList, currencies);
    QFETCH(QString, column);
    QFETCH(bool, negate);
    QFETCH(QString, expected);
    TTolvarMemoryDataTable t;
    t.AddField(QStringLiteral("DEVOSSZEG"), QString(), MemoryFieldType::Currency, true);
    t.AddField(QStringLiteral("DEVIZANEM"), QString(), MemoryFieldType::String);
    t.Prepare();
    // Rows get 10, 20 and so on, so two rows of one currency add up to 30.
    qint64 value = 10;
    for (const QString &c : currencies) {
        t.Append();
        t.FieldDataByName(QStringLiteral("DEVOSSZEG"))->SetAsCurrency(Money::fromInt(value));
        t.FieldDataByName(QStringLiteral("DEVIZANEM"))->SetAsString(c);
        value += 10;
    }
    // The layout column supplies only position and alignment; the amounts come from DEVOSSZEG and
    // the code from DEVIZANEM.
    QCOMPARE(ColumnSum(format(), t, column, QStringLiteral("DEVOSSZEG"), QStringLiteral("DEVIZANEM"), negate, true), expected);
}

void TestColumnTexts::trialBalancePeriod()
{
    TFokonyviKivonatParameter p;
    p.TDATUM1 = QDate(2025, 4, 1);
    p.TDATUM2 = QDate(2025, 6, 30);
    QCOMPARE(TrialBalancePeriod(p).periodIndex, 15);
    QCOMPARE(TrialBalancePeriod(p).lastMonth, 6);
    // The dates stay the same, so the index changing from 15 to 4 comes from the mode alone.
    p.KIVONATMOD = 2;
    QCOMPARE(TrialBalancePeriod(p).periodIndex, 4);
    QStringList header{QStringLiteral("#CEGNEV#=Minta"), QStringLiteral("#EVSZAM#=2024. év")};
    // The existing #EVSZAM# entry is replaced in place: no second one is added and the company
    // line is untouched.
    SetYearHeader(header, QStringLiteral("Year %d"), 2025);
    QCOMPARE(header, (QStringList{QStringLiteral("#CEGNEV#=Minta"), QStringLiteral("#EVSZAM#=Year 2025")}));
}

QTEST_GUILESS_MAIN(TestColumnTexts)
#include "tst_columntexts.moc"
