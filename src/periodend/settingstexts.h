#pragma once
// The text fields of a period-end form's settings file (an ini file of the company folder). A
// settings record lists its texts once, as visit(section, key, value) in a fields template; the
// two visitors here read and write through that list. Every text is kept trimmed.
#include "data/writeoperation.h"
#include "platform/inifile.h"

#include <QDir>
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

// A form's settings file of the company folder, read: a link in its place is neither read nor
// written through, and whatever stands there instead of a file (a link, a folder, a pipe, a
// device, a file too large) is named in `error`; the settings then keep their defaults.
inline void LoadSettingsFile(IniFile &ini, const QString &path, QString *error)
{
    ini.setLinksRefused(true);
    if (!ini.load(path) && error) *error = ini.errorString();
}

// Saves the file read by LoadSettingsFile as a part of `change` (the run the settings belong
// to), which the save asks first: a user who may not make the change, or a company opened
// read-only, leaves the file as it is. False with `error` naming why it was not written, or
// with `error` empty when the change was refused (the refusal in *refusal when given: the run's
// own question tells the user).
inline bool SaveSettingsFile(IniFile &ini, TDataChange change, QString *error, TChangeRefusal *refusal = nullptr)
{
    if (RefuseCompanyChange(change, true, refusal)) return false;
    if (ini.save()) return true;
    if (error) *error = ini.errorString().isEmpty() ? QDir::toNativeSeparators(ini.fileName()) : ini.errorString();
    return false;
}

// Says why a form's settings file could not be read or saved (9007 with the reason); nothing
// when `problem` is empty. The form goes on with the settings it shows.
void ShowSettingsFileProblem(const QString &problem);

} // namespace periodend
