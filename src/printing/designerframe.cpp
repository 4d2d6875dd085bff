/*
 * Lets the user lay out a list's columns in two lists side by side, the hidden and the shown ones.
 * The frame keeps no column data of its own: a button, key, double-click or drop hands the
 * selected row's number to m_design, then RefreshView rebuilds both lists and selectRows picks the
 * row to go on from. Rows on screen must therefore match the design, so a change made in the
 * design needs RefreshView before the next edit. The small dialog holds one column's values, which
 * the frame writes back only when it is accepted.
 */
#include "printing/designerframe.h"

#include "printing/reportparamsmenu.h"

#include <QCheckBox>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// ---- One column ---------------------------------------------------------------------------

TMezoFormatumFM::TMezoFormatumFM(const TListaOszlop &Column, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Mező megjelenése"));
    auto *grid = new QGridLayout(this);
    m_caption = new QLineEdit(Column.Caption, this);
    m_caption->setMaxLength(TListaOszlop::MaxCaptionLength);
    m_width = new QLineEdit(QString::number(Column.Width), this);
    // The validator only limits what can be typed: a minus sign or a value such as 10000 is
    // refused at the key. The design's own range, MinWidth to MaxWidth, is applied later, when the
    // field is left and again in Width().
    m_width->setValidator(new QIntValidator(0, 9999, m_width));
    m_line = new QLineEdit(QString::number(Column.Line), this);
    m_line->setValidator(new QIntValidator(0, 99, m_line));
    grid->addWidget(new QLabel(QStringLiteral("Mező neve:"), this), 0, 0);
    grid->addWidget(m_caption, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Szélesség:"), this), 1, 0);
    grid->addWidget(m_width, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Sor:"), this), 2, 0);
    grid->addWidget(m_line, 2, 1);
    // Radio buttons with the same parent exclude one another, and the constructor checks one of
    // them, Balra for any value that is neither right nor centre. Align() relies on this when it
    // takes right for what remains after testing the other two.
    m_left = new QRadioButton(QStringLiteral("Balra"), this);
    m_center = new QRadioButton(QStringLiteral("Középre"), this);
    m_right = new QRadioButton(QStringLiteral("Jobrra"), this);
    (Column.Align == TListaOszlop::AlignRight ? m_right : Column.Align == TListaOszlop::AlignCenter ? m_center : m_left)
        ->setChecked(true);
    auto *aligns = new QHBoxLayout;
    aligns->addWidget(m_left);
    aligns->addWidget(m_center);
    aligns->addWidget(m_right);
    grid->addLayout(aligns, 3, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    auto *save = new QPushButton(QStringLiteral("Mentés [PgDn]"), this);
    auto *close = new QPushButton(QStringLiteral("Bezár [Esc]"), this);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);
    grid->addLayout(buttons, 4, 0, 1, 2);
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Values are brought into range when their field is left.
    auto clampOnLeave = [](QLineEdit *edit, int low, int high) {
        // With a validator set, editingFinished does not come for text it finds incomplete, so an
        // emptied field can stay empty on screen. The edit is both sender and context here, so the
        // connection ends with it, and setText does not raise editingFinished again.
        connect(edit, &QLineEdit::editingFinished, edit, [edit, low, high] {
            edit->setText(QString::number(qBound(low, edit->text().toInt(), high)));
        });
    };
    clampOnLeave(m_width, TListDesign::MinWidth, TListDesign::MaxWidth);
    clampOnLeave(m_line, TListDesign::MinLine, TListDesign::MaxLine);
}

QString TMezoFormatumFM::Caption() const { return m_caption->text(); }
// Clamps once more, because the dialog can be accepted with PgDn while the cursor is still in the
// field and the handler for leaving it has not run. An empty field reads as 0 and is then raised
// to MinWidth if that is larger; Line() works the same way.
int TMezoFormatumFM::Width() const { return qBound(TListDesign::MinWidth, m_width->text().toInt(), TListDesign::MaxWidth); }
int TMezoFormatumFM::Line() const { return qBound(TListDesign::MinLine, m_line->text().toInt(), TListDesign::MaxLine); }

quint8 TMezoFormatumFM::Align() const
{
    if (m_left->isChecked()) return TListaOszlop::AlignLeft;
    if (m_center->isChecked()) return TListaOszlop::AlignCenter;
    return TListaOszlop::AlignRight;
}

void TMezoFormatumFM::keyPressEvent(QKeyEvent *e)
{
    // The line edits have no use for PgDn and pass it up to the dialog, so it saves from inside a
    // field too. Esc is left to QDialog, which rejects.
    if (e->key() == Qt::Key_PageDown) {
        accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// ---- The frame ----------------------------------------------------------------------------

TListaKeszitoFrame::TListaKeszitoFrame(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QGridLayout(this);
    m_hiddenList = new QListWidget(this);
    m_view = new QTreeWidget(this);
    m_view->setColumnCount(4);
    m_view->setHeaderLabels({QStringLiteral("Mezőnév"), QStringLiteral("Szélesség"), QStringLiteral("Igazítás"),
                             QStringLiteral("Sor")});
    m_view->setRootIsDecorated(false);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_add = new QPushButton(QStringLiteral(">"), this);
    m_remove = new QPushButton(QStringLiteral("<"), this);
    m_up = new QPushButton(QStringLiteral("Fel"), this);
    m_down = new QPushButton(QStringLiteral("Le"), this);
    m_modify = new QPushButton(QStringLiteral("Mező adatainak módosítása"), this);
    m_landscape = new QCheckBox(QStringLiteral("&Fekvő A4-es formátum"), this);
    m_formats = new QToolButton(this);
    m_formats->setText(QStringLiteral("Listaformátum... [F9]"));
    m_preview = new QToolButton(this);
    m_preview->setText(QStringLiteral("Nyomtatási előkép [F2]"));
    m_widths = new QLabel(this);

    layout->addWidget(new QLabel(QStringLiteral("Nem megjelenő mezők:"), this), 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Megjelenített mezők:"), this), 0, 2);
    layout->addWidget(m_hiddenList, 1, 0, 4, 1);
    layout->addWidget(m_add, 1, 1);
    layout->addWidget(m_remove, 2, 1);
    layout->addWidget(m_view, 1, 2, 4, 1);
    layout->addWidget(m_up, 1, 3);
    layout->addWidget(m_down, 2, 3);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_modify);
    bottom->addWidget(m_landscape);
    bottom->addWidget(m_widths);
    bottom->addStretch();
    bottom->addWidget(m_formats);
    bottom->addWidget(m_preview);
    layout->addLayout(bottom, 5, 0, 1, 4);

    connect(m_add, &QPushButton::clicked, this, [this] { addField(); });
    connect(m_remove, &QPushButton::clicked, this, [this] { removeField(); });
    connect(m_up, &QPushButton::clicked, this, [this] { moveField(true); });
    connect(m_down, &QPushButton::clicked, this, [this] { moveField(false); });
    connect(m_modify, &QPushButton::clicked, this, [this] { modifyField(); });
    connect(m_hiddenList, &QListWidget::itemDoubleClicked, this, [this] { addField(); });
    connect(m_view, &QTreeWidget::itemDoubleClicked, this, [this] { modifyField(); });
    // Listens to clicked and not to toggled: RefreshView sets the box with setChecked, which
    // raises no clicked, so showing a format never writes the orientation back into it.
    connect(m_landscape, &QCheckBox::clicked, this, [this](bool on) {
        m_design.SetOrientation(on ? 1 : 0);
        m_widths->setText(m_design.WidthLabel());
    });
    for (QAbstractItemView *v : {static_cast<QAbstractItemView *>(m_hiddenList), static_cast<QAbstractItemView *>(m_view)}) {
        v->setDragEnabled(true);
        v->setDragDropMode(QAbstractItemView::DragDrop);
        v->viewport()->setAcceptDrops(true);
        // Drag events of an item view arrive at its viewport, not at the view itself, so the
        // filter has to sit there. eventFilter therefore compares the watched object with the
        // viewports, but the source of the drag with the lists.
        v->viewport()->installEventFilter(this);
    }
    connect(m_formats, &QToolButton::clicked, this, [this] { showFormatMenu(); });
    // OnPreview is looked at when the button is clicked, so the owner may set it after the frame
    // is built, or leave it empty.
    connect(m_preview, &QToolButton::clicked, this, [this] { if (OnPreview) OnPreview(); });
    RefreshView();
}

void TListaKeszitoFrame::SetParameterMenu(TParametersPopupMenuClass *Menu)
{
    m_menu = Menu;
    if (!m_menu) return;
    // The hooks tie the menu to the design: before a save the current layout is written into the
    // menu, and after a load it is read back and both lists are rebuilt from it. They capture the
    // frame, so it must still exist whenever the menu saves or loads.
    m_menu->OnBeforeSave = [this] { m_design.WriteFormat(*m_menu); };
    m_menu->OnAfterLoad = [this] {
        m_design.ReadFormat(*m_menu);
        RefreshView();
        // Another layout may have other columns in other places, so the rows RefreshView kept mean
        // nothing here and both lists start again at the top.
        selectRows(0, 0);
    };
}

void TListaKeszitoFrame::SetListFormat(TListaFormatum *Format)
{
    m_design.SetListFormat(Format);
    RefreshView();
}

void TListaKeszitoFrame::LoadDefinition(const QStringList &Lines)
{
    m_design.LoadDefinition(Lines);
    RefreshView();
    selectRows(0, 0);
    // Comes last, so that a default layout is applied on top of the new definition and not
    // overwritten by it. It needs a menu with a file name, so SetParameterMenu has to be called
    // before this method; otherwise the columns stay as the definition gives them.
    if (m_menu && !m_menu->FileName().isEmpty()) m_menu->LoadDefaultGroup();
}

bool TListaKeszitoFrame::ShowField(const QString &FieldName)
{
    const bool done = m_design.ShowField(FieldName);
    // Redraws whatever the design answered, since drawing an unchanged design again does no harm.
    // The methods below that take a field name follow the same pattern: change the design, then
    // rebuild both lists.
    RefreshView();
    return done;
}

bool TListaKeszitoFrame::HideField(const QString &FieldName)
{
    const bool done = m_design.HideField(FieldName);
    RefreshView();
    return done;
}

void TListaKeszitoFrame::SetFieldWidth(const QString &FieldName, int Width)
{
    m_design.SetFieldWidth(FieldName, Width);
    RefreshView();
}

void TListaKeszitoFrame::SwapFieldPosition(const QString &FieldName, int Position)
{
    m_design.SwapFieldPosition(FieldName, Position);
    RefreshView();
}

void TListaKeszitoFrame::RefreshView()
{
    // Both row numbers are read before the lists are cleared, because clearing loses the
    // selection. They are kept as positions and not as columns: if row 1 is hidden, the column
    // that moves up into row 1 is selected unless the caller picks another.
    const int hiddenRow = m_hiddenList->currentRow();
    const int viewRow = m_view->currentItem() ? m_view->indexOfTopLevelItem(m_view->currentItem()) : -1;
    m_hiddenList->clear();
    // HiddenFields gives indexes into the definition. The row in this list is the position within
    // HiddenFields, and that position, not the definition index, is what addField hands to the
    // design.
    for (int d : m_design.HiddenFields()) m_hiddenList->addItem(m_design.Definition()[d].Caption);
    m_view->clear();
    // Items are added in the order of Columns, so a top-level row number is also an index into
    // Columns; modifyField depends on that.
    for (const TListaOszlop &c : m_design.ListFormat().Columns) {
        auto *item = new QTreeWidgetItem(m_view, {c.Caption, QString::number(c.Width) + QStringLiteral(" mm."),
                                                  TListDesign::AlignText(c.Align), QString::number(c.Line) + u'.'});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    }
    m_landscape->setChecked(m_design.ListFormat().Orientation == 1);
    m_widths->setText(m_design.WidthLabel());
    selectRows(hiddenRow, viewRow);
}

void TListaKeszitoFrame::selectRows(int hidden, int visible)
{
    // A row outside the list is skipped and the selection there stays as it is, so callers pass -1
    // for the list they don't want to touch. An empty list is covered too, as no row is below a
    // count of 0.
    if (hidden >= 0 && hidden < m_hiddenList->count()) m_hiddenList->setCurrentRow(hidden);
    if (visible >= 0 && visible < m_view->topLevelItemCount()) {
        m_view->setCurrentItem(m_view->topLevelItem(visible));
        m_view->scrollToItem(m_view->topLevelItem(visible));
    }
}

void TListaKeszitoFrame::addField()
{
    const int row = m_hiddenList->currentRow();
    if (row < 0) return;
    // The design says which hidden row to select next, so several columns can be added one after
    // another. With three hidden columns and the last one added, RefreshView would look for row 2
    // among the two left and select nothing; the row given back settles it.
    const int next = m_design.AddField(row);
    RefreshView();
    selectRows(next, -1);
}

void TListaKeszitoFrame::removeField()
{
    if (!m_view->currentItem()) return;
    const int next = m_design.RemoveField(m_view->indexOfTopLevelItem(m_view->currentItem()));
    RefreshView();
    selectRows(-1, next);
}

void TListaKeszitoFrame::moveField(bool up)
{
    if (!m_view->currentItem()) return;
    const int row = m_view->indexOfTopLevelItem(m_view->currentItem());
    // The selection follows the row the design returns, so that pressing the button again moves on
    // from there.
    const int now = up ? m_design.MoveUp(row) : m_design.MoveDown(row);
    RefreshView();
    selectRows(-1, now);
}

void TListaKeszitoFrame::modifyField()
{
    if (!m_view->currentItem()) return;
    const int row = m_view->indexOfTopLevelItem(m_view->currentItem());
    // The dialog copies the column's values into its fields, so Esc or Bezár leaves the design
    // untouched. The row stays valid meanwhile, as the dialog is modal and the lists behind it
    // can't be edited.
    TMezoFormatumFM dialog(m_design.ListFormat().Columns[row], this);
    if (dialog.exec() != QDialog::Accepted) return;
    m_design.ModifyField(row, dialog.Caption(), dialog.Width(), dialog.Line(), dialog.Align());
    RefreshView();
    selectRows(-1, row);
}

void TListaKeszitoFrame::showFormatMenu()
{
    // Without a menu from SetParameterMenu, F9 and the button do nothing.
    if (m_menu) m_menu->Popup(0, 0, m_formats);
}

bool TListaKeszitoFrame::eventFilter(QObject *watched, QEvent *event)
{
    const bool onHidden = watched == m_hiddenList->viewport();
    const bool onView = watched == m_view->viewport();
    // Only the three drag events are handled here, and the rest goes the normal way. Enter, move
    // and drop events all derive from QDropEvent, which is what makes the cast below valid.
    if ((!onHidden && !onView) || (event->type() != QEvent::DragEnter && event->type() != QEvent::DragMove
                                   && event->type() != QEvent::Drop))
        return QWidget::eventFilter(watched, event);
    auto *drop = static_cast<QDropEvent *>(event);
    QObject *source = drop->source();
    // A selected item of either list is accepted; only a drop from the other list acts.
    const bool fromHidden = source == m_hiddenList && m_hiddenList->currentRow() >= 0;
    const bool fromView = source == m_view && m_view->currentItem();
    if (!fromHidden && !fromView) {
        // Refuses a drag from elsewhere or from a list with no current row. Returning true here
        // and at the end keeps the event from the item view, which would otherwise handle the drop
        // itself.
        event->ignore();
        return true;
    }
    drop->setDropAction(Qt::MoveAction);
    drop->accept();
    if (event->type() == QEvent::Drop) {
        // The drop position is not used: a column goes where AddField or RemoveField puts it. A
        // drop on the list it came from matches neither case, so dragging does not reorder
        // columns; Fel and Le do that.
        if (onView && fromHidden) addField();
        else if (onHidden && fromView) removeField();
    }
    return true;
}

void TListaKeszitoFrame::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_F9: showFormatMenu(); return;
    case Qt::Key_F2: if (OnPreview) OnPreview(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter opens the column dialog only while the list of shown columns has the focus.
        // Elsewhere it goes on to QWidget and so up to the surrounding window, which can use it
        // for its default button.
        if (m_view->hasFocus()) { modifyField(); return; }
        break;
    default: break;
    }
    QWidget::keyPressEvent(e);
}
