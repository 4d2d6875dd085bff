// The main program's launch of the maintenance utility: the company is closed, the utility of
// the program folder is started with "P1" and the operation, and the program ends.
#include "app/launchers.h"
#include "data/dgear.h"
#include "shell/appcontext.h"

#include <QtTest>

#include "companyfixture.h"

class TestMaintenanceLaunch : public QObject {
    Q_OBJECT
private slots:
    void utilityStartsWithTheOperation_data()
    {
        QTest::addColumn<int>("operation");
        QTest::newRow("data backup") << 1;
        QTest::newRow("data restore") << 2;
        QTest::newRow("new version") << 3;
        QTest::newRow("program backup") << 4;
        QTest::newRow("program restore") << 5;
    }
    void utilityStartsWithTheOperation()
    {
        QFETCH(int, operation);
        CompanyFixture f;
        QVERIFY2(f.ready(), qPrintable(f.error));
        QVERIFY(f.open());
        // A stand-in for the utility: writes its folder and arguments where the test reads them.
        const QString utility = f.root.filePath("Quorvel");
        QVERIFY(writeTestFile(utility, "#!/bin/sh\necho \"$(pwd) $*\" > started.txt\n"));
        QVERIFY(QFile::setPermissions(utility, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QWidget mainWindow;
        QVERIFY(StartMaintenanceUtility(operation, &mainWindow));
        QVERIFY(f.seam.messages.isEmpty());
        // The company is closed before the utility runs: a restore may replace it.
        QVERIFY(!f.gear.isOpen());
        const QString started = f.root.filePath("started.txt");
        QTRY_VERIFY(readTestFile(started).endsWith("\n"));
        QCOMPARE(QString::fromUtf8(readTestFile(started).trimmed()),
                 QDir(f.root.path()).absolutePath() + QStringLiteral(" P1 ") + QString::number(operation));
    }
};

QTEST_MAIN(TestMaintenanceLaunch)
#include "tst_maintenancelaunch.moc"
