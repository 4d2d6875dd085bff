/*
 * Shows three consecutive VAT lines of a buffer as editable rows and runs the keys, pickers and
 * calculations on them. Screen row r stands for buffer line TopIndex() + r. Typed text goes to the
 * buffer through StoreRows(), m_logic calculates on the buffer, and ShowRows() or showRow() brings
 * the result back. Drawing before storing loses what was typed, so handlers that change lines
 * store first. Every field has the panel as event filter, which routes its events to entered(),
 * left() and keyDown(), while m_busy marks focus changes that are no real exit.
 */
#include "vouchers/afakep.h"

#include "controls/editcolors.h"
#include "controls/lineeditbase.h"
#include "controls/maskededit.h"
#include "data/evadatok.h"
#include "masterdata/afatipus.h"
#include "masterdata/afatipuslogic.h"
#include "shell/appcontext.h"
#include "shell/conversions.h"
#include "shell/messages.h"
#include "shell/ui/fieldnavigation.h"
#include "shell/ui/formhelpers.h"
#include "vouchers/linepanel.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

using namespace vouchers;

namespace {

// `chars` only sets the width: room for that many nines in the current font plus 14 pixels. The
// type field has the mask "999" and chars 4, so it is one digit wider than its mask.
TMaskedEdit *maskedField(QWidget *parent, const QString &name, const QString &mask, bool negatives, int chars)
{
    auto *e = new TMaskedEdit(parent);
    e->setObjectName(name);
    e->SetMask(mask);
    e->SetNegativeEnable(negatives);
    e->SetAlignment(Qt::AlignRight);
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QString(chars, u'9')) + 14);
    return e;
}

// `length` limits the text and `chars` only the width. The invoice number takes 25 characters in a
// field 12 W's wide, so a long one scrolls.
QLineEdit *textField(QWidget *parent, const QString &name, int length, int chars)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(length);
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QString(chars, u'W')) + 12);
    return e;
}

// The trailing blank keeps the right-aligned figure off the label's frame.
QString totalText(Money value) { return FormatAmount(QString(), true, value) + u' '; }

// A VAT type's text in its column: a text longer than the column ends in an ellipsis, so it
// does not read as a whole name, and the whole text is the label's tip.
void showVatTypeText(QLabel *label, const QString &text)
{
    // The maximum width equals the fixed width the constructor gives the label, so the cut is
    // right even before the layout has sized it. A label without a fixed or maximum width would
    // never be shortened.
    const QString shown = label->fontMetrics().elidedText(text, Qt::ElideRight, label->maximumWidth());
    label->setText(shown);
    // An empty tip replaces the one left by a longer text shown in this row before.
    label->setToolTip(shown == text ? QString() : text);
}

} // namespace

// Builds the widgets only; the fields stay blank until Initialize() fills them from the buffer.
// The panel and m_logic work on the same buffer, which the caller passes in.
TAFAKep::TAFAKep(TAFAKepHost *host, TAFAKepBuffer *buffer, int mode, bool inheritVat, QWidget *parent)
    : QGroupBox(QStringLiteral("-=[  ÁFA sorok  ]=-"), parent), m_host(host), m_buffer(buffer),
      m_logic(buffer, host, mode, inheritVat)
{
    setObjectName(QStringLiteral("AFASorokGroup"));
    m_colors = new TEditColorizer(this);
    auto *grid = new QGridLayout(this);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    // Columns: type, type text, four return rows, rate, gross, net, VAT, invoice number.
    grid->addWidget(PanelHeaderLabel(QStringLiteral("ÁFA típus  [F2]"), this), 0, 0, 1, 2);
    grid->addWidget(PanelHeaderLabel(QStringLiteral("ÁFA sorok"), this), 0, 2, 1, 4);
    grid->addWidget(PanelHeaderLabel(QStringLiteral("ÁFA %"), this), 0, 6);
    grid->addWidget(PanelHeaderLabel(QStringLiteral("Bruttó"), this), 0, 7);
    grid->addWidget(PanelHeaderLabel(QStringLiteral("Nettó"), this), 0, 8);
    grid->addWidget(PanelHeaderLabel(QStringLiteral("ÁFA összeg"), this), 0, 9);
    grid->addWidget(PanelHeaderLabel(QStringLiteral("Eredeti biz.szám [F2]"), this), 0, 10);

    // Row r sits in grid row r + 1, between the headings in row 0 and the totals in row 4. Object
    // names count from 1: AFASor23 is AFASor[1][2].
    for (int r = 0; r < 3; ++r) {
        const QString n = QString::number(r + 1);
        AFATipus[r] = maskedField(this, QStringLiteral("AFATipus") + n, QStringLiteral("999"), false, 4);
        TipusSzoveg[r] = new QLabel(QStringLiteral("*** ÁFA típus ***"), this);
        TipusSzoveg[r]->setObjectName(QStringLiteral("TipusSzoveg") + n);
        TipusSzoveg[r]->setFixedWidth(TipusSzoveg[r]->fontMetrics().horizontalAdvance(QString(24, u'n')));
        for (int k = 0; k < 4; ++k)
            AFASor[r][k] = textField(this, QStringLiteral("AFASor%1%2").arg(r + 1).arg(k + 1), 2, 2);
        AFASzaz[r] = maskedField(this, QStringLiteral("AFASzaz") + n, QStringLiteral("99,99"), false, 5);
        BruttoOssz[r] = maskedField(this, QStringLiteral("BruttoOssz") + n, AmountFieldMask(), true, 16);
        NettoOssz[r] = maskedField(this, QStringLiteral("NettoOssz") + n, AmountFieldMask(), true, 16);
        AFAOssz[r] = maskedField(this, QStringLiteral("AFAOssz") + n, AmountFieldMask(), true, 16);
        ESzlaSzam[r] = textField(this, QStringLiteral("ESzlaSzam") + n, 25, 12);
        // Messages name a field by its column, not by the type's text beside it.
        AFATipus[r]->setAccessibleName(QStringLiteral("ÁFA típus"));
        for (int k = 0; k < 4; ++k) AFASor[r][k]->setAccessibleName(QStringLiteral("ÁFA sor"));
        AFASzaz[r]->setAccessibleName(QStringLiteral("ÁFA %"));
        BruttoOssz[r]->setAccessibleName(QStringLiteral("Bruttó"));
        NettoOssz[r]->setAccessibleName(QStringLiteral("Nettó"));
        AFAOssz[r]->setAccessibleName(QStringLiteral("ÁFA összeg"));
        ESzlaSzam[r]->setAccessibleName(QStringLiteral("Eredeti biz.szám"));
        grid->addWidget(AFATipus[r], r + 1, 0);
        grid->addWidget(TipusSzoveg[r], r + 1, 1);
        for (int k = 0; k < 4; ++k) grid->addWidget(AFASor[r][k], r + 1, 2 + k);
        grid->addWidget(AFASzaz[r], r + 1, 6);
        grid->addWidget(BruttoOssz[r], r + 1, 7);
        grid->addWidget(NettoOssz[r], r + 1, 8);
        grid->addWidget(AFAOssz[r], r + 1, 9);
        grid->addWidget(ESzlaSzam[r], r + 1, 10);
        for (QWidget *f : rowFields(r)) {
            f->setProperty("Tag", r + 1);
            f->installEventFilter(this);
            m_colors->attach(f, false);
        }
    }
    // The tab order runs through each row before the next.
    QWidget *previous = nullptr;
    for (int r = 0; r < 3; ++r)
        for (QWidget *f : rowFields(r)) {
            if (previous) setTabOrder(previous, f);
            previous = f;
        }

    BruttoOsszes = new QLabel(this);
    NettoOsszes = new QLabel(this);
    AFAOsszes = new QLabel(this);
    BruttoOsszes->setObjectName(QStringLiteral("BruttoOsszes"));
    NettoOsszes->setObjectName(QStringLiteral("NettoOsszes"));
    AFAOsszes->setObjectName(QStringLiteral("AFAOsszes"));
    for (QLabel *l : {BruttoOsszes, NettoOsszes, AFAOsszes}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
    }
    LockedIndicator = new QLabel(this);
    LockedIndicator->setObjectName(QStringLiteral("LockedIndicator"));
    LockedIndicator->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(18, 18));
    LockedIndicator->setToolTip(
        QStringLiteral("ÁFA zárlat vagy részletező nézet miatt nem változtatható az ÁFA sorok tartalma!"));
    grid->addWidget(LockedIndicator, 4, 0);
    grid->addWidget(new QLabel(QStringLiteral("Összesen :"), this), 4, 6, Qt::AlignRight);
    grid->addWidget(BruttoOsszes, 4, 7);
    grid->addWidget(NettoOsszes, 4, 8);
    grid->addWidget(AFAOsszes, 4, 9);
    // Column 11 holds nothing and takes the spare width, so the field columns stay together on the
    // left.
    grid->setColumnStretch(11, 1);
}

// Defined here, where TEvAdatok is a complete type, as deleting m_ownRules needs.
TAFAKep::~TAFAKep() = default;

// The order here is the tab order. The constructor and Initialize() also go through this list, so
// a field missing from it would get no event filter, no colouring and no read-only state.
QList<QWidget *> TAFAKep::rowFields(int r) const
{
    return {AFATipus[r], AFASor[r][0], AFASor[r][1], AFASor[r][2], AFASor[r][3], AFASzaz[r],
            BruttoOssz[r], NettoOssz[r], AFAOssz[r], ESzlaSzam[r]};
}

// The program's shared rules come first. Without them the panel makes its own on first need and
// keeps them, so later calls get the same object.
TEvAdatok &TAFAKep::rules()
{
    if (TEvAdatok *r = appContext().evAdatok) return *r;
    if (!m_ownRules) m_ownRules = std::make_unique<TEvAdatok>();
    return *m_ownRules;
}

// Without a host the current year applies, just as euRegime() then falls back to today's date.
int TAFAKep::year() const { return m_host ? m_host->VoucherYear() : CurrentYear(); }

bool TAFAKep::euRegime() { return rules().IsEuVatRegime(m_host ? m_host->VatDate() : QDate::currentDate()); }

// Sets the read-only state once, from Editable() as it is now, while the key and exit handlers ask
// Editable() afresh. After a change of the lock this has to run again for the fields and the
// indicator to follow.
void TAFAKep::Initialize()
{
    const bool editable = m_logic.Editable() != 0;
    for (int r = 0; r < 3; ++r)
        for (QWidget *f : rowFields(r))
            if (auto *e = qobject_cast<QLineEdit *>(f)) e->setReadOnly(!editable);
    LockedIndicator->setVisible(!editable);
    ShowRows();
    ShowTotals();
}

// A locked panel, or one whose first field does not get the focus, passes the user straight on to
// the next panel.
void TAFAKep::EnterFrame()
{
    if (m_logic.Editable() == 0 || !FocusEdit(AFATipus[0])) PanelNext();
}

void TAFAKep::showRow(int r)
{
    const int index = m_logic.TopIndex() + r;
    const TBizonylatAFARecord l = m_buffer->Get(index);
    AFATipus[r]->SetAsInteger(l.AFATIPUS);
    showVatTypeText(TipusSzoveg[r], l.AFATIPUS > 0 ? GetVatTypeText(year(), l.AFATIPUS) : QString());
    for (int k = 0; k < 4; ++k) AFASor[r][k]->setText(l.AFABEVSOR[k].trimmed());
    AFASzaz[r]->SetAsCurrency(l.AFA_SZAZ);
    // Amounts pass through the logic here and in storeRow(), not through the record's own fields,
    // so SetCurrencyView() governs both directions.
    const VatAmounts a = m_logic.Amounts(index);
    BruttoOssz[r]->SetAsCurrency(a.gross);
    NettoOssz[r]->SetAsCurrency(a.net);
    AFAOssz[r]->SetAsCurrency(a.vat);
    ESzlaSzam[r]->setText(l.SZAMLASZAM.trimmed());
}

void TAFAKep::storeRow(int r)
{
    const int index = m_logic.TopIndex() + r;
    // A row below the last line has nothing to store into; typing there does not make a new line.
    if (index >= m_buffer->Count()) return;
    // Starts from the stored record so that the parts of it without a field keep their values.
    TBizonylatAFARecord l = m_buffer->Get(index);
    l.AFATIPUS = int16_t(AFATipus[r]->GetAsInteger());
    for (int k = 0; k < 4; ++k) l.AFABEVSOR[k] = AFASor[r][k]->text().trimmed().left(2);
    l.AFA_SZAZ = AFASzaz[r]->GetAsCurrency();
    l.SZAMLASZAM = ESzlaSzam[r]->text().trimmed().left(25);
    m_buffer->Put(index, l);
    // Has to follow Put(), which writes back the whole record as read above and would undo any
    // change SetAmounts() had made to it.
    m_logic.SetAmounts(index, {BruttoOssz[r]->GetAsCurrency(), NettoOssz[r]->GetAsCurrency(), AFAOssz[r]->GetAsCurrency()});
    // Qt sets isModified() when the user edits a field and clears it on setText(), so this tells
    // typed amounts from displayed ones. If only the net was typed, NetTyped goes alone. It must
    // be read before the row is drawn again.
    m_logic.MarkAmountsTyped(index, (BruttoOssz[r]->isModified() ? GrossTyped : 0u) | (NettoOssz[r]->isModified() ? NetTyped : 0u)
                                        | (AFAOssz[r]->isModified() ? VatTyped : 0u));
}

// Does nothing on a locked panel, so callers need not ask first. The fields must already show the
// buffer's current lines: called before Initialize(), or after the buffer changed without
// ShowRows(), it would write blank or old text over them.
void TAFAKep::StoreRows()
{
    if (m_logic.Editable() == 0) return;
    for (int r = 0; r < 3; ++r) storeRow(r);
}

void TAFAKep::ShowRows()
{
    for (int r = 0; r < 3; ++r) showRow(r);
    // The totals row sums the lines shown: whatever changed the lines changed it too.
    ShowTotals();
}

// Sums the lines as they stand in the buffer; text not yet stored does not count. Totals() stores
// first and so includes it.
void TAFAKep::ShowTotals()
{
    const VatAmounts t = m_logic.Totals();
    BruttoOsszes->setText(totalText(t.gross));
    NettoOsszes->setText(totalText(t.net));
    AFAOsszes->setText(totalText(t.vat));
}

// The conversion works on the stored lines and may change them, hence store, convert, show in this
// order. PanelNext() does the same and then moves the focus.
void TAFAKep::CollectRows()
{
    StoreRows();
    m_logic.ConvertAllToForint();
    ShowRows();
    ShowTotals();
}

VatAmounts TAFAKep::Totals()
{
    StoreRows();
    return m_logic.Totals();
}

VatCheckTotals TAFAKep::GetCheckTotals()
{
    StoreRows();
    return m_logic.GetCheckTotals(rules());
}

// The fields hold amounts of the old view, so they are stored before the switch. Stored after it,
// they would be taken as amounts of the new view.
void TAFAKep::SetCurrencyView(bool value)
{
    StoreRows();
    m_logic.SetCurrencyView(value);
    ShowRows();
    ShowTotals();
}

void TAFAKep::ApplyVatTypeToEmptyLines(const TAFATipusRecord &type)
{
    // Stored first so that a line just typed is not taken for an empty one.
    StoreRows();
    m_logic.ApplyVatTypeToEmptyLines(type);
    ShowRows();
}

void TAFAKep::PanelNext()
{
    StoreRows();
    m_logic.ConvertAllToForint();
    ShowRows();
    ShowTotals();
    if (m_host) m_host->FocusNextPanel();
}

// Going back only stores the rows; the conversion to forint is left to PanelNext() and
// CollectRows().
void TAFAKep::PanelPrev()
{
    StoreRows();
    if (m_host) m_host->FocusPreviousPanel();
}

void TAFAKep::moveRow(int delta)
{
    StoreRows();
    m_logic.MoveRow(delta);
    ShowRows();
    ShowTotals();
    // The field left belongs to the line the rows showed before; its exit is already done.
    m_busy = true;
    // CurrentRow() counts from 1, the field arrays from 0.
    FocusEdit(AFATipus[m_logic.CurrentRow() - 1]);
    m_busy = false;
}

// Storing first lets a clone, asked for with Ctrl+Insert, carry what was just typed. The logic
// takes the position from its current row, which keyDown() has set.
void TAFAKep::insertRow(bool clone)
{
    if (m_logic.Editable() == 0) return;
    StoreRows();
    if (m_logic.InsertRow(clone)) ShowRows();
    ShowTotals();
}

// Storing first keeps the text typed in the other rows, which may show different lines after the
// deletion. Nothing is asked before the line goes.
void TAFAKep::deleteRow()
{
    if (m_logic.Editable() == 0) return;
    StoreRows();
    m_logic.DeleteRow();
    ShowRows();
    ShowTotals();
}

// The four return row fields of a line share Column::Row, so a caller that needs to know which one
// compares the pointers again, as keyDown() does for F2. An unknown object gives the default cell,
// whose negative row eventFilter() tests.
TAFAKep::Cell TAFAKep::cellOf(QObject *w) const
{
    for (int r = 0; r < 3; ++r) {
        if (w == AFATipus[r]) return {r, Column::Type};
        for (int k = 0; k < 4; ++k)
            if (w == AFASor[r][k]) return {r, Column::Row};
        if (w == AFASzaz[r]) return {r, Column::Rate};
        if (w == BruttoOssz[r]) return {r, Column::Gross};
        if (w == NettoOssz[r]) return {r, Column::Net};
        if (w == AFAOssz[r]) return {r, Column::Vat};
        if (w == ESzlaSzam[r]) return {r, Column::Number};
    }
    return {};
}

// Names the keys the panel takes before the dialog's shortcuts, with the same modifiers keyDown()
// accepts. The keypad flag is masked out so that Insert, Delete and the paging keys also work from
// the keypad. Plain Delete is not claimed and stays with the field for editing.
bool TAFAKep::claims(const Cell &, const QKeyEvent *e) const
{
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    switch (e->key()) {
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
    case Qt::Key_F2:
        return mods == Qt::NoModifier;
    case Qt::Key_Insert:
        return mods == Qt::NoModifier || mods == Qt::ControlModifier;
    case Qt::Key_Delete:
        return mods == Qt::ControlModifier;
    default:
        return false;
    }
}

bool TAFAKep::eventFilter(QObject *watched, QEvent *event)
{
    const Cell cell = cellOf(watched);
    if (cell.row < 0) return QGroupBox::eventFilter(watched, event);
    auto *field = static_cast<QWidget *>(watched);
    // The panel's own keys win over the dialog's shortcuts while the focus is inside; a picker or
    // message box taking the activation is no exit from the field.
    if (HandleFieldEvent(
            event, false, m_busy, [&](const QKeyEvent *e) { return claims(cell, e); }, [&] { entered(cell); },
            [&] { left(cell, field); }, [&](QKeyEvent *e) { return keyDown(cell, field, e); }))
        return true;
    return QGroupBox::eventFilter(watched, event);
}

// The logic counts rows from 1. MoveRow(), InsertRow() and DeleteRow() take no row argument, so
// this must be up to date before they run.
void TAFAKep::entered(const Cell &cell) { m_logic.SetCurrentRow(cell.row + 1); }

// Returns true when the key is used up; false lets it go on to the field. A new key that must win
// over the dialog's shortcuts has to be added to claims() as well.
bool TAFAKep::keyDown(const Cell &cell, QWidget *field, QKeyEvent *e)
{
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool editable = m_logic.Editable() != 0;
    m_logic.SetCurrentRow(cell.row + 1);
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods != Qt::NoModifier) return false;
        if (cell.column == Column::Number) {
            // The exit is run by hand because moveRow() changes the focus under m_busy, when
            // leaving the field does not count as an exit.
            left(cell, field);
            moveRow(+1);
        } else if (cell.column == Column::Type) {
            // Skips the four return row fields, which Tab still reaches.
            FocusEdit(AFASzaz[cell.row]);
        } else {
            FocusNextControl(field, true);
        }
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (mods != Qt::NoModifier) return false;
        const int delta = e->key() == Qt::Key_Down ? 1 : -1;
        if (cell.column == Column::Type) {
            left(cell, field);
            moveRow(delta);
        } else {
            // No call of left() here: m_busy is not raised, so the focus change itself brings the
            // exit through the event filter.
            FocusNextControl(field, delta > 0);
        }
        return true;
    }
    case Qt::Key_F2:
        if (mods != Qt::NoModifier) return false;
        // On a locked panel F2 is swallowed without effect instead of reaching the dialog.
        if (!editable) return true;
        if (cell.column == Column::Type) {
            pickType(cell.row);
        } else if (cell.column == Column::Row) {
            for (int k = 0; k < 4; ++k)
                if (field == AFASor[cell.row][k]) pickReturnRow(cell.row, k);
        } else if (cell.column == Column::Number && m_host) {
            // Only fills the field; the buffer gets the number with the next StoreRows(), at the
            // latest when the field is left.
            ESzlaSzam[cell.row]->setText(m_host->InvoiceNumber());
        }
        return true;
    case Qt::Key_Insert:
        if (mods == Qt::NoModifier || mods == Qt::ControlModifier) {
            insertRow(mods == Qt::ControlModifier);
            return true;
        }
        return false;
    case Qt::Key_Delete:
        if (mods != Qt::ControlModifier) return false;
        deleteRow();
        return true;
    case Qt::Key_PageDown:
        if (mods != Qt::NoModifier) return false;
        left(cell, field);
        // Raised only after left(), which itself ends with m_busy false. Without it the focus
        // moving to the other panel would run the exit a second time and could repeat its
        // messages.
        m_busy = true;
        PanelNext();
        m_busy = false;
        return true;
    case Qt::Key_PageUp:
        if (mods != Qt::NoModifier) return false;
        left(cell, field);
        m_busy = true;
        PanelPrev();
        m_busy = false;
        return true;
    default:
        return false;
    }
}

// Runs when a field is left, by a focus change or called from keyDown(). Each case stores the
// text, lets the logic work on the line and draws the result. m_busy stays on meanwhile, because
// pickers and messages opened here take the focus; it ends as false whatever it was before, so a
// caller needing it must set it afterwards.
void TAFAKep::left(const Cell &cell, QWidget *field)
{
    const bool editable = m_logic.Editable() != 0;
    const int index = m_logic.TopIndex() + cell.row;
    m_busy = true;
    switch (cell.column) {
    case Column::Type:
        typeLeft(cell.row);
        break;
    case Column::Row:
        if (editable) {
            auto *e = static_cast<QLineEdit *>(field);
            // Padded before the store so that the buffer gets the full code; an empty or
            // two-character code stays as typed.
            if (e->text().trimmed().size() == 1) e->setText(PadRowCode(e->text()));
            StoreRows();
        }
        break;
    case Column::Rate: {
        StoreRows();
        // One message for each mismatch the logic reports, shown before the rows are drawn again.
        for (const VatRateMismatch &w : m_logic.RateFieldLeft(index, rules())) ShowMessageNo(2024, w.detail);
        ShowRows();
        break;
    }
    case Column::Gross:
    case Column::Net:
    case Column::Vat:
        if (editable) {
            // The calculation reads the line's amounts and typed marks from the logic, so they
            // must be stored before it.
            StoreRows();
            if (cell.column == Column::Gross) m_logic.GrossFieldLeft(index);
            else if (cell.column == Column::Net) m_logic.NetFieldLeft(index);
            else m_logic.VatFieldLeft(index);
            showRow(cell.row);
            // A line entered by its net or VAT amount refers to the header's invoice number
            // as much as one entered by its gross: without it the VAT list has no number.
            m_logic.CheckOriginalNumber(index);
            showRow(cell.row);
        }
        break;
    case Column::Number:
        if (editable) {
            StoreRows();
            m_logic.CheckOriginalNumber(index);
            showRow(cell.row);
        }
        break;
    }
    ShowTotals();
    m_busy = false;
}

// A number below 1 is stored and its text cleared; on a locked panel only the text is looked up;
// otherwise the type is resolved and applied to the line.
void TAFAKep::typeLeft(int r)
{
    const int index = m_logic.TopIndex() + r;
    const int typed = AFATipus[r]->GetAsInteger();
    if (typed < 1) {
        TipusSzoveg[r]->clear();
        StoreRows();
        return;
    }
    if (m_logic.Editable() == 0) {
        showVatTypeText(TipusSzoveg[r], GetVatTypeText(year(), typed));
        return;
    }
    StoreRows();
    const bool eu = euRegime();
    // The lookup uses this code, which may differ from the typed one under the EU regime. The
    // typed number is kept apart because ForcesVatType() compares it with the type found.
    const int code = EuReplacedVatType(rules(), year(), eu, typed);
    TAFATipusRecord type;
    if (SelectVatType(type, year(), eu, code, false, this)) {
        m_logic.ApplyVatType(index, type, ForcesVatType(typed, type.AFATIPUS, m_logic.Editable()));
        showRow(r);
    } else {
        // The typed number is already stored and stays in the field; only the text beside it goes.
        TipusSzoveg[r]->clear();
    }
}

// Stores first, since showRow() redraws the whole row and would drop text typed in its other
// fields. When nothing is picked the line stays as stored; a picked type is applied as forced, and
// the focus goes on to the gross amount.
void TAFAKep::pickType(int r)
{
    StoreRows();
    const int index = m_logic.TopIndex() + r;
    TAFATipusRecord type;
    if (!SelectVatType(type, year(), euRegime(), AFATipus[r]->GetAsInteger(), true, this)) return;
    m_logic.ApplyVatType(index, type, true);
    showRow(r);
    FocusEdit(BruttoOssz[r]);
}

// `code` goes in as the present entry and comes back as the chosen one; without a choice the field
// is left alone.
void TAFAKep::pickReturnRow(int r, int k)
{
    QString code = AFASor[r][k]->text().trimmed();
    if (SelectVatReturnRow(year(), code, euRegime(), this)) {
        AFASor[r][k]->setText(code);
        // The check below looks at the line in the buffer, so the new code must be there first.
        // The code stays even when message 2016 appears.
        StoreRows();
        if (m_logic.HasSeveralMainRows(m_logic.TopIndex() + r, rules()))
            ShowMessageNo(2016);
    }
    // Returns the focus to the field with or without a choice, as the picker or the message had
    // taken it.
    FocusEdit(AFASor[r][k]);
}
