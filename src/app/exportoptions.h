#pragma once
// List export settings: CSV separator, buffering, rows per block, upper case, XML element
// names and the export target.
#include "app/settingsdialog.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class TMaskedEdit;

class TExportOptions : public TSettingsDialog {
    Q_OBJECT
public:
    explicit TExportOptions(QWidget *parent = nullptr);

    void LoadControls() override;
    void StoreControls() override;

    QLineEdit *CSVSeparator = nullptr;
    QCheckBox *BufferSet = nullptr;
    TMaskedEdit *RecordsPerPage = nullptr;
    QCheckBox *UpcaseState = nullptr;
    QLineEdit *XMLMain = nullptr;
    QLineEdit *XMLRec = nullptr;
    // Buttons 0 CSV, 1 XML, 2 HTML, 3 spreadsheet.
    QButtonGroup *TargetGroup = nullptr;
};

// The launcher (also called by the list preview's export).
void ShowExportOptions(QWidget *parent = nullptr);
