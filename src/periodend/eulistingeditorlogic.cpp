#include "periodend/eulistingeditorlogic.h"

#include "shell/conversions.h"

namespace periodend {

QString EuThousandsText(Money thousands)
{
    return FormatAmount(QStringLiteral(" ezer"), false, thousands);
}

void TEuListingEditorLogic::Setup(int which, const QVector<TEuReturnRow> &rows)
{
    m_which = which;
    m_original = rows;
    m_rows = rows;
}

void TEuListingEditorLogic::Restore() { m_rows = m_original; }

bool TEuListingEditorLogic::SetThousands(int index, const QString &text)
{
    if (index < 0 || index >= m_rows.size()) return false;
    Money typed;
    if (!Money::parse(text.trimmed(), &typed)) return false;
    // A typed fraction of a thousand is taken to the nearest whole one, a half to the even.
    const Money whole = ThousandsHalfEven(typed * 1000);
    if (whole == m_rows[index].EZEROSSZEG) return false;
    m_rows[index].EZEROSSZEG = whole;
    return true;
}

qint64 TEuListingEditorLogic::Round() { return RoundEuThousands(m_rows); }

} // namespace periodend
