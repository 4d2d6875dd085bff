// The service's writers of vouchers into a period whose final VAT return is filed (the first
// quarter of 2025, submitted on 20 April 2025): the cash-desk import started by a user asks once
// for the run, naming the return, No the default, and on No stores nothing, nor does it reverse
// a stored voucher by a storno record; the same import started by the cash-desk program's macro
// asks nothing, stores nothing into the quarter and names the return in its log, while a
// record of April goes in; the service's repair of a voucher and the deletion of a year
// program's vouchers (as a year opening deletes its own) ask once as well. No leaves the company's folder byte for byte as it was.
#include "data/ledger.h"
#include "filedreturn.h"
#include "importfixture.h"
#include "service/cashdeskimport.h"
#include "service/invoiceimport.h"
#include "service/nativeimport.h"
#include "service/servicerepair.h"
#include "shell/settings.h"

#include <QDir>
#include <QtTest>

using namespace service;

namespace {

// A receipt of the cash-desk program (its dates month first: "02.03.2025" is 3 February).
ExchangeFields cashReceipt(const QString &number, const QString &date, bool storno = false)
{
    return {{"BIZSZAM", number}, {"NAPLOJEL", "P"}, {"VALUTA", "HUF"}, {"DATUM", date},
            {"BEVET", "IGEN"},   {"OSSZEG1", "1270"}, {"STORNO", storno ? "IGEN" : "NEM"}};
}

const QString kReturn = QStringLiteral("2025.01.01. - 2025.03.31., benyújtva: 2025.04.20.");

} // namespace

class TestFiledPeriods : public QObject {
    Q_OBJECT
    std::unique_ptr<ImportFixture> f;
    QString m_folder;

    QString exchangePath() const { return m_folder + QStringLiteral("Feladas.xml"); }
    QString companyFolder() const { return QFileInfo(f->db().companyPath()).absolutePath(); }
    TImportRun importAttended(TImportLog &log)
    {
        TImportOptions options;
        options.unattended = false;
        return ImportCashDeskFile(exchangePath(), log, options);
    }
    QStringList logText(const TImportLog &log) const
    {
        QStringList out;
        for (const TImportLogLine &l : log.lines) out << l.message;
        return out;
    }

private slots:
    void init()
    {
        f = std::make_unique<ImportFixture>();
        QVERIFY(f->opened);
        m_folder = f->useCashDeskFolder();
    }
    void cleanup() { f.reset(); }

    // A file of three vouchers (July, then February and May of 2025) while the first quarter's
    // return (by performance date, submitted 20 April) and the second quarter's (by VAT date,
    // submitted 20 July) are filed. Each import a user watches asks one question naming both
    // returns, No the default, before anything is stored (the question finds no voucher in the
    // books). Yes stores all three; No stores July's alone, the rest of the file going in as
    // usual, and each refused voucher's line names its return.
    void attendedImportsAskOnceUpFront_data()
    {
        QTest::addColumn<QString>("import");
        QTest::addColumn<bool>("yes");
        for (const char *import : {"cash desk", "invoices", "native XML"}) {
            QTest::addRow("%s, No", import) << QString::fromLatin1(import) << false;
            QTest::addRow("%s, Yes", import) << QString::fromLatin1(import) << true;
        }
    }
    void attendedImportsAskOnceUpFront()
    {
        QFETCH(QString, import);
        QFETCH(bool, yes);
        const QString first = kReturn, second = QStringLiteral("2025.04.01. - 2025.06.30., benyújtva: 2025.07.20.");
        QVERIFY(FileFinalVatReturn(f->db(), QDate(2025, 1, 1), QDate(2025, 3, 31), QDate(2025, 4, 20)));
        QVERIFY(FileFinalVatReturn(f->db(), QDate(2025, 4, 1), QDate(2025, 6, 30), QDate(2025, 7, 20), true));
        // The three vouchers: the document number and the day (month, day) each.
        const struct { const char *number; int month, day; const QString *filed; } vouchers[] = {
            {"D-7", 7, 2, nullptr}, {"D-2", 2, 3, &first}, {"D-5", 5, 5, &second}};
        QByteArray records;
        for (const auto &v : vouchers) {
            const QDate d(2025, v.month, v.day);
            const QString number = QString::fromLatin1(v.number);
            if (import == u"cash desk") {
                records += exchangeRecord("PENZTARBIZONYLAT", cashReceipt(number, d.toString(QStringLiteral("MM.dd.yyyy"))));
            } else if (import == u"native XML") {
                // Only the voucher's date given: its performance and VAT dates are that date.
                const QString day = d.toString(QStringLiteral("yyyy.MM.dd"));
                const ExchangeFields key{{"EV", "2025"}, {"NAPLOJEL", "VE"}, {"BIZONYSZAM", number}};
                records += exchangeRecord("BIZONYLAT", key + ExchangeFields{{"BIZONYKELT", day}}, false)
                           + exchangeRecord("TETEL", key + ExchangeFields{{"TARTOZIK", "3111"}, {"KOVETEL", "911"},
                                                                          {"FORINTOSSZEG", "100"}})
                           + "  </BIZONYLAT>\r\n";
            } else {
                const QString day = d.toString(QStringLiteral("yyyy.MM.dd"));
                records += invoice({{"SZAMLASZAM", number}, {"TELJESITES", day}, {"FIZETESHAT", day}, {"FIZMOD", "1"},
                                    {"DEVIZA", "FT"}, {"KNAPLO", "V"}, {"SZOVEG", "Áru"}, {"KELTE", day}},
                                   {{"NEV", "Vevő Kft."}, {"ADOSZAM", "12345678-2-42"}}, {{{"TARTOZIK", "3111"},
                                   {"KOVETEL", "911"}, {"SZOVEG", "Tétel"}, {"HUF", "100"}}}, {});
            }
        }
        if (import == u"native XML") records = "<BIZONYLATOK>\r\n" + records + "</BIZONYLATOK>\r\n";
        const QString path = import == u"cash desk" ? exchangePath() : f->path;
        QVERIFY(writeFile(path, exchangeFile(records)));
        if (yes) f->seam.messageAnswers << mv::mrYes;
        int storedAtQuestion = -1;
        AtQuestion user(f->seam, IsFiledPeriodQuestion, [&] { storedAtQuestion = f->count("BizonylatFej"); });
        TImportLog log;
        TImportOptions options;
        options.unattended = false;
        int stored = 0, refused = 0;
        if (import == u"native XML") {
            const TNativeImportRun run = ImportNativeXmlFile(path, log);
            stored = run.storedOf(TNativeKind::Voucher);
            refused = run.refused;
        } else {
            const TImportRun run = import == u"cash desk" ? ImportCashDeskFile(path, log, options) : ImportInvoiceFile(path, log, options);
            stored = run.stored;
            refused = run.refused;
        }
        QCOMPARE(storedAtQuestion, 0);
        const QList<mv::MessageRequest> asked = FiledPeriodQuestions(f->seam);
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked[0].text.contains(first) && asked[0].text.contains(second), qPrintable(asked[0].text));
        QCOMPARE(asked[0].defaultResult, int(mv::mrNo));
        QCOMPARE(stored, yes ? 3 : 1);
        QCOMPARE(refused, yes ? 0 : 2);
        QCOMPARE(f->count("BizonylatFej"), yes ? 3 : 1);
        QCOMPARE(f->count("BizonylatFej", "TELJESKELT='2025-07-02'"), 1);
        if (yes) return;
        for (const auto &v : vouchers) {
            if (!v.filed) continue;
            bool named = false;
            for (const TImportLogLine &l : log.lines)
                named = named || ((l.key == QLatin1String(v.number) || l.message.contains(QLatin1String(v.number)))
                                  && l.message.contains(*v.filed));
            QVERIFY2(named, v.number);
        }
    }

    // The macro's run: nobody is asked; the quarter's receipt is refused and its line names the
    // return, April's goes in.
    void macroRunRefusesAndLogs()
    {
        QVERIFY(writeFile(exchangePath(), exchangeFile(exchangeRecord("PENZTARBIZONYLAT", cashReceipt("PT-1", "02.03.2025"))
                                                       + exchangeRecord("PENZTARBIZONYLAT", cashReceipt("PT-2", "04.03.2025")))));
        QVERIFY(FileFinalVatReturn(f->db(), QDate(2025, 1, 1), QDate(2025, 3, 31), QDate(2025, 4, 20)));
        const TUnattendedImportSummary s = RunCashDeskImportUnattended();
        QVERIFY(s.ran);
        QVERIFY(f->seam.messages.isEmpty());
        QCOMPARE(s.run.stored, 1);
        QCOMPARE(s.run.refused, 1);
        QCOMPARE(f->count("BizonylatFej", "EV=2025 AND BIZONYKELT<'2025-04-01'"), 0);
        QCOMPARE(f->count("BizonylatFej", "EV=2025 AND BIZONYKELT='2025-04-03'"), 1);
        bool named = false;
        for (const TImportLogLine &l : s.lines) named = named || (l.message.contains(kReturn) && l.key == u"PT-1");
        QVERIFY(named);
        QVERIFY(s.archivedTo.isEmpty());   // a refused record keeps the file
    }

    // A storno record of a stored receipt of the quarter: asked; No keeps the receipt live.
    void stornoRecordAsksFirst()
    {
        QVERIFY(writeFile(exchangePath(), exchangeFile(exchangeRecord("PENZTARBIZONYLAT", cashReceipt("PT-1", "02.03.2025")))));
        TImportLog first;
        QCOMPARE(importAttended(first).stored, 1);
        QVERIFY(FileFinalVatReturn(f->db(), QDate(2025, 1, 1), QDate(2025, 3, 31), QDate(2025, 4, 20)));
        QVERIFY(writeFile(exchangePath(), exchangeFile(exchangeRecord("PENZTARBIZONYLAT", cashReceipt("PT-1", "02.03.2025", true)))));
        const auto files = CompanyFolderHashes(companyFolder());
        TImportLog log;
        QCOMPARE(importAttended(log).stored, 0);
        QCOMPARE(FiledPeriodQuestions(f->seam).size(), 1);
        QCOMPARE(f->count("BizonylatFej", "EV=2025 AND STORNO=0"), 1);
        QCOMPARE(CompanyFolderHashes(companyFolder()), files);
    }

    // The service's repair of a posting line of the quarter, and the deletion of the automatic
    // vouchers of a kind: one question each; No changes nothing.
    void serviceWritesAskOnce_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<bool>("yes");
        for (const char *writer : {"repair", "year opening"}) {
            QTest::addRow("%s, No", writer) << QString::fromLatin1(writer) << false;
            QTest::addRow("%s, Yes", writer) << QString::fromLatin1(writer) << true;
        }
    }
    void serviceWritesAskOnce()
    {
        QFETCH(QString, writer);
        QFETCH(bool, yes);
        // A receipt of February taken over before the return was filed (an automatic voucher).
        QVERIFY(writeFile(exchangePath(), exchangeFile(exchangeRecord("PENZTARBIZONYLAT", cashReceipt("PT-1", "02.03.2025")))));
        TImportLog first;
        QCOMPARE(importAttended(first).stored, 1);
        const QVariantList key = FirstRow(f->db(), QStringLiteral("SELECT EV, NAPLOJEL, BIZONYSZAM FROM main.BizonylatFej"));
        QCOMPARE(key.size(), 3);
        QVERIFY(FileFinalVatReturn(f->db(), QDate(2025, 1, 1), QDate(2025, 3, 31), QDate(2025, 4, 20)));
        const auto files = CompanyFolderHashes(companyFolder());
        if (yes) f->seam.messageAnswers << mv::mrYes;
        bool done = false;
        if (writer == u"repair") {
            TRowChange c;
            c.table = QStringLiteral("BizonylatTetelek");
            c.rowId = FirstRow(f->db(), QStringLiteral("SELECT rowid FROM main.BizonylatTetelek WHERE BIZONYSZAM=?"), {key[2]})
                          .value(0)
                          .toLongLong();
            c.columns = {QStringLiteral("SZOVEG")};
            c.values = {QStringLiteral("javítva")};
            c.year = key[0].toInt();
            c.journal = key[1].toString();
            c.number = key[2].toString();
            c.where = c.journal + u'|' + c.number;
            SeeWholeRow(f->db(), c);
            TRepairWriter repairs(f->gear);
            QString failure;
            done = repairs.apply({c}, QStringLiteral("Teszt"), &failure);
            if (!yes) QVERIFY2(failure.contains(kReturn), qPrintable(failure));
        } else {
            // The cash-desk program's vouchers, deleted as an opening's deletion is (its level: 3).
            UserRightsLevel() = 3;
            done = DeleteAutomaticVouchers(TDataChange::DeleteOpening, 1);
            UserRightsLevel() = 2;
        }
        QCOMPARE(done, yes);
        const QList<mv::MessageRequest> asked = FiledPeriodQuestions(f->seam);
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked[0].text.contains(kReturn), qPrintable(asked[0].text));
        if (yes) return;
        QCOMPARE(f->seam.messages.size(), qsizetype(1));
        QCOMPARE(CompanyFolderHashes(companyFolder()), files);
    }
};

QTEST_GUILESS_MAIN(TestFiledPeriods)
#include "tst_filedperiods.moc"
