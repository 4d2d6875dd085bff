#include "periodend/vatreturnslauncher.h"

#include "periodend/vatreturns.h"
#include "periodend/vatsettlementform.h"
#include "reports/listengine.h"
#include "reports/listkinds.h"
#include "reports/listlauncher.h"
#include "reports/vatlistrun.h"
#include "data/cegadatok.h"
#include "data/dgear.h"
#include "data/writeoperation.h"
#include "printing/previewform.h"
#include "shell/appcontext.h"
#include "shell/messages.h"
#include "shell/programfiles.h"

namespace periodend {

namespace {

const QString Caption = QStringLiteral("ÁFA lista");

// The run with the settlement dialog; false (after saying why) when it failed or was stopped.
bool runWithSettlement(reports::TVatListRun &run, const TListaData &data, QWidget *parent)
{
    run.Settle = [&data, parent](reports::TVatSettlementAmounts &amounts, const reports::TVatListState &state) {
        return ShowVatSettlement(amounts, data.AFALista.SZGYUJT, state.UnpaidVat, state.CarriedIn, parent);
    };
    run.WarnUnplaced = [](const QString &warning) {
        return AskYesNo(warning + QStringLiteral("\n\nFolytatja a lista készítését?"), AskDefaultNo, Caption) == 6;
    };
    const reports::TListRunOutcome outcome = run.Run();
    if (outcome == reports::TListRunOutcome::Failed) ShowError(run.ErrorText, Caption);
    return outcome == reports::TListRunOutcome::Printed || outcome == reports::TListRunOutcome::NoRows;
}

void preview(reports::TVatListRun &run, QWidget *parent)
{
    TDGear *gear = DGear();
    TPreviewForm form(parent);
    const QString index = gear->CompanyPath() + progfiles::SavedListsFolder + QStringLiteral("LMAFALista.ini");
    if (form.PrepareDocument(&run.Printer.Document, index)) form.exec();
}

} // namespace

void RunVatList(TListaData &data, QWidget *parent)
{
    if (!reports::ListCompanyOpen()) return;
    TDGear *gear = DGear();
    const TAFAListaParameter &p = data.AFALista;
    // A final list of a period that has one replaces it only when the user says so (No is the
    // default); nothing is run otherwise.
    bool replaceFinal = false;
    std::optional<TKeszAFAListaRecord> replacing;
    // A final list is asked for first, so nobody answers the questions and the settlement in vain.
    if (p.BEVTIP == 1 && RefuseCompanyChange(gear->database(), TDataChange::FinishVatReturn)) return;
    // A return filed out of the order of its periods takes a claim another return takes too, or
    // carries one forward that no later return takes: asked, No the default.
    if (p.BEVTIP == 1) {
        if (const QString question = VatReturnChainQuestion(gear->database(), p);
            !question.isEmpty() && AskYesNo(question, AskDefaultNo, Caption) != 6)
            return;
    }
    if (p.BEVTIP == 1) {
        if (const auto final = FinalVatListOfPeriod(gear->database(), p.ISZAK_TOL, p.ISZAK_IG)) {
            if (ShowMessageNo(7042, FinalVatListText(*final)) != 6) return;
            replaceFinal = true;
            replacing = final;
        }
    }
    reports::TVatListRun run(data, gear->database());
    run.ApplySetup(SetupData());
    if (!runWithSettlement(run, data, parent) || run.Rows.isEmpty()) {
        if (!run.Rows.isEmpty() || run.Pages == 0) return;
        preview(run, parent);   // the page that says there is nothing to list
        return;
    }
    QString error;
    TSubmissionResult written;
    std::optional<TKeszAFAListaRecord> standing;
    TVatListFinish finish = FinishVatListWithSubmission(p, run, gear->database(), CompanyData(), replaceFinal, &error,
                                                        &written, QString(), replacing, &standing);
    // Another desk finished the period (or replaced the list asked about) since the question:
    // nothing was written, and the user is asked again about the list that stands now.
    while (finish == TVatListFinish::FinalExists && standing) {
        // The list asked about changed meanwhile: what changed is said with the question.
        const QString detail = error.isEmpty() ? FinalVatListText(*standing) : FinalVatListText(*standing) + u' ' + error;
        if (ShowMessageNo(7042, detail) != 6) return;
        replaceFinal = true;
        replacing = standing;
        finish = FinishVatListWithSubmission(p, run, gear->database(), CompanyData(), replaceFinal, &error, &written,
                                             QString(), replacing, &standing);
    }
    switch (finish) {
    case TVatListFinish::Registered:
        if (SubmissionAsked(p) && !written.Written) ShowError(written.Error, Caption);
        preview(run, parent);
        break;
    case TVatListFinish::PrintedOnly: preview(run, parent); break;
    case TVatListFinish::NotConfirmed:
    case TVatListFinish::NotAllowed:
    case TVatListFinish::FinalExists: break;
    case TVatListFinish::VoucherInEdit: ShowMessageNo(9001, error); break;
    case TVatListFinish::SubmissionRefused:
    case TVatListFinish::Failed: ShowError(error, Caption); break;
    }
}

void PrintSavedVatList(const TKeszAFAListaRecord &row, QWidget *parent)
{
    if (!reports::ListCompanyOpen()) return;
    TDGear *gear = DGear();
    TListaData data;
    reports::PrepareListData(data, reports::KindVatList, CompanyData());
    data.AFALista = ParametersOfFinishedList(row);
    reports::TVatListRun run(data, gear->database());
    run.ApplySetup(SetupData());
    QString error;
    QStringList notices;
    switch (PrepareFiledReprint(gear->database(), row, run, &error, &notices)) {
    case TFiledReprint::Ready: break;
    case TFiledReprint::Changed: ShowMessageNo(9005, error); return;
    case TFiledReprint::Failed: ShowError(error, QStringLiteral("Hiba")); return;
    }
    if (!notices.isEmpty()) ShowInfo(notices.join(QStringLiteral("\n\n")), Caption);
    if (!runWithSettlement(run, data, parent)) return;
    if (!run.Rows.isEmpty() && run.State.SettlementAccepted) preview(run, parent);
}

} // namespace periodend
