#include "printing/fixedrecordfile.h"
#include "platform/errnotext.h"
#include "platform/folderhandle.h"
#include "platform/savefile.h"
#include "platform/userfile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

TPlainDB::TPlainDB() = default;

TPlainDB::~TPlainDB()
{
    // A rewrite not closed by its owner is dropped, never half put in place.
    if (m_rewrite) CancelRewrite();
    else Close();
}

bool TPlainDB::fail()
{
    if (OnError) OnError();
    return false;
}

bool TPlainDB::failOpen(const QString &why)
{
    m_error = why;
    return fail();
}

void TPlainDB::SetDataManifest(TDataManifest Value)
{
    if (Value == m_manifest) return;
    Close();
    m_manifest = Value;
}

void TPlainDB::SetDataName(const QString &Name)
{
    if (Name == m_dataName) return;
    Close();
    m_dataName = Name;
}

bool TPlainDB::Open(quint16 RecordSize)
{
    Close();
    if (RecordSize == 0) return fail();
    if (m_manifest == pdbMemory) {
        auto buffer = std::make_unique<QBuffer>();
        if (!buffer->open(QIODevice::ReadWrite)) return fail();
        m_device = std::move(buffer);
        m_recordSize = RecordSize;
        m_pos = 0;
        return true;
    }
    return openFile(RecordSize, false);
}

bool TPlainDB::OpenRewrite(quint16 RecordSize)
{
    Close();
    if (RecordSize == 0 || m_manifest == pdbMemory) return fail();
    return openFile(RecordSize, true);
}

bool TPlainDB::openFile(quint16 recordSize, bool rewrite)
{
    // An advisory lock on the file itself, which every store of the program takes for as long
    // as it is open: shared by readers, exclusive for a writer.
    const bool readOnly = ReadOnly && !rewrite;
    const bool existed = QFileInfo::exists(m_dataName);
    m_error.clear();
    // A store written is never reached through a link, neither in its place nor in a folder of
    // the data root on its way: the open would create or lock the link's target, the rewrite
    // replace it.
    if (const QString problem = readOnly ? QString() : mv::savePlaceProblem(m_dataName); !problem.isEmpty())
        return failOpen(problem);
    // Not waiting on a pipe or device that stands in the file's place, nor following a link
    // (a dangling one would create its target): only a plain file is used, reached through its
    // folder's handle (a missing store is made new, as a read of it finds it empty).
    const QFileInfo place(m_dataName);
    mv::FolderHandle folder;
    QString why;
    if (!folder.open(place.absolutePath(), false, &why)) return failOpen(why);
    int fd = -1;
    if (!readOnly) {
        fd = mv::openFileToWrite(folder, place.fileName(), 0644, &why);
    } else {
        if (folder.kindOf(place.fileName()) == mv::EntryKind::Missing) {
            const int made = mv::openFileToWrite(folder, place.fileName(), 0644, &why);
            if (made < 0) return failOpen(why);
            ::close(made);
        }
        fd = folder.openFile(place.fileName(), &why);
    }
    const QString shown = QDir::toNativeSeparators(m_dataName);
    if (fd < 0) return failOpen(why);
    struct stat st = {};
    // A store is read whole into its window: a huge file in its place is refused unread.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > mv::MaxTextFileSize) {
        ::close(fd);
        if (S_ISREG(st.st_mode))
            return failOpen(QStringLiteral("A(z) %1 túl nagy (%2 bájt), nem olvasható be.").arg(shown).arg(qint64(st.st_size)));
        return failOpen(mv::notAFileText(m_dataName, mv::entryKind(m_dataName)));
    }
    if (::flock(fd, (readOnly ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
        ::close(fd);
        return failOpen(QStringLiteral("A(z) %1 állományt egy másik program használja.").arg(shown));
    }
    std::unique_ptr<QIODevice> device;
    if (rewrite) {
        auto save = std::make_unique<mv::SaveFile>(m_dataName);
        if (!save->open(QIODevice::WriteOnly)) {
            ::close(fd);
            return failOpen(save->errorString());
        }
        device = std::move(save);
    } else {
        // Read through the checked and locked handle itself, never the name again.
        auto file = std::make_unique<QFile>();
        file->setFileName(m_dataName);
        const int own = ::dup(fd);
        if (own < 0 || !file->open(own, readOnly ? QIODevice::ReadOnly : QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
            if (own >= 0) ::close(own);
            ::close(fd);
            return fail();
        }
        device = std::move(file);
    }
    m_lockFd = fd;
    m_device = std::move(device);
    m_rewrite = rewrite;
    m_readOnly = readOnly;
    m_recordSize = recordSize;
    m_pos = 0;
    if (!existed && OnDataCreated) OnDataCreated();
    return true;
}

void TPlainDB::release(bool commit)
{
    if (!m_device) return;
    bool ok = true;
    if (auto *save = qobject_cast<mv::SaveFile *>(m_device.get())) {
        // A refused take-in names the file and what stands in its way.
        if (commit && !(ok = save->commit())) m_error = save->errorString();
        else if (!commit) save->cancelWriting();
    }
    m_device.reset();
    if (m_lockFd >= 0) {
        ::close(m_lockFd);
        m_lockFd = -1;
    }
    if (m_manifest == pdbTemporalFile && !mv::removePath(m_dataName, nullptr)) ok = false;
    m_rewrite = false;
    m_readOnly = false;
    m_recordSize = 0;
    m_pos = 0;
    if (!ok) fail();
}

void TPlainDB::Close()
{
    if (!m_device) return;
    if (OnDataClosing) OnDataClosing();
    release(true);
}

void TPlainDB::CancelRewrite()
{
    if (!m_device) return;
    if (!m_rewrite) { Close(); return; }
    release(false);
}

void TPlainDB::MoveBy(int N)
{
    if (m_device) m_pos += qint64(N) * m_recordSize;
}

void TPlainDB::First()
{
    if (m_device) m_pos = 0;
}

void TPlainDB::Last()
{
    if (m_device) GoTo(GetRecordCount());
}

void TPlainDB::GoTo(int N)
{
    if (m_device) m_pos = qint64(N) * m_recordSize;
}

int TPlainDB::GetRecNo()
{
    return m_device ? int(m_pos / m_recordSize) : 0;
}

int TPlainDB::GetRecordCount()
{
    return m_device ? int(m_device->size() / m_recordSize) : 0;
}

bool TPlainDB::Eof()
{
    return m_device && GetRecNo() == GetRecordCount();
}

bool TPlainDB::Bof()
{
    return m_device && GetRecNo() == 0;
}

bool TPlainDB::Read(QByteArray &Buffer)
{
    if (!m_device) return false;
    if (m_pos < 0 || !m_device->seek(qMin(m_pos, m_device->size()))) return fail();
    const QByteArray data = m_pos >= m_device->size() ? QByteArray() : m_device->read(m_recordSize);
    if (Buffer.size() < m_recordSize) Buffer.resize(m_recordSize, '\0');
    std::copy(data.cbegin(), data.cend(), Buffer.begin());
    if (!StickyPointer) m_pos += data.size();
    return true;
}

bool TPlainDB::Write(const QByteArray &Buffer)
{
    if (!m_device) return false;
    if (m_readOnly) return fail();
    QByteArray record = Buffer.left(m_recordSize);
    if (record.size() < m_recordSize) record.append(QByteArray(m_recordSize - record.size(), '\0'));
    if (m_pos < 0) return fail();
    // A pointer past the end grows the store with zero bytes up to it.
    if (m_pos > m_device->size()) {
        if (!m_device->seek(m_device->size())) return fail();
        const QByteArray gap(m_pos - m_device->size(), '\0');
        if (m_device->write(gap) != gap.size()) return fail();
    }
    if (!m_device->seek(m_pos) || m_device->write(record) != record.size()) return fail();
    if (!StickyPointer) m_pos += record.size();
    return true;
}

bool TPlainDB::Append(const QByteArray &Buffer)
{
    if (!m_device) return false;
    Last();
    return Write(Buffer);
}

int TPlainDB::Extend(int Count, const QByteArray &Filler)
{
    if (!m_device) return 0;
    if (m_readOnly) {
        fail();
        return GetRecordCount();
    }
    while (GetRecordCount() < Count) {
        const int before = GetRecordCount();
        if (!Append(Filler) || GetRecordCount() == before) break;
    }
    return GetRecordCount();
}
