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
#include <utility>

class QGridLayout;
class QGroupBox;
class QHBoxLayout;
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

// The header of an entry dialog set up for its mode (0 view, 1 edit, 2 new): in view mode every
// edit under `fields` is read-only and the number has the focus; an automatically numbered
// journal shows "Automatikus" for a new voucher, keeps the number read-only and starts on
// `afterNumber`; otherwise the number field has the focus. The indicators follow the mode,
// the voucher's storno mark and the currency view.
void PrepareEntryHeader(int mode, bool autoNumber, QWidget *fields, QLineEdit *number, QWidget *afterNumber,
                        const EntryIndicatorSet &indicators, bool storno, bool currencyView);

// The dialog's parts stacked from the top (header, panels) with the button plate under them;
// the dialog keeps the size they need.
void StackEntryDialog(QWidget *dialog, const QList<QWidget *> &parts, QLayout *plate);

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

// ---- the button plate ----------------------------------------------------------------------------

// What the buttons and keys of an entry dialog's plate run. `vatLines` (F9) only where the
// dialog shows its VAT lines on a key; `nextNumber` is F4 (no button of its own).
struct EntryPlateActions {
    std::function<void()> exit, store, currencyView, calculator, events, nextNumber;
    std::function<void()> vatLines;
    QString currencyText = QStringLiteral(" Forint / Deviza  [F3]");
};
struct EntryPlate {
    QPushButton *exit = nullptr, *store = nullptr, *currencyView = nullptr, *calculator = nullptr, *events = nullptr,
                *vatLines = nullptr;
    QHBoxLayout *layout = nullptr;
};
// The plate: Esc on the left; the forint / currency switch (F3), the calculator (F7), the
// economic events (F6), the VAT lines (F9) and the store (PgDn) on the right, each button bound
// to its key. PgDn itself stays the dialog's: the header and the panels take it differently.
EntryPlate EntryButtonPlate(QWidget *dialog, const EntryPlateActions &actions);
// The actions of a dialog whose exit, store, currency view, calculator and economic events
// have the usual names.
template <class Dialog>
EntryPlateActions UsualPlateActions(Dialog *d)
{
    return {.exit = [d] { d->AC_ExitExecute(); },
            .store = [d] { d->AC_StoreExecute(); },
            .currencyView = [d] { d->AC_DevNezetExecute(); },
            .calculator = [d] { d->AC_CalculatorExecute(); },
            .events = [d] { d->AC_EsemenyekExecute(); },
            .nextNumber = {},
            .vatLines = {}};
}
// The plate of a dialog without the VAT-lines key whose buttons and actions have the usual
// names; its buttons go into the dialog's members, its layout is returned.
template <class Dialog>
QHBoxLayout *StandardEntryPlate(Dialog *d)
{
    EntryPlateActions actions = UsualPlateActions(d);
    actions.nextNumber = [d] { d->AC_GetNextBizSzamExecute(); };
    const EntryPlate p = EntryButtonPlate(d, actions);
    d->takePlate(p);
    d->SB_Szamologep = p.calculator;
    return p.layout;
}
// The plate of a dialog that shows its VAT lines on F9 (`vatLines`), F4 running `nextNumber`;
// the VAT-lines button goes into `vatButton`, the others into the dialog's members.
template <class Dialog>
QHBoxLayout *VatKeyEntryPlate(Dialog *d, std::function<void()> nextNumber, std::function<void()> vatLines,
                              const QString &currencyText, QPushButton *&vatButton)
{
    EntryPlateActions actions = UsualPlateActions(d);
    actions.nextNumber = std::move(nextNumber);
    actions.vatLines = std::move(vatLines);
    actions.currencyText = currencyText;
    const EntryPlate p = EntryButtonPlate(d, actions);
    d->takePlate(p);
    d->BTN_Calculator = p.calculator;
    vatButton = p.vatLines;
    return p.layout;
}

// ---- the header fields ---------------------------------------------------------------------------

// The header fields every entry dialog has, inherited by the dialog: voucher and original number
// with their [+] buttons, year, journal and the three indicators, with the helpers that make
// and place the header's fields.
class TEntryHeader {
public:
    QGroupBox *HeaderGroup = nullptr;
    QLineEdit *BizonylatSzamView = nullptr;
    QPushButton *BTN_NextBizSzam = nullptr;
    QLineEdit *SzamlaSzamView = nullptr;
    QPushButton *BTN_NextSzlaSzam = nullptr;
    TMaskedEdit *EvView = nullptr;
    QLineEdit *NaploJelView = nullptr;
    QLabel *NaploSzovegView = nullptr;
    QLabel *ViewIndicator = nullptr;
    QLabel *StornoIndicator = nullptr;
    QLabel *DevizaWarning = nullptr;

protected:
    // The dialog's header group with the two numbers and their [+] buttons; where `date` is
    // given, the voucher date is made between them (it follows the number on Tab).
    void BuildNumberFields(QWidget *dialog, const char *groupName, TDateEdit **date = nullptr);
    // The read-only year and journal with its name.
    void BuildJournalFields();
    // Year and journal in rows 0 and 1 on the right (columns 2 and 3).
    void PlaceJournalFields(QGridLayout *grid);
    // The indicators in column 4 over `rows` rows; columns 1 and 3 stretch.
    void PlaceIndicators(QGridLayout *grid, int rows);
    // The short header of the dialogs without a partner: number, voucher date and original
    // number in rows 0 to 2 on the left, year and journal on the right, the indicators over
    // `rows` rows. The dialog places the rest.
    QGridLayout *BuildShortHeader(QWidget *dialog, TDateEdit *&date, int rows);
    // The header set up for the mode as PrepareEntryHeader does, with these fields.
    void PrepareHeader(int mode, bool autoNumber, QWidget *fields, QWidget *afterNumber, bool storno, bool currencyView);

    // A text field of the header, `digits` wide, upper case when `upper`.
    QLineEdit *HeaderLineEdit(const char *name, int maxLength, int digits, bool upper = false) const;
    // A two-digit field of the header.
    TMaskedEdit *HeaderTwoDigits(const char *name) const;
    QLabel *HeaderLabel(const QString &text, QWidget *buddy = nullptr) const;
    // Widgets side by side, left-aligned, for a grid cell.
    static QHBoxLayout *HeaderRow(QWidget *a, QWidget *b = nullptr, QWidget *c = nullptr);

    int m_unit = 0;   // the width of one digit
};

// ---- the header with a partner -------------------------------------------------------------------

// The header fields of the entry dialogs with a partner (cash desk, invoices, itemised
// openings), inherited by the dialog: besides the common ones partner name, code, site and
// address, currency and its rate line and the two notes.
class TEntryPartnerHeader : public TEntryHeader {
public:
    QLineEdit *DevizaNemView = nullptr;
    QLabel *ArfolyamView = nullptr;
    QLineEdit *Megjegyzes1View = nullptr;
    QLineEdit *Megjegyzes2View = nullptr;
    QLineEdit *PartnerNevView = nullptr;
    QLineEdit *PartnerKodView = nullptr;
    TMaskedEdit *TelephelyView = nullptr;
    QLabel *PartnerCimView = nullptr;

protected:
    // Makes the fields on the dialog's header group and returns its grid with the rows every
    // such header has: the two numbers in rows 0 and 1 on the left; year, journal, partner and
    // code with site in rows 0 to 3 on the right and the address under them; the indicators in
    // column 4 over `rows` rows. The dialog places the rest.
    QGridLayout *BuildPartnerHeader(QWidget *dialog, const char *groupName, int rows);
    // The two notes with their label from `row` down, in columns 0 and 1.
    void PlaceNotes(QGridLayout *grid, int row);
    // The currency with its label and rate line in `row` from `column` on.
    void PlaceCurrency(QGridLayout *grid, int row, int column);
};
