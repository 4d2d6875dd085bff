#pragma once
// Whole-file reads and writes for setting up and checking test files.
#include <QByteArray>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QMap>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sys/stat.h>

// Writes a file, making its folder.
inline bool writeTestFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Device, inode and owner of the entry at `path` itself ("dev:ino:uid"; empty when nothing is
// there): what a journal of the maintenance work records of each file and folder it made or set
// aside, so a test can leave a journal as a kill leaves one.
inline QByteArray entryProofOf(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino)) + ':'
           + QByteArray::number(quint64(st.st_uid));
}

// Empty when the file cannot be read.
inline QByteArray readTestFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file and folder under `root` with its bytes ("<dir>" for folders), hidden ones too.
inline QMap<QString, QByteArray> fileTree(const QString &root)
{
    QMap<QString, QByteArray> m;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        m.insert(QDir(root).relativeFilePath(p), QFileInfo(p).isDir() ? QByteArray("<dir>") : readTestFile(p));
    }
    return m;
}

// The same with the SHA-256 of each file in place of its bytes, system entries (pipes, devices)
// too: what a whole data root holds, to show that nothing in it was made, written or removed.
inline QMap<QString, QByteArray> fileTreeHashes(const QString &root)
{
    QMap<QString, QByteArray> m;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        m.insert(QDir(root).relativeFilePath(p),
                 QFileInfo(p).isDir() ? QByteArray("<dir>")
                                      : QCryptographicHash::hash(readTestFile(p), QCryptographicHash::Sha256).toHex());
    }
    return m;
}
