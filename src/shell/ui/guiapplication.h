#pragma once
// The application object of the GUI programs. An exception that escapes an event handler is
// caught here, where the message loop dispatches it, and handed to the installed handler; the
// program goes on running. Without a handler the exception's text is shown as an error. Keys
// typed ahead of the dialogs that come and go between fields are kept in order here too
// (shell/ui/typeahead.h).
#include <QApplication>

#include <exception>
#include <functional>

class GuiApplication : public QApplication {
public:
    // `receiver` is the object whose event handler threw (may be null).
    using ExceptionHandler = std::function<void(QObject *receiver, std::exception_ptr error)>;

    GuiApplication(int &argc, char **argv);

    // Installed before any window exists; the handler must not rely on one.
    void setExceptionHandler(ExceptionHandler handler) { m_handler = std::move(handler); }

    bool notify(QObject *receiver, QEvent *event) override;

    // The default handling: the exception's text in an error message box.
    static void showException(QObject *receiver, std::exception_ptr error);
    // The text of an exception (its what() for standard exceptions).
    static QString exceptionText(std::exception_ptr error);

    // Loads Qt's own Hungarian texts (file, print and colour dialogs, standard buttons) from
    // Qt's translations folder, so the dialogs Qt draws speak the program's language. False
    // when the translations are not installed (the dialogs then stay in English).
    bool loadQtTranslations();

private:
    ExceptionHandler m_handler;
    bool m_handling = false;
};
