/*
 * Asks the update server for a newer version, fetches its archive with the signature, and installs
 * the files. CheckForUpdate and DownloadUpdateArchive share DownloadToFile, which tests the
 * address before the request and again after redirects. DownloadUpdateArchive succeeds only once
 * VerifyBesideTheLoop has had the signature checked on a worker thread while the caller's events
 * go on. InstallUpdatePackage looks at names and targets but not at signatures, so the
 * verification has to come before it. It plans every target first, then stages the files and
 * switches them together.
 */
#include "maintenance/updater.h"
#include "platform/savefile.h"
#include "platform/userfile.h"

#include "maintenance/routines.h"
#include "platform/fileversion.h"
#include "platform/folderhandle.h"
#include "platform/inifile.h"
#include "shell/filehelpers.h"
#include "shell/filejournal.h"
#include "shell/progress.h"
#include "shell/updatesignature.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThreadPool>
#include <QTimer>
#include <QUrlQuery>

#include <atomic>
#include <memory>
#include <set>

#include <sys/stat.h>

namespace {

// The answer to the update question is a short INI text.
constexpr qint64 MaxInfoBytes = 64 * 1024;
// What the network layer may hold of a reply before it is written to the file: the transfer
// waits for the disk instead of filling memory.
constexpr qint64 ReplyBufferBytes = 256 * 1024;

QString folderAddress(const QString &base)
{
    QString b = base.trimmed();
    if (!b.isEmpty() && !b.endsWith(u'/')) b += u'/';
    return b;
}

} // namespace

// Both address builders and DownloadToFile ask this one rule, so a change here reaches the update
// question, the archive and its signature alike.
bool IsAcceptableUpdateUrl(const QUrl &url, const TUpdateTransport &transport, QString *error)
{
    auto refuse = [&](const QString &why) {
        if (error) *error = why;
        return false;
    };
    if (!url.isValid() || url.host().isEmpty()) return refuse(QStringLiteral("érvénytelen frissítési cím"));
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https") return true;
    if (scheme == u"http" && transport.allowPlainHttpToLoopback && QHostAddress(url.host()).isLoopback()) return true;
    return refuse(QStringLiteral("a frissítési cím nem HTTPS cím"));
}

QUrl UpdateCheckUrl(const QString &baseAddress, const QString &extraArgument, const TUpdateTransport &transport,
                    QString *error)
{
    const QString base = folderAddress(baseAddress);
    if (base.isEmpty()) {
        if (error) *error = QStringLiteral("nincs megadva a frissítési cím");
        return QUrl();
    }
    QUrl url = QUrl(base, QUrl::StrictMode).resolved(QUrl(QStringLiteral("currentupdate.php")));
    if (!IsAcceptableUpdateUrl(url, transport, error)) return QUrl();
    if (!extraArgument.isEmpty()) {
        QUrlQuery query;
        // Fully encoded, so "&", "#", "=" or blanks of the argument stay inside its value.
        query.addQueryItem(QStringLiteral("param"), QString::fromLatin1(QUrl::toPercentEncoding(extraArgument)));
        url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    }
    return url;
}

// The link may be relative or a full address. A full one replaces the base altogether, so the rule
// is applied to the resolved address and not to the base.
QUrl UpdateArchiveUrl(const QString &baseAddress, const QString &link, const TUpdateTransport &transport,
                      QString *error)
{
    const QString base = folderAddress(baseAddress);
    const QUrl rel(link.trimmed(), QUrl::StrictMode);
    if (base.isEmpty() || link.trimmed().isEmpty() || !rel.isValid()) {
        if (error) *error = QStringLiteral("érvénytelen frissítési cím");
        return QUrl();
    }
    const QUrl url = QUrl(base, QUrl::StrictMode).resolved(rel);
    return IsAcceptableUpdateUrl(url, transport, error) ? url : QUrl();
}

// All values come from the section named `productKey`; a missing key reads as empty text, and
// whether enough was given is asked later through complete().
TUpdateInfo ParseUpdateInfo(const QByteArray &body, const QString &productKey)
{
    IniFile ini;
    ini.loadFromData(body);
    TUpdateInfo i;
    i.name = ini.readString(productKey, QStringLiteral("NEV")).trimmed();
    i.version = ini.readString(productKey, QStringLiteral("VERZIO")).trimmed();
    i.visibleVersion = ini.readString(productKey, QStringLiteral("VISIBLEVERZIO")).trimmed();
    i.date = ini.readString(productKey, QStringLiteral("DATUM")).trimmed();
    i.link = ini.readString(productKey, QStringLiteral("LINK")).trimmed();
    bool ok = false;
    const qint64 size = ini.readString(productKey, QStringLiteral("SIZE")).trimmed().toLongLong(&ok);
    // Size 0 means "not known": a missing, negative or unreadable value ends here, and
    // DownloadUpdateArchive then falls back on the transport's maximum.
    i.size = ok && size > 0 ? size : 0;
    return i;
}

QString FormatUpdateSize(qint64 bytes)
{
    QString digits = QString::number(bytes);
    // Goes from the right, so an inserted blank does not move the places still to come: 1234567
    // becomes "1234 567" at place 4, then "1 234 567" at place 1.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, u' ');
    return digits + QStringLiteral(" byte");
}

QString ServerSilentText(int seconds)
{
    return QStringLiteral("a kiszolgáló %1 másodperce nem küldött adatot, a kapcsolat megszakadt").arg(seconds);
}

// The slack plus the time the bytes take at the slowest accepted rate, capped by maxDeadlineMs.
qint64 DownloadDeadlineMs(qint64 expectedBytes, const TUpdateTransport &transport)
{
    // A rate of zero or less counts as 1, which keeps the divisions below defined.
    const qint64 rate = qMax<qint64>(1, transport.minimumRate);
    // Whole seconds and the remainder are reckoned apart, so that a large size is not multiplied
    // by 1000 before it is divided. With 2500 bytes at rate 1000 this is 2 * 1000 + 500 * 1000 /
    // 1000 = 2500 ms.
    const qint64 transfer = expectedBytes / rate * 1000 + (expectedBytes % rate) * 1000 / rate;
    return qMin(transport.deadlineSlackMs + transfer, transport.maxDeadlineMs);
}

// Fetches `url` while a local event loop runs, so the caller is blocked but its events are still
// served. The handlers only set a flag and abort; the outcome is judged in one place after the
// loop. `maxBytes` limits the length and is also the size the deadline is reckoned from. Each
// failure returns before commit(), the last step.
bool DownloadToFile(const QUrl &url, const QString &fileName, qint64 maxBytes, const TUpdateTransport &transport,
                    QString *error, const std::function<void(qint64)> &progress)
{
    QString why;
    auto fail = [&](const QString &text) {
        if (error) *error = text;
        return false;
    };
    if (!IsAcceptableUpdateUrl(url, transport, &why)) return fail(why);

    mv::SaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly)) return fail(out.errorString());

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    // A redirect may never lead from HTTPS to plain HTTP.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Limits silence, not the whole transfer: a server that keeps sending a little would not run
    // into it, which is why the overall deadline exists beside it.
    request.setTransferTimeout(transport.timeoutMs);
    QNetworkReply *reply = manager.get(request);
    reply->setReadBufferSize(ReplyBufferBytes);

    qint64 received = 0;
    bool tooLong = false;
    bool writeFailed = false;
    bool overDeadline = false;
    bool cancelled = false;
    // Also the context object of the handlers below. They hold references to local variables, and
    // their connections end with the loop, before the manager and its reply are destroyed.
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        // The flag is set before abort(), because abort() emits finished() and leaves the same
        // error code whatever the reason was.
        overDeadline = true;
        reply->abort();
    });
    deadline.start(std::chrono::milliseconds(DownloadDeadlineMs(maxBytes, transport)));
    QTimer cancelPoll;
    QObject::connect(&cancelPoll, &QTimer::timeout, &loop, [&] {
        if (transport.cancelled && transport.cancelled()) {
            cancelled = true;
            reply->abort();
        }
    });
    // The timer runs only when there is a question to ask. It is needed while the server is
    // silent, when readyRead does not come.
    if (transport.cancelled) cancelPoll.start(100);
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        // Asked here too: while data comes fast the poll timer may wait behind the chunks.
        if (transport.cancelled && transport.cancelled()) {
            cancelled = true;
            reply->abort();
            return;
        }
        const QByteArray chunk = reply->readAll();
        received += chunk.size();
        // Tested before the write, so the file does not grow past `maxBytes`, whatever length the
        // server announced.
        if (received > maxBytes) {
            tooLong = true;
            reply->abort();
            return;
        }
        if (out.write(chunk) != chunk.size()) {
            writeFailed = true;
            reply->abort();
            return;
        }
        if (progress) progress(received);
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();

    // Takes what was still buffered when the reply finished, under the same length limit. After an
    // overrun or a failed write nothing more is written.
    const QByteArray rest = reply->readAll();
    if (!tooLong && !writeFailed && !rest.isEmpty()) {
        received += rest.size();
        if (received > maxBytes) tooLong = true;
        else if (out.write(rest) != rest.size()) writeFailed = true;
    }
    const QNetworkReply::NetworkError netError = reply->error();
    // Text, status and final address are copied out here, while the reply is still at hand for the
    // judgement below.
    const QString netText = reply->errorString();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QUrl finalUrl = reply->url();
    reply->deleteLater();

    // The flags come before the network error: a cancel, the deadline, an overrun and a failed
    // write all abort the reply and would otherwise be reported as a silent server.
    if (cancelled) return fail(DownloadCancelledText);
    if (overDeadline)
        return fail(QStringLiteral("a letöltés nem fejeződött be %1 másodperc alatt")
                        .arg(DownloadDeadlineMs(maxBytes, transport) / 1000));
    if (tooLong) return fail(QStringLiteral("a válasz hosszabb a vártnál"));
    if (writeFailed) return fail(out.errorString());
    // The inactivity timeout aborts the reply as a cancel would: nobody cancelled, the server
    // fell silent.
    if (netError == QNetworkReply::OperationCanceledError) return fail(ServerSilentText(transport.timeoutMs / 1000));
    if (netError != QNetworkReply::NoError) return fail(netText);
    // Only a full answer counts; another success status such as 204 or 206 is refused too.
    if (status != 200) return fail(QStringLiteral("HTTP %1").arg(status));
    // After redirects another address may have answered than the one asked, so the address rule is
    // applied to it again.
    if (!IsAcceptableUpdateUrl(finalUrl, transport, &why)) return fail(why);
    if (!out.commit()) return fail(out.errorString());
    return true;
}

// On a failure `error` is filled and the outcome keeps its initial value; it is set only after an
// answer was fetched, read and parsed.
TUpdateCheck CheckForUpdate(const QString &baseAddress, const QString &extraArgument, const QString &productKey,
                            const QString &installedVersion, const QString &infoFile,
                            const TUpdateTransport &transport)
{
    TUpdateCheck c;
    // The former answer goes first, so a failed request cannot leave an old file that looks like
    // the new answer.
    mv::removePath(infoFile, nullptr);
    const QUrl url = UpdateCheckUrl(baseAddress, extraArgument, transport, &c.error);
    if (!url.isValid()) return c;
    if (!DownloadToFile(url, infoFile, MaxInfoBytes, transport, &c.error)) return c;
    QByteArray bytes;
    mv::UserFileOptions options;
    options.maxSize = MaxInfoBytes;
    const mv::UserFileResult read = mv::readUserFile(infoFile, &bytes, options);
    if (!read.ok) {
        c.error = read.error;
        return c;
    }
    c.info = ParseUpdateInfo(bytes, productKey);
    // Equal versions, older ones and an incomplete answer all end as NoneNewer, without an error.
    c.outcome = c.info.complete() && CompareVersions(c.info.version, installedVersion) > 0 ? TUpdateCheck::Available
                                                                                           : TUpdateCheck::NoneNewer;
    return c;
}

// Leaves both the archive and its signature file on success, and removes both on every refusal.
// The order is cheap tests first: address, announced size, archive, real size, signature file, and
// only then the check over the whole archive.
bool DownloadUpdateArchive(const QString &baseAddress, const TUpdateInfo &info, const QString &archiveFile,
                           const QByteArray &publicKey, const TUpdateTransport &transport, QString *error,
                           const std::function<void(qint64)> &progress)
{
    const QString sigFile = updatesig::SignatureFileOf(archiveFile);
    mv::removePath(archiveFile, nullptr);
    mv::removePath(sigFile, nullptr);
    auto refuse = [&](const QString &why) {
        mv::removePath(archiveFile, nullptr);
        mv::removePath(sigFile, nullptr);
        if (error) *error = why;
        return false;
    };
    QString why;
    const QUrl url = UpdateArchiveUrl(baseAddress, info.link, transport, &why);
    if (!url.isValid()) return refuse(why);
    // Refused on the announced size alone, before a byte of the archive is transferred.
    if (info.size > transport.maxArchiveBytes)
        return refuse(QStringLiteral("a kiszolgáló %1 méretű frissítést jelez, a program legfeljebb %2 méretűt fogad el")
                          .arg(FormatUpdateSize(info.size), FormatUpdateSize(transport.maxArchiveBytes)));
    // With a size announced, that is the limit, so a longer archive is cut off during the
    // transfer; the comparison after it finds the shorter one.
    const qint64 limit = info.size > 0 ? info.size : transport.maxArchiveBytes;
    if (!DownloadToFile(url, archiveFile, limit, transport, &why, progress)) return refuse(why);
    if (info.size > 0 && QFileInfo(archiveFile).size() != info.size)
        return refuse(QStringLiteral("a letöltött fájl mérete nem egyezik"));
    QUrl sigUrl = url;
    // Only the path grows, so a query stays behind it: "/a/x.ams?k=1" becomes "/a/x.ams.sig?k=1".
    sigUrl.setPath(url.path() + QStringLiteral(".sig"));
    if (!DownloadToFile(sigUrl, sigFile, updatesig::SignatureSize, transport, &why))
        return refuse(QStringLiteral("az aláírás nem tölthető le: ") + why);
    if (transport.verifying) transport.verifying();
    const TVerifyOutcome verified = VerifyBesideTheLoop(archiveFile, publicKey, transport.cancelled);
    if (verified == TVerifyOutcome::Cancelled) return refuse(DownloadCancelledText);
    if (verified == TVerifyOutcome::Invalid) return refuse(QStringLiteral("a frissítés aláírása érvénytelen"));
    return true;
}

namespace {

// The one worker of the signature checks. A check whose caller cancelled stops within the
// next megabyte it hashes (writing nothing); a check asked for meanwhile waits behind it on the
// same thread, never beside it, and one not yet begun when its caller cancels is dropped. When
// the program ends, whatever still runs is waited for (a moment after Esc), so no check
// outlives the updater.
class TSignatureCheckWorker {
public:
    // Shared by the caller and the worker through a shared_ptr: a caller that cancels leaves at
    // once, while the worker may still read `abandoned` and write `state`.
    struct Job {
        std::atomic<int> state{0};          // 0 waiting or running, 1 valid, 2 invalid, 3 dropped
        std::atomic<bool> abandoned{false};
    };

    static TSignatureCheckWorker &instance()
    {
        static TSignatureCheckWorker worker;
        return worker;
    }

    std::shared_ptr<Job> start(const QString &archiveFile, const QByteArray &publicKey)
    {
        auto job = std::make_shared<Job>();
        // The archive name, key and job are captured by value, as the caller's own variables may
        // be gone when the check begins.
        m_pool.start([this, job, archiveFile, publicKey] {
            if (job->abandoned) {
                job->state = 3;
                return;
            }
            // Counted from here and not from start(), so waiting and dropped jobs do not appear in
            // running().
            ++m_running;
            // Given up within a megabyte once nobody waits for it: the program ends at once.
            const bool valid = updatesig::VerifyFile(archiveFile, publicKey, job->abandoned);
            // Counted off before the outcome is told: whoever hears it sees the worker idle.
            --m_running;
            job->state = valid ? 1 : 2;
        });
        return job;
    }

    int running() const { return m_running; }
    void waitForAll() { m_pool.waitForDone(); }

private:
    TSignatureCheckWorker()
    {
        // The single thread is what keeps the checks one after another; with more, an abandoned
        // check and a new one could run side by side.
        m_pool.setMaxThreadCount(1);
        // The application's end comes before the static objects' destruction, while everything
        // a check uses is still there.
        if (QCoreApplication::instance()) qAddPostRoutine([] { instance().waitForAll(); });
    }
    // Covers the case in which no application object existed at construction and no end routine
    // was registered.
    ~TSignatureCheckWorker() { m_pool.waitForDone(); }

    std::atomic<int> m_running{0};
    QThreadPool m_pool;   // after m_running: it is destroyed (and waited for) first
};

} // namespace

// At most 1, as the pool has one thread; a check still waiting in the queue is not counted.
int SignatureChecksRunning()
{
    return TSignatureCheckWorker::instance().running();
}

// Blocks its caller until the outcome is known or `cancelled` says yes. Events are processed
// meanwhile, so handlers can run inside this call and the caller must be ready for that.
TVerifyOutcome VerifyBesideTheLoop(const QString &archiveFile, const QByteArray &publicKey,
                                   const std::function<bool()> &cancelled)
{
    // The check runs on the worker while this thread keeps the windows painted and asks for Esc.
    const auto job = TSignatureCheckWorker::instance().start(archiveFile, publicKey);
    QEventLoop loop;
    QTimer poll;
    // The worker only sets `state` and posts no event, so without this timer the loop could sleep
    // on after the check is done. The outcome is noticed within about 50 ms.
    poll.start(50);
    while (job->state == 0) {
        if (cancelled && cancelled()) {
            // The worker is told but not waited for; what it finds afterwards is read by nobody.
            job->abandoned = true;
            return TVerifyOutcome::Cancelled;
        }
        loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);   // the poll wakes it
    }
    return job->state == 1 ? TVerifyOutcome::Valid : TVerifyOutcome::Invalid;
}

// Usable only when the UPDATEINFO marker, the product key and all five descriptions were found. A
// key of another product or a read error returns an empty info at once. When a description occurs
// twice, the later one stays.
TUpdateArchiveInfo ReadUpdateArchiveInfo(TUpdatePackage &package, const QString &productKey)
{
    TUpdateArchiveInfo info;
    bool marker = false, key = false;
    // In order: pack version, pack date, pack time, program name, program version. They record
    // that an entry was there, so an empty text still counts as present.
    bool have[5] = {};
    const QList<TUpdateEntry> list = package.entries();
    for (int i = 0; i < list.size(); ++i) {
        const TUpdateEntry &e = list[i];
        if (e.kind == 0 && e.name.trimmed().compare(u"UPDATEINFO", Qt::CaseInsensitive) == 0) marker = true;
        // Only entries of kind 2 are read as text here; kind 0 carries a folder name and kind 3 a
        // file, as InstallUpdatePackage uses them.
        if (e.kind != 2) continue;
        const QString name = e.name.trimmed().toUpper();
        if (name == u"PROGRAMAZONOSITO") {
            if (package.readText(i).trimmed().toUpper() != productKey.toUpper()) return TUpdateArchiveInfo();
            key = true;
        } else if (name == u"PACKVERSION") {
            info.packVersion = package.readText(i).trimmed();
            have[0] = true;
        } else if (name == u"PACKDATUM") {
            info.packDate = package.readText(i).trimmed();
            have[1] = true;
        } else if (name == u"PACKTIME") {
            info.packTime = package.readText(i).trimmed();
            have[2] = true;
        } else if (name == u"PROGRAMNEV") {
            info.programName = package.readText(i).trimmed();
            have[3] = true;
        } else if (name == u"PROGRAMVERZIOSZAM") {
            info.version = package.readText(i).trimmed();
            have[4] = true;
        }
        if (package.errorCode() != 0) return TUpdateArchiveInfo();
    }
    info.usable = marker && key && have[0] && have[1] && have[2] && have[3] && have[4];
    return info;
}

namespace {

// One file to install. `index` is its position in the package's entry list, kept because the plan
// leaves out folders and descriptions and so counts differently.
struct PlannedFile {
    int index = 0;
    QString target;
    bool isUtility = false;          // the utility's program: goes to ".upd"
    bool isUtilitySignature = false; // its signature: goes to ".upd.sig"
};

} // namespace

// Works in four stages: plan every target, take the maintenance lock, stage all files, commit them
// in one switch. Refusals in the first two stages happen before any file is written; a failure
// while staging calls rollback(). The errorCode is -1 for a refused name, lock, begin or commit,
// and the package's own code or -4 for a file that could not be staged.
TInstallResult InstallUpdatePackage(TUpdatePackage &package, const QString &programFolder,
                                    const QString &utilityFileName)
{
    TInstallResult r;
    QString root = QDir(programFolder).absolutePath();
    // The closing slash is required by ArchiveEntryTarget and by the comparison with `root`
    // further down.
    if (!root.endsWith(u'/')) root += u'/';
    const QString utilitySignatureName = updatesig::SignatureFileOf(utilityFileName);

    // Which entry goes where, decided for every entry before anything is written.
    const QList<TUpdateEntry> list = package.entries();
    QList<PlannedFile> plan;
    // "." stands for the program folder itself, so its files get no folder part in their names.
    QString folder = QStringLiteral(".");
    quint32 currentId = 0;
    bool haveCurrent = false;
    std::set<quint32> infoIds;
    for (int i = 0; i < list.size(); ++i) {
        const TUpdateEntry &e = list[i];
        if (e.kind == 0) {
            folder = e.name.trimmed();
            currentId = e.id;
            haveCurrent = true;
            // Remembers the ids of the description folders, so that their entries are left out of
            // the plan below.
            if (folder.compare(u"UPDATEINFO", Qt::CaseInsensitive) == 0) infoIds.insert(e.id);
            continue;
        }
        // An entry need not stand right behind its folder. After the headers "Sub" with id 1 and
        // "." with id 2, a file with id 1 differs from the current id, and the search finds "Sub"
        // again.
        if (!haveCurrent || e.id != currentId) {
            for (const TUpdateEntry &m : list) {
                if (m.kind == 0 && m.id == e.id) {
                    folder = m.name.trimmed();
                    break;
                }
            }
            currentId = e.id;
            haveCurrent = true;
        }
        if (infoIds.count(e.id) || e.kind != 3 || e.part >= 2) continue;
        // File "a.dat" in folder "Sub" becomes "Sub/a.dat"; under "." it stays "a.dat".
        const QString name = folder == u"." ? e.name.trimmed() : folder + u'/' + e.name.trimmed();
        PlannedFile p;
        p.index = i;
        QString why;
        // Program files only: the machine settings marker of backups has no place in an update.
        const bool machineFile = name.contains(QStringLiteral("{win}"), Qt::CaseInsensitive);
        if (machineFile || !ArchiveEntryTarget(name, root, QString(), &p.target, &why)) {
            // One refused name ends the whole installation; the other files are not installed
            // without it.
            r.errorCode = -1;
            r.error = QStringLiteral("tiltott fájlnév a frissítésben: %1 (%2)").arg(name, why);
            return r;
        }
        const QString base = QFileInfo(p.target).fileName();
        // Only a file directly in the program folder can be the utility itself; one of the same
        // name in a subfolder is installed like any other.
        const bool inRoot = QFileInfo(p.target).absolutePath() + u'/' == root;
        p.isUtility = inRoot && base.compare(utilityFileName, Qt::CaseInsensitive) == 0;
        p.isUtilitySignature = inRoot && base.compare(utilitySignatureName, Qt::CaseInsensitive) == 0;
        plan << p;
    }

    // The utility's own file and its signature wait beside it for the swap after it ends.
    for (PlannedFile &p : plan) {
        // The running utility is not replaced here. Its file is redirected to the ".upd" name, and
        // the signature is named after that file, so that the two belong together for the later
        // swap.
        if (p.isUtility) p.target = QDir(root).filePath(utilityFileName + QStringLiteral(".upd"));
        else if (p.isUtilitySignature)
            p.target = QDir(root).filePath(updatesig::SignatureFileOf(utilityFileName + QStringLiteral(".upd")));
    }

    // Taken after the plan and before the first write, and held in this scope until the function
    // returns, so it covers staging and commit.
    TMaintenanceLock lock(root);
    if (!lock.lockedForWriting()) {
        r.errorCode = -1;
        r.error = lock.refusalText();
        r.refusedByDataRoot = true;
        return r;
    }
    // Every new file is written beside its target first; only when all of them are whole
    // does the journaled switch put them in place, so a crash leaves the old or the new set.
    QList<TFileSwitch::Target> targets;
    for (const PlannedFile &p : std::as_const(plan)) targets << TFileSwitch::Target{p.target, false};
    TFileSwitch files(root);
    QString why;
    if (!files.begin(targets, &why)) {
        r.errorCode = -1;
        r.error = why;
        return r;
    }
    for (const PlannedFile &p : std::as_const(plan)) {
        const QString staged = TFileSwitch::StagedName(p.target);
        if (!package.extractToFile(p.index, staged) || package.errorCode() != 0) {
            files.rollback();
            // -4 stands in when the extraction failed without the package giving a code of its
            // own.
            r.errorCode = package.errorCode() != 0 ? package.errorCode() : -4;
            r.error = QStringLiteral("a fájl nem bontható ki: ") + p.target;
            return r;
        }
        // Program files stay runnable: a replaced file keeps its permissions. The staged file
        // is given them through its folder's handle: whatever was swapped in at its name is
        // refused, never followed.
        mode_t mode = ModeBitsOf(mv::entryKind(p.target) == mv::EntryKind::File ? p.target : staged);
        // The ".upd" file often has no earlier one to take permissions from, and it becomes the
        // program after the swap, so its owner must be able to read and run it.
        if (p.isUtility) mode |= S_IRUSR | S_IXUSR;
        if (!mv::setPathMode(staged, mode, &why)) {
            files.rollback();
            r.errorCode = -4;
            r.error = why;
            return r;
        }
        TFileSwitch::Step();
        ProgressCancelled();   // keeps the progress window painted
    }
    // Reached only when every planned file was extracted and given its mode.
    if (!files.commit(&why)) {
        r.errorCode = -1;
        r.error = why;
        return r;
    }
    // The result is filled only after the commit. The utility's file is reported through
    // utilityUpdateLeft, its signature not at all, and a target named by several entries is listed
    // once.
    for (const PlannedFile &p : std::as_const(plan)) {
        if (p.isUtility) r.utilityUpdateLeft = true;
        else if (!p.isUtilitySignature && !r.installedFiles.contains(p.target)) r.installedFiles << p.target;
    }
    r.ok = true;
    return r;
}
