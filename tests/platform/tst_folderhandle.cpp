// Path-level work inside the data root acts on the entry named, never on what a link standing
// there or on the way leads to: another user's folder outside the root, reached through a link
// planted inside it, is left byte for byte as it was.
#include "platform/folderhandle.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// The provider is registered as a plain function pointer and cannot capture the test object, so
// the current root is passed through this global.
QString g_root;
QString rootProvider() { return g_root; }

// A failed QVERIFY here returns from this helper alone: the test is marked failed, but its caller
// runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The marker text keeps a file that cannot be opened apart from an empty one, so a comparison
// fails visibly in both cases.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Uses lstat so that a link would report its own mode, not its target's. The mask drops the file
// type bits and keeps the permission and special bits. A failed lstat gives 0, which matches none
// of the modes expected here.
mode_t modeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

// Each test works in a new pair of sibling folders: the data root, and a folder outside it that
// stands for another user's. The operations get paths or handles inside the root, and the outside
// folder is compared afterwards with what init put there.
class TestFolderHandle : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    QString m_root, m_outside;

private slots:
    // Qt Test runs this before each test function and again before each data row, so no row sees
    // links or files left by another.
    void init()
    {
        QVERIFY(m_tmp.isValid());
        // m_tmp lives as long as the test object and is shared by all rows; the random number
        // gives each run its own subfolder in it.
        const QString base = m_tmp.path() + QStringLiteral("/") + QString::number(QRandomGenerator::global()->generate());
        m_root = base + QStringLiteral("/root");
        m_outside = base + QStringLiteral("/other");
        QVERIFY(QDir().mkpath(m_root + QStringLiteral("/Dat001")));
        QVERIFY(QDir().mkpath(m_outside + QStringLiteral("/deep")));
        writeFile(m_outside + QStringLiteral("/m.mxs"), "theirs");
        writeFile(m_outside + QStringLiteral("/deep/keep.txt"), "deep");
        // The mode is set explicitly, so it does not depend on the umask; linksAreNotFollowed
        // later expects exactly 0600.
        QVERIFY(QFile::setPermissions(m_outside + QStringLiteral("/m.mxs"), QFile::ReadOwner | QFile::WriteOwner));
        g_root = m_root;
        mv::setDataRootProvider(&rootProvider);
    }

    // Runs after a failed row too, so the provider does not outlast the row that registered it.
    void cleanup() { mv::setDataRootProvider(nullptr); }

    // Every operation, with a link planted where the root's folder or file should stand.
    void linksAreNotFollowed_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<bool>("succeeds"); // acting on the link itself is fine; following it is not
        QTest::newRow("rename into a linked folder") << "renameInto" << false;
        QTest::newRow("rename out of a linked folder") << "renameOutOf" << false;
        QTest::newRow("remove a link to a file") << "remove" << true;
        QTest::newRow("remove a file through a linked folder") << "removeThrough" << false;
        QTest::newRow("tree holding a link to a folder") << "tree" << true;
        QTest::newRow("tree that is a link") << "treeLink" << true;
        QTest::newRow("make a folder through a link") << "mkdir" << false;
        QTest::newRow("permissions of a link") << "chmod" << false;
        QTest::newRow("lock file that is a link") << "lockFile" << false;
        QTest::newRow("folder opened by a link's name") << "openIn" << false;
        QTest::newRow("new folder where a link stands") << "makeFolder" << false;
        QTest::newRow("empty folder that is a link") << "removeFolder" << false;
        QTest::newRow("held folder swapped for a link, removed") << "heldTree" << false;
        QTest::newRow("held folder swapped for a link, renamed") << "heldRename" << false;
        QTest::newRow("held file swapped for a link, removed") << "heldRemove" << false;
    }

    // Plants the links, runs the one operation the row names, then makes the same checks for all
    // rows: the result, the wording of a refusal, and the state of the outside folder. Branches
    // add checks of their own where the entry inside the root matters.
    void linksAreNotFollowed()
    {
        QFETCH(QString, op);
        QFETCH(bool, succeeds);
        const QString dat = m_root + QStringLiteral("/Dat001");
        const QString linkedFolder = dat + QStringLiteral("/Mentes");
        // Present in every row. Through it Mentes/m.mxs names the outside file, so an operation
        // that followed the link would find a real target.
        QVERIFY(QFile::link(m_outside, linkedFolder));
        writeFile(dat + QStringLiteral("/a.txt"), "ours");
        QString error;
        bool ok = false;
        if (op == u"renameInto") {
            // The target exists behind the link, so following it would replace "theirs" with
            // "ours".
            ok = mv::renamePath(dat + QStringLiteral("/a.txt"), linkedFolder + QStringLiteral("/m.mxs"), &error);
        } else if (op == u"renameOutOf") {
            ok = mv::renamePath(linkedFolder + QStringLiteral("/m.mxs"), dat + QStringLiteral("/b.txt"), &error);
        } else if (op == u"remove") {
            QVERIFY(QFile::link(m_outside + QStringLiteral("/m.mxs"), dat + QStringLiteral("/l.txt")));
            ok = mv::removePath(dat + QStringLiteral("/l.txt"), &error);
            // The link itself must be gone; the shared checks below show that the file it led to
            // remains.
            QCOMPARE(mv::entryKind(dat + QStringLiteral("/l.txt")), mv::EntryKind::Missing);
        } else if (op == u"removeThrough") {
            ok = mv::removePath(linkedFolder + QStringLiteral("/m.mxs"), &error);
        } else if (op == u"tree") {
            QVERIFY(QDir().mkpath(dat + QStringLiteral("/Export/sub")));
            writeFile(dat + QStringLiteral("/Export/sub/x"), "x");
            // The link sits two levels down, beside an ordinary file. A recursive removal that
            // entered it would delete deep/keep.txt outside the root, whereas removing it as an
            // entry lets the whole tree go.
            QVERIFY(QFile::link(m_outside, dat + QStringLiteral("/Export/sub/away")));
            ok = mv::removeFolderTree(dat + QStringLiteral("/Export"), &error);
            QCOMPARE(mv::entryKind(dat + QStringLiteral("/Export")), mv::EntryKind::Missing);
        } else if (op == u"treeLink") {
            ok = mv::removeFolderTree(linkedFolder, &error);
            QCOMPARE(mv::entryKind(linkedFolder), mv::EntryKind::Missing);
        } else if (op == u"mkdir") {
            ok = mv::makeFolderPath(linkedFolder + QStringLiteral("/new"), &error);
            QVERIFY(!QFileInfo::exists(m_outside + QStringLiteral("/new")));
        } else if (op == u"chmod") {
            QVERIFY(QFile::link(m_outside + QStringLiteral("/m.mxs"), dat + QStringLiteral("/l.txt")));
            // A mode change that followed the link would turn the outside file's 0600 into 0666,
            // which the mode check at the end would show.
            ok = mv::setPathMode(dat + QStringLiteral("/l.txt"), 0666, &error);
        } else if (op == u"lockFile" || op == u"openIn" || op == u"makeFolder" || op == u"removeFolder") {
            QVERIFY(QFile::link(m_outside + QStringLiteral("/m.mxs"), dat + QStringLiteral("/l.lock")));
            mv::FolderHandle folder, sub;
            QVERIFY(folder.open(dat, false, &error));
            // Two links are tried, one to a folder and one to a file. The second call runs when
            // the first is refused, so a false result means both were refused.
            if (op == u"lockFile") ok = folder.openLockFile(QStringLiteral("Mentes"), 0666, &error) >= 0
                                        || folder.openLockFile(QStringLiteral("l.lock"), 0666, &error) >= 0;
            else if (op == u"openIn") ok = sub.openIn(folder, QStringLiteral("Mentes"), true, &error);
            else if (op == u"makeFolder") ok = folder.makeFolder(QStringLiteral("Mentes"), 0777, &error);
            else ok = mv::removeEmptyFolder(linkedFolder, &error);
            // A refusal must also leave the link standing, not remove or replace it.
            QCOMPARE(mv::entryKind(linkedFolder), mv::EntryKind::Link);
        } else {
            // The entry proved is held; another user swaps a link in for it before the act.
            mv::FolderHandle folder, held;
            QVERIFY(folder.open(dat, false, &error));
            QVERIFY(QDir().mkpath(dat + QStringLiteral("/Regi")));
            // Stays -1 in the two folder rows, where the FolderHandle named held keeps the entry
            // open instead.
            int fd = -1;
            // The entry must be held before the swap below, because the held descriptor is what
            // lets the later call notice that the name now means something else.
            if (op == u"heldRemove") fd = folder.holdEntry(QStringLiteral("a.txt"));
            else QVERIFY(held.openIn(folder, QStringLiteral("Regi"), false, &error));
            const QString name = op == u"heldRemove" ? QStringLiteral("a.txt") : QStringLiteral("Regi");
            // Renaming keeps the held entry alive under another name while the link takes its old
            // one. For heldRemove, fd still refers to the file now called "moved", but "a.txt" is
            // a link, so acting by name alone would hit the wrong entry.
            QVERIFY(QDir(dat).rename(name, QStringLiteral("moved")));
            QVERIFY(QFile::link(m_outside, dat + u'/' + name));
            if (op == u"heldTree") ok = folder.removeTree(name, &error, &held);
            else if (op == u"heldRename") ok = folder.renameHeld(held.fd(), name, QStringLiteral("uj"), &error);
            else ok = folder.removeHeld(fd, name, &error);
            // The descriptor from holdEntry is closed by the test, after removeHeld has used it.
            if (fd >= 0) ::close(fd);
            QCOMPARE(mv::entryKind(dat + u'/' + name), mv::EntryKind::Link);
            QVERIFY(error.contains(name));
        }
        QCOMPARE(ok, succeeds);
        // Refusals must fill in the message, not just return false; the fixed opening words are
        // looked for because the rest differs by operation.
        if (!ok) QVERIFY2(error.contains(QStringLiteral("A(z) ")), qPrintable(error));
        // What lies outside the root is untouched.
        QCOMPARE(readFile(m_outside + QStringLiteral("/m.mxs")), QByteArray("theirs"));
        QCOMPARE(readFile(m_outside + QStringLiteral("/deep/keep.txt")), QByteArray("deep"));
        QCOMPARE(modeOf(m_outside + QStringLiteral("/m.mxs")), mode_t(0600));
        // The exact listing, hidden entries included, catches both a file taken from the outside
        // folder and one left there, such as a.txt moved in through the link.
        QCOMPARE(QDir(m_outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 (QStringList{QStringLiteral("deep"), QStringLiteral("m.mxs")}));
    }

    // The same rename is tried twice: first with replacing turned off by the last argument, then
    // with the default, which replaces. The refused attempt must leave both files as they were, or
    // the second would not start from the same state.
    void renameWithoutReplaceKeepsTheTarget()
    {
        const QString dat = m_root + QStringLiteral("/Dat001");
        writeFile(dat + QStringLiteral("/a"), "new");
        writeFile(dat + QStringLiteral("/b"), "old");
        QString error;
        QVERIFY(!mv::renamePath(dat + QStringLiteral("/a"), dat + QStringLiteral("/b"), &error, false));
        QVERIFY(error.contains(QStringLiteral("/b")));
        QCOMPARE(readFile(dat + QStringLiteral("/a")), QByteArray("new"));
        QCOMPARE(readFile(dat + QStringLiteral("/b")), QByteArray("old"));
        QVERIFY(mv::renamePath(dat + QStringLiteral("/a"), dat + QStringLiteral("/b"), &error));
        QCOMPARE(readFile(dat + QStringLiteral("/b")), QByteArray("new"));
        QVERIFY(!QFileInfo::exists(dat + QStringLiteral("/a")));
    }

    // The steps share one folder and build on each other: the pipe p and the folder Uj made along
    // the way are used again by later checks, so their order matters.
    void folderWorkInsideTheRoot()
    {
        const QString dat = m_root + QStringLiteral("/Dat001");
        QString error;
        // Both Export and 2026 are missing as well, so one call has to make three levels.
        QVERIFY2(mv::makeFolderPath(dat + QStringLiteral("/Export/2026/12"), &error), qPrintable(error));
        writeFile(dat + QStringLiteral("/Export/2026/12/f.csv"), "1;2");
        QVERIFY2(mv::setPathMode(dat + QStringLiteral("/Export/2026/12/f.csv"), 0640, &error), qPrintable(error));
        QCOMPARE(modeOf(dat + QStringLiteral("/Export/2026/12/f.csv")), mode_t(0640));
        QVERIFY2(mv::renamePath(dat + QStringLiteral("/Export/2026"), dat + QStringLiteral("/Regi"), &error), qPrintable(error));
        // The file is read under its new path, which shows that the folder moved with its
        // contents.
        QCOMPARE(readFile(dat + QStringLiteral("/Regi/12/f.csv")), QByteArray("1;2"));
        QVERIFY2(mv::removeFolderTree(dat + QStringLiteral("/Regi"), &error), qPrintable(error));
        QVERIFY(!QFileInfo::exists(dat + QStringLiteral("/Regi")));
        // Missing things are no error to remove.
        QVERIFY(mv::removePath(dat + QStringLiteral("/nincs/ilyen"), &error));
        QVERIFY(mv::removeFolderTree(dat + QStringLiteral("/nincs"), &error));
        // A pipe is refused a permission change, not opened.
        const QByteArray fifo = QFile::encodeName(dat + QStringLiteral("/p"));
        // Opening a pipe for reading normally waits for a writer, so code that opened it plainly
        // could hang here. The pipe stays for the lock file check further down.
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        QVERIFY(!mv::setPathMode(dat + QStringLiteral("/p"), 0666, &error));
        QCOMPARE(modeOf(dat + QStringLiteral("/p")), mode_t(0600));
        // A tree with folders of ours that may not be entered or written is removed whole.
        QVERIFY(QDir().mkpath(dat + QStringLiteral("/Zart/belso")));
        writeFile(dat + QStringLiteral("/Zart/belso/f"), "f");
        // Without the execute right belso cannot be entered to delete f, and Zart, made 0500 next,
        // does not let belso be removed from it. The removal must therefore regain the rights on
        // the way down. The file is written first, while the folder still allows it.
        QVERIFY(QFile::setPermissions(dat + QStringLiteral("/Zart/belso"), QFile::ReadOwner));
        QVERIFY(QFile::setPermissions(dat + QStringLiteral("/Zart"), QFile::ReadOwner | QFile::ExeOwner));
        QVERIFY2(mv::removeFolderTree(dat + QStringLiteral("/Zart"), &error), qPrintable(error));
        QCOMPARE(mv::entryKind(dat + QStringLiteral("/Zart")), mv::EntryKind::Missing);
        // A new folder is this call's alone: one standing there already refuses it.
        mv::FolderHandle folder;
        QVERIFY(folder.open(dat, false, &error));
        QVERIFY2(folder.makeFolder(QStringLiteral("Uj"), 0700, &error), qPrintable(error));
        // The same call that has just succeeded must now fail, even though the folder there is our
        // own and has the mode asked for.
        QVERIFY(!folder.makeFolder(QStringLiteral("Uj"), 0700, &error));
        QVERIFY(error.contains(QStringLiteral("Uj")));
        // A lock file is made when missing and opened again when there; a pipe is refused at once.
        const int lock = folder.openLockFile(QStringLiteral("x.lock"), 0600, &error);
        // A descriptor of 0 or more is success and belongs to the caller, who closes it; failure
        // is -1.
        QVERIFY2(lock >= 0, qPrintable(error));
        ::close(lock);
        // Fails if the file were created exclusively, since x.lock remains after the first
        // descriptor is closed.
        const int again = folder.openLockFile(QStringLiteral("x.lock"), 0600, &error);
        QVERIFY(again >= 0);
        ::close(again);
        QCOMPARE(folder.openLockFile(QStringLiteral("p"), 0600, &error), -1);
        QVERIFY(error.contains(QStringLiteral("/p")));
        // A non-empty folder is not removed as an empty one.
        writeFile(dat + QStringLiteral("/Uj/f"), "f");
        // The file just written makes Uj non-empty. The refusal must come before anything inside
        // is touched, so f is read back afterwards.
        QVERIFY(!mv::removeEmptyFolder(dat + QStringLiteral("/Uj"), &error));
        QCOMPARE(readFile(dat + QStringLiteral("/Uj/f")), QByteArray("f"));
    }
};

QTEST_GUILESS_MAIN(TestFolderHandle)
#include "tst_folderhandle.moc"
