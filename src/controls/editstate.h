#pragma once
// The state of a one-line edit as the key handlers see it: the text, the caret (start of the
// selection) and the length of the selection. Key handlers take a state and give the new one,
// so they can be driven without any widget.
#include <QString>

struct EditState {
    QString text;
    int selStart = 0;    // caret, counted from 0
    int selLength = 0;   // 0: no selection

    bool operator==(const EditState &) const = default;
};
