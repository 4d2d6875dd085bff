#pragma once
// The machine's store of named settings that the database engine's configuration used to live
// in. It is an INI file: each section is a key path (such as "Software\...\SYSTEM\INIT", matched
// without regard to case), each entry a named text value.
//
// Like the original store, it is only ever adjusted, never set up by the program: a read of a
// missing key says so (callers fall back to their defaults), and a write into a missing key does
// nothing. A value may be added to a key that exists.
//
// Every call reads the file afresh and writes only what it changes, under the file's lock, so
// several running programs share the store safely.
#include <QString>

class KeyStore {
public:
    // The store at `path`; an empty path means defaultPath().
    explicit KeyStore(const QString &path = QString());

    // "EngineSettings.ini" in the per-user config folder shared by the program family
    // (the Mirovan program's own config folder), unless setDefaultPath() named another file.
    static QString defaultPath();
    // Redirects the default store (tests, portable installs); an empty path restores the default.
    static void setDefaultPath(const QString &path);

    QString path() const { return m_path; }

    bool keyExists(const QString &key) const;
    // The text of `name` under `key`. False when the key does not exist (`value` untouched);
    // a value missing from an existing key reads as empty text.
    bool readString(const QString &key, const QString &name, QString *value) const;
    // Writes `value`; false (nothing written) when the key does not exist or the file cannot
    // be written.
    bool writeString(const QString &key, const QString &name, const QString &value) const;

private:
    QString m_path;
};
