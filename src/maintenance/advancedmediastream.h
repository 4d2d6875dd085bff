#pragma once
// The update archive reader: one ".ams" file, or a set of volumes (the ".ams" file and beside
// it the same name with the extensions ".001", ".002", ...). A 101-byte header, an optional
// block, then in each volume a chain of 90-byte entry headers linked by their NextEntry
// offsets. Entries are stored, or zlib-compressed and possibly split into parts over volumes.
// Only reading is done here (and the header of a new, empty archive).
//
// API summary
//   TAdvancedMediaStream ams; ams.setFileName("x.ams");
//   ams.Open()          whole entry table of every volume (a volume set is copied into the
//                       private folder first when CopyFilesToTemp)
//   ams.OpenInPlace()   the first volume's table only, nothing copied
//   ams.AMSErrorCode()  0 or a negative code; TAdvancedMediaStream::ErrorText(code)
//   ams.EntryCount(), ams.GetEntry(i)
//   ams.FindEntry(kind, name, id, tag), ams.FindPart(kind, longName, part, id, tag)
//   ams.ExtractToStream(device, i), ams.ExtractToFile(path, i), ams.ExtractToBytes(i),
//   ams.ExtractToString(i)
//   ams.Close()
//   Callbacks: OnAMSError(code), OnAMSAction(action), OnAMSCopyFile(...), OnAMSNextVolume(...)
//
// Safety: each volume's chain is followed with cycle detection and at most as many headers as
// the file can hold; a header cut by the file's end, and an entry whose data would lie beyond
// its volume's end, are refused when the table is read (code -9); an expansion writes exactly
// PlainSize bytes, refuses a claimed size that deflate could not produce from the stored bytes,
// and collects no more compressed bytes than the declared sizes allow. Entry names are only data here:
// whoever writes files for them passes them through ArchiveEntryTarget (routines.h).
#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include "platform/userfile.h"
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;

// The private folders of the reader are the work folders of this name (routines.h).
inline const QString AmsTempFolderName = QStringLiteral("TolvarQuorvelAms");

namespace ams {
constexpr int HeaderSize = 101;
constexpr int EntryHeaderSize = 90;
constexpr int LongNameSize = 255;
constexpr int ShortNameSize = 32;
constexpr int TagSize = 10;
inline constexpr unsigned char Signature[8] = {0x5D, 0xAA, 0x41, 0x4D, 0x53, 0x00, 0x00, 0x00};
// Compressed data up to this size is collected in memory, larger in a file.
constexpr qint64 MemoryCollectLimit = 10 * 1024 * 1024;

constexpr quint8 KindMarker = 0;
constexpr quint8 KindText = 2;
constexpr quint8 KindZlib = 3;

enum Error : int {
    ErrGeneral = -1, ErrOpen = -2, ErrClose = -3, ErrRead = -4, ErrCopy = -5, ErrNotFound = -6,
    ErrCreate = -7, ErrNotAms = -8, ErrTable = -9, ErrWrite = -10, ErrCompress = -11,
    ErrExpand = -12, ErrClosed = -13, ErrRequest = -14, ErrIndex = -15
};
enum Action : int { ActOpened = 0, ActExtracted = 4, ActClosed = 9 };
} // namespace ams

// One entry of the table.
struct TAMSEntry {
    quint8 Kind = 0;
    qint32 Id = 0;
    quint32 StoredSize = 0;
    quint32 DataPosition = 0;
    quint32 PlainSize = 0;
    QByteArray ShortName;   // 32 bytes as in the file
    QString LongName;       // 255 characters, blank padded
    QString Tag;            // 10 characters as in the file
    quint16 Volume = 1;     // 1: the ".ams" file, n: the extension n - 1 as three digits
    quint8 Continued = 0;
    quint16 Part = 0;
    quint32 PartSize = 0;
    quint8 HasLongName = 0;
    quint8 Byte69 = 0;
    qint32 NextEntry = -1;
    QByteArray Bytes74;     // 16 bytes carried as read

    // The trimmed long name (what FindEntry compares).
    QString name() const { return LongName.left(254).trimmed(); }
};

class TAdvancedMediaStream {
public:
    TAdvancedMediaStream();
    ~TAdvancedMediaStream();
    TAdvancedMediaStream(const TAdvancedMediaStream &) = delete;
    TAdvancedMediaStream &operator=(const TAdvancedMediaStream &) = delete;

    QString FileName() const { return m_fileName; }
    // Closes when active; trimmed; empty gives "default.ams"; a name without extension (no
    // ".", or a "." only at the end) gets ".ams".
    void setFileName(const QString &name);

    bool Active() const { return m_file != nullptr; }
    bool Open();
    bool OpenInPlace();
    void Close();

    int AMSErrorCode() const { return m_errorCode; }
    // What the last failure was, in words, beside the code.
    QString ErrorDetail() const { return m_errorDetail; }
    static QString ErrorText(int code);

    // Header values of the first volume (after an open).
    QString HeaderMegjegyzes() const { return m_comment; }
    void setHeaderMegjegyzes(const QString &comment);
    int VolumeCount() const { return m_volumeCount; }
    int MajorVersion() const { return m_majorVersion; }
    QDateTime CreationTime() const { return m_created; }
    QByteArray OptionalBlock() const { return m_block; }
    void setOptionalBlock(const QByteArray &block) { m_block = block; }

    int VolumeSize() const { return m_volumeSize; }
    void setVolumeSize(int size) { m_volumeSize = size <= 0 ? 0 : qMax(size, 1024); }
    bool CopyFilesToTemp() const { return m_copyToTemp; }
    void setCopyFilesToTemp(bool copy) { m_copyToTemp = copy; }
    // A missing archive is created with a new header (true by default).
    bool CreateIfMissing() const { return m_createIfMissing; }
    void setCreateIfMissing(bool create) { m_createIfMissing = create; }
    // The private folder of volume copies and large expansions (ends in '/').
    QString TempFolder() const { return m_tempFolder; }

    std::function<void(int code)> OnAMSError;
    std::function<void(int action)> OnAMSAction;
    std::function<void(const QString &fileName, int volumeCount, int volumeIndex, qint64 fileSize,
                       qint64 progressSize)> OnAMSCopyFile;
    // Asked for the folder of volume `volumeIndex` (starts as the folder of the current one);
    // `message` explains a repeated ask. An empty path stops the opening.
    std::function<void(int volumeIndex, const QString &message, QString &nextVolumePath)> OnAMSNextVolume;

    int EntryCount() const { return int(m_entries.size()); }
    TAMSEntry GetEntry(int index) const;
    const QList<TAMSEntry> &Entries() const { return m_entries; }

    // The first entry of `kind` whose trimmed long name equals `name` (no case), whose tag
    // (first 9 characters, trimmed) equals `tag` (no case) when `tag` is not empty, and whose
    // Id equals `id` unless `id` is 0; -1 when none.
    int FindEntry(quint8 kind, const QString &name, qint32 id, const QString &tag) const;
    // The entry of that kind, whole long name, whole tag, Id and Part; -1 when none.
    int FindPart(quint8 kind, const QString &longName, int part, qint32 id, const QString &tag) const;

    bool ExtractToStream(QIODevice *target, int index);
    // Deletes an existing file first; written atomically.
    bool ExtractToFile(const QString &fileName, int index);
    // The entry's bytes, following a split stored entry through its parts.
    QByteArray ExtractToBytes(int index, bool *ok = nullptr);
    // The same as text (UTF-8 when well-formed, else Windows-1250).
    QString ExtractToString(int index);

    // The volume file of volume `volume` for the archive `firstVolume` (1: the name itself).
    static QString VolumeFileName(const QString &firstVolume, int volume);

private:
    bool open(bool readAll);
    bool fail(int code, const QString &detail);
    bool readHeader(QFile &file, bool first);
    bool readChain(QFile &file, qint64 start, int volume);
    bool copyVolumes();
    bool ensureVolume(int volume);
    bool copyPart(const TAMSEntry &e, QIODevice *collector);

    QString m_fileName = QStringLiteral("default.ams");
    QString m_firstVolume;     // the volume set's first file as opened (maybe the private copy)
    std::unique_ptr<QFile> m_file;
    int m_openVolume = 0;
    int m_errorCode = 0;
    QString m_errorDetail;
    QString m_comment;
    int m_volumeCount = 0;
    int m_majorVersion = 0;
    QDateTime m_created;
    QByteArray m_block;
    int m_volumeSize = 0;
    bool m_copyToTemp = true;
    bool m_createIfMissing = true;
    QString m_tempFolder;
    std::unique_ptr<mv::UserLock> m_tempInUse;   // held while the folder is in use
    QList<TAMSEntry> m_entries;
    qint64 m_volumeBytes = 0;   // the sizes of the volumes whose tables were read
};
