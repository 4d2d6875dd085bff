#pragma once
// An update archive held in memory, for the installation tests: entries with their bytes,
// and an entry that fails to expand on request.
#include "maintenance/updater.h"

#include "testfiles.h"

class FakeUpdatePackage : public TUpdatePackage {
public:
    void marker(quint32 id, const QString &name) { add(0, id, name, {}); }
    void value(quint32 id, const QString &key, const QString &text) { add(2, id, key, text.toUtf8()); }
    void file(quint32 id, const QString &name, const QByteArray &data) { add(3, id, name, data); }

    // The information section of a usable archive for `key` and `version`.
    void info(const QString &key, const QString &version)
    {
        marker(1, QStringLiteral("UPDATEINFO"));
        value(1, QStringLiteral("PROGRAMAZONOSITO"), key);
        value(1, QStringLiteral("PACKVERSION"), QStringLiteral("3"));
        value(1, QStringLiteral("PACKDATUM"), QStringLiteral("2026.12.01."));
        value(1, QStringLiteral("PACKTIME"), QStringLiteral("10:00"));
        value(1, QStringLiteral("PROGRAMNEV"), QStringLiteral("Mirovan"));
        value(1, QStringLiteral("PROGRAMVERZIOSZAM"), version);
    }

    int failAt = -1;   // the index whose expansion fails

    QList<TUpdateEntry> entries() const override { return m_entries; }
    QString readText(int index) override { return QString::fromUtf8(m_data.value(index)); }
    bool extractToFile(int index, const QString &fileName) override
    {
        if (index == failAt) {
            // A half-written file, as a broken expansion leaves it.
            writeTestFile(fileName, m_data.value(index).left(3));
            m_error = -4;
            return false;
        }
        return writeTestFile(fileName, m_data.value(index));
    }
    int errorCode() const override { return m_error; }

private:
    void add(int kind, quint32 id, const QString &name, const QByteArray &data)
    {
        m_entries << TUpdateEntry{kind, id, name, 0};
        m_data << data;
    }
    QList<TUpdateEntry> m_entries;
    QList<QByteArray> m_data;
    int m_error = 0;
};
