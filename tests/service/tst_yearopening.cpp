// The year opening: a fixture company's first year opened from the predecessor program's two
// exchange files and the sibling program's one, the opening balances checked against figures
// computed by hand, the files archived after clean runs, and the opening deletion removing
// exactly the imported opening vouchers. One test drives the guide by its keys.
#include "companyfixture.h"
#include "modaldialog.h"
#include "nativefile.h"
#include "service/importdialog.h"
#include "service/yearopening.h"
#include "service/yearopeningwizard.h"
#include "shell/settings.h"
#include "showactive.h"

#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using namespace service;

namespace {

Money forint(int whole) { return Money::fromInt(whole); }

// What the vouchers entered by hand or taken over from the sibling programs post on 311.
constexpr int OtherVouchers = 3 * 10000;

QString account(const QString &number, const QString &name, int kind)
{
    return xmlRecord(QStringLiteral("FOKSZAMLA"), {{"EV", "2027"},
                                                   {"SZAMLASZAM", number},
                                                   {"SZAMLANEV", name},
                                                   {"KONTIRJELLEG", QString::number(kind)}});
}

// Journals, chart, templates and a cost bearer of the predecessor program.
QString takeOverFile()
{
    const QString journals =
        xmlRecord(QStringLiteral("NAPLO"), {{"EV", "2027"}, {"NAPLOJEL", "DNY"}, {"KEPTIPUS", "5"}, {"NAPLONEV", "Nyitó"},
                                            {"SORSZ_AUTO", "IGEN"}, {"SORSZ_JEL", "NY"}, {"SORSZAM", "1"}})
        + xmlRecord(QStringLiteral("NAPLO"), {{"EV", "2027"}, {"NAPLOJEL", "DVN"}, {"KEPTIPUS", "6"},
                                              {"NAPLONEV", "Vevő/szállító nyitó"}, {"SORSZ_AUTO", "IGEN"},
                                              {"SORSZ_JEL", "VN"}, {"SORSZAM", "1"}});
    const QString chart = account("311", "Vevők", 1) + account("384", "Bank", 4) + account("413", "Eredménytartalék", 0)
                          + account("454", "Szállítók", 2) + account("491", "Nyitómérleg számla", 0);
    const QString templates = xmlRecord(QStringLiteral("GAZDESEMENY"), {{"GKOD", "NYIT"}, {"SZOVEG", "Nyitás"}},
                                        xmlRecord(QStringLiteral("GSOROK"), {{"TARTOZIK", "384"}, {"KOVETEL", "491"}}));
    return exchangeFile(xmlBlock(QStringLiteral("NAPLOK"), journals) + xmlBlock(QStringLiteral("GAZDASAGIESEMENYEK"), templates)
                        + xmlBlock(QStringLiteral("KOLTSEGVISELOK"),
                                   xmlRecord(QStringLiteral("KOLTSEGVISELO"), {{"KTSGVISELO", "K1"}, {"SZOVEG", "Központ"}}))
                        + xmlBlock(QStringLiteral("SZAMLATUKOR"), chart));
}

QString openingVoucher(const QString &journal, const QString &number, const QString &debit, const QString &credit,
                       const QString &amount, const QString &partner = QString())
{
    return xmlRecord(QStringLiteral("BIZONYLAT"),
                     {{"EV", "2027"}, {"NAPLOJEL", journal}, {"BIZONYSZAM", number}, {"BIZONYKELT", "2027.01.01"},
                      {"PARTNER", partner}},
                     xmlRecord(QStringLiteral("TETEL"), {{"EV", "2027"}, {"NAPLOJEL", journal}, {"TARTOZIK", debit},
                                                         {"KOVETEL", credit}, {"FORINTOSSZEG", amount}, {"PARTNER", partner}}));
}

QString partner(const QString &code, const QString &name)
{
    return xmlRecord(QStringLiteral("PARTNER"), {{"PARTNER", code}, {"NEV", name}});
}

// The predecessor's openings: an open customer and supplier invoice with their partners, the
// bank balance and the retained earnings.
QString openingFile()
{
    return exchangeFile(xmlBlock(QStringLiteral("BIZONYLATOK"),
                                 openingVoucher("DVN", "NY/1", "311", "491", "12700", "P1")
                                     + openingVoucher("DVN", "NY/2", "491", "454", "5000", "P2")
                                     + openingVoucher("DNY", "NY/3", "384", "491", "250000")
                                     + openingVoucher("DNY", "NY/4", "491", "413", "257700"))
                        + xmlBlock(QStringLiteral("PARTNEREK"), partner("P1", "Vevő Kft") + partner("P2", "Szállító Bt")));
}

// The sibling program's file: a cost bearer, a partner and a numberless voucher.
QString siblingFile()
{
    return exchangeFile(xmlBlock(QStringLiteral("BIZONYLATOK"), openingVoucher("DVN", "", "311", "491", "3000", "P3"))
                        + xmlBlock(QStringLiteral("PARTNEREK"), partner("P3", "Harmadik Zrt"))
                        + xmlBlock(QStringLiteral("KOLTSEGVISELOK"),
                                   xmlRecord(QStringLiteral("KOLTSEGVISELO"), {{"KTSGVISELO", "K2"}, {"SZOVEG", "Bolt"}})));
}

// Debit minus credit of the account over the year's posting lines.
Money balance(const QString &account)
{
    const auto lines = storedRows<TBizonylatTetelek, TBizonylatTetelRecord>(
        QStringLiteral("BizonylatTetelek"), QStringLiteral("EV=2027 AND (TARTOZIK=? OR KOVETEL=?)"), {account, account});
    Money sum;
    for (const TBizonylatTetelRecord &l : lines) {
        if (l.TARTOZIK == account) sum += l.FORINTOSSZ;
        if (l.KOVETEL == account) sum -= l.FORINTOSSZ;
    }
    return sum;
}

// A voucher of another origin, with one posting line.
bool storeOther(mvdata::CompanyDatabase &db, const QString &number, int automata)
{
    return addRow(db, QStringLiteral("BizonylatFej"),
                  {{"EV", 2027}, {"NAPLOJEL", QStringLiteral("V")}, {"BIZONYSZAM", number}, {"AUTOMATA", automata},
                   {"BIZONYKELT", QDate(2027, 1, 5)}, {"SOROK_KONT", 1}})
           && addRow(db, QStringLiteral("BizonylatTetelek"),
                     {{"EV", 2027}, {"NAPLOJEL", QStringLiteral("V")}, {"BIZONYSZAM", number}, {"TETELSORSZ", 1},
                      {"TARTOZIK", QStringLiteral("311")}, {"KOVETEL", QStringLiteral("911")}, {"FORINTOSSZ", qint64(Money::fromInt(10000).units())}});
}

} // namespace

class TestYearOpening : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<CompanyFixture> m_world;
    QString m_path;

    mvdata::CompanyDatabase &db() { return m_world->gear.database(); }

    // The balances the three files open, computed by hand (beside the three other vouchers'
    // 10,000 each on the customers' account).
    void checkOpeningBalances()
    {
        QCOMPARE(balance(QStringLiteral("311")), forint(12700 + 3000 + OtherVouchers));
        QCOMPARE(balance(QStringLiteral("454")), forint(-5000));
        QCOMPARE(balance(QStringLiteral("384")), forint(250000));
        QCOMPARE(balance(QStringLiteral("413")), forint(-257700));
        QCOMPARE(balance(QStringLiteral("491")), forint(-12700 + 5000 - 250000 + 257700 - 3000));
    }

private slots:
    void init()
    {
        m_world = std::make_unique<CompanyFixture>();
        QVERIFY2(m_world->ready(), qPrintable(m_world->error));
        QVERIFY(m_world->open());
        SetupData().ImportDir = m_world->root.path() + QStringLiteral("Import");
        QVERIFY(QDir().mkpath(SetupData().ImportDir));
        m_path = SetupData().ImportDir + QStringLiteral("/Feladas.xml");
        // Vouchers entered by hand and taken over from the cash desk and the invoicing program.
        QVERIFY(storeOther(db(), QStringLiteral("K-1"), 0));
        QVERIFY(storeOther(db(), QStringLiteral("K-2"), 1));
        QVERIFY(storeOther(db(), QStringLiteral("K-3"), 3));
    }
    void cleanup() { m_world.reset(); }

    void openingFromBothSourcesAndDeletion()
    {
        QVERIFY(rowCount(QStringLiteral("SzlaTukor")) > 5);
        QVERIFY(writeFile(m_path, takeOverFile()));
        TImportLog log;
        QString archived;
        const TNativeImportRun first = RunNativeImportFile(
            m_path, YearOpeningTakeOver(TYearOpeningStep::PredecessorTakeOver), log, &archived);
        QVERIFY(first.complete());
        QVERIFY(first.replaced);
        // A clean run's file is archived, not left for a second run.
        QVERIFY(!QFileInfo::exists(m_path));
        QVERIFY(QFileInfo::exists(archived));
        QCOMPARE(QFileInfo(archived).dir().dirName(), QStringLiteral("Archiv"));

        // A second take-over of the same file leaves exactly the file's templates and accounts.
        QVERIFY(writeFile(m_path, takeOverFile()));
        RunNativeImportFile(m_path, true, log);
        QCOMPARE(rowCount(QStringLiteral("SzlaTukor")), 5);
        QCOMPARE(rowCount(QStringLiteral("GKodFejek")), 1);
        QCOMPARE(rowCount(QStringLiteral("GKodSorok")), 1);
        QCOMPARE(rowCount(QStringLiteral("Naplok"), QStringLiteral("NAPLOJEL IN ('DNY','DVN')")), 2);

        QVERIFY(writeFile(m_path, openingFile()));
        QVERIFY(RunNativeImportFile(m_path, YearOpeningTakeOver(TYearOpeningStep::PredecessorOpening), log).complete());
        QVERIFY(writeFile(m_path, siblingFile()));
        const TNativeImportRun sibling =
            RunNativeImportFile(m_path, YearOpeningTakeOver(TYearOpeningStep::SiblingOpening), log);
        QVERIFY(sibling.complete());
        QVERIFY(!sibling.replaced);
        QCOMPARE(rowCount(QStringLiteral("PartnerTorzs")), 3);
        QCOMPARE(rowCount(QStringLiteral("Koltsegviselok")), 2);
        QCOMPARE(rowCount(QStringLiteral("BizonylatFej"), QStringLiteral("AUTOMATA=9")), 5);
        checkOpeningBalances();

        // The same opening file again: every voucher reported present, nothing stored, the file kept.
        QVERIFY(writeFile(m_path, openingFile()));
        TImportLog again;
        const TNativeImportRun repeated = RunNativeImportFile(m_path, false, again);
        QCOMPARE(repeated.storedOf(TNativeKind::Voucher), 0);
        QCOMPARE(repeated.refused, 6);
        QVERIFY(QFileInfo::exists(m_path));
        checkOpeningBalances();

        // The opening deletion: exactly the automatic opening vouchers and their lines.
        m_world->seam.messageAnswers.enqueue(mv::mrYes);
        const TOpeningDeletion deletion = DeleteOpeningVouchers();
        QVERIFY(deletion.deleted);
        QCOMPARE(deletion.count, 5);
        QCOMPARE(m_world->seam.messageNumbers().mid(m_world->seam.messageNumbers().indexOf(8201)), (QList<int>{8201, 8202}));
        QCOMPARE(rowCount(QStringLiteral("BizonylatFej"), QStringLiteral("AUTOMATA=9")), 0);
        QCOMPARE(rowCount(QStringLiteral("BizonylatFej")), 3);
        QCOMPARE(rowCount(QStringLiteral("BizonylatTetelek")), 3);
        QCOMPARE(balance(QStringLiteral("311")), forint(OtherVouchers));
        QCOMPARE(balance(QStringLiteral("384")), forint(0));
        // The master data of the opening stays.
        QCOMPARE(rowCount(QStringLiteral("PartnerTorzs")), 3);
    }

    void deletionNeedsRightsAndYes_data()
    {
        QTest::addColumn<int>("rights");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QList<int>>("asked");
        QTest::newRow("rights below 3") << 2 << int(mv::mrYes) << QList<int>{9905};
        QTest::newRow("answered no") << 3 << int(mv::mrNo) << QList<int>{8201};
    }
    void deletionNeedsRightsAndYes()
    {
        QFETCH(int, rights);
        QFETCH(int, answer);
        QFETCH(QList<int>, asked);
        TImportLog log;
        QVERIFY(writeFile(m_path, takeOverFile()));
        RunNativeImportFile(m_path, true, log);
        QVERIFY(writeFile(m_path, openingFile()));
        RunNativeImportFile(m_path, false, log);
        const int vouchers = rowCount(QStringLiteral("BizonylatFej"));
        QVERIFY(rowCount(QStringLiteral("BizonylatFej"), QStringLiteral("AUTOMATA=9")) > 0);
        m_world->seam.clear();
        UserRightsLevel() = rights;
        m_world->seam.messageAnswers.enqueue(answer);
        const TOpeningDeletion deletion = DeleteOpeningVouchers();
        QVERIFY(!deletion.deleted);
        QCOMPARE(m_world->seam.messageNumbers(), asked);
        QCOMPARE(rowCount(QStringLiteral("BizonylatFej")), vouchers);
    }

    void guideDrivenByKeys()
    {
        QWidget *form = RunYearOpeningWizard();
        QPointer<QWidget> guard(form);
        auto *wizard = static_cast<TEvNyitasForm *>(form);
        QVERIFY(showActive(*form));
        QCOMPARE(wizard->NyitasPages->currentWidget(), wizard->Nyitas_Dovrin);
        QCOMPARE(QApplication::focusWidget(), wizard->BTN_Dovrin_Import_1);

        // Each step opens the import dialog, which has run the native import when it shows.
        const auto step = [&](QWidget *button, const QString &content, bool takeOver, const QString &countLine) {
            QVERIFY(writeFile(m_path, content));
            QStringList logged;
            bool flag = !takeOver;
            ModalAnswer answer = answerModal<TImportDlg>([&](TImportDlg *dialog) {
                for (const TImportLogLine &l : dialog->log().lines) logged << l.message;
                flag = dialog->takeOver();
            });   // the answer closes the dialog
            QVERIFY(activate(form));
            QCOMPARE(QApplication::focusWidget(), button);
            QTest::keyClick(button, Qt::Key_Space);
            QTRY_VERIFY(answer.seen());
            QCOMPARE(flag, takeOver);
            QVERIFY2(logged.contains(countLine), qPrintable(logged.join(u'\n')));
            QVERIFY(!QFileInfo::exists(m_path));   // archived after the clean run
        };
        step(wizard->BTN_Dovrin_Import_1, takeOverFile(), true, QStringLiteral("5 importálható főkönyvi számlából 5 importálása volt sikeres!"));
        QVERIFY(activate(form));
        QCOMPARE(QApplication::focusWidget(), wizard->BTN_Dovrin_Import_1);
        QTest::keyClick(wizard->BTN_Dovrin_Import_1, Qt::Key_Tab);
        step(wizard->BTN_Dovrin_Import_2, openingFile(), false, QStringLiteral("4 importálható bizonylatból 4 importálása volt sikeres!"));
        QVERIFY(activate(form));
        QTest::keyClick(wizard->NyitasPages, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(wizard->NyitasPages->currentWidget(), wizard->Nyitas_Sarkel);
        wizard->BTN_Sarkel_Import->setFocus();
        step(wizard->BTN_Sarkel_Import, siblingFile(), false, QStringLiteral("1 importálható bizonylatból 1 importálása volt sikeres!"));
        checkOpeningBalances();
        QCOMPARE(rowCount(QStringLiteral("SzlaTukor")), 5);

        // F8 deletes the opening after the question; Esc closes (and frees) the guide.
        m_world->seam.messageAnswers.enqueue(mv::mrYes);
        QVERIFY(activate(form));
        QTest::keyClick(form, Qt::Key_F8);
        QVERIFY(m_world->seam.messageNumbers().contains(8202));
        QCOMPARE(rowCount(QStringLiteral("BizonylatFej"), QStringLiteral("AUTOMATA=9")), 0);
        QCOMPARE(rowCount(QStringLiteral("BizonylatFej")), 3);
        QTest::keyClick(form, Qt::Key_Escape);
        QTRY_VERIFY(guard.isNull());
    }
};

QTEST_MAIN(TestYearOpening)
#include "tst_yearopening.moc"
