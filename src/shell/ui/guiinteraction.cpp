#include "shell/ui/guiinteraction.h"

#include "shell/ui/inputqueryform.h"
#include "shell/ui/printerchoicedialog.h"
#include "shell/ui/usermessagebox.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QUrl>

namespace mv {

namespace {

// Hands the keyboard back to the window a dialog stood over once the dialog has closed: the
// window system may otherwise activate another window of the program (the main window) and
// leave a form that is still open behind it, out of reach of its keys.
class GiveFocusBack {
public:
    explicit GiveFocusBack(QWidget *owner) : m_window(owner ? owner->window() : nullptr) {}
    ~GiveFocusBack()
    {
        if (m_window && m_window->isVisible()) m_window->activateWindow();
    }
    GiveFocusBack(const GiveFocusBack &) = delete;
    GiveFocusBack &operator=(const GiveFocusBack &) = delete;

private:
    QPointer<QWidget> m_window;
};

} // namespace

GuiInteraction::GuiInteraction()
{
    m_previous = setInteraction(this);
    m_previousWindows = setProgressViewFactory(&m_windows);
}

GuiInteraction::~GuiInteraction()
{
    setProgressViewFactory(m_previousWindows);
    setInteraction(m_previous);
}

QWidget *GuiInteraction::dialogParent()
{
    if (QWidget *w = QApplication::activeModalWidget()) return w;
    return QApplication::activeWindow();
}

int GuiInteraction::showMessage(const MessageRequest &request)
{
    QWidget *owner = dialogParent();
    GiveFocusBack back(owner);
    TUserMessageBox box(request, owner, m_pageDownAnswersYes);
    return box.exec();
}

bool GuiInteraction::runInput(const InputRequest &request, bool integerMode, QString *value)
{
    QWidget *owner = dialogParent();
    GiveFocusBack back(owner);
    TInputQueryForm form(request.caption, request.prompt, request.value, integerMode, owner);
    if (request.maxLength > 0) form.StringView->setMaxLength(request.maxLength);
    if (request.password) form.StringView->setEchoMode(QLineEdit::Password);
    if (form.exec() != QDialog::Accepted) return false;
    *value = form.value();
    return true;
}

bool GuiInteraction::inputText(const InputRequest &request, QString *value)
{
    return runInput(request, false, value);
}

bool GuiInteraction::inputInteger(const InputRequest &request, QString *value)
{
    return runInput(request, true, value);
}

QString GuiInteraction::chooseFile(const FileRequest &request)
{
    QString start = request.directory;
    if (!request.fileName.isEmpty())
        start = start.isEmpty() ? request.fileName : QDir(start).filePath(request.fileName);
    switch (request.kind) {
    case FileRequest::Open:
        return QFileDialog::getOpenFileName(dialogParent(), request.caption, start, request.filter);
    case FileRequest::Save:
        return QFileDialog::getSaveFileName(dialogParent(), request.caption, start, request.filter);
    case FileRequest::Folder:
        return QFileDialog::getExistingDirectory(dialogParent(), request.caption, request.directory);
    }
    return {};
}

int GuiInteraction::choosePrinter(const QStringList &printers, int current)
{
    if (printers.isEmpty()) return -1;
    PrinterChoiceDialog dialog(printers, current, dialogParent());
    if (dialog.exec() != QDialog::Accepted) return -1;
    return dialog.chosen();
}

bool GuiInteraction::openDocument(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void GuiInteraction::beep() { QApplication::beep(); }

} // namespace mv
