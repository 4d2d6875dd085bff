#include "app/helpwindow.h"

#include "shell/appcontext.h"
#include "shell/ui/formhelpers.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {
constexpr int FileRole = Qt::UserRole + 1;

// The guide's pages and pictures are read through the guide's own reader, never by the
// browser's plain file read: a pipe or a device planted in the folder would hold F1 for ever
// or read until memory runs out. A page that cannot be read shows why.
class GuideBrowser : public QTextBrowser {
public:
    GuideBrowser(const QString &folder, QWidget *parent) : QTextBrowser(parent), m_folder(folder) {}

    QVariant loadResource(int type, const QUrl &name) override
    {
        const QUrl url = source().isValid() && name.isRelative() ? source().resolved(name) : name;
        if (!url.scheme().isEmpty() && !url.isLocalFile()) return {};
        const QString file = url.isLocalFile() ? url.toLocalFile() : url.path();
        QByteArray bytes;
        QString error;
        if (help::ReadGuideFile(m_folder, file, &bytes, &error)) return bytes;
        if (type != QTextDocument::HtmlResource) return {};
        return QStringLiteral("<p>%1</p>").arg(error.toHtmlEscaped());
    }

private:
    QString m_folder;
};
} // namespace

THelpWindow::THelpWindow(const QString &folder, const QString &page, QWidget *parent) : QDialog(parent), m_folder(folder)
{
    setObjectName(QStringLiteral("THelpWindow"));
    setWindowTitle(QStringLiteral("  [  Mirovan súgó  ]  "));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    auto *left = new QWidget(this);
    auto *lv = new QVBoxLayout(left);
    lv->setContentsMargins(0, 0, 0, 0);
    auto *searchLabel = new QLabel(QStringLiteral("Keresés :"), left);
    SearchView = new QLineEdit(left);
    SearchView->setObjectName(QStringLiteral("SearchView"));
    SearchView->setPlaceholderText(QStringLiteral("keresett szavak, Enter"));
    searchLabel->setBuddy(SearchView);
    PageList = new QListWidget(left);
    PageList->setObjectName(QStringLiteral("PageList"));
    lv->addWidget(searchLabel);
    lv->addWidget(SearchView);
    lv->addWidget(PageList, 1);

    Browser = new GuideBrowser(folder, this);
    Browser->setObjectName(QStringLiteral("Browser"));
    Browser->setOpenExternalLinks(false);
    Browser->setOpenLinks(true);

    auto *split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(Browser);
    split->setStretchFactor(1, 1);
    split->setSizes({220, 620});

    BTN_Back = new QPushButton(QStringLiteral("Vissza  [Alt+Bal]"), this);
    BTN_Back->setObjectName(QStringLiteral("BTN_Back"));
    BTN_Contents = new QPushButton(QStringLiteral("Tartalom  [Alt+Home]"), this);
    BTN_Contents->setObjectName(QStringLiteral("BTN_Contents"));
    BTN_Exit = new QPushButton(QStringLiteral("Kilépés  [Esc]"), this);
    BTN_Exit->setObjectName(QStringLiteral("BTN_Exit"));
    for (QPushButton *b : {BTN_Back, BTN_Contents, BTN_Exit}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
    }
    BTN_Back->setEnabled(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BTN_Back);
    buttons->addWidget(BTN_Contents);
    buttons->addStretch(1);
    buttons->addWidget(BTN_Exit);

    auto *main = new QVBoxLayout(this);
    main->addWidget(split, 1);
    main->addLayout(buttons);

    BindFormKey(this, QKeySequence(Qt::ALT | Qt::Key_Left), BTN_Back, [this] { Browser->backward(); });
    BindFormKey(this, QKeySequence(Qt::ALT | Qt::Key_Home), BTN_Contents, [this] {
        SearchView->clear();
        search(QString());
        showPage(help::ContentsPage);
    });
    BindFormKey(this, QKeySequence(Qt::Key_Escape), BTN_Exit, [this] { reject(); });
    connect(Browser, &QTextBrowser::backwardAvailable, BTN_Back, &QPushButton::setEnabled);
    // The contents list marks the page shown, however it was reached.
    connect(Browser, &QTextBrowser::sourceChanged, this, [this] { markCurrentPage(); });
    connect(SearchView, &QLineEdit::returnPressed, this, [this] {
        search(SearchView->text());
        if (PageList->count() > 0) {
            PageList->setCurrentRow(0);
            PageList->setFocus(Qt::OtherFocusReason);
        }
    });
    connect(PageList, &QListWidget::itemActivated, this, [this] { openListed(); });
    PageList->installEventFilter(this);

    search(QString());
    showPage(page);
    resize(900, 640);
}

void THelpWindow::fillList(const QList<help::Page> &pages)
{
    PageList->clear();
    for (const help::Page &p : pages) {
        auto *item = new QListWidgetItem(p.title.isEmpty() ? p.file : p.title, PageList);
        item->setData(FileRole, p.file);
    }
}

void THelpWindow::search(const QString &query)
{
    if (query.trimmed().isEmpty()) {
        fillList(help::GuideContents(m_folder));
        return;
    }
    const QList<help::Page> found = help::SearchGuide(m_folder, query);
    fillList(found);
    if (found.isEmpty()) {
        auto *none = new QListWidgetItem(QStringLiteral("(nincs találat)"), PageList);
        none->setFlags(Qt::NoItemFlags);
    }
}

void THelpWindow::openListed()
{
    const QListWidgetItem *item = PageList->currentItem();
    if (!item || item->data(FileRole).toString().isEmpty()) return;
    showPage(item->data(FileRole).toString());
    Browser->setFocus(Qt::OtherFocusReason);
    // A page found by searching shows its first match.
    if (!SearchView->text().trimmed().isEmpty())
        Browser->find(SearchView->text().simplified().section(u' ', 0, 0));
}

void THelpWindow::showPage(const QString &page)
{
    Browser->setSource(QUrl(page));
}

void THelpWindow::markCurrentPage()
{
    const QString file = currentPage();
    for (int i = 0; i < PageList->count(); ++i)
        if (PageList->item(i)->data(FileRole).toString() == file) PageList->setCurrentRow(i);
}

QString THelpWindow::currentPage() const
{
    return Browser->source().path().section(u'/', -1);
}

bool THelpWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the list opens the page (the list's own activation needs a platform that
    // activates on Enter).
    if (watched == PageList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            openListed();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ShowHelp(const QString &page, QWidget *parent)
{
    THelpWindow window(help::GuideFolder(DataRootPath()), page, parent);
    window.exec();
}

namespace {

class HelpKey : public QObject {
public:
    explicit HelpKey(QObject *owner) : QObject(owner) { qApp->installEventFilter(this); }
    ~HelpKey() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type t = event->type();
        if ((t != QEvent::KeyPress && t != QEvent::ShortcutOverride) || !watched->isWidgetType()) return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier) return false;
        QWidget *front = QApplication::activeModalWidget();
        if (!front) front = QApplication::activeWindow();
        if (!front) front = static_cast<QWidget *>(watched)->window();
        // F1 in the guide itself opens no second one.
        if (qobject_cast<THelpWindow *>(front)) return false;
        event->accept();
        if (t == QEvent::ShortcutOverride || m_open) return true;
        m_open = true;
        ShowHelp(help::PageOfForm(help::FormClassChain(*front)), front);
        m_open = false;
        return true;
    }

private:
    bool m_open = false;
};

} // namespace

QObject *InstallHelpKey(QObject *owner) { return new HelpKey(owner); }
