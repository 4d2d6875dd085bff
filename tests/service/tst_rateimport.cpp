// Exchange rates taken over from an exchange file written from the rate record's field table:
// stored rows checked field by field, refusals logged while the other records go on, the same
// file a second time storing nothing, and an unreadable file storing nothing.
#include "companyfixture.h"
#include "data/companyquery.h"
#include "data/records/masterrecords.h"
#include "service/importrun.h"
#include "service/rateimport.h"

#include <QFile>
#include <QtTest>

using namespace service;

namespace {

Money units(int64_t tenThousandths) { return Money::fromUnits(tenThousandths); }

// One "ARFOLYAM" record of an exchange file, one field a line.
QByteArray rateRecord(const QString &currency, const QString &date, const QString &unit, const QString &selling,
                      const QString &buying)
{
    return QStringLiteral("  <ARFOLYAM>\r\n    PENZNEM=\"%1\"\r\n    DATUM=\"%2\"\r\n    MENNY=\"%3\"\r\n"
                          "    FT=\"%4\" FT_V=\"%5\"\r\n  </ARFOLYAM>\r\n")
        .arg(currency, date, unit, selling, buying)
        .toUtf8();
}

// A rate file of two records, one field a line: the lines 2-7 and 8-14 (counted from 0).
QStringList cutRateLines()
{
    return {"<?xml version=\"1.0\"?>", "<ADATCSERE>",
            "  <ARFOLYAM>", "    PENZNEM=\"EUR\"", "    DATUM=\"2026.03.12\"", "    FT=\"391,50\"", "    FT_V=\"389,25\"",
            "  </ARFOLYAM>",
            "  <ARFOLYAM>", "    PENZNEM=\"EUR\"", "    DATUM=\"2026.03.13\"", "    MENNY=\"1\"", "    FT=\"392,00\"",
            "    FT_V=\"390,00\"", "  </ARFOLYAM>", "</ADATCSERE>"};
}

QVector<TDevizaRecord> rows()
{
    QVector<TDevizaRecord> out;
    mvdata::Query q(OpenCompanyDatabase());
    q.setSql(QStringLiteral("SELECT * FROM Devizak ORDER BY DEVIZANEM, DATUM"));
    if (!q.open()) return out;
    TDevizak row(&q);
    for (bool more = q.hasCurrentRow(); more && !q.eof(); more = q.next())
        if (row.Read()) out.append(row.rec);
    return out;
}

TDevizaRecord rate(const QString &code, const QString &name, int unit, Money buying, Money selling, Money middle,
                   Money valuation, QDate date)
{
    return {code, name, unit, buying, selling, middle, valuation, date};
}

} // namespace

class TestRateImport : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<CompanyFixture> m_world;
    QString m_path;

    bool write(const QByteArray &bytes)
    {
        QFile f(m_path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }

private slots:
    void init()
    {
        m_world = std::make_unique<CompanyFixture>();
        QVERIFY2(m_world->ready(), qPrintable(m_world->error));
        QVERIFY(m_world->open());
        mvdata::CompanyDatabase &db = m_world->gear.database();
        QVERIFY(db.exec(QStringLiteral("DELETE FROM Devizak")));
        QVERIFY(addRow(db, QStringLiteral("Devizak"),
                       {{"DEVIZANEM", QStringLiteral("EUR")}, {"DEVIZANEV", QStringLiteral("Euró")}, {"MENNYISEG", 1},
                        {"VETELI", qint64(3850000)}, {"ELADASI", qint64(3950000)}, {"MNB", qint64(3900000)},
                        {"ERTEKELESI", qint64(3920000)}, {"DATUM", QDate(2024, 1, 2)}}));
        QVERIFY(addRow(db, QStringLiteral("Devizak"),
                       {{"DEVIZANEM", QStringLiteral("EUR")}, {"DEVIZANEV", QStringLiteral("Euró")}, {"MENNYISEG", 1},
                        {"VETELI", qint64(3860000)}, {"ELADASI", qint64(3960000)}, {"MNB", qint64(3910000)},
                        {"ERTEKELESI", qint64(3930000)}, {"DATUM", QDate(2024, 3, 1)}}));
        m_path = m_world->root.path() + QStringLiteral("Feladas.xml");
    }
    void cleanup() { m_world.reset(); }

    void ratesStoredAndRefusalsLogged()
    {
        const QVector<TDevizaRecord> before = rows();
        QVERIFY(write("<?xml version=\"1.0\"?>\r\n<ADATCSERE>\r\n"
                      + rateRecord("eur", "2024.03.04", "100", "400,50", "398,25")   // a new day of EUR
                      + rateRecord("EUR", "2024-03-01", "1", "1", "1")               // the day is stored
                      + rateRecord("ft", "2024.03.04", "1", "1", "1")                // "FT" is HUF
                      + rateRecord("CHF", "1979.12.31", "1", "420", "410")           // before 1980
                      + rateRecord("GBP", "nem dátum", "10", "4800", "4700")        // unreadable date
                      + rateRecord("EUR", "2024.03.04", "1", "401", "399")           // taken in this run
                      + "  <SZAMLA SZAMLASZAM=\"1\">\r\n  </SZAMLA>\r\n</ADATCSERE>\r\n"));
        TImportLog log;
        const TRateImportRun run = ImportExchangeRateFile(m_path, log);
        QVERIFY(run.read);
        QCOMPARE(run.found, 6);
        QCOMPARE(run.stored, 3);

        const Money one = Money::fromInt(1);
        const QVector<TDevizaRecord> after = rows();
        QCOMPARE(after.size(), 5);
        QCOMPARE(after[0], before[0]);
        QCOMPARE(after[1], before[1]);   // the refused record left the stored day as it was
        QCOMPARE(after[2], rate("EUR", QStringLiteral("Euró"), 1, units(3982500), units(4005000), units(3900000),
                                units(3920000), QDate(2024, 3, 4)));
        QCOMPARE(after[3], rate("GBP", QString(), 10, units(47000000), units(48000000), one, one, QDate(1980, 1, 1)));
        QCOMPARE(after[4], rate("HUF", QString(), 1, one, one, one, one, QDate(2024, 3, 4)));

        const QString taken = QStringLiteral("A tételben megjelölt devizanemhez az adott napra már van árfolyamtétel rögzítve!");
        QCOMPARE(log.lines.size(), 3);
        QCOMPARE(log.lines[0], (TImportLogLine{"EUR", "2024.03.01.", taken}));
        QCOMPARE(log.lines[1], (TImportLogLine{"CHF", "1979.12.31.",
                                               QStringLiteral("A tételben megjelölt dátum nem lehet 1980.01.01. előtti!")}));
        QCOMPARE(log.lines[2], (TImportLogLine{"EUR", "2024.03.04.", taken}));

        // The same file again stores nothing.
        TImportLog again;
        const TRateImportRun second = ImportExchangeRateFile(m_path, again);
        QCOMPARE(second.found, 6);
        QCOMPARE(second.stored, 0);
        QCOMPARE(rows(), after);
        QCOMPARE(again.lines.size(), 6);
    }

    // A rate file cut after any of its lines, or inside a value of its last record, stores its
    // whole records only: the record it ends in is refused with a line (its missing rates would
    // stand as 1.0000 and value the day's vouchers at one forint), and the count line counts
    // every rate record read.
    void cutRateFile_data()
    {
        QTest::addColumn<int>("whole");
        QTest::addColumn<int>("part");
        const QStringList lines = cutRateLines();
        for (int k = 1; k < lines.size(); ++k) QTest::addRow("after line %d", k) << k << 0;
        // Three characters into each value of the second record.
        for (int k = 9; k <= 13; ++k) QTest::addRow("inside the value on line %d", k + 1) << k << int(lines[k].indexOf(u'"')) + 4;
        QTest::addRow("whole file") << int(lines.size()) << 0;
    }
    void cutRateFile()
    {
        QFETCH(int, whole);
        QFETCH(int, part);
        const QStringList lines = cutRateLines();
        QString text;
        for (int i = 0; i < whole; ++i) text += lines[i] + QStringLiteral("\r\n");
        if (part > 0) text += lines[whole].left(part);
        QVERIFY(write(text.toUtf8()));
        const QVector<TDevizaRecord> before = rows();
        // Lines 2-7 hold the first record, 8-14 the second (its opening tag on line 8).
        const int opened = (whole > 2) + (whole > 8);
        const int closed = (whole > 7) + (whole > 14);
        TImportLog log;
        const TImportRun run = ImportExchangeFile(TImportSource::AnyXml, m_path, log, {});
        AddRunCountLines(log, run, m_path);
        QVERIFY(run.read);
        QCOMPARE(run.found, opened);
        QCOMPARE(run.rates, closed);
        QCOMPARE(run.refused, opened - closed);
        QCOMPARE(run.cut, whole < lines.size() && whole >= 2);
        // The whole records stored as written (12 and 13 March: 391.50 / 389.25, 392.00 / 390.00);
        // nothing at the cleared record's 1.0000.
        const QVector<TDevizaRecord> after = rows();
        QCOMPARE(after.size(), before.size() + closed);
        const Money one = Money::fromInt(1);
        for (const TDevizaRecord &r : after) QVERIFY(r.ELADASI != one && r.VETELI != one);
        if (closed >= 1) QCOMPARE(after[2].ELADASI, units(3915000));
        if (closed == 2) QCOMPARE(after[3].VETELI, units(3900000));
        const QStringList messages = [&] {
            QStringList out;
            for (const TImportLogLine &l : log.lines) out << l.message;
            return out;
        }();
        const QString all = messages.join(u'\n');
        const int refusals = int(std::count_if(messages.begin(), messages.end(),
                                               [](const QString &m) { return m.contains(QStringLiteral("nem került tárolásra")); }));
        QVERIFY2(refusals == opened - closed, qPrintable(all));
        // A cut file says that its end is missing, also when the cut falls between two records;
        // the declaration alone holds no record at all.
        QCOMPARE(messages.contains(QStringLiteral("Az adatcsere-állomány csonka, a vége hiányzik: csak a lezárt tételei vehetők át, "
                                                  "az állomány a helyén marad.")),
                 run.cut);
        const QString countLine = whole == 1
                                      ? QStringLiteral("Az adatcsere-állomány üres, egyetlen tételt sem tartalmaz; az állomány a helyén marad.")
                                      : QStringLiteral("%1 importálható bizonylatból 0 bizonylat importálása volt sikeres!").arg(opened);
        QVERIFY2(messages.contains(countLine), qPrintable(all));
    }

    void unreadableFileStoresNothing_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("logged");
        QTest::newRow("missing") << QByteArray() << false << "nem található";
        QTest::newRow("overlong line") << QByteArray("<ARFOLYAM>\n" + QByteArray(2 * 1024 * 1024, 'x') + "\n") << false
                                       << "túl hosszú";
        QTest::newRow("foreign") << QByteArray("PK\x03\x04 binary") << true << "";
    }
    void unreadableFileStoresNothing()
    {
        QFETCH(QByteArray, contents);
        QFETCH(bool, read);
        QFETCH(QString, logged);
        if (!contents.isEmpty()) QVERIFY(write(contents));
        const QVector<TDevizaRecord> before = rows();
        TImportLog log;
        const TRateImportRun run = ImportExchangeRateFile(m_path, log);
        QCOMPARE(run.read, read);
        QCOMPARE(run.stored, 0);
        QCOMPARE(rows(), before);
        if (logged.isEmpty()) {
            QVERIFY(log.lines.isEmpty());
        } else {
            QCOMPARE(log.lines.size(), 1);
            QVERIFY2(log.lines.first().message.contains(logged), qPrintable(log.lines.first().message));
        }
    }
};

QTEST_GUILESS_MAIN(TestRateImport)
#include "tst_rateimport.moc"
