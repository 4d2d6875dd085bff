#include "shell/ui/guiapplication.h"
#include "platform/interaction.h"
#include "shell/ui/typeahead.h"

#include <QDebug>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

GuiApplication::GuiApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool GuiApplication::loadQtTranslations()
{
    // "qt_hu" gathers the Hungarian catalogues of Qt's modules (qtbase_hu: dialogs, buttons).
    auto *translator = new QTranslator(this);
    if (!translator->load(QLocale(QLocale::Hungarian, QLocale::Hungary), QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    installTranslator(translator);
    return true;
}

bool GuiApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return mv::TypeAhead::notify(receiver, event, [&] { return QApplication::notify(receiver, event); });
    } catch (...) {
        std::exception_ptr error = std::current_exception();
        // A handler that throws, or an exception raised while one is being shown, must not
        // recurse through the message loop.
        if (m_handling) {
            qWarning("Exception while handling an exception; ignored");
            return false;
        }
        m_handling = true;
        try {
            if (m_handler) m_handler(receiver, error);
            else showException(receiver, error);
        } catch (...) {
            qWarning("The exception handler failed");
        }
        m_handling = false;
        return false;
    }
}

QString GuiApplication::exceptionText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Ismeretlen hiba");
    }
}

void GuiApplication::showException(QObject *receiver, std::exception_ptr error)
{
    Q_UNUSED(receiver);
    mv::MessageRequest request;
    request.caption = QCoreApplication::applicationName();
    request.text = exceptionText(error);
    request.icon = mv::MsgIcon::Error;
    mv::interaction().showMessage(request);
}
