#include "platform/savefile.h"

#include "platform/errnotext.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace mv {

namespace {

SaveFile::CommitHook g_saveCommitHook = nullptr;

int renameIn(int folder, const QString &from, const QString &to, unsigned flags)
{
    return ::renameat2(folder, QFile::encodeName(from).constData(), folder, QFile::encodeName(to).constData(), flags);
}

QString shownSavePath(const QString &path) { return QDir::toNativeSeparators(path); }

// The permissions the finished file takes from the file it replaces (`st`, its lstat): its read,
// write and run bits when it is a plain file of the running user, never its setuid, setgid or
// sticky bit; a new file's when it is another user's or no plain file, whose bits (a program
// another user made setuid, say) are his choice, not this user's.
mode_t keptFileMode(const struct stat &st)
{
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() ? mode_t(st.st_mode & 0777) : newFileMode();
}

} // namespace

SaveFile::SaveFile(const QString &name, QObject *parent)
    : QIODevice(parent), m_name(name)
{
}

SaveFile::~SaveFile()
{
    dropWorkFile();
}

void SaveFile::setCommitHook(CommitHook hook)
{
    g_saveCommitHook = hook;
}

static constexpr const char *WorkPrefix = ".mentes-";

bool isSaveWorkName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^\\.mentes-[0-9a-f]{8}\\.part$"));
    return pattern.match(name).hasMatch();
}

// A short name of its own for a work file in `folder`: a target near the file system's 255
// bytes leaves no room for more. Private to this user until the commit gives the file its mode.
static QString freshWorkName(const FolderHandle &folder)
{
    QString name;
    for (int tries = 0; tries < 8; ++tries) {
        name = QStringLiteral("%1%2.part").arg(QLatin1String(WorkPrefix)).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        if (folder.kindOf(name) == EntryKind::Missing) break;
    }
    return name;
}

bool SaveFile::openFolder(FolderHandle &folder, QString *error) const
{
    const QString dir = QFileInfo(QDir::cleanPath(QFileInfo(m_name).absoluteFilePath())).absolutePath();
    return folder.open(dir, false, error);
}

bool SaveFile::open(OpenMode mode)
{
    if (isOpen()) return false;
    const OpenMode allowed = WriteOnly | Truncate | Text | Unbuffered;
    if (!(mode & WriteOnly) || (mode & ~allowed)) {
        m_error = QFileDevice::OpenError;
        setErrorString(QStringLiteral("A(z) %1 csak írásra nyitható meg.").arg(shownSavePath(m_name)));
        return false;
    }
    m_error = QFileDevice::NoError;
    m_cancelled = false;
    QString why;
    if (m_name.isEmpty()) why = QStringLiteral("Nincs megadva fájlnév.");
    else if (openFolder(m_folder, &why)) {
        m_target = QFileInfo(QDir::cleanPath(QFileInfo(m_name).absoluteFilePath())).fileName();
        if (m_folder.replaceable(m_target, &why)) {
            struct stat st;
            if (!m_modeSet)
                m_mode = ::fstatat(m_folder.fd(), QFile::encodeName(m_target).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0
                             ? keptFileMode(st)
                             : newFileMode();
            // The work file has no name while it is written where the system allows it: a
            // write cut short by a kill leaves nothing behind. It is named only at the commit,
            // by its descriptor (which needs /proc).
            if (::access("/proc/self/fd", X_OK) == 0) {
                do m_fd = ::openat(m_folder.fd(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
                while (m_fd < 0 && errno == EINTR);
            }
            if (m_fd < 0) {
                m_work = freshWorkName(m_folder);
                m_fd = m_folder.createFile(m_work, 0600, &why);
            }
        }
    }
    if (m_fd < 0) {
        m_work.clear();
        m_error = QFileDevice::OpenError;
        setErrorString(why);
        errno = ELOOP;
        return false;
    }
    m_file = std::make_unique<QFile>();
    if (!m_file->open(m_fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
        const QString text = m_file->errorString();
        dropWorkFile();
        m_error = QFileDevice::OpenError;
        setErrorString(text);
        return false;
    }
    return QIODevice::open(mode | Unbuffered);
}

int SaveFile::lendDescriptor(QByteArray *name) const
{
    if (m_fd < 0 || !isOpen() || ::access("/proc/self/fd", X_OK) != 0) return -1;
    const int lent = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    if (lent >= 0) *name = "/proc/self/fd/" + QByteArray::number(lent);
    return lent;
}

qint64 SaveFile::readData(char *, qint64)
{
    return -1;
}

qint64 SaveFile::writeData(const char *data, qint64 size)
{
    if (!m_file || m_error != QFileDevice::NoError) return -1;
    const qint64 written = m_file->write(data, size);
    if (written != size) {
        m_error = QFileDevice::WriteError;
        setErrorString(m_file->errorString());
    }
    return written;
}

qint64 SaveFile::size() const
{
    return m_file ? m_file->size() : 0;
}

bool SaveFile::seek(qint64 pos)
{
    if (!m_file || !m_file->seek(pos)) return false;
    return QIODevice::seek(pos);
}

bool SaveFile::flush()
{
    if (!m_file || m_error != QFileDevice::NoError) return false;
    if (m_file->flush()) return true;
    m_error = QFileDevice::WriteError;
    setErrorString(m_file->errorString());
    return false;
}

void SaveFile::cancelWriting()
{
    if (isOpen()) m_cancelled = true;
}

void SaveFile::dropWorkFile()
{
    if (m_file) {
        // Nothing more reaches the work file: it is removed below.
        m_file->close();
        m_file.reset();
    }
    if (m_fd >= 0) {
        if (!m_work.isEmpty() && m_folder.stillNamed(m_work, m_fd)) m_folder.remove(m_work, nullptr);
        ::close(m_fd);
        m_fd = -1;
    }
    m_work.clear();
}

bool SaveFile::fail(QFileDevice::FileError error, const QString &text)
{
    const int err = errno;
    dropWorkFile();
    QIODevice::close();
    m_error = error;
    setErrorString(text);
    errno = err;
    return false;
}

bool SaveFile::commit()
{
    if (!isOpen() || m_fd < 0) {
        if (m_error == QFileDevice::NoError) {
            m_error = QFileDevice::WriteError;
            setErrorString(QStringLiteral("A(z) %1 nincs írásra megnyitva.").arg(shownSavePath(m_name)));
        }
        return false;
    }
    if (m_cancelled) {
        errno = ECANCELED;
        return fail(QFileDevice::WriteError, QStringLiteral("A(z) %1 írása megszakadt.").arg(shownSavePath(m_name)));
    }
    if (m_error != QFileDevice::NoError) return fail(m_error, errorString());
    // The last buffered bytes: a full disk here leaves the target as it was.
    if (!m_file->flush()) return fail(QFileDevice::WriteError, m_file->errorString());
    if (::fsync(m_fd) != 0 || ::fchmod(m_fd, m_mode & 0777) != 0)
        return fail(QFileDevice::WriteError,
                    QStringLiteral("A(z) %1 nem írható: %2").arg(shownSavePath(m_name), systemErrorText(errno)));
    QString why;
    if (!takeIn(&why)) {
        errno = ELOOP;
        return fail(QFileDevice::RenameError, why);
    }
    m_file->close();
    m_file.reset();
    ::close(m_fd);
    m_fd = -1;
    QIODevice::close();
    return true;
}

// The finished file takes the target's name. The folder must still be the one opened, the work
// name still this file, the target nothing or a plain file; the file is linked in by its open
// descriptor where the target is free, exchanged with it in one step otherwise, and what came
// out is looked at: anything but this file at the target, or anything but the old plain file
// at the work name, is put back where it stood and named.
bool SaveFile::takeIn(QString *error)
{
    FolderHandle now;
    if (!openFolder(now, error)) return false;
    if (!now.sameFolder(m_folder)) {
        *error = QStringLiteral("A(z) %1 mappa helyére a mentés közben másik mappa került.").arg(shownSavePath(m_folder.path()));
        return false;
    }
    if (m_work.isEmpty() && !g_saveCommitHook && m_folder.kindOf(m_target) == EntryKind::Missing) {
        // A new file: the nameless work file is linked in under the target's name at once, so
        // no moment leaves a work name behind. Something appearing there meanwhile refuses it.
        bool unsupported = false;
        if (m_folder.linkOpenFile(m_fd, m_target, error, &unsupported)) return true;
        if (!unsupported) return false;
    }
    if (m_work.isEmpty()) {
        // The nameless work file takes a work name of its own beside the target first (to be
        // exchanged with the file it replaces); from here on it is handled as a named one.
        const QString name = freshWorkName(m_folder);
        bool unsupported = false;
        if (!m_folder.linkOpenFile(m_fd, name, error, &unsupported)) {
            if (unsupported)
                *error = QStringLiteral("A(z) %1 nem nevezhető el: %2").arg(shownSavePath(m_folder.filePath(name)), systemErrorText(errno));
            return false;
        }
        m_work = name;
    }
    const QString workPath = m_folder.filePath(m_work), targetPath = m_folder.filePath(m_target);
    const auto workProblem = [&] { return m_folder.takenWorkText(m_work); };
    if (!m_folder.stillNamed(m_work, m_fd)) {
        *error = workProblem();
        return false;
    }
    const EntryKind there = m_folder.kindOf(m_target);
    if (there != EntryKind::Missing && there != EntryKind::File) {
        *error = notAFileText(targetPath, there);
        return false;
    }
    if (g_saveCommitHook) g_saveCommitHook(m_name, m_work);
    const int dir = m_folder.fd();
    if (there == EntryKind::Missing) {
        bool unsupported = false;
        if (m_folder.linkOpenFile(m_fd, m_target, error, &unsupported, m_work)) {
            if (m_folder.stillNamed(m_work, m_fd)) m_folder.remove(m_work, nullptr);
            m_work.clear();
            return true;
        }
        if (!unsupported) return false;
        // No link by descriptor here (or the work name is gone): the work name is renamed to a
        // target that must still be free, and looked at after.
        if (renameIn(dir, m_work, m_target, RENAME_NOREPLACE) != 0
            && !(errno == EINVAL && m_folder.kindOf(m_target) == EntryKind::Missing && m_folder.rename(m_work, m_target, nullptr))) {
            const EntryKind found = m_folder.kindOf(m_target);
            *error = found == EntryKind::Missing ? workProblem() : occupiedText(targetPath, found);
            return false;
        }
        if (m_folder.stillNamed(m_target, m_fd)) {
            m_work.clear();
            return true;
        }
        renameIn(dir, m_target, m_work, RENAME_NOREPLACE);
        *error = workProblem();
        return false;
    }
    if (renameIn(dir, m_work, m_target, RENAME_EXCHANGE) != 0) {
        if (errno == ENOENT) {
            const EntryKind found = m_folder.kindOf(m_target);
            *error = found == EntryKind::Missing ? QStringLiteral("A(z) %1 a mentés közben eltűnt.").arg(shownSavePath(targetPath))
                                                 : workProblem();
            return false;
        }
        if (errno != EINVAL && errno != ENOSYS) {
            *error = QStringLiteral("A(z) %1 nem nevezhető át: %2").arg(shownSavePath(workPath), systemErrorText(errno));
            return false;
        }
        // A file system that exchanges nothing: the work name, just seen, replaces the file.
        if (!m_folder.rename(m_work, m_target, error)) return false;
        if (!m_folder.stillNamed(m_target, m_fd)) {
            *error = m_folder.takenWorkText(m_work, m_target);
            return false;
        }
        m_work.clear();
        return true;
    }
    const bool oursAtTarget = m_folder.stillNamed(m_target, m_fd);
    const EntryKind old = m_folder.kindOf(m_work);
    if (oursAtTarget && (old == EntryKind::File || old == EntryKind::Missing)) {
        // The file replaced now stands at the work name.
        m_folder.remove(m_work, nullptr);
        m_work.clear();
        return true;
    }
    // Something was swapped in meanwhile: each is put back where it stood, and named.
    renameIn(dir, m_work, m_target, RENAME_EXCHANGE);
    *error = oursAtTarget ? notAFileText(targetPath, old) : workProblem();
    return false;
}

} // namespace mv
