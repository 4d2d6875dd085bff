#include "vouchers/bizonylatadlg.h"

#include "controls/dateedit.h"
#include "controls/editcolors.h"
#include "controls/maskededit.h"
#include "data/evadatok.h"
#include "data/ledger.h"
#include "masterdata/devizaform.h"
#include "masterdata/fizetesmod.h"
#include "masterdata/megjegyzes.h"
#include "masterdata/partnerform.h"
#include "platform/dates.h"
#include "shell/conversions.h"
#include "shell/messages.h"
#include "shell/ui/fieldnavigation.h"
#include "shell/ui/formhelpers.h"
#include "vouchers/afakep.h"
#include "vouchers/entrydialogslogic.h"
#include "vouchers/entryformparts.h"
#include "vouchers/kontirkep.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>


using namespace vouchers;

namespace {

TDateEdit *dateField(QWidget *parent, const char *name)
{
    TDateEdit *e = EntryDateEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

} // namespace

TBizonylat_A_Dlg::TBizonylat_A_Dlg(TBizonylat &voucher, int journalKind, int mode, InvoiceDialogKind kind,
                                   QWidget *parent)
    : QDialog(parent), m_voucher(voucher), m_kind(kind), m_journalKind(journalKind), m_mode(mode)
{
    const bool opening = kind == InvoiceDialogKind::ItemisedOpening;
    setObjectName(opening ? QStringLiteral("TBizonylat_N1_Dlg") : QStringLiteral("TBizonylat_A_Dlg"));
    setWindowTitle(opening ? QStringLiteral("  [  Könyvelési bizonylat  -  Vegyes bizonylat (Nyitó) ]  ")
                           : QStringLiteral("  [  Könyvelési bizonylat  -  Vevők / Szállítók ]  "));
    const TNaploRecord journal = JournalRecord();
    m_voucherYear = journal.EV;

    // ---- header ----
    QGridLayout *grid = BuildPartnerHeader(this, "BizonylatHeaderGroup", 7);
    BizonylatKeltView = dateField(HeaderGroup, "BizonylatKeltView");
    TeljesitesKelt = dateField(HeaderGroup, "TeljesitesKelt");
    AFADatumView = dateField(HeaderGroup, "AFADatumView");
    FizetesHatarView = dateField(HeaderGroup, "FizetesHatarView");
    FizetesModView = HeaderTwoDigits("FizetesModView");
    FizetesModSzoveg = new QLabel(HeaderGroup);
    FizetesModSzoveg->setObjectName(QStringLiteral("FizetesModSzoveg"));

    // The opening voucher has the payment deadline under the voucher date, the fulfilment date
    // under the deadline.
    QWidget *besideVoucherDate = opening ? FizetesHatarView : TeljesitesKelt;
    QWidget *besideVatDate = opening ? TeljesitesKelt : FizetesHatarView;
    const QString fulfilmentText = QStringLiteral("Teljesítés kelte :"), deadlineText = QStringLiteral("Fizetési határidő :");
    grid->addWidget(HeaderLabel(QStringLiteral("Bizonylat kelte :"), BizonylatKeltView), 2, 0, Qt::AlignRight);
    grid->addLayout(HeaderRow(BizonylatKeltView, HeaderLabel(opening ? deadlineText : fulfilmentText), besideVoucherDate), 2, 1);
    grid->addWidget(HeaderLabel(QStringLiteral("ÁFA dátum :"), AFADatumView), 3, 0, Qt::AlignRight);
    grid->addLayout(HeaderRow(AFADatumView, HeaderLabel(opening ? fulfilmentText : deadlineText), besideVatDate), 3, 1);
    grid->addWidget(HeaderLabel(QStringLiteral("Fizetési mód  [F2] :"), FizetesModView), 4, 0, Qt::AlignRight);
    grid->addLayout(HeaderRow(FizetesModView, FizetesModSzoveg), 4, 1);
    grid->addWidget(HeaderLabel(QStringLiteral("Megjegyzés [F2] :"), Megjegyzes1View), 5, 0, Qt::AlignRight);
    grid->addWidget(Megjegyzes1View, 5, 1);
    grid->addWidget(Megjegyzes2View, 6, 1);
    grid->addWidget(HeaderLabel(QStringLiteral("Devizanem  [F2] :"), DevizaNemView), 5, 2, Qt::AlignRight);
    grid->addLayout(HeaderRow(DevizaNemView, ArfolyamView), 5, 3);

    // ---- panels ----
    m_voucher.GetVatLines(m_vatBuffer);
    // VAT lines of a voucher whose VAT period is closed stay as they are.
    VatFrame = new TAFAKep(this, &m_vatBuffer, vouchers::VatPanelMode(m_voucher.header(), mode), journal.AFA_OROKOL, this);
    m_voucher.GetPostingLines(m_postingBuffer);
    KontirFrame = opening ? new TKontirKep_N(this, &m_postingBuffer, mode, this) : new TKontirKep_A(this, &m_postingBuffer, mode, this);

    // ---- buttons ----
    QHBoxLayout *plate = StandardEntryPlate(this);

    auto *main = new QVBoxLayout(this);
    main->setSpacing(3);
    main->addWidget(HeaderGroup);
    main->addWidget(VatFrame);
    main->addWidget(KontirFrame);
    main->addLayout(plate);
    main->setSizeConstraint(QLayout::SetFixedSize);

    // PgDn in the header moves to the VAT lines; the panels take their own PgDn, the posting
    // panel's stores.
    BindFormKey(this, QKeySequence(Qt::Key_PageDown), nullptr, [this] {
        if (!HeaderGroup->isAncestorOf(QApplication::focusWidget())) AC_StoreExecute();
        else if (m_mode != 0 || m_kind == InvoiceDialogKind::ItemisedOpening) VatFrame->EnterFrame();
    });
    connect(BTN_NextBizSzam, &QPushButton::clicked, this, [this] { AC_GetNextBizSzamExecute(); });
    connect(BTN_NextSzlaSzam, &QPushButton::clicked, this, [this] { BTN_NextSzlaSzamClick(); });

    const QList<QWidget *> headerFields =
        opening ? QList<QWidget *>{BizonylatSzamView, SzamlaSzamView,   PartnerNevView, PartnerKodView, TelephelyView,
                                   BizonylatKeltView, FizetesHatarView, TeljesitesKelt, AFADatumView,   FizetesModView,
                                   DevizaNemView,     Megjegyzes1View,  Megjegyzes2View}
                : QList<QWidget *>{BizonylatSzamView, SzamlaSzamView, BizonylatKeltView, TeljesitesKelt, AFADatumView,
                                   FizetesHatarView,  FizetesModView, Megjegyzes1View,   Megjegyzes2View, PartnerNevView,
                                   PartnerKodView,    TelephelyView,  DevizaNemView};
    for (int i = 1; i < headerFields.size(); ++i) setTabOrder(headerFields[i - 1], headerFields[i]);
    const QList<QWidget *> yellow{PartnerNevView,   PartnerKodView, Megjegyzes1View, BizonylatSzamView,
                                  BizonylatKeltView, FizetesHatarView, DevizaNemView, TelephelyView, FizetesModView};
    auto *colors = new TEditColorizer(this);
    m_navigation = new TBiDirKeys(this);
    m_navigation->starSetsToday = true;
    m_navigation->OnKey = [this](QWidget *field, QKeyEvent *e) { return headerKey(field, e); };
    for (QWidget *f : headerFields) {
        m_navigation->attach(f);
        colors->attach(f, yellow.contains(f));
        f->installEventFilter(this);
    }
    colors->attach(EvView, true);
    colors->attach(NaploJelView, true);
    connect(BizonylatKeltView, &TLineEditBase::exited, this, [this] { voucherDateLeft(); });
    connect(TeljesitesKelt, &TLineEditBase::exited, this, [this] { fulfilmentLeft(); });

    ShowVoucher();
}

TBizonylat_A_Dlg::~TBizonylat_A_Dlg() = default;

// ---- showing ----------------------------------------------------------------------------------

void TBizonylat_A_Dlg::ShowVoucher()
{
    const TNaploRecord journal = JournalRecord();
    const TBizonylatFejRecord &h = m_voucher.header();
    if (m_mode == 2) {
        // The first three VAT lines take the journal's VAT defaults; the posting lines stay.
        TKontirBuffer none;
        ApplyNewVoucherDefaults(EntryKind::CashDesk, journal, m_vatBuffer, none);
    }
    BizonylatSzamView->setText(h.BIZONYSZAM);
    SzamlaSzamView->setText(h.SZAMLASZAM);
    for (TDateEdit *d : {BizonylatKeltView, TeljesitesKelt, AFADatumView, FizetesHatarView}) d->SetDefaultYear(journal.EV);
    BizonylatKeltView->SetAsDate(h.BIZONYKELT);
    TeljesitesKelt->SetAsDate(h.TELJESKELT);
    AFADatumView->SetAsDate(h.AFADATUM);
    FizetesHatarView->SetAsDate(h.FIZETHATAR);
    FizetesModView->SetAsInteger(h.FIZETESMOD);
    DevizaNemView->setText(m_mode == 2 ? journal.DEVIZANEM : h.DEVIZANEM);
    PartnerKodView->setText(h.PARTNER);
    TelephelyView->SetAsInteger(h.PART_TELEP);
    Megjegyzes1View->setText(h.MEGJEGYZ[0]);
    Megjegyzes2View->setText(h.MEGJEGYZ[1]);
    EvView->SetAsInteger(journal.EV);
    m_voucherYear = journal.EV;
    NaploJelView->setText(h.NAPLOJEL.isEmpty() ? journal.NAPLOJEL : h.NAPLOJEL);
    NaploSzovegView->setText(journal.NAPLONEV);
    VatFrame->Initialize();
    KontirFrame->InitView();
    RefreshPartnerAndRate(false);
}

void TBizonylat_A_Dlg::PrepareMode()
{
    PrepareEntryHeader(m_mode, JournalRecord().SORSZ_AUTO, HeaderGroup, BizonylatSzamView, SzamlaSzamView,
                       {ViewIndicator, StornoIndicator, DevizaWarning}, m_voucher.header().STORNO, m_currencyView);
}

TBizonylatFejRecord TBizonylat_A_Dlg::HeaderFromFields() const
{
    TBizonylatFejRecord h = m_voucher.header();
    h.EV = int16_t(EvView->GetAsInteger());
    h.NAPLOJEL = NaploJelView->text().trimmed();
    h.BIZONYSZAM = BizonylatSzamView->text().trimmed();
    h.SZAMLASZAM = SzamlaSzamView->text().trimmed();
    h.BIZONYKELT = BizonylatKeltView->AsDate();
    h.TELJESKELT = TeljesitesKelt->AsDate();
    h.AFADATUM = AFADatumView->AsDate();
    h.FIZETHATAR = FizetesHatarView->AsDate();
    h.FIZETESMOD = FizetesModView->GetAsInteger();
    h.DEVIZANEM = DevizaNemView->text().trimmed();
    h.PARTNER = PartnerKodView->text().trimmed();
    h.PART_TELEP = uint8_t(TelephelyView->GetAsInteger());
    h.MEGJEGYZ[0] = Megjegyzes1View->text().trimmed();
    h.MEGJEGYZ[1] = Megjegyzes2View->text().trimmed();
    return h;
}

void TBizonylat_A_Dlg::RefreshPartnerAndRate(bool ask)
{
    FizetesModSzoveg->setText(GetPaymentMethodText(FizetesModView->GetAsInteger()));
    QString name;
    GetPartnerName(PartnerKodView->text().trimmed(), TelephelyView->GetAsInteger(), name);
    PartnerNevView->setText(name);
    const TNaploRecord journal = JournalRecord();
    TDevizaRecord rate;
    InvoiceRateRecord(HeaderFromFields(), journal.DEVIZAMOD, ask && m_mode != 0, rate);
    if (m_mode != 0) {
        m_voucher.SetCurrency(rate);
        TBizonylatFejRecord h = m_voucher.header();
        h.DEVIZANEM = rate.DEVIZANEM;
        m_voucher.SetHeader(h);
    }
    ArfolyamView->setText(InvoiceRateText(rate, journal.DEVIZAMOD));
    // The address of the partner the fields name (a voucher loaded for editing may carry none).
    TPartnerRecord p;
    m_voucher.GetPartner(p);
    const QString code = PartnerKodView->text().trimmed();
    if (p.PARTNER.trimmed() != code || p.TELEPHELY != TelephelyView->GetAsInteger()) {
        p = TPartnerRecord();
        if (!code.isEmpty()) ReadPartnerRecord(code, TelephelyView->GetAsInteger(), p);
    }
    PartnerCimView->setText(PartnerAddressText(p));
}

void TBizonylat_A_Dlg::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_shown) return;
    m_shown = true;
    PlaceEntryDialog(this);
    PrepareMode();
    // A new opening voucher keeps the forint view until its currency is left.
    if (m_kind == InvoiceDialogKind::Invoice || m_mode != 2) followCurrency();
}

// ---- host operations ----------------------------------------------------------------------------

TNaploRecord TBizonylat_A_Dlg::JournalRecord() const
{
    TNaploRecord j;
    m_voucher.GetJournal(j);
    return j;
}

TDevizaRecord TBizonylat_A_Dlg::CurrencyRecord() const
{
    TDevizaRecord r;
    m_voucher.GetCurrency(r);
    return r;
}

QDate TBizonylat_A_Dlg::VoucherDate() const { return BizonylatKeltView->AsDate(); }
QDate TBizonylat_A_Dlg::VatDate() const { return AFADatumView->AsDate(); }
QString TBizonylat_A_Dlg::InvoiceNumber() const { return SzamlaSzamView->text().trimmed(); }
QString TBizonylat_A_Dlg::HeaderNumber() const { return BizonylatSzamView->text().trimmed(); }
bool TBizonylat_A_Dlg::HasPartner() const { return !PartnerKodView->text().trimmed().isEmpty(); }

bool TBizonylat_A_Dlg::ProposePostings()
{
    VatFrame->StoreRows();
    KontirFrame->StoreRows();
    TBizonylatFejRecord h = HeaderFromFields();
    bool headerChanged = false;
    const bool none =
        ProposeInvoicePostings(m_vatBuffer, m_postingBuffer, h, JournalRecord(), EntryYearRules(), m_voucherYear, &headerChanged);
    if (headerChanged) m_voucher.SetHeader(h);
    KontirFrame->ShowRows();
    return none;
}

Money TBizonylat_A_Dlg::RemainingNetAmount() const
{
    // The opening voucher has no VAT net to offer.
    if (m_kind == InvoiceDialogKind::ItemisedOpening) return Money();
    return NetDifference(m_postingBuffer, m_voucherYear, VatFrame->Logic().Totals().net);
}

QString TBizonylat_A_Dlg::DefaultLineText() const { return vouchers::DefaultLineText(HeaderFromFields()); }

void TBizonylat_A_Dlg::FocusVatFrame() { VatFrame->EnterFrame(); }
void TBizonylat_A_Dlg::FocusPostingFrame() { KontirFrame->FocusFirstAmount(); }
void TBizonylat_A_Dlg::FocusHeader() { FocusEdit(m_mode == 2 ? BizonylatSzamView : SzamlaSzamView); }

// ---- header keys and fields ------------------------------------------------------------------------

bool TBizonylat_A_Dlg::headerKey(QWidget *field, QKeyEvent *e)
{
    if (e->key() != Qt::Key_F2 || (e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    if (m_mode == 0) return true;
    if (field == FizetesModView) pickPaymentMethod();
    else if (field == DevizaNemView) pickCurrency();
    else if (field == PartnerNevView) pickPartner(1);
    else if (field == PartnerKodView || field == TelephelyView) pickPartner(0);
    else if (field == Megjegyzes1View || field == Megjegyzes2View) pickNote();
    else if (field == BizonylatSzamView) AC_GetNextBizSzamExecute();
    else if (field == SzamlaSzamView) BTN_NextSzlaSzamClick();
    return true;
}

bool TBizonylat_A_Dlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && !m_busy) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            auto *field = static_cast<QWidget *>(watched);
            if (field == PartnerNevView || field == PartnerKodView || field == TelephelyView) partnerLeft(field);
            else if (field == SzamlaSzamView) invoiceNumberLeft();
            else if (field == DevizaNemView || field == FizetesModView) currencyLeft();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TBizonylat_A_Dlg::voucherDateLeft()
{
    if (m_mode == 0 || m_busy) return;
    // The partner the fields name now (none yet: no payment days).
    TPartnerRecord p;
    const QString code = PartnerKodView->text().trimmed();
    if (!code.isEmpty()) ReadPartnerRecord(code, TelephelyView->GetAsInteger(), p);
    FizetesHatarView->SetAsDate(DeadlineAfterVoucherDate(HeaderFromFields(), p));
}

void TBizonylat_A_Dlg::fulfilmentLeft()
{
    if (m_mode == 0 || m_busy) return;
    m_busy = true;
    TBizonylatFejRecord h = HeaderFromFields();
    if (VatDateFollowsFulfilment(h, m_mode)) AFADatumView->SetAsDate(h.AFADATUM);
    const bool opening = m_kind == InvoiceDialogKind::ItemisedOpening;
    if (m_mode == 2 && !opening) RefreshPartnerAndRate(true);
    // A closed month is told and the date keeps the focus; the store refuses it too.
    if (FulfilmentLeft(m_mode, h, m_journalKind)) FocusEdit(TeljesitesKelt);
    // The opening voucher takes the rate of its fulfilment date when edited too.
    if (opening) RefreshPartnerAndRate(true);
    m_busy = false;
}

void TBizonylat_A_Dlg::currencyLeft()
{
    if (m_mode == 0) return;
    m_busy = true;
    RefreshPartnerAndRate(true);
    followCurrency();
    m_busy = false;
}

void TBizonylat_A_Dlg::followCurrency()
{
    const bool foreign = DevizaNemView->text().trimmed() != u"HUF";
    if (foreign != m_currencyView) AC_DevNezetExecute();
}

void TBizonylat_A_Dlg::partnerLeft(QWidget *field)
{
    if (m_mode == 0) return;
    m_busy = true;
    const QString code = PartnerKodView->text().trimmed();
    // Moving on between the partner's own fields is not leaving them: the code may still come.
    QWidget *next = QApplication::focusWidget();
    const bool withinPartner = next == PartnerNevView || next == PartnerKodView || next == TelephelyView;
    if (JournalRecord().PART_KELL && code.isEmpty()) {
        if (!withinPartner) pickPartner(0);
    } else if (field == PartnerKodView && !code.isEmpty()) {
        QString name;
        GetPartnerName(code, TelephelyView->GetAsInteger(), name);
        if (name.isEmpty() && m_kind == InvoiceDialogKind::ItemisedOpening) {
            // The opening voucher takes any code here; its store refuses an unknown partner.
            PartnerNevView->clear();
        } else if (name.isEmpty()) {
            ShowMessageNo(2006);
            PartnerNevView->clear();
            TelephelyView->SetAsInteger(0);
            FocusEdit(PartnerKodView);
        } else {
            // A code typed over is taken like a partner chosen in the picker.
            TPartnerRecord p;
            ReadPartnerRecord(code, TelephelyView->GetAsInteger(), p);
            if (p.PARTNER.trimmed() != m_voucher.header().PARTNER.trimmed() || p.TELEPHELY != m_voucher.header().PART_TELEP) {
                m_voucher.SetPartner(p);
                TBizonylatFejRecord h = HeaderFromFields();
                TakePartner(h, p);
                m_voucher.SetHeader(h);
                FizetesModView->SetAsInteger(h.FIZETESMOD);
                DevizaNemView->setText(h.DEVIZANEM);
            }
            RefreshPartnerAndRate(false);
            followCurrency();
        }
    }
    m_busy = false;
}

void TBizonylat_A_Dlg::invoiceNumberLeft()
{
    InvoiceNumberLeft(m_kind, m_mode, HeaderFromFields(), m_voucher.header().BIZONYSZAM);
}

void TBizonylat_A_Dlg::pickPartner(int order)
{
    TPartnerRecord p;
    m_voucher.GetPartner(p);
    p.NEV = PartnerNevView->text();
    p.PARTNER = PartnerKodView->text().trimmed();
    p.TELEPHELY = uint8_t(TelephelyView->GetAsInteger());
    QWidget *from = QApplication::focusWidget();
    const bool wasBusy = m_busy;
    m_busy = true;
    if (SelectPartner(p, order, this)) {
        m_voucher.SetPartner(p);
        TBizonylatFejRecord h = HeaderFromFields();
        TakePartner(h, p);
        m_voucher.SetHeader(h);
        FizetesModView->SetAsInteger(h.FIZETESMOD);
        DevizaNemView->setText(h.DEVIZANEM);
        PartnerNevView->setText(p.NEV);
        PartnerKodView->setText(p.PARTNER);
        TelephelyView->SetAsInteger(p.TELEPHELY);
        RefreshPartnerAndRate(false);
        followCurrency();
    }
    FocusEdit(from);
    m_busy = wasBusy;
}

void TBizonylat_A_Dlg::pickPaymentMethod()
{
    m_busy = true;
    FizetesModView->SetAsInteger(SelectPaymentMethod(FizetesModView->GetAsInteger(), true, this));
    RefreshPartnerAndRate(false);
    FocusEdit(FizetesModView);
    m_busy = false;
}

void TBizonylat_A_Dlg::pickNote()
{
    TMegjegyzesRecord note;
    QWidget *from = QApplication::focusWidget();
    if (SelectNote(note, this)) {
        Megjegyzes1View->setText(note.MEGJEGYZ[0]);
        Megjegyzes2View->setText(note.MEGJEGYZ[1]);
    }
    FocusEdit(from);
}

void TBizonylat_A_Dlg::pickCurrency()
{
    m_busy = true;
    const QString chosen = SelectCurrency(DevizaNemView->text().trimmed(), this);
    if (!chosen.isEmpty()) {
        DevizaNemView->setText(chosen);
        RefreshPartnerAndRate(true);
        followCurrency();
    }
    FocusEdit(DevizaNemView);
    m_busy = false;
}

// ---- actions ----------------------------------------------------------------------------------------

void TBizonylat_A_Dlg::AC_GetNextBizSzamExecute()
{
    if (m_mode == 0) return;
    PutNextNumber(JournalRecord(), false, BizonylatSzamView);
    FocusEdit(SzamlaSzamView);
}

void TBizonylat_A_Dlg::BTN_NextSzlaSzamClick()
{
    if (m_mode == 0) return;
    PutNextNumber(JournalRecord(), true, SzamlaSzamView);
    FocusEdit(PartnerNevView);
}

void TBizonylat_A_Dlg::AC_DevNezetExecute()
{
    if (!ToggleCurrencyView(m_currencyView, DevizaWarning)) return;
    VatFrame->SetCurrencyView(m_currencyView);
    KontirFrame->SetCurrencyView(m_currencyView);
}

void TBizonylat_A_Dlg::AC_EsemenyekExecute() { KontirFrame->ApplyEconomicEvent(); }

void TBizonylat_A_Dlg::AC_CalculatorExecute() { RunCalculatorOnFocusedAmount(this); }

void TBizonylat_A_Dlg::AC_ExitExecute()
{
    if (ConfirmEntryExit(m_mode)) reject();
}

void TBizonylat_A_Dlg::CollectVoucher()
{
    VatFrame->StoreRows();
    KontirFrame->StoreRows();
    TBizonylatFejRecord h = HeaderFromFields();
    CollectInvoiceVoucher(m_kind, h, m_postingBuffer, m_journalKind, m_voucherYear);
    m_voucher.SetHeader(h);
    m_voucher.SetVatLines(m_vatBuffer);
    m_voucher.SetPostingLines(m_postingBuffer);
}

void TBizonylat_A_Dlg::focusField(InvoiceField field)
{
    switch (field) {
    case InvoiceField::None: return;
    case InvoiceField::Number: FocusEdit(BizonylatSzamView); return;
    case InvoiceField::InvoiceNumber: FocusEdit(SzamlaSzamView); return;
    case InvoiceField::VoucherDate: FocusEdit(BizonylatKeltView); return;
    case InvoiceField::Fulfilment: FocusEdit(TeljesitesKelt); return;
    case InvoiceField::VatDate: FocusEdit(AFADatumView); return;
    case InvoiceField::Deadline: FocusEdit(FizetesHatarView); return;
    case InvoiceField::PaymentMethod: FocusEdit(FizetesModView); return;
    case InvoiceField::Currency: FocusEdit(DevizaNemView); return;
    case InvoiceField::PartnerName: FocusEdit(PartnerNevView); return;
    case InvoiceField::PartnerCode: FocusEdit(PartnerKodView); return;
    case InvoiceField::VatLines: VatFrame->EnterFrame(); return;
    case InvoiceField::Postings: FocusPostingFrame(); return;
    }
}

void TBizonylat_A_Dlg::AC_StoreExecute()
{
    if (m_mode == 0) {
        reject();
        return;
    }
    // Dates typed but not yet taken must be dates.
    for (TDateEdit *d : {BizonylatKeltView, TeljesitesKelt, AFADatumView, FizetesHatarView})
        if (!d->CommitEdit()) return;
    m_busy = true;
    const bool ok = CollectAndCheck();
    m_busy = false;
    if (ok) accept();
}

bool TBizonylat_A_Dlg::CollectAndCheck()
{
    CollectVoucher();
    bool lineRefused = false;
    const InvoiceCheck header = CheckInvoiceHeader(
        m_voucher, m_journalKind,
        // The panel tells why it refuses a line: a store refused without a word helps nobody.
        [this, &lineRefused](bool) { return lineRefused = KontirFrame->CheckLines(false); }, false);
    bool ok = header.passed();
    // A line refused by the posting panel has its focus already.
    if (!ok && !lineRefused) focusField(header.field);
    if (ok) ok = CheckDateInVoucherYear(BizonylatKeltView, m_voucherYear);
    if (ok) {
        const InvoiceCheck store =
            CheckInvoiceBeforeStore(m_voucher, m_journalKind, VatFrame->GetCheckTotals(), EntryYearRules(), m_voucherYear);
        ok = store.passed();
        focusField(store.field);
    }
    return ok;
}

bool RunInvoiceVoucherDialog(TBizonylat &voucher, int journalKind, int mode, QWidget *parent)
{
    TBizonylat_A_Dlg dlg(voucher, journalKind, mode, parent);
    dlg.exec();
    return dlg.ModalResult() == mv::mrOk;
}
