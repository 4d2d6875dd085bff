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

// The VAT-lines panel's view of the dialog.
class TBizonylat_N2_Dlg::VatHost : public TAFAKepHost {
public:
    explicit VatHost(TBizonylat_N2_Dlg *dlg) : m_dlg(dlg) {}
    int VoucherYear() const override { return m_dlg->VoucherYear(); }
    QDate VatDate() const override { return m_dlg->VoucherDate(); }
    QString InvoiceNumber() const override { return m_dlg->GetExternalNumber(); }
    TDevizaRecord CurrencyRecord() const override { return m_dlg->CurrencyRecord(); }
    TNaploRecord JournalRecord() const override { return m_dlg->JournalRecord(); }
    void FocusNextPanel() override { m_dlg->EnterPostingFrame(); }
    void FocusPreviousPanel() override { m_dlg->FocusHeader(); }

private:
    TBizonylat_N2_Dlg *m_dlg;
};

TBizonylat_N2_Dlg::TBizonylat_N2_Dlg(TBizonylat &voucher, int mode, QWidget *parent)
    : QDialog(parent), m_voucher(voucher), m_mode(mode), m_vatHost(std::make_unique<VatHost>(this))
{
    setObjectName(QStringLiteral("TBizonylat_N2_Dlg"));
    setWindowTitle(QStringLiteral("  [  Könyvelési bizonylat - Vegyes bizonylat (Nyitó / Záró) ]  "));
    const TNaploRecord journal = JournalRecord();
    m_voucherYear = journal.EV;

    // ---- header ----
    HeaderGroup = new QGroupBox(QStringLiteral("-=[  Bizonylat fejrovatok  ]=-"), this);
    HeaderGroup->setObjectName(QStringLiteral("HeaderGroup"));
    const int unit = fontMetrics().horizontalAdvance(u'0');
    auto lineEdit = [&](const char *name, int maxLength, int digits) {
        auto *e = new QLineEdit(HeaderGroup);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(maxLength);
        e->setFixedWidth(digits * unit + 12);
        return e;
    };
    EvView = EntryYearView(HeaderGroup, unit);
    NaploJelView = lineEdit("NaploJelView", 3, 4);
    NaploJelView->setValidator(new TCharCaseValidator(true, NaploJelView));
    NaploJelView->setReadOnly(true);
    NaploJelView->setFocusPolicy(Qt::ClickFocus);
    NaploSzovegView = new QLabel(HeaderGroup);
    NaploSzovegView->setObjectName(QStringLiteral("NaploSzovegView"));
    BizonylatSzamView = lineEdit("BizonylatSzamView", 15, 15);
    BTN_NextBizSzam = EntryNextNumberButton(HeaderGroup, "BTN_NextBizSzam", unit);
    BizonylatKeltView = EntryDateEdit(HeaderGroup);
    SzamlaSzamView = lineEdit("SzamlaSzamView", 25, 20);
    BTN_NextSzlaSzam = EntryNextNumberButton(HeaderGroup, "BTN_NextSzlaSzam", unit);

    auto *grid = new QGridLayout(HeaderGroup);
    grid->setVerticalSpacing(3);
    auto label = [&](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, HeaderGroup);
        l->setBuddy(buddy);
        return l;
    };
    auto pair = [&](QWidget *a, QWidget *b) {
        auto *h = new QHBoxLayout;
        h->setSpacing(3);
        h->addWidget(a);
        if (b) h->addWidget(b);
        h->addStretch();
        return h;
    };
    grid->addWidget(label(QStringLiteral("Bizonylatszám :"), BizonylatSzamView), 0, 0, Qt::AlignRight);
    grid->addLayout(pair(BizonylatSzamView, BTN_NextBizSzam), 0, 1);
    grid->addWidget(label(QStringLiteral("Bizonylat kelte :"), BizonylatKeltView), 1, 0, Qt::AlignRight);
    grid->addLayout(pair(BizonylatKeltView, nullptr), 1, 1);
    grid->addWidget(label(QStringLiteral("Eredeti bizonylatszám :"), SzamlaSzamView), 2, 0, Qt::AlignRight);
    grid->addLayout(pair(SzamlaSzamView, BTN_NextSzlaSzam), 2, 1);
    grid->addWidget(label(QStringLiteral("Év :"), EvView), 0, 2, Qt::AlignRight);
    grid->addLayout(pair(EvView, nullptr), 0, 3);
    grid->addWidget(label(QStringLiteral("Napló :"), NaploJelView), 1, 2, Qt::AlignRight);
    grid->addLayout(pair(NaploJelView, NaploSzovegView), 1, 3);
    const EntryIndicatorSet indicators = EntryIndicators(HeaderGroup);
    ViewIndicator = indicators.view;
    StornoIndicator = indicators.storno;
    DevizaWarning = indicators.currency;
    grid->addLayout(indicators.column, 0, 4, 3, 1, Qt::AlignRight | Qt::AlignTop);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    // ---- panels ----
    m_voucher.GetPostingLines(m_postingBuffer);
    PostingFrame = new TFrame_Kontir_NyitoV(this, &m_postingBuffer, mode, this);
    m_voucher.GetVatLines(m_vatBuffer);
    m_vatShown = m_vatBuffer.Count() > 0;
    // VAT lines of a voucher whose VAT period is closed stay as they are.
    VatFrame = new TAFAKep(m_vatHost.get(), &m_vatBuffer, vouchers::VatPanelMode(m_voucher.header(), mode), journal.AFA_OROKOL, this);

    // ---- buttons ----
    const EntryPlate plate = EntryButtonPlate(this, {.exit = [this] { AC_ExitExecute(); },
                                                     .store = [this] { AC_StoreExecute(); },
                                                     .currencyView = [this] { AC_DevNezetExecute(); },
                                                     .calculator = [this] { AC_CalculatorExecute(); },
                                                     .events = [this] { AC_EsemenyekExecute(); },
                                                     .nextNumber = [this] { AC_GetNextBizSzamExecute(); },
                                                     .vatLines = [this] { AC_AFAViewExecute(); },
                                                     .currencyText = QStringLiteral("   Forint / Deviza  [F3]")});
    BTN_Exit = plate.exit;
    BTN_Store = plate.store;
    BTN_Esemenyek = plate.events;
    BTN_DevNezet = plate.currencyView;
    BTN_Calculator = plate.calculator;
    BTN_AFAView = plate.vatLines;

    auto *main = new QVBoxLayout(this);
    main->setSpacing(3);
    main->addWidget(HeaderGroup);
    main->addWidget(PostingFrame);
    main->addWidget(VatFrame);
    main->addLayout(plate.layout);
    main->setSizeConstraint(QLayout::SetFixedSize);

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
    NaploJelView->setText(h.NAPLOJEL.isEmpty() ? journal.NAPLOJEL : h.NAPLOJEL);
    NaploSzovegView->setText(journal.NAPLONEV);
    BizonylatSzamView->setText(h.BIZONYSZAM);
    BizonylatKeltView->SetAsDate(h.BIZONYKELT);
    SzamlaSzamView->setText(h.SZAMLASZAM);
    PostingFrame->Initialize();
    VatFrame->Initialize();
}

void TBizonylat_N2_Dlg::ArrangePanels()
{
    VatFrame->setVisible(m_vatShown);
    VatFrame->setEnabled(m_vatShown);
    if (!isVisible()) return;
    if (m_vatShown) VatFrame->EnterFrame();
    else PostingFrame->EnterFrame();
}

void TBizonylat_N2_Dlg::PrepareMode()
{
    PrepareEntryHeader(m_mode, JournalRecord().SORSZ_AUTO, this, BizonylatSzamView, BizonylatKeltView,
                       {ViewIndicator, StornoIndicator, DevizaWarning}, m_voucher.header().STORNO, m_currencyView);
}

void TBizonylat_N2_Dlg::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_shown) return;
    m_shown = true;
    PlaceEntryDialog(this);
    PrepareMode();
    // A stored voucher kept in a foreign currency opens in the currency view.
    if (m_mode != 2) {
        const QString code = m_voucher.header().DEVIZANEM.trimmed();
        const bool foreign = !code.isEmpty() && code != u"HUF";
        if (foreign != m_currencyView) AC_DevNezetExecute();
    }
}

// ---- host operations ----------------------------------------------------------------------------

TNaploRecord TBizonylat_N2_Dlg::JournalRecord() const
{
    TNaploRecord j;
    m_voucher.GetJournal(j);
    return j;
}

TDevizaRecord TBizonylat_N2_Dlg::CurrencyRecord() const
{
    TDevizaRecord r;
    m_voucher.GetCurrency(r);
    if (r.DEVIZANEM.trimmed().isEmpty()) {
        r = TDevizaRecord();
        r.DEVIZANEM = QStringLiteral("HUF");
    }
    return r;
}

QDate TBizonylat_N2_Dlg::VoucherDate() const { return BizonylatKeltView->AsDate(); }
QString TBizonylat_N2_Dlg::HeaderNumber() const { return BizonylatSzamView->text().trimmed(); }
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
    if (e->key() == Qt::Key_PageDown) {
        // On to the VAT lines, which pass on to the postings when they are not shown.
        if (m_vatShown) VatFrame->EnterFrame();
        else EnterPostingFrame();
        return true;
    }
    if (e->key() != Qt::Key_F2 || (e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    if (m_mode == 0) return true;
    if (field == BizonylatSzamView) AC_GetNextBizSzamExecute();
    else if (field == SzamlaSzamView) BTN_NextSzlaSzamClick();
    return true;
}

void TBizonylat_N2_Dlg::dateLeft()
{
    if (m_mode == 0 || m_busy) return;
    m_busy = true;
    WarnClosedMonth(m_voucher.header(), JournalRecord(), BizonylatKeltView);
    m_busy = false;
}

// ---- actions ----------------------------------------------------------------------------------------

void TBizonylat_N2_Dlg::AC_GetNextBizSzamExecute()
{
    if (m_mode == 0) return;
    PutNextNumber(JournalRecord(), false, BizonylatSzamView);
    FocusEdit(BizonylatKeltView);
}

void TBizonylat_N2_Dlg::BTN_NextSzlaSzamClick()
{
    if (m_mode == 0) return;
    PutNextNumber(JournalRecord(), true, SzamlaSzamView);
    FocusEdit(BizonylatKeltView);
}

void TBizonylat_N2_Dlg::AC_AFAViewExecute()
{
    m_vatShown = !m_vatShown;
    ArrangePanels();
}

void TBizonylat_N2_Dlg::AC_DevNezetExecute()
{
    if (!ToggleCurrencyView(m_currencyView, DevizaWarning)) return;
    VatFrame->SetCurrencyView(m_currencyView);
    PostingFrame->SetCurrencyView(m_currencyView);
}

void TBizonylat_N2_Dlg::AC_EsemenyekExecute() { PostingFrame->ApplyEconomicEvent(); }

void TBizonylat_N2_Dlg::AC_CalculatorExecute() { RunCalculatorOnFocusedAmount(this); }

void TBizonylat_N2_Dlg::AC_ExitExecute()
{
    if (ConfirmEntryExit(m_mode)) reject();
}

void TBizonylat_N2_Dlg::CollectVoucher()
{
    VatFrame->StoreRows();
    PostingFrame->StoreBlocks();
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
    if (m_mode == 0) {
        reject();
        return;
    }
    // A date typed but not yet taken must be a date.
    if (!BizonylatKeltView->CommitEdit()) return;
    m_busy = true;
    CollectVoucher();
    const bool ok = CheckVoucher();
    m_busy = false;
    if (ok) accept();
}

bool RunOpeningVoucherDialog(TBizonylat &voucher, int journalKind, int mode, QWidget *parent)
{
    (void)journalKind;   // kinds 5 and 7 share the dialog; the voucher's journal tells them apart
    TBizonylat_N2_Dlg dlg(voucher, mode, parent);
    dlg.exec();
    return dlg.ModalResult() == mv::mrOk;
}
