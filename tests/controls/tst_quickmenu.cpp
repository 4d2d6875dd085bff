// Quick menu buttons, the link editor's rules and the integer list.
#include "controls/integerlist.h"
#include "controls/linkcontroldlg.h"
#include "controls/quickmenu.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "modaldialog.h"

#include <functional>

class TestQuickMenu : public QObject {
    Q_OBJECT

private:
    // A main window with the menu
    //   Egy: Lista, Alma, Sub( Lista, Körte )
    //   Kettő: Hosszú, Tizenegy items "P1".."P11"
    struct Fixture {
        QMainWindow window;
        QMenu *egy, *ketto, *sub;
        QAction *lista1, *alma, *lista2, *korte;
        QList<QAction *> numbered;
        TQuickMenu *qm;
        Fixture()
        {
            egy = window.menuBar()->addMenu(QStringLiteral("Egy"));
            lista1 = egy->addAction(QStringLiteral("Lista"));
            alma = egy->addAction(QStringLiteral("Alma"));
            egy->addSeparator();
            sub = egy->addMenu(QStringLiteral("Al"));
            lista2 = sub->addAction(QStringLiteral("Lista"));
            korte = sub->addAction(QStringLiteral("Körte"));
            ketto = window.menuBar()->addMenu(QStringLiteral("Kettő"));
            for (int i = 1; i <= 11; ++i) numbered.append(ketto->addAction(QStringLiteral("P%1").arg(i)));
            qm = new TQuickMenu(&window);
            qm->setMainMenu(window.menuBar());
            qm->setMaxLinks(10);
            qm->resize(150, 400);
            window.setCentralWidget(qm);
        }
    };

private slots:
    void integerList_data();
    void integerList();
    void integerListAddListToItself();
    void linksByCaptionTakeTheFirstItem();
    void acceleratorMarksAreNoPartOfTheCaption();
    void linksStopAtMaxLinks();
    void buttonsArePlacedAndRunTheirItem();
    void longCaptionIsShortened_data();
    void longCaptionIsShortened();
    void editorRules();
    void editorEnterOpensSubmenu();
    void customizeSavesOrKeeps_data();
    void customizeSavesOrKeeps();
};

// Operations on a list holding 5, 7, 5: "i:<index>" GetItem, "d:<index>" Delete then the items,
// "s:<index>" SetItem(index, 9) then the items, "c" Clear then the count.
void TestQuickMenu::integerList_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("result");
    QTest::newRow("indexOf finds the first") << "f:5" << "0";
    QTest::newRow("indexOf absent") << "f:6" << "-1";
    QTest::newRow("delete moves later items down") << "d:0" << "7,5";
    QTest::newRow("delete last") << "d:2" << "5,7";
    QTest::newRow("get past end") << "i:3" << "Érvénytelen index";
    QTest::newRow("get negative") << "i:-1" << "Érvénytelen index";
    QTest::newRow("set") << "s:1" << "5,9,5";
    QTest::newRow("set past end") << "s:3" << "Érvénytelen index";
    QTest::newRow("delete past end") << "d:3" << "Érvénytelen index";
    QTest::newRow("clear") << "c" << "";
}

void TestQuickMenu::integerList()
{
    QFETCH(QString, op);
    QFETCH(QString, result);
    TIntegerList list;
    QCOMPARE(list.Add(5), 0);
    QCOMPARE(list.Add(7), 1);
    QCOMPARE(list.Add(5), 2);
    auto itemsText = [&list] {
        QStringList parts;
        for (int i = 0; i < list.Count(); ++i) parts << QString::number(list.GetItem(i));
        return parts.join(u',');
    };
    const QChar kind = op.at(0);
    const int arg = op.size() > 2 ? op.mid(2).toInt() : 0;
    QString got;
    try {
        if (kind == u'f') got = QString::number(list.IndexOf(arg));
        else if (kind == u'i') got = QString::number(list.GetItem(arg));
        else if (kind == u'd') { list.Delete(arg); got = itemsText(); }
        else if (kind == u's') { list.SetItem(arg, 9); got = itemsText(); }
        else { list.Clear(); got = itemsText(); }
    } catch (const IntegerListIndexError &e) {
        got = QString::fromUtf8(e.what());
        QCOMPARE(itemsText(), QStringLiteral("5,7,5")); // a refused operation changes nothing
    }
    QCOMPARE(got, result);
}

void TestQuickMenu::integerListAddListToItself()
{
    TIntegerListComponent owner;
    owner.list().Add(1);
    owner.list().Add(2);
    owner.list().AddList(owner.list());
    QCOMPARE(owner.list().items(), (QList<int>{1, 2, 1, 2}));
}

void TestQuickMenu::linksByCaptionTakeTheFirstItem()
{
    Fixture f;
    f.qm->AddLinksByCaption({QStringLiteral("Körte"), QStringLiteral("Nincs ilyen"), QStringLiteral("Lista"),
                             QStringLiteral("-"), QString()});
    QCOMPARE(f.qm->linkedItems(), (QList<QAction *>{f.korte, f.lista1}));
    QCOMPARE(f.qm->captions(), (QStringList{QStringLiteral("Körte"), QStringLiteral("Lista")}));
}

// An item whose caption marks an accelerator letter is linked, kept and shown by its caption
// without the mark; "&&" is one "&".
void TestQuickMenu::acceleratorMarksAreNoPartOfTheCaption()
{
    Fixture f;
    f.alma->setText(QStringLiteral("&Alma"));
    f.korte->setText(QStringLiteral("Körte && alma"));
    f.qm->AddLinksByCaption({QStringLiteral("Alma"), QStringLiteral("Körte & alma")});
    QCOMPARE(f.qm->linkedItems(), (QList<QAction *>{f.alma, f.korte}));
    QCOMPARE(f.qm->captions(), (QStringList{QStringLiteral("Alma"), QStringLiteral("Körte & alma")}));
    QCOMPARE(f.qm->buttons().first()->toolTip(), QStringLiteral("Alma"));
}

void TestQuickMenu::linksStopAtMaxLinks()
{
    Fixture f;
    for (QAction *a : f.numbered) f.qm->AddLink(a);
    QCOMPARE(f.qm->captions().size(), 10);
    QCOMPARE(f.qm->captions().last(), QStringLiteral("P10"));
    f.qm->ClearLinks();
    QVERIFY(f.qm->captions().isEmpty());
    QVERIFY(f.qm->findChildren<QToolButton *>().isEmpty());
}

void TestQuickMenu::buttonsArePlacedAndRunTheirItem()
{
    Fixture f;
    f.window.show();
    f.qm->AddLinksByCaption({QStringLiteral("Alma"), QStringLiteral("Körte")});
    const QList<QToolButton *> b = f.qm->buttons();
    QCOMPARE(b.size(), 2);
    QCOMPARE(b[1]->objectName(), QStringLiteral("QuickButton2"));
    QCOMPARE(b[1]->geometry(), QRect(2, 24, f.qm->contentsRect().width() - 4, 20));
    QSignalSpy spy(f.korte, &QAction::triggered);
    QTest::mouseClick(b[1], Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
}

void TestQuickMenu::longCaptionIsShortened_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("shown");
    // One pixel per character: room is width - 4.
    QTest::newRow("fits") << "Cégadatok" << 13 + 20 << "Cégadatok";
    QTest::newRow("exactly fits") << "abcdefghijklmnopqrstuvwxyz" << 30 << "abcdefghijklmnopqrstuvwxyz";
    QTest::newRow("too long") << "abcdefghijklmnopqrstuvwxyz" << 29 << "abcdefghijklmnopqrstuv...";
    QTest::newRow("narrow button keeps text") << "abcdefghijklmnopqrstuvwxyz" << 20 << "abcdefghijklmnopqrstuvwxyz";
}

void TestQuickMenu::longCaptionIsShortened()
{
    QFETCH(QString, caption);
    QFETCH(int, width);
    QFETCH(QString, shown);
    QCOMPARE(FitCaption(caption, width, [](const QString &s) { return int(s.size()); }), shown);

    // The same rule on a real narrow panel.
    Fixture f;
    f.qm->resize(60, 100);
    f.qm->AddLink(f.ketto->addAction(QStringLiteral("Egy nagyon hosszú menüpont felirata")));
    const QString text = f.qm->buttons().first()->text();
    QVERIFY(text.endsWith(QStringLiteral("...")));
    QVERIFY(QStringLiteral("Egy nagyon hosszú menüpont felirata").startsWith(text.chopped(3)));
}

void TestQuickMenu::editorRules()
{
    Fixture f;
    TLinkControlDlg dlg(2, f.window.menuBar(), {f.alma}, nullptr);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QTreeWidget *tree = dlg.menuTree();
    QCOMPARE(tree->topLevelItemCount(), 2);
    QTreeWidgetItem *egy = tree->topLevelItem(0);
    QCOMPARE(egy->childCount(), 3); // separator left out

    // A submenu is not a command.
    tree->setFocus();
    tree->setCurrentItem(egy->child(2));
    QTest::keyClick(tree, Qt::Key_Insert);
    QCOMPARE(dlg.linkTexts(), QStringList{QStringLiteral("Alma")});
    // A command of the same text as an entry is refused.
    tree->setCurrentItem(egy->child(1));
    QTest::keyClick(tree, Qt::Key_Insert);
    QCOMPARE(dlg.linkTexts(), QStringList{QStringLiteral("Alma")});
    tree->setCurrentItem(egy->child(2)->child(1));
    QTest::keyClick(tree, Qt::Key_Insert);
    QCOMPARE(dlg.linkTexts(), (QStringList{QStringLiteral("Alma"), QStringLiteral("Körte")}));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(tree));
    // Full: a third is refused.
    tree->setCurrentItem(egy->child(0));
    QTest::keyClick(tree, Qt::Key_Insert);
    QCOMPARE(dlg.links().count(), 2);

    // Reorder and remove in the quick list.
    QListWidget *list = dlg.linkList();
    list->setFocus();
    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(dlg.linkTexts(), (QStringList{QStringLiteral("Körte"), QStringLiteral("Alma")}));
    QCOMPARE(list->currentRow(), 0);
    QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier); // at the top: nothing
    QCOMPARE(dlg.linkTexts(), (QStringList{QStringLiteral("Körte"), QStringLiteral("Alma")}));
    QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(dlg.linkTexts(), (QStringList{QStringLiteral("Alma"), QStringLiteral("Körte")}));
    QCOMPARE(list->currentRow(), 1);
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(dlg.linkTexts(), QStringList{QStringLiteral("Alma")});
    QCOMPARE(dlg.links().entries().first().item, f.alma);
}

void TestQuickMenu::editorEnterOpensSubmenu()
{
    Fixture f;
    TLinkControlDlg dlg(10, f.window.menuBar(), {}, nullptr);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QTreeWidget *tree = dlg.menuTree();
    tree->setFocus();
    QTreeWidgetItem *egy = tree->topLevelItem(0);
    tree->setCurrentItem(egy);
    QVERIFY(!egy->isExpanded());
    QTest::keyClick(tree, Qt::Key_Return);
    QVERIFY(egy->isExpanded());
    QTest::keyClick(tree, Qt::Key_Space);
    QVERIFY(!egy->isExpanded());
}

void TestQuickMenu::customizeSavesOrKeeps_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("PgDn saves") << int(Qt::Key_PageDown) << QStringList{QStringLiteral("Alma"), QStringLiteral("Lista")};
    QTest::newRow("Esc keeps") << int(Qt::Key_Escape) << QStringList{QStringLiteral("Alma")};
}

void TestQuickMenu::customizeSavesOrKeeps()
{
    QFETCH(int, key);
    QFETCH(QStringList, captions);
    Fixture f;
    f.window.show();
    f.qm->AddLink(f.alma);
    // The second "Lista" is chosen in the editor; saving relinks by caption, so the first wins.
    const ModalAnswer answer = answerModal<TLinkControlDlg>([key](TLinkControlDlg *dlg) {
        QTreeWidget *tree = dlg->menuTree();
        tree->setCurrentItem(tree->topLevelItem(0)->child(2)->child(0));
        QTest::keyClick(tree, Qt::Key_Insert);
        QTest::keyClick(dlg, Qt::Key(key));
    });
    QCOMPARE(f.qm->Customize(), key == Qt::Key_PageDown);
    QCOMPARE(f.qm->captions(), captions);
    if (captions.size() == 2) QCOMPARE(f.qm->linkedItems().at(1), f.lista1);
}

QTEST_MAIN(TestQuickMenu)
#include "tst_quickmenu.moc"
