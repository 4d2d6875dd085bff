/*
 * Carries the decisions behind the maintenance wizard, with the update as the main path. An update
 * runs in two calls on one object: Locate finds a candidate and fills the information page, then
 * Install acts on what Locate left in the members, so the order matters. A chosen file is copied
 * and verified during Locate, while an Internet archive is fetched only in Install; both then pass
 * the same archive check and the same installing step. Failures end in a message box and a plain
 * result, not an exception raised here. The small free functions serve the backup and company
 * pages and keep no state.
 */
#include "maintenance/wizardlogic.h"

#include "maintenance/advancedmediastream.h"
#include "platform/fileversion.h"
#include "platform/folderhandle.h"
#include "platform/inifile.h"
#include "shell/filehelpers.h"
#include "shell/messages.h"
#include "shell/programfiles.h"
#include "shell/progress.h"
#include "shell/updatesignature.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {


// Brings a folder to one spelling for prefix comparison: forward slashes, "." and ".." resolved in
// the text alone, and exactly one slash at the end. cleanPath drops a closing slash except on a
// root, so "D:\Ment\" becomes "D:/Ment" and then "D:/Ment/", while "D:/" stays as it is.
QString normalizedFolder(const QString &path)
{
    QString p = QDir::cleanPath(QDir::fromNativeSeparators(path.trimmed()));
    if (!p.endsWith(u'/')) p += u'/';
    return p;
}

} // namespace

// Dereferences start.product without a check, so it may be called only for a start that has a
// product.
TProgramIdentity ProgramIdentityOf(const TUtilityStart &start)
{
    TProgramIdentity id;
    id.DataRoot = start.settings.dataRoot;
    id.Identifier = start.product->identifier;
    id.DisplayName = start.product->displayName;
    id.InstalledVersion = start.settings.installedVersion;
    id.BackupNameStamp = start.settings.backupNameStamp;
    return id;
}

// Compares whole folder names, because both sides end in a slash. With the start "D:\Mentes", the
// file "d:/mentes/2/a.dat" gives "d:/mentes/2/" and is accepted, case being ignored;
// "D:/Mentes2/a.dat" gives "D:/Mentes2/" and is refused, although the bare names share a prefix.
bool IsInOfferedFolder(const QString &fileName, const QString &startFolder)
{
    const QString start = startFolder.trimmed();
    if (start.isEmpty() || start == u"/" || start == u"\\") return true;
    const QString folder = normalizedFolder(QFileInfo(fileName).absolutePath());
    return folder.startsWith(normalizedFolder(start), Qt::CaseInsensitive);
}

bool WriteActiveCompany(const QString &dataRoot, const QString &machineFolder, int number)
{
    IniFile settings(QDir(dataRoot).filePath(progfiles::SettingsFile));
    settings.writeInteger(QStringLiteral("Alap"), QStringLiteral("Utolso"), number);
    IniFile machine(QDir(machineFolder).filePath(progfiles::MachineSettingsFile));
    machine.writeInteger(QStringLiteral("Alap"), QStringLiteral("UtolsoCeg"), number);
    // The && makes the order count: the machine's file is saved only after the settings file was,
    // so a failed first save leaves the second unsaved.
    return settings.saveChangedKeys() && machine.saveChangedKeys();
}

// The public members get working defaults here and may be replaced before Locate is called. The
// start is kept as a member because both steps read its settings and product again later.
TUpdateFlow::TUpdateFlow(const TUtilityStart &start, const QString &tempFolder)
    : publicKey(updatesig::BuiltInPublicKey()),
      programFolder(start.settings.dataRoot),
      utilityFileName(progfiles::MaintenanceProgram),
      m_start(start),
      m_tempFolder(tempFolder)
{
}

bool TUpdateFlow::Locate(int source, const QString &fileName)
{
    // What an earlier call found is dropped first. A failed Locate therefore leaves no archive
    // name behind, and for the file source Install then has nothing to work on.
    m_source = source;
    m_archiveFile.clear();
    m_version.clear();
    page = Page();
    if (source == SourceInternet) {
        ShowProgress(QStringLiteral("Kapcsolódás a szerverhez..."), QStringLiteral("Feldolgozás..."), true);
        // Esc in the window stops the question too, however slowly the server answers.
        ProgressCancelFlag() = false;
        // Works on a copy, so the default Esc check is not left in the public transport, and a
        // caller's own check takes precedence. The flag is shared and had to be cleared
        // beforehand, or an Esc from an earlier operation would stop this one at once.
        TUpdateTransport t = transport;
        if (!t.cancelled) t.cancelled = [] { return ProgressCancelFlag(); };
        const TUpdateCheck c = CheckForUpdate(m_start.settings.updateBaseAddress, m_start.command.extraArgument,
                                              m_start.product->key, m_start.settings.installedVersion,
                                              QDir(m_tempFolder).filePath(m_start.product->updateInfoFile), t);
        // Closed before the outcome is looked at, so no message box below opens over a progress
        // window. A cancelled question also arrives as Failed and is told apart only by its error
        // text, hence it must be tested before the general failure.
        CloseProgress();
        // Esc is no error of the connection: the user stopped the question.
        if (c.outcome == TUpdateCheck::Failed && c.error == DownloadCancelledText) {
            ShowInfo(UpdateQuestionCancelledText, InfoTitle);
            return false;
        }
        if (c.outcome == TUpdateCheck::Failed) {
            ShowWarning(QStringLiteral("Az Internetre csatlakozás során hiba történt (") + c.error
                            + QStringLiteral("), hibakód: -1."),
                        WarningTitle);
            return false;
        }
        if (c.outcome == TUpdateCheck::NoneNewer) {
            ShowInfo(QStringLiteral("Jelenleg nincs elérhető programfrissítés az Interneten!"), InfoTitle);
            return false;
        }
        // Kept for Install, which downloads by this answer. The archive name stays empty until
        // then.
        m_info = c.info;
        m_version = c.info.shownVersion();
        page.name = c.info.name;
        page.version = m_version;
        page.date = c.info.date;
        page.time = QStringLiteral("-");
        page.extraCaption = QStringLiteral("Frissítés mérete:");
        page.extraValue = FormatUpdateSize(c.info.size);
        page.text = QStringLiteral("A program készen áll a frissítés letöltésére, és telepítésére. "
                                   "A folytatáshoz nyomja meg a PgDn billentyűt.");
        return true;
    }
    if (source == SourceFile) {
        if (fileName.trimmed().isEmpty()) return false;
        // The archive is taken into the private folder first, so what is checked is what is
        // installed: every volume of a set, each verified by its own signature.
        const QString copy = QDir(m_tempFolder).filePath(m_start.product->updateArchiveFile);
        // Tells the two failures apart: it is filled only when a volume does not exist, and stays
        // empty when a copy fails, the signature file is absent or the signature does not hold.
        QString missing;
        if (!takeSignedVolumes(fileName.trimmed(), copy, &missing)) {
            if (!missing.isEmpty())
                ShowWarning(QStringLiteral("A többkötetes frissítés egy kötete hiányzik (%1), ezért nem telepíthető.")
                                .arg(QDir::toNativeSeparators(missing)),
                            WarningTitle);
            else
                ShowWarning(QStringLiteral("A frissítés aláírása hiányzik vagy érvénytelen, ezért nem telepíthető."), WarningTitle);
            return false;
        }
        if (!checkArchive(copy, true)) return false;
        page.extraCaption.clear();
        page.extraValue.clear();
        page.text = QStringLiteral("A program készen áll a frissítés betöltésére. A folytatáshoz nyomja meg a PgDn billentyűt.");
        return true;
    }
    // No floppy or CD drive serves updates here.
    ShowInfo(QStringLiteral("A lemezen nincs betölthető programfrissítés"), InfoTitle);
    return false;
}

bool TUpdateFlow::takeSignedVolumes(const QString &fileName, const QString &copy, QString *missing)
{
    auto takeVolume = [&](int volume) {
        const QString source = TAdvancedMediaStream::VolumeFileName(fileName, volume);
        const QString target = TAdvancedMediaStream::VolumeFileName(copy, volume);
        // Leftovers of an earlier attempt go first, so an old volume or signature can't stand in
        // for one that fails to copy now.
        mv::removePath(target, nullptr);
        mv::removePath(updatesig::SignatureFileOf(target), nullptr);
        if (!QFileInfo(source).isFile()) {
            if (missing) *missing = source;
            return false;
        }
        // The copy is verified, not the source, so a later change to the source has no effect on
        // what gets installed.
        if (CopyFileTo(source, target, true)
            && CopyFileTo(updatesig::SignatureFileOf(source), updatesig::SignatureFileOf(target), true)
            && updatesig::VerifyFile(target, publicKey))
            return true;
        mv::removePath(target, nullptr);
        return false;
    };
    // The first volume's header, trusted once its signature holds, tells how many follow.
    if (!takeVolume(1)) return false;
    // One volume is assumed if the header can't be opened; the archive check that follows then
    // reports the damage. The inner block closes the header stream before further volumes are
    // copied. A count of 3 makes the loop take volumes 2 and 3; a count of 0 is raised to 1 and
    // the loop does nothing.
    int volumes = 1;
    {
        TAdvancedMediaStream header;
        header.setCreateIfMissing(false);
        header.setFileName(copy);
        if (header.OpenInPlace()) volumes = qMax(1, header.VolumeCount());
    }
    for (int v = 2; v <= volumes; ++v)
        if (!takeVolume(v)) return false;
    return true;
}

// Members and page are written only after the archive has opened and proved usable for this
// product, so a refusal leaves them unchanged. The package is released on return; installing opens
// the file anew.
bool TUpdateFlow::checkArchive(const QString &fileName, bool showForeign)
{
    int code = 0;
    std::unique_ptr<TUpdatePackage> package = openPackage(fileName, &code);
    if (!package) {
        ShowWarning(QStringLiteral("A frissítés betöltése során hiba történt (hibakód: %1)").arg(code), WarningTitle);
        return false;
    }
    const TUpdateArchiveInfo info = ReadUpdateArchiveInfo(*package, m_start.product->key);
    if (!info.usable) {
        if (showForeign) ShowInfo(QStringLiteral("A megadott állomány nem programfrissítés fájl, vagy megsérült"), InfoTitle);
        return false;
    }
    m_archiveFile = fileName;
    m_version = info.version;
    page.name = info.programName;
    page.version = info.version;
    page.date = info.packDate;
    page.time = info.packTime;
    return true;
}

// For the Internet source, call it only after Locate returned true, since the download relies on
// the server's answer stored there.
TUpdateFlow::Result TUpdateFlow::Install()
{
    if (m_source == SourceInternet) {
        const QString file = QDir(m_tempFolder).filePath(m_start.product->updateArchiveFile);
        QString error;
        // The maximum is at least 1: an archive of 500 bytes gives 500 / 1024 = 0, which is raised
        // to 1, while 10485760 bytes give 10240.
        ShowProgress(QStringLiteral("Frissítés letöltése..."), QStringLiteral("Folyamat"), ProgressOptions{.showBar = true});
        // The bar counts kilobytes, so a large archive stays within its range.
        if (TProgressForm *f = ProgressForm()) f->ProgressBar.setMaximum(int(qMax<qint64>(1, m_info.size / 1024)));
        auto received = [](qint64 bytes) {
            if (TProgressForm *f = ProgressForm()) f->ProgressBar.setPosition(int(bytes / 1024));
        };
        // Esc in the progress window stops the download and the signature check after it;
        // nothing is installed then.
        ProgressCancelFlag() = false;
        TUpdateTransport t = transport;
        if (!t.cancelled) t.cancelled = [] { return ProgressCancelFlag(); };
        if (!t.verifying)
            t.verifying = [] {
                if (TProgressForm *f = ProgressForm()) f->ProgressLabel.setText(QStringLiteral("A frissítés aláírásának ellenőrzése..."));
            };
        const bool ok = DownloadUpdateArchive(m_start.settings.updateBaseAddress, m_info, file, publicKey, t,
                                              &error, received);
        CloseProgress();
        if (!ok) {
            ShowWarning(QStringLiteral("A frissítés letöltése során hiba történt (") + error + u')', WarningTitle);
            return NotInstalled;
        }
        int code = 0;
        if (!openPackage(file, &code)) {
            ShowWarning(QStringLiteral("A letöltött frissítési fájl valószínűleg megsérült, a frissítés nem lehetséges (%1)")
                            .arg(code),
                        WarningTitle);
            return NotInstalled;
        }
        // Replaces the version announced by the server with the one read from the archive, which
        // the downgrade question then uses.
        if (!checkArchive(file, true)) return NotInstalled;
    }
    // Reached with an empty name when Locate failed or the source was a floppy or CD.
    if (m_archiveFile.isEmpty()) return NotInstalled;
    return installArchive(m_archiveFile);
}

// Asks only before a downgrade: installing 1.9 over 1.10 compares 9 with 10 and brings the
// question, while an equal version goes straight on. Any answer but 6 returns Declined before the
// package is opened, with no files touched.
TUpdateFlow::Result TUpdateFlow::installArchive(const QString &fileName)
{
    // The archive's own version decides, part by part as numbers.
    if (CompareVersions(m_version, m_start.settings.installedVersion) < 0
        && AskYesNo(QStringLiteral("A jelenleg használt program frisebb verziószámú, mint amit telepítene. "
                                   "Kívánja mégis lecserélni a programot?"),
                    AskDefaultNo, QuestionTitle)
               != 6)
        return Declined;

    int code = 0;
    std::unique_ptr<TUpdatePackage> package = openPackage(fileName, &code);
    if (!package) {
        ShowWarning(QStringLiteral("A frissítés betöltése során hiba történt (hibakód: %1)").arg(code), WarningTitle);
        return NotInstalled;
    }
    ShowProgress(QStringLiteral("Frissítés telepítése..."), QStringLiteral("Folyamat"), true);
    const TInstallResult r = InstallUpdatePackage(*package, programFolder, utilityFileName);
    CloseProgress();
    // Has to precede the general failure test, which would otherwise blame the archive.
    if (!r.ok && r.refusedByDataRoot) {
        // The archive is whole: what stopped it is the data root, and the message says which.
        ShowWarning(QStringLiteral("A frissítés nem lehetséges: ") + r.error, WarningTitle);
        return NotInstalled;
    }
    if (!r.ok) {
        ShowWarning(QStringLiteral("A frissítési fájl valószínűleg megsérült, a frissítés nem lehetséges (hibakód: %1).")
                        .arg(r.errorCode),
                    WarningTitle);
        return NotInstalled;
    }
    // Recorded only after a successful install, for the caller to read through
    // utilityUpdateLeft().
    m_utilityUpdateLeft = r.utilityUpdateLeft;
    ShowInfo(QStringLiteral("A program frissítése sikeresen befejeződött."), InfoTitle);
    return Installed;
}
