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
    : QDialog(parent), m_voucher(voucher), m_mode(mode)
{
    setObjectName(QStringLiteral("TBizonylat_C_Dlg"));
    setWindowTitle(QStringLiteral("  [  Könyvelési bizonylat - Pénztár  ]  "));
    const TNaploRecord journal = JournalRecord();
    m_voucherYear = journal.EV;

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
    grid->addWidget(HeaderLabel(QStringLiteral("Devizanem  [F2] :"), DevizaNemView), 3, 0, Qt::AlignRight);
    grid->addLayout(HeaderRow(DevizaNemView, ArfolyamView), 3, 1);
    grid->addWidget(HeaderLabel(QStringLiteral("Megjegyzés [F2] :"), Megjegyzes1View), 4, 0, Qt::AlignRight);
    grid->addWidget(Megjegyzes1View, 4, 1);
    grid->addWidget(Megjegyzes2View, 5, 1);
    grid->addWidget(HeaderLabel(QStringLiteral("Pénztár egyenleg :"), PenztarEgyenlegView), 5, 2, Qt::AlignRight);
    grid->addLayout(HeaderRow(PenztarEgyenlegView, HeaderLabel(QStringLiteral("Irány :")), IranyView), 5, 3);

    // ---- panels ----
    m_voucher.GetVatLines(m_vatBuffer);
    // VAT lines of a voucher whose VAT period is closed stay as they are.
    VatFrame = new TAFAKep(this, &m_vatBuffer, vouchers::VatPanelMode(m_voucher.header(), mode), journal.AFA_OROKOL, this);
    m_voucher.GetPostingLines(m_postingBuffer);
    KontirFrame = new TKontirKep_A(this, &m_postingBuffer, mode, this);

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
        if (HeaderGroup->isAncestorOf(QApplication::focusWidget())) VatFrame->EnterFrame();
        else AC_StoreExecute();
    });
    connect(BTN_NextBizSzam, &QPushButton::clicked, this, [this] { AC_GetNextBizSzamExecute(); });
    connect(BTN_NextSzlaSzam, &QPushButton::clicked, this, [this] { BTN_NextSzlaSzamClick(); });

    const QList<QWidget *> headerFields{BizonylatSzamView, SzamlaSzamView, BizonylatKeltView, DevizaNemView,
                                        Megjegyzes1View,  Megjegyzes2View, PartnerNevView,  PartnerKodView,
                                        TelephelyView,    IranyView};
    for (int i = 1; i < headerFields.size(); ++i) setTabOrder(headerFields[i - 1], headerFields[i]);
    auto *colors = new TEditColorizer(this);
    m_navigation = new TBiDirKeys(this);
    m_navigation->starSetsToday = true;
    m_navigation->OnKey = [this](QWidget *field, QKeyEvent *e) { return headerKey(field, e); };
    for (QWidget *f : headerFields) {
        m_navigation->attach(f);
        const bool yellow = f == BizonylatSzamView || f == BizonylatKeltView || f == Megjegyzes1View;
        colors->attach(f, yellow);
        f->installEventFilter(this);
    }
    PenztarEgyenlegView->installEventFilter(this);
    connect(BizonylatKeltView, &TLineEditBase::exited, this, [this] { dateLeft(); });
    IranyView->OnChange = [this](TVariantEdit *, QVariant &) { directionChanged(); };

    ShowVoucher();
}

TBizonylat_C_Dlg::~TBizonylat_C_Dlg() = default;

// ---- showing ----------------------------------------------------------------------------------

void TBizonylat_C_Dlg::ShowVoucher()
{
    const TNaploRecord journal = JournalRecord();
    const TBizonylatFejRecord &h = m_voucher.header();
    if (m_mode == 2) {
        TKontirBuffer none;
        ApplyNewVoucherDefaults(EntryKind::CashDesk, journal, m_vatBuffer, none);
    }
    BizonylatSzamView->setText(h.BIZONYSZAM);
    BizonylatKeltView->SetDefaultYear(journal.EV);
    BizonylatKeltView->SetAsDate(h.BIZONYKELT);
    SzamlaSzamView->setText(h.SZAMLASZAM);
    DevizaNemView->setText(m_mode == 2 ? journal.DEVIZANEM : h.DEVIZANEM);
    PartnerKodView->setText(h.PARTNER);
    TelephelyView->SetAsInteger(h.PART_TELEP);
    Megjegyzes1View->setText(h.MEGJEGYZ[0]);
    Megjegyzes2View->setText(h.MEGJEGYZ[1]);
    m_busy = true;
    setDirection(h.IRANY);
    m_busy = false;
    EvView->SetAsInteger(journal.EV);
    m_voucherYear = journal.EV;
    NaploJelView->setText(h.NAPLOJEL.isEmpty() ? journal.NAPLOJEL : h.NAPLOJEL);
    NaploSzovegView->setText(journal.NAPLONEV);
    VatFrame->Initialize();
    KontirFrame->InitView();
    ShowPartnerAndRate(false);
}

void TBizonylat_C_Dlg::PrepareMode()
{
    PrepareEntryHeader(m_mode, JournalRecord().SORSZ_AUTO, HeaderGroup, BizonylatSzamView, SzamlaSzamView,
                       {ViewIndicator, StornoIndicator, DevizaWarning}, m_voucher.header().STORNO, m_currencyView);
}

void TBizonylat_C_Dlg::ShowPartnerAndRate(bool ask)
{
    QString name;
    GetPartnerName(PartnerKodView->text().trimmed(), TelephelyView->GetAsInteger(), name);
    PartnerNevView->setText(name);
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
    if (m_shown) return;
    m_shown = true;
    PlaceEntryDialog(this);
    PrepareMode();
    const bool foreign = DevizaNemView->text().trimmed() != u"HUF";
    if (foreign != m_currencyView) AC_DevNezetExecute();
}

// ---- host operations ----------------------------------------------------------------------------

TNaploRecord TBizonylat_C_Dlg::JournalRecord() const
{
    TNaploRecord j;
    m_voucher.GetJournal(j);
    return j;
}

TDevizaRecord TBizonylat_C_Dlg::CurrencyRecord() const
{
    TDevizaRecord r;
    m_voucher.GetCurrency(r);
    return r;
}

QDate TBizonylat_C_Dlg::VoucherDate() const { return BizonylatKeltView->AsDate(); }
QString TBizonylat_C_Dlg::InvoiceNumber() const { return SzamlaSzamView->text().trimmed(); }
QString TBizonylat_C_Dlg::HeaderNumber() const { return BizonylatSzamView->text().trimmed(); }
bool TBizonylat_C_Dlg::HasPartner() const { return !PartnerKodView->text().trimmed().isEmpty(); }

bool TBizonylat_C_Dlg::ProposePostings()
{
    VatFrame->StoreRows();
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
    return vouchers::RemainingNetAmount(m_postingBuffer, m_voucherYear, VatFrame->Logic().Totals().net);
}

QString TBizonylat_C_Dlg::DefaultLineText() const
{
    TBizonylatFejRecord h;
    h.MEGJEGYZ[0] = Megjegyzes1View->text();
    h.MEGJEGYZ[1] = Megjegyzes2View->text();
    return vouchers::DefaultLineText(h);
}

void TBizonylat_C_Dlg::FocusVatFrame() { VatFrame->EnterFrame(); }
void TBizonylat_C_Dlg::FocusItemFrame() { KontirFrame->FocusFirstAmount(); }
void TBizonylat_C_Dlg::FocusHeader() { FocusEdit(m_mode == 2 ? BizonylatSzamView : SzamlaSzamView); }

// ---- header keys and fields ------------------------------------------------------------------------

bool TBizonylat_C_Dlg::direction() const { return IranyView->Value().toBool(); }

void TBizonylat_C_Dlg::setDirection(bool incoming)
{
    if (IranyView->ValueType() == vtBoolean && direction() == incoming) return;
    IranyView->SetAsBoolean(incoming);
}

void TBizonylat_C_Dlg::directionChanged()
{
    if (m_busy || !isVisible() || m_mode == 0) return;
    const TAFATipusRecord type =
        DefaultVatTypeForDirection(EntryYearRules(), JournalRecord(), m_voucherYear, VoucherDate(), direction());
    if (type.AFATIPUS > 0) VatFrame->ApplyVatTypeToEmptyLines(type);
    ShowPartnerAndRate(false);
}

bool TBizonylat_C_Dlg::headerKey(QWidget *field, QKeyEvent *e)
{
    const int key = e->key();
    if (field == IranyView && key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Up && key != Qt::Key_Down
        && key != Qt::Key_Tab && key != Qt::Key_Backtab && !e->text().isEmpty()) {
        // Every typed character is swallowed; a few of them set the direction.
        if (m_mode != 0)
            if (const auto next = DirectionAfterKey(direction(), e->text().at(0))) setDirection(*next);
        return true;
    }
    if (key != Qt::Key_F2 || (e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    if (m_mode == 0) return true;
    if (field == DevizaNemView) pickCurrency();
    else if (field == PartnerNevView) pickPartner(1);
    else if (field == PartnerKodView || field == TelephelyView) pickPartner(0);
    else if (field == Megjegyzes1View || field == Megjegyzes2View) pickNote();
    else if (field == BizonylatSzamView) AC_GetNextBizSzamExecute();
    else if (field == SzamlaSzamView) BTN_NextSzlaSzamClick();
    return true;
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
    if (event->type() == QEvent::FocusOut && !m_busy) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            auto *field = static_cast<QWidget *>(watched);
            if (field == PartnerNevView || field == PartnerKodView || field == TelephelyView) partnerLeft(field);
            else if (field == SzamlaSzamView) invoiceNumberLeft();
            else if (field == DevizaNemView) ShowPartnerAndRate(false);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TBizonylat_C_Dlg::dateLeft()
{
    if (m_mode == 0 || m_busy) return;
    m_busy = true;
    WarnClosedMonth(m_voucher.header(), JournalRecord(), BizonylatKeltView);
    ShowPartnerAndRate(true);
    m_busy = false;
}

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

void TBizonylat_C_Dlg::invoiceNumberLeft()
{
    if (m_mode == 0) return;
    const QString number = SzamlaSzamView->text().trimmed();
    const TNaploRecord journal = JournalRecord();
    if (!number.isEmpty() && IsInvoiceNumberTaken(number, journal.EV, journal.NAPLOJEL, m_voucher.header().BIZONYSZAM))
        ShowMessageNo(2011);
}

void TBizonylat_C_Dlg::pickPartner(int order)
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
        PartnerNevView->setText(p.NEV);
        PartnerKodView->setText(p.PARTNER);
        TelephelyView->SetAsInteger(p.TELEPHELY);
        ShowPartnerAndRate(false);
    }
    FocusEdit(from);
    m_busy = wasBusy;
}

void TBizonylat_C_Dlg::pickNote()
{
    TMegjegyzesRecord note;
    QWidget *from = QApplication::focusWidget();
    if (SelectNote(note, this)) {
        Megjegyzes1View->setText(note.MEGJEGYZ[0]);
        Megjegyzes2View->setText(note.MEGJEGYZ[1]);
    }
    FocusEdit(from);
}

void TBizonylat_C_Dlg::pickCurrency()
{
    const QString chosen = SelectCurrency(DevizaNemView->text().trimmed(), this);
    if (!chosen.isEmpty()) {
        DevizaNemView->setText(chosen);
        ShowPartnerAndRate(true);
        if ((chosen != u"HUF") != m_currencyView) AC_DevNezetExecute();
    }
    FocusEdit(DevizaNemView);
}

// ---- actions ----------------------------------------------------------------------------------------

void TBizonylat_C_Dlg::AC_GetNextBizSzamExecute()
{
    if (m_mode == 0) return;
    PutNextNumber(JournalRecord(), false, BizonylatSzamView);
    FocusEdit(SzamlaSzamView);
}

void TBizonylat_C_Dlg::BTN_NextSzlaSzamClick()
{
    if (m_mode == 0) return;
    PutNextNumber(JournalRecord(), true, SzamlaSzamView);
    FocusEdit(BizonylatKeltView);
}

void TBizonylat_C_Dlg::ShowCashBalance()
{
    m_cashBalance = CashDeskBalance(JournalRecord(), m_voucherYear, m_voucher.header().BIZONYSZAM);
    PenztarEgyenlegView->SetAsCurrency(m_cashBalance);
}

void TBizonylat_C_Dlg::AC_DevNezetExecute()
{
    if (!ToggleCurrencyView(m_currencyView, DevizaWarning)) return;
    VatFrame->SetCurrencyView(m_currencyView);
    KontirFrame->SetCurrencyView(m_currencyView);
}

void TBizonylat_C_Dlg::AC_EsemenyekExecute() { KontirFrame->ApplyEconomicEvent(); }

void TBizonylat_C_Dlg::AC_CalculatorExecute() { RunCalculatorOnFocusedAmount(this); }

void TBizonylat_C_Dlg::AC_ExitExecute()
{
    if (ConfirmEntryExit(m_mode)) reject();
}

void TBizonylat_C_Dlg::CollectVoucher()
{
    VatFrame->StoreRows();
    KontirFrame->StoreRows();
    TBizonylatFejRecord h = m_voucher.header();
    h.EV = int16_t(EvView->GetAsInteger());
    h.NAPLOJEL = NaploJelView->text().trimmed();
    h.BIZONYSZAM = BizonylatSzamView->text().trimmed();
    h.BIZONYKELT = h.TELJESKELT = h.AFADATUM = h.FIZETHATAR = VoucherDate();
    h.SZAMLASZAM = SzamlaSzamView->text().trimmed();
    h.DEVIZANEM = DevizaNemView->text().trimmed();
    h.PARTNER = PartnerKodView->text().trimmed();
    h.PART_TELEP = uint8_t(TelephelyView->GetAsInteger());
    h.MEGJEGYZ[0] = Megjegyzes1View->text().trimmed();
    h.MEGJEGYZ[1] = Megjegyzes2View->text().trimmed();
    h.IRANY = direction();
    CollectCashDeskVoucher(h, m_postingBuffer, m_voucherYear);
    m_voucher.SetHeader(h);
    m_voucher.SetVatLines(m_vatBuffer);
    m_voucher.SetPostingLines(m_postingBuffer);
}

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
    if (focus != EntryFocus::None) KontirFrame->FocusFirstAmount();
    return false;
}

void TBizonylat_C_Dlg::AC_StoreExecute()
{
    if (m_mode == 0) {
        reject();
        return;
    }
    // A date typed but not yet taken must be a date.
    if (!BizonylatKeltView->CommitEdit()) return;
    m_busy = true;
    CollectVoucher();
    const bool ok = CheckHeader() && CheckTotals();
    m_busy = false;
    if (!ok) return;
    m_voucher.SetPostingLines(m_postingBuffer);
    accept();
}

bool RunCashVoucherDialog(TBizonylat &voucher, int mode, QWidget *parent)
{
    TBizonylat_C_Dlg dlg(voucher, mode, parent);
    dlg.exec();
    return dlg.ModalResult() == mv::mrOk;
}
