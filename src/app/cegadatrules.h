#pragma once
// The company data dialog's rules: the checks before storing, the offer to copy the seat's
// address into the postal address, and the city a postal code stands for.
#include <QString>

struct TCegAdatRecord;

namespace cegadat {

// Which field a check points at.
enum class CegAdatField { None, Name, TaxNumber, PartnerMark };

// The first failing check of a record about to be stored: its message, the field to correct
// and the page that holds the field.
struct StoreCheck {
    int message = 0;   // 0: the record may be stored; else 8002, 8003 or 8004
    CegAdatField field = CegAdatField::None;
    int page = 0;
};
StoreCheck CheckBeforeStore(const TCegAdatRecord &rec);

// The postal address is empty while the seat has one of name, postal code, city or street.
bool PostalCopyWorthAsking(const TCegAdatRecord &rec);
// Name, postal code, city and street of the seat into the postal address.
void CopySeatToPostal(TCegAdatRecord &rec);

// "Budapest" for a postal code of four characters beginning with "1", else empty.
QString CityOfPostalCode(const QString &code);

} // namespace cegadat
