/*
 * Shows the year-opening guide and leads its buttons into the import and deletion logic. A step's
 * button opens an import dialog with that step's take-over flag; the dialog's native run comes
 * back to RunNativeImportInDialog, which finds the file, imports it and fills the dialog's log.
 * That works only once the runner is installed, so the form's constructor does it first. Deletion
 * needs no dialog and goes straight to DeleteOpeningVouchers.
 */
#include "service/yearopeningwizard.h"

#include "service/importdialog.h"
#include "service/yearopening.h"
#include "shell/progress.h"
#include "shell/ui/formhelpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace service {

namespace {

// Both pointers refer to UTF-8 string literals; stepPage decodes them into the labels, so nothing
// here is owned or freed.
struct TStepText {
    const char *title;
    const char *instruction;
};

// A page of steps: each a bold title, its instruction below, and the step's button (if any)
// on the right.
QWidget *stepPage(QWidget *parent, const QList<TStepText> &steps, const QList<QPushButton *> &buttons)
{
    auto *page = new QWidget(parent);
    auto *grid = new QGridLayout(page);
    for (int i = 0; i < steps.size(); ++i) {
        auto *title = new QLabel(QString::fromUtf8(steps[i].title), page);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        auto *text = new QLabel(QString::fromUtf8(steps[i].instruction), page);
        text->setWordWrap(true);
        // Step i takes grid rows 2i and 2i+1: the third step (i = 2) has its title in row 4 and
        // its instruction in row 5, and its button spans both in column 1.
        grid->addWidget(title, 2 * i, 0);
        grid->addWidget(text, 2 * i + 1, 0);
        // value(i) gives a null pointer past the end of the list too, so a step without a button
        // may have a nullptr entry or, at the end, none.
        if (QPushButton *button = buttons.value(i)) {
            // From here the page owns the button, which therefore shows and hides with its tab,
            // whatever parent it was created with.
            button->setParent(page);
            grid->addWidget(button, 2 * i, 1, 2, 1, Qt::AlignVCenter);
        }
    }
    grid->setColumnStretch(0, 1);
    // The empty row after the last step takes the spare height and keeps the steps together at the
    // top: four steps fill rows 0 to 7, row 8 stretches.
    grid->setRowStretch(2 * int(steps.size()), 1);
    return page;
}

} // namespace

TEvNyitasForm::TEvNyitasForm(QWidget *parent) : QWidget(parent, Qt::Window)
{
    InstallNativeImportRunner();
    setObjectName(QStringLiteral("EvNyitasForm"));
    setWindowTitle(QStringLiteral("  [  Év nyitása  ]  "));

    // The import buttons must exist before the pages, because stepPage places them while it builds
    // the grid.
    BTN_Dovrin_Import_1 = KeyButton(this, QStringLiteral("Átvétel"), "BTN_Dovrin_Import_1");
    BTN_Dovrin_Import_2 = KeyButton(this, QStringLiteral("Nyitás"), "BTN_Dovrin_Import_2");
    BTN_Sarkel_Import = KeyButton(this, QStringLiteral("Nyitás"), "BTN_Sarkel_Import");
    // The steps' buttons are reached with Tab and pressed with Space: they have no key of their own.
    for (QPushButton *b : {BTN_Dovrin_Import_1, BTN_Dovrin_Import_2, BTN_Sarkel_Import}) b->setFocusPolicy(Qt::StrongFocus);

    NyitasPages = new QTabWidget(this);
    NyitasPages->setObjectName(QStringLiteral("NyitasPages"));
    // Texts and buttons are matched by position: steps 1 and 3 import, while the nullptr entries
    // keep the checking steps 2 and 4 without a button. A step inserted here needs its entry in
    // the button list at the same place.
    Nyitas_Dovrin = stepPage(
        NyitasPages,
        {{"1. Naplók, számlatükör, gazdasági események, költségviselők átvétele",
          "Amennyiben a program által felajánlott alapértelmezett tételekkel kíván dolgozni, ezt a lépést kihagyhatja. "
          "A szükséges állományt (.xml-t) a Dovrin program megfelelő menüpontjának futtatásával készítheti el."},
         {"2. Ellenőrzés",
          "Mielőtt megkezdené az évnyitást a Dovrin programban készült .xml állományból, feltétlenül ellenőrizze a "
          "nyitónaplók meglétét és azok jellegének helyességét, valamint a számlatükör megfelelő bontását!"},
         {"3. V/SZ számlák nyitása, kapcsolódó partnerek átvétele, további nyitások",
          "A szükséges állományt a Dovrin program évnyitás menüpontja készíti el."},
         {"4. Ellenőrzés",
          "Az éves munka megkezdése előtt mindenképpen ellenőrizze a szükséges nyitások megtörténtét, helyességét! "
          "Készítse el a \"Főkönyvi kivonatot\" 0. - 0. hónapra, a \"Vevő/Szállító analitikával\" együtt és vesse össze "
          "a Dovrin programmal!"}},
        {BTN_Dovrin_Import_1, nullptr, BTN_Dovrin_Import_2, nullptr});
    Nyitas_Dovrin->setObjectName(QStringLiteral("Nyitas_Dovrin"));
    Nyitas_Sarkel = stepPage(
        NyitasPages,
        {{"1. Költségviselők, partnerek, bizonylatok átvétele",
          "A Sarkel program \"Egyéb / Feladás (Mirovan)\" menüpontja segítségével készítheti el a szükséges .xml "
          "állományt!"},
         {"2. Ellenőrzés",
          "Mielőtt megkezdené a munkát, ellenőrizze, hogy a partneradatok megfelelőek-e, a bizonylatok megfelelő "
          "összeggel kerültek megnyitásra!"}},
        {BTN_Sarkel_Import, nullptr});
    Nyitas_Sarkel->setObjectName(QStringLiteral("Nyitas_Sarkel"));
    NyitasPages->addTab(Nyitas_Dovrin, QStringLiteral("Dovrin programból"));
    NyitasPages->addTab(Nyitas_Sarkel, QStringLiteral("Sarkel programból"));
    NyitasPages->setCurrentIndex(0);

    BTN_Exit = KeyButton(this, QStringLiteral("Kilépés  [Esc]"), "BTN_Exit");
    BTN_NyitasTorles = KeyButton(this, QStringLiteral("Nyitás törlése  [F8]"), "BTN_NyitasTorles");
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BTN_Exit);
    buttons->addStretch(1);
    buttons->addWidget(BTN_NyitasTorles);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(NyitasPages, 1);
    layout->addLayout(buttons);
    resize(528, 339);

    // One handler serves the three buttons; each connection captures its own pointer by value, and
    // that pointer is what tells the steps apart.
    for (QPushButton *b : {BTN_Dovrin_Import_1, BTN_Dovrin_Import_2, BTN_Sarkel_Import})
        connect(b, &QPushButton::clicked, this, [this, b] { BTN_Import_Click(b); });
    BindFormKey(this, QKeySequence(Qt::Key_Escape), BTN_Exit, [this] { close(); });
    BindFormKey(this, QKeySequence(Qt::Key_F8), BTN_NyitasTorles, [this] { AC_NyitasTorlesExecute(); });
    setTabOrder(BTN_Dovrin_Import_1, BTN_Dovrin_Import_2);
    BTN_Dovrin_Import_1->setFocus();
}

void TEvNyitasForm::BTN_Import_Click(QPushButton *button)
{
    // Any button other than the first two counts as the sibling step, so a further import button
    // needs its own case here. The step reaches the dialog only as the take-over flag: true for
    // the first button, false for the other two.
    const TYearOpeningStep step = button == BTN_Dovrin_Import_1   ? TYearOpeningStep::PredecessorTakeOver
                                  : button == BTN_Dovrin_Import_2 ? TYearOpeningStep::PredecessorOpening
                                                                  : TYearOpeningStep::SiblingOpening;
    TImportDlg dialog(TImportSource::NativeXml, YearOpeningTakeOver(step), this);
    dialog.Start();
    // Blocks until the dialog is closed; only then does the focus go back to the button that
    // opened it, and the dialog is destroyed on return.
    dialog.exec();
    button->setFocus();
}

void TEvNyitasForm::AC_NyitasTorlesExecute()
{
    // F8 leads here as well as the button, so a disabled button has to block the key too.
    if (!BTN_NyitasTorles->isEnabled()) return;
    DeleteOpeningVouchers();
}

void RunNativeImportInDialog(TImportDlg &dialog)
{
    // The file is settled before the wait window appears, since the search may open a file
    // chooser. A cancelled choice ends here, with no import and no log saved.
    const QString path = FindNativeExchangeFile();
    if (path.isEmpty()) return;
    // A file of a year's vouchers takes a while: the wait window stays painted and Esc stops
    // the run, which then stores nothing.
    ShowWaitWindow(true, WaitKeys::EscStops);
    // The returned run is not looked at and the archive path not asked for: what the user learns
    // of the outcome comes through the dialog's log. The lambda passes Esc in the wait window on
    // as the stop request.
    RunNativeImportFile(path, dialog.takeOver(), dialog.log(), nullptr, [] { return WaitWindowCancelled(); });
    ShowWaitWindow(false);
    // Reached after a stopped or incomplete run as well, so the lines logged up to then are shown
    // and saved too.
    dialog.RefreshGrid();
    dialog.SaveLog();
}

void InstallNativeImportRunner() { SetNativeImportRunner(RunNativeImportInDialog); }

TEvNyitasForm *RunYearOpeningWizard(QWidget *parent)
{
    auto *form = new TEvNyitasForm(parent);
    // Closing the window frees the form, so the returned pointer must not be used after that.
    // show() does not wait, and the caller gets the pointer while the guide is still open.
    form->setAttribute(Qt::WA_DeleteOnClose);
    CenterOnScreen(form);
    form->show();
    return form;
}

} // namespace service
