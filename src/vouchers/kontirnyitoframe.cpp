/*
 * Four two-line blocks of edit fields form a window over consecutive lines of a posting buffer,
 * and the logic object says which line the top block shows. Typed values live in the widgets until
 * StoreBlocks copies them into the lines, so scrolling, inserting and deleting store first, let
 * the logic act and then redraw with ShowBlocks. One event filter turns focus changes and keys in
 * the text fields into block moves, pickers and line operations. m_showing is raised while the
 * panel itself fills fields or moves the focus, which keeps its own handlers quiet. In mode 0
 * nothing is stored and no picker opens.
 */
#include "vouchers/kontirnyitoframe.h"

#include "controls/editcolors.h"
#include "controls/maskededit.h"
#include "data/cegadatok.h"
#include "data/ledger.h"
#include "masterdata/devizaform.h"
#include "masterdata/ktsgviselo.h"
#include "masterdata/partnerform.h"
#include "masterdata/szamlatukor.h"
#include "shell/conversions.h"
#include "shell/messages.h"
#include "shell/ui/formhelpers.h"
#include "vouchers/amountlogic.h"
#include "vouchers/linepanel.h"
#include "vouchers/entryformparts.h"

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

TFrame_Kontir_NyitoV::TFrame_Kontir_NyitoV(TKontirFrameDialogHost *host, TKontirBuffer *buffer, int mode, QWidget *parent)
    : QGroupBox(QStringLiteral("-=[  Tételsorok  ]=-"), parent), m_host(host), m_logic(buffer, host, mode)
{
    setObjectName(QStringLiteral("TetelekGroup"));
    // The blocks must exist before anything below, because the layout, the account name line and
    // the tab order take their widget pointers from m_blocks.
    for (int n = 1; n <= TKontirNyitoLogic::Blocks; ++n) buildBlock(n);

    auto *main = new QVBoxLayout(this);
    main->setSpacing(2);
    // One table serves headings and fields, so their widths and titles cannot drift apart. With a
    // null block it gives headings only; an entry whose field is null even for a real block leaves
    // a gap on the line.
    auto columnsOf = [&](const Block *b, int screenLine) -> QList<Column> {
        if (screenLine == 1)
            return {{b ? b->Osszeg : nullptr, 18, QStringLiteral("Összeg")}, {nullptr, 3, QString()},
                    {b ? b->Tartozik : nullptr, 8, QStringLiteral("Tartozik")},
                    {b ? b->Kovetel : nullptr, 8, QStringLiteral("Követel")},
                    {b ? b->Ktsgv : nullptr, 14, QStringLiteral("Költségviselő  [F2]")}};
        return {{b ? b->Arfolyam : nullptr, 14, QStringLiteral("Árfolyam"), true},
                {b ? b->Deviza : nullptr, 3, QStringLiteral("Deviza"), true},
                {b ? b->Szoveg : nullptr, 22, QStringLiteral("Szöveg, megjegyzés")},
                {b ? b->PartnerNev : nullptr, 20, QStringLiteral("Partner neve  [F2]")},
                {b ? b->PartnerKod : nullptr, 11, QStringLiteral("Partnerkód  [F2]")},
                {b ? b->PartnerTelep : nullptr, 2, QStringLiteral("Th.")}, {b ? b->Fuggo : nullptr, 2, QStringLiteral("F.")}};
    };
    // Row 0 asks for the headings and so maps to the null block; rows 1 to 4 map to m_blocks[0] to
    // m_blocks[3].
    AddPanelLines(this, main, TKontirNyitoLogic::Blocks,
                  [&](int n, int screenLine) { return columnsOf(n ? &m_blocks[n - 1] : nullptr, screenLine); });
    auto *status = new QHBoxLayout;
    SzamlaNevView = AddAccountNameLine(this, status);
    main->addLayout(status);

    QList<QLineEdit *> accounts;
    for (Block &b : m_blocks) accounts << b.Tartozik << b.Kovetel;
    FollowAccountNames(this, SzamlaNevView, accounts, [this] { return year(); });

    auto *colors = new TEditColorizer(this);
    QWidget *previous = nullptr;
    // The chain runs on across blocks: Tab in the site field of block 1 leads to the amount of
    // block 2. It does not scroll the window; only MoveBlock does that.
    for (int n = 1; n <= TKontirNyitoLogic::Blocks; ++n)
        for (QWidget *w : focusOrder(n)) {
            if (previous) setTabOrder(previous, w);
            previous = w;
            const Block &b = m_blocks[n - 1];
            colors->attach(w, w == b.Osszeg || w == b.Tartozik || w == b.Kovetel || w == b.Szoveg);
            w->installEventFilter(this);
        }
}

void TFrame_Kontir_NyitoV::buildBlock(int n)
{
    Block &b = m_blocks[n - 1];
    auto edit = [&](const char *base, int maxLength, bool upper = false) { return PanelLineEdit(this, base, n, maxLength, upper); };
    auto masked = [&](const char *base, const QString &mask, bool negatives) {
        return PanelMaskedEdit(this, base, n, mask, negatives);
    };
    b.Osszeg = masked("Osszeg#View", AmountFieldMask(), true);
    b.Tartozik = edit("Tartozik#View", 8);
    b.Kovetel = edit("Kovetel#View", 8);
    b.Ktsgv = edit("Ktsgv#View", 20);
    b.Arfolyam = masked("Arfolyam#View", AmountFieldMask(), false);
    b.Deviza = edit("Deviza#View", 3, true);
    // Read-only to typing, yet F2 still works here because the event filter sees the key before
    // the field does. HUF stands only until showBlock writes the line's own currency.
    b.Deviza->setReadOnly(true);
    b.Deviza->setText(QStringLiteral("HUF"));
    b.Szoveg = edit("Szoveg#View", 50);
    b.PartnerNev = edit("PartnerNev#View", 50);
    // The name is never typed: it follows from partner code and site, through the lookup or the
    // picker.
    b.PartnerNev->setReadOnly(true);
    b.PartnerKod = edit("PartnerKod#View", 15);
    b.PartnerTelep = masked("PartnerTelep#View", QStringLiteral("99"), false);
    b.Fuggo = PanelPendingBox(this, n);
}

// Order of Tab, Enter and Up, which differs from the screen: rate and currency come straight after
// the amount although they stand on the second line. The list also decides which widgets get the
// event filter and which blockOf recognises; the pending box is in none of these.
QList<QWidget *> TFrame_Kontir_NyitoV::focusOrder(int n) const
{
    const Block &b = m_blocks[n - 1];
    return {b.Osszeg, b.Arfolyam, b.Deviza, b.Tartozik, b.Kovetel, b.Ktsgv, b.Szoveg, b.PartnerNev, b.PartnerKod, b.PartnerTelep};
}

int TFrame_Kontir_NyitoV::blockOf(QObject *field) const
{
    // The cast pointer is only compared, never dereferenced, so the watched object need not be a
    // widget.
    for (int n = 1; n <= TKontirNyitoLogic::Blocks; ++n)
        if (focusOrder(n).contains(static_cast<QWidget *>(field))) return n;
    return 0;
}

int TFrame_Kontir_NyitoV::year() const { return m_host ? m_host->VoucherYear() : CurrentYear(); }

// ---- showing and storing ------------------------------------------------------------------------

void TFrame_Kontir_NyitoV::Initialize()
{
    ShowCurrencyColumns(this, m_blocks);
    ShowBlocks();
    if (m_logic.Mode() == 0) {
        for (QLineEdit *e : findChildren<QLineEdit *>()) e->setReadOnly(true);
        // A check box has no read-only state, so it is disabled instead.
        for (Block &b : m_blocks) b.Fuggo->setEnabled(false);
    }
}

void TFrame_Kontir_NyitoV::showBlock(int line, int n)
{
    Block &b = m_blocks[n - 1];
    const OpeningBlock o = m_logic.LineToBlock(line);
    b.Osszeg->SetAsCurrency(o.amount);
    b.Arfolyam->SetAsCurrency(o.rate);
    b.Deviza->setText(o.currency);
    b.Tartozik->setText(o.debit);
    b.Kovetel->setText(o.credit);
    b.Ktsgv->setText(o.costBearer);
    b.Szoveg->setText(o.text);
    b.PartnerKod->setText(o.partner);
    b.PartnerTelep->SetAsInteger(o.site);
    b.Fuggo->setChecked(o.pending);
    QString partnerName;
    // The buffer line holds only code and site, so the name is looked up at each redraw. Without a
    // code the name field is emptied, which removes the name of the line shown there before.
    if (!o.partner.trimmed().isEmpty()) GetPartnerName(o.partner.trimmed(), o.site, partnerName);
    b.PartnerNev->setText(partnerName);
}

void TFrame_Kontir_NyitoV::storeBlock(int line, int n)
{
    // In view mode the callers may still store before a scroll; this return keeps the buffer
    // untouched.
    if (m_logic.Mode() == 0) return;
    const Block &b = m_blocks[n - 1];
    OpeningBlock o;
    o.amount = b.Osszeg->GetAsCurrency();
    o.rate = b.Arfolyam->GetAsCurrency();
    o.currency = b.Deviza->text();
    o.debit = b.Tartozik->text();
    o.credit = b.Kovetel->text();
    o.costBearer = b.Ktsgv->text();
    o.text = b.Szoveg->text();
    o.partner = b.PartnerKod->text();
    o.site = b.PartnerTelep->GetAsInteger();
    o.pending = b.Fuggo->isChecked();
    // The partner name is left out because showBlock derives it again from code and site.
    m_logic.BlockToLine(line, o);
}

void TFrame_Kontir_NyitoV::StoreBlocks()
{
    m_logic.BeginBlocksStore();
    for (int n = 1; n <= TKontirNyitoLogic::Blocks; ++n) storeBlock(m_logic.TopIndex() + n - 1, n);
}

void TFrame_Kontir_NyitoV::ShowBlocks()
{
    // The flag is cleared at the end, not restored to its former value, so a caller that needs
    // quiet after this call has to raise it again.
    m_showing = true;
    for (int n = 1; n <= TKontirNyitoLogic::Blocks; ++n) showBlock(m_logic.TopIndex() + n - 1, n);
    m_showing = false;
}

void TFrame_Kontir_NyitoV::SetCurrencyView(bool value)
{
    // The fields still hold figures of the old view, so they must reach their lines before the
    // logic switches; the redraw then shows the same lines in the new view.
    StoreBlocks();
    m_logic.SetCurrencyView(value);
    ShowBlocks();
}

void TFrame_Kontir_NyitoV::EnterFrame()
{
    m_logic.SetCurrentBlock(1);
    FocusEdit(m_blocks[0].Osszeg);
}

void TFrame_Kontir_NyitoV::focusField(int n, ItemField field)
{
    const Block &b = m_blocks[n - 1];
    // A fault or request for a field without a case below lands on the amount.
    QWidget *target = b.Osszeg;
    switch (field) {
    case ItemField::Debit: target = b.Tartozik; break;
    case ItemField::Credit: target = b.Kovetel; break;
    case ItemField::CostBearer: target = b.Ktsgv; break;
    case ItemField::Text: target = b.Szoveg; break;
    case ItemField::PartnerCode: target = b.PartnerKod; break;
    default: break;
    }
    // The quiet focus change keeps fieldEntered from running, so neither the current block nor the
    // account name is updated by it. Callers therefore pass the logic's current block, and the
    // name is set by hand below.
    m_showing = true;
    FocusEdit(target);
    m_showing = false;
    if (field == ItemField::Debit || field == ItemField::Credit)
        SzamlaNevView->setText(AccountNameText(year(), static_cast<QLineEdit *>(target)->text()));
}

void TFrame_Kontir_NyitoV::MoveBlock(int delta)
{
    // Must come before the logic moves: afterwards the same widgets would stand for other lines.
    // With a delta of 0 nothing is stored, and the redraw replaces typed text by the line's
    // contents.
    if (delta != 0) StoreBlocks();
    m_logic.MoveBlock(delta);
    ShowBlocks();
    if (delta != 0) focusField(m_logic.CurrentBlock(), ItemField::Amount);
    if (auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget())) edit->selectAll();
}

bool TFrame_Kontir_NyitoV::CheckLines(bool silent)
{
    const LineFault f = m_logic.CheckLines(silent);
    // The redraw brings the logic's current window on screen before the faulty field is focused.
    // It also overwrites the fields from the lines, so the caller has to run StoreBlocks first or
    // lose what was typed.
    ShowBlocks();
    if (!f.isFault()) return false;
    focusField(m_logic.CurrentBlock(), f.field);
    return true;
}

// ---- keys and fields ------------------------------------------------------------------------------

bool TFrame_Kontir_NyitoV::eventFilter(QObject *watched, QEvent *event)
{
    // Blocks count from 1, so 0 marks an object outside them, whose events go to the base class.
    const int n = blockOf(watched);
    auto *field = n ? static_cast<QWidget *>(watched) : nullptr;
    if (n
        && HandleLineFieldEvent(
            event, m_showing,
            {Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_F2, Qt::Key_Insert, Qt::Key_Delete, Qt::Key_Up, Qt::Key_Down,
             Qt::Key_Return, Qt::Key_Enter},
            [&] { fieldEntered(field, n); }, [&] { fieldLeft(field, n); },
            [&](QKeyEvent *e) {
                const Block &b = m_blocks[n - 1];
                // Account fields take digits and Backspace only.
                if ((field == b.Tartozik || field == b.Kovetel) && RefusedInAccountField(e)) return true;
                return fieldKey(field, n, e);
            }))
        return true;
    return QGroupBox::eventFilter(watched, event);
}

bool TFrame_Kontir_NyitoV::moveFocus(QWidget *field, int n, bool forward)
{
    // Hidden or disabled fields are skipped: with rate and currency hidden, Enter in the amount
    // goes to the debit account. When no field is left, the neighbouring block's amount gets the
    // focus.
    if (!FocusNextInOrder(focusOrder(n), field, forward)) MoveBlock(forward ? 1 : -1);
    return true;
}

bool TFrame_Kontir_NyitoV::fieldKey(QWidget *field, int n, QKeyEvent *e)
{
    const Block &b = m_blocks[n - 1];
    const bool editable = m_logic.Mode() != 0;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    if (HandlePanelLineKeys(e, m_host, editable, [this](bool clone) { insertRow(clone); }, [this] { deleteRow(); }))
        return true;
    // A Delete that the line keys above did not take is left to the field, where it erases a
    // character.
    if (e->key() == Qt::Key_Delete) return false;
    if (ctrl || (e->modifiers() & Qt::AltModifier)) return false;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (field == b.PartnerTelep) {
            MoveBlock(1);
            return true;
        }
        // A leading asterisk in the name line marks an account that cannot be posted to, so Enter
        // opens the picker instead of moving on. In view mode it just moves on.
        if ((field == b.Tartozik || field == b.Kovetel) && editable && SzamlaNevView->text().startsWith(u'*')) {
            pickAccount(static_cast<QLineEdit *>(field));
            return true;
        }
        return moveFocus(field, n, true);
    case Qt::Key_Up:
        if (field == b.Osszeg) {
            MoveBlock(-1);
            return true;
        }
        return moveFocus(field, n, false);
    // Down changes block from any field, while Up goes back field by field and changes block from
    // the amount.
    case Qt::Key_Down:
        MoveBlock(1);
        return true;
    case Qt::Key_F2:
        // F2 counts as handled in view mode too, but opens nothing.
        if (!editable) return true;
        if (field == b.Tartozik || field == b.Kovetel) {
            pickAccount(static_cast<QLineEdit *>(field));
        } else if (field == b.Ktsgv) {
            PickLineCostBearer(b.Ktsgv, this);
            FocusEdit(b.Ktsgv);
        } else if (field == b.Deviza) {
            const QString chosen = SelectCurrency(b.Deviza->text().trimmed(), this);
            if (!chosen.isEmpty()) b.Deviza->setText(chosen);
            FocusEdit(b.Deviza);
        } else if (field == b.PartnerNev || field == b.PartnerKod || field == b.PartnerTelep) {
            pickPartner(n);
        }
        return true;
    default:
        return false;
    }
}

void TFrame_Kontir_NyitoV::fieldEntered(QWidget *field, int n)
{
    // Keeps the logic's current block in step with the focus, since inserts, deletes and template
    // lines work from there.
    m_logic.SetCurrentBlock(n);
    const Block &b = m_blocks[n - 1];
    if (field == b.Tartozik || field == b.Kovetel)
        SzamlaNevView->setText(AccountNameText(year(), static_cast<QLineEdit *>(field)->text()));
}

void TFrame_Kontir_NyitoV::fieldLeft(QWidget *field, int n)
{
    Block &b = m_blocks[n - 1];
    if (field == b.Tartozik || field == b.Kovetel) {
        // An unknown or node account keeps its line and is sounded.
        if (SzamlaNevView->text().startsWith(u'*')) QApplication::beep();
        else SzamlaNevView->clear();
        return;
    }
    // The result can be ignored: for an unknown code the helper has already shown the message and
    // put the focus back, with m_showing raised meanwhile.
    if (field != b.PartnerKod || m_logic.Mode() == 0) return;
    (void)TakeLinePartnerCode(b.PartnerKod, b.PartnerTelep, b.PartnerNev, m_showing);
}

// ---- pickers and line operations -----------------------------------------------------------------

void TFrame_Kontir_NyitoV::pickAccount(QLineEdit *field) { PickLineAccount(field, SzamlaNevView, year(), this, &m_showing); }

void TFrame_Kontir_NyitoV::pickPartner(int n)
{
    Block &b = m_blocks[n - 1];
    TPartnerRecord seed;
    TPartner::ClearRecord(seed);
    // F2 may come from the name, code or site field, so the one in use is noted before the dialog
    // takes the focus.
    QWidget *from = QApplication::focusWidget();
    PickLinePartner(seed, b.PartnerKod, b.PartnerTelep, b.PartnerNev, this);
    m_showing = true;
    FocusEdit(from);
    m_showing = false;
}

void TFrame_Kontir_NyitoV::insertRow(bool clone)
{
    // Without this the redraw below would replace typed text by the older line contents.
    StoreBlocks();
    const bool inserted = m_logic.InsertRow(clone);
    ShowBlocks();
    if (inserted) focusField(m_logic.CurrentBlock(), ItemField::Text);
}

void TFrame_Kontir_NyitoV::deleteRow()
{
    StoreBlocks();
    m_logic.DeleteRow();
    // The focus stays where it was, and its field now shows whatever line took that place.
    ShowBlocks();
}

void TFrame_Kontir_NyitoV::ApplyEconomicEvent()
{
    // Storing and redrawing are handed over as callbacks, so the shared routine can run them
    // around its own change to the buffer.
    ApplyEconomicEventOnPanel(this, m_logic.Mode(), m_logic.Buffer(), m_logic.CurrentLine(), [this] { StoreBlocks(); },
                              [this] { ShowBlocks(); });
}
