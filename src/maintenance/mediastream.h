#pragma once
// The backup archive: a data file (".mxs") holding the bytes of every entry one after the
// other, and an index file (".mxi": 34-byte header, then one 199-byte record per entry).
// Entries are stored as they are or zlib-compressed (Kind 6). The archive knows nothing of
// companies; the data and program backups lay their descriptors on it.
//
// API summary
//   TMediaStream ms; ms.setFileName("x.mxs"); ms.setReadOnly(true); ms.Open();
//   ms.Active(), ms.ErrorCode()               0 after success, else a code of MediaError
//   ms.AddBuffer(bytes, kind, name, group, tag)   stored entry
//   ms.AddStream(device, kind, name, group, tag)  whole device; Kind 6 compressed
//   ms.AddFile(path, kind, name, group, tag)
//   ms.SeekEntry(i, origin), ms.EntryIndex(), ms.EndOfIndex(), ms.EntryCount()
//   ms.ReadEntry(advance, entry), ms.ReadEntryData(buffer, offset, count),
//   ms.CopyEntryData(target, offset, count)   Kind 6 expanded to exactly PlainSize bytes
//   ms.ExtractAll(folder, group)              every entry of a group (-1: all) as a file
//   ms.ExtractSelected(folder)                the entries OnExtractable approves
//   ms.CheckEntries(&error)                   every record readable, its bytes inside the data
//                                             file, the records covering that file whole, as
//                                             many records and bytes as the header's tally
//                                             says (archives written with one) and each name
//                                             safe: the check before a restore
//   ms.Close()
//   Callbacks: OnMediaError(code), OnAction(action), OnExtract(name&, counter),
//              OnExtractable(entry, extractable&).
//
// Safety: every name written by ExtractAll/ExtractSelected passes ArchiveEntryTarget
// (routines.h): a name that is absolute, carries a drive letter or "..", or would leave the
// folder stops the extraction with code 257 and writes nothing for it; "{win}" stands only for
// the machine settings file. Sizes are checked against the data file, and an expansion never
// writes more than the record's PlainSize.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;

namespace mxs {
constexpr int HeaderSize = 34;
constexpr int EntrySize = 199;
constexpr int NameWidth = 150;
constexpr int TagWidth = 10;
inline constexpr char Magic[] = "ZUNDA_MMS ";   // ten characters, the last a blank
constexpr quint32 HeaderVersion = 1000;
// The account the header keeps of its archive in bytes that older archives leave zero: a mark,
// the number of records and the data file's size, rewritten after every entry added. A reader
// that does not know it skips those bytes as before; an archive with the mark whose files hold
// fewer records or bytes than it says was cut, even when both files end at one record's end.
constexpr int TallyAt = 14;
inline constexpr char TallyMark[] = "MXT1";   // four characters

// Entry kinds.
constexpr quint8 KindSection = 1;   // section marker, no data
constexpr quint8 KindValue = 3;     // stored text value
constexpr quint8 KindZlib = 6;      // zlib-compressed data

// The code of the operation under way (MediaErrorText turns it into a message).
enum MediaError : int {
    ErrRead = 0x100,
    ErrCopy = 0x101,
    ErrWrite = 0x200,
    ErrOpen = 0x1000,
    ErrClose = 0x2000,
    ErrSeek = 0x3100,
    ErrPosition = 0x3200,
    ErrCompress = 0x4000,
    ErrExpand = 0x4100,
    ErrTemp = 0x4200,
    ErrMagic = 0xFFFF
};

// Actions told to OnAction.
enum MediaAction : int {
    ActOpened = 0, ActPositioned = 1, ActRecordRead = 2, ActBytesRead = 3,
    ActBufferAdded = 4, ActStreamAdded = 5, ActDataCopied = 6, ActClosed = 9
};

enum class Compression { None, Fastest, Default, Max };
} // namespace mxs

// One index record. Name and Tag are the texts (Windows-1250 in the file).
struct TStreamIndexEntry {
    quint8 Kind = 0;
    QString Tag;
    QString Name;
    qint32 Group = 0;
    quint32 StoredSize = 0;
    quint32 DataOffset = 0;
    quint32 PlainSize = 0;

    // The 199 bytes of the record, and back (false when `bytes` is shorter).
    QByteArray toBytes() const;
    static bool fromBytes(const QByteArray &bytes, TStreamIndexEntry &entry);
};

// Why a file being extracted (`target`) could not be written, naming it (as `shownName` when
// given: the file the user knows, not a staging name). A buffered write reports a full disk
// only later and then without a reason of its own, so the disk is asked: one without room for
// the `needed` bytes (or a write refused for want of room) says that the disk is full, which
// folder, and how much the file needs. Called right after the failed write or commit.
QString ExtractWriteFailureText(const QIODevice *target, qint64 needed, const QString &shownName = QString());

class TMediaStream {
public:
    TMediaStream();
    ~TMediaStream();
    TMediaStream(const TMediaStream &) = delete;
    TMediaStream &operator=(const TMediaStream &) = delete;

    // The data file; an empty or blank name gives "MediaStream.mss". Trimmed.
    QString FileName() const { return m_fileName; }
    void setFileName(const QString &name);
    // The index file: the data file's name with the extension ".mxi".
    QString IndexFileName() const;

    bool Active() const { return m_active; }
    void setActive(bool active);
    void Open() { setActive(true); }
    // Opens the archive on two files the caller opened for reading and writing (through a
    // folder handle, so no name is looked up again), taking them over: a new archive when the
    // index is empty. False with ErrorCode() as Open.
    bool OpenHandles(int dataFd, int indexFd);
    void Close() { setActive(false); }

    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    int ErrorCode() const { return m_errorCode; }
    // What the last failure was, in words (for the message beside the code).
    QString ErrorDetail() const { return m_errorDetail; }

    mxs::Compression DefaultCompression() const { return m_compression; }
    void setDefaultCompression(mxs::Compression level) { m_compression = level; }

    // The folder the "{win}" marker stands for (the machine settings folder by default).
    QString WindowsFolder() const { return m_windowsFolder; }
    void setWindowsFolder(const QString &folder) { m_windowsFolder = folder; }

    std::function<void(int errorCode)> OnMediaError;
    std::function<void(int action)> OnAction;
    std::function<void(QString &name, int counter)> OnExtract;
    std::function<void(const TStreamIndexEntry &entry, bool &extractable)> OnExtractable;
    // Asked after each block written while an entry is extracted or copied, so that even one
    // large entry (a company database) can be stopped part-way: true stops the work, the entry
    // under way is left unfinished (an extracted file is dropped, never taken in), and Stopped()
    // tells the stop apart from a failure.
    std::function<bool()> OnStopAsked;
    bool Stopped() const { return m_stopped; }

    // Index cursor. Origin 0: from the first record, 1: from the current one, 2: from the end.
    void SeekEntry(int index, int origin);
    int EntryIndex() const;
    bool EndOfIndex() const;
    // Number of whole records in the index; 0 while inactive.
    int EntryCount() const;
    // Reads the record at the cursor (a cleared entry when none could be read); without
    // `advance` the cursor stays.
    bool ReadEntry(bool advance, TStreamIndexEntry &entry);
    // Reads the record at the cursor (advancing), then `count` stored bytes (-1: StoredSize)
    // from `offset` of its data, as stored.
    bool ReadEntryData(QByteArray &buffer, qint64 offset, qint64 count);
    // Reads the record at the cursor (advancing) and writes its data to `target`: a Kind 6
    // entry expanded whole into exactly PlainSize bytes, any other `count` bytes (-1:
    // StoredSize) from `offset`.
    bool CopyEntryData(QIODevice *target, qint64 offset, qint64 count);

    // Appends an entry of the bytes as they are (never compressed, whatever `kind` says).
    bool AddBuffer(const QByteArray &buffer, quint8 kind, const QString &name, qint32 group, const QString &tag);
    // Appends the whole content of `source` (read from its start); Kind 6 compresses it.
    bool AddStream(QIODevice *source, quint8 kind, const QString &name, qint32 group, const QString &tag);
    bool AddFile(const QString &path, quint8 kind, const QString &name, qint32 group, const QString &tag);

    // Writes every entry of `group` (-1: of every group) except section markers as a file
    // under `folder` (created when missing). Leaves the cursor at record 0 after a whole pass.
    bool ExtractAll(const QString &folder, qint32 group);
    // The same for the entries OnExtractable approves (nothing without the handler).
    bool ExtractSelected(const QString &folder);

    // Reads every record and checks it: the data lies inside the data file right after the
    // previous record's (the first at 0), a section marker holds none, a stored entry's sizes
    // agree, and the name is a safe entry name; the records together cover the whole data file,
    // so an index that lost records is refused. False with `error` (the archive's name, then
    // why) at the first fault.
    // The cursor returns to record 0.
    bool CheckEntries(QString *error);

private:
    bool openFiles();
    bool startArchive(bool existed);
    bool closeFiles();
    bool fail(int code, const QString &detail);
    void done(int action);
    bool readRecordAt(qint64 pos, TStreamIndexEntry &entry);
    static TStreamIndexEntry newEntry(quint8 kind, const QString &name, qint32 group, const QString &tag);
    bool appendEntry(TStreamIndexEntry &entry, QIODevice *source, bool compress);
    bool writeEntryTo(const TStreamIndexEntry &entry, QIODevice *target, qint64 offset, qint64 count);
    bool extractLoop(const QString &folder, qint32 group, bool selected);

    QString m_fileName = QStringLiteral("MediaStream.mss");
    bool m_active = false;
    bool m_readOnly = false;
    int m_errorCode = 0;
    bool m_stopped = false;
    QString m_errorDetail;
    mxs::Compression m_compression = mxs::Compression::Default;
    QString m_windowsFolder;
    std::unique_ptr<QFile> m_data;
    std::unique_ptr<QFile> m_index;
    qint64 m_indexPos = 0;
};
