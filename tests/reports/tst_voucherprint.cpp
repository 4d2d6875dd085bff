// Printing vouchers of one journal by number: the number list as it stands, the heads in
// number order with only their own lines, a number that holds SQL quotes only compared, and
// the preview shown with the caller's window usable again afterwards.
#include "reports/voucherprint.h"
#include "reports/listkinds.h"
#include "reports/listrun.h"
#include "data/storage/query.h"
#include "printing/matrixprinter.h"
#include "printing/previewform.h"
#include "shell/settings.h"
#include "modaldialog.h"
#include "reportfixture.h"

#include <QtTest>
#include <QWidget>

using namespace reports;

namespace {

// Fills journal VE with four vouchers and journal V with one. QVERIFY returns only from this
// helper: a failed store marks the test as failed, but the calling test still runs on.
void storeFixture(VoucherFixture &f)
{
    // Stored out of number order, so a result in number order cannot simply be the order of
    // insertion. Each voucher gets two lines, 100 and 7, which the line count in
    // headsAndLinesOfTheJournal relies on.
    for (const char *number : {"14", "12", "13", "15"})
        QVERIFY(storeVoucher(f, {"VE", number, QDate(2025, 5, 2), {postingLine("521", "454", 100), postingLine("521", "3811", 7)}}));
    // Same number 12 in another journal, with an amount no VE voucher has, so a selection by
    // number alone would show up as 999.
    QVERIFY(storeVoucher(f, {"V", "12", QDate(2025, 5, 2), {postingLine("521", "454", 999)}}));
}

// Collects the voucher numbers in the order the head query delivers them, and leaves ListaQ moved
// off its first row.
QStringList heads(TListQueryResult &r)
{
    QStringList out;
    // ok ends the loop when a move fails, eof() when the rows run out, so an empty result gives an
    // empty list.
    for (bool ok = r.ListaQ->first(); ok && !r.ListaQ->eof(); ok = r.ListaQ->next())
        out << r.ListaQ->value(QStringLiteral("BIZONYSZAM")).toString();
    return out;
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. Each test that needs vouchers builds its own VoucherFixture, so none depends on the
// order of the slots.
class TestVoucherPrint : public QObject {
    Q_OBJECT

private slots:
    void numberList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("plain") << "12,13,14" << QStringList{"12", "13", "14"};
        QTest::newRow("blanks stay") << "12, 13, 14" << QStringList{"12", " 13", " 14"};
        // The empty piece after the last comma is dropped and does not become a number.
        QTest::newRow("trailing comma") << "12,13," << QStringList{"12", "13"};
        QTest::newRow("one") << "7" << QStringList{"7"};
    }
    void numberList()
    {
        QFETCH(QString, text);
        QTEST(VoucherNumberList(text), "numbers");
    }

    void headsAndLinesOfTheJournal_data()
    {
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QStringList>("found");
        // VE also holds 15, which is not asked for and so must stay out of the result.
        QTest::newRow("three in number order") << QStringList{"14", "12", "13"} << QStringList{"12", "13", "14"};
        QTest::newRow("leading blank not found") << QStringList{"12", " 13"} << QStringList{"12"};
        QTest::newRow("missing number") << QStringList{"99"} << QStringList{};
        QTest::newRow("quotes only compared") << QStringList{"12' OR '1'='1"} << QStringList{};
    }
    void headsAndLinesOfTheJournal()
    {
        QFETCH(QStringList, asked);
        QFETCH(QStringList, found);
        VoucherFixture f;
        QVERIFY(f.opened);
        storeFixture(f);
        TListaData d;
        TListQueryResult r;
        // Preparing must succeed for the rows that find nothing too: an unknown number gives true
        // with no heads, not an error.
        QVERIFY2(PrepareVoucherPrint(d, r, f.db(), 2025, QStringLiteral("VE"), asked), qPrintable(r.error));
        QCOMPARE(d.ListKind, int(KindVouchers));
        QCOMPARE(heads(r), found);
        // Two lines per voucher, none of the other journal's voucher 12.
        QCOMPARE(r.Lista2Q->recordCount(), 2 * int(found.size()));
        // The count above covers the case without lines, where this loop has nothing to check.
        for (bool ok = r.Lista2Q->first(); ok && !r.Lista2Q->eof(); ok = r.Lista2Q->next())
            QCOMPARE(r.Lista2Q->value(QStringLiteral("NAPLOJEL")).toString(), QStringLiteral("VE"));
    }

    // Each voucher on its own page with its lines and total.
    void printedAsVoucherList()
    {
        VoucherFixture f;
        QVERIFY(f.opened);
        storeFixture(f);
        TListaData d;
        d.CompanyName = QStringLiteral("Próba Kft.");
        TListRun run(d, f.db());
        QVERIFY(PrepareVoucherPrint(d, run.Result, f.db(), 2025, QStringLiteral("VE"), {"12", "13"}));
        run.ShowProgressWindow = false;
        QCOMPARE(int(run.Run()), int(TListRunOutcome::Printed));
        // Two vouchers asked for, so two pages; Page() counts from 0.
        QCOMPARE(run.Printer.Document.PageCount(), 2);
        const QString first = run.Printer.Document.Page(0).join(u'\n');
        QVERIFY(first.contains(QStringLiteral(";12")));
        QVERIFY(!first.contains(QStringLiteral("999")));
        QVERIFY(run.Printer.Document.Page(1).join(u'\n').contains(QStringLiteral(";13")));
    }

    // The printer settings reach the voucher print as they reach every list: character
    // printing with its code page (852: the company name's "ó" is byte A2 there), the
    // margins and the fixed list date in the header; graphic printing with no date says none.
    void printerSettingsReachTheVoucherPrint()
    {
        VoucherFixture f;
        QVERIFY(f.opened);
        storeFixture(f);
        TSetupData setup;
        setup.Karakteres = true;
        setup.Kodtabla = QStringLiteral("852");
        setup.LeftMargin = 21;
        setup.Datumozo = 2;
        setup.ListaDatum = QDate(2024, 5, 6);
        TListaData d;
        d.CompanyName = QStringLiteral("Próba Kft.");
        auto run = RunVoucherPrint(d, f.db(), setup, 2025, QStringLiteral("VE"), {"12"});
        QVERIFY(run);
        const TDocumentPages &doc = run->Printer.Document;
        QVERIFY(doc.MatrixPrinting);
        QCOMPARE(doc.MatrixCodePage, 2);
        int left, top, right, bottom;
        doc.GetMargins(left, top, right, bottom);
        QCOMPARE(left, 21);
        const QString page = doc.Page(0).join(u'\n');
        QVERIFY2(page.contains(QStringLiteral("Készült: 2024. 05. 06.")), qPrintable(page));
        const QByteArray job = MatrixJobBytes(doc);
        // The literal is split after \xA2 because b and a are hex digits too and would be read as
        // part of the escape.
        QVERIFY(job.contains("Pr\xA2" "ba Kft."));
        QVERIFY(!job.contains("Pr\xC3\xB3"));   // never the UTF-8 of ó

        // ListaDatum stays set in setup, so the missing date line below comes from Datumozo alone.
        setup.Karakteres = false;
        setup.Datumozo = 1;
        TListaData graphic;
        auto plain = RunVoucherPrint(graphic, f.db(), setup, 2025, QStringLiteral("VE"), {"12"});
        QVERIFY(plain);
        QVERIFY(!plain->Printer.Document.MatrixPrinting);
        QVERIFY(!plain->Printer.Document.Page(0).join(u'\n').contains(QStringLiteral("Készült:")));
    }

    void previewAndCallerUsableAgain()
    {
        VoucherFixture f;
        QVERIFY(f.opened);
        storeFixture(f);
        QWidget caller;
        caller.show();
        bool callerWaited = false;
        int pages = 0;
        // Must be set up before PrintVoucher, which shows the preview modally; reject() closes the
        // preview so that the call can return. The results are captured by reference and read
        // afterwards.
        ModalAnswer answer = answerModal<TPreviewForm>([&](TPreviewForm *preview) {
            callerWaited = true;
            pages = preview->PageLabel().contains(u'1') ? 1 : 0;
            preview->reject();
        });
        PrintVoucher(2025, QStringLiteral("VE"), QStringLiteral("15"), &caller);
        QVERIFY(answer.seen());
        QVERIFY(callerWaited);
        QCOMPARE(pages, 1);
        QVERIFY(caller.isEnabled());
        QVERIFY(f.seam.messages.isEmpty());
    }
};

// Supplies main() with the application object that the widgets here need. The moc file is included
// after it because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestVoucherPrint)
#include "tst_voucherprint.moc"
