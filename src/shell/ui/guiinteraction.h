#pragma once
// The interaction seam as the program's user sees it: message boxes (TUserMessageBox), one-line
// prompts (TInputQueryForm), file choosers, a printer list, documents opened with the desktop's
// default application, and the system beep. Constructing it installs it as the seam and makes
// the progress and please-wait windows visible; destroying it restores what was there before.
// The program creates one at start, after the QApplication:
//     mv::GuiInteraction gui;
#include "platform/interaction.h"
#include "shell/integerinput.h"
#include "shell/ui/progresswindows.h"

class QWidget;

namespace mv {

class GuiInteraction final : public Interaction, public IntegerInput {
public:
    GuiInteraction();
    ~GuiInteraction() override;
    GuiInteraction(const GuiInteraction &) = delete;
    GuiInteraction &operator=(const GuiInteraction &) = delete;

    int showMessage(const MessageRequest &request) override;
    // PgDn answers Yes in the plain questions too (the catalogue's questions always take it).
    void setPageDownAnswersYes(bool on) { m_pageDownAnswersYes = on; }
    bool inputText(const InputRequest &request, QString *value) override;
    bool inputInteger(const InputRequest &request, QString *value) override;
    QString chooseFile(const FileRequest &request) override;
    int choosePrinter(const QStringList &printers, int current) override;
    bool openDocument(const QString &path) override;
    void beep() override;

private:
    bool runInput(const InputRequest &request, bool integerMode, QString *value);
    static QWidget *dialogParent();

    bool m_pageDownAnswersYes = false;
    ProgressWindowFactory m_windows;
    Interaction *m_previous = nullptr;
    ProgressViewFactory *m_previousWindows = nullptr;
};

} // namespace mv
