#include "service/importdialog.h"

#include "data/dgear.h"
#include "data/writeoperation.h"
#include "platform/interaction.h"
#include "platform/userfile.h"
#include "reports/selectionframe.h"
#include "service/yearopeningwizard.h"
#include "shell/appcontext.h"
#include "shell/messages.h"
#include "shell/progress.h"
#include "shell/rights.h"
#include "shell/settings.h"
#include "shell/ui/formhelpers.h"
#include "vouchers/entrydialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace service {

namespace {

TNativeImportRunner &nativeRunner()
{
    static TNativeImportRunner runner;
    return runner;
}

std::function<void(QWidget *)> &exportAction()
{
    static std::function<void(QWidget *)> action;
    return action;
}

} // namespace

void SetNativeImportRunner(TNativeImportRunner runner) { nativeRunner() = std::move(runner); }
void SetImportLogExportAction(std::function<void(QWidget *)> action) { exportAction() = std::move(action); }

TImportDlg::TImportDlg(TImportSource source, bool takeOver, QWidget *parent)
    : QDialog(parent), m_source(source), m_takeOver(takeOver)
{
    setObjectName(QStringLiteral("ImportDlg"));
    setWindowTitle(QStringLiteral("  [  Bizonylatok átvétele külső forrásból  ]  "));
    auto *layout = new QVBoxLayout(this);
    ResultsGrid = new QTableWidget(0, 3, this);
    ResultsGrid->setObjectName(QStringLiteral("ResultsGrid"));
    ResultsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ResultsGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ResultsGrid->verticalHeader()->hide();
    // The title row stays blank: the columns hold different things per importer (a key or the
    // time, a date or today), so row numbers or names would only mislead.
    ResultsGrid->setHorizontalHeaderLabels({QString(), QString(), QString()});
    ResultsGrid->setColumnWidth(0, 80);
    ResultsGrid->setColumnWidth(1, 80);
    ResultsGrid->setColumnWidth(2, 351);
    ResultsGrid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(ResultsGrid);

    auto *buttons = new QHBoxLayout;
    BTN_Import = KeyButton(this, QStringLiteral("Átvétel  [F3]"), "BTN_Import");
    BTN_NativeImport = KeyButton(this, QStringLiteral("Natív XML  [F4]"), "BTN_NativeImport");
    buttons->addWidget(BTN_Import);
    buttons->addWidget(BTN_NativeImport);
    auto *logBox = new QGroupBox(QStringLiteral("-=[  Eseménynapló  ]=-"), this);
    auto *logButtons = new QHBoxLayout(logBox);
    BTN_LogClear = KeyButton(logBox, QStringLiteral("Törlés  [F8]"), "BTN_LogClear");
    BTN_LogExport = KeyButton(logBox, QStringLiteral("Export  [F11]"), "BTN_LogExport");
    BTN_LogPrint = KeyButton(logBox, QStringLiteral("Nyomtatás  [F2]"), "BTN_LogPrint");
    logButtons->addWidget(BTN_LogClear);
    logButtons->addWidget(BTN_LogExport);
    logButtons->addWidget(BTN_LogPrint);
    buttons->addWidget(logBox);
    BTN_Exit = KeyButton(this, QStringLiteral("Kilépés  [Esc]"), "BTN_Exit");
    buttons->addWidget(BTN_Exit);
    layout->addLayout(buttons);
    resize(560, 380);

    BindFormKey(this, QKeySequence(Qt::Key_F3), BTN_Import, [this] { AC_ImportExecute(); });
    BindFormKey(this, QKeySequence(Qt::Key_F4), BTN_NativeImport, [this] { AC_NativeImportExecute(); });
    BindFormKey(this, QKeySequence(Qt::Key_F8), BTN_LogClear, [this] { AC_LogClearExecute(); });
    BindFormKey(this, QKeySequence(Qt::Key_F11), BTN_LogExport, [this] {
        if (exportAction()) exportAction()(this);
    });
    // The log is not printed: the button is there as on every log panel.
    BindFormKey(this, QKeySequence(Qt::Key_F2), BTN_LogPrint, [] {});
    BindFormKey(this, QKeySequence(Qt::Key_Escape), BTN_Exit, [this] {
        if (!m_running) reject();
    });

    QString error;
    if (!LoadImportLog(logFileName(), m_log.lines, &error)) ShowMessageNo(9007, u'(' + logFileName() + u')');
    // The empty line of a cleared log is no line to show or to write again.
    m_log.lines.removeIf(IsEmptyLogLine);
    m_saved = m_log.lines.size();
    RefreshGrid();
}

QString TImportDlg::logFileName() const
{
    TDGear *gear = DGear();
    return ImportLogFileName(gear ? gear->CompanyPath() : DataRootPath());
}

void TImportDlg::Start()
{
    switch (m_source) {
    case TImportSource::CashDesk:
    case TImportSource::FixedAssets:
    case TImportSource::Invoicing: AC_ImportExecute(); break;
    case TImportSource::NativeXml: AC_NativeImportExecute(); break;
    case TImportSource::AnyXml: break;
    }
}

void TImportDlg::AddLogLine(const QString &message, const QString &key, const QString &date)
{
    m_log.AddLogLine(message, key, date);
    RefreshGrid();
}

void TImportDlg::RefreshGrid()
{
    // A cleared log keeps one empty line; it is not shown as a row.
    QVector<TImportLogLine> shown;
    for (const TImportLogLine &l : std::as_const(m_log.lines))
        if (!IsEmptyLogLine(l)) shown << l;
    ResultsGrid->setRowCount(int(shown.size()));
    for (int r = 0; r < shown.size(); ++r) {
        ResultsGrid->setItem(r, 0, new QTableWidgetItem(shown[r].key));
        ResultsGrid->setItem(r, 1, new QTableWidgetItem(shown[r].date));
        ResultsGrid->setItem(r, 2, new QTableWidgetItem(shown[r].message));
    }
    if (!shown.isEmpty()) ResultsGrid->setCurrentCell(int(shown.size()) - 1, 0);
}

void TImportDlg::SaveLog()
{
    // Only this dialog's new lines are added: the file may have gained lines of an unattended
    // run since the dialog loaded it, and those stay. The grid then shows the file as it is.
    QString error;
    QVector<TImportLogLine> merged;
    if (!AppendImportLog(logFileName(), TDataChange::ImportFile, m_log.lines.mid(m_saved), &merged, &error)) {
        ShowMessageNo(9007, u'(' + logFileName() + u')');
        return;
    }
    m_log.lines = merged;
    m_saved = m_log.lines.size();
    RefreshGrid();
}

QString TImportDlg::findFile(bool *chosen)
{
    *chosen = false;
    const int missing = MissingFolderMessage(m_source);
    if (missing != 0 && !QFileInfo(ImportFolder(m_source, SetupData())).isDir()) ShowMessageNo(missing);
    const QString path = ExchangeFilePath(m_source, SetupData());
    // Whatever stands at the exchange file's name is the file to read: a link, a pipe or a
    // folder there is refused by name by the run, not passed over for the file chooser.
    if (mv::entryKind(path) != mv::EntryKind::Missing) return path;
    mv::FileRequest request;
    request.kind = mv::FileRequest::Open;
    request.caption = QStringLiteral("-=[  Válassza ki az átvenni kívánt adatállományt!  ]=-");
    request.directory = ImportFolder(TImportSource::AnyXml, SetupData());
    request.filter = QStringLiteral("XML állományok (*.xml);;Szöveges állományok (*.txt);;Minden állomány (*)");
    for (;;) {
        const QString picked = mv::interaction().chooseFile(request);
        if (picked.isEmpty()) return QString();
        // A picked link or pipe is refused by name by the run (a link is not followed).
        if (mv::entryKind(picked) != mv::EntryKind::Missing) {
            *chosen = true;
            return picked;
        }
        ShowMessageNo(9006, u'(' + picked + u')');
    }
}

void TImportDlg::AC_ImportExecute()
{
    if (m_running) return;
    // A company open read-only is refused before the file is looked for: no run, no log line.
    if (RefuseReadOnlyCompany()) return;
    m_running = true;
    m_lastRun = TImportRun();
    m_lastPath.clear();
    m_archivedTo.clear();
    QStringList editList;
    // Asked before the file choice too, so a refused user is not asked for a file.
    if (CheckChangeRights(TDataChange::ImportFile)) {
        bool chosen = false;
        const QString path = findFile(&chosen);
        if (!path.isEmpty()) {
            m_lastPath = path;
            // The record runs show their progress (Esc stops them); the others the wait window.
            TImportOptions options;
            options.showProgress = true;
            const bool records = m_source == TImportSource::CashDesk || m_source == TImportSource::Invoicing;
            if (!records) ShowWaitWindow(true);
            m_lastRun = ImportExchangeFile(m_source, path, m_log, options);
            if (!records) ShowWaitWindow(false);
            AddRunCountLines(m_log, m_lastRun, path);
            // A sibling program's file leaves its exchange folder only when every record came over.
            const bool sibling = m_source == TImportSource::CashDesk || m_source == TImportSource::FixedAssets
                                 || m_source == TImportSource::Invoicing;
            if (sibling && m_lastRun.clean()) {
                QString why;
                m_archivedTo = ArchiveExchangeFile(path, &why, &m_lastRun.file);
                if (m_archivedTo.isEmpty()) m_log.AddLogLine(why);
            } else if (sibling && m_lastRun.read && m_lastRun.found > 0 && !m_lastRun.cancelled) {
                m_log.AddLogLine(QStringLiteral("Az adatcsere-állomány a helyén maradt, mert nem minden tétele került át."));
            }
            if (m_source == TImportSource::CashDesk) editList = m_lastRun.importedVouchers;
            RefreshGrid();
        }
    }
    SaveLog();
    m_source = TImportSource::AnyXml;
    m_running = false;
    offerEditList(editList);
    if (isVisible()) ResultsGrid->setFocus();
}

void TImportDlg::offerEditList(const QStringList &keys)
{
    if (keys.size() < 2) return;
    reports::TTetelSelectFM list(this);
    list.setWindowTitle(QStringLiteral("Importált bizonylatok (módosítás szükséges)"));
    list.TetelekListBox->addItems(keys);
    list.OnListDoubleClick = [&list, this] {
        const QListWidgetItem *item = list.TetelekListBox->currentItem();
        if (!item) return;
        const QStringList parts = item->text().trimmed().split(u'|');
        const int year = parts.value(0).toInt();
        const QString journal = parts.value(1).trimmed(), number = parts.value(2).trimmed();
        if (year <= 0 || journal.isEmpty() || number.isEmpty()) return;
        EditVoucherByKey(year, journal, number, this);
    };
    list.exec();
}

void TImportDlg::AC_NativeImportExecute()
{
    if (m_running) return;
    // The rights and the read-only opening before the file is looked for: a refused user is not
    // asked for a file.
    if (RefuseCompanyChange(TDataChange::ImportFile)) return;
    m_running = true;
    // The year-opening guide may put its own run here; otherwise the native import's own.
    if (nativeRunner()) nativeRunner()(*this);
    else RunNativeImportInDialog(*this);
    RefreshGrid();
    m_source = TImportSource::AnyXml;
    m_running = false;
    if (isVisible()) ResultsGrid->setFocus();
}

void TImportDlg::AC_LogClearExecute()
{
    // Clearing is the one write that replaces the file: it then holds one empty record. The save
    // asks the change itself; refused, the log stays as it is, in the file and on the grid.
    TImportLog cleared;
    cleared.ClearLog();
    QString error;
    TChangeRefusal refusal;
    if (!SaveImportLog(logFileName(), TDataChange::ClearImportLog, cleared.lines, &error, &refusal)) {
        if (refusal.refused()) {
            ShowMessageNo(refusal.message, refusal.detail);
            return;
        }
        ShowMessageNo(9007, u'(' + logFileName() + u')');
    }
    m_log.lines.clear();
    m_saved = 0;
    RefreshGrid();
    if (isVisible()) ResultsGrid->setFocus();
}

void RunVoucherImport(int menuKind, QWidget *parent)
{
    TImportDlg dialog(ImportSourceOfMenu(menuKind), false, parent);
    CenterOnScreen(&dialog);
    // The run begins once the form runs modally: its messages stand over the form, and after
    // each the focus comes back to it (Esc closes it), rather than to the window behind.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.Start(); });
    dialog.exec();
}

} // namespace service
