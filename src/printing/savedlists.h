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
// never reads, writes or deletes a file elsewhere. The index file and the list files are held
// to one rule: one that is a symbolic link (even a dangling one), anything but a plain file (a
// pipe, a device, a folder: refused at once, never waited on), or resolves outside the folder,
// is neither read, written nor deleted, and the refusal says what stands there. The folder
// itself is the company's own: a link in its place (which anybody who may write the company
// folder could plant, taking every list and its deletion where it leads) or anything but a
// folder there or on its way from the data root refuses every operation by name. A new list
// takes the first free number and every list file is written atomically, put in place only
// once the index names it.
#include "printing/pagedocument.h"
#include "printing/reportparams.h"
#include "platform/savefile.h"
#include "platform/userfile.h"

#include <QString>

#include <functional>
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

    // Every operation below is refused with the read-only opening's message (9013 naming the
    // folder, LastError() empty) while the open company is read-only, SaveLast without a word;
    // refused (LastError() naming the file and what stands there)
    // while the index file is a link or not a plain file; one whose index write fails (another
    // program holds its lock) writes and deletes no list file.
    // Saves the document as a new list under Name (" (n)" appended when it exists); the name
    // it was saved under, empty when nothing was saved (see LastError()).
    QString SaveAs(const QString &Name);
    // Rewrites the list file of an existing list (its file reused) and its keys; refused when
    // that file is a link. Only while the list stands in the index as `Seen` (the state its
    // question was asked on; by default as this object last read it), compared under the
    // index's lock: a list changed, deleted, or deleted and saved anew on another desk since is
    // left as it is, and ChangedMeanwhile() names it and says what happened.
    bool Modify(const QString &Name);
    bool Modify(const QString &Name, const TParameterGroupState &Seen);
    // Deletes a list: its section, then the file the index named under its lock (when its name
    // is safe and a plain file stands there). Refused when that file is a link or not a plain
    // file, and, as Modify, when the list no longer stands as `Seen`.
    bool Delete(const QString &Name);
    bool Delete(const QString &Name, const TParameterGroupState &Seen);
    // Replaces the last list ("##UTOLSO##") with the document.
    bool SaveLast();
    QString LastError() const { return m_lastError; }
    // The detail of message 9005 when the last operation was refused because another desk
    // changed, deleted or saved the list since its question; empty otherwise.
    QString ChangedMeanwhile() const { return m_changedMeanwhile; }

    // The path of list file `FileName` in `Folder`, or an empty text when the name is not a
    // plain file name inside the folder, or what stands there is a link or resolves outside it.
    static QString ListFilePath(const QString &Folder, const QString &FileName);
    // The same by the name alone: what stands there is not looked at.
    static QString PlainListFilePath(const QString &Folder, const QString &FileName);
    // What refuses the entry at `Path` as a list or index file: Link for a symbolic link (even
    // a dangling one) or a file that resolves outside the folder it is named in, Folder, Fifo,
    // Device, Socket for what it is; File when a plain file or nothing stands there.
    static mv::EntryKind RefusedEntry(const QString &Path);
    static bool LinkedOrOutside(const QString &Path);
    // The refusals of a list file and index file, naming the file and what stands there;
    // empty when nothing refuses it.
    static QString RefusedListText(const QString &Path);
    static QString RefusedIndexText(const QString &Path);
    // Why the folder of the index file `IndexFile` may not hold lists: a link or anything but
    // a folder in its place or on its way from the data root (naming it and what stands there);
    // empty for a real folder or none yet.
    static QString FolderRefusal(const QString &IndexFile);
    // The same for a link.
    static QString LinkedListText(const QString &Path);
    static QString LinkedIndexText(const QString &Path);
    static QString IndexNotWritableText(const QString &Why);
    // A larger list file is refused unread: no list comes near it, and reading it would take
    // the memory of the machine.
    static constexpr qint64 MaxListFileSize = 128 * 1024 * 1024;
    // The first name "<index base><3 digits>.lst" that does not exist in the folder; an empty
    // text when all thousand are taken.
    static QString NextFreeListFileName(const QString &IndexFile);

    // The list file's text for the pages of `Document` and the reverse. A NUL, CR or LF inside
    // a page line is written as a blank; every other character reads back as written.
    static QByteArray ListFileBytes(const TDocumentPages &Document);
    // Cuts lines into pages at "<<PAGENUMBER=n>>" markers (n above 0); lines before the first
    // marker form a page of their own, two markers in a row an empty page. False when there
    // was not a single marker.
    static bool PagesFromLines(const QStringList &Lines, TDocumentPages &Document);
    static bool WriteListFile(const QString &Path, const TDocumentPages &Document, QString *Error);
    // Refuses a link or what is not a plain file (RefusedListText()), a file above
    // MaxListFileSize, and a file that holds a NUL or, not empty, holds not
    // a single page marker (DamagedListText()); nothing is added to `Document` then.
    static bool ReadListFile(const QString &Path, TDocumentPages &Document, QString *Error);
    static QString DamagedListText();

    // Loads saved list `Group` of `IndexFile` into `Document` (its pages and the settings kept
    // with it: script level, document name, page layout, form-feed flags, matrix rules).
    // False with a message in *Error when the index or the list file is a link or not a plain
    // file, the list has
    // no file (an empty message), the file is missing or its name points outside the folder,
    // or the file is damaged (not a list file, or fewer or more pages than the index says).
    static bool LoadList(const QString &IndexFile, const QString &Group, TDocumentPages &Document,
                         QString *Error);

private:
    bool indexRefused();
    void beginOperation();
    void beforeSave();
    // After a save of the index: the list file put in place when the index was written, else
    // dropped and the reason kept. False when the list was not saved.
    bool finishSave(bool saved);
    // Runs a group deletion; the file of the group goes only when the index was written.
    bool eraseGroup(const std::function<bool()> &erase);

    std::unique_ptr<TParametersGroupMenu> m_menu;
    const TDocumentPages *m_document = nullptr;
    QString m_lastError;
    bool m_saveFailed = false;
    bool m_saveRan = false;
    QString m_changedMeanwhile;
    // The list file a save wrote, put in place once the index names it.
    std::unique_ptr<mv::SaveFile> m_pendingFile;
};
