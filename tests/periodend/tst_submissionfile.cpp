// The ".imp" files for the tax authority's form-filling program: the EU listing file compared
// byte for byte with a golden file, its pages of 24 lines, the VAT return's rows, and the
// refusals that leave no file (no field map, no form section, no folder, a partner without an
// EU tax number).
#include "data/cegadatok.h"
#include "periodend/submissionfile.h"
#include "platform/codepage.h"
#include "platform/inifile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace periodend;

namespace {

const QString MapFile = QStringLiteral(MV_FIXTURES_DIR "/AbevAtad.ini");

TCegAdatRecord company()
{
    TCegAdatRecord c;
    c.Nev = QStringLiteral("Próba Kft.");
    c.Irsz = QStringLiteral("1111");
    c.Varos = QStringLiteral("Budapest");
    c.Cim = QStringLiteral("Fő utca 1.");
    c.UgyintTelefon = QStringLiteral("06-1-123-4567");
    c.Ugyintezo = QStringLiteral("Kovács Éva");
    c.AdoSzam = QStringLiteral("12345678-2-42");
    c.EUAdoSzam = QStringLiteral("HU12345678");
    c.Bank[0] = QStringLiteral("Első Bank");
    c.BankSzla[0] = QStringLiteral("111111112222222233333333");
    c.AFAGyakorisag = 1;
    return c;
}

TAFAListaParameter params(const QString &folder)
{
    TAFAListaParameter p;
    p.EV = 2004;
    p.EU2004 = true;
    p.ISZAK_TOL = QDate(2004, 5, 1);
    p.ISZAK_IG = QDate(2004, 6, 30);
    p.BENYUJTDAT = QDate(2004, 7, 20);
    p.ATADASUTVONAL = folder;
    return p;
}

TEuReturnRow listingRow(const QString &euNumber, qint64 thousands, const QString &codes)
{
    TEuReturnRow r;
    r.PARTNER = euNumber;
    r.NEV = euNumber;
    r.EUADOSZAM = euNumber;
    r.AFASOR = codes;
    r.EZEROSSZEG = Money::fromInt(thousands);
    r.OSSZEG = Money::fromInt(thousands * 1000);
    return r;
}

// The listing rows of the cases: the shipped EU rows and an intermediary-trade row of each.
const TEuRowSet SalesRows{{QStringLiteral("01")}, {QStringLiteral("68")}};
const TEuRowSet PurchaseRows{{QStringLiteral("06"), QStringLiteral("07"), QStringLiteral("08")}, {QStringLiteral("67")}};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestSubmissionFile : public QObject {
    Q_OBJECT

private slots:
    // Three listing rows, one of them intermediary: the file equals the golden file (code page
    // 1250, CR LF, the line count in the second line).
    void euListingMatchesGoldenFile()
    {
        QTemporaryDir dir;
        const QVector<TEuReturnRow> rows{listingRow("ATU12345678", 13, "01"), listingRow("ATU12345678", 8, "68"),
                                         listingRow("DE123456789", 4, "01")};
        const TSubmissionResult r =
            WriteEuListingSubmission(rows, EuSales, SalesRows, params(dir.path() + u'/'), company(), MapFile);
        QVERIFY2(r.Written, qPrintable(r.Error));
        QCOMPARE(r.FileName, dir.filePath(QStringLiteral("0460_12345678-2-42.imp")));
        const QByteArray golden = readAll(QStringLiteral(MV_FIXTURES_DIR "/0460_golden.imp"));
        QVERIFY(!golden.isEmpty());
        QCOMPARE(readAll(r.FileName), golden);
    }

    // A page holds 24 lines: the 25th opens page 2 as its line 1, the header counts the pages
    // and the line count is the file's.
    void pagesOf24Lines_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("lastLineCode");
        QTest::newRow("24 rows") << 24 << 1 << QStringLiteral("0461B24C[1]");
        QTest::newRow("25 rows") << 25 << 2 << QStringLiteral("0461B01C[2]");
        QTest::newRow("48 rows") << 48 << 2 << QStringLiteral("0461B24C[2]");
        QTest::newRow("49 rows") << 49 << 3 << QStringLiteral("0461B01C[3]");
        QTest::newRow("none") << 0 << 1 << QStringLiteral("0461A010");
    }
    void pagesOf24Lines()
    {
        QFETCH(int, rows);
        QFETCH(int, pages);
        QFETCH(QString, lastLineCode);
        QVector<TEuReturnRow> listing;
        for (int i = 0; i < rows; ++i) listing << listingRow(QStringLiteral("DE%1").arg(100000000 + i), i + 1, "06, 07");
        IniFile map(MapFile);
        QStringList lines;
        QVERIFY(EuListingSubmissionLines(listing, EuPurchases, PurchaseRows, params(QString()), company(), map, lines,
                                         nullptr));
        QCOMPARE(lines[0], QStringLiteral("$ny_azon=0461A"));
        QCOMPARE(lines[1], QStringLiteral("$sorok_száma=%1").arg(5 + 10 + 3 * rows));
        QCOMPARE(lines.size(), 5 + 10 + 3 * rows);
        QCOMPARE(lines[3], QStringLiteral("$d_lap1=01,%1").arg(pages));
        QVERIFY(lines.last().startsWith(lastLineCode + u'='));
        if (rows > 0) QCOMPARE(lines.last().section(u'=', 1), QString::number(rows));
    }

    // The return: quarterly keys, the company and bank fields, and the rows: an "E" row is left
    // out but counts, zero amounts and a row mapped to "0" give no line, rows past "Sorok" none.
    void vatReturnLines()
    {
        IniFile map(MapFile);
        TAFAListaParameter p = params(QString());
        p.ISZAK_TOL = QDate(2004, 4, 1);
        const QVector<TVatReturnRow> rows{{"01", 12, 3}, {"E1", 5, 5}, {"03", 7, 9}, {"04", 0, 0}, {"05", 1, 1}};
        QStringList lines;
        QVERIFY(VatReturnSubmissionLines(rows, p, company(), map, lines, nullptr));
        const QStringList expected{
            "$ny_azon=0465A", "$sorok_száma=23", "$d_lapok_száma=1", "$d_lap1=04,1",
            "$info=ÁFA Feladás  -  Vantorp Kft.",
            "0465A003=X", "0465A004=2", "0465A006=12345678-2-42", "0465A007=Próba Kft.", "0465A008=1111",
            "0465A009=Budapest", "0465A010=Fő utca 1.", "0465A011=06-1-123-4567", "0465A012=Kovács Éva",
            "0465A013=20040401", "0465A014=20040630", "0465A015=11111111", "0465A016=2222222233333333",
            "0465A017=Első Bank", "0465A018=20040720", "0465B1=12", "0465D1=3", "0465B3=7"};
        QCOMPARE(lines, expected);
        // Monthly: the month in two digits.
        TCegAdatRecord monthly = company();
        monthly.AFAGyakorisag = 0;
        QVERIFY(VatReturnSubmissionLines(rows, p, monthly, map, lines, nullptr));
        QCOMPARE(lines.mid(5, 2), (QStringList{"0465A001=X", "0465A002=04"}));
    }

    void communityTaxDigits_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("digits");
        QTest::newRow("plain") << "HU12345678" << "12345678";
        QTest::newRow("blank") << "HU 12345678" << "12345678";
        QTest::newRow("dash") << "HU-12345678" << "12345678";
        QTest::newRow("empty") << "" << "";
    }
    void communityTaxDigits()
    {
        QFETCH(QString, number);
        QFETCH(QString, digits);
        QCOMPARE(CommunityTaxDigits(number), digits);
    }

    // Each refusal says why and leaves the earlier file as it was; none writes a file with an
    // empty form identifier or without the company's tax number.
    void refusals_data()
    {
        QTest::addColumn<QString>("map");
        QTest::addColumn<QString>("folder");   // "ok" an existing folder, "missing" one that is not there, "" none
        QTest::addColumn<QString>("euNumber");
        QTest::addColumn<QString>("taxNumber");
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("message");
        const QString tax = QStringLiteral("12345678-2-42");
        QTest::newRow("no field map") << "missing.ini" << "ok" << "ATU1" << tax << 0 << "mezőtáblája";
        QTest::newRow("no form section") << "empty.ini" << "ok" << "ATU1" << tax << 1 << "\"0461\" szakasz";
        QTest::newRow("no form identifier") << "noid.ini" << "ok" << "ATU1" << tax << 1 << "(NyAzon)";
        QTest::newRow("folder not there") << "" << "missing" << "ATU1" << tax << 0 << "nem létezik";
        QTest::newRow("transfer without folder") << "" << "" << "ATU1" << tax << 0 << "Nincs megadva";
        QTest::newRow("company without tax number") << "" << "ok" << "ATU1" << "" << 0 << "adószámát";
        QTest::newRow("partner without EU number") << "" << "ok" << "" << tax << 0 << "nincs közösségi adószáma";
    }
    void refusals()
    {
        QFETCH(QString, map);
        QFETCH(QString, folder);
        QFETCH(QString, euNumber);
        QFETCH(QString, taxNumber);
        QFETCH(int, which);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QString mapPath = MapFile;
        if (map == QLatin1String("empty.ini") || map == QLatin1String("noid.ini")) {
            mapPath = dir.filePath(map);
            QFile f(mapPath);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(map == QLatin1String("empty.ini") ? "[2004EU]\r\nNyAzon=X\r\n" : "[0461]\r\nKozAdoSzam=0461A001\r\n");
        } else if (!map.isEmpty()) {
            mapPath = dir.filePath(map);
        }
        TAFAListaParameter p = params(folder == QLatin1String("ok")        ? dir.path()
                                      : folder == QLatin1String("missing") ? dir.filePath(QStringLiteral("nincs"))
                                                                           : QString());
        p.ATADAS = true;
        TCegAdatRecord c = company();
        c.AdoSzam = taxNumber;
        const QString earlier = dir.filePath(SubmissionFileName(EuFormId(which), company().AdoSzam));
        {
            QFile f(earlier);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("earlier");
        }
        TEuReturnRow row = listingRow(euNumber, 5, which ? "06" : "01");
        row.NEV = QStringLiteral("Gamma Kft.");
        const TSubmissionResult r = WriteEuListingSubmission({row}, which, which ? PurchaseRows : SalesRows, p, c, mapPath);
        QVERIFY(!r.Written);
        QVERIFY2(r.Error.contains(message), qPrintable(r.Error));
        if (euNumber.isEmpty()) QVERIFY(r.Error.contains(QStringLiteral("Gamma Kft.")));
        QCOMPARE(readAll(earlier), QByteArray("earlier"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).filter(QStringLiteral(".imp")).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSubmissionFile)
#include "tst_submissionfile.moc"
