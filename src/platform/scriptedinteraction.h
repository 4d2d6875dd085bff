#pragma once
// A scripted answerer for the interaction seam: it records every request and answers from
// queues the test fills. An empty queue gives the default answer (the box's default button,
// cancel for inputs and choosers). Installs itself on construction, restores on destruction.
#include "platform/interaction.h"
#include <QList>
#include <QQueue>
#include <optional>

namespace mv {

class ScriptedInteraction final : public Interaction {
public:
    ScriptedInteraction();
    ~ScriptedInteraction() override;

    // Answers queued in order of the requests of that kind.
    QQueue<int> messageAnswers;
    QQueue<std::optional<QString>> inputAnswers;   // nullopt = cancel
    QQueue<QString> fileAnswers;                   // empty = cancel
    QQueue<int> printerAnswers;
    bool openDocumentResult = true;

    // What was asked.
    QList<MessageRequest> messages;
    QList<InputRequest> inputs;
    QList<FileRequest> files;
    QStringList openedDocuments;
    int beeps = 0;

    // Numbers of the catalogue messages shown so far, in order.
    QList<int> messageNumbers() const;
    void clear();

    int showMessage(const MessageRequest &request) override;
    bool inputText(const InputRequest &request, QString *value) override;
    QString chooseFile(const FileRequest &request) override;
    int choosePrinter(const QStringList &printers, int current) override;
    bool openDocument(const QString &path) override;
    void beep() override { ++beeps; }

private:
    Interaction *m_previous = nullptr;
};

} // namespace mv
