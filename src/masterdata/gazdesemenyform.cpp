#include "masterdata/gazdesemenyform.h"

#include "data/writeoperation.h"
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

    TGridLineSetup lines;
    lines.gridName = "GazdEsemenySorGrid";
    lines.titles = {QStringLiteral("Tartozik"), QStringLiteral("Követel"), QStringLiteral("Szöveg, megjegyzés"),
                    QStringLiteral("Költségviselő")};
    lines.countingColumns = {DebitCol, CreditCol};
    // A new line below may take the text and the cost bearer of the line above.
    lines.nextLine = [this](const QStringList &above) {
        return QVariantList{QString(), QString(), SzovegMasolasView->isChecked() ? above[TextCol] : QString(),
                            KtsgvMasolasView->isChecked() ? above[CostBearerCol] : QString()};
    };
    // F2 picks an account or a cost bearer; in the text column it does nothing.
    lines.pickCell = [this](int col, int row) {
        const QString typed = GazdEsemenySorGrid->GetCell(col, row).toString().left(20);
        if (col <= CreditCol) GazdEsemenySorGrid->SetCell(col, row, SelectAccount(0, typed, false, this));
        else if (col == CostBearerCol) GazdEsemenySorGrid->SetCell(col, row, SelectCostBearer(typed, this));
        return true;
    };
    m_lines = new TGridLineOps(this, lines);
    GazdEsemenySorGrid = m_lines->grid();
    const int n = GazdEsemenySorGrid->fontMetrics().horizontalAdvance(QLatin1Char('n'));
    GazdEsemenySorGrid->SetColWidth(DebitCol, n * 10);
    GazdEsemenySorGrid->SetColWidth(CreditCol, n * 10);
    GazdEsemenySorGrid->SetColWidth(TextCol, qMax(298, n * 36));
    GazdEsemenySorGrid->SetColWidth(CostBearerCol, qMax(100, n * 16));
    GazdEsemenySorGrid->setMinimumSize(n * 76, GazdEsemenySorGrid->fontMetrics().height() * 12);
    // Account columns take digits only; the typed text is trimmed, other columns lose every blank.
    GazdEsemenySorGrid->OnGetEditMask = [](int col, int, QString &mask) {
        mask = col <= CreditCol ? AccountCellMask() : QString();
    };
    GazdEsemenySorGrid->OnSetEditText = [this](int col, int row, const QString &text) {
        QString v = col == TextCol ? text.trimmed() : QString(text).remove(QLatin1Char(' '));
        GazdEsemenySorGrid->SetCell(col, row, mv::cutToWidth(v, ColumnWidths[col]));
    };
    GazdEsemenySorGrid->Loaded();
    addField(QStringLiteral("Gazdasági esemény tételsorok :"), GazdEsemenySorGrid);

    SzovegMasolasView = new QCheckBox(QStringLiteral("Szöveg másolása"), this);
    KtsgvMasolasView = new QCheckBox(QStringLiteral("Költségv. másolása"), this);
    KtsgvMasolasView->setChecked(true);
    addField(QString(), m_lines->ToolRow({SzovegMasolasView, KtsgvMasolasView}));
    connect(EsemenyNevView, &QLineEdit::editingFinished, this, &TGazdEsemenyDlg::nameLeft);

    setKeyFields({EsemenyKodView});
    initialize();
}

void TGazdEsemenyDlg::RecordToControls()
{
    TGKodFejRecord h;
    m_buffer.GetHeader(h);
    EsemenyKodView->setText(h.GKOD);
    EsemenyNevView->setText(h.SZOVEG);
    EredetiView->setVisible(h.EREDETI);
    CsomopontView->setVisible(h.CSOMOPONT);
    m_lines->Reset();
    for (int i = 0; i < m_buffer.Count(); ++i) {
        TGKodPosting p;
        m_buffer.GetPosting(i, p);
        m_lines->AppendLine(QVariantList{p.Debit, p.Credit, p.Text, p.CostBearer});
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
    FillBuffer(m_buffer, h, LinesOfRows(m_lines->lines()));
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
    m_lines->NameLeft(TextCol, mv::cutToWidth(EsemenyNevView->text().trimmed(), NameWidth));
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
    if (RefuseRegisterChange(TRegister::EconomicEvents, TRegisterChange::NewRecord)) return;
    TGKodBuffer buffer(&table(), &DGear()->DB_GKodSor);
    newLoop(buffer, QStringLiteral("NEW"));
    refresh();
}

void TGazdEsemenyFM::EditRecord()
{
    if (RefuseRegisterChange(TRegister::EconomicEvents, TRegisterChange::ChangeRecord) || !standOnCurrent()) return;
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
    if (RefuseRegisterChange(TRegister::EconomicEvents, TRegisterChange::CloneRecord) || !standOnCurrent()) return;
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
    if (RefuseRegisterChange(TRegister::EconomicEvents, TRegisterChange::DeleteRecord) || !standOnCurrent()) return;
    // The template as the list shows it: another template under its row id, or the template
    // changed since the list was read, is told before the question.
    const reg::TDeleteRun shown = shownRowDelete();
    if (shown.seen.isNull()) return;
    if (reg::ShownRowChanged(table(), shown.seen, QStringLiteral("Gazdasági esemény"), shown.shown)) {
        refresh();
        return;
    }
    TGKodFejek head(&table());
    if (!head.Read()) return;
    // The template with its lines as they stand when the question is asked.
    const QList<mvdata::RowState> seen = EventState(head.rec.GKOD);
    if (ShowMessageNo(2701) != mv::mrYes) return;
    TGKodBuffer buffer(&table(), &DGear()->DB_GKodSor);
    showEventResult(DeleteEvent(buffer, head.rec.GKOD, seen));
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
