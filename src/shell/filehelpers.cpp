#include "shell/filehelpers.h"
#include "platform/folderhandle.h"
#include "platform/userfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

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
    QSaveFile out(dest);
    if (!mv::openSaveFile(out)) return false;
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
    if (!mv::commitSaveFile(out)) return false;
    // The copy gets the source's permissions, given through the handle of its folder (a link
    // put in its place since is not followed).
    struct stat st;
    if (::fstat(in.handle(), &st) == 0) mv::setPathMode(dest, st.st_mode & 07777, nullptr);
    return true;
}

QString InUseLockPath(const QString &fileName)
{
    return fileName + QStringLiteral(".lock");
}

bool IsFileInUse(const QString &fileName)
{
    QFileInfo fi(fileName);
    if (!fi.exists()) return false;
    // A running native program refuses to be opened for writing (ETXTBSY); the test never
    // changes the file, nor waits on a pipe in its place.
    mv::FolderHandle folder;
    if (!folder.open(fi.absolutePath(), false, nullptr) || folder.writeRefused(fi.fileName())) return true;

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
    // Created with owner-only access under a name that cannot be guessed beforehand, made new
    // in the parent's handle (nothing already standing there is taken for it).
    mv::FolderHandle folder;
    if (!folder.open(base, true, nullptr)) return QString();
    for (int attempt = 0; attempt < 16; ++attempt) {
        QString name;
        static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        for (int i = 0; i < 8; ++i) name += QLatin1Char(letters[QRandomGenerator::system()->bounded(62)]);
        if (folder.makeFolder(name, 0700, nullptr)) return folder.filePath(name) + u'/';
        if (folder.kindOf(name) == mv::EntryKind::Missing) return QString();
    }
    return QString();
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

// Plain files of the folder (not hidden) and symbolic links of any kind (also dangling ones,
// which only the System filter lists) are deleted, each through the folder's handle; devices,
// pipes and sockets stay.
void deletePlainFiles(const QDir &dir, const mv::FolderHandle &folder)
{
    const QStringList entries = dir.entryList(QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString &name : entries) {
        const mv::EntryKind kind = folder.kindOf(name);
        // A link to a folder is removed as a link, never what it points to.
        if (kind == mv::EntryKind::File || kind == mv::EntryKind::Link) folder.remove(name, nullptr);
    }
}

} // namespace

bool DeleteDirectory(const QString &path, bool recursive, bool keepFolder)
{
    const QString p = path.trimmed();
    if (p.isEmpty()) return false;
    QDir dir(p);
    if (dir.isRoot() || !dir.exists()) return false;
    mv::FolderHandle folder;
    if (!folder.open(dir.absolutePath(), false, nullptr)) return false;
    deletePlainFiles(dir, folder);
    if (recursive) {
        const QStringList subs = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
        for (const QString &s : subs) {
            mv::FolderHandle sub;
            if (!sub.openIn(folder, s, false, nullptr)) continue;
            deletePlainFiles(QDir(dir.filePath(s)), sub);
            folder.removeFolder(s, nullptr);
        }
    }
    if (keepFolder) return true;
    return mv::removeEmptyFolder(dir.absolutePath(), nullptr);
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
