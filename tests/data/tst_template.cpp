// The shipped databases: the template company (and the first company made from it) hold the
// accounts, journals and VAT types the program relies on, consistent with each other and with
// the VAT-return rows; the common tables hold the built-in payment methods, countries and
// postal codes.
#include "data/cegadatok.h"
#include "data/dgear.h"
#include "data/evadatok.h"
#include "data/schema.h"
#include "data/storage/database.h"
#include "data/templatecheck.h"
#include "data/upgrade.h"
#include "platform/scriptedinteraction.h"
#include "shell/appcontext.h"
#include "testdataroot.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <memory>

using namespace mvdata;

// Runs the shipped databases through SQL checks and through the program's own code: the upgrade
// steps, the year rules, the reference check, and the company opening. Qt Test calls init before
// and cleanup after each test function and each data row, so a test always starts from a freshly
// opened first company and may write to it, close it or swap it. The SQL checks go through the two
// helpers rows and count, which read whatever database m_db holds at that moment. In these
// statements `main` is the company file and `common` the common tables. Functions ending in _data
// feed the test of the same name.
class TestTemplate : public QObject {
    Q_OBJECT
private:
    // The data folder of the running test. The scope and the database both take their paths from
    // it, so it is created first and released last.
    std::unique_ptr<TestDataRoot> m_root;
    std::unique_ptr<AppContextScope> m_scope;
    // The database the helpers query. init points it at the first company; openTemplate and the
    // row identity test put another one in its place.
    std::unique_ptr<CompanyDatabase> m_db;

    // Binds the values to the `?` marks in order and returns each row as a list in the order of
    // the SELECT. A failed statement logs a warning and gives an empty list, the same as a query
    // without rows, so check the size before indexing or read with value(), which yields an empty
    // value when out of range.
    QList<QVariantList> rows(const QString &sql, const QVariantList &binds = {})
    {
        QSqlQuery q(m_db->connection());
        q.prepare(sql);
        for (const QVariant &b : binds) q.addBindValue(b);
        QList<QVariantList> out;
        // A statement that could not be prepared ends up here too, since executing it fails as
        // well.
        if (!q.exec()) {
            qWarning() << sql << q.lastError().text();
            return out;
        }
        while (q.next()) {
            QVariantList r;
            for (int i = 0; i < q.record().count(); ++i) r << q.value(i);
            out << r;
        }
        return out;
    }
    // Runs a query for one number. A failure gives -1, so a misspelt column cannot pass as "0 bad
    // rows", nor satisfy the checks that ask for more than 0.
    int count(const QString &sql, const QVariantList &binds = {})
    {
        bool ok = false;
        const int n = m_db->scalar(sql, binds, &ok).toInt();
        return ok ? n : -1;
    }

    // The template company (with the common tables) in place of the first company.
    bool openTemplate()
    {
        // The assignment destroys the database init opened before the template is opened, so the
        // two do not hold Common.db at the same time.
        m_db = std::make_unique<CompanyDatabase>();
        return m_db->open(m_root->filePath(QStringLiteral("Alap/Mirovan.db")), m_root->filePath(QStringLiteral("Dat000K/Common.db")));
    }


    // Every row of every stored table of a schema, by table: its row id and every record column
    // (as columnsOf names them), each value with its type, in row id order.
    QMap<QString, QList<QVariantList>> allRows(CompanyDatabase &db, const QString &schemaName, schema::Location location)
    {
        // A failing SELECT drops the whole map rather than one table. Two empty maps compare
        // equal, so a caller comparing results must first check that something was read.
        QMap<QString, QList<QVariantList>> out;
        for (const schema::Table *t : schema::tablesAt(location)) {
            // The names come from the database itself, so the same call works on the older
            // structure and on the upgraded one.
            const QStringList cols = db.columnsOf(schemaName, t->name);
            QSqlQuery q(db.connection());
            q.setForwardOnly(true);
            if (!q.exec(QStringLiteral("SELECT rowid, %1 FROM %2.%3 ORDER BY rowid").arg(cols.join(u','), schemaName, t->name)))
                return {};
            // Taking the entry before reading gives a table without rows an empty list, so an
            // empty table and an absent one stay different in a comparison.
            QList<QVariantList> &list = out[t->name];
            while (q.next()) {
                QVariantList r;
                // The loop runs to cols.size() inclusive because value 0 is the row id and the
                // columns follow it. The type name goes in beside each value because QVariant
                // treats equal numbers of different types as equal: an integer 1 that became a
                // real 1.0 would otherwise go unnoticed.
                for (int i = 0; i <= cols.size(); ++i) r << QVariant(q.value(i).typeName()) << q.value(i);
                list << r;
            }
        }
        return out;
    }
    // The index statements of a schema as stored, by name.
    QMap<QString, QString> indexSql(CompanyDatabase &db, const QString &schemaName)
    {
        QMap<QString, QString> out;
        QSqlQuery q(db.connection());
        // SQLite stores no SQL text for the indexes it creates itself for UNIQUE and PRIMARY KEY
        // constraints, so the NULL test leaves just the indexes made by a CREATE INDEX statement.
        q.exec(QStringLiteral("SELECT name, sql FROM %1.sqlite_master WHERE type='index' AND sql IS NOT NULL").arg(schemaName));
        while (q.next()) out.insert(q.value(0).toString(), q.value(1).toString());
        return out;
    }

private slots:
    // Builds the fixture in order of dependence: the folder, the program context on its path, then
    // the first company with the common tables. When the opening fails, Qt Test skips the test
    // function, so the tests need not check m_db again.
    void init()
    {
        m_root = std::make_unique<TestDataRoot>();
        m_scope = std::make_unique<AppContextScope>(m_root->path());
        m_db = std::make_unique<CompanyDatabase>();
        QVERIFY2(m_db->open(m_root->filePath(QStringLiteral("Dat001/Mirovan.db")),
                            m_root->filePath(QStringLiteral("Dat000K/Common.db"))),
                 qPrintable(m_db->lastError().text));
    }
    // Releases in the reverse order of init, so the database is closed before the context and the
    // folder it lies in go away. A test that has already reset m_db is fine, as resetting an empty
    // pointer does nothing.
    void cleanup()
    {
        m_db.reset();
        m_scope.reset();
        m_root.reset();
    }

    // The template and the first company carry the current structure and data version, so
    // opening them runs no upgrade step.
    void versionsAreCurrent()
    {
        // The two schemas are versioned separately: `main` is measured against the company
        // structure and `common` against the structure of the common tables.
        QCOMPARE(upgrade::schemaVersion(*m_db, QStringLiteral("main")), upgrade::latestSchemaVersion(schema::Location::Company));
        QCOMPARE(upgrade::schemaVersion(*m_db, QStringLiteral("common")), upgrade::latestSchemaVersion(schema::Location::Common));
        QCOMPARE(upgrade::storedDataVersion(*m_db), ProgramDataVersion());
        // The database checks above read the first company. The record loaded here carries a data
        // version and a build of its own, and is checked in both folders.
        for (const QString &folder : {QStringLiteral("Alap"), QStringLiteral("Dat001")}) {
            TCegAdatok data(m_root->filePath(folder));
            // Checked apart from Load, so that a file absent from the folder is reported as just
            // that.
            QVERIFY(QFile::exists(data.filePath()));
            QVERIFY(data.Load());
            QCOMPARE(data.Rec.AdatVerzio, ProgramDataVersion());
            QCOMPARE(data.Rec.AdatBuild, ProgramBuild());
        }
    }

    // The first company is the one the program falls back to: it opens with every table.
    void firstCompanyOpens()
    {
        // The test's own connection is closed first, so the program opens the company with nobody
        // else holding it.
        m_db.reset();
        mv::ScriptedInteraction ui;
        // The interaction and the dgear pointer are global and point at locals of this function,
        // so both must be taken back before it returns.
        mv::setInteraction(&ui);
        CurrentUserName() = QStringLiteral("TESZT");
        TDGear gear;
        appContext().dgear = &gear;
        const bool opened = gear.OpenCompany(QStringLiteral("Dat001/"));
        // Cleared before the checks, because a failing QVERIFY2 returns at once and would leave
        // the globals pointing at destroyed objects. The result is kept in `opened` for that
        // reason.
        appContext().dgear = nullptr;
        mv::setInteraction(nullptr);
        QVERIFY2(opened, qPrintable(gear.lastOpenError()));
        // A company can open and still be read-only, so success alone is not enough.
        QVERIFY(!gear.isReadOnly());
    }

    // Pairs each account number with the KONTJELLEG the chart must give it and crosses the list
    // with both years: 29 accounts in 2 years make 58 rows, for example "2003 3111" expecting 1.
    void accountsThePartsAssume_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("account");
        QTest::addColumn<int>("kind");
        const QList<QPair<QString, int>> accounts = {
            {"1", 0}, {"2", 0}, {"3", 0}, {"4", 0}, {"5", 0}, {"6", 0}, {"7", 0}, {"8", 0}, {"9", 0},
            {"182", 0}, {"311", 1}, {"3111", 1}, {"381", 3}, {"3811", 3}, {"384", 4}, {"419", 0},
            {"454", 2}, {"46", 0}, {"466", 6}, {"467", 5}, {"468", 7}, {"491", 0}, {"492", 0},
            {"493", 0}, {"8141", 0}, {"8143", 0}, {"911", 0}, {"914", 0}, {"4543", 8}};
        for (int year : {2003, 2004})
            for (const auto &a : accounts)
                QTest::addRow("%d %s", year, qPrintable(a.first)) << year << a.first << a.second;
    }
    // Looks up one account in one year's chart. Exactly one row must come back, so a missing
    // account and a doubled one both fail, and the size check also guards the indexing after it.
    void accountsThePartsAssume()
    {
        QFETCH(int, year);
        QFETCH(QString, account);
        QFETCH(int, kind);
        const auto r = rows(QStringLiteral("SELECT KONTJELLEG, SZAMLANEV FROM main.SzlaTukor WHERE EV=? AND SZAMLASZAM=?"),
                            {year, account});
        QCOMPARE(r.size(), 1);
        QCOMPARE(r[0][0].toInt(), kind);
        QVERIFY(!r[0][1].toString().isEmpty());
    }

    // A node is exactly an account with sub-accounts; every account lies under its class.
    void chartNodesAndClasses()
    {
        // EXISTS gives 0 or 1, so `<>` catches both errors: a node flag without sub-accounts and
        // sub-accounts without the flag. A sub-account is a longer number of the same year with
        // the account's number in front, as 3111 is for 311; the length condition keeps an account
        // from counting as its own sub-account.
        QCOMPARE(count(QStringLiteral(
                     "SELECT count(*) FROM main.SzlaTukor a WHERE a.CSOMOPONT <> EXISTS (SELECT 1 FROM main.SzlaTukor b "
                     "WHERE b.EV=a.EV AND length(b.SZAMLASZAM) > length(a.SZAMLASZAM) AND substr(b.SZAMLASZAM,1,length(a.SZAMLASZAM))=a.SZAMLASZAM)")),
                 0);
        // The class is the first digit, so 3111 needs an account 3 in its own year. The one-digit
        // accounts find themselves.
        QCOMPARE(count(QStringLiteral(
                     "SELECT count(*) FROM main.SzlaTukor a WHERE NOT EXISTS (SELECT 1 FROM main.SzlaTukor b "
                     "WHERE b.EV=a.EV AND b.SZAMLASZAM=substr(a.SZAMLASZAM,1,1))")),
                 0);
    }

    // Every year has a journal of every kind, and every account its posting templates name
    // is in that year's chart.
    void journalsOfEveryKind()
    {
        for (int year : {2003, 2004}) {
            // Nine distinct values within 0 to 8 can only mean that each of them occurs. Several
            // journals of one kind are allowed.
            QCOMPARE(count(QStringLiteral("SELECT count(DISTINCT KEPTIPUS) FROM main.Naplok WHERE EV=? AND KEPTIPUS BETWEEN 0 AND 8"), {year}), 9);
            // The two VAT slots and the debit and credit of five lines make 12 account columns.
            QStringList columns{QStringLiteral("K_AFA_T"), QStringLiteral("K_AFA_K")};
            for (int i = 1; i <= 5; ++i)
                columns << QStringLiteral("TETEL%1_T").arg(i) << QStringLiteral("TETEL%1_K").arg(i);
            for (const QString &c : columns) {
                // A column name cannot be bound, so arg puts it into both places of %1, while the
                // year goes in as a value. Empty slots are left out, as a journal need not fill
                // them all.
                const int missing = count(QStringLiteral("SELECT count(*) FROM main.Naplok n WHERE n.EV=? AND n.%1<>'' AND NOT EXISTS "
                                                         "(SELECT 1 FROM main.SzlaTukor s WHERE s.EV=n.EV AND s.SZAMLASZAM=n.%1)").arg(c),
                                          {year});
                QVERIFY2(missing == 0, qPrintable(QStringLiteral("%1 %2").arg(year).arg(c)));
            }
        }
    }

    // Lists the VAT codes with the rate each must carry in a year. Four codes hold for both years
    // with the same rate; code 102 is listed once per year because its rate differs, 12 in 2003
    // and 15 in 2004.
    void vatTypesTheYearRulesUse_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("rate");   // percent; 99: the rate is typed on the line
        for (int year : {2003, 2004}) {
            QTest::addRow("%d 101", year) << year << 101 << 25;
            QTest::addRow("%d 111", year) << year << 111 << 0;
            QTest::addRow("%d 201", year) << year << 201 << 25;
            QTest::addRow("%d 217", year) << year << 217 << 25;
        }
        QTest::newRow("2003 middle rate") << 2003 << 102 << 12;
        QTest::newRow("2004 middle rate") << 2004 << 102 << 15;
        QTest::newRow("2004 low rate") << 2004 << 103 << 5;
        QTest::newRow("2004 110") << 2004 << 110 << 99;
        QTest::newRow("2004 211") << 2004 << 211 << 99;
        QTest::newRow("2004 shop average") << 2004 << 108 << 25;
        QTest::newRow("2004 tobacco") << 2004 << 213 << 25;
        QTest::newRow("2004 apportion 1") << 2004 << 230 << 25;
        QTest::newRow("2004 apportion 2") << 2004 << 231 << 25;
        // These codes of 500 and up are asked for in 2004 alone. vatTypeRowsAreReturnRows uses the
        // same limit to pick the EU return.
        const QList<QPair<int, int>> eu = {{501, 25}, {508, 25}, {512, 0}, {601, 25}, {605, 25}, {612, 25},
                                           {613, 25}, {630, 25}, {631, 25}, {632, 25}, {633, 25}};
        for (const auto &t : eu)
            QTest::addRow("2004 EU %d", t.first) << 2004 << t.first << t.second;
    }
    // Finds exactly one VAT type for the year and code, then compares its rate and asks for a
    // text.
    void vatTypesTheYearRulesUse()
    {
        QFETCH(int, year);
        QFETCH(int, code);
        QFETCH(int, rate);
        const auto r = rows(QStringLiteral("SELECT AFASZAZ, SZOVEG FROM main.AFATipusok WHERE EV=? AND AFATIPUS=?"), {year, code});
        QCOMPARE(r.size(), 1);
        // AFASZAZ holds the percentage as a whole number of ten-thousandths, so 25 percent is
        // stored as 250000 and the typed-in mark 99 as 990000.
        QCOMPARE(r[0][0].toLongLong(), qlonglong(rate) * 10000);
        QVERIFY(!r[0][1].toString().isEmpty());
    }

    // Every return row a VAT type counts in is a row of the return the year rules load for
    // that year (the EU one for the types of the EU rules; later years take the latest EU
    // row set before them), and the apportionment types count in the apportionment rows.
    void vatTypeRowsAreReturnRows()
    {
        AppContextScope scope(m_root->path());
        TEvAdatok ev;
        const auto types = rows(QStringLiteral("SELECT EV, AFATIPUS, BEVSOR1, BEVSOR2, BEVSOR3, BEVSOR4 FROM main.AFATipusok ORDER BY EV, AFATIPUS"));
        QVERIFY(!types.isEmpty());
        QSet<int> years;
        for (const QVariantList &t : types) {
            const int year = t[0].toInt();
            // The code alone decides which return applies: 231 is looked up in the ordinary one,
            // 501 in the EU one.
            const bool eu = t[1].toInt() >= 500;
            years.insert(year);
            TAFASorokRec rec;
            // Loads the return rows of the type's year into `ev`, where GetVatRowText then looks
            // them up. This must come before the lookups, as the previous type may belong to
            // another year or to the other return.
            ev.LoadVatRows(year, eu, rec);
            // With no row set loaded, every lookup would fail with a misleading message, so the
            // missing set is reported by year first.
            QVERIFY2(!ev.HiddenVatTree()->isEmpty(), qPrintable(QStringLiteral("no row set for %1").arg(year)));
            // Columns 2 to 5 of the SELECT are BEVSOR1 to BEVSOR4; an empty one means the type
            // does not use that slot.
            for (int i = 2; i < 6; ++i) {
                const QString code = t[i].toString();
                if (code.isEmpty()) continue;
                QString text;
                ev.GetVatRowText(0, code, text);
                // GetVatRowText answers "!none!" for a code the loaded return does not have.
                QVERIFY2(text != u"!none!",
                         qPrintable(QStringLiteral("type %1/%2 row %3 not in the return of the year").arg(t[0].toString(), t[1].toString(), code)));
            }
        }
        // The loop sees just the years present in the table, so a year missing altogether would
        // pass it. This makes sure the years that matter were among them.
        QVERIFY(years.contains(2003) && years.contains(2004) && years.contains(2026));
        // Pins the first return row of three apportionment types. Reading with value(0) turns a
        // missing type into an empty text, which fails the comparison instead of stopping the
        // program.
        QCOMPARE(rows(QStringLiteral("SELECT BEVSOR1 FROM main.AFATipusok WHERE EV=2004 AND AFATIPUS=230")).value(0).value(0).toString(), QStringLiteral("27"));
        QCOMPARE(rows(QStringLiteral("SELECT BEVSOR1 FROM main.AFATipusok WHERE EV=2004 AND AFATIPUS=630")).value(0).value(0).toString(), QStringLiteral("45"));
        QCOMPARE(rows(QStringLiteral("SELECT BEVSOR1 FROM main.AFATipusok WHERE EV=2004 AND AFATIPUS=631")).value(0).value(0).toString(), QStringLiteral("53"));
    }

    // Every reference of a row resolves in the year it belongs to: the journals of the later
    // years default to VAT types of their own years.
    void shippedReferencesResolve()
    {
        // The template itself: the first company of a build directory may be older.
        QVERIFY(openTemplate());
        // The check returns one line of text for each reference it cannot resolve, so the empty
        // list is the good result.
        QCOMPARE(DanglingTemplateReferences(*m_db), QStringList());
        const auto defaults = rows(QStringLiteral("SELECT NAPLOJEL, AFA_TIPUS FROM main.Naplok WHERE EV=2026 AND "
                                                  "NAPLOJEL IN ('V', 'VD', 'SZ', 'SZD') ORDER BY NAPLOJEL"));
        QCOMPARE(defaults.size(), 4);
        QStringList got;
        for (const QVariantList &r : defaults) got << r[0].toString() + u'=' + r[1].toString();
        // The order follows NAPLOJEL as text, where SZ comes before SZD and V before VD. Each
        // entry joins the journal and its default VAT type.
        QCOMPARE(got, (QStringList{"SZ=601", "SZD=617", "V=501", "VD=512"}));
    }

    // One broken row of each kind of reference is named.
    void danglingReferencesAreNamed_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("line");
        // Both placeholders are filled by one arg call, the column and its value. The value goes
        // in as SQL text, so strings bring their own quotes: AFA_TIPUS with 101, but TETEL2_K with
        // '99999'.
        const QString journal = QStringLiteral("INSERT INTO main.Naplok (EV, NAPLOJEL, %1) VALUES (2026, 'X1', %2)");
        QTest::newRow("VAT type of another year") << journal.arg("AFA_TIPUS", "101") << "Naplok 2026 X1: AFA_TIPUS 101 is no VAT type of 2026";
        QTest::newRow("account") << journal.arg("TETEL2_K", "'99999'") << "Naplok 2026 X1: TETEL2_K 99999 is no account of 2026";
        // This message names the table and the value, not the journal X1 as the others do.
        QTest::newRow("journal currency") << journal.arg("DEVIZANEM", "'XYZ'") << "main.Naplok: DEVIZANEM XYZ is no currency";
        // The numbered column AFA_SOR1 is reported under the common name AFA_SOR. The same goes
        // for BEVSOR2 in the next case.
        QTest::newRow("journal return row") << journal.arg("AFA_SOR1", "'88'") << "Naplok 2026 X1: AFA_SOR 88 is no row of the return of 2026";
        // BEVSOR1 holds a row the return has and BEVSOR2 one it lacks, so a single message shows
        // that the slots are judged one by one.
        QTest::newRow("VAT type return row")
            << "INSERT INTO main.AFATipusok (EV, AFATIPUS, BEVSOR1, BEVSOR2) VALUES (2026, 701, '05', '77')"
            << "AFATipusok 2026 701: BEVSOR 77 is no row of the return of 2026";
        // Event lines carry no year, so their accounts are looked up in each year's chart and the
        // message lists the years at fault. The expected text stops at the first year, which is
        // enough for the comparison by beginning.
        QTest::newRow("event account") << "INSERT INTO main.GKodSorok (GKOD, TETELSORSZ, TARTOZIK, KOVETEL) VALUES ('GX', 1, '3111', '9x')"
                                       << "GKodSorok GX: KOVETEL 9x is no account of 2003";
        // 311 and 814 have sub-accounts in every year of the template (3111, 8142, ...).
        QTest::newRow("journal node account") << journal.arg("K_AFA_T", "'311'") << "Naplok 2026 X1: K_AFA_T 311 is a node account of 2026";
        // The credit account 261 is fine, so just the debit side may be named. 814 exists in the
        // chart but has sub-accounts, which makes it a different fault from a missing account.
        QTest::newRow("event node account")
            << "INSERT INTO main.GKodSorok (GKOD, TETELSORSZ, TARTOZIK, KOVETEL) VALUES ('GX', 1, '814', '261')"
            << "GKodSorok GX: TARTOZIK 814 is a node account of 2003, 2004, 2025, 2026, 2027";
        QTest::newRow("transfer target node account")
            << "INSERT INTO main.AKodSorok (KOD, MIT, MIRE) VALUES ('AX', '466', '46')"
            << "AKodSorok AX: MIRE 46 is a node account of 2003, 2004, 2025, 2026, 2027";
        QTest::newRow("transfer gain node account")
            << "INSERT INTO main.AKodSorok (KOD, MIT, MIRE, NYERESEG) VALUES ('AX', '466', '468', '96')"
            << "AKodSorok AX: NYERESEG 96 is a node account of 2003, 2004, 2025, 2026, 2027";
        // The transferred account may be a prefix: everything under 46 is carried.
        QTest::newRow("transfer source prefix") << "INSERT INTO main.AKodSorok (KOD, MIT, MIRE) VALUES ('AX', '46', '468')" << "";
        // The partner cases add one partner with a number nobody has defined, 200, as payment
        // method or as kind.
        QTest::newRow("partner payment method") << "INSERT INTO main.PartnerTorzs (PARTNER, FIZETESMOD) VALUES ('P1', 200)"
                                                << "PartnerTorzs P1: FIZETESMOD 200 is no payment method";
        QTest::newRow("partner kind") << "INSERT INTO main.PartnerTorzs (PARTNER, JELLEG) VALUES ('P2', 200)"
                                      << "PartnerTorzs P2: JELLEG 200 is no partner kind";
    }
    // Adds the broken row to the template and runs the reference check. An empty expected line
    // means the row is valid and nothing may be reported.
    void danglingReferencesAreNamed()
    {
        QFETCH(QString, sql);
        QFETCH(QString, line);
        QVERIFY(openTemplate());
        QVERIFY2(m_db->exec(sql), qPrintable(m_db->lastError().text));
        const QStringList found = DanglingTemplateReferences(*m_db);
        if (line.isEmpty()) {
            QCOMPARE(found, QStringList());
            return;
        }
        // Exactly one message, so the row's sound references and the shipped rows must stay
        // silent. Only the beginning is compared, which leaves room for a list of years after it.
        QCOMPARE(found.size(), 1);
        QVERIFY2(found[0].startsWith(line), qPrintable(found[0]));
    }

    // Every posting slot of every year of the shipped template proposes an account a voucher
    // line can store: one of that year's chart with no sub-accounts. The customer slots of the
    // invoice, opening and compensation journals propose the domestic customers' account 3111,
    // the cost of goods sold event the other goods' account 8142.
    void proposalsAreLeafAccounts_data()
    {
        QTest::addColumn<int>("year");
        for (int year : {2003, 2004, 2025, 2026, 2027}) QTest::addRow("%d", year) << year;
    }
    void proposalsAreLeafAccounts()
    {
        QFETCH(int, year);
        QVERIFY(openTemplate());
        QCOMPARE(count(QStringLiteral("SELECT count(DISTINCT KEPTIPUS) FROM main.Naplok WHERE EV=?"), {year}), 9);
        QStringList columns{QStringLiteral("K_AFA_T"), QStringLiteral("K_AFA_K")};
        // The same 12 account columns as in journalsOfEveryKind; this time the question is whether
        // a proposed account has sub-accounts.
        for (int i = 1; i <= 5; ++i) columns << QStringLiteral("TETEL%1_T").arg(i) << QStringLiteral("TETEL%1_K").arg(i);
        // A slot's account, of the chart of `year`, that another account of that year begins with.
        const QString node = QStringLiteral("EXISTS (SELECT 1 FROM main.SzlaTukor s WHERE s.EV=? AND length(s.SZAMLASZAM) > length(%1) "
                                            "AND substr(s.SZAMLASZAM, 1, length(%1))=%1)");
        // The year is bound twice, first for the journal and then for the chart inside the node
        // condition, in the order the marks appear in the joined text.
        for (const QString &c : columns)
            QVERIFY2(count(QStringLiteral("SELECT count(*) FROM main.Naplok n WHERE n.EV=? AND n.%1<>'' AND ").arg(c)
                               + node.arg(QStringLiteral("n.") + c),
                           {year, year}) == 0,
                     qPrintable(c));
        // These tables have no year column, so their rows are held against the chart of the tested
        // year and one bound year is enough. AKodSorok.MIT is left out because a transfer source
        // may be a prefix covering several accounts.
        const QList<QPair<QString, QString>> yearless = {
            {"GKodSorok", "TARTOZIK"}, {"GKodSorok", "KOVETEL"}, {"AKodSorok", "MIRE"},
            {"AKodSorok", "ATVSZAMLA"}, {"AKodSorok", "NYERESEG"}, {"AKodSorok", "VESZTESEG"}};
        for (const auto &[table, c] : yearless)
            QVERIFY2(count(QStringLiteral("SELECT count(*) FROM main.%1 g WHERE g.%2<>'' AND ").arg(table, c)
                               + node.arg(QStringLiteral("g.") + c),
                           {year}) == 0,
                     qPrintable(table + u' ' + c));

        const auto customer = rows(QStringLiteral("SELECT NAPLOJEL, K_AFA_T, TETEL1_T, TETEL2_T, TETEL1_K FROM main.Naplok "
                                                  "WHERE EV=? AND NAPLOJEL IN ('V', 'NYV', 'K') ORDER BY NAPLOJEL"),
                                   {year});
        // Sorted by NAPLOJEL the rows are K, NYV and V, and the indexes below rely on that order.
        // Column 0 is the journal, 1 to 3 are the debit slots and 4 is the credit slot.
        QCOMPARE(customer.size(), 3);
        QCOMPARE(customer[0][4].toString(), QStringLiteral("3111"));   // K: the customer credited
        QCOMPARE(customer[1][2].toString(), QStringLiteral("3111"));   // NYV: the opening customer debited
        for (int i = 1; i <= 3; ++i) QCOMPARE(customer[2][i].toString(), QStringLiteral("3111"));   // V
        // The inner SELECT puts the lines of events 201 and 202 in order before group_concat joins
        // their debit accounts, so the expected text also fixes the number of lines at three.
        QCOMPARE(rows(QStringLiteral("SELECT group_concat(TARTOZIK) FROM (SELECT TARTOZIK FROM main.GKodSorok "
                                   "WHERE GKOD IN ('201', '202') ORDER BY GKOD, TETELSORSZ)")).value(0).value(0).toString(),
                 QStringLiteral("3111,3111,8142"));
    }

    // The template build refuses sources with a dangling reference and builds them once the
    // reference resolves.
    void builderRefusesDanglingReference()
    {
        // The tool is looked for relative to the test program, in the neighbouring tools folder,
        // so it has to be built before this test can run.
        const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/mvtemplates");
        QVERIFY2(QFileInfo(tool).isExecutable(), qPrintable(tool));
        TestDataRoot work(false);
        // The run is given just the source and output folders, so the return rows are laid out in
        // res/Dat000K, beside templates-src.
        const QString src = work.filePath(QStringLiteral("res/templates-src"));
        QVERIFY(QDir().mkpath(src) && QDir().mkpath(work.filePath(QStringLiteral("res/Dat000K"))));
        QVERIFY(QFile::copy(m_root->filePath(QStringLiteral("Dat000K/AFABevallasok.txt")),
                            work.filePath(QStringLiteral("res/Dat000K/AFABevallasok.txt"))));
        // Truncate lets the second Naplok.csv replace the first. A failing QVERIFY in here leaves
        // just the lambda, but the test is still recorded as failed.
        auto write = [&](const QString &name, const QByteArray &text) {
            QFile f(src + u'/' + name);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(text);
        };
        write(QStringLiteral("years.txt"), "2025\n2026\n");
        // The chart names no year, so the same three accounts have to serve both 2025 and 2026.
        write(QStringLiteral("SzlaTukor.csv"), "SZAMLASZAM;SZAMLANEV\n311;Vevok\n911;Arbevetel\n467;Fizetendo AFA\n");
        write(QStringLiteral("AFATipusok.csv"), "EV;AFATIPUS;SZOVEG;BEVSOR1;AFASZAZ\n2025;501;Belfoldi 27;05;27\n"
                                                "2026;501;Belfoldi 27;05;27\n");
        write(QStringLiteral("Devizak.csv"), "DEVIZANEM;DEVIZANEV\nHUF;Forint\n");
        // The 2026 journal points at VAT type 101, while the VAT types written above have just 501
        // in either year. The other references resolve, so this is the one reason to refuse.
        write(QStringLiteral("Naplok.csv"), "EV;NAPLOJEL;KEPTIPUS;AFA_TIPUS;DEVIZANEM;TETEL1_T;TETEL1_K\n"
                                            "2025;V;0;501;HUF;311;911\n2026;V;0;101;HUF;311;911\n");
        const QString out = work.filePath(QStringLiteral("out"));
        QProcess run;
        run.start(tool, {src, out});
        // Waits up to 60 seconds; a tool that hangs fails the test here instead of blocking the
        // run.
        QVERIFY(run.waitForFinished(60000));
        QCOMPARE(run.exitCode(), 1);
        QVERIFY2(run.readAllStandardError().contains("Naplok 2026 V: AFA_TIPUS 101 is no VAT type of 2026"),
                 "the dangling reference is named");
        // A refused build must not leave a template behind that could be taken for a good one.
        QVERIFY(!QFile::exists(out + QStringLiteral("/Alap/Mirovan.db")));

        // "2025-" is an open range: one line stands for 2025 and each later year of years.txt. The
        // tool expands it to 2025 and 2026, which the last comparison confirms.
        write(QStringLiteral("Naplok.csv"), "EV;NAPLOJEL;KEPTIPUS;AFA_TIPUS;DEVIZANEM;TETEL1_T;TETEL1_K\n"
                                            "2025-;V;0;501;HUF;311;911\n");
        // The same output folder is used again, so the earlier refusal must not stand in the way
        // of a good build.
        run.start(tool, {src, out});
        QVERIFY(run.waitForFinished(60000));
        QVERIFY2(run.exitCode() == 0, run.readAllStandardError().constData());
        CompanyDatabase built;
        QVERIFY(built.open(out + QStringLiteral("/Alap/Mirovan.db"), QString()));
        QCOMPARE(built.scalar(QStringLiteral("SELECT group_concat(EV || ':' || AFA_TIPUS) FROM main.Naplok")).toString(),
                 QStringLiteral("2025:501,2026:501"));
    }

    // Payment methods and partner kinds that the program relies on are built in (BELSO).
    void builtInPaymentMethodsAndPartnerKinds()
    {
        // Sorted by number, so the first built-in method must be 0 and the second must be cash.
        // The size check has to come before the two rows are read.
        const auto methods = rows(QStringLiteral("SELECT FIZETESMOD, SZOVEG FROM common.FizetesModok WHERE BELSO=1 ORDER BY FIZETESMOD"));
        QVERIFY(methods.size() >= 2);
        QCOMPARE(methods[0][0].toInt(), 0);   // a new partner's payment method
        QCOMPARE(methods[1][1].toString(), QStringLiteral("Készpénz"));
        const auto kinds = rows(QStringLiteral("SELECT JELLEG FROM main.PartnerJelleg WHERE BELSO=1 ORDER BY JELLEG"));
        QVERIFY(kinds.size() >= 3);
        QCOMPARE(kinds[0][0].toInt(), 0);     // a new partner's kind
        // The empty-text checks cover the whole tables, not just the built-in rows.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM main.PartnerJelleg WHERE SZOVEG=''")), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM common.FizetesModok WHERE SZOVEG=''")), 0);
    }

    void countriesAndPostalCodes()
    {
        QCOMPARE(rows(QStringLiteral("SELECT ORSZAG FROM common.Orszagok WHERE ORSZAGKOD='HU'")).value(0).value(0).toString(),
                 QStringLiteral("Magyarország"));
        // Budapest codes are 1, the district in two digits, then one more digit. District 5 is
        // padded to 05 and gives the pattern "105_", district 23 gives "123_"; the underscore
        // matches exactly one character.
        for (int district = 1; district <= 23; ++district)
            QVERIFY2(count(QStringLiteral("SELECT count(*) FROM common.Helysegek WHERE IRSZ LIKE ? AND HELYSEG LIKE 'Budapest%'"),
                           {QStringLiteral("1%1_").arg(district, 2, 10, QChar(u'0'))}) > 0,
                     qPrintable(QString::number(district)));
        const QStringList seats = {"Debrecen", "Miskolc", "Szeged", "Pécs", "Győr", "Nyíregyháza", "Kecskemét",
                                   "Székesfehérvár", "Szombathely", "Szolnok", "Tatabánya", "Kaposvár", "Békéscsaba",
                                   "Veszprém", "Zalaegerszeg", "Eger", "Szekszárd", "Salgótarján"};
        // Compared for equality, so a longer name that merely contains the town does not count.
        for (const QString &seat : seats)
            QVERIFY2(count(QStringLiteral("SELECT count(*) FROM common.Helysegek WHERE HELYSEG=?"), {seat}) > 0, qPrintable(seat));
    }

    // Every locality of the post's list, villages and codes shared by several places included;
    // every ISO country, the EU members under their VAT-number prefixes.
    void referenceListsAreComplete()
    {
        // Lower limits rather than exact numbers, so updates of the list do not break the test
        // while a list cut down to the larger towns does.
        QVERIFY(count(QStringLiteral("SELECT count(DISTINCT IRSZ) FROM common.Helysegek")) > 3000);
        QVERIFY(count(QStringLiteral("SELECT count(DISTINCT HELYSEG) FROM common.Helysegek")) > 3000);
        const QList<QPair<QString, QString>> places = {
            {"3882", "Abaújalpár"}, {"3882", "Abaújkér"}, {"8127", "Aba"}, {"9985", "Felsőszölnök"},
            {"1007", "Budapest Margitsziget"}, {"1239", "Budapest XXIII. kerület"}, {"4002", "Debrecen"}};
        // Exactly one row per pair: 3882 must appear with both of its villages, and a place
        // entered twice under the same code fails.
        for (const auto &[code, place] : places)
            QVERIFY2(count(QStringLiteral("SELECT count(*) FROM common.Helysegek WHERE IRSZ=? AND HELYSEG=?"), {code, place}) == 1,
                     qPrintable(code + u' ' + place));
        // The length test and the GLOB for a character other than a digit together allow just
        // four-digit codes, so both "123" and "12a4" would be counted.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM common.Helysegek WHERE length(IRSZ)<>4 OR IRSZ GLOB '*[^0-9]*'")), 0);

        QVERIFY(count(QStringLiteral("SELECT count(*) FROM common.Orszagok")) >= 250);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM common.Orszagok WHERE trim(ORSZAG)=''")), 0);
        // Greece is listed under EL, its VAT prefix, not under the ISO code GR, and Northern
        // Ireland has its own entry XI beside GB.
        const QList<QPair<QString, QString>> countries = {
            {"EL", "Görögország"}, {"XI", "Észak-Írország"}, {"GB", "Egyesült Királyság"}, {"DE", "Németország"},
            {"VA", "Vatikán"}, {"ZW", "Zimbabwe"}};
        for (const auto &[code, name] : countries)
            QCOMPARE(rows(QStringLiteral("SELECT ORSZAG FROM common.Orszagok WHERE ORSZAGKOD=?"), {code}).value(0).value(0).toString(),
                     name);

        // The template folder keeps a copy of the shipped common tables for the data step of
        // existing installations; a company made from the template does not get one.
        QVERIFY(QFile::exists(m_root->filePath(QStringLiteral("Alap/Common.db"))));
        QVERIFY(!QFile::exists(m_root->filePath(QStringLiteral("Dat001/Common.db"))));
    }

    // The base rates run forward in time with one positive rate per date.
    void baseRates()
    {
        // Sorted by row id, not by date, so the loop checks the order in which the rates are
        // stored.
        const auto r = rows(QStringLiteral("SELECT IDOPONT, ALAPKAMAT FROM main.AlapKamatok ORDER BY rowid"));
        QVERIFY(r.size() > 10);
        for (int i = 0; i < r.size(); ++i) {
            QVERIFY(r[i][1].toLongLong() > 0);
            // Dates written as year-month-day sort as text just as they do in time. The strict
            // comparison also rejects a date that occurs twice.
            if (i > 0) QVERIFY(r[i][0].toString() > r[i - 1][0].toString());
        }
        QCOMPARE(rows(QStringLiteral("SELECT ALAPKAMAT FROM main.AlapKamatok WHERE IDOPONT='2004-12-21'")).value(0).value(0).toLongLong(),
                 qlonglong(95000));
    }

    // The shipped economic events and transfer templates post to accounts of the chart.
    void templatesPostToChartAccounts()
    {
        // Without this an empty table would pass the checks below, since they count the bad rows.
        QVERIFY(count(QStringLiteral("SELECT count(*) FROM main.GKodSorok")) > 0);
        // Both sides of a line must exist in the 2004 chart; a line is counted as bad as soon as
        // one of them is missing.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM main.GKodSorok g WHERE NOT EXISTS (SELECT 1 FROM main.SzlaTukor s WHERE s.EV=2004 AND s.SZAMLASZAM=g.TARTOZIK) "
                                      "OR NOT EXISTS (SELECT 1 FROM main.SzlaTukor s WHERE s.EV=2004 AND s.SZAMLASZAM=g.KOVETEL)")),
                 0);
        // Event lines must belong to an event: each GKOD used in a line needs its row in
        // GKodFejek.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM main.GKodSorok g WHERE NOT EXISTS (SELECT 1 FROM main.GKodFejek f WHERE f.GKOD=g.GKOD)")), 0);
        // Empty columns are skipped, so a transfer without a gain or loss account is accepted.
        for (const QString &c : {QStringLiteral("MIT"), QStringLiteral("MIRE"), QStringLiteral("NYERESEG"), QStringLiteral("VESZTESEG")})
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM main.AKodSorok a WHERE a.%1<>'' AND NOT EXISTS "
                                          "(SELECT 1 FROM main.SzlaTukor s WHERE s.EV=2004 AND s.SZAMLASZAM=a.%1)").arg(c)),
                     0);
    }

    void rowIdentityGivenToEarlierCompanies_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<bool>("withData");
        QTest::newRow("the template company") << "Alap" << false;
        QTest::newRow("a company with data, its highest rows deleted") << "Dat001" << true;
    }
    // A company and common tables of the structure before the row identity, holding the rows of
    // a shipped company (and, with data, partners, vouchers and countries stored and some
    // deleted, the highest ones among them) under their row ids, are upgraded: every row stands
    // under its row id with every value (and its type) as it was, each table keeps its columns
    // and indexes, and the row id of a row deleted (the highest too) is never given again, nor
    // changed by a compaction.
    void rowIdentityGivenToEarlierCompanies()
    {
        QFETCH(QString, company);
        QFETCH(bool, withData);
        const QString old = m_root->filePath(QStringLiteral("old.db")), oldCommon = m_root->filePath(QStringLiteral("oldk.db"));
        // One version back from the newest. This is the structure without MVROWID only as long as
        // the row identity is the last step, so a new schema step calls for a fixed number here
        // and for the common tables.
        const int before = upgrade::latestSchemaVersion(schema::Location::Company) - 1;
        QString error;
        QVERIFY2(upgrade::createDatabase(old, schema::Location::Company, before, &error), qPrintable(error));
        QVERIFY2(upgrade::createDatabase(oldCommon, schema::Location::Common, upgrade::latestSchemaVersion(schema::Location::Common) - 1,
                                         &error),
                 qPrintable(error));
        m_db = std::make_unique<CompanyDatabase>();
        QVERIFY(m_db->open(old, oldCommon));
        CompanyDatabase &db = *m_db;
        // Confirms the starting point: if the old structure already had MVROWID, the upgrade below
        // would prove nothing.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM pragma_table_info('PartnerTorzs', 'main') WHERE name='MVROWID'")).toInt(), 0);
        // The shipped rows under their row ids.
        QVERIFY(db.exec(QStringLiteral("ATTACH DATABASE ? AS src"), {m_root->filePath(company + QStringLiteral("/Mirovan.db"))}));
        QVERIFY(db.exec(QStringLiteral("ATTACH DATABASE ? AS srck"), {m_root->filePath(QStringLiteral("Dat000K/Common.db"))}));
        for (const auto &[location, from, to] : {std::tuple{schema::Location::Company, "src", "main"}, std::tuple{schema::Location::Common, "srck", "common"}})
            for (const schema::Table *t : schema::tablesAt(location)) {
                // The columns are asked of the old target table, so the copy names just what that
                // structure has. The row id is copied explicitly; left out, SQLite would number
                // the rows afresh and close the gaps.
                const QString cols = db.columnsOf(QLatin1String(to), t->name).join(u',');
                QVERIFY2(db.exec(QStringLiteral("INSERT INTO %1.%2 (rowid, %3) SELECT rowid, %3 FROM %4.%2")
                                     .arg(QLatin1String(to), t->name, cols, QLatin1String(from))),
                         qPrintable(t->name + u' ' + db.lastError().text));
            }
        // Detached before the upgrade, so just the old company and its common tables remain on the
        // connection.
        QVERIFY(db.exec(QStringLiteral("DETACH DATABASE src")) && db.exec(QStringLiteral("DETACH DATABASE srck")));
        if (withData) {
            // Adds five rows to each of four tables, with accented texts and different amounts and
            // dates: for i = 3 the date is 2025-03-13 and the amount 37037034.
            for (int i = 1; i <= 5; ++i) {
                QVERIFY(db.exec(QStringLiteral("INSERT INTO main.PartnerTorzs (PARTNER, NEV, ADOAZON) VALUES (?, ?, ?)"),
                                {QStringLiteral("R%1").arg(i), QStringLiteral("Régi Partner %1 Kft.").arg(i), QStringLiteral("1234567%1-2-41").arg(i)}));
                QVERIFY(db.exec(QStringLiteral("INSERT INTO main.BizonylatFej (EV, NAPLOJEL, BIZONYSZAM, BIZONYKELT, FIZETENDO, "
                                               "MEGJEGYZ1) VALUES (2025, 'VE', ?, '2025-03-1' || ?, ?, 'Árvíztűrő tükörfúrógép')"),
                                {QStringLiteral("B%1").arg(i), i, qlonglong(12345678) * i}));
                QVERIFY(db.exec(QStringLiteral("INSERT INTO main.BizonylatTetelek (EV, NAPLOJEL, BIZONYSZAM, TETELSORSZ, TARTOZIK, "
                                               "KOVETEL, FORINTOSSZ) VALUES (2025, 'VE', ?, 1, '311', '911', ?)"),
                                {QStringLiteral("B%1").arg(i), qlonglong(12345678) * i}));
                QVERIFY(db.exec(QStringLiteral("INSERT INTO common.Orszagok (ORSZAGKOD, ORSZAG) VALUES (?, ?)"),
                                {QStringLiteral("Q%1").arg(i), QStringLiteral("Próba ország %1").arg(i)}));
            }
            // A row in the middle and the highest of each gone: the highest's id is freed.
            for (const char *table : {"main.PartnerTorzs", "main.BizonylatFej", "main.BizonylatTetelek", "common.Orszagok"})
                QVERIFY(db.exec(QStringLiteral("DELETE FROM %1 WHERE rowid IN (SELECT max(rowid) FROM %1 UNION SELECT max(rowid) - 2 FROM %1)")
                                    .arg(QLatin1String(table))));
        }
        // The state before the upgrade: rows with their ids and types, index statements and column
        // names. It is taken after the deletions, so the gaps are part of it.
        const auto rowsBefore = allRows(db, QStringLiteral("main"), schema::Location::Company);
        const auto commonBefore = allRows(db, QStringLiteral("common"), schema::Location::Common);
        const auto indexesBefore = indexSql(db, QStringLiteral("main"));
        QMap<QString, QStringList> columnsBefore;
        for (const schema::Table *t : schema::tablesAt(schema::Location::Company) + schema::tablesAt(schema::Location::Common)) {
            const QString sn = CompanyDatabase::schemaNameOf(*t);
            columnsBefore.insert(t->name, db.columnsOf(sn, t->name));
        }
        // allRows returns an empty map on a failure, and two failures would compare as equal.
        // These two checks show that real rows were read.
        QVERIFY(rowsBefore.value(QStringLiteral("SzlaTukor")).size() > 100);
        QVERIFY(!commonBefore.value(QStringLiteral("Helysegek")).isEmpty());

        QVERIFY2(upgrade::migrate(db, QStringLiteral("main"), schema::Location::Company, -1, &error), qPrintable(error));
        QVERIFY2(upgrade::migrate(db, QStringLiteral("common"), schema::Location::Common, -1, &error), qPrintable(error));

        QCOMPARE(allRows(db, QStringLiteral("main"), schema::Location::Company), rowsBefore);
        QCOMPARE(allRows(db, QStringLiteral("common"), schema::Location::Common), commonBefore);
        QCOMPARE(indexSql(db, QStringLiteral("main")), indexesBefore);
        for (const schema::Table *t : schema::tablesAt(schema::Location::Company) + schema::tablesAt(schema::Location::Common)) {
            const QString sn = CompanyDatabase::schemaNameOf(*t);
            // columnsOf must give the same list although the table now has MVROWID, so the new
            // column stays out of the record columns the program reads and writes.
            QCOMPARE(db.columnsOf(sn, t->name), columnsBefore.value(t->name));
            // A pk of 1 says MVROWID is the first primary key column; 0 would mean an ordinary
            // column, or none of that name.
            QCOMPARE(db.scalar(QStringLiteral("SELECT pk FROM pragma_table_info(?, ?) WHERE name='MVROWID'"), {t->name, sn}).toInt(), 1);
            // The highest row deleted and stored anew as it was: on a row id of its own; a
            // compaction moves none.
            const qint64 top = db.scalar(QStringLiteral("SELECT max(rowid) FROM %1.%2").arg(sn, t->name)).toLongLong();
            const QString cols = db.columnsOf(sn, t->name).join(u',');
            // Keeps the values of the highest row without its id, so that storing it again has to
            // draw a new one.
            QVERIFY(db.exec(QStringLiteral("CREATE TEMP TABLE kept AS SELECT %3 FROM %1.%2 WHERE rowid=?").arg(sn, t->name, cols), {top}));
            // An empty table has nothing to delete and restore, so one default row is added
            // instead. The DELETE for id 0 then finds nothing, and the new id must be above 0.
            if (top == 0) QVERIFY(db.exec(QStringLiteral("INSERT INTO %1.%2 DEFAULT VALUES").arg(sn, t->name)));
            QVERIFY(db.exec(QStringLiteral("DELETE FROM %1.%2 WHERE rowid=?").arg(sn, t->name), {top}));
            QVERIFY2(top == 0 || db.exec(QStringLiteral("INSERT INTO %1.%2 (%3) SELECT %3 FROM temp.kept").arg(sn, t->name, cols)), qPrintable(t->name + u' ' + db.lastError().text));
            QVERIFY(db.exec(QStringLiteral("DROP TABLE temp.kept")));
            const qint64 made = db.scalar(QStringLiteral("SELECT max(rowid) FROM %1.%2").arg(sn, t->name)).toLongLong();
            // With a highest id of 40, the row stored again must get 41 or more. A plain SQLite
            // table would hand out 40 again if 39 were left as the highest.
            QVERIFY2(made > top, qPrintable(t->name));
        }
        const QList<QVariantList> ids = rows(QStringLiteral("SELECT rowid FROM main.SzlaTukor ORDER BY rowid"));
        // Deleting the first row opens a gap at the start, without which a renumbering by VACUUM
        // might not show.
        QVERIFY(db.exec(QStringLiteral("DELETE FROM main.SzlaTukor WHERE rowid=?"), {ids.first().first()}));
        // VACUUM may renumber the rows of a table that has no integer primary key. The remaining
        // ids must come out unchanged, so references to them stay valid.
        QVERIFY(db.exec(QStringLiteral("VACUUM main")));
        QCOMPARE(rows(QStringLiteral("SELECT rowid FROM main.SzlaTukor ORDER BY rowid")), ids.mid(1));
    }
};

// Starts the tests with a QCoreApplication, so no display is needed;
// builderRefusesDanglingReference depends on that object for applicationDirPath.
QTEST_GUILESS_MAIN(TestTemplate)
#include "tst_template.moc"
