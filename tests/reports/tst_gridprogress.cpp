// A list printed from a result grid, as the user runs it: the grid open as a modal window, F2,
// PgDn in the print-target dialog. While the list is made, its progress window stands drawn
// over the grid, and Esc pressed as the user presses it (through the X server under a window
// manager) stops the run: no preview, the grid open and taking keys again.
#include "reports/listkinds.h"
#include "reports/printtargetdlg.h"
#include "reports/resultgrid.h"
#include "data/cegadatok.h"
#include "printing/previewform.h"
#include "shell/progress.h"
#include "shell/ui/progresswindows.h"
#include "modaldialog.h"
#include "reportfixture.h"
#include "screenwatch.h"
#include "showactive.h"

#include <QTableView>
#include <QtTest>

using namespace reports;

// Where a key went: the first widget that received a press of it, for a failure to name.
class KeyWitness : public QObject {
public:
    explicit KeyWitness(int key) : m_key(key) { qApp->installEventFilter(this); }
    QString receiver;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == m_key && o->isWidgetType()
            && receiver.isEmpty())
            receiver = QString::fromLatin1(o->metaObject()->className()) + u' ' + o->objectName();
        return false;
    }

private:
    int m_key;
};

class TestGridProgress : public QObject {
    Q_OBJECT
private slots:
    void listFromTheGridShowsItsWindowAndStopsOnEsc();
};

void TestGridProgress::listFromTheGridShowsItsWindowAndStopsOnEsc()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    QVERIFY(storeVoucher(f, {"VE", "VE1", QDate(2025, 2, 1), {postingLine("521", "3811", 1200), postingLine("521", "454", 34)}}));
    // A year of 6000 vouchers: the list takes seconds, far longer than the Esc needs.
    QVERIFY(copyVoucherRows(f.db(), QStringLiteral("VE1"), 6000));
    mv::ProgressWindowFactory windows;
    mv::ProgressViewFactory *previous = mv::setProgressViewFactory(&windows);

    TListaData data;
    PrepareListData(data, KindVouchers, CompanyData());
    data.BizonylatLista.EV = 2025;
    TListQueryResult result;
    QVERIFY(RunListQuery(data, f.db(), result));
    TListaFM grid(data, ReadGridRows(*result.ListaQ));
    result = TListQueryResult();
    QCOMPARE(grid.Rows().rows.size(), 6001);
    grid.setWindowModality(Qt::ApplicationModal);   // as it runs from ShowListGrid
    QVERIFY(showActive(grid));

    ScreenWatch watch;
    watch.onFirstDrawn = [&](QWidget *window) {
        QVERIFY(window->objectName() == u"ProgressForm");
        // The user presses Esc at the window in front of him: the key goes where the window
        // manager has put the focus, and on a busy machine the manager gives it to the progress
        // window some time after the window is drawn. A key pressed before then reaches the
        // grid, which the progress window blocks, and is lost as it would be for the user, and
        // the run would go on to its end (minutes under load, with the screen looked at on every
        // round of events).
        QVERIFY2(QTest::qWaitForWindowActive(window, ActivationDeadlineMs), "the progress window never took the focus");
        QVERIFY(pressKeyAsUser(Qt::Key_Escape, "Escape", window));
    };
    bool previewShown = false;
    {
        ModalAnswer toScreen = answerModal<TListaNyomtatFM>([](TListaNyomtatFM *d) {
            // The grid behind may take the activation back while the dialog settles (seen on a
            // loaded machine): asked again until the dialog stays active.
            QVERIFY(settle(d));
            QVERIFY(d->KepernyoreRB->isChecked());
            QTest::keyClick(d, Qt::Key_PageDown);
        });
        // A preview would mean the run went on to its end: it is closed and noted.
        QTimer previewGuard;
        QObject::connect(&previewGuard, &QTimer::timeout, [&] {
            if (auto *p = qobject_cast<TPreviewForm *>(QApplication::activeModalWidget())) {
                previewShown = true;
                p->reject();
            }
        });
        previewGuard.start(50);
        QTest::keyClick(grid.ListaGrid, Qt::Key_F2);
    }
    mv::setProgressViewFactory(previous);

    QVERIFY2(!watch.seen.isEmpty(), "no progress window was seen while the list was made");
    QCOMPARE(watch.seen.first().text, QStringLiteral("Lista készítése folyamatban.\n\rSzíves türelmét kérjük."));
    QVERIFY2(watch.best(QStringLiteral("ProgressForm")) > 0.9,
             qPrintable(QStringLiteral("drawn share %1").arg(watch.best(QStringLiteral("ProgressForm")))));
    QVERIFY(!previewShown);
    QVERIFY(ProgressCancelFlag());
    QVERIFY(!ProgressForm());

    // Nothing half done: the grid is whole, enabled, and the next key reaches it.
    QVERIFY(grid.isVisible());
    QVERIFY(grid.isEnabled());
    QVERIFY(activate(&grid));
    const int row = grid.ListaGrid->currentIndex().row();
    KeyWitness down(Qt::Key_Down);
    // Pressed once the window manager has given the grid the X focus back (the program counts
    // it active before that), then the wait is for the key itself.
    QVERIFY2(pressKeyAsUser(Qt::Key_Down, "Down", &grid), "the grid never got the focus back after the stopped run");
    QTRY_VERIFY2_WITH_TIMEOUT(!down.receiver.isEmpty(),
                              "waited for the Down key to reach the program after the stopped run; it never came", 120000);
    QVERIFY2(grid.ListaGrid->currentIndex().row() == row + 1,
             qPrintable(QStringLiteral("the Down key reached %1; the grid's row stayed at %2, %3 expected")
                            .arg(down.receiver).arg(grid.ListaGrid->currentIndex().row()).arg(row + 1)));
}

QTEST_MAIN(TestGridProgress)
#include "tst_gridprogress.moc"
