#pragma once
// The text fields of a period-end form's settings file (an ini file of the company folder). A
// settings record lists its texts once, as visit(section, key, value) in a fields template; the
// two visitors here read and write through that list. Every text is kept trimmed.
#include "platform/inifile.h"

#include <QString>

namespace periodend {

// Reads each text; a missing key keeps the field's default.
class TSettingsTextReader {
public:
    explicit TSettingsTextReader(const IniFile &ini) : m_ini(ini) {}
    void operator()(const QString &section, const QString &key, QString &value) const
    {
        value = m_ini.readString(section, key, value).trimmed();
    }

private:
    const IniFile &m_ini;
};

// Writes each text into the file (saved by the caller).
class TSettingsTextWriter {
public:
    explicit TSettingsTextWriter(IniFile &ini) : m_ini(ini) {}
    void operator()(const QString &section, const QString &key, const QString &value) const
    {
        m_ini.writeString(section, key, value.trimmed());
    }

private:
    IniFile &m_ini;
};

} // namespace periodend
