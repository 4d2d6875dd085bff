#include "masterdata/naplologic.h"

#include "data/companyquery.h"
#include "data/storage/database.h"
#include "data/storage/table.h"
#include "shell/conversions.h"

using namespace mvdata;

namespace naplo {

reg::TFieldCheck CheckJournalRecord(const TNaploRecord &rec)
{
    if (rec.NAPLOJEL.trimmed().isEmpty()) return {1204, int(JournalField::Code), {}};
    if (rec.NAPLONEV.trimmed().isEmpty()) return {1205, int(JournalField::Name), {}};
    if (rec.SORSZ_AUTO && rec.SORSZ_JEL.trimmed().isEmpty()) return {1206, int(JournalField::Prefix), {}};
    if (rec.SORSZ_AUTO && rec.SORSZAM == 0) return {1207, int(JournalField::Number), {}};
    return {};
}

bool JournalExists(CompanyDatabase &db, int year, const QString &code)
{
    const QVariant found = db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE EV=? AND NAPLOJEL=? LIMIT 1")
                                         .arg(CompanyTableSql(QStringLiteral("Naplok"))),
                                     {year, code});
    return found.isValid() && !found.isNull();
}

bool JournalHasVouchers(CompanyDatabase &db, int year, const QString &code)
{
    const QVariant found = db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE EV=? AND NAPLOJEL=? LIMIT 1")
                                         .arg(CompanyTableSql(QStringLiteral("BizonylatFej"))),
                                     {year, code});
    return found.isValid() && !found.isNull();
}

bool NumberingTestPasses(CompanyDatabase &db, const TNaploRecord &rec)
{
    if (!rec.SORSZ_AUTO) return true;
    // The last voucher in key order: the highest number compared as text.
    const QVariant last = db.scalar(QStringLiteral("SELECT BIZONYSZAM FROM %1 WHERE EV=? AND NAPLOJEL=? "
                                                   "ORDER BY BIZONYSZAM DESC LIMIT 1")
                                        .arg(CompanyTableSql(QStringLiteral("BizonylatFej"))),
                                    {rec.EV, rec.NAPLOJEL});
    if (!last.isValid() || last.isNull()) return true;
    const int used = TextToInteger(last.toString().mid(rec.SORSZ_JEL.size()));
    return used < rec.SORSZAM;
}

KindPage PageOfKind(int kind)
{
    switch (kind) {
    case 0: case 1: return PageCustomerSupplier;
    case 2: return PageBank;
    case 3: return PageCash;
    case 5: case 6: return PageOpening;
    case 7: return PageClosing;
    default: return PageGeneral;   // 4, 8 and anything unknown
    }
}

bool FirstChoiceOfKind(int kind)
{
    return kind != 1 && kind != 6 && kind != 8;
}

int KindOfPage(KindPage page, bool firstChoice)
{
    switch (page) {
    case PageCustomerSupplier: return firstChoice ? 0 : 1;
    case PageBank: return 2;
    case PageCash: return 3;
    case PageOpening: return firstChoice ? 5 : 6;
    case PageClosing: return 7;
    default: return firstChoice ? 4 : 8;
    }
}

QString PageCaption(KindPage page)
{
    switch (page) {
    case PageCustomerSupplier: return QStringLiteral("Vevő / Szállító napló");
    case PageBank: return QStringLiteral("Bank napló");
    case PageCash: return QStringLiteral("Pénztár napló");
    case PageOpening: return QStringLiteral("Nyitó napló");
    case PageClosing: return QStringLiteral(" Záró napló ");
    default: return QStringLiteral("Vegyes napló");
    }
}

bool KindEditsTemplates(int kind)
{
    return kind >= 0 && kind <= 3;
}

QString CurrencyOfKind(int kind, const QString &bankCurrency, const QString &cashCurrency)
{
    if (kind == 2) return bankCurrency.trimmed().left(3);
    if (kind == 3) return cashCurrency.trimmed().left(3);
    return QStringLiteral("HUF");
}

bool PositionJournal(Table &journals, int year, const QString &code)
{
    if (year != 0 && !code.isEmpty()) {
        if (journals.locate(QStringLiteral("EV;NAPLOJEL"), {year, code})) return true;
        if (journals.locate(QStringLiteral("EV"), {year})) return true;
        if (journals.locate(QStringLiteral("NAPLOJEL"), {code})) return true;
        journals.last();
    }
    return journals.hasCurrentRow();
}

} // namespace naplo
