#include "service/servicelog.h"
#include "platform/folderhandle.h"

#include "data/writeoperation.h"

#include "platform/userfile.h"
#include "shell/appcontext.h"
#include "shell/messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

TLogger::TLogger() : m_fileName(programLogName()) {}

QString TLogger::programLogName()
{
    const QString program = QCoreApplication::applicationFilePath();
    const QFileInfo fi(program.isEmpty() ? QStringLiteral("Mirovan") : program);
    return fi.absolutePath() + u'/' + fi.completeBaseName() + QStringLiteral(".LOG");
}

void TLogger::SetFileName(const QString &FileName)
{
    const QString name = FileName.trimmed();
    if (name == m_fileName) return;
    m_fileName = name.isEmpty() ? programLogName() : name;
}

void TLogger::SetFolder(const QString &Folder)
{
    const QString folder = Folder.trimmed();
    mv::makeFolderPath(folder, nullptr);
    m_fileName = QDir(folder).filePath(QFileInfo(programLogName()).fileName());
}

void TLogger::SetPrefix(const QString &Text) { m_prefix = Text + u' '; }

QString TLogger::DateStampText(const QDate &Date)
{
    return QStringLiteral("[%1%2%3]").arg(Date.year()).arg(Date.month(), 2, 10, QChar(u'0')).arg(Date.day(), 2, 10, QChar(u'0'));
}

QString TLogger::TimeStampText(const QTime &Time)
{
    return QStringLiteral("[%1%2]").arg(Time.hour(), 2, 10, QChar(u'0')).arg(Time.minute(), 2, 10, QChar(u'0'));
}

void TLogger::fail()
{
    if (OnLogError) OnLogError();
}

bool TLogger::openForAppend(QFile &file)
{
    m_error.clear();
    // The log lies in a folder others can write to: a pipe there must not hold the repairs,
    // a folder must not swallow the line unsaid, a link must not lead it to a device or to
    // another user's file. It is reached through its folder's handle, so neither a link at
    // its name nor one for a folder on its way from the data root is followed.
    const QFileInfo place(m_fileName);
    mv::FolderHandle folder;
    if (!folder.open(place.absolutePath(), false, &m_error)) return false;
    const int fd = mv::openFileToWrite(folder, place.fileName(), mv::newFileMode(), &m_error, true);
    if (fd < 0) return false;
    if (file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) return true;
    ::close(fd);
    m_error = file.errorString();
    return false;
}

bool TLogger::CanWrite()
{
    if (!Active) {
        m_error = QStringLiteral("A(z) %1 naplózása ki van kapcsolva.").arg(QDir::toNativeSeparators(m_fileName));
        return false;
    }
    // Asked before a question the user may still answer No, so it makes nothing: a log that
    // stands is opened as a line would open it; a missing one needs only a folder this user may
    // write into. (A line that then cannot be written still stops the work that wrote it.)
    if (mv::entryKind(m_fileName) != mv::EntryKind::Missing) {
        QFile file;
        return openForAppend(file);
    }
    m_error.clear();
    const QFileInfo place(m_fileName);
    mv::FolderHandle folder;
    if (!folder.open(place.absolutePath(), false, &m_error)) return false;
    if (::faccessat(folder.fd(), ".", W_OK | X_OK, AT_EACCESS) != 0) {
        m_error = QStringLiteral("A(z) %1 mappába nem írható: %2")
                      .arg(QDir::toNativeSeparators(place.absolutePath()), QString::fromLocal8Bit(::strerror(errno)));
        return false;
    }
    return true;
}

bool TLogger::Log(const QString &Text)
{
    if (!Active) return false;
    QFile file;
    const bool existed = mv::entryKind(m_fileName) != mv::EntryKind::Missing;
    if (!openForAppend(file) || (OverWrite && !file.resize(0))) {
        if (m_error.isEmpty()) m_error = file.errorString();
        fail();
        return false;
    }
    if (OverWrite || !existed)
        if (OnLogCreate) OnLogCreate();

    QString line = Text;
    if (MaxLength > 0) line = line.left(MaxLength).leftJustified(MaxLength, u' ');
    const QDateTime now = Clock ? Clock() : QDateTime::currentDateTime();
    auto stamp = [&line](TLogTimeStamp where, const QString &s) {
        if (where == TLogTimeStamp::ltBefore) line = s + u' ' + line;
        else if (where == TLogTimeStamp::ltAfter) line = line + u' ' + s;
    };
    stamp(StampDate, DateStampText(now.date()));
    stamp(StampTime, TimeStampText(now.time()));
    line = m_prefix + line;

    const QByteArray bytes = (line + u'\n').toUtf8();
    const bool ok = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    if (!ok) {
        m_error = QStringLiteral("A(z) %1 nem írható: %2").arg(QDir::toNativeSeparators(m_fileName), file.errorString());
        fail();
        return false;
    }
    m_lastLine = line;
    if (OnLogging) OnLogging();
    return true;
}

void SetupServiceLog(TLogger &Log, const QString &CompanyPath, int CompanyNumber)
{
    Log.OverWrite = false;
    Log.StampDate = TLogTimeStamp::ltBefore;
    Log.SetFileName(QDir(CompanyPath).filePath(QStringLiteral("Szerviz.log")));
    Log.SetPrefix(QStringLiteral("{C:%1}").arg(CompanyNumber));
    // A line that cannot be written is said, once per log, with the file and why: the work
    // itself goes on.
    Log.OnLogError = [&Log, told = false]() mutable {
        if (told) return;
        told = true;
        ShowMessageNo(9007, QStringLiteral("(%1)").arg(Log.LastError()));
    };
    // The folder of a company opened read-only gets no log: nothing is written there (every
    // repair is refused before it would log). Nor does a user who may change nothing (level 0):
    // the checks a run starts for him report in their window only.
    Log.Active = !InReadOnlyCompanyFolder(CompanyPath) && UserRightsLevel() > 0;
}
