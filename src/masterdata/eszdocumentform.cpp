#include "masterdata/eszdocumentform.h"

#include "controls/dateedit.h"
#include "controls/variantgrid.h"
#include "platform/folderhandle.h"
#include "platform/interaction.h"
#include "printing/previewform.h"
#include "shell/messages.h"
#include "shell/rights.h"
#include "shell/ui/fieldnavigation.h"
#include "shell/ui/formhelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace masterdata {

namespace {

const QString FileFilter = QStringLiteral("Egyedileg szerkeszthető dokumentumok (*.ESz);;Minden állomány (*)");

bool isEnter(const QKeyEvent *e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

} // namespace

TESzDocumentFM::TESzDocumentFM(QWidget *parent, const QString &FileName) : QDialog(parent)
{
    setObjectName(QStringLiteral("TESzDocumentFM"));
    setWindowTitle(QStringLiteral("  [  ESz dokumentum  ]  "));

    Pages = new QTabWidget(this);

    // Page one: the document's data and comment.
    auto *info = new QWidget;
    auto *group = new QGroupBox(QStringLiteral("-=[  A dokumentum adatai  ]=-"), info);
    NameEdit = new QLineEdit(group);
    NameEdit->setObjectName(QStringLiteral("ESzDoc_MegnevezesView"));
    NameEdit->setMaxLength(200);
    VersionEdit = new QLineEdit(group);
    VersionEdit->setObjectName(QStringLiteral("ESzDoc_VerzioView"));
    VersionEdit->setMaxLength(15);
    DateView = new TDateEdit(group);
    DateView->setObjectName(QStringLiteral("ESzDoc_DatumView"));
    DateView->setReadOnly(true);
    ReadOnlyMark = new QLabel(group);
    ReadOnlyMark->setObjectName(QStringLiteral("ESzDoc_ReadOnlyMark"));
    ReadOnlyMark->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(24, 24));
    ReadOnlyMark->setToolTip(QStringLiteral("Csak olvasható dokumentum"));
    auto *groupLayout = new QGridLayout(group);
    groupLayout->addWidget(new QLabel(QStringLiteral("Megnevezés :")), 0, 0);
    groupLayout->addWidget(NameEdit, 0, 1, 1, 3);
    groupLayout->addWidget(new QLabel(QStringLiteral("Verzió :")), 1, 0);
    groupLayout->addWidget(VersionEdit, 1, 1);
    groupLayout->addWidget(new QLabel(QStringLiteral("Utolsó módosítás :")), 2, 0);
    groupLayout->addWidget(DateView, 2, 1);
    groupLayout->addWidget(ReadOnlyMark, 1, 3, 2, 1, Qt::AlignRight);
    groupLayout->setColumnStretch(2, 1);
    CommentMemo = new QPlainTextEdit(info);
    CommentMemo->setObjectName(QStringLiteral("ESzDoc_Megjegyzes"));
    CommentMemo->setTabChangesFocus(true);
    auto *commentLabel = new QLabel(QStringLiteral("&Megjegyzés :"), info);
    commentLabel->setBuddy(CommentMemo);
    auto *infoLayout = new QVBoxLayout(info);
    infoLayout->addWidget(group);
    infoLayout->addWidget(commentLabel);
    infoLayout->addWidget(CommentMemo, 1);
    Pages->addTab(info, QStringLiteral("[  Információk  ]"));

    // Page two: the lines and their editor.
    auto *lines = new QWidget;
    Grid = new TVariantGrid(lines);
    Grid->setObjectName(QStringLiteral("ESzDoc_Grid"));
    Grid->ResizeCells(2, 2);
    Grid->SetFixedCols(1);
    Grid->SetFixedRows(1);
    Grid->SetCell(0, 0, QStringLiteral("#"));
    Grid->SetCell(1, 0, QString());
    Grid->SetColWidth(0, 48);
    Grid->SetColWidth(1, 640);
    Grid->horizontalHeader()->setStretchLastSection(true);
    CellEditor = new QLineEdit(lines);
    CellEditor->setObjectName(QStringLiteral("ESzDoc_CellEditor"));
    CellEditor->setMaxLength(2048);
    auto *linesLayout = new QVBoxLayout(lines);
    linesLayout->addWidget(Grid, 1);
    linesLayout->addWidget(CellEditor);
    Pages->addTab(lines, QStringLiteral("[  Dokumentum  ]"));

    auto *newButton = KeyButton(this, QStringLiteral("Új dokumentum  [F3]"), "AC_New");
    auto *loadButton = KeyButton(this, QStringLiteral("Töltés  [F5]"), "AC_Load");
    auto *saveButton = KeyButton(this, QStringLiteral("Mentés  [F6]"), "AC_Save");
    auto *processButton = KeyButton(this, QStringLiteral("Feldolgozás  [PgDn]"), "AC_Process");
    auto *exitButton = KeyButton(this, QStringLiteral("Kilépés  [Esc]"), "AC_Exit");
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {newButton, loadButton, saveButton, processButton})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(exitButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Pages, 1);
    layout->addLayout(buttons);
    resize(760, 520);

    BindFormKey(this, QKeySequence(Qt::Key_F3), newButton, [this] { NewDocument(); });
    BindFormKey(this, QKeySequence(Qt::Key_F5), loadButton, [this] { LoadAction(); });
    BindFormKey(this, QKeySequence(Qt::Key_F6), saveButton, [this] { SaveAction(); });
    BindStoreAndExitKeys(this, processButton, [this] { ProcessAction(); }, exitButton);

    // Enter, Up and Down move between the header fields; the comment keeps its arrows.
    auto *keys = new TBiDirKeys(this);
    keys->attach(NameEdit);
    keys->attach(VersionEdit);
    keys->attach(DateView);
    CommentMemo->installEventFilter(this);
    Grid->installEventFilter(this);
    CellEditor->installEventFilter(this);

    auto changed = [this] {
        if (!m_filling)
            m_logic.Modified = true;
    };
    connect(NameEdit, &QLineEdit::textEdited, this, changed);
    connect(VersionEdit, &QLineEdit::textEdited, this, changed);
    connect(CellEditor, &QLineEdit::textEdited, this, changed);
    connect(CommentMemo, &QPlainTextEdit::textChanged, this, changed);
    Grid->OnSelectCell = [this](int col, int row, bool &can) {
        Q_UNUSED(col);
        Q_UNUSED(row);
        can = true;
        QMetaObject::invokeMethod(this, [this] { gridCellChanged(); }, Qt::QueuedConnection);
    };
    connect(Pages, &QTabWidget::currentChanged, this, [this](int page) {
        FocusEdit(page == 0 ? static_cast<QWidget *>(NameEdit) : CellEditor);
    });

    NewDocument();
    if (!FileName.isEmpty())
        LoadDocument(FileName);
    OnShowPages = [this](TDocumentPages &pages) {
        TPreviewForm preview(this);
        if (preview.PrepareDocument(&pages, QString()))
            preview.exec();
    };
}

void TESzDocumentFM::showFields()
{
    m_filling = true;
    const TESzEditorFields &f = m_logic.Fields;
    NameEdit->setText(f.Name);
    VersionEdit->setText(f.Version);
    DateView->SetAsDate(f.Modified);
    CommentMemo->setPlainText(f.Comment.join(u'\n'));
    for (QLineEdit *edit : {NameEdit, VersionEdit, CellEditor})
        edit->setReadOnly(f.ReadOnly);
    CommentMemo->setReadOnly(f.ReadOnly);
    ReadOnlyMark->setVisible(f.ReadOnly);
    CellEditor->clear();
    fillGrid(0);
    m_filling = false;
}

void TESzDocumentFM::fillGrid(int currentRow)
{
    const QStringList &rows = m_logic.Fields.Rows;
    Grid->ResizeCells(2, int(rows.size()) + 1);
    for (int i = 0; i < rows.size(); ++i) {
        Grid->SetCell(0, i + 1, i + 1);
        Grid->SetCell(1, i + 1, rows.at(i));
    }
    Grid->SetCurrentCell(1, qBound(0, currentRow, int(rows.size()) - 1) + 1);
}

int TESzDocumentFM::currentDocumentRow() const
{
    return Grid->Row() - Grid->FixedRows();
}

void TESzDocumentFM::gridCellChanged()
{
    // A data cell shows its text in the cell editor; anything else empties it.
    const int row = currentDocumentRow();
    const bool dataCell = Grid->Col() == 1 && row >= 0 && row < m_logic.Fields.Rows.size();
    const bool was = m_filling;
    m_filling = true;
    CellEditor->setText(dataCell ? m_logic.Fields.Rows.at(row) : QString());
    m_filling = was;
}

void TESzDocumentFM::firstPage()
{
    Pages->setCurrentIndex(0);
    FocusEdit(NameEdit);
}

void TESzDocumentFM::CollectFields()
{
    TESzEditorFields &f = m_logic.Fields;
    f.ReadOnly = NameEdit->isReadOnly();
    f.Name = NameEdit->text();
    f.Version = VersionEdit->text();
    f.Comment = CommentMemo->toPlainText().split(u'\n');
    if (f.Comment == QStringList{QString()})
        f.Comment.clear();
}

void TESzDocumentFM::NewDocument()
{
    m_logic.New();
    showFields();
    m_logic.Modified = false;
    firstPage();
}

bool TESzDocumentFM::LoadDocument(const QString &FileName)
{
    const TESzFileOutcome outcome = m_logic.Load(FileName);
    if (!outcome.ok()) {
        ShowMessageNo(outcome.MessageNo, outcome.Detail);
        return false;
    }
    showFields();
    m_logic.Modified = false;
    return true;
}

void TESzDocumentFM::askSave()
{
    if (m_logic.Modified && ShowMessageNo(9008) == 6)
        SaveAction();
}

void TESzDocumentFM::LoadAction()
{
    askSave();
    mv::FileRequest request;
    request.kind = mv::FileRequest::Open;
    request.caption = QStringLiteral("  [  ESz dokumentum állomány betöltés  ]  ");
    request.directory = m_logic.Folder();
    request.filter = FileFilter;
    const QString chosen = mv::interaction().chooseFile(request);
    if (!chosen.isEmpty())
        LoadDocument(chosen);
    firstPage();
}

void TESzDocumentFM::SaveAction()
{
    // Refused before the file is chosen (Save asks the same table again).
    if (!CheckRegisterRights(TRegister::Documents, TRegisterChange::ChangeRecord))
        return;
    mv::makeFolderPath(m_logic.Folder(), nullptr);
    mv::FileRequest request;
    request.kind = mv::FileRequest::Save;
    request.caption = QStringLiteral("  [  ESz dokumentum állomány mentése  ]  ");
    request.directory = m_logic.Folder();
    request.filter = FileFilter;
    QString chosen = mv::interaction().chooseFile(request);
    if (!chosen.isEmpty()) {
        if (QFileInfo(chosen).suffix().isEmpty())
            chosen += QStringLiteral(".ESz");
        CollectFields();
        const TESzFileOutcome outcome = m_logic.Save(chosen);
        if (!outcome.ok()) {
            ShowMessageNo(outcome.MessageNo, outcome.Detail);
        } else {
            m_filling = true;
            DateView->SetAsDate(m_logic.Fields.Modified);
            m_filling = false;
        }
    }
    firstPage();
}

void TESzDocumentFM::ProcessAction()
{
    CollectFields();
    QList<TESzProblem> problems;
    const QStringList lines = m_logic.Process(&problems);
    for (const TESzProblem &p : problems)
        ShowMessageNo(p.MessageNo, p.Detail);
    TDocumentPages pages = m_logic.Document.LayOut(lines);
    if (OnShowPages)
        OnShowPages(pages);
}

void TESzDocumentFM::done(int result)
{
    if (!m_closing) {
        m_closing = true;
        CollectFields();
        askSave();
        m_closing = false;
    }
    QDialog::done(result);
}

bool TESzDocumentFM::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *e = static_cast<QKeyEvent *>(event);
    if (watched == CommentMemo && isEnter(e)) {
        FocusNextControl(CommentMemo, true);
        return true;
    }
    if (watched == Grid) {
        const int row = currentDocumentRow();
        if (isEnter(e)) {
            gridCellChanged();
            FocusEdit(CellEditor);
            return true;
        }
        if (e->key() == Qt::Key_Insert) {
            fillGrid(m_logic.InsertRow(row, e->modifiers().testFlag(Qt::ShiftModifier)));
            gridCellChanged();
            return true;
        }
        if (e->key() == Qt::Key_Delete) {
            fillGrid(m_logic.DeleteRow(row));
            gridCellChanged();
            return true;
        }
    }
    if (watched == CellEditor && isEnter(e)) {
        const int row = currentDocumentRow();
        if (Grid->Col() == 1 && row >= 0 && row < m_logic.Fields.Rows.size()) {
            m_logic.SetRowText(row, CellEditor->text());
            Grid->SetCell(1, row + 1, CellEditor->text());
        }
        Grid->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void OpenUserDocument(QWidget *parent, const QString &FileName)
{
    TESzDocumentFM form(parent, FileName);
    CenterOnScreen(&form);
    form.exec();
}

} // namespace masterdata
