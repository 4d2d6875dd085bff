#include "platform/inifile.h"
#include "shell/filehelpers.h"
#include "shell/startup.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "releasekey.h"
#include "testfiles.h"

#include <stdexcept>

namespace {

const QString Missing = QStringLiteral("<missing>");

// The three engine values as the store holds them, or <missing> for a missing key or value.
QStringList engineValues(const QString &path)
{
    IniFile ini(path);
    auto raw = [&](const QString &key, const QString &name) {
        return ini.valueExists(key, name) ? ini.readString(key, name) : Missing;
    };
    return {raw(enginekeys::SystemInit, enginekeys::MaxFileHandles),
            raw(enginekeys::DbaseInit, enginekeys::LangDriver),
            raw(enginekeys::DbaseTableCreate, enginekeys::Level)};
}

QString engineIni(const QString &maxHandles, const QString &langDriver, const QString &level)
{
    QString text;
    if (maxHandles != Missing) text += "[" + enginekeys::SystemInit + "]\nMAXFILEHANDLES=" + maxHandles + "\n";
    if (langDriver != Missing) text += "[" + enginekeys::DbaseInit + "]\nLANGDRIVER=" + langDriver + "\n";
    if (level != Missing) text += "[" + enginekeys::DbaseTableCreate + "]\nLEVEL=" + level + "\n";
    return text;
}

// A stand-in program file: its label on the first line, then its version block.
QByteArray programFile(const QString &label, const QString &version)
{
    return (label + "\n").toUtf8() + QByteArray("\0\x7f", 2)
           + "MVVERSIONINFO:CompanyName=;FileDescription=;FileVersion=" + version.toUtf8() + ";\0tail";
}

QString labelOf(const QString &path)
{
    if (!QFile::exists(path)) return QString();
    return QString::fromUtf8(readTestFile(path).split('\n').value(0));
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void engineSettingsAdjustedAndRestored_data()
    {
        QTest::addColumn<QStringList>("found");    // max handles, language driver, level
        QTest::addColumn<QStringList>("adjusted"); // while the modules are created
        QTest::addColumn<QStringList>("inLoop");   // while the message loop runs
        QTest::addColumn<QStringList>("after");    // when run() has returned
        QTest::newRow("64 raised, then put back")
            << QStringList{"64", " dbwinhu0 ", "4"} << QStringList{"128", "DBWINUS0", "7"}
            << QStringList{"128", "DBWINHU0", "4"} << QStringList{"64", "DBWINHU0", "4"};
        QTest::newRow("200 neither changed nor rewritten")
            << QStringList{"0200", "DBWINHU0", "7"} << QStringList{"0200", "DBWINUS0", "7"}
            << QStringList{"0200", "DBWINHU0", "7"} << QStringList{"0200", "DBWINHU0", "7"};
        QTest::newRow("missing table-create key stays missing")
            << QStringList{"128", "x", Missing} << QStringList{"128", "DBWINUS0", Missing}
            << QStringList{"128", "X", Missing} << QStringList{"128", "X", Missing};
        QTest::newRow("not a number reads as default, is not restored")
            << QStringList{"many", "DBWINHU0", "7"} << QStringList{"many", "DBWINUS0", "7"}
            << QStringList{"many", "DBWINHU0", "7"} << QStringList{"many", "DBWINHU0", "7"};
    }
    void engineSettingsAdjustedAndRestored()
    {
        QFETCH(QStringList, found); QFETCH(QStringList, adjusted);
        QFETCH(QStringList, inLoop); QFETCH(QStringList, after);
        QTemporaryDir dir;
        const QString path = dir.filePath("EngineSettings.ini");
        QVERIFY(writeTestFile(path, engineIni(found[0], found[1], found[2]).toUtf8()));

        StartupSequence startup{KeyStore(path)};
        QStringList seenInModules, seenInLoop;
        startup.createModules = [&] { seenInModules = engineValues(path); };
        startup.runMessageLoop = [&] { seenInLoop = engineValues(path); return 5; };
        QCOMPARE(startup.run(), 5);
        QCOMPARE(seenInModules, adjusted);
        QCOMPARE(seenInLoop, inLoop);
        QCOMPARE(engineValues(path), after);
    }

    void savedValuesAndDefaults()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("EngineSettings.ini");
        QVERIFY(writeTestFile(path, engineIni("64", " dbwinhu0 " + QString(90, 'x'), Missing).toUtf8()));
        StartupSequence startup{KeyStore(path)};
        startup.run();
        QCOMPARE(startup.SavedMaxFileHandles, 64);
        QCOMPARE(startup.SavedLangDriver, ("DBWINHU0 " + QString(90, 'X')).left(80));
        QCOMPARE(startup.SavedTableLevel, 7);
    }

    void noStoreNoFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("EngineSettings.ini");
        StartupSequence startup{KeyStore(path)};
        bool looped = false;
        startup.runMessageLoop = [&] { looped = true; return 0; };
        QCOMPARE(startup.run(), 0);
        QVERIFY(looped);
        QCOMPARE(startup.SavedMaxFileHandles, 128);
        QCOMPARE(startup.SavedLangDriver, QString());
        QVERIFY(!QFile::exists(path));
    }

    void failureWhileCreatingModulesStillRestores()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("EngineSettings.ini");
        QVERIFY(writeTestFile(path, engineIni("64", "DBWINHU0", "4").toUtf8()));
        StartupSequence startup{KeyStore(path)};
        bool looped = false;
        startup.createModules = [] { throw std::runtime_error("no database"); };
        startup.runMessageLoop = [&] { looped = true; return 0; };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, startup.run());
        QVERIFY(!looped);
        QCOMPARE(engineValues(path), (QStringList{"64", "DBWINHU0", "4"}));
    }

    void failureInMessageLoopRestoresFileHandles()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("EngineSettings.ini");
        QVERIFY(writeTestFile(path, engineIni("64", "DBWINHU0", "4").toUtf8()));
        StartupSequence startup{KeyStore(path)};
        startup.runMessageLoop = []() -> int { throw std::runtime_error("crash"); };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, startup.run());
        QCOMPARE(engineValues(path), (QStringList{"64", "DBWINHU0", "4"}));
    }

    void utilityUpdate_data()
    {
        QTest::addColumn<QString>("programVersion");   // empty: no program file
        QTest::addColumn<QString>("updateVersion");    // empty: no update
        QTest::addColumn<QString>("signature");        // good, wrong, foreign (another key), missing
        QTest::addColumn<bool>("previousExists");
        QTest::addColumn<bool>("inUse");
        QTest::addColumn<QString>("programAfter");     // label of the file under each name
        QTest::addColumn<QString>("updateAfter");
        QTest::addColumn<QString>("previousAfter");
        QTest::newRow("newer build replaces")
            << "1.9.6.99" << "1.9.6.122" << "good" << false << false << "upd" << "" << "exe";
        QTest::newRow("newer replaces and drops the old previous")
            << "1.3.6.68" << "1.3.7.1" << "good" << true << false << "upd" << "" << "exe";
        QTest::newRow("older stays waiting")
            << "1.3.6.68" << "1.3.6.67" << "good" << false << false << "exe" << "upd" << "";
        QTest::newRow("equal stays waiting")
            << "1.3.6.68" << "1.3.6.68" << "good" << true << false << "exe" << "upd" << "old";
        QTest::newRow("signature missing")
            << "1.9.6.99" << "1.9.6.122" << "missing" << true << false << "exe" << "upd" << "old";
        QTest::newRow("signature of other bytes")
            << "1.9.6.99" << "1.9.6.122" << "wrong" << true << false << "exe" << "upd" << "old";
        QTest::newRow("signed by another key")
            << "1.9.6.99" << "1.9.6.122" << "foreign" << true << false << "exe" << "upd" << "old";
        QTest::newRow("utility in use")
            << "1.9.6.99" << "1.9.6.122" << "good" << true << true << "exe" << "upd" << "old";
        // A swap cut short between its steps must still end with a utility: the signed update
        // goes in, the previous version stays.
        QTest::newRow("utility missing: the update goes in")
            << "" << "1.9.6.122" << "good" << true << false << "upd" << "" << "old";
        QTest::newRow("no update")
            << "1.9.6.99" << "" << "good" << true << false << "exe" << "" << "old";
    }
    void utilityUpdate()
    {
        QFETCH(QString, programVersion); QFETCH(QString, updateVersion); QFETCH(QString, signature);
        QFETCH(bool, previousExists); QFETCH(bool, inUse);
        QFETCH(QString, programAfter); QFETCH(QString, updateAfter); QFETCH(QString, previousAfter);

        QTemporaryDir dir;
        const QString folder = dir.path();
        const TestReleaseKey key;
        const QString program = utilityfiles::program(folder);
        const QString update = utilityfiles::update(folder);
        if (!programVersion.isEmpty()) {
            QVERIFY(writeTestFile(program, programFile("exe", programVersion)));
            QVERIFY(QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner));
        }
        if (!updateVersion.isEmpty()) {
            const QByteArray data = programFile("upd", updateVersion);
            QVERIFY(writeTestFile(update, data));
            const QString sigFile = updatesig::SignatureFileOf(update);
            if (signature == "good") QVERIFY(writeTestFile(sigFile, key.sign(data)));
            if (signature == "wrong") QVERIFY(writeTestFile(sigFile, key.sign(data + "x")));
            if (signature == "foreign") QVERIFY(writeTestFile(sigFile, TestReleaseKey().sign(data)));
        }
        if (previousExists) QVERIFY(writeTestFile(utilityfiles::previous(folder), programFile("old", "1.0.0.0")));
        std::unique_ptr<ProgramInUseLock> running;
        if (inUse) {
            running = std::make_unique<ProgramInUseLock>(program);
            QVERIFY(running->isLocked());
        }

        const bool replaced = ReplaceUtilityFromUpdate(folder, key.publicKey);
        QCOMPARE(replaced, programAfter == "upd");
        QCOMPARE(labelOf(program), programAfter);
        QCOMPARE(labelOf(update), updateAfter);
        QCOMPARE(labelOf(utilityfiles::previous(folder)), previousAfter);
        if (replaced) {
            QVERIFY(!QFile::exists(updatesig::SignatureFileOf(update)));
            QVERIFY(QFileInfo(program).permissions() & QFile::ExeOwner);
        }
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
