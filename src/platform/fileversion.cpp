/*
 * Finds a tagged text block of name=value pairs inside a file's bytes and, separately, takes
 * version texts apart for comparison. The lookups go through one path: readBlock maps or reads the
 * file, parseBlock extracts the pairs, and GetFileVersionStrings filters them by the fixed name
 * list. Nothing is cached, so each lookup opens and scans the file again. The version functions
 * work on text alone and count unreadable parts as 0.
 */
#include "platform/fileversion.h"
#include "platform/userfile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// The tag is put together at run time: a literal copy of it in this code would itself be
// found by the scan of a program file.
QByteArray versionTag()
{
    QByteArray tag("MVVERSION");
    tag += "INFO:";
    return tag;
}

constexpr qsizetype MaxBlockSize = 4096;

// The pairs of the first well-formed version block in `data` (one that has a FileVersion).
QList<std::pair<QString, QString>> parseBlock(QByteArrayView data)
{
    const QByteArray tag = versionTag();
    qsizetype from = 0;
    while (true) {
        qsizetype at = data.indexOf(tag, from);
        if (at < 0) return {};
        // Searching resumes one byte past a rejected tag, so a stray tag without a FileVersion
        // does not hide a real block further on.
        from = at + 1;
        QByteArrayView rest = data.sliced(at + tag.size());
        // Bounds the text taken after one tag when no terminator follows, as may happen in binary
        // data.
        rest = rest.first(std::min(rest.size(), MaxBlockSize));
        qsizetype end = 0;
        while (end < rest.size() && rest[end] != '\0' && rest[end] != '\n' && rest[end] != '\r') ++end;
        const QString text = QString::fromUtf8(rest.first(end));
        QList<std::pair<QString, QString>> pairs;
        bool hasFileVersion = false;
        for (const QString &item : text.split(u';', Qt::SkipEmptyParts)) {
            qsizetype eq = item.indexOf(u'=');
            // Skips items without "=" or without a name. The split is at the first "=", so "A=b=c"
            // keeps "b=c" as its value.
            if (eq <= 0) continue;
            QString name = item.left(eq).trimmed();
            hasFileVersion |= name.compare(u"FileVersion", Qt::CaseInsensitive) == 0;
            pairs.append({name, item.mid(eq + 1).trimmed()});
        }
        if (hasFileVersion) return pairs;
    }
}

QList<std::pair<QString, QString>> readBlock(const QString &fileName)
{
    QFile f;
    mv::UserFileOptions options;
    options.kind = mv::UserFileKind::Program;   // a huge file in a program's place is not searched
    if (!mv::openUserFile(f, fileName, options).ok) return {};
    const qint64 size = f.size();
    if (size <= 0) return {};
    // The pairs hold their own QString copies, so they outlive the unmapping; a file that cannot
    // be mapped is read into memory instead.
    if (uchar *mapped = f.map(0, size)) {
        auto pairs = parseBlock(QByteArrayView(reinterpret_cast<const char *>(mapped), size));
        f.unmap(mapped);
        return pairs;
    }
    return parseBlock(f.readAll());
}

// The text between its first and last digit.
QString digitCore(const QString &version)
{
    QString t = version.trimmed();
    qsizetype first = 0, last = t.size() - 1;
    while (first <= last && !t[first].isDigit()) ++first;
    while (last >= first && !t[last].isDigit()) --last;
    // "v1.2b" gives "1.2"; with no digit at all, first passes last and the result is empty.
    return t.mid(first, last - first + 1).trimmed();
}

} // namespace

const QStringList &VersionInfoNames()
{
    static const QStringList names{
        QStringLiteral("CompanyName"), QStringLiteral("FileDescription"),
        QStringLiteral("FileVersion"), QStringLiteral("InternalName"),
        QStringLiteral("LegalCopyright"), QStringLiteral("OriginalFilename"),
        QStringLiteral("ProductName"), QStringLiteral("ProductVersion")};
    return names;
}

// Appends to both lists without clearing them. True means the file exists, even when no block was
// found in it.
bool GetFileVersionStrings(const QString &fileName, QStringList &names, QStringList &values)
{
    QFileInfo fi(fileName);
    if (!fi.exists() || !fi.isFile()) return false;
    const auto pairs = readBlock(fileName);
    for (const QString &name : VersionInfoNames()) {
        auto it = std::find_if(pairs.begin(), pairs.end(), [&](const auto &p) {
            return p.first.compare(name, Qt::CaseInsensitive) == 0;
        });
        // An absent name ends the collection, whereas an empty value is merely passed over, so the
        // order of VersionInfoNames matters.
        if (it == pairs.end()) break;
        if (it->second.isEmpty()) continue;
        names << name;
        values << it->second;
    }
    return true;
}

QString GetFileVersionValue(const QString &fileName, const QString &name)
{
    QStringList names, values;
    if (!GetFileVersionStrings(fileName, names, values)) return QString();
    for (qsizetype i = 0; i < names.size(); ++i)
        if (names[i].compare(name.trimmed(), Qt::CaseInsensitive) == 0) return values[i];
    return QString();
}

int VersionToNumber(const QString &version)
{
    QString t = digitCore(version);
    if (t.isEmpty()) return 0;
    // The added dot closes the last part, so removing it empties t and ends the loop. Without it
    // "2" would be added again at each lower shift.
    t += u'.';
    quint32 sum = 0;
    for (int shift : {24, 16, 8, 0}) {
        if (t.isEmpty()) break;
        qsizetype dot = t.indexOf(u'.');
        bool ok = false;
        qint32 part = t.left(dot).toInt(&ok);
        if (!ok) part = 0;
        t.remove(0, dot + 1);
        sum += quint32(part) << shift;
    }
    return qint32(sum);
}

QList<qint64> VersionParts(const QString &version)
{
    QList<qint64> parts;
    const QString t = digitCore(version);
    if (t.isEmpty()) return parts;
    for (const QString &p : t.split(u'.')) {
        bool ok = false;
        qint64 v = p.trimmed().toLongLong(&ok);
        // A bad part still takes its place, so "1.x.3" gives 1, 0, 3 and later parts keep their
        // positions.
        parts << (ok && v >= 0 ? v : 0);
    }
    return parts;
}

int CompareVersions(const QString &a, const QString &b)
{
    const QList<qint64> pa = VersionParts(a), pb = VersionParts(b);
    for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        // Missing parts count as 0: "1.2" equals "1.2.0", and "1.10" is above "1.9" because parts
        // compare as numbers.
        qint64 x = i < pa.size() ? pa[i] : 0;
        qint64 y = i < pb.size() ? pb[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

int VersionBuildNumber(const QString &version)
{
    const QStringList parts = (version.trimmed() + u'.').split(u'.');
    if (parts.size() < 5) return 0;   // four parts and what follows the appended dot
    bool ok = false;
    int v = parts[3].toInt(&ok);
    return ok ? v : 0;
}
