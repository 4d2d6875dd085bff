/*
 * Carries the entry of bank, compensation and general vouchers in one dialog class, where m_kind
 * decides which fields exist, where the focus goes and in which order an entry is collected. The
 * constructor copies the voucher's posting lines into a buffer, builds the header and the two
 * panels around it, and only then shows the voucher. While the user types, the panels work on the
 * buffers and call back into the dialog for currency, balances and default accounts. Storing
 * collects fields and buffers into the voucher first and checks afterwards, because the checks
 * read the voucher's header rather than the fields.
 */
#include "vouchers/bizonylatbdlg.h"

#include "controls/dateedit.h"
#include "controls/editcolors.h"
#include "controls/maskededit.h"
#include "data/ledger.h"
#include "masterdata/devizaform.h"
#include "platform/dates.h"
#include "platform/interaction.h"
#include "shell/conversions.h"
#include "shell/messages.h"
#include "shell/ui/fieldnavigation.h"
#include "shell/ui/formhelpers.h"
#include "vouchers/afakep.h"
#include "vouchers/amountlogic.h"
#include "vouchers/entrydialogslogic.h"
#include "vouchers/entryformparts.h"

#include <QApplication>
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

QString titleOf(EntryKind kind)
{
    switch (kind) {
    case EntryKind::Compensation: return QStringLiteral("  [  Könyvelési bizonylat - Kompenzálás  ]");
    case EntryKind::General: return QStringLiteral("  [  Könyvelési bizonylat - Vegyes bizonylat  ]  ");
    default: return QStringLiteral("  [  Könyvelési bizonylat - Bank  ]");
    }
}

} // namespace

TBizonylatItemDlg::TBizonylatItemDlg(EntryKind kind, TBizonylat &voucher, int mode, QWidget *parent)
    : TShortEntryDialog(voucher, mode, parent), m_kind(kind)
{
    // The three kinds share this class, so the object name is set by kind to that of the matching
    // derived class.
    setObjectName(kind == EntryKind::Bank           ? QStringLiteral("TBizonylat_B_Dlg")
                  : kind == EntryKind::Compensation ? QStringLiteral("TBizonylat_K_Dlg")
                                                    : QStringLiteral("TBizonylat_D_Dlg"));
    setWindowTitle(titleOf(kind));
    const bool bank = kind == EntryKind::Bank, general = kind == EntryKind::General;
    const TNaploRecord journal = JournalRecord();
    // The constructor needs a year before ShowVoucher runs; the journal's year stands until EvView
    // supplies another.
    m_voucherYear = journal.EV;

    // ---- header ----
    QGridLayout *grid = BuildShortHeader(this, BizonylatKeltView, 5);
    const int unit = m_unit;
    // Opening and closing balance share one build: same mask and width, right aligned, and
    // negative amounts accepted, since an account can be overdrawn.
    auto amountEdit = [&](const char *name) {
        auto *e = new TMaskedEdit(HeaderGroup);
        e->setObjectName(QLatin1String(name));
        e->SetMask(AmountFieldMask());
        e->SetNegativeEnable(true);
        e->SetAlignment(Qt::AlignRight);
        e->setFixedWidth(20 * unit + 12);
        return e;
    };
    // A general voucher has no currency field, so DevizaNemView and ArfolyamView stay null there.
    // Code used by all kinds has to test the pointer first, as ShowVoucher and CollectVoucher do.
    if (!general) {
        DevizaNemView = HeaderLineEdit("DevizaNemView", 3, 4, true);
        // Read-only because the currency comes from the journal or the stored header; F2 on this
        // field only displays the currency list.
        DevizaNemView->setReadOnly(true);
        ArfolyamView = new QLabel(HeaderGroup);
        ArfolyamView->setObjectName(QStringLiteral("ArfolyamView"));
        grid->addWidget(HeaderLabel(bank ? QStringLiteral("Devizanem  [F2] :") : QStringLiteral("Devizanem :"), DevizaNemView), 3,
                        0, Qt::AlignRight);
        grid->addLayout(HeaderRow(DevizaNemView, ArfolyamView), 3, 1);
    }
    // The three balance widgets exist for bank vouchers only. For the other kinds the pointers are
    // null, and OpeningBalance and ClosingBalance answer with an empty Money.
    if (bank) {
        BankNyitoView = amountEdit("BankNyitoView");
        BankZaroView = amountEdit("BankZaroView");
        BankEgyenlegView = new QLabel(HeaderGroup);
        BankEgyenlegView->setObjectName(QStringLiteral("BankEgyenlegView"));
        BankEgyenlegView->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        BankEgyenlegView->setFixedWidth(20 * unit + 12);
        QFont bold = BankEgyenlegView->font();
        bold.setBold(true);
        BankEgyenlegView->setFont(bold);
        grid->addWidget(HeaderLabel(QStringLiteral("Nyitó egyenleg :"), BankNyitoView), 2, 2, Qt::AlignRight);
        grid->addLayout(HeaderRow(BankNyitoView), 2, 3);
        grid->addWidget(HeaderLabel(QStringLiteral("Záró egyenleg :"), BankZaroView), 3, 2, Qt::AlignRight);
        grid->addLayout(HeaderRow(BankZaroView), 3, 3);
        grid->addWidget(HeaderLabel(QStringLiteral("Könyvelendő :")), 4, 2, Qt::AlignRight);
        grid->addLayout(HeaderRow(BankEgyenlegView), 4, 3);
    }

    // ---- panels ----
    m_voucher.GetPostingLines(m_postingBuffer);
    // The item panel is handed the address of m_postingBuffer, not the voucher. Its edits reach
    // the voucher only when CollectVoucher or AC_StoreExecute calls SetPostingLines.
    if (general)
        ItemFrame = new TFrame_Kontir_Vegyes(this, &m_postingBuffer, mode, this);
    else if (bank)
        ItemFrame = new TFrame_Kontir_Bank(this, &m_postingBuffer, mode, journal.DEVIZANEM, this);
    else
        ItemFrame = new TFrame_Kontir_Kompenz(this, &m_postingBuffer, mode, journal.DEVIZANEM, this);
    BuildVatPanel(std::make_unique<TShownVatHost<TBizonylatItemDlg, &TBizonylatItemDlg::FocusItemFrame>>(this));

    // ---- buttons ----
    QHBoxLayout *plate = VatKeyEntryPlate(
        this, [this] { SC_GetNextBizszamExecute(); }, [this] { AC_TaxRowsExecute(); },
        general ? QStringLiteral("   Forint / Deviza  [F3]") : QStringLiteral("Forint/Deviza [F3]"), BTN_TaxRows);

    StackEntryDialog(this, {HeaderGroup, ItemFrame, VatFrame}, plate);

    // The store runs from the panels' PgDn and the button; PgDn in the header moves on.
    connect(BTN_NextBizSzam, &QPushButton::clicked, this, [this] { SC_GetNextBizszamExecute(); });
    connect(BTN_NextSzlaSzam, &QPushButton::clicked, this, [this] { BTN_NextSzlaSzamClick(); });

    auto *colors = new TEditColorizer(this);
    m_navigation = new TBiDirKeys(this);
    // headerKey answers true for a key it has dealt with and false for one it leaves alone.
    m_navigation->OnKey = [this](QWidget *field, QKeyEvent *e) { return headerKey(field, e->key()); };
    QList<QWidget *> headerFields{BizonylatSzamView, BizonylatKeltView, SzamlaSzamView, EvView, NaploJelView};
    if (DevizaNemView) headerFields << DevizaNemView;
    if (bank) headerFields << BankNyitoView << BankZaroView;
    for (QWidget *f : headerFields) {
        m_navigation->attach(f);
        const bool yellow = f == BizonylatSzamView || f == BizonylatKeltView || f == EvView || f == NaploJelView;
        colors->attach(f, yellow);
    }
    connect(BizonylatKeltView, &TLineEditBase::exited, this, [this] { dateLeft(); });
    // The amount still to be posted depends on both balances, so leaving either field has the item
    // panel work it out again.
    if (bank)
        for (TMaskedEdit *e : {BankNyitoView, BankZaroView})
            connect(e, &TLineEditBase::exited, this, [this] { ItemFrame->UpdateBalance(); });
    // The year used by the checks follows the field as it is typed: entering 2024 ends with
    // m_voucherYear at 2024. Zero or an empty field is ignored. A general voucher does not follow
    // the field and keeps the journal's year.
    connect(EvView, &QLineEdit::textChanged, this, [this] {
        if (m_kind != EntryKind::General && EvView->GetAsInteger() > 0) m_voucherYear = EvView->GetAsInteger();
    });

    // Has to come after all fields, both panels and the connections exist, since ShowVoucher fills
    // the fields and initialises ItemFrame and VatFrame.
    ShowVoucher();
    ArrangePanels();
}

TBizonylatItemDlg::~TBizonylatItemDlg() = default;

// ---- showing ----------------------------------------------------------------------------------

void TBizonylatItemDlg::ShowVoucher()
{
    const TNaploRecord journal = JournalRecord();
    const TBizonylatFejRecord &h = m_voucher.header();
    // The defaults of a new voucher go into the two buffers, so this must run before InitView and
    // Initialize below, which set up the panels for display.
    if (m_mode == 2) {
        ApplyNewVoucherDefaults(m_kind, journal, m_vatBuffer, m_postingBuffer);
    }
    BizonylatSzamView->setText(h.BIZONYSZAM);
    BizonylatKeltView->SetDefaultYear(journal.EV);
    BizonylatKeltView->SetAsDate(h.BIZONYKELT);
    SzamlaSzamView->setText(h.SZAMLASZAM);
    // A new voucher starts in the journal's currency, while a stored one shows the currency saved
    // in its own header.
    if (DevizaNemView) DevizaNemView->setText(m_mode == 2 ? journal.DEVIZANEM : h.DEVIZANEM);
    if (BankNyitoView) {
        BankNyitoView->SetAsCurrency(h.EGYEN_NYIT);
        BankZaroView->SetAsCurrency(h.EGYEN_ZAR);
        // Starts as a formatted zero amount; BalanceChanged replaces the text once the item panel
        // reports a difference.
        BankEgyenlegView->setText(FormatAmount(QString(), true, Money()));
    }
    EvView->SetAsInteger(journal.EV);
    m_voucherYear = journal.EV;
    NaploJelView->setText(h.NAPLOJEL.isEmpty() ? journal.NAPLOJEL : h.NAPLOJEL);
    NaploSzovegView->setText(journal.NAPLONEV);
    ItemFrame->InitView();
    VatFrame->Initialize();
    ShowRate(false);
}

void TBizonylatItemDlg::PrepareMode()
{
    PrepareHeader(m_mode, JournalRecord().SORSZ_AUTO, this, BizonylatKeltView, m_voucher.header().STORNO, m_currencyView);
    ShowRate(false);
}



// More than display: besides the rate text it sets the voucher's currency, which the panels obtain
// through CurrencyRecord. The rate is looked up for the voucher date, so it has to be called again
// when the date changes. With `ask` false, as on opening, the lookup is told not to ask the user.
void TBizonylatItemDlg::ShowRate(bool ask)
{
    if (m_kind == EntryKind::General || !DevizaNemView) return;
    const TNaploRecord journal = JournalRecord();
    const TDevizaRecord rate = VoucherRateRecord(DevizaNemView->text().trimmed(), journal.DEVIZAMOD, VoucherDate(), ask);
    ArfolyamView->setText(BankRateText(rate, journal.DEVIZAMOD));
    m_voucher.SetCurrency(rate);
}

void TBizonylatItemDlg::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // A dialog can be shown more than once; the preparation and the choice of view below belong to
    // the first time only.
    if (!firstShow()) return;
    PrepareMode();
    // Decides whether the dialog opens in the foreign currency view. A new general voucher opens
    // in forint, and so does a stored one whose currency code is empty or HUF; a stored one in EUR
    // opens in the foreign view.
    bool foreign;
    if (m_kind == EntryKind::General) {
        const QString code = m_voucher.header().DEVIZANEM.trimmed();
        foreign = m_mode != 2 && !code.isEmpty() && code != u"HUF";
    } else {
        foreign = DevizaNemView->text().trimmed() != u"HUF";
    }
    // AC_DevNezetExecute switches to the opposite view, so it may be called only when the wanted
    // view differs from the current one.
    if (foreign != m_currencyView) AC_DevNezetExecute();
}

// ---- host operations ----------------------------------------------------------------------------

TDevizaRecord TBizonylatItemDlg::CurrencyRecord() const
{
    // ShowRate returns early for general vouchers and sets no currency for them, hence the
    // separate source here.
    return m_kind == EntryKind::General ? voucherCurrencyOrForint() : voucherCurrency();
}

Money TBizonylatItemDlg::OpeningBalance() const { return BankNyitoView ? BankNyitoView->GetAsCurrency() : Money(); }
Money TBizonylatItemDlg::ClosingBalance() const { return BankZaroView ? BankZaroView->GetAsCurrency() : Money(); }
QString TBizonylatItemDlg::StatementCurrency() const
{
    return DevizaNemView ? DevizaNemView->text().trimmed() : QStringLiteral("HUF");
}
QString TBizonylatItemDlg::GetInvoiceNumber() const { return SzamlaSzamView->text().trimmed(); }

// The line is changed in a local copy; without the Put the default accounts would never reach the
// buffer.
void TBizonylatItemDlg::DefaultLineAccounts(int line)
{
    TBizonylatTetelRecord l = m_postingBuffer.Get(line);
    TKontirItemLogic::DefaultLineAccounts(l, JournalRecord());
    m_postingBuffer.Put(line, l);
}

// The guard also protects BankEgyenlegView, which is null outside bank vouchers. The stored
// difference is what CheckTotals later passes to the check.
void TBizonylatItemDlg::BalanceChanged(Money difference, const QString &text)
{
    if (m_kind != EntryKind::Bank) return;
    m_balanceDifference = difference;
    BankEgyenlegView->setText(text);
}

void TBizonylatItemDlg::FocusHeader() { FocusEdit(m_mode == 2 ? static_cast<QWidget *>(BizonylatSzamView) : BizonylatKeltView); }
void TBizonylatItemDlg::FocusItemFrame() { ItemFrame->FocusFirstField(); }
void TBizonylatItemDlg::FocusVatFrame() { VatFrame->EnterFrame(); }

// In a general voucher the VAT panel counts as the previous one regardless of m_vatShown; in the
// other kinds a hidden VAT panel is skipped and the focus goes to the header.
void TBizonylatItemDlg::FocusPreviousPanel()
{
    if (m_kind == EntryKind::General || m_vatShown) VatFrame->EnterFrame();
    else FocusHeader();
}

// ---- header keys and fields ------------------------------------------------------------------------

bool TBizonylatItemDlg::headerKey(QWidget *field, int key)
{
    // PgDn leads to the items in a compensation voucher and to the VAT panel otherwise. In view
    // mode it is swallowed without effect, except in a general voucher, where it still moves on.
    if (key == Qt::Key_PageDown) {
        if (m_mode == 0 && m_kind != EntryKind::General) return true;
        if (m_kind == EntryKind::Compensation) FocusItemFrame();
        else VatFrame->EnterFrame();
        return true;
    }
    if (key != Qt::Key_F2 || m_mode == 0) return false;
    if (field == BizonylatSzamView) SC_GetNextBizszamExecute();
    else if (field == SzamlaSzamView) BTN_NextSzlaSzamClick();
    else if (field == DevizaNemView && m_kind == EntryKind::Bank)
        (void)SelectCurrency(DevizaNemView->text().trimmed(), this);   // shown only: the journal decides the currency
    return true;
}

// The new date may have another rate, so the lookup is repeated, this time allowed to ask. View
// mode must not ask or warn.
void TBizonylatItemDlg::dateLeft()
{
    if (m_mode == 0) return;
    ShowRate(true);
    WarnClosedMonth(m_voucher.header(), JournalRecord(), BizonylatKeltView);
}

// ---- actions ----------------------------------------------------------------------------------------

void TBizonylatItemDlg::SC_GetNextBizszamExecute() { proposeNumber(false, BizonylatSzamView, BizonylatKeltView); }

void TBizonylatItemDlg::BTN_NextSzlaSzamClick()
{
    proposeNumber(true, SzamlaSzamView, m_kind == EntryKind::Bank ? static_cast<QWidget *>(BankNyitoView) : BizonylatKeltView);
}

void TBizonylatItemDlg::AC_DevNezetExecute()
{
    // When the switch does not go through, both panels keep their present view, so they stay in
    // step with each other.
    if (!ToggleCurrencyView(m_currencyView, DevizaWarning)) return;
    VatFrame->SetCurrencyView(m_currencyView);
    ItemFrame->SetCurrencyView(m_currencyView);
}

void TBizonylatItemDlg::AC_TaxRowsExecute()
{
    ToggleVatPanel();
}

void TBizonylatItemDlg::AC_EsemenyekExecute() { ItemFrame->ApplyEconomicEvent(); }

void TBizonylatItemDlg::CollectVoucher()
{
    // The order matters: the rows must be stored before UpdateBalance, so that the difference read
    // by CheckTotals includes the line edited last.
    auto panels = [this] {
        VatFrame->CollectRows();
        ItemFrame->StoreRows();
        ItemFrame->UpdateBalance();
    };
    // Bank and compensation panels are collected before the header is written, general ones after
    // it, when the voucher already carries the new header. In both cases this precedes SetVatLines
    // and SetPostingLines, which copy out the finished buffers.
    if (m_kind != EntryKind::General) panels();
    // Starts from the current header, so whatever has no field here survives, such as the currency
    // of a general voucher or the balances of a compensation one.
    TBizonylatFejRecord h = m_voucher.header();
    h.EV = int16_t(EvView->GetAsInteger());
    h.NAPLOJEL = NaploJelView->text().trimmed();
    h.BIZONYSZAM = BizonylatSzamView->text().trimmed();
    // There is one date field, so fulfilment, VAT and due date all take the voucher date.
    h.BIZONYKELT = h.TELJESKELT = h.AFADATUM = h.FIZETHATAR = VoucherDate();
    h.SZAMLASZAM = SzamlaSzamView->text().trimmed();
    if (DevizaNemView) h.DEVIZANEM = DevizaNemView->text().trimmed();
    if (BankNyitoView) {
        h.EGYEN_NYIT = BankNyitoView->GetAsCurrency();
        h.EGYEN_ZAR = BankZaroView->GetAsCurrency();
    }
    m_voucher.SetHeader(h);
    if (m_kind == EntryKind::General) panels();
    m_voucher.SetVatLines(m_vatBuffer);
    m_voucher.SetPostingLines(m_postingBuffer);
}

// Reads the header from the voucher, so CollectVoucher must have run. It stops at the first
// refusal. CheckLines has the opposite sense to the other checks: true means the lines are
// refused.
bool TBizonylatItemDlg::CheckHeader()
{
    const EntryCheck check = CheckEntryHeader(m_kind, m_voucher.header(), JournalRecord());
    if (!check.passed()) {
        FocusEdit(check.focus == EntryFocus::Number ? static_cast<QWidget *>(BizonylatSzamView) : BizonylatKeltView);
        return false;
    }
    if (!CheckDateInVoucherYear(BizonylatKeltView, m_voucherYear)) return false;
    return !ItemFrame->CheckLines(false);
}

bool TBizonylatItemDlg::CheckTotals()
{
    EntryTotals totals;
    const VatCheckTotals vat = VatFrame->GetCheckTotals();
    totals.vatGross = vat.gross;
    totals.vatNet = vat.net;
    totals.vatVat = vat.vat;
    totals.halved = vat.flag == 1;
    // ComputePostingTotals fills three results, but only the posted VAT goes into the comparison;
    // payable and net are just required arguments.
    Money payable, net;
    ComputePostingTotals(payable, net, totals.postedVat, &m_postingBuffer, m_voucherYear, false, nullptr, false, QString(), 0);
    totals.balanceDifference = m_balanceDifference;
    EntryFocus focus = EntryFocus::None;
    if (CheckEntryTotals(m_kind, totals, m_postingBuffer, &focus)) return true;
    if (focus == EntryFocus::Items) FocusItemFrame();
    return false;
}

// The voucher is written before it is checked, so after a refusal it already holds the refused
// entry. A failed header check skips the totals, which leaves the focus on the field it chose.
void TBizonylatItemDlg::AC_StoreExecute()
{
    storeAndClose({BizonylatKeltView}, [this] {
        CollectVoucher();
        if (!CheckHeader() || !CheckTotals()) return false;
        // CollectVoucher has stored these lines once already; the checks ran after that, so the
        // buffer is written again in case they altered it.
        if (m_kind != EntryKind::General) m_voucher.SetPostingLines(m_postingBuffer);
        return true;
    });
}



// A journal kind without an entry kind, or one of the cash desk, returns false without opening
// anything. Kind 8, for example, gives Compensation and opens TBizonylat_K_Dlg. The caller should
// use the voucher's contents only when the result is true.
bool RunBankVoucherDialog(TBizonylat &voucher, int journalKind, int mode, QWidget *parent)
{
    EntryKind kind;
    if (!EntryKindOfJournal(journalKind, &kind) || kind == EntryKind::CashDesk) return false;
    std::unique_ptr<TBizonylatItemDlg> dlg;
    if (kind == EntryKind::Bank) dlg = std::make_unique<TBizonylat_B_Dlg>(voucher, mode, parent);
    else if (kind == EntryKind::Compensation) dlg = std::make_unique<TBizonylat_K_Dlg>(voucher, mode, parent);
    else dlg = std::make_unique<TBizonylat_D_Dlg>(voucher, mode, parent);
    dlg->exec();
    return dlg->ModalResult() == mv::mrOk;
}
