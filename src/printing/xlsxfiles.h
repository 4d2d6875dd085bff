#pragma once
// The workbook library writes a workbook, and its own temporary files, by the names it is
// given, opening them when it pleases (the workbook only at its close). It is handed names
// here and nowhere else: its temporary files, and the workbook until its close, in a private
// folder of the program's (outside the data root, this user's alone), where nobody else can put
// a link or a pipe; at the close the workbook is written straight into the one save's work file
// beside the target, by a name that leads to that open file itself (or, where the system has no
// such names, into the private folder and brought into its place by mv::bringInFile).
#include <QByteArray>
#include <QString>

struct lxw_workbook;

// A new workbook to be written as `fileName` in `privateFolder`, its temporary files there too,
// rows written out as they come (constant memory). Null with `error` naming the folder when it
// is not a folder of this user's that only this user may enter, or when the library fails.
lxw_workbook *NewPrivateWorkbook(const QString &privateFolder, const QString &fileName, QString *error);

// Points a workbook at the file it is to be written into at its close (the library opens it
// only then): a name that leads to a file the program made and holds open
// (mv::SaveFile::lendDescriptor).
void AimWorkbookAt(lxw_workbook *book, const QByteArray &fileName);
// Points a workbook that is to be dropped at the null device, so that its close (the only way
// the library frees a workbook) makes no file.
void AimWorkbookAtNothing(lxw_workbook *book);
