/*
 * Turns a saved-list index file into rows a chooser can show, and loads the chosen one into a
 * document. SavedListFamilies() is the fixed table that ties a title to its kind and index file.
 * ReadSavedListEntries() opens such an index and returns shown texts and section names as two
 * parallel lists; LoadSavedList() takes one of those section names back, together with the kind.
 * Nothing but the constant table is kept between calls, so the entries are as fresh as the last
 * read.
 */
#include "reports/savedlistloaderlogic.h"

#include "reports/listkinds.h"
#include "platform/inifile.h"
#include "printing/savedlists.h"

#include <QFileInfo>

namespace reports {

const QList<TSavedListFamily> &SavedListFamilies()
{
    static const QList<TSavedListFamily> families = {
        {QStringLiteral("Főkönyvi kivonat"), KindTrialBalance, QStringLiteral("LMFokonyviKivonat.ini")},
        {QStringLiteral("Napló lista"), KindJournal, QStringLiteral("LMNaploLista.ini")},
        {QStringLiteral("Könyvelési karton"), KindLedgerCard, QStringLiteral("LMKonyvKarton.ini")},
        {QStringLiteral("ÁFA lista"), KindVatList, QStringLiteral("LMAFALista.ini")},
        {QStringLiteral("0460 bevallás - Közösségi termékértékesítések"), KindEuSales, QStringLiteral("LMBevallas0460.ini")},
        {QStringLiteral("0461 bevallás - Közösségi termékbeszerzések"), KindEuPurchases, QStringLiteral("LMBevallas0461.ini")},
        {QStringLiteral("Vevő-szállító analitika"), KindPartnerAnalytics, QStringLiteral("LMVSZAnalitika.ini")},
        {QStringLiteral("Költségviselő analitika"), KindCostBearerAnalytics, QStringLiteral("LMMunkaszamAnalitika.ini")},
        {QStringLiteral("Alvállalkozó analitika"), KindSubcontractorAnalytics, QStringLiteral("LMAlvallalkozoAnalitika.ini")},
        {QStringLiteral("Banki bizonylatok"), KindBankVouchers, QStringLiteral("LMBankok.ini")},
        {QStringLiteral("Pénztár lista"), KindCashList, QStringLiteral("LMPenztar.ini")},
        {QStringLiteral("Pénztárjelentés"), KindCashReport, QStringLiteral("LMPenztarjelentes.ini")},
        {QStringLiteral("Bizonylatlista"), KindVoucherRegister, QStringLiteral("LMBizonylatok.ini")},
        {QStringLiteral("Könyvelési bizonylatok"), KindVouchers, QStringLiteral("LMVegyesek.ini")},
        {QStringLiteral("Partnerek"), KindPartners, QStringLiteral("LMPartner.ini")},
        {QStringLiteral("Számlatükör lista"), KindChartOfAccounts, QStringLiteral("LMSzamlatukor.ini")},
        {QStringLiteral("Gazdasági események"), KindEconomicEvents, QStringLiteral("LMGazdEsemenyek.ini")},
        {QStringLiteral("Költségviselők"), KindCostBearers, QStringLiteral("LMKoltsegviselok.ini")},
        {QStringLiteral("Devizák"), KindCurrencies, QStringLiteral("LMDevizak.ini")},
        {QStringLiteral("ÁFA típusok"), KindVatTypes, QStringLiteral("LMAFATipusok.ini")},
        {QStringLiteral("ÁFA sorok"), KindVatRows, QStringLiteral("LMInverzAFATipusok.ini")},
        {QStringLiteral("Mérleg / eredménykimutatás"), KindStatement, QStringLiteral("LMNyomtatvany.ini")},
        {QStringLiteral("Bolti átlag ÁFA"), KindShopAverageVat, QStringLiteral("LMBoltiAFALista.ini")},
    };
    return families;
}

QString LastListEntryText()
{
    return QStringLiteral("Utoljára lehívott és megjelenített lista");
}

TSavedListEntries ReadSavedListEntries(const QString &indexFile)
{
    // The default result has empty lists and lastListRow -1, and the early returns below hand it
    // back like that; `refusal` alone tells an index that was not read from one without lists.
    TSavedListEntries out;
    // A link in place of the lists' folder or of one on its way from the data root is not
    // followed: what it leads to is nobody's lists of this company.
    out.refusal = TSavedLists::FolderRefusal(indexFile);
    if (!out.refusal.isEmpty()) return out;
    out.refusal = TSavedLists::RefusedIndexText(indexFile);
    if (!out.refusal.isEmpty()) return out;
    IniFile ini;
    // Has to be set before load(), which is the call that reads the file.
    ini.setLinksRefused(true);
    // A missing file is no refusal: the caller gets empty lists and an empty `refusal`.
    if (!QFileInfo(indexFile).isFile()) return out;
    if (!ini.load(indexFile)) {
        out.refusal = ini.errorString();
        return out;
    }
    QStringList named;
    for (const QString &section : ini.sections()) {
        if (section.compare(QStringLiteral("BelsoParameter"), Qt::CaseInsensitive) == 0) continue;
        if (section == TSavedLists::LastListGroup) {
            // Noted here and added after the loop, so it leads wherever its section stands:
            // sections A, ##UTOLSO##, B give the groups ##UTOLSO##, A, B and lastListRow 0.
            out.lastListRow = 0;
            continue;
        }
        named << section;
    }
    if (out.lastListRow == 0) {
        out.texts << LastListEntryText();
        out.groups << TSavedLists::LastListGroup;
    }
    // Row i of `texts` is the label of row i of `groups`, so both must grow by the same entries in
    // the same order.
    out.texts << named;
    out.groups << named;
    return out;
}

bool LoadSavedList(const QString &indexFile, const QString &group, int kind, TDocumentPages &document, QString *error)
{
    // Set before the load so that a name kept in the list can replace it; the other way round the
    // short title would win.
    document.SetDocumentName(ListKindInfo(kind).ShortTitle);
    return TSavedLists::LoadList(indexFile, group, document, error);
}

} // namespace reports
