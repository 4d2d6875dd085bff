/*
 * Stands in for the person at the program's dialogs, so that code which asks questions runs
 * unattended. Message, input, file and document requests are logged before their result is
 * settled, so even a cancelled one can be checked; a printer choice leaves no record.
 */
#include "platform/scriptedinteraction.h"

namespace mv {

ScriptedInteraction::ScriptedInteraction() { m_previous = setInteraction(this); }
// Nested instances must go in reverse order of creation, since each puts back the one it replaced.
ScriptedInteraction::~ScriptedInteraction() { setInteraction(m_previous); }

QList<int> ScriptedInteraction::messageNumbers() const
{
    QList<int> out;
    for (const auto &m : messages) out.append(m.number);
    return out;
}

void ScriptedInteraction::clear()
{
    // openDocumentResult is not reset: a false set earlier still holds afterwards.
    messageAnswers.clear(); inputAnswers.clear(); fileAnswers.clear(); printerAnswers.clear();
    messages.clear(); inputs.clear(); files.clear(); openedDocuments.clear(); beeps = 0;
}

int ScriptedInteraction::showMessage(const MessageRequest &r)
{
    messages.append(r);
    if (!messageAnswers.isEmpty()) return messageAnswers.dequeue();
    // Without a default, a box with BtnNo and BtnCancel but no BtnOk gives mrNo.
    if (r.defaultResult != mrNone) return r.defaultResult;
    if (r.buttons & BtnOk) return mrOk;
    if (r.buttons & BtnNo) return mrNo;
    if (r.buttons & BtnCancel) return mrCancel;
    return mrOk;
}

bool ScriptedInteraction::inputText(const InputRequest &r, QString *value)
{
    inputs.append(r);
    if (inputAnswers.isEmpty()) return false;
    auto a = inputAnswers.dequeue();
    // A queued nullopt is used up and leaves *value untouched.
    if (!a) return false;
    *value = *a;
    return true;
}

QString ScriptedInteraction::chooseFile(const FileRequest &r)
{
    files.append(r);
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

int ScriptedInteraction::choosePrinter(const QStringList &, int)
{
    return printerAnswers.isEmpty() ? -1 : printerAnswers.dequeue();
}

bool ScriptedInteraction::openDocument(const QString &path)
{
    openedDocuments.append(path);
    return openDocumentResult;
}

} // namespace mv
