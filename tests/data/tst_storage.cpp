// The record storage: cursors over the company tables, filters, bookmarks, editing, the
// unique voucher key and row leases between sessions and processes.
#include "companyfixture.h"
#include "data/dgear.h"
#include "data/storageclass.h"
#include "data/writeoperation.h"
#include "data/storage/statementstop.h"
#include "data/storage/query.h"
#include "data/storage/sharedfolder.h"
#include "platform/scriptedinteraction.h"
#include "platform/userfile.h"

#include <QProcess>
#include <QSqlQuery>
#include <QSet>
#include "plantedentries.h"

#include <QtTest>

#include <memory>

using namespace mvdata;

Q_DECLARE_METATYPE(mvdata::Filter)

namespace {

// The smallest record class: a cost bearer, enough to exercise the base's protocol.
struct CostBearer {
    QString KTSGVISELO;   // 20
    QString SZOVEG;       // 50
};

class TCostBearers : public TStorageClass {
public:
    explicit TCostBearers(DataSet *ds) : TStorageClass(ds) { Clear(); }
    void Clear() override { rec = CostBearer{QStringLiteral("?"), QStringLiteral("?")}; }
    bool Read() override
    {
        if (!beginRead()) return false;
        rec.KTSGVISELO = getStr(0, 20);
        rec.SZOVEG = getStr(1, 50);
        return true;
    }
    bool Write(bool inPlace) override
    {
        if (!beginWrite(inPlace)) return false;
        setStr(0, rec.KTSGVISELO, 20);
        setStr(1, rec.SZOVEG, 50);
        return endWrite();
    }
    CostBearer rec;

protected:
    const QStringList &columnNames() const override
    {
        static const QStringList c{QStringLiteral("KTSGVISELO"), QStringLiteral("SZOVEG")};
        return c;
    }
};

} // namespace

class TestStorage : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<CompanyFixture> m_env;
    TestDataRoot *m_root = nullptr;
    mv::ScriptedInteraction *m_ui = nullptr;
    TDGear *m_gear = nullptr;

    void addCostBearers(const QStringList &codes, const QStringList &texts)
    {
        Table t(&m_gear->database(), QStringLiteral("Koltsegviselok"));
        QVERIFY(t.open());
        Transaction tx(m_gear->database());
        for (int i = 0; i < codes.size(); ++i) {
            QVERIFY(t.append());
            QVERIFY(t.setValue(QStringLiteral("KTSGVISELO"), codes[i]));
            QVERIFY(t.setValue(QStringLiteral("SZOVEG"), texts.value(i)));
            QVERIFY2(t.post(), qPrintable(t.errorText()));
        }
        QVERIFY(tx.commit());
    }
    // K00..K79 with the texts t00..t79: more rows than a walk's first block.
    QStringList addEightyCostBearers()
    {
        QStringList codes, texts;
        for (int i = 0; i < 80; ++i) {
            codes << QStringLiteral("K%1").arg(i, 2, 10, QLatin1Char('0'));
            texts << QStringLiteral("t%1").arg(i, 2, 10, QLatin1Char('0'));
        }
        addCostBearers(codes, texts);
        return codes;
    }
    QStringList walk(Table &t, const QString &field)
    {
        QStringList out;
        for (t.first(); !t.eof(); t.next()) out << t.value(field).toString();
        return out;
    }

private slots:
    void init()
    {
        m_env = std::make_unique<CompanyFixture>();
        QVERIFY2(m_env->ready(), qPrintable(m_env->error));
        m_root = &m_env->root;
        m_ui = &m_env->seam;
        m_gear = &m_env->gear;
        QVERIFY(m_gear->OpenCompany(QStringLiteral("Dat001/")));
        m_gear->DB_KtsgV.deleteWhere(Filter());
    }
    void cleanup() { m_env.reset(); }

    // The walk pages through the table; small blocks must give the same order as one block.
    void walkInIndexOrder_data()
    {
        QTest::addColumn<int>("block");
        QTest::newRow("one row a time") << 1;
        QTest::newRow("two rows") << 2;
        QTest::newRow("all at once") << 1000;
    }
    void walkInIndexOrder()
    {
        QFETCH(int, block);
        addCostBearers({"K5", "K1", "K4", "K2", "K3"}, {"e", "a", "d", "b", "c"});
        Table &t = m_gear->DB_KtsgV;
        t.setMaxBlockSize(block);
        QVERIFY(t.setIndexName(QStringLiteral("KTSGVISELO")));
        QCOMPARE(walk(t, QStringLiteral("KTSGVISELO")), QStringList({"K1", "K2", "K3", "K4", "K5"}));
        QVERIFY(t.eof());
        QCOMPARE(t.value(QStringLiteral("KTSGVISELO")).toString(), QStringLiteral("K5"));   // stays on the last row
        QStringList back;
        for (t.last(); !t.bof(); t.prior()) back << t.value(QStringLiteral("KTSGVISELO")).toString();
        QCOMPARE(back, QStringList({"K5", "K4", "K3", "K2", "K1"}));
        QCOMPARE(t.recordCount(), 5);
        // Another order, and stored order without an index.
        QVERIFY(t.setIndexFieldNames(QStringLiteral("SZOVEG")));
        QCOMPARE(walk(t, QStringLiteral("SZOVEG")), QStringList({"a", "b", "c", "d", "e"}));
        QVERIFY(t.setIndexName(QString()));
        QCOMPARE(walk(t, QStringLiteral("KTSGVISELO")), QStringList({"K5", "K1", "K4", "K2", "K3"}));
        QVERIFY(!t.setIndexName(QStringLiteral("NOSUCH")));
    }

    // Past its first block a walk forward reads each row from the statement that steps it. A
    // row changed on the connection meanwhile (by another cursor, or put back by a rollback)
    // reads as stored now, and the walk goes on from where it stood.
    void walkReadsRowsAsStoredNow_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("textNow");     // the current row read right after the action
        QTest::addColumn<QString>("textNext");    // the row the walk reads next
        QTest::addColumn<QStringList>("gone");    // codes the walk no longer meets
        QTest::addColumn<bool>("inside");         // the walk runs inside a write transaction
        for (bool inside : {false, true}) {
            const char *where = inside ? ", in a transaction" : "";
            QTest::addRow("current row changed%s", where) << "change K40" << "changed" << "t41" << QStringList() << inside;
            QTest::addRow("row ahead changed%s", where) << "change K41" << "t40" << "changed" << QStringList() << inside;
            QTest::addRow("current row deleted%s", where) << "delete K40" << "t40" << "t41" << QStringList() << inside;
            QTest::addRow("row ahead deleted%s", where) << "delete K41" << "t40" << "t42" << QStringList{"K41"} << inside;
            QTest::addRow("another table written%s", where) << "other table" << "t40" << "t41" << QStringList() << inside;
        }
        QTest::newRow("change rolled back") << "rollback K40" << "t40" << "t41" << QStringList() << true;
    }
    void walkReadsRowsAsStoredNow()
    {
        QFETCH(QString, action); QFETCH(QString, textNow); QFETCH(QString, textNext); QFETCH(QStringList, gone);
        QFETCH(bool, inside);
        const QStringList codes = addEightyCostBearers();
        CompanyDatabase &db = m_gear->database();
        const QString verb = action.section(u' ', 0, 0), code = action.section(u' ', 1);
        // Inside a transaction the walk keeps its statement through the writes.
        std::unique_ptr<Transaction> tx;
        if (inside) tx = std::make_unique<Transaction>(db);
        Table t(&db, QStringLiteral("Koltsegviselok"));
        QVERIFY(t.setIndexName(QStringLiteral("KTSGVISELO")));
        QVERIFY(t.open());
        TCostBearers rec(&t);
        QStringList walked;
        auto readOn = [&] {
            QVERIFY(rec.Read());
            QCOMPARE(rec.rec.SZOVEG, t.value(QStringLiteral("SZOVEG")).toString());
            walked << rec.rec.KTSGVISELO;
        };
        for (;;) {
            readOn();
            if (walked.size() == 41) break;
            QVERIFY(t.next());
        }
        QCOMPARE(rec.rec.KTSGVISELO, QStringLiteral("K40"));

        Table other(&db, QStringLiteral("Koltsegviselok"));
        QVERIFY(other.open());
        if (verb == u"change" || verb == u"rollback") {
            QVERIFY(other.locate(QStringLiteral("KTSGVISELO"), {code}));
            QVERIFY(other.edit());
            QVERIFY(other.setValue(QStringLiteral("SZOVEG"), QStringLiteral("changed")));
            QVERIFY(other.post());
        } else if (verb == u"delete") {
            QVERIFY(other.locate(QStringLiteral("KTSGVISELO"), {code}));
            QVERIFY(other.remove(other.rowState()));
        } else {
            QVERIFY(db.exec(QStringLiteral("UPDATE main.Naplok SET SORSZAM=SORSZAM")));
        }
        if (verb == u"rollback") {
            QVERIFY(rec.Read());
            QCOMPARE(rec.rec.SZOVEG, QStringLiteral("changed"));
            tx->rollback();
        }
        QVERIFY(rec.Read());
        QCOMPARE(rec.rec.SZOVEG, textNow);
        QCOMPARE(t.value(QStringLiteral("SZOVEG")).toString(), textNow);
        QVERIFY(t.next());
        QVERIFY(rec.Read());
        QCOMPARE(rec.rec.SZOVEG, textNext);
        walked << rec.rec.KTSGVISELO;
        while (t.next()) readOn();
        QStringList expected = codes;
        for (const QString &c : std::as_const(gone)) expected.removeAll(c);
        QCOMPARE(walked, expected);
        QCOMPARE(rec.rec.KTSGVISELO, QStringLiteral("K79"));   // the last row stays current
        if (tx && verb != u"rollback") QVERIFY(tx->commit());
    }

    // Two cursors on one table walk on their own, and a walk standing on a row does not keep
    // the connection on old data: another user's row appears, this connection can still write,
    // and the walk survives the connection closing under it.
    void walksAndTheConnection()
    {
        const QStringList codes = addEightyCostBearers();
        CompanyDatabase &db = m_gear->database();
        Table a(&db, QStringLiteral("Koltsegviselok")), b(&db, QStringLiteral("Koltsegviselok"));
        QVERIFY(a.setIndexName(QStringLiteral("KTSGVISELO")) && b.setIndexName(QStringLiteral("KTSGVISELO")));
        QVERIFY(a.open() && b.open());
        TCostBearers ra(&a), rb(&b);
        QStringList seenA, seenB;
        for (int i = 0; i < 50; ++i) {
            QVERIFY(ra.Read() && rb.Read());
            seenA << ra.rec.KTSGVISELO;
            seenB << rb.rec.SZOVEG;
            QVERIFY(a.next());
            if (i % 2) QVERIFY(b.next());
        }
        QCOMPARE(seenA, codes.mid(0, 50));
        QCOMPARE(seenB.last(), QStringLiteral("t24"));

        // Another user stores a row ahead of the walk; this connection then writes. Between two
        // keys control returns to the event loop, where the walks let go of their statements (on
        // the rollback journal a statement left on a row holds the file's read lock, and the
        // other user's commit would wait for it).
        QCoreApplication::processEvents();
        {
            TDGear second;
            QVERIFY(second.OpenCompany(QStringLiteral("Dat001/"), false));
            Table theirs(&second.database(), QStringLiteral("Koltsegviselok"));
            QVERIFY(theirs.open() && theirs.append());
            QVERIFY(theirs.setValue(QStringLiteral("KTSGVISELO"), QStringLiteral("K99")));
            QVERIFY(theirs.setValue(QStringLiteral("SZOVEG"), QStringLiteral("theirs")));
            QVERIFY(theirs.post());
        }
        {
            Transaction tx(db);
            QVERIFY2(tx.isActive(), qPrintable(db.lastError().text));
            QVERIFY(db.exec(QStringLiteral("UPDATE main.Koltsegviselok SET SZOVEG='mine' WHERE KTSGVISELO='K70'")));
            QVERIFY(tx.commit());
        }
        QVERIFY(b.append());   // a write outside a transaction
        QVERIFY(b.setValue(QStringLiteral("KTSGVISELO"), QStringLiteral("K98")));
        QVERIFY(b.post());
        QStringList rest;
        for (; !a.eof(); a.next()) {
            QVERIFY(ra.Read());
            rest << ra.rec.KTSGVISELO + u'=' + ra.rec.SZOVEG;
        }
        QCOMPARE(rest.size(), 32);
        QCOMPARE(rest.at(20), QStringLiteral("K70=mine"));
        QCOMPARE(rest.mid(30), (QStringList{"K98=", "K99=theirs"}));

        // Closed under a walk: the row it stood on stays readable, the walk ends.
        QVERIFY(b.first());
        for (int i = 0; i < 40; ++i) QVERIFY(b.next());
        db.close();
        QVERIFY(rb.Read());
        QCOMPARE(rb.rec.KTSGVISELO, QStringLiteral("K40"));
        QVERIFY(!b.next());
    }

    // A table emptied by one statement without a condition (SQLite then skips its rows one by
    // one): a walk inside its first block does not go on over the rows it still holds.
    void walkEndsWhenItsTableIsEmptied()
    {
        addCostBearers({"A", "B", "C", "D"}, {"a", "b", "c", "d"});
        Table &t = m_gear->DB_KtsgV;
        QVERIFY(t.setIndexName(QStringLiteral("KTSGVISELO")));
        QVERIFY(t.first() && t.next());
        QVERIFY(m_gear->database().exec(QStringLiteral("DELETE FROM main.Koltsegviselok")));
        QCOMPARE(t.value(QStringLiteral("KTSGVISELO")).toString(), QStringLiteral("B"));   // as it was
        QVERIFY(!t.next());
        QVERIFY(t.eof());
        QVERIFY(!t.first());
    }

    void namesInHungarianOrder()
    {
        addCostBearers({"1", "2", "3", "4", "5", "6"}, {"Ödön", "Olga", "Zoltán", "Ábel", "Csaba", "Cecil"});
        Table &t = m_gear->DB_KtsgV;
        QVERIFY(t.setIndexName(QStringLiteral("SZOVEG")));
        QCOMPARE(walk(t, QStringLiteral("SZOVEG")), QStringList({"Ábel", "Cecil", "Csaba", "Olga", "Ödön", "Zoltán"}));
        // The walk pages by the collated key too.
        t.setMaxBlockSize(1);
        QCOMPARE(walk(t, QStringLiteral("SZOVEG")), QStringList({"Ábel", "Cecil", "Csaba", "Olga", "Ödön", "Zoltán"}));
    }

    void filtersBindTheirValues_data()
    {
        QTest::addColumn<Filter>("filter");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("eq") << Filter::eq("KTSGVISELO", "B") << QStringList{"B"};
        QTest::newRow("quote is data") << Filter::eq("SZOVEG", "it's 50%") << QStringList{"C"};
        QTest::newRow("starts with a literal percent")
            << Filter::where("SZOVEG", FilterOp::StartsWith, "50%") << QStringList{"D"};
        QTest::newRow("like wildcard") << Filter::where("SZOVEG", FilterOp::Like, "%50\\%%") << QStringList{"C", "D"};
        QTest::newRow("or") << (Filter::eq("KTSGVISELO", "A") || Filter::eq("KTSGVISELO", "D")) << QStringList{"A", "D"};
        QTest::newRow("and") << (Filter::where("KTSGVISELO", FilterOp::Ge, "B") && Filter::where("SZOVEG", FilterOp::Contains, "x"))
                             << QStringList{"B"};
        QTest::newRow("no case") << Filter::where("SZOVEG", FilterOp::EqNoCase, "ÁRVÍZTŰRŐ") << QStringList{"A"};
        QTest::newRow("in") << Filter::where("KTSGVISELO", FilterOp::In, QVariantList{"A", "C"}) << QStringList{"A", "C"};
    }
    void filtersBindTheirValues()
    {
        QFETCH(Filter, filter);
        QFETCH(QStringList, codes);
        addCostBearers({"A", "B", "C", "D"}, {"árvíztűrő", "xx", "it's 50%", "50%_off"});
        Table &t = m_gear->DB_KtsgV;
        QVERIFY(t.setIndexName(QStringLiteral("KTSGVISELO")));
        t.setFilter(filter);
        t.setFiltered(true);
        QCOMPARE(walk(t, QStringLiteral("KTSGVISELO")), codes);
        QCOMPARE(t.recordCount(), codes.size());
        t.clearFilter();
        QCOMPARE(t.recordCount(), 4);
    }

    // A filter gives the same rows whether a table applies it in SQL or a query in memory:
    // prefixes count characters (an emoji is one), case-insensitive LIKE folds accented
    // letters, and a NUL inside a text is part of the text.
    void filterSameInSqlAndInMemory_data()
    {
        QTest::addColumn<Filter>("filter");
        QTest::addColumn<QStringList>("codes");
        const QString smile = QStringLiteral("\U0001F600");
        QTest::newRow("prefix starting with an emoji")
            << Filter::where("SZOVEG", FilterOp::StartsWith, smile + QStringLiteral(" mo")) << QStringList{"C"};
        QTest::newRow("like folds accented capitals") << Filter::where("SZOVEG", FilterOp::Like, "%ÁRVÍZ%")
                                                      << QStringList{"A", "B"};
        QTest::newRow("like folds ő and ű") << Filter::where("SZOVEG", FilterOp::Like, "%TŰRŐ%") << QStringList{"A"};
        QTest::newRow("underscore is one emoji") << Filter::where("SZOVEG", FilterOp::Like, "_ mosoly")
                                                 << QStringList{"C"};
        QTest::newRow("like does not stop at a NUL") << Filter::where("SZOVEG", FilterOp::Like, "ab") << QStringList{};
        QTest::newRow("like sees past a NUL") << Filter::where("SZOVEG", FilterOp::Like, "ab_cd") << QStringList{"D"};
        QTest::newRow("prefix across a NUL")
            << Filter::where("SZOVEG", FilterOp::StartsWith, QStringLiteral("ab") + QChar(0) + u'c') << QStringList{"D"};
        QTest::newRow("equal with a NUL") << Filter::eq("SZOVEG", QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"))
                                          << QStringList{"D"};
        QTest::newRow("no case, accented") << Filter::where("SZOVEG", FilterOp::EqNoCase, "ÖT") << QStringList{"E"};
    }
    void filterSameInSqlAndInMemory()
    {
        QFETCH(Filter, filter);
        QFETCH(QStringList, codes);
        addCostBearers({"A", "B", "C", "D", "E"}, {"Árvíztűrő tükörfúrógép", "árvíz", QStringLiteral("\U0001F600 mosoly"),
                                                   QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"), "öt"});
        Table &t = m_gear->DB_KtsgV;
        QVERIFY(t.setIndexName(QStringLiteral("KTSGVISELO")));
        t.setFilter(filter);
        t.setFiltered(true);
        QCOMPARE(walk(t, QStringLiteral("KTSGVISELO")), codes);
        Query q(&m_gear->database());
        q.setSql(QStringLiteral("SELECT KTSGVISELO, SZOVEG FROM main.Koltsegviselok ORDER BY KTSGVISELO"));
        QVERIFY(q.open());
        q.setFilter(filter);
        q.setFiltered(true);
        QStringList inMemory;
        for (bool more = q.first(); more; more = q.next()) inMemory << q.value(0).toString();
        QCOMPARE(inMemory, codes);
    }

    // Locating by a prefix counts characters as the database does, on a table and a query.
    void locatePrefixStartingWithEmoji()
    {
        const QString smile = QStringLiteral("\U0001F600");
        addCostBearers({"A", "B"}, {"alma", smile + QStringLiteral(" mosoly")});
        Table &t = m_gear->DB_KtsgV;
        QVERIFY(t.locate(QStringLiteral("SZOVEG"), {smile}, {false, true}));
        QCOMPARE(t.value(QStringLiteral("KTSGVISELO")).toString(), QStringLiteral("B"));
        QVERIFY(t.locate(QStringLiteral("SZOVEG"), {smile + QStringLiteral(" MO")}, {true, true}));
        QCOMPARE(t.value(QStringLiteral("KTSGVISELO")).toString(), QStringLiteral("B"));
        Query q(&m_gear->database());
        q.setSql(QStringLiteral("SELECT KTSGVISELO, SZOVEG FROM main.Koltsegviselok ORDER BY KTSGVISELO"));
        QVERIFY(q.open());
        QVERIFY(q.locate(QStringLiteral("SZOVEG"), {smile + QStringLiteral(" MO")}, {true, true}));
        QCOMPARE(q.value(QStringLiteral("KTSGVISELO")).toString(), QStringLiteral("B"));
    }

    // A stored voucher survives a power cut: the company and the common tables commit with
    // their log (or, on the rollback journal, the journal and the file) synced.
    void companyCommitsDurably()
    {
        const QString mode = rollbackJournalForced() ? QStringLiteral("delete") : QStringLiteral("wal");
        for (const QString &schemaName : {QStringLiteral("main"), QStringLiteral("common")}) {
            CompanyDatabase &db = m_gear->database();
            QCOMPARE(db.scalar(QStringLiteral("PRAGMA %1.journal_mode").arg(schemaName)).toString(), mode);
            QCOMPARE(db.scalar(QStringLiteral("PRAGMA %1.synchronous").arg(schemaName)).toInt(), 2);   // FULL
        }
    }

    // A statement that works long before its one row (a scan of ten million steps that finds
    // nothing) asks the stop within its step: answered true at its third question it ends
    // there, stopped, with no row; asked never, it runs to its row; the guard gone, no
    // question is put any more.
    void stopAskedWithinAStatement()
    {
        CompanyDatabase &db = m_gear->database();
        const QString scan = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<10000000) "
                                            "SELECT count(*) FROM n WHERE i = -1");
        int asked = 0;
        {
            mvdata::StopWithinStatements stop(db, [&asked] { return ++asked == 3; });
            bool ok = true;
            (void)db.scalar(scan, {}, &ok);
            QVERIFY(!ok);
            QVERIFY(stop.stopped());
            QCOMPARE(asked, 3);
        }
        asked = 0;
        {
            mvdata::StopWithinStatements stop(db, [&asked] {
                ++asked;
                return false;
            });
            QVERIFY(db.scalar(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<100000) "
                                             "SELECT count(*) FROM n WHERE i = -1")).isValid());
            QVERIFY(!stop.stopped());
            QVERIFY2(asked > 3, qPrintable(QString::number(asked)));
        }
        asked = 0;
        QCOMPARE(db.scalar(QStringLiteral("SELECT 1")).toInt(), 1);
        QCOMPARE(asked, 0);

        // A query sorting a million rows for its one row: its stop check (otherwise asked once
        // a row is read) is asked within the sort, and a stop there leaves it stopped, no rows.
        mvdata::Query sorted(&db);
        sorted.setSql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<1000000) "
                                     "SELECT i FROM n ORDER BY (i * 7919) % 1000003 LIMIT 1"));
        sorted.setStopCheck([&asked] { return ++asked == 3; });
        QVERIFY(!sorted.open());
        QVERIFY(sorted.stopped());
        QCOMPARE(asked, 3);
        QCOMPARE(sorted.recordCount(), 0);
    }

    // The company folder is renamed while a write transaction runs: the commit is refused as a
    // failed write naming the folder, and the rows never reach the moved file.
    void folderMovedDuringAWriteRefusesItsCommit()
    {
        CompanyDatabase &db = m_gear->database();
        const QString folder = m_root->filePath(QStringLiteral("Dat001"));
        const QString moved = m_root->filePath(QStringLiteral("Dat001_uj"));
        {
            Transaction tx(db);
            QVERIFY(tx.isActive());
            QVERIFY(db.exec(QStringLiteral("INSERT INTO main.Koltsegviselok (KTSGVISELO, SZOVEG) VALUES (?, ?)"),
                            {QStringLiteral("MOZGO"), QStringLiteral("elveszne")}));
            QVERIFY(QDir().rename(folder, moved));
            QVERIFY(!tx.commit());
        }
        QCOMPARE(db.lastError().kind, DataErrorKind::Io);
        QVERIFY2(db.lastError().text.startsWith(QDir::toNativeSeparators(folder) + u':'), qPrintable(db.lastError().text));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM main.Koltsegviselok")).toInt(), 0);
        // Put back, the company is written again.
        QVERIFY(QDir().rename(moved, folder));
        Transaction again(db);
        QVERIFY(again.isActive());
        QVERIFY(db.exec(QStringLiteral("INSERT INTO main.Koltsegviselok (KTSGVISELO, SZOVEG) VALUES (?, ?)"),
                        {QStringLiteral("HELYBEN"), QStringLiteral("megmarad")}));
        QVERIFY(again.commit());
    }

    // On the rollback journal, a pipe put at the journal's name while the company is open: the
    // next store is refused at once as a failed write naming the journal and the pipe, and
    // nothing is stored; the pipe stays as it was. (Reads are refused alike: SQLite takes a
    // journal it finds for one left by a crashed writer.)
    void pipeAtTheJournalRefusesTheNextStore()
    {
        if (!rollbackJournalForced())
            QSKIP("with the log the open company keeps its log and index open; a planted log or index is "
                  "refused to the next connection (data_sqlitefiles)");
        CompanyDatabase &db = m_gear->database();
        const QString journal = db.companyPath() + QStringLiteral("-journal");
        Table t(&db, QStringLiteral("Koltsegviselok"));
        QVERIFY(t.open());
        QVERIFY(t.append());
        QVERIFY(t.setValue(QStringLiteral("KTSGVISELO"), QStringLiteral("CSO")));
        QVERIFY(plantEntry(journal, QStringLiteral("fifo")));
        FifoWatchdog watchdog({journal});
        QVERIFY(!t.post());
        QVERIFY2(!watchdog.fired(), "the store waited on the pipe");
        QCOMPARE(t.lastError().kind, DataErrorKind::Io);
        QVERIFY2(t.errorText().startsWith(mv::notAFileText(journal, mv::EntryKind::Fifo)), qPrintable(t.errorText()));
        QCOMPARE(plantedKind(journal), QStringLiteral("fifo"));
        QVERIFY(QFile::remove(journal));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM main.Koltsegviselok")).toInt(), 0);
    }

    void filterOnUnknownFieldFails()
    {
        addCostBearers({"A"}, {"a"});
        Table &t = m_gear->DB_KtsgV;
        t.setFilter(Filter::eq(QStringLiteral("SZOVEG; DROP TABLE x"), 1));
        t.setFiltered(true);
        QVERIFY(!t.hasCurrentRow());
        QCOMPARE(t.lastError().kind, DataErrorKind::UnknownField);
    }

    void locateAndBookmarks()
    {
        addCostBearers({"A1", "B1", "B2", "C1"}, {"Alma", "Körte", "kÖrte2", "Szilva"});
        Table &t = m_gear->DB_KtsgV;
        QVERIFY(t.setIndexName(QStringLiteral("KTSGVISELO")));
        QVERIFY(t.locate(QStringLiteral("SZOVEG"), {QStringLiteral("KÖRTE2")}, {true, false}));
        QCOMPARE(t.value(QStringLiteral("KTSGVISELO")).toString(), QStringLiteral("B2"));
        QVERIFY(t.locate(QStringLiteral("KTSGVISELO"), {QStringLiteral("B")}, {false, true}));
        QCOMPARE(t.value(QStringLiteral("KTSGVISELO")).toString(), QStringLiteral("B1"));
        QVERIFY(!t.locate(QStringLiteral("KTSGVISELO"), {QStringLiteral("Z")}));
        QCOMPARE(t.value(QStringLiteral("KTSGVISELO")).toString(), QStringLiteral("B1"));   // unmoved
        // The walk goes on from a located row.
        QVERIFY(t.next());
        QCOMPARE(t.value(QStringLiteral("KTSGVISELO")).toString(), QStringLiteral("B2"));

        TCostBearers rec(&t);
        rec.SavePosition();
        t.first();
        rec.RestorePosition();
        QCOMPARE(t.value(QStringLiteral("KTSGVISELO")).toString(), QStringLiteral("B2"));
        // Another cursor deletes the remembered row: restoring leaves the cursor where it is.
        Table other(&m_gear->database(), QStringLiteral("Koltsegviselok"));
        QVERIFY(other.open());
        QVERIFY(other.locate(QStringLiteral("KTSGVISELO"), {QStringLiteral("B2")}));
        QVERIFY(other.remove(other.rowState()));
        t.first();
        rec.RestorePosition();
        QCOMPARE(t.value(QStringLiteral("KTSGVISELO")).toString(), QStringLiteral("A1"));
    }

    void recordClassProtocol()
    {
        Table &t = m_gear->DB_KtsgV;
        QVERIFY(t.setIndexName(QStringLiteral("KTSGVISELO")));
        TCostBearers rec(&t);
        // An empty table: Read fails and keeps the record.
        QVERIFY(!rec.Read());
        QCOMPARE(rec.rec.KTSGVISELO, QStringLiteral("?"));
        // Write appends; a longer text is cut to the field's width on the way in and out.
        rec.rec = {QStringLiteral("K1"), QString(60, u'x')};
        QVERIFY(rec.Write(false));
        QVERIFY(rec.modified());
        QCOMPARE(t.value(QStringLiteral("SZOVEG")).toString().size(), 50);
        QVERIFY(m_gear->database().exec(QStringLiteral("UPDATE main.Koltsegviselok SET SZOVEG=? WHERE KTSGVISELO='K1'"),
                                        {QString(60, u'y')}));
        t.refresh();
        QVERIFY(rec.Read());
        QCOMPARE(rec.rec.SZOVEG, QString(50, u'y'));
        // In place without BeginEdit: refused, nothing stored.
        rec.rec.SZOVEG = QStringLiteral("changed");
        QVERIFY(!rec.Write(true));
        QCOMPARE(t.lastError().kind, DataErrorKind::NotEditing);
        QVERIFY(rec.BeginEdit());
        QVERIFY(rec.Write(true));
        Table other(&m_gear->database(), QStringLiteral("Koltsegviselok"));
        QVERIFY(other.open());
        QCOMPARE(other.value(QStringLiteral("SZOVEG")).toString(), QStringLiteral("changed"));
        // Cancel returns to the stored values.
        QVERIFY(rec.BeginEdit());
        QVERIFY(t.setValue(QStringLiteral("SZOVEG"), QStringLiteral("dropped")));
        rec.CancelEdit();
        QCOMPARE(t.value(QStringLiteral("SZOVEG")).toString(), QStringLiteral("changed"));
    }

    void removeMovesOn()
    {
        addCostBearers({"A", "B", "C"}, {});
        Table &t = m_gear->DB_KtsgV;
        QVERIFY(t.setIndexName(QStringLiteral("KTSGVISELO")));
        t.first();
        QVERIFY(t.remove(t.rowState()));
        QCOMPARE(t.value(QStringLiteral("KTSGVISELO")).toString(), QStringLiteral("B"));
        t.last();
        QVERIFY(t.remove(t.rowState()));
        QVERIFY(t.eof());
        QCOMPARE(t.value(QStringLiteral("KTSGVISELO")).toString(), QStringLiteral("B"));
        QVERIFY(t.remove(t.rowState()));
        QVERIFY(t.isEmpty());
    }

    void voucherKeyIsStoredOnce()
    {
        Table &t = m_gear->DB_BizFej;
        auto store = [&] {
            if (!t.append()) return false;
            t.setValue(QStringLiteral("EV"), 2004);
            t.setValue(QStringLiteral("NAPLOJEL"), QStringLiteral("V01"));
            t.setValue(QStringLiteral("BIZONYSZAM"), QStringLiteral("2004/0000001"));
            return t.post();
        };
        QVERIFY2(store(), qPrintable(t.errorText()));
        QVERIFY(!store());
        QCOMPARE(t.lastError().kind, DataErrorKind::Constraint);
        QCOMPARE(t.state(), DataSetState::Insert);
        t.cancel();
        t.setFilter(Filter::eq("NAPLOJEL", "V01"));
        t.setFiltered(true);
        QCOMPARE(t.recordCount(), 1);
        // A failed store inside a transaction leaves nothing of it.
        Transaction tx(m_gear->database());
        QVERIFY(!store());
        t.cancel();
        tx.rollback();
        QCOMPARE(t.recordCount(), 1);
    }

    // A delete decided on a row as seen, answered after a second session of the company did
    // something with it: it deletes only the row as seen. Deleted meanwhile, or deleted and
    // another record stored (as the highest row, where a freed row id would be given), it is
    // gone (RowGone); deleted and stored anew under its key, as it was or after another record,
    // it was made anew (RowRemade); changed, it is changed (RowChanged); either way nothing is
    // deleted. The same for a delete of the rows of a key.
    void deleteAsSeen_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<int>("kind");           // DataErrorKind after the delete
        QTest::addColumn<QStringList>("left");   // KTSGVISELO|SZOVEG of the rows left, in code order
        QTest::newRow("nothing") << "" << int(DataErrorKind::None) << QStringList{"A|a"};
        QTest::newRow("deleted") << "delete" << int(DataErrorKind::RowGone) << QStringList{"A|a"};
        QTest::newRow("deleted, another stored") << "remake" << int(DataErrorKind::RowGone) << QStringList{"A|a", "C|c"};
        QTest::newRow("deleted, made anew as it was") << "remakeSameKey" << int(DataErrorKind::RowRemade) << QStringList{"A|a", "B|b"};
        QTest::newRow("deleted, made anew under its key after another")
            << "remakeElsewhere" << int(DataErrorKind::RowRemade) << QStringList{"A|a", "B|b3", "C|c"};
        QTest::newRow("changed") << "change" << int(DataErrorKind::RowChanged) << QStringList{"A|a", "B|b2"};
    }
    void deleteAsSeen()
    {
        QFETCH(QString, meanwhile);
        QFETCH(int, kind);
        QFETCH(QStringList, left);
        addCostBearers({"A", "B"}, {"a", "b"});
        TDGear second;
        QVERIFY(second.OpenCompany(QStringLiteral("Dat001/"), false));
        Table &mine = m_gear->DB_KtsgV;
        QVERIFY(mine.setIndexName(QStringLiteral("KTSGVISELO")));
        QVERIFY(mine.locate(QStringLiteral("KTSGVISELO"), {QStringLiteral("B")}));
        const RowState seen = mine.rowState();
        QList<RowState> seenRows;
        QVERIFY(mine.statesWhere(Filter::eq("KTSGVISELO", "B"), seenRows));
        QVERIFY(seenRows == QList<RowState>{seen});
        // The other session, between the question and the write.
        CompanyDatabase &db = second.database();
        const QString bearers = QStringLiteral("main.Koltsegviselok");
        if (meanwhile == u"delete" || meanwhile.startsWith(u"remake"))
            QVERIFY(db.exec(QStringLiteral("DELETE FROM %1 WHERE KTSGVISELO='B'").arg(bearers)));
        if (meanwhile.startsWith(u"remake")) {
            // The highest row (B's freed row id, were row ids given again).
            const QString code = meanwhile == u"remakeSameKey" ? QStringLiteral("B") : QStringLiteral("C");
            QVERIFY(db.exec(QStringLiteral("INSERT INTO %1 (KTSGVISELO, SZOVEG) VALUES (?, lower(?))").arg(bearers), {code, code}));
            QVERIFY(db.scalar(QStringLiteral("SELECT rowid FROM %1 WHERE KTSGVISELO=?").arg(bearers), {code}).toLongLong() > seen.rowId);
        }
        if (meanwhile == u"remakeElsewhere")
            QVERIFY(db.exec(QStringLiteral("INSERT INTO %1 (KTSGVISELO, SZOVEG) VALUES ('B', 'b3')").arg(bearers)));
        if (meanwhile == u"change") QVERIFY(db.exec(QStringLiteral("UPDATE %1 SET SZOVEG='b2' WHERE KTSGVISELO='B'").arg(bearers)));
        const auto rowsLeft = [&] {
            QStringList out;
            QSqlQuery q(m_gear->database().connection());
            q.exec(QStringLiteral("SELECT KTSGVISELO, SZOVEG FROM %1 ORDER BY KTSGVISELO").arg(bearers));
            while (q.next()) out << q.value(0).toString().trimmed() + u'|' + q.value(1).toString().trimmed();
            return out;
        };
        QCOMPARE(int(mine.standsAs(seen)), kind);
        QCOMPARE(mine.remove(seen), kind == int(DataErrorKind::None));
        QCOMPARE(int(mine.lastError().kind), kind);
        if (kind == int(DataErrorKind::None)) QCOMPARE(mine.value(QStringLiteral("KTSGVISELO")).toString(), QStringLiteral("A"));
        QCOMPARE(rowsLeft(), left);
        QCOMPARE(WriteFailureOf(mine.lastError()), kind == int(DataErrorKind::None) ? TWriteFailure::None : TWriteFailure::Changed);
        // The delete of the key's rows as seen decides the same.
        if (kind != int(DataErrorKind::None)) {
            QCOMPARE(mine.deleteWhere(Filter::eq("KTSGVISELO", "B"), seenRows), -1);
            QCOMPARE(int(mine.lastError().kind), kind);
            QCOMPARE(rowsLeft(), left);
        }
    }
    // A row remembered (a bookmark: its row id and key) and a row shown (its state), then
    // another session between: a bookmark moves while its record stands under its key, a move
    // to the row as shown only while it is stored as shown; a failed move leaves the cursor
    // where it stood and says why. The record stored anew under its key as the highest row
    // (where a freed row id would be given) is told made anew, not changed. A bookmark made of a
    // row id alone names no record.
    void movesFindTheRowAsSeen_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<int>("markKind");   // DataErrorKind of the move to the bookmark
        QTest::addColumn<int>("kind");       // DataErrorKind of the move to the row as shown
        const int none = int(DataErrorKind::None), gone = int(DataErrorKind::RowGone), remade = int(DataErrorKind::RowRemade),
                  changed = int(DataErrorKind::RowChanged);
        QTest::newRow("nothing") << "" << none << none;
        QTest::newRow("deleted") << "delete" << gone << gone;
        QTest::newRow("deleted, another stored") << "remake" << gone << gone;
        QTest::newRow("deleted, made anew under its key as the highest row") << "remakeSameKey" << remade << remade;
        QTest::newRow("deleted, made anew under its key after another") << "remakeElsewhere" << remade << remade;
        QTest::newRow("changed") << "change" << none << changed;
        QTest::newRow("given another key") << "rekey" << changed << changed;
    }
    void movesFindTheRowAsSeen()
    {
        QFETCH(QString, meanwhile);
        QFETCH(int, markKind);
        QFETCH(int, kind);
        const bool bookmarkMoves = markKind == int(DataErrorKind::None);
        addCostBearers({"A", "B"}, {"a", "b"});
        TDGear second;
        QVERIFY(second.OpenCompany(QStringLiteral("Dat001/"), false));
        Table &mine = m_gear->DB_KtsgV;
        QVERIFY(mine.setIndexName(QStringLiteral("KTSGVISELO")));
        QVERIFY(mine.locate(QStringLiteral("KTSGVISELO"), {QStringLiteral("B")}));
        const RowState seen = mine.rowState();
        const Bookmark mark = mine.bookmark();
        QVERIFY(mine.first());
        CompanyDatabase &db = second.database();
        const QString bearers = QStringLiteral("main.Koltsegviselok");
        if (meanwhile.startsWith(u"remake") || meanwhile == u"delete")
            QVERIFY(db.exec(QStringLiteral("DELETE FROM %1 WHERE KTSGVISELO='B'").arg(bearers)));
        if (meanwhile.startsWith(u"remake")) {
            const QString code = meanwhile == u"remakeSameKey" ? QStringLiteral("B") : QStringLiteral("C");
            QVERIFY(db.exec(QStringLiteral("INSERT INTO %1 (KTSGVISELO, SZOVEG) VALUES (?, 'c')").arg(bearers), {code}));
            QVERIFY(db.scalar(QStringLiteral("SELECT rowid FROM %1 WHERE KTSGVISELO=?").arg(bearers), {code}).toLongLong() > seen.rowId);
        }
        if (meanwhile == u"remakeElsewhere") QVERIFY(db.exec(QStringLiteral("INSERT INTO %1 (KTSGVISELO, SZOVEG) VALUES ('B', 'b3')").arg(bearers)));
        if (meanwhile == u"change") QVERIFY(db.exec(QStringLiteral("UPDATE %1 SET SZOVEG='b2' WHERE KTSGVISELO='B'").arg(bearers)));
        if (meanwhile == u"rekey") QVERIFY(db.exec(QStringLiteral("UPDATE %1 SET KTSGVISELO='D' WHERE KTSGVISELO='B'").arg(bearers)));
        const auto standsOn = [&] { return mine.value(QStringLiteral("KTSGVISELO")).toString(); };

        QCOMPARE(mine.bookmarkValid(mark), bookmarkMoves);
        QCOMPARE(mine.gotoBookmark(mark), bookmarkMoves);
        QCOMPARE(standsOn(), bookmarkMoves ? QStringLiteral("B") : QStringLiteral("A"));
        QCOMPARE(int(mine.lastError().kind), markKind);

        QVERIFY(mine.first());
        QCOMPARE(mine.gotoRow(seen), kind == int(DataErrorKind::None));
        QCOMPARE(int(mine.lastError().kind), kind);
        QCOMPARE(standsOn(), kind == int(DataErrorKind::None) ? QStringLiteral("B") : QStringLiteral("A"));

        QVERIFY(mine.first());
        QVERIFY(!mine.gotoBookmark(Bookmark{seen.rowId}));
        QCOMPARE(standsOn(), QStringLiteral("A"));
    }

    // Rows of a key deleted as seen: a row added to them meanwhile keeps them all.
    void deleteWhereAsSeen()
    {
        addCostBearers({"A", "B"}, {"a", "b"});
        Table &t = m_gear->DB_KtsgV;
        QList<RowState> seen;
        QVERIFY(t.statesWhere(Filter::where("KTSGVISELO", FilterOp::Ge, "A"), seen));
        QCOMPARE(seen.size(), 2);
        addCostBearers({"C"}, {"c"});
        QCOMPARE(t.deleteWhere(Filter::where("KTSGVISELO", FilterOp::Ge, "A"), seen), -1);
        QCOMPARE(t.lastError().kind, DataErrorKind::RowChanged);
        QCOMPARE(m_gear->database().scalar(QStringLiteral("SELECT count(*) FROM main.Koltsegviselok")).toInt(), 3);
        QVERIFY(t.statesWhere(Filter::where("KTSGVISELO", FilterOp::Ge, "A"), seen));
        QCOMPARE(t.deleteWhere(Filter::where("KTSGVISELO", FilterOp::Ge, "A"), seen), 3);
        QCOMPARE(m_gear->database().scalar(QStringLiteral("SELECT count(*) FROM main.Koltsegviselok")).toInt(), 0);
    }

    void leaseBetweenSessionsOfOneProcess()
    {
        addCostBearers({"A"}, {"a"});
        TDGear second;
        QVERIFY(second.OpenCompany(QStringLiteral("Dat001/"), false));
        Table &mine = m_gear->DB_KtsgV;
        Table &theirs = second.DB_KtsgV;
        QVERIFY(mine.first() && theirs.first());
        QVERIFY(mine.edit());
        QVERIFY(!theirs.edit());
        QCOMPARE(theirs.lastError().kind, DataErrorKind::RowLocked);
        QVERIFY(!theirs.remove(theirs.rowState()));
        QVERIFY(mine.setValue(QStringLiteral("SZOVEG"), QStringLiteral("mine")));
        QVERIFY(mine.post());
        // Edit reads the row as stored now.
        QVERIFY(theirs.edit());
        QCOMPARE(theirs.value(QStringLiteral("SZOVEG")).toString(), QStringLiteral("mine"));
        theirs.cancel();
    }

    // The helper process holds a row; this process is the second user.
    void leaseOfAnotherProcess()
    {
        addCostBearers({"A", "B"}, {"a", "b"});
        Table &t = m_gear->DB_KtsgV;
        QVERIFY(t.setIndexName(QStringLiteral("KTSGVISELO")));
        QVERIFY(t.first());
        const qint64 row = t.bookmark().rowId;

        QProcess other;
        other.start(leaseHolderPath(), {m_root->path(), QStringLiteral("Dat001/")});
        QVERIFY2(other.waitForStarted(), qPrintable(other.errorString()));
        QCOMPARE(nextAnswer(other), QStringLiteral("OPEN"));
        other.write(QStringLiteral("lease Koltsegviselok %1\n").arg(row).toLocal8Bit());
        QCOMPARE(nextAnswer(other), QStringLiteral("LEASED"));

        QVERIFY(!t.edit());
        QCOMPARE(t.lastError().kind, DataErrorKind::RowLocked);
        TCostBearers rec(&t);
        QVERIFY(!rec.BeginEdit());
        QVERIFY(t.next() && t.edit());   // other rows stay free
        t.cancel();

        other.write("release\n");
        QCOMPARE(nextAnswer(other), QStringLiteral("RELEASED"));
        QVERIFY(t.first());
        QVERIFY(rec.BeginEdit());
        rec.CancelEdit();

        // A lease of a process that died is cleared.
        other.write(QStringLiteral("lease Koltsegviselok %1\n").arg(row).toLocal8Bit());
        QCOMPARE(nextAnswer(other), QStringLiteral("LEASED"));
        QVERIFY(!rec.BeginEdit());
        other.kill();
        QVERIFY(other.waitForFinished());
        QVERIFY(rec.BeginEdit());
        rec.CancelEdit();
        QCOMPARE(m_gear->database().scalar(QStringLiteral("SELECT count(*) FROM main.MvSession")).toInt(), 1);
    }

    // Another user's program killed in the middle of its write leaves nothing of it, and its
    // session is cleared; the company stays whole for the next store.
    void writerKilledMidWriteLeavesNothing()
    {
        QProcess other;
        other.start(leaseHolderPath(), {m_root->path(), QStringLiteral("Dat001/")});
        QVERIFY2(other.waitForStarted(), qPrintable(other.errorString()));
        QCOMPARE(nextAnswer(other), QStringLiteral("OPEN"));
        other.write("half HUF\n");
        QCOMPARE(nextAnswer(other), QStringLiteral("HALF"));
        other.kill();
        QVERIFY(other.waitForFinished());

        addCostBearers({"UTANA"}, {"u"});
        CompanyDatabase &db = m_gear->database();
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM BizonylatFej WHERE BIZONYSZAM='FELBEN-1'")).toInt(), 0);
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA main.integrity_check")).toString(), QStringLiteral("ok"));
        db.leases(QStringLiteral("main"))->clearDeadSessions();
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM main.MvSession")).toInt(), 1);
    }

    // A store while another workstation's report reads for longer than one lock slice: the
    // commit waits for the read (with the rollback journal it must; with WAL it need not) and
    // stores within the write wait instead of failing when the first slice runs out.
    void storeWaitsForALongRead()
    {
        QProcess other;
        other.start(leaseHolderPath(), {m_root->path(), QStringLiteral("Dat001/")});
        QVERIFY2(other.waitForStarted(), qPrintable(other.errorString()));
        QCOMPARE(nextAnswer(other), QStringLiteral("OPEN"));
        const int before = CompanyDatabase::writeWaitMs();
        CompanyDatabase::setWriteWaitMs(30000);
        // 6 s: longer than SQLite's own busy timeout of a statement (5 s).
        other.write("read 6000\n");
        QCOMPARE(nextAnswer(other), QStringLiteral("READING"));
        addCostBearers({"OLVASAS"}, {"o"});
        CompanyDatabase::setWriteWaitMs(before);
        CompanyDatabase &db = m_gear->database();
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Koltsegviselok WHERE KTSGVISELO='OLVASAS'")).toInt(), 1);
        QCOMPARE(nextAnswer(other), QStringLiteral("READ"));
        other.write("quit\n");
        QVERIFY(other.waitForFinished());
    }

    // A copy of a company large enough to be taken in several steps, while another user stores
    // between the steps: the copy is the company as it stood when the copy began (every row of
    // then, none of the later ones), whole, and the other user's rows stay in the company.
    void copyInStepsIsTheCompanyOfItsStart()
    {
        // With the rollback journal the copy's read keeps every store out until it ends.
        if (rollbackJournalForced()) QSKIP("other users store only after the copy on the rollback journal");
        QStringList codes, texts;
        for (int i = 0; i < 6000; ++i) {
            codes << QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0'));
            texts << QString(600, QChar(u'a' + i % 26));   // about 3.6 MB: several steps of 1024 pages
        }
        addCostBearers(codes, texts);
        CompanyDatabase &db = m_gear->database();
        const QString companyFile = db.companyPath();
        CompanyDatabase other;
        QVERIFY(other.open(companyFile, QString()));
        int steps = 0;
        const QString copy = QFileInfo(companyFile).absolutePath() + QStringLiteral("/copy.db");
        QVERIFY2(db.backupTo(copy, QStringLiteral("main"),
                             [&] {
                                 ++steps;
                                 QVERIFY(other.exec(QStringLiteral("INSERT INTO Koltsegviselok (KTSGVISELO, SZOVEG) VALUES (?, 'later')"),
                                                    {QStringLiteral("L%1").arg(steps)}));
                             }),
                 qPrintable(db.lastError().text));
        QVERIFY(steps >= 2);
        CompanyDatabase copied;
        QVERIFY(copied.open(copy, QString()));
        QCOMPARE(copied.scalar(QStringLiteral("PRAGMA main.integrity_check")).toString(), QStringLiteral("ok"));
        QCOMPARE(copied.scalar(QStringLiteral("SELECT count(*) FROM Koltsegviselok")).toInt(), 6000);
        QCOMPARE(copied.scalar(QStringLiteral("SELECT count(*) FROM Koltsegviselok WHERE SZOVEG='later'")).toInt(), 0);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Koltsegviselok WHERE SZOVEG='later'")).toInt(), steps);
    }

    // A copy goes only where nothing stands: a link there that leads nowhere, a pipe, a folder,
    // a device or a link to one is refused, and nothing is made or changed where it stands or
    // points.
    void copyRefusesWhatStandsInItsPlace_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::newRow("dangling link") << "dangling";
        for (const QString &kind : plantedKinds()) QTest::newRow(qPrintable(kind)) << kind;
    }
    void copyRefusesWhatStandsInItsPlace()
    {
        QFETCH(QString, planted);
        CompanyDatabase &db = m_gear->database();
        const QString folder = QFileInfo(db.companyPath()).absolutePath();
        const QString copy = folder + QStringLiteral("/copy.db"), target = folder + QStringLiteral("/elsewhere.db");
        if (planted == QLatin1String("dangling")) QVERIFY(QFile::link(target, copy));
        else QVERIFY_PLANTED(copy, planted);
        FifoWatchdog watchdog({copy});
        const auto before = plantedTree(folder);
        QVERIFY(!db.backupTo(copy));
        QVERIFY(!watchdog.fired());
        QVERIFY(db.lastError().text.contains(copy));
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(plantedTree(folder), before);
    }

    // Three users numbering vouchers of one journal at the same moment: every voucher stored,
    // each number once, none skipped, and the counter after the last.
    void usersNumberingAtOnce()
    {
        constexpr int Users = 3, Each = 15;
        CompanyDatabase &db = m_gear->database();
        const int first = db.scalar(QStringLiteral("SELECT SORSZAM FROM main.Naplok WHERE EV=2004 AND NAPLOJEL='VE'")).toInt();
        const int before = db.scalar(QStringLiteral("SELECT count(*) FROM BizonylatFej WHERE EV=2004 AND NAPLOJEL='VE'")).toInt();
        QProcess users[Users];
        for (QProcess &p : users) {
            p.start(leaseHolderPath(), {m_root->path(), QStringLiteral("Dat001/")});
            QVERIFY2(p.waitForStarted(), qPrintable(p.errorString()));
            QCOMPARE(nextAnswer(p), QStringLiteral("OPEN"));
        }
        for (QProcess &p : users) p.write(QStringLiteral("number %1\n").arg(Each).toLocal8Bit());
        QStringList numbers;
        for (QProcess &p : users) {
            for (QString line = nextAnswer(p); line != u"DONE"; line = nextAnswer(p)) {
                QVERIFY2(line != u"REFUSED" && line != u"<no answer>", qPrintable(line));
                numbers << line;
            }
            p.write("quit\n");
            QVERIFY(p.waitForFinished());
        }
        QCOMPARE(numbers.size(), Users * Each);
        QCOMPARE(QSet<QString>(numbers.begin(), numbers.end()).size(), Users * Each);
        // The counters taken are first .. first + 44 with none left out: the numbers end in them.
        QList<int> serials;
        for (const QString &n : numbers) {
            int k = n.size();
            while (k > 0 && n[k - 1].isDigit()) --k;
            serials << n.mid(k).toInt();
        }
        std::sort(serials.begin(), serials.end());
        QCOMPARE(serials.first(), first);
        QCOMPARE(serials.last(), first + Users * Each - 1);
        QCOMPARE(QSet<int>(serials.begin(), serials.end()).size(), Users * Each);
        QCOMPARE(db.scalar(QStringLiteral("SELECT SORSZAM FROM main.Naplok WHERE EV=2004 AND NAPLOJEL='VE'")).toInt(),
                 first + Users * Each);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM BizonylatFej WHERE EV=2004 AND NAPLOJEL='VE'")).toInt(),
                 before + Users * Each);
    }

    void queryReadsLikeATable()
    {
        addCostBearers({"A", "B", "C"}, {"x", "y", "z"});
        Query q(&m_gear->database());
        q.setSql(QStringLiteral("SELECT KTSGVISELO, SZOVEG FROM main.Koltsegviselok WHERE KTSGVISELO>? ORDER BY KTSGVISELO"),
                 {QStringLiteral("A")});
        QVERIFY(q.open());
        TCostBearers rec(&q);
        QVERIFY(rec.Read());
        QCOMPARE(rec.rec.KTSGVISELO, QStringLiteral("B"));
        QVERIFY(q.next() && rec.Read());
        QCOMPARE(rec.rec.SZOVEG, QStringLiteral("z"));
        QVERIFY(!q.next() && q.eof());
        QVERIFY(!q.edit());
        QVERIFY(q.locate(QStringLiteral("SZOVEG"), {QStringLiteral("Y")}, {true, false}));
        QCOMPARE(q.value(QStringLiteral("KTSGVISELO")).toString(), QStringLiteral("B"));
    }

    // A text is stored as typed whatever its letters: plain ASCII, accented, beyond Latin-1
    // and beyond the basic plane, alone or after an ASCII start. Compared by the bytes SQLite
    // holds (hex of the UTF-8) and by the text read back.
    void textsStoredAsTyped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("utf8Hex");
        QTest::newRow("empty") << QString() << QByteArray("");
        QTest::newRow("ascii") << QStringLiteral("K-01 ab") << QByteArray("4B2D3031206162");
        QTest::newRow("accented") << QStringLiteral("ő") << QByteArray("C591");
        QTest::newRow("ascii then accented") << QStringLiteral("Tűz") << QByteArray("54C5B17A");
        QTest::newRow("euro sign") << QStringLiteral("1€") << QByteArray("31E282AC");
        QTest::newRow("emoji") << QStringLiteral("a\U0001F600") << QByteArray("61F09F9880");
    }
    void textsStoredAsTyped()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, utf8Hex);
        CompanyDatabase &db = m_gear->database();
        // Twice through the one kept statement: a long text bound first leaves nothing behind.
        for (const QString &value : {QStringLiteral("árvíztűrő tükörfúrógép"), text}) {
            QVERIFY(db.exec(QStringLiteral("DELETE FROM main.Koltsegviselok")));
            QVERIFY2(db.exec(QStringLiteral("INSERT INTO main.Koltsegviselok (KTSGVISELO, SZOVEG) VALUES ('T', ?)"), {value}),
                     qPrintable(db.lastError().text));
        }
        QCOMPARE(db.scalar(QStringLiteral("SELECT hex(SZOVEG) FROM main.Koltsegviselok WHERE KTSGVISELO='T'")).toString().toLatin1(),
                 utf8Hex);
        Query q(&db);
        q.setSql(QStringLiteral("SELECT SZOVEG FROM main.Koltsegviselok WHERE SZOVEG=?"), {text});
        QVERIFY(q.open());
        QVERIFY(q.hasCurrentRow());
        QCOMPARE(q.value(0).toString(), text.isNull() ? QStringLiteral("") : text);
    }

    // One kept statement bound run after run in every way the layer binds: each run gives the
    // value bound last, whatever way bound it before (a position already holding a row's value
    // is not bound again, so a way that does not say it bound would leave the old value).
    // Each step: "c" a cell (i integer, t text, n null), "t" bindText, "i" bindInteger, "v" a
    // text variant; the expected value as SQLite quotes it.
    void keptStatementRunsWhatWasBoundLast_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("quoted");
        QTest::newRow("cell text after bindText") << QStringList{"c:t:a", "t:b", "c:t:a"} << QStringList{"'a'", "'b'", "'a'"};
        QTest::newRow("cell text after variant") << QStringList{"c:t:a", "v:b", "c:t:a"} << QStringList{"'a'", "'b'", "'a'"};
        QTest::newRow("cell integer after bindInteger") << QStringList{"c:i:1", "i:2", "c:i:1"} << QStringList{"1", "2", "1"};
        QTest::newRow("same digits, other kind") << QStringList{"c:i:1", "c:t:1", "c:i:1"} << QStringList{"1", "'1'", "1"};
        QTest::newRow("empty text and null") << QStringList{"c:t:", "c:n", "c:t:"} << QStringList{"''", "NULL", "''"};
        QTest::newRow("same cell twice, longer text between")
            << QStringList{"c:t:ab", "c:t:ab", "t:árvíztűrő", "c:t:ab"} << QStringList{"'ab'", "'ab'", "'árvíztűrő'", "'ab'"};
    }
    void keptStatementRunsWhatWasBoundLast()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, quoted);
        SqlStatement *st = m_gear->database().statement(QStringLiteral("SELECT quote(?)"));
        QVERIFY(st);
        for (int k = 0; k < steps.size(); ++k) {
            const QStringList part = steps[k].split(u':');
            st->reset();
            if (part[0] == u"t") st->bindText(0, part[1]);
            else if (part[0] == u"i") st->bindInteger(0, part[1].toLongLong());
            else if (part[0] == u"v") st->bind(0, QVariant(part[1]));
            else if (part[1] == u"i") st->bind(0, Cell::ofInteger(part[2].toLongLong()));
            else if (part[1] == u"t") st->bind(0, Cell::ofText(part[2]));
            else st->bind(0, Cell());
            QCOMPARE(st->step(), 1);
            QCOMPARE(st->cell(0).toText(), quoted[k]);
            st->reset();
        }
    }

    // A query kept prepared for its text names the columns as they are when it runs: a column
    // added since its last run is there by its name, and a record class reads it.
    void keptQueryFollowsTheTablesColumns()
    {
        CompanyDatabase &db = m_gear->database();
        QVERIFY(db.exec(QStringLiteral("CREATE TABLE main.MvProbe (A TEXT)")));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO main.MvProbe (A) VALUES (?)"), {QStringLiteral("x")}));
        const QString sql = QStringLiteral("SELECT * FROM main.MvProbe WHERE A=?");
        {
            Query q(&db);
            q.setSql(sql, {QStringLiteral("x")});
            QVERIFY(q.open());
            QCOMPARE(q.fieldNames(), QStringList{QStringLiteral("A")});
        }
        QVERIFY(db.exec(QStringLiteral("ALTER TABLE main.MvProbe ADD COLUMN B TEXT NOT NULL DEFAULT 'y'")));
        Query q(&db);
        q.setSql(sql, {QStringLiteral("x")});
        QVERIFY2(q.open(), qPrintable(q.errorText()));
        QCOMPARE(q.fieldNames(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        QCOMPARE(q.value(QStringLiteral("b")).toString(), QStringLiteral("y"));
    }
};

QTEST_GUILESS_MAIN(TestStorage)
#include "tst_storage.moc"
