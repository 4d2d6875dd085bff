#pragma once
// "Lista nyomtatása": asked when a list already on screen is printed, whether it goes to the
// preview or straight to the printer. PgDn prints, Esc leaves without printing.
#include <QDialog>

class QPushButton;
class QRadioButton;

namespace reports {

class TListaNyomtatFM : public QDialog {
public:
    explicit TListaNyomtatFM(QWidget *parent = nullptr);

    QRadioButton *KepernyoreRB;
    QRadioButton *NyomtatoraRB;
    QPushButton *BezarButton;
    QPushButton *NyomtatButton;

    // Whether the list goes to the preview.
    bool ToScreen() const;
};

// Asks where the list goes; true when it is to be printed, with `preview` set when it goes to
// the preview rather than the printer.
bool AskPrintTarget(bool &preview, QWidget *parent);

} // namespace reports
