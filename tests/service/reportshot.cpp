// The program a picture of the service's result window is taken of, as the user sees it: a
// main window, the service dialog opened from it on the check page with the first five checks
// ticked; F9 is the user's (a key sent to the screen). With "closed" the dialog is left a
// moment after the run, the report still open. The program stays until it is ended.
// Arguments: [closed]
#include "companyfixture.h"
#include "service/servicedialog.h"
#include "service/servicetextwindow.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool closed = argc > 1 && QByteArray(argv[1]) == "closed";
    CompanyFixture env;
    if (!env.ready() || !env.open()) return 1;
    QMainWindow main;
    main.setWindowTitle(QStringLiteral("Mirovan - Próba Kft."));
    main.setCentralWidget(new QLabel(QStringLiteral("Főablak"), &main));
    main.setGeometry(40, 40, 1100, 780);
    main.show();
    QTimer ticking;
    ticking.setInterval(50);
    QObject::connect(&ticking, &QTimer::timeout, [&ticking, closed] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *dlg = qobject_cast<TExclusiveServiceDlg *>(w);
            if (!dlg || !dlg->isVisible()) continue;
            if (dlg->property("ticked").isNull()) {
                dlg->setProperty("ticked", true);
                dlg->SelectAll(false);
                for (int i = 0; i < 5; ++i) dlg->jobList()->item(i)->setCheckState(Qt::Checked);
            }
            if (closed && dlg->lastResultWindow()) {
                ticking.stop();
                QTimer::singleShot(1000, dlg, [dlg] { dlg->reject(); });
            }
        }
    });
    ticking.start();
    OpenServiceModule(true, &main, 0);
    return app.exec();
}
