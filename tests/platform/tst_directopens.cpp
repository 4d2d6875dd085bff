// Every file of the sources is read for direct opens of files by name: a QFile given a name, a
// QFile or QSaveFile opened by mode, std streams, fopen, open(2), QSettings, QLockFile, QFile::copy,
// sqlite3_open*, a database named to QtSql. A file
// that others can put something in place of is opened only through mv::openUserFile (the platform
// layer's opener), which never blocks on a pipe or a device and reads nothing but a plain file.
// What else opens a file by name is listed below with the reason it is safe; anything new fails
// here until it goes through the opener or is added to the list with its reason. A save goes
// through mv::openSaveFile (no link in its place or on its way from the data root), and an
// exception for a save or a database opening names the test that plants each kind of entry
// in its path and shows it harmless.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

struct Exception {
    const char *file;     // relative to src/
    const char *line;     // a piece of the line (as written, comments and strings included)
    const char *reason;   // why it is safe
    // "tests/<folder>/<file>.cpp:<test function>": the test that plants each kind of entry in
    // the path and shows it harmless (required for saves and database openings).
    const char *provenBy = nullptr;
};

const Exception Exceptions[] = {
    {"platform/userfile.cpp", "::open(QFile::encodeName(path).constData(), flags, 0666)",
     "the opener itself: non-blocking open, judged on the handle"},
    {"platform/userfile.cpp", "::open(native.constData(), O_RDWR | O_CREAT | common, 0644)",
     "the lock helper (mv::UserLock): no link followed, non-blocking, taken only when the handle is a plain "
     "file of a few kilobytes at most; only flock'ed and given the holder's process number, never read"},
    {"platform/userfile.cpp", "::open(native.constData(), O_RDONLY | common)",
     "the lock helper's probe and a lock file of another user: as above, opened read-only"},
    {"data/storage/database.cpp", "sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE",
     "the journal switch, reached only after the opening checked the database's place and companion files",
     "tests/data/tst_dgear.cpp:companionFileNotAFileRefusesTheOpening"},
    {"data/storage/database.cpp", "db.setDatabaseName(uriFor(path",
     "the program's connection, opened only after the database's place (a plain file, no link from the "
     "data root) and its companion files were checked",
     "tests/data/tst_dgear.cpp:databaseLinkRefusedByName"},
    {"data/storage/database.cpp", "sqlite3_open_v2(target.constData(), &dst",
     "a backup's new database, made where nothing stands (checked just before)",
     "tests/data/tst_storage.cpp:copyRefusesWhatStandsInItsPlace"},
    {"data/upgrade.cpp", "db.setDatabaseName(path);",
     "the shipped common database, read only after its place and companion files were checked",
     "tests/data/tst_templateupgrade.cpp:shippedDatabasePlantsRefused"},
    {"platform/userfile.cpp", "return out.open(QIODevice::WriteOnly);",
     "the save opener itself: opened only when nothing but a plain file stands in the file's place and "
     "no link on its way from the data root, looked at again at the commit",
     "tests/platform/tst_userfile.cpp:linksRefusedAtTheSave"},
    {"masterdata/usage.cpp", "sqlite3_open_v2(QFile::encodeName(databasePath)",
     "read-only look-up, after the database's place and companion files were checked",
     "tests/masterdata/tst_usage.cpp:unreadableCompanyRefuses"},
    {"maintenance/advancedmediastream.cpp", "QFile dst(copyName);",
     "a volume's copy in the package's private work folder, which only this user may enter"},
    {"maintenance/advancedmediastream.cpp", "dst.open(QIODevice::WriteOnly | QIODevice::Truncate)",
     "the same copy"},
    {"maintenance/advancedmediastream.cpp", "collector = std::make_unique<QFile>(tempName);",
     "an entry's collection file in the package's private work folder"},
    {"printing/fixedrecordfile.cpp", "const int fd = ::open(QFile::encodeName(m_dataName).constData(),",
     "non-blocking, judged on the handle (plain files only), then read through that handle"},
    {"platform/folderhandle.cpp", "O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK",
     "a file made new in a folder handle (O_EXCL: nothing that stands there is opened, no link followed)"},
    {"platform/folderhandle.cpp", "O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC",
     "a file read through a folder handle: no link followed, non-blocking, judged on the handle"},
    {"platform/folderhandle.cpp", "O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC",
     "the in-use test of a program file through its folder's handle: no link followed, non-blocking, nothing "
     "read or written, closed at once"},
    {"service/serviceenvironment.cpp", "QFile f(MemInfoPath);", "the kernel's memory figures"},
    {"service/serviceenvironment.cpp", "f.open(QIODevice::ReadOnly)) ParseMemInfo", "the same figures"},
};

// The line without its comments and the contents of its string and character literals; a block
// comment running on is carried in `inComment`.
QString codeOf(const QString &line, bool &inComment)
{
    QString out;
    for (qsizetype i = 0; i < line.size();) {
        if (inComment) {
            const qsizetype end = line.indexOf(QStringLiteral("*/"), i);
            if (end < 0) return out;
            inComment = false;
            i = end + 2;
            continue;
        }
        const QChar c = line[i];
        if (line.mid(i, 2) == QStringLiteral("//")) break;
        if (line.mid(i, 2) == QStringLiteral("/*")) {
            inComment = true;
            i += 2;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            qsizetype j = i + 1;
            while (j < line.size() && line[j] != c) j += line[j] == u'\\' ? 2 : 1;
            out += c;
            out += c;
            i = j + 1;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

// A direct open of a file by name in a line of code (comments and strings removed); `text` is
// the whole file, which tells a QSaveFile or QBuffer opened by mode from a QFile.
bool opensDirectly(const QString &code, const QString &text)
{
    static const QRegularExpression direct(QStringLiteral(
        "\\bQFile\\s+\\w+\\s*[({]\\s*[^)}\\s]"                       // QFile f(path)
        "|\\bQFile\\s*\\([^)]+\\)\\s*\\.\\s*\\w+\\s*\\("               // QFile(path).open()
        "|\\bmake_unique\\s*<\\s*QFile\\s*>\\s*\\(\\s*[^)\\s]"         // std::make_unique<QFile>(path)
        "|\\bnew\\s+QFile\\s*\\(\\s*[^)\\s]"                           // new QFile(path)
        "|std::\\w*fstream\\b"                                        // std streams
        "|\\bf(?:re)?open\\s*\\("                                     // fopen, freopen
        "|(?<![\\w>])::open\\s*\\("                                   // ::open(2)
        "|\\b(?:open|openat|open64|creat)\\s*\\([^;]*\\bO_(?:RDONLY|WRONLY|RDWR)"
        "|\\bQSettings\\b"
        "|\\bQLockFile\\b"                                          // a lock file: only mv::UserLock
        "|\\bQFile::copy\\s*\\("
        "|\\bsqlite3_open\\w*\\s*\\("                                 // sqlite3_open, _v2, 16
        "|\\bsetDatabaseName\\s*\\("                                    // a database named to QtSql
        "|\\bQImageReader\\b"));
    if (direct.match(code).hasMatch()) return true;
    // A device opened by mode: a QFile given its name before (setFileName), or a QSaveFile (it
    // follows a link in its place and makes its copy beside the target), unless it is a buffer
    // in memory.
    static const QRegularExpression byMode(
        QStringLiteral("(\\w+)\\s*(?:\\.|->)\\s*open\\s*\\(\\s*(?:QIODevice|QFile|QFileDevice)::"));
    QRegularExpressionMatchIterator it = byMode.globalMatch(code);
    while (it.hasNext()) {
        const QString name = QRegularExpression::escape(it.next().captured(1));
        const QRegularExpression safe(
            QStringLiteral("QBuffer\\s*[*&]?\\s*%1\\b|unique_ptr<QBuffer>\\s+%1\\b"
                           "|\\b%1\\s*=\\s*std::make_unique<QBuffer>")
                .arg(name));
        if (!safe.match(text).hasMatch()) return true;
    }
    return false;
}

// A QSaveFile taken in by its own commit() in a line of code: Qt's commit() takes the file in
// even when writing out its last buffered bytes failed (a full disk leaves a short file under
// the name), so every save goes through mv::commitSaveFile, which checks that write first.
// `text` is the whole file, which tells a QSaveFile from a database transaction's commit().
bool commitsSaveFileDirectly(const QString &code, const QString &text)
{
    static const QRegularExpression commit(QStringLiteral("(\\w+)\\s*(?:\\.|->)\\s*commit\\s*\\(\\s*\\)"));
    QRegularExpressionMatchIterator it = commit.globalMatch(code);
    while (it.hasNext()) {
        const QString name = QRegularExpression::escape(it.next().captured(1));
        const QRegularExpression saveFile(
            QStringLiteral("QSaveFile\\s*[*&]?\\s*%1\\b|unique_ptr<QSaveFile>\\s+%1\\b"
                           "|\\b%1\\s*=\\s*std::make_unique<QSaveFile>|\\b%1\\s*=\\s*qobject_cast<QSaveFile\\s*\\*>")
                .arg(name));
        if (saveFile.match(text).hasMatch()) return true;
    }
    return false;
}

// A save or a database opening in a line of code: the kinds whose exceptions must name the test
// that plants each kind of entry in their path.
bool savesOrOpensDatabase(const QString &code, const QString &text)
{
    static const QRegularExpression database(QStringLiteral("\\bsqlite3_open\\w*\\s*\\(|\\bsetDatabaseName\\s*\\("));
    if (database.match(code).hasMatch()) return true;
    static const QRegularExpression byMode(
        QStringLiteral("(\\w+)\\s*(?:\\.|->)\\s*open\\s*\\(\\s*(?:QIODevice|QFile|QFileDevice)::"));
    QRegularExpressionMatchIterator it = byMode.globalMatch(code);
    while (it.hasNext()) {
        const QString name = QRegularExpression::escape(it.next().captured(1));
        const QRegularExpression saveFile(
            QStringLiteral("QSaveFile\\s*[*&]?\\s*%1\\b|unique_ptr<QSaveFile>\\s+%1\\b|\\b%1\\s*=\\s*std::make_unique<QSaveFile>")
                .arg(name));
        if (saveFile.match(text).hasMatch()) return true;
    }
    return false;
}

// A file or folder changed by its path in a line of code: a rename, a remove, a permission or
// owner change, a copy, a link or a folder made or removed by name (each resolves the path
// again, so a link swapped in on the way is followed).
bool changesByPath(const QString &code, const QString &)
{
    static const QRegularExpression byPath(QStringLiteral(
        "\\bQFile::(?:rename|remove|setPermissions|copy|link)\\s*\\("
        "|(?<![\\w>.])(?:std)?::(?:rename|unlink|remove|chmod|chown|lchown|link|symlink|mkdir|rmdir|truncate)\\s*\\("
        "|\\bQDir\\s*\\([^)]*\\)\\s*\\.\\s*(?:rename|remove|rmdir|mkdir|mkpath|removeRecursively)\\s*\\("
        "|(?:\\.|->)\\s*(?:setPermissions|removeRecursively)\\s*\\("));
    return byPath.match(code).hasMatch();
}

// The writers into the data root that make, rename and remove their files only through a
// folder handle (platform/folderhandle.h): a whole file, or one function of it (from the line
// that starts it to its closing brace).
struct HandleWriter {
    const char *file;       // relative to src/
    const char *function;   // nullptr: the whole file
};
const HandleWriter HandleWriters[] = {
    {"printing/xlsxexport.cpp", nullptr},
    {"maintenance/databackup.cpp", "int WriteBackupFile("},
    {"data/dgear.cpp", nullptr},
    {"data/storage/leases.cpp", nullptr},
    {"data/unfinishedbackups.cpp", nullptr},
    {"shell/filejournal.cpp", nullptr},
    {"shell/filehelpers.cpp", nullptr},
    {"shell/users.cpp", nullptr},
    {"shell/startup.cpp", nullptr},
    {"platform/inifile.cpp", nullptr},
    {"data/repairs.cpp", nullptr},
};

struct Hit {
    QString file;   // relative to src/
    int line = 0;
    QString text;
};

template <typename Found>
QList<Hit> linesOfSources(const QString &root, Found found)
{
    QList<Hit> hits;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.c")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(f.readAll());
        const QStringList lines = text.split(u'\n');
        bool inComment = false;
        for (int i = 0; i < lines.size(); ++i)
            if (found(codeOf(lines[i], inComment), text))
                hits.append({QDir(root).relativeFilePath(path), i + 1, lines[i].trimmed()});
    }
    return hits;
}

QList<Hit> directOpens(const QString &root) { return linesOfSources(root, opensDirectly); }

QString sourceRoot() { return QDir::cleanPath(QStringLiteral(MV_FIXTURES_DIR "/../../../src")); }

const Exception *exceptionFor(const Hit &hit)
{
    for (const Exception &e : Exceptions)
        if (hit.file == QLatin1String(e.file) && hit.text.contains(QString::fromUtf8(e.line))) return &e;
    return nullptr;
}

} // namespace

class TestDirectOpens : public QObject {
    Q_OBJECT
private slots:
    // What the check finds and what it leaves.
    void recognisesDirectOpens_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("direct");
        QTest::newRow("QFile with a name") << "QFile f(path);" << true;
        QTest::newRow("QFile with braces") << "QFile f{path};" << true;
        QTest::newRow("temporary QFile") << "if (QFile(path).open(QIODevice::ReadOnly)) {" << true;
        QTest::newRow("QFile made with its name") << "auto f = std::make_unique<QFile>(m_name);" << true;
        QTest::newRow("QFile named later, opened by mode") << "f.setFileName(p); f.open(QIODevice::ReadOnly);" << true;
        QTest::newRow("std stream") << "std::ifstream in(name);" << true;
        QTest::newRow("fopen") << "FILE *f = fopen(name, \"r\");" << true;
        QTest::newRow("open(2)") << "int fd = ::open(name, O_RDONLY);" << true;
        QTest::newRow("open(2) unqualified") << "int fd = open(name, O_RDONLY);" << true;
        QTest::newRow("QSettings") << "QSettings s(path, QSettings::IniFormat);" << true;
        QTest::newRow("QFile::copy") << "QFile::copy(a, b);" << true;
        QTest::newRow("sqlite3_open") << "sqlite3_open(name, &h);" << true;
        QTest::newRow("sqlite3_open_v2") << "sqlite3_open_v2(name, &h, flags, nullptr);" << true;
        QTest::newRow("sqlite3_open16") << "sqlite3_open16(name, &h);" << true;
        QTest::newRow("database named to QtSql") << "db.setDatabaseName(path); db.open();" << true;
        QTest::newRow("QSaveFile opened by mode") << "QSaveFile out(path); out.open(QIODevice::WriteOnly);" << true;
        QTest::newRow("QSaveFile by pointer") << "auto s = std::make_unique<QSaveFile>(p); s->open(QIODevice::WriteOnly);"
                                              << true;
        QTest::newRow("QSaveFile through the opener") << "QSaveFile out(path); mv::openSaveFile(out);" << false;
        QTest::newRow("buffer") << "QBuffer b; b.open(QIODevice::ReadWrite);" << false;
        QTest::newRow("QLockFile") << "QLockFile lock(path + \".lock\");" << true;
        QTest::newRow("QFile without a name") << "QFile f;" << false;
        QTest::newRow("the opener") << "mv::openUserFile(f, path);" << false;
        QTest::newRow("a member open") << "bool Table::open() { return db.open(); }" << false;
        QTest::newRow("in a comment") << "int a; // QFile f(path);" << false;
        QTest::newRow("in a string") << "say(\"QFile f(path);\");" << false;
        QTest::newRow("static helpers") << "QFile::remove(p); QFile::exists(p);" << false;
    }
    void recognisesDirectOpens()
    {
        QFETCH(QString, code);
        QFETCH(bool, direct);
        bool inComment = false;
        QCOMPARE(opensDirectly(codeOf(code, inComment), code), direct);
    }

    // No file of the sources opens a file by name outside the opener and the listed exceptions,
    // and every exception still names a line that is there (the list stays true).
    void noDirectOpensOutsideTheOpener()
    {
        // The fixtures lie in tests/platform/fixtures of the source tree.
        const QList<Hit> hits = directOpens(sourceRoot());
        QVERIFY(!hits.isEmpty());   // the opener itself is found, so the check reads the sources
        QStringList unlisted;
        QSet<const Exception *> used;
        for (const Hit &h : hits) {
            if (const Exception *e = exceptionFor(h)) used.insert(e);
            else unlisted << QStringLiteral("src/%1:%2: %3").arg(h.file).arg(h.line).arg(h.text);
        }
        QVERIFY2(unlisted.isEmpty(), qPrintable(QStringLiteral("\nOpened directly (use mv::openUserFile, or list the "
                                                               "line with the reason it is safe):\n")
                                                + unlisted.join(u'\n')));
        // A save's or a database opening's exception stands only with its test, which is there.
        QStringList unproven;
        for (const Hit &h : linesOfSources(sourceRoot(), savesOrOpensDatabase)) {
            const Exception *e = exceptionFor(h);
            if (e && !e->provenBy) unproven << QStringLiteral("src/%1:%2: %3").arg(h.file).arg(h.line).arg(h.text);
        }
        for (const Exception &e : Exceptions) {
            if (!e.provenBy) continue;
            const QStringList parts = QString::fromUtf8(e.provenBy).split(u':');
            QFile test(QDir::cleanPath(sourceRoot() + QStringLiteral("/../") + parts.value(0)));
            const bool there = parts.size() == 2 && !parts[1].isEmpty() && test.open(QIODevice::ReadOnly)
                               && QString::fromUtf8(test.readAll()).contains(QStringLiteral("void %1()").arg(parts[1]));
            if (!there) unproven << QStringLiteral("src/%1: %2 (%3 not found)").arg(QLatin1String(e.file), QString::fromUtf8(e.line), QString::fromUtf8(e.provenBy));
        }
        QVERIFY2(unproven.isEmpty(), qPrintable(QStringLiteral("\nA save or database opening listed without the test "
                                                               "that plants each kind of entry in its path:\n")
                                                + unproven.join(u'\n')));
        QStringList stale;
        for (const Exception &e : Exceptions)
            if (!used.contains(&e)) stale << QStringLiteral("src/%1: %2").arg(QLatin1String(e.file), QString::fromUtf8(e.line));
        QVERIFY2(stale.isEmpty(), qPrintable(QStringLiteral("\nListed but not found:\n") + stale.join(u'\n')));
    }
    void recognisesChangesByPath_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("byPath");
        QTest::newRow("QFile::rename") << "QFile::rename(a, b);" << true;
        QTest::newRow("QFile::remove") << "QFile::remove(p);" << true;
        QTest::newRow("rename(2)") << "std::rename(a, b);" << true;
        QTest::newRow("unlink(2)") << "::unlink(p);" << true;
        QTest::newRow("chmod(2)") << "::chmod(p, 0600);" << true;
        QTest::newRow("permissions") << "QFile::setPermissions(p, QFileDevice::ReadOwner);" << true;
        QTest::newRow("permissions of a file") << "f.setPermissions(QFileDevice::ReadOwner);" << true;
        QTest::newRow("folder made") << "QDir().mkpath(p);" << true;
        QTest::newRow("folder removed") << "QDir(p).removeRecursively();" << true;
        QTest::newRow("through the handle") << "folder.rename(a, b, &why); folder.remove(a, nullptr);" << false;
        QTest::newRow("at a handle") << "::renameat(fd, a, fd, b); ::unlinkat(fd, a, 0); ::fchmod(fd, m);" << false;
        QTest::newRow("a list's remove") << "names.remove(0);" << false;
    }
    void recognisesChangesByPath()
    {
        QFETCH(QString, code);
        QFETCH(bool, byPath);
        bool inComment = false;
        QCOMPARE(changesByPath(codeOf(code, inComment), code), byPath);
    }

    // The writers that work through a folder handle open, make, rename, remove and change the
    // permissions of nothing by its path.
    void handleWritersUseNoPath()
    {
        QStringList byPath;
        for (const HandleWriter &w : HandleWriters) {
            QFile f(sourceRoot() + u'/' + QLatin1String(w.file));
            QVERIFY2(f.open(QIODevice::ReadOnly), w.file);
            const QString text = QString::fromUtf8(f.readAll());
            const QStringList lines = text.split(u'\n');
            int first = 0, last = int(lines.size()) - 1;
            if (w.function) {
                first = int(lines.indexOf(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(QLatin1String(w.function)) + QStringLiteral(".*"))));
                QVERIFY2(first >= 0, w.function);
                int depth = 0;
                bool opened = false;
                for (last = first; last < lines.size(); ++last) {
                    depth += int(lines[last].count(u'{')) - int(lines[last].count(u'}'));
                    opened = opened || lines[last].contains(u'{');
                    if (opened && depth == 0) break;
                }
            }
            bool inComment = false;
            for (int i = first; i <= last && i < lines.size(); ++i) {
                const QString code = codeOf(lines[i], inComment);
                if (opensDirectly(code, text) || changesByPath(code, text))
                    byPath << QStringLiteral("src/%1:%2: %3").arg(QLatin1String(w.file)).arg(i + 1).arg(lines[i].trimmed());
            }
        }
        QVERIFY2(byPath.isEmpty(), qPrintable(QStringLiteral("\nBy path in a writer that works through a folder handle:\n")
                                              + byPath.join(u'\n')));
    }

    void recognisesSaveFileCommits_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("direct");
        QTest::newRow("save file") << "QSaveFile out(p); out.open(QIODevice::WriteOnly); out.commit();" << true;
        QTest::newRow("save file by pointer") << "auto cfg = std::make_unique<QSaveFile>(p); cfg->commit();" << true;
        QTest::newRow("cast from a device") << "auto *save = qobject_cast<QSaveFile *>(d); ok = save->commit();" << true;
        QTest::newRow("through the check") << "QSaveFile out(p); mv::commitSaveFile(out);" << false;
        QTest::newRow("a transaction") << "QSaveFile out(p); tx.commit();" << false;
    }
    void recognisesSaveFileCommits()
    {
        QFETCH(QString, code);
        QFETCH(bool, direct);
        bool inComment = false;
        QCOMPARE(commitsSaveFileDirectly(codeOf(code, inComment), code), direct);
    }

    // Every QSaveFile of the sources is taken in through mv::commitSaveFile (only the check
    // itself calls commit()).
    void saveFilesCommittedThroughTheCheck()
    {
        QStringList direct;
        for (const Hit &h : linesOfSources(sourceRoot(), commitsSaveFileDirectly))
            if (h.file != QLatin1String("platform/userfile.cpp"))
                direct << QStringLiteral("src/%1:%2: %3").arg(h.file).arg(h.line).arg(h.text);
        QVERIFY2(direct.isEmpty(), qPrintable(QStringLiteral("\nCommitted without the check (use mv::commitSaveFile):\n")
                                              + direct.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestDirectOpens)
#include "tst_directopens.moc"
