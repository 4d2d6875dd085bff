#pragma once
// Records of one fixed size kept back to back, in memory or in a file, with a record pointer:
// open with a record size, position, read a record into a caller's buffer, write one from it,
// append. The contents of a record are the caller's. The file has no header: record n occupies
// bytes n * RecordSize .. (n + 1) * RecordSize - 1; a partial record at the end is not counted.
//
// No operation raises: a failure fires OnError and the operation answers false or 0. Every
// operation but Open does nothing while the store is closed.
//
// Rewriting a file: OpenRewrite starts an empty store written beside the file; Append the
// records; Close puts the new file in place in one step. Until then the old file stays whole,
// so a failure while rewriting loses nothing.
#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;

class TPlainDB {
public:
    enum TDataManifest { pdbMemory, pdbPersistentFile, pdbTemporalFile };

    TPlainDB();
    ~TPlainDB();
    TPlainDB(const TPlainDB &) = delete;
    TPlainDB &operator=(const TPlainDB &) = delete;

    // Changing either while open closes first.
    void SetDataManifest(TDataManifest Value);
    TDataManifest DataManifest() const { return m_manifest; }
    void SetDataName(const QString &Name);
    QString DataName() const { return m_dataName; }

    // Closes first when open. Memory: a new empty store. Files: an existing file is opened and
    // a missing one created (OnDataCreated). Readers share a file, a writer has it alone: a
    // ReadOnly store opens while other readers have the file open but not while a writer has;
    // a writing store opens only when nobody else has it open. The pointer is at record 0.
    // The result is whether the store is open.
    bool Open(quint16 RecordSize);
    // An empty store that replaces the file (persistent or temporal) when Close commits it.
    bool OpenRewrite(quint16 RecordSize);
    // OnDataClosing, then the store is released: a rewrite is put in place, a temporal file
    // deleted, a memory store lost. Closed afterwards in any case.
    void Close();
    // Drops a rewrite without touching the old file; closes.
    void CancelRewrite();
    bool Active() const { return m_device != nullptr; }
    quint16 RecordSize() const { return m_recordSize; }

    void MoveBy(int N);
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    void First();
    // After the last record (GoTo(GetRecordCount())).
    void Last();
    void GoTo(int N);
    int GetRecNo();
    int GetRecordCount();
    bool Eof();
    bool Bof();

    // RecordSize bytes from the pointer into Buffer (fewer at the end of the store; the rest
    // of Buffer unchanged; Buffer grows to RecordSize when shorter). With StickyPointer the
    // pointer then returns to where the read began.
    bool Read(QByteArray &Buffer);
    // RecordSize bytes of Buffer (zero-filled when shorter) at the pointer, over a record or
    // growing the store; with StickyPointer the pointer returns to where the write began.
    bool Write(const QByteArray &Buffer);
    // Last, then Write.
    bool Append(const QByteArray &Buffer);
    // Appends copies of Filler until the store holds at least Count records (stopping when an
    // append adds none); the record count, 0 when closed.
    int Extend(int Count, const QByteArray &Filler);

    bool StickyPointer = true;
    bool AutoCreate = true;
    // Taken at the next Open of a file: the store is read only (Write, Append and Extend fail)
    // and shares the file with other readers.
    bool ReadOnly = false;
    std::function<void()> OnDataCreated;
    std::function<void()> OnDataClosing;
    std::function<void()> OnError;

    // Why the store could not be opened, naming the file and what stands in its place (a link,
    // a pipe, a device, a folder, a file too large, a file another program holds); empty when
    // nothing failed to open.
    QString ErrorString() const { return m_error; }

private:
    bool fail();
    bool failOpen(const QString &why);
    QString m_error;
    bool openFile(quint16 recordSize, bool rewrite);
    void release(bool commit);

    TDataManifest m_manifest = pdbMemory;
    QString m_dataName = QStringLiteral("Temporal.tmp");
    std::unique_ptr<QIODevice> m_device;
    int m_lockFd = -1;
    bool m_rewrite = false;
    bool m_readOnly = false;
    qint64 m_pos = 0;
    quint16 m_recordSize = 0;
};
