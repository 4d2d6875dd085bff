#pragma once
// What the saved-list loader decides, without widgets: the list families with their kind and
// index file, the saved lists an index offers (the last shown list first), and loading one
// into a document.
#include <QList>
#include <QString>
#include <QStringList>

class TDocumentPages;

namespace reports {

struct TSavedListFamily {
    QString title;
    int kind;
    QString indexFile;   // in the company's "ListaMentesek" folder
};

// The families in the order the loader shows them.
const QList<TSavedListFamily> &SavedListFamilies();

// The text the last shown list stands under.
QString LastListEntryText();

// The saved lists of an index file: the shown texts and the section each one loads. The last
// shown list ("##UTOLSO##") comes first under LastListEntryText(); a missing or unreadable
// index offers nothing, and an index that is a link or not a plain file, or one whose folder is a
// link or lies beyond one, is not read: `refusal` says why.
struct TSavedListEntries {
    QStringList texts;
    QStringList groups;
    int lastListRow = -1;
    QString refusal;
};
TSavedListEntries ReadSavedListEntries(const QString &indexFile);

// Loads saved list `group` of `indexFile` into `document`, the family's short title being the
// document name unless the list keeps one. False with the reason in *error (empty when the
// list names no file, which loads nothing without a word).
bool LoadSavedList(const QString &indexFile, const QString &group, int kind, TDocumentPages &document, QString *error);

} // namespace reports
