// An existing installation's common tables hold the short postal-code and country lists of
// older versions; opening a company of the older data version fills in what the shipped
// lists add, in one transaction, and keeps every row the user added or changed.
#include "companyfixture.h"
#include "data/cegadatok.h"
#include "data/storage/database.h"

#include "plantedentries.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace mvdata;

class TestTemplateUpgrade : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<CompanyFixture> m_fx;

    QString path(const QString &relative) const { return m_fx->root.filePath(relative); }

    bool onFile(const QString &file, const QStringList &sql)
    {
        CompanyDatabase db;
        if (!db.open(file, QString())) return false;
        for (const QString &s : sql)
            if (!db.exec(s)) {
                qWarning() << s << db.lastError().text;
                return false;
            }
        return true;
    }
    int count(const QString &sql, const QVariantList &binds = {})
    {
        bool ok = false;
        const int n = m_fx->gear.database().scalar(sql, binds, &ok).toInt();
        return ok ? n : -1;
    }
    QStringList column(const QString &sql, const QVariantList &binds = {})
    {
        QSqlQuery q(m_fx->gear.database().connection());
        q.prepare(sql);
        for (const QVariant &b : binds) q.addBindValue(b);
        QStringList out;
        if (q.exec())
            while (q.next()) out << q.value(0).toString();
        return out;
    }

private slots:
    void init()
    {
        m_fx = std::make_unique<CompanyFixture>();
        QVERIFY2(m_fx->ready(), qPrintable(m_fx->error));
        // The common tables as an older version left them, with the user's own rows: a country
        // and a place added, a shipped country renamed, a shipped code given another place.
        QVERIFY(onFile(path("Dat000K/Common.db"),
                       {QStringLiteral("DELETE FROM Orszagok"), QStringLiteral("DELETE FROM Helysegek"),
                        QStringLiteral("INSERT INTO Orszagok (ORSZAGKOD, ORSZAG) VALUES ('HU', 'Magyarország'), "
                                       "('GR', 'Görögország (ISO kód)'), ('AT', 'Osztrák'), ('QQ', 'Saját ország')"),
                        QStringLiteral("INSERT INTO Helysegek (IRSZ, HELYSEG) VALUES ('1011', 'Budapest I. kerület'), "
                                       "('9999', 'Saját falu'), ('8127', 'Aba-puszta')")}));
        QVERIFY(onFile(path("Dat001/Mirovan.db"), {QStringLiteral("UPDATE MvInfo SET VALUE='v1.9.6.' WHERE KEY='AdatVerzio'")}));
    }
    void cleanup() { m_fx.reset(); }

    void missingRowsFilledUserRowsKept()
    {
        QVERIFY(m_fx->open());
        QCOMPARE(m_fx->seam.messageNumbers(), QList<int>{});
        QCOMPARE(upgrade::storedDataVersion(m_fx->gear.database()), ProgramDataVersion());

        QVERIFY(count(QStringLiteral("SELECT count(DISTINCT IRSZ) FROM common.Helysegek")) > 3000);
        QCOMPARE(column(QStringLiteral("SELECT HELYSEG FROM common.Helysegek WHERE IRSZ='3882' ORDER BY HELYSEG")),
                 (QStringList{QStringLiteral("Abaújalpár"), QStringLiteral("Abaújkér")}));
        QCOMPARE(column(QStringLiteral("SELECT ORSZAG FROM common.Orszagok WHERE ORSZAGKOD IN ('EL', 'XI') ORDER BY ORSZAGKOD")),
                 (QStringList{QStringLiteral("Görögország"), QStringLiteral("Észak-Írország")}));

        // Rows of the user's own, changed or shipped before: as they were, never doubled.
        QCOMPARE(column(QStringLiteral("SELECT ORSZAG FROM common.Orszagok WHERE ORSZAGKOD='AT'")), QStringList{QStringLiteral("Osztrák")});
        QCOMPARE(column(QStringLiteral("SELECT ORSZAG FROM common.Orszagok WHERE ORSZAGKOD='QQ'")), QStringList{QStringLiteral("Saját ország")});
        QCOMPARE(column(QStringLiteral("SELECT ORSZAG FROM common.Orszagok WHERE ORSZAGKOD='GR'")),
                 QStringList{QStringLiteral("Görögország (ISO kód)")});
        QCOMPARE(column(QStringLiteral("SELECT HELYSEG FROM common.Helysegek WHERE IRSZ='9999'")), QStringList{QStringLiteral("Saját falu")});
        QCOMPARE(column(QStringLiteral("SELECT HELYSEG FROM common.Helysegek WHERE IRSZ='8127'")), QStringList{QStringLiteral("Aba-puszta")});
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM common.Helysegek WHERE IRSZ='1011'")), 1);

        // Filling again adds nothing.
        const int places = count(QStringLiteral("SELECT count(*) FROM common.Helysegek"));
        const int countries = count(QStringLiteral("SELECT count(*) FROM common.Orszagok"));
        {
            Transaction tx(m_fx->gear.database());
            QVERIFY(upgrade::fillCommonReferenceRows(m_fx->gear.database(), path("Alap/Common.db")));
            QVERIFY(tx.commit());
        }
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM common.Helysegek")), places);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM common.Orszagok")), countries);
    }

    // The shipped common database is read only as a plain file of the data root: a pipe,
    // folder, device or link in its journal's place (a pipe held SQLite's check for a hot
    // journal for ever), or a link in its own place, is refused at once by name and left.
    void shippedDatabasePlantsRefused_data()
    {
        QTest::addColumn<QString>("where");   // "journal" or "database"
        QTest::addColumn<QString>("planted");
        for (const QString &planted : plantedKinds()) QTest::addRow("journal: %s", qPrintable(planted)) << "journal" << planted;
        QTest::newRow("database: link to it elsewhere") << "database" << "link";
    }
    void shippedDatabasePlantsRefused()
    {
        QFETCH(QString, where);
        QFETCH(QString, planted);
        QVERIFY(m_fx->open());   // the company and its common tables, the upgrade done
        QTemporaryDir outside;
        const QString shipped = path("Alap/Common.db");
        QString at = shipped + QStringLiteral("-journal");
        if (where == QLatin1String("journal")) {
            QVERIFY_PLANTED(at, planted);
        } else {
            at = shipped;
            QVERIFY(QDir().rename(shipped, outside.filePath(QStringLiteral("Common.db"))));
            QVERIFY(QFile::link(outside.filePath(QStringLiteral("Common.db")), shipped));
        }
        FifoWatchdog watchdog({at});
        const auto before = plantedTree(path("Alap")), beforeOutside = plantedTree(outside.path());
        QString error;
        QVERIFY(!upgrade::fillCommonReferenceRows(m_fx->gear.database(), shipped, &error));
        QVERIFY(!watchdog.fired());
        QVERIFY2(error.contains(at) && error.contains(QStringLiteral("áll, nem fájl")), qPrintable(error));
        QCOMPARE(plantedTree(path("Alap")), before);
        QCOMPARE(plantedTree(outside.path()), beforeOutside);
    }

    // A write that fails half-way leaves the common tables as they were and the step due;
    // the next opening fills them.
    void failedFillLeavesNothing()
    {
        QVERIFY(onFile(path("Dat000K/Common.db"),
                       {QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Helysegek WHEN NEW.IRSZ='9985' "
                                       "BEGIN SELECT RAISE(ABORT, 'refused'); END")}));
        QVERIFY(!m_fx->open());
        QCOMPARE(m_fx->seam.messageNumbers(), QList<int>{9991});
        {
            CompanyDatabase db;
            QVERIFY(db.open(path("Dat000K/Common.db"), QString()));
            QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Helysegek")).toInt(), 3);
            QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Orszagok")).toInt(), 4);
        }
        QVERIFY(onFile(path("Dat000K/Common.db"), {QStringLiteral("DROP TRIGGER refuse")}));
        m_fx->seam.clear();
        QVERIFY(m_fx->open());
        QVERIFY(count(QStringLiteral("SELECT count(*) FROM common.Helysegek WHERE IRSZ='9985'")) > 0);
    }

    // A company made from an earlier template proposes the node accounts 311 and 814 that no
    // voucher stores. Opening it points the slots that still hold the shipped value at the
    // leaves the template now proposes; what the user changed is kept, and so is 311 in a year
    // whose chart the user made without sub-accounts of it.
    void nodeProposalsPointedAtLeaves()
    {
        QVERIFY(onFile(path("Dat001/Mirovan.db"),
                       {QStringLiteral("UPDATE Naplok SET K_AFA_T='311', TETEL1_T='311', TETEL2_T='311' WHERE NAPLOJEL='V'"),
                        QStringLiteral("UPDATE Naplok SET TETEL1_T='311' WHERE NAPLOJEL='NYV'"),
                        QStringLiteral("UPDATE Naplok SET TETEL1_K='311' WHERE NAPLOJEL='K'"),
                        QStringLiteral("UPDATE Naplok SET TETEL2_T='3112' WHERE NAPLOJEL='V' AND EV=2026"),
                        QStringLiteral("UPDATE GKodSorok SET TARTOZIK='311' WHERE GKOD='201'"),
                        QStringLiteral("UPDATE GKodSorok SET TARTOZIK='814' WHERE GKOD='202'"),
                        QStringLiteral("INSERT INTO GKodSorok (GKOD, TETELSORSZ, TARTOZIK, KOVETEL) VALUES ('GX', 1, '311', '911')"),
                        QStringLiteral("DELETE FROM SzlaTukor WHERE EV=2003 AND SZAMLASZAM IN ('3111', '3112')"),
                        QStringLiteral("UPDATE SzlaTukor SET CSOMOPONT=0 WHERE EV=2003 AND SZAMLASZAM='311'")}));
        QVERIFY(m_fx->open());
        QCOMPARE(m_fx->seam.messageNumbers(), QList<int>{});
        QCOMPARE(upgrade::storedDataVersion(m_fx->gear.database()), ProgramDataVersion());

        const QString v = QStringLiteral("SELECT K_AFA_T || ' ' || TETEL1_T || ' ' || TETEL2_T FROM main.Naplok WHERE NAPLOJEL='V' AND EV=?");
        QCOMPARE(column(v, {2004}), QStringList{QStringLiteral("3111 3111 3111")});
        QCOMPARE(column(v, {2027}), QStringList{QStringLiteral("3111 3111 3111")});
        QCOMPARE(column(v, {2026}), QStringList{QStringLiteral("3111 3111 3112")});
        QCOMPARE(column(v, {2003}), QStringList{QStringLiteral("311 311 311")});
        QCOMPARE(column(QStringLiteral("SELECT DISTINCT TETEL1_T FROM main.Naplok WHERE NAPLOJEL='NYV' AND EV>2003")),
                 QStringList{QStringLiteral("3111")});
        QCOMPARE(column(QStringLiteral("SELECT DISTINCT TETEL1_K FROM main.Naplok WHERE NAPLOJEL='K' AND EV>2003")),
                 QStringList{QStringLiteral("3111")});
        QCOMPARE(column(QStringLiteral("SELECT TARTOZIK FROM main.GKodSorok WHERE GKOD IN ('201', '202', 'GX') ORDER BY GKOD, TETELSORSZ")),
                 (QStringList{QStringLiteral("3111"), QStringLiteral("3111"), QStringLiteral("8142"), QStringLiteral("311")}));
    }
};

QTEST_GUILESS_MAIN(TestTemplateUpgrade)
#include "tst_templateupgrade.moc"
