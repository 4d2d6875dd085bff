#pragma once
// What the user documents editor decides, without widgets: the fields it shows, loading a
// document file into them, storing them back into the document and saving it, and the rules
// of the line grid (inserting, deleting). The form (eszdocumentform.h) holds the interaction.
#include "printing/userdocument.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The outcome of a load or save: 0 when it went well, else a catalogue message and its detail.
struct TESzFileOutcome {
    int MessageNo = 0;
    QString Detail;
    bool ok() const { return MessageNo == 0; }
};

// The fields of the editor. Rows are the document lines of the grid, one per row below its
// title row; the grid always has at least one row.
struct TESzEditorFields {
    QString Name;
    QString Version;
    QDate Modified;
    bool ReadOnly = false;
    QStringList Comment;
    QStringList Rows;
};

class TESzDocumentLogic {
public:
    // Where the editor opens and saves its files (data root + "ESzDokumentumok").
    explicit TESzDocumentLogic(QString Folder = UserDocumentFolder());

    TESzDokumentum Document;
    TESzEditorFields Fields;
    bool Modified = false;

    QString Folder() const { return m_folder; }

    // A new document: name " (megnevezés) ", version "0.0.0.0", today, no comment, one empty
    // row, editable, not modified.
    void New();
    // Reads FileName (relative to the folder or absolute, but inside it) into the fields, with
    // one empty row after the last line for typing on. 9006 for a missing file (or one outside
    // the folder), 9007 for one that cannot be read; both with "( " + name + " )". The fields
    // stay as they were on failure.
    TESzFileOutcome Load(const QString &FileName);
    // The fields into the document: name and version trimmed, the comment, the rows without
    // the empty rows at the end (so a document loaded and saved unchanged stays the same).
    void StoreToDocument();
    // StoreToDocument, then the document written to FileName (inside the folder); 9007
    // without detail when it cannot be written. Clears Modified on success. First asks the
    // rights table for a saved document (9905 with the level's detail, nothing written).
    // Saved over the file it was loaded from (or last saved to), only while that file stands
    // as it was then: one saved or removed on another desk since gives 9005 naming the file
    // and what happened, and nothing is written.
    TESzFileOutcome Save(const QString &FileName);
    // StoreToDocument and evaluation: the lines to lay out, the problems met.
    QStringList Process(QList<TESzProblem> *problems);

    // Grid rules (row indexes count the document rows from 0). A new empty row before Row, or
    // after it (appended after the last); the index of the new row.
    int InsertRow(int Row, bool After);
    // Deletes Row; the last remaining row is emptied instead. The row to stay on.
    int DeleteRow(int Row);
    // Writes Text into Row (when it is a row); marks the document modified when it changed.
    void SetRowText(int Row, const QString &Text);

private:
    QString m_folder;
    // The file the document was loaded from or last saved to, and a digest of its bytes then.
    QString m_loadedPath;
    QByteArray m_loadedDigest;
};
