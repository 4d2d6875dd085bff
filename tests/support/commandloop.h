#pragma once
// The command loop of the helper programs the two-process tests start (a second user, a second
// desk): commands are read line by line from stdin, words split at spaces, and each is answered
// on stdout. Header only, as the helper programs link no test support library.
#include "platform/scriptedinteraction.h"

#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <functional>

// "MESSAGES <n> <n> ...": the numbers of the messages the seam has shown so far.
inline void printMessageNumbers(QTextStream &out, const mv::ScriptedInteraction &seam)
{
    QStringList numbers{QStringLiteral("MESSAGES")};
    for (int n : seam.messageNumbers()) numbers << QString::number(n);
    out << numbers.join(u' ') << '\n' << Qt::flush;
}

// Reads commands until "quit" or the end of the input. "messages" is answered here; every other
// command goes to `handle`, and one it does not take (false) is answered "UNKNOWN", so a test
// never waits for an answer that will not come.
inline void runCommandLoop(QTextStream &out, const mv::ScriptedInteraction &seam,
                           const std::function<bool(const QStringList &cmd)> &handle)
{
    char line[512];
    while (std::fgets(line, sizeof line, stdin)) {
        const QStringList cmd = QString::fromLocal8Bit(line).trimmed().split(u' ', Qt::SkipEmptyParts);
        if (cmd.isEmpty()) continue;
        if (cmd[0] == u"quit") break;
        if (cmd[0] == u"messages") printMessageNumbers(out, seam);
        else if (!handle(cmd)) out << "UNKNOWN\n" << Qt::flush;
    }
}
