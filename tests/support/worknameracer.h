#pragma once
// Another user of a folder the program writes its archives into, racing the work names: a
// thread of its own that, once in each round, renames a file or a link of its own over one of
// the writer's work names. The moment is taken from the folder's own events (inotify), so that
// a round aims at a chosen step of the writer: the work file just made (the writing still to
// come), the previous archive set aside, or the first of the two new names given (the written
// files about to take their names). The plants are given to another user (when the test may),
// each holding its own bytes, the links leading to a file outside the folder.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

class WorkNameRacer {
public:
    // The other user the plants belong to (when the test runs as the superuser).
    static constexpr uid_t OtherUser = 65534;
    static constexpr const char *PlantBytes = "planted by another user of the folder\n";

    struct Round {
        QByteArray trigger;      // the entry whose event fires the plant
        uint32_t event = 0;      // IN_CREATE, IN_MOVED_FROM ...; 0: nothing planted this round
        QByteArray workName;     // what the plant is renamed over
        bool link = false;       // a link to the outside file, otherwise a plain file
    };

    WorkNameRacer(const QString &folder, const QString &outsideFile)
        : m_folderPath(QFile::encodeName(folder)), m_outside(QFile::encodeName(outsideFile))
    {
        m_folder = ::open(m_folderPath.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        m_notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_folder < 0 || m_notify < 0
            || ::inotify_add_watch(m_notify, m_folderPath.constData(), IN_CREATE | IN_MOVED_FROM | IN_MOVED_TO) < 0)
            return;
        m_thread = std::thread([this] { run(); });
    }
    ~WorkNameRacer()
    {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_notify >= 0) ::close(m_notify);
        if (m_folder >= 0) ::close(m_folder);
    }
    WorkNameRacer(const WorkNameRacer &) = delete;
    WorkNameRacer &operator=(const WorkNameRacer &) = delete;

    bool ready() const { return m_thread.joinable(); }

    // Arms the next round; the plant is made at the first matching event.
    void arm(const Round &round)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_round = round;
        m_fired = false;
        m_armed = round.event != 0;
    }
    // Ends the round (a plant being made is finished first); whether it was made.
    bool disarm()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_armed = false;
        return m_fired;
    }
    // The name of the round's plant, from its making to the end of the round.
    QByteArray plantName() const { return m_plantName; }
    int plantsMade() const { return m_count; }

private:
    void run()
    {
        alignas(struct inotify_event) char buffer[8192];
        while (!m_stop) {
            pollfd p{m_notify, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const ssize_t got = ::read(m_notify, buffer, sizeof buffer);
            for (ssize_t at = 0; got > 0 && at < got;) {
                const auto *event = reinterpret_cast<const struct inotify_event *>(buffer + at);
                at += ssize_t(sizeof(struct inotify_event) + event->len);
                const QByteArray name = event->len ? QByteArray(event->name) : QByteArray();
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_armed && (event->mask & m_round.event) && name == m_round.trigger) {
                    m_armed = false;
                    m_fired = plant();
                }
            }
        }
    }

    // Makes the plant under a name of its own and renames it over the work name.
    bool plant()
    {
        m_plantName = ".plant-" + QByteArray::number(++m_count);
        if (m_round.link) {
            if (::symlinkat(m_outside.constData(), m_folder, m_plantName.constData()) != 0) return false;
            if (::geteuid() == 0) ::fchownat(m_folder, m_plantName.constData(), OtherUser, OtherUser, AT_SYMLINK_NOFOLLOW);
        } else {
            const int fd = ::openat(m_folder, m_plantName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0) return false;
            const bool written = ::write(fd, PlantBytes, std::strlen(PlantBytes)) == ssize_t(std::strlen(PlantBytes));
            if (::geteuid() == 0) ::fchown(fd, OtherUser, OtherUser);
            ::close(fd);
            if (!written) return false;
        }
        return ::renameat(m_folder, m_plantName.constData(), m_folder, m_round.workName.constData()) == 0;
    }

    QByteArray m_folderPath, m_outside;
    int m_folder = -1;
    int m_notify = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    Round m_round;
    bool m_armed = false;
    bool m_fired = false;
    QByteArray m_plantName;
    int m_count = 0;
};

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

// What a race of archive writes came to.
struct ArchiveRaceTally {
    int succeeded = 0;
    int refused = 0;
    int plantedWhileNaming = 0;   // plants made once the writing was over, as the names were given
};

// Runs `rounds` writes of the archive `archive` (its index, ".mxi", beside it, in a folder open
// to every user) with `write`
// (0 or -1 with its message) while a racer aims, round after round, at each step of the write
// with a file or a link. After every round: a write that said it succeeded left at both names
// a plain file of this user that reads as an archive (`readsAsArchive`), never a plant; one
// refused named a work name, and the previous archive, when there was one, still stands at
// both names whole; each plant is where it was put with its own bytes or target (then tidied
// away by its owner); nothing else is left in the folder; the file the links lead to keeps its
// bytes. Empty when all held (and plants were made as the names were given), otherwise the
// first thing that did not.
inline QString raceArchiveWrites(const QString &archive, int rounds, const std::function<int(QString *)> &write,
                                 const std::function<bool(const QString &)> &readsAsArchive)
{
    ArchiveRaceTally counted;
    ArchiveRaceTally *tally = &counted;
    const QFileInfo info(archive);
    const QString folder = info.absolutePath();
    // The archive's folder is open to every user; the links lead to a file of the other user's.
    if (!QDir().mkpath(folder) || ::chmod(QFile::encodeName(folder).constData(), 0777) != 0)
        return QStringLiteral("%1 could not be made open to all").arg(folder);
    QTemporaryDir theirs;
    const QString outsideFile = theirs.filePath(QStringLiteral("theirs.txt"));
    {
        QFile f(outsideFile);
        if (!f.open(QIODevice::WriteOnly) || f.write("their own\n") != 10) return QStringLiteral("the other user's file");
    }
    const QByteArray base = QFile::encodeName(info.completeBaseName());
    const QByteArray data = base + ".mxs", index = base + ".mxi";
    const QByteArray workData = '.' + base + ".part.mxs", workIndex = '.' + base + ".part.mxi";
    const QString indexPath = folder + u'/' + QFile::decodeName(index);
    WorkNameRacer racer(folder, outsideFile);
    if (!racer.ready()) return QStringLiteral("the racer could not watch %1").arg(folder);
    const QList<WorkNameRacer::Round> plan{
        {},
        {workData, IN_CREATE, workData, false},       // the work file just made: the writing follows
        {workIndex, IN_CREATE, workIndex, true},
        {data, IN_MOVED_FROM, workData, false},       // the previous archive set aside
        {data, IN_MOVED_FROM, workData, true},
        {index, IN_MOVED_FROM, workIndex, false},
        {data, IN_CREATE, workIndex, true},           // the new archive named, its index not yet
        {index, IN_MOVED_FROM, workData, false},
    };
    const uid_t me = ::geteuid();
    auto bytesOf = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray outsideBytes = bytesOf(outsideFile);
    auto ownArchive = [&](const QString &why) -> QString {
        for (const QString &path : {archive, indexPath}) {
            struct stat st;
            if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return why + QStringLiteral(": %1 missing").arg(path);
            if (!S_ISREG(st.st_mode) || st.st_uid != me) return why + QStringLiteral(": %1 is not this user's file").arg(path);
            QFile f(path);
            if (f.open(QIODevice::ReadOnly) && f.read(64) == WorkNameRacer::PlantBytes)
                return why + QStringLiteral(": %1 is the plant").arg(path);
        }
        return readsAsArchive(archive) ? QString() : why + QStringLiteral(": the archive does not read");
    };
    for (int i = 0; i < rounds; ++i) {
        const WorkNameRacer::Round &round = plan[i % plan.size()];
        const bool hadArchive = QFileInfo::exists(archive);
        racer.arm(round);
        QString error;
        const int result = write(&error);
        const bool planted = racer.disarm();
        const QString at = QStringLiteral("round %1").arg(i);
        if (result == 0) {
            ++tally->succeeded;
            if (const QString wrong = ownArchive(at + QStringLiteral(" succeeded")); !wrong.isEmpty()) return wrong;
        } else {
            ++tally->refused;
            if (!error.contains(QFile::decodeName(workData)) && !error.contains(QFile::decodeName(workIndex)))
                return at + QStringLiteral(" refused naming no work name: ") + error;
            if (hadArchive)
                if (const QString wrong = ownArchive(at + QStringLiteral(" refused, the previous archive")); !wrong.isEmpty())
                    return wrong + u' ' + error;
        }
        if (planted) {
            if (round.event != IN_CREATE || round.trigger != round.workName) ++tally->plantedWhileNaming;
            // The plant stands where it was put, as it was made; its owner takes it away.
            const QString plant = folder + u'/' + QFile::decodeName(round.workName);
            struct stat st;
            if (::lstat(QFile::encodeName(plant).constData(), &st) != 0) return at + QStringLiteral(": the plant is gone");
            if (round.link) {
                if (!S_ISLNK(st.st_mode) || QFile::symLinkTarget(plant) != QFileInfo(outsideFile).absoluteFilePath())
                    return at + QStringLiteral(": the planted link was changed");
            } else {
                QFile f(plant);
                if (!S_ISREG(st.st_mode) || !f.open(QIODevice::ReadOnly) || f.readAll() != WorkNameRacer::PlantBytes)
                    return at + QStringLiteral(": the planted file was changed");
            }
            QFile::remove(plant);
        }
        const QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &name : left)
            if (!name.startsWith(QFile::decodeName(base) + u'.')) return at + QStringLiteral(": %1 left in the folder").arg(name);
    }
    qInfo("%d writes succeeded, %d refused, %d plants made as the names were given", tally->succeeded, tally->refused,
          tally->plantedWhileNaming);
    if (tally->plantedWhileNaming == 0) return QStringLiteral("no plant was made as the names were given");
    if (bytesOf(outsideFile) != outsideBytes) return QStringLiteral("the file the planted links lead to was changed");
    return {};
}
