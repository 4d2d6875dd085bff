#pragma once
// What the preview window decides, without widgets: the search in a document's texts with its
// marks, the zoom and the page rectangle on screen, page navigation.
#include "printing/pagedocument.h"

#include <QRect>
#include <QSize>
#include <QString>

// Search modes of the find dialog.
enum TFindMode { fmWordStart = 0, fmAnywhere = 1, fmWholeExpression = 2 };

struct TFindOptions {
    QString text;
    bool caseSensitive = false;
    bool fromCurrentPage = false;
    int mode = fmWordStart;
};

class TPreviewSearch {
public:
    // True when a TEXT or TEXTAFTER line's text (what follows the third ";" after the command,
    // trimmed) matches `text` in `mode`.
    static bool LineMatches(const QString &line, const QString &text, int mode, bool caseSensitive);
    // The y (second argument) of a text line, 0 when unreadable.
    static int LineY(const QString &line);

    // Removes the previous hit's marks, then looks for the next hit: a continued search starts
    // on the previous hit's page after its line, a new one at the current page (option) or the
    // first page; without a hit till the end the whole document is searched once more from
    // page 1. A hit is marked in the page with "FontColor=255" before and "FontColor=0" after
    // it. False when nothing matches.
    bool Find(TDocumentPages &document, const TFindOptions &options, bool continued, int currentPage);
    void RemoveMarks(TDocumentPages &document);

    int HitPage() const { return m_hitPage; }   // 1-based, 0 none
    int HitLine() const { return m_hitLine; }   // 0-based index of the hit line as marked
    bool HasHit() const { return m_hitPage > 0; }

private:
    bool scan(TDocumentPages &document, const TFindOptions &options, int fromPage, int fromLine);

    int m_hitPage = 0;
    int m_hitLine = 0;
    bool m_marked = false;
    int m_lastPage = 0;   // previous hit, kept after its marks are removed
    int m_lastLine = -1;
};

// The choices of the print dialog.
struct TPrintSetupValues {
    enum Range { AllPages = 0, CurrentPage = 1, PageNumbers = 2 };
    QString printerName;
    int copies = 1;             // 1..9
    Range range = AllPages;
    QString selectedPages;      // for PageNumbers: "1-3;4;5"
    int marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;  // mm
};

// The warning of the print dialog for choices that cannot be printed, empty when they can.
QString CheckPrintSetup(const TPrintSetupValues &values);
// The document's printer, copies and margins as the dialog starts with them.
TPrintSetupValues PrintSetupOfDocument(const TDocumentPages &document);
// Copies, printer, margins and page selection chosen in the dialog into the document.
void ApplyPrintSetup(const TPrintSetupValues &values, int currentPage, TDocumentPages &document);

// Zoom and page geometry of the preview.
struct TPreviewView {
    static constexpr int MinZoom = 40;
    static constexpr int MaxZoom = 135;
    static constexpr double ScreenScale = 0.734;

    int zoom = 100;

    void setZoom(int value) { zoom = qBound(MinZoom, value, MaxZoom); }
    // The page image: 1050 × 1485 (1485 × 1050 for landscape layouts).
    static QSize ImageSize(TPageLayouts layout);
    // The page rectangle in a viewport of `client` size: the image scaled by 0.734 × zoom ÷ 100,
    // centred in a direction where it is smaller than the viewport plus 8.
    QRect PageRect(TPageLayouts layout, const QSize &client) const;
    // Vertical scroll position that brings `y` (0.1 mm) into view.
    static int ScrollPositionFor(int y, int pageHeight, int range);
};

// Window and tool-bar sizes of the preview for the screen it opens on. Screens up to 800
// pixels wide get a 780-pixel window at zoom 94, wider ones 820 pixels at zoom 100. Screens
// narrower than 800 pixels also get a compact tool bar and the window fills the screen's
// width and its height less 24.
struct TPreviewSizing {
    int width = 820;
    int zoom = 100;
    bool compact = false;
    // Only for compact layouts:
    int zoomBarWidth = 0;     // 79 beside the saved-list button, else 120
    int zoomPanelWidth = 0;   // 80 beside the saved-list button, else 84
    int pageLabelWidth = 0;
    int exitButtonWidth = 0;
    int minimumWidth = 0;
    QSize windowSize;         // the whole width, the height less 24

    static TPreviewSizing ForScreen(const QSize &screen, bool savedListButton);
};
