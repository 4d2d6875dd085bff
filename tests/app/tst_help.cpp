// The user guide: its contents read from the contents page's links, the search over the pages'
// text, the page of each form, the shipped guide complete (every page listed, every link
// leading to a page), F1 in the invoice dialog opening the guide at the invoice page, F1 in the
// first form of every menu item opening the page that describes it, and the VAT-return
// document opened read-only from the menu.
#include "app/helpcontents.h"
#include "app/cegadatdlg.h"
#include "app/environmentsetupdlg.h"
#include "app/firmfm.h"
#include "controls/devizadlg.h"
#include "data/cegadatok.h"
#include "data/dgear.h"
#include "masterdata/devizaform.h"
#include "masterdata/naplo.h"
#include "periodend/euconvertform.h"
#include "periodend/eulistingeditor.h"
#include "periodend/exchangedifferencedialog.h"
#include "periodend/periodlockdialog.h"
#include "periodend/retailvatdialog.h"
#include "periodend/statementrowedit.h"
#include "periodend/transferrundialog.h"
#include "periodend/vatapportionmentdialog.h"
#include "periodend/vatreturnsform.h"
#include "periodend/vatsettlementform.h"
#include "periodend/yearendwizard.h"
#include "printing/previewform.h"
#include "reports/ledgerfilterdlg.h"
#include "reports/listkinds.h"
#include "reports/resultgrid.h"
#include "reports/savedlistloader.h"
#include "reports/trialbalancedialog.h"
#include "service/importdialog.h"
#include "service/servicedialog.h"
#include "service/yearopeningwizard.h"
#include "vouchers/bizonylatfm.h"
#include "vouchers/bizonylatqsfm.h"
#include "vouchers/searchdlg.h"
#include "app/helpwindow.h"
#include "app/keldormain.h"
#include "quietwindow.h"
#include "companyfixture.h"
#include "madeform.h"
#include "controls/maskededit.h"
#include "controls/quickmenu.h"
#include "modaldialog.h"
#include "plantedentries.h"
#include "printing/rtfeditor.h"
#include "showactive.h"
#include "vouchers/bizonylatadlg.h"
#include "vouchers/entrydialogs.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QString Fixture = QStringLiteral(MV_FIXTURES_DIR "/help/");

QStringList files(const QList<help::Page> &pages)
{
    QStringList out;
    for (const help::Page &p : pages) out << p.file;
    return out;
}

// The guide as the build ships it beside the programs.
QString shippedGuide() { return help::GuideFolder(qEnvironmentVariable("MIROVAN_BIN_DIR")); }

// What the forms of the help table need to be made, kept while they live.
struct FormWorld {
    TListaData data;
    TFokonyviKivonatParameter trial;
    TNaploListaParameter ledger;
    TCegAdatRecord company;
    TNaploRecord journal;
    TDevizaRecord currency;
    TBizonylatFejRecord position;
    periodend::TBevallasDefinicio definition;
};

struct HelpRow {
    const char *form;
    const char *page;   // the guide page the form's F1 opens
    std::function<std::unique_ptr<QWidget>(FormWorld &, TDGear &)> make;
};

// Every kind of form the guide has a page for, each by one form of it (a filter dialog by the
// trial balance's and the ledger card's, a register by the journals').
const QList<HelpRow> &helpRows()
{
    using namespace periodend;
    static const QList<HelpRow> table = {
        {"TFirmFM", "ceg.html", [](FormWorld &, TDGear &) { return madeForm<TFirmFM>(); }},
        {"TCegAdatDlg", "ceg.html", [](FormWorld &w, TDGear &) { return madeForm<TCegAdatDlg>(w.company); }},
        {"TEnvironmentSetupDlg", "telepites.html", [](FormWorld &, TDGear &) { return madeForm<TEnvironmentSetupDlg>(); }},
        {"TNaplokFM", "torzsadatok.html", [](FormWorld &, TDGear &) { return madeForm<TNaplokFM>(false, 2025); }},
        {"TNaplokDlg", "torzsadatok.html", [](FormWorld &w, TDGear &) { return madeForm<TNaplokDlg>(w.journal, 0); }},
        {"TDevizaFM", "torzsadatok.html", [](FormWorld &, TDGear &) { return madeForm<TDevizaFM>(false, QString()); }},
        {"TDevizaDlg", "torzsadatok.html", [](FormWorld &w, TDGear &) { return madeForm<TDevizaDlg>(w.currency, 0, 0); }},
        {"TPreBizonylatDlg", "konyveles.html", [](FormWorld &w, TDGear &) { return madeForm<TPreBizonylatDlg>(w.journal); }},
        {"TBizonylatFM", "karbantartas.html", [](FormWorld &, TDGear &) { return madeForm<TBizonylatFM>(); }},
        {"TBizKarbantartoKeresoDlg", "karbantartas.html", [](FormWorld &, TDGear &) { return madeForm<TBizKarbantartoKeresoDlg>(2025); }},
        {"TBizonylatQSFM", "karbantartas.html", [](FormWorld &w, TDGear &) { return madeForm<TBizonylatQSFM>(w.position); }},
        {"trial balance filter", "listak.html", [](FormWorld &w, TDGear &) { return madeForm<reports::TFokonyviKivonatSzuresFM>(w.trial); }},
        {"ledger card filter", "listak.html", [](FormWorld &w, TDGear &) {
             return madeForm<reports::TNaploSzuresFM>(reports::KindLedgerCard, w.ledger);
         }},
        {"TListaFM", "listak.html", [](FormWorld &w, TDGear &) { return madeForm<reports::TListaFM>(w.data, reports::TGridRows{}); }},
        {"TListaBetoltesFM", "listak.html", [](FormWorld &, TDGear &) { return madeForm<reports::TListaBetoltesFM>(QDir::tempPath()); }},
        {"TPreviewForm", "listak.html", [](FormWorld &, TDGear &) { return madeForm<TPreviewForm>(); }},
        {"TAFAElszamolForm", "afa.html", [](FormWorld &, TDGear &) { return madeForm<TAFAElszamolForm>(); }},
        {"TAFAToltesForm", "afa.html", [](FormWorld &, TDGear &) { return madeForm<TAFAToltesForm>(1); }},
        {"TBevallas0460Form", "afa.html", [](FormWorld &, TDGear &) { return madeForm<TBevallas0460Form>(); }},
        {"TBevallasInputFM", "afa.html", [](FormWorld &w, TDGear &) { return madeForm<TBevallasInputFM>(w.definition, 1); }},
        {"TBevallasBizonylatokForm", "afa.html", [](FormWorld &, TDGear &) {
             return madeForm<TBevallasBizonylatokForm>(QVector<const TEuVoucherRow *>{});
         }},
        {"TEUConvertForm", "afa.html", [](FormWorld &, TDGear &) { return madeForm<TEUConvertForm>(); }},
        {"TNyitoZaroDlg", "zaras.html", [](FormWorld &, TDGear &) { return madeForm<TNyitoZaroDlg>(); }},
        {"TEvzarasForm", "zaras.html", [](FormWorld &, TDGear &) { return madeForm<TEvzarasForm>(); }},
        {"TEvNyitasForm", "zaras.html", [](FormWorld &, TDGear &) { return madeForm<service::TEvNyitasForm>(); }},
        {"TAtvezetesekParameterForm", "zaras.html", [](FormWorld &, TDGear &) { return madeForm<TAtvezetesekParameterForm>(); }},
        {"TArfolyamKulonbozetDlg", "zaras.html", [](FormWorld &, TDGear &) { return madeForm<TArfolyamKulonbozetDlg>(); }},
        {"TAFAAranyositoDlg", "afa.html", [](FormWorld &, TDGear &) { return madeForm<TAFAAranyositoDlg>(); }},
        {"TBoltiAranyositasFM", "afa.html", [](FormWorld &, TDGear &) { return madeForm<TBoltiAranyositasFM>(); }},
        {"TImportDlg", "import.html", [](FormWorld &, TDGear &) {
             return madeForm<service::TImportDlg>(service::TImportSource::CashDesk, false);
         }},
        {"TExclusiveServiceDlg", "mentes.html", [](FormWorld &, TDGear &gear) { return madeForm<TExclusiveServiceDlg>(gear, true, false); }},
    };
    return table;
}

// Every menu item that opens a form of this program, by its path of captions, with the title
// of the guide page that describes that form (read from the guide: the page that names the
// menu item or the form's work; the contents where no page does). Left out: the items that
// start the maintenance utility instead of a form (Adat mentés, Adat töltés, Program mentés,
// Program töltés, Új verzió | frissítés), Dokumentáció (the guide itself) and Bejelentkezés
// (no form without a required login).
struct MenuHelpRow {
    const char *path;
    const char *title;
};

const char *const Contents = "Tartalom";
const char *const Entry = "Bizonylatok rögzítése: közös tudnivalók és billentyűk";
const char *const Browser = "Bizonylat karbantartás (böngésző)";
const char *const PeriodEnd = "Időszak zárása, átvezetések, év zárása és nyitása";
const char *const Vat = "Áfa-kimutatás és áfabevallás";
const char *const Import = "Bizonylat átvétel más programokból";
const char *const Lists = "Listák és kimutatások";
const char *const Company = "Cégek és cégadatok";
const char *const Registers = "Törzsadatok: számlatükör, naplók, partnerek, árfolyamok";
const char *const Setup = "Telepítés és első indítás";
const char *const Service = "Mentés, visszatöltés, frissítés, szerviz";

const QList<MenuHelpRow> &menuHelpRows()
{
    static const QList<MenuHelpRow> table = {
        {"Bizonylatok/Könyvelés", Entry},
        {"Bizonylatok/Bizonylat karbantartás", Browser},
        {"Bizonylatok/Időszak zárása | nyitása", PeriodEnd},
        // "Áfa-arányosítás, bolti átlagáfa" is a section of the VAT page.
        {"Bizonylatok/Különleges áfák/Bolti átlag áfa számítás", Vat},
        {"Bizonylatok/Különleges áfák/Áfa-arányosítás", Vat},
        {"Bizonylatok/Árfolyamkülönbözet számítás", PeriodEnd},
        // Transfers are described among the period-end work, not among the registers.
        {"Bizonylatok/Átvezetések", PeriodEnd},
        {"Bizonylatok/Bizonylat átvétel/Számlázó programból", Import},
        {"Bizonylatok/Bizonylat átvétel/Pénztár programból", Import},
        {"Bizonylatok/Bizonylat átvétel/XML importálás", Import},
        {"Bizonylatok/Év nyitás", PeriodEnd},
        {"Bizonylatok/Év zárás", PeriodEnd},
        {"Kimutatások/Főkönyvi kivonat", Lists},
        {"Kimutatások/Főkönyvi napló", Lists},
        {"Kimutatások/Könyvelési karton", Lists},
        // The list page sends the VAT list on to the VAT page, which covers the EU listings.
        {"Kimutatások/Áfa-kimutatás/Új ÁFA kimutatás", Vat},
        {"Kimutatások/Áfa-kimutatás/0460 bevallás - közösségi termékértékesítések", Vat},
        {"Kimutatások/Áfa-kimutatás/0461 bevallás - közösségi termékbeszerzések", Vat},
        {"Kimutatások/Áfa-kimutatás/Eddig elkészített kimutatások/ÁFA kimutatások", Vat},
        {"Kimutatások/Áfa-kimutatás/Eddig elkészített kimutatások/0460 - közösségi termékértékesítések", Vat},
        {"Kimutatások/Áfa-kimutatás/Eddig elkészített kimutatások/0461 - közösségi termékbeszerzések", Vat},
        {"Kimutatások/Áfa-kimutatás/Uniós sorok konvertálása", Vat},
        {"Kimutatások/Vevő | Szállító analitika", Lists},
        {"Kimutatások/Költségviselő analitika", Lists},
        {"Kimutatások/Alvállalkozó analitika", Lists},
        {"Kimutatások/Listák/Bank lista", Lists},
        {"Kimutatások/Listák/Pénztár lista", Lists},
        {"Kimutatások/Listák/Pénztárjelentés", Lists},
        {"Kimutatások/Listák/Bizonylat lista", Lists},
        {"Kimutatások/Listák/Könyvelési bizonylatok", Lists},
        {"Kimutatások/Listák/Partnerek lista", Lists},
        {"Kimutatások/Listák/Számlatükör lista", Lists},
        {"Kimutatások/Listák/Gazdasági események lista", Lists},
        {"Kimutatások/Listák/Költségviselők lista", Lists},
        {"Kimutatások/Listák/Devizák", Lists},
        {"Kimutatások/Listák/ÁFA típusok", Lists},
        {"Kimutatások/Listák/ÁFA sorok (inverz ÁFA típusok)", Lists},
        {"Kimutatások/Mérleg | Eredménykimutatás", Lists},
        // The letters and the late interest are made from the partner analytics.
        {"Kimutatások/Levelezés/Egyenlegközlő | felszólító levél", Lists},
        {"Kimutatások/Levelezés/Késedelmi kamat", Lists},
        {"Kimutatások/Mentett listák", Lists},
        {"Cég törzsadatok/Cégadatok", Company},
        {"Cég törzsadatok/Számlatükör", Registers},
        {"Cég törzsadatok/Naplók", Registers},
        {"Cég törzsadatok/Gazdasági események", Registers},
        {"Cég törzsadatok/Iratok/Számviteli politika", Contents},
        {"Cég törzsadatok/Iratok/Pénzkezelési szabályzat", Contents},
        {"Cég törzsadatok/Költségviselők", Registers},
        {"Cég törzsadatok/Árfolyamok", Registers},
        {"Cég törzsadatok/Áfa típusok", Registers},
        {"Cég törzsadatok/Partnerek", Registers},
        {"Cég törzsadatok/Partner jellegek", Registers},
        {"Cég törzsadatok/Megjegyzések", Registers},
        // "Beállítások": users and rights, environment, printer, export.
        {"Program törzsadatok/Beállítások/Felhasználók", Setup},
        {"Program törzsadatok/Beállítások/Környezet", Setup},
        {"Program törzsadatok/Beállítások/Nyomtató", Setup},
        {"Program törzsadatok/Beállítások/Exportadatok", Setup},
        {"Program törzsadatok/Fizetési módok", Registers},
        {"Program törzsadatok/Országkódok", Registers},
        {"Program törzsadatok/Helységjegyzék", Registers},
        {"Technika/Cégváltás", Company},
        {"Technika/Hibaszűrések", Service},
        {"Technika/Szerviz", Service},
        {"Információk/Program-információk", Contents},
        {"Információk/Bankszámlaszámok", Contents},
        {"Információk/Üzemanyagárak", Contents},
        {"Információk/Jegybanki alapkamat", Contents},
        {"Információk/Határidők", Contents},
        {"Információk/Cégjegyzet", Contents},
        {"Információk/Átalános jegyzet", Contents},
        {"Súgó/Változások", Contents},
        {"Súgó/Új áfabevallás dokumentáció", Contents},
    };
    return table;
}

// The menu item at a path of captions ("Bizonylatok/Átvezetések").
QAction *menuAction(TKeldorMain &w, const QString &path)
{
    QList<QAction *> actions = w.menuBar()->actions();
    QAction *found = nullptr;
    for (const QString &caption : path.split(u'/')) {
        found = nullptr;
        for (QAction *a : actions)
            if (!a->isSeparator() && MenuCaption(a) == caption) found = a;
        if (!found) return nullptr;
        actions = found->menu() ? found->menu()->actions() : QList<QAction *>{};
    }
    return found;
}

} // namespace

// A dialog that adds no meta-object of its own.
class TDialogWithoutMeta : public QDialog {};

class TestHelp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The contents page, then each page it links in link order, once; anchors count as their
    // page, links leaving the folder and links to missing pages are left out; titles unescaped.
    void contentsFollowTheLinks()
    {
        const QList<help::Page> pages = help::GuideContents(Fixture);
        QCOMPARE(files(pages), (QStringList{"index.html", "b.html", "a.html"}));
        QCOMPARE(pages[1].title, QStringLiteral("Második & oldal"));
        QCOMPARE(pages[2].title, QStringLiteral("Első oldal"));
        QVERIFY(help::GuideContents(Fixture + QStringLiteral("nincs/")).isEmpty());
    }

    void searchFindsEveryWord_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("case ignored, accented") << "áfa" << QStringList{"b.html", "a.html"};
        QTest::newRow("upper case typed") << "ÁFA" << QStringList{"b.html", "a.html"};
        QTest::newRow("every word") << "áfa bevallás" << QStringList{"a.html"};
        QTest::newRow("text of a tag is no text") << "title" << QStringList{};
        QTest::newRow("accent counts") << "afa" << QStringList{};
        QTest::newRow("no words") << "   " << QStringList{};
    }
    void searchFindsEveryWord()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        QCOMPARE(files(help::SearchGuide(Fixture, query)), found);
    }

    void pageOfForm_data()
    {
        QTest::addColumn<QStringList>("chain");
        QTest::addColumn<QString>("page");
        QTest::newRow("invoice") << QStringList{"TBizonylat_A_Dlg", "TPartnerEntryDialog", "TEntryDialog", "QDialog"} << "szamla.html";
        QTest::newRow("itemised opening, not the invoice its class derives from")
            << QStringList{"TBizonylat_N1_Dlg", "TBizonylat_A_Dlg", "TPartnerEntryDialog"} << "nyitas.html";
        QTest::newRow("bank by its base") << QStringList{"TBizonylat_B_Dlg", "TBizonylatItemDlg", "TShortEntryDialog"} << "bank.html";
        QTest::newRow("a register's list") << QStringList{"TPartnerFM", "TRegisterListForm", "QDialog"} << "torzsadatok.html";
        QTest::newRow("a class in a namespace") << QStringList{"periodend::TAFAElszamolForm", "QDialog"} << "afa.html";
        QTest::newRow("the VAT list's filter dialog, not the lists'")
            << QStringList{"periodend::TVatListParamsForm", "reports::TListFilterDialog", "QDialog"} << "afa.html";
        QTest::newRow("transfers, not the registers'")
            << QStringList{"periodend::TAtvezetesekFM", "TRegisterListForm", "QDialog"} << "zaras.html";
        QTest::newRow("no page of its own") << QStringList{"TSomethingElse", "QDialog"} << "index.html";
    }
    void pageOfForm()
    {
        QFETCH(QStringList, chain);
        QFETCH(QString, page);
        QCOMPARE(help::PageOfForm(chain), page);
    }

    // A form's own class leads its chain, also without a meta-object of its own (so the VAT
    // list's dialog is not taken for the filter dialog it specialises); each class once.
    void formClassChainStartsWithTheOwnClass()
    {
        QDialog plain;
        QCOMPARE(help::FormClassChain(plain), (QStringList{"QDialog", "QWidget", "QObject"}));
        TDialogWithoutMeta special;
        QCOMPARE(help::FormClassChain(special), (QStringList{"TDialogWithoutMeta", "QDialog", "QWidget", "QObject"}));
    }

    // Every shipped page is in the contents, every link of every page leads to a page, and
    // every page a form names exists.
    void shippedGuideIsWhole()
    {
        const QString folder = shippedGuide();
        const QStringList onDisk = QDir(folder).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
        QVERIFY2(onDisk.size() > 10, qPrintable(folder));
        QStringList listed = files(help::GuideContents(folder));
        listed.sort();
        QCOMPARE(listed, onDisk);
        static const QRegularExpression link(QStringLiteral("href=\"([^\"#]*)"));
        for (const QString &file : onDisk) {
            QFile f(folder + file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(f.readAll());
            QVERIFY2(html.contains(QStringLiteral("<title>")), qPrintable(file));
            for (auto it = link.globalMatch(html); it.hasNext();) {
                const QString target = it.next().captured(1);
                QVERIFY2(target.isEmpty() || onDisk.contains(target), qPrintable(file + QStringLiteral(" -> ") + target));
            }
        }
        for (const char *form : {"TKeldorMain", "TPreBizonylatDlg", "TBizonylat_A_Dlg", "TBizonylat_C_Dlg", "TBizonylatItemDlg",
                                 "TBizonylat_N1_Dlg", "TBizonylatFM", "TListFilterDialog", "TAFAElszamolForm", "TEvzarasForm",
                                 "TImportDlg", "TExclusiveServiceDlg", "TCegAdatDlg", "TRegisterListForm", "TSettingsDialog"})
            QVERIFY2(onDisk.contains(help::PageOfForm({QString::fromLatin1(form)})), form);
    }

    // The window: the contents listed, a search narrowing the list, Enter opening the found
    // page, a link followed and Alt+Left going back.
    void windowSearchesAndGoesBack()
    {
        THelpWindow w(Fixture, QStringLiteral("index.html"));
        QVERIFY(showActive(w));
        QCOMPARE(w.PageList->count(), 3);
        QCOMPARE(w.currentPage(), QStringLiteral("index.html"));
        w.SearchView->setFocus();
        QTest::keyClicks(w.SearchView, QStringLiteral("bevall"));
        QTest::keyClick(w.SearchView, Qt::Key_Return);
        QCOMPARE(w.PageList->count(), 1);
        QVERIFY(w.PageList->hasFocus());
        QTest::keyClick(w.PageList, Qt::Key_Return);
        QCOMPARE(w.currentPage(), QStringLiteral("a.html"));
        QVERIFY(w.BTN_Back->isEnabled());
        QTest::keyClick(w.Browser, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(w.currentPage(), QStringLiteral("index.html"));
        w.showPage(QStringLiteral("b.html"));
        QCOMPARE(w.currentPage(), QStringLiteral("b.html"));
        QTest::keyClick(w.Browser, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
    }

    // A page of the guide replaced by a pipe, a folder or an endless device or a link to one: the
    // contents leave it out at once, the window shows what stands there instead of the page,
    // and the folder is left as it was.
    void aPlantedPageIsRefusedAtOnce_data()
    {
        addPlantedRows(false);
    }
    void aPlantedPageIsRefusedAtOnce()
    {
        QFETCH(QString, planted);
        QFETCH(QString, found);
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/Sugo/");
        QVERIFY(copyTree(Fixture, folder));
        const QString page = folder + QStringLiteral("b.html");
        QVERIFY(QFile::remove(page));
        QVERIFY_PLANTED(page, planted);
        FifoWatchdog watchdog({page});
        const auto before = plantedTree(folder);
        QCOMPARE(files(help::GuideContents(folder)), (QStringList{"index.html", "a.html"}));
        THelpWindow w(folder, QStringLiteral("b.html"));
        QVERIFY(!watchdog.fired());
        QVERIFY2(w.Browser->toPlainText().contains(QStringLiteral("A(z) %1 helyén %2 áll, nem fájl.").arg(page, found)),
                 qPrintable(w.Browser->toPlainText()));
        QCOMPARE(plantedTree(folder), before);
    }

    // F1 in the invoice dialog, reached from the menu's "Könyvelés", opens the guide at the
    // invoice page; F1 in the main window at the contents.
    void f1OpensThePageOfTheForm()
    {
        CompanyFixture f;
        QVERIFY2(f.ready(), qPrintable(f.error));
        TKeldorMain w(quietWindow());
        QVERIFY(showActive(w));
        QVERIFY(w.runStartup());

        auto contents = answerModal<THelpWindow>([](THelpWindow *help) {
            QCOMPARE(help->currentPage(), QStringLiteral("index.html"));
            QVERIFY(help->Browser->toPlainText().contains(QStringLiteral("Fejezetek")));
            help->reject();
        });
        QTest::keyClick(&w, Qt::Key_F1);
        QVERIFY(contents.seen());

        auto prompt = answerModal<TPreBizonylatDlg>([](TPreBizonylatDlg *dlg) {
            QVERIFY(settle(dlg));
            dlg->EvView->SetAsInteger(2004);
            dlg->NaploJelView->setText(QStringLiteral("V"));
            QTest::keyClick(dlg->NaploJelView, Qt::Key_PageDown);
        });
        bool helpShown = false;
        auto entry = answerModal<TBizonylat_A_Dlg>([&helpShown](TBizonylat_A_Dlg *dlg) {
            QVERIFY(settle(dlg));
            auto help = answerModal<THelpWindow>([](THelpWindow *window) {
                QCOMPARE(window->currentPage(), QStringLiteral("szamla.html"));
                QCOMPARE(window->windowTitle(), QStringLiteral("  [  Mirovan súgó  ]  "));
                QVERIFY(window->Browser->toPlainText().contains(QStringLiteral("Vevő- és szállítói számla")));
                window->reject();
            });
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
            helpShown = help.seen();
            QVERIFY(dlg->isVisible());   // the form stays where it was
            dlg->reject();
        });
        w.menuItem(QStringLiteral("KLS_Konyveles"))->trigger();
        QVERIFY(prompt.seen());
        QVERIFY(entry.seen());
        QVERIFY(helpShown);
    }

    // F1 in each form the guide has a page for opens the guide at that page, the form staying
    // where it was.
    void f1InEveryForm_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < helpRows().size(); ++i) QTest::newRow(helpRows()[i].form) << i;
    }
    void f1InEveryForm()
    {
        QFETCH(int, index);
        CompanyFixture f;
        QVERIFY2(f.ready(), qPrintable(f.error));
        QVERIFY(f.open());
        QObject owner;
        InstallHelpKey(&owner);
        FormWorld w;
        w.company = CompanyData();
        w.data.ListKind = reports::KindChartOfAccounts;
        w.position.EV = 2025;
        const HelpRow &row = helpRows()[index];
        std::unique_ptr<QWidget> form = row.make(w, f.gear);
        QVERIFY(showActive(*form));
        QString shown;
        auto help = answerModal<THelpWindow>([&shown](THelpWindow *window) {
            shown = window->currentPage();
            window->reject();
        });
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : form.get();
        QTest::keyClick(target, Qt::Key_F1);
        QVERIFY(help.seen());
        QCOMPARE(shown, QString::fromLatin1(row.page));
        QVERIFY(form->isVisible());
    }

    // F1 in the first form each menu item opens shows the guide page that describes it: a
    // modal form while its launcher runs it, a window of its own once the launcher has shown
    // it. Whatever the launcher opens after the first form is closed unanswered.
    void f1InEveryMenuForm_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        for (const MenuHelpRow &row : menuHelpRows())
            QTest::newRow(row.path) << QString::fromUtf8(row.path) << QString::fromUtf8(row.title);
    }
    void f1InEveryMenuForm()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        CompanyFixture f;
        QVERIFY2(f.ready(), qPrintable(f.error));
        TKeldorMain w(quietWindow());
        QVERIFY(showActive(w));
        QVERIFY(w.runStartup());
        QAction *item = menuAction(w, path);
        QVERIFY(item && item->isEnabled());

        QString formClass, shown;
        bool helpShown = false;
        const auto pressF1 = [&](QWidget *front) {
            formClass = QString::fromLatin1(front->metaObject()->className());
            QVERIFY(settle(front));
            auto help = answerModal<THelpWindow>([&shown](THelpWindow *window) {
                shown = window->Browser->documentTitle();
                window->reject();
            });
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : front;
            QTest::keyClick(target, Qt::Key_F1);
            helpShown = help.seen();
        };
        const auto close = [](QWidget *form) {
            if (auto *d = qobject_cast<QDialog *>(form))
                d->reject();
            else
                form->close();
        };
        bool answered = false, busy = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (busy || !modal || !modal->isVisible()) return;
            busy = true;
            if (!answered) {
                answered = true;
                pressF1(modal);
            }
            close(modal);
            busy = false;
        });
        poll.start();
        const QWidgetList before = QApplication::topLevelWidgets();
        item->trigger();
        poll.stop();
        if (!answered) {
            QWidget *own = nullptr;
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->isVisible() && !before.contains(top)) own = top;
            QVERIFY2(own, "no form opened");
            pressF1(own);
            close(own);
        }
        QVERIFY2(helpShown, qPrintable(formClass));
        QVERIFY2(shown == title, qPrintable(formClass + QStringLiteral(": ") + shown));
    }

    // "Új áfabevallás dokumentáció" opens the shipped VAT-return document read-only.
    void vatReturnDocumentOpensReadOnly()
    {
        CompanyFixture f;
        QVERIFY2(f.ready(), qPrintable(f.error));
        QVERIFY(QFile::exists(f.root.filePath(QStringLiteral("Valtozasok/MirovanEU.rtf"))));
        TKeldorMain w(quietWindow());
        QVERIFY(w.runStartup());
        QAction *item = w.menuItem(QStringLiteral("jfabevallsdokumentci1"));
        QVERIFY(item && item->isEnabled());
        auto editor = answerModal<TEditorForm>([](TEditorForm *form) {
            QTextEdit *text = form->Editor;
            QVERIFY(!form->IsEditable());
            QVERIFY(text->isReadOnly());
            QVERIFY(text->toPlainText().contains(QStringLiteral("Áfa-kimutatás és áfabevallás")));
            form->close();
        });
        item->trigger();
        QVERIFY(editor.seen());
    }
};

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
