/*
 * Builds a modal list form over a database table and a modal dialog for editing one record, the
 * bases that concrete registers derive from. The list reads its rows through a cursor of its own
 * into a model, while the caller's table marks the chosen record; reload() matches the two by
 * bookmark, and positionTable() moves the table to the grid's row before an action. Rows are first
 * read in showEvent(), so captions, columns, index, year filter and start key are set up before
 * the form is shown. The dialog is filled by initialize(), adapted to its mode on the first show,
 * and closed through Store(), which copies the controls to the record before checking it.
 */
#include "masterdata/registerform.h"
#include "masterdata/usage.h"

#include "data/writeoperation.h"

#include "platform/textcut.h"
#include "shell/messages.h"
#include "shell/ui/fieldnavigation.h"
#include "shell/ui/formhelpers.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Runs an action only while its button is shown and enabled (a key must not do what the
// button would refuse).
std::function<void()> whenAvailable(QPushButton *button, std::function<void()> action)
{
    // The button's state is read at the key press, not when the key is bound, so captions and
    // enabling set later by a register still count.
    return [button, action = std::move(action)] {
        if (!button->isHidden() && button->isEnabled()) action();
    };
}

// A line edit stays legible when locked; other widgets have no common read-only state in Qt and
// are disabled instead. Locked fields also leave the tab order.
void setFieldReadOnly(QWidget *w, bool readOnly)
{
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        edit->setReadOnly(readOnly);
    else
        w->setEnabled(!readOnly);
    w->setFocusPolicy(readOnly ? Qt::NoFocus : Qt::StrongFocus);
}

} // namespace

// ---- TRegisterListForm -------------------------------------------------------------------------

TRegisterListForm::TRegisterListForm(mvdata::Table &table, bool maintenance, QWidget *parent)
    : QDialog(parent), m_table(table), m_maintenance(maintenance)
{
    setObjectName(QStringLiteral("RegisterListForm"));
    setModal(true);

    m_model = new reg::TRegisterModel(this);
    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setModel(m_model);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setTabKeyNavigation(false);
    Grid->setAlternatingRowColors(true);
    Grid->setWordWrap(false);
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(Grid->fontMetrics().height() + 6);
    Grid->horizontalHeader()->setHighlightSections(false);
    Grid->horizontalHeader()->setStretchLastSection(true);
    // The filter sees the grid's key presses before the grid does; otherwise typed characters
    // would go to Qt's own keyboard search.
    Grid->installEventFilter(this);
    // setModel() gives the view a new selection model, so this connection has to come after it.
    // Moves made by selectRow() keep the current column and so do not clear what is being typed.
    connect(Grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &now, const QModelIndex &before) {
                // Another column starts a new fast find.
                if (m_fastFind && now.column() != before.column()) {
                    m_fastFind->clear();
                    showFastFind();
                }
            });

    StatusView = new QLabel(this);
    StatusView->setObjectName(QStringLiteral("StatusView"));

    EvFilterView = new QLineEdit(this);
    EvFilterView->setObjectName(QStringLiteral("EvFilterView"));
    // Empty text is acceptable to this validator too, so leaving the edit blank still emits
    // editingFinished; applyYear() then reads it as 0 and clamps it.
    EvFilterView->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), EvFilterView));
    EvFilterView->setMaximumWidth(EvFilterView->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    connect(EvFilterView, &QLineEdit::editingFinished, this, &TRegisterListForm::applyYear);
    m_yearLabel = new QLabel(this);
    auto *yearRow = new QHBoxLayout;
    yearRow->addWidget(EvFilterView);
    yearRow->addWidget(m_yearLabel, 1);
    EvFilterView->hide();
    m_yearLabel->hide();

    BTN_New = KeyButton(this, QString(), "BTN_New");
    BTN_Edit = KeyButton(this, QStringLiteral("Módosítás  [F4]"), "BTN_Edit");
    BTN_Clone = KeyButton(this, QString(), "BTN_Clone");
    BTN_Delete = KeyButton(this, QStringLiteral("Törlés  [F8]"), "BTN_Delete");
    BTN_View = KeyButton(this, QStringLiteral("Részletek  [F10]"), "BTN_View");
    BTN_Export = KeyButton(this, QString(), "BTN_Export");
    BTN_Search = KeyButton(this, QStringLiteral("Keresés  [F12]"), "BTN_Search");
    BTN_Select = KeyButton(this, QStringLiteral("Választ  [Enter]"), "BTN_Select");
    BTN_Exit = KeyButton(this, QStringLiteral("Kilépés  [Esc]"), "BTN_Exit");
    // These three stay hidden until setCloneCaption(), showViewButton() or setExportCaption() is
    // called. While hidden, whenAvailable() also keeps F5, F10 and F11 from acting.
    BTN_Clone->hide();
    BTN_View->hide();
    BTN_Export->hide();

    auto *plate = new QVBoxLayout;
    for (QPushButton *b : {BTN_New, BTN_Edit, BTN_Clone, BTN_Delete, BTN_View, BTN_Export, BTN_Search})
        plate->addWidget(b);
    plate->addStretch(1);
    plate->addWidget(BTN_Select);
    plate->addWidget(BTN_Exit);

    auto *left = new QVBoxLayout;
    left->addLayout(yearRow);
    left->addWidget(Grid, 1);
    left->addWidget(StatusView);
    auto *main = new QHBoxLayout(this);
    main->addLayout(left, 1);
    main->addLayout(plate);

    // The actions are virtual and are called from inside lambdas, so they reach the derived
    // register's overrides although they are bound in the base constructor.
    BindFormKey(this, QKeySequence(Qt::Key_F3), BTN_New, whenAvailable(BTN_New, [this] { NewRecord(); }));
    BindFormKey(this, QKeySequence(Qt::Key_F4), BTN_Edit, whenAvailable(BTN_Edit, [this] { EditRecord(); }));
    BindFormKey(this, QKeySequence(Qt::Key_F5), BTN_Clone, whenAvailable(BTN_Clone, [this] { CloneRecord(); }));
    BindFormKey(this, QKeySequence(Qt::Key_F8), BTN_Delete, whenAvailable(BTN_Delete, [this] { DeleteRecord(); }));
    BindFormKey(this, QKeySequence(Qt::Key_F10), BTN_View, whenAvailable(BTN_View, [this] { ViewRecord(); }));
    BindFormKey(this, QKeySequence(Qt::Key_F11), BTN_Export, whenAvailable(BTN_Export, [this] { ExportList(); }));
    BindFormKey(this, QKeySequence(Qt::Key_F12), BTN_Search, whenAvailable(BTN_Search, [this] { Search(); }));
    auto select = [this] {
        // Enter in the year edit applies the year instead.
        if (EvFilterView->hasFocus()) {
            applyYear();
            // Leaving the edit can emit editingFinished and run applyYear() once more; with the
            // year unchanged and the cursor open, that call returns early.
            Grid->setFocus();
            return;
        }
        Select();
    };
    // Return and the keypad's Enter are separate key codes in Qt, so each needs its own binding.
    BindFormKey(this, QKeySequence(Qt::Key_Return), BTN_Select, select);
    BindFormKey(this, QKeySequence(Qt::Key_Enter), nullptr, select);
    BindFormKey(this, QKeySequence(Qt::Key_Escape), BTN_Exit, [this] { reject(); });

    // Without the maintenance flag the list is a picker: nothing is deleted from it.
    BTN_Delete->setEnabled(maintenance);
    Grid->setFocus();
}

TRegisterListForm::~TRegisterListForm() = default;

void TRegisterListForm::setCaptions(const QString &formCaption, const QString &newCaption, const QString &searchCaption)
{
    setWindowTitle(formCaption);
    BTN_New->setText(newCaption);
    BTN_New->setHidden(newCaption.isEmpty());
    m_searchCaption = searchCaption;
}

void TRegisterListForm::setColumns(const QList<reg::TColumn> &columns)
{
    m_model->setColumns(columns);
    fitColumns();
}

void TRegisterListForm::setIndexName(const QString &tag)
{
    m_indexTag = tag;
    m_indexSet = true;
    // A list already shown takes the new order at once and stays on its row.
    if (m_cursor && m_cursor->isActive()) {
        // The table stands on the grid's row while it stands as shown; the list finds it again.
        const int row = currentRow();
        // This has to happen before the order changes, because afterwards the same row number may
        // mean another record. With the table on the record, reload() finds it by bookmark
        // wherever the new index puts it.
        const bool stood = positionTable();
        m_cursor->setIndexName(tag);
        reload(stood ? row : 0);
    }
}

void TRegisterListForm::setCloneCaption(const QString &caption)
{
    BTN_Clone->setText(caption);
    BTN_Clone->setHidden(caption.isEmpty());
}

void TRegisterListForm::showViewButton() { BTN_View->show(); }

void TRegisterListForm::setExportCaption(const QString &caption)
{
    BTN_Export->setText(caption);
    BTN_Export->setHidden(caption.isEmpty());
}

void TRegisterListForm::enableYearFilter(int year, const QString &registerName)
{
    // Only the state and the edit are set here; the rows are filtered when reload() next opens the
    // cursor through listFilter().
    m_yearFilter = true;
    m_year = reg::ClampYear(reg::StartYear(year));
    EvFilterView->setText(QString::number(m_year));
    m_yearLabel->setText(QStringLiteral(". évi ") + registerName);
    EvFilterView->show();
    m_yearLabel->show();
}

void TRegisterListForm::setYear(int year)
{
    // Goes through the edit so that a year set by code is clamped and applied in the same way as a
    // typed one. Without the year filter applyYear() returns at once and m_year keeps its value.
    EvFilterView->setText(QString::number(year));
    applyYear();
}

void TRegisterListForm::enableFastFind(std::function<bool(QChar)> accepts, int maxLength)
{
    // A null m_fastFind means the feature is off; the other fast-find methods test for that.
    m_fastFind = std::make_unique<reg::TFastFindBuffer>(std::move(accepts), maxLength);
}

QString TRegisterListForm::fastFindText() const { return m_fastFind ? m_fastFind->text() : QString(); }

void TRegisterListForm::startFastFind(const QString &text)
{
    if (!m_fastFind) return;
    // Only the buffer, the status line and the search text change; the current row is not moved
    // here.
    m_fastFind->setText(text);
    showFastFind();
}
bool TRegisterListForm::isListEmpty() const { return m_model->rowCount() == 0; }
int TRegisterListForm::rowCount() const { return m_model->rowCount(); }
QString TRegisterListForm::cellText(int row, int column) const { return m_model->text(row, column); }

int TRegisterListForm::currentRow() const
{
    // Rows without a current cell count as standing on row 0, so -1 means an empty list.
    const QModelIndex i = Grid->currentIndex();
    return i.isValid() ? i.row() : (isListEmpty() ? -1 : 0);
}

bool TRegisterListForm::positionTable()
{
    const int row = currentRow();
    if (row < 0) return false;
    // The record the list showed, compared whole: a row id alone may hold another record now.
    return m_table.gotoRow(m_model->stateAt(row));
}

void TRegisterListForm::selectRow(int row)
{
    const int count = m_model->rowCount();
    if (count == 0 || row < 0) return;
    // A row past the end becomes the last one: with 5 rows, asking for 7 selects row 4. This keeps
    // the selection near its place when the list has become shorter.
    row = qMin(row, count - 1);
    // The column is kept because the search and the fast find work in the current column.
    const int column = Grid->currentIndex().isValid() ? Grid->currentIndex().column() : 0;
    Grid->setCurrentIndex(m_model->index(row, column));
    Grid->scrollTo(m_model->index(row, column));
}

bool TRegisterListForm::selectBookmark(const mvdata::Bookmark &bookmark)
{
    const int row = m_model->rowOf(bookmark);
    if (row < 0) return false;
    selectRow(row);
    return true;
}

void TRegisterListForm::refresh()
{
    // The row number is taken before the new rows are loaded, so it is the line the user was on;
    // it is used only if the table's bookmark is not listed.
    reload(currentRow());
    Grid->setFocus();
}

bool TRegisterListForm::standOnCurrent(const QString &goneDetail)
{
    if (isListEmpty()) return false;
    if (positionTable()) return true;
    // The row no longer stands as the list showed it: nothing is handed over, edited or shown.
    // The record is named as the list showed it (its first columns, the register's key), so the
    // user knows which one: deleted (its row id perhaps taken by another record, or the record
    // stored anew under its key) gives 9002, changed on another desk 9005, and the list is read
    // again.
    const reg::TDeleteRun shown = shownRowDelete();
    // The error is that of the positionTable() call above, so it is read before the list is
    // refreshed. The shown texts must be collected before that too, as they come from the rows
    // about to be replaced.
    const mvdata::DataError error = m_table.lastError();
    if (error.kind == mvdata::DataErrorKind::RowChanged) {
        ShowMessageNo(9005, ChangedSinceListedDetail(shown.what, shown.shown, error.kind));
    } else if (error.kind == mvdata::DataErrorKind::RowGone || error.kind == mvdata::DataErrorKind::RowRemade
               || error.kind == mvdata::DataErrorKind::NoCurrentRow) {
        QString detail = goneDetail;
        if (!shown.shown.isEmpty()) {
            const QString named = ChangedSinceListedDetail(shown.what, shown.shown, error.kind);
            // The line naming the record comes first and the caller's detail below it. With no
            // shown text, the caller's detail stands alone.
            detail = detail.isEmpty() ? named : named + u'\n' + detail;
        }
        ShowMessageNo(9002, detail);
    } else {
        ShowWriteFailure(TWriteFailure::Database, QStringLiteral("(%1)").arg(error.text));
    }
    // Reading the list again may leave another record current, so false is returned and the caller
    // must drop its action, not retry it on the new row.
    refresh();
    return false;
}

reg::TDeleteRun TRegisterListForm::shownRowDelete() const
{
    // On an empty list the particulars go back with their defaults, as they do for the caption
    // when the window has no title.
    reg::TDeleteRun del;
    const int row = currentRow();
    if (row < 0) return del;
    del.seen = m_model->stateAt(row);
    // The list's caption without its frame ("  [  Naplók  ]").
    const QString caption = windowTitle().remove(u'[').remove(u']').simplified();
    if (!caption.isEmpty()) del.what = caption;
    // The row's first two columns as the list shows them (a key and its name, or a two-part key).
    QStringList shown;
    for (int column = 0; column < qMin(2, m_model->columnCount()); ++column)
        if (const QString text = m_model->text(row, column).trimmed(); !text.isEmpty()) shown << text;
    // Cells "K1" and "Bank" give "K1 | Bank"; a blank cell was skipped above, so it leaves no
    // stray separator.
    del.shown = shown.join(QStringLiteral(" | "));
    return del;
}

void TRegisterListForm::setStartNearest(int column, const QString &key)
{
    // The values are only stored; the first showEvent() uses them, so a call after that has no
    // effect on the list.
    m_nearestColumn = column;
    m_nearestKey = key;
}

mvdata::Filter TRegisterListForm::listFilter() const
{
    // The empty filter returned without a year makes reload() switch filtering off and list all
    // rows.
    return m_yearFilter ? mvdata::Filter::eq(QStringLiteral("EV"), m_year) : mvdata::Filter();
}

void TRegisterListForm::reload(int fallbackRow)
{
    // The cursor is made on first use. Being separate from m_table, it can run through the rows
    // without moving the record that callers read.
    if (!m_cursor) {
        m_cursor = std::make_unique<mvdata::Table>(m_table.database(), m_table.tableName());
        m_cursor->cloneFrom(m_table);
        if (m_indexSet) m_cursor->setIndexName(m_indexTag);
    }
    if (!m_cursor->isActive()) {
        const mvdata::Filter filter = listFilter();
        // The filter and its switch are set before open(), so the first read already brings only
        // the wanted rows.
        m_cursor->setFilter(filter);
        m_cursor->setFiltered(!filter.isEmpty());
        m_cursor->open();
    } else {
        // An open cursor keeps the filter it was opened with. A change of filter therefore needs a
        // close() first, as applyYear() does.
        m_cursor->refresh();
    }
    m_model->load(*m_cursor);
    // The table's record wins over the line number, so a record just stored is found even if it
    // sorted elsewhere. An earlier empty list passes -1, which is raised to 0 so that its first
    // record gets selected.
    if (!selectBookmark(m_table.bookmark())) selectRow(qMax(0, fallbackRow));
}

void TRegisterListForm::applyYear()
{
    if (!m_yearFilter) return;
    const int year = reg::ClampYear(EvFilterView->text().toInt());
    // The clamped year is written back so that the edit shows what is applied. setText() does not
    // emit editingFinished, so this does not call the method again.
    EvFilterView->setText(QString::number(year));
    if (year == m_year && m_cursor && m_cursor->isActive()) return;
    m_year = year;
    if (m_cursor) m_cursor->close();
    // Before the first show only the year is kept and showEvent() reads the rows later.
    // yearChanged() comes last, so on a loaded list an override already sees the new year's rows.
    if (m_loaded) reload(0);
    yearChanged();
}

void TRegisterListForm::fitColumns()
{
    const QFontMetrics fm = Grid->fontMetrics();
    const int digit = fm.horizontalAdvance(QLatin1Char('n'));
    int total = 0;
    const auto &columns = m_model->columns();
    for (int i = 0; i < columns.size(); ++i) {
        // The wider of contents and title counts: 20 characters at 7 pixels are 140, a title of 80
        // pixels needs 104, so the column becomes 140 + 12 = 152.
        const int w = qMax(digit * columns[i].widthChars, fm.horizontalAdvance(columns[i].title) + 24) + 12;
        Grid->setColumnWidth(i, w);
        total += w;
    }
    // The cap keeps a register with many columns from forcing a very wide minimum; fitToScreen()
    // widens the form later where there is room.
    Grid->setMinimumWidth(qMin(total + 24, 900));
    // Whole rows under the titles, no row cut off at the bottom.
    Grid->setMinimumHeight(Grid->horizontalHeader()->sizeHint().height()
                           + Grid->verticalHeader()->defaultSectionSize() * 16 + 2 * Grid->frameWidth());
}

void TRegisterListForm::Search()
{
    if (isListEmpty()) return;
    QString text = m_searchText;
    // Cancelling leaves the previous search text untouched, since the prompt works on a copy.
    if (!ShowInputQuery(text, m_searchCaption, QStringLiteral("Adja meg a keresett szövegrészt : "))) return;
    m_searchText = reg::SearchUpper(text);
    // With no current cell the index has column -1, which would name no column; the first one is
    // searched instead.
    const int column = qMax(0, Grid->currentIndex().column());
    const int row = reg::SearchWalk(currentRow(), rowCount(),
                                    [this, column](int r) { return m_model->text(r, column); }, m_searchText);
    selectRow(row);
    Grid->setFocus();
}

void TRegisterListForm::Select()
{
    if (isListEmpty()) {
        // Acceptance here happens without positionTable(), so for such registers an accepted
        // dialog does not prove that the table stands on a chosen row.
        if (m_selectWhenEmpty)
            accept();
        else
            reject();
        return;
    }
    // What is handed over is the record chosen, or nothing (the user told, the list read again).
    if (!standOnCurrent()) return;
    accept();
}

int TRegisterListForm::fastFindRow(const QString &buffer) const
{
    // The rows searched are those loaded in the model, so typing neither reads the database nor
    // moves the table.
    const int column = qMax(0, Grid->currentIndex().column());
    return reg::LocatePrefix(rowCount(), [this, column](int r) { return m_model->text(r, column); }, buffer);
}

bool TRegisterListForm::fastFindKey(QKeyEvent *event)
{
    // Returning false passes the key on to the grid; Ctrl and Alt combinations are never taken as
    // typed text.
    if (!m_fastFind || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    if (event->key() == Qt::Key_Backspace) {
        // The shorter text is looked up afresh, so the selection can go back to an earlier row.
        // Backspace is swallowed even when there is nothing to remove.
        if (m_fastFind->backspace()) {
            const int row = fastFindRow(m_fastFind->text());
            if (row >= 0) selectRow(row);
        }
        showFastFind();
        return true;
    }
    const QString typed = event->text();
    // Arrow keys carry no text and Enter carries a control character, so they fail this test and
    // keep their usual meaning.
    if (typed.size() != 1 || !typed[0].isPrint() || !m_fastFind->accepts(typed[0])) return false;
    // An accepted character that the buffer does not take is still swallowed, so that the grid
    // does not start a search with it.
    if (!m_fastFind->type(typed[0])) return true;
    // With rows "Alma" and "Barack", typing B selects the second; a following x makes "Bx", which
    // matches nothing, so the buffer returns to "B" and the row stays.
    const int row = fastFindRow(m_fastFind->text());
    if (row < 0)
        m_fastFind->backspace();   // a character that matches nothing is dropped
    else
        selectRow(row);
    showFastFind();
    return true;
}

void TRegisterListForm::showFastFind()
{
    const QString text = m_fastFind ? m_fastFind->text() : QString();
    // A buffer of blanks alone shows nothing and leaves the search text as it was. Otherwise the
    // text is shown untrimmed, as typed.
    StatusView->setText(text.trimmed().isEmpty() ? QString() : QStringLiteral(" GyorsKeresés : ") + text);
    // The next F12 offers what was typed.
    if (!text.trimmed().isEmpty()) m_searchText = reg::SearchUpper(text);
}

bool TRegisterListForm::eventFilter(QObject *watched, QEvent *event)
{
    // The event type is tested before the cast, which is valid only for key events.
    if (watched == Grid && event->type() == QEvent::KeyPress && fastFindKey(static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TRegisterListForm::showEvent(QShowEvent *event)
{
    if (!m_loaded) {
        // From here on applyYear() reads rows itself. The flag also keeps a later show from
        // reloading the list and losing the user's position.
        m_loaded = true;
        reload(0);
        // This replaces the position reload() found. The walk expects the column in ascending
        // order: for 10, 20, 30 and the key 25 it stops at 30, and for 99 at the last row. On an
        // empty list selectRow() does nothing.
        if (m_nearestColumn >= 0) {
            int row = 0;
            while (row < rowCount() - 1 && QString::compare(cellText(row, m_nearestColumn), m_nearestKey) < 0) ++row;
            selectRow(row);
        }
        Grid->setFocus();
        adjustSize();
        QDialog::showEvent(event);
        // Runs after the base handler, which may place the dialog itself, so the centring done
        // here has the last word.
        fitToScreen();
        return;
    }
    QDialog::showEvent(event);
}

void TRegisterListForm::fitToScreen()
{
    // As wide as the columns ask, so wide lists show without scrolling where the screen has
    // room, and in the middle of the screen, so the button plate is never cut off.
    int columns = 0;
    for (int c = 0; c < Grid->model()->columnCount(); ++c) columns += Grid->columnWidth(c);
    // Everything around the viewport is kept and the columns are added: a form of 700 with a
    // viewport of 500 and columns of 640 asks for 844. On a screen 800 wide it gets 760.
    const int wanted = width() - Grid->viewport()->width() + columns + 4;
    if (QScreen *s = screen()) {
        const QRect room = s->availableGeometry();
        if (wanted > width()) resize(qMin(wanted, room.width() - 40), height());
    }
    CenterOnScreen(this);
}

// ---- TRegisterDialog ------------------------------------------------------------------------------

TRegisterDialog::TRegisterDialog(int mode, const QString &caption, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_mode(mode)
{
    setObjectName(QStringLiteral("RegisterDialog"));
    setWindowTitle(caption);
    setModal(true);

    ViewIndicator = new QLabel(QStringLiteral("Megtekintés"), this);
    ViewIndicator->setObjectName(QStringLiteral("ViewIndicator"));
    ViewIndicator->setStyleSheet(QStringLiteral("QLabel { color: #1f4e8c; font-weight: bold; }"));
    ViewIndicator->setVisible(mode == 0);

    m_form = new QFormLayout;
    m_form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Fields keep the widths given by addLineEdit() instead of stretching across the form.
    m_form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);

    BTN_Store = KeyButton(this, QStringLiteral("Mentés  [PgDn]"), "BTN_Store");
    BTN_Exit = KeyButton(this, QStringLiteral("Kilépés  [Esc]"), "BTN_Exit");
    BindStoreAndExitKeys(this, BTN_Store, [this] { Store(); }, BTN_Exit);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ViewIndicator);
    buttons->addStretch(1);
    buttons->addWidget(BTN_Store);
    buttons->addWidget(BTN_Exit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_form);
    layout->addSpacing(8);
    layout->addLayout(buttons);
}

TRegisterDialog::~TRegisterDialog() = default;

void TRegisterDialog::addFieldRow(const QString &label, QWidget *control)
{
    m_form->addRow(label, control);
    // The order of calls matters: ApplyMode() walks this list to find the first field to focus.
    m_fields.append(control);
}

QLineEdit *TRegisterDialog::addLineEdit(const QString &label, const char *objectName, int width)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(objectName));
    edit->setMaxLength(width);
    // Only the visible size is bounded, not the text length: a width of 2 is drawn for 4
    // characters and one of 200 for 70, yet 2 and 200 can be typed.
    const int chars = qBound(4, width, 70);
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('n')) * chars + 16);
    // A short code keeps its own width instead of a text field's.
    if (width <= 10) edit->setMaximumWidth(edit->minimumWidth());
    addFieldRow(label, edit);
    return edit;
}

QLineEdit *TRegisterDialog::addNumberEdit(const QString &label, const char *objectName, int digits)
{
    QLineEdit *edit = addLineEdit(label, objectName, digits);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(digits)), edit));
    return edit;
}

void TRegisterDialog::initialize()
{
    // Belongs in the concrete register's constructor: the controls must exist before the keys are
    // attached, and RecordToControls() is pure virtual, so the base constructor could not call it.
    m_keys = new TBiDirKeys(this);
    m_keys->attachAll(this);
    m_keys->OnKey = [this](QWidget *field, QKeyEvent *e) {
        if (e->key() != Qt::Key_F2) return false;
        // In view mode F2 still counts as handled, but no picker opens, so the value cannot
        // change.
        if (m_mode != 0) PickField(field);
        return true;
    };
    RecordToControls();
}

void TRegisterDialog::lockForView()
{
    for (QWidget *f : m_fields) setFieldReadOnly(f, true);
    // The fields have just lost their focus policy, so the exit button is given one to have
    // somewhere for the focus to go.
    BTN_Exit->setFocusPolicy(Qt::StrongFocus);
    BTN_Exit->setFocus();
}

void TRegisterDialog::ApplyMode()
{
    ViewIndicator->setVisible(m_mode == 0);
    if (m_mode == 0) {
        lockForView();
        return;
    }
    // Only editing locks the key. In mode 2, and in modes a register adds, the key fields stay
    // open unless ApplyMode() is overridden.
    if (m_mode == 1)
        for (QWidget *f : m_keyFields) setFieldReadOnly(f, true);
    for (QWidget *f : m_fields)
        if (FocusEdit(f)) break;
}

void TRegisterDialog::Store()
{
    if (m_mode == 0) {
        reject();
        return;
    }
    // The checks read the record, not the controls, so the copy comes first. After a failed check
    // the record object therefore already holds the rejected values while the dialog stays open.
    ControlsToRecord();
    const reg::TFieldCheck check = CheckRecord();
    if (check.failed()) {
        ShowMessageNo(check.message, check.detail);
        FocusEdit(FieldControl(check.field));
        return;
    }
    accept();
}

void TRegisterDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_applied) {
        // The mode is applied once, when the dialog is shown and its constructor has finished, so
        // an overridden ApplyMode() is reached. A later show leaves focus and locks alone.
        m_applied = true;
        ApplyMode();
    }
}

QString FieldText(const QLineEdit *edit, int width)
{
    // Trimming comes first so that leading blanks do not use up the width.
    return mv::cutToWidth(edit->text().trimmed(), width);
}

reg::TRefusal UseRefusal(const QString &use, int number, const QString &lead, const QString &subject)
{
    if (use.isEmpty()) return {};
    // Tested before the number, so a failed look-up is not reported under a message that claims a
    // use.
    if (usage::IsLookupFailure(use))
        return reg::TRefusal{0, QStringLiteral("A kijelölt tétel nem törölhető, mert nem ellenőrizhető, hogy használja-e "
                                               "valami:\n") + use};
    // With the subject "bizonylat:" a use beginning so gets the register's message; one beginning
    // "napló:" falls through to the general wording below.
    if (number != 0 && (subject.isEmpty() || use.startsWith(subject))) return reg::TRefusal{number, use};
    // The lead is used only when number is 0; a use that does not fit the numbered message gets
    // the general sentence even if a lead was given.
    const QString first = number != 0 || lead.isEmpty()
                              ? QStringLiteral("A kijelölt tétel nem törölhető, mert használatban van:")
                              : lead;
    return reg::TRefusal{0, first + u'\n' + use};
}

int FieldNumber(const QLineEdit *edit)
{
    // Empty text gives 0, and so does a number too large for int, because toInt() returns 0 when
    // it fails.
    return edit->text().trimmed().toInt();
}

bool RunPicker(TRegisterListForm &list, bool found, int column, const QString &key)
{
    // Has to precede exec(), whose first show uses the start key. A found key needs none, as the
    // list opens on the table's own row.
    if (!found && column >= 0) list.setStartNearest(column, key);
    return list.exec() == QDialog::Accepted;
}
