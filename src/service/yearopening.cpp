/*
 * Settles which exchange file is imported, what becomes of it afterwards, and how the opening
 * vouchers are removed again. The path FindNativeExchangeFile returns is meant for
 * RunNativeImportFile, which lets the file leave its place only after a complete run.
 * DeleteOpeningVouchers stands apart from both: it passes its checks in order and returns at the
 * first that fails, the result's flags showing how far it came.
 */
#include "service/yearopening.h"

#include "data/companyquery.h"
#include "data/ledger.h"
#include "data/writeoperation.h"
#include "platform/interaction.h"
#include "platform/userfile.h"
#include "shell/appcontext.h"
#include "service/importrun.h"
#include "shell/messages.h"
#include "shell/rights.h"
#include "shell/settings.h"

#include <QFileInfo>

namespace service {

bool YearOpeningTakeOver(TYearOpeningStep step) { return step == TYearOpeningStep::PredecessorTakeOver; }

QString FindNativeExchangeFile()
{
    const QString path = ExchangeFilePath(TImportSource::NativeXml, SetupData());
    // Whatever stands at the file's name is read: a link, a pipe or a folder there is refused by
    // name by the run, not passed over for the file chooser.
    if (mv::entryKind(path) != mv::EntryKind::Missing) return path;
    mv::FileRequest request;
    request.kind = mv::FileRequest::Open;
    request.caption = QStringLiteral("-=[  Válassza ki az átvenni kívánt adatállományt!  ]=-");
    request.directory = ImportFolder(TImportSource::NativeXml, SetupData());
    request.filter = QStringLiteral("XML állományok (*.xml);;Szöveges állományok (*.txt);;Minden állomány (*)");
    for (;;) {
        const QString picked = mv::interaction().chooseFile(request);
        if (picked.isEmpty() || mv::entryKind(picked) != mv::EntryKind::Missing) return picked;
        ShowMessageNo(9006, u'(' + picked + u')');
    }
}

TNativeImportRun RunNativeImportFile(const QString &path, bool takeOver, TImportLog &log, QString *archivedTo,
                                     std::function<bool()> stop)
{
    // Emptied before the run, so a path left from an earlier call cannot pass for this run's
    // archive.
    if (archivedTo) archivedTo->clear();
    const TNativeImportRun run = ImportNativeXmlFile(path, log, {.takeOver = takeOver, .stop = std::move(stop)});
    if (run.complete()) {
        QString why;
        const QString moved = ArchiveExchangeFile(path, &why, &run.file);
        // A failed move only adds its reason to the log; the run returned to the caller still
        // counts as complete.
        if (moved.isEmpty()) log.AddLogLine(why);
        if (archivedTo) *archivedTo = moved;
    } else if (!run.empty && !run.stopped && (run.read || run.taxNumberRefused || run.cut)) {
        log.AddLogLine(QStringLiteral("Az adatcsere-állomány a helyén maradt, mert nem minden tétele került át."));
    }
    return run;
}

TOpeningDeletion DeleteOpeningVouchers()
{
    TOpeningDeletion result;
    if (RefuseCompanyChange(TDataChange::DeleteOpening)) return result;
    if (ShowMessageNo(8201) != 6) return result;
    result.confirmed = true;
    mvdata::CompanyDatabase *db = OpenCompanyDatabase();
    if (!db) return result;
    int deleted = 0;
    // The count goes into the result only after success, so a failed deletion reports confirmed,
    // not deleted, and 0.
    if (!DeleteAutomaticVouchers(TDataChange::DeleteOpening, NativeImportAutomata, &deleted)) return result;
    result.deleted = true;
    result.count = deleted;
    ShowMessageNo(8202);
    return result;
}

} // namespace service
