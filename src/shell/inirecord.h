#pragma once
// Records kept as keys of an INI file (the settings, the company's master record).
//
// A record lists its keys beside its fields in one template,
//     template <class V> void fields(V &v) { v(IniKey{section, "Nev", 30}, Nev); ... }
// in the order a new file lists them, and the visitors below read, write and compare through
// it, so every record maps to its file the same way. Fields are int, bool, QString or QDate:
// integers in decimal, Booleans "1"/"0", dates "2024.03.15.", texts cut to the key's width.
//
// Several programs may share one file, so a save writes only the keys whose text differs from
// the baseline, the texts the record had when it was loaded or last saved; whatever another
// program saved meanwhile stays.
#include "platform/inifile.h"

#include <QDate>
#include <QHash>
#include <QString>

struct IniKey {
    QString section;
    QString name;
    int width = 0;            // texts: at most this many characters (0: no limit)
    bool loaded = true;       // false: written for others, never read back
    bool typedDate = false;   // a date kept as the user typed it, read leniently (TextToDate)
};

// The text a field is written as.
QString IniFieldText(const IniKey &key, int value);
QString IniFieldText(const IniKey &key, bool value);
QString IniFieldText(const IniKey &key, const QString &value);
QString IniFieldText(const IniKey &key, const QDate &value);

// "Section/Key", the name of a key in a baseline.
QString IniBaselineName(const QString &section, const QString &key);

// Reads every loaded field it is shown; a missing or unreadable key leaves the field as it is.
class IniFieldReader {
public:
    explicit IniFieldReader(const IniFile &ini) : m_ini(ini) {}
    void operator()(const IniKey &key, int &value) const;
    void operator()(const IniKey &key, bool &value) const;
    void operator()(const IniKey &key, QString &value) const;
    void operator()(const IniKey &key, QDate &value) const;

private:
    const IniFile &m_ini;
};

// Notes the text of every field it is shown: the baseline of a record just loaded or saved.
class IniBaselineCollector {
public:
    explicit IniBaselineCollector(QHash<QString, QString> &baseline) : m_baseline(baseline) {}
    template <class T>
    void operator()(const IniKey &key, const T &value)
    {
        m_baseline.insert(IniBaselineName(key.section, key.name), IniFieldText(key, value));
    }

private:
    QHash<QString, QString> &m_baseline;
};

// Writes into `ini` every field whose text differs from the baseline or is missing there;
// with `alsoMissingKeys`, also every key `ini` lacks. save() then merges what it wrote into the
// file on disk and, when that succeeded, takes it into the baseline.
class IniChangeWriter {
public:
    IniChangeWriter(IniFile &ini, QHash<QString, QString> &baseline, bool alsoMissingKeys = false)
        : m_ini(ini), m_baseline(baseline), m_alsoMissingKeys(alsoMissingKeys)
    {
    }
    void operator()(const IniKey &key, int value);
    void operator()(const IniKey &key, bool value);
    void operator()(const IniKey &key, const QString &value);
    void operator()(const IniKey &key, const QDate &value);
    // False when the file could not be written (or the check refused the file as it is on
    // disk, see IniFile::saveChangedKeys); the baseline is unchanged then.
    bool save(const IniFile::DiskCheck &check = {});

private:
    // True when the key's text is to be written; notes it as written.
    bool changed(const IniKey &key, const QString &text);

    IniFile &m_ini;
    QHash<QString, QString> &m_baseline;
    bool m_alsoMissingKeys;
    QHash<QString, QString> m_written;
};
