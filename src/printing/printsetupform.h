#pragma once
// The print dialog of the preview, "Nyomtatási beállítások": printer, copies, page range and,
// through "Margók [F11]", the margins ("Margók beállítása"). The checks are CheckPrintSetup's.
#include "printing/previewlogic.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

class TMargokForm : public QDialog {
    Q_OBJECT
public:
    explicit TMargokForm(QWidget *parent = nullptr);
    void setMargins(int left, int top, int right, int bottom);
    void margins(int &left, int &top, int &right, int &bottom) const;
    QSpinBox *edit(int i) const { return m_edits[i]; }

private:
    QSpinBox *m_edits[4] = {};
};

class TPreviewPrintForm : public QDialog {
    Q_OBJECT
public:
    // `printers` fill the printer box; the one named in the values (else `current`, else the
    // first) is selected.
    TPreviewPrintForm(const QStringList &printers, const QString &current, QWidget *parent = nullptr);

    void setValues(const TPrintSetupValues &values);
    TPrintSetupValues values() const { return m_values; }

    QComboBox *PrinterCombo = nullptr;
    QSpinBox *PeldanyEdit = nullptr;
    QRadioButton *AllPages = nullptr;
    QRadioButton *CurrentPage = nullptr;
    QRadioButton *PageNumbers = nullptr;
    QLineEdit *PagesEdit = nullptr;

    // "Nyomtatás [PgDn]": checks, takes the choices and closes with OK.
    void PrintClicked();
    // "Margók [F11]".
    void MarginsClicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updatePagesEdit();

    QString m_current;
    TPrintSetupValues m_values;
};

// Runs the print dialog on `values`; true, with the values changed, on OK.
bool ExecutePrintSetup(TPrintSetupValues &values, const QStringList &printers, const QString &current,
                       QWidget *parent = nullptr);
