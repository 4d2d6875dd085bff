#include "platform/scriptedinteraction.h"
#include "shell/ui/guiapplication.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <stdexcept>

namespace {
class Thrower : public QObject {
public:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User) throw std::runtime_error("boom");
        return QObject::event(e);
    }
};
} // namespace

class TestGuiApplication : public QObject {
    Q_OBJECT
private slots:
    void handlerGetsReceiverAndLoopGoesOn()
    {
        auto *app = static_cast<GuiApplication *>(QCoreApplication::instance());
        QObject *seenReceiver = nullptr;
        QString seenText;
        app->setExceptionHandler([&](QObject *receiver, std::exception_ptr error) {
            seenReceiver = receiver;
            seenText = GuiApplication::exceptionText(error);
        });
        Thrower thrower;
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        QCoreApplication::processEvents();
        QCOMPARE(seenReceiver, &thrower);
        QCOMPARE(seenText, QString("boom"));

        // A handler that throws itself does not take the program down either.
        app->setExceptionHandler([](QObject *, std::exception_ptr) { throw 1; });
        QTest::ignoreMessage(QtWarningMsg, "The exception handler failed");
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        QCoreApplication::processEvents();
        app->setExceptionHandler(nullptr);
    }

    void defaultShowsErrorBox()
    {
        mv::ScriptedInteraction seam;
        Thrower thrower;
        QEvent e(QEvent::User);
        QCoreApplication::sendEvent(&thrower, &e);
        QCOMPARE(seam.messages.size(), 1);
        QCOMPARE(seam.messages[0].text, QString("boom"));
        QCOMPARE(seam.messages[0].icon, mv::MsgIcon::Error);
    }

    // Qt's own dialogs speak Hungarian once the program has loaded Qt's translations: the file
    // dialog's labels are no longer the English ones and a dialog's Cancel button reads "Mégse".
    void qtDialogsInHungarian()
    {
        auto *app = static_cast<GuiApplication *>(QCoreApplication::instance());
        QDialogButtonBox before(QDialogButtonBox::Cancel);
        QCOMPARE(before.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));
        QVERIFY2(app->loadQtTranslations(), "Qt's Hungarian translations (qt6-translations-l10n) are not installed");
        QDialogButtonBox after(QDialogButtonBox::Cancel);
        QCOMPARE(after.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Mégse"));
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        const auto *lookIn = dialog.findChild<QLabel *>(QStringLiteral("lookInLabel"));
        const auto *fileName = dialog.findChild<QLabel *>(QStringLiteral("fileNameLabel"));
        QVERIFY(lookIn && fileName);
        QVERIFY2(!lookIn->text().isEmpty() && lookIn->text() != QStringLiteral("Look in:"), qPrintable(lookIn->text()));
        QVERIFY2(!fileName->text().isEmpty() && fileName->text() != QStringLiteral("File &name:"), qPrintable(fileName->text()));
    }
};

int main(int argc, char **argv)
{
    GuiApplication app(argc, argv);
    TestGuiApplication test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_guiapplication.moc"
