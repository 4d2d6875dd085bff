/*
 * Builds and drives a modal dialog that shows or edits one posting line's original amount,
 * original currency, rate and journal amount. The constructor creates the widgets, binds the keys
 * and fills the fields from the caller's values; the first show then picks the read-only or the
 * editing state. While it is open, Enter in the rate field recomputes the journal amount, and the
 * calculator writes into the amount field entered last. Storing copies the widgets into the
 * caller's structure first and checks it afterwards, so a refused store has already changed the
 * caller's values.
 */
#include "vouchers/subviewdlg.h"

#include "controls/editcolors.h"
#include "controls/gencalcdlg.h"
#include "controls/maskededit.h"
#include "masterdata/devizaform.h"
#include "platform/interaction.h"
#include "shell/ui/fieldnavigation.h"
#include "shell/ui/formhelpers.h"

#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

using namespace vouchers;

namespace {

// Values of the dynamic property "Tag" that tell the two amount fields apart. A field without the
// property reads as 0, which matches neither, so the calculator has no target after such a field.
constexpr int TagOriginalAmount = 100;
constexpr int TagJournalAmount = 200;
const char *const AmountMask = "999.999.999.999,9999";

TMaskedEdit *amountEdit(QWidget *parent, const char *name)
{
    auto *e = new TMaskedEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->SetMask(QLatin1String(AmountMask));
    e->SetNegativeEnable(false);
    e->SetAlignment(Qt::AlignRight);
    // The width is measured from the mask in the widget's own font, so a changed mask resizes the
    // field with it.
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QLatin1String(AmountMask)) + 16);
    return e;
}

// Read-only keeps the user from typing a code, while setText still works: Qt applies neither the
// read-only state nor the validator to it. HUF is just a starting text, which LoadControls
// replaces at the end of the constructor.
QLineEdit *codeEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(3);
    e->setValidator(new TCharCaseValidator(true, e));
    e->setReadOnly(true);
    e->setText(QStringLiteral("HUF"));
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("WWWW")) + 12);
    return e;
}

} // namespace

// Holds `values` by reference, so the caller's structure must outlive the dialog. The mode takes
// effect at the first show, not here.
TFrame_SubViewDlg::TFrame_SubViewDlg(TSubViewValues &values, int mode, const QDate &voucherDate, int rateMode,
                                     bool direction, QWidget *parent)
    : QDialog(parent), m_values(values), m_mode(mode), m_voucherDate(voucherDate), m_rateMode(rateMode),
      m_direction(direction)
{
    setObjectName(QStringLiteral("TFrame_SubViewDlg"));
    setWindowTitle(QStringLiteral("  [  A tételhez kapcsolódó eredeti adatok  ] "));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    EredetiOsszegView = amountEdit(this, "EredetiOsszegView");
    EredetiDevizaNemView = codeEdit(this, "EredetiDevizaNemView");
    ValtoArfolyamEdit = amountEdit(this, "ValtoArfolyamEdit");
    NaploOsszegView = amountEdit(this, "NaploOsszegView");
    NaploDevizaNemView = codeEdit(this, "NaploDevizaNemView");
    // Tab passes over the journal currency, and the FieldOrder list below leaves it out too; it
    // takes the focus by a mouse click.
    NaploDevizaNemView->setFocusPolicy(Qt::ClickFocus);
    EredetiOsszegView->setProperty("Tag", TagOriginalAmount);
    NaploOsszegView->setProperty("Tag", TagJournalAmount);

    auto *fields = new QGridLayout;
    const struct { const char *label; QWidget *field; } rows[] = {
        {"Eredeti összeg :", EredetiOsszegView},
        {"Eredeti devizanem  [F2] :", EredetiDevizaNemView},
        {"Átváltási árfolyam :", ValtoArfolyamEdit},
        {"Összeg a napló devizanemében :", NaploOsszegView},
        {"A napló devizaneme :", NaploDevizaNemView},
    };
    int r = 0;
    for (const auto &row : rows) {
        auto *label = new QLabel(QString::fromUtf8(row.label), this);
        label->setBuddy(row.field);
        fields->addWidget(label, r, 0, Qt::AlignRight);
        fields->addWidget(row.field, r, 1, Qt::AlignLeft);
        ++r;
    }
    fields->setColumnStretch(2, 1);

    ViewIndicator = new QLabel(this);
    ViewIndicator->setObjectName(QStringLiteral("ViewIndicator"));
    ViewIndicator->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(24, 24));
    ViewIndicator->setToolTip(QStringLiteral("Az adatok nem módosíthatók ebben az üzemmódban!"));
    ViewIndicator->setVisible(false);
    fields->addWidget(ViewIndicator, 0, 3, Qt::AlignRight | Qt::AlignTop);

    auto *plate = new QFrame(this);
    plate->setObjectName(QStringLiteral("ButtonPlate"));
    plate->setFrameShape(QFrame::StyledPanel);
    BTN_Exit = KeyButton(plate, QStringLiteral("Kilépés  [Esc]"), "BTN_Exit");
    BTN_Calculator = KeyButton(plate, QStringLiteral("Számológép  [F6]"), "BTN_Calculator");
    BTN_Store = KeyButton(plate, QStringLiteral("Mentés  [PgDn]"), "BTN_Store");
    // The exit button holds the focus in view mode; it is the only button that takes it.
    BTN_Exit->setFocusPolicy(Qt::StrongFocus);
    auto *buttons = new QHBoxLayout(plate);
    buttons->addWidget(BTN_Exit);
    buttons->addStretch();
    buttons->addWidget(BTN_Calculator);
    buttons->addWidget(BTN_Store);

    auto *main = new QVBoxLayout(this);
    main->addLayout(fields);
    main->addWidget(plate);

    BindStoreAndExitKeys(this, BTN_Store, [this] { AC_StoreExecute(); }, BTN_Exit, [this] { AC_ExitExecute(); });
    BindFormKey(this, QKeySequence(Qt::Key_F6), BTN_Calculator, [this] { AC_CalculatorExecute(); });
    // Watched so that eventFilter can give the focus back to this button in view mode.
    BTN_Exit->installEventFilter(this);

    auto *colors = new TEditColorizer(this);
    m_navigation = new TBiDirKeys(this);
    m_navigation->FieldOrder = [this](QWidget *) {
        return QList<QWidget *>{EredetiOsszegView, EredetiDevizaNemView, ValtoArfolyamEdit, NaploOsszegView};
    };
    m_navigation->OnKey = [this](QWidget *field, QKeyEvent *e) { return fieldKey(field, e->key()); };
    for (QWidget *f : {static_cast<QWidget *>(EredetiOsszegView), static_cast<QWidget *>(EredetiDevizaNemView),
                       static_cast<QWidget *>(ValtoArfolyamEdit), static_cast<QWidget *>(NaploOsszegView),
                       static_cast<QWidget *>(NaploDevizaNemView)}) {
        m_navigation->attach(f);
        colors->attach(f, true);
        // All five fields are watched, the untagged ones too: entering a currency or the rate sets
        // the remembered tag to 0, so a calculator result cannot land in an amount field left
        // earlier.
        f->installEventFilter(this);
    }
    setFixedSize(sizeHint());
    LoadControls();
}

// The rate is not part of the edited values: every load proposes it anew from the currency, the
// voucher date and the rate mode, so a rate typed before is lost here.
void TFrame_SubViewDlg::LoadControls()
{
    EredetiOsszegView->SetAsCurrency(m_values.OriginalAmount);
    EredetiDevizaNemView->setText(m_values.OriginalCurrency);
    ValtoArfolyamEdit->SetAsCurrency(ProposedConversionRate(m_values.OriginalCurrency, m_voucherDate, m_rateMode, m_direction,
                                                              m_values.JournalCurrency));
    NaploOsszegView->SetAsCurrency(m_values.JournalAmount);
    NaploDevizaNemView->setText(m_values.JournalCurrency);
}

// The counterpart of LoadControls without the rate, which only helps to work out the journal
// amount and is not handed back.
void TFrame_SubViewDlg::StoreControls()
{
    m_values.OriginalAmount = EredetiOsszegView->GetAsCurrency();
    m_values.OriginalCurrency = EredetiDevizaNemView->text().trimmed();
    m_values.JournalAmount = NaploOsszegView->GetAsCurrency();
    m_values.JournalCurrency = NaploDevizaNemView->text().trimmed();
}

// Mode 0 locks the three amount fields; the two currency fields are read-only from their creation
// in either mode.
void TFrame_SubViewDlg::SetupMode()
{
    ViewIndicator->setVisible(m_mode == 0);
    if (m_mode == 0) {
        for (QLineEdit *e : {static_cast<QLineEdit *>(EredetiOsszegView), static_cast<QLineEdit *>(ValtoArfolyamEdit),
                             static_cast<QLineEdit *>(NaploOsszegView)})
            e->setReadOnly(true);
        BTN_Exit->setFocus(Qt::OtherFocusReason);
    } else {
        FocusEdit(EredetiOsszegView);
    }
}

void TFrame_SubViewDlg::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Set up once, so a dialog hidden and shown again keeps its position and does not have its
    // focus moved.
    if (!m_modeSet) {
        m_modeSet = true;
        CenterOnScreen(this);
        SetupMode();
    }
}

// True means the key is used up here; false leaves it to the navigation, which called this through
// OnKey.
bool TFrame_SubViewDlg::fieldKey(QWidget *field, int key)
{
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && field == ValtoArfolyamEdit) {
        // The journal amount follows the rate only when the rate is confirmed with Enter.
        NaploOsszegView->SetAsCurrency(JournalAmountOf(EredetiOsszegView->GetAsCurrency(),
                                                       EredetiDevizaNemView->text().trimmed().toUpper(), m_voucherDate,
                                                       ValtoArfolyamEdit->GetAsCurrency()));
        return false;   // and on to the next field
    }
    if (key == Qt::Key_F2 && field == EredetiDevizaNemView && m_mode != 0) {
        const QString chosen = SelectCurrency(EredetiDevizaNemView->text().trimmed(), this);
        // An empty answer keeps the present code. A new code changes this field alone; the journal
        // amount takes it into account at the next Enter in the rate field.
        if (!chosen.isEmpty()) EredetiDevizaNemView->setText(chosen);
        return true;
    }
    return false;
}

// Only observes: each event still goes on to the base class, so the fields handle their focus as
// usual.
bool TFrame_SubViewDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && watched != BTN_Exit)
        m_lastFieldTag = watched->property("Tag").toInt();
    // In view mode the exit button keeps the focus, so no field can be reached.
    if (watched == BTN_Exit && event->type() == QEvent::FocusOut && m_mode == 0 && isVisible()) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Losing the focus to another window or to a popup is left alone, as fetching it back
        // would disturb the window switch or the open menu.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            QPointer<QPushButton> exitButton(BTN_Exit);
            // Deferred to the next turn of the event loop, because the focus change being reported
            // is still under way; a focus set now could be overridden when it completes.
            QTimer::singleShot(0, this, [exitButton] {
                if (exitButton) exitButton->setFocus(Qt::OtherFocusReason);
            });
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The calculator opens in view mode as well, but its result is then dropped. Otherwise the amount
// returned replaces the target's content, a zero included.
void TFrame_SubViewDlg::AC_CalculatorExecute()
{
    const Money result = RunCalculator(1, Money(), this);
    TMaskedEdit *target = m_lastFieldTag == TagOriginalAmount  ? EredetiOsszegView
                          : m_lastFieldTag == TagJournalAmount ? NaploOsszegView
                                                               : nullptr;
    if (!target || m_mode == 0) return;
    target->SetAsCurrency(result);
    FocusEdit(target);
}

void TFrame_SubViewDlg::AC_StoreExecute()
{
    // Must come before the check, which looks at m_values and not at the widgets. On a refusal the
    // dialog stays open with the focus in the faulty field.
    StoreControls();
    switch (CheckSubViewValues(m_values)) {
    case SubViewField::OriginalAmount:
        FocusEdit(EredetiOsszegView);
        return;
    case SubViewField::JournalAmount:
        FocusEdit(NaploOsszegView);
        return;
    case SubViewField::None:
        break;
    }
    accept();
}

// Nothing is restored: amounts written by a refused store stay in the caller's structure, so a
// caller has to go by the result and not by the values.
void TFrame_SubViewDlg::AC_ExitExecute()
{
    reject();
}



bool RunSubViewDlg(TSubViewValues &values, int mode, const QDate &voucherDate, int rateMode, bool direction, QWidget *parent)
{
    TFrame_SubViewDlg dlg(values, mode, voucherDate, rateMode, direction, parent);
    dlg.exec();
    // Asked after exec has returned and the dialog is hidden; while it is visible ModalResult
    // gives 0.
    return dlg.ModalResult() == mv::mrOk;
}
