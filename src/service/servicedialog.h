#pragma once
// The service dialog: the environment, reorganisation, the consistency checks with their
// automatic corrections, account-number and VAT-type replacement and data deletion, on the
// open company held in exclusive mode. The checks, replacements and the deletion decide in
// widget-free classes (checks.h, replacement.h, datadeletion.h); the dialog holds the
// interaction.
#include "service/checks.h"
#include "service/replacement.h"
#include "service/servicetextwindow.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableWidget;
class TDateEdit;
class TDGear;

class TExclusiveServiceDlg : public QDialog {
    Q_OBJECT
public:
    enum Page { Page_SysInfo, Page_ErrorCheck, Page_KontirszamCsere, Page_AFATipusCsere };

    // NoModal: never shown; callers run single checks through RunCheck.
    TExclusiveServiceDlg(TDGear &Gear, bool NoModal, bool StartOnChecks, QWidget *parent = nullptr);
    ~TExclusiveServiceDlg() override;

    // The result windows still open, handed from the dialog to its owner (the dialog keeps
    // them while it is open, above itself); the last of them, if any.
    QPointer<TSimpleTextChild> ReleaseResultWindows();
    // A result window shown in front of the others, with the keys.
    static void BringForward(TSimpleTextChild *Window);

    // Runs check Index (0..14) into Lines with the dialog's correction boxes.
    bool RunCheck(int Index, service::TCheckReport &Lines);

    // The actions of the button panel.
    void ReIndex();                 // F7
    void RunChecks();               // F9
    void DeleteData();              // F8
    void ReplaceAccountsAction();   // F6
    void ReplaceVatTypesAction();   // F5
    void RefreshSystemInfo();
    void SelectAll(bool Checked);

    void LoadAccountGrid();
    void LoadVatTypeGrid();

    QTabWidget *pages() const { return m_pages; }
    QListWidget *jobList() const { return m_jobs; }
    QCheckBox *correctionBox(int i) const { return m_auto[i]; }
    TSimpleTextChild *lastResultWindow() const { return m_lastResult; }
    QTableWidget *accountGrid() const { return m_accountGrid; }
    QTableWidget *vatGrid() const { return m_vatGrid; }
    QLineEdit *yearEdit() const { return m_year; }
    QLineEdit *journalEdit() const { return m_journal; }
    QLineEdit *accountEdit() const { return m_account; }
    QLineEdit *newAccountEdit() const { return m_newAccount; }
    QComboBox *scopeCombo() const { return m_scope; }
    QCheckBox *debitBox() const { return m_debit; }
    QCheckBox *creditBox() const { return m_credit; }
    TDateEdit *vatFromEdit() const { return m_vatFrom; }
    TDateEdit *vatToEdit() const { return m_vatTo; }
    QLineEdit *vatJournalEdit() const { return m_vatJournal; }
    QLineEdit *oldVatTypeEdit() const { return m_oldType; }
    QLineEdit *newVatTypeEdit() const { return m_newType; }

    // How the check runner asks for the rate check's parameters (the parameter dialog by
    // default; tests replace it). False: cancelled.
    std::function<bool(service::TRateCheckParams &)> AskRateParams;
    // How a check's voucher list is shown (the list window by default).
    std::function<void(const service::TVoucherList &)> ShowVoucherList;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildSysInfoPage();
    void buildCheckPage();
    void buildAccountPage();
    void buildVatPage();
    service::TCheckOptions options() const;
    TSimpleTextChild *newResultWindow(const QString &caption);
    void accountFieldLeft(QWidget *field);
    void vatFieldLeft(QWidget *field);
    static void fillGrid(QTableWidget *grid, const service::TReplaceGrid &data, const QList<QPair<QString, QString>> &shown);

    TDGear &m_gear;
    bool m_loading = true;
    bool m_startOnChecks = false;
    std::unique_ptr<service::TServiceChecks> m_checks;
    QTabWidget *m_pages = nullptr;
    QListWidget *m_jobs = nullptr;
    QCheckBox *m_auto[5] = {};
    QLabel *m_winName = nullptr, *m_winVer = nullptr, *m_user = nullptr;
    QLabel *m_phys = nullptr, *m_physFree = nullptr, *m_swap = nullptr, *m_swapFree = nullptr;
    QListWidget *m_plugins = nullptr;
    QLineEdit *m_year = nullptr, *m_journal = nullptr, *m_account = nullptr, *m_newAccount = nullptr;
    QLabel *m_journalName = nullptr;
    QComboBox *m_scope = nullptr;
    QCheckBox *m_debit = nullptr, *m_credit = nullptr;
    QTableWidget *m_accountGrid = nullptr;
    TDateEdit *m_vatFrom = nullptr, *m_vatTo = nullptr;
    QLineEdit *m_vatJournal = nullptr, *m_oldType = nullptr, *m_newType = nullptr;
    QLabel *m_vatJournalName = nullptr;
    QTableWidget *m_vatGrid = nullptr;
    service::TReplaceGrid m_accountRows, m_vatRows;
    service::TAccountFilter m_accountFilter;   // the filter the account grid was loaded with
    service::TVatTypeFilter m_vatFilter;
    QPointer<TSimpleTextChild> m_lastResult;
    QList<QPointer<TSimpleTextChild>> m_results;   // the result windows the dialog keeps
};

// The "Szerviz" (StartOnChecks false) and "Hibaszűrések" (true) launcher: full rights, then
// the company taken exclusively (three tries WaitMs apart, the progress window shown while it
// waits; message 9004 when another user keeps it, nothing after Esc), the dialog run modally,
// and the company opened again shared in every case.
void OpenServiceModule(bool StartOnChecks, QWidget *parent = nullptr, int WaitMs = 5000);
// The main window's launcher: Mode 0 the service functions, 1 the error checks.
void ShowServiceDialog(int Mode, QWidget *parent = nullptr);
