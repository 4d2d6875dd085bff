#pragma once
// The import tests' company: Dat001 opened with the year rules installed, exchange files
// written from field lists, and the stored vouchers read back by SQL.
#include "data/cegadatok.h"
#include "data/evadatok.h"
#include "data/ledger.h"
#include "data/records/masterrecords.h"
#include "data/records/voucherrecords.h"
#include "data/storage/query.h"
#include "service/importrun.h"
#include "shell/settings.h"
#include "companyfixture.h"
#include "voucherfixture.h"

#include <QDir>
#include <QFile>
#include <QPair>
#include <QtTest>

using ExchangeFields = QList<QPair<QString, QString>>;

// One record of an exchange file: the tag's lines, one NAME="value" field a line.
inline QByteArray exchangeRecord(const QString &tag, const ExchangeFields &fields, bool closed = true)
{
    QString text = QStringLiteral("  <%1>\r\n").arg(tag);
    for (const auto &[name, value] : fields) text += QStringLiteral("    %1=\"%2\"\r\n").arg(name, value);
    if (closed) text += QStringLiteral("  </%1>\r\n").arg(tag);
    return text.toUtf8();
}

inline QByteArray exchangeFile(const QByteArray &records)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ADATCSERE>\r\n" + records + "</ADATCSERE>\r\n";
}

// An invoice record of the invoicing program: the header's fields, then its partner, item and
// VAT line blocks.
inline QByteArray invoice(const ExchangeFields &header, const ExchangeFields &partner, const QList<ExchangeFields> &items,
                          const QList<ExchangeFields> &vat, bool closed = true)
{
    QString text = QStringLiteral("  <SZAMLA>\r\n");
    auto fields = [&](const ExchangeFields &list) {
        for (const auto &[name, value] : list) text += QStringLiteral("    %1=\"%2\"\r\n").arg(name, value);
    };
    auto block = [&](const QString &tag, const ExchangeFields &list) {
        text += QStringLiteral("    <%1>\r\n").arg(tag);
        fields(list);
        text += QStringLiteral("    </%1>\r\n").arg(tag);
    };
    fields(header);
    if (!partner.isEmpty()) block(QStringLiteral("PARTNER"), partner);
    for (const ExchangeFields &item : items) block(QStringLiteral("SZTETEL"), item);
    for (const ExchangeFields &line : vat) block(QStringLiteral("AFA"), line);
    if (closed) text += QStringLiteral("  </SZAMLA>\r\n");
    return text.toUtf8();
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

struct ImportFixture : VoucherFixture {
    TEvAdatok rules;
    QString path = root.filePath(QStringLiteral("Feladas.xml"));

    ImportFixture()
    {
        scope.context().evAdatok = &rules;
        SetExchangeRatePrompt({});
    }
    ~ImportFixture() { scope.context().evAdatok = nullptr; }

    // The exchange folder "Csere/" made in the data root and set as the cash-desk program's,
    // for a user who may import.
    QString useCashDeskFolder()
    {
        const QString folder = root.filePath(QStringLiteral("Csere/"));
        QDir().mkpath(folder);
        SetupData().PenztarDir = folder;
        UserRightsLevel() = 2;
        return folder;
    }

    template <class Storage, class Rec>
    QVector<Rec> rows(const QString &table, const QString &where = QString(), const QVariantList &binds = {},
                      const QString &order = QStringLiteral("EV, NAPLOJEL, BIZONYSZAM"))
    {
        QVector<Rec> out;
        mvdata::Query q(&db());
        q.setSql(QStringLiteral("SELECT * FROM main.%1%2 ORDER BY %3")
                     .arg(table, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where, order),
                 binds);
        if (!q.open()) return out;
        Storage row(&q);
        for (bool more = q.hasCurrentRow(); more && !q.eof(); more = q.next())
            if (row.Read()) out.append(row.rec);
        return out;
    }
    QVector<TBizonylatFejRecord> headers() { return rows<TBizonylatFejek, TBizonylatFejRecord>(QStringLiteral("BizonylatFej")); }
    QVector<TBizonylatAFARecord> vatLines(const QString &journal, const QString &number)
    {
        return rows<TBizonylatAFAk, TBizonylatAFARecord>(QStringLiteral("BizonylatAFAK"), QStringLiteral("NAPLOJEL=? AND BIZONYSZAM=?"),
                                                         {journal, number}, QStringLiteral("TETELSORSZ"));
    }
    QVector<TBizonylatTetelRecord> postingLines(const QString &journal, const QString &number)
    {
        return rows<TBizonylatTetelek, TBizonylatTetelRecord>(QStringLiteral("BizonylatTetelek"),
                                                              QStringLiteral("NAPLOJEL=? AND BIZONYSZAM=?"), {journal, number},
                                                              QStringLiteral("TETELSORSZ"));
    }
    TPartnerRecord partnerNamed(const QString &name)
    {
        const auto found = rows<TPartner, TPartnerRecord>(QStringLiteral("PartnerTorzs"), QStringLiteral("NEV=?"), {name},
                                                          QStringLiteral("PARTNER"));
        return found.isEmpty() ? TPartnerRecord() : found.first();
    }
    int journalCounter(int year, const QString &journal)
    {
        return db().scalar(QStringLiteral("SELECT SORSZAM FROM main.Naplok WHERE EV=? AND NAPLOJEL=?"), {year, journal}).toInt();
    }
    bool closeMonth(int year, int month)
    {
        TIdoszakZarasok locks(QStringLiteral("Dat001/"));
        locks.Load(year);
        locks.SetMonth(month, true);
        return locks.Save(TDataChange::LockVouchers);
    }
    bool addRate(const QString &currency, const QDate &day, qint64 buying, qint64 selling, qint64 middle, qint64 valuation,
                 int unit = 1)
    {
        return addRow(db(), QStringLiteral("Devizak"),
                      {{"DEVIZANEM", currency}, {"DEVIZANEV", currency}, {"MENNYISEG", unit},
                       {"VETELI", buying * 10000}, {"ELADASI", selling * 10000}, {"MNB", middle * 10000},
                       {"ERTEKELESI", valuation * 10000}, {"DATUM", day}});
    }
};

inline Money money(qint64 whole, qint64 hundredths = 0) { return Money::fromUnits(whole * 10000 + hundredths * 100); }

// The rows of a cut-file table ("length": the bytes kept): the file cut after each of its
// lines, and just inside each given value of its first and of its last record.
inline void addCutRows(const QByteArray &whole, const QList<QByteArray> &insides)
{
    QTest::addColumn<int>("length");
    int line = 0;
    for (qsizetype at = whole.indexOf("\r\n"); at + 2 < whole.size(); at = whole.indexOf("\r\n", at + 2))
        QTest::addRow("after line %d", ++line) << int(at + 2);
    for (const QByteArray &inside : insides) {
        QTest::addRow("inside %s of the first", inside.constData()) << int(whole.indexOf(inside) + inside.size());
        QTest::addRow("inside %s of the last", inside.constData()) << int(whole.lastIndexOf(inside) + inside.size());
    }
}

// What a run over a cut file shows: the records of `tag` closed before the cut are stored
// (`headers` vouchers in the company), the one the cut falls in is refused with its line and
// nothing of it stored, and the run is never clean (the file stays where it was).
inline void verifyCutRun(const QByteArray &kept, const char *tag, const service::TImportRun &run,
                         const service::TImportLog &log, int headers)
{
    const int closed = int(kept.count("</" + QByteArray(tag) + '>'));
    const int open = int(kept.count('<' + QByteArray(tag) + '>')) - closed;
    QCOMPARE(run.found, closed + open);
    QCOMPARE(run.stored, closed);
    QCOMPARE(run.refused, open);
    QCOMPARE(headers, closed);
    QVERIFY(!run.clean());
    if (kept.contains("<ADATCSERE>")) QVERIFY(run.cut);
    if (open) {
        QVERIFY(!log.lines.isEmpty());
        QVERIFY2(log.lines.last().message.contains(QStringLiteral("csonka")), qPrintable(log.lines.last().message));
    }
}
