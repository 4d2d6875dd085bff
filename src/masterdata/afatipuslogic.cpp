/*
 * Holds the VAT-type rules that need no window: the checks, the stored form of a record, the
 * duplicate test and the list's filter. Checking and normalizing touch only the record passed in,
 * while VatTypeExists and GetVatTypeText query the company's table by year and code.
 */
#include "masterdata/afatipuslogic.h"

#include "data/companyquery.h"
#include "data/storage/database.h"
#include "shell/conversions.h"

#include <QDate>

using namespace mvdata;

namespace afatipus {

reg::TFieldCheck CheckVatTypeRecord(const TAFATipusRecord &rec)
{
    // An empty code field arrives here as 0 too.
    if (rec.AFATIPUS == 0) return {1801, int(VatTypeField::Code), {}};
    if (rec.SZOVEG.trimmed().isEmpty()) return {1802, int(VatTypeField::Name), {}};
    return {};
}

// "5" becomes "05" and "123" becomes "12"; an empty text stays empty, so an unused row is not
// turned into "0".
QString ReturnRowCode(const QString &text)
{
    const QString t = text.trimmed().left(2);
    return t.size() == 1 ? QStringLiteral("0") + t : t;
}

void NormalizeVatTypeRecord(TAFATipusRecord &rec)
{
    rec.SZOVEG = rec.SZOVEG.trimmed().left(40);
    for (QString &row : rec.BEVSOR)
        row = ReturnRowCode(row);
}

bool VatTypeExists(CompanyDatabase &db, int year, int code)
{
    const QVariant found = db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE EV=? AND AFATIPUS=? LIMIT 1")
                                         .arg(CompanyTableSql(QStringLiteral("AFATipusok"))),
                                     {year, code});
    return found.isValid() && !found.isNull();
}

int ListYear(int given)
{
    return given < 1980 ? QDate::currentDate().year() : given;
}

Filter ListFilter(int year, bool euRegime)
{
    Filter f = Filter::eq(QStringLiteral("EV"), year);
    if (euRegime) f &= Filter::where(QStringLiteral("AFATIPUS"), FilterOp::Ge, FirstEuCode);
    return f;
}

int FastFindCode(const QString &buffer)
{
    // Cut before converting: "1075" is read as 107.
    return TextToInteger(buffer.left(MaxCodeDigits));
}

} // namespace afatipus

QString GetVatTypeText(int Year, int Code)
{
    TAFATipusRecord rec;
    if (!ReadFirstRow<TAFATipusok>(QStringLiteral("AFATipusok"), QStringLiteral("EV=? AND AFATIPUS=?"), {Year, Code}, rec))
        return {};
    return rec.SZOVEG;
}
