/*
 * Drives the maintenance utility's window: one page stack in which the requested operation picks
 * the first page and PgDn runs the step of the page shown. TovabbActionExecute dispatches to a
 * step method, which checks the input, hands the work to m_dataBackup, m_programBackup or
 * m_update, and then shows the next page, stays, or ends through finish. Later steps rely on what
 * earlier ones stored, such as m_saveFileName, m_restoreFile and the lists in m_dataBackup, so the
 * pages have to be passed in order. Closing by either route goes through runCloseSteps, which uses
 * OperationText to decide which program to start again. An automatic backup bypasses the window.
 */
#include "maintenance/wizard.h"

#include "maintenance/ceglistaframe.h"
#include "maintenance/databackup.h"
#include "maintenance/programbackup.h"
#include "maintenance/routines.h"
#include "platform/fileversion.h"
#include "platform/folderhandle.h"
#include "platform/interaction.h"
#include "shell/filehelpers.h"
#include "shell/messages.h"
#include "shell/ui/fieldnavigation.h"
#include "shell/ui/formhelpers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QString BackupFilter = QStringLiteral("Mentés állományok (*.mxs)");
const QString BackupDoneText = QStringLiteral("A mentés befejeződött.");
const QString RestoreDoneText = QStringLiteral("A visszatöltés befejeződött.");

// Shared by the data backup and the program backup, so both failures read the same and both end
// with the restore hint.
QString backupErrorText(const QString &lastError)
{
    return QStringLiteral("Az adatok mentése során hiba történt (%1).").arg(lastError) + RestoreHint();
}

// The buttons get the page as parent, and Qt makes radio buttons with the same parent exclusive.
// One page can therefore hold only one independent group unless a QButtonGroup is added.
QRadioButton *radio(QWidget *page, QVBoxLayout *layout, const QString &text)
{
    auto *r = new QRadioButton(text, page);
    layout->addWidget(r);
    return r;
}

// Falls back to 0 when nothing is checked, so callers can index their parallel tables with the
// result without testing for -1.
int checkedIndex(const QList<QRadioButton *> &group)
{
    for (int i = 0; i < group.size(); ++i)
        if (group[i]->isChecked()) return i;
    return 0;
}

} // namespace

// Builds all pages up front, then the buttons and keys. The operation's first page is chosen
// later, in showEvent. `start.product` must be set, because the update page's heading reads its
// display name here.
TMainForm::TMainForm(const TUtilityStart &start, const QString &tempFolder, QWidget *parent)
    : QDialog(parent), m_start(start), m_tempFolder(tempFolder)
{
    setObjectName(QStringLiteral("TMainForm"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint);
    OperationText = start.command.operationText;
    // A replaceable hook: runCloseSteps calls whatever is stored here, and starts nothing when it
    // is empty.
    startProgram = [](const QString &program) { RunProgramFile(program, QString()); };
    m_update = std::make_unique<TUpdateFlow>(start, tempFolder);
    m_dataBackup = std::make_unique<TDataBackup>(ProgramIdentityOf(start));
    m_programBackup = std::make_unique<TProgramBackup>(ProgramIdentityOf(start));

    m_pages = new QStackedWidget(this);
    // Creates one blank widget for each index from 0 to FrissitesInfoTS, which makePage fills in
    // later. FrissitesInfoTS must stay the highest page index: a page numbered above it would have
    // no widget, and makePage would work on a null pointer.
    for (int i = 0; i <= FrissitesInfoTS; ++i) m_pages->addWidget(new QWidget(m_pages));

    // Function choice: never shown, the operation comes from the command line.
    makePage(FocimTS, QString());

    {   // Backup kind and companies.
        QWidget *p = makePage(MentTS, QStringLiteral("Jelölje ki a mentendő céget (cégeket), majd nyomja meg a PgDn billentyűt!"));
        // The cast holds because makePage gives each page a QVBoxLayout. The same assumption is
        // made for the other pages below.
        auto *l = static_cast<QVBoxLayout *>(p->layout());
        m_single = radio(p, l, QStringLiteral("&Egycéges mentés (csak a kékkel kijelölt céget menti)"));
        m_multi = radio(p, l, QStringLiteral("&Többcéges mentés (a kipipált cégeket menti)"));
        m_single->setChecked(true);
        m_backupList = new TCegListaFrame(p);
        l->addWidget(m_backupList, 1);
    }
    {   // Backup target.
        QWidget *p = makePage(MentesCelTS, QStringLiteral("Válassza ki, hova készüljön a mentés, majd nyomja meg a PgDn billentyűt!"));
        auto *l = static_cast<QVBoxLayout *>(p->layout());
        // The order matters: checkedIndex turns the buttons into 0 to 3, and backupStartFolder
        // takes 0 as the primary path and 1 as the secondary one. The restore source page has to
        // keep the same order, as it uses the same method.
        for (const char *t : {"Elsődleges mentési útvonalra", "Másodlagos mentési útvonalra", "Floppy lemezre", "Útvonal megadása"})
            m_target << radio(p, l, QString::fromUtf8(t));
        m_target[0]->setChecked(true);
        m_target[2]->setEnabled(false);   // no floppy drive here
        l->addStretch();
    }
    {   // Restore source.
        QWidget *p = makePage(VisszatoltesForrasTS, QStringLiteral("Válassza ki, honnan töltse vissza a mentést, majd nyomja meg a PgDn billentyűt!"));
        auto *l = static_cast<QVBoxLayout *>(p->layout());
        for (const char *t : {"Elsődleges mentési útvonalról", "Másodlagos mentési útvonalról", "Floppy lemezről", "Útvonal megadása"})
            m_restoreSource << radio(p, l, QString::fromUtf8(t));
        m_restoreSource[0]->setChecked(true);
        m_restoreSource[2]->setEnabled(false);
        l->addStretch();
    }
    {   // Restore information.
        QWidget *p = makePage(VisszatoltTS, QStringLiteral("Jelölje be a visszatöltendő cégeket, majd nyomja meg a PgDn billentyűt!"));
        auto *l = static_cast<QVBoxLayout *>(p->layout());
        auto *form = new QFormLayout;
        form->addRow(QStringLiteral("Mentés időpontja:"), m_restoreTime = new QLabel(p));
        form->addRow(QStringLiteral("Mentés jellege:"), m_restoreKind = new QLabel(p));
        form->addRow(QStringLiteral("Cégek száma:"), m_restoreCount = new QLabel(p));
        l->addLayout(form);
        m_restoreList = new TCegListaFrame(p);
        l->addWidget(m_restoreList, 1);
    }
    {   // Update source.
        QWidget *p = makePage(UjverzioTS, QString());
        auto *l = static_cast<QVBoxLayout *>(p->layout());
        // Item 0 of the layout is the label makePage added, here created with empty text. Anything
        // inserted above it in makePage would break this cast, and the one for m_infoText on the
        // next page.
        m_updateHeading = static_cast<QLabel *>(l->itemAt(0)->widget());
        m_updateHeading->setText(start.product->displayName + QStringLiteral(" frissítése"));
        QFont bold = m_updateHeading->font();
        bold.setBold(true);
        m_updateHeading->setFont(bold);
        // The order must match the `sources` table in stepUpdateSource, which translates the
        // checked index into a source constant.
        for (const char *t : {"Floppy lemezes", "Letöltött frissítés (útvonalmegadással)", "CD lemezes frissítés", "Internetről letöltés"})
            m_updateSource << radio(p, l, QString::fromUtf8(t));
        // Neither a floppy nor a CD drive delivers updates here: the archive on disk and the
        // Internet are the sources.
        m_updateSource[0]->setEnabled(false);
        m_updateSource[2]->setEnabled(false);
        m_updateSource[1]->setChecked(true);
        l->addStretch();
    }
    {   // Update information.
        QWidget *p = makePage(FrissitesInfoTS, QString());
        auto *l = static_cast<QVBoxLayout *>(p->layout());
        m_infoText = static_cast<QLabel *>(l->itemAt(0)->widget());
        auto *form = new QFormLayout;
        form->addRow(QStringLiteral("Program:"), m_infoName = new QLabel(p));
        form->addRow(QStringLiteral("Verziószám:"), m_infoVersion = new QLabel(p));
        form->addRow(QStringLiteral("Frissítés dátuma:"), m_infoDate = new QLabel(p));
        form->addRow(QStringLiteral("Frissítés időpontja:"), m_infoTime = new QLabel(p));
        m_infoExtraCaption = new QLabel(p);
        form->addRow(m_infoExtraCaption, m_infoExtra = new QLabel(p));
        // What the update server says is shown as it stands: a name or date with markup in it
        // is text, never a link or a picture.
        for (QLabel *label : {m_infoName, m_infoVersion, m_infoDate, m_infoTime, m_infoExtra})
            label->setTextFormat(Qt::PlainText);
        l->addLayout(form);
        l->addStretch();
    }
    {   // Program backup.
        QWidget *p = makePage(ProgramMentesTS, QStringLiteral("A program fájljairól mentés készül a program mentési könyvtárába. "
                                                              "A mentéshez nyomja meg a PgDn billentyűt!"));
        static_cast<QVBoxLayout *>(p->layout())->addStretch();
    }
    {   // Program backup file.
        QWidget *p = makePage(FileSelectTS, QStringLiteral("Adja meg a programmentés állományát (F9: tallózás), majd nyomja meg a PgDn billentyűt!"));
        auto *l = static_cast<QVBoxLayout *>(p->layout());
        auto *row = new QHBoxLayout;
        m_fileName = new QLineEdit(p);
        m_fileName->setObjectName(QStringLiteral("FileNameEdit"));
        m_fileName->setMaxLength(250);
        auto *browse = KeyButton(p, QStringLiteral("Tallóz [F9]"), "TallozButton");
        connect(browse, &QPushButton::clicked, this, [this] { TallozActionExecute(); });
        row->addWidget(m_fileName, 1);
        row->addWidget(browse);
        l->addLayout(row);
        l->addStretch();
    }
    {   // Program restore information.
        QWidget *p = makePage(ProgramVisszatoltesTS, QStringLiteral("A program visszatöltéséhez nyomja meg a PgDn billentyűt!"));
        auto *l = static_cast<QVBoxLayout *>(p->layout());
        auto *form = new QFormLayout;
        form->addRow(QStringLiteral("Mentés időpontja:"), m_programTime = new QLabel(p));
        form->addRow(QStringLiteral("Program verziószáma:"), m_programVersion = new QLabel(p));
        l->addLayout(form);
        l->addStretch();
    }
    {   // Company switch.
        QWidget *p = makePage(CegvaltasTS, QStringLiteral("Jelölje ki, melyik legyen az aktív cég, majd nyomja meg a PgDn billentyűt!"));
        m_switchList = new TCegListaFrame(p);
        static_cast<QVBoxLayout *>(p->layout())->addWidget(m_switchList, 1);
    }

    m_next = KeyButton(this, QStringLiteral("Tovább [PgDn]"), "TovabbButton");
    m_exit = KeyButton(this, QStringLiteral("Kilépés [Esc]"), "KilepButton");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_next);
    buttons->addWidget(m_exit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);

    BindStoreAndExitKeys(this, m_next, [this] { TovabbActionExecute(); }, m_exit, [this] { close(); });
    // The key is bound to the whole form, so the page test is what keeps F9 from opening the file
    // dialog on pages without a file name field.
    BindFormKey(this, QKeySequence(Qt::Key_F9), nullptr, [this] {
        if (currentPage() == FileSelectTS) TallozActionExecute();
    });
    // Ctrl+Tab must not switch pages.
    BindFormKey(this, QKeySequence(Qt::CTRL | Qt::Key_Tab), nullptr, [] {});

    m_keys = new TBiDirKeys(this);
    m_keys->arrowsMove = false;   // arrows choose within radio groups and lists
    m_keys->attachAll(m_pages);
    m_keys->OnKey = [this](QWidget *field, QKeyEvent *e) {
        // Alt+Down in the file name field browses, as F9.
        if (field == m_fileName && e->key() == Qt::Key_Down && (e->modifiers() & Qt::AltModifier)) {
            TallozActionExecute();
            return true;
        }
        return false;
    };

    // A double click on a source choice acts as PgDn.
    for (QRadioButton *r : m_updateSource + m_restoreSource) r->installEventFilter(this);

    setFixedSize(377 + 80, 327 + 40);
    // Leaves the form on the blank page, which showEvent takes as the sign that the operation's
    // first page is still to be chosen.
    showPage(FocimTS);
}

TMainForm::~TMainForm() = default;

// Fills the blank widget at `index` with a vertical layout whose first item is the wrapped
// instruction label. Call it once per page: a widget that already has a layout does not accept a
// second one.
QWidget *TMainForm::makePage(int index, const QString &text)
{
    QWidget *page = m_pages->widget(index);
    auto *l = new QVBoxLayout(page);
    auto *label = new QLabel(text, page);
    label->setWordWrap(true);
    l->addWidget(label);
    return page;
}

int TMainForm::currentPage() const { return m_pages->currentIndex(); }

// Switches the page and brings what depends on it up to date: the caption of the PgDn button, the
// company lists and the focus. Steps should change pages through this method, since setting the
// index directly would leave an old caption and an unloaded list.
void TMainForm::showPage(int index)
{
    m_pages->setCurrentIndex(index);
    QString caption = QStringLiteral("Tovább [PgDn]");
    switch (index) {
    case MentTS:
    case ProgramMentesTS:
        caption = QStringLiteral("Mentés [PgDn]");
        break;
    case VisszatoltTS:
    case ProgramVisszatoltesTS:
        caption = QStringLiteral("Visszatöltés [PgDn]");
        break;
    case CegvaltasTS:
        caption = QStringLiteral("Kiválaszt [PgDn]");
        break;
    default:
        break;
    }
    // Set on each page change, so a caption such as "Mentés [PgDn]" does not linger on a page that
    // falls under the default.
    m_next->setText(caption);

    // The page's show handlers.
    if (index == MentTS && m_start.settings.companyDataPresent && !m_listTaken)
        m_backupList->LoadCompanies(m_start.settings.dataRoot, false, ReadLastCompany(ProgramIdentityOf(m_start)));
    // Read afresh whenever the page is shown. The backup page differs: it stops reloading once
    // m_listTaken is set, so the list the user chose from stays as it was.
    if (index == CegvaltasTS)
        m_switchList->LoadCompanies(m_start.settings.dataRoot, true, ReadLastCompany(ProgramIdentityOf(m_start)));

    // The focus goes to the page's first control.
    QWidget *page = m_pages->widget(index);
    // Pages with a list or an edit field name their control. On the others the checked radio
    // button gets the focus, so the arrow keys start from the current choice, and a page with
    // neither leaves the focus on the form.
    QWidget *first = nullptr;
    if (index == MentTS) first = m_single->isChecked() ? static_cast<QWidget *>(m_single) : m_multi;
    else if (index == VisszatoltTS) first = m_restoreList->list();
    else if (index == CegvaltasTS) first = m_switchList->list();
    else if (index == FileSelectTS) first = m_fileName;
    else {
        for (QRadioButton *r : page->findChildren<QRadioButton *>())
            if (r->isChecked()) first = r;
    }
    if (first) first->setFocus();
    else setFocus();
}

// Opens the operation's first page on the first show. Later show events find another page current
// and return at once, so a wizard under way is not thrown back to its start.
void TMainForm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (currentPage() != FocimTS) return;
    // Both tables are indexed by the operation number, so they must stay in step with each other
    // and with the Op constants. Operation 3 gives UjverzioTS and "Programfrissítés"; operation 5
    // starts at FileSelectTS, because the backup file must be named and read before its details
    // can be shown.
    static const int firstPage[] = {FocimTS, MentTS, VisszatoltesForrasTS, UjverzioTS, ProgramMentesTS, FileSelectTS, CegvaltasTS};
    static const char *const captions[] = {"", "Mentés", "Visszatöltés", "Programfrissítés", "Program mentés",
                                           "Program visszatöltés", "Cégváltás"};
    const int op = m_start.command.operation;
    // Guards the table lookups. A number outside the range leaves the blank page up, where PgDn
    // does nothing and the window can only be closed.
    if (op < OpDataBackup || op > OpCompanySwitch) return;
    const QString version = GetFileVersionValue(QCoreApplication::applicationFilePath(), QStringLiteral("FileVersion"));
    setWindowTitle(QString::fromUtf8(captions[op]) + QStringLiteral(" (") + version + QStringLiteral(". verzió)"));
    showPage(firstPage[op]);
    CenterOnScreen(this);
}

bool TMainForm::eventFilter(QObject *watched, QEvent *e)
{
    auto *r = qobject_cast<QRadioButton *>(watched);
    // The enabled test is needed because a filter sees the event before the button does, and
    // setChecked works on a disabled button too. Without it a double click could select a source
    // that is switched off.
    if (r && e->type() == QEvent::MouseButtonDblClick && r->isEnabled()) {
        r->setChecked(true);
        TovabbActionExecute();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

// Starts the program belonging to the finished operation, at most once per window. Nothing is
// started when ProgramToRestart gives no name or the file does not exist.
void TMainForm::runCloseSteps()
{
    // One closing can arrive here twice: QDialog::closeEvent calls reject() while the dialog is
    // visible, and both overrides run these steps. The flag is set before the start, so the second
    // pass does nothing.
    if (m_closing) return;
    m_closing = true;
    // A single digit in OperationText wins over the command line: "3" gives 3. An empty or longer
    // text, such as "12", falls back to the operation the utility was started with.
    const int op = OperationText.size() == 1 && OperationText[0].isDigit() ? OperationText[0].digitValue()
                                                                          : m_start.command.operation;
    const QString program = ProgramToRestart(m_start, op);
    if (!program.isEmpty() && QFileInfo(program).isFile() && startProgram) startProgram(program);
}

// QDialog's own Esc handling comes through reject() without a close event, so the closing steps
// have to run here as well as in closeEvent.
void TMainForm::reject()
{
    runCloseSteps();
    QDialog::reject();
}

void TMainForm::closeEvent(QCloseEvent *e)
{
    runCloseSteps();
    QDialog::closeEvent(e);
}

// OperationText must be set before close(), because the close event is handled inside that call
// and runCloseSteps reads the text there.
void TMainForm::finish(const QString &operationText)
{
    OperationText = operationText;
    close();
}

void TMainForm::TovabbActionExecute()
{
    switch (currentPage()) {
    case MentTS: stepBackupList(); break;
    case MentesCelTS: stepBackupTarget(); break;
    case VisszatoltesForrasTS: stepRestoreSource(); break;
    case VisszatoltTS: stepRestore(); break;
    case UjverzioTS: stepUpdateSource(); break;
    case FrissitesInfoTS: stepUpdateInfo(); break;
    case ProgramMentesTS: stepProgramBackup(); break;
    case FileSelectTS: stepProgramFile(); break;
    case ProgramVisszatoltesTS: stepProgramRestore(); break;
    case CegvaltasTS: stepCompanySwitch(); break;
    default: break;
    }
}

// Asks for a backup file and returns its path, or an empty string when the user cancels or the
// file to open does not exist. When saving, a name outside the offered folder brings a message and
// the dialog again, so the loop ends only with an accepted name or a cancel.
QString TMainForm::chooseBackupFile(bool save, const QString &startFolder, const QString &fileName, bool floppy)
{
    for (;;) {
        mv::FileRequest r;
        r.kind = save ? mv::FileRequest::Save : mv::FileRequest::Open;
        r.caption = save ? QStringLiteral("Mentés fájlnév megadása") : QStringLiteral("Visszatöltés fájlnév megadása");
        // With no folder of its own to offer (no path set, "Útvonal megadása") the dialog opens
        // in the backup folder, never in the program folder the utility runs in.
        r.directory = startFolder.isEmpty() && !floppy ? m_start.settings.backupFolder : startFolder;
        r.fileName = fileName;
        r.filter = BackupFilter;
        QString chosen = mv::interaction().chooseFile(r);
        if (chosen.isEmpty()) return QString();
        // Added only when the name has no suffix at all: "ceg" becomes "ceg.mxs", while "ceg.bak"
        // stays as typed. It comes before the folder test, so the path tested is the path
        // returned.
        if (save && QFileInfo(chosen).suffix().isEmpty()) chosen += QStringLiteral(".mxs");
        if (!save && !QFileInfo(chosen).isFile()) return QString();
        // A backup goes only into the folder offered or below it.
        if (!save || floppy || IsInOfferedFolder(chosen, startFolder)) return chosen;
        ShowInfo(OfferedFolderOnlyText, InfoTitle);
    }
}

// Checks the choice and copies it into m_dataBackup, so the target page needs nothing more from
// the list. The single kind takes the highlighted row and ignores the ticks; the multiple kind
// takes the ticked rows, but still needs a highlighted one.
void TMainForm::stepBackupList()
{
    const bool single = m_single->isChecked();
    const QList<int> checked = m_backupList->checkedIndexes();
    const int current = m_backupList->currentIndex();
    if (current < 0 || (!single && checked.isEmpty())) {
        WarnAndFocus(QStringLiteral("Válasszon/jelöljön ki legalább egy céget!"), m_backupList->list(), false);
        return;
    }
    const QList<int> chosen = single ? QList<int>{current} : checked;
    // All chosen companies are tested before BackupList is cleared, so a refusal leaves the
    // earlier contents of m_dataBackup untouched.
    for (int i : chosen) {
        if (m_backupList->CegNevekLC.value(i).isEmpty()) {
            WarnAndFocus(QStringLiteral("Nem menthet olyan céget, amelynek nem adta meg a nevét!"), m_backupList->list(), false);
            return;
        }
    }
    m_dataBackup->BackupList.clear();
    for (int i : chosen) {
        TCegInfo c;
        c.Nev = m_backupList->CegNevekLC.value(i);
        c.CegSorszam = m_backupList->CegSorszamokIL.value(i);
        c.AdoSzam = m_backupList->CegAdoszamokLC.value(i);
        m_dataBackup->BackupList << c;
    }
    m_dataBackup->SingleCompany = single;
    m_dataBackup->CompanyListTexts.clear();
    // These texts cover the whole list, not just the chosen companies, each paired with its entry
    // from CegDirListBox.
    const QStringList texts = m_backupList->texts();
    for (int i = 0; i < texts.size(); ++i)
        m_dataBackup->CompanyListTexts << qMakePair(m_backupList->CegDirListBox.value(i), texts[i]);
    m_listTaken = true;
    const int stamp = m_start.settings.backupNameStamp;
    // A single backup is named after the company, a multiple one "Mirovan". Stamp setting 1 turns
    // on the first of the two flags passed here, 2 turns on both, and other values turn on
    // neither.
    m_saveFileName = MakeSafeFileName(single ? m_backupList->CegNevekLC.value(current) : QStringLiteral("Mirovan"),
                                      stamp == 1 || stamp == 2, stamp == 2, SafeNameFoldAccents)
                   + QStringLiteral(".mxs");
    showPage(MentesCelTS);
}

// Gives the folder offered for a target or source choice. An empty result means no folder of its
// own: choices 2 and 3, or a path that is not set.
QString TMainForm::backupStartFolder(int choice) const
{
    QString primary = m_start.settings.primaryBackupPath;
    QString secondary = m_start.settings.secondaryBackupPath;
    // A path under three characters counts as not set: "C:" is dropped, while "C:/" is kept.
    if (primary.size() < 3) primary.clear();
    if (secondary.size() < 3) secondary.clear();
    if (choice == 0) return TypedFolder(primary);
    if (choice == 1) return TypedFolder(secondary);
    return QString();
}

// A failed backup ends the wizard, but a finished one stays on the page, so the user can pick
// another target and PgDn writes the same companies again.
void TMainForm::stepBackupTarget()
{
    const int choice = checkedIndex(m_target);
    const QString start = backupStartFolder(choice);
    // The result is not looked at. If the folder cannot be made, the dialog still opens and the
    // user can cancel.
    if (!start.isEmpty()) mv::makeFolderPath(start, nullptr);
    const QString file = chooseBackupFile(true, start, QFileInfo(m_saveFileName).fileName(), choice == 2);
    if (file.isEmpty()) return;
    if (m_dataBackup->BackupData(file) != 0) {
        ShowError(backupErrorText(m_dataBackup->LastError()), QStringLiteral("Hiba"));
        finish(QStringLiteral("1"));
        return;
    }
    ShowInfo(BackupDoneText, InfoTitle);
    // Another copy can be made from this page.
    OperationText = QStringLiteral("1");
}

// Reads the chosen backup's information before moving on. The file name is kept in m_restoreFile
// only after that succeeds, so the restore page works on a file whose description has been read.
void TMainForm::stepRestoreSource()
{
    const int choice = checkedIndex(m_restoreSource);
    QString start = backupStartFolder(choice);
    // Unlike the backup target, a missing folder is not created here. Clearing it makes
    // chooseBackupFile open in the general backup folder.
    if (!start.isEmpty() && !QFileInfo(start).isDir()) start.clear();
    const QString file = chooseBackupFile(false, start, QString(), choice == 2);
    if (file.isEmpty()) return;
    if (!m_dataBackup->ReadBackupInfo(file)) return;
    m_restoreFile = file;
    const TBackupInfo &info = m_dataBackup->Info;
    m_restoreTime->setText(info.DateTime);
    m_restoreKind->setText(info.SingleCompany ? QStringLiteral("Egycéges mentés") : QStringLiteral("Többcéges mentés"));
    m_restoreCount->setText(QString::number(info.CompanyCount));
    m_restoreList->SetItems(info.ListTexts);
    showPage(VisszatoltTS);
}

void TMainForm::stepRestore()
{
    const QList<int> checked = m_restoreList->checkedIndexes();
    if (checked.isEmpty()) {
        ShowInfo(QStringLiteral("Jelölje be azokat a cégeket, melyek adatait vissza szeretné tölteni."), InfoTitle);
        return;
    }
    if (AskYesNo(QStringLiteral("A visszatöltés minden jelenlegi adatát felülírhatja! "
                                "Valóban kéri a kiválasztott cégek adatainak visszatöltését?"),
                 AskDefaultNo, QuestionTitle)
        != 6)
        return;
    // A copy, since RestoreList is overwritten below with the ticked companies. The ticks are
    // positions in the full list: with rows 0 and 2 ticked, `kept` holds all[0] and all[2].
    // Afterwards they no longer match RestoreList, so a second pass would need the backup
    // information read again; finish closes the window before that can happen.
    const QList<TCegInfo> all = m_dataBackup->RestoreList;
    QList<TCegInfo> kept;
    for (int i : checked)
        if (i < all.size()) kept << all[i];
    m_dataBackup->RestoreList = kept;
    // FinishRestore runs only after RestoreData has returned 0. Another code shows no message
    // here, and the wizard ends as operation 2 either way.
    if (m_dataBackup->RestoreData(m_restoreFile) == 0) {
        ShowInfo(RestoreDoneText, InfoTitle);
        m_dataBackup->FinishRestore();
    }
    finish(QStringLiteral("2"));
}

void TMainForm::stepUpdateSource()
{
    // Parallel to the radio buttons of the update page: index 1 is the archive on disk and 3 the
    // Internet. The file dialog opens only for index 1; otherwise `file` goes to Locate empty.
    static const int sources[] = {SourceFloppy, SourceFile, SourceCd, SourceInternet};
    const int source = sources[checkedIndex(m_updateSource)];
    QString file;
    if (source == SourceFile) {
        mv::FileRequest r;
        r.kind = mv::FileRequest::Open;
        r.caption = QStringLiteral("Programfrissítés megnyitása");
        r.filter = QStringLiteral("Programfrissítések (*.ams)");
        file = mv::interaction().chooseFile(r);
        if (file.isEmpty()) return;
    }
    if (!m_update->Locate(source, file)) return;
    const TUpdateFlow::Page &p = m_update->page;
    m_infoText->setText(p.text);
    m_infoName->setText(p.name);
    m_infoVersion->setText(p.version);
    m_infoDate->setText(p.date);
    m_infoTime->setText(p.time);
    m_infoExtraCaption->setText(p.extraCaption);
    // The extra row has no fixed meaning, so an empty caption hides its label instead of leaving a
    // blank one in the form.
    m_infoExtraCaption->setVisible(!p.extraCaption.isEmpty());
    m_infoExtra->setText(p.extraValue);
    showPage(FrissitesInfoTS);
}

// Installed closes as operation 3. Declined closes with OperationText unchanged, and another
// result leaves the page up so that PgDn can try again.
void TMainForm::stepUpdateInfo()
{
    const TUpdateFlow::Result r = m_update->Install();
    if (r == TUpdateFlow::Installed) finish(QStringLiteral("3"));
    else if (r == TUpdateFlow::Declined) close();
}

// Saves into the "PrgMent" folder under the data root. Cancelling the dialog stays on the page,
// while both success and failure end the wizard as operation 4.
void TMainForm::stepProgramBackup()
{
    const int stamp = m_start.settings.backupNameStamp;
    QString version = m_start.settings.installedVersion;
    // Version 3.2.1 becomes "3_2_1", so the name handed to MakeSafeFileName is "Mirovan3_2_1" and
    // the only dot added here is the one in ".mxs".
    version.replace(u'.', u'_');
    const QString name = MakeSafeFileName(QStringLiteral("Mirovan") + version, stamp == 1 || stamp == 2, stamp == 2,
                                          SafeNameFoldAccents)
                       + QStringLiteral(".mxs");
    // Plain concatenation, so dataRoot must end with a separator: "D:/Adat/" gives
    // "D:/Adat/PrgMent/", but "D:/Adat" would give "D:/AdatPrgMent/".
    const QString start = m_start.settings.dataRoot + QStringLiteral("PrgMent/");
    mv::makeFolderPath(start, nullptr);
    const QString file = chooseBackupFile(true, start, name, false);
    if (file.isEmpty()) return;
    if (m_programBackup->BackupProgram(file) != 0) ShowError(backupErrorText(m_programBackup->LastError()), QStringLiteral("Hiba"));
    else ShowInfo(BackupDoneText, InfoTitle);
    finish(QStringLiteral("4"));
}

// Offers the folder stepProgramBackup saves into, or lets chooseBackupFile fall back to the
// general backup folder when that one does not exist yet. A cancelled dialog keeps the name
// already typed.
void TMainForm::TallozActionExecute()
{
    const QString start = m_start.settings.dataRoot + QStringLiteral("PrgMent/");
    const QString file = chooseBackupFile(false, QFileInfo(start).isDir() ? start : QString(), QString(), false);
    if (!file.isEmpty()) m_fileName->setText(file);
}

// The name may have been typed by hand, so its existence is tested here again. The page changes
// only when the backup's information could be read; otherwise the focus returns to the field for
// correction.
void TMainForm::stepProgramFile()
{
    const QString file = m_fileName->text().trimmed();
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        WarnAndFocus(QStringLiteral("Hibás útvonalat adott meg, vagy a mentésállomány nem létezik"), m_fileName, false);
        return;
    }
    if (!m_programBackup->ReadProgramBackupInfo(file)) {
        m_fileName->setFocus();
        return;
    }
    m_programTime->setText(m_programBackup->BackupDateTime);
    m_programVersion->setText(m_programBackup->ProgramVersion);
    showPage(ProgramVisszatoltesTS);
}

void TMainForm::stepProgramRestore()
{
    if (AskYesNo(QStringLiteral("Valóban kéri a program visszatöltését?"), AskDefaultNo, QuestionTitle) != 6) return;
    // Takes the name from the edit field again, trimmed as in stepProgramFile. The field is on a
    // page no longer shown, so it still holds the name whose details were displayed.
    if (m_programBackup->RestoreProgram(m_fileName->text().trimmed()) == 0) ShowInfo(RestoreDoneText, InfoTitle);
    finish(QStringLiteral("5"));
}

// Writes the highlighted company's number as the active one. A failed write keeps the window open
// for another try; success ends as operation 6.
void TMainForm::stepCompanySwitch()
{
    const int i = m_switchList->currentIndex();
    if (i < 0) return;
    const int number = m_switchList->CegSorszamokIL.value(i);
    // machineFolder replaces the Windows folder when it is set; left empty, the real Windows
    // folder is used.
    if (!WriteActiveCompany(m_start.settings.dataRoot, machineFolder.isEmpty() ? GetWindowsFolder() : machineFolder, number)) {
        ShowWarning(QStringLiteral("Az aktív cég nem írható be a beállítások közé."), WarningTitle);
        return;
    }
    ShowInfo(QStringLiteral("Az aktuális cég: ") + m_switchList->texts().value(i), InfoTitle);
    finish(QStringLiteral("6"));
}

// Returns 0 however the run ends, so the caller cannot tell a cancelled or failed operation from a
// finished one by this value.
int RunMaintenanceWizard(const TUtilityStart &start, const QString &tempFolder)
{
    // Handled before the form is built, so an automatic backup needs no window and does not use
    // tempFolder.
    if (start.command.operation == OpAutoBackup) {
        RunAutomaticBackup(ProgramIdentityOf(start), start.command.scriptName);
        return 0;
    }
    TMainForm form(start, tempFolder);
    form.exec();
    return 0;
}
