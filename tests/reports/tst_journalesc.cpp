// The journal list as the user runs it from the menu (its filter dialog hands the parameters
// to the list launcher, which prints into the preview): Esc pressed as the user presses it
// (through the X server to the progress window under a window manager) once the pages are being
// printed stops the run, and no preview opens.
#include "reports/listkinds.h"
#include "reports/listlauncher.h"
#include "data/cegadatok.h"
#include "printing/previewform.h"
#include "shell/progress.h"
#include "shell/ui/progresswindows.h"
#include "reportfixture.h"
#include "screenwatch.h"
#include "showactive.h"

#include <QTimer>
#include <QtTest>

using namespace reports;

class TestJournalEsc : public QObject {
    Q_OBJECT
private slots:
    void escWhilePrintingStopsTheJournal();
};

void TestJournalEsc::escWhilePrintingStopsTheJournal()
{
    VoucherFixture f;
    QVERIFY(f.opened);
    // One journal of 80,010 lines: printing it whole takes a few seconds here.
    ListVoucher v{"VE", "VE1", QDate(2025, 3, 1), {}};
    for (int i = 0; i < 10; ++i) v.lines << postingLine("521", "454", 1000 + i);
    QVERIFY(storeVoucher(f, v));
    QVERIFY(copyVoucherRows(f.db(), QStringLiteral("VE1"), 8000));

    mv::ProgressWindowFactory windows;
    mv::ProgressViewFactory *previous = mv::setProgressViewFactory(&windows);
    QWidget menuWindow;   // the window the list is asked from
    menuWindow.resize(600, 400);
    QVERIFY(showActive(menuWindow));

    TListaData data;
    PrepareListData(data, KindJournal, CompanyData());
    wholeYear(data.Naplo);

    // Esc once the bar moves through the printing: it counts a step for each of the 80,010 lines
    // and one for the journal (while the lines are collected it only shows that the run works).
    bool pressed = false;
    QTimer esc;
    esc.setInterval(1);
    QObject::connect(&esc, &QTimer::timeout, [&] {
        TProgressForm *window = ProgressForm();
        if (pressed || !window || window->ProgressBar.maximum() != 80011 || window->ProgressBar.position() == 0) return;
        pressed = true;
        // At the progress window the user sees.
        QWidget *shown = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == u"ProgressForm" && w->isVisible()) shown = w;
        QVERIFY(shown);
        QVERIFY(pressKeyAsUser(Qt::Key_Escape, "Escape", shown));
    });
    // A preview would mean the run went on to its end: it is closed and noted.
    bool previewShown = false;
    QTimer previewGuard;
    QObject::connect(&previewGuard, &QTimer::timeout, [&] {
        if (auto *p = qobject_cast<TPreviewForm *>(QApplication::activeModalWidget())) {
            previewShown = true;
            p->reject();
        }
    });
    esc.start();
    previewGuard.start(50);
    PrintPreparedList(data, true, &menuWindow);
    esc.stop();
    previewGuard.stop();
    mv::setProgressViewFactory(previous);

    QVERIFY2(pressed, "the printing never began while the run let events run");
    QVERIFY(!previewShown);
    QVERIFY(ProgressCancelFlag());
    QVERIFY(!ProgressForm());
    QVERIFY(menuWindow.isEnabled());
}

QTEST_MAIN(TestJournalEsc)
#include "tst_journalesc.moc"
