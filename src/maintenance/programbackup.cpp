#include "maintenance/programbackup.h"

#include "data/storage/database.h"
#include "data/storage/leases.h"
#include "maintenance/routines.h"
#include "platform/savefile.h"
#include "platform/userfile.h"
#include "shell/filejournal.h"
#include "shell/messages.h"
#include "shell/programfiles.h"
#include "shell/progress.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

#include <sys/stat.h>
#include <vector>

namespace {

constexpr qint32 ProgramGroup = 2;

// Why the file at `path` stays out of a program backup, or empty when it goes in: only a plain
// file (never a link, a pipe, a device or a folder, which the program never keeps among its
// files and which would hold the backup or carry another file in) of at most the size of a
// program file (a huge file planted in a program folder would fill the archive and hold the
// backup for minutes).
QString leftOutReason(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return {};
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("a(z) %1 helyén %2 áll, nem fájl")
            .arg(QDir::toNativeSeparators(path), mv::entryKindText(mv::entryKind(path)));
    if (st.st_size > mv::MaxProgramFileSize)
        return QStringLiteral("a(z) %1 túl nagy (%2 bájt, legfeljebb %3 bájt menthető)")
            .arg(QDir::toNativeSeparators(path))
            .arg(qint64(st.st_size))
            .arg(mv::MaxProgramFileSize);
    return {};
}

} // namespace

QStringList ProgramItems(bool cashDeskModule)
{
    // The user store (password hashes) is never saved.
    QStringList items = {QStringLiteral("Mirovan"),        QStringLiteral("Dat000K\\"),
                         QStringLiteral("Listak\\"),       QStringLiteral("Parameterek\\"),
                         QStringLiteral("Export\\"),       progfiles::SettingsFile,
                         QStringLiteral("ESz\\"),          QStringLiteral("Mirovan.log"),
                         QStringLiteral("Levelek\\"),      MachineSettingsEntryName()};
    if (cashDeskModule)
        items += {QStringLiteral("Osterlin"), QStringLiteral("Cegek.cfg"), QStringLiteral("Osterlin.log"),
                  QStringLiteral("Jegyzokonyv\\")};
    return items;
}

TProgramBackup::TProgramBackup(const TProgramIdentity &program) : m_program(program)
{
    m_program.DataRoot = WithSlash(m_program.DataRoot);
}

int TProgramBackup::BackupProgram(const QString &fileName)
{
    m_lastError.clear();
    ProgressCancelFlag() = false;
    ShowProgress(QStringLiteral("A program mentése folyamatban van.\n\rSzíves türelmét kérjük."), QStringLiteral("Feldolgozás..."));
    const QString root = m_program.DataRoot;
    QStringList leftOut;
    QStringList added;   // the entries of the program group, listed in the archive
    // Every file of the items goes in through here: what is not a plain file of a sane size is
    // left out and named; Esc in the progress window ends the backup (its archive dropped).
    auto add = [&](TMediaStream &ms, const QString &path, const QString &entry, const QString &tag) {
        if (ProgressCancelled()) {
            m_lastError = QStringLiteral("A program mentését a felhasználó megszakította.");
            return false;
        }
        if (const QString why = leftOutReason(path); !why.isEmpty()) {
            leftOut << why;
            return true;
        }
        if (!AddFileEntry(ms, path, entry, tag, ProgramGroup, &m_lastError)) return false;
        added << entry;
        return !ProgressCancelled();
    };
    auto writer = [&](TMediaStream &ms) {
        auto archiveFailed = [&]() {
            m_lastError = MediaErrorMessage(ms.ErrorCode()) + QStringLiteral(" (%1)").arg(ms.ErrorDetail());
            return false;
        };
        if (!ms.AddBuffer({}, mxs::KindSection, QStringLiteral("MentesInfo"), 1, QString())
            || !ms.AddBuffer({}, mxs::KindSection, QStringLiteral("ProgramInfo"), ProgramGroup, QString())
            || !AddBackupInfoValues(ms, m_program, QStringLiteral("PROGRAM"), QString()))
            return archiveFailed();
        for (const QString &raw : ProgramItems(m_program.CashDeskModule)) {
            const QString item = raw.trimmed();
            if (item.contains(QStringLiteral("{win}"), Qt::CaseInsensitive)) {
                const QString path = WithSlash(m_program.machineFolder()) + progfiles::MachineSettingsFile;
                if (mv::entryKind(path) != mv::EntryKind::Missing && !add(ms, path, item, ArchiveFileTag(path))) return false;
                continue;
            }
            const QString path = root + NormalizedEntryName(item);
            const mv::EntryKind kind = mv::entryKind(path);
            if (kind == mv::EntryKind::Missing) continue;   // a missing item is skipped
            // An item named without the folder mark is a file, whatever stands there.
            if (!item.endsWith(u'\\')) {
                if (!add(ms, path, item, ArchiveFileTag(item))) return false;
                continue;
            }
            if (kind != mv::EntryKind::Folder) {
                leftOut << QStringLiteral("a(z) %1 helyén %2 áll, nem mappa").arg(QDir::toNativeSeparators(path), mv::entryKindText(kind));
                continue;
            }
            QString folderItem = item;
            if (!folderItem.endsWith(u'\\')) folderItem += u'\\';
            // One level only: the folder's files, hidden ones too; its subfolders stay out, and
            // what is not a plain file of a sane size is left out by name (a pipe would hold the
            // backup for ever).
            const QFileInfoList files =
                QDir(path).entryInfoList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
            for (const QFileInfo &f : files) {
                if (IsSessionFile(f.fileName())) continue;
                if (!add(ms, f.absoluteFilePath(), folderItem + f.fileName(), ArchiveFileTag(f.fileName()))) return false;
            }
        }
        // The files are listed, so a restore reads exactly those.
        if (!AddValueEntry(ms, added.join(u'\n'), FileListValue, ValueTag, ProgramGroup)
            || !AddValueEntry(ms, QStringLiteral("1"), FileListsValue, ValueTag, 1))
            return archiveFailed();
        return ms.ErrorCode() == 0 || archiveFailed();
    };
    const int result = WriteBackupFile(fileName, writer, &m_lastError);
    CloseProgress();
    if (!leftOut.isEmpty())
        ShowWarning(QStringLiteral("A program mentéséből kimaradt:\n") + leftOut.join(u'\n'), QStringLiteral("Figyelmeztetés"));
    return result;
}

bool TProgramBackup::ReadProgramBackupInfo(const QString &fileName)
{
    m_lastError.clear();
    BackupDateTime.clear();
    ProgramVersion.clear();
    TMediaStream ms;
    if (!OpenBackupForRestore(ms, fileName, m_program, QStringLiteral("PROGRAM"), &m_lastError)) return false;
    BackupDateTime = ReadValue(ms, QStringLiteral("DATUM"), 1) + u' ' + ReadValue(ms, QStringLiteral("IDO"), 1);
    ProgramVersion = ReadValue(ms, QStringLiteral("PROGRAMVER"), ProgramGroup);
    return true;
}

int TProgramBackup::RestoreProgram(const QString &fileName)
{
    m_lastError.clear();
    ShowProgress(QStringLiteral("A program visszatöltése folyamatban van.\n\rSzíves türelmét kérjük."), QStringLiteral("Feldolgozás..."));
    const QString root = m_program.DataRoot;
    TMediaStream ms;
    ms.setWindowsFolder(m_program.machineFolder());
    QString error;
    // Checked whole before anything is written: kind, program, every name and size.
    bool ok = OpenArchiveForReading(ms, fileName, &error) && ms.CheckEntries(&error)
              && CheckBackupLayout(ms, QStringLiteral("PROGRAM"), &error);
    if (ok && (ReadValue(ms, QStringLiteral("MENTESTIPUS"), 1) != QStringLiteral("PROGRAM")
               || ReadValue(ms, QStringLiteral("PROGRAMAZONOSITO"), ProgramGroup) != m_program.Identifier)) {
        error = QStringLiteral("A kiválasztott mentésfájl nem programmentés állomány");
        ok = false;
    }
    // A database about to be replaced must not be open anywhere; its log and shared memory
    // belong to the old file and go with it.
    std::vector<std::unique_ptr<mvdata::LockFile>> locks;
    QList<QPair<int, QString>> files;   // record index and target of every file to restore
    QList<TFileSwitch::Target> targets;
    if (ok) {
        ms.SeekEntry(0, 0);
        while (ok && !ms.EndOfIndex()) {
            const int index = ms.EntryIndex();
            TStreamIndexEntry e;
            if (!ms.ReadEntry(true, e)) break;
            if (e.Group != ProgramGroup || e.Kind == mxs::KindSection || e.Kind == mxs::KindValue) continue;
            QString target;
            if (!ArchiveEntryTarget(e.Name, root, m_program.machineFolder(), &target, &error)) {
                ok = false;
                break;
            }
            files.append({index, target});
            if (!IsSqliteDatabaseFile(target)) continue;
            const QFileInfo fi(target);
            const QString lockPath = fi.absolutePath() + u'/' + fi.completeBaseName() + QStringLiteral(".lock");
            if (QFileInfo::exists(lockPath)) {
                auto lock = std::make_unique<mvdata::LockFile>();
                if (!lock->open(lockPath)
                    || !mvdata::CompanyDatabase::takeCompanyLock(*lock, mvdata::LockFile::Mode::Exclusive)) {
                    error = QStringLiteral("A(z) %1 fájl használatban van").arg(fi.fileName());
                    ok = false;
                    break;
                }
                locks.push_back(std::move(lock));
            }
            targets.append({target + QStringLiteral("-wal"), true});
            targets.append({target + QStringLiteral("-shm"), true});
        }
        ms.SeekEntry(0, 0);
    }
    // Every file is written beside its target first and the whole set switched in by the
    // journaled renames, so a crash leaves the program all old or all new.
    TMaintenanceLock busy(root);
    if (ok && !busy.lockedForWriting()) {
        error = busy.refusalText();
        ok = false;
    }
    TFileSwitch switcher(root);
    for (const auto &[index, target] : std::as_const(files)) targets.append({target, false});
    if (ok) ok = switcher.begin(targets, &error);
    for (const auto &[index, target] : std::as_const(files)) {
        if (!ok) break;
        mv::SaveFile out(TFileSwitch::StagedName(target));
        ms.SeekEntry(index, 0);
        TStreamIndexEntry entry;
        ms.ReadEntry(false, entry);
        ok = out.open(QIODevice::WriteOnly) && ms.CopyEntryData(&out, 0, -1);
        // The last buffered bytes reach the disk at the commit: a disk that fills then is told
        // as full, naming the file restored.
        if (ok && !out.commit()) {
            ok = false;
            error = MediaErrorMessage(mxs::ErrCopy) + QStringLiteral(" (%1)").arg(ExtractWriteFailureText(
                                                          &out, qint64(entry.PlainSize), QFileInfo(target).fileName()));
            break;
        }
        if (!ok) {
            out.cancelWriting();
            // A fault of the archive names it, as its checks do; one of the target names that.
            error = ms.ErrorCode() != 0 ? QStringLiteral("%1: %2 (%3)")
                                              .arg(QDir::toNativeSeparators(fileName), MediaErrorMessage(ms.ErrorCode()),
                                                   ms.ErrorDetail())
                                        : QStringLiteral("%1: %2").arg(target, out.errorString());
            break;
        }
        TFileSwitch::Step();
        ProgressCancelled();   // keeps the progress window painted
    }
    if (ok) ok = switcher.commit(&error);
    else switcher.rollback();
    ms.Close();
    CloseProgress();
    if (!ok) {
        m_lastError = error;
        ShowError(QStringLiteral("A visszatöltés során hiba történt (") + error + QStringLiteral("). ") + RestoreHint(),
                  QStringLiteral("Hiba"));
        return -1;
    }
    return 0;
}
