/*
 * Keeps a backup archive as two files: the data file holds the entries' bytes one after the other,
 * and the index file holds a header and fixed-size records that say where each entry lies. Opening
 * by name or by descriptor ends in startArchive, which checks the header and puts the index cursor
 * on the first record. The reading calls follow that cursor and look up the data through the
 * record; the adding calls all end in appendEntry, which writes at the end of both files. Whatever
 * fails goes through fail and whatever succeeds mostly through done, so the error code and the
 * caller's handlers stay in step. CheckEntries is meant to run on an open archive before
 * extraction, as it compares the records with the data without expanding any of it.
 */
#include "maintenance/mediastream.h"

#include <unistd.h>

#include "maintenance/routines.h"
#include "platform/codepage.h"
#include "platform/folderhandle.h"
#include "platform/savefile.h"
#include "platform/userfile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QtEndian>

#include <zlib.h>

#include <cerrno>

namespace {

constexpr qint64 StreamChunk = 64 * 1024;

// The last part of an archive entry's name, whichever separator it was stored with.
QString entryFileName(const QString &name)
{
    // With no separator both searches give -1, so the cut starts at 0 and the whole name stays;
    // "a\b/c.txt" gives "c.txt".
    return name.mid(qMax(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\')) + 1);
}

} // namespace

// Must be called right after the failed write, while errno still belongs to it. A target that is
// neither a file nor a SaveFile has no path, so only its own error text comes back.
QString ExtractWriteFailureText(const QIODevice *target, qint64 needed, const QString &shownName)
{
    // Saved first, because the calls below may overwrite errno.
    const int lastErrno = errno;
    const auto *file = qobject_cast<const QFileDevice *>(target);
    const auto *save = qobject_cast<const mv::SaveFile *>(target);
    const QString name = file ? file->fileName() : save ? save->fileName() : QString();
    const QString path = name.isEmpty() ? QString() : QDir::toNativeSeparators(QFileInfo(name).absoluteFilePath());
    const QString why = target ? target->errorString() : QString();
    if (path.isEmpty()) return why;
    QStorageInfo disk(QFileInfo(path).absolutePath());
    // A buffered write can lose the errno, so the free space is asked as well. The minimum of 1
    // makes a disk with 0 bytes free count as full even when needed is 0.
    const bool full = lastErrno == ENOSPC || (disk.isValid() && disk.bytesAvailable() < qMax<qint64>(needed, 1));
    if (!full) return QStringLiteral("%1: %2").arg(path, why);
    return QStringLiteral("Betelt a lemez: %1 (a(z) %2 kibontásához %3 bájt kell, szabad: %4 bájt)")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()),
             shownName.isEmpty() ? QFileInfo(path).fileName() : shownName)
        .arg(needed)
        .arg(qMax<qint64>(disk.bytesAvailable(), 0));
}

namespace {

// Writes a length byte at the given place and the text after it, so a field takes width + 1 bytes.
// The cut is made in characters before encoding, which fits because Windows-1250 uses one byte for
// each. The record must already have its full size; bytes behind a short text keep their zeros.
void putString(QByteArray &rec, int at, int width, const QString &text)
{
    const QByteArray bytes = mv::encodeText(text.left(width), mv::TextCodec::Windows1250);
    rec[at] = char(bytes.size());
    for (int i = 0; i < bytes.size(); ++i) rec[at + 1 + i] = bytes[i];
}

QString getString(const QByteArray &rec, int at, int width)
{
    // The byte is read as unsigned, or a length above 127 would turn negative. The limit keeps a
    // damaged length from running into the next field: 200 in a field of width 10 reads 10 bytes.
    const int len = qMin(int(quint8(rec[at])), width);
    return mv::decodeText(rec.mid(at + 1, len), mv::TextCodec::Windows1250);
}

// Numbers are little-endian on every machine, so an archive can be moved between them. Neither
// helper checks the range: at + 4 must lie within the record.
void putU32(QByteArray &rec, int at, quint32 v) { qToLittleEndian<quint32>(v, rec.data() + at); }
quint32 getU32(const QByteArray &rec, int at) { return qFromLittleEndian<quint32>(rec.constData() + at); }

int zlibLevel(mxs::Compression c)
{
    switch (c) {
    case mxs::Compression::None: return Z_NO_COMPRESSION;
    case mxs::Compression::Fastest: return Z_BEST_SPEED;
    case mxs::Compression::Max: return Z_BEST_COMPRESSION;
    case mxs::Compression::Default: break;
    }
    return Z_DEFAULT_COMPRESSION;
}

// The bytes behind the version stay zero until the first append writes its tally there; without
// the tally's mark CheckEntries skips that comparison.
QByteArray headerBytes()
{
    QByteArray h(mxs::HeaderSize, '\0');
    memcpy(h.data(), mxs::Magic, 10);
    putU32(h, 10, mxs::HeaderVersion);
    return h;
}

} // namespace

// The offsets are the file format and must match fromBytes exactly. The name's slot runs from 12
// up to 163, which leaves room for a length byte and 150 characters. A group of -1 is stored as
// 0xFFFFFFFF and comes back as -1 through the signed cast on reading.
QByteArray TStreamIndexEntry::toBytes() const
{
    QByteArray rec(mxs::EntrySize, '\0');
    rec[0] = char(Kind);
    putString(rec, 1, mxs::TagWidth, Tag);
    putString(rec, 12, mxs::NameWidth, Name);
    putU32(rec, 163, quint32(Group));
    putU32(rec, 167, StoredSize);
    putU32(rec, 171, DataOffset);
    putU32(rec, 175, PlainSize);
    return rec;
}

// The entry is reset first, so a short record leaves an empty one and not the values of the record
// before. Only the length is tested here; whether offsets and sizes make sense is for CheckEntries
// and the reading methods.
bool TStreamIndexEntry::fromBytes(const QByteArray &rec, TStreamIndexEntry &e)
{
    e = TStreamIndexEntry();
    if (rec.size() < mxs::EntrySize) return false;
    e.Kind = quint8(rec[0]);
    e.Tag = getString(rec, 1, mxs::TagWidth);
    e.Name = getString(rec, 12, mxs::NameWidth);
    e.Group = qint32(getU32(rec, 163));
    e.StoredSize = getU32(rec, 167);
    e.DataOffset = getU32(rec, 171);
    e.PlainSize = getU32(rec, 175);
    return true;
}

TMediaStream::TMediaStream() : m_windowsFolder(GetWindowsFolder()) {}

// Closing can call OnAction or OnMediaError, so whatever those handlers use must still exist when
// the stream is destroyed.
TMediaStream::~TMediaStream() { closeFiles(); }

// Files already open are not touched; the name counts at the next opening. A blank name becomes a
// default one, relative to the current folder.
void TMediaStream::setFileName(const QString &name)
{
    const QString n = name.trimmed();
    m_fileName = n.isEmpty() ? QStringLiteral("MediaStream.mss") : n;
}

// Only the last suffix is replaced: "/m/a.b.mss" gives "/m/a.b.mxi", and "/m/a" gives "/m/a.mxi".
// Dots in folder names do not matter, as the suffix is taken from the file's name alone.
QString TMediaStream::IndexFileName() const
{
    const QFileInfo fi(m_fileName);
    const QString suffix = fi.suffix();
    const QString base = suffix.isEmpty() ? m_fileName : m_fileName.left(m_fileName.size() - suffix.size() - 1);
    return base + QStringLiteral(".mxi");
}

// Returns false in every case, so a caller can report and leave in one statement. The code and the
// text are set before the handler runs, which may therefore read them.
bool TMediaStream::fail(int code, const QString &detail)
{
    m_errorCode = code;
    m_errorDetail = detail;
    if (OnMediaError) OnMediaError(code);
    return false;
}

// Only the code is cleared; the detail text of an earlier error remains, so it means something
// only beside a code other than 0.
void TMediaStream::done(int action)
{
    m_errorCode = 0;
    if (OnAction) OnAction(action);
}

// The outcome of opening is not returned: the caller has to look at the active state or the error
// code afterwards.
void TMediaStream::setActive(bool active)
{
    if (active == m_active) return;
    if (active) openFiles();
    else closeFiles();
}

bool TMediaStream::openFiles()
{
    m_errorCode = mxs::ErrOpen;
    m_errorDetail.clear();
    // Asked before opening, because opening for writing creates the file and the answer would then
    // be yes each time. startArchive writes a header only if the data file was not there.
    const bool existed = QFileInfo::exists(m_fileName);
    // A missing archive is created, also for reading: both files begin empty.
    const QIODevice::OpenMode mode = m_readOnly && existed ? QIODevice::ReadOnly : QIODevice::ReadWrite;
    // The archive lies where the user chose: only plain files are opened (a pipe or a device
    // in their place is refused at once, never waited on).
    // One written to is opened or made through its folder's handle, no link followed.
    auto openArchiveFile = [](QFile &file, const QString &path, QIODevice::OpenMode how, QString *why) {
        if (how == QIODevice::ReadOnly) {
            const mv::UserFileResult opened = mv::openUserFile(file, path);
            if (!opened.ok) *why = opened.error;
            return opened.ok;
        }
        const QFileInfo info(path);
        mv::FolderHandle folder;
        if (!folder.open(info.absolutePath(), false, why)) return false;
        const int fd = mv::openFileToWrite(folder, info.fileName(), mv::newFileMode(), why);
        if (fd < 0) return false;
        // On success the QFile owns the descriptor and closes it; on failure it does not take it
        // over, so it is closed by hand below.
        if (file.open(fd, how, QFileDevice::AutoCloseHandle)) return true;
        ::close(fd);
        *why = file.errorString();
        return false;
    };
    m_data = std::make_unique<QFile>();
    m_index = std::make_unique<QFile>();
    if (QString why; !openArchiveFile(*m_data, m_fileName, mode, &why)) {
        // Both pointers are dropped together, so a failed opening never leaves half an archive
        // behind.
        m_data.reset();
        m_index.reset();
        return fail(mxs::ErrOpen, why);
    }
    const bool indexExisted = QFileInfo::exists(IndexFileName());
    const QIODevice::OpenMode indexMode = m_readOnly && indexExisted ? QIODevice::ReadOnly : QIODevice::ReadWrite;
    if (QString why; !openArchiveFile(*m_index, IndexFileName(), indexMode, &why)) {
        m_data.reset();
        m_index.reset();
        return fail(mxs::ErrOpen, why);
    }
    return startArchive(existed);
}

// Takes over both descriptors whatever the outcome: one that a QFile accepted is closed with it,
// the other by hand, so the caller must not close them again. Here an empty index, not a missing
// data file, marks a new archive.
bool TMediaStream::OpenHandles(int dataFd, int indexFd)
{
    if (m_active) closeFiles();
    m_errorCode = mxs::ErrOpen;
    m_errorDetail.clear();
    m_data = std::make_unique<QFile>();
    m_index = std::make_unique<QFile>();
    const bool dataOpen = m_data->open(dataFd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle);
    const bool indexOpen = m_index->open(indexFd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle);
    if (!dataOpen || !indexOpen) {
        if (!dataOpen) ::close(dataFd);
        if (!indexOpen) ::close(indexFd);
        m_data.reset();
        m_index.reset();
        return fail(mxs::ErrOpen, QStringLiteral("A mentésfájl nem nyitható meg"));
    }
    return startArchive(m_index->size() > 0);
}

// Expects both files open. A fresh header is read back through the same test as an old one, so a
// header that could not be written is noticed at once.
bool TMediaStream::startArchive(bool existed)
{
    if (!existed) {
        m_index->write(headerBytes());
        m_index->seek(0);
    }
    const QByteArray header = m_index->read(mxs::HeaderSize);
    if (header.size() < mxs::HeaderSize || memcmp(header.constData(), mxs::Magic, 10) != 0) {
        // Not a backup archive: it stays closed and says so by its code.
        m_data.reset();
        m_index.reset();
        m_active = false;
        return fail(mxs::ErrMagic, QStringLiteral("Nem mentésfájl"));
    }
    m_indexPos = mxs::HeaderSize;
    // Set before done, so that the handler told of the opening already sees an active archive.
    m_active = true;
    done(mxs::ActOpened);
    return true;
}

// Closing what is not open succeeds silently, without calling a handler. Otherwise both files are
// released even if flushing fails, and the failure is reported afterwards.
bool TMediaStream::closeFiles()
{
    if (!m_data && !m_index) {
        m_active = false;
        return true;
    }
    m_errorCode = mxs::ErrClose;
    bool ok = true;
    if (m_data) ok = m_data->flush() || !m_data->isWritable();
    // The flush stands to the left of ok, so the index is flushed even when the data file's flush
    // has failed. A file opened for reading has nothing to flush and cannot spoil the result.
    if (m_index) ok = (m_index->flush() || !m_index->isWritable()) && ok;
    m_data.reset();
    m_index.reset();
    m_active = false;
    if (!ok) return fail(mxs::ErrClose, QStringLiteral("A fájl lezárása nem sikerült"));
    done(mxs::ActClosed);
    return true;
}

// Counts in records from the first one (origin 0), from the cursor (1) or from the index's end
// (any other value). With three records, -1 from the end lands on entry 2, the last. A place
// before the first record is refused and the cursor stays; one past the end is accepted and
// EndOfIndex then reports it.
void TMediaStream::SeekEntry(int index, int origin)
{
    if (!m_active) return;
    m_errorCode = mxs::ErrSeek;
    const qint64 step = qint64(mxs::EntrySize) * index;
    qint64 pos = m_indexPos;
    if (origin == 0) pos = mxs::HeaderSize + step;
    else if (origin == 1) pos += step;
    else pos = m_index->size() + step;
    if (pos < mxs::HeaderSize) {
        fail(mxs::ErrSeek, QStringLiteral("A pozíció a fejléc elé esne"));
        return;
    }
    m_indexPos = pos;
    done(mxs::ActPositioned);
}

int TMediaStream::EntryIndex() const
{
    return m_active ? int((m_indexPos - mxs::HeaderSize) / mxs::EntrySize) : 0;
}

// An error counts as the end too, so a loop that reads until the end stops after a failed read
// instead of repeating it for ever.
bool TMediaStream::EndOfIndex() const
{
    if (!m_active || m_errorCode != 0) return true;
    return m_indexPos >= m_index->size();
}

// The division drops an incomplete record at the end, which CheckEntries refuses separately.
int TMediaStream::EntryCount() const
{
    if (!m_active) return 0;
    return int((m_index->size() - mxs::HeaderSize) / mxs::EntrySize);
}

// Moves the file's own position but not m_indexPos, so callers can look at a record without losing
// the cursor.
bool TMediaStream::readRecordAt(qint64 pos, TStreamIndexEntry &entry)
{
    if (!m_index->seek(pos)) return false;
    return TStreamIndexEntry::fromBytes(m_index->read(mxs::EntrySize), entry);
}

// The cursor moves only after a good read. At the end of the index this is a failure reported as a
// cut record, so EndOfIndex has to be asked first.
bool TMediaStream::ReadEntry(bool advance, TStreamIndexEntry &entry)
{
    entry = TStreamIndexEntry();
    if (!m_active) return false;
    m_errorCode = mxs::ErrRead;
    if (!readRecordAt(m_indexPos, entry)) return fail(mxs::ErrRead, QStringLiteral("Csonka indexrekord"));
    if (advance) m_indexPos += mxs::EntrySize;
    done(mxs::ActRecordRead);
    return true;
}

// Gives the bytes as stored; a compressed entry is not expanded. A negative count stands for the
// whole StoredSize. The limit tested is the data file's end, not the entry's, so the caller keeps
// offset and count within the entry. The cursor has moved on even if the data then cannot be read.
bool TMediaStream::ReadEntryData(QByteArray &buffer, qint64 offset, qint64 count)
{
    TStreamIndexEntry e;
    if (!ReadEntry(true, e)) return false;
    m_errorCode = mxs::ErrRead;
    const qint64 n = count < 0 ? qint64(e.StoredSize) : count;
    const qint64 from = qint64(e.DataOffset) + offset;
    if (offset < 0 || from + n > m_data->size() || !m_data->seek(from))
        return fail(mxs::ErrRead, QStringLiteral("A bejegyzés a mentésfájl végén túl van (%1)").arg(e.Name));
    buffer = m_data->read(n);
    if (buffer.size() != n) return fail(mxs::ErrRead, m_data->errorString());
    done(mxs::ActBytesRead);
    return true;
}

// Leaves the index cursor to the caller. The count applies only to entries stored as they are; a
// compressed one is expanded to its end. After a false return the target may hold part of the
// data, and the caller has to discard it.
bool TMediaStream::writeEntryTo(const TStreamIndexEntry &e, QIODevice *target, qint64 offset, qint64 count)
{
    m_errorCode = mxs::ErrCopy;
    m_stopped = false;
    // A stop asked for is not a media error: no error handler is told of it.
    auto stopAsked = [&](int code) {
        // Asked after each written block, the last one included, so a stop that arrives then still
        // makes the whole copy count as stopped. m_stopped tells this case from a real error.
        if (!OnStopAsked || !OnStopAsked()) return false;
        m_stopped = true;
        m_errorCode = code;
        m_errorDetail = QStringLiteral("A kibontás megszakítva (%1)").arg(e.Name);
        return true;
    };
    const qint64 dataSize = m_data->size();
    if (e.Kind != mxs::KindZlib) {
        const qint64 n = count < 0 ? qint64(e.StoredSize) : count;
        // Summed in 64 bits: offset and size are 32-bit values whose sum can pass 4 GiB and would
        // wrap to a small, seemingly valid position.
        const qint64 from = qint64(e.DataOffset) + offset;
        if (offset < 0 || from + n > dataSize || !m_data->seek(from))
            return fail(mxs::ErrCopy, QStringLiteral("A bejegyzés a mentésfájl végén túl van (%1)").arg(e.Name));
        qint64 left = n;
        while (left > 0) {
            const QByteArray block = m_data->read(qMin(left, StreamChunk));
            if (block.isEmpty()) return fail(mxs::ErrCopy, m_data->errorString());
            if (target->write(block) != block.size()) return fail(mxs::ErrCopy, ExtractWriteFailureText(target, n, entryFileName(e.Name)));
            left -= block.size();
            if (stopAsked(mxs::ErrCopy)) return false;
        }
        return true;
    }
    // Expansion: exactly PlainSize bytes, never more, from the entry's own stored bytes.
    m_errorCode = mxs::ErrExpand;
    const qint64 from = qint64(e.DataOffset) + qMax<qint64>(offset, 0);
    const qint64 end = qint64(e.DataOffset) + e.StoredSize;
    // An entry with no stored bytes passes this test but fails below as cut short, since even an
    // empty zlib stream has a few bytes.
    if (end > dataSize || from > end || !m_data->seek(from))
        return fail(mxs::ErrExpand, QStringLiteral("A bejegyzés a mentésfájl végén túl van (%1)").arg(e.Name));
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return fail(mxs::ErrExpand, QStringLiteral("zlib"));
    QByteArray out(int(StreamChunk), '\0');
    qint64 left = end - from;
    qint64 written = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        QByteArray in;
        if (zs.avail_in == 0) {
            if (left <= 0) break;
            in = m_data->read(qMin(left, StreamChunk));
            if (in.isEmpty()) break;
            left -= in.size();
            zs.next_in = reinterpret_cast<Bytef *>(in.data());
            zs.avail_in = uInt(in.size());
        }
        // Uses up all the input before the outer loop goes round, because zlib points into the
        // block read above and that block is gone with the next pass.
        while (zs.avail_in > 0 && rc != Z_STREAM_END) {
            zs.next_out = reinterpret_cast<Bytef *>(out.data());
            zs.avail_out = uInt(out.size());
            rc = inflate(&zs, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END) {
                inflateEnd(&zs);
                return fail(mxs::ErrExpand, QStringLiteral("Sérült tömörített adat (%1)").arg(e.Name));
            }
            const qint64 produced = out.size() - qint64(zs.avail_out);
            // Tested before writing, so the target never gets more than the record promises. With
            // PlainSize 100000 a full first block of 65536 bytes leaves at most 34464 for the
            // rest.
            if (written + produced > qint64(e.PlainSize)) {
                inflateEnd(&zs);
                return fail(mxs::ErrExpand, QStringLiteral("A kibontott adat hosszabb a jelzettnél (%1)").arg(e.Name));
            }
            if (produced > 0 && target->write(out.constData(), produced) != produced) {
                inflateEnd(&zs);
                return fail(mxs::ErrExpand, ExtractWriteFailureText(target, qint64(e.PlainSize), entryFileName(e.Name)));
            }
            written += produced;
            if (stopAsked(mxs::ErrExpand)) {
                inflateEnd(&zs);
                return false;
            }
        }
    }
    inflateEnd(&zs);
    // Both conditions are needed: zlib reports the stream's end only after its checksum has
    // matched, and the count catches a sound stream that is shorter than the record says.
    if (rc != Z_STREAM_END || written != qint64(e.PlainSize))
        return fail(mxs::ErrExpand, QStringLiteral("Csonka tömörített adat (%1)").arg(e.Name));
    return true;
}

// The cursor passes the entry before the copy starts, so it stands on the next record even when
// the copy fails. Handlers hear of the record read first and of the copied data after it.
bool TMediaStream::CopyEntryData(QIODevice *target, qint64 offset, qint64 count)
{
    TStreamIndexEntry e;
    if (!ReadEntry(true, e)) return false;
    if (!writeEntryTo(e, target, offset, count)) return false;
    done(mxs::ActDataCopied);
    return true;
}

// Writes in a fixed order: data, then the record, then the header's tally. A failure in between
// leaves data that no record covers, and CheckEntries refuses such an archive. The entry's offset
// and sizes are filled in here. A null source adds no bytes when not compressing.
bool TMediaStream::appendEntry(TStreamIndexEntry &e, QIODevice *source, bool compress)
{
    m_errorCode = mxs::ErrWrite;
    const qint64 start = m_data->size();
    // The record holds offsets in 32 bits, so no entry can start beyond 4 GiB.
    if (start > qint64(0xFFFFFFFFu)) return fail(mxs::ErrWrite, QStringLiteral("A mentésfájl túl nagy"));
    e.DataOffset = quint32(start);
    if (!m_data->seek(start)) return fail(mxs::ErrWrite, m_data->errorString());
    qint64 plain = 0;
    if (!compress) {
        while (source && !source->atEnd()) {
            const QByteArray block = source->read(StreamChunk);
            if (block.isEmpty()) break;
            if (m_data->write(block) != block.size()) return fail(mxs::ErrWrite, m_data->errorString());
            plain += block.size();
        }
        e.StoredSize = e.PlainSize = quint32(plain);
    } else {
        m_errorCode = mxs::ErrCompress;
        z_stream zs{};
        if (deflateInit(&zs, zlibLevel(m_compression)) != Z_OK) return fail(mxs::ErrCompress, QStringLiteral("zlib"));
        QByteArray out(int(StreamChunk), '\0');
        qint64 stored = 0;
        bool finished = false;
        while (!finished) {
            QByteArray in = source && !source->atEnd() ? source->read(StreamChunk) : QByteArray();
            // An empty block means the source has ended, and Z_FINISH makes zlib write out what it
            // still holds. An empty source goes straight to this step and still yields a valid
            // short stream.
            const int flush = in.isEmpty() ? Z_FINISH : Z_NO_FLUSH;
            plain += in.size();
            zs.next_in = reinterpret_cast<Bytef *>(in.data());
            zs.avail_in = uInt(in.size());
            do {
                zs.next_out = reinterpret_cast<Bytef *>(out.data());
                zs.avail_out = uInt(out.size());
                const int rc = deflate(&zs, flush);
                if (rc == Z_STREAM_ERROR) {
                    deflateEnd(&zs);
                    return fail(mxs::ErrCompress, QStringLiteral("zlib"));
                }
                const qint64 produced = out.size() - qint64(zs.avail_out);
                if (produced > 0 && m_data->write(out.constData(), produced) != produced) {
                    deflateEnd(&zs);
                    return fail(mxs::ErrWrite, m_data->errorString());
                }
                stored += produced;
                if (rc == Z_STREAM_END) finished = true;
            } while (zs.avail_out == 0 && !finished);
        }
        deflateEnd(&zs);
        e.StoredSize = quint32(stored);
        e.PlainSize = quint32(plain);
    }
    m_errorCode = mxs::ErrWrite;
    // The sizes were already cut to 32 bits above, where 4294967296 bytes would have become 0.
    // This test on the 64-bit values stops such a record before it reaches the index.
    if (plain > qint64(0xFFFFFFFFu) || m_data->size() > qint64(0xFFFFFFFFu))
        return fail(mxs::ErrWrite, QStringLiteral("A bejegyzés túl nagy (%1)").arg(e.Name));
    // The data is handed to the system before the record that points to it is written.
    if (!m_data->flush()) return fail(mxs::ErrWrite, m_data->errorString());
    const QByteArray rec = e.toBytes();
    if (!m_index->seek(m_index->size()) || m_index->write(rec) != rec.size() || !m_index->flush())
        return fail(mxs::ErrWrite, m_index->errorString());
    // The header's tally follows the record, so a cut anywhere leaves fewer than it says.
    QByteArray tally(12, '\0');
    memcpy(tally.data(), mxs::TallyMark, 4);
    // Counted from the index after the new record was flushed, so that record is included.
    putU32(tally, 4, quint32((m_index->size() - mxs::HeaderSize) / mxs::EntrySize));
    putU32(tally, 8, quint32(m_data->size()));
    if (!m_index->seek(mxs::TallyAt) || m_index->write(tally) != tally.size() || !m_index->flush())
        return fail(mxs::ErrWrite, m_index->errorString());
    return true;
}

// Tag and name are cut here as toBytes would cut them, so messages about the entry show the name
// as it is stored.
TStreamIndexEntry TMediaStream::newEntry(quint8 kind, const QString &name, qint32 group, const QString &tag)
{
    TStreamIndexEntry e;
    e.Kind = kind;
    e.Tag = tag.left(mxs::TagWidth);
    e.Name = name.left(mxs::NameWidth);
    e.Group = group;
    return e;
}

// The bytes go in as they are, whatever the kind says; only AddStream compresses, and AddFile
// through it.
bool TMediaStream::AddBuffer(const QByteArray &buffer, quint8 kind, const QString &name, qint32 group, const QString &tag)
{
    if (!m_active || m_readOnly) {
        // A closed or read-only archive is no media error: the code is 0 and no handler is called,
        // so only the return value tells that nothing was added.
        m_errorCode = 0;
        return false;
    }
    TStreamIndexEntry e = newEntry(kind, name, group, tag);
    QByteArray copy = buffer;
    QBuffer source(&copy);
    source.open(QIODevice::ReadOnly);
    if (!appendEntry(e, &source, false)) return false;
    done(mxs::ActBufferAdded);
    return true;
}

// KindZlib is what turns compression on. A source that can seek is read from its beginning
// wherever it stood; a sequential one from where it is. With a null source a section marker gets
// the size 0 that CheckEntries demands.
bool TMediaStream::AddStream(QIODevice *source, quint8 kind, const QString &name, qint32 group, const QString &tag)
{
    if (!m_active || m_readOnly) {
        m_errorCode = 0;
        return false;
    }
    TStreamIndexEntry e = newEntry(kind, name, group, tag);
    if (source && !source->isSequential()) source->seek(0);
    if (!appendEntry(e, source, kind == mxs::KindZlib)) return false;
    done(mxs::ActStreamAdded);
    return true;
}

bool TMediaStream::AddFile(const QString &path, quint8 kind, const QString &name, qint32 group, const QString &tag)
{
    if (!m_active || m_readOnly) {
        m_errorCode = 0;
        return false;
    }
    // Only a plain file is read into the archive: a pipe or a device in its place would hold
    // the backup for ever or fill the archive without end, and a link put there by another user
    // would carry whatever it leads to into the archive.
    QFile f;
    mv::UserFileOptions options;
    options.refuseLinks = true;
    const mv::UserFileResult opened = mv::openUserFile(f, path, options);
    if (!opened.ok) return fail(mxs::ErrWrite, opened.error);
    return AddStream(&f, kind, name, group, tag);
}

// Starts at the cursor, not at the first record, so an earlier SeekEntry or read decides what is
// skipped. Reaching the end puts the cursor back on the first record. A closed archive, or a
// selection without a handler, returns true with nothing extracted.
bool TMediaStream::extractLoop(const QString &folder, qint32 group, bool selected)
{
    m_errorCode = mxs::ErrCopy;
    if (!m_active || (selected && !OnExtractable)) {
        m_errorCode = 0;
        return true;
    }
    QString root = folder.trimmed();
    bool rootMade = false;
    int counter = 1;
    while (true) {
        if (m_indexPos >= m_index->size()) {
            m_indexPos = mxs::HeaderSize;
            m_errorCode = 0;
            return true;
        }
        TStreamIndexEntry e;
        m_errorCode = mxs::ErrCopy;
        if (!readRecordAt(m_indexPos, e)) return fail(mxs::ErrCopy, QStringLiteral("Csonka indexrekord"));
        bool take;
        if (selected) {
            // Reset for each record, so the handler has to ask for every entry it wants. Section
            // markers are offered to it too, whereas the other mode skips them.
            take = false;
            OnExtractable(e, take);
        } else {
            take = e.Kind != mxs::KindSection && (group == -1 || e.Group == group);
        }
        if (!take) {
            m_indexPos += mxs::EntrySize;
            continue;
        }
        // The target folder is made only when the first entry is taken, so a run that takes
        // nothing leaves no folder behind.
        if (!rootMade) {
            if (root.isEmpty()) root = QDir::currentPath();
            QString why;
            if (!mv::makeFolderPath(root, &why)) return fail(mxs::ErrCopy, QStringLiteral("A célkönyvtár nem hozható létre: %1").arg(why));
            if (!root.endsWith(u'/')) root += u'/';
            rootMade = true;
        }
        QString name = e.Name;
        if (OnExtract) OnExtract(name, counter);
        QString target, why;
        // Resolved after OnExtract has run, so a name the handler changed has to pass the same
        // check as one from the archive.
        if (!ArchiveEntryTarget(name, root, m_windowsFolder, &target, &why))
            return fail(mxs::ErrCopy, QStringLiteral("Nem engedélyezett név a mentésben: %1").arg(why));
        if (!mv::makeFolderPath(QFileInfo(target).absolutePath(), &why))
            return fail(mxs::ErrCopy, QStringLiteral("A könyvtár nem hozható létre: %1").arg(why));
        mv::SaveFile out(target);
        if (!out.open(QIODevice::WriteOnly)) return fail(mxs::ErrCopy, QStringLiteral("%1: %2").arg(target, out.errorString()));
        // Moved before the copy: after a failed or stopped one, a new call goes on with the next
        // entry. The failures above leave the cursor on the entry that caused them.
        m_indexPos += mxs::EntrySize;
        if (!writeEntryTo(e, &out, 0, -1)) {
            out.cancelWriting();
            return false;
        }
        // The last buffered bytes reach the disk here: a disk that fills now is told as full.
        if (!out.commit()) return fail(mxs::ErrCopy, ExtractWriteFailureText(&out, qint64(e.PlainSize), entryFileName(e.Name)));
        ++counter;
    }
}

bool TMediaStream::ExtractAll(const QString &folder, qint32 group) { return extractLoop(folder, group, false); }

bool TMediaStream::ExtractSelected(const QString &folder) { return extractLoop(folder, -1, true); }

// Compares index and sizes only; damaged compressed bytes show up when the entry is expanded.
// Refusals come back as text and not through fail, so neither the error code nor a handler is
// involved. The cursor returns to the first record either way.
bool TMediaStream::CheckEntries(QString *error)
{
    // Every refusal names the archive, so the user knows which file the message is about.
    const QString archive = QDir::toNativeSeparators(m_fileName);
    auto bad = [&](const QString &why) {
        if (error) *error = QStringLiteral("%1: %2").arg(archive, why);
        m_indexPos = mxs::HeaderSize;
        return false;
    };
    if (!m_active) return bad(QStringLiteral("A mentésfájl nincs megnyitva"));
    const qint64 indexSize = m_index->size();
    if ((indexSize - mxs::HeaderSize) % mxs::EntrySize != 0) return bad(QStringLiteral("Csonka indexfájl"));
    const qint64 dataSize = m_data->size();
    // Nothing is written under this root: it only lets the names be judged by the same function
    // that extraction uses, before any file is made.
    const QString probeRoot = QStringLiteral("/probe/");
    // Each entry is appended at the data file's end and its record written after it, so the
    // records of a whole archive cover the data file from its first byte to its last, one after
    // the other. A record lost from the index (a cut or damaged index) leaves bytes no record
    // accounts for: the files they held would silently be missing from a restore.
    qint64 covered = 0;
    for (qint64 pos = mxs::HeaderSize; pos < indexSize; pos += mxs::EntrySize) {
        TStreamIndexEntry e;
        if (!readRecordAt(pos, e)) return bad(QStringLiteral("Olvashatatlan indexrekord"));
        if (qint64(e.DataOffset) + e.StoredSize > dataSize)
            return bad(QStringLiteral("A bejegyzés a mentésfájl végén túl van (%1)").arg(e.Name));
        // With stored sizes 100, 0 and 50 the offsets have to be 0, 100 and 100. If the first
        // record is lost, the next one starts at 100 while covered is still 0.
        if (qint64(e.DataOffset) != covered)
            return bad(QStringLiteral("Az index sérült: a(z) %1. bejegyzés (%2) adatai a(z) %3. bájtnál kezdődnek, az előző "
                                      "bejegyzés a(z) %4. bájtnál ér véget")
                           .arg((pos - mxs::HeaderSize) / mxs::EntrySize + 1)
                           .arg(e.Name)
                           .arg(e.DataOffset)
                           .arg(covered));
        covered += e.StoredSize;
        if (e.Kind == mxs::KindSection) {
            // A section marker carries no data.
            if (e.StoredSize != 0) return bad(QStringLiteral("Adatot hordozó szakaszjelző (%1)").arg(e.Name));
            continue;
        }
        if (e.Kind != mxs::KindZlib && e.StoredSize != e.PlainSize)
            return bad(QStringLiteral("Ellentmondó méretek (%1)").arg(e.Name));
        // deflate never expands more than 1032 to 1: a larger claim is a lie.
        if (e.Kind == mxs::KindZlib && qint64(e.PlainSize) > qint64(e.StoredSize) * 1032 + 64)
            return bad(QStringLiteral("Ellentmondó méretek (%1)").arg(e.Name));
        QString why;
        if (!ArchiveEntryTarget(e.Name, probeRoot, m_windowsFolder, nullptr, &why))
            return bad(QStringLiteral("Nem engedélyezett név a mentésben: %1").arg(why));
    }
    // Catches records lost from the end, which the loop cannot see: with 150 bytes of data and the
    // last record of 50 gone, covered stops at 100.
    if (covered != dataSize)
        return bad(QStringLiteral("Hiányos index: a bejegyzések a(z) %1 bájtos adatállományból csak %2 bájtot fednek le, "
                                  "az indexből rekordok vesztek el")
                       .arg(dataSize)
                       .arg(covered));
    // The tally of an archive written with one: both files cut at the same record's end still
    // hold fewer records and bytes than it counted. (More records than counted are what a writer
    // that keeps no tally appends to such an archive; each of them was checked above.)
    if (!m_index->seek(mxs::TallyAt)) return bad(QStringLiteral("Olvashatatlan indexfej"));
    const QByteArray tally = m_index->read(12);
    if (tally.size() != 12) return bad(QStringLiteral("Olvashatatlan indexfej"));
    if (memcmp(tally.constData(), mxs::TallyMark, 4) == 0) {
        const qint64 records = (indexSize - mxs::HeaderSize) / mxs::EntrySize;
        const qint64 counted = getU32(tally, 4), countedBytes = getU32(tally, 8);
        // If the tally says 3 records and 150 bytes and both files were cut to 2 records and 100
        // bytes, every test above passes and only this one notices.
        if (records < counted || dataSize < countedBytes)
            return bad(QStringLiteral("Csonka mentés: a mentésfájl %1 bejegyzést és %2 bájt adatot tartalmazott, "
                                      "most %3 bejegyzés és %4 bájt van benne")
                           .arg(counted)
                           .arg(countedBytes)
                           .arg(records)
                           .arg(dataSize));
    }
    m_indexPos = mxs::HeaderSize;
    return true;
}
