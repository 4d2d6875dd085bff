/*
 * Lists the VAT types of a year for maintenance or picking, edits them in a dialog and offers a
 * tree of VAT-return rows to choose from. The list's commands bind a record to the table cursor,
 * wrap both in a store run and leave the sequence of dialog, checks and storing to the reg
 * runners. The dialog edits the caller's record by reference and passes its four return-row fields
 * to the tree chooser, which answers with a two-character code. The pickers open the same list and
 * chooser modally. Reading a record takes the row the table stands on, so the cursor has to be
 * placed first.
 */
#include "masterdata/afatipus.h"

#include "data/dgear.h"
#include "data/evadatok.h"
#include "masterdata/szamlatukor.h"
#include "masterdata/usage.h"
#include "shell/appcontext.h"
#include "shell/conversions.h"
#include "shell/messages.h"
#include "shell/ui/formhelpers.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace afatipus;

namespace {

constexpr int NameTyped = 50, NameStored = 40;

// A percentage as the dialog shows it ("27,00").
QString percentText(const Money &value)
{
    return FormatAmount(QString(), true, value);
}

} // namespace

// ---- the VAT-type dialog ----------------------------------------------------------------------

TAFATipusDlg::TAFATipusDlg(TAFATipusRecord &rec, int mode, QWidget *parent)
    : TRegisterDialog(mode, QStringLiteral("  [  ÁFA típus adatai  ]  "), parent), m_rec(rec)
{
    setObjectName(QStringLiteral("AFATipusDlg"));
    EvView = addLineEdit(QStringLiteral("Év : "), "EvView", 4);
    // Digits only, so ControlsToRecord converts either a number or an empty text, which gives 0.
    // At most 9999 can be typed, which fits the int16_t of the record.
    AcceptOnly(EvView, QStringLiteral("[0-9]{0,4}"), 4);
    AFATipusView = addLineEdit(QStringLiteral("Típuskód :"), "AFATipusView", 3);
    AcceptOnly(AFATipusView, QStringLiteral("[0-9]{0,3}"), 3);
    SzovegView = addLineEdit(QStringLiteral("Megnevezés :"), "SzovegView", NameTyped);
    auto *rows = new QWidget(this);
    auto *rowLayout = new QHBoxLayout(rows);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 4; ++i) {
        BevSorView[i] = new QLineEdit(rows);
        BevSorView[i]->setObjectName(QStringLiteral("BevSor%1View").arg(i + 1));
        AcceptOnly(BevSorView[i], QStringLiteral("[0-9]{0,2}"), 2);
        // Room for three digits plus a margin, although two can be typed, so that the text is not
        // pressed against the frame.
        BevSorView[i]->setFixedWidth(BevSorView[i]->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 14);
        rowLayout->addWidget(BevSorView[i]);
        // A one-digit row code is stored with "0" in front.
        connect(BevSorView[i], &QLineEdit::editingFinished, this,
                [edit = BevSorView[i]] { edit->setText(ReturnRowCode(edit->text())); });
    }
    rowLayout->addStretch(1);
    addField(QStringLiteral("Bevallás sorai [F2] :"), rows);
    AFASzazalekView = addLineEdit(QStringLiteral("Alapértelmezett ÁFA% :"), "AFASzazalekView", 6);
    // Two digits at most on either side of the separator, so 99,99 is the highest rate that can be
    // typed. Comma and dot are both let through.
    AcceptOnly(AFASzazalekView, QStringLiteral("[0-9]{0,2}([,.][0-9]{0,2})?"), 5);
    setKeyFields({EvView, AFATipusView});
    initialize();
}

void TAFATipusDlg::RecordToControls()
{
    EvView->setText(QString::number(m_rec.EV));
    // A code of 0 means none was given yet, so the field stays empty instead of showing "0".
    AFATipusView->setText(m_rec.AFATIPUS ? QString::number(m_rec.AFATIPUS) : QString());
    SzovegView->setText(m_rec.SZOVEG);
    for (int i = 0; i < 4; ++i) BevSorView[i]->setText(m_rec.BEVSOR[i]);
    AFASzazalekView->setText(percentText(m_rec.AFASZAZ));
}

// Writes straight into the caller's record, since m_rec is a reference. An empty year or code
// becomes 0, and a code of 0 is what CheckVatTypeRecord refuses.
void TAFATipusDlg::ControlsToRecord()
{
    m_rec.EV = int16_t(EvView->text().toInt());
    m_rec.AFATIPUS = int16_t(AFATipusView->text().toInt());
    m_rec.SZOVEG = SzovegView->text();
    for (int i = 0; i < 4; ++i) m_rec.BEVSOR[i] = BevSorView[i]->text();
    m_rec.AFASZAZ = TextToCurrency(AFASzazalekView->text());
    // The record takes its stored form here: a name longer than 40 characters is cut and a row
    // typed as "5" becomes "05". CheckRecord reads the same record, so after this step it judges
    // the values as they would be stored.
    NormalizeVatTypeRecord(m_rec);
}

reg::TFieldCheck TAFATipusDlg::CheckRecord()
{
    return CheckVatTypeRecord(m_rec);
}

// Turns the field number of a failed check back into its input. The number is a VatTypeField that
// CheckVatTypeRecord cast to int, so a new enum value needs a case here as well.
QWidget *TAFATipusDlg::FieldControl(int field) const
{
    switch (VatTypeField(field)) {
    case VatTypeField::Code: return AFATipusView;
    case VatTypeField::Name: return SzovegView;
    default: return nullptr;
    }
}

// Opens the return-row chooser for whichever of the four row fields was passed in. The year and
// code typed so far decide what is offered: code 510 asks for the EU rows, code 27 for the others.
bool TAFATipusDlg::PickField(QWidget *field)
{
    for (QLineEdit *edit : BevSorView) {
        if (edit != field) continue;
        QString code = edit->text().trimmed();
        if (SelectVatReturnRow(EvView->text().toInt(), code, AFATipusView->text().toInt() >= FirstEuCode, this))
            edit->setText(ReturnRowCode(code));
        // True says that the field has a chooser, not that something was chosen; after a cancel
        // the field just keeps its text.
        return true;
    }
    return false;
}

bool RunAFATipusDlg(TAFATipusRecord &rec, int mode, QWidget *parent)
{
    TAFATipusDlg dlg(rec, mode, parent);
    return dlg.exec() == QDialog::Accepted;
}

// ---- the list --------------------------------------------------------------------------------------

TAFATipusFM::TAFATipusFM(bool maintenance, bool euRegime, int year, QWidget *parent)
    : TRegisterListForm(DGear()->DB_AFATipus, maintenance, parent), m_euRegime(euRegime)
{
    setObjectName(QStringLiteral("AFATipusFM"));
    setCaptions(QStringLiteral("  [  ÁFA típusok  ]  "), QStringLiteral("Új típus  [F3]"), QStringLiteral("ÁFA típus keresése"));
    setIndexName(QStringLiteral("AFATIPUSOK"));
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    setColumns({{QStringLiteral("AFATIPUS"), QStringLiteral("Típuskód"), 6, right},
                {QStringLiteral("SZOVEG"), QStringLiteral("Típus megnevezése"), 40},
                {QStringLiteral("BEVSOR1"), QStringLiteral("1."), 3, Qt::AlignCenter},
                {QStringLiteral("BEVSOR2"), QStringLiteral("2."), 3, Qt::AlignCenter},
                {QStringLiteral("BEVSOR3"), QStringLiteral("3."), 3, Qt::AlignCenter},
                {QStringLiteral("BEVSOR4"), QStringLiteral("4."), 3, Qt::AlignCenter}});
    showViewButton();
    // ListYear replaces a year below 1980 by the current one, so a caller may pass 0.
    enableYearFilter(ListYear(year), QStringLiteral("ÁFA típusok"));
    // The buffer takes digits only, and no more of them than a type code can have.
    enableFastFind([](QChar c) { return c >= u'0' && c <= u'9'; }, MaxCodeDigits);
}

// Asks for the year at every call, so the filter follows the year filter of the list, while the EU
// restriction stays as the constructor set it.
mvdata::Filter TAFATipusFM::listFilter() const { return ListFilter(year(), m_euRegime); }

int TAFATipusFM::fastFindRow(const QString &buffer) const
{
    // Compared as a whole number with column 0, the AFATIPUS column: "27" finds type 27 but does
    // not stop at 270. Moving that column would break the search.
    const int code = FastFindCode(buffer);
    for (int r = 0; r < rowCount(); ++r)
        if (cellText(r, 0).toInt() == code) return r;
    // Nothing yet: the row stays and the digits typed so far are kept ("1", "10", then 107).
    return currentRow();
}

namespace {

// Gathers what the reg runners need to handle one VAT type. The callbacks hold the list by pointer
// and the record by reference, so both must outlive the run; the callers keep the record as a
// local variable and use the run within the same method.
reg::TStoreRun vatTypeRun(TAFATipusFM *list, TAFATipusok &record)
{
    reg::TStoreRun run;
    run.table = &list->table();
    run.record = &record;
    run.tag = QStringLiteral("AFATIPUS");
    // Built at each call, so the keys are those now in the record, including what the dialog has
    // written into it.
    run.keys = [&record] { return QStringList{QString::number(record.rec.EV), QString::number(record.rec.AFATIPUS)}; };
    run.dialog = [list, &record](int mode) { return RunAFATipusDlg(record.rec, mode, list); };
    // A cleared record takes the year shown in the list, so a new type is proposed for the year
    // the user is looking at.
    run.clear = [list, &record] {
        TAFATipusok::ClearRecord(record.rec);
        record.rec.EV = int16_t(list->year());
    };
    // Tested on the type's own year, whatever year the list shows.
    run.duplicate = [list, &record] {
        return VatTypeExists(*list->table().database(), record.rec.EV, record.rec.AFATIPUS) ? reg::TRefusal{1803, {}}
                                                                                           : reg::TRefusal{};
    };
    // The same number as in the duplicate test above, so a taken key is reported with the same
    // message in both cases.
    run.keyTakenMessage = 1803;
    return run;
}

} // namespace

void TAFATipusFM::NewRecord()
{
    TAFATipusok record(&table());
    reg::RunNew(vatTypeRun(this, record));
    refresh();
}

void TAFATipusFM::EditRecord()
{
    // The record reads the row under the table cursor, so the cursor must first be brought to the
    // row marked in the grid. If that fails, no dialog opens.
    if (!standOnCurrent()) return;
    TAFATipusok record(&table());
    reg::RunEdit(vatTypeRun(this, record));
    refresh();
}

void TAFATipusFM::ViewRecord()
{
    if (!standOnCurrent()) return;
    TAFATipusok record(&table());
    reg::RunView(vatTypeRun(this, record));
    // Viewing stores nothing, so the list is not read again and only the focus goes back to the
    // grid.
    Grid->setFocus();
}

void TAFATipusFM::DeleteRecord()
{
    if (!standOnCurrent()) return;
    TAFATipusok record(&table());
    reg::TDeleteRun del = shownRowDelete();
    del.confirmMessage = 1804;
    // Looks up uses by the year and code of the record. A text that is not empty refuses the
    // delete and is appended to the message, so the user sees where the type is used; the refusal
    // has number 0 because it brings its own text.
    del.inUse = [&record] {
        const QString use = usage::VatTypeUse(record.rec.EV, record.rec.AFATIPUS);
        return use.isEmpty() ? reg::TRefusal{}
                             : reg::TRefusal{0, QStringLiteral("A kijelölt ÁFA típus nem törölhető, mert használatban van:\n") + use};
    };
    reg::RunDelete(vatTypeRun(this, record), del);
    refresh();
}

// ---- the VAT-return row chooser ----------------------------------------------------------------

namespace {

// Copies a node and everything below it into the tree; a null parent makes a top-level item. The
// selected node is recognised by its address, so `selected` must point into the same VatRowTree.
// If it is never met, *selectedItem keeps its earlier value.
void addNodes(QTreeWidgetItem *parent, QTreeWidget *tree, const VatRowNode &node, const VatRowNode *selected,
              QTreeWidgetItem **selectedItem)
{
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    item->setText(0, node.text);
    if (&node == selected) *selectedItem = item;
    for (const auto &child : node.children) addNodes(item, tree, *child, selected, selectedItem);
}

// Every item in tree order, all levels.
QList<QTreeWidgetItem *> allItems(QTreeWidget *tree)
{
    QList<QTreeWidgetItem *> out;
    // A std::function and not auto, because the lambda has to call itself by name.
    std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *i) {
        out << i;
        for (int c = 0; c < i->childCount(); ++c) walk(i->child(c));
    };
    for (int t = 0; t < tree->topLevelItemCount(); ++t) walk(tree->topLevelItem(t));
    return out;
}

} // namespace

TAFASorValasztoDlg::TAFASorValasztoDlg(int year, const QString &currentCode, bool euRows, QWidget *parent)
    : QDialog(parent), m_searchText(currentCode)
{
    setObjectName(QStringLiteral("AFASorValasztoDlg"));
    setWindowTitle(QStringLiteral("  [  ÁFA bevallás sorai  ]"));
    TipusSelectTree = new QTreeWidget(this);
    TipusSelectTree->setObjectName(QStringLiteral("TipusSelectTree"));
    TipusSelectTree->setHeaderHidden(true);
    TipusSelectTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    TipusSelectTree->setContextMenuPolicy(Qt::CustomContextMenu);
    TipusSelectTree->setMinimumSize(TipusSelectTree->fontMetrics().horizontalAdvance(QLatin1Char('n')) * 80,
                                    TipusSelectTree->fontMetrics().height() * 24);
    connect(TipusSelectTree, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Csomópontok bezárása"), this, [this] { expandAll(false); });
        menu.addAction(QStringLiteral("Csomópontok kinyitása"), this, [this] { expandAll(true); });
        menu.exec(TipusSelectTree->viewport()->mapToGlobal(at));
    });

    VatRowTree rows;
    TAFASorokRec rowRec;
    // Declared outside the branch so that a locally made TEvAdatok lives as long as `rules` points
    // to it. It is created only when the application context has none.
    std::unique_ptr<TEvAdatok> own;
    TEvAdatok *rules = appContext().evAdatok;
    if (!rules) {
        own = std::make_unique<TEvAdatok>();
        rules = own.get();
    }
    // Year 0 stands for the current year. The call fills `rows`, whose `selected` node is then
    // matched while the tree items are built.
    rules->LoadVatRowTree(&rows, year ? year : QDate::currentDate().year(), currentCode.trimmed(), euRows, rowRec);
    QTreeWidgetItem *selected = nullptr;
    // The items take over the node texts only, so `rows` may go when the constructor ends.
    for (const auto &root : rows.roots()) addNodes(nullptr, TipusSelectTree, *root, rows.selected, &selected);
    if (selected) {
        TipusSelectTree->setCurrentItem(selected);
        TipusSelectTree->scrollToItem(selected);
    }

    auto *select = new QPushButton(QStringLiteral("Választ  [Enter]"), this);
    auto *exit = new QPushButton(QStringLiteral("Kilépés  [Esc]"), this);
    auto *search = new QPushButton(QStringLiteral("Keresés  [F12]"), this);
    // Without this a button could take the focus from the tree or, as an auto-default button,
    // answer Enter itself instead of leaving it to the binding below.
    for (QPushButton *b : {select, exit, search}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
    }
    BindFormKey(this, QKeySequence(Qt::Key_Return), select, [this] { Select(); });
    // Qt reports the keypad's Enter as a key of its own. It gets no button, since the select
    // button already belongs to Return.
    BindFormKey(this, QKeySequence(Qt::Key_Enter), nullptr, [this] { Select(); });
    BindFormKey(this, QKeySequence(Qt::Key_Escape), exit, [this] { reject(); });
    BindFormKey(this, QKeySequence(Qt::Key_F12), search, [this] { Search(); });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(search);
    buttons->addStretch(1);
    buttons->addWidget(select);
    buttons->addWidget(exit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TipusSelectTree, 1);
    layout->addLayout(buttons);
    TipusSelectTree->setFocus();
}

QString TAFASorValasztoDlg::chosenCode() const
{
    // Reads the tree's current item, so after the dialog closes the code can be fetched as long as
    // the dialog object exists. Without a current item the result is empty.
    const QTreeWidgetItem *item = TipusSelectTree->currentItem();
    return item ? item->text(0).trimmed().left(2) : QString();
}

void TAFASorValasztoDlg::Select()
{
    QTreeWidgetItem *item = TipusSelectTree->currentItem();
    if (!item) return;
    if (item->childCount() > 0) {
        item->setExpanded(!item->isExpanded());
        return;
    }
    accept();
}

// Upper-cases both texts, so case does not matter. Each search starts again at the top, so
// repeating a text finds the same first row; an empty text matches the very first item, and
// without a match the current row stays.
void TAFASorValasztoDlg::Search()
{
    QString text = m_searchText;
    if (!ShowInputQuery(text, QStringLiteral("ÁFA bevallás sor keresése"), QStringLiteral("Adja meg a keresett szövegrészt :")))
        return;
    // Kept even when nothing matches, so the next F12 offers it again. Before the first search the
    // proposal is the row code the dialog was opened with.
    m_searchText = text;
    const QString wanted = text.trimmed().toUpper();
    for (QTreeWidgetItem *item : allItems(TipusSelectTree)) {
        if (!item->text(0).toUpper().contains(wanted)) continue;
        TipusSelectTree->setCurrentItem(item);
        TipusSelectTree->scrollToItem(item);
        break;
    }
    TipusSelectTree->setFocus();
}

// Opens or closes the current item and all levels below it, not the whole tree; without a current
// item nothing happens.
void TAFASorValasztoDlg::expandAll(bool expand)
{
    QTreeWidgetItem *item = TipusSelectTree->currentItem();
    if (!item) return;
    std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *i) {
        i->setExpanded(expand);
        for (int c = 0; c < i->childCount(); ++c) walk(i->child(c));
    };
    walk(item);
}

// ---- pickers -------------------------------------------------------------------------------------------

bool SelectVatType(TAFATipusRecord &Rec, int Year, bool EuRegime, int Code, bool Force, QWidget *parent)
{
    TDGear *gear = DGear();
    // With no open VAT-type table the picker gives up before touching Rec.
    if (!gear || !gear->DB_AFATipus.isActive()) return false;
    mvdata::Table &t = gear->DB_AFATipus;
    bool found = false;
    // In EU regime a code below 500 counts as not found even if such a type exists: code 27 leads
    // to the list, code 510 is looked up.
    if (!EuRegime || Code >= FirstEuCode) found = t.locate(QStringLiteral("EV;AFATIPUS"), {Year, Code});
    // The cursor needs a row to read from, so a failed look-up falls back to the first one. That
    // row is then what Rec holds if the list is cancelled.
    if (!found) t.first();
    TAFATipusok record(&t);
    if (record.Read())
        Rec = record.rec;
    else
        TAFATipusok::ClearRecord(Rec);
    if (!Force && found) return true;
    TAFATipusFM list(false, EuRegime, Year, parent);
    if (!RunPicker(list)) return false;
    // The list works on this same table, so the second Read takes the row the picker left the
    // cursor on.
    if (!record.Read()) return false;
    Rec = record.rec;
    return true;
}

bool SelectVatReturnRow(int Year, QString &Code, bool EuRows, QWidget *parent)
{
    TAFASorValasztoDlg dlg(Year, Code, EuRows, parent);
    if (dlg.exec() != QDialog::Accepted) return false;
    Code = dlg.chosenCode();
    return true;
}

void ShowVatTypes(QWidget *parent)
{
    // Opened for maintenance, without the EU restriction; ListYear turns the 0 into the current
    // year.
    TAFATipusFM form(true, false, 0, parent);
    form.exec();
}
