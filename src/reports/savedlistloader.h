#pragma once
// "Mentett listák": reopens a list saved from the print preview without running its report.
// The families on the left, the chosen family's saved lists on the right (the last shown list
// first); Enter, a double click or "Betölt [Enter]" shows the chosen list in the preview, Esc
// leaves. The decisions are in savedlistloaderlogic.h.
#include "printing/pagedocument.h"

#include <QDialog>

class QListWidget;
class QPushButton;

namespace reports {

class TListaBetoltesFM : public QDialog {
    Q_OBJECT
public:
    // `folder`: the company's saved-list folder.
    explicit TListaBetoltesFM(const QString &folder, QWidget *parent = nullptr);

    QListWidget *ListakListBox;
    QListWidget *ListaMentesekListBox;
    QPushButton *OKButton;
    QPushButton *MegseButton;

    // The chosen family's index file (empty before a family is chosen).
    QString IndexFile() const { return m_indexFile; }
    // The document the last load filled.
    const TDocumentPages &Document() const { return m_document; }
    // Lists the saved lists of the current family.
    void ListSavedLists();
    // Loads the chosen saved list and shows it in the preview; nothing without a choice.
    void LoadChosen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_folder;
    QString m_indexFile;
    int m_kind = 0;
    QStringList m_groups;
    int m_lastListRow = -1;
    QString m_refusal;  // why the family's index is not read, when it is not
    TDocumentPages m_document;
};

// Opens the saved-list loader of the open company; says so when no company is open.
void OpenSavedLists(QWidget *parent);

} // namespace reports
