#pragma once
// A private data root for one test: a temporary folder holding a copy of the program's
// runtime data (resources/ as the build lays it out next to the programs).
#include <QTemporaryDir>
#include <QString>

bool copyTree(const QString &from, const QString &to);

class TestDataRoot {
public:
    // withResources: copy the built runtime data (templates, common tables, lists) into it.
    explicit TestDataRoot(bool withResources = true);
    bool isValid() const { return m_dir.isValid(); }
    // The folder, ending in '/'.
    QString path() const;
    QString filePath(const QString &relative) const;
    // Copies a file or folder tree from the source test fixtures into the root.
    bool addFixture(const QString &fixtureRelative, const QString &targetRelative)
    {
#ifdef MV_FIXTURES_DIR
        return copyFixture(QStringLiteral(MV_FIXTURES_DIR) + u'/' + fixtureRelative, targetRelative);
#else
        Q_UNUSED(fixtureRelative); Q_UNUSED(targetRelative);
        return false;
#endif
    }
    bool copyFixture(const QString &absoluteSource, const QString &targetRelative);

private:
    QTemporaryDir m_dir;
};
