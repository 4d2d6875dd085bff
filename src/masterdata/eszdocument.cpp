/*
 * Moves a user document between its file, the Document object and the Fields that the editor
 * shows. Load fills both from the file; edits change only Fields, and StoreToDocument carries them
 * over before a save or an evaluation. The path and digest remembered by Load and Save tie the
 * document to the file contents it came from, and Save compares them before it overwrites that
 * file.
 */
#include "masterdata/eszdocument.h"

#include "platform/userfile.h"
#include "shell/rights.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <utility>

namespace {

QByteArray documentDigest(const QByteArray &bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256); }

} // namespace

TESzDocumentLogic::TESzDocumentLogic(QString Folder) : m_folder(std::move(Folder)) { New(); }

void TESzDocumentLogic::New()
{
    Document.Clear();
    Fields = TESzEditorFields();
    Fields.Name = QStringLiteral(" (megnevezés) ");
    Fields.Version = QStringLiteral("0.0.0.0");
    Fields.Modified = QDate::currentDate();
    Fields.Rows = {QString()};
    Modified = false;
    // A new document belongs to no file, so its first save has nothing to compare with.
    m_loadedPath.clear();
    m_loadedDigest.clear();
}

TESzFileOutcome TESzDocumentLogic::Load(const QString &FileName)
{
    const QString detail = QStringLiteral("( ") + FileName + QStringLiteral(" )");
    const QString path = UserDocumentPath(m_folder, FileName);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {9006, detail};
    // Read into a local first, so a file that fails halfway leaves Document and Fields as they
    // were.
    TESzDokumentum loaded;
    QByteArray bytes;
    if (!loaded.LoadFromFile(path, nullptr, &bytes))
        return {9007, detail};
    m_loadedPath = path;
    m_loadedDigest = documentDigest(bytes);
    Document.Name = loaded.Name;
    Document.Version = loaded.Version;
    Document.Modified = loaded.Modified;
    Document.ReadOnly = loaded.ReadOnly;
    Document.Comments = loaded.Comments;
    Document.Lines = loaded.Lines;
    Document.Accumulator.Clear();
    Fields.Name = loaded.Name;
    Fields.Version = loaded.Version;
    Fields.Modified = loaded.Modified;
    Fields.ReadOnly = loaded.ReadOnly;
    Fields.Comment = loaded.Comments;
    Fields.Rows = loaded.Lines;
    Fields.Rows.append(QString());
    Modified = false;
    return {};
}

void TESzDocumentLogic::StoreToDocument()
{
    Document.Clear();
    Document.ReadOnly = Fields.ReadOnly;
    Document.Name = Fields.Name.trimmed();
    Document.Version = Fields.Version.trimmed();
    Document.Comments = Fields.Comment;
    // Trimmed on a copy, so the grid keeps its empty rows for typing. Rows "a", "", "b", "", ""
    // are stored as "a", "", "b": gaps inside the text stay.
    QStringList rows = Fields.Rows;
    while (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    Document.Lines = rows;
}

TESzFileOutcome TESzDocumentLogic::Save(const QString &FileName)
{
    if (const TRightsRefusal refused = RegisterRightsRefusal(TRegister::Documents, TRegisterChange::ChangeRecord);
        refused.refused())
        return {refused.message, refused.detail};
    const QString path = UserDocumentPath(m_folder, FileName);
    if (path.isEmpty())
        return {9007, QString()};
    // Over the file it was loaded from, the document is saved only while that file stands as it
    // was loaded: a save or a removal of it on another desk since is not overwritten.
    if (path == m_loadedPath) {
        QByteArray now;
        mv::UserFileOptions options;
        options.maxSize = TESzDokumentum::MaxFileSize;
        const mv::UserFileResult read = mv::readUserFile(path, &now, options);
        // A missing file means it was removed since loading and gets the 9005 below; other read
        // errors prove nothing about a change and give 9007.
        const bool gone = !read.ok && read.found == mv::EntryKind::Missing;
        if (!read.ok && !gone)
            return {9007, QStringLiteral("( %1 )").arg(read.error)};
        if (gone || documentDigest(now) != m_loadedDigest)
            return {9005, QStringLiteral("(Dokumentum: %1 - a betöltés óta egy másik munkahelyen %2; nem változott semmi.)")
                              .arg(QFileInfo(path).fileName(), gone ? QStringLiteral("törölték") : QStringLiteral("módosították"))};
    }
    // Comes after the checks, so a refused save leaves Document untouched.
    StoreToDocument();
    if (!Document.SaveToFile(path))
        return {9007, QString()};
    // What this desk wrote is what the next save compares with.
    QByteArray written;
    mv::UserFileOptions options;
    options.maxSize = TESzDokumentum::MaxFileSize;
    // If the file cannot be read back there is no digest to hold it to, so the path is dropped as
    // well.
    m_loadedPath = mv::readUserFile(path, &written, options).ok ? path : QString();
    m_loadedDigest = documentDigest(written);
    Fields.Modified = Document.Modified;
    Modified = false;
    return {};
}

QStringList TESzDocumentLogic::Process(QList<TESzProblem> *problems)
{
    StoreToDocument();
    return Document.Evaluate(problems);
}

int TESzDocumentLogic::InsertRow(int Row, bool After)
{
    // With three rows, after row 2 gives 3, which appends; a row of -5 gives 0.
    const int at = qBound(0, After ? Row + 1 : Row, int(Fields.Rows.size()));
    Fields.Rows.insert(at, QString());
    Modified = true;
    return at;
}

int TESzDocumentLogic::DeleteRow(int Row)
{
    // Nothing is deleted for a row outside the grid; the answer is the nearest real row, so 7 of
    // three rows gives 2.
    if (Row < 0 || Row >= Fields.Rows.size())
        return qMax(0, qMin(Row, int(Fields.Rows.size()) - 1));
    Modified = true;
    if (Fields.Rows.size() == 1) {
        Fields.Rows[0].clear();
        return 0;
    }
    Fields.Rows.removeAt(Row);
    // The next row moves up into the same index; after deleting the last of three, index 2, the
    // answer is 1.
    return qMin(Row, int(Fields.Rows.size()) - 1);
}

void TESzDocumentLogic::SetRowText(int Row, const QString &Text)
{
    // Unchanged text returns before Modified is set, so merely leaving a cell does not mark the
    // document.
    if (Row < 0 || Row >= Fields.Rows.size() || Fields.Rows.at(Row) == Text)
        return;
    Fields.Rows[Row] = Text;
    Modified = true;
}
