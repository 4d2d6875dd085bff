#pragma once
// How much room a text takes where a list prints it, for a list that shortens a text to the room
// its column leaves: on a graphic page in the font the page names (Arial, stood in for by its
// metric-compatible family) at its point size; on a matrix printer in the characters of the mode
// that size prints in, every one as wide as another.
#include "printing/pagedocument.h"

#include <QString>

class TTextRoom {
public:
    TTextRoom() = default;
    TTextRoom(bool Graphic, unsigned MatrixRules) : m_graphic(Graphic), m_rules(MatrixRules) {}

    // The width of `text` in tenths of a millimetre.
    double Width(const QString &text, double points, bool bold) const;

private:
    bool m_graphic = true;
    unsigned m_rules = DefaultMatrixRules;
};
