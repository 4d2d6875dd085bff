#pragma once
// Pieces the voucher entry dialogs and their posting panels share: the header's fields and
// indicator images, the next-number proposals, the date and year warnings, leaving and the
// forint / currency switch, the calculator on the focused amount, the voucher's exchange-rate
// record, an economic event's template lines put onto the posting lines, and a posting line's
// currency data edited in the currency sub-dialog.
#include "data/bizonylat.h"
#include "shell/devizarecord.h"

#include <QDate>
#include <QStyle>

#include <functional>

class QLabel;
class TEvAdatok;
class QLineEdit;
class QLayout;
class QPushButton;
class QWidget;
class TDateEdit;
class TMaskedEdit;

// A hidden indicator image with its hint.
QLabel *EntryIndicator(QWidget *parent, const char *name, QStyle::StandardPixmap icon, const QString &hint);

// The three indicators every entry header shows (view mode, logical storno, currency view),
// stacked in the column the header places; hidden until the dialog shows them.
struct EntryIndicatorSet {
    QLabel *view = nullptr;
    QLabel *storno = nullptr;
    QLabel *currency = nullptr;
    QLayout *column = nullptr;
};
EntryIndicatorSet EntryIndicators(QWidget *parent);

// The voucher date field of an entry header.
TDateEdit *EntryDateEdit(QWidget *parent);

// The read-only year of the journal in an entry header, `unit` the width of one digit.
TMaskedEdit *EntryYearView(QWidget *parent, int unit);

// A [+] button beside a number field; it takes no focus, the field's F2 does the same.
QPushButton *EntryNextNumberButton(QWidget *parent, const char *name, int unit);

// The dialog placed centred at the top of its screen.
void PlaceEntryDialog(QWidget *dialog);

// The journal's next voucher number (`invoice` false) or original voucher number put into the
// field. A journal that numbers its vouchers itself gets no proposal: the user is told so.
void PutNextNumber(const TNaploRecord &journal, bool invoice, QLineEdit *field);

// A date left: a month closed for the journal is named, and the date field keeps the focus.
void WarnClosedMonth(TBizonylatFejRecord header, const TNaploRecord &journal, TDateEdit *dateField);

// The voucher date must fall in the journal's year (its lines are posted there); otherwise
// the user is told and the date field takes the focus.
bool CheckDateInVoucherYear(TDateEdit *dateField, int voucherYear);

// Esc: true when the dialog may close, at once when only viewing, else when the user agrees
// to leave without storing.
bool ConfirmEntryExit(int mode);

// F3: the forint / currency view switched where the company keeps foreign-trade data, the
// warning shown in the currency view; false (and the user told) where it keeps none.
bool ToggleCurrencyView(bool &currencyView, QLabel *warning);

// F7: the calculator on the focused amount field, its result written back and selected; from
// any other field it opens with 0 and its result is not used.
void RunCalculatorOnFocusedAmount(QWidget *parent);

// The rate record of the currency on the date: asked for when `ask` and missing, else the one
// valid on the date. Without one the record names the currency with every rate 0, never a
// made-up rate.
TDevizaRecord VoucherRateRecord(const QString &currency, int devizaMod, const QDate &date, bool ask);

// F6 of a posting panel: its shown lines stored, the economic event chosen and its template lines
// put from `line` on, the lines shown again; the focus goes back where it was. Nothing in view
// mode (0).
void ApplyEconomicEventOnPanel(QWidget *panel, int mode, TKontirBuffer &postings, int line,
                               const std::function<void()> &storeRows, const std::function<void()> &showRows);

// F2 in an amount: the line's original and journal currency amounts in the currency
// sub-dialog; true (the line changed) when it closed with OK.
bool EditLineCurrencies(TBizonylatTetelRecord &line, int mode, const QDate &voucherDate, int devizaMod, QWidget *parent);

// The year rules of the context, or the entry dialogs' own where the context has none.
TEvAdatok &EntryYearRules();
