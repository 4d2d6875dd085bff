/*
 * Builds a modal viewer that pairs a list of program versions with the notes of the chosen one.
 * TVersionInfoView derives the paths and captions from a data root, and its Execute shows the form
 * only when the index could be loaded. A list row is also the position in the index, so the list,
 * the notes path and the printed title share one number. Setup has to run before the form is
 * shown, because the constructor leaves the list empty.
 */
#include "app/valtozasokreader.h"

#include "app/printersetupdlg.h"
#include "printing/rtfdocument.h"
#include "platform/folderhandle.h"
#include "platform/interaction.h"
#include "shell/messagecatalogue.h"
#include "shell/messages.h"
#include "shell/programfiles.h"

#include <QAction>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

TValtozasokReaderForm::TValtozasokReaderForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ValtozasokReaderForm"));
    setWindowTitle(QStringLiteral("Program változások"));
    ValtozasokListBox = new QListWidget(this);
    ValtozasokListBox->setObjectName(QStringLiteral("ValtozasokListBox"));
    ValtozasokListBox->setMaximumWidth(180);
    ReaderRichEdit = new QTextEdit(this);
    ReaderRichEdit->setObjectName(QStringLiteral("ReaderRichEdit"));
    ReaderRichEdit->setReadOnly(true);
    BTN_Close = new QPushButton(QStringLiteral("Bezár [Esc]"), this);
    BTN_Print = new QPushButton(QStringLiteral("Nyomtatás [F2]"), this);
    // Otherwise Enter could press one of these buttons while the list has the focus.
    for (QPushButton *b : {BTN_Close, BTN_Print}) b->setAutoDefault(false);

    auto *hint = new QLabel(QStringLiteral("A bal oldali listából válassza ki a megfelelő verziót, a jobb oldali "
                                           "szövegmezőben megjelenik a verzióban történt változások listája."), this);
    hint->setWordWrap(true);
    auto *left = new QVBoxLayout;
    left->addWidget(hint);
    left->addWidget(ValtozasokListBox);
    auto *top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(ReaderRichEdit, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BTN_Print);
    buttons->addWidget(BTN_Close);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addLayout(buttons);
    resize(820, 520);

    auto *print = new QAction(this);
    print->setShortcut(QKeySequence(Qt::Key_F2));
    // Keeps F2 working while the list or the text field inside the dialog has the focus.
    print->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(print);
    connect(print, &QAction::triggered, this, &TValtozasokReaderForm::PrintNotes);
    connect(BTN_Print, &QPushButton::clicked, this, &TValtozasokReaderForm::PrintNotes);
    connect(BTN_Close, &QPushButton::clicked, this, &QDialog::reject);
    connect(ValtozasokListBox, &QListWidget::currentRowChanged, this, [this] { ShowSelectedNotes(); });
}

bool TValtozasokReaderForm::Setup(const QString &fileName, const QString &caption, const QString &version,
                                  const QString &notesFolder, const QString &printCaption)
{
    setWindowTitle(caption);
    // The caption is already changed at this point, but no folder is created when the index file
    // is absent.
    if (!QFileInfo(fileName).isFile()) return false;
    m_fileName = fileName;
    m_version = version;
    m_notesFolder = notesFolder;
    m_printCaption = printCaption;
    mv::makeFolderPath(notesFolder, nullptr);
    return LoadChanges();
}

bool TValtozasokReaderForm::LoadChanges()
{
    // Loaded before the list is touched, so a failure leaves the old rows in place.
    if (!m_index.load(m_fileName, m_notesFolder)) return false;
    // clear, addItem and setCurrentRow can each change the current row, and each change would load
    // a notes file. With the signals blocked, the notes are loaded once, by the call below.
    ValtozasokListBox->blockSignals(true);
    ValtozasokListBox->clear();
    for (const ChangeLogVersion &v : m_index.versions()) ValtozasokListBox->addItem(v.label);
    ValtozasokListBox->setCurrentRow(m_index.indexOfVersion(m_version));
    ValtozasokListBox->blockSignals(false);
    ShowSelectedNotes();
    return true;
}

void TValtozasokReaderForm::ShowSelectedNotes()
{
    const QString path = m_index.notesPath(ValtozasokListBox->currentRow());
    QTextDocument *doc = ReaderRichEdit->document();
    // LoadTextDocument replaces the content of the editor's own document. Clearing matters when
    // there is no path, as the previous version's notes would otherwise stay visible.
    if (path.isEmpty() || !LoadTextDocument(path, doc)) doc->clear();
}

void TValtozasokReaderForm::PrintNotes()
{
    // Without a chosen version there is no title to print under.
    const int row = ValtozasokListBox->currentRow();
    if (row < 0) return;
    if (AskYesNo(QStringLiteral("Kéri a szöveg nyomtatását?"), 0, QStringLiteral("Kérdés")) != mv::mrYes) return;
    const QStringList printers = SystemPrinterNames();
    if (printers.isEmpty()) {
        ShowMessageNo(7016);
        return;
    }
    // indexOf gives -1 when the default printer is not in the list; qMax then proposes the first
    // one.
    const int chosen = mv::interaction().choosePrinter(printers, qMax(0, int(printers.indexOf(QPrinterInfo::defaultPrinterName()))));
    // An answer outside the list prints nothing.
    if (chosen < 0 || chosen >= printers.size()) return;
    QPrinter printer;
    printer.setPrinterName(printers.at(chosen));
    const QString title = m_printCaption + u' ' + m_index.versions().at(row).label;
    printer.setDocName(title);
    // The title goes into a clone, so it appears on paper but not in the viewer.
    std::unique_ptr<QTextDocument> copy(ReaderRichEdit->document()->clone());
    QTextCursor c(copy.get());
    c.movePosition(QTextCursor::Start);
    c.insertText(title.trimmed());
    // Puts the title in a paragraph of its own above the notes.
    c.insertBlock();
    copy->print(&printer);
}

TVersionInfoView TVersionInfoView::ForDataRoot(const QString &dataRoot)
{
    TVersionInfoView v;
    // Joined without adding a separator, so the data root must bring its closing one.
    v.InfoDir = dataRoot + progfiles::ChangeLogFolder;
    v.InfoConfigFile = progfiles::ChangeLogIndex;
    v.Version = mv::ProgramVersionText();
    v.FormCaption = QStringLiteral("  ") + progfiles::ProgramTitle + QStringLiteral("   Verzió:") + v.Version;
    v.PrintFormCaption = v.FormCaption;
    return v;
}

// The result tells whether the set-up succeeded, not how the dialog was closed. The form is local
// and is gone when exec returns.
bool TVersionInfoView::Execute(QWidget *parent) const
{
    TValtozasokReaderForm form(parent);
    const bool ok = form.Setup(InfoDir + InfoConfigFile, FormCaption, Version, InfoDir, PrintFormCaption);
    if (ok) form.exec();
    return ok;
}
