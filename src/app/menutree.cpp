/*
 * Describes the whole main menu as one flat table and answers questions about its rows. Each row
 * names its parent, so the tree exists only through those names, and a top menu is a row with an
 * empty parent. The table is built on the first request and stays unchanged afterwards; the
 * lookups by name and the climb to the top menu all read that one copy. Two further functions hold
 * rules for running a row: which list kinds can be opened, and which launchers need an open
 * company.
 */
#include "app/menutree.h"

namespace {

// Launchers whose forms belong to subsystems not yet part of the program are disabled here;
// each is enabled together with the subsystem that brings its form.
MenuEntry item(const char *name, const char *caption, const char *parent, Launcher launcher,
               bool enabled, int tag = 0, int sub = 0, const char *argument = "")
{
    // Visibility and shortcut are not parameters: they keep the defaults of MenuEntry here, and
    // buildTable adjusts the few exceptions at its end. The texts are decoded as UTF-8 because the
    // captions contain accented letters.
    MenuEntry e;
    e.name = QString::fromUtf8(name);
    e.caption = QString::fromUtf8(caption);
    e.parent = QString::fromUtf8(parent);
    e.launcher = launcher;
    e.enabled = enabled;
    e.tag = tag;
    e.sub = sub;
    e.argument = QString::fromUtf8(argument);
    return e;
}

// A row that only opens a submenu: it has no launcher and is always enabled. Leaving out the
// parent makes it a top menu.
MenuEntry menu(const char *name, const char *caption, const char *parent = "")
{
    return item(name, caption, parent, Launcher::None, true);
}

// Rows are tied together by name alone. A name must be unique, because the lookup stops at the
// first match, and a parent must be spelled exactly like its row, otherwise TopMenuOf finds no top
// menu for the child. In every block a submenu's row stands before the rows that name it as
// parent.
QList<MenuEntry> buildTable()
{
    constexpr bool Built = true;
    // Marks the rows that are shown disabled: the payroll and fixed-asset imports, the
    // late-interest list and the agricultural list.
    constexpr bool NotBuilt = false;
    using L = Launcher;
    QList<MenuEntry> t;

    // The import rows share one launcher and differ by tag: 1 cash desk, 2 fixed assets, 3
    // invoicing, 4 XML. The payroll row has no launcher at all, so enabling it takes a launcher as
    // well as the flag.
    t << menu("KLM_Bizonylatok", "Bizonylatok")
      << item("KLS_Konyveles", "Könyvelés", "KLM_Bizonylatok", L::VoucherEntry, Built)
      << item("KLS_BizonylatKarbantartas", "Bizonylat karbantartás", "KLM_Bizonylatok", L::VoucherMaintenance, Built)
      << item("KLS_IdoszakZarasNyitas", "Időszak zárása | nyitása", "KLM_Bizonylatok", L::PeriodLock, Built)
      << menu("KLS_KulonlegesAFAk", "Különleges áfák", "KLM_Bizonylatok")
      << item("KLS_BoltiAtlagAFA", "Bolti átlag áfa számítás", "KLS_KulonlegesAFAk", L::RetailAverageVat, Built)
      << item("KLS_AFAAranyositas", "Áfa-arányosítás", "KLS_KulonlegesAFAk", L::VatApportionment, Built)
      << item("KLS_ArfolyamKulonbozet", "Árfolyamkülönbözet számítás", "KLM_Bizonylatok", L::ExchangeRateDifference, Built)
      << item("KLS_Atvezetesek", "Átvezetések", "KLM_Bizonylatok", L::Transfers, Built)
      << menu("KLS_BizonylatAtvetel", "Bizonylat átvétel", "KLM_Bizonylatok")
      << item("KLS_Import_Trennickbol", "Számlázó programból", "KLS_BizonylatAtvetel", L::VoucherImport, Built, 3)
      << item("KLS_Import_Penztarbol", "Pénztár programból", "KLS_BizonylatAtvetel", L::VoucherImport, Built, 1)
      << item("KLS_Import_Berbol", "Bér programból", "KLS_BizonylatAtvetel", L::None, NotBuilt)
      << item("KLS_Import_Targyibol", "Tárgyieszköz-nyilvántartásból", "KLS_BizonylatAtvetel", L::VoucherImport, NotBuilt, 2)
      << item("KLS_Import_XMLbol", "XML importálás", "KLS_BizonylatAtvetel", L::VoucherImport, Built, 4)
      << item("KLS_Nyitas", "Év nyitás", "KLM_Bizonylatok", L::YearOpening, Built)
      << item("KLS_Zaras", "Év zárás", "KLM_Bizonylatok", L::YearClosing, Built);

    // For ListOfKind the tag is the list kind, and it has to pass IsOpenableListKind. Kind 14 is
    // used by three rows told apart by sub: 0 for the customer and supplier analysis, 1 for the
    // balance letter, 2 for late interest. The FinishedVatLists rows number their tags 1 to 3 on
    // their own, so tag 1 there is not list kind 1. The two disabled lists carry 0, which is no
    // openable kind.
    t << menu("KLM_Kimutatasok", "Kimutatások")
      << item("KLS_FokonyviKivonat", "Főkönyvi kivonat", "KLM_Kimutatasok", L::ListOfKind, Built, 13)
      << item("KLS_FokonyviNaplo", "Főkönyvi napló", "KLM_Kimutatasok", L::ListOfKind, Built, 9)
      << item("KLS_KonyvelesiKarton", "Könyvelési karton", "KLM_Kimutatasok", L::ListOfKind, Built, 8)
      << menu("KLS_AFAKimutatas", "Áfa-kimutatás", "KLM_Kimutatasok")
      << item("KLS_UjAFAKimutatas", "Új ÁFA kimutatás", "KLS_AFAKimutatas", L::ListOfKind, Built, 15)
      << item("N0460bevallskzssgitermkrtkestsek1", "0460 bevallás - közösségi termékértékesítések", "KLS_AFAKimutatas", L::ListOfKind, Built, 22)
      << item("N0460bevallskzssgitermkbeszerzsek1", "0461 bevallás - közösségi termékbeszerzések", "KLS_AFAKimutatas", L::ListOfKind, Built, 23)
      << menu("KLS_EddigElkeszitett", "Eddig elkészített kimutatások", "KLS_AFAKimutatas")
      << item("FAkimutatsok1", "ÁFA kimutatások", "KLS_EddigElkeszitett", L::FinishedVatLists, Built, 1)
      << item("N0460kzssgitermkrtkestsek1", "0460 - közösségi termékértékesítések", "KLS_EddigElkeszitett", L::FinishedVatLists, Built, 2)
      << item("N0461kzssgitermkbeszerzsek1", "0461 - közösségi termékbeszerzések", "KLS_EddigElkeszitett", L::FinishedVatLists, Built, 3)
      << item("KLS_EUConvert", "Uniós sorok konvertálása", "KLS_AFAKimutatas", L::EuConvert, Built)
      << item("KLS_VevoSzallitoAnalitika", "Vevő | Szállító analitika", "KLM_Kimutatasok", L::ListOfKind, Built, 14)
      << item("KLS_KtsgViseloAnalitika", "Költségviselő analitika", "KLM_Kimutatasok", L::ListOfKind, Built, 16)
      << item("Alvllalkozanalitika1", "Alvállalkozó analitika", "KLM_Kimutatasok", L::ListOfKind, Built, 19)
      << menu("KLS_Listak", "Listák", "KLM_Kimutatasok")
      << item("KLS_Lista_Bank", "Bank lista", "KLS_Listak", L::ListOfKind, Built, 7)
      << item("KLS_Lista_Penztar", "Pénztár lista", "KLS_Listak", L::ListOfKind, Built, 10)
      << item("KLS_Penztarjelentes", "Pénztárjelentés", "KLS_Listak", L::ListOfKind, Built, 11)
      << item("KLS_Lista_Bizonylat", "Bizonylat lista", "KLS_Listak", L::ListOfKind, Built, 12)
      << item("KLS_Lista_VegyesBizonylatok", "Könyvelési bizonylatok", "KLS_Listak", L::ListOfKind, Built, 6)
      << item("KLS_Lista_Kesedelmi", "Késedelmi kamat lista", "KLS_Listak", L::ListOfKind, NotBuilt, 0)
      << item("KLS_Lista_Partner", "Partnerek lista", "KLS_Listak", L::ListOfKind, Built, 4)
      << item("KLS_Lista_Szamlatukor", "Számlatükör lista", "KLS_Listak", L::ListOfKind, Built, 1)
      << item("KLS_Lista_GazdEsemenyek", "Gazdasági események lista", "KLS_Listak", L::ListOfKind, Built, 2)
      << item("KLS_Lista_Koltsegviselok", "Költségviselők lista", "KLS_Listak", L::ListOfKind, Built, 3)
      << item("KLS_Lista_Devizak", "Devizák", "KLS_Listak", L::ListOfKind, Built, 5)
      << item("FAtpusok1", "ÁFA típusok", "KLS_Listak", L::ListOfKind, Built, 20)
      << item("FAsorok1", "ÁFA sorok (inverz ÁFA típusok)", "KLS_Listak", L::ListOfKind, Built, 21)
      << item("KLS_Lista_MgKomp", "Mezőgazdasági komp. kimut.", "KLS_Listak", L::ListOfKind, NotBuilt, 0)
      << item("KLS_MerlegEredmeny", "Mérleg | Eredménykimutatás", "KLM_Kimutatasok", L::ListOfKind, Built, 17)
      << menu("KLS_Levelezes", "Levelezés", "KLM_Kimutatasok")
      << item("KLS_Egyenlegkozlo", "Egyenlegközlő | felszólító levél", "KLS_Levelezes", L::ListOfKind, Built, 14, 1)
      << item("KLS_KesedelmiKamat", "Késedelmi kamat", "KLS_Levelezes", L::ListOfKind, Built, 14, 2)
      << item("Mentettlistk1", "Mentett listák", "KLM_Kimutatasok", L::SavedLists, Built);

    // Rows with an argument spell out tag and sub as 0, because the argument is the last optional
    // parameter. For the note files it is the file name, for the exchange rates it is the currency
    // code "HUF".
    t << menu("KLM_CegTorzsAdatok", "Cég törzsadatok")
      << item("KLS_CegAdatok", "Cégadatok", "KLM_CegTorzsAdatok", L::CompanyData, Built)
      << item("KLS_SzamlaTukor", "Számlatükör", "KLM_CegTorzsAdatok", L::ChartOfAccounts, Built)
      << item("KLS_Naplok", "Naplók", "KLM_CegTorzsAdatok", L::Journals, Built)
      << item("KLS_GazdEsemenyek", "Gazdasági események", "KLM_CegTorzsAdatok", L::EconomicEvents, Built)
      << menu("KLS_Iratok", "Iratok", "KLM_CegTorzsAdatok")
      << item("KLS_SzamvPolitika", "Számviteli politika", "KLS_Iratok", L::CompanyNoteFile, Built, 0, 0, "SzamvitelPolitika.rtf")
      << item("KLS_PenzKezeles", "Pénzkezelési szabályzat", "KLS_Iratok", L::CompanyNoteFile, Built, 0, 0, "PenzkezelesiSzabalyzat.rtf")
      << item("KLS_KtsgViselok", "Költségviselők", "KLM_CegTorzsAdatok", L::CostBearers, Built)
      << item("KLS_CegArfolyamok", "Árfolyamok", "KLM_CegTorzsAdatok", L::Currencies, Built, 0, 0, "HUF")
      << item("KLS_AfaTipusok", "Áfa típusok", "KLM_CegTorzsAdatok", L::VatTypes, Built)
      << item("KLS_Partnerek", "Partnerek", "KLM_CegTorzsAdatok", L::Partners, Built)
      << item("KLS_PartnerJellegek", "Partner jellegek", "KLM_CegTorzsAdatok", L::PartnerTypes, Built)
      << item("KLS_Megjegyzesek", "Megjegyzések", "KLM_CegTorzsAdatok", L::Notes, Built);

    // The rows under the settings submenu work without a company. The payment methods, country
    // codes and postal codes beside them do not, although they are program-wide data:
    // LauncherNeedsCompany answers true for them.
    t << menu("KLM_ProgramTorzsAdatok", "Program törzsadatok")
      << menu("KLS_Beallitasok", "Beállítások", "KLM_ProgramTorzsAdatok")
      << item("KLS_Beallit_Felhasznalok", "Felhasználók", "KLS_Beallitasok", L::Users, Built)
      << item("KLS_Beallit_Kornyezet", "Környezet", "KLS_Beallitasok", L::EnvironmentSetup, Built)
      << item("KLS_Beallit_Nyomtatok", "Nyomtató", "KLS_Beallitasok", L::PrinterSetup, Built)
      << item("KLS_Beallit_Export", "Exportadatok", "KLS_Beallitasok", L::ExportOptions, Built)
      << item("KLS_FizetesiModok", "Fizetési módok", "KLM_ProgramTorzsAdatok", L::PaymentMethods, Built)
      << item("KLS_Orszagkodok", "Országkódok", "KLM_ProgramTorzsAdatok", L::CountryCodes, Built)
      << item("KLS_Helysegek", "Helységjegyzék", "KLM_ProgramTorzsAdatok", L::PostalCodes, Built);

    // The tags of the MaintenanceUtility rows are the operation numbers StartMaintenanceUtility
    // takes. They do not follow the menu order: the update, operation 3, stands last. The two
    // ServiceDialog rows open the same launcher, with 1 for the error checks and 0 for the service
    // item.
    t << menu("KLM_Technika", "Technika")
      << item("KLS_CegValtas", "Cégváltás", "KLM_Technika", L::CompanyList, Built)
      << item("KLS_Bejelentkezes", "Bejelentkezés", "KLM_Technika", L::Login, Built)
      << item("KLS_HibaVizsgalat", "Hibaszűrések", "KLM_Technika", L::ServiceDialog, Built, 1)
      << item("KLS_AdatMentes", "Adat mentés", "KLM_Technika", L::MaintenanceUtility, Built, 1)
      << item("KLS_AdatToltes", "Adat töltés", "KLM_Technika", L::MaintenanceUtility, Built, 2)
      << item("KLS_ProgramMentes", "Program mentés", "KLM_Technika", L::MaintenanceUtility, Built, 4)
      << item("KLS_ProgramToltes", "Program töltés", "KLM_Technika", L::MaintenanceUtility, Built, 5)
      << item("KLS_Szerviz", "Szerviz", "KLM_Technika", L::ServiceDialog, Built, 0)
      << item("KLS_Ujverzio", "Új verzió | frissítés", "KLM_Technika", L::MaintenanceUtility, Built, 3);

    // Two kinds of note stand side by side here: the CompanyNoteFile rows need an open company,
    // while the general note at the end is a CommonNoteFile and opens without one.
    t << menu("KLM_Informaciok", "Információk")
      << item("KLS_Programinformaciok", "Program-információk", "KLM_Informaciok", L::ProgramInformation, Built)
      << item("KLS_BankszamlaSzamok", "Bankszámlaszámok", "KLM_Informaciok", L::CompanyNoteFile, Built, 0, 0, "BankSzamlaszamok.rtf")
      << item("KLS_UzemanyagArak", "Üzemanyagárak", "KLM_Informaciok", L::CompanyNoteFile, Built, 0, 0, "UzemanyagArak.rtf")
      << item("KLS_JegybankiKamat", "Jegybanki alapkamat", "KLM_Informaciok", L::CompanyNoteFile, Built, 0, 0, "JegybankiKamatok.rtf")
      << item("KLS_Hataridok", "Határidők", "KLM_Informaciok", L::CompanyNoteFile, Built, 0, 0, "Hataridok.rtf")
      << item("KLS_CegJegyzet", "Cégjegyzet", "KLM_Informaciok", L::CompanyNoteFile, Built, 0, 0, "Cegjegyzet.rtf")
      << item("KLS_AltalanosJegyzet", "Átalános jegyzet", "KLM_Informaciok", L::CommonNoteFile, Built, 0, 0, "Altalanos.rtf");

    // The argument of the last row carries a subfolder as well as the file name, unlike the bare
    // file names of the note rows.
    t << menu("KLM_Sugo", "Súgó")
      << item("KLS_Dokumentacio", "Dokumentáció", "KLM_Sugo", L::Documentation, Built, 1000)
      << item("KLS_Valtozasok", "Változások", "KLM_Sugo", L::ChangeLog, Built)
      << item("jfabevallsdokumentci1", "Új áfabevallás dokumentáció", "KLM_Sugo", L::ReadOnlyDocument, Built, 0, 0, "Valtozasok/MirovanEU.rtf");

    // Sets what item() has no parameter for. The rows are matched by name, so renaming one of them
    // in the table without changing it here silently loses its setting.
    for (MenuEntry &e : t) {
        // This list is hidden altogether, whereas the other disabled rows stay visible in the
        // menu.
        if (e.name == u"KLS_Lista_Kesedelmi") e.visible = false;
        if (e.name == u"KLS_Dokumentacio") e.shortcut = QKeySequence(Qt::Key_F1);
    }
    return t;
}

} // namespace

const QList<MenuEntry> &MainMenuTable()
{
    // Built once, on the first call, and constant from then on. That is why FindMenuEntry can hand
    // out pointers into the list that stay valid while the program runs.
    static const QList<MenuEntry> table = buildTable();
    return table;
}

// Compares the exact name, case included, row by row. The result points into the shared table, so
// the caller must not delete it; an unknown name gives nullptr.
const MenuEntry *FindMenuEntry(const QString &name)
{
    for (const MenuEntry &e : MainMenuTable())
        if (e.name == name) return &e;
    return nullptr;
}

QString TopMenuOf(const QString &name)
{
    // Climbs from parent to parent until a row without one is reached: KLS_Import_Penztarbol leads
    // to KLS_BizonylatAtvetel and then to KLM_Bizonylatok. A top menu returns its own name. An
    // unknown name, or a parent that is not in the table, ends the climb with an empty string. The
    // loop relies on no row being its own ancestor.
    const MenuEntry *e = FindMenuEntry(name);
    while (e && !e->parent.isEmpty()) e = FindMenuEntry(e->parent);
    return e ? e->name : QString();
}

QString MenuBarTitle(const MenuEntry &entry)
{
    // In Qt the ampersand makes the next letter the Alt shortcut, so "Technika" becomes
    // "&Technika" and opens with Alt+T. The top captions all begin with different letters, which
    // keeps these shortcuts unambiguous; a new top menu should keep to that.
    return entry.parent.isEmpty() ? u'&' + entry.caption : entry.caption;
}

bool IsOpenableListKind(int kind)
{
    // The accepted numbers are exactly the kinds used by the enabled ListOfKind rows: 1 to 17 and
    // 19 to 23. No row uses 18, and 0 is what the disabled lists carry. A row with a new kind
    // needs this range extended too.
    return (kind >= 1 && kind <= 17) || (kind >= 19 && kind <= 23);
}

bool LauncherNeedsCompany(Launcher launcher)
{
    // Only the launchers that can do without a company are listed. A launcher added later falls to
    // the default and requires one until it is named here.
    switch (launcher) {
    // The program's own settings, the users, the company list, the programs beside this one
    // and the common documents stand without a company.
    case Launcher::None:
    case Launcher::Users:
    case Launcher::EnvironmentSetup:
    case Launcher::PrinterSetup:
    case Launcher::ExportOptions:
    case Launcher::CompanyList:
    case Launcher::Login:
    // StartMaintenanceUtility closes the company itself if one is open, so it can start with none.
    case Launcher::MaintenanceUtility:
    case Launcher::ProgramInformation:
    case Launcher::CommonNoteFile:
    case Launcher::Documentation:
    case Launcher::ChangeLog:
    case Launcher::ReadOnlyDocument: return false;
    // The common registers are read through the company's database, which attaches them.
    default: return true;
    }
}
