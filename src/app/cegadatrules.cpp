/*
 * Works on a record or code handed in and keeps no state; the record tests trim each text, so
 * blanks count as empty.
 */
#include "app/cegadatrules.h"

#include "data/cegadatok.h"

namespace cegadat {

StoreCheck CheckBeforeStore(const TCegAdatRecord &rec)
{
    // The first failure wins: with both name and tax number blank, only 8002 is returned.
    if (rec.Nev.trimmed().isEmpty()) return {8002, CegAdatField::Name, 0};
    if (rec.AdoSzam.trimmed().isEmpty()) return {8003, CegAdatField::TaxNumber, 0};
    if (rec.PartnerJel.trimmed().isEmpty()) return {8004, CegAdatField::PartnerMark, 3};
    return {};
}

bool PostalCopyWorthAsking(const TCegAdatRecord &rec)
{
    // One filled postal field is enough to suppress the offer.
    const bool postalEmpty = rec.PostaNev.trimmed().isEmpty() && rec.PostaIrsz.trimmed().isEmpty()
                             && rec.PostaVaros.trimmed().isEmpty() && rec.PostaCim.trimmed().isEmpty();
    const bool seatGiven = !rec.Nev.trimmed().isEmpty() || !rec.Irsz.trimmed().isEmpty()
                           || !rec.Varos.trimmed().isEmpty() || !rec.Cim.trimmed().isEmpty();
    return postalEmpty && seatGiven;
}

void CopySeatToPostal(TCegAdatRecord &rec)
{
    rec.PostaNev = rec.Nev;
    rec.PostaIrsz = rec.Irsz;
    rec.PostaVaros = rec.Varos;
    rec.PostaCim = rec.Cim;
}

QString CityOfPostalCode(const QString &code)
{
    // "1052" gives the city; "2040" and the three-character "105" give an empty string.
    return code.size() == 4 && code.startsWith(u'1') ? QStringLiteral("Budapest") : QString();
}

} // namespace cegadat
