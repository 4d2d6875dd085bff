#pragma once
// The maintenance utility's window: a keyboard-driven wizard whose pages are shown one at a
// time. PgDn carries out the page's step (validates, runs the task, moves on, stays or
// closes), Esc closes the window, which starts the product again.
#include "maintenance/startup.h"
#include "maintenance/wizardlogic.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TBiDirKeys;
class TCegListaFrame;
class TDataBackup;
class TProgramBackup;

class TMainForm : public QDialog {
    Q_OBJECT
public:
    // The pages, by their index.
    enum PageIndex {
        FocimTS = 0, MentTS = 1, VisszatoltTS = 2, UjverzioTS = 3, ProgramMentesTS = 4,
        ProgramVisszatoltesTS = 5, CegvaltasTS = 6, FileSelectTS = 7, MentesCelTS = 8,
        VisszatoltesForrasTS = 9, FrissitesInfoTS = 10
    };

    // `start` is what the start-up decided (ok); `tempFolder` the utility's private folder.
    TMainForm(const TUtilityStart &start, const QString &tempFolder, QWidget *parent = nullptr);
    ~TMainForm() override;

    int currentPage() const;
    // The PgDn step of the current page.
    void TovabbActionExecute();
    // F9: the restore file choice into the file name field.
    void TallozActionExecute();

    // The operation as the wizard ended it ("1" to "6"), which decides what is started again.
    QString OperationText;
    // Whether the window has closed (and the product was started again).
    bool closed() const { return m_closing; }
    // Starts the product when the window closes; tests record the call instead.
    std::function<void(const QString &program)> startProgram;
    // Where the machine-local settings file lies (the company switch writes it).
    QString machineFolder;

    TUpdateFlow &updateFlow() { return *m_update; }
    TCegListaFrame *backupList() const { return m_backupList; }
    TCegListaFrame *restoreList() const { return m_restoreList; }
    TCegListaFrame *switchList() const { return m_switchList; }
    QLineEdit *fileNameEdit() const { return m_fileName; }

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    QWidget *makePage(int index, const QString &text);
    void showPage(int index);
    QString chooseBackupFile(bool save, const QString &startFolder, const QString &fileName, bool floppy);
    QString backupStartFolder(int choice) const;
    void stepBackupList();
    void stepBackupTarget();
    void stepRestoreSource();
    void stepRestore();
    void stepUpdateSource();
    void stepUpdateInfo();
    void stepProgramBackup();
    void stepProgramFile();
    void stepProgramRestore();
    void stepCompanySwitch();
    void finish(const QString &operationText);
    // Closing: the product is started again (once).
    void runCloseSteps();

    TUtilityStart m_start;
    QString m_tempFolder;
    std::unique_ptr<TUpdateFlow> m_update;
    std::unique_ptr<TDataBackup> m_dataBackup;
    std::unique_ptr<TProgramBackup> m_programBackup;
    bool m_listTaken = false;
    bool m_closing = false;
    QString m_saveFileName;       // the name the save dialog offers
    QString m_restoreFile;        // the backup chosen on the restore source page

    QStackedWidget *m_pages = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_exit = nullptr;
    TBiDirKeys *m_keys = nullptr;
    // Backup.
    QRadioButton *m_single = nullptr;
    QRadioButton *m_multi = nullptr;
    TCegListaFrame *m_backupList = nullptr;
    QList<QRadioButton *> m_target;          // primary, secondary, floppy, path
    // Restore.
    QList<QRadioButton *> m_restoreSource;   // primary, secondary, floppy, path
    QLabel *m_restoreTime = nullptr;
    QLabel *m_restoreKind = nullptr;
    QLabel *m_restoreCount = nullptr;
    TCegListaFrame *m_restoreList = nullptr;
    // Update.
    QLabel *m_updateHeading = nullptr;
    QList<QRadioButton *> m_updateSource;    // floppy, file, CD, Internet
    QLabel *m_infoText = nullptr;
    QLabel *m_infoName = nullptr;
    QLabel *m_infoVersion = nullptr;
    QLabel *m_infoDate = nullptr;
    QLabel *m_infoTime = nullptr;
    QLabel *m_infoExtraCaption = nullptr;
    QLabel *m_infoExtra = nullptr;
    // Program backup and restore.
    QLineEdit *m_fileName = nullptr;
    QLabel *m_programTime = nullptr;
    QLabel *m_programVersion = nullptr;
    // Company switch.
    TCegListaFrame *m_switchList = nullptr;
};

// Runs the utility for `start`: the automatic backup without a window, or the wizard.
int RunMaintenanceWizard(const TUtilityStart &start, const QString &tempFolder);
