// The main window's menu: every item with its name and caption in its place, which launchers
// are available, and the dispatch rules of the menu handlers.
#include "app/keldormain.h"
#include "quietwindow.h"
#include "app/menutree.h"
#include "controls/quickmenu.h"
#include "platform/scriptedinteraction.h"
#include "shell/appcontext.h"
#include "testdataroot.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

class TestMenuTree : public QObject {
    Q_OBJECT
private slots:
    void menuBarIsTheListedTree();
    void availableLaunchersAreEnabled_data();
    void availableLaunchersAreEnabled();
    void listKindsThatOpen_data();
    void listKindsThatOpen();
    void handlerIgnoresItemsOfOtherMenus();
};

namespace {

// "Path of captions" -> item name, in menu order, as the menu is specified.
const QList<QPair<QString, QString>> &expectedTree()
{
    static const QList<QPair<QString, QString>> t = {
        {"Bizonylatok", "KLM_Bizonylatok"},
        {"Bizonylatok/Könyvelés", "KLS_Konyveles"},
        {"Bizonylatok/Bizonylat karbantartás", "KLS_BizonylatKarbantartas"},
        {"Bizonylatok/Időszak zárása | nyitása", "KLS_IdoszakZarasNyitas"},
        {"Bizonylatok/Különleges áfák", "*"},
        {"Bizonylatok/Különleges áfák/Bolti átlag áfa számítás", "KLS_BoltiAtlagAFA"},
        {"Bizonylatok/Különleges áfák/Áfa-arányosítás", "KLS_AFAAranyositas"},
        {"Bizonylatok/Árfolyamkülönbözet számítás", "KLS_ArfolyamKulonbozet"},
        {"Bizonylatok/Átvezetések", "KLS_Atvezetesek"},
        {"Bizonylatok/Bizonylat átvétel", "*"},
        {"Bizonylatok/Bizonylat átvétel/Számlázó programból", "KLS_Import_Trennickbol"},
        {"Bizonylatok/Bizonylat átvétel/Pénztár programból", "KLS_Import_Penztarbol"},
        {"Bizonylatok/Bizonylat átvétel/Bér programból", "KLS_Import_Berbol"},
        {"Bizonylatok/Bizonylat átvétel/Tárgyieszköz-nyilvántartásból", "KLS_Import_Targyibol"},
        {"Bizonylatok/Bizonylat átvétel/XML importálás", "KLS_Import_XMLbol"},
        {"Bizonylatok/Év nyitás", "KLS_Nyitas"},
        {"Bizonylatok/Év zárás", "KLS_Zaras"},
        {"Kimutatások", "KLM_Kimutatasok"},
        {"Kimutatások/Főkönyvi kivonat", "KLS_FokonyviKivonat"},
        {"Kimutatások/Főkönyvi napló", "KLS_FokonyviNaplo"},
        {"Kimutatások/Könyvelési karton", "KLS_KonyvelesiKarton"},
        {"Kimutatások/Áfa-kimutatás", "*"},
        {"Kimutatások/Áfa-kimutatás/Új ÁFA kimutatás", "KLS_UjAFAKimutatas"},
        {"Kimutatások/Áfa-kimutatás/0460 bevallás - közösségi termékértékesítések", "N0460bevallskzssgitermkrtkestsek1"},
        {"Kimutatások/Áfa-kimutatás/0461 bevallás - közösségi termékbeszerzések", "N0460bevallskzssgitermkbeszerzsek1"},
        {"Kimutatások/Áfa-kimutatás/Eddig elkészített kimutatások", "*"},
        {"Kimutatások/Áfa-kimutatás/Eddig elkészített kimutatások/ÁFA kimutatások", "FAkimutatsok1"},
        {"Kimutatások/Áfa-kimutatás/Eddig elkészített kimutatások/0460 - közösségi termékértékesítések", "N0460kzssgitermkrtkestsek1"},
        {"Kimutatások/Áfa-kimutatás/Eddig elkészített kimutatások/0461 - közösségi termékbeszerzések", "N0461kzssgitermkbeszerzsek1"},
        {"Kimutatások/Áfa-kimutatás/Uniós sorok konvertálása", "KLS_EUConvert"},
        {"Kimutatások/Vevő | Szállító analitika", "KLS_VevoSzallitoAnalitika"},
        {"Kimutatások/Költségviselő analitika", "KLS_KtsgViseloAnalitika"},
        {"Kimutatások/Alvállalkozó analitika", "Alvllalkozanalitika1"},
        {"Kimutatások/Listák", "*"},
        {"Kimutatások/Listák/Bank lista", "KLS_Lista_Bank"},
        {"Kimutatások/Listák/Pénztár lista", "KLS_Lista_Penztar"},
        {"Kimutatások/Listák/Pénztárjelentés", "KLS_Penztarjelentes"},
        {"Kimutatások/Listák/Bizonylat lista", "KLS_Lista_Bizonylat"},
        {"Kimutatások/Listák/Könyvelési bizonylatok", "KLS_Lista_VegyesBizonylatok"},
        {"Kimutatások/Listák/Késedelmi kamat lista", "KLS_Lista_Kesedelmi"},
        {"Kimutatások/Listák/Partnerek lista", "KLS_Lista_Partner"},
        {"Kimutatások/Listák/Számlatükör lista", "KLS_Lista_Szamlatukor"},
        {"Kimutatások/Listák/Gazdasági események lista", "KLS_Lista_GazdEsemenyek"},
        {"Kimutatások/Listák/Költségviselők lista", "KLS_Lista_Koltsegviselok"},
        {"Kimutatások/Listák/Devizák", "KLS_Lista_Devizak"},
        {"Kimutatások/Listák/ÁFA típusok", "FAtpusok1"},
        {"Kimutatások/Listák/ÁFA sorok (inverz ÁFA típusok)", "FAsorok1"},
        {"Kimutatások/Listák/Mezőgazdasági komp. kimut.", "KLS_Lista_MgKomp"},
        {"Kimutatások/Mérleg | Eredménykimutatás", "KLS_MerlegEredmeny"},
        {"Kimutatások/Levelezés", "*"},
        {"Kimutatások/Levelezés/Egyenlegközlő | felszólító levél", "KLS_Egyenlegkozlo"},
        {"Kimutatások/Levelezés/Késedelmi kamat", "KLS_KesedelmiKamat"},
        {"Kimutatások/Mentett listák", "Mentettlistk1"},
        {"Cég törzsadatok", "KLM_CegTorzsAdatok"},
        {"Cég törzsadatok/Cégadatok", "KLS_CegAdatok"},
        {"Cég törzsadatok/Számlatükör", "KLS_SzamlaTukor"},
        {"Cég törzsadatok/Naplók", "KLS_Naplok"},
        {"Cég törzsadatok/Gazdasági események", "KLS_GazdEsemenyek"},
        {"Cég törzsadatok/Iratok", "*"},
        {"Cég törzsadatok/Iratok/Számviteli politika", "KLS_SzamvPolitika"},
        {"Cég törzsadatok/Iratok/Pénzkezelési szabályzat", "KLS_PenzKezeles"},
        {"Cég törzsadatok/Költségviselők", "KLS_KtsgViselok"},
        {"Cég törzsadatok/Árfolyamok", "KLS_CegArfolyamok"},
        {"Cég törzsadatok/Áfa típusok", "KLS_AfaTipusok"},
        {"Cég törzsadatok/Partnerek", "KLS_Partnerek"},
        {"Cég törzsadatok/Partner jellegek", "KLS_PartnerJellegek"},
        {"Cég törzsadatok/Megjegyzések", "KLS_Megjegyzesek"},
        {"Program törzsadatok", "KLM_ProgramTorzsAdatok"},
        {"Program törzsadatok/Beállítások", "*"},
        {"Program törzsadatok/Beállítások/Felhasználók", "KLS_Beallit_Felhasznalok"},
        {"Program törzsadatok/Beállítások/Környezet", "KLS_Beallit_Kornyezet"},
        {"Program törzsadatok/Beállítások/Nyomtató", "KLS_Beallit_Nyomtatok"},
        {"Program törzsadatok/Beállítások/Exportadatok", "KLS_Beallit_Export"},
        {"Program törzsadatok/Fizetési módok", "KLS_FizetesiModok"},
        {"Program törzsadatok/Országkódok", "KLS_Orszagkodok"},
        {"Program törzsadatok/Helységjegyzék", "KLS_Helysegek"},
        {"Technika", "KLM_Technika"},
        {"Technika/Cégváltás", "KLS_CegValtas"},
        {"Technika/Bejelentkezés", "KLS_Bejelentkezes"},
        {"Technika/Hibaszűrések", "KLS_HibaVizsgalat"},
        {"Technika/Adat mentés", "KLS_AdatMentes"},
        {"Technika/Adat töltés", "KLS_AdatToltes"},
        {"Technika/Program mentés", "KLS_ProgramMentes"},
        {"Technika/Program töltés", "KLS_ProgramToltes"},
        {"Technika/Szerviz", "KLS_Szerviz"},
        {"Technika/Új verzió | frissítés", "KLS_Ujverzio"},
        {"Információk", "KLM_Informaciok"},
        {"Információk/Program-információk", "KLS_Programinformaciok"},
        {"Információk/Bankszámlaszámok", "KLS_BankszamlaSzamok"},
        {"Információk/Üzemanyagárak", "KLS_UzemanyagArak"},
        {"Információk/Jegybanki alapkamat", "KLS_JegybankiKamat"},
        {"Információk/Határidők", "KLS_Hataridok"},
        {"Információk/Cégjegyzet", "KLS_CegJegyzet"},
        {"Információk/Átalános jegyzet", "KLS_AltalanosJegyzet"},
        {"Súgó", "KLM_Sugo"},
        {"Súgó/Dokumentáció", "KLS_Dokumentacio"},
        {"Súgó/Változások", "KLS_Valtozasok"},
        {"Súgó/Új áfabevallás dokumentáció", "jfabevallsdokumentci1"},
    };
    return t;
}

void walk(const QList<QAction *> &actions, const QString &prefix, QList<QPair<QString, QAction *>> &out)
{
    for (QAction *a : actions) {
        if (a->isSeparator()) continue;
        const QString path = prefix.isEmpty() ? MenuCaption(a) : prefix + u'/' + MenuCaption(a);
        out.append({path, a});
        if (QMenu *m = a->menu()) walk(m->actions(), path, out);
    }
}

} // namespace

void TestMenuTree::menuBarIsTheListedTree()
{
    TestDataRoot root(false);
    AppContextScope scope(root.path());
    TKeldorMain w(quietWindow());
    QList<QPair<QString, QAction *>> actual;
    walk(w.menuBar()->actions(), QString(), actual);
    QCOMPARE(actual.size(), expectedTree().size());
    for (int i = 0; i < actual.size(); ++i) {
        const auto &[path, name] = expectedTree().at(i);
        QCOMPARE(actual.at(i).first, path);
        if (name != u"*") QCOMPARE(actual.at(i).second->objectName(), name);
    }
    QCOMPARE(w.menuItem(QStringLiteral("KLS_Dokumentacio"))->shortcut(), QKeySequence(Qt::Key_F1));
    QVERIFY(!w.menuItem(QStringLiteral("KLS_Lista_Kesedelmi"))->isVisible());
}

// The launchers whose forms are part of the program run; every other item is disabled.
void TestMenuTree::availableLaunchersAreEnabled_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("enabled");
    for (const char *n : {"KLS_CegAdatok", "KLS_Beallit_Felhasznalok", "KLS_Beallit_Kornyezet", "KLS_Beallit_Nyomtatok",
                          "KLS_Beallit_Export", "KLS_CegValtas", "KLS_Bejelentkezes", "KLS_Programinformaciok",
                          "KLS_Valtozasok", "KLS_SzamlaTukor", "KLS_Naplok", "KLS_GazdEsemenyek", "KLS_KtsgViselok",
                          "KLS_CegArfolyamok", "KLS_AfaTipusok", "KLS_Partnerek", "KLS_PartnerJellegek", "KLS_Megjegyzesek",
                          "KLS_FizetesiModok", "KLS_Orszagkodok", "KLS_Helysegek", "KLS_Konyveles", "KLS_BizonylatKarbantartas", "KLS_AdatMentes",
                          "KLS_AdatToltes", "KLS_ProgramMentes", "KLS_ProgramToltes", "KLS_Ujverzio",
                          "KLS_Lista_Partner", "KLS_Lista_Bank", "FAtpusok1", "KLS_FokonyviNaplo", "KLS_KonyvelesiKarton",
                          "KLS_UjAFAKimutatas", "N0460bevallskzssgitermkrtkestsek1", "FAkimutatsok1",
                          "KLS_KtsgViseloAnalitika", "KLS_VevoSzallitoAnalitika", "Alvllalkozanalitika1",
                          "KLS_KesedelmiKamat", "KLS_HibaVizsgalat", "KLS_Szerviz", "KLS_FokonyviKivonat",
                          "KLS_Lista_Penztar", "KLS_Penztarjelentes", "Mentettlistk1",
                          "KLS_KulonlegesAFAk", "KLS_AFAAranyositas", "KLS_BoltiAtlagAFA",
                          "KLS_BizonylatAtvetel", "KLS_Import_Trennickbol", "KLS_Import_Penztarbol",
                          "KLS_Import_XMLbol", "KLS_Nyitas", "KLS_IdoszakZarasNyitas", "KLS_Zaras", "KLS_EUConvert",
                          "KLS_MerlegEredmeny", "KLS_Egyenlegkozlo", "KLS_BankszamlaSzamok", "KLS_CegJegyzet",
                          "KLS_AltalanosJegyzet", "KLS_Atvezetesek", "KLS_ArfolyamKulonbozet", "KLS_Dokumentacio",
                          "jfabevallsdokumentci1"})
        QTest::newRow(n) << QString::fromLatin1(n) << true;
    for (const char *n : {"KLS_Import_Berbol", "KLS_Lista_MgKomp",
                          // submenus whose items all wait for their forms
                          "KLS_Import_Targyibol"})
        QTest::newRow(n) << QString::fromLatin1(n) << false;
}

void TestMenuTree::availableLaunchersAreEnabled()
{
    QFETCH(QString, name);
    QFETCH(bool, enabled);
    TestDataRoot root(false);
    AppContextScope scope(root.path());
    TKeldorMain w(quietWindow());
    QAction *a = w.menuItem(name);
    QVERIFY(a);
    QCOMPARE(a->isEnabled(), enabled);
}

void TestMenuTree::listKindsThatOpen_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("opens");
    QTest::newRow("0") << 0 << false;
    QTest::newRow("1") << 1 << true;
    QTest::newRow("17") << 17 << true;
    QTest::newRow("18") << 18 << false;
    QTest::newRow("19") << 19 << true;
    QTest::newRow("23") << 23 << true;
    QTest::newRow("24") << 24 << false;
}

void TestMenuTree::listKindsThatOpen()
{
    QFETCH(int, kind);
    QFETCH(bool, opens);
    QCOMPARE(IsOpenableListKind(kind), opens);
}

void TestMenuTree::handlerIgnoresItemsOfOtherMenus()
{
    TestDataRoot root(false);
    AppContextScope scope(root.path());
    mv::ScriptedInteraction seam;
    TKeldorMain w(quietWindow());
    // "Bejelentkezés" belongs to "Technika": the handler of another menu leaves it alone, its own
    // runs the login (without a required login: the OS user at full rights).
    CurrentUserName().clear();
    w.KLM_SugoClick(w.menuItem(QStringLiteral("KLS_Bejelentkezes")));
    QVERIFY(CurrentUserName().isEmpty());
    w.KLM_TechnikaClick(w.menuItem(QStringLiteral("KLS_Bejelentkezes")));
    QVERIFY(!CurrentUserName().isEmpty());
    QCOMPARE(UserRightsLevel(), 3);
    QCOMPARE(w.StatusUser->text(), CurrentUserName());
}

QTEST_MAIN(TestMenuTree)
#include "tst_menutree.moc"
