#include "platform/interaction.h"

namespace mv {
namespace {

class SilentInteraction final : public Interaction {
public:
    int showMessage(const MessageRequest &r) override
    {
        if (r.defaultResult != mrNone) return r.defaultResult;
        if (r.buttons & BtnOk) return mrOk;
        if (r.buttons & BtnNo) return mrNo;
        if (r.buttons & BtnCancel) return mrCancel;
        return mrOk;
    }
    bool inputText(const InputRequest &, QString *) override { return false; }
    QString chooseFile(const FileRequest &) override { return {}; }
    int choosePrinter(const QStringList &, int) override { return -1; }
    bool openDocument(const QString &) override { return false; }
};

SilentInteraction g_silent;
Interaction *g_current = nullptr;

} // namespace

Interaction &interaction() { return g_current ? *g_current : g_silent; }

Interaction *setInteraction(Interaction *impl)
{
    Interaction *old = g_current;
    g_current = impl;
    return old;
}

} // namespace mv
