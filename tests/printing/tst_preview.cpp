/*
 * Checks the print preview from two sides: search, page geometry, screen sizing and print setup
 * are called directly with plain values, while the preview window is driven by key presses as a
 * user would. A small two-page document feeds many of the tests, and its lines are chosen so that
 * search modes give different hits. Menus and dialogs run inside the key press that opens them, so
 * their answers are armed first and the results are read after the key press returns. Saved lists
 * go to a temporary folder, where the index and the list files are then read back. The tests share
 * no state.
 */
#include "printing/previewform.h"
#include "printing/previewlogic.h"
#include "printing/findform.h"
#include "printing/printsetupform.h"
#include "printing/reportparamsmenu.h"
#include "platform/inifile.h"
#include "platform/scriptedinteraction.h"

#include "modaldialog.h"
#include "plantedentries.h"
#include "testfiles.h"

#include <QLabel>
#include <QtTest>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>

#include <optional>

namespace {

// Builds one left-aligned text line at x 40: text(100, "Lap") gives "text=40;100;Left;Lap". The
// tests compare page contents with these strings, so a change of the format here changes the
// expected values too.
QString text(int y, const QString &t)
{
    return QStringLiteral("text=40;%1;Left;%2").arg(y).arg(t);
}

// Each line plays a part in the search tests. Page 1 has two hits and an mtext line that holds the
// word but must be passed over; page 2 has the word inside a longer one, then at the start of a
// textafter text, then a line without it.
TDocumentPages twoPages()
{
    TDocumentPages doc;
    doc.AddPage({text(100, "Összesen"), text(200, "Összesen: 12"), QStringLiteral("mtext=40;300;500;Left;Összesen")});
    doc.AddPage({text(100, "Részösszesen"), QStringLiteral("textafter=150;0;;Összesen 99"), text(2500, "Vége")});
    return doc;
}

// Answers the next popup menu by key: the item with data `tag` made current, then Enter. Gives
// up after a deadline so that a test never hangs on a menu.
// The preview of `doc` with the saved lists of `index`, shown and active (the last list not kept).
void showWithSavedLists(TPreviewForm &form, TDocumentPages &doc, const QString &index)
{
    // With this off, closing the form leaves no last list in the index, so the tests find there
    // just the lists they saved themselves.
    form.KeepLastList = false;
    // A failing QVERIFY returns from this helper but not from the test that called it, which is
    // why callers look at QTest::currentTestFailed() right afterwards.
    QVERIFY(form.PrepareDocument(&doc, index));
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
}

// Call this before the key press that opens the menu: the menu's own event loop then runs the
// timer while the key press is still waiting. It returns at once, so `seen` must stay valid until
// the timer has stopped, and the caller sets it to false beforehand.
void answerPopup(int tag, bool *seen)
{
    auto *timer = new QTimer;
    const QDeadlineTimer deadline(10000);
    // The timer and deadline are captured by value because this function has returned long before
    // the first tick. Ticks that find no popup do nothing until ten seconds are over.
    QObject::connect(timer, &QTimer::timeout, [timer, deadline, tag, seen] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (menu) {
            // Separators are left out because an action without data converts to 0 and would pass
            // for an item with tag 0.
            for (QAction *a : menu->actions())
                if (!a->isSeparator() && a->data().toInt() == tag)
                    menu->setActiveAction(a);
            // Enter is sent even if no item has the tag, so `seen` tells that a popup came up, not
            // that the wanted item was in it. The tests prove the choice by its effects.
            QTest::keyClick(menu, Qt::Key_Return);
            *seen = true;
        }
        if (menu || deadline.hasExpired()) {
            timer->stop();
            // Deleted later rather than at once, because this code runs inside the timer's own
            // timeout signal.
            timer->deleteLater();
        }
    });
    timer->start(5);
}

} // namespace

// Qt Test runs the private slots as tests, and a slot named with _data fills the table of rows for
// the slot of the same name. There are no members, so a test can be run alone or in another order.
class TestPreview : public QObject
{
    Q_OBJECT
private slots:
    // Rows pair a document line with a search mode. The searched word is the same upper-case
    // "ÖSSZESEN" in all of them, so every row that matches also shows that case is ignored for
    // accented letters.
    void lineMatching_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("match");
        const QString exact = text(1, "Összesen");
        const QString colon = text(1, "Összesen:");
        const QString inside = text(1, "Részösszesen");
        QTest::newRow("whole expression, exact") << exact << int(fmWholeExpression) << false << true;
        // A blank ends a whole expression but a colon does not: "Összesen 12" matches, "Összesen:"
        // in the next row fails. Word start looks just at what stands before the word, so there
        // the colon does no harm.
        QTest::newRow("whole expression, followed by blank") << text(1, "Összesen 12") << int(fmWholeExpression) << false << true;
        QTest::newRow("whole expression, colon") << colon << int(fmWholeExpression) << false << false;
        QTest::newRow("word start, colon") << colon << int(fmWordStart) << false << true;
        QTest::newRow("word start, inside a word") << inside << int(fmWordStart) << false << false;
        QTest::newRow("anywhere, inside a word") << inside << int(fmAnywhere) << false << true;
        // The line has "Összesen" and the search asks for "ÖSSZESEN", so the same line that
        // matches above fails once case counts.
        QTest::newRow("case-sensitive") << exact << int(fmAnywhere) << true << false;
        QTest::newRow("mtext lines are not searched") << QStringLiteral("mtext=1;2;3;Left;Összesen") << int(fmAnywhere) << false << false;
        // With three fields the word stands where the alignment belongs, so the line has no text
        // field to search.
        QTest::newRow("text without alignment has no text") << QStringLiteral("text=1;2;Összesen") << int(fmAnywhere) << false << false;
    }
    void lineMatching()
    {
        QFETCH(QString, line);
        QFETCH(int, mode);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, match);
        QCOMPARE(TPreviewSearch::LineMatches(line, QStringLiteral("ÖSSZESEN"), mode, caseSensitive), match);
    }

    // Follows one search object through first hit, next hit, page change, wrap and failure. The
    // hit is marked by lines inserted into the document itself, so the test keeps a copy to show
    // that the pages come back exactly as they were.
    void searchMarksContinuesAndWraps()
    {
        TDocumentPages doc = twoPages();
        const TDocumentPages original = doc;
        TPreviewSearch search;
        TFindOptions o;
        // The blanks around the word are dropped before searching. The mode is left at its
        // default, which acts as word start here: "Összesen: 12" is a hit despite its colon, and
        // "Részösszesen" is passed over.
        o.text = QStringLiteral(" összesen ");
        // The third argument tells a new search (false) from going on after the last hit (true);
        // the fourth is the page now shown.
        QVERIFY(search.Find(doc, o, false, 1));
        QCOMPARE(search.HitPage(), 1);
        // The mark is a colour line before the hit and one after it that sets the colour back, so
        // the hit itself moves from index 0 to 1.
        QCOMPARE(doc.Pages(1).mid(0, 3), QStringList({"FontColor=255", text(100, "Összesen"), "FontColor=0"}));
        // The next hit follows right after, on the next line; the marks move with it.
        QVERIFY(search.Find(doc, o, true, 1));
        // HitLine() counts in the marked page. The old marks are gone and one new line stands
        // before the hit, so "Összesen: 12" is at index 2.
        QCOMPARE(doc.Pages(1).at(search.HitLine()), text(200, "Összesen: 12"));
        // Two lines more than the original, not four: marks of the earlier hit were removed before
        // the new ones went in.
        QCOMPARE(doc.Pages(1).size(), original.Pages(1).size() + 2);
        // Then page 2's TEXTAFTER line, then from page 1 again.
        QVERIFY(search.Find(doc, o, true, 1));
        QCOMPARE(search.HitPage(), 2);
        // Moving on to page 2 has to clean page 1 as well, not just the page where the new hit is.
        QCOMPARE(doc.Pages(1), original.Pages(1));
        // Page 2 has no hit after the textafter line, so the search starts over and stops at the
        // first line of page 1, again at index 1 because of the colour line before it.
        QVERIFY(search.Find(doc, o, true, 2));
        QCOMPARE(search.HitPage(), 1);
        QCOMPARE(search.HitLine(), 1);
        search.RemoveMarks(doc);
        QCOMPARE(doc.Pages(1), original.Pages(1));
        QCOMPARE(doc.Pages(2), original.Pages(2));
        // From the current page.
        o.fromCurrentPage = true;
        // A new search with this option begins at page 2, so the textafter line is found although
        // page 1 has hits of its own.
        QVERIFY(search.Find(doc, o, false, 2));
        QCOMPARE(search.HitPage(), 2);
        o.text = QStringLiteral("nincs ilyen");
        // A search that finds nothing still takes away the mark of the previous hit, which was on
        // page 2.
        QVERIFY(!search.Find(doc, o, false, 1));
        QCOMPARE(doc.Pages(2), original.Pages(2));
    }

    void viewGeometry()
    {
        TPreviewView view;
        // The page is centred in the area: (2000 - 771) / 2 is 614 in whole pixels across, and
        // (2000 - 1090) / 2 is 455 down.
        QCOMPARE(view.PageRect(plA4, QSize(2000, 2000)), QRect(614, 455, 771, 1090));
        // The area is smaller than the page here, and the page keeps its size rather than being
        // shrunk to fit.
        QCOMPARE(view.PageRect(plA5L, QSize(100, 100)).size(), QSize(1090, 771));  // every landscape form
        // A zoom below the limit is raised to the limit, not refused.
        view.setZoom(20);
        QCOMPARE(view.zoom, TPreviewView::MinZoom);
        QCOMPARE(TPreviewView::ScrollPositionFor(2970, 2970, 1000), 860);
        // A place near the top of the page gives 0, not a negative scroll position.
        QCOMPARE(TPreviewView::ScrollPositionFor(10, 2970, 1000), 0);
    }

    // Expected sizes for three screens. An empty QSize() in the last column stands for a screen on
    // which the window is not made compact.
    void sizingForScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("lists");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("zoomBar");
        QTest::addColumn<int>("zoomPanel");
        QTest::addColumn<QSize>("window");
        QTest::newRow("wide screen") << QSize(1280, 1024) << true << 820 << 100 << 0 << 0 << QSize();
        QTest::newRow("800 wide: narrower window, no compact bar") << QSize(800, 600) << true << 780 << 94 << 0 << 0 << QSize();
        QTest::newRow("narrow, with saved lists") << QSize(720, 480) << true << 720 << 94 << 79 << 80 << QSize(720, 456);
        // Same screen as the row above but without saved lists: the zoom bar gets 120 instead of
        // 79 and its panel 84 instead of 80, while the window stays the same.
        QTest::newRow("narrow, without saved lists") << QSize(720, 480) << false << 720 << 94 << 120 << 84 << QSize(720, 456);
    }
    void sizingForScreen()
    {
        QFETCH(QSize, screen);
        QFETCH(bool, lists);
        QFETCH(int, width);
        QFETCH(int, zoom);
        QFETCH(int, zoomBar);
        QFETCH(int, zoomPanel);
        QFETCH(QSize, window);
        const TPreviewSizing s = TPreviewSizing::ForScreen(screen, lists);
        QCOMPARE(s.width, width);
        QCOMPARE(s.zoom, zoom);
        // A default QSize is invalid, so the expected window size also tells whether the compact
        // layout is due. For the other rows the comparison below requires windowSize to be invalid
        // too.
        QCOMPARE(s.compact, window.isValid());
        QCOMPARE(s.zoomBarWidth, zoomBar);
        QCOMPARE(s.zoomPanelWidth, zoomPanel);
        QCOMPARE(s.windowSize, window);
        // The minimum width and the exit button width are checked for the compact layout alone;
        // the other rows make no promise about them.
        if (s.compact) {
            QCOMPARE(s.minimumWidth, 640);
            QCOMPARE(s.exitButtonWidth, 96);
        }
    }

    // Checks that the numbers of the sizing table reach the real widgets. The size is passed in,
    // so the result does not depend on the screen the test runs on.
    void narrowScreenForm()
    {
        // Messages raised by the form are collected here for the test to read. It is declared
        // before the form, so it is destroyed after it and is still there while the form closes.
        mv::ScriptedInteraction answers;
        TDocumentPages doc = twoPages();
        TPreviewForm form;
        QVERIFY(form.PrepareDocument(&doc, QString()));
        // The form was prepared with an empty index, so the row without saved lists applies, and
        // the slider below may be 120 wide rather than 79.
        form.ApplySizing(QSize(720, 480));
        QCOMPARE(form.Zoom(), 94);
        QCOMPARE(form.size(), QSize(720, 456));
        QCOMPARE(form.minimumWidth(), 640);
        const auto buttons = form.findChildren<QPushButton *>();
        // The button is found by its caption, so rewording the caption breaks this test as well.
        const auto exit = std::find_if(buttons.begin(), buttons.end(),
                                       [](QPushButton *b) { return b->text() == QStringLiteral("Kilépés [ESC]"); });
        QVERIFY(exit != buttons.end());
        QCOMPARE((*exit)->maximumWidth(), 96);
        QCOMPARE(form.findChild<QSlider *>()->maximumWidth(), 120);
    }

    // Page 1000 of 1000 shows whole in the page box, in the usual tool bar and the compact one.
    void fourDigitPageNumbersFit_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("usual") << QSize(1280, 1024);
        QTest::newRow("compact") << QSize(720, 480);
    }
    void fourDigitPageNumbersFit()
    {
        QFETCH(QSize, screen);
        mv::ScriptedInteraction answers;
        TDocumentPages doc;
        // A thousand pages make the label "1000 / 1000", four digits on both sides of the slash.
        for (int i = 0; i < 1000; ++i) doc.AddPage({text(100, "Lap")});
        TPreviewForm form;
        QVERIFY(form.PrepareDocument(&doc, QString()));
        form.ApplySizing(screen);
        form.show();
        QTest::keyClick(&form, Qt::Key_End);
        QCOMPARE(form.PageLabel(), QStringLiteral("1000 / 1000"));
        QLabel *box = nullptr;
        // The label has no name to look for, so it is recognised by showing the same text as
        // PageLabel().
        for (QLabel *l : form.findChildren<QLabel *>())
            if (l->text() == form.PageLabel()) box = l;
        QVERIFY(box);
        // Lets the layout work through the pending events, so that the width measured below is the
        // final one.
        QCoreApplication::processEvents();
        // Pictures are saved only when the environment variable names a folder. The row's name is
        // part of the file name, so the two rows do not overwrite each other.
        if (const QString dir = qEnvironmentVariable("MV_SHOT_DIR"); !dir.isEmpty())
            form.grab().save(dir + QStringLiteral("/preview-page-box-%1.png").arg(QLatin1String(QTest::currentDataTag())));
        // Compares the room inside the box with the width of the text in its own font; on failure
        // the message gives both numbers.
        QVERIFY2(box->contentsRect().width() >= box->fontMetrics().horizontalAdvance(box->text()),
                 qPrintable(QStringLiteral("%1 < %2").arg(box->contentsRect().width()).arg(box->fontMetrics().horizontalAdvance(box->text()))));
    }

    // The page field and the chosen range can disagree. With all pages, a typed "2" is ignored and
    // the selection stays empty; with the current page, the selection comes from the page shown;
    // page numbers are taken over with the outer blanks cut.
    void printSetupApplied_data()
    {
        QTest::addColumn<int>("range");
        QTest::addColumn<QString>("pages");
        QTest::addColumn<QString>("selection");
        QTest::newRow("all pages") << int(TPrintSetupValues::AllPages) << "2" << "";
        QTest::newRow("current page") << int(TPrintSetupValues::CurrentPage) << "" << "2";
        QTest::newRow("page numbers") << int(TPrintSetupValues::PageNumbers) << " 1-3;5 " << "1-3;5";
    }
    void printSetupApplied()
    {
        QFETCH(int, range);
        QFETCH(QString, pages);
        QFETCH(QString, selection);
        TDocumentPages doc;
        TPrintSetupValues v = PrintSetupOfDocument(doc);
        // The dialog's margins are a tenth of the document's numbers: the 7 set below arrives in
        // the document as 70.
        QCOMPARE(v.marginTop, 10);
        v.range = TPrintSetupValues::Range(range);
        v.selectedPages = pages;
        v.copies = 3;
        v.marginLeft = 7;
        // An empty string means the values are acceptable; otherwise the result is the message for
        // the user.
        QVERIFY(CheckPrintSetup(v).isEmpty());
        // The 2 is the page shown in the preview, and it matters just for the row that prints the
        // current page.
        ApplyPrintSetup(v, 2, doc);
        QCOMPARE(doc.PageSelection, selection);
        QCOMPARE(doc.Copies, 3);
        QCOMPARE(doc.Margins.left, 70);
        v.range = TPrintSetupValues::PageNumbers;
        // Blanks alone count as no pages given, so the check must answer with its request for page
        // numbers.
        v.selectedPages = QStringLiteral("  ");
        QVERIFY(CheckPrintSetup(v).startsWith(QStringLiteral("Kérem, adja meg a nyomtatandó oldalakat")));
    }

    // Goes from F2 through the print dialog to the print callback, with one refused attempt on the
    // way.
    void printDialogFromThePreview()
    {
        mv::ScriptedInteraction answers;
        TDocumentPages doc = twoPages();
        TPreviewForm form;
        QVERIFY(form.PrepareDocument(&doc, QString()));
        int printed = 0;
        form.OnPrint = [&] { ++printed; };
        form.show();
        // Armed before F2 is pressed, since that key press does not return until the dialog has
        // closed.
        ModalAnswer answer = answerModal<TPreviewPrintForm>([](TPreviewPrintForm *dlg) {
            dlg->PageNumbers->setChecked(true);
            dlg->PrintClicked();  // no pages typed: warned, the dialog stays
            QVERIFY(dlg->isVisible());
            dlg->PagesEdit->setText(QStringLiteral("2"));
            // Page Down prints from within the dialog, this time with a page number, so the dialog
            // closes and the callback runs once.
            QTest::keyClick(dlg, Qt::Key_PageDown);
        });
        QTest::keyClick(&form, Qt::Key_F2);
        // One message in all: the warning for the empty page field. The second attempt must not
        // add another.
        QCOMPARE(answers.messages.size(), 1);
        QCOMPARE(answers.messages.first().caption, QStringLiteral("Figyelmeztetés"));
        QCOMPARE(printed, 1);
        QCOMPARE(doc.PageSelection, QStringLiteral("2"));
        // Printing also closes the preview, with Accepted as its result.
        QCOMPARE(form.result(), int(QDialog::Accepted));
    }

    // A walk through the window's keys in one session. The steps build on each other: the later
    // searches rely on the mode chosen in the first find dialog.
    void formPagesZoomsAndFinds()
    {
        mv::ScriptedInteraction answers;
        TDocumentPages doc = twoPages();
        TPreviewForm form;
        QVERIFY(form.PrepareDocument(&doc, QString()));
        form.show();
        QCOMPARE(form.PageLabel(), QStringLiteral("1 / 2"));
        QTest::keyClick(&form, Qt::Key_PageDown);
        QCOMPARE(form.PageLabel(), QStringLiteral("2 / 2"));
        // On the last page Page Down changes nothing; it does not wrap round to page 1.
        QTest::keyClick(&form, Qt::Key_PageDown);
        QCOMPARE(form.CurrentPage(), 2);
        QTest::keyClick(&form, Qt::Key_Home);
        QCOMPARE(form.CurrentPage(), 1);
        // The starting zoom depends on the screen, so the steps are checked relative to it. Plus
        // and Ctrl+Right each add one, Minus takes one away.
        const int zoom = form.Zoom();  // the screen's starting zoom
        QTest::keyClick(&form, Qt::Key_Plus);
        QTest::keyClick(&form, Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(form.Zoom(), zoom + 2);
        QTest::keyClick(&form, Qt::Key_Minus);
        QCOMPARE(form.Zoom(), zoom + 1);

        // F7 asks the text in the find dialog (Enter with no text does not close it); F3 goes on.
        {
            // The block ends the life of this answer before the next one for the same kind of
            // dialog is armed.
            ModalAnswer answer = answerModal<TPreviewKeresesForm>([](TPreviewKeresesForm *dlg) {
                QTest::keyClick(dlg->SzovegEdit, Qt::Key_Return);
                QVERIFY(dlg->isVisible());
                dlg->SzovegEdit->setText(QStringLiteral("összesen"));
                // Without this mode the third hit could not be "Részösszesen", where the word
                // stands inside another.
                dlg->Modes[fmAnywhere]->setChecked(true);
                QTest::keyClick(dlg->SzovegEdit, Qt::Key_Return);
            });
            QTest::keyClick(&form, Qt::Key_F7);
        }
        QCOMPARE(form.CurrentPage(), 1);
        QTest::keyClick(&form, Qt::Key_F3);
        QCOMPARE(form.CurrentPage(), 1);   // "Összesen: 12"
        QTest::keyClick(&form, Qt::Key_F3);
        QCOMPARE(form.CurrentPage(), 2);   // "Részösszesen", found anywhere
        {
            ModalAnswer answer = answerModal<TPreviewKeresesForm>([](TPreviewKeresesForm *dlg) {
                QCOMPARE(dlg->options().mode, int(fmAnywhere));  // the dialog opens as it was left
                dlg->SzovegEdit->setText(QStringLiteral("nincs ilyen"));
                dlg->FindClicked();
            });
            QTest::keyClick(&form, Qt::Key_F7);
        }
        // Just the failed search has given a message; Enter on the empty text field earlier gave
        // none.
        QCOMPARE(answers.messages.size(), 1);
        QCOMPARE(answers.messages.first().text, QStringLiteral("Nincs több találat."));
        QCOMPARE(answers.messages.first().caption, QStringLiteral("Információ"));
        form.reject();
        QCOMPARE(doc.Pages(2), twoPages().Pages(2));  // no mark left behind
    }

    // The scroll box paints only what it shows; at every scroll position it must show the same
    // pixels as the page painted whole. The page has items of every kind across the edges the
    // scrolling brings past: accents above the capitals, descenders, slanted and underlined
    // texts, a text on a background, right-aligned and centred texts, thick lines, a frame and an
    // ellipse.
    void scrolledPageShowsWhatTheWholePageShows()
    {
        QStringList page = {QStringLiteral("setfont=Times New Roman;14;Bold"),
                            QStringLiteral("text=1050;60;Center;ŐSZI ÁRAK Főkönyvi karton"),
                            QStringLiteral("penstyle=solid"),
                            QStringLiteral("line=20;200;2079;200;12"),
                            QStringLiteral("rect=300;900;1700;1500;6"),
                            QStringLiteral("ellipse=400;1000;1600;1400;4"),
                            QStringLiteral("line=1000;150;1000;2900;9")};
        const QStringList fonts = {QStringLiteral("setfont=Arial;8;Normal"), QStringLiteral("setfont=Arial;10;Italic"),
                                   QStringLiteral("setfont=Courier New;9;Underline")};
        // Sixty rows 44 apart run from y 240 to 2836, nearly the whole page, so wherever the box
        // is scrolled its edges meet some text. The three fonts take turns row by row.
        for (int row = 0; row < 60; ++row) {
            const int y = 240 + row * 44;
            page << fonts.at(row % 3)
                 << QStringLiteral("text=20;%1;Left;Ágyújtó gépjármű %2.").arg(y).arg(row)
                 << QStringLiteral("text=1180;%1;Center;ÉÖŰ jégy %2").arg(y).arg(row * 7)
                 << QStringLiteral("text=2079;%1;Right;%2 456,00").arg(y).arg(row * 1234);
            // Rows 0, 7, 14 and so on up to 56 also get a text after a background colour, and a
            // rule 40 below, still above the next row.
            if (row % 7 == 0)
                page << QStringLiteral("brushcolor=$00E0E0") << QStringLiteral("text=600;%1;Left;Áthozat").arg(y)
                     << QStringLiteral("line=20;%1;2079;%1;3").arg(y + 40);
        }
        TDocumentPages doc;
        doc.AddPage(page);
        TPreviewForm form;
        QVERIFY(form.PrepareDocument(&doc, QString()));
        // The largest zoom makes the page exceed the box, which the scrolling below depends on.
        form.SetZoom(TPreviewView::MaxZoom);
        form.show();
        auto *scroll = form.findChild<QScrollArea *>();
        QVERIFY(scroll);
        QWidget *viewport = scroll->viewport();
        QWidget *pageWidget = scroll->widget();
        // Taken once as the reference. Both pictures are brought to the same pixel format, so a
        // difference can come from the painting alone.
        const QImage whole = pageWidget->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int steps = 0;
        for (int across = 0; across < 3; ++across) {
            // Goes down by key until the bar reaches its end, with forty steps as a bound. Three
            // such passes are made, each starting further to the right.
            for (int down = 0; down < 40 && scroll->verticalScrollBar()->value() < scroll->verticalScrollBar()->maximum(); ++down) {
                const QImage shown = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
                // The part of the page now in view, in the page's own coordinates: a page scrolled
                // up by 300 gives a rectangle whose top is 300.
                const QRect part(pageWidget->mapFrom(viewport, QPoint(0, 0)), viewport->size());
                QCOMPARE(shown, whole.copy(part));
                QTest::keyClick(&form, Qt::Key_Down);
                ++steps;
            }
            QTest::keyClick(&form, Qt::Key_Home);  // the same page: stays where it is
            // Home leaves the scroll position alone, so the bar is set back by hand for the next
            // pass.
            scroll->verticalScrollBar()->setValue(0);
            for (int i = 0; i < 3; ++i)
                QTest::keyClick(&form, Qt::Key_Right);
        }
        // Guards against a test that compares nothing: if the page fitted into the box, the inner
        // loop would not run and no comparison could fail.
        QVERIFY(steps > 20);  // the page is taller than the scroll box at this zoom
    }

    // The folder for the lists does not exist at the start, so closing has to create it along with
    // the index and the list file.
    void closingKeepsTheLastList()
    {
        mv::ScriptedInteraction answers;
        QTemporaryDir dir;
        const QString index = dir.filePath(QStringLiteral("ListaMentesek/LMNaploLista.ini"));
        TDocumentPages doc = twoPages();
        {
            TPreviewForm form;
            QVERIFY(form.PrepareDocument(&doc, index));
            form.show();
            form.reject();
        }
        IniFile ini(index);
        QVERIFY(ini.sectionExists(TSavedLists::LastListGroup));
        // The index stores the bare file name, which is relative to the folder of the index.
        const QString file = ini.readString(TSavedLists::LastListGroup, QStringLiteral("FILENEV"));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("ListaMentesek/")) + file));

        // A preview opened on a loaded list does not overwrite it.
        TDocumentPages other;
        // One page against the two saved before, so the page count at the end tells which document
        // is in the last list.
        other.AddPage({text(1, "más")});
        {
            TPreviewForm form;
            form.KeepLastList = false;
            QVERIFY(form.PrepareDocument(&other, index));
            form.reject();
        }
        TDocumentPages loaded;
        QVERIFY(TSavedLists::LoadList(index, TSavedLists::LastListGroup, loaded, nullptr));
        QCOMPARE(loaded.PageCount(), 2);
    }

    // The automatic save on close does not write through an index that is a link, nor wait
    // on a pipe, nor write beside a folder in the index's place: the user is told at once what
    // stands there, and nothing is written (the file a link leads to keeps its bytes).
    void closingWithAPlantedIndexSaysSo_data()
    {
        // The first column is used twice: to plant the entry and, after closing, to compare with
        // the kind of entry found there.
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QString>("message");
        QTest::newRow("link") << "link" << "A listák jegyzékfájlja helyén hivatkozás áll: LMNaploLista.ini";
        QTest::newRow("pipe") << "fifo" << "A listák jegyzékfájlja helyén csővezeték (FIFO) áll: LMNaploLista.ini";
        QTest::newRow("folder") << "folder" << "A listák jegyzékfájlja helyén mappa áll: LMNaploLista.ini";
    }
    void closingWithAPlantedIndexSaysSo()
    {
        QFETCH(QString, planted);
        QFETCH(QString, message);
        mv::ScriptedInteraction answers;
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("ListaMentesek"))));
        // A target outside the list folder with known content, so that writing through the link
        // would show as changed bytes.
        const QString outside = dir.filePath(QStringLiteral("settings.ini"));
        const QByteArray bytes("[Beallitas]\nKulcs=1\n");
        QVERIFY(writeTestFile(outside, bytes));
        const QString index = dir.filePath(QStringLiteral("ListaMentesek/LMNaploLista.ini"));
        // A link needs a target, so it is made here; the other kinds need nothing but their own
        // path.
        if (planted == QLatin1String("link"))
            QVERIFY(QFile::link(outside, index));
        else
            QVERIFY(plantEntry(index, planted));
        // Started before the form closes, because closing is the step that would hang if it opened
        // the pipe and waited.
        FifoWatchdog watchdog({index});
        TDocumentPages doc = twoPages();
        {
            TPreviewForm form;
            QVERIFY(form.PrepareDocument(&doc, index));
            form.show();
            QTest::keyClick(&form, Qt::Key_Escape);
        }
        QVERIFY(!watchdog.fired());
        QCOMPARE(answers.messages.size(), 1);
        QCOMPARE(answers.messages.first().text, message);
        QCOMPARE(readTestFile(outside), bytes);
        // The entry must still be what was planted, not an ordinary index file put in its place.
        QCOMPARE(plantedKind(index), planted);
        // QDir::System is needed for the pipe to be listed at all. The index name alone means that
        // no list file was written beside it.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("ListaMentesek"))).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("LMNaploLista.ini")});
    }

    void savedListMenu_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::newRow("modify rewrites the list's own file") << "modify";
        QTest::newRow("delete removes the section and its file") << "delete";
        QTest::newRow("save item saves a new list beside the old") << "save";
    }
    // Runs the three choices of the F9 menu against one saved list, "Havi". That list has one page
    // and the previewed document two, so page counts show whose content a list holds.
    void savedListMenu()
    {
        QFETCH(QString, choice);
        mv::ScriptedInteraction answers;
        QTemporaryDir dir;
        const QString index = dir.filePath(QStringLiteral("ListaMentesek/LMNaploLista.ini"));
        TDocumentPages old;
        old.AddPage({text(1, "régi")});
        {
            TSavedLists lists(index);
            lists.SetDocument(&old);
            QCOMPARE(lists.SaveAs(QStringLiteral("Havi")), QStringLiteral("Havi"));
        }
        // Noted before the menu is used: modifying must keep this file name, deleting must remove
        // the file, and saving must pick another name.
        const QString oldFile = IniFile(index).readString(QStringLiteral("Havi"), QStringLiteral("FILENEV"));
        const QString oldPath = dir.filePath(QStringLiteral("ListaMentesek/")) + oldFile;

        TDocumentPages doc = twoPages();
        TPreviewForm form;
        showWithSavedLists(form, doc, index);
        if (QTest::currentTestFailed()) return;
        bool popupSeen = false;
        // The item that saves a new list has tag -1; tag 1 is "Havi", the one list saved so far.
        answerPopup(choice == QLatin1String("save") ? -1 : 1, &popupSeen);
        // The kind of dialog depends on the choice, but the answer must outlive the branch that
        // arms it, because the dialog comes up at F9 further down.
        std::optional<ModalAnswer> answer;
        if (choice == QLatin1String("save")) {
            answer.emplace(answerModal<TParametersSaveDialog>([](TParametersSaveDialog *dlg) {
                QCOMPARE(dlg->windowTitle(), QStringLiteral("Lista mentése"));
                QVERIFY(!dlg->DefaultCheck()->isEnabled());
                // The name is already taken. Saving neither refuses nor overwrites but adds a
                // number, so the new list becomes "Havi (1)".
                QTest::keyClicks(dlg->NameEdit(), QStringLiteral("Havi"));
                QTest::keyClick(dlg->NameEdit(), Qt::Key_Return);
            }));
        } else {
            const bool del = choice == QLatin1String("delete");
            // `del` is captured by value since the lambda runs at F9, when the block that declares
            // it has ended.
            answer.emplace(answerModal<TParametersGroupDialog>([del](TParametersGroupDialog *dlg) {
                // Only modification and deletion are offered for a saved list.
                QVERIFY(!dlg->LoadButton()->isEnabled());
                // Modification is preselected, so Enter alone modifies; the deletion row has to
                // pick its button first.
                QVERIFY(dlg->ModifyButton()->isChecked());
                QVERIFY(!dlg->DefaultCheck()->isEnabled());
                if (del) {
                    dlg->DeleteButton()->setFocus();
                    QTest::keyClick(dlg->DeleteButton(), Qt::Key_Space);
                }
                QTest::keyClick(dlg, Qt::Key_Return);
            }));
        }
        // Both the menu and the dialog open and close within this key press, so everything below
        // sees the finished result.
        QTest::keyClick(&form, Qt::Key_F9);
        QVERIFY(popupSeen);
        QVERIFY(answer->seen());
        QVERIFY(answers.messages.isEmpty());

        IniFile ini(index);
        TDocumentPages loaded;
        if (choice == QLatin1String("modify")) {
            QCOMPARE(ini.readString(QStringLiteral("Havi"), QStringLiteral("FILENEV")), oldFile);
            QVERIFY(TSavedLists::LoadList(index, QStringLiteral("Havi"), loaded, nullptr));
            QCOMPARE(loaded.PageCount(), 2);
        } else if (choice == QLatin1String("delete")) {
            QVERIFY(!ini.sectionExists(QStringLiteral("Havi")));
            QVERIFY(!QFile::exists(oldPath));
        } else {
            // The old list must keep its single page while the new one has the two pages of the
            // previewed document.
            QVERIFY(TSavedLists::LoadList(index, QStringLiteral("Havi"), loaded, nullptr));
            QCOMPARE(loaded.PageCount(), 1);
            const QString newFile = ini.readString(QStringLiteral("Havi (1)"), QStringLiteral("FILENEV"));
            QVERIFY(!newFile.isEmpty() && newFile != oldFile);
            TDocumentPages saved;
            QVERIFY(TSavedLists::LoadList(index, QStringLiteral("Havi (1)"), saved, nullptr));
            QCOMPARE(saved.PageCount(), 2);
        }
        form.reject();
    }

    // By keys: F9, the list "Havi" picked, its dialog standing while another desk deletes the
    // list and saves a new "Havi" (which takes its file too), then Delete and Enter. Nothing is
    // deleted: message 9005 names the list and says it was deleted and made anew on the other desk, and the
    // other desk's list keeps its own page.
    void savedListChangedWhileAsked()
    {
        mv::ScriptedInteraction answers;
        QTemporaryDir dir;
        const QString index = dir.filePath(QStringLiteral("ListaMentesek/LMNaploLista.ini"));
        TDocumentPages old, other;
        old.AddPage({text(1, "régi")});
        other.AddPage({text(1, "másik asztal")});
        // Plays the other desk: a separate object working on the same index as the form.
        TSavedLists desk(index);
        desk.SetDocument(&old);
        QCOMPARE(desk.SaveAs(QStringLiteral("Havi")), QStringLiteral("Havi"));

        TDocumentPages doc = twoPages();
        TPreviewForm form;
        showWithSavedLists(form, doc, index);
        if (QTest::currentTestFailed()) return;
        bool popupSeen = false;
        answerPopup(1, &popupSeen);
        // Capturing by reference works here, as the dialog is answered while this function waits
        // in the F9 key press.
        ModalAnswer answer = answerModal<TParametersGroupDialog>([&](TParametersGroupDialog *dlg) {
            desk.SetDocument(&other);
            QVERIFY(desk.Delete(QStringLiteral("Havi")));
            // The old name is free again after the deletion, so the new list is "Havi" and not
            // "Havi (1)". By name alone the form could not tell the two apart.
            QCOMPARE(desk.SaveAs(QStringLiteral("Havi")), QStringLiteral("Havi"));
            dlg->DeleteButton()->setFocus();
            QTest::keyClick(dlg->DeleteButton(), Qt::Key_Space);
            QTest::keyClick(dlg, Qt::Key_Return);
        });
        QTest::keyClick(&form, Qt::Key_F9);
        QVERIFY(popupSeen);
        QVERIFY(answer.seen());
        QCOMPARE(answers.messageNumbers(), QList<int>{9005});
        QVERIFY2(answers.messages.first().text.contains(
                     QStringLiteral("(Lista: Havi - a kérdés óta egy másik munkahelyen törölték, majd újra felvették; nem változott semmi.)")),
                 qPrintable(answers.messages.first().text));
        TDocumentPages kept;
        QVERIFY(TSavedLists::LoadList(index, QStringLiteral("Havi"), kept, nullptr));
        QCOMPARE(kept.PageCount(), 1);
        // Both versions of the list have one page, so the count proves nothing by itself; the page
        // content shows whose list was kept.
        QCOMPARE(kept.Pages(1), other.Pages(1));
        form.reject();
    }

    // The lists button depends on having something behind it: it is hidden with neither index nor
    // handler, and a handler by itself brings it up.
    void savedListsHandler()
    {
        mv::ScriptedInteraction answers;
        TDocumentPages doc = twoPages();
        {
            // Without an index and a handler there is nothing to offer.
            TPreviewForm form;
            QVERIFY(form.PrepareDocument(&doc, QString()));
            form.show();
            const auto buttons = form.findChildren<QPushButton *>();
            const auto lists = std::find_if(buttons.begin(), buttons.end(),
                                            [](QPushButton *b) { return b->text() == QStringLiteral("Listák [F9]"); });
            QVERIFY(lists != buttons.end());
            QVERIFY((*lists)->isHidden());
        }
        TPreviewForm form;
        QWidget *button = nullptr;
        TPreviewForm *sender = nullptr;
        // Records what F9 passes on: the form and its own button, both checked below.
        form.OnSavedLists = [&](TPreviewForm *s, QWidget *b) { sender = s; button = b; };
        QVERIFY(form.PrepareDocument(&doc, QString()));
        form.show();
        QTest::keyClick(&form, Qt::Key_F9);
        QCOMPARE(sender, &form);
        auto *lists = qobject_cast<QPushButton *>(button);
        QVERIFY(lists);
        QCOMPARE(lists->text(), QStringLiteral("Listák [F9]"));
        QVERIFY(lists->isVisible());
    }

    void pdfThroughTheFileChooser()
    {
        mv::ScriptedInteraction answers;
        QTemporaryDir dir;
        TDocumentPages doc = twoPages();
        doc.SetDocumentName(QStringLiteral("Napló"));
        TPreviewForm form;
        QVERIFY(form.PrepareDocument(&doc, QString()));
        const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
        // The answer has to be queued before F11, because the file chooser asks for it during the
        // key press.
        answers.fileAnswers.enqueue(pdf);
        QTest::keyClick(&form, Qt::Key_F11);
        QCOMPARE(answers.files.size(), 1);
        // The name offered to the user comes from the document name with the extension added.
        QCOMPARE(answers.files.first().fileName, QStringLiteral("Napló.pdf"));
        // The size of a missing file is 0, so this one check covers both that the file exists and
        // that it has content.
        QVERIFY(QFileInfo(pdf).size() > 0);
    }
};

// Creates the QApplication that the widgets need and runs the slots. The include after it is
// required because a class with Q_OBJECT is defined in this source file rather than in a header.
QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
