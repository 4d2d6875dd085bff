#include "controls/variantgrid.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>

// The model shows the movable cells; fixed rows and columns are the headers.
class VariantGridModel : public QAbstractTableModel {
public:
    explicit VariantGridModel(TVariantGrid *grid) : QAbstractTableModel(grid), m_grid(grid) {}

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : m_grid->RowCount() - m_grid->FixedRows();
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : m_grid->ColCount() - m_grid->FixedCols();
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        const int col = index.column() + m_grid->FixedCols();
        const int row = index.row() + m_grid->FixedRows();
        if (role == Qt::DisplayRole) return m_grid->CellDisplay(col, row).text;
        if (role == Qt::EditRole) return m_grid->GetCell(col, row);
        if (role == Qt::TextAlignmentRole)
            return int(m_grid->CellDisplay(col, row).alignment | Qt::AlignVCenter);
        return {};
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != Qt::EditRole) return false;
        m_grid->SetCell(index.column() + m_grid->FixedCols(), index.row() + m_grid->FixedRows(), value);
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        if (m_grid->Editing()) f |= Qt::ItemIsEditable;
        return f;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role == Qt::DisplayRole) {
            QStringList parts;
            if (orientation == Qt::Horizontal) {
                for (int r = 0; r < m_grid->FixedRows(); ++r)
                    parts << m_grid->CellDisplay(section + m_grid->FixedCols(), r).text;
                return parts.join(u'\n');
            }
            for (int c = 0; c < m_grid->FixedCols(); ++c)
                parts << m_grid->CellDisplay(c, section + m_grid->FixedRows()).text;
            return parts.join(u' ');
        }
        if (role == Qt::TextAlignmentRole) {
            if (m_grid->TitleCenter()) return int(Qt::AlignCenter);
            const int col = orientation == Qt::Horizontal ? section + m_grid->FixedCols() : 0;
            const int row = orientation == Qt::Horizontal ? 0 : section + m_grid->FixedRows();
            return int(m_grid->CellDisplay(col, row).alignment | Qt::AlignVCenter);
        }
        if (role == Qt::FontRole) {
            QFont f = m_grid->font();
            f.setBold(true);
            return f;
        }
        return {};
    }
    void reset() { beginResetModel(); endResetModel(); }
    void cellChanged(const QModelIndex &i) { emit dataChanged(i, i); }
    void headersChanged()
    {
        emit headerDataChanged(Qt::Horizontal, 0, qMax(0, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, 0, qMax(0, rowCount() - 1));
    }

private:
    TVariantGrid *m_grid;
};

// Draws each cell by the grid's rules and edits it through the grid's edit events.
class VariantGridDelegate : public QStyledItemDelegate {
public:
    explicit VariantGridDelegate(TVariantGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int col = index.column() + m_grid->FixedCols();
        const int row = index.row() + m_grid->FixedRows();
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette &pal = m_grid->palette();
        QBrush brush = selected ? pal.brush(QPalette::Highlight) : pal.brush(QPalette::Base);
        // The text of a selected cell takes the grid's background colour.
        QColor textColor = selected ? pal.color(QPalette::Base) : pal.color(QPalette::Text);
        if (m_grid->OnDrawCell) m_grid->OnDrawCell(col, row, option.rect, selected, brush, textColor);
        const VariantGridData::Display d = m_grid->CellDisplay(col, row);
        p->save();
        p->fillRect(option.rect, brush);
        p->setClipRect(option.rect);
        p->setFont(m_grid->font());
        p->setPen(textColor);
        const QFontMetrics fm(m_grid->font());
        const QRect r = option.rect;
        const int w = fm.horizontalAdvance(d.text);
        int x = r.left() + 1;
        if (d.alignment & Qt::AlignRight) x = r.right() - w - 2;
        else if (d.alignment & Qt::AlignHCenter) x = r.left() + (r.width() - w) / 2;
        const int y = m_grid->VerticalCenter() ? r.top() + (r.height() - fm.height()) / 2 : r.top() + 1;
        p->drawText(QPoint(x, y + fm.ascent()), d.text);
        p->restore();
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        auto *edit = new QLineEdit(parent);
        edit->setFrame(false);
        const QString mask = m_grid->GetEditMask(index.column() + m_grid->FixedCols(), index.row() + m_grid->FixedRows());
        if (!mask.isEmpty()) edit->setInputMask(mask);
        return edit;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const int col = index.column() + m_grid->FixedCols();
        const int row = index.row() + m_grid->FixedRows();
        QString text = m_grid->CellDisplay(col, row).text;
        if (m_grid->OnGetEditText) m_grid->OnGetEditText(col, row, text);
        static_cast<QLineEdit *>(editor)->setText(text);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        const QString text = static_cast<QLineEdit *>(editor)->text();
        const int col = index.column() + m_grid->FixedCols();
        const int row = index.row() + m_grid->FixedRows();
        if (m_grid->OnSetEditText) {
            m_grid->OnSetEditText(col, row, text);
            m_grid->cellChanged(col, row);
        } else {
            model->setData(index, text, Qt::EditRole);
        }
    }

private:
    TVariantGrid *m_grid;
};

TVariantGrid::TVariantGrid(QWidget *parent)
    : QTableView(parent), m_data(5, 5), m_model(new VariantGridModel(this))
{
    setModel(m_model);
    setItemDelegate(new VariantGridDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setHighlightSections(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &TVariantGrid::currentCellChanged);
    // The view's corner button stands where the fixed rows and columns meet; it shows their
    // title (a row-number column's "#"), which the headers have no place for.
    if (auto *corner = findChild<QAbstractButton *>()) {
        m_corner = corner;
        corner->installEventFilter(this);
    }
    structureChanged();
}

QString TVariantGrid::CornerTitle() const
{
    QStringList parts;
    for (int r = 0; r < FixedRows(); ++r)
        for (int c = 0; c < FixedCols(); ++c) {
            const QString text = m_data.CellDisplay(c, r).text;
            if (!text.isEmpty()) parts << text;
        }
    return parts.join(u' ');
}

bool TVariantGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_corner && event->type() == QEvent::Paint) {
        QStyleOptionHeader opt;
        opt.initFrom(m_corner);
        opt.rect = m_corner->rect();
        opt.position = QStyleOptionHeader::OnlyOneSection;
        opt.text = CornerTitle();
        opt.textAlignment = Qt::AlignCenter;
        QPainter painter(m_corner);
        QFont f = font();
        f.setBold(true);
        painter.setFont(f);
        m_corner->style()->drawControl(QStyle::CE_Header, &opt, &painter, m_corner);
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

TVariantGrid::~TVariantGrid() = default;

QModelIndex TVariantGrid::indexOf(int col, int row) const
{
    return m_model->index(row - FixedRows(), col - FixedCols());
}

void TVariantGrid::structureChanged()
{
    const int col = Col(), row = Row();
    m_model->reset();
    horizontalHeader()->setVisible(FixedRows() > 0);
    verticalHeader()->setVisible(FixedCols() > 0);
    if (FixedCols() > 0) {
        int w = 0;
        for (int c = 0; c < FixedCols(); ++c) w += m_fixedColWidths.value(c, 64);
        verticalHeader()->setFixedWidth(w);
    }
    const QModelIndex i = indexOf(qMin(col, ColCount() - 1), qMin(row, RowCount() - 1));
    if (i.isValid()) {
        m_revertingSelection = true;
        setCurrentIndex(i);
        m_revertingSelection = false;
    }
}

void TVariantGrid::cellChanged(int col, int row)
{
    if (col < FixedCols() || row < FixedRows()) m_model->headersChanged();
    else m_model->cellChanged(indexOf(col, row));
}

void TVariantGrid::SetFixedCols(int n)
{
    m_data.SetFixedCols(n);
    structureChanged();
}

void TVariantGrid::SetFixedRows(int n)
{
    m_data.SetFixedRows(n);
    structureChanged();
}

void TVariantGrid::ResizeCells(int cols, int rows)
{
    m_data.ResizeCells(cols, rows);
    structureChanged();
}

void TVariantGrid::SetCell(int col, int row, const QVariant &value)
{
    m_data.SetCell(col, row, value);
    if (col >= 0 && col < ColCount() && row >= 0 && row < RowCount()) cellChanged(col, row);
    viewport()->update();
}

void TVariantGrid::SetBooleanText(int index, const QString &text)
{
    m_data.booleanTexts[index ? 1 : 0] = text;
    viewport()->update();
}

void TVariantGrid::SetVerticalCenter(bool on)
{
    if (on == m_verticalCenter) return;
    m_verticalCenter = on;
    viewport()->update();
}

void TVariantGrid::SetTitleCenter(bool on)
{
    if (on == m_titleCenter) return;
    m_titleCenter = on;
    m_model->headersChanged();
}

void TVariantGrid::SetThousandSeparators(bool on)
{
    m_data.thousandSeparators = on;
    viewport()->update();
}

void TVariantGrid::SetDecimals(int decimals)
{
    m_data.decimals = qBound(0, decimals, 255);
    viewport()->update();
}

void TVariantGrid::SetRow(int row, const QVariant &values)
{
    m_data.SetRow(row, values);
    m_model->reset();
}

void TVariantGrid::AddRow(const QVariant &values)
{
    m_data.AddRow(values);
    structureChanged();
}

void TVariantGrid::InsertRow(int row, const QVariant &values)
{
    m_data.InsertRow(row, values);
    structureChanged();
}

void TVariantGrid::DeleteRow(int row)
{
    if (m_data.DeleteRow(row)) structureChanged();
}

void TVariantGrid::DeleteColumn(int col)
{
    if (m_data.DeleteColumn(col)) structureChanged();
}

int TVariantGrid::Row() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() + FixedRows() : FixedRows();
}

int TVariantGrid::Col() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() + FixedCols() : FixedCols();
}

void TVariantGrid::SetCurrentCell(int col, int row)
{
    const QModelIndex i = indexOf(col, row);
    if (i.isValid()) setCurrentIndex(i);
}

void TVariantGrid::currentCellChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (m_revertingSelection || !OnSelectCell || !current.isValid()) return;
    bool can = true;
    OnSelectCell(current.column() + FixedCols(), current.row() + FixedRows(), can);
    if (can) return;
    m_revertingSelection = true;
    if (previous.isValid()) setCurrentIndex(previous);
    else selectionModel()->clearCurrentIndex();
    m_revertingSelection = false;
}

void TVariantGrid::SetRowSelect(bool on)
{
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

void TVariantGrid::SetEditing(bool on)
{
    m_editing = on;
    setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed
                       : QAbstractItemView::NoEditTriggers);
}

void TVariantGrid::SetColWidth(int col, int width)
{
    if (col < 0 || col >= ColCount()) return;
    if (col < FixedCols()) {
        if (m_fixedColWidths.size() <= col) m_fixedColWidths.resize(col + 1, 64);
        m_fixedColWidths[col] = width;
        structureChanged();
        return;
    }
    horizontalHeader()->resizeSection(col - FixedCols(), width);
}

int TVariantGrid::ColWidth(int col) const
{
    if (col < FixedCols()) return m_fixedColWidths.value(col, 64);
    return horizontalHeader()->sectionSize(col - FixedCols());
}

void TVariantGrid::SetDefaultRowHeight(int height)
{
    verticalHeader()->setDefaultSectionSize(height);
}

void TVariantGrid::ScrollToLastRow()
{
    const QModelIndex i = indexOf(qMax(FixedCols(), Col()), RowCount() - 1);
    if (i.isValid()) {
        setCurrentIndex(i);
        scrollTo(i);
    }
}

void TVariantGrid::Loaded()
{
    if (OnCreate) OnCreate();
}

QString TVariantGrid::GetEditMask(int col, int row) const
{
    QString mask;
    if (OnGetEditMask) {
        try {
            OnGetEditMask(col, row, mask);
        } catch (...) {
            return QString();
        }
    }
    return mask;
}
