#include "maintenance/updater.h"
#include "platform/userfile.h"
#include "shell/updatesignature.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include "testupdatearchive.h"
#include "fakeupdatepackage.h"
#include "httptestserver.h"
#include "releasekey.h"
#include "testfiles.h"
#include "plantedentries.h"

#include <functional>

namespace {

TUpdateTransport loopback()
{
    TUpdateTransport t;
    t.allowPlainHttpToLoopback = true;
    t.timeoutMs = 2000;
    return t;
}

QByteArray infoText(const QString &version, const QString &link, qint64 size)
{
    return QStringLiteral("[MIROVAN]\r\nNEV=Mirovan\r\nVERZIO=%1\r\nDATUM=2026.12.01.\r\nLINK=%2\r\nSIZE=%3\r\n")
        .arg(version, link)
        .arg(size)
        .toUtf8();
}

// An update archive that lets the test act just after a file is expanded beside its target.
class PlantingPackage : public FakeUpdatePackage {
public:
    std::function<void(const QString &)> afterExpansion;
    bool extractToFile(int index, const QString &fileName) override
    {
        const bool ok = FakeUpdatePackage::extractToFile(index, fileName);
        if (ok && afterExpansion) afterExpansion(fileName);
        return ok;
    }
};

mode_t modeBits(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

class TestUpdater : public QObject {
    Q_OBJECT
private slots:
    void addresses_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("testTransport");
        QTest::addColumn<QString>("expected");   // empty: refused
        QTest::newRow("https folder") << "https://upd.example.hu/update" << false
                                      << "https://upd.example.hu/update/currentupdate.php";
        QTest::newRow("plain http refused") << "http://upd.example.hu/update/" << false << "";
        QTest::newRow("plain http refused even to loopback") << "http://127.0.0.1:8080/u/" << false << "";
        QTest::newRow("loopback allowed to tests") << "http://127.0.0.1:8080/u/" << true
                                                   << "http://127.0.0.1:8080/u/currentupdate.php";
        QTest::newRow("tests still need loopback") << "http://upd.example.hu/u/" << true << "";
        QTest::newRow("other scheme") << "ftp://upd.example.hu/u/" << false << "";
        QTest::newRow("no address in the settings") << "" << false << "";
    }
    void addresses()
    {
        QFETCH(QString, base); QFETCH(bool, testTransport); QFETCH(QString, expected);
        QString error;
        const QUrl url = UpdateCheckUrl(base, QString(), testTransport ? loopback() : TUpdateTransport(), &error);
        QCOMPARE(url.toString(), expected);
        QCOMPARE(error.isEmpty(), !expected.isEmpty());
    }

    void extraArgumentIsOneEncodedValue()
    {
        const QString extra = QStringLiteral("a b&c=d#e/../x?ő");
        const QUrl url = UpdateCheckUrl(QStringLiteral("https://upd.example.hu/update/"), extra, TUpdateTransport());
        QCOMPARE(url.host(), QStringLiteral("upd.example.hu"));
        QCOMPARE(url.path(), QStringLiteral("/update/currentupdate.php"));
        QCOMPARE(url.fragment(), QString());
        const QUrlQuery q(url);
        QCOMPARE(q.queryItems(QUrl::FullyDecoded).size(), 1);
        QCOMPARE(q.queryItemValue(QStringLiteral("param"), QUrl::FullyDecoded), extra);
    }

    void archiveAddressStaysHttps()
    {
        const QString base = QStringLiteral("https://upd.example.hu/update/");
        QCOMPARE(UpdateArchiveUrl(base, QStringLiteral("files/m.ams"), TUpdateTransport()).toString(),
                 QStringLiteral("https://upd.example.hu/update/files/m.ams"));
        QVERIFY(!UpdateArchiveUrl(base, QStringLiteral("http://evil.example/m.ams"), TUpdateTransport()).isValid());
    }

    void check_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("outcome");
        QTest::newRow("newer by number, not by text")
            << "1.9.6.99" << 200 << infoText("1.9.6.122", "m.ams", 10) << int(TUpdateCheck::Available);
        QTest::newRow("older on the server") << "1.9.6.122" << 200 << infoText("1.9.6.99", "m.ams", 10)
                                             << int(TUpdateCheck::NoneNewer);
        QTest::newRow("same version") << "1.9.6.122" << 200 << infoText("1.9.6.122", "m.ams", 10)
                                      << int(TUpdateCheck::NoneNewer);
        QTest::newRow("answer without link") << "1.0" << 200 << QByteArray("[MIROVAN]\nNEV=M\nVERZIO=2.0\n")
                                             << int(TUpdateCheck::NoneNewer);
        QTest::newRow("answer is garbage") << "1.0" << 200 << QByteArray("\x01\x02<html>nonsense")
                                           << int(TUpdateCheck::NoneNewer);
        QTest::newRow("server error") << "1.0" << 500 << QByteArray("oops") << int(TUpdateCheck::Failed);
    }
    void check()
    {
        QFETCH(QString, installed); QFETCH(int, status); QFETCH(QByteArray, answer); QFETCH(int, outcome);
        HttpTestServer server;
        server.set(QStringLiteral("/update/currentupdate.php"), answer, status);
        QTemporaryDir tmp;
        const QString infoFile = tmp.filePath(QStringLiteral("mirovanupdate.ini"));
        const TUpdateCheck c = CheckForUpdate(server.base(), QStringLiteral("k=1&x"), QStringLiteral("MIROVAN"),
                                              installed, infoFile, loopback());
        QCOMPARE(int(c.outcome), outcome);
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(QUrlQuery(server.requests[0]).queryItemValue(QStringLiteral("param"), QUrl::FullyDecoded),
                 QStringLiteral("k=1&x"));
        if (outcome == TUpdateCheck::Available) {
            QCOMPARE(c.info.version, QStringLiteral("1.9.6.122"));
            QCOMPARE(readTestFile(infoFile), answer);
        }
    }

    void checkFailsOnBrokenServers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("hangs") << "hang";
        QTest::newRow("not HTTP") << "garbage";
        QTest::newRow("unreachable") << "closed";
    }
    void checkFailsOnBrokenServers()
    {
        QFETCH(QString, kind);
        HttpTestServer server;
        HttpTestServer::Route route;
        route.hang = kind == "hang";
        route.garbage = kind == "garbage";
        route.body = "\x13\x37 garbage";
        server.routes[QStringLiteral("/update/currentupdate.php")] = route;
        const QString base = server.base();
        if (kind == "closed") server.close();
        TUpdateTransport t = loopback();
        t.timeoutMs = 300;
        QTemporaryDir tmp;
        const TUpdateCheck c = CheckForUpdate(base, QString(), QStringLiteral("MIROVAN"), QStringLiteral("1.0"),
                                              tmp.filePath(QStringLiteral("i.ini")), t);
        QCOMPARE(int(c.outcome), int(TUpdateCheck::Failed));
        QVERIFY(!c.error.isEmpty());
    }

    // A server that trickles one byte now and then never lets the inactivity timeout fire:
    // the overall deadline ends the transfer (made short here), and so does Esc.
    void tricklingServerIsCut_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("overall deadline") << false;
        QTest::newRow("Esc") << true;
    }
    void tricklingServerIsCut()
    {
        QFETCH(bool, escape);
        HttpTestServer server;
        HttpTestServer::Route route;
        route.body = QByteArray(2000, 't');   // 2000 bytes 20 ms apart would take 40 s
        route.trickleMs = 20;
        server.routes[QStringLiteral("/update/files/m.ams")] = route;
        TUpdateTransport t = loopback();
        t.timeoutMs = 5000;   // never reached: a byte comes every 20 ms
        qint64 lastProgress = 0;
        if (escape) {
            t.deadlineSlackMs = 60000;
            t.cancelled = [&] { return lastProgress >= 5; };
        } else {
            // 300 ms for the slack, and the 2000 bytes at a rate that needs no time.
            t.deadlineSlackMs = 300;
            t.minimumRate = qint64(1) << 40;
        }
        QTemporaryDir tmp;
        const QString file = tmp.filePath(QStringLiteral("m.ams"));
        QString error;
        QVERIFY(!DownloadToFile(QUrl(server.base() + QStringLiteral("files/m.ams")), file, route.body.size(), t, &error,
                                [&](qint64 n) { lastProgress = n; }));
        if (escape) QCOMPARE(error, DownloadCancelledText);
        else QVERIFY2(error.contains(QStringLiteral("nem fejeződött be")), qPrintable(error));
        QVERIFY(lastProgress > 0 && lastProgress < route.body.size());
        QVERIFY(!QFileInfo::exists(file));
    }

    // The server's SIZE never sets the bound: a declared size above the program's own is
    // refused before the archive is asked for.
    void declaredSizeAboveTheBoundRefused()
    {
        HttpTestServer server;
        server.set(QStringLiteral("/update/files/m.ams"), QByteArray(100, 'a'));
        TUpdateInfo info;
        info.link = QStringLiteral("files/m.ams");
        info.size = qint64(10) * 1024 * 1024 * 1024;   // 10 GB, ten times the bound
        QTemporaryDir tmp;
        const QString file = tmp.filePath(QStringLiteral("m.ams"));
        QString error;
        QVERIFY(!DownloadUpdateArchive(server.base(), info, file, TestReleaseKey().publicKey, loopback(), &error));
        QVERIFY2(error.contains(FormatUpdateSize(info.size)), qPrintable(error));
        QVERIFY(server.requests.isEmpty());
        QVERIFY(!QFileInfo::exists(file));
    }

    // A stream without end (and without a size) is cut at the program's bound, streamed through
    // a bounded buffer: the peak memory of the process is printed beside the bytes refused.
    void endlessStreamStoppedAtTheBound()
    {
        HttpTestServer server;
        HttpTestServer::Route route;
        route.endless = true;
        server.routes[QStringLiteral("/update/files/m.ams")] = route;
        TUpdateTransport t = loopback();
        t.maxArchiveBytes = qint64(64) * 1024 * 1024;
        TUpdateInfo info;
        info.link = QStringLiteral("files/m.ams");
        QTemporaryDir tmp;
        const QString file = tmp.filePath(QStringLiteral("m.ams"));
        qint64 received = 0;
        QString error;
        QVERIFY(!DownloadUpdateArchive(server.base(), info, file, TestReleaseKey().publicKey, t, &error,
                                       [&](qint64 n) { received = n; }));
        QVERIFY2(error.contains(QStringLiteral("hosszabb")), qPrintable(error));
        QVERIFY(received <= t.maxArchiveBytes);
        QVERIFY(!QFileInfo::exists(file));
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray &line : status.readAll().split('\n'))
                if (line.startsWith("VmHWM")) qInfo("peak memory after a 64 MB bound: %s", line.constData());
    }

    // Esc is obeyed while the server is asked (it never answers), while data
    // comes as fast as it can, and while the signature is checked.
    void escapeObeyedAtEveryStep_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("asking") << "asking";
        QTest::newRow("downloading fast") << "downloading";
    }
    void escapeObeyedAtEveryStep()
    {
        QFETCH(QString, step);
        HttpTestServer server;
        HttpTestServer::Route hang;
        hang.hang = true;
        server.routes[QStringLiteral("/update/currentupdate.php")] = hang;
        HttpTestServer::Route endless;
        endless.endless = true;
        server.routes[QStringLiteral("/update/files/m.ams")] = endless;
        TUpdateTransport t = loopback();
        t.timeoutMs = 60000;
        QElapsedTimer clock;
        qint64 pressed = -1;
        // Esc "pressed" 300 ms in, with the step under way.
        t.cancelled = [&] {
            if (pressed < 0 && clock.elapsed() >= 300) pressed = clock.elapsed();
            return pressed >= 0;
        };
        QTemporaryDir tmp;
        clock.start();
        QString error;
        if (step == "asking") {
            const TUpdateCheck c = CheckForUpdate(server.base(), QString(), QStringLiteral("MIROVAN"),
                                                  QStringLiteral("1.0"), tmp.filePath(QStringLiteral("i.ini")), t);
            QCOMPARE(int(c.outcome), int(TUpdateCheck::Failed));
            error = c.error;
        } else {
            TUpdateInfo info;
            info.link = QStringLiteral("files/m.ams");
            QVERIFY(!DownloadUpdateArchive(server.base(), info, tmp.filePath(QStringLiteral("m.ams")),
                                           TestReleaseKey().publicKey, t, &error));
        }
        // The server never answers (or never ends): only the Esc ends the step, whose error says
        // so (a step that missed it would end at the minute's time-out, saying that).
        QCOMPARE(error, DownloadCancelledText);
        QVERIFY(pressed >= 0);
    }

    // The check runs beside the event loop: a cancel ends it at once (the archive here takes
    // the check far longer than the first look at the cancel), and a valid archive passes. The
    // checks run one at a time: one asked for right after a cancel waits until the cancelled
    // one, which cannot stop inside its pass, has ended, or is itself cancelled at once.
    void signatureCheckStops_data()
    {
        QTest::addColumn<bool>("escWhileReading");
        QTest::addColumn<bool>("secondCancelled");
        QTest::newRow("Esc at once") << false << false;
        QTest::newRow("second check right after a cancel") << true << false;
        QTest::newRow("second check cancelled too") << true << true;
    }
    void signatureCheckStops()
    {
        QFETCH(bool, escWhileReading);
        QFETCH(bool, secondCancelled);
        const TestReleaseKey key;
        QTemporaryDir tmp;
        const QString file = tmp.filePath(QStringLiteral("m.ams"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // A gigabyte (sparse): hashed to its end, the check would outlive the Esc by seconds.
            QVERIFY(f.resize(qint64(1024) * 1024 * 1024));
        }
        // A well-formed signature of other bytes: the check reads the whole archive before it
        // finds that it does not match (a malformed one would be refused before any reading).
        writeTestFile(updatesig::SignatureFileOf(file), key.sign(QByteArray("other")));
        QElapsedTimer clock;
        qint64 pressed = -1;
        // Esc at the first look, or once the check is reading the archive.
        const auto esc = [&] {
            if (pressed < 0 && (!escWhileReading || SignatureChecksRunning() > 0)) pressed = clock.elapsed();
            return pressed >= 0;
        };
        clock.start();
        // Cancelled, not the mismatch a whole reading would have found.
        QCOMPARE(int(VerifyBesideTheLoop(file, key.publicKey, esc)), int(TVerifyOutcome::Cancelled));
        // The cancelled check itself ends too, so the program can end (waited for with a
        // deadline a far slower machine meets).
        QTRY_COMPARE_WITH_TIMEOUT(SignatureChecksRunning(), 0, 120000);

        // Another file: the cancelled check may still be reading the first one.
        const QString other = tmp.filePath(QStringLiteral("n.ams"));
        const QByteArray small(5000, 'a');
        writeTestFile(other, small);
        writeTestFile(updatesig::SignatureFileOf(other), key.sign(small));
        int most = 0;
        if (secondCancelled) {
            // The gigabyte again, so the check cannot have ended before its first look at the
            // Esc (the small file's check may end first, and then rightly counts as made).
            pressed = -1;
            clock.restart();
            escWhileReading = false;
            QCOMPARE(int(VerifyBesideTheLoop(file, key.publicKey, esc)), int(TVerifyOutcome::Cancelled));
        }
        const auto watch = [&] {
            most = std::max(most, SignatureChecksRunning());
            return false;
        };
        QCOMPARE(int(VerifyBesideTheLoop(other, key.publicKey, watch)), int(TVerifyOutcome::Valid));
        // Never two at once, and the cancelled check ended before this one told its outcome.
        QVERIFY2(most <= 1, qPrintable(QString::number(most)));
        QCOMPARE(SignatureChecksRunning(), 0);
        writeTestFile(updatesig::SignatureFileOf(other), key.sign(small + "x"));
        QCOMPARE(int(VerifyBesideTheLoop(other, key.publicKey, {})), int(TVerifyOutcome::Invalid));
    }

    // A server that stops sending is said to have stopped, not reported as cancelled.
    void silentServerSaid()
    {
        HttpTestServer server;
        HttpTestServer::Route hang;
        hang.hang = true;
        server.routes[QStringLiteral("/update/files/m.ams")] = hang;
        TUpdateTransport t = loopback();
        t.timeoutMs = 1000;
        QTemporaryDir tmp;
        QString error;
        QVERIFY(!DownloadToFile(QUrl(server.base() + QStringLiteral("files/m.ams")), tmp.filePath(QStringLiteral("m.ams")),
                                1000, t, &error));
        QCOMPARE(error, ServerSilentText(1));
    }

    void deadlineFollowsTheSize_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<qint64>("deadlineMs");
        // size / 1 KB/s + 60 s: 0 B -> 60 s; 1 MB = 1024 KB -> 1024 s + 60 s = 1 084 000 ms;
        // 1536 B -> 1.5 s + 60 s = 61 500 ms; 1 GB (no size given) is held at two hours.
        QTest::newRow("empty") << qint64(0) << qint64(60000);
        QTest::newRow("1 MB") << qint64(1048576) << qint64(1084000);
        QTest::newRow("1.5 KB") << qint64(1536) << qint64(61500);
        QTest::newRow("1 GB") << qint64(1073741824) << qint64(7200000);
    }
    void deadlineFollowsTheSize()
    {
        QFETCH(qint64, bytes); QFETCH(qint64, deadlineMs);
        QCOMPARE(DownloadDeadlineMs(bytes, TUpdateTransport()), deadlineMs);
    }

    void download_data()
    {
        QTest::addColumn<QString>("signature");   // good, other bytes, other key, missing
        QTest::addColumn<qint64>("sizeDelta");    // SIZE of the answer minus the real size
        QTest::addColumn<bool>("accepted");
        QTest::newRow("signed and of the given size") << "good" << qint64(0) << true;
        QTest::newRow("signature of other bytes") << "other bytes" << qint64(0) << false;
        QTest::newRow("signed by another key") << "other key" << qint64(0) << false;
        QTest::newRow("no signature") << "missing" << qint64(0) << false;
        QTest::newRow("shorter than announced") << "good" << qint64(5) << false;
        QTest::newRow("longer than announced") << "good" << qint64(-5) << false;
    }
    void download()
    {
        QFETCH(QString, signature); QFETCH(qint64, sizeDelta); QFETCH(bool, accepted);
        const TestReleaseKey key;
        const QByteArray archive(5000, 'a');
        HttpTestServer server;
        server.set(QStringLiteral("/update/files/m.ams"), archive);
        if (signature == "good") server.set(QStringLiteral("/update/files/m.ams.sig"), key.sign(archive));
        if (signature == "other bytes") server.set(QStringLiteral("/update/files/m.ams.sig"), key.sign(archive + "x"));
        if (signature == "other key") server.set(QStringLiteral("/update/files/m.ams.sig"), TestReleaseKey().sign(archive));

        TUpdateInfo info;
        info.link = QStringLiteral("files/m.ams");
        info.size = archive.size() + sizeDelta;
        QTemporaryDir tmp;
        const QString file = tmp.filePath(QStringLiteral("mirovanupdate.ams"));
        qint64 lastProgress = 0;
        QString error;
        const bool ok = DownloadUpdateArchive(server.base(), info, file, key.publicKey, loopback(), &error,
                                              [&](qint64 n) { lastProgress = n; });
        QCOMPARE(ok, accepted);
        QCOMPARE(QFileInfo::exists(file), accepted);
        if (accepted) {
            QCOMPARE(readTestFile(file), archive);
            QCOMPARE(lastProgress, qint64(archive.size()));
        } else {
            QVERIFY(!error.isEmpty());
            QVERIFY(!QFileInfo::exists(updatesig::SignatureFileOf(file)));
        }
    }

    void archiveInfo_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("dropVersion");
        QTest::addColumn<bool>("usable");
        QTest::newRow("ours") << "mirovan" << false << true;
        QTest::newRow("another product's") << "OSTERLIN" << false << false;
        QTest::newRow("a key missing") << "MIROVAN" << true << false;
    }
    void archiveInfo()
    {
        QFETCH(QString, key); QFETCH(bool, dropVersion); QFETCH(bool, usable);
        FakeUpdatePackage p;
        p.marker(1, QStringLiteral("UPDATEINFO"));
        p.value(1, QStringLiteral("PROGRAMAZONOSITO"), key);
        p.value(1, QStringLiteral("PACKVERSION"), QStringLiteral("3"));
        p.value(1, QStringLiteral("PACKDATUM"), QStringLiteral("2026.12.01."));
        p.value(1, QStringLiteral("PACKTIME"), QStringLiteral("10:00"));
        p.value(1, QStringLiteral("PROGRAMNEV"), QStringLiteral("Mirovan"));
        if (!dropVersion) p.value(1, QStringLiteral(" programverzioszam "), QStringLiteral("1.9.7.1"));
        const TUpdateArchiveInfo info = ReadUpdateArchiveInfo(p, QStringLiteral("MIROVAN"));
        QCOMPARE(info.usable, usable);
        if (usable) QCOMPARE(info.version, QStringLiteral("1.9.7.1"));
    }

    void installReplacesAndCreates()
    {
        QTemporaryDir dir;
        const QString root = dir.path() + u'/';
        QVERIFY(writeTestFile(root + "Mirovan", "old program"));
        QFile::setPermissions(root + "Mirovan", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(writeTestFile(root + "Quorvel", "running utility"));
        FakeUpdatePackage p;
        p.info(QStringLiteral("MIROVAN"), QStringLiteral("1.9.7.1"));
        p.marker(2, QStringLiteral("."));
        p.file(2, QStringLiteral("Mirovan"), "new program");
        p.file(2, QStringLiteral("Quorvel"), "new utility");
        p.file(2, QStringLiteral("Quorvel.sig"), "utility signature");
        p.marker(3, QStringLiteral("Listak"));
        p.file(3, QStringLiteral("Lista1.lst"), "list");

        const TInstallResult r = InstallUpdatePackage(p, root, QStringLiteral("Quorvel"));
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(r.utilityUpdateLeft);
        QCOMPARE(readTestFile(root + "Mirovan"), QByteArray("new program"));
        QVERIFY(QFileInfo(root + "Mirovan").permissions() & QFile::ExeOwner);
        QCOMPARE(readTestFile(root + "Listak/Lista1.lst"), QByteArray("list"));
        // The running utility is left alone; its successor and signature wait beside it.
        QCOMPARE(readTestFile(root + "Quorvel"), QByteArray("running utility"));
        QCOMPARE(readTestFile(root + "Quorvel.upd"), QByteArray("new utility"));
        QCOMPARE(readTestFile(root + "Quorvel.upd.sig"), QByteArray("utility signature"));
        QVERIFY(!QFileInfo::exists(root + "Quorvel.sig"));
        // No copies or temporary files stay.
        QCOMPARE(fileTree(root).keys(), (QStringList{"Listak", "Listak/Lista1.lst", "Mirovan", "Quorvel",
                                                     "Quorvel.upd", "Quorvel.upd.sig"}));
    }

    void failedInstallLeavesTheFolderAsItWas_data()
    {
        QTest::addColumn<QString>("hostileName");   // empty: the third file fails to expand
        QTest::newRow("an expansion fails") << "";
        QTest::newRow("parent folder") << "../outside";
        QTest::newRow("parent inside a path") << "Listak/../../outside";
        QTest::newRow("absolute") << "/tmp/outside";
        QTest::newRow("drive letter") << "C:\\outside";
        QTest::newRow("machine file marker") << "{win}\\MirovanGepConfig.cfg";
    }
    void failedInstallLeavesTheFolderAsItWas()
    {
        QFETCH(QString, hostileName);
        QTemporaryDir dir;
        const QString root = dir.path() + QStringLiteral("/prog/");
        QVERIFY(writeTestFile(root + "Mirovan", "old program"));
        QVERIFY(writeTestFile(root + "Listak/Old.lst", "old list"));
        const auto before = fileTree(dir.path());

        FakeUpdatePackage p;
        p.info(QStringLiteral("MIROVAN"), QStringLiteral("1.9.7.1"));
        p.marker(2, QStringLiteral("."));
        p.file(2, QStringLiteral("Mirovan"), "new program");
        p.marker(3, QStringLiteral("Uj/Mappa"));
        p.file(3, QStringLiteral("Created.txt"), "created by the update");
        p.marker(4, QStringLiteral("Listak"));
        p.file(4, QStringLiteral("Old.lst"), "new list");
        if (hostileName.isEmpty()) p.failAt = p.entries().size() - 1;
        else p.file(2, hostileName, "hostile");

        const TInstallResult r = InstallUpdatePackage(p, root, QStringLiteral("Quorvel"));
        QVERIFY(!r.ok);
        QVERIFY(!r.error.isEmpty());
        QCOMPARE(r.errorCode, hostileName.isEmpty() ? -4 : -1);
        QCOMPARE(fileTree(dir.path()), before);
    }

    // Another user's file reached by a link put at a program file the update replaces, or
    // swapped in for a new file between its expansion and the permissions it is given: the
    // other file keeps its bytes and its mode. A link at the program file is replaced as a link;
    // one swapped in for a new file stops the installation, naming it, and nothing is replaced.
    void plantsAtTheReplacedFilesAreNotFollowed_data()
    {
        QTest::addColumn<QString>("when");
        QTest::addColumn<QString>("planted");
        QTest::newRow("link at the program file") << "before" << "link";
        QTest::newRow("link swapped in for the new file") << "expanded" << "link";
        QTest::newRow("pipe swapped in for the new file") << "expanded" << "fifo";
    }
    void plantsAtTheReplacedFilesAreNotFollowed()
    {
        QFETCH(QString, when);
        QFETCH(QString, planted);
        QTemporaryDir dir;
        const QString root = dir.path() + QStringLiteral("/prog/");
        const QString theirs = dir.path() + QStringLiteral("/theirs/program");
        QVERIFY(writeTestFile(theirs, "their program"));
        QVERIFY(QFile::setPermissions(theirs, QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(writeTestFile(root + "Mirovan", "old program"));
        QVERIFY(QFile::setPermissions(root + "Mirovan", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        if (when == u"before") {
            QVERIFY(QFile::remove(root + "Mirovan"));
            QVERIFY(QFile::link(theirs, root + "Mirovan"));
        }
        PlantingPackage p;
        p.info(QStringLiteral("MIROVAN"), QStringLiteral("1.9.7.1"));
        p.marker(2, QStringLiteral("."));
        p.file(2, QStringLiteral("Mirovan"), "new program");
        QString plantedAt;
        if (when == u"expanded") {
            p.afterExpansion = [&](const QString &fileName) {
                plantedAt = fileName;
                QFile::remove(fileName);
                if (planted == u"link") QFile::link(theirs, fileName);
                else plantEntry(fileName, planted);
            };
        }

        const TInstallResult r = InstallUpdatePackage(p, root, QStringLiteral("Quorvel"));
        if (when == u"before") {
            // Refused at once, by name: nothing is written, the link stays as it was.
            QVERIFY(!r.ok);
            QVERIFY2(r.error.contains(mv::notAFileText(QDir::cleanPath(root + "Mirovan"), mv::EntryKind::Link)), qPrintable(r.error));
            QCOMPARE(plantedKind(root + "Mirovan"), QStringLiteral("link"));
        } else {
            QVERIFY(!r.ok);
            QCOMPARE(r.error, mv::notAFileText(plantedAt, planted == u"link" ? mv::EntryKind::Link : mv::EntryKind::Fifo));
            QCOMPARE(readTestFile(root + "Mirovan"), QByteArray("old program"));
            QCOMPARE(modeBits(root + "Mirovan"), mode_t(0700));
        }
        QCOMPARE(readTestFile(theirs), QByteArray("their program"));
        QCOMPARE(modeBits(theirs), mode_t(0600));
    }

    // The whole way of an Internet update: the server's archive downloaded, its signature
    // checked, the archive read and installed; a damaged one leaves the folder as it was.
    void serverArchiveInstalls_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("sound archive") << false;
        QTest::newRow("second file damaged") << true;
    }
    void serverArchiveInstalls()
    {
        QFETCH(bool, damaged);
        const TestReleaseKey key;
        const QByteArray archive = updateArchive(QStringLiteral("1.9.7.1"), damaged);
        HttpTestServer server;
        server.set(QStringLiteral("/update/m.ams"), archive);
        server.set(QStringLiteral("/update/m.ams.sig"), key.sign(archive));
        QTemporaryDir tmp, program;
        const QString root = program.path() + u'/';
        QVERIFY(writeTestFile(root + "Mirovan", "old program"));
        const auto before = fileTree(root);

        TUpdateInfo info;
        info.link = QStringLiteral("m.ams");
        info.size = archive.size();
        const QString file = tmp.filePath(QStringLiteral("mirovanupdate.ams"));
        QString error;
        QVERIFY2(DownloadUpdateArchive(server.base(), info, file, key.publicKey, loopback(), &error), qPrintable(error));
        int code = 0;
        std::unique_ptr<TUpdatePackage> package = OpenUpdateArchive(file, &code);
        QVERIFY(package);
        const TUpdateArchiveInfo archiveInfo = ReadUpdateArchiveInfo(*package, QStringLiteral("MIROVAN"));
        QVERIFY(archiveInfo.usable);
        QCOMPARE(archiveInfo.version, QStringLiteral("1.9.7.1"));

        const TInstallResult r = InstallUpdatePackage(*package, root, QStringLiteral("Quorvel"));
        QCOMPARE(r.ok, !damaged);
        if (damaged) {
            QVERIFY(r.errorCode < 0);
            QCOMPARE(fileTree(root), before);
        } else {
            QCOMPARE(readTestFile(root + "Mirovan"), QByteArray(3000, 'N'));
            QCOMPARE(readTestFile(root + "Listak/Lista1.lst"), QByteArray(2000, 'L'));
        }
    }

    void unopenableArchiveGivesItsCode()
    {
        QTemporaryDir tmp;
        QVERIFY(writeTestFile(tmp.filePath("x.ams"), "not an update archive at all, just text"));
        int code = 0;
        QVERIFY(!OpenUpdateArchive(tmp.filePath("x.ams"), &code));
        QCOMPARE(code, -8);
        QVERIFY(!OpenUpdateArchive(tmp.filePath("missing.ams"), &code));
        QVERIFY(code < 0);
        QVERIFY(!QFileInfo::exists(tmp.filePath("missing.ams")));   // reading never makes one
    }
};

QTEST_GUILESS_MAIN(TestUpdater)
#include "tst_updater.moc"
