#include "testdataroot.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

// What a program or a reader made beside a database it opened in the build's folder (its
// write-ahead log and shared-memory index, a rollback journal): never part of what the
// program ships, and a copy of it would have a test's company read what another process left.
bool isDatabaseSideFile(const QString &name)
{
    return name.endsWith(QLatin1String("-wal")) || name.endsWith(QLatin1String("-shm")) || name.endsWith(QLatin1String("-journal"));
}

// Copies a file or a folder tree, leaving out programs and libraries, and with `shippedOnly`
// the databases' side files too.
bool copyFiltered(const QString &from, const QString &to, bool shippedOnly)
{
    QFileInfo src(from);
    if (src.isFile()) {
        QDir().mkpath(QFileInfo(to).absolutePath());
        QFile::remove(to);
        return QFile::copy(from, to);
    }
    QDir().mkpath(to);
    QDir dir(from);
    bool ok = true;
    for (const QFileInfo &fi : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (fi.isDir()) {
            ok &= copyFiltered(fi.absoluteFilePath(), to + u'/' + fi.fileName(), shippedOnly);
        } else {
            if (fi.isExecutable() || fi.suffix() == u"so") continue;
            if (shippedOnly && isDatabaseSideFile(fi.fileName())) continue;
            QFile::remove(to + u'/' + fi.fileName());
            ok &= QFile::copy(fi.absoluteFilePath(), to + u'/' + fi.fileName());
        }
    }
    return ok;
}

} // namespace

bool copyTree(const QString &from, const QString &to) { return copyFiltered(from, to, false); }

TestDataRoot::TestDataRoot(bool withResources)
{
    if (withResources && m_dir.isValid()) {
        // The runtime data the build lays out beside the programs, as the program ships it:
        // nothing else standing in the program folder (a company another process made there) and
        // nothing another process left beside a shipped database (its side files) comes along.
        const QString bin = qEnvironmentVariable("MIROVAN_BIN_DIR", QStringLiteral(MV_BIN_DIR));
        for (const QString &name : QStringLiteral(MV_SHIPPED).split(u'/', Qt::SkipEmptyParts)) {
            const QString from = bin + u'/' + name;
            if (QFileInfo::exists(from)) copyFiltered(from, m_dir.path() + u'/' + name, true);
        }
    }
}

QString TestDataRoot::path() const { return m_dir.path() + u'/'; }

QString TestDataRoot::filePath(const QString &relative) const { return path() + relative; }

bool TestDataRoot::copyFixture(const QString &absoluteSource, const QString &targetRelative)
{
    return copyTree(absoluteSource, filePath(targetRelative));
}
