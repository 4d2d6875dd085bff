/*
 * Converts partner records to and from the 576-byte packed form, driven by one table of names,
 * offsets and widths. A single walk over the record's members, fields(), calls a visitor with each
 * name and value; Packer writes them out, while KeyReader takes in just the three key fields. Both
 * visitors look up the position by name, so the names in the walk and in the table have to agree.
 */
#include "partnerlib/partnerrecord.h"

#include "platform/codepage.h"

#include <cstring>

namespace partnerlink {

namespace {

// Fields follow each other without gaps: each offset is the previous offset plus its width, up to
// KAPCSOLAT at 545 + 31 = 576.
constexpr FieldLayout Fields[] = {
    {"PARTNER", 0, 16, true},      {"TELEPHELY", 16, 1, false},  {"NEV", 17, 31, true},
    {"HOSSZUNEV", 48, 121, true},  {"ORSZAGKOD", 169, 4, true},  {"SZEKIRSZ", 173, 8, true},
    {"SZEKVAROS", 181, 31, true},  {"SZEKCIM", 212, 41, true},   {"TELEPIRSZ", 253, 8, true},
    {"TELEPVAROS", 261, 31, true}, {"TELEPCIM", 292, 41, true},  {"ADOSZAM", 333, 12, true},
    {"EUADOSZAM", 345, 18, true},  {"BANKSZLA", 363, 25, true},  {"FIZETESMOD", 388, 1, false},
    {"FIZETESIDO", 389, 1, false}, {"DEVIZANEM", 390, 4, true},  {"JELLEG", 394, 1, false},
    {"TELEFON1", 395, 21, true},   {"TELEFON2", 416, 21, true},  {"EMAIL", 437, 36, true},
    {"WEB", 473, 41, true},        {"UGYVEZETO", 514, 31, true}, {"KAPCSOLAT", 545, 31, true},
};
static_assert(sizeof(Fields) / sizeof(Fields[0]) == 24);

// The record's fields by name, for reading and writing.
template <class V> void fields(TPartnerRecord &r, V &v)
{
    v("PARTNER", r.PARTNER);       v("TELEPHELY", r.TELEPHELY);   v("NEV", r.NEV);
    v("HOSSZUNEV", r.HOSSZUNEV);   v("ORSZAGKOD", r.ORSZAGKOD);   v("SZEKIRSZ", r.SZEKIRSZ);
    v("SZEKVAROS", r.SZEKVAROS);   v("SZEKCIM", r.SZEKCIM);       v("TELEPIRSZ", r.TELEPIRSZ);
    v("TELEPVAROS", r.TELEPVAROS); v("TELEPCIM", r.TELEPCIM);     v("ADOSZAM", r.ADOSZAM);
    v("EUADOSZAM", r.EUADOSZAM);   v("BANKSZLA", r.BANKSZLA);     v("FIZETESMOD", r.FIZETESMOD);
    v("FIZETESIDO", r.FIZETESIDO); v("DEVIZANEM", r.DEVIZANEM);   v("JELLEG", r.JELLEG);
    v("TELEFON1", r.TELEFON1);     v("TELEFON2", r.TELEFON2);     v("EMAIL", r.EMAIL);
    v("WEB", r.WEB);               v("UGYVEZETO", r.UGYVEZETO);   v("KAPCSOLAT", r.KAPCSOLAT);
}

// Names must match the table exactly, since one without an entry gets the first, PARTNER.
const FieldLayout &field(const char *name)
{
    for (const FieldLayout &f : Fields)
        if (std::strcmp(f.name, name) == 0) return f;
    return Fields[0];
}

struct Packer {
    unsigned char *out;
    void operator()(const char *name, const QString &text)
    {
        const FieldLayout &f = field(name);
        QByteArray bytes = mv::encodeText(text, mv::TextCodec::Windows1250);
        // Cut after encoding, because the width counts bytes, the length byte among them: a
        // 40-byte NEV keeps 30, filling 18 to 47, just short of HOSSZUNEV at 48.
        bytes.truncate(qsizetype(f.width - 1));
        out[f.offset] = static_cast<unsigned char>(bytes.size());
        std::memcpy(out + f.offset + 1, bytes.constData(), std::size_t(bytes.size()));
    }
    void operator()(const char *name, uint8_t value) { out[field(name).offset] = value; }
};

struct KeyReader {
    const unsigned char *in;
    void operator()(const char *name, QString &text)
    {
        if (std::strcmp(name, "PARTNER") != 0 && std::strcmp(name, "NEV") != 0) return;
        const FieldLayout &f = field(name);
        // The length byte comes from the caller, so it is capped to the field: 200 in PARTNER
        // reads as 15.
        const std::size_t length = qMin<std::size_t>(in[f.offset], f.width - 1);
        text = mv::decodeText(QByteArray(reinterpret_cast<const char *>(in + f.offset + 1), qsizetype(length)),
                              mv::TextCodec::Windows1250);
    }
    void operator()(const char *name, uint8_t &value)
    {
        if (std::strcmp(name, "TELEPHELY") == 0) value = in[field(name).offset];
    }
};

} // namespace

void PackPartner(const TPartnerRecord &rec, unsigned char *out)
{
    // Packer writes no padding itself; the zeros after shorter texts come from here.
    std::memset(out, 0, RecordSize);
    // fields() needs a modifiable record because KeyReader assigns through it.
    TPartnerRecord copy = rec;
    Packer p{out};
    fields(copy, p);
}

TPartnerRecord UnpackPartnerKey(const unsigned char *in)
{
    // Members outside the key stay as the constructor leaves them.
    TPartnerRecord r;
    KeyReader k{in};
    fields(r, k);
    return r;
}

const FieldLayout *Layout(std::size_t *count)
{
    // `count` may be null; the returned table is static and not to be freed.
    if (count) *count = sizeof(Fields) / sizeof(Fields[0]);
    return Fields;
}

} // namespace partnerlink
