#include "vouchers/entrydialogs.h"

#include "controls/maskededit.h"
#include "data/cegadatok.h"
#include "data/dgear.h"
#include "data/ledger.h"
#include "data/storage/table.h"
#include "masterdata/naplo.h"
#include "shell/messages.h"
#include "shell/appcontext.h"
#include "shell/settings.h"
#include "shell/ui/fieldnavigation.h"
#include "shell/ui/formhelpers.h"
#include "vouchers/bizonylatadlg.h"
#include "vouchers/bizonylatbdlg.h"
#include "vouchers/bizonylatcdlg.h"
#include "vouchers/bizonylatn1dlg.h"
#include "vouchers/bizonylatnydlg.h"
#include "vouchers/entrydialogslogic.h"
#include "vouchers/vouchersearchlogic.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// ---- the prompt ---------------------------------------------------------------------------------

TPreBizonylatDlg::TPreBizonylatDlg(TNaploRecord &journal, QWidget *parent) : QDialog(parent), m_journal(journal)
{
    setObjectName(QStringLiteral("TPreBizonylatDlg"));
    setWindowTitle(QStringLiteral("  [  Bizonylat rögzítése  ]  "));
    setModal(true);
    m_journal.EV = int16_t(vouchers::PromptYear(m_journal.EV));

    EvView = new TMaskedEdit(this);
    EvView->setObjectName(QStringLiteral("EvView"));
    EvView->SetMask(QStringLiteral("9999"));
    EvView->SetNegativeEnable(false);
    EvView->SetAsInteger(m_journal.EV);
    EvView->Loaded();
    EvView->setMaximumWidth(EvView->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
    NaploJelView = new QLineEdit(m_journal.NAPLOJEL.trimmed(), this);
    NaploJelView->setObjectName(QStringLiteral("NaploJelView"));
    NaploJelView->setMaxLength(3);
    NaploJelView->setMaximumWidth(NaploJelView->fontMetrics().horizontalAdvance(QStringLiteral("WWWWW")) + 16);
    KeepUpperCase(NaploJelView);
    NaploNevView = new QLabel(this);
    NaploNevView->setObjectName(QStringLiteral("NaploNevView"));
    NaploNevView->setMinimumWidth(NaploNevView->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 32);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Év :"), EvView);
    auto *journalRow = new QHBoxLayout;
    journalRow->addWidget(NaploJelView);
    journalRow->addWidget(NaploNevView, 1);
    form->addRow(QStringLiteral("Naplójel  [F2] :"), journalRow);

    BTN_Store = KeyButton(this, QStringLiteral("Mentés  [PgDn]"), "BTN_Store");
    BTN_Exit = KeyButton(this, QStringLiteral("Kilépés  [Esc]"), "BTN_Exit");
    auto *plate = new QHBoxLayout;
    plate->addStretch(1);
    plate->addWidget(BTN_Store);
    plate->addWidget(BTN_Exit);
    auto *main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addStretch(1);
    main->addLayout(plate);

    setTabOrder(EvView, NaploJelView);
    auto *keys = new TBiDirKeys(this);
    keys->FieldOrder = [this](QWidget *) { return QList<QWidget *>{EvView, NaploJelView}; };
    keys->OnKey = [this](QWidget *field, QKeyEvent *e) {
        if (field != NaploJelView || e->key() != Qt::Key_F2) return false;
        PickJournal();
        return true;
    };
    keys->attach(EvView);
    keys->attach(NaploJelView);
    BindStoreAndExitKeys(this, BTN_Store, [this] { Store(); }, BTN_Exit);
    // The name beside the code is the typed journal's (nothing while no journal has that code).
    connect(NaploJelView, &QLineEdit::textEdited, this, [this] { showTypedJournalName(); });
    connect(EvView, &QLineEdit::textEdited, this, [this] { showTypedJournalName(); });
    showTypedJournalName();
}

void TPreBizonylatDlg::showTypedJournalName()
{
    const QString code = NaploJelView->text().trimmed().toUpper();
    TNaploRecord typed;
    if (!code.isEmpty()) ReadJournalRecord(EvView->GetAsInteger(), code, typed);
    NaploNevView->setText(!code.isEmpty() && typed.NAPLOJEL == code ? typed.NAPLONEV : QString());
}

void TPreBizonylatDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CenterOnScreen(this);
    FocusEdit(NaploJelView);
}

void TPreBizonylatDlg::PickJournal()
{
    SelectJournal(false, EvView->GetAsInteger(), NaploJelView->text().trimmed(), m_journal, this);
    if (!m_journal.NAPLOJEL.isEmpty()) NaploJelView->setText(m_journal.NAPLOJEL);
    NaploNevView->setText(m_journal.NAPLONEV);
    FocusEdit(NaploJelView);
}

void TPreBizonylatDlg::Store()
{
    SelectJournal(true, EvView->GetAsInteger(), NaploJelView->text().trimmed(), m_journal, this);
    if (m_journal.NAPLOJEL.isEmpty()) {
        FocusEdit(NaploJelView);
        return;
    }
    if (m_journal.NAPLOJEL == NaploJelView->text().trimmed().toUpper()) {
        // A currency journal without the foreign-trade option: told here, before any entry
        // dialog opens, so no voucher is typed that could not be stored as it was meant.
        if (vouchers::JournalNeedsForeignTrade(m_journal, CompanyData().KulkerValtozat)) {
            ShowMessageNo(2026, QStringLiteral("( %1 : %2 )").arg(m_journal.NAPLOJEL.trimmed(), m_journal.DEVIZANEM.trimmed()));
            FocusEdit(NaploJelView);
            return;
        }
        accept();
        return;
    }
    PickJournal();
}

bool RunJournalPrompt(TNaploRecord &journal, QWidget *parent)
{
    TPreBizonylatDlg dialog(journal, parent);
    return dialog.exec() == QDialog::Accepted;
}

// ---- entry dialogs ------------------------------------------------------------------------------

bool RunEntryDialog(TBizonylat &voucher, int journalKind, int mode, QWidget *parent)
{
    switch (journalKind) {
    case 0:
    case 1:
        return RunInvoiceVoucherDialog(voucher, journalKind, mode, parent);
    case 2:
    case 4:
    case 8:
        return RunBankVoucherDialog(voucher, journalKind, mode, parent);
    case 3:
        return RunCashVoucherDialog(voucher, mode, parent);
    case 5:
    case 7:
        return RunOpeningVoucherDialog(voucher, journalKind, mode, parent);
    case 6:
        return RunItemisedOpeningDialog(voucher, mode, parent);
    default:
        // A journal of a kind the program does not know (a damaged register): nothing pretends
        // to record a voucher it cannot show.
        ShowWarning(QStringLiteral("A napló típusa ismeretlen, a bizonylatai nem rögzíthetők és nem "
                                   "jeleníthetők meg."),
                    QStringLiteral("Figyelmeztetés"));
        return false;
    }
}

TVoucherOperations EntryOperations(QWidget *parent)
{
    return TVoucherOperations(
        [parent](TBizonylat &voucher, int kind, int mode) { return RunEntryDialog(voucher, kind, mode, parent); },
        [parent](TNaploRecord &journal) { return RunJournalPrompt(journal, parent); });
}

int RunVoucherEntry(QWidget *parent)
{
    TVoucherOperations operations = EntryOperations(parent);
    int stored = 0;
    while (operations.RecordNewVouchers()) {
        ++stored;
        if (!SetupData().AutoUjTetel) break;
    }
    return stored;
}

// ---- vouchers by key ----------------------------------------------------------------------------

namespace {

// A second cursor on the voucher headers standing on the key; null when it is not stored.
std::unique_ptr<mvdata::Table> headerAt(int year, const QString &journal, const QString &number)
{
    TDGear *gear = DGear();
    if (!gear || !gear->DB_BizFej.isActive()) return nullptr;
    auto headers = std::make_unique<mvdata::Table>(gear->DB_BizFej.database(), QStringLiteral("BizonylatFej"));
    TDGear::CloneTable(*headers, gear->DB_BizFej);
    if (!headers->open()
        || !headers->locate(QStringLiteral("EV;NAPLOJEL;BIZONYSZAM"), {year, journal, number}))
        return nullptr;
    return headers;
}

} // namespace

bool ViewVoucherByKey(int year, const QString &journal, const QString &number, QWidget *parent)
{
    std::unique_ptr<mvdata::Table> headers = headerAt(year, journal, number);
    if (!headers) return false;
    EntryOperations(parent).ViewVoucher(*headers);
    return true;
}

bool EditVoucherByKey(int year, const QString &journal, const QString &number, QWidget *parent)
{
    std::unique_ptr<mvdata::Table> headers = headerAt(year, journal, number);
    if (!headers) return false;
    return EntryOperations(parent).EditVoucher(*headers);
}

bool EditVoucherByDocument(int year, const QString &journal, const QString &document, QWidget *parent)
{
    vouchers::VoucherKey key;
    if (!vouchers::FindVoucherByDocument(year, journal, document, key)) return false;
    EditVoucherByKey(key.year, key.journal, key.number, parent);
    return true;
}
