#include "printing/savedlists.h"

#include "printing/pagescript.h"
#include "platform/codepage.h"
#include "platform/inifile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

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
    : m_menu(std::make_unique<TParametersGroupMenu>(IndexFile, QStringLiteral("Lista mentése..."), true))
{
    m_menu->HiddenGroup = LastListGroup;
    m_menu->GroupWord = QStringLiteral("Lista");
    m_menu->NoDefault = true;
    m_menu->ModifyOnly = true;
    m_menu->OnBeforeSave = [this] { beforeSave(); };
    m_menu->OnDelete = [this] { deleteListFile(); };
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

bool TSavedLists::LinkedOrOutside(const QString &Path)
{
    // A link (even a dangling one) is never read nor written through: it could lead anywhere.
    // What stands there must resolve to a file of the folder itself. (The folder may itself be
    // a link: it is compared as it resolves.)
    const QFileInfo info(Path);
    if (info.isSymLink())
        return true;
    if (!info.exists())
        return false;
    const QString realFolder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return realFolder.isEmpty() || QFileInfo(info.canonicalFilePath()).absolutePath() != realFolder;
}

QString TSavedLists::ListFilePath(const QString &Folder, const QString &FileName)
{
    const QString path = PlainListFilePath(Folder, FileName);
    return path.isEmpty() || LinkedOrOutside(path) ? QString() : path;
}

QString TSavedLists::LinkedListText(const QString &Path)
{
    return QStringLiteral("A listafájl helyén hivatkozás áll: %1").arg(QFileInfo(Path).fileName());
}

QString TSavedLists::LinkedIndexText(const QString &Path)
{
    return QStringLiteral("A listák jegyzékfájlja helyén hivatkozás áll: %1").arg(QFileInfo(Path).fileName());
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

bool TSavedLists::WriteListFile(const QString &Path, const TDocumentPages &Document, QString *Error)
{
    // The atomic writer follows a link to its target; a list is never written through one.
    if (QFileInfo(Path).isSymLink()) {
        if (Error)
            *Error = LinkedListText(Path);
        return false;
    }
    QSaveFile file(Path);
    const QByteArray bytes = ListFileBytes(Document);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (Error)
            *Error = file.errorString();
        return false;
    }
    return true;
}

bool TSavedLists::ReadListFile(const QString &Path, TDocumentPages &Document, QString *Error)
{
    if (QFileInfo(Path).isSymLink()) {
        if (Error)
            *Error = LinkedListText(Path);
        return false;
    }
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (Error)
            *Error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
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
    m_lastError.clear();
    if (!m_document) {
        m_saveFailed = true;
        m_lastError = QStringLiteral("Nincs mentendő lista.");
        return;
    }
    TParametersGroupMenu &menu = *m_menu;
    QString fileName;
    if (menu.Operation == TParametersGroupMenu::OpModify) {
        const QString old = menu.ReadValue(QStringLiteral("FILENEV"), QString(), QString());
        const QString oldPath = PlainListFilePath(Folder(), old);
        if (!oldPath.isEmpty() && LinkedOrOutside(oldPath)) {
            m_saveFailed = true;
            m_lastError = LinkedListText(oldPath);
            return;
        }
        if (!oldPath.isEmpty() && QFileInfo(oldPath).isFile())
            fileName = QFileInfo(oldPath).fileName();
    }
    if (fileName.isEmpty())
        fileName = NextFreeListFileName(IndexFile());
    if (fileName.isEmpty()) {
        m_saveFailed = true;
        m_lastError = QStringLiteral("A listák mappájában nincs több szabad fájlnév.");
        return;
    }
    QString error;
    if (!WriteListFile(Folder() + QLatin1Char('/') + fileName, *m_document, &error)) {
        m_saveFailed = true;
        m_lastError = QStringLiteral("A lista nem menthető: %1").arg(error);
        return;
    }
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
    if (!menu.LastWriteOk()) {
        m_saveFailed = true;
        m_lastError = QStringLiteral("A listák jegyzékfájlja nem írható.");
    }
}

void TSavedLists::deleteListFile()
{
    const QString name = m_menu->ReadValue(QStringLiteral("FILENEV"), QString(), QString());
    const QString path = ListFilePath(Folder(), name);
    if (!path.isEmpty() && QFileInfo(path).isFile())
        QFile::remove(path);
}

bool TSavedLists::indexRefused()
{
    if (!LinkedOrOutside(IndexFile()))
        return false;
    m_lastError = LinkedIndexText(IndexFile());
    return true;
}

QString TSavedLists::SaveAs(const QString &Name)
{
    m_saveFailed = false;
    m_lastError.clear();
    if (indexRefused())
        return QString();
    const QString saved = m_menu->SaveAsNew(Name.left(TParametersGroupMenu::MaxNameLength), false);
    if (saved.isEmpty() && m_lastError.isEmpty())
        m_lastError = QStringLiteral("A lista neve nem használható.");
    return m_saveFailed ? QString() : saved;
}

bool TSavedLists::Modify(const QString &Name)
{
    m_saveFailed = false;
    m_lastError.clear();
    if (indexRefused())
        return false;
    return m_menu->RunGroupAction(Name, TParametersGroupMenu::ActionModify, false) && !m_saveFailed;
}

bool TSavedLists::Delete(const QString &Name)
{
    m_lastError.clear();
    if (indexRefused())
        return false;
    return m_menu->RunGroupAction(Name, TParametersGroupMenu::ActionDelete, false);
}

bool TSavedLists::SaveLast()
{
    m_saveFailed = false;
    m_lastError.clear();
    if (indexRefused())
        return false;
    if (!m_menu->FindGroup(LastListGroup).isEmpty())
        m_menu->DeleteGroup(LastListGroup);
    m_menu->Operation = TParametersGroupMenu::OpSaveNew;
    const bool done = m_menu->SaveGroup(LastListGroup, false);
    m_menu->Operation = TParametersGroupMenu::OpNone;
    return done && !m_saveFailed;
}

bool TSavedLists::LoadList(const QString &IndexFile, const QString &Group, TDocumentPages &Document, QString *Error)
{
    const auto fail = [&](const QString &why) {
        if (Error)
            *Error = why;
        return false;
    };
    if (LinkedOrOutside(IndexFile))
        return fail(LinkedIndexText(IndexFile));
    IniFile ini;
    ini.setLinksRefused(true);
    if (!ini.load(IndexFile))
        return fail(ini.errorString());
    const QString fileName = ini.readString(Group, QStringLiteral("FILENEV")).trimmed();
    if (fileName.isEmpty())
        return fail(QString());
    const QString path = PlainListFilePath(QFileInfo(IndexFile).absolutePath(), fileName);
    if (!path.isEmpty() && LinkedOrOutside(path))
        return fail(LinkedListText(path));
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
