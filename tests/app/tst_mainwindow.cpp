// The main window's start-up (login, remembered company, the Dat001 fall-back, the end when
// nothing opens), its cash-desk button and what's-new panel, the quick menu kept in the
// settings, and the report of an exception that escapes an event handler.
#include "app/keldormain.h"
#include "quietwindow.h"
#include "cashvoucher.h"
#include "app/launchers.h"
#include "app/mainwindowlogic.h"
#include "controls/quickmenu.h"
#include "data/cegadatok.h"
#include "data/dgear.h"
#include "platform/inifile.h"
#include "platform/scriptedinteraction.h"
#include "shell/appcontext.h"
#include "shell/ui/ddemessageview.h"
#include "shell/ui/guiapplication.h"
#include "shell/settings.h"
#include "companyfixture.h"
#include "modaldialog.h"

#include <QDialog>
#include <QLabel>
#include <QLocalSocket>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

#include <stdexcept>

// Starts the real main window on throw-away data folders and checks what it opens, shows, logs and
// writes back. Most window tests build the same stack: a data root, an AppContextScope pointing at
// it, a ScriptedInteraction that collects message boxes instead of showing them, then the window,
// on which runStartup() is called. Locals die in reverse order, so the window goes before the
// context and folder it works on. Whatever start-up reads, such as company folders, settings and
// plug-ins, must be in place before the step that reads it.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    // Qt's test mode moves the standard writable locations aside, so a run leaves the user's own
    // settings and data alone.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void startupOpensACompany_data();
    void startupOpensACompany();
    void cashDeskButton_data();
    void cashDeskButton();
    void whatsNewPanel_data();
    void whatsNewPanel();
    void changeLogMarksTheVersionSeen();
    void quickMenuFollowsTheSettings();
    void escapedExceptionIsReported();
    void refusedPluginIsLogged();
    void maintenanceUtilityNeedsRightsAndKeepsTheCompany_data();
    void maintenanceUtilityNeedsRightsAndKeepsTheCompany();
    void rememberedFolderName_data();
    void rememberedFolderName();
    void startWithoutCompanyEndsWithAStatus_data();
    void startWithoutCompanyEndsWithAStatus();
    void macroLogWindowShowsTheConversation();
};

// An empty folder means that no company opens and start-up fails. The details are the last lines
// of the expected messages, in the order the folders were tried.
void TestMainWindow::startupOpensACompany_data()
{
    QTest::addColumn<int>("utolso");
    QTest::addColumn<bool>("makeDat012");
    QTest::addColumn<bool>("removeDat001");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("details");
    QTest::newRow("remembered company") << 12 << true << false << "Dat012/" << QStringList{};
    QTest::newRow("no remembered company") << 0 << false << false << "Dat001/" << QStringList{};
    QTest::newRow("remembered one missing") << 12 << false << false << "Dat001/" << QStringList{"(ROOT/Dat012/)"};
    // Both the remembered folder and the fall-back are missing, so each is reported once, Dat012
    // first.
    QTest::newRow("nothing opens") << 12 << false << true << QString() << QStringList{"(ROOT/Dat012/)", "(ROOT/Dat001/)"};
}

// The outcome is checked three ways: the result of runStartup(), the messages collected on the
// way, and the state left in the data layer, the settings and the status bar.
void TestMainWindow::startupOpensACompany()
{
    QFETCH(int, utolso);
    QFETCH(bool, makeDat012);
    QFETCH(bool, removeDat001);
    QFETCH(QString, folder);
    QFETCH(QStringList, details);

    TestDataRoot root;
    AppContextScope scope(root.path());
    mv::ScriptedInteraction seam;
    if (makeDat012) QVERIFY(CreateCompanyFromTemplate(QStringLiteral("Dat012/")));
    if (removeDat001) QVERIFY(QDir(root.filePath(QStringLiteral("Dat001"))).removeRecursively());
    SetupData().Utolso = utolso;

    TKeldorMain w(quietWindow());
    w.show();
    const bool started = w.runStartup();
    QCOMPARE(started, !folder.isEmpty());

    QStringList shown;
    for (const mv::MessageRequest &m : seam.messages) {
        QCOMPARE(m.number, 9991);
        // Only the last line of a message names the folder. The temporary root differs on each
        // run, so it is replaced: root.path() ends with a slash, and "(<root>Dat012/)" becomes
        // "(ROOT/Dat012/)".
        shown << m.text.section(u'\n', -1).replace(root.path(), QStringLiteral("ROOT/"));
    }
    QCOMPARE(shown, details);
    if (folder.isEmpty()) {
        QVERIFY(!w.isVisible());   // the program ends
        QVERIFY(!DGear()->isOpen());
        return;
    }
    QCOMPARE(DGear()->DataFolder(), folder);
    // The number is cut from the folder name: "Dat012/" gives "012", then 12. In the row where
    // Dat012 is missing, the remembered 12 must have become 1, the company that really opened.
    QCOMPARE(SetupData().Utolso, folder.mid(3, 3).toInt());
    QVERIFY(w.StatusCompany->text().endsWith(QStringLiteral("    ( ") + folder + QStringLiteral(" )")));
    QCOMPARE(w.StatusVersion->text(), QStringLiteral("Verzió: ") + mainwindow::VersionText());
    QVERIFY(!w.StatusUser->text().isEmpty());
}

// The "(modul)" caption needs both the program file and MODULOS=1; each other row lacks one of the
// two.
void TestMainWindow::cashDeskButton_data()
{
    QTest::addColumn<bool>("programPresent");
    QTest::addColumn<QByteArray>("cegekCfg");
    QTest::addColumn<QString>("caption");
    QTest::newRow("module") << true << QByteArray("[PROGRAM]\nMODULOS=1\n") << "Pénztár (modul)";
    QTest::newRow("module setting, no program") << false << QByteArray("[PROGRAM]\nMODULOS=1\n") << "Pénztár";
    QTest::newRow("not a module") << true << QByteArray("[PROGRAM]\nMODULOS=0\n") << "Pénztár";
    QTest::newRow("no setting") << true << QByteArray() << "Pénztár";
}

void TestMainWindow::cashDeskButton()
{
    QFETCH(bool, programPresent);
    QFETCH(QByteArray, cegekCfg);
    QFETCH(QString, caption);
    TestDataRoot root;
    AppContextScope scope(root.path());
    mv::ScriptedInteraction seam;
    if (programPresent) QVERIFY(writeTestFile(root.filePath(mainwindow::CashDeskProgram), "#!/bin/sh\n"));
    // Empty content writes no file at all, so "no setting" tests a missing settings file rather
    // than an empty one.
    if (!cegekCfg.isEmpty()) QVERIFY(writeTestFile(root.filePath(mainwindow::CashDeskSettingsFile), cegekCfg));
    TKeldorMain w(quietWindow());
    QVERIFY(w.runStartup());
    QCOMPARE(w.BTN_Ext_Penztar->text(), caption);
    // The caption and the context flag must agree, since the flag is compared with the ending of
    // the expected caption.
    QCOMPARE(appContext().cashDeskIsModule, caption.endsWith(QStringLiteral("(modul)")));
}

void TestMainWindow::whatsNewPanel_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("visible");
    // The version is asked of the program, so the "this version seen" row stays right when the
    // version number changes.
    const QByteArray current = mainwindow::VersionText().toUtf8();
    QTest::newRow("never seen") << QByteArray() << true;
    QTest::newRow("older version seen") << QByteArray("[PROGRAM]\nVALTOZASOKVER=v1.9.5.\n") << true;
    QTest::newRow("this version seen") << "[PROGRAM]\nVALTOZASOKVER=" + current + "\n" << false;
    // The older version alone would show the panel; VALTOZASOKTILTAS=1 overrides that.
    QTest::newRow("older seen, panel off") << QByteArray("[PROGRAM]\nVALTOZASOKVER=v1.9.5.\nVALTOZASOKTILTAS=1\n") << false;
}

void TestMainWindow::whatsNewPanel()
{
    QFETCH(QByteArray, settings);
    QFETCH(bool, visible);
    TestDataRoot root;
    AppContextScope scope(root.path());
    mv::ScriptedInteraction seam;
    // Any settings file already at this path would spoil the "never seen" row, which needs none.
    // The path is asked for after the scope is set up.
    QFile::remove(SettingsFilePath());
    if (!settings.isEmpty()) QVERIFY(writeTestFile(SettingsFilePath(), settings));
    TKeldorMain w(quietWindow());
    // A child widget counts as visible only when its window is shown too, so without this the
    // panel check below would fail in the rows that expect it.
    w.show();
    QVERIFY(w.runStartup());
    QCOMPARE(w.ValtozasokPanel->isVisible(), visible);
    QCOMPARE(w.BTN_Valtozasok->isEnabled(), visible);
}

void TestMainWindow::changeLogMarksTheVersionSeen()
{
    TestDataRoot root;
    AppContextScope scope(root.path());
    mv::ScriptedInteraction seam;
    // The old version and the ban must both change, while Utolso, in another section, must still
    // be there after the rewrite.
    QVERIFY(writeTestFile(SettingsFilePath(), "[Alap]\nUtolso=1\n[PROGRAM]\nVALTOZASOKVER=v1.0.0.\nVALTOZASOKTILTAS=1\n"));
    TKeldorMain w(quietWindow());
    w.show();
    QVERIFY(w.runStartup());
    {
        // The dialog is modal and holds up trigger() until it closes, so the answer has to be
        // armed first.
        const ModalAnswer closed = rejectModal();
        w.menuItem(QStringLiteral("KLS_Valtozasok"))->trigger();
    }
    QVERIFY(!w.ValtozasokPanel->isVisible());
    // A fresh reader takes the values from disk, which proves they were saved and not just kept in
    // memory.
    IniFile cfg(SettingsFilePath());
    QCOMPARE(cfg.readString(QStringLiteral("PROGRAM"), QStringLiteral("VALTOZASOKVER")), mainwindow::VersionText());
    QCOMPARE(cfg.readString(QStringLiteral("PROGRAM"), QStringLiteral("VALTOZASOKTILTAS")), QStringLiteral("0"));
    QCOMPARE(cfg.readString(QStringLiteral("Alap"), QStringLiteral("Utolso")), QStringLiteral("1"));
}

void TestMainWindow::quickMenuFollowsTheSettings()
{
    TestDataRoot root;
    AppContextScope scope(root.path());
    mv::ScriptedInteraction seam;
    // Four slots, of which one names no menu item and one is empty. Both are skipped, so the quick
    // menu shows two captions in their stored order.
    SetupData().QM = {QStringLiteral("Cégadatok"), QStringLiteral("Nincs ilyen menüpont"), QString(),
                      QStringLiteral("Környezet")};
    TKeldorMain w(quietWindow());
    w.show();
    QVERIFY(w.runStartup());
    QCOMPARE(w.QM->captions(), (QStringList{QStringLiteral("Cégadatok"), QStringLiteral("Környezet")}));
    // The link is the main menu's own action, not a copy with the same caption.
    QCOMPARE(w.QM->linkedItems().first(), w.menuItem(QStringLiteral("KLS_CegAdatok")));

    // Customising (even when left with Esc) writes the links back, gaps closed.
    {
        const ModalAnswer closed = rejectModal();
        w.QM_TestreszabClick();
    }
    QCOMPARE(SetupData().QM[0], QStringLiteral("Cégadatok"));
    // "Környezet" moves up from slot 3 to slot 1, and the two slots after it are cleared.
    QCOMPARE(SetupData().QM[1], QStringLiteral("Környezet"));
    QVERIFY(SetupData().QM[2].isEmpty() && SetupData().QM[3].isEmpty());
}

void TestMainWindow::escapedExceptionIsReported()
{
    // Start-up is never run here, so the root is made without its runtime data.
    TestDataRoot root(false);
    AppContextScope scope(root.path());
    mv::ScriptedInteraction seam;
    TKeldorMain w(quietWindow());
    auto *button = new QPushButton(QStringLiteral("Hiba"), &w);
    button->setObjectName(QStringLiteral("BTN_Hibas"));
    // The exception leaves the slot and passes through Qt's event delivery; it is caught only
    // because main() below creates a GuiApplication.
    QObject::connect(button, &QPushButton::clicked, [] { throw std::runtime_error("Nem várt hiba"); });
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(button, Qt::LeftButton);

    QCOMPARE(seam.messages.size(), 1);
    // The report names the sender's class and object name, then the exception's text after "~~".
    QCOMPARE(seam.messages.first().text, QStringLiteral("QPushButton | BTN_Hibas ~~ Nem várt hiba"));
    QCOMPARE(seam.messages.first().icon, mv::MsgIcon::Error);
    QVERIFY(w.isVisible());   // the program goes on
    QCOMPARE(mainwindow::ExceptionNote(seam.messages.first().text),
             QStringLiteral("Exception : QPushButton | BTN_Hibas ~~ Nem várt hiba"));
    // The prefix "Exception : " has 12 characters, so 300 more would make 312; the note is cut to
    // 255.
    QCOMPARE(mainwindow::ExceptionNote(QString(300, u'x')).size(), 255);
    // An object without a name is reported by its class alone, with no "|" part. The window is its
    // parent and deletes it.
    QCOMPARE(mainwindow::ExceptionReportText(new QObject(&w), QStringLiteral("m")), QStringLiteral("QObject ~~ m"));
}

// Neither row puts the utility in place, so message 9905 in the first row also shows that rights
// are checked before the file is looked for.
void TestMainWindow::maintenanceUtilityNeedsRightsAndKeepsTheCompany_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("message");
    QTest::newRow("limited rights") << 1 << 9905;
    QTest::newRow("utility missing") << 3 << 9701;
}

void TestMainWindow::maintenanceUtilityNeedsRightsAndKeepsTheCompany()
{
    QFETCH(int, level);
    QFETCH(int, message);
    CompanyFixture f;
    QVERIFY(f.open());
    UserRightsLevel() = level;
    QWidget mainWindow;
    // Both refusals must come before the company is closed; otherwise the user would be left in a
    // running program with no data open.
    QVERIFY(!StartMaintenanceUtility(3, &mainWindow));
    QCOMPARE(f.seam.messageNumbers(), QList<int>{message});
    // The program goes on with its company open.
    QVERIFY(f.gear.isOpen());
    QCOMPARE(f.gear.DataFolder(), QStringLiteral("Dat001/"));
}

void TestMainWindow::rememberedFolderName_data()
{
    QTest::addColumn<int>("utolso");
    QTest::addColumn<QString>("folder");
    QTest::newRow("5") << 5 << "Dat005/";
    QTest::newRow("12") << 12 << "Dat012/";
    QTest::newRow("999") << 999 << "Dat999/";
    // Short numbers are padded with zeros to three digits, and longer ones lose their leading
    // digits: 1234 gives "234".
    QTest::newRow("1234 keeps the last three digits") << 1234 << "Dat234/";
}

void TestMainWindow::rememberedFolderName()
{
    QFETCH(int, utolso);
    QFETCH(QString, folder);
    QCOMPARE(mainwindow::RememberedCompanyFolder(utolso), folder);
}

void TestMainWindow::startWithoutCompanyEndsWithAStatus_data()
{
    QTest::addColumn<bool>("withRuntimeData");
    QTest::newRow("empty folder") << false;
    QTest::newRow("Dat001 deleted") << true;
}

// The program as main() runs it, on a data root without a company: it says which folder it
// missed, where, and ends with a status that is not success.
void TestMainWindow::startWithoutCompanyEndsWithAStatus()
{
    QFETCH(bool, withRuntimeData);
    TestDataRoot root(withRuntimeData);
    if (withRuntimeData) QVERIFY(QDir(root.filePath(QStringLiteral("Dat001"))).removeRecursively());
    AppContextScope scope(root.path());
    mv::ScriptedInteraction seam;
    // With 0 no remembered folder is tried, so the only message is the one about Dat001.
    SetupData().Utolso = 0;
    TKeldorMain::Options options = quietWindow();
    // This test does not call runStartup() itself; the option leaves start-up to the window once
    // RunMainWindow() shows it.
    options.startupOnShow = true;
    TKeldorMain w(options);
    // A start-up that never ends the loop fails the test instead of hanging it.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(-100); });
    deadline.start(20000);

    const int status = RunMainWindow(w);
    // Checked first, so that a time-out shows up as such and not as a wrong exit status.
    QCOMPARE_NE(status, -100);
    QCOMPARE(status, mainwindow::NoCompanyExitStatus);
    QCOMPARE(seam.messageNumbers(), QList<int>{9991});
    QVERIFY2(seam.messages.first().text.endsWith(QStringLiteral("\n(") + root.path() + QStringLiteral("Dat001/)")), qPrintable(seam.messages.first().text));
    QVERIFY(!w.isVisible());
}

// A plug-in refused at start (here one that the group may write) is named in the message log.
void TestMainWindow::refusedPluginIsLogged()
{
    CompanyFixture f;
    const QString plugin = f.root.filePath(QStringLiteral("Plugin/shared.so"));
    QVERIFY(QDir().mkpath(QFileInfo(plugin).absolutePath()));
    {
        QFile file(plugin);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("not loaded\n") > 0);
    }
    // The group-write bit must be set before the window is made, because the refusal is already in
    // the log when the constructor returns.
    QVERIFY(QFile::setPermissions(plugin, QFile::permissions(plugin) | QFileDevice::WriteGroup));
    TKeldorMain w(quietWindow());
    QVERIFY(w.macroLogView());
    const QStringList lines = w.macroLogView()->lines();
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(QDir::toNativeSeparators(plugin)), qPrintable(lines.first()));
}

// The cash-desk program's conversation is written to the log window, an MDI child that is made
// at the first event and kept minimised; closing it only minimises it again.
void TestMainWindow::macroLogWindowShowsTheConversation()
{
    CompanyFixture f;
    const TKeldorMain::Options options = cashDeskWindow(f);
    TKeldorMain w(options);
    w.show();
    QVERIFY(w.runStartup());
    QVERIFY(!w.macroLogView());

    QLocalSocket client;
    // The server name comes from the same options the window was built with, so the client reaches
    // this window's server.
    client.connectToServer(options.macroServerName);
    QVERIFY(client.waitForConnected(5000));
    client.write("osterlin\n");
    QVERIFY(client.waitForBytesWritten(5000));
    // The lines arrive through the event loop, which this macro keeps running while it waits. Two
    // are needed: the opening of the connection and the request.
    QTRY_VERIFY(w.macroLogView() && w.macroLogView()->lines().size() >= 2);

    TDDEMessageView *view = w.macroLogView();
    const QStringList lines = view->lines();
    QVERIFY2(lines.first().startsWith(QStringLiteral("Communication Opened on DDE port. [")), qPrintable(lines.first()));
    // The request is logged without the newline that ended it on the socket.
    QVERIFY(lines.contains(QStringLiteral("Macro Requested : [osterlin]")));
    auto *frame = qobject_cast<QMdiSubWindow *>(view->parentWidget());
    QVERIFY(frame);
    QVERIFY(w.MdiArea->subWindowList().contains(frame));
    QVERIFY(frame->isMinimized());
    QCOMPARE(frame->windowTitle(), QStringLiteral("  [  DDE Server Message Debug Window  ]  "));

    frame->showNormal();
    // close() returns false because the frame refuses to close; it goes back to minimised, and the
    // same view stays in use.
    QVERIFY(!frame->close());
    QVERIFY(frame->isMinimized());
    QCOMPARE(w.macroLogView(), view);
}

int main(int argc, char **argv)
{
    // The program's own application object, so an exception escaping a click reaches the
    // main window's handler as it does in the program.
    GuiApplication app(argc, argv);
    TestMainWindow test;
    // QTEST_MAIN would do this itself; a hand-written main() has to, so that Qt Test knows the
    // source folder.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"
