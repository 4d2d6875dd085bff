#include "shell/ui/guiapplication.h"
#include "platform/interaction.h"
#include "shell/ui/typeahead.h"

#include <QDebug>
#include <QFocusEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// A field whose window lost the keyboard to another window (a message box) while the focus stood
// in it. The window system gives the keyboard back a moment after the box has gone; a form that
// moved the focus to another field meanwhile (a refusal putting the focus where the fault is)
// moves it in a window that is not active, and the field it left is never told: it would keep
// its focus colour and count itself as still being edited. It is told once its window has the
// keyboard again and the focus arrives elsewhere, before that field hears it, as a field left
// by a focus change: what it does on leaving (its checks, its colour, its panel's row) runs as
// when the form had the keyboard all along.
struct SuspendedField {
    QPointer<QWidget> window;
    QPointer<QWidget> field;
};
std::vector<SuspendedField> g_suspended;

void focusChanging(QObject *receiver, QEvent *event)
{
    if (!receiver->isWidgetType()) return;
    auto *widget = static_cast<QWidget *>(receiver);
    const auto *focus = static_cast<QFocusEvent *>(event);
    std::erase_if(g_suspended, [](const SuspendedField &s) { return !s.window || !s.field; });
    const auto same = [widget](const SuspendedField &s) { return s.window == widget->window(); };
    if (event->type() == QEvent::FocusOut) {
        if (focus->reason() != Qt::ActiveWindowFocusReason || widget->isWindow()) return;
        std::erase_if(g_suspended, same);
        g_suspended.push_back({widget->window(), widget});
        return;
    }
    const auto found = std::find_if(g_suspended.begin(), g_suspended.end(), same);
    if (found == g_suspended.end()) return;
    const QPointer<QWidget> left = found->field;
    g_suspended.erase(found);
    if (!left || left == widget || left->hasFocus() || !left->isVisible()) return;
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(left, &out);
}

} // namespace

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
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) focusChanging(receiver, event);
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
