// The chart of accounts list and dialog driven by keys: a new account under a leaf (its parent
// becomes a node, the note names the number), the duplicate and the misfit number reopening the
// dialog as typed, edit with the key locked, delete refused for a node and for an account in
// use, the copy into a new year and its cancel, fast find with a digit that leads nowhere, the
// year clamp, and the account picker opening on the longest existing prefix.
#include "masterdata/szamlatukor.h"
#include "masterdata/szamlatukorlogic.h"
#include "shell/appcontext.h"
#include "shell/settings.h"
#include "registerfixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QtTest>

namespace {

// The year the seeded accounts belong to and the one the lists open on. In the new-year test it
// also serves as the year that already has a chart.
constexpr int Year = 2030;
using Step = std::function<void(TSzamlaTukorDlg *)>;

// Types an account number and a name into a new-account dialog and stores it.
Step typeAccount(const QString &number, const QString &name)
{
    // Number and name are captured by copy, because the step runs when the dialog opens, long
    // after typeAccount has returned.
    return [number, name](TSzamlaTukorDlg *dlg) {
        // Retries for a while, since the focus arrives through the event loop after the dialog is
        // shown.
        QTRY_VERIFY(dlg->EvView->hasFocus());   // a new account starts on the year
        QCOMPARE(dlg->EvView->text(), QString::number(Year));
        QTest::keyClick(dlg->EvView, Qt::Key_Return);
        QVERIFY(dlg->SzamlaSzamView->hasFocus());
        // Selecting first lets the typed number replace whatever the dialog has put into the
        // field.
        dlg->SzamlaSzamView->selectAll();
        QTest::keyClicks(dlg->SzamlaSzamView, number);
        QTest::keyClick(dlg->SzamlaSzamView, Qt::Key_Return);
        dlg->SzamlaNevView->selectAll();
        dlg->SzamlaNevView->insert(name);   // typed keys carry ASCII only
        QTest::keyClick(dlg->SzamlaNevView, Qt::Key_PageDown);
    };
}

} // namespace

// Runs the chart of accounts form on a small tree seeded by init: 3, 31, 311, 38, 384 and 385, of
// which 3, 31 and 38 are nodes. In a list of that year these are rows 0 to 5, and many checks rest
// on those positions or on the count of six. The node flag is kept in the database and has to
// follow the tree, so the tests that add or delete accounts read it back from there and not from
// the form.
class TestSzamlaTukor : public QObject {
    Q_OBJECT
    std::unique_ptr<VoucherFixture> w;
    mvdata::CompanyDatabase &db() { return w->db(); }

    // Writes the row directly, past the dialog, so the caller has to pass a node flag that agrees
    // with the accounts seeded below it.
    void addAccount(const QString &number, bool node = false)
    {
        QVERIFY(addRow(db(), QStringLiteral("SzlaTukor"),
                       {{QStringLiteral("EV"), Year}, {QStringLiteral("SZAMLASZAM"), number},
                        {QStringLiteral("SZAMLANEV"), QStringLiteral("Számla ") + number},
                        {QStringLiteral("CSOMOPONT"), node}}));
    }
    // Reads the flag stored in the database, so a test sees what was saved even if the list shows
    // older data.
    bool node(const QString &number)
    {
        return db().scalar(QStringLiteral("SELECT CSOMOPONT FROM main.SzlaTukor WHERE EV=? AND SZAMLASZAM=?"), {Year, number})
                   .toInt() != 0;
    }
    // Counts one year only: six after init, seven after a new account, five after a delete.
    int accounts(int year = Year) { return w->count(QStringLiteral("SzlaTukor"), QStringLiteral("EV=?"), {year}); }
    std::unique_ptr<TSzamlaTukorFM> showList(bool maintenance = true, const QString &position = QString())
    {
        auto list = std::make_unique<TSzamlaTukorFM>(Year, maintenance, position);
        list->show();
        // Only warns, because the helper returns a value and the bare return in QVERIFY would not
        // compile here.
        if (!QTest::qWaitForWindowActive(list.get())) qWarning("list not active");
        return list;
    }
    // Makes the row of an account current.
    void goTo(TSzamlaTukorFM &list, const QString &number)
    {
        // Numbers are shown indented by their depth, hence the trimming. The comparison is for the
        // whole number, so "38" does not stop at 384.
        for (int r = 0; r < list.rowCount(); ++r)
            if (list.cellText(r, 0).trimmed() == number) return list.selectRow(r);
        // QFAIL marks the test as failed and returns from this helper, not from the test that
        // called it.
        QFAIL(qPrintable(QStringLiteral("account %1 not listed").arg(number)));
    }
    QString current(TSzamlaTukorFM &list) { return list.cellText(list.currentRow(), 0).trimmed(); }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        w = std::make_unique<VoucherFixture>();
        QVERIFY(w->opened);
        // Rights and settings are shared values returned by reference, so they are set for each
        // test and do not depend on what ran before.
        UserRightsLevel() = 3;
        SetupData().AutoUjTetel = false;
        // Templates without a year name accounts of every year: none here.
        QVERIFY(db().exec(QStringLiteral("DELETE FROM main.GKodSorok")));
        QVERIFY(db().exec(QStringLiteral("DELETE FROM main.AKodSorok")));
        // The flags are given by hand to match the tree: 3, 31 and 38 have accounts below them,
        // while 311, 384 and 385 are leaves.
        addAccount(QStringLiteral("3"), true);
        addAccount(QStringLiteral("31"), true);
        addAccount(QStringLiteral("311"));
        addAccount(QStringLiteral("38"), true);
        addAccount(QStringLiteral("384"));
        addAccount(QStringLiteral("385"));
    }
    void cleanup() { w.reset(); }

    void listShowsTheChart()
    {
        auto list = showList();
        QCOMPARE(list->windowTitle(), QStringLiteral("  [  Számlatükör karbantartása  ]  "));
        QCOMPARE(list->BTN_New->text(), QStringLiteral("Új számla  [F3]"));
        QCOMPARE(list->BTN_Clone->text(), QStringLiteral("Új év nyitás  [F5]"));
        QCOMPARE(list->rowCount(), 6);
        // Row 2 is 311, the third of the six in number order, shown with four leading spaces as an
        // account two levels below 3.
        QCOMPARE(list->cellText(2, 0), QStringLiteral("    311"));
        QCOMPARE(list->EvFilterView->text(), QString::number(Year));
    }

    // Adding 3111 turns the leaf 311 into a node in the same store, while the new account itself
    // stays a leaf.
    void newAccountUnderALeaf()
    {
        auto list = showList();
        auto answer = answerModal<TSzamlaTukorDlg>(typeAccount(QStringLiteral("3111"), QStringLiteral("Belföldi vevők")));
        QTest::keyClick(list->Grid, Qt::Key_F3);
        // Confirms that the dialog really came up; the checks below could otherwise fail for a
        // reason that is hard to tell.
        QVERIFY(answer.seen());
        QCOMPARE(accounts(), 7);
        QVERIFY(node(QStringLiteral("311")));
        QVERIFY(!node(QStringLiteral("3111")));
        QCOMPARE(w->notesStartingWith(QStringLiteral("SZLATUKOR")), QStringList{QStringLiteral("SZLATUKOR NEW {3111} <TESZT>")});
        // The list stands on the new account after the store, not on the row where F3 was pressed.
        QCOMPARE(current(*list), QStringLiteral("3111"));
    }

    // 311 is seeded, so it is a duplicate. 3121 would need 312 above it, and that 31 exists is not
    // enough.
    void refusedNumbersReopenAsTyped_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("message");
        QTest::newRow("already there") << "311" << 1501;
        QTest::newRow("parent missing") << "3121" << 1505;
    }
    void refusedNumbersReopenAsTyped()
    {
        QFETCH(QString, number);
        QFETCH(int, message);
        auto list = showList();
        // The first step stores and is refused, the second gets the dialog opened again with the
        // same number and name. Escape is needed there, as storing would meet the same refusal.
        auto chain = answerChain<TSzamlaTukorDlg>({typeAccount(number, QStringLiteral("Próba")), [number](TSzamlaTukorDlg *dlg) {
                                                       QCOMPARE(dlg->SzamlaSzamView->text(), number);
                                                       QCOMPARE(dlg->SzamlaNevView->text(), QStringLiteral("Próba"));
                                                       QTest::keyClick(dlg->SzamlaNevView, Qt::Key_Escape);
                                                   }});
        QTest::keyClick(list->Grid, Qt::Key_F3);
        QCOMPARE(w->seam.messageNumbers(), QList<int>{message});
        // A refused number leaves neither a row nor a note behind.
        QCOMPARE(accounts(), 6);
        QVERIFY(w->notesStartingWith(QStringLiteral("SZLATUKOR")).isEmpty());
    }

    void editKeepsTheKey()
    {
        auto list = showList();
        goTo(*list, QStringLiteral("384"));
        auto answer = answerModal<TSzamlaTukorDlg>([](TSzamlaTukorDlg *dlg) {
            QTRY_VERIFY(dlg->SzamlaNevView->hasFocus());
            QVERIFY(dlg->SzamlaSzamView->isReadOnly());
            dlg->SzamlaNevView->selectAll();
            // The name mixes a semicolon, quotes, angle brackets and an ampersand with accented
            // letters, to show that it reaches the database unchanged.
            dlg->SzamlaNevView->insert(QStringLiteral("Bank; \"fő\" <számla> & társai"));
            // Return walks through the three name fields in turn and ends on the kind of the
            // account, which the focus check confirms.
            QTest::keyClick(dlg->SzamlaNevView, Qt::Key_Return);
            QTest::keyClick(dlg->SzamlaNev2View, Qt::Key_Return);
            QTest::keyClick(dlg->SzamlaNev3View, Qt::Key_Return);
            QVERIFY(dlg->JellegView->hasFocus());
            QTest::keyClick(dlg->JellegView, Qt::Key_B);   // the letter of "Bank"
            QCOMPARE(dlg->JellegView->currentIndex(), 4);
            QTest::keyClick(dlg->JellegView, Qt::Key_PageDown);
        });
        QTest::keyClick(list->Grid, Qt::Key_F4);
        QVERIFY(answer.seen());
        // Name and kind are read in one query joined by a slash. The 4 at the end is the index
        // that the letter B selected in the box, stored as a number.
        QCOMPARE(db().scalar(QStringLiteral("SELECT SZAMLANEV || '/' || KONTJELLEG FROM main.SzlaTukor WHERE EV=? AND SZAMLASZAM='384'"),
                             {Year})
                     .toString(),
                 QStringLiteral("Bank; \"fő\" <számla> & társai/4"));
        QCOMPARE(w->notesStartingWith(QStringLiteral("SZLATUKOR")), QStringList{QStringLiteral("SZLATUKOR EDIT {384} <TESZT>")});
        // Column 1 shows the kind as a word, so this "Bank" is the stored 4 and not the start of
        // the new name.
        QCOMPARE(list->cellText(list->currentRow(), 1), QStringLiteral("Bank"));
    }

    // A node is refused at once with 1508 and no question. The other two cases ask with 1507
    // first, and an account in use then gets a second message numbered 0 that says where it is
    // used.
    void deleteGuards_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("usedByJournal");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QList<int>>("messages");
        QTest::newRow("node account") << "31" << false << false << QList<int>{1508};
        QTest::newRow("used by a journal template") << "384" << true << false << QList<int>{1507, 0};
        QTest::newRow("free leaf") << "384" << false << true << QList<int>{1507};
    }
    void deleteGuards()
    {
        QFETCH(QString, number);
        QFETCH(bool, usedByJournal);
        QFETCH(bool, deleted);
        // The journal row puts the account into TETEL1_T, which is enough to count as use. The
        // message must then contain B, the sign of that journal.
        if (usedByJournal)
            QVERIFY(addRow(db(), QStringLiteral("Naplok"),
                           {{QStringLiteral("EV"), Year}, {QStringLiteral("NAPLOJEL"), QStringLiteral("B")},
                            {QStringLiteral("NAPLONEV"), QStringLiteral("Bank")}, {QStringLiteral("TETEL1_T"), number}}));
        auto list = showList();
        goTo(*list, number);
        // Queued for all three rows, although the node case shows no question that would need it.
        w->seam.messageAnswers.enqueue(6);   // yes to the question
        QTest::keyClick(list->Grid, Qt::Key_F8);
        // QTEST compares with the column "messages" of the current data row, so this column needs
        // no QFETCH.
        QTEST(w->seam.messageNumbers(), "messages");
        // Checked in both directions: five accounts when the delete was allowed, and not five when
        // it was refused.
        QCOMPARE(accounts() == 5, deleted);
        if (usedByJournal) QVERIFY(w->seam.messages.last().text.contains(QStringLiteral("B")));
        if (deleted) {
            QVERIFY(node(QStringLiteral("38")));   // 385 is left below it
            QCOMPARE(w->notesStartingWith(QStringLiteral("SZLATUKOR")), QStringList{QStringLiteral("SZLATUKOR DEL {384} <TESZT>")});
        }
    }

    // An account another user has in edit is not deleted, and the message names it.
    void deleteOfAnAccountInEditElsewhereNamesIt()
    {
        // A second connection to the same company and common files acts as the other user's
        // program.
        mvdata::CompanyDatabase other;
        QVERIFY(other.open(db().companyPath(), db().commonPath()));
        // The lease is started under its own name, so the edit begun below belongs to somebody
        // other than the user of the list.
        other.leases(QStringLiteral("main"))->start(QStringLiteral("MASIK"));
        mvdata::Table chart(&other, QStringLiteral("SzlaTukor"));
        QVERIFY(chart.open());
        QVERIFY(chart.locate(QStringLiteral("EV;SZAMLASZAM"), {Year, QStringLiteral("384")}));
        // The account stays in edit while the list tries to delete it; without this open edit the
        // F8 would go through like the free leaf in deleteGuards.
        QVERIFY(chart.edit());
        auto list = showList();
        goTo(*list, QStringLiteral("384"));
        w->seam.messageAnswers.enqueue(6);
        QTest::keyClick(list->Grid, Qt::Key_F8);
        // The question still comes first, and the refusal 9001 follows only after the yes.
        QCOMPARE(w->seam.messageNumbers(), (QList<int>{1507, 9001}));
        const QString text = w->seam.messages.last().text;
        // The message names the record by its whole key, year and number, here "2030 | 384".
        QVERIFY2(text.contains(QStringLiteral("%1 | 384").arg(Year)), qPrintable(text));
        QCOMPARE(accounts(), 6);
        // Ends the other user's edit while its connection is still open.
        chart.cancel();
    }

    // 311 was the only account under 31, so 31 becomes a leaf again. Its own parent 3 stays a
    // node, because 31 and 38 are still below it.
    void lastSubAccountDeletedClearsTheNode()
    {
        auto list = showList();
        goTo(*list, QStringLiteral("311"));
        w->seam.messageAnswers.enqueue(6);
        QTest::keyClick(list->Grid, Qt::Key_F8);
        QVERIFY(!node(QStringLiteral("31")));
        QVERIFY(node(QStringLiteral("3")));
    }

    void newYearCopiesTheChart()
    {
        auto list = showList();
        // The queues are filled in the order the prompts appear: a yes to go on, then 2030, which
        // is refused and asked again, then 2041, which is free.
        w->seam.messageAnswers.enqueue(6);                       // 1509: go on
        w->seam.inputAnswers.enqueue(QStringLiteral("2030"));    // a year with a chart: 1510
        w->seam.inputAnswers.enqueue(QStringLiteral("2041"));
        QTest::keyClick(list->Grid, Qt::Key_F5);
        // 1509 is the opening question, 1510 the refusal of 2030, and 1511 follows once 2041 has
        // been accepted.
        QCOMPARE(w->seam.messageNumbers(), (QList<int>{1509, 1510, 1511}));
        QCOMPARE(w->seam.inputs.size(), 2);
        QCOMPARE(w->seam.inputs.first().caption, QStringLiteral("Új éves számlatükör nyitása"));
        // The new year receives all six accounts.
        QCOMPARE(accounts(2041), 6);
        QCOMPARE(list->EvFilterView->text(), QString::number(Year));   // the list stays on its year
    }

    void newYearCancelledCopiesNothing()
    {
        auto list = showList();
        // Only the question has an answer queued. With none for the year, the prompt counts as
        // cancelled and no message follows 1509.
        w->seam.messageAnswers.enqueue(6);
        QTest::keyClick(list->Grid, Qt::Key_F5);   // the year prompt cancelled
        QCOMPARE(w->seam.messageNumbers(), QList<int>{1509});
        // Looks at every later year, so a copy made under an unexpected year would be noticed too.
        QCOMPARE(w->count(QStringLiteral("SzlaTukor"), QStringLiteral("EV>?"), {Year}), 0);
    }

    void fastFindIgnoresADigitThatLeadsNowhere()
    {
        auto list = showList();
        // Both digits build one search text, 38, and the list follows to the account with exactly
        // that number before going on to 385.
        QTest::keyClicks(list->Grid, QStringLiteral("38"));
        QCOMPARE(current(*list), QStringLiteral("38"));
        QTest::keyClick(list->Grid, Qt::Key_5);
        QCOMPARE(current(*list), QStringLiteral("385"));
        // The 9 is dropped and not kept as part of the text, so a single Backspace afterwards
        // takes away the 5 and leaves 38.
        QTest::keyClick(list->Grid, Qt::Key_9);   // nothing begins with 3859
        QCOMPARE(current(*list), QStringLiteral("385"));
        QCOMPARE(list->fastFindText(), QStringLiteral("385"));
        QTest::keyClick(list->Grid, Qt::Key_Backspace);
        QCOMPARE(list->fastFindText(), QStringLiteral("38"));
        QTest::keyClick(list->Grid, Qt::Key_Home);   // the first account of the class
        QCOMPARE(current(*list), QStringLiteral("3"));
    }

    void yearFilterIsClamped()
    {
        auto list = showList();
        list->EvFilterView->setFocus();
        list->EvFilterView->selectAll();
        QTest::keyClicks(list->EvFilterView, QStringLiteral("1900"));
        // Return applies the year. 1900 is raised to the lower limit 1980, which has no accounts,
        // so the list is empty and the focus goes back to the grid.
        QTest::keyClick(list->EvFilterView, Qt::Key_Return);
        QCOMPARE(list->EvFilterView->text(), QStringLiteral("1980"));
        QCOMPARE(list->rowCount(), 0);
        QVERIFY(list->Grid->hasFocus());
    }

    void searchFindsANameInHungarianCase()
    {
        auto list = showList();
        // The search works on the column the cursor is in, so it is moved from the number over the
        // kind to the name first.
        QTest::keyClick(list->Grid, Qt::Key_Right);
        QTest::keyClick(list->Grid, Qt::Key_Right);   // the name column
        w->seam.inputAnswers.enqueue(QStringLiteral("számla 38"));
        QTest::keyClick(list->Grid, Qt::Key_F12);
        QCOMPARE(w->seam.inputs.last().caption, QStringLiteral("Főkönyvi számla keresése"));
        // The names are "Számla" followed by the number, so "számla 38" first matches account 38,
        // the start of a longer name being enough.
        QCOMPARE(current(*list), QStringLiteral("38"));
        w->seam.inputAnswers.enqueue(QStringLiteral("SZÁMLA 38"));
        QTest::keyClick(list->Grid, Qt::Key_F12);
        // Searching again goes on below the current row: 38 matches as well, but the next hit is
        // 384. The capital Á must match á, which a comparison folding only ASCII letters would
        // miss.
        QCOMPARE(current(*list), QStringLiteral("384"));
    }

    void pickerOpensOnTheLongestPrefix()
    {
        auto answer = answerModal<TSzamlaTukorFM>([](TSzamlaTukorFM *list) {
            // Neither 38412 nor 3841 exists, so cutting digits from the end arrives at 384, and
            // the list opens there.
            QCOMPARE(list->cellText(list->currentRow(), 0).trimmed(), QStringLiteral("384"));
            // The year is fixed while choosing, since the caller asked for an account of that
            // year.
            QVERIFY(!list->EvFilterView->isEnabled());
            QTest::keyClick(list->Grid, Qt::Key_Down);
            QTest::keyClick(list->Grid, Qt::Key_Return);
        });
        QCOMPARE(SelectAccount(Year, QStringLiteral("38412"), true), QStringLiteral("385"));
        QVERIFY(answer.seen());
        // An existing number accepted at once, no list; a cancelled list gives the typed text.
        QCOMPARE(SelectAccount(Year, QStringLiteral("311"), true), QStringLiteral("311"));
        auto cancel = rejectModal<TSzamlaTukorFM>();
        // The typed number comes back in full, not the prefix 384 on which the list had opened.
        QCOMPARE(SelectAccount(Year, QStringLiteral("38412"), true), QStringLiteral("38412"));
    }

    void recordPickerLoadsTheChosenAccount()
    {
        TSzamlaTukorRecord rec;
        // The record is cleared before the key is set, so the name checked below can only come
        // from the account that was loaded.
        TSzamlaTukrok::ClearRecord(rec);
        rec.EV = Year;
        rec.SZAMLASZAM = QStringLiteral("311");
        QVERIFY(SelectAccountRecord(rec, false, false));   // found: no list
        QCOMPARE(rec.SZAMLANEV, QStringLiteral("Számla 311"));
        auto answer = answerModal<TSzamlaTukorFM>([](TSzamlaTukorFM *list) {
            // Row 4 is 384 in the seeded order.
            list->selectRow(4);
            QTest::keyClick(list->Grid, Qt::Key_Return);
        });
        // The first flag forces the list, although the record still holds 311, which exists. The
        // chosen account then replaces it in the record.
        QVERIFY(SelectAccountRecord(rec, true, false));
        QCOMPARE(rec.SZAMLASZAM, QStringLiteral("384"));
    }
};

QTEST_MAIN(TestSzamlaTukor)
#include "tst_szamlatukor.moc"
