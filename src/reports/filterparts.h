#pragma once
// Pieces the list filter dialogs share: check boxes and radio buttons with their object
// names, a "from - to" row, and the F2 pickers and the look-up of a journal or an account
// field.
#include <QString>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;
class TDateEdit;
class TMaskedEdit;

namespace reports {

QCheckBox *checkBox(QWidget *parent, const QString &text, const char *name, bool checked);
QRadioButton *radio(QWidget *parent, const QString &text, const char *name);
// A "from - to" pair in one grid row.
void rangeRow(QGridLayout *g, int row, QLabel *label, QWidget *from, QWidget *to, QWidget *owner);
// The voucher journal picked by F2 for a list: the year and code of the chosen journal, or
// nothing when the picker was left. Kind 7 takes only bank journals.
bool pickJournal(int kind, int year, QLineEdit *code, QLineEdit *name, QWidget *parent, int *pickedYear = nullptr);
// The same picker for a dialog with a year field: the chosen journal's year is put in the
// year field. True when a journal of some year was chosen.
bool pickJournalAndYear(int kind, TMaskedEdit *yearEdit, QLineEdit *code, QLineEdit *name, QWidget *parent);
// A year left: a new year within bounds makes the date range that whole year; the year is
// remembered in enteredYear so that the range changes only when the year does.
void wholeYearRange(int year, int &enteredYear, TDateEdit *from, TDateEdit *to);
// A journal code left: a code without wildcards is looked up (the list opens when it is not
// found) and its name shown; a wildcard code is kept as typed with no name.
void lookUpJournal(int year, QLineEdit *code, QLineEdit *name, QWidget *parent);
// F2 in an account field: the chart of accounts of the year; the chosen account is put in.
bool pickAccount(int year, QWidget *field, QWidget *parent);

} // namespace reports
