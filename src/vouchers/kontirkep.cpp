/*
 * Runs a grid of five rows over the dialog's posting buffer: row r (0 to 4) stands for buffer line
 * TopLine() + r, while the logic object counts its current row from 1. Typed text stays in the
 * widgets until StoreRows copies it to the buffer, and ShowRows overwrites the widgets from there;
 * so inserting, deleting, switching the currency view and moving by a row store first and show
 * afterwards. Focus and key events of the cells come in through eventFilter, which finds the row
 * and column and hands on to entered, left and keyDown. Decisions about lines are left to m_logic,
 * and the check of a referenced voucher to m_references.
 */
#include "vouchers/kontirkep.h"

#include "controls/editcolors.h"
#include "controls/lineeditbase.h"
#include "controls/maskededit.h"
#include "masterdata/ktsgviselo.h"
#include "masterdata/szamlatukor.h"
#include "platform/interaction.h"
#include "shell/conversions.h"
#include "shell/ui/fieldnavigation.h"
#include "shell/ui/formhelpers.h"
#include "vouchers/bizonylatqsfm.h"
#include "vouchers/entrydialogs.h"
#include "vouchers/entryformparts.h"
#include "vouchers/linepanel.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace vouchers;

namespace {

// The case validator is a child of the field, so it lives exactly as long as the field does.
QLineEdit *textField(QWidget *parent, const QString &name, int length, int width, bool upper = false)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(length);
    e->setFixedWidth(width);
    if (upper) e->setValidator(new TCharCaseValidator(true, e));
    return e;
}

} // namespace

// m_logic and m_references work on the same buffer in the same mode, so a row stored through the
// first is what the second checks.
TKontirKep_A::TKontirKep_A(TKontirKepHost *host, TKontirBuffer *buffer, int mode, bool asksProposals, QWidget *parent)
    : QGroupBox(QStringLiteral("-=[  Kontírozás  ]=-"), parent), m_host(host), m_logic(buffer, host, mode, asksProposals),
      m_references(ItemFrameKind::General, buffer, host, mode, QString())
{
    setObjectName(QStringLiteral("KontirGroup"));
    m_colors = new TEditColorizer(this);
    auto *outer = new QVBoxLayout(this);
    auto *status = new QHBoxLayout;
    status->addWidget(new QLabel(QStringLiteral("Főkönyvi számla neve : "), this));
    SzamlaNevView = new QLabel(this);
    SzamlaNevView->setObjectName(QStringLiteral("SzamlaNevView"));
    status->addWidget(SzamlaNevView, 1);
    status->addWidget(new QLabel(QStringLiteral("Hivatkozott bizonylat ellenőrzése  [F10]"), this));
    outer->addLayout(status);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    // The column order must be that of rowFields, since header c stands above field c. The widths
    // are base values, widened below for some fields: the amount becomes 130 + 20 = 150, the debit
    // account 68 + 8 = 76.
    const struct { const char *text; int width; } columns[] = {
        {"Összeg [F2]", 130}, {"Tartozik -F2", 68}, {"Követel -F2", 67}, {"Szöveg", 182},
        {"Költségviselő  [F2]", 123}, {"Év", 40}, {"Napló", 44}, {"Bizonylatszám  [F2]", 113}};
    for (int c = 0; c < 8; ++c) grid->addWidget(PanelHeaderLabel(QString::fromUtf8(columns[c].text), this), 0, c);
    // One validator serves all ten account fields and belongs to the panel. It accepts an empty
    // field, so an account can be cleared.
    auto *digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,8}")), this);
    for (int r = 0; r < 5; ++r) {
        const QString n = QString::number(r + 1);
        Row &row = Rows[r];
        row.Osszeg = new TMaskedEdit(this);
        row.Osszeg->setObjectName(QStringLiteral("Osszeg") + n);
        row.Osszeg->SetMask(AmountFieldMask());
        row.Osszeg->SetNegativeEnable(false);
        row.Osszeg->SetAlignment(Qt::AlignRight);
        row.Osszeg->setFixedWidth(columns[0].width + 20);
        row.Tartozik = textField(this, QStringLiteral("Tartozik") + n, 8, columns[1].width + 8);
        row.Kovetel = textField(this, QStringLiteral("Kovetel") + n, 8, columns[2].width + 8);
        row.Tartozik->setValidator(digits);
        row.Kovetel->setValidator(digits);
        // The account name line follows every change of the account being typed.
        for (QLineEdit *account : {row.Tartozik, row.Kovetel})
            connect(account, &QLineEdit::textChanged, this, [this, account](const QString &text) {
                // showRow also sets these texts; without the focus test, redrawing the rows would
                // leave the name of the last account written instead of the one being edited.
                if (account->hasFocus()) SzamlaNevView->setText(AccountNameText(year(), text));
            });
        row.Szoveg = textField(this, QStringLiteral("Szoveg") + n, 50, columns[3].width + 60);
        row.KtsgViselo = textField(this, QStringLiteral("KtsgViselo") + n, 20, columns[4].width);
        row.Ev = new TMaskedEdit(this);
        row.Ev->setObjectName(QStringLiteral("Ev") + n);
        row.Ev->SetMask(QStringLiteral("9999"));
        row.Ev->SetAlignment(Qt::AlignRight);
        row.Ev->setFixedWidth(columns[5].width + 12);
        row.Naplo = textField(this, QStringLiteral("Naplo") + n, 3, columns[6].width, true);
        row.EBizSzam = textField(this, QStringLiteral("EBizSzam") + n, 15, columns[7].width + 20, true);
        int c = 0;
        // The position in rowFields gives the grid column; grid row 0 holds the headers, hence r +
        // 1.
        for (QWidget *f : rowFields(r)) {
            grid->addWidget(f, r + 1, c++);
            f->setProperty("Tag", r + 1);
            f->installEventFilter(this);
            const bool info = f == row.Osszeg || f == row.Tartozik || f == row.Kovetel;
            m_colors->attach(f, info);
        }
    }
    // Column 8 is empty and takes the spare width, which keeps the fixed-width fields together on
    // the left.
    grid->setColumnStretch(8, 1);
    outer->addLayout(grid);
    // The predecessor is carried over from row to row, so Tab goes from the voucher number of one
    // row to the amount of the next.
    QWidget *previous = nullptr;
    for (int r = 0; r < 5; ++r)
        for (QWidget *f : rowFields(r)) {
            if (previous) setTabOrder(previous, f);
            previous = f;
        }
}

// The order here is a contract: cellOf casts the position to Column, and the grid and the tab
// order follow it too. A change must be made in the Column enum and the header table as well.
QList<QWidget *> TKontirKep_A::rowFields(int r) const
{
    const Row &row = Rows[r];
    return {row.Osszeg, row.Tartozik, row.Kovetel, row.Szoveg, row.KtsgViselo, row.Ev, row.Naplo, row.EBizSzam};
}

int TKontirKep_A::year() const { return m_host ? m_host->VoucherYear() : CurrentYear(); }

// View mode (0) makes the fields read-only but leaves them focusable, so moving between rows and
// F10 still work.
void TKontirKep_A::InitView()
{
    const bool readOnly = m_logic.Mode() == 0;
    for (int r = 0; r < 5; ++r)
        for (QWidget *f : rowFields(r))
            if (auto *e = qobject_cast<QLineEdit *>(f)) e->setReadOnly(readOnly);
    ShowRows();
    SzamlaNevView->clear();
}

void TKontirKep_A::showRow(int r)
{
    const TBizonylatTetelRecord l = m_logic.Buffer().Get(m_logic.TopLine() + r);
    Row &row = Rows[r];
    // The amount as shown is the baseline for storeRow: with 100 shown, storing 100 passes typed =
    // false and storing 150 passes typed = true.
    m_shownAmounts[r] = m_logic.CurrencyView() ? l.DEVIZAOSSZ : l.FORINTOSSZ;
    row.Osszeg->SetAsCurrency(m_shownAmounts[r]);
    row.Tartozik->setText(l.TARTOZIK.trimmed());
    row.Kovetel->setText(l.KOVETEL.trimmed());
    row.Szoveg->setText(l.SZOVEG);
    row.KtsgViselo->setText(l.KTSGVISELO);
    row.Ev->SetAsInteger(l.KAPCSEV);
    if (l.KAPCSEV == 0) row.Ev->clear();   // no referenced voucher: no year shown
    row.Naplo->setText(l.KAPCSNAPLO);
    row.EBizSzam->setText(l.KAPCSBIZSZ);
}

void TKontirKep_A::ShowRows()
{
    for (int r = 0; r < 5; ++r) showRow(r);
}

void TKontirKep_A::storeRow(int r)
{
    const int index = m_logic.TopLine() + r;
    if (index >= m_logic.Buffer().Count()) return;
    // Starting from the buffer's record keeps what the row doesn't show, such as the amount of the
    // other currency view.
    TBizonylatTetelRecord l = m_logic.Buffer().Get(index);
    const Row &row = Rows[r];
    const Money amount = row.Osszeg->GetAsCurrency();
    const bool typed = amount != m_shownAmounts[r];
    if (m_logic.CurrencyView()) l.DEVIZAOSSZ = amount;
    else l.FORINTOSSZ = amount;
    l.TARTOZIK = row.Tartozik->text();
    l.KOVETEL = row.Kovetel->text();
    l.SZOVEG = row.Szoveg->text();
    l.KTSGVISELO = row.KtsgViselo->text();
    l.KAPCSEV = int16_t(row.Ev->GetAsInteger());
    // The fields' case validator acts on typing only; text put in by setText, as the voucher
    // picker does, bypasses it, so upper case is forced here again.
    l.KAPCSNAPLO = row.Naplo->text().toUpper();
    l.KAPCSBIZSZ = row.EBizSzam->text().toUpper();
    m_logic.StoreRow(index, l, typed);
    // Rows are often stored twice, by left and then by moveRow. Moving the baseline makes the
    // second pass see an unchanged amount, so one entry is reported as typed once.
    m_shownAmounts[r] = amount;
}

// Stores all five rows, not just the current one; in view mode the buffer is left untouched.
void TKontirKep_A::StoreRows()
{
    if (m_logic.Mode() == 0) return;
    for (int r = 0; r < 5; ++r) storeRow(r);
}

// The rows must be stored before the logic switches, because storeRow picks the amount field by
// the current view: a forint amount of 40000 stored after the switch would land in DEVIZAOSSZ.
void TKontirKep_A::SetCurrencyView(bool value)
{
    StoreRows();
    m_logic.SetCurrencyView(value);
    ShowRows();
}

void TKontirKep_A::FocusFirstAmount() { FocusEdit(Rows[0].Osszeg); }

void TKontirKep_A::FocusLine(int line, ItemField field)
{
    const bool up = line < m_logic.TopLine();
    m_busy = true;
    for (int guard = 0; guard < 100000; ++guard) {
        if (up ? line >= m_logic.TopLine() : line < m_logic.TopLine() + 5) break;
        StoreRows();
        m_logic.SetCurrentRow(up ? 1 : 5);
        m_logic.MoveRow(up ? -1 : +1);
    }
    ShowRows();
    // The clamp keeps the index within the five rows even when the window could not be brought to
    // the requested line.
    const int r = qBound(0, line - m_logic.TopLine(), 4);
    m_logic.SetCurrentRow(r + 1);
    const Row &row = Rows[r];
    // The debit account is the fallback for fields that have no column of their own here.
    QWidget *target = row.Tartozik;
    switch (field) {
    case ItemField::Credit: target = row.Kovetel; break;
    case ItemField::Amount: target = row.Osszeg; break;
    case ItemField::Text: target = row.Szoveg; break;
    case ItemField::CostBearer: target = row.KtsgViselo; break;
    case ItemField::Year: target = row.Ev; break;
    case ItemField::Journal: target = row.Naplo; break;
    case ItemField::Number: target = row.EBizSzam; break;
    default: break;
    }
    FocusEdit(target);
    m_busy = false;
}

// Returns true when a line is faulty, so a caller must stop on true. The typed rows are stored
// first because the check reads the buffer.
bool TKontirKep_A::CheckLines(bool silent)
{
    StoreRows();
    const LineFault f = m_logic.CheckLines(silent);
    ShowRows();
    if (!f.isFault()) return false;
    // A negative line number puts the focus on the first line.
    FocusLine(qMax(0, f.line), f.field);
    return true;
}

// keyDown has already run left for the old cell before calling this, so the focus change is made
// under m_busy.
void TKontirKep_A::moveRow(int delta)
{
    StoreRows();
    m_logic.MoveRow(delta);
    ShowRows();
    m_busy = true;
    FocusEdit(Rows[m_logic.CurrentRow() - 1].Osszeg);
    m_busy = false;
}

// clone is true for Ctrl+Insert and false for Insert. The line index is taken before the insertion
// and gets the focus back afterwards; if the logic refuses, nothing is redrawn.
void TKontirKep_A::insertRow(bool clone)
{
    if (m_logic.Mode() == 0) return;
    StoreRows();
    const int line = m_logic.CurrentLine();
    if (m_logic.InsertRow(clone)) {
        ShowRows();
        FocusLine(line, ItemField::Amount);
    }
}

void TKontirKep_A::deleteRow()
{
    if (m_logic.Mode() == 0) return;
    // Without this, ShowRows below would wipe text typed in the other rows but not yet stored.
    StoreRows();
    m_logic.DeleteRow();
    ShowRows();
}

// The shared routine works on the buffer and gets the two callbacks to store the typed rows and
// redraw them.
void TKontirKep_A::ApplyEconomicEvent()
{
    ApplyEconomicEventOnPanel(this, m_logic.Mode(), m_logic.Buffer(), m_logic.CurrentLine(), [this] { StoreRows(); },
                              [this] { ShowRows(); });
}

// Finds a cell by comparing addresses; for an object that is no cell the default Cell is returned,
// which eventFilter recognises by its negative row.
TKontirKep_A::Cell TKontirKep_A::cellOf(QObject *w) const
{
    for (int r = 0; r < 5; ++r) {
        const QList<QWidget *> fields = rowFields(r);
        const qsizetype c = fields.indexOf(static_cast<QWidget *>(w));
        if (c >= 0) return {r, Column(c)};
    }
    return {};
}

bool TKontirKep_A::eventFilter(QObject *watched, QEvent *event)
{
    const Cell cell = cellOf(watched);
    if (cell.row < 0) return QGroupBox::eventFilter(watched, event);
    auto *field = static_cast<QWidget *>(watched);
    // The panel's own keys win over the dialog's shortcuts while the focus is inside.
    const auto mine = [](const QKeyEvent *e) {
        // Keys of the numeric pad carry an extra modifier; dropping it lets its PgUp, PgDn and
        // Insert count as the plain keys.
        const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
        const int k = e->key();
        return (mods == Qt::NoModifier
                && (k == Qt::Key_PageDown || k == Qt::Key_PageUp || k == Qt::Key_F2 || k == Qt::Key_F10 || k == Qt::Key_Insert))
               || (mods == Qt::ControlModifier && (k == Qt::Key_Insert || k == Qt::Key_Delete));
    };
    if (HandleFieldEvent(
            event, m_busy, m_busy, mine, [&] { entered(cell, field); }, [&] { left(cell, field); },
            [&](QKeyEvent *e) { return keyDown(cell, field, e); }))
        return true;
    return QGroupBox::eventFilter(watched, event);
}

void TKontirKep_A::entered(const Cell &cell, QWidget *field)
{
    // Insert, delete and row moves act on the logic's current row, so it has to follow the focus.
    m_logic.SetCurrentRow(cell.row + 1);
    if (m_logic.ProposalPending() && m_logic.Mode() != 0) {
        m_busy = true;
        // Stored first so that RowEntered works with the typed values and ShowRows doesn't
        // overwrite them with older ones.
        StoreRows();
        m_logic.RowEntered();
        ShowRows();
        m_busy = false;
    }
    // Entering a field changes no text, so the textChanged handler doesn't run and the name has to
    // be set here.
    if (cell.column == Column::Debit || cell.column == Column::Credit)
        SzamlaNevView->setText(AccountNameText(year(), static_cast<QLineEdit *>(field)->text()));
}

void TKontirKep_A::left(const Cell &cell, QWidget *field)
{
    const bool editable = m_logic.Mode() != 0;
    const int index = m_logic.TopLine() + cell.row;
    // A plain flag, not a counter: nothing called before the end of this method may clear it.
    m_busy = true;
    switch (cell.column) {
    case Column::Debit:
    case Column::Credit:
        // A name text starting with '*' stays visible and beeps; keyDown tests the same mark to
        // open the account picker on Enter.
        if (SzamlaNevView->text().startsWith(u'*')) mv::interaction().beep();
        else SzamlaNevView->clear();
        if (editable) {
            StoreRows();
            m_logic.AccountLeft(index);
            showRow(cell.row);
        }
        break;
    case Column::Amount:
        if (editable) {
            // checkReference gets only a line index and reads the buffer, so the row must be
            // stored before it.
            StoreRows();
            checkReference(cell.row);
        }
        break;
    case Column::Number:
        if (editable) {
            StoreRows();
            checkReference(cell.row);
        }
        break;
    // Leaving the text, cost bearer, year or journal stores nothing; the entry waits in the widget
    // for the next StoreRows.
    default:
        break;
    }
    (void)field;
    m_busy = false;
}

void TKontirKep_A::checkReference(int r) { m_references.CheckReference(m_logic.TopLine() + r); }

// Returns true for a key that is used up here and false for one the field or the dialog should
// still get.
bool TKontirKep_A::keyDown(const Cell &cell, QWidget *field, QKeyEvent *e)
{
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool editable = m_logic.Mode() != 0;
    m_logic.SetCurrentRow(cell.row + 1);
    const int k = e->key();
    if (mods == Qt::ControlModifier) {
        if (k == Qt::Key_Insert) insertRow(true);
        else if (k == Qt::Key_Delete) deleteRow();
        else return false;
        return true;
    }
    if (mods != Qt::NoModifier) return false;
    switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The voucher number is the last column, so Enter finishes the row and goes to the amount
        // of the next one.
        if (cell.column == Column::Number) {
            left(cell, field);
            moveRow(+1);
        } else if ((cell.column == Column::Debit || cell.column == Column::Credit) && SzamlaNevView->text().startsWith(u'*')
                   && editable) {
            pickAccount(static_cast<QLineEdit *>(field));
        } else {
            FocusNextControl(field, true);
        }
        return true;
    case Qt::Key_Up:
        // Up changes the row only from the first column; elsewhere it steps back one field. Down
        // goes to the next row from any column.
        if (cell.column == Column::Amount) {
            left(cell, field);
            moveRow(-1);
        } else {
            FocusNextControl(field, false);
        }
        return true;
    case Qt::Key_Down:
        left(cell, field);
        moveRow(+1);
        return true;
    case Qt::Key_F2:
        // In view mode F2 is swallowed without opening a picker.
        if (!editable) return true;
        switch (cell.column) {
        case Column::Debit:
        case Column::Credit: pickAccount(static_cast<QLineEdit *>(field)); break;
        case Column::CostBearer: {
            QLineEdit *cb = Rows[cell.row].KtsgViselo;
            cb->setText(SelectCostBearer(cb->text().trimmed(), this));
            FocusEdit(cb);
            break;
        }
        case Column::Year:
        case Column::Journal:
        case Column::Number: pickReferencedVoucher(cell.row); break;
        case Column::Amount: openSubView(cell.row); break;
        default: break;
        }
        return true;
    case Qt::Key_F10:
        showReferencedVoucher(cell.row);
        return true;
    case Qt::Key_Insert:
        insertRow(false);
        return true;
    case Qt::Key_PageUp:
        // The leaving checks run before the host is called, so an account or reference just typed
        // has been handled by the time it takes over.
        left(cell, field);
        if (m_host) m_host->FocusVatFrame();
        return true;
    case Qt::Key_PageDown:
        left(cell, field);
        if (m_host) m_host->StoreVoucher();
        return true;
    default:
        return false;
    }
}

void TKontirKep_A::pickAccount(QLineEdit *field)
{
    const QString chosen = SelectAccount(year(), field->text().trimmed(), false, this);
    field->setText(chosen);
    // Set directly, because the textChanged handler needs the field to have the focus and doesn't
    // run when the same account is chosen again.
    SzamlaNevView->setText(AccountNameText(year(), chosen));
    FocusEdit(field);
}

void TKontirKep_A::openSubView(int r)
{
    if (m_logic.CurrencyView()) StoreRows();
    else if (m_host) m_host->SwitchToCurrencyView();
    const int line = m_logic.TopLine() + r;
    TBizonylatTetelRecord l = m_logic.Buffer().Get(line);
    const TNaploRecord journal = m_host ? m_host->JournalRecord() : TNaploRecord();
    const QDate date = m_host ? m_host->VoucherDate() : QDate::currentDate();
    // The dialog edits a copy, and the buffer line changes only when it returns true. ShowRows
    // then renews the baseline amounts, so the new amount isn't taken for a typed one later.
    if (EditLineCurrencies(l, m_logic.Mode(), date, journal.DEVIZAMOD, this)) {
        m_logic.Buffer().Put(line, l);
        ShowRows();
    }
    FocusEdit(Rows[r].Osszeg);
}

void TKontirKep_A::pickReferencedVoucher(int r)
{
    const Row &row = Rows[r];
    TBizonylatFejRecord header;
    TBizonylatFejek::ClearRecord(header);
    // What is already in the row seeds the search, so a partly filled key is carried into the
    // picker.
    header.EV = int16_t(row.Ev->GetAsInteger());
    header.NAPLOJEL = row.Naplo->text().trimmed();
    header.BIZONYSZAM = row.EBizSzam->text().trimmed();
    // F2 may come from the year, journal or number field; the focus goes back to the one it came
    // from.
    QWidget *from = QApplication::focusWidget();
    if (SelectOriginalVoucher(header, this)) {
        row.Ev->SetAsInteger(header.EV);
        row.Naplo->setText(header.NAPLOJEL.trimmed());
        row.EBizSzam->setText(header.BIZONYSZAM.trimmed());
        // setText changes the widgets only; the chosen key reaches the buffer here.
        StoreRows();
    }
    FocusEdit(from);
}

void TKontirKep_A::showReferencedVoucher(int r)
{
    const Row &row = Rows[r];
    const int y = row.Ev->GetAsInteger();
    const QString journal = row.Naplo->text().trimmed(), number = row.EBizSzam->text().trimmed();
    // An incomplete key or a year outside 1980 to 2198, both ends included, makes F10 do nothing,
    // without a message.
    if (y < 1980 || y > 2198 || journal.isEmpty() || number.isEmpty()) return;
    ViewVoucherByKey(y, journal, number, this);
}
