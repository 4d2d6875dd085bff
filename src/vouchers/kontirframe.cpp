/*
 * Puts four posting lines of a voucher on the screen at a time, as rows of edit fields, and turns
 * keystrokes, focus changes and picks into changes of the posting buffer. ShowRow copies a buffer
 * line into a row's fields, and StoreRow lays the fields back over the stored line and hands it to
 * m_logic.StoreItem. Operations that move, insert or clear lines therefore store the rows first
 * and show them again afterwards, or typed text would be lost. Events come in through eventFilter,
 * which passes them to fieldEntered, fieldLeft, keyTyped and fieldKey. The shared flag m_showing
 * marks the times when the panel itself fills fields or moves the focus, so that this is not taken
 * for the user's doing. Rows count from 1 to 4, while lines are indexes into the buffer from
 * TopLine() on.
 */
#include "vouchers/kontirframe.h"
#include "vouchers/voucherbasics.h"

#include "controls/editcolors.h"
#include "controls/maskededit.h"
#include "data/cegadatok.h"
#include "data/ledger.h"
#include "masterdata/ktsgviselo.h"
#include "masterdata/partnerform.h"
#include "masterdata/szamlatukor.h"
#include "masterdata/devizaform.h"
#include "shell/conversions.h"
#include "shell/messages.h"
#include "shell/ui/formhelpers.h"
#include "vouchers/bizonylatqsfm.h"
#include "vouchers/entrydialogs.h"
#include "vouchers/entrydialogslogic.h"
#include "vouchers/entryformparts.h"
#include "vouchers/linepanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace vouchers;

namespace {


using Column = LineColumn;

} // namespace

// Builds the fields of the four rows first and lays them out afterwards, because the layout below
// merely places the pointers buildItem left in m_items. buildItem in turn asks m_logic for the
// panel's kind, so m_logic has to be set up before the body runs.
TKontirFrame::TKontirFrame(ItemFrameKind kind, TKontirFrameDialogHost *host, TKontirBuffer *buffer, int mode,
                           const QString &currency, QWidget *parent)
    : QGroupBox(QStringLiteral("-=[  Tételsorok  ]=-"), parent), m_host(host), m_logic(kind, buffer, host, mode, currency)
{
    setObjectName(QStringLiteral("TetelekGroup"));
    auto *colors = new TEditColorizer(this);
    for (int row = 1; row <= 4; ++row) buildItem(row);

    const bool bank = kind == ItemFrameKind::Bank, general = kind == ItemFrameKind::General;
    const int unit = fontMetrics().horizontalAdvance(u'0');
    auto *main = new QVBoxLayout(this);
    main->setSpacing(2);
    // Gives the columns of one item for its first or second screen line. The general panel starts
    // with the amount and ends its first line with the referenced voucher; the other two start
    // with the reference, preceded in the bank panel by the direction.
    auto columnsOf = [&](const Item &it, int screenLine) -> QList<Column> {
        if (general) {
            if (screenLine == 1)
                return {{it.Osszeg, 18, QStringLiteral("Összeg")}, {it.DevizaMod, 3, QString()},
                        {it.Tartozik, 8, QStringLiteral("Tartozik")}, {it.Kovetel, 8, QStringLiteral("Követel")},
                        {it.Ktsgv, 14, QStringLiteral("Költségviselő  [F2]")}, {it.Ev, 5, QStringLiteral("Év")},
                        {it.Naplo, 4, QStringLiteral("Napló")}, {it.Bizonylat, 15, QStringLiteral("Bizonylatszám  [F2]")}};
            return {{it.Arfolyam, 14, QStringLiteral("Árfolyam"), true}, {it.Deviza, 3, QStringLiteral("Deviza"), true},
                    {it.Szoveg, 20, QStringLiteral("Szöveg, megjegyzés")}, {it.PartnerNev, 20, QStringLiteral("Partner neve  [F2]")},
                    {it.PartnerKod, 11, QStringLiteral("Partnerkód  [F2]")}, {it.PartnerTelep, 2, QStringLiteral("Th.")},
                    {it.Fuggo, 2, QStringLiteral("F.")}};
        }
        QList<Column> cols;
        if (screenLine == 1) {
            if (bank) cols << Column{it.Irany, 4, QStringLiteral("Irány")};
            cols << Column{it.Ev, 5, QStringLiteral("Év")} << Column{it.Naplo, 4, QStringLiteral("Napló")}
                 << Column{it.Bizonylat, 15, QStringLiteral("Bizonylatszám  [F2]")}
                 << Column{it.Osszeg, 18, QStringLiteral("Összeg  [F2]")} << Column{it.DevizaMod, 3, QString()}
                 << Column{it.Tartozik, 8, QStringLiteral("Tartozik")} << Column{it.Kovetel, 8, QStringLiteral("Követel")}
                 << Column{it.Ktsgv, 14, QStringLiteral("Költségviselő  [F2]")};
            return cols;
        }
        // An empty column as wide as the direction above it keeps the second line of a bank item
        // aligned with the first.
        if (bank) cols << Column{nullptr, 4, QString()};
        cols << Column{it.PartnerNev, 21, QStringLiteral("Partner neve  [F2,F5]")}
             << Column{it.PartnerKod, 11, QStringLiteral("Partnerkód  [F2,F5]")} << Column{it.PartnerTelep, 2, QStringLiteral("Th.")}
             << Column{it.Arfolyam, 14, QStringLiteral("Árfolyam  [F2]"), true} << Column{it.Deviza, 3, QStringLiteral("Deviza"), true}
             << Column{it.Szoveg, 21, QStringLiteral("Szöveg, megjegyzés")};
        if (bank) cols << Column{it.Fuggo, 3, QStringLiteral("Függő")};
        return cols;
    };
    // A row below 1 is answered with the first item's columns, so the index into m_items cannot
    // become -1.
    AddPanelLines(this, main, 4, [&](int row, int screenLine) { return columnsOf(m_items[qMax(row, 1) - 1], screenLine); });

    auto *status = new QHBoxLayout;
    SzamlaNevView = AddAccountNameLine(this, status);
    // EgyenlegView exists in the compensation panel alone; UpdateBalance touches it in that kind
    // only.
    if (kind == ItemFrameKind::Compensation) {
        status->addWidget(new QLabel(QStringLiteral("Könyvelendő :"), this));
        EgyenlegView = new QLabel(this);
        EgyenlegView->setObjectName(QStringLiteral("EgyenlegView"));
        EgyenlegView->setMinimumWidth(24 * unit);
        EgyenlegView->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        status->addWidget(EgyenlegView);
    } else {
        status->addWidget(new QLabel(QStringLiteral("Hivatkozott bizonylat ellenőrzése  [F10]"), this));
    }
    main->addLayout(status);

    QList<QLineEdit *> accounts;
    for (Item &it : m_items) accounts << it.Tartozik << it.Kovetel;
    // The year goes in as a function and not as a number, so that it can be asked of the host when
    // a name is looked up.
    FollowAccountNames(this, SzamlaNevView, accounts, [this] { return year(); });

    // Tab follows the keys' order through the items.
    QWidget *previous = nullptr;
    // `previous` is carried over from row to row, so the last field of one item leads on to the
    // first field of the next.
    for (int row = 1; row <= 4; ++row)
        for (QWidget *w : focusOrder(row)) {
            if (previous) setTabOrder(previous, w);
            previous = w;
        }
    // Only the fields in the focus order get the event filter. In the bank and compensation panels
    // of a forint journal the rate and currency fields are not among them, so their keys do not
    // reach fieldKey.
    for (int row = 1; row <= 4; ++row)
        for (QWidget *w : focusOrder(row)) {
            // Irany is null outside the bank panel; no widget in the order is null, so the
            // comparison is simply false there.
            const bool required = w == m_items[row - 1].Irany || w == m_items[row - 1].Osszeg || w == m_items[row - 1].Tartozik
                                  || w == m_items[row - 1].Kovetel || w == m_items[row - 1].Szoveg;
            colors->attach(w, required);
            w->installEventFilter(this);
        }
}

// Creates the fields of one row. Irany is made for the bank panel only and Fuggo for all but the
// compensation panel; elsewhere in the panel a null pointer means that this kind has no such
// field, so code using either one has to test it first.
void TKontirFrame::buildItem(int row)
{
    Item &it = m_items[row - 1];
    const ItemFrameKind kind = m_logic.Kind();
    auto edit = [&](const char *base, int maxLength, bool upper = false) {
        return PanelLineEdit(this, base, row, maxLength, upper, row);
    };
    auto masked = [&](const char *base, const QString &mask, bool negatives) {
        return PanelMaskedEdit(this, base, row, mask, negatives, row);
    };
    if (kind == ItemFrameKind::Bank) {
        it.Irany = edit("Irany#View", 1);
        QFont bold = it.Irany->font();
        bold.setBold(true);
        it.Irany->setFont(bold);
        it.Irany->setAlignment(Qt::AlignCenter);
    }
    it.Ev = masked("Ev#View", QStringLiteral("9999"), false);
    it.Naplo = edit("Naplo#View", 3, true);
    it.Bizonylat = edit("Bizonylat#View", 15);
    it.Osszeg = masked("Osszeg#View", AmountFieldMask(), true);
    // The bank's remaining balance follows the amount as it is typed. While ShowRows fills the
    // fields the signal is ignored, since some rows would still hold the values of other lines;
    // ShowRows updates the balance once at its end.
    if (kind == ItemFrameKind::Bank)
        connect(it.Osszeg, &QLineEdit::textChanged, this, [this] {
            if (!m_showing) UpdateBalance();
        });
    it.DevizaMod = new QLabel(QStringLiteral("HUF"), this);
    it.DevizaMod->setObjectName(QStringLiteral("DevizaMod%1View").arg(row));
    it.Tartozik = edit("Tartozik#View", 8);
    it.Kovetel = edit("Kovetel#View", 8);
    it.Ktsgv = edit("Ktsgv#View", 20);
    it.PartnerNev = edit("PartnerNev#View", 50);
    // The name is not typed: refreshPartnerNames fills it from the partner code and site, and
    // StoreRow does not store it.
    it.PartnerNev->setReadOnly(true);
    it.PartnerKod = edit("PartnerKod#View", 15);
    it.PartnerTelep = masked("PartnerTelep#View", QStringLiteral("99"), false);
    it.Arfolyam = masked("Arfolyam#View", AmountFieldMask(), false);
    it.Deviza = edit("Deviza#View", 3, true);
    // Read-only stops typing but not setText, so ShowRow and pickCurrency can still change the
    // currency.
    it.Deviza->setReadOnly(true);
    it.Deviza->setText(QStringLiteral("HUF"));
    it.Szoveg = edit("Szoveg#View", 50);
    it.Szoveg->setText(QStringLiteral("Szöveg"));
    if (kind != ItemFrameKind::Compensation) it.Fuggo = PanelPendingBox(this, row);
}

// The one order that Tab, Enter, the event filter and rowOf share. Its first entry is also where
// an item is entered: the amount in the general panel, the direction in the bank panel, the year
// in the compensation panel. Putting another field first therefore changes where MoveRow lands and
// which field Up leaves the item from.
QList<QWidget *> TKontirFrame::focusOrder(int row) const
{
    const Item &it = m_items[row - 1];
    if (m_logic.Kind() == ItemFrameKind::General)
        return {it.Osszeg, it.Arfolyam, it.Deviza, it.Tartozik, it.Kovetel, it.Ktsgv, it.Szoveg,
                it.Ev, it.Naplo, it.Bizonylat, it.PartnerNev, it.PartnerKod, it.PartnerTelep};
    QList<QWidget *> order;
    if (it.Irany) order << it.Irany;
    order << it.Ev << it.Naplo << it.Bizonylat << it.Osszeg;
    // A forint journal's lines have no rate or currency to type: Enter passes them by.
    if (!IsHufCode(m_logic.JournalCurrency())) order << it.Arfolyam << it.Deviza;
    order << it.Tartozik << it.Kovetel << it.Ktsgv << it.Szoveg << it.PartnerNev << it.PartnerKod << it.PartnerTelep;
    return order;
}

// Without a host the panel falls back on the current year.
int TKontirFrame::year() const { return m_host ? m_host->VoucherYear() : CurrentYear(); }

QWidget *TKontirFrame::firstField(int row) const { return focusOrder(row).constFirst(); }

// Returns 1 to 4, or 0 for anything that is not a field of an item; callers must test for 0 before
// they index m_items with row - 1. The cast serves a comparison of pointers only, so a foreign
// object does no harm here.
int TKontirFrame::rowOf(QObject *field) const
{
    for (int row = 1; row <= 4; ++row) {
        const Item &it = m_items[row - 1];
        // The rate and currency belong to their row also where Enter passes them by.
        if (field == it.Arfolyam || field == it.Deviza || focusOrder(row).contains(static_cast<QWidget *>(field)))
            return row;
    }
    return 0;
}

bool TKontirFrame::isAccountField(QObject *field) const
{
    for (const Item &it : m_items)
        if (field == it.Tartozik || field == it.Kovetel) return true;
    return false;
}
bool TKontirFrame::isAmountField(QObject *field) const
{
    for (const Item &it : m_items)
        if (field == it.Osszeg) return true;
    return false;
}
bool TKontirFrame::isRateField(QObject *field) const
{
    for (const Item &it : m_items)
        if (field == it.Arfolyam) return true;
    return false;
}

// ---- showing and storing ------------------------------------------------------------------------

void TKontirFrame::InitView()
{
    ShowCurrencyColumns(this, m_items);
    ShowRows();
    // Mode 0 is viewing. The fields become read-only and not disabled, so they still take the
    // focus and keys such as Up, Down and F10 go on working.
    if (m_logic.Mode() == 0)
        for (QLineEdit *e : findChildren<QLineEdit *>()) e->setReadOnly(true);
    if (m_logic.Kind() != ItemFrameKind::General) SzamlaNevView->clear();
}

// Fills row `row` (1 to 4) from buffer line `line`. The single amount field shows the currency
// amount in the currency view and the forint amount otherwise, so what it means depends on
// CurrencyView() at the time of the call.
void TKontirFrame::ShowRow(int line, int row)
{
    Item &it = m_items[row - 1];
    const TBizonylatTetelRecord l = m_logic.Buffer().Get(line);
    it.Ev->SetAsInteger(l.KAPCSEV);
    if (l.KAPCSEV == 0) it.Ev->clear();   // no referenced voucher: no year shown
    it.Naplo->setText(l.KAPCSNAPLO);
    it.Bizonylat->setText(l.KAPCSBIZSZ);
    it.Tartozik->setText(l.TARTOZIK);
    it.Kovetel->setText(l.KOVETEL);
    it.Osszeg->SetAsCurrency(m_logic.CurrencyView() ? l.DEVIZAOSSZ : l.FORINTOSSZ);
    it.Deviza->setText(l.DEVIZANEM);
    it.Arfolyam->SetAsCurrency(l.ARFOLYAM);
    it.Szoveg->setText(l.SZOVEG);
    it.Ktsgv->setText(l.KTSGVISELO);
    it.PartnerKod->setText(l.PARTNER);
    it.PartnerTelep->SetAsInteger(l.TELEPHELY);
    // Any mark other than 0 ticks the box, so the 2 set by the bank rule's question shows just
    // like a 1.
    if (it.Fuggo) it.Fuggo->setChecked(l.FUGGOTETEL != 0);
    if (it.Irany) it.Irany->setText(l.IRANY ? QStringLiteral("+") : QStringLiteral("-"));
    // An amount put here by the panel does not count as typed; a flag left over from the line
    // shown before would mislead the next StoreItem.
    it.amountTyped = false;
}

// Stores one row into its line, and does nothing in view mode. The view must still be the one the
// row was shown in, because it decides which of the two amounts the field is written to.
void TKontirFrame::StoreRow(int line, int row)
{
    if (m_logic.Mode() == 0) return;
    const Item &it = m_items[row - 1];
    // The stored line is the base, so whatever the row does not show survives: the forint amount
    // while the currency view is on, the currency amount while it is off.
    TBizonylatTetelRecord l = m_logic.Buffer().Get(line);
    l.KAPCSEV = int16_t(it.Ev->GetAsInteger());
    l.KAPCSNAPLO = it.Naplo->text();
    l.KAPCSBIZSZ = it.Bizonylat->text();
    l.TARTOZIK = it.Tartozik->text();
    l.KOVETEL = it.Kovetel->text();
    (m_logic.CurrencyView() ? l.DEVIZAOSSZ : l.FORINTOSSZ) = it.Osszeg->GetAsCurrency();
    l.DEVIZANEM = it.Deviza->text();
    l.ARFOLYAM = it.Arfolyam->GetAsCurrency();
    l.SZOVEG = it.Szoveg->text();
    l.KTSGVISELO = it.Ktsgv->text();
    l.PARTNER = it.PartnerKod->text();
    l.TELEPHELY = uint8_t(it.PartnerTelep->GetAsInteger());
    if (it.Fuggo) l.FUGGOTETEL = it.Fuggo->isChecked() ? 1 : 0;
    // Anything but "-" counts as incoming, a blank too, so a direction left empty comes back as
    // "+" when the row is next shown.
    if (it.Irany) l.IRANY = it.Irany->text().trimmed() != u"-";
    m_logic.StoreItem(line, l, it.amountTyped);
    // The flag holds for one store. Left set, it would tell the next store that the forint amount
    // was typed again, and a changed currency amount would then not be converted.
    m_items[row - 1].amountTyped = false;
}

void TKontirFrame::StoreRows()
{
    m_logic.BeginRowsStore();
    for (int i = 0; i < 4; ++i) StoreRow(m_logic.TopLine() + i, i + 1);
}

void TKontirFrame::refreshPartnerNames()
{
    for (Item &it : m_items) {
        // The name starts out empty for each row, so a row without a code clears its name field
        // and cannot take over the name of the row above.
        const QString code = it.PartnerKod->text().trimmed();
        QString name;
        if (!code.isEmpty()) GetPartnerName(code, it.PartnerTelep->GetAsInteger(), name);
        it.PartnerNev->setText(name);
    }
}

// m_showing is taken back before UpdateBalance, which reads the fields only while it is false. The
// names are refreshed here as well, because UpdateBalance returns before its own refresh in the
// general panel.
void TKontirFrame::ShowRows()
{
    m_showing = true;
    for (int i = 0; i < 4; ++i) ShowRow(m_logic.TopLine() + i, i + 1);
    m_showing = false;
    refreshPartnerNames();
    UpdateBalance();
}

// Works out the balance for the panel's kind and reports it to the host. The bank counts the
// fields as they stand on the screen, while the compensation panel reads stored lines only, so its
// callers must store the rows before they call this.
void TKontirFrame::UpdateBalance()
{
    switch (m_logic.Kind()) {
    case ItemFrameKind::Bank: {
        // The items as typed count before they are stored: the rest follows every keystroke.
        QVector<TKontirItemLogic::ShownItem> shown;
        for (int row = 1; row <= 4; ++row) {
            const Item &it = m_items[row - 1];
            // A blank direction counts as incoming, as it does in StoreRow, so the balance does
            // not jump when the row is stored.
            const bool incoming = it.Irany ? it.Irany->text().trimmed() != u"-" : true;
            shown.append({m_logic.TopLine() + row - 1, it.Osszeg->GetAsCurrency(), incoming});
        }
        // With an opening balance of 1000, a closing balance of 1500, a "+" line of 300 and a "-"
        // line of 50 the rest is 1500 - 1000 - 300 + 50 = 250. While rows are being shown the list
        // is left empty and the stored lines count, because the fields may be half filled.
        const Money diff = m_logic.BalanceDifference(m_showing ? QVector<TKontirItemLogic::ShownItem>() : shown);
        if (m_host) m_host->BalanceChanged(diff, FormatAmount(u' ' + m_host->StatementCurrency().trimmed(), true, diff));
        break;
    }
    case ItemFrameKind::Compensation:
        EgyenlegView->setText(m_logic.RunningBalanceText());
        if (m_host) m_host->BalanceChanged(Money(), EgyenlegView->text());
        break;
    case ItemFrameKind::General:
        return;
    }
    refreshPartnerNames();
}

// The rows are stored under the old view before it changes. The other way round, 40000 typed as
// forints would be written into the currency amount of the line.
void TKontirFrame::SetCurrencyView(bool value)
{
    StoreRows();
    m_logic.SetCurrencyView(value);
    ShowRows();
    if (m_logic.Kind() == ItemFrameKind::General) return;
    // The label follows the host's currency in the currency view only; with no host, or with an
    // empty code, it stays at HUF.
    const QString code = value && m_host ? m_host->CurrencyRecord().DEVIZANEM.trimmed() : QStringLiteral("HUF");
    for (Item &it : m_items) it.DevizaMod->setText(code.isEmpty() ? QStringLiteral("HUF") : code);
}

void TKontirFrame::FocusFirstField()
{
    m_logic.SetCurrentRow(1);
    FocusEdit(firstField(1));
}

// Moves the current item up or down, storing what was typed and showing the lines that are then in
// view. A delta of 0 stores nothing and just shows the rows again.
void TKontirFrame::MoveRow(int delta)
{
    if (delta != 0) {
        // The field being left is done with first, on its own line: the move below changes
        // the current item before the focus goes.
        QWidget *current = QApplication::focusWidget();
        // fieldLeft returning false means that the field may not be left, so nothing is stored or
        // moved.
        if (const int row = current ? rowOf(current) : 0; row && !fieldLeft(current, row)) return;
        StoreRows();
        // The store above must precede this: the move may change the top line, and the fields
        // still belong to the lines they were shown for.
        m_logic.MoveRow(delta);
        // fieldLeft has already run for the field being left, so the focus change is marked as the
        // panel's own and not as the user's.
        m_showing = true;
        FocusEdit(firstField(m_logic.CurrentRow()));
        m_showing = false;
    }
    ShowRows();   // the balance with it, over the lines the items show now
    if (delta == 0) return;
    QWidget *first = firstField(m_logic.CurrentRow());
    // The general panel needs no fieldEntered here: for its first field, the amount, that would
    // only set the current row, which the move has already done.
    if (m_logic.Kind() == ItemFrameKind::General) FocusEdit(first);
    // The focus came while the rows were being shown, so the item reached is entered here, on
    // the line it now shows: its rate is proposed like that of an item entered by a click.
    else if (QApplication::focusWidget() == first) fieldEntered(first, m_logic.CurrentRow());
}

void TKontirFrame::FocusLine(int line, ItemField field)
{
    const bool general = m_logic.Kind() == ItemFrameKind::General;
    const int visible = general ? 3 : 4;
    const int direction = line < m_logic.TopLine() ? -1 : 1;
    for (int guard = 0; guard < 70000 && (line < m_logic.TopLine() || line >= m_logic.TopLine() + visible); ++guard) {
        // Top line and row packed into one number; rows stay below 8, so two positions cannot give
        // the same value (top 2, row 3 is 19). When it does not change, the move was refused or
        // the end was reached, and the loop stops.
        const int before = m_logic.TopLine() * 8 + m_logic.CurrentRow();
        MoveRow(direction);
        if (m_logic.TopLine() * 8 + m_logic.CurrentRow() == before) break;
    }
    // If the scrolling stopped short, the row is held within 1 to 4, so the index below stays
    // valid.
    const int row = qBound(1, line - m_logic.TopLine() + 1, 4);
    m_logic.SetCurrentRow(row);
    const Item &it = m_items[row - 1];
    QWidget *target = firstField(row);
    switch (field) {
    case ItemField::Year: target = it.Ev; break;
    case ItemField::Journal: target = it.Naplo; break;
    case ItemField::Number: target = it.Bizonylat; break;
    case ItemField::Amount: target = it.Osszeg; break;
    case ItemField::Rate: target = it.Arfolyam; break;
    case ItemField::Currency: target = it.Deviza; break;
    case ItemField::Debit: target = it.Tartozik; break;
    case ItemField::Credit: target = it.Kovetel; break;
    case ItemField::CostBearer: target = it.Ktsgv; break;
    case ItemField::Text: target = it.Szoveg; break;
    case ItemField::PartnerCode: target = it.PartnerKod; break;
    case ItemField::Direction: break;
    }
    m_showing = true;
    FocusEdit(target);
    m_showing = false;
}

// Returns true when a fault was found, not when the lines are in order. The check reads the buffer
// and the rows are shown anew afterwards, so text that is typed but not yet stored would be lost:
// store the rows before calling this.
bool TKontirFrame::CheckLines(bool silent)
{
    const LineFault f = m_logic.CheckLines(silent);
    ShowRows();
    if (!f.isFault()) return false;
    // A fault may carry a message without a line (line -1); the focus then goes to the first line.
    FocusLine(qMax(0, f.line), f.field);
    return true;
}

// ---- keys and fields ------------------------------------------------------------------------------

bool TKontirFrame::eventFilter(QObject *watched, QEvent *event)
{
    auto *field = qobject_cast<QWidget *>(watched);
    const int row = field ? rowOf(field) : 0;
    // Objects outside the items have row 0 and go straight to the base class. A key is offered to
    // keyTyped first and reaches fieldKey only if that did not use it up. The result of fieldLeft
    // is dropped here; MoveRow is the one that acts on it.
    if (row
        && HandleLineFieldEvent(
            event, m_showing,
            {Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_F2, Qt::Key_F5, Qt::Key_F10, Qt::Key_Insert, Qt::Key_Delete,
             Qt::Key_Up, Qt::Key_Down, Qt::Key_Return, Qt::Key_Enter},
            [&] { fieldEntered(field, row); }, [&] { fieldLeft(field, row); },
            [&](QKeyEvent *e) { return keyTyped(field, e) || fieldKey(field, row, e); }))
        return true;
    return QGroupBox::eventFilter(watched, event);
}

// Handles characters, as opposed to the keys fieldKey deals with; true means the key is used up.
// It must be called with a field of an item, since rowOf is used as an index without a test for 0.
bool TKontirFrame::keyTyped(QWidget *field, QKeyEvent *e)
{
    const QChar c = TypedChar(e);
    if (c.isNull()) return false;
    const Item &it = m_items[rowOf(field) - 1];
    if (field == it.Irany) {
        // The direction takes "+", "-" or a blank, each replacing what was there.
        if (it.Irany->isReadOnly()) return true;
        if (c == u'+' || c == u'-' || c == u' ') it.Irany->setText(QString(c));
        else if (c == u'\b') it.Irany->clear();
        // The direction decides the sign of the line, and its field has no textChanged connection,
        // so the balance is updated by hand. Other characters, such as a letter, are swallowed
        // without any change.
        UpdateBalance();
        return true;
    }
    if (field == it.Tartozik || field == it.Kovetel) return RefusedInAccountField(e);
    return false;
}

// Goes to the next or previous field of the item and, past either end, on to the neighbouring
// item. MoveRow focuses the first field, so going back over the start of an item does not land on
// the last field of the one above.
bool TKontirFrame::moveFocus(QWidget *field, int row, bool forward)
{
    if (!FocusNextInOrder(focusOrder(row), field, forward)) MoveRow(forward ? 1 : -1);
    return true;
}

// Returns true when the key is used up. The order of the tests matters: the line keys shared by
// the panels and F10 are looked at before combinations with Ctrl or Alt are turned away, so those
// two tests still see such combinations.
bool TKontirFrame::fieldKey(QWidget *field, int row, QKeyEvent *e)
{
    const Item &it = m_items[row - 1];
    const bool editable = m_logic.Mode() != 0;
    const bool general = m_logic.Kind() == ItemFrameKind::General;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    if (HandlePanelLineKeys(e, m_host, editable, [this](bool clone) { insertRow(clone); }, [this] { deleteRow(); }))
        return true;
    if (e->key() == Qt::Key_Delete) {
        // Del clears the amount field of the bank and compensation panels as a whole; in other
        // fields it stays an ordinary editing key.
        if (field != it.Osszeg || general) return false;
        // The line's three amounts are cleared in the buffer too. Emptying the field alone would
        // leave the amount of the other view standing.
        m_logic.ClearAmounts(m_logic.TopLine() + row - 1);
        it.Osszeg->SetAsCurrency(Money());
        return true;
    }
    if (e->key() == Qt::Key_F10) {
        showReferencedVoucher();
        return true;
    }
    if (ctrl || (e->modifiers() & Qt::AltModifier)) return false;

    const bool moving = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Down
                        || e->key() == Qt::Key_Up;
    // A general voucher line's own rate of 0 leaves it without forints, which its check refuses.
    if (!general && field == it.Arfolyam && moving && editable && zeroRateRefused(row)) return true;
    // The amount and rate fields of the bank and compensation panels open the sub-dialog.
    if (!general && (field == it.Osszeg || field == it.Arfolyam)) {
        // On the amount and rate, Down goes to the next field of the same item, whereas in the
        // other fields it goes to the next item.
        switch (e->key()) {
        case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Down: return moveFocus(field, row, true);
        case Qt::Key_Up: return moveFocus(field, row, false);
        case Qt::Key_F2: openSubView(row); return true;
        default: return false;
        }
    }
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (field == it.PartnerTelep) {
            MoveRow(1);
            return true;
        }
        // An account name starting with "*" marks an account that is not accepted: Enter opens the
        // picker and does not move on.
        if ((field == it.Tartozik || field == it.Kovetel) && SzamlaNevView->text().startsWith(u'*') && editable) {
            PickLineAccount(static_cast<QLineEdit *>(field), SzamlaNevView, year(), this);
            return true;
        }
        return moveFocus(field, row, true);
    case Qt::Key_Up:
        if (field == firstField(row)) {
            MoveRow(-1);
            return true;
        }
        return moveFocus(field, row, false);
    case Qt::Key_Down:
        MoveRow(1);
        return true;
    case Qt::Key_F2:
        // In view mode F2 is used up without opening a picker.
        if (!editable) return true;
        if (field == it.Tartozik || field == it.Kovetel) {
            PickLineAccount(static_cast<QLineEdit *>(field), SzamlaNevView, year(), this);
        } else if (field == it.Ktsgv) {
            PickLineCostBearer(it.Ktsgv, this);
        } else if (field == it.Ev || field == it.Naplo || field == it.Bizonylat) {
            pickReferencedVoucher(row);
        } else if (field == it.PartnerNev || field == it.PartnerKod || field == it.PartnerTelep) {
            pickLinePartner(row);
        } else if (general && field == it.Deviza) {
            pickCurrency(row);
        }
        return true;
    case Qt::Key_F5:
        if (editable && !general) showPartnerBalance();
        return true;
    default:
        return false;
    }
}

void TKontirFrame::fieldEntered(QWidget *field, int row)
{
    // Has to come first: CurrentLine(), and with it insert, delete, F5 and F10, follows the row
    // entered last.
    m_logic.SetCurrentRow(row);
    Item &it = m_items[row - 1];
    if (field == it.Tartozik || field == it.Kovetel) {
        SzamlaNevView->setText(AccountNameText(year(), static_cast<QLineEdit *>(field)->text()));
        return;
    }
    if (m_logic.Mode() == 0) return;
    if (field == it.Irany) {
        it.Arfolyam->SetAsCurrency(m_logic.ProposedRate(it.Irany->text().contains(u'+'), it.Arfolyam->GetAsCurrency()));
    } else if (field == it.Ev && m_logic.Kind() == ItemFrameKind::Compensation) {
        // The rate the line's store takes: the selling rate for the (incoming) lines of a
        // compensation.
        const bool incoming = m_logic.Buffer().Get(m_logic.CurrentLine()).IRANY;
        it.Arfolyam->SetAsCurrency(m_logic.ProposedRate(!incoming, Money()));
    }
}

// Does what the field just left calls for: storing, proposing defaults, checking the reference.
// False means that the focus should stay, which only the partner code can ask for; an account that
// is not accepted merely beeps.
bool TKontirFrame::fieldLeft(QWidget *field, int row)
{
    Item &it = m_items[row - 1];
    const bool editable = m_logic.Mode() != 0;
    const ItemFrameKind kind = m_logic.Kind();
    const int line = m_logic.TopLine() + row - 1;
    // Once set, the flag stays until the row is stored or shown again, even if the field is left a
    // second time without a change.
    if (field == it.Osszeg && editable) it.amountTyped = it.amountTyped || it.Osszeg->isModified();
    if (field == it.Irany || (field == it.Ev && kind == ItemFrameKind::Compensation)) {
        if (field == it.Irany) SzamlaNevView->clear();
        if (!editable) return true;
        if (field == it.Irany) {
            // A direction typed over after entering takes its own side's rate, unless a rate
            // of the user's stands in the field: the rate stored is the one converted at.
            const bool incoming = it.Irany->text().trimmed() != u"-";
            // Suppose the proposals are 400 for one direction and 390 for the other: after a
            // change of direction a field still at 400 becomes 390, while a typed 395 matches
            // neither and stays.
            if (it.Arfolyam->GetAsCurrency() == m_logic.ProposedRate(!incoming, Money()))
                it.Arfolyam->SetAsCurrency(m_logic.ProposedRate(incoming, Money()));
        }
        StoreRows();
        // The host works on the buffer line, so the rows are stored before this call, and shown
        // after it to bring the defaults onto the screen.
        if (m_host) m_host->DefaultLineAccounts(line);
        ShowRows();
    } else if (field == it.Osszeg) {
        if (kind != ItemFrameKind::General) SzamlaNevView->clear();
        // In view mode only the compensation panel goes on from here: its store then writes
        // nothing, but the balance and the reference check still run.
        if (!editable && kind != ItemFrameKind::Compensation) return true;
        StoreRows();
        if (kind == ItemFrameKind::Compensation) UpdateBalance();
        m_logic.CheckReference(line);
    } else if (field == it.Szoveg) {
        if (kind != ItemFrameKind::General) SzamlaNevView->clear();
    } else if (field == it.Tartozik || field == it.Kovetel) {
        if (SzamlaNevView->text().startsWith(u'*')) QApplication::beep();
        else SzamlaNevView->clear();
        // Moving an amount between the debit and credit side changes the running balance, which is
        // taken from the stored lines.
        if (kind == ItemFrameKind::Compensation) {
            StoreRows();
            UpdateBalance();
        }
    } else if (field == it.Bizonylat) {
        if (!editable) return true;
        StoreRows();
        m_logic.CheckReference(line);
    } else if (field == it.PartnerKod) {
        if (!editable) return true;
        return TakeLinePartnerCode(it.PartnerKod, it.PartnerTelep, it.PartnerNev, m_showing);
    }
    return true;
}

// ---- pickers and line operations -----------------------------------------------------------------

bool TKontirFrame::zeroRateRefused(int row)
{
    Item &it = m_items[row - 1];
    const int line = m_logic.TopLine() + row - 1;
    const bool incoming = it.Irany ? it.Irany->text().trimmed() != u"-" : m_logic.Buffer().Get(line).IRANY;
    const Money typed = it.Arfolyam->GetAsCurrency();
    // RateLeft answers with the rate the field is to keep. The same value back means the typed
    // rate stands; a different one means it was refused, and the true returned below uses up the
    // key, so the focus stays in the field.
    const Money kept = m_logic.RateLeft(line, typed, it.Deviza->text().trimmed(), incoming);
    if (kept == typed) return false;
    it.Arfolyam->SetAsCurrency(kept);
    it.Arfolyam->selectAll();   // the next rate typed replaces it
    return true;
}

// Opens the sub-dialog for the line's currency amounts, which belongs to the currency view, so the
// host is asked to switch there first if needed. The dialog edits a copy of the line, and the copy
// is put back into the buffer only when it is accepted.
void TKontirFrame::openSubView(int row)
{
    if (m_logic.CurrencyView()) StoreRows();
    else if (m_host) m_host->SwitchToCurrencyView();
    const int line = m_logic.TopLine() + row - 1;
    TBizonylatTetelRecord l = m_logic.Buffer().Get(line);
    const TNaploRecord journal = m_host ? m_host->JournalRecord() : TNaploRecord();
    const QDate date = m_host ? m_host->VoucherDate() : QDate::currentDate();
    if (EditLineCurrencies(l, m_logic.Mode(), date, journal.DEVIZAMOD, this)) {
        m_logic.Buffer().Put(line, l);
        ShowRows();
    }
    FocusEdit(m_items[row - 1].Osszeg);
}

// Lets the user pick the original voucher a line refers to. The record carries the typed key into
// the selection and the chosen voucher out of it; a cancelled selection leaves the line untouched.
void TKontirFrame::pickReferencedVoucher(int row)
{
    const Item &it = m_items[row - 1];
    const int line = m_logic.TopLine() + row - 1;
    TBizonylatFejRecord header;
    TBizonylatFejek::ClearRecord(header);
    header.EV = int16_t(it.Ev->GetAsInteger());
    header.NAPLOJEL = it.Naplo->text().trimmed();
    header.BIZONYSZAM = it.Bizonylat->text().trimmed();
    const bool incoming = it.Irany ? it.Irany->text().contains(u'+') : m_logic.Buffer().Get(line).IRANY;
    QWidget *from = QApplication::focusWidget();
    if (!SelectOriginalVoucher(header, this)) {
        FocusEdit(from);
        return;
    }
    // ApplyReferencedVoucher works on the buffer and the rows are shown again afterwards, so
    // whatever was typed has to be stored first.
    StoreRows();
    // A voucher kept in a foreign currency is settled in the currency view.
    const QString voucherCurrency = m_host ? m_host->CurrencyRecord().DEVIZANEM : QStringLiteral("HUF");
    // The general panel goes by the currency of its own voucher, the other two by that of the
    // voucher picked.
    const QString watched = m_logic.Kind() == ItemFrameKind::General ? voucherCurrency : header.DEVIZANEM;
    if (!IsHufCode(watched) && !m_logic.CurrencyView() && m_host) m_host->SwitchToCurrencyView();
    const bool otherCurrency = m_logic.ApplyReferencedVoucher(line, header, incoming);
    ShowRows();
    if (otherCurrency) {
        openSubView(row);
        StoreRow(line, row);
    }
    if (m_logic.Kind() != ItemFrameKind::General) StoreRows();
    ShowRows();
    FocusEdit(from);
}

void TKontirFrame::pickLinePartner(int row)
{
    Item &it = m_items[row - 1];
    // The picker takes the focus, so the field it was opened from is remembered and gets it back.
    QWidget *from = QApplication::focusWidget();
    PickLinePartner(TPartnerRecord(), it.PartnerKod, it.PartnerTelep, it.PartnerNev, this);
    FocusEdit(from);
}

void TKontirFrame::pickCurrency(int row)
{
    Item &it = m_items[row - 1];
    const QString chosen = SelectCurrency(it.Deviza->text().trimmed(), this);
    // An empty code means that nothing was chosen; currency and rate then stay as they were.
    if (chosen.isEmpty()) return;
    it.Deviza->setText(chosen);
    TDevizaRecord rate;
    const TNaploRecord journal = m_host ? m_host->JournalRecord() : TNaploRecord();
    if (RequireExchangeRate(chosen, rate, journal.DEVIZAMOD, m_host ? m_host->VoucherDate() : QDate::currentDate()))
        it.Arfolyam->SetAsCurrency(RateByMode(rate, journal.DEVIZAMOD, true));
    FocusEdit(it.Deviza);
}

void TKontirFrame::showPartnerBalance()
{
    // The balance is taken within this voucher from the stored lines, so amounts just typed count
    // only after this store.
    StoreRows();
    const Item &it = m_items[m_logic.CurrentRow() - 1];
    const QString text = m_logic.PartnerBalanceText(it.PartnerKod->text(), it.PartnerTelep->GetAsInteger());
    if (!text.isEmpty()) ShowMessageNo(2028, text);
}

void TKontirFrame::showReferencedVoucher()
{
    const Item &it = m_items[m_logic.CurrentRow() - 1];
    const int year = it.Ev->GetAsInteger();
    const QString journal = it.Naplo->text().trimmed(), number = it.Bizonylat->text().trimmed();
    // An incomplete key, or a year outside 1980 to 2198, opens nothing and gives no message. The
    // key is read from the fields, so a reference not yet stored can be looked at too.
    if (year < 1980 || year > 2198 || journal.isEmpty() || number.isEmpty()) return;
    ViewVoucherByKey(year, journal, number, this);
}

void TKontirFrame::insertRow(bool clone)
{
    StoreRows();
    const int line = m_logic.CurrentLine();
    if (m_logic.InsertRow(clone))
        FocusLine(line + 1, m_logic.Kind() == ItemFrameKind::General ? ItemField::Text : ItemField::Amount);
    ShowRows();
}

void TKontirFrame::deleteRow()
{
    // The store keeps what was typed in the other rows, which the ShowRows below would otherwise
    // overwrite.
    StoreRows();
    m_logic.DeleteRow();
    ShowRows();
}

void TKontirFrame::ApplyEconomicEvent()
{
    // Storing and showing are passed in as functions, since the routine works on the buffer and
    // cannot reach the fields of this panel by itself.
    ApplyEconomicEventOnPanel(this, m_logic.Mode(), m_logic.Buffer(), m_logic.CurrentLine(), [this] { StoreRows(); },
                              [this] { ShowRows(); });
}
