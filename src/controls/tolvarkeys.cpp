#include "controls/tolvarkeys.h"

QChar TolvarDefaultKeyFilter(QChar key)
{
    const char16_t c = key.unicode();
    if (c == 8 || c == 27 || c == u'.' || (c >= u'0' && c <= u'9')) return key;
    return QChar();
}

TolvarClickAction TolvarFirstClick(TTolvarKeyMaskedEditOperationalModes modes, bool textSelected,
                                   bool *firstClickDone)
{
    // A click that ends a drag selection is not the first click.
    if (textSelected || *firstClickDone) return TolvarClickAction::None;
    *firstClickDone = true;
    if (modes & tkmeomSelectAllMouseFocus) return TolvarClickAction::SelectAll;
    if (modes & tkmeomJumpEndMouseFocus) return TolvarClickAction::JumpEnd;
    return TolvarClickAction::None;
}
