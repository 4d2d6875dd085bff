#pragma once
// A text log that appends one line at a time, each optionally stamped with the date and the
// time. The service writes the company's "Szerviz.log" through it: the VAT-line check's block
// and a line for every repair after its commit.
#include <QDateTime>
#include <QFile>
#include <QString>

#include <functional>

enum class TLogTimeStamp { ltNone, ltBefore, ltAfter };

class TLogger {
public:
    TLogger();

    // Nothing is written while false.
    bool Active = false;
    // Each write recreates the file instead of appending.
    bool OverWrite = false;
    TLogTimeStamp StampTime = TLogTimeStamp::ltNone;
    TLogTimeStamp StampDate = TLogTimeStamp::ltNone;
    // 0: no limit; otherwise every text is cut or padded with blanks to this length.
    int MaxLength = 0;

    // An I/O error (the line is lost; nothing is thrown), the file (re)created, a line written.
    std::function<void()> OnLogError;
    std::function<void()> OnLogCreate;
    std::function<void()> OnLogging;

    // An empty name means the program's own log file.
    void SetFileName(const QString &FileName);
    // Creates the folder and logs into the program's log file name inside it.
    void SetFolder(const QString &Folder);
    // The prefix becomes Text followed by a blank (replacing any earlier one).
    void SetPrefix(const QString &Text);
    QString FileName() const { return m_fileName; }
    QString Prefix() const { return m_prefix; }
    QString LastLine() const { return m_lastLine; }

    // Writes one line (opening and closing the file for it). False when nothing was written
    // because the logger is off or the file could not be written.
    bool Log(const QString &Text);
    // Whether a line could be written now (the file opened for appending, created when
    // missing); false with LastError. Only a plain file is written: anything else in its
    // place is refused at once.
    bool CanWrite();
    // Why the last write or CanWrite failed (names the file and what stands there).
    QString LastError() const { return m_error; }

    // The moment the stamps show; the current time unless a test fixes it.
    std::function<QDateTime()> Clock;

    static QString DateStampText(const QDate &Date);
    static QString TimeStampText(const QTime &Time);

private:
    static QString programLogName();
    void fail();
    bool openForAppend(QFile &file);
    QString m_fileName;
    QString m_error;
    QString m_prefix;
    QString m_lastLine;
};

// The company's service log: "Szerviz.log" in the company folder, each line prefixed with
// "{C:" + company number + "}" and stamped with the date before the text. The first line that
// cannot be written is said (9007, with the file and what stands there); the work goes on.
void SetupServiceLog(TLogger &Log, const QString &CompanyPath, int CompanyNumber);
