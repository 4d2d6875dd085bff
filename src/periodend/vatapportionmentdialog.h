#pragma once
// The VAT apportionment dialog: the period, the revenue account lists, the accounts of the
// shared VAT and of its non-deductible part, the journal, voucher-number prefix, cost bearer and
// line texts. PgDn saves the settings and runs the apportionment (vatapportionmentrun.h), then
// shows the month derivation pages in the preview; Esc leaves.
#include "periodend/vatapportionmentformparts.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class TDateEdit;

namespace periodend {

struct TApportionSettings;
struct TApportionRunResult;

class TAFAAranyositoDlg : public QDialog {
    Q_OBJECT
public:
    explicit TAFAAranyositoDlg(QWidget *parent = nullptr);

    TDateEdit *DatumTolView = nullptr, *DatumIgView = nullptr;
    QLineEdit *Bevetel_AFA_View = nullptr, *Bevetel_Mentes_View = nullptr;
    QLineEdit *AFA_Koltseg_View = nullptr, *AFA_Beruhazas_View = nullptr;
    QLineEdit *AFA_Raforditas_View = nullptr, *AFA_Keszlet_View = nullptr;
    QLineEdit *NaploJelView = nullptr, *BizonylatSzamView = nullptr, *KtsgViseloView = nullptr;
    QLineEdit *RaforditasSzovegView = nullptr, *ErteknovelesSzovegView = nullptr;
    QLabel *NaploNevView = nullptr;
    QPushButton *SzamitasButton = nullptr, *KilepesButton = nullptr;

    // The fields <-> the settings record.
    void LoadSettings(const TApportionSettings &s);
    TApportionSettings Settings() const;
    // The journal, prefix and single accounts enabled while the year has no apportionment voucher.
    void CheckModifiable();
    void ShowJournalName();
    // PgDn: the run's rights and read-only question first, then saves the settings, checks, runs
    // and shows the pages. The run's outcome (for tests).
    bool Compute();
    // Where the pages go: the preview by default; tests put a hook here.
    std::function<void(const TApportionRunResult &)> ShowPages;

private:
    int year() const;
    bool pick(QWidget *field);
    TSpecialVatPostingFields m_posting;
};

// "Különleges áfák | Áfa-arányosítás": the dialog of the open company, modal.
void RunVatApportionment(QWidget *parent);

} // namespace periodend
