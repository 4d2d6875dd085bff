#include "testdataroot.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

bool copyTree(const QString &from, const QString &to)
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
            ok &= copyTree(fi.absoluteFilePath(), to + u'/' + fi.fileName());
        } else {
            if (fi.isExecutable() || fi.suffix() == u"so") continue;
            QFile::remove(to + u'/' + fi.fileName());
            ok &= QFile::copy(fi.absoluteFilePath(), to + u'/' + fi.fileName());
        }
    }
    return ok;
}

TestDataRoot::TestDataRoot(bool withResources)
{
    if (withResources && m_dir.isValid()) {
        QString bin = qEnvironmentVariable("MIROVAN_BIN_DIR", QStringLiteral(MV_BIN_DIR));
        copyTree(bin, m_dir.path());
    }
}

QString TestDataRoot::path() const { return m_dir.path() + u'/'; }

QString TestDataRoot::filePath(const QString &relative) const { return path() + relative; }

bool TestDataRoot::copyFixture(const QString &absoluteSource, const QString &targetRelative)
{
    return copyTree(absoluteSource, filePath(targetRelative));
}
