#include "platform/keystore.h"
#include "platform/inifile.h"

#include <QStandardPaths>

namespace {
QString &pathOverride()
{
    static QString path;
    return path;
}
} // namespace

KeyStore::KeyStore(const QString &path) : m_path(path.isEmpty() ? defaultPath() : path) {}

QString KeyStore::defaultPath()
{
    if (!pathOverride().isEmpty()) return pathOverride();
    // Every program of the family (the main program, the maintenance utility, the partner
    // library's host) must see the same store, so the folder is named after the main program
    // rather than after whichever program is running.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Mirovan/EngineSettings.ini");
}

void KeyStore::setDefaultPath(const QString &path)
{
    pathOverride() = path;
}

bool KeyStore::keyExists(const QString &key) const
{
    IniFile ini(m_path);
    return ini.sectionExists(key);
}

bool KeyStore::readString(const QString &key, const QString &name, QString *value) const
{
    IniFile ini(m_path);
    if (!ini.sectionExists(key)) return false;
    if (value) *value = ini.readString(key, name);
    return true;
}

bool KeyStore::writeString(const QString &key, const QString &name, const QString &value) const
{
    IniFile ini(m_path);
    if (!ini.updateString(key, name, value)) return false;
    if (!ini.saveChangedKeys()) return false;
    // The key may have been removed by another program between the read and the write.
    return ini.sectionExists(key);
}
