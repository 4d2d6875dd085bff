/*
 * Turns each box or prompt call into a request, hands it to interaction() and translates the
 * answer into the caller's result code or value. Catalogue messages get both their request and
 * their result mapping from MessageCatalogue, while the free-text boxes share showPlain. Nothing
 * is kept between calls.
 */
#include "shell/messages.h"

#include "platform/interaction.h"
#include "shell/conversions.h"
#include "shell/integerinput.h"
#include "shell/messagecatalogue.h"

using namespace mv;

int ShowMessageNo(int Number, const QString &Detail)
{
    const MessageRequest request = MessageCatalogue::request(Number, Detail);
    const int answer = interaction().showMessage(request);
    // The button set is needed again here because the same OK answer counts as yes in an
    // information message but as no in an error message.
    return MessageCatalogue::resultOf(MessageCatalogue::boxSet(Number), answer);
}

namespace {

int showPlain(const QString &text, const QString &caption, MsgIcon icon, unsigned buttons,
              int defaultResult)
{
    MessageRequest r;
    r.caption = caption;
    r.text = text;
    r.icon = icon;
    r.buttons = buttons;
    r.defaultResult = defaultResult;
    return interaction().showMessage(r);
}

} // namespace

void ShowInfo(const QString &Text, const QString &Caption)
{
    showPlain(Text, Caption, MsgIcon::Information, BtnOk, mrOk);
}

void ShowWarning(const QString &Text, const QString &Caption)
{
    showPlain(Text, Caption, MsgIcon::Warning, BtnOk, mrOk);
}

void ShowError(const QString &Text, const QString &Caption)
{
    showPlain(Text, Caption, MsgIcon::Error, BtnOk, mrOk);
}

int AskYesNo(const QString &Text, int Flags, const QString &Caption)
{
    const int answer = showPlain(Text, Caption, MsgIcon::Question, BtnYes | BtnNo,
                                 (Flags & AskDefaultNo) ? mrNo : mrYes);
    // Any answer but mrYes counts as No, even when Yes was the default button.
    return answer == mrYes ? mrYes : mrNo;
}

int AskYesNoCancel(const QString &Text, int Flags, const QString &Caption)
{
    // Cancel is tested first, so with both flags set (0x300) it wins over No.
    const int defaultResult = (Flags & AskDefaultCancel) ? mrCancel
                            : (Flags & AskDefaultNo)     ? mrNo
                                                         : mrYes;
    const int answer = showPlain(Text, Caption, MsgIcon::Question, BtnYes | BtnNo | BtnCancel,
                                 defaultResult);
    // An answer that is neither Yes nor No becomes Cancel.
    return (answer == mrYes || answer == mrNo) ? answer : mrCancel;
}

bool ShowInputQuery(QString &Value, const QString &Caption, const QString &Prompt)
{
    InputRequest r;
    r.caption = Caption;
    r.prompt = Prompt;
    r.value = Value;
    QString typed;
    if (!interaction().inputText(r, &typed)) return false;
    // Input of blanks alone is still accepted: Value becomes empty and the result is true.
    Value = typed.trimmed();
    return true;
}

bool ShowInputInteger(int &Value, const QString &Caption, const QString &Prompt)
{
    InputRequest r;
    r.caption = Caption;
    r.prompt = Prompt;
    r.value = QString::number(Value);
    QString typed;
    // The cast gives null when the current interaction has no IntegerInput side; the plain text
    // prompt then stands in, so TextToInteger may receive more than digits and "-".
    auto *integerInput = dynamic_cast<IntegerInput *>(&interaction());
    const bool ok = integerInput ? integerInput->inputInteger(r, &typed)
                                 : interaction().inputText(r, &typed);
    if (!ok) return false;
    Value = TextToInteger(typed);
    return true;
}
