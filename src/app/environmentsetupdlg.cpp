/*
 * Builds a two-page settings dialog and moves its values between the controls and the shared
 * SetupData() record. The constructor creates both pages first, since the shortcuts, key handling
 * and focus calls use their fields. LoadControls() copies the record into the controls and
 * StoreControls() copies them back, so the two must pair the same control with the same setting.
 * MayStoreControls() has to run before StoreControls(), because it compares the login setting
 * still in the record with the one on screen. Folder buttons on both pages end in chooseFolder().
 */
#include "app/environmentsetupdlg.h"

#include "app/settingsrules.h"
#include "shell/ui/fieldnavigation.h"
#include "controls/dateedit.h"
#include "controls/maskededit.h"
#include "platform/dates.h"
#include "platform/interaction.h"
#include "shell/appcontext.h"
#include "shell/rights.h"
#include "shell/settings.h"

#include <QAbstractItemView>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace settingsrules;

namespace {

// The parent owns the box. The object name is set here because the member variable's name is not
// visible to Qt at run time.
QCheckBox *check(const QString &text, const char *name, QWidget *parent)
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

// Gives each button its position in the list as its id, so the id doubles as the stored setting:
// the third text has id 2. Reordering the texts would therefore change the meaning of values
// already stored. The layout takes only the buttons; the group is no widget and lives as long as
// its parent.
QButtonGroup *radios(const QStringList &texts, QBoxLayout *into, QWidget *parent)
{
    auto *group = new QButtonGroup(parent);
    for (int i = 0; i < texts.size(); ++i) {
        auto *r = new QRadioButton(texts.at(i), parent);
        // Without an explicit id Qt would hand out negative ones, and the qMax(0, ...) in
        // StoreControls() would turn every choice into 0.
        group->addButton(r, i);
        into->addWidget(r);
    }
    return group;
}

void checkChoice(QButtonGroup *group, int index)
{
    // button() returns null for an id the group lacks; the selection then stays as it was.
    // Checking one button clears the others, as a button group is exclusive by default.
    if (QAbstractButton *b = group->button(index)) b->setChecked(true);
}

} // namespace

TEnvironmentSetupDlg::TEnvironmentSetupDlg(QWidget *parent) : TSettingsDialog(parent)
{
    setObjectName(QStringLiteral("EnvironmentSetupDlg"));
    setWindowTitle(QStringLiteral("  [  Környezeti beállítások  ]  "));
    EnvironmentPages = new QTabWidget(this);
    EnvironmentPages->addTab(buildBasicPage(), QStringLiteral("[F5]  Alap beállítások"));
    EnvironmentPages->addTab(buildComfortPage(), QStringLiteral("[F6] Kényelmi beállítások"));
    contentLayout()->addWidget(EnvironmentPages);

    // F5 and F6 select the pages; the first page starts at its first field.
    for (int page = 0; page < 2; ++page) {
        auto *a = new QAction(this);
        a->setShortcut(QKeySequence(page == 0 ? Qt::Key_F5 : Qt::Key_F6));
        // Limits the key to times when the focus is in this dialog or one of its children. The
        // action must also be added to the dialog, as done next, or the shortcut would have no
        // widget to work from.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        // The page number is captured by value because the loop variable is gone by the time the
        // key is pressed.
        connect(a, &QAction::triggered, this, [this, page] { EnvironmentPages->setCurrentIndex(page); });
    }
    // The signal comes only when the page really changes, so F5 pressed on the first page leaves
    // the focus where it is. The second page gets no focus call here.
    connect(EnvironmentPages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 0) AutomaticNewEdit->setFocus();
    });

    // The backup-name list: F2 opens or closes it.
    navigation()->OnKey = [this](QWidget *field, QKeyEvent *e) {
        if (field == MentesTipusView && e->key() == Qt::Key_F2) {
            if (MentesTipusView->view()->isVisible()) MentesTipusView->hidePopup();
            else MentesTipusView->showPopup();
            return true;
        }
        return false;
    };
    finishSetup();
    EnvironmentPages->setCurrentIndex(0);
    // Set explicitly because selecting page 0 when it is already current emits no currentChanged,
    // so the handler above would not run.
    AutomaticNewEdit->setFocus();
}

// Creates the first page and fills the member pointers that LoadControls() and StoreControls() use
// later. The page starts as a child of the dialog, and the tab widget takes it over when it is
// added.
QWidget *TEnvironmentSetupDlg::buildBasicPage()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);

    auto *basics = new QGroupBox(QStringLiteral("-=[ Alapvető működési beállítások, automatizmusok  ]=-"), page);
    auto *bv = new QVBoxLayout(basics);
    AutomaticNewEdit = check(QStringLiteral("Új tétel rögzítésekor folyamatos rögzítési mód"), "AutomaticNewEdit", basics);
    PrecisionEdit = check(QStringLiteral("Dupla tizedesjegy pontosság (4 tizedes jegyig)"), "PrecisionEdit", basics);
    SorszamMinimumHosszView = new TMaskedEdit(basics);
    SorszamMinimumHosszView->setObjectName(QStringLiteral("SorszamMinimumHosszView"));
    SorszamMinimumHosszView->SetMask(QStringLiteral("9"));
    SorszamMinimumHosszView->setMaximumWidth(40);
    PrnSetLocalSaveCheck = check(QStringLiteral("Nyomtatóbeállítás mentése a munkaállomásokra (hálózatos felhasználás esetén)"),
                                 "PrnSetLocalSaveCheck", basics);
    auto *serial = new QHBoxLayout;
    serial->addWidget(new QLabel(QStringLiteral("Automatikus bizonylatszámban a sorszám minimális hossza (előtag nélkül) :"), basics));
    serial->addWidget(SorszamMinimumHosszView);
    serial->addStretch();
    bv->addWidget(AutomaticNewEdit);
    bv->addWidget(PrecisionEdit);
    bv->addLayout(serial);
    bv->addWidget(PrnSetLocalSaveCheck);
    v->addWidget(basics);

    auto *xml = new QGroupBox(QStringLiteral("-=[  XML importálás, automatikus adatátvétel  ]=-"), page);
    auto *grid = new QGridLayout(xml);
    // Builds one row of label, edit and "..." button and returns the edit for its member. It
    // captures local variables by reference, which is fine only because it is called while this
    // method runs.
    auto folderRow = [&](int row, const QString &label, const char *name) {
        auto *edit = new QLineEdit(xml);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMaxLength(250);
        auto *dots = new QToolButton(xml);
        dots->setText(QStringLiteral("..."));
        // The button never takes the focus by click or Tab, so keyboard users pass from field to
        // field; chooseFolder() puts the focus in the edit afterwards.
        dots->setFocusPolicy(Qt::NoFocus);
        // The edit pointer is copied into the handler, as the click comes long after this local
        // variable has ended.
        connect(dots, &QToolButton::clicked, this, [this, edit] { DirSelector(edit); });
        grid->addWidget(new QLabel(label, xml), row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(dots, row, 2);
        return edit;
    };
    xmlDirPenztarEdit = folderRow(0, QStringLiteral("Osterlin program adatcsere-könyvtára :"), "xmlDirPenztarEdit");
    xmlDirValcroftEdit = folderRow(1, QStringLiteral("Valcroft program adatcsere-könyvtára :"), "xmlDirValcroftEdit");
    xmlDirTrennickEdit = folderRow(2, QStringLiteral("Számlázó program adatcsere-könyvtára :"), "xmlDirTrennickEdit");
    xmlDirOtherEdit = folderRow(3, QStringLiteral("Egyéb XML alapértelmezett könyvtára :"), "xmlDirOtherEdit");
    ExternalPartnerStoreEdit = check(QStringLiteral("Idegen (kölső forrásból származó) partnerek automatikus rögzítése"),
                                     "ExternalPartnerStoreEdit", xml);
    AutoBizszamEdit = check(QStringLiteral("A naplóbeállítások figyelembevétele a bizonylatszám meghatározásakor"),
                            "AutoBizszamEdit", xml);
    // Rows 0 to 3 belong to the folder rows, so the rest of the group starts at row 4 and spans
    // all three columns. A further folder row would need these numbers moved.
    grid->addWidget(ExternalPartnerStoreEdit, 4, 0, 1, 3);
    grid->addWidget(AutoBizszamEdit, 5, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Partner azonosítás (összevonás már létező partnerrel) maximális mélysége :"), xml),
                    6, 0, 1, 3);
    auto *levels = new QVBoxLayout;
    // The captions count from 1 but the stored level counts from 0: "3." is kept as 2.
    // LoadControls() passes the number of choices, 4, as a literal that must follow this list.
    PartnerLevelGroup = radios({QStringLiteral("1. Pontos tartalmi azonosság esetén"),
                                QStringLiteral("2. Szoros tartalmi egyezés esetén"),
                                QStringLiteral("3. Ékezet nélküli változat azonossága esetén"),
                                QStringLiteral("4. Azonos hangzás esetén")},
                               levels, xml);
    grid->addLayout(levels, 7, 0, 1, 3);
    v->addWidget(xml);
    v->addStretch();
    return page;
}

// Creates the second page in the same way as the first. MayStoreControls() relies on the list date
// and the login box being on this page, at tab index 1.
QWidget *TEnvironmentSetupDlg::buildComfortPage()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);

    auto *dating = new QGroupBox(QStringLiteral("-=[  Nyomtatott listák dátumozása  ]=-"), page);
    auto *dv = new QVBoxLayout(dating);
    // Ids 0, 1 and 2 are the stored values. The date field below belongs to the third choice but
    // stays editable under the others, and StoreControls() handles it whichever button is checked.
    DatumozoGroup = radios({QStringLiteral("Számítógép órája szerinti dátumozás"),
                            QStringLiteral("Ne jelölje a készítés dátumát"),
                            QStringLiteral("Meghatározott dátum :")},
                           dv, dating);
    ListaDatumEdit = new TDateEdit(dating);
    ListaDatumEdit->setObjectName(QStringLiteral("ListaDatumEdit"));
    ListaDatumEdit->SetMinDate(mv::nullDate());
    ListaDatumEdit->SetMaxDate(mv::openEndDate());
    dv->addWidget(ListaDatumEdit);
    v->addWidget(dating);

    auto *backup = new QGroupBox(QStringLiteral("-=[  Automatikus mentés  ]=-"), page);
    auto *av = new QVBoxLayout(backup);
    // These are alternatives: the group allows one moment for the automatic backup, stored as 0, 1
    // or 2.
    AutoSaveGroup = radios({QStringLiteral("Cégváltáskor automatikusan"),
                            QStringLiteral("A napi első indítás után"),
                            QStringLiteral("A heti első indítás után")},
                           av, backup);
    ASGeneraciokEdit = new TMaskedEdit(backup);
    ASGeneraciokEdit->setObjectName(QStringLiteral("ASGeneraciokEdit"));
    ASGeneraciokEdit->SetMask(QStringLiteral("99"));
    ASGeneraciokEdit->setMaximumWidth(40);
    auto *days = new QHBoxLayout;
    days->addWidget(new QLabel(QStringLiteral("Automatikus mentések tárolása "), backup));
    days->addWidget(ASGeneraciokEdit);
    days->addWidget(new QLabel(QStringLiteral("napig."), backup));
    days->addStretch();
    av->addLayout(days);
    v->addWidget(backup);

    auto *windows = new QGroupBox(QStringLiteral("-=[  Ablakok viselkedése  ]=-"), page);
    auto *wv = new QVBoxLayout(windows);
    WBehavior_AppMax = check(QStringLiteral("Indításkor teljes méretű programablak"), "WBehavior_AppMax", windows);
    WBehavior_ChildMax = check(QStringLiteral("Teljes méretű listaablakok"), "WBehavior_ChildMax", windows);
    wv->addWidget(WBehavior_AppMax);
    wv->addWidget(WBehavior_ChildMax);
    v->addWidget(windows);

    auto *paths = new QGroupBox(QStringLiteral("-=[  Mentési útvonalak, mentési nevek  ]=-"), page);
    auto *grid = new QGridLayout(paths);
    // Differs from the folder rows of the first page in its length limit, 255 instead of 250, and
    // in its button, which opens the chooser with the backup caption.
    auto pathRow = [&](int row, const QString &label, const char *name) {
        auto *edit = new QLineEdit(paths);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMaxLength(255);
        auto *dots = new QToolButton(paths);
        dots->setText(QStringLiteral("..."));
        dots->setFocusPolicy(Qt::NoFocus);
        connect(dots, &QToolButton::clicked, this, [this, edit] { MentesValaszto(edit); });
        grid->addWidget(new QLabel(label, paths), row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(dots, row, 2);
        return edit;
    };
    ElsoMentesPathView = pathRow(0, QStringLiteral("Elsődleges mentési útvonal :"), "ElsoMentesPathView");
    MasodMentesPathView = pathRow(1, QStringLiteral("Másodlagos mentési útvonal :"), "MasodMentesPathView");
    MentesTipusView = new QComboBox(paths);
    MentesTipusView->setObjectName(QStringLiteral("MentesTipusView"));
    // The position in this list is the stored value, so new entries belong at the end. Load and
    // store pass the list's own count to ChoiceIndex(), so that needs no change.
    MentesTipusView->addItems({QStringLiteral("a cég nevéből"), QStringLiteral("a cég nevéből és a dátumból"),
                               QStringLiteral("a cég nevéből, a dátumból és a pontos időből")});
    grid->addWidget(new QLabel(QStringLiteral("Mentési nevek képzése :"), paths), 2, 0);
    grid->addWidget(MentesTipusView, 2, 1, 1, 2);
    v->addWidget(paths);

    auto *security = new QGroupBox(QStringLiteral("-=[  Biztonság  ]=-"), page);
    auto *sv = new QVBoxLayout(security);
    AuthenticationView = check(QStringLiteral("Kötelező felhasználóazonosítás indításkor"), "AuthenticationView", security);
    sv->addWidget(AuthenticationView);
    v->addWidget(security);
    v->addStretch();
    return page;
}

// Reads the shared record and changes controls only. Numbers that select a choice go through
// ChoiceIndex() with the count of choices before they reach a button or the list.
void TEnvironmentSetupDlg::LoadControls()
{
    const TSetupData &s = SetupData();
    AutomaticNewEdit->setChecked(s.AutoUjTetel);
    PrecisionEdit->setChecked(s.DuplaTizedes);
    SorszamMinimumHosszView->SetAsInteger(s.SorszamHossz);
    PrnSetLocalSaveCheck->setChecked(s.HelyiNyomtato);
    xmlDirPenztarEdit->setText(s.PenztarDir);
    // The setting behind this edit is EszkozDir, although the names do not match; StoreControls()
    // uses the same pair.
    xmlDirValcroftEdit->setText(s.EszkozDir);
    xmlDirTrennickEdit->setText(s.TrennickDir);
    xmlDirOtherEdit->setText(s.ImportDir);
    ExternalPartnerStoreEdit->setChecked(s.AutoPartner);
    AutoBizszamEdit->setChecked(s.AutoSorszam);
    checkChoice(PartnerLevelGroup, ChoiceIndex(s.PartnerLevel, 4));

    checkChoice(DatumozoGroup, ChoiceIndex(s.Datumozo, 3));
    // An invalid stored date is shown as today's date, so the field does not start out with an
    // invalid value.
    ListaDatumEdit->SetAsDate(s.ListaDatum.isValid() ? s.ListaDatum : QDate::currentDate());
    checkChoice(AutoSaveGroup, ChoiceIndex(s.AutoSave, 3));
    ASGeneraciokEdit->SetAsInteger(s.AutoDays);
    WBehavior_AppMax->setChecked(s.WinMax);
    WBehavior_ChildMax->setChecked(s.ChildMax);
    ElsoMentesPathView->setText(s.ElsoMentes);
    MasodMentesPathView->setText(s.MasodMentes);
    MentesTipusView->setCurrentIndex(ChoiceIndex(s.MentesTipus, MentesTipusView->count(), 1));
    AuthenticationView->setChecked(s.Authenticate);
}

// Writes straight into the shared record, field by field, with no way back, so every refusal must
// come earlier, from MayStoreControls(). Numbers and folder texts pass through the Stored...
// helpers instead of being taken as typed.
void TEnvironmentSetupDlg::StoreControls()
{
    TSetupData &s = SetupData();
    s.AutoUjTetel = AutomaticNewEdit->isChecked();
    s.DuplaTizedes = PrecisionEdit->isChecked();
    s.SorszamHossz = StoredSerialLength(SorszamMinimumHosszView->GetAsInteger());
    s.HelyiNyomtato = PrnSetLocalSaveCheck->isChecked();
    s.PenztarDir = StoredExchangeFolder(xmlDirPenztarEdit->text());
    s.EszkozDir = StoredExchangeFolder(xmlDirValcroftEdit->text());
    s.TrennickDir = StoredExchangeFolder(xmlDirTrennickEdit->text());
    s.ImportDir = StoredExchangeFolder(xmlDirOtherEdit->text());
    s.AutoPartner = ExternalPartnerStoreEdit->isChecked();
    s.AutoSorszam = AutoBizszamEdit->isChecked();
    // checkedId() is -1 when no button is checked; qMax() turns that into 0, the first choice. The
    // other two groups are stored the same way.
    s.PartnerLevel = qMax(0, PartnerLevelGroup->checkedId());

    s.Datumozo = qMax(0, DatumozoGroup->checkedId());
    // A refused date keeps the setting it had (MayStoreControls lets none through).
    if (ListaDatumEdit->CommitEdit()) s.ListaDatum = ListaDatumEdit->AsDate();
    s.AutoSave = qMax(0, AutoSaveGroup->checkedId());
    s.AutoDays = StoredAutoBackupDays(ASGeneraciokEdit->GetAsInteger());
    s.WinMax = WBehavior_AppMax->isChecked();
    s.ChildMax = WBehavior_ChildMax->isChecked();
    s.ElsoMentes = StoredBackupFolder(ElsoMentesPathView->text());
    s.MasodMentes = StoredBackupFolder(MasodMentesPathView->text());
    // A combo box without a selection reports -1, so the index goes through the same ChoiceIndex()
    // call as when loading.
    s.MentesTipus = ChoiceIndex(MentesTipusView->currentIndex(), MentesTipusView->count(), 1);
    // This overwrites the old value that MayStoreControls() compares against, so the rights check
    // cannot be made after this point.
    s.Authenticate = AuthenticationView->isChecked();
}

// Returns false to refuse, leaving the user on the second page at the field concerned. The date is
// checked before the rights, so a bad date ends the method without a rights check.
bool TEnvironmentSetupDlg::MayStoreControls()
{
    // A typed list date that is no date stops the store: its page is shown and the refusal
    // leaves the focus in the field.
    if (ListaDatumEdit->isModified()) {
        // The page is switched before the commit because a field on a hidden page cannot take the
        // focus.
        EnvironmentPages->setCurrentIndex(1);
        if (!ListaDatumEdit->CommitEdit()) return false;
    }
    // The level needed depends on the stored login setting and the one now on screen. Level 0
    // needs no rights, and CheckUserRights() is then not called at all.
    const int level = AuthenticateChangeLevel(SetupData().Authenticate, AuthenticationView->isChecked());
    if (level == 0 || CheckUserRights(level)) return true;
    EnvironmentPages->setCurrentIndex(1);   // the login setting sits on the second page
    AuthenticationView->setFocus();
    // The box keeps the state the user gave it, so another attempt to store asks for the rights
    // again unless it is set back.
    return false;
}

// Shared by both kinds of folder field, which differ only in the caption. The chooser starts from
// the folder already typed, without surrounding blanks.
void TEnvironmentSetupDlg::chooseFolder(QLineEdit *field, const QString &caption)
{
    mv::FileRequest r;
    r.kind = mv::FileRequest::Folder;
    r.caption = caption;
    r.directory = field->text().trimmed();
    const QString chosen = mv::interaction().chooseFile(r);
    // An empty answer means nothing was chosen and keeps the old text. A longer path than the
    // field's maximum length is cut by setText(), just as typing would be limited.
    if (!chosen.isEmpty()) field->setText(chosen);
    // Done after a choice and after a cancel alike, since the "..." button itself takes no focus.
    field->setFocus();
}

void TEnvironmentSetupDlg::DirSelector(QLineEdit *field)
{
    chooseFolder(field, QStringLiteral("Adja meg a szokásos import adatcsere könyvtárat!"));
}

void TEnvironmentSetupDlg::MentesValaszto(QLineEdit *field)
{
    chooseFolder(field, QStringLiteral("Adja meg a mentési könyvtárat!"));
}

// Runs the dialog modally and returns once it is closed; the dialog and its child widgets are
// destroyed then. The result of exec() is dropped, so a caller that needs the new values reads
// them from SetupData().
void ShowEnvironmentSetup(QWidget *parent)
{
    TEnvironmentSetupDlg dlg(parent);
    dlg.exec();
}
