#include "controls/devizadlg.h"

#include "shell/ui/fieldnavigation.h"
#include "controls/dateedit.h"
#include "controls/maskededit.h"
#include "controls/variantedit.h"
#include "platform/interaction.h"
#include "shell/appcontext.h"
#include "shell/conversions.h"
#include "shell/messages.h"
#include "shell/settings.h"
#include "shell/ui/formhelpers.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {
TMaskedEdit *rateEdit(QWidget *parent, const QString &name)
{
    auto *e = new TMaskedEdit(parent);
    e->setObjectName(name);
    // Rates show four decimals unless the program keeps amounts with two.
    e->SetMask(SetupData().DuplaTizedes ? QStringLiteral("999.999.999,9999") : QStringLiteral("999.999.999.999,99"));
    e->SetNegativeEnable(false);
    e->SetAlignment(Qt::AlignRight);
    return e;
}
} // namespace

TDevizaDlg::TDevizaDlg(TDevizaRecord &record, int mode, int rateKind, QWidget *parent)
    : QDialog(parent), m_record(record), m_mode(mode), m_rateKind(rateKind)
{
    setWindowTitle(QStringLiteral("  [  Deviza adatai  ]"));
    RateGroup = new QGroupBox(QStringLiteral("-=[ Deviza árfolyam adatok ]=-"), this);

    DevizaNemView = new QLineEdit(RateGroup);
    DevizaNemView->setObjectName(QStringLiteral("DevizaNemView"));
    DevizaNemView->setMaxLength(3);
    DevizaNemView->setValidator(new TCharCaseValidator(true, DevizaNemView));
    DevizaNevView = new QLineEdit(RateGroup);
    DevizaNevView->setObjectName(QStringLiteral("DevizaNevView"));
    DevizaNevView->setMaxLength(20);
    MennyisegView = new TVariantEdit(RateGroup);
    MennyisegView->setObjectName(QStringLiteral("MennyisegView"));
    MennyisegView->SetMaxLength(4);
    MennyisegView->SetAsInteger(1);
    VeteliArfView = rateEdit(RateGroup, QStringLiteral("VeteliArfView"));
    EladasiArfView = rateEdit(RateGroup, QStringLiteral("EladasiArfView"));
    MNBArfView = rateEdit(RateGroup, QStringLiteral("MNBArfView"));
    ErtekelesiArfView = rateEdit(RateGroup, QStringLiteral("ErtekelesiArfView"));
    DatumView = new TDateEdit(RateGroup);
    DatumView->setObjectName(QStringLiteral("DatumView"));
    DatumView->SetMinDate(QDate(1980, 1, 1));
    DatumView->SetMaxDate(QDate(2199, 12, 31));
    DatumView->DateErrorTitle = QStringLiteral("Hibaüzenet");
    DatumView->DateErrorMessage = QStringLiteral("Hibás dátumot adott meg!");

    auto *g = new QGridLayout(RateGroup);
    const struct { const char *label; QWidget *field; } rows[] = {
        {"Deviza jele :", DevizaNemView},
        {"Deviza neve :", DevizaNevView},
        {"Átváltási mennyiség :", MennyisegView},
        {"Vételi árfolyam :", VeteliArfView},
        {"Eladási árfolyam :", EladasiArfView},
        {"MNB (vagy közép) árfolyam :", MNBArfView},
        {"Értékelési árfolyam :", ErtekelesiArfView},
        {"Érvényesség kezdete :", DatumView},
    };
    int r = 0;
    for (const auto &row : rows) {
        auto *label = new QLabel(QString::fromUtf8(row.label), RateGroup);
        label->setBuddy(row.field);
        g->addWidget(label, r, 0, Qt::AlignRight);
        g->addWidget(row.field, r, 1, Qt::AlignLeft);
        ++r;
    }
    // The latest stored rate, in a column of its own beside the rate fields (rows 3-6), its
    // caption with the date on the quantity's row.
    LatestRateCaption = new QLabel(RateGroup);
    LatestRateCaption->setObjectName(QStringLiteral("LatestRateCaption"));
    g->addWidget(LatestRateCaption, 2, 2, Qt::AlignLeft);
    int latestRow = 3;
    for (QLabel **l : {&LatestVeteliView, &LatestEladasiView, &LatestMNBView, &LatestErtekelesiView}) {
        *l = new QLabel(RateGroup);
        (*l)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(*l, latestRow++, 2, Qt::AlignRight);
    }
    LatestVeteliView->setObjectName(QStringLiteral("LatestVeteliView"));
    LatestEladasiView->setObjectName(QStringLiteral("LatestEladasiView"));
    LatestMNBView->setObjectName(QStringLiteral("LatestMNBView"));
    LatestErtekelesiView->setObjectName(QStringLiteral("LatestErtekelesiView"));
    for (QLabel *l : {LatestRateCaption, LatestVeteliView, LatestEladasiView, LatestMNBView, LatestErtekelesiView})
        l->setVisible(false);
    DevizaNemView->setFixedWidth(DevizaNemView->fontMetrics().horizontalAdvance(QStringLiteral("WWWW")) + 12);
    MennyisegView->setFixedWidth(MennyisegView->fontMetrics().horizontalAdvance(QStringLiteral("99999")) + 12);
    DevizaNevView->setMinimumWidth(DevizaNevView->fontMetrics().horizontalAdvance(QStringLiteral("W")) * 14);
    for (TMaskedEdit *e : {VeteliArfView, EladasiArfView, MNBArfView, ErtekelesiArfView})
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("999.999.999.999,9999")) + 16);

    ViewIndicator = new QLabel(this);
    ViewIndicator->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(24, 24));
    ViewIndicator->setToolTip(QStringLiteral("Az adatok nem módosíthatók ebben az üzemmódban!"));
    ViewIndicator->setVisible(false);

    BTN_Store = new QPushButton(QStringLiteral("Mentés  [PgDn]"), this);
    BTN_Exit = new QPushButton(QStringLiteral("Kilépés  [Esc]"), this);
    for (QPushButton *b : {BTN_Store, BTN_Exit}) b->setAutoDefault(false);
    BindStoreAndExitKeys(this, BTN_Store, [this] { AC_StoreExecute(); }, BTN_Exit, [this] { AC_ExitExecute(); });
    BTN_Exit->installEventFilter(this);

    auto *top = new QHBoxLayout;
    top->addWidget(RateGroup, 1);
    top->addWidget(ViewIndicator, 0, Qt::AlignTop);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BTN_Store);
    buttons->addWidget(BTN_Exit);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(buttons);

    m_navigation = new TBiDirKeys(this);
    m_navigation->starSetsToday = true;
    m_navigation->attachAll(RateGroup);

    LoadControls();
}

TDevizaDlg::~TDevizaDlg()
{
    if (m_typeAheadActive) qApp->removeEventFilter(this);
}

void TDevizaDlg::GuardTypeAhead(int milliseconds)
{
    m_typeAheadMs = qMax(0, milliseconds);
    if (m_typeAheadActive) return;
    m_typeAheadActive = true;
    // On the application, so that the keys are dropped before a shortcut (PgDn, Esc) of the
    // dialog could take them.
    qApp->installEventFilter(this);
}

void TDevizaDlg::EndTypeAhead()
{
    if (!m_typeAheadActive) return;
    m_typeAheadActive = false;
    qApp->removeEventFilter(this);
}

void TDevizaDlg::ShowLatestRate(const TDevizaRecord *latest)
{
    LatestRateCaption->setVisible(true);
    if (!latest) {
        LatestRateCaption->setText(QStringLiteral("Nincs korábban rögzített árfolyam."));
        return;
    }
    LatestRateCaption->setText(QStringLiteral("Utolsó rögzített árfolyam (%1) :").arg(DateToDottedText(latest->DATUM)));
    const QList<QPair<QLabel *, Money>> values = {{LatestVeteliView, latest->VETELI},
                                                  {LatestEladasiView, latest->ELADASI},
                                                  {LatestMNBView, latest->MNB},
                                                  {LatestErtekelesiView, latest->ERTEKELESI}};
    for (const auto &[label, value] : values) {
        label->setText(FormatAmount(QString(), true, value));
        label->setVisible(true);
    }
}

void TDevizaDlg::LoadControls()
{
    DevizaNemView->setText(m_record.DEVIZANEM);
    DevizaNevView->setText(m_record.DEVIZANEV);
    MennyisegView->SetAsInteger(m_record.MENNYISEG);
    VeteliArfView->SetAsCurrency(m_record.VETELI);
    EladasiArfView->SetAsCurrency(m_record.ELADASI);
    MNBArfView->SetAsCurrency(m_record.MNB);
    ErtekelesiArfView->SetAsCurrency(m_record.ERTEKELESI);
    DatumView->SetAsDate(m_record.DATUM);
}

void TDevizaDlg::StoreControls()
{
    m_record.DEVIZANEM = DevizaNemView->text().trimmed();
    m_record.DEVIZANEV = DevizaNevView->text().trimmed();
    m_record.MENNYISEG = qAbs(MennyisegView->GetAsInteger());
    m_record.VETELI = VeteliArfView->GetAsCurrency();
    m_record.ELADASI = EladasiArfView->GetAsCurrency();
    m_record.MNB = MNBArfView->GetAsCurrency();
    m_record.ERTEKELESI = ErtekelesiArfView->GetAsCurrency();
    m_record.DATUM = DatumView->AsDate();
}

void TDevizaDlg::SetupMode()
{
    switch (m_mode) {
    case dmView:
        RateGroup->setEnabled(false);
        ViewIndicator->setVisible(true);
        BTN_Exit->setFocus(Qt::OtherFocusReason);
        break;
    case dmEdit:
        DevizaNemView->setReadOnly(true);
        DevizaNevView->setFocus(Qt::OtherFocusReason);
        break;
    case dmNew:
        DevizaNemView->setFocus(Qt::OtherFocusReason);
        break;
    case dmRateOnly: {
        DevizaNemView->setReadOnly(true);
        DevizaNevView->setReadOnly(true);
        MennyisegView->setReadOnly(true);
        TMaskedEdit *f = m_rateKind == rkMiddle ? MNBArfView : m_rateKind == rkValuation ? ErtekelesiArfView : VeteliArfView;
        f->setFocus(Qt::OtherFocusReason);
        f->selectAll();
        break;
    }
    default:
        break;
    }
}

void TDevizaDlg::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!m_modeSet) {
        m_modeSet = true;
        SetupMode();
        if (m_typeAheadActive) {
            QPointer<TDevizaDlg> self(this);
            QTimer::singleShot(m_typeAheadMs, this, [self] {
                if (self) self->EndTypeAhead();
            });
        }
    }
}

bool TDevizaDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (m_typeAheadActive) {
        const QEvent::Type t = event->type();
        if (t == QEvent::KeyPress || t == QEvent::KeyRelease || t == QEvent::ShortcutOverride) {
            auto *w = qobject_cast<QWidget *>(watched);
            if (w && (w == this || isAncestorOf(w))) {
                // Accepted, so that no shortcut runs on it either.
                event->accept();
                return true;
            }
        }
    }
    // In view mode the exit button keeps the focus, so nothing can be edited.
    if (watched == BTN_Exit && event->type() == QEvent::FocusOut && m_mode == dmView && isVisible()) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            QPointer<QPushButton> exitButton(BTN_Exit);
            QTimer::singleShot(0, this, [exitButton] {
                if (exitButton) exitButton->setFocus(Qt::OtherFocusReason);
            });
        }
    }
    return QDialog::eventFilter(watched, event);
}

QWidget *TDevizaDlg::fieldOf(TDevizaField f) const
{
    switch (f) {
    case TDevizaField::Code: return DevizaNemView;
    case TDevizaField::Name: return DevizaNevView;
    case TDevizaField::Quantity: return MennyisegView;
    case TDevizaField::Buying: return VeteliArfView;
    case TDevizaField::Selling: return EladasiArfView;
    case TDevizaField::Middle: return MNBArfView;
    case TDevizaField::Valuation: return ErtekelesiArfView;
    case TDevizaField::Date: return DatumView;
    case TDevizaField::None: break;
    }
    return nullptr;
}

void TDevizaDlg::AC_StoreExecute()
{
    if (m_mode == dmView) {
        closeWith(mv::mrCancel);
        return;
    }
    // A date typed but not yet taken must be a date; the dialog stays open when it is not.
    if (!DatumView->CommitEdit()) return;
    MennyisegView->TextToValue();
    BTN_Store->setFocus(Qt::OtherFocusReason);

    StoreControls();
    const TDevizaCheck check = CheckDevizaRecord(m_record, m_rateKind);
    if (check.message != 0 && !check.question) {
        ShowMessageNo(check.message);
        if (QWidget *f = fieldOf(check.field)) f->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (check.question && ShowMessageNo(check.message, check.detail) != mv::mrYes) {
        if (QWidget *f = fieldOf(check.field)) f->setFocus(Qt::OtherFocusReason);
        return;
    }
    closeWith(mv::mrOk);
}

void TDevizaDlg::AC_ExitExecute()
{
    closeWith(mv::mrCancel);
}

void TDevizaDlg::closeWith(int result)
{
    m_modalResult = result;
    QDialog::done(result == mv::mrOk ? QDialog::Accepted : QDialog::Rejected);
}

void TDevizaDlg::done(int r)
{
    // Esc and the window's close button end as "Kilépés".
    if (m_modalResult == 0) m_modalResult = r == QDialog::Accepted ? mv::mrOk : mv::mrCancel;
    QDialog::done(r);
}

int RunDevizaDlg(TDevizaRecord &record, int mode, int rateKind, QWidget *parent)
{
    TDevizaDlg dlg(record, mode, rateKind, parent);
    dlg.exec();
    return dlg.ModalResult() == mv::mrOk ? mv::mrOk : mv::mrCancel;
}

int RunRatePrompt(TDevizaRecord &record, int rateKind, const TDevizaRecord *latest, QWidget *parent)
{
    TDevizaDlg dlg(record, dmRateOnly, rateKind, parent);
    dlg.ShowLatestRate(latest);
    dlg.GuardTypeAhead(RatePromptTypeAheadMs);
    dlg.exec();
    return dlg.ModalResult() == mv::mrOk ? mv::mrOk : mv::mrCancel;
}
