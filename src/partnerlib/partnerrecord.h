#pragma once
// The partner record handed across the partner library's boundary: 576 bytes, packed, its
// strings length-prefixed (one length byte, then the characters in the Windows Central
// European code page, padded with zeros to the field's width). The fields are those of the
// partner register without ADOAZON and OSTERMELOI, so everything from EUADOSZAM on lies earlier
// than in the register's own layout; the record is filled field by field, never copied.
#include "data/records/masterrecords.h"

#include <cstddef>

namespace partnerlink {

inline constexpr std::size_t RecordSize = 576;

// Fills all 576 bytes of `out` from `rec` (texts longer than a field are cut).
void PackPartner(const TPartnerRecord &rec, unsigned char *out);
// The fields the list starts from: PARTNER, TELEPHELY and NEV.
TPartnerRecord UnpackPartnerKey(const unsigned char *in);

// One field of the layout, for tests and the packing itself.
struct FieldLayout {
    const char *name;
    std::size_t offset;
    std::size_t width;   // bytes, the length byte included for strings
    bool isString;
};
const FieldLayout *Layout(std::size_t *count);

} // namespace partnerlink
