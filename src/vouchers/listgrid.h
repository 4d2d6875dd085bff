#pragma once
// The read-only lists of the voucher forms: a grid of rows with fixed columns (title, width,
// alignment), its model over the form's own rows, the F12 text search on the grid's column, and
// the partner field of their search groups.
#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <functional>

class QKeyEvent;
class QLineEdit;
class QTableView;

struct TListColumn {
    const char *title;   // UTF-8
    int width = 0;       // pixels; 0: as wide as the title asks
    bool right = false;  // amounts stand to the right
    const char *sample = nullptr;   // a value the column must show whole
};

// The rows of a form's list: `count` gives how many, `text` the shown text of a cell.
class TListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TListModel(QList<TListColumn> columns, std::function<int()> count, std::function<QString(int row, int column)> text,
               QObject *parent = nullptr);

    // The rows changed.
    void reload();
    // Rows added at `first` / removed from it by `change`, which alters the rows behind the model.
    void insertRowsWith(int first, int count, const std::function<void()> &change);
    void removeRowsWith(int first, int count, const std::function<void()> &change);
    QString text(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<TListColumn> m_columns;
    std::function<int()> m_count;
    std::function<QString(int, int)> m_text;
};

// Makes `grid` a read-only list of whole rows on the model, its columns as wide as they ask.
// Returns the columns' total width.
int SetUpListGrid(QTableView *grid, TListModel *model, const QList<TListColumn> &columns);

// The grid's current row, -1 on an empty list.
int ListGridRow(const QTableView *grid);
// Makes a row current (clamped into the list), keeping the column.
void SelectListGridRow(QTableView *grid, int row);

// F12: asks for a text (captioned `caption`, starting with the last one) and moves to the next
// row whose cell in the grid's current column contains it; nothing on an empty list.
void SearchListGrid(QTableView *grid, TListModel *model, QString &searchText, const QString &caption);
// The question of that search: false when it is cancelled; `searchText` is then the text typed,
// upper-cased for the search.
bool AskListSearchText(QString &searchText, const QString &caption);

// A read-only partner field of a search group: a typed letter opens the partner picker on names
// beginning with it and shows the chosen partner ("name (code T:site)"), a cancelled pick
// empties it; Backspace and Delete clear the choice.
class TPartnerSearchField {
public:
    explicit TPartnerSearchField(QLineEdit *field) : m_field(field) {}

    // The field's key; true when it was consumed.
    bool key(QKeyEvent *e);
    void clear();
    QString partner() const { return m_partner; }
    int site() const { return m_site; }

private:
    QLineEdit *m_field;
    QString m_partner;
    int m_site = 0;
};
