#pragma once
// The figures of the service dialog's environment page: the operating system, the user and
// the memory, read from the system (Qt and /proc/meminfo).
#include <QString>

namespace service {

struct TSystemInfo {
    QString osName;
    QString osVersion;
    QString userName;
    // In kilobytes; -1 when the system does not tell.
    qint64 physTotalKb = -1;
    qint64 physFreeKb = -1;
    qint64 swapTotalKb = -1;
    qint64 swapFreeKb = -1;
};

// The memory figures of a /proc/meminfo text ("MemTotal:  16318480 kB" lines); the free
// physical memory is MemAvailable (MemFree where the kernel lacks it).
void ParseMemInfo(const QString &Text, TSystemInfo &Info);
TSystemInfo ReadSystemInfo(const QString &MemInfoPath = QStringLiteral("/proc/meminfo"));
// "16318480 Kb"; empty for an unknown figure.
QString KbText(qint64 Kb);

} // namespace service
