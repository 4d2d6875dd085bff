/*
 * Puts a form's own rows into a read-only table view and lets the user move and search in it. The
 * model keeps the columns but no rows: counts and cell texts come from the form's two callbacks
 * whenever the view asks, so a form that alters its rows must tell the model through a reset or
 * the insert and remove wrappers. The grid helpers work on the view's current index, whose column
 * decides where the text search looks. The partner field stands apart and holds the picked
 * partner's code and site beside the shown text.
 */
#include "vouchers/listgrid.h"

#include "masterdata/partnerform.h"
#include "masterdata/registerlogic.h"
#include "shell/messages.h"
#include "vouchers/vouchersearchlogic.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>

TListModel::TListModel(QList<TListColumn> columns, std::function<int()> count,
                       std::function<QString(int row, int column)> text, QObject *parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns)), m_count(std::move(count)), m_text(std::move(text))
{
}

void TListModel::reload()
{
    beginResetModel();
    endResetModel();
}

// `change` must add exactly `count` rows at `first`, because the row count is read live and has to
// step between the begin and end calls; 3 rows at 5 are announced as 5 to 7. With a count of zero
// or less `change` does not run.
void TListModel::insertRowsWith(int first, int count, const std::function<void()> &change)
{
    if (count <= 0) return;
    beginInsertRows({}, first, first + count - 1);
    change();
    endInsertRows();
}

// The rows must still be there when the view is told, so the caller leaves their removal to
// `change`.
void TListModel::removeRowsWith(int first, int count, const std::function<void()> &change)
{
    if (count <= 0) return;
    beginRemoveRows({}, first, first + count - 1);
    change();
    endRemoveRows();
}

QString TListModel::text(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_columns.size()) return {};
    return m_text(row, column);
}

int TListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_count(); }
int TListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

QVariant TListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole) return text(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return int((m_columns[index.column()].right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return {};
}

QVariant TListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_columns.size()) return {};
    return QString::fromUtf8(m_columns[section].title);
}

int SetUpListGrid(QTableView *grid, TListModel *model, const QList<TListColumn> &columns)
{
    // The model goes in first: the header has no sections to size before it.
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setTabKeyNavigation(false);
    grid->setWordWrap(false);
    grid->verticalHeader()->hide();
    const QFontMetrics fm = grid->fontMetrics();
    grid->verticalHeader()->setDefaultSectionSize(fm.height() + 6);
    grid->horizontalHeader()->setHighlightSections(false);
    int total = 0;
    for (int c = 0; c < columns.size(); ++c) {
        // The widest demand wins: a title of 40 pixels, a width of 50 and a sample of 70 give
        // max(56, 50) = 56, then max(56, 86) = 86.
        int w = qMax(fm.horizontalAdvance(QString::fromUtf8(columns[c].title)) + 16, columns[c].width);
        if (columns[c].sample) w = qMax(w, fm.horizontalAdvance(QString::fromUtf8(columns[c].sample)) + 16);
        grid->setColumnWidth(c, w);
        total += w;
    }
    return total;
}

int ListGridRow(const QTableView *grid)
{
    if (!grid->model() || grid->model()->rowCount() == 0) return -1;
    const QModelIndex i = grid->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void SelectListGridRow(QTableView *grid, int row)
{
    QAbstractItemModel *model = grid->model();
    if (!model || model->rowCount() == 0) return;
    // In a list of 10 rows, 12 becomes 9 and -1 becomes 0.
    row = qBound(0, row, model->rowCount() - 1);
    const int column = grid->currentIndex().isValid() ? grid->currentIndex().column() : 0;
    grid->setCurrentIndex(model->index(row, column));
    grid->scrollTo(model->index(row, column));
}

void SearchListGrid(QTableView *grid, TListModel *model, QString &searchText, const QString &caption)
{
    if (model->rowCount() == 0 || !AskListSearchText(searchText, caption)) return;
    const int column = qMax(0, grid->currentIndex().column());
    SelectListGridRow(grid, reg::SearchWalk(ListGridRow(grid), model->rowCount(),
                                            [model, column](int r) { return model->text(r, column); }, searchText));
    grid->setFocus();
}

bool AskListSearchText(QString &searchText, const QString &caption)
{
    // The question edits a copy, so a cancelled one leaves the last search text as it was.
    QString text = searchText;
    if (!ShowInputQuery(text, caption, QStringLiteral("Adja meg a keresett szövegrészt : "))) return false;
    searchText = reg::SearchUpper(text);
    return true;
}

void TPartnerSearchField::clear()
{
    m_partner.clear();
    m_site = 0;
    m_field->clear();
}

bool TPartnerSearchField::key(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete) {
        clear();
        return true;
    }
    const QString typed = e->text();
    // Only a single printable character without Ctrl or Alt opens the picker; other keys go back
    // to the caller unconsumed.
    if (typed.size() != 1 || !typed.at(0).isPrint() || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    TPartnerRecord p;
    TPartner::ClearRecord(p);
    p.NEV = typed;
    if (SelectPartner(p, 1, m_field->window())) {
        m_partner = p.PARTNER;
        m_site = p.TELEPHELY;
        m_field->setText(vouchers::PartnerChoiceText(p));
    } else {
        clear();
    }
    m_field->setFocus();
    return true;
}
