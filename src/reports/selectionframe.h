#pragma once
// Two small choosers of the report dialogs:
// - TTetelekSelectFrame shows the rows of a dataset its host owns in a read-only grid and lets
//   the user mark any number of them (Space or a double click flips the current row's mark and
//   moves down; "Összes tételt", "Egyiket sem", "Megfordítás" act on all). The marks are the
//   frame's own (selectionlogic.h); the dataset is never changed.
// - TTetelSelectFM shows lines of text and lets the user pick one (SelectListItem), or serves
//   as a browse list whose double-click action the caller replaces.
#include "reports/selectionlogic.h"

#include <QDialog>
#include <QStringList>
#include <QVector>
#include <QVariant>
#include <QWidget>

#include <functional>

class QAbstractTableModel;
class QListWidget;
class QPushButton;
class QTableView;
namespace mvdata { class DataSet; }

namespace reports {

class TTetelekSelectFrame : public QWidget {
public:
    explicit TTetelekSelectFrame(QWidget *parent = nullptr);
    ~TTetelekSelectFrame() override;

    QTableView *SelectGrid;
    QPushButton *OsszesTetelButton, *EgyiketSeButton, *MegforditasButton;

    // The host's rows (not owned); the grid shows them as they are when set or prepared.
    void SetDataSet(mvdata::DataSet *data);
    // A fresh map with every row unmarked; false, with nothing changed, when there is no
    // dataset or it is closed.
    bool PrepareSelection();
    // The field whose cells show the marks (by default "Jelölt" / "-"); nothing when there is
    // no dataset or no such field.
    void AttachMarkColumn(const QString &fieldName, std::function<QString(int recNo)> handler = {});
    void ReleaseSelection();

    // Flips the current row's mark and moves to the next row.
    void ToggleCurrent();
    // 1 all, 0 none, -1 reversed; the grid then takes the focus.
    void SetAllMarks(int mode);
    const TMarkMap &Marks() const { return m_marks; }
    QString MarkText(int recNo) const { return m_marks.Text(recNo); }

    int RowCount() const { return int(m_rows.size()); }
    QString CellText(int row, int column) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void readRows();

    mvdata::DataSet *m_data = nullptr;
    QStringList m_fields;
    QVector<QVector<QVariant>> m_rows;
    int m_markColumn = -1;
    std::function<QString(int)> m_markText;
    TMarkMap m_marks;
    QAbstractTableModel *m_model;
};

class TTetelSelectFM : public QDialog {
public:
    explicit TTetelSelectFM(QWidget *parent = nullptr);

    QListWidget *TetelekListBox;
    QPushButton *BTN_Exit, *BTN_Select;
    QList<int> KodokIL;

    // The tab stops of the lines, in dialog units (a quarter of the average character width).
    void SetTabWidth(int dialogUnits);
    int TabWidth() const { return m_tabWidth; }

    // The list's double-click action: by default the line is chosen and the dialog closes; a
    // browse caller puts its own action here (Enter and "Kiválaszt [Enter]" run it, Space
    // still chooses and closes).
    std::function<void()> OnListDoubleClick;
    // The form's own action: chooses the current line and closes.
    void ChooseCurrent();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_tabWidth = 0;
};

// Shows `lines` under `caption` starting on `initialIndex` (the first line when it is outside
// the lines) and returns the chosen line's index; -1 when there are no lines (nothing shown)
// or the user leaves. `codes` stay the caller's to map the index to.
int SelectListItem(const QString &caption, const QStringList &lines, int initialIndex, const QList<int> &codes,
                   int tabWidth, QWidget *parent = nullptr);

} // namespace reports
