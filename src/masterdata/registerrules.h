#pragma once
// The store checks and small rules of the six simple registers (countries, postal codes,
// payment methods, partner types, notes, cost bearers), without a window. Each check returns
// the first failing message and the field it points at (0 the key or first line, 1 the text).
#include "data/records/masterrecords.h"
#include "masterdata/registerlogic.h"

namespace mvdata { class Table; }

namespace reg {

// Field numbers the checks name.
enum TSimpleField { KeyField = 0, TextField = 1 };

// Empty code 1001, empty name 1002.
TFieldCheck CheckCountry(const TOrszagRecord &rec);
// Empty code 1101, empty place 1102.
TFieldCheck CheckPostalCode(const TIranyitoSzamRecord &rec);
// Empty text 1601 (code 0 is allowed).
TFieldCheck CheckPaymentMethod(const TFizetesModRecord &rec);
// Code 0: 1701 (an empty text is accepted).
TFieldCheck CheckPartnerType(const TPartnerJellegRecord &rec);
// A first line left empty: 1901 (after MoveNoteLinesUp).
TFieldCheck CheckNote(const TMegjegyzesRecord &rec);
// Empty code 6004.
TFieldCheck CheckCostBearer(const TKoltsegViseloRecord &rec);

// A note typed only into its second line becomes a one-line note.
void MoveNoteLinesUp(TMegjegyzesRecord &rec);

// Whether the register's table holds the key (an exact locate; the table then stands on it).
bool KeyExists(mvdata::Table &table, const QString &fields, const QVariantList &values);

// The keys of the change notes: partner types "code|text", cost bearers "code".
QStringList PartnerTypeNoteKeys(const TPartnerJellegRecord &rec);
QStringList CostBearerNoteKeys(const TKoltsegViseloRecord &rec);

} // namespace reg
