#pragma once
// The one way the program writes a file: a new work file is made beside the target and written,
// and only a whole, synced file takes the target's name; until then the old file stands as it
// was. Everything is done through the handle of the target's folder, held from the open to the
// commit: the work file is made new there (no link followed, nothing that stands at its name
// opened), every byte goes through its own descriptor, and the finished file takes the target's
// name by the open file itself. A link, a pipe or a folder put at the work name or at the target
// at any moment is refused by name, and nothing is written through it.
#include "platform/folderhandle.h"

#include <QFile>
#include <QFileDevice>
#include <QIODevice>
#include <QString>

#include <memory>

#include <sys/types.h>

namespace mv {

class SaveFile : public QIODevice {
    Q_OBJECT
public:
    explicit SaveFile(const QString &name, QObject *parent = nullptr);
    // Without a commit the work file goes (only while its name is still this file's).
    ~SaveFile() override;

    QString fileName() const { return m_name; }
    // Only WriteOnly (with Truncate, Text or Unbuffered) is taken. False with errorString()
    // naming the file or folder and what stands there.
    bool open(OpenMode mode) override;
    // Takes the written file in: every byte flushed and synced, the mode given, then the target
    // named to it, which must be nothing or a plain file. A failed last write leaves it
    // uncommitted, its error and errno kept; the work file is gone then. Closes the device.
    bool commit();
    // Writes out what is buffered (still under the work name); false with the error kept.
    bool flush();
    // Drops what was written: a later commit() takes nothing in and fails.
    void cancelWriting();

    // The permission bits the finished file gets (by default those of the file it replaces when
    // that is this user's own, a new file's otherwise: keptFileMode); never more than 0777.
    void setMode(mode_t mode) { m_mode = mode; m_modeSet = true; }
    // The descriptor of the work file while open, -1 otherwise.
    int handle() const { return m_fd; }
    // For a library that opens the file it writes only by a name: a descriptor of the work
    // file of the caller's own (closed by the caller once the library has let go of the file)
    // and, in `name`, the entry of that descriptor under /proc/self/fd. Opening that entry opens
    // this very work file, whatever is put at the work name or at the target meanwhile, and the
    // descriptor keeps it so even when the save is dropped first (its bytes then go with the
    // last descriptor, under no name). What is written through it is taken in by commit() as
    // the save's own writes are. -1 when the save is not open or the system has no such
    // entries (no /proc): the library must then write elsewhere and the file be copied in.
    int lendDescriptor(QByteArray *name) const;
    QFileDevice::FileError error() const { return m_error; }

    bool isSequential() const override { return false; }
    qint64 size() const override;
    bool seek(qint64 pos) override;

    // For tests: called at every commit after the last look at the place, just before the file
    // takes the target's name, with the target's path and the work file's name, so that a test
    // can plant something at either at the worst moment.
    using CommitHook = void (*)(const QString &target, const QString &workName);
    static void setCommitHook(CommitHook hook);

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    bool fail(QFileDevice::FileError error, const QString &text);
    bool openFolder(FolderHandle &folder, QString *error) const;
    bool takeIn(QString *error);
    void dropWorkFile();

    QString m_name;
    FolderHandle m_folder;
    QString m_target;    // the target's name in m_folder
    QString m_work;      // the work file's name in m_folder
    int m_fd = -1;
    std::unique_ptr<QFile> m_file;
    mode_t m_mode = 0;
    bool m_modeSet = false;
    bool m_cancelled = false;
    QFileDevice::FileError m_error = QFileDevice::NoError;
};

// Whether `name` is the work name a save gives its file just before taking it in: a save cut
// short by a kill at that moment leaves it beside the target.
bool isSaveWorkName(const QString &name);

} // namespace mv
