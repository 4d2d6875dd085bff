/*
 * Lets the user enter, change or look at one cash-desk voucher that the caller owns. The
 * constructor builds the header fields and the two panels and then shows the voucher; the first
 * show event prepares the mode. Later, leaving a field or turning the direction refreshes partner,
 * rate and VAT types, while m_busy holds back handlers that would answer the program's own
 * changes. Storing runs in a fixed order: CollectVoucher brings fields and panel rows into the
 * voucher, then CheckHeader and CheckTotals judge what was collected. In view mode (0) the field
 * handlers leave the voucher object unchanged.
 */
#include "vouchers/bizonylatcdlg.h"

#include "controls/dateedit.h"
#include "controls/editcolors.h"
#include "controls/maskededit.h"
#include "controls/variantedit.h"
#include "data/cegadatok.h"
#include "data/evadatok.h"
#include "data/ledger.h"
#include "masterdata/devizaform.h"
#include "masterdata/megjegyzes.h"
#include "masterdata/partnerform.h"
#include "platform/dates.h"
#include "shell/appcontext.h"
#include "shell/conversions.h"
#include "shell/messages.h"
#include "shell/settings.h"
#include "shell/ui/fieldnavigation.h"
#include "shell/ui/formhelpers.h"
#include "vouchers/afakep.h"
#include "vouchers/entrycheckslogic.h"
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

TBizonylat_C_Dlg::TBizonylat_C_Dlg(TBizonylat &voucher, int mode, QWidget *parent)
    : TPartnerEntryDialog(voucher, mode, parent)
{
    setObjectName(QStringLiteral("TBizonylat_C_Dlg"));
    setWindowTitle(QStringLiteral("  [  Könyvelési bizonylat - Pénztár  ]  "));
    // The year comes from the voucher's journal, once; the date check, the posted totals and the
    // cash balance all work with it.
    m_voucherYear = JournalRecord().EV;

    // ---- header ----
    QGridLayout *grid = BuildPartnerHeader(this, "HeaderGroup", 6);
    BizonylatKeltView = EntryDateEdit(HeaderGroup);
    DevizaNemView->setReadOnly(true);
    PenztarEgyenlegView = new TMaskedEdit(HeaderGroup);
    PenztarEgyenlegView->setObjectName(QStringLiteral("PenztarEgyenlegView"));
    PenztarEgyenlegView->SetMask(SetupData().DuplaTizedes ? QStringLiteral("99.999.999.999,9999") : AmountFieldMask());
    PenztarEgyenlegView->SetNegativeEnable(true);
    PenztarEgyenlegView->SetAlignment(Qt::AlignRight);
    PenztarEgyenlegView->setReadOnly(true);
    PenztarEgyenlegView->setFocusPolicy(Qt::NoFocus);
    PenztarEgyenlegView->setFixedWidth(20 * m_unit + 12);
    PenztarEgyenlegView->SetAsCurrency(Money());
    PenztarEgyenlegView->setToolTip(QStringLiteral("Dupla kattintásra újraszámolja"));
    IranyView = new TVariantEdit(HeaderGroup);
    IranyView->setObjectName(QStringLiteral("IranyView"));
    IranyView->SetBooleanText(0, QStringLiteral("Ki"));
    IranyView->SetBooleanText(1, QStringLiteral("Be"));
    IranyView->SetInitialType(vtBoolean);
    IranyView->SetMaxLength(2);
    IranyView->setFixedWidth(4 * m_unit + 12);

    grid->addWidget(HeaderLabel(QStringLiteral("Bizonylat kelte :"), BizonylatKeltView), 2, 0, Qt::AlignRight);
    grid->addLayout(HeaderRow(BizonylatKeltView), 2, 1);
    PlaceCurrency(grid, 3, 0);
    PlaceNotes(grid, 4);
    grid->addWidget(HeaderLabel(QStringLiteral("Pénztár egyenleg :"), PenztarEgyenlegView), 5, 2, Qt::AlignRight);
    grid->addLayout(HeaderRow(PenztarEgyenlegView, HeaderLabel(QStringLiteral("Irány :")), IranyView), 5, 3);

    BuildPanels(false);

    // PgDn in the header moves to the VAT lines; the panels take their own PgDn, the posting
    // panel's stores.
    BindFormKey(this, QKeySequence(Qt::Key_PageDown), nullptr, [this] {
        if (HeaderGroup->isAncestorOf(QApplication::focusWidget())) VatFrame->EnterFrame();
        else AC_StoreExecute();
    });
    const QList<QWidget *> headerFields{BizonylatSzamView, SzamlaSzamView, BizonylatKeltView, DevizaNemView,
                                        Megjegyzes1View,  Megjegyzes2View, PartnerNevView,  PartnerKodView,
                                        TelephelyView,    IranyView};
    AttachHeaderFields(headerFields,
                       [this](QWidget *f) { return f == BizonylatSzamView || f == BizonylatKeltView || f == Megjegyzes1View; });
    PenztarEgyenlegView->installEventFilter(this);
    connect(BizonylatKeltView, &TLineEditBase::exited, this, [this] { dateLeft(); });
    // Hooked up before ShowVoucher, so the first setDirection can already reach directionChanged;
    // m_busy turns it away there.
    IranyView->OnChange = [this](TVariantEdit *, QVariant &) { directionChanged(); };

    ShowVoucher();
}

TBizonylat_C_Dlg::~TBizonylat_C_Dlg() = default;

// ---- showing ----------------------------------------------------------------------------------

void TBizonylat_C_Dlg::ShowVoucher()
{
    const TBizonylatFejRecord &h = m_voucher.header();
    ShowCommonHeader(h, JournalRecord());
    m_busy = true;
    setDirection(h.IRANY);
    m_busy = false;
    VatFrame->Initialize();
    KontirFrame->InitView();
    ShowPartnerAndRate(false);
}

// Looks up the rate for the currency code in the field on the voucher's date, gives it to the
// voucher unless that is only viewed, and shows rate and partner address. The flag ask goes on to
// the rate lookup: it is true after the date was left or a currency picked, false for a mere
// redisplay.
void TBizonylat_C_Dlg::ShowPartnerAndRate(bool ask)
{
    ShowPartnerName();
    const TNaploRecord journal = JournalRecord();
    const QString code = DevizaNemView->text().trimmed();
    const TDevizaRecord rate = VoucherRateRecord(code, journal.DEVIZAMOD, VoucherDate(), ask);
    if (m_mode != 0) m_voucher.SetCurrency(rate);
    ArfolyamView->setText(CashRateText(rate, journal.DEVIZAMOD, direction()));
    TPartnerRecord p;
    m_voucher.GetPartner(p);
    PartnerCimView->setText(p.PARTNER.trimmed().isEmpty()
                                ? QString()
                                : p.SZEKIRSZ.trimmed() + u' ' + p.SZEKVAROS.trimmed() + QStringLiteral("  ") + p.SZEKCIM.trimmed());
}

void TBizonylat_C_Dlg::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!firstShow()) return;
    PrepareMode();
    followCurrency();
}

// ---- host operations ----------------------------------------------------------------------------

bool TBizonylat_C_Dlg::ProposePostings()
{
    VatFrame->StoreRows();
    // The proposal works on a copy of the header carrying the direction now on screen, which the
    // voucher itself may not have yet. The copy goes back only if a change in it is reported.
    TBizonylatFejRecord h = m_voucher.header();
    h.IRANY = direction();
    bool headerChanged = false;
    const bool none = ProposeCashPostings(m_vatBuffer, m_postingBuffer, h, JournalRecord(), EntryYearRules(), m_voucherYear,
                                          VoucherDate(), &headerChanged);
    if (headerChanged) m_voucher.SetHeader(h);
    KontirFrame->ShowRows();
    return none;
}

Money TBizonylat_C_Dlg::RemainingNetAmount() const
{
    // The namespace is spelled out because the plain name would find this method itself.
    return vouchers::RemainingNetAmount(m_postingBuffer, m_voucherYear, VatFrame->Logic().Totals().net);
}

QString TBizonylat_C_Dlg::DefaultLineText() const
{
    // A scratch header with just the two notes as typed, so the text follows the fields before
    // CollectVoucher has run.
    TBizonylatFejRecord h;
    h.MEGJEGYZ[0] = Megjegyzes1View->text();
    h.MEGJEGYZ[1] = Megjegyzes2View->text();
    return vouchers::DefaultLineText(h);
}

// ---- header keys and fields ------------------------------------------------------------------------

bool TBizonylat_C_Dlg::direction() const { return IranyView->Value().toBool(); }

void TBizonylat_C_Dlg::setDirection(bool incoming)
{
    // An unchanged direction is not written again, so it causes no change event. A field whose
    // value is not yet boolean is written even when direction() already matches, because an empty
    // value can read as false, the same as "Ki".
    if (IranyView->ValueType() == vtBoolean && direction() == incoming) return;
    IranyView->SetAsBoolean(incoming);
}

// Gives the VAT lines that are still empty the default VAT type of the new direction, then renews
// the rate text, which is made for that direction. Changes made under m_busy, before the dialog is
// seen or in view mode are ignored.
void TBizonylat_C_Dlg::directionChanged()
{
    if (m_busy || !isVisible() || m_mode == 0) return;
    const TAFATipusRecord type =
        DefaultVatTypeForDirection(EntryYearRules(), JournalRecord(), m_voucherYear, VoucherDate(), direction());
    // With an AFATIPUS of 0 there is no default to apply, and the lines keep what they have.
    if (type.AFATIPUS > 0) VatFrame->ApplyVatTypeToEmptyLines(type);
    ShowPartnerAndRate(false);
}

bool TBizonylat_C_Dlg::headerKey(QWidget *field, QKeyEvent *e)
{
    const int key = e->key();
    // Enter, Tab and the vertical arrows stay with the base class, and so do keys that carry no
    // text, which also makes at(0) below valid.
    if (field == IranyView && key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Up && key != Qt::Key_Down
        && key != Qt::Key_Tab && key != Qt::Key_Backtab && !e->text().isEmpty()) {
        // Every typed character is swallowed; a few of them set the direction.
        if (m_mode != 0)
            if (const auto next = DirectionAfterKey(direction(), e->text().at(0))) setDirection(*next);
        return true;
    }
    return TPartnerEntryDialog::headerKey(field, e);
}

bool TBizonylat_C_Dlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PenztarEgyenlegView && event->type() == QEvent::MouseButtonDblClick) {
        ShowCashBalance();
        return true;
    }
    if (watched == IranyView && event->type() == QEvent::MouseButtonDblClick) {
        if (m_mode != 0) setDirection(!direction());
        return true;
    }
    return TPartnerEntryDialog::eventFilter(watched, event);
}

void TBizonylat_C_Dlg::headerFieldLeft(QWidget *field)
{
    if (field == DevizaNemView) ShowPartnerAndRate(false);
    else TPartnerEntryDialog::headerFieldLeft(field);
}

void TBizonylat_C_Dlg::dateLeft()
{
    if (m_mode == 0 || m_busy) return;
    // A warning or a rate question can take the focus and make the date field report leaving once
    // more; m_busy ends that second call at once.
    m_busy = true;
    WarnClosedMonth(m_voucher.header(), JournalRecord(), BizonylatKeltView);
    ShowPartnerAndRate(true);
    m_busy = false;
}

// Three outcomes when a partner field is left: a journal that demands a partner opens the picker
// on an empty code; an unknown code gives a message, clears the name and returns to the code
// field; a known code puts the full partner record into the voucher. An empty code in a journal
// that demands none changes nothing.
void TBizonylat_C_Dlg::partnerLeft(QWidget *field)
{
    if (m_mode == 0 && field != PartnerKodView) return;
    m_busy = true;
    const QString code = PartnerKodView->text().trimmed();
    if (m_mode != 0 && JournalRecord().PART_KELL && code.isEmpty()) {
        pickPartner(0);
    } else if (field == PartnerKodView && !code.isEmpty()) {
        QString name;
        GetPartnerName(code, TelephelyView->GetAsInteger(), name);
        if (name.isEmpty()) {
            ShowMessageNo(2006);
            PartnerNevView->clear();
            TelephelyView->SetAsInteger(0);
            FocusEdit(PartnerKodView);
        } else if (m_mode != 0) {
            TPartnerRecord p;
            ReadPartnerRecord(code, TelephelyView->GetAsInteger(), p);
            m_voucher.SetPartner(p);
            ShowPartnerAndRate(false);
        }
    }
    m_busy = false;
}

// Only warns about a number already taken; the number stays in the field and the user can go on.
void TBizonylat_C_Dlg::invoiceNumberLeft()
{
    if (m_mode == 0) return;
    const QString number = SzamlaSzamView->text().trimmed();
    const TNaploRecord journal = JournalRecord();
    if (!number.isEmpty() && IsInvoiceNumberTaken(number, journal.EV, journal.NAPLOJEL, m_voucher.header().BIZONYSZAM))
        ShowMessageNo(2011);
}

void TBizonylat_C_Dlg::partnerPicked(const TPartnerRecord &) { ShowPartnerAndRate(false); }

void TBizonylat_C_Dlg::pickCurrency()
{
    const QString chosen = SelectCurrency(DevizaNemView->text().trimmed(), this);
    if (!chosen.isEmpty()) {
        DevizaNemView->setText(chosen);
        ShowPartnerAndRate(true);
        // The currency view has to be on for a foreign currency and off for HUF. EUR chosen while
        // it is off gives true != false and runs the action; going on from EUR to USD gives true
        // != true and leaves the view as it is.
        if ((chosen != u"HUF") != m_currencyView) AC_DevNezetExecute();
    }
    FocusEdit(DevizaNemView);
}

// ---- actions ----------------------------------------------------------------------------------------

void TBizonylat_C_Dlg::BTN_NextSzlaSzamClick() { proposeNumber(true, SzamlaSzamView, BizonylatKeltView); }

void TBizonylat_C_Dlg::ShowCashBalance()
{
    m_cashBalance = CashDeskBalance(JournalRecord(), m_voucherYear, m_voucher.header().BIZONYSZAM);
    PenztarEgyenlegView->SetAsCurrency(m_cashBalance);
}

void TBizonylat_C_Dlg::CollectVoucher()
{
    VatFrame->CollectRows();
    KontirFrame->StoreRows();
    TBizonylatFejRecord h = m_voucher.header();
    CommonHeaderInto(h);
    // A cash voucher has one date here: the other three header dates are all set to it.
    h.BIZONYKELT = h.TELJESKELT = h.AFADATUM = h.FIZETHATAR = VoucherDate();
    h.IRANY = direction();
    CollectCashDeskVoucher(h, m_postingBuffer, m_voucherYear);
    m_voucher.SetHeader(h);
    m_voucher.SetVatLines(m_vatBuffer);
    m_voucher.SetPostingLines(m_postingBuffer);
}

// Judges the header as it stands in the voucher, so CollectVoucher must have run before.
bool TBizonylat_C_Dlg::CheckHeader()
{
    const EntryCheck check = CheckEntryHeader(EntryKind::CashDesk, m_voucher.header(), JournalRecord());
    if (!check.passed()) {
        QWidget *target = check.focus == EntryFocus::Number        ? static_cast<QWidget *>(BizonylatSzamView)
                          : check.focus == EntryFocus::PartnerCode ? static_cast<QWidget *>(PartnerKodView)
                                                                   : BizonylatKeltView;
        FocusEdit(target);
        return false;
    }
    if (!CheckDateInVoucherYear(BizonylatKeltView, m_voucherYear)) return false;
    // CheckLines answers true when it found something wrong, hence the negation.
    return !KontirFrame->CheckLines(false);
}

bool TBizonylat_C_Dlg::CheckTotals()
{
    const VatCheckTotals vat = VatFrame->GetCheckTotals();
    const PostedAmounts posted = PostedTotals(m_postingBuffer, m_voucherYear);
    EntryTotals totals;
    totals.vatGross = vat.gross;
    totals.vatNet = vat.net;
    totals.vatVat = vat.vat;
    totals.halved = vat.flag == 1;
    totals.postedVat = posted.vat;
    totals.postedCash = posted.cash;
    EntryFocus focus = EntryFocus::None;
    if (CheckEntryTotals(EntryKind::CashDesk, totals, m_postingBuffer, &focus)) return true;
    // Whatever focus is reported, the correction starts at the first posting amount; None leaves
    // the focus where it is.
    if (focus != EntryFocus::None) KontirFrame->FocusFirstAmount();
    return false;
}

void TBizonylat_C_Dlg::AC_StoreExecute()
{
    storeAndClose({BizonylatKeltView}, [this] {
        m_busy = true;
        CollectVoucher();
        // The totals are not looked at until the header has passed, so the user deals with one
        // problem at a time.
        const bool ok = CheckHeader() && CheckTotals();
        m_busy = false;
        // The checks are given m_postingBuffer after it was collected, so its final state is
        // written to the voucher again.
        if (ok) m_voucher.SetPostingLines(m_postingBuffer);
        return ok;
    });
}

bool RunCashVoucherDialog(TBizonylat &voucher, int mode, QWidget *parent)
{
    return RunEntryDialog<TBizonylat_C_Dlg>(voucher, mode, parent);
}
