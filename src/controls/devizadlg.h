#pragma once
// TDevizaDlg ("  [  Deviza adatai  ]"): shows and edits one currency rate record (code, name,
// conversion quantity, four rates, valid-from date). It checks the values and writes them into
// the caller's record; storing the record is the caller's task. The record is changed by
// "Mentés" even when a check then keeps the dialog open, so a caller that gets mrCancel must not
// store it.
#include "shell/devizarecord.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TBiDirKeys;
class TDateEdit;
class TMaskedEdit;
class TVariantEdit;

class TDevizaDlg : public QDialog {
    Q_OBJECT
public:
    // `record` is edited in place; mode and rate kind as TDevizaMode / TDevizaRateKind.
    TDevizaDlg(TDevizaRecord &record, int mode, int rateKind, QWidget *parent = nullptr);

    int Mode() const { return m_mode; }
    int RateKind() const { return m_rateKind; }

    virtual void LoadControls();
    virtual void StoreControls();
    virtual void SetupMode();
    // "Mentés  [PgDn]": checks and closes with mrOk, or shows the first problem.
    void AC_StoreExecute();
    // "Kilépés  [Esc]".
    void AC_ExitExecute();

    // mv::mrOk or mv::mrCancel once closed.
    int ModalResult() const { return m_modalResult; }

    QLineEdit *DevizaNemView = nullptr;
    QLineEdit *DevizaNevView = nullptr;
    TVariantEdit *MennyisegView = nullptr;
    TMaskedEdit *VeteliArfView = nullptr;
    TMaskedEdit *EladasiArfView = nullptr;
    TMaskedEdit *MNBArfView = nullptr;
    TMaskedEdit *ErtekelesiArfView = nullptr;
    TDateEdit *DatumView = nullptr;
    QGroupBox *RateGroup = nullptr;
    QLabel *ViewIndicator = nullptr;
    QPushButton *BTN_Store = nullptr;
    QPushButton *BTN_Exit = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int r) override;

private:
    QWidget *fieldOf(TDevizaField f) const;
    void closeWith(int result);

    TDevizaRecord &m_record;
    int m_mode;
    int m_rateKind;
    int m_modalResult = 0;
    bool m_modeSet = false;
    TBiDirKeys *m_navigation = nullptr;
};

// Creates the dialog, runs it modally and frees it; returns mv::mrOk or mv::mrCancel.
int RunDevizaDlg(TDevizaRecord &record, int mode, int rateKind, QWidget *parent = nullptr);
