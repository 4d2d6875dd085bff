#pragma once
// Program updates (operation 3): the question to the update server, the download of the
// archive with its signature, the check of the archive's information section and the
// installation of its files into the program folder with a copy of every replaced file, so a
// failed installation leaves the program folder as it was.
//
// An update is authentic, not only intact: the server is reached over HTTPS only, at the base
// address of the settings; the archive is used only when its detached Ed25519 signature
// (the archive's address + ".sig") verifies against the release key built into the program.
// A new maintenance utility in an archive comes with its own signature entry ("Quorvel.sig"),
// which goes beside "Quorvel.upd" for the swap after the utility ends.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

// How the utility talks to the update server.
struct TUpdateTransport {
    int timeoutMs = 30000;          // no byte for this long ends the transfer
    // The whole transfer must also end in time, as a server sending a byte now and then never
    // lets the inactivity timeout fire: within the expected size at `minimumRate` bytes per
    // second plus `deadlineSlackMs`, and never later than `maxDeadlineMs` (the bound of an
    // archive whose size the server does not give).
    qint64 minimumRate = 1024;
    qint64 deadlineSlackMs = 60000;
    qint64 maxDeadlineMs = qint64(2) * 60 * 60 * 1000;
    // Asked while the transfer runs (the progress window's Esc); true stops it.
    std::function<bool()> cancelled;
    // Lets a plain-HTTP server on the loopback address stand in for the update server (only
    // tests set it; the program never does, so it reaches the server over HTTPS only).
    bool allowPlainHttpToLoopback = false;
    // The largest archive the program takes, whatever size the server declares: a larger SIZE
    // is refused before anything is fetched, and a stream is cut at this many bytes.
    qint64 maxArchiveBytes = qint64(1024) * 1024 * 1024;
    // Told when the archive has arrived and its signature is being checked (the progress
    // window says so; Esc still stops the check).
    std::function<void()> verifying;
};

// Whether `url` may be fetched: HTTPS with a host (or, when the transport allows it, plain
// HTTP to the loopback address). False with the reason otherwise.
bool IsAcceptableUpdateUrl(const QUrl &url, const TUpdateTransport &transport, QString *error = nullptr);

// The address of the update question: the base address (a folder; "/" added when missing),
// "currentupdate.php", and the extra argument of the command line as the value of the query
// item "param", percent-encoded, never pasted into the address as text. Invalid (with the
// reason) when the base address is empty or not acceptable.
QUrl UpdateCheckUrl(const QString &baseAddress, const QString &extraArgument, const TUpdateTransport &transport,
                    QString *error = nullptr);
// The address of the archive named by the answer's LINK, resolved against the base address;
// it must be acceptable as well.
QUrl UpdateArchiveUrl(const QString &baseAddress, const QString &link, const TUpdateTransport &transport,
                      QString *error = nullptr);

// The server's answer: an INI text with one section named by the product key.
struct TUpdateInfo {
    QString name;            // NEV
    QString version;         // VERZIO
    QString visibleVersion;  // VISIBLEVERZIO
    QString date;            // DATUM
    QString link;            // LINK
    qint64 size = 0;         // SIZE
    // NEV, VERZIO and LINK are all there.
    bool complete() const { return !name.isEmpty() && !version.isEmpty() && !link.isEmpty(); }
    QString shownVersion() const { return visibleVersion.isEmpty() ? version : visibleVersion; }
};
TUpdateInfo ParseUpdateInfo(const QByteArray &body, const QString &productKey);

// "## ### ##0 byte".
QString FormatUpdateSize(qint64 bytes);

// The overall deadline of a transfer of at most `expectedBytes`, in milliseconds.
qint64 DownloadDeadlineMs(qint64 expectedBytes, const TUpdateTransport &transport);
inline const QString DownloadCancelledText =
    QStringLiteral("a letöltés megszakítva (Esc), a program nem változott");
// Said when Esc stopped the question to the update server.
inline const QString UpdateQuestionCancelledText =
    QStringLiteral("A frissítés keresése megszakítva (Esc), a program nem változott.");
// The reason given when the server stopped sending (nobody cancelled).
QString ServerSilentText(int seconds);

// Fetches `url` into `fileName` (written only when the whole body arrived). At most
// `maxBytes` are accepted; the transfer ends by DownloadDeadlineMs(maxBytes). `progress` hears
// the bytes received so far. False with the reason for a refused address, a connection
// failure, an HTTP error, an inactivity timeout, the overall deadline, a cancel (then the
// reason is DownloadCancelledText), or a body too long.
bool DownloadToFile(const QUrl &url, const QString &fileName, qint64 maxBytes, const TUpdateTransport &transport,
                    QString *error, const std::function<void(qint64)> &progress = {});

// The update question: asks the server and reads its answer for the product.
struct TUpdateCheck {
    enum Outcome { Available, NoneNewer, Failed } outcome = Failed;
    TUpdateInfo info;
    QString error;           // Failed: why
};
// The answer is saved as `infoFile` (in the utility's temporary folder). Available only when
// the answer is complete and its version is above `installedVersion`, compared part by part
// as numbers.
TUpdateCheck CheckForUpdate(const QString &baseAddress, const QString &extraArgument, const QString &productKey,
                            const QString &installedVersion, const QString &infoFile,
                            const TUpdateTransport &transport);

// The signature check of a downloaded archive (`archiveFile` + ".sig") run beside the event
// loop: Valid, Invalid, or Cancelled as soon as `cancelled` says so. The checks run one at a
// time on one worker thread the updater owns: a cancelled check that was already reading runs
// on to its end there (it cannot be stopped inside its pass), a later check waits behind it,
// and the program's end waits for it.
enum class TVerifyOutcome { Valid, Invalid, Cancelled };
TVerifyOutcome VerifyBesideTheLoop(const QString &archiveFile, const QByteArray &publicKey,
                                   const std::function<bool()> &cancelled);
// How many signature checks are reading an archive now: 0 or 1.
int SignatureChecksRunning();

// Downloads the archive of `info` and its signature into `archiveFile` and `archiveFile` +
// ".sig", and checks them: the size must be the answer's SIZE (when it gives one) and the
// signature must verify against `publicKey`. A SIZE above `transport.maxArchiveBytes` is
// refused before the download starts. The signature is checked beside the event loop, so the
// window stays painted and `transport.cancelled` stops the check too. A refused archive is
// deleted. False with the reason.
bool DownloadUpdateArchive(const QString &baseAddress, const TUpdateInfo &info, const QString &archiveFile,
                           const QByteArray &publicKey, const TUpdateTransport &transport, QString *error,
                           const std::function<void(qint64)> &progress = {});

// An entry of an update archive as the installation sees it.
struct TUpdateEntry {
    int kind = 0;            // 0 folder or section marker, 2 key/value, 3 file
    quint32 id = 0;
    QString name;            // the long name
    int part = 0;            // 0 not split, else the part number
};

// An opened update archive.
class TUpdatePackage {
public:
    virtual ~TUpdatePackage() = default;
    virtual QList<TUpdateEntry> entries() const = 0;
    // The value of a key/value entry.
    virtual QString readText(int index) = 0;
    // Expands an entry (with all its parts) into `fileName`. False on an archive error.
    virtual bool extractToFile(int index, const QString &fileName) = 0;
    // The archive's error code (0: none) and its text.
    virtual int errorCode() const = 0;
};

// The information section of an archive.
struct TUpdateArchiveInfo {
    bool usable = false;     // the marker and all six keys present, the product key matched
    QString programName;     // PROGRAMNEV
    QString version;         // PROGRAMVERZIOSZAM
    QString packVersion;     // PACKVERSION
    QString packDate;        // PACKDATUM
    QString packTime;        // PACKTIME
};
TUpdateArchiveInfo ReadUpdateArchiveInfo(TUpdatePackage &package, const QString &productKey);

// The installation.
struct TInstallResult {
    bool ok = false;
    int errorCode = 0;               // the archive's code, or -1 for a refused entry or a file error
    QString error;                   // why, for the messages
    bool refusedByDataRoot = false;  // the archive is whole: the data root refused (lock held, no write right)
    bool utilityUpdateLeft = false;  // "Quorvel.upd" waits beside the utility
    QStringList installedFiles;      // targets written, in archive order
};
// Installs every file of `package` into `programFolder` ("." of a folder marker is the
// program folder itself). Every target is checked before anything is written: an entry whose
// name would leave the program folder refuses the whole archive. Every file is expanded into
// "<name>.tmp" beside its target first; only when all are whole are they switched in by the
// journaled renames of TFileSwitch (shell/filejournal.h), so a failure or a crash at any
// moment leaves the program folder all old or all new. The utility's own program file
// (`utilityFileName`) goes to "<utility>.upd" with its signature entry to "<utility>.upd.sig".
// Refused (refusedByDataRoot, the error saying which) while another update or restore holds the
// maintenance lock, or when this user may not write the data root.
TInstallResult InstallUpdatePackage(TUpdatePackage &package, const QString &programFolder,
                                    const QString &utilityFileName);

// The update archive file as a package (the .ams reader); null when it cannot be opened, with
// the archive's error code.
std::unique_ptr<TUpdatePackage> OpenUpdateArchive(const QString &fileName, int *errorCode = nullptr);
