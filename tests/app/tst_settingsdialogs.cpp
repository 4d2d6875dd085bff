// The environment, printer and export settings dialogs: how they show settings, how they
// store what was typed, and that leaving with Esc changes nothing.
#include "app/environmentsetupdlg.h"
#include "app/exportoptions.h"
#include "app/printersetupdlg.h"
#include "app/settingsrules.h"
#include "controls/maskededit.h"
#include "platform/inifile.h"
#include "platform/scriptedinteraction.h"
#include "shell/appcontext.h"
#include "shell/settings.h"
#include "testdataroot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QStandardPaths>
#include <QtTest>

using namespace settingsrules;

// Each dialog test makes its own data root and context scope, puts starting values straight into
// SetupData() before the dialog is built, then works the widgets and compares SetupData() again
// after the store or the Esc. The printer tests also check the settings file itself. The two rule
// tests need no dialog and call the settingsrules functions directly.
class TestSettingsDialogs : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests and points QStandardPaths at its test locations, so a run leaves
    // the user's own files there alone.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void backupFolder_data();
    void backupFolder();
    void charSet_data();
    void charSet();
    void environmentStoresByItsRules();
    void environmentEscapeKeepsEverything();
    void environmentFolderChooser();
    void loginSettingNeedsFullRightsToSwitchOff_data();
    void loginSettingNeedsFullRightsToSwitchOff();
    void printerListAndSave();
    void printerSaveFailureIsSaid();
    void exportTarget_data();
    void exportTarget();
};

void TestSettingsDialogs::backupFolder_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // Checks two steps at once: the blanks at both ends go, and the missing closing slash is
    // added.
    QTest::newRow("closing separator added") << " /srv/mentes " << "/srv/mentes/";
    QTest::newRow("doubled separator reduced") << "/srv/mentes//" << "/srv/mentes/";
    QTest::newRow("backslashes") << "C:\\Mentes\\\\" << "C:/Mentes/";
    // Blanks alone count as empty and get no separator; a slash added here would turn "no folder"
    // into the root folder.
    QTest::newRow("empty stays empty") << "   " << "";
}

void TestSettingsDialogs::backupFolder()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QCOMPARE(StoredBackupFolder(typed), stored);
}

// Index 0 is expected both for 852 and for a setting that matches nothing, so the CWI rows are the
// ones that prove a match was found.
void TestSettingsDialogs::charSet_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("index");
    QTest::newRow("852") << "852" << 0;
    QTest::newRow("lower case cwi") << " cwi " << 1;
    // The list item is looked for inside the setting, so comparing the two for equality would fail
    // this row.
    QTest::newRow("inside a longer text") << "KOD-CWI" << 1;
    QTest::newRow("unknown") << "437" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestSettingsDialogs::charSet()
{
    QFETCH(QString, setting);
    QFETCH(int, index);
    QCOMPARE(CharSetIndex(CharSetItems(), setting), index);
}

void TestSettingsDialogs::environmentStoresByItsRules()
{
    TestDataRoot root(false);
    AppContextScope scope(root.path());
    mv::ScriptedInteraction seam;
    SetupData().MentesTipus = 7;     // outside the list: shown and stored as 1
    SetupData().PartnerLevel = 9;    // outside the list: the first button
    TEnvironmentSetupDlg dlg;
    dlg.show();
    // The keys below go to QApplication::focusWidget(), which is null until the window is active,
    // so this wait has to come before them.
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    // The stored 7 and 9 fit no choice, yet the two fall back differently: the list goes to index
    // 1, the button group to id 0.
    QCOMPARE(dlg.MentesTipusView->currentIndex(), 1);
    QCOMPARE(dlg.PartnerLevelGroup->checkedId(), 0);
    // Both numbers lie below what the settings accept: the 1 here and the 2 on the next line each
    // end up stored as 3.
    dlg.SorszamMinimumHosszView->SetAsInteger(1);
    dlg.ASGeneraciokEdit->SetAsInteger(2);
    dlg.ElsoMentesPathView->setText(QStringLiteral("/mentes"));
    dlg.MasodMentesPathView->setText(QString());
    // This folder is only trimmed when stored; unlike the backup folder /mentes, it gets no
    // closing slash.
    dlg.xmlDirPenztarEdit->setText(QStringLiteral("  /csere/penztar  "));
    dlg.AuthenticationView->setChecked(true);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    const TSetupData &s = SetupData();
    QCOMPARE(s.SorszamHossz, 3);
    QCOMPARE(s.AutoDays, 3);
    QCOMPARE(s.ElsoMentes, QStringLiteral("/mentes/"));
    QCOMPARE(s.MasodMentes, QString());
    QCOMPARE(s.PenztarDir, QStringLiteral("/csere/penztar"));
    QCOMPARE(s.MentesTipus, 1);
    QCOMPARE(s.PartnerLevel, 0);
    QVERIFY(s.Authenticate);
}

// The typed values differ from the stored ones in a way any store would show: AutoDays would leave
// 45 and AutoUjTetel would turn false.
void TestSettingsDialogs::environmentEscapeKeepsEverything()
{
    TestDataRoot root(false);
    AppContextScope scope(root.path());
    mv::ScriptedInteraction seam;
    SetupData().AutoDays = 45;
    SetupData().AutoUjTetel = true;
    TEnvironmentSetupDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.ASGeneraciokEdit->SetAsInteger(2);
    dlg.AutomaticNewEdit->setChecked(false);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QCOMPARE(SetupData().AutoDays, 45);
    QVERIFY(SetupData().AutoUjTetel);
}

void TestSettingsDialogs::environmentFolderChooser()
{
    TestDataRoot root(false);
    AppContextScope scope(root.path());
    mv::ScriptedInteraction seam;
    // The answers are taken in the order queued: the first serves DirSelector, the empty one
    // MentesValaszto, so the order of the two calls below matters.
    seam.fileAnswers.enqueue(QStringLiteral("/valasztott"));
    seam.fileAnswers.enqueue(QString());   // cancelled
    TEnvironmentSetupDlg dlg;
    dlg.xmlDirOtherEdit->setText(QStringLiteral(" /kezdo "));
    dlg.DirSelector(dlg.xmlDirOtherEdit);
    QCOMPARE(seam.files.first().kind, mv::FileRequest::Folder);
    QCOMPARE(seam.files.first().caption, QStringLiteral("Adja meg a szokásos import adatcsere könyvtárat!"));
    // The chooser starts from the folder already in the field, with its blanks trimmed.
    QCOMPARE(seam.files.first().directory, QStringLiteral("/kezdo"));
    QCOMPARE(dlg.xmlDirOtherEdit->text(), QStringLiteral("/valasztott"));
    dlg.ElsoMentesPathView->setText(QStringLiteral("/regi"));
    dlg.MentesValaszto(dlg.ElsoMentesPathView);
    QCOMPARE(seam.files.last().caption, QStringLiteral("Adja meg a mentési könyvtárat!"));
    // A cancelled choice comes back as an empty text and must not wipe the folder that was there.
    QCOMPARE(dlg.ElsoMentesPathView->text(), QStringLiteral("/regi"));
}

void TestSettingsDialogs::loginSettingNeedsFullRightsToSwitchOff_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("wanted");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("refused");
    QTest::newRow("listing rights switch it off") << true << false << 0 << true;
    QTest::newRow("limited rights switch it off") << true << false << 1 << true;
    // Level 9 is refused although it is above 2, so a plain "at least 2" comparison would wrongly
    // let this row through.
    QTest::newRow("after a cancelled login") << true << false << 9 << true;
    QTest::newRow("full rights switch it off") << true << false << 2 << false;
    QTest::newRow("full rights with audit") << true << false << 3 << false;
    QTest::newRow("listing rights switch it on") << false << true << 0 << false;
    // Only the change from on to off asks for rights; leaving the login switched on passes even at
    // level 0.
    QTest::newRow("listing rights leave it on") << true << true << 0 << false;
}

// Switching the login at start off lets every OS user in with full rights, so only a user with
// full rights may do it; the refused dialog stays open at the setting, nothing stored.
void TestSettingsDialogs::loginSettingNeedsFullRightsToSwitchOff()
{
    QFETCH(bool, stored);
    QFETCH(bool, wanted);
    QFETCH(int, level);
    QFETCH(bool, refused);
    TestDataRoot root(false);
    AppContextScope scope(root.path());
    mv::ScriptedInteraction seam;
    SetupData().Authenticate = stored;
    SetupData().AutoDays = 45;
    UserRightsLevel() = level;
    TEnvironmentSetupDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    // A second changed setting shows whether a refusal drops the whole store or only the check
    // box. 50 is stored as typed, while a number as low as 2 would come back as 3.
    dlg.ASGeneraciokEdit->SetAsInteger(50);
    dlg.AuthenticationView->setChecked(wanted);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);

    if (refused) {
        QCOMPARE(seam.messageNumbers(), QList<int>{9905});
        QVERIFY(dlg.isVisible());
        // The refusal itself has to bring the focus here, since setChecked does not move it.
        QVERIFY(dlg.AuthenticationView->hasFocus());
        QCOMPARE(SetupData().Authenticate, stored);
        QCOMPARE(SetupData().AutoDays, 45);
    } else {
        QVERIFY(seam.messages.isEmpty());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(SetupData().Authenticate, wanted);
        QCOMPARE(SetupData().AutoDays, 50);
    }
}

void TestSettingsDialogs::printerListAndSave()
{
    TestDataRoot root(false);
    AppContextScope scope(root.path());
    mv::ScriptedInteraction seam;
    SetupData().Printer = 5;            // more than the printers installed now
    SetupData().Kodtabla = QStringLiteral("cwi");
    TPrinterSetupDlg dlg({QStringLiteral("Iroda"), QStringLiteral("Matrix")});
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    // Two printers give three rows because row 0 is the default printer; the stored 5 is beyond
    // them and falls back to that row.
    QCOMPARE(dlg.PrinterList->count(), 3);
    QCOMPARE(dlg.PrinterList->currentRow(), 0);
    QCOMPARE(dlg.PrinterList->item(0)->text(), TPrinterSetupDlg::DefaultPrinterText());
    QCOMPARE(dlg.CharSetView->currentText(), QStringLiteral("CWI"));

    // Down chooses within the list, Enter moves on to the margins.
    dlg.PrinterList->setFocus();
    QTest::keyClick(dlg.PrinterList, Qt::Key_Down);
    // Two Downs lead from row 0 to row 2, "Matrix"; the row number is what gets stored, hence
    // Printer 2 below.
    QTest::keyClick(dlg.PrinterList, Qt::Key_Down);
    QCOMPARE(dlg.PrinterList->currentRow(), 2);
    QTest::keyClick(dlg.PrinterList, Qt::Key_Return);
    QVERIFY(QApplication::focusWidget() != dlg.PrinterList);
    dlg.LeftMarginEdit->SetAsInteger(-5);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);

    QCOMPARE(SetupData().Printer, 2);
    QCOMPARE(SetupData().LeftMargin, -5);
    QCOMPARE(SetupData().Kodtabla, QStringLiteral("CWI"));
    // The printer dialog writes the settings file at once.
    IniFile cfg(SettingsFilePath());
    // Read through a separate IniFile, so this proves the values reached the disk and not just
    // SetupData().
    QCOMPARE(cfg.readInteger(QStringLiteral("Alap"), QStringLiteral("Printer")), 2);
    QCOMPARE(cfg.readInteger(QStringLiteral("Alap"), QStringLiteral("LeftMargin")), -5);
}

// The printer settings cannot reach their file (a folder stands where its lock file goes): the
// user is told, naming the file, and the file stays as it was.
void TestSettingsDialogs::printerSaveFailureIsSaid()
{
    TestDataRoot root(false);
    AppContextScope scope(root.path());
    mv::ScriptedInteraction seam;
    const QByteArray before("[Alap]\nLeftMargin=10\n");
    {
        // The file is closed at the end of this block, so its bytes are written out before
        // LoadSettings() reads them.
        QFile f(SettingsFilePath());
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(before) == before.size());
    }
    QVERIFY(QDir().mkpath(SettingsFilePath() + QStringLiteral(".lock")));
    // Loading still succeeds with the folder in the lock file's place; only the later save is to
    // fail.
    QVERIFY(LoadSettings());
    TPrinterSetupDlg dlg({QStringLiteral("Iroda")});
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.LeftMarginEdit->SetAsInteger(12);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);

    QCOMPARE(seam.messageNumbers(), QList<int>{9007});
    QVERIFY2(seam.messages.first().text.contains(QDir::toNativeSeparators(SettingsFilePath())),
             qPrintable(seam.messages.first().text));
    QFile f(SettingsFilePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Compared byte for byte, so neither the typed 12 nor a half-written or emptied file would
    // pass.
    QCOMPARE(f.readAll(), before);
}

// "shown" is the button checked for the stored setting, "clicked" the one chosen next. Setting 7
// shows button 0, and choosing button 2 then stores 2.
void TestSettingsDialogs::exportTarget_data()
{
    QTest::addColumn<int>("setting");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<int>("stored");
    QTest::newRow("XML shown, spreadsheet chosen") << 1 << 1 << 3 << 3;
    QTest::newRow("outside 1-3 shows CSV") << 7 << 0 << 2 << 2;
    QTest::newRow("CSV kept") << 0 << 0 << 0 << 0;
}

void TestSettingsDialogs::exportTarget()
{
    QFETCH(int, setting);
    QFETCH(int, shown);
    QFETCH(int, clicked);
    QFETCH(int, stored);
    TestDataRoot root(false);
    AppContextScope scope(root.path());
    mv::ScriptedInteraction seam;
    SetupData().XTipus = setting;
    TExportOptions dlg;
    dlg.show();
    QCOMPARE(dlg.TargetGroup->checkedId(), shown);
    // The button ids are the XTipus values themselves, so the id chosen here is the number
    // expected in the settings.
    dlg.TargetGroup->button(clicked)->setChecked(true);
    dlg.CSVSeparator->setText(QStringLiteral(" | "));
    dlg.XMLMain->setText(QStringLiteral("  Gyoker  "));
    // The store is called directly instead of by PgDn, so this test needs no focus and does not
    // wait for an active window.
    dlg.AC_StoreExecute();
    QCOMPARE(SetupData().XTipus, stored);
    QCOMPARE(SetupData().CSVElvalaszto, QStringLiteral("|"));
    QCOMPARE(SetupData().XMLGlobal, QStringLiteral("Gyoker"));
}

QTEST_MAIN(TestSettingsDialogs)
#include "tst_settingsdialogs.moc"
