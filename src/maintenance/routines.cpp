/*
 * Builds and checks the names and folders used in saving and restoring, and does the small disk
 * and process jobs around them. Entry names in an archive use backslashes; NormalizedEntryName
 * turns them into slashes and ArchiveEntryTarget decides where such an entry may land.
 * CreateTempWorkFolder and RemoveStaleTempWorkFolders form a pair: the first makes a folder whose
 * name pattern the second recognises, and the file named by TempWorkFolderLock tells whether its
 * owner is still running. The functions share no state between calls, and failure comes back as an
 * empty string, false or -1.
 */
#include "maintenance/routines.h"

#include "platform/fileversion.h"
#include "platform/folderhandle.h"
#include "platform/userfile.h"
#include "shell/appcontext.h"
#include "shell/programfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

struct AccentPair {
    char16_t accented;
    char16_t plain;
};
// Short enough for a linear search. Several letters share one plain form (ó, ö and ő all give o),
// so folding cannot be undone.
constexpr AccentPair Accents[] = {
    {u'Á', u'A'}, {u'É', u'E'}, {u'Í', u'I'}, {u'Ó', u'O'}, {u'Ő', u'O'}, {u'Ö', u'O'},
    {u'Ú', u'U'}, {u'Ű', u'U'}, {u'Ü', u'U'}, {u'á', u'a'}, {u'é', u'e'}, {u'í', u'i'},
    {u'ó', u'o'}, {u'ő', u'o'}, {u'ö', u'o'}, {u'ú', u'u'}, {u'ű', u'u'}, {u'ü', u'u'},
};

const AccentPair *findAccent(QChar ch)
{
    for (const AccentPair &p : Accents)
        if (ch.unicode() == p.accented) return &p;
    return nullptr;
}

// Plain ASCII ranges on purpose: QChar's own letter test would also accept accented and foreign
// letters.
bool isPlainNameChar(QChar ch)
{
    const char16_t c = ch.unicode();
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

} // namespace

// An empty folder stays empty; adding the slash would turn it into the root.
QString WithSlash(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(u'/')) return folder;
    return folder + u'/';
}

QString TypedFolder(const QString &text)
{
    QString f = QDir::fromNativeSeparators(text.trimmed());
    // Empty input stays empty, so it remains distinct from "/", which the loop below strips to
    // nothing and the return restores. " /a/b// " gives "/a/b/".
    if (f.isEmpty()) return f;
    while (f.endsWith(u'/')) f.chop(1);
    return f + u'/';   // the root stays "/"
}

QString RestoreHint()
{
    return QStringLiteral("\n\rLépjen ki a programból, majd újraindítás után kísérelje meg ismét a műveletet.");
}

QChar FoldHungarianAccent(QChar ch)
{
    const AccentPair *p = findAccent(ch);
    return p ? QChar(p->plain) : ch;
}

bool IsHungarianAccent(QChar ch) { return findAccent(ch) != nullptr; }

// Except in SafeNameAsIs, which only trims, characters other than ASCII letters, digits, "_" and
// Hungarian accents are dropped. "Kő és Fa 1." gives "KőésFa1" with SafeNameKeepAccents, "KoesFa1"
// with SafeNameFoldAccents, and "KsFa1" with another mode. The result can be empty.
QString MakeSafeFileName(const QString &text, bool addDate, bool addTime, int mode, const QDateTime &now)
{
    QString result;
    if (mode == SafeNameAsIs) {
        result = text.trimmed();
    } else {
        QString source = text;
        source.remove(u' ');
        source = source.trimmed();
        for (QChar ch : std::as_const(source)) {
            if (isPlainNameChar(ch)) {
                result += ch;
            } else if (IsHungarianAccent(ch)) {
                if (mode == SafeNameKeepAccents) result += ch;
                else if (mode == SafeNameFoldAccents) result += FoldHungarianAccent(ch);
            }
        }
    }
    // Taken once, so date and time cannot fall on different sides of midnight. 5 March 2024, 9:07
    // adds "_20240305_0907"; two calls within one minute give the same name.
    const QDateTime stamp = now.isValid() ? now : QDateTime::currentDateTime();
    if (addDate) result += u'_' + stamp.date().toString(QStringLiteral("yyyyMMdd"));
    if (addTime) result += u'_' + stamp.time().toString(QStringLiteral("HHmm"));
    return result;
}

QString CreateTempWorkFolder(const QString &name)
{
    // The six-character ending must stay in step with the "\w{6}" pattern in
    // RemoveStaleTempWorkFolders, or left-over folders are no longer found. Mode 0700 keeps other
    // users out.
    const QString made = mv::makeNewFolder(QDir::tempPath() + u'/' + name + QStringLiteral("-XXXXXX"), 0700, nullptr);
    return made.isEmpty() ? QString() : WithSlash(made);
}

QString TempWorkFolderLock(const QString &folder) { return QDir(folder).filePath(QStringLiteral(".inuse")); }

void RemoveStaleTempWorkFolders(const QString &name)
{
    // The name is escaped so a dot in it matches only a dot, and both ends are anchored so longer
    // names are not taken for ours.
    const QRegularExpression pattern(u'^' + QRegularExpression::escape(name) + QStringLiteral("-\\w{6}$"));
    const QFileInfoList folders =
        QDir(QDir::tempPath()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden);
    // A folder exists for a moment before its lock file does, so one without a lock counts as
    // abandoned only after ten minutes without change.
    const QDateTime tenMinutesAgo = QDateTime::currentDateTime().addSecs(-600);
    for (const QFileInfo &f : folders) {
        if (!pattern.match(f.fileName()).hasMatch()) continue;
        // Only this user's own folders are touched: another local user's folder (even one left
        // open to everybody) is neither entered nor removed, and nothing in it is read.
        struct stat st;
        if (::lstat(QFile::encodeName(f.absoluteFilePath()).constData(), &st) != 0 || !S_ISDIR(st.st_mode)
            || st.st_uid != ::geteuid())
            continue;
        const QString lockPath = TempWorkFolderLock(f.absoluteFilePath());
        const mv::EntryKind lockKind = mv::entryKind(lockPath);
        if (lockKind == mv::EntryKind::Missing) {
            if (f.lastModified() < tenMinutesAgo) mv::removeFolderTree(f.absoluteFilePath(), nullptr);
            continue;
        }
        // A lock that is anything but a plain file is not one a run of ours made: the folder
        // stays (its staleness cannot be told, and a pipe would never answer the check).
        // Only a dead owner frees it.
        if (mv::UserLock::probe(lockPath) != mv::UserLock::Error::None) continue;
        mv::removeFolderTree(f.absoluteFilePath(), nullptr);
    }
}

// Hidden files and subfolders are not deleted, and the last step removes only an empty folder, so
// false can also come back after files are already gone. An empty path and the root are refused
// before anything is touched.
bool RemoveFolderFiles(const QString &folder)
{
    const QString path = QDir::cleanPath(folder.trimmed());
    if (path.isEmpty() || QDir(path).isRoot()) return false;
    QDir dir(path);
    if (!dir.exists()) return false;
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &f : files)
        if (!f.isHidden()) mv::removePath(f.absoluteFilePath(), nullptr);
    return mv::removeEmptyFolder(path, nullptr);
}

mode_t ModeBitsOf(const QString &path)
{
    struct stat st;
    // Masking with 0777 strips the file type and the set-id bits: 0100640 gives 0640. A path that
    // cannot be examined gets the mode of a new file.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? mode_t(st.st_mode & 0777) : mv::newFileMode();
}

QString ReadVersionInfoValue(const QString &fileName, const QString &key)
{
    return GetFileVersionValue(fileName, key);
}

qint64 RunProgramFile(const QString &fileName, const QString &parameters)
{
    const QFileInfo info(fileName);
    if (!info.exists() || !info.isFile()) return -1;
    qint64 pid = -1;
    // Split at blanks, with runs of blanks counting as one; quotes do not group words, so one
    // argument cannot contain a blank.
    const QStringList args = parameters.split(u' ', Qt::SkipEmptyParts);
    if (!QProcess::startDetached(info.absoluteFilePath(), args, info.absolutePath(), &pid)) return -1;
    return pid;
}

QString GetComputerNameText() { return QSysInfo::machineHostName(); }

QString GetWindowsFolder() { return WithSlash(MachineConfigFolder()); }

QString MachineSettingsEntryName() { return QStringLiteral("{win}\\") + progfiles::MachineSettingsFile; }

QString NormalizedEntryName(const QString &name)
{
    QString n = name;
    n.replace(u'\\', u'/');
    return n;
}

// Works on the text of the name alone. `target` is set only on success and `error` only on
// refusal; either may be null. With root "/srv/app/", "Listak\a.txt" gives
// "/srv/app/Listak/a.txt".
bool ArchiveEntryTarget(const QString &name, const QString &root, const QString &machineFolder,
                        QString *target, QString *error)
{
    auto refuse = [&](const QString &why) {
        if (error) *error = QStringLiteral("%1 (%2)").arg(why, name);
        return false;
    };
    // Slashes are unified before the checks, so "..\x" is split and refused just like "../x".
    const QString n = NormalizedEntryName(name.trimmed());
    if (n.isEmpty()) return refuse(QStringLiteral("Üres név"));
    for (QChar ch : n)
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7f) return refuse(QStringLiteral("Vezérlőkarakter a névben"));
    // Looks for the marker anywhere in the name, so "Listak\{win}\x" is refused instead of
    // creating a folder called "{win}".
    if (n.contains(QStringLiteral("{win}"), Qt::CaseInsensitive)) {
        // Only the machine settings file may go to the machine's own folder.
        if (n.compare(NormalizedEntryName(MachineSettingsEntryName()), Qt::CaseInsensitive) != 0 || machineFolder.isEmpty())
            return refuse(QStringLiteral("Nem engedélyezett gépi fájl"));
        if (target) *target = WithSlash(machineFolder) + progfiles::MachineSettingsFile;
        return true;
    }
    if (n.startsWith(u'/')) return refuse(QStringLiteral("Abszolút útvonal"));
    if (n.size() >= 2 && n[1] == u':') return refuse(QStringLiteral("Meghajtóbetűs útvonal"));
    const QStringList parts = n.split(u'/');
    for (const QString &p : parts) {
        if (p == QStringLiteral("..")) return refuse(QStringLiteral("Szülőkönyvtárra mutató név"));
        // An empty part comes from a doubled or trailing slash, so a name that denotes a folder,
        // such as "Listak\", is refused too.
        if (p.isEmpty() || p == QStringLiteral(".")) return refuse(QStringLiteral("Hibás névrész"));
    }
    const QString base = QDir::cleanPath(root);
    const QString full = QDir::cleanPath(base + u'/' + n);
    // The slash after the base matters: without it "/srv/app2/x" would pass as lying inside
    // "/srv/app". An empty root is refused here as well.
    if (base.isEmpty() || !full.startsWith(base + u'/')) return refuse(QStringLiteral("A célkönyvtáron kívüli név"));
    if (target) *target = full;
    return true;
}
