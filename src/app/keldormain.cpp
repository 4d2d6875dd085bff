#include "app/keldormain.h"

#include "app/environmentsetupdlg.h"
#include "app/exportoptions.h"
#include "app/firmfm.h"
#include "app/helpwindow.h"
#include "app/launchers.h"
#include "app/mainwindowlogic.h"
#include "app/printersetupdlg.h"
#include "app/programinfofm.h"
#include "controls/devizadlg.h"
#include "platform/interaction.h"
#include "controls/quickmenu.h"
#include "data/cegadatok.h"
#include "data/dgear.h"
#include "data/evadatok.h"
#include "data/ledger.h"
#include "masterdata/afatipus.h"
#include "masterdata/devizaform.h"
#include "masterdata/fizetesmod.h"
#include "masterdata/gazdesemenyform.h"
#include "masterdata/iranyitoszam.h"
#include "masterdata/ktsgviselo.h"
#include "masterdata/megjegyzes.h"
#include "masterdata/naplo.h"
#include "masterdata/orszag.h"
#include "masterdata/partnerform.h"
#include "masterdata/partnerjelleg.h"
#include "masterdata/szamlatukor.h"
#include "shell/appcontext.h"
#include "shell/ui/formhelpers.h"
#include "shell/ui/guiapplication.h"
#include "shell/ui/logindlg.h"
#include "shell/messages.h"
#include "shell/notifier.h"
#include "shell/programfiles.h"
#include "shell/settings.h"
#include "shell/ui/ddemessageview.h"
#include "shell/ui/userlistform.h"
#include "periodend/euconvertform.h"
#include "periodend/exchangedifferencedialog.h"
#include "periodend/eulistingparamsform.h"
#include "periodend/periodlockdialog.h"
#include "periodend/servicecheckhook.h"
#include "periodend/statementdialog.h"
#include "periodend/transferrundialog.h"
#include "periodend/yearendwizard.h"
#include "printing/rtfeditor.h"
#include "reports/letterrun.h"
#include "service/checks.h"
#include "periodend/retailvatdialog.h"
#include "periodend/vatapportionmentdialog.h"
#include "periodend/vatreturnsdialog.h"
#include "periodend/vatreturnsform.h"
#include "reports/analyticsfilterdlg.h"
#include "reports/listfilterlauncher.h"
#include "reports/listkinds.h"
#include "reports/savedlistloader.h"
#include "service/importdialog.h"
#include "service/importrun.h"
#include "service/servicedialog.h"
#include "service/yearopeningwizard.h"
#include "reports/voucherprint.h"
#include "vouchers/bizonylatfm.h"
#include "vouchers/entrydialogs.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int ButtonPlateWidth = 150;
constexpr int BandScrollStep = 25;
const QColor FrameBackground(0, 128, 128);   // teal
} // namespace

TKeldorMain::TKeldorMain(const Options &options, QWidget *parent) : QMainWindow(parent), m_options(options)
{
    setObjectName(QStringLiteral("KeldorMain"));
    setWindowTitle(QStringLiteral("  [  Mirovan  ]"));
    setMinimumSize(652, 485);

    // The program-wide modules, unless the start-up made them already.
    AppContext &ctx = appContext();
    if (!ctx.nonVisualComponents) {
        m_ownModules = std::make_unique<TNonVisualComponents>();
        ctx.nonVisualComponents = m_ownModules.get();
    }
    if (!ctx.dgear) {
        m_ownGear = std::make_unique<TDGear>();
        ctx.dgear = m_ownGear.get();
    }
    if (!ctx.evAdatok) {
        m_ownYearRules = std::make_unique<TEvAdatok>();
        ctx.evAdatok = m_ownYearRules.get();
    }
    // A missing exchange rate is asked for with the exchange-rate dialog, rate only, the
    // latest stored rate beside it.
    m_previousRatePrompt = SetExchangeRatePrompt([this](TDevizaRecord &rate, int rateKind) {
        TDevizaRecord latest;
        const bool known = GetLatestStoredRate(rate.DEVIZANEM, rate.DATUM, latest);
        return RunRatePrompt(rate, rateKind, known ? &latest : nullptr, this) == mv::mrOk;
    });

    // The voucher browser prints its current voucher as the voucher list in the preview.
    SetVoucherPrintHook(&reports::PrintVoucher);
    // The import dialog's native XML run and its F11 (the export settings of the log).
    service::InstallNativeImportRunner();
    service::SetImportLogExportAction([](QWidget *parent) { ShowExportOptions(parent); });
    // The year-end data check and the VAT-code conversion run the service's checks (report only,
    // no correction).
    periodend::SetServiceCheckRunner([](int check) {
        QStringList lines;
        if (TDGear *gear = DGear()) {
            service::TServiceChecks checks(*gear);
            service::TLinesReport report;
            checks.RunCheck(check, report);
            lines = report.lines;
        }
        return lines;
    });

    buildMenu();
    // F1 opens the user guide at the page of the form in front, for as long as this window lives.
    InstallHelpKey(this);

    MdiArea = new QMdiArea(this);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    MdiArea->setBackground(FrameBackground);
    auto *central = new QWidget(this);
    auto *outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(buildWhatsNewPanel());
    auto *body = new QHBoxLayout;
    body->setSpacing(0);
    body->addWidget(MdiArea, 1);
    body->addWidget(buildButtonPlate());
    outer->addLayout(body, 1);
    setCentralWidget(central);

    StatusUser = new QLabel(this);
    StatusUser->setObjectName(QStringLiteral("StatusUser"));
    StatusUser->setFixedWidth(140);
    StatusUser->setAlignment(Qt::AlignCenter);
    StatusVersion = new QLabel(this);
    StatusVersion->setObjectName(QStringLiteral("StatusVersion"));
    StatusVersion->setFixedWidth(120);
    StatusVersion->setAlignment(Qt::AlignCenter);
    StatusCompany = new QLabel(this);
    StatusCompany->setObjectName(QStringLiteral("StatusCompany"));
    statusBar()->setObjectName(QStringLiteral("StatusLine"));
    statusBar()->addWidget(StatusUser);
    statusBar()->addWidget(StatusVersion);
    statusBar()->addWidget(StatusCompany, 1);

    resize(900, 640);
    if (SetupData().WinMax) {
        // Also sized to the screen, for desktops whose window manager does not maximise.
        if (QScreen *screen = QGuiApplication::primaryScreen()) setGeometry(screen->availableGeometry());
        setWindowState(windowState() | Qt::WindowMaximized);
    }

    // Exceptions that escape an event handler are reported by this window from now on.
    if (auto *app = dynamic_cast<GuiApplication *>(QCoreApplication::instance())) {
        app->setExceptionHandler([this](QObject *receiver, std::exception_ptr error) {
            HandleApplicationException(receiver, GuiApplication::exceptionText(error));
        });
    }

    // Plug-ins refused as untrusted at start are named in the message log.
    if (ctx.nonVisualComponents)
        for (const QString &line : ctx.nonVisualComponents->EventPath.RefusedPlugins()) logDdeMessage(line);
}

TKeldorMain::~TKeldorMain()
{
    if (auto *app = dynamic_cast<GuiApplication *>(QCoreApplication::instance()))
        app->setExceptionHandler(&GuiApplication::showException);
    m_macroServer.reset();
    AppContext &ctx = appContext();
    if (m_ownGear) {
        m_ownGear->CloseCompany();
        if (ctx.dgear == m_ownGear.get()) ctx.dgear = nullptr;
        m_ownGear.reset();
    }
    SetExchangeRatePrompt(m_previousRatePrompt);
    if (m_ownYearRules) {
        if (ctx.evAdatok == m_ownYearRules.get()) ctx.evAdatok = nullptr;
        m_ownYearRules.reset();
    }
    if (m_ownModules) {
        if (ctx.nonVisualComponents == m_ownModules.get()) ctx.nonVisualComponents = nullptr;
        m_ownModules.reset();
    }
}

void TKeldorMain::buildMenu()
{
    for (const MenuEntry &e : MainMenuTable()) {
        const bool isMenu = e.launcher == Launcher::None && e.tag == 0 && [&] {
            for (const MenuEntry &c : MainMenuTable())
                if (c.parent == e.name) return true;
            return false;
        }();
        QAction *action = nullptr;
        if (isMenu) {
            QMenu *menu = e.parent.isEmpty() ? menuBar()->addMenu(MenuBarTitle(e)) : m_menus.value(e.parent)->addMenu(e.caption);
            menu->setObjectName(e.name);
            m_menus.insert(e.name, menu);
            action = menu->menuAction();
        } else {
            action = m_menus.value(e.parent)->addAction(e.caption);
            const QString top = TopMenuOf(e.name);
            connect(action, &QAction::triggered, this, [this, top, action] { dispatch(top, action); });
        }
        action->setObjectName(e.name);
        action->setEnabled(e.enabled);
        action->setVisible(e.visible);
        if (!e.shortcut.isEmpty()) action->setShortcut(e.shortcut);
        m_items.insert(e.name, action);
    }
    // A submenu none of whose items can run yet is disabled itself (deepest first).
    const auto &table = MainMenuTable();
    for (auto it = table.crbegin(); it != table.crend(); ++it) {
        QMenu *menu = m_menus.value(it->name);
        if (!menu || it->parent.isEmpty()) continue;
        const QList<QAction *> actions = menu->actions();
        const bool anyEnabled = std::any_of(actions.begin(), actions.end(),
                                            [](QAction *a) { return a->isEnabled() && a->isVisible() && !a->isSeparator(); });
        if (!anyEnabled) menu->menuAction()->setEnabled(false);
    }
    // F10 opens the first menu from anywhere in the window (the work area's windows too);
    // the arrows then walk the menu bar.
    auto *menuKey = new QAction(this);
    menuKey->setObjectName(QStringLiteral("MenuBarKey"));
    menuKey->setShortcut(QKeySequence(MenuBarKey));
    menuKey->setShortcutContext(Qt::WindowShortcut);
    addAction(menuKey);
    connect(menuKey, &QAction::triggered, this, &TKeldorMain::OpenFirstMenu);
}

void TKeldorMain::OpenFirstMenu()
{
    const QList<QAction *> titles = menuBar()->actions();
    const auto first = std::find_if(titles.begin(), titles.end(), [](QAction *a) { return a->isVisible() && a->isEnabled(); });
    if (first != titles.end()) menuBar()->setActiveAction(*first);
}

QMenu *TKeldorMain::topMenu(const QString &name) const { return m_menus.value(name); }

QWidget *TKeldorMain::buildWhatsNewPanel()
{
    ValtozasokPanel = new QFrame(this);
    ValtozasokPanel->setObjectName(QStringLiteral("ValtozasokPanel"));
    auto *h = new QHBoxLayout(ValtozasokPanel);
    h->addWidget(new QLabel(QStringLiteral("Új programot használ, a változások megtekintéséhez kattintson:"), ValtozasokPanel));
    BTN_Valtozasok = new QPushButton(QStringLiteral("Változások..."), ValtozasokPanel);
    BTN_Valtozasok->setObjectName(QStringLiteral("BTN_Valtozasok"));
    connect(BTN_Valtozasok, &QPushButton::clicked, this, &TKeldorMain::ShowChangeLogFromMenu);
    h->addWidget(BTN_Valtozasok);
    h->addStretch();
    ValtozasokPanel->setVisible(false);
    BTN_Valtozasok->setEnabled(false);
    return ValtozasokPanel;
}

QWidget *TKeldorMain::buildButtonPlate()
{
    auto *plate = new QFrame(this);
    plate->setObjectName(QStringLiteral("ButtonPlate"));
    plate->setFixedWidth(ButtonPlateWidth);
    plate->setFrameShape(QFrame::StyledPanel);
    auto *v = new QVBoxLayout(plate);
    v->setContentsMargins(2, 2, 2, 2);

    QM = new TQuickMenu(plate);
    QM->setObjectName(QStringLiteral("QM"));
    QM->setMainMenu(menuBar());
    QM->setMaxLinks(10);
    QM->setMinimumHeight(10 * (TQuickMenu::ButtonHeight + 2) + 4);
    QM->setFrameShape(QFrame::StyledPanel);
    QM->setToolTip(QStringLiteral("Gyorsmenü: a jobb egérgombbal testreszabható"));
    QM_Testreszab = new QAction(QStringLiteral("Testreszabás"), QM);
    QM_Testreszab->setObjectName(QStringLiteral("QM_Testreszab"));
    QM->addAction(QM_Testreszab);
    QM->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(QM_Testreszab, &QAction::triggered, this, &TKeldorMain::QM_TestreszabClick);
    v->addWidget(QM);

    BandScrollUp = new QToolButton(plate);
    BandScrollUp->setObjectName(QStringLiteral("BandScrollUp"));
    BandScrollUp->setArrowType(Qt::UpArrow);
    BandScrollUp->setAutoRaise(true);
    BandScrollDown = new QToolButton(plate);
    BandScrollDown->setObjectName(QStringLiteral("BandScrollDown"));
    BandScrollDown->setArrowType(Qt::DownArrow);
    BandScrollDown->setAutoRaise(true);

    BTNScroller = new QScrollArea(plate);
    BTNScroller->setObjectName(QStringLiteral("BTNScroller"));
    BTNScroller->setWidgetResizable(true);
    BTNScroller->setFrameShape(QFrame::NoFrame);
    BTNScroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    BTNScroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *band = new QWidget(BTNScroller);
    auto *bv = new QVBoxLayout(band);
    bv->setContentsMargins(0, 0, 0, 0);
    auto button = [&](const QString &text, const char *name) {
        auto *b = new QPushButton(text, band);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumHeight(40);
        b->setFocusPolicy(Qt::NoFocus);
        bv->addWidget(b);
        return b;
    };
    BTN_FirmChanger = button(QStringLiteral("Cégek"), "BTN_FirmChanger");
    BTN_Ext_Penztar = button(QStringLiteral("Pénztár"), "BTN_Ext_Penztar");
    BTN_Ext_Eszkoz = button(QStringLiteral("Tárgyi eszköz"), "BTN_Ext_Eszkoz");
    BTN_Ext_Trennick = button(QStringLiteral("Számlázó"), "BTN_Ext_Trennick");
    bv->addStretch();
    BTNScroller->setWidget(band);

    v->addWidget(BandScrollUp);
    v->addWidget(BTNScroller, 1);
    v->addWidget(BandScrollDown);

    connect(BTN_FirmChanger, &QPushButton::clicked, this, &TKeldorMain::BTN_FirmChangerClick);
    for (QPushButton *b : {BTN_Ext_Penztar, BTN_Ext_Eszkoz, BTN_Ext_Trennick})
        connect(b, &QPushButton::clicked, this, [this, b] { ExternalButtonClick(b); });
    connect(BandScrollUp, &QToolButton::clicked, this, [this] {
        BTNScroller->verticalScrollBar()->setValue(BTNScroller->verticalScrollBar()->value() - BandScrollStep);
    });
    connect(BandScrollDown, &QToolButton::clicked, this, [this] {
        BTNScroller->verticalScrollBar()->setValue(BTNScroller->verticalScrollBar()->value() + BandScrollStep);
    });
    return plate;
}

void TKeldorMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_started || !m_options.startupOnShow) return;
    m_started = true;
    if (!isMaximized()) CenterOnScreen(this);
    // The start-up runs once the message loop shows the window.
    QTimer::singleShot(0, this, [this] { runStartup(); });
}

void TKeldorMain::closeEvent(QCloseEvent *event)
{
    if (TDGear *gear = DGear()) gear->CloseCompany();
    MdiArea->closeAllSubWindows();
    if (m_macroServer) m_macroServer->close();
    event->accept();
}

bool TKeldorMain::Login()
{
    const bool ok = PerformLogin(m_session, SetupData().Authenticate, this);
    StatusUser->setText(CurrentUserName());
    return ok;
}

bool TKeldorMain::runStartup()
{
    m_started = true;
    // A required login that failed or was cancelled ends the program before any company opens.
    if (!Login()) {
        close();
        return false;
    }
    // What a company creation killed half-way left is finished or removed before any company
    // is listed or opened.
    FinishUnfinishedCompanyCreations();
    TDGear *gear = DGear();
    if (!gear || mainwindow::OpenStartupCompany(*gear, SetupData().Utolso) == mainwindow::StartupCompany::None) {
        m_exitStatus = mainwindow::NoCompanyExitStatus;
        close();
        return false;
    }
    setupCashDeskButton();
    const bool whatsNew = mainwindow::WhatsNewPanelVisible(SettingsFilePath());
    ValtozasokPanel->setVisible(whatsNew);
    BTN_Valtozasok->setEnabled(whatsNew);
    RefreshStatusLine();

    if (m_options.serveMacros) {
        m_macroServer.reset(new MacroServer(static_cast<MacroActions *>(this)));
        const bool listening = m_options.macroServerName.isEmpty() ? m_macroServer->listen()
                                                                   : m_macroServer->listen(m_options.macroServerName);
        // A second copy of the program leaves the macros to the copy already serving them: a
        // note on the standard error, not a message window of its own. Other failures are shown.
        if (!listening && m_macroServer->servedByAnother())
            qInfo().noquote() << m_macroServer->errorString();
        else if (!listening)
            logDdeMessage(m_macroServer->errorString());
    }
    if (m_options.openFirstMenu) {
        QTimer::singleShot(0, this, [this] { OpenFirstMenu(); });
    }
    return true;
}

void TKeldorMain::setupCashDeskButton()
{
    const mainwindow::CashDeskButton b = mainwindow::ReadCashDeskButton(DataRootPath());
    BTN_Ext_Penztar->setText(b.caption);
    appContext().cashDeskIsModule = b.isModule;
}

void TKeldorMain::RefreshStatusLine()
{
    const QString version = mainwindow::VersionText();
    StatusVersion->setText(QStringLiteral("Verzió: ") + version);
    SetupData().VersionNumber = version.left(settingslimits::VersionNumber);
    statusBar()->setToolTip(QStringLiteral(" (B:") + SetupData().VersionNumber + u')');
    StatusUser->setText(CurrentUserName());
    if (TDGear *gear = DGear())
        StatusCompany->setText(gear->isOpen() ? mainwindow::CompanyStatusText(CompanyData().Nev, gear->DataFolder()) : QString());
    const QStringList captions = mainwindow::QuickMenuCaptions(SetupData());
    if (!captions.isEmpty()) {
        QM->ClearLinks();
        QM->AddLinksByCaption(captions);
    }
}

void TKeldorMain::HandleApplicationException(QObject *sender, const QString &message)
{
    const QString text = mainwindow::ExceptionReportText(sender, message);
    CastEventNote(mainwindow::ExceptionNote(text));
    ShowError(text, progfiles::ProgramTitle);
}

void TKeldorMain::dispatch(const QString &topMenu, QAction *item)
{
    const MenuEntry *entry = item ? FindMenuEntry(item->objectName()) : nullptr;
    if (!entry || TopMenuOf(entry->name) != topMenu || !item->isEnabled()) return;
    if (LauncherNeedsCompany(entry->launcher) && !(DGear() && DGear()->isOpen())) {
        ShowMessageNo(8104, u'(' + entry->caption.trimmed() + u')');
        return;
    }
    runLauncher(*entry);
    // The keys go back to this window once the launcher's form has closed, also where no
    // window manager hands the activation back (F10 and the Alt accelerators need it).
    if (isVisible() && !QApplication::activeWindow()) activateWindow();
}

void TKeldorMain::KLM_BizonylatokClick(QAction *item) { dispatch(QStringLiteral("KLM_Bizonylatok"), item); }
void TKeldorMain::KLM_KimutatasokClick(QAction *item) { dispatch(QStringLiteral("KLM_Kimutatasok"), item); }
void TKeldorMain::KLM_CegTorzsAdatokClick(QAction *item) { dispatch(QStringLiteral("KLM_CegTorzsAdatok"), item); }
void TKeldorMain::KLM_ProgramTorzsAdatokClick(QAction *item) { dispatch(QStringLiteral("KLM_ProgramTorzsAdatok"), item); }
void TKeldorMain::KLM_TechnikaClick(QAction *item) { dispatch(QStringLiteral("KLM_Technika"), item); }
void TKeldorMain::KLM_InformaciokClick(QAction *item) { dispatch(QStringLiteral("KLM_Informaciok"), item); }
void TKeldorMain::KLM_SugoClick(QAction *item) { dispatch(QStringLiteral("KLM_Sugo"), item); }

// Launchers of forms that are not part of the program yet have no case here; their menu
// items are disabled in the menu table.
void TKeldorMain::runLauncher(const MenuEntry &entry)
{
    switch (entry.launcher) {
    case Launcher::VoucherEntry:
        RunVoucherEntry(this);
        break;
    case Launcher::VoucherMaintenance:
        ShowVoucherBrowser(this);
        break;
    case Launcher::ListOfKind:
        // Only the list kinds whose filter dialog, query and body are built are enabled. The
        // VAT list and the EU listings run through the return steps of their own (settlement,
        // register, submission file), not through the plain list run.
        if (entry.tag == reports::KindPartnerAnalytics && entry.sub == 2)
            reports::RunLateInterest(this);
        else if (entry.tag == reports::KindPartnerAnalytics && entry.sub == 1)
            reports::RunPartnerLetters(1, this);
        else if (entry.tag == reports::KindStatement)
            periodend::RunStatementWithDialog(this);
        else if (entry.tag == reports::KindPartnerAnalytics || entry.tag == reports::KindSubcontractorAnalytics)
            reports::RunAnalyticsList(entry.tag, this);
        else if (entry.tag == reports::KindVatList)
            periodend::RunVatListWithDialog(this);
        else if (entry.tag == reports::KindEuSales || entry.tag == reports::KindEuPurchases)
            periodend::RunEuListingWithDialog(entry.tag, this);
        else
            reports::RunListWithFilter(entry.tag, this);
        break;
    case Launcher::SavedLists:
        reports::OpenSavedLists(this);
        break;
    case Launcher::PeriodLock:
        periodend::ShowPeriodLocks(this);
        break;
    case Launcher::YearClosing:
        periodend::RunYearEndWizard(this);
        break;
    case Launcher::Transfers:
        periodend::RunTransfers(this);
        break;
    case Launcher::ExchangeRateDifference:
        periodend::RunExchangeDifferences(this);
        break;
    case Launcher::EuConvert:
        periodend::ShowEuConvert(this);
        break;
    case Launcher::CompanyNoteFile:
    case Launcher::CommonNoteFile:
        OpenNoteFile(NotesFolderPath(entry.launcher == Launcher::CommonNoteFile), entry.argument, this);
        break;
    case Launcher::VoucherImport:
        service::RunVoucherImport(entry.tag, this);
        break;
    case Launcher::YearOpening:
        service::RunYearOpeningWizard(this);
        break;
    case Launcher::VatApportionment:
        periodend::RunVatApportionment(this);
        break;
    case Launcher::RetailAverageVat:
        periodend::RunRetailAverageVat(this);
        break;
    case Launcher::FinishedVatLists:
        periodend::ShowFinishedVatLists(entry.tag, this);
        break;
    case Launcher::ServiceDialog:
        ShowServiceDialog(entry.tag, this);
        RefreshStatusLine();
        break;
    case Launcher::CompanyData:
        EditCompanyData(this);
        RefreshStatusLine();
        break;
    case Launcher::Users:
        ShowUserAdministration(m_session, this);
        break;
    case Launcher::EnvironmentSetup:
        ShowEnvironmentSetup(this);
        break;
    case Launcher::PrinterSetup:
        ShowPrinterSetup(this);
        break;
    case Launcher::ExportOptions:
        ShowExportOptions(this);
        break;
    case Launcher::CompanyList:
        BTN_FirmChangerClick();
        break;
    case Launcher::Login:
        Login();
        RefreshStatusLine();
        break;
    case Launcher::MaintenanceUtility:
        StartMaintenanceUtility(entry.tag, this);
        RefreshStatusLine();
        break;
    case Launcher::ProgramInformation:
        ShowProgramInformation(this);
        break;
    case Launcher::ChangeLog:
        ShowChangeLogFromMenu();
        break;
    case Launcher::Documentation:
        ShowHelp(help::ContentsPage, this);
        break;
    case Launcher::ReadOnlyDocument:
        EditTextFile(DataRootPath() + entry.argument, false, this);
        break;
    case Launcher::ChartOfAccounts:
        ShowChartOfAccounts(this);
        break;
    case Launcher::Journals:
        ShowJournals(this);
        break;
    case Launcher::EconomicEvents:
        ShowEconomicEvents(this);
        break;
    case Launcher::CostBearers:
        ShowCostBearers(this);
        break;
    case Launcher::Currencies:
        ShowCurrencies(this, entry.argument);
        break;
    case Launcher::VatTypes:
        ShowVatTypes(this);
        break;
    case Launcher::Partners:
        ShowPartners(this);
        break;
    case Launcher::PartnerTypes:
        ShowPartnerTypes(this);
        break;
    case Launcher::Notes:
        ShowNotes(this);
        break;
    case Launcher::PaymentMethods:
        ShowPaymentMethods(this);
        break;
    case Launcher::CountryCodes:
        ShowCountries(this);
        break;
    case Launcher::PostalCodes:
        ShowPostalCodes(this);
        break;
    default:
        break;
    }
}

void TKeldorMain::BTN_FirmChangerClick()
{
    ShowCompanyList(this);
    RefreshStatusLine();
}

void TKeldorMain::ExternalButtonClick(QPushButton *button)
{
    using mainwindow::SiblingProgram;
    const SiblingProgram which = button == BTN_Ext_Penztar ? SiblingProgram::CashDesk
                               : button == BTN_Ext_Eszkoz  ? SiblingProgram::FixedAssets
                                                           : SiblingProgram::Invoicing;
    const mainwindow::ProgramLaunch launch =
        mainwindow::SiblingProgramLaunch(which, DataRootPath(), appContext().cashDeskIsModule);
    if (!QFileInfo(launch.program).isFile() || !QProcess::startDetached(launch.program, {}, launch.workingFolder))
        ShowMessageNo(9701, u'(' + launch.file + u')');
}

void TKeldorMain::QM_TestreszabClick()
{
    QM->Customize();
    mainwindow::StoreQuickMenuCaptions(SetupData(), QM->captions());
}

void TKeldorMain::ShowChangeLogFromMenu()
{
    ValtozasokPanel->setVisible(false);
    ShowChangeLog(this);
}

TDDEMessageView *TKeldorMain::macroLogView() const { return m_macroLogView; }

void TKeldorMain::logDdeMessage(const QString &line)
{
    if (!m_macroLogView) {
        // Made at the first event, shown once and then kept minimised in the work area.
        m_macroLogView = new TDDEMessageView;
        QMdiSubWindow *frame = MdiArea->addSubWindow(m_macroLogView);
        frame->show();
        frame->showMinimized();
    }
    m_macroLogView->appendLine(line);
}

bool TKeldorMain::showCashDeskImport()
{
    // Asked for by the cash-desk program: never a dialog here, the run's lines go to the
    // conversation log and to the company's import log.
    const service::TUnattendedImportSummary summary = service::RunCashDeskImportUnattended();
    if (summary.refused) {
        logDdeMessage(QStringLiteral("Pénztári bizonylatok átvétele: elutasítva (csak olvasható cég, vagy a felhasználó (%1) jogosultsága nem elég).")
                          .arg(CurrentUserName()));
        return false;
    }
    if (!summary.ran) {
        logDdeMessage(QStringLiteral("Pénztári bizonylatok átvétele: nincs nyitott cég vagy átadó állomány."));
        return true;
    }
    for (const service::TImportLogLine &line : summary.lines)
        logDdeMessage((line.key.isEmpty() ? QString() : line.key + QStringLiteral(": ")) + line.message);
    return true;
}

bool TKeldorMain::editVoucherByDocument(int year, const QString &journal, const QString &document)
{
    return EditVoucherByDocument(year, journal, document, this);
}

void TKeldorMain::bringWindowToFront(quint64 handle)
{
    logDdeMessage(QStringLiteral("Ablak előtérbe hozása: %1").arg(handle, 0, 16));
}

int RunMainWindow(TKeldorMain &window)
{
    window.show();
    const int loopStatus = QApplication::exec();
    return window.exitStatus() != 0 ? window.exitStatus() : loopStatus;
}
