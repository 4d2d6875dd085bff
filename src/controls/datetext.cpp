#include "controls/datetext.h"

#include <QRegularExpression>

namespace {
const QDate kEmptyDate(1980, 1, 1);
const QDate kLastDate(2199, 12, 31);

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The number in text[from, from+len), or -1 when it is not made of digits only.
int partNumber(const QString &text, int from, int len)
{
    if (text.size() < from + len) return -1;
    int v = 0;
    for (int i = from; i < from + len; ++i) {
        if (!isDigit(text[i])) return -1;
        v = v * 10 + (text[i].unicode() - u'0');
    }
    return v;
}
} // namespace

DateEditLogic::DateEditLogic()
    : m_value(QDate::currentDate()), m_min(kEmptyDate), m_max(kLastDate),
      m_defaultYear(QDate::currentDate().year())
{
}

bool DateEditLogic::clamp()
{
    if (m_value < m_min) { m_value = m_min; return true; }
    if (m_value > m_max) { m_value = m_max; return true; }
    return false;
}

bool DateEditLogic::SetAsDate(const QDate &value)
{
    m_value = value.isValid() ? value : kEmptyDate;
    return clamp();
}

bool DateEditLogic::SetMinDate(const QDate &value)
{
    m_min = value.isValid() ? value : kEmptyDate;
    return clamp();
}

bool DateEditLogic::SetMaxDate(const QDate &value)
{
    m_max = value.isValid() ? value : kLastDate;
    return clamp();
}

void DateEditLogic::SetDefaultYear(int year)
{
    if (year < 1980) m_defaultYear = QDate::currentDate().year();
    else if (year >= 2200) m_defaultYear = 2199;
    else m_defaultYear = year;
}

QString DateEditLogic::EmptyText() const
{
    return QStringLiteral("0000") + separator + QStringLiteral("00") + separator + QStringLiteral("00");
}

QString DateEditLogic::Text() const
{
    if (m_value <= kEmptyDate) return EmptyText();
    return QStringLiteral("%1%2%3%4%5")
        .arg(m_value.year(), 4, 10, QChar(u'0'))
        .arg(separator)
        .arg(m_value.month(), 2, 10, QChar(u'0'))
        .arg(separator)
        .arg(m_value.day(), 2, 10, QChar(u'0'));
}

int DateEditLogic::DefaultCaret() const
{
    switch (defaultPos) {
    case dpMonth: return 5;
    case dpDay: return 8;
    case dpYear: break;
    }
    return 0;
}

bool DateEditLogic::Enter(bool *changed)
{
    if (changed) *changed = false;
    m_run.clear();
    if (m_value != kEmptyDate) return false;
    if (changed) *changed = true;
    return SetAsDate(QDate(m_defaultYear, 1, 1));
}

bool DateEditLogic::Validate(const QString &text, int *pos, bool *clamped)
{
    if (clamped) *clamped = false;
    *pos = 0;
    const int year = partNumber(text, 0, 4);
    if (year < 1899 || year > 2199) return false;
    *pos = 5;
    const int month = partNumber(text, 5, 2);
    if (month < 1 || month > 12) return false;
    *pos = 8;
    const int day = partNumber(text, 8, 2);
    if (day < 1 || day > 31) return false;
    const QDate d(year, month, day);
    if (!d.isValid()) return false;
    const bool c = SetAsDate(d);
    if (clamped) *clamped = c;
    return true;
}

QString DateEditLogic::normalized(const QString &text) const
{
    // Always the full pattern: digits (or '0') at the ten positions, separators between.
    QString t = EmptyText();
    for (int i = 0; i < 10 && i < text.size(); ++i)
        if (IsEditablePos(i) && isDigit(text[i])) t[i] = text[i];
    return t;
}

void DateEditLogic::blankRange(QString &t, int from, int to) const
{
    for (int i = qMax(0, from); i < to && i < 10; ++i)
        if (IsEditablePos(i)) t[i] = u'0';
}

bool DateEditLogic::TypeChar(EditState &st, QChar c)
{
    if (!isDigit(c)) return false;
    const bool continues = !m_run.isEmpty() && st == m_afterRun;
    if (!continues) {
        m_run.clear();
        m_runFromMonth = st.selStart >= 4;   // after the year: on the month or the day
    }
    if (overwrite(st, c)) {
        m_run += c;
    } else if (continues && m_runFromMonth && m_run.size() < 8) {
        // Past the day's end: the run was a whole date typed from the year down.
        m_run += c;
        EditState fromYear{EmptyText(), 0, 1};
        for (QChar d : std::as_const(m_run)) overwrite(fromYear, d);
        st = fromYear;
    } else {
        m_run.clear();
        return false;
    }
    m_afterRun = st;
    return true;
}

bool DateEditLogic::overwrite(EditState &st, QChar c) const
{
    if (!isDigit(c)) return false;
    QString t = normalized(st.text);
    int p = qBound(0, st.selStart, 10);
    if (st.selLength > 0) blankRange(t, p, p + st.selLength);
    if (!IsEditablePos(p)) ++p;
    if (p >= 10) return false;
    t[p] = c;
    int next = p + 1;
    if (next == 4 || next == 7) ++next;
    st.text = t;
    st.selStart = qMin(next, 10);
    st.selLength = next < 10 ? 1 : 0;
    return true;
}

bool DateEditLogic::erase(EditState &st, bool backwards) const
{
    QString t = normalized(st.text);
    int p = qBound(0, st.selStart, 10);
    if (st.selLength > 0) {
        blankRange(t, p, p + st.selLength);
    } else if (backwards) {
        --p;
        if (p == 4 || p == 7) --p;
        if (p < 0) return false;
        t[p] = u'0';
    } else {
        const int q = IsEditablePos(p) ? p : p + 1;
        if (q >= 10) return false;
        t[q] = u'0';
    }
    st.text = t;
    st.selStart = p;
    // Backspace leaves the emptied position selected, as typing does with the next one.
    st.selLength = backwards && p < 10 ? 1 : 0;
    return true;
}

bool DateEditLogic::Backspace(EditState &st) const
{
    return erase(st, true);
}

bool DateEditLogic::Delete(EditState &st) const
{
    return erase(st, false);
}

bool DateEditLogic::Paste(EditState &st, const QString &text) const
{
    const QString s = text.trimmed();
    QString digits;
    static const QRegularExpression eight(QStringLiteral("^\\d{8}$"));
    static const QRegularExpression parts(QStringLiteral("^(\\d{4})\\D+(\\d{1,2})\\D+(\\d{1,2})\\D*$"));
    if (eight.match(s).hasMatch()) {
        digits = s;
    } else {
        const auto m = parts.match(s);
        if (!m.hasMatch()) return false;
        digits = m.captured(1) + m.captured(2).rightJustified(2, u'0') + m.captured(3).rightJustified(2, u'0');
    }
    st.text = digits.left(4) + separator + digits.mid(4, 2) + separator + digits.mid(6, 2);
    st.selStart = 10;
    st.selLength = 0;
    return true;
}
