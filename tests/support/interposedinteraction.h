#pragma once
// A test's stand-in in front of the program's interaction: installed while it lives (the one it
// found is put back when it ends), it hands every request on to `inner`. A test overrides what
// it acts on, e.g. a question at which another desk writes or the user's level is lowered.
#include "platform/interaction.h"

class InterposedInteraction : public mv::Interaction {
public:
    explicit InterposedInteraction(mv::Interaction &inner) : m_inner(inner), m_previous(mv::setInteraction(this)) {}
    // In front of the interaction installed now.
    InterposedInteraction() : InterposedInteraction(mv::interaction()) {}
    ~InterposedInteraction() override { mv::setInteraction(m_previous); }
    InterposedInteraction(const InterposedInteraction &) = delete;
    InterposedInteraction &operator=(const InterposedInteraction &) = delete;

    int showMessage(const mv::MessageRequest &request) override { return m_inner.showMessage(request); }
    bool inputText(const mv::InputRequest &request, QString *value) override { return m_inner.inputText(request, value); }
    QString chooseFile(const mv::FileRequest &request) override { return m_inner.chooseFile(request); }
    int choosePrinter(const QStringList &printers, int current) override { return m_inner.choosePrinter(printers, current); }
    bool openDocument(const QString &path) override { return m_inner.openDocument(path); }

private:
    mv::Interaction &m_inner;
    mv::Interaction *m_previous;
};
