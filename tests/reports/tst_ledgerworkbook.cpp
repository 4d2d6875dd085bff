// The ledger card and the journal exported as a workbook in the lists' own layout, read back
// cell by cell: the account (journal) in columns A and B, the list format's columns from C,
// the debit / credit amounts on their side only, the SUM row and the balance on its side, and
// the header again between two accounts. Expected cells worked out by hand below.
#include "reports/ledgercollection.h"
#include "reports/listexport.h"
#include "reports/listkinds.h"
#include "mixedyear.h"
#include "printing/xlsxexport.h"
#include "xlsxread.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace reports;

namespace {

QMap<QString, xlsxread::Cell> exported(VoucherFixture &f, TListaData &d, const QString &file)
{
    QString error;
    if (!exportWorkbook(f, d, file, &error)) {
        qWarning("%s", qPrintable(error));
        return {};
    }
    return xlsxread::cells(xlsxread::part(file, QStringLiteral("xl/worksheets/sheet1.xml")));
}

QString at(const QMap<QString, xlsxread::Cell> &cells, const char *address) { return cells.value(QLatin1String(address)).value; }
QString cached(const QMap<QString, xlsxread::Cell> &cells, const char *address) { return cells.value(QLatin1String(address)).cached; }

// The width of a column (1-based) as the sheet's <cols> element gives it; 0 when not set.
double columnWidth(const QString &sheet, int column)
{
    static const QRegularExpression col(QStringLiteral("<col min=\"(\\d+)\" max=\"(\\d+)\" width=\"([0-9.]+)\""));
    for (auto it = col.globalMatch(sheet); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(1).toInt() <= column && column <= m.captured(2).toInt()) return m.captured(3).toDouble();
    }
    return 0;
}

// A list-format column of the ledger card.
TListaOszlop cardColumn(const char *field, const char *caption, int width = 25)
{
    TListaOszlop c;
    c.FieldName = QLatin1String(field);
    c.Caption = QString::fromUtf8(caption);
    c.Width = width;
    c.Align = QByteArray(field).contains("HUF") || QByteArray(field).contains("DEV") ? TListaOszlop::AlignRight
                                                                                   : TListaOszlop::AlignLeft;
    return c;
}

// The card written from its collected table, the way the journal still is.
bool collectedCardWorkbook(VoucherFixture &f, const TListaData &d, const QString &file)
{
    QString error;
    auto table = CollectLedgerList(d, BuildListQueries(d).Main, f.db(), {}, &error);
    if (!table) return false;
    TXlsxWorkbook book(file);
    TExportOptions o;
    o.Kind = ekExcel;
    o.CompanyName = QStringLiteral("Próba Kft.");
    WriteLedgerWorkbook(book, KindLedgerCard, *table, d.ListFormat, o);
    return book.Save();
}

} // namespace

class TestLedgerWorkbook : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) QSKIP("unzip is not installed");
        m_f = std::make_unique<VoucherFixture>();
        QVERIFY(m_f->opened);
        QVERIFY(storeVoucher(*m_f, {"VE", "VE1", QDate(2025, 2, 1), {postingLine("384", "491", 10000)}}));
        QVERIFY(storeVoucher(*m_f, {"VE", "VE2", QDate(2025, 3, 1), {postingLine("311", "384", 3000)}}));
    }
    void cleanup() { m_f.reset(); }

    // Accounts 311 and 384. Columns: A account, B name, C..K the card's default columns (year,
    // journal, number, original number, performance, contra account, debit, credit, balance).
    //   row 5 header; 311: row 6 debit 3 000, row 7 SUMs, row 8 balance (debit side);
    //   row 9 empty, row 10 header; 384: row 11 debit 10 000, row 12 credit 3 000, row 13
    //   SUMs, row 14 balance 7 000 on the debit side.
    void ledgerCard()
    {
        TListaData d = listOf(KindLedgerCard);
        d.Karton.SZAMLASZAM1 = 311;
        d.Karton.SZAMLASZAM2 = 384;
        QTemporaryDir dir;
        const auto cells = exported(*m_f, d, dir.filePath(QStringLiteral("karton.xlsx")));
        QVERIFY(!cells.isEmpty());
        QCOMPARE(at(cells, "A5"), QStringLiteral("Számlaszám"));
        QCOMPARE(at(cells, "B5"), QStringLiteral("Számla megnevezése"));
        QCOMPARE(at(cells, "C5"), QStringLiteral("Év"));
        QCOMPARE(at(cells, "I5"), QStringLiteral("Tartozik"));
        QCOMPARE(at(cells, "J5"), QStringLiteral("Követel"));
        QCOMPARE(at(cells, "A6"), QStringLiteral("311"));
        QCOMPARE(at(cells, "E6"), QStringLiteral("VE2"));
        QCOMPARE(at(cells, "H6"), QStringLiteral("384"));
        QCOMPARE(at(cells, "I6"), QStringLiteral("3000"));
        QVERIFY(at(cells, "J6").isEmpty());
        QCOMPARE(at(cells, "I7"), QStringLiteral("=SUM(I6:I6)"));
        QCOMPARE(at(cells, "J7"), QStringLiteral("=SUM(J6:J6)"));
        QCOMPARE(at(cells, "I8"), QStringLiteral("=ABS(I7-J7)"));
        QVERIFY(at(cells, "A9").isEmpty());
        QCOMPARE(at(cells, "A10"), QStringLiteral("Számlaszám"));
        QCOMPARE(at(cells, "A11"), QStringLiteral("384"));
        QCOMPARE(at(cells, "I11"), QStringLiteral("10000"));
        QVERIFY(at(cells, "J11").isEmpty());
        QVERIFY(at(cells, "I12").isEmpty());
        QCOMPARE(at(cells, "J12"), QStringLiteral("3000"));
        QCOMPARE(at(cells, "K12"), QStringLiteral("7000"));
        QCOMPARE(at(cells, "I13"), QStringLiteral("=SUM(I11:I12)"));
        QCOMPARE(at(cells, "J13"), QStringLiteral("=SUM(J11:J12)"));
        QCOMPARE(at(cells, "I14"), QStringLiteral("=ABS(I13-J13)"));
        QVERIFY(at(cells, "J14").isEmpty());
        // The formulas carry their results for readers that do not recalculate: 311 sums 3 000
        // and 0, balance 3 000; 384 sums 10 000 and 3 000, balance 10 000 - 3 000 = 7 000.
        QCOMPARE(cached(cells, "I7"), QStringLiteral("3000"));
        QCOMPARE(cached(cells, "J7"), QStringLiteral("0"));
        QCOMPARE(cached(cells, "I8"), QStringLiteral("3000"));
        QCOMPARE(cached(cells, "I13"), QStringLiteral("10000"));
        QCOMPARE(cached(cells, "J13"), QStringLiteral("3000"));
        QCOMPARE(cached(cells, "I14"), QStringLiteral("7000"));
    }

    // The year (C) and performance date (G) columns hold "2025" and "2025.03.01.": at least one
    // character unit wider, 5 and 12.
    void dateAndYearColumnsWideEnough()
    {
        TListaData d = listOf(KindLedgerCard);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("karton.xlsx"));
        QVERIFY(!exported(*m_f, d, file).isEmpty());
        const QString sheet = xlsxread::part(file, QStringLiteral("xl/worksheets/sheet1.xml"));
        const auto cells = xlsxread::cells(sheet);
        QCOMPARE(at(cells, "C5"), QStringLiteral("Év"));
        QCOMPARE(at(cells, "G5"), QStringLiteral("Teljesítés"));
        QVERIFY2(columnWidth(sheet, 3) >= 5, qPrintable(QString::number(columnWidth(sheet, 3))));
        QVERIFY2(columnWidth(sheet, 7) >= 12, qPrintable(QString::number(columnWidth(sheet, 7))));
    }

    // Ordered by partner the card's lines stand under the partners: no workbook (7019), no file.
    void partnerOrderRefused()
    {
        TListaData d = listOf(KindLedgerCard);
        d.Karton.RENDEZETTSEG = 2;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("karton.xlsx"));
        TExportOptions o;
        o.Kind = ekExcel;
        QString error;
        QVERIFY(!ExportList(d, m_f->db(), o, file, &error));
        QCOMPARE(error, QStringLiteral("Partner rendezettségre nem kérhet excel-exportot."));
        QVERIFY(!QFile::exists(file));
    }

    // The card written straight from its query (which reads only the values the columns show)
    // is the card of the collected table, byte for byte (every cell's type, value, format and
    // formula with its cached value), over the mixed year: an opening journal whose lines sort
    // after the bank's, euro lines; every order a workbook is written in, each with the
    // default columns, every column, and the amount texts with a column given twice.
    void streamedCardAsCollected_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("layout");   // 0 default, 1 every column, 2 amount texts and a repeat
        const char *orders[] = {"number", "external number", "partner", "recorded", "performance date", "voucher date"};
        const char *layouts[] = {"default columns", "every column", "amount texts"};
        for (const int order : {0, 1, 3, 4, 5})
            for (int layout = 0; layout < 3; ++layout) QTest::addRow("%s, %s", orders[order], layouts[layout]) << order << layout;
    }
    void streamedCardAsCollected()
    {
        QFETCH(int, order);
        QFETCH(int, layout);
        VoucherFixture f;
        QVERIFY(f.opened);
        QVERIFY(storeMixedYear(f));
        TListaData d = listOf(KindLedgerCard);
        d.Karton.RENDEZETTSEG = order;
        if (layout == 1) d.ListFormat = LedgerDefaultFormat(KindLedgerCard, false);
        if (layout == 2) {
            d.ListFormat.Columns.clear();
            for (const char *field : {"NAPLOJEL", "BIZONYSZAM", "HUFT", "HUFK", "HUFE", "HUFOSSZEG", "DEVT", "DEVK", "DEVE",
                                      "DEVOSSZEG", "S_HUFT", "NAPLOJEL", "NINCSILYEN"})
                d.ListFormat.Columns << cardColumn(field, field);
        }
        QTemporaryDir dir;
        const QString streamed = dir.filePath(QStringLiteral("streamed.xlsx"));
        const QString collected = dir.filePath(QStringLiteral("collected.xlsx"));
        QVERIFY(!exported(f, d, streamed).isEmpty());
        QVERIFY(collectedCardWorkbook(f, d, collected));
        for (const char *part : {"xl/worksheets/sheet1.xml", "xl/styles.xml"}) {
            const QString a = xlsxread::part(streamed, QLatin1String(part));
            QVERIFY(a.size() > 500);
            QCOMPARE(a, xlsxread::part(collected, QLatin1String(part)));
        }
    }

    // The cash desk 3811 on the mixed year's card: the opening line N1 first though journal B
    // sorts before NY, then B1, P1 .. P4 in number order; the running balance 200 000,
    // +100 000 = 300 000, +80 000 = 380 000, -30 000 = 350 000, -50 000 = 300 000, +20 000 =
    // 320 000; debits 400 000, credits 80 000, balance 320 000 on the debit side.
    void openingLinesFirst()
    {
        VoucherFixture f;
        QVERIFY(f.opened);
        QVERIFY(storeMixedYear(f));
        TListaData d = listOf(KindLedgerCard);
        QTemporaryDir dir;
        const auto cells = exported(f, d, dir.filePath(QStringLiteral("karton.xlsx")));
        int first = 0;
        for (int r = 1; r < 200 && !first; ++r)
            if (cells.value(QStringLiteral("A%1").arg(r)).value == u"3811") first = r;
        QVERIFY(first > 0);
        const QStringList numbers{"N1", "B1", "P1", "P2", "P3", "P4"};
        const QStringList balances{"200000", "300000", "380000", "350000", "300000", "320000"};
        for (int i = 0; i < numbers.size(); ++i) {
            QCOMPARE(cells.value(QStringLiteral("E%1").arg(first + i)).value, numbers[i]);
            QCOMPARE(cells.value(QStringLiteral("K%1").arg(first + i)).value, balances[i]);
        }
        const int sums = first + 6;
        QCOMPARE(cells.value(QStringLiteral("I%1").arg(sums)).value, QStringLiteral("=SUM(I%1:I%2)").arg(first).arg(sums - 1));
        QCOMPARE(cells.value(QStringLiteral("I%1").arg(sums)).cached, QStringLiteral("400000"));
        QCOMPARE(cells.value(QStringLiteral("J%1").arg(sums)).cached, QStringLiteral("80000"));
        QCOMPARE(cells.value(QStringLiteral("I%1").arg(sums + 1)).cached, QStringLiteral("320000"));
    }

    // The journal VE: A journal, B name, C..I number, original number, performance, debit and
    // credit accounts, debit and credit amounts; rows 6-7 the two lines, row 8 the SUMs, row 9
    // the balance (zero: debit side).
    void journal()
    {
        TListaData d = listOf(KindJournal);
        QTemporaryDir dir;
        const auto cells = exported(*m_f, d, dir.filePath(QStringLiteral("naplo.xlsx")));
        QVERIFY(!cells.isEmpty());
        QCOMPARE(at(cells, "A5"), QStringLiteral("Naplójel"));
        QCOMPARE(at(cells, "B5"), QStringLiteral("Napló megnevezése"));
        QCOMPARE(at(cells, "C5"), QStringLiteral("Bizonylatszám"));
        QCOMPARE(at(cells, "A6"), QStringLiteral("VE"));
        QCOMPARE(at(cells, "C6"), QStringLiteral("VE1"));
        QCOMPARE(at(cells, "F6"), QStringLiteral("384"));
        QCOMPARE(at(cells, "G6"), QStringLiteral("491"));
        QCOMPARE(at(cells, "H6"), QStringLiteral("10000"));
        QCOMPARE(at(cells, "I7"), QStringLiteral("3000"));
        QCOMPARE(at(cells, "H8"), QStringLiteral("=SUM(H6:H7)"));
        QCOMPARE(at(cells, "I8"), QStringLiteral("=SUM(I6:I7)"));
        QCOMPARE(at(cells, "H9"), QStringLiteral("=ABS(H8-I8)"));
    }

private:
    std::unique_ptr<VoucherFixture> m_f;
};

QTEST_MAIN(TestLedgerWorkbook)
#include "tst_ledgerworkbook.moc"
