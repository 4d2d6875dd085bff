// The item selection frame (marks over a host's rows, by keys and by its buttons) and the
// pick-one dialog (the chosen index, leaving, and the browse use with the caller's action).
#include "reports/selectionframe.h"
#include "data/storage/query.h"
#include "companyfixture.h"
#include "modaldialog.h"
#include "voucherfixture.h"

#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace reports;

// Drives a mark map, a selection frame and a list dialog through the keys and buttons a user would
// press, then compares the marks or the returned index. Marks are numbered from 1 while grid rows
// and dialog lines count from 0, so Space on grid row 0 marks record 1. Each test builds its own
// fixture and widgets, so no state passes from one test to another. The two data-driven tests take
// their cases from the function of the same name ending in _data.
class TestSelectionFrame : public QObject {
    Q_OBJECT

private slots:
    void markMap_data()
    {
        QTest::addColumn<QString>("steps");   // t<n> flips record n, a/n/r all/none/reverse, p prepare
        QTest::addColumn<QList<int>>("marked");
        QTest::newRow("without a map nothing is marked") << "t1 a" << QList<int>{};
        QTest::newRow("flip twice") << "p t2 t3 t2" << QList<int>{3};
        QTest::newRow("all then reversed is none") << "p a r" << QList<int>{};
        QTest::newRow("reversed twice restores") << "p t1 t4 r r" << QList<int>{1, 4};
        QTest::newRow("none") << "p t1 n" << QList<int>{};
        QTest::newRow("a new map starts unmarked") << "p a p" << QList<int>{};
        // The map holds records 1 to 4, so 0, 5 and 99 fall outside and change nothing. The
        // closing t4 shows that the last record still counts as inside.
        QTest::newRow("outside the rows ignored") << "p t0 t5 t99 a n t4" << QList<int>{4};
    }
    void markMap()
    {
        QFETCH(QString, steps);
        QFETCH(QList<int>, marked);
        TMarkMap m;
        // A step that is none of the four letters is taken as a flip: "t99" loses its first
        // character and gives 99.
        for (const QString &s : steps.split(u' ')) {
            if (s == u"p") m.Prepare(4);
            else if (s == u"a") m.SetAll(1);
            else if (s == u"n") m.SetAll(0);
            else if (s == u"r") m.SetAll(-1);
            else m.Toggle(s.mid(1).toInt());
        }
        QCOMPARE(m.Marked(), marked);
        // With no marks expected, record 1 is asked for its text, which must be "-" even when no
        // map was prepared.
        QCOMPARE(m.Text(marked.isEmpty() ? 1 : marked.first()), marked.isEmpty() ? QStringLiteral("-") : QStringLiteral("Jelölt"));
    }

    // Space marks a run of rows moving down; the last row's mark flips and the cursor stays;
    // the buttons act on all; the mark column shows the marks; the host's rows stay as they are.
    void frameOverTheHostsRows()
    {
        VoucherFixture f;
        QVERIFY(f.opened);
        for (const char *code : {"A1", "B2", "C3"})
            QVERIFY(addRow(f.db(), QStringLiteral("PartnerTorzs"), {{"PARTNER", code}, {"NEV", QString::fromLatin1(code) + "Kft."}}));
        mvdata::Query q(&f.db());
        // The constant JELOLT column gives the frame a field to show marks in, and the ordering
        // ties A1, B2 and C3 to records 1, 2 and 3.
        q.setSql(QStringLiteral("SELECT 0 AS JELOLT, PARTNER, NEV FROM main.PartnerTorzs ORDER BY PARTNER"));
        TTetelekSelectFrame frame;
        frame.SetDataSet(&q);
        QVERIFY(!frame.PrepareSelection());   // a closed dataset
        QVERIFY(q.open());
        QVERIFY(frame.PrepareSelection());
        // The field is found although its case differs from the query's JELOLT.
        frame.AttachMarkColumn(QStringLiteral("jelolt"));
        frame.AttachMarkColumn(QStringLiteral("NINCS"));   // no such field: the mark column stays
        frame.show();
        QCOMPARE(frame.RowCount(), 3);
        QCOMPARE(frame.CellText(0, 0), QStringLiteral("-"));
        frame.SelectGrid->setCurrentIndex(frame.SelectGrid->model()->index(0, 1));
        QTest::keyClick(frame.SelectGrid, Qt::Key_Space);
        QTest::keyClick(frame.SelectGrid, Qt::Key_Space);
        QCOMPARE(frame.Marks().Marked(), QList<int>({1, 2}));
        QCOMPARE(frame.SelectGrid->currentIndex().row(), 2);
        // From row 2 the first Space marks record 3 and the second clears it, as there is no
        // further row to move to.
        QTest::keyClick(frame.SelectGrid, Qt::Key_Space);
        QTest::keyClick(frame.SelectGrid, Qt::Key_Space);
        QCOMPARE(frame.Marks().Marked(), QList<int>({1, 2}));
        QCOMPARE(frame.SelectGrid->currentIndex().row(), 2);
        QCOMPARE(frame.CellText(1, 0), QStringLiteral("Jelölt"));
        QCOMPARE(frame.CellText(1, 1), QStringLiteral("B2"));
        frame.MegforditasButton->click();
        QCOMPARE(frame.Marks().Marked(), QList<int>({3}));
        frame.OsszesTetelButton->click();
        frame.MegforditasButton->click();
        QVERIFY(frame.Marks().Marked().isEmpty());
        frame.OsszesTetelButton->click();
        QCOMPARE(frame.Marks().Marked(), QList<int>({1, 2, 3}));
        // After the release the column falls back to "-" and Space marks nothing, though the query
        // stays open with its three records.
        frame.ReleaseSelection();
        QCOMPARE(frame.CellText(0, 0), QStringLiteral("-"));
        QTest::keyClick(frame.SelectGrid, Qt::Key_Space);
        QVERIFY(frame.Marks().Marked().isEmpty());
        QCOMPARE(q.recordCount(), 3);
    }

    void pickOne_data()
    {
        QTest::addColumn<int>("initial");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("downs");
        QTest::addColumn<int>("result");
        QTest::newRow("Enter on the initial line") << 2 << int(Qt::Key_Return) << 0 << 2;
        QTest::newRow("before the lines starts on the first") << -1 << int(Qt::Key_Return) << 1 << 1;
        QTest::newRow("past the lines starts on the first") << 7 << int(Qt::Key_Space) << 0 << 0;
        QTest::newRow("Esc leaves with a line highlighted") << 1 << int(Qt::Key_Escape) << 1 << -1;
    }
    void pickOne()
    {
        QFETCH(int, initial);
        QFETCH(int, key);
        QFETCH(int, downs);
        QFETCH(int, result);
        CompanyFixture f;
        QString caption;
        // The answer is set up before the call below, which returns only once the dialog has been
        // left.
        ModalAnswer answer = answerModal<TTetelSelectFM>([&](TTetelSelectFM *d) {
            caption = d->windowTitle();
            for (int i = 0; i < downs; ++i) QTest::keyClick(d->TetelekListBox, Qt::Key_Down);
            QTest::keyClick(d->TetelekListBox, Qt::Key(key));
        });
        // The result is the line's index from 0, not one of the numbers 10, 20 and 30 passed
        // along.
        QCOMPARE(SelectListItem(QStringLiteral("Bevallási sor"), {QStringLiteral("01\tElső"), QStringLiteral("02\tMásodik"),
                                                                  QStringLiteral("03\tHarmadik")},
                                initial, {10, 20, 30}, 30),
                 result);
        QCOMPARE(caption, QStringLiteral("Bevallási sor"));
    }

    void emptyListShowsNothing()
    {
        // No answer is prepared here, so a dialog that did open would have nobody to close it.
        QCOMPARE(SelectListItem(QStringLiteral("x"), {}, 0, {}, 30), -1);
    }

    // The browse use: Enter and the select button run the caller's action on the current line
    // and the dialog stays; Space ends the run.
    void browseWithTheCallersAction()
    {
        CompanyFixture f;
        TTetelSelectFM form;
        form.TetelekListBox->addItems({QStringLiteral("V1"), QStringLiteral("V2")});
        QStringList acted;
        // With this action set, Enter no longer closes the dialog as it does in pickOne. The
        // current item is read when the action runs, so V1 and then V2 are recorded.
        form.OnListDoubleClick = [&] { acted << form.TetelekListBox->currentItem()->text(); };
        ModalAnswer answer = answerModal<TTetelSelectFM>([&](TTetelSelectFM *d) {
            QTest::keyClick(d->TetelekListBox, Qt::Key_Return);
            QTest::keyClick(d->TetelekListBox, Qt::Key_Down);
            d->BTN_Select->click();
            QVERIFY(d->isVisible());
            QTest::keyClick(d->TetelekListBox, Qt::Key_Space);
            QVERIFY(!d->isVisible());
        });
        QCOMPARE(form.exec(), int(QDialog::Accepted));
        QCOMPARE(acted, QStringList({QStringLiteral("V1"), QStringLiteral("V2")}));
    }
};

QTEST_MAIN(TestSelectionFrame)
#include "tst_selectionframe.moc"
