#pragma once
// The font families that list templates name (Windows families) and the metric-compatible
// free families that stand in for them, so a list keeps its layout on any machine.
#include <QString>

// The family to draw with for `templateFamily` (any case, blanks trimmed). A family that is
// not in the table is drawn with the sans-serif stand-in.
QString MappedFontFamily(const QString &templateFamily);
// True when `templateFamily` is one of the table's families.
bool IsMappedFontFamily(const QString &templateFamily);
