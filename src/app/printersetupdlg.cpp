/*
 * Builds the printer settings dialog and carries its values between the controls and the shared
 * record that SetupData() returns. The constructor creates the controls, LoadControls fills them
 * from the record, and StoreControls reads them back and saves the settings at once. The printer
 * is kept as a row number of the list, with row 0 standing for the default printer, so the order
 * of the list is part of what is stored. An event filter on that list turns Enter into a step to
 * the next control.
 */
#include "app/printersetupdlg.h"

#include "app/settingsrules.h"
#include "shell/ui/fieldnavigation.h"
#include "controls/maskededit.h"
#include "shell/appcontext.h"
#include "shell/settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPrinterInfo>
#include <QVBoxLayout>

using namespace settingsrules;

TPrinterSetupDlg::TPrinterSetupDlg(const QStringList &printers, QWidget *parent) : TSettingsDialog(parent)
{
    setObjectName(QStringLiteral("PrinterSetupDlg"));
    setWindowTitle(QStringLiteral("  [  Nyomtatók, nyomtatási paraméterek beállítása  ]  "));

    PrinterList = new QListWidget(this);
    PrinterList->setObjectName(QStringLiteral("PrinterList"));
    // The default printer must stay in row 0: StoreControls saves the bare row number, so the
    // system's first printer is stored as 1 and its second as 2. An item inserted before them
    // would shift what every stored number means.
    PrinterList->addItem(DefaultPrinterText());
    PrinterList->addItems(printers);
    contentLayout()->addWidget(new QLabel(QStringLiteral("Nyomtatók :"), this));
    contentLayout()->addWidget(PrinterList);

    auto *group = new QGroupBox(QStringLiteral("-=[  Nyomtatási kép beállításai  ]=-"), this);
    auto *grid = new QGridLayout(group);
    // Builds one margin field across three grid columns: label, edit and unit. The left-hand
    // fields start at column 0 and the right-hand ones at column 3, so a row fills columns 0 to 5.
    auto margin = [&](int row, int col, const QString &label, const char *name) {
        auto *e = new TMaskedEdit(group);
        e->setObjectName(QString::fromLatin1(name));
        e->SetMask(QStringLiteral("999"));
        e->SetNegativeEnable(true);
        e->setMaximumWidth(60);
        grid->addWidget(new QLabel(label, group), row, col);
        grid->addWidget(e, row, col + 1);
        grid->addWidget(new QLabel(QStringLiteral("mm"), group), row, col + 2);
        return e;
    };
    LeftMarginEdit = margin(0, 0, QStringLiteral("Bal margó :"), "LeftMarginEdit");
    RightMarginEdit = margin(0, 3, QStringLiteral("Jobb margó :"), "RightMarginEdit");
    TopMarginEdit = margin(1, 0, QStringLiteral("Felső margó :"), "TopMarginEdit");
    BottomMarginEdit = margin(1, 3, QStringLiteral("Alsó margó :"), "BottomMarginEdit");
    CharSetView = new QComboBox(group);
    CharSetView->setObjectName(QStringLiteral("CharSetView"));
    CharSetView->addItems(CharSetItems());
    grid->addWidget(new QLabel(QStringLiteral("Karakterkészlet :"), group), 2, 0);
    // Spans columns 1 and 2, because this field has no unit label after it.
    grid->addWidget(CharSetView, 2, 1, 1, 2);
    contentLayout()->addWidget(group);

    KarakteresView = new QCheckBox(QStringLiteral("Karakteres nyomtatás (mátrix nyomtatók esetén gyorsabb)"), this);
    KarakteresView->setObjectName(QStringLiteral("KarakteresView"));
    AltalanosNyomtatasCB = new QCheckBox(QStringLiteral("Általános nyomtatási mód használata"), this);
    AltalanosNyomtatasCB->setObjectName(QStringLiteral("AltalanosNyomtatasCB"));
    contentLayout()->addWidget(KarakteresView);
    contentLayout()->addWidget(AltalanosNyomtatasCB);

    // Inside the printer list Up and Down keep choosing printers; Enter moves on.
    PrinterList->installEventFilter(this);
    finishSetup();
    PrinterList->setFocus();
}

QString TPrinterSetupDlg::DefaultPrinterText() { return QStringLiteral("Alapértelmezett nyomtató"); }

void TPrinterSetupDlg::LoadControls()
{
    const TSetupData &s = SetupData();
    // The stored row can lie beyond the list if printers were removed since it was saved, so the
    // present row count is passed along with it.
    PrinterList->setCurrentRow(ChoiceIndex(s.Printer, PrinterList->count()));
    LeftMarginEdit->SetAsInteger(s.LeftMargin);
    RightMarginEdit->SetAsInteger(s.RightMargin);
    TopMarginEdit->SetAsInteger(s.TopMargin);
    BottomMarginEdit->SetAsInteger(s.BottomMargin);
    KarakteresView->setChecked(s.Karakteres);
    AltalanosNyomtatasCB->setChecked(s.AltalanosNyomtatas);
    // The character set is not stored as a combo index: CharSetIndex finds the item for the stored
    // value, and StoredCharSet in StoreControls makes that value from the item's text.
    CharSetView->setCurrentIndex(CharSetIndex(CharSetItems(), s.Kodtabla));
}

void TPrinterSetupDlg::StoreControls()
{
    TSetupData &s = SetupData();
    // currentRow() is -1 when no row is current; that is stored as 0, the default printer.
    s.Printer = qMax(0, PrinterList->currentRow());
    s.LeftMargin = LeftMarginEdit->GetAsInteger();
    s.RightMargin = RightMarginEdit->GetAsInteger();
    s.TopMargin = TopMarginEdit->GetAsInteger();
    s.BottomMargin = BottomMarginEdit->GetAsInteger();
    s.Karakteres = KarakteresView->isChecked();
    s.AltalanosNyomtatas = AltalanosNyomtatasCB->isChecked();
    s.Kodtabla = StoredCharSet(CharSetView->currentText());
    // The printer settings reach the files at once; a failed save is said, naming the file.
    SaveSettingsOrSay();
}

bool TPrinterSetupDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PrinterList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return is the main key and Enter the keypad's. Returning true consumes the key, so
        // neither the list nor the dialog acts on it after the focus has moved.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            FocusNextControl(PrinterList, true);
            return true;
        }
    }
    return TSettingsDialog::eventFilter(watched, event);
}

QStringList SystemPrinterNames() { return QPrinterInfo::availablePrinterNames(); }

void ShowPrinterSetup(QWidget *parent)
{
    // The printer names are read again on each opening, so the list shows the printers known at
    // that moment.
    TPrinterSetupDlg dlg(SystemPrinterNames(), parent);
    dlg.exec();
}
