// Company folders: the scan, the list texts and their order, the number of a new company,
// creating one from the template (with master data taken over from another company), and
// switching companies, also when the chosen one does not open.
#include "app/companylist.h"
#include "app/firmfm.h"
#include "data/cegadatok.h"
#include "data/dgear.h"
#include "data/storage/database.h"
#include "platform/scriptedinteraction.h"
#include "shell/appcontext.h"
#include "shell/settings.h"
#include "companyfixture.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QStandardPaths>
#include <QtTest>

using namespace companies;

namespace {

void makeFolders(const QString &root, const QList<int> &numbers)
{
    for (int n : numbers) QVERIFY(QDir().mkpath(root + CompanyFolder(n)));
}

void writeCompanyData(const QString &folder, const QString &name, const QString &tax)
{
    TCegAdatok data(folder);
    data.Rec.Nev = name;
    data.Rec.AdoSzam = tax;
    QVERIFY(data.Save());
}

qint64 rowCount(const QString &companyFolder, const QString &table)
{
    mvdata::CompanyDatabase db;
    if (!db.open(companyFolder + dbfiles::CompanyDatabase, QString())) return -1;
    bool ok = false;
    const QVariant v = db.scalar(QStringLiteral("SELECT COUNT(*) FROM main.%1").arg(table), {}, &ok);
    return ok ? v.toLongLong() : -1;
}

bool execIn(const QString &companyFolder, const QString &sql, const QVariantList &binds = {})
{
    mvdata::CompanyDatabase db;
    return db.open(companyFolder + dbfiles::CompanyDatabase, QString()) && db.exec(sql, binds);
}

} // namespace

class TestCompanyList : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void scanStopsAfterTenMissing_data();
    void scanStopsAfterTenMissing();
    void taxNumberGrouping_data();
    void taxNumberGrouping();
    void listTextsAndOrder();
    void itemNumbersAndSearch();
    void nextFreeNumber();
    void createCompanyFromTemplate();
    void createTakesOverCheckedCategories();
    void createFailsWhenTemplateMissing();
    void createPassesOverANumberTakenMeanwhile();
    void severalProgramsCreateAtOnce();
    void switchCompany();
    void failingSwitchKeepsTheOpenCompany();
    void formSwitchesAndCreates();
    void formWithoutSelectionAsks();
};

void TestCompanyList::scanStopsAfterTenMissing_data()
{
    QTest::addColumn<QList<int>>("folders");
    QTest::addColumn<QList<int>>("found");
    QTest::newRow("gap beyond ten") << QList<int>{1, 2, 14} << QList<int>{1, 2};
    QTest::newRow("gap of ten") << QList<int>{5, 15} << QList<int>{5, 15};
    QTest::newRow("first at ten") << QList<int>{10} << QList<int>{10};
    QTest::newRow("first at eleven") << QList<int>{11} << QList<int>{};
}

void TestCompanyList::scanStopsAfterTenMissing()
{
    QFETCH(QList<int>, folders);
    QFETCH(QList<int>, found);
    TestDataRoot root(false);
    makeFolders(root.path(), folders);
    QCOMPARE(ScanCompanyNumbers(root.path()), found);
}

void TestCompanyList::taxNumberGrouping_data()
{
    QTest::addColumn<QString>("tax");
    QTest::addColumn<QString>("shown");
    QTest::newRow("full") << "12345678901" << "12345678-9-01";
    QTest::newRow("empty") << "" << "00000000-0-00";
    QTest::newRow("blank") << "   " << "00000000-0-00";
    QTest::newRow("short") << "1234" << "1234--";
}

void TestCompanyList::taxNumberGrouping()
{
    QFETCH(QString, tax);
    QFETCH(QString, shown);
    QCOMPARE(FormatTaxNumber(tax), shown);
}

void TestCompanyList::listTextsAndOrder()
{
    TestDataRoot root(false);
    const QString r = root.path();
    makeFolders(r, {1, 2, 3, 4, 5});
    writeCompanyData(r + CompanyFolder(1), QStringLiteral("zeta Kft"), QStringLiteral("11111111122"));
    writeCompanyData(r + CompanyFolder(2), QStringLiteral("Alfa Bt"), QString());
    writeCompanyData(r + CompanyFolder(3), QString(), QStringLiteral("33333333344"));
    // A company data file that cannot be read.
    QVERIFY(QDir().mkpath(r + CompanyFolder(4) + QStringLiteral("CegAdatok.cfg")));
    writeCompanyData(r + CompanyFolder(5), QStringLiteral("ALFA BT"), QString());

    QStringList texts;
    for (const CompanyItem &i : ReadCompanyList(r)) texts << i.text;
    QCOMPARE(texts, (QStringList{
                        QStringLiteral("[003] !  Nincs név megadva  !  (Adószám: 33333333-3-44)"),
                        QStringLiteral("[002] Alfa Bt  (Adószám: 00000000-0-00)"),
                        QStringLiteral("[005] ALFA BT  (Adószám: 00000000-0-00)"),
                        QStringLiteral("[004] Nem cégkönyvtár vagy megsérült!"),
                        QStringLiteral("[001] zeta Kft  (Adószám: 11111111-1-22)"),
                    }));
}

void TestCompanyList::itemNumbersAndSearch()
{
    const QStringList texts = {QStringLiteral("[003] Béta"), QStringLiteral("[012] alfa"), QStringLiteral("[007] Ananász"),
                               QStringLiteral("[x1] rossz")};
    QCOMPARE(FindItemOfNumber(texts, 12), 1);
    QCOMPARE(FindItemOfNumber(texts, 5), -1);
    QCOMPARE(NumberOfItemText(texts.at(2)), 7);
    QCOMPARE(NumberOfItemText(texts.at(3)), 1);
    // From after the selected item, wrapping round, without regard to case.
    QCOMPARE(FindItemByInitial(texts, 1, u'a'), 2);
    QCOMPARE(FindItemByInitial(texts, 2, u'A'), 1);
    QCOMPARE(FindItemByInitial(texts, -1, u'b'), 0);
    QCOMPARE(FindItemByInitial(texts, 0, u'q'), -1);
}

void TestCompanyList::nextFreeNumber()
{
    TestDataRoot root(false);
    makeFolders(root.path(), {1, 3});
    QCOMPARE(NextFreeCompanyNumber(root.path()), 2);
}

void TestCompanyList::createCompanyFromTemplate()
{
    TestDataRoot root;
    AppContextScope scope(root.path());
    mv::ScriptedInteraction seam;
    QVERIFY(CreateCompany(root.path(), 2, 0, {}));
    QCOMPARE(seam.messageNumbers(), QList<int>{8103});
    QVERIFY(seam.messages.first().text.endsWith(QStringLiteral("(Az új cég könyvtára : Dat002/)")));
    QVERIFY(QFile::exists(root.filePath(QStringLiteral("Dat002/Mirovan.db"))));
    QCOMPARE(rowCount(root.filePath(QStringLiteral("Dat002/")), QStringLiteral("Devizak")),
             rowCount(root.filePath(QStringLiteral("Alap/")), QStringLiteral("Devizak")));
    // Listed with the no-name text until its company data is set.
    const QList<CompanyItem> items = ReadCompanyList(root.path());
    QCOMPARE(items.first().number, 2);
    QVERIFY(items.first().text.contains(QStringLiteral("Nincs név megadva")));
}

void TestCompanyList::createTakesOverCheckedCategories()
{
    TestDataRoot root;
    AppContextScope scope(root.path());
    mv::ScriptedInteraction seam;
    const QString dat001 = root.filePath(QStringLiteral("Dat001/"));
    // The template company has its own partner and no currencies.
    QVERIFY(execIn(dat001, QStringLiteral("INSERT INTO main.PartnerTorzs (PARTNER, NEV) VALUES (?, ?)"),
                   {QStringLiteral("P0001"), QStringLiteral("Minta Partner")}));
    QVERIFY(execIn(dat001, QStringLiteral("DELETE FROM main.Devizak")));
    const qint64 templateCurrencies = rowCount(root.filePath(QStringLiteral("Alap/")), QStringLiteral("Devizak"));
    QVERIFY(templateCurrencies > 0);

    const int partners = int(CategoryNames().indexOf(QStringLiteral("Partnerek")));
    QVERIFY(partners >= 0);
    QVERIFY(CreateCompany(root.path(), 2, 1, {partners}));
    QCOMPARE(seam.messageNumbers(), QList<int>{8103});
    const QString dat002 = root.filePath(QStringLiteral("Dat002/"));
    QCOMPARE(rowCount(dat002, QStringLiteral("PartnerTorzs")), rowCount(dat001, QStringLiteral("PartnerTorzs")));
    mvdata::CompanyDatabase db;
    QVERIFY(db.open(dat002 + dbfiles::CompanyDatabase, QString()));
    QCOMPARE(db.scalar(QStringLiteral("SELECT NEV FROM main.PartnerTorzs WHERE PARTNER = ?"), {QStringLiteral("P0001")}).toString(),
             QStringLiteral("Minta Partner"));
    // Unchecked categories keep the empty template's rows.
    QCOMPARE(rowCount(dat002, QStringLiteral("Devizak")), templateCurrencies);
}

void TestCompanyList::createFailsWhenTemplateMissing()
{
    TestDataRoot root;
    AppContextScope scope(root.path());
    mv::ScriptedInteraction seam;
    QVERIFY(QFile::remove(root.filePath(QStringLiteral("Alap/Mirovan.db"))));
    QVERIFY(!CreateCompany(root.path(), 2, 0, {}));
    QCOMPARE(seam.messageNumbers(), QList<int>{8101});
    QVERIFY(seam.messages.first().text.endsWith(QStringLiteral("(A Mirovan.db állomány másolásakor.)")));
    // No half-made company is left to be listed.
    QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("Dat002"))));
}

// Another program made the folder of the number this one chose (it is still copying into it):
// this one takes the next number and leaves the other's folder alone.
void TestCompanyList::createPassesOverANumberTakenMeanwhile()
{
    TestDataRoot root;
    AppContextScope scope(root.path());
    mv::ScriptedInteraction seam;
    QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("Dat002"))));
    QCOMPARE(CreateCompany(root.path(), 2, 0, {}), 3);
    QCOMPARE(seam.messageNumbers(), QList<int>{8103});
    QVERIFY(seam.messages.first().text.endsWith(QStringLiteral("(Az új cég könyvtára : Dat003/)")));
    QVERIFY(QFile::exists(root.filePath(QStringLiteral("Dat003/Mirovan.db"))));
    QVERIFY(QDir(root.filePath(QStringLiteral("Dat002"))).isEmpty());
}

// Several programs creating a company at the same moment, round after round: each program told
// 8103 has a folder of its own holding a whole company (the template's database and its other
// files); any other was refused; no folder or file is left half made.
void TestCompanyList::severalProgramsCreateAtOnce()
{
    const QString maker = QCoreApplication::applicationDirPath() + QStringLiteral("/app_companymaker");
    QVERIFY(QFileInfo::exists(maker));
    TestDataRoot root;
    const QDir templateDir(root.filePath(QStringLiteral("Alap")));
    QStringList templateFiles;
    for (const QString &name : templateDir.entryList(QDir::Files))
        if (!name.startsWith(QStringLiteral("Mirovan.")) && !name.startsWith(QStringLiteral("Common."))
            && !name.endsWith(QStringLiteral(".lock")))
            templateFiles << name;
    const qint64 templateCurrencies = rowCount(templateDir.path() + u'/', QStringLiteral("Devizak"));
    QVERIFY(templateCurrencies > 0);

    const QStringList before = QDir(root.path()).entryList({QStringLiteral("Dat[0-9][0-9][0-9]")}, QDir::Dirs);
    constexpr int Rounds = 6;
    constexpr int Programs = 4;
    QSet<int> made;
    for (int round = 0; round < Rounds; ++round) {
        QProcess programs[Programs];
        for (QProcess &p : programs) {
            p.start(maker, {root.path()});
            QVERIFY(p.waitForStarted());
        }
        for (QProcess &p : programs) QCOMPARE(nextAnswer(p), QStringLiteral("READY"));
        for (QProcess &p : programs) p.write("go\n");
        for (QProcess &p : programs) {
            const QStringList answer = nextAnswer(p).split(u' ');
            QVERIFY(p.waitForFinished(20000));
            const int number = answer.first().toInt();
            if (number == 0) {
                QVERIFY2(answer.contains(QStringLiteral("8101")), qPrintable(answer.join(u' ')));
                continue;
            }
            QCOMPARE(answer.mid(1), QStringList{QStringLiteral("8103")});
            QVERIFY2(!made.contains(number), qPrintable(QStringLiteral("Dat%1 told twice").arg(number)));
            made.insert(number);
        }
    }
    // Nothing refused here: each program finds a number of its own.
    QCOMPARE(made.size(), Rounds * Programs);
    // Every company folder is one that a program was told it made, and is whole.
    const QStringList folders = QDir(root.path()).entryList({QStringLiteral("Dat[0-9][0-9][0-9]")}, QDir::Dirs);
    QSet<int> found;
    for (const QString &folder : folders) {
        if (before.contains(folder)) continue;
        const int number = folder.mid(3).toInt();
        found.insert(number);
        const QString path = root.filePath(folder) + u'/';
        QCOMPARE(rowCount(path, QStringLiteral("Devizak")), templateCurrencies);
        QStringList expected = templateFiles;
        expected << dbfiles::CompanyDatabase;
        expected.sort();
        QStringList present = QDir(path).entryList(QDir::Files);
        present.removeIf([](const QString &n) { return n.endsWith(QStringLiteral(".lock")); });
        present.sort();
        QCOMPARE(present, expected);
    }
    QCOMPARE(found, made);
}

void TestCompanyList::switchCompany()
{
    CompanyFixture f;
    QVERIFY(CreateCompanyFromTemplate(QStringLiteral("Dat007/")));
    QVERIFY(f.open());
    QCOMPARE(SwitchCompany(7), SwitchResult::Switched);
    QCOMPARE(f.gear.DataFolder(), QStringLiteral("Dat007/"));
    QCOMPARE(SetupData().Utolso, 7);
    QVERIFY(f.seam.messages.isEmpty());
}

void TestCompanyList::failingSwitchKeepsTheOpenCompany()
{
    CompanyFixture f;
    QVERIFY(f.open());
    // A folder that holds no company database.
    QVERIFY(QDir().mkpath(f.root.filePath(QStringLiteral("Dat004"))));
    QCOMPARE(SwitchCompany(4), SwitchResult::KeptPrevious);
    QVERIFY(f.seam.messageNumbers().contains(9991));
    QVERIFY(f.seam.messages.last().text.endsWith(QStringLiteral("(Dat004/)")));
    QVERIFY(f.gear.isOpen());
    QCOMPARE(f.gear.DataFolder(), QStringLiteral("Dat001/"));
    QCOMPARE(SetupData().Utolso, 1);
}

void TestCompanyList::formSwitchesAndCreates()
{
    CompanyFixture f;
    QVERIFY(f.open());
    TDGear &gear = f.gear;
    mv::ScriptedInteraction &seam = f.seam;

    TFirmFM form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(form.FirmList->count(), 1);
    QCOMPARE(form.FirmList->currentRow(), 0);   // the open company

    // F3 makes Dat002 and selects it.
    QTest::keyClick(form.FirmList, Qt::Key_F3);
    QCOMPARE(seam.messageNumbers(), QList<int>{8103});
    QCOMPARE(form.FirmList->count(), 2);
    QCOMPARE(NumberOfItemText(form.FirmList->currentItem()->text()), 2);
    QVERIFY(gear.DataFolder() == QStringLiteral("Dat001/"));   // created, not opened

    // Enter switches to it and closes the form.
    QTest::keyClick(form.FirmList, Qt::Key_Return);
    QCOMPARE(form.result(), TFirmFM::SwitchedResult);
    QCOMPARE(gear.DataFolder(), QStringLiteral("Dat002/"));
}

void TestCompanyList::formWithoutSelectionAsks()
{
    CompanyFixture f;
    QVERIFY(f.open());
    TDGear &gear = f.gear;
    mv::ScriptedInteraction &seam = f.seam;
    TFirmFM form;
    form.show();
    form.FirmList->clearSelection();
    form.FirmList->setCurrentItem(nullptr);
    form.AC_SelectExecute();
    QCOMPARE(seam.messageNumbers(), QList<int>{8102});
    QVERIFY(seam.messages.first().text.endsWith(QStringLiteral("(A listában kék sávban jelenik meg!)")));
    QVERIFY(form.isVisible());
    QCOMPARE(gear.DataFolder(), QStringLiteral("Dat001/"));
}

QTEST_MAIN(TestCompanyList)
#include "tst_companylist.moc"
