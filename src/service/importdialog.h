// The voucher import dialog: runs the import of its source's exchange file as soon as it is
// opened, shows the import log (the company's ImportLog.pdb) in a grid and stays open for
// further runs: F3 takes over the exchange rates of any exchange file, F4 runs the native XML
// import, F8 clears the log.
#pragma once
#include "service/importlog.h"
#include "service/importrun.h"

#include <QDialog>

#include <functional>

class QPushButton;
class QTableWidget;

namespace service {

class TImportDlg : public QDialog {
    Q_OBJECT
public:
    // The log of the open company is loaded at once; the run of the source starts with Start().
    TImportDlg(TImportSource source, bool takeOver, QWidget *parent = nullptr);

    // The run the dialog starts when it opens: the exchange file of the cash-desk, fixed-asset
    // and invoicing sources, the native XML run for the native source, nothing for any XML.
    void Start();
    // F3: the run over the source's exchange file (or a file the user picks when it is
    // missing). After the first run the source is "any XML".
    void AC_ImportExecute();
    // F4: the native XML run.
    void AC_NativeImportExecute();
    // F8: empties the log (full rights needed).
    void AC_LogClearExecute();
    // A line of the log, shown in the grid (an empty key becomes the time, an empty date today).
    void AddLogLine(const QString &message, const QString &key = QString(), const QString &date = QString());

    TImportSource source() const { return m_source; }
    bool takeOver() const { return m_takeOver; }
    const TImportLog &log() const { return m_log; }
    TImportLog &log() { return m_log; }
    // What the last F3 run did, the file it read and where that file went.
    const TImportRun &lastRun() const { return m_lastRun; }
    const QString &lastPath() const { return m_lastPath; }
    const QString &archivedTo() const { return m_archivedTo; }
    // Adds the lines logged since the last write to ImportLog.pdb after what the file holds
    // now, and shows the file's lines (message 9007 when it cannot).
    void SaveLog();
    // Shows the log's lines in the grid.
    void RefreshGrid();

    QTableWidget *ResultsGrid;
    QPushButton *BTN_Import, *BTN_NativeImport, *BTN_LogClear, *BTN_LogExport, *BTN_LogPrint, *BTN_Exit;

private:
    // The exchange file: the source's default path, or one the user picks; empty when cancelled.
    QString findFile(bool *chosen);
    // With two or more cash vouchers taken over, they are listed for editing.
    void offerEditList(const QStringList &keys);
    QString logFileName() const;

    TImportSource m_source;
    bool m_takeOver;
    bool m_running = false;
    TImportLog m_log;
    qsizetype m_saved = 0;   // m_log's lines up to here are in the file
    TImportRun m_lastRun;
    QString m_lastPath;
    QString m_archivedTo;
};

// The native XML run of the dialog (the take-over flag read from it); without one F4 runs the
// native import of the import folder's exchange file (RunNativeImportInDialog).
using TNativeImportRunner = std::function<void(TImportDlg &dialog)>;
void SetNativeImportRunner(TNativeImportRunner runner);
// The settings dialog of the list export that F11 opens; filled by the program.
void SetImportLogExportAction(std::function<void(QWidget *parent)> action);

// The menu's "Bizonylat átvétel" items: menu kind 1 cash desk, 2 fixed assets, 3 invoicing,
// anything else any XML. Opens the dialog, runs its source and shows the log until Esc.
void RunVoucherImport(int menuKind, QWidget *parent = nullptr);

} // namespace service
