#pragma once
// A rich-text document laid out on the pages of a page document, so notes and letters are
// previewed, printed and saved as PDF like every other print of the program: each line's text
// runs become TEXT commands at their laid-out places, with their fonts. No widgets.
#include "printing/pagedocument.h"

#include <functional>

class QTextDocument;

// Page margins of a rich-text print in 0.1 mm.
struct TRichTextMargins {
    int left = 150;
    int top = 200;
    int right = 150;
    int bottom = 200;
};

// Appends the pages of `doc` (laid out on a copy; `doc` itself is not changed) on pages of
// `layout` inside `margins`. The document's page settings are set for drawing at the page
// corner (no further margins). The number of pages added (at least one, blank for an empty
// document). `stop` is asked at every paragraph (a long note takes seconds); when it answers
// true nothing is added and the result is -1.
int AppendRichTextPages(TDocumentPages &pages, const QTextDocument &doc, const TRichTextMargins &margins = {},
                        TPageLayouts layout = plA4, const std::function<bool()> &stop = {});
