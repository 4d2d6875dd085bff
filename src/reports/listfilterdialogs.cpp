/*
 * Builds the dialogs that ask for a list's limits, order and options, and puts the answers into
 * the caller's parameter record. RunListFilter makes the dialog of a kind, runs it and says
 * whether the user went on. Each dialog class here builds its fields with the helpers of
 * TListFilterDialog and calls finishLayout once they all stand in the grid. From then on F2 goes
 * to Pick, while the list key goes through Confirm to Store, which checks the fields and then
 * writes the record. All date fields share the set m_untouched, which marks dates that were
 * offered or emptied rather than typed, and DateValue reads those as no date.
 */
#include "reports/listfilterdialogs.h"

#include "reports/cashlistsdialog.h"
#include "reports/analyticsfilterdlg.h"
#include "reports/columnlayout.h"
#include "reports/filterparts.h"
#include "reports/ledgerfilterlogic.h"
#include "reports/ledgerfilterdlg.h"
#include "reports/listexportdialog.h"
#include "reports/listkinds.h"
#include "reports/trialbalancedialog.h"
#include "controls/dateedit.h"
#include "controls/maskededit.h"
#include "data/ledger.h"
#include "data/records/masterrecords.h"
#include "masterdata/afatipus.h"
#include "masterdata/afatipuslogic.h"
#include "masterdata/devizaform.h"
#include "masterdata/fizetesmod.h"
#include "masterdata/naplo.h"
#include "masterdata/partnerform.h"
#include "masterdata/partnerjelleg.h"
#include "masterdata/szamlatukor.h"
#include "platform/dates.h"
#include "printing/reportparamsmenu.h"
#include "shell/conversions.h"
#include "shell/ui/fieldnavigation.h"
#include "shell/ui/formhelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace reports {

namespace {

QString caption(int kind) { return ListKindInfo(kind).ShortTitle + QStringLiteral(" paraméterezés"); }

} // namespace

QCheckBox *checkBox(QWidget *parent, const QString &text, const char *name, bool checked)
{
    // The state is set before a caller can connect to toggled, so handlers connected later do not
    // run for the starting value.
    auto *b = new QCheckBox(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setChecked(checked);
    return b;
}

QRadioButton *radio(QWidget *parent, const QString &text, const char *name)
{
    // Qt makes radio buttons exclusive among those with the same parent, so the parent given here
    // decides which buttons form one choice.
    auto *b = new QRadioButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Label in column 0, both fields in column 1. The closing stretch keeps short fields together at
// the left when the column is wider than they need.
void rangeRow(QGridLayout *g, int row, QLabel *label, QWidget *from, QWidget *to, QWidget *owner)
{
    g->addWidget(label, row, 0);
    auto *box = new QHBoxLayout;
    box->addWidget(from);
    box->addWidget(new QLabel(QStringLiteral("-tól"), owner));
    box->addWidget(to);
    box->addWidget(new QLabel(QStringLiteral("-ig"), owner));
    box->addStretch(1);
    g->addLayout(box, row, 1);
}

namespace {

// A small numeric code field (partner type, payment method, days): up to two digits.
QLineEdit *smallNumber(QLineEdit *e)
{
    // The validator is a child of the field and goes with it. A caller may set another one
    // afterwards, as the VAT type range does for three digits.
    e->setValidator(new QIntValidator(0, 99, e));
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 16);
    return e;
}

// Negative means that no number stands in the field, so callers test for >= 0 before they use it
// as a code.
int smallValue(const QLineEdit *e) { return NumberOrNone(e->text()); }

} // namespace

// Opens the journal choice from the typed code and fills both fields. True only when a journal was
// taken; otherwise the fields and *pickedYear stay as they were. pickedYear may be null.
bool pickJournal(int kind, int year, QLineEdit *code, QLineEdit *name, QWidget *parent, int *pickedYear)
{
    TNaploRecord rec;
    SelectJournal(false, year, code->text().trimmed(), rec, parent);
    // A record that comes back without a journal code counts as nothing chosen.
    if (rec.NAPLOJEL.trimmed().isEmpty()) return false;
    // The bank voucher list takes only journals whose KEPTIPUS is 2. Any other choice is refused
    // with a message before the fields are touched.
    if (kind == KindBankVouchers && rec.KEPTIPUS != 2) {
        WarnAndFocus(QStringLiteral("Csak Bank naplót választhat ki!"), code, false);
        return false;
    }
    code->setText(rec.NAPLOJEL);
    name->setText(rec.NAPLONEV);
    if (pickedYear) *pickedYear = rec.EV;
    code->selectAll();
    return true;
}

// As pickJournal, but the year field follows the journal: with 2024 in the field and a chosen
// record of 2023 the field turns to 2023. SetAsInteger is called only on success, and the caller
// must then refresh whatever depends on the year.
bool pickJournalAndYear(int kind, TMaskedEdit *yearEdit, QLineEdit *code, QLineEdit *name, QWidget *parent)
{
    int year = 0;
    if (!pickJournal(kind, yearEdit->GetAsInteger(), code, name, parent, &year) || year <= 0) return false;
    yearEdit->SetAsInteger(year);
    return true;
}

// The code and site belong to the name that was picked. Once the user edits the name they no
// longer fit it, so both are dropped and the name alone remains. Qt sends textEdited for the
// user's edits and not for setText, so show() can set the text without losing the code it has just
// stored. The lambda keeps `this`, so the object must stay in place as long as the edit can send
// signals.
TPartnerField::TPartnerField(QLineEdit *edit) : m_edit(edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [this] {
        m_code.clear();
        m_site = 0;
    });
}

void TPartnerField::Pick(QWidget *parent)
{
    // The choice starts from the partner remembered, not from the text in the field. When nothing
    // is selected, the code, site and name stay as they were.
    TPartnerRecord rec;
    rec.PARTNER = m_code;
    rec.TELEPHELY = uint8_t(m_site);
    if (SelectPartner(rec, 0, parent)) show(rec.PARTNER, rec.TELEPHELY, rec.NEV);
}

QString TPartnerField::name() const { return m_edit->text().trimmed(); }

void TPartnerField::show(const QString &code, int site, const QString &name)
{
    // The code is cut to 15 characters, the same length the partner code field of the partner list
    // allows.
    m_code = code.left(15);
    m_site = site;
    m_edit->setText(name);
}

// The two functions tie this class to its dialog: dateValue decides what counts as a given date,
// and shown, which may be empty, runs after the fields were rewritten.
TMonthRangeFields::TMonthRangeFields(QLineEdit *month1, QLineEdit *month2, TDateEdit *date1, TDateEdit *date2,
                                     std::function<QDate(const TDateEdit *)> dateValue, std::function<void()> shown)
    : m_month1(month1), m_month2(month2), m_date1(date1), m_date2(date2), m_dateValue(std::move(dateValue)),
      m_shown(std::move(shown))
{
}

// Gathers the fields and the two journal flags into one record. Dates come through m_dateValue
// rather than straight from the field, so a date merely offered to the user does not become a
// bound.
TMonthFields TMonthRangeFields::Read() const
{
    TMonthFields m;
    m.month1 = m_month1->text();
    m.month2 = m_month2->text();
    m.date1 = m_dateValue(m_date1);
    m.date2 = m_dateValue(m_date2);
    m.opening = Opening;
    m.closing = Closing;
    return m;
}

// The reverse of Read. The dates are remembered as shown, so a later DateLeft can tell a typed
// change from a mere pass through the field. The callback comes last, when all fields already hold
// their new values.
void TMonthRangeFields::Show(const TMonthFields &m)
{
    m_month1->setText(m.month1);
    m_month2->setText(m.month2);
    m_date1->SetAsDate(m.date1.isValid() ? m.date1 : mv::nullDate());
    m_date2->SetAsDate(m.date2.isValid() ? m.date2 : mv::nullDate());
    RememberDates(m.date1, m.date2);
    Opening = m.opening;
    Closing = m.closing;
    if (m_shown) m_shown();
}

// Leaving a month field takes the whole state through MonthFieldLeft and back, so that months,
// dates and flags change together and not one by one.
void TMonthRangeFields::MonthLeft(bool first, int year)
{
    TMonthFields m = Read();
    MonthFieldLeft(m, first, year);
    Show(m);
}

// The first month goes before the second, and the second call reads the fields again, so it works
// from what the first one wrote.
void TMonthRangeFields::MonthsLeft(int year)
{
    MonthLeft(true, year);
    MonthLeft(false, year);
}

void TMonthRangeFields::DateLeft()
{
    TMonthFields m = Read();
    // An unchanged pair of dates must not touch the months: without this test, tabbing through the
    // date fields would derive the months and the opening and closing flags afresh and could
    // overwrite what was set there.
    if (m.date1 == m_last1 && m.date2 == m_last2) return;
    // The dates stay as typed; the months and the journal flags follow them.
    MonthsFromDates(m);
    // Only the months are written back. Show is not used here because it would also rewrite the
    // date fields the user has just left.
    m_month1->setText(m.month1);
    m_month2->setText(m.month2);
    RememberDates(m.date1, m.date2);
    Opening = m.opening;
    Closing = m.closing;
}

void TMonthRangeFields::RememberDates(const QDate &date1, const QDate &date2)
{
    m_last1 = date1;
    m_last2 = date2;
}

// Sets the range to the whole year when a different, acceptable year was entered, and says whether
// it did. With enteredYear 2024, leaving the field at 2023 sets the range of 2023 and stores 2023.
// Leaving it again at 2023 does nothing, so dates narrowed by hand in between are kept. A year
// outside MinYear to MaxYear changes neither the dates nor enteredYear.
bool wholeYearRange(int year, int &enteredYear, TDateEdit *from, TDateEdit *to)
{
    if (year == enteredYear || year < mv::MinYear || year > mv::MaxYear) return false;
    enteredYear = year;
    from->SetAsDate(YearStart(year));
    to->SetAsDate(YearEnd(year));
    return true;
}

// Completes a typed journal code with its name when the field is left. An unknown code stays in
// the field while the name is emptied, so an empty name shows that no journal was found.
void lookUpJournal(int year, QLineEdit *code, QLineEdit *name, QWidget *parent)
{
    const QString typed = code->text().trimmed();
    // A code with * or ? is a pattern and not one journal: it is left as typed, without a lookup
    // and without a name.
    if (year <= 0 || typed.isEmpty() || typed.contains(u'*') || typed.contains(u'?')) {
        name->clear();
        return;
    }
    TNaploRecord rec;
    SelectJournal(true, year, typed, rec, parent);
    if (rec.NAPLOJEL.trimmed().isEmpty()) {
        name->clear();
        return;
    }
    code->setText(rec.NAPLOJEL);
    name->setText(rec.NAPLONEV);
}

// True means that F2 was dealt with, even when no account was chosen. False comes back only for a
// widget that is no line edit.
bool pickAccount(int year, QWidget *field, QWidget *parent)
{
    auto *edit = qobject_cast<QLineEdit *>(field);
    if (!edit) return false;
    const QString chosen = SelectAccount(year, edit->text().trimmed(), false, parent);
    // An empty answer keeps the typed number. Eight characters is also the length of the account
    // fields in the chart of accounts dialog.
    if (!chosen.isEmpty()) edit->setText(chosen.left(8));
    edit->selectAll();
    return true;
}

namespace {

// Turns a stored 0, 1 or 2 into unchecked, checked or grey: leave such vouchers out, take only
// those, or take both. Any other number shows as grey and is read back as 2.
Qt::CheckState threeState(int value)
{
    return value == 0 ? Qt::Unchecked : value == 1 ? Qt::Checked : Qt::PartiallyChecked;
}

// The reverse of threeState for 0, 1 and 2. The two must be changed together, or a saved choice
// comes back as another one.
int threeStateValue(const QCheckBox *b)
{
    return b->checkState() == Qt::Unchecked ? 0 : b->checkState() == Qt::Checked ? 1 : 2;
}

} // namespace

// ---- shared --------------------------------------------------------------------------------

TListFilterDialog::TListFilterDialog(int kind, QWidget *parent) : QDialog(parent), m_kind(kind)
{
    setModal(true);
    setWindowTitle(caption(kind));
    BTN_Exit = KeyButton(this, QStringLiteral("Kilépés  [Esc]"), "BTN_Exit");
    BTN_List = KeyButton(this, QStringLiteral("Listázás  [PgDn]"), "BTN_List");
    m_keys = new TBiDirKeys(this);
    // The lambda calls the virtual Pick at the key press, long after the derived constructor has
    // run, so it reaches the dialog's own version. When Pick returns false, F2 counts as not used.
    m_keys->OnKey = [this](QWidget *field, QKeyEvent *e) {
        return e->key() == Qt::Key_F2 && e->modifiers() == Qt::NoModifier && Pick(field);
    };
}

TListFilterDialog::~TListFilterDialog() = default;

// Call this last in building a dialog, with every field in the grid. It adds the buttons, binds
// the keys and then freezes the window at the size the layout asks for at that moment. Rows added
// afterwards would get no extra room.
void TListFilterDialog::finishLayout(QGridLayout *body)
{
    auto *plate = new QHBoxLayout;
    plate->addStretch(1);
    plate->addWidget(BTN_Exit);
    plate->addWidget(BTN_List);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(body);
    outer->addStretch(1);
    outer->addLayout(plate);
    // The list key goes to Confirm and not straight to accept, so the dialog cannot be accepted
    // from here with unchecked fields.
    BindStoreAndExitKeys(this, BTN_List, [this] { Confirm(); }, BTN_Exit);
    m_keys->attachAll(this);
    setFixedSize(sizeHint());
    CenterOnScreen(this);
}

// Pressing the list key does not by itself move the focus, so the field being edited would not yet
// have finished its editing. Putting the focus on the button makes that field send its leaving
// signals first, and the names, dates and months that follow from it are up to date before they
// are stored.
TFieldLeft::TFieldLeft(QWidget *dialog, QWidget *button) : m_dialog(dialog), m_button(button), m_was(dialog->focusWidget())
{
    if (m_was && m_was != m_button) m_button->setFocus(Qt::OtherFocusReason);
}

// Gives the focus back after a refused confirm. If it is no longer on the button, a message has
// already sent it to the faulty field, and it must stay there.
TFieldLeft::~TFieldLeft()
{
    if (!Keep && m_was && m_dialog->focusWidget() == m_button) m_was->setFocus(Qt::OtherFocusReason);
}

bool TListFilterDialog::TakeTypedDates()
{
    // A typed date the dialog cannot read is said now, on its page, before the list runs,
    // wherever it stands.
    for (TDateEdit *d : findChildren<TDateEdit *>()) {
        // A date merely offered is no input and is not checked, and neither is a field that is
        // disabled.
        if (m_untouched.contains(d) || !d->isEnabled()) continue;
        // The page is turned before CommitEdit, so that a message about a hidden field appears
        // with the field in view. An unmodified field does not cause its page to come up.
        if (!d->isVisible() && d->isModified()) ShowPageOf(d);
        if (!d->CommitEdit()) return false;
    }
    return true;
}

// The order matters: first the edited field is left, then typed dates are taken over, then Store
// checks and writes. Each early return destroys `left`, which puts the focus back. Keep is set
// only when the dialog is about to close.
void TListFilterDialog::Confirm()
{
    TFieldLeft left(this, BTN_List);
    if (!TakeTypedDates()) return;
    if (!Store()) return;
    left.Keep = true;
    accept();
}

// Returns true for a check that found nothing wrong. Otherwise the field is found by its object
// name, so the name given in the check must be that of the field created, and its page is shown
// before the focus goes there.
bool TListFilterDialog::Passes(const TFilterCheck &check)
{
    if (check.ok()) return true;
    QWidget *field = findChild<QWidget *>(check.Field);
    ShowPageOf(field);
    return WarnAndFocus(check.Message, field, false);
}

void TListFilterDialog::ShowPageOf(QWidget *field)
{
    // A field on a page not shown: its page comes to the front so that the field takes the focus.
    for (QWidget *w = field; w && w != this; w = w->parentWidget()) {
        // Each step up looks for a parent that is a page stack, and the walk goes on to the
        // dialog, so nested pages are all turned. A null field ends the loop at once.
        auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget());
        if (!stack) continue;
        // A QTabWidget holds its pages in an inner QStackedWidget. Turning that stack directly
        // would leave the tab bar on the old tab, so the tab widget itself is asked.
        if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget())) tabs->setCurrentWidget(w);
        else stack->setCurrentWidget(w);
    }
}

TMaskedEdit *TListFilterDialog::yearField(const char *name, int year)
{
    auto *e = new TMaskedEdit(this);
    e->setObjectName(QLatin1String(name));
    e->SetMask(QStringLiteral("9999"));
    e->SetAsInteger(year);
    e->Loaded();
    // Room for five digits where four can be typed, and the cap keeps the grid from stretching the
    // field.
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    return e;
}

// Makes a text field whose width follows its length: up to eight characters it is also capped,
// beyond that it may grow with the row.
QLineEdit *TListFilterDialog::textField(const char *name, int maxLength, bool upper)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    if (upper) KeepUpperCase(e);
    // Two characters to spare, counted up to 30: length 3 gives 5 and length 50 gives 32 zeros of
    // width, so a long text does not force the dialog wider.
    const int chars = std::min(maxLength, 30) + 2;
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QString(chars, u'0')));
    // Short codes keep their width; longer texts take what the row offers.
    if (maxLength <= 8) e->setMaximumWidth(e->minimumWidth() + 8);
    return e;
}

// Shows the name belonging to a code. It takes no focus, so Tab goes past it, and it is filled
// from code alone. Qt cuts a longer text to the 48 characters allowed.
QLineEdit *TListFilterDialog::nameField(const char *name)
{
    auto *e = textField(name, 48);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

// Every date field must be made here: the event filter, the untouched mark and the limits belong
// together, and DateValue relies on all of them.
TDateEdit *TListFilterDialog::dateField(const char *name, const QDate &value)
{
    auto *d = new TDateEdit(this);
    d->setObjectName(QLatin1String(name));
    d->SetSeparator(u'.');
    // The null date stands for an empty field, so the allowed range has to start there for a field
    // to be emptied.
    d->SetMinDate(mv::nullDate());
    d->SetMaxDate(mv::openEndDate());
    d->SetDefaultYear(CurrentYear());
    d->DateErrorMessage = QStringLiteral("Hibás dátumot adott meg!");
    d->DateErrorTitle = QStringLiteral("Hibaüzenet");
    showDate(d, value);
    d->installEventFilter(this);
    // Whatever writes a date (typing, pasting, cutting) makes it a bound.
    connect(d, &QLineEdit::textEdited, this, [this, d] { m_untouched.remove(d); });
    return d;
}

// The date as a bound, or an invalid QDate when there is none. An offered date may be visible
// while the field has the focus and still gives no bound. The const_cast serves only the lookup in
// the set, which holds non-const pointers.
QDate TListFilterDialog::DateValue(const TDateEdit *field) const
{
    const QDate d = field->AsDate();
    return DateGiven(d) && !m_untouched.contains(const_cast<TDateEdit *>(field)) ? d : QDate();
}

void TListFilterDialog::proposeDate(TDateEdit *field, std::function<QDate()> proposal)
{
    // The function is kept and called when the empty field gets the focus, so its answer can
    // follow what the other fields hold by then. A second proposal for the same field replaces the
    // first.
    m_proposals.insert(field, std::move(proposal));
}

// An empty date field offers a date while it has the focus (the field's own proposal, or
// January 1 of the current year); only a typed date becomes a bound, one merely passed
// through (Tab, Shift+Tab, Enter, arrows) is shown empty again. Delete empties the field.
bool TListFilterDialog::eventFilter(QObject *watched, QEvent *event)
{
    auto *field = qobject_cast<TDateEdit *>(watched);
    if (!field) return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        // A field that already has a date is left alone and not marked, so passing through it
        // keeps the date as a bound.
        if (!DateGiven(field->AsDate())) {
            m_untouched.insert(field);
            const auto proposal = m_proposals.constFind(field);
            // The mark is set before the offer is shown, so the offered date does not count as
            // typed. A read-only field is marked too but gets no proposal.
            if (proposal != m_proposals.constEnd() && !field->isReadOnly()) field->SetAsDate((*proposal)());
        }
    } else if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Delete without modifiers empties the whole date. Returning true keeps the key from the
        // line edit, which would otherwise remove a single character. The mark makes the field
        // count as empty until something is typed.
        if (k->key() == Qt::Key_Delete && k->modifiers() == Qt::NoModifier && !field->isReadOnly()) {
            field->SetAsDate(mv::nullDate());
            m_untouched.insert(field);
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && m_untouched.contains(field)) {
        // The emptying is queued so that the field's own focus-out handling ends first. By then
        // the user may be back in the field or may have typed, so both conditions are tested
        // again. The field is the context of the call, so nothing runs once it is gone.
        QMetaObject::invokeMethod(field, [this, field] {
            if (m_untouched.contains(field) && !field->hasFocus()) field->SetAsDate(mv::nullDate());
        }, Qt::QueuedConnection);
    }
    // Apart from Delete, the events are only watched here and go on to the field.
    return false;
}

QLabel *TListFilterDialog::label(const QString &text) { return new QLabel(text, this); }

// Fills buttons[0] to buttons[count - 1], so the array must have room for count entries. The
// objects are named from 1, OrderRB1 upwards. None is checked here: the caller must choose the
// starting order. The captions are UTF-8.
QGroupBox *TListFilterDialog::orderGroup(const char *const captions[], int count, QRadioButton **buttons)
{
    auto *box = new QGroupBox(QStringLiteral("Rendezettség"), this);
    auto *layout = new QVBoxLayout(box);
    for (int i = 0; i < count; ++i) {
        buttons[i] = radio(box, QString::fromUtf8(captions[i]), "OrderRB");
        buttons[i]->setObjectName(QStringLiteral("OrderRB%1").arg(i + 1));
        layout->addWidget(buttons[i]);
    }
    return box;
}

void TListFilterDialog::yearRow(QGridLayout *g, int row, TMaskedEdit *year)
{
    g->addWidget(label(QStringLiteral("Év:")), row, 0);
    g->addWidget(year, row, 1, Qt::AlignLeft);
}

void TListFilterDialog::journalRow(QGridLayout *g, int row, QLineEdit *code, QLineEdit *name)
{
    g->addWidget(label(QStringLiteral("Naplójel [F2]:")), row, 0);
    auto *line = new QHBoxLayout;
    line->addWidget(code);
    // The name takes the rest of the row, while the code keeps its own width.
    line->addWidget(name, 1);
    g->addLayout(line, row, 1);
}

void TListFilterDialog::yearMonthsRow(QGridLayout *g, int row, TMaskedEdit *year, QLineEdit *month1, QLineEdit *month2)
{
    g->addWidget(label(QStringLiteral("Év:")), row, 0);
    auto *line = new QHBoxLayout;
    line->addWidget(year);
    line->addSpacing(20);
    line->addWidget(label(QStringLiteral("Hónap:")));
    line->addWidget(month1);
    line->addWidget(label(QStringLiteral("-")));
    line->addWidget(month2);
    line->addStretch(1);
    g->addLayout(line, row, 1);
}

// Ties two month fields and two date fields together. The connections hold the bare pointer, so
// the caller must keep the returned object as long as the fields can send signals. Moving the
// unique_ptr is harmless, because the object itself does not move.
std::unique_ptr<TMonthRangeFields> TListFilterDialog::monthRange(TMaskedEdit *year, QLineEdit *month1, QLineEdit *month2,
                                                                 TDateEdit *date1, TDateEdit *date2)
{
    auto months = std::make_unique<TMonthRangeFields>(
        month1, month2, date1, date2, [this](const TDateEdit *e) { return DateValue(e); }, [this] { ForgetPassedDates(); });
    TMonthRangeFields *m = months.get();
    // The year is read when the month field is left and not when the connection is made, so a year
    // typed in between counts.
    connect(month1, &QLineEdit::editingFinished, this, [this, m, year] { m->MonthLeft(true, yearOf(year)); });
    connect(month2, &QLineEdit::editingFinished, this, [this, m, year] { m->MonthLeft(false, yearOf(year)); });
    // The dates carry their own year, so this direction needs no year field.
    for (TDateEdit *d : {date1, date2}) connect(d, &QLineEdit::editingFinished, this, [m] { m->DateLeft(); });
    return months;
}

// Sets up saved parameter groups on a button and F9. `save` runs before a group is written and
// must put the fields into the menu object; `load` runs after one was read and must show it. Both
// use m_menu, which exists by the time they are called.
void TListFilterDialog::savedGroups(const QString &file, QPushButton *button, std::function<void()> save,
                                    std::function<void()> load)
{
    m_menu = std::make_unique<TParametersPopupMenuClass>(file);
    m_menu->OnBeforeSave = std::move(save);
    m_menu->OnAfterLoad = std::move(load);
    BindFormKey(this, QKeySequence(Qt::Key_F9), button, [this, button] { m_menu->Popup(0, 0, button); });
}

void TListFilterDialog::showDate(TDateEdit *field, const QDate &date)
{
    // A date that is not given is shown as an empty field, whatever form it came in.
    field->SetAsDate(DateGiven(date) ? date : mv::nullDate());
}

int TListFilterDialog::yearOf(TMaskedEdit *edit) const { return edit->GetAsInteger(); }

// ---- kind 1 --------------------------------------------------------------------------------

TSzamlatukorSzuresFM::TSzamlatukorSzuresFM(TSzamlatukorParameter &p, QWidget *parent)
    : TListFilterDialog(KindChartOfAccounts, parent), m_p(p)
{
    setObjectName(QStringLiteral("TSzamlatukorSzuresFM"));
    EvszamEdit = yearField("EvszamEdit", CurrentYear());
    Szamlaszam1Edit = textField("Szamlaszam1Edit", 8);
    Szamlaszam2Edit = textField("Szamlaszam2Edit", 8);
    SzamlaosztalyCB = checkBox(this, QStringLiteral("Számlaosztályonként új lapra"), "SzamlaosztalyCB", false);
    Megnevezes1CB = checkBox(this, QStringLiteral("Megnevezés"), "Megnevezes1CB", true);
    Megnevezes2CB = checkBox(this, QStringLiteral("2. megnevezés"), "Megnevezes2CB", false);
    Megnevezes3CB = checkBox(this, QStringLiteral("3. megnevezés"), "Megnevezes3CB", false);
    // At least one name column is always shown: unchecking the last one is undone.
    for (QCheckBox *b : {Megnevezes1CB, Megnevezes2CB, Megnevezes3CB})
        connect(b, &QCheckBox::toggled, this, [this, b](bool on) {
            // setChecked(true) sends toggled once more, now with on == true, and that round does
            // nothing, so there is no endless loop. The first box starts checked, so the rule
            // holds from the start.
            if (!on && !Megnevezes1CB->isChecked() && !Megnevezes2CB->isChecked() && !Megnevezes3CB->isChecked())
                b->setChecked(true);
        });
    auto *names = new QGroupBox(QStringLiteral("Megjelenített adatok"), this);
    auto *nl = new QVBoxLayout(names);
    nl->addWidget(Megnevezes1CB);
    nl->addWidget(Megnevezes2CB);
    nl->addWidget(Megnevezes3CB);

    auto *g = new QGridLayout;
    yearRow(g, 0, EvszamEdit);
    rangeRow(g, 1, label(QStringLiteral("Számlaszámok [F2]:")), Szamlaszam1Edit, Szamlaszam2Edit, this);
    g->addWidget(SzamlaosztalyCB, 2, 1);
    g->addWidget(names, 3, 0, 1, 2);
    finishLayout(g);
    EvszamEdit->setFocus();
}

bool TSzamlatukorSzuresFM::Pick(QWidget *field)
{
    // Only the account fields have a choice here. False leaves F2 unused in the other fields.
    if (field != Szamlaszam1Edit && field != Szamlaszam2Edit) return false;
    return pickAccount(yearOf(EvszamEdit), field, this);
}

bool TSzamlatukorSzuresFM::Store()
{
    // Both ends are read before the checks and stored as read; an empty field gives the negative
    // "none" value. The checks stop at the first failure, so the user gets one message at a time,
    // and m_p is not written until all have passed.
    const int a1 = NumberOrNone(Szamlaszam1Edit->text()), a2 = NumberOrNone(Szamlaszam2Edit->text());
    if (!Passes(CheckYear(yearOf(EvszamEdit), EvszamEdit->objectName()))
        || !Passes(CheckAccountRange(a1, a2, Szamlaszam1Edit->objectName())))
        return false;
    m_p.EV = yearOf(EvszamEdit);
    m_p.SZAMLASZAM1 = a1;
    m_p.SZAMLASZAM2 = a2;
    m_p.SZAMLAOSZTALYONKENTUJLAP = SzamlaosztalyCB->isChecked();
    m_p.MEGNEVEZES1 = Megnevezes1CB->isChecked();
    m_p.MEGNEVEZES2 = Megnevezes2CB->isChecked();
    m_p.MEGNEVEZES3 = Megnevezes3CB->isChecked();
    return true;
}

// ---- kinds 2, 3, 5 -------------------------------------------------------------------------

TKoltsegviseloSzuresFM::TKoltsegviseloSzuresFM(int kind, TListaData &data, QWidget *parent)
    : TListFilterDialog(kind, parent), m_data(data)
{
    setObjectName(QStringLiteral("TKoltsegviseloSzuresFM"));
    auto *g = new QGridLayout;
    // Currencies have their own fields and end here with the layout done. The other two kinds
    // share the text row below. The fields a kind does not build must be null, because Pick and
    // the choice of the first focus test them.
    if (kind == KindCurrencies) {
        DevizanemEdit = textField("DevizanemEdit", 3, true);
        DevizanevEdit = nameField("DevizanevEdit");
        DateEdit1 = dateField("DateEdit1", QDate());
        DateEdit2 = dateField("DateEdit2", QDate());
        connect(DevizanemEdit, &QLineEdit::editingFinished, this, [this] { showCurrencyName(); });
        g->addWidget(label(QStringLiteral("Devizanem [F2]:")), 0, 0);
        auto *row = new QHBoxLayout;
        row->addWidget(DevizanemEdit);
        row->addWidget(DevizanevEdit, 1);
        g->addLayout(row, 0, 1);
        rangeRow(g, 1, label(QStringLiteral("Dátum:")), DateEdit1, DateEdit2, this);
        finishLayout(g);
        DevizanemEdit->setFocus();
        return;
    }
    if (kind == KindEconomicEvents) {
        GKod1Edit = textField("GKod1Edit", 8);
        GKod2Edit = textField("GKod2Edit", 8);
        rangeRow(g, 0, label(QStringLiteral("Eseménykód:")), GKod1Edit, GKod2Edit, this);
    } else {
        KoltsegviseloEdit = textField("KoltsegviseloEdit", 20);
        g->addWidget(label(QStringLiteral("Költségviselő:")), 0, 0);
        g->addWidget(KoltsegviseloEdit, 0, 1);
    }
    SzovegEdit = textField("SzovegEdit", 50);
    g->addWidget(label(QStringLiteral("Szöveg:")), 1, 0);
    g->addWidget(SzovegEdit, 1, 1);
    finishLayout(g);
    (GKod1Edit ? GKod1Edit : KoltsegviseloEdit)->setFocus();
}

void TKoltsegviseloSzuresFM::showCurrencyName()
{
    // An empty code clears the name without a lookup, so the name of an earlier currency does not
    // stay beside it.
    QString name;
    if (!DevizanemEdit->text().trimmed().isEmpty()) GetCurrencyName(DevizanemEdit->text().trimmed(), name);
    DevizanevEdit->setText(name);
}

bool TKoltsegviseloSzuresFM::Pick(QWidget *field)
{
    // Only the currency dialog has something to choose. The null test comes first, because a null
    // `field` would otherwise equal the missing currency field in the other two kinds.
    if (!DevizanemEdit || field != DevizanemEdit) return false;
    DevizanemEdit->setText(SelectCurrency(DevizanemEdit->text().trimmed(), this));
    showCurrencyName();
    DevizanemEdit->selectAll();
    return true;
}

bool TKoltsegviseloSzuresFM::Store()
{
    // Each kind writes its own part of the shared data and leaves the others as they are. Where
    // there is a range, it is checked before the first assignment.
    switch (ListKind()) {
    case KindEconomicEvents:
        if (!Passes(CheckTextRange(GKod1Edit->text(), GKod2Edit->text(), GKod1Edit->objectName()))) return false;
        m_data.Esemeny.GKOD1 = GKod1Edit->text().trimmed();
        m_data.Esemeny.GKOD2 = GKod2Edit->text().trimmed();
        m_data.Esemeny.SZOVEG = SzovegEdit->text().trimmed();
        return true;
    case KindCostBearers:
        m_data.Koltsegviselo.KOLTSEGVISELO = KoltsegviseloEdit->text().trimmed();
        m_data.Koltsegviselo.SZOVEG = SzovegEdit->text().trimmed();
        return true;
    // Currencies come here. The dates go through DateValue, so an end that was merely passed
    // through stays open.
    default: {
        const QDate d1 = DateValue(DateEdit1), d2 = DateValue(DateEdit2);
        if (!Passes(CheckDateRange(d1, d2, DateEdit1->objectName()))) return false;
        m_data.Deviza.DEVIZANEM = DevizanemEdit->text();
        m_data.Deviza.DATUM1 = d1;
        m_data.Deviza.DATUM2 = d2;
        return true;
    }
    }
}

// ---- kind 4 --------------------------------------------------------------------------------

TPartnerSzuresFM::TPartnerSzuresFM(TPartnerParameter &p, QWidget *parent)
    : TListFilterDialog(KindPartners, parent), m_p(p)
{
    setObjectName(QStringLiteral("TPartnerSzuresFM"));
    PartnerkodEdit = textField("PartnerkodEdit", 15);
    PartnernevEdit = textField("PartnernevEdit", 30);
    // The code fields take 0 to 99, and the read-only fields beside them show the text of the
    // code.
    JellegEdit = smallNumber(textField("JellegEdit", 2));
    JellegSzovegEdit = nameField("JellegSzovegEdit");
    FizetesIdoEdit = smallNumber(textField("FizetesIdoEdit", 2));
    FizetesmodEdit = smallNumber(textField("FizetesmodEdit", 2));
    FizetesmodSzovegEdit = nameField("FizetesmodSzovegEdit");
    TobbTelephelyCB = checkBox(this, QStringLiteral("Több telephelye van"), "TobbTelephelyCB", false);
    auto *order = new QGroupBox(QStringLiteral("Lista rendezettsége"), this);
    PartnerkodSorrendRB = radio(order, QStringLiteral("Partnerkód"), "PartnerkodSorrendRB");
    NevSorrendRB = radio(order, QStringLiteral("Név"), "NevSorrendRB");
    NevSorrendRB->setChecked(true);
    auto *ol = new QHBoxLayout(order);
    ol->addWidget(PartnerkodSorrendRB);
    ol->addWidget(NevSorrendRB);
    ParameterekSB = KeyButton(this, QStringLiteral("Paraméterek...  [F9]"), "ParameterekSB");
    connect(JellegEdit, &QLineEdit::editingFinished, this, [this] { showTypeText(); });
    connect(FizetesmodEdit, &QLineEdit::editingFinished, this, [this] { showMethodText(); });

    auto *g = new QGridLayout;
    int row = 0;
    g->addWidget(label(QStringLiteral("Partnerkód:")), row, 0);
    g->addWidget(PartnerkodEdit, row++, 1, 1, 2);
    g->addWidget(label(QStringLiteral("Partnernév:")), row, 0);
    g->addWidget(PartnernevEdit, row++, 1, 1, 2);
    g->addWidget(label(QStringLiteral("Jelleg [F2]:")), row, 0);
    g->addWidget(JellegEdit, row, 1);
    g->addWidget(JellegSzovegEdit, row++, 2);
    g->addWidget(label(QStringLiteral("Fizetési idő:")), row, 0);
    g->addWidget(FizetesIdoEdit, row++, 1);
    g->addWidget(label(QStringLiteral("Fizetés módja [F2]:")), row, 0);
    g->addWidget(FizetesmodEdit, row, 1);
    g->addWidget(FizetesmodSzovegEdit, row++, 2);
    g->addWidget(TobbTelephelyCB, row++, 1, 1, 2);
    g->addWidget(order, row++, 0, 1, 3);
    g->addWidget(ParameterekSB, row++, 0, 1, 1, Qt::AlignLeft);
    g->setColumnStretch(2, 1);

    // Saved groups: the dialog's values go in and come back through the record's keys.
    savedGroups(
        ParameterFileName(QStringLiteral("Partner")), ParameterekSB,
        [this] { WritePartnerParameters(*m_menu, FillParameters()); },
        [this] {
            // The record starts from the fields as they stand, so whatever the reading leaves
            // alone keeps the value on the screen.
            TPartnerParameter loaded = FillParameters();
            ReadPartnerParameters(*m_menu, loaded);
            ShowParameters(loaded);
        });
    finishLayout(g);
    // The default group is loaded after all fields are built, because loading writes into them
    // through ShowParameters.
    m_menu->LoadDefaultGroup();
    PartnerkodEdit->setFocus();
}

void TPartnerSzuresFM::showTypeText()
{
    // A field without a number gives a negative code, and the text beside it is emptied without a
    // lookup.
    const int code = smallValue(JellegEdit);
    JellegSzovegEdit->setText(code >= 0 ? GetPartnerTypeText(code) : QString());
}

void TPartnerSzuresFM::showMethodText()
{
    const int code = smallValue(FizetesmodEdit);
    FizetesmodSzovegEdit->setText(code >= 0 ? GetPaymentMethodText(code) : QString());
}

bool TPartnerSzuresFM::Pick(QWidget *field)
{
    if (field != JellegEdit && field != FizetesmodEdit) return false;
    auto *edit = static_cast<QLineEdit *>(field);
    // 99 stands for "none" in both directions: an empty field is passed as 99, and an answer of 99
    // or below zero empties the field. A chosen 3 is written as "3", and then the text beside it
    // is looked up.
    const int typed = smallValue(edit);
    const int chosen = field == JellegEdit ? SelectPartnerType(typed < 0 ? 99 : typed, true, this)
                                           : SelectPaymentMethod(typed < 0 ? 99 : typed, true, this);
    edit->setText(chosen == 99 || chosen < 0 ? QString() : QString::number(chosen));
    // setText does not send editingFinished, so the text beside the code has to be refreshed by
    // hand.
    field == JellegEdit ? showTypeText() : showMethodText();
    edit->selectAll();
    return true;
}

// Reads the fields into a record, both for saving a group and for Store. The text of a code is
// kept only together with the code, so an old caption left beside an emptied field is not stored.
TPartnerParameter TPartnerSzuresFM::FillParameters() const
{
    TPartnerParameter p;
    p.PARTNERKOD = PartnerkodEdit->text().trimmed();
    p.NEV = PartnernevEdit->text().trimmed();
    p.JELLEG = smallValue(JellegEdit);
    p.JELLEGSZOVEG = p.JELLEG >= 0 ? JellegSzovegEdit->text() : QString();
    p.FIZIDO = smallValue(FizetesIdoEdit);
    p.FIZMOD = smallValue(FizetesmodEdit);
    p.FIZMODSZOVEG = p.FIZMOD >= 0 ? FizetesmodSzovegEdit->text() : QString();
    p.TOBBTH = TobbTelephelyCB->isChecked();
    p.SORREND = PartnerkodSorrendRB->isChecked() ? 1 : 0;
    return p;
}

// The reverse of FillParameters. The texts come from the record and are not looked up again, and a
// negative code empties both the field and its text.
void TPartnerSzuresFM::ShowParameters(const TPartnerParameter &p)
{
    PartnerkodEdit->setText(p.PARTNERKOD);
    PartnernevEdit->setText(p.NEV);
    JellegEdit->setText(p.JELLEG >= 0 ? QString::number(p.JELLEG) : QString());
    JellegSzovegEdit->setText(p.JELLEG >= 0 ? p.JELLEGSZOVEG : QString());
    FizetesIdoEdit->setText(p.FIZIDO >= 0 ? QString::number(p.FIZIDO) : QString());
    FizetesmodEdit->setText(p.FIZMOD >= 0 ? QString::number(p.FIZMOD) : QString());
    FizetesmodSzovegEdit->setText(p.FIZMOD >= 0 ? p.FIZMODSZOVEG : QString());
    TobbTelephelyCB->setChecked(p.TOBBTH);
    (p.SORREND == 1 ? PartnerkodSorrendRB : NevSorrendRB)->setChecked(true);
}

bool TPartnerSzuresFM::Store()
{
    // There are no ranges in this dialog, so nothing can be refused.
    m_p = FillParameters();
    return true;
}

// ---- kinds 6, 7 ----------------------------------------------------------------------------

TBizonylatSzuresFM::TBizonylatSzuresFM(int kind, TListaData &data, QWidget *parent)
    : TListFilterDialog(kind, parent), m_data(data)
{
    setObjectName(QStringLiteral("TBizonylatSzuresFM"));
    const int year = CurrentYear();
    // The caller's record is reset when the dialog is built and not at OK, so its earlier limits
    // are gone even if the user leaves with Esc.
    ResetVoucherFilter(head(), year);
    EvszamEdit = yearField("EvszamEdit", year);
    NaplojelEdit = textField("NaplojelEdit", 3, true);
    NaploNevEdit = nameField("NaploNevEdit");
    Bizszam1Edit = textField("Bizszam1Edit", 30);
    Bizszam2Edit = textField("Bizszam2Edit", 30);
    EBizszam1Edit = textField("EBizszam1Edit", 30);
    EBizszam2Edit = textField("EBizszam2Edit", 30);
    // These fields take 30 characters, for which textField sets a minimum width of 32. Four of
    // them in pairs would widen the dialog too much, so the minimum is lowered to 18.
    for (QLineEdit *e : {Bizszam1Edit, Bizszam2Edit, EBizszam1Edit, EBizszam2Edit})
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QString(18, u'0')));
    Datum1Edit = dateField("Datum1Edit", YearStart(year));
    Datum2Edit = dateField("Datum2Edit", YearEnd(year));
    connect(EvszamEdit, &QLineEdit::editingFinished, this, [this] { yearLeft(); });
    connect(NaplojelEdit, &QLineEdit::editingFinished, this, [this] { journalLeft(); });
    // The dates above already cover this year. Remembering it keeps yearLeft from resetting them
    // when the year field is left unchanged.
    m_enteredYear = year;

    auto *order = new QGroupBox(QStringLiteral("Rendezettség"), this);
    DatumRB = radio(order, QStringLiteral("Dátum"), "DatumRB");
    BizonylatszamRB = radio(order, QStringLiteral("Bizonylatszám"), "BizonylatszamRB");
    EBizonylatszamRB = radio(order, QStringLiteral("Eredeti bizonylatszám"), "EBizonylatszamRB");
    DatumRB->setChecked(true);
    auto *ol = new QVBoxLayout(order);
    ol->addWidget(DatumRB);
    ol->addWidget(BizonylatszamRB);
    ol->addWidget(EBizonylatszamRB);
    UjlapCB = checkBox(this, QStringLiteral("Bizonylatonként új lap"), "UjlapCB", true);
    FuggokCB = checkBox(this, QStringLiteral("Csak függő tételeket"), "FuggokCB", false);
    TetelsorokCB = checkBox(this, QStringLiteral("Tételsorokkal együtt"), "TetelsorokCB", true);
    FekvoCB = checkBox(this, QStringLiteral("Fekvő A4 formátum"), "FekvoCB", false);
    EgyenlegElteresCB = checkBox(this, QStringLiteral("Csak egyenlegeltérésnél"), "EgyenlegElteresCB", false);
    // A new page per voucher exists only with the posting lines.
    connect(TetelsorokCB, &QCheckBox::toggled, this, [this](bool on) { if (!on) UjlapCB->setChecked(false); });
    // The other half of the rule: checking the new page without the posting lines is undone at
    // once. Both boxes start checked, which agrees with the rule.
    connect(UjlapCB, &QCheckBox::toggled, this, [this](bool on) { if (on && !TetelsorokCB->isChecked()) UjlapCB->setChecked(false); });
    const bool bank = kind == KindBankVouchers;
    EBizonylatszamRB->setVisible(!bank);
    // The boxes are built for both kinds and merely hidden for ordinary vouchers. Their state is
    // then not read in Store. The landscape box is not in this list, because both kinds use it.
    for (QCheckBox *b : {UjlapCB, FuggokCB, TetelsorokCB, EgyenlegElteresCB}) b->setVisible(bank);

    auto *g = new QGridLayout;
    int row = 0;
    yearRow(g, row++, EvszamEdit);
    journalRow(g, row++, NaplojelEdit, NaploNevEdit);
    rangeRow(g, row++, label(QStringLiteral("Bizonylatszámok:")), Bizszam1Edit, Bizszam2Edit, this);
    rangeRow(g, row++, label(QStringLiteral("Eredeti bizonylatszám:")), EBizszam1Edit, EBizszam2Edit, this);
    rangeRow(g, row++, label(QStringLiteral("Dátum:")), Datum1Edit, Datum2Edit, this);
    auto *options = new QVBoxLayout;
    options->addWidget(order);
    for (QCheckBox *b : {UjlapCB, FuggokCB, TetelsorokCB, FekvoCB, EgyenlegElteresCB}) options->addWidget(b);
    options->addStretch(1);
    // After the five rows `row` is 5, so the options column spans rows 0 to 5. Row 5 is empty and
    // takes the spare height, which keeps the input rows together at the top.
    g->addLayout(options, 0, 2, row + 1, 1);
    g->setRowStretch(row, 1);
    finishLayout(g);
    EvszamEdit->setFocus();
}

// Both voucher records share this base, so the common limits are handled in one place. The
// reference points into the caller's data: writing through it changes that record at once.
TBizonylatSzuroFej &TBizonylatSzuresFM::head() const
{
    return ListKind() == KindBankVouchers ? static_cast<TBizonylatSzuroFej &>(m_data.BankLista)
                                          : static_cast<TBizonylatSzuroFej &>(m_data.BizonylatLista);
}

// A new year typed: the date range becomes that whole year.
void TBizonylatSzuresFM::yearLeft()
{
    wholeYearRange(yearOf(EvszamEdit), m_enteredYear, Datum1Edit, Datum2Edit);
}

void TBizonylatSzuresFM::journalLeft()
{
    lookUpJournal(yearOf(EvszamEdit), NaplojelEdit, NaploNevEdit, this);
}

bool TBizonylatSzuresFM::Pick(QWidget *field)
{
    // F2 in the year field opens the journal choice as well, since picking a journal sets both.
    if (field != NaplojelEdit && field != EvszamEdit) return false;
    // The year set by the choice does not come from the user leaving the field, so yearLeft is
    // called here to move the dates to the new year. F2 counts as used even when nothing was
    // picked.
    if (pickJournalAndYear(ListKind(), EvszamEdit, NaplojelEdit, NaploNevEdit, this)) yearLeft();
    return true;
}

bool TBizonylatSzuresFM::Store()
{
    const QDate d1 = DateValue(Datum1Edit), d2 = DateValue(Datum2Edit);
    if (!Passes(CheckYear(yearOf(EvszamEdit), EvszamEdit->objectName()))
        || !Passes(CheckTextRange(Bizszam1Edit->text(), Bizszam2Edit->text(), Bizszam1Edit->objectName()))
        || !Passes(CheckTextRange(EBizszam1Edit->text(), EBizszam2Edit->text(), EBizszam1Edit->objectName()))
        || !Passes(CheckDateRange(d1, d2, Datum1Edit->objectName())))
        return false;
    // All checks have passed by this point. The common limits go through head(), the order and
    // options into the record of the kind.
    TBizonylatSzuroFej &f = head();
    f.EV = yearOf(EvszamEdit);
    f.BDATUM1 = d1;
    f.BDATUM2 = d2;
    // This dialog has no account fields, so both account limits are set to -1 and nothing older
    // stays in them.
    f.SZAMLASZAM1 = f.SZAMLASZAM2 = -1;
    // The cuts repeat the lengths the fields allow: 3 for the code, 48 for the name, 30 for the
    // voucher numbers.
    f.NAPLOJEL = NaplojelEdit->text().trimmed().left(3);
    f.NAPLONEV = NaploNevEdit->text().trimmed().left(48);
    f.BIZSZAM1 = Bizszam1Edit->text().trimmed().left(30);
    f.BIZSZAM2 = Bizszam2Edit->text().trimmed().left(30);
    f.EBIZSZAM1 = EBizszam1Edit->text().trimmed().left(30);
    f.EBIZSZAM2 = EBizszam2Edit->text().trimmed().left(30);
    if (ListKind() == KindBankVouchers) {
        TBankListaParameter &b = m_data.BankLista;
        b.SORREND = BizonylatszamRB->isChecked() ? 1 : 0;
        b.FEKVOA4 = FekvoCB->isChecked();
        b.TETELSOROK = TetelsorokCB->isChecked();
        b.UJLAP = UjlapCB->isChecked();
        b.FUGGOK = FuggokCB->isChecked();
        b.EGYENLEGELTERES = EgyenlegElteresCB->isChecked();
    } else {
        TBizonylatListaParameter &b = m_data.BizonylatLista;
        // Three orders here, but two for bank vouchers, where the button of the original voucher
        // number is hidden: 0 date, 1 voucher number, 2 original voucher number.
        b.SORREND = BizonylatszamRB->isChecked() ? 1 : EBizonylatszamRB->isChecked() ? 2 : 0;
        b.FEKVOA4 = FekvoCB->isChecked();
    }
    return true;
}

// ---- kind 12 -------------------------------------------------------------------------------

TEgyeztetBizonylatSzuresFM::TEgyeztetBizonylatSzuresFM(TEgyeztetBizonylatParameter &p, QWidget *parent)
    : TListFilterDialog(KindVoucherRegister, parent), m_p(p)
{
    setObjectName(QStringLiteral("TEgyeztetBizonylatSzuresFM"));
    // The starting values go into a local record and are shown from there, so m_p stays untouched
    // until Store succeeds.
    TEgyeztetBizonylatParameter defaults;
    ResetReconciliationParameters(defaults, CurrentYear());
    EvszamEdit = yearField("EvszamEdit", defaults.EV);
    NaplojelEdit = textField("NaplojelEdit", 3, true);
    NaploNevEdit = nameField("NaploNevEdit");
    TDatum1Edit = dateField("TDatum1Edit", QDate());
    TDatum2Edit = dateField("TDatum2Edit", QDate());
    Bizszam1Edit = textField("Bizszam1Edit", 30);
    Bizszam2Edit = textField("Bizszam2Edit", 30);
    for (QLineEdit *e : {Bizszam1Edit, Bizszam2Edit})
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QString(18, u'0')));
    RDatum1Edit = dateField("RDatum1Edit", QDate());
    RDatum2Edit = dateField("RDatum2Edit", QDate());
    MDatum1Edit = dateField("MDatum1Edit", QDate());
    MDatum2Edit = dateField("MDatum2Edit", QDate());
    connect(NaplojelEdit, &QLineEdit::editingFinished, this,
            [this] { lookUpJournal(yearOf(EvszamEdit), NaplojelEdit, NaploNevEdit, this); });

    auto *kindBox = new QGroupBox(QStringLiteral("Bizonylat jelleg"), this);
    KeziBizonylatokCB = checkBox(kindBox, QStringLiteral("Kézi bizonylatok"), "KeziBizonylatokCB", true);
    AutomataBizonylatokCB = checkBox(kindBox, QStringLiteral("Automatikusan generált bizonylatok"), "AutomataBizonylatokCB", false);
    auto *kl = new QVBoxLayout(kindBox);
    kl->addWidget(KeziBizonylatokCB);
    kl->addWidget(AutomataBizonylatokCB);
    // The place in this array is the stored order code less one: "Bizonylatszám" at index 5 is
    // SORREND 6. Changing the sequence would change what an already stored code selects.
    static const char *const orders[7] = {"Rögzítési dátum", "Módosítási dátum", "Teljesítési dátum", "Bizonylat kelte",
                                          "Rögzítési sorrend", "Bizonylatszám", "Eredeti bizonylatszám"};
    QGroupBox *orderBox = orderGroup(orders, 7, OrderRB);
    FuggokCB = checkBox(this, QStringLiteral("Függő bizonylatok"), "FuggokCB", false);
    FuggokCB->setTristate(true);
    FuggokCB->setToolTip(QStringLiteral("Ha nincs pipa, nem jönnek a függő bizonylatok; ha van pipa, csak a függő tételek "
                                        "jönnek; ha a mező szürkén van bepipálva, akkor mindegyiket hozza"));
    StornoCB = checkBox(this, QStringLiteral("Stornó bizonylatok"), "StornoCB", false);
    StornoCB->setTristate(true);
    StornoCB->setToolTip(QStringLiteral("Ha nincs pipa, nem jönnek a stornó bizonylatok; ha van pipa, csak a stornó tételek "
                                        "jönnek; ha a mező szürkén van bepipálva, akkor mindegyiket hozza"));
    TetelSumCB = checkBox(this, QStringLiteral("Tételszám összesítés"), "TetelSumCB", false);
    TetelSumCB->setToolTip(QStringLiteral("A lista aljára összesítés kerül a bizonylatok számáról"));
    ParameterekSB = KeyButton(this, QStringLiteral("Paraméterek...  [F9]"), "ParameterekSB");

    auto *g = new QGridLayout;
    int row = 0;
    yearRow(g, row++, EvszamEdit);
    journalRow(g, row++, NaplojelEdit, NaploNevEdit);
    rangeRow(g, row++, label(QStringLiteral("Teljesítés dátuma:")), TDatum1Edit, TDatum2Edit, this);
    rangeRow(g, row++, label(QStringLiteral("Bizonylatszámok:")), Bizszam1Edit, Bizszam2Edit, this);
    rangeRow(g, row++, label(QStringLiteral("Rögzítés dátuma:")), RDatum1Edit, RDatum2Edit, this);
    rangeRow(g, row++, label(QStringLiteral("Módosítás dátuma:")), MDatum1Edit, MDatum2Edit, this);
    g->addWidget(kindBox, row++, 0, 1, 2);
    g->addWidget(FuggokCB, row++, 1);
    g->addWidget(StornoCB, row++, 1);
    g->addWidget(TetelSumCB, row++, 1);
    g->addWidget(ParameterekSB, row, 0, 1, 1, Qt::AlignLeft);
    // `row` is 10 here, the row of the parameters button, so the order box spans rows 0 to 11. Row
    // 11 is empty and takes the spare height.
    g->addWidget(orderBox, 0, 2, row + 2, 1, Qt::AlignTop);
    g->setRowStretch(row + 1, 1);

    savedGroups(
        ParameterFileName(QStringLiteral("EgyeztetBizonylatok")), ParameterekSB,
        [this] { WriteReconciliationParameters(*m_menu, FillParameters()); },
        [this] {
            TEgyeztetBizonylatParameter loaded = FillParameters();
            ReadReconciliationParameters(*m_menu, loaded);
            ShowParameters(loaded);
        });
    // The starting values are shown before the default group is loaded, so a saved group overrides
    // them. This call also checks the first order button, because orderGroup leaves all of them
    // unchecked.
    ShowParameters(defaults);
    finishLayout(g);
    m_menu->LoadDefaultGroup();
    EvszamEdit->setFocus();
}

bool TEgyeztetBizonylatSzuresFM::Pick(QWidget *field)
{
    if (field != NaplojelEdit && field != EvszamEdit) return false;
    // The result is not needed: no date in this dialog follows the year, unlike in the voucher
    // dialog.
    pickJournalAndYear(ListKind(), EvszamEdit, NaplojelEdit, NaploNevEdit, this);
    return true;
}

TEgyeztetBizonylatParameter TEgyeztetBizonylatSzuresFM::FillParameters() const
{
    TEgyeztetBizonylatParameter p;
    p.EV = EvszamEdit->GetAsInteger();
    p.NAPLOJEL = NaplojelEdit->text().trimmed().left(3);
    p.NAPLONEV = NaploNevEdit->text().trimmed().left(48);
    p.BIZSZAM1 = Bizszam1Edit->text().trimmed().left(30);
    p.BIZSZAM2 = Bizszam2Edit->text().trimmed().left(30);
    auto date = [this](const TDateEdit *e) { return DateValue(e); };
    p.TDATUM1 = date(TDatum1Edit);
    p.TDATUM2 = date(TDatum2Edit);
    p.RDATUM1 = date(RDatum1Edit);
    p.RDATUM2 = date(RDatum2Edit);
    p.MDATUM1 = date(MDatum1Edit);
    p.MDATUM2 = date(MDatum2Edit);
    p.KEZIBIZONYLAT = KeziBizonylatokCB->isChecked();
    p.AUTOBIZONYLAT = AutomataBizonylatokCB->isChecked();
    p.STORNOK = threeStateValue(StornoCB);
    p.FUGGOK = threeStateValue(FuggokCB);
    p.OSSZESITES = TetelSumCB->isChecked();
    // The code is the index of the checked button plus one. 1 stands if no button is checked, so
    // the value stays within 1 to 7.
    p.SORREND = 1;
    for (int i = 0; i < 7; ++i)
        if (OrderRB[i]->isChecked()) p.SORREND = i + 1;
    return p;
}

void TEgyeztetBizonylatSzuresFM::ShowParameters(const TEgyeztetBizonylatParameter &p)
{
    // The marks of passed-through dates go first. A date loaded into a field still marked would be
    // on the screen but be read as empty by DateValue.
    ForgetPassedDates();
    EvszamEdit->SetAsInteger(p.EV);
    NaplojelEdit->setText(p.NAPLOJEL);
    NaploNevEdit->setText(p.NAPLONEV);
    Bizszam1Edit->setText(p.BIZSZAM1);
    Bizszam2Edit->setText(p.BIZSZAM2);
    showDate(TDatum1Edit, p.TDATUM1);
    showDate(TDatum2Edit, p.TDATUM2);
    showDate(RDatum1Edit, p.RDATUM1);
    showDate(RDatum2Edit, p.RDATUM2);
    showDate(MDatum1Edit, p.MDATUM1);
    showDate(MDatum2Edit, p.MDATUM2);
    KeziBizonylatokCB->setChecked(p.KEZIBIZONYLAT);
    AutomataBizonylatokCB->setChecked(p.AUTOBIZONYLAT);
    StornoCB->setCheckState(threeState(p.STORNOK));
    FuggokCB->setCheckState(threeState(p.FUGGOK));
    TetelSumCB->setChecked(p.OSSZESITES);
    // A stored code outside the range takes the nearest button: 0 becomes 1 and checks OrderRB[0],
    // 9 becomes 7 and checks OrderRB[6]. Without the clamp the index could leave the array.
    OrderRB[std::clamp(p.SORREND, 1, 7) - 1]->setChecked(true);
}

bool TEgyeztetBizonylatSzuresFM::Store()
{
    // The record is filled once, checked and then copied as a whole, so what was checked is what
    // is stored. The checks follow the rows of the dialog from top to bottom.
    const TEgyeztetBizonylatParameter p = FillParameters();
    if (!Passes(CheckYear(p.EV, EvszamEdit->objectName()))
        || !Passes(CheckDateRange(p.TDATUM1, p.TDATUM2, TDatum1Edit->objectName()))
        || !Passes(CheckTextRange(p.BIZSZAM1, p.BIZSZAM2, Bizszam1Edit->objectName()))
        || !Passes(CheckDateRange(p.RDATUM1, p.RDATUM2, RDatum1Edit->objectName()))
        || !Passes(CheckDateRange(p.MDATUM1, p.MDATUM2, MDatum1Edit->objectName())))
        return false;
    m_p = p;
    return true;
}

// ---- kinds 20, 21 --------------------------------------------------------------------------

TAFATipusokSzuresForm::TAFATipusokSzuresForm(int kind, TAFATipusParameter &p, QWidget *parent)
    : TListFilterDialog(kind, parent), m_p(p)
{
    setObjectName(QStringLiteral("TAFATipusokSzuresForm"));
    // Both kinds carry the VAT-types title.
    setWindowTitle(caption(KindVatTypes));
    EvszamEdit = yearField("EvszamEdit", CurrentYear());
    AFATipus2004Combo = new QComboBox(this);
    AFATipus2004Combo->setObjectName(QStringLiteral("AFATipus2004Combo"));
    AFATipus2004Combo->addItems({QStringLiteral("május 1. előtti ÁFA típusok"), QStringLiteral("május 1. utáni ÁFA típusok")});
    // The types changed in May 2004: only that year has two sets to choose from.
    // Any other year shows the one set it has.
    auto periodRule = [this] {
        // Index 0 is the set before May and index 1 the one after. For 2004 the user's choice is
        // kept and the box is enabled; for other years VatTypeEra decides and the box merely shows
        // the result.
        const int year = yearOf(EvszamEdit);
        AFATipus2004Combo->setEnabled(year == 2004);
        if (year != 2004) AFATipus2004Combo->setCurrentIndex(VatTypeEra(year, 0));
    };
    connect(EvszamEdit, &QLineEdit::textChanged, this, periodRule);
    // textChanged does not come for the year set before the connection, so the rule is run once by
    // hand.
    periodRule();

    auto *g = new QGridLayout;
    yearRow(g, 0, EvszamEdit);
    g->addWidget(label(QStringLiteral("2004. év típus [F2]:")), 1, 0);
    g->addWidget(AFATipus2004Combo, 1, 1);
    // Only the list of types has a range. In the other kind Tipus1Edit and Tipus2Edit must be
    // null, which Pick and Store test.
    if (kind == KindVatTypes) {
        Tipus1Edit = smallNumber(textField("Tipus1Edit", 3));
        Tipus2Edit = smallNumber(textField("Tipus2Edit", 3));
        for (QLineEdit *e : {Tipus1Edit, Tipus2Edit}) {
            // Replaces the 0 to 99 limit that smallNumber has set, since these codes may have
            // three digits. The width is raised to match.
            e->setValidator(new QIntValidator(0, 999, e));
            e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 16);
            connect(e, &QLineEdit::editingFinished, this, [this, e] { typeLeft(e); });
        }
        rangeRow(g, 2, label(QStringLiteral("ÁFA típusok [F2]:")), Tipus1Edit, Tipus2Edit, this);
    }
    finishLayout(g);
    EvszamEdit->setFocus();
}

// A code that is no VAT type of the year is not kept: that end of the range stays open.
void TAFATipusokSzuresForm::typeLeft(QLineEdit *edit)
{
    const int code = NumberOrNone(edit->text());
    if (code >= 0 && GetVatTypeText(yearOf(EvszamEdit), code).isEmpty()) edit->clear();
}

bool TAFATipusokSzuresForm::Pick(QWidget *field)
{
    if (field == AFATipus2004Combo) {
        AFATipus2004Combo->showPopup();
        return true;
    }
    // The null test on `field` is needed because both type fields are null in the other kind, and
    // a null `field` would equal them.
    if (!field || (field != Tipus1Edit && field != Tipus2Edit)) return false;
    auto *edit = static_cast<QLineEdit *>(field);
    TAFATipusRecord rec;
    // The year and the box together decide which set is offered, by the same VatTypeEra call that
    // Store uses, so the choice and the stored limits refer to one set.
    const bool afterMay = VatTypeEra(yearOf(EvszamEdit), AFATipus2004Combo->currentIndex()) == 1;
    if (SelectVatType(rec, yearOf(EvszamEdit), afterMay, std::max(0, NumberOrNone(edit->text())), true, this))
        edit->setText(QString::number(rec.AFATIPUS));
    edit->selectAll();
    return true;
}

bool TAFATipusokSzuresForm::Store()
{
    // An empty field, and a field this kind does not have, both give 0 and not the negative "none"
    // value.
    const int t1 = Tipus1Edit ? std::max(0, NumberOrNone(Tipus1Edit->text())) : 0;
    const int t2 = Tipus2Edit ? std::max(0, NumberOrNone(Tipus2Edit->text())) : 0;
    if (!Passes(CheckYear(yearOf(EvszamEdit), EvszamEdit->objectName()))
        || (Tipus1Edit && !Passes(CheckNumberRange(t1, t2, Tipus1Edit->objectName()))))
        return false;
    m_p.EV = yearOf(EvszamEdit);
    m_p.TIPUS1 = t1;
    m_p.TIPUS2 = t2;
    // Uses the year stored just above, so the year and the set of types cannot disagree.
    m_p.AFA2004 = VatTypeEra(m_p.EV, AFATipus2004Combo->currentIndex());
    return true;
}

// ---- the dialog of a kind ------------------------------------------------------------------

bool RunListFilter(int kind, TListaData &data, QWidget *parent)
{
    std::unique_ptr<TListFilterDialog> dialog;
    switch (kind) {
    case KindChartOfAccounts: dialog = std::make_unique<TSzamlatukorSzuresFM>(data.Szamlatukor, parent); break;
    case KindEconomicEvents:
    case KindCostBearers:
    case KindCurrencies: dialog = std::make_unique<TKoltsegviseloSzuresFM>(kind, data, parent); break;
    case KindPartners: dialog = std::make_unique<TPartnerSzuresFM>(data.Partner, parent); break;
    case KindVouchers:
    case KindBankVouchers: dialog = std::make_unique<TBizonylatSzuresFM>(kind, data, parent); break;
    case KindVoucherRegister:
        dialog = std::make_unique<TEgyeztetBizonylatSzuresFM>(data.EgyeztetBizonylat, parent);
        break;
    case KindVatTypes:
    case KindVatRows: dialog = std::make_unique<TAFATipusokSzuresForm>(kind, data.AFATipus, parent); break;
    case KindCashList:
    case KindCashReport: dialog = std::make_unique<TPenztarSzuresFM>(kind, data.Penztar, parent); break;
    case KindTrialBalance: dialog = MakeTrialBalanceFilter(data, parent); break;
    case KindLedgerCard:
    case KindJournal:
    case KindCostBearerAnalytics: {
        auto journal = std::make_unique<TNaploSzuresFM>(kind, data.naploParameter(kind), parent);
        // The export needs the dialog as its parent after ownership has moved to `dialog`. The
        // move hands over the pointer and not the object, so d stays valid while the dialog runs.
        TNaploSzuresFM *d = journal.get();
        journal->OnExport = [&data, kind, d](const TNaploListaParameter &p) {
            // The export works on a copy with the current values of the dialog put in. The
            // caller's data stays as it was, so an export followed by Esc leaves no trace in it.
            TListaData copy = data;
            copy.naploParameter(kind) = p;
            RunListExport(copy, d);
        };
        dialog = std::move(journal);
        break;
    }
    case KindPartnerAnalytics:
    case KindSubcontractorAnalytics: dialog = std::make_unique<TVSZAnalitikaSzuresFM>(kind, data, parent); break;
    // A kind without a dialog has nothing to ask, so the list goes on as if the user had
    // confirmed.
    default: return true;
    }
    // The result is kept in a named variable so that it lives until exec returns. Being declared
    // after the dialog, it is also destroyed before it.
    const auto layout = AttachColumnDesigner(kind, *dialog, data);
    return dialog->exec() == QDialog::Accepted;
}

} // namespace reports
