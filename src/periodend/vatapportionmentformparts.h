#pragma once
// Pieces the VAT apportionment dialog and the retail average VAT form share: labelled fields in
// framed groups, the period group with its two dates, the posting group (journal with its name,
// prefix, cost bearer), the button plate, and the preview of the derivation pages.
#include "periodend/vatapportionmentposting.h"

#include "shell/progress.h"
#include "shell/ui/formhelpers.h"

#include <QDialog>
#include <QLineEdit>
#include <QString>

#include <functional>
#include <initializer_list>
#include <utility>

class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;
class TDateEdit;
class TDGear;
class TDocumentPages;

namespace periodend {

// A line edit of `length` characters; with `allowed` (a regular expression) other text cannot
// be typed.
QLineEdit *SpecialVatField(QWidget *parent, const char *name, int length, const char *allowed = nullptr);
QGroupBox *SpecialVatGroup(QWidget *parent, const char *title, QGridLayout *&grid);
// A row of the group: the label (returned), the field and an optional widget after it.
QLabel *SpecialVatRow(QGridLayout *grid, const QString &label, QWidget *field, QWidget *extra = nullptr);

// "-=[  Időszak  ]=-" with the two dates: 1 January and 31 December of the current year.
QGroupBox *SpecialVatPeriod(QWidget *parent, TDateEdit *&from, TDateEdit *&to);

// The journal code (upper case) with its name, the prefix and the cost bearer, in the group.
struct TSpecialVatPostingFields {
    QLineEdit *Journal = nullptr;
    QLabel *JournalName = nullptr;
    QLineEdit *Prefix = nullptr;
    QLineEdit *CostBearer = nullptr;
};
TSpecialVatPostingFields SpecialVatPostingFields(QWidget *parent, QGridLayout *grid);
// The settings' journal (upper case), prefix and cost bearer into their fields, and back (trimmed,
// the journal in upper case).
template <class Settings>
void ShowSpecialVatPosting(const TSpecialVatPostingFields &fields, const Settings &s)
{
    fields.Journal->setText(s.Journal.toUpper());
    fields.Prefix->setText(s.Prefix);
    fields.CostBearer->setText(s.CostBearer);
}
template <class Settings>
void TakeSpecialVatPosting(const TSpecialVatPostingFields &fields, Settings &s)
{
    s.Journal = fields.Journal->text().trimmed().toUpper();
    s.Prefix = fields.Prefix->text().trimmed();
    s.CostBearer = fields.CostBearer->text().trimmed();
}
// The journal's name of the year into the label (empty when there is no such journal).
void ShowSpecialVatJournalName(int year, const TSpecialVatPostingFields &fields);
// F2 on the journal or cost-bearer field: their pickers; false for other fields.
bool PickSpecialVatPosting(QWidget *field, int year, const TSpecialVatPostingFields &fields, QWidget *parent);

// The form's keys: Enter/Down and Up move between the fields, F2 asks `pick` (true: handled);
// leaving a date runs `periodChanged`, leaving the journal field `journalChanged`.
void BindSpecialVatKeys(QDialog *dialog, TDateEdit *from, TDateEdit *to, QLineEdit *journal,
                        std::function<bool(QWidget *)> pick, const std::function<void()> &periodChanged,
                        const std::function<void()> &journalChanged);

// "Számítás  [PgDn]" and "Kilépés  [Esc]" bound to PgDn and Esc.
QWidget *SpecialVatButtons(QDialog *dialog, QPushButton *&compute, QPushButton *&exit, std::function<void()> run);

// Before a run: both dates taken as typed and a company open; its gear, or null.
TDGear *CommitSpecialVatPeriod(TDateEdit *from, TDateEdit *to);
// A refused request: the catalogue message, or (message 0) the text as a warning; then the
// field gets the focus.
void ShowSpecialVatRefusal(int message, const QString &text, QWidget *focus);
// A run that posted nothing: its message, or its detail as a warning; returns whether it posted.
bool ShowSpecialVatRunOutcome(const TSpecialVatRunOutcome &run);

// A refused check shown, the focus on the widget its field maps to in `widgets` (on `otherwise`,
// the period's first date, for a field not listed).
template <class F>
void ShowSpecialVatCheck(const TSpecialVatCheck<F> &check, QWidget *otherwise,
                         std::initializer_list<std::pair<F, QWidget *>> widgets)
{
    QWidget *focus = otherwise;
    for (const auto &[field, widget] : widgets)
        if (field == check.Field) focus = widget;
    ShowSpecialVatRefusal(check.Message, check.Detail, focus);
}

// How a form's PgDn runs its computation once the request passed its check, and shows it.
template <class Result>
struct TSpecialVatRunSteps {
    std::function<Result()> Run;
    QWidget *FocusAfterRun = nullptr;                       // null: the focus is left as the run left it
    std::function<void()> Posted;                           // the form brought up to date after a posting run
    std::function<void(const Result &)> ShowPages;          // a test's hook; empty: the preview
    QString DocumentName;                                   // the preview's
    std::function<void(const Result &, TDocumentPages &)> AddPages;
    QString SavedListIni = QString();                       // see ShowDerivationPreview
};

// The form disabled while the run works; a run whose reading another desk changed before its
// write says what changed and runs again; a run that posted nothing shows why (false); a
// posting run brings the form up to date and shows its pages.
template <class Result>
bool RunSpecialVatAndShow(QDialog *dialog, const TSpecialVatRunSteps<Result> &steps);

// Shows the pages in the preview (A4, graphic unless the lists print in characters); with a
// saved-list file the preview can save the list.
void ShowDerivationPreview(QWidget *parent, const QString &documentName,
                           const std::function<void(TDocumentPages &)> &addPages, const QString &savedListIni = QString());

template <class Result>
bool RunSpecialVatAndShow(QDialog *dialog, const TSpecialVatRunSteps<Result> &steps)
{
    Result run;
    for (;;) {
        // The run is one write that cannot stop halfway: the please-wait window, no Esc.
        dialog->setEnabled(false);
        ShowWaitWindow(true);
        run = steps.Run();
        ShowWaitWindow(false);
        dialog->setEnabled(true);
        if (run.Changed.isEmpty()) break;
        // Another desk changed what the run read before it could write: the user is told what
        // changed, and the run is made again from the books as they stand now.
        ShowSpecialVatRunOutcome(run);
    }
    if (steps.FocusAfterRun) FocusEdit(steps.FocusAfterRun);
    if (!ShowSpecialVatRunOutcome(run)) return false;
    if (steps.Posted) steps.Posted();
    if (steps.ShowPages) {
        steps.ShowPages(run);
        return true;
    }
    ShowDerivationPreview(
        dialog, steps.DocumentName,
        [&](TDocumentPages &document) { steps.AddPages(run, document); }, steps.SavedListIni);
    return true;
}

} // namespace periodend
