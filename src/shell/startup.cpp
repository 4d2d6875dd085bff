#include "shell/startup.h"
#include "platform/fileversion.h"
#include "platform/folderhandle.h"
#include "shell/filehelpers.h"
#include "shell/programfiles.h"
#include "shell/updatesignature.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

#include <sys/stat.h>

namespace {

constexpr int MinFileHandles = 128;
constexpr int DefaultTableLevel = 7;
constexpr int LangDriverCapacity = 80;
// The language driver and table level the data modules are created with.
const QString StartupLangDriver = QStringLiteral("DBWINUS0");

int readNumber(const KeyStore &store, const QString &key, const QString &name, int def)
{
    QString text;
    if (!store.readString(key, name, &text)) return def;
    bool ok = false;
    int v = text.trimmed().toInt(&ok);
    return ok ? v : def;
}

} // namespace

int ReadBdeMaxFileHandles(const KeyStore &store)
{
    return readNumber(store, enginekeys::SystemInit, enginekeys::MaxFileHandles, MinFileHandles);
}

void WriteBdeMaxFileHandles(int value, const KeyStore &store)
{
    store.writeString(enginekeys::SystemInit, enginekeys::MaxFileHandles, QString::number(value));
}

QString ReadBdeLangDriver(const KeyStore &store)
{
    QString text;
    if (!store.readString(enginekeys::DbaseInit, enginekeys::LangDriver, &text)) return QString();
    return text.trimmed().toUpper();
}

void WriteBdeLangDriver(const QString &value, const KeyStore &store)
{
    store.writeString(enginekeys::DbaseInit, enginekeys::LangDriver, value.trimmed().toUpper());
}

int ReadBdeTableLevel(const KeyStore &store)
{
    return readNumber(store, enginekeys::DbaseTableCreate, enginekeys::Level, DefaultTableLevel);
}

void WriteBdeTableLevel(int value, const KeyStore &store)
{
    store.writeString(enginekeys::DbaseTableCreate, enginekeys::Level, QString::number(value));
}

StartupSequence::StartupSequence(const KeyStore &store) : m_store(store) {}

void StartupSequence::restoreDriverAndLevel()
{
    WriteBdeLangDriver(SavedLangDriver, m_store);
    WriteBdeTableLevel(SavedTableLevel, m_store);
}

void StartupSequence::restoreMaxFileHandles()
{
    // Only a value that was raised is put back; 128 or more was never written.
    if (SavedMaxFileHandles < MinFileHandles) WriteBdeMaxFileHandles(SavedMaxFileHandles, m_store);
}

int StartupSequence::run()
{
    SavedMaxFileHandles = ReadBdeMaxFileHandles(m_store);
    SavedLangDriver = ReadBdeLangDriver(m_store).left(LangDriverCapacity);
    SavedTableLevel = ReadBdeTableLevel(m_store);

    if (SavedMaxFileHandles < MinFileHandles) WriteBdeMaxFileHandles(MinFileHandles, m_store);
    WriteBdeLangDriver(StartupLangDriver, m_store);
    WriteBdeTableLevel(DefaultTableLevel, m_store);

    int result = 0;
    try {
        try {
            if (initApplication) initApplication();
            if (createModules) createModules();
        } catch (...) {
            restoreDriverAndLevel();
            throw;
        }
        restoreDriverAndLevel();
        if (runMessageLoop) result = runMessageLoop();
    } catch (...) {
        restoreMaxFileHandles();
        throw;
    }
    restoreMaxFileHandles();
    return result;
}

namespace utilityfiles {
namespace {
QString inFolder(const QString &folder, const QString &suffix)
{
    return QDir(folder).filePath(progfiles::MaintenanceProgram + suffix);
}
} // namespace
QString program(const QString &folder) { return inFolder(folder, QString()); }
QString update(const QString &folder) { return inFolder(folder, QStringLiteral(".upd")); }
QString previous(const QString &folder) { return inFolder(folder, QStringLiteral(".old")); }
} // namespace utilityfiles

namespace {

bool replaceUtility(const QString &folder, const QByteArray &publicKey)
{
    const QString program = utilityfiles::program(folder);
    const QString update = utilityfiles::update(folder);
    const QString previous = utilityfiles::previous(folder);

    if (!QFileInfo::exists(update)) return false;
    if (QFileInfo::exists(program)) {
        // Part by part as numbers: packed or text comparison misranks 1.9.6.99 and 1.9.6.122.
        if (CompareVersions(GetFileVersionValue(update, QStringLiteral("FILEVERSION")),
                            GetFileVersionValue(program, QStringLiteral("FILEVERSION"))) <= 0)
            return false;
    }
    // An update that the publisher did not sign is never run.
    if (!updatesig::VerifyFile(update, publicKey)) return false;
    if (IsFileInUse(program)) return false;

    // The previous version is kept as a copy and the update renamed over the utility in one
    // step: a crash at any moment leaves a runnable utility (old or new), never none.
    struct stat programStat, updateStat;
    const bool hadProgram = ::lstat(QFile::encodeName(program).constData(), &programStat) == 0;
    const mode_t permissions = hadProgram ? programStat.st_mode & 0777 : S_IRWXU;
    if (hadProgram && !CopyFileTo(program, previous, true)) return false;
    if (::lstat(QFile::encodeName(update).constData(), &updateStat) != 0) return false;
    // Each change through the handle of the file's folder: a link at either name is acted on as
    // a link, never followed.
    if (!mv::setPathMode(update, (updateStat.st_mode & 0777) | permissions, nullptr)) return false;
    if (!mv::renamePath(update, program, nullptr)) return false;
    mv::removePath(updatesig::SignatureFileOf(update), nullptr);
    return true;
}

} // namespace

bool ReplaceUtilityFromUpdate(const QString &folder, const QByteArray &publicKey)
{
    try {
        return replaceUtility(folder, publicKey);
    } catch (...) {
        return false;
    }
}

bool ReplaceUtilityFromUpdate(const QString &folder)
{
    return ReplaceUtilityFromUpdate(folder, updatesig::BuiltInPublicKey());
}

bool ReplaceUtilityFromUpdate()
{
    return ReplaceUtilityFromUpdate(QCoreApplication::applicationDirPath());
}
