// Every file of the sources is read for files reached by their name. Only the file layer may
// do that: it opens, makes, renames, removes and changes the permissions of files through
// folder handles (no link followed beneath the data root, no wait on a pipe, nothing but a
// plain file taken), writes through the one save, and alone hands a file's name to a library
// that opens files by name. The layer is whole files, not lines:
//   src/platform/folderhandle.*       folder handles and the path-level work built on them
//   src/platform/userfile.*           the opener of files others can write to, lock files
//   src/platform/savefile.*           the one save
//   src/data/storage/sqlitefiles.*    SQLite: its file layer, and the only names it is given
//   src/printing/xlsxfiles.*          the workbook library: the only names it is given (a
//                                     private folder of the program's)
// Everywhere else a line of code fails the check when it opens a file by name (QFile given a
// name or opened by mode after one, QSaveFile, std streams, fopen, open(2) and openat from the
// current folder, QSettings, QLockFile, a PDF or printer output named), changes one by name
// (rename, remove, unlink, chmod and permissions, links, folders made or removed, QFile::copy,
// std::filesystem writes), or hands a name to a library that opens it (sqlite3_open*, a
// database named to QtSql, the workbook library's new workbook, an image reader given a name;
// one reading a buffer in memory reads no file). There is no
// list of exceptions: what needs such a call gets a function of the layer.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The files of the layer, relative to src/ and without their ending.
const char *const LayerFiles[] = {
    "platform/folderhandle", "platform/userfile", "platform/savefile", "data/storage/sqlitefiles", "printing/xlsxfiles",
};

bool inLayer(const QString &relative)
{
    const QString stem = relative.left(relative.lastIndexOf(u'.'));
    for (const char *f : LayerFiles)
        if (stem == QLatin1String(f)) return true;
    return false;
}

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

// Whether the variable `name` is declared in `text` (the whole file) as one of `types`: by value,
// pointer or reference, or made with std::make_unique / cast to it.
bool declaredAs(const QString &name, const QString &types, const QString &text)
{
    const QString n = QRegularExpression::escape(name);
    const QRegularExpression declared(
        QStringLiteral("\\b(?:%1)\\s*[*&]?\\s*%2\\b|unique_ptr\\s*<\\s*(?:%1)\\s*>\\s+%2\\b"
                       "|\\b%2\\s*=\\s*(?:std::make_unique\\s*<\\s*(?:%1)\\s*>|qobject_cast\\s*<\\s*(?:%1)\\s*\\*\\s*>)")
            .arg(types, n));
    return declared.match(text).hasMatch();
}

// A file reached by its name in a line of code (comments and strings removed); `text` is the
// whole file, which tells what a variable is.
bool reachesByName(const QString &code, const QString &text)
{
    static const QRegularExpression direct(QStringLiteral(
        // opened by name
        "\\bQFile\\s+\\w+\\s*[({]\\s*[^)}\\s]"                        // QFile f(path)
        "|\\bQFile\\s*\\([^)]+\\)\\s*\\.\\s*\\w+\\s*\\("                // QFile(path).open()
        "|\\bmake_unique\\s*<\\s*QFile\\s*>\\s*\\(\\s*[^)\\s]"          // std::make_unique<QFile>(path)
        "|\\bnew\\s+QFile\\s*\\(\\s*[^)\\s]"                            // new QFile(path)
        "|\\bQSaveFile\\b"                                              // follows a link at its target
        "|std::\\w*fstream\\b|\\b[io]?fstream\\s+\\w+\\s*\\("            // std streams
        "|\\bf(?:re)?open\\s*\\("                                       // fopen, freopen
        "|(?<![\\w>.:])::(?:open|open64|creat)\\s*\\("                   // open(2)
        "|(?<![\\w>.:])(?:open|open64|creat)\\s*\\([^;]*\\bO_(?:RDONLY|WRONLY|RDWR|CREAT|PATH)"
        "|\\b(?:openat2?|openat64|renameat2?|unlinkat|mkdirat|linkat|symlinkat|fchmodat|fchownat|mknodat|utimensat)"
        "\\s*\\(\\s*AT_FDCWD\\b"                                        // *at(2) from the current folder
        "|\\bQSettings\\b"
        "|\\bQLockFile\\b"
        "|\\bQImageReader\\s+\\w+\\s*[({]\\s*(?!&)[^)}\\s]"               // QImageReader r(path)
        "|\\b(?:new\\s+|make_unique\\s*<\\s*)QImageReader\\s*>?\\s*\\(\\s*(?!&)[^)\\s]" // made with a name
        "|\\bsetOutputFileName\\s*\\("                                  // a printer writing a named file
        "|\\bQPdfWriter\\s+\\w+\\s*\\(\\s*[^&)\\s]"                     // a PDF writer given a name
        // changed by name
        "|\\bQFile::(?:rename|remove|setPermissions|copy|link|moveToTrash|resize)\\s*\\("
        "|(?<![\\w>.])(?:std)?::remove\\s*\\((?![^;]*\\bbegin\\s*\\()"     // remove(3), not the algorithm
        "|(?<![\\w>.])(?:std)?::(?:rename|unlink|chmod|chown|lchown|link|symlink|mkdir|rmdir|truncate|mkfifo"
        "|mknod|utime|utimes)\\s*\\("
        "|(?<![\\w>.:])(?:unlink|chmod|chown|lchown|rmdir|symlink|mkfifo|mknod)\\s*\\("
        "|\\bQDir\\s*\\([^)]*\\)\\s*\\.\\s*(?:rename|remove|rmdir|mkdir|mkpath|rmpath|removeRecursively)\\s*\\("
        "|(?:\\.|->)\\s*(?:setPermissions|removeRecursively)\\s*\\("
        "|\\b(?:std::)?(?:filesystem|fs)::(?:remove|remove_all|rename|create_directory|create_directories"
        "|create_hard_link|create_symlink|create_directory_symlink|copy|copy_file|copy_symlink|permissions"
        "|resize_file|last_write_time)\\s*\\("
        // a name handed to a library that opens it
        "|\\bsqlite3_open\\w*\\s*\\("
        "|\\bsetDatabaseName\\s*\\("
        "|\\bworkbook_new\\w*\\s*\\("
        "|\\b(?:worksheet_insert_image\\w*|workbook_add_vba_project|workbook_add_signed_vba_project)\\s*\\("));
    if (direct.match(code).hasMatch()) return true;
    // A device opened by mode: only a buffer in memory or the one save (a QFile opened by mode
    // was named before).
    static const QRegularExpression byMode(
        QStringLiteral("(\\w+)\\s*(?:\\.|->)\\s*open\\s*\\(\\s*(?:QIODevice|QFile|QFileDevice)::"));
    for (QRegularExpressionMatchIterator it = byMode.globalMatch(code); it.hasNext();)
        if (!declaredAs(it.next().captured(1), QStringLiteral("QBuffer|mv::SaveFile|SaveFile"), text)) return true;
    // A folder or a file changed through its object, which acts by the name it holds.
    static const QRegularExpression member(QStringLiteral(
        "(\\w+)\\s*(?:\\.|->)\\s*(?:rename|remove|mkdir|mkpath|rmdir|rmpath|copy|link|moveToTrash)\\s*\\("));
    for (QRegularExpressionMatchIterator it = member.globalMatch(code); it.hasNext();)
        if (declaredAs(it.next().captured(1), QStringLiteral("QDir|QFile"), text)) return true;
    // An image reader given a name after it was made (one given a device in memory reads no file).
    static const QRegularExpression imageName(QStringLiteral("(\\w+)\\s*(?:\\.|->)\\s*setFileName\\s*\\("));
    for (QRegularExpressionMatchIterator it = imageName.globalMatch(code); it.hasNext();)
        if (declaredAs(it.next().captured(1), QStringLiteral("QImageReader"), text)) return true;
    return false;
}

struct Hit {
    QString file;   // relative to src/
    int line = 0;
    QString text;
};

// The lines of the sources under `src` outside the layer that reach a file by name.
QList<Hit> byNameOutsideTheLayer(const QString &src)
{
    QList<Hit> hits;
    QDirIterator it(src, {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.c")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(src).relativeFilePath(path);
        if (inLayer(relative)) continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(f.readAll());
        const QStringList lines = text.split(u'\n');
        bool inComment = false;
        for (int i = 0; i < lines.size(); ++i)
            if (reachesByName(codeOf(lines[i], inComment), text)) hits.append({relative, i + 1, lines[i].trimmed()});
    }
    return hits;
}

QString sourceRoot() { return QDir::cleanPath(QStringLiteral(MV_FIXTURES_DIR "/../../../src")); }

bool writeSource(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) == text.toUtf8().size();
}

} // namespace

class TestDirectOpens : public QObject {
    Q_OBJECT
private slots:
    // A planted line of each kind, in a file outside the layer and in one of the layer, in a
    // source tree of the test's own: found outside (at its line), never in the layer.
    void plantedLinesFound_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("found");
        // opened by name
        QTest::newRow("QFile with a name") << "QFile f(path);" << true;
        QTest::newRow("QFile with braces") << "QFile f{path};" << true;
        QTest::newRow("temporary QFile") << "if (QFile(path).open(QIODevice::ReadOnly)) {" << true;
        QTest::newRow("QFile made with its name") << "auto f = std::make_unique<QFile>(m_name);" << true;
        QTest::newRow("QFile named, opened later") << "QFile f; f.setFileName(p); f.open(QIODevice::ReadOnly);" << true;
        QTest::newRow("QFile opened by mode") << "QFile f; f.open(QIODevice::ReadOnly);" << true;
        QTest::newRow("QSaveFile") << "QSaveFile out(path);" << true;
        QTest::newRow("ofstream") << "std::ofstream out(name);" << true;
        QTest::newRow("fopen") << "FILE *f = fopen(name, \"r\");" << true;
        QTest::newRow("open(2)") << "int fd = ::open(name, O_RDONLY);" << true;
        QTest::newRow("open(2) unqualified") << "int fd = open(name, O_RDONLY);" << true;
        QTest::newRow("openat from the current folder") << "int fd = ::openat(AT_FDCWD, name, O_RDONLY);" << true;
        QTest::newRow("QSettings with a file") << "QSettings s(path, QSettings::IniFormat);" << true;
        QTest::newRow("QLockFile") << "QLockFile lock(path + \".lock\");" << true;
        QTest::newRow("PDF printer output") << "printer.setOutputFileName(path);" << true;
        // changed by name
        QTest::newRow("QFile::rename") << "QFile::rename(a, b);" << true;
        QTest::newRow("QFile::remove") << "QFile::remove(p);" << true;
        QTest::newRow("QFile::copy") << "QFile::copy(a, b);" << true;
        QTest::newRow("QFile::setPermissions") << "QFile::setPermissions(p, QFileDevice::ReadOwner);" << true;
        QTest::newRow("permissions of a file") << "f.setPermissions(QFileDevice::ReadOwner);" << true;
        QTest::newRow("rename(2)") << "std::rename(a, b);" << true;
        QTest::newRow("renameat from the current folder") << "::renameat(AT_FDCWD, a, AT_FDCWD, b);" << true;
        QTest::newRow("unlink(2)") << "::unlink(p);" << true;
        QTest::newRow("unlink(2) unqualified") << "unlink(p);" << true;
        QTest::newRow("remove(3)") << "::remove(p);" << true;
        QTest::newRow("chmod(2)") << "::chmod(p, 0600);" << true;
        QTest::newRow("mkdir(2)") << "::mkdir(p, 0700);" << true;
        QTest::newRow("folder made") << "QDir().mkpath(p);" << true;
        QTest::newRow("folder made through its object") << "QDir d(p); d.mkdir(QStringLiteral(\"x\"));" << true;
        QTest::newRow("file removed through its object") << "QFile f; f.remove();" << true;
        QTest::newRow("QDir::rename") << "QDir dir(p); dir.rename(a, b);" << true;
        QTest::newRow("QDir::remove") << "QDir(p).remove(a);" << true;
        QTest::newRow("folder tree removed") << "QDir(p).removeRecursively();" << true;
        QTest::newRow("std::filesystem write") << "std::filesystem::remove_all(p);" << true;
        QTest::newRow("filesystem alias write") << "fs::create_directories(p);" << true;
        // a name handed to a library
        QTest::newRow("sqlite3_open") << "sqlite3_open(name, &h);" << true;
        QTest::newRow("sqlite3_open_v2") << "sqlite3_open_v2(name, &h, flags, nullptr);" << true;
        QTest::newRow("database named to QtSql") << "db.setDatabaseName(path);" << true;
        QTest::newRow("workbook") << "lxw_workbook *b = workbook_new_opt(name, &options);" << true;
        QTest::newRow("image reader") << "QImageReader reader(path);" << true;
        QTest::newRow("image reader named later") << "QImageReader reader; reader.setFileName(path);" << true;
        QTest::newRow("image reader made with a name") << "auto r = std::make_unique<QImageReader>(path, \"png\");" << true;
        // what is not by name
        QTest::newRow("the one save") << "mv::SaveFile out(path); out.open(QIODevice::WriteOnly);" << false;
        QTest::newRow("the one save by pointer")
            << "auto save = std::make_unique<mv::SaveFile>(p); save->open(QIODevice::WriteOnly);" << false;
        QTest::newRow("buffer") << "QBuffer b; b.open(QIODevice::ReadWrite);" << false;
        QTest::newRow("image reader over a buffer") << "QBuffer b(&bytes); QImageReader reader(&b);" << false;
        QTest::newRow("QFile on a descriptor") << "QFile f; f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);" << false;
        QTest::newRow("QFile without a name") << "QFile f;" << false;
        QTest::newRow("the opener") << "mv::openUserFile(f, path);" << false;
        QTest::newRow("through the handle") << "folder.rename(a, b, &why); folder.remove(a, nullptr);" << false;
        QTest::newRow("at a handle") << "::renameat(fd, a, fd, b); ::unlinkat(fd, a, 0); ::fchmod(fd, m);" << false;
        QTest::newRow("path-level functions") << "mv::removePath(p, &why); mv::makeFolderPath(p, &why);" << false;
        QTest::newRow("a member open") << "bool Table::open() { return db.open(); }" << false;
        QTest::newRow("an open declared") << "bool open(OpenMode mode) override;" << false;
        QTest::newRow("settings file named") << "IniFile ini; ini.setFileName(p);" << false;
        QTest::newRow("a list's remove") << "QStringList names; names.remove(0);" << false;
        QTest::newRow("in a comment") << "int a; // QFile f(path);" << false;
        QTest::newRow("in a block comment") << "int a; /* ::unlink(p); */" << false;
        QTest::newRow("in a string") << "say(\"QFile::remove(p);\");" << false;
        QTest::newRow("the remove algorithm") << "v.erase(std::remove(v.begin(), v.end(), x), v.end());" << false;
        QTest::newRow("QFile named for its messages") << "QFile f; f.setFileName(p); f.open(fd, QIODevice::ReadOnly);" << false;
        QTest::newRow("looked at only") << "QFileInfo::exists(p); QFile::exists(p);" << false;
    }
    void plantedLinesFound()
    {
        QFETCH(QString, code);
        QFETCH(bool, found);
        QTemporaryDir dir;
        const QString src = dir.filePath(QStringLiteral("src"));
        const QString text = QStringLiteral("#include <QFile>\n\nvoid planted()\n{\n%1\n}\n").arg(code);
        QVERIFY(writeSource(src + QStringLiteral("/maintenance/planted.cpp"), text));
        QVERIFY(writeSource(src + QStringLiteral("/platform/savefile.cpp"), text));
        QVERIFY(writeSource(src + QStringLiteral("/data/storage/sqlitefiles.h"), text));
        const QList<Hit> hits = byNameOutsideTheLayer(src);
        QCOMPARE(hits.size(), found ? 1 : 0);
        if (found) {
            QCOMPARE(hits[0].file, QStringLiteral("maintenance/planted.cpp"));
            QCOMPARE(hits[0].line, 5);
        }
    }

    // The sources: outside the layer nothing reaches a file by its name.
    void nothingByNameOutsideTheLayer()
    {
        const QString src = sourceRoot();
        QVERIFY2(QFileInfo::exists(src + QStringLiteral("/platform/savefile.cpp")), qPrintable(src));
        for (const char *f : LayerFiles)
            QVERIFY2(QFileInfo::exists(src + u'/' + QLatin1String(f) + QStringLiteral(".cpp")), f);
        QStringList found;
        for (const Hit &h : byNameOutsideTheLayer(src))
            found << QStringLiteral("src/%1:%2: %3").arg(h.file).arg(h.line).arg(h.text);
        // Each named on a line of its own: the failure's message is cut short.
        for (const QString &line : std::as_const(found)) qInfo().noquote() << line;
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 lines reach a file by its name outside the file layer "
                                                            "(listed above): use a function of the layer")
                                                 .arg(found.size())));
    }
};

QTEST_GUILESS_MAIN(TestDirectOpens)
#include "tst_directopens.moc"
