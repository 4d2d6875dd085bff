/*
 * Keeps the month fields, the performance dates and the two journal boxes of a filter dialog in
 * agreement. An edit reaches MonthLeft, DateLeft or JournalBox, which read the widgets into a
 * TTrialBalanceMonths, let a month rule or the dialog's callback change it, and write it back.
 * Busy is raised around that work, because filling a field can fire the signals handled here. The
 * last dates seen are remembered, so leaving an unchanged date field does nothing.
 */
#include "reports/balancemonthfields.h"

#include "controls/dateedit.h"
#include "data/dgear.h"
#include "reports/listfilterlogic.h"
#include "shell/appcontext.h"

#include <QCheckBox>
#include <QLineEdit>

namespace reports {

// Stores what it is given and does not own the widgets; no field reacts until Connect is called.
TBalanceMonthFields::TBalanceMonthFields(QLineEdit *month1, QLineEdit *month2, TDateEdit *date1, TDateEdit *date2,
                                         QCheckBox *opening, QCheckBox *closing,
                                         std::function<QDate(const TDateEdit *)> dateValue, std::function<int()> year,
                                         std::function<void(TTrialBalanceMonths &)> datesLeft)
    : m_month1(month1), m_month2(month2), m_date1(date1), m_date2(date2), m_opening(opening), m_closing(closing),
      m_dateValue(std::move(dateValue)), m_year(std::move(year)), m_datesLeft(std::move(datesLeft))
{
}

// The lambdas hold this object's pointer, so it must live as long as the connections do.
void TBalanceMonthFields::Connect(QObject *context)
{
    QObject::connect(m_month1, &QLineEdit::editingFinished, context, [this] { MonthLeft(true); });
    QObject::connect(m_month2, &QLineEdit::editingFinished, context, [this] { MonthLeft(false); });
    QObject::connect(m_date1, &QLineEdit::editingFinished, context, [this] { DateLeft(); });
    QObject::connect(m_date2, &QLineEdit::editingFinished, context, [this] { DateLeft(); });
    QObject::connect(m_opening, &QCheckBox::toggled, context, [this](bool on) { JournalBox(true, on); });
    QObject::connect(m_closing, &QCheckBox::toggled, context, [this](bool on) { JournalBox(false, on); });
}

TTrialBalanceMonths TBalanceMonthFields::Read() const
{
    const QDate start = m_dateValue(m_date1), end = m_dateValue(m_date2);
    return {m_month1->text(), m_month2->text(), m_opening->isChecked(), m_closing->isChecked(),
            start.isValid() ? start : YearStart(m_year()), end.isValid() ? end : YearEnd(m_year())};
}

void TBalanceMonthFields::ReadNumbers(int &from, int &to) const
{
    bool ok = false;
    // There is no range check: 5 gives 5, 20 stays 20, and an empty field gives the default.
    from = m_month1->text().trimmed().toInt(&ok);
    if (!ok) from = 0;
    to = m_month2->text().trimmed().toInt(&ok);
    if (!ok) to = 13;
}

// Does not raise Busy itself. setChecked emits toggled when the state changes, so a caller outside
// the handlers has to raise it first, or JournalBox runs while the fields are half filled.
void TBalanceMonthFields::Show(const TTrialBalanceMonths &m)
{
    m_month1->setText(m.from);
    m_month2->setText(m.to);
    m_opening->setChecked(m.opening);
    m_closing->setChecked(m.closing);
    m_date1->SetAsDate(m.start);
    m_date2->SetAsDate(m.end);
    RememberDates(m.start, m.end);
}

TTrialBalanceMonths TBalanceMonthFields::Over(const QString &from, const QString &to, const QDate &start,
                                              const QDate &end, int year)
{
    TTrialBalanceMonths m;
    m.from = from;
    m.to = to;
    m.start = start.isValid() ? start : YearStart(year);
    m.end = end.isValid() ? end : YearEnd(year);
    // The rule runs from the first month and then from the second, the same order as in ShowSaved.
    ApplyMonthRule(m, true);
    ApplyMonthRule(m, false);
    return m;
}

// Busy covers the filling and must be down again before the rule runs, since MonthLeft returns at
// once while it is set.
void TBalanceMonthFields::ShowSaved(bool opening, bool closing, const QString &from, const QString &to)
{
    Busy = true;
    m_opening->setChecked(opening);
    m_closing->setChecked(closing);
    m_month1->setText(from);
    m_month2->setText(to);
    Busy = false;
    MonthLeft(true);
    MonthLeft(false);
}

void TBalanceMonthFields::MonthLeft(bool first)
{
    if (Busy) return;
    Busy = true;
    TTrialBalanceMonths m = Read();
    ApplyMonthRule(m, first);
    Show(m);
    Busy = false;
}

void TBalanceMonthFields::DateLeft()
{
    if (Busy) return;
    const QDate start = m_dateValue(m_date1), end = m_dateValue(m_date2);
    // editingFinished also comes when nothing was changed; an empty date or the pair already seen
    // leaves the months as they are.
    if (!start.isValid() || !end.isValid() || (start == m_lastStart && end == m_lastEnd)) return;
    Busy = true;
    TTrialBalanceMonths m{m_month1->text(), m_month2->text(), m_opening->isChecked(), m_closing->isChecked(), start, end};
    m_datesLeft(m);
    m_month1->setText(m.from);
    m_month2->setText(m.to);
    m_opening->setChecked(m.opening);
    m_closing->setChecked(m.closing);
    // Dates the callback writes into the record are not shown; the ones the user entered are
    // remembered.
    RememberDates(start, end);
    Busy = false;
}

// The toggled signal comes after the box has changed, so Read already sees the new state.
void TBalanceMonthFields::JournalBox(bool opening, bool ticked)
{
    if (Busy) return;
    Busy = true;
    TTrialBalanceMonths m = Read();
    ToggleJournalBox(m, opening, ticked);
    Show(m);
    Busy = false;
}

QString CostBearerText(const QString &code)
{
    TDGear *gear = appContext().dgear;
    if (!gear || !gear->isOpen() || code.trimmed().isEmpty()) return QString();
    return gear->database()
        .scalar(QStringLiteral("SELECT SZOVEG FROM main.Koltsegviselok WHERE KTSGVISELO=?"), {code.trimmed()})
        .toString();
}

void TBalanceMonthFields::RememberDates(const QDate &start, const QDate &end)
{
    m_lastStart = start;
    m_lastEnd = end;
}

} // namespace reports
