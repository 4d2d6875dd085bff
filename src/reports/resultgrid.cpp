#include "reports/resultgrid.h"

#include "reports/gridfill.h"
#include "reports/listengine.h"
#include "reports/listexport.h"
#include "reports/listexportdialog.h"
#include "reports/listkinds.h"
#include "reports/listlauncher.h"
#include "reports/listparameters.h"
#include "reports/printtargetdlg.h"
#include "data/dgear.h"
#include "masterdata/registerlogic.h"
#include "platform/interaction.h"
#include "shell/appcontext.h"
#include "shell/messages.h"
#include "shell/progress.h"
#include "shell/settings.h"
#include "shell/ui/formhelpers.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

namespace reports {

namespace {

class TGridModel : public QAbstractTableModel {
public:
    TGridModel(const TListaFM &form, QObject *parent) : QAbstractTableModel(parent), m_form(form) {}
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : m_form.ShownRows();
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_form.Columns().size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid()) return {};
        if (role == Qt::DisplayRole) return m_form.CellText(index.row(), index.column());
        if (role == Qt::TextAlignmentRole) return alignment(index.column());
        return {};
    }
    // Rows [shown, total) of the form's rows join the grid.
    void publish(int &shown, int total)
    {
        beginInsertRows({}, shown, total - 1);
        shown = total;
        endInsertRows();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= m_form.Columns().size()) return {};
        if (role == Qt::DisplayRole) return m_form.Columns()[section].caption;
        if (role == Qt::TextAlignmentRole) return alignment(section);
        return {};
    }

private:
    QVariant alignment(int column) const
    {
        switch (m_form.Columns()[column].align) {
        case TGridAlign::Right: return int(Qt::AlignRight | Qt::AlignVCenter);
        case TGridAlign::Centre: return int(Qt::AlignCenter);
        case TGridAlign::Own: break;
        }
        // Number formats stand to the right as numbers do.
        return m_form.Columns()[column].format != TGridFormat::None ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                                    : int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    const TListaFM &m_form;
};

} // namespace

TListaFM::TListaFM(TListaData &data, TGridRows rows, QWidget *parent) : TListaFM(data, std::move(rows), nullptr, parent) {}

TListaFM::TListaFM(TListaData &data, TGridRows firstRows, std::unique_ptr<TGridFill> fill, QWidget *parent)
    : QDialog(parent), m_data(data), m_rows(std::move(firstRows)), m_shown(int(m_rows.rows.size())), m_fill(std::move(fill))
{
    if (m_fill && m_fill->AtEnd()) m_fill.reset();
    setObjectName(QStringLiteral("ListaFM"));
    setWindowTitle(ListCaption(data.ListKind, data.CompanyName));
    setSizeGripEnabled(true);
    m_columns = GridColumnsFor(data.ListKind, m_rows.fields);
    m_searchText = data.SearchText;

    ListaGrid = new QTableView(this);
    ListaGrid->setObjectName(QStringLiteral("ListaGrid"));
    m_model = new TGridModel(*this, this);
    ListaGrid->setModel(m_model);
    ListaGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListaGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    ListaGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListaGrid->verticalHeader()->setDefaultSectionSize(ListaGrid->fontMetrics().height() + 6);
    ListaGrid->verticalHeader()->setVisible(false);
    ListaGrid->setTabKeyNavigation(false);
    const int zero = ListaGrid->fontMetrics().horizontalAdvance(u'0');
    // The header draws its titles bold while a row is selected: measure them bold, or the
    // longer titles are cut off as soon as the grid has a current row.
    QFont titleFont = ListaGrid->horizontalHeader()->font();
    titleFont.setBold(true);
    const QFontMetrics titleMetrics(titleFont);
    for (int c = 0; c < m_columns.size(); ++c) {
        ListaGrid->setColumnHidden(c, !m_columns[c].visible);
        const int title = titleMetrics.horizontalAdvance(m_columns[c].caption) + 16;
        ListaGrid->setColumnWidth(c, qMax(m_columns[c].width * zero + 8, qMin(title, 40 * zero)));
    }

    BTN_Exit = KeyButton(this, QStringLiteral("Kilépés [Esc]"), "BTN_Exit");
    BTN_Print = KeyButton(this, QStringLiteral("Nyomtatás [F2]"), "BTN_Print");
    BTN_Export = KeyButton(this, QStringLiteral("Export [F11]"), "BTN_Export");
    BTN_Search = KeyButton(this, QStringLiteral("Keresés  [F12]"), "BTN_Search");
    FillLabel = new QLabel(this);
    FillLabel->setObjectName(QStringLiteral("FillLabel"));
    auto *plate = new QHBoxLayout;
    plate->addWidget(BTN_Exit);
    plate->addWidget(FillLabel);
    plate->addStretch();
    plate->addWidget(BTN_Search);
    plate->addWidget(BTN_Export);
    plate->addWidget(BTN_Print);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ListaGrid, 1);
    layout->addLayout(plate);
    BindFormKey(this, QKeySequence(Qt::Key_Escape), BTN_Exit, [this] { reject(); });
    BindFormKey(this, QKeySequence(Qt::Key_F2), BTN_Print, [this] { Print(); });
    BindFormKey(this, QKeySequence(Qt::Key_F11), BTN_Export, [this] { Export(); });
    BindFormKey(this, QKeySequence(Qt::Key_F12), BTN_Search, [this] { Search(); });

    OnPrintList = [this](TListaData &d, bool preview) { PrintPreparedList(d, preview, this); };

    // The grid opens on the kind's own column.
    int start = 0;
    const QString initial = InitialGridColumn(data);
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].visible && (initial.isEmpty() || m_columns[c].field.compare(initial, Qt::CaseInsensitive) == 0)) {
            start = c;
            break;
        }
    if (!m_rows.rows.isEmpty()) ListaGrid->setCurrentIndex(m_model->index(0, start));

    // The rest of the rows: a part at a time whenever the event loop is free, so a key pressed
    // meanwhile is handled within a part's time.
    m_fillTimer = new QTimer(this);
    m_fillTimer->setInterval(0);
    connect(m_fillTimer, &QTimer::timeout, this, [this] { fillSlice(); });
    afterRead(true);

    int width = 0;
    for (int c = 0; c < m_columns.size(); ++c)
        if (!ListaGrid->isColumnHidden(c)) width += ListaGrid->columnWidth(c);
    width += 40;
    // The VAT types' form is sized by its column widths in characters, but never narrower than
    // the columns its titles need, so the last column is not cut off.
    if (data.ListKind == KindVatTypes) width = qMax(width, GridFormWidth(m_columns, zero));
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                          : QRect(0, 0, 1280, 800);
    setMinimumSize(464, 225);
    resize(qBound(464, width, screen.width() - 40), qMin(screen.height() - 80, 560));
    CenterOnScreen(this);
    ListaGrid->setFocus();
}

TListaFM::~TListaFM() = default;

int TListaFM::FirstScreenRows()
{
    // The grid's rows are its font's height and 6 more; a maximised grid is nearly as tall as
    // the screen.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int height = screen ? screen->availableGeometry().height() : 1024;
    return height / (QFontMetrics(QApplication::font("QTableView")).height() + 6) + 1;
}

void TListaFM::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_firstShown) return;
    m_firstShown = true;
    // Once the window's own events of its showing have run: the first screen is drawn, then
    // the reading goes on.
    QTimer::singleShot(0, this, [this] { firstScreenShown(); });
}

void TListaFM::firstScreenShown()
{
    if (!isVisible()) return;
    ListaGrid->viewport()->repaint();
    if (OnFirstScreen) OnFirstScreen(*this);
    m_fillStarted = true;
    if (m_fill && isVisible()) m_fillTimer->start();
}

bool TListaFM::event(QEvent *event)
{
    // Back from a window that stood over the grid: the reading goes on.
    if (event->type() == QEvent::WindowActivate && m_fill && m_fillStarted && !m_fillTimer->isActive()) m_fillTimer->start();
    return QDialog::event(event);
}

void TListaFM::fillSlice()
{
    if (!m_fill) {
        m_fillTimer->stop();
        return;
    }
    // Another window stands over the grid (a message): the reading waits for the grid, and no
    // statement is stepped while that window's work may be within one.
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != this) {
        m_fillTimer->stop();
        return;
    }
    // A part takes about a frame's time: the keys pressed meanwhile wait no longer.
    afterRead(m_fill->ReadFor(m_rows, 15));
}

bool TListaFM::afterRead(bool ok)
{
    if (m_shown < m_rows.rows.size()) {
        static_cast<TGridModel *>(m_model)->publish(m_shown, int(m_rows.rows.size()));
    }
    if (!m_fill) {
        FillLabel->hide();
        return true;
    }
    if (!ok && !m_fill->Stopped()) {
        const QString error = m_fill->Error();
        m_fillTimer->stop();
        m_fill.reset();
        FillLabel->hide();
        ShowError(error, QStringLiteral("Listák"));
        reject();
        return false;
    }
    if (m_fill->AtEnd()) {
        m_fillTimer->stop();
        m_fill.reset();
        FillLabel->hide();
        emit fillFinished();
        return true;
    }
    // The count goes on growing: it is no total yet.
    FillLabel->setText(QStringLiteral("Beolvasás folyamatban: %1 sor...").arg(m_shown));
    return false;
}

bool TListaFM::FillWhole()
{
    if (!m_fill) return true;
    m_fillTimer->stop();
    ShowWaitWindow(true, WaitKeys::EscStops);
    const bool ok = m_fill->ReadUntil(m_rows, std::numeric_limits<int>::max(), [] { return WaitWindowCancelled(); });
    ShowWaitWindow(false);
    if (afterRead(ok)) return true;
    // Stopped: the grid stays as it was, and its reading goes on behind it.
    if (m_fill && isVisible()) m_fillTimer->start();
    return false;
}

void TListaFM::done(int result)
{
    // Leaving the grid ends its reading: the statement is let go at once.
    if (m_fillTimer) m_fillTimer->stop();
    m_fill.reset();
    QDialog::done(result);
}

QString TListaFM::CellText(int row, int column) const
{
    if (row < 0 || row >= m_rows.rows.size() || column < 0 || column >= m_columns.size()) return {};
    return GridCellText(m_columns[column], m_rows.rows[row].value(m_rows.fieldIndex(m_columns[column].field)),
                        GridRowContext(GridContextOf(m_data), m_rows, row));
}

void TListaFM::Search()
{
    if (!FillWhole()) return;
    if (!m_rows.rows.isEmpty()) {
        QString text = m_searchText;
        if (ShowInputQuery(text, QStringLiteral("Szöveg"), QStringLiteral("Adja meg a keresett szövegrészt : "))) {
            m_searchText = reg::SearchUpper(text);
            m_data.SearchText = m_searchText;
            const int column = qMax(0, ListaGrid->currentIndex().column());
            const int row = reg::SearchWalk(ListaGrid->currentIndex().row(), int(m_rows.rows.size()),
                                            [this, column](int r) { return CellText(r, column); }, m_searchText);
            ListaGrid->setCurrentIndex(m_model->index(row, column));
        }
    }
    ListaGrid->setFocus();
}

void TListaFM::Print()
{
    if (!FillWhole()) return;
    bool preview = true;
    if (GridMayPrint(m_data.ListKind, m_rows) && AskPrintTarget(preview, this) && OnPrintList) OnPrintList(m_data, preview);
    ListaGrid->setFocus();
}

void TListaFM::Export()
{
    // Through the export dialog, as every list: the user's settings (type, separator, case,
    // XML names) and the file chosen there. The text types write the rows the grid holds (the
    // lines of its events, vouchers or bank statements read with them); the cash lists'
    // workbook is laid out as the list.
    if (!FillWhole()) return;
    if (GridMayExport(m_data.ListKind, m_rows)) {
        RunListExport(m_data, this, nullptr,
                      [this](const TExportOptions &options, const QString &file, QString *error,
                             const std::function<bool()> &cancelled) {
                          return ExportGridList(m_data, m_rows, m_columns, appContext().dgear->database(), options, file,
                                                error, cancelled);
                      });
    }
    ListaGrid->setFocus();
}

void ShowListGrid(TListaData &data, QWidget *parent, const std::function<void(TListaFM &)> &firstScreen)
{
    if (!ListCompanyOpen()) return;
    TListQueries sql;
    QString error;
    if (!BuildKindQueries(data, sql, error)) {
        ShowError(error, QStringLiteral("Listák"));
        return;
    }
    auto fill = std::make_unique<TGridFill>(appContext().dgear->database(), sql.Main);
    TGridRows rows;
    {
        // A sorted result of a large year works seconds before its first row; the user is told
        // why nothing happens, and Esc stops the reading (asked at every row and within the
        // sorting): the grid is not opened then, and the user is back where the list was asked
        // for. The rest of the rows come in behind the open grid.
        ShowWaitWindow(true, WaitKeys::EscStops);
        const bool ok = fill->ReadUntil(rows, TListaFM::FirstScreenRows(), [] { return WaitWindowCancelled(); });
        ShowWaitWindow(false);
        if (fill->Stopped()) return;
        if (!ok) {
            ShowError(fill->Error(), QStringLiteral("Listák"));
            return;
        }
    }
    TListaFM form(data, std::move(rows), std::move(fill), parent);
    form.OnFirstScreen = firstScreen;
    form.exec();
}

} // namespace reports
