// The report engine's in-memory result table: cursor, lookups, typed stores with their totals,
// all-same flags, text forms, row selection and nested tables.
#include "printing/memtable.h"
#include "printing/tablevalues.h"

#include <QtTest>

class TestMemTable : public QObject {
    Q_OBJECT
private slots:
    void emptyTableAnswersDefaults();
    void readingLoopVisitsEveryRowOnce();
    void addFieldRefusalsAndLookups();
    void currencyTotals_data();
    void currencyTotals();
    void currencyTotalHeldAtTheRangeEnd();
    void allSameStaysFalseOnceBroken();
    void textForms_data();
    void textForms();
    void maximaAndSelection();
    void nestedTablesShareStructureAndFollowTheParent();
};

void TestMemTable::emptyTableAnswersDefaults()
{
    TTolvarMemoryDataTable t;
    t.AddField(QStringLiteral("N"), QString(), MemoryFieldType::Integer);
    t.Prepare();
    QVERIFY(t.First());
    QVERIFY(t.Eof(false));
    QVERIFY(t.Eof(true));
    t.Next();
    QCOMPARE(t.RecNo(), -1);
    QVERIFY(t.Eof(false));
    TTolvarMemoryFieldData *n = t.FieldDataByName(QStringLiteral("N"));
    QVERIFY(n);
    QCOMPARE(n->GetAsInteger(), 0);
    n->SetAsInteger(5);  // no row: ignored
    QCOMPARE(n->GetIntegerTotal(), 0);
    QCOMPARE(n->GetIntegerMax(), -2147483647);
}

void TestMemTable::readingLoopVisitsEveryRowOnce()
{
    TTolvarMemoryDataTable t;
    t.AddField(QStringLiteral("N"), QString(), MemoryFieldType::Integer);
    t.Prepare();
    t.Append();
    t.FieldDataByName(QStringLiteral("n"))->SetAsInteger(7);
    QVERIFY(!t.First());
    QVERIFY(!t.Eof(false));
    QVERIFY(t.Eof(true));
    t.Next();
    QVERIFY(t.Eof(false));
    QCOMPARE(t.RecNo(), 0);

    for (int v : {8, 9}) {
        t.Append();
        t.FieldDataByName(QStringLiteral("N"))->SetAsInteger(v);
    }
    QList<int> seen;
    for (t.First(); !t.Eof(false); t.Next()) seen << t.FieldDataByName(QStringLiteral("N"))->GetAsInteger();
    QCOMPARE(seen, (QList<int>{7, 8, 9}));
    t.Prior();
    QCOMPARE(t.RecNo(), 1);
    t.SetRecNo(7);  // outside: defaults
    QCOMPARE(t.FieldDataByName(QStringLiteral("N"))->GetAsInteger(), 0);
}

void TestMemTable::addFieldRefusalsAndLookups()
{
    TTolvarMemoryDataTable t;
    QCOMPARE(t.AddField(QStringLiteral("   "), QString(), MemoryFieldType::String), -1);
    QCOMPARE(t.AddField(QStringLiteral("X"), QString(), 9), -1);
    QCOMPARE(t.AddField(QStringLiteral("FORINTOSSZ"), QStringLiteral("first"), MemoryFieldType::Currency), 0);
    QCOMPARE(t.AddField(QStringLiteral("forintossz"), QStringLiteral("second"), MemoryFieldType::Integer), 1);
    t.Prepare();
    QCOMPARE(t.FieldIndex(QStringLiteral("ForintOssz")), 0);
    QCOMPARE(t.FieldByName(QStringLiteral("forintossz"))->DisplayLabel, QStringLiteral("first"));
    QCOMPARE(t.FieldIndex(QStringLiteral("NINCS")), -1);
    QVERIFY(!t.FieldDataByName(QStringLiteral("NINCS")));
    QCOMPARE(t.GetField(0)->ColumnIndex, -1);
    QVERIFY(t.GetField(0)->Visible);

    TTolvarMemoryDataTable shared;
    shared.ShareStructure(&t);
    QCOMPARE(shared.FieldCount(), 2);
    QCOMPARE(shared.AddField(QStringLiteral("Y"), QString(), MemoryFieldType::Integer), -1);
}

void TestMemTable::currencyTotals_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("totalAfterRewrite");
    QTest::newRow("running") << true << QStringList{"100", "70", "120,5"} << QString();
    QTest::newRow("plain") << false << QStringList{"100", "-30", "50,5"} << QStringLiteral("80");
}

void TestMemTable::currencyTotals()
{
    QFETCH(bool, running);
    QFETCH(QStringList, stored);
    QFETCH(QString, totalAfterRewrite);
    TTolvarMemoryDataTable t;
    t.AddField(QStringLiteral("EGYENLEG"), QString(), MemoryFieldType::Currency, running);
    t.Prepare();
    for (qint64 units : {1000000LL, -300000LL, 505000LL}) {
        t.Append();
        t.FieldDataByName(QStringLiteral("EGYENLEG"))->SetAsCurrency(Money::fromUnits(units));
    }
    TTolvarMemoryFieldData *f = t.FieldDataByName(QStringLiteral("EGYENLEG"));
    QStringList got;
    for (t.First(); !t.Eof(false); t.Next()) got << f->GetAsString();
    QCOMPARE(got, stored);
    QCOMPARE(f->GetCurrencyTotal(), Money::fromUnits(1205000));
    if (!running) {
        t.SetRecNo(2);
        f->SetAsCurrency(Money::fromInt(10));
        QCOMPARE(mvtable::MoneyToText(f->GetCurrencyTotal()), totalAfterRewrite);
    }
}

// A row at the money range's end (a statement row that reached it) plus 100 000 000 more: the
// column's total reads 922 337 203 685 477,5807 instead of wrapping to a negative figure, and
// setting the second row to 0 gives the first row's amount back exactly.
void TestMemTable::currencyTotalHeldAtTheRangeEnd()
{
    TTolvarMemoryDataTable t;
    t.AddField(QStringLiteral("OSSZEG"), QString(), MemoryFieldType::Currency);
    t.Prepare();
    for (Money m : {Money::fromUnits(Money::MaxUnits), Money::fromInt(100000000)}) {
        t.Append();
        t.FieldDataByName(QStringLiteral("OSSZEG"))->SetAsCurrency(m);
    }
    TTolvarMemoryFieldData *f = t.FieldDataByName(QStringLiteral("OSSZEG"));
    QCOMPARE(f->GetCurrencyTotal(), Money::fromUnits(Money::MaxUnits));
    t.SetRecNo(1);   // rows count from 0
    f->SetAsCurrency(Money());
    QCOMPARE(f->GetCurrencyTotal(), Money::fromUnits(Money::MaxUnits));
    t.SetRecNo(0);
    f->SetAsCurrency(Money::fromInt(5));
    QCOMPARE(f->GetCurrencyTotal(), Money::fromInt(5));
}

void TestMemTable::allSameStaysFalseOnceBroken()
{
    TTolvarMemoryDataTable t;
    t.AddField(QStringLiteral("DEVIZANEM"), QString(), MemoryFieldType::String);
    t.Prepare();
    auto put = [&](const QString &v) { t.Append(); t.FieldDataByName(QStringLiteral("DEVIZANEM"))->SetAsString(v); };
    put(QStringLiteral("HUF"));
    put(QStringLiteral("HUF"));
    TTolvarMemoryFieldData *f = t.FieldDataByName(QStringLiteral("DEVIZANEM"));
    QVERIFY(f->AllSame);
    put(QStringLiteral("EUR"));
    QVERIFY(!f->AllSame);
    f->SetAsString(QStringLiteral("HUF"));
    QVERIFY(!f->AllSame);
    f->RecalcAllSame();
    QVERIFY(f->AllSame);
}

void TestMemTable::textForms_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("text");
    QTest::newRow("currency decimal comma") << int(MemoryFieldType::Currency) << "12,5" << "12,5";
    QTest::newRow("currency not a number") << int(MemoryFieldType::Currency) << "12a" << "0";
    QTest::newRow("currency rounded") << int(MemoryFieldType::Currency) << "0,00005" << "0,0001";
    QTest::newRow("float") << int(MemoryFieldType::Float) << "-3,25" << "-3,25";
    QTest::newRow("integer bad") << int(MemoryFieldType::Integer) << "7x" << "0";
    QTest::newRow("boolean one") << int(MemoryFieldType::Boolean) << "1" << "1";
    QTest::newRow("boolean other") << int(MemoryFieldType::Boolean) << "true" << "0";
    QTest::newRow("date text stores 0") << int(MemoryFieldType::DateTime) << "2004.01.31." << "";
    QTest::newRow("day number") << int(MemoryFieldType::DateTime) << "38017" << "2004.01.31.";
}

void TestMemTable::textForms()
{
    QFETCH(int, type);
    QFETCH(QString, input);
    QFETCH(QString, text);
    TTolvarMemoryDataTable t;
    t.AddField(QStringLiteral("F"), QString(), quint8(type));
    t.Prepare();
    t.Append();
    TTolvarMemoryFieldData *f = t.FieldData(0);
    f->SetAsString(input);
    QCOMPARE(f->GetAsString(), text);
    // A setter of another type is ignored and a getter of another type answers the default.
    if (type != MemoryFieldType::Float) {
        f->SetAsFloat(99.0);
        QCOMPARE(f->GetAsString(), text);
        QCOMPARE(f->GetAsFloat(), 0.0);
    }
}

void TestMemTable::maximaAndSelection()
{
    TTolvarMemoryDataTable t;
    t.AddField(QStringLiteral("N"), QString(), MemoryFieldType::Integer);
    t.AddField(QStringLiteral("D"), QString(), MemoryFieldType::DateTime);
    t.Prepare();
    for (int v : {3, -8, 5}) {
        t.Append();
        t.FieldDataByName(QStringLiteral("N"))->SetAsInteger(v);
        t.FieldDataByName(QStringLiteral("D"))->SetAsDate(QDate(2020, 1, 1).addDays(v));
    }
    TTolvarMemoryFieldData *n = t.FieldDataByName(QStringLiteral("N"));
    QCOMPARE(n->GetIntegerMax(), 5);
    QCOMPARE(n->GetIntegerMin(), -8);
    QCOMPARE(t.FieldDataByName(QStringLiteral("D"))->GetAsInteger(), int(mvtable::DateToDays(QDate(2020, 1, 6))));
    QCOMPARE(mvtable::DaysToDate(t.FieldDataByName(QStringLiteral("D"))->GetDateTimeMin()), QDate(2019, 12, 24));

    t.SetRowSelection(true);
    QVERIFY(t.RowSelected(0) && t.RowSelected(2));
    t.SetRowSelected(5, false);
    QVERIFY(t.RowSelected(5));
    t.SetRowSelected(1, false);
    QVERIFY(!t.RowSelected(1));
    n->SetSelectionSource(&t);
    n->RecalcTotal();
    QCOMPARE(n->GetIntegerTotal(), 8);
    n->SetSelectionSource(nullptr);
    n->RecalcTotal();
    QCOMPARE(n->GetIntegerTotal(), 0);
}

void TestMemTable::nestedTablesShareStructureAndFollowTheParent()
{
    TTolvarMemoryDataTable t;
    t.AddField(QStringLiteral("PARTNER"), QString(), MemoryFieldType::String);
    t.AddField(QStringLiteral("TETELEK"), QString(), MemoryFieldType::Table);
    t.Prepare();
    QVERIFY(!t.FieldDataByName(QStringLiteral("TETELEK")));
    TTolvarMemoryDataTable *first = nullptr;
    for (int p = 0; p < 2; ++p) {
        t.Append();
        TTolvarMemoryDataTable *d = t.DetailTableByName(QStringLiteral("tetelek"));
        QVERIFY(d);
        if (!first) {
            d->AddField(QStringLiteral("OSSZEG"), QString(), MemoryFieldType::Currency);
            d->Prepare();
            first = d;
        } else {
            d->ShareStructure(first);
        }
        for (int i = 1; i <= 2; ++i) {
            d->Append();
            d->FieldDataByName(QStringLiteral("OSSZEG"))->SetAsCurrency(Money::fromInt(10 * p + i));
        }
    }
    QVERIFY(!t.DetailTableByName(QStringLiteral("PARTNER")));
    t.SetRecNo(1);
    TTolvarMemoryDataTable *d = t.DetailTableByName(QStringLiteral("TETELEK"));
    QCOMPARE(d->FieldCount(), 1);
    QCOMPARE(d->RecNo(), 0);
    QCOMPARE(d->FieldDataByName(QStringLiteral("OSSZEG"))->GetAsCurrency(), Money::fromInt(11));
    QCOMPARE(d->FieldDataByName(QStringLiteral("OSSZEG"))->GetCurrencyTotal(), Money::fromInt(23));
    // Descriptors are shared: a label set through one nested table shows in the other.
    d->GetField(0)->DisplayLabel = QStringLiteral("Összeg");
    QCOMPARE(first->GetField(0)->DisplayLabel, QStringLiteral("Összeg"));
}

QTEST_GUILESS_MAIN(TestMemTable)
#include "tst_memtable.moc"
