/*
 * Copies a dataset's rows into memory for a grid with marks, and runs a dialog that picks one line
 * of text. The frame owns the fields, rows and mark map; the table model asks CellText() for each
 * cell, so a change shows once reset() or repaint() is called on the model. A host calls
 * SetDataSet() first, then PrepareSelection() for an empty mark map and AttachMarkColumn() to make
 * the marks visible. The dialog sends Enter, its select button and a double click through
 * OnListDoubleClick, while Space goes straight to ChooseCurrent().
 */
#include "reports/selectionframe.h"

#include "data/storage/dataset.h"
#include "shell/ui/formhelpers.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextOption>
#include <QVBoxLayout>

namespace reports {

namespace {

// Holds references to the frame and its field list, not copies, so it sees what readRows() fills
// in without being handed anything. The grid must be told with reset() when the number of rows or
// columns changes.
class TSelectModel : public QAbstractTableModel {
public:
    TSelectModel(const TTetelekSelectFrame &frame, const QStringList &fields, QObject *parent)
        : QAbstractTableModel(parent), m_frame(frame), m_fields(fields)
    {
    }
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    // Announces changed texts without losing the current cell, as a reset would. With no rows the
    // bottom corner would be row -1, hence the test.
    void repaint()
    {
        if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_frame.RowCount(); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_fields.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        return m_frame.CellText(index.row(), index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= m_fields.size()) return {};
        return m_fields[section];
    }

private:
    const TTetelekSelectFrame &m_frame;
    const QStringList &m_fields;
};

// Lines with tab characters drawn at the dialog's tab stops.
class TTabbedLineDelegate : public QStyledItemDelegate {
public:
    // The cast is needed because a QObject parent cannot be const; the form becomes the owner, as
    // setItemDelegate() takes no ownership.
    TTabbedLineDelegate(const TTetelSelectFM &form) : QStyledItemDelegate(const_cast<TTetelSelectFM *>(&form)), m_form(form) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        // With the text emptied, the base class paints just the background, the selection and the
        // focus; the line is then drawn once, on top, with its tabs expanded.
        opt.text.clear();
        QStyledItemDelegate::paint(painter, opt, index);
        QTextOption to(Qt::AlignLeft | Qt::AlignVCenter);
        // A horizontal dialog unit is a quarter of the average character width.
        const qreal charWidth = qMax(1, opt.fontMetrics.averageCharWidth());
        // With an average character width of 6 pixels a tab width of 40 gives 40 * 6 / 4 = 60
        // pixels; a tab width of 0 puts the stops 8 characters apart, at 48 pixels.
        to.setTabStopDistance(m_form.TabWidth() > 0 ? m_form.TabWidth() * charWidth / 4.0 : 8 * charWidth);
        painter->save();
        painter->setPen(opt.state & QStyle::State_Selected ? opt.palette.highlightedText().color() : opt.palette.text().color());
        painter->drawText(QRectF(opt.rect.adjusted(3, 0, -3, 0)), text, to);
        painter->restore();
    }

private:
    const TTetelSelectFM &m_form;
};

} // namespace

TTetelekSelectFrame::TTetelekSelectFrame(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TetelekSelectFrame"));
    setMinimumSize(430, 198);
    SelectGrid = new QTableView(this);
    SelectGrid->setObjectName(QStringLiteral("SelectGrid"));
    m_model = new TSelectModel(*this, m_fields, this);
    SelectGrid->setModel(m_model);
    SelectGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    SelectGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    SelectGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SelectGrid->verticalHeader()->setVisible(false);
    SelectGrid->installEventFilter(this);
    connect(SelectGrid, &QTableView::doubleClicked, this, [this] { ToggleCurrent(); });

    auto *panel = new QWidget(this);
    panel->setFixedWidth(124);
    auto *label = new QLabel(QStringLiteral("Kijelölések:"), panel);
    OsszesTetelButton = new QPushButton(QStringLiteral("Összes tételt"), panel);
    EgyiketSeButton = new QPushButton(QStringLiteral("Egyiket sem"), panel);
    MegforditasButton = new QPushButton(QStringLiteral("Megfordítás"), panel);
    auto *buttons = new QVBoxLayout(panel);
    buttons->addWidget(label);
    for (QPushButton *b : {OsszesTetelButton, EgyiketSeButton, MegforditasButton}) {
        // A click must not take the focus from the grid, where Space works, and with autoDefault
        // off Enter in the host's dialog does not press one of these.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    connect(OsszesTetelButton, &QPushButton::clicked, this, [this] { SetAllMarks(1); });
    connect(EgyiketSeButton, &QPushButton::clicked, this, [this] { SetAllMarks(0); });
    connect(MegforditasButton, &QPushButton::clicked, this, [this] { SetAllMarks(-1); });

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(SelectGrid, 1);
    layout->addWidget(panel);
}

TTetelekSelectFrame::~TTetelekSelectFrame() = default;

// Takes a full copy, so the grid can be scrolled later without moving the dataset's cursor; the
// reading itself moves it and leaves it on the first row. A missing or closed dataset leaves no
// fields and no rows.
void TTetelekSelectFrame::readRows()
{
    static_cast<TSelectModel *>(m_model)->reset();
    m_fields.clear();
    m_rows.clear();
    if (m_data && m_data->isActive()) {
        m_fields = m_data->fieldNames();
        for (bool ok = m_data->first(); ok && m_data->hasCurrentRow() && !m_data->eof(); ok = m_data->next()) {
            QVector<QVariant> row(m_fields.size());
            for (int i = 0; i < row.size(); ++i) row[i] = m_data->value(i);
            m_rows << row;
        }
        m_data->first();
    }
    static_cast<TSelectModel *>(m_model)->reset();
}

void TTetelekSelectFrame::SetDataSet(mvdata::DataSet *data)
{
    m_data = data;
    // The column number belongs to the old fields, so the mark column has to be attached again
    // after a change of dataset.
    m_markColumn = -1;
    readRows();
}

bool TTetelekSelectFrame::PrepareSelection()
{
    if (!m_data || !m_data->isActive()) return false;
    // Reads again so that the map is sized to the rows the grid shows now: record n of the map is
    // row n - 1 of m_rows.
    readRows();
    m_marks.Prepare(int(m_rows.size()));
    static_cast<TSelectModel *>(m_model)->repaint();
    return true;
}

void TTetelekSelectFrame::AttachMarkColumn(const QString &fieldName, std::function<QString(int)> handler)
{
    if (!m_data) return;
    // The upper-case name is looked for first; the loop then accepts any mix of cases, so "jelol"
    // also finds a field named "Jelol".
    const int column = int(m_fields.indexOf(fieldName.toUpper()));
    int found = column;
    for (int i = 0; found < 0 && i < m_fields.size(); ++i)
        if (m_fields[i].compare(fieldName, Qt::CaseInsensitive) == 0) found = i;
    if (found < 0) return;
    m_markColumn = found;
    m_markText = handler ? std::move(handler) : [this](int recNo) { return MarkText(recNo); };
    static_cast<TSelectModel *>(m_model)->repaint();
}

void TTetelekSelectFrame::ReleaseSelection()
{
    m_marks.Release();
    static_cast<TSelectModel *>(m_model)->repaint();
}

QString TTetelekSelectFrame::CellText(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_fields.size()) return {};
    // Grid rows count from 0 and records from 1, so row 0 asks for record 1. The dataset's own
    // value in this column is hidden, not changed.
    if (column == m_markColumn && m_markText) return m_markText(row + 1);
    return m_rows[row][column].toString();
}

void TTetelekSelectFrame::ToggleCurrent()
{
    if (!m_marks.Prepared()) return;
    const QModelIndex current = SelectGrid->currentIndex();
    if (!current.isValid()) return;
    m_marks.Toggle(current.row() + 1);
    // A run of rows is marked by pressing Space again and again.
    if (current.row() + 1 < m_rows.size())
        SelectGrid->setCurrentIndex(m_model->index(current.row() + 1, current.column()));
    static_cast<TSelectModel *>(m_model)->repaint();
}

void TTetelekSelectFrame::SetAllMarks(int mode)
{
    m_marks.SetAll(mode);
    static_cast<TSelectModel *>(m_model)->repaint();
    if (SelectGrid->isVisible()) SelectGrid->setFocus();
}

bool TTetelekSelectFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == SelectGrid && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
        ToggleCurrent();
        // The key stops here, otherwise the table would also act on Space itself.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

TTetelSelectFM::TTetelSelectFM(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TetelSelectFM"));
    TetelekListBox = new QListWidget(this);
    TetelekListBox->setObjectName(QStringLiteral("TetelekListBox"));
    TetelekListBox->setItemDelegate(new TTabbedLineDelegate(*this));
    TetelekListBox->installEventFilter(this);
    BTN_Exit = KeyButton(this, QStringLiteral("Kilépés [Esc]"), "BTN_Exit");
    BTN_Select = KeyButton(this, QStringLiteral("Kiválaszt [Enter]"), "BTN_Select");
    auto *plate = new QHBoxLayout;
    plate->addWidget(BTN_Exit);
    plate->addStretch();
    plate->addWidget(BTN_Select);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TetelekListBox, 1);
    layout->addLayout(plate);
    resize(472, 295);

    // The handlers below look the member up when they run, so an action put here later replaces
    // this one for the button and the double click alike; an empty one makes them do nothing.
    OnListDoubleClick = [this] { ChooseCurrent(); };
    BindFormKey(this, QKeySequence(Qt::Key_Escape), BTN_Exit, [this] { reject(); });
    connect(BTN_Select, &QPushButton::clicked, this, [this] {
        if (OnListDoubleClick) OnListDoubleClick();
    });
    connect(TetelekListBox, &QListWidget::itemDoubleClicked, this, [this] {
        if (OnListDoubleClick) OnListDoubleClick();
    });
    CenterOnScreen(this);
}

void TTetelSelectFM::SetTabWidth(int dialogUnits)
{
    // A negative width counts as 0, which means the delegate's eight-character stops. The repaint
    // is asked for by hand because no item has changed.
    m_tabWidth = qMax(0, dialogUnits);
    TetelekListBox->viewport()->update();
}

void TTetelSelectFM::ChooseCurrent()
{
    accept();
}

void TTetelSelectFM::showEvent(QShowEvent *event)
{
    if (TetelekListBox->currentRow() < 0 && TetelekListBox->count() > 0) TetelekListBox->setCurrentRow(0);
    TetelekListBox->setFocus();
    QDialog::showEvent(event);
}

bool TTetelSelectFM::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == TetelekListBox && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter is the select button's; Space always chooses the line and closes.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Goes through the button so that Enter runs the same action as a click, and does
            // nothing while the button is disabled.
            BTN_Select->click();
            return true;
        }
        if (key == Qt::Key_Space) {
            ChooseCurrent();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

int SelectListItem(const QString &caption, const QStringList &lines, int initialIndex, const QList<int> &codes,
                   int tabWidth, QWidget *parent)
{
    if (lines.isEmpty()) return -1;
    TTetelSelectFM dialog(parent);
    dialog.setWindowTitle(caption);
    dialog.TetelekListBox->addItems(lines);
    dialog.SetTabWidth(tabWidth);
    dialog.KodokIL = codes;
    dialog.TetelekListBox->setCurrentRow(initialIndex >= 0 && initialIndex < lines.size() ? initialIndex : 0);
    if (dialog.exec() != QDialog::Accepted) return -1;
    return dialog.TetelekListBox->currentRow();
}

} // namespace reports
