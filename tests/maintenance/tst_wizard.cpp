/*
 * Drives the maintenance wizard through its pages with simulated keys and judges each step by the
 * page shown, the messages, the files on disk and the programs it asks to start. Most tests build
 * a WizardWorld, a temporary program folder with settings and companies, open the form on it for
 * one operation and press keys through the helper below. File dialogs and message boxes take their
 * replies from a scripted seam, so a reply must be queued before the key that brings up its
 * dialog. The update tests also put their own release key or transport setting into the form's
 * update flow before the first key, and some run a local HTTP server whose address has to be known
 * before the settings are written.
 */
#include "maintenance/ceglistaframe.h"
#include "maintenance/databackup.h"
#include "maintenance/programbackup.h"
#include "maintenance/wizard.h"
#include "platform/inifile.h"
#include "platform/scriptedinteraction.h"
#include "shell/appcontext.h"
#include "shell/filejournal.h"
#include "shell/progress.h"
#include "shell/updatesignature.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include "companyfixture.h"
#include "fakeupdatepackage.h"
#include "httptestserver.h"
#include "releasekey.h"
#include "showactive.h"
#include "testupdatearchive.h"
#include "testfiles.h"

namespace {

// A program folder with the product's settings, its program and companies 1, 2 and 15 (15 lies
// beyond ten free numbers and is not listed).
struct WizardWorld {
    // The order of these members matters: root is made from dir and context from root, and they
    // are destroyed in reverse, so the temporary folder outlives what uses it.
    QTemporaryDir dir;
    QString root = dir.path() + u'/';
    AppContextScope context{root};
    // Takes the user's place in dialogs: tests queue replies in fileAnswers and messageAnswers and
    // read what was asked from files and messages.
    mv::ScriptedInteraction seam;
    // Paths the form asked to start, recorded in place of launching anything.
    QStringList started;

    // The extra settings are appended after the keys of [Extra], so they must begin with a section
    // header of their own, as the [Frissites] text of the download tests does; bare keys would
    // land in [Extra].
    WizardWorld(const QString &settingsExtra = QString())
    {
        writeTestFile(root + "MirovanConfig.cfg", ("[Alap]\nVerzio=1.9.6.99\nUtolso=1\n[Extra]\nElsoMentes=" + root
                                                   + "Mentes/\nMentesTipus=0\n" + settingsExtra)
                                                      .toUtf8());
        // Tests that expect nothing to be installed look for exactly these bytes afterwards.
        writeTestFile(root + "Mirovan", "program");
        company(1, "Alfa Kft.", "12345678112");
        company(2, "Béta Bt.", "");
        // Numbers 3 to 12 are the ten free ones after company 2, so a listing that gives up there
        // does not get as far as 15.
        company(15, "Messze Kft.", "87654321213");
    }
    // Writes the settings of one company, its number padded to three digits: 1 goes to Dat001, 15
    // to Dat015. Calling it again with the same number replaces the company, which is how a test
    // takes a name away; that has to happen before the form is opened.
    void company(int n, const QString &name, const QString &tax)
    {
        writeTestFile(root + QStringLiteral("Dat%1/CegAdatok.cfg").arg(n, 3, 10, QLatin1Char('0')),
                      ("[AlapAdat]\nNev=" + name + "\n[Szamok]\nAdoSzam=" + tax + "\n").toUtf8());
    }
    // Opens the wizard as the command line would, args[1] being the operation from "1" to "6".
    // Gives null if the start is refused. The form is returned unshown, so a test can still change
    // its update flow before the first page appears.
    std::unique_ptr<TMainForm> open(const QStringList &args)
    {
        const TUtilityStart start = PrepareUtilityStart(args, root);
        if (!start.ok) return nullptr;
        auto form = std::make_unique<TMainForm>(start, root + "tmp/");
        QDir().mkpath(root + "tmp");
        // The callback keeps a pointer to this world, so the world must outlive the form; the
        // tests get this by declaring the world first.
        form->startProgram = [this](const QString &p) { started << p; };
        return form;
    }
    // The message texts in the order they were shown, for comparing a whole conversation at once.
    QStringList captions() const
    {
        QStringList t;
        for (const mv::MessageRequest &m : seam.messages) t << m.text;
        return t;
    }
};

// Sends the key to whatever has the focus, as a keyboard would, because the focus moves as pages
// change; w is the fallback when nothing has it. The click returns after the key is handled, so a
// dialog or download the key starts has ended by the next line of the test.
void key(QWidget *w, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : w;
    QTest::keyClick(target, k, mods);
}

} // namespace

// Qt Test runs a slot once for every row its _data slot adds, and QFETCH finds a column by name,
// so a column and the variable fetched from it must be renamed together.
class TestWizard : public QObject {
    Q_OBJECT
private slots:
    void firstPageByOperation_data()
    {
        QTest::addColumn<QString>("operation");
        // Pages are held as int, and the enumeration values are cast on both sides, so the column
        // needs no registered type of its own.
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("caption");
        QTest::newRow("backup") << "1" << int(TMainForm::MentTS) << "Mentés";
        QTest::newRow("restore") << "2" << int(TMainForm::VisszatoltesForrasTS) << "Visszatöltés";
        QTest::newRow("update") << "3" << int(TMainForm::UjverzioTS) << "Programfrissítés";
        QTest::newRow("program backup") << "4" << int(TMainForm::ProgramMentesTS) << "Program mentés";
        QTest::newRow("program restore") << "5" << int(TMainForm::FileSelectTS) << "Program visszatöltés";
        QTest::newRow("company switch") << "6" << int(TMainForm::CegvaltasTS) << "Cégváltás";
    }
    void firstPageByOperation()
    {
        QFETCH(QString, operation); QFETCH(int, page); QFETCH(QString, caption);
        WizardWorld w;
        auto form = w.open({"P1", operation});
        // The window must be active before any key is sent: without a focused widget the key
        // helper falls back to the form itself, and the page's controls would not see the key.
        QVERIFY(showActive(*form));
        QCOMPARE(form->currentPage(), page);
        // The " (" marks where the caption ends, so a longer title that merely begins with the
        // same words does not pass.
        QVERIFY(form->windowTitle().startsWith(caption + " ("));
        // Ctrl+Tab does not leave the page; Esc closes and starts the product after 1-5.
        key(form.get(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(form->currentPage(), page);
        key(form.get(), Qt::Key_Escape);
        QVERIFY(form->closed());
        QCOMPARE(w.started, operation == "6" ? QStringList() : QStringList{w.root + "Mirovan"});
    }

    void companyListStopsAfterTenFreeNumbers()
    {
        WizardWorld w;
        TCegListaFrame frame;
        // The frame is tested here without the wizard. The 2 is the number of the last used
        // company, which sits in row 1, because rows count from 0 and company numbers from 1.
        frame.LoadCompanies(w.root, false, 2);
        // The eleven digits of a tax number are shown as 8-1-2: 12345678112 becomes 12345678-1-12.
        // An empty one is shown as zeros in the same pattern.
        QCOMPARE(frame.texts(), (QStringList{"[Dat001] Alfa Kft.  (Adószám: 12345678-1-12)",
                                             "[Dat002] Béta Bt.  (Adószám: 00000000-0-00)"}));
        QCOMPARE(frame.currentIndex(), 1);   // the last used company
        // The frame is not shown, so isVisible() would be false for both lists; isVisibleTo()
        // tells which one would appear along with the frame.
        QVERIFY(frame.CegekListBox->isVisibleTo(&frame));
        QVERIFY(!frame.CegvaltasListBox->isVisibleTo(&frame));
        frame.SelectAllButton->click();
        QCOMPARE(frame.checkedIndexes(), (QList<int>{0, 1}));
        // From both rows checked, unchecking row 0 leaves {1}, and inverting that gives {0}.
        // Starting from a mixed state shows that each row is flipped, not merely set.
        frame.CegekListBox->item(0)->setCheckState(Qt::Unchecked);
        frame.InvertSelectionButton->click();
        QCOMPARE(frame.checkedIndexes(), QList<int>{0});
    }

    void companySwitchByKeys()
    {
        WizardWorld w;
        auto form = w.open({"P1", "6"});
        QVERIFY(showActive(*form));
        // Utolso=1 in the settings puts the highlight on row 0; one Down then reaches company 2.
        QCOMPARE(form->switchList()->currentIndex(), 0);
        key(form.get(), Qt::Key_Down);
        key(form.get(), Qt::Key_PageDown);
        QCOMPARE(w.captions(), QStringList{"Az aktuális cég: [Dat002] Béta Bt.  (Adószám: 00000000-0-00)"});
        QVERIFY(form->closed());
        QCOMPARE(form->OperationText, QStringLiteral("6"));
        QVERIFY(w.started.isEmpty());
        // The company's number is stored, not its row: row 1 gives 2. It goes both into the
        // program's settings and into the machine's, under different keys.
        QCOMPARE(IniFile(w.root + "MirovanConfig.cfg").readInteger("Alap", "Utolso"), 2);
        QCOMPARE(IniFile(MachineConfigFolder() + "MirovanGepConfig.cfg").readInteger("Alap", "UtolsoCeg"), 2);
    }

    void backupListRefusals_data()
    {
        QTest::addColumn<bool>("multi");
        QTest::addColumn<QString>("warning");
        QTest::newRow("multi-company without a check") << true << "Válasszon/jelöljön ki legalább egy céget!";
        QTest::newRow("company without a name") << false << "Nem menthet olyan céget, amelynek nem adta meg a nevét!";
    }
    void backupListRefusals()
    {
        QFETCH(bool, multi); QFETCH(QString, warning);
        WizardWorld w;
        // Blanks the name of company 2 before the form reads the companies; the single-company row
        // below then highlights it in row 1.
        w.company(2, "", "");
        auto form = w.open({"P1", "1"});
        QVERIFY(showActive(*form));
        // Down switches the radio group to the multi-company kind, where checked rows count and
        // none is checked yet. Without it the highlighted row is the one to be backed up.
        if (multi) key(form.get(), Qt::Key_Down);   // the radio group: multi-company backup
        else form->backupList()->CegekListBox->setCurrentRow(1);
        key(form.get(), Qt::Key_PageDown);
        QCOMPARE(w.captions(), QStringList{warning});
        QCOMPARE(form->currentPage(), int(TMainForm::MentTS));
        // After a refusal the focus is on the list, where the user can put the choice right, and
        // the page has not changed.
        QCOMPARE(QApplication::focusWidget(), form->backupList()->CegekListBox);
    }

    void backupGoesOnlyIntoTheOfferedFolder()
    {
        WizardWorld w;
        auto form = w.open({"P1", "1"});
        QVERIFY(showActive(*form));
        key(form.get(), Qt::Key_PageDown);   // the highlighted company, single-company backup
        QCOMPARE(form->currentPage(), int(TMainForm::MentesCelTS));
        QTemporaryDir elsewhere;
        // One PageDown uses both answers: the first lies outside the offered folder and is
        // refused, so the dialog is opened again, and the second, in a subfolder of the offered
        // one, is accepted. With the second answer not queued, the repeated dialog would have no
        // path to take.
        w.seam.fileAnswers << elsewhere.filePath("x.mxs") << w.root + "Mentes/sub/alfa.mxs";
        QDir().mkpath(w.root + "Mentes/sub");
        key(form.get(), Qt::Key_PageDown);
        QCOMPARE(w.seam.files.size(), 2);
        QCOMPARE(w.seam.files[0].directory, w.root + "Mentes/");
        // The proposed name comes from the company's name without its space and full stop: "Alfa
        // Kft." gives AlfaKft.mxs.
        QCOMPARE(w.seam.files[0].fileName, QStringLiteral("AlfaKft.mxs"));
        QCOMPARE(w.captions().value(0), OfferedFolderOnlyText);
        QCOMPARE(w.captions().value(1), QStringLiteral("A mentés befejeződött."));
        QVERIFY(QFileInfo(w.root + "Mentes/sub/alfa.mxs").isFile());
        // The page stays for another copy; Esc then closes and restarts the product.
        QCOMPARE(form->currentPage(), int(TMainForm::MentesCelTS));
        key(form.get(), Qt::Key_Escape);
        QCOMPARE(w.started, QStringList{w.root + "Mirovan"});
    }

    // "Útvonal megadása" (chosen by Right, past the disabled floppy) offers no folder of its
    // own: the dialog opens in the backup folder, not in the program folder, and any folder
    // is taken.
    void ownPathStartsInTheBackupFolder()
    {
        WizardWorld w;
        auto form = w.open({"P1", "1"});
        QVERIFY(showActive(*form));
        key(form.get(), Qt::Key_PageDown);
        QCOMPARE(form->currentPage(), int(TMainForm::MentesCelTS));
        key(form.get(), Qt::Key_Right);
        key(form.get(), Qt::Key_Right);
        auto *own = qobject_cast<QRadioButton *>(QApplication::focusWidget());
        // The cast gives null if the focus is on something other than a radio button; QVERIFY then
        // leaves the test before the pointer is used.
        QVERIFY(own);
        QCOMPARE(own->text(), QStringLiteral("Útvonal megadása"));
        // An arrow key in the group must choose the button as well as focus it, since PageDown
        // acts on the chosen one.
        QVERIFY(own->isChecked());
        QTemporaryDir elsewhere;
        w.seam.fileAnswers << elsewhere.filePath("x.mxs");
        key(form.get(), Qt::Key_PageDown);
        // One dialog means the outside folder was taken at the first asking; under the offered
        // folder the same path leads to a second dialog.
        QCOMPARE(w.seam.files.size(), 1);
        QCOMPARE(w.seam.files[0].directory, w.root + "Mentes/");
        QCOMPARE(w.captions(), QStringList{QStringLiteral("A mentés befejeződött.")});
        QVERIFY(QFileInfo(elsewhere.filePath("x.mxs")).isFile());
    }

    void programFileMustExist()
    {
        WizardWorld w;
        auto form = w.open({"P1", "5"});
        QVERIFY(showActive(*form));
        QCOMPARE(QApplication::focusWidget(), form->fileNameEdit());
        // Typed key by key into the field, as a user would; no file of this name exists in the
        // folder.
        QTest::keyClicks(form->fileNameEdit(), w.root + "nincs.mxs");
        key(form.get(), Qt::Key_PageDown);
        QCOMPARE(w.captions(), QStringList{"Hibás útvonalat adott meg, vagy a mentésállomány nem létezik"});
        QCOMPARE(form->currentPage(), int(TMainForm::FileSelectTS));
        // F9 browses into the field.
        w.seam.fileAnswers << w.root + "Mirovan";
        key(form.get(), Qt::Key_F9);
        // The browsed path replaces the mistyped one rather than being added to it.
        QCOMPARE(form->fileNameEdit()->text(), w.root + "Mirovan");
    }

    // A backup of a real company brought back through the wizard by keys: the source page, the
    // backup's companies, the check, the question, the restore.
    void restoreByKeys()
    {
        // This fixture brings its own folder and its own seam, so no WizardWorld is made and the
        // settings and the company file are written by hand.
        CompanyFixture f;
        QVERIFY2(f.ready(), qPrintable(f.error));
        const QString root = f.root.path();
        QVERIFY(writeTestFile(root + "MirovanConfig.cfg", ("[Alap]\nUtolso=1\n[Extra]\nElsoMentes=" + root + "Mentes/\n").toUtf8()));
        QVERIFY(writeTestFile(root + "Dat001/CegAdatok.cfg", "[AlapAdat]\nNev=Alfa Kft.\n"));
        const TUtilityStart start = PrepareUtilityStart({"P1", "2"}, root);
        QVERIFY(start.ok);
        // The backup is made directly by the class, not through the pages, so a failure further
        // down points to the restoring side. BackupData gives 0 on success.
        TDataBackup backup(ProgramIdentityOf(start));
        backup.BackupList = {TCegInfo{"Alfa Kft.", "", 1, 0}};
        const QString file = root + "Mentes/alfa.mxs";
        QCOMPARE(backup.BackupData(file), 0);
        // Changed since the backup, the same company still (a company of another name is asked about).
        QVERIFY(writeTestFile(root + "Dat001/CegAdatok.cfg", "[AlapAdat]\nNev=Alfa Kft.\nVaros=Changed since\n"));

        TMainForm form(start, root + "tmp/");
        QStringList started;
        form.startProgram = [&](const QString &p) { started << p; };
        QVERIFY(writeTestFile(root + "Mirovan", "program"));
        QVERIFY(showActive(form));
        QCOMPARE(form.currentPage(), int(TMainForm::VisszatoltesForrasTS));
        // PageDown on the source page opens the file dialog, which takes this path, and the wizard
        // goes on to the companies found in the backup.
        f.seam.fileAnswers << file;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
        QCOMPARE(f.seam.files.value(0).directory, root + "Mentes/");
        QCOMPARE(form.currentPage(), int(TMainForm::VisszatoltTS));
        QCOMPARE(form.restoreList()->count(), 1);
        // Every company of the backup starts checked; Space unchecks it, and with nothing
        // checked PgDn is refused.
        QCOMPARE(form.restoreList()->checkedIndexes(), QList<int>{0});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(form.restoreList()->checkedIndexes(), QList<int>{});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
        QCOMPARE(f.seam.messages.value(0).text,
                 QStringLiteral("Jelölje be azokat a cégeket, melyek adatait vissza szeretné tölteni."));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(form.restoreList()->checkedIndexes(), QList<int>{0});
        // 6 answers Yes and 7 answers No, here and in the tests below. It is queued just before
        // the PageDown whose question it is meant for.
        f.seam.messageAnswers << 6;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
        QCOMPARE(f.seam.messages.last().text, QStringLiteral("A visszatöltés befejeződött."));
        QVERIFY(form.closed());
        QCOMPARE(form.OperationText, QStringLiteral("2"));
        QCOMPARE(started, QStringList{root + "Mirovan"});
        QVERIFY(readTestFile(root + "Dat001/CegAdatok.cfg").contains("Alfa Kft."));
        // The line added after the backup must be gone: the name alone would prove nothing, as it
        // was the same before and after the change.
        QVERIFY(!readTestFile(root + "Dat001/CegAdatok.cfg").contains("Changed since"));
    }

    void programRestoreByKeys()
    {
        WizardWorld w;
        const TUtilityStart start = PrepareUtilityStart({"P1", "5"}, w.root);
        TProgramBackup backup(ProgramIdentityOf(start));
        const QString file = w.root + "PrgMent/prg.mxs";
        QDir().mkpath(w.root + "PrgMent");
        // Saves the program while it still holds "program"; the file is changed afterwards, so the
        // restore has something visible to undo.
        QCOMPARE(backup.BackupProgram(file), 0);
        QVERIFY(writeTestFile(w.root + "Mirovan", "changed"));

        auto form = w.open({"P1", "5"});
        QVERIFY(showActive(*form));
        QTest::keyClicks(form->fileNameEdit(), file);
        key(form.get(), Qt::Key_PageDown);
        QCOMPARE(form->currentPage(), int(TMainForm::ProgramVisszatoltesTS));
        // No keeps everything; Yes restores.
        w.seam.messageAnswers << 7;
        key(form.get(), Qt::Key_PageDown);
        QCOMPARE(readTestFile(w.root + "Mirovan"), QByteArray("changed"));
        // After No the form stays open on the same page, so a second PageDown can ask the question
        // again.
        QVERIFY(!form->closed());
        w.seam.messageAnswers << 6;
        key(form.get(), Qt::Key_PageDown);
        QCOMPARE(w.captions().last(), QStringLiteral("A visszatöltés befejeződött."));
        QCOMPARE(readTestFile(w.root + "Mirovan"), QByteArray("program"));
        QVERIFY(form->closed());
        QCOMPARE(w.started, QStringList{w.root + "Mirovan"});
    }

    // An archive on disk, chosen in the open dialog: used only with its signature beside it and
    // only when it is an update of this product.
    void fileUpdate_data()
    {
        QTest::addColumn<QString>("signature");   // good, foreign key, missing
        QTest::addColumn<QByteArray>("product");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("installed");
        QTest::newRow("signed update of ours") << "good" << QByteArray("MIROVAN")
                                               << "A program frissítése sikeresen befejeződött." << true;
        QTest::newRow("signed by another key") << "foreign" << QByteArray("MIROVAN")
                                               << "A frissítés aláírása hiányzik vagy érvénytelen, ezért nem telepíthető." << false;
        QTest::newRow("no signature") << "missing" << QByteArray("MIROVAN")
                                      << "A frissítés aláírása hiányzik vagy érvénytelen, ezért nem telepíthető." << false;
        QTest::newRow("another product's update") << "good" << QByteArray("OSTERLIN")
                                                  << "A megadott állomány nem programfrissítés fájl, vagy megsérült" << false;
    }
    void fileUpdate()
    {
        QFETCH(QString, signature); QFETCH(QByteArray, product); QFETCH(QString, message); QFETCH(bool, installed);
        WizardWorld w;
        const TestReleaseKey releaseKey;
        const QString file = w.root + "letoltes/uj.ams";
        QVERIFY(writeTestFile(file, updateArchive("1.9.7.1", false, product)));
        // signFile leaves the signature beside the archive, where the wizard looks for it. A newly
        // made TestReleaseKey is another key, so its signature is well formed and yet does not
        // match the public key given to the flow below.
        if (signature == "good") QVERIFY(releaseKey.signFile(file));
        if (signature == "foreign") QVERIFY(TestReleaseKey().signFile(file));
        auto form = w.open({"P1", "3"});
        // Must be set before the first PageDown, which is the step that checks the signature; with
        // the key of the test in place, its own archives count as genuine.
        form->updateFlow().publicKey = releaseKey.publicKey;
        QVERIFY(showActive(*form));
        w.seam.fileAnswers << file;
        key(form.get(), Qt::Key_PageDown);   // the archive on disk is the preset source
        QCOMPARE(w.seam.files.value(0).caption, QStringLiteral("Programfrissítés megnyitása"));
        // A refused archive is turned away at the first PageDown and the source page stays. An
        // accepted one leads to the information page, and the second PageDown installs it.
        if (installed) {
            QCOMPARE(form->currentPage(), int(TMainForm::FrissitesInfoTS));
            key(form.get(), Qt::Key_PageDown);
        }
        // value() gives an empty text when there was no message at all, index -1 included, so a
        // silent step fails this comparison instead of stopping the program.
        QCOMPARE(w.captions().value(w.captions().size() - 1), message);
        QCOMPARE(form->currentPage(), installed ? int(TMainForm::FrissitesInfoTS) : int(TMainForm::UjverzioTS));
        // The archive built by updateArchive carries a program of 3000 'N' bytes; after a refusal
        // the old bytes must still be there.
        QCOMPARE(readTestFile(w.root + "Mirovan"), installed ? QByteArray(3000, 'N') : QByteArray("program"));
        QCOMPARE(form->closed(), installed);
    }

    // A whole, signed update refused because another process holds the maintenance lock says
    // so, not that the archive is damaged; nothing is installed.
    void updateRefusedWhileTheLockIsHeld()
    {
        WizardWorld w;
        const TestReleaseKey releaseKey;
        const QString file = w.root + "letoltes/uj.ams";
        QVERIFY(writeTestFile(file, updateArchive("1.9.7.1", false, QByteArray("MIROVAN"))));
        QVERIFY(releaseKey.signFile(file));
        auto form = w.open({"P1", "3"});
        form->updateFlow().publicKey = releaseKey.publicKey;
        QVERIFY(showActive(*form));
        w.seam.fileAnswers << file;
        key(form.get(), Qt::Key_PageDown);
        QCOMPARE(form->currentPage(), int(TMainForm::FrissitesInfoTS));
        // Held through an open file of its own, as another process would hold it.
        const TMaintenanceLock other(w.root);
        // The lock is taken after the information page is reached, so the archive has already been
        // accepted and the refusal belongs to the installing step. It is released when the object
        // goes at the end of the test.
        QVERIFY(other.locked());
        key(form.get(), Qt::Key_PageDown);
        const QString said = w.captions().value(w.captions().size() - 1);
        // The message must give the reason and also name the lock file, written with the
        // platform's own separators.
        QVERIFY2(said.startsWith(QStringLiteral("A frissítés nem lehetséges: ") + MaintenanceBusyText)
                     && said.contains(QDir::toNativeSeparators(TMaintenanceLock::FileName(w.root))),
                 qPrintable(said));
        QCOMPARE(readTestFile(w.root + "Mirovan"), QByteArray("program"));
        QVERIFY(!form->closed());
    }

    // Esc in the progress window stops a download that goes on and on; nothing is installed.
    void escapeStopsADownload()
    {
        // Made before the world, since its address goes into the settings as the world is built.
        // The routes can be added later, as long as they are there before the first key that asks
        // for them.
        HttpTestServer server;
        WizardWorld w("[Frissites]\nCim=" + server.base() + "\n");
        HttpTestServer::Route slow;
        slow.body = QByteArray(5000, 'a');   // a byte every 20 ms: 100 s in all
        slow.trickleMs = 20;
        server.set("/update/currentupdate.php",
                   "[MIROVAN]\nNEV=Mirovan\nVERZIO=1.9.6.122\nDATUM=2026.12.01.\nLINK=files/m.ams\nSIZE=5000\n");
        server.routes["/update/files/m.ams"] = slow;
        auto form = w.open({"P1", "3"});
        // The test server speaks plain HTTP, which the updater refuses unless this is set, and
        // then accepts for loopback addresses alone.
        form->updateFlow().transport.allowPlainHttpToLoopback = true;
        QVERIFY(showActive(*form));
        key(form.get(), Qt::Key_Down);
        key(form.get(), Qt::Key_Down);
        key(form.get(), Qt::Key_PageDown);
        QCOMPARE(form->currentPage(), int(TMainForm::FrissitesInfoTS));
        // Set before the key is sent, because that key does not return until the download has
        // ended; the timer fires from the event loop running inside it. By 300 ms about 15 of the
        // 5000 bytes can have come, so the transfer is well under way. If no progress window is
        // up, nothing is pressed.
        QTimer::singleShot(300, [] {
            if (TProgressForm *f = ProgressForm()) f->keyPressed(Qt::Key_Escape);
        });
        key(form.get(), Qt::Key_PageDown);
        QCOMPARE(w.captions().value(w.captions().size() - 1),
                 QStringLiteral("A frissítés letöltése során hiba történt (") + DownloadCancelledText + u')');
        QCOMPARE(readTestFile(w.root + "Mirovan"), QByteArray("program"));
        QVERIFY(!form->closed());
    }

    // Esc while the update server is asked (it answers slowly): said as stopped, not as a
    // failed connection with an error code.
    void escapeStopsTheUpdateQuestion()
    {
        HttpTestServer server;
        WizardWorld w("[Frissites]\nCim=" + server.base() + "\n");
        HttpTestServer::Route slow;
        slow.body = QByteArray(5000, 'a');   // a byte every 20 ms: 100 s in all
        slow.trickleMs = 20;
        // Here the slow route is the question itself, so the stop comes before any archive is
        // known and the information page is not reached.
        server.routes["/update/currentupdate.php"] = slow;
        auto form = w.open({"P1", "3"});
        form->updateFlow().transport.allowPlainHttpToLoopback = true;
        QVERIFY(showActive(*form));
        key(form.get(), Qt::Key_Down);
        key(form.get(), Qt::Key_Down);
        QTimer::singleShot(300, [] {
            if (TProgressForm *f = ProgressForm()) f->keyPressed(Qt::Key_Escape);
        });
        key(form.get(), Qt::Key_PageDown);
        QCOMPARE(w.captions().value(w.captions().size() - 1), UpdateQuestionCancelledText);
        // Searched for in all the messages joined together, so an error code shown before the last
        // message would be found too.
        QVERIFY(!w.captions().join(u'\n').contains(QStringLiteral("hibakód")));
        QCOMPARE(readTestFile(w.root + "Mirovan"), QByteArray("program"));
        QVERIFY(!form->closed());
    }

    // A set of two volumes through the file source: every volume is taken along and its own
    // signature verified before anything is installed.
    void multiVolumeFileUpdate_data()
    {
        QTest::addColumn<QString>("secondVolume");   // signed, unsigned, missing
        // The %1 stands for the path of the missing volume, filled in by the test because the
        // temporary folder is not known until it runs.
        QTest::addColumn<QString>("message");
        QTest::newRow("every volume signed") << "signed" << "A program frissítése sikeresen befejeződött.";
        QTest::newRow("second volume unsigned")
            << "unsigned" << "A frissítés aláírása hiányzik vagy érvénytelen, ezért nem telepíthető.";
        QTest::newRow("second volume missing")
            << "missing" << "A többkötetes frissítés egy kötete hiányzik (%1), ezért nem telepíthető.";
    }
    void multiVolumeFileUpdate()
    {
        QFETCH(QString, secondVolume); QFETCH(QString, message);
        WizardWorld w;
        const TestReleaseKey releaseKey;
        QByteArray plain;
        // The numbers 0 to 96 over and over, each followed by a semicolon: 8690 bytes that are not
        // all alike, so halves joined wrongly or left out would show in the installed file.
        for (int i = 0; i < 3000; ++i) plain += QByteArray::number(i % 97) + ';';
        const QByteArray packed = zlibBytes(plain);
        // The compressed stream is cut in two without regard to its contents. left(half) and
        // mid(half) meet at the same byte, so nothing is lost when the size is odd; both entries
        // state the full expanded size.
        const int half = int(packed.size() / 2);
        const QList<AmsTestEntry> first =
            amsInfoSection(QStringLiteral("1.9.7.1"))
            << amsMarker(2, ".") << AmsTestEntry{3, 2, "Mirovan", {}, "Mirovan", packed.left(half), quint32(plain.size()), 1, 1};
        const QList<AmsTestEntry> second = {
            AmsTestEntry{3, 2, "Mirovan", {}, "Mirovan", packed.mid(half), quint32(plain.size()), 2, 0}};
        const QString file = w.root + "letoltes/uj.ams";
        // The second volume has the name of the first with .ams replaced by .001, in the same
        // folder.
        const QString volume2 = w.root + "letoltes/uj.001";
        QVERIFY(writeTestFile(file, amsTestVolume(amsTestHeader(2), first).bytes));
        QVERIFY(releaseKey.signFile(file));
        if (secondVolume != "missing") QVERIFY(writeTestFile(volume2, amsTestVolume(amsTestHeader(2), second).bytes));
        if (secondVolume == "signed") QVERIFY(releaseKey.signFile(volume2));
        if (secondVolume == "missing") message = message.arg(QDir::toNativeSeparators(volume2));

        auto form = w.open({"P1", "3"});
        form->updateFlow().publicKey = releaseKey.publicKey;
        QVERIFY(showActive(*form));
        w.seam.fileAnswers << file;
        key(form.get(), Qt::Key_PageDown);
        const bool installed = secondVolume == "signed";
        if (installed) {
            QCOMPARE(form->currentPage(), int(TMainForm::FrissitesInfoTS));
            key(form.get(), Qt::Key_PageDown);
        }
        QCOMPARE(w.captions().value(w.captions().size() - 1), message);
        // Getting the plain bytes back needs both halves in the right order, since neither expands
        // to the whole file alone.
        QCOMPARE(readTestFile(w.root + "Mirovan"), installed ? plain : QByteArray("program"));
        QCOMPARE(form->closed(), installed);
    }

    void internetUpdate_data()
    {
        QTest::addColumn<QString>("archiveVersion");
        QTest::addColumn<bool>("goodSignature");
        // 0 means that no question is expected and no answer is queued.
        QTest::addColumn<int>("answer");            // to the downgrade question
        QTest::addColumn<QString>("lastMessage");
        QTest::addColumn<bool>("installed");
        QTest::newRow("newer installs") << "1.9.6.122" << true << 0 << "A program frissítése sikeresen befejeződött." << true;
        QTest::newRow("bad signature refused") << "1.9.6.122" << false << 0
                                               << "A frissítés letöltése során hiba történt (a frissítés aláírása érvénytelen)"
                                               << false;
        QTest::newRow("downgrade declined") << "1.9.5.1" << true << 7
                                            << "A jelenleg használt program frisebb verziószámú, mint amit telepítene. "
                                               "Kívánja mégis lecserélni a programot?"
                                            << false;
    }
    void internetUpdate()
    {
        QFETCH(QString, archiveVersion); QFETCH(bool, goodSignature); QFETCH(int, answer);
        QFETCH(QString, lastMessage); QFETCH(bool, installed);
        HttpTestServer server;
        WizardWorld w("[Frissites]\nCim=" + server.base() + "\n");
        // Any bytes will do, because openPackage is replaced below; the size and the signature are
        // still checked against them.
        const QByteArray archive = "the archive of " + archiveVersion.toUtf8();
        const TestReleaseKey releaseKey;
        // SIZE is taken from the real archive: a download shorter or longer than announced is
        // refused before its contents matter.
        server.set("/update/currentupdate.php",
                   "[MIROVAN]\nNEV=Mirovan\nVERZIO=1.9.6.122\nDATUM=2026.12.01.\nLINK=files/m.ams\nSIZE="
                       + QByteArray::number(archive.size()) + "\n");
        server.set("/update/files/m.ams", archive);
        server.set("/update/files/m.ams.sig", goodSignature ? releaseKey.sign(archive) : TestReleaseKey().sign(archive));

        auto form = w.open({"P1", "3", "kulcs=1&b"});
        TUpdateFlow &flow = form->updateFlow();
        flow.publicKey = releaseKey.publicKey;
        flow.transport.allowPlainHttpToLoopback = true;
        // Hands the flow a prepared package in place of a real archive, but first checks that the
        // downloaded file has the server's bytes; with other bytes it gives null and the
        // installation cannot go on. The lambda refers to locals of this test, which are declared
        // before the form and so outlive it.
        flow.openPackage = [&](const QString &file, int *) -> std::unique_ptr<TUpdatePackage> {
            if (readTestFile(file) != archive) return nullptr;
            auto p = std::make_unique<FakeUpdatePackage>();
            p->info("MIROVAN", archiveVersion);
            p->marker(2, ".");
            p->file(2, "Mirovan", "new program");
            return p;
        };
        if (answer) w.seam.messageAnswers << answer;
        QVERIFY(showActive(*form));
        // Down to "Internetről letöltés" (the CD choice is passed over), then PgDn.
        key(form.get(), Qt::Key_Down);
        key(form.get(), Qt::Key_Down);
        QVERIFY(form->findChildren<QRadioButton *>().size() > 0);
        key(form.get(), Qt::Key_PageDown);
        // This page is reached in every row, even with a bad signature, because the first PageDown
        // fetches the server's answer and the archive is downloaded by the second.
        QCOMPARE(form->currentPage(), int(TMainForm::FrissitesInfoTS));
        // The third command-line argument reaches the server as one value: its = and & must be
        // encoded, or "b" would arrive as a parameter of its own.
        QCOMPARE(QUrlQuery(server.requests.value(0)).queryItemValue("param", QUrl::FullyDecoded), QStringLiteral("kulcs=1&b"));
        key(form.get(), Qt::Key_PageDown);
        QCOMPARE(w.captions().value(w.captions().size() - 1), lastMessage);
        QCOMPARE(readTestFile(w.root + "Mirovan"), installed ? QByteArray("new program") : QByteArray("program"));
        // Declining the downgrade also closes the wizard, with the old program kept, while a
        // failed download leaves it open for another try.
        QCOMPARE(form->closed(), installed || answer == 7);
    }
};

// The pages are widgets, so this needs the main function that creates a QApplication, not the one
// without a GUI.
QTEST_MAIN(TestWizard)
#include "tst_wizard.moc"
