// The VAT-type list, dialog, pickers and return-row chooser driven by keys: a new type with a
// one-digit return row, the duplicate reopening the dialog, delete refused while a journal uses
// the type, fast find by the code's digits, the EU-regime list, the picker's answers, and the
// row chooser where a group opens instead of being chosen.
#include "masterdata/afatipus.h"
#include "shell/appcontext.h"
#include "shell/settings.h"
#include "registerfixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>

namespace {

// The rows, the lists and the queries use this year, but the expected notes spell it out as
// {2030|...}, so a change here must be made in those strings too.
constexpr int Year = 2030;
using Step = std::function<void(TAFATipusDlg *)>;

// Builds a step that fills the dialog by keys and submits it. The step runs later, inside the
// modal dialog, so it captures its texts by value. Return moves from year to code to name to the
// first return row, and PageDown submits.
Step typeType(const QString &code, const QString &name, const QString &row1)
{
    return [=](TAFATipusDlg *dlg) {
        // Keys sent before the dialog has settled its focus would be lost, so this waits for the
        // year field.
        QTRY_VERIFY(dlg->EvView->hasFocus());
        QCOMPARE(dlg->EvView->text(), QString::number(Year));   // the list's year
        QTest::keyClick(dlg->EvView, Qt::Key_Return);
        // Selecting first makes the typed code replace what the field holds, which matters when
        // the dialog opens with a value in it.
        dlg->AFATipusView->selectAll();
        QTest::keyClicks(dlg->AFATipusView, code);
        QTest::keyClick(dlg->AFATipusView, Qt::Key_Return);
        dlg->SzovegView->selectAll();
        // The name goes in as text rather than as key events, since QTest::keyClicks is limited to
        // Latin-1.
        dlg->SzovegView->insert(name);
        QTest::keyClick(dlg->SzovegView, Qt::Key_Return);
        QVERIFY(dlg->BevSorView[0]->hasFocus());
        QTest::keyClicks(dlg->BevSorView[0], row1);
        QTest::keyClick(dlg->BevSorView[0], Qt::Key_PageDown);
    };
}

} // namespace

// The tests share one world, w, rebuilt around each of them. Its message seam supplies queued
// answers and records the messages shown, and its notes show what was reported as changed. Modal
// answers must be armed before the key that opens the dialog, because that key press returns after
// the dialog has closed.
class TestAfaTipus : public QObject {
    Q_OBJECT
    std::unique_ptr<VoucherFixture> w;
    mvdata::CompanyDatabase &db() { return w->db(); }

    void addType(int code, const QString &name)
    {
        // The row goes straight into the table, past the dialog, and leaves no change note. The
        // tests that compare the whole list of AFATIPUS notes depend on that.
        QVERIFY(addRow(db(), QStringLiteral("AFATipusok"),
                       {{QStringLiteral("EV"), Year}, {QStringLiteral("AFATIPUS"), code}, {QStringLiteral("SZOVEG"), name},
                        {QStringLiteral("BEVSOR1"), QStringLiteral("05")}}));
    }
    // Counts the types of Year; init leaves three.
    int types() { return w->count(QStringLiteral("AFATipusok"), QStringLiteral("EV=?"), {Year}); }
    std::unique_ptr<TAFATipusFM> showList(bool maintenance = true, bool eu = false)
    {
        auto list = std::make_unique<TAFATipusFM>(maintenance, eu, Year);
        list->show();
        // A list that does not become active gives a warning and the test goes on, so a later
        // failure on keys may start here.
        if (!QTest::qWaitForWindowActive(list.get())) qWarning("list not active");
        return list;
    }
    // Reads the code from column 0 of the current row.
    int currentCode(TAFATipusFM &list) { return list.cellText(list.currentRow(), 0).toInt(); }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        w = std::make_unique<VoucherFixture>();
        QVERIFY(w->opened);
        UserRightsLevel() = 3;
        // With the new-record loop on, the dialog would open again after a store, and the single
        // answer armed for F3 would not cover it.
        SetupData().AutoUjTetel = false;
        // Tests address these by position: row 0 is 101, row 1 is 107 and row 2 is 512. Of the
        // three, 512 is the one the EU regime shows.
        addType(101, QStringLiteral("Belföldi 25%"));
        addType(107, QStringLiteral("Belföldi 5%"));
        addType(512, QStringLiteral("Uniós beszerzés"));
    }
    void cleanup() { w.reset(); }

    void newTypeStoresTwoDigitRows()
    {
        auto list = showList();
        QCOMPARE(list->BTN_New->text(), QStringLiteral("Új típus  [F3]"));
        // The name carries markup characters and quotes to check that they are stored unchanged;
        // the row is typed as 7 and expected back as 07.
        auto answer = answerModal<TAFATipusDlg>(typeType(QStringLiteral("108"), QStringLiteral("Egyéb <&> \"27%\""), QStringLiteral("7")));
        QTest::keyClick(list->Grid, Qt::Key_F3);
        QVERIFY(answer.seen());
        QCOMPARE(db().scalar(QStringLiteral("SELECT SZOVEG || '/' || BEVSOR1 FROM main.AFATipusok WHERE EV=? AND AFATIPUS=108"), {Year})
                     .toString(),
                 QStringLiteral("Egyéb <&> \"27%\"/07"));
        QCOMPARE(w->notesStartingWith(QStringLiteral("AFATIPUS")), QStringList{QStringLiteral("AFATIPUS NEW {2030|108} <TESZT>")});
        // After the store the list must stand on the new type.
        QCOMPARE(currentCode(*list), 108);
    }

    void duplicateReopensAndChecksFocusTheField()
    {
        auto list = showList();
        // Keep the chain in a variable until F3 returns: its steps hold it weakly, so dropping it
        // would destroy the armed answers. The first step enters 107, which init already stored,
        // and the second meets the reopened dialog.
        auto chain = answerChain<TAFATipusDlg>({typeType(QStringLiteral("107"), QStringLiteral("Más"), QStringLiteral("1")),
                                                [](TAFATipusDlg *dlg) {
                                                    QCOMPARE(dlg->AFATipusView->text(), QStringLiteral("107"));
                                                    // An empty name is refused and its field takes the focus.
                                                    dlg->SzovegView->clear();
                                                    QTest::keyClick(dlg->BevSorView[0], Qt::Key_PageDown);
                                                    QVERIFY(dlg->SzovegView->hasFocus());
                                                    QTest::keyClick(dlg->SzovegView, Qt::Key_Escape);
                                                }});
        QTest::keyClick(list->Grid, Qt::Key_F3);
        // The order follows the steps: 1803 for the duplicate code, then 1802 for the empty name.
        // Neither attempt adds a row.
        QCOMPARE(w->seam.messageNumbers(), (QList<int>{1803, 1802}));
        QCOMPARE(types(), 3);
    }

    void deleteRefusedWhileAJournalUsesIt()
    {
        // This journal refers to 107 through AFA_TIPUS, which is what blocks the delete below.
        QVERIFY(addRow(db(), QStringLiteral("Naplok"),
                       {{QStringLiteral("EV"), Year}, {QStringLiteral("NAPLOJEL"), QStringLiteral("V")},
                        {QStringLiteral("NAPLONEV"), QStringLiteral("Vevők")}, {QStringLiteral("AFA_TIPUS"), 107}}));
        auto list = showList();
        list->selectRow(1);
        QCOMPARE(currentCode(*list), 107);
        // Queued before F8 because the message is answered while the key press is still running.
        // The second delete needs an answer of its own.
        w->seam.messageAnswers.enqueue(6);
        QTest::keyClick(list->Grid, Qt::Key_F8);
        QCOMPARE(types(), 3);
        QCOMPARE(w->seam.messageNumbers().first(), 1804);
        QVERIFY(w->seam.messages.last().text.contains(QStringLiteral("V")));
        // A type nothing uses goes.
        list->selectRow(0);
        w->seam.messageAnswers.enqueue(6);
        QTest::keyClick(list->Grid, Qt::Key_F8);
        QCOMPARE(types(), 2);
        // Comparing the whole list also proves that the refused delete of 107 left no note.
        QCOMPARE(w->notesStartingWith(QStringLiteral("AFATIPUS")), QStringList{QStringLiteral("AFATIPUS DEL {2030|101} <TESZT>")});
    }

    void pickerListCannotDelete()
    {
        auto list = showList(false);
        QVERIFY(!list->BTN_Delete->isEnabled());
        // The key is tried as well as the button, since F8 could reach the delete by another way;
        // no message may appear.
        QTest::keyClick(list->Grid, Qt::Key_F8);
        QVERIFY(w->seam.messages.isEmpty());
        QCOMPARE(types(), 3);
    }

    void fastFindByDigits()
    {
        auto list = showList();
        QTest::keyClicks(list->Grid, QStringLiteral("1"));
        QTest::keyClicks(list->Grid, QStringLiteral("0"));
        QCOMPARE(currentCode(*list), 101);   // nothing yet: the row stays
        // The digits add up: 1 and 10 leave the list on 101, and 107 moves it to the second row.
        QTest::keyClicks(list->Grid, QStringLiteral("7"));
        QCOMPARE(currentCode(*list), 107);
        QTest::keyClicks(list->Grid, QStringLiteral("2"));   // a fourth digit is cut off
        QCOMPARE(list->fastFindText(), QStringLiteral("107"));
        QCOMPARE(currentCode(*list), 107);
    }

    void euRegimeShowsItsTypesOnly()
    {
        auto list = showList(true, true);
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(currentCode(*list), 512);
    }

    void pickerAnswers()
    {
        TAFATipusRecord rec;
        // The code exists, so the record is filled directly and no modal answer is armed.
        QVERIFY(SelectVatType(rec, Year, false, 107, false));   // found: no list
        QCOMPARE(rec.SZOVEG, QStringLiteral("Belföldi 5%"));
        {
            // EU regime and a code below 500: the list of EU types opens; its cancel gives false.
            auto answer = answerModal<TAFATipusFM>([](TAFATipusFM *list) { QCOMPARE(list->rowCount(), 1); });
            QVERIFY(!SelectVatType(rec, Year, true, 101, false));
        }
        {
            // An unknown code: the list opens; the chosen type comes back.
            auto answer = answerModal<TAFATipusFM>([](TAFATipusFM *list) {
                QCOMPARE(list->rowCount(), 3);
                // Row 2 is 512, so the record must come back with that code in place of the
                // unknown 999.
                list->selectRow(2);
                QTest::keyClick(list->Grid, Qt::Key_Return);
            });
            QVERIFY(SelectVatType(rec, Year, false, 999, false));
            QCOMPARE(rec.AFATIPUS, 512);
        }
        QCOMPARE(GetVatTypeText(Year, 512), QStringLiteral("Uniós beszerzés"));
    }

    void rowChooserOpensGroupsAndChoosesRows()
    {
        QString code = QStringLiteral("05");
        // The chooser opens standing on the row of the code passed in, here 05.
        auto answer = answerModal<TAFASorValasztoDlg>([](TAFASorValasztoDlg *dlg) {
            QTreeWidgetItem *row = dlg->TipusSelectTree->currentItem();
            QVERIFY(row);
            QVERIFY(row->text(0).startsWith(QStringLiteral("05.")));
            // Enter on the group above opens or closes it and does not choose it.
            QTreeWidgetItem *group = row->parent();
            dlg->TipusSelectTree->setCurrentItem(group);
            // The group's state is read first, so the check holds whether it starts open or
            // closed.
            const bool open = group->isExpanded();
            QTest::keyClick(dlg->TipusSelectTree, Qt::Key_Return);
            QVERIFY(dlg->isVisible());
            QCOMPARE(group->isExpanded(), !open);
            dlg->TipusSelectTree->setCurrentItem(row);
            QTest::keyClick(dlg->TipusSelectTree, Qt::Key_Return);
        });
        QVERIFY(SelectVatReturnRow(2003, code, false));
        QCOMPARE(code, QStringLiteral("05"));
        // Cancelling must return false and leave the caller's code as it was.
        auto cancel = rejectModal<TAFASorValasztoDlg>();
        QVERIFY(!SelectVatReturnRow(2003, code, false));
        QCOMPARE(code, QStringLiteral("05"));
    }
};

// The moc include after this is needed because the Q_OBJECT class is defined in this .cpp and not
// in a header.
QTEST_MAIN(TestAfaTipus)
#include "tst_afatipus.moc"
