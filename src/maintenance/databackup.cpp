#include "maintenance/databackup.h"

#include "platform/folderhandle.h"
#include "platform/userfile.h"
#include "data/cegadatok.h"
#include "data/dgear.h"
#include "data/schema.h"
#include "data/storage/database.h"
#include "data/storage/leases.h"
#include "maintenance/routines.h"
#include "platform/codepage.h"
#include "platform/inifile.h"
#include "shell/conversions.h"
#include "shell/filehelpers.h"
#include "shell/filejournal.h"
#include "shell/messages.h"
#include "shell/programfiles.h"
#include "shell/progress.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <functional>
#include <tuple>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {


const QString CompanyListFile = QStringLiteral("CegekListaja.ini");
const QString CashDeskSettingsFile = QStringLiteral("Cegek.cfg");
constexpr int MaxCompanyNumber = 999;
constexpr int ScanGap = 10;

// A work folder of a restore beside the company folder, made for this user alone through the
// data root's folder handles and removed with everything in it (no link inside followed)
// unless it is kept.
class TRestoreWorkFolder {
public:
    explicit TRestoreWorkFolder(const QString &pattern) : m_path(mv::makeNewFolder(pattern, 0700, &m_error)) {}
    ~TRestoreWorkFolder()
    {
        if (m_autoRemove && !m_path.isEmpty()) mv::removeFolderTree(m_path, nullptr);
    }
    TRestoreWorkFolder(const TRestoreWorkFolder &) = delete;
    TRestoreWorkFolder &operator=(const TRestoreWorkFolder &) = delete;
    bool isValid() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }
    QString errorString() const { return m_error; }
    void setAutoRemove(bool on) { m_autoRemove = on; }

private:
    QString m_error;
    QString m_path;
    bool m_autoRemove = true;
};

// The two files of an archive whose data file is `fileName`.
QString indexNameOf(const QString &fileName)
{
    TMediaStream ms;
    ms.setFileName(fileName);
    return ms.IndexFileName();
}

// Calls `visit` with every plain file below the folder held as `folder`: the handle of the
// folder it stands in, its name there and its path below `folder` (with "/", after `prefix`).
// The listing and every step down go by the folder handles, so a folder swapped for a link
// meanwhile is refused when it is entered, never followed. A link met in the listing is passed
// over (neither followed nor visited), as is anything but a plain file or a folder. False when
// a folder cannot be read or entered (`error` names it) or a visit says so (its own `error`).
using FileBelowVisit = std::function<bool(const mv::FolderHandle &folder, const QString &name, const QString &relative,
                                          QString *error)>;
bool visitFilesBelow(const mv::FolderHandle &folder, const QString &prefix, const FileBelowVisit &visit, QString *error)
{
    QStringList names;
    if (!folder.entryNames(&names, error)) return false;
    QStringList folders;
    for (const QString &name : names) {
        struct stat st;
        if (!folder.statOf(name, &st)) continue;   // gone since the listing
        if (S_ISDIR(st.st_mode)) folders << name;
        else if (S_ISREG(st.st_mode) && !visit(folder, name, prefix + name, error)) return false;
    }
    for (const QString &name : folders) {
        mv::FolderHandle below;
        if (!below.openIn(folder, name, false, error)) {
            if (folder.kindOf(name) == mv::EntryKind::Missing) continue;   // gone since the listing
            return false;
        }
        if (!visitFilesBelow(below, prefix + name + u'/', visit, error)) return false;
    }
    return true;
}

// An archive failure becomes the operation's message.
struct ArchiveCheck {
    TMediaStream &ms;
    QString *error;
    bool operator()() const
    {
        if (ms.ErrorCode() == 0) return true;
        *error = MediaErrorMessage(ms.ErrorCode());
        if (!ms.ErrorDetail().isEmpty()) *error += QStringLiteral(" (%1)").arg(ms.ErrorDetail());
        return false;
    }
};

// A company as extracted from a backup into `folder`, checked as the program's opening would
// check it: its company data file a master record (its name there) whose tax number is the
// one the backup lists for it (when `taxListed`), its database passing the integrity check and one the
// program opens for work (its tables and columns, a structure and data version it can open or
// upgrade). The reason of a refusal names the file.
bool verifyRestoredCompany(const QString &folder, const TCegInfo &company, bool taxListed, QString *error)
{
    const QString dataFile = progfiles::CompanyDataFile;
    if (!QFileInfo::exists(folder + dataFile)) {
        *error = QStringLiteral("a mentés nem tartalmazza a cég adatait (%1)").arg(dataFile);
        return false;
    }
    TCegAdatRecord record;
    if (!CheckCompanyDataFile(folder, error, &record)) return false;
    if (taxListed && record.AdoSzam.trimmed() != company.AdoSzam.trimmed()) {
        *error = QStringLiteral("a cég adataiban (%1) a [Szamok] AdoSzam értéke (%2) nem a mentésben nyilvántartott adószám (%3)")
                     .arg(dataFile, record.AdoSzam.trimmed(), company.AdoSzam.trimmed());
        return false;
    }
    const QString dbFile = dbfiles::CompanyDatabase;
    if (!QFileInfo(folder + dbFile).isFile()) {
        *error = QStringLiteral("a mentés nem tartalmazza a cég adatbázisát (%1)").arg(dbFile);
        return false;
    }
    // Nothing is made: a file that is no database must not be turned into an empty one.
    if (!IsSqliteDatabaseFile(folder + dbFile)) {
        *error = QStringLiteral("a cég adatbázisa (%1) nem adatbázis").arg(dbFile);
        return false;
    }
    {
        mvdata::CompanyDatabase db;
        if (!db.openOrCreate(folder + dbFile)) {
            *error = QStringLiteral("a cég adatbázisa (%1) nem nyitható meg: %2").arg(dbFile, db.lastError().text);
            return false;
        }
        bool ok = false;
        const QString integrity = db.scalar(QStringLiteral("PRAGMA integrity_check"), {}, &ok).toString();
        if (!ok || integrity != QStringLiteral("ok")) {
            *error = QStringLiteral("a cég adatbázisa (%1) sérült: %2").arg(dbFile, ok ? integrity : db.lastError().text);
            db.close();
            return false;
        }
        db.close();
    }
    return CheckCompanyDatabaseOpens(folder + dbFile, record.AdatVerzio, error);
}

// The latest year of a company's books (the last year its journals are kept for); 0 when it
// keeps none yet, -1 when it cannot be read.
int latestBooksYear(const QString &folder)
{
    const QString path = WithSlash(folder) + dbfiles::CompanyDatabase;
    if (!QFileInfo(path).isFile()) return -1;
    mvdata::CompanyDatabase db;
    if (!db.openOrCreate(path)) return -1;
    bool ok = false;
    const int year = db.scalar(QStringLiteral("SELECT COALESCE(MAX(EV), 0) FROM Naplok"), {}, &ok).toInt();
    db.close();
    return ok ? year : -1;
}

// Whether the company restored into `restored` is the one the installed folder holds: the same
// name and the same latest year of books (the tax number is compared by the callers). One firm
// keeps a folder per year under one tax number, so the tax number alone does not tell which
// books a folder holds. A year that cannot be read counts as another.
bool sameCompany(const QString &installed, const QString &restored, QString *question)
{
    TCegAdatok was(installed), comes(restored);
    was.Load(true);
    comes.Load(true);
    const int wasYear = latestBooksYear(installed), comesYear = latestBooksYear(restored);
    if (was.Rec.Nev.trimmed() == comes.Rec.Nev.trimmed() && wasYear == comesYear && wasYear >= 0) return true;
    auto year = [](int y) { return y > 0 ? QString::number(y) : y == 0 ? QStringLiteral("nincs") : QStringLiteral("nem olvasható"); };
    *question = QStringLiteral("A(z) %1 könyvtárban másik cég van, mint amelyet visszatöltene:\r\n"
                               "  a telepített cég: %2 (adószám: %3, utolsó év: %4)\r\n"
                               "  a mentésben: %5 (adószám: %6, utolsó év: %7)\r\n"
                               "Felülírja a telepített céget a mentéssel?\r\n"
                               "(Nem: a telepített cég megmarad, a mentés új könyvtárba kerül.)")
                    .arg(QFileInfo(QDir::cleanPath(installed)).fileName(), was.Rec.Nev.trimmed(), was.Rec.AdoSzam.trimmed(),
                         year(wasYear), comes.Rec.Nev.trimmed(), comes.Rec.AdoSzam.trimmed(), year(comesYear));
    return false;
}

// A refusal of one company of a restore: which company (its number and name in the backup).
QString companyRefusal(const TCegInfo &company, const QString &why)
{
    return QStringLiteral("A(z) [%1] %2 cég: %3").arg(PadNumber(company.CegSorszam, 3, u'0'), company.Nev.trimmed(), why);
}

} // namespace

bool IsSessionFile(const QString &fileName)
{
    return fileName.endsWith(QStringLiteral(".lock"), Qt::CaseInsensitive)
           || fileName.endsWith(QStringLiteral("-wal"), Qt::CaseInsensitive)
           || fileName.endsWith(QStringLiteral("-shm"), Qt::CaseInsensitive)
           || fileName.endsWith(QStringLiteral("-journal"), Qt::CaseInsensitive);
}

QString ArchiveFileTag(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    return suffix.isEmpty() ? QString() : u'.' + suffix;
}

namespace {
// Whether the file open as `in` begins as an SQLite database does (read from where it stands).
bool beginsAsSqliteDatabase(QIODevice &in)
{
    return in.read(16) == QByteArray("SQLite format 3", 16);
}
} // namespace

bool IsSqliteDatabaseFile(const QString &path)
{
    QFile f;
    return mv::openUserFile(f, path).ok && beginsAsSqliteDatabase(f);
}

QString TProgramIdentity::machineFolder() const { return MachineFolder.isEmpty() ? GetWindowsFolder() : MachineFolder; }

QString CompanyFolderName(int number) { return QStringLiteral("Dat") + PadNumber(number, 3, u'0'); }

QString CompanyListText(const QString &folder, const QString &name, const QString &taxNumber)
{
    QString tax = taxNumber.trimmed();
    if (tax.isEmpty()) tax = QStringLiteral("00000000000");
    if (tax.size() > 8) tax.insert(8, u'-');
    if (tax.size() > 10) tax.insert(10, u'-');
    const QString shown = name.trimmed().isEmpty() ? QStringLiteral("!  Nincs név megadva  !") : name.trimmed();
    return u'[' + folder + QStringLiteral("] ") + shown + QStringLiteral("  (Adószám: ") + tax + u')';
}

QList<TInstalledCompany> ScanInstalledCompanies(const QString &dataRoot)
{
    QList<TInstalledCompany> out;
    const QString root = WithSlash(dataRoot);
    int last = 0;
    for (int i = 1; i <= MaxCompanyNumber && i - last <= ScanGap; ++i) {
        const QString folder = CompanyFolderName(i);
        if (!QFileInfo(root + folder).isDir()) continue;
        last = i;
        TCegAdatok data(root + folder);
        if (!data.Load(true)) continue;
        TInstalledCompany c;
        c.Number = i;
        c.Folder = folder;
        c.Name = data.Rec.Nev.trimmed();
        c.TaxNumber = data.Rec.AdoSzam.trimmed();
        c.ListText = CompanyListText(folder, c.Name, c.TaxNumber);
        out.append(c);
    }
    return out;
}

int FirstFreeCompanyNumber(const QString &dataRoot, const QSet<int> &taken)
{
    const QString root = WithSlash(dataRoot);
    for (int i = 1; i <= MaxCompanyNumber; ++i)
        if (!taken.contains(i) && !QFileInfo::exists(root + CompanyFolderName(i))) return i;
    return -1;
}

int ReadLastCompany(const TProgramIdentity &program)
{
    const IniFile machine(WithSlash(program.machineFolder()) + progfiles::MachineSettingsFile);
    const int last = machine.readInteger(QStringLiteral("Alap"), QStringLiteral("UtolsoCeg"), 0);
    if (last > 0) return last;
    const IniFile settings(WithSlash(program.DataRoot) + progfiles::SettingsFile);
    return qMax(0, settings.readInteger(QStringLiteral("Alap"), QStringLiteral("Utolso"), 0));
}

QString MediaErrorMessage(int code)
{
    QString prefix;
    switch (code) {
    case 0: return {};
    case mxs::ErrRead: prefix = QStringLiteral("Olvasási hiba: "); break;
    case mxs::ErrCopy: prefix = QStringLiteral("Másolási hiba: "); break;
    case mxs::ErrWrite: prefix = QStringLiteral("Írási hiba: "); break;
    case mxs::ErrOpen: prefix = QStringLiteral("Megnyitási hiba: "); break;
    case mxs::ErrClose: prefix = QStringLiteral("Lezárási hiba: "); break;
    case mxs::ErrSeek: prefix = QStringLiteral("Keresési hiba: "); break;
    case mxs::ErrPosition: prefix = QStringLiteral("Pozícionálási hiba: "); break;
    case mxs::ErrCompress: prefix = QStringLiteral("Tömörítési hiba: "); break;
    case mxs::ErrExpand: prefix = QStringLiteral("Kibontási hiba: "); break;
    case mxs::ErrTemp: prefix = QStringLiteral("Átmeneti állomány hiba: "); break;
    case mxs::ErrMagic: prefix = QStringLiteral("A fájl nem mentésfájl: "); break;
    default: prefix = QStringLiteral("Ismeretlen hiba: "); break;
    }
    return prefix + QString::number(code);
}

QString ReadValue(TMediaStream &ms, const QString &name, qint32 group, bool *found)
{
    if (found) *found = false;
    if (!ms.Active()) return {};
    QString value;
    ms.SeekEntry(0, 0);
    while (!ms.EndOfIndex()) {
        TStreamIndexEntry e;
        if (!ms.ReadEntry(false, e)) break;
        if (e.Kind == mxs::KindValue && e.Group == group && e.Name == name && e.Tag == ValueTag) {
            QByteArray data;
            if (ms.ReadEntryData(data, 0, -1)) {
                value = mv::decodeText(data, mv::TextCodec::Windows1250);
                if (found) *found = true;
            }
            break;
        }
        ms.SeekEntry(1, 1);
    }
    ms.SeekEntry(0, 0);
    return value;
}

bool AddValueEntry(TMediaStream &ms, const QString &text, const QString &name, const QString &tag, qint32 group)
{
    return ms.AddBuffer(mv::encodeText(text, mv::TextCodec::Windows1250), mxs::KindValue, name, group, tag);
}

bool AddFileEntry(TMediaStream &ms, const QString &fileName, const QString &entryName, const QString &tag,
                  qint32 group, QString *error)
{
    if (!IsSqliteDatabaseFile(fileName)) {
        if (ms.AddFile(fileName, mxs::KindZlib, entryName, group, tag)) return true;
        if (error) *error = MediaErrorMessage(ms.ErrorCode()) + QStringLiteral(" (%1)").arg(ms.ErrorDetail());
        return false;
    }
    // A database others may be writing: a consistent copy through SQLite's online backup.
    const QString temp = CreateTempSubfolder();
    if (temp.isEmpty()) {
        if (error) *error = QStringLiteral("Nem hozható létre átmeneti könyvtár");
        return false;
    }
    const QString copy = temp + QFileInfo(fileName).fileName();
    bool ok = false;
    {
        mvdata::CompanyDatabase db;
        ok = db.openOrCreate(fileName) && db.backupTo(copy);
        if (!ok && error) *error = QStringLiteral("%1: %2").arg(fileName, db.lastError().text);
        db.close();
    }
    if (ok) {
        ok = ms.AddFile(copy, mxs::KindZlib, entryName, group, tag);
        if (!ok && error) *error = MediaErrorMessage(ms.ErrorCode()) + QStringLiteral(" (%1)").arg(ms.ErrorDetail());
    }
    mv::removeFolderTree(temp, nullptr);
    return ok;
}

bool AddFolderEntries(TMediaStream &ms, const QString &folder, const QString &baseFolder, qint32 group, QString *error,
                      QStringList *added)
{
    // The folder is reached from the data root without following a link (a company folder that
    // is a link to another user's folder is refused by name, nothing of it taken in), and every
    // file below it is listed and read through the folder handles.
    mv::FolderHandle held;
    if (!held.open(folder, false, error)) return false;
    QString prefix = QDir::cleanPath(folder).mid(QDir::cleanPath(baseFolder).size());
    if (prefix.startsWith(u'/')) prefix.remove(0, 1);
    if (!prefix.isEmpty()) prefix += u'/';
    const auto add = [&](const mv::FolderHandle &below, const QString &name, const QString &relative, QString *why) {
        // Hidden files and folders, and the database's session files, stay out.
        if (relative.startsWith(u'.') || relative.contains(QStringLiteral("/.")) || IsSessionFile(name)) return true;
        const QString path = below.filePath(name);
        const QString entry = QString(relative).replace(u'/', u'\\');
        const int fd = below.openFile(name, why);
        if (fd < 0) return below.kindOf(name) == mv::EntryKind::Missing;   // gone since the listing
        QFile in;
        if (!in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            *why = QStringLiteral("A(z) %1 nem olvasható.").arg(QDir::toNativeSeparators(path));
            return false;
        }
        // A database goes in through SQLite's own copy (others may be writing it), whose files
        // are opened by the folder handles too.
        if (beginsAsSqliteDatabase(in)) {
            in.close();
            if (!AddFileEntry(ms, path, entry, ArchiveFileTag(name), group, why)) return false;
            if (added) added->append(entry);
            return true;
        }
        if (in.seek(0) && ms.AddStream(&in, mxs::KindZlib, entry, group, ArchiveFileTag(name))) {
            if (added) added->append(entry);
            return true;
        }
        *why = MediaErrorMessage(ms.ErrorCode()) + QStringLiteral(" (%1)").arg(ms.ErrorDetail());
        return false;
    };
    QString why;
    if (visitFilesBelow(held, prefix, add, &why)) return true;
    if (error) *error = why;
    return false;
}

TDataBackup::TDataBackup(const TProgramIdentity &program) : m_program(program)
{
    m_program.DataRoot = WithSlash(m_program.DataRoot);
}

bool TDataBackup::writeBackupArchive(TMediaStream &ms)
{
    const ArchiveCheck check{ms, &m_lastError};
    const int count = int(BackupList.size());
    const QStringList markers = {QStringLiteral("MentesInfo"), QStringLiteral("ProgramInfo"), QStringLiteral("DBMSInfo"),
                                 QStringLiteral("CegInfo"), QStringLiteral("Torzsadatok"), QStringLiteral("CegesAdatok_1")};
    for (int g = 0; g < markers.size(); ++g)
        if (!ms.AddBuffer({}, mxs::KindSection, markers[g], g + 1, QString()) && !check()) return false;
    if (!SingleCompany && count > 1)
        for (int n = 2; n <= count; ++n)
            if (!ms.AddBuffer({}, mxs::KindSection, QStringLiteral("CegesAdatok_") + QString::number(n), n + 5, QString())
                && !check())
                return false;

    if (!AddBackupInfoValues(ms, m_program, QStringLiteral("DATA"), QString::number(SingleCompany ? 1 : count)) && !check())
        return false;
    // The archive lists each company's files (below): a restore reads exactly those, and a
    // record whose group or name changed is told from the file it was.
    if (!AddValueEntry(ms, QStringLiteral("1"), FileListsValue, ValueTag, 1) && !check()) return false;

    // Group 4: the companies, then the program's settings files (the user store stays out).
    if (!AddValueEntry(ms, QString::number(count), QStringLiteral("CEGEKSZAMA"), ValueTag, 4) && !check()) return false;
    for (int n = 1; n <= count; ++n) {
        const TCegInfo &c = BackupList[n - 1];
        const QString idx = QString::number(n);
        if ((!AddValueEntry(ms, QString::number(c.CegSorszam), QStringLiteral("CEGSORSZAM") + idx, ValueTag, 4)
             || !AddValueEntry(ms, c.Nev, QStringLiteral("CEGNEV") + idx, ValueTag, 4)
             || !AddValueEntry(ms, c.AdoSzam, QStringLiteral("ADOSZAM") + idx, ValueTag, 4))
            && !check())
            return false;
    }
    const QString root = m_program.DataRoot;
    if (m_program.CashDeskModule && QFileInfo(root + CashDeskSettingsFile).isFile()
        && !AddFileEntry(ms, root + CashDeskSettingsFile, CashDeskSettingsFile, ArchiveFileTag(CashDeskSettingsFile), 4, &m_lastError))
        return false;
    {
        const QString temp = CreateTempWorkFolder(QStringLiteral("TolvarQuorvelTemp_Mentes"));
        if (temp.isEmpty()) {
            m_lastError = QStringLiteral("Nem hozható létre átmeneti könyvtár");
            return false;
        }
        IniFile list;
        list.setFileName(temp + CompanyListFile);
        QList<QPair<QString, QString>> texts = CompanyListTexts;
        if (texts.isEmpty())
            for (const TInstalledCompany &c : ScanInstalledCompanies(root)) texts.append({c.Folder, c.ListText});
        for (const auto &[folder, text] : texts) list.writeString(QStringLiteral("CEGEK"), folder, text);
        const bool ok = list.save() && AddFileEntry(ms, temp + CompanyListFile, CompanyListFile, ArchiveFileTag(CompanyListFile), 4, &m_lastError);
        mv::removeFolderTree(temp, nullptr);
        if (!ok) {
            if (m_lastError.isEmpty()) m_lastError = list.errorString();
            return false;
        }
    }
    if (QFileInfo(root + progfiles::SettingsFile).isFile()
        && !AddFileEntry(ms, root + progfiles::SettingsFile, progfiles::SettingsFile, ArchiveFileTag(progfiles::SettingsFile), 4, &m_lastError))
        return false;

    for (int n = 1; n <= count; ++n) {
        const QString folder = root + CompanyFolderName(BackupList[n - 1].CegSorszam);
        // Missing is said as such; anything else in its place the folder handle refuses by name.
        if (mv::entryKind(folder) == mv::EntryKind::Missing) {
            m_lastError = QStringLiteral("A cég könyvtára nem található: %1").arg(folder);
            return false;
        }
        QStringList added;
        if (!AddFolderEntries(ms, folder, folder, n + 5, &m_lastError, &added)) return false;
        if (!AddValueEntry(ms, added.join(u'\n'), FileListValue + QString::number(n), ValueTag, 4) && !check()) return false;
    }
    return check();
}

int WriteBackupFile(const QString &fileName, const std::function<bool(TMediaStream &)> &writer, QString *error)
{
    // The archive is written beside its place and put there only when whole: a failed backup
    // leaves the previous archive as it was. Every file of it is made, renamed and removed
    // through a handle of its folder, which below the data root is reached without following a
    // link: a backup folder that is a link (to another user's folder) is refused, and nothing
    // put at a work name while the backup runs is written through or taken for the archive.
    const QFileInfo target(fileName);
    const QString dataName = target.absoluteFilePath();
    const QString dataFile = target.fileName();
    const QString indexFile = QFileInfo(indexNameOf(dataName)).fileName();
    const QString partDataFile = QStringLiteral(".") + target.completeBaseName() + QStringLiteral(".part.mxs");
    const QString partIndexFile = QFileInfo(indexNameOf(partDataFile)).fileName();
    const QString oldDataFile = target.completeBaseName() + QStringLiteral(".oldmxs");
    const QString oldIndexFile = target.completeBaseName() + QStringLiteral(".oldmxi");
    mv::FolderHandle folder;
    if (!folder.open(target.absolutePath(), true, error)) return -1;
    for (const QString &name : {dataFile, indexFile, oldDataFile, oldIndexFile})
        if (!folder.replaceable(name, error)) return -1;
    // Work files left by a backup of this user that stopped: removed as entries (a link as a
    // link). Anything else there is another user's, and refuses the backup as it stands.
    for (const QString &work : {partDataFile, partIndexFile}) {
        struct stat st;
        if (folder.statOf(work, &st) && st.st_uid == ::geteuid()) folder.remove(work, nullptr);
    }
    // Both made anew and owner-only before anything is in them.
    const int indexFd = folder.createFile(partIndexFile, 0600, error);
    if (indexFd < 0) return -1;
    const int dataFd = folder.createFile(partDataFile, 0600, error);
    if (dataFd < 0) {
        ::close(indexFd);
        folder.remove(partIndexFile, nullptr);
        return -1;
    }
    // Kept to tell at the end whether the work names are still the files written.
    const int dataHeld = ::fcntl(dataFd, F_DUPFD_CLOEXEC, 0);
    const int indexHeld = ::fcntl(indexFd, F_DUPFD_CLOEXEC, 0);
    int result = -1;
    {
        TMediaStream ms;
        ms.setFileName(folder.filePath(partDataFile));
        ms.setDefaultCompression(mxs::Compression::Max);
        // The progress window stays painted while entry after entry is compressed (a backup
        // is not stopped halfway: Esc is not taken here).
        ms.OnAction = [](int action) {
            if (action == mxs::ActStreamAdded || action == mxs::ActBufferAdded) ProgressCancelled();
        };
        if (!ms.OpenHandles(dataFd, indexFd))
            *error = MediaErrorMessage(ms.ErrorCode()) + QStringLiteral(" (%1)").arg(ms.ErrorDetail());
        else if (writer(ms))
            result = 0;
        ms.Close();
        if (result == 0 && ms.ErrorCode() != 0) {
            *error = MediaErrorMessage(ms.ErrorCode());
            result = -1;
        }
    }
    const bool dataMine = dataHeld >= 0 && folder.stillNamed(partDataFile, dataHeld);
    const bool indexMine = indexHeld >= 0 && folder.stillNamed(partIndexFile, indexHeld);
    if (result == 0 && (!dataMine || !indexMine)) {
        *error = folder.takenWorkText(dataMine ? partIndexFile : partDataFile);
        result = -1;
    }
    if (result == 0) {
        // Keep the previous archive as ".oldmxs"/".oldmxi", then put the new one in place.
        QStringList setAside;
        for (const auto &[current, old] : {std::pair{dataFile, oldDataFile}, std::pair{indexFile, oldIndexFile}})
            if (folder.kindOf(current) != mv::EntryKind::Missing) {
                folder.remove(old, nullptr);
                if (folder.rename(current, old, nullptr)) setAside << current;
            }
        // Each work name is renamed only while it is the file written, and the new name kept
        // only while it still is (anything swapped in between goes back to the work name):
        // nothing another user puts at a work name is taken in as the archive, and nothing of
        // his is removed. A written file whose work name another file took has no name left,
        // and refuses the backup naming the work name.
        QStringList named;
        for (const auto &[held, work, name] : {std::tuple{dataHeld, partDataFile, dataFile}, std::tuple{indexHeld, partIndexFile, indexFile}}) {
            QString why;
            const bool renamed = folder.renameHeld(held, work, name, &why);
            if (!renamed && !folder.stillNamed(work, held)) why = folder.takenWorkText(work);
            if (!renamed || !folder.stillNamed(name, held)) {
                *error = QStringLiteral("A mentésfájl nem nevezhető át: %1 (%2)")
                             .arg(dataName, why.isEmpty() ? folder.takenWorkText(work, name) : why);
                result = -1;
                break;
            }
            named << name;
        }
        if (result != 0) {
            // No half archive stays: what this backup named goes (while it is still its file),
            // and the previous archive gets its names back where they are free.
            for (const auto &[held, name] : {std::pair{dataHeld, dataFile}, std::pair{indexHeld, indexFile}})
                if (named.contains(name)) folder.removeHeld(held, name, nullptr);
            for (const auto &[current, old] : {std::pair{dataFile, oldDataFile}, std::pair{indexFile, oldIndexFile}}) {
                if (!setAside.contains(current)) continue;
                const int previous = folder.holdEntry(old);
                if (previous < 0) continue;
                folder.renameHeld(previous, old, current, nullptr);
                ::close(previous);
            }
        }
    }
    if (result != 0) {
        // Only the work files this backup made go; whatever was put in their place stays.
        if (dataHeld >= 0) folder.removeHeld(dataHeld, partDataFile, nullptr);
        if (indexHeld >= 0) folder.removeHeld(indexHeld, partIndexFile, nullptr);
    }
    if (dataHeld >= 0) ::close(dataHeld);
    if (indexHeld >= 0) ::close(indexHeld);
    return result;
}

bool AddBackupInfoValues(TMediaStream &ms, const TProgramIdentity &program, const QString &kind, const QString &companies)
{
    const QDateTime now = QDateTime::currentDateTime();
    QList<QPair<QString, QString>> info = {{QStringLiteral("MENTESVER"), QStringLiteral("1.2")}};
    if (!companies.isEmpty()) info.append({QStringLiteral("EGYCEGES"), companies});
    info += {{QStringLiteral("DATUM"), DateToDottedText(now.date())},
             {QStringLiteral("IDO"), now.time().toString(QStringLiteral("HH:mm:ss"))},
             {QStringLiteral("USERNAME"), GetWindowsUserName()},
             {QStringLiteral("COMPUTERNAME"), GetComputerNameText()},
             {QStringLiteral("MENTESTIPUS"), kind}};
    for (const auto &[key, value] : info)
        if (!AddValueEntry(ms, value, key, ValueTag, 1)) return false;
    const QList<QPair<QString, QString>> about = {{QStringLiteral("PROGRAMAZONOSITO"), program.Identifier},
                                                  {QStringLiteral("PROGRAMNEV"), program.DisplayName},
                                                  {QStringLiteral("PROGRAMVER"), program.InstalledVersion}};
    for (const auto &[key, value] : about)
        if (!AddValueEntry(ms, value, key, ValueTag, 2)) return false;
    return true;
}

int TDataBackup::BackupData(const QString &fileName)
{
    m_lastError.clear();
    ShowProgress(QStringLiteral("Az adatok mentése folyamatban van.\n\rSzíves türelmét kérjük."), QStringLiteral("Feldolgozás..."));
    const int result = WriteBackupFile(fileName, [this](TMediaStream &ms) { return writeBackupArchive(ms); }, &m_lastError);
    CloseProgress();
    return result;
}

bool OpenArchiveForReading(TMediaStream &ms, const QString &fileName, QString *error)
{
    ms.setFileName(fileName);
    ms.setReadOnly(true);
    // Reading never creates: a missing archive is an error, not a new empty one.
    if (!QFileInfo(ms.FileName()).isFile() || !QFileInfo(ms.IndexFileName()).isFile()) {
        *error = QStringLiteral("A mentésfájl nem található: %1").arg(fileName);
        return false;
    }
    ms.Open();
    if (ms.Active()) return true;
    *error = MediaErrorMessage(ms.ErrorCode());
    if (!ms.ErrorDetail().isEmpty()) *error += QStringLiteral(" (%1)").arg(ms.ErrorDetail());
    return false;
}

bool CheckBackupLayout(TMediaStream &ms, const QString &kind, QString *error)
{
    const QString archive = QDir::toNativeSeparators(ms.FileName());
    auto bad = [&](const QString &why) {
        if (error) *error = QStringLiteral("%1: %2").arg(archive, why);
        ms.SeekEntry(0, 0);
        return false;
    };
    const bool data = kind == QStringLiteral("DATA");
    const qint32 programGroup = 2;
    QMap<QString, qint32> sections = {{QStringLiteral("MentesInfo"), 1}, {QStringLiteral("ProgramInfo"), programGroup}};
    QMap<qint32, QSet<QString>> values = {
        {1, {QStringLiteral("MENTESVER"), QStringLiteral("DATUM"), QStringLiteral("IDO"), QStringLiteral("USERNAME"),
             QStringLiteral("COMPUTERNAME"), QStringLiteral("MENTESTIPUS")}},
        {programGroup, {QStringLiteral("PROGRAMAZONOSITO"), QStringLiteral("PROGRAMNEV"), QStringLiteral("PROGRAMVER")}}};
    QMap<qint32, QSet<QString>> namedFiles;   // groups whose files are named
    QMap<qint32, QStringList> fileLists;      // the files a group of files lists, in order
    QMap<qint32, std::pair<qint32, QString>> listValues;   // a group of files -> where its list is
    qint32 firstFileGroup = programGroup, lastFileGroup = programGroup;   // groups of files of any name
    values[1].insert(FileListsValue);
    if (!data) {
        values[programGroup].insert(FileListValue);
        listValues.insert(programGroup, {programGroup, FileListValue});
    } else {
        bool ok = false;
        const int count = ReadValue(ms, QStringLiteral("CEGEKSZAMA"), 4).toInt(&ok);
        if (!ok || count < 1 || count > 999) return bad(QStringLiteral("A mentésfájl megsérült (CEGEKSZAMA)!"));
        const bool single = ReadValue(ms, QStringLiteral("EGYCEGES"), 1) == QStringLiteral("1");
        sections.insert(QStringLiteral("DBMSInfo"), 3);
        sections.insert(QStringLiteral("CegInfo"), 4);
        sections.insert(QStringLiteral("Torzsadatok"), 5);
        sections.insert(QStringLiteral("CegesAdatok_1"), 6);
        if (!single)
            for (int n = 2; n <= count; ++n) sections.insert(QStringLiteral("CegesAdatok_") + QString::number(n), n + 5);
        values[1].insert(QStringLiteral("EGYCEGES"));
        QSet<QString> &companies = values[4];
        companies.insert(QStringLiteral("CEGEKSZAMA"));
        for (int n = 1; n <= count; ++n) {
            for (const QString &name : {QStringLiteral("CEGSORSZAM"), QStringLiteral("CEGNEV"), QStringLiteral("ADOSZAM"), FileListValue})
                companies.insert(name + QString::number(n));
            listValues.insert(n + 5, {4, FileListValue + QString::number(n)});
        }
        namedFiles.insert(4, {CashDeskSettingsFile, CompanyListFile, progfiles::SettingsFile});
        firstFileGroup = 6;
        lastFileGroup = count + 5;
    }
    // A backup that lists its files holds exactly those in each group of files. The lists are
    // required as soon as the archive says it has them or holds any one of them: a damaged
    // mark never lets a listed archive pass as an older one that lists nothing.
    bool marked = false;
    const QString mark = ReadValue(ms, FileListsValue, 1, &marked);
    if (marked && mark != QStringLiteral("1"))
        return bad(QStringLiteral("a(z) %1 érték (1. csoport) érvénytelen: „%2”").arg(FileListsValue, mark));
    bool listsKept = marked;
    for (auto it = listValues.cbegin(); it != listValues.cend() && !listsKept; ++it)
        ReadValue(ms, it->second, it->first, &listsKept);
    if (listsKept)
        for (auto it = listValues.cbegin(); it != listValues.cend(); ++it) {
            bool listed = false;
            const QString list = ReadValue(ms, it->second, it->first, &listed);
            if (!listed) return bad(QStringLiteral("Hiányzik a(z) %1 fájljegyzék").arg(it->second));
            fileLists.insert(it.key(), list.isEmpty() ? QStringList() : list.split(u'\n'));
        }
    if (listsKept && !marked) return bad(QStringLiteral("Hiányzik a(z) %1 érték (1. csoport)").arg(FileListsValue));
    QSet<QString> seenSections;
    QSet<std::pair<qint32, QString>> seenValues;
    // Files are written group by group (the settings, then company after company), so a file
    // record whose group is lower than one before it had its group changed; an archive without
    // lists tells that change apart by this order alone.
    qint32 lastFileGroupSeen = 0;
    ms.SeekEntry(0, 0);
    for (int index = 1; !ms.EndOfIndex(); ++index) {
        TStreamIndexEntry e;
        if (!ms.ReadEntry(true, e)) return bad(QStringLiteral("Olvashatatlan indexrekord"));
        const QString record = QStringLiteral("a(z) %1. bejegyzés (%2, %3. csoport)").arg(index).arg(e.Name).arg(e.Group);
        if (e.Kind == mxs::KindSection) {
            if (sections.value(e.Name, -1) != e.Group || seenSections.contains(e.Name))
                return bad(QStringLiteral("%1 nem a mentés szakaszjelzője").arg(record));
            seenSections.insert(e.Name);
        } else if (e.Kind == mxs::KindValue) {
            if (!values.value(e.Group).contains(e.Name) || e.Tag != ValueTag)
                return bad(QStringLiteral("%1 nem a mentés adata").arg(record));
            // Each value is written once; a second one of a name would be passed over.
            if (seenValues.contains({e.Group, e.Name})) return bad(QStringLiteral("%1 másodszor szerepel").arg(record));
            seenValues.insert({e.Group, e.Name});
        } else if (e.Kind == mxs::KindZlib) {
            const bool inCompany = e.Group >= firstFileGroup && e.Group <= lastFileGroup;
            // The tag is the extension of the file's own name (entry names part folders by "\\").
            const QString fileName = e.Name.mid(std::max(e.Name.lastIndexOf(u'\\'), e.Name.lastIndexOf(u'/')) + 1);
            if ((!inCompany && !namedFiles.value(e.Group).contains(e.Name)) || e.Tag != ArchiveFileTag(fileName))
                return bad(QStringLiteral("%1 egyik mentett részhez sem tartozik").arg(record));
            if (e.Group < lastFileGroupSeen)
                return bad(QStringLiteral("%1 a(z) %2. csoport fájljai után áll").arg(record).arg(lastFileGroupSeen));
            lastFileGroupSeen = e.Group;
            if (fileLists.contains(e.Group)) {
                QStringList &left = fileLists[e.Group];
                if (left.isEmpty() || left.first() != e.Name)
                    return bad(QStringLiteral("%1 nem szerepel a mentés fájljegyzékében").arg(record));
                left.removeFirst();
            }
        } else {
            return bad(QStringLiteral("%1 ismeretlen fajtájú (%2)").arg(record).arg(e.Kind));
        }
    }
    ms.SeekEntry(0, 0);
    for (auto it = sections.cbegin(); it != sections.cend(); ++it)
        if (!seenSections.contains(it.key())) return bad(QStringLiteral("Hiányzik a(z) %1 szakaszjelző").arg(it.key()));
    for (auto it = fileLists.cbegin(); it != fileLists.cend(); ++it)
        if (!it->isEmpty())
            return bad(QStringLiteral("A fájljegyzékben szereplő %1 nincs a mentésben (%2. csoport)").arg(it->first()).arg(it.key()));
    return true;
}

bool OpenBackupForRestore(TMediaStream &ms, const QString &fileName, const TProgramIdentity &program,
                          const QString &kind, QString *lastError)
{
    QString error;
    if (!OpenArchiveForReading(ms, fileName, &error) || !ms.CheckEntries(&error)) {
        *lastError = error;
        ShowError(QStringLiteral("A mentésfájl analizálása során hiba történt (") + error + QStringLiteral("). ") + RestoreHint(),
                  QStringLiteral("Hiba"));
        return false;
    }
    auto refuse = [&](const QString &message) {
        *lastError = message;
        ShowWarning(message, QStringLiteral("Figyelmeztetés"));
        return false;
    };
    bool found = false;
    ReadValue(ms, QStringLiteral("MENTESVER"), 1, &found);
    if (!found) return refuse(QStringLiteral("A kiválasztott mentésfájl korábbi programmal készült!"));
    if (ReadValue(ms, QStringLiteral("PROGRAMAZONOSITO"), 2) != program.Identifier)
        return refuse(QStringLiteral("A kiválasztott mentésfájl másik programhoz tartozik, ezért a visszatöltés nem lehetséges."));
    // A data backup may lack its kind (older backups); a program backup must name it.
    const QString written = ReadValue(ms, QStringLiteral("MENTESTIPUS"), 1, &found);
    const bool isData = kind == QStringLiteral("DATA");
    if ((found || !isData) && written != kind)
        return refuse(isData ? QStringLiteral("A kiválasztott mentésfájl nem adatmentés állomány, ezért a visszatöltés nem lehetséges.")
                             : QStringLiteral("A kiválasztott mentésfájl nem programmentés állomány, ezért a visszatöltés nem "
                                              "lehetséges."));
    if (!CheckBackupLayout(ms, kind, &error)) {
        *lastError = error;
        ShowError(QStringLiteral("A mentésfájl analizálása során hiba történt (") + error + QStringLiteral("). ") + RestoreHint(),
                  QStringLiteral("Hiba"));
        return false;
    }
    return true;
}

bool TDataBackup::ReadBackupInfo(const QString &fileName)
{
    Info = TBackupInfo();
    RestoreList.clear();
    m_lastError.clear();
    TMediaStream ms;
    if (!OpenBackupForRestore(ms, fileName, m_program, QStringLiteral("DATA"), &m_lastError)) return false;
    auto analysisFailed = [&](const QString &message) {
        m_lastError = message;
        ShowError(QStringLiteral("A mentésfájl analizálása során hiba történt (") + message + QStringLiteral("). ") + RestoreHint(),
                  QStringLiteral("Hiba"));
        return false;
    };
    bool found = false;
    Info.DateTime = ReadValue(ms, QStringLiteral("DATUM"), 1) + u' ' + ReadValue(ms, QStringLiteral("IDO"), 1);
    const QString single = ReadValue(ms, QStringLiteral("EGYCEGES"), 1, &found);
    if (!found) return analysisFailed(QStringLiteral("A mentésfájl megsérült (EGYCEGES)!"));
    Info.SingleCompany = single == QStringLiteral("1");
    bool ok = false;
    const int count = ReadValue(ms, QStringLiteral("CEGEKSZAMA"), 4).toInt(&ok);
    if (!ok || count < 1) return analysisFailed(QStringLiteral("A mentésfájl megsérült (CEGEKSZAMA)!"));
    Info.CompanyCount = count;
    RestoreList = readBackupCompanies(ms);
    for (const TCegInfo &c : std::as_const(RestoreList)) {
        Info.ListTexts.append(u'[' + PadNumber(c.CegSorszam, 3, u'0') + QStringLiteral("] ") + c.Nev
                              + QStringLiteral(" (Adószám: ") + c.AdoSzam + u')');
    }
    return true;
}

namespace {

// A tax number tells a company only when exactly one folder holds it: its number, else -1.
int onlyHolderOf(const QString &taxNumber, const QList<TInstalledCompany> &installed)
{
    const QString tax = taxNumber.trimmed();
    int found = -1;
    if (tax.isEmpty()) return -1;
    for (const TInstalledCompany &c : installed) {
        if (c.TaxNumber != tax) continue;
        if (found > 0) return -1;
        found = c.Number;
    }
    return found;
}

} // namespace

int TDataBackup::FindCompanyByTaxNumber(const QString &taxNumber) const
{
    return onlyHolderOf(taxNumber, ScanInstalledCompanies(m_program.DataRoot));
}

int TDataBackup::existingTargetOf(const TCegInfo &company, const QList<TCegInfo> &backup,
                                  const QList<TInstalledCompany> &installed, const QSet<int> &claimed)
{
    const QString tax = company.AdoSzam.trimmed();
    int sharing = 0;
    for (const TCegInfo &b : backup)
        if (b.AdoSzam.trimmed() == tax) ++sharing;
    // A tax number that one installed folder and one company of the backup hold.
    if (!tax.isEmpty() && sharing == 1) {
        const int byTax = onlyHolderOf(tax, installed);
        if (byTax > 0 && !claimed.contains(byTax)) return byTax;
    }
    // No tax number, or one that several hold (two year folders of one firm): the backup's own
    // number, when that folder holds this very company.
    for (const TInstalledCompany &c : installed)
        if (c.Number == company.CegSorszam && !claimed.contains(c.Number) && c.TaxNumber == tax
            && c.Name == company.Nev.trimmed())
            return c.Number;
    return 0;
}

QList<TCegInfo> TDataBackup::readBackupCompanies(TMediaStream &ms)
{
    QList<TCegInfo> out;
    bool ok = false;
    const int count = ReadValue(ms, QStringLiteral("CEGEKSZAMA"), 4).toInt(&ok);
    if (!ok) return out;
    for (int n = 1; n <= count; ++n) {
        const QString idx = QString::number(n);
        TCegInfo c;
        c.Nev = ReadValue(ms, QStringLiteral("CEGNEV") + idx, 4);
        c.AdoSzam = ReadValue(ms, QStringLiteral("ADOSZAM") + idx, 4);
        c.CegSorszam = ReadValue(ms, QStringLiteral("CEGSORSZAM") + idx, 4).toInt();
        c.Pozicio = n;
        out.append(c);
    }
    return out;
}

struct TDataBackup::TStagedCompany {
    TCegInfo company;
    int target = 0;
    bool created = false;                     // the company folder is new
    QString folder;                           // the company folder (data root + "DatNNN")
    std::unique_ptr<TRestoreWorkFolder> work; // the restored folder, hidden beside it
    std::unique_ptr<mvdata::LockFile> lock;   // the company's lock, held exclusively until the swap
    mode_t mode = 0;                          // of the company folder it replaces
};

TDataBackup::~TDataBackup() = default;

void TDataBackup::FinishRestore()
{
    m_doneSwap.reset();
    m_restoreLock.reset();
}

int TDataBackup::RestoreData(const QString &fileName)
{
    FinishRestore();
    CreatedCompanies.clear();
    m_lastError.clear();
    ShowProgress(QStringLiteral("Az adatok visszatöltése folyamatban van.\n\rSzíves türelmét kérjük."),
                 QStringLiteral("Feldolgozás..."));
    int result = 0;
    TMediaStream ms;
    QString error;
    bool single = true;
    // One update or restore at a time: the start-up recovery of another program leaves the
    // folders of this restore alone while it holds the lock.
    auto busy = std::make_unique<TMaintenanceLock>(m_program.DataRoot);
    if (!busy->lockedForWriting()) {
        m_lastError = busy->refusalText();
        result = -1;
    }
    // From here on a crash is told at the next start, which settles what it left.
    auto swap = std::make_unique<TFolderSwap>(m_program.DataRoot);
    if (result == 0 && !swap->begin(&m_lastError)) result = -1;
    // The whole archive is read and checked before any company folder is touched.
    if (result == 0
        && (!OpenArchiveForReading(ms, fileName, &error) || !ms.CheckEntries(&error)
            || !CheckBackupLayout(ms, QStringLiteral("DATA"), &error))) {
        m_lastError = error;
        result = -1;
    } else if (result == 0) {
        single = ReadValue(ms, QStringLiteral("EGYCEGES"), 1) == QStringLiteral("1");
    }
    if (result == 0 && RestoreList.isEmpty()) {
        m_lastError = QStringLiteral("Nincs visszatöltendő cég");
        result = -1;
    }
    // Every company is extracted beside its folder and verified first; the folders are swapped
    // only when all of them passed, so a damaged company anywhere in the backup leaves every
    // folder as it was.
    StagedList staged;
    bool warned = false;
    if (result == 0 && single) {
        const int target = ReadLastCompany(m_program);
        if (target <= 0) {
            CloseProgress();
            ShowWarning(QStringLiteral("A visszatöltést nem lehet megkezdeni, mert nincs kijelölt cég! Lépjen be a Mirovan "
                                       "programba, és hozzon létre egy céget!"),
                        QStringLiteral("Figyelmeztetés"));
            warned = true;
            result = -1;
        } else {
            result = stageCompany(ms, RestoreList.first(), target, true, false, staged);
            if (result == RestoreBeside) {
                // The last used company is kept; the backup's company gets a new folder.
                const int beside = FirstFreeCompanyNumber(m_program.DataRoot, {target});
                if (beside < 0) {
                    m_lastError = QStringLiteral("Nincs szabad cégsorszám a(z) %1 cég számára").arg(RestoreList.first().Nev);
                    result = -1;
                } else {
                    result = stageCompany(ms, RestoreList.first(), beside, false, true, staged);
                }
            }
        }
    } else if (result == 0) {
        // Every company of the backup gets a folder of its own: never two into one folder.
        const QList<TCegInfo> inBackup = readBackupCompanies(ms);
        const QList<TInstalledCompany> installed = ScanInstalledCompanies(m_program.DataRoot);
        QSet<int> claimed;   // folders this restore fills, installed ones and new ones
        for (const TCegInfo &c : std::as_const(RestoreList)) {
            int target = existingTargetOf(c, inBackup, installed, claimed);
            bool created = false;
            if (target <= 0) {
                target = FirstFreeCompanyNumber(m_program.DataRoot, claimed);
                if (target < 0) {
                    m_lastError = QStringLiteral("Nincs szabad cégsorszám a(z) %1 cég számára").arg(c.Nev);
                    result = -1;
                    break;
                }
                created = true;
            }
            claimed.insert(target);
            result = stageCompany(ms, c, target, false, created, staged);
            if (result == RestoreBeside) {
                // The installed company stays; this one goes into a folder of its own.
                target = FirstFreeCompanyNumber(m_program.DataRoot, claimed);
                if (target < 0) {
                    m_lastError = QStringLiteral("Nincs szabad cégsorszám a(z) %1 cég számára").arg(c.Nev);
                    result = -1;
                    break;
                }
                claimed.insert(target);
                result = stageCompany(ms, c, target, false, true, staged);
            }
            if (result != 0) break;
        }
    }
    ms.Close();
    if (result == 0) result = swapIn(*swap, staged);
    if (result == 0) {
        for (const auto &s : staged) {
            if (!s->created) continue;
            TCegInfo created = s->company;
            created.CegSorszam = s->target;
            CreatedCompanies.append(created);
        }
    }
    staged.clear();
    CloseProgress();
    if (result == 0) {
        // The swap's journal, marked done, and the lock stay until the caller has told the
        // success (FinishRestore): a kill before that is told at the next start.
        m_doneSwap = std::move(swap);
        m_restoreLock = std::move(busy);
    }
    if (result == -1 && !warned && !m_lastError.isEmpty())
        ShowError(QStringLiteral("A visszatöltés során hiba történt (") + m_lastError + QStringLiteral("). ") + RestoreHint(),
                  QStringLiteral("Hiba"));
    return result;
}

int TDataBackup::stageCompany(TMediaStream &ms, const TCegInfo &company, int target, bool checkTax, bool newFolder,
                              StagedList &staged)
{
    const QString root = m_program.DataRoot;
    const QString folderName = CompanyFolderName(target);
    const QString targetFolder = root + folderName;
    for (const auto &s : staged)
        if (s->target == target) {
            // Two companies of one backup are never laid into one folder.
            m_lastError = companyRefusal(company, QStringLiteral("a(z) %1 könyvtárba már egy másik cég kerül").arg(folderName));
            return -1;
        }
    const bool exists = QFileInfo(targetFolder).isDir();
    if (newFolder && QFileInfo::exists(targetFolder)) {
        m_lastError = QStringLiteral("A(z) %1 könyvtár már létezik").arg(targetFolder);
        return -1;
    }
    // Nobody may have the company open while it is replaced: its lock is taken exclusively
    // and held until the new folder is in place (a folder never opened has no lock file).
    auto lock = std::make_unique<mvdata::LockFile>();
    const QString lockPath = targetFolder + u'/' + dbfiles::CompanyLock;
    if (exists && QFileInfo::exists(lockPath)
        && (!lock->open(lockPath) || !mvdata::CompanyDatabase::takeCompanyLock(*lock, mvdata::LockFile::Mode::Exclusive))) {
        m_lastError = QStringLiteral("A cég (%1) adatainak visszatöltése nem lehetséges, mert egy vagy több fájl használatban van.")
                          .arg(company.Nev);
        return -1;
    }
    bool taxAsked = false;
    if (checkTax && exists) {
        TCegAdatok data(targetFolder);
        data.Load(true);
        taxAsked = data.Rec.AdoSzam.trimmed() != company.AdoSzam.trimmed();
        if (taxAsked
            && AskYesNo(QStringLiteral("Az aktuális cég adószáma (ide töltené vissza a program a mentést) nem egyezik a "
                                       "visszatöltendő cég adószámával!\r\nBiztosan folytatja a visszatöltést?"),
                        AskDefaultNo, QStringLiteral("Kérdés"))
                   != 6)
            return -2;
    }
    // Extracted into a folder beside the target and verified there.
    auto work = std::make_unique<TRestoreWorkFolder>(root + RestoreWorkFolderPattern(folderName));
    if (!work->isValid()) {
        m_lastError = work->errorString();
        return -1;
    }
    const QString temp = WithSlash(work->path());
    ms.SeekEntry(0, 0);
    // Esc is obeyed while the company is extracted too (a large database is one long entry):
    // the window is looked at after the first block and then every 25 ms, and a stop leaves
    // only the work folder, removed with `work`.
    TProgressStopAsk stopAsked;
    ms.OnStopAsked = [&stopAsked] { return stopAsked(); };
    const bool extracted = ms.ExtractAll(temp, company.Pozicio + 5);
    ms.OnStopAsked = nullptr;
    if (!extracted && ms.Stopped()) return -2;
    if (!extracted) {
        m_lastError = companyRefusal(company, MediaErrorMessage(ms.ErrorCode()) + QStringLiteral(" (%1)").arg(ms.ErrorDetail()));
        return -1;
    }
    auto cancelled = [&](const QString &step) {
        if (OnRestoreStep) OnRestoreStep(step, temp);
        return ProgressCancelled();
    };
    if (cancelled(QStringLiteral("extracted"))) return -2;
    QString why;
    // A single-company backup made by the automatic backup lists no tax number.
    if (!verifyRestoredCompany(temp, company, !checkTax || !company.AdoSzam.trimmed().isEmpty(), &why)) {
        m_lastError = companyRefusal(company, why);
        return -1;
    }
    // A folder chosen by its tax number (or as the last used company) may hold another company
    // of the firm: another name or another year of books is shown and asked, No by default,
    // which keeps the installed company and restores beside it.
    QString question;
    if (exists && !newFolder && !taxAsked && !sameCompany(targetFolder, temp, &question)
        && AskYesNo(question, AskDefaultNo, QStringLiteral("Kérdés")) != 6)
        return RestoreBeside;
    // Files of the old folder that the backup does not hold stay; its database's session
    // files never join the restored database.
    if (exists) {
        // Both folders are listed, and the old one's files read, through the handles of their
        // own folders from the data root: a folder of either swapped for a link is refused by
        // name, and nothing outside is read or written.
        mv::FolderHandle restoredFolder, oldFolder;
        QSet<QString> restored;
        const bool copied =
            restoredFolder.open(temp, false, &why) && oldFolder.open(targetFolder, false, &why)
            && visitFilesBelow(restoredFolder, QString(),
                               [&](const mv::FolderHandle &, const QString &, const QString &rel, QString *) {
                                   restored.insert(rel);
                                   return true;
                               }, &why)
            && visitFilesBelow(oldFolder, QString(), [&](const mv::FolderHandle &folder, const QString &name, const QString &rel,
                                                         QString *error) {
                   if (restored.contains(rel) || IsSessionFile(rel)) return true;
                   const int source = folder.openFile(name, error);
                   struct stat st;
                   // The copy keeps the file's permission bits; the restored folder's own folders
                   // are made and written through their handles too.
                   const bool ok = source >= 0 && ::fstat(source, &st) == 0
                                   && mv::makeFolderPath(QFileInfo(temp + rel).absolutePath(), error)
                                   && mv::bringInFile(source, temp + rel, mode_t(st.st_mode & 0777), error);
                   if (source >= 0) ::close(source);
                   if (!ok) *error = QStringLiteral("a(z) %1 fájl nem másolható: %2").arg(rel, *error);
                   return ok;
               }, &why);
        if (!copied) {
            m_lastError = companyRefusal(company, why);
            return -1;
        }
    }
    if (cancelled(QStringLiteral("verified"))) return -2;
    auto s = std::make_unique<TStagedCompany>();
    s->company = company;
    s->target = target;
    s->created = !exists;
    s->folder = targetFolder;
    s->work = std::move(work);
    s->lock = std::move(lock);
    // The folder's own mode bits (a link there is not followed).
    struct stat folderStat {};
    if (exists && ::lstat(QFile::encodeName(QDir::cleanPath(targetFolder)).constData(), &folderStat) == 0)
        s->mode = folderStat.st_mode & 07777;
    staged.push_back(std::move(s));
    return 0;
}

int TDataBackup::swapIn(TFolderSwap &swap, StagedList &staged)
{
    const QString root = m_program.DataRoot;
    // The whole set is swapped as one, through the journal: a crash leaves every company old
    // or every company new, and the next start says which.
    QList<TFolderSwap::Entry> entries;
    for (const auto &s : staged) {
        TFolderSwap::Entry e;
        e.target = CompanyFolderName(s->target);
        e.restored = QFileInfo(QDir::cleanPath(s->work->path())).fileName();
        if (!s->created) {
            // A free name beside the company folder, where it goes while the new one comes in.
            QString why;
            const QString place = mv::makeNewFolder(root + RestoreAsideFolderPattern(e.target), 0700, &why);
            if (place.isEmpty() || !mv::removeEmptyFolder(place, &why)) {
                m_lastError = QStringLiteral("Nem hozható létre átmeneti könyvtár a(z) %1 könyvtár mellett (%2)")
                                  .arg(QDir::toNativeSeparators(s->folder), why);
                return -1;
            }
            e.aside = QFileInfo(place).fileName();
        }
        entries << e;
    }
    const bool ok = swap.run(entries, &m_lastError);
    for (const auto &s : staged) {
        // Moved in; otherwise gone with the undo, or removed here when nothing moved.
        if (ok) s->work->setAutoRemove(false);
        s->lock.reset();
    }
    if (!ok) return -1;
    // A company folder keeps its mode (a read-only one stays so); the restored folder takes it
    // only now, in place, so that nothing of the restore is left that could not be removed.
    for (const auto &s : staged)
        // Through the folder's own entry: a link put in its place meanwhile is refused, never
        // followed to another user's folder.
        if (!s->created && s->mode != 0) mv::setPathMode(QDir::cleanPath(s->folder), s->mode, nullptr);
    return 0;
}

int RunAutomaticBackup(const TProgramIdentity &program, const QString &scriptPath)
{
    // The script is an INI file read as data; nothing in it is ever run.
    const IniFile script(scriptPath);
    const QString section = QStringLiteral("AUTOMATAMENTES");
    const int number = script.readInteger(section, QStringLiteral("CEGSORSZAM"), 0);
    QString folder = script.readString(section, QStringLiteral("UTVONAL")).trimmed();
    const QString fileName = script.readString(section, QStringLiteral("FILENEV")).trimmed();
    const bool okMessage = script.readString(section, QStringLiteral("OKMESSAGE"), QStringLiteral("0")) == QStringLiteral("1");
    if (number <= 0 || number > MaxCompanyNumber || folder.isEmpty()) {
        ShowWarning(QStringLiteral("A mentés scriptfájl helytelen adatokat tartalmaz, ezért a mentés nem készíthető el!"),
                    QStringLiteral("Figyelmeztetés"));
        return -1;
    }
    ShowProgress(QStringLiteral("Mentés folyamatban..."), QStringLiteral("Folyamat"));
    const QString wanted = CompanyFolderName(number);
    QString companyText;
    bool listed = false;
    for (const TInstalledCompany &c : ScanInstalledCompanies(program.DataRoot)) {
        if (c.Folder.compare(wanted, Qt::CaseInsensitive) != 0) continue;
        companyText = c.ListText;
        if (companyText.left(8).compare(u'[' + wanted + u']', Qt::CaseInsensitive) == 0) companyText = companyText.mid(8);
        companyText = companyText.trimmed();
        listed = true;
        break;
    }
    if (!listed) {
        CloseProgress();
        return -1;
    }
    // The archive's name is only a name: a folder part in FILENEV is not followed.
    folder.replace(u'\\', u'/');
    while (folder.size() > 1 && folder.endsWith(u'/')) folder.chop(1);
    const QString name = fileName.isEmpty()
                             ? MakeSafeFileName(companyText, program.BackupNameStamp == 1 || program.BackupNameStamp == 2,
                                                program.BackupNameStamp == 2, SafeNameFoldAccents)
                                   + QStringLiteral(".mxs")
                             : QFileInfo(QString(fileName).replace(u'\\', u'/')).fileName();
    TDataBackup backup(program);
    TCegInfo c;
    c.Nev = companyText;
    c.CegSorszam = number;
    backup.BackupList = {c};
    backup.SingleCompany = true;
    const int result = name.isEmpty() ? -1 : backup.BackupData(folder + u'/' + name);
    CloseProgress();
    if (result != 0)
        ShowError(QStringLiteral("Az adatok mentése során hiba történt (%1).").arg(name.isEmpty() ? QStringLiteral("FILENEV") : backup.LastError()),
                  QStringLiteral("Hiba"));
    else if (okMessage)
        ShowInfo(QStringLiteral("A mentés befejeződött."), QStringLiteral("Információ"));
    return result;
}
