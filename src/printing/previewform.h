#pragma once
// The print preview window "Nyomtatási előnézet": pages through a TDocumentPages, zooms,
// searches its texts, prints it, writes it as PDF and saves it as a saved list. The decisions
// are in previewlogic.h, savedlists.h and documentprinter.h; this form holds the interaction.
#include "printing/pagerenderer.h"
#include "printing/previewlogic.h"
#include "printing/savedlists.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;
class QSlider;

class TPreviewPage;

class TPreviewForm : public QDialog {
    Q_OBJECT
public:
    explicit TPreviewForm(QWidget *parent = nullptr);
    ~TPreviewForm() override;

    // Binds the document (not owned) and prepares the window; with a saved-list index path the
    // window offers saving the list in that folder. Shows page 1. True when it can be shown.
    bool PrepareDocument(TDocumentPages *Pages, const QString &SavedListIni);

    int CurrentPage() const { return m_currentPage; }
    int Zoom() const { return m_view.zoom; }
    QString PageLabel() const;
    TPagePreview &PagePreview() { return m_renderer; }
    TSavedLists *SavedLists() { return m_savedLists.get(); }

    bool KeepLastList = true;
    bool PrintEnabled = true;
    // Replaces printing when set.
    std::function<void()> OnPrint;
    std::function<void(int current, int &target)> OnPageChange;
    // F9 with a handler: the handler runs (with the tool button, to pop its own menu under it)
    // in place of the saved-list menu; it also makes the action available without an index.
    std::function<void(TPreviewForm *sender, QWidget *button)> OnSavedLists;

    // Window size, zoom and tool-bar widths for a screen of that size (PrepareDocument uses the
    // window's own screen).
    void ApplySizing(const QSize &Screen);

    void GotoPage(int Page);
    void ShowPage(int Page);
    void SetZoom(int Zoom);
    // The search of F7 / F3 with explicit options; shows "Nincs több találat." without a hit.
    bool FindText(const TFindOptions &Options, bool Continued);
    // Writes the document as PDF into FileName.
    bool SavePdf(const QString &FileName);
    // F2: the print dialog, then the document printed (or OnPrint); closes with OK.
    void PrintAction();
    void SaveAsPdfAction();
    void SavedListsAction();
    // What a saved-list menu item does: the save item (Tag -1) asks the new list's name in the
    // save dialog; an existing list's item opens the group dialog (modify or delete).
    void SavedListItem(int Tag, const QString &Caption);
    void FindAction(bool next);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    // What refused the last saved-list operation: 9005 naming a list another desk changed,
    // deleted or saved since its question, else the error.
    void reportSavedListRefusal();
    void updateControls();
    void fitPageLabel(int count);
    void scrollToHit();

    TDocumentPages *m_document = nullptr;
    TPagePreview m_renderer;
    TPreviewView m_view;
    TPreviewSearch m_search;
    TFindOptions m_findOptions;
    std::unique_ptr<TSavedLists> m_savedLists;
    int m_currentPage = 0;

    TPreviewPage *m_page = nullptr;
    QScrollArea *m_scroll = nullptr;
    QSlider *m_zoomSlider = nullptr;
    QLabel *m_zoomLabel = nullptr;
    QLabel *m_pageLabel = nullptr;
    QPushButton *m_printButton = nullptr;
    QPushButton *m_listsButton = nullptr;
    QPushButton *m_exitButton = nullptr;
};
