/*
 * Collects the operating system, user and memory figures into one struct and turns kilobyte counts
 * into display text. ReadSystemInfo fills the names itself and passes the memory file's text to
 * ParseMemInfo, which sets just the four memory fields. When the file cannot be read they keep
 * their initial -1, which KbText shows as empty text.
 */
#include "service/serviceenvironment.h"

#include "platform/userfile.h"

#include <QFile>
#include <QHash>
#include <QStringList>
#include <QSysInfo>

#include <unistd.h>
#include <pwd.h>

namespace service {

void ParseMemInfo(const QString &Text, TSystemInfo &Info)
{
    QHash<QString, qint64> values;
    // The value is the first word after the colon, so "SwapFree:   2048 kB" is stored as SwapFree
    // = 2048. Lines without a key or a number are skipped.
    for (const QString &line : Text.split(u'\n')) {
        const int colon = line.indexOf(u':');
        if (colon <= 0) continue;
        bool ok = false;
        const qint64 v = line.mid(colon + 1).trimmed().section(u' ', 0, 0).toLongLong(&ok);
        if (ok) values.insert(line.left(colon).trimmed(), v);
    }
    auto get = [&](const char *key) { return values.value(QString::fromLatin1(key), -1); };
    Info.physTotalKb = get("MemTotal");
    Info.physFreeKb = values.contains(QStringLiteral("MemAvailable")) ? get("MemAvailable") : get("MemFree");
    Info.swapTotalKb = get("SwapTotal");
    Info.swapFreeKb = get("SwapFree");
}

TSystemInfo ReadSystemInfo(const QString &MemInfoPath)
{
    TSystemInfo info;
    info.osName = QSysInfo::prettyProductName();
    info.osVersion = QSysInfo::kernelType() + u' ' + QSysInfo::kernelVersion();
    // USER is consulted only when the account lookup gives no name.
    if (const passwd *pw = getpwuid(geteuid())) info.userName = QString::fromLocal8Bit(pw->pw_name).trimmed();
    if (info.userName.isEmpty()) info.userName = qEnvironmentVariable("USER").trimmed();
    // Through the opener like every file read by name (a test gives a file of its own).
    QByteArray memInfo;
    mv::UserFileOptions text;
    text.kind = mv::UserFileKind::Text;
    if (mv::readUserFile(MemInfoPath, &memInfo, text).ok) ParseMemInfo(QString::fromLatin1(memInfo), info);
    return info;
}

QString KbText(qint64 Kb) { return Kb < 0 ? QString() : QString::number(Kb) + QStringLiteral(" Kb"); }

} // namespace service
