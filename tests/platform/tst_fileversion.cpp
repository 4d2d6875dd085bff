/*
 * Checks how dotted version text becomes a packed integer, how two version texts are ordered, and
 * how version strings are read out of files. The data functions feed rows to the test functions of
 * the same stem, and the remaining tests use fixed files. Those are a fixture holding a block, a
 * temporary file without one, a missing path and the running test program itself.
 */
#include "platform/fileversion.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// programCarriesItsOwnBlock reads this definition back from the executable, so the internal name
// here must match the one it expects.
MV_DEFINE_VERSION_INFO(TestVersionInfo, "platform_fileversion", "version test");

class TestFileVersion : public QObject {
    Q_OBJECT
private slots:
    void versionToNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::newRow("plain") << "1.9.6.122" << ((1 << 24) + (9 << 16) + (6 << 8) + 122);
        QTest::newRow("letters around") << " v1.9.6. " << ((1 << 24) + (9 << 16) + (6 << 8));
        QTest::newRow("two parts") << "2.1" << ((2 << 24) + (1 << 16));
        QTest::newRow("part not a number") << "1.x.3" << ((1 << 24) + (3 << 8));
        // Parts are added after shifting, not masked: (6 << 8) + 300 = 1836 = (7 << 8) + 44, so
        // the excess moves into the third part.
        QTest::newRow("part above 255 carries") << "1.9.6.300" << ((1 << 24) + (9 << 16) + (7 << 8) + 44);
        QTest::newRow("no digits") << "abc" << 0;
        // 200 << 24 is 3355443200, above the largest int, hence the unsigned shift; converted to
        // int it is -939524096.
        QTest::newRow("wraps negative") << "200.0.0.0" << int(200u << 24);
    }
    void versionToNumber()
    {
        QFETCH(QString, text); QFETCH(int, number);
        QCOMPARE(VersionToNumber(text), number);
    }

    void compareVersions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        QTest::newRow("build 122 above 99") << "1.9.6.122" << "1.9.6.99" << 1;
        QTest::newRow("equal") << "1.3.6.68" << "1.3.6.68" << 0;
        QTest::newRow("missing parts are zero") << "1.9" << "1.9.0.0" << 0;
        QTest::newRow("minor decides") << "1.10.0.0" << "1.9.255.255" << 1;
        QTest::newRow("empty below any") << "" << "0.0.0.1" << -1;
        // The packed numbers would order these the other way, since 300 carries and gives
        // 1.9.7.44. The comparison must therefore go part by part, where 6 < 7 decides.
        QTest::newRow("large part no carry") << "1.9.6.300" << "1.9.7.0" << -1;
    }
    void compareVersions()
    {
        QFETCH(QString, a); QFETCH(QString, b); QFETCH(int, sign);
        QCOMPARE(CompareVersions(a, b), sign);
        // Swapping the arguments must flip the sign, so each row also covers the opposite order.
        QCOMPARE(CompareVersions(b, a), -sign);
    }

    void buildNumber()
    {
        QCOMPARE(VersionBuildNumber("1.9.6.122"), 122);
        QCOMPARE(VersionBuildNumber("1.9.6"), 0);
        QCOMPARE(VersionBuildNumber("1.9.6.x"), 0);
    }

    void readsBlockFromFile()
    {
        const QString file = QStringLiteral(MV_FIXTURES_DIR "/versioned.bin");
        QStringList names, values;
        QVERIFY(GetFileVersionStrings(file, names, values));
        // Empty values are left out; the order is the standard one.
        QCOMPARE(names, (QStringList{"CompanyName", "FileVersion", "InternalName", "OriginalFilename",
                                     "ProductName", "ProductVersion"}));
        // The key is found although its case differs from the stored FileVersion.
        QCOMPARE(GetFileVersionValue(file, "FILEVERSION"), QString("1.3.6.68"));
        QCOMPARE(GetFileVersionValue(file, "LegalCopyright"), QString());
    }

    void fileWithoutBlockOrMissing()
    {
        QTemporaryDir dir;
        const QString plain = dir.filePath("plain");
        QFile f(plain);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("no version here");
        f.close();
        QStringList names, values;
        // A readable file without a block counts as success with empty lists; false is kept for a
        // file that cannot be read, as below.
        QVERIFY(GetFileVersionStrings(plain, names, values));
        QVERIFY(names.isEmpty());
        QVERIFY(!GetFileVersionStrings(dir.filePath("missing"), names, values));
        QCOMPARE(GetFileVersionValue(dir.filePath("missing"), "FileVersion"), QString());
    }

    void programCarriesItsOwnBlock()
    {
        // The block defined above is kept by the linker, and the scan skips the reader's own
        // code to find it.
        const QString self = QCoreApplication::applicationFilePath();
        QCOMPARE(GetFileVersionValue(self, "FileVersion"), QString(MV_VERSION_TEXT));
        QCOMPARE(GetFileVersionValue(self, "InternalName"), QString("platform_fileversion"));
    }
};

QTEST_GUILESS_MAIN(TestFileVersion)
#include "tst_fileversion.moc"
