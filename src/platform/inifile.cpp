/*
 * Keeps an INI file in memory as a list of sections made of raw lines, so that lines nobody wrote
 * to go back to disk as they were read. Loading splits the text into sections and keys, and the
 * read methods look names up in that list without regard to case. An edit is applied to the list
 * at once and also noted in a journal of changes. Saving either writes the whole list over the
 * file, or reads the file afresh under a lock and replays the journal on it, so that what other
 * programs wrote meanwhile survives. Both ways check the place and take the lock before anything
 * is written.
 */
#include "platform/inifile.h"

#include "platform/folderhandle.h"
#include "platform/savefile.h"
#include "platform/userfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <limits>
#include <utility>

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Names in the order added, each only the first time it comes in any case. The names seen
// are kept case-folded in a hash, so a file of many sections or keys is listed in one pass.
struct FirstOfEachName {
    QStringList list;
    QSet<QString> seen;
    void add(const QString &name)
    {
        // The set grows only when the folded name is new, so comparing sizes tells a first
        // occurrence: after "Main", a later "MAIN" leaves the size at 1 and is not listed.
        const qsizetype before = seen.size();
        seen.insert(name.toCaseFolded());
        if (seen.size() != before) list << name;
    }
};

// How long a writer waits for another program to finish writing the same file.
int g_lockWaitMs = 10000;
// The open company's folder, which a write never makes (IniFile::setFolderNeverMade).
QString g_folderNeverMade;

// Writers of one file meet on the same lock only because they all derive its name here: "a.ini" is
// guarded by "a.ini.lock".
QString lockPathFor(const QString &path)
{
    return path + QStringLiteral(".lock");
}

// Undoes quoteForWrite: blanks around are dropped, then one pair of matching quotes at most, so
// blanks inside the quotes survive. A lone quote character is shorter than a pair and stays as it
// is.
QString unquote(const QString &value)
{
    QString v = value.trimmed();
    if (v.size() >= 2) {
        QChar first = v.front();
        if ((first == u'"' || first == u'\'') && v.back() == first) return v.mid(1, v.size() - 2);
    }
    return v;
}

// Values that would not read back as written (blanks at an end, quotes around) are written
// inside one pair of double quotes; line breaks cannot live in an INI line and become blanks.
QString quoteForWrite(QString value)
{
    // The pair must be replaced before its single characters, otherwise one Windows line break
    // would become two blanks.
    value.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    value.replace(u'\r', u' ');
    value.replace(u'\n', u' ');
    // Also guards front() and back() below, which need at least one character.
    if (value.isEmpty()) return value;
    bool padded = value.front().isSpace() || value.back().isSpace();
    bool quoted = value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'')
                  && value.back() == value.front();
    // A value that has quotes of its own gets a second pair: 'x' is stored as "'x'", and unquote
    // takes off just the outer one.
    if (padded || quoted) return u'"' + value + u'"';
    return value;
}

// A line break in a name would split the header or key line in two when written. Lookups pass
// names through here as well, so a name written with blanks around it is still found.
QString cleanName(QString name)
{
    name.replace(u'\r', u' ');
    name.replace(u'\n', u' ');
    return name.trimmed();
}

} // namespace

IniFile::IniFile() = default;

// The result of load cannot be returned from here; a failed read shows only in the error text it
// leaves.
IniFile::IniFile(const QString &path)
{
    load(path);
}

// The file name, the write encoding and the refusal of links are left alone, so they outlive a
// reload.
void IniFile::clear()
{
    m_sections.clear();
    m_changes.clear();
    m_readCodec = mv::TextCodec::Utf8;
    m_writeBom = false;
    m_eol = QStringLiteral("\n");
    m_error.clear();
}

// A missing file is a success that leaves no sections and m_fileExisted false; any other failure
// returns false with the error set and the object empty. Changes not yet saved are dropped in
// every case.
bool IniFile::load(const QString &path)
{
    clear();
    m_fileName = path;
    m_fileExisted = false;
    // Never waits on what stands in the file's place (a pipe, a device) and never reads
    // anything but a plain file of a sane size.
    QByteArray data;
    mv::UserFileOptions options;
    // Beneath the data root a link at the file's name is never read through, as it is never
    // written through: another user of the root could have made it lead to any file.
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    options.refuseLinks = m_linksRefused || !mv::dataRootHolding(clean).isEmpty();
    options.maxSize = MaxFileSize;
    const mv::UserFileResult read = mv::readUserFile(path, &data, options);
    if (!read.ok) {
        if (read.found == mv::EntryKind::Missing) return true;
        m_error = read.error;
        return false;
    }
    m_fileExisted = true;
    loadFromData(data);
    return true;
}

void IniFile::loadFromData(const QByteArray &data)
{
    m_sections.clear();
    m_changes.clear();
    m_writeBom = mv::hasUtf8Bom(data);
    QString text = mv::decodeDetected(data, &m_readCodec);
    // A single CRLF anywhere decides for the whole file: one with mixed line breaks is written
    // back with CRLF throughout.
    m_eol = text.contains(QStringLiteral("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");

    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineBreak);
    // Text ending in a line break splits into one empty part too many ("a=1\n" gives "a=1" and
    // ""). It is dropped because toData ends each line with a break, and keeping it would add a
    // blank line at every save.
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();

    // Being there from the start, it also makes back() valid in the loop before a header has been
    // met.
    m_sections.push_back(Section{});   // lines before the first header
    for (const QString &raw : lines) {
        QString t = raw.trimmed();
        if (t.startsWith(u'[')) {
            int close = t.indexOf(u']');
            Section s;
            s.hasHeader = true;
            s.header = raw;
            // Text after the closing bracket is kept in the raw header but is no part of the name:
            // "[Main] x" has close = 5 and gives "Main". Without a closing bracket the rest of the
            // line is the name.
            s.name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
            m_sections.push_back(std::move(s));
            continue;
        }
        Line line;
        line.raw = raw;
        int eq = t.indexOf(u'=');
        bool comment = t.startsWith(u';') || t.startsWith(u'#');
        // A line with nothing before its equals sign, or standing above the first header, is no
        // key; it is kept as plain text and written back.
        if (!comment && eq > 0 && m_sections.back().hasHeader) {
            line.isKey = true;
            line.key = t.left(eq).trimmed();
            // Split at the first equals sign, so "k = a=b" has the value " a=b". The blanks stay
            // here and are trimmed on reading by unquote.
            line.value = t.mid(eq + 1);
        }
        m_sections.back().lines.push_back(std::move(line));
    }
    // Left in place, the empty nameless section would make applyWrite put a blank line above the
    // first header of a new file.
    if (m_sections.front().lines.empty()) m_sections.erase(m_sections.begin());
}

// With several sections of the same name the first one wins, for reading and writing alike. Lines
// above the first header belong to no name and are never found.
const IniFile::Section *IniFile::findSection(const QString &name) const
{
    QString n = cleanName(name);
    for (const Section &s : m_sections)
        if (s.hasHeader && sameName(s.name, n)) return &s;
    return nullptr;
}

// The cast is sound because this object is not const here. The pointer must not be kept across a
// change to the list of sections.
IniFile::Section *IniFile::findSection(const QString &name)
{
    return const_cast<Section *>(std::as_const(*this).findSection(name));
}

const IniFile::Line *IniFile::findKey(const Section &s, const QString &key) const
{
    QString k = cleanName(key);
    for (const Line &l : s.lines)
        if (l.isKey && sameName(l.key, k)) return &l;
    return nullptr;
}

bool IniFile::sectionExists(const QString &section) const
{
    return findSection(section) != nullptr;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    return s && findKey(*s, key);
}

QStringList IniFile::sections() const
{
    FirstOfEachName names;
    for (const Section &s : m_sections)
        if (s.hasHeader) names.add(s.name);
    return names.list;
}

QStringList IniFile::keys(const QString &section) const
{
    FirstOfEachName names;
    if (const Section *s = findSection(section)) {
        for (const Line &l : s->lines)
            if (l.isKey) names.add(l.key);
    }
    return names.list;
}

// The default stands in only for a missing section or key; a key with nothing after its equals
// sign reads as an empty string.
QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const Section *s = findSection(section);
    if (!s) return def;
    const Line *l = findKey(*s, key);
    return l ? unquote(l->value) : def;
}

// Accepts an optional sign, then decimal digits, or hexadecimal ones after "$" or "0x": "-$1F"
// becomes -31. On false the target is untouched; a null target only tests the text.
bool IniFile::parseInteger(const QString &text, int *value)
{
    QString t = text.trimmed();
    if (t.isEmpty()) return false;
    bool negative = false;
    if (t.front() == u'-' || t.front() == u'+') {
        negative = t.front() == u'-';
        t.remove(0, 1);
    }
    int base = 10;
    if (t.startsWith(u'$')) {
        base = 16;
        t.remove(0, 1);
    } else if (t.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t.remove(0, 2);
    }
    if (t.isEmpty()) return false;
    for (QChar c : t) {
        // Checked by hand since toLongLong takes a sign itself: "--5" has lost one minus by now,
        // and the "-5" left over would pass as a number. Digits of other scripts, which isDigit
        // accepts, are refused too.
        bool digit = base == 10 ? c.isDigit() && c.unicode() < 128
                                : QStringLiteral("0123456789abcdefABCDEF").contains(c);
        if (!digit) return false;
    }
    bool ok = false;
    // Read in 64 bits so that the range is judged with the sign applied: 2147483648 is refused,
    // while -2147483648 is a valid int.
    qlonglong v = t.toLongLong(&ok, base);
    if (!ok) return false;
    if (negative) v = -v;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    if (value) *value = int(v);
    return true;
}

// A missing key reads as empty text, which does not parse, so it gives the default just as
// malformed text does.
int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    int v = def;
    if (!parseInteger(readString(section, key), &v)) return def;
    return v;
}

// Only numbers count: any non-zero one is true, while words such as "true" do not parse and give
// the default.
bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    return readInteger(section, key, def ? 1 : 0) != 0;
}

// Any run of other characters separates the parts, so "2024.03.05." and "2024-3-5" give the same
// day, in the order year, month, day. "20240305" is one part and gives an invalid date, as does a
// day that does not exist.
QDate IniFile::parseDate(const QString &text)
{
    static const QRegularExpression nonDigits(QStringLiteral("[^0-9]+"));
    QStringList parts = text.trimmed().split(nonDigits, Qt::SkipEmptyParts);
    if (parts.size() != 3) return QDate();
    QDate d(parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
    return d;
}

// An invalid date is stored as empty text, which readDate later turns into its default.
QString IniFile::formatDate(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy.MM.dd.")) : QString();
}

QDate IniFile::readDate(const QString &section, const QString &key, const QDate &def) const
{
    QDate d = parseDate(readString(section, key));
    return d.isValid() ? d : def;
}

// Changes the list in memory only and notes nothing in the journal, which is why mergeInto can
// replay changes through it. The value must already have gone through quoteForWrite.
void IniFile::applyWrite(const QString &section, const QString &key, const QString &value)
{
    QString secName = cleanName(section);
    QString keyName = cleanName(key);
    Section *s = findSection(secName);
    if (!s) {
        if (!m_sections.empty()) {
            Section &last = m_sections.back();
            bool endsBlank = !last.lines.empty() && !last.lines.back().isKey
                             && last.lines.back().raw.trimmed().isEmpty();
            // Sets the new section apart by one blank line, unless the last section already ends
            // in one.
            if (!endsBlank) last.lines.push_back(Line{});
        }
        Section ns;
        ns.name = secName;
        ns.hasHeader = true;
        ns.header = u'[' + secName + u']';
        m_sections.push_back(std::move(ns));
        s = &m_sections.back();
    }
    for (Line &l : s->lines) {
        if (l.isKey && sameName(l.key, keyName)) {
            // An equal value leaves the line as it was read. The comparison includes blanks: for
            // "k = 5" the stored value is " 5", so writing "5" turns the line into "k=5".
            if (l.value != value) {
                l.value = value;
                l.rewritten = true;
            }
            return;
        }
    }
    // A new key goes after the section's last key, before trailing blanks and comments.
    auto insertAt = s->lines.begin();
    // With keys a and b followed by a blank line, the new key lands right after b. A section
    // without keys gets it directly under the header, above any comments.
    for (auto it = s->lines.begin(); it != s->lines.end(); ++it)
        if (it->isKey) insertAt = it + 1;
    Line nl;
    nl.isKey = true;
    nl.rewritten = true;
    nl.key = keyName;
    nl.value = value;
    s->lines.insert(insertAt, std::move(nl));
}

// Takes out all keys of that name in the section; if only the first went, a duplicate below it
// would be read from then on.
void IniFile::applyDeleteKey(const QString &section, const QString &key)
{
    Section *s = findSection(section);
    if (!s) return;
    QString k = cleanName(key);
    std::erase_if(s->lines, [&](const Line &l) { return l.isKey && sameName(l.key, k); });
}

// Sections of that name go together with their comments and blank lines, duplicates included.
void IniFile::applyEraseSection(const QString &section)
{
    QString n = cleanName(section);
    std::erase_if(m_sections, [&](const Section &s) { return s.hasHeader && sameName(s.name, n); });
}

// The journal keeps the value as quoted, so a replay stores the same text. An entry is added even
// when the value is unchanged here, as the file on disk may hold another by the time of saving.
void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    QString stored = quoteForWrite(value);
    applyWrite(section, key, stored);
    m_changes.push_back(Change{Op::Write, section, key, stored});
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::writeDate(const QString &section, const QString &key, const QDate &value)
{
    writeString(section, key, formatDate(value));
}

// Never makes a section: where it is missing, nothing is changed or noted. The replay asks the
// same question again of the file on disk.
bool IniFile::updateString(const QString &section, const QString &key, const QString &value)
{
    if (!sectionExists(section)) return false;
    QString stored = quoteForWrite(value);
    applyWrite(section, key, stored);
    m_changes.push_back(Change{Op::Update, section, key, stored});
    return true;
}

// Noted even when the key is not in memory, so that one added on disk since the read is deleted
// too.
void IniFile::deleteKey(const QString &section, const QString &key)
{
    applyDeleteKey(section, key);
    m_changes.push_back(Change{Op::DeleteKey, section, key, QString()});
}

void IniFile::eraseSection(const QString &section)
{
    applyEraseSection(section);
    m_changes.push_back(Change{Op::EraseSection, section, QString(), QString()});
}

// The text is encoded with the write codec, whatever the file was read in, and the byte order mark
// is put back only for UTF-8. The last line gets a line break even if it had none.
QByteArray IniFile::toData() const
{
    QString text;
    for (const Section &s : m_sections) {
        if (s.hasHeader) text += s.header + m_eol;
        for (const Line &l : s.lines) {
            if (l.isKey) {
                // A line not written to stays exactly as read.
                text += l.rewritten ? l.key + u'=' + l.value : l.raw;
            } else {
                text += l.raw;
            }
            text += m_eol;
        }
    }
    QByteArray data = mv::encodeText(text, m_writeCodec);
    if (m_writeBom && m_writeCodec == mv::TextCodec::Utf8) data.prepend("\xEF\xBB\xBF");
    return data;
}

bool IniFile::makeFolderOf(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (QFileInfo(folder).isDir()) return true;
    const QString kept = g_folderNeverMade;
    // The slash keeps neighbours apart: with "/d/firm" kept, "/d/firm2" does not match. Only the
    // loss of the kept folder itself refuses the write; a missing folder inside an existing one is
    // made.
    if (!kept.isEmpty() && (folder == kept || folder.startsWith(kept + u'/')) && !QFileInfo(kept).isDir()) {
        m_error = QStringLiteral("A(z) %1 mappa nem létezik (a megnyitott cég könyvtárát időközben áthelyezték, "
                                 "átnevezték vagy törölték), ezért a(z) %2 nem íródott ki.")
                      .arg(QDir::toNativeSeparators(kept), QDir::toNativeSeparators(path));
        return false;
    }
    // Made beneath the data root with no link followed on the way.
    if (!mv::makeFolderPath(folder, &m_error)) return false;
    return true;
}

// Holds for all IniFile objects of the process; an empty folder lifts the rule. The path is made
// absolute and cleaned because makeFolderOf compares it as text.
void IniFile::setFolderNeverMade(const QString &folder)
{
    g_folderNeverMade = folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
}

// Expects the caller to hold the lock on the file. After a short write commit is not reached, and
// the error text is taken from the writer.
bool IniFile::writeFile(const QString &path, const QByteArray &data)
{
    if (!makeFolderOf(path)) return false;
    mv::SaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        m_error = f.errorString();
        return false;
    }
    if (f.write(data) != data.size() || !f.commit()) {
        m_error = f.errorString();
        return false;
    }
    return true;
}

bool IniFile::writablePlace(const QString &path)
{
    m_error = mv::savePlaceProblem(path);
    return m_error.isEmpty();
}

// The lock belongs to the caller, so it lasts beyond this call and covers the reading, merging and
// writing that follow.
bool IniFile::lockForWrite(const QString &path, mv::UserLock &lock)
{
    m_error.clear();
    if (path.isEmpty()) {
        m_error = QStringLiteral("Nincs megadva fájlnév.");
        return false;
    }
    // What cannot be replaced is refused before the lock is waited for, and looked at again
    // under it.
    if (!writablePlace(path)) return false;
    // Must come before locking, since the lock file is made in this same folder.
    if (!makeFolderOf(path)) return false;
    // The lock file lies beside the file, reached as its save reaches it.
    if (!mv::tryLockUserFile(lock, lockPathFor(path), path, g_lockWaitMs, &m_error)) return false;
    // Looked at under the lock, just before the file is read again and replaced: the atomic
    // writer would follow a link to its target, and would put a file in the place of a pipe
    // or a device; a folder cannot be replaced at all. A link is never written through, whether
    // or not it is read through.
    return writablePlace(path);
}

// Shared by all IniFile objects, and read each time a lock is taken.
void IniFile::setLockWait(int ms)
{
    g_lockWaitMs = ms;
}

bool IniFile::save()
{
    return saveAs(m_fileName);
}

// Writes the whole list, so keys that others changed on disk since the load are overwritten. The
// new name is taken and the journal emptied only after success; a failed save can be tried again.
bool IniFile::saveAs(const QString &path)
{
    mv::UserLock lock(lockPathFor(path));
    if (!lockForWrite(path, lock)) return false;
    if (!writeFile(path, toData())) return false;
    m_fileName = path;
    m_fileExisted = true;
    m_changes.clear();
    return true;
}

// Reads the file again under the lock, replays the journal on that fresh copy and writes it. The
// lock is held from before the read to after the write, so no other program using it can write in
// between. This object's own list and journal are not touched.
bool IniFile::mergeInto(const QString &path, IniFile *merged, const DiskCheck &check)
{
    mv::UserLock lock(lockPathFor(path));
    if (!lockForWrite(path, lock)) return false;
    // Has to be set before load, which decides by it whether a link may be read through.
    merged->m_linksRefused = m_linksRefused;
    if (!merged->load(path)) {
        m_error = merged->errorString();
        return false;
    }
    // The check sees the file as it stands on disk, before any change is replayed; refusing leaves
    // the file unwritten.
    if (check && !check(*merged)) {
        m_error = QStringLiteral("A(z) %1 állomány a beolvasása óta megváltozott.").arg(path);
        return false;
    }
    // An existing file keeps its own line breaks; only a new one takes over those of this object.
    if (!merged->fileExisted()) merged->m_eol = m_eol;
    merged->m_writeCodec = m_writeCodec;
    // The order of the journal matters: erasing a section and then writing one key leaves just
    // that key, while the reverse order would lose it.
    for (const Change &c : m_changes) {
        switch (c.op) {
        case Op::Write: merged->applyWrite(c.section, c.key, c.value); break;
        case Op::Update:
            // A section that someone removed from the disk meanwhile is not brought back by an
            // update.
            if (merged->sectionExists(c.section)) merged->applyWrite(c.section, c.key, c.value);
            break;
        case Op::DeleteKey: merged->applyDeleteKey(c.section, c.key); break;
        case Op::EraseSection: merged->applyEraseSection(c.section); break;
        }
    }
    if (!merged->writeFile(path, merged->toData())) {
        m_error = merged->errorString();
        return false;
    }
    merged->m_fileExisted = true;
    return true;
}

// The journal and the file name stay as they are, so the same changes can still be saved to this
// object's own file. With no changes the target is neither read nor made.
bool IniFile::mergeChangesInto(const QString &path)
{
    if (m_changes.empty()) return true;
    IniFile merged;
    return mergeInto(path, &merged);
}

bool IniFile::saveChangedKeys(const DiskCheck &check)
{
    if (m_changes.empty()) return true;
    IniFile merged;
    if (!mergeInto(m_fileName, &merged, check)) return false;
    // The merged copy is about to replace this whole object, so its own settings are put aside and
    // restored afterwards. From then on it also shows what other programs had written to the file.
    QString name = m_fileName;
    mv::TextCodec codec = m_writeCodec;
    const bool linksRefused = m_linksRefused;
    *this = std::move(merged);
    m_fileName = name;
    m_writeCodec = codec;
    m_linksRefused = linksRefused;
    m_changes.clear();
    return true;
}
