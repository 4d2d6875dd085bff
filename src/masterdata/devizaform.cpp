/*
 * Shows the currencies of the company and, in a second form, the rates of one currency, and lets
 * the user add, change, delete and choose them. TDevizaFM keeps its own copy of the lines, where
 * line i stands in grid row i + 1, and FillGrid reads them again after its commands.
 * TDevizaDetailFM works on the table itself, through the row under its cursor. New and edited
 * rates of both forms go through rateLoop, which ties the dialog to a store function. Deletes hand
 * over the row state seen before the question.
 */
#include "masterdata/devizaform.h"

#include "data/writeoperation.h"
#include "controls/devizadlg.h"
#include "controls/variantgrid.h"
#include "data/dgear.h"
#include "data/records/masterrecords.h"
#include "platform/interaction.h"
#include "shell/conversions.h"
#include "shell/messages.h"
#include "shell/rights.h"
#include "shell/appcontext.h"
#include "shell/settings.h"
#include "shell/ui/formhelpers.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

using namespace currencies;

namespace {

bool runRateDialog(TDevizaRecord &rec, int mode, QWidget *parent)
{
    return RunDevizaDlg(rec, mode, rkNone, parent) == mv::mrOk;
}

// The rate dialog until it is cancelled or `store` accepts what was typed; true when stored.
bool rateLoop(TDevizaRecord &rec, int mode, QWidget *parent, const std::function<TCurrencyResult()> &store)
{
    // The same record goes into every round, so after a refused store the dialog opens with what
    // the user typed and not empty.
    while (runRateDialog(rec, mode, parent)) {
        const TCurrencyResult r = store();
        if (r.ok()) return true;
        if (r.message) ShowMessageNo(r.message, r.detail);
        else ShowWarning(r.text, QStringLiteral("Figyelmeztetés"));
        // Another user's lease, the rights or a read-only opening: typing again does not help.
        if (r.message == 9001 || r.message == 9905 || r.message == 9013) return false;
    }
    return false;
}

} // namespace

// ---- TDevizaFM -----------------------------------------------------------------------------------

TDevizaFM::TDevizaFM(bool maintenance, const QString &positionCode, QWidget *parent) : QDialog(parent)
{
    Q_UNUSED(maintenance);
    setObjectName(QStringLiteral("DevizaFM"));
    setWindowTitle(QStringLiteral("  [  Devizák  ]"));
    setModal(true);

    DevizaGrid = new TVariantGrid(this);
    DevizaGrid->setObjectName(QStringLiteral("DevizaGrid"));
    DevizaGrid->ResizeCells(3, 2);
    // The code is the first column of the list (titled "Deviza", searched by F12), not a
    // row header.
    DevizaGrid->SetFixedCols(0);
    DevizaGrid->SetFixedRows(1);
    DevizaGrid->SetThousandSeparators(true);
    DevizaGrid->SetDecimals(2);
    DevizaGrid->SetRow(0, QVariantList{QStringLiteral("Deviza"), QStringLiteral("Deviza neve"), QStringLiteral("Változás napja")});
    DevizaGrid->SetRowSelect(true);
    const int n = DevizaGrid->fontMetrics().horizontalAdvance(QLatin1Char('n'));
    DevizaGrid->SetColWidth(0, qMax(70, n * 7));
    DevizaGrid->SetColWidth(1, qMax(140, n * 22));
    DevizaGrid->SetColWidth(2, qMax(90, n * 13));
    DevizaGrid->horizontalHeader()->setStretchLastSection(true);
    DevizaGrid->setMinimumSize(n * 46, DevizaGrid->fontMetrics().height() * 16);
    DevizaGrid->Loaded();

    BTN_New = KeyButton(this, QStringLiteral("Új deviza [F3]"), "BTN_New");
    BTN_NewRate = KeyButton(this, QStringLiteral("Új árfolyam  [F4]"), "BTN_NewRate");
    BTN_Delete = KeyButton(this, QStringLiteral("Deviza törlése  [F8]"), "BTN_Delete");
    BTN_Details = KeyButton(this, QStringLiteral("Részletek  [F10]"), "BTN_Details");
    BTN_Search = KeyButton(this, QStringLiteral("Keresés  [F12]"), "BTN_Search");
    BTN_Select = KeyButton(this, QStringLiteral("Választ  [Enter]"), "BTN_Select");
    BTN_Exit = KeyButton(this, QStringLiteral("Kilépés  [Esc]"), "BTN_Exit");
    auto *plate = new QVBoxLayout;
    for (QPushButton *b : {BTN_New, BTN_NewRate, BTN_Delete, BTN_Details, BTN_Search}) plate->addWidget(b);
    plate->addStretch(1);
    plate->addWidget(BTN_Select);
    plate->addWidget(BTN_Exit);
    auto *main = new QHBoxLayout(this);
    main->addWidget(DevizaGrid, 1);
    main->addLayout(plate);

    // Delete, details, search and select have no meaning on an empty list, where FillGrid disables
    // their buttons; the wrapper makes the shortcut keys obey that state too. F3 and F4 go without
    // it because a first currency must be possible on an empty list.
    auto guarded = [](QPushButton *b, std::function<void()> f) {
        return [b, f = std::move(f)] { if (b->isEnabled()) f(); };
    };
    BindFormKey(this, QKeySequence(Qt::Key_F3), BTN_New, [this] { NewCurrency(); });
    BindFormKey(this, QKeySequence(Qt::Key_F4), BTN_NewRate, [this] { NewRate(); });
    BindFormKey(this, QKeySequence(Qt::Key_F8), BTN_Delete, guarded(BTN_Delete, [this] { DeleteCurrency(); }));
    BindFormKey(this, QKeySequence(Qt::Key_F10), BTN_Details, guarded(BTN_Details, [this] { Details(); }));
    BindFormKey(this, QKeySequence(Qt::Key_F12), BTN_Search, guarded(BTN_Search, [this] { Search(); }));
    BindFormKey(this, QKeySequence(Qt::Key_Return), BTN_Select, guarded(BTN_Select, [this] { Select(); }));
    BindFormKey(this, QKeySequence(Qt::Key_Enter), nullptr, guarded(BTN_Select, [this] { Select(); }));
    BindFormKey(this, QKeySequence(Qt::Key_Escape), BTN_Exit, [this] { reject(); });

    // The lines must be loaded first, because PositionLine looks for the code among them.
    FillGrid();
    setCurrentLine(PositionLine(m_lines, positionCode));
    DevizaGrid->setFocus();
}

int TDevizaFM::currentLine() const
{
    return m_lines.isEmpty() ? -1 : qBound(0, DevizaGrid->Row() - 1, int(m_lines.size()) - 1);
}

// A negative line is ignored and one past the end becomes the last. The column is kept, because
// Search looks in the column the cursor stands in.
void TDevizaFM::setCurrentLine(int line)
{
    if (line < 0 || m_lines.isEmpty()) return;
    DevizaGrid->SetCurrentCell(qMax(0, DevizaGrid->Col()), qMin(line, int(m_lines.size()) - 1) + 1);
}

QString TDevizaFM::currentCode() const
{
    const int line = currentLine();
    return line < 0 ? QString() : m_lines[line].code.trimmed().left(3);
}

void TDevizaFM::FillGrid()
{
    const int kept = currentLine();
    m_lines = CurrencyLines();
    // Never fewer than two rows, the heading and one more. With no currencies the second row is
    // blanked below, so no old content remains in it.
    DevizaGrid->ResizeCells(3, qMax(2, int(m_lines.size()) + 1));
    if (m_lines.isEmpty()) DevizaGrid->SetRow(1, QVariantList{QString(), QString(), QString()});
    for (int i = 0; i < m_lines.size(); ++i)
        DevizaGrid->SetRow(i + 1, QVariantList{m_lines[i].code, m_lines[i].name, m_lines[i].date});
    const bool any = !m_lines.isEmpty();
    for (QPushButton *b : {BTN_Delete, BTN_Search, BTN_Select, BTN_Details}) b->setEnabled(any);
    setCurrentLine(qMax(0, kept));
}

// A numbered message comes before a free text; a result with neither shows nothing, so callers may
// pass on a successful one as well.
void TDevizaFM::showResult(const TCurrencyResult &r)
{
    if (r.message) ShowMessageNo(r.message, r.detail);
    else if (!r.text.isEmpty()) ShowWarning(r.text, QStringLiteral("Figyelmeztetés"));
}

void TDevizaFM::NewCurrency()
{
    if (RefuseRegisterChange(TRegister::Currencies, TRegisterChange::NewRecord)) return;
    TDevizaRecord rec;
    TDevizak::ClearRecord(rec);
    // With AutoUjTetel on, an emptied dialog opens after each stored currency until the user
    // cancels; with it off, the loop ends after the first.
    while (rateLoop(rec, dmNew, this, [&rec] { return StoreNewCurrency(rec); })) {
        if (!SetupData().AutoUjTetel) break;
        TDevizak::ClearRecord(rec);
    }
    FillGrid();
    DevizaGrid->setFocus();
}

void TDevizaFM::NewRate()
{
    const QString code = currentCode();
    // With no currency to attach a rate to, F4 does the same as F3.
    if (code.isEmpty()) {
        NewCurrency();
        return;
    }
    if (RefuseRegisterChange(TRegister::Currencies, TRegisterChange::NewRecord)) return;
    TDevizaRecord rec;
    // An existing currency gets a rate of its own code and name; one removed meanwhile is
    // entered again whole.
    const int mode = ProposeNewRate(code, rec) ? dmRateOnly : dmNew;
    // The mode picks the store function as well as the dialog: a whole currency for dmNew, only a
    // rate otherwise. The result is not needed, because the list is read again either way.
    rateLoop(rec, mode, this, [&rec, mode] { return mode == dmNew ? StoreNewCurrency(rec) : StoreNewRate(rec); });
    FillGrid();
    DevizaGrid->setFocus();
}

void TDevizaFM::DeleteCurrency()
{
    const QString code = currentCode();
    if (code.isEmpty() || RefuseRegisterChange(TRegister::Currencies, TRegisterChange::DeleteRecord)) return;
    // The currency's rates as they stand when the question is asked: the delete compares them.
    const QList<mvdata::RowState> seen = currencies::CurrencyState(code);
    // Everything but a clear yes leaves the currency alone. The state in `seen` was taken before
    // this question, so the time the user spends on it is covered by the comparison.
    if (ShowMessageNo(1309) != mv::mrYes) return;
    showResult(currencies::DeleteCurrency(code, seen));
    FillGrid();
    DevizaGrid->setFocus();
}

void TDevizaFM::Details()
{
    const QString code = currentCode();
    if (code.isEmpty()) return;
    {
        // The inner block destroys the history form before the list is read again.
        TDevizaDetailFM history(code, this);
        history.exec();
    }
    // Rates can be added, changed or deleted in the history form, so names, dates and even the
    // presence of the currency may differ now.
    FillGrid();
    DevizaGrid->setFocus();
}

void TDevizaFM::Search()
{
    // With fewer than two lines there is no other line to go to.
    if (m_lines.size() < 2) return;
    QString text = m_searchText;
    if (!ShowInputQuery(text, QStringLiteral("Deviza keresése"), QStringLiteral("Adja meg a keresett szövegrészt :"))) return;
    m_searchText = text;
    // The column under the cursor decides what is searched: code, name or date.
    const int column = qBound(0, DevizaGrid->Col(), 2);
    // Compares the text as displayed, so a date is found in the form the grid shows. The callback
    // receives line numbers and adds 1 for the heading row.
    const int line = reg::SearchWalk(currentLine(), int(m_lines.size()),
                                     [this, column](int i) { return DevizaGrid->CellDisplay(column, i + 1).text; },
                                     reg::SearchUpper(text));
    // setCurrentLine ignores a negative line, so such a result leaves the cursor in place.
    setCurrentLine(line);
    DevizaGrid->setFocus();
}

void TDevizaFM::Select()
{
    // Also protects the access below, where currentLine() would give -1 as an index.
    if (m_lines.isEmpty()) {
        reject();
        return;
    }
    // The currency handed over is the one the user chose as the list showed it, or none: a
    // currency deleted or changed on another desk since is named and the list read again.
    if (const TCurrencyResult stands = currencies::LineStandsAsListed(m_lines[currentLine()]); !stands.ok()) {
        // The dialog stays open with fresh lines, so the user can choose again from what exists
        // now.
        showResult(stands);
        FillGrid();
        DevizaGrid->setFocus();
        return;
    }
    accept();
}

// ---- TDevizaDetailFM -------------------------------------------------------------------------------

TDevizaDetailFM::TDevizaDetailFM(const QString &code, QWidget *parent)
    : TRegisterListForm(DGear()->DB_Devizak, true, parent), m_code(code)
{
    setObjectName(QStringLiteral("DevizaDetailFM"));
    setCaptions(QStringLiteral("  [  Deviza árfolyamai és változásai  ]  "), QStringLiteral("Új árfolyam  [F3]"),
                QStringLiteral("Deviza keresése"));
    // Rates as the rate dialog shows them: thousands separated, a decimal comma.
    auto money = [](const QVariant &v) { return FormatAmount(QString(), true, Money::fromUnits(v.toLongLong())); };
    auto date = [](const QVariant &v) { return DateToDottedText(v.toDate()); };
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    setColumns({{QStringLiteral("DEVIZANEM"), QStringLiteral("Deviza"), 6},
                {QStringLiteral("ELADASI"), QStringLiteral("Eladási Árf."), 12, right, money},
                {QStringLiteral("VETELI"), QStringLiteral("Vételi Árf."), 12, right, money},
                {QStringLiteral("MNB"), QStringLiteral("MNB Árfolyam"), 12, right, money},
                {QStringLiteral("ERTEKELESI"), QStringLiteral("Értékelési Árf."), 12, right, money},
                {QStringLiteral("DATUM"), QStringLiteral("Érvényesség"), 11, Qt::AlignCenter, date}});
    setIndexName(QStringLiteral("DEVIZANEM"));
    showViewButton();
    BTN_Delete->setText(QStringLiteral("Árf. törlése  [F8]"));
    BTN_Select->hide();
}

mvdata::Filter TDevizaDetailFM::listFilter() const
{
    // Narrows the currency table to the rows of one code; the code is fixed for the life of the
    // form.
    return mvdata::Filter::eq(QStringLiteral("DEVIZANEM"), m_code);
}

void TDevizaDetailFM::NewRecord()
{
    if (RefuseRegisterChange(TRegister::Currencies, TRegisterChange::NewRecord)) return;
    TDevizaRecord rec;
    // Without a proposal nothing opens. Unlike TDevizaFM::NewRate, this form does not go over to
    // entering a whole new currency, since it shows the rates of m_code only.
    if (!ProposeNewRate(m_code, rec)) return;
    rateLoop(rec, dmRateOnly, this, [&rec] { return StoreNewRate(rec); });
    refresh();
}

void TDevizaDetailFM::EditRecord()
{
    if (RefuseRegisterChange(TRegister::Currencies, TRegisterChange::ChangeRecord) || !standOnCurrent()) return;
    TDevizak row(&table());
    if (!row.Read()) return;
    // Claims the row before the dialog opens, so the user is told at once that it cannot be edited
    // and not only after typing.
    if (!row.BeginEdit()) {
        ShowMessageNo(9001);
        return;
    }
    // Two copies: `before` stays as read and `rec` takes the typing, so StoreEditedRate receives
    // both the old and the new values.
    const TDevizaRecord before = row.rec;
    TDevizaRecord rec = before;
    rateLoop(rec, dmEdit, this, [&] { return StoreEditedRate(table(), before, rec); });
    // Ends the edit begun above on every outcome, stored or cancelled; the writing itself is left
    // to StoreEditedRate.
    row.CancelEdit();
    refresh();
}

void TDevizaDetailFM::DeleteRecord()
{
    if (RefuseRegisterChange(TRegister::Currencies, TRegisterChange::DeleteRecord) || !standOnCurrent()) return;
    // The rate as the list shows it: another rate under its row id, or the rate changed since
    // the list was read, is told before the question.
    const mvdata::RowState seen = shownRowDelete().seen;
    if (const TCurrencyResult changed = RateStandsAsSeen(table(), seen); !changed.ok()) {
        ShowMessageNo(changed.message, changed.detail);
        refresh();
        return;
    }
    if (ShowMessageNo(1309) != mv::mrYes) return;
    bool gone = false;
    // Passes the same `seen` that was tested before the question, so the delete refers to the rate
    // the user was shown and not to one read afresh.
    const TCurrencyResult r = DeleteRate(table(), seen, &gone);
    if (!r.ok()) {
        if (r.message) ShowMessageNo(r.message, r.detail);
        else ShowWarning(r.text, QStringLiteral("Figyelmeztetés"));
    } else if (gone) {
        // When DeleteRate sets `gone`, the form closes with a message instead of refreshing; the
        // caller, TDevizaFM::Details, then reads its own list again.
        ShowMessageNo(1312);
        reject();
        return;
    }
    refresh();
}

void TDevizaDetailFM::ViewRecord()
{
    if (!standOnCurrent()) return;
    TDevizak row(&table());
    if (!row.Read()) return;
    // The dialog gets a copy and its result is dropped, so nothing from it reaches the table.
    TDevizaRecord rec = row.rec;
    runRateDialog(rec, dmView, this);
    Grid->setFocus();
}

QString SelectCurrency(const QString &Code, QWidget *parent)
{
    // Brings the typed code to the form of a currency code: " eurx" becomes "EUR".
    const QString typed = Code.trimmed().toUpper().left(3);
    // With no open company there is no list to show, so the typed code goes back unchecked.
    if (!DGear() || !DGear()->isOpen()) return typed;
    TDevizaFM list(false, typed, parent);
    if (list.exec() == QDialog::Accepted && !list.currentCode().isEmpty()) return list.currentCode();
    // A cancelled list also gives back the typed code and not an empty text, so the caller cannot
    // tell a cancel from a choice by the result alone.
    return typed;
}

void ShowCurrencies(QWidget *parent, const QString &code)
{
    TDevizaFM form(true, code, parent);
    form.exec();
}
