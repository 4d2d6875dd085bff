#pragma once
// The entries a table test plants in the place of a file the program locks or reads, beyond
// those of plantedentries.h: a dangling link, a link to a file outside the data root and a
// 2 GB sparse file (no disk space used, but a reader without a bound would take 2 GB of
// memory or spin through it). A test of these runs under the test's time limit (CTest's
// TIMEOUT): a lock or a reader that blocks on the pipe fails the test by that limit.
#include "plantedentries.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

inline const QStringList &boundedPlantKinds()
{
    static const QStringList kinds{QStringLiteral("fifo"),        QStringLiteral("folder"),
                                   QStringLiteral("device"),      QStringLiteral("zerolink"),
                                   QStringLiteral("danglinglink"), QStringLiteral("outsidelink"),
                                   QStringLiteral("huge")};
    return kinds;
}

// 2 GiB = 2,147,483,648 bytes: past every bound the program sets for a small file.
inline constexpr qint64 HugePlantSize = qint64(2) * 1024 * 1024 * 1024;

// Plants `kind` at `path`; "outsidelink" leads to `outsideFile`. False when it cannot be made
// (a device node the system does not let the test make: the caller skips that row).
inline bool plantBoundEntry(const QString &path, const QString &kind, const QString &outsideFile)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray native = QFile::encodeName(path);
    if (kind == QLatin1String("danglinglink")) return ::symlink("nincs-ilyen-fajl", native.constData()) == 0;
    if (kind == QLatin1String("outsidelink")) return ::symlink(QFile::encodeName(outsideFile).constData(), native.constData()) == 0;
    if (kind == QLatin1String("huge")) {
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        const bool sized = ::ftruncate(fd, HugePlantSize) == 0;
        ::close(fd);
        return sized;
    }
    if (kind == QLatin1String("device")) return plantZeroDevice(path).isEmpty();
    return plantEntry(path, kind);
}

#define QVERIFY_BOUND_PLANTED(path, kind, outsideFile)                                                    \
    do {                                                                                                  \
        if (!plantBoundEntry((path), (kind), (outsideFile))) {                                            \
            if ((kind) == QLatin1String("device")) QSKIP("no device node can be made here");              \
            QFAIL(qPrintable(QStringLiteral("cannot plant %1 at %2").arg((kind), (path))));               \
        }                                                                                                 \
    } while (false)

// As plantedTree, but a file over 1 MB is recorded by its size alone (a planted 2 GB file is
// never read by the test either).
inline QMap<QString, QByteArray> boundedTree(const QString &root) { return plantedTree(root, 1024 * 1024); }
