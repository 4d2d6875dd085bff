/*
 * Reads the index into a list in key order, which the two lookups then search. Positions returned
 * by indexOfVersion() suit notesPath() until the next load().
 */
#include "app/changelog.h"

#include "platform/inifile.h"

#include <QFileInfo>

namespace {
const QString Section = QStringLiteral("VALTOZASOK");
constexpr int MaxLabelLength = 16;
}

bool ChangeLogIndex::load(const QString &indexFile, const QString &notesFolder)
{
    // Cleared before the file test, so a failed load leaves no versions of an earlier index.
    m_versions.clear();
    m_folder = notesFolder.endsWith(u'/') || notesFolder.isEmpty() ? notesFolder : notesFolder + u'/';
    if (!QFileInfo(indexFile).isFile()) return false;
    IniFile ini(indexFile);
    const QStringList keys = ini.keys(Section);
    for (const QString &key : keys) {
        const QString file = ini.readString(Section, key).trimmed();
        // Only a plain file name inside the notes folder is read.
        if (!file.isEmpty() && (file.contains(u'/') || file.contains(u'\\') || file.startsWith(u'.')
                                || !QFileInfo(m_folder + file).isFile()))
            continue;
        m_versions.append(ChangeLogVersion{key.left(MaxLabelLength), file});
    }
    // Counts the keys read, not the versions kept: true even if every entry was passed over.
    return !keys.isEmpty();
}

int ChangeLogIndex::indexOfVersion(const QString &version) const
{
    const QString wanted = version.trimmed().toUpper();
    // Searching from the end makes the last of several equal labels win.
    for (int i = int(m_versions.size()) - 1; i >= 0; --i)
        if (m_versions.at(i).label.trimmed().toUpper() == wanted) return i;
    return -1;
}

QString ChangeLogIndex::notesPath(int index) const
{
    if (index < 0 || index >= m_versions.size() || m_versions.at(index).file.isEmpty()) return {};
    return m_folder + m_versions.at(index).file;
}
