#pragma once
// What the period-end tests share: the company opened for a user with full rights, a month
// closed in the period locks, and the month vouchers a run stored, read back: every row of the
// vouchers whose number begins with a prefix, as text (to compare the books of two runs), and
// one voucher as the voucher object loads it; the lines the vouchers post, a voucher deleted on
// another desk, and a voucher of any date stored as the program stores it.
#include "reportfixture.h"

#include "data/cegadatok.h"
#include "periodend/yearend.h"
#include "shell/appcontext.h"

#include <memory>

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

inline QStringList MonthVoucherRows(VoucherFixture &f, const QString &prefix)
{
    QStringList out;
    for (const char *table : {"BizonylatFej", "BizonylatTetelek", "BizonylatAFAK"}) {
        QSqlQuery q(f.db().connection());
        q.prepare(QStringLiteral("SELECT * FROM main.%1 WHERE substr(BIZONYSZAM, 1, length(?)) = ? ORDER BY EV, NAPLOJEL, BIZONYSZAM, rowid")
                      .arg(QLatin1String(table)));
        q.addBindValue(prefix);
        q.addBindValue(prefix);
        q.exec();
        while (q.next()) {
            QStringList fields;
            // The record's columns: the row identity (a row stored anew has a new one) is none.
            for (int i = 0; i < q.record().count(); ++i)
                if (q.record().fieldName(i).toUpper() != u"MVROWID") fields << q.value(i).toString();
            out << QLatin1String(table) + u':' + fields.join(u'|');
        }
    }
    return out;
}

struct StoredVoucher {
    TBizonylatFejRecord head;
    QVector<TBizonylatTetelRecord> lines;
    QVector<TBizonylatAFARecord> vats;
    bool found = false;
};

inline StoredVoucher LoadStoredVoucher(VoucherFixture &f, int year, const QString &journal, const QString &number)
{
    StoredVoucher v;
    if (!f.gear.DB_BizFej.locate(QStringLiteral("EV;NAPLOJEL;BIZONYSZAM"), {year, journal, number})) return v;
    TBizonylat b(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
    v.found = b.Load(false);
    v.head = b.header();
    v.lines = b.postingLines().lines();
    v.vats = b.vatLines().lines();
    return v;
}

// A fresh company whose user may lock and close periods; null when it could not be opened.
inline std::unique_ptr<VoucherFixture> OpenCompanyWithFullRights()
{
    auto f = std::make_unique<VoucherFixture>();
    if (!f->opened) return nullptr;
    UserRightsLevel() = 2;
    return f;
}

// Closes a month of the year in the period locks.
inline bool CloseMonth(VoucherFixture &f, int year, int month)
{
    TIdoszakZarasok locks(f.gear.DataFolder());
    if (!locks.Load(year)) return false;
    locks.SetMonth(month, true);
    return locks.Save(TDataChange::LockVouchers);
}

// A VAT line of a gross amount at a rate (the retail computation reads only these two).
inline TBizonylatAFARecord GrossVatLine(qint64 gross, int rate)
{
    TBizonylatAFARecord l = vatLine(gross, 0, 0, 601);
    l.AFA_SZAZ = Money::fromInt(rate);
    return l;
}

// The closing of the fixture's year 2025 into journal Z, its vouchers numbered from `baseNumber`
// and dated on the year's last day.
inline periodend::TYearEndParams YearEndParams2025(const QString &baseNumber)
{
    periodend::TYearEndParams p;
    p.Year = 2025;
    p.PerformanceFrom = QDate(2025, 1, 1);
    p.PerformanceTo = QDate(2025, 12, 31);
    p.Journal = QStringLiteral("Z");
    p.BaseNumber = baseNumber;
    p.VoucherDate = QDate(2025, 12, 31);
    return p;
}

// What the month vouchers post: "<number> <debit>/<credit> <forints>" each line, in voucher and
// line order.
inline QStringList PostedLines(VoucherFixture &f, const QString &prefix)
{
    QStringList out;
    QSqlQuery q(f.db().connection());
    q.prepare(QStringLiteral("SELECT BIZONYSZAM, TARTOZIK, KOVETEL, FORINTOSSZ FROM main.BizonylatTetelek "
                             "WHERE substr(BIZONYSZAM, 1, length(?)) = ? ORDER BY BIZONYSZAM, TETELSORSZ"));
    q.addBindValue(prefix);
    q.addBindValue(prefix);
    q.exec();
    while (q.next())
        out << QStringLiteral("%1 %2/%3 %4").arg(q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
                                                  q.value(2).toString().trimmed(), QString::number(q.value(3).toLongLong() / 10000));
    return out;
}

// Another desk deletes a voucher of 2025 through its own connection.
inline bool DeleteOnOtherDesk(OtherUser &other, const QString &journal, const QString &number)
{
    for (const char *table : {"BizonylatAFAK", "BizonylatTetelek", "BizonylatFej"})
        if (!other.db.exec(QStringLiteral("DELETE FROM main.%1 WHERE EV=2025 AND NAPLOJEL=? AND BIZONYSZAM=?").arg(QLatin1String(table)),
                           {journal, number}))
            return false;
    return true;
}

// A voucher as the program stores it: its year from its date, the EU-rules bit by its VAT date.
inline bool StoreDatedVoucher(VoucherFixture &f, const QString &journal, const QString &number, const QDate &date,
                              const QList<TBizonylatTetelRecord> &lines, const QList<TBizonylatAFARecord> &vats = {},
                              const QString &currency = QStringLiteral("HUF"), qint64 payable = 0)
{
    TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
    TBizonylatFejRecord h;
    TBizonylatFejek::ClearRecord(h);
    h.EV = int16_t(date.year());
    h.NAPLOJEL = journal;
    h.BIZONYSZAM = number;
    h.BIZONYKELT = h.TELJESKELT = h.AFADATUM = date;
    h.DEVIZANEM = currency;
    h.FIZETENDO = Money::fromInt(payable);
    MarkEuVatRules(h);
    v.SetHeader(h);
    TKontirBuffer items;
    for (const TBizonylatTetelRecord &l : lines) items.Add(l);
    v.SetPostingLines(items);
    TAFAKepBuffer vat;
    for (TBizonylatAFARecord l : vats) {
        l.TELJESKELT = l.AFADATUM = date;
        vat.Add(l);
    }
    v.SetVatLines(vat);
    return v.Save(TPeriodLocks::Override);
}

// A VAT line of a purchase with its return rows.
inline TBizonylatAFARecord RowsLine(std::array<QString, 4> rows, qint64 net, qint64 vat)
{
    TBizonylatAFARecord l = vatLine(net + vat, net, vat, 0);
    l.AFABEVSOR = rows;
    return l;
}

// A special VAT run read on one desk and overtaken by another before its write: the write
// stores nothing, names every voucher that changed (and nothing else), and leaves the month
// vouchers of `prefix` as they were.
template <class Run>
void StoreOvertakenRun(VoucherFixture &f, Run &run, void (*store)(Run &), const QString &prefix, const QStringList &changed)
{
    const QStringList before = PostedLines(f, prefix);
    store(run);
    QVERIFY(!run.Posted);
    QCOMPARE(run.Changed, changed);
    QCOMPARE(run.Message, 0);
    for (const QString &key : changed) QVERIFY2(run.Detail.contains(key), qPrintable(run.Detail));
    QCOMPARE(PostedLines(f, prefix), before);
}
