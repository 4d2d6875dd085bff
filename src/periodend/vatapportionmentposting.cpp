#include "periodend/vatapportionmentposting.h"

#include "periodend/exchangedifference.h"

#include "data/bizonylat.h"
#include "data/cegadatok.h"
#include "data/dgear.h"
#include "data/evadatok.h"
#include "data/writeoperation.h"
#include "shell/appcontext.h"
#include "shell/conversions.h"
#include "shell/nametables.h"
#include "shell/settings.h"

#include <algorithm>
#include <QLocale>
#include <QCryptographicHash>
#include <QSqlQuery>
#include <QSqlRecord>

#include <memory>

namespace periodend {

QDate LastDayOfMonth(int year, int month)
{
    const QDate first(year, month, 1);
    return first.addDays(first.daysInMonth() - 1);
}

bool ForEachCompanyRow(const reports::TSqlText &q, const std::function<void(const QSqlQuery &)> &row)
{
    TDGear *gear = DGear();
    if (!gear || !gear->isOpen()) return false;
    QSqlQuery query(gear->database().connection());
    query.setForwardOnly(true);
    if (!query.prepare(q.sql)) return false;
    for (const QVariant &v : q.binds) query.addBindValue(v);
    if (!query.exec()) return false;
    while (query.next()) row(query);
    return true;
}

bool ReadSpecialVatSourceMark(int year, TSpecialVatSourceMark &mark)
{
    mark.clear();
    const QDate from(year, 1, 1), to(year, 12, 31);
    // Header, posting lines and VAT lines of each voucher in turn; a voucher's rows are sorted
    // before they are digested, so only what they hold counts, not the order they come in.
    const struct { const char *table; QChar tag; } parts[] = {
        {"BizonylatFej", u'F'}, {"BizonylatTetelek", u'T'}, {"BizonylatAFAK", u'A'}};
    bool read = true;
    for (const auto &part : parts) {
        reports::TSqlText q;
        q.t("SELECT X.EV, X.NAPLOJEL, X.BIZONYSZAM, X.* FROM ").t(reports::Table(part.table)).t(" X");
        if (part.tag != u'F')
            q.t(" JOIN ").t(reports::Table("BizonylatFej"))
                .t(" H ON H.EV = X.EV AND H.NAPLOJEL = X.NAPLOJEL AND H.BIZONYSZAM = X.BIZONYSZAM");
        q.t(part.tag == u'F' ? " WHERE (X.EV = " : " WHERE (H.EV = ").v(year)
            .t(part.tag == u'F' ? " OR X.TELJESKELT BETWEEN " : " OR H.TELJESKELT BETWEEN ").d(from).t(" AND ").d(to)
            .t(") ORDER BY X.EV, X.NAPLOJEL, X.BIZONYSZAM");
        QString key;
        QStringList rows;
        int columns = -1;
        const auto digest = [&] {
            if (key.isEmpty()) return;
            rows.sort();
            mark[key] += part.tag
                         + QString::fromLatin1(QCryptographicHash::hash(rows.join(u'\x1e').toUtf8(), QCryptographicHash::Sha1).toHex());
            rows.clear();
        };
        read = ForEachCompanyRow(q, [&](const QSqlQuery &row) {
                   if (columns < 0) columns = row.record().count();
                   const QString k = VoucherKeyText(row.value(0).toInt(), row.value(1).toString().trimmed(),
                                                    row.value(2).toString().trimmed());
                   if (k != key) {
                       digest();
                       key = k;
                   }
                   QStringList fields;
                   for (int i = 3; i < columns; ++i) fields << row.value(i).toString();
                   rows << fields.join(u'\x1f');
               })
               && read;
        digest();
    }
    return read;
}

QString TSpecialVatRunOutcome::ChangedSinceReadingText(const QStringList &changed)
{
    return QStringLiteral("A számítás óta másik munkahelyen megváltozott: %1. Nem került könyvelésre semmi; "
                          "a számítás újra indul.")
        .arg(changed.join(QStringLiteral(", ")));
}

TMonthVoucherWrite ReplaceMonthVouchers(int year, const QString &journal, const QString &prefix, int first, int last,
                                        const QString &note, int kind, const std::function<bool(int month, TBizonylat &)> &build,
                                        const TSpecialVatSourceMark *readFrom)
{
    TMonthVoucherWrite result;
    TDGear *gear = DGear();
    if (!gear || !gear->isOpen()) {
        result.Message = 9005;
        return result;
    }
    for (int m = first; m <= last; ++m) {
        if (const TMonthLockRefusal locked = MonthLockRefusal(gear->DataFolder(), LastDayOfMonth(year, m))) {
            result.Message = locked.message;
            result.Detail = locked.detail;
            return result;
        }
    }
    TBizonylat voucher(&gear->DB_BizFej, &gear->DB_BizAFA, &gear->DB_BizTetel);
    voucher.SetQuiet(true);
    // One question for the filed returns of the months replaced; the write reads them again.
    TFiledPeriodConsent filed;
    if (!filed.ConfirmSpan(gear->database(), QDate(year, first, 1), LastDayOfMonth(year, last))) {
        result.Declined = true;
        if (filed.QuestionsAsked() == 0) result.Detail = filed.Declined();
        return result;
    }
    voucher.SetFiledPeriodConsent(&filed);
    TWriteResult write;
    QString failedKey;
    {
        mvdata::CompanyDatabase &db = gear->database();
        TWriteOperation op(db, TDataChange::PostingRun);
        if (!op.isActive()) write = op.failure();
        // What the figures were computed from, read again under the write lock: another desk's
        // run or a voucher changed since leaves this write undone.
        else if (readFrom) {
            TSpecialVatSourceMark now;
            if (!ReadSpecialVatSourceMark(year, now)) write.fail(db.lastError());
            else result.Changed = ChangedExchangeSources(*readFrom, now);
        }
        if (!result.Changed.isEmpty()) {
            op.rollback();
            return result;
        }
        for (int m = first; m <= last && write.ok(); ++m) {
            const QString number = prefix + PadNumber(m, 2, u'0');
            const QString month = QStringLiteral("{%1|%2.ho} <%3>").arg(year).arg(m).arg(CurrentUserName());
            failedKey = VoucherKeyText(year, journal, number);
            if (!voucher.DeleteRunVoucher(TDataChange::PostingRun, kind, year, journal, number, TPeriodLocks::Override)) {
                write = voucher.LastWriteResult();
                break;
            }
            op.note(note + QStringLiteral(" DEL ") + month);
            voucher.Clear();
            if (!build(m, voucher)) continue;
            if (!voucher.Save(TPeriodLocks::Override)) {
                write = voucher.LastWriteResult();
                break;
            }
            op.note(note + u' ' + month);
        }
        if (write.ok() && !op.commit()) write.fail(db.lastError());
        if (!write.ok()) op.rollback();
    }
    if (write.ok()) return result;
    if (write.failure == TWriteFailure::FiledPeriod) {
        result.Declined = true;
        result.Detail = voucher.LastRefusalText();
        return result;
    }
    // A voucher the run may not replace at the user's level (not the run's own) is named.
    if (write.failure == TWriteFailure::Rights && voucher.LastRefusalMessage() != 0) {
        result.Message = voucher.LastRefusalMessage();
        result.Detail = voucher.LastRefusalDetail();
        return result;
    }
    const TWriteFailureMessage told = WriteFailureMessage(write, QStringLiteral("(Bizonylat: %1 )").arg(failedKey));
    result.Message = told.number;
    result.Detail = told.detail;
    return result;
}

bool PrefixVouchersExist(int year, const QString &journal, const QString &prefix)
{
    const QString j = journal.trimmed().toUpper();
    const QString p = prefix.trimmed().toUpper();
    if (j.isEmpty() || p.isEmpty()) return false;
    reports::TSqlText q;
    q.t("SELECT 1 FROM ").t(reports::Table("BizonylatFej")).t(" FEJ WHERE FEJ.EV = ").v(year).t(" AND FEJ.NAPLOJEL = ").v(j).t(" AND ");
    q += reports::LikePrefix(QStringLiteral("FEJ.BIZONYSZAM"), p);
    q.t(" LIMIT 1");
    bool found = false;
    ForEachCompanyRow(q, [&](const QSqlQuery &) { found = true; });
    return found;
}

QStringList DerivationPageHead(const QString &title, int year, int month, const QString &companyName,
                               const QString &taxNumber, const QString &settingsTitle,
                               const QList<QPair<QString, QString>> &settings)
{
    QStringList p;
    p << QStringLiteral("setfont=Times New Roman;14;Bold") << PageTextLine(1050, 70, "Center", title)
      << PageTextLine(1050, 130, "Center", QStringLiteral("%1. %2 hónapra").arg(year).arg(MonthName(month)));
    // The company line is cut at 48 characters as a whole.
    p << QStringLiteral("setfont=Arial;10;Normal") << QStringLiteral("text=40;230;Left;Cégnév:")
      << QStringLiteral("text=250;230;Left;%1").arg(companyName).left(48) << QStringLiteral("text=40;270;Left;Adószám:")
      << QStringLiteral("text=250;270;Left;") + TaxNumberText(taxNumber);
    p << QStringLiteral("setfont=Arial;10;Underline;") << PageTextLine(40, 350, "Left", settingsTitle)
      << QStringLiteral("setfont=Arial;10;Normal;");
    // The values stand clear of the longest label ("Megosztandó beruházások ÁFA-ja számla:"
    // reaches about x 720 in Arial 10), so they start at 800 rather than 700.
    int y = 400;
    for (const auto &[label, value] : settings) {
        p << PageTextLine(40, y, "Left", label) << PageTextLine(DerivationSettingsValueX, y, "Left", value.trimmed());
        y += 50;
    }
    return p;
}

QStringList DerivationPageFoot(const QString &madeOn)
{
    QStringList p{QStringLiteral("setfont=Times New Roman;10;Normal")};
    if (!madeOn.isEmpty()) p << PageTextLine(1600, 2830, "Left", QStringLiteral("Készült:")) << PageTextLine(2058, 2830, "Right", madeOn);
    return p;
}

QString PageTextLine(int x, int y, const char *align, const QString &text)
{
    return QStringLiteral("text=%1;%2;%3;%4").arg(x, 4).arg(y, 4).arg(QLatin1String(align), text);
}

QString TaxNumberText(const QString &n) { return n.mid(0, 8) + u'-' + n.mid(8, 1) + u'-' + n.mid(9, 2); }

QString PageFooterDate()
{
    const TSetupData &setup = SetupData();
    if (setup.Datumozo == 1) return QString();
    const QDate date = setup.Datumozo == 0 || !setup.ListaDatum.isValid() ? QDate::currentDate() : setup.ListaDatum;
    return QLocale::system().toString(date, QLocale::ShortFormat);
}

bool BeginSpecialVatRun(TSpecialVatRunOutcome &outcome, QDate from, QDate to)
{
    TDGear *gear = DGear();
    if (!gear || !gear->isOpen()) return outcome.Refuse(9005);
    // Both runs post their month vouchers: asked before anything is read.
    if (TChangeRefusal refusal; RefuseCompanyChange(gear->database(), TDataChange::PostingRun, true, &refusal))
        return outcome.Refuse(refusal.message, refusal.detail);
    outcome.Year = from.year();
    outcome.FirstMonth = std::min(from.month(), to.month());
    outcome.LastMonth = std::max(from.month(), to.month());
    return true;
}

void RefuseWithDatabaseError(TSpecialVatRunOutcome &outcome)
{
    TDGear *gear = DGear();
    outcome.Refuse(9005, gear ? gear->database().lastError().text : QString());
}

TSpecialVatPageContext SpecialVatPageContextOfCompany()
{
    TSpecialVatPageContext c;
    const TCegAdatRecord &company = CompanyData();
    c.CompanyName = company.Nev;
    c.TaxNumber = company.AdoSzam;
    c.MadeOn = PageFooterDate();
    return c;
}

} // namespace periodend
