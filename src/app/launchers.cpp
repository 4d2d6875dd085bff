#include "app/launchers.h"

#include "app/cegadatdlg.h"
#include "app/mainwindowlogic.h"
#include "app/valtozasokreader.h"
#include "data/cegadatok.h"
#include "data/dgear.h"
#include "data/writeoperation.h"
#include "shell/appcontext.h"
#include "shell/messages.h"
#include "shell/notifier.h"
#include "shell/programfiles.h"
#include "shell/rights.h"
#include "shell/settings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

void EditCompanyData(QWidget *parent)
{
    TDGear *gear = DGear();
    // The company data live in the company's folder: a company open read-only refuses the
    // change before the dialog reads them.
    if (!gear || !gear->isOpen() || RefuseReadOnlyCompany()) return;
    TCegAdatok data(DataRootPath() + gear->DataFolder());
    if (!data.Load(false)) ShowMessageNo(8001);
    TCegAdatDlg dlg(data.Rec, parent);
    // The save asks the change itself (the dialog asked it already, so nobody types in vain).
    if (dlg.exec() == QDialog::Accepted) {
        if (data.Save(TDataChange::CompanyData)) CastEventNote(QStringLiteral("CEGADAT EDIT <") + CurrentUserName() + u'>');
        else if (data.Refusal().refused()) ShowMessageNo(data.Refusal().message, data.Refusal().detail);
        else if (!data.ChangedMeanwhile().isEmpty()) ShowMessageNo(9005, u'(' + data.SaveError() + u')');
        else ShowMessageNo(9007, u'(' + (data.SaveError().isEmpty() ? data.filePath() : data.SaveError()) + u')');
    }
    gear->LoadCompanyData();
}

bool StartMaintenanceUtility(int operation, QWidget *mainWindow)
{
    if (!CheckUserRights(2)) return false;
    TDGear *gear = DGear();
    const bool hadCompany = gear && gear->isOpen();
    const QString folder = gear ? gear->DataFolder() : QString();
    if (gear) gear->CloseCompany();
    if (!mainWindow) {
        ShowMessageNo(9010, QStringLiteral("( ") + progfiles::MaintenanceProgram + QStringLiteral(" indítás )"));
    } else {
        const QString program = DataRootPath() + progfiles::MaintenanceProgram;
        if (QFileInfo(program).isFile()
            && QProcess::startDetached(program, mainwindow::MaintenanceUtilityArguments(operation), DataRootPath())) {
            // The utility restarts the program when it is done.
            QCoreApplication::quit();
            return true;
        }
        ShowMessageNo(9701, u'(' + progfiles::MaintenanceProgram + u')');
    }
    // The program goes on: the company it had open is open again.
    if (hadCompany) gear->OpenCompany(folder, true, false);
    return false;
}

void ShowChangeLog(QWidget *parent)
{
    TVersionInfoView::ForDataRoot(DataRootPath()).Execute(parent);
    mainwindow::MarkChangeLogSeen(SettingsFilePath());
}
