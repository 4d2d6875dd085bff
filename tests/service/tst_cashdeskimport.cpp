// Cash-desk vouchers taken over from exchange files written from the record's field table:
// stored vouchers checked row by row, refusals logged while the others go on, the same file a
// second time storing nothing, a storno changing its voucher, a missing rate refusing its
// record without asking in an unattended run, a closed month and a truncated file; a disk that
// fails the run's write named in the log with the company's folder.
#include "fulldisk.h"
#include "importfixture.h"
#include "service/cashdeskimport.h"
#include "shell/messagecatalogue.h"

#include <QtTest>

using namespace service;

namespace {

ExchangeFields receipt(const QString &number, const QString &date, const QString &amount1)
{
    return {{"KOD", "1"},          {"BIZSZAM", number}, {"NAPLOJEL", "p"},     {"VALUTA", "FT"},
            {"DATUM", date},       {"NEV", "Kovács Kft."}, {"NEVKOD", ""},     {"THKOD", "0"},
            {"OSSZEG", amount1},   {"BEVET", "IGEN"},   {"OSSZEG1", amount1}, {"SZOVEG1", "Bevétel"},
            {"SZOVEG2", " áru "},  {"SZAMLASZ1", "SZ-1"}, {"UTALVANYOZ", "Nagy"}, {"PENZTAROS", "Kis"}};
}

ExchangeFields euroPayment(const QString &number, const QString &date)
{
    return {{"BIZSZAM", number}, {"NAPLOJEL", "PD"},    {"VALUTA", "eur"},     {"DATUM", date},
            {"NEVKOD", "NINCS"}, {"BEVET", "NEM"},      {"OSSZEG1", "127"},    {"OSSZEG2", "0"},
            {"OSSZEG3", "25.40"}, {"SZAMLASZ3", "E-3"}, {"STORNO", "NEM"}};
}

// Two receipts that both store in the test company, in a whole exchange file.
QByteArray twoReceipts()
{
    return exchangeFile(exchangeRecord("PENZTARBIZONYLAT", receipt("PT-1", "03.04.2025", "100"))
                        + exchangeRecord("PENZTARBIZONYLAT", receipt("PT-2", "03.04.2025", "250")));
}

} // namespace

class TestCashDeskImport : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ImportFixture> f;

    // A foreign-currency cash journal without automatic numbers, buying/selling rates.
    bool addEuroJournal()
    {
        return addRow(f->db(), QStringLiteral("Naplok"),
                      {{"EV", 2025}, {"NAPLOJEL", "PD"}, {"NAPLONEV", "Devizapénztár"}, {"KEPTIPUS", 3}, {"SORSZ_AUTO", 0},
                       {"DEVIZAMOD", 0}, {"AFA_ALAPSZ", qint64(270000)}, {"DEVIZANEM", "EUR"}});
    }
    TImportRun import(TImportLog &log, bool unattended = true)
    {
        TImportOptions options;
        options.unattended = unattended;
        return ImportCashDeskFile(f->path, log, options);
    }

    // The receipt PT-9 taken over (2025|P|P0001); its record marked for storno.
    ExchangeFields takenOverAndItsStorno(TImportLog &log)
    {
        ExchangeFields storno = receipt("PT-9", "03.04.2025", "500");
        if (!writeFile(f->path, exchangeFile(exchangeRecord("PENZTARBIZONYLAT", storno))) || import(log).stored != 1) return {};
        storno << qMakePair(QStringLiteral("STORNO"), QStringLiteral("igen"));
        return storno;
    }

private slots:
    // The failing disk stands in front of every company opened from here on.
    void initTestCase() { FullDisk::install(); }
    void init()
    {
        f = std::make_unique<ImportFixture>();
        QVERIFY(f->opened);
    }
    void cleanup() { f.reset(); }

    void vouchersStoredRowByRowAndOnlyOnce()
    {
        QVERIFY(addEuroJournal());
        QVERIFY(f->addRate("EUR", QDate(2025, 3, 5), 400, 410, 405, 406));
        ExchangeFields wrongKind = receipt("PT-002", "03.04.2025", "100");
        wrongKind[2].second = "V";
        ExchangeFields unknown = receipt("PT-003", "03.04.2025", "100");
        unknown[2].second = "X";
        QVERIFY(writeFile(f->path, exchangeFile(exchangeRecord("PENZTARBIZONYLAT", receipt("PT-001", "03.04.2025", "12700"))
                                                + exchangeRecord("PENZTARBIZONYLAT", euroPayment("PD-7", "03.05.2025"))
                                                + exchangeRecord("PENZTARBIZONYLAT", wrongKind)
                                                + exchangeRecord("PENZTARBIZONYLAT", unknown)
                                                + exchangeRecord("ARFOLYAM", {{"PENZNEM", "EUR"}}))));
        TImportLog log;
        const TImportRun run = import(log);
        QVERIFY(run.read);
        QCOMPARE(run.found, 5);
        QCOMPARE(run.stored, 2);
        QCOMPARE(run.refused, 3);
        QCOMPARE(run.importedVouchers, (QStringList{"2025|P|P0001", "2025|PD|PD-7"}));
        QCOMPARE(log.lines.size(), 3);
        QCOMPARE(log.lines[0], (TImportLogLine{"PT-002", "2025.03.04.", "A tételben megjelölt napló nem pénztárnapló! (V)"}));
        QCOMPARE(log.lines[1], (TImportLogLine{"PT-003", "2025.03.04.", "A tételben megjelölt napló nem található! (X)"}));
        QCOMPARE(log.lines[2].message, QStringLiteral("A tételben megjelölt napló nem található! ()"));

        const TPartnerRecord created = f->partnerNamed(QStringLiteral("Kovács Kft."));
        QVERIFY(!created.PARTNER.isEmpty());
        QCOMPARE(created.JELLEG, uint8_t(2));

        const QVector<TBizonylatFejRecord> heads = f->headers();
        QCOMPARE(heads.size(), 2);
        const TBizonylatFejRecord &h = heads[0];
        QCOMPARE(h.BIZONYSZAM, QStringLiteral("P0001"));
        QCOMPARE(h.SZAMLASZAM, QStringLiteral("PT-001"));
        QCOMPARE(h.BIZONYKELT, QDate(2025, 3, 4));
        QCOMPARE(h.AFADATUM, QDate(2025, 3, 4));
        QCOMPARE(h.FIZETHATAR, QDate(2025, 3, 4));
        QCOMPARE(h.PARTNER, created.PARTNER);
        QCOMPARE(h.DEVIZANEM, QStringLiteral("HUF"));
        QCOMPARE(h.MEGJEGYZ[0], QStringLiteral("Bevétel  áru"));
        QCOMPARE(h.MEGJEGYZ[1], QStringLiteral("Utalványozó: Nagy    Pénztáros: Kis"));
        QCOMPARE(h.AUTOMATA, uint8_t(1));
        QVERIFY(h.IRANY);
        QVERIFY(!h.STORNO);
        QCOMPARE(h.AFABRUTTO, money(12700));
        QCOMPARE(h.AFANETTO, money(10000));
        QCOMPARE(h.AFAOSSZEG, money(2700));
        const QVector<TBizonylatAFARecord> hufVat = f->vatLines("P", "P0001");
        QCOMPARE(hufVat.size(), 1);
        QCOMPARE(hufVat[0].SZAMLASZAM, QStringLiteral("SZ-1"));
        QCOMPARE(hufVat[0].AFA_SZAZ, money(27));
        QCOMPARE(hufVat[0].BRUTTO, money(12700));
        QCOMPARE(hufVat[0].NETTO, money(10000));
        QCOMPARE(hufVat[0].AFAOSSZEG, money(2700));
        QCOMPARE(hufVat[0].DEVBRUTTO, money(12700));

        // A payment in euros at the buying rate; the zero line gives no VAT line.
        const TBizonylatFejRecord &e = heads[1];
        QCOMPARE(e.BIZONYSZAM, QStringLiteral("PD-7"));
        QCOMPARE(e.DEVIZANEM, QStringLiteral("EUR"));
        QCOMPARE(e.PARTNER, QString());
        QVERIFY(!e.IRANY);
        const QVector<TBizonylatAFARecord> eurVat = f->vatLines("PD", "PD-7");
        QCOMPARE(eurVat.size(), 2);
        QCOMPARE(eurVat[0].DEVBRUTTO, money(127));
        QCOMPARE(eurVat[0].DEVNETTO, money(100));
        QCOMPARE(eurVat[0].DEVAFAOSSZ, money(27));
        QCOMPARE(eurVat[0].BRUTTO, money(50800));
        QCOMPARE(eurVat[0].NETTO, money(40000));
        QCOMPARE(eurVat[0].AFAOSSZEG, money(10800));
        QCOMPARE(eurVat[1].SZAMLASZAM, QStringLiteral("E-3"));
        QCOMPARE(eurVat[1].DEVBRUTTO, money(25, 40));
        QCOMPARE(eurVat[1].DEVNETTO, money(20));
        QCOMPARE(eurVat[1].BRUTTO, money(10160));
        QCOMPARE(eurVat[1].NETTO, money(8000));
        QCOMPARE(e.AFABRUTTO, money(60960));

        // The same file again: nothing stored, no number taken, no partner created.
        const int counter = f->journalCounter(2025, "P");
        const int partners = f->count("PartnerTorzs");
        TImportLog again;
        const TImportRun second = import(again);
        QCOMPARE(second.stored, 0);
        QCOMPARE(second.refused, 5);
        QCOMPARE(f->headers().size(), 2);
        QCOMPARE(f->journalCounter(2025, "P"), counter);
        QCOMPARE(f->count("PartnerTorzs"), partners);
        QCOMPARE(again.lines[0].message, QStringLiteral("A tételben megjelölt bizonylat már szerepel ebben a naplóban! (PT-001)"));
        QCOMPARE(again.lines[1].message, QStringLiteral("A tételben megjelölt bizonylat már létezik! (PD-7)"));
    }

    // The disk fills during the run: nothing of it stays (no voucher, no partner, no number
    // taken), and the log says that a file could not be written, naming the company's folder.
    void fullDiskStoresNothingAndSaysWhere()
    {
        QVERIFY(writeFile(f->path, twoReceipts()));
        const int counter = f->journalCounter(2025, "P");
        const int partners = f->count("PartnerTorzs");
        TImportLog log;
        TImportRun run;
        {
            FullDisk full;
            run = import(log);
        }
        QVERIFY(run.failed);
        QCOMPARE(run.stored, 0);
        QVERIFY(f->headers().isEmpty());
        QCOMPARE(f->journalCounter(2025, "P"), counter);
        QCOMPARE(f->count("PartnerTorzs"), partners);
        const QString folder = QDir::toNativeSeparators(QFileInfo(f->db().companyPath()).absolutePath());
        QStringList lines;
        for (const TImportLogLine &l : std::as_const(log.lines)) lines << l.message;
        const QString all = lines.join(u'\n');
        QVERIFY2(all.contains(mv::MessageCatalogue::text(9007) + QStringLiteral(" (") + folder), qPrintable(all));
    }

    void pre2004VatCodesFollowTheVatDate()
    {
        QVERIFY(f->db().exec(QStringLiteral("UPDATE main.Naplok SET AFA_TIPUS=116, AFA_SOR1='6', AFA_SOR2='8', AFA_ALAPSZ=150000 "
                                            "WHERE EV=2004 AND NAPLOJEL='P'")));
        QVERIFY(writeFile(f->path, exchangeFile(exchangeRecord("PENZTARBIZONYLAT", receipt("PT-1", "04.30.2004", "1150"))
                                                + exchangeRecord("PENZTARBIZONYLAT", receipt("PT-2", "05.03.2004", "1150")))));
        TImportLog log;
        QCOMPARE(import(log).stored, 2);
        const QVector<TBizonylatAFARecord> before = f->vatLines("P", "P0001"), after = f->vatLines("P", "P0002");
        QCOMPARE(before.size(), 1);
        QCOMPARE(after.size(), 1);
        QCOMPARE(before[0].AFATIPUS, int16_t(116));
        QCOMPARE(before[0].AFABEVSOR[0], QStringLiteral("6"));
        QCOMPARE(after[0].AFATIPUS, int16_t(524));
        QCOMPARE(after[0].AFABEVSOR[0], QStringLiteral("25"));
        QCOMPARE(after[0].AFABEVSOR[1], QStringLiteral("26"));   // a whole code, not a piece of "80"
        QCOMPARE(after[0].NETTO, money(1000));
    }

    void stornoChangesItsVoucher()
    {
        TImportLog log;
        const ExchangeFields storno = takenOverAndItsStorno(log);
        QVERIFY(writeFile(f->path, exchangeFile(exchangeRecord("PENZTARBIZONYLAT", storno))));
        const TImportRun run = import(log);
        QCOMPARE(run.stored, 1);
        QCOMPARE(run.importedVouchers, QStringList{"2025|P|P0001"});
        const QVector<TBizonylatFejRecord> heads = f->headers();
        QCOMPARE(heads.size(), 1);
        QVERIFY(heads[0].STORNO);
        QCOMPARE(heads[0].AFABRUTTO, money(500));
        QCOMPARE(f->vatLines("P", "P0001").size(), 1);
        // The line counts stay those of the receipt: one VAT line, no posting line (the blank
        // row a voucher without postings keeps is not counted, and not doubled).
        QCOMPARE(heads[0].SOROK_AFA, int16_t(1));
        QCOMPARE(heads[0].SOROK_KONT, int16_t(0));
        QCOMPARE(f->postingLines("P", "P0001").size(), 1);
        // The same storno again changes nothing.
        TImportLog again;
        QCOMPARE(import(again).stored, 0);
        QCOMPARE(again.lines.size(), 1);
        QVERIFY(again.lines[0].message.startsWith(QStringLiteral("A tételben megjelölt bizonylat már szerepel")));
    }

    // A storno is a reversal, whoever asks for it: a record of a user of limited rights (1)
    // that would reverse a stored voucher is refused and logged with the voucher and the level
    // a storno needs (2); the voucher stays live, and the file's other records are taken over.
    void stornoBelowItsLevelRefusedOthersStored()
    {
        TImportLog log;
        const ExchangeFields storno = takenOverAndItsStorno(log);
        QVERIFY(writeFile(f->path, exchangeFile(exchangeRecord("PENZTARBIZONYLAT", storno)
                                                + exchangeRecord("PENZTARBIZONYLAT", receipt("PT-10", "04.04.2025", "70")))));
        UserRightsLevel() = 1;
        TImportLog limited;
        const TImportRun run = import(limited);
        UserRightsLevel() = 2;
        QCOMPARE(run.stored, 1);
        QCOMPARE(run.importedVouchers, QStringList{"2025|P|P0002"});
        const QVector<TBizonylatFejRecord> heads = f->headers();
        QCOMPARE(heads.size(), 2);
        QVERIFY(!heads[0].STORNO);
        QCOMPARE(heads[0].BIZONYSZAM, QStringLiteral("P0001"));
        QCOMPARE(limited.lines.size(), 1);
        const QString line = limited.lines[0].message;
        QVERIFY2(line.startsWith(mv::MessageCatalogue::text(9905)) && line.contains(QStringLiteral("Teljes elérési jog"))
                     && line.contains(QStringLiteral("2025|P|P0001")),
                 qPrintable(line));
        QCOMPARE(limited.lines[0].key, QStringLiteral("PT-9"));
        QCOMPARE(f->seam.messages.size(), qsizetype(0));
    }

    void missingRateRefusesWithoutMadeUpRate_data()
    {
        QTest::addColumn<bool>("unattended");
        QTest::newRow("unattended: never asked") << true;
        QTest::newRow("attended: asked, cancelled") << false;
    }
    void missingRateRefusesWithoutMadeUpRate()
    {
        QFETCH(bool, unattended);
        QVERIFY(addEuroJournal());
        int asked = 0;
        SetExchangeRatePrompt([&](TDevizaRecord &, int) { ++asked; return false; });
        QVERIFY(writeFile(f->path, exchangeFile(exchangeRecord("PENZTARBIZONYLAT", euroPayment("PD-1", "03.06.2025"))
                                                + exchangeRecord("PENZTARBIZONYLAT", receipt("PT-1", "03.06.2025", "100")))));
        TImportLog log;
        const TImportRun run = import(log, unattended);
        SetExchangeRatePrompt({});
        QCOMPARE(asked, unattended ? 0 : 1);
        QCOMPARE(run.stored, 1);
        QCOMPARE(run.refused, 1);
        QCOMPARE(f->count("BizonylatFej", "NAPLOJEL='PD'"), 0);
        QCOMPARE(log.lines.size(), 1);
        QCOMPARE(log.lines[0].key, QStringLiteral("PD-1"));
        QVERIFY2(log.lines[0].message.contains(QStringLiteral("nincs árfolyama")), qPrintable(log.lines[0].message));
        QVERIFY(f->seam.messages.isEmpty());
    }

    void closedMonthRefusedWithoutTakingANumber()
    {
        QVERIFY(f->closeMonth(2025, 3));
        ExchangeFields other = receipt("PT-2", "04.01.2025", "100");
        other[5].second = "Másik Bt.";
        QVERIFY(writeFile(f->path, exchangeFile(exchangeRecord("PENZTARBIZONYLAT", receipt("PT-1", "03.04.2025", "100"))
                                                + exchangeRecord("PENZTARBIZONYLAT", other))));
        TImportLog log;
        const TImportRun run = import(log);
        QCOMPARE(run.stored, 1);
        QCOMPARE(run.refused, 1);
        QVERIFY(!run.clean());
        QCOMPARE(log.lines.size(), 1);
        QVERIFY2(log.lines[0].message.startsWith(QStringLiteral("Erre az időszakra nem rögzíthet bizonylatot")), qPrintable(log.lines[0].message));
        // The refused record's number and partner went with it.
        const QVector<TBizonylatFejRecord> heads = f->headers();
        QCOMPARE(heads.size(), 1);
        QCOMPARE(heads[0].BIZONYSZAM, QStringLiteral("P0001"));
        QCOMPARE(heads[0].SZAMLASZAM, QStringLiteral("PT-2"));
        QVERIFY(f->partnerNamed(QStringLiteral("Kovács Kft.")).PARTNER.isEmpty());
    }

    void truncatedFileRefusesItsLastRecord()
    {
        QByteArray cut = exchangeRecord("PENZTARBIZONYLAT", receipt("PT-2", "03.04.2025", "100"), false);
        cut.truncate(cut.indexOf("OSSZEG"));
        QVERIFY(writeFile(f->path, "<ADATCSERE>\r\n" + exchangeRecord("PENZTARBIZONYLAT", receipt("PT-1", "03.04.2025", "100")) + cut));
        TImportLog log;
        const TImportRun run = import(log);
        QCOMPARE(run.found, 2);
        QCOMPARE(run.stored, 1);
        // The file's end is missing (the outermost element is not closed), then its last record.
        QCOMPARE(log.lines.size(), 2);
        QVERIFY2(log.lines[0].message.contains(QStringLiteral("a vége hiányzik")), qPrintable(log.lines[0].message));
        QCOMPARE(log.lines[1].key, QStringLiteral("PT-2"));
        QVERIFY(log.lines[1].message.contains(QStringLiteral("csonka")));
        QVERIFY(run.cut);
        QVERIFY(!run.clean());
        QCOMPARE(f->headers().size(), 1);
    }

    // The file cut after each of its lines, and inside a value of each record: the receipts
    // closed before the cut are stored, the one the cut falls in is refused with its line and
    // nothing of it stored, and the run is never clean (the file stays where it was).
    void cutAfterEveryLine_data() { addCutRows(twoReceipts(), {"OSSZEG1=\"1", "SZAMLASZ1=\"SZ"}); }
    void cutAfterEveryLine()
    {
        QFETCH(int, length);
        const QByteArray kept = twoReceipts().left(length);
        QVERIFY(writeFile(f->path, kept));
        TImportLog log;
        const TImportRun run = import(log);
        verifyCutRun(kept, "PENZTARBIZONYLAT", run, log, f->headers().size());
    }
};

QTEST_GUILESS_MAIN(TestCashDeskImport)
#include "tst_cashdeskimport.moc"
