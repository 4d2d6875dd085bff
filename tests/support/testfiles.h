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

// Writes a file, making its folder.
inline bool writeTestFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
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
