// What still uses a master-data key: each register's look-up finds a referring row of the
// open company (or, for the common tables, of any company folder) and names it, and finds
// nothing for a key no row refers to.
#include "masterdata/usage.h"

#include "companyfixture.h"
#include "plantedentries.h"
#include "testfiles.h"
#include "data/cegadatok.h"

#include <QFile>
#include <QtTest>

#include <memory>

namespace {

// One look-up by its register name: year is used by the per-year registers, place by postal
// codes; numeric codes are given as text.
QString lookUp(const QString &kind, int year, const QString &key, const QString &place = QString())
{
    if (kind == u"vat") return usage::VatTypeUse(year, key.toInt());
    if (kind == u"currency") return usage::CurrencyUse(key);
    if (kind == u"account") return usage::AccountUse(year, key);
    if (kind == u"event") return usage::EconomicEventUse(key);
    if (kind == u"postal") return usage::PostalCodeUse(key, place);
    if (kind == u"payment") return usage::PaymentMethodUse(key.toInt());
    if (kind == u"partnertype") return usage::PartnerTypeUse(key.toInt());
    if (kind == u"country") return usage::CountryUse(key);
    if (kind == u"costbearer") return usage::CostBearerUse(key);
    return QStringLiteral("unknown kind");
}

} // namespace

class TestUsage : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<CompanyFixture> m_fx;

    bool add(const QString &table, const QVariantMap &values)
    {
        return addRow(m_fx->gear.database(), table, values);
    }

private slots:
    void init()
    {
        m_fx = std::make_unique<CompanyFixture>();
        QVERIFY2(m_fx->ready(), qPrintable(m_fx->error));
        QVERIFY(m_fx->open());
    }
    void cleanup() { m_fx.reset(); }

    void usedAndUnused_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("expected");   // a part of the description; empty: not used

        const QVariantMap vatLine{{"EV", 2026}, {"NAPLOJEL", "VS"}, {"BIZONYSZAM", "17"}, {"AFATIPUS", 901}};
        QTest::newRow("vat type on a voucher") << "BizonylatAFAK" << vatLine << "vat" << 2026 << "901" << ""
                                               << "bizonylat: 2026 / VS / 17";
        QTest::newRow("vat type of another year") << "BizonylatAFAK" << vatLine << "vat" << 2025 << "901" << ""
                                                  << "";
        QTest::newRow("vat type of a journal")
            << "Naplok" << QVariantMap{{"EV", 2026}, {"NAPLOJEL", "QJ"}, {"AFA_TIPUS", 902}} << "vat" << 2026
            << "902" << "" << "napló: 2026 / QJ";

        QTest::newRow("currency of a posting line")
            << "BizonylatTetelek"
            << QVariantMap{{"EV", 2026}, {"NAPLOJEL", "VS"}, {"BIZONYSZAM", "3"}, {"DEVIZANEM2", "QQQ"}}
            << "currency" << 0 << "QQQ" << "" << "bizonylat: 2026 / VS / 3";
        QTest::newRow("currency of a partner")
            << "PartnerTorzs" << QVariantMap{{"PARTNER", "P1"}, {"TELEPHELY", 2}, {"DEVIZANEM", "QQQ"}}
            << "currency" << 0 << "QQQ" << "" << "partner: P1 (2. telephely)";
        QTest::newRow("currency unused") << "PartnerTorzs" << QVariantMap{{"PARTNER", "P1"}} << "currency" << 0
                                         << "QQQ" << "" << "";

        QTest::newRow("account posted to")
            << "BizonylatTetelek"
            << QVariantMap{{"EV", 2026}, {"NAPLOJEL", "VS"}, {"BIZONYSZAM", "5"}, {"KOVETEL", "9997"}}
            << "account" << 2026 << "9997" << "" << "bizonylat: 2026 / VS / 5";
        QTest::newRow("account posted to in another year")
            << "BizonylatTetelek"
            << QVariantMap{{"EV", 2025}, {"NAPLOJEL", "VS"}, {"BIZONYSZAM", "5"}, {"KOVETEL", "9997"}}
            << "account" << 2026 << "9997" << "" << "";
        QTest::newRow("account with a sub-account")
            << "SzlaTukor" << QVariantMap{{"EV", 2026}, {"SZAMLASZAM", "99971"}} << "account" << 2026 << "9997"
            << "" << "alszámla: 99971";
        QTest::newRow("account beside, not below")
            << "SzlaTukor" << QVariantMap{{"EV", 2026}, {"SZAMLASZAM", "9998"}} << "account" << 2026 << "9997"
            << "" << "";
        QTest::newRow("account of a transfer template")
            << "AKodSorok" << QVariantMap{{"KOD", "T9"}, {"NYERESEG", "9997"}} << "account" << 2026 << "9997"
            << "" << "átvezetési sablon: T9";
        QTest::newRow("account of an event template")
            << "GKodSorok" << QVariantMap{{"GKOD", "55"}, {"TARTOZIK", "9997"}} << "account" << 2026 << "9997"
            << "" << "gazdasági esemény: 55";

        QTest::newRow("event with a sub-event") << "GKodFejek" << QVariantMap{{"GKOD", "9771"}} << "event" << 0
                                                << "977" << "" << "alárendelt gazdasági esemény: 9771";
        QTest::newRow("event leaf") << "GKodFejek" << QVariantMap{{"GKOD", "9771"}} << "event" << 0 << "9771"
                                    << "" << "";

        const QVariantMap site{{"PARTNER", "P7"}, {"TELEPIRSZ", "9999"}, {"TELEPVAROS", "Próbafalva"}};
        QTest::newRow("postal code and place") << "PartnerTorzs" << site << "postal" << 0 << "9999"
                                               << "Próbafalva" << "partner: P7";
        QTest::newRow("postal code, other place") << "PartnerTorzs" << site << "postal" << 0 << "9999"
                                                  << "Máshol" << "";
        QTest::newRow("postal code, any place") << "PartnerTorzs" << site << "postal" << 0 << "9999" << ""
                                                << "partner: P7";

        QTest::newRow("payment method of a voucher")
            << "BizonylatFej" << QVariantMap{{"EV", 2026}, {"NAPLOJEL", "PT"}, {"BIZONYSZAM", "8"}, {"FIZETESMOD", 77}}
            << "payment" << 0 << "77" << "" << "bizonylat: 2026 / PT / 8";
        QTest::newRow("partner type") << "PartnerTorzs" << QVariantMap{{"PARTNER", "P2"}, {"JELLEG", 55}}
                                      << "partnertype" << 0 << "55" << "" << "partner: P2";
        QTest::newRow("partner type unused") << "PartnerTorzs" << QVariantMap{{"PARTNER", "P2"}, {"JELLEG", 55}}
                                             << "partnertype" << 0 << "56" << "" << "";
        QTest::newRow("country") << "PartnerTorzs" << QVariantMap{{"PARTNER", "P3"}, {"ORSZAGKOD", "QX"}}
                                 << "country" << 0 << "QX" << "" << "partner: P3";

        // A quote in a key is a value like any other.
        QTest::newRow("cost bearer with a quote")
            << "BizonylatTetelek"
            << QVariantMap{{"EV", 2026}, {"NAPLOJEL", "VS"}, {"BIZONYSZAM", "9"}, {"KTSGVISELO", "O'Brien"}}
            << "costbearer" << 0 << "O'Brien" << "" << "bizonylat: 2026 / VS / 9";
        QTest::newRow("cost bearer, quote only") << "BizonylatTetelek"
                                                 << QVariantMap{{"EV", 2026}, {"KTSGVISELO", "O'Brien"}}
                                                 << "costbearer" << 0 << "'" << "" << "";
        QTest::newRow("cost bearer of an event template")
            << "GKodSorok" << QVariantMap{{"GKOD", "56"}, {"KTSGVISELO", "K1"}} << "costbearer" << 0 << "K1" << ""
            << "gazdasági esemény: 56";
    }

    void usedAndUnused()
    {
        QFETCH(QString, table);
        QFETCH(QVariantMap, row);
        QFETCH(QString, kind);
        QFETCH(int, year);
        QFETCH(QString, key);
        QFETCH(QString, place);
        QFETCH(QString, expected);

        QCOMPARE(lookUp(kind, year, key, place), QString());
        QVERIFY(add(table, row));
        const QString found = lookUp(kind, year, key, place);
        if (expected.isEmpty())
            QCOMPARE(found, QString());
        else
            QVERIFY2(found.contains(expected), qPrintable(found));
    }

    // The countries, postal codes and payment methods are common: a use in another company
    // refuses the delete and names that company's folder.
    void commonTablesSeeEveryCompany()
    {
        QVERIFY(CreateCompanyFromTemplate(QStringLiteral("Dat002/")));
        QVERIFY(m_fx->open(QStringLiteral("Dat002/")));
        QVERIFY(add(QStringLiteral("PartnerTorzs"), {{"PARTNER", "M1"}, {"ORSZAGKOD", "QX"}, {"FIZETESMOD", 78}}));
        TCegAdatok data(m_fx->gear.CompanyPath());
        QVERIFY(data.Load());
        data.Rec.PostaIrsz = QStringLiteral("9998");
        data.Rec.PostaVaros = QStringLiteral("Postafalva");
        QVERIFY(data.Save(TDataChange::CompanyData));
        QVERIFY(m_fx->open());

        QVERIFY2(usage::CountryUse(QStringLiteral("QX")).contains(u"partner: M1 (Dat002)"),
                 qPrintable(usage::CountryUse(QStringLiteral("QX"))));
        QVERIFY(usage::PaymentMethodUse(78).contains(u"Dat002"));
        QVERIFY2(usage::PostalCodeUse(QStringLiteral("9998"), QStringLiteral("Postafalva")).contains(u"cégadatok (Dat002)"),
                 qPrintable(usage::PostalCodeUse(QStringLiteral("9998"), QStringLiteral("Postafalva"))));
        QCOMPARE(usage::CountryUse(QStringLiteral("QY")), QString());
        // The partner tables of the company but not of the common ones: not looked for elsewhere.
        QCOMPARE(usage::PartnerTypeUse(0).contains(u"Dat002"), false);
    }

    // A company folder whose database cannot be read may hold a use: the delete is refused,
    // naming the folder. So is one where something else stands in the database's place (it was
    // passed over as no company at all, and the key counted unused). A link there is refused as
    // a link: a database is opened only as a plain file of its folder.
    void unreadableCompanyRefuses_data()
    {
        addPlantedRows(true);
        QTest::newRow("not a database") << QString() << QString();
    }
    void unreadableCompanyRefuses()
    {
        QFETCH(QString, planted);
        QFETCH(QString, found);
        const QString database = m_fx->root.path() + QStringLiteral("Dat003/Mirovan.db");
        QVERIFY(QDir().mkpath(m_fx->root.path() + QStringLiteral("Dat003")));
        if (planted.isEmpty()) QVERIFY(writeTestFile(database, QByteArray(4096, 'x')));
        else QVERIFY_PLANTED(database, planted);
        FifoWatchdog watchdog({database});
        const QString use = usage::CountryUse(QStringLiteral("QY"));
        QVERIFY(!watchdog.fired());
        QVERIFY2(use.contains(u"Dat003"), qPrintable(use));
        QVERIFY2(use.contains(found), qPrintable(use));
        // The refusal reads as written, accents and all.
        QVERIFY2(use.startsWith(QStringLiteral("a hivatkozások nem olvashatók (")), qPrintable(use));
        QVERIFY(usage::IsLookupFailure(use));
    }
};

QTEST_GUILESS_MAIN(TestUsage)
#include "tst_usage.moc"
