// Posting and transfer templates: numbering of added postings, lines with and without the
// template's code, a store that replaces the stored template with its two notes, and a store
// refused by another user's lease or by the database leaving the stored template whole.
#include "data/templates.h"
#include "voucherfixture.h"

#include <QtTest>

// Exercises the in-memory buffers for posting and transfer templates against a real database.
// Every test builds its own VoucherFixture, so rows, leases, messages and notes do not carry over
// from one test to the next. A buffer holds one header and its lines. Tests fill it by hand or
// from stored rows, and edits stay in memory until Save writes them under the header's code.
// Results are read back through the buffer's getters, SQL counts, and the fixture's message
// numbers and notes.
class TestTemplates : public QObject {
    Q_OBJECT
private slots:
    void postingsAreNumberedByCount()
    {
        VoucherFixture f;
        QVERIFY(f.opened);
        TGKodBuffer b(&f.gear.DB_GKodFej, &f.gear.DB_GKodSor);
        for (int i = 0; i < 3; ++i) b.AddPosting({QStringLiteral("511"), QStringLiteral("4541"), QStringLiteral("x"), {}});
        TGKodSorRecord line;
        // Indexes start at 0 while TETELSORSZ starts at 1, so index 2 carries number 3.
        b.GetLine(2, line);
        QCOMPARE(line.TETELSORSZ, int16_t(3));
        TGKodPosting empty;
        // With three postings the valid indexes are 0 to 2; -1 and 3 lie just outside and must
        // give a blank posting.
        b.GetPosting(-1, empty);
        QVERIFY(empty.Debit.isEmpty());
        b.GetPosting(3, empty);
        QVERIFY(empty.Debit.isEmpty() && empty.Text.isEmpty());
        // A stored template numbered 1, 2, 5: the next posting takes the new count, 4.
        TGKodFejRecord head;
        TGKodFejek::ClearRecord(head);
        head.GKOD = QStringLiteral("900");
        // Without this the three postings above would be stored too, and the count checked below
        // would be 7 instead of 4.
        b.Clear();
        b.SetHeader(head);
        for (int n : {1, 2, 5}) {
            TGKodSorRecord l;
            TGKodSorok::ClearRecord(l);
            l.TETELSORSZ = int16_t(n);
            l.TARTOZIK = QString::number(n);
            b.AddLine(l);
        }
        QVERIFY(b.Save());
        TGKodBuffer loaded(&f.gear.DB_GKodFej, &f.gear.DB_GKodSor);
        QVERIFY(loaded.Load(QStringLiteral("900")));
        loaded.AddPosting({QStringLiteral("1"), QStringLiteral("2"), {}, {}});
        loaded.GetLine(3, line);
        QCOMPARE(line.TETELSORSZ, int16_t(4));
        // AddPosting is given no code, so the line's GKOD can only come from the loaded header.
        QCOMPARE(line.GKOD, QStringLiteral("900"));
        QVERIFY(!loaded.Load(QStringLiteral("nincs")));
    }

    void storeReplacesTheStoredTemplate()
    {
        VoucherFixture f;
        TGKodBuffer b(&f.gear.DB_GKodFej, &f.gear.DB_GKodSor);
        QVERIFY(b.Load(QStringLiteral("101")));
        QCOMPARE(b.Count(), 2);
        // The lease taken here belongs to the same user, so it must not block the Save below.
        QVERIFY(b.BeginEdit());
        b.AddPosting({QStringLiteral("529"), QStringLiteral("4541"), QStringLiteral("Szállítás"), QStringLiteral("K1")});
        TGKodFejRecord head;
        b.GetHeader(head);
        head.SZOVEG = QStringLiteral("Anyag és szállítás");
        b.SetHeader(head);
        QVERIFY(b.Save());
        QCOMPARE(f.count("GKodFejek", "GKOD='101'"), 1);
        QCOMPARE(f.db().scalar("SELECT SZOVEG FROM main.GKodFejek WHERE GKOD='101'").toString(),
                 QStringLiteral("Anyag és szállítás"));
        // The two older lines show nothing after the colon. A NULL in KTSGVISELO would make the
        // whole term NULL and group_concat would skip it, so this also proves the field is stored
        // as empty text.
        QCOMPARE(f.db().scalar("SELECT group_concat(TARTOZIK || ':' || KTSGVISELO) FROM main.GKodSorok WHERE GKOD='101'").toString(),
                 QStringLiteral("511:,466:,529:K1"));
        QCOMPARE(f.notesStartingWith("GKOD"), (QStringList{"GKOD DEL {101} <TESZT>", "GKOD ADD {101} <TESZT>"}));
        // Its own lease went with the old rows.
        OtherUser other(f.root);
        QVERIFY(other.edit("GKodFejek", "GKOD", {"101"}));
    }

    void refusedStoreLeavesTheTemplateWhole()
    {
        VoucherFixture f;
        TGKodBuffer b(&f.gear.DB_GKodFej, &f.gear.DB_GKodSor);
        QVERIFY(b.Load(QStringLiteral("102")));
        // HIBA is the value the trigger below matches; the same unsaved buffer serves both
        // attempts.
        b.AddPosting({QStringLiteral("HIBA"), QStringLiteral("4541"), {}, {}});
        // Another user edits a line of the template: nothing is replaced.
        {
            OtherUser other(f.root);
            auto held = other.edit("GKodSorok", "GKOD;TETELSORSZ", {"102", 2});
            QVERIFY(held);
            QVERIFY(!b.Save());
            QCOMPARE(f.seam.messageNumbers(), QList<int>{9001});
            QCOMPARE(f.count("GKodSorok", "GKOD='102'"), 2);
        }
        // The database refuses the new line after the old ones were deleted.
        QVERIFY(f.db().exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.GKodSorok "
                            "WHEN NEW.TARTOZIK='HIBA' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        QVERIFY(!b.Save());
        // Messages accumulate, so 9001 is from the first attempt and 9005 from the second.
        QCOMPARE(f.seam.messageNumbers(), (QList<int>{9001, 9005}));
        QCOMPARE(f.count("GKodFejek", "GKOD='102'"), 1);
        QCOMPARE(f.count("GKodSorok", "GKOD='102'"), 2);
        // The failed store must not leave even the DEL note behind.
        QVERIFY(f.notesStartingWith("GKOD").isEmpty());
    }

    void transferLinesWithAndWithoutCode()
    {
        VoucherFixture f;
        // LoadCurrent takes the template from the row the header table stands on, so the table is
        // positioned first.
        QVERIFY(f.gear.DB_AKodFej.locate(QStringLiteral("KOD"), {QStringLiteral("AFA")}));
        TAKodBuffer b(&f.gear.DB_AKodFej, &f.gear.DB_AKodSor);
        QVERIFY(b.LoadCurrent());
        QCOMPARE(b.Count(), 2);
        TAKodSorRecord line;
        b.GetLine(1, line);
        QVERIFY(line.KOD.isEmpty());
        QCOMPARE(line.MIT, QStringLiteral("467"));
        // GetRecord returns the line with the header's code filled in, where GetLine left it
        // blank.
        b.GetRecord(1, line);
        QCOMPARE(line.KOD, QStringLiteral("AFA"));
        QVERIFY(line.KEREKITES);
        // Index 2 is past the two lines; the record was filled before, so an empty MIT shows it
        // was cleared.
        b.GetRecord(2, line);
        QVERIFY(line.MIT.isEmpty());
        // A line added whole keeps its code until it is given out with the header's.
        TAKodSorRecord foreign = line;
        foreign.KOD = QStringLiteral("MAS");
        foreign.MIT = QStringLiteral("1");
        b.AddLine(foreign);
        TAKodSorRecord kept;
        b.GetLine(2, kept);
        QVERIFY(kept.KOD.isEmpty());
        TAKodFejRecord head;
        b.GetHeader(head);
        head.KOD = QStringLiteral("UJ");
        b.SetHeader(head);
        QVERIFY(b.Save());
        // Changing the header's code makes Save store a copy: two loaded lines plus the one added
        // as MAS, all under UJ, while AFA keeps its own two.
        QCOMPARE(f.count("AKodSorok", "KOD='UJ'"), 3);
        QCOMPARE(f.count("AKodSorok", "KOD='AFA'"), 2);
        QVERIFY(b.Delete(QStringLiteral("UJ")));
        QCOMPARE(f.count("AKodSorok", "KOD='UJ'") + f.count("AKodFejek", "KOD='UJ'"), 0);
        // Deleting an unknown code counts as success and still writes a DEL note.
        QVERIFY(b.Delete(QStringLiteral("nincs")));
        QCOMPARE(f.notesStartingWith("AKOD"),
                 (QStringList{"AKOD DEL {UJ} <TESZT>", "AKOD ADD {UJ} <TESZT>", "AKOD DEL {UJ} <TESZT>", "AKOD DEL {nincs} <TESZT>"}));
    }

    void headerWithoutCodeLoadsNothing()
    {
        VoucherFixture f;
        TAKodFejRecord empty;
        TAKodFejek::ClearRecord(empty);
        empty.SZOVEG = QStringLiteral("kód nélkül");
        {
            TAKodFejek w(&f.gear.DB_AKodFej);
            w.rec = empty;
            QVERIFY(w.Write(false));
        }
        // Finding the row proves it exists, so the refusal below comes from its empty code.
        QVERIFY(f.gear.DB_AKodFej.locate(QStringLiteral("KOD"), {QString()}));
        TAKodBuffer b(&f.gear.DB_AKodFej, &f.gear.DB_AKodSor);
        QVERIFY(!b.LoadCurrent());
        QCOMPARE(b.Count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestTemplates)
#include "tst_templates.moc"
