#include "masterdata/gridlineops.h"

#include "controls/variantgrid.h"
#include "masterdata/registerform.h"
#include "masterdata/registerlogic.h"
#include "shell/messages.h"
#include "shell/ui/formhelpers.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

TGridLineOps::TGridLineOps(TRegisterDialog *dialog, TGridLineSetup setup)
    : QObject(dialog), m_dialog(dialog), m_setup(std::move(setup)), m_grid(new TVariantGrid(dialog))
{
    m_grid->setObjectName(QString::fromLatin1(m_setup.gridName));
    // Every column is a line's cell: none of them is a fixed (header) column.
    m_grid->SetFixedCols(0);
    m_grid->SetFixedRows(1);
    m_grid->SetTitleCenter(true);
    m_grid->SetThousandSeparators(false);
    m_grid->SetDecimals(0);
    Reset();
    m_grid->installEventFilter(this);
}

bool TGridLineOps::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress && GridKey(static_cast<QKeyEvent *>(event))) return true;
    return QObject::eventFilter(watched, event);
}

QVariantList TGridLineOps::emptyLine() const
{
    QVariantList cells;
    for (int c = 0; c < columns(); ++c) cells << QString();
    return cells;
}

void TGridLineOps::Reset()
{
    m_grid->ResizeCells(columns(), 2);
    QVariantList titles;
    for (const QString &t : m_setup.titles) titles << t;
    m_grid->SetRow(0, titles);
    m_grid->SetRow(1, emptyLine());
}

void TGridLineOps::AppendLine(const QVariantList &cells)
{
    m_grid->InsertRow(m_grid->RowCount() - 1, cells);
}

QStringList TGridLineOps::line(int row) const
{
    QStringList out;
    for (int c = 0; c < columns(); ++c) out << m_grid->GetCell(c, row).toString();
    return out;
}

QVector<QStringList> TGridLineOps::lines() const
{
    QVector<QStringList> rows;
    for (int r = 1; r < m_grid->RowCount(); ++r) rows.append(line(r));
    return rows;
}

void TGridLineOps::NameLeft(int textColumn, const QString &name)
{
    if (!editable() || m_grid->RowCount() < 2) return;
    if (m_grid->GetCell(textColumn, 1).toString().trimmed().isEmpty()) m_grid->SetCell(textColumn, 1, name);
}

bool TGridLineOps::editable() const
{
    return m_dialog->mode() != 0;
}

void TGridLineOps::insertAtCurrent(const QVariantList &cells)
{
    const int row = qMax(1, m_grid->Row());
    m_grid->InsertRow(row, cells);
    m_grid->SetCurrentCell(m_grid->Col(), row);
    m_grid->setFocus();
}

void TGridLineOps::InsertLine()
{
    insertAtCurrent(emptyLine());
}

void TGridLineOps::CloneLine()
{
    const QStringList current = line(qMax(1, m_grid->Row()));
    QVariantList cells;
    for (int c = 0; c < columns(); ++c) cells << (m_setup.cloneLeavesEmpty.contains(c) ? QString() : current[c]);
    insertAtCurrent(cells);
}

void TGridLineOps::DeleteLine()
{
    if (m_grid->RowCount() <= 2) m_grid->SetRow(1, emptyLine());
    else m_grid->DeleteRow(qMax(1, m_grid->Row()));
    m_grid->setFocus();
}

void TGridLineOps::SearchLine()
{
    const int count = m_grid->RowCount() - 1;
    if (count < 2) return;
    QString text = m_searchText;
    if (!ShowInputQuery(text, QStringLiteral("Tételsor keresése"), QStringLiteral("Adja meg a keresett szövegrészt :"))) return;
    const QString upper = reg::SearchUpper(text);
    m_searchText = m_setup.rememberUpper ? upper : text;
    const int col = qBound(0, m_grid->Col(), columns() - 1);
    const int found = reg::SearchWalk(m_grid->Row() - 1, count,
                                      [this, col](int i) { return m_grid->GetCell(col, i + 1).toString(); }, upper);
    m_grid->SetCurrentCell(col, found + 1);
    m_grid->setFocus();
}

bool TGridLineOps::GridKey(QKeyEvent *e)
{
    if (!editable()) return false;
    const bool ctrl = e->modifiers() & Qt::ControlModifier, shift = e->modifiers() & Qt::ShiftModifier;
    if (e->key() == Qt::Key_Insert && ctrl) { InsertLine(); return true; }
    if (e->key() == Qt::Key_Insert && shift) { CloneLine(); return true; }
    if (e->key() == Qt::Key_Delete && ctrl) { DeleteLine(); return true; }
    const int row = m_grid->Row();
    if (e->key() == Qt::Key_Down && row == m_grid->RowCount() - 1) {
        // A new line only below a line that has something in a cell that counts.
        const QStringList above = line(row);
        const bool counts = std::any_of(m_setup.countingColumns.begin(), m_setup.countingColumns.end(),
                                        [&](int c) { return !above.value(c).trimmed().isEmpty(); });
        if (!counts) return true;
        m_grid->AddRow(m_setup.nextLine ? m_setup.nextLine(above) : emptyLine());
        m_grid->SetCurrentCell(m_grid->Col(), row + 1);
        return true;
    }
    if (e->key() == Qt::Key_F2 && row >= 1 && m_setup.pickCell) return m_setup.pickCell(m_grid->Col(), row);
    return false;
}

QWidget *TGridLineOps::ToolRow(const QList<QWidget *> &leading)
{
    auto *tools = new QWidget(m_dialog);
    auto *row = new QHBoxLayout(tools);
    row->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : leading) row->addWidget(w);
    row->addStretch(1);
    BTN_InsertLine = new QPushButton(QStringLiteral("Sor beszúrása  [F3]"), m_dialog);
    BTN_CloneLine = new QPushButton(QStringLiteral("Klón beszúrása [F5]"), m_dialog);
    BTN_DeleteLine = new QPushButton(m_setup.deleteCaption, m_dialog);
    BTN_SearchLine = new QPushButton(QStringLiteral("Keresés  [F12]"), m_dialog);
    for (QPushButton *b : {BTN_InsertLine, BTN_CloneLine, BTN_DeleteLine, BTN_SearchLine}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    auto whenEditable = [this](void (TGridLineOps::*action)()) {
        return [this, action] { if (editable()) (this->*action)(); };
    };
    BindFormKey(m_dialog, QKeySequence(Qt::Key_F3), BTN_InsertLine, whenEditable(&TGridLineOps::InsertLine));
    BindFormKey(m_dialog, QKeySequence(Qt::Key_F5), BTN_CloneLine, whenEditable(&TGridLineOps::CloneLine));
    BindFormKey(m_dialog, QKeySequence(Qt::Key_F8), BTN_DeleteLine, whenEditable(&TGridLineOps::DeleteLine));
    BindFormKey(m_dialog, QKeySequence(Qt::Key_F12), BTN_SearchLine, [this] { SearchLine(); });
    return tools;
}
