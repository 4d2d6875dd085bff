#pragma once
// The change-log index: an INI file with one section [VALTOZASOK], one key per program
// version in the order they are listed (the key is the version's label), the value naming the
// version's notes file in the notes folder (may be empty).
#include <QList>
#include <QString>

struct ChangeLogVersion {
    QString label;   // at most 16 characters
    QString file;    // notes file name, trimmed; may be empty
};

class ChangeLogIndex {
public:
    // Reads the index. A version whose notes file is named but missing is left out. False when
    // the file is missing or its section has no keys.
    bool load(const QString &indexFile, const QString &notesFolder);

    const QList<ChangeLogVersion> &versions() const { return m_versions; }
    // The last version whose label equals `version` (trimmed, compared upper-cased); -1 when
    // none does.
    int indexOfVersion(const QString &version) const;
    // The full path of a version's notes, or empty when it names none.
    QString notesPath(int index) const;

private:
    QString m_folder;
    QList<ChangeLogVersion> m_versions;
};
