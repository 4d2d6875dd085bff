#include "reports/listlauncher.h"

#include "reports/listkinds.h"
#include "reports/listrun.h"
#include "data/cegadatok.h"
#include "data/dgear.h"
#include "printing/documentprinter.h"
#include "printing/previewform.h"
#include "shell/appcontext.h"
#include "shell/conversions.h"
#include "shell/messages.h"
#include "shell/programfiles.h"

namespace reports {

QString SavedListIndexFile(int kind)
{
    static const char *const files[ListKindCount] = {
        nullptr, "LMSzamlatukor.ini", "LMGazdEsemenyek.ini", "LMKoltsegviselok.ini", "LMPartner.ini", "LMDevizak.ini",
        "LMVegyesek.ini", "LMBankok.ini", "LMKonyvKarton.ini", "LMNaploLista.ini", "LMPenztar.ini", "LMPenztarjelentes.ini",
        "LMBizonylatok.ini", "LMFokonyviKivonat.ini", "LMVSZAnalitika.ini", nullptr, "LMMunkaszamAnalitika.ini",
        "LMNyomtatvany.ini", nullptr, "LMAlvallalkozoAnalitika.ini", "LMAFATipusok.ini", "LMInverzAFATipusok.ini",
        "LMBevallas0460.ini", "LMBevallas0461.ini"};
    return kind >= 0 && kind < ListKindCount && files[kind] ? QString::fromLatin1(files[kind]) : QString();
}

bool ListCompanyOpen()
{
    TDGear *gear = appContext().dgear;
    if (gear && gear->isOpen()) return true;
    ShowError(QStringLiteral("Nincs megnyitott cég."), QStringLiteral("Listák"));
    return false;
}

void RunList(int kind, QWidget *parent)
{
    if (!ListCompanyOpen()) return;
    TListaData data;
    PrepareListData(data, kind, CompanyData());
    const int year = CurrentYear();
    data.Szamlatukor.EV = year;
    data.BizonylatLista.EV = year;
    data.BankLista.EV = year;
    data.EgyeztetBizonylat.EV = year;
    data.EgyeztetBizonylat.OSSZESITES = true;
    data.AFATipus.EV = year;
    RunPreparedList(data, parent);
}

void RunPreparedList(TListaData &data, QWidget *parent)
{
    PrintPreparedList(data, true, parent);
}

void PrintPreparedList(TListaData &data, bool toPreview, QWidget *parent)
{
    if (!ListCompanyOpen()) return;
    TDGear *gear = appContext().dgear;
    const int kind = data.ListKind;
    TListRun run(data, gear->database());
    const TListRunOutcome outcome = run.Run();
    if (outcome == TListRunOutcome::Cancelled) return;
    if (outcome == TListRunOutcome::Failed) {
        ShowError(run.ErrorText, QStringLiteral("Listák"));
        return;
    }
    if (!toPreview) {
        PrintDocument(run.Printer.Document);
        return;
    }
    const QString index = SavedListIndexFile(kind);
    TPreviewForm preview(parent);
    if (preview.PrepareDocument(&run.Printer.Document,
                                index.isEmpty() ? QString() : gear->CompanyPath() + progfiles::SavedListsFolder + index))
        preview.exec();
}

} // namespace reports
