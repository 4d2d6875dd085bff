#pragma once
// The launchers of the main menu that other parts of the program call as well. Each creates
// its form, runs it and frees it. Launchers of forms that live with their own dialogs are
// declared beside them: ShowCompanyList (firmfm.h), ShowEnvironmentSetup
// (environmentsetupdlg.h), ShowPrinterSetup (printersetupdlg.h), ShowExportOptions
// (exportoptions.h), ShowProgramInformation (programinfofm.h).
#include <QString>

class QWidget;

// The company data dialog on the open company's record; on OK the record is saved and the
// change noted. The open company's data is re-read in every case.
void EditCompanyData(QWidget *parent);

// Closes the company and starts the maintenance utility for an operation (1 data backup,
// 2 data restore, 3 update, 4 program backup, 5 program restore), then ends the program; the
// utility restarts it. Needs full rights. When the utility is missing or does not start,
// message 9701 and the company is opened again. `mainWindow` null: message 9010.
bool StartMaintenanceUtility(int operation, QWidget *mainWindow);

// The change-log viewer; afterwards the settings file records that this version's changes
// were seen.
void ShowChangeLog(QWidget *parent);
