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

#include <QPointer>
#include <QWidget>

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
    run.ApplySetup(SetupData());
    TListRunOutcome outcome;
    {
        // The window the list was asked from takes no input while its run goes on (the
        // progress window stands on its own): a key there must not close it mid-run.
        const QPointer<QWidget> owner = parent ? parent->window() : nullptr;
        const bool wasEnabled = owner && owner->isEnabled();
        if (wasEnabled) owner->setEnabled(false);
        struct Reenable {
            const QPointer<QWidget> &owner;
            bool was;
            ~Reenable()
            {
                if (was && owner) owner->setEnabled(true);
            }
        } reenable{owner, wasEnabled};
        outcome = run.Run();
    }
    if (outcome == TListRunOutcome::Cancelled) return;
    if (outcome == TListRunOutcome::Failed) {
        if (run.ErrorMessageNo != 0) ShowMessageNo(run.ErrorMessageNo, run.ErrorText);
        else ShowError(run.ErrorText, QStringLiteral("Listák"));
        return;
    }
    if (const QString unfilled = UnfilledVariablesText(run); !unfilled.isEmpty()) ShowMessageNo(7031, unfilled);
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
