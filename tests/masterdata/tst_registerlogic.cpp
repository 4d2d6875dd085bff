// What the registers decide without a window: change-note texts, the year clamp, the F12 walk,
// the Hungarian-order match of fast find, the fast-find buffer, the grid's snapshot, and the
// new-record loop over callbacks (duplicates reopen the dialog, AutoUjTetel, rights, a failed
// write that stores nothing and sends no note), and F4's run on the row the user chose.
#include "masterdata/registerlogic.h"
#include "masterdata/registerrules.h"
#include "shell/appcontext.h"
#include "shell/settings.h"
#include "data/dgear.h"
#include "registerfixture.h"

#include <QSqlQuery>
#include <QStandardPaths>
#include <QtTest>

// Calls the register functions directly, with lambdas standing in for the dialogs and checks a
// form would supply. The pure functions (clamp, search, match, order) are fed literal values,
// mostly from _data tables. The record tests each build their own RegisterWorld, bind a record to
// the Koltsegviselok table and fill a TStoreRun, whose callbacks capture the record and a dialog
// counter by reference. RunNew or RunEdit then calls those callbacks, and the outcome is read from
// the return value, the counter, the messages caught by the seam, the stored rows and the notes.
// The class holds no fields, so the cases share nothing through it.
class TestRegisterLogic : public QObject {
    Q_OBJECT
private slots:
    // Qt's test mode points the standard paths at separate test locations, so a run does not touch
    // the user's own settings or data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void changeNoteText();
    void yearClamp_data();
    void yearClamp();
    void searchWalk_data();
    void searchWalk();
    void hungarianPrefix_data();
    void hungarianPrefix();
    void locateFollowsHungarianOrder();
    void fastFindBuffer();
    void modelReadsRowsInIndexOrder();
    void newLoop_data();
    void newLoop();
    void failedWriteStoresNothing();
    void cloneStartsFromTheCurrentRow();
    void editComparesTheChosenRowUnderItsLease_data();
    void editComparesTheChosenRowUnderItsLease();
};

void TestRegisterLogic::changeNoteText()
{
    AppContextScope scope;
    // ChangeNote takes the user from here and not from an argument, so the name must be set before
    // the call.
    CurrentUserName() = QStringLiteral("KOVACS");
    // Several keys are joined with a bar inside the braces, 12 and Vevő giving {12|Vevő}; a single
    // key stands there without one.
    QCOMPARE(reg::ChangeNote(QStringLiteral("PJELLEG"), QStringLiteral("EDIT"), {QStringLiteral("12"), QStringLiteral("Vevő")}),
             QStringLiteral("PJELLEG EDIT {12|Vevő} <KOVACS>"));
    QCOMPARE(reg::ChangeNote(QStringLiteral("KTSGV"), QStringLiteral("DEL"), {QStringLiteral("K1")}),
             QStringLiteral("KTSGV DEL {K1} <KOVACS>"));
}

void TestRegisterLogic::yearClamp_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("clamped");
    // Both bounds belong to the range: 1979 is raised to 1980 and 2200 lowered to 2199, while 1980
    // and 2199 pass unchanged.
    QTest::newRow("below") << 1979 << 1980;
    QTest::newRow("first") << 1980 << 1980;
    QTest::newRow("inside") << 2024 << 2024;
    QTest::newRow("last") << 2199 << 2199;
    QTest::newRow("above") << 2200 << 2199;
    // Zero has no meaning of its own such as "no year"; it is raised to the lower bound like other
    // years below it.
    QTest::newRow("zero") << 0 << 1980;
}

void TestRegisterLogic::yearClamp()
{
    QFETCH(int, year);
    QFETCH(int, clamped);
    QCOMPARE(reg::ClampYear(year), clamped);
}

void TestRegisterLogic::searchWalk_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("found");
    // rows: "alma", "Körte", "almafa", "szilva", "őszibarack"
    QTest::newRow("next hit after current") << 0 << "ALMA" << 2;
    // From almafa in row 2 only rows 3 and 4 are still ahead. Neither contains the text, and the
    // walk stops on row 4 instead of going round to alma in row 0.
    QTest::newRow("no second wrap: last row") << 2 << "ALMA" << 4;
    // Case is ignored but accents are not: "almá" is found in neither alma nor almafa. The prefix
    // match of fast find differs here, since it takes á for a.
    QTest::newRow("accents count") << 0 << "ALMÁ" << 4;
    // The last row has nothing after it, so this is the one start from which the walk begins at
    // row 0, where alma is a hit at once.
    QTest::newRow("from the last row starts at the top") << 4 << "ALMA" << 0;
    QTest::newRow("accented upper case") << 0 << "ŐSZ" << 4;
    // A miss answers with the last row, the same number as a hit there, so the result alone does
    // not tell the two apart.
    QTest::newRow("nowhere: last row") << 1 << "BANÁN" << 4;
}

void TestRegisterLogic::searchWalk()
{
    QFETCH(int, current);
    QFETCH(QString, text);
    QFETCH(int, found);
    const QStringList rows{QStringLiteral("alma"), QStringLiteral("Körte"), QStringLiteral("almafa"),
                           QStringLiteral("szilva"), QStringLiteral("őszibarack")};
    QCOMPARE(reg::SearchWalk(current, int(rows.size()), [&](int r) { return rows[r]; }, text), found);
    // With no rows there is no last row to fall back on, and the answer is -1; it must be ruled
    // out before the result is used as a row number.
    QCOMPARE(reg::SearchWalk(0, 0, [&](int r) { return rows[r]; }, text), -1);
}

void TestRegisterLogic::hungarianPrefix_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("match");
    QTest::newRow("case") << "Kovács" << "kov" << true;
    QTest::newRow("á folds to a") << "Ábrahám" << "ab" << true;
    QTest::newRow("é folds to e") << "Érd" << "er" << true;
    // Only a vowel's length is folded (á to a, é to e, ő to ö). O and ö are different letters, so
    // "od" does not find Ödön although "ör" finds Őrség.
    QTest::newRow("ö is its own letter") << "Ödön" << "od" << false;
    QTest::newRow("ő equals ö") << "Őrség" << "ör" << true;
    QTest::newRow("ü is not u") << "Üllő" << "ul" << false;
    // The match goes by characters, not by Hungarian letters: a typed c already matches Csaba, so
    // the user can reach it before typing the s. The sort order below does treat cs as a letter.
    QTest::newRow("c begins cs") << "Csaba" << "c" << true;
    QTest::newRow("cs") << "Csaba" << "CS" << true;
    QTest::newRow("longer than value") << "Al" << "Alma" << false;
    QTest::newRow("empty prefix") << "bármi" << "" << true;
}

void TestRegisterLogic::hungarianPrefix()
{
    QFETCH(QString, value);
    QFETCH(QString, prefix);
    QFETCH(bool, match);
    QCOMPARE(reg::HuPrefixMatch(value, prefix), match);
}

void TestRegisterLogic::locateFollowsHungarianOrder()
{
    QStringList names{QStringLiteral("Zsolt"), QStringLiteral("Szabó"), QStringLiteral("Cukor"), QStringLiteral("Ödön"),
                      QStringLiteral("Csaba"), QStringLiteral("Ország"), QStringLiteral("Sándor"), QStringLiteral("Zoltán"),
                      QStringLiteral("Ottó"), QStringLiteral("Dénes")};
    // HuCompare answers with a sign, as strcmp does. The comparison must stay strictly "less than
    // zero", because std::sort needs equal names to compare false both ways.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return reg::HuCompare(a, b) < 0; });
    // Cs is a letter after c, so Csaba follows Cukor although s comes before u. Ö comes after the
    // whole of o, which puts Ödön behind Ottó and not behind Zsolt, where plain character codes
    // would put it.
    QCOMPARE(names, (QStringList{QStringLiteral("Cukor"), QStringLiteral("Csaba"), QStringLiteral("Dénes"),
                                 QStringLiteral("Ország"), QStringLiteral("Ottó"), QStringLiteral("Ödön"),
                                 QStringLiteral("Sándor"), QStringLiteral("Szabó"), QStringLiteral("Zoltán"),
                                 QStringLiteral("Zsolt")}));
    const auto at = [&](int r) { return names[r]; };
    // The first match wins: both Ország (3) and Ottó (4) begin with o, and 3 is returned. Ödön is
    // no match for o and is found only by ö, in row 5.
    QCOMPARE(reg::LocatePrefix(int(names.size()), at, QStringLiteral("o")), 3);
    QCOMPARE(reg::LocatePrefix(int(names.size()), at, QStringLiteral("ö")), 5);
    QCOMPARE(reg::LocatePrefix(int(names.size()), at, QStringLiteral("sz")), 7);
    QCOMPARE(reg::LocatePrefix(int(names.size()), at, QStringLiteral("zs")), 9);
    // A prefix that matches nothing gives -1, unlike SearchWalk, which falls back to the last row.
    QCOMPARE(reg::LocatePrefix(int(names.size()), at, QStringLiteral("x")), -1);
}

void TestRegisterLogic::fastFindBuffer()
{
    reg::TFastFindBuffer notes(&reg::TFastFindBuffer::noteCharacter);
    for (QChar c : QStringLiteral("Aá ,-.:;_0ŐűÜ")) QVERIFY2(notes.type(c), qPrintable(QString(c)));
    // A refused character makes type() return false and leaves the text as it was, so the text
    // compared next holds just the accepted run, its case and accents unchanged.
    for (QChar c : QStringLiteral("Úú!?*")) QVERIFY2(!notes.type(c), qPrintable(QString(c)));
    QCOMPARE(notes.text(), QStringLiteral("Aá ,-.:;_0ŐűÜ"));
    QVERIFY(notes.backspace());
    QCOMPARE(notes.text(), QStringLiteral("Aá ,-.:;_0Őű"));

    // The second argument limits the length. The refused letter takes up no place, so 4, 5 and 6
    // fill the three places, and 7 is refused for want of room although it is a digit.
    reg::TFastFindBuffer digits([](QChar c) { return c.isDigit(); }, 3);
    QVERIFY(digits.type(u'4'));
    QVERIFY(!digits.type(u'a'));
    QVERIFY(digits.type(u'5'));
    QVERIFY(digits.type(u'6'));
    QVERIFY(!digits.type(u'7'));    // full
    QCOMPARE(digits.text(), QStringLiteral("456"));
    digits.clear();
    // Nothing is left to remove after clear(), and backspace() says so by returning false.
    QVERIFY(!digits.backspace());
}

void TestRegisterLogic::modelReadsRowsInIndexOrder()
{
    RegisterWorld world;
    QVERIFY(world.opened);
    // Added out of alphabetical order, so the sorted rows expected below can come only from the
    // SZOVEG index and not from the order of storing.
    for (const char *name : {"Zsolt", "Csaba", "Cukor", "Ödön", "Ottó"})
        QVERIFY(addRow(world.db(), QStringLiteral("Koltsegviselok"), {{"KTSGVISELO", QLatin1String(name).left(3)}, {"SZOVEG", QString::fromUtf8(name)}}));
    mvdata::Table t(&world.db(), QStringLiteral("Koltsegviselok"));
    QVERIFY(t.setIndexName(QStringLiteral("SZOVEG")));
    QVERIFY(t.open());
    // Moves the cursor off the first row to Csaba, the second in index order. A load() that walked
    // the table and left the cursor at either end would then show up in the bookmark comparison.
    QVERIFY(t.next());
    const mvdata::Bookmark second = t.bookmark();
    reg::TRegisterModel model;
    // The optional last member of a column turns the stored value into the shown text. Here it
    // adds brackets, so the code Csa must come back from text() as [Csa].
    model.setColumns({{QStringLiteral("SZOVEG"), QStringLiteral("Szöveg"), 50},
                      {QStringLiteral("KTSGVISELO"), QStringLiteral("Kód"), 20, Qt::AlignRight,
                       [](const QVariant &v) { return QStringLiteral("[%1]").arg(v.toString()); }}});
    QVERIFY(model.load(t));
    QCOMPARE(model.rowCount(), 5);
    QStringList shown;
    for (int r = 0; r < model.rowCount(); ++r) shown << model.text(r, 0);
    QCOMPARE(shown, (QStringList{QStringLiteral("Cukor"), QStringLiteral("Csaba"), QStringLiteral("Ottó"),
                                 QStringLiteral("Ödön"), QStringLiteral("Zsolt")}));
    QCOMPARE(model.text(1, 1), QStringLiteral("[Csa]"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Kód"));
    QCOMPARE(t.bookmark(), second);                      // the cursor is left where it stood
    QCOMPARE(model.rowOf(second), 1);
    // A default bookmark belongs to no row of the snapshot, which rowOf reports as -1.
    QCOMPARE(model.rowOf(mvdata::Bookmark{}), -1);
}

void TestRegisterLogic::newLoop_data()
{
    QTest::addColumn<bool>("autoNew");
    QTest::addColumn<QStringList>("typed");      // one code per dialog; the rest are cancelled
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QList<int>>("messages");
    QTest::addColumn<int>("dialogs");
    // The run ends after the first stored record, so B is never typed and one dialog is counted.
    QTest::newRow("one, AutoUjTetel off") << false << QStringList{"A", "B"} << QStringList{"A"} << QList<int>{} << 1;
    // A and B are stored, then a third dialog opens, finds nothing left to type and is cancelled;
    // that is why two records need three dialogs.
    QTest::newRow("loop until cancelled") << true << QStringList{"A", "B"} << QStringList{"A", "B"} << QList<int>{} << 3;
    // X is in the table before the run. The refusal does not end the run even with AutoUjTetel
    // off: the dialog comes back, A is typed and stored, two dialogs in all.
    QTest::newRow("duplicate reopens") << false << QStringList{"X", "A"} << QStringList{"A"} << QList<int>{2801} << 2;
    QTest::newRow("empty code refused") << false << QStringList{"", "A"} << QStringList{"A"} << QList<int>{6004} << 2;
}

void TestRegisterLogic::newLoop()
{
    QFETCH(bool, autoNew);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, stored);
    QFETCH(QList<int>, messages);
    QFETCH(int, dialogs);
    RegisterWorld world;
    QVERIFY(world.opened);
    QVERIFY(addRow(world.db(), QStringLiteral("Koltsegviselok"), {{"KTSGVISELO", "X"}}));
    SetupData().AutoUjTetel = autoNew;
    mvdata::Table &table = world.gear.DB_KtsgV;
    // Row X was added through the database and not through this table object, so the table is read
    // again before the run uses it.
    QVERIFY(table.refresh());
    TKoltsegViselok kv(&table);
    int shown = 0;
    QStringList seenOnOpen;
    reg::TStoreRun run;
    run.table = &table;
    run.record = &kv;
    run.tag = QStringLiteral("KTSGV");
    // Called by the run when it needs the keys for the note. The capture is by reference, so it
    // gives the code typed last and not the empty one present when the run was set up.
    run.keys = [&] { return reg::CostBearerNoteKeys(kv.rec); };
    run.dialog = [&](int mode) {
        // New records are asked for in mode 2. Any other mode is answered as a cancel and not
        // counted, which would make the dialog count below fail.
        if (mode != 2) return false;
        // Noted before the callback types over the record, so entry 1 shows what the second dialog
        // opened with.
        seenOnOpen << kv.rec.KTSGVISELO;
        // The cancelled dialog is counted too: with two codes typed, the third opening finds shown
        // at 2, raises it to 3 and returns false.
        if (shown >= typed.size()) return (++shown, false);
        kv.rec.KTSGVISELO = typed[shown++];
        return true;
    };
    // A refusal carrying a message number sends the run back to the dialog; an empty one lets it
    // go on.
    run.duplicate = [&] {
        return reg::KeyExists(table, QStringLiteral("KTSGVISELO"), {kv.rec.KTSGVISELO}) ? reg::TRefusal{2801, {}} : reg::TRefusal{};
    };
    run.check = [&] {
        const reg::TFieldCheck c = reg::CheckCostBearer(kv.rec);
        return reg::TRefusal{c.message, c.detail};
    };
    QCOMPARE(reg::RunNew(run), int(stored.size()));
    QCOMPARE(shown, dialogs);
    QCOMPARE(world.seam.messageNumbers(), messages);
    if (!messages.isEmpty()) QCOMPARE(seenOnOpen.value(1), typed.first());   // reopened as typed
    for (const QString &code : stored)
        QCOMPARE(world.count(QStringLiteral("Koltsegviselok"), QStringLiteral("KTSGVISELO=?"), {code}), 1);
    QStringList notes;
    for (const QString &code : stored) notes << QStringLiteral("KTSGV NEW {%1} <TESZT>").arg(code);
    // The whole list is compared, so a refused attempt that left a note, or a note out of order,
    // would fail here.
    QCOMPARE(world.notes(QStringLiteral("KTSGV")), notes);

    // Without the rights nothing opens.
    UserRightsLevel() = 0;
    // The counter still holds the dialogs of the first run; from zero, a single opening without
    // rights would be seen.
    shown = 0;
    QCOMPARE(reg::RunNew(run), 0);
    QCOMPARE(shown, 0);
    QCOMPARE(world.seam.messageNumbers().last(), 9905);
    // The level is not held in the local world, so it is put back before the next data row runs.
    UserRightsLevel() = 3;
}

void TestRegisterLogic::failedWriteStoresNothing()
{
    // A key another user stored between the check and the write: the register's message, the
    // dialog again, no row added, no note.
    RegisterWorld world;
    QVERIFY(world.opened);
    SetupData().AutoUjTetel = false;
    mvdata::Table &table = world.gear.DB_KtsgV;
    TKoltsegViselok kv(&table);
    int shown = 0;
    // No duplicate callback is set, so the taken key comes to light only in the write itself, as
    // when another user stores it just after the check.
    reg::TStoreRun run;
    run.table = &table;
    run.record = &kv;
    run.tag = QStringLiteral("KTSGV");
    run.keys = [&] { return reg::CostBearerNoteKeys(kv.rec); };
    // The message for a key found taken by the write; the same number the duplicate check gives,
    // so the user is told the same either way.
    run.keyTakenMessage = 2801;
    run.dialog = [&](int) {
        // The first opening types K. The second, which follows the failed write, is cancelled and
        // ends the run, leaving shown at 2.
        if (shown++ > 0) return false;
        kv.rec.KTSGVISELO = QStringLiteral("K");
        // Another user stores the same key meanwhile.
        addRow(world.db(), QStringLiteral("Koltsegviselok"), {{"KTSGVISELO", "K"}, {"SZOVEG", "másé"}});
        return true;
    };
    QCOMPARE(reg::RunNew(run), 0);
    QCOMPARE(shown, 2);
    QCOMPARE(world.seam.messageNumbers(), QList<int>{2801});
    // The one row is the other user's.
    QCOMPARE(world.count(QStringLiteral("Koltsegviselok")), 1);
    QVERIFY(world.notes(QStringLiteral("KTSGV")).isEmpty());
}

void TestRegisterLogic::cloneStartsFromTheCurrentRow()
{
    // F5's run: the dialog opens on the current row's values, the copy is stored as a new row
    // and the note says KLON.
    RegisterWorld world;
    QVERIFY(world.opened);
    // This dialog never cancels. With AutoUjTetel on, the run would open it again after the store,
    // get MASOLAT once more and find no cancel to stop it.
    SetupData().AutoUjTetel = false;
    QVERIFY(addRow(world.db(), QStringLiteral("Koltsegviselok"), {{"KTSGVISELO", "EREDETI"}, {"SZOVEG", "Közös szöveg"}}));
    mvdata::Table &table = world.gear.DB_KtsgV;
    // The refresh brings in the row just added, and locate makes it the current one, which is the
    // row kv.Read() takes its values from.
    QVERIFY(table.refresh() && table.locate(QStringLiteral("KTSGVISELO"), {QStringLiteral("EREDETI")}));
    TKoltsegViselok kv(&table);
    QString shownText;
    reg::TStoreRun run;
    run.table = &table;
    run.record = &kv;
    run.tag = QStringLiteral("KTSGV");
    run.keys = [&] { return reg::CostBearerNoteKeys(kv.rec); };
    run.dialog = [&](int) {
        shownText = kv.rec.SZOVEG;
        kv.rec.KTSGVISELO = QStringLiteral("MASOLAT");
        return true;
    };
    // The last callback fills the record before the dialog opens; without it the dialog would not
    // show the original's text. The dialog changes only the code, so afterwards two rows carry the
    // same text.
    QCOMPARE(reg::RunNew(run, 2, QStringLiteral("KLON"), [&] { kv.Read(); }), 1);
    QCOMPARE(shownText, QStringLiteral("Közös szöveg"));
    QCOMPARE(world.count(QStringLiteral("Koltsegviselok"), QStringLiteral("SZOVEG=?"), {QStringLiteral("Közös szöveg")}), 2);
    QCOMPARE(world.notes(QStringLiteral("KTSGV")), QStringList{QStringLiteral("KTSGV KLON {MASOLAT} <TESZT>")});
}

void TestRegisterLogic::editComparesTheChosenRowUnderItsLease_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QString>("told");      // empty: the dialog opens and the change is stored
    QTest::addColumn<QStringList>("left");  // KTSGVISELO|SZOVEG in code order
    QTest::newRow("nothing") << "" << "" << QStringList{"A|Új"};
    QTest::newRow("changed") << "change" << "A - a kérdés óta egy másik munkahelyen módosították" << QStringList{"A|Másé"};
    QTest::newRow("deleted, another stored") << "remake" << "A - a kérdés óta egy másik munkahelyen törölték"
                                             << QStringList{"B|Másik"};
}

// F4's run on the row the list put the table on: another desk changes it, or deletes it and
// stores another record (the table's highest row), after the run read it and before the lease is taken
// (here while the run asks its protection test). Under the lease the row is compared with the
// one chosen: the dialog does not open, nothing is written, and 9005 names the record chosen
// and what happened.
void TestRegisterLogic::editComparesTheChosenRowUnderItsLease()
{
    QFETCH(QString, meanwhile);
    QFETCH(QString, told);
    QFETCH(QStringList, left);
    RegisterWorld world;
    QVERIFY(world.opened);
    QVERIFY(addRow(world.db(), QStringLiteral("Koltsegviselok"), {{"KTSGVISELO", "A"}, {"SZOVEG", "Régi"}}));
    mvdata::Table &table = world.gear.DB_KtsgV;
    QVERIFY(table.refresh() && table.locate(QStringLiteral("KTSGVISELO"), {QStringLiteral("A")}));
    // A second TDGear on the same company data has a database object of its own, so what it writes
    // happens behind the back of the first table, as from another desk.
    TDGear second;
    QVERIFY(second.OpenCompany(QStringLiteral("Dat001/"), false));
    mvdata::CompanyDatabase &other = second.database();
    TKoltsegViselok kv(&table);
    int shown = 0;
    reg::TStoreRun run;
    run.table = &table;
    run.record = &kv;
    run.tag = QStringLiteral("KTSGV");
    run.keys = [&] { return reg::CostBearerNoteKeys(kv.rec); };
    run.protect = [&] {
        if (meanwhile == u"change") other.exec(QStringLiteral("UPDATE main.Koltsegviselok SET SZOVEG='Másé' WHERE KTSGVISELO='A'"));
        if (meanwhile == u"remake") {
            other.exec(QStringLiteral("DELETE FROM main.Koltsegviselok WHERE KTSGVISELO='A'"));
            other.exec(QStringLiteral("INSERT INTO main.Koltsegviselok (KTSGVISELO, SZOVEG) VALUES ('B', 'Másik')"));
        }
        // An empty refusal: the protection test itself raises no objection, so a run that stops
        // after this was stopped by the comparison under the lease.
        return reg::TRefusal{};
    };
    run.dialog = [&](int) {
        ++shown;
        kv.rec.SZOVEG = QStringLiteral("Új");
        return true;
    };
    // True only when the change was stored; the two cases with another desk's change must give
    // false without opening the dialog.
    QCOMPARE(reg::RunEdit(run), told.isEmpty());
    QCOMPARE(shown, told.isEmpty() ? 1 : 0);
    if (told.isEmpty()) {
        QVERIFY(world.seam.messageNumbers().isEmpty());
    } else {
        // The number is 9005 for the deleted row as well; here only the text tells a deletion from
        // a change. The list's own check, made before a run starts, reports a row gone with 9002.
        QCOMPARE(world.seam.messageNumbers(), QList<int>{9005});
        QVERIFY2(world.seam.messages.last().text.contains(told), qPrintable(world.seam.messages.last().text));
        QVERIFY(world.notes(QStringLiteral("KTSGV")).isEmpty());
    }
    QStringList rows;
    // Read by SQL past the table object, so the rows compared are the stored ones and not what the
    // table last read.
    QSqlQuery q(world.db().connection());
    QVERIFY(q.exec(QStringLiteral("SELECT KTSGVISELO, SZOVEG FROM main.Koltsegviselok ORDER BY KTSGVISELO")));
    while (q.next()) rows << q.value(0).toString().trimmed() + u'|' + q.value(1).toString().trimmed();
    QCOMPARE(rows, left);
    // Holds for the refused runs too: one that broke off without leaving edit would keep the table
    // out of Browse.
    QCOMPARE(table.state(), mvdata::DataSetState::Browse);
}

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// here, after the class is complete.
QTEST_MAIN(TestRegisterLogic)
#include "tst_registerlogic.moc"
