// The record classes of the master, voucher and transfer tables: every class reads back what
// it wrote, cuts texts to the column widths, clears to the documented values; the voucher key
// is refused twice; the transfer register numbers its runs and finds runs by voucher and
// period.
#include "data/cegadatok.h"
#include "data/records/masterrecords.h"
#include "data/records/voucherrecords.h"
#include "data/schema.h"
#include "data/storage/leases.h"
#include "data/storage/table.h"
#include "data/upgrade.h"
#include "shell/appcontext.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using namespace mvdata;

namespace {

using Factory = std::function<std::unique_ptr<TStorageClass>(DataSet *)>;

// The lambda captures nothing, so one factory can serve many cursors: the record class is built on
// whatever data set is passed at the call. The new object goes straight into a unique_ptr, so the
// caller owns it, while the data set stays with the test and has to outlive it.
template <class T> Factory make()
{
    return [](DataSet *ds) { return std::unique_ptr<TStorageClass>(new T(ds)); };
}

// Every record class with its table.
const QList<QPair<QString, Factory>> &recordClasses()
{
    // Built on the first call and kept for the run. The first item of a pair has three uses: data
    // row name, key for factoryOf and key for schema::table, so it must be spelled exactly as in
    // the schema. A class left out here is skipped by the tests that take their rows from
    // classes_data.
    static const QList<QPair<QString, Factory>> list = {
        {"PartnerTorzs", make<TPartner>()},          {"Orszagok", make<TOrszagok>()},
        {"Helysegek", make<TIranyitoSzamok>()},      {"Devizak", make<TDevizak>()},
        {"Naplok", make<TNaplok>()},                 {"SzlaTukor", make<TSzamlaTukrok>()},
        {"SzlaGyujto", make<TSzamlaGyujtok>()},      {"FizetesModok", make<TFizetesModok>()},
        {"PartnerJelleg", make<TPartnerJellegek>()}, {"AFATipusok", make<TAFATipusok>()},
        {"Megjegyzesek", make<TMegjegyzesek>()},     {"GKodFejek", make<TGKodFejek>()},
        {"GKodSorok", make<TGKodSorok>()},           {"Koltsegviselok", make<TKoltsegViselok>()},
        {"KeszAFAListak", make<TKeszAFAListak>()},   {"AKodFejek", make<TAKodFejek>()},
        {"AKodSorok", make<TAKodSorok>()},           {"AlapKamatok", make<TAlapKamatokStorage>()},
        {"BizonylatFej", make<TBizonylatFejek>()},   {"BizonylatTetelek", make<TBizonylatTetelek>()},
        {"BizonylatAFAK", make<TBizonylatAFAk>()},   {"Atvezetesek", make<TAtvezetesek>()},
    };
    return list;
}

// Linear search by exact name.
Factory factoryOf(const QString &table)
{
    for (const auto &p : recordClasses())
        if (p.first == table) return p.second;
    // An empty std::function: calling it throws std::bad_function_call, so callers may pass only
    // names that stand in recordClasses.
    return {};
}

// A value for a column that differs from every other column's and from the cleared value;
// `overlong` makes texts longer than the column.
QVariant sampleValue(const schema::Field &f, int column, bool overlong)
{
    // The result has the form in which the raw SQL writes and reads the column, so it can be bound
    // as it is and later compared by sameValue.
    switch (f.type) {
    case schema::FieldType::String: {
        // The surplus of 7 makes even a column of width 1 overlong: 8 characters are produced for
        // it.
        const int n = overlong ? f.width + 7 : f.width;
        // The column number in the text tells columns apart after the letters repeat at 26. Column
        // 28 of width 5 starts as "C28" and is filled with 'f' and 'g', because (3 + 28) % 26 is 5
        // and (4 + 28) % 26 is 6, which gives "C28fg".
        QString s = QStringLiteral("%1%2").arg(QChar(char16_t(u'A' + column % 26))).arg(column);
        while (s.size() < n) s += QChar(char16_t(u'a' + (s.size() + column) % 26));
        // The start text can already be longer than a narrow column: for column 3 of width 1 "D3"
        // becomes "D".
        return s.left(n);
    }
    // Fits an unsigned byte up to column 155.
    case schema::FieldType::Byte: return 100 + column;
    case schema::FieldType::Int16:
    case schema::FieldType::Int32: return 1000 + column;
    // A whole number as stored, not a Money object; column 2 gives 123456789 + 20002 = 123476791.
    case schema::FieldType::Money: return qlonglong(123456789) + column * 10001;
    // Dates go in as ISO text; column 31 gives "2004-02-01".
    case schema::FieldType::Date: return QDate(2004, 1, 1).addDays(column).toString(Qt::ISODate);
    // Columns 0, 3, 6 and so on get 1, the others 0, so both states occur among the samples.
    case schema::FieldType::Boolean: return column % 3 == 0 ? 1 : 0;
    case schema::FieldType::Float: return 1.5 + column;
    }
    return QVariant();
}

// Turns the schema's cleared value into what a raw SELECT returns, so that sameValue can compare
// the two: a date becomes ISO text such as "1980-01-01", a boolean becomes 1 or 0.
QVariant defaultValue(const schema::Field &f)
{
    const QVariant v = schema::clearedValue(f);
    switch (f.type) {
    case schema::FieldType::Date: return v.toDate().toString(Qt::ISODate);
    case schema::FieldType::Boolean: return v.toBool() ? 1 : 0;
    case schema::FieldType::Money: return v.toLongLong();
    case schema::FieldType::String: return v.toString();
    case schema::FieldType::Float: return v.toDouble();
    default: return v.toInt();
    }
}

// The driver and the expected values may use different number types, so QVariant's own equality is
// not relied on. If either side is text both are compared as text, otherwise both as whole
// numbers: an int 15 equals a qlonglong 15.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString() == b.toString();
    return a.toLongLong() == b.toLongLong();
}

} // namespace

// Qt Test calls init and cleanup around each test function and, for data-driven ones, around each
// data row. Every table of recordClasses is therefore tried on newly created databases in its own
// temporary directory, and no test sees rows left by another.
class TestRecords : public QObject {
    Q_OBJECT
private:
    // The members are declared in the order in which init fills them. Destruction runs backwards,
    // so even without cleanup the database would go before the directory that holds its files.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AppContextScope> m_scope;
    // Owned here and only lent to the application context as a raw pointer between init and
    // cleanup.
    std::unique_ptr<TCegAdatok> m_company;
    std::unique_ptr<CompanyDatabase> m_db;

    // Dereferences the lookup without a check, so the name must exist in the schema.
    const schema::Table &def(const QString &name) { return *schema::table(name); }

    // Puts a row in by plain SQL, past the record classes and their cutting, which is how overlong
    // texts get into a table. The values are bound by position, so there must be one for each
    // field in the order of t.fields, as sampleRow builds them.
    void insertRaw(const schema::Table &t, const QVariantList &values)
    {
        QStringList cols, marks;
        for (const schema::Field &f : t.fields) {
            cols << f.name;
            marks << QStringLiteral("?");
        }
        // A failed check in a helper is recorded and leaves the helper, not the test function that
        // called it.
        QVERIFY2(m_db->exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(CompanyDatabase::qualifiedName(t), cols.join(u','), marks.join(u',')),
                            values),
                 qPrintable(m_db->lastError().text));
    }
    // Reads the stored values through a separate query, without the cursor or record under test,
    // so a mistake in the record class cannot hide itself. Item i of a row belongs to t.fields[i].
    QList<QVariantList> rawRows(const schema::Table &t)
    {
        QStringList cols;
        for (const schema::Field &f : t.fields) cols << f.name;
        QSqlQuery q(m_db->connection());
        q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(cols.join(u','), CompanyDatabase::qualifiedName(t)));
        QList<QVariantList> out;
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < cols.size(); ++i) row << q.value(i);
            out << row;
        }
        return out;
    }
    QVariantList sampleRow(const schema::Table &t, bool overlong)
    {
        QVariantList row;
        for (int i = 0; i < t.fields.size(); ++i) row << sampleValue(t.fields[i], i, overlong);
        return row;
    }
    // Deletes by SQL behind the back of any open cursor; a test that already has one open calls
    // refresh on it afterwards.
    void clearTable(const QString &name)
    {
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM %1").arg(CompanyDatabase::qualifiedName(def(name)))));
    }

private slots:
    // The order matters: the context has to exist before company data is hung on it, both files
    // have to be created before they are opened together, and leases and temporary tables need the
    // open database.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        const QString root = m_dir->path() + u'/';
        m_scope = std::make_unique<AppContextScope>(root);
        m_company = std::make_unique<TCegAdatok>(root);
        // The payment term a cleared partner takes over; clearedRecordStoresDefaults and
        // documentedClearedValues expect this same 15, so change them together.
        m_company->Rec.FizetesiIdo = 15;
        appContext().companyData = m_company.get();
        QString error;
        QVERIFY2(upgrade::createDatabase(root + QStringLiteral("Mirovan.db"), schema::Location::Company, -1, &error), qPrintable(error));
        QVERIFY2(upgrade::createDatabase(root + QStringLiteral("Common.db"), schema::Location::Common, -1, &error), qPrintable(error));
        m_db = std::make_unique<CompanyDatabase>();
        QVERIFY2(m_db->open(root + QStringLiteral("Mirovan.db"), root + QStringLiteral("Common.db")),
                 qPrintable(m_db->lastError().text));
        // Row edits lease rows to this session.
        QVERIFY(m_db->leases(QStringLiteral("main"))->start(QStringLiteral("TESZT")));
        // Each database file has leases of its own, so the session is started in both.
        QVERIFY(m_db->leases(QStringLiteral("common"))->start(QStringLiteral("TESZT")));
        // In SQLite the temp schema belongs to one connection, so these tables cannot come from
        // the two files and are made again on every newly opened connection.
        for (const schema::Table *t : schema::tablesAt(schema::Location::Temp))
            for (const QString &sql : schema::createTableSql(*t, QStringLiteral("temp")))
                QVERIFY2(m_db->exec(sql), qPrintable(m_db->lastError().text));
    }
    // Undoes init backwards: the database is closed before its directory is deleted, the context's
    // pointer is cleared before the company object it points to is destroyed, and the context
    // scope goes only after that last use of appContext.
    void cleanup()
    {
        m_db.reset();
        appContext().companyData = nullptr;
        m_company.reset();
        m_scope.reset();
        m_dir.reset();
    }

    // Shared by the data functions of the tests that run over all record classes. The table name
    // is also the row name, so a failure shows which class it concerns.
    void classes_data()
    {
        QTest::addColumn<QString>("table");
        for (const auto &p : recordClasses()) QTest::newRow(qPrintable(p.first)) << p.first;
    }

    // A row read into the record and written back as a new row is the same row: every column
    // goes to its own record field and back to its own column.
    void readsBackWhatItWrote_data() { classes_data(); }
    // The sample passes through raw insert, Read, record fields, Write(false) and raw select.
    // Because the samples carry the column number, two columns swapped in Read or in Write alone
    // come back with the wrong value.
    void readsBackWhatItWrote()
    {
        QFETCH(QString, table);
        const schema::Table &t = def(table);
        clearTable(table);
        // Texts have exactly the column width here, so nothing may be cut and each one must return
        // in full.
        const QVariantList original = sampleRow(t, false);
        insertRaw(t, original);
        Table cursor(m_db.get(), table);
        QVERIFY(cursor.open());
        auto rec = factoryOf(table)(&cursor);
        QVERIFY(rec->Read());
        clearTable(table);   // the row goes back in as a new one (unique keys allow one)
        cursor.refresh();   // the cursor sees the table empty
        QVERIFY2(rec->Write(false), qPrintable(cursor.errorText()));
        const QList<QVariantList> rows = rawRows(t);
        QCOMPARE(rows.size(), 1);
        for (int i = 0; i < t.fields.size(); ++i) {
            if (table == u"Atvezetesek" && t.fields[i].name == u"KOD") {
                // The register numbers a new run itself: 1 in an empty table.
                QCOMPARE(rows[0][i].toLongLong(), 1);
                continue;
            }
            QVERIFY2(sameValue(rows[0][i], original[i]),
                     qPrintable(QStringLiteral("%1: %2 != %3").arg(t.fields[i].name, rows[0][i].toString(), original[i].toString())));
        }
    }

    // Texts longer than their column are cut to its width on reading (the record) and so are
    // stored cut when written.
    void cutsTextsToWidth_data() { classes_data(); }
    void cutsTextsToWidth()
    {
        QFETCH(QString, table);
        const schema::Table &t = def(table);
        clearTable(table);
        const QVariantList longRow = sampleRow(t, true);
        // SQLite does not enforce declared text lengths, so the overlong row is accepted: for a
        // width of 30 the text stored here has 37 characters.
        insertRaw(t, longRow);
        Table cursor(m_db.get(), table);
        QVERIFY(cursor.open());
        auto rec = factoryOf(table)(&cursor);
        QVERIFY(rec->Read());
        clearTable(table);
        cursor.refresh();   // the cursor sees the table empty
        QVERIFY2(rec->Write(false), qPrintable(cursor.errorText()));
        const QList<QVariantList> rows = rawRows(t);
        QCOMPARE(rows.size(), 1);
        for (int i = 0; i < t.fields.size(); ++i) {
            const schema::Field &f = t.fields[i];
            // The other types have the same samples as in readsBackWhatItWrote, which checks them.
            if (f.type != schema::FieldType::String) continue;
            // The samples are plain ASCII, so QString::left cuts at the same place as a count of
            // code points.
            QCOMPARE(rows[0][i].toString(), longRow[i].toString().left(f.width));
        }
    }

    // A cleared record stores the column defaults of the table list (the cleared values of
    // the record classes); the year of an account and a partner's payment term come from today
    // and from the company.
    void clearedRecordStoresDefaults_data() { classes_data(); }
    void clearedRecordStoresDefaults()
    {
        QFETCH(QString, table);
        const schema::Table &t = def(table);
        clearTable(table);
        Table cursor(m_db.get(), table);
        QVERIFY(cursor.open());
        auto rec = factoryOf(table)(&cursor);
        // Nothing is read first: the stored row consists only of what Clear puts into the record.
        rec->Clear();
        QVERIFY2(rec->Write(false), qPrintable(cursor.errorText()));
        const QList<QVariantList> rows = rawRows(t);
        QCOMPARE(rows.size(), 1);
        for (int i = 0; i < t.fields.size(); ++i) {
            const QString name = t.fields[i].name;
            // Expected values come from the schema, not from the record class, so the two
            // definitions are checked against each other.
            QVariant expected = defaultValue(t.fields[i]);
            if (table == u"SzlaTukor" && name == u"EV") expected = QDate::currentDate().year();
            if (table == u"PartnerTorzs" && name == u"FIZETESIDO") expected = 15;
            // The cleared number is 0, but Write gives a new run its number, 1 in an empty table.
            if (table == u"Atvezetesek" && name == u"KOD") expected = 1;
            QVERIFY2(sameValue(rows[0][i], expected),
                     qPrintable(QStringLiteral("%1: %2 != %3").arg(name, rows[0][i].toString(), expected.toString())));
        }
    }

    // Read on an empty table fails and leaves the record as it was.
    void readOnEmptyTableKeepsRecord()
    {
        clearTable(QStringLiteral("Naplok"));
        Table cursor(m_db.get(), QStringLiteral("Naplok"));
        QVERIFY(cursor.open());
        TNaplok n(&cursor);
        n.rec.NAPLOJEL = QStringLiteral("V");
        QVERIFY(!n.Read());
        QCOMPARE(n.rec.NAPLOJEL, QStringLiteral("V"));
        // The test never calls Clear: 2 is the cleared value that the record already has from its
        // construction, and the failed Read must not disturb it.
        QCOMPARE(n.rec.DEVIZAMOD, 2);
    }

    // Here the expected values are written out by hand. clearedRecordStoresDefaults compares the
    // classes with the schema, so a value changed in both places would pass there and is caught
    // here. ClearRecord is static and needs no cursor.
    void documentedClearedValues()
    {
        TPartnerRecord p;
        TPartner::ClearRecord(p);
        QCOMPARE(p.ORSZAGKOD, QStringLiteral("HU"));
        QCOMPARE(p.DEVIZANEM, QStringLiteral("HUF"));
        // Taken from the company data set in init, not a constant of the class.
        QCOMPARE(int(p.FIZETESIDO), 15);

        TNaploRecord n;
        TNaplok::ClearRecord(n);
        QCOMPARE(n.DEVIZAMOD, 2);
        QVERIFY(n.AFA_OROKOL && n.AFAOSSZES);
        QCOMPARE(n.DEVIZANEM, QStringLiteral("HUF"));

        TDevizaRecord d;
        TDevizak::ClearRecord(d);
        QCOMPARE(d.VETELI, Money::fromInt(1));
        QCOMPARE(d.ELADASI, Money::fromInt(1));
        QCOMPARE(d.MNB, Money::fromInt(1));
        QCOMPARE(d.ERTEKELESI, Money::fromInt(1));
        QCOMPARE(d.MENNYISEG, 1);
        QCOMPARE(d.DATUM, QDate(1980, 1, 1));

        TSzamlaTukorRecord s;
        TSzamlaTukrok::ClearRecord(s);
        QCOMPARE(int(s.EV), QDate::currentDate().year());
        TAFATipusRecord a;
        TAFATipusok::ClearRecord(a);
        // A fixed year, unlike the account record above, whose year follows today's date.
        QCOMPARE(int(a.EV), 1980);

        TBizonylatFejRecord h;
        TBizonylatFejek::ClearRecord(h);
        QCOMPARE(h.DEVIZANEM, QStringLiteral("HUF"));
        for (const QDate &date : {h.BIZONYKELT, h.TELJESKELT, h.AFADATUM, h.FIZETHATAR, h.ROGZITES,
                                  h.LASTDATUM, h.LEZARAS, h.AFAZARAS})
            QCOMPARE(date, QDate(1980, 1, 1));

        TBizonylatTetelRecord l;
        TBizonylatTetelek::ClearRecord(l);
        QCOMPARE(l.DEVIZANEM, QStringLiteral("HUF"));
        QCOMPARE(l.DEVIZANEM2, QStringLiteral("HUF"));
        QCOMPARE(l.ARFOLYAM, Money::fromInt(1));
        QVERIFY(l.IRANY);

        TAtvezetesRecord r;
        TAtvezetesek::ClearRecord(r);
        // The register clears this date to another day than the voucher header, which uses 1
        // January 1980.
        QCOMPARE(r.TDATUM1, QDate(1899, 12, 30));
        // 0 stands for a run not yet numbered; Write replaces it.
        QCOMPARE(r.KOD, 0);
    }

    // The journal's six posting templates come from K_AFA_* (entry 0) and TETEL1_* .. TETEL5_*.
    void journalTemplatesMapToColumns()
    {
        clearTable(QStringLiteral("Naplok"));
        Table cursor(m_db.get(), QStringLiteral("Naplok"));
        QVERIFY(cursor.open());
        QVERIFY(cursor.append());
        // The values are set by column name through the cursor, so only the mapping done by Read
        // is under test, not a matching pair of Read and Write.
        cursor.setValue(QStringLiteral("EV"), 2004);
        cursor.setValue(QStringLiteral("NAPLOJEL"), QStringLiteral("P"));
        cursor.setValue(QStringLiteral("K_AFA_T"), QStringLiteral("3811"));
        cursor.setValue(QStringLiteral("K_AFA_K"), QStringLiteral("467"));
        cursor.setValue(QStringLiteral("TETEL1_K"), QStringLiteral("381"));
        cursor.setValue(QStringLiteral("TETEL5_TEX"), QStringLiteral("Befizetés"));
        cursor.setValue(QStringLiteral("AFA_SOR4"), QStringLiteral("20"));
        QVERIFY2(cursor.post(), qPrintable(cursor.errorText()));
        TNaplok n(&cursor);
        QVERIFY(n.Read());
        QCOMPARE(n.rec.SABLON[0].T, QStringLiteral("3811"));
        QCOMPARE(n.rec.SABLON[0].K, QStringLiteral("467"));
        QCOMPARE(n.rec.SABLON[1].K, QStringLiteral("381"));
        QCOMPARE(n.rec.SABLON[5].TEX, QStringLiteral("Befizetés"));
        // The two arrays count differently. AFA_SOR starts at 0, so column AFA_SOR4 is entry 3,
        // while in SABLON entry 0 is taken by K_AFA_* and TETEL5_* is entry 5.
        QCOMPARE(n.rec.AFA_SOR[3], QStringLiteral("20"));
    }

    // A record field longer than its column is stored cut (35 characters into NEV of 30).
    void writeCutsLongFields()
    {
        Table cursor(m_db.get(), QStringLiteral("PartnerTorzs"));
        QVERIFY(cursor.open());
        TPartner p(&cursor);
        p.rec.PARTNER = QStringLiteral("P1");
        p.rec.NEV = QString(35, u'É');
        // 20 characters for a column of 17, so the last three digits are lost.
        p.rec.EUADOSZAM = QStringLiteral("HU123456789012345678");
        QVERIFY(p.Write(false));
        // The key has two columns, with the values listed in the same order. TELEPHELY was not set
        // by the test, so 0 is its cleared value.
        QVERIFY(cursor.locate(QStringLiteral("PARTNER;TELEPHELY"), {QStringLiteral("P1"), 0}));
        // 'É' takes two bytes in UTF-8: 30 characters are stored as 60 bytes, so the width is not
        // a byte count.
        QCOMPARE(cursor.value(QStringLiteral("NEV")).toString(), QString(30, u'É'));
        QCOMPARE(cursor.value(QStringLiteral("EUADOSZAM")).toString(), QStringLiteral("HU123456789012345"));
    }

    // A text cut to its width never splits a character: the width counts code points, and a
    // letter with a combining accent or an emoji at the edge is left out whole. The database
    // holds valid UTF-8 (SQLite counts the same characters) and the record reads back as cut.
    void cutsTextsOnCharacterBoundaries_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        const QString smile = QStringLiteral("\U0001F600");
        // 14 characters for a column 15 wide, so exactly one more code point fits.
        const QString p14 = QStringLiteral("PARTNER0123456");
        // The emoji is one code point but two QChars. Code and emoji make 15 code points and fit,
        // although the QString has size 16; only the X is dropped.
        QTest::newRow("partner code: emoji as the 15th character")
            << "PartnerTorzs" << "PARTNER" << p14 + smile + u'X' << p14 + smile;
        QTest::newRow("partner code: emoji beyond the width")
            << "PartnerTorzs" << "PARTNER" << p14 + u'X' + smile << p14 + u'X';
        // Cutting at 15 code points would keep the "e" and lose its accent, so the whole letter
        // goes and 14 characters remain.
        QTest::newRow("partner code: accent on the 15th letter")
            << "PartnerTorzs" << "PARTNER" << p14 + QStringLiteral("e\u0301") << p14;
        // The width is 30: 15 letters leave room for 15 of the 20 emoji.
        QTest::newRow("partner name") << "PartnerTorzs" << "NEV" << QString(15, u'a') + smile.repeated(20)
                                      << QString(15, u'a') + smile.repeated(15);
        QTest::newRow("voucher number") << "BizonylatFej" << "BIZONYSZAM" << QStringLiteral("2004/00000") + smile.repeated(6)
                                        << QStringLiteral("2004/00000") + smile.repeated(5);
        // The flag consists of two code points. With 49 letters before it the first would be the
        // 50th and still fit, the second would not, so both are left out.
        QTest::newRow("posting text: flag pair split")
            << "BizonylatTetelek" << "SZOVEG" << QString(49, u'x') + QStringLiteral("\U0001F1ED\U0001F1FA")
            << QString(49, u'x');
    }
    void cutsTextsOnCharacterBoundaries()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(QString, stored);
        Table cursor(m_db.get(), table);
        QVERIFY(cursor.open());
        std::unique_ptr<TStorageClass> rec = factoryOf(table)(&cursor);
        // A cleared row is stored first so that there is a row to edit; the long text is then set
        // in that one column through the cursor.
        rec->Clear();
        QVERIFY(rec->Write(false));
        QVERIFY(rec->BeginEdit());
        QVERIFY(cursor.setValue(column, text));   // the raw value, longer than the column
        QVERIFY(cursor.post());
        QVERIFY(rec->Read());                     // cut on reading
        // The post ended the edit state, and Write(true) needs it again.
        QVERIFY(rec->BeginEdit());
        QVERIFY(rec->Write(true));                // cut on writing
        QSqlQuery q(m_db->connection());
        // The cast returns the stored bytes undecoded, while length() on the same column gives
        // SQLite's own count of characters.
        QVERIFY(q.exec(QStringLiteral("SELECT CAST(%1 AS BLOB), length(%1) FROM %2")
                           .arg(column, CompanyDatabase::qualifiedName(def(table)))));
        QVERIFY(q.next());
        const QByteArray bytes = q.value(0).toByteArray();
        // Invalid sequences decode to a replacement character, which encodes to other bytes, so
        // only valid UTF-8 survives the round trip unchanged.
        QCOMPARE(QString::fromUtf8(bytes).toUtf8(), bytes);   // valid UTF-8
        QCOMPARE(QString::fromUtf8(bytes), stored);
        // toUcs4 counts code points as SQLite does; QString::size would give 16 instead of 15 for
        // the first row.
        QCOMPARE(q.value(1).toInt(), int(stored.toUcs4().size()));
    }

    void prepareVatListKeepsBothPeriods()
    {
        Table cursor(m_db.get(), QStringLiteral("KeszAFAListak"));
        QVERIFY(cursor.open());
        TKeszAFAListak k(&cursor);
        k.rec.ISZAK_TOL = QDate(2004, 1, 1);
        k.rec.ISZAK_IG = QDate(2004, 3, 31);
        k.rec.SZGYUJT = true;
        k.rec.SZGY_TOL = QDate(2003, 10, 1);
        k.rec.SZGY_IG = QDate(2003, 12, 31);
        QVERIFY(k.Write(false));
        // Empties the record, so that the dates compared below can only have come from the table.
        k.Clear();
        QVERIFY(cursor.first());
        QVERIFY(k.Read());
        QCOMPARE(k.rec.ISZAK_TOL, QDate(2004, 1, 1));
        QCOMPARE(k.rec.SZGY_TOL, QDate(2003, 10, 1));
        QCOMPARE(k.rec.SZGY_IG, QDate(2003, 12, 31));
    }

    // The voucher key is stored once: the second header with the same key is refused and
    // nothing is stored for it; the same number in another journal or year is another voucher.
    void voucherKeyRefusedTwice()
    {
        Table cursor(m_db.get(), QStringLiteral("BizonylatFej"));
        QVERIFY(cursor.open());
        TBizonylatFejek h(&cursor);
        h.rec.EV = 2004;
        h.rec.NAPLOJEL = QStringLiteral("V");
        h.rec.BIZONYSZAM = QStringLiteral("2004/0000001");
        QVERIFY(h.Write(false));
        // The key fields stay as they are. The text marks the refused attempt, so the last query
        // can show that nothing of it was stored.
        h.rec.SZAMLASZAM = QStringLiteral("second");
        QVERIFY(!h.Write(false));
        QCOMPARE(cursor.lastError().kind, DataErrorKind::Constraint);
        // Drops the refused row from the cursor before the next new one is written.
        cursor.cancel();
        h.rec.NAPLOJEL = QStringLiteral("SZ");
        QVERIFY(h.Write(false));
        h.rec.EV = 2003;
        QVERIFY(h.Write(false));
        // The three are V/2004, SZ/2004 and SZ/2003. The last two carry 'second' as well, because
        // the record keeps its fields between writes, which is why the next query also asks for
        // journal V.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM main.BizonylatFej")).toInt(), 3);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM main.BizonylatFej WHERE SZAMLASZAM='second' AND NAPLOJEL='V'")).toInt(), 0);
    }

    // Writing in place needs the row in edit state.
    void writeInPlaceNeedsEdit()
    {
        Table cursor(m_db.get(), QStringLiteral("Koltsegviselok"));
        QVERIFY(cursor.open());
        TKoltsegViselok k(&cursor);
        k.rec.KTSGVISELO = QStringLiteral("K1");
        QVERIFY(k.Write(false));
        k.rec.SZOVEG = QStringLiteral("changed");
        // After Write(false) the row is stored and no longer in edit state, so writing in place is
        // refused.
        QVERIFY(!k.Write(true));
        // BeginEdit does not reload the record: the text set before the refused write is still
        // there and is what gets stored.
        QVERIFY2(k.BeginEdit(), qPrintable(cursor.errorText()));
        QVERIFY(k.Write(true));
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT SZOVEG FROM main.Koltsegviselok")).toString(), QStringLiteral("changed"));
    }

    // The EU-rules bit makes the stored word negative, as the queries expect, and the bits
    // still test in SQL.
    void voucherStatusBitsInDatabase()
    {
        Table cursor(m_db.get(), QStringLiteral("BizonylatFej"));
        QVERIFY(cursor.open());
        TBizonylatFejek h(&cursor);
        h.rec.EV = 2004;
        h.rec.NAPLOJEL = QStringLiteral("SZ");
        h.rec.BIZONYSZAM = QStringLiteral("1");
        // The two bits together are 0xC000, or 49152, which as a signed 16-bit number is 49152 -
        // 65536 = -16384.
        h.rec.STATUSZ = int16_t(voucherstatus::EuVatRules | voucherstatus::SelfAssessed);
        QVERIFY(h.Write(false));
        // SQLite extends the sign to 64 bits and leaves the low bits alone, so -16384 & 16384 is
        // still 16384, and the bit 8192, which was not set, still tests as 0.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM main.BizonylatFej WHERE STATUSZ < 0 AND (STATUSZ & 16384) <> 0 AND (STATUSZ & 8192) = 0")).toInt(), 1);
        h.Clear();
        QVERIFY(cursor.first());
        QVERIFY(h.Read());
        // Compared as unsigned words, since the signed field holds -16384 and would not equal
        // 0xC000.
        QCOMPARE(uint16_t(h.rec.STATUSZ), uint16_t(0xC000));
    }

    // ---- performed transfers

    void transferRunsAreNumbered()
    {
        Table cursor(m_db.get(), QStringLiteral("Atvezetesek"));
        QVERIFY(cursor.open());
        TAtvezetesek a(&cursor);
        for (int i = 0; i < 3; ++i) {
            a.Clear();
            a.rec.AKOD = QStringLiteral("AFA");
            QVERIFY(a.Write(false));
            // Write also puts the number it assigned into the record, so the caller learns it
            // without reading the row again.
            QCOMPARE(a.rec.KOD, i + 1);
        }
        // The number was filled in during Write, yet the record must count as unchanged
        // afterwards.
        QVERIFY(!a.modified());
        // The highest number deleted: the next run takes it again.
        QVERIFY(cursor.locate(QStringLiteral("KOD"), {3}));
        QVERIFY(cursor.remove(cursor.rowState()));
        a.Clear();
        QVERIFY(a.Write(false));
        // Runs 1 and 2 are left, so the next is 2 + 1 = 3: the number follows from the stored
        // rows, not from a counter that only grows.
        QCOMPARE(a.rec.KOD, 3);
    }

    void stornoAndDeleteByVoucher()
    {
        Table cursor(m_db.get(), QStringLiteral("Atvezetesek"));
        QVERIFY(cursor.open());
        TAtvezetesek a(&cursor);
        auto add = [&](const QString &number) {
            a.Clear();
            a.rec.EV = 2004;
            a.rec.NAPLOJEL = QStringLiteral("VE");
            a.rec.BIZONYSZAM = number;
            QVERIFY(a.Write(false));
        };
        add(QStringLiteral("A1"));
        add(QStringLiteral("B1"));
        add(QStringLiteral("B1"));   // two runs claim B1
        const QString stornoOf = QStringLiteral("SELECT STORNO FROM main.Atvezetesek WHERE BIZONYSZAM=? ORDER BY KOD");

        // The change is made only if exactly one run carries the voucher, as A1 does.
        QVERIFY(a.SetStornoByVoucher(2004, QStringLiteral("VE"), QStringLiteral("A1"), true));
        QCOMPARE(m_db->scalar(stornoOf, {QStringLiteral("A1")}).toInt(), 1);
        // The search must not leave a filter on the cursor, or its later users would see only part
        // of the register.
        QVERIFY(!cursor.isFiltered());
        // Two runs match B1, so the call fails and neither is marked; the sum of 0 below confirms
        // it.
        QVERIFY(!a.SetStornoByVoucher(2004, QStringLiteral("VE"), QStringLiteral("B1"), true));
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT sum(STORNO) FROM main.Atvezetesek WHERE BIZONYSZAM='B1'")).toInt(), 0);
        // No run matches in 2003: finding nothing is a failure too.
        QVERIFY(!a.SetStornoByVoucher(2003, QStringLiteral("VE"), QStringLiteral("A1"), false));

        // Deleting follows the same rule: B1 is ambiguous and both its runs stay, A1 is unique and
        // goes, which leaves 2 of the 3 rows.
        QVERIFY(!a.DeleteByVoucher(2004, QStringLiteral("VE"), QStringLiteral("B1")));
        QVERIFY(a.DeleteByVoucher(2004, QStringLiteral("VE"), QStringLiteral("A1")));
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM main.Atvezetesek")).toInt(), 2);
        QVERIFY(!cursor.isFiltered());
    }

    void existsForPeriod_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("year");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("exists");
        // A run of AFA for 2004-01-01..2004-03-31 is stored.
        QTest::newRow("covers the stored period") << "AFA" << 2004 << QDate(2004, 1, 1) << QDate(2004, 12, 31) << true;
        // Both ends of a period belong to it. A run is found when the period asked for starts no
        // later than 31 March 2004 and ends no earlier than 1 January 2004.
        QTest::newRow("same period") << "AFA" << 2004 << QDate(2004, 1, 1) << QDate(2004, 3, 31) << true;
        QTest::newRow("overlaps its end") << "AFA" << 2004 << QDate(2004, 2, 1) << QDate(2004, 12, 31) << true;
        QTest::newRow("inside it") << "AFA" << 2004 << QDate(2004, 2, 1) << QDate(2004, 2, 29) << true;
        // One shared day is enough.
        QTest::newRow("touches its last day") << "AFA" << 2004 << QDate(2004, 3, 31) << QDate(2004, 6, 30) << true;
        // Starts the day after the stored period ends, so this row and the one before it fix the
        // boundary from both sides.
        QTest::newRow("after it") << "AFA" << 2004 << QDate(2004, 4, 1) << QDate(2004, 12, 31) << false;
        QTest::newRow("another template") << "EREDM" << 2004 << QDate(2004, 1, 1) << QDate(2004, 12, 31) << false;
        // The dates overlap, but the run was stored with SZUROEV 2004: the year is matched by
        // itself and not taken from the dates.
        QTest::newRow("another filtered year") << "AFA" << 2003 << QDate(2004, 1, 1) << QDate(2004, 12, 31) << false;
    }
    void existsForPeriod()
    {
        QFETCH(QString, code);
        QFETCH(int, year);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, exists);
        Table cursor(m_db.get(), QStringLiteral("Atvezetesek"));
        QVERIFY(cursor.open());
        TAtvezetesek a(&cursor);
        // These four fields are the ones the query arguments are compared with; the rest of the
        // run keeps its cleared values.
        a.rec.AKOD = QStringLiteral("AFA");
        a.rec.SZUROEV = 2004;
        a.rec.TDATUM1 = QDate(2004, 1, 1);
        a.rec.TDATUM2 = QDate(2004, 3, 31);
        QVERIFY(a.Write(false));
        QCOMPARE(a.ExistsForPeriod(code, year, from, to), exists);
        // Checked for found and not found alike, since the filter has to be gone on both ways out.
        QVERIFY(!cursor.isFiltered());
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The class with Q_OBJECT is
// defined in this source file, so the generated moc code has to be included after it.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
