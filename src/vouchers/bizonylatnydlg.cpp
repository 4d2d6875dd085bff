/*
 * Runs the entry form for one caller-owned voucher and keeps the edits apart from it until the
 * store. The constructor copies the posting lines into a buffer, builds the panels and fills the
 * fields; the first show then applies the mode and the currency view. At the store the panels
 * write their rows back to the buffers, CollectVoucher puts header fields and buffers into the
 * voucher, and CheckVoucher judges the voucher rather than the fields. The m_busy flag, set during
 * the store and the closed-month warning, silences the date field's exit handler.
 */
#include "vouchers/bizonylatnydlg.h"

#include "controls/dateedit.h"
#include "controls/editcolors.h"
#include "controls/maskededit.h"
#include "platform/dates.h"
#include "shell/messages.h"
#include "shell/ui/fieldnavigation.h"
#include "shell/ui/formhelpers.h"
#include "vouchers/afakep.h"
#include "vouchers/entrydialogslogic.h"
#include "vouchers/entryformparts.h"
#include "vouchers/kontirnyitoframe.h"
#include "vouchers/openinglogic.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace vouchers;

TBizonylat_N2_Dlg::TBizonylat_N2_Dlg(TBizonylat &voucher, int mode, QWidget *parent)
    : TShortEntryDialog(voucher, mode, parent)
{
    setObjectName(QStringLiteral("TBizonylat_N2_Dlg"));
    setWindowTitle(QStringLiteral("  [  Könyvelési bizonylat - Vegyes bizonylat (Nyitó / Záró) ]  "));
    const TNaploRecord journal = JournalRecord();
    m_voucherYear = journal.EV;

    // ---- header ----
    QGridLayout *grid = BuildShortHeader(this, BizonylatKeltView, 3);
    grid->setVerticalSpacing(3);

    // ---- panels ----
    m_voucher.GetPostingLines(m_postingBuffer);
    // The panel works on m_postingBuffer through this pointer, so the lines are loaded into it
    // first, and the buffer has to stay the same object for as long as the panel lives.
    PostingFrame = new TFrame_Kontir_NyitoV(this, &m_postingBuffer, mode, this);
    BuildVatPanel(std::make_unique<TShownVatHost<TBizonylat_N2_Dlg, &TBizonylat_N2_Dlg::EnterPostingFrame>>(this));

    // ---- buttons ----
    QHBoxLayout *plate = VatKeyEntryPlate(
        this, [this] { AC_GetNextBizSzamExecute(); }, [this] { AC_AFAViewExecute(); }, QStringLiteral("   Forint / Deviza  [F3]"),
        BTN_AFAView);

    StackEntryDialog(this, {HeaderGroup, PostingFrame, VatFrame}, plate);

    // The posting panel's PgDn and the button store; PgDn in the header enters the VAT lines.
    connect(BTN_NextBizSzam, &QPushButton::clicked, this, [this] { AC_GetNextBizSzamExecute(); });
    connect(BTN_NextSzlaSzam, &QPushButton::clicked, this, [this] { BTN_NextSzlaSzamClick(); });

    auto *colors = new TEditColorizer(this);
    m_navigation = new TBiDirKeys(this);
    m_navigation->starSetsToday = true;
    m_navigation->OnKey = [this](QWidget *field, QKeyEvent *e) { return headerKey(field, e); };
    const QList<QWidget *> headerFields{BizonylatSzamView, BizonylatKeltView, SzamlaSzamView};
    for (int i = 1; i < headerFields.size(); ++i) setTabOrder(headerFields[i - 1], headerFields[i]);
    for (QWidget *f : headerFields) {
        m_navigation->attach(f);
        colors->attach(f, f != SzamlaSzamView);
    }
    connect(BizonylatKeltView, &TLineEditBase::exited, this, [this] { dateLeft(); });

    ShowVoucher();
    ArrangePanels();
}

TBizonylat_N2_Dlg::~TBizonylat_N2_Dlg() = default;

// ---- showing ----------------------------------------------------------------------------------

void TBizonylat_N2_Dlg::ShowVoucher()
{
    const TNaploRecord journal = JournalRecord();
    const TBizonylatFejRecord &h = m_voucher.header();
    // A new voucher takes the journal's VAT defaults and posting templates where its buffers
    // hold enough lines (the posting panel pads a new voucher to four: no templates then).
    if (m_mode == 2) ApplyNewVoucherDefaults(EntryKind::General, journal, m_vatBuffer, m_postingBuffer);
    EvView->SetAsInteger(journal.EV);
    m_voucherYear = journal.EV;
    BizonylatKeltView->SetDefaultYear(journal.EV);
    // A header without a journal sign shows the journal's own; CollectVoucher reads the sign back
    // from this field, so the fallback ends up in the collected header.
    NaploJelView->setText(h.NAPLOJEL.isEmpty() ? journal.NAPLOJEL : h.NAPLOJEL);
    NaploSzovegView->setText(journal.NAPLONEV);
    BizonylatSzamView->setText(h.BIZONYSZAM);
    BizonylatKeltView->SetAsDate(h.BIZONYKELT);
    SzamlaSzamView->setText(h.SZAMLASZAM);
    PostingFrame->Initialize();
    VatFrame->Initialize();
}

void TBizonylat_N2_Dlg::PrepareMode()
{
    PrepareHeader(m_mode, JournalRecord().SORSZ_AUTO, this, BizonylatKeltView, m_voucher.header().STORNO, m_currencyView);
}

void TBizonylat_N2_Dlg::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!firstShow()) return;
    PrepareMode();
    // A stored voucher kept in a foreign currency opens in the currency view.
    if (m_mode != 2) {
        // Blank and HUF both count as forint. With EUR and m_currencyView false the two sides
        // differ and the view is toggled once; with HUF and false they agree and nothing happens.
        const QString code = m_voucher.header().DEVIZANEM.trimmed();
        const bool foreign = !code.isEmpty() && code != u"HUF";
        if (foreign != m_currencyView) AC_DevNezetExecute();
    }
}

// ---- host operations ----------------------------------------------------------------------------

QString TBizonylat_N2_Dlg::GetExternalNumber() const { return SzamlaSzamView->text().trimmed(); }

void TBizonylat_N2_Dlg::FocusHeader() { FocusEdit(m_mode == 2 ? BizonylatSzamView : SzamlaSzamView); }
void TBizonylat_N2_Dlg::EnterPostingFrame() { PostingFrame->EnterFrame(); }

void TBizonylat_N2_Dlg::FocusPreviousPanel()
{
    if (m_vatShown) VatFrame->EnterFrame();
    else FocusHeader();
}

// ---- header keys and fields ------------------------------------------------------------------------

bool TBizonylat_N2_Dlg::headerKey(QWidget *field, QKeyEvent *e)
{
    // Tested before the mode and without a look at the modifiers, so PgDn moves on in view mode
    // too.
    if (e->key() == Qt::Key_PageDown) {
        // On to the VAT lines, which pass on to the postings when they are not shown.
        if (m_vatShown) VatFrame->EnterFrame();
        else EnterPostingFrame();
        return true;
    }
    // A plain F2 goes further, with the keypad flag masked out; Ctrl+F2 or Shift+F2 is left to
    // others by the false result.
    if (e->key() != Qt::Key_F2 || (e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    // In view mode F2 is swallowed, so no number is proposed over the stored one.
    if (m_mode == 0) return true;
    if (field == BizonylatSzamView) AC_GetNextBizSzamExecute();
    else if (field == SzamlaSzamView) BTN_NextSzlaSzamClick();
    return true;
}

void TBizonylat_N2_Dlg::dateLeft()
{
    // If the warning moves the focus, the field can signal its exit again; with m_busy set, that
    // nested call returns here.
    if (m_mode == 0 || m_busy) return;
    m_busy = true;
    WarnClosedMonth(m_voucher.header(), JournalRecord(), BizonylatKeltView);
    m_busy = false;
}

// ---- actions ----------------------------------------------------------------------------------------

void TBizonylat_N2_Dlg::AC_GetNextBizSzamExecute() { proposeNumber(false, BizonylatSzamView, BizonylatKeltView); }

void TBizonylat_N2_Dlg::BTN_NextSzlaSzamClick() { proposeNumber(true, SzamlaSzamView, BizonylatKeltView); }

void TBizonylat_N2_Dlg::AC_AFAViewExecute()
{
    ToggleVatPanel();
}

void TBizonylat_N2_Dlg::AC_DevNezetExecute()
{
    // A refused toggle leaves both panels as they are; otherwise both get the same m_currencyView,
    // so VAT and posting lines keep to one view.
    if (!ToggleCurrencyView(m_currencyView, DevizaWarning)) return;
    VatFrame->SetCurrencyView(m_currencyView);
    PostingFrame->SetCurrencyView(m_currencyView);
}

void TBizonylat_N2_Dlg::AC_EsemenyekExecute() { PostingFrame->ApplyEconomicEvent(); }

void TBizonylat_N2_Dlg::CollectVoucher()
{
    // Both panels write back first: the buffers are copied into the voucher further down, and rows
    // still held in the panels would be missed.
    VatFrame->StoreRows();
    PostingFrame->StoreBlocks();
    // Starts from the present header, so fields this form does not show keep their values unless
    // CollectGeneralOpeningHeader changes them.
    TBizonylatFejRecord h = m_voucher.header();
    h.EV = int16_t(EvView->GetAsInteger());
    h.NAPLOJEL = NaploJelView->text();
    h.BIZONYSZAM = BizonylatSzamView->text();
    h.BIZONYKELT = VoucherDate();
    h.SZAMLASZAM = SzamlaSzamView->text();
    CollectGeneralOpeningHeader(h);
    m_voucher.SetHeader(h);
    m_voucher.SetVatLines(m_vatBuffer);
    m_voucher.SetPostingLines(m_postingBuffer);
}

bool TBizonylat_N2_Dlg::CheckVoucher()
{
    // Reads the voucher, so CollectVoucher must have run. The posting panel's line check is handed
    // in as a callback, which leaves it to the header check when, and whether silently, the lines
    // are examined.
    const InvoiceCheck header = CheckGeneralOpeningHeader(
        m_voucher, JournalRecord().KEPTIPUS, [this](bool silent) { return PostingFrame->CheckLines(silent); });
    if (!header.passed()) {
        // A line fault has put the focus on its field already.
        if (header.field == InvoiceField::Number) FocusEdit(BizonylatSzamView);
        else if (header.field == InvoiceField::VoucherDate) FocusEdit(BizonylatKeltView);
        return false;
    }
    // The line check clears lines without amounts: the voucher takes the lines as checked.
    m_voucher.SetPostingLines(m_postingBuffer);
    return CheckOpeningBeforeStore(OpeningDialog::General, m_postingBuffer, Money(), m_voucherYear);
}

void TBizonylat_N2_Dlg::AC_StoreExecute()
{
    // The voucher is written before it is checked, so a refused store leaves the refused entry in
    // it until the next store writes over it; the caller may count on the content only after OK.
    // m_busy covers both steps, because a refusal may move the focus and set off dateLeft.
    storeAndClose({BizonylatKeltView}, [this] {
        m_busy = true;
        CollectVoucher();
        const bool ok = CheckVoucher();
        m_busy = false;
        return ok;
    });
}

bool RunOpeningVoucherDialog(TBizonylat &voucher, int journalKind, int mode, QWidget *parent)
{
    (void)journalKind;   // kinds 5 and 7 share the dialog; the voucher's journal tells them apart
    return RunEntryDialog<TBizonylat_N2_Dlg>(voucher, mode, parent);
}
