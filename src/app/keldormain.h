#pragma once
// The main window: an MDI frame with the main menu, a button plate on the right (quick menu,
// company button, buttons of the sibling programs), a status line (user, version, company)
// and a what's-new panel. When first shown it logs the user in and opens the last company;
// every menu item runs a launcher. It also hosts the macro server of the cash-desk program
// and reports exceptions that escape an event handler.
#include "app/menutree.h"
#include "shell/macroserver.h"
#include "shell/users.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;
class TDGear;
class TEvAdatok;
struct TDevizaRecord;
class TNonVisualComponents;
class TQuickMenu;
class TDDEMessageView;

class TKeldorMain : public QMainWindow, private MacroActions {
    Q_OBJECT
public:
    struct Options {
        bool startupOnShow = true;     // run the login and the company open when first shown
        bool openFirstMenu = true;     // open the first menu when the start-up is done
        bool serveMacros = true;       // listen for the cash-desk program's macros
        QString macroServerName;       // where to listen; empty: the program's own name
    };
    explicit TKeldorMain(QWidget *parent = nullptr) : TKeldorMain(Options{}, parent) {}
    explicit TKeldorMain(const Options &options, QWidget *parent = nullptr);
    ~TKeldorMain() override;

    // The start-up of the first show: login, last company (or Dat001), cash-desk button,
    // what's-new panel, status line. False when the program has to end (the window is closed).
    bool runStartup();
    // The program's exit status as the start-up left it: 0, or NoCompanyExitStatus
    // (mainwindowlogic.h) when no company could be opened.
    int exitStatus() const { return m_exitStatus; }
    // The login of the start and of the menu item; true when a user is logged in.
    bool Login();
    void RefreshStatusLine();
    void HandleApplicationException(QObject *sender, const QString &message);

    // One handler per top menu: runs the launcher of `item` when it belongs to that menu.
    void KLM_BizonylatokClick(QAction *item);
    void KLM_KimutatasokClick(QAction *item);
    void KLM_CegTorzsAdatokClick(QAction *item);
    void KLM_ProgramTorzsAdatokClick(QAction *item);
    void KLM_TechnikaClick(QAction *item);
    void KLM_InformaciokClick(QAction *item);
    void KLM_SugoClick(QAction *item);

    // Opens the first menu of the menu bar (F10, and the start-up's last step).
    void OpenFirstMenu();

    void BTN_FirmChangerClick();
    void ExternalButtonClick(QPushButton *button);
    void QM_TestreszabClick();
    void ShowChangeLogFromMenu();

    // The menu item of that name (KLM_/KLS_...), or nullptr.
    QAction *menuItem(const QString &name) const { return m_items.value(name); }
    QMenu *topMenu(const QString &name) const;

    QMdiArea *MdiArea = nullptr;
    TQuickMenu *QM = nullptr;
    QAction *QM_Testreszab = nullptr;
    QScrollArea *BTNScroller = nullptr;
    QToolButton *BandScrollUp = nullptr;
    QToolButton *BandScrollDown = nullptr;
    QPushButton *BTN_FirmChanger = nullptr;
    QPushButton *BTN_Ext_Penztar = nullptr;
    QPushButton *BTN_Ext_Eszkoz = nullptr;
    QPushButton *BTN_Ext_Trennick = nullptr;
    QWidget *ValtozasokPanel = nullptr;
    QPushButton *BTN_Valtozasok = nullptr;
    // Status line panels: user, version, company.
    QLabel *StatusUser = nullptr;
    QLabel *StatusVersion = nullptr;
    QLabel *StatusCompany = nullptr;

    LoginSession &session() { return m_session; }
    // The log window of the macro conversation: an MDI child made at the first event and kept
    // minimised; nullptr before the first event.
    TDDEMessageView *macroLogView() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenu();
    QWidget *buildButtonPlate();
    QWidget *buildWhatsNewPanel();
    void dispatch(const QString &topMenu, QAction *item);
    void runLauncher(const MenuEntry &entry);
    void setupCashDeskButton();

    // MacroActions
    void logDdeMessage(const QString &line) override;
    bool showCashDeskImport() override;
    bool editVoucherByDocument(int year, const QString &journal, const QString &document) override;
    void bringWindowToFront(quint64 handle) override;

    Options m_options;
    LoginSession m_session;
    QHash<QString, QAction *> m_items;
    QHash<QString, QMenu *> m_menus;
    bool m_started = false;
    int m_exitStatus = 0;
    std::unique_ptr<TNonVisualComponents> m_ownModules;
    std::unique_ptr<TDGear> m_ownGear;
    std::unique_ptr<TEvAdatok> m_ownYearRules;
    std::function<bool(TDevizaRecord &, int)> m_previousRatePrompt;
    std::unique_ptr<MacroServer> m_macroServer;
    QPointer<TDDEMessageView> m_macroLogView;
};

// Shows the main window and runs the message loop until the program ends; the status is the
// loop's, or the window's own when its start-up ended the program (no company).
int RunMainWindow(TKeldorMain &window);
