#pragma once
// Pieces the voucher entry dialogs and their posting panels share: the header's indicator
// images, the calculator on the focused amount, the voucher's exchange-rate record, an economic
// event's template lines put onto the posting lines, and a posting line's currency data edited
// in the currency sub-dialog.
#include "data/bizonylat.h"
#include "shell/devizarecord.h"

#include <QDate>
#include <QStyle>

class QLabel;
class QWidget;

// A hidden indicator image with its hint.
QLabel *EntryIndicator(QWidget *parent, const char *name, QStyle::StandardPixmap icon, const QString &hint);

// F7: the calculator on the focused amount field, its result written back and selected; from
// any other field it opens with 0 and its result is not used.
void RunCalculatorOnFocusedAmount(QWidget *parent);

// The rate record of the currency on the date: asked for when `ask` and missing, else the one
// valid on the date. Without one the record names the currency with every rate 0, never a
// made-up rate.
TDevizaRecord VoucherRateRecord(const QString &currency, int devizaMod, const QDate &date, bool ask);

// F6: the economic event chosen in its picker; false when none was chosen or no company is open.
bool ChooseEconomicEvent(QString &code, QWidget *parent);

// The chosen economic event's template lines put onto the posting lines from `line` on. True
// when lines were put.
bool PutEconomicEventLines(TKontirBuffer &postings, int line, const QString &code);

// F2 in an amount: the line's original and journal currency amounts in the currency
// sub-dialog; true (the line changed) when it closed with OK.
bool EditLineCurrencies(TBizonylatTetelRecord &line, int mode, const QDate &voucherDate, int devizaMod, QWidget *parent);
