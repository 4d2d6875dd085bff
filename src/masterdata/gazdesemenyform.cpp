#include "masterdata/gazdesemenyform.h"

#include "controls/variantgrid.h"
#include "data/dgear.h"
#include "masterdata/gazdesemenylogic.h"
#include "masterdata/ktsgviselo.h"
#include "masterdata/szamlatukor.h"
#include "platform/interaction.h"
#include "platform/textcut.h"
#include "shell/appcontext.h"
#include "shell/messages.h"
#include "shell/rights.h"
#include "shell/settings.h"
#include "shell/ui/formhelpers.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>

using namespace events;

namespace {

enum TLineColumn { DebitCol = 0, CreditCol = 1, TextCol = 2, CostBearerCol = 3 };
const int ColumnWidths[4] = {8, 8, 50, 20};

void showEventResult(const TEventResult &r)
{
    if (r.message) ShowMessageNo(r.message, r.detail);
    else if (!r.text.isEmpty()) ShowWarning(r.text, QStringLiteral("Figyelmeztetés"));
}

} // namespace

// ---- TGazdEsemenyDlg ---------------------------------------------------------------------------

TGazdEsemenyDlg::TGazdEsemenyDlg(TGKodBuffer &buffer, int mode, QWidget *parent)
    : TRegisterDialog(mode, QStringLiteral("  [  Gazdasági esemény adatai  ]  "), parent), m_buffer(buffer)
{
    setObjectName(QStringLiteral("GazdEsemenyDlg"));
    EsemenyKodView = addNumberEdit(QStringLiteral("Gazdasági esemény kódja :"), "EsemenyKodView", CodeWidth);
    EsemenyNevView = addLineEdit(QStringLiteral("Megnevezés, szöveg :"), "EsemenyNevView", NameWidth);
    EredetiView = new QLabel(QStringLiteral("Eredeti tétel"), this);
    CsomopontView = new QLabel(QStringLiteral("Csomópont"), this);
    auto *flags = new QWidget(this);
    auto *flagRow = new QHBoxLayout(flags);
    flagRow->setContentsMargins(0, 0, 0, 0);
    flagRow->addWidget(EredetiView);
    flagRow->addWidget(CsomopontView);
    flagRow->addStretch(1);
    addField(QString(), flags);

    GazdEsemenySorGrid = new TVariantGrid(this);
    GazdEsemenySorGrid->setObjectName(QStringLiteral("GazdEsemenySorGrid"));
    GazdEsemenySorGrid->ResizeCells(4, 2);
    GazdEsemenySorGrid->SetFixedRows(1);
    GazdEsemenySorGrid->SetTitleCenter(true);
    GazdEsemenySorGrid->SetThousandSeparators(false);
    GazdEsemenySorGrid->SetDecimals(0);
    GazdEsemenySorGrid->SetRow(0, QVariantList{QStringLiteral("Tartozik"), QStringLiteral("Követel"),
                                               QStringLiteral("Szöveg, megjegyzés"), QStringLiteral("Költségviselő")});
    setLine(1, {});
    const int n = GazdEsemenySorGrid->fontMetrics().horizontalAdvance(QLatin1Char('n'));
    GazdEsemenySorGrid->SetColWidth(DebitCol, n * 10);
    GazdEsemenySorGrid->SetColWidth(CreditCol, n * 10);
    GazdEsemenySorGrid->SetColWidth(TextCol, qMax(298, n * 36));
    GazdEsemenySorGrid->SetColWidth(CostBearerCol, qMax(100, n * 16));
    GazdEsemenySorGrid->setMinimumSize(n * 76, GazdEsemenySorGrid->fontMetrics().height() * 12);
    // Account columns take digits only; the typed text is trimmed, other columns lose every blank.
    GazdEsemenySorGrid->OnGetEditMask = [](int col, int, QString &mask) {
        mask = col <= CreditCol ? QStringLiteral("99999999") : QString();
    };
    GazdEsemenySorGrid->OnSetEditText = [this](int col, int row, const QString &text) {
        QString v = col == TextCol ? text.trimmed() : QString(text).remove(QLatin1Char(' '));
        GazdEsemenySorGrid->SetCell(col, row, mv::cutToWidth(v, ColumnWidths[col]));
    };
    GazdEsemenySorGrid->installEventFilter(this);
    GazdEsemenySorGrid->Loaded();
    addField(QStringLiteral("Gazdasági esemény tételsorok :"), GazdEsemenySorGrid);

    SzovegMasolasView = new QCheckBox(QStringLiteral("Szöveg másolása"), this);
    KtsgvMasolasView = new QCheckBox(QStringLiteral("Költségv. másolása"), this);
    KtsgvMasolasView->setChecked(true);
    BTN_InsertLine = new QPushButton(QStringLiteral("Sor beszúrása  [F3]"), this);
    BTN_CloneLine = new QPushButton(QStringLiteral("Klón beszúrása [F5]"), this);
    BTN_DeleteLine = new QPushButton(QStringLiteral("Sor törlése  [F8]"), this);
    BTN_SearchLine = new QPushButton(QStringLiteral("Keresés  [F12]"), this);
    auto *tools = new QWidget(this);
    auto *toolRow = new QHBoxLayout(tools);
    toolRow->setContentsMargins(0, 0, 0, 0);
    toolRow->addWidget(SzovegMasolasView);
    toolRow->addWidget(KtsgvMasolasView);
    toolRow->addStretch(1);
    for (QPushButton *b : {BTN_InsertLine, BTN_CloneLine, BTN_DeleteLine, BTN_SearchLine}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        toolRow->addWidget(b);
    }
    addField(QString(), tools);
    auto editable = [this](std::function<void()> f) {
        return [this, f = std::move(f)] { if (this->mode() != 0) f(); };
    };
    BindFormKey(this, QKeySequence(Qt::Key_F3), BTN_InsertLine, editable([this] { InsertLine(); }));
    BindFormKey(this, QKeySequence(Qt::Key_F5), BTN_CloneLine, editable([this] { CloneLine(); }));
    BindFormKey(this, QKeySequence(Qt::Key_F8), BTN_DeleteLine, editable([this] { DeleteLine(); }));
    BindFormKey(this, QKeySequence(Qt::Key_F12), BTN_SearchLine, [this] { SearchLine(); });
    connect(EsemenyNevView, &QLineEdit::editingFinished, this, &TGazdEsemenyDlg::nameLeft);

    setKeyFields({EsemenyKodView});
    initialize();
}

void TGazdEsemenyDlg::setLine(int row, const QStringList &values)
{
    GazdEsemenySorGrid->SetRow(row, QVariantList{values.value(0), values.value(1), values.value(2), values.value(3)});
}

QStringList TGazdEsemenyDlg::line(int row) const
{
    QStringList out;
    for (int c = 0; c < 4; ++c) out << GazdEsemenySorGrid->GetCell(c, row).toString();
    return out;
}

QVector<QStringList> TGazdEsemenyDlg::gridRows() const
{
    QVector<QStringList> rows;
    for (int r = 1; r < GazdEsemenySorGrid->RowCount(); ++r) rows.append(line(r));
    return rows;
}

void TGazdEsemenyDlg::RecordToControls()
{
    TGKodFejRecord h;
    m_buffer.GetHeader(h);
    EsemenyKodView->setText(h.GKOD);
    EsemenyNevView->setText(h.SZOVEG);
    EredetiView->setVisible(h.EREDETI);
    CsomopontView->setVisible(h.CSOMOPONT);
    GazdEsemenySorGrid->ResizeCells(4, 2);
    setLine(1, {});
    // Each template line goes before the last row, so the empty line stays last.
    for (int i = 0; i < m_buffer.Count(); ++i) {
        TGKodPosting p;
        m_buffer.GetPosting(i, p);
        const int last = GazdEsemenySorGrid->RowCount() - 1;
        GazdEsemenySorGrid->InsertRow(last, QVariantList{p.Debit, p.Credit, p.Text, p.CostBearer});
    }
}

void TGazdEsemenyDlg::ControlsToRecord()
{
    TGKodFejRecord h;
    m_buffer.GetHeader(h);
    h.GKOD = FieldText(EsemenyKodView, CodeWidth);
    h.SZOVEG = FieldText(EsemenyNevView, NameWidth);
    h.EREDETI = !EredetiView->isHidden();
    h.CSOMOPONT = !CsomopontView->isHidden();
    FillBuffer(m_buffer, h, LinesOfRows(gridRows()));
}

void TGazdEsemenyDlg::ApplyMode()
{
    TRegisterDialog::ApplyMode();
    GazdEsemenySorGrid->SetEditing(mode() != 0);
    if (mode() == 1) FocusEdit(EsemenyNevView);
}

reg::TFieldCheck TGazdEsemenyDlg::CheckRecord()
{
    TGKodFejRecord h;
    m_buffer.GetHeader(h);
    const TEventCheck c = CheckEventHeader(h);
    return {c.message, int(c.field), QString()};
}

QWidget *TGazdEsemenyDlg::FieldControl(int field) const
{
    return field == CodeField ? EsemenyKodView : EsemenyNevView;
}

void TGazdEsemenyDlg::nameLeft()
{
    if (mode() == 0 || GazdEsemenySorGrid->RowCount() < 2) return;
    if (GazdEsemenySorGrid->GetCell(TextCol, 1).toString().trimmed().isEmpty())
        GazdEsemenySorGrid->SetCell(TextCol, 1, mv::cutToWidth(EsemenyNevView->text().trimmed(), NameWidth));
}

void TGazdEsemenyDlg::InsertLine()
{
    const int row = qMax(1, GazdEsemenySorGrid->Row());
    GazdEsemenySorGrid->InsertRow(row, QVariantList{QString(), QString(), QString(), QString()});
    GazdEsemenySorGrid->SetCurrentCell(GazdEsemenySorGrid->Col(), row);
    GazdEsemenySorGrid->setFocus();
}

void TGazdEsemenyDlg::CloneLine()
{
    const int row = qMax(1, GazdEsemenySorGrid->Row());
    const QStringList values = line(row);
    GazdEsemenySorGrid->InsertRow(row, QVariantList{values[0], values[1], values[2], values[3]});
    GazdEsemenySorGrid->SetCurrentCell(GazdEsemenySorGrid->Col(), row);
    GazdEsemenySorGrid->setFocus();
}

void TGazdEsemenyDlg::DeleteLine()
{
    const int row = qMax(1, GazdEsemenySorGrid->Row());
    if (GazdEsemenySorGrid->RowCount() <= 2) setLine(1, {});
    else GazdEsemenySorGrid->DeleteRow(row);
    GazdEsemenySorGrid->setFocus();
}

void TGazdEsemenyDlg::SearchLine()
{
    const int lines = GazdEsemenySorGrid->RowCount() - 1;
    if (lines < 2) return;
    QString text = m_searchText;
    if (!ShowInputQuery(text, QStringLiteral("Tételsor keresése"), QStringLiteral("Adja meg a keresett szövegrészt :"))) return;
    m_searchText = text;
    const int col = qBound(0, GazdEsemenySorGrid->Col(), 3);
    const int found = reg::SearchWalk(GazdEsemenySorGrid->Row() - 1, lines,
                                      [this, col](int i) { return GazdEsemenySorGrid->GetCell(col, i + 1).toString(); },
                                      reg::SearchUpper(text));
    GazdEsemenySorGrid->SetCurrentCell(col, found + 1);
    GazdEsemenySorGrid->setFocus();
}

bool TGazdEsemenyDlg::gridKey(QKeyEvent *e)
{
    if (mode() == 0) return false;
    TVariantGrid *g = GazdEsemenySorGrid;
    const int row = g->Row(), col = g->Col();
    const bool ctrl = e->modifiers() & Qt::ControlModifier, shift = e->modifiers() & Qt::ShiftModifier;
    if (e->key() == Qt::Key_Insert && ctrl) { InsertLine(); return true; }
    if (e->key() == Qt::Key_Insert && shift) { CloneLine(); return true; }
    if (e->key() == Qt::Key_Delete && ctrl) { DeleteLine(); return true; }
    if (e->key() == Qt::Key_Down && row == g->RowCount() - 1) {
        // A new line below a line that has an account; it may take the text and cost bearer.
        const QStringList above = line(row);
        if (above[DebitCol].isEmpty() && above[CreditCol].isEmpty()) return true;
        g->AddRow(QVariantList{QString(), QString(), SzovegMasolasView->isChecked() ? above[TextCol] : QString(),
                               KtsgvMasolasView->isChecked() ? above[CostBearerCol] : QString()});
        g->SetCurrentCell(col, row + 1);
        return true;
    }
    if (e->key() == Qt::Key_F2 && row >= 1) {
        const QString typed = g->GetCell(col, row).toString().left(20);
        if (col <= CreditCol) g->SetCell(col, row, SelectAccount(0, typed, false, this));
        else if (col == CostBearerCol) g->SetCell(col, row, SelectCostBearer(typed, this));
        return true;
    }
    return false;
}

bool TGazdEsemenyDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == GazdEsemenySorGrid && event->type() == QEvent::KeyPress && gridKey(static_cast<QKeyEvent *>(event)))
        return true;
    return TRegisterDialog::eventFilter(watched, event);
}

bool RunGazdEsemenyDlg(TGKodBuffer &buffer, int mode, QWidget *parent)
{
    TGazdEsemenyDlg dlg(buffer, mode, parent);
    return dlg.exec() == QDialog::Accepted;
}

// ---- TGazdEsemenyFM ------------------------------------------------------------------------------

TGazdEsemenyFM::TGazdEsemenyFM(bool maintenance, const QString &positionOn, QWidget *parent)
    : TRegisterListForm(DGear()->DB_GKodFej, maintenance, parent)
{
    setObjectName(QStringLiteral("GazdEsemenyFM"));
    setCaptions(QStringLiteral("  [  Gazdasági események  ]  "), QStringLiteral("Új esemény  [F3]"),
                QStringLiteral("Gazdasági esemény keresése"));
    setCloneCaption(QStringLiteral("Esemény klón  [F5]"));
    showViewButton();
    setColumns({{QStringLiteral("GKOD"), QStringLiteral("Gazd. esemény"), 10},
                {QStringLiteral("SZOVEG"), QStringLiteral("Szöveg, megjegyzés"), 50}});
    setIndexName(QStringLiteral("GKOD"));
    enableFastFind([](QChar c) { return c.isPrint(); }, FindLength);
    // The list has the same operations from the menu and from the picker.
    BTN_Delete->setEnabled(true);
    if (!positionOn.trimmed().isEmpty()) table().locate(QStringLiteral("GKOD"), {positionOn.trimmed()});
}

int TGazdEsemenyFM::fastFindRow(const QString &buffer) const
{
    for (int r = 0; r < rowCount(); ++r)
        if (cellText(r, 0) == buffer) return r;
    return -1;
}

bool TGazdEsemenyFM::newLoop(TGKodBuffer &buffer, const QString &verb)
{
    bool any = false;
    while (RunGazdEsemenyDlg(buffer, 2, this)) {
        const TEventResult r = StoreNewEvent(buffer, verb);
        if (!r.ok()) {
            showEventResult(r);
            continue;
        }
        any = true;
        TGKodFejRecord h;
        buffer.GetHeader(h);
        table().locate(QStringLiteral("GKOD"), {h.GKOD});
        if (verb != u"NEW" || !SetupData().AutoUjTetel) break;
        buffer.Clear();
    }
    return any;
}

void TGazdEsemenyFM::NewRecord()
{
    if (!CheckUserRights(1)) return;
    TGKodBuffer buffer(&table(), &DGear()->DB_GKodSor);
    newLoop(buffer, QStringLiteral("NEW"));
    refresh();
}

void TGazdEsemenyFM::EditRecord()
{
    if (!CheckUserRights(1) || !standOnCurrent()) return;
    TGKodBuffer buffer(&table(), &DGear()->DB_GKodSor);
    if (!buffer.LoadCurrent()) return;
    if (!buffer.BeginEdit()) {
        ShowMessageNo(9001);
        return;
    }
    if (RunGazdEsemenyDlg(buffer, 1, this)) showEventResult(StoreEditedEvent(buffer));
    buffer.CancelEdit();
    refresh();
}

void TGazdEsemenyFM::CloneRecord()
{
    if (!CheckUserRights(2) || !standOnCurrent()) return;
    TGKodBuffer buffer(&table(), &DGear()->DB_GKodSor);
    if (!buffer.LoadCurrent()) return;
    if (!buffer.BeginEdit()) {
        ShowMessageNo(9001);
        return;
    }
    TGKodFejRecord h;
    buffer.GetHeader(h);
    h.GKOD.clear();
    h.EREDETI = false;
    buffer.SetHeader(h);
    buffer.CancelEdit();   // the copy is a new template: the original row needs no lease
    newLoop(buffer, QStringLiteral("KLON"));
    refresh();
}

void TGazdEsemenyFM::DeleteRecord()
{
    if (!CheckUserRights(2) || !standOnCurrent()) return;
    TGKodFejek head(&table());
    if (!head.Read()) return;
    if (ShowMessageNo(2701) != mv::mrYes) return;
    TGKodBuffer buffer(&table(), &DGear()->DB_GKodSor);
    showEventResult(DeleteEvent(buffer, head.rec.GKOD));
    refresh();
}

void TGazdEsemenyFM::ViewRecord()
{
    if (!standOnCurrent()) return;
    TGKodBuffer buffer(&table(), &DGear()->DB_GKodSor);
    if (!buffer.LoadCurrent()) return;
    RunGazdEsemenyDlg(buffer, 0, this);
    Grid->setFocus();
}

bool SelectEconomicEvent(QString &Code, QWidget *parent)
{
    if (DGear() && DGear()->DB_GKodFej.isActive()) {
        TGazdEsemenyFM list(true, Code, parent);
        if (RunPicker(list)) {
            TGKodFejek head(&DGear()->DB_GKodFej);
            if (head.Read()) {
                Code = head.rec.GKOD;
                return true;
            }
        }
    }
    Code.clear();
    return false;
}

void ShowEconomicEvents(QWidget *parent)
{
    TGazdEsemenyFM form(true, QString(), parent);
    form.exec();
}
