#pragma once
// The find dialog of the preview, "Keresés": the text, case sensitivity, start at the current
// page and the three ways a text may match (TFindOptions). One dialog state is kept between
// uses, so F7 opens it as it was left.
#include "printing/previewlogic.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;

class TPreviewKeresesForm : public QDialog {
    Q_OBJECT
public:
    explicit TPreviewKeresesForm(QWidget *parent = nullptr);

    void setOptions(const TFindOptions &options);
    TFindOptions options() const;

    QLineEdit *SzovegEdit = nullptr;
    QCheckBox *CaseSensitive = nullptr;
    QCheckBox *FromCurrentPage = nullptr;
    QRadioButton *Modes[3] = {};

    // "Keresés [Enter]": closes with OK only when the trimmed text is not empty.
    void FindClicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// Runs the find dialog on `options`; true, with the options changed, on OK.
bool ExecuteFindDialog(TFindOptions &options, QWidget *parent = nullptr);
