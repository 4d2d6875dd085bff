#pragma once
// Whole-file reads and writes for setting up and checking test files.
#include <QByteArray>
#include <QFile>
#include <QString>

inline bool writeTestFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Empty when the file cannot be read.
inline QByteArray readTestFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
