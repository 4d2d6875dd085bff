// VAT-type rules: the dialog's checks, the two-digit return rows, the list's year and EU
// filter, the fast-find code and the text lookup.
#include "companyfixture.h"
#include "masterdata/afatipuslogic.h"

#include <QtTest>

#include <memory>

using namespace afatipus;

namespace {

constexpr int Year = 2030;

} // namespace

class TestAfaTipusLogic : public QObject {
    Q_OBJECT
    std::unique_ptr<CompanyFixture> f;
    mvdata::CompanyDatabase &db() { return f->gear.database(); }

    void addType(int year, int code, const QString &name)
    {
        QVERIFY(addRow(db(), QStringLiteral("AFATipusok"),
                       {{QStringLiteral("EV"), year}, {QStringLiteral("AFATIPUS"), code}, {QStringLiteral("SZOVEG"), name}}));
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
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("message");
        QTest::addColumn<int>("field");
        QTest::newRow("code 0") << 0 << "Belföldi" << 1801 << int(VatTypeField::Code);
        QTest::newRow("no name") << 107 << "  " << 1802 << int(VatTypeField::Name);
        QTest::newRow("complete") << 107 << "Belföldi" << 0 << -1;
    }
    void dialogChecks()
    {
        TAFATipusRecord r;
        TAFATipusok::ClearRecord(r);
        QFETCH(int, code);
        QFETCH(QString, name);
        r.AFATIPUS = int16_t(code);
        r.SZOVEG = name;
        const reg::TFieldCheck c = CheckVatTypeRecord(r);
        QTEST(c.message, "message");
        QTEST(c.field, "field");
    }

    void returnRows_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("one digit") << "5" << "05";
        QTest::newRow("one digit with blanks") << " 7 " << "07";
        QTest::newRow("two digits") << "42" << "42";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("too long") << "123" << "12";
    }
    void returnRows()
    {
        QFETCH(QString, typed);
        QTEST(ReturnRowCode(typed), "stored");
        TAFATipusRecord r;
        TAFATipusok::ClearRecord(r);
        r.BEVSOR[2] = typed;
        r.SZOVEG = QStringLiteral("  Név ") + QString(50, u'x');
        NormalizeVatTypeRecord(r);
        QTEST(r.BEVSOR[2], "stored");
        QCOMPARE(r.SZOVEG.size(), 40);
        QVERIFY(r.SZOVEG.startsWith(QStringLiteral("Név ")));
    }

    void listFilter_data()
    {
        QTest::addColumn<bool>("eu");
        QTest::addColumn<QList<int>>("codes");
        QTest::newRow("every type of the year") << false << QList<int>{101, 499, 500, 632};
        QTest::newRow("EU regime") << true << QList<int>{500, 632};
    }
    void listFilter()
    {
        QFETCH(bool, eu);
        for (int code : {101, 499, 500, 632})
            addType(Year, code, QStringLiteral("T%1").arg(code));
        addType(Year + 1, 633, QStringLiteral("other year"));
        mvdata::Table t(&db(), QStringLiteral("AFATipusok"));
        QVERIFY(t.setIndexName(QStringLiteral("AFATIPUSOK")));
        t.setFilter(ListFilter(Year, eu));
        t.setFiltered(true);
        QVERIFY(t.open());
        QList<int> seen;
        for (bool more = t.hasCurrentRow(); more && !t.eof(); more = t.next())
            seen << t.value(QStringLiteral("AFATIPUS")).toInt();
        QTEST(seen, "codes");
    }

    void listYearAndFastFind()
    {
        QCOMPARE(ListYear(2004), 2004);
        QCOMPARE(ListYear(0), QDate::currentDate().year());
        QCOMPARE(ListYear(1979), QDate::currentDate().year());
        QCOMPARE(FastFindCode(QStringLiteral("107")), 107);
        QCOMPARE(FastFindCode(QStringLiteral("1079")), 107);
        QCOMPARE(FastFindCode(QStringLiteral("05")), 5);
    }

    void typeText()
    {
        addType(Year, 107, QStringLiteral("Belföldi értékesítés 27% <&'>"));
        QCOMPARE(GetVatTypeText(Year, 107), QStringLiteral("Belföldi értékesítés 27% <&'>"));
        QCOMPARE(GetVatTypeText(Year + 1, 107), QString());
        QCOMPARE(GetVatTypeText(Year, 108), QString());
        QVERIFY(VatTypeExists(db(), Year, 107));
        QVERIFY(!VatTypeExists(db(), Year, 108));
    }
};

QTEST_GUILESS_MAIN(TestAfaTipusLogic)
#include "tst_afatipuslogic.moc"
