#include "reports/columnlayout.h"

#include "reports/ledgercollection.h"
#include "reports/ledgerfilterdlg.h"
#include "reports/listfilterdialogs.h"
#include "reports/listkinds.h"
#include "reports/listlauncher.h"
#include "reports/listrun.h"
#include "printing/designerframe.h"
#include "printing/reportparamsmenu.h"
#include "shell/appcontext.h"
#include "shell/programfiles.h"
#include "shell/ui/formhelpers.h"

#include <QAction>
#include <QBoxLayout>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QTabWidget>
#include <QTreeWidget>

namespace reports {

namespace {

struct DefinitionRow {
    int fieldNo;
    const char *field;
    const char *caption;
    int width;
    int align;
};

QString quoted(const QString &value)
{
    return u'"' + QString(value).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString definitionLine(const TListaOszlop &c, bool visible)
{
    return QStringLiteral("FIELDNO=%1 FIELD=%2 CAPTION=%3 WIDTH=%4 ALIGN=%5 LINE=%6 VISIBLE=%7")
        .arg(quoted(QString::number(c.FieldNo)), quoted(c.FieldName), quoted(c.Caption), quoted(QString::number(c.Width)),
             quoted(QString::number(c.Align)), quoted(QString::number(c.Line)), quoted(visible ? QStringLiteral("1") : QStringLiteral("0")));
}

QList<DefinitionRow> definitionRows(int kind)
{
    switch (kind) {
    case KindPartners:
        return {{1, "PARTNER", "Partnerkód", 18, 0}, {2, "TELEPHELY", "Telephely", 14, 0}, {3, "NEV", "Név", 50, 0},
                {4, "ORSZAGKOD", "Országkód", 19, 0}, {5, "SZEKIRSZ", "Székh.ir.szám", 20, 0},
                {6, "SZEKVAROS", "Székh.város", 20, 0}, {7, "SZEKCIM", "Székh.cím", 34, 1},
                {8, "TELEPIRSZ", "Teleph.ir.szám", 34, 1}, {9, "TELEPVAROS", "Teleph.város", 34, 1},
                {10, "TELEPCIM", "Teleph.cím", 34, 1}, {11, "ADOSZAM", "Adószám", 34, 1},
                {12, "BANKSZLA", "Bankszámlaszám", 34, 1}, {13, "FIZETESMODSZOVEG", "Fizetési mód", 34, 1},
                {14, "FIZETESIDO", "Fizetési hat.idő", 34, 1}, {15, "DEVIZANEM", "Devizanem", 34, 1},
                {16, "JELLEGSZOVEG", "Jelleg", 34, 1}, {17, "TELEFON1", "Telefon 1.", 34, 1},
                {18, "TELEFON2", "Telefon 2.", 34, 1}, {19, "EMAIL", "E-mail", 34, 1}, {20, "WEB", "WEB", 34, 1},
                {21, "UGYVEZETO", "Ügyvezető", 34, 1}, {22, "KAPCSOLAT", "Kapcsolattartó", 34, 1},
                {24, "EUADOSZAM", "EU adószám", 34, 1}};
    case KindVoucherRegister:
        // The year's alignment is left: the value the old layout carried is no alignment.
        return {{7, "TELJESKELT", "Teljesítés", 21, 0}, {5, "SZAMLASZAM", "Eredeti biz.sz.", 27, 0},
                {8, "NEV", "Partnernév", 55, 0}, {14, "S_AFABRUTTO", "Bruttó", 27, 1}, {15, "S_AFANETTO", "Nettó", 27, 1},
                {16, "S_AFAOSSZEG", "ÁFA összeg", 27, 1}, {24, "MEGJEGYZ1", "Megjegyzés 1.", 100, 0},
                {1, "EV", "Év", 30, 0}, {2, "NAPLOJEL", "Naplójel", 16, 0}, {3, "NAPLONEV", "Napló megnevezése", 48, 0},
                {4, "BIZONYSZAM", "Bizonylatszám", 34, 0}, {6, "BIZONYKELT", "Bizonylat kelte", 20, 0},
                {9, "PARTNER", "Partnerkód", 40, 0}, {10, "TELEPHELY", "Telephely", 16, 0},
                {11, "DEVIZANEM", "Devizanem", 20, 0}, {12, "STORNOSZOVEG", "Stornó", 20, 0},
                {13, "AUTOMATASZOVEG", "Jellege", 20, 0}, {17, "S_DEVBRUTTO", "Devizás bruttó", 24, 0},
                {18, "S_DEVNETTO", "Devizás nettó", 24, 0}, {19, "S_DEVAFAOSSZ", "Devizás ÁFA összeg", 24, 0},
                {20, "FIZETHATAR", "Fizetési határidő", 20, 0}, {21, "AFADATUM", "ÁFA dátum", 20, 0},
                {22, "ROGZITES", "Rögzítési dátum", 20, 0}, {23, "LASTDATUM", "Utolsó módosítás", 20, 0},
                {25, "MEGJEGYZ2", "Megjegyzés 2.", 20, 0}, {26, "FUGGOCOUNT", "Függő tételek", 20, 0},
                {27, "LEZARAS", "Lezárás dátuma", 20, 0}, {28, "LEZART", "Lezárt", 10, 0},
                {29, "AUTOMATA2", "Autom.", 10, 0}, {30, "FUGGO", "Függő", 10, 0}};
    default:
        return {};
    }
}

} // namespace

QStringList DefaultColumnDefinition(int kind)
{
    if (IsLedgerListKind(kind)) {
        // The journal, the ledger card and the cost-bearer analytics offer their columns in
        // their own order, the default ones shown; portrait.
        const TListaFormatum shown = LedgerDefaultFormat(kind);
        QStringList lines;
        for (const TListaOszlop &c : LedgerDefaultFormat(kind, false).Columns)
            lines << definitionLine(c, shown.ColumnIndex(c.FieldName) >= 0);
        lines << QStringLiteral("LAPHELYZET=%1").arg(quoted(QStringLiteral("0")));
        return lines;
    }
    const QList<DefinitionRow> rows = definitionRows(kind);
    if (rows.isEmpty()) return {};
    // Every column the list can print is offered; the ones shown at first, in their order and
    // with their captions and widths, are those of the list's own default layout, so a list
    // prints the same whether or not its layout was touched.
    const TListaFormatum shown = DefaultListFormat(kind);
    QList<TListaOszlop> all;
    for (const DefinitionRow &r : rows) {
        TListaOszlop c;
        c.FieldNo = r.fieldNo;
        c.FieldName = QString::fromLatin1(r.field);
        c.Caption = QString::fromUtf8(r.caption);
        c.Width = r.width;
        c.Align = quint8(r.align);
        all << c;
    }
    QStringList lines;
    for (const TListaOszlop &s : shown.Columns) {
        for (const TListaOszlop &c : all)
            if (c.FieldName == s.FieldName) {
                TListaOszlop v = c;
                v.Caption = s.Caption;
                v.Width = s.Width;
                v.Align = s.Align;
                v.Line = s.Line;
                lines << definitionLine(v, true);
            }
    }
    for (const TListaOszlop &c : all)
        if (shown.ColumnIndex(c.FieldName) < 0) lines << definitionLine(c, false);
    lines << QStringLiteral("LAPHELYZET=%1").arg(quoted(QString::number(shown.Orientation)));
    return lines;
}

QString ColumnLayoutWord(int kind)
{
    switch (kind) {
    case KindPartners: return QStringLiteral("Partner");
    case KindVoucherRegister: return QStringLiteral("EgyeztetBizonylatok");
    case KindJournal: return QStringLiteral("NaploLista");
    case KindLedgerCard: return QStringLiteral("KonyvKarton");
    case KindCostBearerAnalytics: return QStringLiteral("MunkaszamAnalitika");
    default: return {};
    }
}

TColumnDesignerPages::TColumnDesignerPages(QDialog *dialog, int kind, TListaFormatum *format, std::function<void()> preview,
                                           QWidget *extraPage, const QString &extraTitle)
    : m_dialog(dialog)
{
    build(ColumnLayoutWord(kind), DefaultColumnDefinition(kind), format, std::move(preview), extraPage, extraTitle);
}

TColumnDesignerPages::TColumnDesignerPages(QDialog *dialog, const QString &layoutWord, const QStringList &definition,
                                           TListaFormatum *format, std::function<void()> preview, QWidget *extraPage,
                                           const QString &extraTitle)
    : m_dialog(dialog)
{
    build(layoutWord, definition, format, std::move(preview), extraPage, extraTitle);
}

void TColumnDesignerPages::build(const QString &layoutWord, const QStringList &definition, TListaFormatum *format,
                                 std::function<void()> preview, QWidget *extraPage, const QString &extraTitle)
{
    QDialog *dialog = m_dialog;
    auto *outer = qobject_cast<QBoxLayout *>(dialog->layout());
    if (!outer || outer->count() == 0) return;
    QLayoutItem *bodyItem = outer->takeAt(0);
    QLayout *body = bodyItem->layout();

    m_pages = new QTabWidget(dialog);
    m_pages->setObjectName(QStringLiteral("FormatPages"));
    m_pages->setFocusPolicy(Qt::NoFocus);
    auto *parameters = new QWidget(m_pages);
    parameters->setObjectName(QStringLiteral("ParameterekTS"));
    auto *parametersLayout = new QVBoxLayout(parameters);
    if (body) {
        body->setParent(nullptr);
        parametersLayout->addLayout(body);
    } else if (bodyItem->widget()) {
        parametersLayout->addWidget(bodyItem->widget());
        delete bodyItem;
    }
    parametersLayout->addStretch(1);
    m_formatPage = new QWidget(m_pages);
    m_formatPage->setObjectName(QStringLiteral("FormatumTS"));
    auto *formatLayout = new QVBoxLayout(m_formatPage);
    m_frame = new TListaKeszitoFrame(m_formatPage);
    m_frame->setObjectName(layoutWord + QStringLiteral("ListaKeszitoFrame"));
    formatLayout->addWidget(m_frame);
    m_pages->addTab(parameters, QStringLiteral("Paraméterek [F6]"));
    if (extraPage) {
        // The dialog's own page: its widget taken out of the filter body onto a page of its own.
        auto *page = new QWidget(m_pages);
        page->setObjectName(extraPage->objectName() + QStringLiteral("TS"));
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->addWidget(extraPage);
        pageLayout->addStretch(1);
        extraPage->show();
        m_pages->addTab(page, extraTitle);
    }
    m_pages->addTab(m_formatPage, QStringLiteral("Formátum [F6]"));
    outer->insertWidget(0, m_pages, 1);

    m_frame->SetListFormat(format);
    SetLayouts(layoutWord, definition);
    m_frame->OnPreview = std::move(preview);
    if (QTreeWidget *view = m_frame->VisibleView())
        view->header()->resizeSection(0, qMax(120, view->fontMetrics().horizontalAdvance(QStringLiteral("Megjegyzés 1.")) + 60));

    // The dialog's own F9 (its parameter groups) serves the first page; on the format page the
    // frame takes F9 and F2 itself.
    for (QAction *a : dialog->findChildren<QAction *>())
        if (a->shortcut() == QKeySequence(Qt::Key_F9)) m_parameterKeys << a;
    BindFormKey(dialog, QKeySequence(Qt::Key_F6), nullptr, [this] { SwitchPage(); });
    QObject::connect(m_pages, &QTabWidget::currentChanged, dialog, [this] { pageChanged(); });

    dialog->setMinimumSize(0, 0);
    dialog->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    dialog->setFixedSize(dialog->sizeHint().expandedTo(QSize(640, 420)));
    CenterOnScreen(dialog);
}

TColumnDesignerPages::~TColumnDesignerPages()
{
    if (m_frame) m_frame->SetParameterMenu(nullptr);
}

void TColumnDesignerPages::SetLayouts(const QString &layoutWord, const QStringList &definition)
{
    if (!m_frame) return;
    // The layout name the user types is a group of this one file in the parameters folder,
    // never a path of its own.
    auto menu = std::make_unique<TParametersPopupMenuClass>(DataRootPath() + progfiles::ReportParametersFolder
                                                                + QStringLiteral("Form") + layoutWord + QStringLiteral(".ini"),
                                                            QStringLiteral("Formátum mentése"));
    menu->GroupWord = QStringLiteral("Formátum");
    menu->RefreshGroups();
    m_frame->SetParameterMenu(menu.get());
    m_menu = std::move(menu);
    m_frame->LoadDefinition(definition);
}

void TColumnDesignerPages::SwitchPage()
{
    if (!m_pages) return;
    // The next page shown, cyclically (a dialog may hide a page in one of its modes).
    for (int step = 1; step <= m_pages->count(); ++step) {
        const int next = (m_pages->currentIndex() + step) % m_pages->count();
        if (m_pages->isTabVisible(next)) {
            m_pages->setCurrentIndex(next);
            return;
        }
    }
}

void TColumnDesignerPages::pageChanged()
{
    // The dialog's F9 (its parameter groups) serves its filter page only.
    for (QAction *a : m_parameterKeys) a->setEnabled(m_pages->currentIndex() == 0);
    if (m_pages->currentWidget() == m_formatPage) {
        if (m_frame->VisibleView()) m_frame->VisibleView()->setFocus();
        return;
    }
    // Back on a filter page: its first field that takes the focus.
    QWidget *page = m_pages->currentWidget();
    for (QWidget *w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain())
        if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible()) {
            w->setFocus();
            return;
        }
}

std::unique_ptr<TColumnDesignerPages> AttachColumnDesigner(int kind, TListFilterDialog &dialog, TListaData &data)
{
    if (ColumnLayoutWord(kind).isEmpty()) return nullptr;
    auto preview = [kind, &dialog, &data] {
        TListaData shown = data;
        if (auto *p = dynamic_cast<TPartnerSzuresFM *>(&dialog)) shown.Partner = p->FillParameters();
        else if (auto *r = dynamic_cast<TEgyeztetBizonylatSzuresFM *>(&dialog)) shown.EgyeztetBizonylat = r->FillParameters();
        else if (auto *n = dynamic_cast<TNaploSzuresFM *>(&dialog)) shown.naploParameter(kind) = n->FillParameters();
        else return;
        shown.ListKind = kind;
        RunPreparedList(shown, &dialog);
    };
    // The cost-bearer analytics keeps its job-number settings on a page of their own.
    auto *journal = dynamic_cast<TNaploSzuresFM *>(&dialog);
    QWidget *extra = journal && journal->Mode() == 3 ? journal->EgyebekBox : nullptr;
    return std::make_unique<TColumnDesignerPages>(&dialog, kind, &data.ListFormat, preview, extra,
                                                  QStringLiteral("Egyebek [F6]"));
}

} // namespace reports
