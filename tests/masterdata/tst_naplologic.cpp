// Journal rules: the dialog's checks, the numbering test against the stored vouchers, the
// kind pages and the currency a kind keeps, and how the journal picker finds its row.
#include "companyfixture.h"
#include "masterdata/naplologic.h"

#include <QtTest>

#include <memory>

using namespace naplo;

namespace {

constexpr int Year = 2030;

TNaploRecord journal(const QString &code, const QString &name, bool automatic, const QString &prefix, int next)
{
    TNaploRecord r;
    TNaplok::ClearRecord(r);
    r.EV = int16_t(Year);
    r.NAPLOJEL = code;
    r.NAPLONEV = name;
    r.SORSZ_AUTO = automatic;
    r.SORSZ_JEL = prefix;
    r.SORSZAM = next;
    return r;
}

} // namespace

class TestNaploLogic : public QObject {
    Q_OBJECT
    std::unique_ptr<CompanyFixture> f;
    mvdata::CompanyDatabase &db() { return f->gear.database(); }

    void addVoucher(const QString &journal, const QString &number)
    {
        QVERIFY(addRow(db(), QStringLiteral("BizonylatFej"),
                       {{QStringLiteral("EV"), Year}, {QStringLiteral("NAPLOJEL"), journal},
                        {QStringLiteral("BIZONYSZAM"), number}}));
    }
    void addJournal(int year, const QString &code)
    {
        QVERIFY(addRow(db(), QStringLiteral("Naplok"),
                       {{QStringLiteral("EV"), year}, {QStringLiteral("NAPLOJEL"), code},
                        {QStringLiteral("NAPLONEV"), QStringLiteral("Napló ") + code}}));
    }

private slots:
    void init()
    {
        f = std::make_unique<CompanyFixture>();
        QVERIFY2(f->ready(), qPrintable(f->error));
        QVERIFY(f->open());
    }
    void cleanup() { f.reset(); }

    void dialogChecks_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("next");
        QTest::addColumn<int>("message");
        QTest::addColumn<int>("field");
        QTest::newRow("no code") << " " << "Bank" << false << "" << 0 << 1204 << int(JournalField::Code);
        QTest::newRow("no name") << "B" << "" << false << "" << 0 << 1205 << int(JournalField::Name);
        QTest::newRow("automatic without prefix") << "B" << "Bank" << true << " " << 5 << 1206 << int(JournalField::Prefix);
        QTest::newRow("automatic from 0") << "B" << "Bank" << true << "B" << 0 << 1207 << int(JournalField::Number);
        QTest::newRow("manual numbers need neither") << "B" << "Bank" << false << "" << 0 << 0 << -1;
        QTest::newRow("automatic, complete") << "B" << "Bank" << true << "B" << 1 << 0 << -1;
    }
    void dialogChecks()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(bool, automatic);
        QFETCH(QString, prefix);
        QFETCH(int, next);
        const reg::TFieldCheck c = CheckJournalRecord(journal(code, name, automatic, prefix, next));
        QTEST(c.message, "message");
        QTEST(c.field, "field");
    }

    void numberingTest_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<int>("next");
        QTest::addColumn<bool>("passes");
        QTest::newRow("next equals the last used") << true << 120 << false;
        QTest::newRow("next above the last used") << true << 121 << true;
        QTest::newRow("next below the last used") << true << 7 << false;
        QTest::newRow("manual numbering: anything goes") << false << 1 << true;
    }
    void numberingTest()
    {
        QFETCH(bool, automatic);
        QFETCH(int, next);
        addVoucher(QStringLiteral("V"), QStringLiteral("V00099"));
        addVoucher(QStringLiteral("V"), QStringLiteral("V00120"));
        // Another journal's higher number does not count.
        addVoucher(QStringLiteral("W"), QStringLiteral("V00900"));
        QTEST(NumberingTestPasses(db(), journal(QStringLiteral("V"), QStringLiteral("Vevő"), automatic, QStringLiteral("V"), next)),
              "passes");
    }

    void numberingWithoutVouchersPasses()
    {
        QVERIFY(NumberingTestPasses(db(), journal(QStringLiteral("Q"), QStringLiteral("Új"), true, QStringLiteral("Q"), 1)));
        QVERIFY(!JournalHasVouchers(db(), Year, QStringLiteral("Q")));
        addVoucher(QStringLiteral("Q"), QStringLiteral("Q1"));
        QVERIFY(JournalHasVouchers(db(), Year, QStringLiteral("Q")));
    }

    void kindPages_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("first");
        QTest::newRow("customer") << 0 << int(PageCustomerSupplier) << true;
        QTest::newRow("supplier") << 1 << int(PageCustomerSupplier) << false;
        QTest::newRow("bank") << 2 << int(PageBank) << true;
        QTest::newRow("cash desk") << 3 << int(PageCash) << true;
        QTest::newRow("general") << 4 << int(PageGeneral) << true;
        QTest::newRow("general opening") << 5 << int(PageOpening) << true;
        QTest::newRow("itemised opening") << 6 << int(PageOpening) << false;
        QTest::newRow("closing") << 7 << int(PageClosing) << true;
        QTest::newRow("compensation") << 8 << int(PageGeneral) << false;
    }
    void kindPages()
    {
        QFETCH(int, kind);
        QFETCH(int, page);
        QFETCH(bool, first);
        QCOMPARE(int(PageOfKind(kind)), page);
        QCOMPARE(FirstChoiceOfKind(kind), first);
        // Round trip: the page and choice give the kind back.
        QCOMPARE(KindOfPage(KindPage(page), first), kind);
    }

    void unknownKindShowsAsGeneral()
    {
        QCOMPARE(PageOfKind(9), PageGeneral);
        QCOMPARE(KindOfPage(PageOfKind(9), FirstChoiceOfKind(9)), 4);
    }

    void currencyFollowsTheKind()
    {
        // A bank journal turned into a supplier journal keeps no foreign currency.
        QCOMPARE(CurrencyOfKind(2, QStringLiteral(" EUR "), QStringLiteral("USD")), QStringLiteral("EUR"));
        QCOMPARE(CurrencyOfKind(3, QStringLiteral("EUR"), QStringLiteral("USD")), QStringLiteral("USD"));
        QCOMPARE(CurrencyOfKind(1, QStringLiteral("EUR"), QStringLiteral("USD")), QStringLiteral("HUF"));
        QVERIFY(KindEditsTemplates(3));
        QVERIFY(!KindEditsTemplates(4));
    }

    void pickerPosition_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("foundYear");
        QTest::addColumn<QString>("foundCode");
        QTest::newRow("exact") << Year << "P" << Year << "P";
        QTest::newRow("unknown code: first of the year") << Year << "ZZ" << Year << "B";
        QTest::newRow("year without journals: the code elsewhere") << Year + 3 << "X" << Year + 1 << "X";
        QTest::newRow("neither: the last row") << Year + 3 << "ZZ" << Year + 1 << "X";
    }
    void pickerPosition()
    {
        // A table of its own holding only these journals.
        QVERIFY(db().exec(QStringLiteral("DELETE FROM main.Naplok")));
        addJournal(Year, QStringLiteral("P"));
        addJournal(Year, QStringLiteral("B"));
        addJournal(Year + 1, QStringLiteral("X"));
        mvdata::Table t(&db(), QStringLiteral("Naplok"));
        QVERIFY(t.setIndexName(QStringLiteral("EVNAPLO")));
        QVERIFY(t.open());
        QFETCH(int, year);
        QFETCH(QString, code);
        QVERIFY(PositionJournal(t, year, code));
        QTEST(t.value(QStringLiteral("EV")).toInt(), "foundYear");
        QTEST(t.value(QStringLiteral("NAPLOJEL")).toString(), "foundCode");
    }
};

QTEST_GUILESS_MAIN(TestNaploLogic)
#include "tst_naplologic.moc"
