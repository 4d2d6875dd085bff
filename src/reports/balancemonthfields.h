#pragma once
// What the trial balance and statement filters share: the month fields, performance dates and
// journal boxes kept in step by the trial balance's month rules (trialbalance.h), and the
// look-up of a cost bearer's text.
#include "reports/trialbalance.h"

#include <QDate>

#include <functional>

class QCheckBox;
class QLineEdit;
class QObject;
class TDateEdit;

namespace reports {

class TBalanceMonthFields {
public:
    // `dateValue` reads a date field as the dialog does (invalid when empty); `year` is the
    // dialog's year, whose whole span stands in for an empty date; `datesLeft` sets the months
    // and boxes after a performance date was changed by hand (the dates stay).
    TBalanceMonthFields(QLineEdit *month1, QLineEdit *month2, TDateEdit *date1, TDateEdit *date2, QCheckBox *opening,
                        QCheckBox *closing, std::function<QDate(const TDateEdit *)> dateValue,
                        std::function<int()> year, std::function<void(TTrialBalanceMonths &)> datesLeft);

    // Leaving a month or date field and ticking a journal box run the rules below; `context`
    // (the dialog) owns the connections.
    void Connect(QObject *context);

    TTrialBalanceMonths Read() const;
    // The month fields as the parameter record keeps them: text that is not a number reads as
    // 0 (from) and 13 (to).
    void ReadNumbers(int &from, int &to) const;
    // The fields from `m`; its dates become the last ones seen.
    void Show(const TTrialBalanceMonths &m);
    // The months `from` and `to` over the dates (the whole of `year` for an empty date) with the
    // month rule run from both fields: what the fields show for a record.
    static TTrialBalanceMonths Over(const QString &from, const QString &to, const QDate &start, const QDate &end,
                                    int year);
    // A saved group's journal boxes and months put in, then the month rule run from both
    // fields, so the dates follow the months.
    void ShowSaved(bool opening, bool closing, const QString &from, const QString &to);
    // A month field left (`first`: the first one): the month rule.
    void MonthLeft(bool first);
    // A performance date left: when it differs from the last one seen, `datesLeft`.
    void DateLeft();
    // A journal box ticked or cleared.
    void JournalBox(bool opening, bool ticked);
    void RememberDates(const QDate &start, const QDate &end);

    // Set while the dialog fills the fields: their own signals then change nothing.
    bool Busy = false;

private:
    QLineEdit *m_month1, *m_month2;
    TDateEdit *m_date1, *m_date2;
    QCheckBox *m_opening, *m_closing;
    std::function<QDate(const TDateEdit *)> m_dateValue;
    std::function<int()> m_year;
    std::function<void(TTrialBalanceMonths &)> m_datesLeft;
    QDate m_lastStart, m_lastEnd;
};

// The text of a cost bearer; empty for an empty or unknown code or without an open company.
QString CostBearerText(const QString &code);

} // namespace reports
