/*
 * Maintains the register of transfer definitions through a list window and an editor dialog. For
 * each action the list makes a TAKodBuffer on its table, and for an existing definition loads the
 * current row into it. The dialog shows that buffer in its controls and line grid and writes them
 * back into it, but stores nothing in the database. Storing, deleting and the test for a code
 * already taken are done by the list once the dialog has closed. Before an edit or a delete the
 * list takes a snapshot of the definition and passes it to the write. The list also serves as a
 * chooser.
 */
#include "periodend/transferdefsform.h"

#include "periodend/performedtransfers.h"
#include "periodend/transferdefs.h"

#include "controls/variantgrid.h"
#include "data/dgear.h"
#include "data/writeoperation.h"
#include "masterdata/szamlatukor.h"
#include "platform/interaction.h"
#include "platform/textcut.h"
#include "shell/appcontext.h"
#include "shell/messages.h"
#include "shell/rights.h"
#include "shell/settings.h"
#include "shell/ui/formhelpers.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace periodend {

namespace {

// CheckRecord returns these numbers to name the field at fault, and FieldControl turns them back
// into a control; a number other than the first two leads to the grid.
enum TDefField { CodeField = 0, NameField = 1, LinesField = 2 };
constexpr int CodeWidth = 6;
constexpr int NameWidth = 50;
// Longest text of each grid column in characters. The order must agree with TTransferColumn, the
// titles and cellsOf, so a moved column has to move in all of them.
constexpr int ColumnWidths[7] = {8, 8, 8, 50, 1, 8, 8};

bool isAccountColumn(int col)
{
    return col == int(TTransferColumn::Mit) || col == int(TTransferColumn::Mire) || col == int(TTransferColumn::Via)
           || col == int(TTransferColumn::Gain) || col == int(TTransferColumn::Loss);
}

// gridLines is the way back: it reads these cells by TTransferColumn, so the order here is
// binding. The rounding flag travels as "I" or as an empty cell.
QVariantList cellsOf(const TAKodSorRecord &l)
{
    return QVariantList{l.MIT.trimmed(), l.MIRE.trimmed(), l.ATVSZAMLA.trimmed(), l.SZOVEG.trimmed(),
                        l.KEREKITES ? QStringLiteral("I") : QString(), l.NYERESEG.trimmed(), l.VESZTESEG.trimmed()};
}

// Puts a button of the plate right below another one.
bool placeBelow(QWidget *anchor, QWidget *button, QLayout *layout)
{
    // For an item that is a plain widget or a spacer, layout() is null; the recursion ends here.
    if (!layout) return false;
    // Only a box layout can insert at a position. When the anchor is not directly in this one,
    // indexOf gives -1 and the search goes on in the nested layouts.
    if (auto *box = qobject_cast<QBoxLayout *>(layout); box && box->indexOf(anchor) >= 0) {
        box->insertWidget(box->indexOf(anchor) + 1, button);
        return true;
    }
    for (int i = 0; i < layout->count(); ++i)
        if (placeBelow(anchor, button, layout->itemAt(i)->layout())) return true;
    return false;
}

void placeBelow(QWidget *anchor, QWidget *button)
{
    // A button that found no place would lie over other controls, so it is hidden. The anchor must
    // already have a parent widget.
    if (!placeBelow(anchor, button, anchor->parentWidget()->layout())) button->hide();
}

TAKodSorRecord emptyLine()
{
    // Fields that have no grid column get their values from ClearRecord.
    TAKodSorRecord l;
    TAKodSorok::ClearRecord(l);
    return l;
}

} // namespace

// ---- TAtvezetesDlg ---------------------------------------------------------------------------

TAtvezetesDlg::TAtvezetesDlg(TAKodBuffer &buffer, int mode, QWidget *parent)
    : TRegisterDialog(mode, QStringLiteral("  [  Átvezetések adatai  ]  "), parent), m_buffer(buffer)
{
    setObjectName(QStringLiteral("AtvezetesDlg"));
    AtvezetesKodView = addNumberEdit(QStringLiteral("Átvezetés kódja :"), "AtvezetesKodView", CodeWidth);
    AtvezetesNevView = addLineEdit(QStringLiteral("Megnevezés, szöveg :"), "AtvezetesNevView", NameWidth);

    TGridLineSetup lines;
    lines.gridName = "AtvezetesSorGrid";
    lines.titles = {QStringLiteral("Mit"), QStringLiteral("Mire"), QStringLiteral("Átvezetési szla."),
                    QStringLiteral("Szöveg, megjegyzés"), QStringLiteral("Kerekítési különb."),
                    QStringLiteral("Kerekítési nyereség"), QStringLiteral("Kerekítési veszteség")};
    // A cloned line copies the accounts and the text, not the rounding.
    lines.cloneLeavesEmpty = {int(TTransferColumn::Rounding), int(TTransferColumn::Gain), int(TTransferColumn::Loss)};
    // The same six columns decide in ControlsToRecord whether a line is empty; a rounding mark
    // alone does not make a line.
    lines.countingColumns = {int(TTransferColumn::Mit),  int(TTransferColumn::Mire), int(TTransferColumn::Via),
                             int(TTransferColumn::Text), int(TTransferColumn::Gain), int(TTransferColumn::Loss)};
    lines.rememberUpper = true;
    lines.deleteCaption = QStringLiteral("Sor törlése");
    // F2 in an account column picks an account; elsewhere it opens the cell's editor.
    lines.pickCell = [this](int col, int row) {
        if (!isAccountColumn(col)) return false;
        const QString chosen = SelectAccount(0, AtvezetesSorGrid->GetCell(col, row).toString().left(20), false, this);
        // A cancelled pick leaves the cell as it was, yet the key still counts as handled. The cut
        // to 8 matches the account entries of ColumnWidths.
        if (!chosen.isEmpty()) AtvezetesSorGrid->SetCell(col, row, chosen.left(8));
        return true;
    };
    // The grid is created here. The pickCell function above uses AtvezetesSorGrid only when it is
    // called, so it may be written before the pointer is set.
    m_lines = new TGridLineOps(this, lines);
    AtvezetesSorGrid = m_lines->grid();
    const int n = AtvezetesSorGrid->fontMetrics().horizontalAdvance(QLatin1Char('n'));
    const int widths[7] = {100, 100, 100, 298, 150, 150, 150};
    // The pixel widths are minimums, and the columns grow with the font. With an "n" of 10 pixels
    // the text column gets max(298, 360) = 360; with 7 pixels it stays at 298.
    for (int c = 0; c < 7; ++c) AtvezetesSorGrid->SetColWidth(c, qMax(widths[c], n * (c == 3 ? 36 : 12)));
    AtvezetesSorGrid->setMinimumSize(n * 110, AtvezetesSorGrid->fontMetrics().height() * 12);
    // Accounts take digits only, the rounding column one character (any, none required).
    AtvezetesSorGrid->OnGetEditMask = [](int col, int, QString &mask) {
        mask = isAccountColumn(col) ? AccountCellMask() : col == int(TTransferColumn::Rounding) ? QStringLiteral("x") : QString();
    };
    // Brings typed text to its stored form: the text column loses only its outer spaces, an
    // account loses all of them ("38 11" becomes "3811"). In the rounding column "i" becomes "I"
    // and any other character empties the cell.
    AtvezetesSorGrid->OnSetEditText = [this](int col, int row, const QString &text) {
        QString v = col == int(TTransferColumn::Text) ? text.trimmed() : QString(text).remove(QLatin1Char(' '));
        if (col == int(TTransferColumn::Rounding)) v = v.compare(QStringLiteral("i"), Qt::CaseInsensitive) == 0 ? QStringLiteral("I") : QString();
        AtvezetesSorGrid->SetCell(col, row, mv::cutToWidth(v, ColumnWidths[col]));
    };
    AtvezetesSorGrid->Loaded();
    addField(QStringLiteral("Gazdasági esemény tételsorok :"), AtvezetesSorGrid);

    addField(QString(), m_lines->ToolRow({}));
    connect(AtvezetesNevView, &QLineEdit::editingFinished, this, &TAtvezetesDlg::nameLeft);

    setKeyFields({AtvezetesKodView});
    initialize();
}

// Row 0 is the title, so record i comes from grid row i + 1. Empty rows are kept to preserve this
// match, which CheckRecord needs to find the cell at fault.
QVector<TAKodSorRecord> TAtvezetesDlg::gridLines() const
{
    QVector<TAKodSorRecord> out;
    for (int r = 1; r < AtvezetesSorGrid->RowCount(); ++r) {
        auto cell = [&](TTransferColumn c) { return AtvezetesSorGrid->GetCell(int(c), r).toString().trimmed(); };
        TAKodSorRecord l = emptyLine();
        l.MIT = cell(TTransferColumn::Mit);
        l.MIRE = cell(TTransferColumn::Mire);
        l.ATVSZAMLA = cell(TTransferColumn::Via);
        l.SZOVEG = cell(TTransferColumn::Text);
        l.KEREKITES = cell(TTransferColumn::Rounding).compare(QStringLiteral("i"), Qt::CaseInsensitive) == 0;
        l.NYERESEG = cell(TTransferColumn::Gain);
        l.VESZTESEG = cell(TTransferColumn::Loss);
        out << l;
    }
    return out;
}

void TAtvezetesDlg::RecordToControls()
{
    TAKodFejRecord h;
    m_buffer.GetHeader(h);
    AtvezetesKodView->setText(h.KOD.trimmed());
    AtvezetesNevView->setText(h.SZOVEG.trimmed());
    m_lines->Reset();
    for (int i = 0; i < m_buffer.Count(); ++i) {
        TAKodSorRecord l;
        m_buffer.GetLine(i, l);
        m_lines->AppendLine(cellsOf(l));
    }
}

void TAtvezetesDlg::ControlsToRecord()
{
    // The buffer is emptied first because AddLine below only adds; without this the lines loaded
    // earlier would stay beside the edited ones.
    m_buffer.Clear();
    TAKodFejRecord h;
    h.KOD = FieldText(AtvezetesKodView, CodeWidth);
    h.SZOVEG = FieldText(AtvezetesNevView, NameWidth);
    m_buffer.SetHeader(h);
    for (const TAKodSorRecord &l : gridLines()) {
        // Empty rows are dropped wherever they stand, also between filled ones. KEREKITES is not
        // looked at, so a row with nothing but the rounding mark is dropped too.
        const bool empty = l.MIT.isEmpty() && l.MIRE.isEmpty() && l.ATVSZAMLA.isEmpty() && l.SZOVEG.isEmpty()
                           && l.NYERESEG.isEmpty() && l.VESZTESEG.isEmpty();
        if (!empty) m_buffer.AddLine(l);
    }
}

void TAtvezetesDlg::ApplyMode()
{
    TRegisterDialog::ApplyMode();
    // Mode 0 only shows the definition, 1 edits a stored one and 2 takes a new one.
    AtvezetesSorGrid->SetEditing(mode() != 0);
    if (mode() == 1) FocusEdit(AtvezetesNevView);
}

// The lines come from the grid but the header from the buffer, so ControlsToRecord must have run
// before this. The lines are checked first: a wrong account is reported before a missing code or
// name.
reg::TFieldCheck TAtvezetesDlg::CheckRecord()
{
    QVector<TAKodSorRecord> lines = gridLines();
    DropTrailingEmptyLines(lines);
    // The grid keeps only the rows that count (and at least one).
    while (AtvezetesSorGrid->RowCount() - 1 > lines.size()) AtvezetesSorGrid->DeleteRow(AtvezetesSorGrid->RowCount() - 1);
    const TTransferDefinitionCheck c = CheckTransferDefinitionLines(lines, DefinitionChartOfAllYears());
    if (!c.ok()) {
        // c.Row counts from 0 without the title: a fault in the third line has Row 2 and selects
        // grid row 3. A negative Row names no cell, and the selection stays.
        if (c.Row >= 0) AtvezetesSorGrid->SetCurrentCell(int(c.Column), c.Row + 1);
        return {2906, LinesField, c.Text};
    }
    TAKodFejRecord h;
    m_buffer.GetHeader(h);
    if (h.KOD.trimmed().isEmpty()) return {2902, CodeField, QString()};
    if (h.SZOVEG.trimmed().isEmpty()) return {2903, NameField, QString()};
    return {};
}

QWidget *TAtvezetesDlg::FieldControl(int field) const
{
    return field == CodeField ? AtvezetesKodView : field == NameField ? static_cast<QWidget *>(AtvezetesNevView) : AtvezetesSorGrid;
}

// Qt sends editingFinished on Enter and on loss of focus, so this can run repeatedly with an
// unchanged name.
void TAtvezetesDlg::nameLeft()
{
    m_lines->NameLeft(int(TTransferColumn::Text), mv::cutToWidth(AtvezetesNevView->text().trimmed(), NameWidth));
}

// True means only that the user accepted and the buffer may be stored; the caller still has to
// store it.
bool RunAtvezetesDlg(TAKodBuffer &buffer, int mode, QWidget *parent)
{
    TAtvezetesDlg dlg(buffer, mode, parent);
    return dlg.exec() == QDialog::Accepted;
}

// ---- TAtvezetesekFM ------------------------------------------------------------------------------

TAtvezetesekFM::TAtvezetesekFM(const QString &positionOn, QWidget *parent)
    : TRegisterListForm(DGear()->DB_AKodFej, true, parent)
{
    setObjectName(QStringLiteral("AtvezetesekFM"));
    setCaptions(QStringLiteral("  [  Átvezetések  ]  "), QStringLiteral("Új típus  [F3]"),
                QStringLiteral("Gazdasági esemény keresése"));
    setCloneCaption(QStringLiteral("Esemény klón  [F5]"));
    showViewButton();
    setColumns({{QStringLiteral("KOD"), QStringLiteral("Átv. kód"), 10}, {QStringLiteral("SZOVEG"), QStringLiteral("Szöveg, megjegyzés"), 50}});
    setIndexName(QStringLiteral("KOD"));
    enableFastFind([](QChar c) { return c.isDigit(); }, CodeWidth);
    BTN_Delete->setEnabled(true);
    BTN_Performed = KeyButton(this, QStringLiteral("Átvezetések [F9]"), "BTN_Performed");
    placeBelow(BTN_Search, BTN_Performed);
    BindFormKey(this, QKeySequence(Qt::Key_F9), BTN_Performed, [this] { ShowPerformed(); });
    // An empty code skips the search and leaves the list on the row it opened with.
    if (!positionOn.trimmed().isEmpty()) table().locate(QStringLiteral("KOD"), {positionOn.trimmed()});
}

// Compares the whole code, not its beginning: typing "38" does not find "381". Column 0 is KOD, as
// set in the constructor.
int TAtvezetesekFM::fastFindRow(const QString &buffer) const
{
    for (int r = 0; r < rowCount(); ++r)
        if (cellText(r, 0) == buffer) return r;
    return -1;
}

bool TAtvezetesekFM::newLoop(TAKodBuffer &buffer, bool clone)
{
    bool any = false;
    // Each refusal below continues with the buffer untouched, so the dialog reopens with what the
    // user typed. Cancelling is the way out of a refused definition.
    while (RunAtvezetesDlg(buffer, 2, this)) {
        TAKodFejRecord h;
        buffer.GetHeader(h);
        if (TransferCodeExists(h.KOD)) {
            ShowMessageNo(2904);
            continue;
        }
        if (clone && !ParentCodesExist(h.KOD, TransferCodeExists)) {
            ShowMessageNo(2905, QStringLiteral("( Hiányzik egy felsőbb szintű csomópont! )"));
            continue;
        }
        if (!StoreTransferDefinition(buffer, clone ? QStringLiteral("KLON") : QStringLiteral("NEW"))) continue;
        any = true;
        table().locate(QStringLiteral("KOD"), {h.KOD});
        // A clone ends after one stored definition. A new one goes on with an emptied buffer while
        // AutoUjTetel is set, so one call can store several.
        if (clone || !SetupData().AutoUjTetel) break;
        buffer.Clear();
    }
    return any;
}

void TAtvezetesekFM::NewRecord()
{
    if (RefuseRegisterChange(DGear()->database(), TRegister::Transfers, TRegisterChange::NewRecord)) return;
    TAKodBuffer buffer(&table(), &DGear()->DB_AKodSor);
    newLoop(buffer, false);
    // Runs after a cancel as well, since newLoop may have stored definitions before it.
    refresh();
}

void TAtvezetesekFM::EditRecord()
{
    if (RefuseRegisterChange(DGear()->database(), TRegister::Transfers, TRegisterChange::ChangeRecord) || !standOnCurrent()) return;
    TAKodBuffer buffer(&table(), &DGear()->DB_AKodSor);
    if (!buffer.LoadCurrent()) return;
    // The definition the editor shows: stored only while it stands so.
    const QStringList seen = TransferDefinitionState(buffer);
    if (!buffer.BeginEdit()) {
        ShowMessageNo(9001);
        return;
    }
    // Unlike newLoop there is no second round: if the store is refused, the dialog does not come
    // back. CancelEdit follows on every path and ends what BeginEdit started.
    if (RunAtvezetesDlg(buffer, 1, this)) StoreTransferDefinition(buffer, QStringLiteral("EDIT"), seen);
    buffer.CancelEdit();
    refresh();
}

void TAtvezetesekFM::CloneRecord()
{
    if (RefuseRegisterChange(DGear()->database(), TRegister::Transfers, TRegisterChange::CloneRecord) || !standOnCurrent()) return;
    TAKodBuffer buffer(&table(), &DGear()->DB_AKodSor);
    if (!buffer.LoadCurrent()) return;
    TAKodFejRecord h;
    buffer.GetHeader(h);
    // The lines stay in the buffer, only the code goes. CheckRecord refuses an empty code, so the
    // user has to enter one for the copy.
    h.KOD.clear();
    buffer.SetHeader(h);
    newLoop(buffer, true);
    refresh();
}

void TAtvezetesekFM::DeleteRecord()
{
    if (RefuseRegisterChange(DGear()->database(), TRegister::Transfers, TRegisterChange::DeleteRecord) || !standOnCurrent()) return;
    TAKodBuffer buffer(&table(), &DGear()->DB_AKodSor);
    if (!buffer.LoadCurrent()) return;
    TAKodFejRecord head;
    buffer.GetHeader(head);
    // The definition the question is asked on: deleted only while it stands so.
    const QStringList seen = TransferDefinitionState(buffer);
    // The header and the snapshot are taken before this question, so the answer applies to the
    // definition as it stood when it was asked.
    if (ShowMessageNo(2901) != mv::mrYes) return;
    DeleteTransferDefinition(buffer, head.KOD, seen);
    refresh();
}

void TAtvezetesekFM::ViewRecord()
{
    if (!standOnCurrent()) return;
    TAKodBuffer buffer(&table(), &DGear()->DB_AKodSor);
    if (!buffer.LoadCurrent()) return;
    RunAtvezetesDlg(buffer, 0, this);
    Grid->setFocus();
}

void TAtvezetesekFM::ShowPerformed()
{
    if (!standOnCurrent()) return;
    TAKodFejek head(&table());
    if (head.Read()) ShowPerformedTransfers(head.rec.KOD, head.rec.SZOVEG, this);
    Grid->setFocus();
}

bool ChooseTransferDefinition(QString &code, QString &text, QWidget *parent)
{
    TDGear *gear = DGear();
    // The list works on this shared table, which must already be open.
    if (!gear || !gear->DB_AKodFej.isActive()) return false;
    TAtvezetesekFM list(code, parent);
    if (list.exec() != QDialog::Accepted) return false;
    // The list was built on the same table, so its current row is the one the user accepted. A
    // cancel returns earlier and leaves code and text as the caller gave them.
    TAKodFejek head(&gear->DB_AKodFej);
    if (!head.Read()) return false;
    code = head.rec.KOD.trimmed();
    text = head.rec.SZOVEG.trimmed();
    return !code.isEmpty();
}

} // namespace periodend
