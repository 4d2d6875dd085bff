#pragma once
// The date field's rules without widgets: the value and its bounds, the text it shows
// (year, month and day with a separator, "0" in every empty position), the check of a typed
// text, and the overwrite typing of the fixed year-month-day pattern.
#include "controls/editstate.h"

#include <QDate>
#include <QString>

enum TdeDefaultPos { dpYear, dpMonth, dpDay };

class DateEditLogic {
public:
    DateEditLogic();

    QChar separator = u'.';

    QDate AsDate() const { return m_value; }
    // Stores the value and keeps it within the bounds; true when it had to be moved into them.
    bool SetAsDate(const QDate &value);
    QDate MinDate() const { return m_min; }
    QDate MaxDate() const { return m_max; }
    bool SetMinDate(const QDate &value);
    bool SetMaxDate(const QDate &value);
    int DefaultYear() const { return m_defaultYear; }
    // Below 1980: the current year; 2200 and above: 2199.
    void SetDefaultYear(int year);
    TdeDefaultPos defaultPos = dpYear;

    // A value on or before 1980-01-01 is an absent date and shows the empty pattern.
    QString Text() const;
    QString EmptyText() const;
    // Caret position of the default part.
    int DefaultCaret() const;

    // Entering the field: an absent date (exactly 1980-01-01) becomes January 1 of the default
    // year. Returns true when that value had to be moved into the bounds.
    bool Enter(bool *changed = nullptr);

    // Checks a typed text (with separators). On success the value becomes the date, kept within
    // the bounds (*clamped tells whether it had to be); on failure *pos is the position of the
    // part that failed (0 year, 5 month, 8 day) and the value stays.
    bool Validate(const QString &text, int *pos, bool *clamped = nullptr);

    // Typing into the pattern: digits overwrite, the caret skips the separators and the next
    // position is selected; other characters are refused (false, state unchanged). Digits
    // typed one after another from the month or the day that run past the day's end are laid
    // out again from the year's first position, the rest of the pattern empty: eight digits
    // typed where the caret stands ("20261103" on the month) replace the whole date.
    bool TypeChar(EditState &st, QChar c);
    // Backspace empties the position before the caret (or the selection), Delete the one at it.
    bool Backspace(EditState &st) const;
    bool Delete(EditState &st) const;
    // A pasted text: a date written as year, month and day with any separators, or eight
    // digits, fills the whole pattern; anything else is refused.
    bool Paste(EditState &st, const QString &text) const;

    static bool IsEditablePos(int p) { return p >= 0 && p < 10 && p != 4 && p != 7; }

private:
    bool clamp();
    bool overwrite(EditState &st, QChar c) const;
    bool erase(EditState &st, bool backwards) const;
    void blankRange(QString &t, int from, int to) const;
    QString normalized(const QString &text) const;

    QDate m_value;
    QDate m_min;
    QDate m_max;
    int m_defaultYear;
    // The digits typed one after another and the state they left, so the next digit knows it
    // continues them.
    QString m_run;
    bool m_runFromMonth = false;
    EditState m_afterRun;
};
