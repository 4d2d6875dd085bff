/*
 * Catches whatever a receiver throws during event delivery, so that no exception unwinds through
 * Qt's event loop, and passes it to m_handler or, when none is set, shows it in a message box.
 */
#include "shell/guiapplication.h"
#include "platform/interaction.h"

#include <QDebug>

GuiApplication::GuiApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool GuiApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        std::exception_ptr error = std::current_exception();
        // A handler that throws, or an exception raised while one is being shown, must not
        // recurse through the message loop.
        if (m_handling) {
            qWarning("Exception while handling an exception; ignored");
            return false;
        }
        // Set before the handler runs, because a modal message delivers its events through
        // notify() again; a second exception from there is then only logged.
        m_handling = true;
        try {
            if (m_handler) m_handler(error);
            else showException(error);
        } catch (...) {
            qWarning("The exception handler failed");
        }
        // Reached after a failing handler too, since the catch above swallows its exception; left
        // set, the flag would silence later errors.
        m_handling = false;
        return false;
    }
}

void GuiApplication::showException(std::exception_ptr error)
{
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        text = QString::fromLocal8Bit(e.what());
    } catch (...) {
        text = QStringLiteral("Ismeretlen hiba történt.");
    }
    mv::MessageRequest request;
    request.caption = QStringLiteral("Hiba");
    request.text = text;
    request.icon = mv::MsgIcon::Error;
    mv::interaction().showMessage(request);
}
