#pragma once
// A rich-text document laid out on the pages of a page document, so notes and letters are
// previewed, printed and saved as PDF like every other print of the program: each line's text
// runs become TEXT commands at their laid-out places, with their fonts; the borders and
// backgrounds of its tables as LINE commands, cut at each page foot (a row broken over two
// pages has its borders on both); its pictures as IMAGE commands at their place and size,
// shrunk to fit a page. Only picture data the document holds in itself is printed: a picture
// that names a file or an address keeps an empty place and nothing is read. No widgets.
#include "printing/pagedocument.h"

#include <functional>

class QImage;
class QSize;
class QSizeF;
class QString;
class QTextDocument;
class QTextImageFormat;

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


// The picture `doc` holds for an image name: the data of a "data:" address, or a picture the
// document was given under a name of its own (a scheme other than "file" or a network one). A
// relative name, a file address or an address that would have to be fetched is never read: a
// null image. The data is bounded as the IMAGE command's is.
QImage DocumentPicture(const QTextDocument &doc, const QString &name);
// The size a picture is shown at, in pixels of 1/96 inch: the format's width and height; one
// of them given, the other keeps the picture's proportions; neither, the picture's own.
QSizeF DocumentPictureSize(const QTextImageFormat &format, const QSize &picture);
