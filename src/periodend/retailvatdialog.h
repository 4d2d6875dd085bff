#pragma once
// The retail average VAT form: the period, the purchase, sales and VAT payable accounts, the
// opening and closing gross stock by class, the margin coefficient, the journal, prefix, cost
// bearer and line text. PgDn saves the settings and runs the computation (retailvatrun.h), then
// shows the month derivation pages in the preview; Esc leaves.
#include "periodend/vatapportionmentformparts.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDateEdit;
class TMaskedEdit;

namespace periodend {

struct TRetailVatSettings;
struct TRetailVatRunResult;

class TBoltiAranyositasFM : public QDialog {
    Q_OBJECT
public:
    explicit TBoltiAranyositasFM(QWidget *parent = nullptr);

    TDateEdit *DatumTolView = nullptr, *DatumIgView = nullptr;
    QLineEdit *Beszerzes_Boltiaru_View = nullptr, *Beszerzes_Dohany_View = nullptr;
    QLineEdit *Eladas_Boltiaru_View = nullptr, *Eladas_Dohany_View = nullptr, *Fizetendo_AFA_View = nullptr;
    std::array<TMaskedEdit *, 4> Evnyito{};   // low, middle, high rate, tobacco
    std::array<TMaskedEdit *, 4> Evzaro{};
    std::array<QLabel *, 6> RateLabels{};     // the rate rows of both stock groups
    TMaskedEdit *Modosito_Koefficiens_View = nullptr, *Mezogazd_komp_AFA_View = nullptr;
    QLineEdit *NaploJelView = nullptr, *BizonylatSzamView = nullptr, *KtsgViseloView = nullptr, *FizAFA_Szoveg_View = nullptr;
    QLabel *NaploNevView = nullptr;
    QCheckBox *ReszletesCB = nullptr;
    QPushButton *SzamitasButton = nullptr, *KilepesButton = nullptr;

    void LoadSettings(const TRetailVatSettings &s);
    TRetailVatSettings Settings() const;
    // The rate captions of the year and the journal's name.
    void ShowLabels();
    // The accounts, stocks, coefficient, journal and prefix enabled while the year has no
    // retail VAT voucher.
    void CheckModifiable();
    // PgDn: the run's rights and read-only question first, then saves, checks, runs and shows
    // the pages; false when nothing was run.
    bool Compute();
    // Where the pages go: the preview by default; tests put a hook here.
    std::function<void(const TRetailVatRunResult &)> ShowPages;

private:
    int year() const;
    bool pick(QWidget *field);
    TSpecialVatPostingFields m_posting;
};

// "Különleges áfák | Bolti átlag áfa számítás": the form of the open company, modal.
void RunRetailAverageVat(QWidget *parent);

} // namespace periodend
