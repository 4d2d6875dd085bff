#include "periodend/vatreturnsparams.h"

#include "periodend/eulistingparams.h"
#include "shell/messagecatalogue.h"

namespace periodend {

std::pair<QDate, QDate> VatListDefaultPeriod(const QDate &today, int vatFrequency)
{
    switch (vatFrequency) {
    case 1: {
        const QDate quarter(today.year(), ((today.month() - 1) / 3) * 3 + 1, 1);
        const QDate from = quarter.addMonths(-3);
        return {from, quarter.addDays(-1)};
    }
    case 2: return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
    default: {
        const QDate month(today.year(), today.month(), 1);
        return {month.addMonths(-1), month.addDays(-1)};
    }
    }
}

reports::TFilterCheck CheckVatListPeriod(const QDate &from, const QDate &to, int vatFrequency, bool hasEuTaxNumber)
{
    const QString field = QStringLiteral("DatumTol");
    if (!from.isValid() || !to.isValid() || from.year() != to.year())
        return {QStringLiteral("Nem egyezik a két évszám!"), field};
    const QDate accession(2004, 5, 1);
    if (vatFrequency == 1 && hasEuTaxNumber && from < accession && to >= accession)
        return {QStringLiteral("Közösségi adószámmal rendelkezőknek, április hónapról külön bevallást kell készíteni!"), field};
    return {};
}

reports::TFilterCheck CheckFinalVatListJournal(int returnType, const QString &journal)
{
    if (returnType == 1 && !journal.trimmed().isEmpty())
        return {mv::MessageCatalogue::text(7043), QStringLiteral("NaploJel")};
    return {};
}

TAFAListaParameter VatListParameters(const TVatListChoices &c, int vatFrequency, bool hasEuTaxNumber)
{
    // What the VAT list shares with the EU listings, then its own choices.
    TEuListingChoices common;
    common.From = c.From;
    common.To = c.To;
    common.DateKind = c.DateKind;
    common.Order = c.Order;
    common.ReturnType = c.ReturnType;
    common.Transfer = c.Transfer;
    common.Folder = c.Folder;
    common.Remarks = c.Remarks;
    TAFAListaParameter p = EuListingParameters(common, vatFrequency, hasEuTaxNumber);
    p.BENYUJTDAT = c.Submitted;
    p.SZGYUJT = c.CollectUnpaid;
    if (c.UnpaidFrom.isValid()) p.SZGY_TOL = c.UnpaidFrom;
    p.BEV = c.ReturnKind;
    p.PARTNNEV = c.PartnerName;
    p.NAPLOJEL = c.Journal.trimmed();
    p.NAPLONEV = c.JournalName;
    return p;
}

} // namespace periodend
