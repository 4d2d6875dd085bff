/*
 * Edits one company record through a dialog of four tabbed pages built in code. The constructor
 * builds the pages, wires the keys and fills the controls from the record; StoreControls carries
 * them back. That happens not only on saving but also on entering the postal page and on copying
 * the address, so the caller's record can hold typed values even after the dialog is cancelled.
 * Saving asks first whether the change is refused, then stores, runs the cegadat checks on the
 * record, and either accepts or leads the user to the field in question.
 */
#include "app/cegadatdlg.h"

#include "app/cegadatrules.h"
#include "masterdata/iranyitoszam.h"
#include "shell/ui/fieldnavigation.h"
#include "controls/dateedit.h"
#include "controls/lineeditbase.h"
#include "controls/maskededit.h"
#include "data/cegadatok.h"
#include "data/writeoperation.h"
#include "platform/dates.h"
#include "platform/interaction.h"
#include "shell/conversions.h"
#include "shell/messages.h"
#include "shell/rights.h"
#include "shell/ui/formhelpers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Field widths of the record.
constexpr int NevWidth = 30, NevHosszuWidth = 120, IrszWidth = 7, VarosWidth = 30, CimWidth = 40;
constexpr int TelefonWidth = 20, EMailWidth = 35, AdoSzamWidth = 11, EUAdoSzamWidth = 17;
// The masked fields have to fit these widths, or maskedDigits would drop their last digits: the
// bank account mask takes 3 x 8 = 24 digits, and the KSH mask 8 + 4 + 3 + 2 = 17, within its 20.
constexpr int BankNevWidth = 30, BankSzlaWidth = 24, TBWidth = 10, OnkormWidth = 10, KSHWidth = 20;
constexpr int SzemelyWidth = 50, CegJegyzekWidth = 12, TeaorWidth = 8, KamaraWidth = 30, KamaraSzamWidth = 10;
constexpr int PartnerJelWidth = 7;

// Trimming comes before cutting, so leading blanks do not use up the width: "  ABC" cut to 3 gives
// "ABC". The cut can still end in a blank, as "AB CD" cut to 3 gives "AB ".
QString cut(const QString &text, int width) { return text.trimmed().left(width); }

// A grid of label / field rows inside a group box.
class Rows {
public:
    // The grid is created on the box, so box must stay declared before grid: members are
    // initialised in the order of declaration. Qt's parent chain owns the widgets, so a Rows
    // object can go out of scope at the end of a page builder and leave them in place.
    Rows(const QString &caption, QWidget *parent) : box(new QGroupBox(caption, parent)), grid(new QGridLayout(box)) {}
    // Returns the field with its own type, so a builder can create it and assign it to a member in
    // one statement. The row counter is moved on afterwards; whoever wants a second widget beside
    // the one just added must use row - 1.
    template <class W>
    W *add(const QString &label, W *field, int span = 1)
    {
        grid->addWidget(new QLabel(label, box), row, 0);
        grid->addWidget(field, row, 1, 1, span);
        ++row;
        return field;
    }
    QLineEdit *edit(const QString &label, const char *name, int width, bool upper = false)
    {
        auto *e = new QLineEdit(box);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(width);
        if (upper) e->setValidator(new TCharCaseValidator(true, e));
        return add(label, e);
    }
    TMaskedEdit *masked(const QString &label, const char *name, const QString &mask)
    {
        auto *e = new TMaskedEdit(box);
        e->setObjectName(QString::fromLatin1(name));
        e->SetMask(mask);
        return add(label, e);
    }
    TDateEdit *date(const QString &label, const char *name)
    {
        auto *e = new TDateEdit(box);
        e->setObjectName(QString::fromLatin1(name));
        // The lower limit is the same null date that the Delete key puts in through onFieldKey, so
        // a cleared date lies within the range.
        e->SetMinDate(mv::nullDate());
        e->SetMaxDate(mv::openEndDate());
        e->DateErrorTitle = QStringLiteral("Cégadatok");
        e->DateErrorMessage = QStringLiteral("A megadott dátum hibás!");
        return add(label, e);
    }
    QGroupBox *box;
    QGridLayout *grid;
    int row = 0;
};

void setMaskedText(TMaskedEdit *e, const QString &digits) { e->SetAsString(digits); }
// The record holds digits without the mask's hyphens: 12345678-1-42 is stored as 12345678142, the
// 11 characters of AdoSzamWidth.
QString maskedDigits(TMaskedEdit *e, int width) { return cut(KeepDigits(e->GetAsString()), width); }

} // namespace

// The order matters. The pages come first because LoadControls and the key handling work on
// controls that exist only then. LoadControls is virtual, but called from here it is this class's
// version that runs, even when a derived dialog overrides it.
TCegAdatDlg::TCegAdatDlg(TCegAdatRecord &record, QWidget *parent) : QDialog(parent), m_rec(record)
{
    setObjectName(QStringLiteral("CegAdatDlg"));
    setWindowTitle(QStringLiteral("  [  Cégadatok és kapcsolódó beállítások  ]  "));
    CegSetupPages = new QTabWidget(this);
    CegSetupPages->setObjectName(QStringLiteral("CegSetupPages"));
    CegSetupPages->addTab(buildBasicPage(), QStringLiteral("[F5]  Alapadatok"));
    CegSetupPages->addTab(buildPostalPage(), QStringLiteral("[F6]  Postázás"));
    CegSetupPages->addTab(buildRegistrationPage(), QStringLiteral("[F7]  Alakulás adatai"));
    CegSetupPages->addTab(buildSettingsPage(), QStringLiteral("[F8]  Beállítások"));

    auto *store = new QPushButton(QStringLiteral("Mentés  [PgDn]"), this);
    auto *exit = new QPushButton(QStringLiteral("Kilépés  [Esc]"), this);
    for (QPushButton *b : {store, exit}) {
        b->setAutoDefault(false);
        // Without focus of their own, the buttons leave it in the field being edited when clicked.
        // A date typed there may therefore not be taken into its value yet, which is why
        // StoreControls begins with CommitDates.
        b->setFocusPolicy(Qt::NoFocus);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(store);
    buttons->addWidget(exit);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(CegSetupPages);
    outer->addLayout(buttons);

    BindStoreAndExitKeys(this, store, [this] { AC_StoreExecute(); }, exit);
    // F5..F8 select the pages.
    for (int page = 0; page < 4; ++page)
        BindFormKey(this, QKeySequence(Qt::Key_F5 + page), nullptr, [this, page] { CegSetupPages->setCurrentIndex(page); });
    // Connected only after the tabs are added: adding the first one changes the current index from
    // -1 to 0, and pageChanged would then run before the controls are loaded.
    connect(CegSetupPages, &QTabWidget::currentChanged, this, &TCegAdatDlg::pageChanged);

    m_keys = new TBiDirKeys(this);
    m_keys->attachAll(this);
    m_keys->OnKey = [this](QWidget *field, QKeyEvent *e) { return onFieldKey(field, e); };
    LoadControls();
}

QWidget *TCegAdatDlg::buildBasicPage()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    Rows basic(QStringLiteral("-=[  A cég alapadatai  ]=-"), page);
    CegNevView = basic.edit(QStringLiteral("Név :"), "CegNevView", NevWidth);
    CegNevHosszuView = basic.edit(QStringLiteral("Hosszú név :"), "CegNevHosszuView", NevHosszuWidth);
    CegIrszView = basic.edit(QStringLiteral("Irányítószám [F2] :"), "CegIrszView", IrszWidth);
    CegVarosView = basic.edit(QStringLiteral("Város :"), "CegVarosView", VarosWidth);
    CegCimView = basic.edit(QStringLiteral("Cím :"), "CegCimView", CimWidth);
    CegTelefon1View = basic.edit(QStringLiteral("Tefonszám :"), "CegTelefon1View", TelefonWidth);
    CegTelefon2View = new QLineEdit(basic.box);
    CegTelefon2View->setObjectName(QStringLiteral("CegTelefon2View"));
    CegTelefon2View->setMaxLength(TelefonWidth);
    // The second phone number shares the row of the first. The call above has already moved the
    // counter on from 5 to 6, so row - 1 leads back to row 5, and column 2 is the free one.
    basic.grid->addWidget(CegTelefon2View, basic.row - 1, 2);
    CegEMailView = basic.edit(QStringLiteral("E-mail :"), "CegEMailView", EMailWidth);
    v->addWidget(basic.box);

    Rows extra(QStringLiteral("-=[  Kiegészítő adatok  ]=-"), page);
    CegAdoszamView = extra.masked(QStringLiteral("Adószám :"), "CegAdoszamView", QStringLiteral("99999999-9-99"));
    CegEUAdoszamView = extra.edit(QStringLiteral("Közösségi adószám :"), "CegEUAdoszamView", EUAdoSzamWidth, true);
    // Rows::add places one field in a row, so the name and number pairs are put into the grid by
    // hand and the counter is moved on here. Only the first pair carries the label; the three
    // pairs take rows 2 to 4 and the next field row 5.
    for (int i = 0; i < 3; ++i) {
        auto *name = new QLineEdit(extra.box);
        name->setObjectName(QStringLiteral("CegBankNev%1View").arg(i + 1));
        name->setMaxLength(BankNevWidth);
        auto *number = new TMaskedEdit(extra.box);
        number->setObjectName(QStringLiteral("CegBankSz%1View").arg(i + 1));
        number->SetMask(QStringLiteral("99999999-99999999-99999999"));
        if (i == 0) extra.grid->addWidget(new QLabel(QStringLiteral("Bankszámlaszámok :"), extra.box), extra.row, 0);
        extra.grid->addWidget(name, extra.row, 1);
        extra.grid->addWidget(number, extra.row, 2);
        ++extra.row;
        CegBankNevView[i] = name;
        CegBankSzView[i] = number;
    }
    CegTBTorzsView = extra.masked(QStringLiteral("TB törzsszám :"), "CegTBTorzsView", QStringLiteral("9999999999"));
    CegOnkormView = extra.masked(QStringLiteral("Önkormányzati folyószámlaszám :"), "CegOnkormView", QStringLiteral("9999999999"));
    CegKSHView = extra.masked(QStringLiteral("KSH szám :"), "CegKSHView", QStringLiteral("99999999-9999-999-99"));
    v->addWidget(extra.box);
    v->addStretch();
    return page;
}

QWidget *TCegAdatDlg::buildPostalPage()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    Rows postal(QStringLiteral("-=[  A cég postázási címe  ]=-"), page);
    PostaNevView = postal.edit(QStringLiteral("Név :"), "PostaNevView", NevWidth);
    PostaIrszView = postal.edit(QStringLiteral("Irányítószám [F2] :"), "PostaIrszView", IrszWidth);
    PostaVarosView = postal.edit(QStringLiteral("Város :"), "PostaVarosView", VarosWidth);
    PostaCimView = postal.edit(QStringLiteral("Cím :"), "PostaCimView", CimWidth);
    auto *copy = new QPushButton(QStringLiteral("Cégcím ---> Postacím"), postal.box);
    copy->setObjectName(QStringLiteral("BTN_PostaCimGet"));
    copy->setAutoDefault(false);
    copy->setFocusPolicy(Qt::NoFocus);
    connect(copy, &QPushButton::clicked, this, &TCegAdatDlg::BTN_PostaCimGetClick);
    // The counter is used and then moved on, so that a field added below later would not land on
    // the button.
    postal.grid->addWidget(copy, postal.row++, 1);
    v->addWidget(postal.box);

    Rows people(QStringLiteral("-=[  Ügyvezető, ügyintéző adatai  ]=-"), page);
    UgyvezetoView = people.edit(QStringLiteral("Ügyvezető :"), "UgyvezetoView", SzemelyWidth);
    UgyvezetoTelView = people.edit(QStringLiteral("Telefon :"), "UgyvezetoTelView", TelefonWidth);
    UgyintezoView = people.edit(QStringLiteral("Ügyintéző :"), "UgyintezoView", SzemelyWidth);
    UgyintezoTelView = people.edit(QStringLiteral("Telefon :"), "UgyintezoTelView", TelefonWidth);
    v->addWidget(people.box);
    v->addStretch();
    return page;
}

QWidget *TCegAdatDlg::buildRegistrationPage()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    Rows founding(QStringLiteral("-=[  Alakulás / Megszűnés  ]=-"), page);
    CegAlakulasView = founding.date(QStringLiteral("Alakulás kelte :"), "CegAlakulasView");
    CegBejegyzesView = founding.date(QStringLiteral("Cégbejegyzés kelte :"), "CegBejegyzesView");
    CegMegszunesView = founding.date(QStringLiteral("Megszűnés kelte :"), "CegMegszunesView");
    CegJegyzekView = founding.edit(QStringLiteral("Cégjegyzék szám :"), "CegJegyzekView", CegJegyzekWidth);
    auto *teaor = new QHBoxLayout;
    // The five codes lie in a layout of their own that fills one grid cell. The label and this
    // layout use the same row, and the counter moves on only with the second of them.
    for (int i = 0; i < 5; ++i) {
        auto *e = new QLineEdit(founding.box);
        e->setObjectName(QStringLiteral("Teaor%1View").arg(i + 1));
        e->setMaxLength(TeaorWidth);
        teaor->addWidget(e);
        TeaorView[i] = e;
    }
    founding.grid->addWidget(new QLabel(QStringLiteral("TEÁOR :"), founding.box), founding.row, 0);
    founding.grid->addLayout(teaor, founding.row++, 1);
    CegKamaraNevView = founding.edit(QStringLiteral("Kamara neve :"), "CegKamaraNevView", KamaraWidth);
    CegKamaraSzamView = founding.edit(QStringLiteral("Kamarai azonosító :"), "CegKamaraSzamView", KamaraSzamWidth);
    v->addWidget(founding.box);

    Rows special(QStringLiteral("-=[  Speciális időszakok  ]=-"), page);
    EVAKezdetEdit = special.date(QStringLiteral("EVA-s vállalkozás :  - tól"), "EVAKezdetEdit");
    EVAVegeEdit = special.date(QStringLiteral("- ig"), "EVAVegeEdit");
    v->addWidget(special.box);
    v->addStretch();
    return page;
}

QWidget *TCegAdatDlg::buildSettingsPage()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    auto *rules = new QGroupBox(QStringLiteral("-=[  Automatizmusok, szabályok  ]=-"), page);
    auto *grid = new QGridLayout(rules);
    PartnerAutoView = new QCheckBox(QStringLiteral("Partnerek automatikus sorszámozása"), rules);
    PartnerAutoView->setObjectName(QStringLiteral("PartnerAutoView"));
    PartnerJelView = new QLineEdit(rules);
    PartnerJelView->setObjectName(QStringLiteral("PartnerJelView"));
    PartnerJelView->setMaxLength(PartnerJelWidth);
    PartnerJelView->setValidator(new TCharCaseValidator(true, PartnerJelView));
    FizikaiStornoView = new QCheckBox(QStringLiteral("Fizikai törlés megengedett"), rules);
    FizikaiStornoView->setObjectName(QStringLiteral("FizikaiStornoView"));
    KulkerValtozatView = new QCheckBox(QStringLiteral("Külkereskedelmi változat"), rules);
    KulkerValtozatView->setObjectName(QStringLiteral("KulkerValtozatView"));
    FizetesiIdoView = new TMaskedEdit(rules);
    FizetesiIdoView->setObjectName(QStringLiteral("FizetesiIdoView"));
    FizetesiIdoView->SetMask(QStringLiteral("99"));
    // Two digits and no minus sign limit the payment time to 0 to 99 days.
    FizetesiIdoView->SetNegativeEnable(false);
    FizetesiIdoView->setMaximumWidth(40);
    grid->addWidget(PartnerAutoView, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Partner előtag :"), rules), 1, 0);
    grid->addWidget(PartnerJelView, 1, 1);
    grid->addWidget(FizikaiStornoView, 2, 0, 1, 3);
    grid->addWidget(KulkerValtozatView, 3, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Leggyakoribb fizetési idő : "), rules), 4, 0);
    grid->addWidget(FizetesiIdoView, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("nap"), rules), 4, 2);
    v->addWidget(rules);

    auto *vat = new QGroupBox(QStringLiteral("-=[  ÁFA beállítások  ]=-"), page);
    auto *vv = new QVBoxLayout(vat);
    auto *frequency = new QGroupBox(QStringLiteral("[  ÁFA gyakoriság  ]"), vat);
    auto *fv = new QVBoxLayout(frequency);
    AFAGyakorisagView = new QButtonGroup(this);
    const QStringList items = {QStringLiteral("&1 - Havi"), QStringLiteral("&2 - Negyedéves"), QStringLiteral("&3 - Éves"),
                               QStringLiteral("&4 - Gyakorított")};
    for (int i = 0; i < items.size(); ++i) {
        auto *r = new QRadioButton(items.at(i), frequency);
        // The button ids start at 0 while the captions start at 1: "1 - Havi" is 0 in the record
        // and "4 - Gyakorított" is 3. Reordering the captions would change the meaning of values
        // already stored.
        AFAGyakorisagView->addButton(r, i);
        fv->addWidget(r);
    }
    vv->addWidget(frequency);
    v->addWidget(vat);
    v->addStretch();
    return page;
}

// Overwrites whatever is in the controls, so a caller that wants to keep typed text must run
// StoreControls first, as BTN_PostaCimGetClick does.
void TCegAdatDlg::LoadControls()
{
    const TCegAdatRecord &r = m_rec;
    CegNevView->setText(r.Nev);
    CegNevHosszuView->setText(r.NevHosszu);
    CegIrszView->setText(r.Irsz);
    CegVarosView->setText(r.Varos);
    CegCimView->setText(r.Cim);
    CegTelefon1View->setText(r.Telefon1);
    CegTelefon2View->setText(r.Telefon2);
    CegEMailView->setText(r.EMail);
    setMaskedText(CegAdoszamView, r.AdoSzam);
    CegEUAdoszamView->setText(r.EUAdoSzam);
    for (int i = 0; i < 3; ++i) {
        CegBankNevView[i]->setText(r.Bank[i]);
        setMaskedText(CegBankSzView[i], r.BankSzla[i]);
    }
    setMaskedText(CegTBTorzsView, r.TBTorzs);
    setMaskedText(CegOnkormView, r.OnkormSzla);
    setMaskedText(CegKSHView, r.KSHSzam);

    PostaNevView->setText(r.PostaNev);
    PostaIrszView->setText(r.PostaIrsz);
    PostaVarosView->setText(r.PostaVaros);
    PostaCimView->setText(r.PostaCim);
    UgyvezetoView->setText(r.Ugyvezeto);
    UgyvezetoTelView->setText(r.UgyvezTelefon);
    UgyintezoView->setText(r.Ugyintezo);
    UgyintezoTelView->setText(r.UgyintTelefon);

    CegAlakulasView->SetAsDate(r.Alakulas);
    CegBejegyzesView->SetAsDate(r.Bejegyzes);
    CegMegszunesView->SetAsDate(r.Megszunes);
    CegJegyzekView->setText(r.CegJegyzekSzam);
    for (int i = 0; i < 5; ++i) TeaorView[i]->setText(r.TEAOR[i]);
    CegKamaraNevView->setText(r.Kamara);
    CegKamaraSzamView->setText(r.KamaraSzam);
    EVAKezdetEdit->SetAsDate(r.EVAKezdet);
    EVAVegeEdit->SetAsDate(r.EVAVege);

    PartnerAutoView->setChecked(r.PartnerAutomata);
    PartnerJelView->setText(r.PartnerJel);
    FizikaiStornoView->setChecked(r.FizikaiTorles);
    KulkerValtozatView->setChecked(r.KulkerValtozat);
    FizetesiIdoView->SetAsInteger(r.FizetesiIdo);
    // button() gives null for a value outside 0 to 3. The selection is then left as it was, which
    // on the first load means no choice at all; StoreControls turns that into 0.
    if (QAbstractButton *b = AFAGyakorisagView->button(r.AFAGyakorisag)) b->setChecked(true);
}

// The dates are taken in a fixed order and the first refusal ends the loop. Those before it have
// already been accepted in their fields, but the record has not been touched yet.
bool TCegAdatDlg::CommitDates()
{
    for (TDateEdit *d : {CegAlakulasView, CegBejegyzesView, CegMegszunesView, EVAKezdetEdit, EVAVegeEdit}) {
        // Untouched dates are passed over, so they cause no page change and no error message.
        if (!d->isModified()) continue;
        // A typed text that is not yet the value: its page is shown first, so a refusal leaves
        // the focus in the field, on the part that failed. The page is shown without its
        // entry handling, which would put the focus in (and a date into) its first field.
        for (int page = 0; page < CegSetupPages->count(); ++page)
            if (CegSetupPages->widget(page)->isAncestorOf(d) && CegSetupPages->currentIndex() != page) {
                // Only the tab widget's own signals are held back: the page still changes, but
                // pageChanged is not called. The blocker ends with this block, before CommitEdit
                // can report anything.
                const QSignalBlocker quiet(CegSetupPages);
                CegSetupPages->setCurrentIndex(page);
            }
        if (!d->CommitEdit()) return false;
    }
    return true;
}

// Apart from the dates nothing is checked here; whether the data may be saved is decided by
// CheckBeforeStore. This allows it to run on a half-filled form when the user merely changes
// pages.
bool TCegAdatDlg::StoreControls()
{
    // A date refused stops here: the record keeps what it held, never a date nobody typed.
    if (!CommitDates()) return false;
    TCegAdatRecord &r = m_rec;
    r.Nev = cut(CegNevView->text(), NevWidth);
    r.NevHosszu = cut(CegNevHosszuView->text(), NevHosszuWidth);
    r.Irsz = cut(CegIrszView->text(), IrszWidth);
    r.Varos = cut(CegVarosView->text(), VarosWidth);
    r.Cim = cut(CegCimView->text(), CimWidth);
    r.Telefon1 = cut(CegTelefon1View->text(), TelefonWidth);
    r.Telefon2 = cut(CegTelefon2View->text(), TelefonWidth);
    r.EMail = cut(CegEMailView->text(), EMailWidth);
    r.AdoSzam = maskedDigits(CegAdoszamView, AdoSzamWidth);
    r.EUAdoSzam = cut(CegEUAdoszamView->text(), EUAdoSzamWidth);
    for (int i = 0; i < 3; ++i) {
        r.Bank[i] = cut(CegBankNevView[i]->text(), BankNevWidth);
        r.BankSzla[i] = maskedDigits(CegBankSzView[i], BankSzlaWidth);
    }
    r.TBTorzs = maskedDigits(CegTBTorzsView, TBWidth);
    r.OnkormSzla = maskedDigits(CegOnkormView, OnkormWidth);
    r.KSHSzam = maskedDigits(CegKSHView, KSHWidth);

    r.PostaNev = cut(PostaNevView->text(), NevWidth);
    r.PostaIrsz = cut(PostaIrszView->text(), IrszWidth);
    r.PostaVaros = cut(PostaVarosView->text(), VarosWidth);
    r.PostaCim = cut(PostaCimView->text(), CimWidth);
    r.Ugyvezeto = cut(UgyvezetoView->text(), SzemelyWidth);
    r.UgyvezTelefon = cut(UgyvezetoTelView->text(), TelefonWidth);
    r.Ugyintezo = cut(UgyintezoView->text(), SzemelyWidth);
    r.UgyintTelefon = cut(UgyintezoTelView->text(), TelefonWidth);

    // The dates can be read directly, because CommitDates above has turned the typed texts into
    // values.
    r.Alakulas = CegAlakulasView->AsDate();
    r.Bejegyzes = CegBejegyzesView->AsDate();
    r.Megszunes = CegMegszunesView->AsDate();
    r.CegJegyzekSzam = cut(CegJegyzekView->text(), CegJegyzekWidth);
    for (int i = 0; i < 5; ++i) r.TEAOR[i] = cut(TeaorView[i]->text(), TeaorWidth);
    r.Kamara = cut(CegKamaraNevView->text(), KamaraWidth);
    r.KamaraSzam = cut(CegKamaraSzamView->text(), KamaraSzamWidth);
    r.EVAKezdet = EVAKezdetEdit->AsDate();
    r.EVAVege = EVAVegeEdit->AsDate();

    r.PartnerAutomata = PartnerAutoView->isChecked();
    r.PartnerJel = cut(PartnerJelView->text(), PartnerJelWidth);
    r.FizikaiTorles = FizikaiStornoView->isChecked();
    r.KulkerValtozat = KulkerValtozatView->isChecked();
    r.FizetesiIdo = FizetesiIdoView->GetAsInteger();
    // checkedId() is -1 when no button is chosen; the record then gets 0, the id of the first one.
    r.AFAGyakorisag = qMax(0, AFAGyakorisagView->checkedId());
    return true;
}

// The focus is set explicitly because selecting page 0 when it is already current sends no signal,
// and pageChanged would not do it.
void TCegAdatDlg::SetupPages()
{
    CegSetupPages->setCurrentIndex(0);
    CegNevView->setFocus();
}

// Since this runs on show events and not in the constructor, a dialog shown a second time starts
// on the first page again.
void TCegAdatDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    SetupPages();
}

void TCegAdatDlg::AC_StoreExecute()
{
    // Asked before StoreControls, so a refused change leaves the record as it was.
    if (RefuseCompanyChange(TDataChange::CompanyData)) return;
    if (!StoreControls()) return;
    // The check reads the record, not the controls, so it has to follow StoreControls. Message 0
    // means there is nothing to object to.
    const cegadat::StoreCheck check = cegadat::CheckBeforeStore(m_rec);
    if (check.message == 0) {
        accept();
        return;
    }
    // The page is changed before the message appears, so the user sees the place it refers to. The
    // change may run pageChanged, which sets the focus to the page's first field; the field at
    // fault is therefore focused last.
    CegSetupPages->setCurrentIndex(check.page);
    ShowMessageNo(check.message);
    if (QWidget *field = fieldOf(check.field)) field->setFocus();
}

// Gives null for None, and the caller then leaves the focus where it is. A new value of the
// enumeration needs a case here, or its message will lead to no field.
QWidget *TCegAdatDlg::fieldOf(cegadat::CegAdatField field) const
{
    switch (field) {
    case cegadat::CegAdatField::Name: return CegNevView;
    case cegadat::CegAdatField::TaxNumber: return CegAdoszamView;
    case cegadat::CegAdatField::PartnerMark: return PartnerJelView;
    case cegadat::CegAdatField::None: break;
    }
    return nullptr;
}

// The copy is made within the record, so the controls go into it first and come back afterwards.
// Without the first step a seat address just typed would not be copied, and LoadControls would
// wipe the other unsaved entries.
void TCegAdatDlg::BTN_PostaCimGetClick()
{
    if (!StoreControls()) return;
    cegadat::CopySeatToPostal(m_rec);
    LoadControls();
}

// The controls are stored first so that the question is decided on the address as typed now, not
// as it was when the dialog opened.
bool TCegAdatDlg::Page_TelephelyEnter()
{
    if (!StoreControls()) return false;
    if (!m_askPostalCopy || !cegadat::PostalCopyWorthAsking(m_rec)) return true;
    // Cleared before the question, so either answer settles it for the life of the dialog. While
    // there is nothing worth copying the flag stays set, and a later visit to the page can still
    // ask.
    m_askPostalCopy = false;
    if (ShowMessageNo(8005) == mv::mrYes) BTN_PostaCimGetClick();
    return true;
}

// Reached by a click on a tab, by F5 to F8 and by setCurrentIndex, except while CommitDates blocks
// the signal. Entering a page puts the focus in its first field.
void TCegAdatDlg::pageChanged(int page)
{
    switch (page) {
    case 0: CegNevView->setFocus(); break;
    case 1:
        // A date refused on another page has taken the focus back to its field.
        if (Page_TelephelyEnter()) PostaNevView->setFocus();
        break;
    case 2: CegAlakulasView->setFocus(); break;
    case 3: PartnerAutoView->setFocus(); break;
    default: break;
    }
}

// True means the key has been dealt with here; false leaves it to the usual handling, so Delete
// still removes a character in a text field and F2 does something only in the two postal code
// fields.
bool TCegAdatDlg::onFieldKey(QWidget *field, QKeyEvent *e)
{
    if (e->key() == Qt::Key_Delete) {
        if (auto *date = qobject_cast<TDateEdit *>(field)) {
            // Delete clears the whole date at once, whatever part the cursor is on, and moves to
            // the next field.
            date->SetAsDate(mv::nullDate());
            FocusNextControl(date, true);
            return true;
        }
    }
    if (e->key() == Qt::Key_F2) {
        if (field == CegIrszView) {
            postalCodeLookup(CegIrszView, CegVarosView);
            return true;
        }
        if (field == PostaIrszView) {
            postalCodeLookup(PostaIrszView, PostaVarosView);
            return true;
        }
    }
    return false;
}

// Serves both addresses; the caller passes the code field together with the city field that
// belongs to it. The city is first sought from the code alone, and the picker opens only when that
// gives nothing.
void TCegAdatDlg::postalCodeLookup(QLineEdit *codeField, QLineEdit *cityField)
{
    const QString code = codeField->text().trimmed();
    codeField->setText(code);
    // Budapest codes need no lookup; the others are chosen in the postal-code register's
    // picker, and the place comes from the row found or chosen (also when it has the typed
    // code, so the city never stays stale beside a confirmed code).
    QString city = cegadat::CityOfPostalCode(code);
    if (city.isEmpty()) {
        bool accepted = false;
        const QString chosen = SelectPostalCode(code, true, this, &accepted);
        // Written back whether or not the picker was accepted, so the code field shows what
        // SelectPostalCode returned in both cases.
        codeField->setText(chosen);
        // Esc changes no place already written; an empty city takes the typed code's.
        if (accepted || cityField->text().trimmed().isEmpty()) city = PlaceOfPostalCode(chosen);
    }
    // If no place was found, neither the city nor the focus changes. That is also the outcome of
    // Esc beside a filled city: accepted is false, the city field is not empty, and city stays
    // empty.
    if (!city.isEmpty()) {
        cityField->setText(city);
        cityField->setFocus();
    }
}
