// Two programs creating a company, both having read the number the new company will get
// before either makes it: each round both are told 8103 naming a folder of their own, the
// numbers are the one both read and the next, and every folder made holds a whole company
// (the template's database and files): no number is given twice and no folder is left half made.
#include "app/companylist.h"
#include "data/storage/database.h"
#include "companyfixture.h"

#include <QDir>
#include <QProcess>
#include <QSet>
#include <QtTest>

using namespace companies;

namespace {

qint64 rowCount(const QString &companyFolder, const QString &table)
{
    mvdata::CompanyDatabase db;
    if (!db.open(companyFolder + dbfiles::CompanyDatabase, QString())) return -1;
    bool ok = false;
    const QVariant v = db.scalar(QStringLiteral("SELECT COUNT(*) FROM main.%1").arg(table), {}, &ok);
    return ok ? v.toLongLong() : -1;
}

QString answer(QProcess &p)
{
    while (!p.canReadLine())
        if (!p.waitForReadyRead(30000)) return QStringLiteral("(no answer)");
    return QString::fromUtf8(p.readLine()).trimmed();
}

} // namespace

class TestCompanyDesks : public QObject {
    Q_OBJECT
private slots:
    void bothPastTheNumberEachGetsItsOwn();
};

void TestCompanyDesks::bothPastTheNumberEachGetsItsOwn()
{
    const QString desk = QCoreApplication::applicationDirPath() + QStringLiteral("/app_companydesk");
    QVERIFY(QFileInfo::exists(desk));
    TestDataRoot root;
    const QDir templateDir(root.filePath(QStringLiteral("Alap")));
    QStringList templateFiles;
    for (const QString &name : templateDir.entryList(QDir::Files))
        if (!name.startsWith(QStringLiteral("Mirovan.")) && !name.startsWith(QStringLiteral("Common."))
            && !name.endsWith(QStringLiteral(".lock")))
            templateFiles << name;
    templateFiles << dbfiles::CompanyDatabase;
    templateFiles.sort();
    const qint64 templateCurrencies = rowCount(templateDir.path() + u'/', QStringLiteral("Devizak"));
    QVERIFY(templateCurrencies > 0);
    const QStringList before = QDir(root.path()).entryList({QStringLiteral("Dat[0-9][0-9][0-9]")}, QDir::Dirs);

    constexpr int Rounds = 8;
    QSet<int> made;
    for (int round = 0; round < Rounds; ++round) {
        QProcess desks[2];
        for (QProcess &d : desks) {
            d.start(desk, {root.path()});
            QVERIFY(d.waitForStarted(30000));
        }
        for (QProcess &d : desks) QCOMPARE(answer(d), QStringLiteral("READY"));
        for (QProcess &d : desks) d.write("ask\n");
        QStringList asked;
        for (QProcess &d : desks) asked << answer(d);
        // Both read the same free number before either made anything.
        QCOMPARE(asked[0], asked[1]);
        const int number = asked[0].section(u' ', 1).toInt();
        QVERIFY2(number > 0, qPrintable(asked[0]));
        for (QProcess &d : desks) d.write("store\n");
        QSet<int> thisRound;
        for (QProcess &d : desks) {
            const QStringList result = answer(d).split(u' ');
            const QString text = answer(d);
            d.write("quit\n");
            QVERIFY(d.waitForFinished(30000));
            const int got = result.first().toInt();
            QCOMPARE(result.mid(1), QStringList{QStringLiteral("8103")});
            // The desk is told the folder it got, which may not be the number it read.
            QVERIFY2(text.endsWith(QStringLiteral("(Az új cég könyvtára : %1)").arg(CompanyFolder(got))), qPrintable(text));
            QVERIFY2(!made.contains(got), qPrintable(QStringLiteral("%1 given twice").arg(got)));
            made.insert(got);
            thisRound.insert(got);
        }
        QCOMPARE(thisRound, (QSet<int>{number, number + 1}));
    }
    // Every new folder is one a desk was told of, and holds a whole company.
    QSet<int> found;
    for (const QString &folder : QDir(root.path()).entryList({QStringLiteral("Dat[0-9][0-9][0-9]")}, QDir::Dirs)) {
        if (before.contains(folder)) continue;
        found.insert(folder.mid(3).toInt());
        const QString path = root.filePath(folder) + u'/';
        QCOMPARE(rowCount(path, QStringLiteral("Devizak")), templateCurrencies);
        QStringList present = QDir(path).entryList(QDir::Files);
        present.removeIf([](const QString &n) { return n.endsWith(QStringLiteral(".lock")); });
        present.sort();
        QCOMPARE(present, templateFiles);
    }
    QCOMPARE(found, made);
}

QTEST_MAIN(TestCompanyDesks)
#include "tst_companydesks.moc"
