#pragma once
// Reader of the exchange files that the sibling programs and other installations write.
//
// Deliberately not an XML parser: the files are written for exactly these line rules, so the
// rules are the format. A record runs from a line holding "<" + tag (anywhere in the line, a
// substring match) to the next line holding "</" + tag; each line of it is cut into tokens,
// one NAME="value" field each, and the handler receives every field of a record in order.
//
// A file is read once per tag, line by line through one reusable buffer: nothing of it is held
// but the records of the tag (LoadFile) or only the record being handed over (ForEachRecord).
//
// Outside text: the reading of a file is decided once, from all of its bytes, when it is opened,
// by what cannot be wrong: a UTF-8 byte-order mark means UTF-8, strictly (a byte UTF-8 does not
// allow refuses the file); a file that is not UTF-8 is the Windows Central European code page (a
// byte that code page leaves unassigned refuses the file, as does UTF-8 text beside a byte that
// is no UTF-8: one of the two would be garbled); a file that reads both ways is read the way only
// Hungarian text shows (a Hungarian letter, dash, quote or "€" written in UTF-8 reads "Ă©", "Ĺ‘"
// or "â€“" in the code page; a code page Hungarian letter before a sign written after a letter,
// "É…", reads in UTF-8 as no letter of any script but the Latin one). Every other character, a
// neighbour language's letter or another script's, decides nothing. Where neither reading is
// shown (or both are) the file is refused (ReadsTwoWays, TwoWays naming the first line that
// differs, in both readings) unless ChosenReading says which the user took for this very file.
// A file larger than MaxFileSize is refused before it is read; a line longer than MaxLineLength,
// a UTF-16 file, one holding zero bytes (no text file) or a carriage return inside a line (lines
// ended by CR alone, which would run together into one record read from the wrong places)
// refuses the file; LastError() then tells why, naming the line.
//
// Only a plain file is read: a link (even one leading to a plain file), a pipe, a device, a
// socket or a folder standing in the file's place is refused at once by name, never followed
// or waited on, also for a file the user picked by name.
//
// A file that ends early is told apart from a whole one: a record whose closing tag is missing
// is read to the end of the file but marked (LastRecordUnclosed, ForEachRecord's `closed`); a
// field cut inside its value (no closing quote) is never handed over as a value; and CheckFile
// tells whether the file's outermost element is closed again, which a file cut between two
// records lacks.
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class TXMLWrapper {
public:
    TXMLWrapper() = default;
    // Fires OnDestroy, then frees the records.
    ~TXMLWrapper();
    TXMLWrapper(const TXMLWrapper &) = delete;
    TXMLWrapper &operator=(const TXMLWrapper &) = delete;

    // Tags and field names compared as written; otherwise both are upper-cased.
    bool CaseSensitive = false;
    // Tokens beginning with "<" or ">" are dropped.
    bool StripTags = true;
    // Free for the caller: the import handlers tell record kinds apart by it.
    int Tag = 0;
    // Files beyond this size are refused unread (several hundred megabytes never reach memory).
    qint64 MaxFileSize = qint64(100) * 1024 * 1024;
    // A line beyond this many bytes refuses the file: it cannot be a line of an exchange file.
    qint64 MaxLineLength = 1024 * 1024;

    // The code page a file's text is read in.
    enum class TextReading { Undecided, Utf8, Windows1250 };
    // The first line of a file whose two readings differ, in each of them.
    struct TwoWayLine {
        qint64 line = 0;
        QString utf8;
        QString windows1250;
    };
    // After a load or check: the reading the file was taken in (Undecided for plain ASCII).
    TextReading FileReading() const { return m_textReading; }
    // After a load or check refused the file because it reads two ways: true, with its first
    // line that differs.
    bool ReadsTwoWays() const { return m_twoWays.line > 0; }
    const TwoWayLine &TwoWays() const { return m_twoWays; }

    // What tells one file from another at a name: its device and inode, its size and the time of
    // its last change. A file the sibling program wrote anew since it was read differs.
    struct FileStamp {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = -1;
        qint64 modified = 0;   // nanoseconds
        bool valid() const { return size >= 0; }
        bool operator==(const FileStamp &) const = default;
    };
    // The reading to take for a file that reads two ways with neither plainly its text: what
    // the user chose when asked, for the file asked about (`file`, its stamp then). Undecided
    // refuses such a file; so does a choice made for another file than the one now at the name
    // (written anew since the question: ChoiceOutdated tells it). A file that can be read one
    // sure way is read so whatever this says.
    struct ReadingChoice {
        TextReading reading = TextReading::Undecided;
        FileStamp file;
    };
    ReadingChoice ChosenReading;
    // After a load or check refused the file because the choice in ChosenReading was made for
    // a file that has been written anew since.
    bool ChoiceOutdated() const { return m_choiceOutdated; }

    // The file the last load or check opened, as it stood then (invalid before one; also after a refusal, once the file was open).
    const FileStamp &ReadStamp() const { return m_stamp; }
    // The stamp of the file open as `fd` (any descriptor, also one that only holds the entry).
    static FileStamp StampOf(int fd);

    int RecordCount() const { return int(m_records.size()); }
    // The line the record opens on (from 1): of the file for LoadFile and ForEachRecord, of the
    // list for LoadLines; 0 for a record set by SetRecordLines or an index out of range.
    qint64 RecordLine(int Index) const { return m_recordLines.value(Index); }
    // The line each of the record's lines (tokens) was read from, as RecordLine counts them.
    QVector<qint64> TokenLines(int Index) const { return m_tokenLines.value(Index); }
    // The record ProcessRecord is delivering, -1 outside it.
    int CurrentRecord() const { return m_current; }
    // Why the last LoadFile, LoadLines or ForEachRecord answered false; empty after a success.
    QString LastError() const { return m_error; }
    // The last record read ran to the end of the file (or list) without its closing tag: the
    // file was cut short and that record may miss lines.
    bool LastRecordUnclosed() const { return m_unclosed; }
    // How far ForEachRecord has read into its file (bytes), for a progress bar; 0 outside it.
    qint64 FilePosition() const;

    // Reads and decodes the whole file once, storing nothing: false (LastError telling why)
    // when any line of it refuses the file or it has no sure reading, so that a run can refuse a
    // damaged file before it stores anything.
    // Afterwards FileEndMissing tells whether the file ends early.
    bool CheckFile(const QString &FileName);
    // After CheckFile: the file's outermost element (the first tag it opens, past the XML
    // declaration and comments, unless that tag closes itself) is never closed again: the file
    // was cut short, between two records or inside one.
    bool FileEndMissing() const { return m_endMissing; }
    // After CheckFile: the file opens no element that could hold a record (it is empty, or holds
    // a byte-order mark, the XML declaration, comments or a tag closing itself alone).
    bool FileHoldsNoElement() const { return m_noElement; }

    // The name of the record's first field whose value lacks its closing quote (the line ends
    // inside the value), empty when every field is whole. ProcessRecord hands no such field over.
    QString UnclosedField(int Index) const;
    static QString UnclosedFieldOf(const QStringList &Lines);

    std::function<void()> OnProcessStart;
    std::function<void(const QString &FieldName, const QString &Value)> OnFieldProcess;
    std::function<void()> OnProcessEnd;
    std::function<void()> OnDestroy;
    // Asked at every line that LoadFile, ForEachRecord and CheckFile read (it looks at what it
    // stops on at its own pace): true ends the read there, answering false with Stopped() set
    // and no record held.
    std::function<bool()> Stop;
    bool Stopped() const { return m_stopped; }

    // The line trimmed, runs of blanks outside double quotes shrunk to one blank. The
    // character right after a quote is never looked at, so a blank after a closing quote
    // stays beside the blank that follows it.
    static QString NormalizeLine(const QString &Line);

    // Every record of the tag in the file, replacing what was held. False (no record held)
    // when the file is missing, too large, holds a line too long, or cannot be read.
    bool LoadFile(const QString &FileName, const QString &TagName);
    // Streams the file: each record of the tag in turn becomes the one record (index 0) while
    // `record` runs, told whether its closing tag was there; the records are not kept. `record`
    // answers false to stop the pass early. False as LoadFile (a failure after some records
    // were handed over stops there).
    bool ForEachRecord(const QString &FileName, const QString &TagName, const std::function<bool(bool closed)> &record);
    // The same over lines already in memory; false for an empty list.
    bool LoadLines(const QStringList &Lines, const QString &TagName);
    // A copy of the lines becomes the one record, unparsed.
    void SetRecordLines(const QStringList &Lines);
    void Clear();
    // OnProcessStart, one OnFieldProcess per line of the record (none for an index out of
    // range), OnProcessEnd. The name is the text before the first "=", the value the text
    // from the second character after it up to but not including the line's last character:
    // for NAME="value" what stands between the quotes, nothing decoded or trimmed. A field
    // whose value lacks its closing quote is left out: cutting off its last character would
    // hand over a shortened value as if it were whole.
    void ProcessRecord(int Index);
    // The record's lines (Lines cleared first; left empty for an index out of range).
    void GetRecordLines(QStringList &Lines, int Index) const;

    // Where a load takes its lines from (a file or a list); internal to the reader.
    class LineSource;

private:
    bool load(LineSource &source, const QString &tagName, const std::function<bool(bool)> *each = nullptr);
    // Stop asked (and remembered in m_stopped).
    bool stopAsked();
    // A read that Stop ended: nothing held, the reason said.
    bool endStopped();
    // Checks the file's size and opens it; false with m_error set.
    bool openFile(const QString &fileName, std::unique_ptr<LineSource> &source);
    void parseLine(const QString &line, qint64 lineNo);
    QString compareText(const QString &text) const;

    QVector<QStringList> m_records;
    QVector<qint64> m_recordLines;            // the line each record opens on
    QVector<QVector<qint64>> m_tokenLines;    // the line of each of each record's tokens
    int m_current = -1;
    QString m_error;
    bool m_unclosed = false;
    bool m_stopped = false;
    bool m_endMissing = false;
    bool m_noElement = false;
    TextReading m_textReading = TextReading::Undecided;
    bool m_choiceOutdated = false;
    TwoWayLine m_twoWays;
    FileStamp m_stamp;
    const LineSource *m_reading = nullptr;   // the file ForEachRecord reads
};

// Why the record `Index` of the reader must not be stored, empty when it is whole: `closed`
// false (the file ends inside the record) or a field cut inside its value. The text names the
// field where one is cut.
QString RecordDamage(const TXMLWrapper &reader, int Index, bool closed);

// Moves every block of the tag ("<" + tag up to "</" + tag + ">") out of Lines into Block,
// in order, each with its opening and closing token, so that LoadLines with the same tag
// reads each block as one record. A text before an opening tag or after a closing tag stays
// in Lines; a block whose closing tag is missing takes every remaining line. The comparison
// ignores case. False when either list is missing or no block was found.
bool CutXMLBlock(QStringList *Lines, QStringList *Block, const QString &TagName);
