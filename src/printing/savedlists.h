#pragma once
// Saved lists: a printed list kept so that it can be shown again without running its report.
// Each list family has an index file (LM<family>.ini in the company's "ListaMentesek" folder)
// with one section per saved list, and every saved list has a list file beside it named after
// the index file plus three digits and ".lst" (LMNaploLista042.lst): for each page a line
// "<<PAGENUMBER=n>>" followed by the page's lines, CR LF line ends, UTF-8 (older Windows-1250
// files are read too).
//
// A list file name read from an index file must name a plain file inside the index file's
// folder; anything else ("..\x", "/etc/x", "a/b") is refused, so a damaged or hostile index
// never reads, writes or deletes a file elsewhere. A new list takes the first free number and
// every list file is written atomically.
#include "printing/pagedocument.h"
#include "printing/reportparams.h"

#include <QString>

#include <memory>

class TSavedLists {
public:
    // The section of the list kept automatically when a preview closes.
    static inline const QString LastListGroup = QStringLiteral("##UTOLSO##");

    // Creates the index file's folder when missing and reads its groups.
    explicit TSavedLists(const QString &IndexFile);

    // The saved lists as a group menu (save item "Lista mentése...", dialog word "Lista",
    // the last list hidden, no default group, only modify and delete offered for existing
    // lists).
    TParametersGroupMenu &Menu() { return *m_menu; }
    QString IndexFile() const { return m_menu->FileName(); }
    QString Folder() const;

    // The document that saves write.
    void SetDocument(const TDocumentPages *Document) { m_document = Document; }
    // Matrix code page written with a saved list.
    int MatrixCodePage = 1;

    // Saves the document as a new list under Name (" (n)" appended when it exists); the name
    // it was saved under, empty when nothing was saved (see LastError()).
    QString SaveAs(const QString &Name);
    // Rewrites the list file of an existing list (its file reused) and its keys.
    bool Modify(const QString &Name);
    // Deletes a list: its file (when its name is safe and it exists) and its section.
    bool Delete(const QString &Name);
    // Replaces the last list ("##UTOLSO##") with the document.
    bool SaveLast();
    QString LastError() const { return m_lastError; }

    // The path of list file `FileName` in `Folder`, or an empty text when the name is not a
    // plain file name inside the folder.
    static QString ListFilePath(const QString &Folder, const QString &FileName);
    // The first name "<index base><3 digits>.lst" that does not exist in the folder; an empty
    // text when all thousand are taken.
    static QString NextFreeListFileName(const QString &IndexFile);

    // The list file's text for the pages of `Document` and the reverse.
    static QByteArray ListFileBytes(const TDocumentPages &Document);
    // Cuts lines into pages at "<<PAGENUMBER=n>>" markers (n above 0); lines before the first
    // marker form a page of their own, two markers in a row an empty page.
    static void PagesFromLines(const QStringList &Lines, TDocumentPages &Document);
    static bool WriteListFile(const QString &Path, const TDocumentPages &Document, QString *Error);
    // Refuses a link, and a file that holds control bytes below the tab, NUL among them
    // (DamagedListText()).
    static bool ReadListFile(const QString &Path, TDocumentPages &Document, QString *Error);
    static QString DamagedListText();

    // Loads saved list `Group` of `IndexFile` into `Document` (its pages and the settings kept
    // with it: script level, document name, page layout, form-feed flags, matrix rules).
    // False with a message in *Error when the list has no file, the file is missing, its name
    // points outside the folder (or is a link), or the file is damaged (not a list file, or
    // fewer or more pages than the index says).
    static bool LoadList(const QString &IndexFile, const QString &Group, TDocumentPages &Document,
                         QString *Error);

private:
    void beforeSave();
    void deleteListFile();

    std::unique_ptr<TParametersGroupMenu> m_menu;
    const TDocumentPages *m_document = nullptr;
    QString m_lastError;
    bool m_saveFailed = false;
};
