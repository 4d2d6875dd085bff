#include "periodend/eulistingparams.h"

#include "platform/inifile.h"
#include "shell/settings.h"

namespace periodend {

namespace {

const QDate EuStart(2004, 5, 1);
// Where the settings file keeps the submission folder.
const QString FolderSection = QStringLiteral("Feladas");
const QString FolderKey = QStringLiteral("AbevMappa");

} // namespace

std::pair<QDate, QDate> EuListingDefaultPeriod(const QDate &today)
{
    int year = std::max(today.year(), 2004);
    int month = today.year() < 2004 ? 1 : today.month();
    if (year == 2004) month = std::max(month, 5);
    switch (month) {
    case 1: return {QDate(year - 1, 10, 1), QDate(year - 1, 12, 31)};
    case 11:
    case 12: return {QDate(year, 10, 1), QDate(year, 12, 31)};
    case 2:
    case 3:
    case 4: return {QDate(year, 1, 1), QDate(year, 3, 31)};
    case 5:
    case 6:
    case 7: return {QDate(year, year == 2004 ? 5 : 4, 1), QDate(year, 6, 30)};
    default: return {QDate(year, 7, 1), QDate(year, 9, 30)};
    }
}

bool EuVatRules(const QDate &from, int vatFrequency, bool hasEuTaxNumber)
{
    switch (vatFrequency) {
    case 1: return from >= (hasEuTaxNumber ? EuStart : QDate(2004, 4, 1));
    case 2: return from >= QDate(2004, 1, 1);
    default: return from >= EuStart;
    }
}

reports::TFilterCheck CheckEuListingPeriod(const QDate &from, const QDate &to)
{
    const QString field = QStringLiteral("DatumTol");
    if (!from.isValid() || !to.isValid() || from.year() != to.year())
        return {QStringLiteral("Nem egyezik a két évszám!"), field};
    if (from < EuStart || to < EuStart) return {QStringLiteral("A megadott időszakról nem készíthet kimutatást!"), field};
    if (to < from) return {QStringLiteral("Az időszakot nem jól adta meg!"), field};
    return {};
}

QString EuSubmissionFolder()
{
    const IniFile ini(SettingsFilePath());
    return ini.readString(FolderSection, FolderKey).trimmed();
}

bool SetEuSubmissionFolder(const QString &folder)
{
    IniFile ini(SettingsFilePath());
    if (ini.readString(FolderSection, FolderKey).trimmed() == folder.trimmed()) return true;
    ini.writeString(FolderSection, FolderKey, folder.trimmed());
    return ini.saveChangedKeys();
}

TAFAListaParameter EuListingParameters(const TEuListingChoices &c, int vatFrequency, bool hasEuTaxNumber)
{
    TAFAListaParameter p;
    p.EV = c.From.year();
    p.EU2004 = EuVatRules(c.From, vatFrequency, hasEuTaxNumber);
    p.ISZAKTIP = c.DateKind;
    p.ISZAK_TOL = c.From;
    p.ISZAK_IG = c.To;
    p.BENYUJTDAT = QDate::currentDate();
    p.SZGY_TOL = c.From;
    p.SZGY_IG = c.To;
    p.BEVTIP = c.ReturnType;
    p.SORREND = c.Order;
    p.ATADASUTVONAL = c.Transfer ? c.Folder.trimmed() : QString();
    p.ATADAS = c.Transfer;
    p.MEGJEGYZ = c.Remarks;
    return p;
}

} // namespace periodend
