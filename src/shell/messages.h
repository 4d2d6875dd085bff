#pragma once
// Message boxes and one-line prompts of the program. Every box and prompt goes through the
// interaction seam (platform/interaction.h), so tests answer them with a ScriptedInteraction
// and the GUI shows them with its dialogs.
#include <QString>

// Shows catalogue message `Number` (shell/messagecatalogue.h) under the caption
// "Mirovan - Kettős könyvvitel v1.9.6." with that number's buttons and icon. A `Detail` that is
// not blank follows the text on a line of its own ("\n"), as given. A number outside the
// catalogue shows "Hibás hívási referencia! (<number>)" with one OK and the error icon.
// Returns 6 when the user answered yes ("&Igen", or the "OK" of an information message) and 2
// for every other answer; callers test for 6.
int ShowMessageNo(int Number, const QString &Detail = QString());

// Plain boxes with a free text and caption and one OK button.
void ShowInfo(const QString &Text, const QString &Caption);
void ShowWarning(const QString &Text, const QString &Caption);
void ShowError(const QString &Text, const QString &Caption);

// Flag of AskYesNo / AskYesNoCancel: "&Nem" is the default button instead of "&Igen".
constexpr int AskDefaultNo = 0x100;
// Flag of AskYesNoCancel: "Mégse" is the default button.
constexpr int AskDefaultCancel = 0x200;

// Question box with "&Igen" and "&Nem"; returns 6 for Yes, 7 for No.
int AskYesNo(const QString &Text, int Flags, const QString &Caption);
// Question box with "&Igen", "&Nem" and "Mégse"; returns 6 Yes, 7 No, 2 Cancel.
int AskYesNoCancel(const QString &Text, int Flags, const QString &Caption);

// Modal one-line text input titled Caption with Prompt above the edit, which starts with Value.
// On OK stores the trimmed text into Value and returns true; on cancel returns false and leaves
// Value alone.
bool ShowInputQuery(QString &Value, const QString &Caption, const QString &Prompt);
// The same for an integer: the edit starts with the decimal text of Value and accepts only
// digits and "-"; on OK Value becomes TextToInteger of the text.
bool ShowInputInteger(int &Value, const QString &Caption, const QString &Prompt);
