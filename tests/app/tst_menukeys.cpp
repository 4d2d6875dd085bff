// The main menu from the keyboard: the start-up opens the first menu; once it is closed, F10
// opens the first menu again and the arrows walk to every other one, and Alt with a title's
// first letter opens that menu; with no form opened yet, after a form was opened and closed,
// and while the message-log window (the work area's window) has the focus. Also run under a
// window manager (see CMakeLists.txt), where the focus after a dialog is the desktop's.
#include "app/keldormain.h"
#include "app/cegadatdlg.h"
#include "companyfixture.h"
#include "modaldialog.h"
#include "shell/ui/ddemessageview.h"
#include "shell/ui/guiapplication.h"
#include "showactive.h"

#include <QLocalSocket>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <QtTest>

namespace {

// The top menus in menu-bar order, with the letter that opens each with Alt.
const QList<QPair<QString, Qt::Key>> TopMenus = {
    {"KLM_Bizonylatok", Qt::Key_B},       {"KLM_Kimutatasok", Qt::Key_K}, {"KLM_CegTorzsAdatok", Qt::Key_C},
    {"KLM_ProgramTorzsAdatok", Qt::Key_P}, {"KLM_Technika", Qt::Key_T},    {"KLM_Informaciok", Qt::Key_I},
    {"KLM_Sugo", Qt::Key_S}};

// Where a key typed now goes: the open menu, else the widget with the focus.
QWidget *keyTarget(QWidget *window)
{
    if (QWidget *popup = QApplication::activePopupWidget()) return popup;
    if (QWidget *focus = QApplication::focusWidget()) return focus;
    return window;
}

void press(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(keyTarget(window), key, modifiers);
}

QString openMenu()
{
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    return menu ? menu->objectName() : QString();
}

// Esc until no menu is open and the menu bar has let go of the keys.
void closeMenus(TKeldorMain &w)
{
    for (int i = 0; i < 3 && QApplication::activePopupWidget(); ++i) press(&w, Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    if (w.menuBar()->hasFocus()) press(&w, Qt::Key_Escape);
}

} // namespace

class TestMenuKeys : public QObject {
    Q_OBJECT

    // Every top menu by F10 and the arrows, then by its Alt accelerator.
    void everyMenuByKeys(TKeldorMain &w, const QString &when)
    {
        for (int i = 0; i < TopMenus.size(); ++i) {
            closeMenus(w);
            press(&w, Qt::Key_F10);
            QTRY_COMPARE(openMenu(), TopMenus[0].first);
            // Right walks the menu bar; on an item that opens a submenu it opens that first, and
            // the next Right goes on to the following menu.
            QStringList passed{openMenu()};
            for (int step = 0; step < 2 * TopMenus.size() && openMenu() != TopMenus[i].first; ++step) {
                press(&w, Qt::Key_Right);
                if (!openMenu().startsWith(QStringLiteral("KLS_"))) passed << openMenu();
            }
            QVERIFY2(openMenu() == TopMenus[i].first, qPrintable(when + QStringLiteral(": F10 to ") + TopMenus[i].first));
            for (int k = 0; k <= i; ++k) QCOMPARE(passed.value(k), TopMenus[k].first);
        }
        for (const auto &[name, letter] : TopMenus) {
            closeMenus(w);
            press(&w, letter, Qt::AltModifier);
            QTRY_VERIFY2(openMenu() == name, qPrintable(when + QStringLiteral(": Alt to ") + name));
        }
        closeMenus(w);
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Each title's accelerator is its first letter, and no two titles share one.
    void titlesCarryTheirFirstLetter()
    {
        CompanyFixture f;
        TKeldorMain::Options options;
        options.startupOnShow = false;
        options.serveMacros = false;
        TKeldorMain w(options);
        const QList<QAction *> titles = w.menuBar()->actions();
        QCOMPARE(titles.size(), TopMenus.size());
        for (int i = 0; i < titles.size(); ++i) {
            QCOMPARE(titles[i]->menu()->objectName(), TopMenus[i].first);
            QCOMPARE(QKeySequence::mnemonic(titles[i]->text()), QKeySequence(Qt::ALT | TopMenus[i].second));
        }
    }

    void menusByKeys()
    {
        CompanyFixture f;
        QVERIFY2(f.ready(), qPrintable(f.error));
        TKeldorMain::Options options;
        options.startupOnShow = false;
        options.serveMacros = true;
        options.macroServerName = f.root.filePath(QStringLiteral("macros.sock"));
        TKeldorMain w(options);
        QVERIFY(showActive(w));
        QVERIFY(w.runStartup());

        // The start-up opens the first menu by itself; Esc closes it.
        QTRY_COMPARE(openMenu(), TopMenus[0].first);
        closeMenus(w);
        everyMenuByKeys(w, QStringLiteral("no form yet"));
        if (QTest::currentTestFailed()) return;

        // A form opened from the menu by keys (Alt+C, Enter: "Cégadatok") and left with Esc.
        auto form = answerModal<TCegAdatDlg>([](TCegAdatDlg *dlg) {
            QVERIFY(settle(dlg));
            dlg->reject();
        });
        press(&w, Qt::Key_C, Qt::AltModifier);
        QTRY_COMPARE(openMenu(), QStringLiteral("KLM_CegTorzsAdatok"));
        press(&w, Qt::Key_Return);
        QTRY_VERIFY(form.seen());
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QTRY_COMPARE(QApplication::activeWindow(), &w);
        everyMenuByKeys(w, QStringLiteral("after a form"));
        if (QTest::currentTestFailed()) return;

        // The message-log window, the work area's only window, with the focus.
        QLocalSocket client;
        client.connectToServer(options.macroServerName);
        QVERIFY(client.waitForConnected(5000));
        client.write("osterlin\n");
        QVERIFY(client.waitForBytesWritten(5000));
        QTRY_VERIFY(w.macroLogView());
        auto *frame = qobject_cast<QMdiSubWindow *>(w.macroLogView()->parentWidget());
        QVERIFY(frame);
        frame->showNormal();
        w.MdiArea->setActiveSubWindow(frame);
        w.macroLogView()->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(w.macroLogView()->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == w.macroLogView());
        everyMenuByKeys(w, QStringLiteral("log window"));
    }
};

int main(int argc, char **argv)
{
    GuiApplication app(argc, argv);
    TestMenuKeys test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_menukeys.moc"
