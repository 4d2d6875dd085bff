/*
 * Shows the service window over one open company: a page of system data, a page of checks and two
 * pages that list and replace account numbers or VAT types. OpenServiceModule takes the company
 * exclusively, runs the dialog and opens the company again afterwards. On the replacement pages
 * leaving a changed filter field reloads the grid, and the action works on the rows loaded last,
 * so each action first brings fields and rows into line. Checks and replacements write into result
 * windows, which belong to the dialog while it is open and pass to its owner when it closes.
 */
#include "service/servicedialog.h"

#include "controls/dateedit.h"
#include "data/dgear.h"
#include "data/writeoperation.h"
#include "data/evadatok.h"
#include "data/records/masterrecords.h"
#include "masterdata/afatipus.h"
#include "masterdata/naplo.h"
#include "masterdata/szamlatukor.h"
#include "service/datadeletiondialog.h"
#include "service/serviceenvironment.h"
#include "service/serviceratedialog.h"
#include "service/servicetextwindow.h"
#include "service/servicevoucherlist.h"
#include "shell/appcontext.h"
#include "shell/conversions.h"
#include "shell/messages.h"
#include "shell/notifier.h"
#include "shell/progress.h"
#include "shell/rights.h"
#include "shell/ui/fieldnavigation.h"
#include "shell/ui/formhelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace service;

namespace {

// The object name makes the widget reachable through findChild; the parent owns it.
QCheckBox *box(const QString &caption, const char *name, QWidget *parent)
{
    auto *b = new QCheckBox(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// A maxLength of 0 leaves the length alone, for the fields whose input mask sets it.
QLineEdit *edit(const char *name, int maxLength, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0) e->setMaxLength(maxLength);
    return e;
}

// Keeps the dialog disabled while a long operation runs.
struct Disabled {
    // Not owned; the widget has to outlive this object, whose destructor enables it again however
    // the block is left.
    QWidget *w;
    explicit Disabled(QWidget *widget) : w(widget) { w->setEnabled(false); }
    ~Disabled() { w->setEnabled(true); }
};

} // namespace

// Builds the pages before anything that refers to their widgets. The callbacks AskRateParams and
// ShowVoucherList get their standard dialogs here and can be exchanged afterwards.
TExclusiveServiceDlg::TExclusiveServiceDlg(TDGear &Gear, bool NoModal, bool StartOnChecks, QWidget *parent)
    : QDialog(parent), m_gear(Gear), m_startOnChecks(StartOnChecks), m_checks(std::make_unique<TServiceChecks>(Gear))
{
    setWindowTitle(QStringLiteral("  [  Szervíz modul  ]  "));
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("ServicePages"));
    buildSysInfoPage();
    buildCheckPage();
    buildAccountPage();
    buildVatPage();

    QPushButton *reindex = KeyButton(this, QStringLiteral("Újraszervezés  [F7]"), "AC_ReIndex");
    QPushButton *check = KeyButton(this, QStringLiteral("Hibaszűrés  [F9]"), "AC_Check");
    QPushButton *repair = KeyButton(this, QStringLiteral("Helyreállítás  [F10]"), "AC_Repair");
    repair->setEnabled(false);   // no operation of its own
    QPushButton *del = KeyButton(this, QStringLiteral("Adatok törlése  [F8]"), "AC_Delete");
    QPushButton *accounts = KeyButton(this, QStringLiteral("Kontírszám csere [F6]"), "KontirszamCsereAction");
    QPushButton *vat = KeyButton(this, QStringLiteral("ÁFA típus csere [F5]"), "AFATipusCsereAction");
    QPushButton *exit = KeyButton(this, QStringLiteral("Kilépés  [Esc]"), "AC_Exit");
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {reindex, check, repair, del, accounts, vat}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(exit);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);
    BindFormKey(this, Qt::Key_F7, reindex, [this] { ReIndex(); });
    BindFormKey(this, Qt::Key_F9, check, [this] { RunChecks(); });
    BindFormKey(this, Qt::Key_F8, del, [this] { DeleteData(); });
    BindFormKey(this, Qt::Key_F6, accounts, [this] { ReplaceAccountsAction(); });
    BindFormKey(this, Qt::Key_F5, vat, [this] { ReplaceVatTypesAction(); });
    BindFormKey(this, Qt::Key_Escape, exit, [this] { reject(); });
    // The secret key that lets the scope of the account replacement be chosen.
    BindFormKey(this, QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_K), nullptr,
                [this] { m_scope->setEnabled(!m_scope->isEnabled()); });

    // Returns false when the user closes the form without accepting; `params` is then untouched
    // and RunChecks skips the rate check.
    AskRateParams = [this](TRateCheckParams &params) {
        TArFolyamEllForm form(this);
        if (form.exec() != QDialog::Accepted) return false;
        params = form.params();
        return true;
    };
    ShowVoucherList = [this](const TVoucherList &list) { ShowServiceVoucherList(list, this); };
    // The handler looks at ShowVoucherList when a list arrives, not now, so a callback set later
    // is the one used and an empty one is passed over.
    m_checks->setVoucherListHandler([this](const TVoucherList &list) {
        if (ShowVoucherList) ShowVoucherList(list);
    });
    // Connected after the pages are added, because QTabWidget already changes its current page
    // when the first tab arrives. From here on, switching to a replacement page loads its grid.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == Page_KontirszamCsere) LoadAccountGrid();
        if (page == Page_AFATipusCsere) LoadVatTypeGrid();
    });
    m_pages->setCurrentIndex(Page_SysInfo);
    resize(860, 560);
    CenterOnScreen(this);
    // With NoModal the first-show work in showEvent is skipped, and the grids load even while the
    // window isn't visible.
    if (NoModal) m_loading = false;
}

// Runs before QObject deletes the children, so result windows that are still open survive the
// dialog. If they were released earlier, the list is empty and nothing happens.
TExclusiveServiceDlg::~TExclusiveServiceDlg() { ReleaseResultWindows(); }

// Returns the last result window that still exists, or null when none is left. Entries of windows
// deleted in the meantime are null and are skipped.
QPointer<TSimpleTextChild> TExclusiveServiceDlg::ReleaseResultWindows()
{
    QPointer<TSimpleTextChild> last;
    for (const QPointer<TSimpleTextChild> &w : std::as_const(m_results)) {
        if (!w) continue;
        // Handed to the dialog's own owner (the main window), as a window of its own, where it
        // was on the screen.
        const QRect place = w->geometry();
        // Position and visibility are read before setParent, which hides a widget and moves it;
        // both are restored below.
        const bool shown = w->isVisible();
        w->setParent(parentWidget(), Qt::Window);
        // Set outright, so that the window takes input under its new owner whatever state the
        // dialog was in.
        w->setEnabled(true);
        w->setGeometry(place);
        if (shown) w->show();
        last = w;
    }
    // Emptying the list makes a second call, such as the one from the destructor, do nothing.
    m_results.clear();
    return last;
}

// Accepts null, so OpenServiceModule can pass its report even when the user has closed all of
// them. The window is shown first, as a hidden one can't be activated, and the text area gets the
// focus so that the keys scroll the report.
void TExclusiveServiceDlg::BringForward(TSimpleTextChild *Window)
{
    if (!Window) return;
    Window->show();
    Window->raise();
    Window->activateWindow();
    Window->GetTextArea()->setFocus();
}

// Fills the window on its first show only; m_loading marks that this is still to come. Later shows
// keep the page the user was on.
void TExclusiveServiceDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_loading) return;
    // Neither of these two pages has a grid, so the page change loads no rows.
    m_pages->setCurrentIndex(m_startOnChecks ? Page_ErrorCheck : Page_SysInfo);
    m_plugins->clear();
    if (appContext().nonVisualComponents) {
        TNotifyInterface &events = appContext().nonVisualComponents->EventPath;
        for (int i = 0; i < events.ClientCount(); ++i) m_plugins->addItem(events.GetClientName(i));
    }
    RefreshSystemInfo();
    // Cleared last: until then eventFilter ignores focus changes, so setting up the window can't
    // start a reload.
    m_loading = false;
}

// ---------------------------------------------------------------------------------------
// Pages

void TExclusiveServiceDlg::buildSysInfoPage()
{
    auto *page = new QWidget(m_pages);
    // Labels start empty; RefreshSystemInfo fills them on the first show and with the refresh
    // button.
    auto label = [page](const char *name) {
        auto *l = new QLabel(page);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto *os = new QGroupBox(QStringLiteral("-=[  Operációs rendszer  ]=-"), page);
    auto *osForm = new QFormLayout(os);
    m_winName = label("SysInfo_WinNameLabel");
    m_winVer = label("SysInfo_WinVerLabel");
    m_user = label("SysInfo_UserLabel");
    osForm->addRow(m_winName);
    osForm->addRow(QStringLiteral("Verzió :"), m_winVer);
    osForm->addRow(QStringLiteral("Felhasználó :"), m_user);
    auto *mem = new QGroupBox(QStringLiteral("-=[  Memória  ]=-"), page);
    auto *memGrid = new QGridLayout(mem);
    m_phys = label("SysInfo_PhysLabel");
    m_physFree = label("SysInfo_PhysFreeLabel");
    m_swap = label("SysInfo_SwapLabel");
    m_swapFree = label("SysInfo_SwapFreeLabel");
    memGrid->addWidget(new QLabel(QStringLiteral("Fizikai összes :"), mem), 0, 0);
    memGrid->addWidget(m_phys, 0, 1);
    memGrid->addWidget(new QLabel(QStringLiteral("- szabad :"), mem), 0, 2);
    memGrid->addWidget(m_physFree, 0, 3);
    memGrid->addWidget(new QLabel(QStringLiteral("Lapozófájl összes :"), mem), 1, 0);
    memGrid->addWidget(m_swap, 1, 1);
    memGrid->addWidget(new QLabel(QStringLiteral("- szabad :"), mem), 1, 2);
    memGrid->addWidget(m_swapFree, 1, 3);
    auto *opt = new QGroupBox(QStringLiteral("-=[  Opcionális szolgáltatások  ]=-"), page);
    auto *optLayout = new QVBoxLayout(opt);
    m_plugins = new QListWidget(opt);
    m_plugins->setObjectName(QStringLiteral("PluginList"));
    optLayout->addWidget(new QLabel(QStringLiteral("Telepített kiegészítő lehetőségek :"), opt));
    optLayout->addWidget(m_plugins);
    QPushButton *refresh = KeyButton(page, QStringLiteral("Frissítés"), "BTN_SysInfoRefresh");
    connect(refresh, &QPushButton::clicked, this, [this] { RefreshSystemInfo(); });
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(os);
    layout->addWidget(mem);
    layout->addWidget(opt, 1);
    layout->addWidget(refresh, 0, Qt::AlignRight);
    m_pages->addTab(page, QStringLiteral("[ Környezet ]"));
}

void TExclusiveServiceDlg::buildCheckPage()
{
    auto *page = new QWidget(m_pages);
    m_jobs = new QListWidget(page);
    m_jobs->setObjectName(QStringLiteral("JobList"));
    // The row of a title is also the number of its check: RunChecks passes it on as the index, so
    // the list must keep the order of CheckTitles and must not be sorted.
    for (const QString &title : CheckTitles()) {
        auto *item = new QListWidgetItem(title, m_jobs);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // A double click anywhere on the row toggles the box, not only one on the box itself.
    connect(m_jobs, &QListWidget::itemDoubleClicked, this, [](QListWidgetItem *item) {
        if (item->flags() & Qt::ItemIsEnabled) item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    auto *group = new QGroupBox(QStringLiteral("-=[  Automatikus korrekciók  ]=-"), page);
    group->setObjectName(QStringLiteral("AutoCorrectGroup"));
    // The position in m_auto carries the meaning: options() reads the boxes by index, so the
    // fourth one, m_auto[3], becomes fixCircularReferences. Reordering here needs the same change
    // there.
    m_auto[0] = box(QStringLiteral("Árva bejegyzések eltávolítása"), "Auto_DeleteOrphan", group);
    m_auto[1] = box(QStringLiteral("ÁFA kulcsok javítása"), "Auto_AFASzazalek", group);
    m_auto[2] = box(QStringLiteral("Nem létező bizonylatra hivatkozások eltávolítása"), "Auto_TorolHibasHivatkozottBizonylat", group);
    m_auto[3] = box(QStringLiteral("Körkörös hivatkozások javítása"), "Auto_Korkoros", group);
    m_auto[4] = box(QStringLiteral("Devizás bizonylatok javítása"), "Auto_Devizas", group);
    auto *groupLayout = new QVBoxLayout(group);
    for (QCheckBox *b : m_auto) groupLayout->addWidget(b);
    QPushButton *all = KeyButton(page, QStringLiteral("Minden szűrés"), "BTN_SelectAll");
    QPushButton *none = KeyButton(page, QStringLiteral("Egyik szűrés sem"), "BTN_SelectNone");
    connect(all, &QPushButton::clicked, this, [this] { SelectAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { SelectAll(false); });
    auto *selectRow = new QHBoxLayout;
    selectRow->addWidget(all);
    selectRow->addWidget(none);
    selectRow->addStretch();
    auto *layout = new QVBoxLayout(page);
    auto *caption = new QLabel(QStringLiteral("&Hibakereséskor végrehajtandó ellenőrzések :"), page);
    caption->setBuddy(m_jobs);
    layout->addWidget(caption);
    layout->addWidget(m_jobs, 1);
    layout->addLayout(selectRow);
    layout->addWidget(group);
    m_pages->addTab(page, QStringLiteral("[ Hibaszűrés ]"));
}

void TExclusiveServiceDlg::buildAccountPage()
{
    auto *page = new QWidget(m_pages);
    m_year = edit("EvszamEdit", 0, page);
    // The mask admits digits only, four at most; accountFieldLeft checks the range when the field
    // is left.
    m_year->setInputMask(QStringLiteral("9999"));
    m_year->setText(QString::number(QDate::currentDate().year()));
    m_journal = edit("NaplojelEdit", 3, page);
    KeepUpperCase(m_journal);
    m_journalName = new QLabel(page);
    m_journalName->setObjectName(QStringLiteral("NaplojelLabel"));
    m_account = edit("KontirszamEdit", 8, page);
    m_newAccount = edit("CsereKontirszamEdit", 8, page);
    m_scope = new QComboBox(page);
    m_scope->setObjectName(QStringLiteral("TitkosCombo"));
    // The item's index is used as the scope of TAccountFilter and ReplaceAccounts: 0 for the
    // account alone, 1 with its sub-accounts. The order of the two texts must stay.
    m_scope->addItems({QStringLiteral("Csak a kiválasztott kontírszám"), QStringLiteral("A kiválasztott kontírszám és alábontásai")});
    // Locked on the first scope until the key combination bound in the constructor unlocks it.
    m_scope->setEnabled(false);
    m_debit = box(QStringLiteral("&Tartozik"), "TartozikCB", page);
    m_credit = box(QStringLiteral("&Követel"), "KovetelCB", page);
    m_debit->setChecked(true);
    m_credit->setChecked(true);
    m_accountGrid = new QTableWidget(page);
    m_accountGrid->setObjectName(QStringLiteral("KontirszamCsereGrid"));
    m_accountGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_accountGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto *top = new QFormLayout;
    top->addRow(QStringLiteral("Év:"), m_year);
    auto *journalRow = new QHBoxLayout;
    journalRow->addWidget(m_journal);
    journalRow->addWidget(m_journalName, 1);
    top->addRow(QStringLiteral("Naplójel [F2]:"), journalRow);
    auto *group = new QGroupBox(QStringLiteral("Kontírszám szűrés és csere"), page);
    auto *g = new QGridLayout(group);
    g->addWidget(new QLabel(QStringLiteral("Kontírszámok [F2]:"), group), 0, 0);
    g->addWidget(m_account, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("-->"), group), 0, 2);
    g->addWidget(m_newAccount, 0, 3);
    g->addWidget(m_scope, 1, 0, 1, 4);
    g->addWidget(m_debit, 2, 0);
    g->addWidget(m_credit, 2, 1);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(group);
    layout->addWidget(m_accountGrid, 1);
    // These fields go through eventFilter, which reloads the grid when a filter field is left and
    // answers F2.
    for (QWidget *w : {static_cast<QWidget *>(m_year), static_cast<QWidget *>(m_journal), static_cast<QWidget *>(m_account),
                       static_cast<QWidget *>(m_newAccount), static_cast<QWidget *>(m_scope)})
        w->installEventFilter(this);
    // If the click cleared the last checked side, that same box is checked again: with only debit
    // on, unticking debit puts it back. setChecked doesn't emit clicked, so this doesn't call
    // itself.
    auto sideClicked = [this](QCheckBox *clicked) {
        if (!m_debit->isChecked() && !m_credit->isChecked()) clicked->setChecked(true);   // one side stays checked
        LoadAccountGrid();
    };
    connect(m_debit, &QCheckBox::clicked, this, [this, sideClicked] { sideClicked(m_debit); });
    connect(m_credit, &QCheckBox::clicked, this, [this, sideClicked] { sideClicked(m_credit); });
    // Compared with the filter of the last load, so that a choice that changes nothing doesn't run
    // the query again.
    connect(m_scope, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index != m_accountFilter.scope) LoadAccountGrid();
    });
    auto *keys = new TBiDirKeys(this);
    keys->attachAll(page);
    // Noted so that leaving the year field unchanged before the first load isn't taken for a
    // change. It has to follow the setText on m_year.
    m_accountFilter.year = m_year->text().toInt();
    m_pages->addTab(page, QStringLiteral("[ Kontírszám csere ]"));
}

void TExclusiveServiceDlg::buildVatPage()
{
    auto *page = new QWidget(m_pages);
    const QDate today = QDate::currentDate();
    m_vatFrom = new TDateEdit(page);
    m_vatFrom->setObjectName(QStringLiteral("EditAFACsereDatum1"));
    // The range starts as the whole current month; in February 2024 it runs from the 1st to the
    // 29th, as daysInMonth knows leap years.
    m_vatFrom->SetAsDate(QDate(today.year(), today.month(), 1));
    m_vatTo = new TDateEdit(page);
    m_vatTo->setObjectName(QStringLiteral("EditAFACsereDatum2"));
    m_vatTo->SetAsDate(QDate(today.year(), today.month(), today.daysInMonth()));
    m_vatJournal = edit("NaplojelEdit2", 3, page);
    KeepUpperCase(m_vatJournal);
    m_vatJournalName = new QLabel(page);
    m_vatJournalName->setObjectName(QStringLiteral("NaplojelLabel2"));
    m_oldType = edit("EditAFATipus1", 0, page);
    m_oldType->setInputMask(QStringLiteral("999"));
    // As the old type, 0 means no filter by type, so the grid first shows each VAT line of the
    // month.
    m_oldType->setText(QStringLiteral("0"));
    m_newType = edit("EditAFATipus2", 0, page);
    m_newType->setInputMask(QStringLiteral("999"));
    m_newType->setText(QStringLiteral("0"));
    m_vatGrid = new QTableWidget(page);
    m_vatGrid->setObjectName(QStringLiteral("AFATipusCsereGrid"));
    m_vatGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_vatGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto *form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Teljesítés dátum intervalluma:"), page), 0, 0);
    form->addWidget(m_vatFrom, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("-tól"), page), 0, 2);
    form->addWidget(m_vatTo, 0, 3);
    form->addWidget(new QLabel(QStringLiteral("-ig"), page), 0, 4);
    form->addWidget(new QLabel(QStringLiteral("Naplójel [F2]:"), page), 1, 0);
    form->addWidget(m_vatJournal, 1, 1);
    form->addWidget(m_vatJournalName, 1, 2, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("ÁFA típusok [F2]:"), page), 2, 0);
    form->addWidget(m_oldType, 2, 1);
    form->addWidget(new QLabel(QStringLiteral("-->"), page), 2, 2);
    form->addWidget(m_newType, 2, 3);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addWidget(m_vatGrid, 1);
    // As on the account page, eventFilter serves these fields. The new type is among them for F2
    // only; leaving it reloads nothing.
    for (QWidget *w : {static_cast<QWidget *>(m_vatFrom), static_cast<QWidget *>(m_vatTo), static_cast<QWidget *>(m_vatJournal),
                       static_cast<QWidget *>(m_oldType), static_cast<QWidget *>(m_newType)})
        w->installEventFilter(this);
    auto *keys = new TBiDirKeys(this);
    keys->attachAll(page);
    m_pages->addTab(page, QStringLiteral("[ ÁFA típus csere ]"));
}

// ---------------------------------------------------------------------------------------
// Environment, reorganisation, checks

void TExclusiveServiceDlg::RefreshSystemInfo()
{
    // One reading feeds all labels, so the totals and free amounts shown belong together.
    const TSystemInfo info = ReadSystemInfo();
    m_winName->setText(info.osName);
    m_winVer->setText(info.osVersion);
    m_user->setText(info.userName);
    m_phys->setText(KbText(info.physTotalKb));
    m_physFree->setText(KbText(info.physFreeKb));
    m_swap->setText(KbText(info.swapTotalKb));
    m_swapFree->setText(KbText(info.swapFreeKb));
}

void TExclusiveServiceDlg::SelectAll(bool Checked)
{
    for (int i = 0; i < m_jobs->count(); ++i) m_jobs->item(i)->setCheckState(Checked ? Qt::Checked : Qt::Unchecked);
    // The focus moves to the list only when its page is in front, so a call from elsewhere doesn't
    // take it from another page.
    if (m_pages->currentIndex() == Page_ErrorCheck) m_jobs->setFocus();
}

void TExclusiveServiceDlg::ReIndex()
{
    // Lasts to the end of the method, so the dialog is enabled again only after ShowMessageNo has
    // returned.
    Disabled off(this);
    ShowMessageNo(m_gear.PackTables() ? 9801 : 9802);
}

// Translates the boxes into options by the positions given in buildCheckPage.
TCheckOptions TExclusiveServiceDlg::options() const
{
    TCheckOptions o;
    o.deleteOrphans = m_auto[0]->isChecked();
    o.fixVatRates = m_auto[1]->isChecked();
    o.removeBrokenReferences = m_auto[2]->isChecked();
    o.fixCircularReferences = m_auto[3]->isChecked();
    o.repairForeignCurrency = m_auto[4]->isChecked();
    return o;
}

// The boxes are read again before each check, so the options are those ticked at the moment it
// starts.
bool TExclusiveServiceDlg::RunCheck(int Index, TCheckReport &Lines)
{
    m_checks->setOptions(options());
    return m_checks->RunCheck(Index, Lines);
}

TSimpleTextChild *TExclusiveServiceDlg::newResultWindow(const QString &caption)
{
    // Owned by the dialog while it is open: a window of the modal dialog's own stays above it
    // and takes the keys, where one of the main window's would stay under the dialog, blocked.
    // When the dialog closes the windows go to its owner (ReleaseResultWindows).
    auto *window = new TSimpleTextChild(caption, this);
    // Only the latest window is kept here; m_results holds them all until they are released.
    m_lastResult = window;
    m_results << window;
    window->show();
    return window;
}

void TExclusiveServiceDlg::RunChecks()
{
    // From another page the first call only brings the checks forward, so the user sees what is
    // ticked; a second call runs them.
    if (m_pages->currentIndex() != Page_ErrorCheck) {
        m_pages->setCurrentIndex(Page_ErrorCheck);
        return;
    }
    if (RefuseCompanyChange(m_gear.database(), TDataChange::ServiceRun)) return;
    TSimpleTextChild *window = newResultWindow(QStringLiteral("A ") + DateToDottedText(QDate::currentDate()) + QStringLiteral(" napi hibaszűrés eredménye"));
    // The window can be closed and deleted while a check runs. The guard then turns null, which is
    // tested before each further check and before the report is brought forward.
    QPointer<TSimpleTextChild> guard(window);
    // The order of the run comes from CheckPassOrder, not from the rows on the screen. An index
    // beyond the list is skipped like an unticked one.
    for (int i : CheckPassOrder()) {
        if (i >= m_jobs->count() || m_jobs->item(i)->checkState() != Qt::Checked) continue;
        if (!guard) break;   // the user closed the result window
        if (i == RateCheckIndex) {
            TRateCheckParams params;
            // Refusing the parameters skips this check alone; the loop goes on with the others.
            if (AskRateParams && AskRateParams(params)) {
                // The dialog is disabled only once the parameters are given, not while the user is
                // still answering.
                Disabled off(this);
                m_checks->RunRateCheck(*window, params);
            }
            continue;
        }
        Disabled off(this);
        RunCheck(i, *window);
    }
    // The run is over: the report in front, with the keys.
    if (guard) BringForward(window);
}

void TExclusiveServiceDlg::DeleteData()
{
    TExclusiveAdatTorlesDlg dialog(m_gear, this);
    dialog.exec();
}

// ---------------------------------------------------------------------------------------
// Replacement pages

void TExclusiveServiceDlg::fillGrid(QTableWidget *grid, const TReplaceGrid &data, const QList<QPair<QString, QString>> &shown)
{
    // Shows the columns named in `shown`, in that order, under their titles. The display is only a
    // copy: the replacement works from the TReplaceGrid, which also keeps key columns that aren't
    // shown, such as TETELSORSZ.
    grid->clear();
    grid->setColumnCount(int(shown.size()));
    grid->setRowCount(int(data.rows.size()));
    QStringList headers;
    for (const auto &[column, title] : shown) headers << title;
    grid->setHorizontalHeaderLabels(headers);
    for (int r = 0; r < data.rows.size(); ++r)
        for (int c = 0; c < shown.size(); ++c) {
            // A name the data doesn't have gives -1 and leaves the cell empty.
            const int source = data.column(shown[c].first);
            grid->setItem(r, c, new QTableWidgetItem(source >= 0 ? data.rows[r][source].toString() : QString()));
        }
    grid->resizeColumnsToContents();
}

void TExclusiveServiceDlg::LoadAccountGrid()
{
    // Before the first show nothing is queried, unless NoModal has already cleared m_loading.
    if (m_loading && !isVisible()) return;
    // Values are given by position and must follow the field order of TAccountFilter. The stored
    // filter records what the rows were loaded with, and accountFieldLeft compares the fields with
    // it.
    m_accountFilter = {m_year->text().trimmed().toInt(), m_journal->text().trimmed(), m_account->text().trimmed(), m_debit->isChecked(),
                       m_credit->isChecked(), m_scope->currentIndex()};
    // The qualifier is needed: the member of the same name hides the function, and the bare name
    // would mean this method.
    m_accountRows = service::LoadAccountGrid(m_gear, m_accountFilter);
    fillGrid(m_accountGrid, m_accountRows,
             {{"NAPLOJEL", "Naplójel"}, {"BIZONYSZAM", "Bizonylatszám"}, {"TARTOZIK", "Tartozik"}, {"KOVETEL", "Követel"},
              {"SZOVEG", "Szöveg, megjegyzés"}, {"NEV", "Partnernév"}});
}

void TExclusiveServiceDlg::LoadVatTypeGrid()
{
    if (m_loading && !isVisible()) return;
    // In the field order of TVatTypeFilter: from, to, journal, old type. vatFieldLeft compares the
    // fields with this copy.
    m_vatFilter = {m_vatFrom->AsDate(), m_vatTo->AsDate(), m_vatJournal->text().trimmed(), m_oldType->text().trimmed().toInt()};
    m_vatRows = service::LoadVatTypeGrid(m_gear, m_vatFilter);
    fillGrid(m_vatGrid, m_vatRows,
             {{"EV", "EV"}, {"NAPLOJEL", "Naplójel"}, {"BIZONYSZAM", "Bizonylatszám"}, {"TELJESKELT", "Telj.Kelte"},
              {"AFATIPUS", "Áfa típus"}, {"AFABEVSOR1", "Áfasor 1."}, {"AFABEVSOR2", "Áfasor 2."}, {"AFABEVSOR3", "Áfasor 3."},
              {"AFABEVSOR4", "Áfasor 4."}, {"AFA_SZAZ", "Áfa %"}});
}

void TExclusiveServiceDlg::accountFieldLeft(QWidget *field)
{
    // Reloads only if the field now differs from the filter of the last load. Fields other than
    // year, journal and old account are ignored, so the actions can pass whatever has the focus.
    if (field == m_year) {
        const int year = m_year->text().trimmed().toInt();
        // The years 1980 and 2050 are still accepted; 1979, 2051 or an empty field, which reads as
        // 0, turn into the current year before the comparison.
        if (year < 1980 || year > 2050) m_year->setText(QString::number(QDate::currentDate().year()));
        if (m_year->text().trimmed().toInt() != m_accountFilter.year) LoadAccountGrid();
    } else if (field == m_journal) {
        const QString code = m_journal->text().trimmed().toUpper();
        if (code == m_accountFilter.journal) return;
        if (!code.isEmpty()) {
            TNaploRecord rec;
            SelectJournal(true, m_year->text().trimmed().toInt(), code, rec, this);
            // The answer counts only if it is the very code typed. Otherwise the name is cleared,
            // yet the code stays and the grid is loaded with it, so an unknown journal usually
            // shows no rows.
            if (rec.NAPLOJEL.trimmed().toUpper() == code) {
                m_journal->setText(rec.NAPLOJEL);
                m_journalName->setText(rec.NAPLONEV);
            } else {
                m_journalName->clear();
            }
        } else {
            // An empty code stands for all journals, so there is no name to show.
            m_journalName->clear();
        }
        LoadAccountGrid();
    } else if (field == m_account) {
        if (m_account->text().trimmed() != m_accountFilter.account) LoadAccountGrid();
    }
}

void TExclusiveServiceDlg::vatFieldLeft(QWidget *field)
{
    Q_UNUSED(field);
    // The whole filter is built and compared, so it doesn't matter which field was left. Types are
    // compared as numbers: 07 after 7 is no change.
    const TVatTypeFilter now{m_vatFrom->AsDate(), m_vatTo->AsDate(), m_vatJournal->text().trimmed(), m_oldType->text().trimmed().toInt()};
    if (now.from != m_vatFilter.from || now.to != m_vatFilter.to || now.journal != m_vatFilter.journal || now.oldType != m_vatFilter.oldType)
        LoadVatTypeGrid();
}

// Does two jobs for the watched fields: leaving a filter field reloads its grid if needed, and F2
// opens the matching selection. An F2 it has answered returns true, so the field itself doesn't
// get the key; other events go on to QDialog.
bool TExclusiveServiceDlg::eventFilter(QObject *watched, QEvent *event)
{
    auto *field = qobject_cast<QWidget *>(watched);
    if (event->type() == QEvent::FocusOut && !m_loading) {
        // The new account isn't listed because it doesn't narrow the rows, and the scope box
        // reports its changes through its own signal.
        if (field == m_year || field == m_journal || field == m_account) accountFieldLeft(field);
        if (field == m_vatFrom || field == m_vatTo || field == m_vatJournal || field == m_oldType) vatFieldLeft(field);
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F2) {
        if (field == m_journal || field == m_vatJournal) {
            auto *e = static_cast<QLineEdit *>(field);
            TNaploRecord rec;
            // Journals are looked up for one year: the year field on the account page, the year of
            // the starting date on the VAT page.
            const int year = field == m_journal ? m_year->text().trimmed().toInt() : m_vatFrom->AsDate().year();
            SelectJournal(false, year, e->text().trimmed(), rec, this);
            // An empty NAPLOJEL means nothing was chosen, and the field keeps its text.
            if (!rec.NAPLOJEL.isEmpty()) {
                e->setText(rec.NAPLOJEL);
                (field == m_journal ? m_journalName : m_vatJournalName)->setText(rec.NAPLONEV);
                // The chosen journal brings its year along, so that year and journal on the
                // account page fit together.
                if (field == m_journal) m_year->setText(QString::number(rec.EV));
                e->selectAll();
            }
            return true;
        }
        if (field == m_account || field == m_newAccount) {
            auto *e = static_cast<QLineEdit *>(field);
            // Old and new account share this selection; both are looked up in the chart of the
            // year in the year field.
            e->setText(SelectAccount(m_year->text().trimmed().toInt(), e->text().trimmed(), false, this));
            e->selectAll();
            return true;
        }
        if (field == m_oldType || field == m_newType) {
            auto *e = static_cast<QLineEdit *>(field);
            TAFATipusRecord rec;
            const QDate from = m_vatFrom->AsDate();
            TEvAdatok rules;
            // The year and the EU regime flag both come from the starting date of the range. The
            // field is changed only when the selection returns true.
            if (SelectVatType(rec, from.year(), rules.IsEuVatRegime(from), e->text().trimmed().toInt(), true, this))
                e->setText(QString::number(rec.AFATIPUS));
            e->selectAll();
            return true;
        }
        if (field == m_scope) {
            m_scope->showPopup();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Goes through the conditions one by one; each early return leaves the user where something is
// still wanted. The books are written only with rows loaded, an old account given, a valid new one
// and the question answered.
void TExclusiveServiceDlg::ReplaceAccountsAction()
{
    if (RefuseCompanyChange(m_gear.database(), TDataChange::ServiceRun)) return;
    // A key shortcut doesn't move the focus, so the field being typed in hasn't been left yet. It
    // is handled here as if it had, or the rows could belong to the previous filter.
    if (QWidget *f = focusWidget()) accountFieldLeft(f);
    if (m_pages->currentIndex() != Page_KontirszamCsere) {
        m_pages->setCurrentIndex(Page_KontirszamCsere);
        return;
    }
    // Loads and stops, so that the user sees the rows before they can be replaced.
    if (m_accountRows.rows.isEmpty()) {
        LoadAccountGrid();
        FocusEdit(m_account);
        return;
    }
    // Without an account the filter lists all lines, but there is nothing to replace, so one has
    // to be entered.
    if (m_account->text().trimmed().isEmpty()) {
        FocusEdit(m_account);
        return;
    }
    const QString newAccount = m_newAccount->text().trimmed();
    if (newAccount.isEmpty()) {
        FocusEdit(m_newAccount);
        return;
    }
    // The result is both test and message number: 0 lets the replacement go on, 6007 or 6008 is
    // shown.
    if (const int message = ValidateNewAccount(m_year->text().trimmed().toInt(), newAccount)) {
        ShowMessageNo(message);
        FocusEdit(m_newAccount);
        return;
    }
    // With any answer other than 6 nothing is written and no result window opens.
    if (ShowMessageNo(9704) != 6) return;
    TSimpleTextChild *window = newResultWindow(QStringLiteral("A kontírszámok cseréjének eredménye"));
    {
        // The block enables the dialog again before the grid is loaded and the focus is set, since
        // a disabled widget can't take the focus.
        Disabled off(this);
        // The scope comes from the filter the rows were loaded with, not from the box. The return
        // value isn't needed, as success and failure are both told in the result window.
        ReplaceAccounts(m_gear, m_accountRows, m_account->text(), newAccount, m_accountFilter.scope, *window);
    }
    // Loaded again whatever the outcome, so rows that were changed or deleted elsewhere also show
    // their present state.
    LoadAccountGrid();
    // The focus stays in either account field, ready for the next pair; from anywhere else it goes
    // to the grid.
    if (focusWidget() != m_account && focusWidget() != m_newAccount) m_accountGrid->setFocus();
}

// Follows the same steps as ReplaceAccountsAction: refuse, settle the field in use, show the page,
// load the rows, check, ask, replace, reload.
void TExclusiveServiceDlg::ReplaceVatTypesAction()
{
    if (RefuseCompanyChange(m_gear.database(), TDataChange::ServiceRun)) return;
    // Any field will do here, as vatFieldLeft compares the whole filter.
    if (QWidget *f = focusWidget()) vatFieldLeft(f);
    if (m_pages->currentIndex() != Page_AFATipusCsere) {
        m_pages->setCurrentIndex(Page_AFATipusCsere);
        return;
    }
    if (m_vatRows.rows.isEmpty()) {
        LoadVatTypeGrid();
        FocusEdit(m_oldType);
        return;
    }
    if (m_oldType->text().trimmed().isEmpty()) {
        FocusEdit(m_oldType);
        return;
    }
    TEvAdatok rules;
    const int newType = m_newType->text().trimmed().toInt();
    // Tested for the year of the starting date. ReplaceVatTypes tests again for the year of the
    // first row, which may differ, and reports a refusal in the result window.
    if (!rules.VatTypeExists(m_vatFrom->AsDate().year(), newType)) {
        FocusEdit(m_newType);
        return;
    }
    if (ShowMessageNo(9705) != 6) return;
    TSimpleTextChild *window = newResultWindow(QStringLiteral("Az ÁFA típusok cseréjének eredménye"));
    {
        Disabled off(this);
        ReplaceVatTypes(m_gear, m_vatRows, m_oldType->text().trimmed().toInt(), newType, *window);
    }
    // Lines that got the new type drop out of the grid here when the filter names the old one.
    LoadVatTypeGrid();
}

// ---------------------------------------------------------------------------------------
// Launchers

void OpenServiceModule(bool StartOnChecks, QWidget *parent, int WaitMs)
{
    // Without an open company there is nothing to service, and the call ends silently.
    TDGear *gear = DGear();
    if (!gear || !gear->isOpen()) return;
    // The service rewrites and deletes data in bulk: only a user with full rights. A company
    // open read-only is refused at once: no wait for the exclusive lock, and the company stays
    // open as it is (no second opening, no second message).
    if (RefuseCompanyChange(gear->database(), TDataChange::ServiceRun)) return;
    // Kept before the exclusive opening, because the company is opened again from this folder at
    // the end.
    const QString folder = gear->DataFolder();
    // Others may leave the company during the wait (up to two waits of WaitMs): the progress
    // window says what is awaited from the first wait on, and Esc in it gives up at once.
    bool waited = false;
    // Cleared first, or a cancel left over from an earlier operation would end the wait at once.
    ProgressCancelFlag() = false;
    // The callback shows the progress window on its first call only, and returning true gives up
    // the wait. If the company is obtained without the callback being called, no progress window
    // appears.
    const bool exclusive = gear->OpenExclusive(WaitMs, [&waited] {
        if (!waited) {
            ShowProgress(QStringLiteral("Várakozás a cég kizárólagos használatára (más felhasználók kilépésére)...  [Esc]: megszakítás"),
                         QStringLiteral("Szerviz"));
            waited = true;
        }
        return ProgressCancelled();
    });
    // Read before the progress window is closed. It separates the user's own Esc, which needs no
    // message, from a wait that ended without the lock, which is answered with message 9004.
    const bool stopped = waited && ProgressCancelFlag();
    if (waited) CloseProgress();
    QPointer<TSimpleTextChild> report;
    if (exclusive) {
        TExclusiveServiceDlg dialog(*gear, false, StartOnChecks, parent);
        dialog.exec();
        // Taken while the dialog still exists. Its destructor would also hand the windows over,
        // but the last of them wouldn't be known here.
        report = dialog.ReleaseResultWindows();
    } else if (!stopped) {
        ShowMessageNo(9004);
    }
    // Reached whether the service ran, the wait ended without the lock or the user gave up, so the
    // company is opened again in each case.
    gear->OpenCompany(folder, true, false);
    // The last report the user has not closed comes forward once the dialog is gone, above
    // the main window the dialog handed it to.
    TExclusiveServiceDlg::BringForward(report);
}

// Mode 1 starts on the checks page, any other value on the system data; the wait time is left at
// its default.
void ShowServiceDialog(int Mode, QWidget *parent) { OpenServiceModule(Mode == 1, parent); }
