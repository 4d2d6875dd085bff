/*
 * Brings a document's pages to a printer or a file. PrintDocument chooses the way: matrix
 * documents become raw bytes for a file or for lp, while the others are painted by
 * PaintDocumentPages, either into a PDF or on a QPrinter. Both ways show the progress window from
 * ProgressFromPages pages on and report Esc as Cancelled, and the caller then drops what was
 * begun. PrintDocument shows its errors to the user itself, whereas WriteDocumentPdf and
 * SendRawPrintJob hand theirs back.
 */
#include "printing/documentprinter.h"

#include "platform/savefile.h"
#include "printing/matrixprinter.h"
#include "printing/pagerenderer.h"
#include "shell/messages.h"
#include "shell/progress.h"
#include "platform/userfile.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>

namespace {

// From this many pages on a run shows the progress window.
constexpr int ProgressFromPages = 20;
// Esc is looked for after every this many pages.
constexpr int CancelPollPages = 8;

const QString PrintCaption = QStringLiteral("Nyomtatás");

QString printerNotReady(int code)
{
    return QStringLiteral("A nyomtató nem üzemkész (hibakód: %1)!").arg(code);
}

QString printFailed(int code)
{
    return QStringLiteral("A nyomtatás során hiba történt (hibakód: %1)!").arg(code);
}

bool printerInstalled(const QString &name)
{
    return QPrinterInfo::availablePrinterNames().contains(name);
}

bool writeFileAtomically(const QString &fileName, const QByteArray &bytes, QString *error)
{
    mv::SaveFile file(fileName);
    // The chain stops at the first step that fails, so commit is reached only when every byte was
    // taken, and a short write counts as a failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

TPrintOutcome printMatrix(TDocumentPages &document)
{
    const QString printer = document.PrinterName.trimmed();
    // Only a printer named by the document is checked, and only when the job goes to one. An empty
    // name passes, as lp then uses its default destination.
    if (document.OutputFile.isEmpty() && !printer.isEmpty() && !printerInstalled(printer)) {
        ShowError(printerNotReady(1801), PrintCaption);  // the system's "unknown printer" code
        return TPrintOutcome::Failed;
    }
    // A long job shows the progress window like every long run; Esc there stops it before
    // anything is sent.
    bool shown = false, stopped = false;
    // The window opens at the first call for a job of at least 20 pages. With 45 pages the bar
    // moves and Esc is looked for at 8, 16, 24, 32 and 40; in between, the last answer is returned
    // again.
    const QByteArray job = MatrixJobBytes(document, [&](int done, int total) {
        if (total < ProgressFromPages)
            return false;
        if (!shown) {
            shown = true;
            // Cleared before the window opens, or an Esc left from an earlier run would stop this
            // one at its first check.
            ProgressCancelFlag() = false;
            ShowProgress(QStringLiteral("Lapok előkészítése..."), PrintCaption, {.showBar = true, .recreate = true});
            ProgressForm()->ProgressBar.setMaximum(total);
        }
        if (done % CancelPollPages == 0) {
            ProgressForm()->ProgressBar.setPosition(done);
            stopped = ProgressCancelled();
        }
        return stopped;
    });
    if (shown)
        CloseProgress();
    // Looked at before the empty job, so that a run the user stopped is not reported as having
    // nothing to print.
    if (stopped)
        return TPrintOutcome::Cancelled;
    if (job.isEmpty())
        return TPrintOutcome::NothingToPrint;
    QByteArray all;
    // The copies are whole jobs one after another: two copies of pages 1 and 2 come out as 1, 2,
    // 1, 2. lp is given no copy count, and an output file holds all the copies too.
    for (int copy = 0; copy < document.EffectiveCopies(); ++copy)
        all += job;
    if (!document.OutputFile.isEmpty()) {
        QString error;
        if (!writeFileAtomically(document.OutputFile, all, &error)) {
            ShowError(printFailed(-1) + QLatin1Char('\n') + error, PrintCaption);
            return TPrintOutcome::Failed;
        }
        return TPrintOutcome::Printed;
    }
    int code = 0;
    if (!SendRawPrintJob(printer, document.DocumentName, all, &code)) {
        ShowError(printFailed(code), PrintCaption);
        return TPrintOutcome::Failed;
    }
    return TPrintOutcome::Printed;
}

} // namespace

TPrintOutcome PaintDocumentPages(const TDocumentPages &document, QPagedPaintDevice &device,
                                 QPainter &painter, bool useMargins)
{
    // Turns the flags into page numbers counted from 1: true, false, true gives pages 1 and 3.
    const QList<bool> selected = document.SelectedPages();
    QList<int> pages;
    for (int i = 0; i < selected.size(); ++i)
        if (selected.at(i))
            pages << i + 1;
    if (pages.isEmpty())
        return TPrintOutcome::NothingToPrint;

    TPagePreview renderer;
    renderer.SetPageLayout(document.PageLayout);
    const TPageSize size = renderer.PageSize();
    const qreal deviceWidth = device.width();
    const qreal deviceHeight = device.height();
    // Device dots for one unit of the page layout, across and down. On a device 4200 dots wide, a
    // page 2100 units wide gives sx = 2, and a left margin of 100 units becomes 200 dots.
    const qreal sx = deviceWidth / size.width;
    const qreal sy = deviceHeight / size.height;
    const TPageMargins &m = document.Margins;

    const bool showProgress = pages.size() >= ProgressFromPages;
    if (showProgress) {
        ProgressCancelFlag() = false;
        ShowProgress(QStringLiteral("Lapok előkészítése..."), PrintCaption, {.showBar = true, .recreate = true});
        ProgressForm()->ProgressBar.setMaximum(int(pages.size()));
    }
    TPrintOutcome outcome = TPrintOutcome::Printed;
    for (qsizetype n = 0; n < pages.size(); ++n) {
        if (showProgress && n % CancelPollPages == 0) {
            ProgressForm()->ProgressBar.setPosition(int(n));
            if (ProgressCancelled()) {
                outcome = TPrintOutcome::Cancelled;
                break;
            }
        }
        // The painter's begin has already opened the first page, so a new one is asked for only
        // from the second on.
        if (n > 0)
            device.newPage();
        renderer.RenderScript(document.Pages(pages.at(n)));
        if (!useMargins) {
            renderer.StretchDraw(painter, QRectF(0, 0, deviceWidth, deviceHeight));
        } else if (document.FitToMargins) {
            const QRectF area(QPointF(qRound(m.left * sx), qRound(m.top * sy)),
                              QPointF(qRound(deviceWidth - m.right * sx), qRound(deviceHeight - m.bottom * sy)));
            renderer.StretchDraw(painter, area);
        } else {
            painter.save();
            // Scaling the painter lets Draw take the margins in page units. The save and restore
            // around it keep the scale from multiplying from page to page.
            painter.scale(sx, sy);
            renderer.Draw(painter, m.left, m.top);
            painter.restore();
        }
        const bool last = n + 1 == pages.size();
        if (useMargins && (document.FormFeedPageEnd || (document.FormFeedPrintEnd && last)))
            device.newPage();
    }
    if (showProgress)
        CloseProgress();
    return outcome;
}

TPrintOutcome WriteDocumentPdf(const TDocumentPages &document, const QString &fileName, QString *error)
{
    if (document.PageCount() == 0)
        return TPrintOutcome::NothingToPrint;
    mv::SaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return TPrintOutcome::Failed;
    }
    TPrintOutcome outcome;
    {
        // The block makes the painter and the writer finish before commit, since the end of a PDF
        // is written only when painting ends.
        QPdfWriter writer(&file);
        // 254 dots per inch are 10 dots per millimetre, so a width of 210 mm is 2100 dots.
        writer.setResolution(254);
        writer.setTitle(document.DocumentName);
        writer.setCreator(QStringLiteral("Mirovan"));
        writer.setPageLayout(PrintPageLayout(document.PageLayout));
        QPainter painter;
        if (!painter.begin(&writer)) {
            if (error)
                *error = QStringLiteral("A PDF fájl nem írható.");
            file.cancelWriting();
            return TPrintOutcome::Failed;
        }
        outcome = PaintDocumentPages(document, writer, painter, false);
        painter.end();
    }
    // Also reached when the document has pages but none is selected, so no empty PDF is committed.
    if (outcome != TPrintOutcome::Printed) {
        file.cancelWriting();
        return outcome;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return TPrintOutcome::Failed;
    }
    return outcome;
}

namespace {

// The document's own printer when installed, else the default; false when there is none.
bool choosePrinter(QPrinter &printer, const TDocumentPages &document)
{
    const QString name = document.PrinterName.trimmed();
    // A QPrinter starts out with the system's default printer, so a name that isn't installed
    // quietly falls back to it; printMatrix refuses such a name instead.
    if (!name.isEmpty() && printerInstalled(name))
        printer.setPrinterName(name);
    return !printer.printerName().isEmpty();
}

} // namespace

QString NoPrinterText()
{
    return QStringLiteral("Nincs telepített nyomtató.");
}

bool PrinterAvailable(const TDocumentPages &document)
{
    // Answers yes without looking: a file needs no printer, and printMatrix checks a named one
    // itself.
    if (document.MatrixPrinting || !document.OutputFile.isEmpty())
        return true;
    QPrinter printer(QPrinter::HighResolution);
    return choosePrinter(printer, document);
}

TPrintOutcome PrintDocument(TDocumentPages &document)
{
    if (document.PageCount() == 0)
        return TPrintOutcome::NothingToPrint;
    // Comes before the output file is looked at, because a matrix document writes its raw bytes
    // there and not a PDF.
    if (document.MatrixPrinting)
        return printMatrix(document);
    if (!document.OutputFile.isEmpty()) {
        QString error;
        const TPrintOutcome outcome = WriteDocumentPdf(document, document.OutputFile, &error);
        if (outcome == TPrintOutcome::Failed)
            ShowError(printFailed(-1) + QLatin1Char('\n') + error, PrintCaption);
        return outcome;
    }

    QPrinter printer(QPrinter::HighResolution);
    if (!choosePrinter(printer, document)) {
        ShowError(NoPrinterText(), PrintCaption);
        return TPrintOutcome::Failed;
    }
    printer.setDocName(document.DocumentName);
    printer.setCopyCount(document.EffectiveCopies());
    printer.setFullPage(true);
    // Every landscape form prints in landscape.
    printer.setPageLayout(PrintPageLayout(document.PageLayout));
    QPainter painter;
    // Starts the job, so the name, copies and page layout have to be set before it.
    if (!painter.begin(&printer)) {
        ShowError(printerNotReady(0), PrintCaption);
        return TPrintOutcome::Failed;
    }
    const TPrintOutcome outcome = PaintDocumentPages(document, printer, painter, true);
    // Aborts before the painter ends, as ending it would complete the job with the pages painted
    // so far.
    if (outcome == TPrintOutcome::Cancelled)
        printer.abort();
    painter.end();
    return outcome;
}

QStringList RawPrintJobArguments(const QString &printer, const QString &title)
{
    QStringList args;
    if (!printer.trimmed().isEmpty())
        args << QStringLiteral("-d") << printer.trimmed();
    args << QStringLiteral("-o") << QStringLiteral("raw");
    if (!title.isEmpty())
        args << QStringLiteral("-t") << title;
    // No file named: lp reads the job's bytes from standard input.
    return args;
}

bool SendRawPrintJob(const QString &printer, const QString &title, const QByteArray &bytes, int *errorCode)
{
    QProcess lp;
    lp.start(QStringLiteral("lp"), RawPrintJobArguments(printer, title));
    if (!lp.waitForStarted()) {
        if (errorCode)
            *errorCode = -1;
        return false;
    }
    lp.write(bytes);
    // Tells lp that the job is complete. Without it lp would go on waiting for input until the 60
    // seconds below ran out.
    lp.closeWriteChannel();
    if (!lp.waitForFinished(60000) || lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
        if (errorCode)
            *errorCode = lp.exitStatus() == QProcess::NormalExit ? lp.exitCode() : -1;
        return false;
    }
    if (errorCode)
        *errorCode = 0;
    return true;
}
