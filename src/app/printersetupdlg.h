#pragma once
// Printer settings: the printer (the default one or one of the system's printers), page
// margins, character-mode printing and its character set. Storing writes the settings files.
#include "app/settingsdialog.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QListWidget;
class TMaskedEdit;

class TPrinterSetupDlg : public TSettingsDialog {
    Q_OBJECT
public:
    // `printers`: the system's printers in the order the system lists them.
    explicit TPrinterSetupDlg(const QStringList &printers, QWidget *parent = nullptr);

    void LoadControls() override;
    void StoreControls() override;

    QListWidget *PrinterList = nullptr;
    TMaskedEdit *LeftMarginEdit = nullptr;
    TMaskedEdit *RightMarginEdit = nullptr;
    TMaskedEdit *TopMarginEdit = nullptr;
    TMaskedEdit *BottomMarginEdit = nullptr;
    QCheckBox *KarakteresView = nullptr;
    QCheckBox *AltalanosNyomtatasCB = nullptr;
    QComboBox *CharSetView = nullptr;

    // The first item of the printer list: the system's default printer.
    static QString DefaultPrinterText();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The system's printers, by name.
QStringList SystemPrinterNames();
// The menu's launcher.
void ShowPrinterSetup(QWidget *parent);
