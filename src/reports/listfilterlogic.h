#pragma once
// What the list filter dialogs decide, without widgets: the accepted years and dates, the
// checks of a filter before it is stored (each names the field to focus), the defaults of the
// records, and the saved parameter groups of the dialogs that keep them.
#include "reports/listparameters.h"

#include <QDate>
#include <QString>

class TParametersINIClass;

namespace reports {

// A filter accepts the years and dates the program keeps data for: mv::MinYear..mv::MaxYear,
// mv::nullDate()..mv::openEndDate() (platform/dates.h).

// The message of a year outside mv::MinYear..mv::MaxYear.
QString YearRangeMessage();
QString DateRangeMessage();
QString AccountRangeMessage();
QString CodeRangeMessage();

// A refused filter: the message and the object name of the field that takes the focus.
struct TFilterCheck {
    QString Message;
    QString Field;
    bool ok() const { return Message.isEmpty(); }
};

// The year must lie within mv::MinYear..mv::MaxYear.
TFilterCheck CheckYear(int year, const QString &field);
// A range whose both ends are given must not run backwards; Field is the lower end's field.
TFilterCheck CheckDateRange(const QDate &from, const QDate &to, const QString &field);
TFilterCheck CheckAccountRange(int from, int to, const QString &field);
// Numeric codes (VAT types); 0 or less is not given.
TFilterCheck CheckNumberRange(int from, int to, const QString &field);
// Text codes (voucher numbers, event codes) compare as the database compares them.
TFilterCheck CheckTextRange(const QString &from, const QString &to, const QString &field);

// An account or code field: the trimmed text as a number, -1 when blank or not a number.
int NumberOrNone(const QString &text);

// The VAT types were renumbered on 1 May 2004: only 2004 has both sets to choose from (Chosen:
// 0 before, 1 after); an earlier year has only the old types, a later year only the new ones.
int VatTypeEra(int year, int chosen);

// The whole year's date range.
inline QDate YearStart(int year) { return QDate(year, 1, 1); }
inline QDate YearEnd(int year) { return QDate(year, 12, 31); }

// The voucher-filter head of kinds 6 and 7 with the defaults of `year`.
void ResetVoucherFilter(TBizonylatSzuroFej &f, int year);
// The reconciliation list's defaults for `year`.
void ResetReconciliationParameters(TEgyeztetBizonylatParameter &p, int year);

// The saved parameter file of a dialog: "Param<word>.ini" in the parameter folder of the data
// root.
QString ParameterFileName(const QString &word);

// Values of saved groups: a date as its day number counted from 1899-12-30 ("0" for no date)
// and back (invalid for 0 or a text that is no number); a number or a text read with its
// default; a flag as "1" or "0".
QString dayNumber(const QDate &d);
QDate fromDayNumber(const QString &text);
int readInt(const TParametersINIClass &ini, const QString &key, int def);
QString readText(const TParametersINIClass &ini, const QString &key, const QString &current);
QString flag(bool b);

// Values of saved groups read with their defaults: a date stored as its day number (none when
// missing) and a flag ticked exactly for "1" (`ticked` decides a missing key).
QDate ReadSavedDate(const TParametersINIClass &ini, const QString &key);
bool ReadSavedFlag(const TParametersINIClass &ini, const QString &key, bool ticked = false);

// The keys of a saved group as the filter dialogs read them: a text (empty when missing), a
// number (its default when missing or no number), a date as a day number, a flag as "1".
class TSavedGroupReader {
public:
    explicit TSavedGroupReader(const TParametersINIClass &ini) : m_ini(ini) {}
    QString text(const char *key) const;
    int number(const char *key, int def) const;
    QDate date(const char *key) const;
    bool on(const char *key, bool ticked = false) const;

private:
    const TParametersINIClass &m_ini;
};

// The keys of a saved group as the filter dialogs write them, read back by TSavedGroupReader: a
// text as it stands, a number, a number that is empty when negative (not given), a date as a
// day number, a flag as "1" or "0".
class TSavedGroupWriter {
public:
    explicit TSavedGroupWriter(TParametersINIClass &ini) : m_ini(ini) {}
    void text(const char *key, const QString &value) const;
    void number(const char *key, qint64 value) const;
    void optionalNumber(const char *key, int value) const;
    void date(const char *key, const QDate &value) const;
    void on(const char *key, bool value) const;

private:
    TParametersINIClass &m_ini;
};

// Saved groups of the partner list: keys as the record's fields; SORREND is stored 1 for the
// name order and 2 for the code order.
void WritePartnerParameters(TParametersINIClass &ini, const TPartnerParameter &p);
void ReadPartnerParameters(const TParametersINIClass &ini, TPartnerParameter &p);
// Saved groups of the reconciliation list: every field under its own name, dates as day
// numbers counted from 1899-12-30.
void WriteReconciliationParameters(TParametersINIClass &ini, const TEgyeztetBizonylatParameter &p);
void ReadReconciliationParameters(const TParametersINIClass &ini, TEgyeztetBizonylatParameter &p);

} // namespace reports
