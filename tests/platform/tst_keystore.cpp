/*
 * Checks reads and writes against an INI file on disk, where a write may change or add values in a
 * section that exists but never creates a section or the file. Each test works in its own
 * temporary folder, seeds it through IniFile where content is needed, and acts through KeyStore or
 * a second IniFile. Results are then read back through a fresh IniFile, so what counts is what
 * reached the disk.
 */
#include "platform/keystore.h"
#include "platform/inifile.h"

#include <QTemporaryDir>
#include <QtTest>

class TestKeyStore : public QObject {
    Q_OBJECT
private slots:
    void readsAndWritesOnlyExistingKeys()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("EngineSettings.ini");
        IniFile seed(path);
        seed.writeString("Software\\Engine\\SYSTEM\\INIT", "MAXFILEHANDLES", "64");
        seed.writeString("Other", "Keep", "me");
        QVERIFY(seed.save());

        KeyStore store(path);
        QString v = "untouched";
        // Both names differ in case from the seeded ones, so this passes only if section and value
        // lookups ignore case.
        QVERIFY(store.readString("software\\engine\\system\\init", "maxfilehandles", &v));
        QCOMPARE(v, QString("64"));
        // A missing value of an existing key reads as empty text.
        QVERIFY(store.readString("Software\\Engine\\SYSTEM\\INIT", "NOSUCH", &v));
        QCOMPARE(v, QString());
        // A missing key says so and leaves the value alone.
        v = "untouched";
        QVERIFY(!store.readString("Software\\Engine\\MISSING", "X", &v));
        QCOMPARE(v, QString("untouched"));

        QVERIFY(store.writeString("Software\\Engine\\SYSTEM\\INIT", "MAXFILEHANDLES", "128"));
        QVERIFY(store.writeString("Software\\Engine\\SYSTEM\\INIT", "NEWVALUE", "1"));
        QVERIFY(!store.writeString("Software\\Engine\\MISSING", "X", "1"));
        QVERIFY(!store.keyExists("Software\\Engine\\MISSING"));

        IniFile back(path);
        QCOMPARE(back.readString("Software\\Engine\\SYSTEM\\INIT", "MAXFILEHANDLES"), QString("128"));
        QCOMPARE(back.readString("Software\\Engine\\SYSTEM\\INIT", "NEWVALUE"), QString("1"));
        QCOMPARE(back.readString("Other", "Keep"), QString("me"));
        // Still the two seeded sections: the refused write to MISSING added none.
        QCOMPARE(back.sections().size(), 2);
    }

    void missingStoreIsNeverCreated()
    {
        QTemporaryDir dir;
        // The folder "none" is not there either, so the file has no place to stand.
        const QString path = dir.filePath("none/EngineSettings.ini");
        KeyStore store(path);
        QVERIFY(!store.keyExists("A"));
        QVERIFY(!store.writeString("A", "B", "C"));
        QVERIFY(!QFile::exists(path));
    }

    void keyRemovedMeanwhileIsNotBroughtBack()
    {
        // Another program erases the key between this program's read and its write.
        QTemporaryDir dir;
        const QString path = dir.filePath("s.ini");
        IniFile seed(path);
        seed.writeString("K", "V", "1");
        QVERIFY(seed.save());
        IniFile mine(path);
        QVERIFY(mine.updateString("K", "V", "2"));
        IniFile other(path);
        other.eraseSection("K");
        QVERIFY(other.saveChangedKeys());
        // The save succeeds although its pending change to K is dropped with the erased section.
        QVERIFY(mine.saveChangedKeys());
        QVERIFY(!IniFile(path).sectionExists("K"));
    }
};

QTEST_GUILESS_MAIN(TestKeyStore)
#include "tst_keystore.moc"
