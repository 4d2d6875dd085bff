#pragma once
// The user documents editor: the header fields and comment on the first page, the document's
// lines in a grid with a one-line cell editor on the second; F3 new, F5 load, F6 save, PgDn
// process (evaluate and preview), Esc leave. The decisions live in eszdocument.h.
#include "masterdata/eszdocument.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class TDateEdit;
class TDocumentPages;
class TVariantGrid;

namespace masterdata {

class TESzDocumentFM : public QDialog {
    Q_OBJECT
public:
    // A new document, then FileName loaded when one is given.
    explicit TESzDocumentFM(QWidget *parent = nullptr, const QString &FileName = QString());

    TESzDocumentLogic &Logic() { return m_logic; }
    bool IsModified() const { return m_logic.Modified; }

    void NewDocument();
    void LoadAction();
    void SaveAction();
    void ProcessAction();
    // Loads FileName, showing 9006 / 9007 when it cannot; true when loaded.
    bool LoadDocument(const QString &FileName);
    // The widgets' values into the logic's fields.
    void CollectFields();

    // Shows the evaluated pages; by default in the preview window.
    std::function<void(TDocumentPages &pages)> OnShowPages;

    QTabWidget *Pages = nullptr;
    QLineEdit *NameEdit = nullptr;
    QLineEdit *VersionEdit = nullptr;
    TDateEdit *DateView = nullptr;
    QLabel *ReadOnlyMark = nullptr;
    QPlainTextEdit *CommentMemo = nullptr;
    TVariantGrid *Grid = nullptr;
    QLineEdit *CellEditor = nullptr;

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showFields();
    void fillGrid(int currentRow);
    int currentDocumentRow() const;
    void askSave();
    void gridCellChanged();
    void firstPage();

    TESzDocumentLogic m_logic;
    bool m_filling = false;
    bool m_closing = false;
};

// The editor opened from the main menu: a new document in a modal window.
void OpenUserDocument(QWidget *parent, const QString &FileName = QString());

} // namespace masterdata
