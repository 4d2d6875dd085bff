#pragma once
// Entries that are not plain files, planted where the program expects one: a pipe (FIFO), a
// folder, a socket, a link to /dev/zero (a device without end), or a device node of its own
// with /dev/zero's numbers (1:5), made in the test's folder where the system lets the test make
// one (QVERIFY_PLANTED skips that row elsewhere). Never anything with /dev/null's numbers, and
// nothing renamed over a device.
//
// FifoWatchdog keeps a test that regresses from hanging: should a reader block in opening a
// planted pipe, the watchdog opens the pipe's other end after its deadline, the reader gets an
// empty file and the test fails on what it checks instead of waiting for ever.
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <cerrno>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// What a table test plants in a file's place, each row of it.
inline const QStringList &plantedKinds()
{
    static const QStringList kinds{QStringLiteral("fifo"), QStringLiteral("folder"), QStringLiteral("zerolink"),
                                   QStringLiteral("device")};
    return kinds;
}

// Makes a character device at `path` with the numbers of /dev/zero, so that a reader that
// slipped past the check would read zeros without end. Empty when made; otherwise why not:
// making device nodes needs a right the test may not have, and a folder on a nodev mount holds
// the node but opens none.
inline QString plantZeroDevice(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mknod(native.constData(), S_IFCHR | 0600, makedev(1, 5)) != 0)
        return QStringLiteral("no device node can be made here (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        ::unlink(native.constData());
        return QStringLiteral("the folder opens no device (%1)").arg(QString::fromLocal8Bit(std::strerror(error)));
    }
    ::close(fd);
    return QString();
}

// Plants `kind` ("fifo", "folder", "socket", "zerolink" or "device") at `path`, making its folder.
inline bool plantEntry(const QString &path, const QString &kind)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray native = QFile::encodeName(path);
    if (kind == QLatin1String("fifo")) return ::mkfifo(native.constData(), 0600) == 0;
    if (kind == QLatin1String("folder")) return QDir().mkdir(path);
    if (kind == QLatin1String("zerolink")) return ::symlink("/dev/zero", native.constData()) == 0;
    if (kind == QLatin1String("device")) return plantZeroDevice(path).isEmpty();
    if (kind == QLatin1String("socket")) {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        if (size_t(native.size()) >= sizeof addr.sun_path) return false;
        std::memcpy(addr.sun_path, native.constData(), size_t(native.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0) return false;
        const bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0;
        ::close(fd);  // the socket file stays; nothing listens on it
        return bound;
    }
    return false;
}

// Plants `kind` at `path` in a test function: a failure fails the test, except a device the
// system does not let the test make, which skips the row and says why.
#define QVERIFY_PLANTED(path, kind)                                                                     \
    do {                                                                                                \
        const QString plantedPath_ = (path), plantedKind_ = (kind);                                     \
        if (plantedKind_ == QLatin1String("device")) {                                                  \
            QDir().mkpath(QFileInfo(plantedPath_).absolutePath());                                      \
            const QString why_ = plantZeroDevice(plantedPath_);                                         \
            if (!why_.isEmpty()) QSKIP(qPrintable(why_));                                               \
        } else {                                                                                        \
            QVERIFY2(plantEntry(plantedPath_, plantedKind_), qPrintable(plantedPath_ + u' ' + plantedKind_)); \
        }                                                                                               \
    } while (false)

// The rows of a table test over what may be planted in a file's place: "planted" (for
// plantEntry) and "found" (the words a refusal names it by). A link to /dev/zero is refused as
// a link where links are refused, otherwise as the device it leads to.
inline void addPlantedRows(bool linksRefused)
{
    QTest::addColumn<QString>("planted");
    QTest::addColumn<QString>("found");
    QTest::newRow("fifo") << QStringLiteral("fifo") << QStringLiteral("csővezeték (FIFO)");
    QTest::newRow("folder") << QStringLiteral("folder") << QStringLiteral("mappa");
    QTest::newRow("link to /dev/zero") << QStringLiteral("zerolink")
                                       << (linksRefused ? QStringLiteral("hivatkozás") : QStringLiteral("eszközfájl"));
    QTest::newRow("device") << QStringLiteral("device") << QStringLiteral("eszközfájl");
}

// What stands at `path`: "fifo", "folder", "socket", "link", "file", "device" or "" (nothing).
inline QString plantedKind(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return QString();
    if (S_ISFIFO(st.st_mode)) return QStringLiteral("fifo");
    if (S_ISDIR(st.st_mode)) return QStringLiteral("folder");
    if (S_ISSOCK(st.st_mode)) return QStringLiteral("socket");
    if (S_ISLNK(st.st_mode)) return QStringLiteral("link");
    if (S_ISREG(st.st_mode)) return QStringLiteral("file");
    return QStringLiteral("device");
}

// Every entry under `root` with the bytes of plain files and the kind of anything else
// ("<fifo>", "<folder>", ...); pipes are never opened. A plain file larger than `sizeOnlyAbove`
// bytes (when given) is recorded by its size alone, unread.
inline QMap<QString, QByteArray> plantedTree(const QString &root, qint64 sizeOnlyAbove = -1)
{
    QMap<QString, QByteArray> m;
    QDirIterator it(root, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        const QString kind = plantedKind(p);
        QByteArray value = '<' + kind.toLatin1() + '>';
        if (kind == QLatin1String("file")) {
            QFile f(p);
            if (sizeOnlyAbove >= 0 && f.size() > sizeOnlyAbove) value = "<file of " + QByteArray::number(f.size()) + " bytes>";
            else value = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
        }
        m.insert(QDir(root).relativeFilePath(p), value);
    }
    return m;
}

class FifoWatchdog {
public:
    explicit FifoWatchdog(QStringList fifos, std::chrono::seconds deadline = std::chrono::seconds(20))
        : m_fifos(std::move(fifos))
        , m_thread([this, deadline] { watch(deadline); })
    {
    }
    ~FifoWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    // True when the deadline passed and a pipe had to be opened: some reader blocked on it.
    bool fired() const { return m_fired; }

private:
    void watch(std::chrono::seconds deadline)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_wake.wait_for(lock, deadline, [this] { return m_done; })) return;
        // Past the deadline: release whoever waits on a pipe, again until the test ends.
        while (!m_done) {
            for (const QString &fifo : m_fifos) {
                const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    m_fired = true;
                    ::close(fd);
                }
            }
            m_wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_done; });
        }
    }

    QStringList m_fifos;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::atomic<bool> m_fired{false};
    std::thread m_thread;
};
