// Invoices of the invoicing program taken over from exchange files written from the record's
// field table: stored vouchers checked row by row (header, partner, posting lines, the
// journal's VAT posting, VAT lines, payable), refusals logged while the others go on, the
// same file a second time storing nothing, a closed month, an unknown account or currency, a
// posting to a node account and a truncated file.
#include "filedreturn.h"
#include "importfixture.h"
#include "service/invoiceimport.h"
#include "shell/settings.h"

#include <QtTest>

using namespace service;

namespace {

ExchangeFields head(const QString &number, const QString &journal, const QString &date = QStringLiteral("2025.03.04"))
{
    ExchangeFields h{{"SZAMLASZAM", number}, {"TELJESITES", "2025.03.03"}, {"FIZETESHAT", "2025.03.12"},
                     {"FIZMOD", "1"},        {"DEVIZA", "FT"},             {"KNAPLO", journal},
                     {"SZOVEG", "Áru"},     {"SZOVEG2", " március "}};
    if (!date.isEmpty()) h << qMakePair(QStringLiteral("KELTE"), date);
    return h;
}

const ExchangeFields kCustomer{{"KOD", ""},           {"NEV", "Vevő Kft."},   {"ORSZAG", "hun"},
                               {"ADOSZAM", "12345678-2-42"}, {"BANK", "11111111-22222222"}, {"VAROS", "Pécs"}};

ExchangeFields item(const QString &debit, const QString &credit, const QString &huf, const QString &dev = QString())
{
    ExchangeFields i{{"TARTOZIK", debit}, {"KOVETEL", credit}, {"SZOVEG", "Tétel"}};
    if (!huf.isEmpty()) i << qMakePair(QStringLiteral("HUF"), huf);
    if (!dev.isEmpty()) i << qMakePair(QStringLiteral("DEV"), dev);
    return i;
}

// Two invoices that both store in the test company (a partner, two items and a VAT line
// block each), in a whole exchange file.
QByteArray twoInvoices()
{
    return exchangeFile(invoice(head("SZ-21", "V"), kCustomer, {item("3111", "911", "100"), item("3111", "912", "200")}, {})
                        + invoice(head("SZ-22", "V"), kCustomer, {item("3111", "911", "300")}, {}));
}

} // namespace

class TestInvoiceImport : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ImportFixture> f;

    TImportRun import(TImportLog &log)
    {
        TImportOptions options;
        options.unattended = true;
        return ImportInvoiceFile(f->path, log, options);
    }

private slots:
    void init()
    {
        f = std::make_unique<ImportFixture>();
        QVERIFY(f->opened);
    }
    void cleanup() { f.reset(); }

    void invoicesStoredRowByRowAndOnlyOnce()
    {
        QVERIFY(f->addRate("EUR", QDate(2025, 3, 3), 400, 410, 405, 406));
        ExchangeFields euro = head("SZ-3", "VD");
        euro[4].second = "EUR";
        ExchangeFields renamed = kCustomer;
        renamed[1].second = "Vevő Kft. (új név)";
        QVERIFY(writeFile(f->path, exchangeFile(
            invoice(head("SZ-1", "V"), kCustomer, {item("3111", "911", "100000"), item("3111", "912", "50000")},
                    {{{"HUFALAP", "150000"}, {"HUFAFAERTEK", "40500"}, {"AFAKULCS", "27"}}})
            + invoice(head("SZ-2", "V"), renamed, {item("3111", "911", "-10000")},
                      {{{"HUFALAP", "-10000"}, {"HUFAFAERTEK", "-2700"}, {"AFAKULCS", "27"}}})
            + invoice(euro, {{"KOD", "P-EU"}, {"NEV", "Euro GmbH"}, {"KOZOSSEGIADOSZAM", "DE123"}},
                      {item("3152", "921", "", "100")}, {{{"DEVALAP", "100"}, {"AFAKULCS", "0"}}})
            + invoice(head("SZ-4", ""), kCustomer, {}, {})
            + invoice(head("SZ-5", "V", ""), kCustomer, {}, {})
            + invoice(head("SZ-6", "V"), {{"KOD", "X1"}}, {item("3111", "911", "1")}, {})
            + invoice(head("SZ-7", "Q"), kCustomer, {}, {}))));
        TImportLog log;
        const TImportRun run = import(log);
        QVERIFY(run.read);
        QCOMPARE(run.found, 7);
        QCOMPARE(run.stored, 3);
        QCOMPARE(run.refused, 4);
        QStringList messages;
        for (const TImportLogLine &l : log.lines) messages << l.message;
        QCOMPARE(messages, (QStringList{"Az importált számlában nem határozott meg könyvelési naplót! (SZ-4)",
                                        "Az importált számlában nem adott meg dátumot! (SZ-5)",
                                        "A számlához kapcsolódó partner nem tartalmazza annak nevét! (Szla.:SZ-6)",
                                        "Az importált számlában szereplő napló nem található! (2025 | Q  Szla.:SZ-7)"}));

        const TPartnerRecord customer = f->partnerNamed(QStringLiteral("Vevő Kft."));
        QVERIFY(!customer.PARTNER.isEmpty());
        QCOMPARE(customer.ADOSZAM, QStringLiteral("12345678242"));
        QCOMPARE(customer.BANKSZLA, QStringLiteral("1111111122222222"));
        QCOMPARE(customer.ORSZAGKOD, QStringLiteral("HU"));
        QCOMPARE(customer.SZEKVAROS, QStringLiteral("Pécs"));
        QVERIFY(f->partnerNamed(QStringLiteral("Vevő Kft. (új név)")).PARTNER.isEmpty());   // matched by tax number
        QCOMPARE(f->partnerNamed(QStringLiteral("Euro GmbH")).PARTNER, QStringLiteral("P-EU"));

        const QVector<TBizonylatFejRecord> heads = f->headers();
        QCOMPARE(heads.size(), 3);
        const TBizonylatFejRecord &h = heads[0];
        QCOMPARE(h.NAPLOJEL, QStringLiteral("V"));
        QCOMPARE(h.BIZONYSZAM, QStringLiteral("V0001"));
        QCOMPARE(h.SZAMLASZAM, QStringLiteral("SZ-1"));
        QCOMPARE(h.BIZONYKELT, QDate(2025, 3, 4));
        QCOMPARE(h.TELJESKELT, QDate(2025, 3, 3));
        QCOMPARE(h.AFADATUM, QDate(2025, 3, 3));
        QCOMPARE(h.FIZETHATAR, QDate(2025, 3, 12));
        QCOMPARE(h.FIZETESMOD, uint8_t(1));
        QCOMPARE(h.AUTOMATA, uint8_t(3));
        QCOMPARE(h.PARTNER, customer.PARTNER);
        QCOMPARE(h.MEGJEGYZ[0], QStringLiteral("Áru  március"));
        QCOMPARE(h.AFABRUTTO, money(190500));
        QCOMPARE(h.FIZETENDO, money(190500));
        const QVector<TBizonylatTetelRecord> posted = f->postingLines("V", "V0001");
        QCOMPARE(posted.size(), 3);
        QCOMPARE(posted[0].TARTOZIK + u'/' + posted[0].KOVETEL, QStringLiteral("3111/911"));
        QCOMPARE(posted[0].FORINTOSSZ, money(100000));
        QCOMPARE(posted[0].PARTNER, customer.PARTNER);
        QCOMPARE(posted[1].FORINTOSSZ, money(50000));
        // The VAT line takes the journal's proposal, the domestic customers' leaf account 3111.
        QCOMPARE(posted[2].TARTOZIK + u'/' + posted[2].KOVETEL, QStringLiteral("3111/467"));
        QCOMPARE(posted[2].FORINTOSSZ, money(40500));
        QCOMPARE(posted[2].SZOVEG, QStringLiteral("Fizetendő ÁFA"));
        const QVector<TBizonylatAFARecord> vat = f->vatLines("V", "V0001");
        QCOMPARE(vat.size(), 1);
        QCOMPARE(vat[0].NETTO, money(150000));
        QCOMPARE(vat[0].AFAOSSZEG, money(40500));
        QCOMPARE(vat[0].BRUTTO, money(190500));
        QCOMPARE(vat[0].AFATIPUS, int16_t(501));
        QCOMPARE(vat[0].AFABEVSOR[0], QStringLiteral("05"));
        QCOMPARE(vat[0].SZAMLASZAM, QStringLiteral("SZ-1"));

        // The credit note: its negative VAT posted with the accounts swapped.
        const TBizonylatFejRecord &credit = heads[1];
        QCOMPARE(credit.BIZONYSZAM, QStringLiteral("V0002"));
        QCOMPARE(credit.PARTNER, customer.PARTNER);
        QCOMPARE(credit.FIZETENDO, -money(12700));
        const QVector<TBizonylatTetelRecord> reversed = f->postingLines("V", "V0002");
        QCOMPARE(reversed.size(), 2);
        QCOMPARE(reversed[1].TARTOZIK + u'/' + reversed[1].KOVETEL, QStringLiteral("467/3111"));
        QCOMPARE(reversed[1].FORINTOSSZ, money(2700));

        // Euros without forints: the day's selling rate of the journal's rate mode.
        const TBizonylatFejRecord &e = heads[2];
        QCOMPARE(e.NAPLOJEL, QStringLiteral("VD"));
        QCOMPARE(e.DEVIZANEM, QStringLiteral("EUR"));
        QCOMPARE(e.PARTNER, QStringLiteral("P-EU"));
        QCOMPARE(e.FIZETENDO, money(100));
        const QVector<TBizonylatTetelRecord> euroLines = f->postingLines("VD", e.BIZONYSZAM);
        QCOMPARE(euroLines.size(), 1);
        QCOMPARE(euroLines[0].FORINTOSSZ, money(41000));
        QCOMPARE(euroLines[0].DEVIZAOSSZ, money(100));
        QCOMPARE(euroLines[0].DEVIZANEM, QStringLiteral("EUR"));
        const QVector<TBizonylatAFARecord> euroVat = f->vatLines("VD", e.BIZONYSZAM);
        QCOMPARE(euroVat.size(), 1);
        QCOMPARE(euroVat[0].NETTO, money(41000));
        QCOMPARE(euroVat[0].DEVBRUTTO, money(100));

        // The same file again: nothing stored, no number taken, no partner created.
        const int counter = f->journalCounter(2025, "V");
        const int partners = f->count("PartnerTorzs");
        TImportLog again;
        const TImportRun second = import(again);
        QCOMPARE(second.stored, 0);
        QCOMPARE(second.refused, 7);
        QCOMPARE(f->headers().size(), 3);
        QCOMPARE(f->journalCounter(2025, "V"), counter);
        QCOMPARE(f->count("PartnerTorzs"), partners);
        QCOMPARE(again.lines[0].message, QStringLiteral("A számlát már importálta ebbe a naplóba! (2025 | V  Szla.:SZ-1)"));
    }

    // Every refusal names its invoice: by its number, or by its place among the file's invoice
    // records when it has none.
    void everyRefusalNamesItsInvoice_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<bool>("autoPartner");
        QTest::addColumn<QString>("logged");
        QTest::newRow("no header") << invoice({}, kCustomer, {item("3111", "911", "100")}, {}) << true
                                   << "Hiányzik az importált számla számlafej blokkja! (2. számla)";
        QTest::newRow("no number") << invoice(head("", "V"), kCustomer, {item("3111", "911", "100")}, {}) << true
                                   << "Az importált számlának nincs azonosítója! (2. számla)";
        QTest::newRow("unknown journal") << invoice(head("SZ-20", "QQ"), kCustomer, {item("3111", "911", "100")}, {}) << true
                                         << "Az importált számlában szereplő napló nem található! (2025 | QQ  Szla.:SZ-20)";
        QTest::newRow("partner not taken") << invoice(head("SZ-21", "V"), {{"NEV", "Ismeretlen Bt."}}, {item("3111", "911", "100")}, {})
                                           << false
                                           << "Az importált számla partnere nem szerepel a partnertörzsben, és az automatikus "
                                              "partnerfelvétel ki van kapcsolva! (Ismeretlen Bt.) (Szla.:SZ-21)";
    }
    void everyRefusalNamesItsInvoice()
    {
        QFETCH(QByteArray, record);
        QFETCH(bool, autoPartner);
        QFETCH(QString, logged);
        // The first invoice's partner is in the register, so it is stored whatever the setting.
        QVERIFY(addRow(f->db(), QStringLiteral("PartnerTorzs"),
                       {{"PARTNER", "P1"}, {"NEV", "Vevő Kft."}, {"ADOSZAM", "12345678242"}}));
        QVERIFY(writeFile(f->path, "<ADATCSERE>\r\n" + invoice(head("SZ-1", "V"), kCustomer, {item("3111", "911", "100")}, {})
                                       + record + "</ADATCSERE>\r\n"));
        SetupData().AutoPartner = autoPartner;
        TImportLog log;
        const TImportRun run = import(log);
        QCOMPARE(run.found, 2);
        QCOMPARE(run.refused, 1);
        QCOMPARE(log.lines.last().message, logged);
    }

    void closedMonthUnknownDataAndTruncatedInvoiceRefused()
    {
        QVERIFY(f->closeMonth(2025, 2));
        ExchangeFields foreign = head("SZ-14", "VD");
        foreign[4].second = "XYZ";
        ExchangeFields february = head("SZ-10", "V");
        february[1].second = "2025.02.27";
        QByteArray cut = invoice(head("SZ-12", "V"), kCustomer, {item("3111", "911", "100"), item("3111", "912", "200")}, {}, false);
        cut.truncate(cut.lastIndexOf("</SZTETEL>"));
        QVERIFY(writeFile(f->path, "<ADATCSERE>\r\n"
                                       + invoice(february, kCustomer, {item("3111", "911", "100")}, {})
                                       + invoice(head("SZ-11", "V"), kCustomer, {item("3111", "911", "100")}, {})
                                       + invoice(head("SZ-13", "V"), kCustomer, {item("3111", "99999", "100")}, {})
                                       + invoice(foreign, kCustomer, {item("3152", "921", "100")}, {}) + cut));
        TImportLog log;
        const TImportRun run = import(log);
        QCOMPARE(run.found, 5);
        QCOMPARE(run.stored, 1);
        // The file's missing end is told first (read through before any record), then each refusal.
        QCOMPARE(log.lines.size(), 5);
        QVERIFY2(log.lines[0].message.contains(QStringLiteral("a vége hiányzik")), qPrintable(log.lines[0].message));
        QVERIFY2(log.lines[1].message.startsWith(QStringLiteral("Erre az időszakra nem rögzíthet bizonylatot")), qPrintable(log.lines[1].message));
        QCOMPARE(log.lines[2].message, QStringLiteral("Az importált számlában szereplő főkönyvi szám nem található! (2025 | 99999  Szla.:SZ-13)"));
        QCOMPARE(log.lines[3].message, QStringLiteral("Az importált számla devizaneme nem található! (XYZ  Szla.:SZ-14)"));
        QVERIFY2(log.lines[4].message.contains(QStringLiteral("csonka")), qPrintable(log.lines[4].message));
        const QVector<TBizonylatFejRecord> heads = f->headers();
        QCOMPARE(heads.size(), 1);
        QCOMPARE(heads[0].SZAMLASZAM, QStringLiteral("SZ-11"));
        QCOMPARE(heads[0].BIZONYSZAM, QStringLiteral("V0001"));   // the refused invoice's number went back
    }

    // A posting to a node account (one with sub-accounts in the company's chart: 311 of 3111,
    // 91 of 911, 454 of 4541) is refused as voucher entry refuses the line (6008), whether the
    // file's item or the journal's VAT posting names it; nothing of that invoice is stored (no
    // header, no posting line, its number given back), and the invoices around it are.
    void postingToANodeAccountRefused_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("vatCredit");   // the supplier journal's VAT posting credit, when changed
        QTest::addColumn<QString>("logged");
        const QString node = QStringLiteral("A megadott főkönyvi számla csomóponti számla! (2025 | %1  Szla.:SZ-31)");
        QTest::newRow("item debit") << invoice(head("SZ-31", "V"), kCustomer, {item("3111", "911", "100"), item("311", "912", "50")}, {})
                                    << QString() << node.arg("311");
        QTest::newRow("item credit") << invoice(head("SZ-31", "V"), kCustomer, {item("3111", "91", "100")}, {}) << QString()
                                     << node.arg("91");
        QTest::newRow("journal's VAT posting")
            << invoice(head("SZ-31", "SZ"), kCustomer, {item("511", "4541", "1000")},
                       {{{"HUFALAP", "1000"}, {"HUFAFAERTEK", "270"}, {"AFAKULCS", "27"}}})
            << "454" << node.arg("454");
    }
    void postingToANodeAccountRefused()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, vatCredit);
        QFETCH(QString, logged);
        if (!vatCredit.isEmpty())
            QVERIFY(f->db().exec(QStringLiteral("UPDATE main.Naplok SET K_AFA_K='%1' WHERE EV=2025 AND NAPLOJEL='SZ'").arg(vatCredit)));
        const int szCounter = f->journalCounter(2025, "SZ");
        QVERIFY(writeFile(f->path, exchangeFile(invoice(head("SZ-30", "V"), kCustomer, {item("3111", "911", "100")}, {}) + record
                                                + invoice(head("SZ-32", "V"), kCustomer, {item("3111", "912", "200")}, {}))));
        TImportLog log;
        const TImportRun run = import(log);
        QCOMPARE(run.found, 3);
        QCOMPARE(run.stored, 2);
        QCOMPARE(run.refused, 1);
        QCOMPARE(log.lines.size(), 1);
        QCOMPARE(log.lines[0].message, logged);
        const QVector<TBizonylatFejRecord> heads = f->headers();
        QCOMPARE(heads.size(), 2);
        QCOMPARE(heads[0].SZAMLASZAM + u' ' + heads[0].BIZONYSZAM, QStringLiteral("SZ-30 V0001"));
        QCOMPARE(heads[1].SZAMLASZAM + u' ' + heads[1].BIZONYSZAM, QStringLiteral("SZ-32 V0002"));
        QCOMPARE(f->postingLines("V", "V0002").first().FORINTOSSZ, money(200));
        // No line of the refused invoice, and its journal's counter as it was.
        QCOMPARE(f->db().scalar(QStringLiteral("SELECT count(*) FROM main.BizonylatTetelek "
                                               "WHERE NOT (NAPLOJEL='V' AND BIZONYSZAM IN ('V0001', 'V0002'))")).toInt(), 0);
        QCOMPARE(f->db().scalar(QStringLiteral("SELECT count(*) FROM main.BizonylatAFAK WHERE NAPLOJEL='SZ'")).toInt(), 0);
        QCOMPARE(f->journalCounter(2025, "SZ"), szCounter);
    }

    // The file cut after each of its lines (inside the partner, an item, between blocks), and
    // inside a value of each invoice: the invoices closed before the cut are stored whole, the
    // one the cut falls in is refused with its line and nothing of it stored (no header, no
    // posting line), and the run is never clean.
    // Two invoices of March 2025 after the first quarter's final return was filed: a run a user
    // watches asks once naming the return (No the default) and on No stores neither; an
    // unattended run asks nothing and names the return in each refused invoice's line.
    void filedQuarterAskedOnceOrRefused_data()
    {
        QTest::addColumn<bool>("unattended");
        QTest::addColumn<bool>("yes");
        QTest::newRow("attended, No") << false << false;
        QTest::newRow("attended, Yes") << false << true;
        QTest::newRow("unattended") << true << false;
    }
    void filedQuarterAskedOnceOrRefused()
    {
        QFETCH(bool, unattended);
        QFETCH(bool, yes);
        QVERIFY(writeFile(f->path, twoInvoices()));
        QVERIFY(FileFinalVatReturn(f->db(), QDate(2025, 1, 1), QDate(2025, 3, 31), QDate(2025, 4, 20)));
        if (yes) f->seam.messageAnswers << mv::mrYes;
        TImportLog log;
        TImportOptions options;
        options.unattended = unattended;
        const TImportRun run = ImportInvoiceFile(f->path, log, options);
        const QString filed = QStringLiteral("2025.01.01. - 2025.03.31., benyújtva: 2025.04.20.");
        const QList<mv::MessageRequest> asked = FiledPeriodQuestions(f->seam);
        QCOMPARE(asked.size(), unattended ? 0 : 1);
        if (!unattended) QVERIFY2(asked[0].text.contains(filed), qPrintable(asked[0].text));
        QCOMPARE(run.stored, yes ? 2 : 0);
        QCOMPARE(f->count("BizonylatFej"), yes ? 2 : 0);
        if (yes) return;
        QCOMPARE(log.lines.size(), 2);
        for (const TImportLogLine &l : log.lines) QVERIFY2(l.message.contains(filed) && l.message.contains(QStringLiteral("Szla.:SZ-2")),
                                                           qPrintable(l.message));
    }

    void cutAfterEveryLine_data() { addCutRows(twoInvoices(), {"HUF=\"1", "ADOSZAM=\"1234"}); }
    void cutAfterEveryLine()
    {
        QFETCH(int, length);
        const QByteArray kept = twoInvoices().left(length);
        QVERIFY(writeFile(f->path, kept));
        TImportLog log;
        const TImportRun run = import(log);
        verifyCutRun(kept, "SZAMLA", run, log, f->headers().size());
        // No posting line without its stored header.
        if (run.stored == 0) QCOMPARE(f->db().scalar(QStringLiteral("SELECT count(*) FROM BizonylatTetelek")).toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestInvoiceImport)
#include "tst_invoiceimport.moc"
