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
#include "plantedentries.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QtTest>

#include <sys/file.h>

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
    QVERIFY(data.Save(TDataChange::CompanyData));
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

// The tables each category stands for, as the company list form names them: the chart of
// accounts (its per-session totals are no stored table), journals with their VAT types, cost
// bearers, partners with their kinds, currencies, and the economic events with their lines.
const QList<QPair<QString, QStringList>> &categoryModel()
{
    static const QList<QPair<QString, QStringList>> model = {
        {QStringLiteral("Számlatükör"), {QStringLiteral("SzlaTukor")}},
        {QStringLiteral("Naplók"), {QStringLiteral("Naplok"), QStringLiteral("AFATipusok")}},
        {QStringLiteral("Költségviselők"), {QStringLiteral("Koltsegviselok")}},
        {QStringLiteral("Partnerek"), {QStringLiteral("PartnerTorzs"), QStringLiteral("PartnerJelleg")}},
        {QStringLiteral("Devizák"), {QStringLiteral("Devizak")}},
        {QStringLiteral("Gazd. események"), {QStringLiteral("GKodFejek"), QStringLiteral("GKodSorok")}},
    };
    return model;
}

// Every row of a company table as text (columns by name), sorted: two tables with equal lists
// hold the same rows. "<missing>" when the table is not there.
QStringList rowsOf(const QString &companyFolder, const QString &table)
{
    mvdata::CompanyDatabase db;
    if (!db.open(companyFolder + dbfiles::CompanyDatabase, QString())) return {QStringLiteral("<not open>")};
    QStringList rows;
    QSqlQuery q(db.connection());
    if (!q.exec(QStringLiteral("SELECT * FROM main.%1").arg(table))) return {QStringLiteral("<missing>")};
    while (q.next()) {
        QStringList values;
        // The record's columns: a new company's rows take row ids of their own.
        for (int i = 0; i < q.record().count(); ++i)
            if (q.record().fieldName(i).toUpper() != u"MVROWID") values << q.record().fieldName(i).toUpper() + u'=' + q.value(i).toString();
        values.sort();
        rows << values.join(u'|');
    }
    rows.sort();
    return rows;
}

// The template company Dat001 gets rows of its own in every category: two partners whose names
// share a prefix and a partner kind, six accounts of a year the empty template has none of (codes
// of one to six digits), a journal and a VAT type, two cost bearers, a currency with different
// buying, selling and middle rates, and an economic event of two lines.
void fillTemplateCompany(CompanyFixture &f)
{
    QVERIFY(f.open());
    mvdata::CompanyDatabase &db = f.gear.database();
    QVERIFY(addRow(db, QStringLiteral("PartnerTorzs"), {{"PARTNER", "P0001"}, {"NEV", "Minta Partner"}}));
    QVERIFY(addRow(db, QStringLiteral("PartnerTorzs"), {{"PARTNER", "P0002"}, {"TELEPHELY", 1}, {"NEV", "Minta Partner Kft"}}));
    QVERIFY(addRow(db, QStringLiteral("PartnerJelleg"), {{"JELLEG", 77}, {"SZOVEG", "Saját jelleg"}, {"BELSO", true}}));
    for (const char *code : {"9", "98", "987", "9876", "98765", "987654"})
        QVERIFY(addRow(db, QStringLiteral("SzlaTukor"), {{"EV", 2031}, {"SZAMLASZAM", code},
                                                         {"SZAMLANEV", QStringLiteral("Próba %1").arg(QLatin1String(code))}}));
    QVERIFY(addRow(db, QStringLiteral("Naplok"), {{"EV", 2031}, {"NAPLOJEL", "ZZ1"}, {"NAPLONEV", "Próba napló"}, {"SORSZAM", 41}}));
    QVERIFY(addRow(db, QStringLiteral("AFATipusok"), {{"EV", 2031}, {"AFATIPUS", 99}, {"SZOVEG", "Próba áfa"}}));
    QVERIFY(addRow(db, QStringLiteral("Koltsegviselok"), {{"KTSGVISELO", "KV1"}, {"SZOVEG", "Költséghely"}}));
    QVERIFY(addRow(db, QStringLiteral("Koltsegviselok"), {{"KTSGVISELO", "KV10"}, {"SZOVEG", "Költséghely 10"}}));
    QVERIFY(addRow(db, QStringLiteral("Devizak"), {{"DEVIZANEM", "XTS"}, {"DEVIZANEV", "Próba deviza"}, {"VETELI", 3950000},
                                                   {"ELADASI", 4050000}, {"MNB", 4000000}, {"DATUM", QDate(2031, 1, 2)}}));
    QVERIFY(addRow(db, QStringLiteral("GKodFejek"), {{"GKOD", "GK1"}, {"SZOVEG", "Próba esemény"}}));
    QVERIFY(addRow(db, QStringLiteral("GKodSorok"), {{"GKOD", "GK1"}, {"TETELSORSZ", 1}, {"TARTOZIK", "381"}, {"KOVETEL", "311"}}));
    QVERIFY(addRow(db, QStringLiteral("GKodSorok"), {{"GKOD", "GK1"}, {"TETELSORSZ", 2}, {"TARTOZIK", "5"}, {"KOVETEL", "454"}}));
    f.gear.CloseCompany();
    // Every table of every category now differs from the empty template's, so a table left
    // uncopied (or copied unasked) shows.
    for (const auto &[caption, tables] : categoryModel())
        for (const QString &t : tables)
            QVERIFY2(rowsOf(f.root.filePath(QStringLiteral("Dat001/")), t) != rowsOf(f.root.filePath(QStringLiteral("Alap/")), t),
                     qPrintable(t));
}

// Checks the company made from template 1 against the model: each table of a checked category
// row for row the template company's, every other one the empty template's.
void compareWithModel(const CompanyFixture &f, int number, const QStringList &checked)
{
    const QString made = f.root.filePath(QStringLiteral("Dat%1/").arg(number, 3, 10, QLatin1Char('0')));
    for (const auto &[caption, tables] : categoryModel()) {
        const QString from = f.root.filePath(checked.contains(caption) ? QStringLiteral("Dat001/") : QStringLiteral("Alap/"));
        for (const QString &t : tables) QCOMPARE(rowsOf(made, t), rowsOf(from, t));
    }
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
    void createTakesOverEveryCategoryWhole_data();
    void createTakesOverEveryCategoryWhole();
    void createWithATableMissing_data();
    void createWithATableMissing();
    void createRefusesAPlantedTemplate_data();
    void createRefusesAPlantedTemplate();
    void createFromATemplateOpenAtAnotherDesk();
    void createFromATemplateOfOtherColumns();
    void createFailsWhenTemplateMissing();
    void createPassesOverANumberTakenMeanwhile();
    void severalProgramsCreateAtOnce();
    void bothPastTheNumberEachGetsItsOwn();
    void unfinishedCreationFinishedOrRemoved_data();
    void unfinishedCreationFinishedOrRemoved();
    void creationKilledLeavesNoHalfMadeFolder();
    void creationsOfTwoMachinesOnOneRoot_data();
    void creationsOfTwoMachinesOnOneRoot();
    void plantsInACreationsPlacesAreLeft_data();
    void plantsInACreationsPlacesAreLeft();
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

void TestCompanyList::createTakesOverEveryCategoryWhole_data()
{
    QTest::addColumn<QStringList>("checked");
    QTest::addColumn<bool>("byForm");   // F5 "Mindet jelöl" and F3 in the company list form
    QStringList all;
    for (const auto &[caption, tables] : categoryModel()) {
        QTest::newRow(qPrintable(caption)) << QStringList{caption} << false;
        all << caption;
    }
    QTest::newRow("all") << all << false;
    QTest::newRow("all by F5 in the form") << all << true;
}

// A new company takes over every category asked for, each whole; the others keep the empty
// template's rows.
void TestCompanyList::createTakesOverEveryCategoryWhole()
{
    QFETCH(QStringList, checked);
    QFETCH(bool, byForm);
    CompanyFixture f;
    QVERIFY2(f.ready(), qPrintable(f.error));
    fillTemplateCompany(f);
    if (QTest::currentTestFailed()) return;
    // The template company is only read: not a byte of its folder changes (the form's rows have
    // it open in this session, which writes there of its own).
    const auto templateBefore = plantedTree(f.root.filePath(QStringLiteral("Dat001")));
    if (byForm) {
        QVERIFY(f.open());
        TFirmFM form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.FirmList->item(0)->setCheckState(Qt::Checked);   // company 1, the template
        QTest::keyClick(form.FirmList, Qt::Key_F5);
        QTest::keyClick(form.FirmList, Qt::Key_F3);
    } else {
        QList<int> categories;
        for (const QString &c : checked) categories << int(CategoryNames().indexOf(c));
        QVERIFY(!categories.contains(-1));
        QCOMPARE(CreateCompany(f.root.path(), 2, 1, categories), 2);
    }
    QCOMPARE(f.seam.messageNumbers(), QList<int>{8103});
    compareWithModel(f, 2, checked);
    if (!byForm) QCOMPARE(plantedTree(f.root.filePath(QStringLiteral("Dat001"))), templateBefore);
}

void TestCompanyList::createWithATableMissing_data()
{
    QTest::addColumn<QString>("folder");   // where the table is dropped before the creation
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("told");        // the user is told the template lacked it
    QTest::newRow("the template company lacks the event lines") << "Dat001/" << "GKodSorok" << true;
    QTest::newRow("the new company lacks the cost bearers") << "Alap/" << "Koltsegviselok" << false;
}

// A table missing on either side fails nothing: every other table is taken over whole; one the
// new company lacks is made and filled, one the template lacks keeps the new company's rows and
// is named to the user.
void TestCompanyList::createWithATableMissing()
{
    QFETCH(QString, folder);
    QFETCH(QString, table);
    QFETCH(bool, told);
    CompanyFixture f;
    QVERIFY2(f.ready(), qPrintable(f.error));
    fillTemplateCompany(f);
    if (QTest::currentTestFailed()) return;
    const QStringList emptyRows = rowsOf(f.root.filePath(QStringLiteral("Alap/")), table);
    QVERIFY(execIn(f.root.filePath(folder), QStringLiteral("DROP TABLE main.%1").arg(table)));
    QList<int> all;
    for (const auto &[caption, tables] : categoryModel()) all << int(CategoryNames().indexOf(caption));
    QCOMPARE(CreateCompany(f.root.path(), 2, 1, all), 2);
    const QString made = f.root.filePath(QStringLiteral("Dat002/"));
    if (told) {
        QCOMPARE(f.seam.messages.size(), 2);
        QVERIFY2(f.seam.messages.first().text.contains(table) && f.seam.messages.first().text.contains(QStringLiteral("Dat001")),
                 qPrintable(f.seam.messages.first().text));
        QCOMPARE(f.seam.messageNumbers().last(), 8103);
        QCOMPARE(rowsOf(made, table), emptyRows);
    } else {
        QCOMPARE(f.seam.messageNumbers(), QList<int>{8103});
        QCOMPARE(rowsOf(made, table), rowsOf(f.root.filePath(QStringLiteral("Dat001/")), table));
    }
    for (const auto &[caption, tables] : categoryModel())
        for (const QString &t : tables)
            if (t != table) QCOMPARE(rowsOf(made, t), rowsOf(f.root.filePath(QStringLiteral("Dat001/")), t));
}

void TestCompanyList::createRefusesAPlantedTemplate_data()
{
    QTest::addColumn<QString>("plant");   // what another user of the root put in the template's place
    QTest::newRow("the database a link to another's") << "database link";
    QTest::newRow("the company folder a link to another's") << "folder link";
    QTest::newRow("a pipe as the database's journal") << "journal fifo";
    QTest::newRow("a link as the database's log") << "log link";
}

// The template company lies in the shared root: a database reached through a link, or a pipe
// or link beside it where SQLite looks for its journal and log, is refused by name at once. The
// new company keeps the empty template's rows, the planted things and what they lead to stay
// as they were, and nothing waits on a pipe.
void TestCompanyList::createRefusesAPlantedTemplate()
{
    QFETCH(QString, plant);
    CompanyFixture f;
    QVERIFY2(f.ready(), qPrintable(f.error));
    fillTemplateCompany(f);
    if (QTest::currentTestFailed()) return;
    QTemporaryDir elsewhere;
    const QString templateFolder = f.root.filePath(QStringLiteral("Dat001"));
    const QString database = templateFolder + QStringLiteral("/") + dbfiles::CompanyDatabase;
    QString planted;   // the entry that names the refusal
    QStringList fifos;
    if (plant == u"database link") {
        QVERIFY(QFile::rename(database, elsewhere.filePath(dbfiles::CompanyDatabase)));
        QVERIFY(QFile::link(elsewhere.filePath(dbfiles::CompanyDatabase), database));
        planted = database;
    } else if (plant == u"folder link") {
        QVERIFY(QFile::rename(templateFolder, elsewhere.filePath(QStringLiteral("theirs"))));
        QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("theirs")), templateFolder));
        planted = templateFolder;
    } else if (plant == u"journal fifo") {
        planted = database + QStringLiteral("-journal");
        QVERIFY_PLANTED(planted, QStringLiteral("fifo"));
        fifos << planted;
    } else {
        planted = database + QStringLiteral("-wal");
        QVERIFY(writeTestFile(elsewhere.filePath(QStringLiteral("theirs.txt")), "theirs"));
        QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("theirs.txt")), planted));
    }
    const auto outsideBefore = plantedTree(elsewhere.path());
    QList<int> all;
    for (const auto &[caption, tables] : categoryModel()) all << int(CategoryNames().indexOf(caption));
    int made = 0;
    {
        FifoWatchdog watchdog(fifos);
        made = CreateCompany(f.root.path(), 2, 1, all);
        QVERIFY2(!watchdog.fired(), "the creation waited on the planted pipe");
    }
    QCOMPARE(made, 2);
    QCOMPARE(f.seam.messageNumbers(), QList<int>{8101});
    const QString text = f.seam.messages.first().text;
    QVERIFY2(text.contains(QStringLiteral("(A %1 állomány másolásakor.)").arg(dbfiles::CompanyDatabase))
                 && text.contains(QDir::toNativeSeparators(planted)),
             qPrintable(text));
    compareWithModel(f, 2, {});
    QCOMPARE(plantedTree(elsewhere.path()), outsideBefore);
}

// The template company open at another desk while the new company is made: what that desk
// committed and its log still holds is taken over, what it is still writing is not, and its
// open write holds nothing up.
void TestCompanyList::createFromATemplateOpenAtAnotherDesk()
{
    CompanyFixture f;
    QVERIFY2(f.ready(), qPrintable(f.error));
    fillTemplateCompany(f);
    if (QTest::currentTestFailed()) return;
    QVERIFY(f.open());
    QVERIFY(addRow(f.gear.database(), QStringLiteral("PartnerTorzs"), {{"PARTNER", "P0003"}, {"NEV", "Minta Partner Bt"}}));
    const QString dat001 = f.root.filePath(QStringLiteral("Dat001/"));
    mvdata::CompanyDatabase other;
    QVERIFY(other.open(dat001 + dbfiles::CompanyDatabase, QString()));
    mvdata::Transaction writing(other);
    QVERIFY(writing.isActive());
    QVERIFY(other.exec(QStringLiteral("INSERT INTO main.PartnerTorzs (PARTNER, NEV) VALUES (?, ?)"),
                       {QStringLiteral("P0004"), QStringLiteral("Minta Partner Zrt")}));
    QList<int> all;
    QStringList captions;
    for (const auto &[caption, tables] : categoryModel()) {
        all << int(CategoryNames().indexOf(caption));
        captions << caption;
    }
    QCOMPARE(CreateCompany(f.root.path(), 2, 1, all), 2);
    QCOMPARE(f.seam.messageNumbers(), QList<int>{8103});
    // The model: the template's committed rows, three partners of the prefix "Minta Partner".
    const QStringList partners = rowsOf(f.root.filePath(QStringLiteral("Dat002/")), QStringLiteral("PartnerTorzs"));
    QCOMPARE(partners.size(), rowsOf(f.root.filePath(QStringLiteral("Alap/")), QStringLiteral("PartnerTorzs")).size() + 3);
    QVERIFY(partners.join(u'\n').contains(QStringLiteral("NEV=Minta Partner Bt")));
    QVERIFY(!partners.join(u'\n').contains(QStringLiteral("Zrt")));
    compareWithModel(f, 2, captions);
}

// A template company of another data version: its partner table lacks the country code (made
// later) and has a column this program does not know. The rows come over by the columns both
// sides have; the new company's own column takes its default ("HU"), the unknown one stays out.
void TestCompanyList::createFromATemplateOfOtherColumns()
{
    CompanyFixture f;
    QVERIFY2(f.ready(), qPrintable(f.error));
    fillTemplateCompany(f);
    if (QTest::currentTestFailed()) return;
    const QString dat001 = f.root.filePath(QStringLiteral("Dat001/"));
    QVERIFY(execIn(dat001, QStringLiteral("UPDATE main.PartnerTorzs SET ORSZAGKOD = 'AT'")));
    QVERIFY(execIn(dat001, QStringLiteral("ALTER TABLE main.PartnerTorzs DROP COLUMN ORSZAGKOD")));
    QVERIFY(execIn(dat001, QStringLiteral("ALTER TABLE main.PartnerTorzs ADD COLUMN REGIOSZLOP TEXT NOT NULL DEFAULT 'x'")));
    const int partners = int(CategoryNames().indexOf(QStringLiteral("Partnerek")));
    QCOMPARE(CreateCompany(f.root.path(), 2, 1, {partners}), 2);
    QCOMPARE(f.seam.messageNumbers(), QList<int>{8103});
    // The model: each template row without the unknown column, with the country code "HU".
    QStringList expected;
    for (QString row : rowsOf(dat001, QStringLiteral("PartnerTorzs"))) {
        QStringList values = row.split(u'|');
        values.removeAll(QStringLiteral("REGIOSZLOP=x"));
        values << QStringLiteral("ORSZAGKOD=HU");
        values.sort();
        expected << values.join(u'|');
    }
    expected.sort();
    QCOMPARE(rowsOf(f.root.filePath(QStringLiteral("Dat002/")), QStringLiteral("PartnerTorzs")), expected);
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

namespace {

// The files a new company's folder holds: the template's own (its database under the company
// database's name), lock files aside.
QStringList templateFilesOf(const TestDataRoot &root)
{
    QStringList files;
    for (const QString &name : QDir(root.filePath(QStringLiteral("Alap"))).entryList(QDir::Files))
        if (!name.startsWith(QStringLiteral("Mirovan.")) && !name.startsWith(QStringLiteral("Common."))
            && !name.endsWith(QStringLiteral(".lock")))
            files << name;
    files << dbfiles::CompanyDatabase;
    files.sort();
    return files;
}

QStringList companyFolders(const TestDataRoot &root)
{
    return QDir(root.path()).entryList({QStringLiteral("Dat[0-9][0-9][0-9]")}, QDir::Dirs);
}

// Every company folder not among `before` is one a program was told it made (`made`), and
// holds a whole company: the template's files and its currencies.
void checkMadeCompaniesWhole(const TestDataRoot &root, const QStringList &before, const QSet<int> &made)
{
    const QStringList templateFiles = templateFilesOf(root);
    const qint64 templateCurrencies = rowCount(root.filePath(QStringLiteral("Alap/")), QStringLiteral("Devizak"));
    QVERIFY(templateCurrencies > 0);
    QSet<int> found;
    for (const QString &folder : companyFolders(root)) {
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

} // namespace

// Several programs creating a company at the same moment, round after round: each program told
// 8103 has a folder of its own holding a whole company (the template's database and its other
// files); any other was refused; no folder or file is left half made.
void TestCompanyList::severalProgramsCreateAtOnce()
{
    const QString maker = QCoreApplication::applicationDirPath() + QStringLiteral("/app_companymaker");
    QVERIFY(QFileInfo::exists(maker));
    TestDataRoot root;
    const QStringList before = companyFolders(root);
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
    checkMadeCompaniesWhole(root, before, made);
}

// Two programs creating a company, both having read the number the new company will get
// before either makes it: each round both are told 8103 naming a folder of their own, the
// numbers are the one both read and the next, and every folder made holds a whole company:
// no number is given twice and no folder is left half made.
void TestCompanyList::bothPastTheNumberEachGetsItsOwn()
{
    const QString desk = QCoreApplication::applicationDirPath() + QStringLiteral("/app_companymaker");
    QVERIFY(QFileInfo::exists(desk));
    TestDataRoot root;
    const QStringList before = companyFolders(root);
    constexpr int Rounds = 8;
    QSet<int> made;
    for (int round = 0; round < Rounds; ++round) {
        QProcess desks[2];
        for (QProcess &d : desks) {
            d.start(desk, {root.path()});
            QVERIFY(d.waitForStarted(30000));
        }
        for (QProcess &d : desks) QCOMPARE(nextAnswer(d), QStringLiteral("READY"));
        for (QProcess &d : desks) d.write("ask\n");
        QStringList asked;
        for (QProcess &d : desks) asked << nextAnswer(d);
        // Both read the same free number before either made anything.
        QCOMPARE(asked[0], asked[1]);
        const int number = asked[0].section(u' ', 1).toInt();
        QVERIFY2(number > 0, qPrintable(asked[0]));
        for (QProcess &d : desks) d.write("store\n");
        QSet<int> thisRound;
        for (QProcess &d : desks) {
            const QStringList result = nextAnswer(d).split(u' ');
            const QString text = nextAnswer(d);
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
    checkMadeCompaniesWhole(root, before, made);
}

namespace {

// Every file under the folder with its bytes' hash, to show what was left untouched (the
// open lock files of the programs aside).
QMap<QString, QByteArray> filesOf(const QString &folder)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QStringLiteral(".lock"))) continue;
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) out[path] = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
    return out;
}

bool writeFile(const QString &path, const QByteArray &bytes = QByteArray("x"))
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// What a creation killed at each of its steps leaves (its mark always in the folder): the next
// creation finishes a folder whose database was put in place, and removes any other, then takes
// the lowest free number. A whole company, a folder without the mark and a creation still
// under way (its mark held) are never touched.
void TestCompanyList::unfinishedCreationFinishedOrRemoved_data()
{
    QTest::addColumn<QString>("folder");        // where the killed creation worked
    QTest::addColumn<QStringList>("left");      // what it left beside its mark
    QTest::addColumn<bool>("finished");         // Dat002 stays as a whole company
    QTest::newRow("staging folder, mark only") << ".keszulo-ceg-4242-1" << QStringList() << false;
    QTest::newRow("folder renamed, mark only") << "Dat002" << QStringList() << false;
    QTest::newRow("staged database and its journal")
        << "Dat002" << QStringList{"keszulo-4242.db", "keszulo-4242.db-journal"} << false;
    QTest::newRow("staged database and template files")
        << "Dat002" << QStringList{"keszulo-4242.db", "CegAdatok.cfg"} << false;
    QTest::newRow("database in place, staged copy not yet removed")
        << "Dat002" << QStringList{"keszulo-4242.db", "CegAdatok.cfg", "Mirovan.db"} << true;
    QTest::newRow("database in place, only the mark left") << "Dat002" << QStringList{"CegAdatok.cfg", "Mirovan.db"} << true;
}

void TestCompanyList::unfinishedCreationFinishedOrRemoved()
{
    QFETCH(QString, folder);
    QFETCH(QStringList, left);
    QFETCH(bool, finished);
    TestDataRoot root;
    AppContextScope scope(root.path());
    mv::ScriptedInteraction seam;
    if (!QFileInfo::exists(root.filePath(QStringLiteral("Dat001/Mirovan.db"))))
        QVERIFY(CreateCompanyFromTemplate(QStringLiteral("Dat001/")));
    // Another program's creation under way in Dat005 (its mark held) and a folder without mark.
    QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("Dat004"))));
    QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("Dat005"))));
    QFile held(root.filePath(QStringLiteral("Dat005/keszulo-ceg.jel")));
    QVERIFY(held.open(QIODevice::WriteOnly));
    QCOMPARE(::flock(held.handle(), LOCK_EX | LOCK_NB), 0);
    const QString dir = root.filePath(folder) + u'/';
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(writeFile(dir + QStringLiteral("keszulo-ceg.jel"), "4242\n"));
    for (const QString &name : left) {
        if (name == dbfiles::CompanyDatabase || name.endsWith(QStringLiteral(".db")))
            QVERIFY(QFile::copy(root.filePath(QStringLiteral("Alap/Mirovan.db")), dir + name));
        else
            QVERIFY(writeFile(dir + name));
    }
    const QMap<QString, QByteArray> whole = filesOf(root.filePath(QStringLiteral("Dat001")));
    const QMap<QString, QByteArray> running = filesOf(root.filePath(QStringLiteral("Dat005")));

    const int number = NextFreeCompanyNumber(root.path());
    QCOMPARE(CreateCompany(root.path(), number, 0, {}), finished ? 3 : 2);
    QCOMPARE(seam.messageNumbers(), QList<int>{8103});
    // The creation's folder: finished as a company (the mark and staged copy gone), or gone.
    if (finished) {
        QStringList present = QDir(dir).entryList(QDir::Files | QDir::Hidden);
        present.removeIf([](const QString &n) { return n.endsWith(QStringLiteral(".lock")); });
        QCOMPARE(present, (QStringList{QStringLiteral("CegAdatok.cfg"), QStringLiteral("Mirovan.db")}));
    } else {
        QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral(".keszulo-ceg-4242-1"))));
    }
    QVERIFY(QFileInfo::exists(root.filePath(QStringLiteral("Dat002/Mirovan.db"))));
    QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("Dat002/keszulo-ceg.jel"))));
    QCOMPARE(filesOf(root.filePath(QStringLiteral("Dat001"))), whole);
    QVERIFY(QFileInfo(root.filePath(QStringLiteral("Dat004"))).isDir());
    QCOMPARE(filesOf(root.filePath(QStringLiteral("Dat005"))), running);
    QVERIFY(QDir(root.path()).entryList({QStringLiteral(".keszulo-ceg-*")}, QDir::Dirs | QDir::Hidden).isEmpty());
}

// Programs creating a company killed at whatever moment the kill finds them, many rounds: after
// the next creation every company folder holds a whole company, no staging folder or mark is
// left, and the company that stood before is untouched.
void TestCompanyList::creationKilledLeavesNoHalfMadeFolder()
{
    const QString maker = QCoreApplication::applicationDirPath() + QStringLiteral("/app_companymaker");
    TestDataRoot root;
    AppContextScope scope(root.path());
    mv::ScriptedInteraction seam;
    if (!QFileInfo::exists(root.filePath(QStringLiteral("Dat001/Mirovan.db"))))
        QVERIFY(CreateCompanyFromTemplate(QStringLiteral("Dat001/")));
    const QMap<QString, QByteArray> whole = filesOf(root.filePath(QStringLiteral("Dat001")));
    constexpr int Rounds = 30;
    for (int round = 0; round < Rounds; ++round) {
        QProcess program;
        program.start(maker, {root.path()});
        QVERIFY(program.waitForStarted());
        QCOMPARE(nextAnswer(program), QStringLiteral("READY"));
        program.write("go\n");
        QVERIFY(program.waitForBytesWritten(5000));
        // Killed while it works, or after it finished in the rounds the kill comes late.
        if (round % 3 == 2) program.waitForReadyRead(5000);
        program.kill();
        QVERIFY(program.waitForFinished(20000));
    }
    const int number = NextFreeCompanyNumber(root.path());
    QVERIFY(number > 1);
    QCOMPARE(CreateCompany(root.path(), number, 0, {}), number);
    QVERIFY(QDir(root.path()).entryList({QStringLiteral(".keszulo-ceg-*")}, QDir::Dirs | QDir::Hidden).isEmpty());
    for (const QString &folder : QDir(root.path()).entryList({QStringLiteral("Dat[0-9][0-9][0-9]")}, QDir::Dirs)) {
        const QString path = root.filePath(folder) + u'/';
        QVERIFY2(QFileInfo(path + dbfiles::CompanyDatabase).isFile(), qPrintable(folder));
        QVERIFY2(!QFileInfo::exists(path + QStringLiteral("keszulo-ceg.jel")), qPrintable(folder));
        QVERIFY2(QDir(path).entryList({QStringLiteral("keszulo-*")}, QDir::Files | QDir::Hidden).isEmpty(), qPrintable(folder));
        QVERIFY2(rowCount(path, QStringLiteral("Devizak")) > 0, qPrintable(folder));
    }
    // The numbers run without a gap: no number is held by what a killed program left.
    const QStringList companies = QDir(root.path()).entryList({QStringLiteral("Dat[0-9][0-9][0-9]")}, QDir::Dirs);
    QCOMPARE(companies.last(), QStringLiteral("Dat%1").arg(number, 3, 10, QLatin1Char('0')));
    QCOMPARE(companies.size(), qsizetype(number));
    QCOMPARE(filesOf(root.filePath(QStringLiteral("Dat001"))), whole);
}

// Two workstations on one data root ("gep-A" and "gep-B", one test process standing for both):
// a staging folder left without its mark by a creation killed at once names its process and
// machine, and is removed only by its own machine and only when that process is gone there; a
// process number says nothing about another machine, and a folder without the machine in its
// name (an older program's) is nobody's to remove. A mark being made that nobody holds is
// empty while its program has made it and not yet locked it: such a folder is judged as one
// without a mark; one its program wrote (it held the lock then) was left by a killed program.
void TestCompanyList::creationsOfTwoMachinesOnOneRoot_data()
{
    QTest::addColumn<QString>("madeOn");     // empty: the older name without machine
    QTest::addColumn<bool>("processAlive");
    QTest::addColumn<QString>("cleanedOn");
    QTest::addColumn<QByteArray>("beingMade");   // the mark being made, unlocked; null: none
    QTest::addColumn<bool>("removed");
    const QByteArray none, empty(""), written("4242\ngep-A\n");
    QTest::newRow("this machine's, its process gone") << "gep-A" << false << "gep-A" << none << true;
    QTest::newRow("another machine's, its number not alive here") << "gep-A" << false << "gep-B" << none << false;
    QTest::newRow("another machine's, its number alive here") << "gep-A" << true << "gep-B" << none << false;
    QTest::newRow("this machine's, its process at work") << "gep-A" << true << "gep-A" << none << false;
    QTest::newRow("no machine named") << "" << false << "gep-A" << none << false;
    QTest::newRow("another machine's mark not yet locked") << "gep-A" << false << "gep-B" << empty << false;
    QTest::newRow("this machine's mark not yet locked, process at work") << "gep-A" << true << "gep-A" << empty << false;
    QTest::newRow("this machine's mark not yet locked, process gone") << "gep-A" << false << "gep-A" << empty << true;
    QTest::newRow("another machine's mark written and let go") << "gep-A" << true << "gep-B" << written << true;
}

void TestCompanyList::creationsOfTwoMachinesOnOneRoot()
{
    QFETCH(QString, madeOn);
    QFETCH(bool, processAlive);
    QFETCH(QString, cleanedOn);
    QFETCH(QByteArray, beingMade);
    QFETCH(bool, removed);
    TestDataRoot root;
    AppContextScope scope(root.path());
    qint64 pid = QCoreApplication::applicationPid();
    if (!processAlive) {
        QProcess gone;
        gone.start(QStringLiteral("true"));
        QVERIFY(gone.waitForStarted());
        pid = gone.processId();
        QVERIFY(gone.waitForFinished());
    }
    SetMachineNameForCreations(madeOn);
    const QString name = madeOn.isEmpty() ? QStringLiteral(".keszulo-ceg-%1-1").arg(pid) : CompanyCreationStagingName(pid, 1);
    QVERIFY(QDir().mkpath(root.filePath(name)));
    if (!beingMade.isNull()) QVERIFY(writeFile(root.filePath(name + QStringLiteral("/keszulo-ceg.jel.uj")), beingMade));
    SetMachineNameForCreations(cleanedOn);
    const int handled = FinishUnfinishedCompanyCreations();
    SetMachineNameForCreations(QString());
    QCOMPARE(handled, removed ? 1 : 0);
    QCOMPARE(QFileInfo::exists(root.filePath(name)), !removed);
}

// Another user of the root plants a link to his own file or folder (or a pipe) where a creation
// or its clean-up works: the new company's folder name, the mark, the mark being made, a file or
// folder a killed creation left. Nothing is followed: what lies outside the root stays as it
// was, a creation whose place is taken says so (and goes on to the next number), and a folder
// holding a plant is left as it stands rather than emptied through it.
void TestCompanyList::plantsInACreationsPlacesAreLeft_data()
{
    QTest::addColumn<QString>("plant");   // relative to the root
    QTest::addColumn<QString>("kind");    // "file" / "folder": a link to the outside one; "fifo"
    QTest::addColumn<bool>("marked");     // a killed creation's mark beside the plant
    QTest::newRow("new company's folder a link") << "Dat002" << "folder" << false;
    QTest::newRow("new company's folder a pipe") << "Dat002" << "fifo" << false;
    QTest::newRow("mark a link to a file") << "Dat002/keszulo-ceg.jel" << "file" << false;
    QTest::newRow("mark a pipe") << "Dat002/keszulo-ceg.jel" << "fifo" << false;
    QTest::newRow("mark being made a link") << ".keszulo-ceg-4242-1/keszulo-ceg.jel.uj" << "file" << false;
    QTest::newRow("left file a link") << "Dat002/CegAdatok.cfg" << "file" << true;
    QTest::newRow("left folder a link") << "Dat002/Jegyzetek" << "folder" << true;
    QTest::newRow("staged copy a link") << "Dat002/keszulo-4242.db" << "file" << true;
}

void TestCompanyList::plantsInACreationsPlacesAreLeft()
{
    QFETCH(QString, plant);
    QFETCH(QString, kind);
    QFETCH(bool, marked);
    TestDataRoot root;
    AppContextScope scope(root.path());
    mv::ScriptedInteraction seam;
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.path();
    QVERIFY(writeFile(outside + QStringLiteral("/theirs.txt"), "theirs"));
    QVERIFY(QDir().mkpath(outside + QStringLiteral("/folder")));
    QVERIFY(writeFile(outside + QStringLiteral("/folder/keep.txt"), "keep"));
    const QString at = root.filePath(plant);
    QVERIFY(QDir().mkpath(QFileInfo(at).absolutePath()));
    if (marked) QVERIFY(writeFile(QFileInfo(at).absolutePath() + QStringLiteral("/keszulo-ceg.jel"), "4242\n"));
    if (kind == u"fifo") QVERIFY_PLANTED(at, kind);
    else QVERIFY(QFile::link(outside + (kind == u"file" ? QStringLiteral("/theirs.txt") : QStringLiteral("/folder")), at));
    const auto outsideBefore = plantedTree(outside);
    const QString placeFolder = root.filePath(plant.section(u'/', 0, 0));
    const auto placeBefore = plantedTree(placeFolder);
    const bool newFolder = !plant.contains(u'/');

    if (newFolder) {
        QString error;
        QCOMPARE(CreateCompanyInNewFolder(plant, &error), NewCompanyFolder::Taken);
        QCOMPARE(plantedKind(at), kind == u"fifo" ? QStringLiteral("fifo") : QStringLiteral("link"));
    } else {
        // A folder holding anything but plain files is left whole, never emptied through it.
        FinishUnfinishedCompanyCreations();
        QCOMPARE(plantedTree(placeFolder), placeBefore);
    }
    QCOMPARE(plantedTree(outside), outsideBefore);
    QVERIFY(QDir(root.path()).entryList({QStringLiteral(".keszulo-ceg-*")}, QDir::Dirs | QDir::Hidden).size()
            == (plant.startsWith(u'.') ? 1 : 0));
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
    // 9991 once, naming the folder; then the company kept open is named.
    QCOMPARE(f.seam.messageNumbers().count(9991), qsizetype(1));
    QCOMPARE(f.seam.messages.size(), qsizetype(2));
    QVERIFY(f.seam.messages.first().text.contains(QStringLiteral("Dat004/")));
    QVERIFY(f.seam.messages.last().text.contains(QStringLiteral("(Dat001/)")));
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
