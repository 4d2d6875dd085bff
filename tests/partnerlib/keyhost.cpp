// A host of the partner library that picks by keys, as a user at the library's list does, so a
// test can change the company from another process while the list stands on a row.
// Arguments: the library, a company folder. Prints "OPEN" or "FAILED" first, then answers each
// command read from stdin:
//   pick <code to start on> <code to stand on>
//              LinkSelectPartner with the first code; in its list Down is pressed until the row
//              of the second code is current: "STANDING" (or "NOTFOUND", the list left by Esc and
//              the call's result printed); then waits for "enter"
//   enter      Enter on the list; a message box it raises is read and closed with Enter, and a
//              list still open is left by Esc: "RESULT <0|1> <code> <site> | <the message's text
//              on one line, or ->>"
//   quit
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <cstring>

#include <dlfcn.h>

namespace {

using OpenFn = bool (*)(const unsigned char *);
using SelectFn = bool (*)(unsigned char *, int);
using CloseFn = void (*)();

// The record's partner code: a length byte, then the bytes (code page 1250; the tests' codes are
// ASCII).
QString codeOf(const unsigned char *rec) { return QString::fromLatin1(reinterpret_cast<const char *>(rec + 1), rec[0]); }
constexpr int SiteOffset = 16;

QString readLine()
{
    char line[256];
    if (!std::fgets(line, sizeof line, stdin)) return QStringLiteral("quit");
    return QString::fromLocal8Bit(line).trimmed();
}

QAbstractItemView *gridOf(QWidget *list) { return list ? list->findChild<QAbstractItemView *>(QStringLiteral("Grid")) : nullptr; }

QString shownCode(QAbstractItemView *grid)
{
    const QModelIndex at = grid->currentIndex();
    return at.isValid() ? at.sibling(at.row(), 0).data().toString().trimmed() : QString();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (argc != 3) return 2;
    void *lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    auto open = lib ? reinterpret_cast<OpenFn>(dlsym(lib, "LinkOpenDatabase")) : nullptr;
    auto select = lib ? reinterpret_cast<SelectFn>(dlsym(lib, "LinkSelectPartner")) : nullptr;
    auto close = lib ? reinterpret_cast<CloseFn>(dlsym(lib, "LinkCloseDatabase")) : nullptr;
    unsigned char path[256] = {};
    const QByteArray folder = QByteArray(argv[2]).left(255);
    path[0] = static_cast<unsigned char>(folder.size());
    std::memcpy(path + 1, folder.constData(), size_t(folder.size()));
    if (!open || !select || !close || !open(path)) {
        out << "FAILED\n" << Qt::flush;
        return 1;
    }
    out << "OPEN\n" << Qt::flush;

    for (QString line = readLine(); line != u"quit"; line = readLine()) {
        const QStringList cmd = line.split(u' ', Qt::SkipEmptyParts);
        if (cmd.size() != 3 || cmd[0] != u"pick") {
            out << "UNKNOWN\n" << Qt::flush;
            continue;
        }
        const QString wanted = cmd[2];
        QString told;
        // The user at the list: stands on the wanted row by Down, waits for the test's "enter",
        // presses Enter, reads and closes the message it raises, and leaves a list still open.
        QTimer hand;
        hand.setInterval(10);
        int step = 0;
        QObject::connect(&hand, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal) return;
            // Keys reach a window the user sees in front: its form keys work in the active one.
            if (!modal->isActiveWindow()) {
                modal->activateWindow();
                return;
            }
            QAbstractItemView *grid = gridOf(modal);
            if (!grid) {
                // A message box over the list: what it says, then Enter.
                QStringList texts;
                for (const QLabel *label : modal->findChildren<QLabel *>())
                    if (!label->text().isEmpty()) texts << label->text();
                told += texts.join(u' ') + u' ';
                QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_Return);
                return;
            }
            if (step == 0) {
                step = 1;
                for (int i = 0; i < 50 && shownCode(grid) != wanted; ++i) QTest::keyClick(grid, Qt::Key_Down);
                const bool standing = shownCode(grid) == wanted;
                out << (standing ? "STANDING\n" : "NOTFOUND\n") << Qt::flush;
                // Pressed from an event of its own: a message box it raises is answered by this
                // timer, which does not run again while one of its own calls waits.
                if (standing && readLine() == u"enter")
                    QTimer::singleShot(0, grid, [grid, &step] {
                        step = 2;
                        QTest::keyClick(grid, Qt::Key_Return);
                    });
                return;
            }
            if (step < 2) return;
            // Still open after Enter (nothing handed over): the user leaves it.
            QTest::keyClick(grid, Qt::Key_Escape);
        });
        hand.start();
        unsigned char rec[576] = {};
        const QByteArray start = cmd[1].toLatin1().left(15);
        rec[0] = static_cast<unsigned char>(start.size());
        std::memcpy(rec + 1, start.constData(), size_t(start.size()));
        const bool chosen = select(rec, 0);
        hand.stop();
        told = told.simplified();
        out << "RESULT " << int(chosen) << ' ' << codeOf(rec) << ' ' << int(rec[SiteOffset]) << " | "
            << (told.isEmpty() ? QStringLiteral("-") : told) << '\n'
            << Qt::flush;
    }
    close();
    return 0;
}
