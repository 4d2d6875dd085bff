/*
 * Holds the rules behind the filter dialogs, free of any widget: range checks, starting values of
 * the voucher and reconciliation filters, and the conversion of parameter records to and from
 * saved groups. A check returns an empty TFilterCheck when it passes, otherwise a message with the
 * name of the field to blame. Saved values travel as text through the ini class, so each reader
 * must mirror its writer's keys and encodings: dates as day numbers, flags as 1 or 0. Readers also
 * bring bad stored values back into range before they reach a record.
 */
#include "reports/listfilterlogic.h"

#include "platform/dates.h"
#include "printing/reportparams.h"
#include "shell/appcontext.h"
#include "shell/programfiles.h"

namespace reports {

namespace {
// Day 0 of the saved dates; 1900-01-01 is therefore 2 and 2024-01-01 is 45292. Moving it would
// shift the dates in existing saved groups.
const QDate kDayZero(1899, 12, 30);
} // namespace

// A date not given is written as 0, which fromDayNumber turns back into an invalid QDate.
QString dayNumber(const QDate &d) { return QString::number(DateGiven(d) ? kDayZero.daysTo(d) : 0); }

// Inverse of dayNumber: "45292" gives 2024-01-01, while empty text, non-numbers, zero and
// negatives give an invalid date.
QDate fromDayNumber(const QString &text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok || n <= 0) return QDate();
    const QDate d = kDayZero.addDays(n);
    // DateGiven is asked before clamping, so that a date counting as not given stays empty and is
    // not pulled to a real one at the edge of the range.
    return DateGiven(d) ? mv::clampToRecordRange(d) : QDate();
}

// The whole trimmed text must be a number: "12a" or an empty value gives def, not 12 or 0.
int readInt(const TParametersINIClass &ini, const QString &key, int def)
{
    bool ok = false;
    const int v = ini.ReadValue(key, QString::number(def), QString::number(def)).trimmed().toInt(&ok);
    return ok ? v : def;
}

QString readText(const TParametersINIClass &ini, const QString &key, const QString &current)
{
    return ini.ReadValue(key, QString(), current);
}

QString flag(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }

// The limits are spelled out in the text while CheckYear compares with mv::MinYear and
// mv::MaxYear, so both have to change together.
QString YearRangeMessage() { return QStringLiteral("A megadott évnek [1980 és 2199] közé kell esnie!"); }
QString DateRangeMessage() { return QStringLiteral("A kezdő dátum nem lehet későbbi a záró dátumnál!"); }
QString AccountRangeMessage() { return QStringLiteral("A kezdő számlaszám nem lehet nagyobb a záró számlaszámnál!"); }
QString CodeRangeMessage() { return QStringLiteral("A kezdő érték nem lehet nagyobb a záró értéknél!"); }

TFilterCheck CheckYear(int year, const QString &field)
{
    if (year < mv::MinYear || year > mv::MaxYear) return {YearRangeMessage(), field};
    return {};
}

// A missing bound leaves that side open, and equal dates pass as a one-day range.
TFilterCheck CheckDateRange(const QDate &from, const QDate &to, const QString &field)
{
    if (DateGiven(from) && DateGiven(to) && from > to) return {DateRangeMessage(), field};
    return {};
}

// Negative bounds mean not given, but 0 takes part in the comparison, unlike in CheckNumberRange.
TFilterCheck CheckAccountRange(int from, int to, const QString &field)
{
    // Account bounds compare as text in the queries, so the check does too: 38 .. 3811 is a
    // range, 5 .. 41 is not.
    if (from >= 0 && to >= 0 && QString::number(from) > QString::number(to)) return {AccountRangeMessage(), field};
    return {};
}

// Compares by value, so 9 to 10 passes here though CheckTextRange refuses it; zero and below count
// as not given.
TFilterCheck CheckNumberRange(int from, int to, const QString &field)
{
    if (from > 0 && to > 0 && from > to) return {CodeRangeMessage(), field};
    return {};
}

// Compares character by character after trimming, so "009" to "010" passes; a blank bound leaves
// its side open.
TFilterCheck CheckTextRange(const QString &from, const QString &to, const QString &field)
{
    const QString a = from.trimmed(), b = to.trimmed();
    if (!a.isEmpty() && !b.isEmpty() && a > b) return {CodeRangeMessage(), field};
    return {};
}

// Returns -1 for empty, unreadable or negative text, which keeps a typed 0 distinct from no entry.
int NumberOrNone(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok && v >= 0 ? v : -1;
}

// Only 2004 lets the choice decide; 2003 gives 0 and 2005 gives 1 whatever was chosen.
int VatTypeEra(int year, int chosen)
{
    if (year == 2004) return chosen == 0 ? 0 : 1;
    return year > 2004 ? 1 : 0;
}

// Touches only the fields listed here; anything else in the record keeps its value.
void ResetVoucherFilter(TBizonylatSzuroFej &f, int year)
{
    f.EV = year;
    f.BDATUM1 = YearStart(year);
    f.BDATUM2 = YearEnd(year);
    f.SZAMLASZAM1 = f.SZAMLASZAM2 = -1;
    f.NAPLOJEL.clear();
    f.NAPLONEV.clear();
    f.BIZSZAM1.clear();
    f.BIZSZAM2.clear();
    f.EBIZSZAM1.clear();
    f.EBIZSZAM2.clear();
}

void ResetReconciliationParameters(TEgyeztetBizonylatParameter &p, int year)
{
    // Starts from a fresh record, so a member without a line below gets its default, unlike in
    // ResetVoucherFilter.
    p = TEgyeztetBizonylatParameter();
    p.EV = year;
    p.TDATUM1 = YearStart(year);
    p.TDATUM2 = YearEnd(year);
    p.RDATUM1 = p.RDATUM2 = p.MDATUM1 = p.MDATUM2 = QDate();
    p.KEZIBIZONYLAT = true;
    p.AUTOBIZONYLAT = false;
    p.STORNOK = 0;
    p.FUGGOK = 2;
    p.OSSZESITES = false;
    p.SORREND = 1;
}

// Joins the parts without adding separators; the word "Partner" ends the path with
// ParamPartner.ini.
QString ParameterFileName(const QString &word)
{
    return DataRootPath() + progfiles::ReportParametersFolder + QStringLiteral("Param") + word + QStringLiteral(".ini");
}

QDate ReadSavedDate(const TParametersINIClass &ini, const QString &key)
{
    return fromDayNumber(ini.ReadValue(key, QStringLiteral("0"), QStringLiteral("0")));
}

// Only "1" counts as ticked, so a stored "2" is off here, whereas the record readers below take
// any nonzero number as on.
bool ReadSavedFlag(const TParametersINIClass &ini, const QString &key, bool ticked)
{
    const QString def = flag(ticked);
    return ini.ReadValue(key, def, def).trimmed() == u"1";
}

QString TSavedGroupReader::text(const char *key) const { return readText(m_ini, QLatin1String(key), QString()); }
int TSavedGroupReader::number(const char *key, int def) const { return readInt(m_ini, QLatin1String(key), def); }
QDate TSavedGroupReader::date(const char *key) const { return ReadSavedDate(m_ini, QLatin1String(key)); }
bool TSavedGroupReader::on(const char *key, bool ticked) const { return ReadSavedFlag(m_ini, QLatin1String(key), ticked); }

void TSavedGroupWriter::text(const char *key, const QString &value) const { m_ini.WriteValue(QLatin1String(key), value); }
void TSavedGroupWriter::number(const char *key, qint64 value) const { text(key, QString::number(value)); }
// A negative value is stored as empty text, which does not parse, so number() returns its caller's
// default on reading.
void TSavedGroupWriter::optionalNumber(const char *key, int value) const
{
    text(key, value >= 0 ? QString::number(value) : QString());
}
void TSavedGroupWriter::date(const char *key, const QDate &value) const { text(key, dayNumber(value)); }
void TSavedGroupWriter::on(const char *key, bool value) const { text(key, flag(value)); }

void WritePartnerParameters(TParametersINIClass &ini, const TPartnerParameter &p)
{
    const TSavedGroupWriter saved(ini);
    saved.text("PARTNERKOD", p.PARTNERKOD);
    saved.text("NEV", p.NEV);
    saved.number("JELLEG", p.JELLEG);
    saved.text("JELLEGSZOVEG", p.JELLEGSZOVEG);
    saved.number("FIZIDO", p.FIZIDO);
    saved.number("FIZMOD", p.FIZMOD);
    saved.text("FIZMODSZOVEG", p.FIZMODSZOVEG);
    saved.on("TOBBTH", p.TOBBTH);
    // The record holds 0 or 1 but the file 1 or 2; ReadPartnerParameters maps them back, so the
    // two must change together.
    saved.number("SORREND", p.SORREND == 1 ? 2 : 1);
}

void ReadPartnerParameters(const TParametersINIClass &ini, TPartnerParameter &p)
{
    p.PARTNERKOD = readText(ini, QStringLiteral("PARTNERKOD"), p.PARTNERKOD);
    p.NEV = readText(ini, QStringLiteral("NEV"), p.NEV);
    // Anything below -1 becomes -1, and an unreadable value does too; the fallback is fixed and
    // does not come from the record, unlike that of the texts.
    p.JELLEG = std::max(-1, readInt(ini, QStringLiteral("JELLEG"), -1));
    p.JELLEGSZOVEG = readText(ini, QStringLiteral("JELLEGSZOVEG"), p.JELLEGSZOVEG);
    p.FIZIDO = std::max(-1, readInt(ini, QStringLiteral("FIZIDO"), -1));
    p.FIZMOD = std::max(-1, readInt(ini, QStringLiteral("FIZMOD"), -1));
    p.FIZMODSZOVEG = readText(ini, QStringLiteral("FIZMODSZOVEG"), p.FIZMODSZOVEG);
    p.TOBBTH = readInt(ini, QStringLiteral("TOBBTH"), 0) != 0;
    p.SORREND = readInt(ini, QStringLiteral("SORREND"), 1) == 2 ? 1 : 0;
}

void WriteReconciliationParameters(TParametersINIClass &ini, const TEgyeztetBizonylatParameter &p)
{
    const TSavedGroupWriter saved(ini);
    saved.number("EV", p.EV);
    saved.text("NAPLOJEL", p.NAPLOJEL);
    saved.text("NAPLONEV", p.NAPLONEV);
    saved.text("BIZSZAM1", p.BIZSZAM1);
    saved.text("BIZSZAM2", p.BIZSZAM2);
    saved.date("TDATUM1", p.TDATUM1);
    saved.date("TDATUM2", p.TDATUM2);
    saved.date("RDATUM1", p.RDATUM1);
    saved.date("RDATUM2", p.RDATUM2);
    saved.date("MDATUM1", p.MDATUM1);
    saved.date("MDATUM2", p.MDATUM2);
    saved.on("KEZIBIZONYLAT", p.KEZIBIZONYLAT);
    saved.on("AUTOBIZONYLAT", p.AUTOBIZONYLAT);
    saved.number("STORNOK", p.STORNOK);
    saved.number("FUGGOK", p.FUGGOK);
    saved.on("OSSZESITES", p.OSSZESITES);
    saved.number("SORREND", p.SORREND);
}

// The record's current values serve as fallbacks, so p must hold sensible values before the call,
// such as those from ResetReconciliationParameters.
void ReadReconciliationParameters(const TParametersINIClass &ini, TEgyeztetBizonylatParameter &p)
{
    p.EV = mv::clampYear(readInt(ini, QStringLiteral("EV"), p.EV));
    // Texts are cut to a fixed length, so an overlong value edited into the file cannot enter the
    // record whole.
    p.NAPLOJEL = readText(ini, QStringLiteral("NAPLOJEL"), p.NAPLOJEL).left(3);
    p.NAPLONEV = readText(ini, QStringLiteral("NAPLONEV"), p.NAPLONEV).left(48);
    p.BIZSZAM1 = readText(ini, QStringLiteral("BIZSZAM1"), p.BIZSZAM1).left(30);
    p.BIZSZAM2 = readText(ini, QStringLiteral("BIZSZAM2"), p.BIZSZAM2).left(30);
    QDate *const dates[] = {&p.TDATUM1, &p.TDATUM2, &p.RDATUM1, &p.RDATUM2, &p.MDATUM1, &p.MDATUM2};
    const char *const keys[] = {"TDATUM1", "TDATUM2", "RDATUM1", "RDATUM2", "MDATUM1", "MDATUM2"};
    // Pairs the two arrays by index, so a date added to one needs its key at the same place in the
    // other, and the count of 6 raised.
    for (int i = 0; i < 6; ++i)
        *dates[i] = fromDayNumber(ini.ReadValue(QLatin1String(keys[i]), QStringLiteral("0"), dayNumber(*dates[i])));
    p.KEZIBIZONYLAT = readInt(ini, QStringLiteral("KEZIBIZONYLAT"), p.KEZIBIZONYLAT) != 0;
    p.AUTOBIZONYLAT = readInt(ini, QStringLiteral("AUTOBIZONYLAT"), p.AUTOBIZONYLAT) != 0;
    // Clamping picks the nearest limit: a stored 9 becomes 2 and -4 becomes 0.
    p.STORNOK = std::clamp(readInt(ini, QStringLiteral("STORNOK"), p.STORNOK), 0, 2);
    p.FUGGOK = std::clamp(readInt(ini, QStringLiteral("FUGGOK"), p.FUGGOK), 0, 2);
    p.OSSZESITES = readInt(ini, QStringLiteral("OSSZESITES"), p.OSSZESITES) != 0;
    const int order = readInt(ini, QStringLiteral("SORREND"), p.SORREND);
    // An order outside 1 to 7 falls back to 1 instead of the nearest limit, so 9 gives 1 and not
    // 7; the dialog has seven order buttons.
    p.SORREND = order >= 1 && order <= 7 ? order : 1;
}

} // namespace reports
