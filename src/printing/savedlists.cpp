#include "printing/savedlists.h"

#include "platform/savefile.h"
#include "printing/pagescript.h"
#include "data/writeoperation.h"
#include "platform/codepage.h"
#include "platform/folderhandle.h"
#include "platform/inifile.h"
#include "platform/userfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace {

const QString Eol = QStringLiteral("\r\n");

QString baseNameOf(const QString &indexFile)
{
    // The index file's name up to its first ".".
    return QFileInfo(indexFile).fileName().section(QLatin1Char('.'), 0, 0);
}

// The page number of a "<<PAGENUMBER=n>>" marker line, 0 when the line is no marker. Only a
// line opening with "<<" is one: a page line such as "; PAGENUMBER=2" is text of its page.
int markerNumber(const QString &line)
{
    static const QRegularExpression marker(QStringLiteral("^PAGENUMBER\\s*=\\s*(\\d+)\\s*(>>)?$"));
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1String("<<")))
        return 0;
    const QString text = trimmed.toUpper().mid(2).trimmed();
    const QRegularExpressionMatch m = marker.match(text);
    if (!m.hasMatch())
        return 0;
    bool ok = false;
    const int n = m.captured(1).toInt(&ok);
    return ok && n > 0 ? n : 0;
}

QString boolText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

TSavedLists::TSavedLists(const QString &IndexFile)
    : m_menu(std::make_unique<TParametersGroupMenu>(IndexFile, QStringLiteral("Lista mentése...")))
{
    m_menu->HiddenGroup = LastListGroup;
    m_menu->GroupWord = QStringLiteral("Lista");
    m_menu->NoDefault = true;
    m_menu->ModifyOnly = true;
    m_menu->OnBeforeSave = [this] { beforeSave(); };
}

QString TSavedLists::Folder() const
{
    return QFileInfo(IndexFile()).absolutePath();
}

QString TSavedLists::PlainListFilePath(const QString &Folder, const QString &FileName)
{
    const QString name = FileName.trimmed();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':'))
        || name.contains(QChar(0)))
        return QString();
    const QString folder = QDir::cleanPath(QDir(Folder).absolutePath());
    const QString path = QDir::cleanPath(folder + QLatin1Char('/') + name);
    if (QFileInfo(path).absolutePath() != folder)
        return QString();
    return path;
}

mv::EntryKind TSavedLists::RefusedEntry(const QString &Path)
{
    // A link (even a dangling one) is never read nor written through: it could lead anywhere.
    // Nor is anything but a plain file: a pipe or a device would hold the program, a folder
    // cannot be a list. What stands there must be a file of the folder itself.
    const mv::EntryKind kind = mv::entryKind(Path);
    if (kind != mv::EntryKind::File)
        return kind == mv::EntryKind::Missing ? mv::EntryKind::File : kind;
    const QFileInfo info(Path);
    const QString realFolder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (realFolder.isEmpty() || QFileInfo(info.canonicalFilePath()).absolutePath() != realFolder)
        return mv::EntryKind::Link;
    return mv::EntryKind::File;
}

bool TSavedLists::LinkedOrOutside(const QString &Path)
{
    return RefusedEntry(Path) != mv::EntryKind::File;
}

QString TSavedLists::ListFilePath(const QString &Folder, const QString &FileName)
{
    const QString path = PlainListFilePath(Folder, FileName);
    return path.isEmpty() || LinkedOrOutside(path) ? QString() : path;
}

namespace {

QString foundText(const QString &what, const QString &path, mv::EntryKind kind)
{
    return QStringLiteral("%1 helyén %2 áll: %3").arg(what, mv::entryKindText(kind), QFileInfo(path).fileName());
}

const QString ListFileWord = QStringLiteral("A listafájl");
const QString IndexFileWord = QStringLiteral("A listák jegyzékfájlja");

} // namespace

QString TSavedLists::LinkedListText(const QString &Path)
{
    return foundText(ListFileWord, Path, mv::EntryKind::Link);
}

QString TSavedLists::LinkedIndexText(const QString &Path)
{
    return foundText(IndexFileWord, Path, mv::EntryKind::Link);
}

QString TSavedLists::RefusedListText(const QString &Path)
{
    const mv::EntryKind kind = RefusedEntry(Path);
    return kind == mv::EntryKind::File ? QString() : foundText(ListFileWord, Path, kind);
}

QString TSavedLists::RefusedIndexText(const QString &Path)
{
    const mv::EntryKind kind = RefusedEntry(Path);
    return kind == mv::EntryKind::File ? QString() : foundText(IndexFileWord, Path, kind);
}

QString TSavedLists::NextFreeListFileName(const QString &IndexFile)
{
    const QString folder = QFileInfo(IndexFile).absolutePath();
    const QString base = baseNameOf(IndexFile);
    for (int n = 0; n <= 999; ++n) {
        const QString name = base + QStringLiteral("%1.lst").arg(n, 3, 10, QLatin1Char('0'));
        // A dangling link takes its name too: writing there would create its target.
        const QFileInfo info(folder + QLatin1Char('/') + name);
        if (!info.exists() && !info.isSymLink())
            return name;
    }
    return QString();
}

QByteArray TSavedLists::ListFileBytes(const TDocumentPages &Document)
{
    QString text;
    for (int p = 1; p <= Document.PageCount(); ++p) {
        text += QStringLiteral("<<PAGENUMBER=%1>>").arg(p) + Eol;
        for (const QString &line : Document.Pages(p)) {
            // A line break inside a page line would read back as two lines, and a NUL marks a
            // damaged file: each is kept as a blank. Every other character reads back as it is.
            const qsizetype at = text.size();
            text += line;
            for (qsizetype i = at; i < text.size(); ++i) {
                const QChar c = text.at(i);
                if (c == QChar(0) || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
                    text[i] = QLatin1Char(' ');
            }
            text += Eol;
        }
    }
    return text.toUtf8();
}

bool TSavedLists::PagesFromLines(const QStringList &Lines, TDocumentPages &Document)
{
    QStringList collected;
    bool started = false;
    for (const QString &line : Lines) {
        if (markerNumber(line) > 0) {
            if (started || !collected.isEmpty())
                Document.AddPage(collected);
            collected.clear();
            started = true;
            continue;
        }
        collected << line;
    }
    if (started || !collected.isEmpty())
        Document.AddPage(collected);
    return started;
}

namespace {

// The list written into `file` (opened here), not yet put in place.
bool writeListUncommitted(mv::SaveFile &file, const TDocumentPages &document, QString *error)
{
    const QByteArray bytes = TSavedLists::ListFileBytes(document);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace

bool TSavedLists::WriteListFile(const QString &Path, const TDocumentPages &Document, QString *Error)
{
    // The atomic writer follows a link to its target and puts a file in the place of a pipe;
    // a list is written only where nothing or a plain file stands.
    const QString refusal = RefusedListText(Path);
    if (!refusal.isEmpty()) {
        if (Error)
            *Error = refusal;
        return false;
    }
    mv::SaveFile file(Path);
    if (!writeListUncommitted(file, Document, Error))
        return false;
    if (!file.commit()) {
        if (Error)
            *Error = file.errorString();
        return false;
    }
    return true;
}

bool TSavedLists::ReadListFile(const QString &Path, TDocumentPages &Document, QString *Error)
{
    QByteArray bytes;
    mv::UserFileOptions options;
    options.refuseLinks = true;
    options.maxSize = MaxListFileSize;
    const mv::UserFileResult read = mv::readUserFile(Path, &bytes, options);
    if (!read.ok) {
        if (Error) {
            if (read.tooLarge)
                *Error = QStringLiteral("A listafájl túl nagy, nem nyitható meg: %1").arg(QFileInfo(Path).fileName());
            else if (read.found != mv::EntryKind::File && read.found != mv::EntryKind::Missing)
                *Error = foundText(ListFileWord, Path, read.found);
            else
                *Error = read.error;
        }
        return false;
    }
    // A list file is text with a page marker before its pages: a NUL, or text without a single
    // marker, means a damaged or foreign file, which is said so rather than shown as a blank
    // list. (Other control bytes are what the pages hold, printer codes among them.) An empty
    // file is a list of no pages.
    TDocumentPages pages;
    if (bytes.contains('\0')
        || (!PagesFromLines(SplitTextLines(mv::decodeDetected(bytes)), pages) && !bytes.isEmpty())) {
        if (Error)
            *Error = DamagedListText();
        return false;
    }
    for (int p = 1; p <= pages.PageCount(); ++p)
        Document.AddPage(pages.Pages(p));
    return true;
}

QString TSavedLists::DamagedListText() { return QStringLiteral("A listafájl sérült, nem nyitható meg!"); }

void TSavedLists::beforeSave()
{
    m_saveFailed = false;
    m_saveRan = true;
    m_lastError.clear();
    m_pendingFile.reset();
    TParametersGroupMenu &menu = *m_menu;
    menu.OnCheckSave = nullptr;
    const auto failWith = [this](const QString &why) {
        m_saveFailed = true;
        m_lastError = why;
        m_menu->AbandonSave();
    };
    if (!m_document)
        return failWith(QStringLiteral("Nincs mentendő lista."));
    QString fileName;
    if (menu.Operation == TParametersGroupMenu::OpModify) {
        const QString old = menu.ReadValue(QStringLiteral("FILENEV"), QString(), QString());
        const QString oldPath = PlainListFilePath(Folder(), old);
        if (!oldPath.isEmpty()) {
            const QString refusal = RefusedListText(oldPath);
            if (!refusal.isEmpty())
                return failWith(refusal);
            if (QFileInfo(oldPath).isFile())
                fileName = QFileInfo(oldPath).fileName();
        }
    }
    if (fileName.isEmpty()) {
        fileName = NextFreeListFileName(IndexFile());
        // The free name is checked again under the index's lock: another desk saving a list at
        // the same moment may have taken it, and two lists would share one file.
        const QString group = menu.CurrentGroup();
        menu.OnCheckSave = [fileName, group](const IniFile &onDisk) {
            for (const QString &section : onDisk.sections())
                if (section.compare(group, Qt::CaseInsensitive) != 0
                    && onDisk.readString(section, QStringLiteral("FILENEV")).trimmed() == fileName)
                    return QStringLiteral("(Lista: %1 - a listafájl nevét (%2) közben egy másik munkahelyen mentett lista "
                                          "kapta; nem változott semmi.)").arg(group, fileName);
            return QString();
        };
    }
    if (fileName.isEmpty())
        return failWith(QStringLiteral("A listák mappájában nincs több szabad fájlnév."));
    // The list is written beside its name and put in place only once the index names it: an
    // index that cannot be written (held by a lock that never goes, or changed on another desk
    // since the question) leaves no list file that nothing names, and a modified list keeps its
    // old pages.
    auto file = std::make_unique<mv::SaveFile>(Folder() + QLatin1Char('/') + fileName);
    QString error;
    if (!writeListUncommitted(*file, *m_document, &error))
        return failWith(QStringLiteral("A lista nem menthető: %1").arg(error));
    const TDocumentPages &d = *m_document;
    const TPageSize size = PageLayoutSize(d.PageLayout);
    int l, t, r, b;
    d.GetMargins(l, t, r, b);
    const QDateTime now = QDateTime::currentDateTime();
    const QList<QPair<QString, QString>> keys = {
        {QStringLiteral("FILENEV"), fileName},
        {QStringLiteral("KESZULTDATUM"), IniFile::formatDate(now.date())},
        {QStringLiteral("KESZULTIDO"), now.time().toString(QStringLiteral("HH:mm:ss"))},
        {QStringLiteral("PAGELAYOUT"), PageLayoutName(d.PageLayout)},
        {QStringLiteral("PAGEWIDTH"), QString::number(size.width)},
        {QStringLiteral("PAGEHEIGHT"), QString::number(size.height)},
        {QStringLiteral("MATRIXNYOMTATAS"), boolText(d.MatrixPrinting)},
        {QStringLiteral("PAGECOUNT"), QString::number(d.PageCount())},
        {QStringLiteral("FORMFEEDPAGEEND"), boolText(d.FormFeedPageEnd)},
        {QStringLiteral("FORMFEEDPRINTEND"), boolText(d.FormFeedPrintEnd)},
        {QStringLiteral("MATRIXSCRIPTLEVEL"), QString::number(d.MatrixScriptLevel)},
        {QStringLiteral("PRINTERNAME"), d.PrinterName},
        {QStringLiteral("MARGINLEFT"), QString::number(l)},
        {QStringLiteral("MARGINTOP"), QString::number(t)},
        {QStringLiteral("MARGINRIGHT"), QString::number(r)},
        {QStringLiteral("MARGINBOTTOM"), QString::number(b)},
        {QStringLiteral("DOCUMENTNAME"), d.DocumentName},
        {QStringLiteral("MATRIXCODEPAGE"), QString::number(d.MatrixCodePage)},
        {QStringLiteral("MATRIXPRINTERRULES"), MatrixRulesText(d.MatrixRules)},
    };
    menu.WriteValues(keys);
    m_pendingFile = std::move(file);
}

bool TSavedLists::finishSave(bool saved)
{
    m_menu->OnCheckSave = nullptr;
    const std::unique_ptr<mv::SaveFile> file = std::move(m_pendingFile);
    if (m_saveFailed)
        return false;
    if (!saved || !m_menu->LastWriteOk()) {
        if (file)
            file->cancelWriting();
        m_saveFailed = true;
        m_changedMeanwhile = m_menu->ChangedMeanwhile();
        m_lastError = !m_changedMeanwhile.isEmpty() ? m_changedMeanwhile
                      : m_menu->LastWriteOk()       ? QStringLiteral("A lista nem menthető.")
                                                    : IndexNotWritableText(m_menu->LastWriteError());
        return false;
    }
    if (file && !file->commit()) {
        m_saveFailed = true;
        m_lastError = QStringLiteral("A lista nem menthető: %1").arg(file->errorString());
        return false;
    }
    return true;
}

QString TSavedLists::IndexNotWritableText(const QString &Why)
{
    return QStringLiteral("A listák jegyzékfájlja nem írható: %1").arg(Why);
}

bool TSavedLists::eraseGroup(const std::function<bool()> &erase)
{
    const bool done = erase();
    if (!m_menu->ChangedMeanwhile().isEmpty()) {
        m_changedMeanwhile = m_lastError = m_menu->ChangedMeanwhile();
        return false;
    }
    if (!m_menu->LastWriteOk()) {
        m_lastError = IndexNotWritableText(m_menu->LastWriteError());
        return false;
    }
    // The file that goes is the one the erased group named in the index as it stood under its
    // lock, not as read earlier: another desk may have saved the group anew, or given its old
    // file name to another list. It goes through the handle of its folder (reached with no link
    // on the way), and whatever stands at its name is removed as itself, only when a plain file.
    const TParameterGroupState &erased = m_menu->LastErased();
    QString name;
    for (const auto &kv : erased.values)
        if (kv.first == QLatin1String("FILENEV"))
            name = kv.second;
    const QString path = ListFilePath(Folder(), name);
    if (done && !path.isEmpty() && QFileInfo(path).isFile())
        mv::removePath(Folder() + QLatin1Char('/') + QFileInfo(path).fileName(), nullptr);
    return done;
}

QString TSavedLists::FolderRefusal(const QString &IndexFile)
{
    const QString folder = QFileInfo(IndexFile).absolutePath();
    const mv::EntryKind kind = mv::entryKind(folder);
    if (kind != mv::EntryKind::Missing && kind != mv::EntryKind::Folder)
        return mv::notAFolderText(folder, kind);
    // The folders on its way from the data root are walked as every save walks them.
    mv::FolderHandle handle;
    QString why;
    mv::EntryKind stopped = mv::EntryKind::Missing;
    if (kind == mv::EntryKind::Folder && !handle.open(folder, false, &why, &stopped) && stopped != mv::EntryKind::Missing
        && stopped != mv::EntryKind::Folder)
        return why;
    return QString();
}

bool TSavedLists::indexRefused()
{
    m_lastError = FolderRefusal(IndexFile());
    if (!m_lastError.isEmpty())
        return true;
    m_lastError = RefusedIndexText(IndexFile());
    return !m_lastError.isEmpty();
}

void TSavedLists::beginOperation()
{
    m_saveFailed = false;
    m_lastError.clear();
    m_changedMeanwhile.clear();
}

QString TSavedLists::SaveAs(const QString &Name)
{
    beginOperation();
    if (RefuseReadOnlyCompany() || indexRefused())
        return QString();
    // The folder is made by the first list kept, not by a look at the saved lists.
    mv::makeFolderPath(Folder(), nullptr);
    m_saveRan = false;
    const QString saved = m_menu->SaveAsNew(Name.left(TParametersGroupMenu::MaxNameLength), false);
    // A name the index cannot hold saves nothing, before anything is written.
    if (!m_saveRan) {
        m_lastError = QStringLiteral("A lista neve nem használható.");
        return QString();
    }
    return finishSave(!saved.isEmpty()) ? saved : QString();
}

bool TSavedLists::Modify(const QString &Name) { return Modify(Name, m_menu->SeenState(Name)); }

bool TSavedLists::Modify(const QString &Name, const TParameterGroupState &Seen)
{
    beginOperation();
    if (RefuseReadOnlyCompany() || indexRefused())
        return false;
    mv::makeFolderPath(Folder(), nullptr);
    const bool done = m_menu->RunGroupAction(Name, TParametersGroupMenu::ActionModify, false, &Seen);
    return finishSave(done);
}

bool TSavedLists::Delete(const QString &Name) { return Delete(Name, m_menu->SeenState(Name)); }

bool TSavedLists::Delete(const QString &Name, const TParameterGroupState &Seen)
{
    beginOperation();
    if (RefuseReadOnlyCompany() || indexRefused())
        return false;
    // A list whose file is a link, a pipe, a folder... is not deleted: the entry is all that
    // would go, and the user would believe the file gone too.
    const QString group = m_menu->FindGroup(QString(Name).remove(QLatin1Char('&')));
    const QString path = PlainListFilePath(Folder(), m_menu->ReadGroupValue(group, QStringLiteral("FILENEV")));
    if (!group.isEmpty() && !path.isEmpty()) {
        m_lastError = RefusedListText(path);
        if (!m_lastError.isEmpty())
            return false;
    }
    return eraseGroup([&] { return m_menu->RunGroupAction(Name, TParametersGroupMenu::ActionDelete, false, &Seen); });
}

bool TSavedLists::SaveLast()
{
    beginOperation();
    // The last list is only remembered for the user: a company open read-only keeps none, and
    // nothing is said about it (its refusal was told at the opening).
    if (RefusedInCompanyFolder(IndexFile(), TDataChange::RememberedFile))
        return true;
    if (indexRefused())
        return false;
    // The old last list goes first (whichever desk kept it); when even that cannot be written,
    // nothing more is tried.
    m_menu->Reload();
    if (!m_menu->FindGroup(LastListGroup).isEmpty()
        && !eraseGroup([&] { return m_menu->DeleteGroup(LastListGroup); }))
        return false;
    m_menu->Operation = TParametersGroupMenu::OpSaveNew;
    const bool done = m_menu->SaveGroup(LastListGroup, false);
    m_menu->Operation = TParametersGroupMenu::OpNone;
    return finishSave(done);
}

bool TSavedLists::LoadList(const QString &IndexFile, const QString &Group, TDocumentPages &Document, QString *Error)
{
    const auto fail = [&](const QString &why) {
        if (Error)
            *Error = why;
        return false;
    };
    if (const QString refusal = FolderRefusal(IndexFile); !refusal.isEmpty())
        return fail(refusal);
    if (const QString refusal = RefusedIndexText(IndexFile); !refusal.isEmpty())
        return fail(refusal);
    IniFile ini;
    ini.setLinksRefused(true);
    if (!ini.load(IndexFile))
        return fail(ini.errorString());
    const QString fileName = ini.readString(Group, QStringLiteral("FILENEV")).trimmed();
    if (fileName.isEmpty())
        return fail(QString());
    const QString path = PlainListFilePath(QFileInfo(IndexFile).absolutePath(), fileName);
    if (const QString refusal = path.isEmpty() ? QString() : RefusedListText(path); !refusal.isEmpty())
        return fail(refusal);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return fail(QStringLiteral("A listafájl nem létezik!"));
    Document.MatrixScriptLevel = ParseScriptNumber(ini.readString(Group, QStringLiteral("MATRIXSCRIPTLEVEL"), QStringLiteral("0")));
    const QString name = ini.readString(Group, QStringLiteral("DOCUMENTNAME"));
    if (!name.isEmpty())
        Document.SetDocumentName(name);
    Document.PageLayout = PageLayoutFromName(ini.readString(Group, QStringLiteral("PAGELAYOUT"), QStringLiteral("A4")));
    Document.FormFeedPageEnd = ini.readString(Group, QStringLiteral("FORMFEEDPAGEEND"), QStringLiteral("0")) == QLatin1String("1");
    Document.FormFeedPrintEnd = ini.readString(Group, QStringLiteral("FORMFEEDPRINTEND"), QStringLiteral("0")) == QLatin1String("1");
    Document.MatrixRules = MatrixRulesFromText(ini.readString(Group, QStringLiteral("MATRIXPRINTERRULES")));
    Document.Clear();
    if (!ReadListFile(path, Document, Error))
        return false;
    // The index tells how many pages were saved: a file that holds fewer was cut short. A file
    // of no pages is a list only when the index says so.
    bool counted = false;
    const int pages = ini.readString(Group, QStringLiteral("PAGECOUNT")).trimmed().toInt(&counted);
    if (counted ? Document.PageCount() != pages : Document.PageCount() == 0) {
        Document.Clear();
        return fail(DamagedListText());
    }
    return true;
}
