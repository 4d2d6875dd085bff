// The partner library as a program outside the system uses it: a C program without Qt loads
// libPartner.so and reads partners of a company prepared here.
#include "partnerlib/partnerrecord.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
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

    // A company on a stick or a share may carry a Plugin/ folder beside it: the library opening
    // that company runs none of it (its plug-ins come from the library's own folder only).
    void pluginsBesideTheCompanyAreNotLoaded()
    {
        CompanyFixture f;
        QVERIFY2(f.ready(), qPrintable(f.error));
        const QString plugins = f.root.path() + QStringLiteral("Plugin");
        QVERIFY(QDir().mkpath(plugins));
        QVERIFY(QFile::copy(QStringLiteral(MV_TEST_PLUGIN), plugins + QStringLiteral("/planted.so")));
        QVERIFY(QFile::setPermissions(plugins + QStringLiteral("/planted.so"),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        const QString loadLog = f.root.path() + QStringLiteral("loaded.log");
        QVERIFY(addPartners(f));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MV_TESTPLUGIN_LOADLOG"), loadLog);
        const QString out = runClient(f, env);
        if (QTest::currentTestFailed()) return;
        QVERIFY2(!QFile::exists(loadLog), qPrintable(out));
    }

    void cProgramReadsPartners()
    {
        CompanyFixture f;
        QVERIFY2(f.ready(), qPrintable(f.error));
        QVERIFY(addPartners(f));
        const QString out = runClient(f);
        QVERIFY(out.trimmed().endsWith("OK"));
    }

    void pickedByKeysAsChosen_data()
    {
        QTest::addColumn<QString>("meanwhile");
        for (const char *kind : {"nothing", "deleted", "deleted and made anew", "changed"}) QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    // The library's list opened on KA, the user standing on KX by Down; meanwhile this process,
    // another desk of the company, deletes KX, deletes it and stores KY (which takes its freed
    // row id), or renames it. Enter hands over KX as chosen, or nothing: the result is false,
    // the record cleared and the user told, naming KX, never KA or KY.
    void pickedByKeysAsChosen()
    {
        QFETCH(QString, meanwhile);
        CompanyFixture f;
        QVERIFY2(f.ready(), qPrintable(f.error));
        QVERIFY(f.open());
        auto &db = f.gear.database();
        QVERIFY(addRow(db, "PartnerTorzs", {{"PARTNER", "KA"}, {"TELEPHELY", 0}, {"NEV", "Alfa Kft."}}));
        QTemporaryDir config;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        QProcess host;
        host.setProcessEnvironment(env);
        host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        host.start(QStringLiteral(MV_PARTNER_KEYHOST), {QStringLiteral(MV_PARTNER_LIBRARY), f.root.path() + "Dat001"});
        const auto answer = [&host](const QString &command) {
            if (!command.isEmpty()) host.write(command.toUtf8() + '\n');
            QByteArray line;
            // A busy machine's deadline: a list opened and keys pressed take well under this.
            for (QDeadlineTimer deadline(60000); !line.endsWith('\n') && !deadline.hasExpired();)
                if (host.canReadLine() || host.waitForReadyRead(1000)) line += host.readLine();
            return QString::fromUtf8(line).trimmed();
        };
        QCOMPARE(answer(QString()), QStringLiteral("OPEN"));
        const QString table = QStringLiteral("main.PartnerTorzs");
        const auto count = [&](const QString &code) {
            return db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE PARTNER=?").arg(table), {code}).toInt();
        };
        for (int round = 0; round < 4; ++round) {
            // KX the newest row, where a partner stored after its delete would take its row id
            // were row ids given again.
            QVERIFY(addRow(db, "PartnerTorzs", {{"PARTNER", "KX"}, {"TELEPHELY", 0}, {"NEV", "Xeta Bt."}}));
            const qint64 rowId = db.scalar(QStringLiteral("SELECT rowid FROM %1 WHERE PARTNER='KX'").arg(table)).toLongLong();
            QCOMPARE(answer(QStringLiteral("pick KA KX")), QStringLiteral("STANDING"));
            if (meanwhile == u"changed")
                QVERIFY(db.exec(QStringLiteral("UPDATE %1 SET NEV=? WHERE PARTNER='KX'").arg(table), {QStringLiteral("Masik %1").arg(round)}));
            if (meanwhile.startsWith(u"deleted")) QVERIFY(db.exec(QStringLiteral("DELETE FROM %1 WHERE PARTNER='KX'").arg(table)));
            if (meanwhile == u"deleted and made anew") {
                QVERIFY(addRow(db, "PartnerTorzs", {{"PARTNER", "KY"}, {"TELEPHELY", 0}, {"NEV", "Uj Partner Bt."}}));
                QVERIFY(db.scalar(QStringLiteral("SELECT rowid FROM %1 WHERE PARTNER='KY'").arg(table)).toLongLong() > rowId);
            }
            const QString result = answer(QStringLiteral("enter"));
            if (meanwhile == u"nothing") {
                QCOMPARE(result, QStringLiteral("RESULT 1 KX 0 | -"));
            } else {
                // 9002 for a partner gone (another stored after it or not), 9005 for one changed.
                const bool changed = meanwhile == u"changed";
                QVERIFY2(result.startsWith(QStringLiteral("RESULT 0  0 | ")), qPrintable(result));
                QVERIFY2(result.contains(changed ? QStringLiteral("feltehetőleg időközben törölték, vagy valaki módosítja")
                                                 : QStringLiteral("A szerkeszteni kívánt rekord nem elérhető!")),
                         qPrintable(result));
                QVERIFY2(result.contains(u"KX") && !result.contains(u"KY") && !result.contains(u"KA"), qPrintable(result));
                QVERIFY2(result.contains(changed ? QStringLiteral("módosították") : QStringLiteral("törölték")), qPrintable(result));
            }
            // The library wrote nothing: the other desk's partners stand as it left them.
            QCOMPARE(count(QStringLiteral("KX")), meanwhile.startsWith(u"deleted") ? 0 : 1);
            QCOMPARE(count(QStringLiteral("KY")), meanwhile == u"deleted and made anew" ? 1 : 0);
            QVERIFY(db.exec(QStringLiteral("DELETE FROM %1 WHERE PARTNER IN ('KX', 'KY')").arg(table)));
        }
        host.write("quit\n");
        QVERIFY(host.waitForFinished(60000));
    }

private:
    // The partners the C program expects to read.
    static bool addPartners(CompanyFixture &f)
    {
        if (!f.open()) return false;
        auto &db = f.gear.database();
        const bool added = addRow(db, "PartnerTorzs", {{"PARTNER", "P001"}, {"TELEPHELY", 1}, {"NEV", "Kovács Kft."}})
            && addRow(db, "PartnerTorzs",
                      {{"PARTNER", "P001"}, {"TELEPHELY", 2}, {"NEV", "Kovács Telep"},
                       {"HOSSZUNEV", "Kovács Kereskedelmi Kft. telephelye"}, {"ORSZAGKOD", "HU"},
                       {"SZEKIRSZ", "1111"}, {"ADOSZAM", "12345678213"}, {"ADOAZON", "8123456789"},
                       {"EUADOSZAM", "HU12345678"}, {"OSTERMELOI", "OST1"}, {"BANKSZLA", "11111111-22222222"},
                       {"FIZETESMOD", 3}, {"FIZETESIDO", 15}, {"DEVIZANEM", "EUR"}, {"JELLEG", 1},
                       {"EMAIL", "kovacs@example.hu"}, {"KAPCSOLAT", "Kiss Péter"}})
            && addRow(db, "PartnerTorzs", {{"PARTNER", "P002"}, {"TELEPHELY", 0}, {"NEV", "Zeta Bt."}});
        f.gear.CloseCompany();
        return added;
    }

    // Runs the C program on the fixture's company; its output, the test failed unless it
    // ended well.
    static QString runClient(CompanyFixture &f, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
    {
        // The machine settings the library keeps for its host go to a folder of the test's own,
        // not to the user's, which other runs of the test share.
        QTemporaryDir config;
        QProcessEnvironment own = env;
        own.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        QProcess client;
        client.setProcessChannelMode(QProcess::MergedChannels);
        client.setProcessEnvironment(own);
        client.start(QStringLiteral(MV_PARTNER_CLIENT), {QStringLiteral(MV_PARTNER_LIBRARY), f.root.path() + "Dat001"});
        const bool finished = client.waitForFinished(120000);
        const QString out = QString::fromLocal8Bit(client.readAll());
        if (!finished || client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0)
            QTest::qFail(qPrintable(QStringLiteral("the C program failed: ") + out), __FILE__, __LINE__);
        return out;
    }
};

QTEST_GUILESS_MAIN(TestPartnerLink)
#include "tst_link.moc"
