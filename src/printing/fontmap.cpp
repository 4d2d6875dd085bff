/*
 * Translates the font family named in a list template into the Liberation family to draw with.
 * Both public functions share one table lookup, so they agree on which names are known.
 */
#include "printing/fontmap.h"

namespace {

struct FontRow {
    const char *templateFamily;  // upper case
    const char *family;
};

// Installed by tools/deps.sh (fonts-liberation).
constexpr FontRow FontTable[] = {
    {"COURIER", "Liberation Mono"},
    {"COURIER NEW", "Liberation Mono"},
    {"LUCIDA CONSOLE", "Liberation Mono"},
    {"ARIAL", "Liberation Sans"},
    {"HELVETICA", "Liberation Sans"},
    {"MS SANS SERIF", "Liberation Sans"},
    {"TAHOMA", "Liberation Sans"},
    {"VERDANA", "Liberation Sans"},
    {"ARIAL NARROW", "Liberation Sans Narrow"},
    {"TIMES NEW ROMAN", "Liberation Serif"},
    {"TIMES", "Liberation Serif"},
    {"MS SERIF", "Liberation Serif"},
};

constexpr const char *FallbackFamily = "Liberation Sans";

// The table's names must stay in upper case, since only the searched name is converted. The whole
// name has to match: " Arial " finds ARIAL, while "Arial Black" finds nothing and gets the
// fallback.
const FontRow *findRow(const QString &templateFamily)
{
    const QString upper = templateFamily.trimmed().toUpper();
    for (const FontRow &row : FontTable)
        if (upper == QLatin1String(row.templateFamily))
            return &row;
    return nullptr;
}

} // namespace

QString MappedFontFamily(const QString &templateFamily)
{
    const FontRow *row = findRow(templateFamily);
    return QString::fromLatin1(row ? row->family : FallbackFamily);
}

bool IsMappedFontFamily(const QString &templateFamily)
{
    return findRow(templateFamily) != nullptr;
}
