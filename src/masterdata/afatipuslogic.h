#pragma once
// The VAT types' rules, without widgets: the store checks of the VAT-type dialog, the list's
// year and EU-regime filter, its fast find, and the text lookup of a type.
//
// Type codes from 500 up belong to the VAT rules in force since the EU accession (the EU
// regime); the list and the pickers in EU regime show only those.
#include "data/records/masterrecords.h"
#include "data/storage/filter.h"
#include "masterdata/registerlogic.h"

#include <QString>

namespace mvdata { class CompanyDatabase; }

namespace afatipus {

// The first code of the EU regime.
constexpr int FirstEuCode = 500;
// The fast-find buffer's length.
constexpr int MaxCodeDigits = 3;

// Which dialog field a failed check points at.
enum class VatTypeField { Code, Name };

// The store checks of the dialog, in their order: a code above 0 (1801), a name (1802); the
// field is a VatTypeField.
reg::TFieldCheck CheckVatTypeRecord(const TAFATipusRecord &rec);
// A VAT-return row code as stored: trimmed, cut to two, a single character gets "0" in front.
QString ReturnRowCode(const QString &text);
// The record as stored: name trimmed and cut to 40, the return rows in their two-digit form.
void NormalizeVatTypeRecord(TAFATipusRecord &rec);

bool VatTypeExists(mvdata::CompanyDatabase &db, int year, int code);

// The year the list starts with: the given one, or today's year when it is below 1980.
int ListYear(int given);
// The list's rows: the year's types, in EU regime only those from 500 up.
mvdata::Filter ListFilter(int year, bool euRegime);

// The code the fast-find buffer stands for: its first three digits as a number.
int FastFindCode(const QString &buffer);

} // namespace afatipus

// SZOVEG of the open company's VAT type (year, code); empty when there is none.
QString GetVatTypeText(int Year, int Code);
