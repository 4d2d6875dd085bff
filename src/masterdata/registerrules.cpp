/*
 * Judges a record by its fields alone and answers with a message number and a field, or with a
 * default result when no test fails. The tests stop at the first failure, so a record with several
 * gaps reports them one at a time. Only KeyExists turns to a table.
 */
#include "masterdata/registerrules.h"

#include "data/storage/table.h"

namespace reg {

namespace {
TFieldCheck fail(int message, int field) { return TFieldCheck{message, field, QString()}; }
// Spaces alone count as empty.
bool blank(const QString &text) { return text.trimmed().isEmpty(); }
} // namespace

TFieldCheck CheckCountry(const TOrszagRecord &rec)
{
    if (blank(rec.ORSZAGKOD)) return fail(1001, KeyField);
    if (blank(rec.ORSZAG)) return fail(1002, TextField);
    return {};
}

TFieldCheck CheckPostalCode(const TIranyitoSzamRecord &rec)
{
    if (blank(rec.IRSZ)) return fail(1101, KeyField);
    if (blank(rec.HELYSEG)) return fail(1102, TextField);
    return {};
}

TFieldCheck CheckPaymentMethod(const TFizetesModRecord &rec)
{
    if (blank(rec.SZOVEG)) return fail(1601, TextField);
    return {};
}

TFieldCheck CheckPartnerType(const TPartnerJellegRecord &rec)
{
    if (rec.JELLEG == 0) return fail(1701, KeyField);
    return {};
}

TFieldCheck CheckNote(const TMegjegyzesRecord &rec)
{
    if (blank(rec.MEGJEGYZ[0])) return fail(1901, KeyField);
    return {};
}

TFieldCheck CheckCostBearer(const TKoltsegViseloRecord &rec)
{
    if (blank(rec.KTSGVISELO)) return fail(6004, KeyField);
    return {};
}

void MoveNoteLinesUp(TMegjegyzesRecord &rec)
{
    if (blank(rec.MEGJEGYZ[0]) && !blank(rec.MEGJEGYZ[1])) {
        // Copied before it is cleared: "" and "abc" become "abc" and "". A first line with text
        // leaves both untouched.
        rec.MEGJEGYZ[0] = rec.MEGJEGYZ[1];
        rec.MEGJEGYZ[1].clear();
    }
}

bool KeyExists(mvdata::Table &table, const QString &fields, const QVariantList &values)
{
    // A closed table answers false without a search, so false alone does not prove the key free.
    return table.isActive() && table.locate(fields, values);
}

QStringList PartnerTypeNoteKeys(const TPartnerJellegRecord &rec)
{
    return {QString::number(rec.JELLEG), rec.SZOVEG};
}

QStringList CostBearerNoteKeys(const TKoltsegViseloRecord &rec)
{
    return {rec.KTSGVISELO};
}

} // namespace reg
