#pragma once
// The numbered message catalogue: every user-facing message of the program by number, with
// its text, its button set and its icon. Widget-free: ShowMessageNo, the message box and the
// tests all read the one table here.
#include "platform/interaction.h"

#include <QList>
#include <QString>

namespace mv {

// The button set and icon a catalogue number is shown with.
enum class MessageBoxSet {
    YesNoQuestion, // "&Igen" / "&Nem", question icon
    OkInformation, // one "OK" that answers Yes, information icon
    YesNoError,    // "&Igen" / "&Nem", error icon
    OkError        // one "OK" that answers No, error icon (also every unknown number)
};

class MessageCatalogue {
public:
    static bool contains(int number);
    // The catalogue text; "Hibás hívási referencia! (<number>)" for a number not in it.
    // Line breaks inside a text are "\n".
    static QString text(int number);
    static MessageBoxSet boxSet(int number);
    // Every catalogue number, ascending.
    static QList<int> numbers();

    // Button captions of a set: the yes button ("&Igen", "OK" or none) and the cancel button
    // ("&Nem", "OK" or none). The cancel button is the one Enter and Esc press.
    static QString yesText(MessageBoxSet set);
    static QString cancelText(MessageBoxSet set);
    static MsgIcon icon(MessageBoxSet set);

    // The request ShowMessageNo hands to the interaction seam: caption with the program
    // version, the text with a non-blank detail on a line of its own, the buttons
    // (Yes/No or OK), the icon, and Enter's button as the default.
    static MessageRequest request(int number, const QString &detail);
    // ShowMessageNo's result for the seam's answer: 6 when the user said yes ("&Igen", or the
    // "OK" of an information message), 2 for everything else.
    static int resultOf(MessageBoxSet set, int answer);
};

// "v" followed by the first three parts of the build version and a dot: "v1.9.6.".
QString ProgramVersionText();
// The caption of every catalogue message: "Mirovan - Kettős könyvvitel v1.9.6.".
QString MessageCaption();

} // namespace mv
