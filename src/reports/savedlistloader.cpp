/*
 * Lets the user pick a saved list and opens it in the preview. Choosing a family on the left runs
 * ListSavedLists, which reads that family's index and refills both the right-hand list and the
 * members describing it; LoadChosen then works from those members and the current row. The rows on
 * the right and `m_groups` must therefore always be filled together and in the same order.
 * OpenSavedLists is the way in.
 */
#include "reports/savedlistloader.h"

#include "reports/listlauncher.h"
#include "reports/savedlistloaderlogic.h"
#include "data/dgear.h"
#include "printing/previewform.h"
#include "shell/appcontext.h"
#include "shell/messages.h"
#include "shell/programfiles.h"
#include "shell/ui/formhelpers.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace reports {

TListaBetoltesFM::TListaBetoltesFM(const QString &folder, QWidget *parent) : QDialog(parent), m_folder(folder)
{
    setObjectName(QStringLiteral("ListaBetoltesFM"));
    setWindowTitle(QStringLiteral("Mentett listák"));
    auto *hint = new QLabel(QStringLiteral(
        "Az adott listához elmentett lehívott listák megtekintéséhez a baloldali listából válassza ki a kívánt "
        "listát, egy adott listamentés betöltéséhez válassza ki a kért tételt, majd nyomja meg az Enter "
        "billentyűt, vagy kattintson az OK gombra!"), this);
    hint->setWordWrap(true);
    ListakListBox = new QListWidget(this);
    ListakListBox->setObjectName(QStringLiteral("ListakListBox"));
    for (const TSavedListFamily &f : SavedListFamilies()) ListakListBox->addItem(f.title);
    ListaMentesekListBox = new QListWidget(this);
    ListaMentesekListBox->setObjectName(QStringLiteral("ListaMentesekListBox"));
    MegseButton = KeyButton(this, QStringLiteral("Kilépés [Esc]"), "MegseButton");
    OKButton = KeyButton(this, QStringLiteral("Betölt [Enter]"), "OKButton");

    // The title of the fifth family sets the width of both lists, so there must be at least five
    // families, and a longer title elsewhere does not widen them.
    const int listWidth = ListakListBox->fontMetrics().horizontalAdvance(SavedListFamilies()[4].title) + 40;
    ListakListBox->setMinimumWidth(listWidth);
    ListaMentesekListBox->setMinimumWidth(listWidth);
    auto *lists = new QHBoxLayout;
    lists->addWidget(ListakListBox);
    lists->addWidget(ListaMentesekListBox);
    auto *plate = new QHBoxLayout;
    plate->addWidget(MegseButton);
    plate->addStretch();
    plate->addWidget(OKButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addLayout(lists, 1);
    layout->addLayout(plate);
    resize(2 * listWidth + 40, 420);

    BindFormKey(this, QKeySequence(Qt::Key_Escape), MegseButton, [this] { reject(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { LoadChosen(); });
    connect(ListakListBox, &QListWidget::currentRowChanged, this, [this] { ListSavedLists(); });
    connect(ListaMentesekListBox, &QListWidget::itemDoubleClicked, this, [this] { LoadChosen(); });
    // The lists hold the focus and get the keys first, so Enter has to be caught on them and not
    // in the dialog.
    ListakListBox->installEventFilter(this);
    ListaMentesekListBox->installEventFilter(this);

    // The first family is selected only after the signals are connected, since the row change is
    // what fills the right-hand list when the dialog opens.
    ListakListBox->setCurrentRow(0);
    ListakListBox->setFocus();
    CenterOnScreen(this);
}

bool TListaBetoltesFM::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter on a family moves to its lists; on a saved list it loads it.
            if (watched == ListakListBox) ListaMentesekListBox->setFocus();
            else LoadChosen();
            // The key ends here; passed on, it could also press the dialog's default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TListaBetoltesFM::ListSavedLists()
{
    // All that belongs to the previous family is cleared before the early return, so LoadChosen
    // cannot load an old group when no family is selected; -1 matches no row.
    m_indexFile.clear();
    m_refusal.clear();
    ListaMentesekListBox->clear();
    m_groups.clear();
    m_lastListRow = -1;
    const int row = ListakListBox->currentRow();
    if (row < 0 || row >= SavedListFamilies().size()) return;
    const TSavedListFamily &family = SavedListFamilies()[row];
    m_kind = family.kind;
    m_indexFile = QDir(m_folder).filePath(family.indexFile);
    const TSavedListEntries entries = ReadSavedListEntries(m_indexFile);
    ListaMentesekListBox->addItems(entries.texts);
    m_groups = entries.groups;
    m_lastListRow = entries.lastListRow;
    m_refusal = entries.refusal;
    // Selecting the first entry lets Enter load it at once.
    if (!m_groups.isEmpty()) ListaMentesekListBox->setCurrentRow(0);
}

void TListaBetoltesFM::LoadChosen()
{
    const int row = ListaMentesekListBox->currentRow();
    // A family whose index is refused offers nothing: Enter says why.
    if (!m_refusal.isEmpty()) {
        ShowWarning(m_refusal, QStringLiteral("Figyelmeztetés"));
        return;
    }
    // The row is checked against the groups, as it is used to index them; an empty family simply
    // does nothing.
    if (m_indexFile.isEmpty() || row < 0 || row >= m_groups.size()) return;
    QString error;
    if (!LoadSavedList(m_indexFile, m_groups[row], m_kind, m_document, &error)) {
        // A load that fails without an error text ends silently.
        if (!error.isEmpty()) ShowWarning(error, QStringLiteral("Figyelmeztetés"));
        return;
    }
    // Worked out before the preview opens, because ListSavedLists resets `m_lastListRow`.
    const bool lastList = row == m_lastListRow;
    TPreviewForm preview(this);
    preview.KeepLastList = false;
    // Only the last shown list can be saved under a name from here.
    if (preview.PrepareDocument(&m_document, lastList ? m_indexFile : QString())) {
        preview.exec();
        // The preview was given the index file to save into, so the entries are read again; this
        // also puts the selection back on the first one.
        if (lastList) ListSavedLists();
    }
}

void OpenSavedLists(QWidget *parent)
{
    // Must come first, because the folder below is built from the open company's path.
    if (!ListCompanyOpen()) return;
    TListaBetoltesFM dialog(appContext().dgear->CompanyPath() + progfiles::SavedListsFolder, parent);
    dialog.exec();
}

} // namespace reports
