// The user guide: its contents read from the contents page's links, the search over the pages'
// text, the page of each form, the shipped guide complete (every page listed, every link
// leading to a page), F1 in the invoice dialog opening the guide at the invoice page, and the
// VAT-return document opened read-only from the menu.
#include "app/helpcontents.h"
#include "app/helpwindow.h"
#include "app/keldormain.h"
#include "quietwindow.h"
#include "companyfixture.h"
#include "controls/maskededit.h"
#include "modaldialog.h"
#include "printing/rtfeditor.h"
#include "showactive.h"
#include "vouchers/bizonylatadlg.h"
#include "vouchers/entrydialogs.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QTextEdit>
#include <QtTest>

namespace {

const QString Fixture = QStringLiteral(MV_FIXTURES_DIR "/help/");

QStringList files(const QList<help::Page> &pages)
{
    QStringList out;
    for (const help::Page &p : pages) out << p.file;
    return out;
}

// The guide as the build ships it beside the programs.
QString shippedGuide() { return help::GuideFolder(qEnvironmentVariable("MIROVAN_BIN_DIR")); }

} // namespace

class TestHelp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The contents page, then each page it links in link order, once; anchors count as their
    // page, links leaving the folder and links to missing pages are left out; titles unescaped.
    void contentsFollowTheLinks()
    {
        const QList<help::Page> pages = help::GuideContents(Fixture);
        QCOMPARE(files(pages), (QStringList{"index.html", "b.html", "a.html"}));
        QCOMPARE(pages[1].title, QStringLiteral("Második & oldal"));
        QCOMPARE(pages[2].title, QStringLiteral("Első oldal"));
        QVERIFY(help::GuideContents(Fixture + QStringLiteral("nincs/")).isEmpty());
    }

    void searchFindsEveryWord_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("case ignored, accented") << "áfa" << QStringList{"b.html", "a.html"};
        QTest::newRow("upper case typed") << "ÁFA" << QStringList{"b.html", "a.html"};
        QTest::newRow("every word") << "áfa bevallás" << QStringList{"a.html"};
        QTest::newRow("text of a tag is no text") << "title" << QStringList{};
        QTest::newRow("accent counts") << "afa" << QStringList{};
        QTest::newRow("no words") << "   " << QStringList{};
    }
    void searchFindsEveryWord()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        QCOMPARE(files(help::SearchGuide(Fixture, query)), found);
    }

    void pageOfForm_data()
    {
        QTest::addColumn<QStringList>("chain");
        QTest::addColumn<QString>("page");
        QTest::newRow("invoice") << QStringList{"TBizonylat_A_Dlg", "TPartnerEntryDialog", "TEntryDialog", "QDialog"} << "szamla.html";
        QTest::newRow("itemised opening, not the invoice its class derives from")
            << QStringList{"TBizonylat_N1_Dlg", "TBizonylat_A_Dlg", "TPartnerEntryDialog"} << "nyitas.html";
        QTest::newRow("bank by its base") << QStringList{"TBizonylat_B_Dlg", "TBizonylatItemDlg", "TShortEntryDialog"} << "bank.html";
        QTest::newRow("a register's list") << QStringList{"TPartnerFM", "TRegisterListForm", "QDialog"} << "torzsadatok.html";
        QTest::newRow("no page of its own") << QStringList{"TSomethingElse", "QDialog"} << "index.html";
    }
    void pageOfForm()
    {
        QFETCH(QStringList, chain);
        QFETCH(QString, page);
        QCOMPARE(help::PageOfForm(chain), page);
    }

    // Every shipped page is in the contents, every link of every page leads to a page, and
    // every page a form names exists.
    void shippedGuideIsWhole()
    {
        const QString folder = shippedGuide();
        const QStringList onDisk = QDir(folder).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
        QVERIFY2(onDisk.size() > 10, qPrintable(folder));
        QStringList listed = files(help::GuideContents(folder));
        listed.sort();
        QCOMPARE(listed, onDisk);
        static const QRegularExpression link(QStringLiteral("href=\"([^\"#]*)"));
        for (const QString &file : onDisk) {
            QFile f(folder + file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(f.readAll());
            QVERIFY2(html.contains(QStringLiteral("<title>")), qPrintable(file));
            for (auto it = link.globalMatch(html); it.hasNext();) {
                const QString target = it.next().captured(1);
                QVERIFY2(target.isEmpty() || onDisk.contains(target), qPrintable(file + QStringLiteral(" -> ") + target));
            }
        }
        for (const char *form : {"TKeldorMain", "TPreBizonylatDlg", "TBizonylat_A_Dlg", "TBizonylat_C_Dlg", "TBizonylatItemDlg",
                                 "TBizonylat_N1_Dlg", "TBizonylatFM", "TListFilterDialog", "TAFAElszamolForm", "TEvzarasForm",
                                 "TImportDlg", "TExclusiveServiceDlg", "TCegAdatDlg", "TRegisterListForm", "TSettingsDialog"})
            QVERIFY2(onDisk.contains(help::PageOfForm({QString::fromLatin1(form)})), form);
    }

    // The window: the contents listed, a search narrowing the list, Enter opening the found
    // page, a link followed and Alt+Left going back.
    void windowSearchesAndGoesBack()
    {
        THelpWindow w(Fixture, QStringLiteral("index.html"));
        QVERIFY(showActive(w));
        QCOMPARE(w.PageList->count(), 3);
        QCOMPARE(w.currentPage(), QStringLiteral("index.html"));
        w.SearchView->setFocus();
        QTest::keyClicks(w.SearchView, QStringLiteral("bevall"));
        QTest::keyClick(w.SearchView, Qt::Key_Return);
        QCOMPARE(w.PageList->count(), 1);
        QVERIFY(w.PageList->hasFocus());
        QTest::keyClick(w.PageList, Qt::Key_Return);
        QCOMPARE(w.currentPage(), QStringLiteral("a.html"));
        QVERIFY(w.BTN_Back->isEnabled());
        QTest::keyClick(w.Browser, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(w.currentPage(), QStringLiteral("index.html"));
        w.showPage(QStringLiteral("b.html"));
        QCOMPARE(w.currentPage(), QStringLiteral("b.html"));
        QTest::keyClick(w.Browser, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
    }

    // F1 in the invoice dialog, reached from the menu's "Könyvelés", opens the guide at the
    // invoice page; F1 in the main window at the contents.
    void f1OpensThePageOfTheForm()
    {
        CompanyFixture f;
        QVERIFY2(f.ready(), qPrintable(f.error));
        TKeldorMain w(quietWindow());
        QVERIFY(showActive(w));
        QVERIFY(w.runStartup());

        auto contents = answerModal<THelpWindow>([](THelpWindow *help) {
            QCOMPARE(help->currentPage(), QStringLiteral("index.html"));
            QVERIFY(help->Browser->toPlainText().contains(QStringLiteral("Fejezetek")));
            help->reject();
        });
        QTest::keyClick(&w, Qt::Key_F1);
        QVERIFY(contents.seen());

        auto prompt = answerModal<TPreBizonylatDlg>([](TPreBizonylatDlg *dlg) {
            QVERIFY(settle(dlg));
            dlg->EvView->SetAsInteger(2004);
            dlg->NaploJelView->setText(QStringLiteral("V"));
            QTest::keyClick(dlg->NaploJelView, Qt::Key_PageDown);
        });
        bool helpShown = false;
        auto entry = answerModal<TBizonylat_A_Dlg>([&helpShown](TBizonylat_A_Dlg *dlg) {
            QVERIFY(settle(dlg));
            auto help = answerModal<THelpWindow>([](THelpWindow *window) {
                QCOMPARE(window->currentPage(), QStringLiteral("szamla.html"));
                QCOMPARE(window->windowTitle(), QStringLiteral("  [  Mirovan súgó  ]  "));
                QVERIFY(window->Browser->toPlainText().contains(QStringLiteral("Vevő- és szállítói számla")));
                window->reject();
            });
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
            helpShown = help.seen();
            QVERIFY(dlg->isVisible());   // the form stays where it was
            dlg->reject();
        });
        w.menuItem(QStringLiteral("KLS_Konyveles"))->trigger();
        QVERIFY(prompt.seen());
        QVERIFY(entry.seen());
        QVERIFY(helpShown);
    }

    // "Új áfabevallás dokumentáció" opens the shipped VAT-return document read-only.
    void vatReturnDocumentOpensReadOnly()
    {
        CompanyFixture f;
        QVERIFY2(f.ready(), qPrintable(f.error));
        QVERIFY(QFile::exists(f.root.filePath(QStringLiteral("Valtozasok/MirovanEU.rtf"))));
        TKeldorMain w(quietWindow());
        QVERIFY(w.runStartup());
        QAction *item = w.menuItem(QStringLiteral("jfabevallsdokumentci1"));
        QVERIFY(item && item->isEnabled());
        auto editor = answerModal<TEditorForm>([](TEditorForm *form) {
            QTextEdit *text = form->Editor;
            QVERIFY(!form->IsEditable());
            QVERIFY(text->isReadOnly());
            QVERIFY(text->toPlainText().contains(QStringLiteral("Áfa-kimutatás és áfabevallás")));
            form->close();
        });
        item->trigger();
        QVERIFY(editor.seen());
    }
};

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
