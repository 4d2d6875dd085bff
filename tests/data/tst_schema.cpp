// The table list: its statements create every table with NOT NULL columns whose defaults are
// the cleared values, the index orders the program selects exist, keys that must be unique
// are, and people's names are ordered by the Hungarian collation.
#include "data/schema.h"
#include "data/storage/leases.h"
#include "data/storage/table.h"
#include "data/upgrade.h"
#include "shell/appcontext.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace mvdata;

// Checks the table list against real SQLite databases built from it. For each test init() makes a
// temporary folder with a company and a common database, opens both on one connection and adds the
// temporary tables. The tests then take a table's description from the list and compare it with
// what the database does: the defaults it fills in, the indexes it holds, the duplicates it
// refuses and the order in which a Table cursor walks the rows.
class TestSchema : public QObject {
    Q_OBJECT
private:
    // Declared before the connection, so it is destroyed after it and the folder outlives the open
    // files.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CompanyDatabase> m_db;

    // A fresh connection holding every table of the list in its schema.
    void openWithAllTables()
    {
        m_db = std::make_unique<CompanyDatabase>();
        const QString root = m_dir->path() + u'/';
        // The two files are created first and opened together afterwards, the company's as the
        // main one and the common one beside it.
        QVERIFY(upgrade::createDatabase(root + QStringLiteral("c.db"), schema::Location::Company));
        QVERIFY(upgrade::createDatabase(root + QStringLiteral("k.db"), schema::Location::Common));
        QVERIFY(m_db->open(root + QStringLiteral("c.db"), root + QStringLiteral("k.db")));
        // SQLite's temporary tables belong to the connection and vanish with it, so they can only
        // be made after open() and must be made again for each test.
        for (const schema::Table *t : schema::tablesAt(schema::Location::Temp))
            for (const QString &sql : schema::createTableSql(*t, QStringLiteral("temp")))
                QVERIFY2(m_db->exec(sql), qPrintable(sql));
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // A check that fails inside the helper returns only from the helper, but the test is then
        // marked failed and QtTest does not enter the test function.
        openWithAllTables();
    }
    void cleanup()
    {
        // The connection goes first: on Windows a file that is still open cannot be deleted, and
        // the folder would stay behind.
        m_db.reset();
        m_dir.reset();
    }

    // QtTest does not run a slot ending in _data as a test; this one serves as the row source for
    // defaultsAreClearedValues_data(). It takes its rows from the list itself, so a table added
    // there is tested without a change here.
    void tables_data()
    {
        QTest::addColumn<QString>("table");
        for (const schema::Table &t : schema::tables()) QTest::newRow(qPrintable(t.name)) << t.name;
    }

    // A row of nothing but defaults holds the cleared value in every column and no NULL.
    void defaultsAreClearedValues_data() { tables_data(); }
    void defaultsAreClearedValues()
    {
        QFETCH(QString, table);
        const schema::Table &t = *schema::table(table);
        const QString name = CompanyDatabase::qualifiedName(t);
        // In SQLite this insert fails if a NOT NULL column has no default, so its success already
        // shows that none was forgotten.
        QVERIFY2(m_db->exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(name)), qPrintable(m_db->lastError().text));
        QSqlQuery q(m_db->connection());
        QVERIFY(q.exec(QStringLiteral("SELECT * FROM %1").arg(name)));
        QVERIFY(q.next());
        for (const schema::Field &f : t.fields) {
            // Looked up by name. A column missing from the table would give an invalid value,
            // which counts as null and fails the next check.
            const QVariant v = q.value(f.name);
            QVERIFY2(!v.isNull(), qPrintable(f.name));
            const QVariant cleared = schema::clearedValue(f);
            // The comparison follows the way each type is stored: dates as ISO text, money as a
            // whole number of units, booleans as 1 or 0. Types not listed are compared as
            // integers.
            switch (f.type) {
            case schema::FieldType::Date: QCOMPARE(v.toString(), cleared.toDate().toString(Qt::ISODate)); break;
            case schema::FieldType::String: QCOMPARE(v.toString(), cleared.toString()); break;
            case schema::FieldType::Money: QCOMPARE(v.toLongLong(), cleared.toLongLong()); break;
            case schema::FieldType::Boolean: QCOMPARE(v.toInt(), cleared.toBool() ? 1 : 0); break;
            case schema::FieldType::Float: QCOMPARE(v.toDouble(), cleared.toDouble()); break;
            default: QCOMPARE(v.toInt(), cleared.toInt()); break;
            }
        }
        // NULL is refused everywhere.
        QVERIFY(!m_db->exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (NULL)").arg(name, t.fields.first().name)));
    }

    // Column widths and cleared values as the record layouts give them.
    void documentedColumns_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("width");
        QTest::addColumn<QVariant>("cleared");
        QTest::newRow("partner EU tax number") << "PartnerTorzs" << "EUADOSZAM" << 17 << QVariant(QString());
        QTest::newRow("partner full name") << "PartnerTorzs" << "HOSSZUNEV" << 120 << QVariant(QString());
        QTest::newRow("partner country") << "PartnerTorzs" << "ORSZAGKOD" << 3 << QVariant(QStringLiteral("HU"));
        QTest::newRow("partner payment term") << "PartnerTorzs" << "FIZETESIDO" << 0 << QVariant(8);
        QTest::newRow("voucher note") << "BizonylatFej" << "MEGJEGYZ2" << 140 << QVariant(QString());
        QTest::newRow("voucher number") << "BizonylatFej" << "BIZONYSZAM" << 15 << QVariant(QString());
        QTest::newRow("voucher currency") << "BizonylatFej" << "DEVIZANEM" << 3 << QVariant(QStringLiteral("HUF"));
        QTest::newRow("line rate") << "BizonylatTetelek" << "ARFOLYAM" << 0 << QVariant(qlonglong(10000));
        QTest::newRow("line direction") << "BizonylatTetelek" << "IRANY" << 0 << QVariant(true);
        QTest::newRow("VAT list file") << "KeszAFAListak" << "FILENEV" << 254 << QVariant(QString());
        QTest::newRow("journal name") << "Naplok" << "NAPLONEV" << 45 << QVariant(QString());
        QTest::newRow("journal rate mode") << "Naplok" << "DEVIZAMOD" << 0 << QVariant(2);
        QTest::newRow("account name") << "SzlaTukor" << "SZAMLANEV" << 60 << QVariant(QString());
        QTest::newRow("VAT type name") << "AFATipusok" << "SZOVEG" << 40 << QVariant(QString());
        QTest::newRow("VAT type year") << "AFATipusok" << "EV" << 0 << QVariant(1980);
        QTest::newRow("payment method") << "FizetesModok" << "SZOVEG" << 35 << QVariant(QString());
        QTest::newRow("partner kind") << "PartnerJelleg" << "SZOVEG" << 25 << QVariant(QString());
        QTest::newRow("cost bearer") << "Koltsegviselok" << "KTSGVISELO" << 20 << QVariant(QString());
        QTest::newRow("rate unit") << "Devizak" << "MENNYISEG" << 0 << QVariant(1);
        // An unset date is a real one, 30 December 1899, the zero day of OLE dates. This is how a
        // date column can do without NULL.
        QTest::newRow("transfer date") << "Atvezetesek" << "TDATUM1" << 0 << QVariant(QDate(1899, 12, 30));
    }
    void documentedColumns()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(int, width);
        QFETCH(QVariant, cleared);
        const schema::Field *f = schema::table(table)->field(column);
        QVERIFY(f);
        QCOMPARE(f->width, width);
        const QVariant have = schema::clearedValue(*f);
        // The type of the expected value picks the comparison. Numbers and booleans share the last
        // branch, where true becomes 1. A null QString still has the string type and equals an
        // empty one.
        if (cleared.typeId() == QMetaType::QString) QCOMPARE(have.toString(), cleared.toString());
        else if (cleared.typeId() == QMetaType::QDate) QCOMPARE(have.toDate(), cleared.toDate());
        else QCOMPARE(have.toLongLong(), cleared.toLongLong());
    }

    // The index orders the data module and the lookups select.
    void indexOrdersExist_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("tag");
        const QList<QPair<QString, QString>> tags = {
            {"PartnerTorzs", "PARTNER"}, {"PartnerTorzs", "NEV"}, {"Orszagok", "ORSZAGKOD"},
            {"Devizak", "DEVIZANEM"}, {"PartnerJelleg", "JELLEGKOD"}, {"Helysegek", "IRSZAM"},
            {"Naplok", "EVNAPLO"}, {"SzlaTukor", "EVSZAMLA"}, {"SzlaGyujto", "EVSZAMLA"},
            {"FizetesModok", "FIZETESMOD"}, {"AFATipusok", "AFATIPUSOK"}, {"BizonylatFej", "BIZONYLAT"},
            {"BizonylatAFAK", "BIZONYLAT"}, {"BizonylatTetelek", "BIZONYLAT"}, {"BizonylatTetelek", "KAPCSOL"},
            {"GKodFejek", "GKOD"}, {"GKodSorok", "GKOD"}, {"Koltsegviselok", "KTSGVISELO"},
            {"AKodFejek", "KOD"}, {"AKodSorok", "KOD"}};
        // The row name joins table and tag, because tags such as BIZONYLAT, EVSZAMLA and KOD occur
        // on more than one table.
        for (const auto &t : tags) QTest::addRow("%s %s", qPrintable(t.first), qPrintable(t.second)) << t.first << t.second;
    }
    // Follows a tag through three stages: the list knows it, the database holds an index under its
    // SQL name, and a cursor accepts it as its order.
    void indexOrdersExist()
    {
        QFETCH(QString, table);
        QFETCH(QString, tag);
        const schema::Table &t = *schema::table(table);
        const schema::Index *ix = t.index(tag);
        QVERIFY(ix);
        // Each attached SQLite database has its own sqlite_master, so the query must go to the one
        // that holds this table. A schema name cannot be bound as a parameter and is put into the
        // text, while the index name is bound.
        const QString schemaName = CompanyDatabase::schemaNameOf(t);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE type='index' AND name=?").arg(schemaName),
                              {schema::indexSqlName(t, *ix)}).toInt(), 1);
        // The order is chosen on a cursor that has not been opened, so setIndexName() has to work
        // before open().
        Table cursor(m_db.get(), table);
        QVERIFY(cursor.setIndexName(tag));
    }

    // Keys that identify one row are refused twice; a partner code, a postal code and the
    // line numbers of vouchers are not unique keys.
    void uniqueKeys_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("unique");
        QTest::newRow("voucher header") << "BizonylatFej" << true;
        QTest::newRow("journal") << "Naplok" << true;
        QTest::newRow("account") << "SzlaTukor" << true;
        QTest::newRow("VAT type") << "AFATipusok" << true;
        QTest::newRow("currency rate date") << "Devizak" << true;
        QTest::newRow("country") << "Orszagok" << true;
        QTest::newRow("payment method") << "FizetesModok" << true;
        QTest::newRow("transfer run") << "Atvezetesek" << true;
        QTest::newRow("partner") << "PartnerTorzs" << false;
        QTest::newRow("postal code") << "Helysegek" << false;
        QTest::newRow("posting line") << "BizonylatTetelek" << false;
        QTest::newRow("transfer template line") << "AKodSorok" << false;
    }
    // Inserts two rows made of defaults only. They agree in every listed column, so a unique key
    // on these columns must refuse the second.
    void uniqueKeys()
    {
        QFETCH(QString, table);
        QFETCH(bool, unique);
        const QString name = CompanyDatabase::qualifiedName(*schema::table(table));
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(name)));
        // The expected success is the opposite of unique. SQLite treats NULLs in a unique index as
        // different from each other, so this works only because the defaults are not NULL.
        QCOMPARE(m_db->exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(name)), !unique);
    }

    // Partner names are walked in Hungarian order: accented vowels with their base letter,
    // "cs" after "c"; account numbers stay in plain character order.
    void namesInHungarianOrder()
    {
        // The leases of the main schema are started before the cursors append and post. The tests
        // that insert by plain SQL do without this.
        QVERIFY(m_db->leases(QStringLiteral("main"))->start(QStringLiteral("TESZT")));
        Table partners(m_db.get(), QStringLiteral("PartnerTorzs"));
        QVERIFY(partners.open());
        const QStringList names = {"Zoltán", "Csaba", "Ágnes", "Cukor", "Ábel", "abc"};
        // The partner codes P0 to P5 follow the order of insertion, so a walk that used the code
        // instead of the name would begin with Zoltán and fail.
        for (int i = 0; i < names.size(); ++i) {
            QVERIFY(partners.append());
            partners.setValue(QStringLiteral("PARTNER"), QStringLiteral("P%1").arg(i));
            partners.setValue(QStringLiteral("NEV"), names[i]);
            QVERIFY2(partners.post(), qPrintable(partners.errorText()));
        }
        QVERIFY(partners.setIndexName(QStringLiteral("NEV")));
        QStringList walked;
        for (partners.first(); !partners.eof(); partners.next()) walked << partners.value(QStringLiteral("NEV")).toString();
        // Plain byte order would give Csaba, Cukor, Zoltán, abc and then the accented names. Here
        // case and accent do not separate "abc" from "Ábel", which are decided by c before e, and
        // Csaba follows Cukor because "cs" is a letter of its own.
        QCOMPARE(walked, QStringList({"abc", "Ábel", "Ágnes", "Cukor", "Csaba", "Zoltán"}));

        Table chart(m_db.get(), QStringLiteral("SzlaTukor"));
        QVERIFY(chart.open());
        for (const QString &a : {QStringLiteral("46"), QStringLiteral("3811"), QStringLiteral("381"), QStringLiteral("4")}) {
            QVERIFY(chart.append());
            // The index starts with the year, so the same year in all four rows leaves the account
            // number to decide.
            chart.setValue(QStringLiteral("EV"), 2004);
            chart.setValue(QStringLiteral("SZAMLASZAM"), a);
            QVERIFY(chart.post());
        }
        QVERIFY(chart.setIndexName(QStringLiteral("EVSZAMLA")));
        QStringList accounts;
        for (chart.first(); !chart.eof(); chart.next()) accounts << chart.value(QStringLiteral("SZAMLASZAM")).toString();
        // Compared as text, "381" comes before "3811" as its prefix, and both come before "4".
        // Sorted as numbers the walk would be 4, 46, 381, 3811.
        QCOMPARE(accounts, QStringList({"381", "3811", "4", "46"}));
    }

    // The statements name a schema when asked and can run twice.
    void createStatementsRepeat()
    {
        const schema::Table &t = *schema::table(QStringLiteral("SzlaGyujto"));
        const QStringList sql = schema::createTableSql(t, QStringLiteral("temp"));
        // Without the prefix SQLite would create the table in the main database.
        QVERIFY(sql.first().contains(QStringLiteral("temp.SzlaGyujto")));
        // A plain CREATE fails in SQLite when the table or index is already there, so statements
        // meant to be repeated have to allow for that.
        for (const QString &s : sql) QVERIFY2(m_db->exec(s), qPrintable(s));
    }
};

// A QCoreApplication is enough, as nothing here opens a window.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
