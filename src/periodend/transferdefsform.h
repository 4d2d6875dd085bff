#pragma once
// The register of transfer definitions: the list (also the chooser a transfer run starts from)
// and the dialog of one definition with its line grid. The rules live in transferdefs.h; the
// definition itself is TAKodBuffer (data/templates.h).
#include "data/templates.h"
#include "masterdata/gridlineops.h"
#include "masterdata/registerform.h"

class TVariantGrid;

namespace periodend {

class TAtvezetesDlg : public TRegisterDialog {
    Q_OBJECT
public:
    // The buffer is the caller's; on OK it holds the edited header and lines.
    TAtvezetesDlg(TAKodBuffer &buffer, int mode, QWidget *parent = nullptr);

    void RecordToControls() override;
    void ControlsToRecord() override;
    void ApplyMode() override;
    reg::TFieldCheck CheckRecord() override;
    QWidget *FieldControl(int field) const override;

    // The grid's line actions, keys and tool buttons (insert F3, clone F5 without the rounding,
    // delete F8, search F12 remembering the text in upper case).
    TGridLineOps &lines() { return *m_lines; }
    // The grid's rows below the title as line records.
    QVector<TAKodSorRecord> gridLines() const;

    QLineEdit *AtvezetesKodView = nullptr;
    QLineEdit *AtvezetesNevView = nullptr;
    TVariantGrid *AtvezetesSorGrid = nullptr;

private:
    void nameLeft();
    TAKodBuffer &m_buffer;
    TGridLineOps *m_lines = nullptr;
};

bool RunAtvezetesDlg(TAKodBuffer &buffer, int mode, QWidget *parent = nullptr);

class TAtvezetesekFM : public TRegisterListForm {
    Q_OBJECT
public:
    TAtvezetesekFM(const QString &positionOn, QWidget *parent = nullptr);

    void NewRecord() override;
    void EditRecord() override;
    void CloneRecord() override;
    void DeleteRecord() override;
    void ViewRecord() override;
    // F9: the transfers performed with the current definition.
    void ShowPerformed();

    QPushButton *BTN_Performed = nullptr;

protected:
    int fastFindRow(const QString &buffer) const override;

private:
    // The dialog in mode 2 until cancelled or stored as a new definition; clone asks for the
    // parent codes.
    bool newLoop(TAKodBuffer &buffer, bool clone);
};

// The list as a chooser: true with the chosen definition's code and text.
bool ChooseTransferDefinition(QString &code, QString &text, QWidget *parent = nullptr);

} // namespace periodend
