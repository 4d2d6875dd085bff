#pragma once
// What the VAT apportionment and the retail average VAT runs share: the year rules of the open
// company, bound reads of its rows, the month vouchers of a period replaced in one write, and
// the lines of their derivation pages.
#include "reports/reportsql.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class QSqlQuery;
class TBizonylat;
class TDGear;
class TEvAdatok;
struct TBizonylatFejRecord;

namespace periodend {

QDate LastDayOfMonth(int year, int month);
// Runs the bound statement on the open company and hands each row over; false on an error.
bool ForEachCompanyRow(const reports::TSqlText &q, const std::function<void(const QSqlQuery &)> &row);

// What the VAT apportionment and the retail average VAT runs decide from, by voucher
// ("EV|NAPLOJEL|BIZONYSZAM" -> a digest of its rows): every voucher of the year (by its year or
// by its performance date) with its header, posting lines and VAT lines; the runs' own month
// vouchers are among them. False when the books could not be read.
using TSpecialVatSourceMark = QMap<QString, QString>;
bool ReadSpecialVatSourceMark(int year, TSpecialVatSourceMark &mark);

struct TMonthVoucherWrite {
    int Message = 0;          // 0: written; 3151 closed month, 9001 in edit, 2025, 9007 disk, 9005
    QString Detail;
    QStringList Changed;      // not empty: the vouchers changed since the run read them; nothing written
    // A filed VAT return's period: the user said No (Detail empty), or it was filed meanwhile
    // (Detail names it); nothing written.
    bool Declined = false;
    bool ok() const { return Message == 0 && Changed.isEmpty() && !Declined; }
};

// Replaces the month vouchers (number: prefix and month in two digits) of months first..last of
// the year in one transaction: each month's stored voucher is deleted and, when `build` fills
// the voucher object and returns true, a new one stored. The event notes "<note> DEL {year|m.ho}
// <user>" and "<note> {year|m.ho} <user>" are sent after the commit. A month of the period closed
// in the period locks refuses the whole write before anything is written; another user's edit
// of a voucher, or any failed write, rolls the whole write back. Months whose final VAT return is
// filed are asked about once, before the write (No writes nothing). The vouchers are the run's own
// and stored closed, so their lock date does not stop the replacement.
// With `readFrom` (the mark the run's figures were computed from), the year's mark is read again
// inside the write before anything is deleted: a voucher changed, added or removed since (on
// another desk) writes nothing and is named in Changed; a mark that cannot be read then refuses
// the write (9005).
// The run's own vouchers (AUTOMATA `kind`) are replaced at the run's level; a voucher of another
// kind under one of the numbers asks the delete's level inside the write (9905 naming it).
TMonthVoucherWrite ReplaceMonthVouchers(int year, const QString &journal, const QString &prefix, int first, int last,
                                        const QString &note, int kind, const std::function<bool(int month, TBizonylat &)> &build,
                                        const TSpecialVatSourceMark *readFrom = nullptr);

// What the VAT apportionment and the retail average VAT runs report besides their figures.
struct TSpecialVatRunOutcome {
    bool Posted = false;              // the month vouchers were replaced
    int Message = 0;                  // why nothing was posted (0: it was, or see Detail)
    QString Detail;
    int Year = 0;
    int FirstMonth = 1, LastMonth = 12;
    // Another desk changed what the run read (these vouchers, "EV|NAPLOJEL|BIZONYSZAM") between
    // its reading and its write: nothing was stored, Message is 0 and Detail names them; the run
    // is to be made again from the books as they stand now.
    QStringList Changed;
    // Between the two halves of a run (Prepare... and Store...): the figures are computed and
    // may be stored; Sources is what they were computed from.
    bool ReadyToStore = false;
    TSpecialVatSourceMark Sources;

    // A refusal with its catalogue message and detail; false, to return at once.
    bool Refuse(int message, const QString &detail = QString())
    {
        Message = message;
        Detail = detail;
        return false;
    }
    // The month-voucher write's outcome: Posted, what changed since the reading, or its refusal.
    bool TakeWrite(const TMonthVoucherWrite &write)
    {
        ReadyToStore = false;
        if (!write.Changed.isEmpty()) {
            Changed = write.Changed;
            return Refuse(0, ChangedSinceReadingText(Changed));
        }
        if (!write.ok()) return Refuse(write.Message, write.Detail);
        Posted = true;
        return true;
    }
    // "A számítás óta másik munkahelyen megváltozott: ..." naming the vouchers.
    static QString ChangedSinceReadingText(const QStringList &changed);
};

// What the check of a run's request says: its catalogue message (0 with a Detail: a plain
// text; 0 without: passed) and the form field it points at.
template <class F>
struct TSpecialVatCheck {
    int Message = 0;
    QString Detail;
    F Field = F::None;
    bool ok() const { return Message == 0 && Detail.isEmpty(); }
};

// The start of a run: no company open (9005), a company open read-only (9013) or a user whose
// level does not reach a posting run (9905) is the outcome's refusal (false), before the request
// is looked at or anything read; then a refused check; otherwise the year and the months
// from..to of the period (one year, either order).
bool BeginSpecialVatRun(TSpecialVatRunOutcome &outcome, QDate from, QDate to);
// `check` (returning a TSpecialVatCheck) is called only once the question let the run through.
template <class CheckRequest>
bool BeginSpecialVatRun(TSpecialVatRunOutcome &outcome, const CheckRequest &check, QDate from, QDate to)
{
    if (!BeginSpecialVatRun(outcome, from, to)) return false;
    if (const auto refused = check(); !refused.ok()) return outcome.Refuse(refused.Message, refused.Detail);
    return true;
}
// 9005 with the open company's last database error.
void RefuseWithDatabaseError(TSpecialVatRunOutcome &outcome);

// What a derivation page shows besides the figures.
struct TSpecialVatPageContext {
    QString CompanyName;
    QString TaxNumber;                // 11 digits, shown as 12345678-9-12
    QString MadeOn;                   // the footer's date, empty: no footer date
};
// The open company's name and tax number and the footer date of the settings.
TSpecialVatPageContext SpecialVatPageContextOfCompany();

// Whether the year has a voucher in the journal whose number begins with the prefix (letter
// case ignored; "%" and "_" of the prefix match only themselves). False for an empty journal
// or prefix.
bool PrefixVouchersExist(int year, const QString &journal, const QString &prefix);

// "text=  40; 800;Left;..." with x and y four characters wide.
QString PageTextLine(int x, int y, const char *align, const QString &text);
// 12345678-2-13.
QString TaxNumberText(const QString &taxNumber);
// The head of a derivation page: the title, "<year>. <month> hónapra", the company name and
// tax number, and the settings heading with its label and value pairs from y 400 on, 50 apart.
// Where the values of the settings block of a derivation page start.
constexpr int DerivationSettingsValueX = 800;
QStringList DerivationPageHead(const QString &title, int year, int month, const QString &companyName,
                               const QString &taxNumber, const QString &settingsTitle,
                               const QList<QPair<QString, QString>> &settings);
// The foot: the normal font and, with a date, "Készült:" and the date.
QStringList DerivationPageFoot(const QString &madeOn);
// The footer date of a derivation page after the settings (Datumozo, ListaDatum); empty when
// the lists carry no date.
QString PageFooterDate();

} // namespace periodend
