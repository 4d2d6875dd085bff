// The in-memory dataset: cursor and flags, nulls and conversions of its fields, the
// master-detail link, search, bookmarks, deletion, copying, filter and sort order.
#include "printing/tablevalues.h"
#include "printing/virtualtable.h"

#include <QBuffer>
#include <QtTest>

#include <cmath>
#include <functional>

namespace {
// Raises VirtualTableError with exactly `text`, or fails.
bool raisesWith(const std::function<void()> &fn, const QString &text)
{
    try {
        fn();
    } catch (const VirtualTableError &e) {
        return e.text() == text;
    }
    // Reached only when fn returns without raising. An exception of another type is not caught
    // here and leaves the helper, so the test reports it as unexpected.
    return false;
}

// A table of partners, VAT rows and amounts.
void fillItems(TVirtualTable &t, const QList<std::tuple<QString, int, int>> &rows)
{
    // The order of creation fixes the field indexes: PARTNER 0, AFASOR 1, OSSZEG 2. The sort keys
    // in filterEventAndSortKeys rely on them.
    t.Fields().CreateField(QStringLiteral("PARTNER"), VirtualFieldType::String);
    t.Fields().CreateField(QStringLiteral("AFASOR"), VirtualFieldType::Integer);
    t.Fields().CreateField(QStringLiteral("OSSZEG"), VirtualFieldType::Currency);
    for (const auto &[p, s, o] : rows) {
        // Append makes the new record the current one and the setters write into it, so the cursor
        // stands on the last row when the helper returns.
        t.Append();
        t.FieldByName(QStringLiteral("PARTNER"))->SetAsString(p);
        t.FieldByName(QStringLiteral("AFASOR"))->SetAsInteger(s);
        t.FieldByName(QStringLiteral("OSSZEG"))->SetAsCurrency(Money::fromInt(o));
    }
}

// Collects the field's text over the visible records in reading order. It moves the table's cursor
// and leaves it on the last record read, not past it.
QStringList readAll(TVirtualTable &t, const QString &field)
{
    QStringList out;
    // Eof(true) turns true only once Next has found nothing further. With Eof(false), which
    // already holds on the last record, the loop would drop that record.
    for (t.First(); !t.Eof(true); t.Next()) out << t.FieldByName(field)->GetAsString();
    return out;
}
} // namespace

// Each slot builds its own tables, so no state passes from one test to the next. A slot ending in
// _data supplies the rows for the slot of the same name, which QTest runs once for each row.
class TestVirtualTable : public QObject {
    Q_OBJECT
private slots:
    void emptyAndFieldlessTables();
    void readingLoopReadsLastRecordOnce();
    void newRecordsAreNull();
    void conversions_data();
    void conversions();
    void conversionErrors();
    void masterDetailLink_data();
    void masterDetailLink();
    void linkRegistrationAndRelease();
    void locate();
    void deleteMovesAsDescribed();
    void bookmarks();
    void copyRecordsTakesVisibleRecordsAndSharedFields();
    void filterEventAndSortKeys();
    void aggregatesFollowVisibleRecords();
    void collectionErrors();
    void setFieldTakesDefinitionAndValues();
    void blobBytes();
};

void TestVirtualTable::emptyAndFieldlessTables()
{
    TVirtualTable bare;
    // Records cannot be added before the table has at least one field.
    QVERIFY(raisesWith([&] { bare.Append(); }, QStringLiteral("FieldCount=0!")));

    TVirtualTable t;
    t.Fields().CreateField(QStringLiteral("A"), VirtualFieldType::Integer);
    t.First();
    // An empty table is at its beginning and its end at once, so a reading loop does not run its
    // body at all.
    QVERIFY(t.Bof(true) && t.Eof(true) && t.Eof(false));
    QVERIFY(raisesWith([&] { t.Delete(); }, QStringLiteral("RecordCount=0!")));
    // Reading with no current record raises an error, unlike reading a null, which gives a default
    // value.
    QVERIFY(raisesWith([&] { t.FieldByName(QStringLiteral("A"))->GetAsInteger(); }, QStringLiteral("Invalid record index!")));
}

void TestVirtualTable::readingLoopReadsLastRecordOnce()
{
    TVirtualTable t;
    fillItems(t, {{QStringLiteral("P1"), 1, 10}});
    t.First();
    QVERIFY(!t.Eof(true));
    QVERIFY(t.Eof(false));
    t.Next();
    QVERIFY(t.Eof(true));
    // The Next that found nothing set the end flag but left the cursor on record 0.
    QCOMPARE(t.GetRecNo(), 0);

    TVirtualTable three;
    fillItems(three, {{"A", 1, 1}, {"B", 1, 2}, {"C", 1, 3}});
    QCOMPARE(readAll(three, QStringLiteral("PARTNER")), (QStringList{"A", "B", "C"}));
    // The loop ended with the cursor still on C, so one step back reaches B.
    three.Prior();
    QCOMPARE(three.FieldByName(QStringLiteral("PARTNER"))->GetAsString(), QStringLiteral("B"));
    three.SetRecNo(0);
    QCOMPARE(three.GetRecNo(), 0);
    QVERIFY(three.Bof(false));
}

void TestVirtualTable::newRecordsAreNull()
{
    TVirtualTable t;
    // The types are walked as consecutive numbers, and each field's name carries its number: F2 is
    // the field of type 2.
    for (quint8 type = VirtualFieldType::Integer; type <= VirtualFieldType::Memo; ++type)
        t.Fields().CreateField(QStringLiteral("F%1").arg(type), type);
    t.Append();
    for (int i = 0; i < t.Fields().GetCount(); ++i) {
        TCustomVirtualField *f = t.Fields().GetField(i);
        QVERIFY(f->IsNull());
        QVERIFY(f->GetAsVariant().isNull());
        // A null converts to 0 and false without an error, so only IsNull or the variant tells it
        // from a stored zero.
        QCOMPARE(f->GetAsInteger(), 0);
        QVERIFY(!f->GetAsBoolean());
    }
    TCustomVirtualField *s = t.FieldByName(QStringLiteral("F2"));
    QCOMPARE(s->GetAsString(), QString());
    s->SetAsString(QString());
    // An empty string is a value. It takes an invalid variant, as below, to make the field null
    // again.
    QVERIFY(!s->IsNull());
    s->SetAsVariant(QVariant());
    QVERIFY(s->IsNull());
}

void TestVirtualTable::conversions_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("input");    // written with the setter of its own type
    QTest::addColumn<QString>("asString");
    QTest::addColumn<int>("asInteger");
    QTest::addColumn<bool>("asBoolean");

    // A string field keeps 255 characters, so 45 of the 300 are cut. Text that is no number reads
    // as integer 0.
    QTest::newRow("string of 300 chars") << int(VirtualFieldType::String) << QVariant(QString(300, u'x'))
                                         << QString(255, u'x') << 0 << true;
    // False is stored in a string field as empty text, which is what reads back as false.
    QTest::newRow("string false is empty") << int(VirtualFieldType::String) << QVariant(false) << QString() << 0 << false;
    // The boolean of a string asks whether there is any text, not what number it spells.
    QTest::newRow("string 0 reads true") << int(VirtualFieldType::String) << QVariant(QStringLiteral("0")) << "0" << 0 << true;
    QTest::newRow("string 12a") << int(VirtualFieldType::String) << QVariant(QStringLiteral("12a")) << "12a" << 0 << true;
    // Money counts 10 000 units to the forint, so 25000 is 2.5. Halves go to the even neighbour:
    // 2.5 gives 2 here, and 3.5 gives 4 in the next row.
    QTest::newRow("integer 2.5 Ft") << int(VirtualFieldType::Integer) << QVariant::fromValue(Money::fromUnits(25000))
                                    << "2" << 2 << true;
    QTest::newRow("integer 3.5 Ft") << int(VirtualFieldType::Integer) << QVariant::fromValue(Money::fromUnits(35000))
                                    << "4" << 4 << true;
    // -123450 units are -12.345: the text has a decimal comma, and the integer is the nearest
    // whole number, -12.
    QTest::newRow("currency") << int(VirtualFieldType::Currency) << QVariant::fromValue(Money::fromUnits(-123450))
                              << "-12,345" << -12 << true;
    QTest::newRow("float half to even") << int(VirtualFieldType::Float) << QVariant(2.5) << "2,5" << 2 << true;
    QTest::newRow("boolean") << int(VirtualFieldType::Boolean) << QVariant(true) << "1" << 1 << true;
    // Days are counted from 30 December 1899, which makes 31 January 2004 day 38017. A time of
    // midnight is left out of the text.
    QTest::newRow("date at midnight") << int(VirtualFieldType::DateTime) << QVariant(QDateTime(QDate(2004, 1, 31), QTime(0, 0)))
                                      << "2004.01.31." << 38017 << true;
    // The integer is the day with its time cut off, not rounded: 13:05 is about 0.545 of a day,
    // and rounding would give 38018.
    QTest::newRow("date and time") << int(VirtualFieldType::DateTime) << QVariant(QDateTime(QDate(2004, 1, 31), QTime(13, 5)))
                                   << "2004.01.31. 13:05:00" << 38017 << true;
}

void TestVirtualTable::conversions()
{
    QFETCH(int, type);
    QFETCH(QVariant, input);
    QFETCH(QString, asString);
    QFETCH(int, asInteger);
    QFETCH(bool, asBoolean);
    TVirtualTable t;
    TCustomVirtualField *f = t.Fields().CreateField(QStringLiteral("F"), quint8(type));
    t.Append();
    // The type held by the variant picks the setter, whatever the field's own type is, so a row
    // can test a conversion on writing as well as on reading. Money is a custom type with no
    // built-in id, hence the comparison of meta types.
    if (input.metaType().id() == QMetaType::Bool) f->SetAsBoolean(input.toBool());
    else if (input.metaType() == QMetaType::fromType<Money>()) f->SetAsCurrency(input.value<Money>());
    else if (input.metaType().id() == QMetaType::Double) f->SetAsFloat(input.toDouble());
    else if (input.metaType().id() == QMetaType::QDateTime) f->SetAsDateTime(mvtable::DateTimeToDays(input.toDateTime()));
    else f->SetAsString(input.toString());
    QCOMPARE(f->GetAsString(), asString);
    QCOMPARE(f->GetAsInteger(), asInteger);
    QCOMPARE(f->GetAsBoolean(), asBoolean);
}

void TestVirtualTable::conversionErrors()
{
    TVirtualTable t;
    TCustomVirtualField *i = t.Fields().CreateField(QStringLiteral("I"), VirtualFieldType::Integer);
    TCustomVirtualField *s = t.Fields().CreateField(QStringLiteral("S"), VirtualFieldType::String);
    TCustomVirtualField *d = t.Fields().CreateField(QStringLiteral("D"), VirtualFieldType::DateTime);
    TCustomVirtualField *b = t.Fields().CreateField(QStringLiteral("B"), VirtualFieldType::Boolean);
    t.Append();
    // An integer field refuses such text when it is written. A string field takes it, and the
    // error comes only when it is read as currency or float; read as an integer it gives 0.
    QVERIFY(raisesWith([&] { i->SetAsString(QStringLiteral("12a")); }, QStringLiteral("Convert error!")));
    s->SetAsString(QStringLiteral("12a"));
    QVERIFY_THROWS_EXCEPTION(VirtualTableError, s->GetAsCurrency());
    QVERIFY_THROWS_EXCEPTION(VirtualTableError, s->GetAsFloat());
    d->SetAsBoolean(true);
    QCOMPARE(mvtable::DaysToDate(d->GetAsDateTime()), QDate::currentDate());
    // True written to a date field stands for today, as a whole day with no time part.
    QCOMPARE(d->GetAsDateTime(), std::trunc(d->GetAsDateTime()));
    b->SetAsBoolean(true);
    QCOMPARE(b->GetDisplayText(), QStringLiteral("True"));
    b->DisplayFormat = QStringLiteral("Nem");
    // With the single word Nem as its format a true value shows an empty text, where without a
    // format it shows True.
    QCOMPARE(b->GetDisplayText(), QString());
    QVERIFY(raisesWith([&] { i->SetTable(nullptr); }, QStringLiteral("VirtualTable is NULL!")));
}

void TestVirtualTable::masterDetailLink_data()
{
    QTest::addColumn<QString>("names");
    QTest::addColumn<QStringList>("amounts");  // the detail's OSSZEG for master P1 / row 1
    // Both fields must match: the row of 20 belongs to P1 but has AFASOR 2, so it stays hidden.
    QTest::newRow("semicolons") << "PARTNER; AFASOR" << QStringList{"10", "30"};
    QTest::newRow("commas and blanks") << "PARTNER , AFASOR" << QStringList{"10", "30"};
    // The detail has no NINCS field. That name is dropped and the link runs on PARTNER alone,
    // which lets all three P1 rows through.
    QTest::newRow("one name missing on a side") << "PARTNER;NINCS" << QStringList{"10", "20", "30"};
}

void TestVirtualTable::masterDetailLink()
{
    QFETCH(QString, names);
    QFETCH(QStringList, amounts);
    TVirtualTable master, detail;
    master.Fields().CreateField(QStringLiteral("PARTNER"), VirtualFieldType::String);
    master.Fields().CreateField(QStringLiteral("AFASOR"), VirtualFieldType::Integer);
    master.Fields().CreateField(QStringLiteral("NINCS"), VirtualFieldType::Integer);
    for (const auto &[p, s] : QList<std::pair<QString, int>>{{"P1", 1}, {"P2", 2}}) {
        master.Append();
        master.FieldByName(QStringLiteral("PARTNER"))->SetAsString(p);
        master.FieldByName(QStringLiteral("AFASOR"))->SetAsInteger(s);
    }
    fillItems(detail, {{"P1", 1, 10}, {"P1", 2, 20}, {"P1", 1, 30}, {"P2", 2, 40}});
    detail.SetMasterTable(&master);
    detail.SetMasterFields(names);
    master.First();
    // The detail follows the master's current record; moving the master is enough, with no call on
    // the detail to refresh it.
    QCOMPARE(readAll(detail, QStringLiteral("OSSZEG")), amounts);
    QCOMPARE(detail.GetRecordCount(), amounts.size());
    master.Next();
    QCOMPARE(readAll(detail, QStringLiteral("OSSZEG")), QStringList{"40"});
    // GetRecordCount counts what the link lets through, GetPhysicalCount every stored record.
    QCOMPARE(detail.GetPhysicalCount(), 4);
}

void TestVirtualTable::linkRegistrationAndRelease()
{
    // On the heap, so that it can be destroyed below while a detail is still linked to it.
    auto *master = new TVirtualTable;
    fillItems(*master, {{"P1", 1, 1}});
    TVirtualTable other;
    fillItems(other, {{"P1", 1, 1}, {"P2", 1, 2}});
    {
        TVirtualTable first;
        fillItems(first, {{"P1", 1, 1}});
        first.SetMasterTable(master);
        first.SetMasterFields(QStringLiteral("PARTNER"));
        other.SetMasterTable(master);
        other.SetMasterFields(QStringLiteral("PARTNER"));
        // Unlinking, linking again and setting the same fields twice must leave one entry in the
        // master's list, not one for each call.
        other.SetMasterTable(nullptr);
        other.SetMasterFields(QString());
        other.SetMasterTable(master);
        other.SetMasterFields(QStringLiteral("PARTNER"));
        other.SetMasterFields(QStringLiteral("PARTNER"));
        QCOMPARE(master->DetailTables().size(), 2);
        QCOMPARE(master->DetailTables().count(&other), 1);
    }
    // The first detail went out of scope, and its destruction took it off the master's list; a
    // pointer left there would dangle.
    QCOMPARE(master->DetailTables(), QList<TVirtualTable *>{&other});
    QCOMPARE(other.GetRecordCount(), 1);
    delete master;
    QVERIFY(!other.MasterTable());
    // Destroying the master clears the detail's pointer to it. Without a link both records are
    // visible again.
    QCOMPARE(other.GetRecordCount(), 2);
}

void TestVirtualTable::locate()
{
    TVirtualTable t;
    fillItems(t, {{"P1", 1, 10}, {"P2", 2, 20}, {"P2", 3, 30}});
    t.SetRecNo(1);
    // One field name needs a plain value: a list fails even though P2 is there. The reverse, two
    // names with a plain value, fails below. A failed search leaves the cursor where it was.
    QVERIFY(!t.Locate(QStringLiteral("PARTNER"), QVariantList{QStringLiteral("P2")}));
    QCOMPARE(t.GetRecNo(), 1);
    QVERIFY(!t.Locate(QStringLiteral("PARTNER;AFASOR"), QVariant(QStringLiteral("P2"))));
    QVERIFY(!t.Locate(QStringLiteral("PARTNER"), QVariant(QStringLiteral("P9"))));
    QCOMPARE(t.GetRecNo(), 1);
    // Names are matched without regard to case or blanks, and values by position. Record 1 is also
    // P2 but has AFASOR 2, so the match is record 2.
    QVERIFY(t.Locate(QStringLiteral("PARTNER; afasor"), QVariantList{QStringLiteral("P2"), 3}));
    QCOMPARE(t.GetRecNo(), 2);
    // The match lies before the cursor, so the search is not limited to the records after it.
    QVERIFY(t.Locate(QStringLiteral("OSSZEG"), QVariant::fromValue(Money::fromInt(10))));
    QCOMPARE(t.GetRecNo(), 0);
    // The unknown name is dropped first, which leaves one name, and so the plain value is
    // accepted. The integer 20 matches the currency 20.
    QVERIFY(t.Locate(QStringLiteral("NINCS;OSSZEG"), QVariant(20)));
    QCOMPARE(t.GetRecNo(), 1);
}

void TestVirtualTable::deleteMovesAsDescribed()
{
    TVirtualTable t;
    fillItems(t, {{"A", 1, 1}, {"B", 1, 2}, {"C", 1, 3}});
    t.SetRecNo(1);
    t.Delete();
    // The next record moves up into the deleted one's number, so the cursor now stands on C
    // without a Next.
    QCOMPARE(t.GetRecNo(), 1);
    QCOMPARE(t.FieldByName(QStringLiteral("PARTNER"))->GetAsString(), QStringLiteral("C"));
    QVERIFY(!t.Eof(true));
    t.Delete();
    // With the last record deleted the cursor steps back to A and the end flag is set, so a loop
    // that deletes as it goes will stop.
    QCOMPARE(t.GetRecNo(), 0);
    QCOMPARE(t.FieldByName(QStringLiteral("PARTNER"))->GetAsString(), QStringLiteral("A"));
    QVERIFY(t.Eof(true));
    t.Insert(0);
    QCOMPARE(t.GetPhysicalCount(), 2);
    // The new null record takes place 0 and pushes A to place 1, where the cursor stands.
    QCOMPARE(t.GetRecNo(), 1);
    QCOMPARE(readAll(t, QStringLiteral("PARTNER")), (QStringList{QString(), "A"}));
}

void TestVirtualTable::bookmarks()
{
    TVirtualTable t;
    fillItems(t, {{"A", 1, 1}, {"B", 1, 2}});
    QVERIFY(raisesWith([&] { t.SetBookmarkSlot(8); }, QStringLiteral("Illegal bookmark index!")));
    t.SetRecNo(1);
    t.SetBookmarkSlot(0);
    t.First();
    QVERIFY(t.GotoBookmarkSlot(0));
    QCOMPARE(t.GetRecNo(), 1);
    t.DeleteAll();
    QCOMPARE(t.GetPhysicalCount(), 0);
    // True does not mean that a record is current: in the emptied table the record number is -1.
    QVERIFY(t.GotoBookmarkSlot(0));
    QCOMPARE(t.GetRecNo(), -1);
}

void TestVirtualTable::copyRecordsTakesVisibleRecordsAndSharedFields()
{
    TVirtualTable master, source, copy;
    fillItems(master, {{"P2", 1, 0}});
    fillItems(source, {{"P1", 1, 10}, {"P2", 2, 20}, {"P2", 3, 30}});
    source.SetMasterTable(&master);
    source.SetMasterFields(QStringLiteral("PARTNER"));
    copy.Fields().CreateField(QStringLiteral("partner"), VirtualFieldType::String);
    copy.Fields().CreateField(QStringLiteral("OSSZEG"), VirtualFieldType::Float);
    copy.Fields().CreateField(QStringLiteral("MEGJEGYZES"), VirtualFieldType::String);
    // Only the two P2 rows that the link shows are copied. OSSZEG goes from currency to float, and
    // a field the source lacks stays null.
    copy.CopyRecordsFrom(&source, true);
    QCOMPARE(copy.GetPhysicalCount(), 2);
    QCOMPARE(readAll(copy, QStringLiteral("OSSZEG")), (QStringList{"20", "30"}));
    copy.First();
    QVERIFY(copy.FieldByName(QStringLiteral("MEGJEGYZES"))->IsNull());

    TVirtualTable assigned;
    source.AssignTo(&assigned);
    // The destination had no fields of its own; it takes over the source's three.
    QCOMPARE(assigned.Fields().GetCount(), 3);
    QCOMPARE(readAll(assigned, QStringLiteral("AFASOR")), (QStringList{"2", "3"}));
    // The test object is a QObject but no TVirtualTable, which AssignTo finds out at run time.
    QVERIFY(raisesWith([&] { source.AssignTo(this); }, QStringLiteral("Destination class must be TVirtualTable!")));
}

void TestVirtualTable::filterEventAndSortKeys()
{
    TVirtualTable t;
    fillItems(t, {{"C", 1, 5}, {"A", 2, 7}, {"B", 1, 9}, {"A", 1, 3}});
    t.SetFiltered(true);  // no handler: nothing counts as visible
    QCOMPARE(t.GetRecordCount(), 0);
    t.SetFiltered(false);
    // The handler judges the table's current record, so it reads fields just as any caller does
    // and must not move the cursor.
    t.SetOnFilter([](TVirtualTable &table, bool &accept) {
        accept = table.FieldByName(QStringLiteral("AFASOR"))->GetAsInteger() == 1;
    });
    t.SetFiltered(true);
    QCOMPARE(t.GetRecordCount(), 3);
    QCOMPARE(readAll(t, QStringLiteral("PARTNER")), (QStringList{"C", "B", "A"}));

    // A key is a field index and a descending flag: PARTNER upwards, then OSSZEG downwards. Of the
    // two A rows 7 therefore comes before 3.
    t.SetSortKeys({{0, false}, {2, true}});
    t.Refresh();
    QCOMPARE(readAll(t, QStringLiteral("PARTNER")), (QStringList{"A", "B", "C"}));
    t.SetFiltered(false);
    QCOMPARE(readAll(t, QStringLiteral("OSSZEG")), (QStringList{"7", "3", "9", "5"}));
    t.First();
    // GetRecNo gives the stored position, not the place in the sort order: the A row with 7 was
    // appended second.
    QCOMPARE(t.GetRecNo(), 1);
}

void TestVirtualTable::aggregatesFollowVisibleRecords()
{
    TVirtualTable t;
    TCustomVirtualField *f = t.Fields().CreateField(QStringLiteral("X"), VirtualFieldType::Float);
    TCustomVirtualField *c = t.Fields().CreateField(QStringLiteral("C"), VirtualFieldType::Currency);
    for (double v : {9.0, 2.0, 4.0}) {
        t.Append();
        f->SetAsFloat(v);
        // The amounts are 2.25, 0.5 and 1, together 3.75, or 37500 units.
        c->SetAsFloat(v / 4);
    }
    QCOMPARE(c->SumAsCurrency(), Money::fromUnits(37500));
    QVERIFY(!c->GetAllSame());
    // The filter keeps 2 and 4, so the sums below are 6 and, in currency, 0.5 + 1 = 1.5.
    t.SetOnFilter([f](TVirtualTable &, bool &accept) { accept = f->GetAsFloat() < 5; });
    t.SetFiltered(true);
    // SetRecNo counts visible records: number 1 is the second one shown, the value 4, which is
    // stored at position 2.
    t.SetRecNo(1);
    // The maximum starts at physical record 0 even though the filter hides it.
    QCOMPARE(f->MaxAsFloat(), 9.0);
    QCOMPARE(f->MinAsFloat(), 2.0);
    QCOMPARE(f->SumAsInteger(), 6);
    QCOMPARE(c->SumAsCurrency(), Money::fromUnits(15000));
    QCOMPARE(t.GetRecNo(), 2);  // restored after the walk
}

void TestVirtualTable::collectionErrors()
{
    TVirtualTable t;
    QVERIFY(raisesWith([&] { t.Fields().CreateField(QStringLiteral("X"), 9); }, QStringLiteral("Ismeretlen mezőtípus!")));
    for (int i = 0; i < 5; ++i) t.Fields().CreateField(QStringLiteral("F%1").arg(i), VirtualFieldType::Integer);
    // The valid indexes are 0 to 4; one equal to the count is refused.
    QVERIFY(raisesWith([&] { t.Fields().GetField(5); }, QStringLiteral("Érvénytelen index")));
    QStringList names;
    t.Fields().GetFieldNames(names);
    QCOMPARE(names.size(), 5);
    t.Fields().Delete(0);
    // The fields after the deleted one are renumbered, so an index kept from before may now mean
    // another field.
    QCOMPARE(t.Fields().GetField(0)->Index(), 0);
    QCOMPARE(t.Fields().GetField(0)->Name, QStringLiteral("F1"));
}

void TestVirtualTable::setFieldTakesDefinitionAndValues()
{
    // Three source records (the middle one null) assigned to a four-record string field of
    // another table: converted values, null kept, the extra record nulled, cursors unmoved.
    TVirtualTable source, target;
    TCustomVirtualField *amount = source.Fields().CreateField(QStringLiteral("OSSZEG"), VirtualFieldType::Currency);
    amount->DisplayFormat = QStringLiteral("0.00");
    for (const int v : {12, 0, 7}) {
        source.Append();
        // For 0 no setter is called, so the record keeps the null that Append gave it.
        if (v) amount->SetAsCurrency(Money::fromInt(v));
    }
    target.Fields().CreateField(QStringLiteral("X"), VirtualFieldType::Integer);
    TCustomVirtualField *text = target.Fields().CreateField(QStringLiteral("SZOVEG"), VirtualFieldType::String);
    for (int i = 0; i < 4; ++i) {
        target.Append();
        text->SetAsString(QStringLiteral("régi"));
    }
    source.GotoBookmark(1);
    target.GotoBookmark(2);
    // The definition is copied into the existing field object: the pointer held in text stays
    // valid, and the field is found under its new name.
    target.Fields().SetField(1, amount);
    QCOMPARE(source.GetRecNo(), 1);
    QCOMPARE(target.GetRecNo(), 2);
    QCOMPARE(text->Name, QStringLiteral("OSSZEG"));
    QCOMPARE(text->DisplayFormat, QStringLiteral("0.00"));
    QCOMPARE(target.FieldByName(QStringLiteral("OSSZEG")), text);
    QStringList values;
    QList<bool> nulls;
    for (int r = 0; r < 4; ++r) {
        target.GotoBookmark(r);
        values << text->GetAsString();
        nulls << text->IsNull();
    }
    // The display format does not reach GetAsString: 12, not 12.00. A null reads as empty text, so
    // the null flags are checked apart.
    QCOMPARE(values, QStringList({"12", "", "7", ""}));
    QCOMPARE(nulls, QList<bool>({false, true, false, true}));
    // SetField replaces an existing field; an index equal to the count does not append one.
    QVERIFY(raisesWith([&] { target.Fields().SetField(2, amount); }, QStringLiteral("Érvénytelen index")));
}

void TestVirtualTable::blobBytes()
{
    TVirtualTable t;
    TCustomVirtualField *b = t.Fields().CreateField(QStringLiteral("B"), VirtualFieldType::Blob);
    t.Append();
    b->SetAsString(QStringLiteral("Árvíztűrő"));
    QCOMPARE(b->GetAsString(), QStringLiteral("Árvíztűrő"));
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    b->SaveToStream(out);
    QCOMPARE(out.data(), QStringLiteral("Árvíztűrő").toUtf8());
    // The size is in bytes, not characters: four of the nine letters take two bytes in UTF-8,
    // which makes 13.
    QCOMPARE(static_cast<TBlobVirtualField *>(b)->BlobSize(), int(out.data().size()));
}

QTEST_GUILESS_MAIN(TestVirtualTable)
#include "tst_virtualtable.moc"
