#pragma once
// A message box with one OK button shown through the interaction seam, as a form's check shows
// what it found; the button pressed.
#include "platform/interaction.h"

inline int showOkMessage(const QString &caption, const QString &text, mv::MsgIcon icon)
{
    mv::MessageRequest r;
    r.caption = caption;
    r.text = text;
    r.buttons = mv::BtnOk;
    r.icon = icon;
    return mv::interaction().showMessage(r);
}
