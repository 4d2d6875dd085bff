#pragma once
// INI files with the conventions of the program's Windows heritage:
// - section and key names match without regard to case; the first of duplicate names wins;
// - the order of sections, keys, comments and unknown lines is kept on rewrite;
// - values are read trimmed, with one pair of surrounding quotes removed;
// - integers are decimal (or hexadecimal with "$" / "0x"), Booleans "1"/"0" (any other
//   number reads as true, a non-number as the default);
// - files are read as UTF-8 when they are well-formed UTF-8, else as Windows-1250, and written
//   as UTF-8 unless a peer's code page is chosen;
// - every write to disk is atomic, under a lock file beside the INI file.
//
// Two running programs may share one file (settings at program end, period locks of a
// company). `saveChangedKeys` writes only the keys this object changed into the file as it is
// on disk now, so neither program wipes the other's keys.
#include "platform/codepage.h"
#include "platform/userfile.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class IniFile {
public:
    IniFile();
    // Loads `path` (see load()).
    explicit IniFile(const QString &path);

    // Reads the file. A missing file gives an empty INI and true; false (errorString) when an
    // existing file cannot be read: a refused link (any beneath the data root), a folder, pipe or device in its place
    // (refused at once, never waited on) or a file above MaxFileSize. The path is kept for
    // save().
    bool load(const QString &path);
    static constexpr qint64 MaxFileSize = 16 * 1024 * 1024;
    // How long a write waits for another program's lock on the file (10 s); the lock file
    // itself must be a plain file, anything else refuses the write at once.
    static void setLockWait(int ms);
    // A folder that a write never makes (the open company's folder): a company folder moved or
    // removed under the running program must not come back holding only a settings file, to be
    // listed as a company. While it is missing, a write into it or into a folder below it is
    // refused (errorString names it). Process-wide; empty for none.
    static void setFolderNeverMade(const QString &folder);
    // With links refused, a file that is a symbolic link (even a dangling one) is neither read
    // nor written through. A file beneath the data root always refuses them (a link planted
    // there by another user of the root could lead anywhere); this asks the same elsewhere.
    void setLinksRefused(bool refused) { m_linksRefused = refused; }
    // Parses text already read (bytes in UTF-8 or Windows-1250, detected).
    void loadFromData(const QByteArray &data);
    void clear();

    QString fileName() const { return m_fileName; }
    void setFileName(const QString &path) { m_fileName = path; }
    // True when the last load() found the file.
    bool fileExisted() const { return m_fileExisted; }
    QString errorString() const { return m_error; }

    // The encoding the file was read in, and the one save() writes (UTF-8 unless chosen).
    mv::TextCodec readCodec() const { return m_readCodec; }
    mv::TextCodec writeCodec() const { return m_writeCodec; }
    void setWriteCodec(mv::TextCodec codec) { m_writeCodec = codec; }
    // Line ending of saved files: that of the file read, "\n" for a new file.
    void setLineEnding(const QString &eol) { m_eol = eol; }

    // Writes the whole content to fileName() (or `path`), atomically, under the file's lock.
    // Creates the folder when missing. False (errorString) when it cannot, and when a folder,
    // pipe or device stands in the file's place (it is never replaced).
    bool save();
    bool saveAs(const QString &path);
    QByteArray toData() const;

    // Writes only the keys changed since load/save into the file on disk (re-read under its
    // lock), then takes the merged content as this object's own. Keys and sections deleted
    // here are deleted there too. With nothing changed, nothing is written. A check, when
    // given, is shown the file as it is on disk under the lock before anything is merged:
    // false leaves the file as it is and the save fails.
    using DiskCheck = std::function<bool(const IniFile &onDisk)>;
    bool saveChangedKeys(const DiskCheck &check = {});
    // The same into another file; this object's content stays as it is.
    bool mergeChangesInto(const QString &path);
    bool isModified() const { return !m_changes.empty(); }

    // Reading.
    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;
    QString readString(const QString &section, const QString &key, const QString &def = QString()) const;
    int readInteger(const QString &section, const QString &key, int def = 0) const;
    bool readBool(const QString &section, const QString &key, bool def = false) const;
    // Dates: year first, any non-digit separates ("2024.03.15.", "2024-03-15"); an empty or
    // malformed value gives the default.
    QDate readDate(const QString &section, const QString &key, const QDate &def = QDate()) const;

    // Writing (in memory until a save).
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);
    // Written in the short date form the program shows: "2024.03.15.".
    void writeDate(const QString &section, const QString &key, const QDate &value);
    // Writes only into a section that exists, here and, on saveChangedKeys, in the file as it
    // is then: a section removed meanwhile is not brought back. False when it does not exist.
    bool updateString(const QString &section, const QString &key, const QString &value);
    void deleteKey(const QString &section, const QString &key);
    void eraseSection(const QString &section);

    // The conversions behind the typed reads and writes, for callers that hold the text.
    static bool parseInteger(const QString &text, int *value);
    static QDate parseDate(const QString &text);
    static QString formatDate(const QDate &date);

private:
    struct Line {
        bool isKey = false;
        bool rewritten = false;  // written since read: output as key=value, not as `raw`
        QString key;     // as written in the file
        QString value;   // raw text after '=' (untrimmed for unknown lines)
        QString raw;     // the whole line for comments, blanks and other lines
    };
    struct Section {
        QString name;       // empty for the lines before the first header
        bool hasHeader = false;
        QString header;     // the header line as read
        std::vector<Line> lines;
    };
    enum class Op { Write, Update, DeleteKey, EraseSection };
    struct Change {
        Op op;
        QString section;
        QString key;
        QString value;
    };

    const Section *findSection(const QString &name) const;
    Section *findSection(const QString &name);
    const Line *findKey(const Section &s, const QString &key) const;
    void applyWrite(const QString &section, const QString &key, const QString &value);
    void applyDeleteKey(const QString &section, const QString &key);
    void applyEraseSection(const QString &section);
    // Takes the lock beside `path` (creating the folder); false with errorString when held.
    bool lockForWrite(const QString &path, mv::UserLock &lock);
    // Nothing but a plain file or nothing in the place of `path`, no link on its way (errorString).
    bool writablePlace(const QString &path);
    // Makes the folder of `path` when missing, unless that would make the folder never made.
    bool makeFolderOf(const QString &path);
    bool writeFile(const QString &path, const QByteArray &data);
    bool mergeInto(const QString &path, IniFile *merged, const DiskCheck &check = {});

    QString m_fileName;
    bool m_fileExisted = false;
    bool m_linksRefused = false;
    QString m_error;
    mv::TextCodec m_readCodec = mv::TextCodec::Utf8;
    mv::TextCodec m_writeCodec = mv::TextCodec::Utf8;
    bool m_writeBom = false;
    QString m_eol = QStringLiteral("\n");
    std::vector<Section> m_sections;
    std::vector<Change> m_changes;
};
