// The partner library as a program outside the system uses it: a C program without Qt loads
// libPartner.so and reads partners of a company prepared here.
#include "partnerlib/partnerrecord.h"

#include <QProcess>
#include <QtTest>

#include "companyfixture.h"

class TestPartnerLink : public QObject {
    Q_OBJECT
private slots:
    void layoutMatchesTheRecord()
    {
        std::size_t n = 0;
        const partnerlink::FieldLayout *f = partnerlink::Layout(&n);
        std::size_t at = 0;
        for (std::size_t i = 0; i < n; ++i) {
            QCOMPARE(f[i].offset, at);   // packed, no padding
            at += f[i].width;
        }
        QCOMPARE(at, partnerlink::RecordSize);
    }

    void longTextsAreCutToTheirField()
    {
        TPartnerRecord r;
        r.PARTNER = QStringLiteral("ABCDEFGHIJKLMNOPQRS");   // 19 characters into 15
        r.NEV = QStringLiteral("Ő");
        unsigned char out[partnerlink::RecordSize];
        partnerlink::PackPartner(r, out);
        QCOMPARE(int(out[0]), 15);
        QCOMPARE(QByteArray(reinterpret_cast<char *>(out + 1), 15), QByteArray("ABCDEFGHIJKLMNO"));
        QCOMPARE(int(out[16]), 0);   // TELEPHELY not overwritten by the long code
        QCOMPARE(int(out[17]), 1);
        QCOMPARE(int(out[18]), 0xD5);   // Ő in code page 1250
    }

    void cProgramReadsPartners()
    {
        CompanyFixture f;
        QVERIFY2(f.ready(), qPrintable(f.error));
        QVERIFY(f.open());
        auto &db = f.gear.database();
        QVERIFY(addRow(db, "PartnerTorzs", {{"PARTNER", "P001"}, {"TELEPHELY", 1}, {"NEV", "Kovács Kft."}}));
        QVERIFY(addRow(db, "PartnerTorzs",
                       {{"PARTNER", "P001"}, {"TELEPHELY", 2}, {"NEV", "Kovács Telep"},
                        {"HOSSZUNEV", "Kovács Kereskedelmi Kft. telephelye"}, {"ORSZAGKOD", "HU"},
                        {"SZEKIRSZ", "1111"}, {"ADOSZAM", "12345678213"}, {"ADOAZON", "8123456789"},
                        {"EUADOSZAM", "HU12345678"}, {"OSTERMELOI", "OST1"}, {"BANKSZLA", "11111111-22222222"},
                        {"FIZETESMOD", 3}, {"FIZETESIDO", 15}, {"DEVIZANEM", "EUR"}, {"JELLEG", 1},
                        {"EMAIL", "kovacs@example.hu"}, {"KAPCSOLAT", "Kiss Péter"}}));
        QVERIFY(addRow(db, "PartnerTorzs", {{"PARTNER", "P002"}, {"TELEPHELY", 0}, {"NEV", "Zeta Bt."}}));
        f.gear.CloseCompany();

        QProcess client;
        client.setProcessChannelMode(QProcess::MergedChannels);
        client.start(QStringLiteral(MV_PARTNER_CLIENT), {QStringLiteral(MV_PARTNER_LIBRARY), f.root.path() + "Dat001"});
        QVERIFY(client.waitForFinished(120000));
        const QString out = QString::fromLocal8Bit(client.readAll());
        QVERIFY2(client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0, qPrintable(out));
        QVERIFY(out.trimmed().endsWith("OK"));
    }
};

QTEST_GUILESS_MAIN(TestPartnerLink)
#include "tst_link.moc"
