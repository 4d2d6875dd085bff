#pragma once
// Printing a TDocumentPages: graphic pages through QPainter on a printer (CUPS) or a PDF file,
// raw matrix-printer bytes as a raw CUPS job ("lp -o raw") or into a file. Long runs show the
// progress window; Esc there stops them.
#include "printing/pagedocument.h"

#include <QByteArray>
#include <QString>

class QPagedPaintDevice;
class QPainter;

enum class TPrintOutcome { Printed, NothingToPrint, Cancelled, Failed };

// Draws the selected pages of `document` onto a paged device that `painter` is open on, one
// device page each; `fitToMargins` stretches each page into the area inside the margins,
// otherwise the page is drawn at its real size with its corner at the left and top margins
// (with `useMargins` off, at the corner of the device page). Shows the progress window for
// long documents; Esc stops between pages.
TPrintOutcome PaintDocumentPages(const TDocumentPages &document, QPagedPaintDevice &device,
                                 QPainter &painter, bool useMargins);

// Writes the selected pages as a PDF file (atomically), each page at its real size.
// `error` gets the reason of a failure.
TPrintOutcome WriteDocumentPdf(const TDocumentPages &document, const QString &fileName,
                               QString *error = nullptr);

// Prints the document as set up (printer, copies, page selection, margins, matrix printing,
// output file). Failures are shown with the plain message boxes of printing.
TPrintOutcome PrintDocument(TDocumentPages &document);

// Whether PrintDocument has a printer for the document's drawn pages: its own printer when
// installed, else the default one. A run of many jobs asks first, so that a machine without a
// printer says so once rather than at every job. (Matrix jobs and output files need none.)
bool PrinterAvailable(const TDocumentPages &document);
// What PrintDocument says when there is none.
QString NoPrinterText();

// Sends `bytes` as a raw job to CUPS printer `printer` (empty: the default printer) titled
// `title`. False with the command's exit code (or -1 when it could not run) in *errorCode.
bool SendRawPrintJob(const QString &printer, const QString &title, const QByteArray &bytes, int *errorCode);
// The argument list given to "lp" for a raw job.
QStringList RawPrintJobArguments(const QString &printer, const QString &title);
