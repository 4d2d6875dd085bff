// The year-opening guide: two pages of steps, one for the predecessor bookkeeping program and
// one for the sibling program, each import step opening the import dialog on the native XML
// run; "Nyitás törlése [F8]" deletes the automatic opening vouchers again.
#pragma once
#include <QWidget>

class QLabel;
class QPushButton;
class QTabWidget;

namespace service {

class TImportDlg;

class TEvNyitasForm : public QWidget {
    Q_OBJECT
public:
    explicit TEvNyitasForm(QWidget *parent = nullptr);

    // The import button of a step: opens the import dialog with the native source, which runs
    // the import at once and shows its log until Esc.
    void BTN_Import_Click(QPushButton *button);
    // F8: the automatic opening vouchers deleted (rights, question and message of the logic).
    void AC_NyitasTorlesExecute();

    QTabWidget *NyitasPages;
    QWidget *Nyitas_Dovrin, *Nyitas_Sarkel;
    QPushButton *BTN_Dovrin_Import_1, *BTN_Dovrin_Import_2, *BTN_Sarkel_Import;
    QPushButton *BTN_Exit, *BTN_NyitasTorles;
};

// Fills the import dialog's native XML run (F4, and the run the guide's steps start): the
// exchange file found or picked, imported, its ending logged, the log saved.
void InstallNativeImportRunner();
// The native XML run inside an open import dialog, with the dialog's take-over flag.
void RunNativeImportInDialog(TImportDlg &dialog);

// The menu's "Év nyitás": shows the guide as a window of its own (freed when closed).
TEvNyitasForm *RunYearOpeningWizard(QWidget *parent = nullptr);

} // namespace service
