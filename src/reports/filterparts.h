#pragma once
// Pieces the list filter dialogs share: check boxes and radio buttons with their object
// names, a "from - to" row, and the F2 pickers and the look-up of a journal or an account
// field.
#include <QDate>
#include <QString>

#include <functional>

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
// remembered in enteredYear so that the range changes only when the year does. True when the
// range changed.
bool wholeYearRange(int year, int &enteredYear, TDateEdit *from, TDateEdit *to);
// A journal code left: a code without wildcards is looked up (the list opens when it is not
// found) and its name shown; a wildcard code is kept as typed with no name.
void lookUpJournal(int year, QLineEdit *code, QLineEdit *name, QWidget *parent);
// F2 in an account field: the chart of accounts of the year; the chosen account is put in.
bool pickAccount(int year, QWidget *field, QWidget *parent);

// The partner field of a list filter: the name is typed or picked by F2; the partner's code and
// site are set only by the picker, and typing in the field forgets them. Read and Show move them
// to and from a parameter record's PARTNERKOD, PARTNERTH and PARTNERNEV.
class TPartnerField {
public:
    explicit TPartnerField(QLineEdit *edit);
    // F2: the partner list opens at the partner chosen before; the one chosen now is put in.
    void Pick(QWidget *parent);
    template <class P> void Read(P &p) const
    {
        p.PARTNERKOD = m_code;
        p.PARTNERTH = m_site;
        p.PARTNERNEV = name();
    }
    template <class P> void Show(const P &p) { show(p.PARTNERKOD, p.PARTNERTH, p.PARTNERNEV); }

private:
    QString name() const;
    void show(const QString &code, int site, const QString &name);

    QLineEdit *m_edit;
    QString m_code;
    int m_site = 0;
};

struct TMonthFields;

// The two month fields of a list filter and the performance dates they drive, with the opening
// and closing journal flags the months set (the rules are MonthFieldLeft and MonthsFromDates of
// ledgerfilterlogic.h). `dateValue` reads a date field as the dialog does (invalid when empty);
// `shown` runs after the fields were changed (the dialog forgets the dates passed through).
class TMonthRangeFields {
public:
    TMonthRangeFields(QLineEdit *month1, QLineEdit *month2, TDateEdit *date1, TDateEdit *date2,
                      std::function<QDate(const TDateEdit *)> dateValue, std::function<void()> shown);
    TMonthFields Read() const;
    // The fields from `m` (an invalid date shows empty); its dates become the last ones seen.
    void Show(const TMonthFields &m);
    // A month field left (`first`: the first one): the dates follow within `year`.
    void MonthLeft(bool first, int year);
    // Both month fields as if left in turn (a loaded group): the months decide the dates and
    // the journal flags.
    void MonthsLeft(int year);
    // A performance date left: when it differs from the last one seen, the months and the flags
    // follow it.
    void DateLeft();
    // The dates shown by the dialog itself count as seen.
    void RememberDates(const QDate &date1, const QDate &date2);

    bool Opening = true, Closing = true;

private:
    QLineEdit *m_month1, *m_month2;
    TDateEdit *m_date1, *m_date2;
    std::function<QDate(const TDateEdit *)> m_dateValue;
    std::function<void()> m_shown;
    QDate m_last1, m_last2;
};

} // namespace reports
