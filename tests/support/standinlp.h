#pragma once
// A stand-in for the print command: while the object lives, an `lp` script stands first on
// PATH and keeps each job's arguments and the bytes it reads from standard input, so a test
// sees what a raw print job (a character-mode list) would have sent to the printer. The same
// script serves by hand: copy it into a folder put first on PATH before starting the program.
#include "testfiles.h"

#include <QFile>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

class StandInLp {
public:
    struct Job {
        QStringList args;
        QByteArray bytes;
    };

    StandInLp() : m_oldPath(qgetenv("PATH"))
    {
        if (!m_dir.isValid()) return;
        const QString script = m_dir.filePath(QStringLiteral("lp"));
        m_ok = writeTestFile(script, Script)
               && QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (m_ok) qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_oldPath);
    }
    ~StandInLp()
    {
        if (m_ok) qputenv("PATH", m_oldPath);
    }
    StandInLp(const StandInLp &) = delete;
    StandInLp &operator=(const StandInLp &) = delete;

    bool ok() const { return m_ok; }

    // The jobs caught, in the order they came.
    QList<Job> jobs() const
    {
        QList<Job> caught;
        for (int n = 0;; ++n) {
            const QString stem = m_dir.filePath(QStringLiteral("job%1").arg(n));
            if (!QFile::exists(stem + QStringLiteral(".prn"))) break;
            Job job;
            job.args = QString::fromUtf8(readTestFile(stem + QStringLiteral(".args"))).split(u'\n', Qt::SkipEmptyParts);
            job.bytes = readTestFile(stem + QStringLiteral(".prn"));
            caught << job;
        }
        return caught;
    }

    // The script: job<n>.args (one argument a line) and job<n>.prn beside itself.
    static constexpr const char *Script = "#!/bin/sh\n"
                                          "# Stand-in print command: the job's arguments and the bytes read from standard input.\n"
                                          "dir=$(dirname \"$0\")\n"
                                          "n=0\n"
                                          "while [ -e \"$dir/job$n.prn\" ]; do n=$((n + 1)); done\n"
                                          "printf '%s\\n' \"$@\" > \"$dir/job$n.args\"\n"
                                          "cat > \"$dir/job$n.prn\"\n";

private:
    QTemporaryDir m_dir;
    QByteArray m_oldPath;
    bool m_ok = false;
};
