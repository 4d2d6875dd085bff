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
#include <initializer_list>

namespace vouchers {

// The events of a line field, told apart once: a field entered or left (not while the panel
// writes its lines or moves the focus itself, nor when only the window or a popup took the
// focus), the panel's own keys kept from the dialog's shortcuts, and a key pressed in a field.
// What each means is the panel's.
//
// True when the event is taken: a shortcut override of one of `ownKeys`, or a key press that
// `keyPressed(QKeyEvent *)` handled. `entered()` and `left()` run on the field's focus changes
// unless `showing`.
template <class Entered, class Left, class KeyPressed>
bool HandleLineFieldEvent(QEvent *event, bool showing, std::initializer_list<int> ownKeys, Entered entered, Left left,
                          KeyPressed keyPressed)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        if (!showing) entered();
        return false;
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (!showing && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) left();
        return false;
    }
    case QEvent::ShortcutOverride: {
        // The panel's own keys are the panel's, not the dialog's shortcuts.
        auto *e = static_cast<QKeyEvent *>(event);
        if (std::find(ownKeys.begin(), ownKeys.end(), e->key()) == ownKeys.end()) return false;
        e->accept();
        return true;
    }
    case QEvent::KeyPress: return keyPressed(static_cast<QKeyEvent *>(event));
    default: return false;
    }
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

} // namespace vouchers
