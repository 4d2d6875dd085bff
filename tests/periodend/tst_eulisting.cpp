// The EU listings: building the partner, voucher and listing tables from the VAT lines, the
// thousands of a row, the rounding of the thousands column, and the saved listing file.
#include "periodend/eulisting.h"
#include "periodend/eulistingparams.h"
#include "periodend/eulistingrun.h"
#include "periodend/vatreturns.h"
#include "data/storage/query.h"
#include "platform/codepage.h"
#include "reports/listengine.h"
#include "reports/listkinds.h"
#include "vatfixture.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QTemporaryDir>
#include <QtTest>

using namespace periodend;

namespace {

TEuVatLine line(const QString &journal, const QString &number, int lineNo, qint64 net, const QStringList &codes,
                const QString &remark = QString())
{
    TEuVatLine l;
    l.EV = 2004;
    l.NAPLOJEL = journal;
    l.BIZONYSZAM = number;
    l.SZAMLASZAM = QStringLiteral("E-") + number;
    l.TELJESKELT = QDate(2004, 5, 10);
    l.AFADATUM = QDate(2004, 5, 12);
    l.MEGJEGYZ1 = remark;
    for (int i = 0; i < codes.size(); ++i) l.AFABEVSOR[i] = codes[i];
    l.NETTO = Money::fromInt(net);
    l.TETELSORSZ = lineNo;
    return l;
}

TEuVoucherHead head(const QString &journal, const QString &number, const QString &partner, const QString &name,
                    const QString &euNumber)
{
    TEuVoucherHead h;
    h.EV = 2004;
    h.NAPLOJEL = journal;
    h.BIZONYSZAM = number;
    h.PARTNER = partner;
    h.NEV = name;
    h.EUADOSZAM = euNumber;
    h.SZEKIRSZ = QStringLiteral("1010");
    h.SZEKVAROS = QStringLiteral("Wien");
    h.SZEKCIM = QStringLiteral("Ring 1");
    return h;
}

// The row sets of the grouping cases: the shipped EU rows (0460 row 01, 0461 rows 06-08) and
// an intermediary-trade row of each, as a year whose rules name one would give them.
const TEuRowSet SalesRows{{QStringLiteral("01")}, {QStringLiteral("68")}};
const TEuRowSet PurchaseRows{{QStringLiteral("06"), QStringLiteral("07"), QStringLiteral("08")}, {QStringLiteral("67")}};

TEuReturnRow row(qint64 amount, qint64 thousands)
{
    TEuReturnRow r;
    r.PARTNER = QStringLiteral("P");
    r.AFASOR = QStringLiteral("01");
    r.OSSZEG = Money::fromInt(amount);
    r.EZEROSSZEG = Money::fromInt(thousands);
    return r;
}

// A voucher of the fixture year whose VAT lines carry the given return rows; every posting
// line names the partner.
bool storeVoucher(VoucherFixture &f, const QString &journal, const QString &number, const QDate &date,
                  const QString &partner, const QList<QPair<QStringList, qint64>> &lines)
{
    TBizonylat v(&f.gear.DB_BizFej, &f.gear.DB_BizAFA, &f.gear.DB_BizTetel);
    TBizonylatFejRecord h;
    TBizonylatFejek::ClearRecord(h);
    h.EV = int16_t(vatfixture::Year);
    h.NAPLOJEL = journal;
    h.BIZONYSZAM = number;
    h.SZAMLASZAM = QStringLiteral("E-") + number;
    h.BIZONYKELT = h.TELJESKELT = h.AFADATUM = h.FIZETHATAR = date;
    h.PARTNER = partner;
    TKontirBuffer items;
    TAFAKepBuffer vat;
    for (const auto &[rows, net] : lines) {
        TBizonylatAFARecord a = vatLine(net, net, 0, 513);
        for (int i = 0; i < rows.size(); ++i) a.AFABEVSOR[size_t(i)] = rows[i];
        vat.Add(a);
        TBizonylatTetelRecord item = postingLine("311", "911", net);
        item.PARTNER = partner;
        items.Add(item);
    }
    h.SOROK_KONT = int16_t(items.Count());
    h.SOROK_AFA = int16_t(vat.Count());
    v.SetHeader(h);
    v.SetPostingLines(items);
    v.SetVatLines(vat);
    return v.Save(TPeriodLocks::Override);
}

// The sales listing of salesRowsPerGroup: BETA 3 000, ALFA 12 500 and ALFA intermediary 7 600.
TEuListing salesListing()
{
    const QVector<TEuVatLine> lines{line("V", "1", 1, 10000, {"01"}, QStringLiteral("első szállítás")),
                                    line("V", "1", 2, 7600, {"68"}), line("V", "2", 1, 2500, {"01"}),
                                    line("V", "3", 1, 3000, {"01"})};
    const QVector<TEuVoucherHead> heads{head("V", "3", "BETA", "Beta GmbH", "ATU22222222"),
                                        head("V", "1", "ALFA", "Zeta Alfa SRL", "RO1111"),
                                        head("V", "2", "ALFA", "Zeta Alfa SRL", "RO1111")};
    TEuListing l;
    BuildEuListing(EuSales, SalesRows, lines, heads, l);
    return l;
}

TListaData salesData(bool remarks)
{
    TListaData d;
    d.ListKind = reports::KindEuSales;
    d.CompanyName = QStringLiteral("Próba Kft.");
    d.CompanyEuTaxNumber = QStringLiteral("HU12345678");
    d.CompanyAddress = QStringLiteral("1111 Budapest, Fő utca 1.");
    d.AFALista.EV = 2004;
    d.AFALista.ISZAK_TOL = QDate(2004, 5, 1);
    d.AFALista.ISZAK_IG = QDate(2004, 6, 30);
    d.AFALista.MEGJEGYZ = remarks;
    return d;
}

// The pages of a listing printed with no creation date.
QList<QString> printed(const TEuListing &l, const TListaData &data, int *pages, std::function<bool()> cancelled = {})
{
    TListPrinter printer;
    TListLanguages common;
    reports::FillCommonListLanguages(common);
    printer.CommonLanguages = &common;
    TEuListingPrint print(l, printer, common);
    print.ShowProgressWindow = false;
    print.Cancelled = std::move(cancelled);
    reports::THeaderContext c;
    c.Datumozo = 1;
    *pages = print.Run(data, c);
    QList<QString> out;
    for (int i = 0; i < printer.Document.PageCount(); ++i) out << printer.Document.Page(i).join(u'\n');
    return out;
}

} // namespace

class TestEuListing : public QObject {
    Q_OBJECT

private slots:
    void thousands_data()
    {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<qint64>("thousands");
        QTest::newRow("1 499") << qint64(14990000) << qint64(1);
        QTest::newRow("2 500 to even") << qint64(25000000) << qint64(2);
        QTest::newRow("3 500 to even") << qint64(35000000) << qint64(4);
        QTest::newRow("just above a half") << qint64(25000001) << qint64(3);
        QTest::newRow("credit -2 500") << qint64(-25000000) << qint64(-2);
        QTest::newRow("credit -1 501") << qint64(-15010000) << qint64(-2);
        QTest::newRow("499,9999") << qint64(4999999) << qint64(0);
    }
    void thousands()
    {
        QFETCH(qint64, units);
        QFETCH(qint64, thousands);
        QCOMPARE(ThousandsHalfEven(Money::fromUnits(units)), Money::fromInt(thousands));
    }

    // A stop at any question of the run, down to the last one before the pages are handed
    // over, leaves no page. The listing has 3 rows (BETA; ALFA; ALFA intermediary) and 4
    // vouchers behind them (V3; V1, V2; V1): each pass asks at the 3 rows of either part and
    // at the 4 vouchers of the analytic part, 2 x (2 x 3 + 4) = 20, and once more at the end: 21.
    void stopAtAnyQuestionLeavesNoPage()
    {
        int whole = 0;
        QVERIFY(!printed(salesListing(), salesData(false), &whole).isEmpty());
        QVERIFY(whole > 0);
        int asked = 0;
        QVERIFY(!printed(salesListing(), salesData(false), &whole, [&asked] { ++asked; return false; }).isEmpty());
        QCOMPARE(asked, 21);
        for (int stopAt = 1; stopAt <= asked; ++stopAt) {
            int n = 0, pages = -1;
            const QList<QString> out = printed(salesListing(), salesData(false), &pages, [&n, stopAt] { return ++n >= stopAt; });
            QCOMPARE(pages, 0);
            QVERIFY2(out.isEmpty(), qPrintable(QString::number(stopAt)));
        }
    }

    // A sales partner with ordinary and intermediary lines gets two rows; partners come in the
    // order of the heads (by name), the amounts by hand: 10 000 + 2 500 and 7 600.
    void salesRowsPerGroup()
    {
        const QVector<TEuVatLine> lines{line("V", "1", 1, 10000, {"01"}), line("V", "1", 2, 7600, {"68"}),
                                        line("V", "2", 1, 2500, {"01", "05"}), line("V", "3", 1, 3000, {"01"}),
                                        line("V", "4", 1, 900, {"05"})};
        const QVector<TEuVoucherHead> heads{head("V", "3", "BETA", "Beta GmbH", "ATU22222222"),
                                            head("V", "1", "ALFA", "Zeta Alfa SRL", "RO1111"),
                                            head("V", "2", "ALFA", "Zeta Alfa SRL", "RO1111"),
                                            head("V", "4", "GAMMA", "Gamma", "")};
        TEuListing l;
        QVERIFY(BuildEuListing(EuSales, SalesRows, lines, heads, l));
        QCOMPARE(l.Partners.size(), 2);   // GAMMA's voucher carries no listed code
        QCOMPARE(l.Partners[0].PARTNER, QStringLiteral("BETA"));
        QCOMPARE(l.Rows.size(), 3);
        QCOMPARE(l.Rows[0].PARTNER, QStringLiteral("BETA"));
        QCOMPARE(l.Rows[0].OSSZEG, Money::fromInt(3000));
        QCOMPARE(l.Rows[0].EZEROSSZEG, Money::fromInt(3));
        QCOMPARE(l.Rows[1].AFASOR, QStringLiteral("01"));
        QCOMPARE(l.Rows[1].OSSZEG, Money::fromInt(12500));
        QCOMPARE(l.Rows[1].EZEROSSZEG, Money::fromInt(12));   // 12,5 to the even thousand
        QCOMPARE(l.Rows[1].IRSZAM, QStringLiteral("1010"));
        QCOMPARE(l.Rows[2].AFASOR, QStringLiteral("68"));
        QVERIFY(IsEuIntermediaryRow(l.RowSet, l.Rows[2].AFASOR));
        QVERIFY(!IsEuIntermediaryRow(l.RowSet, l.Rows[1].AFASOR));
        QCOMPARE(l.Rows[2].OSSZEG, Money::fromInt(7600));
        QCOMPARE(l.Rows[2].EZEROSSZEG, Money::fromInt(8));
        // The voucher rows under each listing row.
        QCOMPARE(l.VouchersOf(l.Rows[1]).size(), 2);
        QCOMPARE(l.VouchersOf(l.Rows[2]).size(), 1);
        QCOMPARE(l.VouchersOf(l.Rows[2])[0]->BIZONYLATSZAM, QStringLiteral("1"));
        QVERIFY(l.VouchersWithoutPartner.isEmpty());
    }

    // The vouchers read again after the editor: the same reading changes nothing; voucher 2
    // deleted and voucher 3's amount changed meanwhile are both named, once each.
    void changedVouchersNamed()
    {
        const TEuListing before = salesListing();
        QVERIFY(EuListingChangedVouchers(before, salesListing()).isEmpty());
        const QVector<TEuVatLine> lines{line("V", "1", 1, 10000, {"01"}, QStringLiteral("első szállítás")),
                                        line("V", "1", 2, 7600, {"68"}), line("V", "3", 1, 3100, {"01"})};
        const QVector<TEuVoucherHead> heads{head("V", "3", "BETA", "Beta GmbH", "ATU22222222"),
                                            head("V", "1", "ALFA", "Zeta Alfa SRL", "RO1111")};
        TEuListing now;
        QVERIFY(BuildEuListing(EuSales, SalesRows, lines, heads, now));
        QStringList changed = EuListingChangedVouchers(before, now);
        changed.sort();
        QCOMPARE(changed.size(), 2);
        QVERIFY(changed[0].endsWith(QStringLiteral("/V/2")));
        QVERIFY(changed[1].endsWith(QStringLiteral("/V/3")));
    }

    // A purchase line under both 06 and 07 is one line: two voucher rows before the merge, one
    // merged row "06, 07" after it, its amount counted once in the voucher and the listing; its
    // deductible row 21 is not a listing row.
    void lineUnderTwoCodesCountsOnce()
    {
        const QVector<TEuVatLine> lines{line("SZ", "7", 1, 5000, {"06", "07", "21"}), line("SZ", "7", 2, 1000, {"08", "21"}),
                                        line("SZ", "7", 3, 400, {"67"})};
        const QVector<TEuVoucherHead> heads{head("SZ", "7", "DE1", "Lieferant AG", "DE123456789")};
        TEuListing l;
        QVERIFY(BuildEuListing(EuPurchases, PurchaseRows, lines, heads, l));
        QCOMPARE(l.Rows.size(), 2);
        QCOMPARE(l.Rows[0].AFASOR, QStringLiteral("06, 07, 08"));
        QCOMPARE(l.Rows[0].OSSZEG, Money::fromInt(6000));
        QCOMPARE(l.Rows[1].AFASOR, QStringLiteral("67"));
        QCOMPARE(l.Rows[1].OSSZEG, Money::fromInt(400));
        QCOMPARE(l.Rows[1].EZEROSSZEG, Money::fromInt(0));
        QCOMPARE(l.Vouchers.size(), 2);
        QCOMPARE(l.Vouchers[0].AFASOR, QStringLiteral("06, 07, 08"));
        QCOMPARE(l.Vouchers[0].OSSZEG, Money::fromInt(6000));
        QCOMPARE(l.Vouchers[1].AFASOR, QStringLiteral("67"));
        QCOMPARE(l.VouchersOf(l.Rows[0]).size(), 1);
    }

    // Vouchers without a partner are named, never listed; without any listed line the build
    // says there is nothing.
    void nothingToList()
    {
        TEuListing l;
        QVERIFY(!BuildEuListing(EuSales, SalesRows, {}, {}, l));
        QVERIFY(!BuildEuListing(EuSales, SalesRows, {line("V", "9", 1, 1000, {"01"})}, {}, l));
        QCOMPARE(l.VouchersWithoutPartner, QStringList{QStringLiteral("V/9")});
        QVERIFY(!BuildEuListing(EuPurchases, PurchaseRows, {line("V", "9", 1, 1000, {"01"})},
                                {head("V", "9", "X", "X", "ATU1")}, l));
    }

    void partnerWithoutEuTaxNumber()
    {
        TEuListing l;
        QVERIFY(BuildEuListing(EuSales, SalesRows, {line("V", "1", 1, 1000, {"01"}), line("V", "2", 1, 1000, {"01"})},
                               {head("V", "1", "A", "Alfa", "ATU1234"), head("V", "2", "B", "Beta Kft.", " ")}, l));
        QCOMPARE(PartnersWithoutEuTaxNumber(l), QStringList{QStringLiteral("Beta Kft.")});
    }

    void rounding_data()
    {
        QTest::addColumn<QList<qint64>>("amounts");
        QTest::addColumn<QList<qint64>>("before");
        QTest::addColumn<QList<qint64>>("after");
        QTest::addColumn<qint64>("left");
        // 4 200 rounds to 4, the rows to 1 + 1 + 1: the first row goes up to 2.
        QTest::newRow("three of 1 400") << QList<qint64>{1400, 1400, 1400} << QList<qint64>{1, 1, 1}
                                        << QList<qint64>{2, 1, 1} << qint64(0);
        // 600 shown as 1 is never moved, the shortfall of a row under 1 000 Ft stays visible.
        QTest::newRow("small rows untouched") << QList<qint64>{600, 600, 600} << QList<qint64>{1, 1, 1}
                                              << QList<qint64>{1, 1, 1} << qint64(-1);
        // 1 600 + 1 600 + 1 600 = 4 800 rounds to 5, the rows to 6: the first rounded-up row goes down.
        QTest::newRow("over goes down") << QList<qint64>{1600, 1600, 1600} << QList<qint64>{2, 2, 2}
                                        << QList<qint64>{1, 2, 2} << qint64(0);
        // A row already exact is skipped; a hand-typed row below its amount goes up to its
        // upper thousand, overshooting the total by one, which stays visible.
        QTest::newRow("exact row skipped") << QList<qint64>{3000, 2400} << QList<qint64>{3, 1}
                                           << QList<qint64>{3, 3} << qint64(-1);
        QTest::newRow("agreeing totals") << QList<qint64>{1499, 2500} << QList<qint64>{1, 3}
                                         << QList<qint64>{1, 3} << qint64(0);
    }
    void rounding()
    {
        QFETCH(QList<qint64>, amounts);
        QFETCH(QList<qint64>, before);
        QFETCH(QList<qint64>, after);
        QFETCH(qint64, left);
        QVector<TEuReturnRow> rows;
        for (int i = 0; i < amounts.size(); ++i) rows << row(amounts[i], before[i]);
        QCOMPARE(RoundEuThousands(rows), left);
        for (int i = 0; i < amounts.size(); ++i) QCOMPARE(rows[i].EZEROSSZEG, Money::fromInt(after[i]));
        QCOMPARE(EuThousandsDifference(rows), left);
    }

    // The saved listing reads back as it was written: merged code lists, amounts with
    // fractions, a name with quotes, "&" and "<", accented letters in the declared code page.
    void savedListingRoundTrip()
    {
        QTemporaryDir dir;
        TEuListing l;
        QVERIFY(BuildEuListing(EuPurchases, PurchaseRows,
                               {line("SZ", "7", 1, 5000, {"06", "07"}, QStringLiteral("gép \"A\" & <B>")),
                                line("SZ", "8", 1, 1234, {"67"})},
                               {head("SZ", "7", "DE1", QStringLiteral("Őrség & \"Társa\" <GmbH>"), "DE123456789"),
                                head("SZ", "8", "DE1", QStringLiteral("Őrség & \"Társa\" <GmbH>"), "DE123456789")},
                               l));
        l.Rows[0].OSSZEG = Money::fromUnits(50000001);
        TEuListingHeader h;
        h.Version = QStringLiteral("1.0.0.1");
        h.DataVersion = QStringLiteral("v1.9.6.");
        h.Now = QDateTime(QDate(2004, 7, 20), QTime(14, 5, 6));
        h.ListDateText = QStringLiteral("2004. 07. 20. 14:05:06");
        h.CompanyName = QStringLiteral("Próba Kft.");
        h.EuTaxNumber = QStringLiteral("HU12345678");
        h.Year = 2004;
        h.DateKind = 1;
        h.From = QDate(2004, 5, 1);
        h.To = QDate(2004, 6, 30);
        h.Order = 2;
        h.Remarks = true;
        const QString file = dir.filePath(EuListingFileName(l.Which, h.From, h.To));
        QCOMPARE(QFileInfo(file).fileName(), QStringLiteral("Bevallas0461_040501_040630.xml"));
        QVERIFY(SaveEuListingFile(file, h, l));

        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r\n"
                                 "<!DOCTYPE TOLVARXML_MIROVAN_BEVALLAS>\r\n<Bevallas>\r\n<BEVALLASADAT "));
        QVERIFY(bytes.contains(mv::encodeText(QStringLiteral("NEV=\"Őrség &amp; &quot;Társa&quot; &lt;GmbH&gt;\""),
                                              mv::TextCodec::Windows1250)));
        QVERIFY(bytes.contains("AFASOR=\"06, 07\""));
        QVERIFY(bytes.contains("TELJESITES=\"05/10/2004\" AFADATUM=\"05/12/2004\" OSSZEG=\"5000\""));
        QVERIFY(bytes.endsWith("</Bevallas>\r\n"));

        TEuListingHeader h2;
        TEuListing l2;
        QString error;
        QVERIFY2(LoadEuListingFile(file, h2, l2, &error), qPrintable(error));
        QCOMPARE(l2.Which, int(EuPurchases));
        QCOMPARE(h2.CompanyName, h.CompanyName);
        QCOMPARE(h2.ListDateText, h.ListDateText);
        QCOMPARE(h2.From, h.From);
        QCOMPARE(h2.To, h.To);
        QCOMPARE(h2.DateKind, 1);
        QCOMPARE(h2.Order, 2);
        QVERIFY(h2.Remarks);
        QCOMPARE(l2.Rows, l.Rows);
        QCOMPARE(l2.Partners.size(), 1);
        QCOMPARE(l2.Partners[0].NEV, l.Partners[0].NEV);
        QCOMPARE(l2.Vouchers.size(), 2);
        QCOMPARE(l2.Vouchers[0].MEGJEGYZES, l.Vouchers[0].MEGJEGYZES);
        QCOMPARE(l2.Vouchers[0].TELJESITES, QDate(2004, 5, 10));
        QCOMPARE(l2.VouchersOf(l2.Rows[0]).size(), 1);
        QCOMPARE(l2.VouchersOf(l2.Rows[1])[0]->OSSZEG, Money::fromInt(1234));
    }

    void damagedOrForeignFileRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("cut off") << QByteArray("<?xml version=\"1.0\"?>\r\n<!DOCTYPE TOLVARXML_MIROVAN_BEVALLAS>\r\n"
                                               "<Bevallas>\r\n<LISTATETEL PARTNER=\"A");
        QTest::newRow("other kind") << QByteArray("<?xml version=\"1.0\"?>\r\n<!DOCTYPE GENERAL>\r\n<Bevallas>\r\n"
                                                  "<LISTATETEL PARTNER=\"A\">\r\n</LISTATETEL>\r\n</Bevallas>\r\n");
        QTest::newRow("not xml") << QByteArray("0460_ listing");
    }
    void damagedOrForeignFileRefused()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Bevallas0460_040501_040630.xml"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        TEuListingHeader h;
        TEuListing l;
        l.Rows << row(1000, 1);
        QString error;
        QVERIFY(!LoadEuListingFile(file, h, l, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(l.Rows.isEmpty());
        QVERIFY(!LoadEuListingFile(dir.filePath(QStringLiteral("missing.xml")), h, l, &error));
    }

    // The analytic part lists each row with its vouchers (the intermediary one marked), then
    // the totals; the return part numbers the rows, marks the intermediary one with "X" and
    // totals the thousands: 3 + 12 + 8 = 23.
    void printedParts()
    {
        int pages = 0;
        const QList<QString> p = printed(salesListing(), salesData(true), &pages);
        QCOMPARE(pages, 2);
        QCOMPARE(p.size(), 2);
        QVERIFY(p[0].contains(QStringLiteral("Center;0460 - Közösségi termékértékesítések analitika")));
        QVERIFY(p[0].contains(QStringLiteral("Right;1/2. lap")));
        QVERIFY(p[0].contains(QStringLiteral("Left;1010. Wien, Ring 1")));
        QVERIFY(p[0].contains(QStringLiteral("Left;ÁFA sor: 68  közbenső vevő")));
        QVERIFY(p[0].contains(QStringLiteral("Left;első szállítás")));
        QVERIFY(p[0].contains(QStringLiteral("Left;2004. 05. 12.")));
        QVERIFY(p[0].contains(QStringLiteral("Right;23.100,00")));
        QVERIFY(p[0].contains(QStringLiteral("Right;23 ezer")));
        QVERIFY(!p[0].contains(QStringLiteral("Készült:")));
        // Partners in name order, each voucher under its own row: V-1's 10 000 under the
        // ordinary row, its 7 600 under the intermediary one.
        QVERIFY(p[0].indexOf(QStringLiteral("Beta GmbH")) < p[0].indexOf(QStringLiteral("Zeta Alfa SRL")));
        QVERIFY(p[0].indexOf(QStringLiteral("Right;10.000,00")) < p[0].indexOf(QStringLiteral("ÁFA sor: 68")));
        QVERIFY(p[0].indexOf(QStringLiteral("ÁFA sor: 68")) < p[0].indexOf(QStringLiteral("Right;7.600,00")));

        QVERIFY(p[1].contains(QStringLiteral("Center;0460 bevallás - közösségi termékértékesítések részletezése")));
        QVERIFY(p[1].contains(QStringLiteral("Right;2/2. lap")));
        QVERIFY(p[1].contains(QStringLiteral("Left;1111 Budapest, Fő utca 1.")));
        QVERIFY(p[1].contains(QStringLiteral("Right;01")));
        QVERIFY(p[1].contains(QStringLiteral("Right;03")));
        QVERIFY(p[1].contains(QStringLiteral("Left;U22222222")));
        QCOMPARE(p[1].count(QStringLiteral("Center;X")), 1);
        QVERIFY(p[1].contains(QStringLiteral("Right;12 ezer")));
        QVERIFY(p[1].contains(QStringLiteral("Right;23 ezer")));

        // Without remarks the voucher's remark is left out.
        QVERIFY(!printed(salesListing(), salesData(false), &pages)[0].contains(QStringLiteral("első szállítás")));
    }

    // A hundred partners number the return lines with three digits and run over pages.
    void hundredPartners()
    {
        TEuListing l;
        l.Which = EuSales;
        for (int i = 0; i < 100; ++i) {
            const QString code = QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0'));
            l.Partners << TEuPartnerRow{code, code, 0, QStringLiteral("DE%1").arg(100000000 + i), {}, {}, {}};
            l.Rows << TEuReturnRow{code, QStringLiteral("01"), code, QStringLiteral("DE%1").arg(100000000 + i),
                                   {}, {}, {}, Money::fromInt(2000), Money::fromInt(2)};
        }
        int pages = 0;
        const QList<QString> p = printed(l, salesData(false), &pages);
        QCOMPARE(pages, p.size());
        QVERIFY(pages > 3);
        const QString all = p.join(u'\n');
        QVERIFY(all.contains(QStringLiteral("Right;001\n")));
        QVERIFY(all.contains(QStringLiteral("Right;100\n")));
        QVERIFY(!all.contains(QStringLiteral("Right;01\n")));
        QVERIFY(p.last().contains(QStringLiteral("Right;200 ezer")));
        QVERIFY(p.last().contains(QStringLiteral("/%1. lap").arg(pages)));
    }

    void defaultPeriod_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::newRow("January: last quarter before") << QDate(2026, 1, 15) << QDate(2025, 10, 1) << QDate(2025, 12, 31);
        QTest::newRow("April: first quarter") << QDate(2026, 4, 30) << QDate(2026, 1, 1) << QDate(2026, 3, 31);
        QTest::newRow("July: second quarter") << QDate(2026, 7, 1) << QDate(2026, 4, 1) << QDate(2026, 6, 30);
        QTest::newRow("October: third quarter") << QDate(2026, 10, 31) << QDate(2026, 7, 1) << QDate(2026, 9, 30);
        QTest::newRow("November: this last quarter") << QDate(2026, 11, 2) << QDate(2026, 10, 1) << QDate(2026, 12, 31);
        QTest::newRow("2004 from May") << QDate(2004, 6, 10) << QDate(2004, 5, 1) << QDate(2004, 6, 30);
        QTest::newRow("before 2004") << QDate(2003, 2, 1) << QDate(2004, 5, 1) << QDate(2004, 6, 30);
    }
    void defaultPeriod()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QCOMPARE(EuListingDefaultPeriod(today), std::make_pair(from, to));
    }

    void periodChecks_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("message");
        QTest::newRow("two years") << QDate(2025, 12, 1) << QDate(2026, 1, 31) << "Nem egyezik a két évszám!";
        QTest::newRow("before May 2004") << QDate(2004, 4, 1) << QDate(2004, 6, 30)
                                         << "A megadott időszakról nem készíthet kimutatást!";
        QTest::newRow("backwards") << QDate(2025, 6, 30) << QDate(2025, 4, 1) << "Az időszakot nem jól adta meg!";
        QTest::newRow("sound") << QDate(2025, 4, 1) << QDate(2025, 6, 30) << "";
    }
    void periodChecks()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, message);
        const reports::TFilterCheck c = CheckEuListingPeriod(from, to);
        QCOMPARE(c.Message, message);
        if (!message.isEmpty()) QCOMPARE(c.Field, QStringLiteral("DatumTol"));
    }

    // The folder reaches the parameters only with the transfer asked for; the EU rules follow
    // the filing frequency.
    void parametersFromChoices()
    {
        TEuListingChoices c;
        c.From = QDate(2004, 4, 1);
        c.To = QDate(2004, 6, 30);
        c.Folder = QStringLiteral("/tmp/abev");
        c.Order = 2;
        TAFAListaParameter p = EuListingParameters(c, 1, false);
        QVERIFY(p.ATADASUTVONAL.isEmpty());
        QVERIFY(p.EU2004);
        QCOMPARE(p.SORREND, 2);
        QCOMPARE(p.EV, 2004);
        c.Transfer = true;
        p = EuListingParameters(c, 1, true);
        QCOMPARE(p.ATADASUTVONAL, QStringLiteral("/tmp/abev"));
        QVERIFY(!p.EU2004);
    }

    // The year rules give each listing its rows: the EU row sets of the shipped row file name
    // 01 for the sales and 06-08 for the acquisitions; 2003 has no EU row set, so nothing.
    void rowSetsOfTheYearRules_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("year");
        QTest::addColumn<QStringList>("ordinary");
        QTest::newRow("0460 of 2025") << int(EuSales) << 2025 << QStringList{"01"};
        QTest::newRow("0461 of 2025") << int(EuPurchases) << 2025 << QStringList{"06", "07", "08"};
        QTest::newRow("0461 of 2004") << int(EuPurchases) << 2004 << QStringList{"06", "07", "08"};
        QTest::newRow("0460 of 2003") << int(EuSales) << 2003 << QStringList{};
    }
    void rowSetsOfTheYearRules()
    {
        QFETCH(int, which);
        QFETCH(int, year);
        VoucherFixture f;
        QVERIFY(f.opened);
        const TEuRowSet set = EuRowSet(which, year);
        QTEST(set.Ordinary, "ordinary");
        QVERIFY(set.Intermediary.isEmpty());
    }

    // The fixture quarter read from the company. Worked out by hand from its vouchers: the
    // sales listing takes the two supplies of goods to other member states (row 01), the
    // Czech customer's 25 000 Ft (25 thousand) and the Austrian one's 40 000 Ft (40), partners
    // in name order; the export to the US (row 02), the domestic exempt sale (row 11) and an
    // Austrian supply after the quarter are not on it. The acquisition listing takes the German
    // supplier's 80 000 Ft (80) once, although the line is also under its deductible row 21.
    // The sales listing is then saved and registered twice over one register row.
    // A supply to another member state booked for a partner without a community tax number
    // (Alfa Kereskedő Kft., row 01 in March): the listing run refuses the listing before its
    // editor opens, naming the partner; nothing is registered, saved or written, and saving it
    // directly is refused the same way.
    void partnerWithoutEuTaxNumberRefusesTheListing()
    {
        VoucherFixture f;
        QVERIFY(f.opened);
        QVERIFY(vatfixture::store(f));
        QVERIFY(storeVoucher(f, "V", "EU0009", QDate(2025, 3, 5), "VEVO1", {{{"01"}, 7000}}));
        QTemporaryDir submission;
        TListaData data;
        data.ListKind = reports::KindEuSales;
        data.CompanyName = QStringLiteral("Próba Kft.");
        data.AFALista = vatfixture::quarter();
        data.AFALista.ATADAS = true;
        data.AFALista.ATADASUTVONAL = submission.path();
        // Should the editor or the preview open all the same, it is closed and the test fails.
        bool dialogOpened = false;
        QTimer guard;
        QObject::connect(&guard, &QTimer::timeout, [&] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                dialogOpened = true;
                w->close();
            }
        });
        guard.start(200);
        RunEuListing(data, nullptr);
        guard.stop();
        QVERIFY(!dialogOpened);
        QCOMPARE(f.seam.messages.size(), qsizetype(1));
        QCOMPARE(f.seam.messages[0].text,
                 QStringLiteral("Az alábbi partnereknek nincs közösségi adószáma, a kimutatás nem készíthető el: Alfa Kereskedő Kft."));
        QCOMPARE(f.count(QStringLiteral("KeszAFAListak")), 0);
        QVERIFY(QDir(FinishedVatListFolder()).entryList(QDir::Files).isEmpty());
        QVERIFY(QDir(submission.path()).entryList(QDir::Files).isEmpty());

        reports::TListQueryResult result;
        QVERIFY(reports::RunListQuery(data, f.db(), result));
        TEuListing l;
        QVERIFY(BuildEuListing(EuSales, EuRowSet(EuSales, 2025), *result.ListaQ, *result.Lista2Q, l));
        result = {};
        bool registered = true;
        QString error;
        QVERIFY(!SaveEuReturn(f.db(), data, l, reports::THeaderContext(), TEuReturnMark{}, &registered, &error));
        QVERIFY(!registered);
        QVERIFY(error.endsWith(QStringLiteral("Alfa Kereskedő Kft.")));
        QCOMPARE(f.count(QStringLiteral("KeszAFAListak")), 0);
        QVERIFY(QDir(FinishedVatListFolder()).entryList(QDir::Files).isEmpty());
    }

    void listingOfTheFixtureQuarter()
    {
        VoucherFixture f;
        QVERIFY(f.opened);
        QVERIFY(vatfixture::store(f));
        QVERIFY(storeVoucher(f, "V", "EU0003", QDate(2025, 4, 2), "EUVEVO", {{{"01"}, 9000}}));

        TListaData data;
        data.ListKind = reports::KindEuSales;
        data.CompanyName = QStringLiteral("Próba Kft.");
        data.AFALista = vatfixture::quarter();
        reports::TListQueryResult result;
        QVERIFY(reports::RunListQuery(data, f.db(), result));
        TEuListing l;
        QVERIFY(BuildEuListing(EuSales, EuRowSet(EuSales, 2025), *result.ListaQ, *result.Lista2Q, l));
        QCOMPARE(l.Partners.size(), 2);
        QCOMPARE(l.Partners[0].NEV, QStringLiteral("Pražská Obchodní s.r.o."));
        QCOMPARE(l.Partners[1].NEV, QStringLiteral("Wiener Handels GmbH"));
        QCOMPARE(l.Rows.size(), 2);
        QCOMPARE(l.Rows[0].AFASOR, QStringLiteral("01"));
        QCOMPARE(l.Rows[0].EUADOSZAM, QStringLiteral("CZ12345678"));
        QCOMPARE(l.Rows[0].OSSZEG, Money::fromInt(25000));
        QCOMPARE(l.Rows[0].EZEROSSZEG, Money::fromInt(25));
        QCOMPARE(l.Rows[1].EUADOSZAM, QStringLiteral("ATU12345678"));
        QCOMPARE(l.Rows[1].OSSZEG, Money::fromInt(40000));
        QCOMPARE(l.Rows[1].EZEROSSZEG, Money::fromInt(40));
        QCOMPARE(EuTotalThousands(l.Rows), Money::fromInt(65));
        QCOMPARE(l.VouchersOf(l.Rows[1]).size(), 1);
        QCOMPARE(l.VouchersOf(l.Rows[1])[0]->BIZONYLATSZAM, QStringLiteral("V0003"));
        QVERIFY(PartnersWithoutEuTaxNumber(l).isEmpty());
        result = {};

        data.ListKind = reports::KindEuPurchases;
        QVERIFY(reports::RunListQuery(data, f.db(), result));
        TEuListing purchases;
        QVERIFY(BuildEuListing(EuPurchases, EuRowSet(EuPurchases, 2025), *result.ListaQ, *result.Lista2Q, purchases));
        QCOMPARE(purchases.Rows.size(), 1);
        QCOMPARE(purchases.Rows[0].NEV, QStringLiteral("Münchner Lieferant AG"));
        QCOMPARE(purchases.Rows[0].AFASOR, QStringLiteral("08"));
        QCOMPARE(purchases.Rows[0].OSSZEG, Money::fromInt(80000));
        QCOMPARE(purchases.Rows[0].EZEROSSZEG, Money::fromInt(80));
        QCOMPARE(purchases.Vouchers.size(), 1);
        result = {};

        data.ListKind = reports::KindEuSales;
        reports::THeaderContext context;
        context.Datumozo = 1;
        context.Now = QDateTime(QDate(2025, 4, 20), QTime(9, 0));
        bool registered = false;
        QString error;
        const QDate from = data.AFALista.ISZAK_TOL, to = data.AFALista.ISZAK_IG;
        QVERIFY2(SaveEuReturn(f.db(), data, l, context, EuReturnOfPeriod(f.db(), EuSales, from, to), &registered, &error),
                 qPrintable(error));
        QVERIFY(registered);
        l.Rows[0].EZEROSSZEG = Money::fromInt(26);
        QVERIFY(SaveEuReturn(f.db(), data, l, context, EuReturnOfPeriod(f.db(), EuSales, from, to), &registered, &error));
        QVERIFY(registered);
        QCOMPARE(f.count(QStringLiteral("KeszAFAListak"), QStringLiteral("AZONOSITO='0460'")), 1);
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT FILENEV FROM main.KeszAFAListak")).toString(),
                 QStringLiteral("Bevallas0460_250101_250331.xml"));
        TEuListingHeader h;
        TEuListing saved;
        QVERIFY(LoadEuListingFile(FinishedVatListPath(QStringLiteral("Bevallas0460_250101_250331.xml")), h, saved));
        QCOMPARE(saved.Rows, l.Rows);
        QCOMPARE(h.ListDateText, QStringLiteral("-"));
        QCOMPARE(h.From, vatfixture::QuarterFrom);
    }

    void twoDesksSaveOnePeriod_data()
    {
        QTest::addColumn<bool>("savedBefore");   // a listing of the quarter stands before both desks
        QTest::newRow("first listing of the quarter") << false;
        QTest::newRow("listing saved again") << true;
    }

    // Two desks save the quarter's sales listing, both past their reading of the register before
    // either stores: desk B saves; desk A's save stores nothing (neither row nor file) and names
    // B's row. Read again, A's save goes through over B's.
    void twoDesksSaveOnePeriod()
    {
        QFETCH(bool, savedBefore);
        VoucherFixture f;
        QVERIFY(f.opened);
        QVERIFY(vatfixture::store(f));
        TListaData data;
        data.ListKind = reports::KindEuSales;
        data.CompanyName = QStringLiteral("Próba Kft.");
        data.AFALista = vatfixture::quarter();
        const QDate from = data.AFALista.ISZAK_TOL, to = data.AFALista.ISZAK_IG;
        reports::TListQueryResult result;
        QVERIFY(reports::RunListQuery(data, f.db(), result));
        TEuListing a;
        QVERIFY(BuildEuListing(EuSales, EuRowSet(EuSales, 2025), *result.ListaQ, *result.Lista2Q, a));
        result = {};
        reports::THeaderContext context;
        context.Now = QDateTime(QDate(2025, 4, 20), QTime(9, 0));
        bool registered = false;
        QString error;
        if (savedBefore)
            QVERIFY(SaveEuReturn(f.db(), data, a, context, EuReturnOfPeriod(f.db(), EuSales, from, to), &registered, &error));
        // Desk A reads the register and opens its editor; desk B, reading the same, edits a row
        // and saves a minute later.
        const TEuReturnMark askedA = EuReturnOfPeriod(f.db(), EuSales, from, to);
        QCOMPARE(askedA.row.has_value(), savedBefore);
        TEuListing b = a;
        b.Rows[0].EZEROSSZEG = Money::fromInt(26);
        reports::THeaderContext contextB = context;
        contextB.Now = context.Now.addSecs(60);
        QVERIFY2(SaveEuReturn(f.db(), data, b, contextB, askedA, &registered, &error), qPrintable(error));
        QVERIFY(registered);

        registered = true;
        error.clear();
        context.Now = context.Now.addSecs(120);
        QVERIFY(!SaveEuReturn(f.db(), data, a, context, askedA, &registered, &error));
        QVERIFY(!registered);
        QVERIFY2(error.contains(QStringLiteral("másik munkahely mentette (Bevallas0460_250101_250331.xml")), qPrintable(error));
        QCOMPARE(f.count(QStringLiteral("KeszAFAListak"), QStringLiteral("AZONOSITO='0460'")), 1);
        TEuListingHeader h;
        TEuListing saved;
        const QString path = FinishedVatListPath(QStringLiteral("Bevallas0460_250101_250331.xml"));
        QVERIFY(LoadEuListingFile(path, h, saved));
        QCOMPARE(saved.Rows, b.Rows);

        // Asked again (the register read anew), desk A's listing takes the place of B's.
        QVERIFY(SaveEuReturn(f.db(), data, a, context, EuReturnOfPeriod(f.db(), EuSales, from, to), &registered, &error));
        QVERIFY(registered);
        QCOMPARE(f.count(QStringLiteral("KeszAFAListak"), QStringLiteral("AZONOSITO='0460'")), 1);
        QVERIFY(LoadEuListingFile(path, h, saved));
        QCOMPARE(saved.Rows, a.Rows);
    }
};

QTEST_MAIN(TestEuListing)
#include "tst_eulisting.moc"
