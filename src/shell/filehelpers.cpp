#include "shell/filehelpers.h"
#include "platform/savefile.h"
#include "platform/userfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

bool CopyFileTo(const QString &source, const QString &dest, bool overwrite)
{
    if (!overwrite && QFileInfo::exists(dest)) return true;
    // The source may lie in a folder others write to: a pipe or device there is not copied.
    QFile in;
    if (!mv::openUserFile(in, source).ok) return false;
    mv::SaveFile out(dest);
    if (!out.open(QIODevice::WriteOnly)) return false;
    QByteArray buffer;
    while (!in.atEnd()) {
        buffer = in.read(1 << 20);
        if (buffer.isEmpty() && in.error() != QFileDevice::NoError) {
            out.cancelWriting();
            return false;
        }
        if (out.write(buffer) != buffer.size()) {
            out.cancelWriting();
            return false;
        }
    }
    // The copy gets the source's permission bits, given before it takes the name.
    struct stat st;
    if (::fstat(in.handle(), &st) == 0) out.setMode(st.st_mode & 0777);
    return out.commit();
}

QString InUseLockPath(const QString &fileName)
{
    return fileName + QStringLiteral(".lock");
}

bool IsFileInUse(const QString &fileName)
{
    QFileInfo fi(fileName);
    if (!fi.exists()) return false;
    // A running native program refuses to be opened for writing (ETXTBSY); O_TRUNC is not
    // given, so the test never changes the file.
    const QByteArray native = QFile::encodeName(fi.absoluteFilePath());
    // O_NONBLOCK: a pipe in the file's place does not hold the test.
    int fd = ::open(native.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return true;
    ::close(fd);

    // Only a dead owner frees the lock, however long it has run. Anything but a small plain
    // file in the lock's place cannot tell: the file counts as in use (refused at once, never
    // waited on nor read).
    return mv::UserLock::probe(InUseLockPath(fi.absoluteFilePath())) != mv::UserLock::Error::None;
}

ProgramInUseLock::ProgramInUseLock(const QString &programFile)
    : m_lock(InUseLockPath(QFileInfo(programFile).absoluteFilePath()))
{
    m_locked = m_lock.tryLock(0);
}

QString CreateRandomSubfolder(const QString &parent)
{
    QString base = parent.trimmed();
    if (base.isEmpty()) return QString();
    if (!QDir().mkpath(base)) return QString();
    // Created with owner-only access under a name that cannot be guessed beforehand.
    QTemporaryDir dir(QDir(base).absoluteFilePath(QStringLiteral("XXXXXXXX")));
    if (!dir.isValid()) return QString();
    dir.setAutoRemove(false);
    return dir.path() + u'/';
}

QString CreateTempSubfolder()
{
    return CreateRandomSubfolder(QDir::tempPath());
}

QString CreatePrivateTempFolder()
{
    return CreateRandomSubfolder(QDir::tempPath() + QStringLiteral("/Mirovan"));
}

namespace {

// Plain files of `dir` (not hidden) and symbolic links of any kind (also dangling ones, which
// only the System filter lists) are deleted; devices, pipes and sockets stay.
void deletePlainFiles(const QDir &dir)
{
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo &e : entries)
        if (e.isSymLink() || e.isFile()) QFile::remove(e.absoluteFilePath());
    // Links to folders are listed with the folders; remove the link, not what it points to.
    const QFileInfoList dirs = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo &d : dirs)
        if (d.isSymLink()) QFile::remove(d.absoluteFilePath());
}

} // namespace

bool DeleteDirectory(const QString &path, bool recursive, bool keepFolder)
{
    const QString p = path.trimmed();
    if (p.isEmpty()) return false;
    QDir dir(p);
    if (dir.isRoot() || !dir.exists()) return false;
    deletePlainFiles(dir);
    if (recursive) {
        const QFileInfoList subs = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
        for (const QFileInfo &s : subs) {
            QDir sub(s.absoluteFilePath());
            deletePlainFiles(sub);
            dir.rmdir(s.fileName());
        }
    }
    if (keepFolder) return true;
    return QDir().rmdir(dir.absolutePath());
}

QString GetWindowsUserName()
{
    QString name;
    if (const passwd *pw = ::getpwuid(::geteuid()); pw && pw->pw_name) name = QString::fromLocal8Bit(pw->pw_name);
    if (name.isEmpty()) name = qEnvironmentVariable("USER");
    return name.left(100);
}

QString FileSha256(const QString &fileName)
{
    QFile f;
    if (!mv::openUserFile(f, fileName).ok) return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f)) return QString();
    return QString::fromLatin1(hash.result().toHex());
}
