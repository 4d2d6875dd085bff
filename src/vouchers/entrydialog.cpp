#include "vouchers/entrydialog.h"

#include "controls/dateedit.h"
#include "controls/editcolors.h"
#include "controls/maskededit.h"
#include "data/ledger.h"
#include "masterdata/megjegyzes.h"
#include "masterdata/partnerform.h"
#include "shell/ui/fieldnavigation.h"
#include "shell/ui/formhelpers.h"
#include "vouchers/afakep.h"
#include "vouchers/entrydialogslogic.h"
#include "vouchers/kontirkep.h"

#include <QApplication>
#include <QLayout>

#include <algorithm>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace vouchers;

// ---- every entry dialog ------------------------------------------------------------------------

TEntryDialog::TEntryDialog(TBizonylat &voucher, int mode, QWidget *parent)
    : QDialog(parent), m_voucher(voucher), m_mode(mode)
{
}

TEntryDialog::~TEntryDialog() = default;

void TEntryDialog::AC_ExitExecute()
{
    if (ConfirmEntryExit(m_mode)) reject();
}

void TEntryDialog::AC_CalculatorExecute() { RunCalculatorOnFocusedAmount(this); }

TNaploRecord TEntryDialog::voucherJournal() const
{
    TNaploRecord j;
    m_voucher.GetJournal(j);
    return j;
}

TDevizaRecord TEntryDialog::voucherCurrency() const
{
    TDevizaRecord r;
    m_voucher.GetCurrency(r);
    return r;
}

TDevizaRecord TEntryDialog::voucherCurrencyOrForint() const
{
    TDevizaRecord r = voucherCurrency();
    if (r.DEVIZANEM.trimmed().isEmpty()) {
        r = TDevizaRecord();
        r.DEVIZANEM = QStringLiteral("HUF");
    }
    return r;
}

void TEntryDialog::arrangeVatPanel(TAFAKep *vatFrame, bool shown, const std::function<void()> &enterPostings)
{
    vatFrame->setVisible(shown);
    vatFrame->setEnabled(shown);
    if (!isVisible()) return;
    // The dialog grows or shrinks with the panel and keeps its place in the middle of the
    // screen, where it first showed.
    if (layout()) layout()->activate();
    PlaceEntryDialog(this);
    if (shown) vatFrame->EnterFrame();
    else enterPostings();
}

void TEntryDialog::takePlate(const EntryPlate &plate)
{
    BTN_Exit = plate.exit;
    BTN_Store = plate.store;
    BTN_Esemenyek = plate.events;
    BTN_DevNezet = plate.currencyView;
}

void TEntryDialog::storeAndClose(std::initializer_list<TDateEdit *> dates, const std::function<bool()> &collectAndCheck)
{
    if (m_mode == 0) {
        reject();
        return;
    }
    for (TDateEdit *d : dates)
        if (!d->CommitEdit()) return;
    if (collectAndCheck()) accept();
}

void TEntryDialog::proposeNumber(bool invoice, QLineEdit *field, QWidget *then)
{
    if (m_mode == 0) return;
    PutNextNumber(voucherJournal(), invoice, field);
    FocusEdit(then);
}

bool TEntryDialog::firstShow()
{
    if (m_shown) return false;
    m_shown = true;
    PlaceEntryDialog(this);
    return true;
}

// ---- the dialogs with the short header ---------------------------------------------------------

TShortEntryDialog::TShortEntryDialog(TBizonylat &voucher, int mode, QWidget *parent) : TEntryDialog(voucher, mode, parent) {}

TShortEntryDialog::~TShortEntryDialog() = default;

QDate TShortEntryDialog::VoucherDate() const { return BizonylatKeltView->AsDate(); }
QString TShortEntryDialog::HeaderNumber() const { return BizonylatSzamView->text().trimmed(); }

void TShortEntryDialog::BuildVatPanel(std::unique_ptr<TAFAKepHost> host)
{
    m_vatHost = std::move(host);
    m_voucher.GetVatLines(m_vatBuffer);
    // A stored voucher keeps one blank VAT line when it has none: the panel shows only for a
    // line that carries a type or an amount.
    m_vatShown = std::any_of(m_vatBuffer.lines().cbegin(), m_vatBuffer.lines().cend(), [](const TBizonylatAFARecord &l) {
        return l.AFATIPUS != 0 || !l.BRUTTO.isZero() || !l.NETTO.isZero() || !l.AFAOSSZEG.isZero();
    });
    // VAT lines of a voucher whose VAT period is closed stay as they are.
    VatFrame = new TAFAKep(m_vatHost.get(), &m_vatBuffer, vouchers::VatPanelMode(m_voucher.header(), m_mode),
                           voucherJournal().AFA_OROKOL, this);
}

void TShortEntryDialog::ToggleVatPanel()
{
    m_vatShown = !m_vatShown;
    ArrangePanels();
}

void TShortEntryDialog::ArrangePanels() { arrangeVatPanel(VatFrame, m_vatShown, [this] { EnterPostings(); }); }

// ---- the dialogs with a partner ----------------------------------------------------------------

TPartnerEntryDialog::TPartnerEntryDialog(TBizonylat &voucher, int mode, QWidget *parent) : TEntryDialog(voucher, mode, parent) {}

TPartnerEntryDialog::~TPartnerEntryDialog() = default;

void TPartnerEntryDialog::BuildPanels(bool openingPostings)
{
    const TNaploRecord journal = JournalRecord();
    m_voucher.GetVatLines(m_vatBuffer);
    // VAT lines of a voucher whose VAT period is closed stay as they are.
    VatFrame = new TAFAKep(this, &m_vatBuffer, vouchers::VatPanelMode(m_voucher.header(), m_mode), journal.AFA_OROKOL, this);
    m_voucher.GetPostingLines(m_postingBuffer);
    KontirFrame = openingPostings ? new TKontirKep_N(this, &m_postingBuffer, m_mode, this)
                                  : new TKontirKep_A(this, &m_postingBuffer, m_mode, this);

    StackEntryDialog(this, {HeaderGroup, VatFrame, KontirFrame}, StandardEntryPlate(this));
}

TEditColorizer *TPartnerEntryDialog::AttachHeaderFields(const QList<QWidget *> &fields,
                                                        const std::function<bool(QWidget *)> &required)
{
    connect(BTN_NextBizSzam, &QPushButton::clicked, this, [this] { AC_GetNextBizSzamExecute(); });
    connect(BTN_NextSzlaSzam, &QPushButton::clicked, this, [this] { BTN_NextSzlaSzamClick(); });
    for (int i = 1; i < fields.size(); ++i) setTabOrder(fields[i - 1], fields[i]);
    auto *colors = new TEditColorizer(this);
    m_navigation = new TBiDirKeys(this);
    m_navigation->starSetsToday = true;
    m_navigation->OnKey = [this](QWidget *field, QKeyEvent *e) { return headerKey(field, e); };
    for (QWidget *f : fields) {
        m_navigation->attach(f);
        colors->attach(f, required(f));
        f->installEventFilter(this);
    }
    return colors;
}

void TPartnerEntryDialog::ShowCommonHeader(const TBizonylatFejRecord &h, const TNaploRecord &journal)
{
    if (m_mode == 2) {
        // The first three VAT lines take the journal's VAT defaults; the posting lines stay.
        TKontirBuffer none;
        ApplyNewVoucherDefaults(EntryKind::CashDesk, journal, m_vatBuffer, none);
    }
    BizonylatSzamView->setText(h.BIZONYSZAM);
    SzamlaSzamView->setText(h.SZAMLASZAM);
    BizonylatKeltView->SetDefaultYear(journal.EV);
    BizonylatKeltView->SetAsDate(h.BIZONYKELT);
    DevizaNemView->setText(m_mode == 2 ? journal.DEVIZANEM : h.DEVIZANEM);
    PartnerKodView->setText(h.PARTNER);
    TelephelyView->SetAsInteger(h.PART_TELEP);
    Megjegyzes1View->setText(h.MEGJEGYZ[0]);
    Megjegyzes2View->setText(h.MEGJEGYZ[1]);
    EvView->SetAsInteger(journal.EV);
    m_voucherYear = journal.EV;
    NaploJelView->setText(h.NAPLOJEL.isEmpty() ? journal.NAPLOJEL : h.NAPLOJEL);
    NaploSzovegView->setText(journal.NAPLONEV);
}

void TPartnerEntryDialog::CommonHeaderInto(TBizonylatFejRecord &h) const
{
    h.EV = int16_t(EvView->GetAsInteger());
    h.NAPLOJEL = NaploJelView->text().trimmed();
    h.BIZONYSZAM = BizonylatSzamView->text().trimmed();
    h.SZAMLASZAM = SzamlaSzamView->text().trimmed();
    h.DEVIZANEM = DevizaNemView->text().trimmed();
    h.PARTNER = PartnerKodView->text().trimmed();
    h.PART_TELEP = uint8_t(TelephelyView->GetAsInteger());
    h.MEGJEGYZ[0] = Megjegyzes1View->text().trimmed();
    h.MEGJEGYZ[1] = Megjegyzes2View->text().trimmed();
}

void TPartnerEntryDialog::PrepareMode()
{
    PrepareHeader(m_mode, JournalRecord().SORSZ_AUTO, HeaderGroup, SzamlaSzamView, m_voucher.header().STORNO, m_currencyView);
}

void TPartnerEntryDialog::ShowPartnerName()
{
    QString name;
    GetPartnerName(PartnerKodView->text().trimmed(), TelephelyView->GetAsInteger(), name);
    PartnerNevView->setText(name);
}

void TPartnerEntryDialog::followCurrency()
{
    const bool foreign = DevizaNemView->text().trimmed() != u"HUF";
    if (foreign != m_currencyView) AC_DevNezetExecute();
}

QDate TPartnerEntryDialog::VoucherDate() const { return BizonylatKeltView->AsDate(); }
QString TPartnerEntryDialog::InvoiceNumber() const { return SzamlaSzamView->text().trimmed(); }
QString TPartnerEntryDialog::HeaderNumber() const { return BizonylatSzamView->text().trimmed(); }
bool TPartnerEntryDialog::HasPartner() const { return !PartnerKodView->text().trimmed().isEmpty(); }
void TPartnerEntryDialog::FocusNextPanel() { KontirFrame->FocusFirstAmount(); }
void TPartnerEntryDialog::FocusVatFrame() { VatFrame->EnterFrame(); }
void TPartnerEntryDialog::FocusHeader() { FocusEdit(m_mode == 2 ? BizonylatSzamView : SzamlaSzamView); }

bool TPartnerEntryDialog::headerKey(QWidget *field, QKeyEvent *e)
{
    if (e->key() != Qt::Key_F2 || (e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    if (m_mode == 0 || pickOnOwnField(field)) return true;
    if (field == DevizaNemView) pickCurrency();
    else if (field == PartnerNevView) pickPartner(1);
    else if (field == PartnerKodView || field == TelephelyView) pickPartner(0);
    else if (field == Megjegyzes1View || field == Megjegyzes2View) pickNote();
    else if (field == BizonylatSzamView) AC_GetNextBizSzamExecute();
    else if (field == SzamlaSzamView) BTN_NextSzlaSzamClick();
    return true;
}

bool TPartnerEntryDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && !m_busy) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) headerFieldLeft(static_cast<QWidget *>(watched));
    }
    return QDialog::eventFilter(watched, event);
}

void TPartnerEntryDialog::headerFieldLeft(QWidget *field)
{
    if (field == PartnerNevView || field == PartnerKodView || field == TelephelyView) partnerLeft(field);
    else if (field == SzamlaSzamView) invoiceNumberLeft();
}

void TPartnerEntryDialog::pickPartner(int order)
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
        partnerPicked(p);
    }
    FocusEdit(from);
    m_busy = wasBusy;
}

void TPartnerEntryDialog::pickNote()
{
    TMegjegyzesRecord note;
    QWidget *from = QApplication::focusWidget();
    if (SelectNote(note, this)) {
        Megjegyzes1View->setText(note.MEGJEGYZ[0]);
        Megjegyzes2View->setText(note.MEGJEGYZ[1]);
    }
    FocusEdit(from);
}

void TPartnerEntryDialog::AC_GetNextBizSzamExecute() { proposeNumber(false, BizonylatSzamView, SzamlaSzamView); }

void TPartnerEntryDialog::AC_DevNezetExecute()
{
    if (!ToggleCurrencyView(m_currencyView, DevizaWarning)) return;
    VatFrame->SetCurrencyView(m_currencyView);
    KontirFrame->SetCurrencyView(m_currencyView);
}

void TPartnerEntryDialog::AC_EsemenyekExecute() { KontirFrame->ApplyEconomicEvent(); }
