#pragma once
// The change-log viewer: the program versions of the change-log index on the left, the
// chosen version's notes on the right; F2 prints the notes, Esc closes.
#include "app/changelog.h"

#include <QDialog>

class QListWidget;
class QTextEdit;
class QPushButton;

class TValtozasokReaderForm : public QDialog {
    Q_OBJECT
public:
    explicit TValtozasokReaderForm(QWidget *parent = nullptr);

    // Caption, then the index: false when it is missing or lists nothing. The notes folder is
    // created when missing.
    bool Setup(const QString &fileName, const QString &caption, const QString &version,
               const QString &notesFolder, const QString &printCaption);
    // Shows the notes of the selected version (empty when it names none or they are missing).
    void ShowSelectedNotes();
    // F2: asks, then prints the notes under the print caption and the version's label.
    void PrintNotes();

    const ChangeLogIndex &index() const { return m_index; }

    QListWidget *ValtozasokListBox = nullptr;
    QTextEdit *ReaderRichEdit = nullptr;
    QPushButton *BTN_Close = nullptr;
    QPushButton *BTN_Print = nullptr;

private:
    bool LoadChanges();

    ChangeLogIndex m_index;
    QString m_fileName;
    QString m_version;
    QString m_notesFolder;
    QString m_printCaption;
};

// The viewer component the program-wide modules hold: where the index lives and how the
// viewer is captioned.
class TVersionInfoView {
public:
    QString InfoDir;          // data root + "Valtozasok/"
    QString InfoConfigFile;   // "Valtozasok.ver"
    QString FormCaption;
    QString PrintFormCaption;
    QString Version;

    // The settings the program uses for its data root.
    static TVersionInfoView ForDataRoot(const QString &dataRoot);
    // Creates the viewer, sets it up and shows it modally when that succeeded; the result of
    // the set-up.
    bool Execute(QWidget *parent = nullptr) const;
};
