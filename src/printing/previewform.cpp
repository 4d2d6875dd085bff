/*
 * Builds the preview dialog and ties its buttons and keys to the document. ShowPage hands a page's
 * script lines to m_renderer, and the page widget in the scroll area draws from that same
 * renderer, sized by the zoom in m_view. PrepareDocument must run first: until it has bound a
 * document, paging, search, printing and saving return at once. Search marks live in the document
 * itself, so each action that prints, writes or saves it first calls RemoveMarks and then ShowPage
 * to redraw the page without them. However the dialog is closed, done() clears the marks and may
 * store the last list.
 */
#include "printing/previewform.h"
#include "platform/folderhandle.h"

#include "printing/documentprinter.h"
#include "printing/findform.h"
#include "printing/printsetupform.h"
#include "printing/reportparamsmenu.h"
#include "data/writeoperation.h"
#include "platform/interaction.h"
#include "shell/messages.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>

// The page on screen: the rendered page stretched into the zoomed page rectangle.
class TPreviewPage : public QWidget {
public:
    // The renderer and the view are kept as references to the form's own members, so a newly
    // rendered page or a changed zoom is picked up here at the next relayout or paint.
    TPreviewPage(const TPagePreview &renderer, const TPreviewView &view, QScrollArea *scroll)
        : m_renderer(renderer), m_view(view), m_scroll(scroll)
    {
        // The page and its margin cover the widget: nothing under it is painted first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // Set by PrepareDocument before the first relayout, since the size and place of the page
    // rectangle both depend on it.
    TPageLayouts layout = plA4;

    // Sizes the widget for the zoom: the page plus 8, at least the viewport.
    void relayout()
    {
        const QSize client = m_scroll->viewport()->size();
        // Only the width and height of this rectangle are used, so an empty client size will do;
        // the page's place is worked out in pageRect() from the widget's real size.
        const QRect page = m_view.PageRect(layout, QSize(0, 0));
        resize(qMax(page.width() + 8, client.width()), qMax(page.height() + 8, client.height()));
        // A resize to the same size causes no repaint, so a new page of equal size would stay
        // unseen without this.
        update();
    }

    // The page's place inside the widget. A side that PageRect puts at 0 is moved to 4, which
    // together with the 8 added in relayout() leaves a margin on both sides: a page 500 wide in a
    // widget 508 wide covers 4 to 503, with 4 pixels free on the right.
    QRect pageRect() const
    {
        QRect r = m_view.PageRect(layout, size());
        if (r.x() == 0)
            r.moveLeft(4);
        if (r.y() == 0)
            r.moveTop(4);
        return r;
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        const QRect page = pageRect();
        // Each pixel is filled once: the margin round the page, then the page.
        const QColor margin = palette().color(QPalette::Dark);
        // The opaque attribute obliges this event to fill its whole rectangle. Subtracting the
        // page leaves the strips round it, or none when only the inside of the page is repainted.
        for (const QRect &r : QRegion(event->rect()).subtracted(page))
            p.fillRect(r, margin);
        p.fillRect(page & event->rect(), Qt::white);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // Only what the scroll box shows: the rest of the page is drawn when scrolled to.
        m_renderer.StretchDraw(p, page, event->rect());
        // The frame is drawn last, so page content cannot cover it, and without antialiasing, so
        // it stays one sharp pixel wide.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        // drawRect with a one-pixel pen covers one pixel more than the given width and height, so
        // a page 500 wide is drawn as 499 to keep the frame inside it.
        p.drawRect(page.adjusted(0, 0, -1, -1));
    }

private:
    const TPagePreview &m_renderer;
    const TPreviewView &m_view;
    QScrollArea *m_scroll;
};

namespace {

// Tool buttons take no keyboard focus; otherwise a clicked button would keep it and receive keys
// such as Space and the arrows before the form's keyPressEvent.
QPushButton *toolButton(const QString &text, const QString &hint, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setFocusPolicy(Qt::NoFocus);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

} // namespace

TPreviewForm::TPreviewForm(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Nyomtatási előnézet"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    auto *bar = new QHBoxLayout;
    outer->addLayout(bar);

    m_printButton = toolButton(QStringLiteral("Nyomtatás [F2]"), QString(), this);
    auto *pdfButton = toolButton(QStringLiteral("PDF [F11]"), QStringLiteral("Mentés PDF fájlba"), this);
    m_listsButton = toolButton(QStringLiteral("Listák [F9]"), QString(), this);
    auto *findButton = toolButton(QStringLiteral("Keresés [F7]"), QString(), this);
    m_zoomSlider = new QSlider(Qt::Horizontal, this);
    m_zoomSlider->setRange(TPreviewView::MinZoom, TPreviewView::MaxZoom);
    m_zoomSlider->setTickInterval(4);
    m_zoomSlider->setTickPosition(QSlider::TicksBelow);
    // Set before valueChanged is connected below: SetZoom uses m_zoomLabel and m_page, which do
    // not exist yet here.
    m_zoomSlider->setValue(100);
    m_zoomSlider->setFocusPolicy(Qt::NoFocus);
    m_zoomSlider->setMinimumWidth(120);
    m_zoomLabel = new QLabel(QStringLiteral(" Nagyítás: 100%"), this);
    auto *first = toolButton(QStringLiteral("|<"), QStringLiteral("Ugrás az első lapra (Home)"), this);
    auto *prior = toolButton(QStringLiteral("<"), QStringLiteral("Lapozás hátra (Balra nyíl)"), this);
    auto *next = toolButton(QStringLiteral(">"), QStringLiteral("Lapozás előre (Jobbra nyíl)"), this);
    auto *last = toolButton(QStringLiteral(">|"), QStringLiteral("Ugrás az utolsó lapra (End)"), this);
    m_pageLabel = new QLabel(this);
    m_pageLabel->setMinimumWidth(64);
    m_pageLabel->setAlignment(Qt::AlignCenter);
    for (QPushButton *b : {first, prior, next, last})
        b->setFixedWidth(36);
    m_exitButton = toolButton(QStringLiteral("Kilépés [ESC]"), QString(), this);
    for (QWidget *w : std::initializer_list<QWidget *>{m_printButton, pdfButton, m_listsButton, findButton,
                                                       m_zoomSlider, m_zoomLabel, first, prior, m_pageLabel,
                                                       next, last})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(m_exitButton);

    m_scroll = new QScrollArea(this);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // The page widget sizes itself in relayout(); a resizable scroll area would force its own size
    // on it.
    m_scroll->setWidgetResizable(false);
    m_page = new TPreviewPage(m_renderer, m_view, m_scroll);
    m_scroll->setWidget(m_page);
    outer->addWidget(m_scroll, 1);
    resize(820, 700);

    connect(m_printButton, &QPushButton::clicked, this, [this] { PrintAction(); });
    connect(pdfButton, &QPushButton::clicked, this, [this] { SaveAsPdfAction(); });
    connect(m_listsButton, &QPushButton::clicked, this, [this] { SavedListsAction(); });
    connect(findButton, &QPushButton::clicked, this, [this] { FindAction(false); });
    connect(first, &QPushButton::clicked, this, [this] { GotoPage(1); });
    // No check for the first or last page is needed here: on page 1 this asks for page 0, which
    // GotoPage drops unless OnPageChange redirects it.
    connect(prior, &QPushButton::clicked, this, [this] { GotoPage(m_currentPage - 1); });
    connect(next, &QPushButton::clicked, this, [this] { GotoPage(m_currentPage + 1); });
    connect(last, &QPushButton::clicked, this, [this] { GotoPage(m_document ? m_document->PageCount() : 0); });
    connect(m_exitButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_zoomSlider, &QSlider::valueChanged, this, [this](int v) { SetZoom(v); });
}

TPreviewForm::~TPreviewForm() = default;

// The order of the steps matters: the saved lists decide whether the lists button is shown,
// ApplySizing reads that button's state, and the layout must be set before ApplySizing, whose
// SetZoom lays out the page. A null document gives false, and the saved lists are left as they
// were.
bool TPreviewForm::PrepareDocument(TDocumentPages *Pages, const QString &SavedListIni)
{
    m_document = Pages;
    if (!m_document)
        return false;
    m_savedLists.reset();
    if (!SavedListIni.isEmpty()) {
        // The saved lists' folder of a company open read-only is not made (its lists are still read).
        if (!RefusedInCompanyFolder(SavedListIni, TDataChange::RememberedFile))
            mv::makeFolderPath(QFileInfo(SavedListIni).absolutePath(), nullptr);
        m_savedLists = std::make_unique<TSavedLists>(SavedListIni);
        m_savedLists->SetDocument(m_document);
    }
    m_renderer.SetPageLayout(m_document->PageLayout);
    m_page->layout = m_document->PageLayout;
    m_currentPage = 0;
    // Reads OnSavedLists and PrintEnabled, so a caller has to set them before PrepareDocument for
    // the buttons to follow them.
    updateControls();
    ApplySizing(screen() ? screen()->size() : QSize(1024, 768));
    ShowPage(1);
    m_scroll->horizontalScrollBar()->setValue(0);
    m_scroll->verticalScrollBar()->setValue(0);
    return true;
}

void TPreviewForm::ApplySizing(const QSize &Screen)
{
    // isHidden() tells whether the button was hidden explicitly; isVisible() would be false for
    // every button while the dialog itself is not yet shown.
    const TPreviewSizing s = TPreviewSizing::ForScreen(Screen, !m_listsButton->isHidden());
    if (s.compact) {
        m_zoomSlider->setMinimumWidth(0);
        m_zoomSlider->setFixedWidth(s.zoomBarWidth);
        m_zoomLabel->setFixedWidth(s.zoomPanelWidth);
        m_pageLabel->setMinimumWidth(0);
        m_pageLabel->setFixedWidth(s.pageLabelWidth);
        // The fixed width just set may be too narrow for a long document's page numbers, so the
        // box is widened again where needed.
        if (m_document) fitPageLabel(m_document->PageCount());
        m_exitButton->setFixedWidth(s.exitButtonWidth);
        setMinimumWidth(s.minimumWidth);
        resize(s.windowSize);
    } else {
        resize(s.width, height());
    }
    // Comes last in both cases, as it also lays out the page again.
    SetZoom(s.zoom);
}

void TPreviewForm::updateControls()
{
    m_listsButton->setVisible(m_savedLists != nullptr || OnSavedLists != nullptr);
    m_printButton->setEnabled(PrintEnabled && m_document && m_document->PageCount() > 0);
}

// The page box holds the widest "page / count" of the document whole, also beside a crowded
// tool bar or in the compact one (four-digit page numbers are wider than its usual width).
void TPreviewForm::fitPageLabel(int count)
{
    // One arg() call fills both %1 places: 1200 pages give "1200 / 1200".
    const QString widest = QStringLiteral("%1 / %1").arg(count);
    const int needed = m_pageLabel->fontMetrics().horizontalAdvance(widest) + 2 * m_pageLabel->margin() + 8;
    // The widths are only ever raised, so a box already wide enough stays as it is.
    if (m_pageLabel->maximumWidth() < needed) m_pageLabel->setMaximumWidth(needed);
    if (m_pageLabel->minimumWidth() < needed) m_pageLabel->setMinimumWidth(needed);
}

QString TPreviewForm::PageLabel() const
{
    return m_pageLabel->text();
}

// Renders the page even when it is already the current one and does not call OnPageChange; the
// other methods rely on this to redraw after the marks have changed. The number is clamped: of 5
// pages, 9 shows page 5. An empty document gives page 0, an empty script and the label "0 / 0".
void TPreviewForm::ShowPage(int Page)
{
    if (!m_document)
        return;
    const int count = m_document->PageCount();
    m_currentPage = count == 0 ? 0 : qBound(1, Page, count);
    m_renderer.RenderScript(m_currentPage > 0 ? m_document->Pages(m_currentPage) : QStringList());
    m_pageLabel->setText(QStringLiteral("%1 / %2").arg(m_currentPage).arg(count));
    fitPageLabel(count);
    m_page->relayout();
}

// Unlike ShowPage, a target out of range is ignored, not clamped, and the current page is not
// drawn again.
void TPreviewForm::GotoPage(int Page)
{
    if (!m_document)
        return;
    int target = Page;
    // Called before the range check, so the handler also hears of requests such as page 0 from
    // page 1, and may put another target in their place.
    if (OnPageChange)
        OnPageChange(m_currentPage, target);
    if (target < 1 || target > m_document->PageCount() || target == m_currentPage)
        return;
    ShowPage(target);
    // Only the vertical position goes back to the top; the horizontal one is kept from page to
    // page.
    m_scroll->verticalScrollBar()->setValue(0);
}

void TPreviewForm::SetZoom(int Zoom)
{
    m_view.setZoom(Zoom);
    // setValue emits valueChanged, which enters SetZoom again; there the slider already has the
    // value, so the test ends the loop. The slider and the label show the zoom held by m_view, not
    // the argument.
    if (m_zoomSlider->value() != m_view.zoom)
        m_zoomSlider->setValue(m_view.zoom);
    m_zoomLabel->setText(QStringLiteral(" Nagyítás: %1%").arg(m_view.zoom));
    m_page->relayout();
}

bool TPreviewForm::FindText(const TFindOptions &Options, bool Continued)
{
    if (!m_document)
        return false;
    // Kept even when nothing is found, so that F3 repeats this search.
    m_findOptions = Options;
    if (!m_search.Find(*m_document, Options, Continued, m_currentPage)) {
        ShowPage(m_currentPage);
        ShowInfo(QStringLiteral("Nincs több találat."), QStringLiteral("Információ"));
        return false;
    }
    m_currentPage = 0;  // the marked page is shown again even when it is the current one
    ShowPage(m_search.HitPage());
    scrollToHit();
    return true;
}

// Valid only after a successful Find, and called after ShowPage, so that the scroll bar's maximum
// belongs to the page with the hit.
void TPreviewForm::scrollToHit()
{
    const QString line = m_document->Pages(m_search.HitPage()).value(m_search.HitLine());
    QScrollBar *bar = m_scroll->verticalScrollBar();
    bar->setValue(TPreviewView::ScrollPositionFor(TPreviewSearch::LineY(line),
                                                  PageLayoutSize(m_document->PageLayout).height, bar->maximum()));
}

// With `next` and a remembered text the search goes on without asking; otherwise the dialog opens
// on a copy of the last options, so cancelling changes nothing.
void TPreviewForm::FindAction(bool next)
{
    if (!m_document)
        return;
    if (next && !m_findOptions.text.trimmed().isEmpty()) {
        FindText(m_findOptions, true);
        return;
    }
    TFindOptions options = m_findOptions;
    if (!ExecuteFindDialog(options, this))
        return;
    // The same text again goes on from the previous hit.
    const bool continued = options.text == m_findOptions.text && m_search.HasHit();
    FindText(options, continued);
}

bool TPreviewForm::SavePdf(const QString &FileName)
{
    if (!m_document)
        return false;
    // The marks are part of the pages being written, so they would end up in the PDF.
    m_search.RemoveMarks(*m_document);
    QString error;
    const TPrintOutcome outcome = WriteDocumentPdf(*m_document, FileName, &error);
    ShowPage(m_currentPage);
    if (outcome == TPrintOutcome::Failed)
        ShowError(QStringLiteral("A PDF fájl nem írható: %1").arg(error), QStringLiteral("Hiba"));
    // Only Failed brings a message; any other outcome that is not Printed returns false silently.
    return outcome == TPrintOutcome::Printed;
}

void TPreviewForm::SaveAsPdfAction()
{
    if (!m_document)
        return;
    mv::FileRequest request;
    request.kind = mv::FileRequest::Save;
    request.caption = QStringLiteral("Mentés PDF fájlba");
    request.fileName = (m_document->DocumentName.isEmpty() ? QStringLiteral("lista") : m_document->DocumentName)
        + QStringLiteral(".pdf");
    request.filter = QStringLiteral("PDF fájlok (*.pdf)");
    const QString path = mv::interaction().chooseFile(request);
    // An empty path means no file was chosen. The result is not needed here, as SavePdf reports a
    // failure itself.
    if (!path.isEmpty())
        SavePdf(path);
}

void TPreviewForm::PrintAction()
{
    // F2 arrives here even when the button is disabled, so PrintEnabled is checked again.
    if (!m_document || !PrintEnabled)
        return;
    m_search.RemoveMarks(*m_document);
    ShowPage(m_currentPage);
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    // A missing printer stops only the built-in printing; with OnPrint set the setup dialog still
    // opens, with an empty printer list.
    if (printers.isEmpty() && !OnPrint) {
        ShowWarning(QStringLiteral("Nincs telepített nyomtató."), QStringLiteral("Figyelmeztetés"));
        return;
    }
    TPrintSetupValues values = PrintSetupOfDocument(*m_document);
    if (!ExecutePrintSetup(values, printers, QPrinterInfo::defaultPrinterName(), this))
        return;
    // The settings go into the document before printing, which is where OnPrint, having no
    // arguments, can find them. A cancelled dialog returns above and leaves the document's
    // settings alone.
    ApplyPrintSetup(values, m_currentPage, *m_document);
    if (OnPrint)
        OnPrint();
    else
        PrintDocument(*m_document);
    accept();
}

void TPreviewForm::SavedListsAction()
{
    if (!m_document || (!m_savedLists && !OnSavedLists))
        return;
    m_search.RemoveMarks(*m_document);
    ShowPage(m_currentPage);
    if (OnSavedLists) {
        OnSavedLists(this, m_listsButton);
        return;
    }
    // The lists as the index holds them now: what the user picks from is what is asked on.
    m_savedLists->Menu().Reload();
    QMenu menu(this);
    for (const TParametersGroupMenu::MenuEntry &entry : m_savedLists->Menu().MenuEntries()) {
        if (entry.IsSeparator) {
            menu.addSeparator();
            continue;
        }
        QAction *action = menu.addAction(entry.Caption);
        // The tag travels with the action, since SavedListItem tells a new list from an existing
        // one by its sign.
        action->setData(entry.Tag);
    }
    QAction *chosen = menu.exec(m_listsButton->mapToGlobal(QPoint(0, m_listsButton->height())));
    if (chosen)
        SavedListItem(chosen->data().toInt(), chosen->text());
}

void TPreviewForm::SavedListItem(int Tag, const QString &Caption)
{
    if (!m_savedLists)
        return;
    TParametersGroupMenu &menu = m_savedLists->Menu();
    // Saving, changing or deleting a list of a company open read-only is refused before its name is asked.
    if (RefuseReadOnlyCompany())
        return;
    // A negative tag saves a new list. A blank name counts as cancelling, and an empty result from
    // SaveAs means the save was refused.
    if (Tag < 0) {
        TParametersSaveDialog dialog(menu.GroupWord, menu.NoDefault, this);
        if (dialog.exec() != QDialog::Accepted || dialog.Name().trimmed().isEmpty())
            return;
        if (m_savedLists->SaveAs(dialog.Name()).isEmpty())
            reportSavedListRefusal();
        return;
    }
    // "&" in a menu text marks a shortcut letter and is taken out to get the name: "&Napi" becomes
    // "Napi".
    const QString name = QString(Caption).remove(QLatin1Char('&')).trimmed();
    // The list as the menu showed it: the change or deletion the dialog asks about is made only
    // while it still stands so.
    const TParameterGroupState seen = menu.SeenState(name);
    TParametersGroupDialog dialog(menu.GroupWord, false, menu.NoDefault, menu.ModifyOnly, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Any accepted action other than deletion overwrites the list with the current document's
    // state through Modify.
    const bool done = dialog.Action() == TParametersGroupMenu::ActionDelete ? m_savedLists->Delete(name, seen)
                                                                             : m_savedLists->Modify(name, seen);
    if (!done)
        reportSavedListRefusal();
}

// Needs m_savedLists. A list changed meanwhile takes precedence over the error text; when both are
// empty nothing is shown.
void TPreviewForm::reportSavedListRefusal()
{
    if (!m_savedLists->ChangedMeanwhile().isEmpty())
        ShowMessageNo(9005, m_savedLists->ChangedMeanwhile());
    else if (!m_savedLists->LastError().isEmpty())
        ShowError(m_savedLists->LastError(), QStringLiteral("Hiba"));
}

// The buttons, the slider and the scroll area refuse focus, so the keys arrive here. Scroll bars
// clamp their values, so the steps need no range check. Handled keys return without reaching
// QDialog; the others go on to it, among them Esc, which closes the window through reject().
void TPreviewForm::keyPressEvent(QKeyEvent *event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    QScrollBar *v = m_scroll->verticalScrollBar();
    QScrollBar *h = m_scroll->horizontalScrollBar();
    switch (event->key()) {
    case Qt::Key_Home: GotoPage(1); return;
    case Qt::Key_PageUp: GotoPage(m_currentPage - 1); return;
    case Qt::Key_PageDown: GotoPage(m_currentPage + 1); return;
    case Qt::Key_End: GotoPage(m_document ? m_document->PageCount() : 0); return;
    case Qt::Key_Up: v->setValue(v->value() - 66); return;
    case Qt::Key_Down: v->setValue(v->value() + 66); return;
    case Qt::Key_Right:
        if (ctrl) SetZoom(m_view.zoom + 1); else h->setValue(h->value() + 56);
        return;
    case Qt::Key_Left:
        if (ctrl) SetZoom(m_view.zoom - 1); else h->setValue(h->value() - 56);
        return;
    case Qt::Key_Plus: SetZoom(m_view.zoom + 1); return;
    case Qt::Key_Minus: SetZoom(m_view.zoom - 1); return;
    case Qt::Key_F2: PrintAction(); return;
    case Qt::Key_F9: SavedListsAction(); return;
    case Qt::Key_F7:
    case Qt::Key_F12: FindAction(false); return;
    case Qt::Key_F3: FindAction(true); return;
    case Qt::Key_F11: SaveAsPdfAction(); return;
    default: break;
    }
    QDialog::keyPressEvent(event);
}

// The page widget is at least as large as the viewport, so each change of the window's size has to
// be followed: a page 500 wide in a viewport grown to 900 needs a widget 900 wide.
void TPreviewForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    m_page->relayout();
}

void TPreviewForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // PrepareDocument lays the page out before the window is shown, when the viewport may not have
    // its final size yet.
    m_page->relayout();
}

// accept() and reject() both end here. The marks are removed before SaveLast, so the stored list
// does not contain them. A failed save is reported, but the window closes all the same.
void TPreviewForm::done(int result)
{
    if (m_document)
        m_search.RemoveMarks(*m_document);
    if (KeepLastList && m_savedLists && m_document && !m_savedLists->SaveLast())
        ShowError(m_savedLists->LastError(), QStringLiteral("Hiba"));
    QDialog::done(result);
}
