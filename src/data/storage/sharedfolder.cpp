#include "data/storage/sharedfolder.h"
#include "platform/userfile.h"

#include "shell/appcontext.h"
#include "shell/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/vfs.h>

namespace mvdata {

namespace {

// Filesystems whose files other hosts open too, by their statfs type. FUSE counts as one
// whole: sshfs and the other FUSE shares cannot be told from it, and the rollback journal is
// safe on a local FUSE filesystem as well.
struct NetworkFilesystem {
    quint64 magic;
    const char *name;
};
constexpr NetworkFilesystem kNetworkFilesystems[] = {
    {0x6969, "NFS"},
    {0x517B, "SMB"},
    {0xFF534D42, "CIFS"},
    {0xFE534D42, "SMB2"},
    {0x01021997, "9P"},
    {0x5346414F, "AFS"},
    {0x6B414653, "AFS"},
    {0x00C36400, "Ceph"},
    {0x65735546, "FUSE"},
    {0x73757245, "Coda"},
    {0x564C, "NCP"},
    {0x0BD00BD0, "Lustre"},
    {0x01161970, "GFS2"},
    {0x7461636F, "OCFS2"},
    {0x786F4256, "vboxsf"},
};

FolderMountSeam &mountSeam()
{
    static FolderMountSeam seam;
    return seam;
}

// The nearest existing folder at or above `folder`, absolute and with links resolved.
QString existingFolder(const QString &folder)
{
    QFileInfo info(folder);
    QString path = info.absoluteFilePath();
    while (!path.isEmpty() && !QFileInfo(path).isDir()) {
        const QString up = QFileInfo(path).absolutePath();
        if (up == path) break;
        path = up;
    }
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

// "\040" and the other octal escapes of the mount table.
QString unescapeMountField(const QString &field)
{
    QByteArray out;
    const QByteArray in = field.toUtf8();
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '\\' && i + 3 < in.size()) {
            bool ok = false;
            const int c = in.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(c));
                i += 3;
                continue;
            }
        }
        out.append(in[i]);
    }
    return QString::fromUtf8(out);
}

// The type name and options of the mount that holds `path`, from the process's mount table:
// the entry with the longest mount point above it (the last one mounted wins a tie).
void readMountTable(const QString &path, FolderMount &mount)
{
    QByteArray table;
    mv::UserFileOptions whole;
    whole.kind = mv::UserFileKind::Text;
    if (!mv::readUserFile(QStringLiteral("/proc/self/mountinfo"), &table, whole).ok) return;
    qsizetype best = -1;
    for (const QByteArray &raw : table.split('\n')) {
        // id parent major:minor root mountpoint options [optional...] - fstype source superoptions
        const QString line = QString::fromUtf8(raw);
        const qsizetype dash = line.indexOf(QStringLiteral(" - "));
        if (dash < 0) continue;
        const QStringList head = line.left(dash).split(u' ', Qt::SkipEmptyParts);
        const QStringList tail = line.mid(dash + 3).split(u' ', Qt::SkipEmptyParts);
        if (head.size() < 6 || tail.size() < 3) continue;
        const QString point = unescapeMountField(head[4]);
        const bool above = point == u"/" || path == point || path.startsWith(point + u'/');
        if (!above || point.size() < best) continue;
        best = point.size();
        mount.fsName = tail[0];
        mount.options = head[5] + u',' + tail[2];
    }
}

} // namespace

QString networkFilesystemName(quint64 statfsType)
{
    for (const NetworkFilesystem &fs : kNetworkFilesystems)
        if (fs.magic == (statfsType & 0xFFFFFFFFu)) return QString::fromLatin1(fs.name);
    return QString();
}

void setFolderMountSeam(FolderMountSeam seam) { mountSeam() = std::move(seam); }

FolderMount folderMount(const QString &folder)
{
    const QString path = existingFolder(folder);
    if (mountSeam())
        if (std::optional<FolderMount> fed = mountSeam()(path)) return *fed;
    FolderMount mount;
    struct statfs st = {};
    if (::statfs(QFile::encodeName(path).constData(), &st) == 0) mount.type = quint64(st.f_type);
    readMountTable(path, mount);
    return mount;
}

QString localOnlyLocksReason(const FolderMount &mount)
{
    const QStringList options = mount.options.split(u',', Qt::SkipEmptyParts);
    const QString fs = mount.fsName;
    if (fs.startsWith(u"nfs")) {
        if (options.contains(QStringLiteral("nolock")))
            return QStringLiteral("%1 nolock: a zárolások nem jutnak el a kiszolgálóhoz").arg(fs);
        for (const QString &o : options)
            if (o == u"local_lock=all" || o == u"local_lock=posix")
                return QStringLiteral("%1 %2: a zárolások nem jutnak el a kiszolgálóhoz").arg(fs, o);
        return QString();
    }
    if (fs == u"cifs" || fs == u"smb3" || fs == u"smbfs") {
        if (options.contains(QStringLiteral("nobrl")))
            return QStringLiteral("%1 nobrl: a bájtzárolások nem jutnak el a kiszolgálóhoz").arg(fs);
        return QString();
    }
    // A FUSE share keeps the locks on this host unless its filesystem hands them on; those
    // that do are named here.
    if (fs.startsWith(u"fuse.") || fs == u"fuse" || (mount.type & 0xFFFFFFFFu) == 0x65735546) {
        static const QStringList passing{QStringLiteral("fuse.glusterfs"), QStringLiteral("fuse.ceph-fuse"),
                                         QStringLiteral("fuse.ceph")};
        if (passing.contains(fs)) return QString();
        return QStringLiteral("%1: a FUSE megosztás nem adja tovább a zárolásokat")
            .arg(fs.isEmpty() ? QStringLiteral("fuse") : fs);
    }
    if (fs == u"vboxsf") return QStringLiteral("vboxsf: a megosztott mappa nem adja tovább a zárolásokat");
    return QString();
}

bool rollbackJournalForced()
{
    return SetupData().HalozatiAdatok || qEnvironmentVariableIntValue("MIROVAN_ROLLBACK_JOURNAL") == 1;
}

JournalKind journalFor(const QString &folder, QString *why)
{
    if (rollbackJournalForced()) {
        if (why) *why = QStringLiteral("machine setting");
        return JournalKind::Rollback;
    }
    const QString name = networkFilesystemName(folderMount(folder).type);
    if (name.isEmpty()) return JournalKind::Wal;
    if (why) *why = name;
    return JournalKind::Rollback;
}

const char *journalModeName(JournalKind kind) { return kind == JournalKind::Wal ? "wal" : "delete"; }

std::optional<JournalKind> storedJournal(const QString &databasePath)
{
    QFile f;
    if (!mv::openUserFile(f, databasePath).ok) return std::nullopt;
    const QByteArray head = f.read(20);
    if (head.size() < 20 || !head.startsWith("SQLite format 3")) return std::nullopt;
    return head[18] == 2 && head[19] == 2 ? JournalKind::Wal : JournalKind::Rollback;
}

} // namespace mvdata
