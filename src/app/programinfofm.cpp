/*
 * Shows the texts gathered by programinfo in a window with four tabs. The constructor builds only
 * the frame, with empty forms and an empty grid; FillAll then creates the fields and puts in the
 * values, and must run once before the window is shown. ShowProgramInformation keeps that order
 * and opens the window only when filling succeeded. The modules page goes on changing afterwards:
 * its fields are created once and ShowModule rewrites them for each entry chosen in the combo box.
 */
#include "app/programinfofm.h"

#include "app/programinfo.h"
#include "reports/listkinds.h"
#include "shell/ui/fieldnavigation.h"
#include "controls/variantgrid.h"
#include "shell/appcontext.h"
#include "shell/messages.h"
#include "shell/progress.h"
#include "shell/programfiles.h"

#include <QHeaderView>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

using namespace programinfo;

TProgramInfoFM::TProgramInfoFM(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ProgramInfoFM"));
    setWindowTitle(QStringLiteral("Információ a programról"));
    InfoPages = new QTabWidget(this);
    InfoPages->setObjectName(QStringLiteral("InfoPages"));

    // Tabs appear in the order of these calls, so index 0, which FillAll selects, is the program
    // page.
    auto page = [this](const QString &caption) {
        auto *w = new QWidget(InfoPages);
        InfoPages->addTab(w, caption);
        return w;
    };
    m_programForm = new QFormLayout(page(QStringLiteral("Program")));
    m_databaseForm = new QFormLayout(page(QStringLiteral("Adatbázis")));
    auto *lists = new QVBoxLayout(page(QStringLiteral("Listák")));
    ListakVariantGrid = new TVariantGrid(InfoPages);
    ListakVariantGrid->setObjectName(QStringLiteral("ListakVariantGrid"));
    lists->addWidget(ListakVariantGrid);
    QWidget *modules = page(QStringLiteral("Modulok és segédprogramok"));
    auto *mv = new QVBoxLayout(modules);
    ModulComboBox = new QComboBox(modules);
    ModulComboBox->setObjectName(QStringLiteral("ModulComboBox"));
    ModulComboBox->addItems(ModuleEntries());
    mv->addWidget(ModulComboBox);
    m_modulesForm = new QFormLayout;
    mv->addLayout(m_modulesForm);
    mv->addStretch();

    auto *close = new QPushButton(QStringLiteral("Bezár [Esc]"), this);
    // Push buttons in a dialog are auto-default unless told otherwise; without this, Enter in a
    // field could close the window instead of moving on.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(InfoPages);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    outer->addLayout(buttons);
    resize(640, 420);
    // Connected last on purpose: adding the first items to the combo box already changes its
    // current index, and ShowModule would then run before m_modulesForm exists.
    connect(ModulComboBox, &QComboBox::currentIndexChanged, this, &TProgramInfoFM::ShowModule);
}

void TProgramInfoFM::attachNavigation()
{
    // Enter moves on from field to field.
    auto *keys = new TBiDirKeys(this);
    keys->attachAll(this);
}

// The modules form is a layout inside another layout; parentWidget() still finds the page, because
// the constructor added the form to the page's layout first. The edit is returned so that the
// caller can set its text.
QLineEdit *TProgramInfoFM::addField(QFormLayout *form, const QString &label)
{
    auto *e = new QLineEdit(form->parentWidget());
    e->setReadOnly(true);
    form->addRow(label, e);
    return e;
}

// The forms are searched in the order program, database, modules, and the first match wins.
// "Verziószám:" stands on both the program and the modules page, so it gives the program's value.
// An unknown label gives an empty text.
QString TProgramInfoFM::valueOf(const QString &label) const
{
    for (QFormLayout *form : {m_programForm, m_databaseForm, m_modulesForm}) {
        for (int r = 0; r < form->rowCount(); ++r) {
            // The bold title of the program page spans its row and has no label widget, so the
            // null tests step over it.
            auto *l = qobject_cast<QLabel *>(form->itemAt(r, QFormLayout::LabelRole) ? form->itemAt(r, QFormLayout::LabelRole)->widget() : nullptr);
            auto *f = form->itemAt(r, QFormLayout::FieldRole) ? qobject_cast<QLineEdit *>(form->itemAt(r, QFormLayout::FieldRole)->widget()) : nullptr;
            if (l && f && l->text() == label) return f->text();
        }
    }
    return {};
}

// Appends its rows on each call, as the database and modules pages do, so a second run would show
// the fields twice.
void TProgramInfoFM::fillProgramPage()
{
    const ProgramPage p = ReadProgramPage(QCoreApplication::applicationFilePath());
    auto *title = new QLabel(p.title, this);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    m_programForm->addRow(title);
    addField(m_programForm, QStringLiteral("Verziószám:"))->setText(p.versionText);
    addField(m_programForm, QStringLiteral("Termékverziószám:"))->setText(p.productVersion);
    addField(m_programForm, QStringLiteral("File verziószám:"))->setText(p.fileVersion);
    addField(m_programForm, QStringLiteral("File időpont:"))->setText(p.fileTime);
    addField(m_programForm, QStringLiteral("File neve és útvonala:"))->setText(p.filePath);
}

// With no company open the name and folder stay empty and the counts show -1, but the engine's
// fields are filled all the same.
void TProgramInfoFM::fillDatabasePage()
{
    const DatabasePage p = ReadDatabasePage();
    addField(m_databaseForm, QStringLiteral("Aktuális cég neve:"))->setText(p.companyName);
    addField(m_databaseForm, QStringLiteral("Aktuális adatkönyvtár:"))->setText(p.companyFolder);
    for (const CountLine &c : p.counts) addField(m_databaseForm, c.label)->setText(c.value);
    addField(m_databaseForm, QStringLiteral("Adatbázis-motor verziószáma:"))->setText(p.engineVersion);
    addField(m_databaseForm, QStringLiteral("Adatbázis-motor beállításai:"))->setText(p.engineSettings);
}

void TProgramInfoFM::fillListsPage()
{
    // Every list kind that prints from a template or saves its lists under a name.
    QList<ListKindTemplate> kinds;
    for (int k = 1; k < reports::ListKindCount; ++k) {
        const reports::TListKindInfo &info = reports::ListKindInfo(k);
        if (!info.Template.isEmpty() || !info.BaseName.isEmpty()) kinds.append({info.Title, info.Template});
    }
    const QList<ListRow> rows = ListPageRows(DataRootPath() + progfiles::ListTemplatesFolder, kinds);
    // One row for the titles and at least one below it, so an empty list still gives 2 rows and 12
    // lists give 13. Cells are addressed by column first, then row.
    ListakVariantGrid->ResizeCells(3, 1 + qMax(1, int(rows.size())));
    // The list's name is a column of its own under the title "Lista", not a row header.
    ListakVariantGrid->SetFixedCols(0);
    ListakVariantGrid->SetFixedRows(1);
    ListakVariantGrid->SetCell(0, 0, QStringLiteral("Lista"));
    ListakVariantGrid->SetCell(1, 0, QStringLiteral("Verziószám"));
    ListakVariantGrid->SetCell(2, 0, QStringLiteral("Időpont"));
    // 220, 80 and 120 pixels, wider where a text needs more: nothing is cut. The titles are
    // measured as the header draws them (bold, within its margins).
    const QFontMetrics fm(ListakVariantGrid->font());
    int widths[3] = {220, 80, 120};
    for (int c = 0; c < 3; ++c) widths[c] = qMax(widths[c], ListakVariantGrid->horizontalHeader()->sectionSizeHint(c) + 8);
    // Row i of the data goes to grid row i + 1, below the titles. A title 300 pixels wide raises
    // its column from 220 to 312; the widths are set only after the last row has been measured.
    for (int i = 0; i < rows.size(); ++i) {
        const QString texts[3] = {rows.at(i).title, rows.at(i).version, rows.at(i).time};
        for (int c = 0; c < 3; ++c) {
            ListakVariantGrid->SetCell(c, i + 1, texts[c]);
            widths[c] = qMax(widths[c], fm.horizontalAdvance(texts[c]) + 12);
        }
    }
    for (int c = 0; c < 3; ++c) ListakVariantGrid->SetColWidth(c, widths[c]);
    if (ListakVariantGrid->RowCount() > 1) ListakVariantGrid->SetCurrentCell(0, 1);
}

void TProgramInfoFM::fillModulesPage()
{
    // ShowModule fills these fields by row number, so the labels must stay in the order of its
    // `values` array.
    for (const char *label : {"Teljes név:", "File neve:", "Verziószám:", "File verziószám:", "File időpont:", "Típusa:"})
        addField(m_modulesForm, QString::fromUtf8(label));
    ModulComboBox->setCurrentIndex(0);
    // Called directly because entry 0 is already current after the items were added, and setting
    // the same index again sends no signal.
    ShowModule(0);
}

void TProgramInfoFM::ShowModule(int entry)
{
    const ModuleInfo m = DescribeModule(entry, DataRootPath());
    const QString values[] = {m.fullName, m.fileName, m.productVersion, m.fileVersion, m.fileTime, m.kind};
    // Bounded by both the form and the array, so a call made before the fields exist writes
    // nothing.
    for (int r = 0; r < m_modulesForm->rowCount() && r < int(std::size(values)); ++r)
        if (auto *f = qobject_cast<QLineEdit *>(m_modulesForm->itemAt(r, QFormLayout::FieldRole)->widget()))
            f->setText(values[r]);
}

bool TProgramInfoFM::FillAll()
{
    ShowProgress(QStringLiteral("Információk lekérdezése folyamatban..."), QStringLiteral("Folyamat"));
    try {
        fillProgramPage();
        fillDatabasePage();
        fillListsPage();
        fillModulesPage();
    } catch (const std::exception &) {
        // The progress display is taken down before the error message appears. The false that
        // follows tells the caller not to show the partly filled window.
        CloseProgress();
        ShowError(QStringLiteral("Az információk betöltése során hiba történt. Indítsa újra a programot!"),
                  QStringLiteral("Hiba"));
        return false;
    }
    // Comes after the fill methods because they create the fields; attached in the constructor,
    // the key handling would find none of them.
    attachNavigation();
    InfoPages->setCurrentIndex(0);
    InfoPages->setFocus();
    CloseProgress();
    return true;
}

void ShowProgramInformation(QWidget *parent)
{
    TProgramInfoFM form(parent);
    if (form.FillAll()) form.exec();
}
