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
    : TPartnerEntryDialog(voucher, mode, parent), m_kind(kind), m_journalKind(journalKind)
{
    const bool opening = kind == InvoiceDialogKind::ItemisedOpening;
    setObjectName(opening ? QStringLiteral("TBizonylat_N1_Dlg") : QStringLiteral("TBizonylat_A_Dlg"));
    setWindowTitle(opening ? QStringLiteral("  [  Könyvelési bizonylat  -  Vegyes bizonylat (Nyitó) ]  ")
                           : QStringLiteral("  [  Könyvelési bizonylat  -  Vevők / Szállítók ]  "));
    m_voucherYear = JournalRecord().EV;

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
    PlaceNotes(grid, 5);
    PlaceCurrency(grid, 5, 2);

    BuildPanels(opening);

    // PgDn in the header moves to the VAT lines; the panels take their own PgDn, the posting
    // panel's stores.
    BindFormKey(this, QKeySequence(Qt::Key_PageDown), nullptr, [this] {
        if (!HeaderGroup->isAncestorOf(QApplication::focusWidget())) AC_StoreExecute();
        else if (m_mode != 0 || m_kind == InvoiceDialogKind::ItemisedOpening) VatFrame->EnterFrame();
    });
    const QList<QWidget *> headerFields =
        opening ? QList<QWidget *>{BizonylatSzamView, SzamlaSzamView,   PartnerNevView, PartnerKodView, TelephelyView,
                                   BizonylatKeltView, FizetesHatarView, TeljesitesKelt, AFADatumView,   FizetesModView,
                                   DevizaNemView,     Megjegyzes1View,  Megjegyzes2View}
                : QList<QWidget *>{BizonylatSzamView, SzamlaSzamView, BizonylatKeltView, TeljesitesKelt, AFADatumView,
                                   FizetesHatarView,  FizetesModView, Megjegyzes1View,   Megjegyzes2View, PartnerNevView,
                                   PartnerKodView,    TelephelyView,  DevizaNemView};
    const QList<QWidget *> yellow{PartnerNevView,   PartnerKodView, Megjegyzes1View, BizonylatSzamView,
                                  BizonylatKeltView, FizetesHatarView, DevizaNemView, TelephelyView, FizetesModView};
    TEditColorizer *colors = AttachHeaderFields(headerFields, [&yellow](QWidget *f) { return yellow.contains(f); });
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
    ShowCommonHeader(h, journal);
    for (TDateEdit *d : {TeljesitesKelt, AFADatumView, FizetesHatarView}) d->SetDefaultYear(journal.EV);
    TeljesitesKelt->SetAsDate(h.TELJESKELT);
    AFADatumView->SetAsDate(h.AFADATUM);
    FizetesHatarView->SetAsDate(h.FIZETHATAR);
    FizetesModView->SetAsInteger(h.FIZETESMOD);
    VatFrame->Initialize();
    KontirFrame->InitView();
    RefreshPartnerAndRate(false);
}

TBizonylatFejRecord TBizonylat_A_Dlg::HeaderFromFields() const
{
    TBizonylatFejRecord h = m_voucher.header();
    CommonHeaderInto(h);
    h.BIZONYKELT = BizonylatKeltView->AsDate();
    h.TELJESKELT = TeljesitesKelt->AsDate();
    h.AFADATUM = AFADatumView->AsDate();
    h.FIZETHATAR = FizetesHatarView->AsDate();
    h.FIZETESMOD = FizetesModView->GetAsInteger();
    return h;
}

bool TBizonylat_A_Dlg::RefreshPartnerAndRate(bool ask)
{
    FizetesModSzoveg->setText(GetPaymentMethodText(FizetesModView->GetAsInteger()));
    ShowPartnerName();
    const TNaploRecord journal = JournalRecord();
    const QString held = m_voucher.header().DEVIZANEM;
    const bool change = m_mode != 0 && IsCurrencyChange(held, HeaderFromFields().DEVIZANEM);
    TDevizaRecord rate;
    const bool rated = InvoiceRateRecord(HeaderFromFields(), journal.DEVIZAMOD, (ask || change) && m_mode != 0, rate);
    const bool kept = change && !rated;
    if (kept) {
        // No rate for the day: the lines are never worked at a rate nobody gave. The voucher
        // keeps the currency and the rate its figures stand in.
        DevizaNemView->setText(held.trimmed());
        m_voucher.GetCurrency(rate);
        if (IsCurrencyChange(rate.DEVIZANEM, held)) {
            TBizonylatFejRecord h = HeaderFromFields();
            h.DEVIZANEM = held;
            InvoiceRateRecord(h, journal.DEVIZAMOD, false, rate);
        }
    }
    if (m_mode != 0) {
        // Lines typed in the currency left keep their value in forints: their currency amounts
        // are worked again at the new currency's rate.
        VatFrame->StoreRows();
        KontirFrame->StoreRows();
        // A currency amount typed in the VAT lines and not converted yet (the lines were left
        // upwards, or by the mouse) takes its forints at the rate of the currency it was typed
        // in, as leaving the lines onwards does, before the lines follow their forints.
        if (IsCurrencyChange(m_voucher.header().DEVIZANEM, rate.DEVIZANEM)) VatFrame->Logic().ConvertAllToForint();
        if (CurrencyAmountsFollowForints(m_vatBuffer, m_postingBuffer, m_voucher.header().DEVIZANEM, rate, journal.DEVIZAMOD,
                                         PostingsBookingVat(m_postingBuffer, m_voucherYear))) {
            VatFrame->Logic().KeepForints();
            KontirFrame->Logic().KeepForints();
            VatFrame->ShowRows();
            KontirFrame->ShowRows();
        }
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
    return !kept;
}

void TBizonylat_A_Dlg::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!firstShow()) return;
    PrepareMode();
    // A new opening voucher keeps the forint view until its currency is left.
    if (m_kind == InvoiceDialogKind::Invoice || m_mode != 2) followCurrency();
}

// ---- host operations ----------------------------------------------------------------------------

QDate TBizonylat_A_Dlg::VatDate() const { return AFADatumView->AsDate(); }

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

// ---- header keys and fields ------------------------------------------------------------------------

bool TBizonylat_A_Dlg::pickOnOwnField(QWidget *field)
{
    if (field != FizetesModView) return false;
    pickPaymentMethod();
    return true;
}

void TBizonylat_A_Dlg::headerFieldLeft(QWidget *field)
{
    if (field == DevizaNemView || field == FizetesModView) currencyLeft();
    else TPartnerEntryDialog::headerFieldLeft(field);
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
    // Without the new currency's rate the old one stays, and so does the focus.
    if (!RefreshPartnerAndRate(true)) FocusEdit(DevizaNemView);
    followCurrency();
    m_busy = false;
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
                takePartnerIntoHeader(p);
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

void TBizonylat_A_Dlg::takePartnerIntoHeader(const TPartnerRecord &p)
{
    TBizonylatFejRecord h = HeaderFromFields();
    TakePartner(h, p);
    FizetesModView->SetAsInteger(h.FIZETESMOD);
    DevizaNemView->setText(h.DEVIZANEM);
    // The lines are still in the currency they were typed in: the voucher takes the partner's
    // currency once they have followed it to its rate (RefreshPartnerAndRate), as when the
    // currency is typed.
    h.DEVIZANEM = m_voucher.header().DEVIZANEM;
    m_voucher.SetHeader(h);
}

void TBizonylat_A_Dlg::partnerPicked(const TPartnerRecord &p)
{
    takePartnerIntoHeader(p);
    RefreshPartnerAndRate(false);
    followCurrency();
}

void TBizonylat_A_Dlg::pickPaymentMethod()
{
    m_busy = true;
    FizetesModView->SetAsInteger(SelectPaymentMethod(FizetesModView->GetAsInteger(), true, this));
    RefreshPartnerAndRate(false);
    FocusEdit(FizetesModView);
    m_busy = false;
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

void TBizonylat_A_Dlg::BTN_NextSzlaSzamClick() { proposeNumber(true, SzamlaSzamView, PartnerNevView); }

void TBizonylat_A_Dlg::CollectVoucher()
{
    VatFrame->CollectRows();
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
    storeAndClose({BizonylatKeltView, TeljesitesKelt, AFADatumView, FizetesHatarView}, [this] {
        m_busy = true;
        const bool ok = CollectAndCheck();
        m_busy = false;
        return ok;
    });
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
    return RunEntryDialog<TBizonylat_A_Dlg>(voucher, journalKind, mode, parent);
}
