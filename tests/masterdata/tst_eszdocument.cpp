#include "masterdata/eszdocument.h"
#include "testfiles.h"

#include <QtTest>
#include <QTemporaryDir>

class TestESzDocument : public QObject {
    Q_OBJECT
private slots:
    void newDocument()
    {
        QTemporaryDir dir;
        TESzDocumentLogic logic(dir.path());
        logic.Fields.Name = QStringLiteral("x");
        logic.Modified = true;
        logic.New();
        QCOMPARE(logic.Fields.Name, QStringLiteral(" (megnevezés) "));
        QCOMPARE(logic.Fields.Version, QStringLiteral("0.0.0.0"));
        QCOMPARE(logic.Fields.Modified, QDate::currentDate());
        QCOMPARE(logic.Fields.Rows, QStringList{QString()});
        QVERIFY(!logic.Modified);
    }

    void savedAndLoadedUnchanged()
    {
        QTemporaryDir dir;
        TESzDocumentLogic logic(dir.path());
        logic.Fields.Name = QStringLiteral("  Negyedéves kimutatás ");
        logic.Fields.Version = QStringLiteral(" 2.0.0.1 ");
        logic.Fields.ReadOnly = true;
        logic.Fields.Comment = {QStringLiteral("készítette: könyvelő")};
        logic.Fields.Rows = {QStringLiteral("#GYUJTOHALMOZAS [2024.01.01;2024.03.31]"), QString(),
                             QStringLiteral("Bevétel: #EGYENLEG [91;K;15]"), QString(), QString()};
        logic.Modified = true;
        QVERIFY(logic.Save(QStringLiteral("negyed.ESz")).ok());
        QVERIFY(!logic.Modified);
        const QString path = dir.filePath(QStringLiteral("negyed.ESz"));
        const QByteArray first = readTestFile(path);

        TESzDocumentLogic back(dir.path());
        QVERIFY(back.Load(path).ok());
        QCOMPARE(back.Fields.Name, QStringLiteral("Negyedéves kimutatás"));
        QCOMPARE(back.Fields.Version, QStringLiteral("2.0.0.1"));
        QVERIFY(back.Fields.ReadOnly);
        QCOMPARE(back.Fields.Comment, logic.Fields.Comment);
        // The empty rows at the end are not stored; loading adds the one row to type on.
        QCOMPARE(back.Fields.Rows, (QStringList{logic.Fields.Rows.at(0), QString(), logic.Fields.Rows.at(2), QString()}));
        // Saved again unchanged, the file is the same: no empty line creeps in, the flag stays.
        QVERIFY(back.Save(path).ok());
        QCOMPARE(readTestFile(path), first);
    }

    // Two desks load one document; desk B does something with the file, then desk A deletes
    // a line and saves over it. A's save goes only while the file stands as A loaded it: B's
    // save or removal is never overwritten. By hand: the document holds lines "egy", "kettő",
    // "három"; A deletes "kettő"; B's version has the one line "B sora".
    void saveOverWhatWasLoaded_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("nothing") << QString();
        QTest::newRow("saved on the other desk") << QStringLiteral("save");
        QTest::newRow("removed on the other desk") << QStringLiteral("remove");
        QTest::newRow("removed and made anew on the other desk") << QStringLiteral("remake");
    }
    void saveOverWhatWasLoaded()
    {
        QFETCH(QString, meanwhile);
        QTemporaryDir dir;
        const QString name = QStringLiteral("kozos.ESz");
        const QString path = dir.filePath(name);
        {
            TESzDocumentLogic first(dir.path());
            first.Fields.Name = QStringLiteral("Közös");
            first.Fields.Rows = {QStringLiteral("egy"), QStringLiteral("kettő"), QStringLiteral("három")};
            QVERIFY(first.Save(name).ok());
        }
        TESzDocumentLogic a(dir.path()), b(dir.path());
        QVERIFY(a.Load(name).ok());
        QVERIFY(b.Load(name).ok());
        if (meanwhile == u"remove" || meanwhile == u"remake") QVERIFY(QFile::remove(path));
        if (meanwhile == u"save" || meanwhile == u"remake") {
            if (meanwhile == u"remake") b.New();
            b.Fields.Name = QStringLiteral("Közös");
            b.Fields.Rows = {QStringLiteral("B sora")};
            QVERIFY(b.Save(name).ok());
        }
        const QByteArray before = QFile::exists(path) ? readTestFile(path) : QByteArray();
        a.DeleteRow(1);
        const TESzFileOutcome saved = a.Save(name);
        if (meanwhile.isEmpty()) {
            QVERIFY(saved.ok());
            TESzDokumentum back;
            QVERIFY(back.LoadFromFile(path));
            QCOMPARE(back.Lines, (QStringList{QStringLiteral("egy"), QStringLiteral("három")}));
            // Saved again from the same desk: its own save is what it compares with.
            a.SetRowText(0, QStringLiteral("egy javítva"));
            QVERIFY(a.Save(name).ok());
            return;
        }
        QCOMPARE(saved.MessageNo, 9005);
        QCOMPARE(saved.Detail, QStringLiteral("(Dokumentum: kozos.ESz - a betöltés óta egy másik munkahelyen %1; nem változott semmi.)")
                                   .arg(meanwhile == u"remove" ? QStringLiteral("törölték") : QStringLiteral("módosították")));
        QCOMPARE(QFile::exists(path), meanwhile != u"remove");
        if (QFile::exists(path)) QCOMPARE(readTestFile(path), before);
    }

    void loadFailures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("message");
        QTest::newRow("missing") << "nincs.ESz" << QByteArray() << 9006;
        QTest::newRow("outside the folder") << "../kivul.ESz" << QByteArray("[Fejlec]\nMegnevezes=x\n") << 9006;
        QTest::newRow("damaged") << "rossz.ESz" << QByteArray("\0\x01\x02[Fejlec]", 10) << 9007;
        QTest::newRow("not a document") << "masik.ESz" << QByteArray("[Valami]\nA=1\n") << 9007;
    }
    void loadFailures()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, message);
        QTemporaryDir outer;
        const QString folder = outer.filePath(QStringLiteral("docs"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = QDir::cleanPath(folder + u'/' + name);
        if (!bytes.isEmpty())
            QVERIFY(writeTestFile(path, bytes));
        TESzDocumentLogic logic(folder);
        logic.Fields.Name = QStringLiteral("megnyitott");
        logic.Fields.Rows = {QStringLiteral("sor")};
        const TESzFileOutcome outcome = logic.Load(name);
        QCOMPARE(outcome.MessageNo, message);
        QCOMPARE(outcome.Detail, QStringLiteral("( ") + name + QStringLiteral(" )"));
        // What was on screen stays, and the file is untouched.
        QCOMPARE(logic.Fields.Name, QStringLiteral("megnyitott"));
        QCOMPARE(logic.Fields.Rows, QStringList{QStringLiteral("sor")});
        if (!bytes.isEmpty())
            QCOMPARE(readTestFile(path), bytes);
    }

    void saveRefusedOutsideFolder()
    {
        QTemporaryDir outer;
        const QString folder = outer.filePath(QStringLiteral("docs"));
        QVERIFY(QDir().mkpath(folder));
        TESzDocumentLogic logic(folder);
        logic.Modified = true;
        const TESzFileOutcome outcome = logic.Save(outer.filePath(QStringLiteral("kivul.ESz")));
        QCOMPARE(outcome.MessageNo, 9007);
        QVERIFY(outcome.Detail.isEmpty());
        QVERIFY(logic.Modified);
        QVERIFY(!QFile::exists(outer.filePath(QStringLiteral("kivul.ESz"))));
    }

    void gridRows()
    {
        TESzDocumentLogic logic(QDir::tempPath());
        logic.Fields.Rows = {QStringLiteral("a"), QStringLiteral("b")};
        QCOMPARE(logic.InsertRow(1, false), 1);
        QCOMPARE(logic.Fields.Rows, (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));
        QCOMPARE(logic.InsertRow(2, true), 3);
        QCOMPARE(logic.Fields.Rows.size(), 4);
        QCOMPARE(logic.DeleteRow(3), 2);
        QCOMPARE(logic.DeleteRow(1), 1);
        QCOMPARE(logic.Fields.Rows, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        logic.DeleteRow(0);
        // The last row is emptied, never removed.
        QCOMPARE(logic.DeleteRow(0), 0);
        QCOMPARE(logic.Fields.Rows, QStringList{QString()});
    }
};

QTEST_MAIN(TestESzDocument)
#include "tst_eszdocument.moc"
