#pragma once
// The digit-filtering edit's rules without widgets: which typed characters pass by default and
// which operational modes the control knows.
#include <QChar>
#include <QFlags>

enum TTolvarKeyMaskedEditOperationalMode {
    tkmeomSelectAllMouseFocus = 1 << 0,        // the first click after entry selects the whole text
    tkmeomJumpEndMouseFocus = 1 << 1,          // the first click after entry puts the caret at the end
    tkmeomEmptyWithDelete = 1 << 2,            // Delete empties the text
    tkmeomEmptyWithBackSpace = 1 << 3,         // Backspace empties the text
    tkmeomNavigateWithUpDownArrowKeys = 1 << 4 // Up and Down move to the previous and next control
};
Q_DECLARE_FLAGS(TTolvarKeyMaskedEditOperationalModes, TTolvarKeyMaskedEditOperationalMode)
Q_DECLARE_OPERATORS_FOR_FLAGS(TTolvarKeyMaskedEditOperationalModes)

// The default filter: Backspace, Esc, the full stop and the digits pass; every other character
// becomes null (dropped).
QChar TolvarDefaultKeyFilter(QChar key);

// What the first left click after the control got the focus does, given whether text is
// selected and whether that click was already handled.
enum class TolvarClickAction { None, SelectAll, JumpEnd };
TolvarClickAction TolvarFirstClick(TTolvarKeyMaskedEditOperationalModes modes, bool textSelected,
                                   bool *firstClickDone);
