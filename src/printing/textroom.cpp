#include "printing/textroom.h"

#include "printing/fontmap.h"
#include "printing/matrixprinter.h"

#include <QFont>
#include <QFontMetricsF>

#include <cmath>

double TTextRoom::Width(const QString &text, double points, bool bold) const
{
    if (!m_graphic)
        return text.size() * MatrixCharacterWidth(int(std::lround(points)), m_rules) * 10;
    // Measured at a large pixel size and scaled to the point size.
    QFont font(MappedFontFamily(QStringLiteral("Arial")));
    font.setPixelSize(200);
    font.setBold(bold);
    const QFontMetricsF metrics(font);
    return metrics.horizontalAdvance(text) * (points * 254.0 / 72.0) / 200.0;
}
