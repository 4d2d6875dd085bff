// The partner register's deciding logic: the dialog's checks, codes unique per company (also
// between two users storing at once), site numbering, what keeps a partner from being deleted,
// and the partner XML export.
#include "companyfixture.h"
#include "data/cegadatok.h"
#include "data/storage/table.h"
#include "masterdata/partnerlogic.h"
#include "printing/xmlreader.h"

#include <QFile>
#include <QProcess>
#include <QSet>
#include <QtTest>

#include <memory>

using namespace partners;

// These tests call the register's functions directly, without a form, each on a new company
// database. m_table is the open data set handed to the storing, deleting and exporting functions,
// which change the record passed in or work on the table's current row. Results are read back by
// SQL through rowsOf or scalar, so a check sees what reached the database and not only what the
// data set holds. Every test relies on init having opened the company first.
class TestPartnerLogic : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CompanyFixture> m_fx;
    // Points into the database of m_fx. Declared after it, so it is also destroyed before it.
    std::unique_ptr<mvdata::Table> m_table;

    // Gives a record with the defaults of ClearRecord plus code and name. Nothing is stored, and
    // the code is kept exactly as given, blanks and case included.
    TPartnerRecord partner(const QString &code, const QString &name)
    {
        TPartnerRecord rec;
        TPartner::ClearRecord(rec);
        rec.PARTNER = code;
        rec.NEV = name;
        return rec;
    }
    // Counts all sites of the code, and matches it exactly: the stored form, in capitals, must be
    // asked for.
    int rowsOf(const QString &code)
    {
        return m_fx->gear.database()
            .scalar(QStringLiteral("SELECT count(*) FROM PartnerTorzs WHERE PARTNER=?"), {code})
            .toInt();
    }

private slots:
    void init()
    {
        m_fx = std::make_unique<CompanyFixture>();
        QVERIFY2(m_fx->ready(), qPrintable(m_fx->error));
        QVERIFY(m_fx->open());
        m_table = std::make_unique<mvdata::Table>(&m_fx->gear.database(), QStringLiteral("PartnerTorzs"));
        QVERIFY(m_table->setIndexName(QStringLiteral("PARTNER")));
        QVERIFY(m_table->open());
    }
    void cleanup()
    {
        // The table goes first, while the database it points to still exists.
        m_table.reset();
        m_fx.reset();
    }

    // Message 0 with field None means the record may be stored; otherwise the field tells where
    // the fault lies.
    void checks_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<int>("message");
        QTest::addColumn<int>("field");
        QTest::newRow("complete") << "P1" << "Kovács Bt." << false << 0 << int(TPartnerField::None);
        // Two blanks count as empty, as does the single blank in the name below.
        QTest::newRow("empty code") << "  " << "Kovács Bt." << false << 1402 << int(TPartnerField::Code);
        QTest::newRow("code given later") << "" << "Kovács Bt." << true << 0 << int(TPartnerField::None);
        QTest::newRow("empty name") << "P1" << " " << false << 1403 << int(TPartnerField::Name);
        // Only one fault is reported at a time, and the code is looked at before the name.
        QTest::newRow("both empty: code first") << "" << "" << false << 1402 << int(TPartnerField::Code);
    }
    void checks()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(bool, automatic);
        QFETCH(int, message);
        QFETCH(int, field);
        const TPartnerCheck c = CheckPartnerRecord(partner(code, name), automatic);
        QCOMPARE(c.message, message);
        QCOMPARE(int(c.field), field);
    }

    // Texts that do not have the expected length are shown unchanged, not cut or padded: a tax
    // number of 9 digits gets no dashes, while one of 11 is split 8-1-2.
    void displayTexts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("site 0") << "site" << "0" << "00";
        QTest::newRow("site 7") << "site" << "7" << "07";
        // Two digits are the least width, not the greatest, so three-digit sites stay whole.
        QTest::newRow("site 123") << "site" << "123" << "123";
        QTest::newRow("tax number") << "tax" << "12345678912" << "12345678-9-12";
        QTest::newRow("short tax number") << "tax" << "123456789" << "123456789";
        // Sixteen digits fill two groups of eight. The third group is empty, but the dash before
        // it is still shown.
        QTest::newRow("bank 16") << "bank" << "1177300112345678" << "11773001-12345678-";
        QTest::newRow("bank 24") << "bank" << "117730011234567800000000" << "11773001-12345678-00000000";
        QTest::newRow("short bank") << "bank" << "117730011" << "117730011";
    }
    void displayTexts()
    {
        QFETCH(QString, kind);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        // The three kinds share one text column, so a site number is turned back into an integer
        // here.
        if (kind == u"site") QCOMPARE(SiteText(stored.toInt()), shown);
        else if (kind == u"tax") QCOMPARE(TaxNumberText(stored), shown);
        else QCOMPARE(BankAccountText(stored), shown);
    }

    // Manual codes: a code any row carries is refused whatever its case and blanks; a quote
    // in the code is an ordinary character.
    void manualCodesUnique()
    {
        // Blanks around the code are dropped and letters raised, so " o'neil " is stored as
        // "O'NEIL". The record gets the stored form back, so the caller knows the final code.
        TPartnerRecord a = partner(QStringLiteral(" o'neil "), QStringLiteral("O'Neil & Társa"));
        QVERIFY(StoreNewPartner(*m_table, a, false).ok());
        QCOMPARE(a.PARTNER, QStringLiteral("O'NEIL"));
        QCOMPARE(a.TELEPHELY, uint8_t(0));
        TPartnerRecord b = partner(QStringLiteral("O'Neil"), QStringLiteral("Más"));
        // "O'Neil" becomes the same "O'NEIL" and is refused, but the record keeps its own spelling
        // so that a dialog can offer it again.
        QCOMPARE(StoreNewPartner(*m_table, b, false).status, TStoreStatus::CodeTaken);
        QCOMPARE(b.PARTNER, QStringLiteral("O'Neil"));   // the caller's record as typed
        QCOMPARE(rowsOf(QStringLiteral("O'NEIL")), 1);
        // A taken code is refused also when only a later site of it is left.
        QVERIFY(m_fx->gear.database().exec(QStringLiteral("UPDATE PartnerTorzs SET TELEPHELY=3")));
        QCOMPARE(StoreNewPartner(*m_table, b, false).status, TStoreStatus::CodeTaken);
    }

    // Three partners stored without a code get 10000001 to 10000003 after the company's prefix.
    // The code given is read from the record after storing.
    void automaticCodesFollowEachOther()
    {
        QSet<QString> codes;
        for (int i = 0; i < 3; ++i) {
            TPartnerRecord rec = partner(QString(), QStringLiteral("Auto %1").arg(i));
            QVERIFY(StoreNewPartner(*m_table, rec, true).ok());
            codes << rec.PARTNER;
        }
        // A set drops duplicates, so a size of 3 means that no code was given twice.
        QCOMPARE(codes.size(), 3);
        QVERIFY(codes.contains(CompanyData().PartnerJel + QStringLiteral("10000001")));
        QVERIFY(codes.contains(CompanyData().PartnerJel + QStringLiteral("10000003")));
    }

    // Two users storing partners with automatic codes at the same moment never get one code.
    void twoUsersGetDifferentCodes()
    {
        // The users are real processes, each with its own connection to the same company folder.
        // The helper program must lie beside the test program.
        const QString maker = QCoreApplication::applicationDirPath() + QStringLiteral("/masterdata_partnermaker");
        QVERIFY(QFileInfo::exists(maker));
        constexpr int Count = 25;
        QProcess users[2];
        for (int i = 0; i < 2; ++i) {
            users[i].start(maker, {m_fx->root.path(), QStringLiteral("Dat001/"), QString::number(Count),
                                   QStringLiteral("User%1-").arg(i)});
            QVERIFY(users[i].waitForStarted());
            // Both must have the company open before either starts. Otherwise the first could
            // finish while the second was still loading, and the two would not compete.
            QCOMPARE(nextAnswer(users[i]), QStringLiteral("OPEN"));
        }
        for (QProcess &p : users) p.write("go\n");
        QStringList codes;
        for (QProcess &p : users) {
            for (QString line = nextAnswer(p); line != u"DONE"; line = nextAnswer(p)) {
                // A refused store or a missing answer ends the test here, since DONE might then
                // never come and the loop would not end.
                QVERIFY2(line != u"REFUSED" && line != u"<no answer>", qPrintable(line));
                codes << line;
            }
            QVERIFY(p.waitForFinished(20000));
        }
        // Two users with 25 partners each must give 50 answers, 50 different codes among them and
        // 50 different codes in the table.
        QCOMPARE(codes.size(), 2 * Count);
        QCOMPARE(QSet<QString>(codes.begin(), codes.end()).size(), 2 * Count);
        QCOMPARE(m_fx->gear.database().scalar(QStringLiteral("SELECT count(DISTINCT PARTNER) FROM PartnerTorzs")).toInt(),
                 2 * Count);
    }

    // Numbers start at 0 for an unknown code and go up by one from the highest site stored.
    void sitesNumberedUpwards()
    {
        TPartnerRecord rec = partner(QStringLiteral("SITES"), QStringLiteral("Telephelyes Kft."));
        QCOMPARE(NextSiteNumber(QStringLiteral("SITES")), 0);
        QVERIFY(StoreNewPartner(*m_table, rec, false).ok());
        QCOMPARE(NextSiteNumber(QStringLiteral("SITES")), 1);
        rec.SZEKVAROS = QStringLiteral("Szeged");
        // The record still carries site 0 from StoreNewPartner; storing it as a site gives it
        // number 1 and writes that back.
        QVERIFY(StoreNewSite(*m_table, rec).ok());
        QCOMPARE(rec.TELEPHELY, uint8_t(1));
        // A site number proposed before another user stored that site is taken again.
        rec.TELEPHELY = 1;
        QVERIFY(StoreNewSite(*m_table, rec).ok());
        QCOMPARE(rec.TELEPHELY, uint8_t(2));
        QCOMPARE(rowsOf(QStringLiteral("SITES")), 3);
        // The number is held in one byte, so 255 is the last. The sites are now 0, 1 and 255; the
        // gap between is not used, and -1 says that no number is left.
        QVERIFY(m_fx->gear.database().exec(QStringLiteral("UPDATE PartnerTorzs SET TELEPHELY=255 WHERE TELEPHELY=2")));
        QCOMPARE(NextSiteNumber(QStringLiteral("SITES")), -1);
        QCOMPARE(StoreNewSite(*m_table, rec).status, TStoreStatus::NoFreeSite);
        QCOMPARE(rowsOf(QStringLiteral("SITES")), 3);
    }

    // Edit and delete both work on the row the table stands on, so each begins with locate by code
    // and site; the code alone could mean several rows.
    void editAndDelete()
    {
        TPartnerRecord rec = partner(QStringLiteral("ED"), QStringLiteral("Régi név"));
        QVERIFY(StoreNewPartner(*m_table, rec, false).ok());
        QVERIFY(m_table->locate(QStringLiteral("PARTNER;TELEPHELY"), {QStringLiteral("ED"), 0}));
        TPartner row(m_table.get());
        QVERIFY(row.Read());
        // Editing is opened on the row that was just read, before its record is changed and
        // stored.
        QVERIFY(row.BeginEdit());
        row.rec.NEV = QStringLiteral("Új név");
        QVERIFY(StoreEditedPartner(*m_table, row.rec).ok());
        QCOMPARE(m_fx->gear.database().scalar(QStringLiteral("SELECT NEV FROM PartnerTorzs WHERE PARTNER='ED'")).toString(),
                 QStringLiteral("Új név"));
        QVERIFY(m_table->locate(QStringLiteral("PARTNER;TELEPHELY"), {QStringLiteral("ED"), 0}));
        // The row state is taken right after locate, so it describes the same row that is to be
        // deleted.
        QVERIFY(DeleteCurrentPartner(*m_table, m_table->rowState()).ok());
        QCOMPARE(rowsOf(QStringLiteral("ED")), 0);
    }

    // An empty detail means that nothing holds the partner back. A header or a posting line is
    // enough by itself, but only if it names the same site.
    void voucherUse_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("site");
        QTest::addColumn<QString>("detail");
        QTest::newRow("nothing") << QString() << 0 << QString();
        QTest::newRow("voucher header") << "BizonylatFej" << 0 << "2024 | V01 | 00012";
        QTest::newRow("posting line only") << "BizonylatTetelek" << 0 << "2024 | V01 | 00012";
        QTest::newRow("another site") << "BizonylatFej" << 1 << QString();
    }
    void voucherUse()
    {
        QFETCH(QString, table);
        QFETCH(int, site);
        QFETCH(QString, detail);
        if (!table.isEmpty()) {
            // The two tables name the site column differently.
            const QString siteColumn = table == u"BizonylatFej" ? QStringLiteral("PART_TELEP") : QStringLiteral("TELEPHELY");
            QVERIFY(addRow(m_fx->gear.database(), table,
                           {{QStringLiteral("EV"), 2024}, {QStringLiteral("NAPLOJEL"), QStringLiteral("V01")},
                            {QStringLiteral("BIZONYSZAM"), QStringLiteral("00012")},
                            {QStringLiteral("PARTNER"), QStringLiteral("O'NEIL")}, {siteColumn, site}}));
        }
        // Site 0 is asked for in every row, so the voucher written for site 1 must not be found.
        // The quote in the code must not disturb the query.
        QCOMPARE(PartnerVoucherUse(QStringLiteral("O'NEIL"), 0), detail);
    }

    // What the export writes the reader gives back unchanged: accents of the Central European
    // code page, quotes, "<", "&" and ";"; the file declares the encoding its bytes use.
    void exportRoundTrip()
    {
        TPartnerRecord a = partner(QStringLiteral("A&B"), QStringLiteral("Őrült \"Ügyes\" <Kft.>"));
        a.SZEKVAROS = QStringLiteral("Győr; Ménfőcsanak");
        a.KAPCSOLAT = QStringLiteral("Kiss Ödön & Tűz Éva");
        a.FIZETESIDO = 15;
        // Filled on purpose: the check that this field is left out would mean nothing with an
        // empty value.
        a.ADOAZON = QStringLiteral("8123456789");
        QVERIFY(StoreNewPartner(*m_table, a, false).ok());
        TPartnerRecord b = partner(QStringLiteral("B"), QStringLiteral("Béla"));
        QVERIFY(StoreNewPartner(*m_table, b, false).ok());
        QVERIFY(StoreNewSite(*m_table, b).ok());
        // Stands on B/0, the middle of the three rows, so a cursor left at the first or the last
        // row by the export would be noticed.
        QVERIFY(m_table->locate(QStringLiteral("PARTNER;TELEPHELY"), {QStringLiteral("B"), 0}));

        const QString file = m_fx->root.filePath(QStringLiteral("PartnerExport.xml"));
        QString error;
        QVERIFY2(ExportPartners(*m_table, file, &error), qPrintable(error));
        // The cursor stays where it stood.
        QCOMPARE(m_table->value(QStringLiteral("PARTNER")).toString(), QStringLiteral("B"));
        QCOMPARE(m_table->value(QStringLiteral("TELEPHELY")).toInt(), 0);

        QFile raw(file);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"windows-1250\""));
        // In windows-1250 "Ő" is the byte D5 and "ü" the byte FC. In UTF-8 each would take two
        // bytes, and the declaration above would be false.
        QVERIFY(bytes.contains("\xD5r\xFClt"));   // "Őrült" in the code page's bytes

        TSmallXML xml;
        // The document type is required before loading, so a file with another root would not pass
        // as 0.
        xml.RequiredDocType = QStringLiteral("RECORDDATA");
        QCOMPARE(xml.LoadFromFile(file), 0);
        QStringList sites;
        for (int at = xml.FindElement(QStringLiteral("PARTNER_ADAT"), false); at >= 0;
             at = xml.FindElement(QStringLiteral("PARTNER_ADAT"), true)) {
            // The count covers the whole set of exported fields, so adding or removing one in the
            // export has to be followed here.
            QCOMPARE(xml.Attributes().size(), 24);
            sites << xml.AttributeValue(QStringLiteral("PARTNER")) + u'/' + xml.AttributeValue(QStringLiteral("TELEPHELY"));
            if (xml.AttributeValue(QStringLiteral("PARTNER")) == u"A&B") {
                QCOMPARE(xml.AttributeValue(QStringLiteral("NEV")), a.NEV);
                QCOMPARE(xml.AttributeValue(QStringLiteral("SZEKVAROS")), a.SZEKVAROS);
                QCOMPARE(xml.AttributeValue(QStringLiteral("KAPCSOLAT")), a.KAPCSOLAT);
                QCOMPARE(xml.AttributeValue(QStringLiteral("FIZETESIDO")), QStringLiteral("15"));
                QCOMPARE(xml.AttributeValue(QStringLiteral("DEVIZANEM")), QStringLiteral("HUF"));
                QVERIFY(xml.AttributeValue(QStringLiteral("ADOAZON")).isEmpty());   // not exported
            }
        }
        // This also guards the loop: with no element found its checks would not run at all. Sites
        // are written as plain numbers, each partner's in rising order.
        QCOMPARE(sites, (QStringList{QStringLiteral("A&B/0"), QStringLiteral("B/0"), QStringLiteral("B/1")}));
    }

    // No partner is no error: the export succeeds and writes a readable file with its root element
    // and nothing in it. The error text is optional and left out here.
    void exportEmptyRegister()
    {
        const QString file = m_fx->root.filePath(QStringLiteral("Ures.xml"));
        QVERIFY(ExportPartners(*m_table, file));
        TSmallXML xml;
        QCOMPARE(xml.LoadFromFile(file), 0);
        QCOMPARE(xml.FindElement(QStringLiteral("PARTNER_ADAT"), false), -1);
        QVERIFY(xml.FindElement(QStringLiteral("RECORDDATA"), false) >= 0);
    }

    void failedExportLeavesNoFile()
    {
        TPartnerRecord a = partner(QStringLiteral("A"), QStringLiteral("Anna"));
        QVERIFY(StoreNewPartner(*m_table, a, false).ok());
        // The folders in this path do not exist, so the file cannot be created. The export must
        // say so both by its result and by a text for the user.
        const QString file = m_fx->root.filePath(QStringLiteral("nincs/ilyen/mappa/Export.xml"));
        QString error;
        QVERIFY(!ExportPartners(*m_table, file, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFileInfo::exists(file));
    }
};

// No widget is used, so an application object without a graphical part is enough. It is still
// needed, because applicationDirPath depends on it.
QTEST_GUILESS_MAIN(TestPartnerLogic)
#include "tst_partnerlogic.moc"
