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

    // For a dialog the program opens by itself in the middle of typing (a missing rate asked
    // for on leaving a date): the keys meant for the next field, typed before the dialog was
    // seen, must not land in its fields. From now until `milliseconds` after the dialog is
    // shown every key aimed at it is dropped. Call before showing it.
    void GuardTypeAhead(int milliseconds);
    // Ends the guard at once (its timer does so when the time is up).
    void EndTypeAhead();
    bool TypeAheadGuarded() const { return m_typeAheadActive; }

    // The latest rate stored for the currency, shown beside the rate fields for information
    // only (the fields keep their values); nullptr: none is stored.
    void ShowLatestRate(const TDevizaRecord *latest);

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
    // Beside the rates: the latest stored rate and its date (hidden until ShowLatestRate).
    QLabel *LatestRateCaption = nullptr;
    QLabel *LatestVeteliView = nullptr;
    QLabel *LatestEladasiView = nullptr;
    QLabel *LatestMNBView = nullptr;
    QLabel *LatestErtekelesiView = nullptr;

    ~TDevizaDlg() override;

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
    int m_typeAheadMs = -1;          // -1: no guard
    bool m_typeAheadActive = false;
    TBiDirKeys *m_navigation = nullptr;
};

// Creates the dialog, runs it modally and frees it; returns mv::mrOk or mv::mrCancel.
int RunDevizaDlg(TDevizaRecord &record, int mode, int rateKind, QWidget *parent = nullptr);

// How long after a rate prompt appears the keys typed at it are taken as typed ahead.
constexpr int RatePromptTypeAheadMs = 400;
// The rate asked for in the middle of an entry: rate-only mode, keys typed ahead dropped, the
// latest stored rate (nullptr: none) shown beside the fields. mv::mrOk or mv::mrCancel.
int RunRatePrompt(TDevizaRecord &record, int rateKind, const TDevizaRecord *latest, QWidget *parent = nullptr);
