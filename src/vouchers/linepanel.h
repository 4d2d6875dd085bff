#pragma once
// Pieces the posting-line panels of the entry dialogs share (the posting-line grid and the
// opening voucher's blocks).
#include "controls/maskededit.h"
#include "data/cegadatok.h"
#include "vouchers/amountlogic.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <initializer_list>

class QBoxLayout;
class QCheckBox;
class QLineEdit;
class QVBoxLayout;
struct TPartnerRecord;

namespace vouchers {

// The events of a panel's field, told apart once: a field entered (unless `quietIn`) or left
// (unless `quietOut`, nor when only the window or a popup took the focus), the keys the panel
// `claims(QKeyEvent *)` kept from the dialog's shortcuts, and a key pressed in a field. What each
// means is the panel's.
//
// True when the event is taken: a shortcut override the panel claims, or a key press that
// `keyPressed(QKeyEvent *)` handled.
template <class Claims, class Entered, class Left, class KeyPressed>
bool HandleFieldEvent(QEvent *event, bool quietIn, bool quietOut, Claims claims, Entered entered, Left left,
                      KeyPressed keyPressed)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        if (!quietIn) entered();
        return false;
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (!quietOut && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) left();
        return false;
    }
    case QEvent::ShortcutOverride: {
        // The panel's own keys are the panel's, not the dialog's shortcuts.
        auto *e = static_cast<QKeyEvent *>(event);
        if (!claims(e)) return false;
        e->accept();
        return true;
    }
    case QEvent::KeyPress: return keyPressed(static_cast<QKeyEvent *>(event));
    default: return false;
    }
}

// The same for a line field whose panel claims `ownKeys` whatever the modifiers; no handler
// runs on the focus changes while `showing` (the panel writes its lines or moves the focus).
template <class Entered, class Left, class KeyPressed>
bool HandleLineFieldEvent(QEvent *event, bool showing, std::initializer_list<int> ownKeys, Entered entered, Left left,
                          KeyPressed keyPressed)
{
    return HandleFieldEvent(
        event, showing, showing,
        [ownKeys](const QKeyEvent *e) { return std::find(ownKeys.begin(), ownKeys.end(), e->key()) != ownKeys.end(); },
        entered, left, keyPressed);
}

// Each line's amount and rate masks; the rate and currency fields, and the headers marked
// "currencyHeader", shown only in the foreign-trade edition.
template <class Lines>
void ShowCurrencyColumns(QWidget *panel, Lines &lines)
{
    const bool foreignTrade = CompanyData().KulkerValtozat;
    for (auto &line : lines) {
        line.Osszeg->SetMask(AmountFieldMask());
        line.Arfolyam->SetMask(AmountFieldMask());
        line.Arfolyam->setVisible(foreignTrade);
        line.Deviza->setVisible(foreignTrade);
    }
    for (QLabel *h : panel->findChildren<QLabel *>())
        if (h->property("currencyHeader").toBool()) h->setVisible(foreignTrade);
}

// ---- building a panel ------------------------------------------------------------------------

// One column of a panel's screen line: its control and width in digits, and the header above it.
struct LineColumn {
    QWidget *field;   // null: an empty place
    int digits;
    QString header;
    bool currency = false;   // a rate or currency column, hidden without the foreign-trade variant
};

// The panel's screen lines into `into`: the two header lines, then the two screen lines of each
// of `rows` items with a bar between items. `columnsOf(row, screenLine)` gives a line's columns
// (row 0 the headers, whose fields are not used). A column is as wide as its field or its header,
// whichever is wider; the headers of currency columns are marked "currencyHeader".
void AddPanelLines(QWidget *panel, QVBoxLayout *into, int rows,
                   const std::function<QList<LineColumn>(int row, int screenLine)> &columnsOf);

// The name a column's title gives its fields in messages: the title without its key hint
// ("Eredeti biz.szám [F2]" names "Eredeti biz.szám").
QString FieldTitle(const QString &header);

// A column header of a panel's grid, in bold.
QLabel *PanelHeaderLabel(const QString &text, QWidget *parent);

// The status line under the lines, "Főkönyvi számla neve : " and the account name label
// (returned, stretching); the caller adds what stands after it.
QLabel *AddAccountNameLine(QWidget *panel, QBoxLayout *status);

// The account name label follows every change of an account field being typed in.
void FollowAccountNames(QWidget *panel, QLabel *nameView, const QList<QLineEdit *> &accounts,
                        const std::function<int()> &year);

// A field of item `n`, named from `base` with "#" the item's number; `tag` (when not 0) kept as
// the field's "Tag".
QLineEdit *PanelLineEdit(QWidget *panel, const char *base, int n, int maxLength, bool upper = false, int tag = 0);
TMaskedEdit *PanelMaskedEdit(QWidget *panel, const char *base, int n, const QString &mask, bool negatives, int tag = 0);
// The pending mark of item `n`: a check box that takes no focus.
QCheckBox *PanelPendingBox(QWidget *panel, int n);

// ---- keys and pickers of a line -------------------------------------------------------------

// True when a key typed in an account field is refused: only digits and Backspace go in.
bool RefusedInAccountField(const QKeyEvent *e);

// Enter, Down or Up: the focus on the next (previous) visible and enabled control of `order`
// after `field`; false when there is none and the panel moves on to the next (previous) item.
bool FocusNextInOrder(const QList<QWidget *> &order, QWidget *field, bool forward);

// The keys every posting panel takes alike: PgUp the host's previous panel, PgDn its store,
// Insert a new line (Ctrl+Insert a copy of the current one) and Ctrl+Delete the current line
// removed, neither in view mode. False when the key is none of them (plain Delete is the field's).
template <class Host, class InsertRow, class DeleteRow>
bool HandlePanelLineKeys(const QKeyEvent *e, Host *host, bool editable, InsertRow insertRow, DeleteRow deleteRow)
{
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
    case Qt::Key_PageUp:
        if (host) host->FocusPreviousPanel();
        return true;
    case Qt::Key_PageDown:
        if (host) host->StoreVoucher();
        return true;
    case Qt::Key_Insert:
        if (editable) insertRow(ctrl);
        return true;
    case Qt::Key_Delete:
        if (!ctrl) return false;
        if (editable) deleteRow();
        return true;
    default:
        return false;
    }
}

// F2 (or Enter on an unknown account) in an account field: the chart of accounts picker, the
// chosen account put into the field and its name into `nameView`. With `quiet` the focus is put
// back on the field while *quiet is set (the panel's field handlers skip it).
void PickLineAccount(QLineEdit *field, QLabel *nameView, int year, QWidget *parent, bool *quiet = nullptr);

// F2 in a cost-bearer field: the chosen cost bearer put into it.
void PickLineCostBearer(QLineEdit *field, QWidget *parent);

// F2 in a line's partner fields: the picker (by name) from `seed` with the line's code and site;
// the chosen partner's code, site and name put into the line. True when one was chosen.
bool PickLinePartner(TPartnerRecord seed, QLineEdit *code, TMaskedEdit *site, QLineEdit *name, QWidget *parent);

// A line's partner code left: the partner's name shown. An unknown code is told, its site
// cleared and the code keeps the focus (moved while *quiet is set); false then. An empty code is
// left as it is.
bool TakeLinePartnerCode(QLineEdit *code, TMaskedEdit *site, QLineEdit *name, bool &quiet);

} // namespace vouchers
