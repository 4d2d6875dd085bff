#pragma once
// The trial balance's filter dialog ("Főkönyvi kivonat paraméterezés"): year, months with the
// opening and closing journals, journal, performance and voucher dates, account range, cost
// bearer, currency, the mode, the account name, the heading language and the options. The
// month rules and the defaults are decided in trialbalance.h. F11 exports the list as the
// dialog stands, without closing it; F9 offers the saved parameter groups, the default one
// loaded on opening (trialbalancedialoglogic.h).
#include "reports/balancemonthfields.h"
#include "reports/listfilterdialogs.h"
#include "reports/trialbalance.h"

#include <functional>
#include <memory>

class TParametersPopupMenuClass;

namespace reports {

class TFokonyviKivonatSzuresFM : public TListFilterDialog {
public:
    TFokonyviKivonatSzuresFM(TFokonyviKivonatParameter &p, QWidget *parent = nullptr);
    ~TFokonyviKivonatSzuresFM() override;

    TMaskedEdit *EvszamEdit;
    QLineEdit *HonapEdit1, *HonapEdit2, *NaplojelEdit, *NaploNevEdit, *Szamlaszam1Edit, *Szamlaszam2Edit;
    QLineEdit *KoltsegviseloEdit, *KoltsegviseloSzovegEdit, *DevizanemEdit, *DevizanevEdit;
    TDateEdit *TDatum1Edit, *TDatum2Edit, *BizKelte1Edit, *BizKelte2Edit;
    QRadioButton *ModRB[4];          // Összesítés, Havi bontás, Havi göngyölítés, Számlánként havi összesítés
    QRadioButton *SzamlatukorRB[3];  // 1.-3. megnevezés
    QRadioButton *FejlecRB[3];       // Magyar, Angol, Német
    QCheckBox *NyitoCB, *ZaroCB, *CsakForgalmatCB, *EszkozForrasCB, *MerlegEredmenyCB, *CsakSzamlaosztalyokCB,
        *SzamlaosztalyonkentUjlapCB, *FekvoA4CB;
    QPushButton *BTN_Export;
    // F9: the saved parameter groups.
    QPushButton *ParameterekSB;

    // Run by F11 with the parameters the dialog holds (after its checks passed).
    std::function<void(const TFokonyviKivonatParameter &)> OnExport;

    void ShowParameters(const TFokonyviKivonatParameter &p);
    TFokonyviKivonatParameter FillParameters() const;

protected:
    bool Store() override;
    bool Pick(QWidget *field) override;

private:
    bool checks();
    void yearLeft();
    void loadGroup();
    TFokonyviKivonatParameter &m_p;
    int m_enteredYear = 0;
    std::unique_ptr<TBalanceMonthFields> m_months;
};

// The dialog over the trial balance's record of `data`; its F11 exports the list as the
// dialog stands (through the export dialog).
std::unique_ptr<TListFilterDialog> MakeTrialBalanceFilter(TListaData &data, QWidget *parent);

} // namespace reports
