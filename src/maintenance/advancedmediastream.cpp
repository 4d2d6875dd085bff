/*
 * Reads AMS archives, kept in one file or in a run of numbered volumes, unpacks their entries, and
 * can write an empty archive where none exists. open() checks the header, may copy the volumes
 * into a private work folder, and walks the chain of entry headers in each volume into m_entries.
 * The Find methods turn a name into an index of that list, and the Extract methods take the index.
 * After opening, one volume at a time is held in m_file, with its number in m_openVolume, and
 * copyPart switches it as the entry demands. Failures go through fail(), whose stored code also
 * steers FindEntry, so m_errorCode is working state and not just a report.
 */
#include "maintenance/advancedmediastream.h"

#include "platform/codepage.h"
#include "platform/folderhandle.h"
#include "platform/savefile.h"
#include "platform/userfile.h"
#include "maintenance/routines.h"
#include "shell/filehelpers.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>

#include <zlib.h>

#include <cmath>
#include <cstring>

#include <unistd.h>

namespace {

// Also the step of the progress calls: a volume of 70000 bytes is reported at 0, 32768, 65536 and
// 70000 when every read comes back full.
constexpr qint64 CopyChunk = 32768;
constexpr qint64 Chunk = 64 * 1024;

// Neither reader checks bounds: the caller must know that the bytes from `at` on are there.
quint32 u32(const QByteArray &b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }
quint16 u16(const QByteArray &b, int at) { return qFromLittleEndian<quint16>(b.constData() + at); }

// Day zero of the header's creation time, which is a count of days with the time of day as
// fraction: 2.5 stands for noon on 1 January 1900.
const QDateTime &dateTimeZero()
{
    static const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    return zero;
}

// A fixed-width name field: up to the first zero byte, blanks trimmed.
QString fixedText(const QByteArray &bytes)
{
    QByteArray b = bytes;
    const int zero = b.indexOf('\0');
    if (zero >= 0) b.truncate(zero);
    return mv::decodeText(b, mv::TextCodec::Windows1250).trimmed();
}

// Needs a full entry header, which readChain makes sure of; the fixed offsets are read unchecked.
// Id and NextEntry are signed, so a stored FFFFFFFF in NextEntry becomes -1 and ends the chain.
// Volume and LongName are not set here: readChain fills them in.
TAMSEntry parseEntry(const QByteArray &h)
{
    TAMSEntry e;
    e.Kind = quint8(h[0]);
    e.Id = qint32(u32(h, 1));
    e.StoredSize = u32(h, 5);
    e.DataPosition = u32(h, 9);
    e.PlainSize = u32(h, 13);
    e.ShortName = h.mid(17, ams::ShortNameSize);
    e.Tag = mv::decodeText(h.mid(49, ams::TagSize), mv::TextCodec::Windows1250);
    e.Continued = quint8(h[61]);
    e.Part = u16(h, 62);
    e.PartSize = u32(h, 64);
    e.HasLongName = quint8(h[68]);
    e.Byte69 = quint8(h[69]);
    e.NextEntry = qint32(u32(h, 70));
    e.Bytes74 = h.mid(74, 16);
    return e;
}

// A new file `name` in the package's private work folder, opened on `file` through the folder's
// handle (a previous one of that name goes first). False with `why`.
bool createAmsWorkFile(const QString &folder, const QString &name, QFile &file, QString *why)
{
    mv::FolderHandle work;
    if (!work.open(folder, false, why) || !work.remove(name, why)) return false;
    const int fd = work.createFile(name, 0600, why);
    if (fd < 0) return false;
    // On success the descriptor belongs to `file`, which closes it; when open fails it is still
    // ours and has to be closed by hand.
    if (file.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) return true;
    ::close(fd);
    *why = file.errorString();
    return false;
}

// The bytes of this entry (or part) in its volume after the long name.
qint64 dataLength(const TAMSEntry &e) { return e.Part != 0 ? qint64(e.PartSize) : qint64(e.StoredSize); }

} // namespace

TAdvancedMediaStream::TAdvancedMediaStream() : m_tempFolder(CreateTempWorkFolder(AmsTempFolderName))
{
    // A run killed while it copies volumes leaves the folder; the next start removes it once
    // this lock is free.
    if (m_tempFolder.isEmpty()) return;
    // The lock is kept for the life of the object, as it marks the folder as in use.
    m_tempInUse = std::make_unique<mv::UserLock>(TempWorkFolderLock(m_tempFolder));
    m_tempInUse->tryLock(0);
}

TAdvancedMediaStream::~TAdvancedMediaStream()
{
    // First, because m_file may be a volume copy inside the folder removed below. If an archive is
    // still open this calls OnAMSAction, so whatever the handler refers to must still exist when
    // the object is destroyed.
    Close();
    m_tempInUse.reset();
    if (!m_tempFolder.isEmpty()) mv::removeFolderTree(m_tempFolder, nullptr);
}

// Only the part after the last slash of either kind is searched for a dot, so a dot in a folder
// name does not count: "a.b/pkg" and "a.b/pkg." both become "a.b/pkg.ams". A name with a dot
// elsewhere, such as "pkg.dat", stays as it is.
void TAdvancedMediaStream::setFileName(const QString &name)
{
    if (Active()) Close();
    QString n = name.trimmed();
    if (n.isEmpty()) n = QStringLiteral("default.ams");
    const int slash = qMax(n.lastIndexOf(u'/'), n.lastIndexOf(u'\\'));
    const QString base = n.mid(slash + 1);
    const int dot = base.indexOf(u'.');
    if (dot < 0) n += QStringLiteral(".ams");
    else if (dot == base.size() - 1) n += QStringLiteral("ams");
    m_fileName = n;
}

// Cut to 32 characters because the header field holds 32 bytes and Windows-1250 takes one byte for
// each. The text reaches a file only when open() creates the archive; reading a header replaces it
// with the stored comment.
void TAdvancedMediaStream::setHeaderMegjegyzes(const QString &comment) { m_comment = comment.trimmed().left(32); }

QString TAdvancedMediaStream::ErrorText(int code)
{
    switch (code) {
    case ams::ErrGeneral: return QStringLiteral("Általános hiba");
    case ams::ErrOpen: return QStringLiteral("File megnyitási hiba");
    case ams::ErrClose: return QStringLiteral("File lezárási hiba");
    case ams::ErrRead: return QStringLiteral("Olvasási hiba");
    case ams::ErrCopy: return QStringLiteral("Hiba a másoláskor");
    case ams::ErrNotFound: return QStringLiteral("File not found");
    case ams::ErrCreate: return QStringLiteral("Nem lehet létrehozni az állományt");
    case ams::ErrNotAms: return QStringLiteral("Nem AMS file");
    case ams::ErrTable: return QStringLiteral("Pozícionálási hiba");
    case ams::ErrWrite: return QStringLiteral("Írási hiba");
    case ams::ErrCompress: return QStringLiteral("Tömörítési hiba");
    case ams::ErrExpand: return QStringLiteral("Hiba a kibontáskor");
    case ams::ErrClosed: return QStringLiteral("Az állomány zárva van");
    case ams::ErrRequest: return QStringLiteral("Szabálytalan kérés");
    case ams::ErrIndex: return QStringLiteral("Nem található a megadott index");
    default: break;
    }
    return QStringLiteral("Ismeretlen hibakód");
}

// Volume 1 is the file itself, and later ones swap the last extension for the volume number less
// one: for "pkg.ams", volume 2 is "pkg.001" and volume 3 "pkg.002". A name without an extension
// gets the number appended.
QString TAdvancedMediaStream::VolumeFileName(const QString &firstVolume, int volume)
{
    if (volume <= 1) return firstVolume;
    const QFileInfo fi(firstVolume);
    const QString suffix = fi.suffix();
    const QString base = suffix.isEmpty() ? firstVolume : firstVolume.left(firstVolume.size() - suffix.size() - 1);
    return base + u'.' + QString::number(volume - 1).rightJustified(3, u'0');
}

// Code and detail are stored before the handler runs, so it can already read them. The result is
// false in every case, which lets callers write "return fail(...)".
bool TAdvancedMediaStream::fail(int code, const QString &detail)
{
    m_errorCode = code;
    m_errorDetail = detail;
    if (OnAMSError) OnAMSError(code);
    return false;
}

// An index out of range, such as the -1 of a failed search, gives a default entry.
TAMSEntry TAdvancedMediaStream::GetEntry(int index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries[index] : TAMSEntry();
}

// Open() reads the entries of every volume and may work on copies. OpenInPlace() copies nothing
// and lists only the first volume's entries, and m_volumeBytes then counts that volume alone.
bool TAdvancedMediaStream::Open() { return open(true); }
bool TAdvancedMediaStream::OpenInPlace() { return open(false); }

// Does nothing when no archive is open, so ActClosed is sent only for one that was. m_entries
// stays filled and can still be searched; the next open() empties it.
void TAdvancedMediaStream::Close()
{
    if (!m_file) return;
    m_errorCode = 0;
    m_file.reset();
    m_openVolume = 0;
    if (OnAMSAction) OnAMSAction(ams::ActClosed);
}

// A wrong or missing signature is ErrNotAms, while a good signature on a header cut short is
// ErrOpen. Later volumes are checked only this far: the version, date, volume count, comment and
// block are taken from the first one.
bool TAdvancedMediaStream::readHeader(QFile &file, bool first)
{
    const QByteArray h = file.read(ams::HeaderSize);
    if (h.size() < 8 || memcmp(h.constData(), ams::Signature, 8) != 0)
        return fail(ams::ErrNotAms, QStringLiteral("%1: nem frissítési csomag").arg(file.fileName()));
    if (h.size() < ams::HeaderSize) return fail(ams::ErrOpen, QStringLiteral("%1: csonka fejléc").arg(file.fileName()));
    if (!first) return true;
    m_majorVersion = quint8(h[8]);
    double days = 0;
    memcpy(&days, h.constData() + 13, sizeof days);
    days = qFromLittleEndian(days);
    // A value that is not finite, or is 3 million days or more from day zero, gives an invalid
    // date; the limit also keeps the product in milliseconds well inside 64 bits.
    m_created = std::isfinite(days) && qAbs(days) < 3.0e6 ? dateTimeZero().addMSecs(qint64(days * 86400000.0)) : QDateTime();
    m_volumeCount = u16(h, 33);
    m_comment = fixedText(h.mid(37, 32));
    m_block.clear();
    // The block size is read only from major version 3 on; for older archives the block is empty
    // and the entries start right after the header.
    const quint32 blockSize = m_majorVersion > 2 ? u32(h, 69) : 0;
    if (blockSize > 0) {
        // Checked before the read, so a false size cannot ask for more memory than the file has
        // bytes.
        if (qint64(blockSize) > file.size() - ams::HeaderSize)
            return fail(ams::ErrOpen, QStringLiteral("%1: a kiegészítő blokk a fájl végén túl van").arg(file.fileName()));
        m_block = file.read(blockSize);
    }
    return true;
}

// Appends the entries of one volume, following NextEntry, which is a position in that same volume.
// A start at or past the file's end is no error: an archive of just a header has an empty list.
// The volume's size is added to m_volumeBytes only once its whole chain has been read.
bool TAdvancedMediaStream::readChain(QFile &file, qint64 start, int volume)
{
    const qint64 size = file.size();
    QSet<qint64> visited;
    qint64 pos = start;
    while (pos >= 0 && pos < size) {
        // A chain that comes back to a header it has read would never end.
        if (visited.contains(pos))
            return fail(ams::ErrTable, QStringLiteral("%1: a bejegyzések lánca körbe ér").arg(file.fileName()));
        visited.insert(pos);
        // A header the file ends inside of is a cut archive, never its end: what follows the
        // cut would be silently missing from the installation.
        if (pos + ams::EntryHeaderSize > size)
            return fail(ams::ErrTable, QStringLiteral("%1: csonka bejegyzésfejléc").arg(file.fileName()));
        if (!file.seek(pos)) return fail(ams::ErrTable, file.errorString());
        const QByteArray h = file.read(ams::EntryHeaderSize);
        if (h.size() < ams::EntryHeaderSize)
            return fail(ams::ErrTable, QStringLiteral("%1: csonka bejegyzésfejléc").arg(file.fileName()));
        TAMSEntry e = parseEntry(h);
        // The header does not carry the volume; ensureVolume needs it later to open the right
        // file.
        e.Volume = quint16(volume);
        const qint64 nameBytes = e.HasLongName ? ams::LongNameSize : 0;
        // Summed in 64 bits, because the fields are 32 bits wide and a position near 4 GB plus a
        // length would wrap round and pass the check.
        if (qint64(e.DataPosition) + nameBytes + dataLength(e) > size)
            return fail(ams::ErrTable, QStringLiteral("%1: a bejegyzés adatai a fájl végén túl vannak").arg(file.fileName()));
        if (e.HasLongName) {
            if (!file.seek(e.DataPosition)) return fail(ams::ErrTable, file.errorString());
            const QByteArray ln = file.read(ams::LongNameSize);
            QByteArray cut = ln;
            const int zero = cut.indexOf('\0');
            if (zero >= 0) cut.truncate(zero);
            // Padded or cut to LongNameSize here and in the branch below, so that FindPart can
            // compare long names with a plain ==.
            e.LongName = mv::decodeText(cut, mv::TextCodec::Windows1250).leftJustified(ams::LongNameSize, u' ', true);
        } else {
            e.LongName = fixedText(e.ShortName).leftJustified(ams::LongNameSize, u' ', true);
        }
        m_entries.append(e);
        if (e.NextEntry < 0) break;
        // The next header exactly at the file's end was promised but cut away; one past the
        // end marks the last entry.
        if (e.NextEntry == size)
            return fail(ams::ErrTable, QStringLiteral("%1: a következő bejegyzés hiányzik").arg(file.fileName()));
        // In a volume of 1000 bytes a NextEntry of 400 goes on there, 1000 was refused above, and
        // 1001 or more sets pos to the size and ends the loop.
        pos = e.NextEntry < size ? qint64(e.NextEntry) : size;
    }
    m_volumeBytes += size;
    return true;
}

// Copies keep the file names of their volumes, so VolumeFileName works on m_firstVolume just as on
// the original. Plain concatenation of folder and name relies on m_tempFolder ending in a slash.
bool TAdvancedMediaStream::copyVolumes()
{
    QString current = m_fileName;
    for (int i = 1; i <= m_volumeCount; ++i) {
        QFile src;
        const mv::UserFileResult opened = mv::openUserFile(src, current);
        if (!opened.ok) return fail(ams::ErrOpen, opened.error);
        const QString copyName = m_tempFolder + QFileInfo(current).fileName();
        QFile dst;
        if (QString why; !createAmsWorkFile(m_tempFolder, QFileInfo(current).fileName(), dst, &why))
            return fail(ams::ErrOpen, QStringLiteral("%1: %2").arg(copyName, why));
        const qint64 total = src.size();
        qint64 done = 0;
        while (true) {
            // Called before the end test, so the handler also gets the final state with done equal
            // to total, and gets one call for an empty volume.
            if (OnAMSCopyFile) OnAMSCopyFile(current, m_volumeCount, i, total, done);
            if (done >= total) break;
            const QByteArray block = src.read(qMin(CopyChunk, total - done));
            if (block.isEmpty() || dst.write(block) != block.size())
                return fail(ams::ErrOpen, QStringLiteral("%1: másolási hiba").arg(current));
            done += block.size();
        }
        if (i == m_volumeCount) break;
        // The next volume: the same name with the extension of volume i + 1, maybe on another disk.
        const QString nextName = QFileInfo(VolumeFileName(m_fileName, i + 1)).fileName();
        QString folder = QFileInfo(current).absolutePath();
        // The handler is asked for every further volume, even one lying beside the last. It is
        // offered the previous volume's folder and answers through `path`: an empty path gives up,
        // and a folder without the file brings the question again, now with a message. Without a
        // handler the same folder is assumed, and a missing volume fails when the next round opens
        // it.
        if (OnAMSNextVolume) {
            QString message;
            while (true) {
                QString path = folder;
                OnAMSNextVolume(i + 1, message, path);
                if (path.trimmed().isEmpty()) return fail(ams::ErrOpen, QStringLiteral("Következő lemez hiba"));
                if (QFileInfo::exists(QDir(path).filePath(nextName))) {
                    folder = path;
                    break;
                }
                message = QStringLiteral("A megadott útvonal nem tartalmazza a következő (%1. sorszámú állományt.").arg(i + 1);
            }
        }
        current = QDir(folder).filePath(nextName);
    }
    // From here on all reading goes to the copies.
    m_firstVolume = m_tempFolder + QFileInfo(m_fileName).fileName();
    return true;
}

bool TAdvancedMediaStream::open(bool readAll)
{
    Close();
    m_entries.clear();
    m_volumeBytes = 0;
    m_errorDetail.clear();
    m_firstVolume = m_fileName;
    m_errorCode = 0;
    // Sets the final state without calling OnAMSError, since fail() has already told it. The code
    // left standing keeps FindEntry from returning entries of a half-read list.
    auto openFailed = [&](int code) {
        m_file.reset();
        m_openVolume = 0;
        m_errorCode = code;
        return false;
    };
    if (m_createIfMissing && !QFileInfo::exists(m_fileName)) {
        mv::SaveFile out(m_fileName);
        // The zero fill leaves the volume count at 0, so neither the copying nor the loop over
        // further volumes runs for a new archive. Major version 3 makes readHeader look for the
        // block size written at offset 69; the file is then opened and read like any other.
        QByteArray h(ams::HeaderSize, '\0');
        memcpy(h.data(), ams::Signature, 8);
        h[8] = 3; h[9] = 2; h[10] = 1; h[11] = 1;
        h[12] = 1;
        const double days = double(dateTimeZero().msecsTo(QDateTime::currentDateTime())) / 86400000.0;
        const double le = qToLittleEndian(days);
        memcpy(h.data() + 13, &le, sizeof le);
        const QByteArray comment = mv::encodeText(m_comment, mv::TextCodec::Windows1250).left(32);
        memcpy(h.data() + 37, comment.constData(), size_t(comment.size()));
        qToLittleEndian<quint32>(quint32(m_block.size()), h.data() + 69);
        if (!out.open(QIODevice::WriteOnly) || out.write(h + m_block) != h.size() + m_block.size() || !out.commit()) {
            fail(ams::ErrOpen, QStringLiteral("%1: %2").arg(m_fileName, out.errorString()));
            return openFailed(ams::ErrOpen);
        }
    }
    // The package and its volumes lie where the user put them: only plain files are read, a
    // pipe or a device in their place is refused at once.
    auto file = std::make_unique<QFile>();
    if (const mv::UserFileResult opened = mv::openUserFile(*file, m_fileName); !opened.ok) {
        fail(ams::ErrOpen, opened.error);
        return openFailed(ams::ErrOpen);
    }
    if (!readHeader(*file, true)) return openFailed(m_errorCode);
    if (readAll && m_copyToTemp && m_volumeCount > 1) {
        file.reset();
        if (!copyVolumes()) return openFailed(ams::ErrOpen);
        file = std::make_unique<QFile>();
        if (const mv::UserFileResult opened = mv::openUserFile(*file, m_firstVolume); !opened.ok) {
            fail(ams::ErrOpen, opened.error);
            return openFailed(ams::ErrOpen);
        }
    }
    // Only the first volume has the extra block between header and entries; the others start their
    // chain right after the header.
    const qint64 first = ams::HeaderSize + m_block.size();
    if (!readChain(*file, first, 1)) return openFailed(ams::ErrTable);
    if (readAll && m_volumeCount > 1) {
        for (int v = 2; v <= m_volumeCount; ++v) {
            QFile vol;
            // Opened just to read its chain and closed at the end of the round. Volumes that were
            // not copied must lie beside the first one, as only the file name changes.
            if (const mv::UserFileResult opened = mv::openUserFile(vol, VolumeFileName(m_firstVolume, v)); !opened.ok) {
                fail(ams::ErrTable, opened.error);
                return openFailed(ams::ErrTable);
            }
            if (!readChain(vol, ams::HeaderSize, v)) return openFailed(ams::ErrTable);
        }
    }
    // Handed over only when every chain was read, so a set m_file means a complete opening.
    m_file = std::move(file);
    m_openVolume = 1;
    m_errorCode = 0;
    if (OnAMSAction) OnAMSAction(ams::ActOpened);
    return true;
}

// Gives the first match, or -1. Names and tags are compared trimmed and without regard to case; an
// empty tag or an id of 0 matches anything.
int TAdvancedMediaStream::FindEntry(quint8 kind, const QString &name, qint32 id, const QString &tag) const
{
    const QString wantName = name.trimmed();
    const QString wantTag = tag.trimmed();
    for (int i = 0; i < m_entries.size(); ++i) {
        // While an error code stands nothing is found. A later successful extraction, closing an
        // open archive, or a new open() clears it.
        if (m_errorCode != 0) break;
        const TAMSEntry &e = m_entries[i];
        if (e.Kind != kind) continue;
        if (e.name().compare(wantName, Qt::CaseInsensitive) != 0) continue;
        // Only the first 9 characters of the stored tag count, so a longer wanted tag matches
        // nothing.
        if (!wantTag.isEmpty() && e.Tag.left(9).trimmed().compare(wantTag, Qt::CaseInsensitive) != 0) continue;
        if (id != 0 && e.Id != id) continue;
        return i;
    }
    return -1;
}

// Compares all five values exactly, unlike FindEntry: an id of 0 or an empty tag is no wildcard,
// and the long name must have its padding. Pass the values of an entry from the list.
int TAdvancedMediaStream::FindPart(quint8 kind, const QString &longName, int part, qint32 id, const QString &tag) const
{
    for (int i = 0; i < m_entries.size(); ++i) {
        const TAMSEntry &e = m_entries[i];
        if (e.Kind == kind && e.LongName == longName && e.Tag == tag && e.Id == id && e.Part == part) return i;
    }
    return -1;
}

bool TAdvancedMediaStream::ensureVolume(int volume)
{
    if (m_file && m_openVolume == volume) return true;
    // The new volume is opened before the old one is let go, so on failure m_file and m_openVolume
    // still belong together.
    auto file = std::make_unique<QFile>();
    if (const mv::UserFileResult opened = mv::openUserFile(*file, VolumeFileName(m_firstVolume, volume)); !opened.ok)
        return fail(ams::ErrRead, opened.error);
    m_file = std::move(file);
    m_openVolume = volume;
    return true;
}

// Appends the stored bytes of one entry or part to `collector`, skipping the long name that stands
// before them. The bounds are checked again because the volume may have been opened anew since its
// chain was read. A failure to write is also reported as ErrRead.
bool TAdvancedMediaStream::copyPart(const TAMSEntry &e, QIODevice *collector)
{
    if (!ensureVolume(e.Volume)) return false;
    const qint64 from = qint64(e.DataPosition) + (e.HasLongName ? ams::LongNameSize : 0);
    qint64 left = dataLength(e);
    if (from + left > m_file->size() || !m_file->seek(from))
        return fail(ams::ErrRead, QStringLiteral("A bejegyzés adatai a fájl végén túl vannak"));
    while (left > 0) {
        const QByteArray block = m_file->read(qMin(left, Chunk));
        if (block.isEmpty()) return fail(ams::ErrRead, m_file->errorString());
        if (collector->write(block) != block.size()) return fail(ams::ErrRead, collector->errorString());
        left -= block.size();
    }
    return true;
}

// Expands a zlib entry from all its parts, but copies only the one named part of a stored entry;
// ExtractToBytes joins those. The chain is followed forward only, so a split zlib entry must be
// named by its first part. On failure `target` may already hold some of the data, and the caller
// has to discard it.
bool TAdvancedMediaStream::ExtractToStream(QIODevice *target, int index)
{
    if (index < 0 || index >= m_entries.size()) return fail(ams::ErrGeneral, QStringLiteral("Nincs ilyen bejegyzés"));
    if (!m_file) return fail(ams::ErrClosed, QStringLiteral("Az állomány zárva van"));
    const TAMSEntry e = m_entries[index];
    // copyPart has already reported its failure as ErrRead; the test keeps OnAMSError from being
    // called twice for it.
    auto readFail = [&]() {
        if (m_errorCode != ams::ErrRead) fail(ams::ErrRead, m_errorDetail);
        return false;
    };
    if (e.Kind != ams::KindZlib) {
        if (!copyPart(e, target)) return readFail();
        m_errorCode = 0;
        if (OnAMSAction) OnAMSAction(ams::ActExtracted);
        return true;
    }
    // Collect the compressed bytes of every part, then expand exactly PlainSize bytes.
    std::unique_ptr<QIODevice> collector;
    // One fixed name for each object: a new extraction replaces a file left by an earlier one.
    const QString tempName = m_tempFolder + QStringLiteral("AMSFile.tmp");
    if (e.PlainSize <= ams::MemoryCollectLimit) {
        collector = std::make_unique<QBuffer>();
        collector->open(QIODevice::ReadWrite);
    } else {
        auto file = std::make_unique<QFile>();
        if (QString why; !createAmsWorkFile(m_tempFolder, QFileInfo(tempName).fileName(), *file, &why))
            return fail(ams::ErrRead, why);
        collector = std::move(file);
    }
    // What is collected is bounded by the declared sizes: a valid zlib stream of PlainSize
    // bytes is never longer than zlib's bound for it, and no chain of parts holds more than
    // the volumes themselves (parts laid over one area would be collected again and again).
    const qint64 collectLimit = qMin(qint64(compressBound(uLong(e.PlainSize))) + 64, m_volumeBytes);
    TAMSEntry part = e;
    for (int guard = 0;; ++guard) {
        if (guard > m_entries.size()) return fail(ams::ErrRead, QStringLiteral("A részek lánca nem ér véget"));
        if (collector->size() + dataLength(part) > collectLimit)
            return fail(ams::ErrRead, QStringLiteral("Ellentmondó méretek"));
        if (!copyPart(part, collector.get())) return readFail();
        // Part 0 is an entry that was not split. If a promised part is not in the list the
        // collecting just stops, and data that is then too short fails the size test after
        // inflating.
        if (part.Part == 0 || !part.Continued) break;
        const int next = FindPart(part.Kind, part.LongName, part.Part + 1, part.Id, part.Tag);
        if (next < 0) break;
        part = m_entries[next];
    }
    // Bounds the output before anything is expanded: 100 collected bytes allow a PlainSize of up
    // to 103264 (100 * 1032 + 64).
    const qint64 stored = collector->size();
    // deflate never expands more than 1032 to 1: a larger claim is a lie.
    if (qint64(e.PlainSize) > stored * 1032 + 64) return fail(ams::ErrRead, QStringLiteral("Ellentmondó méretek"));
    collector->seek(0);
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return fail(ams::ErrRead, QStringLiteral("zlib"));
    QByteArray out(int(Chunk), '\0');
    qint64 written = 0;
    int rc = Z_OK;
    bool ok = true;
    // With a PlainSize of 0 the loop is not entered, and the entry succeeds with nothing written.
    while (ok && rc != Z_STREAM_END && written < qint64(e.PlainSize)) {
        // zlib reads straight from this buffer, so it must live until the inner loop has used it
        // up.
        QByteArray in = collector->read(Chunk);
        if (in.isEmpty()) break;
        zs.next_in = reinterpret_cast<Bytef *>(in.data());
        zs.avail_in = uInt(in.size());
        while (ok && zs.avail_in > 0 && rc != Z_STREAM_END) {
            zs.next_out = reinterpret_cast<Bytef *>(out.data());
            zs.avail_out = uInt(out.size());
            rc = inflate(&zs, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END) {
                ok = false;
                break;
            }
            qint64 produced = out.size() - qint64(zs.avail_out);
            // Keeps the output to the declared size: for a PlainSize of 70000, a first full buffer
            // of 65536 bytes leaves room for 4464 more, whatever the stream still yields.
            produced = qMin(produced, qint64(e.PlainSize) - written);
            if (produced > 0 && target->write(out.constData(), produced) != produced) ok = false;
            written += produced;
            if (written >= qint64(e.PlainSize)) break;
        }
    }
    // The loops above leave by break and never by return, so zlib's state is freed on success and
    // failure alike.
    inflateEnd(&zs);
    // Closes the work file before its path is removed.
    collector.reset();
    mv::removePath(tempName, nullptr);
    if (!ok || written != qint64(e.PlainSize)) return fail(ams::ErrRead, QStringLiteral("Sérült tömörített adat"));
    m_errorCode = 0;
    if (OnAMSAction) OnAMSAction(ams::ActExtracted);
    return true;
}

// commit() is reached only after a complete extraction. ExtractToStream sends ActExtracted before
// that, so the event does not yet mean that the file is in place.
bool TAdvancedMediaStream::ExtractToFile(const QString &fileName, int index)
{
    mv::SaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly)) return fail(ams::ErrRead, QStringLiteral("%1: %2").arg(fileName, out.errorString()));
    if (!ExtractToStream(&out, index)) {
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) return fail(ams::ErrRead, QStringLiteral("%1: %2").arg(fileName, out.errorString()));
    return true;
}

// Joins the parts of a stored entry by extracting them one after another into the same buffer,
// with ActExtracted sent for each; a zlib entry comes whole from the first call. `ok` tells an
// empty entry from a failure, as both give an empty array.
QByteArray TAdvancedMediaStream::ExtractToBytes(int index, bool *ok)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    bool good = ExtractToStream(&buffer, index);
    TAMSEntry e = GetEntry(index);
    // The guard ends the walk after about as many rounds as there are entries.
    for (int guard = 0; good && e.Kind != ams::KindZlib && e.Continued && e.Part != 0; ++guard) {
        const int next = FindPart(e.Kind, e.LongName, e.Part + 1, e.Id, e.Tag);
        if (next < 0 || guard > m_entries.size()) break;
        // Stored parts never hold more than the volumes do.
        if (data.size() + dataLength(m_entries[next]) > m_volumeBytes) {
            good = fail(ams::ErrRead, QStringLiteral("Ellentmondó méretek"));
            break;
        }
        good = ExtractToStream(&buffer, next);
        e = m_entries[next];
    }
    if (ok) *ok = good;
    return good ? data : QByteArray();
}

// A failure gives a null string, which isEmpty() cannot tell from an empty entry.
QString TAdvancedMediaStream::ExtractToString(int index)
{
    bool ok = false;
    const QByteArray data = ExtractToBytes(index, &ok);
    return ok ? mv::decodeDetected(data) : QString();
}
