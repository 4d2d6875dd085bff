/*
 * Edits a partner in a dialog of two pages and lists the partners by code or by name, as a
 * register or as a picker. The list's methods read the row under the table's cursor, let the
 * dialog work on a copy of the record, pass that copy to the store functions and then refresh the
 * list. The constructor puts the cursor on the wanted partner; the first show applies the order
 * and resumes the name search. m_order decides the index, the working column and the order of the
 * export. SelectPartner reads the chosen row from DB_Partnerek once the list has closed.
 */
#include "masterdata/partnerform.h"

#include "data/writeoperation.h"
#include "data/cegadatok.h"
#include "data/dgear.h"
#include "data/ledger.h"
#include "masterdata/devizaform.h"
#include "masterdata/fizetesmod.h"
#include "masterdata/iranyitoszam.h"
#include "masterdata/orszag.h"
#include "masterdata/partnerjelleg.h"
#include "platform/interaction.h"
#include "platform/textcut.h"
#include "shell/messages.h"
#include "shell/rights.h"
#include "shell/appcontext.h"
#include "shell/settings.h"
#include "shell/ui/formhelpers.h"

#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace partners;

namespace {

// CheckRecord puts these numbers into its result and FieldControl turns them back into an edit, so
// the two must stay in step.
enum TPartnerFieldNo { CodeNo = 0, NameNo = 1 };

// Makes an edit that takes at most width characters and is sized for 3 to 42 of them: a width of 2
// gets room for 3, a width of 120 room for 42. With upper, typing is turned to capitals at once.
// Text set by the program is not, because textEdited comes only from the user, so ControlsToRecord
// upper-cases these fields again.
QLineEdit *lineEdit(QWidget *parent, const char *name, int width, bool upper = false)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(width);
    const int chars = qBound(3, width, 42);
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('n')) * chars + 16);
    if (upper)
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString &t) {
            // setText moves the cursor to the end; without putting it back, a letter typed in the
            // middle of a code would send the next one to its end.
            const int at = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(at);
        });
    return e;
}

// Takes 0 to digits figures, so the field may also be left empty; the validator belongs to the
// edit and goes with it.
QLineEdit *digitsEdit(QWidget *parent, const char *name, int digits)
{
    QLineEdit *e = lineEdit(parent, name, digits);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(digits)), e));
    return e;
}

// In the mask "0" permits a digit without requiring it, so a number may be left incomplete. The
// part after the semicolon makes "_" the sign shown at empty places.
QLineEdit *maskedEdit(QWidget *parent, const char *name, const QString &mask)
{
    QLineEdit *e = lineEdit(parent, name, int(mask.size()));
    e->setInputMask(mask + QStringLiteral(";_"));
    return e;
}

// Drops the mask's dashes, which text() includes: "12345678-1-42" becomes "12345678142".
QString digitsOf(const QLineEdit *e)
{
    QString out;
    for (QChar c : e->text())
        if (c.isDigit()) out += c;
    return out;
}

QGroupBox *group(const QString &title, QFormLayout *&form, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    form = new QFormLayout(box);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    return box;
}

// Puts a code's edit and the text that explains it side by side. The label keeps room for 25
// characters even while it is empty, so a short or missing text does not shrink it.
QWidget *withLabel(QLineEdit *edit, QLabel *label, QWidget *parent)
{
    auto *w = new QWidget(parent);
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(edit);
    row->addWidget(label, 1);
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QLatin1Char('n')) * 25);
    return w;
}

} // namespace

// ---- TPartnerDlg ------------------------------------------------------------------------------

TPartnerDlg::TPartnerDlg(TPartnerRecord &rec, int mode, bool automaticCode, QWidget *parent)
    : TRegisterDialog(mode, QStringLiteral("  [  Partner adatai  ]"), parent), m_rec(rec), m_automatic(automaticCode)
{
    setObjectName(QStringLiteral("PartnerDlg"));
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->setFocusPolicy(Qt::NoFocus);
    auto *basic = new QWidget(Pages);
    auto *extra = new QWidget(Pages);
    Pages->addTab(basic, QStringLiteral("[ Alapadatok (F6) ]"));
    Pages->addTab(extra, QStringLiteral("[ Kiegészítő adatok (F6) ]"));

    PartnerKodView = lineEdit(basic, "PartnerKodView", CodeWidth, true);
    TelephelyView = new QLabel(basic);
    TelephelyView->setObjectName(QStringLiteral("TelephelyView"));
    PartnerNevView = lineEdit(basic, "PartnerNevView", 30);
    PartnerHosszuView = lineEdit(basic, "PartnerHosszuView", 120);
    // Wider than the 42 characters at which lineEdit stops, since a long name may have 120.
    PartnerHosszuView->setMinimumWidth(PartnerHosszuView->fontMetrics().horizontalAdvance(QLatin1Char('n')) * 60);
    OrszagKodView = lineEdit(basic, "OrszagKodView", 3, true);
    // The country cannot be typed: the field changes only through the picker in PickField, or when
    // the record is loaded.
    OrszagKodView->setReadOnly(true);
    PartnerJellegView = digitsEdit(basic, "PartnerJellegView", 2);
    JellegSzovegView = new QLabel(basic);
    JellegSzovegView->setObjectName(QStringLiteral("JellegSzovegView"));

    auto *head = new QFormLayout;
    head->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    head->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(PartnerKodView);
    codeRow->addWidget(new QLabel(QStringLiteral("Telephely :"), basic));
    codeRow->addWidget(TelephelyView);
    codeRow->addStretch(1);
    head->addRow(QStringLiteral("Partnerkód :"), codeRow);
    head->addRow(QStringLiteral("Partner neve :"), PartnerNevView);
    head->addRow(QStringLiteral("Hosszú név :"), PartnerHosszuView);
    head->addRow(QStringLiteral("Országkód :"), OrszagKodView);
    head->addRow(QStringLiteral("Partner jellege :"), withLabel(PartnerJellegView, JellegSzovegView, basic));

    // Each group() call points f at the form of the new box, so the addRow calls always fill the
    // box made last. Rows moved past the next group() call would land in another box.
    QFormLayout *f = nullptr;
    QGroupBox *seat = group(QStringLiteral("-=[  Székhely címe  ]=-"), f, basic);
    SzekhelyIrszView = lineEdit(seat, "SzekhelyIrszView", 7, true);
    SzekhelyVarosView = lineEdit(seat, "SzekhelyVarosView", 30);
    SzekhelyCimView = lineEdit(seat, "SzekhelyCimView", 40);
    f->addRow(QStringLiteral("Irányítószám :"), SzekhelyIrszView);
    f->addRow(QStringLiteral("Város :"), SzekhelyVarosView);
    f->addRow(QStringLiteral("Cím :"), SzekhelyCimView);
    QGroupBox *site = group(QStringLiteral("-=[  Telephely címe  ]=-"), f, basic);
    TelephelyIrszView = lineEdit(site, "TelephelyIrszView", 7, true);
    TelephelyVarosView = lineEdit(site, "TelephelyVarosView", 30);
    TelephelyCimView = lineEdit(site, "TelephelyCimView", 40);
    f->addRow(QStringLiteral("Irányítószám :"), TelephelyIrszView);
    f->addRow(QStringLiteral("Város :"), TelephelyVarosView);
    f->addRow(QStringLiteral("Cím :"), TelephelyCimView);
    QGroupBox *contact = group(QStringLiteral("-=[  Elérhetőségek  ]=-"), f, basic);
    UgyvezetoView = lineEdit(contact, "UgyvezetoView", 30);
    KapcsolatView = lineEdit(contact, "KapcsolatView", 30);
    Telefon1View = lineEdit(contact, "Telefon1View", 20);
    Telefon2View = lineEdit(contact, "Telefon2View", 20);
    EMailView = lineEdit(contact, "EMailView", 35);
    WebView = lineEdit(contact, "WebView", 40);
    f->addRow(QStringLiteral("Ügyvezető :"), UgyvezetoView);
    f->addRow(QStringLiteral("Kapcsolattartó :"), KapcsolatView);
    f->addRow(QStringLiteral("Telefon 1 :"), Telefon1View);
    f->addRow(QStringLiteral("Telefon 2 :"), Telefon2View);
    f->addRow(QStringLiteral("E-mail :"), EMailView);
    f->addRow(QStringLiteral("Web :"), WebView);
    QGroupBox *money = group(QStringLiteral("-=[  Pénzügyi információk  ]=-"), f, basic);
    AdoszamView = maskedEdit(money, "AdoszamView", QStringLiteral("00000000-0-00"));
    EUAdoszamView = lineEdit(money, "EUAdoszamView", 17, true);
    BankSzlaView = maskedEdit(money, "BankSzlaView", QStringLiteral("00000000-00000000-00000000"));
    FizetesiModView = digitsEdit(money, "FizetesiModView", 2);
    FizetesModSzovegView = new QLabel(money);
    FizetesModSzovegView->setObjectName(QStringLiteral("FizetesModSzovegView"));
    FizetesIdoView = digitsEdit(money, "FizetesIdoView", 2);
    ElszamolasiDevizaView = lineEdit(money, "ElszamolasiDevizaView", 3, true);
    f->addRow(QStringLiteral("Adószám :"), AdoszamView);
    f->addRow(QStringLiteral("EU adószám :"), EUAdoszamView);
    f->addRow(QStringLiteral("Bankszámlaszám :"), BankSzlaView);
    f->addRow(QStringLiteral("Fizetési mód :"), withLabel(FizetesiModView, FizetesModSzovegView, money));
    f->addRow(QStringLiteral("Fizetési idő (nap) :"), FizetesIdoView);
    f->addRow(QStringLiteral("Elszámolási deviza :"), ElszamolasiDevizaView);

    auto *columns = new QHBoxLayout;
    auto *leftColumn = new QVBoxLayout;
    leftColumn->addWidget(seat);
    leftColumn->addWidget(site);
    leftColumn->addStretch(1);
    auto *rightColumn = new QVBoxLayout;
    rightColumn->addWidget(contact);
    rightColumn->addWidget(money);
    rightColumn->addStretch(1);
    columns->addLayout(leftColumn);
    columns->addLayout(rightColumn);
    auto *basicLayout = new QVBoxLayout(basic);
    basicLayout->addLayout(head);
    basicLayout->addLayout(columns);

    QGroupBox *person = group(QStringLiteral("-=[  Természetes személy adatai  ]=-"), f, extra);
    AdoazonositoView = maskedEdit(person, "AdoazonositoView", QStringLiteral("0000000000"));
    OstermeloiIgSzView = lineEdit(person, "OstermeloiIgSzView", 20);
    f->addRow(QStringLiteral("Adóazonosító :"), AdoazonositoView);
    f->addRow(QStringLiteral("Őstermelői ig.sz. :"), OstermeloiIgSzView);
    auto *extraLayout = new QVBoxLayout(extra);
    extraLayout->addWidget(person);
    extraLayout->addStretch(1);

    // The tab order follows the pages: every field of the first page, then the second's.
    QWidget *previous = nullptr;
    // edits() returns the member pointers, so this loop must come after every edit has been
    // created.
    for (QLineEdit *e : edits()) {
        if (previous) setTabOrder(previous, e);
        previous = e;
    }

    addField(QString(), Pages);
    setKeyFields({PartnerKodView});
    initialize();

    auto *f6 = new QShortcut(QKeySequence(Qt::Key_F6), this);
    f6->setContext(Qt::WindowShortcut);
    connect(f6, &QShortcut::activated, this, &TPartnerDlg::SwitchPage);
    // These handlers run when the user leaves a field or presses Enter. Text set by the program
    // does not trigger them, which is why RecordToControls and PickField bring the labels up to
    // date themselves.
    connect(FizetesiModView, &QLineEdit::editingFinished, this,
            [this] { showCodeText(FizetesiModView, FizetesModSzovegView, true); });
    connect(PartnerJellegView, &QLineEdit::editingFinished, this,
            [this] { showCodeText(PartnerJellegView, JellegSzovegView, false); });
    connect(ElszamolasiDevizaView, &QLineEdit::editingFinished, this, &TPartnerDlg::checkCurrency);
}

// The order of this list is the tab order, and view mode locks exactly these fields. An edit added
// to a page must be entered here too, at its place, or it stays writable while a partner is only
// viewed.
QList<QLineEdit *> TPartnerDlg::edits() const
{
    return {PartnerKodView, PartnerNevView, PartnerHosszuView, OrszagKodView, PartnerJellegView,
            SzekhelyIrszView, SzekhelyVarosView, SzekhelyCimView, TelephelyIrszView, TelephelyVarosView,
            TelephelyCimView, UgyvezetoView, KapcsolatView, Telefon1View, Telefon2View, EMailView, WebView,
            AdoszamView, EUAdoszamView, BankSzlaView, FizetesiModView, FizetesIdoView, ElszamolasiDevizaView,
            AdoazonositoView, OstermeloiIgSzView};
}

void TPartnerDlg::RecordToControls()
{
    // For a new partner with automatic numbering the code field shows a fixed text in place of a
    // code; ControlsToRecord applies the same condition so that this text never gets into the
    // record.
    const bool autoCode = mode() == pmNew && m_automatic;
    PartnerKodView->setText(autoCode ? AutomaticCodeText : m_rec.PARTNER);
    TelephelyView->setText(SiteText(m_rec.TELEPHELY));
    PartnerNevView->setText(m_rec.NEV);
    PartnerHosszuView->setText(m_rec.HOSSZUNEV);
    OrszagKodView->setText(m_rec.ORSZAGKOD);
    PartnerJellegView->setText(QString::number(m_rec.JELLEG));
    SzekhelyIrszView->setText(m_rec.SZEKIRSZ);
    SzekhelyVarosView->setText(m_rec.SZEKVAROS);
    SzekhelyCimView->setText(m_rec.SZEKCIM);
    TelephelyIrszView->setText(m_rec.TELEPIRSZ);
    TelephelyVarosView->setText(m_rec.TELEPVAROS);
    TelephelyCimView->setText(m_rec.TELEPCIM);
    UgyvezetoView->setText(m_rec.UGYVEZETO);
    KapcsolatView->setText(m_rec.KAPCSOLAT);
    Telefon1View->setText(m_rec.TELEFON1);
    Telefon2View->setText(m_rec.TELEFON2);
    EMailView->setText(m_rec.EMAIL);
    WebView->setText(m_rec.WEB);
    // The record holds bare digits; the mask of the field supplies the dashes.
    AdoszamView->setText(m_rec.ADOSZAM);
    EUAdoszamView->setText(m_rec.EUADOSZAM);
    BankSzlaView->setText(m_rec.BANKSZLA);
    FizetesiModView->setText(QString::number(m_rec.FIZETESMOD));
    FizetesIdoView->setText(QString::number(m_rec.FIZETESIDO));
    ElszamolasiDevizaView->setText(m_rec.DEVIZANEM);
    AdoazonositoView->setText(m_rec.ADOAZON);
    OstermeloiIgSzView->setText(m_rec.OSTERMELOI);
    // Setting the two codes above emits no editingFinished, so without these lines the labels
    // would stay empty until the user had left each field.
    FizetesModSzovegView->setText(GetPaymentMethodText(m_rec.FIZETESMOD));
    JellegSzovegView->setText(GetPartnerTypeText(m_rec.JELLEG));
}

void TPartnerDlg::ControlsToRecord()
{
    // With automatic numbering PARTNER is left as it was, and StoreNewPartner is told by its own
    // argument that the code is automatic.
    if (!(mode() == pmNew && m_automatic)) m_rec.PARTNER = NormalizedCode(PartnerKodView->text());
    m_rec.NEV = FieldText(PartnerNevView, 30);
    m_rec.HOSSZUNEV = FieldText(PartnerHosszuView, 120);
    m_rec.ORSZAGKOD = FieldText(OrszagKodView, 3).toUpper();
    // The field keeps two digits at most, so the value is no higher than 99 and fits the byte; the
    // same holds for the payment method and the payment days below.
    m_rec.JELLEG = uint8_t(FieldNumber(PartnerJellegView));
    m_rec.SZEKIRSZ = FieldText(SzekhelyIrszView, 7).toUpper();
    m_rec.SZEKVAROS = FieldText(SzekhelyVarosView, 30);
    m_rec.SZEKCIM = FieldText(SzekhelyCimView, 40);
    m_rec.TELEPIRSZ = FieldText(TelephelyIrszView, 7).toUpper();
    m_rec.TELEPVAROS = FieldText(TelephelyVarosView, 30);
    m_rec.TELEPCIM = FieldText(TelephelyCimView, 40);
    m_rec.UGYVEZETO = FieldText(UgyvezetoView, 30);
    m_rec.KAPCSOLAT = FieldText(KapcsolatView, 30);
    m_rec.TELEFON1 = FieldText(Telefon1View, 20);
    m_rec.TELEFON2 = FieldText(Telefon2View, 20);
    m_rec.EMAIL = FieldText(EMailView, 35);
    m_rec.WEB = FieldText(WebView, 40);
    // The limits are the digit places of the masks: 8 + 1 + 2 = 11 for the tax number, 3 x 8 = 24
    // for the bank account and 10 for the personal tax number.
    m_rec.ADOSZAM = digitsOf(AdoszamView).left(11);
    m_rec.EUADOSZAM = FieldText(EUAdoszamView, 17).toUpper();
    m_rec.BANKSZLA = digitsOf(BankSzlaView).left(24);
    m_rec.FIZETESMOD = uint8_t(FieldNumber(FizetesiModView));
    m_rec.FIZETESIDO = uint8_t(FieldNumber(FizetesIdoView));
    m_rec.DEVIZANEM = FieldText(ElszamolasiDevizaView, 3).toUpper();
    m_rec.ADOAZON = digitsOf(AdoazonositoView).left(10);
    m_rec.OSTERMELOI = mv::cutToWidth(OstermeloiIgSzView->text(), 20);
}

// Sets what may be written in each mode. Viewing uses the base class's rules and locks every edit
// as well; the other modes set the locks here without calling the base. The first page comes to
// the front in every mode, because the fields that get the focus below are on it.
void TPartnerDlg::ApplyMode()
{
    Pages->setCurrentIndex(0);
    if (mode() == pmView) {
        TRegisterDialog::ApplyMode();
        for (QLineEdit *e : edits()) e->setReadOnly(true);
        return;
    }
    ViewIndicator->setVisible(false);
    // The code can be typed only for a new partner without automatic numbering. An existing
    // partner keeps its code, and a new site shares the code of its partner.
    const bool codeLocked = mode() == pmEdit || mode() == pmNewSite || (mode() == pmNew && m_automatic);
    PartnerKodView->setReadOnly(codeLocked);
    PartnerNevView->setReadOnly(mode() == pmNewSite);
    // The focus starts at the first field worth filling: the seat's postal code for a new site,
    // whose code and name are both locked, the name when only the code is locked, otherwise the
    // code.
    FocusEdit(codeLocked ? (mode() == pmNewSite ? SzekhelyIrszView : PartnerNevView) : PartnerKodView);
}

// The flag tells the check that the code will be given automatically. A result for any field other
// than the code points at the name, so a check on a further field would need a number of its own
// here and in FieldControl.
reg::TFieldCheck TPartnerDlg::CheckRecord()
{
    const TPartnerCheck c = CheckPartnerRecord(m_rec, mode() == pmNew && m_automatic);
    return {c.message, c.field == TPartnerField::Code ? CodeNo : NameNo, QString()};
}

QWidget *TPartnerDlg::FieldControl(int field) const
{
    return field == CodeNo ? PartnerKodView : PartnerNevView;
}

// Opens the picker that belongs to the field. True means the field has a picker, not that
// something was chosen; a field without one gives false.
bool TPartnerDlg::PickField(QWidget *field)
{
    if (field == OrszagKodView) {
        // Can be set without a test, because SelectCountry returns the given code when its list is
        // cancelled.
        OrszagKodView->setText(SelectCountry(OrszagKodView->text(), this));
    } else if (field == SzekhelyIrszView) {
        pickPostalCode(SzekhelyIrszView, SzekhelyVarosView);
    } else if (field == TelephelyIrszView) {
        pickPostalCode(TelephelyIrszView, TelephelyVarosView);
    } else if (field == ElszamolasiDevizaView) {
        ElszamolasiDevizaView->setText(SelectCurrency(ElszamolasiDevizaView->text(), this));
    } else if (field == FizetesiModView) {
        FizetesiModView->setText(QString::number(SelectPaymentMethod(FieldNumber(FizetesiModView), true, this)));
        // The number was set by the program, so editingFinished does not come and the label is
        // renewed by hand.
        showCodeText(FizetesiModView, FizetesModSzovegView, true);
    } else if (field == PartnerJellegView) {
        PartnerJellegView->setText(QString::number(SelectPartnerType(FieldNumber(PartnerJellegView), true, this)));
        showCodeText(PartnerJellegView, JellegSzovegView, false);
    } else {
        return false;
    }
    return true;
}

// Serves both addresses, each with its own pair of code and city. The focus moves on to the city
// only when a place has been written there.
void TPartnerDlg::pickPostalCode(QLineEdit *code, QLineEdit *city)
{
    const QString typed = mv::cutToWidth(code->text().trimmed(), 7);
    code->setText(typed);
    // Budapest's codes are four digits beginning with 1: no list is needed.
    if (typed.size() == 4 && typed.startsWith(QLatin1Char('1'))) {
        city->setText(QStringLiteral("Budapest"));
        FocusEdit(city);
        return;
    }
    // After the list the code may be the typed one either because Esc was pressed or because that
    // very row was chosen; this flag tells the two apart.
    bool accepted = false;
    const QString chosen = SelectPostalCode(typed, true, this, &accepted);
    code->setText(chosen);
    // The place of the row chosen, also when it has the typed code (as the company data dialog
    // does). Esc changes no place already written; an empty city takes the typed code's.
    const QString place = PlaceOfPostalCode(chosen);
    if (!place.isEmpty() && (accepted || city->text().trimmed().isEmpty())) {
        city->setText(place);
        FocusEdit(city);
    }
}

// Shows the text of a payment method or of a partner type, as paymentMethod tells. A code without
// a text empties the label.
void TPartnerDlg::showCodeText(QLineEdit *code, QLabel *label, bool paymentMethod)
{
    const int n = FieldNumber(code);
    const QString text = paymentMethod ? GetPaymentMethodText(n) : GetPartnerTypeText(n);
    label->setText(text);
    // An unknown code keeps the focus in its field while the dialog is open.
    if (text.isEmpty() && isVisible() && mode() != pmView) FocusEdit(code);
}

void TPartnerDlg::checkCurrency()
{
    // Nothing is asked while the dialog is not on the screen or only shows the partner.
    if (mode() == pmView || !isVisible()) return;
    // Repeats until the currency is settled: a code with a name ends it, as does HUF even without
    // one, a refused question, or a picker that leaves the code as it was. If an unknown "EUX" is
    // replaced by "EUR" from the list, the next round looks for the name of "EUR" and returns when
    // there is one.
    for (;;) {
        const QString code = ElszamolasiDevizaView->text().trimmed().toUpper();
        ElszamolasiDevizaView->setText(code);
        QString name;
        GetCurrencyName(code, name);
        if (!name.isEmpty() || code == u"HUF") return;
        if (ShowMessageNo(1406) != mv::mrYes) return;
        PickField(ElszamolasiDevizaView);
        // Without this a cancelled picker would bring the same question back again and again.
        if (ElszamolasiDevizaView->text().trimmed().toUpper() == code) return;
    }
}

// 1 - index turns 0 into 1 and 1 into 0, which works for exactly two pages. Going back leads to
// the name and not to the code, which is locked in several modes. While viewing, the focus is left
// alone.
void TPartnerDlg::SwitchPage()
{
    Pages->setCurrentIndex(1 - Pages->currentIndex());
    QLineEdit *first = Pages->currentIndex() == 1 ? AdoazonositoView : PartnerNevView;
    if (mode() != pmView) FocusEdit(first);
}

// The dialog writes into rec itself, so a caller that must keep the row as it was read passes a
// copy, as EditRecord and CloneRecord do.
bool RunPartnerDlg(TPartnerRecord &rec, int mode, bool automaticCode, QWidget *parent)
{
    TPartnerDlg dlg(rec, mode, automaticCode, parent);
    return dlg.exec() == QDialog::Accepted;
}

// ---- TPartnerFM ----------------------------------------------------------------------------------

TPartnerFM::TPartnerFM(QWidget *parent, const TPartnerRecord *positionOn, int order, bool allowDelete, bool maintenanceMode)
    : TRegisterListForm(DGear()->DB_Partnerek, maintenanceMode, parent), m_order(order == 1 ? 1 : 0),
      m_maintenanceMode(maintenanceMode)
{
    setObjectName(QStringLiteral("PartnerFM"));
    setCaptions(QStringLiteral("  [  Partnerek karbantartása  ]  "), QStringLiteral("Új partner  [F3]"),
                QStringLiteral("Partner keresése"));
    setCloneCaption(QStringLiteral("Új Telephely  [F5]"));
    showViewButton();
    setExportCaption(QStringLiteral("Export  [F11]"));
    // These change only what the grid shows: the table keeps the site as a number, and the tax
    // number and bank account as they were stored.
    auto site = [](const QVariant &v) { return SiteText(v.toInt()); };
    auto tax = [](const QVariant &v) { return TaxNumberText(v.toString()); };
    auto bank = [](const QVariant &v) { return BankAccountText(v.toString()); };
    // applyOrder addresses the columns by position, 0 for the code and 2 for the name. A column
    // inserted before the name would put the name search into the wrong one unless that number is
    // changed too.
    setColumns({{QStringLiteral("PARTNER"), QStringLiteral("PartnerKód"), 15},
                {QStringLiteral("TELEPHELY"), QStringLiteral("Telephely"), 4, Qt::AlignCenter, site},
                {QStringLiteral("NEV"), QStringLiteral("Partner neve"), 30},
                {QStringLiteral("KAPCSOLAT"), QStringLiteral("Kapcsolattartó"), 20},
                {QStringLiteral("TELEFON1"), QStringLiteral("Telefonszám"), 14},
                {QStringLiteral("ADOSZAM"), QStringLiteral("Adószám"), 13, Qt::AlignLeft | Qt::AlignVCenter, tax},
                {QStringLiteral("BANKSZLA"), QStringLiteral("Bankszámlaszám"), 26, Qt::AlignLeft | Qt::AlignVCenter, bank},
                {QStringLiteral("SZEKIRSZ"), QStringLiteral("IRSz"), 5},
                {QStringLiteral("SZEKVAROS"), QStringLiteral("Székhely címe (Város)"), 18},
                {QStringLiteral("SZEKCIM"), QStringLiteral("Székhely címe"), 25}});
    setIndexName(m_order == 1 ? QStringLiteral("NEV") : QStringLiteral("PARTNER"));
    // The characters a partner's code or name is typed with.
    enableFastFind([](QChar c) {
        // isLetterOrNumber alone would accept the letters of every script, so it counts only below
        // 128; accented letters, the space and the punctuation pass only if listed here.
        static const QString accented = QStringLiteral("ÁÉÍÓŐÖÚŰÜáéíóőöúűü ,-.:;_");
        return (c.unicode() < 128 && c.isLetterOrNumber()) || accented.contains(c);
    }, 40);
    // DeleteRecord tests this button's state, so disabling it stops deletion whichever way the
    // method is called.
    BTN_Delete->setEnabled(allowDelete);

    SorrendView = new QGroupBox(QStringLiteral("-=[  Sorrend  ]=-"), this);
    SorrendView->setObjectName(QStringLiteral("SorrendView"));
    KodSorrendView = new QRadioButton(QStringLiteral("Partnerkód szerint"), SorrendView);
    NevSorrendView = new QRadioButton(QStringLiteral("Név szerint"), SorrendView);
    // Tab from the list reaches the order in force (the only item Tab stops at, see
    // applyOrder); an arrow or Space there applies an order (see eventFilter) and the list
    // takes the focus back.
    for (QRadioButton *r : {KodSorrendView, NevSorrendView}) r->installEventFilter(this);
    (m_order == 1 ? NevSorrendView : KodSorrendView)->setChecked(true);
    // clicked comes from the user's action and not from setChecked, so applyOrder can set the
    // buttons without calling itself.
    connect(KodSorrendView, &QRadioButton::clicked, this, [this] { applyOrder(0); });
    connect(NevSorrendView, &QRadioButton::clicked, this, [this] { applyOrder(1); });
    auto *orderRow = new QHBoxLayout(SorrendView);
    orderRow->addWidget(KodSorrendView);
    orderRow->addWidget(NevSorrendView);
    orderRow->addStretch(1);
    // Adds the box at the end of the first box layout inside the form's main one. If the base form
    // were laid out differently, the casts would give null and the box would belong to no layout.
    if (auto *main = qobject_cast<QBoxLayout *>(layout()))
        if (auto *left = qobject_cast<QBoxLayout *>(main->itemAt(0)->layout())) left->addWidget(SorrendView);

    if (positionOn) {
        // Copied, so the caller's record is needed only while the constructor runs.
        m_position = *positionOn;
        m_hasPosition = true;
    }
    // A code takes precedence over a name: with a code, exactly that code and site are looked for,
    // and if they are absent the list opens on its first row without trying the name. With only a
    // name, its beginning is enough, in either case of letters, so "kov" can find "KOVER". Without
    // both, the first row is taken.
    mvdata::Table &t = table();
    if (m_hasPosition && !m_position.PARTNER.trimmed().isEmpty()) {
        if (!t.locate(QStringLiteral("PARTNER;TELEPHELY"), {m_position.PARTNER.trimmed(), int(m_position.TELEPHELY)}))
            t.first();
    } else if (m_hasPosition && !m_position.NEV.trimmed().isEmpty()) {
        mvdata::LocateOptions prefix;
        prefix.caseInsensitive = true;
        prefix.partialKey = true;
        if (t.locate(QStringLiteral("NEV"), {m_position.NEV.trimmed().left(40)}, prefix))
            m_startBuffer = m_position.NEV.trimmed().left(40);
        else
            t.first();
    } else if (t.isActive()) {
        t.first();
    }
}

// The start order and search text are applied at the first show only; a later show leaves the
// order the user has chosen.
void TPartnerFM::showEvent(QShowEvent *event)
{
    TRegisterListForm::showEvent(event);
    if (m_positioned) return;
    m_positioned = true;
    applyOrder(m_order);
    // After the order's column is set, which would clear the buffer.
    if (!m_startBuffer.isEmpty()) startFastFind(m_startBuffer);
}

// Every number but 1 means the code order. The checked button, the focus policies, the index and
// the working column are set together here, so a change of order should go through this method.
void TPartnerFM::applyOrder(int order)
{
    m_order = order == 1 ? 1 : 0;
    (m_order == 1 ? NevSorrendView : KodSorrendView)->setChecked(true);
    // Exactly one of the two buttons accepts Tab, the one whose order is in force.
    KodSorrendView->setFocusPolicy(m_order == 0 ? Qt::TabFocus : Qt::NoFocus);
    NevSorrendView->setFocusPolicy(m_order == 1 ? Qt::TabFocus : Qt::NoFocus);
    // The index is set before the current row is asked for, so the cell is chosen in the new
    // order; a negative row is raised to 0.
    setIndexName(m_order == 1 ? QStringLiteral("NEV") : QStringLiteral("PARTNER"));
    // The name order works in the name column, so typing finds names; the code order in the code.
    if (!isListEmpty()) Grid->setCurrentIndex(Grid->model()->index(qMax(0, currentRow()), m_order == 1 ? 2 : 0));
    Grid->setFocus();
}

// Returning true keeps the key from the radio button, whose own arrow handling would otherwise act
// as well. Other keys and other watched objects go on to the base class.
bool TPartnerFM::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == KodSorrendView || watched == NevSorrendView) && event->type() == QEvent::KeyPress) {
        // The first item lies up and left, the second down and right; Space takes the item
        // that has the focus.
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Left: applyOrder(0); return true;
        case Qt::Key_Down:
        case Qt::Key_Right: applyOrder(1); return true;
        case Qt::Key_Space: applyOrder(watched == NevSorrendView ? 1 : 0); return true;
        default: break;
        }
    }
    return TRegisterListForm::eventFilter(watched, event);
}

// Read from the company data at each call; NewRecord passes it both to the dialog and to the
// store.
bool TPartnerFM::automaticCodes() const { return CompanyData().PartnerAutomata; }

// The list is refreshed even if the partner is not found, for instance because it has been deleted
// meanwhile.
void TPartnerFM::standOnPartner(const QString &code, int site)
{
    table().locate(QStringLiteral("PARTNER;TELEPHELY"), {code, site});
    refresh();
}

// Keeps opening the dialog until the user cancels, the rights are missing, or a partner is stored
// and the setting AutoUjTetel is off. After a taken code or a failed write, rec is not cleared, so
// the dialog comes back with what was typed.
void TPartnerFM::NewRecord()
{
    if (RefuseRegisterChange(TRegister::Partners, TRegisterChange::NewRecord)) return;
    TPartnerRecord rec;
    TPartner::ClearRecord(rec);
    QString storedCode;
    for (;;) {
        if (!RunPartnerDlg(rec, pmNew, automaticCodes(), this)) break;
        const TStoreResult r = StoreNewPartner(table(), rec, automaticCodes());
        if (r.status == TStoreStatus::CodeTaken) {
            ShowMessageNo(1401);
            continue;
        }
        if (r.status == TStoreStatus::NoRights) break;   // 9905 was shown
        if (!r.ok()) {
            ShowWriteFailure(r.write.failure, QStringLiteral("(%1)").arg(r.write.error.text), 1401);
            continue;
        }
        // Taken after the store and before rec is cleared for the next partner. If the user stores
        // two partners and cancels the third, the list ends on the second.
        storedCode = rec.PARTNER;
        if (!SetupData().AutoUjTetel) break;
        TPartner::ClearRecord(rec);
    }
    if (!storedCode.isEmpty()) standOnPartner(storedCode, 0);
    else refresh();
}

// Adds a site to the partner under the cursor. The dialog starts from a copy of that row with only
// the site number changed, so its address and other data can be taken over or rewritten.
void TPartnerFM::CloneRecord()
{
    if (RefuseRegisterChange(TRegister::Partners, TRegisterChange::CloneRecord) || !standOnCurrent()) return;
    TPartner row(&table());
    if (!row.Read()) return;
    const int site = NextSiteNumber(row.rec.PARTNER);
    // A negative number means that the partner can have no further site.
    if (site < 0) {
        ShowWarning(QStringLiteral("A(z) %1 partnernek nem vehető fel több telephely.").arg(row.rec.PARTNER),
                    QStringLiteral("Figyelmeztetés"));
        return;
    }
    // Holds the source row while the dialog is open, though nothing is written to it; if it cannot
    // be held, the user is told and no dialog opens.
    if (!row.BeginEdit()) {
        ShowMessageNo(9001);
        return;
    }
    TPartnerRecord rec = row.rec;
    rec.TELEPHELY = uint8_t(site);
    const bool stored = RunPartnerDlg(rec, pmNewSite, false, this);
    // Gives up the source row on OK and on cancel alike, before the new site is stored as a row of
    // its own.
    row.CancelEdit();
    if (stored) {
        const TStoreResult r = StoreNewSite(table(), rec);
        if (r.ok()) {
            standOnPartner(rec.PARTNER, rec.TELEPHELY);
            return;
        }
        ShowWriteFailure(r.write.failure, QStringLiteral("(%1)").arg(r.write.error.text));
    }
    refresh();
}

// Holds the row from before the dialog until after the store, so another user cannot begin to edit
// it in between. The dialog works on a copy, so a cancel changes nothing in the row.
void TPartnerFM::EditRecord()
{
    if (RefuseRegisterChange(TRegister::Partners, TRegisterChange::ChangeRecord) || !standOnCurrent()) return;
    TPartner row(&table());
    if (!row.Read() || !row.BeginEdit()) return;   // another user edits it: nothing happens
    TPartnerRecord rec = row.rec;
    if (RunPartnerDlg(rec, pmEdit, false, this)) {
        const TStoreResult r = StoreEditedPartner(table(), rec);
        if (!r.ok()) ShowWriteFailure(r.write.failure, QStringLiteral("(%1)").arg(r.write.error.text));
    }
    // Reached after a store, a failed store and a cancel alike; a return added above it would have
    // to release the row itself.
    row.CancelEdit();
    refresh();
}

// Asks for no right to change and does not hold the row, so a partner can be viewed while another
// user edits it. The copy given to the dialog is dropped afterwards.
void TPartnerFM::ViewRecord()
{
    if (!standOnCurrent()) return;
    TPartner row(&table());
    if (!row.Read()) return;
    TPartnerRecord rec = row.rec;
    RunPartnerDlg(rec, pmView, false, this);
    Grid->setFocus();
}

// Goes from the cheapest refusal to the final step: the button and the rights, a change since the
// row was shown, vouchers that use the partner, and only then the question. The user is therefore
// not asked about a partner that could not be deleted anyway.
void TPartnerFM::DeleteRecord()
{
    if (!BTN_Delete->isEnabled() || RefuseRegisterChange(TRegister::Partners, TRegisterChange::DeleteRecord) || !standOnCurrent())
        return;
    // The partner as the list shows it: the question is asked on it, and the delete compares it
    // with the row stored then.
    const mvdata::RowState seen = shownRowDelete().seen;
    const int codeAt = table().fieldIndex(QStringLiteral("PARTNER")), siteAt = table().fieldIndex(QStringLiteral("TELEPHELY"));
    if (seen.isNull() || codeAt < 0 || siteAt < 0) return;
    // Named as seen: the row id may hold another partner now.
    const QString code = seen.values[codeAt].toText();
    const int site = int(seen.values[siteAt].toInteger());
    if (reg::ShownRowChanged(table(), seen, QStringLiteral("Partner"), PartnerNamed(code, site))) {
        refresh();
        return;
    }
    // The text returned names the use and goes into the message; an empty one means that no use
    // was found.
    const QString use = PartnerVoucherUse(code, site);
    if (!use.isEmpty()) {
        ShowMessageNo(1405, QStringLiteral("( %1 )").arg(use));
        return;
    }
    if (ShowMessageNo(1404) != mv::mrYes) return;
    ShowPartnerDeleteFailure(DeleteCurrentPartner(table(), seen), code, site);
    refresh();
}

void TPartnerFM::ExportList()
{
    mv::FileRequest request;
    request.kind = mv::FileRequest::Save;
    request.caption = QStringLiteral("Adja meg a partneradatok exportálásához az állománynevet!");
    request.directory = DataRootPath();
    request.fileName = QStringLiteral("PartnerExport.xml");
    request.filter = QStringLiteral("XML állományok (*.xml);;Minden állomány (*)");
    QString file = mv::interaction().chooseFile(request);
    if (file.isEmpty()) return;
    // Only a name without an extension gets one: "partners" becomes "partners.xml", while
    // "partners.txt" stays as it is.
    if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".xml");
    // The export walks a cursor of its own in the list's order; the list keeps its row.
    mvdata::Table rows(table().database(), table().tableName());
    rows.setIndexName(m_order == 1 ? QStringLiteral("NEV") : QStringLiteral("PARTNER"));
    QString error;
    // The export runs only if the table could be opened. If opening fails, error is still empty
    // and the message appears without a detail.
    if (!rows.open() || !ExportPartners(rows, file, &error)) ShowMessageNo(6901, error.isEmpty() ? QString() : u'\n' + error);
    Grid->setFocus();
}

void TPartnerFM::Select()
{
    // Opened from the menu, Enter moves on like in a dialog; a picker chooses the row.
    if (m_maintenanceMode) {
        focusNextChild();
        return;
    }
    TRegisterListForm::Select();
}

// Rec is both input and output: its code, or else its name, decides where the list opens, and the
// chosen row replaces it. A cancel, a closed table or a failed read clears it, unlike
// SelectCountry, which gives back the old code; a caller that needs the former partner must keep a
// copy.
bool SelectPartner(TPartnerRecord &Rec, int Order, QWidget *parent)
{
    TDGear *gear = DGear();
    if (gear && gear->DB_Partnerek.isActive()) {
        TPartnerFM list(parent, &Rec, Order, false, false);
        if (list.exec() == QDialog::Accepted) {
            TPartner row(&gear->DB_Partnerek);
            if (row.Read()) {
                Rec = row.rec;
                return true;
            }
        }
    }
    TPartner::ClearRecord(Rec);
    return false;
}

void ShowPartners(QWidget *parent)
{
    // Opens in name order on the first row, with deletion allowed and in maintenance mode, in
    // which Enter does not choose a row.
    TPartnerFM form(parent, nullptr, 1, true, true);
    form.exec();
}
