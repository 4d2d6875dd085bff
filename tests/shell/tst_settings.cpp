/*
 * Checks how the program's settings are loaded, corrected, merged and saved, across a shared
 * settings file, a per-machine file and a per-company file that remembers each user's last
 * voucher. Most tests make a temporary data root, enter an AppContextScope on it, plant files
 * there and then call LoadSettings(), which fills the SetupData() of the current context. Saves
 * are checked by reading the raw file text or by loading again in a new context. The context has
 * to be in place before any file is planted, because the settings paths are asked for through it.
 */
#include "shell/appcontext.h"
#include "shell/messagecatalogue.h"
#include "shell/settings.h"
#include "platform/scriptedinteraction.h"
#include "plantedentries.h"
#include "testdataroot.h"

#include <QDir>
#include <QtTest>

namespace {

// Replaces the whole file. The parent folder is made first because QFile does not create folders,
// and the file is closed when f goes out of scope, so the text is on disk before the caller loads
// it.
void writeText(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// A file that cannot be opened reads as empty, so a positive contains() check on the result also
// proves that the file exists.
QByteArray readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void defaultsWhenFilesAreMissing()
    {
        TestDataRoot root(false);
        AppContextScope scope(root.path());
        LoadSettings();
        const TSetupData &d = SetupData();
        QCOMPARE(d.Utolso, 1);
        QCOMPARE(d.LeftMargin, 15);
        QCOMPARE(d.RightMargin, 7);
        QCOMPARE(d.Kodtabla, QStringLiteral("852"));
        // The folder defaults are built from the data root, whose path already ends in a
        // separator; PenztarDir lies below it, while EszkozDir lies beside it.
        QCOMPARE(d.PenztarDir, root.path() + QStringLiteral("Feladas/"));
        QCOMPARE(d.EszkozDir, SiblingFolder(root.path(), QStringLiteral("Valcroft/")));
        QCOMPARE(d.ImportDir, root.path());
        QCOMPARE(d.ElsoMentes, root.path() + QStringLiteral("Mentes/"));
        QCOMPARE(d.CSVElvalaszto, QStringLiteral(";"));
        QCOMPARE(d.XMLRecord, QStringLiteral("Rekord"));
        QCOMPARE(d.SorszamHossz, 4);
        QCOMPARE(d.AutoDays, 30);
        QCOMPARE(d.ListaDatum, QDate::currentDate());
        QVERIFY(d.AutoUjTetel && !d.DuplaTizedes && d.WinMax && !d.HelyiNyomtato);
        // Loading writes nothing.
        QVERIFY(!QFile::exists(SettingsFilePath()));
        QVERIFY(!QFile::exists(MachineSettingsFilePath()));
    }

    // A save that cannot reach the file is said, naming it, and leaves the file as it was.
    void failedSaveIsSaid_data()
    {
        QTest::addColumn<QString>("blocker");
        QTest::newRow("a folder where the lock file goes") << "lock folder";
        QTest::newRow("a settings file of 20 MB") << "large file";
    }

    void failedSaveIsSaid()
    {
        QFETCH(QString, blocker);
        TestDataRoot root(false);
        AppContextScope scope(root.path());
        QByteArray content("[Alap]\nLeftMargin=10\n");
        // The padding is blank, so the content stays harmless as settings and only the size stands
        // in the way.
        if (blocker == QLatin1String("large file")) content += QByteArray(20 * 1024 * 1024, ' ') + "\n";
        writeText(SettingsFilePath(), content);
        // With a folder of that name in place the lock file cannot be created, so the save fails
        // while the settings file itself stays readable.
        if (blocker == QLatin1String("lock folder")) QVERIFY(QDir().mkpath(SettingsFilePath() + QStringLiteral(".lock")));
        QString loadError;
        // The lock matters to saving only, so that row still loads; the 20 MB file is refused at
        // loading already.
        QCOMPARE(LoadSettings(&loadError), blocker != QLatin1String("large file"));

        mv::ScriptedInteraction ui;
        SetupData().LeftMargin = 22;
        QVERIFY(!SaveSettingsOrSay());
        QCOMPARE(ui.messageNumbers(), QList<int>{9007});
        QVERIFY2(ui.messages.first().text.contains(QDir::toNativeSeparators(SettingsFilePath())),
                 qPrintable(ui.messages.first().text));
        // Compared byte for byte: a failed save may not truncate the file or leave part of the new
        // text in it.
        QCOMPARE(readText(SettingsFilePath()), content);
        // The program-end save says it too.
        ui.messages.clear();
        QVERIFY(!SaveSettingsAtExit());
        QCOMPARE(ui.messageNumbers(), QList<int>{9007});
    }

    // A settings file that cannot be read is said, and where users exist (or their store cannot
    // be read) the login stays required, whatever the defaults say.
    void unreadableSettingsKeepTheLogin_data()
    {
        QTest::addColumn<QString>("settings");   // "large", "folder", "pipe", or "off": readable, login off
        QTest::addColumn<bool>("store");
        QTest::addColumn<bool>("authenticate");
        QTest::newRow("20 MB, users") << "large" << true << true;
        QTest::newRow("a folder, users") << "folder" << true << true;
        QTest::newRow("a pipe, users") << "pipe" << true << true;
        // The file of this row asks for a login, yet false is expected: nothing is taken from a
        // file that was refused, and with no user store the default stands.
        QTest::newRow("20 MB, no user store") << "large" << false << false;
        QTest::newRow("readable, login off, users") << "off" << true << false;
    }

    void unreadableSettingsKeepTheLogin()
    {
        QFETCH(QString, settings);
        QFETCH(bool, store);
        QFETCH(bool, authenticate);
        TestDataRoot root(false);
        AppContextScope scope(root.path());
        // One entry under [USERS] is enough for users to count as existing.
        if (store) writeText(root.path() + QStringLiteral("MirovanBindery.cfg"), "[USERS]\nADMIN=x\n");
        if (settings == QLatin1String("large"))
            writeText(SettingsFilePath(), "[Security]\nAuthenticate=1\n" + QByteArray(20 * 1024 * 1024, ' ') + "\n");
        else if (settings == QLatin1String("off"))
            writeText(SettingsFilePath(), "[Security]\nAuthenticate=0\n");
        else
            QVERIFY(plantEntry(SettingsFilePath(), settings == QLatin1String("pipe") ? QStringLiteral("fifo") : settings));
        // Opening a pipe that has no writer can block for good, so the pipe row hands its path to
        // the watchdog. The last check of the test requires that it never fired, meaning that the
        // load came back by itself.
        FifoWatchdog watchdog(settings == QLatin1String("pipe") ? QStringList{SettingsFilePath()} : QStringList{});

        QString error;
        QCOMPARE(LoadSettings(&error), settings == QLatin1String("off"));
        // The error has to name the file, in the platform's own separators, as a user would see
        // the path.
        if (settings != QLatin1String("off"))
            QVERIFY2(error.contains(QDir::toNativeSeparators(SettingsFilePath())), qPrintable(error));
        QCOMPARE(SetupData().Authenticate, authenticate);
        QVERIFY(!watchdog.fired());
    }

    // The last folder of the root is replaced by the given one: "/opt/Prog/Mirovan/" with
    // "Valcroft/" gives "/opt/Prog/Valcroft/". The separator style of the root is kept.
    void siblingFolder_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("expected");
        QTest::newRow("program folder") << "/opt/Prog/Mirovan/" << "Valcroft/" << "/opt/Prog/Valcroft/";
        QTest::newRow("windows form") << "C:\\Prog\\Mirovan\\" << "Trennick\\" << "C:\\Prog\\Trennick\\";
        // Blanks around the root are dropped and a missing end separator makes no difference.
        QTest::newRow("no trailing separator") << " /opt/Mirovan " << "Valcroft/" << "/opt/Valcroft/";
        QTest::newRow("double separators collapse") << "/opt//Mirovan/" << "/Valcroft/" << "/opt/Valcroft/";
        // Where there is no parent to put the sibling in, the root comes back unchanged and the
        // folder is ignored.
        QTest::newRow("no parent") << "Mirovan" << "Valcroft/" << "Mirovan";
        QTest::newRow("root only") << "/" << "Valcroft/" << "/";
    }
    void siblingFolder()
    {
        QFETCH(QString, root);
        QFETCH(QString, folder);
        QFETCH(QString, expected);
        QCOMPARE(SiblingFolder(root, folder), expected);
    }

    void loadClampsAndCuts_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("sorszamHossz");
        QTest::addColumn<int>("autoDays");
        QTest::addColumn<QString>("kodtabla");
        // A number length that is too short is raised to the lowest one allowed, 3, and not reset
        // to the default of 4.
        QTest::newRow("short number length") << QByteArray("[Alap]\nSorszamHossz=2\n") << 3 << 30 << "852";
        QTest::newRow("number length kept") << QByteArray("[Alap]\nSorszamHossz=6\n") << 6 << 30 << "852";
        // Days out of range are treated differently from the number length: 0 and 100 both fall
        // back to the default of 30 and not to the nearest limit, while 99 is still accepted.
        QTest::newRow("days 0") << QByteArray("[Extra]\nAutoDays=0\n") << 4 << 30 << "852";
        QTest::newRow("days 100") << QByteArray("[Extra]\nAutoDays=100\n") << 4 << 30 << "852";
        // Section and key names are matched without regard to case.
        QTest::newRow("days 99") << QByteArray("[extra]\nautodays=99\n") << 4 << 99 << "852";
        // The value has 12 characters; the first 10 are kept.
        QTest::newRow("code page cut to 10") << QByteArray("[Alap]\nKodtabla=CWI-12345678\n") << 4 << 30 << "CWI-123456";
    }
    void loadClampsAndCuts()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, sorszamHossz);
        QFETCH(int, autoDays);
        QFETCH(QString, kodtabla);
        TestDataRoot root(false);
        AppContextScope scope(root.path());
        writeText(SettingsFilePath(), file);
        LoadSettings();
        QCOMPARE(SetupData().SorszamHossz, sorszamHossz);
        QCOMPARE(SetupData().AutoDays, autoDays);
        QCOMPARE(SetupData().Kodtabla, kodtabla);
    }

    void roundTrip()
    {
        TestDataRoot root(false);
        // Declared outside the inner block so that the saved values outlive the context they were
        // set in.
        TSetupData saved;
        {
            // This context ends with the block. The second one starts without these values, so
            // whatever it holds afterwards has come from the file.
            AppContextScope scope(root.path());
            LoadSettings();
            TSetupData &d = SetupData();
            d.Utolso = 12;
            d.RightMargin = 9;
            d.Karakteres = true;
            d.Kodtabla = QStringLiteral("CWI");
            d.PenztarDir = QStringLiteral("/srv/pénztár/");
            d.AutoPartner = false;
            d.PartnerLevel = 2;
            // A tab is a value made of white space only, which would be lost if values were
            // trimmed on the way out or in.
            d.CSVElvalaszto = QStringLiteral("\t");
            d.XMLGlobal = QStringLiteral("Főkönyv");
            d.DuplaTizedes = true;
            d.SorszamHossz = 6;
            d.Authenticate = true;
            d.VersionNumber = QStringLiteral("v1.9.6.");
            d.Datumozo = 2;
            d.ListaDatum = QDate(2004, 12, 31);
            d.AutoDays = 7;
            d.ChildMax = true;
            d.QM[0] = QStringLiteral("Vevők");
            d.QM[9] = QStringLiteral("Záró");
            d.WinMax = false;
            QVERIFY(SaveSettings());
            saved = d;
        }
        AppContextScope scope(root.path());
        LoadSettings();
        const TSetupData &d = SetupData();
        QCOMPARE(d.Utolso, 12);
        QCOMPARE(d.RightMargin, 9);
        QCOMPARE(d.Karakteres, true);
        QCOMPARE(d.Kodtabla, saved.Kodtabla);
        QCOMPARE(d.PenztarDir, saved.PenztarDir);
        QCOMPARE(d.AutoPartner, false);
        QCOMPARE(d.PartnerLevel, 2);
        QCOMPARE(d.CSVElvalaszto, saved.CSVElvalaszto);
        QCOMPARE(d.XMLGlobal, saved.XMLGlobal);
        QCOMPARE(d.DuplaTizedes, true);
        QCOMPARE(d.SorszamHossz, 6);
        QCOMPARE(d.Authenticate, true);
        QVERIFY(d.VersionNumber.isEmpty());   // written for others, never read back
        QCOMPARE(d.Datumozo, 2);
        QCOMPARE(d.ListaDatum, QDate(2004, 12, 31));
        QCOMPARE(d.AutoDays, 7);
        QCOMPARE(d.ChildMax, true);
        QCOMPARE(d.WinMax, false);
        // The whole list is compared, so the entries left unset between 0 and 9 must come back
        // unchanged as well.
        QCOMPARE(d.QM, saved.QM);

        const QByteArray text = readText(SettingsFilePath());
        // This key carries the running program's own version, unlike VersionNumber, which is
        // written as the caller set it.
        QVERIFY(text.contains("Verzio=" + mv::ProgramVersionText().toUtf8()));
        QVERIFY(text.contains("VersionNumber=v1.9.6."));
        QVERIFY(text.contains("DuplaTizedes=1"));
    }

    void unknownKeysAndCommentsKept()
    {
        TestDataRoot root(false);
        AppContextScope scope(root.path());
        // The planted file mixes a comment, an unknown key inside a known section and a whole
        // unknown section with one known key, the only one the test changes.
        writeText(SettingsFilePath(),
                  "; kézzel írt megjegyzés\n[Alap]\nSajatKulcs=marad\nDuplaTizedes=0\n[Sajat]\nX=1\n");
        LoadSettings();
        SetupData().DuplaTizedes = true;
        QVERIFY(SaveSettings());
        const QByteArray text = readText(SettingsFilePath());
        QVERIFY(text.contains("; kézzel írt megjegyzés"));
        QVERIFY(text.contains("SajatKulcs=marad"));
        // The section header and its key must still be adjacent, so nothing may be inserted into a
        // section the program does not know.
        QVERIFY(text.contains("[Sajat]\nX=1"));
        QVERIFY(text.contains("DuplaTizedes=1"));
    }

    void twoProgramsKeepEachOthersChanges()
    {
        TestDataRoot root(false);
        // Two contexts stand for two running programs that share one data root and one machine
        // folder.
        AppContext a, b;
        // Both load before either saves, so each starts from the same values and later holds stale
        // copies of what the other changed. setAppContext() returns the context it replaces, which
        // is put back after each load.
        for (AppContext *ctx : {&a, &b}) {
            AppContext *previous = setAppContext(ctx);
            SetDataRootPath(root.path());
            ctx->machineConfigFolder = root.filePath(QStringLiteral("Machine/"));
            LoadSettings();
            setAppContext(previous);
        }
        a.setupData->DuplaTizedes = true;
        b.setupData->LeftMargin = 22;
        b.setupData->QM[2] = QStringLiteral("Bank");

        AppContext *previous = setAppContext(&a);
        QVERIFY(SaveSettings());
        setAppContext(&b);
        // B still holds DuplaTizedes as false from its load. Its save must leave A's 1 in the file
        // and write only what B changed, the margin and QM[2].
        QVERIFY(SaveSettings());
        setAppContext(&a);
        // A's later save must not bring back the values it loaded before B saved.
        a.setupData->AutoUjTetel = false;
        // A still holds the default left margin of 15, while the file now has B's 22, which has to
        // survive.
        QVERIFY(SaveSettings());
        setAppContext(previous);

        AppContextScope scope(root.path());
        LoadSettings();
        QCOMPARE(SetupData().DuplaTizedes, true);
        QCOMPARE(SetupData().LeftMargin, 22);
        QCOMPARE(SetupData().QM[2], QStringLiteral("Bank"));
        QCOMPARE(SetupData().AutoUjTetel, false);
    }

    void suppressedSaveAtExitWritesNothing()
    {
        TestDataRoot root(false);
        AppContextScope scope(root.path());
        LoadSettings();
        SetupData().DuplaTizedes = true;
        scope.context().suppressSaveSettings = true;
        // A suppressed save counts as success: true is returned although no file is made.
        QVERIFY(SaveSettingsAtExit());
        QVERIFY(!QFile::exists(SettingsFilePath()));
        // The same change is still pending in the context, so lifting the flag is enough to have
        // it written.
        scope.context().suppressSaveSettings = false;
        QVERIFY(SaveSettingsAtExit());
        QVERIFY(readText(SettingsFilePath()).contains("DuplaTizedes=1"));
    }

    void machineFileSuppliesLastCompany()
    {
        TestDataRoot root(false);
        AppContextScope scope(root.path());
        // The last company is in both files under different keys, Utolso here and UtolsoCeg in the
        // machine file. The machine's 7 wins over the shared 3.
        writeText(SettingsFilePath(), "[Alap]\nUtolso=3\nLeftMargin=10\n");
        writeText(MachineSettingsFilePath(), "[Alap]\nUtolsoCeg=7\nLeftMargin=20\n");
        LoadSettings();
        QCOMPARE(SetupData().Utolso, 7);
        QCOMPARE(SetupData().LeftMargin, 10);   // printer settings are shared unless HelyiNyomtato

        SetupData().Utolso = 9;
        QVERIFY(SaveSettings());
        QVERIFY(readText(MachineSettingsFilePath()).contains("UtolsoCeg=9"));
        QVERIFY(readText(SettingsFilePath()).contains("Utolso=9"));
        // The shared margin of 10 must not leak into the machine file while printer settings are
        // shared.
        QVERIFY(!readText(MachineSettingsFilePath()).contains("LeftMargin=10"));
    }

    void machineFileAlwaysReceivesLastCompany()
    {
        TestDataRoot root(false);
        AppContextScope scope(root.path());
        writeText(SettingsFilePath(), "[Alap]\nUtolso=4\n");
        LoadSettings();
        // Nothing was changed and no machine file was there, yet the save creates it with the
        // company number taken from the shared file.
        QVERIFY(SaveSettings());
        QVERIFY(readText(MachineSettingsFilePath()).contains("UtolsoCeg=4"));
    }

    void machineLocalPrinterSettings()
    {
        TestDataRoot root(false);
        AppContextScope scope(root.path());
        // The switch for local printer settings is itself read from the shared file, so it has to
        // be known before the machine's printer values can be applied.
        writeText(SettingsFilePath(),
                  "[Alap]\nLeftMargin=10\nKarakteres=1\nAltalanosNyomtatas=1\n[Extra]\nHelyiNyomtato=1\n");
        writeText(MachineSettingsFilePath(), "[Alap]\nLeftMargin=20\n");
        LoadSettings();
        QCOMPARE(SetupData().LeftMargin, 20);
        QCOMPARE(SetupData().Karakteres, true);           // missing there: the shared value stays
        QCOMPARE(SetupData().AltalanosNyomtatas, false);  // missing there: off

        SetupData().TopMargin = 5;
        QVERIFY(SaveSettings());
        const QByteArray machine = readText(MachineSettingsFilePath());
        QVERIFY(machine.contains("TopMargin=5"));
        // This value came from the shared file; the save writes it into the machine file too, so
        // from then on the machine has its own copy.
        QVERIFY(machine.contains("Karakteres=1"));
        // Neither file names a last company, so the default of 1 is written.
        QVERIFY(machine.contains("UtolsoCeg=1"));
    }

    void lastVoucherPerUser()
    {
        TestDataRoot root(false);
        AppContextScope scope(root.path());
        // An open company's folder exists: a settings write never makes it.
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("Dat001"))));
        QVERIFY(SetCompanyDataFolder(QStringLiteral("Dat001")));
        QCOMPARE(UserConfigFilePath(), root.filePath(QStringLiteral("Dat001/UserConfig.ini")));

        CurrentUserName() = QStringLiteral("Anna");
        QCOMPARE(LoadLastVoucher(), LastVoucherKey());   // no file yet
        QVERIFY(SaveLastVoucher({2005, QStringLiteral("BANK"), QStringLiteral("B-2005/0001234567")}));
        CurrentUserName() = QStringLiteral("Béla");
        // Both users save into the same company file; the second save must leave Anna's entry
        // alone.
        QVERIFY(SaveLastVoucher({2004, QStringLiteral("V"), QStringLiteral("17")}));

        CurrentUserName() = QStringLiteral("Anna");
        // "BANK" loses its last letter, and the 17 characters of the voucher number lose their
        // last two, "67".
        const LastVoucherKey anna{2005, QStringLiteral("BAN"), QStringLiteral("B-2005/00012345")};
        QCOMPARE(LoadLastVoucher(), anna);   // cut to 3 and 15 characters
        CurrentUserName() = QStringLiteral("Béla");
        // The extra parentheses keep the macro from splitting the braced list at its commas.
        QCOMPARE(LoadLastVoucher(), (LastVoucherKey{2004, QStringLiteral("V"), QStringLiteral("17")}));
    }

    void lastVoucherWithoutCompany()
    {
        TestDataRoot root(false);
        AppContextScope scope(root.path());
        CurrentUserName() = QStringLiteral("Anna");
        // With no company folder set there is no place for the file: saving reports failure and
        // loading gives an empty key.
        QVERIFY(!SaveLastVoucher({2005, QStringLiteral("V"), QStringLiteral("1")}));
        QCOMPARE(LoadLastVoucher(), LastVoucherKey());
    }

    void companyFolderStaysUnderRoot_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("kept");
        QTest::newRow("plain") << "Dat002" << true << "Dat002/";
        QTest::newRow("windows form") << "Dat003\\" << true << "Dat003/";
        QTest::newRow("parent") << "../Dat001" << false << "";
        // The path starts with an ordinary folder but climbs two levels after it, so it ends
        // outside the root; looking at the start alone would not catch it.
        QTest::newRow("hidden parent") << "Dat001/../../x" << false << "";
        QTest::newRow("absolute") << "/etc" << false << "";
    }
    void companyFolderStaysUnderRoot()
    {
        QFETCH(QString, folder);
        QFETCH(bool, accepted);
        QFETCH(QString, kept);
        // The root is only a path to compare with. The new context for each row means that a
        // refused folder must leave the company folder empty.
        AppContextScope scope(QStringLiteral("/tmp/root"));
        QCOMPARE(SetCompanyDataFolder(folder), accepted);
        QCOMPARE(CompanyDataFolder(), kept);
    }
};

// No window is opened here, so the tests run with a core application and need no display.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
