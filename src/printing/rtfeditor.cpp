/*
 * Edits one document at a time in a dialog with menus and a format bar, and saves it as RTF.
 * OpenFile loads the file into the QTextEdit, sets m_editable, which the commands that change text
 * test first, and has rememberFile store a digest of the file's bytes. Save reads the file again
 * and writes only while that digest still matches, so another workstation's changes are not
 * overwritten. Formatting goes out through mergeFormat and setAlignment, and showSelectionFormat
 * brings the format at the cursor back to the bar. Closing goes through MayClose, which asks about
 * unsaved changes. EditTextFile and OpenNoteFile run the dialog modally for their callers.
 */
#include "printing/rtfeditor.h"
#include "platform/folderhandle.h"

#include "data/writeoperation.h"
#include "platform/interaction.h"
#include "printing/fontmap.h"
#include "printing/previewform.h"
#include "printing/richtextpages.h"
#include "printing/rtfdocument.h"
#include "printing/savedlists.h"
#include "shell/appcontext.h"
#include "shell/filehelpers.h"
#include "shell/messages.h"
#include "shell/programfiles.h"
#include "shell/progress.h"
#include "shell/settings.h"
#include "shell/ui/formhelpers.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString QuestionCaption = QStringLiteral("Kérdés");

QToolButton *toolButton(QWidget *parent, const QString &text, const QString &tip, bool checkable, const char *name)
{
    auto *b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(tip);
    b->setCheckable(checkable);
    // Without focus of its own, a clicked button leaves the keyboard in the editor, so the user
    // can go on typing at the same place.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(true);
    b->setMinimumWidth(28);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

// Sizes offered in the drop-down. They don't limit what may be typed: sizeEntered takes other
// whole numbers too.
const QList<int> &TEditorForm::FontSizes()
{
    static const QList<int> sizes{8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
    return sizes;
}

// The order of construction matters. buildMenus needs the layout to hang its menu bar on, and
// showSelectionFormat uses the combos and buttons, so the signals are connected and OpenFile is
// called after both build steps.
TEditorForm::TEditorForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EditorForm"));
    // EditTextFile keeps the form on the stack, so closing it must not make Qt delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(760, 560);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 4);
    layout->setSpacing(2);
    Editor = new QTextEdit(this);
    Editor->setObjectName(QStringLiteral("Editor"));
    Editor->setAcceptRichText(true);
    // The Tab key types a tab character here instead of moving to the next control.
    Editor->setTabChangesFocus(false);
    auto *bar = new QWidget(this);
    buildMenus();
    buildToolBar(bar);
    layout->addWidget(bar);
    layout->addWidget(Editor, 1);
    connect(Editor, &QTextEdit::cursorPositionChanged, this, &TEditorForm::showSelectionFormat);
    connect(Editor, &QTextEdit::currentCharFormatChanged, this, &TEditorForm::showSelectionFormat);
    // An empty name leaves the new form blank, untitled by any file and read-only until a real
    // OpenFile call.
    OpenFile(QString(), false, false);
}

void TEditorForm::buildMenus()
{
    auto *menus = new QMenuBar(this);
    layout()->setMenuBar(menus);
    // Adds one menu item and its optional shortcut. `run` is captured by value, because the
    // connection outlives both this helper and buildMenus.
    auto add = [this](QMenu *menu, const QString &text, const QKeySequence &key, std::function<void()> run) {
        QAction *a = menu->addAction(text);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        connect(a, &QAction::triggered, this, [run] { run(); });
        return a;
    };
    QMenu *file = menus->addMenu(QStringLiteral("&Fájl"));
    // The test of m_editable is repeated inside the commands that change text: OpenFile disables
    // the Save and Paste items for a read-only document, but Undo and Cut stay enabled.
    SaveAction = add(file, QStringLiteral("Mentés"), QKeySequence(Qt::CTRL | Qt::Key_S), [this] { if (m_editable) Save(); });
    LoadAction = add(file, QStringLiteral("Töltés"), QKeySequence(Qt::CTRL | Qt::Key_O), [this] { load(); });
    PrintAction = add(file, QStringLiteral("Nyomtatás"), QKeySequence(Qt::CTRL | Qt::Key_P), [this] { print(); });
    file->addSeparator();
    // Esc goes to reject(), so it asks about unsaved changes like the other ways out.
    add(file, QStringLiteral("Kilépés"), QKeySequence(Qt::Key_Escape), [this] { reject(); });
    QMenu *edit = menus->addMenu(QStringLiteral("&Szerkesztés"));
    add(edit, QStringLiteral("Visszavonás"), QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { if (m_editable) Editor->undo(); });
    add(edit, QStringLiteral("Kivágás"), QKeySequence(Qt::CTRL | Qt::Key_X), [this] { if (m_editable) Editor->cut(); });
    add(edit, QStringLiteral("Másolás"), QKeySequence(Qt::CTRL | Qt::Key_C), [this] { Editor->copy(); });
    PasteAction = add(edit, QStringLiteral("Beillesztés"), QKeySequence(Qt::CTRL | Qt::Key_V), [this] {
        if (m_editable) Editor->paste();
    });
    edit->addSeparator();
    FindAction = add(edit, QStringLiteral("Keresés"), QKeySequence(Qt::Key_F12), [this] { find(); });
    QMenu *format = menus->addMenu(QStringLiteral("F&ormázás"));
    FontAction = add(format, QStringLiteral("Betűtípus..."), QKeySequence(), [this] { chooseFont(); });
    format->addSeparator();
    add(format, QStringLiteral("Balra"), QKeySequence(), [this] { setAlignment(Qt::AlignLeft); });
    add(format, QStringLiteral("Középre"), QKeySequence(), [this] { setAlignment(Qt::AlignHCenter); });
    add(format, QStringLiteral("Jobbra"), QKeySequence(), [this] { setAlignment(Qt::AlignRight); });
}

void TEditorForm::buildToolBar(QWidget *bar)
{
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(2);
    FontCombo = new QComboBox(bar);
    FontCombo->setObjectName(QStringLiteral("FontCombo"));
    QStringList families = QFontDatabase::families();
    families.sort(Qt::CaseInsensitive);
    FontCombo->addItems(families);
    FontCombo->setMinimumWidth(180);
    FontCombo->setFocusPolicy(Qt::ClickFocus);
    SizeCombo = new QComboBox(bar);
    SizeCombo->setObjectName(QStringLiteral("SizeCombo"));
    SizeCombo->setEditable(true);
    // A typed size is used without being added to the list. As it need not match an entry, the
    // returnPressed connection below carries it to sizeEntered.
    SizeCombo->setInsertPolicy(QComboBox::NoInsert);
    for (int s : FontSizes()) SizeCombo->addItem(QString::number(s));
    SizeCombo->setFocusPolicy(Qt::ClickFocus);
    SizeCombo->setMinimumWidth(60);
    BoldButton = toolButton(bar, QStringLiteral("F"), QStringLiteral("Félkövér (Ctrl+B)"), true, "BoldButton");
    QFont f = BoldButton->font();
    f.setBold(true);
    BoldButton->setFont(f);
    ItalicButton = toolButton(bar, QStringLiteral("D"), QStringLiteral("Dőlt (Ctrl+I)"), true, "ItalicButton");
    f = ItalicButton->font();
    f.setItalic(true);
    ItalicButton->setFont(f);
    UnderlineButton = toolButton(bar, QStringLiteral("A"), QStringLiteral("Aláhúzott (Ctrl+U)"), true, "UnderlineButton");
    f = UnderlineButton->font();
    f.setUnderline(true);
    UnderlineButton->setFont(f);
    LeftButton = toolButton(bar, QStringLiteral("Balra"), QStringLiteral("Balra zárt"), true, "LeftButton");
    CenterButton = toolButton(bar, QStringLiteral("Középre"), QStringLiteral("Középre zárt"), true, "CenterButton");
    RightButton = toolButton(bar, QStringLiteral("Jobbra"), QStringLiteral("Jobbra zárt"), true, "RightButton");
    row->addWidget(FontCombo);
    row->addWidget(SizeCombo);
    row->addSpacing(8);
    for (QToolButton *b : {BoldButton, ItalicButton, UnderlineButton}) row->addWidget(b);
    row->addSpacing(8);
    for (QToolButton *b : {LeftButton, CenterButton, RightButton}) row->addWidget(b);
    row->addStretch(1);

    // textActivated fires for the user's choice and not for setCurrentIndex, so
    // showSelectionFormat can set the combo without formatting the text again.
    connect(FontCombo, &QComboBox::textActivated, this, [this](const QString &family) {
        QTextCharFormat fmt;
        fmt.setFontFamilies(QStringList{family});
        mergeFormat(fmt);
    });
    connect(SizeCombo, &QComboBox::textActivated, this, [this] { sizeEntered(); });
    connect(SizeCombo->lineEdit(), &QLineEdit::returnPressed, this, [this] { sizeEntered(); });
    // Ties one style button and its shortcut to the same toggle. `set` writes just the one
    // property into an empty format, so merging it leaves the font, size and other styles of the
    // text alone.
    auto style = [this](QToolButton *b, const QKeySequence &key, std::function<void(QTextCharFormat &, bool)> set) {
        auto toggle = [this, b, set](bool fromKey) {
            if (!m_editable) return;
            // A click has already flipped the checkable button before clicked is emitted, while
            // the shortcut's action has not touched it. The key path therefore flips it here, and
            // both paths then read the new state from isChecked().
            if (fromKey) b->setChecked(!b->isChecked());
            QTextCharFormat fmt;
            set(fmt, b->isChecked());
            mergeFormat(fmt);
        };
        connect(b, &QToolButton::clicked, this, [toggle] { toggle(false); });
        auto *a = new QAction(this);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, [toggle] { toggle(true); });
    };
    style(BoldButton, QKeySequence(Qt::CTRL | Qt::Key_B),
          [](QTextCharFormat &fmt, bool on) { fmt.setFontWeight(on ? QFont::Bold : QFont::Normal); });
    style(ItalicButton, QKeySequence(Qt::CTRL | Qt::Key_I), [](QTextCharFormat &fmt, bool on) { fmt.setFontItalic(on); });
    style(UnderlineButton, QKeySequence(Qt::CTRL | Qt::Key_U), [](QTextCharFormat &fmt, bool on) { fmt.setFontUnderline(on); });
    connect(LeftButton, &QToolButton::clicked, this, [this] { setAlignment(Qt::AlignLeft); });
    connect(CenterButton, &QToolButton::clicked, this, [this] { setAlignment(Qt::AlignHCenter); });
    connect(RightButton, &QToolButton::clicked, this, [this] { setAlignment(Qt::AlignRight); });
}

bool TEditorForm::IsModified() const
{
    return Editor->document()->isModified();
}

// Merges the properties set in `format` into the selection and keeps the others, so making mixed
// text bold does not level its sizes.
void TEditorForm::mergeFormat(const QTextCharFormat &format)
{
    if (!m_editable) return;
    QTextCursor cursor = Editor->textCursor();
    // textCursor() returns a copy: selecting the word here widens what gets formatted without
    // showing a selection to the user.
    if (!cursor.hasSelection()) cursor.select(QTextCursor::WordUnderCursor);
    cursor.mergeCharFormat(format);
    // Sets the format for the text typed next as well. It matters when the cursor stands in no
    // word and the merge above had nothing to change.
    Editor->mergeCurrentCharFormat(format);
    // The combos take the focus when clicked, so it is handed back to the text.
    Editor->setFocus();
}

void TEditorForm::setAlignment(Qt::Alignment a)
{
    if (!m_editable) return;
    Editor->setAlignment(a);
    // A change of alignment alone moves no cursor and changes no character format, so neither
    // connected signal would refresh the three alignment buttons.
    showSelectionFormat();
}

// Applies the size in the combo, whether picked or typed. With 12 as the last valid size, "14" is
// applied and remembered, while "11.5", "0", "1639" or an empty text formats nothing and puts 12
// back.
void TEditorForm::sizeEntered()
{
    bool ok = false;
    const int size = SizeCombo->currentText().trimmed().toInt(&ok);
    if (!ok || size <= 0 || size > 1638) {
        // Not a whole number: the last valid size comes back.
        SizeCombo->setEditText(QString::number(m_lastSize));
        return;
    }
    m_lastSize = size;
    QTextCharFormat fmt;
    fmt.setFontPointSize(size);
    mergeFormat(fmt);
}

// Shows the format at the cursor on the bar without changing the document. The setters used here
// don't emit the signals that apply a format (textActivated, clicked), so this cannot loop back
// into mergeFormat.
void TEditorForm::showSelectionFormat()
{
    const QTextCharFormat f = Editor->currentCharFormat();
    QString family = f.fontFamilies().toStringList().value(0);
    if (family.isEmpty()) family = Editor->document()->defaultFont().family();
    // A family the system lacks shows as the one that stands in for it.
    int index = FontCombo->findText(family, Qt::MatchFixedString);
    if (index < 0) index = FontCombo->findText(MappedFontFamily(family), Qt::MatchFixedString);
    if (index >= 0) FontCombo->setCurrentIndex(index);
    double size = f.fontPointSize();
    // Text without a point size of its own takes the document's default. When that has none
    // either, the combo and m_lastSize stay as they were.
    if (size <= 0) size = Editor->document()->defaultFont().pointSizeF();
    if (size > 0) {
        // The combo shows whole sizes, so halves round up: 10.5 + 0.5 is 11 and shows as 11, while
        // 10.4 shows as 10. The text itself keeps its exact size.
        m_lastSize = int(size + 0.5);
        SizeCombo->setEditText(QString::number(m_lastSize));
    }
    // Weights from DemiBold (600) up count as bold, so a semi-bold font lights the button and a
    // medium one (500) does not.
    BoldButton->setChecked(f.fontWeight() >= QFont::DemiBold);
    ItalicButton->setChecked(f.fontItalic());
    UnderlineButton->setChecked(f.fontUnderline());
    const Qt::Alignment a = Editor->alignment() & Qt::AlignHorizontal_Mask;
    // Left is the remaining case: paragraphs neither centred nor right-aligned, justified ones
    // included, light this button.
    LeftButton->setChecked(!(a & (Qt::AlignHCenter | Qt::AlignRight)));
    CenterButton->setChecked(a & Qt::AlignHCenter);
    RightButton->setChecked(a & Qt::AlignRight);
}

// Replaces the editor's content and state with `fileName`. It returns false when an existing file
// could not be loaded; a missing file gives an empty document and true. It does not ask about
// unsaved changes, so a caller holding some must do that first.
bool TEditorForm::OpenFile(const QString &fileName, bool editable, bool copyDefault)
{
    m_fileName = fileName;
    setWindowTitle(fileName.isEmpty() ? QStringLiteral("Szerkesztő") : QDir::toNativeSeparators(fileName));
    bool ok = true;
    if (!fileName.isEmpty()) {
        const QFileInfo info(fileName);
        QString readFrom = fileName;
        if (copyDefault && !info.exists()) {
            // Only the bare file name is looked up in the template folder; the folders in
            // `fileName` play no part.
            const QString source = DataRootPath() + progfiles::TemplateCompanyFolder + info.fileName();
            // A company open read-only, or a user who may not change the notes, gets no copy:
            // the template's note is shown as it is.
            if (QFileInfo(source).isFile() && (!editable || InReadOnlyCompanyFolder(fileName))) {
                // Only the reading is redirected: m_fileName and the title keep the company's own
                // path.
                readFrom = source;
            } else if (QFileInfo(source).isFile()) {
                // The notes folder may not exist yet, and the copy needs it in place.
                mv::makeFolderPath(info.absolutePath(), nullptr);
                CopyFileTo(source, fileName, false);
            }
        }
        // Cleared before the file is looked for, so a missing file doesn't leave the previous
        // document's text under the new name.
        Editor->document()->clear();
        if (QFileInfo(readFrom).isFile()) {
            QString error;
            if (!LoadTextDocument(readFrom, Editor->document(), &error)) {
                ShowError(error, QStringLiteral("Szerkesztő"));
                ok = false;
                // A file that cannot be read is never written over from here.
                editable = false;
            }
        }
    }
    m_editable = editable;
    // Must come after m_fileName is set and a template's note has been copied, so that the digest
    // belongs to the file Save will write to.
    rememberFile();
    Editor->setReadOnly(!editable);
    SaveAction->setEnabled(editable);
    PasteAction->setEnabled(editable);
    Editor->moveCursor(QTextCursor::Start);
    // Filling the document counts as a change. Resetting the flag and the undo history makes the
    // loaded text the starting point: MayClose does not ask about an untouched document, and Undo
    // cannot take the loading back.
    Editor->document()->setModified(false);
    Editor->document()->clearUndoRedoStacks();
    showSelectionFormat();
    return ok;
}

// Writes the document back to m_fileName and returns true only once it is on disk. The checks run
// before the write, so a refusal or a changed file leaves both the file and the edited text as
// they were.
bool TEditorForm::Save()
{
    if (!m_editable || m_fileName.isEmpty()) return false;
    // A document is a register of its own: its save asks the user's level and the read-only
    // opening of the company, as every change of a register does.
    if (RefuseRegisterChange(TRegister::Documents, TRegisterChange::ChangeRecord)) {
        m_saveRefused = true;
        return false;
    }
    // The file as it stands now must be the one this editor read or last saved.
    QByteArray now;
    const mv::UserFileResult read = mv::readUserFile(m_fileName, &now, {});
    const bool there = read.ok;
    // A missing file is no error at this point: a new note has none before its first save. Any
    // other failed read stops here, because the file could not be compared.
    if (!read.ok && read.found != mv::EntryKind::Missing) {
        ShowError(QStringLiteral("A dokumentum mentése nem sikerült.\n") + read.error, QStringLiteral("Szerkesztő"));
        return false;
    }
    // Compares both existence and content. Present at opening and gone now means deleted; absent
    // then and present now, created; present both times with another digest, modified. A new note
    // that is still absent passes and gets written.
    if (there != m_readExisted || (there && QCryptographicHash::hash(now, QCryptographicHash::Sha256) != m_readDigest)) {
        const QString what = !there ? QStringLiteral("törölték") : m_readExisted ? QStringLiteral("módosították")
                                                                                : QStringLiteral("létrehozták");
        ShowMessageNo(9005, QStringLiteral("(Dokumentum: %1 - a betöltés óta egy másik munkahelyen %2; nem változott semmi.)")
                                .arg(QFileInfo(m_fileName).fileName(), what));
        return false;
    }
    QString error;
    if (!SaveRtfFile(*Editor->document(), m_fileName, &error)) {
        ShowError(QStringLiteral("A dokumentum mentése nem sikerült.\n") + error, QStringLiteral("Szerkesztő"));
        return false;
    }
    // The file now holds this editor's own bytes. Without a fresh digest the next Save would take
    // them for someone else's change and refuse.
    rememberFile();
    Editor->document()->setModified(false);
    return true;
}

// Records the state Save compares with. m_readExisted is kept apart from the digest because an
// empty file exists too and has a digest, while an absent one leaves the digest empty.
void TEditorForm::rememberFile()
{
    QByteArray bytes;
    m_readExisted = !m_fileName.isEmpty() && mv::readUserFile(m_fileName, &bytes, {}).ok;
    m_readDigest = m_readExisted ? QCryptographicHash::hash(bytes, QCryptographicHash::Sha256) : QByteArray();
}

// Tells whether the form may close. Read-only or unchanged documents pass without a question, No
// drops the changes, and Cancel keeps the form open.
bool TEditorForm::MayClose()
{
    if (!m_editable || !IsModified()) return true;
    const int answer = AskYesNoCancel(QStringLiteral("Menti a(z) %1 dokumentum változásait?").arg(QFileInfo(m_fileName).fileName()),
                                      0, QuestionCaption);
    // A refused save keeps nothing, as the user was told: the form closes all the same.
    if (answer == mv::mrYes) return Save() || m_saveRefused;
    return answer == mv::mrNo;
}

void TEditorForm::reject()
{
    if (!MayClose()) return;
    m_closing = true;
    QDialog::reject();
}

void TEditorForm::closeEvent(QCloseEvent *event)
{
    if (m_closing || MayClose()) {
        m_closing = true;
        QDialog::closeEvent(event);
    } else {
        event->ignore();
    }
}

void TEditorForm::load()
{
    if (m_editable && IsModified()) {
        const int answer = AskYesNoCancel(
            QStringLiteral("Menti a(z) %1 dokumentum változásait?").arg(QFileInfo(m_fileName).fileName()), 0, QuestionCaption);
        if (answer == mv::mrYes && !Save()) return;
    }
    mv::FileRequest request;
    request.kind = mv::FileRequest::Open;
    request.caption = QStringLiteral("Válasszon egy jegyzetet!");
    request.directory = DataRootPath() + progfiles::NotesFolder;
    request.filter = QStringLiteral("Rich Text állományok (*.rtf)");
    const QString chosen = mv::interaction().chooseFile(request);
    // Cancelling the file dialog keeps the current document, its name and its unsaved changes.
    if (chosen.isEmpty()) return;
    OpenFile(chosen, true, false);
}

// Lays out and previews the text as it stands in the editor, so unsaved changes are printed too
// and a read-only document can be printed as well.
void TEditorForm::print()
{
    const TSetupData &s = SetupData();
    TRichTextMargins margins;
    // The layout takes margins ten times the set-up values: a setting of 20 is passed as 200.
    margins.left = s.LeftMargin * 10;
    margins.right = s.RightMargin * 10;
    margins.top = s.TopMargin * 10;
    margins.bottom = s.BottomMargin * 10;
    TDocumentPages pages;
    pages.SetDocumentName(progfiles::ProgramTitle + QStringLiteral(" - Nyomtatas"));
    // A long note takes seconds to lay out: the window shows it, and Esc stops it.
    ShowProgress(QStringLiteral("A jegyzet lapjainak előkészítése..."), QStringLiteral("Nyomtatás"));
    TProgressStopAsk stop;
    const int made = AppendRichTextPages(pages, *Editor->document(), margins, plA4, [&stop] { return stop(); });
    CloseProgress();
    // A negative result means the user stopped the layout. The unfinished pages are dropped and no
    // preview opens.
    if (made < 0) {
        ShowWarning(QStringLiteral("A nyomtatás megszakítva."), QStringLiteral("Nyomtatás"));
        return;
    }
    TPreviewForm preview(this);
    // The preview gets a pointer to the local `pages`. exec() blocks until the preview closes, so
    // the pages outlive their use.
    if (preview.PrepareDocument(&pages, QString())) preview.exec();
}

// Searches without regard to case, as QTextEdit::find does without flags. A hit becomes the
// selection, so asking for the same text again goes on to the next occurrence.
void TEditorForm::find()
{
    // Short documents are left without asking. The count includes paragraph ends, so an empty
    // document already counts as 1.
    if (Editor->document()->characterCount() <= 50) return;
    QString text;
    if (!ShowInputQuery(text, QStringLiteral("Szövegrész keresése"), QStringLiteral("Adja meg a keresett szövegrészt : "))
        || text.isEmpty())
        return;
    // From the cursor on, then once more from the start.
    if (!Editor->find(text)) {
        Editor->moveCursor(QTextCursor::Start);
        if (!Editor->find(text)) mv::interaction().beep();
    }
}

void TEditorForm::chooseFont()
{
    if (!m_editable) return;
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, Editor->currentCharFormat().font(), this, QStringLiteral("Betűtípus"));
    if (!ok) return;
    QTextCharFormat fmt;
    // Takes over only the properties the chosen font sets explicitly, so mergeFormat doesn't
    // overwrite the rest with defaults.
    fmt.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
    mergeFormat(fmt);
}

// Shows the file in a modal editor and returns when it is closed. Passing true for copyDefault
// lets a file the company lacks come from the template folder.
void EditTextFile(const QString &fileName, bool editable, QWidget *parent)
{
    // A user whose level may not change the documents (the notes, the letters' templates), or a
    // company open read-only, sees the file without being able to type into it; the save asks
    // the same again.
    if (editable && RegisterChangeRefusal(TRegister::Documents, TRegisterChange::ChangeRecord).refused()) editable = false;
    TEditorForm form(parent);
    form.OpenFile(fileName, editable, true);
    form.exec();
}

// Gives the notes folder shared by the companies, directly under the data root, or the current
// company's own. The parts are joined as they are, so each has to bring its own separators.
QString NotesFolderPath(bool common)
{
    return DataRootPath() + (common ? QString() : CompanyDataFolder()) + progfiles::NotesFolder;
}

// Opens a note by its name within `folder`. False means only that the name was refused; true says
// the editor was shown, not that the note was loaded or saved.
bool OpenNoteFile(const QString &folder, const QString &fileName, QWidget *parent)
{
    // Only a bare name stays inside the notes folder.
    const QString path = TSavedLists::ListFilePath(folder, fileName);
    if (path.isEmpty()) {
        ShowError(QStringLiteral("A jegyzet neve nem megfelelő: %1").arg(fileName), QStringLiteral("Jegyzetek"));
        return false;
    }
    // A company open read-only shows its notes without letting them change.
    EditTextFile(path, !InReadOnlyCompanyFolder(path), parent);
    return true;
}
